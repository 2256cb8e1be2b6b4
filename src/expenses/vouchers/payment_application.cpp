/*
 * Lays out a one-page payment application in millimetres, fills it from a claim and its approval
 * steps, and paints it on screen or on a printer. The page is a set of positioned texts and rules:
 * a blank page is built from the constant tables, filling replaces it and adds the values and the
 * approval chain, and one painting routine scales the result to the device. Entries are matched by
 * position, so the order of the caption, field and rule tables is part of the contract. Text
 * measurements depend on the final text and font, so fitting and placing come after the values are
 * set.
 */
#include "payment_application.h"

#include "voucher.h"

#include "common/connection.h"
#include "common/money.h"

#include <QPainter>
#include <QPrinter>
#include <cmath>

namespace expenses::vouchers {

namespace {

const QString kHei = QStringLiteral("黑体");
const QString kSong = QStringLiteral("宋体");
constexpr double kOneLine = 4.233;
// The invoice cell lies between the rules at 134.408 and 143.404. One line starts level with its
// caption at 137.054. Longer text starts at 135, so that a height of 7.408 ends at 142.408, still
// above the lower rule.
constexpr double kInvoiceOneLineTop = 137.054, kInvoiceTwoLineTop = 135, kInvoiceTwoLineHeight = 7.408;

struct Caption {
    const char *text;
    double left, top;
};

// The fixed texts; 0 takes the company name when the page is filled.
const Caption kCaptions[] = {
    {"", 93.663, 11.113},
    {"付款申请书", 91.017, 20.637},
    {"第一部分：基本资料", 16.669, 30.163},
    {"合同编号", 16.933, 39.158},
    {"合同名称", 16.933, 48.154},
    {"合同甲方名称", 16.933, 57.150},
    {"收款方名称", 16.933, 66.146},
    {"财务软件编号", 106.362, 39.158},
    {"预算项目", 106.362, 48.154},
    {"合同乙方名称", 106.362, 57.150},
    {"第二部分：申请资料", 16.933, 74.612},
    {"申请日期", 16.933, 83.344},
    {"合同总金额", 16.933, 92.340},
    {"合同已付金额", 16.933, 101.335},
    {"本次请款金额", 16.933, 110.067},
    {"经办部门", 66.146, 83.344},
    {"本年预算金额", 106.362, 92.340},
    {"已用预算金额", 106.362, 101.335},
    {"合同累计付款", 16.933, 119.327},
    {"经办人", 153.458, 83.344},
    {"合同剩余金额", 16.933, 127.794},
    {"累计使用预算", 106.362, 119.327},
    {"剩余预算金额", 106.362, 127.794},
    {"发票号码", 16.933, 137.054},
    {"审批环节", 16.933, 200.025},
    {"审批意见", 114.035, 200.025},
    {"相关签报", 16.933, 172.773},
    {"相关合同", 16.933, 181.769},
    {"第三部分：复核及审批资料", 16.933, 190.765},
    {"申请付款理由", 16.933, 151.871},
};

// Selects the formatting in valueText. Plain and Currency also mark the fields that fitAmounts may
// move.
enum class Shown { Text, Date, Plain, Currency, Number };

// Position and size are in millimetres, and source is the result column read from the claim query.
// The index of an entry is also its index in Label2, where the invoice and reason fields and
// number 21, the claim number, are addressed directly. Inserting an entry in the middle shifts all
// of these.
struct Field {
    double left, top, width, height;
    const char *source;
    Shown shown;
};

// The value fields: width 0 sizes a field to its text.
const Field kFields[] = {
    {44.450, 39.158, 0, 0, "合同编号", Shown::Text},
    {44.450, 47.890, 60.060, 0, "合同名称", Shown::Text},
    {133.879, 47.890, 56.356, 0, "报销费用类别", Shown::Text},
    {44.450, 56.885, 60.060, 0, "甲方", Shown::Text},
    {133.879, 56.885, 56.356, 0, "乙方", Shown::Text},
    {44.450, 66.146, 145.785, 0, "出票单位", Shown::Text},
    {35.454, 83.079, 26.194, 0, "报批日期", Shown::Date},
    {85.196, 83.079, 67.469, 0, "职能部门名称", Shown::Text},
    {86.783, 92.340, 0, 0, "合同总金额", Shown::Currency},
    {175.683, 92.340, 0, 0, "预算", Shown::Plain},
    {86.783, 101.335, 0, 0, "合同已付金额", Shown::Currency},
    {175.154, 101.335, 0, 0, "预算余额", Shown::Currency},
    {175.154, 110.067, 0, 0, "本次请款金额", Shown::Currency},
    {86.783, 119.327, 0, 0, "合同累计付款", Shown::Currency},
    {175.154, 119.327, 0, 0, "累计余额", Shown::Currency},
    {86.783, 127.794, 0, 0, "合同剩余金额", Shown::Currency},
    {175.154, 127.794, 0, 0, "剩余预算余额", Shown::Currency},
    {43.392, kInvoiceOneLineTop, 146.579, kInvoiceTwoLineHeight, "票据编号", Shown::Text},
    {43.392, 144.463, 146.579, 24.342, "申请付款理由", Shown::Text},
    {36.513, 172.773, 152.665, 0, "相关签报", Shown::Text},
    {36.513, 181.504, 153.194, 0, "相关合同", Shown::Text},
    {174.890, 21.696, 0, 0, "报销单编号", Shown::Number},
    {168.275, 83.079, 21.960, 0, "制单人", Shown::Text},
};

// Entry 35, the horizontal rule at 205.846, also lends its left and right ends to the rules drawn
// between approval groups, so reordering this table affects the chain.
const PageRule kRules[kDesignedRules] = {
    {15.346, 27.517, 191.029, 27.517},  {15.081, 285.750, 15.081, 27.517},  {191.029, 27.517, 191.029, 285.750},
    {15.081, 36.513, 191.100, 36.513},  {15.081, 45.508, 191.100, 45.508},  {15.081, 54.504, 191.100, 54.504},
    {15.081, 63.500, 191.100, 63.500},  {15.346, 72.496, 191.029, 72.496},  {15.081, 80.433, 191.100, 80.433},
    {15.346, 285.750, 191.029, 285.750}, {15.081, 89.429, 191.100, 89.429}, {43.392, 36.513, 43.392, 72.496},
    {104.775, 36.513, 104.775, 63.500}, {132.821, 36.513, 132.821, 63.500}, {14.817, 98.425, 191.029, 98.425},
    {14.817, 107.421, 191.029, 107.421}, {15.346, 116.417, 191.029, 116.417}, {15.346, 143.404, 191.029, 143.404},
    {48.154, 197.379, 48.154, 285.750}, {42.333, 89.429, 42.333, 169.863}, {104.775, 89.429, 104.775, 107.421},
    {132.821, 89.429, 132.821, 107.421}, {33.867, 80.433, 33.867, 89.429}, {64.558, 80.433, 64.558, 89.429},
    {83.608, 80.433, 83.608, 89.429},   {152.400, 80.433, 152.400, 89.429}, {167.217, 80.433, 167.217, 89.429},
    {15.346, 125.413, 191.029, 125.413}, {15.346, 134.408, 191.029, 134.408}, {104.775, 116.417, 104.775, 134.408},
    {132.821, 116.417, 132.821, 134.408}, {15.081, 169.863, 191.100, 169.863}, {15.081, 179.388, 191.100, 179.388},
    {15.081, 188.383, 191.100, 188.383}, {15.081, 197.379, 191.100, 197.379}, {15.081, 205.846, 191.100, 205.846},
    {34.925, 169.863, 34.925, 188.383},
};

QString valueText(const db::Row &r, const Field &f)
{
    const QString column = QString::fromUtf8(f.source);
    switch (f.shown) {
    case Shown::Text:
        return r.str(column);
    case Shown::Date: {
        const QDateTime at = r.dateTime(column);
        // A missing or unreadable date leaves the field empty.
        if (!at.isValid())
            return {};
        // Midnight is taken to mean that no time was recorded: 2024-03-05 00:00:00 shows as
        // 2024-03-05, while 14:30 on that day shows as 2024-03-05 14:30:00.
        return at.time() == QTime(0, 0) ? at.toString(QStringLiteral("yyyy-MM-dd"))
                                         : at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case Shown::Plain:
        // A null amount shows as 0.00 rather than blank, as it does for Currency, but this form
        // adds no ¥.
        return r.isNull(column) ? QStringLiteral("0.00") : r.money(column).format(2);
    case Shown::Currency:
        return ApplicationCurrency(r.value(column));
    case Shown::Number:
        return QStringLiteral("№") + r.str(column);
    }
    return {};
}

double lineHeightOf(const QFont &font) { return TextHeightMm(font); }

// The amounts' cells: from the caption rule (42.333) to the middle rule, and
// from the right captions' rule (132.821) to the frame; an amount keeps this
// much room from a rule.
constexpr double kAmountLeftCell = 42.333, kMiddleRule = 104.775, kRightCaptionRule = 132.821, kCellPadding = 1;

// An amount too long for the room right of its designed left edge starts
// further left, so that it ends inside its cell (never before the cell).
void fitAmounts(PaymentApplicationPage &page)
{
    // The text must already be in the page, since its measured width decides the position.
    for (int i = 0; i < int(std::size(kFields)); ++i) {
        if (kFields[i].shown != Shown::Currency && kFields[i].shown != Shown::Plain)
            continue;
        PageText &t = page.Label2[i];
        const bool leftColumn = t.left < kMiddleRule;
        const double cellLeft = (leftColumn ? kAmountLeftCell : kRightCaptionRule) + kCellPadding;
        const double cellRight = (leftColumn ? kMiddleRule : kRightRule) - kCellPadding;
        // The left cell runs from 43.333 to 103.775 after padding. An amount designed at 86.783
        // stays there when 15 mm wide, moves to 83.775 when 20 mm wide, and is held at 43.333 when
        // 70 mm wide.
        t.left = std::max(cellLeft, std::min(t.left, cellRight - TextWidthMm(t.font(), t.text)));
    }
}

} // namespace

QFont PageText::font() const { return VoucherFont(face, size, bold); }

QString ApplicationCurrency(const QVariant &value)
{
    // Null gives 0.00 without the ¥ that an actual zero amount receives.
    if (value.isNull() || !value.isValid())
        return QStringLiteral("0.00");
    const Money m = Money::fromVariant(value);
    const QString amount = StandardAmount(m.toDouble());
    // The minus sign follows the ¥, so an amount text of -12.50 becomes ¥-12.50.
    return amount.startsWith(QLatin1Char('-')) ? QStringLiteral("¥-") + amount.mid(1) : QStringLiteral("¥") + amount;
}

// Returns the form with captions and rules but empty values. Label1 and Label2 are appended in
// table order, which lets the filling code reach an entry by its index.
PaymentApplicationPage BlankPaymentApplication()
{
    PaymentApplicationPage page;
    for (int i = 0; i < int(std::size(kCaptions)); ++i) {
        PageText t;
        t.text = QString::fromUtf8(kCaptions[i].text);
        t.left = kCaptions[i].left;
        t.top = kCaptions[i].top;
        t.face = kHei;
        // The first two captions, the company name and the title, are the large bold ones.
        t.size = i <= 1 ? 15 : 11.25;
        t.bold = i <= 1;
        page.Label1.append(t);
    }
    for (int i = 0; i < int(std::size(kFields)); ++i) {
        PageText t;
        t.left = kFields[i].left;
        t.top = kFields[i].top;
        t.width = kFields[i].width;
        // A designed height wins. Otherwise a field with a fixed width gets one line of 4.233, and
        // a field sized to its text keeps 0.
        t.height = kFields[i].height > 0 ? kFields[i].height : (t.width > 0 ? kOneLine : 0);
        t.face = kSong;
        t.size = i == 21 ? 12 : 11.25;
        page.Label2.append(t);
    }
    for (const PageRule &r : kRules)
        page.Line1.append(r);
    PlaceInvoiceNumbers(page);
    return page;
}

// Call this again after the invoice text or its font size changes, because either can move the
// field between its one-line and longer positions. The page must already hold its Label2 entries.
void PlaceInvoiceNumbers(PaymentApplicationPage &page)
{
    PageText &f = page.Label2[kInvoiceField];
    // A line break of either kind rules out the one-line position even when the text is short.
    const bool oneLine = !f.text.contains(QLatin1Char('\r')) && !f.text.contains(QLatin1Char('\n')) &&
                         TextWidthMm(f.font(), f.text) <= kInvoiceWrap;
    f.top = oneLine ? kInvoiceOneLineTop : kInvoiceTwoLineTop;
    f.height = kInvoiceTwoLineHeight;
}

// Only the invoice and reason fields can be resized. The result is false for another field and
// also when the size is already at its limit, so true means that the page looks different.
bool StepFieldFont(PaymentApplicationPage &page, int field, int delta)
{
    if (field != kInvoiceField && field != kReasonField)
        return false;
    PageText &f = page.Label2[field];
    const double size = std::clamp(f.size + delta, kSmallestFieldPoints, kLargestFieldPoints);
    const bool changed = size != f.size;
    f.size = size;
    // A new size changes the measured width, so the starting height has to be chosen again. The
    // reason field keeps its fixed top.
    if (field == kInvoiceField)
        PlaceInvoiceNumbers(page);
    return changed;
}

// Breaks by character, not by word, and measures the whole line again after each one. Empty text
// gives an empty list.
QStringList WrapAtWidth(const QString &text, const QFont &font, double widthMm)
{
    QStringList lines;
    qsizetype at = 0;
    const qsizetype n = text.size();
    while (at < n) {
        QString line;
        while (at < n) {
            const QChar c = text.at(at++);
            // A carriage return ends the line and is not kept. A line feed right after it is
            // consumed too, so that the pair counts as one break.
            if (c == QLatin1Char('\r')) {
                if (at < n && text.at(at) == QLatin1Char('\n'))
                    ++at;
                break;
            }
            line += c;
            // The test comes after the character is added, so the last character may pass the
            // width: with 3 mm characters and a width of 10, a line takes four and measures 12.
            // This also means that each line takes at least one character, even when the width is
            // very small.
            if (TextWidthMm(font, line) >= widthMm)
                break;
        }
        // At most one break character is trimmed from each end. Emptiness is tested in both passes
        // because the first removal can leave nothing for back() to read.
        for (bool start : {true, false}) {
            if (line.isEmpty())
                break;
            const QChar c = start ? line.front() : line.back();
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                if (start)
                    line.remove(0, 1);
                else
                    line.chop(1);
            }
        }
        // Empty lines are kept, so two returns between a and b give a, an empty line and b. A
        // return at the very end adds no extra line.
        lines << line;
    }
    return lines;
}

// Gives the lines of the invoice or reason field with the top of each, and is what painting uses
// for these two. Any field other than the invoice is wrapped at the reason width.
QList<FieldLine> LongFieldLines(const PaymentApplicationPage &page, int field)
{
    const PageText &f = page.Label2.at(field);
    const QFont font = f.font();
    const double h = lineHeightOf(font);
    const double wrap = field == kInvoiceField ? kInvoiceWrap : kReasonWrap;
    const bool oneLine = !f.text.contains(QLatin1Char('\r')) && !f.text.contains(QLatin1Char('\n')) &&
                         TextWidthMm(font, f.text) <= wrap;
    // The invoice top is derived from the text again here instead of being read from the page, and
    // must agree with the rule in PlaceInvoiceNumbers.
    const double top = field == kInvoiceField ? (oneLine ? kInvoiceOneLineTop : kInvoiceTwoLineTop) : f.top;
    if (oneLine)
        return {{f.text, top}};
    QList<FieldLine> out;
    const QStringList lines = WrapAtWidth(f.text, font, wrap);
    // Lines are spaced 1.2 font heights apart: with a height of 4 mm they start 0, 4.8 and 9.6
    // below the top.
    for (int i = 0; i < lines.size(); ++i)
        out.append({lines.at(i), top + i * 1.2 * h});
    return out;
}

// Returns false and sets the message when the claim or its department is not found, so message
// must point to a string. An empty approval chain is not a failure.
bool FillPaymentApplication(const db::Db &db, qint64 claimId, PaymentApplicationPage &page, QString *message)
{
    // Starting from a blank page drops the values, added rules and chain entries of an earlier
    // claim. Font sizes changed by StepFieldFont are reset as well, and after a failed load the
    // page stays blank.
    page = BlankPaymentApplication();
    // The inner join makes the department mandatory: a claim whose 部门代号 matches no department
    // yields no row.
    const auto head = db.queryOne(QStringLiteral("SELECT A.*, C.职能部门名称, C.职能部门编号, A.金额 AS 请款金额 FROM 报销单表 A"
                                                 " INNER JOIN 职能部门new C ON A.部门代号 = C.职能部门编号"
                                                 " WHERE A.报销单ID = ?"),
                                  {claimId});
    if (!head) {
        *message = QStringLiteral("没有找到这张报销单（或它的部门），不能显示付款申请书！");
        return false;
    }
    page.claimId = claimId;
    page.Label1[0].text = CompanyName;
    for (int i = 0; i < int(std::size(kFields)); ++i)
        page.Label2[i].text = valueText(*head, kFields[i]);
    // The claim number beside the title stays on the sheet, however long.
    PageText &number = page.Label2[21];
    // The number moves left only when needed, so that its text ends at least 5 mm before the
    // sheet's right edge.
    number.left = std::min(number.left, kApplicationWidth - 5 - TextWidthMm(number.font(), number.text));
    // Both calls measure text, so they must follow the loop that sets the values.
    fitAmounts(page);
    PlaceInvoiceNumbers(page);

    // The approval chain: a group per run of steps with one tier, entries
    // left to right 35 mm apart, continuing on the group's next line where
    // an entry would pass the right rule. Steps without a tier stay in the
    // current group; before any tier they form one unnamed group.
    const db::Rows steps = db.query(
        QStringLiteral("SELECT a.ID, a.审批日期, a.审批环节序号, a.审批人, e.姓名, a.层次 FROM 岗位信息new g"
                       " INNER JOIN 报销单审批 a ON g.岗位代号 = a.岗位代号"
                       " INNER JOIN 职能部门new d ON a.部门代号 = d.职能部门编号"
                       " LEFT OUTER JOIN 员工档案 e ON g.工号 = e.工号"
                       " WHERE a.报销单ID = ? ORDER BY a.审批环节序号, a.ID"),
        {claimId});
    // Each line of the chain takes two line units, which leaves space for the separating rule.
    const double pitch = 2 * kChainLine;
    QString group;
    bool anyGroup = false;
    double lineTop = kChainTop;
    int j = 0;
    for (const db::Row &r : steps) {
        const QString tier = r.str(QStringLiteral("层次")).trimmed();
        // Tiers A, A, blank, B give two groups, the first with three entries. Only the current
        // group is compared, so A, B, A gives three groups.
        if (!anyGroup || (!tier.isEmpty() && tier != group)) {
            if (anyGroup) {
                // The rule lies 1.5 units below the old line and the next group starts at 2, which
                // leaves half a unit between them.
                page.Line1.append({kRules[35].x1, lineTop + 1.5 * kChainLine, kRules[35].x2, lineTop + 1.5 * kChainLine});
                lineTop += pitch;
            }
            PageText name;
            name.text = tier;
            name.left = 16.404;
            name.top = lineTop;
            name.face = kHei;
            name.size = 10.5;
            page.Label3.append(name);
            group = tier;
            anyGroup = true;
            j = 0;
        }
        // The test uses the right edge of the coming entry, hence j + 1. The first entry of a line
        // is exempt, since moving it down would gain no room.
        if (j > 0 && kEntryLeft + kEntryPitch * (j + 1) > kRightRule) {
            lineTop += pitch;
            j = 0;
        }
        QString who = r.str(QStringLiteral("审批人"));
        // The name recorded on the step comes first, and the employee name is only a fallback. The
        // employee join is an outer one, so a step without a matching employee still appears.
        if (who.isEmpty())
            who = r.str(QStringLiteral("姓名"));
        const QDateTime day = r.dateTime(QStringLiteral("审批日期"));
        PageText entry;
        // A step without a valid date shows the name alone, followed by a space.
        entry.text = who + QLatin1Char(' ') + (day.isValid() ? day.toString(QStringLiteral("yyyy/MM/dd")) : QString());
        entry.left = kEntryLeft + kEntryPitch * j;
        entry.top = lineTop;
        entry.face = kHei;
        entry.size = 10.5;
        page.Label4.append(entry);
        ++j;
    }
    return true;
}

// The factor ppm is device pixels per millimetre, and origin is the sheet's upper left corner in
// device pixels. Screen output has thin lines and coloured values, while print is all black. The
// painter's state is restored at the end.
void PaintPaymentApplication(QPainter &p, const PaymentApplicationPage &page, QPointF origin, double ppm, bool onScreen)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Qt::black);
    if (onScreen) {
        pen.setCosmetic(true);
        pen.setWidth(1);
    } else {
        // Printed rules are 0.25 mm thick, about 5.9 pixels at 600 dpi. The screen pen above stays
        // at one pixel whatever the zoom.
        pen.setWidthF(0.25 * ppm);
    }
    p.setPen(pen);
    for (const PageRule &r : page.Line1)
        p.drawLine(QPointF(origin.x() + r.x1 * ppm, origin.y() + r.y1 * ppm), QPointF(origin.x() + r.x2 * ppm, origin.y() + r.y2 * ppm));

    const double deviceDpi = ppm * 25.4;
    auto draw = [&](const QString &text, const PageText &t, double top, const QColor &colour) {
        if (text.isEmpty())
            return;
        QFont f = t.font();
        // Points are converted to pixels from ppm, so text grows with the rules: 11.25 points is
        // 15 pixels at 96 dpi and 94 at 600 dpi. The lower bound of 1 is needed because Qt rejects
        // a pixel size of zero.
        f.setPixelSize(std::max(1, int(std::lround(t.size * deviceDpi / 72.0))));
        p.setFont(f);
        p.setPen(colour);
        // The very large box keeps text from being clipped. Field widths play no part here, and
        // any wrapping has been done beforehand.
        p.drawText(QRectF(QPointF(origin.x() + t.left * ppm, origin.y() + top * ppm), QSizeF(1e5, 1e5)),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    };
    for (const PageText &t : page.Label1)
        draw(t.text, t, t.top, Qt::black);
    const QColor value = onScreen ? QColor(Qt::blue) : QColor(Qt::black);
    for (int i = 0; i < page.Label2.size(); ++i) {
        const PageText &t = page.Label2.at(i);
        if (i == kInvoiceField || i == kReasonField) {
            for (const FieldLine &l : LongFieldLines(page, i))
                draw(l.text, t, l.top, value);
        } else {
            draw(t.text, t, t.top, value);
        }
    }
    for (const PageText &t : page.Label3)
        draw(t.text, t, t.top, Qt::black);
    const QColor entry = onScreen ? QColor(Qt::darkGray) : QColor(Qt::black);
    for (const PageText &t : page.Label4)
        draw(t.text, t, t.top, entry);
    p.restore();
}

// Paints one page on a printer that the caller has already set up. On failure it returns false and
// writes to message, which must not be null.
bool PrintPaymentApplication(const PaymentApplicationPage &page, QPrinter &printer, QString *message)
{
    QPainter p;
    if (!p.begin(&printer)) {
        *message = QStringLiteral("打印付款申请书出错：打印机不能开始打印！");
        return false;
    }
    PaintPaymentApplication(p, page, QPointF(0, 0), printer.resolution() / 25.4, false);
    // Some printing errors show only when the job is closed, so the result of end is checked and
    // the job is aborted if it fails.
    if (!p.end()) {
        printer.abort();
        *message = QStringLiteral("打印付款申请书出错：打印机不能完成打印！");
        return false;
    }
    return true;
}

void FillPaymentApplicationDemo(const db::Db &db)
{
    // MIN over no rows gives null, so nothing is changed when no claim has 一事一报 = 1.
    const QVariant claim = db.scalar(QStringLiteral("SELECT MIN(报销单ID) FROM 报销单表 WHERE 一事一报 = 1"));
    if (claim.isNull())
        return;
    // An existing 合同编号 is kept, while the other columns are overwritten on each run.
    db.exec(QStringLiteral("UPDATE 报销单表 SET 合同编号 = COALESCE(合同编号, 'HT-2024-012'), 预算 = ?, 预算余额 = ?, 累计余额 = ?,"
                           " 剩余预算余额 = ?, 相关签报 = '行政签〔2024〕17号 办公区改造', 相关合同 = '办公区隔断改造施工合同'"
                           " WHERE 报销单ID = ?"),
            {60000, 21800, 25000, 35000, claim});
    // Step 0 gets one tier and the later steps another, so a claim with steps 0, 1 and 2 shows a
    // group of one entry and then a group of two.
    db.exec(QStringLiteral("UPDATE 报销单审批 SET 层次 = CASE WHEN 审批环节序号 = 0 THEN '部门审核' ELSE '财务审核' END"
                           " WHERE 报销单ID = ?"),
            {claim});
}

} // namespace expenses::vouchers

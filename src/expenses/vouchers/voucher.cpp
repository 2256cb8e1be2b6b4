/*
 * Turns a stored voucher layout and one claim into a list of placed texts and lines, and paints
 * that list on screen or paper. The layout is loaded first; filling then combines it with the
 * claim's header, details, bills and approvals into a surface measured in millimetres. Painting
 * only scales the surface to the device and needs no database. Texts are measured on one fixed
 * virtual device, so their positions do not depend on where the surface is drawn.
 */
#include "voucher.h"

#include "common/capitals.h"
#include "common/money.h"
#include "common/schema.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <cmath>

namespace expenses::vouchers {

namespace {

// NULL counts as 0, so an unset position lands at the edge and an unset size falls to the default
// in itemOf.
double num(const db::Row &r, const QString &c) { return r.isNull(c) ? 0.0 : r.value(c).toDouble(); }

// The caller passes withWidth = false when its query does not select W. A font size outside 0 to
// 200, both ends excluded, becomes 9 points, so a NULL size gives 9 as well.
LayoutItem itemOf(const db::Row &r, bool withWidth)
{
    LayoutItem it;
    it.key = r.str(QStringLiteral("内容"));
    it.left = num(r, QStringLiteral("L"));
    it.top = num(r, QStringLiteral("T"));
    it.width = withWidth ? num(r, QStringLiteral("W")) : 0;
    it.font = r.str(QStringLiteral("字体"));
    const double size = num(r, QStringLiteral("字号"));
    it.size = size > 0 && size < 200 ? size : 9;
    it.bold = r.flag(QStringLiteral("粗体"));
    return it;
}

// A device of fixed resolution on which texts are measured, so the screen,
// the preview and the printer place them alike.
const QPaintDevice &measureDevice()
{
    // One pixel is enough, since only the resolution matters: 1200 / 0.0254 rounds to 47244 dots
    // per metre. It must agree with kMeasureDpi, which turns the measured pixels back into
    // millimetres.
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(int(std::lround(1200 / 0.0254)));
        img.setDotsPerMeterY(int(std::lround(1200 / 0.0254)));
        return img;
    }();
    return device;
}

constexpr double kMeasureDpi = 1200.0;

} // namespace

// Picks an installed family for a face named in the layout. Faces containing 宋 or 楷 try the serif
// families first and fall back to the sans ones; other faces, such as 黑体, go straight to the sans
// list. If none is installed, the face is returned unchanged. The list of families is read once,
// at the first call.
QString MappedFontFamily(const QString &face)
{
    static const QStringList families = QFontDatabase::families();
    auto pick = [&](const QStringList &wanted) {
        for (const QString &w : wanted)
            if (families.contains(w))
                return w;
        return QString();
    };
    const bool serif = face.contains(QStringLiteral("宋")) || face.contains(QStringLiteral("仿宋")) ||
                       face.contains(QStringLiteral("楷"));
    QString f = serif ? pick({QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN")}) : QString();
    if (f.isEmpty())
        f = pick({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("WenQuanYi Micro Hei"),
                  QStringLiteral("Droid Sans Fallback")});
    return f.isEmpty() ? face : f;
}

// An empty face means 宋体, and a size of zero or less becomes 9 points, because Qt accepts only
// positive point sizes.
QFont VoucherFont(const QString &face, double points, bool bold)
{
    QFont f(MappedFontFamily(face.isEmpty() ? QStringLiteral("宋体") : face));
    f.setPointSizeF(points > 0 ? points : 9);
    f.setBold(bold);
    return f;
}

// Measures in pixels at 1200 dpi and converts: 600 pixels are 600 * 25.4 / 1200 = 12.7 mm.
double TextWidthMm(const QFont &font, const QString &text)
{
    return QFontMetricsF(font, &measureDevice()).horizontalAdvance(text) * 25.4 / kMeasureDpi;
}

double TextHeightMm(const QFont &font) { return QFontMetricsF(font, &measureDevice()).height() * 25.4 / kMeasureDpi; }

// Formats with two decimals and commas between thousands. The sign is taken off before grouping,
// otherwise "-123" would become "-,123". For "1234567.50" commas go in at positions 4 and 1, from
// right to left so that earlier positions stay valid, giving "1,234,567.50".
QString StandardAmount(double value)
{
    const Money m = Money::fromDouble(value);
    QString s = m.format(2);
    const bool negative = s.startsWith(QLatin1Char('-'));
    if (negative)
        s.remove(0, 1);
    const int dot = s.indexOf(QLatin1Char('.'));
    QString whole = s.left(dot < 0 ? s.size() : dot);
    const QString frac = dot < 0 ? QStringLiteral(".00") : s.mid(dot);
    for (int i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + whole + frac;
}

// Returns the first text with this key, or nullptr. The pointer leads into the surface's own list,
// so it must not be kept once that list changes or the surface is replaced.
const PlacedText *VoucherSurface::find(const QString &key) const
{
    for (const auto &t : texts)
        if (t.key == key)
            return &t;
    return nullptr;
}

// Loads the format with the lowest ID. The layout is cleared first, so after a failure it is empty
// rather than left over from an earlier load. `message` is written without a check and must not be
// null.
bool LoadVoucherLayout(const db::Db &db, VoucherLayout &layout, QString *message)
{
    layout = {};
    if (!common::tableExists(db, QStringLiteral("凭证自定义格式"))) {
        *message = QStringLiteral("数据库中【凭证自定义格式】表没有建立!\n请先创建凭证自定义格式的相关数据表!");
        return false;
    }
    auto format = db.queryOne(QStringLiteral("SELECT ID, 格式代号, 格式名称, 高, 宽 FROM 凭证自定义格式 ORDER BY ID ") +
                              QStringLiteral("LIMIT 1"));
    if (!format) {
        *message = QStringLiteral("您还没有设置凭证自定义格式!\n请先进行凭证自定义格式设置!");
        return false;
    }
    layout.formatId = format->toLong(QStringLiteral("ID"));
    // Keeps each side between 10 and 2000, so a NULL or zero size still yields a page that can be
    // drawn: NULL becomes 0 and then 10.
    layout.width = std::clamp(num(*format, QStringLiteral("宽")), 10.0, 2000.0);
    layout.height = std::clamp(num(*format, QStringLiteral("高")), 10.0, 2000.0);
    // The three loaders select by layout.formatId, so it has to be set before they run.
    加载格式线(db, layout);
    加载格式文字(db, layout);
    加载格式内容(db, layout);
    return true;
}

void 加载格式线(const db::Db &db, VoucherLayout &layout)
{
    layout.lines.clear();
    layout.columnEdges.clear();
    layout.rowEdges.clear();
    db.forEach(QStringLiteral("SELECT ID, X1, X2, Y1, Y2, W FROM 凭证自定义格式线 WHERE 格式ID = ? ORDER BY ID"), {layout.formatId},
               [&](const db::Row &r) {
                   LayoutLine l{num(r, QStringLiteral("X1")), num(r, QStringLiteral("Y1")), num(r, QStringLiteral("X2")),
                                num(r, QStringLiteral("Y2")), std::clamp(r.toInt(QStringLiteral("W")), 1, 20)};
                   layout.lines.append(l);
                   // A vertical line gives a column edge and a horizontal one a row edge; the
                   // comparison is exact, so a slightly slanted line gives neither. Equal
                   // positions are kept, so a rule stored in two pieces counts as two edges.
                   if (l.x1 == l.x2)
                       layout.columnEdges.append(l.x1);
                   if (l.y1 == l.y2)
                       layout.rowEdges.append(l.y1);
               });
    // Lines arrive in ID order, not by position. Filling addresses columns and rows by index,
    // which works only with edges sorted from left to right and top to bottom.
    std::sort(layout.columnEdges.begin(), layout.columnEdges.end());
    std::sort(layout.rowEdges.begin(), layout.rowEdges.end());
}

void 加载格式文字(const db::Db &db, VoucherLayout &layout)
{
    layout.texts.clear();
    db.forEach(QStringLiteral("SELECT ID, 内容, L, T, 字体, 字号, 粗体 FROM 凭证自定义格式文字 WHERE 格式ID = ? ORDER BY ID"),
               {layout.formatId}, [&](const db::Row &r) { layout.texts.append(itemOf(r, false)); });
}

void 加载格式内容(const db::Db &db, VoucherLayout &layout)
{
    layout.fields.clear();
    db.forEach(QStringLiteral("SELECT ID, 内容, L, T, W, 字体, 字号, 粗体 FROM 凭证自定义格式内容 WHERE 格式ID = ? ORDER BY ID"),
               {layout.formatId}, [&](const db::Row &r) { layout.fields.append(itemOf(r, true)); });
}

// Shows the layout without a claim: each field displays its own key as its text. A width of 0
// makes the painter draw a single unwrapped line.
VoucherSurface BareVoucher(const VoucherLayout &layout)
{
    VoucherSurface s;
    s.width = layout.width;
    s.height = layout.height;
    s.lines = layout.lines;
    for (const auto &t : layout.texts)
        s.texts.append({t.key, t.left, t.top, 0, 0, VoucherFont(t.font, t.size, t.bold), t.key});
    for (const auto &f : layout.fields)
        s.texts.append({f.key, f.left, f.top, 0, 0, VoucherFont(f.font, f.size, f.bold), f.key});
    return s;
}

// Mode 1 looks up a department's name by code and removes line breaks from it. Mode 2 finds the
// employee in a post, either now (empty date) or on a given day; if several match, the one who
// took the post first is preferred. Other modes, an unreadable date or no match give an empty
// string.
QString 取名称(const db::Db &db, const QString &code, int mode, const QString &date)
{
    if (mode == 1) {
        const QVariant v = db.scalar(QStringLiteral("SELECT 职能部门名称 FROM 职能部门new WHERE 职能部门编号 = ?"), {code});
        return v.toString().remove(QStringLiteral("\r\n"));
    }
    if (mode != 2)
        return QString();
    std::optional<db::Row> row;
    if (date.isEmpty()) {
        row = db.queryOne(QStringLiteral("SELECT e.姓名 FROM 岗位员工new p INNER JOIN 员工档案 e ON p.员工代号 = e.工号"
                                         " WHERE p.岗位代号 = ? AND p.离岗日期 IS NULL ORDER BY p.入岗日期"),
                          {code});
    } else {
        const QDate d = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            return QString();
        // The day is treated as a half-open span from its midnight to the next, so someone who
        // took the post or left it at some hour of that day still counts.
        const QDateTime start(d, QTime(0, 0));
        // Took the post by the end of the day and had not left before it.
        row = db.queryOne(QStringLiteral("SELECT e.姓名 FROM 岗位员工new p INNER JOIN 员工档案 e ON p.员工代号 = e.工号"
                                         " WHERE p.岗位代号 = ? AND p.入岗日期 < ? AND (p.离岗日期 IS NULL OR p.离岗日期 >= ?)"
                                         " ORDER BY p.入岗日期"),
                          {code, start.addDays(1), start});
    }
    return row ? row->str(QStringLiteral("姓名")) : QString();
}

// Builds the whole voucher in a local surface and assigns it at the end, so a false return leaves
// the caller's surface as it was. The layout must already be loaded. The mode only decides whether
// the attachment icon may appear.
bool FillClaimVoucher(const db::Db &db, const VoucherLayout &layout, qint64 claimId, const QString &mode,
                      VoucherSurface &surface, QString *message)
{
    // The inner join means that a claim whose department does not exist is reported as not found,
    // just like a deleted one.
    auto head = db.queryOne(QStringLiteral("SELECT h.报销日期, h.付款方式, h.银行卡号, h.对方单位名称, h.对方帐号, h.对方银行,"
                                           " h.制单人, h.报销人, h.凭证编号, d.职能部门名称"
                                           " FROM 报销单表 h INNER JOIN 职能部门new d ON h.部门代号 = d.职能部门编号"
                                           " WHERE h.报销单ID = ?"),
                            {claimId});
    if (!head) {
        *message = QStringLiteral("没有找到该报销单（可能已被删除），不能显示凭证！");
        return false;
    }
    struct Line {
        QString summary, code, name;
        double amount = 0, tax = 0;
    };
    QList<Line> lines;
    db.forEach(QStringLiteral("SELECT m.科目代号, m.摘要, m.金额, m.税额, a.科目名称 FROM 报销单明细 m"
                              " INNER JOIN 财务科目 a ON m.科目代号 = a.科目代号 WHERE m.报销单ID = ? ORDER BY m.ID"),
               {claimId}, [&](const db::Row &r) {
                   lines.append({r.str(QStringLiteral("摘要")), r.str(QStringLiteral("科目代号")), r.str(QStringLiteral("科目名称")),
                                 Money::fromVariant(r.value(QStringLiteral("金额"))).toDouble(),
                                 Money::fromVariant(r.value(QStringLiteral("税额"))).toDouble()});
               });
    // Eight edges bound seven columns. Cells below use columnEdges.at(k - 1) for k up to 7, and
    // this check keeps those indexes in range.
    if (layout.columnEdges.size() < 8) {
        *message = QStringLiteral("凭证格式的竖线少于8条，不能填写凭证明细，请先修改凭证自定义格式!");
        return false;
    }
    // Detail r is placed at rowEdges.at(r), so n edges allow at most n - 1 details; 7 edges take
    // 6. Without any edge even a claim with no details is refused, since 0 > -1, and the message
    // then shows 0 instead of -1.
    if (lines.size() > layout.rowEdges.size() - 1) {
        *message = QStringLiteral("报销单有%1行明细，凭证格式只能容纳%2行，请先修改凭证自定义格式!")
                       .arg(lines.size())
                       .arg(std::max<qsizetype>(0, layout.rowEdges.size() - 1));
        return false;
    }
    // All lines of the claim count their bills; the icon opens the first line
    // (lowest ID) that has records.
    auto bills = db.queryOne(QStringLiteral("SELECT SUM(a.附件数量) AS 张数, MIN(m.ID) AS 明细ID FROM 报销附件 a"
                                            " INNER JOIN 报销单明细 m ON a.报销单明细ID = m.ID WHERE m.报销单ID = ?"),
                             {claimId});

    VoucherSurface s;
    s.claimId = claimId;
    s.width = layout.width;
    s.height = layout.height;
    s.lines = layout.lines;
    const QString method = head->str(QStringLiteral("付款方式"));
    const bool cash = method == QStringLiteral("现金");
    const QFont surfaceFont = VoucherFont(QStringLiteral("宋体"), 9, false);
    const double th = TextHeightMm(surfaceFont);
    auto fontOf = [](const LayoutItem &i) { return VoucherFont(i.font, i.size, i.bold); };
    // SUM over no attachments is NULL and gives an empty count, which is kept apart from a stored
    // total of 0.
    s.billCount = bills && !bills->isNull(QStringLiteral("张数")) ? Money::fromVariant(bills->value(QStringLiteral("张数"))).toDecimalString() : QString();
    // Drops trailing zeros of a decimal count: "3.50" becomes "3.5" and "3.00" becomes "3". The
    // test for a point protects whole numbers, as "10" would otherwise turn into "1".
    if (s.billCount.contains(QLatin1Char('.'))) {
        while (s.billCount.endsWith(QLatin1Char('0')))
            s.billCount.chop(1);
        if (s.billCount.endsWith(QLatin1Char('.')))
            s.billCount.chop(1);
    }
    s.attachmentLineId = bills ? bills->toLong(QStringLiteral("明细ID")) : 0;

    // Fixed texts.
    for (const auto &t : layout.texts) {
        QString caption = t.key;
        // Cash needs an exact match, the other methods only have to contain the word. A method
        // that fits none of them leaves the layout's own caption in place.
        if (t.key == QStringLiteral("付款")) {
            if (cash)
                caption = QStringLiteral("现金");
            else if (method.contains(QStringLiteral("银行")))
                caption = QStringLiteral("银行");
            else if (method.contains(QStringLiteral("支票")))
                caption = QStringLiteral("支票");
        } else if ((t.key == QStringLiteral("结算账号:") || t.key == QStringLiteral("网银编号:")) && cash) {
            continue; // hidden on a cash voucher, on screen and on paper
        }
        s.texts.append({caption, t.left, t.top, 0, 0, fontOf(t), t.key});
    }

    const QString date = head->date(QStringLiteral("报销日期")).toString(QStringLiteral("yyyy-MM-dd"));
    const LayoutItem *totalsField = nullptr;
    const LayoutItem *approvalField = nullptr;
    // Indexed by column number, so 0 stays unused and column 5 has no field. The pointers lead
    // into layout.fields, which is not changed during this call.
    QList<const LayoutItem *> columnFields(8, nullptr);
    const QStringList columnKeys{QString(), QStringLiteral("摘要"), QStringLiteral("科目代码"), QStringLiteral("科目名称"),
                                 QStringLiteral("借方金额"), QString(), QStringLiteral("税额"), QStringLiteral("合计")};
    for (const auto &f : layout.fields) {
        const int column = f.key.isEmpty() ? -1 : int(columnKeys.indexOf(f.key));
        // The field is remembered because its font serves the cells of the column; its key is
        // still placed below as the column's heading.
        if (column > 0)
            columnFields[column] = &f;
        QString caption = f.key;
        auto colon = [](const QString &a, const QString &b) { return a + QStringLiteral(":") + b; };
        if (f.key == QStringLiteral("凭证类型"))
            caption = colon(QStringLiteral("凭证类型"), QStringLiteral("付款凭证"));
        else if (f.key == QStringLiteral("凭证日期"))
            caption = colon(QStringLiteral("报销日期"), date);
        else if (f.key == QStringLiteral("凭证编号"))
            caption = colon(QStringLiteral("凭证编号"), head->str(QStringLiteral("凭证编号")));
        else if (f.key == QStringLiteral("附件张数"))
            caption = colon(QStringLiteral("附件张数"), s.billCount);
        else if (f.key == QStringLiteral("核算单位"))
            caption = colon(QStringLiteral("核算单位"), head->str(QStringLiteral("职能部门名称")).remove(QStringLiteral("\r\n")));
        else if (f.key == QStringLiteral("收/付款方式"))
            caption = method;
        else if (f.key == QStringLiteral("单位(个人)"))
            caption = cash ? QStringLiteral("受 款 人:") : QStringLiteral("对方单位:");
        else if (f.key == QStringLiteral("制单人"))
            caption = colon(QStringLiteral("制单人"), head->str(QStringLiteral("制单人")));
        else if (f.key == QStringLiteral("报销人"))
            caption = colon(QStringLiteral("报销人"), head->str(QStringLiteral("报销人")));
        else if (f.key == QStringLiteral("合计(大写)")) {
            totalsField = &f;
            continue; // written with the totals below
        } else if (f.key == QStringLiteral("审批")) {
            approvalField = &f;
            continue; // replaced by the approval lines
        }
        const QFont font = fontOf(f);
        s.texts.append({caption, f.left, f.top, 0, 0, font, f.key});
        if (f.key == QStringLiteral("附件张数") && mode != QStringLiteral("报销单")) {
            // Both an empty count and "0" hide the icon. Its place, 1 mm right of the measured
            // caption and 1 mm higher, is set either way.
            const bool has = !s.billCount.isEmpty() && s.billCount != QStringLiteral("0");
            s.iconShown = has;
            s.iconLeft = f.left + TextWidthMm(font, caption) + 1;
            s.iconTop = f.top - 1;
        }
        if (f.key == QStringLiteral("单位(个人)")) {
            // The payee's details start half a millimetre after the caption and are centred on its
            // height: two lines at half a line above and below for cash, otherwise three lines at
            // -1, 0 and +1 line heights.
            const double left = f.left + TextWidthMm(font, caption) + 0.5;
            if (cash) {
                s.texts.append({head->str(QStringLiteral("报销人")), left, f.top - th / 2, 0, 0, font, QStringLiteral("lblSKR1")});
                s.texts.append({head->str(QStringLiteral("银行卡号")), left, f.top + th / 2, 0, 0, font, QStringLiteral("lblSKR2")});
            } else {
                s.texts.append({head->str(QStringLiteral("对方单位名称")), left, f.top - th, 0, 0, font, QStringLiteral("lblDFDW1")});
                s.texts.append({head->str(QStringLiteral("对方帐号")), left, f.top, 0, 0, font, QStringLiteral("lblDFDW2")});
                s.texts.append({head->str(QStringLiteral("对方银行")), left, f.top + th, 0, 0, font, QStringLiteral("lblDFDW3")});
            }
        }
    }

    // Detail rows, in line order.
    double amountTotal = 0, taxTotal = 0, grandTotal = 0;
    for (int r = 1; r <= lines.size(); ++r) {
        const Line &l = lines.at(r - 1);
        // Details start at edge 1, not 0, so the band between the first two horizontal lines stays
        // free of them.
        const double band = layout.rowEdges.at(r);
        const QString textValues[] = {QString(), l.summary, l.code, l.name};
        for (int k = 1; k <= 3; ++k) {
            // A column without a field in the layout is left out, and a blank value places no
            // text.
            if (!columnFields[k] || textValues[k].trimmed().isEmpty())
                continue;
            const double colW = layout.columnWidth(k);
            QFont font = fontOf(*columnFields[k]);
            PlacedText cell{textValues[k], layout.columnEdges.at(k - 1) + 1, band + 2, 0, 0, font,
                            QStringLiteral("%1(%2)").arg(columnKeys[k]).arg(r)};
            // The extra character serves as a margin, so a text that just fits already wraps. The
            // width is judged in the 9-point surface font, not in the column's own font.
            if (TextWidthMm(surfaceFont, textValues[k] + QStringLiteral("宽")) > colW) {
                font.setPointSizeF(9);
                cell.font = font;
                cell.top = band + 0.5;
                // Must stay above zero, because the painter takes a width of 0 as "do not wrap". A
                // 30 mm column leaves 28.75 mm for the text.
                cell.width = std::max(1.0, colW - 1.25);
                cell.height = 2 * TextHeightMm(font);
            }
            s.texts.append(cell);
        }
        // Indexed by column number like columnFields: 4 is the amount, 6 the tax, 7 their sum.
        // Zero amounts are written too, unlike blank texts.
        const double amounts[] = {0, 0, 0, 0, l.amount, 0, l.tax, l.amount + l.tax};
        for (int k : {4, 6, 7}) {
            if (!columnFields[k])
                continue;
            s.texts.append({StandardAmount(amounts[k]), layout.columnEdges.at(k - 1) + 1, band + 2.25, 0, 0,
                            fontOf(*columnFields[k]), QStringLiteral("%1(%2)").arg(columnKeys[k]).arg(r)});
        }
        amountTotal += l.amount;
        taxTotal += l.tax;
        grandTotal += l.amount + l.tax;
    }

    if (totalsField) {
        const QFont font = fontOf(*totalsField);
        // Rounding to two decimals removes the noise of adding doubles: 0.1 + 0.2 is passed on as
        // "0.30".
        s.texts.append({QStringLiteral("合计(大写):") + GetAmountInCapitals(QString::number(grandTotal, 'f', 2)),
                        totalsField->left, totalsField->top, 0, 0, font, totalsField->key});
        // The column totals share the height and face of the totals field but are never bold. They
        // are written even if the layout has no field for their column.
        const QFont small = VoucherFont(totalsField->font, totalsField->size, false);
        const struct { int k; double v; const char *name; } totals[] = {
            {4, amountTotal, "lblXX"}, {6, taxTotal, "lblXXSE"}, {7, grandTotal, "lblXXHJ"}};
        for (const auto &t : totals)
            s.texts.append({StandardAmount(t.v), layout.columnEdges.at(t.k - 1) + 1, totalsField->top, 0, 0, small,
                            QString::fromLatin1(t.name)});
    }

    if (approvalField) {
        QStringList approvalLines;
        QString current;
        // Read whole before the name look-ups run on the same connection.
        const db::Rows steps = db.query(QStringLiteral("SELECT 部门代号, 岗位代号, 审批日期 FROM 报销单审批"
                                                       " WHERE 报销单ID = ? AND 审批日期 IS NOT NULL ORDER BY 审批环节序号 DESC, ID DESC"),
                                        {claimId});
        // Entries run from the last step back to the first and are joined with " / ". The person
        // named is the one who held the post on the day of approval.
        for (const db::Row &r : steps) {
                       const QString d = 取名称(db, r.str(QStringLiteral("部门代号")), 1, QString());
                       const QString h = 取名称(db, r.str(QStringLiteral("岗位代号")), 2,
                                               r.date(QStringLiteral("审批日期")).toString(QStringLiteral("yyyy-MM-dd")));
                       if (!current.isEmpty())
                           current += QStringLiteral(" / ");
                       current += d + QLatin1Char(' ') + h;
                       // The width is tested after an entry is added, so an entry is never split
                       // and a line may pass 108 mm: with 60 mm so far and an entry bringing it to
                       // 115, both stay on that line and the next entry starts a new one.
                       if (TextWidthMm(surfaceFont, current) >= 108) {
                           approvalLines << current;
                           current.clear();
                       }
        }
        // Appended even when empty, so the "审批:" caption appears on a claim without approvals. An
        // empty line after a full one does no harm, as the painter skips empty texts.
        approvalLines << current;
        const QFont font = fontOf(*approvalField);
        for (int j = 0; j < approvalLines.size(); ++j)
            s.texts.append({(j == 0 ? QStringLiteral("审批:") : QString()) + approvalLines.at(j), approvalField->left,
                            approvalField->top + j * th * 2.8, 0, 0, font, QStringLiteral("Label3(%1)").arg(j)});
    }
    surface = s;
    return true;
}

void PaintVoucher(QPainter &p, const VoucherSurface &s, QPointF origin, double ppm)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const auto &l : s.lines) {
        QPen pen(Qt::black);
        pen.setWidthF(l.w);
        // A cosmetic pen keeps its width in device pixels; unlike the coordinates, it is not
        // multiplied by ppm.
        pen.setCosmetic(true);
        p.setPen(pen);
        p.drawLine(QPointF(origin.x() + l.x1 * ppm, origin.y() + l.y1 * ppm), QPointF(origin.x() + l.x2 * ppm, origin.y() + l.y2 * ppm));
    }
    p.setPen(Qt::black);
    const double deviceDpi = ppm * 25.4;
    for (const auto &t : s.texts) {
        if (t.text.isEmpty())
            continue;
        // Fonts are sized for the device: points to device pixels.
        QFont f = t.font;
        // A pixel size makes the text follow ppm rather than the painter's own resolution: 9
        // points are 12 pixels at 96 dpi and 150 at 1200. Qt needs at least 1.
        f.setPixelSize(std::max(1, int(std::lround(t.font.pointSizeF() * deviceDpi / 72.0))));
        p.setFont(f);
        const QPointF at(origin.x() + t.left * ppm, origin.y() + t.top * ppm);
        // Wrapped cells may break at any character, as Chinese text has no spaces to break at. The
        // box is half again as high as the cell, so a two-line cell has room for about three lines
        // before clipping. Unwrapped texts get a box so large that it does not cut them.
        if (t.width > 0) {
            p.drawText(QRectF(at, QSizeF(t.width * ppm, std::max(t.height, 1.0) * ppm * 1.5)),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, t.text);
        } else {
            p.drawText(QRectF(at, QSizeF(1e5, 1e5)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, t.text);
        }
    }
    p.restore();
}

// Draws on one page without starting another. Failure to start and failure to finish give separate
// messages; in the first case nothing has been drawn.
bool PrintVoucher(const VoucherSurface &surface, QPrinter &printer, QString *message)
{
    QPainter p;
    if (!p.begin(&printer)) {
        *message = QStringLiteral("打印凭证出错！\n错误代码：1 错误描述：打印机不能开始打印");
        return false;
    }
    const double ppm = printer.resolution() / 25.4;
    PaintVoucher(p, surface, QPointF(0, 0), ppm);
    if (!p.end()) {
        *message = QStringLiteral("打印凭证出错！\n错误代码：2 错误描述：打印机不能完成打印");
        return false;
    }
    return true;
}

// Lists all steps of the claim in order, including those without a date. Each row holds the step
// number with its department, the person, the day and the opinion.
QList<QStringList> ApprovalSteps(const db::Db &db, qint64 claimId)
{
    QList<QStringList> rows;
    const db::Rows steps = db.query(QStringLiteral("SELECT 审批环节序号, 部门代号, 岗位代号, 审批人, 审批日期, 审批意见, 同意"
                                                   " FROM 报销单审批 WHERE 报销单ID = ? ORDER BY 审批环节序号, ID"),
                                    {claimId});
    for (const db::Row &r : steps) {
                   const QString dept = 取名称(db, r.str(QStringLiteral("部门代号")), 1, QString());
                   const QDate day = r.date(QStringLiteral("审批日期"));
                   QString who = r.str(QStringLiteral("审批人"));
                   // Without a recorded approver the holder of the post is shown: the one on the
                   // approval day, or the present one while the step has no date, since an empty
                   // date asks 取名称 for the current holder.
                   if (who.isEmpty())
                       who = 取名称(db, r.str(QStringLiteral("岗位代号")), 2, day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : QString());
                   rows.append({r.str(QStringLiteral("审批环节序号")) + QLatin1Char(' ') + dept, who,
                                day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : QString(),
                                r.str(QStringLiteral("审批意见"))});
    }
    return rows;
}

} // namespace expenses::vouchers

/*
 * Turns a stored print format, its elements and the rows of its queries into drawing calls on a
 * Surface. PrintJob checks the format, has Prepare run the queries and sort the elements into one
 * Document per job document, and then lets a Pager draw each. The documents are prepared before
 * the first is drawn, so a query that fails for a later one stops the job with nothing on paper.
 * List cells are kept as one flat run of texts, row after row, and a row index carried from page
 * to page walks through them. Lengths are in millimetres; what stops a job is thrown, mostly as
 * PrintError.
 */
#include "print_engine.h"

#include <QStringDecoder>

#include "common/db.h"
#include "common/typedquery.h"
#include "platform/vb.h"

#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>

namespace printing {

namespace {

// The kinds are stored texts and must match the database letter for letter. FootPrefix before a
// plain kind moves that element to the foot.
const QString FieldKind = QStringLiteral("字段");
const QString FootPrefix = QStringLiteral("底部");
const QString ListFieldKind = QStringLiteral("列表字段");
const QString ListTextKind = QStringLiteral("列表文字");
const QString ListLineKind = QStringLiteral("列表线段");
const QString SerialKind = QStringLiteral("序号");
const QString ListMark = QStringLiteral("列表");

// The list line is left out on purpose: it keeps its style in 字号, these two keep it in 字体.
bool IsLineKind(const QString &kind)
{
    return kind == QStringLiteral("线段") || kind == FootPrefix + QStringLiteral("线段");
}

// 序号 does not contain the list mark and is named separately. An unknown kind that contains the
// mark passes here too, and listPass then skips it.
bool IsListColumn(const QString &kind)
{
    return (kind.contains(ListMark) && kind != ListLineKind) || kind == SerialKind;
}

int RoundInt(double v)
{
    return int(vb::CLng(v));
}

// Style (1..7) and pen width of a list line: style from 字号, width from 字体.
ListLine ListLineOf(const PrintElement &e)
{
    ListLine l;
    // Rounding is done on the number less one and the one added back, so this decides where a half
    // falls. An empty 字号 gives -1 + 1 = 0, which ValidateFormat refuses.
    l.style = RoundInt(vb::Val(e.字号) - 1) + 1;
    // The stored width is in quarters of a unit: "0.25" gives 1 and "1" gives 4. An empty or tiny
    // width still draws, at 1.
    l.width = std::max(1, RoundInt(4 * vb::Val(e.字体)));
    return l;
}

QString ElementName(const PrintFormat &f, const PrintElement &e)
{
    return QStringLiteral("打印格式“%1”的元素“%2”（%3）").arg(f.格式名称, e.名称, e.类别);
}

// The positions of the named fields in a stored query's result, looked up
// once (by name, letter case aside); a name the query lacks stops the job.
QList<int> FieldPositions(const db::Row &row, const QStringList &fields, const PrintFormat &f)
{
    QList<int> out;
    out.reserve(fields.size());
    for (const QString &field : fields) {
        // The position is that in the result and not in `fields`, so two equal names yield the
        // same position twice.
        const int i = row.record().indexOf(field);
        if (i < 0)
            throw PrintError(QStringLiteral("打印格式“%1”的查询没有字段“%2”").arg(f.格式名称, field));
        out << i;
    }
    return out;
}

// A number as "%.15g" writes it, "E" before the exponent (to_chars with a
// precision is printf's conversion, without its cost over many rows); the
// length written into `buf`, 0 when it does not fit.
qsizetype NumberChars(double x, char (&buf)[40])
{
    // Minus zero compares equal to zero and so prints without its sign.
    if (x == 0.0) {
        buf[0] = '0';
        return 1;
    }
    // A number of at most 15 digits and 4 decimals (an amount, a count) is
    // the decimal m / 10^k whose nearest double it is: that decimal is also
    // its value rounded to 15 digits (its error is far below half the 15th
    // digit's step), so its digits are what "%.15g" writes, laid out here
    // for a fraction of the cost.
    static constexpr double Tens[] = {1, 10, 100, 1000, 10000};
    // The smallest k that fits wins: 12.5 fails at k = 0 (13 is not 12.5) and holds at k = 1 with
    // m = 125. Four decimals are also as far as "%.15g" goes without an exponent, so this path has
    // none to write; 0.00001 fits no k and goes to to_chars.
    for (int k = 0; k < int(std::size(Tens)); ++k) {
        const double m = std::round(x * Tens[k]);
        // Written as a negation so that NaN, which fails every comparison, leaves the loop as
        // well, together with infinity and numbers of 16 digits or more.
        if (!(std::fabs(m) < 1e15))
            break;
        if (m / Tens[k] != x)
            continue;
        auto whole = quint64(std::fabs(m));
        int decimals = k;
        for (; decimals > 0 && whole % 10 == 0; --decimals)
            whole /= 10;
        char digits[20];
        const int n = int(std::to_chars(digits, digits + sizeof digits, whole).ptr - digits);
        char *out = buf;
        if (m < 0)
            *out++ = '-';
        // With more digits than decimals the number has a whole part: "125" with 1 decimal gives
        // "12", then ".5". Otherwise a 0 stands before the point and the gap is filled: -0.05 has
        // the digit "5" and 2 decimals, so one zero goes in before it.
        if (n > decimals) {
            out = std::copy(digits, digits + n - decimals, out);
        } else {
            *out++ = '0';
        }
        if (decimals > 0) {
            *out++ = '.';
            out = std::fill_n(out, std::max(0, decimals - n), '0');
            out = std::copy(digits + std::max(0, n - decimals), digits + n, out);
        }
        return out - buf;
    }
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
    if (ec != std::errc())
        return 0;
    std::replace(buf, end, 'e', 'E');
    return end - buf;
}

// Integers are not taken here: they go through vb::CStr, as do dates, texts and NULL.
bool IsNumber(const QVariant &v) { return v.typeId() == QMetaType::Double && !v.isNull(); }

// The row's values at `positions`, as text.
QStringList ValueTexts(const db::Row &row, const QList<int> &positions)
{
    QStringList out;
    out.reserve(positions.size());
    for (const int i : positions)
        out << PrintedText(row.value(i));
    return out;
}

// An empty condition adds no Where to the query, so its values must stay out too: the values bound
// have to match the placeholders.
QVariantList Bound(const Condition &cond)
{
    return cond.isEmpty() ? QVariantList() : cond.values;
}

// Runs a stored query (`typed`, the format's own text, at the start of
// `sql`) through the read-only runner; a refusal, or a result too large for
// memory, stops the job with the format's name and the reason.
void RunStored(const db::Db &db, const PrintFormat &f, const QString &typed, const QString &sql, const QVariantList &params,
               bool firstRowOnly, const std::function<void(const db::Row &)> &row)
{
    try {
        // `sql` must begin with `typed`, because the length passed here marks where the format's
        // own text ends and the appended condition starts.
        db::RunTypedQuery(db, sql, params, row, {typed.size(), firstRowOnly});
    } catch (const db::TypedQueryRefused &r) {
        if (r.stopped())
            throw PrintError(QStringLiteral("打印格式“%1”的查询%2").arg(f.格式名称, r.message()));
        throw PrintError(QStringLiteral("打印格式“%1”的查询不能执行：%2").arg(f.格式名称, r.message()));
    } catch (const db::Error &e) {
        // The engine refused the statement as typed: said as the other
        // refusals are. A lost connection or a lock wait keeps its sentence,
        // a refused login or read its words.
        if (!db::IsRejectedStatement(e))
            throw;
        throw PrintError(QStringLiteral("打印格式“%1”的查询不能执行：%2").arg(f.格式名称, db::EngineReason(e)));
    } catch (const std::bad_alloc &) {
        // This also covers memory that runs out inside the row callback, where the list values
        // pile up.
        throw PrintError(QStringLiteral("打印格式“%1”的查询结果太大，内存不足，未能打印").arg(f.格式名称));
    }
}

QString Formatted(const QVariant &value, const QString &pattern)
{
    return vb::Format(value, pattern);
}

} // namespace

QString PrintedText(const QVariant &value)
{
    char buf[40];
    // A length of 0 means the number did not fit the buffer; it then falls through to vb::CStr.
    if (IsNumber(value))
        if (const qsizetype n = NumberChars(value.toDouble(), buf))
            return QString::fromLatin1(buf, n);
    return vb::CStr(value);
}

// Appends one text and its span. A block is not filled past the room reserved for it, so it does
// not grow by copying what it holds; a text longer than BlockChars gets a block of its own. An
// empty text still gets a span, because a cell is found by counting.
void ListValues::add(const char16_t *text, size_t n)
{
    if (m_blocks.empty() || m_blocks.back().size() + n > m_blocks.back().capacity()) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(BlockChars, n));
    }
    std::vector<char16_t> &block = m_blocks.back();
    m_spans.push_back(Span{quint32(m_blocks.size() - 1), quint32(block.size()), quint32(n)});
    block.insert(block.end(), text, text + n);
}

// Whatever the type, one call must add exactly one span: listPass finds a cell by row and column
// count, and a value left out would shift those behind it. The first three branches avoid a
// QString per cell, which matters over many rows.
void ListValues::append(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::Double && !value.isNull()) {
        char buf[40];
        if (const qsizetype n = NumberChars(*static_cast<const double *>(value.constData()), buf)) {
            char16_t wide[40];
            std::copy(buf, buf + n, wide);
            add(wide, size_t(n));
            return;
        }
    }
    if (type == QMetaType::QString) {
        // Text as it is (NULL text is empty), without a copy of the string.
        const QString &text = *static_cast<const QString *>(value.constData());
        add(reinterpret_cast<const char16_t *>(text.constData()), size_t(text.size()));
        return;
    }
    if (type == QMetaType::QByteArray) {
        // Bytes read as UTF-8, as PrintedText reads them, straight into the
        // block (a large value is never held twice as text).
        const QByteArray &bytes = *static_cast<const QByteArray *>(value.constData());
        QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // An upper bound, known before decoding. The fit is tested against it and not against the
        // real length, so that the resize below stays within the reserved room.
        const size_t most = size_t(decode.requiredSpace(bytes.size()));
        if (m_blocks.empty() || m_blocks.back().size() + most > m_blocks.back().capacity()) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(std::max(BlockChars, most));
        }
        std::vector<char16_t> &block = m_blocks.back();
        const size_t off = block.size();
        block.resize(off + most);
        // Decoded in place, then the block is cut back to what was written: the three bytes of 的
        // take one unit, and the units not needed are free for the next value.
        QChar *end = decode.appendToBuffer(reinterpret_cast<QChar *>(block.data() + off), bytes);
        const size_t n = size_t(reinterpret_cast<char16_t *>(end) - (block.data() + off));
        block.resize(off + n);
        m_spans.push_back(Span{quint32(m_blocks.size() - 1), quint32(off), quint32(n)});
        return;
    }
    const QString text = PrintedText(value);
    add(reinterpret_cast<const char16_t *>(text.constData()), size_t(text.size()));
}

QString ListValues::at(qsizetype i) const
{
    const Span &s = m_spans[size_t(i)];
    return QString(reinterpret_cast<const QChar *>(m_blocks[s.block].data() + s.off), qsizetype(s.len));
}

QString CheckStoredQuery(const QString &sql, db::Engine engine)
{
    return db::CheckTypedQuery(sql, engine);
}

// Runs before any query, so that a format that cannot be drawn costs no work and no paper. It
// throws at the first thing it finds.
void ValidateFormat(const PrintFormat &f, const QList<PrintElement> &elements, db::Engine engine)
{
    if (elements.isEmpty())
        throw PrintError(QStringLiteral("打印格式“%1”没有设置任何打印内容，未打印").arg(f.格式名称));
    for (const QString &q : {f.Sql, f.LSql}) {
        const QString why = CheckStoredQuery(q, engine);
        if (!why.isEmpty())
            throw PrintError(QStringLiteral("打印格式“%1”的查询不能执行：%2").arg(f.格式名称, why));
    }
    // A row height of 0 passes and means one row a page; 0.4 is refused, since it rounds to 0 and
    // RowsPerPage would have to divide by it.
    if (f.列表 > 0 && vb::Round(f.列表) == 0)
        throw PrintError(QStringLiteral("打印格式“%1”的列表行高 %2 毫米不足 1 毫米").arg(f.格式名称, vb::CStr(f.列表)));
    for (const PrintElement &e : elements) {
        // A blank size is allowed: elementPass takes 9 for it.
        if (!e.字号.trimmed().isEmpty() && !vb::IsNumeric(e.字号))
            throw PrintError(ElementName(f, e) + QStringLiteral("的字号“%1”不是数字").arg(e.字号));
        // Elements that are not lines keep this 1 and so pass the range test below.
        int style = 1;
        if (IsLineKind(e.类别))
            style = RoundInt(vb::Val(e.字体));
        else if (e.类别 == ListLineKind && (e.L == e.W || e.T == e.H))
            style = ListLineOf(e).style;
        if (style < 1 || style > 7)
            throw PrintError(ElementName(f, e) + QStringLiteral("的线型 %1 不在 1 至 7 之间").arg(style));
    }
}

// How many list rows fit between head and foot, with both heights rounded to whole millimetres
// before dividing. For 277 printable, head 40, foot 20 and rows of 8: 217 / 8 = 27.125, so 27.
int RowsPerPage(double printableHeight, double head, double foot, double row, bool hasListQuery)
{
    if (!hasListQuery || row == 0)
        return 1;
    const double band = vb::Round(printableHeight - head - foot);
    const double rowMm = vb::Round(row);
    if (rowMm == 0)
        return 1;
    const double q = std::trunc(band / rowMm);
    // At least one row, even where head and foot leave no room: listPass must get on by a row each
    // page. The upper limit is applied before the cast, as a larger double would not fit an int.
    return q < 1 ? 1 : int(std::min(q, 1e9));
}

int PageCount(qsizetype rows, int rowsPerPage)
{
    // A list without rows still has one page, which carries the head and foot.
    if (rows <= 0)
        return 1;
    // Division rounded up: 55 rows at 27 a page give (55 + 26) / 27 = 3 pages.
    return int((rows + rowsPerPage - 1) / rowsPerPage);
}

// Runs the format's queries and collects what drawing needs, without touching the surface. Returns
// nothing when the main query was needed and gave no row; PrintJob then draws nothing for that
// document. Names without a column and missing queries throw.
std::optional<Document> Prepare(const db::Db &db, const PrintFormat &f, const QList<PrintElement> &elements,
                                const Condition &condition, const Condition &listCondition, double printableHeight)
{
    // The document's queries share one connection of the runner's own.
    const db::TypedQueryJob typedQueries;
    Document d;
    d.printableHeight = printableHeight;
    // The condition on a line of its own: a stored query that ends in a
    // line comment keeps it.
    if (!f.Sql.isEmpty())
        d.mainQuery = condition.isEmpty() ? f.Sql : f.Sql + QStringLiteral("\n Where ") + condition.text;
    if (!f.LSql.isEmpty())
        d.listQuery = listCondition.isEmpty() ? f.LSql : f.LSql + QStringLiteral("\n Where ") + listCondition.text;
    d.rowsPerPage = RowsPerPage(printableHeight, f.头部, f.底部, f.列表, !f.LSql.isEmpty());

    for (const PrintElement &e : elements) {
        if (e.类别 == FieldKind) {
            if (!e.内容.isEmpty())
                d.headNames << e.内容;
        } else if (e.类别 == FootPrefix + FieldKind) {
            if (!e.内容.isEmpty())
                d.footNames << e.内容;
        } else if (e.类别 == ListLineKind) {
            ListLine l = ListLineOf(e);
            // Upright is tested first, so a line with L = W and also T = H, such as the left frame
            // 0, 0, 0, 0, counts as upright and runs the full height of the list.
            if (e.L == e.W) {
                l.x1 = l.x2 = e.L;
                d.verticalLines << l;
            } else if (e.T == e.H) {
                l.y = e.T;
                l.x1 = e.L;
                l.x2 = e.W;
                d.horizontalLines << l;
            }
        } else if (IsListColumn(e.类别)) {
            d.listColumns << e;
            // A name used by two columns is entered twice and fills two cells in each row. The
            // Pager reads the first, which holds the same value.
            if (e.类别 == ListFieldKind && !e.内容.isEmpty())
                d.listNames << e.内容;
        }
    }

    // Without head or foot fields the main query is not run at all, and the document is printed
    // whether or not it would find a row.
    if (!d.headNames.isEmpty() || !d.footNames.isEmpty()) {
        if (d.mainQuery.isEmpty())
            throw PrintError(QStringLiteral("打印格式“%1”没有主查询").arg(f.格式名称));
        // The first row gives the values; the rest are never read.
        bool found = false;
        db::TypedQueryKept kept(db, db::TypedQueryKept::FirstRow);
        RunStored(db, f, f.Sql, d.mainQuery, Bound(condition), true, [&](const db::Row &row) {
            // The callback is not called for an empty result, so this flag tells "no row" from a
            // row of empty values.
            found = true;
            const QList<int> head = FieldPositions(row, d.headNames, f), foot = FieldPositions(row, d.footNames, f);
            for (const QList<int> &positions : {head, foot})
                for (const int i : positions)
                    kept.addText(row.value(i));
            d.headValues = ValueTexts(row, head);
            d.footValues = ValueTexts(row, foot);
        });
        if (!found)
            return std::nullopt;
    }

    if (!d.listNames.isEmpty()) {
        if (d.listQuery.isEmpty())
            throw PrintError(QStringLiteral("打印格式“%1”没有列表查询").arg(f.格式名称));
        QList<int> positions;
        db::TypedQueryKept kept(db, db::TypedQueryKept::DrawnRows);
        RunStored(db, f, f.LSql, d.listQuery, Bound(listCondition), false, [&](const db::Row &row) {
            // The positions need a row to be looked up in, so this waits for the first one.
            // listNames is not empty here, hence the list is filled after that and the lookup is
            // not repeated.
            if (positions.isEmpty())
                positions = FieldPositions(row, d.listNames, f);
            for (const int i : positions)
                kept.addText(row.value(i));
            // Cells are stored in the order of listNames, as many per row as it has names;
            // listPass relies on that layout.
            for (const int i : positions)
                d.listValues.append(row.value(i));
            ++d.listRowCount;
        });
        // Can be told only now, when the rows have been counted.
        d.pageCount = PageCount(d.listRowCount, d.rowsPerPage);
    }
    return d;
}

namespace {

// The leading number of a pixel value: plain digits (the values a writer
// stores) are read directly, anything else as the old Val read it.
double PixelValue(QStringView piece)
{
    const qsizetype n = piece.size();
    // Nine digits at most keep the value within an int: 999999999 is below 2147483647. An empty
    // piece, a lone minus sign or anything with another character in it goes to vb::Val.
    if (n > 0 && n <= 9) {
        const bool negative = piece[0] == u'-';
        qsizetype i = negative ? 1 : 0;
        int value = 0;
        for (; i < n && piece[i] >= u'0' && piece[i] <= u'9'; ++i)
            value = value * 10 + (piece[i].unicode() - u'0');
        if (i == n && n > (negative ? 1 : 0))
            return negative ? -value : value;
    }
    return vb::Val(piece.toString());
}

} // namespace

// Builds a picture from text: one line per pixel row, each value followed by a space and read as a
// colour with red in the low byte. The size comes from the millimetres at 96 dots per inch, so
// 12.7 mm gives 48 pixels. Pixels the text does not reach stay white, and values beyond the size
// are ignored. A size that rounds to 0 gives a null image.
QImage DecodePixelText(const QString &pixelText, double widthMm, double heightMm)
{
    const qint64 w = vb::CLng(widthMm * 96 / 25.4);
    const qint64 h = vb::CLng(heightMm * 96 / 25.4);
    if (w <= 0 || h <= 0)
        return QImage();
    // Checked in 64 bits before the casts to int below. At four bytes a pixel the limit of 40
    // million comes to 160 MB.
    if (w > 20000 || h > 20000 || w * h > 40'000'000)
        throw PrintError(QStringLiteral("图片尺寸 %1 × %2 毫米过大").arg(vb::CStr(widthMm), vb::CStr(heightMm)));
    QImage image(int(w), int(h), QImage::Format_RGB32);
    image.fill(Qt::white);
    const QList<QStringView> lines = QStringView(pixelText).split(u"\r\n");
    // The text ends in two line breaks, so the last two pieces are empty. A text too short for
    // that gives a count of 0 or less, and the picture stays white.
    const qsizetype rows = std::min<qsizetype>(lines.size() - 2, h);
    for (qsizetype r = 0; r < rows; ++r) {
        const QList<QStringView> values = lines[r].split(u' ');
        // The space after the last value leaves an empty piece at the end, which is not a pixel.
        const qsizetype cols = std::min<qsizetype>(values.size() - 1, w);
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(int(r)));
        for (qsizetype c = 0; c < cols; ++c) {
            const double v = PixelValue(values[c]);
            if (v < 0)
                continue;
            // Capped at the largest 24-bit colour, white. 255 comes out as red 255, green 0, blue
            // 0.
            const qint64 rgb = vb::CLng(std::min(v, 16777215.0));
            line[c] = qRgb(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
        }
    }
    return image;
}

namespace {

// Draws one prepared document. It keeps references to the caller's format, elements and document,
// so it must not outlive them; `now` is a copy, and the same time is printed on each page.
class Pager {
public:
    Pager(Surface &s, const QList<PrintElement> &elements, const PrintFormat &f, const Document &d, const QDateTime &now)
        : s(s), elements(elements), f(f), d(d), now(now)
    {
        // Where each list column's field stands in a row's values (-1: none).
        listFields.reserve(d.listColumns.size());
        for (const PrintElement &c : d.listColumns)
            listFields << (c.类别 == ListFieldKind ? int(d.listNames.indexOf(c.内容)) : -1);
    }

    void run()
    {
        // Carried over from page to page: listPass moves it on, and the next page starts with the
        // row where the last one stopped.
        qsizetype rowIndex = 0;
        for (int page = 1; page <= d.pageCount; ++page) {
            elementPass(page);
            // Without a list field there are no rows to walk, so list lines, list texts and serial
            // numbers are not drawn either.
            if (!d.listNames.isEmpty())
                listPass(rowIndex);
        }
    }

private:
    static QString Lookup(const QStringList &names, const QStringList &values, const QString &name)
    {
        const qsizetype i = names.indexOf(name);
        return i >= 0 && i < values.size() ? values[i] : QString();
    }

    // 1 sets the text to the right edge, 2 in the middle, anything else to the left. The width is
    // measured in the current font, so that must be set first. A text 12 wide in a field at 110 of
    // width 80 starts at 178 when set right.
    double alignedX(const PrintElement &e, const QString &text) const
    {
        if (e.对齐 == 1)
            return e.L + e.W - s.textWidth(text);
        if (e.对齐 == 2)
            return e.L + (e.W - s.textWidth(text)) / 2;
        return e.L;
    }

    QString numberText(int n, const QString &pattern) const
    {
        return pattern.isEmpty() ? QString::number(n) : Formatted(double(n), pattern);
    }

    void wrapped(const PrintElement &e, double y, const QString &value)
    {
        if (value.isEmpty())
            return;
        const double h = s.textHeight(QStringLiteral("的"));
        // 行间距 is a factor of the line height: 1 gives lines without a gap, 1.5 adds half a line.
        const double step = h + h * (e.行间距 - 1);
        for (const QString &source : value.split(QStringLiteral("\r\n"))) {
            QString piece;
            for (const QChar c : source) {
                piece += c;
                // Tested after the character is added, so the one that reaches the width still
                // stands on this line. A field narrower than one character prints one per line and
                // does not loop.
                if (s.textWidth(piece) >= e.W) {
                    s.print(e.L, y, piece);
                    piece.clear();
                    y += step;
                }
            }
            if (!piece.isEmpty())
                s.print(e.L, y, piece);
            // An empty source line moves down as well, so blank lines in the value are kept.
            y += step;
        }
    }

    void elementPass(int page)
    {
        for (const PrintElement &e : elements) {
            // Set for each element, even for those skipped below. listPass sets no font of its
            // own, so the last element in the list decides how the rows look, and reordering the
            // elements can change that.
            s.setFont(FontSpec{e.字体, e.字号.trimmed().isEmpty() ? 9.0 : vb::Val(e.字号), e.粗体, e.斜体, e.下划线, e.删除线});
            const bool foot = e.类别.startsWith(FootPrefix);
            const QString kind = foot ? e.类别.mid(FootPrefix.size()) : e.类别;
            // The foot is measured from the bottom: with 277 printable and a foot of 20, T = 3
            // lands at 260.
            const double top = foot ? d.printableHeight + e.T - f.底部 : e.T;
            QString text;
            if (kind == QStringLiteral("文字")) {
                text = e.内容;
            } else if (kind == QStringLiteral("时间")) {
                text = e.FormatString.isEmpty() ? vb::CStr(now) : Formatted(now, e.FormatString);
            } else if (kind == QStringLiteral("页码")) {
                text = numberText(page, e.FormatString);
            } else if (kind == QStringLiteral("页数")) {
                text = numberText(d.pageCount, e.FormatString);
            } else if (kind == QStringLiteral("图片")) {
                s.picture(e.L, top, e.W, e.H, DecodePixelText(e.内容, e.W, e.H));
                continue;
            } else if (kind == QStringLiteral("线段")) {
                // For a line, W and H are the end point and not a size, so the end needs the same
                // shift to the foot as the start.
                const double endY = foot ? d.printableHeight + e.H - f.底部 : e.H;
                // Style from 字体 and width from 字号, the reverse of ListLineOf.
                s.line(e.L, top, e.W, endY, RoundInt(vb::Val(e.字体)), RoundInt(4 * vb::Val(e.字号)));
                continue;
            } else if (kind == FieldKind) {
                const QString value = foot ? Lookup(d.footNames, d.footValues, e.内容)
                                           : Lookup(d.headNames, d.headValues, e.内容);
                // Wrapped text is set to the left and printed as it is: neither the alignment nor
                // the format pattern applies to it.
                if (e.换行) {
                    wrapped(e, top, value);
                    continue;
                }
                text = e.FormatString.isEmpty() ? value : Formatted(value, e.FormatString);
            } else {
                // List kinds end up here and are left to listPass; unknown kinds are passed over
                // without an error.
                continue;
            }
            s.print(alignedX(e, text), top, text);
        }
    }

    // Draws the rows of one page, starting at rowIndex, and leaves rowIndex at the first row not
    // drawn. A full page is ended here; on a page that runs out of rows the function simply
    // returns, and PrintJob ends it.
    void listPass(qsizetype &rowIndex)
    {
        const double bottom = d.printableHeight - f.底部;
        // Upright lines run from head to foot on each page, however few rows it holds.
        for (const ListLine &l : d.verticalLines)
            s.line(l.x1, f.头部, l.x1, bottom, l.style, l.width);
        int slot = 0;
        const qsizetype width = d.listNames.size();
        while (rowIndex < d.listRowCount) {
            const double top = f.头部 + slot * f.列表;
            for (const ListLine &l : d.horizontalLines)
                s.line(l.x1, top + l.y, l.x2, top + l.y, l.style, l.width);
            for (qsizetype k = 0; k < d.listColumns.size(); ++k) {
                const PrintElement &c = d.listColumns[k];
                QString text;
                if (c.类别 == ListTextKind) {
                    text = c.内容;
                } else if (c.类别 == SerialKind) {
                    // Counted over the whole list and not from `slot`, so numbering goes on across
                    // pages: with 27 rows a page the second page starts at 28.
                    const qint64 n = rowIndex + 1;
                    text = c.FormatString.isEmpty() ? QString::number(n) : Formatted(double(n), c.FormatString);
                } else if (c.类别 == ListFieldKind) {
                    const int field = listFields[k];
                    // With four names per row, field 1 of the third row is cell 2 * 4 + 1 = 9. A
                    // column with an empty field name has no cell and prints as empty text.
                    const QString value = field < 0 ? QString() : d.listValues.at(rowIndex * width + field);
                    text = c.FormatString.isEmpty() ? value : Formatted(value, c.FormatString);
                } else {
                    continue;
                }
                s.print(alignedX(c, text), top + c.T, text);
            }
            ++rowIndex;
            ++slot;
            if (slot >= d.rowsPerPage) {
                s.newPage();
                return;
            }
        }
    }

    Surface &s;
    const QList<PrintElement> &elements;
    const PrintFormat &f;
    const Document &d;
    const QDateTime now;
    QList<int> listFields;
};

} // namespace

void DrawDocument(Surface &surface, const QList<PrintElement> &elements, const PrintFormat &format,
                  const Document &doc, const QDateTime &now)
{
    Pager(surface, elements, format, doc, now).run();
}

void PrintJob(Surface &surface, const db::Db &db, const PrintFormat &format, const QList<PrintElement> &elements,
              const QList<JobDocument> &documents, const QDateTime &now)
{
    // Comes first, since Prepare and the drawing take the checked styles, sizes and row height as
    // given.
    ValidateFormat(format, elements, db.engine());
    QList<std::optional<Document>> prepared;
    prepared.reserve(documents.size());
    {
        // Every document's queries share one connection of the runner's own,
        // closed before anything is drawn.
        const db::TypedQueryJob typedQueries;
        for (const JobDocument &jd : documents)
            prepared << Prepare(db, format, elements, jd.condition, jd.listCondition, surface.printableHeight());
    }
    for (const auto &doc : prepared) {
        if (doc)
            DrawDocument(surface, elements, format, *doc, now);
        // Called for a document without data too, so each entry of `documents` ends with a page
        // change.
        surface.newPage();
    }
    // Called once, after the last document.
    if (!surface.finish())
        throw PrintError(QStringLiteral("打印机未能完成打印"));
}

} // namespace printing

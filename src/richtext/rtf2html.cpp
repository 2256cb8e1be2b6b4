#include "richtext/rtf2html.h"

#include "richtext/gbk.h"

#include <QScopeGuard>

#include <cstring>
#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif
#include <vector>

#include <limits>

namespace richtext {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

const QString kDocumentOpening = QStringLiteral(
    "<div id=\"GZimgdiv\" style=\"font-family:宋体;background-image: url('印章位置.yzwz'); "
    "width:21cm; background-repeat: no-repeat;background-position: right bottom; "
    "margin-right: auto; margin-left: auto;\">\r\n");
const QString kDocumentEnd = QStringLiteral("</div>\r\n");
const QString kDefaultParagraphTag = QStringLiteral("<p style=\"margin-top:5px; margin-bottom:5px;\">");
const QString kParagraphEnd = QStringLiteral("</p>");
const QString kSpanEnd = QStringLiteral("</span>");
const QString kNbsp = QStringLiteral("&nbsp;");

const QString kCenter = QStringLiteral("居中");
const QString kRight = QStringLiteral("右对齐");
const QString kLeft = QStringLiteral("左对齐");

QString alignedParagraphTag(const char *align)
{
    return QStringLiteral("<p align=\"%1\" style=\"margin-top:5px; margin-bottom:5px;\">")
        .arg(QLatin1String(align));
}

// Twips to pixels as the old page did it: 14 twips a pixel, remainder dropped.
int pixels(int twips)
{
    return twips / 14;
}

QStringView trimSpaces(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.sliced(b, e - b);
}

// True when `word` (a backslash and at least one letter) occurs anywhere in
// s. The letter after the backslash is rarer in a body than the backslash,
// so the quick search for one character looks for that one.
bool containsWord(QStringView s, QStringView word)
{
    const QChar key = word[1];
    for (qsizetype i = s.indexOf(key, 1); i >= 0; i = s.indexOf(key, i + 1)) {
        if (s[i - 1] == u'\\' && s.sliced(i - 1).startsWith(word))
            return true;
    }
    return false;
}

bool isBlankLine(QStringView s)
{
    for (QChar c : s)
        if (!c.isSpace() && c.unicode() != 0)
            return false;
    return true;
}

// The leading decimal digits of s as a number, saturated at limit; 0 when none.
qint64 leadingNumber(QStringView s, qint64 limit, bool *overflow = nullptr)
{
    qint64 n = 0;
    for (QChar c : s) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            break;
        n = n * 10 + (c.unicode() - u'0');
        if (n > limit) {
            if (overflow)
                *overflow = true;
            n = limit;
            // keep reading so the saturation cannot wrap
        }
    }
    return n;
}

// Only "<" and ">" are escaped ("&" stays as it is).
void appendEscaped(QString &out, QStringView text)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'<' || c == u'>') {
            out += text.sliced(start, i - start);
            out += c == u'<' ? QLatin1String("&lt;") : QLatin1String("&gt;");
            start = i + 1;
        }
    }
    out += text.sliced(start);
}

// A large output is written into memory the program has not touched yet;
// in pages of 4 KiB every page costs the system a fault, which for bodies of
// tens of megabytes takes longer than the conversion. Huge pages, where the
// system has them, cut that to a few hundred.
void adviseHugePages(QString &s)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr quintptr kHuge = 2 * 1024 * 1024;
    const qsizetype bytes = s.capacity() * qsizetype(sizeof(QChar));
    if (bytes < 4 * qsizetype(kHuge))
        return;
    const quintptr start = quintptr(s.data());
    const quintptr begin = (start + kHuge - 1) & ~(kHuge - 1);
    const quintptr end = (start + quintptr(bytes)) & ~(kHuge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);   // a hint; failure changes nothing
#else
    Q_UNUSED(s);
#endif
}

QString faultDescription(int number)
{
    switch (number) {
    case 5: return QStringLiteral("无效的过程调用或参数");
    case 6: return QStringLiteral("溢出");
    case 9: return QStringLiteral("下标越界");
    case 13: return QStringLiteral("类型不匹配");
    }
    return QString();
}

} // namespace

// The lines of a body, found as they are read (the body is read once, line
// by line, instead of once to find its lines and again to convert them).
// Lines end at CRLF (a bare LF ends one too). The last line that is not blank
// is found from the end.
struct RtfToHtmlConverter::Lines {
    QStringView rtf;
    std::vector<qsizetype> starts{0};   // line k starts at starts[k]
    bool complete = false;              // starts holds every line
    qsizetype last = -1;                // the start of the last line that is not blank; -1 for none

    explicit Lines(QStringView body) : rtf(body)
    {
        for (qsizetype end = rtf.size();;) {
            const qsizetype nl = end > 0 ? rtf.lastIndexOf(u'\n', end - 1) : -1;
            QStringView line = rtf.sliced(nl + 1, end - (nl + 1));
            if (line.endsWith(u'\r'))
                line.chop(1);
            if (!isBlankLine(line)) {
                last = nl + 1;
                break;
            }
            if (nl < 0)
                break;
            end = nl;
        }
    }
    // True when line k exists.
    bool has(int k)
    {
        while (size_t(k) >= starts.size() && !complete) {
            const qsizetype nl = rtf.indexOf(u'\n', starts.back());
            if (nl < 0)
                complete = true;
            else
                starts.push_back(nl + 1);
        }
        return size_t(k) < starts.size();
    }
    // True when line k comes before the last line that is not blank.
    bool beforeLast(int k) { return has(k) && starts[size_t(k)] < last; }
    qsizetype lastStart() const { return last; }
    // Line k, which must exist, without its line end.
    QStringView operator[](int k)
    {
        has(k + 1);
        const qsizetype from = starts[size_t(k)];
        QStringView line = size_t(k) + 1 < starts.size() ? rtf.sliced(from, starts[size_t(k) + 1] - 1 - from)
                                                         : rtf.sliced(from);
        if (line.endsWith(u'\r'))
            line.chop(1);
        return line;
    }
};

// A line cut at its backslashes. The control symbols \\ \{ \} stand for
// their character and do not cut the line. Piece k is the text between cut
// k and cut k + 1 (cut 0 is the line's start). A line without control
// symbols is not copied: its pieces are views of the line itself; otherwise
// the text is copied once with each symbol replaced by its character.
struct RtfToHtmlConverter::Pieces {
    QString buffer;
    QStringView text;                // the line, or buffer
    std::vector<qsizetype> starts;   // piece k is [starts[k], starts[k + 1] - 1) of text

    static bool isSymbol(char16_t c) { return c == u'\\' || c == u'{' || c == u'}'; }

    explicit Pieces(QStringView line)
    {
        const qsizetype n = line.size();
        starts.reserve(size_t(line.count(u'\\')) + 2);
        starts.push_back(0);
        qsizetype b = line.indexOf(u'\\');
        while (b >= 0 && !(b + 1 < n && isSymbol(line[b + 1].unicode()))) {
            starts.push_back(b + 1);
            b = line.indexOf(u'\\', b + 1);
        }
        if (b < 0) {
            text = line;
            starts.push_back(n + 1);
            return;
        }
        // From the first control symbol on, the text is copied; each cut
        // keeps its backslash so the positions so far stay as they are.
        const char16_t *src = line.utf16();
        buffer.resize(n);
        char16_t *dst = reinterpret_cast<char16_t *>(buffer.data());
        std::memcpy(dst, src, size_t(b) * sizeof(char16_t));
        qsizetype o = b;
        for (qsizetype i = b; i < n;) {
            b = line.indexOf(u'\\', i);
            if (b < 0)
                b = n;
            std::memcpy(dst + o, src + i, size_t(b - i) * sizeof(char16_t));
            o += b - i;
            if (b == n)
                break;
            if (b + 1 < n && isSymbol(src[b + 1])) {
                dst[o++] = src[b + 1];
                i = b + 2;
            } else {
                dst[o++] = u'\\';
                starts.push_back(o);
                i = b + 1;
            }
        }
        buffer.truncate(o);
        text = buffer;
        starts.push_back(o + 1);
    }
    Pieces(const Pieces &) = delete;   // text may point into buffer
    Pieces &operator=(const Pieces &) = delete;
    qsizetype size() const { return qsizetype(starts.size()) - 1; }
    QStringView operator[](qsizetype i) const
    {
        const qsizetype from = starts[size_t(i)];
        return text.sliced(from, starts[size_t(i) + 1] - 1 - from);
    }
};

RtfToHtmlConverter::RtfToHtmlConverter()
    : fontTable_{QString()}, colorTable_{QString()}
{
}

void RtfToHtmlConverter::fail(int number)
{
    if (!fault_)
        fault_ = {number, faultDescription(number), currentLine_};
}

int RtfToHtmlConverter::number16(QStringView digits)
{
    bool overflow = false;
    const qint64 n = leadingNumber(digits, std::numeric_limits<qint16>::max(), &overflow);
    if (overflow)
        fail(6);
    return int(n);
}

QString RtfToHtmlConverter::convert(QStringView rtf)
{
    Lines lines(rtf);

    *this = RtfToHtmlConverter();   // every body starts from the clean state
    direct_ = true;                 // lines are written straight into html_
    html_.reserve(rtf.size() + rtf.size() / 4);
    adviseHugePages(html_);

    currentLine_ = 0;
    readFontTable(lines[0]);
    int first = 1;
    if (lines.has(1) && lines[1].contains(u"colortbl")) {
        currentLine_ = 1;
        readColorTable(lines[1]);
        first = 2;
    } else {
        colorTable_ = QStringList{QStringLiteral("000000")};
    }

    html_ += kDocumentOpening;
    if (!lines.has(1) || lines.lastStart() < 0) {
        currentLine_ = 0;
        fail(9);   // no body at all
    }

    for (int i = first; lines.beforeLast(i);) {
        currentLine_ = i;
        const QStringView line = lines[i];
        const bool rowDef = containsWord(line, u"\\trowd");
        const bool rowEnd = line.endsWith(u"\\row");
        if (rowDef && rowEnd) {
            i = convertTable(lines, i);
            continue;
        }
        if (containsWord(line, u"\\par") && !rowDef && !rowEnd) {
            textLine(line);
            html_ += kCrLf;
        }
        ++i;
    }
    html_ += kDocumentEnd;
    return html_;
}

void RtfToHtmlConverter::readFontTable(QStringView headerLine)
{
    const qsizetype at = headerLine.indexOf(u"{\\f0\\");
    if (at < 0)
        return;   // no font table: the single empty entry stays
    fontTable_.clear();
    for (QStringView entry : headerLine.sliced(at + 1).split(u"}{")) {
        const qsizetype charset = entry.indexOf(u"fcharset");
        if (charset >= 0)
            entry = entry.sliced(charset + 1);
        const qsizetype space = entry.indexOf(u' ');
        entry = entry.sliced(space + 1);
        qsizetype semicolon = entry.indexOf(u';');
        if (semicolon < 0) {
            fail(5);
            // keep the name that is there, without the closing braces
            semicolon = entry.size();
            while (semicolon > 0 && entry[semicolon - 1] == u'}')
                --semicolon;
        }
        entry = entry.first(semicolon);
        if (entry.contains(u'\\')) {
            const Pieces p(entry);
            QString name = p[0].toString();
            decodeEscapes(p, 1, p.size(), name);
            fontTable_ << name;
        } else {
            fontTable_ << entry.toString();
        }
    }
}

void RtfToHtmlConverter::readColorTable(QStringView colorLine)
{
    QStringView rest = colorLine.size() >= 2 ? colorLine.chopped(2) : QStringView();
    const qsizetype auto_ = rest.indexOf(u';');
    rest = auto_ < 0 ? QStringView() : rest.sliced(auto_ + 1);
    colorTable_.clear();
    if (rest.isEmpty())
        return;
    for (QStringView entry : rest.split(u';'))
        colorTable_ << RtfColorToHex(entry);
}

int RtfToHtmlConverter::convertTable(Lines &lines, int first)
{
    // The table's width: the last cell position of its first row.
    {
        const Pieces p(lines[first]);
        for (qsizetype k = p.size() - 4; k >= 0; --k) {
            if (p[k].contains(u"cellx")) {
                cellRight_ = number16(p[k].sliced(qMin<qsizetype>(5, p[k].size())));
                break;
            }
        }
    }
    const int w = pixels(cellRight_);
    const QString wrapperStyle = alignment_ == kCenter ? QStringLiteral(" margin-right: auto; margin-left: auto; width:")
        : alignment_ == kRight                         ? QStringLiteral(" margin-right: 0px; margin-left: auto; width:")
                                                       : QStringLiteral(" width:");
    html_ += QStringLiteral("<div style=\"%1%2px;\">\r\n").arg(wrapperStyle, QString::number(w));

    int i = first;
    for (; lines.beforeLast(i) && lines[i].endsWith(u"\\row"); ++i) {
        currentLine_ = i;
        html_ += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\" Style = \"border-width: 1px; width:%1%2\" Align = \"left\" > \r\n")
                     .arg(w)
                     .arg(i == first ? QLatin1String("px;border-top-style: solid; border-bottom-style: solid;border-right-style: solid;")
                                     : QLatin1String("px; border-bottom-style: solid;border-right-style: solid;"));
        html_ += QLatin1String("<tr>\r\n");
        tableLine(lines[i], lines[i].contains(u"\\trowd"));
        html_ += QLatin1String("\r\n</tr>\r\n</table>\r\n");
    }
    html_ += kDocumentEnd;
    return i;
}

QString RtfToHtmlConverter::convertTextLine(QStringView line)
{
    direct_ = false;
    lineHtml_.clear();
    textLine(line);
    return lineHtml_;
}

QString RtfToHtmlConverter::convertTableLine(QStringView line, bool startsTable)
{
    direct_ = false;
    lineHtml_.clear();
    tableLine(line, startsTable);
    return lineHtml_;
}

void RtfToHtmlConverter::restartLine(const QString &with)
{
    QString &o = out();
    o.truncate(lineStart_);
    o += with;
}

void RtfToHtmlConverter::textLine(QStringView line)
{
    lineStart_ = out().size();
    out() += kDefaultParagraphTag;
    lineHasRuns_ = false;
    const Pieces p(line);
    if (p.size() > 1 && p[1] == u"viewkind4") {
        convertPieces(p, 2);
    } else if (p.size() == 2) {
        // One control word and plain text: the word is not applied.
        const qsizetype space = p[1].indexOf(u' ');
        if (space >= 0)
            appendRun(0, trimSpaces(p[1].sliced(space + 1)), p, 0, 0);
        else
            appendRun(1, {}, p, 0, 0);   // the empty run
    } else {
        convertPieces(p, 1);
    }
    out() += kParagraphEnd;
}

void RtfToHtmlConverter::tableLine(QStringView line, bool startsTable)
{
    QString &o = out();
    lineStart_ = o.size();
    inTableRow_ = true;
    const auto leaveRow = qScopeGuard([this] { inTableRow_ = false; });
    const Pieces p(line);
    if (startsTable) {
        cellWidths_.clear();
        int previous = 0;
        for (qsizetype k = 1; k < p.size(); ++k) {
            if (p[k].startsWith(u"cellx")) {
                const int position = number16(p[k].sliced(5));
                cellWidths_ << position - previous;
                previous = position;
            }
        }
    }
    qsizetype k = 1;
    while (k < p.size() && !p[k].contains(u"intbl"))
        ++k;
    if (k >= p.size()) {
        fail(9);   // a row without cells
        return;
    }
    int m = 0;
    const qsizetype end = p.size() - 2;   // the final "cell" and "row" are left out
    while (k < end) {
        const QStringView piece = p[k];
        const QStringView t = trimSpaces(piece);
        if (t.startsWith(u"cell") || t.startsWith(u"intbl")) {
            if (t.startsWith(u"cell"))
                o += QLatin1String("</td>");
            if (k + 1 < p.size() && p[k + 1] == u"row")
                break;
            int width = 0;
            if (m < cellWidths_.size())
                width = cellWidths_[m];
            else
                fail(9);   // more cells than widths
            ++m;
            o += QStringLiteral("<td style=\"width:%1px;overflow: auto; border-width: 1px;  border-left-style: solid;\"> &nbsp;")
                             .arg(pixels(width));
            const qsizetype space = piece.indexOf(u' ');
            k = space >= 0 ? textRun(p, k, piece.sliced(space + 1)) : k + 1;
        } else if (t.startsWith(u'\'')) {
            k = hexRun(p, k);
        } else {
            const qsizetype space = piece.indexOf(u' ');
            if (space < 0) {
                applyControlWord(piece);
                ++k;
            } else {
                applyControlWord(piece.first(space));
                k = textRun(p, k, piece.sliced(space + 1));
            }
        }
    }
}

void RtfToHtmlConverter::convertPieces(const Pieces &p, qsizetype from)
{
    for (qsizetype i = from; i < p.size();) {
        const QStringView piece = p[i];
        const qsizetype space = piece.indexOf(u' ');
        if (trimSpaces(piece).startsWith(u'\'')) {
            i = hexRun(p, i);
        } else if (space < 0) {
            applyControlWord(piece);
            ++i;
        } else if (piece == u"par ") {
            applyControlWord(u"par");
            ++i;
        } else {
            applyControlWord(piece.first(space));
            i = textRun(p, i, piece.sliced(space + 1));
        }
    }
}

qsizetype RtfToHtmlConverter::textRun(const Pieces &p, qsizetype i, QStringView afterSpace)
{
    qsizetype extra = 0;
    while (extra < afterSpace.size() && afterSpace[extra] == u' ')
        ++extra;
    const qsizetype j = escapesEnd(p, i + 1);
    appendRun(extra, afterSpace.sliced(extra), p, i + 1, j);
    return j;
}

qsizetype RtfToHtmlConverter::hexRun(const Pieces &p, qsizetype i)
{
    const qsizetype j = escapesEnd(p, i + 1);
    appendRun(0, {}, p, i, j);
    return j;
}

// The end of the escape pieces from `from` on.
qsizetype RtfToHtmlConverter::escapesEnd(const Pieces &p, qsizetype from)
{
    while (from < p.size() && p[from].startsWith(u'\''))
        ++from;
    return from;
}

// One run: the span opening, `nbsp` times "&nbsp;", the text, the characters
// of the escape pieces [from, to), the span end.
void RtfToHtmlConverter::appendRun(qsizetype nbsp, QStringView text, const Pieces &p, qsizetype from, qsizetype to)
{
    QString &o = out();
    appendSpanStyle(o);
    for (qsizetype n = 0; n < nbsp; ++n)
        o += kNbsp;
    appendEscaped(o, text);
    decoded_.clear();
    decodeEscapes(p, from, to, decoded_);
    appendEscaped(o, decoded_);
    o += kSpanEnd;
    lineHasRuns_ = true;
}

// The escapes of pieces [from, to), each "'" + two digits + plain text,
// decoded two by two. A pair that cannot be decoded loses its character but
// keeps its plain text, as does an unpaired last escape.
void RtfToHtmlConverter::decodeEscapes(const Pieces &p, qsizetype from, qsizetype to, QString &out)
{
    auto afterApostrophe = [&](qsizetype k) {
        const QStringView s = p[k];
        const qsizetype a = s.indexOf(u'\'');
        return a < 0 ? QStringView() : s.sliced(a + 1);
    };
    auto plainText = [](QStringView piece) { return piece.size() > 2 ? piece.sliced(2) : QStringView(); };
    qsizetype k = from;
    for (; k + 1 < to; k += 2) {
        const QStringView lead = afterApostrophe(k), trail = afterApostrophe(k + 1);
        if (const int fault = AppendGbkPair(lead, trail, out)) {
            fail(fault);
            out += plainText(lead);
            out += plainText(trail);
        }
    }
    if (k < to)
        out += plainText(afterApostrophe(k));
}

void RtfToHtmlConverter::setParagraphTag(const QString &tag)
{
    paragraphTag_ = tag;
    if (!lineHasRuns_)
        restartLine(tag);
}

void RtfToHtmlConverter::setDecoration(bool underline, bool strike)
{
    if (underline && strike)
        decoration_ = QStringLiteral("text-decoration: underline line-through;");
    else if (underline)
        decoration_ = QStringLiteral("text-decoration: underline;");
    else if (strike)
        decoration_ = QStringLiteral("text-decoration: line-through;");
    else
        decoration_.clear();
}

bool RtfToHtmlConverter::isParagraphWord(QStringView word)
{
    return word == u"par" || word == u"pard" || word == u"qc" || word == u"qr" || word == u"ql";
}

void RtfToHtmlConverter::applyControlWord(QStringView word)
{
    // Paragraph words inside a row would replace the cells converted so far.
    if (inTableRow_ && isParagraphWord(word))
        return;
    // The decoration flags are read from the decoration text itself.
    const auto underline = [this] { return decoration_.contains(u"underline"); };
    const auto strike = [this] { return decoration_.contains(u"line-through"); };
    if (word == u"par") {
        if (paragraphTag_.isEmpty())
            paragraphTag_ = kDefaultParagraphTag;
        if (lineHasRuns_) {
            // a second paragraph on one line: close the first, keep its runs
            QString &o = out();
            o += kParagraphEnd;
            o += kCrLf;
            o += paragraphTag_;
        } else {
            restartLine(paragraphTag_);
        }
    } else if (word == u"pard") {
        setParagraphTag(kDefaultParagraphTag);
    } else if (word == u"qc") {
        setParagraphTag(alignedParagraphTag("center"));
        alignment_ = kCenter;
    } else if (word == u"qr") {
        setParagraphTag(alignedParagraphTag("right"));
        alignment_ = kRight;
    } else if (word == u"ql") {
        setParagraphTag(alignedParagraphTag("left"));
        alignment_ = kLeft;
    } else if (word == u"ul") {
        setDecoration(true, strike());
    } else if (word == u"ulnone") {
        setDecoration(false, strike());
    } else if (word == u"strike") {
        setDecoration(underline(), true);
    } else if (word == u"strike0") {
        setDecoration(underline(), false);
    } else if (word == u"b") {
        fontWeight_ = QStringLiteral("bold");
    } else if (word == u"b0") {
        fontWeight_.clear();
    } else if (word == u"i") {
        fontStyle_ = QStringLiteral("italic");
    } else if (word == u"i0") {
        fontStyle_.clear();
    } else if (word == u"protect" || word == u"protect0") {
    } else if (word.startsWith(u"cf")) {
        const int n = number16(word.sliced(2));
        if (n <= 0)
            color_.clear();
        else if (n - 1 < colorTable_.size())
            color_ = colorTable_[n - 1];
        else
            fail(9);
    } else if (word.startsWith(u"fs")) {
        const double size = number16(word.sliced(2)) / 1.5;
        fontSize_ = size < 12 ? QStringLiteral("12") : QString::number(size, 'g', 15);
    } else if (word.size() >= 2 && word[0] == u'f' && word[1].unicode() >= u'0' && word[1].unicode() <= u'9') {
        const int n = number16(word.sliced(1));
        if (n < fontTable_.size())
            fontFamily_ = fontTable_[n];
        else
            fail(9);
    }
}

QString RtfToHtmlConverter::buildSpanStyle() const
{
    QString s;
    appendSpanStyle(s);
    return s;
}

void RtfToHtmlConverter::appendSpanStyle(QString &s) const
{
    s += QStringView(u"<span style=\"");
    auto part = [&s](QStringView name, const QString &value) {
        if (!value.isEmpty()) {
            s += name;
            s += value;
            s += u';';
        }
    };
    part(u"font-family:", fontFamily_);
    part(u"font-size:", fontSize_);
    part(u"color:#", color_);
    part(u"font-weight:", fontWeight_);
    part(u"font-style:", fontStyle_);
    s += decoration_;
    s += QStringView(u"\">");
}

QString RtfColorToHex(QStringView entry)
{
    // "\red255\green0\blue0": each part is read by its name.
    qint64 rgb[3] = {0, 0, 0};
    const char16_t *names[3] = {u"red", u"green", u"blue"};
    for (QStringView part : entry.split(u'\\')) {
        for (int c = 0; c < 3; ++c) {
            const QStringView name(names[c]);
            if (part.startsWith(name))
                rgb[c] = leadingNumber(part.sliced(name.size()), std::numeric_limits<qint32>::max());
        }
    }
    return IntToHex(qint32(rgb[0])) + IntToHex(qint32(rgb[1])) + IntToHex(qint32(rgb[2]));
}

QString HexDigitLetter(qint32 n)
{
    if (n < 10 || n > 15)
        return QString();
    return QString(QChar(u'A' + (n - 10)));
}

QString IntToHex(qint32 n)
{
    if (n < 0)
        n = 0;
    QString digits;
    auto digit = [](qint32 d) { return d >= 10 ? HexDigitLetter(d) : QString(QChar(u'0' + d)); };
    do {
        digits.prepend(digit(n % 16));
        n /= 16;
    } while (n > 0);
    if (digits.size() < 2)
        digits.prepend(u'0');
    return digits;
}

QString ConvertRtfToHtml(const QString &rtfText, RtfFault *firstFault)
{
    RtfToHtmlConverter converter;
    QString html = converter.convert(rtfText);
    if (firstFault)
        *firstFault = converter.firstFault();
    return html;
}

} // namespace richtext

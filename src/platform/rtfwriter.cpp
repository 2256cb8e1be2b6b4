#include "platform/rtfwriter.h"

#include "platform/rtfcodepage.h"

#include <algorithm>

namespace platform::rtf {

namespace {

constexpr int kMaxTwips = 31680;   // 22 inches: positions stay 16-bit

const char kHex[] = "0123456789abcdef";

// The escape pair of a character when the conversion's GBK table holds it
// (lead and trail bytes a1-fe; A3A2, which it reads as an ASCII quotation
// mark, excepted), else 0.
uint16_t convertiblePair(const CodePage &gbk, char16_t c)
{
    const uint16_t code = gbk.encode(c);
    const int lead = code >> 8, trail = code & 0xFF;
    return lead >= 0xA1 && lead <= 0xFE && trail >= 0xA1 && trail <= 0xFE && code != 0xA3A2 ? code : 0;
}

// A font name as the font table can hold it: printable ASCII without
// separators, braces and backslashes, and characters written as escape
// pairs; no blanks at the ends.
QString tableName(const QString &name, const CodePage &gbk)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool ascii = u >= 0x20 && u < 0x7F && u != ';' && u != '{' && u != '}' && u != '\\';
        if (ascii || (u >= 0x80 && convertiblePair(gbk, u)))
            out += c;
    }
    return out.trimmed();
}

// Characters that writeText leaves out.
bool unwritten(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x20 && u != '\t' && u != '\r' && u != '\n') || u == 0x7F;
}

// Whether a run leaves anything in the RTF.
bool written(const Run &r)
{
    return r.picture || !std::all_of(r.text.begin(), r.text.end(), unwritten);
}

// The format of a paragraph's first run that is written (the default
// format when there is none).
CharFormat firstFormat(const Paragraph *p)
{
    if (p)
        for (const Run &r : p->runs)
            if (written(r))
                return r.format;
    return CharFormat();
}

// The effective character format of a run: font and size filled in.
struct Effective {
    int font = 0;
    int size = 24;
    int color = 0;                 // index in the colour table, 0 = automatic
    bool bold = false, italic = false, underline = false, strike = false, protect = false;
    int offset = 0;
};

class Writer {
public:
    Writer(const Document &doc, const WriteOptions &options)
        : doc_(doc), options_(options), gbk_(CodePage::get(936))
    {
    }

    QString run();

private:
    void collectTables();
    void collectParagraph(const Paragraph &p);
    int fontIndex(const QString &name) const;
    int colorIndex(const QColor &c) const;
    Effective effective(const CharFormat &f) const;

    void writeHeader();
    void startBodyLine(bool firstLine);
    void writeParagraph(const Paragraph &p, bool firstLine, bool afterParagraph, bool afterRow);
    void writeRow(const Row &row, bool firstLine, bool afterParagraph);
    void writeParaFormat(const ParaFormat &f);
    void writeParaChanges(const ParaFormat &f);
    void writeRuns(const QList<Run> &runs);
    void writeFormat(const Effective &e, bool all);
    void writePicture(const Picture &p);
    void writeText(QStringView text);
    void writeWord(const char *word);
    void writeWord(const char *word, int value);
    void writePlain(QChar c);
    void writePair(uint16_t pair);
    void writeUnicode(char16_t c);

    const Document &doc_;
    const WriteOptions &options_;
    const CodePage &gbk_;
    QString out_;
    QStringList fonts_;            // f0 = the default font
    QList<QColor> colors_;         // entry n-1 = \cf n
    Effective current_;
    ParaFormat para_;
    bool delim_ = false;           // a control word was the last thing written
    bool hexPiece_ = false;        // text after an escape pair (no apostrophe may follow)
    bool groupEnd_ = false;        // a picture group was closed just now
    bool inRow_ = false;           // writing a table row's line
};

QString Writer::run()
{
    fonts_.append(tableName(options_.defaultFont, gbk_));
    collectTables();
    out_.reserve(256 + doc_.blocks.size() * 64);
    writeHeader();

    enum class Prev { None, Paragraph, Row } prev = Prev::None;
    for (const Block &b : doc_.blocks) {
        const bool first = prev == Prev::None;
        if (b.row) {
            writeRow(*b.row, first, prev == Prev::Paragraph);
            prev = Prev::Row;
        } else {
            writeParagraph(b.paragraph, first, prev == Prev::Paragraph, prev == Prev::Row);
            prev = Prev::Paragraph;
        }
    }
    if (prev == Prev::None) {
        startBodyLine(true);
        writeWord("pard");
        writeFormat(effective(CharFormat()), true);
        prev = Prev::Paragraph;
    }
    const bool openEnd = options_.fragment && prev == Prev::Paragraph
        && !doc_.blocks.isEmpty() && !doc_.blocks.last().paragraph.terminated;
    out_ += prev == Prev::Paragraph && !openEnd ? QStringLiteral("\r\n\\par }\r\n")
                                                 : QStringLiteral("\r\n}\r\n");
    return out_;
}

void Writer::collectTables()
{
    for (const Block &b : doc_.blocks) {
        if (!b.row) {
            collectParagraph(b.paragraph);
            continue;
        }
        for (const Cell &c : b.row->cells)
            for (const Paragraph &p : c.paragraphs)
                collectParagraph(p);
    }
}

void Writer::collectParagraph(const Paragraph &p)
{
    for (const Run &r : p.runs) {
        if (!written(r))
            continue;
        const QString name = tableName(r.format.font, gbk_);
        if (!name.isEmpty() && !fonts_.contains(name))
            fonts_.append(name);
        if (r.format.color.isValid() && colorIndex(r.format.color) == 0)
            colors_.append(r.format.color);
    }
}

int Writer::fontIndex(const QString &name) const
{
    const QString key = tableName(name, gbk_);
    return key.isEmpty() ? 0 : int(std::max<qsizetype>(0, fonts_.indexOf(key)));
}

int Writer::colorIndex(const QColor &c) const
{
    if (!c.isValid())
        return 0;
    for (qsizetype i = 0; i < colors_.size(); ++i)
        if (colors_[i].rgb() == c.rgb())
            return int(i) + 1;
    return 0;
}

Effective Writer::effective(const CharFormat &f) const
{
    Effective e;
    e.font = fontIndex(f.font);
    e.size = f.sizeHalfPoints > 0 ? f.sizeHalfPoints : options_.defaultSizeHalfPoints;
    e.color = colorIndex(f.color);
    e.bold = f.bold;
    e.italic = f.italic;
    e.underline = f.underline;
    e.strike = f.strike;
    e.protect = f.protect;
    e.offset = f.offsetHalfPoints;
    return e;
}

void Writer::writeHeader()
{
    out_ += QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl");
    for (qsizetype i = 0; i < fonts_.size(); ++i) {
        out_ += QStringLiteral("{\\f%1\\fnil\\fcharset134 ").arg(i);
        for (QChar c : fonts_[i]) {
            if (c.unicode() < 0x80)
                out_ += c;
            else
                writePair(convertiblePair(gbk_, c.unicode()));
        }
        out_ += u";}";
    }
    out_ += u'}';
    if (!colors_.isEmpty()) {
        out_ += QStringLiteral("\r\n{\\colortbl ;");
        for (const QColor &c : colors_)
            out_ += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
        out_ += u'}';
    }
}

void Writer::startBodyLine(bool firstLine)
{
    out_ += u"\r\n";
    delim_ = hexPiece_ = groupEnd_ = false;
    if (firstLine) {
        writeWord("viewkind4");
        writeWord("uc", 0);
    }
}

void Writer::writeParagraph(const Paragraph &p, bool firstLine, bool afterParagraph, bool afterRow)
{
    startBodyLine(firstLine);
    if (afterParagraph)
        writeWord("par");
    // An empty paragraph is "\par" alone, as the old box wrote it (the
    // conversion shows it as a blank line); its format would show nothing.
    const bool empty = std::none_of(p.runs.begin(), p.runs.end(), written);
    if (firstLine || afterRow || (!empty && !(p.format == para_)))
        writeParaFormat(p.format);
    if (firstLine)
        writeFormat(effective(firstFormat(&p)), true);
    writeRuns(p.runs);
}

void Writer::writeRow(const Row &row, bool firstLine, bool afterParagraph)
{
    startBodyLine(firstLine);
    if (afterParagraph)
        writeWord("par");
    writeWord("trowd");
    writeWord("trgaph", 108);
    writeWord("trleft", std::clamp(row.leftTwips, -kMaxTwips, kMaxTwips));
    int last = row.leftTwips;
    for (const Cell &c : row.cells) {
        // Edges only grow, so that every cell keeps a width.
        last = std::clamp(std::max(c.rightTwips, last + 1), -kMaxTwips, kMaxTwips);
        writeWord("cellx", last);
    }
    const Paragraph *firstPara = nullptr;
    for (const Cell &c : row.cells) {
        if (!c.paragraphs.isEmpty()) {
            firstPara = &c.paragraphs.first();
            break;
        }
    }
    writeParaFormat(firstPara ? firstPara->format : ParaFormat());
    writeWord("intbl");
    inRow_ = true;
    // The conversion applies nothing before \intbl: the first line's full
    // character format goes after it.
    if (firstLine)
        writeFormat(effective(firstFormat(firstPara)), true);
    // Inside the row the paragraph format changes word by word, without
    // \pard (which would leave the table); the conversion passes over the
    // paragraph words of a row.
    for (const Cell &c : row.cells) {
        for (qsizetype i = 0; i < c.paragraphs.size(); ++i) {
            if (i > 0)
                writeWord("par");
            writeParaChanges(c.paragraphs[i].format);
            writeRuns(c.paragraphs[i].runs);
        }
        writeWord("cell");
    }
    writeWord("row");
    inRow_ = false;
}

void Writer::writeParaChanges(const ParaFormat &f)
{
    if (f.align != para_.align) {
        switch (f.align) {
        case Align::Left: writeWord("ql"); break;
        case Align::Right: writeWord("qr"); break;
        case Align::Center: writeWord("qc"); break;
        case Align::Justify: writeWord("qj"); break;
        }
    }
    if (f.leftTwips != para_.leftTwips)
        writeWord("li", std::clamp(f.leftTwips, -kMaxTwips, kMaxTwips));
    if (f.rightTwips != para_.rightTwips)
        writeWord("ri", std::clamp(f.rightTwips, -kMaxTwips, kMaxTwips));
    if (f.firstLineTwips != para_.firstLineTwips)
        writeWord("fi", std::clamp(f.firstLineTwips, -kMaxTwips, kMaxTwips));
    para_ = f;
}

void Writer::writeParaFormat(const ParaFormat &f)
{
    writeWord("pard");
    switch (f.align) {
    case Align::Left: break;
    case Align::Right: writeWord("qr"); break;
    case Align::Center: writeWord("qc"); break;
    case Align::Justify: writeWord("qj"); break;
    }
    if (f.leftTwips)
        writeWord("li", std::clamp(f.leftTwips, -kMaxTwips, kMaxTwips));
    if (f.rightTwips)
        writeWord("ri", std::clamp(f.rightTwips, -kMaxTwips, kMaxTwips));
    if (f.firstLineTwips)
        writeWord("fi", std::clamp(f.firstLineTwips, -kMaxTwips, kMaxTwips));
    para_ = f;
}

void Writer::writeRuns(const QList<Run> &runs)
{
    for (const Run &r : runs) {
        // A run with nothing to write leaves no format words behind.
        if (!written(r))
            continue;
        writeFormat(effective(r.format), false);
        if (r.picture)
            writePicture(*r.picture);
        else
            writeText(r.text);
    }
}

void Writer::writeFormat(const Effective &e, bool all)
{
    const Effective &c = current_;
    if (all || e.font != c.font)
        writeWord("f", e.font);
    if (all || e.size != c.size)
        writeWord("fs", e.size);
    if ((all && e.color) || (!all && e.color != c.color))
        writeWord("cf", e.color);
    if ((all && e.bold) || (!all && e.bold != c.bold))
        writeWord(e.bold ? "b" : "b0");
    if ((all && e.italic) || (!all && e.italic != c.italic))
        writeWord(e.italic ? "i" : "i0");
    if ((all && e.underline) || (!all && e.underline != c.underline))
        writeWord(e.underline ? "ul" : "ulnone");
    if ((all && e.strike) || (!all && e.strike != c.strike))
        writeWord(e.strike ? "strike" : "strike0");
    if ((all && e.offset) || (!all && e.offset != c.offset)) {
        if (e.offset >= 0)
            writeWord("up", std::min(e.offset, 32767));
        else
            writeWord("dn", std::min(-e.offset, 32767));
    }
    if ((all && e.protect) || (!all && e.protect != c.protect))
        writeWord(e.protect ? "protect" : "protect0");
    current_ = e;
}

void Writer::writePicture(const Picture &p)
{
    // A control word before the group keeps the brace out of the text of the
    // piece before it; the empty group ends the last size word, so that the
    // data follows without a blank and the conversion takes it for a word.
    writeWord("uc", 0);
    out_ += QStringLiteral("{\\pict\\%1blip\\picw%2\\pich%3\\picwgoal%4\\pichgoal%5{}")
                .arg(QString::fromLatin1(p.format == "jpeg" ? "jpeg" : "png"))
                .arg(std::max(p.widthTwips / 15, 1))
                .arg(std::max(p.heightTwips / 15, 1))
                .arg(std::max(p.widthTwips, 1))
                .arg(std::max(p.heightTwips, 1));
    const qsizetype start = out_.size();
    out_.resize(start + p.data.size() * 2);
    QChar *dst = out_.data() + start;
    for (char byte : p.data) {
        const auto b = static_cast<unsigned char>(byte);
        *dst++ = QLatin1Char(kHex[b >> 4]);
        *dst++ = QLatin1Char(kHex[b & 15]);
    }
    out_ += u'}';
    delim_ = hexPiece_ = false;
    groupEnd_ = true;
}

void Writer::writeText(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case '\t':
            writeWord("tab");
            continue;
        case '\r':
        case '\n':
        case 0x2028:
        case 0x2029:
            writeWord("line");
            continue;
        case '\\':
        case '{':
        case '}':
            // As \uN, not as control symbols: the conversion would take the
            // text after a control symbol for part of a control word.
            writeUnicode(u);
            continue;
        default:
            break;
        }
        if (unwritten(c))
            continue;
        if (u < 0x80) {
            writePlain(c);
            continue;
        }
        if (const uint16_t pair = convertiblePair(gbk_, u)) {
            writePair(pair);
            delim_ = groupEnd_ = false;
            hexPiece_ = true;
        } else {
            writeUnicode(u);
        }
    }
}

void Writer::writePair(uint16_t pair)
{
    out_ += u"\\'";
    out_ += QLatin1Char(kHex[pair >> 12]);
    out_ += QLatin1Char(kHex[(pair >> 8) & 15]);
    out_ += u"\\'";
    out_ += QLatin1Char(kHex[(pair >> 4) & 15]);
    out_ += QLatin1Char(kHex[pair & 15]);
}

void Writer::writeWord(const char *word)
{
    out_ += u'\\';
    out_ += QLatin1StringView(word);
    delim_ = true;
    hexPiece_ = groupEnd_ = false;
}

void Writer::writeWord(const char *word, int value)
{
    out_ += u'\\';
    out_ += QLatin1StringView(word);
    out_ += QString::number(value);
    delim_ = true;
    hexPiece_ = groupEnd_ = false;
}

void Writer::writePlain(QChar c)
{
    // Text straight after a picture, or an apostrophe in text that follows
    // an escape pair, would be read by the conversion as part of the piece
    // before it: a harmless control word starts a new piece.
    // In a row, the conversion takes any piece holding "cellx" for a cell
    // edge: the word splits such text too.
    const bool cellEdge = inRow_ && c == u'x' && !delim_ && out_.endsWith(u"cell");
    if (groupEnd_ || (hexPiece_ && c == u'\'') || cellEdge)
        writeWord("uc", 0);
    if (delim_)
        out_ += u' ';
    out_ += c;
    delim_ = false;
}

void Writer::writeUnicode(char16_t c)
{
    writeWord("u", int(int16_t(c)));
}

} // namespace

QString write(const Document &doc, const WriteOptions &options)
{
    return Writer(doc, options).run();
}

} // namespace platform::rtf

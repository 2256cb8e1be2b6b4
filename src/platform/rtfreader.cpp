/*
 * Parses RTF in one pass and builds a Document of paragraphs, table rows, runs and pictures. A
 * stack holds one state per open group: an opening brace copies the top state and a closing brace
 * drops it, which undoes the group's formatting. The state's destination decides whether
 * characters become body text, font names, colours, picture data or nothing. Body bytes wait in a
 * buffer, as their meaning depends on the font's code page, and must be flushed before formatting
 * or structure changes. Finished paragraphs collect in a cell or the document, and what is still
 * open at the end is closed.
 */
#include "platform/rtfreader.h"

#include "platform/rtfcodepage.h"

#include <QHash>
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::rtf {

namespace {

// Deeper groups than this share the state of the deepest one: their text is
// kept, their formatting is not undone at their end. Guards memory against
// input made of nothing but opening braces.
constexpr int kMaxDepth = 4096;
// In force until \ansicpg names another page; it also serves fonts whose character set is missing
// or unknown.
constexpr int kDefaultCodePage = 936;

// Where the characters of a group go. Being part of State, it is inherited by nested groups, so
// everything inside a skipped group is skipped as well.
enum class Dest : uint8_t { Text, Skip, FontTable, ColorTable, Picture };

enum class Kw : uint8_t {
    // destinations
    FontTable, ColorTable, Pict, SkipDest, ShpPict, NonShpPict,
    // document
    AnsiCpg, Deff, Uc, U, Bin,
    // font table / colour table
    F, FCharset, Red, Green, Blue,
    // pictures
    PngBlip, JpegBlip, OtherBlip, PicW, PicH, PicWGoal, PicHGoal, PicScaleX, PicScaleY,
    // characters
    Plain, B, I, Ul, UlNone, Strike, StrikeD, Up, Dn, Super, Sub, NoSuperSub, V, Fs, Cf, Protect,
    // paragraphs
    Par, Pard, Ql, Qr, Qc, Qj, Li, Ri, Fi, Line, Tab,
    // tables
    Trowd, Cellx, TrLeft, Intbl, Cell, Row, NestBreak,
    // single characters
    Emdash, Endash, Emspace, Enspace, Qmspace, Bullet, Lquote, Rquote, Ldblquote, Rdblquote,
    Zwj, Zwnj,
};

// Maps control words to their meaning, with several spellings sharing one value, such as the
// underline styles. The map is built on first use and then only read. Its keys are views of string
// literals, which live as long as the program.
const std::unordered_map<std::string_view, Kw> &keywords()
{
    static const std::unordered_map<std::string_view, Kw> map = [] {
        std::unordered_map<std::string_view, Kw> m = {
            {"fonttbl", Kw::FontTable}, {"colortbl", Kw::ColorTable}, {"pict", Kw::Pict},
            {"shppict", Kw::ShpPict}, {"nonshppict", Kw::NonShpPict},
            {"ansicpg", Kw::AnsiCpg}, {"deff", Kw::Deff}, {"uc", Kw::Uc}, {"u", Kw::U},
            {"bin", Kw::Bin},
            {"f", Kw::F}, {"fcharset", Kw::FCharset}, {"red", Kw::Red}, {"green", Kw::Green},
            {"blue", Kw::Blue},
            {"pngblip", Kw::PngBlip}, {"jpegblip", Kw::JpegBlip}, {"emfblip", Kw::OtherBlip},
            {"wmetafile", Kw::OtherBlip}, {"macpict", Kw::OtherBlip}, {"pmmetafile", Kw::OtherBlip},
            {"dibitmap", Kw::OtherBlip}, {"wbitmap", Kw::OtherBlip},
            {"picw", Kw::PicW}, {"pich", Kw::PicH}, {"picwgoal", Kw::PicWGoal},
            {"pichgoal", Kw::PicHGoal}, {"picscalex", Kw::PicScaleX}, {"picscaley", Kw::PicScaleY},
            {"plain", Kw::Plain}, {"b", Kw::B}, {"i", Kw::I}, {"ul", Kw::Ul},
            {"uld", Kw::Ul}, {"uldash", Kw::Ul}, {"uldashd", Kw::Ul}, {"uldashdd", Kw::Ul},
            {"uldb", Kw::Ul}, {"ulhwave", Kw::Ul}, {"ulldash", Kw::Ul}, {"ulth", Kw::Ul},
            {"ulthd", Kw::Ul}, {"ulthdash", Kw::Ul}, {"ulthdashd", Kw::Ul}, {"ulthdashdd", Kw::Ul},
            {"ulthldash", Kw::Ul}, {"ululdbwave", Kw::Ul}, {"ulw", Kw::Ul}, {"ulwave", Kw::Ul},
            {"ulnone", Kw::UlNone}, {"strike", Kw::Strike}, {"striked", Kw::StrikeD},
            {"up", Kw::Up}, {"dn", Kw::Dn}, {"super", Kw::Super}, {"sub", Kw::Sub},
            {"nosupersub", Kw::NoSuperSub}, {"v", Kw::V}, {"fs", Kw::Fs}, {"cf", Kw::Cf},
            {"protect", Kw::Protect},
            {"par", Kw::Par}, {"sect", Kw::Par}, {"page", Kw::Par}, {"pard", Kw::Pard},
            {"ql", Kw::Ql}, {"qr", Kw::Qr}, {"qc", Kw::Qc}, {"qj", Kw::Qj}, {"qd", Kw::Qj},
            {"li", Kw::Li}, {"lin", Kw::Li}, {"ri", Kw::Ri}, {"rin", Kw::Ri}, {"fi", Kw::Fi},
            {"line", Kw::Line}, {"tab", Kw::Tab},
            {"trowd", Kw::Trowd}, {"cellx", Kw::Cellx}, {"trleft", Kw::TrLeft},
            {"intbl", Kw::Intbl}, {"cell", Kw::Cell}, {"row", Kw::Row},
            {"nestcell", Kw::NestBreak}, {"nestrow", Kw::NestBreak},
            {"emdash", Kw::Emdash}, {"endash", Kw::Endash}, {"emspace", Kw::Emspace},
            {"enspace", Kw::Enspace}, {"qmspace", Kw::Qmspace}, {"bullet", Kw::Bullet},
            {"lquote", Kw::Lquote}, {"rquote", Kw::Rquote}, {"ldblquote", Kw::Ldblquote},
            {"rdblquote", Kw::Rdblquote}, {"zwj", Kw::Zwj}, {"zwnj", Kw::Zwnj},
        };
        // Destinations whose content is not part of the body's text.
        for (const char *d : {"stylesheet", "info", "filetbl", "listtable", "listoverridetable",
                              "revtbl", "rsidtbl", "xmlnstbl", "mmathPr", "generator", "fldinst",
                              "header", "headerl", "headerr", "headerf", "footer", "footerl",
                              "footerr", "footerf", "footnote", "annotation", "atnid",
                              "atnauthor", "pn", "pntxta", "pntxtb", "objdata", "objclass",
                              "objname", "xe", "tc", "txe", "rxe", "template", "themedata",
                              "colorschememapping", "latentstyles", "datastore", "userprops",
                              "docvar", "private", "pgdsctbl", "nesttableprops",
                              "nonesttables", "shpinst", "sp", "sn", "sv", "bkmkstart",
                              "bkmkend", "datafield", "formfield", "fontemb", "fontfile",
                              "listpicture", "blipuid", "title", "subject", "author",
                              "operator", "keywords", "comment", "doccomm", "hlinkbase",
                              "company", "category", "manager", "creatim", "revtim",
                              "printim", "buptim"})
            m.emplace(d, Kw::SkipDest);
        return m;
    }();
    return map;
}

// The value of a hex digit, or -1 for any other character, which callers use to skip spaces or to
// stop.
int hexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// ASCII letters only: control words consist of these, so any other character ends the word.
bool isLetter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char16_t c) { return c >= '0' && c <= '9'; }

// Everything a group restores at its end. Tables, pictures and collected text live in the Parser
// instead, because they must outlast the group that fills them.
struct State {
    Dest dest = Dest::Text;
    bool starred = false;       // "\*" seen: the group's word decides
    bool hidden = false;        // \v
    bool inTable = false;       // \intbl
    int fontNumber = -1;        // -1: the default font (\deff)
    int uc = 1;                 // bytes of fallback after \uN
    CharFormat chr;             // font resolved when text is added
    ParaFormat para;
};

// A charset of -1 is unknown to CodePage::forCharset and so leads to the document's code page.
struct FontEntry {
    QString name;
    int charset = -1;
};

// Holds a view of the input, so the caller's text must outlive the parser. One object reads one
// text: run() moves the finished document out.
class Parser {
public:
    // rawBytes: characters up to U+00FF are bytes of the code page in force
    // (the text came from a file as Latin-1).
    Parser(QStringView in, bool rawBytes) : in_(in), raw_(rawBytes ? 0x100 : 0x80)
    {
        stack_.emplace_back();
    }

    Document run();

private:
    State &st() { return stack_.back(); }

    void openGroup();
    void closeGroup();
    void controlWord();
    void controlSymbol(char16_t c);
    void word(std::string_view name, bool hasParam, int param);
    void textWord(Kw kw, bool hasParam, int param);
    void plainText(qsizetype end);
    void byte(unsigned char b);
    void unicode(char16_t ch);
    void binary(int count);

    // text of the body
    void flushBytes();
    void addText(QStringView text);
    CharFormat runFormat();
    int codePage();
    Paragraph takeParagraph();
    void endParagraph();
    void endCell();
    void endRow();
    void closeOpenRow();
    void finish();

    // tables of the header
    void commitFont();
    void decodeFontBytes();
    void commitColor();
    void startPicture();
    void endPicture();

    QStringView in_;
    const char16_t raw_;        // characters below this are bytes
    qsizetype pos_ = 0;
    // The constructor puts in a base state that closeGroup never pops, so st() is valid even for
    // text outside all braces.
    std::vector<State> stack_;
    int overflow_ = 0;          // groups opened beyond kMaxDepth
    bool groupStart_ = false;   // nothing read yet since the last '{'
    int skip_ = 0;              // fallback characters of \uN still to skip

    int ansiCodePage_ = kDefaultCodePage;
    int defaultFont_ = 0;
    QHash<int, FontEntry> fonts_;
    QList<QColor> colors_;

    // font entry being read
    int fontNumber_ = -1;
    int fontCharset_ = -1;
    std::string fontBytes_;
    QString fontName_;
    // Set once a number or a name character has been read for the current entry. commitFont does
    // nothing without it, so it can be called from several places.
    bool fontOpen_ = false;

    // colour entry being read
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorSet_ = false;

    // picture being read
    std::size_t pictDepth_ = 0;
    QByteArray pictFormat_;
    QByteArray pictData_;
    // First hex digit of an unfinished byte, or -1. It is a member because a line break may fall
    // between the two digits.
    int pictNibble_ = -1;
    int picW_ = 0, picH_ = 0, goalW_ = 0, goalH_ = 0, scaleX_ = 100, scaleY_ = 100;
    CharFormat pictFormatChr_;

    // body text
    std::string bytes_;
    // The paragraph, cell and row being collected. Text goes to para_, \cell moves that into cell_
    // and cell_ into rowCells_, and \row turns rowCells_ into a block.
    Paragraph para_;
    Cell cell_;
    QList<Cell> rowCells_;
    QList<int> cellx_;
    int trLeft_ = 0;
    Document doc_;

    // resolved default font, cached
    int resolvedFont_ = -2;
    QString resolvedName_;
    int resolvedCharset_ = -1;
};

Document Parser::run()
{
    const qsizetype n = in_.size();
    while (pos_ < n) {
        const char16_t c = in_[pos_].unicode();
        switch (c) {
        case '{':
            ++pos_;
            openGroup();
            // The continue keeps this flag up for the next token; the line-break case does the
            // same, so "\*" still counts as first in its group when a line break precedes it.
            groupStart_ = true;
            continue;
        case '}':
            ++pos_;
            closeGroup();
            break;
        case '\\':
            ++pos_;
            controlWord();
            break;
        case '\r':
        case '\n':
            // Bare line breaks in RTF are layout of the file. They do not flush the byte buffer,
            // so a double-byte character may be split across lines.
            ++pos_;
            continue;
        default: {
            qsizetype end = pos_ + 1;
            while (end < n) {
                const char16_t d = in_[end].unicode();
                if (d == '{' || d == '}' || d == '\\' || d == '\r' || d == '\n')
                    break;
                ++end;
            }
            // Hands over the whole stretch up to the next brace, backslash or line break, with
            // pos_ still at its start.
            plainText(end);
            pos_ = end;
        }
        }
        groupStart_ = false;
    }
    finish();
    return std::move(doc_);
}

void Parser::openGroup()
{
    skip_ = 0;
    flushBytes();
    // The base state counts too, so 4095 nested groups fit and the next one is merely counted in
    // overflow_.
    if (stack_.size() >= std::size_t(kMaxDepth)) {
        ++overflow_;
        return;
    }
    State s = st();
    s.starred = false;
    stack_.push_back(std::move(s));
}

void Parser::closeGroup()
{
    skip_ = 0;
    // Must come before the pop: the waiting bytes are read with the font of the group that is
    // ending.
    flushBytes();
    if (overflow_ > 0) {
        --overflow_;
        return;
    }
    if (stack_.size() <= 1)
        return; // more closing braces than opening ones
    const Dest dest = st().dest;
    if (dest == Dest::FontTable)
        commitFont();
    // Groups nested in the picture inherit its destination, so the stack index tells the group
    // that started it from those inside; without this check an inner brace would end the picture
    // early.
    if (dest == Dest::Picture && stack_.size() - 1 == pictDepth_)
        endPicture();
    stack_.pop_back();
}

void Parser::controlWord()
{
    const qsizetype n = in_.size();
    if (pos_ >= n)
        return;
    const char16_t c = in_[pos_].unicode();
    if (!isLetter(c)) {
        ++pos_;
        controlSymbol(c);
        return;
    }
    // Keeps 32 letters and reads past the rest. No keyword in the map is that long, so a cut name
    // is treated as unknown.
    char name[33];
    int len = 0;
    while (pos_ < n && isLetter(in_[pos_].unicode())) {
        if (len < 32)
            name[len++] = char(in_[pos_].unicode());
        ++pos_;
    }
    bool hasParam = false;
    bool negative = false;
    long long value = 0;
    // A minus sign belongs to the word only when a digit follows: \li-360 gives -360, while in
    // \b-x the minus stays in the text.
    if (pos_ + 1 < n && in_[pos_] == u'-' && isDigit(in_[pos_ + 1].unicode())) {
        negative = true;
        ++pos_;
    }
    // Digits past the limit are consumed without being added, which keeps value from overflowing
    // on endless numbers.
    while (pos_ < n && isDigit(in_[pos_].unicode())) {
        hasParam = true;
        if (value < 100000000000LL)
            value = value * 10 + (in_[pos_].unicode() - '0');
        ++pos_;
    }
    // One space ends the control word and is not text; a second space would be.
    if (pos_ < n && in_[pos_] == u' ')
        ++pos_;
    // The symmetric range lets later code negate the number without overflow.
    value = std::clamp(negative ? -value : value, -2147483647LL, 2147483647LL);
    if (skip_ > 0) {
        // A control word stands for one fallback character of \uN, but the
        // bytes of \bin are data and must still be passed over.
        --skip_;
        if (std::string_view(name, std::size_t(len)) == "bin" && hasParam)
            binary(int(value));
        return;
    }
    word(std::string_view(name, std::size_t(len)), hasParam, int(value));
}

void Parser::controlSymbol(char16_t c)
{
    if (c == '\'') {
        int v = 0;
        int digits = 0;
        while (digits < 2 && pos_ < in_.size()) {
            const int h = hexValue(in_[pos_].unicode());
            if (h < 0)
                break;
            v = v * 16 + h;
            ++digits;
            ++pos_;
        }
        if (skip_ > 0) {
            --skip_;
            return;
        }
        // An escape with fewer than two digits is broken: it gives nothing.
        if (digits == 2)
            byte(static_cast<unsigned char>(v));
        return;
    }
    if (skip_ > 0) {
        --skip_;
        return;
    }
    switch (c) {
    case '*':
        // Marks an optional destination only as the first thing of a group.
        if (groupStart_)
            st().starred = true;
        return;
    case '\\':
    case '{':
    case '}': {
        const char16_t ch = c;
        // Goes into the byte buffer rather than straight to the text, because in a double-byte
        // code page one of these characters can be the trail byte of the lead byte before it.
        if (st().dest == Dest::Text || st().dest == Dest::FontTable)
            byte(static_cast<unsigned char>(ch));
        return;
    }
    case '~': unicode(0x00A0); return;
    case '_': unicode(0x2011); return;
    case '\r':
    case '\n':
        // A backslash in front of a line break means the same as \par.
        if (st().dest == Dest::Text)
            endParagraph();
        return;
    default:
        return; // \- \| \: and unknown symbols
    }
}

void Parser::word(std::string_view name, bool hasParam, int param)
{
    const auto &map = keywords();
    const auto it = map.find(name);
    State &s = st();
    if (s.starred) {
        // {\*\word ...}: an optional destination, shown only when known.
        s.starred = false;
        // An unknown word after "\*" drops the group, whereas an unknown word without it is merely
        // ignored and the text after it is kept.
        if (it == map.end() || it->second == Kw::SkipDest) {
            s.dest = Dest::Skip;
            return;
        }
    }
    if (it == map.end())
        return;
    const Kw kw = it->second;
    // Binary data must be stepped over even here: a brace among its bytes would otherwise be taken
    // for the start or end of a group.
    if (s.dest == Dest::Skip) {
        if (kw == Kw::Bin && hasParam)
            binary(param);
        return;
    }
    switch (kw) {
    case Kw::SkipDest:
    case Kw::NonShpPict:
        s.dest = Dest::Skip;
        return;
    // The \pict inside is read as usual. \nonshppict above is skipped because it repeats the same
    // picture for other readers, and it would appear twice.
    case Kw::ShpPict:
        return;
    case Kw::FontTable:
        s.dest = Dest::FontTable;
        return;
    case Kw::ColorTable:
        s.dest = Dest::ColorTable;
        colors_.clear();
        red_ = green_ = blue_ = 0;
        colorSet_ = false;
        return;
    case Kw::Pict:
        // A picture met inside the font table, the colour table or another picture is dropped with
        // its group.
        if (s.dest == Dest::Text)
            startPicture();
        else
            s.dest = Dest::Skip;
        return;
    case Kw::Bin:
        if (hasParam)
            binary(param);
        return;
    case Kw::AnsiCpg:
        if (hasParam && param > 0)
            ansiCodePage_ = param;
        resolvedFont_ = -2;
        return;
    case Kw::Deff:
        if (hasParam)
            defaultFont_ = param;
        resolvedFont_ = -2;
        return;
    case Kw::Uc:
        s.uc = std::clamp(hasParam ? param : 1, 0, 16);
        return;
    case Kw::U: {
        if (!hasParam)
            return;
        // The parameter is a signed 16-bit number, so upper code units come as negatives: -3913 is
        // 61623, or 0xF0B7.
        unicode(char16_t(param < 0 ? param + 65536 : param));
        // Set after the character has been added; the next tokens then count it down in
        // controlWord, controlSymbol or plainText.
        skip_ = s.uc;
        return;
    }
    default:
        break;
    }

    switch (s.dest) {
    case Dest::FontTable:
        if (kw == Kw::F && hasParam) {
            // Finishes an entry that had no closing semicolon before the next one starts.
            commitFont();
            fontOpen_ = true;
            fontNumber_ = param;
            fontCharset_ = -1;
        } else if (kw == Kw::FCharset && hasParam) {
            fontCharset_ = param;
        }
        return;
    case Dest::ColorTable:
        if (kw == Kw::Red || kw == Kw::Green || kw == Kw::Blue) {
            const int v = std::clamp(hasParam ? param : 0, 0, 255);
            (kw == Kw::Red ? red_ : kw == Kw::Green ? green_ : blue_) = v;
            colorSet_ = true;
        }
        return;
    case Dest::Picture:
        switch (kw) {
        case Kw::PngBlip: pictFormat_ = "png"; break;
        case Kw::JpegBlip: pictFormat_ = "jpeg"; break;
        case Kw::OtherBlip: pictFormat_ = "other"; break;
        case Kw::PicW: picW_ = param; break;
        case Kw::PicH: picH_ = param; break;
        case Kw::PicWGoal: goalW_ = param; break;
        case Kw::PicHGoal: goalH_ = param; break;
        case Kw::PicScaleX: scaleX_ = param; break;
        case Kw::PicScaleY: scaleY_ = param; break;
        default: break;
        }
        return;
    case Dest::Text:
        textWord(kw, hasParam, param);
        return;
    case Dest::Skip:
        return;
    }
}

void Parser::textWord(Kw kw, bool hasParam, int param)
{
    State &s = st();
    // \b and \b1 switch on, \b0 switches off.
    const bool on = !hasParam || param != 0;
    // Runs before any case changes the state, so that text already read keeps the format and code
    // page it was written under.
    flushBytes();
    switch (kw) {
    case Kw::F:
        s.fontNumber = hasParam ? param : -1;
        return;
    case Kw::Plain:
        s.chr = CharFormat();
        s.fontNumber = -1;
        s.hidden = false;
        return;
    case Kw::B: s.chr.bold = on; return;
    case Kw::I: s.chr.italic = on; return;
    case Kw::Ul: s.chr.underline = on; return;
    case Kw::UlNone: s.chr.underline = false; return;
    case Kw::Strike:
    case Kw::StrikeD: s.chr.strike = on; return;
    // Without a number the offset is 6 half-points, or 3 points; \super and \sub use the same
    // amount.
    case Kw::Up: s.chr.offsetHalfPoints = std::clamp(hasParam ? param : 6, -32767, 32767); return;
    case Kw::Dn: s.chr.offsetHalfPoints = -std::clamp(hasParam ? param : 6, -32767, 32767); return;
    case Kw::Super: s.chr.offsetHalfPoints = 6; return;
    case Kw::Sub: s.chr.offsetHalfPoints = -6; return;
    case Kw::NoSuperSub: s.chr.offsetHalfPoints = 0; return;
    case Kw::V: s.hidden = on; return;
    case Kw::Fs: s.chr.sizeHalfPoints = hasParam ? std::clamp(param, 0, 3276) : 24; return;
    case Kw::Cf:
        // The number is resolved at once, so the colour table has to come before its use. A number
        // outside the table gives the automatic colour.
        s.chr.color = hasParam && param >= 0 && param < colors_.size() ? colors_[param] : QColor();
        return;
    case Kw::Protect: s.chr.protect = on; return;

    case Kw::Par: endParagraph(); return;
    case Kw::Pard:
        // Also leaves the table, so \intbl has to follow \pard to keep a paragraph in a cell.
        s.para = ParaFormat();
        s.inTable = false;
        return;
    case Kw::Ql: s.para.align = Align::Left; return;
    case Kw::Qr: s.para.align = Align::Right; return;
    case Kw::Qc: s.para.align = Align::Center; return;
    case Kw::Qj: s.para.align = Align::Justify; return;
    case Kw::Li: s.para.leftTwips = std::clamp(param, -31680, 31680); return;
    case Kw::Ri: s.para.rightTwips = std::clamp(param, -31680, 31680); return;
    case Kw::Fi: s.para.firstLineTwips = std::clamp(param, -31680, 31680); return;
    case Kw::Line: unicode(QChar::LineSeparator); return;
    case Kw::Tab: unicode(u'\t'); return;

    case Kw::Trowd:
        // Edges stay in force over \row, so a following row without its own \trowd uses the same
        // ones.
        cellx_.clear();
        trLeft_ = 0;
        return;
    case Kw::Cellx:
        // The same limit of 64 as for cells in endCell, so neither list can grow without bound.
        if (hasParam && cellx_.size() < 64)
            cellx_.append(std::clamp(param, -31680, 31680));
        return;
    case Kw::TrLeft: trLeft_ = std::clamp(param, -31680, 31680); return;
    case Kw::Intbl: s.inTable = true; return;
    case Kw::Cell: endCell(); return;
    case Kw::Row: endRow(); return;
    case Kw::NestBreak:
        // Nested tables are read as paragraphs of the outer cell.
        s.inTable = true;
        endParagraph();
        return;

    case Kw::Emdash: unicode(0x2014); return;
    case Kw::Endash: unicode(0x2013); return;
    case Kw::Emspace: unicode(0x2003); return;
    case Kw::Enspace: unicode(0x2002); return;
    case Kw::Qmspace: unicode(0x2005); return;
    case Kw::Bullet: unicode(0x2022); return;
    case Kw::Lquote: unicode(0x2018); return;
    case Kw::Rquote: unicode(0x2019); return;
    case Kw::Ldblquote: unicode(0x201C); return;
    case Kw::Rdblquote: unicode(0x201D); return;
    case Kw::Zwj: unicode(0x200D); return;
    case Kw::Zwnj: unicode(0x200C); return;
    default:
        return;
    }
}

void Parser::plainText(qsizetype end)
{
    State &s = st();
    if (s.starred)
        s.dest = Dest::Skip; // {\* followed by text: not a destination we know
    qsizetype i = pos_;
    // The stretch may be shorter than the fallback, in which case the rest stays in skip_ for the
    // next token.
    if (skip_ > 0) {
        const qsizetype skipped = std::min<qsizetype>(skip_, end - i);
        skip_ -= int(skipped);
        i += skipped;
    }
    switch (s.dest) {
    case Dest::Text:
        if (s.hidden)
            return;
        for (; i < end; ++i) {
            const char16_t c = in_[i].unicode();
            // With raw_ at 0x80 a character such as U+4E2D is already decoded and goes to the text
            // as it is; the flush before it keeps the order of bytes and characters.
            if (c < raw_) {
                bytes_.push_back(char(c));
            } else {
                flushBytes();
                const qsizetype start = i;
                while (i + 1 < end && in_[i + 1].unicode() >= raw_)
                    ++i;
                addText(in_.mid(start, i - start + 1));
            }
        }
        return;
    case Dest::FontTable:
        for (; i < end; ++i) {
            const char16_t c = in_[i].unicode();
            if (c == ';') {
                commitFont();
            } else if (c < raw_) {
                fontBytes_.push_back(char(c));
                fontOpen_ = true;
            } else {
                unicode(c);
            }
        }
        return;
    case Dest::ColorTable:
        for (; i < end; ++i)
            if (in_[i] == u';')
                commitColor();
        return;
    case Dest::Picture:
        for (; i < end; ++i) {
            const int h = hexValue(in_[i].unicode());
            if (h < 0)
                continue;
            if (pictNibble_ < 0) {
                pictNibble_ = h;
            } else {
                pictData_.append(char(pictNibble_ << 4 | h));
                pictNibble_ = -1;
            }
        }
        return;
    case Dest::Skip:
        return;
    }
}

void Parser::byte(unsigned char b)
{
    // Escapes arrive one byte at a time: \'d6\'d0 leaves D6 D0 in the buffer, and the flush
    // decodes the pair as one character.
    switch (st().dest) {
    case Dest::Text:
        if (!st().hidden)
            bytes_.push_back(char(b));
        return;
    case Dest::FontTable:
        fontBytes_.push_back(char(b));
        fontOpen_ = true;
        return;
    default:
        return;
    }
}

void Parser::unicode(char16_t ch)
{
    switch (st().dest) {
    case Dest::Text:
        if (st().hidden)
            return;
        flushBytes();
        addText(QStringView(&ch, 1));
        return;
    case Dest::FontTable:
        // Decodes the pending bytes first, so that the character lands behind them in the name.
        decodeFontBytes();
        fontName_.append(QChar(ch));
        fontOpen_ = true;
        return;
    default:
        return;
    }
}

void Parser::binary(int count)
{
    // Limits the count to what is left of the input; a negative count moves nothing.
    const qsizetype n = std::clamp<qsizetype>(count, 0, in_.size() - pos_);
    if (st().dest == Dest::Picture) {
        for (qsizetype i = 0; i < n; ++i)
            pictData_.append(char(in_[pos_ + i].unicode() & 0xFF));
    }
    pos_ += n;
}

int Parser::codePage()
{
    const int number = st().fontNumber < 0 ? defaultFont_ : st().fontNumber;
    if (number != resolvedFont_) {
        // An undeclared number gives an empty entry: no name, so the default font, and charset -1,
        // so the document's code page.
        const FontEntry f = fonts_.value(number);
        resolvedFont_ = number;
        resolvedName_ = f.name;
        resolvedCharset_ = f.charset;
    }
    return CodePage::forCharset(resolvedCharset_, ansiCodePage_);
}

CharFormat Parser::runFormat()
{
    codePage(); // resolves the font
    // State keeps no font name; it is filled in here from the number, so \f may be followed by any
    // amount of formatting without a lookup.
    CharFormat f = st().chr;
    f.font = resolvedName_;
    return f;
}

void Parser::flushBytes()
{
    if (bytes_.empty())
        return;
    QString text;
    text.reserve(qsizetype(bytes_.size()));
    const auto *data = reinterpret_cast<const unsigned char *>(bytes_.data());
    bool ascii = true;
    for (std::size_t i = 0; i < bytes_.size() && ascii; ++i)
        ascii = data[i] < 0x80;
    // Pure ASCII reads the same in the code pages used here, which saves finding a table.
    if (ascii) {
        text = QString::fromLatin1(bytes_.data(), qsizetype(bytes_.size()));
    } else {
        const CodePage *page = &CodePage::get(codePage());
        // Chinese bodies of old writers may put GBK bytes in a font they
        // declare Western: when every byte above 0x7F pairs into a GBK (or
        // other double-byte) character of the document's code page, the
        // run is read in that page.
        if (!page->isDoubleByte()) {
            // With \ansicpg936 and a font of charset 0, the bytes D6 D0 would read as two accented
            // Western letters; as they form a defined pair, they become one Chinese character.
            const CodePage &document = CodePage::get(ansiCodePage_);
            if (document.isDoubleByte() && document.pairsCleanly(data, bytes_.size()))
                page = &document;
        }
        page->decode(data, bytes_.size(), text);
    }
    bytes_.clear();
    addText(text);
}

void Parser::addText(QStringView text)
{
    if (text.isEmpty())
        return;
    const CharFormat f = runFormat();
    // Neighbouring text of equal format joins one run, so {\b a}{\b b} gives a single bold "ab". A
    // picture always ends the run before it.
    if (!para_.runs.isEmpty() && !para_.runs.last().picture && para_.runs.last().format == f) {
        para_.runs.last().text.append(text);
        return;
    }
    Run r;
    r.text = text.toString();
    r.format = f;
    para_.runs.append(std::move(r));
}

Paragraph Parser::takeParagraph()
{
    flushBytes();
    Paragraph p = std::move(para_);
    para_ = Paragraph();
    // The settings in force at the paragraph's end apply to all of it, even when they were given
    // after its first words.
    p.format = st().para;
    return p;
}

void Parser::endParagraph()
{
    // Taken before closeOpenRow, because endRow would put any runs still in para_ into the last
    // cell of the row.
    Paragraph p = takeParagraph();
    if (st().inTable) {
        cell_.paragraphs.append(std::move(p));
        return;
    }
    // A row left without \row is completed here, so that it stands before this paragraph in the
    // document.
    closeOpenRow();
    Block b;
    b.paragraph = std::move(p);
    doc_.blocks.append(std::move(b));
}

void Parser::endCell()
{
    // Added even when empty, so a finished cell has at least one paragraph.
    cell_.paragraphs.append(takeParagraph());
    // Cells past the 64th are dropped with their text.
    if (rowCells_.size() < 64)
        rowCells_.append(std::move(cell_));
    cell_ = Cell();
}

void Parser::endRow()
{
    flushBytes();
    // Text after the last \cell becomes a cell of its own instead of leaking into the next row.
    if (!para_.runs.isEmpty() || !cell_.paragraphs.isEmpty())
        endCell();
    if (rowCells_.isEmpty())
        return;
    Row row;
    row.leftTwips = trLeft_;
    row.cells = std::move(rowCells_);
    rowCells_.clear();
    // Fewer cells than declared edges: empty ones fill up the row.
    while (row.cells.size() < cellx_.size())
        row.cells.append(Cell());
    int right = trLeft_;
    for (qsizetype i = 0; i < row.cells.size(); ++i) {
        // A cell without its \cellx is as wide as the one before it.
        const int width = i > 0 ? row.cells[i - 1].rightTwips - (i > 1 ? row.cells[i - 2].rightTwips : trLeft_) : 1440;
        // With left edge 0, edges 2000 and 5000 and three cells, the third is 5000 - 2000 = 3000
        // wide and ends at 8000. The minimum of 1 makes a derived edge lie right of the one
        // before.
        right = i < cellx_.size() ? cellx_[i] : right + std::max(width, 1);
        row.cells[i].rightTwips = right;
        if (row.cells[i].paragraphs.isEmpty())
            row.cells[i].paragraphs.append(Paragraph());
    }
    Block b;
    b.row = std::move(row);
    doc_.blocks.append(std::move(b));
}

void Parser::closeOpenRow()
{
    if (!rowCells_.isEmpty() || !cell_.paragraphs.isEmpty())
        endRow();
}

void Parser::finish()
{
    // Closing what the input left open also commits a half-read font or picture; each call removes
    // one group, so the loop ends.
    while (stack_.size() > 1 || overflow_ > 0)
        closeGroup();
    flushBytes();
    if (!para_.runs.isEmpty()) {
        // The group that set inTable may be closed by now, so cells already collected also show
        // that the text belongs to a table.
        if (st().inTable || !cell_.paragraphs.isEmpty() || !rowCells_.isEmpty()) {
            endCell();
        } else {
            Block b;
            b.paragraph = takeParagraph();
            // No paragraph mark followed this text, and the model records that.
            b.paragraph.terminated = false;
            doc_.blocks.append(std::move(b));
        }
    }
    closeOpenRow();
}

void Parser::commitFont()
{
    if (!fontOpen_)
        return;
    decodeFontBytes();
    // A name read before any \f number has nowhere to go and is discarded.
    if (fontNumber_ >= 0) {
        FontEntry &e = fonts_[fontNumber_];
        e.name = fontName_.trimmed();
        e.charset = fontCharset_;
    }
    fontName_.clear();
    fontOpen_ = false;
    // The entry may redefine the font that is cached, so the next lookup must read the table
    // again.
    resolvedFont_ = -2;
}

// The bytes of the font name read so far, in the font's character set.
void Parser::decodeFontBytes()
{
    CodePage::get(CodePage::forCharset(fontCharset_, ansiCodePage_))
        .decode(reinterpret_cast<const unsigned char *>(fontBytes_.data()), fontBytes_.size(), fontName_);
    fontBytes_.clear();
}

void Parser::commitColor()
{
    // An entry without components is the automatic colour: {\colortbl;\red255\green0\blue0;} gives
    // an invalid colour at 0 and red at 1, so \cf1 is red.
    colors_.append(colorSet_ ? QColor(red_, green_, blue_) : QColor());
    red_ = green_ = blue_ = 0;
    colorSet_ = false;
}

void Parser::startPicture()
{
    // Text before the picture must be in the paragraph first, since endPicture appends the picture
    // as a run behind it.
    flushBytes();
    pictFormatChr_ = runFormat();
    st().dest = Dest::Picture;
    pictDepth_ = stack_.size() - 1;
    pictFormat_.clear();
    pictData_.clear();
    pictNibble_ = -1;
    picW_ = picH_ = goalW_ = goalH_ = 0;
    scaleX_ = scaleY_ = 100;
}

void Parser::endPicture()
{
    pictDepth_ = 0;
    // A picture without a format word is dropped here too, as its format is still empty.
    if ((pictFormat_ != "png" && pictFormat_ != "jpeg") || pictData_.isEmpty())
        return; // metafiles and device bitmaps are not shown
    Picture p;
    p.data = pictData_;
    p.format = pictFormat_;
    // Size shown: the goal size (twips) scaled; without one, the pixel size
    // at 15 twips a pixel.
    const auto scaled = [](int goal, int pixels, int scale) {
        const long long base = goal > 0 ? goal : (long long)std::max(pixels, 0) * 15;
        // A goal of 1440 at 50 percent gives 720; without a goal, 96 pixels at 100 percent give
        // 1440. The product is formed in long long, as an int could overflow before the clamp.
        return int(std::clamp(base * std::clamp(scale, 1, 1000) / 100, 0LL, 1000000LL));
    };
    p.widthTwips = scaled(goalW_, picW_, scaleX_);
    p.heightTwips = scaled(goalH_, picH_, scaleY_);
    pictData_.clear();
    Run r;
    r.format = pictFormatChr_;
    r.picture = std::move(p);
    para_.runs.append(std::move(r));
}

} // namespace

bool isRtf(QStringView text)
{
    // White space before the opening brace is accepted; the parser itself then reads it as text.
    return text.trimmed().startsWith(u"{\\rtf");
}

Document read(QStringView rtf)
{
    return Parser(rtf, false).run();
}

Document read(const QByteArray &rtf)
{
    // Latin-1 maps each byte to the character of the same number, so the parser gets the bytes
    // back unchanged. The string is a named variable because the parser only views it.
    const QString text = QString::fromLatin1(rtf);
    return Parser(text, true).run();
}

} // namespace platform::rtf

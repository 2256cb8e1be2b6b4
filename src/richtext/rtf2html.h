// RTF → HTML conversion of document bodies, as the rich-text box writes them:
// font and colour tables, paragraphs and their alignment, character
// formatting, simple tables and Chinese text as GBK hex escapes. Every other
// RTF feature is ignored; this is not a general RTF reader.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace richtext {

// The first thing in the RTF that could not be read. The conversion goes on
// past it, so the HTML keeps everything else.
struct RtfFault {
    int number = 0;        // 0: none; 5, 6, 9 or 13 like the old runtime errors
    QString description;
    int line = -1;         // the RTF line, counted from 0
    explicit operator bool() const { return number != 0; }
};

// Converts one RTF body to HTML: the seal div (id "GZimgdiv", background
// "印章位置.yzwz") holding the paragraphs and tables. Each call starts from a
// clean state. Unreadable parts are skipped; the first is reported through
// firstFault when given.
QString ConvertRtfToHtml(const QString &rtfText, RtfFault *firstFault = nullptr);

// The conversion with its state, step by step (ConvertRtfToHtml runs one of
// these per body).
class RtfToHtmlConverter {
public:
    RtfToHtmlConverter();

    // The whole body, from the clean state; the result is also in html().
    QString convert(QStringView rtf);

    // One paragraph line; the result is also in lineHtml().
    QString convertTextLine(QStringView line);
    // The cells of one table row; with startsTable the cell widths are read
    // from this line. The result is also in lineHtml().
    QString convertTableLine(QStringView line, bool startsTable);
    // One control word, without its backslash.
    void applyControlWord(QStringView word);
    // The span opening for the character formatting in force.
    QString buildSpanStyle() const;
    // Header lines.
    void readFontTable(QStringView headerLine);
    void readColorTable(QStringView colorLine);

    const QString &html() const { return html_; }
    const QString &lineHtml() const { return lineHtml_; }
    const QStringList &fontTable() const { return fontTable_; }
    const QStringList &colorTable() const { return colorTable_; }
    const QString &alignment() const { return alignment_; }
    const QString &paragraphTag() const { return paragraphTag_; }
    int cellRight() const { return cellRight_; }
    const QList<int> &cellWidths() const { return cellWidths_; }
    const RtfFault &firstFault() const { return fault_; }

private:
    struct Pieces;
    struct Lines;

    // The line and row conversions write into out(): html_ while a whole
    // body is converted, else lineHtml_. The current line starts at
    // lineStart_ there.
    QString &out() { return direct_ ? html_ : lineHtml_; }
    void textLine(QStringView line);
    void tableLine(QStringView line, bool startsTable);
    // Drops what the current line has so far and starts it with `with`.
    void restartLine(const QString &with);
    int convertTable(Lines &lines, int first);
    void convertPieces(const Pieces &p, qsizetype from);
    static bool isParagraphWord(QStringView word);
    qsizetype textRun(const Pieces &p, qsizetype i, QStringView afterSpace);
    qsizetype hexRun(const Pieces &p, qsizetype i);
    static qsizetype escapesEnd(const Pieces &p, qsizetype from);
    void appendRun(qsizetype nbsp, QStringView text, const Pieces &p, qsizetype from, qsizetype to);
    void appendSpanStyle(QString &out) const;
    void decodeEscapes(const Pieces &p, qsizetype from, qsizetype to, QString &out);
    void setParagraphTag(const QString &tag);
    void setDecoration(bool underline, bool strike);
    int number16(QStringView digits);
    void fail(int number);

    QString html_;
    QString lineHtml_;
    bool direct_ = false;
    qsizetype lineStart_ = 0;
    QString decoded_;   // scratch for the characters of one run
    bool lineHasRuns_ = false;   // the line has runs a paragraph word must keep
    bool inTableRow_ = false;
    QStringList fontTable_;
    QStringList colorTable_;
    QString alignment_;
    QString paragraphTag_;
    int cellRight_ = 0;
    QList<int> cellWidths_;
    QString fontFamily_, fontSize_, color_, fontWeight_, fontStyle_, decoration_;
    RtfFault fault_;
    int currentLine_ = -1;
};

// One colour-table entry ("\red255\green0\blue0") as six hexadecimal digits
// ("FF0000").
QString RtfColorToHex(QStringView entry);
// The upper-case hexadecimal digits of n, at least two ("05", "AB", "100").
QString IntToHex(qint32 n);
// "A".."F" for 10..15, the empty text otherwise.
QString HexDigitLetter(qint32 n);

} // namespace richtext

// The rich-text box of the document bodies: a QTextEdit that reads and writes
// RTF (TextRTF, SelRTF) and offers what the screens use of the old box under
// its names. Positions (SelStart, SelLength, Find) count characters of the
// document as QTextDocument does: a paragraph mark is one character, and a
// table adds one position before its first cell and one per cell mark.
// Lengths are in twips; font sizes in points. The Sel... getters return
// nullopt where the selection mixes values (the old box's Null).
#pragma once

#include <QColor>
#include <QString>
#include <QTextEdit>
#include <optional>

class QPrinter;
class QTextDocument;

namespace platform {

class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    enum Alignment { rtfLeft = 0, rtfRight = 1, rtfCenter = 2, rtfJustify = 3 };
    enum FindOption { rtfWholeWord = 2, rtfMatchCase = 4, rtfNoHighlight = 8 };
    // Widths of the box for an A4 page, portrait and landscape.
    static constexpr int A4PortraitWidthTwips = 11906;
    static constexpr int A4LandscapeWidthTwips = 16442;

    explicit RichTextBox(QWidget *parent = nullptr);
    ~RichTextBox() override;

    // The whole body. Setting text that is not RTF shows it as plain text.
    QString TextRTF() const;
    void setTextRTF(const QString &rtf);
    // Plain text, paragraphs separated by CR LF.
    QString Text() const;
    void setText(const QString &text);
    // Locked: the user cannot change the text; the program still can.
    bool Locked() const;
    void setLocked(bool locked);

    // The selection.
    int SelStart() const;
    void setSelStart(int start);     // collapses the selection
    int SelLength() const;
    void setSelLength(int length);
    QString SelText() const;
    void setSelText(const QString &text);     // replaces the selection
    QString SelRTF() const;
    void setSelRTF(const QString &rtf);       // replaces the selection

    // Character format of the selection (of the insertion point when
    // nothing is selected). Setting applies to the selection, or to what is
    // typed next.
    std::optional<QString> SelFontName() const;
    void setSelFontName(const QString &name);
    std::optional<double> SelFontSize() const;
    void setSelFontSize(double points);
    std::optional<QColor> SelColor() const;    // the automatic colour reads black
    void setSelColor(const QColor &color);
    std::optional<bool> SelBold() const;
    void setSelBold(bool on);
    std::optional<bool> SelItalic() const;
    void setSelItalic(bool on);
    std::optional<bool> SelUnderline() const;
    void setSelUnderline(bool on);
    std::optional<bool> SelStrikeThru() const;
    void setSelStrikeThru(bool on);
    // Raised (> 0) or lowered (< 0) text, in twips (60 = 3 points).
    std::optional<int> SelCharOffset() const;
    void setSelCharOffset(int twips);
    std::optional<bool> SelProtected() const;
    void setSelProtected(bool on);

    // Paragraph format of the paragraphs the selection touches.
    std::optional<int> SelAlignment() const;   // Alignment values
    void setSelAlignment(int alignment);
    // Left indent of the paragraph's lines, right indent, and the hanging
    // indent: how far the lines after the first stand right of the first
    // (a first-line indent of two characters is minus two characters).
    std::optional<int> SelIndent() const;
    void setSelIndent(int twips);
    std::optional<int> SelRightIndent() const;
    void setSelRightIndent(int twips);
    std::optional<int> SelHangingIndent() const;
    void setSelHangingIndent(int twips);

    // Finds text from `start` up to `end` (-1: the end of the text) and
    // selects it unless rtfNoHighlight is given; returns its position or -1.
    // Case-insensitive unless rtfMatchCase; rtfWholeWord for whole words.
    int Find(const QString &text, int start = 0, int end = -1, int options = 0);

    // Prints the selection, or the whole text when nothing is selected.
    void SelPrint(QPrinter *printer) const;

Q_SIGNALS:
    // The selection or the insertion point moved (the old SelChange event).
    void SelChange();

private:
    QString writeRtf(const QTextDocument &doc, bool fragment) const;
};

} // namespace platform

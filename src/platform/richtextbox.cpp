/*
 * Gives a QTextEdit an RTF and plain-text interface measured in twips, points and character
 * positions. RTF coming in is parsed into the rtf model and inserted into the QTextDocument; going
 * out, the document or a copy of the selection is turned into the model and written. The Sel
 * getters collect the formats the text cursor covers, convert them to model values and reduce them
 * to one value or nullopt. The format setters merge a partial format, so properties they do not
 * name survive. The class adds no data members: its state is the document and the edit's cursor.
 */
#include "platform/richtextbox.h"

#include "platform/rtfreader.h"
#include "platform/rtftextdocument.h"
#include "platform/rtfwriter.h"

#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>
#include <cmath>
#include <functional>

namespace platform {

namespace {

// A point is 20 twips, so half a point is 10.
constexpr int kTwipsPerHalfPoint = 10;

// One value for all items, or nullopt when they differ.
template <class T, class Items, class Get>
std::optional<T> common(const Items &items, Get get)
{
    // Stays empty until the first item, so an empty list also gives nullopt; charFormats and
    // selectedBlocks below return at least one item, which leaves nullopt to mean mixed values.
    std::optional<T> value;
    for (const auto &item : items) {
        T v = get(item);
        if (value && !(*value == v))
            return std::nullopt;
        value = std::move(v);
    }
    return value;
}

// A copy of a document's selection as a document of its own, its pictures
// with it.
void copySelection(const QTextCursor &cursor, QTextDocument &to)
{
    const QTextDocument *from = cursor.document();
    // Text without a font of its own takes the document's default font, so the copy needs the same
    // one to look alike.
    to.setDefaultFont(from->defaultFont());
    QTextCursor(&to).insertFragment(cursor.selection());
    // The inserted fragment refers to its pictures by name, while the image data are resources of
    // the source document. Each image name found in the copy is therefore looked up there and
    // registered again under the same URL.
    for (QTextBlock b = to.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QUrl url(f.toImageFormat().name());
            to.addResource(QTextDocument::ImageResource, url,
                           from->resource(QTextDocument::ImageResource, url));
        }
    }
}

} // namespace

RichTextBox::RichTextBox(QWidget *parent) : QTextEdit(parent)
{
    // Pasted and dropped content arrives as plain text; formatting gets in through the setters and
    // the RTF methods.
    setAcceptRichText(false);
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(12);
    document()->setDefaultFont(font);
    setTabChangesFocus(false);
    // Both signals are passed on, so one cursor step that also changes the selection can emit
    // SelChange twice.
    connect(this, &QTextEdit::selectionChanged, this, &RichTextBox::SelChange);
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::SelChange);
}

RichTextBox::~RichTextBox()
{
    // The text edit below tears down its document after this body: its last
    // cursor moves must not be passed on as SelChange by a box that is gone.
    disconnect(this, nullptr, this, nullptr);
}

QString RichTextBox::writeRtf(const QTextDocument &doc, bool fragment) const
{
    rtf::WriteOptions options;
    options.defaultFont = document()->defaultFont().family();
    // The writer wants half-points: 12 points become 24. The size comes from the box's own
    // document even when doc is a copied selection.
    options.defaultSizeHalfPoints = int(std::lround(document()->defaultFont().pointSizeF() * 2));
    options.fragment = fragment;
    return rtf::write(rtf::fromTextDocument(doc, document()), options);
}

QString RichTextBox::TextRTF() const
{
    return writeRtf(*document(), false);
}

void RichTextBox::setTextRTF(const QString &rtf)
{
    if (!rtf::isRtf(rtf)) {
        setText(rtf);
        return;
    }
    // The text is parsed in full before the document is cleared. The default font is put back
    // after clear(), so that runs without a font still show in the box's font.
    const rtf::Document model = rtf::read(rtf);
    const QFont font = document()->defaultFont();
    document()->clear();
    document()->setDefaultFont(font);
    QTextCursor cursor(document());
    rtf::insert(cursor, model, true);
    cursor.movePosition(QTextCursor::Start);
    setTextCursor(cursor);
}

QString RichTextBox::Text() const
{
    QString text = document()->toPlainText();
    // Each break grows to two characters here but stays one position in the document: in
    // "ab\r\ncd" the c has index 4, while its SelStart is 3.
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void RichTextBox::setText(const QString &text)
{
    QString plain = text;
    // CR LF must go before the lone CR; the other way round, one CR LF would become two paragraph
    // breaks.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(u'\r', u'\n');
    setPlainText(plain);
}

bool RichTextBox::Locked() const
{
    return isReadOnly();
}

void RichTextBox::setLocked(bool locked)
{
    // setReadOnly changes the interaction flags itself, so the flags below have to be set after
    // it.
    setReadOnly(locked);
    // The selection stays usable in a locked box.
    setTextInteractionFlags(locked ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                   : Qt::TextEditorInteraction);
}

int RichTextBox::SelStart() const
{
    return textCursor().selectionStart();
}

void RichTextBox::setSelStart(int start)
{
    QTextCursor c = textCursor();
    // characterCount() includes the final paragraph mark, so the last valid position is one less;
    // an empty document has count 1 and allows just position 0.
    c.setPosition(std::clamp(start, 0, document()->characterCount() - 1));
    setTextCursor(c);
}

int RichTextBox::SelLength() const
{
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void RichTextBox::setSelLength(int length)
{
    QTextCursor c = textCursor();
    const int start = c.selectionStart();
    // Puts the anchor at the start of the selection, so a selection made backwards is turned round
    // and SelStart stays put. With five characters of text, start 3 and length 10 clamp to the end
    // at 5, and SelLength then reads 2.
    c.setPosition(start);
    c.setPosition(std::clamp(start + std::max(length, 0), 0, document()->characterCount() - 1),
                  QTextCursor::KeepAnchor);
    setTextCursor(c);
}

QString RichTextBox::SelText() const
{
    QString text = textCursor().selectedText();
    // QTextCursor separates selected paragraphs with U+2029 instead of a line feed.
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return text;
}

void RichTextBox::setSelText(const QString &text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // textCursor() returns a copy. Inserting through it replaces the selection, with each line
    // feed starting a new paragraph, and setTextCursor then leaves the insertion point after the
    // new text.
    QTextCursor c = textCursor();
    c.insertText(plain);
    setTextCursor(c);
}

QString RichTextBox::SelRTF() const
{
    QTextDocument selection;
    copySelection(textCursor(), selection);
    return writeRtf(selection, true);
}

void RichTextBox::setSelRTF(const QString &rtf)
{
    if (!rtf::isRtf(rtf)) {
        setSelText(rtf);
        return;
    }
    QTextCursor c = textCursor();
    // Removing and inserting form one edit block, so a single undo brings the old selection back.
    c.beginEditBlock();
    c.removeSelectedText();
    rtf::insert(c, rtf::read(rtf), false);
    c.endEditBlock();
    setTextCursor(c);
}

// ---- Character format ------------------------------------------------------

namespace {

// The character formats of the selection, in the model's terms; the format
// at the insertion point when nothing is selected.
QList<rtf::CharFormat> charFormats(const QTextCursor &c)
{
    QList<rtf::CharFormat> out;
    if (!c.hasSelection()) {
        out.append(rtf::fromQt(c.charFormat()));
        return out;
    }
    const int start = c.selectionStart(), end = c.selectionEnd();
    for (QTextBlock b = c.document()->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Both ranges exclude their end, so a fragment that merely touches the selection is
            // left out: with fragments 0 to 5 and 5 to 9 and the selection 5 to 7, the second
            // alone counts.
            if (f.position() + f.length() > start && f.position() < end)
                out.append(rtf::fromQt(f.charFormat()));
        }
    }
    // A selection of nothing but paragraph marks has no text fragments; the cursor's own format
    // then stands in, which keeps the list from being empty.
    if (out.isEmpty())
        out.append(rtf::fromQt(c.charFormat()));
    return out;
}

// One member of the selection's character formats.
template <class T>
std::optional<T> selected(const QTextCursor &c, T rtf::CharFormat::*member)
{
    return common<T>(charFormats(c), [member](const rtf::CharFormat &f) { return f.*member; });
}

// The blocks the selection touches.
QList<QTextBlock> selectedBlocks(const QTextCursor &c)
{
    QList<QTextBlock> out;
    const int start = c.selectionStart();
    // The end is exclusive: for paragraphs "ab" and "cd", selecting 0 to 3 takes in the first mark
    // but not the second paragraph, which starts at 3.
    const int last = c.hasSelection() ? c.selectionEnd() - 1 : start;
    for (QTextBlock b = c.document()->findBlock(start); b.isValid() && b.position() <= last; b = b.next())
        out.append(b);
    return out;
}

// Merges one character property into the selection (or into what is typed next).
template <class Set>
void changeCharacters(QTextEdit *edit, Set set)
{
    // Starts from an empty format so that the merge touches the one property that set puts in.
    QTextCharFormat f;
    set(f);
    edit->mergeCurrentCharFormat(f);
}

} // namespace

std::optional<QString> RichTextBox::SelFontName() const
{
    // Runs without a font are compared by the default's name, so they match runs that name the
    // same font explicitly.
    const QString fallback = document()->defaultFont().family();
    return common<QString>(charFormats(textCursor()), [&](const rtf::CharFormat &f) {
        return f.font.isEmpty() ? fallback : f.font;
    });
}

void RichTextBox::setSelFontName(const QString &name)
{
    changeCharacters(this, [&](QTextCharFormat &f) { f.setFontFamilies(QStringList{name}); });
}

std::optional<double> RichTextBox::SelFontSize() const
{
    const int fallback = int(std::lround(document()->defaultFont().pointSizeF() * 2));
    const auto halfPoints = common<int>(charFormats(textCursor()), [&](const rtf::CharFormat &f) {
        return f.sizeHalfPoints > 0 ? f.sizeHalfPoints : fallback;
    });
    // Comparison is done in whole half-points; 21 is returned as 10.5 points.
    return halfPoints ? std::optional<double>(*halfPoints / 2.0) : std::nullopt;
}

void RichTextBox::setSelFontSize(double points)
{
    if (points <= 0)
        return;
    // Rounds to the half-points RTF can store: 10.3 becomes 10.5.
    changeCharacters(this, [&](QTextCharFormat &f) { f.setFontPointSize(std::round(points * 2) / 2); });
}

std::optional<QColor> RichTextBox::SelColor() const
{
    const auto rgb = common<QRgb>(charFormats(textCursor()), [](const rtf::CharFormat &f) {
        // The automatic colour is compared as black, so a mix of automatic and explicit black text
        // is not reported as mixed.
        return f.color.isValid() ? f.color.rgb() : QColor(Qt::black).rgb();
    });
    return rgb ? std::optional<QColor>(QColor(*rgb)) : std::nullopt;
}

void RichTextBox::setSelColor(const QColor &color)
{
    changeCharacters(this, [&](QTextCharFormat &f) { f.setForeground(color); });
}

std::optional<bool> RichTextBox::SelBold() const
{
    return selected(textCursor(), &rtf::CharFormat::bold);
}

void RichTextBox::setSelBold(bool on)
{
    changeCharacters(this, [&](QTextCharFormat &f) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
}

std::optional<bool> RichTextBox::SelItalic() const
{
    return selected(textCursor(), &rtf::CharFormat::italic);
}

void RichTextBox::setSelItalic(bool on)
{
    changeCharacters(this, [&](QTextCharFormat &f) { f.setFontItalic(on); });
}

std::optional<bool> RichTextBox::SelUnderline() const
{
    return selected(textCursor(), &rtf::CharFormat::underline);
}

void RichTextBox::setSelUnderline(bool on)
{
    changeCharacters(this, [&](QTextCharFormat &f) { f.setFontUnderline(on); });
}

std::optional<bool> RichTextBox::SelStrikeThru() const
{
    return selected(textCursor(), &rtf::CharFormat::strike);
}

void RichTextBox::setSelStrikeThru(bool on)
{
    changeCharacters(this, [&](QTextCharFormat &f) { f.setFontStrikeOut(on); });
}

std::optional<int> RichTextBox::SelCharOffset() const
{
    return common<int>(charFormats(textCursor()), [](const rtf::CharFormat &f) {
        return f.offsetHalfPoints * kTwipsPerHalfPoint;
    });
}

void RichTextBox::setSelCharOffset(int twips)
{
    // Rounds to half-points, so 65 twips are stored as 7 and read back as 70.
    const int halfPoints = int(std::lround(twips / double(kTwipsPerHalfPoint)));
    QTextCharFormat f;
    f.setVerticalAlignment(halfPoints > 0   ? QTextCharFormat::AlignSuperScript
                           : halfPoints < 0 ? QTextCharFormat::AlignSubScript
                                            : QTextCharFormat::AlignNormal);
    // The vertical alignment can only say raised or lowered; this property keeps the amount. Zero
    // is merged too, which cancels an earlier offset.
    f.setProperty(rtf::prop::OffsetHalfPoints, halfPoints);
    mergeCurrentCharFormat(f);
}

std::optional<bool> RichTextBox::SelProtected() const
{
    return selected(textCursor(), &rtf::CharFormat::protect);
}

void RichTextBox::setSelProtected(bool on)
{
    changeCharacters(this, [&](QTextCharFormat &f) { f.setProperty(rtf::prop::Protected, on); });
}

// ---- Paragraph format ------------------------------------------------------

namespace {

template <class Get>
std::optional<int> paragraphValue(const QTextCursor &c, Get get)
{
    return common<int>(selectedBlocks(c), [&](const QTextBlock &b) { return get(rtf::fromQt(b.blockFormat())); });
}

void changeParagraphs(QTextEdit *edit, const std::function<void(rtf::ParaFormat &)> &change)
{
    QTextCursor c = edit->textCursor();
    // Edit blocks belong to the document, so the changes made below through other cursors join
    // this one and are undone together.
    c.beginEditBlock();
    for (const QTextBlock &b : selectedBlocks(c)) {
        rtf::ParaFormat p = rtf::fromQt(b.blockFormat());
        change(p);
        QTextBlockFormat f = b.blockFormat();
        // The new values are laid over the existing block format, so that block properties
        // ParaFormat has no field for are kept.
        f.merge(rtf::toQt(p));
        QTextCursor(b).setBlockFormat(f);
    }
    c.endEditBlock();
}

} // namespace

std::optional<int> RichTextBox::SelAlignment() const
{
    return paragraphValue(textCursor(), [](const rtf::ParaFormat &p) {
        switch (p.align) {
        case rtf::Align::Right: return int(rtfRight);
        case rtf::Align::Center: return int(rtfCenter);
        case rtf::Align::Justify: return int(rtfJustify);
        default: return int(rtfLeft);
        }
    });
}

void RichTextBox::setSelAlignment(int alignment)
{
    // A number outside the Alignment values falls through to Left.
    const rtf::Align a = alignment == rtfRight    ? rtf::Align::Right
                         : alignment == rtfCenter  ? rtf::Align::Center
                         : alignment == rtfJustify ? rtf::Align::Justify
                                                   : rtf::Align::Left;
    changeParagraphs(this, [a](rtf::ParaFormat &p) { p.align = a; });
}

std::optional<int> RichTextBox::SelIndent() const
{
    return paragraphValue(textCursor(), [](const rtf::ParaFormat &p) { return p.leftTwips; });
}

void RichTextBox::setSelIndent(int twips)
{
    changeParagraphs(this, [twips](rtf::ParaFormat &p) { p.leftTwips = twips; });
}

std::optional<int> RichTextBox::SelRightIndent() const
{
    return paragraphValue(textCursor(), [](const rtf::ParaFormat &p) { return p.rightTwips; });
}

void RichTextBox::setSelRightIndent(int twips)
{
    changeParagraphs(this, [twips](rtf::ParaFormat &p) { p.rightTwips = twips; });
}

std::optional<int> RichTextBox::SelHangingIndent() const
{
    // The model stores the first line relative to the others, so the sign turns: a first line set
    // in by 480 twips reads as -480.
    return paragraphValue(textCursor(), [](const rtf::ParaFormat &p) { return -p.firstLineTwips; });
}

void RichTextBox::setSelHangingIndent(int twips)
{
    changeParagraphs(this, [twips](rtf::ParaFormat &p) { p.firstLineTwips = -twips; });
}

// ---- Find and print ----------------------------------------------------------

int RichTextBox::Find(const QString &text, int start, int end, int options)
{
    if (text.isEmpty())
        return -1;
    QTextDocument::FindFlags flags;
    if (options & rtfMatchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (options & rtfWholeWord)
        flags |= QTextDocument::FindWholeWords;
    const QTextCursor found = document()->find(text, std::max(start, 0), flags);
    // The first match decides, since a later one would end further on still. In "abcabc",
    // searching "bc" from 2 finds 4 to 6: end 5 gives -1, end 6 gives 4.
    if (found.isNull() || (end >= 0 && found.selectionEnd() > end))
        return -1;
    // Moving the cursor to the match also emits SelChange.
    if (!(options & rtfNoHighlight))
        setTextCursor(found);
    return found.selectionStart();
}

void RichTextBox::SelPrint(QPrinter *printer) const
{
    if (!printer)
        return;
    const QTextCursor c = textCursor();
    if (!c.hasSelection()) {
        document()->print(printer);
        return;
    }
    // Prints from a separate document, so the box's own text and selection are not touched.
    QTextDocument selection;
    copySelection(c, selection);
    selection.print(printer);
}

} // namespace platform

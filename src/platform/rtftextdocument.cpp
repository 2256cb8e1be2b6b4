/*
 * Converts between the RTF body model and a QTextDocument, in both directions. insert() walks the
 * model's blocks, writing paragraphs through insertRuns() and gathering table rows for
 * insertRows(), which fills the cells; fromTextDocument() walks the root frame and rebuilds blocks
 * through paragraphOf() and appendTable(). The toQt() and fromQt() pairs translate formats. What
 * Qt's own formats cannot hold exactly (twips, half-point offsets, cell edges, the picture format)
 * travels in custom properties, so both directions must agree on them. Empty blocks that exist
 * only because of a neighbouring table are marked on insertion and left out on reading.
 */
#include "platform/rtftextdocument.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <cmath>

namespace platform::rtf {

namespace {

// Rounding to whole pixels loses information, as several twips values share one pixel value.
// Layout uses the pixels, while the exact twips are stored beside them as properties for the way
// back.
int toPixels(int twips) { return int(std::lround(twips / kTwipsPerPixel)); }
int toTwips(double pixels) { return int(std::lround(pixels * kTwipsPerPixel)); }

// The exact twips kept in a property, unless the pixel value was changed
// since (then the pixels count).
int twipsOf(const QTextFormat &f, int property, double pixels)
{
    if (f.hasProperty(property)) {
        const int twips = f.intProperty(property);
        if (toPixels(twips) == int(std::lround(pixels)))
            return twips;
    }
    return toTwips(pixels);
}

// The resource name is made from a digest of the bytes, so the same picture inserted twice shares
// one resource. The encoded bytes are stored rather than a decoded image, which lets pictureOf()
// return them without encoding again.
QTextImageFormat imageFormat(QTextDocument *doc, const Picture &p, const CharFormat &f)
{
    const QByteArray digest = QCryptographicHash::hash(p.data, QCryptographicHash::Md5).toHex();
    const QString name = QStringLiteral("rtfpic:%1.%2").arg(QString::fromLatin1(digest),
                                                             QString::fromLatin1(p.format));
    doc->addResource(QTextDocument::ImageResource, QUrl(name), QVariant(p.data));
    QTextImageFormat img;
    img.merge(toQt(f));
    img.setName(name);
    // A size that is not positive is left unset here; pictureOf() then takes that side from the
    // decoded image.
    if (p.widthTwips > 0)
        img.setWidth(p.widthTwips / kTwipsPerPixel);
    if (p.heightTwips > 0)
        img.setHeight(p.heightTwips / kTwipsPerPixel);
    img.setProperty(prop::PictureFormat, p.format);
    return img;
}

void insertRuns(QTextCursor &cursor, const QList<Run> &runs)
{
    for (const Run &r : runs) {
        if (r.picture) {
            QBuffer buffer;
            buffer.setData(r.picture->data);
            buffer.open(QIODevice::ReadOnly);
            // Data in which no installed image reader recognises a picture is dropped without a
            // placeholder; the runs after it are still inserted.
            if (QImageReader(&buffer).canRead())
                cursor.insertImage(imageFormat(cursor.document(), *r.picture, r.format));
        } else {
            cursor.insertText(r.text, toQt(r.format));
        }
    }
}

void markSeparator(QTextCursor &cursor)
{
    QTextBlockFormat f = cursor.blockFormat();
    f.setProperty(prop::Separator, true);
    cursor.setBlockFormat(f);
}

// A block's length counts its end mark, so an empty block has length 1. The mark alone is not
// enough: once text has been typed into a marked block, it counts as a real paragraph again.
bool isSeparator(const QTextBlock &b)
{
    return b.length() <= 1 && b.blockFormat().boolProperty(prop::Separator);
}

void fillCell(QTextTableCell cell, const Cell &model, int rowLeft, bool firstCell)
{
    QTextTableCellFormat cf = cell.format().toTableCellFormat();
    cf.setProperty(prop::CellRightTwips, model.rightTwips);
    // The row's left edge is kept on the first cell only, and appendTable() reads it back only at
    // column 0.
    if (firstCell)
        cf.setProperty(prop::RowLeftTwips, rowLeft);
    cell.setFormat(cf);
    QTextCursor c = cell.firstCursorPosition();
    for (qsizetype i = 0; i < model.paragraphs.size(); ++i) {
        const Paragraph &p = model.paragraphs[i];
        // A new cell already holds one empty block. The first paragraph takes that block over;
        // inserting a block for it too would leave an empty line at the top of the cell.
        if (i == 0)
            c.setBlockFormat(toQt(p.format));
        else
            c.insertBlock(toQt(p.format));
        insertRuns(c, p.runs);
    }
}

// Needs at least one row, and every row must have as many cells as the first; insert() groups them
// so. A Qt table has one set of column widths, taken here from the first row; the edges of the
// other rows survive only in the properties fillCell() sets.
QTextTable *insertRows(QTextCursor &cursor, const QList<const Row *> &rows)
{
    const int cols = int(rows.first()->cells.size());
    QTextTableFormat tf;
    tf.setBorder(1);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tf.setBorderCollapse(true);
    tf.setCellSpacing(0);
    tf.setCellPadding(2);
    tf.setAlignment(Qt::AlignLeft);
    QList<QTextLength> widths;
    int left = rows.first()->leftTwips;
    for (const Cell &c : rows.first()->cells) {
        // The model stores right edges, Qt wants widths: with a left edge of 0 and right edges at
        // 2880 and 4320, the columns are 2880 and 1440 twips wide before conversion. An edge that
        // does not lie beyond the previous one still gives 1 pixel.
        widths.append(QTextLength(QTextLength::FixedLength, std::max(1, toPixels(c.rightTwips - left))));
        left = c.rightTwips;
    }
    tf.setColumnWidthConstraints(widths);
    if (rows.first()->leftTwips > 0)
        tf.setLeftMargin(toPixels(rows.first()->leftTwips));
    QTextTable *table = cursor.insertTable(int(rows.size()), cols, tf);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < cols; ++c)
            fillCell(table->cellAt(r, c), rows[r]->cells[c], rows[r]->leftTwips, c == 0);
    return table;
}

// Returns a picture with empty data when the resource is not found; paragraphOf() leaves such
// pictures out.
Picture pictureOf(const QTextImageFormat &img, const QTextDocument &resources)
{
    Picture p;
    const QVariant res = resources.resource(QTextDocument::ImageResource, QUrl(img.name()));
    QByteArray format = img.property(prop::PictureFormat).toByteArray();
    if (res.userType() == QMetaType::QByteArray) {
        p.data = res.toByteArray();
    } else {
        // A resource held as a decoded image has no original bytes left, so it is encoded as PNG,
        // and that replaces whatever format the property named.
        QImage image = res.userType() == QMetaType::QPixmap ? res.value<QPixmap>().toImage()
                                                            : res.value<QImage>();
        if (!image.isNull()) {
            QBuffer buffer(&p.data);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            format = "png";
        }
    }
    if (format.isEmpty())
        format = p.data.startsWith("\xFF\xD8") ? "jpeg" : "png";
    p.format = format;
    double w = img.width(), h = img.height();
    if (w <= 0 || h <= 0) {
        const QImage image = QImage::fromData(p.data);
        w = w > 0 ? w : image.width();
        h = h > 0 ? h : image.height();
    }
    p.widthTwips = toTwips(w);
    p.heightTwips = toTwips(h);
    return p;
}

// Qt splits text wherever any property differs, including those CharFormat does not carry.
// Neighbouring text runs that are equal in the model are joined again here; a picture always stays
// a run of its own.
void appendRun(Paragraph &p, Run r)
{
    if (!r.picture && !p.runs.isEmpty() && !p.runs.last().picture && p.runs.last().format == r.format) {
        p.runs.last().text += r.text;
        return;
    }
    p.runs.append(std::move(r));
}

Paragraph paragraphOf(const QTextBlock &block, const QTextDocument &resources)
{
    Paragraph p;
    p.format = fromQt(block.blockFormat());
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid())
            continue;
        const QTextCharFormat cf = frag.charFormat();
        const CharFormat f = fromQt(cf);
        const QString text = frag.text();
        if (cf.isImageFormat()) {
            // Adjacent images with the same format can share one fragment, with one object
            // replacement character for each, so every such character yields a picture.
            for (QChar ch : text) {
                if (ch != QChar::ObjectReplacementCharacter)
                    continue;
                Run r;
                r.format = f;
                r.picture = pictureOf(cf.toImageFormat(), resources);
                if (!r.picture->data.isEmpty())
                    appendRun(p, std::move(r));
            }
            continue;
        }
        Run r;
        r.format = f;
        r.text = text;
        r.text.remove(QChar::ObjectReplacementCharacter);
        if (!r.text.isEmpty())
            appendRun(p, std::move(r));
    }
    return p;
}

// Paragraphs of a frame's content; tables inside it are flattened.
void paragraphsOf(QTextFrame::iterator it, QList<Paragraph> &out, const QTextDocument &resources)
{
    for (; !it.atEnd(); ++it) {
        if (QTextFrame *f = it.currentFrame()) {
            paragraphsOf(f->begin(), out, resources);
            continue;
        }
        out.append(paragraphOf(it.currentBlock(), resources));
    }
}

// Turns each table row into one block. A cell spanning columns becomes a single model cell: in a
// table of three columns whose second cell spans two, the row gets two cells.
void appendTable(QTextTable *t, QList<Block> &blocks, const QTextDocument &resources)
{
    const QList<QTextLength> widths = t->format().columnWidthConstraints();
    for (int r = 0; r < t->rows(); ++r) {
        Row row;
        int right = 0;
        for (int c = 0; c < t->columns();) {
            const QTextTableCell cell = t->cellAt(r, c);
            const int span = std::max(1, cell.columnSpan());
            const QTextTableCellFormat cf = cell.format().toTableCellFormat();
            if (c == 0)
                row.leftTwips = right = cf.intProperty(prop::RowLeftTwips);
            // Running estimate of the right edge, used when the cell has no stored one; a column
            // without a fixed width counts as 1440 twips. A stored edge also resets the estimate:
            // with stored edge 1440 and a next column of 1500 twips without one, that next edge is
            // 2940.
            for (int k = c; k < c + span; ++k)
                right += k < widths.size() && widths[k].type() == QTextLength::FixedLength
                    ? toTwips(widths[k].rawValue()) : 1440;
            Cell model;
            model.rightTwips = cf.hasProperty(prop::CellRightTwips) ? cf.intProperty(prop::CellRightTwips)
                                                                   : right;
            right = model.rightTwips;
            // A cell spanning rows is returned for each row it covers. Its content goes to the top
            // row only, or it would be repeated; the rows below get an empty paragraph.
            if (cell.row() == r)
                paragraphsOf(cell.begin(), model.paragraphs, resources);
            if (model.paragraphs.isEmpty())
                model.paragraphs.append(Paragraph());
            row.cells.append(std::move(model));
            c += span;
        }
        Block b;
        b.row = std::move(row);
        blocks.append(std::move(b));
    }
}

} // namespace

QTextCharFormat toQt(const CharFormat &f)
{
    QTextCharFormat q;
    // Font, size and colour are set only when the model names them, so the document's defaults can
    // apply otherwise. The switches below are always written, also when off.
    if (!f.font.isEmpty())
        q.setFontFamilies(QStringList{f.font});
    if (f.sizeHalfPoints > 0)
        q.setFontPointSize(f.sizeHalfPoints / 2.0);
    if (f.color.isValid())
        q.setForeground(f.color);
    q.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    q.setFontItalic(f.italic);
    q.setFontUnderline(f.underline);
    q.setFontStrikeOut(f.strike);
    q.setVerticalAlignment(f.offsetHalfPoints > 0   ? QTextCharFormat::AlignSuperScript
                           : f.offsetHalfPoints < 0 ? QTextCharFormat::AlignSubScript
                                                    : QTextCharFormat::AlignNormal);
    // Qt's vertical alignment only tells raised from lowered, so the amount is kept separately for
    // fromQt().
    q.setProperty(prop::OffsetHalfPoints, f.offsetHalfPoints);
    q.setProperty(prop::Protected, f.protect);
    return q;
}

CharFormat fromQt(const QTextCharFormat &q)
{
    CharFormat f;
    if (q.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = q.fontFamilies().toStringList();
        if (!families.isEmpty())
            f.font = families.first();
    } else if (q.hasProperty(QTextFormat::FontFamily)) {
        f.font = q.stringProperty(QTextFormat::FontFamily);
    }
    if (q.hasProperty(QTextFormat::FontPointSize))
        f.sizeHalfPoints = int(std::lround(q.fontPointSize() * 2));
    if (q.foreground().style() != Qt::NoBrush)
        f.color = q.foreground().color();
    // Any weight from DemiBold up is read as bold, and toQt() writes it back as plain Bold.
    f.bold = q.fontWeight() >= QFont::DemiBold;
    f.italic = q.fontItalic();
    f.underline = q.fontUnderline();
    f.strike = q.fontStrikeOut();
    f.protect = q.boolProperty(prop::Protected);
    const auto va = q.verticalAlignment();
    // The stored amount counts only if its sign still fits the alignment. With 8 stored and the
    // text since changed to subscript, the result is -6; with normal alignment the stored amount
    // is ignored.
    const int kept = q.intProperty(prop::OffsetHalfPoints);
    if (va == QTextCharFormat::AlignSuperScript)
        f.offsetHalfPoints = kept > 0 ? kept : 6;
    else if (va == QTextCharFormat::AlignSubScript)
        f.offsetHalfPoints = kept < 0 ? kept : -6;
    return f;
}

QTextBlockFormat toQt(const ParaFormat &f)
{
    QTextBlockFormat q;
    switch (f.align) {
    // Without AlignAbsolute, Qt would swap left and right in right-to-left paragraphs.
    case Align::Left: q.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); break;
    case Align::Right: q.setAlignment(Qt::AlignRight | Qt::AlignAbsolute); break;
    case Align::Center: q.setAlignment(Qt::AlignHCenter); break;
    case Align::Justify: q.setAlignment(Qt::AlignJustify); break;
    }
    q.setLeftMargin(toPixels(f.leftTwips));
    q.setRightMargin(toPixels(f.rightTwips));
    q.setTextIndent(toPixels(f.firstLineTwips));
    q.setProperty(prop::LeftTwips, f.leftTwips);
    q.setProperty(prop::RightTwips, f.rightTwips);
    q.setProperty(prop::FirstLineTwips, f.firstLineTwips);
    return q;
}

ParaFormat fromQt(const QTextBlockFormat &q)
{
    ParaFormat f;
    const Qt::Alignment a = q.alignment() & Qt::AlignHorizontal_Mask;
    // Tests single bits instead of comparing the whole value, because AlignAbsolute lies within
    // the mask and may be set too.
    if (a & Qt::AlignHCenter)
        f.align = Align::Center;
    else if (a & Qt::AlignJustify)
        f.align = Align::Justify;
    else if (a & Qt::AlignRight)
        f.align = Align::Right;
    f.leftTwips = twipsOf(q, prop::LeftTwips, q.leftMargin());
    f.rightTwips = twipsOf(q, prop::RightTwips, q.rightMargin());
    f.firstLineTwips = twipsOf(q, prop::FirstLineTwips, q.textIndent());
    return f;
}

// With whole set, the model is the entire body and the cursor's block takes the first paragraph's
// format. Otherwise it goes into existing text: a first paragraph without a mark joins the current
// block and keeps that block's format. The caller's cursor is moved along and ends behind what was
// inserted. Nothing is cleared beforehand.
void insert(QTextCursor &cursor, const Document &doc, bool whole)
{
    cursor.beginEditBlock();
    // Must be read before the loop, which may change the format of this very block.
    const QTextBlockFormat original = cursor.blockFormat();
    // fresh: the cursor's block holds nothing of the model yet and takes the
    // next paragraph's format; pendingBreak: a paragraph was written and the
    // next paragraph needs a block of its own.
    bool fresh = whole;
    bool pendingBreak = false;
    bool first = true;
    const QList<Block> &blocks = doc.blocks;
    for (qsizetype i = 0; i < blocks.size();) {
        if (!blocks[i].row) {
            const Paragraph &p = blocks[i].paragraph;
            if (pendingBreak)
                cursor.insertBlock(toQt(p.format));
            else if (fresh || (first && p.terminated))
                cursor.setBlockFormat(toQt(p.format));
            insertRuns(cursor, p.runs);
            pendingBreak = true;
            fresh = false;
            first = false;
            ++i;
            continue;
        }
        // Consecutive rows with the same number of cells make one table.
        QList<const Row *> rows;
        const qsizetype cols = blocks[i].row->cells.size();
        while (i < blocks.size() && blocks[i].row && blocks[i].row->cells.size() == cols) {
            rows.append(&*blocks[i].row);
            ++i;
        }
        // Rows without cells give no table to fill. The index has already passed them, so the loop
        // still advances.
        if (cols == 0)
            continue;
        if (fresh && cursor.block().length() <= 1)
            markSeparator(cursor); // the block Qt keeps in front of the table
        QTextTable *table = insertRows(cursor, rows);
        // From the last cell, the next block is the one Qt keeps after the table. The next
        // paragraph uses it through fresh instead of inserting another; if a second table follows
        // directly, the empty block becomes a separator.
        cursor = table->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
        fresh = true;
        pendingBreak = false;
        first = false;
    }
    if (whole && fresh && cursor.block().length() <= 1)
        markSeparator(cursor); // a body that ends with a table
    // A final paragraph with its own mark ends the line, so whatever followed the cursor moves to
    // a new block with the format it had before.
    if (!whole && pendingBreak && !blocks.isEmpty() && blocks.last().paragraph.terminated && !blocks.last().row)
        cursor.insertBlock(original);
    cursor.endEditBlock();
}

// Pictures are looked up in resources when given, for a doc that does not hold their data itself.
// Only tables directly in the root frame become rows; those inside other frames are flattened to
// paragraphs.
Document fromTextDocument(const QTextDocument &doc, const QTextDocument *resources)
{
    const QTextDocument &res = resources ? *resources : doc;
    Document d;
    QTextFrame *root = doc.rootFrame();
    for (auto it = root->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *f = it.currentFrame()) {
            if (auto *t = qobject_cast<QTextTable *>(f)) {
                appendTable(t, d.blocks, res);
            } else {
                QList<Paragraph> ps;
                paragraphsOf(f->begin(), ps, res);
                for (Paragraph &p : ps) {
                    Block b;
                    b.paragraph = std::move(p);
                    d.blocks.append(std::move(b));
                }
            }
            continue;
        }
        const QTextBlock block = it.currentBlock();
        if (isSeparator(block))
            continue;
        Block b;
        b.paragraph = paragraphOf(block, res);
        d.blocks.append(std::move(b));
    }
    // The last paragraph of a document has no mark of its own.
    if (!d.blocks.isEmpty() && !d.blocks.last().row)
        d.blocks.last().paragraph.terminated = false;
    return d;
}

} // namespace platform::rtf

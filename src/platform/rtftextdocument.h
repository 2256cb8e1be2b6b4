// The body model in a QTextDocument and back: what the rich-text box shows
// and edits. Values that Qt keeps in other units (indents in pixels, raised
// text as a vertical alignment) also keep their exact RTF value in format
// properties, so that reading a body and writing it again gives the same
// numbers. Lengths: 15 twips to a document pixel (96 dots to the inch).
#pragma once

#include "platform/rtfmodel.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextFormat>

class QTextCursor;
class QTextDocument;

namespace platform::rtf {

namespace prop {
constexpr int Protected = QTextFormat::UserProperty + 0x5210;        // bool
constexpr int OffsetHalfPoints = QTextFormat::UserProperty + 0x5211; // int, \up / -\dn
constexpr int LeftTwips = QTextFormat::UserProperty + 0x5212;        // int, \li
constexpr int RightTwips = QTextFormat::UserProperty + 0x5213;       // int, \ri
constexpr int FirstLineTwips = QTextFormat::UserProperty + 0x5214;   // int, \fi
constexpr int CellRightTwips = QTextFormat::UserProperty + 0x5215;   // int, \cellx
constexpr int RowLeftTwips = QTextFormat::UserProperty + 0x5216;     // int, \trleft (first cell)
constexpr int PictureFormat = QTextFormat::UserProperty + 0x5217;    // QByteArray "png"/"jpeg"
// An empty block that only stands where a QTextDocument needs one (before a
// table at the start, between two tables, after a table at the end).
constexpr int Separator = QTextFormat::UserProperty + 0x5218;        // bool
} // namespace prop

constexpr double kTwipsPerPixel = 15.0;

// Formats one way and the other. Unset Qt properties give the model's
// defaults (empty font, size 0, automatic colour).
QTextCharFormat toQt(const CharFormat &f);
CharFormat fromQt(const QTextCharFormat &f);
QTextBlockFormat toQt(const ParaFormat &f);
ParaFormat fromQt(const QTextBlockFormat &f);

// Inserts the model at the cursor. whole: the document is empty and the
// model is a whole body (its first paragraph takes the first block, its last
// paragraph mark adds no block); otherwise a fragment replacing a selection:
// the first paragraph joins the block at the cursor and a paragraph mark at
// the end splits it. Pictures become image resources of the document.
void insert(QTextCursor &cursor, const Document &doc, bool whole);

// The model of a whole document. Pictures are looked up in `resources`
// (the document itself when null).
Document fromTextDocument(const QTextDocument &doc, const QTextDocument *resources = nullptr);

} // namespace platform::rtf

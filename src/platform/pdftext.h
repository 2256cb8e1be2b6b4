// The text layer of the PDF files the program writes.
#pragma once

class QString;

namespace platform {

// Makes the text of the PDF file at `path` read as the characters drawn.
// Qt's PDF writer names each glyph's text (the font's ToUnicode map) by the
// lowest code point the font gives that glyph; the CJK faces give an
// ideograph's glyph to its Kangxi radical too (行 and ⾏, 日 and ⽇), and the
// radical comes first, so a search for "银行" in the file finds nothing.
// Each such map gets a revision naming the ideographs instead, appended to
// the file as an update of it (the bytes written stay as they are). True
// when the file's text needed nothing or was mended; false when it could not
// be read or written.
bool MendPdfText(const QString &path);

} // namespace platform

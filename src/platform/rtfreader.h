// Reading RTF into the body model: font and colour tables, character and
// paragraph formatting, paragraphs, table rows, PNG and JPEG pictures,
// Unicode escapes and \'hh bytes in the code page of the run's font (GBK for
// the Chinese fonts, the document's \ansicpg otherwise, 936 when it names
// none; bytes in a Western font that all pair into GBK characters are read as
// GBK). Destinations it does not show (style sheet, document information,
// field instructions, {\* ...} groups) are skipped.
//
// The reader works with an explicit group stack and never recurses, so any
// depth of nesting is safe; input that breaks off or is not well-formed gives
// what could be read up to the fault. It needs no GUI application.
#pragma once

#include "platform/rtfmodel.h"

#include <QByteArray>
#include <QStringView>

namespace platform::rtf {

// True when the text begins (after white space) with "{\rtf".
bool isRtf(QStringView text);

// Parses an RTF text. Characters above U+007F in the text are taken as the
// characters they are.
Document read(QStringView rtf);
// Parses RTF bytes (a file): bytes above 0x7F in the text are bytes of the
// code page in force, as if written \'hh.
Document read(const QByteArray &rtf);

} // namespace platform::rtf

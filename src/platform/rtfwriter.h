// Writing the body model as RTF in the line layout of the old rich-text box,
// which the RTF-to-HTML conversion reads line by line:
//
//   line 0   {\rtf1\ansi\ansicpg936... {\fonttbl{\f0\fnil\fcharset134 <name>;}...}
//   line 1   {\colortbl ;\red..\green..\blue..;...}        (only when colours are used)
//   line 2   \viewkind4\uc0\pard...\f0\fs24 first paragraph
//            \par next paragraph           (each paragraph on a line of its own)
//            \trowd...\cellx..\pard\intbl cell\cell ...\cell\row   (one line per row)
//   last     \par }
//
// Chinese characters are written as two lower-case GBK escapes \'hh\'hh;
// characters outside the GBK table, and \ { }, as \uN followed by a space;
// line breaks inside a paragraph as \line. Inside a table row the paragraph
// format of each cell changes word by word (\qc, \li..., no \pard).
// Pictures are kept on their paragraph's line as
// {\pict\pngblip...{}hex}, with a control word on either side so that the
// conversion passes over them without showing their data.
#pragma once

#include "platform/rtfmodel.h"

#include <QString>

namespace platform::rtf {

struct WriteOptions {
    // Font and size of runs that name none.
    QString defaultFont = QStringLiteral("宋体");
    int defaultSizeHalfPoints = 24;
    // A fragment (a selection): an open last paragraph is written without
    // its paragraph mark.
    bool fragment = false;
};

QString write(const Document &doc, const WriteOptions &options = {});

} // namespace platform::rtf

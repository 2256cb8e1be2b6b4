// The stored form of a document body (XZ文件记录.文件内容): the text's UTF-16
// code units, low byte first. Every reader and writer goes through here.
#pragma once

#include <QByteArray>
#include <QString>

namespace documents {

QByteArray EncodeBody(const QString &text);
QString DecodeBody(const QByteArray &bytes);

// Whether a 模板类型 means an HTML body ("HTML" in any letter case); anything
// else (NULL, empty, "RTF") is an RTF body.
bool IsHtmlKind(const QString &templateKind);

// A working copy the program writes for a view (a body's page, its
// pictures). A copy already there is written over in place, not replaced:
// a file replaced or cut short gives its disk blocks back, and on a disk
// that discards freed blocks the writer waits for each discard. Nor is the
// copy forced to the disk: every opening writes it again. False when it
// cannot be written.
bool WriteWorkingCopy(const QString &path, const QByteArray &bytes);
// The page of an HTML body for the document view, as a working copy: UTF-8
// with a byte-order mark, utf-8 declared as its character set.
bool WriteBodyPage(const QString &path, const QString &html);

} // namespace documents

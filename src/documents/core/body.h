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
// pictures), through the one writer of files (platform::ReplacedFile):
// written beside the old one under a short temporary name and put in its
// place whole, so a view still reading the old copy never meets half of the
// new one, and a name as long as the disk holds is written as any other. It
// is not synced to the disk (a sync per file was what an opening waited
// for): every opening writes it again, unless the file there holds those
// bytes already (a body's pictures, opened again). False when it cannot be
// written.
bool WriteWorkingCopy(const QString &path, const QByteArray &bytes);

} // namespace documents

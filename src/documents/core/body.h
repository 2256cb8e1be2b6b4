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

} // namespace documents

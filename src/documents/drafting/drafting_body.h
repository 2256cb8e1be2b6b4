// Document bodies: the stored form (UTF-16LE code units), the pictures an
// HTML body refers to, the table rows a template lets the user repeat, and
// the working files of the HTML folder.
#pragma once

#include "documents/core/body.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace documents::drafting {

// The one conversion of a body to and from XZ文件记录.文件内容.
using documents::DecodeBody;
using documents::EncodeBody;
using documents::IsHtmlKind;

// The src names of the body's pictures (<img src="…">, tags and attributes in
// any letter case), in body order, each once. A name that would leave the
// HTML working folder (absolute, "..", "file:", "http:" or another scheme,
// backslashes) is skipped; a src whose quote is never closed ends the scan.
QStringList BodyPictureNames(QStringView html);

// The path of `relativeName` (which may hold subfolders such as
// "fileimg/a.jpg") inside `folder`, each part matched without regard to
// letter case against what exists; the exact-case path when nothing exists
// yet. Empty when the name would leave the folder.
QString FindInFolderIgnoringCase(const QString &folder, const QString &relativeName);

// A table row the body lets the user insert again (<TR NAME="…">).
struct NamedRow {
    QString name;
    QString head; // the row's head as written: "<TR NAME" … closing quote
    QString row;  // the whole row with its head replaced by "<TR "; empty when unclosed
};
QList<NamedRow> NamedRows(QStringView html);
// The body with a copy of row `row` inserted after the last row whose head is
// `head`; the body unchanged when the head is gone.
QString InsertNamedRow(const QString &html, const NamedRow &row);

// Fills "《编号自动生成》" with the number.
QString FillNumberPlaceholder(QString html, const QString &number);

// A plain file name made from a text (a document number, a title): every
// character a file name cannot hold becomes "_".
QString SafeFileName(const QString &text);

// Writes an HTML body as a working file (UTF-8, charset declared) into the
// folder under a name from the database; returns the path, empty on failure.
QString WriteHtmlWorkingFile(const QString &folder, const QString &fileName, const QString &html);

} // namespace documents::drafting

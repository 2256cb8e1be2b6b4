// The attachments of a sign-report (签报附件情况表): one row per file, kept
// whole in 内容, found by 签报文号 and 文件名.
//
// The drafting windows keep a list of items: files added from disk (a path)
// and stored attachments (the row they came from). A save replaces the
// report's rows by the list inside the saving transaction: a stored item
// keeps exactly its stored bytes, an added file is stored whole; afterwards
// every item is a stored one. An opened stored attachment is a copy of
// exactly its bytes in the work folder "Temp".
#pragma once

#include "common/db.h"

#include <QList>
#include <QString>

namespace common { struct BlobField; }

namespace signreports {

struct AttachmentItem {
    QString text;      // the path of an added file, or the stored 文件名
    qint64 rowId = 0;  // the stored row; 0 for a file added from disk
    bool stored() const { return rowId != 0; }
};

// 文件名 of an item: the text after its last "\" or "/".
QString AttachmentFileName(const QString &text);

// The stored attachments of report `number`, in the order they were stored.
QList<AttachmentItem> LoadAttachments(const db::Db &db, const QString &number);

// "<path>已经添加。" when the path is already an item's text, else "".
QString DuplicateAttachmentMessage(const QList<AttachmentItem> &items, const QString &path);

// Checks that every added file can be read; throws common::FileError (its
// description names the file) for the first that cannot.
void CheckAttachmentFiles(const QList<AttachmentItem> &items);

// Replaces the rows of report `number` by `items` (inside the caller's
// transaction) and turns the items into stored ones: every stored item keeps
// exactly its stored bytes. When a stored item's row is no longer the
// report's (another window saved the report since this list was read),
// throws Refusal with StaleAttachmentsMessage() and the caller's transaction
// must be rolled back: nothing is emptied. Throws common::FileError for a
// file that cannot be read, db::Error for the database.
QString StaleAttachmentsMessage();
void ReplaceAttachments(const db::Db &db, const QString &number, QList<AttachmentItem> &items);

// Opens an item: an added file where it lies, a stored one through a copy in
// the work folder "Temp" (a name leading out of the folder, an empty
// attachment or a file that would run as a program is refused with a
// message). Returns false, having said why, when nothing was opened.
bool OpenAttachment(const db::Db &db, const QString &number, const AttachmentItem &item);

// Writes the whole stored value of `field` into the work folder "Temp" under
// `fileName` (replacing a file of that name) and hands the copy to the
// desktop. A name leading out of the folder, an empty value or a file that
// would run as a program is refused with a message (`shownName` names the
// attachment). Returns false, having said why, when nothing was opened.
bool OpenStoredCopy(const common::BlobField &field, const QString &fileName, const QString &shownName);

} // namespace signreports

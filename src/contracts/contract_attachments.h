// The files kept by the contract attachment window (合同附件): listing,
// uploading a file in 2048-byte pieces, opening a stored file through a copy
// in the work folder, deleting. An upload is one transaction (the row and
// its content, or nothing); names from the database never leave the folder.
#pragma once

#include "common/db.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace contracts {

struct AttachmentRow {
    qint64 id = 0;
    QString contractNo;
    QString name; // 文件名
    QString type; // 文件类型
};

QList<AttachmentRow> ReadAttachments(const db::Db &db, const QString &contractNo);

// The contract number of a contract caption: the text before the first
// blank; nullopt when the caption has none.
std::optional<QString> ContractNoOfCaption(const QString &caption);
QString CaptionWithoutNumberText();

// A chosen file's name split as the window fills its boxes: the text before
// the first "." and the text behind it ("报告.final.doc" → 报告, final.doc);
// no dot: the whole name and no type.
struct SplitName {
    QString name;
    std::optional<QString> type;
};
SplitName SplitFileName(const QString &path);

// The upload checks on the trimmed texts, in order: "请输入文件路径！",
// "请输入文件名！", "请选择文件类型！", then a name or type that would name
// another folder. Empty when the upload may go on.
QString CheckUpload(const QString &path, const QString &name, const QString &type);

// How the pieces of a file are cut: the rest (size mod 2048) first, then the
// whole pieces; the progress values run 1..maximum (maximum = whole + 1).
struct PieceProgress {
    int maximum = 0;
    QList<int> values;
};
PieceProgress PiecesOf(qint64 size);

// Reads the file in its pieces, reporting each piece's progress value, and
// stores the bytes in 合同附件.附件 of row `id` (an empty file leaves it
// NULL). Throws common::FileError when the file cannot be read.
void AppendBlobFromFile(const db::Db &db, qint64 id, const QString &path,
                        const std::function<void(int maximum, int value)> &progress);

// Inserts the row and its content in one transaction; returns the new ID.
// An upload CheckUpload refuses writes nothing and throws common::FileError
// with the check's text.
qint64 UploadAttachment(const db::Db &db, const QString &contractNo, const QString &name, const QString &type,
                        const QString &path, const QString &employeeNo, const QDateTime &now,
                        const std::function<void(int maximum, int value)> &progress = {});

// The work-folder copy of a row: empty when the name would leave the folder.
QString AttachmentCopyPath(const QString &folder, const QString &name, const QString &type);
// Writes the stored file to `path` (WriteFieldToFile); false when there is no
// copy (NULL, 7 bytes or fewer, or a write failure already shown).
bool WriteAttachmentCopy(const db::Db &db, qint64 id, const QString &path);
QString NoCopyText();

bool DeleteAttachment(const db::Db &db, qint64 id);

// Test seam: runs after each stored piece of an upload (a throw undoes it).
void SetUploadPieceHook(std::function<void(int value)> hook);

} // namespace contracts

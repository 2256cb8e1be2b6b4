// The files of an allocation sheet (分摊单表附件): uploaded whole into the
// database while the sheet is saved and unsubmitted, listed by type and
// upload date, opened through a copy in the per-user work folder "附件",
// deleted by their uploader.
#pragma once

#include "common/db.h"
#include "expenses/claim_types.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace expenses::allocation {

// The upload dialog's filter and the only kinds of file the shell is asked
// to open: doc, docx, xls, xlsx, jpg, jpeg, bmp, pdf.
QString UploadFilter();
bool IsAllowedFileType(const QString &fileName);
// The largest file stored (bytes).
constexpr qint64 kMaxFileBytes = 50LL * 1024 * 1024;

struct FileRow {
    qint64 id = 0;
    QString type, name, date, uploader;
};
// The sheet's files by 附件类型, then 上传日期.
QList<FileRow> ListFiles(const db::Db &db, const QString &sheetNo);

struct UploadResult {
    qint64 id = 0;
    Notice notice; // the success message, or why nothing was stored
};
// Stores the file at `path` under the sheet in one transaction, or nothing:
// refused for an unsaved, gone, void or submitted sheet, a file of another
// kind, an empty or unreadable file and one over kMaxFileBytes. The stored
// row keeps the bare file name, the sheet's bill type, the uploader's name
// and job number and `now`.
UploadResult UploadFile(const db::Db &db, const QString &sheetNo, const QString &billType, const QString &path,
                        const ClaimUser &user, const QDateTime &now);

// "您确认要删除\n【name】\n这个附件文件吗？" (question, Yes/No, "系统提示").
Notice DeleteFileQuestion(const QString &name);
// Why the user may not delete the stored file (gone, uploaded by someone
// else: by job number, or by name for rows without one; the sheet already
// submitted or void); empty when allowed.
Notice DeleteFileRefusal(const db::Db &db, qint64 id, const ClaimUser &user);
// Deletes the file after DeleteFileRefusal allowed it (checked again in the
// same transaction); returns the refusal or an empty notice.
Notice DeleteFile(const db::Db &db, qint64 id, const ClaimUser &user);

// Writes the stored file to `folder` under its bare name and returns the
// path, or a refusal (a kind the shell must not open, a name that would
// leave the folder, no stored bytes).
struct OpenResult {
    QString path;
    Notice refusal;
};
OpenResult WriteFileForOpening(const db::Db &db, qint64 id, const QString &folder);

} // namespace expenses::allocation

// The attachments of a draft: listing a stored document's files (as they are
// or as copies for a new draft), the kind's prescribed attachments, writing
// a stored file or template to a work file, and deleting a stored row of an
// unsent draft.
#pragma once

#include "drafting_save.h"

#include "common/db.h"

namespace documents::drafting {

// The draft work folder (<program folder>/Temp/草稿箱), made when missing.
QString DraftWorkFolder();

// The attachments of document `documentId`. listOnly: stored rows as they
// are. Otherwise each file is written into the work folder (copies with the
// same name get distinct work files) and listed as a new file of a new draft.
QList<AttachmentRow> ListAttachments(const db::Db &db, qint64 documentId, bool listOnly, const QString &workFolder);

// The prescribed attachments of a kind, as "请编辑…文件" rows.
QList<AttachmentRow> LoadAttachmentTemplates(const db::Db &db, const QString &kindCode, const QString &workFolder);

// Writes a stored attachment (or, with fromTemplate, a template's sample
// file) to `path`. False for a missing or empty file.
bool DownloadAttachment(const db::Db &db, qint64 id, const QString &path, bool fromTemplate);

// Deletes the stored row `attachmentId` when it belongs to `documentId` and
// that document is an unsent draft; returns whether a row went.
bool DeleteStoredAttachment(const db::Db &db, qint64 documentId, qint64 attachmentId);

// The message of a prescribed attachment that cannot be deleted.
inline const QString PrescribedNotDeletableText = QStringLiteral("您所选要删除的附件是文件规定要有的附件，不能删除");

// The count label text ("3件").
// The file filter of the attachment open dialogs.
inline const QString DraftAttachmentFilter = QStringLiteral(
    "所有文件 (*);;Word文件 (*.doc *.docx);;Excel文件 (*.xls *.xlsx);;图片文件 (*.jpg *.jpeg *.bmp);;多媒体文件 (*.avi *.mp3 *.mp4)");

inline QString AttachmentCountText(qsizetype n) { return QString::number(n) + QStringLiteral("件"); }

} // namespace documents::drafting

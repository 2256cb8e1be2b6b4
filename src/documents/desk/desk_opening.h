// Opening a document from the desk's lists: the step captions of the user's
// routing row, the read mark of notices and announcements, the viewing
// record of finished documents, the body and attachments of the views and
// the revision copies of attachments. No widgets.
#pragma once

#include "documents/core/desk_record.h"

#include "common/db.h"

#include <QList>
#include <QString>
#include <optional>

namespace documents::desk {

// The list kind of the main view's tag ("通知", "公告", "审批", "传阅", "查询").
enum class StepList { Notice, Announcement, Approval, Circulation };

// What the user's routing step asks, as the main view shows it.
struct StepCaptions {
    QString task;      // Label1(66)
    QString bodyLine;  // Label1(73)
    QString action;    // Label1(53): 阅处, 回复, 审批, 盖章
    QString opinion;   // Label1(9)
    bool tabs = true;  // 流转环节 and 审阅情况 shown
    bool auxiliary = false;
};
StepCaptions CaptionsForStep(StepList list, const DeskFileRecord &r);

// Marks the user's row of a notice or announcement as opened (the reader's
// job number, as decisions write it). Nothing when the row is gone.
void MarkRead(const db::Db &db, qint32 routingRowId, const QString &employeeNo, const QString &employeeName);

// Records the first look at a finished document; true when this was the
// first one (the unread count goes down).
bool RecordFirstLook(const db::Db &db, qint32 documentId);

// The kind caption of the processed view.
QString KindCaption(const DeskFileRecord &r);

// A document's body and header names.
struct DocumentBody {
    QString content;        // 文件内容 as text
    QString editableCopy;   // 文件修改内容
    bool hasEditableCopy = false;
    QString departmentName; // "" when the department is missing
    QString drafterName;
};
// nullopt when the document no longer exists.
std::optional<DocumentBody> ReadDocumentBody(const db::Db &db, qint64 documentId);
// The text of a stored body (UTF-16LE bytes, or text as stored).
QString BodyText(const QVariant &stored);

// Attachments of a document (originals only, or all).
struct AttachmentRow {
    qint64 id = 0;
    QString title, extension;
    std::optional<qint64> originalId, revisionId;
    QString fileName() const { return title + QLatin1Char('.') + extension; }
};
QList<AttachmentRow> ReadAttachments(const db::Db &db, qint64 documentId, bool originalsOnly);

// The revision copy of an attachment: the existing one when there is one,
// else a new copy, inserted and linked in one transaction. Returns its id
// (0 when the original is gone).
qint64 MakeRevisionCopy(const db::Db &db, qint64 originalId, const QString &employeeNo);

// Writes the body's pictures into the HTML working folder (names through
// safeChildPath; a name that would leave the folder is skipped). Returns the
// number of pictures written.
int WriteBodyPictures(const db::Db &db, qint64 documentId, const QString &htmlFolder);

// A body prepared for the browser: UTF-8 with its charset, scripts removed.
QString SafeBodyHtml(const QString &html);

} // namespace documents::desk

// The desk's other routing actions on a document: storing an edited body,
// writing a document's pictures beside the HTML template, sending and
// deleting drafts from the desk lists, withdrawing a document, taking back an
// opinion and changing a result. Each action that writes several rows runs
// in one transaction and checks, inside it, what offering it checked.
#pragma once

#include "routing_engine.h"

#include "documents/core/desk_actions.h"

#include "common/db.h"

#include <QDateTime>
#include <QString>

namespace documents::routing {

// 正文修改内容保存: stores the body (the view's HTML, or the RTF text) in
// both body columns. An empty body (nothing loaded) is never stored.
bool SaveEditedBody(const db::Db &db, qint64 documentId, const QString &body);

// 下载文件图片: writes the document's pictures (XZ文件记录图片) under
// `templateFolder` by their ImageName (one subfolder at most, "\" or "/" as
// separator; a name leading elsewhere is skipped). A picture that `bodyHtml`
// refers to in another letter case is written under that spelling as well.
// Returns the number of pictures written.
int WriteDocumentPictures(const db::Db &db, qint64 documentId, const QString &templateFolder,
                          const QString &bodyHtml = QString());
// The path of an ImageName inside the folder; empty when it would leave it.
QString PicturePath(const QString &templateFolder, const QString &imageName);

// Sending a draft from the desk's drafts or query list.
struct DeskSendResult {
    bool sent = false;
    QString message; // shown already; kept for the caller's record
};
// 发送草稿: only a draft still unsent (checked in the transaction); the
// placeholders are filled from the stored draft. `withRecipient` fills the
// four recipient placeholders from 收件岗位.
DeskSendResult 发送草稿(const db::Db &db, qint64 documentId, bool withRecipient = true);
// The same with what the desk read: its path (an empty one is refused with
// the no-path message), its naming of the recipient post and its freezing
// of the filled body.
DeskSendResult 发送草稿(const db::Db &db, qint64 documentId, const DraftSendInput &input);
inline DeskSendResult SendDraftFromDesk(const db::Db &db, qint64 documentId, bool withRecipient = true)
{
    return 发送草稿(db, documentId, withRecipient);
}

// 删除草稿: after the question, deletes an unsent draft with its
// attachments, path and pictures in one transaction. True when deleted.
bool 删除草稿(const db::Db &db, qint64 documentId);
inline bool DeleteDraft(const db::Db &db, qint64 documentId) { return 删除草稿(db, documentId); }

// 文件撤回 (Label2_Click): asks, then withdraws the document: 撤销, dates,
// ended; its pending rows go. Checked at the click: still in flow, not
// withdrawn, and with the withdrawal restriction set, no step answered
// (wherever the view was opened from).
bool WithdrawDocument(const db::Db &db, qint64 documentId, const QString &title);

// Where a recall was started from.
enum class RecallSource { Reviewed, Query };

// 重新审阅 (Label4_Click): takes back the user's answer at `step`
// (auxiliary number `aux`). Checked at the click: not withdrawn and
// CanReReview. A main step of a multi-stage document removes the later
// steps; a single-stage document keeps the other approvers' rows. The
// document is reopened (是否结束 0, 结束日期 NULL). Returns true when done
// (the caller then asks "是否要立即重新审阅？").
bool RecallOpinion(const db::Db &db, const Approver &user, qint64 documentId, int step, int aux, RecallSource source);

// The result-change panel (Label5_Click 0..2) on the user's answered row.
enum class ResultChange { Agree = 0, Disagree = 1, Read = 2 };
// Returns true when written (the caller hides the panel and refreshes).
bool ChangeResult(const db::Db &db, const Approver &user, qint64 routingRowId, ResultChange change,
                  const QString &opinion, bool opinionRequiredForRead = false);

} // namespace documents::routing

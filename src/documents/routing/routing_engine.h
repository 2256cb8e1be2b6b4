// The routing engine of official documents: the decisions a holder of a
// routing step takes on the desk (approve, reject, end a review, stamp or
// refuse the seal), the opinion save and look-back request, and the tests
// the desk asks before offering an action.
//
// In: the document, the acting approver (job number, name, approver posts
// with the delegating ones) and the server's time. Out: whether the action is
// over, with its messages shown through the dialog seam. No window state
// crosses this interface.
//
// Every decision runs in one transaction that first takes the document's
// routing lock, so decisions on one document queue; the checks (withdrawn,
// own rows still pending, added reviewers, pending count, next step, seal
// row) are made again inside it.
#pragma once

#include "documents/core/body.h"

#include "common/db.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace documents::routing {

// The user acting on a routing step.
struct Approver {
    QString jobNo;     // 工号: written as 查阅人 and CzyDH
    QString name;      // 姓名
    QStringList posts; // the user's posts and the posts delegating to them

    // The session user with the desk's approver posts (ApproverPosts).
    static Approver fromSession(const db::Db &db);
};

// What a decision is asked with.
struct DecisionRequest {
    qint64 documentId = 0;
    qint64 routingRowId = 0; // the user's row the desk opened (0: any pending row of the user)
    QString opinion;         // Text1 / Text9 as typed
    bool askLookBack = false; // 要求回看审阅情况
    // The live body of the view for stamping: the HTML (typed values
    // included) or, for an RTF body, its RTF text. Empty: the stored body.
    QString liveBody;
};

// The outcome of a decision: Done = the action is over (the desk takes the
// entry out of its list and stores an editable body); NotDone = nothing was
// decided and the document stays open for another try.
enum class Outcome { Done, NotDone };

// 审批同意.
Outcome Approve(const db::Db &db, const Approver &user, const DecisionRequest &req);
// 审批不同意.
Outcome Reject(const db::Db &db, const Approver &user, const DecisionRequest &req);
// 审阅结束处理: the reply of the user's rows; a main step also moves the routing on.
Outcome EndReview(const db::Db &db, const Approver &user, const DecisionRequest &req);

// 保存意见: stores the opinion in the user's pending row without deciding it.
// False (and the user told) when the row was decided meanwhile.
bool SaveOpinion(const db::Db &db, const Approver &user, qint64 documentId, qint64 routingRowId,
                 const QString &opinion, const QString &heading = QStringLiteral("回复意见："));

// 要求回看处理: asks every answered row of the document to look again.
void 要求回看处理(const db::Db &db, qint64 documentId, const QDateTime &now);
inline void RequestLookBack(const db::Db &db, qint64 documentId, const QDateTime &now) { return 要求回看处理(db, documentId, now); }

// 文件撤销: true when the document is withdrawn or no longer exists.
bool 文件撤销(const db::Db &db, qint64 documentId);
inline bool IsWithdrawn(const db::Db &db, qint64 documentId) { return 文件撤销(db, documentId); }
// 查询是否已经审批: whether any routing row of the document was answered.
bool HasAnswers(const db::Db &db, qint64 documentId);
// 查询撤销设置: the '文件撤回' setting (值 = 1) restricts withdrawal to
// documents no step has answered.
bool WithdrawalRestricted(const db::Db &db);
// 可以重新审阅: whether the user may still take back the opinion given at
// step `step` (auxiliary number `aux`).
bool 可以重新审阅(const db::Db &db, int step, qint64 documentId, int aux);
inline bool CanReReview(const db::Db &db, int step, qint64 documentId, int aux) { return 可以重新审阅(db, step, documentId, aux); }
// 单级审批同意: no main-recipient row of the document disagreed.
bool 单级审批同意(const db::Db &db, qint64 documentId);
inline bool SingleStageAgreed(const db::Db &db, qint64 documentId) { return 单级审批同意(db, documentId); }
// 添加审阅人是否回复: no auxiliary row the user added at `step` is pending.
bool 添加审阅人是否回复(const db::Db &db, qint64 documentId, int step, const QString &jobNo);
inline bool AddedReviewersAnswered(const db::Db &db, qint64 documentId, int step, const QString &jobNo) { return 添加审阅人是否回复(db, documentId, step, jobNo); }
// 获取本人辅审主流程: the distinct step numbers of the user's auxiliary rows.
QList<int> 获取本人辅审主流程(const db::Db &db, qint64 documentId, const QStringList &posts);
inline QList<int> OwnAuxiliarySteps(const db::Db &db, qint64 documentId, const QStringList &posts) { return 获取本人辅审主流程(db, documentId, posts); }
// ContractFinish: passes an ended contract-bound document's outcome to
// 合同信息. Failures are ignored (the document keeps its outcome).
void ContractFinish(const db::Db &db, qint64 documentId, const QDateTime &now);

// Messages.
QString WithdrawnText();        // "对不起，拟稿人已经撤回这个文件，无需再审批这个文件。"
QString DecidedMeanwhileText(); // the user's step was decided by someone else meanwhile
// The user's step is no longer pending: withdrawn by the drafter, or decided
// by someone else meanwhile.
QString NotPendingText(const db::Db &db, qint64 documentId);
// "对不起，上一步的审批人已经收回这个文件重新审阅，您暂时无需审批这个文件。"
QString TakenBackText();
// Whether the user's step (`routingRowId`, 0: any of the user's rows) is gone
// from the document because the approver before took it back (重新审阅).
bool StepTakenBack(const db::Db &db, const Approver &user, qint64 documentId, qint64 routingRowId);
// Why the user's step is no longer pending: withdrawn by the drafter, taken
// back by the approver before, or decided by someone else meanwhile.
QString StepGoneText(const db::Db &db, const Approver &user, qint64 documentId, qint64 routingRowId);
QString SealWaitText();         // "对不起由于系统设置原因，你暂时无法完成审批"

// 加盖印章 on a text: replaces the first seal-position placeholder of an HTML
// body ("GZimgdiv" and "印章位置.yzwz") by the seal picture's name. Returns
// the body unchanged when it holds no seal position.
QString PlaceSeal(const QString &html, const QString &sealNumber, bool *placed = nullptr);

// Bodies are stored as UTF-16LE bytes.
inline QByteArray BodyBytes(const QString &text) { return EncodeBody(text); }
inline QString BodyText(const QByteArray &bytes) { return DecodeBody(bytes); }
inline bool IsHtmlBody(const QString &bodyKind) { return IsHtmlKind(bodyKind); }

} // namespace documents::routing

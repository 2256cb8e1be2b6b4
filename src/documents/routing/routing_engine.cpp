/*
 * Carries a reviewer's decision on a routed document (approval, rejection, end of review, seal)
 * into the routing rows in XZ文件流转情况 and the document record in XZ文件记录. Approve, Reject and
 * EndReview share one shape: checks and questions to the user come first, outside a transaction;
 * then runDecision opens one in which recheck locks the document and reads everything again before
 * anything is written. What was read in the first pass serves only for messages, saved opinions
 * and the seal question. Once the user's rows are answered, the document gets its next path step,
 * a seal step or its end. After the commit, the linked contract is updated if the document has
 * ended.
 */
#include "routing_engine.h"

#include "documents/core/approver_posts.h"
#include "documents/core/routing_batch.h"
#include "documents/core/routing_seal.h"
#include "common/lookups.h"
#include "common/numbering.h"
#include "common/session.h"
#include "platform/ui.h"
#include "richtext/rtf2html.h"

#include <optional>

namespace documents::routing {

namespace {

// A decision that stops inside its transaction: rolled back, the text shown.
struct Stop {
    // Thrown from inside a transaction to leave it with a message and an outcome for the caller.
    // It has no std::exception base, so runDecision can tell it apart from a real failure.
    Stop(QString t, Outcome o, int f = ui::vbOKOnly, QString ti = QString())
        : text(std::move(t)), outcome(o), flags(f), title(std::move(ti)) {}
    QString text;
    Outcome outcome = Outcome::NotDone;
    int flags = ui::vbOKOnly;
    QString title;
};

// Snapshot of one document record. The first pass and the transaction each read their own, because
// the record can change while a message box is open.
struct DocState {
    qint64 id = 0;
    QString sealName;
    QString routingKind; // "单级" or "多级"
    QString bodyKind;
    bool notice = false;
    bool announcement = false;
    bool approval = false;
    bool withdrawn = false;
    // Any value other than 单级, an empty one included, takes the multi-stage path.
    bool singleStage() const { return routingKind == QStringLiteral("单级"); }
    bool noticeLike() const { return notice || announcement; }
};

// One unanswered routing row of the user. An aux above 0 marks the row of an added reviewer, whose
// answer neither moves the document on nor ends it.
struct OwnRow {
    qint64 id = 0;
    int step = 0;
    int aux = 0;
    bool main = false;
    bool seal = false;
};

QString inList(int n) { return common::Placeholders(n); }

// The posts go behind the parameters already there, so the IN list must be the last placeholder
// group in the SQL. With {57} and posts A and B the bound values are 57, A, B.
db::Params withPosts(db::Params params, const QStringList &posts)
{
    for (const QString &p : posts)
        params << p;
    return params;
}

std::optional<DocState> readDoc(const db::Db &db, qint64 id)
{
    const auto r = db.queryOne(QStringLiteral("SELECT UniqueID, 印章名称, 流转类型, 模板类型, 是否通知, 是否公告, 审批文件, 撤销日期"
                                              " FROM XZ文件记录 WHERE UniqueID = ?"),
                               {id});
    if (!r)
        return std::nullopt;
    DocState d;
    d.id = id;
    d.sealName = r->str(QStringLiteral("印章名称")).trimmed();
    d.routingKind = r->str(QStringLiteral("流转类型")).trimmed();
    d.bodyKind = r->str(QStringLiteral("模板类型"));
    d.notice = r->flag(QStringLiteral("是否通知"));
    d.announcement = r->flag(QStringLiteral("是否公告"));
    d.approval = r->flag(QStringLiteral("审批文件"));
    // Withdrawal has no flag of its own here: a filled 撤销日期 is the sign.
    d.withdrawn = !r->isNull(QStringLiteral("撤销日期"));
    return d;
}

// The user's pending rows of the document, main rows first.
QList<OwnRow> ownPendingRows(const db::Db &db, qint64 docId, const QStringList &posts)
{
    QList<OwnRow> out;
    // Without posts no row can be the user's, and the IN list below would have nothing in it.
    if (posts.isEmpty())
        return out;
    // The order matters because actingRow takes the first row when no row was named. Rows (step 1,
    // aux 0), (step 3, aux 1) and (step 2, aux 0) come out as step 2, step 1, step 3: rows without
    // an added order first, among them the highest step, and the lowest UniqueID on a tie.
    const auto rows = db.query(QStringLiteral("SELECT UniqueID, 顺序, 附加顺序, 是否主送, 盖章环节 FROM XZ文件流转情况"
                                              " WHERE 文件ID = ? AND 回复日期 IS NULL AND 岗位 IN (%1)"
                                              " ORDER BY COALESCE(附加顺序, 0), 顺序 DESC, UniqueID")
                                   .arg(inList(posts.size())),
                               withPosts({docId}, posts));
    for (const auto &r : rows) {
        OwnRow o;
        o.id = r.toLong(QStringLiteral("UniqueID"));
        o.step = r.toInt(QStringLiteral("顺序"));
        o.aux = r.toInt(QStringLiteral("附加顺序"));
        o.main = r.flag(QStringLiteral("是否主送"));
        o.seal = r.flag(QStringLiteral("盖章环节"));
        out << o;
    }
    return out;
}

// The row the user acts on: the one the desk opened when it is still pending.
std::optional<OwnRow> actingRow(const QList<OwnRow> &own, qint64 wanted)
{
    if (own.isEmpty())
        return std::nullopt;
    // Zero means the caller named no row, so the sort order of ownPendingRows chooses.
    if (wanted == 0)
        return own.first();
    for (const OwnRow &o : own)
        if (o.id == wanted)
            return o;
    // A named row that is no longer pending is not replaced by another one; otherwise an opinion
    // written for one step could be stored on a different step.
    return std::nullopt;
}

// The lock key carries the document id, for example XZ文件流转情况|57, so decisions on the same document
// share a key and those on different documents do not.
void lockDocument(const db::Db &db, qint64 docId)
{
    common::LockNumberSeries(db, QStringLiteral("XZ文件流转情况|") + QString::number(docId));
}

void show(const Stop &s)
{
    if (!s.text.isEmpty())
        ui::MsgBox(s.text, s.flags, s.title);
}

// Runs a decision's transaction. A Stop rolls back and shows its text;
// a failure rolls back and shows the batch's failure text.
std::optional<Outcome> runDecision(const db::Db &db, const std::function<void()> &fn,
                                   const std::function<QString(const std::exception &)> &failureText = BatchFailureText)
{
    // The messages are shown in the handlers, after the transaction has been left, so it is not
    // held open while the user reads.
    try {
        db.transaction(fn);
        // An empty result means the work went through and the caller may go on. A value means the
        // decision did not take effect, and the caller returns it unchanged.
        return std::nullopt;
    } catch (const Stop &s) {
        show(s);
        return s.outcome;
    } catch (const std::exception &e) {
        ShowRoutingFailure(failureText(e));
        return Outcome::NotDone;
    }
}

// The checks every decision repeats inside its transaction: the document
// is there and not withdrawn, and the acting row is still pending.
OwnRow recheck(const db::Db &db, const Approver &user, const DecisionRequest &req, DocState *doc)
{
    // The lock comes before the reads. Taken after them, another decision could still change the
    // rows between this check and the writes that rely on it.
    lockDocument(db, req.documentId);
    const auto d = readDoc(db, req.documentId);
    // A document whose record is gone is treated like a withdrawn one. The outcome is Done
    // although nothing was decided, since nothing is left for the user to decide.
    if (!d || d->withdrawn)
        throw Stop{WithdrawnText(), Outcome::Done};
    *doc = *d;
    const auto row = actingRow(ownPendingRows(db, req.documentId, user.posts), req.routingRowId);
    if (!row)
        throw Stop{StepGoneText(db, user, req.documentId, req.routingRowId), Outcome::Done};
    return *row;
}

// The withdrawn document: the user's pending rows go, the list is tidied.
Outcome handleWithdrawn(const db::Db &db, const Approver &user, qint64 docId)
{
    ui::MsgBox(WithdrawnText(), ui::vbOKOnly);
    if (!user.posts.isEmpty())
        db.exec(QStringLiteral("DELETE FROM XZ文件流转情况 WHERE 文件ID = ? AND 回复日期 IS NULL AND 岗位 IN (%1)")
                    .arg(inList(user.posts.size())),
                withPosts({docId}, user.posts));
    return Outcome::Done;
}

// Answers all pending rows the user's posts hold on the document, not just the acting one: a user
// holding posts A and B, both pending, answers both with the same text. Without a value in agreed,
// 是否同意 is left as it is. The posts must not be empty; recheck ensures that, as it finds no row
// without them.
void decideOwnRows(RoutingBatch &batch, const Approver &user, qint64 docId, const QString &text, const QDateTime &now,
                   std::optional<int> agreed)
{
    if (agreed)
        batch.add(QStringLiteral("UPDATE XZ文件流转情况 SET 回复内容 = ?, 回复日期 = ?, 是否查阅 = 1, 查阅人 = ?, 是否同意 = ?"
                                 " WHERE 文件ID = ? AND 回复日期 IS NULL AND 岗位 IN (%1)")
                      .arg(inList(user.posts.size())),
                  withPosts({text, now, user.jobNo, *agreed, docId}, user.posts));
    else
        batch.add(QStringLiteral("UPDATE XZ文件流转情况 SET 回复内容 = ?, 回复日期 = ?, 是否查阅 = 1, 查阅人 = ?"
                                 " WHERE 文件ID = ? AND 回复日期 IS NULL AND 岗位 IN (%1)")
                      .arg(inList(user.posts.size())),
                  withPosts({text, now, user.jobNo, docId}, user.posts));
}

// Without a value in agreed the document ends with no verdict written, which differs from 0, the
// rejection.
void endDocument(const db::Db &db, qint64 docId, const QDateTime &now, std::optional<int> agreed)
{
    if (agreed)
        db.exec(QStringLiteral("UPDATE XZ文件记录 SET 是否结束 = 1, 结束日期 = ?, 是否同意 = ? WHERE UniqueID = ?"),
                {now, *agreed, docId});
    else
        db.exec(QStringLiteral("UPDATE XZ文件记录 SET 是否结束 = 1, 结束日期 = ? WHERE UniqueID = ?"), {now, docId});
}

// The next path step after `step` (multi-stage), delivered as one row.
bool deliverNextStep(const db::Db &db, qint64 docId, int step, const QDateTime &now)
{
    // Step numbers may have gaps: after step 2 on a path 1, 2, 5 the next step is 5. A false
    // result means the path is used up, and the callers then seal or end the document.
    const auto next = db.queryOne(QStringLiteral("SELECT 部门, 岗位, 顺序, 是否主送 FROM XZ文件流转路径"
                                                 " WHERE 文件ID = ? AND 顺序 > ? ORDER BY 顺序, UniqueID LIMIT 1"),
                                  {docId, step});
    if (!next)
        return false;
    // A step already delivered (a decision of a parallel row got there
    // first) is not delivered twice.
    const auto there = db.scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ? AND 顺序 = ?"
                                                " AND 岗位 = ? AND COALESCE(附加顺序, 0) = 0 AND COALESCE(盖章环节, 0) = 0"),
                                 {docId, next->toInt(QStringLiteral("顺序")), next->str(QStringLiteral("岗位"))});
    // True here as well, because the document still has a step ahead of it and must not be ended.
    // Rows of added reviewers and seal rows are left out of the count, so they do not pass for the
    // delivery of the step.
    if (there.toLongLong() > 0)
        return true;
    db.exec(QStringLiteral("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 是否主送, 是否查阅, 送达时间)"
                           " VALUES (?, ?, ?, ?, ?, 0, ?)"),
            {docId, next->str(QStringLiteral("部门")), next->str(QStringLiteral("岗位")), next->toInt(QStringLiteral("顺序")),
             next->toInt(QStringLiteral("是否主送")), now});
    return true;
}

// Counts unanswered rows of every kind and every post. To learn whether others are still due, the
// user's own rows must be answered first.
qint64 pendingCount(const db::Db &db, qint64 docId)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ? AND 回复日期 IS NULL"), {docId})
        .toLongLong();
}

// Whether ending this document asks for its seal step: it carries a seal,
// it is no notice or announcement (those get the seal first, when sent),
// and it has no seal row yet.
bool sealAtEnd(const db::Db &db, const DocState &d)
{
    return !d.sealName.isEmpty() && !d.noticeLike() && !HasSealRow(db, d.id);
}

// Whether the document would reach its end with this decision, as far as
// can be seen before the transaction (for asking the missing-seal question
// before anything is locked).
bool wouldEnd(const db::Db &db, const Approver &user, const DocState &d, int step)
{
    // On a multi-stage path only a later step keeps the document open; other pending rows do not
    // matter.
    if (!d.singleStage()) {
        return !db.queryOne(QStringLiteral("SELECT 顺序 FROM XZ文件流转路径 WHERE 文件ID = ? AND 顺序 > ? LIMIT 1"),
                            {d.id, step});
    }
    // The user's own rows are left out because this decision will answer them all. With A, B and C
    // pending and the user holding A and B, one row remains and the document would not end.
    const auto others = db.scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ? AND 回复日期 IS NULL"
                                                 " AND 岗位 NOT IN (%1)")
                                      .arg(inList(user.posts.size())),
                                  withPosts({d.id}, user.posts));
    return others.toLongLong() == 0;
}

// Result of the check made before the transaction. NotNeeded also covers a decision that did not
// look like the last one, Ignore means the user agreed to end without the seal, and with Wait the
// decision is not carried out.
enum class SealAnswer { NotNeeded, Available, Ignore, Wait };

// Asks the missing-seal question before the transaction when the decision
// would end a document whose seal is missing.
SealAnswer askSeal(const db::Db &db, const Approver &user, const DocState &d, int step)
{
    // The user is asked only if this decision would end the document; earlier reviewers are not
    // troubled with a missing seal.
    if (!sealAtEnd(db, d) || !wouldEnd(db, user, d, step))
        return SealAnswer::NotNeeded;
    if (FindSealInUse(db, d.sealName))
        return SealAnswer::Available;
    if (ui::MsgBox(SealMissingOnApproveText(d.sealName), ui::vbYesNo) == ui::vbYes)
        return SealAnswer::Ignore;
    return SealAnswer::Wait;
}

// At the end of the routing: the seal step, when the document needs one
// and its seal is there; otherwise the end of the document.
void finishOrSeal(const db::Db &db, const DocState &d, SealAnswer answer, const QDateTime &now,
                  std::optional<int> agreed)
{
    if (sealAtEnd(db, d)) {
        if (const auto seal = FindSealInUse(db, d.sealName)) {
            // The document stays open here: its end is written by stampOrRefuse when the seal row
            // is answered. A seal found now is used even if the user had agreed to go on without
            // it.
            RoutingBatch b;
            AddSealStep(b, d.id, *seal, now);
            b.runIn(db);
            return;
        }
        // This also catches the NotNeeded answer of a decision that became the last one only after
        // the question. The Stop rolls back the user's answers too, so the step stays pending and
        // can be decided again.
        if (answer != SealAnswer::Ignore) // the seal went missing after the question
            throw Stop{SealWaitText(), Outcome::NotDone};
    }
    endDocument(db, d.id, now, agreed);
}

bool addedReviewersCheck(const db::Db &db, const Approver &user, qint64 docId, int step)
{
    if (AddedReviewersAnswered(db, docId, step, user.jobNo))
        return true;
    return false;
}

QString addedReviewersText() { return QStringLiteral("您所添加的审阅人还没有全部回复，您暂时还不能做审批处理！"); }

// Stores the picture under the document; one row per picture name.
void storePicture(const db::Db &db, qint64 docId, const QString &imageName, const QByteArray &bytes)
{
    const auto n = db.exec(QStringLiteral("UPDATE XZ文件记录图片 SET Image = ? WHERE FileID = ? AND ImageName = ?"),
                           {bytes, docId, imageName});
    if (n == 0)
        db.exec(QStringLiteral("INSERT INTO XZ文件记录图片 (FileID, ImageName, Image) VALUES (?, ?, ?)"),
                {docId, imageName, bytes});
}

// The body to stamp: the live one when the view gave it, else the stored
// one, as HTML (an RTF body is converted).
QString bodyToStamp(const db::Db &db, const DocState &d, const QString &live, bool *wasRtf)
{
    // The stored 模板类型 decides whether the text is converted, for the live body as well, so a live
    // body has to be in the kind the document is stored in. An empty result tells the caller to
    // leave the body alone.
    QString text = live;
    if (text.isEmpty()) {
        const auto r = db.queryOne(QStringLiteral("SELECT 文件内容 FROM XZ文件记录 WHERE UniqueID = ?"), {d.id});
        if (r)
            text = BodyText(r->bytes(QStringLiteral("文件内容")));
    }
    *wasRtf = !IsHtmlBody(d.bodyKind);
    if (*wasRtf && !text.isEmpty())
        text = richtext::ConvertRtfToHtml(text);
    return text;
}

// 盖章处理 inside the decision's transaction.
void stampOrRefuse(const db::Db &db, const Approver &user, const DocState &d, const QString &opinion, bool stamp,
                   const QString &liveBody, const QDateTime &now)
{
    // A refusal ends the document as not agreed, with the opinion stored both as the reply and as
    // the reason. The return comes before the recipients are delivered, so a refused notice is not
    // sent out.
    if (!stamp) {
        db.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 是否同意 = 0, 回复内容 = ?, 拒绝盖章 = 1, 拒绝原因 = ?, 回复日期 = ?,"
                               " 是否查阅 = 1, 查阅人 = ? WHERE 文件ID = ? AND 盖章环节 = 1 AND 回复日期 IS NULL"),
                {opinion, opinion, now, user.jobNo, d.id});
        db.exec(QStringLiteral("UPDATE XZ文件记录 SET 是否结束 = 1, 结束日期 = ?, 拒绝盖章 = 1, 是否同意 = 0, 盖章人 = ?, 盖章日期 = ?"
                               " WHERE UniqueID = ?"),
                {now, user.jobNo, now, d.id});
        return;
    }
    // The rows are found by the seal flag and not by the user's posts, so the seal step is
    // answered for all who hold it.
    db.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 回复内容 = ?, 拒绝盖章 = 0, 回复日期 = ?, 是否同意 = 1, 是否查阅 = 1, 查阅人 = ?"
                           " WHERE 文件ID = ? AND 盖章环节 = 1 AND 回复日期 IS NULL"),
            {opinion, now, user.jobNo, d.id});
    // For an ordinary document the seal is the last step and ends it. A notice or announcement
    // must stay open, as its recipients get their rows further down.
    if (!d.noticeLike())
        db.exec(QStringLiteral("UPDATE XZ文件记录 SET 是否结束 = 1, 结束日期 = ?, 拒绝盖章 = 0, 是否同意 = 1 WHERE UniqueID = ?"),
                {now, d.id});
    db.exec(QStringLiteral("UPDATE XZ文件记录 SET 盖章日期 = ?, 盖章人 = ? WHERE UniqueID = ?"), {now, user.jobNo, d.id});

    // The body with the seal. A seal gone from the register, or without a
    // picture, leaves the body as stored.
    const auto seal = FindSealAny(db, d.sealName);
    const QByteArray picture = seal ? SealPicture(db, seal->id) : QByteArray();
    if (seal && !picture.isEmpty()) {
        bool wasRtf = false;
        const QString html = bodyToStamp(db, d, liveBody, &wasRtf);
        if (!html.isEmpty()) {
            bool placed = false;
            const QString stamped = PlaceSeal(html, seal->number, &placed);
            // The picture is stored only when the body now refers to it.
            if (placed)
                storePicture(db, d.id, QStringLiteral("fileimg\\") + seal->number + QStringLiteral(".for"), picture);
            // A converted RTF body is written back even when no place for the seal was found, with
            // 模板类型 set in the same statement so that kind and content agree. An HTML body without
            // such a place stays untouched.
            if (placed || wasRtf)
                db.exec(QStringLiteral("UPDATE XZ文件记录 SET 文件内容 = ?, 模板类型 = 'HTML' WHERE UniqueID = ?"),
                        {BodyBytes(stamped), d.id});
        }
    }

    if (!d.noticeLike())
        return;
    // A notice or announcement: the seal came first; now its recipients.
    const auto steps = db.query(QStringLiteral("SELECT 部门, 岗位, 顺序, 是否主送 FROM XZ文件流转路径"
                                               " WHERE 文件ID = ? AND 顺序 >= 0 ORDER BY 顺序, UniqueID"),
                                {d.id});
    // With no recipients there is nobody left to answer, so the document ends at once and without
    // a verdict.
    if (steps.isEmpty()) {
        endDocument(db, d.id, now, std::nullopt);
        return;
    }
    // Single-stage routing reaches all recipients together, multi-stage only the first; the later
    // ones follow through deliverNextStep. For a path 1, 2, 3 that is three rows now, or one row
    // now and step 2 once step 1 is answered.
    const qsizetype n = d.singleStage() ? steps.size() : 1;
    for (qsizetype i = 0; i < n; ++i) {
        const auto &s = steps[i];
        db.exec(QStringLiteral("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 是否主送, 是否查阅, 送达时间)"
                               " VALUES (?, ?, ?, ?, ?, 0, ?)"),
                {d.id, s.str(QStringLiteral("部门")), s.str(QStringLiteral("岗位")), s.toInt(QStringLiteral("顺序")),
                 s.toInt(QStringLiteral("是否主送")), now});
    }
}

void contractFinishQuietly(const db::Db &db, qint64 docId, const QDateTime &now)
{
    ContractFinish(db, docId, now);
}

} // namespace

Approver Approver::fromSession(const db::Db &db)
{
    Approver a;
    a.jobNo = SessionEmployeeNo;
    a.name = SessionEmployeeName;
    // The desk's rule: the user sees a step on the desk exactly when it is theirs here.
    a.posts = ApproverPosts(db, a.jobNo, common::ServerDateTime(db));
    return a;
}

QString WithdrawnText() { return QStringLiteral("对不起，拟稿人已经撤回这个文件，无需再审批这个文件。"); }
QString DecidedMeanwhileText()
{
    return QStringLiteral("这个文件在您这一步的审批已经由他人处理过了，无需再处理。");
}
// Expects that the step is already known not to be pending; it only chooses between the two
// reasons.
QString NotPendingText(const db::Db &db, qint64 documentId)
{
    return IsWithdrawn(db, documentId) ? WithdrawnText() : DecidedMeanwhileText();
}
QString TakenBackText()
{
    return QStringLiteral("对不起，上一步的审批人已经收回这个文件重新审阅，您暂时无需审批这个文件。");
}
// A named row counts as taken back when it no longer exists at all. Without a row id, the test is
// whether the user's posts have any row on the document, answered or not.
bool StepTakenBack(const db::Db &db, const Approver &user, qint64 documentId, qint64 routingRowId)
{
    // Taking an opinion back deletes the later steps' rows; a step decided by
    // someone else keeps its row.
    if (routingRowId != 0)
        return !db.queryOne(QStringLiteral("SELECT 1 FROM XZ文件流转情况 WHERE UniqueID = ?"), {routingRowId});
    if (user.posts.isEmpty())
        return false;
    return !db.queryOne(QStringLiteral("SELECT 1 FROM XZ文件流转情况 WHERE 文件ID = ? AND 岗位 IN (%1)")
                            .arg(inList(user.posts.size())),
                        withPosts({documentId}, user.posts));
}
// Withdrawal is asked first because handleWithdrawn deletes pending rows: a row missing for that
// reason would otherwise be reported as taken back by the previous reviewer.
QString StepGoneText(const db::Db &db, const Approver &user, qint64 documentId, qint64 routingRowId)
{
    if (!IsWithdrawn(db, documentId) && StepTakenBack(db, user, documentId, routingRowId))
        return TakenBackText();
    return NotPendingText(db, documentId);
}
QString SealWaitText() { return QStringLiteral("对不起由于系统设置原因，你暂时无法完成审批"); }

// Agrees to the user's step. A seal row takes a branch of its own, since stamping follows other
// rules than an ordinary opinion.
Outcome Approve(const db::Db &db, const Approver &user, const DecisionRequest &req)
{
    // Server time, read once, so that the reply, the end date and the delivery of the next step
    // carry the same moment.
    const QDateTime now = common::ServerDateTime(db);
    if (IsWithdrawn(db, req.documentId))
        return handleWithdrawn(db, user, req.documentId);
    // Runs outside the decision's transaction, so a decision stopped later does not undo the
    // request.
    if (req.askLookBack)
        RequestLookBack(db, req.documentId, now);

    const auto row = actingRow(ownPendingRows(db, req.documentId, user.posts), req.routingRowId);
    if (!row) {
        ui::MsgBox(StepGoneText(db, user, req.documentId, req.routingRowId), ui::vbOKOnly);
        return Outcome::Done;
    }
    if (!addedReviewersCheck(db, user, req.documentId, row->step)) {
        ui::MsgBox(addedReviewersText(), ui::vbInformation, QStringLiteral("提示"));
        // The step stays pending, but the text already typed is kept for the next attempt.
        SaveOpinion(db, user, req.documentId, row->id, req.opinion);
        return Outcome::NotDone;
    }
    // A blank opinion is stored as 同意; any other text is stored as typed, outer spaces included.
    const QString opinion = req.opinion.trimmed().isEmpty() ? QStringLiteral("同意") : req.opinion;
    const auto doc = readDoc(db, req.documentId);

    if (row->seal) {
        const auto r = runDecision(db, [&] {
            DocState d;
            const OwnRow acting = recheck(db, user, req, &d);
            // When the request names no row, the row is chosen afresh under the lock and need not
            // be the seal row seen before. Stamping on the strength of another row is stopped
            // here.
            if (!acting.seal)
                throw Stop{DecidedMeanwhileText(), Outcome::Done};
            stampOrRefuse(db, user, d, opinion, true, req.liveBody, now);
        }, [](const std::exception &e) { return RoutingErrorText(e); });
        if (r)
            return *r;
        // Does nothing while the document has no end date, as with a notice that has just been
        // sealed and still awaits its recipients.
        ContractFinish(db, req.documentId, now);
        return Outcome::Done;
    }

    const SealAnswer answer = askSeal(db, user, *doc, row->step);
    if (answer == SealAnswer::Wait) {
        ui::MsgBox(SealWaitText(), ui::vbOKOnly);
        return Outcome::NotDone;
    }

    const auto r = runDecision(db, [&] {
        DocState d;
        const OwnRow acting = recheck(db, user, req, &d);
        if (!AddedReviewersAnswered(db, d.id, acting.step, user.jobNo))
            throw Stop{addedReviewersText(), Outcome::NotDone, ui::vbInformation, QStringLiteral("提示")};
        RoutingBatch batch;
        decideOwnRows(batch, user, d.id, opinion, now, 1);
        // Has to run before the rows are counted below; otherwise the user's own rows would still
        // be pending and a single-stage document would never reach its end here.
        batch.runIn(db);
        if (!d.singleStage()) {
            // The next step is tried first, and only a used-up path leads to the seal or the end.
            if (!deliverNextStep(db, d.id, acting.step, now))
                finishOrSeal(db, d, answer, now, 1);
        } else if (pendingCount(db, d.id) == 0) {
            // Reached by the last answer only: of three recipients, the first two leave rows
            // pending and the third finds none.
            finishOrSeal(db, d, answer, now, 1);
        }
    });
    if (r)
        return *r;
    contractFinishQuietly(db, req.documentId, now);
    return Outcome::Done;
}

// A single rejection ends the document for everyone, whether the routing is single-stage or
// multi-stage and whatever others have answered.
Outcome Reject(const db::Db &db, const Approver &user, const DecisionRequest &req)
{
    const QDateTime now = common::ServerDateTime(db);
    if (IsWithdrawn(db, req.documentId))
        return handleWithdrawn(db, user, req.documentId);
    if (req.askLookBack)
        RequestLookBack(db, req.documentId, now);
    // The default text also serves as the reason when a seal is refused without an opinion.
    const QString opinion = req.opinion.isEmpty() ? QStringLiteral("不同意") : req.opinion;

    const auto row = actingRow(ownPendingRows(db, req.documentId, user.posts), req.routingRowId);
    if (!row) {
        ui::MsgBox(StepGoneText(db, user, req.documentId, req.routingRowId), ui::vbOKOnly);
        return Outcome::Done;
    }
    if (!addedReviewersCheck(db, user, req.documentId, row->step)) {
        ui::MsgBox(addedReviewersText(), ui::vbInformation, QStringLiteral("提示"));
        SaveOpinion(db, user, req.documentId, row->id, opinion);
        return Outcome::Done;
    }
    const auto r = runDecision(db, [&] {
        DocState d;
        const OwnRow acting = recheck(db, user, req, &d);
        // Refusing on a seal row is a refusal to stamp. No body is passed, since that branch does
        // not touch it.
        if (acting.seal) {
            stampOrRefuse(db, user, d, opinion, false, QString(), now);
            return;
        }
        if (!AddedReviewersAnswered(db, d.id, acting.step, user.jobNo))
            throw Stop{addedReviewersText(), Outcome::NotDone, ui::vbInformation, QStringLiteral("提示")};
        RoutingBatch batch;
        decideOwnRows(batch, user, d.id, opinion, now, 0);
        batch.runIn(db);
        endDocument(db, d.id, now, 0);
        // Comes after the user's rows were answered: they have a reply date by now and stay as a
        // record, while the unanswered rows of the others go, so the ended document waits for
        // nobody.
        db.exec(QStringLiteral("DELETE FROM XZ文件流转情况 WHERE 文件ID = ? AND 回复日期 IS NULL"), {d.id});
    }, [](const std::exception &e) { return RoutingErrorText(e); });
    if (r)
        return *r;
    contractFinishQuietly(db, req.documentId, now);
    return Outcome::Done;
}

// Closes a review step with a reply but no verdict on the row. Where the document ends here, its
// verdict depends on its kind.
Outcome EndReview(const db::Db &db, const Approver &user, const DecisionRequest &req)
{
    const QDateTime now = common::ServerDateTime(db);
    if (req.askLookBack)
        RequestLookBack(db, req.documentId, now);
    if (IsWithdrawn(db, req.documentId))
        return handleWithdrawn(db, user, req.documentId);
    const auto row = actingRow(ownPendingRows(db, req.documentId, user.posts), req.routingRowId);
    if (!row) {
        ui::MsgBox(StepGoneText(db, user, req.documentId, req.routingRowId), ui::vbOKOnly);
        return Outcome::Done;
    }
    const bool auxiliary = row->aux > 0;
    QString reply = req.opinion;
    // A main recipient must write a reply and wait for added reviewers; anyone else may leave it
    // blank and gets 已审阅.
    if (row->main) {
        if (!AddedReviewersAnswered(db, req.documentId, row->step, user.jobNo)) {
            ui::MsgBox(addedReviewersText(), ui::vbInformation, QStringLiteral("提示"));
            SaveOpinion(db, user, req.documentId, row->id, req.opinion);
            return Outcome::NotDone;
        }
        if (reply.isEmpty()) {
            ui::MsgBox(QStringLiteral("回复内容不能为空"), ui::vbInformation, QStringLiteral("提示"));
            return Outcome::NotDone;
        }
    } else if (reply.trimmed().isEmpty()) {
        reply = QStringLiteral("已审阅");
    }
    // Looks for unanswered added rows at the highest step the document has reached. If that is
    // step 3 and a row with 顺序 3 and 附加顺序 1 has no reply, the main reviewer is held back. It is
    // asked once before the transaction and again inside it.
    const auto pendingAuxAtTop = [&](const db::Db &d) {
        return d.scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ? AND 附加顺序 IS NOT NULL"
                                       " AND 回复日期 IS NULL AND 顺序 IN (SELECT MAX(顺序) FROM XZ文件流转情况 WHERE 文件ID = ?)"),
                        {req.documentId, req.documentId}).toLongLong() > 0;
    };
    const QString auxText = QStringLiteral("您所添加的审阅人还没有回复，您暂时还不能做审阅结束处理！");
    if (row->main && !auxiliary && pendingAuxAtTop(db)) {
        SaveOpinion(db, user, req.documentId, row->id, req.opinion);
        ui::MsgBox(auxText, ui::vbInformation, QStringLiteral("提示"));
        return Outcome::NotDone;
    }

    const auto doc = readDoc(db, req.documentId);
    SealAnswer answer = SealAnswer::NotNeeded;
    // An added reviewer's answer cannot end the document, so the seal question does not arise.
    if (!auxiliary) {
        answer = askSeal(db, user, *doc, row->step);
        if (answer == SealAnswer::Wait) {
            // The reply stays only as a saved opinion.
            SaveOpinion(db, user, req.documentId, row->id, reply);
            return Outcome::NotDone;
        }
    }

    const auto r = runDecision(db, [&] {
        DocState d;
        const OwnRow acting = recheck(db, user, req, &d);
        // Taken from the row read under the lock, which may differ from the earlier one when the
        // request named no row.
        const bool aux = acting.aux > 0;
        if (acting.main && !aux && pendingAuxAtTop(db))
            throw Stop{auxText, Outcome::NotDone, ui::vbInformation, QStringLiteral("提示")};
        RoutingBatch batch;
        decideOwnRows(batch, user, d.id, reply, now, std::nullopt);
        batch.runIn(db);
        // Only the reply is recorded; the path goes on when the main reviewer finishes.
        if (aux)
            return;
        if (!d.singleStage()) {
            if (!deliverNextStep(db, d.id, acting.step, now))
                finishOrSeal(db, d, answer, now, std::nullopt);
            return;
        }
        if (pendingCount(db, d.id) > 0)
            return;
        // The seal is considered before any verdict, as a document that still needs it must not be
        // ended yet.
        if (sealAtEnd(db, d)) {
            finishOrSeal(db, d, answer, now, std::nullopt);
        } else if (d.noticeLike()) {
            // A notice is there to be read, so it counts as agreed once all recipients have
            // answered.
            endDocument(db, d.id, now, 1);
        } else if (d.approval) {
            endDocument(db, d.id, now, SingleStageAgreed(db, d.id) ? 1 : 0);
        } else {
            // No approval was asked for, so 是否同意 is left as it is.
            endDocument(db, d.id, now, std::nullopt);
        }
    });
    if (r)
        return *r;
    contractFinishQuietly(db, req.documentId, now);
    return Outcome::Done;
}

// Keeps the text without a reply date, so the step stays pending and the text can be replaced
// later. The user sees a message either way; false means there was no pending row to write to.
bool SaveOpinion(const db::Db &db, const Approver &user, qint64 documentId, qint64 routingRowId, const QString &opinion,
                 const QString &heading)
{
    int n = 0;
    if (routingRowId != 0) {
        // The test on 回复日期 keeps a late save from overwriting an opinion that was already given.
        n = db.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 回复内容 = ? WHERE UniqueID = ? AND 回复日期 IS NULL"),
                    {opinion, routingRowId});
    } else if (!user.posts.isEmpty()) {
        // Uses the same choice as the decisions, so the text lands on the row a later decision
        // without a row id would pick from the same rows.
        const auto row = actingRow(ownPendingRows(db, documentId, user.posts), 0);
        if (row)
            n = db.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 回复内容 = ? WHERE UniqueID = ? AND 回复日期 IS NULL"),
                        {opinion, row->id});
    }
    if (n == 0) {
        ui::MsgBox(StepGoneText(db, user, documentId, routingRowId), ui::vbOKOnly);
        return false;
    }
    ui::MsgBox(heading + QStringLiteral("已经保存"), ui::vbOKOnly);
    return true;
}

// Touches the answered rows only. An earlier 回看日期 is cleared, so a reviewer who had already looked
// back is asked again.
void 要求回看处理(const db::Db &db, qint64 documentId, const QDateTime &now)
{
    db.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 要求回看日期 = ?, 回看日期 = NULL WHERE 文件ID = ? AND 回复日期 IS NOT NULL"),
            {now, documentId});
}

bool 文件撤销(const db::Db &db, qint64 documentId)
{
    const auto r = db.queryOne(QStringLiteral("SELECT 撤销日期 FROM XZ文件记录 WHERE UniqueID = ?"), {documentId});
    // A missing record counts as withdrawn, in line with recheck.
    return !r || !r->isNull(QStringLiteral("撤销日期"));
}

bool HasAnswers(const db::Db &db, qint64 documentId)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ? AND 回复日期 IS NOT NULL"), {documentId})
               .toLongLong() > 0;
}

bool WithdrawalRestricted(const db::Db &db)
{
    // With several entries of this name the one with the lowest ID counts.
    const auto r = db.queryOne(QStringLiteral("SELECT 值 FROM 系统设置表 WHERE 名称 = ? ORDER BY ID LIMIT 1"),
                               {QStringLiteral("文件撤回")});
    if (!r)
        return false;
    bool ok = false;
    const double v = r->str(QStringLiteral("值")).trimmed().toDouble(&ok);
    // The value is compared as a number: 1, 1.0 and 1 with spaces around it restrict withdrawal,
    // while 2, text, an empty value or a missing entry do not.
    return ok && v == 1.0;
}

// For a main row the step after it must still be unanswered; for an added row, its own step. A
// main row at step 2 passes when step 3 has a pending row, fails when step 3 is fully answered,
// and passes again when step 2 is the highest step there is.
bool 可以重新审阅(const db::Db &db, int step, qint64 documentId, int aux)
{
    const int m = aux != 0 ? step : step + 1;
    if (db.queryOne(QStringLiteral("SELECT UniqueID FROM XZ文件流转情况 WHERE 文件ID = ? AND 顺序 = ? AND 回复日期 IS NULL LIMIT 1"),
                    {documentId, m}))
        return true;
    // The highest-step rule below is for main rows above step 0 only.
    if (aux != 0 || step == 0)
        return false;
    const auto mx = db.scalar(QStringLiteral("SELECT MAX(顺序) FROM XZ文件流转情况 WHERE 文件ID = ?"), {documentId});
    // MAX over no rows gives NULL, which must not be read as step 0.
    return mx.isValid() && !mx.isNull() && mx.toInt() == step;
}

// Looks for a main row with an explicit 0. Rows without a verdict, as EndReview leaves them, do
// not match and so do not count against agreement; with no main rows the result is true.
bool 单级审批同意(const db::Db &db, qint64 documentId)
{
    return db.scalar(QStringLiteral("SELECT COUNT(UniqueID) FROM XZ文件流转情况 WHERE 文件ID = ? AND 是否同意 = 0 AND 是否主送 = 1"),
                     {documentId}).toLongLong() == 0;
}

// True when nothing is outstanding, which includes the case that this user added nobody at the
// step. CzyDH is matched against the job number passed in.
bool 添加审阅人是否回复(const db::Db &db, qint64 documentId, int step, const QString &jobNo)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ? AND 顺序 = ? AND 附加顺序 IS NOT NULL"
                                    " AND 回复日期 IS NULL AND CzyDH = ?"),
                     {documentId, step, jobNo}).toLongLong() == 0;
}

// Steps at which the posts hold an added reviewer's row, answered or not, in ascending order and
// each once.
QList<int> 获取本人辅审主流程(const db::Db &db, qint64 documentId, const QStringList &posts)
{
    QList<int> out;
    if (posts.isEmpty())
        return out;
    const auto rows = db.query(QStringLiteral("SELECT DISTINCT 顺序 FROM XZ文件流转情况 WHERE 文件ID = ? AND 附加顺序 > 0"
                                              " AND 岗位 IN (%1) ORDER BY 顺序")
                                   .arg(inList(posts.size())),
                               withPosts({documentId}, posts));
    for (const auto &r : rows)
        out << r.toInt(QStringLiteral("顺序"));
    return out;
}

// Can be called after every decision: it does nothing until the document has both a contract
// number and an end date. The test on 流转通过 lets the first outcome stand, so a second call changes
// nothing.
void ContractFinish(const db::Db &db, qint64 documentId, const QDateTime &now)
{
    try {
        const auto r = db.queryOne(QStringLiteral("SELECT 是否同意, 对应合同编号 FROM XZ文件记录 WHERE UniqueID = ?"
                                                  " AND 对应合同编号 IS NOT NULL AND 结束日期 IS NOT NULL"),
                                   {documentId});
        if (!r)
            return;
        // Only 1 counts as approval; a document that ended with any other value there marks the
        // contract 审批未通过.
        const bool agreed = r->toInt(QStringLiteral("是否同意")) == 1;
        db.exec(QStringLiteral("UPDATE 合同信息 SET 合同状态 = ?, 流转结束日期 = ?, 流转通过 = ? WHERE 合同编号 = ?"
                               " AND 流转通过 IS NULL"),
                {agreed ? QStringLiteral("审批通过") : QStringLiteral("审批未通过"), now, agreed ? 1 : 0,
                 r->str(QStringLiteral("对应合同编号"))});
    } catch (const std::exception &) {
        // The document keeps its outcome; the contract stays as it was.
    }
}

// Returns the text unchanged, with placed false, unless it holds both the seal block and the
// marker. The placed pointer may be null.
QString PlaceSeal(const QString &html, const QString &sealNumber, bool *placed)
{
    if (placed)
        *placed = false;
    static const QString marker = QStringLiteral("印章位置.yzwz");
    if (!html.contains(QStringLiteral("GZimgdiv"), Qt::CaseInsensitive))
        return html;
    // Unlike the block name above, the marker is matched with case.
    const qsizetype at = html.indexOf(marker);
    if (at < 0)
        return html;
    QString out = html;
    // Only the first marker is replaced. With the number A12, 印章位置.yzwz becomes fileimg/A12.For.
    out.replace(at, marker.size(), QStringLiteral("fileimg/") + sealNumber + QStringLiteral(".For"));
    if (placed)
        *placed = true;
    return out;
}

} // namespace documents::routing

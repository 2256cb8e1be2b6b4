/*
 * Changes a document's state for the desk. The actions that touch several rows follow one pattern:
 * questions are asked first, then runAction opens a transaction, lockDoc takes the document's
 * lock, the state is read again under it, and a thrown OpsStop ends the action before its writes
 * are kept. Asking before the transaction keeps the lock from being held while a message box
 * waits. Three columns of XZ文件记录 (发送日期, 撤销日期, 是否结束) carry the state between actions, and a routing
 * row counts as pending while its 回复日期 is NULL.
 */
#include "routing_ops.h"

#include "documents/core/body.h"
#include "documents/core/freezing.h"
#include "documents/core/routing_batch.h"
#include "documents/core/routing_seal.h"
#include "common/blob.h"
#include "common/lookups.h"
#include "common/numbering.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <optional>

namespace documents::routing {

namespace {

// A refusal inside an action's transaction: rolled back, the text shown.
struct OpsStop {
    // Shown to the user as it stands, so it must be a complete sentence.
    QString text;
};

// Must be called inside the transaction and before the state is read, otherwise two desks could
// both pass the same check. The key holds the document's id, so actions on different documents use
// different keys.
void lockDoc(const db::Db &db, qint64 docId)
{
    common::LockNumberSeries(db, QStringLiteral("XZ文件流转情况|") + QString::number(docId));
}

// Runs an action in one transaction: a refusal shows its text, a failure
// shows number "|" description; both write nothing and answer false.
bool runAction(const db::Db &db, const std::function<void()> &fn)
{
    // OpsStop does not derive from std::exception, so it needs its own handler; without it a
    // refusal would leave this function as an uncaught exception.
    try {
        db.transaction(fn);
        return true;
    } catch (const OpsStop &s) {
        ui::MsgBox(s.text, ui::vbOKOnly);
        return false;
    } catch (const std::exception &e) {
        ShowRoutingFailure(RoutingErrorText(e));
        return false;
    }
}

QString postsIn(int n) { return common::Placeholders(n); }

// The posts go behind the fixed parameters, so the 岗位 IN (...) list has to be the last group of
// placeholders in the statement. With {7, 2} and two posts the order is 7, 2, post, post.
db::Params plusPosts(db::Params params, const QStringList &posts)
{
    for (const QString &p : posts)
        params << p;
    return params;
}

// NULL gives an empty text. A value that does not convert to a date is passed on as its own text,
// so a date column holding free text still shows something.
QString dateText(const QVariant &v, bool withTime)
{
    if (!v.isValid() || v.isNull())
        return QString();
    const QDateTime dt = v.toDateTime();
    if (!dt.isValid())
        return v.toString();
    return withTime ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : dt.date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

bool SaveEditedBody(const db::Db &db, qint64 documentId, const QString &body)
{
    if (body.isEmpty())
        return false;
    // The two columns hold different forms of the same body: 文件修改内容 the text itself, 文件内容 the
    // result of BodyBytes. They are written together so that they cannot drift apart.
    db.exec(QStringLiteral("UPDATE XZ文件记录 SET 文件修改内容 = ?, 文件内容 = ? WHERE UniqueID = ?"),
            {body, BodyBytes(body), documentId});
    return true;
}

QString PicturePath(const QString &templateFolder, const QString &imageName)
{
    // "fileimg\x.for" and "fileimg/x.for" both split into two parts, a folder and a file.
    // "a/b/c.for" gives three and is refused with an empty path.
    QStringList parts = imageName.split(QRegularExpression(QStringLiteral("[\\\\/]")));
    if (parts.size() > 2 || parts.isEmpty())
        return QString();
    QString folder = templateFolder;
    if (parts.size() == 2) {
        const QString sub = platform::safeChildPath(folder, parts[0]);
        if (sub.isEmpty())
            return QString();
        // Asking for a path already creates the subfolder, so that the caller can write the file
        // at once.
        QDir().mkpath(sub);
        folder = sub;
    }
    return platform::safeChildPath(folder, parts.last());
}

int WriteDocumentPictures(const db::Db &db, qint64 documentId, const QString &templateFolder, const QString &bodyHtml)
{
    QDir().mkpath(templateFolder + QStringLiteral("/fileimg"));
    // The names are looked for in the body folded once, position for
    // position (unless folding changes its length: then each search folds).
    const QString folded = bodyHtml.toCaseFolded();
    // A position found in the folded text can be used in bodyHtml only while both have the same
    // length. Folding can lengthen a text ("ß" becomes "ss"), and then mid() would cut out the
    // wrong characters.
    const bool sameLength = folded.size() == bodyHtml.size();
    const auto find = [&](const QString &name, const QString &foldedName, qsizetype from) {
        return sameLength && foldedName.size() == name.size() ? folded.indexOf(foldedName, from)
                                                              : bodyHtml.indexOf(name, from, Qt::CaseInsensitive);
    };
    int written = 0;
    const auto rows = db.query(QStringLiteral("SELECT ID, ImageName, Image FROM XZ文件记录图片 WHERE FileID = ? ORDER BY ID"),
                               {documentId});
    for (const auto &r : rows) {
        const QString name = r.str(QStringLiteral("ImageName"));
        const QByteArray bytes = r.bytes(QStringLiteral("Image"));
        // Contents of 7 bytes or fewer are not written and not counted.
        if (bytes.size() <= 7)
            continue;
        // The stored name is always written, even when the body does not mention it; the spellings
        // found in the body are added to it.
        QStringList spellings{name};
        // The body may spell the name in another letter case ("fileimg/x.For"
        // for the stored "fileimg\x.for"): Linux file names are case-sensitive.
        const QString slashed = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString foldedName = slashed.toCaseFolded();
        // Only the form with "/" is searched for. For the stored "fileimg\x.for" a body with
        // "fileimg/x.For" and "fileimg/X.for" adds both, so three paths are written. Starting
        // again at + 1 makes the search move on after each hit.
        for (qsizetype at = find(slashed, foldedName, 0); at >= 0; at = find(slashed, foldedName, at + 1)) {
            const QString spelt = bodyHtml.mid(at, slashed.size());
            if (!spellings.contains(spelt))
                spellings << spelt;
        }
        // Counts the picture once, however many spellings were written; one successful copy is
        // enough.
        bool any = false;
        for (const QString &s : spellings) {
            const QString path = PicturePath(templateFolder, s);
            if (path.isEmpty())
                continue;
            if (WriteWorkingCopy(path, bytes))
                any = true;
        }
        if (any)
            ++written;
    }
    return written;
}

DeskSendResult 发送草稿(const db::Db &db, qint64 documentId, bool withRecipient)
{
    DraftSendInput input;
    input.withRecipient = withRecipient;
    return 发送草稿(db, documentId, input);
}

// Prepares everything first (path, routing rows, placeholder values) and writes nothing of it
// until the transaction near the end has confirmed that the draft is still unsent. A result with
// sent false and an empty message means that the text was shown elsewhere, by the seal step or by
// runAction.
DeskSendResult 发送草稿(const db::Db &db, qint64 documentId, const DraftSendInput &input)
{
    DeskSendResult out;
    QList<DraftPathStep> path;
    // A path handed in by the caller is used in its given order, so it must already be sorted by
    // 顺序; the multi-stage case below takes its first element as the first step.
    if (input.path) {
        path = *input.path;
    } else {
        for (const auto &r : db.query(QStringLiteral("SELECT 部门, 岗位, 顺序, 是否主送 FROM XZ文件流转路径 WHERE 文件ID = ?"
                                                     " ORDER BY 顺序, UniqueID"),
                                      {documentId}))
            path << DraftPathStep{r.str(QStringLiteral("部门")), r.str(QStringLiteral("岗位")), r.toInt(QStringLiteral("顺序")),
                                  r.toInt(QStringLiteral("是否主送"))};
    }
    const bool withRecipient = input.withRecipient;
    if (path.isEmpty()) {
        out.message = QStringLiteral("您没有设置流转环节，请选择编辑草稿，设置流转环节");
        ui::MsgBox(out.message, ui::vbOKOnly);
        return out;
    }
    const auto doc = db.queryOne(QStringLiteral(
        "SELECT r.文件标题, r.模板类型, r.流转类型, r.印章名称, r.是否通知, r.是否公告, r.拟稿日期, r.到期日期, r.紧急程度,"
        " r.收件岗位, e.姓名, e.英文名, d.职能部门名称, p.岗位名称"
        " FROM XZ文件记录 r LEFT JOIN 员工档案 e ON e.工号 = r.拟稿人"
        " LEFT JOIN 职能部门new d ON d.职能部门编号 = r.部门 LEFT JOIN 岗位信息new p ON p.岗位代号 = r.岗位"
        " WHERE r.UniqueID = ?"),
        {documentId});
    if (!doc) {
        out.message = QStringLiteral("这个文件已经不存在了。");
        ui::MsgBox(out.message, ui::vbOKOnly);
        return out;
    }
    const QString seal = doc->str(QStringLiteral("印章名称")).trimmed();
    const bool noticeLike = doc->flag(QStringLiteral("是否通知")) || doc->flag(QStringLiteral("是否公告"));
    const bool single = doc->str(QStringLiteral("流转类型")).trimmed() == QStringLiteral("单级");
    const bool html = doc->str(QStringLiteral("模板类型")) == QStringLiteral("HTML");
    // One server time serves the delivery of the rows, the send time in the body and 发送日期, so the
    // three agree.
    const QDateTime now = common::ServerDateTime(db);

    RoutingBatch batch;
    // A notice or announcement with a seal starts with the seal step instead of the path's rows.
    // The path must still not be empty, as that was checked above.
    const bool sealFirst = noticeLike && !seal.isEmpty();
    if (sealFirst) {
        if (SetSealStep(db, batch, documentId, seal, true, now) != SealStepOutcome::Added)
            return out;
    } else {
        // A single-stage document goes to all its approvers at once, any other only to the first
        // step. A path of three steps gives three rows for 单级 and one row otherwise.
        const qsizetype n = single ? path.size() : 1;
        // The rows are only queued here; batch.runIn writes them later, under the lock.
        for (qsizetype i = 0; i < n; ++i)
            batch.add(QStringLiteral("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 是否主送, 送达时间) VALUES (?, ?, ?, ?, ?, ?)"),
                      {documentId, path[i].部门, path[i].岗位, path[i].顺序, path[i].是否主送 != 0 ? 1 : 0, now});
    }

    BodyPlaceholderValues v;
    v.title = doc->str(QStringLiteral("文件标题"));
    v.drafter = doc->str(QStringLiteral("姓名"));
    v.draftDate = dateText(doc->value(QStringLiteral("拟稿日期")), false);
    v.sendTime = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    v.drafterEnglish = doc->str(QStringLiteral("英文名"));
    v.deptName = doc->str(QStringLiteral("职能部门名称"));
    v.postName = doc->str(QStringLiteral("岗位名称"));
    v.dueDate = dateText(doc->value(QStringLiteral("到期日期")), false);
    v.urgency = doc->str(QStringLiteral("紧急程度"));
    // Attachments that carry an 原附件ID are left out of the count.
    v.attachmentCount = QString::number(
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件附件 WHERE 行政文件ID = ? AND 原附件ID IS NULL"), {documentId}).toLongLong());
    const QString recipient = doc->str(QStringLiteral("收件岗位"));
    // The caller's naming goes before the lookup in the tables. Without a recipient, or with a
    // post the lookup does not find, the four approver values stay as they were initialised.
    if (withRecipient && !recipient.isEmpty() && input.nameRecipient) {
        const PostNames n = input.nameRecipient(recipient);
        v.approverDept = n.department;
        v.approverPost = n.post;
        v.approver = n.holder;
        v.approverEnglish = n.holderEnglish;
    } else if (withRecipient && !recipient.isEmpty()) {
        // The department is joined strictly and the employee loosely: a vacant post still yields
        // its post and department names, with an empty holder.
        if (const auto p = db.queryOne(QStringLiteral("SELECT p.岗位名称, d.职能部门名称, e.姓名, e.英文名 FROM 岗位信息new p"
                                                      " JOIN 职能部门new d ON p.职能部门代号 = d.职能部门编号"
                                                      " LEFT JOIN 员工档案 e ON p.工号 = e.工号 WHERE p.岗位代号 = ?"),
                                       {recipient})) {
            v.approverDept = p->str(QStringLiteral("职能部门名称"));
            v.approverPost = p->str(QStringLiteral("岗位名称"));
            v.approver = p->str(QStringLiteral("姓名"));
            v.approverEnglish = p->str(QStringLiteral("英文名"));
        }
    }

    const bool ok = runAction(db, [&] {
        lockDoc(db, documentId);
        const auto state = db.queryOne(QStringLiteral("SELECT 发送日期, 文件内容 FROM XZ文件记录 WHERE UniqueID = ?"), {documentId});
        if (!state)
            throw OpsStop{QStringLiteral("这个文件已经不存在了。")};
        // This check under the lock is what stops a second click or a second desk from sending the
        // draft twice and doubling its routing rows.
        if (!state->isNull(QStringLiteral("发送日期")))
            throw OpsStop{QStringLiteral("这个文件已经发送过了，不能再次发送。")};
        // Comes after both refusals and shares the transaction with the UPDATE below, so routing
        // rows and 发送日期 are stored together or not at all.
        batch.runIn(db);
        const QString body = BodyText(state->bytes(QStringLiteral("文件内容")));
        if (html) {
            // Placeholders are filled before freezing, so the frozen copy holds the final values.
            // 文件修改内容 keeps the filled but unfrozen body, 文件内容 gets the frozen one.
            const QString filled = FillBodyPlaceholders(body, v);
            const QString frozen = input.freeze ? input.freeze(filled) : FreezeFormFields(filled);
            db.exec(QStringLiteral("UPDATE XZ文件记录 SET 文件修改内容 = ?, 文件内容 = ?, 是否发送 = 1, 发送日期 = ? WHERE UniqueID = ?"),
                    {filled, BodyBytes(frozen), now, documentId});
        } else {
            // A body that is not HTML gets no placeholder filling and no freezing: its text is
            // copied into 文件修改内容 and 文件内容 stays as it is.
            db.exec(QStringLiteral("UPDATE XZ文件记录 SET 文件修改内容 = ?, 是否发送 = 1, 发送日期 = ? WHERE UniqueID = ?"),
                    {body, now, documentId});
        }
    });
    if (!ok)
        return out;
    out.sent = true;
    // With the seal step first, this function reports no success text of its own and leaves
    // message empty.
    if (!sealFirst) {
        out.message = QStringLiteral("发送成功");
        ui::MsgBox(out.message, ui::vbInformation);
    }
    return out;
}

bool 删除草稿(const db::Db &db, qint64 documentId)
{
    if (ui::MsgBox(QStringLiteral("确认要删除这个文件?"), ui::vbYesNo) != ui::vbYes)
        return false;
    return runAction(db, [&] {
        lockDoc(db, documentId);
        const auto state = db.queryOne(QStringLiteral("SELECT 发送日期 FROM XZ文件记录 WHERE UniqueID = ?"), {documentId});
        if (!state)
            throw OpsStop{QStringLiteral("这个文件已经不存在了。")};
        // The list the user clicked in may be older than the document's state, so 发送日期 decides
        // here and not the list.
        if (!state->isNull(QStringLiteral("发送日期")))
            throw OpsStop{QStringLiteral("这个文件已经发送，不能再删除。")};
        // The dependent rows go before the document row, all in one transaction, so a failure
        // halfway leaves the draft complete.
        db.exec(QStringLiteral("DELETE FROM XZ文件记录图片 WHERE FileID = ?"), {documentId});
        db.exec(QStringLiteral("DELETE FROM XZ文件附件 WHERE 行政文件ID = ?"), {documentId});
        db.exec(QStringLiteral("DELETE FROM XZ文件流转路径 WHERE 文件ID = ?"), {documentId});
        db.exec(QStringLiteral("DELETE FROM XZ文件记录 WHERE UniqueID = ?"), {documentId});
    });
}

bool WithdrawDocument(const db::Db &db, qint64 documentId, const QString &title)
{
    if (ui::MsgBox(QStringLiteral("确认要撤销《") + title + QStringLiteral("》这个文件？"), ui::vbYesNo) != ui::vbYes)
        return false;
    const QDateTime now = common::ServerDateTime(db);
    const bool ok = runAction(db, [&] {
        lockDoc(db, documentId);
        const auto d = db.queryOne(QStringLiteral("SELECT 撤销日期, 是否结束, 发送日期 FROM XZ文件记录 WHERE UniqueID = ?"), {documentId});
        // Has to come before the check of 是否结束: a withdrawal also sets 是否结束 to 1, so in the other
        // order a document already withdrawn would be reported as finished.
        if (!d || !d->isNull(QStringLiteral("撤销日期")))
            throw OpsStop{QStringLiteral("这个文件已经被撤销，不能再撤回。")};
        if (d->toInt(QStringLiteral("是否结束")) != 0 || d->isNull(QStringLiteral("发送日期")))
            throw OpsStop{QStringLiteral("这个文件已经流转结束，不能再撤回。")};
        // Read under the lock, so an answer stored since the view was opened still counts.
        if (WithdrawalRestricted(db) && HasAnswers(db, documentId))
            throw OpsStop{QStringLiteral("这个文件已经有人审批过了，不能再撤回。")};
        db.exec(QStringLiteral("UPDATE XZ文件记录 SET 撤销 = 1, 撤销日期 = ?, 是否结束 = 1, 结束日期 = ? WHERE UniqueID = ?"),
                {now, now, documentId});
        // Answered rows stay as the record of what was decided; only the pending ones go, which
        // takes the document from the approvers still waiting.
        db.exec(QStringLiteral("DELETE FROM XZ文件流转情况 WHERE 文件ID = ? AND 回复日期 IS NULL"), {documentId});
    });
    if (ok)
        ui::MsgBox(QStringLiteral("《") + title + QStringLiteral("》这个文件已撤销"), ui::vbOKOnly);
    return ok;
}

bool RecallOpinion(const db::Db &db, const Approver &user, qint64 documentId, int step, int aux, RecallSource source)
{
    const QString gone = QStringLiteral("对不起，这个文件已经结束或被撤销，不能再重新审批这个文件。");
    // Spares the user the question when the document is already withdrawn. The same state is
    // checked again under the lock, because it can change while the question is open.
    if (IsWithdrawn(db, documentId)) {
        ui::MsgBox(gone, ui::vbOKOnly);
        return false;
    }
    if (ui::MsgBox(QStringLiteral("确认要撤回您原先审批的意见？"), ui::vbYesNo) != ui::vbYes)
        return false;
    // The IN list below needs at least one post.
    if (user.posts.isEmpty())
        return false;
    return runAction(db, [&] {
        lockDoc(db, documentId);
        const auto d = db.queryOne(QStringLiteral("SELECT 撤销日期, 是否结束, 流转类型 FROM XZ文件记录 WHERE UniqueID = ?"), {documentId});
        if (!d || !d->isNull(QStringLiteral("撤销日期")))
            throw OpsStop{gone};
        const bool single = d->str(QStringLiteral("流转类型")).trimmed() == QStringLiteral("单级");
        // In a single-stage document the approvers answer in parallel, so it is enough that it has
        // not ended. Otherwise CanReReview decides from the step and its auxiliary number.
        if (single ? d->toInt(QStringLiteral("是否结束")) != 0 : !CanReReview(db, step, documentId, aux))
            throw OpsStop{QStringLiteral("您后面的审批环节已经审批过，您不能再重新审阅这个文件。")};
        if (aux != 0) {
            // Clearing 回复日期 alone makes the row pending again; the opinion text in 回复内容 is kept.
            // The condition on 回复日期 makes a second recall match no row, which the check of n turns
            // into a refusal.
            const int n = db.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 回复日期 = NULL WHERE 文件ID = ? AND 顺序 = ? AND 附加顺序 = ?"
                                                 " AND 回复日期 IS NOT NULL AND 岗位 IN (%1)").arg(postsIn(user.posts.size())),
                                  plusPosts({documentId, step, aux}, user.posts));
            if (n == 0)
                throw OpsStop{gone};
            // An auxiliary answer leaves the later steps alone and reopens the document only when
            // the recall comes from the query list.
            if (source == RecallSource::Query)
                db.exec(QStringLiteral("UPDATE XZ文件记录 SET 结束日期 = NULL, 是否结束 = 0 WHERE UniqueID = ?"), {documentId});
            // Leaves only the lambda, so what was written is committed.
            return;
        }
        // A main step may be stored with 附加顺序 NULL or 0; COALESCE takes both and keeps the
        // auxiliary rows of the same step out.
        const int n = db.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 回复日期 = NULL WHERE 文件ID = ? AND 顺序 = ?"
                                             " AND COALESCE(附加顺序, 0) = 0 AND 回复日期 IS NOT NULL AND 岗位 IN (%1)")
                                  .arg(postsIn(user.posts.size())),
                              plusPosts({documentId, step}, user.posts));
        if (n == 0)
            throw OpsStop{gone};
        // The later steps of a multi-stage document come again with the next
        // decision; a single-stage document's numbered rows are parallel.
        if (!single)
            db.exec(QStringLiteral("DELETE FROM XZ文件流转情况 WHERE 文件ID = ? AND 顺序 > ?"), {documentId, step});
        // Recalling step 2 of 4 has by now removed the rows of steps 3 and 4; the document is then
        // open again with step 2 pending.
        db.exec(QStringLiteral("UPDATE XZ文件记录 SET 结束日期 = NULL, 是否结束 = 0 WHERE UniqueID = ?"), {documentId});
    });
}

bool ChangeResult(const db::Db &db, const Approver &user, qint64 routingRowId, ResultChange change, const QString &opinion,
                  bool opinionRequiredForRead)
{
    // Blanks alone do not count as an opinion where one is required. Where none is required, they
    // are stored as typed, and only a truly empty text becomes NULL.
    const bool empty = opinion.trimmed().isEmpty();
    if ((change == ResultChange::Disagree || (change == ResultChange::Read && opinionRequiredForRead)) && empty) {
        ui::MsgBox(QStringLiteral("请输入审阅意见"), ui::vbOKOnly);
        return false;
    }
    if (change == ResultChange::Disagree
        && ui::MsgBox(QStringLiteral("确认不同意这个文件？"), ui::vbYesNo) != ui::vbYes)
        return false;
    if (user.posts.isEmpty())
        return false;
    const QDateTime now = common::ServerDateTime(db);
    const QVariant text = opinion.isEmpty() ? QVariant() : QVariant(opinion);
    // Restricting the row to the user's posts makes sure that nobody changes the answer of another
    // post by its row id. The document id found here is also needed for the lock.
    const auto row = db.queryOne(QStringLiteral("SELECT 文件ID, 顺序 FROM XZ文件流转情况 WHERE UniqueID = ? AND 岗位 IN (%1)")
                                     .arg(postsIn(user.posts.size())),
                                 plusPosts({routingRowId}, user.posts));
    if (!row) {
        ui::MsgBox(DecidedMeanwhileText(), ui::vbOKOnly);
        return false;
    }
    const qint64 docId = row->toLong(QStringLiteral("文件ID"));
    const int step = row->toInt(QStringLiteral("顺序"));
    return runAction(db, [&] {
        lockDoc(db, docId);
        // Agree and Read write the same two columns and leave 是否同意 and the document row untouched.
        // The checks for an ended document and for later answers apply only to Disagree.
        if (change != ResultChange::Disagree) {
            db.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 回复内容 = ?, 回复日期 = ? WHERE UniqueID = ?"),
                    {text, now, routingRowId});
            return;
        }
        const auto d = db.queryOne(QStringLiteral("SELECT 是否结束, 流转类型 FROM XZ文件记录 WHERE UniqueID = ?"), {docId});
        if (!d || d->toInt(QStringLiteral("是否结束")) != 0)
            throw OpsStop{QStringLiteral("文件流转已经结束，您不能修改您的审批结果")};
        // Changing step 2 to a disagreement is refused once a row with 顺序 3 is answered.
        // Single-stage rows are parallel, so a higher number there does not mean a later step.
        if (d->str(QStringLiteral("流转类型")).trimmed() != QStringLiteral("单级")
            && db.queryOne(QStringLiteral("SELECT UniqueID FROM XZ文件流转情况 WHERE 文件ID = ? AND 顺序 = ? AND 回复日期 IS NOT NULL LIMIT 1"),
                           {docId, step + 1}))
            throw OpsStop{QStringLiteral("您后面的审批环节已经审批过，您不能修改您的审批结果")};
        // A disagreement ends the whole document. The user's row gets its 回复日期 before the pending
        // rows are deleted, so that the DELETE cannot take it along.
        db.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 回复内容 = ?, 回复日期 = ?, 是否同意 = 0 WHERE UniqueID = ?"),
                {text, now, routingRowId});
        db.exec(QStringLiteral("UPDATE XZ文件记录 SET 是否结束 = 1, 结束日期 = ?, 是否同意 = 0 WHERE UniqueID = ?"), {now, docId});
        db.exec(QStringLiteral("DELETE FROM XZ文件流转情况 WHERE 文件ID = ? AND 回复日期 IS NULL"), {docId});
    });
}

} // namespace documents::routing

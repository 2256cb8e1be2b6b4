/*
 * Adds, inserts and deletes circulation steps of a document, keeping its live steps (XZ文件流转情况) and
 * planned path (XZ文件流转路径) in step. Questions to the user come before the transaction; the checks
 * that depend on current data run inside it, after a lock named after the document. A rule broken
 * there is thrown as StepStop, which runStepAction turns into a message and a false result.
 * InsertCustomPath only loads the posts of a saved path and then goes through AddSteps, so the
 * same rules hold for it.
 */
#include "routing_steps.h"

#include "documents/core/routing_batch.h"
#include "common/lookups.h"
#include "common/numbering.h"
#include "platform/ui.h"

#include <QRegularExpression>

namespace documents::routing {

namespace {

// Carries a refusal out of the transaction callback. It does not derive from std::exception, so
// the two handlers in runStepAction keep refusals apart from real failures.
struct StepStop {
    QString text;
};

bool runStepAction(const db::Db &db, const std::function<void()> &fn)
{
    try {
        db.transaction(fn);
        return true;
    } catch (const StepStop &s) {
        ui::MsgBox(s.text, ui::vbOKOnly);
        return false;
    } catch (const std::exception &e) {
        ShowRoutingFailure(RoutingErrorText(e));
        return false;
    }
}

bool singleStage(const db::Db &db, qint64 docId)
{
    const auto r = db.queryOne(QStringLiteral("SELECT 流转类型 FROM XZ文件记录 WHERE UniqueID = ?"), {docId});
    return r && r->str(QStringLiteral("流转类型")).trimmed() == QStringLiteral("单级");
}

// Looks at both tables, since a planned step may not be live yet and a live one may be missing
// from the path. MAX over no rows is NULL and counts as 0, and negative numbers cannot lower the
// result below 0.
int lastStepNumber(const db::Db &db, qint64 docId)
{
    const auto a = db.scalar(QStringLiteral("SELECT MAX(顺序) FROM XZ文件流转情况 WHERE 文件ID = ?"), {docId});
    const auto b = db.scalar(QStringLiteral("SELECT MAX(顺序) FROM XZ文件流转路径 WHERE 文件ID = ?"), {docId});
    int last = 0;
    if (a.isValid() && !a.isNull())
        last = qMax(last, a.toInt());
    if (b.isValid() && !b.isNull())
        last = qMax(last, b.toInt());
    return last;
}

// The user's pending main step of the document; nullopt when none.
std::optional<int> ownPendingMainStep(const db::Db &db, const Approver &user, qint64 docId)
{
    // Without posts the IN list below would be empty, which is not valid SQL.
    if (user.posts.isEmpty())
        return std::nullopt;
    db::Params p{docId};
    for (const QString &post : user.posts)
        p << post;
    // A step counts as main when its 附加顺序 and 盖章环节 are 0 or NULL. If several of the user's posts
    // have one pending, the highest 顺序 is taken. The parameters must stay in this order: document
    // first, then the posts.
    const auto r = db.queryOne(QStringLiteral("SELECT 顺序 FROM XZ文件流转情况 WHERE 文件ID = ? AND 回复日期 IS NULL"
                                              " AND COALESCE(附加顺序, 0) = 0 AND COALESCE(盖章环节, 0) = 0 AND 岗位 IN (%1)"
                                              " ORDER BY 顺序 DESC LIMIT 1")
                                   .arg(common::Placeholders(user.posts.size())),
                               p);
    if (!r)
        return std::nullopt;
    return r->toInt(QStringLiteral("顺序"));
}

} // namespace

// Gives the number one past the last step, so 1 for a document with no steps yet. That is also the
// upper limit AddSteps accepts. Single-stage documents keep all their steps at 0.
QString DefaultStepPosition(const db::Db &db, qint64 documentId)
{
    if (singleStage(db, documentId))
        return QStringLiteral("0");
    return QString::number(lastStepNumber(db, documentId) + 1);
}

// Three cases follow: auxiliary steps beside the user's own step, steps of a single-stage
// document, and planned steps at a chosen position. Auxiliary steps ignore the position, the reply
// flag and the custom-path flag. Only the first post is checked for being blank.
bool AddSteps(const db::Db &db, const Approver &user, const AddStepsInput &in)
{
    if (in.posts.isEmpty() || in.posts.first().post.trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("请先选择要添加的岗位"), ui::vbOKOnly);
        return false;
    }
    if (!in.auxiliary) {
        const QString q = QStringLiteral("您添加的环节")
                        + (in.mustReply ? QStringLiteral("是 [需要] 审批或回复的环节？") : QStringLiteral("是 [不需要] 审批或回复的环节？"));
        if (ui::MsgBox(q, ui::vbYesNo) != ui::vbYes)
            return false;
    }
    // Read once, so that all rows of one addition carry the same time.
    const QDateTime now = common::ServerDateTime(db);
    return runStepAction(db, [&] {
        // DeleteStep takes the lock under the same key. It comes before the reads below, because
        // the step numbers worked out from them must not be shifted by a parallel change to the
        // same document.
        common::LockNumberSeries(db, QStringLiteral("XZ文件流转情况|") + QString::number(in.documentId));
        const auto own = ownPendingMainStep(db, user, in.documentId);
        if (!own)
            throw StepStop{QStringLiteral("您在这个文件上已经没有待处理的审阅环节，不能再添加环节。")};
        const bool single = singleStage(db, in.documentId);
        const int n = int(in.posts.size());
        if (in.auxiliary) {
            const int step = single ? 0 : *own;
            // New auxiliary steps continue after those already at this step: with two present,
            // three posts get 3, 4 and 5. In a single-stage document they all get 1.
            int next = 1;
            if (!single)
                next = db.scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ? AND 顺序 = ?"
                                                " AND 附加顺序 IS NOT NULL AND 附加顺序 > 0"),
                                 {in.documentId, step}).toInt() + 1;
            for (int k = 0; k < n; ++k)
                db.exec(QStringLiteral("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 送达时间, 公开, 附加顺序, 是否主送, 是否查阅,"
                                       " 统一回复, CzyDH, updatedate) VALUES (?, ?, ?, ?, ?, ?, ?, 1, 0, ?, ?, ?)"),
                        {in.documentId, in.posts[k].dept, in.posts[k].post, step, now, in.publicReview ? 1 : 0,
                         single ? 1 : next + k, in.unifiedReply ? 1 : 0, user.jobNo, now});
            return;
        }
        // All steps run at once here, so each post is entered as a live step, delivered now, and
        // also in the path, both with 顺序 0.
        if (single) {
            for (int k = 0; k < n; ++k) {
                db.exec(QStringLiteral("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 送达时间, 附加顺序, 是否主送, 是否查阅, CzyDH, updatedate)"
                                       " VALUES (?, ?, ?, 0, ?, NULL, ?, 0, ?, ?)"),
                        {in.documentId, in.posts[k].dept, in.posts[k].post, now, in.mustReply ? 1 : 0, user.jobNo, now});
                db.exec(QStringLiteral("INSERT INTO XZ文件流转路径 (文件ID, 部门, 岗位, 顺序, 是否主送, 是否查阅, CzyDH, updatedate)"
                                       " VALUES (?, ?, ?, 0, ?, 0, ?, ?)"),
                        {in.documentId, in.posts[k].dept, in.posts[k].post, in.mustReply ? 1 : 0, user.jobNo, now});
            }
            return;
        }
        // The position must lie after the user's own pending step and at most one past the last
        // step. With the own step at 2 and the last at 5, the numbers 3 to 6 are accepted.
        const int lower = *own;
        const int upper = lastStepNumber(db, in.documentId) + 1;
        // At most nine digits are let through, which keeps toInt within the range of int. Anything
        // else becomes -1 and is refused with the range message.
        static const QRegularExpression whole(QStringLiteral("^\\s*[0-9]{1,9}\\s*$"));
        const bool isWhole = whole.match(in.positionText).hasMatch();
        const int x = isWhole ? in.positionText.trimmed().toInt() : -1;
        if (!isWhole || x <= lower || x > upper)
            throw StepStop{(in.customPath ? QStringLiteral("插入环节起始序号只能在(") : QStringLiteral("添加环节序号只能在("))
                           + QString::number(lower + 1) + QStringLiteral(" 到 ") + QString::number(upper) + QStringLiteral(" 之间数字)")};
        db.exec(QStringLiteral("UPDATE XZ文件流转路径 SET 顺序 = 顺序 + ? WHERE 文件ID = ? AND 顺序 >= ?"),
                {in.customPath ? n + 1 : 1, in.documentId, x});
        // Runs after the shift above, which would otherwise move the new rows as well. The posts
        // are numbered x, x + 1 and so on, and go into the path only, not among the live steps.
        for (int k = 0; k < n; ++k)
            db.exec(QStringLiteral("INSERT INTO XZ文件流转路径 (文件ID, 部门, 岗位, 顺序, 是否主送, 是否查阅, CzyDH, updatedate)"
                                   " VALUES (?, ?, ?, ?, ?, 0, ?, ?)"),
                    {in.documentId, in.posts[k].dept, in.posts[k].post, x + k, in.mustReply ? 1 : 0, user.jobNo, now});
    });
}

bool DeleteStep(const db::Db &db, const Approver &user, qint64 documentId, const RouteStepRow &row)
{
    if (row.adder != user.jobNo) {
        ui::MsgBox(row.adder + QStringLiteral("这个审阅环节不是你所添加的环节，不能删除"), ui::vbOKOnly);
        return false;
    }
    // Rows from the path are only planned, so they cannot have been decided. For live rows an
    // empty end text or "等待回复" means still open.
    const bool decided = !row.fromPath && !row.ended.isEmpty() && row.ended != QStringLiteral("等待回复");
    if (decided) {
        ui::MsgBox(QStringLiteral("已经审批的环节不能删除"), ui::vbOKOnly);
        return false;
    }
    if (ui::MsgBox(QStringLiteral("您确认要删除 ") + row.post + QStringLiteral(" 这个") + row.kind + QStringLiteral("环节?"), ui::vbYesNo)
        != ui::vbYes)
        return false;
    // The checks above use the row as displayed, which may be out of date by now. The DELETE
    // therefore repeats the conditions on adder and missing reply, and zero deleted rows is taken
    // as the step having been decided meanwhile.
    return runStepAction(db, [&] {
        common::LockNumberSeries(db, QStringLiteral("XZ文件流转情况|") + QString::number(documentId));
        int n = 0;
        if (row.fromPath)
            n = db.exec(QStringLiteral("DELETE FROM XZ文件流转路径 WHERE UniqueID = ? AND 文件ID = ? AND CzyDH = ?"),
                        {row.id, documentId, user.jobNo});
        else
            n = db.exec(QStringLiteral("DELETE FROM XZ文件流转情况 WHERE UniqueID = ? AND 文件ID = ? AND CzyDH = ? AND 回复日期 IS NULL"),
                        {row.id, documentId, user.jobNo});
        if (n == 0)
            throw StepStop{QStringLiteral("已经审批的环节不能删除")};
    });
}

QList<QPair<QString, qint64>> OwnCustomPaths(const db::Db &db, const QString &jobNo)
{
    QList<QPair<QString, qint64>> out;
    for (const auto &r : db.query(QStringLiteral("SELECT ID, 路径名称 FROM XZ自定义流转路径设置 WHERE 工号 = ? ORDER BY ID"), {jobNo}))
        out << qMakePair(r.str(QStringLiteral("路径名称")), r.toLong(QStringLiteral("ID")));
    return out;
}

// The order of this list matters: AddSteps numbers the posts by their place in it. ID settles
// equal 序号 values.
QList<StepPost> CustomPathSteps(const db::Db &db, qint64 pathId)
{
    QList<StepPost> out;
    for (const auto &r : db.query(QStringLiteral("SELECT 部门编号, 岗位编号 FROM XZ自定义流转路径详细 WHERE LJID = ? ORDER BY 序号, ID"),
                                  {pathId}))
        out << StepPost{r.str(QStringLiteral("部门编号")), r.str(QStringLiteral("岗位编号"))};
    return out;
}

// `in` is taken by value, so replacing its posts and setting the flag does not reach the caller's
// copy. Whatever posts were passed in are discarded in favour of the saved path's.
bool InsertCustomPath(const db::Db &db, const Approver &user, AddStepsInput in, qint64 pathId)
{
    if (pathId <= 0) {
        ui::MsgBox(QStringLiteral("请确定自定义流程"), ui::vbOKOnly);
        return false;
    }
    in.posts = CustomPathSteps(db, pathId);
    if (in.posts.isEmpty()) {
        ui::MsgBox(QStringLiteral("你没有设置具体的流转环节"), ui::vbOKOnly);
        return false;
    }
    // The flag changes how far AddSteps shifts the later path steps and how its range message is
    // worded.
    in.customPath = true;
    return AddSteps(db, user, in);
}

} // namespace documents::routing

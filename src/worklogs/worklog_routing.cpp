/*
 * Moves a log along its approval path: SubmitLog stamps the submission date and creates the first
 * steps, and Decide records a reviewer's answer, then either ends the log or opens the next step.
 * A step is a row of 工作日志流转情况 and is pending while its 审批日期 is NULL. The step number carries the
 * mode: single-stage steps are created together, all numbered 0, while multi-stage steps are
 * created one at a time from 1. Decide relies on that number instead of reading the path's flag
 * again. The remaining functions list steps and worklists and keep a reviewer's opinion text.
 */
#include "worklog_routing.h"

namespace worklogs {

namespace {

struct PathRow {
    qint64 id = 0;
    // Separates a NULL 单级流转 from a stored 0: SubmitLog treats a path with no flag as no path,
    // whereas 0 means multi-stage.
    bool flagSet = false;
    bool singleStage = false;
};

// The approval path of a category: its lowest-ID row.
std::optional<PathRow> pathOfCategory(const db::Db &db, const QString &category)
{
    const auto r = db.queryOne(QStringLiteral("SELECT ID, 单级流转 FROM 工作日志审批路径 WHERE 部门类别代号 = ?"
                                              " ORDER BY ID LIMIT 1"),
                               {category});
    if (!r)
        return std::nullopt;
    return PathRow{r->toLong(QStringLiteral("ID")), !r->isNull(QStringLiteral("单级流转")),
                   r->flag(QStringLiteral("单级流转"))};
}

// The path of the category of the log's own department.
std::optional<PathRow> pathOfLog(const db::Db &db, qint64 logId)
{
    // Starts from the department stored in the log itself, so a writer's later move to another
    // department does not change the path.
    const auto r = db.queryOne(QStringLiteral("SELECT D.职能部门类别代号 FROM office工作日志 L"
                                              " JOIN 职能部门new D ON D.职能部门编号 = L.部门"
                                              " JOIN 职能部门类别 C ON C.部门类别代号 = D.职能部门类别代号"
                                              " WHERE L.ID = ?"),
                               {logId});
    if (!r)
        return std::nullopt;
    return pathOfCategory(db, r->str(QStringLiteral("职能部门类别代号")));
}

// SubmitLog takes the first row in this order and MultiStageNext skips rows by count, so both must
// sort identically or a step would be repeated or left out. Department and post settle equal step
// numbers.
const QString kPathStepsOrder = QStringLiteral(" ORDER BY 审批环节序号, 部门代号, 岗位代号");

// Leaves the decision columns unset, which is what makes the new step pending.
void insertStep(const db::Db &db, qint64 logId, int number, const QString &dept, const QString &post)
{
    db.insert(QStringLiteral("INSERT INTO 工作日志流转情况 (日志ID, 环节序号, 部门代号, 岗位代号) VALUES (?, ?, ?, ?)"),
              {logId, number, dept, post}, QStringLiteral("Uniqueid"));
}

// Writes only while the log has no end date, so the first outcome stands and a later call changes
// nothing.
void writeOutcome(const db::Db &db, qint64 logId, bool passed, const QDateTime &now)
{
    db.exec(QStringLiteral("UPDATE office工作日志 SET 通过 = ?, 流转结束日期 = ? WHERE ID = ? AND 流转结束日期 IS NULL"),
            {passed ? 1 : 0, now, logId});
}

// The condition is appended to the SQL as it is: it must begin with a blank and AND, and must hold
// no markers, since only the log ID is bound.
int countSteps(const db::Db &db, qint64 logId, const QString &condition = QString())
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 工作日志流转情况 WHERE 日志ID = ?") + condition, {logId}).toInt();
}

} // namespace

// Returns an empty string both for an unknown department and for one whose category is not in the
// category table, because of the inner join.
QString DeptCategory(const db::Db &db, const QString &deptNo)
{
    const auto r = db.queryOne(QStringLiteral("SELECT C.部门类别代号 FROM 职能部门new D"
                                              " JOIN 职能部门类别 C ON D.职能部门类别代号 = C.部门类别代号"
                                              " WHERE D.职能部门编号 = ?"),
                               {deptNo});
    return r ? r->str(QStringLiteral("部门类别代号")) : QString();
}

// Checks the log, its category and its path first, and only then opens the transaction that stamps
// the date and creates the steps. A database error on the way becomes a refusal text, not an
// exception for the caller.
SubmitResult SubmitLog(const db::Db &db, qint64 logId, const QDate &today)
{
    SubmitResult result;
    try {
        const auto log = db.queryOne(QStringLiteral("SELECT 部门, 提交日期 FROM office工作日志 WHERE ID = ?"), {logId});
        if (!log) {
            result.refusal = QString::fromUtf8(LogGoneText);
            return result;
        }
        // An early way out that saves the path lookup; the conditional UPDATE in the transaction
        // is what decides between two simultaneous submissions.
        if (!log->isNull(QStringLiteral("提交日期"))) {
            result.alreadySubmitted = true;
            return result;
        }
        const QString category = DeptCategory(db, log->str(QStringLiteral("部门")));
        if (category.isEmpty()) {
            result.refusal = QString::fromUtf8(NoDeptCategoryText);
            return result;
        }
        const auto path = pathOfCategory(db, category);
        if (!path || !path->flagSet) {
            result.refusal = QString::fromUtf8(NoPathText);
            return result;
        }
        QList<std::pair<QString, QString>> steps;
        bool firstIsOne = false; // the first path step is numbered 1
        // A single-stage path needs all its steps now. A multi-stage path needs just the first;
        // MultiStageNext fetches the others as approvals come in.
        db.read(QStringLiteral("SELECT 审批环节序号, 部门代号, 岗位代号 FROM 工作日志审批路径详细 WHERE 路径ID = ?")
                    + kPathStepsOrder + (path->singleStage ? QString() : QStringLiteral(" LIMIT 1")),
                {path->id}, [&](const db::Cursor &r) {
                    if (steps.isEmpty())
                        firstIsOne = !r.isNull(0) && r.toInt(0) == 1;
                    steps.append({r.str(1), r.str(2)});
                });
        if (path->singleStage && steps.isEmpty()) {
            result.refusal = QString::fromUtf8(NoSingleStepsText);
            return result;
        }
        // firstIsOne is also still false when the path has no steps at all, so an empty
        // multi-stage path is refused here too.
        if (!path->singleStage && !firstIsOne) {
            result.refusal = QString::fromUtf8(NoPathText);
            return result;
        }
        db.transaction([&] {
            // Submitted once: a log submitted elsewhere meanwhile gets no
            // second set of steps.
            if (db.exec(QStringLiteral("UPDATE office工作日志 SET 提交日期 = ? WHERE ID = ? AND 提交日期 IS NULL"),
                        {today, logId})
                != 1) {
                result.alreadySubmitted = true;
                return;
            }
            // With the demo's single-stage path ZN01 this inserts two steps, both numbered 0; with
            // the multi-stage FW01 it inserts one, numbered 1.
            for (const auto &[dept, post] : steps)
                insertStep(db, logId, path->singleStage ? 0 : 1, dept, post);
            result.done = true;
            result.steps = steps.size();
        });
    } catch (const db::Error &e) {
        // `done` is set before the transaction has finished, so a failure at its end must wipe the
        // result before the refusal is filled in.
        result = SubmitResult();
        result.refusal = QString::fromUtf8(SubmitFailedText) + e.description();
    }
    return result;
}

// RoutingSteps reads these columns by position, so the order of the SELECT list is part of the
// contract. Uniqueid orders single-stage steps, which all share number 0.
ListStatement RoutingStepsStatement(qint64 logId)
{
    return {QStringLiteral("SELECT S.审批内容, S.同意, S.审批日期, S.审批人, P.岗位名称, D.职能部门名称, E.姓名"
                           " FROM 工作日志流转情况 S"
                           " JOIN 岗位信息new P ON P.岗位代号 = S.岗位代号"
                           " JOIN 职能部门new D ON D.职能部门编号 = S.部门代号"
                           " LEFT JOIN 员工档案 E ON E.工号 = P.工号"
                           " WHERE S.日志ID = ? ORDER BY S.环节序号, S.Uniqueid"),
            {logId}};
}

QList<RouteStepRow> RoutingSteps(const db::Db &db, qint64 logId)
{
    const ListStatement st = RoutingStepsStatement(logId);
    QList<RouteStepRow> out;
    db.read(st.sql, st.values, [&](const db::Cursor &r) {
        // 审批内容, 同意, 审批日期, 审批人, 岗位名称, 职能部门名称, 姓名
        RouteStepRow s;
        s.deptPost = r.str(5) + QLatin1Char(' ') + r.str(4);
        // A decided step shows the name recorded by Decide, even if the post has changed hands
        // since; without a recorded name, the post's present holder is shown.
        s.approver = r.isNull(3) ? r.str(6) : r.str(3);
        const QDateTime at = r.dateTime(2);
        // Date and verdict are filled only for a decided step. The opinion below is shown
        // regardless, as SaveOpinion can store one before the decision.
        if (at.isValid()) {
            s.date = at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            s.agreed = r.flag(1) ? QStringLiteral("同意") : QStringLiteral("不同意");
        }
        s.opinion = r.str(0);
        out.append(s);
    });
    return out;
}

// The day is that of the log, not of the decision. Rows are per step, so a log with two matching
// steps for the reviewer's post appears twice.
ListStatement WorklistStatement(const Reviewer &reviewer, const QDate &day, bool decided)
{
    return {QStringLiteral("SELECT L.ID, D.职能部门名称, P.岗位名称, E.姓名 FROM office工作日志 L"
                           " JOIN 工作日志流转情况 S ON S.日志ID = L.ID"
                           " JOIN 员工档案 E ON E.工号 = L.操作员工号"
                           " JOIN 职能部门new D ON D.职能部门编号 = L.部门"
                           " JOIN 岗位信息new P ON P.岗位代号 = L.岗位"
                           " WHERE S.部门代号 = ? AND S.岗位代号 = ? AND S.审批日期 IS ")
                + (decided ? QStringLiteral("NOT NULL") : QStringLiteral("NULL"))
                + QStringLiteral(" AND L.日期 >= ? AND L.日期 < ? ORDER BY L.ID, S.Uniqueid"),
            {reviewer.deptNo, reviewer.postNo, day, day.addDays(1)}};
}

QList<WorklistRow> Worklist(const db::Db &db, const Reviewer &reviewer, const QDate &day, bool decided)
{
    const ListStatement st = WorklistStatement(reviewer, day, decided);
    QList<WorklistRow> out;
    db.read(st.sql, st.values, [&](const db::Cursor &r) {
        // ID, 职能部门名称, 岗位名称, 姓名
        out.append({r.toLong(0), r.str(1) + QLatin1Char(' ') + r.str(2), r.str(3)});
    });
    return out;
}

// A post can occur more than once on a log. Pending steps sort first, then lower numbers: with
// step 1 decided and step 3 pending, step 3 is returned. Decide uses `exists` to word its refusal.
ReviewerStep StepOfReviewer(const db::Db &db, qint64 logId, const Reviewer &reviewer)
{
    ReviewerStep s;
    const auto r = db.queryOne(QStringLiteral("SELECT 审批日期, 审批内容 FROM 工作日志流转情况"
                                              " WHERE 日志ID = ? AND 部门代号 = ? AND 岗位代号 = ?"
                                              " ORDER BY CASE WHEN 审批日期 IS NULL THEN 0 ELSE 1 END, 环节序号, Uniqueid"),
                               {logId, reviewer.deptNo, reviewer.postNo});
    if (!r)
        return s;
    s.exists = true;
    s.pending = r->isNull(QStringLiteral("审批日期"));
    s.hasOpinion = !r->isNull(QStringLiteral("审批内容"));
    s.opinion = r->str(QStringLiteral("审批内容"));
    return s;
}

// Stores the text without deciding: 审批日期 and 同意 are untouched, so a pending step stays pending.
// Text that is blank after trimming is turned down before the database is reached.
Notice SaveOpinion(const db::Db &db, qint64 logId, const Reviewer &reviewer, const QString &typed)
{
    const QString opinion = typed.trimmed();
    if (opinion.isEmpty())
        return {QString::fromUtf8(EmptyOpinionText), QStringLiteral("提醒"), false};
    // Matches on log, department and post alone, so every step of that post on the log gets the
    // text.
    const int n = db.exec(QStringLiteral("UPDATE 工作日志流转情况 SET 审批内容 = ?"
                                         " WHERE 日志ID = ? AND 部门代号 = ? AND 岗位代号 = ?"),
                          {opinion, logId, reviewer.deptNo, reviewer.postNo});
    if (n == 0)
        return {QString::fromUtf8(NoOwnStepText), QString(), false};
    return {QString::fromUtf8(OpinionSavedText), QString(), true};
}

// Returns false, leaving *passed untouched, while any step is pending. After the last decision the
// log passes only if no step was refused; a single 同意 = 0 among them makes it not passed. `passed`
// may be null.
bool SingleStageOutcome(const db::Db &db, qint64 logId, const QDateTime &now, bool *passed)
{
    if (countSteps(db, logId, QStringLiteral(" AND 审批日期 IS NULL")) != 0)
        return false;
    const bool ok = countSteps(db, logId, QStringLiteral(" AND 审批日期 IS NOT NULL AND 同意 = 0")) == 0;
    writeOutcome(db, logId, ok, now);
    if (passed)
        *passed = ok;
    return true;
}

// Called after an approval. The number of steps created so far is also the offset of the next path
// row. With a path of two rows, after step 1 n is 1, OFFSET 1 finds the second row and it becomes
// step 2; after step 2 n is 2, no row is left, and the log ends as passed. Returns the new step's
// number, or 0 when the log has ended.
int MultiStageNext(const db::Db &db, qint64 logId, const QDateTime &now)
{
    const int n = countSteps(db, logId);
    std::optional<db::Row> next;
    if (const auto path = pathOfLog(db, logId))
        next = db.queryOne(QStringLiteral("SELECT 部门代号, 岗位代号 FROM 工作日志审批路径详细 WHERE 路径ID = ?")
                               + kPathStepsOrder + QStringLiteral(" LIMIT 1 OFFSET ?"),
                           {path->id, n});
    if (!next) {
        writeOutcome(db, logId, true, now);
        return 0;
    }
    insertStep(db, logId, n + 1, next->str(QStringLiteral("部门代号")), next->str(QStringLiteral("岗位代号")));
    return n + 1;
}

// Records the decision and its consequence in one transaction, so a step is not left decided
// without its outcome or successor. A blank opinion is replaced by 同意 or 不同意 to match the verdict.
DecisionResult Decide(const db::Db &db, qint64 logId, const Reviewer &reviewer, bool agree, const QString &typed,
                      const QDateTime &now)
{
    QString opinion = typed.trimmed();
    if (opinion.isEmpty())
        opinion = agree ? QStringLiteral("同意") : QStringLiteral("不同意");
    DecisionResult result;
    db.transaction([&] {
        // The log's row is locked first, so two reviewers deciding the last
        // steps of one log at once take turns and the second sees the first's
        // decision when it counts the pending steps.
        db.exec(QStringLiteral("UPDATE office工作日志 SET 通过 = 通过 WHERE ID = ?"), {logId});
        // Only pending steps match, so a decision already made is not overwritten. All pending
        // steps of the reviewer's department and post are closed together.
        const int n = db.exec(QStringLiteral("UPDATE 工作日志流转情况 SET 审批内容 = ?, 审批日期 = ?, 同意 = ?, 审批人 = ?"
                                             " WHERE 日志ID = ? AND 部门代号 = ? AND 岗位代号 = ? AND 审批日期 IS NULL"),
                              {opinion, now, agree ? 1 : 0, reviewer.employeeName, logId, reviewer.deptNo,
                               reviewer.postNo});
        // No row changed means either that the reviewer's steps are already decided or that there
        // are none; StepOfReviewer tells the two apart for the message.
        if (n == 0) {
            result.refusal = StepOfReviewer(db, logId, reviewer).exists ? QString::fromUtf8(StepDecidedText)
                                                                        : QString::fromUtf8(NoOwnStepText);
            return;
        }
        result.done = true;
        // Multi-stage steps start at 1, so a minimum of 0 identifies a single-stage log. The
        // update above matched a row, so there is at least one step to take the minimum of.
        const int mode = db.scalar(QStringLiteral("SELECT MIN(环节序号) FROM 工作日志流转情况 WHERE 日志ID = ?"), {logId}).toInt();
        if (mode == 0) {
            result.ended = SingleStageOutcome(db, logId, now, &result.passed);
        } else if (agree) {
            result.nextStep = MultiStageNext(db, logId, now);
            result.ended = result.nextStep == 0;
            // On an agreement, a multi-stage log can end only by running out of steps, so ended
            // and passed coincide here.
            result.passed = result.ended;
        } else {
            // In multi-stage routing one refusal ends the log at once: no further step is created,
            // and `passed` is left unset in the result.
            writeOutcome(db, logId, false, now);
            result.ended = true;
        }
    });
    return result;
}

} // namespace worklogs

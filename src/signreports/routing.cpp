/*
 * Finds the approver a sign-report goes to next, submits reports and lists their approval steps.
 * Both step lookups share one query on the path settings and differ in the column that holds the
 * kind and in the lower bound on 顺序. Submission stamps the header row, looks up the first step and
 * inserts it in one transaction; a Refusal thrown on the way undoes the stamp and comes back as a
 * message. The progress list reads the stored steps, not the path settings.
 */
#include "routing.h"

#include "record.h"

#include "common/dialect.h"

namespace signreports {

namespace {

// Steps of all paths valid on the day are pooled, and the lowest 顺序 wins. The start day counts and
// the end day does not, so when one path ends on the day its successor starts, only the successor
// is found that day. Only the column name is spliced in; the values are bound in the order of the
// placeholders.
std::optional<PathStep> pathStep(const db::Db &db, const QString &kindColumn, const QString &kindType,
                                 const QString &deptCategory, std::optional<int> afterOrder, const QDate &day)
{
    // kindColumn is one of this file's two column names.
    const QString sql = QStringLiteral("SELECT s.流程代号, s.部门编号, s.岗位编号, s.顺序 FROM 签报流程设置 s"
                                       " JOIN 签报流程 p ON p.流程代号 = s.流程代号"
                                       " WHERE p.")
                        + kindColumn
                        + QStringLiteral(" = ? AND p.部门类别 = ? AND p.设置日期 <= ?"
                                         " AND (p.终止日期 IS NULL OR p.终止日期 > ?)")
                        + (afterOrder ? QStringLiteral(" AND s.顺序 > ?") : QString())
                        + QStringLiteral(" ORDER BY s.顺序, s.流程代号, s.部门编号, s.岗位编号 ") + db::sql::limit(1);
    db::Params p{kindType, deptCategory, day, day};
    if (afterOrder)
        p << *afterOrder;
    auto r = db.queryOne(sql, p);
    if (!r)
        return std::nullopt;
    return PathStep{r->str(QStringLiteral("流程代号")), r->str(QStringLiteral("部门编号")),
                    r->str(QStringLiteral("岗位编号")), r->toInt(QStringLiteral("顺序"))};
}

} // namespace

std::optional<PathStep> FirstPathStep(const db::Db &db, const QString &kindType, const QString &deptCategory,
                                      const QDate &day)
{
    return pathStep(db, QStringLiteral("签报类型名称"), kindType, deptCategory, std::nullopt, day);
}

// The comparison is strict: with steps 1 and 2, after 1 comes 2, and after 2 nothing. Of several
// steps sharing one 顺序, one is used and the others are passed over. A path serves both lookups
// only if 签报类型名称 and 签报类别 both hold the kind.
std::optional<PathStep> NextPathStep(const db::Db &db, const QString &kindType, const QString &deptCategory,
                                     int afterOrder, const QDate &day)
{
    return pathStep(db, QStringLiteral("签报类别"), kindType, deptCategory, afterOrder, day);
}

// 流程序 must keep the path's own number, because NextPathStep continues from it. If a path starts at
// 3, the first step is stored with 顺序 1 and 流程序 3.
qint64 InsertMainStep(const db::Db &db, const QString &number, const PathStep &step, int order)
{
    return db.insert(QStringLiteral("INSERT INTO 签报流转情况表 (签报文号, 部门编号, 岗位编号, 顺序, 流程序, 附加流程)"
                                    " VALUES (?, ?, ?, ?, ?, 0)"),
                     {number, step.deptNo, step.postNo, order, step.order});
}

QString NoPathMessage(const QString &kindType)
{
    return kindType + QString::fromUtf8("的审批流程未设置，你暂时无法提交审批");
}

QString SubmitRefusal() { return QString::fromUtf8("该签报已经提交、作废或处理，不能再提交！请刷新签报列表。"); }

SubmitResult SubmitReport(const db::Db &db, qint64 reportId, const QString &kindType, const QDate &today)
{
    SubmitResult result;
    try {
        db.transaction([&] {
            auto report = db.queryOne(QStringLiteral("SELECT 文号字, 部门编号 FROM 签报情况表 WHERE ID = ? AND 签报类型 = ?"),
                                      {reportId, kindType});
            if (!report)
                throw Refusal(SubmitRefusal());
            // Stamping first takes the row: a second workstation submitting the
            // same report waits here and then finds it submitted.
            const int n = db.exec(QStringLiteral("UPDATE 签报情况表 SET 提交日期 = ? WHERE ID = ?"
                                                 " AND 提交日期 IS NULL AND 作废 = 0 AND 结束 = 0"),
                                  {today, reportId});
            if (n != 1)
                throw Refusal(SubmitRefusal());
            const auto step = FirstPathStep(db, kindType, report->str(QStringLiteral("部门编号")), today);
            // The report is already stamped at this point; throwing takes the stamp back, so a
            // report without a path stays unsubmitted.
            if (!step)
                throw Refusal(NoPathMessage(kindType));
            InsertMainStep(db, report->str(QStringLiteral("文号字")), *step, 1);
        });
    } catch (const Refusal &r) {
        // Only refusals become a result; other exceptions, such as database errors, go on to the
        // caller.
        result.message = r.text;
        return result;
    }
    result.submitted = true;
    return result;
}

QString ProgressStep::agreedMark() const
{
    // Must be tested first: agreed is also false while the step is pending, which would show as a
    // refusal.
    if (!decided())
        return QString();
    return agreed ? QString::fromUtf8("√") : QString::fromUtf8("×");
}

QList<ProgressStep> ProgressSteps(const db::Db &db, const QString &number)
{
    QList<ProgressStep> out;
    db.read(QStringLiteral("SELECT d.职能部门名称, g.岗位名称, s.审批人, e.姓名, s.意见, s.日期, s.同意"
                           " FROM 签报流转情况表 s"
                           " JOIN 岗位信息new g ON g.岗位代号 = s.岗位编号"
                           " JOIN 职能部门new d ON d.职能部门编号 = s.部门编号"
                           " LEFT JOIN 员工档案 e ON e.工号 = g.工号"
                           " WHERE s.签报文号 = ? ORDER BY s.顺序, s.ID"),
            {number}, [&](const db::Cursor &r) {
                ProgressStep p;
                // The fallback name comes through the post's current 工号, so a pending step shows
                // whoever holds the post now.
                const QString who = r.isNull(2) ? r.str(3) : r.str(2);
                p.approver = r.str(0) + QLatin1Char(' ') + r.str(1) + QStringLiteral(" (") + who + QLatin1Char(')');
                p.opinion = r.str(4);
                p.date = r.dateTime(5);
                p.agreed = r.flag(6);
                out.append(p);
            });
    return out;
}

} // namespace signreports

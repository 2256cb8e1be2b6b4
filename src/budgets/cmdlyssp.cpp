/*
 * Runs the SQL behind budget plans: listing plans, their lines and routing steps, looking up
 * departments, posts and job numbers, and recording opinions and verdicts. The connection m_db is
 * the one piece of state, so calls affect one another through the database alone. Query methods
 * return nullopt after a failure, which keeps it apart from an engaged but empty result. A routing
 * step counts as pending while its 审核日期 is NULL, and SetChecked and SetUnChecked fill that date.
 * UpdateYSSP writes to pending steps alone, so an opinion has to be saved before the verdict on
 * the same step.
 */
#include "cmdlyssp.h"

#include "plan_decisions.h"
#include "plan_records.h"

#include "common/dialect.h"
#include "common/lookups.h"
#include "common/settings.h"
#include "platform/ui.h"

#include <QComboBox>
#include <QHash>
#include <QSet>
#include <stdexcept>

namespace budgets {

namespace {

// Database errors are shown by their own description and other exceptions by what(), read as
// UTF-8. Messages built from a QString are thrown through toStdString(), which produces UTF-8, so
// their Chinese text arrives here intact.
void showError(const std::exception &e)
{
    QString text;
    if (auto *dbe = dynamic_cast<const db::Error *>(&e))
        text = dbe->description();
    else
        text = QString::fromUtf8(e.what());
    ui::MsgBox(text, ui::vbInformation, QStringLiteral("系统提示"));
}

// The tables and columns the look-ups and the combo filler may name.
const QHash<QString, QSet<QString>> &knownColumns()
{
    // Built once, on the first call, and shared afterwards. A name listed here may serve as match,
    // result, display or order column alike, so adding one opens it to the look-ups and to the
    // combo filler together.
    static const QHash<QString, QSet<QString>> known{
        {QStringLiteral("职能部门new"),
         {QStringLiteral("职能部门ID"), QStringLiteral("职能部门编号"), QStringLiteral("职能部门名称"),
          QStringLiteral("职能部门类别代号"), QStringLiteral("简称")}},
        {QStringLiteral("岗位信息new"),
         {QStringLiteral("岗位代号"), QStringLiteral("岗位名称"), QStringLiteral("职能部门代号"), QStringLiteral("工号")}},
        {QStringLiteral("员工档案"), {QStringLiteral("工号"), QStringLiteral("姓名")}},
        {QStringLiteral("财务科目"), {QStringLiteral("科目代号"), QStringLiteral("科目名称"), QStringLiteral("上级科目代号")}},
        {QStringLiteral("预算计划"),
         {QStringLiteral("计划编号"), QStringLiteral("部门代号"), QStringLiteral("年度"), QStringLiteral("审核状态")}},
        {QStringLiteral("预算体系索引"), {QStringLiteral("ID"), QStringLiteral("体系编号"), QStringLiteral("预算控制")}},
    };
    return known;
}

// SQL parameters can carry values but not identifiers, so table and column names are spliced into
// the statement text. This check has to run before that splicing; it throws, and the caller's
// error path takes over.
void requireKnown(const QString &table, const QString &column)
{
    if (!cmdlYSSP::KnownColumn(table, column))
        throw std::invalid_argument(QStringLiteral("无效的表名或列名：%1.%2").arg(table, column).toStdString());
}

} // namespace

// The column must belong to that very table: 员工档案 with 姓名 is accepted, 员工档案 with 岗位代号 is not,
// although 岗位信息new has such a column. An unknown table gives false before the iterator is
// dereferenced.
bool cmdlYSSP::KnownColumn(const QString &table, const QString &column)
{
    const auto it = knownColumns().constFind(table);
    return it != knownColumns().constEnd() && it->contains(column);
}

std::optional<db::Rows> cmdlYSSP::GetYSJH() const
{
    try {
        return m_db.query(QStringLiteral("SELECT * FROM 预算计划 ORDER BY 计划编号"));
    } catch (const std::exception &e) {
        showError(e);
        return std::nullopt;
    }
}

std::optional<db::Rows> cmdlYSSP::GetYSJHInfo(const QString &deptNo, const QString &reviewStatus) const
{
    try {
        // An empty status means no filter, not a search for plans whose status is empty.
        if (reviewStatus.isEmpty())
            return m_db.query(QStringLiteral("SELECT * FROM 预算计划 WHERE 部门代号 = ? ORDER BY 计划编号"), {deptNo});
        return m_db.query(QStringLiteral("SELECT * FROM 预算计划 WHERE 部门代号 = ? AND 审核状态 = ? ORDER BY 计划编号"),
                          {deptNo, reviewStatus});
    } catch (const std::exception &e) {
        showError(e);
        return std::nullopt;
    }
}

// Works in two steps: PlansOfDeptYears picks the plans by department and year, then their full
// rows are read again by plan number, sorted by year first.
std::optional<db::Rows> cmdlYSSP::GetYSJHInfoByDepNumAndYear(int fromYear, int toYear, const QString &deptNo) const
{
    try {
        db::Rows out;
        const QList<PlanItem> plans = PlansOfDeptYears(m_db, deptNo, fromYear, toYear);
        // Without plans the IN list below would have nothing in it, so the answer is given here:
        // an engaged, empty result that a caller can tell from the nullopt of a failure.
        if (plans.isEmpty())
            return out;
        db::Params params;
        for (const PlanItem &p : plans)
            params << p.planNo;
        // The placeholder count is taken from params itself, so markers and bound values agree:
        // three plans mean three of both.
        return m_db.query(QStringLiteral("SELECT * FROM 预算计划 WHERE 计划编号 IN (%1) ORDER BY 年度, 计划编号")
                              .arg(common::Placeholders(int(params.size()))),
                          params);
    } catch (const std::exception &e) {
        showError(e);
        return std::nullopt;
    }
}

std::optional<db::Rows> cmdlYSSP::GetYSXX(const QString &planNo) const
{
    try {
        // The inner joins drop a line whose account is not in 预算体系明细表 or whose plan has no scheme
        // row. That table is matched on the account code alone, so an account listed there several
        // times would repeat the line; DISTINCT folds the identical copies into one.
        return m_db.query(QStringLiteral("SELECT DISTINCT A.*, B.科目名称, C.部门代号, C.年度, D.预算控制 FROM 预算详细 A"
                                         " INNER JOIN 预算体系明细表 B ON A.科目代码 = B.明细科目代号"
                                         " INNER JOIN 预算计划 C ON A.计划编号 = C.计划编号"
                                         " INNER JOIN 预算体系索引 D ON C.预算体系编号 = D.体系编号"
                                         " WHERE A.计划编号 = ? ORDER BY A.ID"),
                          {planNo});
    } catch (const std::exception &e) {
        showError(e);
        return std::nullopt;
    }
}

std::optional<db::Rows> cmdlYSSP::GetYSJHSPInfo(const QString &planNo) const
{
    try {
        const QString head = QStringLiteral("SELECT A.*, C.姓名 FROM 预算计划审批 A"
                                            " INNER JOIN 岗位员工new B ON A.岗位代号 = B.岗位代号"
                                            " INNER JOIN 员工档案 C ON B.员工代号 = C.工号");
        // This branch has no date test, which is why past holders appear here and not in the
        // single-plan query below.
        if (planNo.isEmpty())
            return m_db.query(head + QStringLiteral(" ORDER BY A.环节序号, A.ID"));
        // The server's clock decides who holds a post, so a wrong workstation clock has no effect.
        // The holding period includes its start and excludes its end: someone whose 离岗日期 equals
        // this moment is already out, and a NULL 离岗日期 means still in post. Two present holders
        // give two rows for one step, and a step without a present holder gives none.
        const QDateTime now = common::ServerDateTime(m_db);
        return m_db.query(head + QStringLiteral(" WHERE A.计划编码 = ? AND B.入岗日期 <= ?"
                                                " AND (B.离岗日期 IS NULL OR B.离岗日期 > ?) ORDER BY A.环节序号, A.ID"),
                          {planNo, now, now});
    } catch (const std::exception &e) {
        showError(e);
        return std::nullopt;
    }
}

// Builds the statement without running it. If the post has several steps on the plan, the lowest
// step number wins and then the lowest ID: with steps 2 and 5 the opinion of step 2 is read,
// whether or not it is decided.
db::Statement cmdlYSSP::OpinionStatement(const QString &planNo, const QString &deptNo, const QString &postNo)
{
    return {QStringLiteral("SELECT 审批记录 FROM 预算计划审批 WHERE 计划编码 = ? AND 部门代号 = ?"
                           " AND 岗位代号 = ? ORDER BY 环节序号, ID")
                + db::sql::limit(1),
            {planNo, deptNo, postNo}};
}

QString cmdlYSSP::GetYSJHSPByDepNumAndWorkNum(const QString &planNo, const QString &deptNo, const QString &postNo) const
{
    try {
        const db::Statement st = OpinionStatement(planNo, deptNo, postNo);
        const QVariant v = m_db.scalar(st.sql, st.params);
        // A missing row and a stored NULL both become empty text, the same value that follows an
        // error box.
        return v.isNull() ? QString() : v.toString();
    } catch (const std::exception &e) {
        showError(e);
        return QString();
    }
}

// Shared body of GetNumByName and GetNameByNum. No match is a normal outcome and returns ""
// silently, while a refused name or a NULL result goes through the error box first and then
// returns "" as well.
QString cmdlYSSP::lookUp(const QString &table, const QString &matchColumn, const QString &value,
                         const QString &resultColumn) const
{
    try {
        requireKnown(table, matchColumn);
        requireKnown(table, resultColumn);
        // The names come from the fixed list above; the value is bound.
        const auto row = m_db.queryOne(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(resultColumn, table, matchColumn)
                                           + db::sql::limit(1),
                                       {value});
        if (!row)
            return QString();
        // Thrown to reach the catch below, so that a NULL is reported to the user instead of
        // passing for a missing row.
        if (row->isNull(resultColumn))
            throw std::invalid_argument(QStringLiteral("无效使用 Null").toStdString());
        return row->value(resultColumn).toString();
    } catch (const std::exception &e) {
        showError(e);
        return QString();
    }
}

// The direction of the look-up lies wholly in the columns passed: matching 职能部门名称 and returning
// 职能部门编号 turns a name into a number, and swapping the two does the reverse. GetNameByNum runs the
// same code.
QString cmdlYSSP::GetNumByName(const QString &table, const QString &matchColumn, const QString &value,
                               const QString &resultColumn) const
{
    return lookUp(table, matchColumn, value, resultColumn);
}

QString cmdlYSSP::GetNameByNum(const QString &table, const QString &matchColumn, const QString &value,
                               const QString &resultColumn) const
{
    return lookUp(table, matchColumn, value, resultColumn);
}

std::optional<db::Rows> cmdlYSSP::GetDNumAndWNumByENum(const QString &employeeNo) const
{
    // An empty job number is replaced before the query is built, so calling without an argument
    // and passing an empty string behave alike.
    const QString who = employeeNo.isEmpty()
                            ? common::GetSetting(QStringLiteral("Budget"), QStringLiteral("GeneralManager"), QStringLiteral("GM-001"))
                            : employeeNo;
    try {
        return m_db.query(QStringLiteral("SELECT B.职能部门代号, B.岗位代号 FROM 岗位员工new A"
                                         " INNER JOIN 岗位信息new B ON A.岗位代号 = B.岗位代号"
                                         " WHERE A.员工代号 = ? ORDER BY A.ID"),
                          {who});
    } catch (const std::exception &e) {
        showError(e);
        return std::nullopt;
    }
}

QString cmdlYSSP::GetENumByDNumAndWNum(const QString &deptNo, const QString &postNo) const
{
    // When the post has had several holders, the one with the lowest 岗位员工new ID is returned; the
    // dates of holding are not consulted. The department condition makes a post number given with
    // the wrong department find nothing.
    try {
        const auto row = m_db.queryOne(QStringLiteral("SELECT B.员工代号 FROM 岗位信息new A"
                                                      " INNER JOIN 岗位员工new B ON A.岗位代号 = B.岗位代号"
                                                      " WHERE A.职能部门代号 = ? AND A.岗位代号 = ? ORDER BY B.ID"),
                                       {deptNo, postNo});
        return row ? row->str(QStringLiteral("员工代号")) : QString();
    } catch (const std::exception &e) {
        showError(e);
        return QString();
    }
}

// The returned text is the status: empty for success, otherwise a message or "No". Callers must
// test for the empty string, because a failure also comes back as ordinary text and not as an
// exception.
QString cmdlYSSP::UpdateYSSP(const QString &planNo, const QString &deptNo, const QString &postNo, const QString &opinion,
                             const QString &stepNo) const
{
    try {
        bool ok = false;
        // Surrounding blanks are tolerated, so " 3 " is step 3, while "", "2.5" and "3a" leave ok
        // false and are refused.
        const int step = stepNo.trimmed().toInt(&ok);
        if (!ok)
            throw std::invalid_argument(QStringLiteral("环节序号无效：“%1”").arg(stepNo).toStdString());
        // Finding the ID first confines the update to one row, even if several pending rows share
        // plan, post and step number.
        const QVariant id = m_db.scalar(QStringLiteral("SELECT ID FROM 预算计划审批 WHERE 计划编码 = ? AND 部门代号 = ?"
                                                       " AND 岗位代号 = ? AND 环节序号 = ? AND 审核日期 IS NULL ORDER BY ID")
                                            + db::sql::limit(1),
                                        {planNo, deptNo, postNo, step});
        if (!id.isValid())
            return OpinionNotFoundText;
        const QDateTime now = common::ServerDateTime(m_db);
        // The two statements are not in one transaction, so the pending test is repeated: a step
        // decided in between gives n = 0 and the not-found text, and its stored opinion stays as
        // it was.
        const int n = m_db.exec(QStringLiteral("UPDATE 预算计划审批 SET 审批记录 = ?, updatedate = ? WHERE ID = ? AND 审核日期 IS NULL"),
                                {opinion, now, id});
        return n == 0 ? OpinionNotFoundText : QString();
    } catch (const std::exception &e) {
        showError(e);
        return QStringLiteral("No");
    }
}

// A false answer has two sources: the plan has not got past the post, or the check failed and an
// error box was shown.
bool cmdlYSSP::CheckPassed(const QString &planNo, const QString &deptNo, const QString &postNo) const
{
    try {
        const auto plan = m_db.queryOne(QStringLiteral("SELECT 审核通过, 审核完成日期, 审批环节序号 FROM 预算计划 WHERE 计划编号 = ?"),
                                        {planNo});
        if (!plan)
            throw std::invalid_argument("没有该预算计划");
        // Approval needs both the flag and the completion date. A rejected plan has its flag at 0,
        // so it falls through and is judged by its step number.
        if (plan->flag(QStringLiteral("审核通过")) && !plan->isNull(QStringLiteral("审核完成日期")))
            return true;
        if (plan->isNull(QStringLiteral("审批环节序号")))
            throw std::invalid_argument("该预算计划没有当前审批环节");
        const int current = plan->toInt(QStringLiteral("审批环节序号"));
        // Reads the post's place from the configured path of the plan's scheme, not from the
        // routing rows already written. If the path names the post more than once, its lowest step
        // number is used.
        const QVariant own = m_db.scalar(QStringLiteral("SELECT C.环节序号 FROM 预算计划 A"
                                                        " INNER JOIN 预算体系索引 B ON A.预算体系编号 = B.体系编号"
                                                        " INNER JOIN 预算审核路径设置 C ON B.ID = C.体系ID"
                                                        " WHERE A.计划编号 = ? AND C.部门编号 = ? AND C.岗位编号 = ?"
                                                        " ORDER BY C.环节序号")
                                             + db::sql::limit(1),
                                         {planNo, deptNo, postNo});
        if (!own.isValid() || own.isNull())
            throw std::invalid_argument("该岗位不在预算计划的审批路径中");
        // Strictly greater: with the post at step 2, a plan now at step 3 has passed it, while a
        // plan still at step 2 has not.
        return current > own.toInt();
    } catch (const std::exception &e) {
        showError(e);
        return false;
    }
}

void cmdlYSSP::SetUnChecked(const QString &planNo, const QString &deptNo, const QString &postNo) const
{
    try {
        // The step and the plan row change together or not at all. One server time is used for
        // both, so their completion dates are equal.
        m_db.transaction([&] {
            const QDateTime now = common::ServerDateTime(m_db);
            const int n = m_db.exec(QStringLiteral("UPDATE 预算计划审批 SET 是否通过 = 0, 审核日期 = ?, updatedate = ?"
                                                   " WHERE 计划编码 = ? AND 部门代号 = ? AND 岗位代号 = ? AND 审核日期 IS NULL"),
                                    {now, now, planNo, deptNo, postNo});
            // Throwing here rolls back before the plan row is touched, so a post without a pending
            // step cannot reject the plan. The same guard opens SetChecked.
            if (n == 0)
                throw std::invalid_argument(PlanNotPendingText.toStdString());
            m_db.exec(QStringLiteral("UPDATE 预算计划 SET 审核状态 = '审核未通过', 审核通过 = 0, 审核完成日期 = ?, updatedate = ?"
                                     " WHERE 计划编号 = ?"),
                      {now, now, planNo});
        });
    } catch (const std::exception &e) {
        showError(e);
    }
}

// Stamps the post's pending steps as agreed, then reads the plan's scheme and current step to find
// where the routing goes next. A throw at any of these points also undoes the stamp. The opinion
// text is left alone, as UpdateYSSP stores it.
void cmdlYSSP::SetChecked(const QString &planNo, const QString &deptNo, const QString &postNo) const
{
    try {
        m_db.transaction([&] {
            const QDateTime now = common::ServerDateTime(m_db);
            const int n = m_db.exec(QStringLiteral("UPDATE 预算计划审批 SET 是否通过 = 1, 审核日期 = ?, updatedate = ?"
                                                   " WHERE 计划编码 = ? AND 部门代号 = ? AND 岗位代号 = ? AND 审核日期 IS NULL"),
                                    {now, now, planNo, deptNo, postNo});
            if (n == 0)
                throw std::invalid_argument(PlanNotPendingText.toStdString());
            const auto plan = m_db.queryOne(QStringLiteral("SELECT B.ID, A.审批环节序号 FROM 预算计划 A"
                                                           " INNER JOIN 预算体系索引 B ON A.预算体系编号 = B.体系编号"
                                                           " WHERE A.计划编号 = ?"),
                                            {planNo});
            if (!plan)
                throw std::invalid_argument(PlanSchemeMissingText.toStdString());
            if (plan->isNull(QStringLiteral("审批环节序号")))
                throw std::invalid_argument(PlanStepNumberMissingText.toStdString());
            // Step numbers may have gaps: on a path of 1, 2 and 5, a plan at step 2 moves to 5. No
            // row means the current step was the last.
            const auto next = m_db.queryOne(QStringLiteral("SELECT 环节序号, 部门编号, 岗位编号 FROM 预算审核路径设置"
                                                           " WHERE 体系ID = ? AND 环节序号 > ? ORDER BY 环节序号")
                                                + db::sql::limit(1),
                                            {plan->toLong(QStringLiteral("ID")), plan->toInt(QStringLiteral("审批环节序号"))});
            if (!next) {
                // Closes the plan only when it belongs to the department given.
                m_db.exec(QStringLiteral("UPDATE 预算计划 SET 审核状态 = '审核通过', 审核通过 = 1, 审核完成日期 = ?, updatedate = ?"
                                         " WHERE 计划编号 = ? AND 部门代号 = ?"),
                          {now, now, planNo, deptNo});
                // Leaves the lambda and not the method, so the transaction still commits the
                // stamped step and the closing of the plan.
                return;
            }
            // The plan's current step and the new routing row must carry the same number, since
            // the next call searches the path from the number stored in the plan.
            const int nextNo = next->toInt(QStringLiteral("环节序号"));
            m_db.exec(QStringLiteral("UPDATE 预算计划 SET 审批环节序号 = ? WHERE 计划编号 = ?"), {nextNo, planNo});
            // The 0 in 是否通过 is a starting value, not a rejection. 审核日期 is not among the inserted
            // columns, because its NULL is what marks a step as pending.
            m_db.exec(QStringLiteral("INSERT INTO 预算计划审批 (计划编码, 环节序号, 部门代号, 岗位代号, 是否通过, updatedate)"
                                     " VALUES (?, ?, ?, ?, 0, ?)"),
                      {planNo, nextNo, next->str(QStringLiteral("部门编号")), next->str(QStringLiteral("岗位编号")), now});
        });
    } catch (const std::exception &e) {
        showError(e);
    }
}

// The wrapper for callers that want failures shown in a box; ReadComboBoxFromSQL does the work and
// lets exceptions out.
void cmdlYSSP::FillComboBoxFromSQL(QComboBox &combo, const QString &table, const QString &displayColumn,
                                   const QString &orderColumn, const QString &indexText) const
{
    try {
        ReadComboBoxFromSQL(combo, table, displayColumn, orderColumn, indexText);
    } catch (const std::exception &e) {
        showError(e);
    }
}

void cmdlYSSP::ReadComboBoxFromSQL(QComboBox &combo, const QString &table, const QString &displayColumn,
                                   const QString &orderColumn, const QString &indexText) const
{
    // Clearing comes before the name checks, so even a refused table or column leaves no stale
    // entries behind.
    combo.clear();
    requireKnown(table, displayColumn);
    requireKnown(table, orderColumn);
    // Names from the fixed list; the index text is bound.
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(displayColumn, table);
    db::Params params;
    if (!indexText.isEmpty()) {
        // The filter applies to the order column, not to the displayed one: ordering by 职能部门代号
        // with a department number as index text lists that department's posts.
        sql += QStringLiteral(" WHERE %1 = ?").arg(orderColumn);
        params << indexText;
    }
    sql += QStringLiteral(" ORDER BY %1").arg(orderColumn);
    m_db.forEach(sql, params, [&](const db::Row &r) {
        // The throw stops the reading at that row; entries added before it stay in the combo box.
        if (r.isNull(displayColumn))
            throw std::invalid_argument("无效使用 Null");
        combo.addItem(r.value(displayColumn).toString());
    });
}

std::optional<db::Rows> cmdlYSSP::GetJHBJJGInfo() const
{
    try {
        // No run key is needed in the condition, because ComparePlansStatements empties the table
        // before it writes a new run. Rows whose account is missing from 财务科目 drop out through the
        // inner join.
        return m_db.query(QStringLiteral("SELECT A.*, B.科目名称 FROM 预算比较结果表 A INNER JOIN 财务科目 B ON A.科目代码 = B.科目代号"));
    } catch (const std::exception &e) {
        showError(e);
        return std::nullopt;
    }
}

} // namespace budgets

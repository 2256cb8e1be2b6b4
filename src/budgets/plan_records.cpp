/*
 * Turns stored budget plans into plain records and formats their amounts. The longer queries are
 * split in two: one function builds the SQL with its bound values, and a reader runs it and picks
 * columns by position, so a change to a SELECT list must be matched in the reader. The plan lists
 * share one helper that reads two columns by name. The functions keep no state between calls apart
 * from the constant list of month names, which feeds both the SQL and the order in which a line's
 * months are read.
 */
#include "plan_records.h"

#include "common/dialect.h"
#include "common/session.h"

namespace budgets {

// Copies the session values as they stand at the call; a later change of session does not reach an
// Approver already made. The values are matched to the fields by their order in the struct.
Approver Approver::fromSession()
{
    return {SessionEmployeeNo, SessionEmployeeName, SessionDeptNo, SessionPostNo};
}

// Undoes itemText() by cutting at the first bracket: "P7(X)" gives "P7", and a text without a
// bracket comes back whole. A number that itself held "(" would be cut short.
QString PlanNoOfItem(const QString &itemText)
{
    const int open = itemText.indexOf(QLatin1Char('('));
    return open < 0 ? itemText : itemText.left(open);
}

// Fills the buffer from its end towards its start, so the view covers the tail of `buf` and holds
// good until the buffer is reused or goes away.
QStringView HashDot00Into(const Money &m, Money::TextBuffer &buf)
{
    // Written digit by digit: the plan grids show thirteen amounts a line.
    const int64_t units = m.rounded(2).units(); // whole cents
    // The sign is taken after rounding, so a small negative amount that rounds to zero prints as
    // ".00" without a minus.
    const bool negative = units < 0;
    // Negating in unsigned arithmetic also gives the right magnitude for the lowest int64 value,
    // where a signed negation would overflow.
    const uint64_t cents = (negative ? 0 - uint64_t(units) : uint64_t(units)) / uint64_t(Money::Scale / 100);
    char16_t *const end = buf.data() + buf.size();
    char16_t *p = end;
    *--p = char16_t(u'0' + cents % 10);
    *--p = char16_t(u'0' + cents / 10 % 10);
    *--p = u'.';
    // Runs zero times below one, which leaves out the leading digit: -0.25 gives 25 cents, writes
    // 5, 2 and the point, skips this loop and ends as "-.25".
    for (uint64_t whole = cents / 100; whole > 0; whole /= 10)
        *--p = char16_t(u'0' + whole % 10);
    if (negative)
        *--p = u'-';
    return QStringView(p, end - p);
}

QString HashDot00(const Money &m)
{
    Money::TextBuffer buf;
    // toString() makes the copy that outlives the local buffer; returning the view itself would
    // leave it dangling.
    return HashDot00Into(m, buf).toString();
}

const QStringList &MonthColumns()
{
    // Calendar order matters: PlanLinesStatement selects the columns in this order and PlanLines
    // stores them by index, January at 0.
    static const QStringList months{
        QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月"), QStringLiteral("四月"),
        QStringLiteral("五月"), QStringLiteral("六月"), QStringLiteral("七月"), QStringLiteral("八月"),
        QStringLiteral("九月"), QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月")};
    return months;
}

namespace {

// Looks the columns up by name, so each query passed here must select both 计划编号 and 审核状态 under
// those names.
QList<PlanItem> items(const db::Rows &rows)
{
    QList<PlanItem> out;
    out.reserve(rows.size());
    for (const db::Row &r : rows)
        out.append({r.str(QStringLiteral("计划编号")), r.str(QStringLiteral("审核状态"))});
    return out;
}

// A year as the four-digit text 年度 holds: compared as text, four-digit years
// order exactly as the numbers do.
QString yearText(int year) { return QStringLiteral("%1").arg(qBound(0, year, 9999), 4, 10, QLatin1Char('0')); }

} // namespace

// The first literal ends in "A." and the join adds ", A." between the names, so each month is
// qualified: A.一月, A.二月 and so on. ID breaks ties between lines of equal 序, which keeps their
// order steady from one read to the next.
db::Statement PlanLinesStatement(const QString &planNo, LineOrder order)
{
    // The line's ID stands for all of its columns: DISTINCT over these is
    // DISTINCT over the whole line with its names.
    return {QStringLiteral("SELECT DISTINCT A.ID, A.计划编号, A.序, A.科目代码, B.科目名称, A.公式, A.备注, D.预算控制,"
                           " C.部门代号 AS 计划部门, C.年度, A.年度预算总额, A.")
                + MonthColumns().join(QStringLiteral(", A."))
                + QStringLiteral(" FROM 预算详细 A"
                                 " INNER JOIN 预算体系明细表 B ON A.科目代码 = B.明细科目代号"
                                 " INNER JOIN 预算计划 C ON A.计划编号 = C.计划编号"
                                 " INNER JOIN 预算体系索引 D ON C.预算体系编号 = D.体系编号"
                                 " WHERE A.计划编号 = ?")
                + (order == LineOrder::ByOrder ? QStringLiteral(" ORDER BY A.序, A.ID") : QStringLiteral(" ORDER BY A.ID")),
            {planNo}};
}

QList<PlanLine> PlanLines(const db::Db &db, const QString &planNo, LineOrder order)
{
    QList<PlanLine> out;
    const db::Statement st = PlanLinesStatement(planNo, order);
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        PlanLine l;
        l.id = r.toLong(0);
        l.planNo = r.str(1);
        l.order = r.toInt(2);
        l.account = r.str(3);
        l.accountName = r.str(4);
        l.formula = r.str(5);
        l.remark = r.str(6);
        l.control = r.str(7);
        l.deptCode = r.str(8);
        l.year = r.str(9);
        l.annual = r.money(10);
        // The months follow the eleven columns 0 to 10, so 一月 is column 11 and 十二月 is column 22.
        for (int m = 0; m < 12; ++m)
            l.months[size_t(m)] = r.money(11 + m);
        out.append(std::move(l));
    });
    return out;
}

// The moment is an SQL expression, not a bound value, and arg() puts it in both places marked %1.
// The term of office includes its first moment and excludes its last, so on a handover at one
// instant the newcomer is the holder. Steps without a number sort after the numbered ones.
db::Statement PlanStepsStatement(db::Engine engine, const QString &planNo)
{
    // The holder of each step's post on its decision's moment (now while
    // pending), found as HolderOfPost finds it.
    const QString moment = QStringLiteral("COALESCE(s.审核日期, %1)").arg(db::sql::serverNow(engine));
    return {QStringLiteral("SELECT s.ID, s.环节序号, s.部门代号, s.岗位代号, s.审批记录, s.是否通过, s.审核日期,"
                           " (SELECT e.姓名 FROM 岗位员工new g INNER JOIN 员工档案 e ON g.员工代号 = e.工号"
                           " WHERE g.岗位代号 = s.岗位代号 AND g.入岗日期 <= %1"
                           " AND (g.离岗日期 IS NULL OR g.离岗日期 > %1)"
                           " ORDER BY g.入岗日期 DESC, g.ID DESC LIMIT 1)"
                           " FROM 预算计划审批 s WHERE s.计划编码 = ?"
                           " ORDER BY s.环节序号 NULLS LAST, s.ID")
                .arg(moment),
            {planNo}};
}

QList<PlanStep> PlanSteps(const db::Db &db, const QString &planNo)
{
    QList<PlanStep> out;
    const db::Statement st = PlanStepsStatement(db.engine(), planNo);
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        PlanStep s;
        s.id = r.toLong(0);
        // Leaves the number empty for NULL, so such a step is not mistaken for step 0.
        if (!r.isNull(1))
            s.stepNo = r.toInt(1);
        s.deptCode = r.str(2);
        s.postCode = r.str(3);
        s.opinion = r.str(4);
        s.agreed = r.flag(5);
        s.decidedAt = r.dateTime(6);
        s.holder = r.str(7);
        out.append(std::move(s));
    });
    return out;
}

db::Statement SchemeOfPlanStatement(const QString &planNo)
{
    return {QStringLiteral("SELECT D.ID, D.体系编号, D.平行审批, D.预算控制 FROM 预算计划 C"
                           " INNER JOIN 预算体系索引 D ON C.预算体系编号 = D.体系编号"
                           " WHERE C.计划编号 = ?")
                + db::sql::limit(1),
            {planNo}};
}

std::optional<PlanScheme> SchemeOfPlan(const db::Db &db, const QString &planNo)
{
    std::optional<PlanScheme> scheme;
    const db::Statement st = SchemeOfPlanStatement(planNo);
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        // Takes the first row only. A scheme whose 平行审批 is NULL counts as no scheme, so callers
        // get nullopt for it too.
        if (!scheme && !r.isNull(2))
            scheme = PlanScheme{r.toLong(0), r.str(1), r.flag(2), r.str(3)};
    });
    return scheme;
}

// EXISTS tests each plan once, so a plan with several pending steps for the same post is still
// listed once, which a join would not give.
QList<PlanItem> PendingPlans(const db::Db &db, const QString &deptCode, const QString &postCode)
{
    return items(db.query(QStringLiteral("SELECT A.计划编号, A.审核状态 FROM 预算计划 A"
                                         " WHERE EXISTS (SELECT 1 FROM 预算计划审批 B WHERE B.计划编码 = A.计划编号"
                                         " AND B.部门代号 = ? AND B.岗位代号 = ? AND B.审核日期 IS NULL)"
                                         " ORDER BY A.计划编号"),
                          {deptCode, postCode}));
}

// The second subquery drops plans that still wait for this post, so a plan is not in this list and
// in PendingPlans at once. Department and post are bound twice, in the order of the question
// marks.
QList<PlanItem> DecidedPlans(const db::Db &db, const QString &deptCode, const QString &postCode)
{
    return items(db.query(QStringLiteral("SELECT A.计划编号, A.审核状态 FROM 预算计划 A"
                                         " WHERE EXISTS (SELECT 1 FROM 预算计划审批 B WHERE B.计划编码 = A.计划编号"
                                         " AND B.部门代号 = ? AND B.岗位代号 = ? AND B.审核日期 IS NOT NULL)"
                                         " AND NOT EXISTS (SELECT 1 FROM 预算计划审批 B WHERE B.计划编码 = A.计划编号"
                                         " AND B.部门代号 = ? AND B.岗位代号 = ? AND B.审核日期 IS NULL)"
                                         " ORDER BY A.计划编号"),
                          {deptCode, postCode, deptCode, postCode}));
}

QList<PlanItem> PlansOfDeptYears(const db::Db &db, const QString &deptCode, int fromYear, int toYear)
{
    if (fromYear > toYear)
        return {};
    // The years are compared as text, which is right for four characters only: "99" would sort
    // after "2020", hence the length test. yearText pads and clamps the bounds, so 20 becomes
    // "0020" and 12000 becomes "9999".
    return items(db.query(QStringLiteral("SELECT 计划编号, 审核状态 FROM 预算计划"
                                         " WHERE 部门代号 = ? AND 年度 >= ? AND 年度 <= ? AND length(年度) = 4"
                                         " ORDER BY 年度, 计划编号"),
                          {deptCode, yearText(fromYear), yearText(toYear)}));
}

QList<PlanItem> AllPlans(const db::Db &db)
{
    return items(db.query(QStringLiteral("SELECT 计划编号, 审核状态 FROM 预算计划 ORDER BY 计划编号")));
}

QString HolderOfPost(const db::Db &db, const QString &postCode, const QDateTime &on)
{
    // The moment is bound twice, for entry and for leaving. Where terms overlap, the latest entry
    // wins, then the highest ID.
    const QVariant v = db.scalar(QStringLiteral("SELECT e.姓名 FROM 岗位员工new g INNER JOIN 员工档案 e ON g.员工代号 = e.工号"
                                                " WHERE g.岗位代号 = ? AND g.入岗日期 <= ?"
                                                " AND (g.离岗日期 IS NULL OR g.离岗日期 > ?)"
                                                " ORDER BY g.入岗日期 DESC, g.ID DESC")
                                     + db::sql::limit(1),
                                 {postCode, on, on});
    return v.isNull() ? QString() : v.toString();
}

db::Statement DeptNameStatement(const QString &deptCode)
{
    return {QStringLiteral("SELECT 职能部门名称 FROM 职能部门new WHERE 职能部门编号 = ?"), {deptCode}};
}

QString DeptName(const db::Db &db, const QString &deptCode)
{
    const db::Statement st = DeptNameStatement(deptCode);
    const QVariant v = db.scalar(st.sql, st.params);
    return v.isNull() ? QString() : v.toString();
}

} // namespace budgets

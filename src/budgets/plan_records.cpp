#include "plan_records.h"

#include "common/dialect.h"
#include "common/session.h"

namespace budgets {

Approver Approver::fromSession()
{
    return {SessionEmployeeNo, SessionEmployeeName, SessionDeptNo, SessionPostNo};
}

QString PlanNoOfItem(const QString &itemText)
{
    const int open = itemText.indexOf(QLatin1Char('('));
    return open < 0 ? itemText : itemText.left(open);
}

QString HashDot00(const Money &m)
{
    QString s = m.format(2);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

const QStringList &MonthColumns()
{
    static const QStringList months{
        QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月"), QStringLiteral("四月"),
        QStringLiteral("五月"), QStringLiteral("六月"), QStringLiteral("七月"), QStringLiteral("八月"),
        QStringLiteral("九月"), QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月")};
    return months;
}

namespace {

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

QList<PlanLine> PlanLines(const db::Db &db, const QString &planNo, LineOrder order)
{
    const QString orderBy = order == LineOrder::ByOrder ? QStringLiteral(" ORDER BY A.序, A.ID") : QStringLiteral(" ORDER BY A.ID");
    const db::Rows rows = db.query(QStringLiteral("SELECT DISTINCT A.*, B.科目名称, C.部门代号 AS 计划部门, C.年度, D.预算控制"
                                                  " FROM 预算详细 A"
                                                  " INNER JOIN 预算体系明细表 B ON A.科目代码 = B.明细科目代号"
                                                  " INNER JOIN 预算计划 C ON A.计划编号 = C.计划编号"
                                                  " INNER JOIN 预算体系索引 D ON C.预算体系编号 = D.体系编号"
                                                  " WHERE A.计划编号 = ?")
                                       + orderBy,
                                   {planNo});
    QList<PlanLine> out;
    out.reserve(rows.size());
    const QStringList &months = MonthColumns();
    for (const db::Row &r : rows) {
        PlanLine l;
        l.id = r.toLong(QStringLiteral("ID"));
        l.planNo = r.str(QStringLiteral("计划编号"));
        l.order = r.toInt(QStringLiteral("序"));
        l.account = r.str(QStringLiteral("科目代码"));
        l.accountName = r.str(QStringLiteral("科目名称"));
        l.formula = r.str(QStringLiteral("公式"));
        l.remark = r.str(QStringLiteral("备注"));
        l.control = r.str(QStringLiteral("预算控制"));
        l.deptCode = r.str(QStringLiteral("计划部门"));
        l.year = r.str(QStringLiteral("年度"));
        l.annual = r.money(QStringLiteral("年度预算总额"));
        for (int m = 0; m < 12; ++m)
            l.months[m] = r.money(months[m]);
        out.append(l);
    }
    return out;
}

QList<PlanStep> PlanSteps(const db::Db &db, const QString &planNo)
{
    const db::Rows rows = db.query(QStringLiteral("SELECT ID, 环节序号, 部门代号, 岗位代号, 审批记录, 是否通过, 审核日期"
                                                  " FROM 预算计划审批 WHERE 计划编码 = ?"
                                                  " ORDER BY 环节序号 NULLS LAST, ID"),
                                   {planNo});
    QList<PlanStep> out;
    for (const db::Row &r : rows) {
        PlanStep s;
        s.id = r.toLong(QStringLiteral("ID"));
        if (!r.isNull(QStringLiteral("环节序号")))
            s.stepNo = r.toInt(QStringLiteral("环节序号"));
        s.deptCode = r.str(QStringLiteral("部门代号"));
        s.postCode = r.str(QStringLiteral("岗位代号"));
        s.opinion = r.str(QStringLiteral("审批记录"));
        s.agreed = r.flag(QStringLiteral("是否通过"));
        s.decidedAt = r.dateTime(QStringLiteral("审核日期"));
        out.append(s);
    }
    return out;
}

std::optional<PlanScheme> SchemeOfPlan(const db::Db &db, const QString &planNo)
{
    const auto row = db.queryOne(QStringLiteral("SELECT D.ID, D.体系编号, D.平行审批, D.预算控制 FROM 预算计划 C"
                                                " INNER JOIN 预算体系索引 D ON C.预算体系编号 = D.体系编号"
                                                " WHERE C.计划编号 = ?")
                                     + db::sql::limit(1),
                                 {planNo});
    if (!row || row->isNull(QStringLiteral("平行审批")))
        return std::nullopt;
    return PlanScheme{row->toLong(QStringLiteral("ID")), row->str(QStringLiteral("体系编号")),
                      row->flag(QStringLiteral("平行审批")), row->str(QStringLiteral("预算控制"))};
}

QList<PlanItem> PendingPlans(const db::Db &db, const QString &deptCode, const QString &postCode)
{
    return items(db.query(QStringLiteral("SELECT A.计划编号, A.审核状态 FROM 预算计划 A"
                                         " WHERE EXISTS (SELECT 1 FROM 预算计划审批 B WHERE B.计划编码 = A.计划编号"
                                         " AND B.部门代号 = ? AND B.岗位代号 = ? AND B.审核日期 IS NULL)"
                                         " ORDER BY A.计划编号"),
                          {deptCode, postCode}));
}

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
    const QVariant v = db.scalar(QStringLiteral("SELECT e.姓名 FROM 岗位员工new g INNER JOIN 员工档案 e ON g.员工代号 = e.工号"
                                                " WHERE g.岗位代号 = ? AND g.入岗日期 <= ?"
                                                " AND (g.离岗日期 IS NULL OR g.离岗日期 > ?)"
                                                " ORDER BY g.入岗日期 DESC, g.ID DESC")
                                     + db::sql::limit(1),
                                 {postCode, on, on});
    return v.isNull() ? QString() : v.toString();
}

QString DeptName(const db::Db &db, const QString &deptCode)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT 职能部门名称 FROM 职能部门new WHERE 职能部门编号 = ?"), {deptCode});
    return v.isNull() ? QString() : v.toString();
}

} // namespace budgets

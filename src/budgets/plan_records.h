// Reading budget plans: the plan lists of the approval worklist and of the
// query window, a plan's lines with their account names, its routing steps,
// its scheme, and the holder of an approving post on a date.
#pragma once

#include "common/db.h"
#include "common/money.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace budgets {

// The user who decides: the session's job number, name, department and post.
struct Approver {
    QString employeeNo;
    QString name;
    QString deptNo;
    QString postNo;
    static Approver fromSession();
};

// "计划编号(审核状态)", as the plan lists show a plan.
struct PlanItem {
    QString planNo;
    QString state;
    QString itemText() const { return planNo + QLatin1Char('(') + state + QLatin1Char(')'); }
};

// The plan number of a list item: its text before the first "(".
QString PlanNoOfItem(const QString &itemText);

// "#.00": two decimals, no grouping, no digit before the point below one
// (".00", ".50", "1234.50", "-.25").
QString HashDot00(const Money &m);
// The same text written into `buf` (a view of it), for grids that take
// their texts without a string made per cell.
QStringView HashDot00Into(const Money &m, Money::TextBuffer &buf);

// One plan line with the account's name from the scheme account lists and the
// plan's department, year and budget control.
struct PlanLine {
    qint64 id = 0;
    QString planNo;
    int order = 0;
    QString account;
    QString accountName;
    QString formula;
    QString remark;
    QString control; // 预算控制 of the plan's scheme
    QString deptCode;
    QString year;
    Money annual;
    std::array<Money, 12> months{};
    bool computed() const { return !formula.isEmpty(); }
};

// The twelve month column names 一月 … 十二月.
const QStringList &MonthColumns();
// The budget control that hides the month columns.
inline const QString AnnualControl = QStringLiteral("年度控制");

enum class LineOrder { ByOrder, ById };

// The plan's lines, each once per distinct account name its code has in any
// scheme's account list (a line whose code is in none is left out), ordered by
// 序 (the approval grid) or by ID (the query grid). A plan whose scheme row is
// missing has no lines here.
QList<PlanLine> PlanLines(const db::Db &db, const QString &planNo, LineOrder order);
// Its statement, read by position: ID, 计划编号, 序, 科目代码, 科目名称, 公式,
// 备注, 预算控制, the plan's department and year, 年度预算总额, 一月 … 十二月.
db::Statement PlanLinesStatement(const QString &planNo, LineOrder order);

// One routing step of a plan.
struct PlanStep {
    qint64 id = 0;
    std::optional<int> stepNo; // NULL step numbers stay empty
    QString deptCode;
    QString postCode;
    QString opinion;
    bool agreed = false;
    QDateTime decidedAt; // invalid while pending
    // Who held the post when the step was decided (a pending step: now, by
    // the server's clock), as HolderOfPost finds; "" when nobody did.
    QString holder;
    bool pending() const { return !decidedAt.isValid(); }
};

// The plan's steps by step number (then by ID).
QList<PlanStep> PlanSteps(const db::Db &db, const QString &planNo);
db::Statement PlanStepsStatement(db::Engine engine, const QString &planNo);

struct PlanScheme {
    qint64 id = 0;
    QString code;
    bool parallel = false;
    QString control;
};

// The scheme of a plan; nullopt when the plan or its scheme row is missing.
std::optional<PlanScheme> SchemeOfPlan(const db::Db &db, const QString &planNo);
db::Statement SchemeOfPlanStatement(const QString &planNo);

// Plans with a pending step of the department and post, each once, by plan
// number.
QList<PlanItem> PendingPlans(const db::Db &db, const QString &deptCode, const QString &postCode);
// Plans on which the department and post have decided a step and have none
// pending, by plan number.
QList<PlanItem> DecidedPlans(const db::Db &db, const QString &deptCode, const QString &postCode);
// Plans of a department whose year lies between the two years, both included
// (a first year after the last finds none), by year and plan number.
QList<PlanItem> PlansOfDeptYears(const db::Db &db, const QString &deptCode, int fromYear, int toYear);
// Every plan, by plan number.
QList<PlanItem> AllPlans(const db::Db &db);

// The name of whoever held the post on the moment: entered on or before it
// and not left before it; "" when nobody did.
QString HolderOfPost(const db::Db &db, const QString &postCode, const QDateTime &on);

// 职能部门new.职能部门名称 of a department; "" when there is none.
QString DeptName(const db::Db &db, const QString &deptCode);
db::Statement DeptNameStatement(const QString &deptCode);

} // namespace budgets

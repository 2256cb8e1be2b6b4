/*
 * Builds the organisation, accounts, budget schemes and approval paths that the budget tests
 * share, then adds plans, steps and adjustment sheets on request. BudgetTables hands
 * FillBudgetTables to the prepared database, from which the fixture constructor makes its
 * TestDatabase. The make and add helpers then write rows through the fixture's connection, and the
 * IDs they return lead on to pendingStepOf. The login helper sets the session values, so a test
 * calls it before opening a window that depends on the user.
 */
#include "budget_fixture.h"

#include "budgets/budget_schema.h"
#include "common/schema.h"
#include "common/session.h"
#include "expenses/approval/approval_schema.h"
#include "expenses/claim_schema.h"

namespace {

// The text has to parse as an amount, because the result is dereferenced directly.
QVariant money(const QString &text) { return QVariant::fromValue(*Money::parse(text)); }

} // namespace

const testsupport::Prepared &BudgetTest::BudgetTables()
{
    // A function-local static is constructed on the first call, so later fixtures in the same
    // process get the same Prepared object.
    static const testsupport::Prepared p{QStringLiteral("budgets"), FillBudgetTables, true};
    return p;
}

void BudgetTest::FillBudgetTables(const db::Db &d)
{
    common::CreateOrgTables(d);
    expenses::CreateExpenseClaimTables(d);
    budgets::CreateBudgetTables(d);
    // The approvers' phrases (个性化设置) belong to the claim approval.
    expenses::approval::CreateApprovalTables(d);

    for (const auto &[code, name, cat] : QList<std::tuple<QString, QString, QString>>{
             {"0101", "行政部", "A"}, {"0203", "财务部", "B"}, {"10", "公司领导", "L"}})
        d.exec("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 职能部门类别代号) VALUES (?, ?, ?)", {code, name, cat});
    // E02 李四 gets no post below, which leaves one employee without any.
    for (const auto &[no, name] : QList<std::pair<QString, QString>>{
             {"E01", "张三"}, {"E02", "李四"}, {"E03", "王五"}, {"E04", "赵六"}, {"E05", "钱七"}, {"E06", "孙八"}})
        d.exec("INSERT INTO 员工档案 (工号, 姓名) VALUES (?, ?)", {no, name});
    // An empty holder marks a vacant post: PVAC gets a NULL 工号 and no row in 岗位员工new.
    for (const auto &[post, dept, holder] : QList<std::tuple<QString, QString, QString>>{
             {"P01A", "0101", "E01"}, {"P01H", "0101", "E03"}, {"P02A", "0203", "E04"},
             {"P02H", "0203", "E05"}, {"PGM", "10", "E06"}, {"PVAC", "10", ""}}) {
        d.exec("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES (?, ?, ?, ?)",
               {post, post, dept, holder.isEmpty() ? QVariant() : QVariant(holder)});
        if (!holder.isEmpty())
            d.exec("INSERT INTO 岗位员工new (岗位代号, 员工代号, 入岗日期) VALUES (?, ?, ?)", {post, holder, QDate(2000, 1, 1)});
    }
    for (const auto &[code, name] : QList<std::pair<QString, QString>>{
             {"6601", "办公费"}, {"6602", "差旅费"}, {"6603", "会议费"}})
        d.exec("INSERT INTO 财务科目 (科目代号, 科目名称) VALUES (?, ?)", {code, name});

    // Returns the new row's ID, which the account lines and path steps below use as 体系ID. The
    // schemes are entered for department category A, the category of 0101.
    auto scheme = [&](const QString &code, int parallel, const QString &control) {
        return d.insert("INSERT INTO 预算体系索引 (体系编号, 部门类别代号, 起始日期, 平行审批, 预算控制) VALUES (?, 'A', ?, ?, ?)",
                        {code, QDate(2000, 1, 1), parallel, control});
    };
    const qint64 p = scheme("TX-P", 1, "月度控制");
    const qint64 s = scheme("TX-S", 0, "月度控制");
    const qint64 y = scheme("TX-Y", 0, budgets::AnnualControl);
    // The scheme accounts differ from 财务科目 on purpose of coverage: 6609 exists only in the
    // schemes, and 6603 only among the accounts.
    for (qint64 id : {p, s, y})
        for (const auto &[code, name] : QList<std::pair<QString, QString>>{{"6601", "办公费"}, {"6602", "差旅费"}, {"6609", "其他支出"}})
            d.exec("INSERT INTO 预算体系明细表 (体系ID, 明细科目代号, 科目名称) VALUES (?, ?, ?)", {id, code, name});
    auto path = [&](qint64 id, int no, const QString &dept, const QString &post) {
        d.exec("INSERT INTO 预算审核路径设置 (体系ID, 环节序号, 部门编号, 岗位编号) VALUES (?, ?, ?, ?)", {id, no, dept, post});
    };
    // The three parallel steps share number 1, so none comes before another.
    path(p, 1, "0101", "P01H");
    path(p, 1, "0203", "P02H");
    path(p, 1, "10", "PGM");
    // Entered as 10, 30, 20, so only sorting by 环节序号 gives the approval order 10, 20, 30;
    // insertion order would put PGM ahead of P02H.
    path(s, 10, "0101", "P01H");
    path(s, 30, "10", "PGM");
    path(s, 20, "0203", "P02H");
    path(y, 10, "0203", "P02H");

    for (const auto &[path, no, dept, post] : QList<std::tuple<QString, int, QString, QString>>{
             {"TZ-A", 10, "0101", "P01H"}, {"TZ-A", 30, "10", "PGM"}, {"TZ-A", 20, "0203", "P02H"}})
        d.exec("INSERT INTO 预算调整审批路径 (审批路径编号, 审批序号, 部门编号, 岗位编号) VALUES (?, ?, ?, ?)", {path, no, dept, post});
}

void BudgetTest::makePlan(const QString &planNo, const QString &dept, const QString &year, const QString &scheme,
                          const QList<LineSpec> &lines)
{
    d.exec("INSERT INTO 预算计划 (计划编号, 部门代号, 年度, 预算体系编号, 审核状态) VALUES (?, ?, ?, ?, '审核中')",
           {planNo, dept, year, scheme});
    for (const LineSpec &l : lines) {
        // The values must follow the column list: five leading values, twelve months and two texts
        // fill the 19 placeholders. The annual total is stored as passed, not summed from the
        // months, so a caller wanting them to agree passes for instance 1200 and 100.
        db::Params params{planNo, l.order, l.account, "支出预算", money(l.annual)};
        for (int m = 0; m < 12; ++m)
            params << money(l.perMonth);
        params << (l.formula.isEmpty() ? QVariant() : QVariant(l.formula)) << (l.remark.isEmpty() ? QVariant() : QVariant(l.remark));
        d.exec(QStringLiteral("INSERT INTO 预算详细 (计划编号, 序, 科目代码, 数据来源, 年度预算总额, %1, 公式, 备注)"
                              " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                   .arg(budgets::MonthColumns().join(", ")),
               params);
    }
}

qint64 BudgetTest::addPlanStep(const QString &planNo, int stepNo, const QString &dept, const QString &post)
{
    // 是否通过 starts at 0 and no decision is recorded; the returned ID identifies this step.
    return d.insert("INSERT INTO 预算计划审批 (计划编码, 环节序号, 部门代号, 岗位代号, 是否通过) VALUES (?, ?, ?, ?, 0)",
                    {planNo, stepNo, dept, post});
}

void BudgetTest::makeParallelPlan(const QString &planNo)
{
    makePlan(planNo, "0101", "2011", "TX-P", {{1, "6601", "1200", "100"}});
    addPlanStep(planNo, 1, "0101", "P01H");
    addPlanStep(planNo, 1, "0203", "P02H");
    addPlanStep(planNo, 1, "10", "PGM");
}

void BudgetTest::makeStepPlan(const QString &planNo)
{
    makePlan(planNo, "0101", "2011", "TX-S", {{1, "6601", "1200", "100"}});
    // The plan's current step number must match the pending step added next, both 10. Steps 20 and
    // 30 exist only in the scheme's path at this point.
    d.exec("UPDATE 预算计划 SET 审批环节序号 = 10 WHERE 计划编号 = ?", {planNo});
    addPlanStep(planNo, 10, "0101", "P01H");
}

qint64 BudgetTest::makeSheet(const QString &sheetNo, const QString &planNo, const QString &pathNo, int firstStep,
                             const QString &stepDept, const QString &stepPost, const QString &original,
                             const QString &proposed, const QString &month)
{
    // No 预算计划 row is created here, so planNo may name a plan that was never made. A null pathNo is
    // stored as NULL, while an empty but non-null one is stored as given.
    const qint64 id = d.insert("INSERT INTO 预算调整审批单 (调整单编号, 状态, 预算计划编号, 部门代号, 类型, 事由, 拟调整科目代号, 拟调整月份,"
                               " 制单人, 提交审批日期, 追加支出金额, 审批路径编号, 是否通过)"
                               " VALUES (?, '审批中', ?, '0101', '追加', '办公室搬迁', '6601', ?, '张三', ?, ?, ?, 0)",
                               {sheetNo, planNo, month, QDate(2011, 3, 1), money("200"),
                                pathNo.isNull() ? QVariant() : QVariant(pathNo)});
    // The change of 200 and the balance of 400 are fixed whatever the arguments: original 10 and
    // proposed 7 still store 200, although their difference is -3.
    d.exec("INSERT INTO 预算调整详细 (预算调整ID, 调整单编号, 科目代码, 科目名称, 月份, 原预算金额, 累计预算余额, 拟调整预算额,"
           " 支出增减额, 收入增减额, 支出项) VALUES (?, ?, '6601', '办公费', ?, ?, ?, ?, ?, 0, 1)",
           {id, sheetNo, month, money(original), money("400"), money(proposed), money("200")});
    d.exec("INSERT INTO 预算调整审批 (预算调整ID, 审批路径编号, 审批环节序号, 部门代号, 岗位代号, 是否通过) VALUES (?, ?, ?, ?, ?, 0)",
           {id, pathNo.isNull() ? QVariant() : QVariant(pathNo), firstStep, stepDept, stepPost});
    return id;
}

qint64 BudgetTest::pendingStepOf(qint64 sheetId)
{
    // A step is pending while its 审核日期 is NULL. Once a decision creates the next step, the same
    // call returns that one, so tests can approve a sheet step by step.
    return d.scalar("SELECT ID FROM 预算调整审批 WHERE 预算调整ID = ? AND 审核日期 IS NULL", {sheetId}).toLongLong();
}

int BudgetTest::count(const QString &sql, const db::Params &params) { return d.scalar(sql, params).toInt(); }

// The names of the department and post receive their codes, so after login(qian) SessionDeptName
// holds 0203, not 财务部. The values live outside the fixture object and stay until something
// overwrites them.
void BudgetTest::login(const budgets::Approver &a)
{
    SessionEmployeeNo = a.employeeNo;
    SessionEmployeeName = a.name;
    SessionDeptNo = a.deptNo;
    SessionPostNo = a.postNo;
    SessionDeptName = a.deptNo;
    SessionPostName = a.postNo;
}

// Budget plans and adjustments at scale: 2,000 plans of 60 lines (120,000
// lines), 20,000 plan steps, 10,000 adjustment sheets with 100,000 lines and
// 40,000 steps, 3,000 accounts. The approver B-POST of department D000 has
// 60 plans and 60 sheets pending. Each figure of a window, BM_X (or
// BM_X_Window), is set beside BM_X_Raw: every statement the window runs,
// read bare by position (BareRead).
#include "bench_database.h"
#include "bench_quiet.h"
#include "cold_cache.h"

#include "budgets/adjustments.h"
#include "budgets/budget_schema.h"
#include "budgets/cmdlyssp.h"
#include "budgets/plan_compare.h"
#include "budgets/plan_decisions.h"
#include "budgets/ui/adjust_windows.h"
#include "budgets/ui/plan_windows.h"
#include "common/lookups.h"
#include "common/schema.h"
#include "common/session.h"
#include "expenses/approval/approval_schema.h"
#include "expenses/claim_schema.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"
#include "user_waits.h"

#include <QApplication>
#include <QDialog>
#include <QUuid>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPlans = 2000;
// Sets only how many line rows are made: the SQL that spreads them over the plans writes its own
// 60 (i / 60, i % 60), as the sheets' SQL writes 2000 for the number of plans. A change here needs
// the same change there.
constexpr int kLinesPerPlan = 60;
constexpr int kSheets = 10000;
// The first kPending plans and the first kPending sheets wait for B-POST. The two decision
// benchmarks use up half of each, so the benchmarks registered after them still find thirty of
// both.
constexpr int kPending = 60;
// A fixed moment for the seeded decision dates and for the timed decisions, so the stored data
// does not depend on the day of the run.
const QDateTime kNow(QDate(2011, 6, 1), QTime(9, 0));

// One filled database shared by the benchmarks below, which reach it through ready(). The first
// call builds it together with the dialog handler and the session of E0 at B-POST, so a window
// must be created after ready(). Nothing resets it between benchmarks: decisions taken by one are
// seen by those that run later, which makes the order of registration part of the set-up.
class BudgetDatabase {
public:
    static BudgetDatabase &instance()
    {
        // Built on the first call and kept until the process ends, so the tables are filled once
        // and not for each benchmark.
        static BudgetDatabase db;
        return db;
    }
    bool ok() const { return m_ok; }

private:
    BudgetDatabase() : m_db(QStringLiteral("budgets"))
    {
        m_ok = m_db.ok();
        if (m_ok)
            fill(db::main());
        // The handler is passed by address and is a member of this static object, so the pointer
        // holds as long as benchmarks run.
        ui::setDialogs(&m_dialogs);
        // These four values must match the seeded rows: E0 holds B-POST in D000, and the pending
        // steps are addressed to that department and post.
        SessionEmployeeNo = QStringLiteral("E0");
        SessionEmployeeName = QStringLiteral("员工0");
        SessionDeptNo = QStringLiteral("D000");
        SessionPostNo = QStringLiteral("B-POST");
    }

    // Generates the rows inside the database with INSERT ... SELECT over a counting query, so no
    // row travels from the program. Dates are bound in separate UPDATEs afterwards. Later
    // statements rely on the codes made by earlier ones (D000 to D099, E0, P0, A0 and so on), so a
    // change of a code must be followed through the whole function.
    static void fill(const db::Db &db)
    {
        common::CreateOrgTables(db);
        expenses::CreateExpenseClaimTables(db);
        budgets::CreateBudgetTables(db);
        // The approvers' phrases (个性化设置) belong to the claim approval.
        expenses::approval::CreateApprovalTables(db);
        // The bound is the last i, not the number of rows: with 99 it yields 0 to 99, a hundred
        // rows, hence the "- 1" in the calls below. The bound is filled in before the rest of the
        // statement is appended, so the %1 of the appended part is a separate one.
        const QString series = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
        // Turns a number into text for building codes. For three-digit departments 1000 is added
        // and the first digit cut off: 7 gives 1007, then '007', then D007. In the SQL a modulo
        // needs the space after its percent sign, because QString::arg would take "%60" for a
        // placeholder.
        const QString num = QStringLiteral("CAST(%1 AS TEXT)");
        QStringList months;
        QStringList monthValues;
        // Gives each month column the same expression, so the two lists stay equal in length and
        // order whatever the month columns are called. The plan lines' year total, (i % 97) * 120,
        // is twelve times this monthly value.
        for (const QString &m : budgets::MonthColumns()) {
            months << m;
            monthValues << QStringLiteral("(i % 97) * 10");
        }
        // One transaction for the whole fill: a failure leaves no half-filled tables, and the many
        // statements do not each pay for a commit.
        db.transaction([&] {
            db.exec(series.arg(99) + QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 职能部门类别代号)"
                                                    " SELECT 'D' || substr(CAST(1000 + CAST(%1 AS INTEGER) AS TEXT), 2, 3), '部门' || %1, 'A' FROM n")
                                         .arg(num.arg(QStringLiteral("i"))));
            db.exec(series.arg(99) + QStringLiteral("INSERT INTO 员工档案 (工号, 姓名) SELECT 'E' || %1, '员工' || %1 FROM n")
                                         .arg(num.arg(QStringLiteral("i"))));
            // Post Pn belongs to department n and is held by employee En, so P7 is in D007 and
            // held by E7.
            db.exec(series.arg(99) + QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号)"
                                                    " SELECT 'P' || %1, '岗位' || %1, 'D' || substr(CAST(1000 + CAST(%1 AS INTEGER) AS TEXT), 2, 3), 'E' || %1 FROM n")
                                         .arg(num.arg(QStringLiteral("i"))));
            db.exec(QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES ('B-POST', '预算审批', 'D000', 'E0')"));
            // Copies the holders from the post table, so it has to follow both inserts above; run
            // earlier, it would leave B-POST without its row for E0.
            db.exec(QStringLiteral("INSERT INTO 岗位员工new (岗位代号, 员工代号) SELECT 岗位代号, 工号 FROM 岗位信息new"));
            // A start date well before kNow, so the posts are already held at the time of the
            // seeded decisions.
            db.exec(QStringLiteral("UPDATE 岗位员工new SET 入岗日期 = ?"), {QDate(2000, 1, 1)});
            db.exec(series.arg(2999) + QStringLiteral("INSERT INTO 财务科目 (科目代号, 科目名称) SELECT 'A' || %1, '科目' || %1 FROM n")
                                           .arg(num.arg(QStringLiteral("i"))));
            // The returned row id links the scheme's accounts and its approval path below; the
            // plans refer to the scheme by its code TX-S instead.
            const qint64 scheme = db.insert(QStringLiteral("INSERT INTO 预算体系索引 (体系编号, 部门类别代号, 起始日期, 平行审批, 预算控制)"
                                                           " VALUES ('TX-S', 'A', ?, 0, '月度控制')"),
                                            {QDate(2000, 1, 1)});
            db.exec(QStringLiteral("INSERT INTO 预算体系明细表 (体系ID, 明细科目代号, 科目名称) SELECT CAST(? AS INTEGER), 科目代号, 科目名称 FROM 财务科目"),
                    {scheme});
            // The path has steps 10, 20 up to 100. The first belongs to D000 and B-POST, the
            // others to the post and department of their own number: s = 2 gives step 20, D002 and
            // P2.
            for (int s = 1; s <= 10; ++s)
                db.exec(QStringLiteral("INSERT INTO 预算审核路径设置 (体系ID, 环节序号, 部门编号, 岗位编号) VALUES (?, ?, ?, ?)"),
                        {scheme, s * 10, s == 1 ? QStringLiteral("D000") : QStringLiteral("D%1").arg(s, 3, 10, QLatin1Char('0')),
                         s == 1 ? QStringLiteral("B-POST") : QStringLiteral("P%1").arg(s)});
            // Plan i: department i % 100, year 1990 + i / 100 (20 years each).
            db.exec(series.arg(kPlans - 1)
                    + QStringLiteral("INSERT INTO 预算计划 (计划编号, 部门代号, 年度, 预算体系编号, 审核状态, 审核通过, 审核完成日期, 审批环节序号)"
                                     " SELECT 'YS' || %1, 'D' || substr(CAST(1000 + CAST(%2 AS INTEGER) AS TEXT), 2, 3), %3, 'TX-S',"
                                     " CASE WHEN i < %4 THEN '审核中' ELSE '审核通过' END, CASE WHEN i < %4 THEN NULL ELSE 1 END,"
                                     " NULL, CASE WHEN i < %4 THEN 10 ELSE 100 END FROM n")
                          .arg(num.arg(QStringLiteral("i")), num.arg(QStringLiteral("i % 100")),
                               num.arg(QStringLiteral("1990 + i / 100")), QString::number(kPending)));
            // Touches only the approved plans, from YS60 on; the pending ones keep an empty
            // completion date.
            db.exec(QStringLiteral("UPDATE 预算计划 SET 审核完成日期 = ? WHERE 审核通过 = 1"), {kNow});
            db.exec(series.arg(kPlans * kLinesPerPlan - 1)
                    + QStringLiteral("INSERT INTO 预算详细 (计划编号, 序, 科目代码, 数据来源, 年度预算总额, %1, 公式, 备注)"
                                     " SELECT 'YS' || %2, i % 60 + 1, 'A' || %3, '支出预算', (i % 97) * 120, %4,"
                                     " CASE WHEN i % 60 = 59 THEN '[A1]+[A2]' ELSE NULL END, NULL FROM n")
                          .arg(months.join(QStringLiteral(", ")), num.arg(QStringLiteral("i / 60")),
                               num.arg(QStringLiteral("(i * 7) % 3000")), monthValues.join(QStringLiteral(", "))));
            // Ten steps a plan: the first 60 plans wait for B-POST at step 10.
            db.exec(series.arg(kPlans * 10 - 1)
                    + QStringLiteral("INSERT INTO 预算计划审批 (计划编码, 环节序号, 部门代号, 岗位代号, 审批记录, 是否通过, 审核日期)"
                                     " SELECT 'YS' || %1, (i % 10 + 1) * 10, 'D' || substr(CAST(1000 + CAST(%2 AS INTEGER) AS TEXT), 2, 3), 'P' || %2, '同意', 1, NULL FROM n"
                                     " WHERE i / 10 >= %3 OR i % 10 > 0")
                          .arg(num.arg(QStringLiteral("i / 10")), num.arg(QStringLiteral("i % 10 + 1")), QString::number(kPending)));
            db.exec(QStringLiteral("UPDATE 预算计划审批 SET 审核日期 = ? WHERE 是否通过 = 1"), {kNow});
            // Adds the step left out above for YS0 to YS59: step 10, not passed and undated. Their
            // steps 20 to 100 are already stored as passed, so this is the one open step of each
            // of these plans.
            db.exec(series.arg(kPending - 1)
                    + QStringLiteral("INSERT INTO 预算计划审批 (计划编码, 环节序号, 部门代号, 岗位代号, 是否通过)"
                                     " SELECT 'YS' || %1, 10, 'D000', 'B-POST', 0 FROM n")
                          .arg(num.arg(QStringLiteral("i"))));
            // Two plans of 300 lines for the comparison.
            for (const char *p : {"CMP-A", "CMP-B"})
                db.exec(QStringLiteral("INSERT INTO 预算计划 (计划编号, 部门代号, 年度, 预算体系编号, 审核状态) VALUES (?, 'D050', '2011', 'TX-S', '审核通过')"),
                        {QString::fromLatin1(p)});
            // Both plans get the same 300 accounts, A0, A3 up to A897, since the last term of the
            // account expression is zero. The amounts differ: i = 1 and i = 301 are both account
            // A3, with 10 a month in CMP-A and 100 in CMP-B.
            db.exec(series.arg(599)
                    + QStringLiteral("INSERT INTO 预算详细 (计划编号, 序, 科目代码, 数据来源, 年度预算总额, %1)"
                                     " SELECT CASE WHEN i < 300 THEN 'CMP-A' ELSE 'CMP-B' END, i % 300, 'A' || %2, '支出预算', i, %3 FROM n")
                          .arg(months.join(QStringLiteral(", ")), num.arg(QStringLiteral("(i % 300) * 3 + i / 300 % 2 * 0")),
                               monthValues.join(QStringLiteral(", "))));
            // Sheets: ten lines and four steps each; the first 60 wait at B-POST.
            db.exec(series.arg(kSheets - 1)
                    + QStringLiteral("INSERT INTO 预算调整审批单 (ID, 调整单编号, 状态, 预算计划编号, 部门代号, 类型, 事由, 制单人, 提交审批日期,"
                                     " 追加支出金额, 追加收入金额, 年度利润, 年度利润变动额, 审批路径编号, 是否通过, 审批日期)"
                                     " SELECT i + 1, 'TZ' || substr(CAST(100000 + CAST(%1 AS INTEGER) AS TEXT), 2, 5), CASE WHEN i < %2 THEN '审批中' ELSE '已批准' END,"
                                     " 'YS' || %3, 'D' || substr(CAST(1000 + CAST(%4 AS INTEGER) AS TEXT), 2, 3), '追加', '事由' || %1, '制单' || %4, NULL,"
                                     " 100, 0, 5000, -100, 'TZLJ', CASE WHEN i < %2 THEN 0 ELSE 1 END, NULL FROM n")
                          .arg(num.arg(QStringLiteral("i")), QString::number(kPending), num.arg(QStringLiteral("i % 2000")),
                               num.arg(QStringLiteral("i % 100"))));
            db.exec(QStringLiteral("UPDATE 预算调整审批单 SET 提交审批日期 = ?"), {kNow});
            // Leaves the sixty pending sheets without a decision date, as their passed flag is 0.
            db.exec(QStringLiteral("UPDATE 预算调整审批单 SET 审批日期 = ? WHERE 是否通过 = 1"), {kNow});
            // The id and the number must both lead to the same sheet: i = 123 gives sheet id 13
            // and TZ00012, because sheet ids start at 1 and sheet numbers at 0. Odd rows are
            // marked as expense items, even rows are not.
            db.exec(series.arg(kSheets * 10 - 1)
                    + QStringLiteral("INSERT INTO 预算调整详细 (预算调整ID, 调整单编号, 科目代码, 科目名称, 月份, 原预算金额, 累计预算余额,"
                                     " 拟调整预算额, 支出增减额, 收入增减额, 支出项)"
                                     " SELECT i / 10 + 1, 'TZ' || substr(CAST(100000 + CAST(%1 AS INTEGER) AS TEXT), 2, 5), 'A' || %2, '科目' || %2, '三月', 1000, 400,"
                                     " 1200, 200, 0, i % 2 FROM n")
                          .arg(num.arg(QStringLiteral("i / 10")), num.arg(QStringLiteral("i % 3000"))));
            // Four rows a sheet, but a pending sheet keeps only its first, addressed to B-POST and
            // not passed; unlike the pending plans it has no later steps stored. For i = 240, the
            // first row past the pending ones, the result is sheet 61, step 10, D001 and P1,
            // agreed.
            db.exec(series.arg(kSheets * 4 - 1)
                    + QStringLiteral("INSERT INTO 预算调整审批 (预算调整ID, 审批路径编号, 审批环节序号, 部门代号, 岗位代号, 审批记录, 是否通过, 审核日期, 审批人)"
                                     " SELECT i / 4 + 1, 'TZLJ', (i % 4 + 1) * 10,"
                                     " CASE WHEN i / 4 < %1 AND i % 4 = 0 THEN 'D000' ELSE 'D' || substr(CAST(1000 + CAST(%2 AS INTEGER) AS TEXT), 2, 3) END,"
                                     " CASE WHEN i / 4 < %1 AND i % 4 = 0 THEN 'B-POST' ELSE 'P' || %2 END,"
                                     " CASE WHEN i / 4 < %1 THEN NULL ELSE '同意' END, CASE WHEN i / 4 < %1 THEN 0 ELSE 1 END,"
                                     " NULL, '审批人' FROM n"
                                     " WHERE i / 4 >= %1 OR i % 4 = 0")
                          .arg(QString::number(kPending), num.arg(QStringLiteral("i % 4 + 1"))));
            db.exec(QStringLiteral("UPDATE 预算调整审批 SET 审核日期 = ? WHERE 是否通过 = 1"), {kNow});
            // The path TZLJ that the sheets name, with steps 10 to 40. Its first step is B-POST's,
            // matching the open step of the pending sheets.
            for (int s = 1; s <= 4; ++s)
                db.exec(QStringLiteral("INSERT INTO 预算调整审批路径 (审批路径编号, 审批序号, 部门编号, 岗位编号) VALUES ('TZLJ', ?, ?, ?)"),
                        {s * 10, s == 1 ? QStringLiteral("D000") : QStringLiteral("D%1").arg(s, 3, 10, QLatin1Char('0')),
                         s == 1 ? QStringLiteral("B-POST") : QStringLiteral("P%1").arg(s)});
            // The phrases are stored under the session's employee, whose number the raw figure for
            // opening the approval window also uses. They are Chinese text in a narrow literal, so
            // they need fromUtf8; the ASCII plan numbers above do with fromLatin1.
            for (const char *phrase : {"同意", "不同意", "请补充说明"})
                db.exec(QStringLiteral("INSERT INTO 个性化设置 (员工编号, 关联信息) VALUES ('E0', ?)"), {QString::fromUtf8(phrase)});
            // The sheets were inserted with ids of their own, 1 to 10,000, which does not move
            // PostgreSQL's sequence; without this the next generated id would collide with a
            // stored one. The column is given in lower case because the function takes it
            // literally, and unquoted names are stored that way.
            if (db.engine() == db::Engine::PostgreSQL)
                db.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('预算调整审批单', 'id'), 20000)"));
        });
        SettleWorld(db);
    }

    // Declared first, so it is open before anything else is set up and is destroyed after the
    // dialogs.
    BenchDatabase m_db;
    QuietDialogs m_dialogs;
    bool m_ok = false;
};

// Called ahead of the timed loop, so the first benchmark to run does not count the filling of the
// database. On false the state already carries the error, and the caller must return without
// starting its loop.
bool ready(benchmark::State &state)
{
    if (!BudgetDatabase::instance().ok()) {
        state.SkipWithError("no database");
        return false;
    }
    return true;
}

// Times the data function itself, which also turns the rows into plan items, so what
// BM_PlanWorklist takes beyond it is the window's own work on the list.
void BM_PlanWorklist_Raw(benchmark::State &state)
{
    if (!ready(state))
        return;
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(budgets::PendingPlans(db::main(), QStringLiteral("D000"), QStringLiteral("B-POST")));
}
BENCHMARK(BM_PlanWorklist_Raw)->Unit(benchmark::kMillisecond);

void BM_PlanWorklist(benchmark::State &state)
{
    if (!ready(state))
        return;
    // Created outside the loop, so that only the reading and filling of the list is timed, not the
    // building of the window.
    budgets::gui::frm预算计划审批 w;
    for (auto _ : Runs(state))
        w.FillPlanList();
    state.counters["plans"] = w.List1->count();
}
BENCHMARK(BM_PlanWorklist)->Unit(benchmark::kMillisecond);

void BM_SelectPlan_Raw(benchmark::State &state)
{
    if (!ready(state))
        return;
    // The plan's lines, its department's name (YS100 is D000's), its steps
    // with their holders, the session post's own opinion and the scheme.
    const QString plan = QStringLiteral("YS100");
    const QList<db::Statement> statements{
        budgets::PlanLinesStatement(plan, budgets::LineOrder::ByOrder),
        budgets::DeptNameStatement(QStringLiteral("D000")),
        budgets::PlanStepsStatement(db::main().engine(), plan),
        budgets::cmdlYSSP::OpinionStatement(plan, QStringLiteral("D000"), QStringLiteral("B-POST")),
        budgets::SchemeOfPlanStatement(plan)};
    int rows = 0;
    // The count is assigned, not added up, so the counter shows the rows of a single run however
    // many runs are made.
    for (auto _ : Runs(state))
        rows = BareRead(db::main(), statements);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_SelectPlan_Raw)->Unit(benchmark::kMillisecond);

void BM_SelectPlan(benchmark::State &state)
{
    if (!ready(state))
        return;
    budgets::gui::frm预算计划审批 w;
    w.Check1->setChecked(false);
    // The item is written in the worklist's form, the plan number followed by its state in
    // brackets. It has to be the plan that BM_SelectPlan_Raw reads, and it is item 0 only while
    // the list is empty at this point.
    w.List1->addItem(QStringLiteral("YS100(审核通过)"));
    for (auto _ : Runs(state))
        w.selectPlan(0);
    state.counters["lines"] = w.MSFlexGrid1->Rows() - 1;
}
BENCHMARK(BM_SelectPlan)->Unit(benchmark::kMillisecond);

void BM_PlanDecision(benchmark::State &state)
{
    if (!ready(state))
        return;
    // Must name the department and post of the seeded open steps.
    const budgets::Approver me{QStringLiteral("E0"), QStringLiteral("员工0"), QStringLiteral("D000"), QStringLiteral("B-POST")};
    // A decision cannot be repeated on the same plan, so each run takes the next one: YS0, YS1 and
    // so on, all among the first sixty that wait for B-POST.
    int plan = 0;
    for (auto _ : Runs(state)) {
        const auto r = budgets::DecidePlan(db::main(), QStringLiteral("YS%1").arg(plan++), me, budgets::Verdict::Agree,
                                           QStringLiteral("同意"), kNow);
        if (!r.done)
            state.SkipWithError(r.message.toStdString().c_str());
    }
}
// The number of runs is fixed because each uses up a pending plan; left to the library, it could
// go past the sixty there are. Half are left for the worklists of later benchmarks.
BENCHMARK(BM_PlanDecision)->Unit(benchmark::kMillisecond)->Iterations(kPending / 2);

void BM_AdjustmentDecision(benchmark::State &state)
{
    if (!ready(state))
        return;
    const budgets::Approver me{QStringLiteral("E0"), QStringLiteral("员工0"), QStringLiteral("D000"), QStringLiteral("B-POST")};
    // Read once before the timing, so each run times a decision alone, with the step id already
    // known.
    const QList<budgets::PendingSheet> pending = budgets::LoadPendingSheets(db::main(), {QStringLiteral("B-POST")});
    int i = 0;
    for (auto _ : Runs(state)) {
        // value() returns a default item past the end of the list, where an index would read
        // outside it.
        const auto r = budgets::DecideAdjustment(db::main(), pending.value(i++).stepId, me, true, QStringLiteral("同意"), kNow);
        if (!r.done)
            state.SkipWithError(r.message.toStdString().c_str());
    }
}
BENCHMARK(BM_AdjustmentDecision)->Unit(benchmark::kMillisecond)->Iterations(kPending / 2);

void BM_DeptPlansTenYears_Raw(benchmark::State &state)
{
    if (!ready(state))
        return;
    // The ten years hold one plan each for this department: plan i is of department i % 100 and
    // year 1990 + i / 100, so YS501 is the one of 1995 and YS1401 the one of 2004.
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(budgets::PlansOfDeptYears(db::main(), QStringLiteral("D001"), 1995, 2004));
}
BENCHMARK(BM_DeptPlansTenYears_Raw)->Unit(benchmark::kMillisecond);

void BM_DeptPlansTenYears_Window(benchmark::State &state)
{
    if (!ready(state))
        return;
    budgets::gui::frm预算计划查询 w;
    for (auto _ : Runs(state))
        w.LoadPlanList(1995, 2004, QStringLiteral("D001"));
    state.counters["plans"] = w.List1->count();
}
BENCHMARK(BM_DeptPlansTenYears_Window)->Unit(benchmark::kMillisecond);

// Every comparison empties the result table and writes its run: on
// PostgreSQL the emptied rows stay in the table until it is vacuumed, which
// the server does now and then, not after each of the hundreds of runs a
// figure makes. Each run of either figure starts from the table vacuumed
// (outside the timing), as a user's comparison finds it, so neither figure
// pays for the dead rows the runs before it left behind.
void startFromCleanCompareTable(benchmark::State &state)
{
    // Leaves before the timer is touched, so SQLite runs carry no cost from pausing and resuming
    // it.
    if (db::main().engine() != db::Engine::PostgreSQL)
        return;
    state.PauseTiming();
    // PostgreSQL refuses VACUUM inside a transaction block, so the callers run this before the
    // comparison's own transaction begins.
    db::main().exec(QStringLiteral("VACUUM 预算比较结果表"));
    state.ResumeTiming();
}

void BM_Compare300_Raw(benchmark::State &state)
{
    if (!ready(state))
        return;
    // Emptying the result table, writing the run and reading it back, in one
    // transaction under a fresh run key, as the comparison does.
    int rows = 0;
    for (auto _ : Runs(state)) {
        startFromCleanCompareTable(state);
        const QString run = QUuid::createUuid().toString(QUuid::WithoutBraces);
        db::main().transaction([&] {
            rows = BareRead(db::main(), budgets::ComparePlansStatements(db::main().engine(), run, QStringLiteral("CMP-A"),
                                                                        QStringLiteral("CMP-B")));
        });
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_Compare300_Raw)->Unit(benchmark::kMillisecond);

void BM_Compare300_Window(benchmark::State &state)
{
    if (!ready(state))
        return;
    budgets::gui::frm预算计划查询 w;
    // The comparison takes one plan from this field and the other from the selected row of List2,
    // so both are set before the loop. They are the same pair, in the same order, as in
    // BM_Compare300_Raw.
    w.SelectedPlanNo = QStringLiteral("CMP-A");
    w.List2->addItem(QStringLiteral("CMP-B(审核通过)"));
    w.List2->setCurrentRow(0);
    for (auto _ : Runs(state)) {
        startFromCleanCompareTable(state);
        w.Command5_Click();
    }
    state.counters["rows"] = w.MSFlexGrid1->Rows() - 1;
}
BENCHMARK(BM_Compare300_Window)->Unit(benchmark::kMillisecond);

void BM_OpenAdjustmentApproval_Raw(benchmark::State &state)
{
    if (!ready(state))
        return;
    // The server's clock and the delegating posts (the shared look-ups the
    // window calls), then the worklist, the first sheet's lines and steps and
    // the user's phrases.
    const QList<budgets::PendingSheet> first = budgets::LoadPendingSheets(db::main(), {QStringLiteral("B-POST")});
    // The first sheet is read before the timing, only to learn its number and id. The check comes
    // first because first() on an empty list is undefined.
    if (first.isEmpty()) {
        state.SkipWithError("nothing pending");
        return;
    }
    int rows = 0;
    for (auto _ : Runs(state)) {
        // The clock and the posts are read in every run, as each newly opened window reads them,
        // and the posts then decide which sheets the worklist statement asks for.
        const QDateTime now = common::ServerDateTime(db::main());
        const QStringList posts = budgets::AdjustmentApproverPosts(db::main(), QStringLiteral("B-POST"), now);
        rows = BareRead(db::main(), {budgets::PendingSheetsStatement(posts), budgets::SheetLinesStatement(first.first().sheetNo),
                                     budgets::SheetStepsStatement(first.first().sheetId),
                                     budgets::ApprovalPhrasesStatement(QStringLiteral("E0"))});
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_OpenAdjustmentApproval_Raw)->Unit(benchmark::kMillisecond);

void BM_OpenAdjustmentApproval(benchmark::State &state)
{
    if (!ready(state))
        return;
    for (auto _ : Runs(state)) {
        // Built and destroyed in each run, so the figure includes both. No load is called, as the
        // constructor does the reading; the window is not shown, so drawing it is not part of the
        // figure.
        budgets::gui::frm预算调整单审批 w;
        benchmark::DoNotOptimize(w.List1->count());
    }
}
BENCHMARK(BM_OpenAdjustmentApproval)->Unit(benchmark::kMillisecond);

// The worklist read again in the open window, as after each decision: the
// pending sheets, then the first one's lines and steps shown.
void BM_AdjustmentApprovalReload_Raw(benchmark::State &state)
{
    if (!ready(state))
        return;
    const QList<budgets::PendingSheet> first = budgets::LoadPendingSheets(db::main(), {QStringLiteral("B-POST")});
    if (first.isEmpty()) {
        state.SkipWithError("nothing pending");
        return;
    }
    // Looked up once before the timing, unlike in BM_OpenAdjustmentApproval_Raw, so that only the
    // three reads of a reload are counted.
    const QStringList posts = budgets::AdjustmentApproverPosts(db::main(), QStringLiteral("B-POST"), common::ServerDateTime(db::main()));
    const QList<db::Statement> statements{budgets::PendingSheetsStatement(posts), budgets::SheetLinesStatement(first.first().sheetNo),
                                          budgets::SheetStepsStatement(first.first().sheetId)};
    int rows = 0;
    for (auto _ : Runs(state))
        rows = BareRead(db::main(), statements);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_AdjustmentApprovalReload_Raw)->Unit(benchmark::kMillisecond);

// A window's list read again while the window is open and shown: `load` is
// what the window runs to read its sheets and show the first one.
template <class Window> void reloadInOpenWindow(benchmark::State &state, void (Window::*load)())
{
    if (!ready(state))
        return;
    Window w;
    // Showing the window and handling its first events here keeps the first layout and drawing out
    // of the figure. The loop itself handles no events, so drawing that a load only queues is not
    // timed either.
    w.show();
    QApplication::processEvents();
    for (auto _ : Runs(state)) {
        (w.*load)();
        benchmark::DoNotOptimize(w.MSFlexGrid1->Rows());
    }
    state.counters["sheets"] = w.List1->count();
}

void BM_AdjustmentApprovalReload(benchmark::State &state)
{
    reloadInOpenWindow(state, &budgets::gui::frm预算调整单审批::LoadPendingSheets);
}
BENCHMARK(BM_AdjustmentApprovalReload)->Unit(benchmark::kMillisecond);

// The query window's statements read bare.
void readAdjustmentQueryBare(benchmark::State &state)
{
    if (!ready(state))
        return;
    // The approved sheets, then the first one's header, its last step's
    // department, its department, its lines and its steps.
    const QList<budgets::SheetItem> list = budgets::ApprovedSheets(db::main());
    // Stays empty both when there is no approved sheet and when its header is not found, so the
    // one check below covers both before the header's fields are used.
    const auto header = list.isEmpty() ? std::nullopt : budgets::SheetByNo(db::main(), list.first().sheetNo);
    if (!header) {
        state.SkipWithError("no approved sheet");
        return;
    }
    const QList<db::Statement> statements{budgets::ApprovedSheetsStatement(),
                                          budgets::SheetByNoStatement(header->sheetNo),
                                          budgets::LastStepDeptNameStatement(header->id),
                                          budgets::DeptNameStatement(header->deptCode),
                                          budgets::SheetQueryLinesStatement(header->sheetNo),
                                          budgets::SheetStepsStatement(header->id)};
    int rows = 0;
    for (auto _ : Runs(state))
        rows = BareRead(db::main(), statements);
    state.counters["rows"] = rows;
}
// The same reads are registered under two names, here and for the reload, so that each window
// figure has its raw figure beside it.
void BM_OpenAdjustmentQuery_Raw(benchmark::State &state) { readAdjustmentQueryBare(state); }
BENCHMARK(BM_OpenAdjustmentQuery_Raw)->Unit(benchmark::kMillisecond);

void BM_OpenAdjustmentQuery(benchmark::State &state)
{
    if (!ready(state))
        return;
    // Kept outside the loop because the window, and its list with it, is gone at the end of each
    // run.
    int listed = 0;
    for (auto _ : Runs(state)) {
        budgets::gui::frm预算调整单查询 w;
        listed = w.List1->count();
    }
    state.counters["sheets"] = listed;
}
BENCHMARK(BM_OpenAdjustmentQuery)->Unit(benchmark::kMillisecond);

// The approved sheets read again in the open query window: the list, then the
// first sheet shown (its header, departments, lines and steps).
void BM_AdjustmentQueryReload_Raw(benchmark::State &state) { readAdjustmentQueryBare(state); }
BENCHMARK(BM_AdjustmentQueryReload_Raw)->Unit(benchmark::kMillisecond);

void BM_AdjustmentQueryReload(benchmark::State &state)
{
    reloadInOpenWindow(state, &budgets::gui::frm预算调整单查询::LoadSheetList);
}
BENCHMARK(BM_AdjustmentQueryReload)->Unit(benchmark::kMillisecond);


// ---- What the user waits for (see user_waits.h) ------------------------------
// A plan pending at B-POST's step 10 made like the first sixty (D000's
// YS100 copied: its 60 lines, its later steps), outside the timing.
QString freshPendingPlan()
{
    // Counts on through the whole process, so the click benchmark and its raw counterpart never
    // ask for the same number: YSW1, YSW2 and so on. The copies stay in the database after their
    // run.
    static int n = 0;
    const QString plan = QStringLiteral("YSW%1").arg(++n);
    const db::Db db = db::main();
    QStringList months;
    for (const QString &m : budgets::MonthColumns())
        months << m;
    // The same text serves as the column list and as the select list of the copy below, which
    // keeps each month in its own column.
    const QString cols = months.join(QStringLiteral(", "));
    db.transaction([&] {
        db.exec(QStringLiteral("INSERT INTO 预算计划 (计划编号, 部门代号, 年度, 预算体系编号, 审核状态, 审核通过, 审核完成日期, 审批环节序号)"
                               " VALUES (?, 'D000', '2011', 'TX-S', '审核中', NULL, NULL, 10)"),
                {plan});
        db.exec(QStringLiteral("INSERT INTO 预算详细 (计划编号, 序, 科目代码, 数据来源, 年度预算总额, %1, 公式, 备注)"
                               " SELECT ?, 序, 科目代码, 数据来源, 年度预算总额, %1, 公式, 备注 FROM 预算详细 WHERE 计划编号 = 'YS100'")
                    .arg(cols),
                {plan});
        // Copies steps 20 to 100, which are already passed for YS100, just as they are for the
        // first sixty plans. Step 10 is left out, because there it is passed and here it must be
        // open.
        db.exec(QStringLiteral("INSERT INTO 预算计划审批 (计划编码, 环节序号, 部门代号, 岗位代号, 审批记录, 是否通过, 审核日期)"
                               " SELECT ?, 环节序号, 部门代号, 岗位代号, 审批记录, 是否通过, 审核日期 FROM 预算计划审批"
                               " WHERE 计划编码 = 'YS100' AND 环节序号 > 10"),
                {plan});
        // The open step has to agree with the 10 in the plan's own row and with the session's
        // department and post; otherwise the plan would not be waiting for this approver.
        db.exec(QStringLiteral("INSERT INTO 预算计划审批 (计划编码, 环节序号, 部门代号, 岗位代号, 是否通过) VALUES (?, 10, 'D000', 'B-POST', 0)"), {plan});
    });
    return plan;
}

// 同意 clicked in 预算计划审批 on a pending plan: the plan chosen in the
// worklist and an opinion typed (untimed); timed from the click, both boxes
// answered, to the worklist read again, the next plan shown and the window
// drawn.
void BM_WaitPlanApproveClick(benchmark::State &state)
{
    if (!ready(state))
        return;
    budgets::gui::frm预算计划审批 w;
    w.resize(1200, 800);
    w.show();
    w.Check1->setChecked(false);
    // The first function prepares a run and reports whether there is something to click; the
    // second is the click that is timed.
    WaitsTimeClick(
        state, &w,
        [&] {
            const QString plan = freshPendingPlan();
            w.FillPlanList();
            // Searched by plan number, because the seeded plans still pending share the list and
            // the new plan's position is not known.
            for (int i = 0; i < w.List1->count(); ++i)
                if (budgets::PlanNoOfItem(w.List1->item(i)->text()) == plan) {
                    w.selectPlan(i);
                    w.Text1->setPlainText(QStringLiteral("同意"));
                    // A disabled button ignores click(), so a run with the button off would time
                    // nothing; its state is returned as the outcome of the preparation.
                    return w.Command1->isEnabled();
                }
            return false;
        },
        [&] { w.Command1->click(); });
}
// Real time is used because much of the wait may pass in a database server, which this process's
// CPU time does not show. Each run brings its own plan, so the seeded ones are not used up.
BENCHMARK(BM_WaitPlanApproveClick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// What the click runs: the server's clock, the decision, the worklist read
// again and the next plan's lines, steps and scheme.
void BM_WaitPlanApproveClick_Raw(benchmark::State &state)
{
    if (!ready(state))
        return;
    const db::Db db = db::main();
    const QString dept = QStringLiteral("D000"), post = QStringLiteral("B-POST");
    for (auto _ : Runs(state)) {
        // Creating the plan stays out of the figure, as the click benchmark prepares its plan
        // untimed too.
        state.PauseTiming();
        const QString plan = freshPendingPlan();
        state.ResumeTiming();
        const QDateTime now = GetServerDateTime();
        const auto r = budgets::DecidePlan(db, plan, budgets::Approver::fromSession(), budgets::Verdict::Agree, QStringLiteral("同意"), now);
        if (!r.done) {
            state.SkipWithError(r.message.toStdString().c_str());
            break;
        }
        const QList<budgets::PlanItem> pending = budgets::PendingPlans(db, dept, post);
        // The first plan still pending stands for the one the window shows next. The list is read
        // after the decision, so the plan just decided is not the one expected here.
        const QString next = pending.isEmpty() ? QString() : pending.first().planNo;
        BareRead(db, {budgets::PlanLinesStatement(next, budgets::LineOrder::ByOrder), budgets::DeptNameStatement(dept),
                      budgets::PlanStepsStatement(db.engine(), next), budgets::cmdlYSSP::OpinionStatement(next, dept, post),
                      budgets::SchemeOfPlanStatement(next)});
    }
}
BENCHMARK(BM_WaitPlanApproveClick_Raw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

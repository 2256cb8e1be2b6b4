// The claim approval desk, the approval query and the cashier over the
// 100,000-claim database of claims_data.h, with 300,000 routing steps more:
// post PA holds 1,000 pending and 20,000 decided steps, the rest belong to
// fifty other posts. Department D00 takes over D01's claims (10,000 claims);
// 5,000 approved claims stay unpaid, spread over the three payment panels.
// Purchase and contract payments (100,000 and 50,000 records) lie beside
// the claims; the decisions that release them, and the last approval of a
// cost-allocation claim of 50 shares, each decide a claim made for the
// iteration (made and removed outside the timing). TAVRIN_BENCH_SCALE scales
// every count.
//
// Each list is measured three ways: BM_<List> the window's refresh,
// BM_<List>_Load the module's loader that fills the records, and
// BM_<List>_Raw the window's statements run bare (values read by position,
// nothing built).
//
// Measured (Test build, shared 8-core host; wall time per decision):
//                                           SQLite    PostgreSQL
//   last approval, allocation of 50 shares  14 ms     102 ms
//   rejection releasing 20 purchase pays    2.5 ms    6.4 ms
//   rejection voiding 20 contract payments  2.3 ms    5.8 ms
#include "bench_database.h"
#include "bench_quiet.h"
#include "claims_data.h"
#include "cold_cache.h"

#include "common/db.h"
#include "common/dialect.h"
#include "common/lookups.h"
#include "common/session.h"
#include "contracts/contract_schema.h"
#include "expenses/approval/approval_decisions.h"
#include "expenses/approval/approval_desk.h"
#include "expenses/approval/approval_schema.h"
#include "expenses/approval/bank_files.h"
#include "expenses/approval/claim_query.h"
#include "expenses/approval/payment.h"
#include "expenses/approval/ui/desk_window.h"
#include "expenses/approval/ui/payment_window.h"
#include "expenses/approval/ui/query_window.h"
#include "expenses/claim_schema.h"
#include "expenses/purchase_schema.h"
#include "expenses/special_audit_schema.h"
#include "platform/flexgrid.h"
#include "user_waits.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <tuple>

using namespace expenses::approval;

namespace {

const QString Post = QStringLiteral("PA");
const QDate Today(2012, 6, 15);

// Adds the approval data once.
bool ready()
{
    static const bool ok = [] {
        if (!claims_bench::ClaimsDatabaseReady())
            return false;
        const db::Db db = db::main();
        CreateApprovalTables(db);
        expenses::CreateSpecialAuditTables(db);
        expenses::CreatePurchaseTables(db);
        expenses::CreateAllocationTables(db);
        contracts::CreateContractTables(db);
        const bool lite = db.engine() == db::Engine::SQLite;
        auto scaled = [](int n) { return QString::number(qMax(1, int(n * BenchScale()))); };
        const QString claims = QString::number(claims_bench::Claims());
        const QString day = lite ? QStringLiteral("datetime('2011-01-01', '+' || (i % 400) || ' days')")
                                 : QStringLiteral("(TIMESTAMP '2011-01-01' + (i % 400) * INTERVAL '1 day')");
        db.transaction([&] {
            db.exec(QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 职能部门类别代号) VALUES ('DA', '审批部', 'A')"));
            db.exec(QStringLiteral("INSERT INTO 员工档案 (工号, 姓名) VALUES ('EA', '审批人')"));
            db.exec(QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 部门主管) VALUES ('PA', '审批岗', 'DA', 'EA', 1)"));
            db.exec(QStringLiteral("UPDATE 报销单表 SET 部门代号 = 'D00' WHERE 部门代号 = 'D01'"));
            // 1,000 pending steps of PA on claims in approval, each with a
            // record path PA → P5.
            db.exec(QStringLiteral("INSERT INTO 报销单审批 (报销单ID, 部门代号, 岗位代号, 审批环节序号, 同意)"
                                   " SELECT 报销单ID, 'DA', 'PA', 3, 0 FROM 报销单表"
                                   " WHERE 报批日期 IS NOT NULL AND 审批日期 IS NULL AND 报销单ID % 15 = 0"
                                   " ORDER BY 报销单ID LIMIT %1").arg(scaled(1000)));
            db.exec(QStringLiteral("INSERT INTO 报销单审批路径 (报销单ID, 序号, 部门代号, 岗位代号)"
                                   " SELECT 报销单ID, 3, 'DA', 'PA' FROM 报销单审批 WHERE 岗位代号 = 'PA'"));
            db.exec(QStringLiteral("INSERT INTO 报销单审批路径 (报销单ID, 序号, 部门代号, 岗位代号)"
                                   " SELECT 报销单ID, 4, 'D05', 'P5' FROM 报销单审批 WHERE 岗位代号 = 'PA'"));
            // 20,000 decided steps of PA.
            db.exec(QStringLiteral("INSERT INTO 报销单审批 (报销单ID, 部门代号, 岗位代号, 审批环节序号, 同意, 审批日期, 审批人, 审批意见)"
                                   " SELECT 报销单ID, 'DA', 'PA', 2, 1, 审批日期, '审批人', '同意' FROM 报销单表"
                                   " WHERE 审批日期 IS NOT NULL ORDER BY 报销单ID LIMIT %1").arg(scaled(20000)));
            // The other 279,000 steps, decided by fifty other posts.
            db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %2)"
                                   " INSERT INTO 报销单审批 (报销单ID, 部门代号, 岗位代号, 审批环节序号, 同意, 审批日期, 审批人)"
                                   " SELECT (i % %3) + 1, 'D02', 'PX' || CAST(i % 50 AS TEXT), 5 + i / %3, 1, %1, '其他'"
                                   " FROM n")
                        .arg(day, scaled(279000), claims));
            // Purchase and contract payments of other claims.
            db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %2)"
                                   " INSERT INTO KC采购付款计划 (采购单清单ID, 计划日期, 计划金额, 已付金额)"
                                   " SELECT i + 1, %1, 5000, 500 FROM n").arg(day, scaled(20000)));
            db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %2)"
                                   " INSERT INTO KC采购付款记录 (计划ID, 报销单ID, 金额, 付款日期)"
                                   " SELECT (i % %3) + 1, i + 1, 100, %1 FROM n").arg(day, claims, scaled(20000)));
            db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %2)"
                                   " INSERT INTO 合同付款计划表 (合同编号, 付款日期, 付款金额, 余额)"
                                   " SELECT 'HT' || CAST(i AS TEXT), %1, 5000, 4000 FROM n").arg(day, scaled(10000)));
            db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %2)"
                                   " INSERT INTO 合同付款记录 (合同付款计划ID, 付款日期, 付款金额, 凭证编号, 作废)"
                                   " SELECT (i % %3) + 1, %1, 100, '2011-D' || CAST(i % 20 AS TEXT) || '-' || CAST(i + 1 AS TEXT), 0"
                                   " FROM n").arg(day, scaled(50000), scaled(10000)));
            // 5,000 approved claims stay payable, a third on each panel.
            db.exec(QStringLiteral("UPDATE 报销单表 SET 财务支付确认日期 = 审批日期"
                                   " WHERE 审批通过 = 1 AND 财务支付确认日期 IS NULL AND 报销单ID % 4 <> 0"));
            db.exec(QStringLiteral("UPDATE 报销单表 SET 付款方式 = CASE (报销单ID / 4) % 3 WHEN 0 THEN '现金' WHEN 1 THEN '支票'"
                                   " ELSE '银行-网上银行' END, 凭证编号 = 'o2011' || CAST(报销单ID AS TEXT),"
                                   " 凭证流水号 = 报销单ID, 发卡银行 = '工行', 银行卡号 = '6222' || CAST(报销单ID % 97 AS TEXT),"
                                   " 对方单位名称 = '供应商' || CAST(报销单ID % 300 AS TEXT), 对方银行 = '建行',"
                                   " 对方帐号 = '4367' || CAST(报销单ID AS TEXT)"
                                   " WHERE 审批通过 = 1 AND 财务支付确认日期 IS NULL"));
        });
        SettleWorld(db);
        // Every box the windows raise answered with its default button.
        static QuietDialogs quiet;
        ui::setDialogs(&quiet);
        common::setSessionValues({QStringLiteral("EA"), QStringLiteral("审批人"), QStringLiteral("DA"),
                                  QStringLiteral("审批部"), Post, QStringLiteral("审批岗"), QStringLiteral("A")});
        return true;
    }();
    return ok;
}

#define NEED_DATABASE()                           \
    if (!ready()) {                               \
        state.SkipWithError("no database");       \
        return;                                   \
    }

QStringList posts() { return ApproverPosts(db::main(), Post, QDateTime(Today, QTime(10, 0))); }

// A list's statements run bare.
void runRaw(benchmark::State &state, const QList<expenses::ListStatement> &statements)
{
    int rows = 0;
    for (auto _ : Runs(state)) {
        rows = 0;
        for (const expenses::ListStatement &st : statements)
            rows += BareRead(db::main(), st.sql, st.values);
    }
    state.counters["rows"] = rows;
}

// The desk's worklist: the post's 1,000 pending steps with their arrival
// times.
void BM_Worklist_Raw(benchmark::State &state)
{
    NEED_DATABASE();
    runRaw(state, {PendingStepsStatement(db::main().engine(), posts(), WorklistOrder::ByDepartment)});
}
BENCHMARK(BM_Worklist_Raw)->Unit(benchmark::kMillisecond);

void BM_Worklist_Load(benchmark::State &state)
{
    NEED_DATABASE();
    const QStringList p = posts();
    qsizetype n = 0;
    for (auto _ : Runs(state))
        n = LoadPendingSteps(db::main(), p, WorklistOrder::ByDepartment).size();
    state.counters["rows"] = double(n);
}
BENCHMARK(BM_Worklist_Load)->Unit(benchmark::kMillisecond);

// The open desk's worklist refilled (加载需审批报销单: read, grid filled,
// columns fitted, count shown).
void BM_Worklist(benchmark::State &state)
{
    NEED_DATABASE();
    gui::Frm报销审批处理 w;
    w.activateDesk();
    int rows = 0;
    for (auto _ : Runs(state)) {
        w.加载需审批报销单();
        rows = w.MSFlexGrid2->Rows() - 1;
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_Worklist)->Unit(benchmark::kMillisecond);

// The desk opened: its first activation fills the worklist.
void BM_OpenDesk(benchmark::State &state)
{
    NEED_DATABASE();
    for (auto _ : Runs(state)) {
        gui::Frm报销审批处理 w;
        w.activateDesk();
        benchmark::DoNotOptimize(w.MSFlexGrid2->Rows());
    }
}
BENCHMARK(BM_OpenDesk)->Unit(benchmark::kMillisecond);

// The reviewed claims of the post (20,000 steps).
void BM_Reviewed_Raw(benchmark::State &state)
{
    NEED_DATABASE();
    runRaw(state, {*ReviewedClaimsStatement(db::main().engine(), posts(), ReviewedFilter{})});
}
BENCHMARK(BM_Reviewed_Raw)->Unit(benchmark::kMillisecond);

void BM_Reviewed_Load(benchmark::State &state)
{
    NEED_DATABASE();
    const QStringList p = posts();
    qsizetype n = 0;
    for (auto _ : Runs(state))
        n = LoadReviewedClaims(db::main(), p, ReviewedFilter{}).size();
    state.counters["rows"] = double(n);
}
BENCHMARK(BM_Reviewed_Load)->Unit(benchmark::kMillisecond);

void BM_Reviewed(benchmark::State &state)
{
    NEED_DATABASE();
    gui::Frm报销审批处理 w;
    int rows = 0;
    for (auto _ : Runs(state)) {
        w.已审批件查询();
        rows = w.MSFlexGrid5->Rows() - 1;
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_Reviewed)->Unit(benchmark::kMillisecond);

// The approval query on a department of 10,000 claims.
QueryFilter wholeDepartment()
{
    QueryFilter f;
    f.deptCode = QStringLiteral("D00");
    f.state = QStringLiteral("全部");
    f.period = QStringLiteral("全部");
    return f;
}

// The query's statements as the window runs them: the server's clock (its
// periods are taken on the server's day), the list, then the sheet and the
// routing steps of the first claim, which the window shows.
void BM_ClaimQuery_Raw(benchmark::State &state)
{
    NEED_DATABASE();
    const db::Db db = db::main();
    const qint64 first = LoadQueriedClaims(db, wholeDepartment(), Today).value(0).claimId;
    QList<expenses::ListStatement> statements{
        {QStringLiteral("SELECT %1 AS curDate").arg(db::sql::serverNow(db.engine())), {}},
        *QueriedClaimsStatement(wholeDepartment(), Today)};
    statements << SheetViewStatements(first) << RoutingHistoryStatement(first);
    runRaw(state, statements);
}
BENCHMARK(BM_ClaimQuery_Raw)->Unit(benchmark::kMillisecond);

void BM_ClaimQuery_Load(benchmark::State &state)
{
    NEED_DATABASE();
    qsizetype n = 0;
    for (auto _ : Runs(state))
        n = LoadQueriedClaims(db::main(), wholeDepartment(), Today).size();
    state.counters["rows"] = double(n);
}
BENCHMARK(BM_ClaimQuery_Load)->Unit(benchmark::kMillisecond);

void BM_ClaimQuery(benchmark::State &state)
{
    NEED_DATABASE();
    gui::Frm报销审批查询 w;
    w.chooseDepartment(QStringLiteral("D00"), QStringLiteral("D00 部门0"));
    w.Combo1->setCurrentText(QStringLiteral("全部"));
    w.Combo2->setCurrentText(QStringLiteral("全部"));
    int rows = 0;
    for (auto _ : Runs(state)) {
        w.runQuery();
        rows = w.ListView1->topLevelItemCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ClaimQuery)->Unit(benchmark::kMillisecond);

// The cashier's three lists over 5,000 payable claims of all departments.
const PayFilter AllPayable{true, {}, Today};
constexpr PayPanel Panels[] = {PayPanel::Cash, PayPanel::Cheque, PayPanel::Transfer};

void BM_CashierLists_Raw(benchmark::State &state)
{
    NEED_DATABASE();
    QList<expenses::ListStatement> statements;
    for (PayPanel p : Panels)
        statements << PayableClaimsStatement(p, AllPayable);
    runRaw(state, statements);
}
BENCHMARK(BM_CashierLists_Raw)->Unit(benchmark::kMillisecond);

void BM_CashierLists_Load(benchmark::State &state)
{
    NEED_DATABASE();
    qsizetype n = 0;
    for (auto _ : Runs(state)) {
        n = 0;
        for (PayPanel p : Panels)
            n += LoadPayableClaims(db::main(), p, AllPayable).size();
    }
    state.counters["rows"] = double(n);
}
BENCHMARK(BM_CashierLists_Load)->Unit(benchmark::kMillisecond);

void BM_CashierLists(benchmark::State &state)
{
    NEED_DATABASE();
    gui::frm报销支付确认 w;
    w.Check1->setChecked(true);
    w.DTPicker4->setDate(Today);
    int rows = 0;
    for (auto _ : Runs(state)) {
        w.refresh();
        rows = 0;
        for (const auto &p : w.panels)
            rows += p.grid->Rows() - 1;
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_CashierLists)->Unit(benchmark::kMillisecond);

// A slip of 200 cash claims; undone between iterations (not timed).
void BM_PaymentSlip(benchmark::State &state)
{
    NEED_DATABASE();
    const db::Db db = db::main();
    QList<qint64> ids;
    for (const PayableClaim &c : LoadPayableClaims(db, PayPanel::Cash, PayFilter{true, {}, Today}).mid(0, 200))
        ids << c.claimId;
    const Approver cashier{QStringLiteral("EA"), QStringLiteral("审批人"), QStringLiteral("DA"), Post};
    for (auto _ : Runs(state)) {
        const SlipResult r = ConfirmPaymentSlip(db, PayPanel::Cash, ids, Today, cashier, Today);
        state.PauseTiming();
        if (!r.done) {
            state.SkipWithError(r.refusal.text.toStdString().c_str());
            break;
        }
        db.transaction([&] {
            db.exec(QStringLiteral("UPDATE 报销单表 SET 财务支付确认日期 = NULL, 报销支付单编号 = NULL WHERE 报销支付单编号 = ?"),
                    {r.slipNo});
            db.exec(QStringLiteral("DELETE FROM 报销支付确认清单 WHERE 报销支付单编号 = ?"), {r.slipNo});
            db.exec(QStringLiteral("DELETE FROM 报销支付确认单 WHERE 报销支付单编号 = ?"), {r.slipNo});
        });
        state.ResumeTiming();
    }
    state.counters["claims"] = double(ids.size());
}
BENCHMARK(BM_PaymentSlip)->Unit(benchmark::kMillisecond);

// A cash batch file of 1,000 lines, read from its slip and written.
void BM_BankFile(benchmark::State &state)
{
    NEED_DATABASE();
    const db::Db db = db::main();
    const QString slip = QStringLiteral("现金-2099-00001");
    if (!db.queryOne(QStringLiteral("SELECT ID FROM 报销支付确认清单 WHERE 报销支付单编号 = ?"), {slip}))
        db.exec(QStringLiteral("INSERT INTO 报销支付确认清单 (报销支付单编号, 凭证编号, 姓名, 银行, 卡号, 金额)"
                               " SELECT ?, 凭证编号, 报销人 || CAST(报销单ID AS TEXT), 发卡银行, 银行卡号, 12.5 FROM 报销单表"
                               " WHERE 凭证编号 IS NOT NULL ORDER BY 报销单ID LIMIT 1000"),
                {slip});
    QTemporaryDir dir;
    const BankFileSettings settings;
    int lines = 0;
    int k = 0;
    for (auto _ : Runs(state)) {
        const BankFile f = CashBatchFile(db, slip, settings);
        const BankFileResult r = WriteBankFile(f, dir.path(), Today, QTime(0, 0).addSecs(k++ % 86400));
        if (r.path.isEmpty()) {
            state.SkipWithError(r.refusal.text.toStdString().c_str());
            break;
        }
        lines = int(f.lines.size());
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_BankFile)->Unit(benchmark::kMillisecond);

// A claim of `kind` submitted in department DA with one pending step of PA
// and no further step in its record path; made for one iteration.
DecisionTarget pendingClaim(const db::Db &db, const QString &kind, int k)
{
    DecisionTarget t;
    t.kind = kind;
    t.stepNo = 3;
    t.claimNo = QStringLiteral("BENCH-%1").arg(k);
    const qint64 serial = db.queryOne(QStringLiteral("SELECT COALESCE(MAX(流水号), 0) + 1 AS n FROM 报销单表"))
                              ->toLong(QStringLiteral("n"));
    t.claimId = db.insert(QStringLiteral("INSERT INTO 报销单表 (报销单编号, 流水号, 部门代号, 部门类别编号, 报销日期, 报销类型,"
                                         " 报销费用类别, 付款方式, 报销人, 制单人, CzyDH, updatedate, 出纳退回, 报批日期,"
                                         " 报销单类型) VALUES (?, ?, 'DA', 'A', ?, '非预算', '办公费', '现金', '张三', '张三',"
                                         " 'EA', ?, 0, ?, ?)"),
                          {t.claimNo, serial, Today, Today, Today, kind}, QStringLiteral("报销单ID"));
    t.stepId = db.insert(QStringLiteral("INSERT INTO 报销单审批 (报销单ID, 部门代号, 岗位代号, 审批环节序号, 同意)"
                                        " VALUES (?, 'DA', 'PA', ?, 0)"),
                         {t.claimId, t.stepNo}, QStringLiteral("ID"));
    db.exec(QStringLiteral("INSERT INTO 报销单审批路径 (报销单ID, 序号, 部门代号, 岗位代号) VALUES (?, ?, 'DA', 'PA')"),
            {t.claimId, t.stepNo});
    return t;
}

// Removes the claims from `firstId` on (the iteration's own and those its
// decision generated) with their lines, attachments and steps.
void removeClaimsFrom(const db::Db &db, qint64 firstId)
{
    db.exec(QStringLiteral("DELETE FROM 报销附件 WHERE 报销单明细ID IN (SELECT ID FROM 报销单明细 WHERE 报销单ID >= ?)"), {firstId});
    db.exec(QStringLiteral("DELETE FROM 报销单明细 WHERE 报销单ID >= ?"), {firstId});
    db.exec(QStringLiteral("DELETE FROM 报销单审批 WHERE 报销单ID >= ?"), {firstId});
    db.exec(QStringLiteral("DELETE FROM 报销单审批路径 WHERE 报销单ID >= ?"), {firstId});
    db.exec(QStringLiteral("DELETE FROM 报销单表 WHERE 报销单ID >= ?"), {firstId});
}

const Approver &approver()
{
    static const Approver me{QStringLiteral("EA"), QStringLiteral("审批人"), QStringLiteral("DA"), Post};
    return me;
}

// The last approval of a cost-allocation claim whose sheet has 50 shares
// over the twenty departments: closes the claim and generates 50 approved
// claims, each with its line and attachment record.
void BM_ApproveAllocationLastStep(benchmark::State &state)
{
    NEED_DATABASE();
    const db::Db db = db::main();
    constexpr int Shares = 50;
    const QDateTime now(Today, QTime(10, 0));
    int k = 0;
    for (auto _ : Runs(state)) {
        state.PauseTiming();
        ++k;
        const QString sheetNo = QStringLiteral("FTB%1").arg(k);
        DecisionTarget t;
        db.transaction([&] {
            t = pendingClaim(db, QStringLiteral("分摊"), k);
            db.exec(QStringLiteral("INSERT INTO 分摊单表 (分摊单编号, 流水号, 分摊日期, 分摊方式, 分摊类型, 分摊费用类别, 付款方式,"
                                   " 发卡银行, 银行卡号, 分摊部门, 制单人, 报销人, 对应科目, 附件类型, 项目, 品名, 数量, 单价,"
                                   " 票据编号, 票据数量, 金额, 状态, 报销单ID, 提交日期)"
                                   " VALUES (?, ?, ?, '按比例分摊', '非预算', '办公费', '现金', '工行', '6222', 'DA', '张三',"
                                   " '张三', '6601', '发票', '复印纸', '复印纸', 50, 100, 'PJ1', 1, 5000, '已提交', ?, ?)"),
                    {sheetNo, 1000000 + k, Today, t.claimId, Today});
            for (int s = 0; s < Shares; ++s)
                db.exec(QStringLiteral("INSERT INTO 分摊单明细表 (分摊单编号, 部门编号, 分摊比例, 分摊金额, 分摊税额)"
                                       " VALUES (?, ?, 2, 100, 6)"),
                        {sheetNo, QStringLiteral("D%1").arg(s % 20, 2, 10, QLatin1Char('0'))});
        });
        state.ResumeTiming();
        const DecisionResult r = Approve(db, t, QStringLiteral("同意"), {}, approver(), now);
        state.PauseTiming();
        const auto made = db.queryOne(QStringLiteral("SELECT count(*) AS n FROM 分摊单明细表 s"
                                                     " INNER JOIN 报销单表 c ON c.报销单编号 = s.报销单编号"
                                                     " WHERE s.分摊单编号 = ? AND c.审批通过 = 1"),
                                      {sheetNo});
        if (!r.done || !r.closed || !made || made->toLong(QStringLiteral("n")) != Shares) {
            state.SkipWithError(r.done ? "the allocation's claims were not generated"
                                       : r.refusal.text.toStdString().c_str());
            break;
        }
        db.transaction([&] {
            removeClaimsFrom(db, t.claimId);
            db.exec(QStringLiteral("DELETE FROM 分摊单明细表 WHERE 分摊单编号 = ?"), {sheetNo});
            db.exec(QStringLiteral("DELETE FROM 分摊单表 WHERE 分摊单编号 = ?"), {sheetNo});
        });
        state.ResumeTiming();
    }
    state.counters["claims"] = double(Shares);
}
BENCHMARK(BM_ApproveAllocationLastStep)->Unit(benchmark::kMillisecond)->Iterations(50);

// Rejecting a claim that settles 20 payments: a purchase claim gives its
// payments back to their plans, a contract-payment claim voids its payment
// records and restores their plan rows' balances.
void rejectReleasing(benchmark::State &state, bool purchase)
{
    NEED_DATABASE();
    const db::Db db = db::main();
    constexpr int Payments = 20;
    const QDateTime now(Today, QTime(10, 0));
    const QString kind = purchase ? QStringLiteral("物资采购") : QStringLiteral("合同付款");
    const QString contract = QStringLiteral("HT-BENCH");
    int k = purchase ? 10000 : 20000;
    for (auto _ : Runs(state)) {
        state.PauseTiming();
        ++k;
        DecisionTarget t;
        db.transaction([&] {
            t = pendingClaim(db, kind, k);
            for (int p = 0; p < Payments; ++p) {
                if (purchase) {
                    const qint64 plan = db.insert(QStringLiteral("INSERT INTO KC采购付款计划 (采购单清单ID, 计划日期, 计划金额, 已付金额)"
                                                                 " VALUES (-1, ?, 1000, 100)"),
                                                  {Today}, QStringLiteral("ID"));
                    db.exec(QStringLiteral("INSERT INTO KC采购付款记录 (计划ID, 报销单ID, 金额, 付款日期) VALUES (?, ?, 100, ?)"),
                            {plan, t.claimId, Today});
                } else {
                    const qint64 plan = db.insert(QStringLiteral("INSERT INTO 合同付款计划表 (合同编号, 付款日期, 付款金额, 余额)"
                                                                 " VALUES (?, ?, 1000, 900)"),
                                                  {contract, Today}, QStringLiteral("ID"));
                    db.exec(QStringLiteral("INSERT INTO 合同付款记录 (合同付款计划ID, 付款日期, 付款金额, 凭证编号, 作废)"
                                           " VALUES (?, ?, 100, ?, 0)"),
                            {plan, Today, t.claimNo});
                }
            }
        });
        state.ResumeTiming();
        const DecisionResult r = Reject(db, t, QStringLiteral("不同意"), {}, approver(), now);
        state.PauseTiming();
        const auto released =
            purchase ? db.queryOne(QStringLiteral("SELECT count(*) AS n FROM KC采购付款记录 r"
                                                  " INNER JOIN KC采购付款计划 p ON p.ID = r.计划ID"
                                                  " WHERE r.报销单ID = ? AND r.处理结果 = '审批未通过' AND p.已付金额 = 0"),
                                   {t.claimId})
                     : db.queryOne(QStringLiteral("SELECT count(*) AS n FROM 合同付款记录 r"
                                                  " INNER JOIN 合同付款计划表 p ON p.ID = r.合同付款计划ID"
                                                  " WHERE r.凭证编号 = ? AND r.作废 = 1 AND p.余额 = 1000"),
                                   {t.claimNo});
        if (!r.done || !r.closed || !released || released->toLong(QStringLiteral("n")) != Payments) {
            state.SkipWithError(r.done ? "the linked payments were not released" : r.refusal.text.toStdString().c_str());
            break;
        }
        db.transaction([&] {
            removeClaimsFrom(db, t.claimId);
            if (purchase) {
                db.exec(QStringLiteral("DELETE FROM KC采购付款记录 WHERE 报销单ID = ?"), {t.claimId});
                db.exec(QStringLiteral("DELETE FROM KC采购付款计划 WHERE 采购单清单ID = -1"));
            } else {
                db.exec(QStringLiteral("DELETE FROM 合同付款记录 WHERE 凭证编号 = ?"), {t.claimNo});
                db.exec(QStringLiteral("DELETE FROM 合同付款计划表 WHERE 合同编号 = ?"), {contract});
            }
        });
        state.ResumeTiming();
    }
    state.counters["payments"] = double(Payments);
}
void BM_RejectPurchaseClaim(benchmark::State &state) { rejectReleasing(state, true); }
void BM_RejectContractPaymentClaim(benchmark::State &state) { rejectReleasing(state, false); }
BENCHMARK(BM_RejectPurchaseClaim)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_RejectContractPaymentClaim)->Unit(benchmark::kMillisecond)->Iterations(200);


// ---- What the user waits for (see user_waits.h) ------------------------------
// The clicks below decide pending steps of PA, which the worklist's figures
// read: each run of a click first gives PA as many new pending steps (on
// claims in approval it has no step on, each with its record path PA → P5)
// as it decides, so that the worklist keeps its number of rows from round
// to round of a paired run (at a tenth of the data the rounds' clicks would
// decide the whole list).
void addPendingSteps(int n)
{
    const db::Db db = db::main();
    db.transaction([&] {
        db.exec(QStringLiteral("INSERT INTO 报销单审批 (报销单ID, 部门代号, 岗位代号, 审批环节序号, 同意)"
                               " SELECT c.报销单ID, 'DA', 'PA', 3, 0 FROM 报销单表 c"
                               " WHERE c.报批日期 IS NOT NULL AND c.审批日期 IS NULL AND c.作废日期 IS NULL"
                               " AND EXISTS (SELECT 1 FROM 报销单明细 m WHERE m.报销单ID = c.报销单ID)"
                               " AND NOT EXISTS (SELECT 1 FROM 报销单审批 a WHERE a.报销单ID = c.报销单ID AND a.岗位代号 = 'PA')"
                               " ORDER BY c.报销单ID LIMIT ?"),
                {n});
        for (const auto &[step, dept, post] : {std::tuple{3, "DA", "PA"}, std::tuple{4, "D05", "P5"}})
            db.exec(QStringLiteral("INSERT INTO 报销单审批路径 (报销单ID, 序号, 部门代号, 岗位代号)"
                                   " SELECT a.报销单ID, ?, ?, ? FROM 报销单审批 a WHERE a.岗位代号 = 'PA' AND a.审批日期 IS NULL"
                                   " AND NOT EXISTS (SELECT 1 FROM 报销单审批路径 p WHERE p.报销单ID = a.报销单ID AND p.序号 = ?)"),
                    {step, QString::fromUtf8(dept), QString::fromUtf8(post), step});
    });
}
constexpr int kClicks = 10; // the decisions of one run of a click

// 同意 clicked on a claim of the worklist: the next pending row chosen, its
// claim shown and the opinion panel opened (untimed); timed from the click,
// answered yes, to the claim decided (the next step delivered), its row
// hidden and the window drawn.
void BM_WaitClaimApproveClick(benchmark::State &state)
{
    NEED_DATABASE();
    addPendingSteps(kClicks);
    gui::Frm报销审批处理 w;
    w.resize(1200, 800);
    w.show();
    w.activateDesk();
    WaitsSettleAndPaint(&w);
    WaitsTimeClick(
        state, &w,
        [&] {
            for (int r = 1; r < w.MSFlexGrid2->Rows(); ++r)
                if (w.MSFlexGrid2->RowHeight(r) > 0 && w.MSFlexGrid2->RowData(r).toLongLong() != 0) {
                    w.MSFlexGrid2->setRow(r);
                    Q_EMIT w.MSFlexGrid2->Click(r, 12);
                    w.clickLink(55);
                    w.Text5->setPlainText(QStringLiteral("同意"));
                    return w.Command3->isEnabled();
                }
            return false;
        },
        [&] { w.Command3->click(); });
}
BENCHMARK(BM_WaitClaimApproveClick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kClicks);

// What the click runs: the server's clock and the approval of a pending
// step (from the end of the worklist, apart from the window's).
void BM_WaitClaimApproveClick_Raw(benchmark::State &state)
{
    NEED_DATABASE();
    addPendingSteps(kClicks);
    const db::Db db = db::main();
    for (auto _ : Runs(state)) {
        state.PauseTiming();
        const QList<PendingStep> steps = LoadPendingSteps(db, posts(), WorklistOrder::ByDepartment);
        state.ResumeTiming();
        if (steps.isEmpty()) {
            state.SkipWithError("nothing pending");
            break;
        }
        const DecisionResult r = Approve(db, DecisionTarget::of(steps.last()), QStringLiteral("同意"), {}, Approver::fromSession(),
                                         common::ServerDateTime(db));
        if (!r.done) {
            state.SkipWithError(r.refusal.text.toStdString().c_str());
            break;
        }
    }
}
BENCHMARK(BM_WaitClaimApproveClick_Raw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kClicks);

} // namespace

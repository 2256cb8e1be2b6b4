// The claim approval desk, the approval query and the cashier over the
// 100,000-claim database of claims_data.h, with 300,000 routing steps more:
// post PA holds 1,000 pending and 20,000 decided steps, the rest belong to
// fifty other posts. Each list screen's figure stands beside the same query
// run raw. Department D00 takes over D01's claims (10,000 claims); 5,000
// approved claims stay unpaid, spread over the three payment panels.
#include "claims_data.h"

#include "common/db.h"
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
#include "expenses/purchase_schema.h"
#include "expenses/special_audit_schema.h"
#include "platform/flexgrid.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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
        contracts::CreateContractTables(db);
        const bool lite = db.engine() == db::Engine::SQLite;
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
                                   " ORDER BY 报销单ID LIMIT 1000"));
            db.exec(QStringLiteral("INSERT INTO 报销单审批路径 (报销单ID, 序号, 部门代号, 岗位代号)"
                                   " SELECT 报销单ID, 3, 'DA', 'PA' FROM 报销单审批 WHERE 岗位代号 = 'PA'"));
            db.exec(QStringLiteral("INSERT INTO 报销单审批路径 (报销单ID, 序号, 部门代号, 岗位代号)"
                                   " SELECT 报销单ID, 4, 'D05', 'P5' FROM 报销单审批 WHERE 岗位代号 = 'PA'"));
            // 20,000 decided steps of PA.
            db.exec(QStringLiteral("INSERT INTO 报销单审批 (报销单ID, 部门代号, 岗位代号, 审批环节序号, 同意, 审批日期, 审批人, 审批意见)"
                                   " SELECT 报销单ID, 'DA', 'PA', 2, 1, 审批日期, '审批人', '同意' FROM 报销单表"
                                   " WHERE 审批日期 IS NOT NULL ORDER BY 报销单ID LIMIT 20000"));
            // The other 279,000 steps, decided by fifty other posts.
            db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 278999)"
                                   " INSERT INTO 报销单审批 (报销单ID, 部门代号, 岗位代号, 审批环节序号, 同意, 审批日期, 审批人)"
                                   " SELECT (i % 100000) + 1, 'D02', 'PX' || CAST(i % 50 AS TEXT), 5 + i / 100000, 1, %1, '其他'"
                                   " FROM n")
                        .arg(day));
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
        db.exec(QStringLiteral("ANALYZE"));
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

// The worklist query with the arrival times, raw.
void BM_WorklistQuery(benchmark::State &state)
{
    NEED_DATABASE();
    const QStringList p = posts();
    qsizetype n = 0;
    for (auto _ : state)
        n = LoadPendingSteps(db::main(), p, WorklistOrder::ByDepartment).size();
    state.counters["rows"] = double(n);
}
BENCHMARK(BM_WorklistQuery)->Unit(benchmark::kMillisecond);

// The desk opened and its worklist filled.
void BM_WorklistScreen(benchmark::State &state)
{
    NEED_DATABASE();
    int rows = 0;
    for (auto _ : state) {
        gui::Frm报销审批处理 w;
        w.activateDesk();
        rows = w.MSFlexGrid2->Rows() - 1;
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_WorklistScreen)->Unit(benchmark::kMillisecond);

// The reviewed claims of the post (20,000 steps), raw and on the desk.
void BM_ReviewedQuery(benchmark::State &state)
{
    NEED_DATABASE();
    const QStringList p = posts();
    qsizetype n = 0;
    for (auto _ : state)
        n = LoadReviewedClaims(db::main(), p, ReviewedFilter{}).size();
    state.counters["rows"] = double(n);
}
BENCHMARK(BM_ReviewedQuery)->Unit(benchmark::kMillisecond);

void BM_ReviewedScreen(benchmark::State &state)
{
    NEED_DATABASE();
    gui::Frm报销审批处理 w;
    int rows = 0;
    for (auto _ : state) {
        w.已审批件查询();
        rows = w.MSFlexGrid5->Rows() - 1;
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ReviewedScreen)->Unit(benchmark::kMillisecond);

// Approving a pending step into the next step of its path, and rejecting
// one; each iteration decides another claim of the worklist.
void decide(benchmark::State &state, bool approve)
{
    NEED_DATABASE();
    QList<PendingStep> steps = LoadPendingSteps(db::main(), posts(), WorklistOrder::ByDepartment);
    const Approver me{QStringLiteral("EA"), QStringLiteral("审批人"), QStringLiteral("DA"), Post};
    const QDateTime now(Today, QTime(10, 0));
    int k = approve ? 0 : int(steps.size()) / 2;
    for (auto _ : state) {
        if (k >= steps.size()) {
            state.SkipWithError("worklist used up");
            break;
        }
        const DecisionTarget t = DecisionTarget::of(steps[k++]);
        const DecisionResult r = approve ? Approve(db::main(), t, QStringLiteral("同意"), {}, me, now)
                                         : Reject(db::main(), t, QStringLiteral("不同意"), {}, me, now);
        if (!r.done) {
            state.SkipWithError(r.refusal.text.toStdString().c_str());
            break;
        }
    }
}
void BM_ApproveIntoNextStep(benchmark::State &state) { decide(state, true); }
void BM_Reject(benchmark::State &state) { decide(state, false); }
BENCHMARK(BM_ApproveIntoNextStep)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_Reject)->Unit(benchmark::kMillisecond)->Iterations(200);

// The approval query on a department of 10,000 claims, raw and on the
// window.
void BM_ClaimQuery(benchmark::State &state)
{
    NEED_DATABASE();
    QueryFilter f;
    f.deptCode = QStringLiteral("D00");
    f.state = QStringLiteral("全部");
    f.period = QStringLiteral("全部");
    qsizetype n = 0;
    for (auto _ : state)
        n = LoadQueriedClaims(db::main(), f, Today).size();
    state.counters["rows"] = double(n);
}
BENCHMARK(BM_ClaimQuery)->Unit(benchmark::kMillisecond);

void BM_ClaimQueryScreen(benchmark::State &state)
{
    NEED_DATABASE();
    gui::Frm报销审批查询 w;
    w.chooseDepartment(QStringLiteral("D00"), QStringLiteral("D00 部门0"));
    w.Combo1->setCurrentText(QStringLiteral("全部"));
    w.Combo2->setCurrentText(QStringLiteral("全部"));
    int rows = 0;
    for (auto _ : state) {
        w.runQuery();
        rows = w.ListView1->topLevelItemCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ClaimQueryScreen)->Unit(benchmark::kMillisecond);

// The cashier's three lists over 5,000 payable claims of all departments,
// raw and on the window.
void BM_CashierLists(benchmark::State &state)
{
    NEED_DATABASE();
    const PayFilter f{true, {}, Today};
    qsizetype n = 0;
    for (auto _ : state) {
        n = 0;
        for (PayPanel p : {PayPanel::Cash, PayPanel::Cheque, PayPanel::Transfer})
            n += LoadPayableClaims(db::main(), p, f).size();
    }
    state.counters["rows"] = double(n);
}
BENCHMARK(BM_CashierLists)->Unit(benchmark::kMillisecond);

void BM_CashierScreen(benchmark::State &state)
{
    NEED_DATABASE();
    gui::frm报销支付确认 w;
    w.Check1->setChecked(true);
    w.DTPicker4->setDate(Today);
    int rows = 0;
    for (auto _ : state) {
        w.refresh();
        rows = 0;
        for (const auto &p : w.panels)
            rows += p.grid->Rows() - 1;
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_CashierScreen)->Unit(benchmark::kMillisecond);

// A slip of 200 cash claims; undone between iterations (not timed).
void BM_PaymentSlip(benchmark::State &state)
{
    NEED_DATABASE();
    const db::Db db = db::main();
    QList<qint64> ids;
    for (const PayableClaim &c : LoadPayableClaims(db, PayPanel::Cash, PayFilter{true, {}, Today}).mid(0, 200))
        ids << c.claimId;
    const Approver cashier{QStringLiteral("EA"), QStringLiteral("审批人"), QStringLiteral("DA"), Post};
    for (auto _ : state) {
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
    for (auto _ : state) {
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

} // namespace

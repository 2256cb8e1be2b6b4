// Contract plans and payments on a large database: 20,000 contracts with
// 200,000 payment-plan rows and 300,000 payment records (TAVRIN_BENCH_SCALE
// scales them down). Contract HT1 has a plan of 60 rows, HT2 a history of
// 500 records.
//
// Each list beside its statement run raw: the plan window's list, the
// payment window's plan rows (its whole first activation), the payment
// history. Besides: saving 60 plan rows, generating 1,000, a detail line's
// budget figures and a 10-row payment submission. SQLite by default;
// PostgreSQL when TAVRIN_BENCH_PG_PORT names a server.
#include "bench_database.h"
#include "bench_quiet.h"
#include "cold_cache.h"

#include "app/fullschema.h"
#include "common/db.h"
#include "common/session.h"
#include "contracts/payments/payment_budget.h"
#include "contracts/payments/payment_submit.h"
#include "contracts/payments/plan_store.h"
#include "contracts/payments/ui/payment_window.h"
#include "contracts/payments/ui/plan_setting_window.h"
#include "platform/flexgrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace contracts::payments;
using namespace contracts::payments::gui;

// Fills one database on first use and times the plan and payment windows, and the functions
// beneath them, against it. World fills the tables and sets the session; the benchmarks reach it
// through world(), planWindow() or historyWindow() before their timed loop. The shared windows
// keep their state from one benchmark to the next, so one that changes a grid puts it back, and
// one that depends on the grid loads it first. The plan save and the submission write to the same
// tables that the lists read.
QString u(const char *s) { return QString::fromUtf8(s); }

const QDateTime kWhen(QDate(2025, 3, 1), QTime(0, 0));

// Members are made in the order written: db takes the program's main connection, so it has to stay
// below base, the benchmark database.
struct World {
    QTemporaryDir programFolder;
    BenchDatabase base{QStringLiteral("contract_payments")};
    db::Db db = db::main();
    QuietDialogs silent;
    int contracts = 0;
    int paid = 0;

    // The placeholder for a date inside a SELECT list. PostgreSQL has no column there to take the
    // parameter's type from, so the cast names it; SQLite takes the bare mark.
    QString ts() const
    {
        return db.engine() == db::Engine::PostgreSQL ? QStringLiteral("CAST(? AS TIMESTAMP)") : QStringLiteral("?");
    }
    // Opens a statement with a table s of the numbers 1 to n, so that one INSERT makes n rows:
    // series(50) gives 1 to 50. It must stand first in the statement, and it yields the row 1 even
    // for an n below 1.
    static QString series(int n)
    {
        return QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) ").arg(n);
    }

    World()
    {
        qputenv("TAVRIN_DATA_DIR", programFolder.path().toLocal8Bit());
        ui::setDialogs(&silent);
        app::CreateFullSchema(db);
        // 20,000 at scale 1 and at least 100, so that HT1 and HT2 exist at any scale: 0.001 would
        // give 20 and is raised to 100.
        contracts = qMax(100, int(20000 * BenchScale()));
        SessionEmployeeNo = QStringLiteral("E1");
        SessionDeptNo = QStringLiteral("B1");
        db.transaction([&] {
            db.exec(series(50) + u("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 职能部门类别代号) SELECT 'B' || n, '部门' || n, '02' FROM s"));
            db.exec(series(200) + u("INSERT INTO 员工档案 (工号, 姓名) SELECT 'E' || n, '员工' || n FROM s"));
            // n % 50 + 1 stays within the fifty departments above: post 49 falls in B50, post 50
            // in B1.
            db.exec(series(200) + u("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) SELECT 'P' || n, '岗位' || n, 'B' || (n % 50 + 1), 'E' || n FROM s"));
            db.exec(u("INSERT INTO 财务科目 (科目代号, 科目名称, 预算, 费用类别) VALUES ('6601', '维修费', 1, '维修费')"));
            db.exec(u("INSERT INTO 科目类别 (类别) VALUES ('维修费')"));
            db.exec(u("INSERT INTO 银行帐号 (对方单位, 开户银行, 银行帐号) VALUES ('对方', '银行', '123')"));
            // The plan is for the current year because BM_LineBudget asks with today's date.
            db.exec(u("INSERT INTO 预算计划 (计划编号, 部门代号, 年度, 审核通过, 审核完成日期) VALUES ('Y1', 'B1', ?, 1, ") + ts() + u(")"),
                    {QString::number(QDate::currentDate().year()), kWhen});
            db.exec(u("INSERT INTO 预算详细 (计划编号, 科目代码, 一月, 二月, 三月) VALUES ('Y1', '6601', 1000, 1000, 1000)"));
            db.exec(series(contracts) + u("INSERT INTO 合同信息 (合同编号, 合同名称, 对应部门, 合同金额, 对方单位) SELECT 'HT' || n, '合同' || n, 'B1', 1000000, '对方' FROM s"));
            // Ten plan rows per contract (HT1: 60), a record on most of them.
            db.exec(u("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1),"
                      " k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 10)"
                      " INSERT INTO 合同付款计划表 (合同编号, 付款日期, 付款金额, 余额, 付款条件)"
                      " SELECT 'HT' || n, ")
                        .arg(contracts)
                        + ts() + u(", 1000, 1000, '按月' FROM s CROSS JOIN k"),
                    {kWhen});
            // The ten rows from the cross join and these fifty make HT1's sixty. Their balance of
            // 1000000 sets them apart from the others' 1000, and BM_Submit10 finds them by it.
            db.exec(series(50) + u("INSERT INTO 合同付款计划表 (合同编号, 付款日期, 付款金额, 余额) SELECT 'HT1', ") + ts()
                        + u(", 1000 + n, 1000000 FROM s"),
                    {kWhen});
            // Copies from the plan table, so it must follow both plan inserts: one valid record of
            // 10 per plan row.
            db.exec(u("INSERT INTO 合同付款记录 (合同付款计划ID, 付款日期, 付款金额, 凭证编号, 作废)"
                      " SELECT ID, 付款日期, 10, 'N' || ID, 0 FROM 合同付款计划表"));
            // Plan rows with an even ID get a second record, marked 作废 = 1. BM_PaymentRows_Raw
            // leaves it out of the paid sum: such a row of HT1 has records of 10 and 5 and counts
            // 10 as paid.
            db.exec(u("INSERT INTO 合同付款记录 (合同付款计划ID, 付款日期, 付款金额, 凭证编号, 作废)"
                      " SELECT ID, 付款日期, 5, 'V' || ID, 1 FROM 合同付款计划表 WHERE ID % 2 = 0"));
            // The 500 records all hang on one plan row of HT2, the one with the lowest ID; they
            // come on top of the ordinary records made above.
            const qint64 history = db.scalar(u("SELECT MIN(ID) FROM 合同付款计划表 WHERE 合同编号 = 'HT2'")).toLongLong();
            db.exec(series(500) + u("INSERT INTO 合同付款记录 (合同付款计划ID, 付款日期, 付款金额, 凭证编号, 支付确认单编号, 作废)"
                                    " SELECT ?, ") + ts() + u(", n, 'H' || n, 'Z' || n, 0 FROM s"),
                    {history, kWhen});
        });
        SettleWorld(db);
    }
};

// Filled on the first call, then shared. A benchmark that calls it ahead of its loop keeps the
// filling out of its time.
World &world()
{
    static World w;
    return w;
}

frm合同收付款计划设置 &planWindow()
{
    // Made once and never destroyed: a widget must not outlive the
    // application object, which is gone before static objects are.
    static frm合同收付款计划设置 *w = [] {
        world();
        auto d = std::make_unique<frm合同收付款计划设置>();
        d->setProperty("合同编号", QStringLiteral("HT1"));
        d->setProperty("合同名称", u("合同1"));
        d->setProperty("合同金额", QStringLiteral("1000000.00"));
        d->setProperty("起始日期", QDate(2025, 1, 1));
        d->setProperty("终止日期", QDate(2027, 12, 31));
        d->show();
        return d.release();
    }();
    return *w;
}

// ---- The plan window's list ----------------------------------------------------------
void BM_PlanList_Raw(benchmark::State &s)
{
    world();
    int rows = 0;
    for (auto _ : Runs(s)) {
        // NULLS FIRST is spelt out because the engines differ: SQLite puts nulls first by itself,
        // PostgreSQL last.
        rows = BareRead(world().db, u("SELECT ID, 合同编号, 付款日期, 付款金额, 余额, 付款条件 FROM 合同付款计划表"
                                      " WHERE 合同编号 = ? ORDER BY 付款日期 NULLS FIRST, ID"),
                        {QStringLiteral("HT1")});
    }
    s.counters["rows"] = rows;
}
void BM_PlanList(benchmark::State &s)
{
    frm合同收付款计划设置 &w = planWindow();
    for (auto _ : Runs(s))
        w.加载计划列表();
    s.counters["rows"] = w.MSFlexGrid1->Rows() - 1;
}

// The list is loaded first, because the grid may hold what another benchmark left in it; the save
// then starts from the stored rows.
void BM_PlanSave60(benchmark::State &s)
{
    frm合同收付款计划设置 &w = planWindow();
    w.加载计划列表();
    for (auto _ : Runs(s))
        w.Command8_Click();
}

void BM_Generate1000(benchmark::State &s)
{
    frm合同收付款计划设置 &w = planWindow();
    w.Option4[0]->setChecked(true);
    w.Text8->setText(QStringLiteral("1000000.00"));
    w.Text4->setText(QStringLiteral("1000"));
    w.Text10->setText(QStringLiteral("0"));
    for (auto _ : Runs(s))
        w.Command6_Click();
    s.counters["rows"] = w.MSFlexGrid1->Rows() - 1;
    // Puts the stored plan back into the shared window. The counter is read before this, while the
    // grid still holds the generated rows.
    w.加载计划列表();
}

// ---- The payment window --------------------------------------------------------------
void BM_PaymentRows_Raw(benchmark::State &s)
{
    world();
    int rows = 0;
    for (auto _ : Runs(s)) {
        // Void records stay out of the sum, and a plan row without valid records gives NULL, not
        // 0.
        rows = BareRead(world().db, u("SELECT p.ID, p.付款日期, p.付款金额, p.余额,"
                                      " (SELECT SUM(r.付款金额) FROM 合同付款记录 r WHERE r.合同付款计划ID = p.ID AND r.作废 = 0) AS 已付金额"
                                      " FROM 合同付款计划表 p WHERE p.合同编号 = ? ORDER BY p.付款日期, p.ID"),
                        {QStringLiteral("HT1")});
    }
    s.counters["rows"] = rows;
}
// The whole first activation: the plan rows, the account, bank, handlers.
void BM_PaymentActivation(benchmark::State &s)
{
    world();
    int rows = 0;
    for (auto _ : Runs(s)) {
        // A new window in each pass, since only a window's first show is its first activation.
        // Making and destroying it is part of the time.
        frm合同付款处理 w;
        w.setProperty("合同编号", QStringLiteral("HT1"));
        w.setProperty("科目代号", QStringLiteral("6601"));
        w.show();
        rows = w.MSFlexGrid1->Rows() - 1;
    }
    s.counters["rows"] = rows;
}

frm合同付款处理 &historyWindow()
{
    // Made once and never destroyed: a widget must not outlive the
    // application object, which is gone before static objects are.
    static frm合同付款处理 *w = [] {
        world();
        auto d = std::make_unique<frm合同付款处理>();
        d->setProperty("合同编号", QStringLiteral("HT2"));
        d->show();
        return d.release();
    }();
    return *w;
}

void BM_History_Raw(benchmark::State &s)
{
    world();
    int rows = 0;
    for (auto _ : Runs(s)) {
        // A record is tied to its contract only through its plan row, hence the join. Void records
        // are listed too, with their 作废 mark.
        rows = BareRead(world().db, u("SELECT r.付款日期, r.付款金额, r.凭证编号, r.支付确认单编号, r.作废 FROM 合同付款记录 r"
                                      " INNER JOIN 合同付款计划表 p ON r.合同付款计划ID = p.ID"
                                      " WHERE p.合同编号 = ? ORDER BY r.付款日期, r.ID"),
                        {QStringLiteral("HT2")});
    }
    s.counters["rows"] = rows;
}
void BM_History(benchmark::State &s)
{
    frm合同付款处理 &w = historyWindow();
    for (auto _ : Runs(s))
        w.Command3_Click();
    s.counters["rows"] = w.MSFlexGrid2->Rows() - 1;
}

void BM_LineBudget(benchmark::State &s)
{
    world();
    for (auto _ : Runs(s))
        benchmark::DoNotOptimize(填写预算情况数据(world().db, QStringLiteral("B1"), QDate::currentDate(), QStringLiteral("6601"),
                                                  Money::fromYuan(100)));
}

// 确定 of a bank payment over ten plan rows of HT1.
void BM_Submit10(benchmark::State &s)
{
    World &w = world();
    QList<PaymentPlanLine> plan;
    // Read once, before the loop: each pass submits the same ten rows with the same figures,
    // whatever earlier passes have stored.
    w.db.forEach(u("SELECT ID FROM 合同付款计划表 WHERE 合同编号 = 'HT1' AND 余额 = 1000000 ORDER BY ID") + u(" LIMIT 10"), {},
                 [&](const db::Row &r) {
                     plan << PaymentPlanLine{r.toLong(QStringLiteral("ID")), true, QStringLiteral("2025-03-01"),
                                             QStringLiteral("1000"), QStringLiteral("1000000.00"), QStringLiteral("1.00")};
                 });
    ContractPayment p;
    p.contractNo = QStringLiteral("HT1");
    p.contractName = u("合同1");
    p.totalText = QStringLiteral("1000000");
    p.accountCode = QStringLiteral("6601");
    p.deptCode = QStringLiteral("B1");
    p.payDate = QDate(2025, 3, 1);
    p.handler = u("E1 员工1");
    p.method = u("银行-网上银行");
    p.nature = u("预算");
    p.category = u("维修费");
    p.invoiceNo = QStringLiteral("F1");
    p.counterparty = u("对方");
    p.bank = u("银行");
    p.bankAccount = QStringLiteral("123");
    // The sum of the ten plan lines, 1.00 each.
    p.amountText = QStringLiteral("10.00");
    p.plan = plan;
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : Runs(s)) {
        const PaymentResult r = SubmitPayment(w.db, p, QStringLiteral("E1"), u("公司"), now);
        if (!r.submitted)
            s.SkipWithError("not submitted");
    }
}

} // namespace

BENCHMARK(BM_PlanList_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanSave60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Generate1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaymentRows_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaymentActivation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_History_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_History)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineBudget)->Unit(benchmark::kMillisecond);
// Registered last, as its payments add to the tables that the lists above read.
BENCHMARK(BM_Submit10)->Unit(benchmark::kMillisecond);

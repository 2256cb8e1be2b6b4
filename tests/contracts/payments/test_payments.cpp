// The contract payment modules on both engines: the plan rows with their
// paid amounts, the budget figures, the checks and the submission of 确定,
// 分摊 and the history.
#include "payment_fixture.h"

#include "contracts/payments/payment_budget.h"
#include "contracts/payments/payment_data.h"
#include "contracts/payments/payment_history.h"
#include "expenses/claim_linked.h"

using namespace contracts::payments;
using namespace paymenttest;

namespace {

// Puts the contract payment functions through whole cases on a database connection `d` that comes
// from the fixture. A test first stores plan rows and payment records with planRow and record, or
// builds the form's values with payment and line, then calls the function and compares both its
// result and the tables, the latter through count and balanceOf. The reading and calculating parts
// come first, then the checks and the spreading, which work on form values, and last the
// submission, which writes claim, records and balances together. Rows that must be left out of a
// sum mostly carry large amounts such as 1000 or 9999, so that one counted by mistake shows in the
// total.
class PaymentModulesTest : public PaymentTest {};

// Builds one plan row as the form holds it, with the amounts as text. An id of 0 marks a row that
// is not yet in the plan table. The default date is the one that the refusal text of a short
// balance quotes further down, so changing it breaks that expectation.
PaymentPlanLine line(qint64 id, bool ticked, const QString &planAmount, const QString &balance, const QString &pay,
                     const QString &date = "2024-01-01")
{
    return PaymentPlanLine{id, ticked, date, planAmount, balance, pay};
}

} // namespace

// Covers the reading of a contract's plan rows. A row is due only if it has a date up to today and
// a balance left: a falls exactly on today and counts, f is one day later, b is paid off, c has a
// NULL balance and e has no date.
TEST_F(PaymentModulesTest, PlanRowsComeByDateWithTheirLivePaymentsAndDueTicks)
{
    const QDate today(2024, 3, 15);
    const qint64 a = planRow("C-1", dt(2024, 3, 15), money("100"), money("60"));
    const qint64 b = planRow("C-1", dt(2024, 1, 10), money("100"), money("0"));
    const qint64 c = planRow("C-1", dt(2024, 1, 10), money("100"), nullValue());
    const qint64 e = planRow("C-1", nullValue(), money("50"), money("50"));
    const qint64 f = planRow("C-1", dt(2024, 3, 16), money("100"), money("100"));
    planRow("C-2", dt(2024, 1, 1), money("999"), money("999"));
    // Only the first of these three records counts for row a. The second is void, and the third
    // has NULL in its void flag, which is not taken as live, so the paid amount is 40.00 and
    // neither 65.00 nor 47.00.
    record(a, "40", 0);
    record(a, "25", 1);
    record(a, "7", nullValue());
    record(b, "100", 0);
    const auto rows = ReadPaymentPlanRows(d, "C-1");
    ASSERT_EQ(rows.size(), 5);
    // NULL dates sort first on SQLite and last on PostgreSQL: take them by id.
    QList<qint64> order;
    // The undated row e is left out here, so the comparison holds on both engines. Rows b and c
    // share a date and must come in the order in which they were added.
    for (const auto &r : rows)
        if (r.date.isValid())
            order << r.id;
    EXPECT_EQ(order, (QList<qint64>{b, c, a, f}));
    struct Expect {
        qint64 id;
        QString paid;
        bool due;
    };
    // Rows are looked up by id, because the place of e depends on the engine. The paid amount of c
    // is 0.00 although its balance is NULL: payments are summed from the records and not worked
    // out from plan amount less balance.
    for (const Expect &x : QList<Expect>{{a, "40.00", true}, {b, "100.00", false}, {c, "0.00", false},
                                         {e, "0.00", false}, {f, "0.00", false}})
        for (const auto &r : rows)
            if (r.id == x.id) {
                EXPECT_EQ(r.paid.format(), x.paid) << x.id;
                EXPECT_EQ(IsDue(r, today), x.due) << x.id;
            }
    EXPECT_EQ(PaidTotal(rows).format(), "140.00");
}

// Covers the lookups that fill the form. A code or name without a match gives a result with found
// false and no error, so callers have to look at found before they use the other values.
TEST_F(PaymentModulesTest, LoadingLooksUpAccountBankHandlersAndWarnings)
{
    const auto account = ReadAccountDefaults(d, "6601");
    EXPECT_TRUE(account.found);
    EXPECT_EQ(account.name, "维修费");
    EXPECT_EQ(account.nature, "预算");
    EXPECT_EQ(account.category, "维修类");
    EXPECT_EQ(ReadAccountDefaults(d, "6602").nature, "冲成本");
    EXPECT_FALSE(ReadAccountDefaults(d, "nope").found);
    EXPECT_EQ(ReadCounterpartyBank(d, "甲公司").account, "1234");
    // The quote at the end of the name would break a statement put together from text. The lookup
    // has to take it as plain data and simply find nothing.
    EXPECT_FALSE(ReadCounterpartyBank(d, "乙公司'").found);
    EXPECT_EQ(ReadHandlers(d, "D1"), (QStringList{"9001 王经办", "9002 李出纳"}));
    EXPECT_EQ(ReadExpenseCategories(d).size(), 2);

    // The plan is approved and belongs to 2024 and D1. Its one line has both a formula and a data
    // code, so both warnings must come back, the formula first. The same account in 2025 has no
    // plan, and 6602 has no line in P1, so neither gives a warning.
    d.exec("INSERT INTO 预算计划 (计划编号, 部门代号, 年度, 审核通过, 审核完成日期) VALUES ('P1', 'D1', '2024', 1, ?)", {dt(2024, 1, 2)});
    d.exec("INSERT INTO 预算详细 (计划编号, 科目代码, 公式, 数据代号) VALUES ('P1', '6601', 'a+b', 'X1')");
    EXPECT_EQ(BudgetLineWarnings(d, "D1", 2024, "6601"),
              (QStringList{"科目是有公式项，不可使用，请更改。", "科目是提取项目，不可使用，请更改。"}));
    EXPECT_TRUE(BudgetLineWarnings(d, "D1", 2025, "6601").isEmpty());
    EXPECT_TRUE(BudgetLineWarnings(d, "D1", 2024, "6602").isEmpty());
}

// Works through the budget sum with one row for each reason to count or to be left out. Budget is
// the planned months up to the asked one, plus approved adjustments, plus or minus income; used is
// the sum of the claims in the same span.
TEST_F(PaymentModulesTest, BudgetFiguresCountThisYearsPlanAdjustmentsIncomeAndClaims)
{
    d.exec("INSERT INTO 预算计划 (计划编号, 部门代号, 年度, 审核通过, 审核完成日期) VALUES ('P1', 'D1', '2024', 1, ?),"
           " ('P0', 'D1', '2023', 1, ?), ('PX', 'D1', '2024', 0, NULL)",
           {dt(2024, 1, 2), dt(2023, 1, 2)});
    // For 6601 up to March the plan gives 100 + 0 + 300 = 400. The 1000 of April lies after the
    // asked month, and the 9999s belong to the plan of 2023.
    d.exec("INSERT INTO 预算详细 (计划编号, 科目代码, 一月, 二月, 三月, 四月) VALUES ('P1', '6601', 100, 0, 300, 1000),"
           " ('P0', '6601', 9999, 9999, 9999, 9999), ('P1', '6602', 10, 10, 10, 10)");
    const qint64 approved = d.insert("INSERT INTO 预算调整审批单 (预算计划编号, 是否通过) VALUES ('P1', 1)");
    const qint64 refused = d.insert("INSERT INTO 预算调整审批单 (预算计划编号, 是否通过) VALUES ('P1', 0)");
    // An adjustment counts with its difference, new less old figure, so 二月 adds 150 - 100 = 50.
    // The 四月 line is after March, the 全年 line belongs to no single month and is left out, and the
    // 一月 line hangs on the refused sheet.
    for (const auto &[sheet, month, to, from] : QList<std::tuple<qint64, QString, int, int>>{
             {approved, "二月", 150, 100}, {approved, "四月", 999, 0}, {approved, "全年", 777, 0}, {refused, "一月", 500, 0}})
        d.exec("INSERT INTO 预算调整详细 (预算调整ID, 科目代码, 月份, 拟调整预算额, 原预算金额) VALUES (?, '6601', ?, ?, ?)",
               {sheet, month, to, from});
    // Income vouchers: counted when handed in, not void, undecided or approved, this year to March.
    struct Voucher {
        QVariant date, handed, decided, agreed, voided;
        QString account;
        int credit;
    };
    // The first two vouchers count for 6601, one undecided and one approved. The next ones fall
    // out in turn: refused, not handed in, void, dated April, and dated last year. That last one
    // was handed in during January 2024, which shows that the voucher date decides the year and
    // not the day of handing in.
    for (const Voucher &v : QList<Voucher>{{dt(2024, 2, 10), dt(2024, 2, 11), nullValue(), nullValue(), nullValue(), "6601", 30},
                                           {dt(2024, 3, 1), dt(2024, 3, 2), dt(2024, 3, 3), 1, nullValue(), "6601", 20},
                                           {dt(2024, 3, 1), dt(2024, 3, 2), dt(2024, 3, 3), 0, nullValue(), "6601", 1000},
                                           {dt(2024, 3, 1), nullValue(), nullValue(), nullValue(), nullValue(), "6601", 1000},
                                           {dt(2024, 3, 1), dt(2024, 3, 2), nullValue(), nullValue(), dt(2024, 3, 4), "6601", 1000},
                                           {dt(2024, 4, 1), dt(2024, 4, 2), nullValue(), nullValue(), nullValue(), "6601", 1000},
                                           {dt(2023, 12, 31), dt(2024, 1, 2), nullValue(), nullValue(), nullValue(), "6601", 1000},
                                           {dt(2024, 1, 5), dt(2024, 1, 6), nullValue(), nullValue(), nullValue(), "6602", 4}}) {
        const qint64 id = d.insert("INSERT INTO 收入凭证 (收款部门编号, 凭证日期, 交审日期, 审批日期, 审批同意, 作废日期) VALUES ('D1', ?, ?, ?, ?, ?)",
                                   {v.date, v.handed, v.decided, v.agreed, v.voided});
        d.exec("INSERT INTO 收入凭证明细 (凭证ID, 科目代号, 贷方金额) VALUES (?, ?, ?)", {id, v.account, v.credit});
    }
    // Claims: in approval and approved ones of this year to March count.
    struct Claim {
        QVariant submitted, approved, decided, voided, returned, type, kind;
        int amount;
    };
    int serial = 0;
    // Only the first two claims count, 100 + 40 = 140. In the first one the returned flag is NULL,
    // which must be read as not returned, and in most rows the kind is NULL, which must not drop
    // out when 分摊 is excluded. The second is dated 31 March, so the last day of the month still
    // belongs to it.
    for (const Claim &c : QList<Claim>{
             {dt(2024, 1, 5), 1, dt(2024, 1, 9), nullValue(), nullValue(), "预算", nullValue(), 100},   // approved, ordinary
             {dt(2024, 3, 31), 0, nullValue(), nullValue(), 0, "预算", "合同付款", 40},              // in approval
             {dt(2024, 2, 5), 0, dt(2024, 2, 9), nullValue(), 0, "预算", nullValue(), 1000},          // rejected
             {dt(2023, 12, 20), 1, dt(2023, 12, 21), nullValue(), 0, "预算", nullValue(), 1000},     // last year
             {dt(2024, 4, 1), 0, nullValue(), nullValue(), 0, "预算", nullValue(), 1000},            // after March
             {dt(2024, 2, 5), 0, nullValue(), dt(2024, 2, 6), 0, "预算", nullValue(), 1000},         // void
             {dt(2024, 2, 5), 0, nullValue(), nullValue(), 0, "非预算", nullValue(), 1000},
             {dt(2024, 2, 5), 0, nullValue(), nullValue(), 0, "预算", "分摊", 1000},
             {dt(2024, 2, 5), 0, nullValue(), nullValue(), 1, "预算", nullValue(), 1000},             // returned
             {nullValue(), 0, nullValue(), nullValue(), 0, "预算", nullValue(), 1000}}) {             // unsubmitted
        // The serial goes into both the claim number and 流水号, so each claim of this list gets
        // values of its own.
        ++serial;
        const qint64 id = d.insert("INSERT INTO 报销单表 (报销单编号, 流水号, 部门代号, 报批日期, 审批通过, 审批日期, 作废日期, 出纳退回,"
                                   " 报销类型, 报销单类型) VALUES (?, ?, 'D1', ?, ?, ?, ?, ?, ?, ?)",
                                   {"N" + QString::number(serial), serial, c.submitted, c.approved, c.decided, c.voided,
                                    c.returned, c.type, c.kind},
                                   "报销单ID");
        d.exec("INSERT INTO 报销单明细 (报销单ID, 科目代号, 金额) VALUES (?, '6601', ?)", {id, c.amount});
    }
    // 400 planned + 50 adjusted + 30 + 20 income.
    EXPECT_EQ(预算金额(d, "P1", 2024, 3, "6601", "D1").format(), "500.00");
    // Up to January neither the adjustment of February nor the vouchers of February and March have
    // begun to count, which leaves the planned 100 of that month.
    EXPECT_EQ(预算金额(d, "P1", 2024, 1, "6601", "D1").format(), "100.00"); // January alone
    EXPECT_EQ(预算金额(d, "P1", 2024, 3, "6602", "D1").format(), "26.00");  // 30 less a 支出项 credit of 4
    // Without a plan number the result is 0.00, and the income vouchers of 6601 are not counted on
    // their own either.
    EXPECT_EQ(预算金额(d, "", 2024, 3, "6601", "D1").format(), "0.00");
    EXPECT_EQ(已用预算金额(d, 2024, 3, "6601", "D1").format(), "140.00");
    // The 60 is the payment being entered. Cumulative is used plus this payment, 140 + 60 = 200,
    // and remaining is budget less cumulative, 500 - 200 = 300.
    const LineBudget b = 填写预算情况数据(d, "D1", QDate(2024, 3, 15), "6601", Money::fromYuan(60));
    EXPECT_EQ(b.budget.format(), "500.00");
    EXPECT_EQ(b.used.format(), "140.00");
    EXPECT_EQ(b.cumulative.format(), "200.00");
    EXPECT_EQ(b.remaining.format(), "300.00");
    // No approved plan line: 0 budget, the claims still count.
    const LineBudget none = 填写预算情况数据(d, "D1", QDate(2025, 3, 15), "6601", Money::fromYuan(60));
    EXPECT_EQ(none.budget.format(), "0.00");
    // A remaining amount below zero is returned as it is and not cut off at 0: with no budget and
    // no claims in 2025, the payment of 60 alone makes -60.00.
    EXPECT_EQ(none.remaining.format(), "-60.00");
}

// Takes one payment that passes and spoils a single thing in each case, so the answer can only
// come from that change. The kinds differ in what the caller gets: Refuse and AskInvoice carry a
// text, Silent stops without one, and Pass lets the payment go on.
TEST_F(PaymentModulesTest, TheChecksOfConfirmComeInTheirOrder)
{
    // This card has NULL for its bank, which sets up the case of a card that exists but cannot be
    // used. Handler 9009 has no card at all and gets another message.
    d.exec("INSERT INTO 银行卡设置 (员工编号, 银行, 卡名, 卡号) VALUES ('9002', NULL, '借记卡', '6222')");
    const auto ok = payment("100", {line(1, true, "100", "100", "100.00")});
    struct Case {
        const char *name;
        std::function<void(ContractPayment &)> change;
        PaymentCheck::Kind kind;
        QString text;
        // Stands for the user's yes to the question about the missing invoice number. With it the
        // same payment that gave AskInvoice passes.
        bool invoiceConfirmed = false;
    };
    const QList<Case> cases{
        {"passes", [](ContractPayment &) {}, PaymentCheck::Pass, ""},
        {"no amount", [](ContractPayment &p) { p.amountText = "abc"; }, PaymentCheck::Silent, ""},
        {"17 digits", [](ContractPayment &p) { p.amountText = "12345678901234567"; }, PaymentCheck::Refuse, "付款金额超出范围，请核对"},
        {"no handler", [](ContractPayment &p) { p.handler.clear(); }, PaymentCheck::Refuse, "请确定经办人"},
        {"cash without card", [](ContractPayment &p) { p.method = "现金"; p.handler = "9009 无卡"; }, PaymentCheck::Refuse,
         "你选择现金付款，但经办人 9009 无卡 的银行卡信息未设置，请核对!"},
        {"cash, card without bank", [](ContractPayment &p) { p.method = "现金"; p.handler = "9002 李出纳"; },
         PaymentCheck::Refuse, "9002 李出纳发卡银行未设置，请核对!"},
        {"cash with a card, no counterparty needed",
         [](ContractPayment &p) { p.method = "现金"; p.counterparty.clear(); }, PaymentCheck::Pass, ""},
        {"bank without counterparty", [](ContractPayment &p) { p.counterparty.clear(); }, PaymentCheck::Refuse, "对方单位不能为空!"},
        {"bank without bank", [](ContractPayment &p) { p.bank.clear(); }, PaymentCheck::Refuse, "开户银行不能为空!"},
        {"bank without account", [](ContractPayment &p) { p.bankAccount.clear(); }, PaymentCheck::Refuse, "银行帐号不能为空!"},
        {"no invoice", [](ContractPayment &p) { p.invoiceNo.clear(); }, PaymentCheck::AskInvoice,
         "你未输入发票编号，请核对\n\n确认不输入发票编号"},
        {"no invoice, confirmed", [](ContractPayment &p) { p.invoiceNo.clear(); }, PaymentCheck::Pass, "", true},
        {"no category", [](ContractPayment &p) { p.category.clear(); }, PaymentCheck::Refuse, "请选择报销费用类别"},
        {"no nature", [](ContractPayment &p) { p.nature.clear(); }, PaymentCheck::Refuse, "请选择性质"},
        {"rows do not add up", [](ContractPayment &p) { p.plan[0].payText = "90"; }, PaymentCheck::Refuse,
         "所选计划的本次付款金额合计90.00与付款金额100.00不一致，请核对"},
        {"no row ticked", [](ContractPayment &p) { p.plan[0].ticked = false; }, PaymentCheck::Pass, ""},
        {"one-matter without lines", [](ContractPayment &p) { p.oneMatter = true; }, PaymentCheck::Refuse,
         "请在详细信息内填写付款内容并选择科目"},
        {"one-matter total differs",
         [](ContractPayment &p) {
             p.oneMatter = true;
             p.details = {{"6601", "a", "60"}, {"6601", "b", "30"}};
         },
         PaymentCheck::Refuse, "详细信息内的合计金额与付款金额不一致"},
        {"one-matter adds up",
         [](ContractPayment &p) {
             p.oneMatter = true;
             p.details = {{"6601", "a", "60"}, {"6601", "b", "40"}};
         },
         PaymentCheck::Pass, ""},
    };
    for (const Case &c : cases) {
        // Each case works on a fresh copy, otherwise the change made by one case would still be
        // there in the next.
        ContractPayment p = ok;
        c.change(p);
        const PaymentCheck r = CheckPayment(d, p, 2024, c.invoiceConfirmed);
        EXPECT_EQ(r.kind, c.kind) << c.name;
        EXPECT_EQ(r.text, QString(c.text)) << c.name;
    }
    // The budget line's formula comes first, before the amount.
    d.exec("INSERT INTO 预算计划 (计划编号, 部门代号, 年度, 审核通过, 审核完成日期) VALUES ('P1', 'D1', '2024', 1, ?)", {dt(2024, 1, 2)});
    d.exec("INSERT INTO 预算详细 (计划编号, 科目代码, 公式) VALUES ('P1', '6601', 'a+b')");
    ContractPayment p = ok;
    // An amount of 0 would end the check without a text. Getting the formula message instead
    // proves that the budget line is looked at earlier, and pastAmount stays false because the
    // amount check was never passed.
    p.amountText = "0";
    const PaymentCheck r = CheckPayment(d, p, 2024, false);
    EXPECT_EQ(r.text, "科目是有公式项，不可使用，请更改。");
    EXPECT_EQ(r.title, "提示!");
    EXPECT_FALSE(r.pastAmount);
}

// Spread shares an amount out over the open balances in row order. It starts at the first ticked
// row, or at the top if there is none, fills each row up to its balance, and puts what no row can
// take on an added row.
TEST_F(PaymentModulesTest, SpreadingFillsRowsFromTheFirstTickedAndPutsTheRestOnANewRow)
{
    const QList<SpreadLine> rows{{1, false, Money::fromYuan(100), ""}, {2, false, Money(), ""}, {3, false, Money::fromYuan(80), ""}};
    struct Case {
        const char *name;
        QList<SpreadLine> lines;
        QString amount, open;
        QStringList pays; // per row afterwards: "" untouched, else ✓ and the amount
        QString added;
    };
    QList<SpreadLine> fromTicked = rows;
    // The start is now the second row, with a balance of 30. Of the 50 it takes 30, and the third
    // row takes the other 20. The first row lies before the start, so its text \"keep\" must
    // survive.
    fromTicked[1].balance = Money::fromYuan(30);
    fromTicked[1].ticked = true;
    fromTicked[1].payText = "30.00";
    fromTicked[0].payText = "keep";
    QList<SpreadLine> withAdded = rows;
    // This row with id 0 is the added row of an earlier spreading. It has to be dropped before the
    // start is looked for: it is the only ticked one, and with it gone the 50 goes to the first
    // row.
    withAdded << SpreadLine{0, true, Money::fromYuan(5), "5.00"};
    // In the 150 case the first row takes 100 and the third 50, and the second stays unticked
    // because its balance is zero. In the 300 case the rows take 100 and 80, and the remaining 120
    // becomes a fourth row. An amount that is not a number changes nothing and is not a refusal.
    const QList<Case> cases{
        {"150", rows, "150.00", "1000", {"✓100.00", "", "✓50.00"}, "0.00"},
        {"300", rows, "300.00", "300", {"✓100.00", "", "✓80.00", "✓120.00"}, "120.00"},
        {"from the ticked row", fromTicked, "50", "1000", {"keep", "✓30.00", "✓20.00"}, "0.00"},
        {"an earlier added row goes", withAdded, "50", "1000", {"✓50.00", "", ""}, "0.00"},
        {"not a number", rows, "abc", "1000", {"", "", ""}, "0.00"},
    };
    for (const Case &c : cases) {
        const SpreadResult r = Spread(c.lines, c.amount, c.open);
        ASSERT_FALSE(r.refused) << c.name;
        QStringList pays;
        for (const SpreadLine &l : r.lines)
            pays << (l.ticked ? "✓" : "") + l.payText;
        EXPECT_EQ(pays, c.pays) << c.name;
        EXPECT_EQ(r.added.format(), c.added) << c.name;
    }
    // The limit itself is allowed, as the case of 300 against 300 shows. One cent more is refused.
    const SpreadResult over = Spread(rows, "300.01", "300.00");
    EXPECT_TRUE(over.refused);
    EXPECT_EQ(over.message, "超出合同应付总额，请核对");
}

// Follows one payment from the form to the claim and back again. The submission creates the claim
// with its line and attachment, writes one payment record for each ticked plan row and lowers the
// balances; voiding by claim number undoes the effect on the plan.
TEST_F(PaymentModulesTest, AnOrdinaryBankPaymentBecomesAClaimWithItsRecordsInOneGo)
{
    const qint64 a = planRow("C-1", dt(2023, 12, 1), money("100"), money("100"));
    const qint64 b = planRow("C-1", dt(2023, 12, 20), money("80"), money("80"));
    // The ticked rows pay 100 + 50 = 150, which has to match the amount. The second row is paid in
    // part, so 80 - 50 = 30 stays open on it.
    auto p = payment("150.00", {line(a, true, "100", "100.00", "100.00"), line(b, true, "80", "80.00", "50.00")});
    const PaymentResult r = SubmitPayment(d, p, "9001", "示范物业", now);
    ASSERT_TRUE(r.submitted) << r.refusal.toStdString();
    EXPECT_EQ(r.claimNo, "2023-D1-000001"); // the year of the payment date
    const auto claim = d.queryOne("SELECT * FROM 报销单表 WHERE 报销单ID = ?", {r.claimId});
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->str("报销单类型"), "合同付款");
    EXPECT_EQ(claim->toInt("一事一报"), 0);
    EXPECT_EQ(claim->str("对方单位名称"), "甲公司");
    EXPECT_EQ(claim->str("对方帐号"), "1234");
    // The card fields stay NULL for a bank payment and the contract parties stay NULL for an
    // ordinary claim; the cash and one-matter test shows the opposite. 报批日期 is NULL because the
    // new claim has not been handed in for approval yet.
    EXPECT_TRUE(claim->isNull("发卡银行"));
    EXPECT_TRUE(claim->isNull("报批日期"));
    EXPECT_TRUE(claim->isNull("甲方"));
    EXPECT_EQ(claim->str("制单人"), "王经办");
    EXPECT_EQ(claim->money("金额").format(), "150.00");
    EXPECT_EQ(claim->str("部门类别编号"), "02");
    const auto claimLine = d.queryOne("SELECT * FROM 报销单明细 WHERE 报销单ID = ?", {r.claimId});
    EXPECT_EQ(claimLine->str("摘要"), "支付电梯维保的合同款");
    EXPECT_EQ(claimLine->money("税额").format(), "0.00");
    const auto attachment = d.queryOne("SELECT * FROM 报销附件 WHERE 报销单明细ID = ?", {claimLine->toLong("ID")});
    ASSERT_TRUE(attachment);
    EXPECT_EQ(attachment->str("项目"), "C-1 电梯维保");
    EXPECT_EQ(attachment->str("票据编号"), "FP-1");
    EXPECT_EQ(attachment->money("金额").format(), "150.00");
    EXPECT_EQ(count("SELECT COUNT(*) FROM 合同付款记录 WHERE 凭证编号 = ? AND 作废 = 0", {r.claimNo}), 2);
    EXPECT_EQ(balanceOf(a), "0.00");
    EXPECT_EQ(balanceOf(b), "30.00");

    // Rejected: the balances come back and the records are void.
    d.transaction([&] { expenses::VoidContractPayments(d, r.claimNo); });
    EXPECT_EQ(balanceOf(a), "100.00");
    EXPECT_EQ(balanceOf(b), "80.00");
    const auto history = ReadPaymentHistory(d, "C-1");
    EXPECT_EQ(history.size(), 2);
    EXPECT_EQ(HistoryTotalsText(history), "合计支付： 0.00  确认支付： 0.00");
}

// The counterpart to the ordinary payment: the card of the handler replaces the bank details, the
// claim has a line for each detail with an account, and the contract and budget figures are stored
// with it.
TEST_F(PaymentModulesTest, AOneMatterCashPaymentCarriesTheContractAndBudgetFiguresAndANewPlanRow)
{
    const qint64 a = planRow("C-1", dt(2024, 1, 1), money("100"), money("100"));
    // The second line has id 0, so the submission must add it to the plan table before it can
    // write a payment record for it. Together the rows pay 100 + 30 = 130.
    auto p = payment("130", {line(a, true, "100", "100.00", "100.00"), line(0, true, "30.00", "30.00", "30.00")});
    p.method = "现金";
    p.oneMatter = true;
    p.invoiceNo.clear();
    p.reason = "维修费 支付130";
    // The third detail has no account and an amount of 0. It is left out, so two claim lines are
    // written, and 100 + 30 still adds up to the 130 of the payment. The first line's cumulative
    // 240 is 140 used plus its own 100.
    p.details = {{"6601", "更换钢丝绳", "100", "500.00", "140.00", "240.00", "260.00"}, {"6602", "配件", "30"}, {"", "无科目", "0"}};
    p.budgetTotal = Money::fromYuan(500);
    p.usedTotal = Money::fromYuan(140);
    p.cumulativeTotal = Money::fromYuan(240);
    p.remainingTotal = Money::fromYuan(260);
    const PaymentResult r = SubmitPayment(d, p, "9001", "示范物业", now);
    ASSERT_TRUE(r.submitted) << r.refusal.toStdString();
    // The ids come back in the order of the lines, with the new id in place of the 0, so a caller
    // can tell which stored row belongs to which line of the form.
    ASSERT_EQ(r.planIds.size(), 2);
    EXPECT_EQ(r.planIds[0], a);
    EXPECT_EQ(balanceOf(r.planIds[1]), "0.00"); // the spread rest, paid at once
    const auto claim = d.queryOne("SELECT * FROM 报销单表 WHERE 报销单ID = ?", {r.claimId});
    EXPECT_EQ(claim->toInt("一事一报"), 1);
    EXPECT_EQ(claim->str("银行卡号"), "6222");
    EXPECT_TRUE(claim->isNull("对方单位名称"));
    EXPECT_TRUE(claim->isNull("票据编号"));
    EXPECT_EQ(claim->str("甲方"), "示范物业");
    EXPECT_EQ(claim->str("乙方"), "甲公司");
    EXPECT_EQ(claim->money("合同累计付款").format(), "230.00");
    EXPECT_EQ(claim->money("合同剩余金额").format(), "770.00");
    // The test stores no budget plan of its own. The claim takes over the totals handed in with
    // the payment, 500 and 260.
    EXPECT_EQ(claim->money("预算").format(), "500.00");
    EXPECT_EQ(claim->money("剩余预算余额").format(), "260.00");
    EXPECT_EQ(claim->money("金额").format(), "130.00");
    EXPECT_EQ(count("SELECT COUNT(*) FROM 报销单明细 WHERE 报销单ID = ?", {r.claimId}), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 报销附件"), 0);
    EXPECT_EQ(d.queryOne("SELECT 累计余额 FROM 报销单明细 WHERE 报销单ID = ? AND 科目代号 = '6601'", {r.claimId})
                  ->money("累计余额")
                  .format(),
              "240.00");
}

// Covers two ways for a submission to end without a claim. A database error is thrown and
// everything is rolled back; a balance that has become too small comes back as a refusal with a
// text and without an exception.
TEST_F(PaymentModulesTest, AFailureOrABalanceNoLongerCoveringWritesNothing)
{
    const qint64 a = planRow("C-1", dt(2024, 1, 1), money("100"), money("100"));
    auto p = payment("100.00", {line(a, true, "100", "100.00", "100.00"), line(0, false, "20.00", "20.00", "")});
    // The single plan row is the one stored at the start. The count of 1 also makes sure that the
    // line with id 0 has left no row behind.
    auto nothingWritten = [&] {
        EXPECT_EQ(count("SELECT COUNT(*) FROM 报销单表"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM 报销单明细"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM 报销附件"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM 合同付款记录"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM 合同付款计划表"), 1);
        EXPECT_EQ(balanceOf(a), "100.00");
    };
    // A trigger refuses the payment record.
    if (d.engine() == db::Engine::SQLite) {
        d.exec("CREATE TRIGGER no_records BEFORE INSERT ON 合同付款记录 BEGIN SELECT RAISE(ABORT, 'records refused'); END");
    } else {
        d.exec("CREATE FUNCTION no_records() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'records refused'; END $$ LANGUAGE plpgsql");
        d.exec("CREATE TRIGGER no_records BEFORE INSERT ON 合同付款记录 FOR EACH ROW EXECUTE FUNCTION no_records()");
    }
    EXPECT_THROW(SubmitPayment(d, p, "9001", "示范物业", now), db::Error);
    nothingWritten();
    // The trigger has to go before the second half, or the next submission could fail because of
    // it and not because of the balance. PostgreSQL wants the table named when a trigger is
    // dropped.
    d.exec(d.engine() == db::Engine::SQLite ? "DROP TRIGGER no_records" : "DROP TRIGGER no_records ON 合同付款记录");

    // Another workstation paid 30 on the row meanwhile.
    d.exec("UPDATE 合同付款计划表 SET 余额 = 70 WHERE ID = ?", {a});
    const PaymentResult r = SubmitPayment(d, p, "9001", "示范物业", now);
    EXPECT_FALSE(r.submitted);
    EXPECT_EQ(r.refusal, "第1行计划（2024-01-01）的余额已不足本次付款金额100.00，可能已由他人付款或删除，付款未处理");
    EXPECT_EQ(balanceOf(a), "70.00");
    EXPECT_EQ(count("SELECT COUNT(*) FROM 报销单表"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 合同付款计划表"), 1);
}

// The submission checks what it needs itself: called without CheckPayment,
// a payment 确定 would refuse writes no claim and pays no plan row.
TEST_F(PaymentModulesTest, ASubmissionRefusedByTheChecksWritesNothingWithoutThem)
{
    const qint64 a = planRow("C-1", dt(2024, 1, 1), money("100"), money("100"));
    struct Case {
        const char *name;
        std::function<void(ContractPayment &)> change;
        QString refusal;
    };
    // The case without an amount is refused with an empty text, matching the silent result of the
    // check. Callers must therefore go by submitted and not by whether refusal is empty.
    const QList<Case> cases{
        {"one-matter without a detail line", [](ContractPayment &p) { p.oneMatter = true; },
         "请在详细信息内填写付款内容并选择科目"},
        {"one-matter lines short of the amount",
         [](ContractPayment &p) {
             p.oneMatter = true;
             p.details = {{"6601", "a", "60", {}, {}, {}, {}}};
         },
         "详细信息内的合计金额与付款金额不一致"},
        {"ticked rows short of the amount", [](ContractPayment &p) { p.amountText = "120.00"; },
         "所选计划的本次付款金额合计100.00与付款金额120.00不一致，请核对"},
        {"no handler", [](ContractPayment &p) { p.handler.clear(); }, "请确定经办人"},
        {"no category", [](ContractPayment &p) { p.category.clear(); }, "请选择报销费用类别"},
        {"no amount", [](ContractPayment &p) { p.amountText = "0"; }, ""},
    };
    for (const Case &c : cases) {
        // The same plan row serves every case. That works only as long as no case writes anything,
        // so a single slip also upsets the counts of the cases after it.
        ContractPayment p = payment("100.00", {line(a, true, "100", "100.00", "100.00")});
        c.change(p);
        const PaymentResult r = SubmitPayment(d, p, "9001", "示范物业", now);
        EXPECT_FALSE(r.submitted) << c.name;
        EXPECT_EQ(r.refusal, c.refusal) << c.name;
        EXPECT_EQ(count("SELECT COUNT(*) FROM 报销单表"), 0) << c.name;
        EXPECT_EQ(count("SELECT COUNT(*) FROM 报销单明细"), 0) << c.name;
        EXPECT_EQ(count("SELECT COUNT(*) FROM 合同付款记录"), 0) << c.name;
        EXPECT_EQ(balanceOf(a), "100.00") << c.name;
    }
}

// Uses two connections one after the other. Both submit the same form values, in which the row
// still has its full balance, and only the first may succeed, leaving a single record for the row.
TEST_F(PaymentModulesTest, TwoWorkstationsPayingOneRowAndNumberingTwoClaims)
{
    const qint64 a = planRow("C-1", dt(2024, 1, 1), money("100"), money("100"));
    const qint64 b = planRow("C-1", dt(2024, 2, 1), money("100"), money("100"));
    db::Db second = tdb.openSecond();
    const auto p = payment("100.00", {line(a, true, "100", "100.00", "100.00")});
    const PaymentResult first = SubmitPayment(d, p, "9001", "示范物业", now);
    const PaymentResult again = SubmitPayment(second, p, "9002", "示范物业", now);
    ASSERT_TRUE(first.submitted);
    EXPECT_FALSE(again.submitted);
    EXPECT_EQ(balanceOf(a), "0.00");
    EXPECT_EQ(count("SELECT COUNT(*) FROM 合同付款记录 WHERE 合同付款计划ID = ?", {a}), 1);
    const PaymentResult other = SubmitPayment(second, payment("100.00", {line(b, true, "100", "100.00", "100.00")}), "9002",
                                              "示范物业", now);
    ASSERT_TRUE(other.submitted);
    // The refused attempt uses up no number, so the next claim gets 000002 although it comes from
    // the other connection. The year is 2023 even though both plan rows are dated 2024.
    EXPECT_EQ(first.claimNo, "2023-D1-000001");
    EXPECT_EQ(other.claimNo, "2023-D1-000002");
}

// The first total counts the live records and the second only those of them that have a slip
// number. N1 counts in both, N2 only in the first, and the void N3 in neither in spite of its
// slip, which gives 200.00 and 100.00.
TEST_F(PaymentModulesTest, TheHistoryListsVoidedRecordsButCountsOnlyLiveOnes)
{
    const qint64 a = planRow("C-1", dt(2024, 1, 1), money("300"), money("0"));
    record(a, "100", 0, "N1", QString("ZF-1"));
    record(a, "100", 0, "N2");
    record(a, "100", 1, "N3", QString("ZF-0"));
    planRow("C-2", dt(2024, 1, 1), money("1"), money("1"));
    const auto rows = ReadPaymentHistory(d, "C-1");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].slipNo, "ZF-1");
    EXPECT_TRUE(rows[2].voided);
    EXPECT_EQ(HistoryTotalsText(rows), "合计支付： 200.00  确认支付： 100.00");
    EXPECT_EQ(HistoryTotalsText({}), "合计支付： 0.00  确认支付： 0.00");
}

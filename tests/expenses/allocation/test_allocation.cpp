// The allocation modules without a window: the split, the checks, saving,
// numbering, loading, voiding, files, people and submission.
#include "alloc_fixture.h"

#include "expenses/allocation/allocation_files.h"
#include "expenses/allocation/allocation_people.h"
#include "expenses/allocation/allocation_submit.h"
#include "expenses/allocation/allocation_trees.h"

#include <QDir>
#include <QFile>
#include "common/depttree.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace expenses::allocation;
using expenses::Notice;

// ---- Split and numbers ---------------------------------------------------------------

TEST(AllocationSplit, WorkedExamples)
{
    struct Case {
        QString method, share, amount, tax, price, wantAmount, wantTax;
    };
    // Ratio takes the share as a percentage: 33.33 of 100.00 is 33.33, and the tax 6.00 × 33.33 /
    // 100 = 1.9998 rounds to 2.00. Quantity multiplies by the price, 4 × 12.50 = 50.00, and then
    // gives tax by that amount's part of the whole, 7.50 × 50 / 125 = 3.00.
    const QList<Case> cases = {
        {texts::ByRatio, "50", "1000.00", "60.00", "", "500.00", "30.00"},
        {texts::ByRatio, "30", "1000.00", "60.00", "", "300.00", "18.00"},
        {texts::ByRatio, "20", "1000.00", "60.00", "", "200.00", "12.00"},
        {texts::ByRatio, "33.33", "100.00", "6.00", "", "33.33", "2.00"},
        {texts::ByQuantity, "4", "125.00", "7.50", "12.50", "50.00", "3.00"},
        {texts::ByQuantity, "6", "125.00", "7.50", "12.50", "75.00", "4.50"},
        // No amount to split: the tax stays empty, nothing divides by zero.
        {texts::ByQuantity, "3", "", "7.50", "12.50", "37.50", ""},
        {texts::ByQuantity, "3", "0", "7.50", "12.50", "37.50", ""},
    };
    for (const Case &c : cases) {
        const SplitCells s = SplitShare(c.method, c.share, c.amount, c.tax, c.price);
        EXPECT_EQ(s.amount, c.wantAmount) << c.share.toStdString();
        EXPECT_EQ(s.tax, c.wantTax) << c.share.toStdString();
    }
    // Three thirds of 100.00 leave 99.99 until an amount is typed.
    QList<ShareRow> rows(3);
    // Each third is rounded by itself, so 3 × 33.33 makes 99.99 and the missing cent is not spread
    // by the split. Typing 33.34 into the last row closes the gap.
    for (ShareRow &r : rows)
        r.amount = SplitShare(texts::ByRatio, "33.33", "100.00", "6.00", "").amount;
    EXPECT_EQ(TotalsOf(rows).amounts, "99.99");
    rows[2].amount = "33.34";
    // A typed amount gets its tax from its part of the total, without a ratio: 6.00 × 33.34 / 100
    // = 2.0004, which rounds to 2.00.
    EXPECT_EQ(TaxOfAmount("33.34", "100.00", "6.00"), "2.00");
    EXPECT_EQ(TotalsOf(rows).amounts, "100.00");
    EXPECT_EQ(TotalsOf({}).shares, "0");
    EXPECT_EQ(*AmountOfQuantity("4", "12.50"), "50.00");
    // A blank quantity gives no value at all rather than 0.00, so callers have to test the result
    // before they dereference it.
    EXPECT_FALSE(AmountOfQuantity(" ", "12.50"));
}

TEST(AllocationSplit, OnlyPlainNumbersCount)
{
    // Thousands separators, exponents, trailing letters, a second point, blank text and a run of
    // twenty digits are all refused. Outer spaces, a minus sign and a leading point are accepted
    // below.
    for (const char *bad : {"1,000", "12.3.4", "abc", "12a", "1e3", "12345678901234567890", "", " "})
        EXPECT_FALSE(IsPlainNumber(QString::fromUtf8(bad))) << bad;
    for (const char *good : {"1000", " 7 ", "-2", "3.0", ".5", "0.125"})
        EXPECT_TRUE(IsPlainNumber(QString::fromUtf8(good))) << good;
    // Text that is not a plain number turns into a default Money without any error, so a caller
    // that must tell a bad entry from zero has to ask IsPlainNumber first.
    EXPECT_EQ(MoneyOf("1,000"), Money());
}

TEST(AllocationStates, ListTextsAndCommands)
{
    // The arguments are the void time, the submission time, the decision time and the verdict.
    // They are weighed in that order: a void time hides everything after it, and the verdict
    // counts only once there is a decision time, so -1 without one still reads as not submitted or
    // in approval.
    const QDateTime t(QDate(2011, 5, 20), QTime(10, 0));
    EXPECT_EQ(StateText(t, t, t, 1), "【已作废】");
    EXPECT_EQ(StateText({}, {}, {}, -1), "【未提交】");
    EXPECT_EQ(StateText({}, t, {}, -1), "【审批中】提交日期：2011-05-20");
    EXPECT_EQ(StateText({}, t, t.addDays(1), 1), "【审批通过】审批日期：2011-05-21");
    EXPECT_EQ(StateText({}, t, t.addDays(1), -1), "【审批未通过】审批日期：2011-05-21");

    struct Case {
        bool voided, submitted;
        QString label;
        bool save, submit, upload, dateButton;
    };
    // The third row is the mixed one: the label says 审核中 but the sheet has no submission, so
    // saving and the date button stay open while submitting and uploading are shut. The last row
    // is its reverse, where a submission shuts all four whatever the label says.
    const QList<Case> cases = {
        {true, false, texts::Void, false, false, false, false},
        {false, false, texts::NotSubmitted, true, true, true, true},
        {false, false, QStringLiteral("审核中"), true, false, false, true},
        {false, true, texts::InApproval, false, false, false, false},
        {false, true, texts::NotSubmitted, false, false, false, false},
    };
    for (const Case &c : cases) {
        const SheetCommands k = CommandsFor(c.voided, c.submitted, c.label);
        EXPECT_EQ(k.save, c.save) << c.label.toStdString();
        EXPECT_EQ(k.submit, c.submit) << c.label.toStdString();
        // Voiding has no column of its own because it is allowed in exactly the same rows as
        // submitting.
        EXPECT_EQ(k.voidIt, c.submit) << c.label.toStdString();
        EXPECT_EQ(k.upload, c.upload) << c.label.toStdString();
        EXPECT_EQ(k.dateButton, c.dateButton) << c.label.toStdString();
        EXPECT_TRUE(k.copy);
    }
}

TEST(AllocationStates, CalendarYearRule)
{
    // Seen from January 2012, any tested day of 2012 passes, even June, which is still ahead. Of
    // the year before only December is accepted, so 15 December 2011 passes and 30 November does
    // not. Earlier years count as closed and later ones as not yet started.
    const QDate jan(2012, 1, 10);
    EXPECT_TRUE(CheckSheetDate(QDate(2012, 6, 1), jan).isEmpty());
    EXPECT_TRUE(CheckSheetDate(QDate(2011, 12, 15), jan).isEmpty());
    EXPECT_EQ(CheckSheetDate(QDate(2011, 11, 30), jan).text, "跨年度报销只能选择12月份");
    EXPECT_EQ(CheckSheetDate(QDate(2010, 12, 1), jan).text, "2010年度预算已经关闭");
    EXPECT_EQ(CheckSheetDate(QDate(2013, 1, 1), jan).text, "2013预算还没有开始执行");
}

// ---- Checks ------------------------------------------------------------------------------

TEST_F(AllocTest, TheSaveChecksInOrder)
{
    // Each case damages a fresh valid sheet through change; message is the notice expected first,
    // and focus names the control that should receive the cursor, empty where no single control is
    // to blame.
    struct Case {
        const char *what;
        std::function<void(AllocationSheet &)> change;
        QString message;
        QString focus;
    };
    // CheckSheet reports only its first finding, so a case that aims at a later check must satisfy
    // the earlier ones: the payee account case fills in payee and bank first. Removing the last
    // share leaves 500 + 300 = 800.00 against 1000.00, and a first tax of 29.00 makes 29 + 18 + 12
    // = 59.00 against 60.00.
    const QList<Case> cases = {
        {"method", [](AllocationSheet &s) { s.method.clear(); }, "请选择分摊方式！", "Combo2"},
        {"account", [](AllocationSheet &s) { s.accountCode = " "; }, "请选择对应科目！", ""},
        {"project", [](AllocationSheet &s) { s.project.clear(); }, "请输入项目名称！", ""},
        {"bill type", [](AllocationSheet &s) { s.billType.clear(); }, "请输入附件类型！", "Combo1"},
        {"bill no", [](AllocationSheet &s) { s.billNo.clear(); }, "请输入票据编号！", "Text11"},
        {"bill count", [](AllocationSheet &s) { s.billCount.clear(); }, "请输入票据数量！", "Text14"},
        {"contract count empty", [](AllocationSheet &s) { s.billType = "合同"; s.billCount.clear(); }, "请输入整数！", "Text14"},
        {"count 3.0", [](AllocationSheet &s) { s.billCount = "3.0"; }, "请输入整数！", "Text14"},
        {"count abc", [](AllocationSheet &s) { s.billCount = "abc"; }, "请输入整数！", "Text14"},
        {"amount", [](AllocationSheet &s) { s.amount.clear(); }, "请输入金额！", "Text15"},
        {"amount 1,000", [](AllocationSheet &s) { s.amount = "1,000"; }, "请输入数字！", "Text15"},
        {"tax letters", [](AllocationSheet &s) { s.tax = "6o"; }, "请输入数字！", "Text23"},
        {"price 12.3.4", [](AllocationSheet &s) { s.unitPrice = "12.3.4"; }, "请输入数字！", "Text22"},
        {"description", [](AllocationSheet &s) { s.description.clear(); }, "请输入分摊说明！", "Text2"},
        {"summary", [](AllocationSheet &s) { s.summary.clear(); }, "请输入分摊摘要！", "Text7"},
        {"share cell", [](AllocationSheet &s) { s.shares[1].amount = "3O0"; }, "第2行的分摊数据“3O0”不是数字，请检查！", ""},
        {"amount total", [](AllocationSheet &s) { s.shares.removeLast(); }, "分摊金额合计与被分摊金额不符，请核对", ""},
        {"tax account", [](AllocationSheet &s) { s.taxAccount.clear(); }, "有税额发生，请设置应税科目！", "Text24"},
        {"tax total", [](AllocationSheet &s) { s.shares[0].tax = "29.00"; }, "总税额与分摊税额合计数不一致,请检查!", ""},
        {"payee", [](AllocationSheet &s) { s.payment = texts::Bank; }, "请输入对方单位！", "Text8"},
        {"payee bank", [](AllocationSheet &s) { s.payment = texts::Bank; s.payee = "甲"; }, "请输入开户银行！", "Text9"},
        {"payee account", [](AllocationSheet &s) { s.payment = texts::Bank; s.payee = "甲"; s.payeeBank = "乙"; }, "请输入银行帐号！", "Text10"},
        {"card", [](AllocationSheet &s) { s.cardBank.clear(); }, "未设置报销人的银行卡\n确认不用银行卡报销？", ""},
        {"card no", [](AllocationSheet &s) { s.cardNo.clear(); }, "未设置报销人的银行卡帐号\n确认不用银行卡报销？", ""},
        {"negative tax passes", [](AllocationSheet &s) { s.tax = "-1"; for (ShareRow &r : s.shares) r.tax.clear(); }, "", ""},
        {"count -2 passes", [](AllocationSheet &s) { s.billCount = "-2"; }, "", ""},
        {"internal skips bills and card", [](AllocationSheet &s) { s.payment = texts::Internal; s.billType.clear(); s.billNo.clear(); s.cardBank.clear(); }, "", ""},
    };
    for (const Case &c : cases) {
        AllocationSheet s = validSheet();
        c.change(s);
        const SaveCheck k = CheckSheet(s);
        EXPECT_EQ(k.notice.text, c.message) << c.what;
        EXPECT_EQ(k.focus, c.focus) << c.what;
        // The two bank card notices are questions the user may answer with yes, not refusals. They
        // are recognised here by the words 确认不用 in the expected text; every other case must leave
        // the flag unset.
        EXPECT_EQ(k.question, c.message.contains("确认不用")) << c.what;
    }
}

// ---- Save, numbering, load ----------------------------------------------------------------

TEST_F(AllocTest, ASaveWritesHeaderAndSharesAndASecondSaveRewritesThem)
{
    AllocationSheet s = validSheet();
    // The outer spaces and the quotes are deliberate. The header row stores the summary trimmed,
    // while the share row keeps the spaces and appends the department name in brackets, as the two
    // assertions further down show.
    s.summary = QStringLiteral(" 一季度\"电费\" ");
    // A text of 2000 Chinese characters has to come back whole, which would fail if the column or
    // the binding cut long values.
    s.project = QString(2000, QChar(0x6587));
    const SaveResult first = SaveSheet(d, s, zhang, kNow);
    ASSERT_TRUE(first.saved);
    EXPECT_EQ(first.number, "2011-0101-000001");
    EXPECT_EQ(first.shareIds.size(), 3);
    const db::Row h = *d.queryOne(QStringLiteral("SELECT * FROM 分摊单表 WHERE 分摊单编号 = ?"), {first.number});
    EXPECT_EQ(h.str("状态"), "未提交");
    EXPECT_EQ(h.str("分摊部门"), "0101");
    EXPECT_EQ(h.str("项目"), s.project);
    EXPECT_EQ(h.str("分摊摘要"), QStringLiteral("一季度\"电费\""));
    // The valid sheet is paid in cash and has no payee; the empty text is stored as NULL, not as
    // an empty string.
    EXPECT_TRUE(h.isNull("对方单位名称"));
    EXPECT_EQ(h.money("金额"), Money::fromYuan(1000));
    EXPECT_EQ(h.toInt("票据数量"), 2);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 部门分摊摘要 FROM 分摊单明细表 WHERE 部门编号 = '0101'")).toString(),
              QStringLiteral(" 一季度\"电费\" (行政部)"));
    // The taxable account belongs to the sheet as a whole but is written to the share rows too.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 应税科目 FROM 分摊单明细表 WHERE 部门编号 = '0101'")).toString(), "2221");

    // The copy keeps the departments, and saving it numbers the next sheet.
    const AllocationSheet copy = CopyOf(*LoadSheet(d, first.number), kNow.date());
    // The empty number is what makes a copy a new sheet: SaveSheet assigns a number when there is
    // none and rewrites the existing sheet when there is one.
    EXPECT_TRUE(copy.number.isEmpty());
    EXPECT_EQ(copy.shares.size(), 3);
    EXPECT_TRUE(copy.shares[0].amount.isEmpty());

    // With the number set, the same sheet is rewritten. The dropped third share's 200.00 and 12.00
    // move to the first one, 500 + 200 = 700.00 and 30 + 12 = 42.00, so the shares still add up to
    // 1000.00 and 60.00.
    s.number = first.number;
    s.shares.removeLast();
    s.shares[0].amount = "700.00";
    s.shares[0].tax = "42.00";
    const SaveResult second = SaveSheet(d, s, zhang, kNow);
    ASSERT_TRUE(second.saved);
    EXPECT_EQ(second.number, first.number);
    // Two rows, not five: the second save replaces the earlier shares instead of adding to them.
    EXPECT_EQ(count("SELECT count(*) FROM 分摊单明细表"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM 分摊单表"), 1);

    // Loading shows what was stored: the stored amount, even when 数量 × 单价 differs.
    d.exec(QStringLiteral("UPDATE 分摊单表 SET 数量 = 3, 单价 = 10 WHERE 分摊单编号 = ?"), {first.number});
    const AllocationSheet loaded = *LoadSheet(d, first.number);
    // Working the amount out again from the changed row would give 3 × 10.00 = 30.00 here.
    EXPECT_EQ(loaded.amount, "1000.00");
    EXPECT_EQ(loaded.quantity, "3");
    EXPECT_EQ(loaded.unitPrice, "10.00");
    // The table holds only the department code; loading joins the name to it, so a loaded cell
    // reads differently from the stored column.
    EXPECT_EQ(loaded.shares[0].dept, "0101 行政部");
    EXPECT_EQ(loaded.shares[0].amount, "700.00");
    EXPECT_EQ(loaded.method, texts::ByRatio);
}

TEST_F(AllocTest, SheetNumbersContinueAcrossDepartmentsAndSkipTakenNumbers)
{
    // The highest serial, 41, belongs to another department and another year and still counts, so
    // the next candidate is 42. The second row already holds 2011-0101-000042 although its own
    // serial is 7, so that number is passed over and the sheet gets 43.
    d.exec(QStringLiteral("INSERT INTO 分摊单表 (分摊单编号, 流水号, 分摊部门) VALUES ('2010-0203-000041', 41, '0203')"));
    d.exec(QStringLiteral("INSERT INTO 分摊单表 (分摊单编号, 流水号, 分摊部门) VALUES ('2011-0101-000042', 7, '0101')"));
    EXPECT_EQ(saveSheet(), "2011-0101-000043");
}

TEST_F(AllocTest, TwoWorkstationsSavingAtOnceNeverShareANumber)
{
    const bool pg = tdb.engine() == db::Engine::PostgreSQL;
    // PostgreSQL gets a real second connection for the rival insert; on the other engine the rival
    // row goes in through the connection under test.
    db::Db other = pg ? tdb.openSecond() : d;
    int attempts = 0;
    // The hook runs after a number has been chosen and before the row is inserted. On the first
    // attempt it takes that very number and serial, which forces SaveSheet to choose again; on
    // later attempts it returns at once so that the retry can succeed.
    SetBeforeSheetInsertHook([&](const QString &number, qint64 serial) {
        if (++attempts > 1)
            return;
        other.exec(QStringLiteral("INSERT INTO 分摊单表 (分摊单编号, 流水号, 分摊部门) VALUES (?, ?, '0101')"), {number, serial});
    });
    const SaveResult r = SaveSheet(d, validSheet(), zhang, kNow);
    // The hook outlives this call and holds references to local variables, so it has to be cleared
    // before the test ends and another save runs it.
    SetBeforeSheetInsertHook({});
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(count("SELECT count(DISTINCT 分摊单编号) FROM 分摊单表"), count("SELECT count(*) FROM 分摊单表"));
    EXPECT_EQ(count("SELECT count(*) FROM 分摊单明细表 WHERE 分摊单编号 = ?", {r.number}), 3);
    // The table as a whole has just three shares, so the attempt that lost its number left none
    // behind.
    EXPECT_EQ(count("SELECT count(*) FROM 分摊单明细表"), 3);
}

TEST_F(AllocTest, ASheetGoneVoidedOrSubmittedElsewhereIsNotSavedVoidedOrSubmitted)
{
    const QString number = saveSheet();
    // This second copy carries the stored number, so each SaveSheet call below tries to rewrite
    // the existing sheet and not to create one.
    AllocationSheet s = validSheet();
    s.number = number;

    // Voiding twice writes once.
    EXPECT_TRUE(VoidSheet(d, number, kNow).isEmpty());
    const QVariant voidedAt = d.scalar(QStringLiteral("SELECT 作废日期 FROM 分摊单表 WHERE 分摊单编号 = ?"), {number});
    // The second attempt comes a day later, so an overwritten void date would show up in the
    // comparison that follows.
    EXPECT_EQ(VoidSheet(d, number, kNow.addDays(1)).text, "分摊单【" + number + "】已作废，不能作废！");
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 作废日期 FROM 分摊单表 WHERE 分摊单编号 = ?"), {number}), voidedAt);

    SaveResult r = SaveSheet(d, s, zhang, kNow);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.refusal.text, "分摊单【" + number + "】已作废，不能保存！");
    EXPECT_EQ(SubmitSheet(d, number, zhang, kNow.date(), kNow).refusal.text, "分摊单【" + number + "】已作废，不能提交！");

    // Only the headers are deleted. The share rows of the first save remain in their own table,
    // which is why three of them are still counted at the end.
    d.exec(QStringLiteral("DELETE FROM 分摊单表"));
    r = SaveSheet(d, s, zhang, kNow);
    EXPECT_FALSE(r.saved);
    EXPECT_TRUE(r.refusal.text.contains("已不存在"));
    // Nothing half-written: the shares of the refused save are not there.
    EXPECT_EQ(count("SELECT count(*) FROM 分摊单明细表 WHERE 分摊单编号 = ?", {number}), 3);
}

TEST_F(AllocTest, TheListShowsTheDepartmentsSheetsWithTheirStates)
{
    // The sheets are saved in the order open, voided, submitted, passed, rejected, and the list is
    // expected to keep that order, so the row indexes below depend on it.
    const QString open = saveSheet();
    const QString voided = saveSheet();
    VoidSheet(d, voided, kNow);
    const QString submitted = saveSheet();
    ASSERT_TRUE(SubmitSheet(d, submitted, zhang, kNow.date(), kNow).submitted);
    const QString passed = saveSheet();
    const SubmitResult p = SubmitSheet(d, passed, zhang, kNow.date(), kNow);
    // The decisions fall two and three days after kNow, 22 and 23 May against a submission on 20
    // May, so a list that showed the wrong one of the two dates would be caught.
    decideClaim(p.claimId, true, kNow.addDays(2));
    const QString rejected = saveSheet();
    const SubmitResult j = SubmitSheet(d, rejected, zhang, kNow.date(), kNow);
    decideClaim(j.claimId, false, kNow.addDays(3));

    // With false the list leaves out voided and decided sheets, so only the open one and the one
    // in approval remain; with true all five appear.
    QList<SheetListRow> rows = ListSheets(d, "0101", false);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].number, open);
    EXPECT_EQ(rows[0].state, "【未提交】");
    EXPECT_EQ(rows[0].amount, "1000.00");
    EXPECT_EQ(rows[1].state, "【审批中】提交日期：2011-05-20");
    EXPECT_FALSE(rows[1].claimId.isEmpty());
    rows = ListSheets(d, "0101", true);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[1].state, "【已作废】");
    EXPECT_EQ(rows[3].state, "【审批通过】审批日期：2011-05-22");
    EXPECT_EQ(rows[4].number, rejected);
    EXPECT_EQ(rows[4].state, "【审批未通过】审批日期：2011-05-23");
    EXPECT_EQ(rows[4].claimId, QString::number(j.claimId));
    EXPECT_TRUE(rows[1].claimId.isEmpty());
    // 0203 has a share in every one of these sheets, yet its list is empty: a sheet is listed
    // under the department that made it, not under those that bear the cost.
    EXPECT_TRUE(ListSheets(d, "0203", true).isEmpty());
}

// Each row's texts are its own: a long project or summary followed by a
// short one or by none leaves nothing behind, amounts read exactly, and a
// second read after the sheets changed shows the new texts.
TEST_F(AllocTest, TheListReadsEachRowsTextsAfresh)
{
    const QString first = saveSheet(), second = saveSheet(), third = saveSheet();
    // The values are written straight into the table, since the save checks would not let a sheet
    // through with an empty project, summary or amount.
    const auto set = [&](const QString &no, const QVariant &project, const QVariant &summary, const QVariant &amount) {
        d.exec(QStringLiteral("UPDATE 分摊单表 SET 项目 = ?, 分摊摘要 = ?, 金额 = ? WHERE 分摊单编号 = ?"),
               {project, summary, amount, no});
    };
    // This is a null that still has a string type, so that the binding stores NULL in a text
    // column and not an empty string.
    const QVariant none{QMetaType(QMetaType::QString)};
    set(first, QStringLiteral("花园小区二期地下车库照明改造工程"), QStringLiteral("按面积分摊到各管理处的电费与维修费用"),
        QVariant::fromValue(*Money::parse(QStringLiteral("1234.505"))));
    set(second, QStringLiteral("绿化"), none, QVariant::fromValue(*Money::parse(QStringLiteral("-0.5"))));
    set(third, none, QStringLiteral("x"), QVariant(QMetaType(QMetaType::Double)));
    // 1234.505 is shown rounded to 1234.51, -0.5 is padded to -0.50, and a NULL amount shows as
    // empty text and not as 0.00. Long, short and NULL texts alternate between neighbouring rows
    // so that a leftover from the row before would be visible.
    const struct {
        const char *project, *summary, *amount;
    } expected[] = {
        {"花园小区二期地下车库照明改造工程", "按面积分摊到各管理处的电费与维修费用", "1234.51"},
        {"绿化", "", "-0.50"},
        {"", "x", ""},
    };
    QList<SheetListRow> rows = ListSheets(d, "0101", true);
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].number, (QStringList{first, second, third}[i]));
        EXPECT_EQ(rows[i].project, QString::fromUtf8(expected[i].project));
        EXPECT_EQ(rows[i].summary, QString::fromUtf8(expected[i].summary));
        EXPECT_EQ(rows[i].amount, QString::fromUtf8(expected[i].amount));
        EXPECT_EQ(rows[i].state, "【未提交】");
        EXPECT_TRUE(rows[i].claimId.isEmpty());
    }
    set(first, none, QStringLiteral("短"), QVariant::fromValue(*Money::parse(QStringLiteral("7"))));
    // The first row now goes from a long project to none and from a long summary to one character,
    // which tests leftovers between two reads and not just between rows.
    rows = ListSheets(d, "0101", true);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].project, "");
    EXPECT_EQ(rows[0].summary, "短");
    EXPECT_EQ(rows[0].amount, "7.00");
    EXPECT_EQ(rows[1].project, "绿化");
    EXPECT_EQ(rows[1].summary, "");
}

// ---- Submission ------------------------------------------------------------------------------

TEST_F(AllocTest, SubmissionMakesOneClaimWithPathFirstStepAndStamps)
{
    const QString number = saveSheet();
    const QString tiny = QDir(tdb.scratchDir()).filePath("发票.pdf");
    QFile f(tiny);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4 x");
    // Closing flushes the bytes to disk before UploadFile reads the path. The upload comes ahead
    // of the submission because a submitted sheet no longer accepts files.
    f.close();
    ASSERT_NE(UploadFile(d, number, "发票", tiny, zhang, kNow).id, 0);

    const SubmitResult r = SubmitSheet(d, number, zhang, kNow.date(), kNow);
    ASSERT_TRUE(r.submitted) << r.refusal.text.toStdString();
    EXPECT_EQ(r.claimNo, "2011-0101-000001");
    const db::Row c = *d.queryOne(QStringLiteral("SELECT * FROM 报销单表 WHERE 报销单ID = ?"), {r.claimId});
    EXPECT_EQ(c.str("报销单类型"), "分摊");
    EXPECT_EQ(c.str("备注"), "费用分摊");
    EXPECT_EQ(c.str("审批路径编号"), "PA");
    // The claim points at step 0, the head's step, which goes in front of the steps of route PA.
    EXPECT_EQ(c.toInt("审批环节序号"), 0);
    EXPECT_EQ(c.str("发卡银行"), "工商银行");
    EXPECT_TRUE(c.isNull("对方单位名称"));
    EXPECT_EQ(c.date("报批日期"), kNow.date());
    const db::Row line = *d.queryOne(QStringLiteral("SELECT * FROM 报销单明细 WHERE 报销单ID = ?"), {r.claimId});
    EXPECT_EQ(line.str("应税科目"), "2221");
    EXPECT_EQ(line.money("税额"), Money::fromYuan(60));
    // The sheet's file is also attached to the claim's line, and the sheet's own attachment row is
    // stamped with the claim's ID, as checked further down.
    EXPECT_EQ(count("SELECT count(*) FROM 报销附件 WHERE 报销单明细ID = ?", {line.toLong("ID")}), 1);
    // The head step, then the route's steps in order; the head's step pending.
    const db::Rows path = d.query(QStringLiteral("SELECT 序号, 岗位代号 FROM 报销单审批路径 WHERE 报销单ID = ? ORDER BY 序号"), {r.claimId});
    // The whole path, the head and two route steps, is written at submission, but only one
    // approval row exists so far, for the head. Its missing decision date is what marks it as
    // pending.
    ASSERT_EQ(path.size(), 3);
    EXPECT_EQ(path[0].str("岗位代号"), "P01H");
    const db::Row step = *d.queryOne(QStringLiteral("SELECT * FROM 报销单审批 WHERE 报销单ID = ?"), {r.claimId});
    EXPECT_EQ(step.str("岗位代号"), "P01H");
    EXPECT_TRUE(step.isNull("审批日期"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 状态 FROM 分摊单表 WHERE 分摊单编号 = ?"), {number}).toString(), "审核中");
    EXPECT_EQ(count("SELECT count(*) FROM 分摊单表附件 WHERE 报销单ID = ?", {r.claimId}), 1);
    EXPECT_EQ(r.stateText, "【审批中】提交日期：2011-05-20");

    // A retry never makes a second claim.
    const SubmitResult again = SubmitSheet(d, number, zhang, kNow.date(), kNow);
    EXPECT_FALSE(again.submitted);
    EXPECT_EQ(again.refusal.text, "分摊单【" + number + "】已提交审批，不能提交！");
    EXPECT_EQ(count("SELECT count(*) FROM 报销单表"), 1);
}

TEST_F(AllocTest, SubmissionVariants)
{
    // For each case, change edits the sheet and before edits the database, both ahead of the save.
    // An empty refusal means the submission must succeed and start at firstPost.
    struct Case {
        const char *what;
        std::function<void(AllocationSheet &)> change;
        std::function<void()> before;
        QDate today;
        QString refusal;
        QString firstPost;
    };
    const auto none = [] {};
    // In the band case each share is its ratio × 100, so 5000 + 3000 + 2000 = 10000 meets the
    // total exactly. The order of the cases matters: changes made by before stay in the database,
    // and the deleted rows of route 2 are not put back, so a later case cannot rely on them.
    const QList<Case> cases = {
        {"no route of the category", [](AllocationSheet &s) { s.category = "旧类别"; }, none, kNow.date(),
         "未设置审批路径,不能提交审批！", ""},
        {"band upper edge 10000 takes the head route",
         [](AllocationSheet &s) { s.amount = "10000"; s.tax = "0"; s.taxAccount.clear(); for (ShareRow &r : s.shares) { r.amount = QString::number(r.share.toInt() * 100); r.tax.clear(); } },
         none, kNow.date(), "", "P01H"},
        {"no head today",
         [](AllocationSheet &) {}, [this] { d.exec("UPDATE 岗位信息new SET 终止日期 = ? WHERE 岗位代号 = 'P01H'", {QDate(2011, 1, 1)}); },
         kNow.date(), "未设置行政部的审批岗位，请核对\n\n目前你不能提交审批", ""},
        {"travel without head", [](AllocationSheet &s) { s.category = "差旅费"; s.payment = texts::Bank; s.payee = "甲"; s.payeeBank = "乙"; s.payeeAccount = "1"; },
         none, kNow.date(), "", "P02A"},
        {"route without rows and no head",
         [](AllocationSheet &s) { s.category = "差旅费"; }, [this] { d.exec("DELETE FROM 报销审批路径 WHERE 报销审批ID = 2"); },
         kNow.date(), "审批路径未找到，无法提交", ""},
        {"tax 0 without taxable account", [](AllocationSheet &s) { s.tax = "0"; s.taxAccount.clear(); for (ShareRow &r : s.shares) r.tax.clear(); },
         none, kNow.date(), "", "P01H"},
        {"cross-year December sheet", [](AllocationSheet &s) { s.date = QDate(2010, 12, 20); }, none, QDate(2011, 1, 5), "", "P01H"},
    };
    for (const Case &c : cases) {
        d.exec("DELETE FROM 分摊单表");
        AllocationSheet s = validSheet();
        c.change(s);
        c.before();
        const QString number = saveSheet(s);
        // Claims from earlier cases are kept, so a refusal is proved by an unchanged count and not
        // by an empty table.
        const int claimsBefore = count("SELECT count(*) FROM 报销单表");
        const SubmitResult r = SubmitSheet(d, number, zhang, c.today, QDateTime(c.today, QTime(9, 0)));
        EXPECT_EQ(r.refusal.text, c.refusal) << c.what;
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(count("SELECT count(*) FROM 报销单表"), claimsBefore) << c.what;
            // A refused submission must leave the sheet without a claim ID, otherwise it would
            // count as submitted and could not be tried again.
            EXPECT_TRUE(d.scalar("SELECT 报销单ID FROM 分摊单表 WHERE 分摊单编号 = ?", {number}).isNull()) << c.what;
            continue;
        }
        EXPECT_EQ(d.scalar("SELECT 岗位代号 FROM 报销单审批 WHERE 报销单ID = ?", {r.claimId}).toString(), c.firstPost) << c.what;
        const db::Row claim = *d.queryOne("SELECT * FROM 报销单表 WHERE 报销单ID = ?", {r.claimId});
        const db::Row line = *d.queryOne("SELECT 应税科目 FROM 报销单明细 WHERE 报销单ID = ?", {r.claimId});
        if (QString(c.what).startsWith("tax 0")) {
            EXPECT_TRUE(line.isNull("应税科目"));
        }
        // A bank payment names the payee on the claim and leaves the claimant's card empty; a cash
        // claim does the opposite.
        if (s.payment == texts::Bank) {
            EXPECT_EQ(claim.str("对方单位名称"), "甲");
            EXPECT_TRUE(claim.isNull("发卡银行"));
        }
        // The claim number takes its year from the real day, 5 January 2011, while the claim date,
        // the approval date and the sheet's submission date all fall back to 20 December 2010. The
        // real day survives only in the remark.
        if (QString(c.what).startsWith("cross")) {
            EXPECT_TRUE(claim.str("报销单编号").startsWith("2011-"));
            EXPECT_EQ(claim.date("报销日期"), QDate(2010, 12, 20));
            EXPECT_EQ(claim.date("报批日期"), QDate(2010, 12, 20));
            EXPECT_EQ(claim.str("备注"), "实际提交日期为：2011/01/05");
            EXPECT_EQ(d.scalar("SELECT 提交日期 FROM 分摊单表 WHERE 分摊单编号 = ?", {number}).toDate(), QDate(2010, 12, 20));
            EXPECT_EQ(r.stateText, "【审批中】提交日期：2010-12-20");
        }
        // The continue of a refused case skips this line. The end date set by the case without a
        // head therefore still holds during the travel case after it, and is cleared only when
        // that one succeeds.
        d.exec("UPDATE 岗位信息new SET 终止日期 = NULL");
    }
}

TEST_F(AllocTest, TwoSubmissionsAtOnceNeverShareAClaimNumber)
{
    const QString number = saveSheet();
    const bool pg = tdb.engine() == db::Engine::PostgreSQL;
    db::Db other = pg ? tdb.openSecond() : d;
    int attempts = 0;
    // As with sheet numbers, the first attempt finds its claim number taken just before the
    // insert, and the second has to come up with another one.
    SetBeforeAllocationClaimInsertHook([&](const expenses::ClaimNumber &n) {
        if (++attempts > 1)
            return;
        other.exec(QStringLiteral("INSERT INTO 报销单表 (报销单编号, 流水号, 部门代号) VALUES (?, ?, '0101')"), {n.number, n.serial});
    });
    const SubmitResult r = SubmitSheet(d, number, zhang, kNow.date(), kNow);
    SetBeforeAllocationClaimInsertHook({});
    ASSERT_TRUE(r.submitted) << r.refusal.text.toStdString();
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(count("SELECT count(DISTINCT 报销单编号) FROM 报销单表"), count("SELECT count(*) FROM 报销单表"));
    // One line and one approval step in total show that the failed first attempt left no partial
    // claim behind.
    EXPECT_EQ(count("SELECT count(*) FROM 报销单明细"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM 报销单审批"), 1);
}

// ---- Files --------------------------------------------------------------------------------------

TEST_F(AllocTest, FilesAreStoredWholeOpenedSafelyAndDeletedByTheirUploader)
{
    const QString number = saveSheet();
    const QDir dir(tdb.scratchDir());
    // The local QFile is closed when the lambda returns, so the content is on disk before the
    // caller passes the path on.
    auto file = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.filePath(name);
    };
    // The bytes run through 0 to 250 again and again, so zero bytes and values above 127 are
    // included; storage that treated the file as text would cut or change it.
    QByteArray bytes;
    for (int i = 0; i < 5000; ++i)
        bytes.append(char(i % 251));
    // The capital extension is intended: the check on file types ignores case.
    const UploadResult ok = UploadFile(d, number, "发票", file("a.PDF", bytes), zhang, kNow);
    ASSERT_NE(ok.id, 0);
    EXPECT_EQ(ok.notice.text, "分摊单编号【" + number + "】的附件上传成功！");

    // Refusals leave no row.
    EXPECT_EQ(UploadFile(d, number, "发票", file("empty.pdf", {}), zhang, kNow).notice.text, "读取附件数据出错，请重新操作！");
    EXPECT_EQ(UploadFile(d, "", "发票", file("b.pdf", "x"), zhang, kNow).notice.text, "请先保存分摊单，再上传附件！");
    EXPECT_TRUE(UploadFile(d, number, "发票", file("run.sh", "x"), zhang, kNow).notice.text.startsWith("只能上传"));
    {
        // Resizing gives the file its length without writing 100 MB of data, and the block closes
        // it before the upload looks at it.
        QFile huge(dir.filePath("huge.pdf"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(100LL * 1024 * 1024));
    }
    EXPECT_EQ(UploadFile(d, number, "发票", dir.filePath("huge.pdf"), zhang, kNow).notice.text,
              "附件文件不能超过50MB，请压缩后再上传！");
    QFile::remove(dir.filePath("huge.pdf"));
    EXPECT_EQ(count("SELECT count(*) FROM 分摊单表附件"), 1);

    // The files are opened in a subfolder, so a name with ../ would land in the scratch folder,
    // where the check for x.pdf after the loop would find it.
    const QString work = dir.filePath("附件");
    QDir().mkpath(work);
    const OpenResult opened = WriteFileForOpening(d, ok.id, work);
    ASSERT_TRUE(opened.refusal.isEmpty()) << opened.refusal.text.toStdString();
    QFile back(opened.path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), bytes);
    // Names from the database never leave the folder nor open as programs.
    for (const char *bad : {"../x.sh", "a\\b.desktop", "../x.pdf"}) {
        // The name is set directly in the table, past the checks of the upload. ../x.pdf has a
        // permitted extension, so it can be refused only for its path.
        d.exec(QStringLiteral("UPDATE 分摊单表附件 SET 附件文件名 = ? WHERE ID = ?"), {QString::fromUtf8(bad), ok.id});
        const OpenResult o = WriteFileForOpening(d, ok.id, work);
        EXPECT_FALSE(o.refusal.isEmpty()) << bad;
        EXPECT_TRUE(o.path.isEmpty()) << bad;
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("x.pdf")));

    // Only the uploader deletes: by job number, older rows by name.
    const expenses::ClaimUser sameName{"E09", "张三", "0101", "行政部", "A"};
    EXPECT_EQ(DeleteFile(d, ok.id, sameName).text, "您不能删除他人上传的附件！");
    d.exec(QStringLiteral("UPDATE 分摊单表附件 SET 上传人工号 = NULL"));
    // This call only asks and deletes nothing, so the row is still there for the two deletions
    // that follow.
    EXPECT_TRUE(DeleteFileRefusal(d, ok.id, sameName).isEmpty());
    EXPECT_EQ(DeleteFile(d, ok.id, li).text, "您不能删除他人上传的附件！");
    EXPECT_TRUE(DeleteFile(d, ok.id, zhang).isEmpty());
    EXPECT_EQ(DeleteFile(d, ok.id, zhang).text, "该附件已不存在，可能已被其他用户删除！");
}

// ---- People and trees --------------------------------------------------------------------------------

TEST_F(AllocTest, ClaimantsCardsPayeesAndApprovalSteps)
{
    // The setting opens department 0203 to post P01A, which is why 赵六 of 财务部 appears after the
    // three people of 0101.
    d.exec("INSERT INTO 报销部门设置 (岗位编号, 部门编号) VALUES ('P01A', '0203')");
    const QList<Claimant> list = ClaimantList(d, "E01", "0101", "P01A");
    QStringList texts;
    for (const Claimant &c : list)
        texts << c.text;
    EXPECT_EQ(texts, QStringList({"张三[行政部-文员]", "李四[行政部-助理]", "王五[行政部-行政经理]", "赵六[财务部-会计]"}));
    EXPECT_EQ(list.last().jobNo, "E04");
    EXPECT_EQ(list.last().name(), "赵六");
    EXPECT_TRUE(ClaimantList(d, "超级用户", "0101", "PX").isEmpty());

    d.exec("INSERT INTO 银行卡设置 (员工编号, 银行, 卡名, 卡号, 用途) VALUES ('E04', '农业银行', NULL, '95599', '工资')");
    EXPECT_EQ(ClaimantCard(d, "E04").bank, "农业银行");
    // A NULL card name reads as empty text, and a person without any card gets an empty record,
    // not an error.
    EXPECT_EQ(ClaimantCard(d, "E04").cardName, "");
    EXPECT_EQ(ClaimantCard(d, "E02").bank, "");

    EXPECT_EQ(SavePayee(d, "0101", {0, "", "", ""}).refusal.text, "对方单位不能为空");
    // ID 0 asks for a new payee and returns its ID; saving with that ID changes the same row. Bank
    // and account may be blank and the bank is then stored as NULL, but the name is required.
    const qint64 id = SavePayee(d, "0101", {0, "甲公司", "", ""}).id;
    EXPECT_TRUE(d.scalar("SELECT 开户银行 FROM 银行帐号 WHERE ID = ?", {id}).isNull());
    EXPECT_EQ(SavePayee(d, "0101", {id, "乙公司", "工行", "1"}).id, id);
    EXPECT_EQ(ListPayees(d, "0101").first().name, "乙公司");
    DeletePayee(d, "0101", id);
    EXPECT_TRUE(ListPayees(d, "0101").isEmpty());

    // The holder on the decision date, the present holder for a pending step.
    d.exec("INSERT INTO 岗位员工new (岗位代号, 员工代号, 入岗日期, 离岗日期) VALUES ('P01H', 'E02', ?, ?), ('P01H', 'E03', ?, NULL)",
           {QDate(2000, 1, 1), QDate(2011, 3, 1), QDate(2011, 3, 2)});
    const qint64 claim = makeClaim(ClaimInput{});
    d.exec("INSERT INTO 报销单审批 (报销单ID, 部门代号, 岗位代号, 审批环节序号, 同意, 审批意见, 审批日期) VALUES (?, '0101', 'P01H', 0, 1, '同意', ?),"
           " (?, '0101', 'P01H', 1, 0, '退回', ?), (?, '0203', 'P01H', 2, 0, NULL, NULL)",
           {claim, QDateTime(QDate(2011, 2, 1), QTime(9, 0)), claim, QDateTime(QDate(2011, 4, 1), QTime(9, 0)), claim});
    // The decision of 1 February falls in E02's term, which ended on 1 March, and that of 1 April
    // in E03's, which began on 2 March. Steps two and three both store 0 as the verdict; only the
    // decision date separates a rejection, marked ×, from a pending step with no mark.
    const QList<StatusRow> steps = ApprovalStatus(d, claim);
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps[0].dept, "行政部");
    EXPECT_EQ(steps[0].approver, "李四");
    EXPECT_EQ(steps[0].mark, "√");
    EXPECT_EQ(steps[1].approver, "王五");
    EXPECT_EQ(steps[1].mark, "×");
    EXPECT_EQ(steps[2].approver, "王五");
    EXPECT_EQ(steps[2].mark, "");
    EXPECT_EQ(steps[2].date, "");
}

TEST_F(AllocTest, TreesPlaceEachNodeOnceEvenWithParentCycles)
{
    // These rows add a chain of three levels below 6601, two accounts that are each other's
    // parent, and one whose parent does not exist. The cycle and the orphan must not end up at the
    // top level.
    d.exec("INSERT INTO 财务科目 (科目代号, 科目名称, 上级科目代号) VALUES ('660101', '纸张', '6601'), ('66010101', 'A4', '660101'),"
           " ('7001', '甲', '7002'), ('7002', '乙', '7001'), ('7101', '孤', '9999')");
    QTreeWidget tree;
    FillAccountTree(&tree, ReadAccounts(d));
    EXPECT_EQ(tree.topLevelItemCount(), 3);
    EXPECT_EQ(tree.currentItem()->text(0), "2221 应交税费");
    // Node keys are a prefix and the code: $ for accounts here, B for departments below.
    QTreeWidgetItem *office = common::FindNodeByKey(&tree, "$6601");
    ASSERT_NE(office, nullptr);
    EXPECT_EQ(office->child(0)->text(0), "660101 纸张");
    EXPECT_EQ(office->child(0)->child(0)->data(0, common::NodePictureRole).toInt(), 2);
    EXPECT_EQ(common::FindNodeByKey(&tree, "$7001"), nullptr);
    EXPECT_EQ(common::FindNodeByKey(&tree, "$7101"), nullptr);

    // Departments: C under B under A, only C flagged; a cycle X ↔ Y.
    d.exec("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 发票领用) VALUES ('A', '甲部', 0), ('B', '乙部', 0), ('C', '丙部', 1),"
           " ('X', '循环一', 1), ('Y', '循环二', 1)");
    d.exec("INSERT INTO 上级部门new (职能部门编号, 上级部门编号, 起始日期) VALUES ('B', 'A', ?), ('C', 'B', ?), ('X', 'Y', ?), ('Y', 'X', ?)",
           {QDate(2000, 1, 1), QDate(2000, 1, 1), QDate(2000, 1, 1), QDate(2000, 1, 1)});
    QTreeWidget depts;
    DataToTreeView(d, &depts);
    // Only C carries the flag, yet A and B appear as well, because the ancestors of a flagged
    // department are added to hold it in place.
    QTreeWidgetItem *c = common::FindNodeByKey(&depts, "BC");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->text(0), "C 丙部");
    EXPECT_EQ(c->parent()->text(0), "B 乙部");
    EXPECT_EQ(c->parent()->parent()->text(0), "A 甲部");
    // Unlike accounts in a cycle, which are left out, flagged departments in a cycle are still
    // shown, each of them once.
    EXPECT_NE(common::FindNodeByKey(&depts, "BX"), nullptr);
    EXPECT_NE(common::FindNodeByKey(&depts, "BY"), nullptr);
    // C is already in the tree, so asking for its ancestors again must add nothing. The iterator
    // visits nested items too and finds just A, B, C, X and Y.
    寻找上级(d, &depts, "C");
    int total = 0;
    for (QTreeWidgetItemIterator it(&depts); *it; ++it)
        ++total;
    EXPECT_EQ(total, 5);
}

// Fee-reduction sign-reports: the entry's checks, the long-term typing rule,
// amounts, and the save as one transaction.
#include "signreport_fixture.h"

#include "signreports/drafting/reduction.h"

#include "scripted_dialogs.h"

#include <QFile>
#include <QTemporaryDir>

using namespace signreports;

namespace {

// Baseline that passes the one-time checks: 300.00 owed less 100 paid leaves a reduction of
// 200.00, the figure the save test expects. No nature is set here, and the save test relies on
// that when it expects an empty 签报性质.
ReductionEntry oneTime()
{
    ReductionEntry e;
    e.reason = U("空置");
    e.title = U("翠湖苑9栋101室  [王建国]");
    e.estate = QStringLiteral("01");
    e.drafter = U("谢文");
    e.userNo = QStringLiteral("1021");
    e.deptCategory = QStringLiteral("03");
    e.householdId = 7;
    e.householdName = U("王建国");
    e.feeItem = U("01 物业管理费");
    e.firstMonth = QDate(2012, 1, 1);
    e.lastMonth = QDate(2012, 3, 1);
    e.oneTimeDate = kToday;
    e.receivable = QStringLiteral("300.00");
    e.paid = QStringLiteral("100");
    return e;
}

// Built on oneTime(), so the months, 应收 and 实收 values stay filled in. The long-term save test uses
// this to show that 减免开始日期 is still written as NULL.
ReductionEntry longTerm()
{
    ReductionEntry e = oneTime();
    e.longTerm = true;
    // The three amounts are ordered new 80 < charged 100 < standard 200. A new amount below the
    // charge gives 减免(增加), so reductionKind must change with them to stay consistent with
    // CheckLongTermTyping.
    e.standard = QStringLiteral("200.00");
    e.charged = QStringLiteral("100.00");
    e.newAmount = QStringLiteral("80");
    e.reductionKind = U("减免(增加)");
    e.natureChosen = true;
    e.nature = U("困难业户减免");
    e.longTermDate = kToday;
    return e;
}

TEST(ReductionRules, TheChecksComeInTheirOrder)
{
    // Several cases break two fields at once to pin the order: an entry without reason and
    // household must report the reason, and one without new amount and kind must report the
    // amount. Reordering the checks would fail these rows even though each check still works.
    struct Case {
        const char *what;
        std::function<void(ReductionEntry &)> change;
        // Picks the baseline entry. "one-time without nature" and "no nature" differ by this flag:
        // the nature is demanded of a long-term entry and not of a one-time one.
        bool longTermMode;
        const char *message; // "" passes
    } cases[] = {
        {"long-term passes", [](ReductionEntry &) {}, true, ""},
        {"empty reason first", [](ReductionEntry &e) { e.reason.clear(); e.householdName.clear(); }, true, "事由不能为空"},
        {"blank reason passes", [](ReductionEntry &e) { e.reason = QStringLiteral("  "); }, true, ""},
        {"no household", [](ReductionEntry &e) { e.householdName.clear(); }, true, "请选择业户信息"},
        {"no fee item", [](ReductionEntry &e) { e.feeItem.clear(); }, true, "请选择需要减免的收费项目"},
        {"no new amount", [](ReductionEntry &e) { e.newAmount.clear(); e.reductionKind.clear(); }, true, "请输入减免后的金额"},
        {"no kind", [](ReductionEntry &e) { e.reductionKind.clear(); }, true, "该业户不进行减免,不必签报"},
        {"no nature", [](ReductionEntry &e) { e.natureChosen = false; e.nature.clear(); }, true, "请选择签报性质!"},
        {"one-time passes", [](ReductionEntry &) {}, false, ""},
        {"one-time without nature", [](ReductionEntry &e) { e.natureChosen = false; }, false, ""},
        {"months reversed", [](ReductionEntry &e) { e.firstMonth = QDate(2012, 4, 1); }, false,
         "一次性减免的起始年月必须小于等于截止年月"},
        {"same month", [](ReductionEntry &e) { e.firstMonth = e.lastMonth = QDate(2012, 2, 15); }, false, ""},
        {"nothing owed", [](ReductionEntry &e) { e.receivable = QStringLiteral("0.00"); e.paid.clear(); }, false, "不能进行减免"},
        {"paid equals owed", [](ReductionEntry &e) { e.paid = QStringLiteral("300"); }, false, "不能进行减免"},
        {"paid above owed", [](ReductionEntry &e) { e.paid = QStringLiteral("305"); }, false, "不能进行减免"},
        {"paid empty", [](ReductionEntry &e) { e.paid.clear(); }, false, "请输入实收金额"},
        {"paid 12a", [](ReductionEntry &e) { e.paid = QStringLiteral("12a"); }, false, "实收金额不是正确的金额，请重新输入"},
        {"paid 1.2.3", [](ReductionEntry &e) { e.paid = QStringLiteral("1.2.3"); }, false, "实收金额不是正确的金额，请重新输入"},
        {"paid -5", [](ReductionEntry &e) { e.paid = QStringLiteral("-5"); }, false, "实收金额不是正确的金额，请重新输入"},
        {"paid 20 digits", [](ReductionEntry &e) { e.paid = QString(20, QLatin1Char('9')); }, false,
         "实收金额不是正确的金额，请重新输入"},
        {"new amount 12a", [](ReductionEntry &e) { e.newAmount = QStringLiteral("12a"); }, true,
         "减免后金额不是正确的金额，请重新输入"},
    };
    for (const Case &c : cases) {
        // A fresh entry is built for each case, so a field cleared by one lambda cannot leak into
        // the next row.
        ReductionEntry e = c.longTermMode ? longTerm() : oneTime();
        c.change(e);
        // The whole message is compared, with the empty text standing for a pass. A case that
        // fails for the wrong reason is therefore caught too.
        EXPECT_EQ(CheckReduction(e).message, U(c.message)) << c.what;
    }
}

TEST(ReductionRules, TheNewLongTermAmountIsCheckedAsItIsTyped)
{
    // With standard 200.00 and charge 100.00, 150 lies above the charge and gives 减免(减少), 80 lies
    // below and gives 减免(增加). Equal to the charge is refused but the text stays, above the
    // standard is refused and cleared, and 200 itself still passes. An empty box gets the kind of
    // an amount below the charge.
    struct Case {
        const char *typed, *message, *kind;
        bool cleared;
    } cases[] = {
        {"150", "", "减免(减少)", false},
        {"80", "", "减免(增加)", false},
        {"100", "减免后金额不能等于实收金额", "", false},
        {"250", "减免后金额不能大于标准金额", "", true},
        {"200", "", "减免(减少)", false},
        {"", "", "减免(增加)", false},
    };
    for (const Case &c : cases) {
        // The argument order is standard, charge, typed text. Swapping the first two would make
        // 150 exceed the limit.
        const LongTermTyping t = CheckLongTermTyping(QStringLiteral("200.00"), QStringLiteral("100.00"), U(c.typed));
        EXPECT_EQ(t.message, U(c.message)) << c.typed;
        EXPECT_EQ(t.reductionKind, U(c.kind)) << c.typed;
        EXPECT_EQ(t.clearNewAmount, c.cleared) << c.typed;
    }
    EXPECT_EQ(ReductionAmountText(QStringLiteral("300.00"), QStringLiteral("100")), QStringLiteral("200.00"));
    // An overpayment gives a negative text instead of being cut off at zero; refusing it is left
    // to CheckReduction, which the case "paid above owed" covers.
    EXPECT_EQ(ReductionAmountText(QStringLiteral("300.00"), QStringLiteral("305")), QStringLiteral("-5.00"));
    // An empty paid amount counts as zero here, and 0.125 is rounded half up to two decimals.
    // CheckReduction in contrast refuses an empty paid amount when something is owed.
    EXPECT_EQ(ReductionAmountText(QStringLiteral("0.125"), QString()), QStringLiteral("0.13"));
    // Text that is no amount gives an empty result, not 0.00, so the display does not suggest a
    // computed figure.
    EXPECT_EQ(ReductionAmountText(QStringLiteral("300"), QStringLiteral("1.2.3")), QString());
    EXPECT_EQ(NameFromTitle(U("翠湖苑9栋101室  [王建国]")), U("王建国"));
    // Without brackets the last character is still dropped, as the closing bracket would be, so
    // "abc" becomes "ab".
    EXPECT_EQ(NameFromTitle(U("abc")), U("ab"));
    EXPECT_EQ(NameFromTitle(QString()), QString());
}

// Saves run against the fixture's database with real files on disk. The temporary directory is a
// member, so attachment files live as long as the test and are removed with it.
class ReductionSaveTest : public SignReportTest {
protected:
    QTemporaryDir files;
    ScriptedDialogs dialogs;
    void SetUp() override
    {
        // The base set-up comes before the insert, which already works through the fixture's
        // connection d.
        SignReportTest::SetUp();
        // This setting supplies the leading character of the report number: 减 here leads to
        // 减2012-00000001.
        d.exec(QStringLiteral("INSERT INTO 系统设置表 (名称, 值) VALUES (?, ?)"), {U("减免签报字"), U("减")});
    }
    // Returns the full path that SaveReduction takes as an attachment. The QFile is closed when it
    // goes out of scope, so the bytes are written out before the caller uses the path.
    QString file(const QString &name, const QByteArray &bytes)
    {
        QFile f(files.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return files.filePath(name);
    }
    // The table name is joined into the text because SQL placeholders can stand for values but not
    // for table names.
    int count(const char *table) { return d.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + U(table)).toInt(); }
};

// Three saves share one test because the later expectations build on the earlier ones: the re-save
// takes the first outcome's number and attachments, and the long-term report's serial shows how
// many numbers were used up before it.
TEST_F(ReductionSaveTest, AFirstSaveWritesNumberHeaderLineAndAttachmentsAndAReSaveKeepsNumberAndFeeItem)
{
    // An empty number asks for a new report. The year in the number follows the date passed in,
    // not the computer's clock, so the expected text stays fixed.
    const SaveOutcome first = SaveReduction(d, oneTime(), QString(), {{file(U("a.txt"), "A"), 0}}, kToday);
    ASSERT_TRUE(first.saved) << first.message.toStdString();
    EXPECT_EQ(first.number, U("减2012-00000001"));
    auto h = d.queryOne(QStringLiteral("SELECT * FROM 签报情况表 WHERE ID = ?"), {first.id});
    EXPECT_EQ(h->str(QStringLiteral("类型详细")), U("一次性减免"));
    EXPECT_EQ(h->str(QStringLiteral("签报类型")), U("减免签报"));
    EXPECT_EQ(h->str(QStringLiteral("管理处")), QStringLiteral("01"));
    EXPECT_EQ(h->str(QStringLiteral("部门编号")), QStringLiteral("03"));
    EXPECT_EQ(h->str(QStringLiteral("签报性质")), QString());
    // The serial is stored unpadded, while the number carries it padded to eight digits.
    EXPECT_EQ(h->str(QStringLiteral("流水号")), QStringLiteral("1"));
    auto line = d.queryOne(QStringLiteral("SELECT * FROM 签报减免信息 WHERE 文号 = ?"), {first.number});
    // The chosen text "01 物业管理费" is split at the blank: the code goes to 项目代号 and the rest to
    // 项目名称.
    EXPECT_EQ(line->str(QStringLiteral("项目代号")), QStringLiteral("01"));
    EXPECT_EQ(line->str(QStringLiteral("项目名称")), U("物业管理费"));
    // For a one-time report OLD应收金额 holds what is owed (300.00), 应收金额 what was paid (100.00) and
    // 减免金额 the difference (200.00). The column names alone would suggest otherwise.
    EXPECT_EQ(line->money(QStringLiteral("OLD应收金额")).format(), QStringLiteral("300.00"));
    EXPECT_EQ(line->money(QStringLiteral("应收金额")).format(), QStringLiteral("100.00"));
    EXPECT_EQ(line->money(QStringLiteral("减免金额")).format(), QStringLiteral("200.00"));
    EXPECT_EQ(line->date(QStringLiteral("减免开始日期")), QDate(2012, 1, 1));
    // A column that belongs to the long-term form stays NULL in a one-time line, so the two forms
    // can be told apart from a real zero.
    EXPECT_TRUE(line->isNull(QStringLiteral("标准金额")));
    ASSERT_EQ(first.attachments.size(), 1);
    // The outcome hands back the attachments marked as stored. The re-save must receive this list,
    // not the original one.
    EXPECT_TRUE(first.attachments[0].stored());

    ReductionEntry again = oneTime();
    again.feeItem = U("02 公共能耗费"); // ignored: the saved item stays
    again.paid = QStringLiteral("50");
    again.reason = U("改过的事由");
    // Passing the existing number turns the save into a re-save. The date is a day later, yet
    // number and ID must stay the same.
    const SaveOutcome second = SaveReduction(d, again, first.number, first.attachments, kToday.addDays(1));
    ASSERT_TRUE(second.saved) << second.message.toStdString();
    EXPECT_EQ(second.number, first.number);
    EXPECT_EQ(second.id, first.id);
    // One line and one header after two saves: a re-save that inserted again would show 2 here.
    EXPECT_EQ(count("签报减免信息"), 1);
    EXPECT_EQ(count("签报情况表"), 1);
    line = d.queryOne(QStringLiteral("SELECT * FROM 签报减免信息 WHERE 文号 = ?"), {first.number});
    EXPECT_EQ(line->str(QStringLiteral("项目代号")), QStringLiteral("01"));
    // Recalculated from the new paid amount: 300.00 - 50 = 250.00, while the fee item above kept
    // its first value.
    EXPECT_EQ(line->money(QStringLiteral("减免金额")).format(), QStringLiteral("250.00"));
    // The attachment's bytes must survive a re-save that passes it as already stored.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 内容 FROM 签报附件情况表")).toByteArray(), QByteArray("A"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 签报事由 FROM 签报情况表")).toString(), U("改过的事由"));

    // A long-term report writes its own columns.
    const SaveOutcome lt = SaveReduction(d, longTerm(), QString(), {}, kToday);
    ASSERT_TRUE(lt.saved);
    // Serial 2 directly after serial 1 shows that the re-save in between consumed no number.
    EXPECT_EQ(lt.number, U("减2012-00000002"));
    line = d.queryOne(QStringLiteral("SELECT * FROM 签报减免信息 WHERE 文号 = ?"), {lt.number});
    EXPECT_EQ(line->money(QStringLiteral("标准金额")).format(), QStringLiteral("200.00"));
    // In a long-term line the same two columns mean something else: OLD应收金额 is the present charge
    // (100.00) and 应收金额 the new amount (80.00).
    EXPECT_EQ(line->money(QStringLiteral("OLD应收金额")).format(), QStringLiteral("100.00"));
    EXPECT_EQ(line->money(QStringLiteral("应收金额")).format(), QStringLiteral("80.00"));
    EXPECT_EQ(line->str(QStringLiteral("减免方式")), U("减免(增加)"));
    EXPECT_TRUE(line->isNull(QStringLiteral("减免开始日期")));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 签报性质 FROM 签报情况表 WHERE ID = ?"), {lt.id}).toString(), U("困难业户减免"));
}

// Covers two kinds of failure: one from the file, one from the database. Both must leave the
// tables as they were, so the counts matter as much as the messages.
TEST_F(ReductionSaveTest, AFailedSaveWritesNothing)
{
    // An unreadable file: the reason, titled as a failed file store.
    SaveOutcome r = SaveReduction(d, oneTime(), QString(), {{files.filePath(U("gone.txt")), 0}}, kToday);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.title, U("写图像数据出错!"));
    EXPECT_EQ(count("签报情况表"), 0);
    // A database failure after the header was written.
    d.exec(QStringLiteral("DROP TABLE 签报减免信息"));
    // The attachment is readable this time, so the dropped table is what makes the save fail.
    r = SaveReduction(d, oneTime(), QString(), {{file(U("a.txt"), "A"), 0}}, kToday);
    EXPECT_FALSE(r.saved);
    // The fixed start of the text is compared and the rest left open, so the test does not depend
    // on the database's own wording.
    EXPECT_TRUE(r.message.startsWith(U("错误号：")));
    // A header committed separately from its line would remain here as one row without a reduction
    // line.
    EXPECT_EQ(count("签报情况表"), 0);
    EXPECT_EQ(count("签报附件情况表"), 0);
}

// The submission date is set straight in the table, as if another workstation had submitted the
// report after this one had saved it.
TEST_F(ReductionSaveTest, AReSaveOfAReportThatMovedOnIsRefused)
{
    const SaveOutcome first = SaveReduction(d, oneTime(), QString(), {}, kToday);
    ASSERT_TRUE(first.saved);
    d.exec(QStringLiteral("UPDATE 签报情况表 SET 提交日期 = ?"), {kToday});
    ReductionEntry again = oneTime();
    // A different paid amount makes a wrongly accepted save visible: 应收金额 would become 1 instead
    // of staying at 100.
    again.paid = QStringLiteral("1");
    const SaveOutcome r = SaveReduction(d, again, first.number, {}, kToday);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.message, ResaveRefusal());
    // Compared as a number, so the decimals the database returns with the amount do not matter.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 应收金额 FROM 签报减免信息")).toString().toDouble(), 100.0);
}

} // namespace

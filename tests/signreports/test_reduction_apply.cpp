// Applying an approved fee reduction to the ledger and the fee standards.
#include "signreport_fixture.h"

#include "signreports/drafting/reduction_apply.h"

#include "common/capitals.h"

using namespace signreports;

namespace {

// Dereferences the parse result directly, so the literal passed in must be a valid amount.
Money M(const char *s) { return *Money::parse(QString::fromLatin1(s)); }

// 100 over 3 gives shares of 33.33 and a remainder of 0.01, so the first line gets 33.34. The
// remainder can also be negative: 0.05 over 2 rounds to 0.03 each, and the first line drops to
// 0.02.
TEST(ReductionShares, AreExactInCentsWithTheRemainderOnTheEarliestLine)
{
    struct Case {
        const char *amount;
        int count;
        const char *share, *first;
    } cases[] = {
        {"100", 3, "33.33", "33.34"}, {"100", 4, "25.00", "25.00"}, {"0.01", 3, "0.00", "0.01"},
        {"0.05", 2, "0.03", "0.02"},  {"10", 1, "10.00", "10.00"},  {"2.5", 2, "1.25", "1.25"},
        {"0.125", 1, "0.13", "0.13"},
    };
    for (const Case &c : cases) {
        const Shares s = ShareOut(M(c.amount), c.count);
        EXPECT_EQ(s.share.format(), QString::fromLatin1(c.share)) << c.amount << "/" << c.count;
        EXPECT_EQ((s.share + s.remainder).format(), QString::fromLatin1(c.first)) << c.amount << "/" << c.count;
        // The invariant behind the sharing: count - 1 plain shares plus the one that carries the
        // remainder give back the exact amount, so no cent is lost or added.
        EXPECT_EQ(s.share * (c.count - 1) + s.share + s.remainder, M(c.amount)) << c.amount;
    }
    // PlainNumber drops trailing zeros and keeps the sign. The same short form appears in the
    // remark 原有金额85.5 of an amended ledger line.
    EXPECT_EQ(PlainNumber(M("85.5")), QStringLiteral("85.5"));
    EXPECT_EQ(PlainNumber(M("100")), QStringLiteral("100"));
    EXPECT_EQ(PlainNumber(M("-20.25")), QStringLiteral("-20.25"));
}

// Builds the ledger, the fee standard and the approved report straight in the tables, so
// ApplyReduction is tested without going through drafting or approval.
class ApplyTest : public SignReportTest {
protected:
    // Ties the data together: ledger lines, standards and the reduction line are written under
    // this ZH_ID.
    const qint64 household = 7;
    // An approved report with its reduction line.
    qint64 approved(const char *detail, const QVariantList &line)
    {
        // Submitted, decided and agreed on the same day makes the report approved, and 结束 is still
        // 0, which is the state ApplyReduction accepts.
        Report r;
        r.submitted = r.decided = kToday;
        r.agreed = 1;
        const qint64 id = report(r);
        d.exec(QStringLiteral("UPDATE 签报情况表 SET 类型详细 = ? WHERE ID = ?"), {U(detail), id});
        // The line is tied to its report by number, not by ID, and the fee item is fixed at 01.
        // The caller's list must hold five values in column order: start, end, reduction amount,
        // new amount, reduction date.
        d.exec(QStringLiteral("INSERT INTO 签报减免信息 (文号, ZH_ID, 项目代号, 减免开始日期, 减免结束日期, 减免金额, 应收金额, 减免日期)"
                              " VALUES (?, ?, '01', ?, ?, ?, ?, ?)"),
               QVariantList{r.number, household} + line);
        return id;
    }
    // A line counts as paid when ZJ_SKRQ holds a date; unpaid leaves it NULL. The returned ZJ_ID
    // lets a test look up the very line later to see whether it was amended or left alone.
    qint64 ledger(const char *month, const char *amount, bool paid, const char *remark = nullptr, const char *item = "01")
    {
        // The nulls carry a type, so date and text parameters are bound as NULL of the right kind.
        // FWXZ_DH is fixed at 01 so that its copying to a new line can be checked.
        return d.insert(QStringLiteral("INSERT INTO WYZJ (ZH_ID, ZJ_CNY, ZJ_LX, ZJ_JE, ZJ_SKRQ, 备注, FWXZ_DH) VALUES (?, ?, ?, ?, ?, ?, '01')"),
                        {household, U(month), U(item), QVariant::fromValue(M(amount)),
                         paid ? QVariant(QDate(2011, 1, 1)) : QVariant(QMetaType::fromType<QDate>()),
                         remark ? QVariant(U(remark)) : QVariant(QMetaType::fromType<QString>())},
                        QStringLiteral("ZJ_ID"));
    }
    // Lines written by the reduction are known by the mark 减免 in zj_bz, which ledger() does not
    // set. Ordering by ZJ_ID lists them as they were inserted.
    db::Rows added() { return d.query(QStringLiteral("SELECT * FROM WYZJ WHERE zj_bz = ? ORDER BY ZJ_ID"), {U("减免")}); }
    // Typed null placeholders for the columns that the other kind of reduction uses.
    const QVariant noDate{QMetaType::fromType<QDate>()};
    const QVariant noMoney{QMetaType::fromType<double>()};
};

// The expected credits follow from the set-up below: three unpaid lines of item 01 fall in January
// to April, and 100 is shared among them as 33.34, 33.33 and 33.33.
TEST_F(ApplyTest, AOneTimeReductionCreditsTheUnpaidMonthsOfItsRange)
{
    ledger("201112", "100", false);        // before the range
    ledger("201201", "100", false, "旧");  // earliest in range, before this month
    ledger("201202", "100", true);         // paid: no credit
    ledger("201203", "100", false);        // this month
    ledger("201204", "50", false);         // a later month in range
    ledger("201203", "100", false, nullptr, "02"); // another item
    const qint64 id = approved("一次性减免", {QDate(2012, 1, 1), QDate(2012, 4, 30), QVariant::fromValue(M("100")), noMoney, kToday});
    const ProcessOutcome r = ApplyReduction(d, id, U("谢文"), kToday);
    ASSERT_TRUE(r.done) << r.message.toStdString();
    const auto lines = added();
    // The paid line, the one before the range and the one of item 02 must get no credit. Counting
    // the paid line too would give shares of 25.00.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].str(QStringLiteral("ZJ_CNY")), QStringLiteral("201201"));
    // The credit is a new negative line next to the charge. As the earliest line in the range, it
    // carries the extra cent.
    EXPECT_EQ(lines[0].money(QStringLiteral("ZJ_JE")).format(), QStringLiteral("-33.34"));
    // The text is appended to the remark of the line being credited, here 旧. A line without a
    // remark gets 一次性减免 alone, as lines[2] shows.
    EXPECT_EQ(lines[0].str(QStringLiteral("备注")), U("旧一次性减免"));
    // ZJ_BDRQ is filled for a month before the current one. The credit for 201203, the month of
    // kToday, leaves it NULL below.
    EXPECT_EQ(lines[0].date(QStringLiteral("ZJ_BDRQ")), kToday);
    // The amount in words is made from the positive value, although ZJ_JE is negative.
    EXPECT_EQ(lines[0].str(QStringLiteral("ZJ_DX")), GetAmountInCapitals2(QStringLiteral("33.34")));
    EXPECT_EQ(lines[0].str(QStringLiteral("FWXZ_DH")), QStringLiteral("01"));
    // The credit itself is not marked as received, so it still offsets the open charge.
    EXPECT_TRUE(lines[0].isNull(QStringLiteral("ZJ_SKRQ")));
    EXPECT_EQ(lines[1].str(QStringLiteral("ZJ_CNY")), QStringLiteral("201203"));
    EXPECT_EQ(lines[1].money(QStringLiteral("ZJ_JE")).format(), QStringLiteral("-33.33"));
    EXPECT_TRUE(lines[1].isNull(QStringLiteral("ZJ_BDRQ")));
    EXPECT_EQ(lines[2].str(QStringLiteral("备注")), U("一次性减免"));
    auto h = d.queryOne(QStringLiteral("SELECT * FROM 签报情况表 WHERE ID = ?"), {id});
    EXPECT_EQ(h->toInt(QStringLiteral("结束")), 1);
    EXPECT_EQ(h->str(QStringLiteral("处理人")), U("谢文"));
    // Processed once only.
    EXPECT_FALSE(ApplyReduction(d, id, U("谢文"), kToday).done);
    EXPECT_EQ(added().size(), 3);
}

TEST_F(ApplyTest, AnEmptyOneTimeRangeIsRefusedAndTheReportStaysUnprocessed)
{
    // The range holds one line and it is paid, which leaves no line to share the 50 among.
    ledger("201201", "100", true);
    const qint64 id = approved("一次性减免", {QDate(2012, 1, 1), QDate(2012, 2, 1), QVariant::fromValue(M("50")), noMoney, kToday});
    const ProcessOutcome r = ApplyReduction(d, id, U("谢文"), kToday);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, EmptyRangeMessage());
    // The report must stay open, so that it can be processed again once the ledger has suitable
    // lines.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 结束 FROM 签报情况表 WHERE ID = ?"), {id}).toInt(), 0);
    EXPECT_TRUE(added().isEmpty());
}

// Covers the treatments side by side: past months get an offset line, the current and later unpaid
// months are amended in place, and months before the reduction date stay as they are.
TEST_F(ApplyTest, ALongTermReductionReplacesTheStandardAndAmendsOrOffsetsEachLine)
{
    // The current standard: BZ is the full price, JE the charge really levied, and Histroy 0 marks
    // the row in force.
    d.exec(QStringLiteral("INSERT INTO WYDJ (ZH_ID, DH, BZ, JE, Histroy) VALUES (?, '01', 200, 100, 0)"), {household});
    ledger("201112", "100", false);               // before the reduction month: untouched
    const qint64 paid = ledger("201201", "100", true, "收");
    ledger("201202", "80", true);                 // paid at the new amount: a 0 line
    ledger("201202", "100", false);               // unpaid, before this month
    const qint64 now = ledger("201203", "85.5", false, "原");
    const qint64 later = ledger("201205", "100", false);
    // The reduction date in January sets where the change begins, although it is processed in
    // March. That is why 201201 is included and 201112 is not.
    const qint64 id = approved("长期减免", {noDate, noDate, noMoney, QVariant::fromValue(M("80")), QDate(2012, 1, 10)});
    const ProcessOutcome r = ApplyReduction(d, id, U("谢文"), kToday);
    ASSERT_TRUE(r.done) << r.message.toStdString();

    auto standards = d.query(QStringLiteral("SELECT * FROM WYDJ ORDER BY ID"));
    // The old standard is kept as history and a new row is added, instead of overwriting JE. The
    // new row takes over BZ and is dated with the processing day.
    ASSERT_EQ(standards.size(), 2);
    EXPECT_EQ(standards[0].toInt(QStringLiteral("Histroy")), 1);
    EXPECT_EQ(standards[1].toInt(QStringLiteral("Histroy")), 0);
    EXPECT_EQ(standards[1].money(QStringLiteral("BZ")).format(), QStringLiteral("200.00"));
    EXPECT_EQ(standards[1].money(QStringLiteral("JE")).format(), QStringLiteral("80.00"));
    EXPECT_EQ(standards[1].date(QStringLiteral("StDate")), kToday);

    const auto lines = added();
    // Three offsets for three lines before March: 80 - 100 = -20 for paid 201201, 80 - 80 = 0 for
    // the 201202 line paid at 80, and -20 for the unpaid 201202 line. The lines of March and May
    // get none because they are amended.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].str(QStringLiteral("ZJ_CNY")), QStringLiteral("201201"));
    EXPECT_EQ(lines[0].money(QStringLiteral("ZJ_JE")).format(), QStringLiteral("-20.00"));
    EXPECT_EQ(lines[0].str(QStringLiteral("备注")), U("收减免差额补单"));
    // The offset to a paid line has neither amount in words nor bill number. The one to an unpaid
    // line, checked further down, has both.
    EXPECT_TRUE(lines[0].isNull(QStringLiteral("ZJ_DX")));
    EXPECT_TRUE(lines[0].isNull(QStringLiteral("ZJ_HM")));
    // A difference of zero still produces a line, so skipping zeros would break the count and the
    // order above.
    EXPECT_EQ(lines[1].money(QStringLiteral("ZJ_JE")).format(), QStringLiteral("0.00"));
    EXPECT_EQ(lines[2].str(QStringLiteral("ZJ_CNY")), QStringLiteral("201202"));
    EXPECT_EQ(lines[2].money(QStringLiteral("ZJ_JE")).format(), QStringLiteral("-20.00"));
    EXPECT_EQ(lines[2].date(QStringLiteral("ZJ_BDRQ")), kToday);
    // The bill number is the new line's own ZJ_ID padded to ten digits, so 42 would give
    // 0000000042. It can be known only once the line has its ID.
    EXPECT_EQ(lines[2].str(QStringLiteral("ZJ_HM")),
              QString::number(lines[2].toLong(QStringLiteral("ZJ_ID"))).rightJustified(10, QLatin1Char('0')));
    EXPECT_FALSE(lines[2].str(QStringLiteral("ZJ_DX")).isEmpty());
    // The paid line keeps its amount; the correction lives in the separate offset.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT ZJ_JE FROM WYZJ WHERE ZJ_ID = ?"), {paid}).toString().toDouble(), 100.0);
    auto amended = d.queryOne(QStringLiteral("SELECT * FROM WYZJ WHERE ZJ_ID = ?"), {now});
    EXPECT_EQ(amended->money(QStringLiteral("ZJ_JE")).format(), QStringLiteral("80.00"));
    // The remark keeps the amount that is being overwritten, 85.5, since the line itself will show
    // 80.00 afterwards.
    EXPECT_EQ(amended->str(QStringLiteral("备注")), U("原 2012-03-15 减免修改金额。原有金额85.5"));
    EXPECT_EQ(d.queryOne(QStringLiteral("SELECT * FROM WYZJ WHERE ZJ_ID = ?"), {later})->money(QStringLiteral("ZJ_JE")).format(),
              QStringLiteral("80.00"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM WYZJ WHERE ZJ_CNY = '201112' AND ZJ_JE = 100")).toInt(), 1);
}

TEST_F(ApplyTest, AFailureHalfwayLeavesNothingWritten)
{
    d.exec(QStringLiteral("INSERT INTO WYDJ (ZH_ID, DH, BZ, JE, Histroy) VALUES (?, '01', 200, 100, 0)"), {household});
    const qint64 id = approved("长期减免", {noDate, noDate, noMoney, QVariant::fromValue(M("80")), QDate(2012, 1, 10)});
    // With the ledger table gone the processing cannot finish, while the standard in WYDJ could
    // still be changed.
    d.exec(QStringLiteral("DROP TABLE WYZJ"));
    const ProcessOutcome r = ApplyReduction(d, id, U("谢文"), kToday);
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.message.startsWith(U("错误号：")));
    // One row with Histroy 0 shows that the replacement of the standard did not outlive the
    // failure. Written outside the transaction, it would leave a second row or an old one marked
    // as history.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM WYDJ")).toInt(), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Histroy FROM WYDJ")).toInt(), 0);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 结束 FROM 签报情况表 WHERE ID = ?"), {id}).toInt(), 0);
}

TEST_F(ApplyTest, TwoWorkstationsProcessingOneReportApplyItOnce)
{
    ledger("201203", "100", false);
    const qint64 id = approved("一次性减免", {QDate(2012, 3, 1), QDate(2012, 3, 1), QVariant::fromValue(M("10")), noMoney, kToday});
    // Atomic because the callbacks of the race may add to it at the same time.
    std::atomic<int> done{0};
    // The callback works on the connection it is given and not on d, so the attempts really
    // compete in the database instead of sharing one session.
    Race(tdb, QStringLiteral("apply"), [&](const db::Db &conn, int) {
        if (ApplyReduction(conn, id, U("谢文"), kToday).done)
            ++done;
    });
    EXPECT_EQ(done.load(), 1);
    // Counted in the ledger as well as in the outcomes: a double credit would show here even if
    // one caller had reported failure.
    EXPECT_EQ(added().size(), 1);
}

} // namespace

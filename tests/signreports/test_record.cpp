// The sign-report record: states from the header columns, the list range,
// the drafter's lists and the numbering.
#include "signreport_fixture.h"

#include "signreports/drafting/drafting.h"

#include <limits>


using namespace signreports;

namespace {

// Follows a sign-report through its life: the state derived from the header columns, the month
// ranges and lists it appears in, its number, and the changes its state permits. Pure functions
// are checked by tables, the rest on rows in the database. Numbering and writing are separate
// steps, NumberNewReport and then InsertHeader, and belong in one transaction. An operation the
// state does not permit throws Refusal. Where two workstations act at once, each has its own
// connection, and the result is read from the database or an atomic counter.
TEST(SignReportStates, FollowTheHeaderColumns)
{
    // C is unsubmitted, S submitted, W approved, J approved and ended, T refused whether ended or
    // not, and Z voided. The void mark wins over the other columns, as the case with all of them
    // set shows. Combinations that fit no stage, ended without a submission or decided without an
    // answer, give a null letter and so appear in no list.
    struct Case {
        bool voided, ended, submitted, decided;
        int agreed; // -1 NULL
        char letter; // 0: listed nowhere
    } cases[] = {
        {false, false, false, false, -1, 'C'}, {false, false, true, false, -1, 'S'},
        {false, false, true, true, 1, 'W'},    {false, false, true, true, 0, 'T'},
        {false, true, true, true, 0, 'T'},     {false, true, true, true, 1, 'J'},
        {true, false, false, false, -1, 'Z'},  {true, true, true, true, 1, 'Z'},
        {false, true, false, false, -1, 0},    {false, false, true, true, -1, 0},
    };
    for (const Case &c : cases) {
        HeaderState s{c.voided, c.ended, c.submitted, c.decided, std::nullopt};
        // An absent value keeps NULL apart from a refusal: neither is consent, but only the
        // refusal gives T.
        if (c.agreed >= 0)
            s.agreed = c.agreed == 1;
        const QChar got = StateLetter(s);
        EXPECT_EQ(got.isNull() ? 0 : got.toLatin1(), c.letter)
            << c.voided << c.ended << c.submitted << c.decided << c.agreed;
    }
}

TEST(SignReportListRange, GivesTheMonthPairOfEachItem)
{
    // Last year and the year before are found by going back 365 or 730 days: from 31 December 2012
    // that reaches 1 January 2012 and 1 January 2011, and 730 days from 31 December 2013 reach 1
    // January 2012. Quarters are those of today's year, whichever month it is. A custom month must
    // be six digits forming a real month, so 201213 and 20a203 are refused, and it serves as both
    // ends of its range.
    struct Case {
        const char *item;
        QDate today;
        const char *custom;
        const char *first, *last; // nullptr: refused
    } cases[] = {
        {"今年", QDate(2012, 3, 15), "", "201201", "201212"},
        {"当月", QDate(2012, 3, 15), "", "201203", "201203"},
        {"当年一季", QDate(2012, 3, 15), "", "201201", "201203"},
        {"当年二季", QDate(2012, 3, 15), "", "201204", "201206"},
        {"当年三季", QDate(2012, 3, 15), "", "201207", "201209"},
        {"当年四季", QDate(2012, 3, 15), "", "201210", "201212"},
        {"去年", QDate(2012, 3, 15), "", "201101", "201112"},
        {"前年", QDate(2012, 3, 15), "", "201001", "201012"},
        // 365 days before 31 December of a leap year is still that year.
        {"去年", QDate(2012, 12, 31), "", "201201", "201212"},
        {"前年", QDate(2012, 12, 31), "", "201101", "201112"},
        // 730 days before 31 December of the year after a leap year: the leap year.
        {"前年", QDate(2013, 12, 31), "", "201201", "201212"},
        {"全部", QDate(2012, 3, 15), "", "000001", "220012"},
        {"自定义年月", QDate(2012, 3, 15), "201105", "201105", "201105"},
        {"自定义年月", QDate(2012, 3, 15), "2012", nullptr, nullptr},
        {"自定义年月", QDate(2012, 3, 15), "201213", nullptr, nullptr},
        {"自定义年月", QDate(2012, 3, 15), "", nullptr, nullptr},
        {"自定义年月", QDate(2012, 3, 15), "20a203", nullptr, nullptr},
        {"", QDate(2012, 3, 15), "", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        const auto got = ListRangeMonths(U(c.item), c.today, U(c.custom));
        if (!c.first) {
            EXPECT_FALSE(got) << c.item << " " << c.custom;
            continue;
        }
        ASSERT_TRUE(got) << c.item;
        EXPECT_EQ(got->first, U(c.first)) << c.item << " " << c.today.toString().toStdString();
        EXPECT_EQ(got->last, U(c.last)) << c.item << " " << c.today.toString().toStdString();
    }
}

TEST_F(SignReportTest, TheDrafterSeesOnlyTheirOwnReportsOfTheKindInTheirState)
{
    Report r;
    const qint64 unsubmitted = report(r);
    r.number = U("减2012-00000002"); r.serial = "2"; r.submitted = kToday;
    const qint64 inApproval = report(r);
    r.number = U("减2012-00000003"); r.serial = "3"; r.decided = kToday; r.agreed = 1;
    const qint64 approved = report(r);
    r.number = U("减2012-00000004"); r.serial = "4"; r.agreed = 0;
    const qint64 refused = report(r);
    r.number = U("减2012-00000005"); r.serial = "5"; r.agreed = 1; r.ended = 1;
    const qint64 done = report(r);
    // The record still says submitted, approved and now not ended, so without the void mark this
    // report would be listed under W.
    r.number = U("减2012-00000006"); r.serial = "6"; r.voided = 1; r.ended = 0;
    const qint64 voided = report(r);
    // A colleague's report and a report of another kind are never listed.
    Report other;
    // This report differs in the user alone and the next in the kind alone, so each condition is
    // tested by itself.
    other.number = U("减2012-00000007"); other.serial = "7"; other.user = "1022";
    report(other);
    other.number = U("更2012-00000008"); other.serial = "8"; other.user = "1021"; other.type = U("更名签报");
    report(other);
    // An old unsubmitted report is listed whatever the range.
    Report old;
    old.number = U("减2009-00000009"); old.serial = "9"; old.drafted = QDate(2009, 1, 5);
    const qint64 oldOne = report(old);

    const auto open = ListOpenReports(d, QStringLiteral("1021"), U("减免签报"));
    QStringList keys;
    for (const ReportNode &n : open)
        keys << n.key();
    // Refused, ended and voided reports are absent from the open list. The report of 2009 comes
    // last although its draft date is the earliest.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("C%1").arg(unsubmitted), QStringLiteral("S%1").arg(inApproval),
                                 QStringLiteral("W%1").arg(approved), QStringLiteral("C%1").arg(oldOne)}));
    EXPECT_EQ(open[0].text(), U("减2012-00000001(翠湖苑9栋101室  [王建国])"));

    const MonthPair year{QStringLiteral("201201"), QStringLiteral("201212")};
    auto closed = [&](char letter, const MonthPair &range) {
        QList<qint64> ids;
        for (const ReportNode &n : ListClosedReports(d, QStringLiteral("1021"), U("减免签报"), QLatin1Char(letter), range))
            ids << n.id;
        return ids;
    };
    EXPECT_EQ(closed('T', year), QList<qint64>{refused});
    EXPECT_EQ(closed('J', year), QList<qint64>{done});
    EXPECT_EQ(closed('Z', year), QList<qint64>{voided});
    // Unlike the open list, a closed list keeps to its range: asking for 2011 leaves out the
    // report refused in 2012.
    EXPECT_TRUE(closed('T', MonthPair{QStringLiteral("201101"), QStringLiteral("201112")}).isEmpty());
    EXPECT_EQ(closed('Z', MonthPair{QStringLiteral("000001"), QStringLiteral("220012")}), QList<qint64>{voided});
    EXPECT_EQ(closed('J', MonthPair{QStringLiteral("201203"), QStringLiteral("201203")}), QList<qint64>{done});
}

TEST_F(SignReportTest, ANullTitleShowsEmptyBrackets)
{
    d.exec(QStringLiteral("INSERT INTO 签报情况表 (文号字, 流水号, 签报类型, 用户代号, 拟稿日期) VALUES (?, '1', ?, '1021', ?)"),
           {U("减2012-00000001"), U("减免签报"), kToday});
    const auto open = ListOpenReports(d, QStringLiteral("1021"), U("减免签报"));
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].text(), U("减2012-00000001()"));
}

TEST_F(SignReportTest, NumbersContinueOneSeriesOverKindsPrefixesAndYears)
{
    d.exec(QStringLiteral("INSERT INTO 系统设置表 (名称, 值) VALUES (?, ?)"), {U("减免签报字"), U("减")});
    d.exec(QStringLiteral("INSERT INTO 系统设置表 (名称, 值) VALUES (?, NULL)"), {U("更名签报字")});
    // Only works out a number and inserts nothing, which is why the three calls below give serial
    // 1 each time. A number is taken only once a header with it is written.
    auto number = [&](const QString &prefixName, const QDate &day) {
        ReportNumber n;
        d.transaction([&] { n = NumberNewReport(d, prefixName, day); });
        return n;
    };
    // An empty table starts at 1; a NULL or missing prefix is no error.
    EXPECT_EQ(number(U("减免签报字"), kToday).number, U("减2012-00000001"));
    EXPECT_EQ(number(U("更名签报字"), kToday).number, QStringLiteral("2012-00000001"));
    EXPECT_EQ(number(U("收费标准调整签报字"), kToday).number, QStringLiteral("2012-00000001"));

    // In the first case the highest serial is 41, but 减2012-00000042 is held, so 43 follows. 0012
    // and 7 are compared as numbers, giving 13 and not the 8 that text order would give; 00A1 is
    // passed over, leaving 5 and then 6. The last case goes past eight digits, which the number
    // must show in full.
    struct Case {
        const char *existingSerials; // 流水号 values in the table
        const char *taken;           // a number already held
        qint64 serial;
    } cases[] = {
        {"41", "减2012-00000042", 43},   // the probe skips a taken number
        {"57", nullptr, 58},             // one series for every kind
        {"0012,7", nullptr, 13},         // legacy serials keep their zeros
        {"00A1,5", nullptr, 6},          // values not all digits are skipped
        {"99999999", nullptr, 100000000},// nine digits
    };
    for (const Case &c : cases) {
        d.exec(QStringLiteral("DELETE FROM 签报情况表"));
        int i = 0;
        for (const QString &s : U(c.existingSerials).split(QLatin1Char(',')))
            d.exec(QStringLiteral("INSERT INTO 签报情况表 (文号字, 流水号, 签报类型) VALUES (?, ?, ?)"),
                   {QStringLiteral("L%1").arg(++i), s, U("旧签报")});
        // The held number is given serial 1, so it does not raise the highest serial, and only a
        // check on the number itself can find it.
        if (c.taken)
            d.exec(QStringLiteral("INSERT INTO 签报情况表 (文号字, 流水号, 签报类型) VALUES (?, '1', ?)"),
                   {U(c.taken), U("减免签报")});
        const ReportNumber n = number(U("减免签报字"), kToday);
        EXPECT_EQ(n.serial, c.serial) << c.existingSerials;
        EXPECT_EQ(n.number, U("减2012-") + QString::number(c.serial).rightJustified(8, QLatin1Char('0')));
    }
    // A new year continues the series.
    d.exec(QStringLiteral("DELETE FROM 签报情况表"));
    d.exec(QStringLiteral("INSERT INTO 签报情况表 (文号字, 流水号, 签报类型) VALUES (?, '58', ?)"), {U("减2012-00000058"), U("减免签报")});
    EXPECT_EQ(number(U("减免签报字"), QDate(2013, 1, 2)).number, U("减2013-00000059"));
}

TEST_F(SignReportTest, ASerialBeyondTheIntegerRangeIsRefusedAndNothingWritten)
{
    // The first is the largest signed 32-bit integer, so the next serial, 2147483648, no longer
    // fits. The second has 20 digits and exceeds even 64 bits; it must be refused as too large,
    // not passed over like a value that is no serial.
    for (const char *largest : {"2147483647", "99999999999999999999"}) {
        d.exec(QStringLiteral("DELETE FROM 签报情况表"));
        d.exec(QStringLiteral("INSERT INTO 签报情况表 (文号字, 流水号, 签报类型) VALUES ('X', ?, ?)"), {U(largest), U("旧签报")});
        try {
            d.transaction([&] { NumberNewReport(d, U("减免签报字"), kToday); });
            ADD_FAILURE() << largest;
        } catch (const Refusal &r) {
            EXPECT_EQ(r.text, SerialOverflowMessage());
        }
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报情况表")).toInt(), 1);
    }
}

TEST_F(SignReportTest, TwoWorkstationsNumberingAtOnceGetTwoNumbers)
{
    HeaderValues v;
    v.kindType = U("减免签报");
    v.userNo = QStringLiteral("1021");
    Race(tdb, QStringLiteral("number"), [&](const db::Db &conn, int) {
        try {
            // Both sides may find the same highest serial and try the same number. When the second
            // insert breaks a unique key the whole block runs again, so the numbering has to be
            // inside it: repeating the insert alone would meet the same number again.
            conn.transactionWithUniqueRetry([&] {
                const ReportNumber n = NumberNewReport(conn, U("减免签报字"), kToday);
                InsertHeader(conn, n, v, kToday);
            });
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    });
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(DISTINCT 文号字) FROM 签报情况表")).toInt(), 2);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(DISTINCT 流水号) FROM 签报情况表")).toInt(), 2);
}

TEST_F(SignReportTest, AReSaveRewritesTheHeaderOnlyWhileTheReportIsUnsubmitted)
{
    HeaderValues v;
    v.kindType = U("减免签报");
    v.title = U("标题一");
    v.reason = U("理由 \"引号\" 😀");
    v.userNo = QStringLiteral("1021");
    v.nature = U("困难业户减免");
    qint64 id = 0;
    d.transaction([&] { id = InsertHeader(d, {U("减2012-00000001"), 1}, v, kToday); });
    v.title = U("标题二");
    // 4000 characters of three UTF-8 bytes each must come back whole; a limit counted in bytes
    // could show here.
    v.reason = QString(4000, QChar(0x6587));
    // The number selects the row. The draft date moves on by two days with the re-save, while the
    // serial stays.
    d.transaction([&] { UpdateHeader(d, U("减2012-00000001"), v, kToday.addDays(2)); });
    auto row = d.queryOne(QStringLiteral("SELECT * FROM 签报情况表 WHERE ID = ?"), {id});
    EXPECT_EQ(row->str(QStringLiteral("签报标题")), U("标题二"));
    EXPECT_EQ(row->str(QStringLiteral("签报事由")), v.reason);
    EXPECT_EQ(row->str(QStringLiteral("流水号")), QStringLiteral("1"));
    EXPECT_EQ(row->date(QStringLiteral("拟稿日期")), kToday.addDays(2));
    EXPECT_EQ(row->toInt(QStringLiteral("作废")), 0);
    EXPECT_EQ(row->toInt(QStringLiteral("结束")), 0);

    d.exec(QStringLiteral("UPDATE 签报情况表 SET 提交日期 = ? WHERE ID = ?"), {kToday, id});
    v.title = U("标题三");
    EXPECT_THROW(d.transaction([&] { UpdateHeader(d, U("减2012-00000001"), v, kToday); }), Refusal);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 签报标题 FROM 签报情况表 WHERE ID = ?"), {id}).toString(), U("标题二"));
}

TEST_F(SignReportTest, VoidingAndClosingActOnlyOnTheirStates)
{
    struct Case {
        Report r;
        bool voidable, processable;
    };
    Report c; // unsubmitted
    // Each state is made from an earlier one: submitted, then approved, and from there refused or
    // ended; the voided one starts from the unsubmitted.
    Report s = c; s.submitted = kToday;
    Report w = s; w.decided = kToday; w.agreed = 1;
    Report t = w; t.agreed = 0;
    Report j = w; j.ended = 1;
    Report z = c; z.voided = 1;
    // An unsubmitted or approved report can be voided, and only an approved one not yet ended can
    // be closed. Reports in approval, refused, ended or voided refuse both.
    const Case cases[] = {{c, true, false}, {s, false, false}, {w, true, true},
                          {t, false, false}, {j, false, false}, {z, false, false}};
    int serial = 0;
    for (Case k : cases) {
        k.r.number = QStringLiteral("N%1").arg(++serial);
        const qint64 id = report(k.r);
        bool voided = true;
        try {
            d.transaction([&] { VoidReport(d, id, U("减免签报")); });
        } catch (const Refusal &) {
            voided = false;
        }
        EXPECT_EQ(voided, k.voidable) << serial;
        // A successful void has changed the row, so the mark is put back to its first value;
        // otherwise the approved report would already be voided when closing is tried.
        d.exec(QStringLiteral("UPDATE 签报情况表 SET 作废 = ? WHERE ID = ?"), {k.r.voided, id});
        bool closed = true;
        try {
            d.transaction([&] { CloseReport(d, id, U("谢文"), kToday); });
        } catch (const Refusal &) {
            closed = false;
        }
        EXPECT_EQ(closed, k.processable) << serial;
    }
    // The void date is never set.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报情况表 WHERE 作废日期 IS NOT NULL")).toInt(), 0);
}

} // namespace

namespace {

TEST_F(SignReportTest, TwoWorkstationsVoidingOneReportVoidItOnce)
{
    const qint64 id = report(Report{});
    std::atomic<int> voided{0};
    Race(tdb, QStringLiteral("void"), [&](const db::Db &conn, int) {
        try {
            conn.transaction([&] { VoidReport(conn, id, U("减免签报")); });
            // Reached only if the transaction went through. The loser's exception is swallowed
            // below, because what counts is that exactly one void succeeds.
            ++voided;
        } catch (const std::exception &) {
        }
    });
    EXPECT_EQ(voided.load(), 1);
}

} // namespace

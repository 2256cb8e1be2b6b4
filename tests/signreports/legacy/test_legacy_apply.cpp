// Applying approved legacy reports to the property and fee data, without a
// window: one small room with its household, standards and ledger; each
// routine's rows before and after, its refusals writing nothing.
#include "app/fullschema.h"
#include "common/capitals.h"
#include "common/db.h"
#include "common/lookups.h"
#include "signreports/legacy/legacy_apply.h"
#include "prepared.h"
#include "testdb.h"
#include "../signreport_fixture.h"

#include <atomic>
#include <gtest/gtest.h>

using namespace signreports::legacy;

namespace {

// Applies each kind of legacy report to a seeded database and reads the household, fee-standard,
// ledger and log tables back. A test first calls report(), whose returned line ID ties the old
// standards from former() and the new ones from fresh() to that report; ledger() adds monthly
// charges where needed. It then calls the matching Apply function with the operator ID below,
// which is expected again in the rows written. For refusals, snapshot() is taken before and after
// the call and both must be equal.
const QString Op = QStringLiteral("1004");

class LegacyApplyTest : public ::testing::Test {
protected:
    // Declared before d, so the test database is constructed before db::main() is called and is
    // destroyed after the handle.
    testsupport::TestDatabase tdb{testsupport::FullSchema()};
    db::Db d = db::main();
    qint64 room = 0, household = 0;
    QDate today;

    void SetUp() override
    {
        d.transaction([&] {
            d.exec(QStringLiteral("INSERT INTO FWXZK (FWXZ_DH, FWXZ_XZ) VALUES ('01', '住宅'), ('02', '售后公房')"));
            d.exec(QStringLiteral("INSERT INTO SETUPSFXM (DH, XM) VALUES ('01', '物业管理费'), ('02', '公共能耗费')"));
            // The lane 弄 is '0' and the sub-lane 支弄 is '3' on purpose: the move-out question has
            // to drop the first and print the second.
            const qint64 building = d.insert(QStringLiteral("INSERT INTO 楼表 (管理处, 路, 弄, 支弄, 号, SC) VALUES ('01', '翠湖路', '0', '3', '9', 0)"),
                                             {}, QStringLiteral("L_ID"));
            room = d.insert(QStringLiteral("INSERT INTO 室表 (L_ID, 室, 房屋性质, sc) VALUES (?, '101', '01', 0)"), {building},
                            QStringLiteral("S_ID"));
            // The two dates differ so that tests can tell them apart: 2007-12-01 is expected in
            // the nature log, and 2008-01 is the first month charged when the ledger is empty.
            household = d.insert(QStringLiteral("INSERT INTO 业主表 (S_ID, 姓名, 说明, sc, 进户日期, 开始收费日期, 联系方式)"
                                                " VALUES (?, '王建国', '新进户', 0, ?, ?, '13900000000')"),
                                 {room, QDate(2007, 12, 1), QDate(2008, 1, 15)}, QStringLiteral("ZH_ID"));
            // The household's current standard: BZ 120 is the standard amount, JE 100 the amount
            // charged. Histroy 0 marks the row in force, 1 a superseded one.
            d.exec(QStringLiteral("INSERT INTO WYDJ (ZH_ID, DH, BZ, JE, Histroy) VALUES (?, '01', 120, 100, 0)"), {household});
        });
        // Taken from the database server rather than the local clock, so that dates placed around
        // today do not depend on the machine running the test.
        today = common::ServerDateTime(d).date();
    }

    // A report header of kind `code` with one household line; returns the line.
    qint64 report(const QString &number, const QString &code, const QVariantMap &line = {}, qint64 lineRoom = 0)
    {
        // The number is stored in two columns: 业户更名2025-0001 becomes 业户更名2025- and 0001. It must
        // therefore end in a four-character serial, and applied() joins both parts again to find
        // the header.
        d.exec(QStringLiteral("INSERT INTO 签报情况表 (文号字, 流水号, 签报类型代号, 签报类型, 作废) VALUES (?, ?, ?, ?, 0)"),
               {number.left(number.size() - 4), number.right(4), code, KindName(code)});
        QStringList cols{QStringLiteral("签报文号"), QStringLiteral("s_ID")};
        // A lineRoom of 0 stands for the fixture's own room.
        db::Params params{number, lineRoom ? lineRoom : room};
        // Column names and values are appended in the same pass, so they stay paired whatever
        // order the map yields its keys in. The keys go into the SQL text and must be real columns
        // of 签报业主表; the values are bound.
        for (auto it = line.begin(); it != line.end(); ++it) {
            cols << it.key();
            params << it.value();
        }
        return d.insert(QStringLiteral("INSERT INTO 签报业主表 (%1) VALUES (%2)")
                            .arg(cols.join(QLatin1Char(',')), QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                        params);
    }
    void former(qint64 line, const QString &item, int standard, int charged, const QVariant &since, const QVariant &remark = {})
    {
        // Without a remark a typed null is bound, so 备注 is NULL. One-time reductions use this row
        // for their period: 起收日期 holds its last day and the remark its first.
        d.exec(QStringLiteral("INSERT INTO 签报原收费标准情况表 (签报业主表ID, 费用项目代号, 费用项目名称, 标准金额, 实收金额, 起收日期, 备注)"
                              " VALUES (?, ?, '物业管理费', ?, ?, ?, ?)"),
               {line, item, standard, charged, since, remark.isValid() ? remark : QVariant(QMetaType::fromType<QString>())});
    }
    void fresh(qint64 line, const QString &item, int standard, int charged, const QDate &from, const QString &note = QString())
    {
        // The date is when the new standard takes effect; the note turns up as the reason in the
        // fee-standard log.
        d.exec(QStringLiteral("INSERT INTO 签报新收费标准情况表 (签报业主表ID, 费用项目代号, 费用项目名称, 标准金额, 实收金额, 调整日期, 说明)"
                              " VALUES (?, ?, '物业管理费', ?, ?, ?, ?)"),
               {line, item, standard, charged, from, note});
    }
    void ledger(const QString &month, int amount, bool paid, const QString &item = QStringLiteral("01"))
    {
        // A payment date in ZJ_SKRQ is what makes a line paid; an unpaid one has NULL there. The
        // fixed number 00000041 lets tests expect new lines to be numbered from 00000042.
        d.exec(QStringLiteral("INSERT INTO WYZJ (ZH_ID, ZJ_CNY, ZJ_LX, ZJ_JE, ZJ_SKRQ, ZJ_HM) VALUES (?, ?, ?, ?, ?, ?)"),
               {household, month, item, amount, paid ? QVariant(QDate(2008, 1, 1)) : QVariant(QMetaType::fromType<QDate>()),
                QStringLiteral("00000041")});
    }
    int count(const QString &sql, const db::Params &p = {}) { return d.scalar(sql, p).toInt(); }
    bool applied(const QString &number)
    {
        // COALESCE makes a header whose mark was never set count as not applied.
        return d.scalar(QStringLiteral("SELECT COALESCE(自动修改, 0) FROM 签报情况表 WHERE 文号字 || 流水号 = ?"), {number}).toInt() == 1;
    }
    // month → amounts of the household's lines of item 01, paid first.
    QStringList lines(const QString &where = QString())
    {
        QStringList out;
        // Sorting by month and then by ZJ_ID puts a correction written later behind the line it
        // corrects, which is the order the expected lists use.
        for (const db::Row &r : d.query(QStringLiteral("SELECT ZJ_CNY, ZJ_JE FROM WYZJ WHERE ZH_ID = ? AND ZJ_LX = '01' ") + where
                                            + QStringLiteral(" ORDER BY ZJ_CNY, ZJ_ID"),
                                        {household}))
            out << r.str(QStringLiteral("ZJ_CNY")) + QLatin1Char(':') + AmountText(r.money(QStringLiteral("ZJ_JE")));
        return out;
    }
    // Whatever a refused apply might have touched.
    QString snapshot()
    {
        QStringList parts;
        // Tables are compared by row count. The names are UTF-8 literals, so fromUtf8 is needed;
        // fromLatin1 would garble the Chinese ones.
        for (const char *t : {"业主表", "业主信息变更", "WYDJ", "WYZJ", "WYZJ_TZ", "WYXZ_GG"})
            parts << QString::number(count(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromUtf8(t)));
        // The room's nature is changed in place, which no row count would show, so its value is
        // added to the string.
        parts << d.scalar(QStringLiteral("SELECT 房屋性质 FROM 室表 WHERE S_ID = ?"), {room}).toString();
        parts << QString::number(count(QStringLiteral("SELECT COUNT(*) FROM 签报情况表 WHERE 自动修改 = 1")));
        return parts.join(QLatin1Char('|'));
    }
};

TEST(LegacyApplyHelpers, SharesMonthsAndAmountTexts)
{
    struct Case { const char *amount; int count; const char *share; const char *remainder; };
    // The share is rounded down to the cent, towards minus infinity, and the remainder is what is
    // left of the amount. For -10 over 3 the share is -3.34, and -10 - 3 * -3.34 leaves 0.02, so
    // the remainder stays at or above zero for negative amounts too.
    const Case cases[] = {
        {"300", 3, "100.00", "0.00"}, {"100", 3, "33.33", "0.01"},  {"10", 3, "3.33", "0.01"},
        {"-10", 3, "-3.34", "0.02"},  {"0", 3, "0.00", "0.00"},     {"30", 3, "10.00", "0.00"},
        {"-90", 3, "-30.00", "0.00"}, {"0.05", 2, "0.02", "0.01"},
    };
    for (const Case &c : cases) {
        const LegacyShares s = ShareByCents(*Money::parse(QString::fromLatin1(c.amount)), c.count);
        EXPECT_EQ(s.share.format(), QString::fromLatin1(c.share)) << c.amount;
        EXPECT_EQ(s.remainder.format(), QString::fromLatin1(c.remainder)) << c.amount;
    }
    EXPECT_EQ(FollowingMonth(QStringLiteral("200805")), QStringLiteral("200806"));
    // December has to carry into the next year; adding 1 to the number would give 200813, which is
    // no charge month.
    EXPECT_EQ(FollowingMonth(QStringLiteral("200812")), QStringLiteral("200901"));
    EXPECT_TRUE(FollowingMonth(QStringLiteral("2008-5")).isEmpty());
    EXPECT_FALSE(IsChargeMonth(QStringLiteral("200813")));
    EXPECT_EQ(AmountText(Money::fromYuan(80)), QStringLiteral("80"));
    EXPECT_EQ(AmountText(*Money::parse(QStringLiteral("12.50"))), QStringLiteral("12.5"));
    EXPECT_EQ(NatureCode(QStringLiteral("02 售后公房")), QStringLiteral("02"));
    // A text without a leading code gives an empty code, which is how a report states that the
    // room had no nature.
    EXPECT_EQ(NatureCode(QStringLiteral("无房屋性质")), QString());
}

TEST_F(LegacyApplyTest, AReportIsAppliedOnceAndNeverWhenVoidOrUnknown)
{
    const qint64 line = report(QStringLiteral("业户更名2025-0001"), QStringLiteral("003"), {{QStringLiteral("新业户"), QStringLiteral("王建华")}});
    Q_UNUSED(line);
    ApplyOutcome first = ApplyRename(d, QStringLiteral("业户更名2025-0001"), Op);
    ASSERT_TRUE(first.applied) << first.refusal.toStdString();
    const QString after = snapshot();
    // The first call left its mark on the header, so the repeat must be refused by that mark and
    // not apply the rename again.
    const ApplyOutcome second = ApplyRename(d, QStringLiteral("业户更名2025-0001"), Op);
    EXPECT_FALSE(second.applied);
    EXPECT_EQ(second.refusal, QStringLiteral("签报“业户更名2025-0001”已经处理过，不能再次处理"));
    EXPECT_EQ(snapshot(), after);

    // A fresh report that was never applied, so only its void flag can cause the refusal.
    report(QStringLiteral("业户更名2025-0002"), QStringLiteral("003"), {{QStringLiteral("新业户"), QStringLiteral("某某")}});
    d.exec(QStringLiteral("UPDATE 签报情况表 SET 作废 = 1 WHERE 流水号 = '0002'"));
    EXPECT_EQ(ApplyRename(d, QStringLiteral("业户更名2025-0002"), Op).refusal, QStringLiteral("签报“业户更名2025-0002”已作废，不能处理"));
    // An unknown number, one with a quote: refused, nothing written.
    EXPECT_EQ(ApplyRename(d, QStringLiteral("x' OR '1'='1"), Op).refusal, QStringLiteral("签报文号“x' OR '1'='1”不存在"));
    EXPECT_EQ(snapshot(), after);
    // A changed name leaves every row count alone, so it is read separately: still the one from
    // the first report, not 某某 from the void one.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 姓名 FROM 业主表 WHERE ZH_ID = ?"), {household}).toString(), QStringLiteral("王建华"));
}

TEST_F(LegacyApplyTest, TwoWorkstationsApplyingAtOnceApplyOnceAndNumberTheLedgerApart)
{
    const qint64 line = report(QStringLiteral("产权变更2025-0001"), QStringLiteral("004"),
                               {{QStringLiteral("原业户"), QStringLiteral("王建国")}, {QStringLiteral("新业户"), QStringLiteral("陈静")},
                                {QStringLiteral("迁出日期"), QDate(2025, 3, 31)}});
    fresh(line, QStringLiteral("01"), 130, 110, QDate(2025, 4, 1));
    std::atomic<int> applied{0};
    QStringList refusals;
    // Both workers append to refusals, and QStringList is not safe for concurrent writes; the
    // counter is atomic and needs no lock.
    std::mutex lock;
    // Both workers apply the same report, each through the handle it is given. The loser must find
    // the mark already set and return a refusal, not throw and not write a second household.
    Race(tdb, QStringLiteral("apply"), [&](const db::Db &mine, int) {
        const ApplyOutcome out = ApplyPropertyChange(mine, QStringLiteral("产权变更2025-0001"), Op);
        applied += out.applied ? 1 : 0;
        std::lock_guard g(lock);
        if (!out.applied)
            refusals << out.refusal;
    });
    EXPECT_EQ(applied.load(), 1);
    EXPECT_EQ(refusals, QStringList{QStringLiteral("签报“产权变更2025-0001”已经处理过，不能再次处理")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 业主表 WHERE S_ID = ? AND 说明 = '新进户'"), {room}), 1);
    // One record for the household that left and one for the one that arrived; a second apply
    // would have added more.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 业主信息变更")), 2);

    // Two reductions of two households at once: their ledger lines never share a number.
    const qint64 room2 = d.insert(QStringLiteral("INSERT INTO 室表 (L_ID, 室, 房屋性质, sc) VALUES (1, '102', '01', 0)"), {},
                                  QStringLiteral("S_ID"));
    const qint64 other = d.insert(QStringLiteral("INSERT INTO 业主表 (S_ID, 姓名, 说明, sc) VALUES (?, '李秀英', '新进户', 0)"), {room2},
                                  QStringLiteral("ZH_ID"));
    // The seeded household moved out in the first half of the test, so the room's current one has
    // to be looked up again.
    const qint64 arrived = d.scalar(QStringLiteral("SELECT ZH_ID FROM 业主表 WHERE S_ID = ? AND 说明 = '新进户'"), {room}).toLongLong();
    for (qint64 h : {arrived, other})
        for (const char *m : {"200803", "200804", "200805"})
            d.exec(QStringLiteral("INSERT INTO WYZJ (ZH_ID, ZJ_CNY, ZJ_LX, ZJ_JE) VALUES (?, ?, '01', 100)"), {h, QString::fromLatin1(m)});
    for (int i = 1; i <= 2; ++i) {
        const qint64 l = report(QStringLiteral("减免2025-000%1").arg(i), QStringLiteral("001"), {}, i == 1 ? room : room2);
        // The period runs from 2008-03-01 to 2008-05-31 and covers the three unpaid months seeded
        // for each household. The charge falls from 100 to 40, so 60 is spread over 3 months.
        former(l, QStringLiteral("01"), 120, 100, QDate(2008, 5, 31), QStringLiteral("2008-03-01"));
        fresh(l, QStringLiteral("01"), 120, 40, QDate(2008, 3, 1));
    }
    // The counter still holds the 1 from the first race.
    applied = 0;
    Race(tdb, QStringLiteral("reduce"), [&](const db::Db &mine, int i) {
        applied += ApplyOneTimeReduction(mine, QStringLiteral("减免2025-000%1").arg(i + 1), Op).applied ? 1 : 0;
    });
    EXPECT_EQ(applied.load(), 2);
    // The seeded lines have no ZJ_HM, so only the written credits count: 2 households times 3
    // months are 6. Six distinct numbers then show that neither worker reused a number taken by
    // the other.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WYZJ WHERE ZJ_HM IS NOT NULL")), 6);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT ZJ_HM) FROM WYZJ WHERE ZJ_HM IS NOT NULL")), 6);
}

TEST_F(LegacyApplyTest, PropertyChangeMovesTheHouseholdOutAndTheNewOneInWithItsStandards)
{
    // 原业户 differs from the stored name 王建国 so that the history record shows which source its name
    // comes from.
    const qint64 line = report(QStringLiteral("产权变更2025-0001"), QStringLiteral("004"),
                               {{QStringLiteral("原业户"), QStringLiteral("王建国（报）")}, {QStringLiteral("新业户"), QStringLiteral("陈静")},
                                {QStringLiteral("迁出日期"), QDate(2025, 3, 31)}, {QStringLiteral("进户日期"), QDate(2025, 4, 1)},
                                {QStringLiteral("联系电话"), QStringLiteral("021-1234")}});
    // The two new standards start on different days, 1 and 15 April, to show which date the
    // household and the log take.
    fresh(line, QStringLiteral("01"), 130, 110, QDate(2025, 4, 1));
    fresh(line, QStringLiteral("02"), 30, 30, QDate(2025, 4, 15));
    const ApplyOutcome out = ApplyPropertyChange(d, QStringLiteral("产权变更2025-0001"), Op);
    ASSERT_TRUE(out.applied) << out.refusal.toStdString();
    EXPECT_TRUE(applied(QStringLiteral("产权变更2025-0001")));
    const auto left = d.queryOne(QStringLiteral("SELECT * FROM 业主表 WHERE ZH_ID = ?"), {household});
    EXPECT_EQ(left->str(QStringLiteral("说明")), QStringLiteral("迁出"));
    // The move-out date of the report is stored, not the day on which the report is applied.
    EXPECT_EQ(left->date(QStringLiteral("变更日期")), QDate(2025, 3, 31));
    const auto leftRecord = d.queryOne(QStringLiteral("SELECT * FROM 业主信息变更 WHERE ZH_ID = ? AND 说明 = '迁出'"), {household});
    ASSERT_TRUE(leftRecord);
    EXPECT_EQ(leftRecord->str(QStringLiteral("姓名")), QStringLiteral("王建国（报）")); // the report's name
    // The contact is the one stored for the departing household; the report's 021-1234 is not
    // copied to it.
    EXPECT_EQ(leftRecord->str(QStringLiteral("联系方式")), QStringLiteral("13900000000"));
    // The old standard superseded, matched by a zero one and a 取消 line.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WYDJ WHERE ZH_ID = ? AND Histroy = 0"), {household}), 0);
    // The old standard is kept as history, and a zero row carrying the operator is added beside
    // it, also as history, so none stays in force for this household.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WYDJ WHERE ZH_ID = ? AND Histroy = 1 AND JE = 0 AND CZY_ID = ?"), {household, Op}), 1);
    const auto cancel = d.queryOne(QStringLiteral("SELECT * FROM WYZJ_TZ WHERE tz_sm = '取消'"));
    // The cancel line records the whole amounts given up, 120 standard and 100 charged, because
    // the standard drops to nothing.
    EXPECT_EQ(cancel->money(QStringLiteral("tz_bzjetzs")), Money::fromYuan(120));
    EXPECT_EQ(cancel->money(QStringLiteral("tz_ssjetzs")), Money::fromYuan(100));
    // The new household, current, with the last line's date as its start.
    const auto arrived = d.queryOne(QStringLiteral("SELECT * FROM 业主表 WHERE S_ID = ? AND 说明 = '新进户'"), {room});
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->str(QStringLiteral("姓名")), QStringLiteral("陈静"));
    // The report has no charging start of its own, so the date of the last fee line, 15 April, is
    // used and not that of the first.
    EXPECT_EQ(arrived->date(QStringLiteral("开始收费日期")), QDate(2025, 4, 15));
    EXPECT_TRUE(arrived->isNull(QStringLiteral("购房日期"))); // a NULL date stays NULL
    EXPECT_EQ(arrived->str(QStringLiteral("工作单位")), QString());
    EXPECT_EQ(arrived->str(QStringLiteral("Czy_ID")), Op);
    const qint64 zh = arrived->toLong(QStringLiteral("ZH_ID"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 业主信息变更 WHERE ZH_ID = ? AND 说明 = '新进户'"), {zh}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WYDJ WHERE ZH_ID = ? AND Histroy = 0"), {zh}), 2);
    // Both new standards are logged under 15 April, although the one for item 01 was entered for 1
    // April.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WYZJ_TZ WHERE tz_sm = '新增' AND TZ_tzrq = ?"), {QDate(2025, 4, 15)}), 2);
}

TEST_F(LegacyApplyTest, ADatabaseFailureMidwayRollsBackTheMarkAndEveryWrite)
{
    const qint64 line = report(QStringLiteral("产权变更2025-0001"), QStringLiteral("004"),
                               {{QStringLiteral("原业户"), QStringLiteral("王建国")}, {QStringLiteral("新业户"), QStringLiteral("陈静")},
                                {QStringLiteral("迁出日期"), QDate(2025, 3, 31)}});
    fresh(line, QStringLiteral("01"), 130, 110, QDate(2025, 4, 1));
    // The fee-standard log is gone: the apply fails after the household moved out.
    d.exec(QStringLiteral("DROP TABLE WYZJ_TZ"));
    // A database failure surfaces as an exception, unlike a business refusal, which comes back in
    // the outcome.
    EXPECT_THROW(ApplyPropertyChange(d, QStringLiteral("产权变更2025-0001"), Op), db::Error);
    // The mark must be undone with the data, or the report could never be applied again. The
    // tables are checked one by one here because snapshot() also counts WYZJ_TZ, which has just
    // been dropped.
    EXPECT_FALSE(applied(QStringLiteral("产权变更2025-0001")));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 说明 FROM 业主表 WHERE ZH_ID = ?"), {household}).toString(), QStringLiteral("新进户"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 业主信息变更")), 0);
    // The seeded standard is in force again, so superseding it was rolled back as well.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WYDJ WHERE ZH_ID = ? AND Histroy = 0"), {household}), 1);
}

TEST_F(LegacyApplyTest, MoveOutAsksNamingTheRoomAndMovesOutOnlyTheHouseholdAskedAbout)
{
    report(QStringLiteral("报空2025-0001"), QStringLiteral("006"), {{QStringLiteral("迁出日期"), QDate(2025, 6, 30)}});
    // Asking only reads: it returns the question together with the household it names, and that ID
    // has to be passed on to the apply.
    const MoveOutQuestion q = AskMoveOut(d, QStringLiteral("报空2025-0001"));
    ASSERT_TRUE(q.refusal.isEmpty()) << q.refusal.toStdString();
    // The lane "0" is left out, the sub-lane kept.
    EXPECT_EQ(q.question, QStringLiteral("是否要迁出翠湖路3支弄9号101 王建国?\r\n迁出之前最好做好结账处理\r\n\r\n是否进行结帐处理?"));
    EXPECT_EQ(q.household, household);
    // The household changed meanwhile: refused, nothing written.
    const QString before = snapshot();
    // An ID other than the room's current household stands for a change between question and
    // answer.
    EXPECT_FALSE(ApplyMoveOut(d, QStringLiteral("报空2025-0001"), household + 1, Op).applied);
    EXPECT_EQ(snapshot(), before);
    const ApplyOutcome out = ApplyMoveOut(d, QStringLiteral("报空2025-0001"), q.household, Op);
    ASSERT_TRUE(out.applied) << out.refusal.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 业主表 WHERE S_ID = ? AND 说明 = '新进户'"), {room}), 0);
    const auto log = d.queryOne(QStringLiteral("SELECT * FROM WYZJ_TZ WHERE tz_sm = '取消'"));
    ASSERT_TRUE(log);
    EXPECT_EQ(log->money(QStringLiteral("TZ_je")), Money::fromYuan(120)); // the standard stays
    // The log gives the full charged amount of 100 as the adjustment, while TZ_je keeps the
    // standard of 120.
    EXPECT_EQ(log->money(QStringLiteral("tz_ssjetzs")), Money::fromYuan(100));
    // Unlike a property change, a move-out adds no zero standard, so the seeded row stays the only
    // one.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WYDJ WHERE ZH_ID = ?"), {household}), 1); // no zero row
    // The same report now yields a refusal in place of a question.
    EXPECT_FALSE(AskMoveOut(d, QStringLiteral("报空2025-0001")).refusal.isEmpty());
}

TEST_F(LegacyApplyTest, NatureChangeBringsTheLedgerUpToTheChangeMonthAndClearsTheMonthsAfter)
{
    struct Case {
        const char *name;
        QList<std::tuple<const char *, int, bool>> before; // month, amount, paid
        QDate change;
        QStringList after; // month:amount of item 01, by month
    };
    // Missing months are filled at the charged 100 up to the month before the change: for May 2008
    // after a last line of 200802, that is 200803 and 200804. From the change month on, unpaid
    // lines are removed and paid ones offset. In the last case 200805, the 7 of 200806 and 200807
    // go, while the paid 120 of 200806 stays and gets -120.
    const Case cases[] = {
        {"no line: from the charging start", {}, QDate(2008, 5, 1),
         {"200801:100", "200802:100", "200803:100", "200804:100"}},
        {"lines up to 200802", {{"200801", 100, true}, {"200802", 100, false}}, QDate(2008, 5, 1),
         {"200801:100", "200802:100", "200803:100", "200804:100"}},
        {"lines up to 200804", {{"200804", 100, false}}, QDate(2008, 5, 10), {"200804:100"}},
        {"the year turns", {{"200811", 100, true}}, QDate(2009, 2, 1), {"200811:100", "200812:100", "200901:100"}},
        {"200807 settled", {{"200804", 100, true}, {"200805", 100, false}, {"200806", 120, true}, {"200806", 7, false},
                            {"200807", 100, false}},
         QDate(2008, 5, 1), {"200804:100", "200806:120", "200806:-120"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one household, so whatever the previous apply wrote is cleared before
        // the next one starts.
        d.exec(QStringLiteral("DELETE FROM WYZJ"));
        d.exec(QStringLiteral("DELETE FROM WYXZ_GG"));
        // Rows written by an apply carry the report number in WenHao, the seeded one does not.
        // They must go before the next statement sets Histroy to 0, or they would come back into
        // force next to the seeded row.
        d.exec(QStringLiteral("DELETE FROM WYDJ WHERE ZH_ID = ? AND WenHao IS NOT NULL"), {household});
        d.exec(QStringLiteral("UPDATE WYDJ SET Histroy = 0 WHERE ZH_ID = ?"), {household});
        d.exec(QStringLiteral("UPDATE 室表 SET 房屋性质 = '01' WHERE S_ID = ?"), {room});
        for (const auto &[month, amount, paid] : c.before)
            ledger(QString::fromLatin1(month), amount, paid);
        // The case's position in the array gives a serial padded to four digits, 0001 for the
        // first, so each case has a report not applied yet.
        const QString number = QStringLiteral("房屋性质变更2025-%1").arg(&c - cases + 1, 4, 10, QLatin1Char('0'));
        const qint64 line = report(number, QStringLiteral("005"),
                                   {{QStringLiteral("原房屋性质"), QStringLiteral("01 住宅")},
                                    {QStringLiteral("新房屋性质"), QStringLiteral("02 售后公房")},
                                    {QStringLiteral("变更日期"), c.change}});
        // The fee line starts three days after the change, so the check on StDate can tell the two
        // dates apart.
        fresh(line, QStringLiteral("01"), 90, 80, c.change.addDays(3));
        const ApplyOutcome out = ApplyNatureChange(d, number, Op);
        ASSERT_TRUE(out.applied) << out.refusal.toStdString();
        EXPECT_EQ(lines(), c.after);
        // Lines written carry the former nature, eight-digit numbers above 41.
        for (const db::Row &r : d.query(QStringLiteral("SELECT * FROM WYZJ WHERE 备注 = ?"), {QStringLiteral("签报文号") + number})) {
            // The added months lie before the change, so they keep nature 01 although the room
            // itself is already 02.
            EXPECT_EQ(r.str(QStringLiteral("FWXZ_DH")), QStringLiteral("01"));
            // With seeded lines the highest number is 41 and new ones must exceed it; on an empty
            // ledger numbering starts afresh above 0.
            EXPECT_GT(r.str(QStringLiteral("ZJ_HM")).toInt(), c.before.isEmpty() ? 0 : 41);
            EXPECT_EQ(r.str(QStringLiteral("ZJ_HM")).size(), 8);
            EXPECT_EQ(r.str(QStringLiteral("ZJ_DX")), GetAmountInCapitals(r.money(QStringLiteral("ZJ_JE"))));
        }
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT 房屋性质 FROM 室表 WHERE S_ID = ?"), {room}).toString(), QStringLiteral("02"));
        // The log begins with the former nature at the move-in date.
        const db::Rows log = d.query(QStringLiteral("SELECT GG_SM, fwxz_dh, GG_GGRQ FROM WYXZ_GG WHERE s_ID = ? ORDER BY ID"), {room});
        // The room had no log yet, so its former nature is added first, dated with the household's
        // move-in, and the change follows as the second row.
        ASSERT_EQ(log.size(), 2);
        EXPECT_EQ(log[0].str(QStringLiteral("GG_SM")), QStringLiteral("补充原房屋性质记录"));
        EXPECT_EQ(log[0].date(QStringLiteral("GG_GGRQ")), QDate(2007, 12, 1));
        EXPECT_EQ(log[1].str(QStringLiteral("fwxz_dh")), QStringLiteral("02"));
        const auto current = d.queryOne(QStringLiteral("SELECT * FROM WYDJ WHERE ZH_ID = ? AND Histroy = 0"), {household});
        EXPECT_EQ(current->money(QStringLiteral("JE")), Money::fromYuan(80));
        EXPECT_EQ(current->date(QStringLiteral("StDate")), c.change.addDays(3));
    }
}

TEST_F(LegacyApplyTest, NatureChangeWithoutAFormerNatureWritesNoSupplementaryLine)
{
    d.exec(QStringLiteral("UPDATE 室表 SET 房屋性质 = NULL WHERE S_ID = ?"), {room});
    ledger(QStringLiteral("200803"), 100, true);
    // The report carries no fee lines; the change has to go through without a new standard.
    const qint64 line = report(QStringLiteral("房屋性质变更2025-0001"), QStringLiteral("005"),
                               {{QStringLiteral("原房屋性质"), QStringLiteral("无房屋性质")},
                                {QStringLiteral("新房屋性质"), QStringLiteral("02 售后公房")},
                                {QStringLiteral("变更日期"), QDate(2008, 5, 1)}});
    Q_UNUSED(line);
    ASSERT_TRUE(ApplyNatureChange(d, QStringLiteral("房屋性质变更2025-0001"), Op).applied);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WYXZ_GG")), 1);
    // The month before the change is still filled in, with a NULL nature because the room had
    // none.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WYZJ WHERE ZJ_CNY = '200804' AND FWXZ_DH IS NULL")), 1);
    // A bad charge month is refused and nothing is written.
    ledger(QStringLiteral("2008-5"), 100, false);
    const QString before = snapshot();
    report(QStringLiteral("房屋性质变更2025-0002"), QStringLiteral("005"),
           {{QStringLiteral("新房屋性质"), QStringLiteral("01 住宅")}, {QStringLiteral("变更日期"), QDate(2008, 9, 1)}});
    d.exec(QStringLiteral("INSERT INTO WYDJ (ZH_ID, DH, BZ, JE, Histroy) VALUES (?, '01', 120, 100, 0)"), {household});
    // The baseline is taken after the extra standard is inserted, since snapshot() counts WYDJ and
    // would otherwise differ by that row.
    const QString withStandard = snapshot();
    const ApplyOutcome out = ApplyNatureChange(d, QStringLiteral("房屋性质变更2025-0002"), Op);
    EXPECT_FALSE(out.applied);
    // The refusal quotes the malformed month, so the user can find the ledger line to correct.
    EXPECT_TRUE(out.refusal.contains(QStringLiteral("2008-5")));
    EXPECT_EQ(snapshot(), withStandard);
    Q_UNUSED(before);
}

TEST_F(LegacyApplyTest, OneTimeReductionSpreadsOverTheUnpaidMonthsOfThePeriod)
{
    struct Case { int oldCharged, newCharged; QStringList credits; };
    // Old minus new charge is shared over three months, the last takes the remainder, and the sign
    // is turned for the ledger. For 10 to 20 the difference is -10: share -3.34, remainder 0.02,
    // so the lines are 3.34, 3.34 and 3.32. For 100 to 0 the share is 33.33 and the last month
    // gets -33.34. An unchanged charge still writes a zero line for each month.
    const Case cases[] = {
        {500, 200, {"-100", "-100", "-100"}},
        {100, 0, {"-33.33", "-33.33", "-33.34"}},
        {10, 20, {"3.34", "3.34", "3.32"}},
        {50, 50, {"0", "0", "0"}},
    };
    int n = 0;
    for (const Case &c : cases) {
        d.exec(QStringLiteral("DELETE FROM WYZJ"));
        // A ledger number that is no number does not count.
        d.exec(QStringLiteral("INSERT INTO WYZJ (ZH_ID, ZJ_CNY, ZJ_LX, ZJ_JE, ZJ_HM) VALUES (0, '200801', '09', 1, '9999999X')"));
        ledger(QStringLiteral("200802"), 100, false); // before the period
        ledger(QStringLiteral("200803"), 100, false);
        // Two unpaid lines in 200803 must not make it weigh double: the amount is divided by three
        // months, not by four lines.
        ledger(QStringLiteral("200803"), 5, false);   // a month counts once
        ledger(QStringLiteral("200804"), 100, true);  // paid: skipped
        ledger(QStringLiteral("200805"), 100, false);
        ledger(QStringLiteral("200806"), 100, false);
        ledger(QStringLiteral("200807"), 100, false); // after the period
        const QString number = QStringLiteral("减免2025-%1").arg(++n, 4, 10, QLatin1Char('0'));
        const qint64 line = report(number, QStringLiteral("001"));
        // The period ends on the 2008-06-30 given here and starts on 2008-03-01, so 200802 and
        // 200807 lie just outside it.
        former(line, QStringLiteral("01"), 120, c.oldCharged, QDate(2008, 6, 30), QStringLiteral("2008-03-01"));
        fresh(line, QStringLiteral("01"), 120, c.newCharged, QDate(2008, 3, 1));
        const ApplyOutcome out = ApplyOneTimeReduction(d, number, Op);
        ASSERT_TRUE(out.applied) << out.refusal.toStdString();
        QStringList credits, months;
        // Sorting by ledger number gives the credits in the order they were numbered, which also
        // places the rounding cents in the last month.
        for (const db::Row &r : d.query(QStringLiteral("SELECT * FROM WYZJ WHERE 备注 LIKE '签报文号%' ORDER BY ZJ_HM"))) {
            credits << AmountText(r.money(QStringLiteral("ZJ_JE")));
            months << r.str(QStringLiteral("ZJ_CNY"));
        }
        EXPECT_EQ(credits, c.credits) << c.oldCharged;
        EXPECT_EQ(months, (QStringList{QStringLiteral("200803"), QStringLiteral("200805"), QStringLiteral("200806")}));
        if (n == 1) {
            const auto r = d.queryOne(QStringLiteral("SELECT * FROM WYZJ WHERE 备注 LIKE '签报文号减免2025-0001%' ORDER BY ZJ_HM"));
            ASSERT_TRUE(r);
            EXPECT_EQ(r->str(QStringLiteral("备注")), QStringLiteral("签报文号减免2025-0001对物业管理费:500元一次性减免300元"));
            // The amount in words is that of 100 without a sign, although the line itself holds
            // -100.
            EXPECT_EQ(r->str(QStringLiteral("ZJ_DX")), GetAmountInCapitals(Money::fromYuan(100)));
            EXPECT_EQ(r->str(QStringLiteral("FWXZ_DH")), QStringLiteral("01"));
            // The next number after the 41 of the seeded lines; the text 9999999X is left out when
            // the highest number is sought.
            EXPECT_EQ(r->str(QStringLiteral("ZJ_HM")), QStringLiteral("00000042"));
        }
    }

    // No unpaid month in the period: a clear message, nothing written, not applied.
    d.exec(QStringLiteral("UPDATE WYZJ SET ZJ_SKRQ = ?"), {QDate(2008, 7, 1)});
    // All ledger lines are paid by now, the earlier credits included, so the period is valid but
    // holds nothing to reduce.
    const qint64 paidLine = report(QStringLiteral("减免2025-0099"), QStringLiteral("001"));
    former(paidLine, QStringLiteral("01"), 120, 100, QDate(2008, 6, 30), QStringLiteral("2008-03-01"));
    fresh(paidLine, QStringLiteral("01"), 120, 50, QDate(2008, 3, 1));
    const QString before = snapshot();
    const ApplyOutcome refused = ApplyOneTimeReduction(d, QStringLiteral("减免2025-0099"), Op);
    EXPECT_FALSE(refused.applied);
    EXPECT_TRUE(refused.refusal.contains(QStringLiteral("没有未缴费的月份")));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(LegacyApplyTest, LongTermReductionSettlesByTheAdjustmentDateAgainstToday)
{
    // The months are built around the server's current date because the routine compares the
    // adjustment date with today; fixed dates would end up on one side of it.
    const QDate monthStart(today.year(), today.month(), 1);
    const QString m0 = monthStart.toString(QStringLiteral("yyyyMM")), m1 = monthStart.addMonths(1).toString(QStringLiteral("yyyyMM")),
                  m2 = monthStart.addMonths(2).toString(QStringLiteral("yyyyMM"));
    struct Case { QDate adjusted; QStringList after; };
    const Case cases[] = {
        // Today or later: unpaid lines take the new amount, paid lines get a difference.
        {today, {m0 + QStringLiteral(":100"), m0 + QStringLiteral(":-30"), m1 + QStringLiteral(":70"), m2 + QStringLiteral(":70")}},
        // Before today: nothing updated, every line from the month on gets one.
        {today.addDays(-1), {m0 + QStringLiteral(":100"), m0 + QStringLiteral(":-30"), m1 + QStringLiteral(":100"),
                             m1 + QStringLiteral(":-30"), m2 + QStringLiteral(":100"), m2 + QStringLiteral(":-30")}},
    };
    int n = 0;
    for (const Case &c : cases) {
        if (c.adjusted.month() != today.month())
            continue; // the first of a month: the day before lies in another month
        // Only the ledger is reset. After the first case the current standard is already 70, yet
        // the second still expects a difference of 30, so the old amount has to come from the
        // report's line of 100.
        d.exec(QStringLiteral("DELETE FROM WYZJ"));
        ledger(m0, 100, true);
        ledger(m1, 100, false);
        ledger(m2, 100, false);
        const QString number = QStringLiteral("减免2025-%1").arg(++n, 4, 10, QLatin1Char('0'));
        const qint64 line = report(number, QStringLiteral("001"));
        former(line, QStringLiteral("01"), 120, 100, QDate(2008, 1, 1));
        // The note given here is expected word for word as tz_sm in the log.
        fresh(line, QStringLiteral("01"), 120, 70, c.adjusted, QStringLiteral("低保户长期减免"));
        const ApplyOutcome out = ApplyLongTermReduction(d, number, Op);
        ASSERT_TRUE(out.applied) << out.refusal.toStdString();
        EXPECT_EQ(lines(), c.after);
        const auto st = d.queryOne(QStringLiteral("SELECT * FROM WYDJ WHERE ZH_ID = ? AND Histroy = 0"), {household});
        EXPECT_EQ(st->money(QStringLiteral("JE")), Money::fromYuan(70));
        EXPECT_EQ(st->money(QStringLiteral("BZ")), Money::fromYuan(120));
        // Looked up by report number, since the log row of the previous case is still there.
        const auto log = d.queryOne(QStringLiteral("SELECT * FROM WYZJ_TZ WHERE wenhao = ?"), {number});
        EXPECT_EQ(log->str(QStringLiteral("tz_sm")), QStringLiteral("低保户长期减免"));
        // The log holds the reduction as a positive 30, whereas the ledger differences are -30.
        EXPECT_EQ(log->money(QStringLiteral("tz_ssjetzs")), Money::fromYuan(30));
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT 备注 FROM WYZJ WHERE ZJ_JE < 0 ORDER BY ZJ_ID")).toString(),
                  QStringLiteral("签报文号%1对物业管理费:实收金额100元长时减免为70元").arg(number));
    }
}

TEST_F(LegacyApplyTest, AdjustmentChangesEveryLineAndAFailureOnTheSecondLeavesNothingOfTheFirst)
{
    // A second room with its household.
    const qint64 room2 = d.insert(QStringLiteral("INSERT INTO 室表 (L_ID, 室, 房屋性质, sc) VALUES (1, '102', '01', 0)"), {},
                                  QStringLiteral("S_ID"));
    const qint64 household2 = d.insert(QStringLiteral("INSERT INTO 业主表 (S_ID, 姓名, 说明, sc) VALUES (?, '李秀英', '新进户', 0)"),
                                       {room2}, QStringLiteral("ZH_ID"));
    // Starting tomorrow puts the adjustment on the later side of today, and all three ledger lines
    // are paid, so none may be changed in place.
    const QDate adjusted = today.addDays(1);
    const QString month = adjusted.toString(QStringLiteral("yyyyMM"));
    for (int i = 0; i < 3; ++i)
        ledger(adjusted.addMonths(i).toString(QStringLiteral("yyyyMM")), 90, true);
    const qint64 line1 = report(QStringLiteral("收费标准调整2025-0001"), QStringLiteral("002"));
    // Inserted directly because report() would write a second header under the same number.
    const qint64 line2 = d.insert(QStringLiteral("INSERT INTO 签报业主表 (签报文号, s_ID) VALUES ('收费标准调整2025-0001', ?)"), {room2});
    former(line1, QStringLiteral("01"), 100, 90, QDate(2008, 1, 1));
    // The new standard amount is 0 with 120 charged; the charged amount is then used for both, as
    // the later checks on JE and BZ expect.
    fresh(line1, QStringLiteral("01"), 0, 120, adjusted, QStringLiteral("新物业合同"));
    former(line2, QStringLiteral("01"), 100, 90, QDate(2008, 1, 1));
    // The second line has no new standard: everything is undone.
    const QString before = snapshot();
    // The first line is complete and could be applied alone, but the report is applied as a whole
    // or not at all.
    const ApplyOutcome failed = ApplyStandardAdjustment(d, QStringLiteral("收费标准调整2025-0001"), Op);
    EXPECT_FALSE(failed.applied);
    EXPECT_EQ(snapshot(), before);

    // The refused report was not marked, so the same number can be applied once the missing
    // standard is entered.
    fresh(line2, QStringLiteral("01"), 0, 120, adjusted, QStringLiteral("新物业合同"));
    const ApplyOutcome out = ApplyStandardAdjustment(d, QStringLiteral("收费标准调整2025-0001"), Op);
    ASSERT_TRUE(out.applied) << out.refusal.toStdString();
    // The second household had no standard before, yet it has to end up with a current one just
    // like the first.
    for (qint64 h : {household, household2}) {
        const auto st = d.queryOne(QStringLiteral("SELECT * FROM WYDJ WHERE ZH_ID = ? AND Histroy = 0"), {h});
        ASSERT_TRUE(st);
        EXPECT_EQ(st->money(QStringLiteral("JE")), Money::fromYuan(120));
        EXPECT_EQ(st->money(QStringLiteral("BZ")), Money::fromYuan(120));
    }
    const auto log = d.queryOne(QStringLiteral("SELECT * FROM WYZJ_TZ WHERE S_ID = ?"), {room});
    // The adjustments are measured from the old standard in the report: 120 - 100 = 20 for the
    // standard and 120 - 90 = 30 for the charge.
    EXPECT_EQ(log->money(QStringLiteral("tz_bzjetzs")), Money::fromYuan(20));
    EXPECT_EQ(log->money(QStringLiteral("tz_ssjetzs")), Money::fromYuan(30));
    // Three paid lines of 90 against 120: three lines of +30.
    QStringList differences;
    // The seeded lines have no remark, so a filled 备注 picks out the difference lines.
    for (const db::Row &r : d.query(QStringLiteral("SELECT ZJ_JE, 备注 FROM WYZJ WHERE 备注 IS NOT NULL ORDER BY ZJ_HM")))
        differences << AmountText(r.money(QStringLiteral("ZJ_JE")));
    EXPECT_EQ(differences, (QStringList{QStringLiteral("30"), QStringLiteral("30"), QStringLiteral("30")}));
    EXPECT_TRUE(d.scalar(QStringLiteral("SELECT 备注 FROM WYZJ WHERE ZJ_CNY = ? AND 备注 IS NOT NULL"), {month})
                    .toString()
                    .endsWith(QStringLiteral(":实收金额90元调整为120元")));

    // A report whose lines have no current household: only the mark.
    report(QStringLiteral("收费标准调整2025-0002"), QStringLiteral("002"), {}, room2 + 100);
    // A line that finds no household is passed over without a refusal, and the report still counts
    // as done.
    EXPECT_TRUE(ApplyStandardAdjustment(d, QStringLiteral("收费标准调整2025-0002"), Op).applied);
    EXPECT_TRUE(applied(QStringLiteral("收费标准调整2025-0002")));
}

TEST_F(LegacyApplyTest, NewHouseholdMovesIntoAnEmptyRoomOnly)
{
    // For this kind of report the incoming household's name stands in 原业户; there is no separate
    // field for a new name.
    const qint64 line = report(QStringLiteral("新进户2025-0001"), QStringLiteral("008"),
                               {{QStringLiteral("原业户"), QStringLiteral("林晓")}, {QStringLiteral("原房屋性质"), QStringLiteral("01 住宅")},
                                {QStringLiteral("新房屋性质"), QStringLiteral("02 售后公房")}});
    // Its fee standard likewise comes from the former-standard table, and the date there becomes
    // the charging start.
    former(line, QStringLiteral("01"), 120, 100, QDate(2025, 5, 1));
    // The room still has its household: refused.
    const QString before = snapshot();
    const ApplyOutcome refused = ApplyNewHousehold(d, QStringLiteral("新进户2025-0001"), Op);
    EXPECT_FALSE(refused.applied);
    EXPECT_TRUE(refused.refusal.contains(QStringLiteral("仍有当前住户")));
    EXPECT_EQ(snapshot(), before);

    // Sets the household to moved out by hand, which is all that makes the room count as empty.
    d.exec(QStringLiteral("UPDATE 业主表 SET 说明 = '迁出' WHERE ZH_ID = ?"), {household});
    const ApplyOutcome out = ApplyNewHousehold(d, QStringLiteral("新进户2025-0001"), Op);
    ASSERT_TRUE(out.applied) << out.refusal.toStdString();
    const auto h = d.queryOne(QStringLiteral("SELECT * FROM 业主表 WHERE S_ID = ? AND 说明 = '新进户'"), {room});
    ASSERT_TRUE(h);
    EXPECT_EQ(h->str(QStringLiteral("姓名")), QStringLiteral("林晓"));
    // The report gives no move-in date, so it stays NULL and is not filled with today or the
    // charging start; the nature log's date is NULL for the same reason.
    EXPECT_TRUE(h->isNull(QStringLiteral("进户日期")));
    EXPECT_EQ(h->date(QStringLiteral("开始收费日期")), QDate(2025, 5, 1));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WYDJ WHERE ZH_ID = ? AND Histroy = 0"), {h->toLong(QStringLiteral("ZH_ID"))}), 1);
    const db::Rows log = d.query(QStringLiteral("SELECT GG_SM, GG_GGRQ FROM WYXZ_GG ORDER BY ID"));
    // The former nature is written first because the room had no log, then the change to 02.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[1].str(QStringLiteral("GG_SM")), QStringLiteral("新进户房屋性质变更"));
    EXPECT_TRUE(log[1].isNull(QStringLiteral("GG_GGRQ")));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 房屋性质 FROM 室表 WHERE S_ID = ?"), {room}).toString(), QStringLiteral("02"));

    // Without a new nature the room's nature and log stay.
    const qint64 room2 = d.insert(QStringLiteral("INSERT INTO 室表 (L_ID, 室, 房屋性质, sc) VALUES (1, '102', '01', 0)"), {},
                                  QStringLiteral("S_ID"));
    // This report names neither natures nor fee standards, so only the household itself is added.
    report(QStringLiteral("新进户2025-0002"), QStringLiteral("008"), {{QStringLiteral("原业户"), QStringLiteral("赵磊")}}, room2);
    ASSERT_TRUE(ApplyNewHousehold(d, QStringLiteral("新进户2025-0002"), Op).applied);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WYXZ_GG WHERE s_ID = ?"), {room2}), 0);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 房屋性质 FROM 室表 WHERE S_ID = ?"), {room2}).toString(), QStringLiteral("01"));
}

TEST_F(LegacyApplyTest, RenameCopiesTheLatestHistoryRowOfTheHouseholdAndRoom)
{
    // Operator 0001 differs from the one applying the report, so the copy shows whether the column
    // was carried over or overwritten.
    d.exec(QStringLiteral("INSERT INTO 业主信息变更 (ZH_ID, S_ID, 说明, 姓名, 户籍所在地, CZY_ID) VALUES (?, ?, '新进户', '王建国', '上海', '0001')"),
           {household, room});
    // A later record of the same household but another room. Picking the latest by household alone
    // would copy 北京 from here.
    d.exec(QStringLiteral("INSERT INTO 业主信息变更 (ZH_ID, S_ID, 说明, 姓名, 户籍所在地) VALUES (?, ?, '新进户', '别室', '北京')"),
           {household, room + 50});
    report(QStringLiteral("业户更名2025-0001"), QStringLiteral("003"), {{QStringLiteral("新业户"), QStringLiteral("王建华")}});
    ASSERT_TRUE(ApplyRename(d, QStringLiteral("业户更名2025-0001"), Op).applied);
    const auto copy = d.queryOne(QStringLiteral("SELECT * FROM 业主信息变更 WHERE 说明 = '更名'"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->str(QStringLiteral("姓名")), QStringLiteral("王建华"));
    EXPECT_EQ(copy->str(QStringLiteral("户籍所在地")), QStringLiteral("上海"));
    // The copy keeps the operator of the row it was taken from; only the name, the reason and the
    // report number are expected to be new.
    EXPECT_EQ(copy->str(QStringLiteral("CZY_ID")), QStringLiteral("0001"));
    EXPECT_EQ(copy->str(QStringLiteral("签报文号")), QStringLiteral("业户更名2025-0001"));
    // The rename must reach the household row itself as well as the history copy.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 姓名 FROM 业主表 WHERE ZH_ID = ?"), {household}).toString(), QStringLiteral("王建华"));
}

} // namespace

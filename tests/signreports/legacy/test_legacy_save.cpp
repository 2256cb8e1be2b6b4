// Saving a legacy report: the checks in their order, the rows written in one
// transaction, and the refusals that leave nothing behind.
#include "app/fullschema.h"
#include "common/db.h"
#include "signreports/legacy/legacy_records.h"
#include "signreports/legacy/legacy_save.h"
#include "prepared.h"
#include "testdb.h"

#include <gtest/gtest.h>

using namespace signreports::legacy;

namespace {

// Checks the two stages of saving: CheckDraft looks at the draft alone, while SaveDraft also needs
// the room, the numbering rule and the approval route that SetUp stores. A test starts from the
// valid draft of draft(), changes what it wants to try and compares the refusal or the stored
// rows. Refusals come back as values, not as exceptions, so the tests read the message from the
// result.
class LegacySaveTest : public ::testing::Test {
protected:
    testsupport::TestDatabase tdb{testsupport::FullSchema()};
    db::Db d = db::main();
    // Set in SetUp to the id of the stored room; draft() depends on it, since a save is refused
    // when the room is absent.
    qint64 room = 0;

    void SetUp() override
    {
        d.transaction([&] {
            // Gives code 02 its name; a save later combines the two into the stored 原房屋性质.
            d.exec(QStringLiteral("INSERT INTO FWXZK (FWXZ_DH, FWXZ_XZ) VALUES ('02', '售后公房')"));
            room = d.insert(QStringLiteral("INSERT INTO 室表 (L_ID, 室, 房屋性质, sc) VALUES (1, '101', '02', 0)"), {},
                            QStringLiteral("S_ID"));
            d.exec(QStringLiteral("INSERT INTO 签报文号规则 (流水号位数) VALUES (4)"));
            // The counter is padded to two digits, so the approvers are 1001, 1002 and 1003 with
            // 顺序 1 to 3.
            for (int i = 1; i <= 3; ++i)
                d.exec(QStringLiteral("INSERT INTO 签报流转列表 (签报类型代号, 用户代号, 用户名, 顺序) VALUES ('004', ?, ?, ?)"),
                       {QStringLiteral("10%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("审批人%1").arg(i), i});
        });
    }

    // Returns a fresh copy that passes CheckDraft as it stands, so a refusal in a test is due to
    // that test's own change.
    LegacyDraft draft() const
    {
        LegacyDraft x;
        x.kindCode = PropertyChangeCode;
        x.reason = QStringLiteral("产权转让");
        x.oldHousehold = QStringLiteral("王一");
        x.room = room;
        x.newHousehold = QStringLiteral("李二");
        x.idCard = QStringLiteral("31010119800101123X");
        x.estateItem = QStringLiteral("01 翠湖苑");
        x.drafter = QStringLiteral("谢文");
        x.draftDate = x.purchase = x.moveIn = x.chargeStart = x.moveOut = x.changeDate = QDate(2025, 3, 1);
        // The amount lacks its second decimal and the date its leading zeros, to show that the
        // save turns such text into proper values.
        x.former = {{QStringLiteral("01 物业管理费"), QStringLiteral("12.5"), QStringLiteral("12.5"), QStringLiteral("2005-3-1")}};
        // The second line is entirely blank and is the current row, like an entry line not yet
        // filled in. It must neither block the save nor be stored.
        x.fresh = {{QStringLiteral("01 物业管理费"), QStringLiteral("15.00"), QStringLiteral("15.00")},
                   {QString(), QString(), QString()}};
        x.currentRow = 2;
        return x;
    }

    int count(const char *table) const
    {
        return d.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf8(table))).toInt();
    }

    void expectNothingWritten() const
    {
        for (const char *t : {"签报情况表", "签报业主表", "签报原收费标准情况表", "签报新收费标准情况表", "签报流转情况表"})
            EXPECT_EQ(count(t), 0) << t;
    }
};

TEST_F(LegacySaveTest, ChecksRunInOrderWithTheirMessages)
{
    struct Case { std::function<void(LegacyDraft &)> change; const char *message; bool information; };
    // The first two cases break two rules at once to prove the order: the reason is reported
    // before the households, the old household before the new. The identity card fails with 17
    // characters and with a final Y, whereas the X in draft() passes. Fee faults are put in front
    // of the good line, so that valid lines further down cannot hide them. The last two show the
    // limits of the blank line: it is refused when it is the only one, and when it is partly
    // filled.
    const Case cases[] = {
        {[](LegacyDraft &x) { x.reason.clear(); x.oldHousehold.clear(); }, "事由不能为空", false},
        {[](LegacyDraft &x) { x.oldHousehold.clear(); x.newHousehold.clear(); }, "原住户名称不能为空", false},
        {[](LegacyDraft &x) { x.newHousehold.clear(); }, "新住户名称不能为空 ", false},
        {[](LegacyDraft &x) { x.idCard = QStringLiteral("31010119800101123"); }, "身份证不符合要求", true},
        {[](LegacyDraft &x) { x.idCard = QStringLiteral("31010119800101123Y"); }, "身份证不符合要求", true},
        {[](LegacyDraft &x) { x.fresh.prepend({QString(), QStringLiteral("1"), QStringLiteral("1")}); }, "收费项目不能为空", false},
        {[](LegacyDraft &x) { x.fresh.prepend({QStringLiteral("02 保洁费"), QString(), QStringLiteral("1")}); }, "标准金额不能为空", false},
        {[](LegacyDraft &x) { x.fresh.prepend({QStringLiteral("02 保洁费"), QStringLiteral("1"), QString()}); }, "实收金额不能为空", false},
        {[](LegacyDraft &x) { x.fresh = {{QString(), QString(), QString()}}; x.currentRow = 1; }, "收费项目不能为空", false},
        {[](LegacyDraft &x) { x.fresh.last() = {QStringLiteral("02 保洁费"), QStringLiteral("3"), QString()}; }, "实收金额不能为空", false},
    };
    for (const Case &c : cases) {
        LegacyDraft x = draft();
        c.change(x);
        const auto refusal = CheckDraft(x);
        // Stops the test if nothing was refused, because the refusal is read on the next lines.
        ASSERT_TRUE(refusal) << c.message;
        EXPECT_EQ(refusal->text, QString::fromUtf8(c.message));
        // Among these cases only the identity card refusals carry the information flag.
        EXPECT_EQ(refusal->information, c.information) << c.message;
    }
    // A blank is content; an empty identity card and a trailing empty entry line pass.
    LegacyDraft x = draft();
    x.reason = QStringLiteral(" ");
    x.idCard.clear();
    EXPECT_FALSE(CheckDraft(x));
    // The refusal also names the box to return to; for a missing new household that is Text4.
    EXPECT_EQ(CheckDraft([&] { LegacyDraft y = draft(); y.newHousehold.clear(); return y; }())->focus, QStringLiteral("Text4"));
}

TEST_F(LegacySaveTest, ASaveWritesTheReportItsLineStandardsAndRoutingInOneGo)
{
    LegacyDraft x = draft();
    x.phone.clear();
    // The year is passed in and not taken from the clock, so the expected prefix 产权变更2025- holds
    // whenever the test runs.
    const SaveOutcome first = SaveDraft(d, x, QStringLiteral("1021"), 2025);
    ASSERT_FALSE(first.refused);
    EXPECT_EQ(first.number, QStringLiteral("产权变更2025-0001"));
    const auto header = d.queryOne(QStringLiteral("SELECT * FROM 签报情况表 WHERE 文号字 || 流水号 = ?"), {first.number});
    ASSERT_TRUE(header);
    EXPECT_EQ(header->str(QStringLiteral("流水号")), QStringLiteral("0001"));
    EXPECT_EQ(header->str(QStringLiteral("签报类型代号")), QStringLiteral("004"));
    EXPECT_EQ(header->str(QStringLiteral("签报类型")), QStringLiteral("产权变更"));
    EXPECT_EQ(header->str(QStringLiteral("管理处")), QStringLiteral("01 翠湖苑"));
    EXPECT_EQ(header->str(QStringLiteral("用户代号")), QStringLiteral("1021"));
    EXPECT_EQ(header->date(QStringLiteral("拟稿日期")), QDate(2025, 3, 1));
    const auto line = d.queryOne(QStringLiteral("SELECT * FROM 签报业主表 WHERE 签报文号 = ?"), {first.number});
    ASSERT_TRUE(line);
    // A phone left empty is stored as NULL, unlike the house nature further down, which is stored
    // as an empty text.
    EXPECT_TRUE(line->isNull(QStringLiteral("联系电话")));
    EXPECT_EQ(line->str(QStringLiteral("身份证")), QStringLiteral("31010119800101123X"));
    // Not part of the draft: the save reads code 02 from the room and adds its name from FWXZK.
    EXPECT_EQ(line->str(QStringLiteral("原房屋性质")), QStringLiteral("02 售后公房"));
    const qint64 lineId = line->toLong(QStringLiteral("ID"));
    const auto former = d.queryOne(QStringLiteral("SELECT * FROM 签报原收费标准情况表 WHERE 签报业主表ID = ?"), {lineId});
    ASSERT_TRUE(former);
    // The item 01 物业管理费 is divided at the blank into code 01 and name 物业管理费, which go into
    // separate columns.
    EXPECT_EQ(former->str(QStringLiteral("费用项目代号")), QStringLiteral("01"));
    EXPECT_EQ(former->str(QStringLiteral("费用项目名称")), QStringLiteral("物业管理费"));
    EXPECT_EQ(former->money(QStringLiteral("标准金额")).format(), QStringLiteral("12.50"));
    EXPECT_EQ(former->date(QStringLiteral("起收日期")), QDate(2005, 3, 1));
    // Two lines were drafted; the blank one is dropped and one remains.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报新收费标准情况表 WHERE 签报业主表ID = ?"), {lineId}).toInt(), 1);
    // The route set up for kind 004 is copied to the report, one row per approver in the same
    // order, with 日期 still NULL.
    const db::Rows route = d.query(QStringLiteral("SELECT 顺序, 用户代号, 日期 FROM 签报流转情况表 WHERE 签报文号 = ? ORDER BY 顺序"),
                                   {first.number});
    ASSERT_EQ(route.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(route[i].toInt(QStringLiteral("顺序")), i + 1);
        EXPECT_TRUE(route[i].isNull(QStringLiteral("日期")));
    }
    // The next save takes the next serial; a room without a house nature stores an empty one.
    d.exec(QStringLiteral("UPDATE 室表 SET 房屋性质 = NULL"));
    const SaveOutcome second = SaveDraft(d, draft(), QStringLiteral("1021"), 2025);
    // The first save left 0001 under this prefix, so 0002 follows.
    EXPECT_EQ(second.number, QStringLiteral("产权变更2025-0002"));
    const auto line2 = d.queryOne(QStringLiteral("SELECT 原房屋性质 FROM 签报业主表 WHERE 签报文号 = ?"), {second.number});
    ASSERT_TRUE(line2);
    EXPECT_FALSE(line2->isNull(QStringLiteral("原房屋性质")));
    EXPECT_TRUE(line2->str(QStringLiteral("原房屋性质")).isEmpty());
}

TEST_F(LegacySaveTest, RefusalsInsideTheSaveLeaveNothingBehind)
{
    // prepare changes the database and change alters the draft, so a case can break either side of
    // the save.
    struct Case { std::function<void()> prepare; std::function<void(LegacyDraft &)> change; QString message; };
    const Case cases[] = {
        {[&] { d.exec(QStringLiteral("DELETE FROM 签报流转列表")); }, [](LegacyDraft &) {}, QStringLiteral("请进行签报流程的设置")},
        {[&] { d.exec(QStringLiteral("DELETE FROM 签报文号规则")); }, [](LegacyDraft &) {}, QStringLiteral("请先设置签报文号规则")},
        {[] {}, [](LegacyDraft &x) { x.former.append({QStringLiteral("无空格"), QStringLiteral("1"), QStringLiteral("1"), QString()}); },
         QStringLiteral("收费项目“无空格”没有代号和名称")},
        {[&] {
             // One digit allows serials up to 9. With 1 to 9 taken the next would be 10, which no
             // longer fits.
             d.exec(QStringLiteral("UPDATE 签报文号规则 SET 流水号位数 = 1"));
             for (int i = 1; i <= 9; ++i)
                 d.exec(QStringLiteral("INSERT INTO 签报情况表 (文号字, 流水号) VALUES ('产权变更2025-', ?)"), {QString::number(i)});
         },
         [](LegacyDraft &) {}, QStringLiteral("“产权变更2025-”的流水号已用完1位，无法再编号")},
        // The room was deleted after it was chosen, or never existed.
        {[&] { d.exec(QStringLiteral("UPDATE 室表 SET sc = 1 WHERE S_ID = ?"), {room}); }, [](LegacyDraft &) {}, RoomGoneText()},
        {[] {}, [&](LegacyDraft &x) { x.room = room + 1000; }, RoomGoneText()},
    };
    for (const Case &c : cases) {
        // Earlier cases delete the route or the rule or fill up the serials, so the tables are
        // emptied and set up again; otherwise a case could be refused for its predecessor's
        // reason.
        d.transaction([&] {
            for (const char *t : {"签报情况表", "签报业主表", "签报原收费标准情况表", "签报新收费标准情况表", "签报流转情况表",
                                  "签报流转列表", "签报文号规则"})
                d.exec(QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(t)));
            d.exec(QStringLiteral("INSERT INTO 签报文号规则 (流水号位数) VALUES (4)"));
            d.exec(QStringLiteral("INSERT INTO 签报流转列表 (签报类型代号, 用户代号, 用户名, 顺序) VALUES ('004', '1022', '唐明', 1)"));
        });
        // Restores the room in case an earlier case marked it deleted.
        d.exec(QStringLiteral("UPDATE 室表 SET sc = 0"));
        c.prepare();
        // Counted after prepare, because the case with used-up serials adds nine headers itself. A
        // refused save must leave that count as it was, not bring it to zero.
        const int headers = count("签报情况表");
        LegacyDraft x = draft();
        c.change(x);
        const SaveOutcome out = SaveDraft(d, x, QStringLiteral("1021"), 2025);
        ASSERT_TRUE(out.refused) << c.message.toStdString();
        EXPECT_EQ(out.refused->text, c.message);
        EXPECT_EQ(count("签报情况表"), headers) << c.message.toStdString();
        // These tables were emptied at the start of the case and prepare does not fill them, so
        // any row would be a remnant of the refused save.
        for (const char *t : {"签报业主表", "签报原收费标准情况表", "签报新收费标准情况表", "签报流转情况表"})
            EXPECT_EQ(count(t), 0) << t << " " << c.message.toStdString();
    }
}

} // namespace

// Owner name-change sign-reports: checks, save, and the data processing that
// renames the room's current households.
#include "signreport_fixture.h"

#include "signreports/drafting/namechange.h"

using namespace signreports;

namespace {

// Checks an owner name change from the entry through approval to processing, each stage feeding
// the next. The valid entry built here is varied to test the checks, or saved to give a numbered
// report with one detail line. The fixture then writes the approval columns itself, and
// ProcessNameChange renames the room's current households, logs one change and ends the report. A
// report that has ended is not processed again, even when two workstations try at once.
NameChangeEntry entry(qint64 room)
{
    NameChangeEntry e;
    e.reason = U("过户");
    e.title = U("翠湖苑9栋101室  [王建国]");
    e.estate = QStringLiteral("01");
    e.drafter = U("谢文");
    e.userNo = QStringLiteral("1021");
    e.deptCategory = QStringLiteral("03");
    e.roomId = room;
    e.oldName = U("王建国");
    // Outer spaces included: the tests below expect the name to be stored and applied with them.
    e.newName = U(" 王小明 ");
    e.changeDate = QDateTime(kToday, QTime(9, 30));
    return e;
}

TEST(NameChangeRules, TheChecksComeInTheirOrder)
{
    // An empty message means the entry passes. The second case breaks reason and household
    // together and must report the reason, which fixes the order of the two. Spaces alone count as
    // blank, a line break does not, and a new name equal to the old one is accepted.
    struct Case {
        const char *what;
        std::function<void(NameChangeEntry &)> change;
        const char *message;
    } cases[] = {
        {"passes", [](NameChangeEntry &) {}, ""},
        {"blank reason first", [](NameChangeEntry &e) { e.reason = QStringLiteral("  "); e.oldName.clear(); }, "事由不能为空"},
        {"a line break is text", [](NameChangeEntry &e) { e.reason = QStringLiteral("\n"); }, ""},
        {"no estate", [](NameChangeEntry &e) { e.estate.clear(); }, "请选择管理处！"},
        {"no household", [](NameChangeEntry &e) { e.oldName.clear(); }, "请选择业户！"},
        {"blank new name", [](NameChangeEntry &e) { e.newName = QStringLiteral("   "); }, "请输入新业户姓名！"},
        {"same name", [](NameChangeEntry &e) { e.newName = e.oldName; }, ""},
    };
    for (const Case &c : cases) {
        NameChangeEntry e = entry(1);
        c.change(e);
        EXPECT_EQ(CheckNameChange(e).message, U(c.message)) << c.what;
    }
}

class NameChangeTest : public SignReportTest {
protected:
    qint64 room = 0;
    void SetUp() override
    {
        SignReportTest::SetUp();
        d.exec(QStringLiteral("INSERT INTO 系统设置表 (名称, 值) VALUES (?, ?)"), {U("更名签报字"), U("更")});
        room = d.insert(QStringLiteral("INSERT INTO 室表 (L_ID, 室) VALUES (1, '101')"), {}, QStringLiteral("S_ID"));
    }
    // The status decides what processing may touch: 新进户 is a current household, 迁出 one that has
    // left and must keep its name.
    qint64 household(const char *name, const char *status)
    {
        return d.insert(QStringLiteral("INSERT INTO 业主表 (S_ID, 姓名, 说明) VALUES (?, ?, ?)"), {room, U(name), U(status)},
                        QStringLiteral("ZH_ID"));
    }
    // Saves, then writes the approval's decision columns.
    SaveOutcome savedAndApproved()
    {
        const SaveOutcome s = SaveNameChange(d, entry(room), QString(), {}, kToday);
        // Submission, decision and consent are set together, which makes the report approved but
        // not ended, the state processing starts from.
        d.exec(QStringLiteral("UPDATE 签报情况表 SET 提交日期 = ?, 审批日期 = ?, 同意修改 = 1 WHERE ID = ?"), {kToday, kToday, s.id});
        return s;
    }
};

TEST_F(NameChangeTest, ASaveWritesTheLineAndAReSaveRewritesIt)
{
    const SaveOutcome s = SaveNameChange(d, entry(room), QString(), {}, kToday);
    ASSERT_TRUE(s.saved) << s.message.toStdString();
    EXPECT_EQ(s.number, U("更2012-00000001"));
    auto line = d.queryOne(QStringLiteral("SELECT * FROM 签报更名信息 WHERE 文号 = ?"), {s.number});
    EXPECT_EQ(line->toLong(QStringLiteral("S_ID")), room);
    EXPECT_EQ(line->str(QStringLiteral("现业户姓名")), U(" 王小明 "));
    EXPECT_EQ(line->dateTime(QStringLiteral("更改日期")), QDateTime(kToday, QTime(9, 30)));
    EXPECT_EQ(line->str(QStringLiteral("czyDH")), QStringLiteral("1021"));
    // The detailed type and the nature are not used by a name change and must stay NULL, not
    // become empty text.
    EXPECT_TRUE(d.queryOne(QStringLiteral("SELECT 1 FROM 签报情况表 WHERE ID = ? AND 类型详细 IS NULL AND 签报性质 IS NULL"),
                           {s.id}));
    NameChangeEntry e = entry(room);
    e.newName = U("王大明");
    // Passing the saved number makes this a rewrite; the empty number above asked for a new
    // report.
    ASSERT_TRUE(SaveNameChange(d, e, s.number, {}, kToday).saved);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报更名信息")).toInt(), 1);
    EXPECT_EQ(LoadNameChange(d, s.number)->newName, U("王大明"));
}

TEST_F(NameChangeTest, ProcessingRenamesEveryCurrentHouseholdAndLogsTheLowest)
{
    // Inserted first, so the lowest id in the room belongs to a household that has left; the log
    // must name the lowest among the current ones instead.
    household("张伟", "迁出");
    const qint64 first = household("王建国", "新进户");
    household("王建国（共有人）", "新进户");
    const SaveOutcome s = savedAndApproved();
    // Processing runs a day after the change date, so the two dates can be told apart: the log
    // takes kToday from the entry, the header takes the day after.
    const ProcessOutcome r = ProcessNameChange(d, s.id, U("谢文"), kToday.addDays(1));
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_EQ(r.message, U("自动修改处理成功！"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 业主表 WHERE 姓名 = ?"), {U(" 王小明 ")}).toInt(), 2);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 姓名 FROM 业主表 WHERE 说明 = ?"), {U("迁出")}).toString(), U("张伟"));
    auto log = d.query(QStringLiteral("SELECT * FROM 业主信息变更"));
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].toLong(QStringLiteral("ZH_ID")), first);
    EXPECT_EQ(log[0].str(QStringLiteral("说明")), U("更名"));
    EXPECT_EQ(log[0].str(QStringLiteral("签报文号")), s.number);
    EXPECT_EQ(log[0].str(QStringLiteral("姓名")), U(" 王小明 "));
    EXPECT_EQ(log[0].date(QStringLiteral("变更日期")), kToday);
    EXPECT_TRUE(log[0].isNull(QStringLiteral("CZY_ID")));
    auto h = d.queryOne(QStringLiteral("SELECT * FROM 签报情况表 WHERE ID = ?"), {s.id});
    EXPECT_EQ(h->toInt(QStringLiteral("结束")), 1);
    EXPECT_EQ(h->str(QStringLiteral("处理人")), U("谢文"));
    EXPECT_EQ(h->date(QStringLiteral("数据修改日期")), kToday.addDays(1));
    // Once processed, never again.
    EXPECT_FALSE(ProcessNameChange(d, s.id, U("谢文"), kToday).done);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 业主信息变更")).toInt(), 1);
}

TEST_F(NameChangeTest, ARoomWithoutACurrentHouseholdIsRefusedAndTheReportStaysOpen)
{
    household("张伟", "迁出");
    const SaveOutcome s = savedAndApproved();
    const ProcessOutcome r = ProcessNameChange(d, s.id, U("谢文"), kToday);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, NoCurrentHouseholdMessage());
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 结束 FROM 签报情况表 WHERE ID = ?"), {s.id}).toInt(), 0);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 业主信息变更")).toInt(), 0);
}

TEST_F(NameChangeTest, TwoWorkstationsProcessingOneReportApplyItOnce)
{
    household("王建国", "新进户");
    const SaveOutcome s = savedAndApproved();
    std::atomic<int> done{0};
    Race(tdb, QStringLiteral("rename"), [&](const db::Db &conn, int i) {
        // Nothing is caught here: the second workstation is expected to return with done false,
        // not to throw.
        if (ProcessNameChange(conn, s.id, U("谢文"), kToday).done)
            ++done;
    });
    EXPECT_EQ(done.load(), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 业主信息变更")).toInt(), 1);
}

} // namespace

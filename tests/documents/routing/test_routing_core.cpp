// The statement batch and the seal step shared by the desk and the drafting
// send, and the kind tables' demo rows.
#include "documents/core/routing_batch.h"
#include "documents/core/routing_seal.h"
#include "app/fullschema.h"
#include "app/demo.h"
#include "scripted_dialogs.h"
#include "prepared.h"
#include "testdb.h"

#include <gtest/gtest.h>

using namespace documents;

namespace {

// Each test gets its own instance and with it a new database. The time is fixed so that a stored
// 送达时间 can be compared exactly.
class RoutingCore : public ::testing::Test {
protected:
    testsupport::TestDatabase tdb{testsupport::FullSchema()};
    db::Db db = tdb.db();
    ScriptedDialogs dialogs;
    QDateTime now = QDateTime(QDate(2025, 3, 4), QTime(9, 30, 0));

    // The condition is appended to the SQL as it stands, so it must be a complete expression; the
    // default matches every row.
    qint64 count(const QString &where = QStringLiteral("1 = 1"))
    {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件流转情况 WHERE ") + where).toLongLong();
    }
    void addSeal(const QString &no, const QString &name, const QString &post, bool voided)
    {
        db.exec(QStringLiteral("INSERT INTO XZ印章设置 (编号, 名称, 文件, 部门, 岗位, 作废日期) VALUES (?, ?, ?, '1001', ?, ?)"),
                {no, name, QByteArray("PNG"), post, voided ? QVariant(QDate(2024, 1, 1)) : QVariant()});
    }
};

// The middle statement names a table that does not exist. A count of 0 afterwards shows both that
// the first insert was rolled back and that the third left nothing behind.
TEST_F(RoutingCore, BatchRunsInOrderAndRollsBackOnFailure)
{
    RoutingBatch b;
    b.add(QStringLiteral("INSERT INTO XZ文件流转情况 (文件ID, 岗位, 顺序) VALUES (?, ?, 1)"), {7, QStringLiteral("P001")});
    b.add(QStringLiteral("INSERT INTO no_such_table (x) VALUES (1)"));
    b.add(QStringLiteral("INSERT INTO XZ文件流转情况 (文件ID, 岗位, 顺序) VALUES (?, ?, 2)"), {7, QStringLiteral("P002")});
    EXPECT_FALSE(b.run(db));
    EXPECT_EQ(count(), 0);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("|")));
    EXPECT_TRUE(dialogs.lastText().endsWith(QStringLiteral("\r\n请重新按[同意]或[确定]按钮")));
    EXPECT_EQ(b.size(), 3); // the batch keeps its statements

    // Without the reset the failing statement would still be in the batch and the second run would
    // fail like the first.
    b.reset();
    b.add(QString()); // an empty text leaves the slot free for the next one
    b.add(QStringLiteral("INSERT INTO XZ文件流转情况 (文件ID, 岗位, 顺序) VALUES (?, ?, 1)"), {7, QStringLiteral("P001")});
    // The step only has a row to change if it runs after the insert queued before it. 顺序 goes from
    // 1 to 5, so finding one row with 5 proves the order.
    b.addStep([](const db::Db &d) {
        d.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 顺序 = 5 WHERE 文件ID = 7"));
    });
    // The empty text is not counted: the insert and the step make 2.
    EXPECT_EQ(b.size(), 2);
    EXPECT_TRUE(b.run(db));
    EXPECT_EQ(count(QStringLiteral("顺序 = 5")), 1);
}

TEST_F(RoutingCore, RoutingRowFlagsDefaultToZero)
{
    // Only two columns are given, so the values read back are the schema's own defaults. 附加顺序 has
    // to stay NULL, unlike the flags, which become 0.
    db.exec(QStringLiteral("INSERT INTO XZ文件流转情况 (文件ID, 岗位) VALUES (1, 'P001')"));
    const auto r = db.queryOne(QStringLiteral("SELECT 是否查阅, 盖章环节, 是否同意, 拒绝盖章, 公开, 统一回复, 附加顺序 FROM XZ文件流转情况"));
    ASSERT_TRUE(r);
    for (const char *c : {"是否查阅", "盖章环节", "是否同意", "拒绝盖章", "公开", "统一回复"})
        EXPECT_EQ(r->value(QString::fromUtf8(c)).toInt(), 0) << c;
    EXPECT_TRUE(r->isNull(QStringLiteral("附加顺序")));
}

TEST_F(RoutingCore, SealStepTakesTheSealInUse)
{
    // Two seals share one name but belong to different posts, so the post in the resulting row
    // tells which seal was picked: P008 for the voided one, P004 for the one in use.
    addSeal(QStringLiteral("OLD"), QStringLiteral("公章"), QStringLiteral("P008"), true);
    addSeal(QStringLiteral("NEW"), QStringLiteral("公章"), QStringLiteral("P004"), false);
    RoutingBatch b;
    EXPECT_EQ(SetSealStep(db, b, 42, QStringLiteral("公章"), false, now), SealStepOutcome::Added);
    // The seal row is queued in the batch, so it can be read only once the batch has run.
    ASSERT_TRUE(b.run(db));
    const auto r = db.queryOne(QStringLiteral("SELECT 岗位, 顺序, 是否主送, 是否查阅, 盖章环节, 送达时间, 回复日期 FROM XZ文件流转情况"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->str(QStringLiteral("岗位")), QStringLiteral("P004"));
    // A seal step carries the step number -1, which keeps it apart from the numbered path steps.
    EXPECT_EQ(r->toInt(QStringLiteral("顺序")), -1);
    EXPECT_EQ(r->toInt(QStringLiteral("是否主送")), 1);
    EXPECT_EQ(r->toInt(QStringLiteral("盖章环节")), 1);
    EXPECT_EQ(r->dateTime(QStringLiteral("送达时间")), now);
    EXPECT_TRUE(r->isNull(QStringLiteral("回复日期")));
    EXPECT_TRUE(HasSealRow(db, 42));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // Stamping still finds a voided seal when nothing else is left.
    EXPECT_EQ(FindSealAny(db, QStringLiteral("公章"))->number, QStringLiteral("NEW"));
}

TEST_F(RoutingCore, MissingSealStopsSendingAndAsksWhenApproving)
{
    addSeal(QStringLiteral("OLD"), QStringLiteral("旧章"), QStringLiteral("P008"), true);
    RoutingBatch b;
    // With true as the fifth argument a missing seal is reported and nothing is asked. With false,
    // as further down, the user gets a Yes/No question instead.
    EXPECT_EQ(SetSealStep(db, b, 1, QStringLiteral("旧章"), true, now), SealStepOutcome::None);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("你所要加盖的旧章印章未找到，可能已经被终止使用了，暂不能发送，请修改印章设置"));

    // The answers are used in order: No gives Wait on the first call, and Yes gives None on the
    // second, meaning that the work goes on without a seal step.
    dialogs.answers = {ui::vbNo, ui::vbYes};
    EXPECT_EQ(SetSealStep(db, b, 1, QStringLiteral("旧章"), false, now), SealStepOutcome::Wait);
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("文件要加盖的旧章印章未找到")));
    EXPECT_EQ(dialogs.messages.last().buttons(), ui::vbYesNo);
    EXPECT_EQ(SetSealStep(db, b, 1, QStringLiteral("旧章"), false, now), SealStepOutcome::None);
    // None of the three calls may have queued a statement, whichever outcome it returned.
    EXPECT_TRUE(b.isEmpty());
    // The voided seal is still found by FindSealAny, although SetSealStep treated it as missing.
    EXPECT_EQ(FindSealAny(db, QStringLiteral("旧章"))->voided, true);
}

TEST_F(RoutingCore, DemoHasKindsRulesSealsAndSettings)
{
    app::FillDemoData(db);
    // The join counts only the document kinds that have a numbering rule, so kinds without one do
    // not help to reach the limit.
    EXPECT_GT(db.scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件名称 n JOIN 编码规则 r ON r.编号 = n.文件编号")).toInt(), 5);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM XZ印章设置 WHERE 作废日期 IS NOT NULL")).toInt(), 1);
    const auto seal = FindSealInUse(db, QStringLiteral("公司公章"));
    ASSERT_TRUE(seal);
    // The seal in use must come with a picture, since stamping needs one to store with the
    // document.
    EXPECT_FALSE(SealPicture(db, seal->id).isEmpty());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 值 FROM 系统设置表 WHERE 名称 = '文件撤回'")).toString(), QStringLiteral("1"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Value FROM SystemSetup WHERE Code = '自定义文件'")).toString(), QStringLiteral("是"));
}

} // namespace

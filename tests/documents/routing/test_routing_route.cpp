// A document's route on the desk: the review-status and routing-steps
// listings as different users see them, and editing the steps.
#include "routing_fixture.h"

#include "documents/routing/routing_grids.h"
#include "documents/routing/routing_steps.h"
#include "platform/flexgrid.h"

using namespace documents::routing;
using routingtest::DocFields;

namespace {

// Seeds a department, posts and staff, then checks what the review-status and routing-steps
// listings show and how adding and deleting steps changes the stored route. A route lives in two
// tables: addPath fills the planned steps in XZ文件流转路径, deliver the rows already sent in XZ文件流转情况,
// and the steps listing draws on both. The tests set up these rows, call the routing functions for
// a chosen user and compare the listings or the tables. Answers to confirmation questions are
// queued in dialogs before the call that may ask.
class Route : public routingtest::RoutingFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the inserts below need its database.
        RoutingFixture::SetUp();
        db.exec(QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('1001', '办公室')"));
        // P101 and P102 share the holder 2001, so one user can meet two steps of a route. P999 has
        // no holder: its empty string is turned into NULL below, which makes it the vacant post of
        // these tests.
        for (const auto &p : {std::pair{"P101", "2001"}, {"P102", "2001"}, {"P201", "2002"}, {"P301", "2003"}, {"P900", "2009"}, {"P999", ""}}) {
            const QString holder = QString::fromUtf8(p.second);
            // Post names are 岗 followed by the code, so the listings are expected to show, for
            // instance, 岗P201 with the holder 乙.
            db.exec(QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES (?, ?, '1001', ?)"),
                    {QString::fromUtf8(p.first), QStringLiteral("岗") + QString::fromUtf8(p.first), holder.isEmpty() ? QVariant() : QVariant(holder)});
        }
        for (const auto &e : {std::pair{"2001", "甲"}, {"2002", "乙"}, {"2003", "丙"}, {"2009", "章"}})
            db.exec(QStringLiteral("INSERT INTO 员工档案 (工号, 姓名) VALUES (?, ?)"), {QString::fromUtf8(e.first), QString::fromUtf8(e.second)});
    }
    RouteViewer viewer(const Approver &a, const QString &sessionPost = QString()) { return {a.posts, a.jobNo, sessionPost}; }
    QStringList posts(const QList<ReviewStatusRow> &rows)
    {
        QStringList out;
        for (const auto &r : rows)
            out << r.post;
        return out;
    }
};

// One fixture seen by the adder, the post holder, a unified-reply holder and
// a stranger: non-public auxiliary steps are shown only to those concerned.
TEST_F(Route, ListingRulesByViewer)
{
    // One main step and three auxiliary ones, all at step 1. The fifth argument of deliver becomes
    // the second half of the number shown, giving 1-1 for P301, 1-2 for P201 and 1-3 for P999.
    const qint64 doc = makeDocument({});
    deliver(doc, QStringLiteral("P101"), 1);                                // A's main step
    deliver(doc, QStringLiteral("P301"), 1, 1, 1, userA.jobNo);             // added by A, private
    const qint64 unified = deliver(doc, QStringLiteral("P201"), 1, 1, 2, userA.jobNo); // added by A, unified reply
    db.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 统一回复 = 1 WHERE UniqueID = ?"), {unified});
    const qint64 open = deliver(doc, QStringLiteral("P999"), 1, 1, 3, QStringLiteral("2008"));
    db.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 公开 = 1 WHERE UniqueID = ?"), {open});

    const Approver stranger{QStringLiteral("2100"), QStringLiteral("路人"), {QStringLiteral("P500")}};
    // The review field holds the posts expected in the review grid, the steps field the numbers
    // expected in the steps grid, both in display order.
    struct Case { const char *who; Approver a; QStringList review; QStringList steps; };
    // P101 is the main step and P999 is public, so both appear for each viewer. Auxiliary steps of
    // the same main step are listed from the highest number down, with the main step last.
    const QList<Case> cases = {
        {"adder", userA, {"P999", "P201", "P301", "P101"}, {"1-3", "1-2", "1-1", "1"}},
        // C holds the private step P301 at step 1, so also sees the unified group;
        // the steps grid has no post test.
        {"post holder", userC, {"P999", "P201", "P301", "P101"}, {"1-3", "1-2", "1"}},
        {"unified-reply holder", userB, {"P999", "P201", "P101"}, {"1-3", "1-2", "1"}},
        {"stranger", stranger, {"P999", "P101"}, {"1-3", "1"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(posts(ReviewStatusRows(db, doc, ReviewGrid::Processing, viewer(c.a))), c.review) << c.who;
        QStringList numbers;
        for (const auto &s : RouteStepRows(db, doc, viewer(c.a)).rows)
            numbers << s.number;
        EXPECT_EQ(numbers, c.steps) << c.who;
    }
    // Opened at a seal step, every unified-reply row is listed.
    EXPECT_TRUE(posts(ReviewStatusRows(db, doc, ReviewGrid::Processing, viewer(stranger), true)).contains(QStringLiteral("P201")));
}

TEST_F(Route, ReviewStatusTexts)
{
    addSeal(QStringLiteral("YZ9"), QStringLiteral("公章"));
    DocFields s;
    // The document refers to its seal by the name given to addSeal, not by its code.
    s.seal = QStringLiteral("公章");
    const qint64 doc = makeDocument(s);
    deliver(doc, QStringLiteral("P101"), 1, 1);
    deliver(doc, QStringLiteral("P999"), 1, 0);
    // Two rows were delivered and this approval adds the seal row, hence three below.
    ASSERT_EQ(Approve(db, userA, req(doc, QStringLiteral("可以"))), Outcome::Done); // seal step follows
    auto rows = ReviewStatusRows(db, doc, ReviewGrid::ReadOnly, viewer(userB));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].opinion, QStringLiteral("尚未盖章")); // the seal step comes first
    // Only the end of the reader's text and the presence of a line break are checked; what
    // precedes them is left open.
    EXPECT_TRUE(rows[1].reader.endsWith(QStringLiteral("办公室 岗P101 甲")));
    EXPECT_TRUE(rows[1].reader.contains(QStringLiteral("\r\n")));
    EXPECT_EQ(rows[1].opinion, QStringLiteral("可以"));
    EXPECT_EQ(rows[2].opinion, QStringLiteral("待阅处"));
    // P999 has no holder, so 空 stands where the name would be.
    EXPECT_TRUE(rows[2].reader.endsWith(QStringLiteral(" 空")));
    ASSERT_EQ(Approve(db, keeper, req(doc, QStringLiteral("盖"))), Outcome::Done);
    rows = ReviewStatusRows(db, doc, ReviewGrid::ReadOnly, viewer(userB));
    // The keeper's own words come first and the fixed text follows after a blank, replacing the
    // pending text seen before.
    EXPECT_EQ(rows[0].opinion, QStringLiteral("盖 已经盖章"));

    platform::FlexGrid grid;
    grid.setCols(5);
    FillReviewStatusGrid(&grid, ReviewStatusRows(db, doc, ReviewGrid::Processing, viewer(userA)), true);
    // Three result rows and one heading row. Grid row 1 is therefore the seal step and row 2 the
    // approval by 甲.
    EXPECT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.TextMatrix(2, 2), QStringLiteral("可以"));
    // CellBackColor reads the current cell, so row and column must be set first. The cell chosen
    // is the reader cell of P101, a post of the viewer.
    grid.setRow(2);
    grid.setCol(1);
    EXPECT_EQ(grid.CellBackColor(), OwnPostColour());
}

TEST_F(Route, StepsGridListsUnreachedStepsOfMultiStageOnly)
{
    const qint64 multi = makeDocument({});
    // Gives P101, P201 and P301 at steps 1, 2 and 3.
    for (int i = 1; i <= 3; ++i)
        addPath(multi, QStringLiteral("P%1").arg(100 * i + 1), i);
    deliver(multi, QStringLiteral("P101"), 1);
    auto steps = RouteStepRows(db, multi, viewer(userA));
    ASSERT_EQ(steps.rows.size(), 3);
    // Only step 1 was delivered; steps 2 and 3 come from the planned path and are marked as not
    // yet reached.
    EXPECT_EQ(steps.rows[1].ended, QStringLiteral("还未流转"));
    EXPECT_EQ(steps.rows[1].post, QStringLiteral("P201 岗P201(乙)"));
    EXPECT_TRUE(steps.addVisible);
    EXPECT_EQ(steps.ownStep, 1);
    // The number offered for a new step is one past the last planned one, 3 + 1.
    EXPECT_EQ(steps.offeredNumber, QStringLiteral("4"));

    // Nothing delivered yet: the threshold is 0, every path step listed.
    const qint64 fresh = makeDocument({});
    addPath(fresh, QStringLiteral("P101"), 1);
    EXPECT_EQ(RouteStepRows(db, fresh, viewer(userA)).rows.size(), 1);

    const qint64 single = makeDocument({QStringLiteral("单级")});
    addPath(single, QStringLiteral("P101"), 0);
    addPath(single, QStringLiteral("P201"), 0);
    deliver(single, QStringLiteral("P101"), 0);
    deliver(single, QStringLiteral("P201"), 0);
    steps = RouteStepRows(db, single, viewer(userA));
    // Both posts are in the path and delivered as well, yet there are two rows and not four: a
    // single-stage document does not list its path steps a second time.
    EXPECT_EQ(steps.rows.size(), 2);
    // All steps of a single-stage document share the number 0, so 0 is offered and cannot be
    // changed.
    EXPECT_EQ(steps.offeredNumber, QStringLiteral("0"));
    EXPECT_TRUE(steps.numberLocked);
}

TEST_F(Route, PositionsAreWholeNumbersInRange)
{
    const qint64 doc = makeDocument({});
    for (int i = 1; i <= 5; ++i)
        addPath(doc, QStringLiteral("P301"), i);
    deliver(doc, QStringLiteral("P101"), 1);
    deliver(doc, QStringLiteral("P102"), 2);
    // With P101 answered, the route stands at P102 on step 2. The lowest position allowed is then
    // 2 + 1 = 3 and the highest 5 + 1 = 6, one past the end of the path.
    db.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 回复日期 = 送达时间 WHERE 岗位 = 'P101'"));
    AddStepsInput in;
    in.documentId = doc;
    in.posts = {{QStringLiteral("1001"), QStringLiteral("P201")}};
    // The first four are not plain whole numbers of zero or more; 2 and 7 lie just outside the
    // range on either side. All of them must give the same message and insert nothing, or the path
    // checked below would differ.
    for (const char *bad : {"5 OR 1=1", "3.5", "", "-1", "2", "7"}) {
        in.positionText = QString::fromUtf8(bad);
        dialogs.answers = {ui::vbYes};
        EXPECT_FALSE(AddSteps(db, userA, in)) << bad;
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("添加环节序号只能在(3 到 6 之间数字)")) << bad;
    }
    in.positionText = QStringLiteral("3");
    dialogs.answers = {ui::vbYes};
    EXPECT_TRUE(AddSteps(db, userA, in));
    QStringList path;
    for (const auto &r : db.query(QStringLiteral("SELECT 岗位, 顺序 FROM XZ文件流转路径 WHERE 文件ID = ? ORDER BY 顺序"), {doc}))
        path << r.str(QStringLiteral("岗位")) + QLatin1Char(':') + QString::number(r.toInt(QStringLiteral("顺序")));
    // P201 takes position 3 and the former steps 3, 4 and 5 move up by one to make room.
    EXPECT_EQ(path, (QStringList{"P301:1", "P301:2", "P201:3", "P301:4", "P301:5", "P301:6"}));

    in.posts = {{QString(), QString()}};
    EXPECT_FALSE(AddSteps(db, userA, in)); // "确定" with no post chosen
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请先选择要添加的岗位"));
    // Without a pending main step nothing can be added.
    in.posts = {{QStringLiteral("1001"), QStringLiteral("P201")}};
    // P301 stands only in the planned path and was not delivered, so userC has no step to attach
    // an auxiliary one to.
    in.auxiliary = true;
    EXPECT_FALSE(AddSteps(db, userC, in));
}

TEST_F(Route, AuxiliaryAndCustomPathSteps)
{
    const qint64 doc = makeDocument({});
    for (int i = 1; i <= 5; ++i)
        addPath(doc, QStringLiteral("P301"), i);
    deliver(doc, QStringLiteral("P101"), 2);
    AddStepsInput in;
    in.documentId = doc;
    in.auxiliary = true;
    in.posts = {{QStringLiteral("1001"), QStringLiteral("P201")}};
    // No position is given: an auxiliary step hangs on the user's own step 2 and takes the next
    // free number there, 1 for the first call and 2 for the second.
    EXPECT_TRUE(AddSteps(db, userA, in));
    EXPECT_TRUE(AddSteps(db, userA, in));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT MAX(附加顺序) FROM XZ文件流转情况 WHERE 文件ID = ? AND 顺序 = 2"), {doc}).toInt(), 2);

    const qint64 pathId = db.insert(QStringLiteral("INSERT INTO XZ自定义流转路径设置 (工号, 路径名称) VALUES (?, '我的路径')"), {userA.jobNo});
    db.exec(QStringLiteral("INSERT INTO XZ自定义流转路径详细 (LJID, 序号, 部门编号, 岗位编号) VALUES (?, 1, '1001', 'P201'), (?, 2, '1001', 'P999')"),
            {pathId, pathId});
    EXPECT_EQ(OwnCustomPaths(db, userA.jobNo).size(), 1);
    // A custom path is listed only for the staff number it was saved under.
    EXPECT_TRUE(OwnCustomPaths(db, userB.jobNo).isEmpty());
    // A path id of 0 means none was chosen, and this is refused with its own message.
    EXPECT_FALSE(InsertCustomPath(db, userA, {}, 0));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请确定自定义流程"));
    AddStepsInput c;
    c.documentId = doc;
    c.positionText = QStringLiteral("3");
    dialogs.answers = {ui::vbYes};
    EXPECT_TRUE(InsertCustomPath(db, userA, c, pathId));
    QStringList path;
    for (const auto &r : db.query(QStringLiteral("SELECT 岗位, 顺序 FROM XZ文件流转路径 WHERE 文件ID = ? ORDER BY 顺序"), {doc}))
        path << r.str(QStringLiteral("岗位")) + QLatin1Char(':') + QString::number(r.toInt(QStringLiteral("顺序")));
    // The two posts of the custom path take 3 and 4. The former steps 3, 4 and 5 move up by three
    // to 6, 7 and 8, so number 5 stays unused; their order is what matters to the route.
    EXPECT_EQ(path, (QStringList{"P301:1", "P301:2", "P201:3", "P999:4", "P301:6", "P301:7", "P301:8"}));
}

TEST_F(Route, DeletionTakesTheRowFromItsOwnTable)
{
    const qint64 doc = makeDocument({});
    addPath(doc, QStringLiteral("P301"), 3);
    deliver(doc, QStringLiteral("P101"), 2);
    AddStepsInput in;
    in.documentId = doc;
    in.posts = {{QStringLiteral("1001"), QStringLiteral("P201")}};
    // The route stands at step 2, so 3 is the lowest position allowed. The insertion pushes P301
    // from 3 to 4.
    in.positionText = QStringLiteral("3");
    dialogs.answers = {ui::vbYes};
    ASSERT_TRUE(AddSteps(db, userA, in));
    in.auxiliary = true;
    ASSERT_TRUE(AddSteps(db, userA, in));

    auto steps = RouteStepRows(db, doc, viewer(userA)).rows;
    // rows: 2-1 (aux, routing), 2 (own, routing), 3 (path, inserted by A), 4 (path, no adder)
    ASSERT_EQ(steps.size(), 4);
    // Yes is queued here too, so the refusal comes from the missing adder and not from the answer.
    dialogs.answers = {ui::vbYes};
    EXPECT_FALSE(DeleteStep(db, userA, doc, steps[3]));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("这个审阅环节不是你所添加的环节，不能删除"));
    dialogs.answers = {ui::vbYes};
    EXPECT_TRUE(DeleteStep(db, userA, doc, steps[2]));
    // Of the two planned steps only P301 is left, so the row was taken from the path table and no
    // other was touched.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件流转路径 WHERE 文件ID = ?"), {doc}).toInt(), 1);
    dialogs.answers = {ui::vbYes};
    // The list was read before the first deletion; its entries can still be used because each
    // identifies its own row.
    EXPECT_TRUE(DeleteStep(db, userA, doc, steps[0]));
    EXPECT_EQ(rows(doc), QStringList{"P101:2:P"});
    // P301 keeps the number 4 it was pushed to, so the next one offered is 5; the freed number 3
    // is not closed up.
    EXPECT_EQ(DefaultStepPosition(db, doc), QStringLiteral("5"));
}

} // namespace

// The read-only view on the desk with the routing procedures behind it:
// documents opened from the outbox, reviewed, query and look-back lists get
// their links by the rules, and 文件撤回, 重新审阅 and the result-change
// panel, clicked as a user clicks them, write the database.
#include "views_fixture.h"

#include "documents/routing/routing_grids.h"
#include "documents/routing/routing_open.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

using namespace documents;
using namespace documents::desk;
using routingtest::Views;

namespace {

// The link is offered unless the setting is "1" and a step has already answered. A missing row and
// "0" both leave withdrawal open even after an answer, while {"1", true} hides the link and ends
// that pass before any click.
TEST_F(Views, WithdrawalLinkFollowsTheSettingAndWithdrawsWhenClicked)
{
    struct Case {
        const char *setting; // '文件撤回' value, nullptr: no row
        bool answered;
        bool linkShown;
    };
    const Case cases[] = {{nullptr, true, true}, {"0", true, true}, {"1", false, true}, {"1", true, false}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        // The database lives through the whole loop, so the setting left by the previous case has
        // to go before this one adds its own row or deliberately adds none.
        db().exec(u8("DELETE FROM 系统设置表 WHERE 名称 = '文件撤回'"));
        if (c.setting)
            db().exec(u8("INSERT INTO 系统设置表 (名称, 值) VALUES ('文件撤回', ?)"), {QString::fromUtf8(c.setting)});
        // Documents of earlier passes stay in the lists and rows are found by exact title, so the
        // counter gives each pass its own title, 撤回测试文件1 to 撤回测试文件4.
        const QString title = u8("撤回测试文件") + QString::number(++n);
        const qint64 doc = makeDoc(title, u8("多级"), true);
        // Step 1 varies with the case and its id is kept, because after the withdrawal its
        // survival depends on whether it was answered. Step 2 is pending in each case, so there is
        // something to remove.
        const qint64 done = row(doc, otherPost, 1, c.answered);
        row(doc, QStringLiteral("P003"), 2, false);
        desk->发件箱刷新();
        open(DeskList::Sent, title);
        ASSERT_EQ(desk->readOnlyLinks().withdrawShown, c.linkShown);
        EXPECT_FALSE(desk->readOnlyLinks().reReviewShown);
        if (!c.linkShown)
            continue;
        // Clearing the log first makes lastText() below refer to this click and not to a box from
        // an earlier pass.
        dialogs.clear();
        dialogs.answers = {ui::vbYes};
        // Label index -2 is the withdrawal link. The click goes through the confirmation box,
        // which takes the scripted Yes.
        link(-2)->click();
        const db::Row d = *db().queryOne(u8("SELECT 撤销, 是否结束, 撤销日期, 结束日期 FROM XZ文件记录 WHERE UniqueID = ?"), {doc});
        EXPECT_EQ(d.toInt(QStringLiteral("撤销")), 1) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(d.toInt(u8("是否结束")), 1);
        EXPECT_FALSE(d.isNull(u8("撤销日期")));
        // Pending rows are those without 回复日期. With step 1 answered one row survives, and with it
        // unanswered both are gone.
        EXPECT_EQ(count(u8("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ? AND 回复日期 IS NULL"), {doc}), 0);
        // Answered rows stay, pending ones go.
        EXPECT_EQ(count(u8("SELECT COUNT(*) FROM XZ文件流转情况 WHERE UniqueID = ?"), {done}), c.answered ? 1 : 0);
        EXPECT_EQ(dialogs.lastText(), u8("《") + title + u8("》这个文件已撤销"));
        // Picture11 is the panel that open() found in front, so a successful withdrawal also
        // closes the view.
        EXPECT_FALSE(desk->panel(QStringLiteral("Picture11"))->isVisible());
    }
}

// Two ways for a click to change nothing: the user answers No, or the document has ended since the
// view was opened. The same open view serves both halves, so the link must still work after the
// No.
TEST_F(Views, WithdrawalAnsweredNoOrStaleWritesNothing)
{
    const QString title = u8("撤回取消文件");
    const qint64 doc = makeDoc(title, u8("多级"), true);
    row(doc, otherPost, 1, false);
    desk->发件箱刷新();
    open(DeskList::Sent, title);
    ASSERT_TRUE(desk->readOnlyLinks().withdrawShown);
    dialogs.answers = {ui::vbNo};
    link(-2)->click();
    EXPECT_EQ(count(u8("SELECT COUNT(*) FROM XZ文件记录 WHERE UniqueID = ? AND 撤销日期 IS NULL"), {doc}), 1);
    // The document ended elsewhere while the view stood open.
    db().exec(u8("UPDATE XZ文件记录 SET 是否结束 = 1 WHERE UniqueID = ?"), {doc});
    // Yes is scripted here so that the confirmation can't be what stops the write. The row stays
    // as it was because the click looks at the stored state again.
    dialogs.answers = {ui::vbYes};
    link(-2)->click();
    EXPECT_EQ(count(u8("SELECT COUNT(*) FROM XZ文件记录 WHERE UniqueID = ? AND 撤销日期 IS NULL"), {doc}), 1);
    // The pending step must survive too. Checking the document row alone would miss a withdrawal
    // that stopped halfway.
    EXPECT_EQ(count(u8("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ? AND 回复日期 IS NULL"), {doc}), 1);
}

// The link is decided when the document is opened, and the rule is applied again when the link is
// clicked. The test moves the database between those two moments, then reopens the document from
// both lists to see the link gone.
TEST_F(Views, QueryOutboxScopeAppliesTheOutboxWithdrawalRule)
{
    // The restriction is on and a step has answered: neither the all-files
    // list nor the query list's outbox scope offers the withdrawal.
    db().exec(u8("INSERT INTO 系统设置表 (名称, 值) VALUES ('文件撤回', '1')"));
    const QString title = u8("查询撤回受限文件");
    const qint64 doc = makeDoc(title, u8("多级"), true);
    // This id lets the test answer precisely step 1 later, behind the back of the open view.
    const qint64 first = row(doc, otherPost, 1, false);
    row(doc, QStringLiteral("P003"), 2, false);
    DocumentQueryCondition c;
    c.titleContains = title;
    desk->查询文件列表(QueryScope::Outbox, c);
    open(DeskList::Query, title);
    ASSERT_TRUE(desk->readOnlyLinks().withdrawShown); // nothing answered yet
    // A step answers while the view stands open: the click re-checks and refuses.
    db().exec(u8("UPDATE XZ文件流转情况 SET 回复日期 = CURRENT_TIMESTAMP WHERE UniqueID = ?"), {first});
    dialogs.clear();
    dialogs.answers = {ui::vbYes};
    link(-2)->click();
    EXPECT_EQ(dialogs.lastText(), u8("这个文件已经有人审批过了，不能再撤回。"));
    EXPECT_EQ(count(u8("SELECT COUNT(*) FROM XZ文件记录 WHERE UniqueID = ? AND 撤销日期 IS NULL"), {doc}), 1);
    // Two rows, the answered one and the pending one, show that the refusal came before any
    // deletion.
    EXPECT_EQ(count(u8("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ?"), {doc}), 2);
    // The list is queried again before reopening, so the second opening starts from a fresh row
    // and not from the one read before the answer.
    desk->查询文件列表(QueryScope::Outbox, c);
    open(DeskList::Query, title);
    EXPECT_FALSE(desk->readOnlyLinks().withdrawShown);
    desk->发件箱刷新();
    open(DeskList::Sent, title);
    EXPECT_FALSE(desk->readOnlyLinks().withdrawShown);
}

// Opening a document from the outbox scope stamps 查阅日期 once. The second opening must leave the
// first stamp alone, and the withdrawal from this list is then carried out under the tag 查询.
TEST_F(Views, QueryOutboxScopeOffersWithdrawalAndRecordsTheFirstLook)
{
    // The restriction is on, nothing answered yet: the query list's outbox
    // scope offers the withdrawal.
    db().exec(u8("INSERT INTO 系统设置表 (名称, 值) VALUES ('文件撤回', '1')"));
    const QString title = u8("查询撤回文件");
    const qint64 doc = makeDoc(title, u8("多级"), true);
    row(doc, otherPost, 1, false);
    row(doc, QStringLiteral("P003"), 2, false);

    DocumentQueryCondition c;
    c.titleContains = title;
    desk->查询文件列表(QueryScope::Outbox, c);
    open(DeskList::Query, title);
    ReadOnlyLinks links = desk->readOnlyLinks();
    EXPECT_TRUE(links.withdrawShown);
    EXPECT_EQ(links.withdrawTag, u8("查询"));
    EXPECT_FALSE(links.reReviewShown);
    // makeDoc doesn't fill 查阅日期, so a value here comes from the opening just above. It is kept to
    // compare with the value after the second opening.
    const QVariant looked = db().scalar(u8("SELECT 查阅日期 FROM XZ文件记录 WHERE UniqueID = ?"), {doc});
    ASSERT_FALSE(looked.isNull());
    open(DeskList::Query, title);
    EXPECT_EQ(db().scalar(u8("SELECT 查阅日期 FROM XZ文件记录 WHERE UniqueID = ?"), {doc}).toDateTime(), looked.toDateTime());

    dialogs.answers = {ui::vbYes};
    link(-2)->click();
    // count() turns the first value of a result into an int, so it can read the 撤销 flag directly:
    // 1 means withdrawn.
    EXPECT_EQ(count(u8("SELECT 撤销 FROM XZ文件记录 WHERE UniqueID = ?"), {doc}), 1) << dialogs.texts().join(u'|').toStdString();
    // The query ran again: the row now shows the document withdrawn.
    desk->查询文件列表(QueryScope::Outbox, c);
    open(DeskList::Query, title);
    EXPECT_FALSE(desk->readOnlyLinks().withdrawShown);
}

// For 单级 the link goes once the document has ended, and for 多级 once the following step has
// answered. Each routing type is tried with its condition off and on.
TEST_F(Views, ReReviewLinkRules)
{
    struct Case {
        const char *routing;
        bool ended;
        bool nextAnswered;
        bool linkShown;
    };
    const Case cases[] = {
        {"单级", false, false, true},  {"单级", true, false, false},
        {"多级", false, false, true},  {"多级", false, true, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        const QString title = u8("重审规则文件") + QString::number(++n);
        const qint64 doc = makeDoc(title, QString::fromUtf8(c.routing), false, c.ended);
        // The user's own answered step is what brings the document into the reviewed list. The
        // step after it belongs to another post and is the one whose answer may block the recall.
        row(doc, myPost, 1, true);
        row(doc, QStringLiteral("P003"), 2, c.nextAnswered);
        desk->已审阅文件刷新();
        open(DeskList::Reviewed, title);
        const ReadOnlyLinks links = desk->readOnlyLinks();
        EXPECT_EQ(links.reReviewShown, c.linkShown);
        EXPECT_FALSE(links.withdrawShown);
        if (c.linkShown) {
            // The tag carries the document id between bars, for example 已审阅文件信息|0|57| for document
            // 57. The closing bar matters, since without it the tag of document 571 would match as
            // well.
            EXPECT_TRUE(links.reReviewTag.startsWith(u8("已审阅文件信息|0|") + QString::number(doc) + u'|'))
                << links.reReviewTag.toStdString();
        }
    }
}

// Recalling an answered step clears its reply date but keeps the opinion text, deletes the steps
// after it and leaves the document running. The step is then pending again and drops out of the
// reviewed list.
TEST_F(Views, RecallFromTheReviewedListReopensTheStep)
{
    const QString title = u8("重新审阅文件");
    const qint64 doc = makeDoc(title, u8("多级"), false);
    const qint64 mine = row(doc, myPost, 1, true);
    row(doc, QStringLiteral("P003"), 2, false);
    desk->已审阅文件刷新();
    open(DeskList::Reviewed, title);
    ASSERT_TRUE(desk->readOnlyLinks().reReviewShown);
    // Answers are used in the order the boxes appear: Yes confirms the recall, No declines to
    // re-review at once. With the second answer No the view closes and nothing opens in its place.
    dialogs.answers = {ui::vbYes, ui::vbNo};
    link(-4)->click();
    const db::Row r = *db().queryOne(u8("SELECT 回复日期, 回复内容 FROM XZ文件流转情况 WHERE UniqueID = ?"), {mine});
    EXPECT_TRUE(r.isNull(u8("回复日期"))) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(r.str(u8("回复内容")), u8("原意见"));
    // Step 2 was pending at the time. Rows with 顺序 above 1 must be gone, so that the routing
    // continues from the reopened step.
    EXPECT_EQ(count(u8("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ? AND 顺序 > 1"), {doc}), 0);
    EXPECT_EQ(count(u8("SELECT 是否结束 FROM XZ文件记录 WHERE UniqueID = ?"), {doc}), 0);
    EXPECT_TRUE(dialogs.texts().contains(u8("是否要立即重新审阅？")));
    EXPECT_FALSE(desk->panel(QStringLiteral("Picture11"))->isVisible());
    // The step is pending on the desk again: re-reviewing opens it there.
    desk->已审阅文件刷新();
    // gridRowOf gives -1 for a title that isn't listed, and listed rows start at 1, so "below 0"
    // means absent.
    EXPECT_LT(gridRowOf(DeskList::Reviewed, title), 0);
}

// The same recall as above with Yes to both boxes. The difference is where it ends: Picture1 comes
// to the front holding the recalled document, so the user can process the step without going back
// to a list.
TEST_F(Views, RecallWithYesOpensTheStepForProcessing)
{
    const QString title = u8("立即重审文件");
    const qint64 doc = makeDoc(title, u8("多级"), false);
    row(doc, myPost, 1, true);
    desk->已审阅文件刷新();
    open(DeskList::Reviewed, title);
    dialogs.answers = {ui::vbYes, ui::vbYes};
    link(-4)->click();
    EXPECT_EQ(desk->frontPanel(), desk->panel(QStringLiteral("Picture1"))) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(desk->openDocument().documentId, doc);
}

// The user changes an answer already given. Button 0 agrees and may leave the opinion empty, while
// button 1 disagrees, needs an opinion and ends the document. A later step that has answered
// blocks the disagreement. Refused cases must leave the opinion, the document and its three steps
// as they were.
TEST_F(Views, ResultChangePanel)
{
    struct Case {
        int button; // Label5 index
        const char *opinion;
        bool nextAnswered;
        const char *message; // nullptr: written
    };
    const Case cases[] = {
        {1, "", false, "请输入审阅意见"},
        {1, "不同意这样办", true, "您后面的审批环节已经审批过，您不能修改您的审批结果"},
        {1, "不同意这样办", false, nullptr},
        {0, "", false, nullptr},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        const QString title = u8("修改结果文件") + QString::number(++n);
        const qint64 doc = makeDoc(title, u8("多级"), false);
        const qint64 mine = row(doc, myPost, 1, true);
        const qint64 next = row(doc, QStringLiteral("P003"), 2, c.nextAnswered);
        // A third step, pending in each case, makes the count after a refusal 3 and gives a
        // disagreement more than one row to clear.
        row(doc, QStringLiteral("P004"), 3, false);
        desk->已审阅文件刷新();
        open(DeskList::Reviewed, title);
        // The panel is opened through the installed desk actions, with the document already open
        // from the reviewed list, since the action takes its document from the desk.
        deskActions().修改审批结果(*desk);
        ASSERT_TRUE(desk->panel(QStringLiteral("Picture37"))->isVisible());
        // The box starts with the stored opinion, so the empty-opinion cases have to blank it
        // explicitly below.
        EXPECT_EQ(desk->resultChangeBox()->toPlainText(), u8("原意见"));
        desk->resultChangeBox()->setPlainText(QString::fromUtf8(c.opinion));
        dialogs.clear();
        dialogs.answers = {ui::vbYes};
        // Label indexes count downwards from -10: button 0 is label -10 and button 1 is label -11.
        link(-10 - c.button)->click();
        const db::Row r = *db().queryOne(u8("SELECT 回复内容, 是否同意 FROM XZ文件流转情况 WHERE UniqueID = ?"), {mine});
        const db::Row d = *db().queryOne(u8("SELECT 是否结束, 是否同意 FROM XZ文件记录 WHERE UniqueID = ?"), {doc});
        // A refusal is recognised by its message. The remaining checks of this branch prove that
        // nothing was written before the message appeared.
        if (c.message) {
            EXPECT_EQ(dialogs.lastText(), QString::fromUtf8(c.message));
            EXPECT_EQ(r.str(u8("回复内容")), u8("原意见"));
            EXPECT_EQ(d.toInt(u8("是否结束")), 0);
            EXPECT_EQ(count(u8("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ?"), {doc}), 3);
            continue;
        }
        EXPECT_FALSE(desk->panel(QStringLiteral("Picture37"))->isVisible()) << dialogs.texts().join(u'|').toStdString();
        // Agreement with an empty box stores NULL, not an empty text, replacing the earlier
        // opinion. The document goes on to the next step, so 是否结束 stays 0.
        if (c.button == 0) {
            EXPECT_TRUE(r.isNull(u8("回复内容")));
            EXPECT_EQ(r.toInt(u8("是否同意")), 1);
            EXPECT_EQ(d.toInt(u8("是否结束")), 0);
        } else {
            EXPECT_EQ(r.str(u8("回复内容")), u8("不同意这样办"));
            EXPECT_EQ(r.toInt(u8("是否同意")), 0);
            EXPECT_EQ(d.toInt(u8("是否结束")), 1);
            EXPECT_EQ(d.toInt(u8("是否同意")), 0);
            // Disagreeing stops the routing: the pending steps 2 and 3 are deleted, and the
            // document is closed with 是否同意 at 0. As it has ended, the open view no longer offers
            // the re-review link.
            EXPECT_EQ(count(u8("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ? AND 回复日期 IS NULL"), {doc}), 0);
            EXPECT_EQ(count(u8("SELECT COUNT(*) FROM XZ文件流转情况 WHERE UniqueID = ?"), {next}), 0);
            EXPECT_FALSE(desk->readOnlyLinks().reReviewShown);
        }
    }
}

// Opening from the look-back list is itself the act that counts as looking back. It writes 回看日期
// and takes the row off the list, while the view stays open on the document.
TEST_F(Views, LookBackOpeningRecordsTheLookAndLeavesTheList)
{
    const QString title = u8("回看文件测试");
    const qint64 doc = makeDoc(title, u8("多级"), false);
    const qint64 mine = row(doc, myPost, 1, true);
    // A step is listed for looking back once 要求回看日期 is set, which row() doesn't do, so the test
    // sets it on the user's answered step.
    db().exec(u8("UPDATE XZ文件流转情况 SET 要求回看日期 = ? WHERE UniqueID = ?"), {common::ServerDateTime(db()), mine});
    desk->回看文件刷新();
    open(DeskList::LookBack, title);
    EXPECT_EQ(desk->label(144)->text(), u8("审批文件 (回看文件)"));
    EXPECT_FALSE(desk->readOnlyLinks().withdrawShown);
    EXPECT_FALSE(desk->readOnlyLinks().reReviewShown);
    EXPECT_EQ(count(u8("SELECT COUNT(*) FROM XZ文件流转情况 WHERE UniqueID = ? AND 回看日期 IS NOT NULL"), {mine}), 1);
    // No refresh is called by the test after opening, so the list must have been refreshed by the
    // opening itself.
    EXPECT_LT(gridRowOf(DeskList::LookBack, title), 0);
    EXPECT_TRUE(desk->panel(QStringLiteral("Picture11"))->isVisible());
}

// LinkOfColumn is a plain function, so this test needs neither the desk nor a database. In the
// query grid the scope decides what a column means: column 8 opens a document in the outbox scope,
// sends a draft in the drafts scope, and is no link when there is no scope.
TEST(ViewRules, LinkColumnsOfEachList)
{
    using routing::ListLink;
    using routing::LinkOfColumn;
    struct Case {
        DeskGrid grid;
        // Grids other than the query grid pass no scope. The last case passes none for the query
        // grid as well and must get None.
        std::optional<QueryScope> scope;
        int col;
        ListLink link;
    };
    const Case cases[] = {
        {DeskGrid::SentFiles, std::nullopt, 7, ListLink::Open},
        {DeskGrid::SentFiles, std::nullopt, 10, ListLink::Redraft},
        {DeskGrid::SentFiles, std::nullopt, 6, ListLink::None},
        {DeskGrid::ReviewedFiles, std::nullopt, 8, ListLink::Open},
        {DeskGrid::ReviewedFiles, std::nullopt, 10, ListLink::RelatedDraft},
        {DeskGrid::LookBackFiles, std::nullopt, 9, ListLink::Forward},
        {DeskGrid::QueryFiles, QueryScope::Desk, 10, ListLink::Open},
        {DeskGrid::QueryFiles, QueryScope::Outbox, 8, ListLink::Open},
        {DeskGrid::QueryFiles, QueryScope::Outbox, 11, ListLink::Redraft},
        {DeskGrid::QueryFiles, QueryScope::Cabinet, 11, ListLink::Open},
        {DeskGrid::QueryFiles, QueryScope::Cabinet, 12, ListLink::RelatedDraft},
        {DeskGrid::QueryFiles, QueryScope::Drafts, 8, ListLink::SendDraft},
        {DeskGrid::QueryFiles, QueryScope::Drafts, 9, ListLink::DeleteDraft},
        {DeskGrid::QueryFiles, std::nullopt, 8, ListLink::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LinkOfColumn(c.grid, c.scope, c.col), c.link) << int(c.grid) << ' ' << c.col;
}

} // namespace

namespace {

// A post whose end date is set but that still names the user as its holder:
// the desk lists its step, and the routing procedures count it as the
// user's, so the steps grid marks it and 添加环节 is offered.
TEST_F(Views, APostWithAnEndDateStillHeldIsTheUsersOnTheDeskAndInTheSteps)
{
    const QDateTime now = common::ServerDateTime(db());
    // The post ended ten days ago but its 工号 still names the user, which is the combination under
    // test.
    db().exec(u8("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 终止日期) VALUES ('PX1', '留任岗位', ?, ?, ?)"),
              {SessionDeptNo, SessionEmployeeNo, now.addDays(-10)});
    // SetUp has already activated the desk with the posts known at that time, so the desk is
    // initialised again to pick up PX1.
    desk->初始化();
    ASSERT_TRUE(desk->approverPosts().contains(QStringLiteral("PX1")));
    // The desk and the routing procedures each work out the user's posts. If the two lists
    // differed, the desk could show a step that the procedures don't accept as the user's.
    EXPECT_EQ(routing::Approver::fromSession(db()).posts, desk->approverPosts());

    const QString title = u8("留任岗位的请示");
    const qint64 doc = makeDoc(title, u8("多级"), false);
    row(doc, QStringLiteral("PX1"), 1, false);
    desk->桌面刷新();
    const int r = gridRowOf(DeskList::Approvals, title);
    ASSERT_GT(r, 0);
    // open() can't be used here because it expects the read-only view in front, and a pending step
    // opens for processing.
    desk->gridDoubleClick(DeskList::Approvals, r, 1);
    // isHidden() looks at the label's own state, while isVisible() would also depend on the panels
    // around it.
    EXPECT_FALSE(link(82)->isHidden());

    const routing::Approver me = routing::Approver::fromSession(db());
    const routing::RouteSteps steps = routing::RouteStepRows(db(), doc, routing::RouteViewer{me.posts, me.jobNo, SessionPostNo});
    EXPECT_TRUE(steps.addVisible);
    // PX1 holds step 1 of a one-step route, so ownStep is 1 and the first row is marked as the
    // user's.
    EXPECT_EQ(steps.ownStep, 1);
    ASSERT_FALSE(steps.rows.isEmpty());
    EXPECT_TRUE(steps.rows[0].ownPost);
}

} // namespace

namespace {

// Bad text in the query panel's boxes: a NUL, 4,000 characters, quotes, "%"
// and "_" find what they literally say (or nothing), in every scope, and never
// raise a database error box.
TEST_F(Views, QueryPanelBoxesTakeAnyText)
{
    // The title holds both LIKE wildcards and both kinds of quote. The second document has none of
    // them, so a "_" or "%_" taken as a pattern would match it too and the count would be 2
    // instead of 1.
    const QString title = u8("完成率100%_甲'乙\"丙");
    makeDoc(title, u8("多级"), true);
    makeDoc(u8("完成率一百甲乙丙"), u8("多级"), true);
    struct Case {
        QString text;
        bool findsIt; // the document above, and only it
    };
    const Case cases[] = {{QStringLiteral("100%"), true},       {QStringLiteral("%_"), true},
                          {QStringLiteral("'乙\""), true},       {QStringLiteral("_"), true},
                          {QString(4000, QChar(u'甲')), false}, {QStringLiteral("完成") + QChar(0), false},
                          {QString(QChar(0)), false}};
    for (const Case &c : cases) {
        for (int box : {0, 2, 4}) { // title, sender, number
            for (int scope = 0; scope < 4; ++scope) {
                SCOPED_TRACE(testing::Message() << "box " << box << " scope " << scope << " text " << c.text.left(8).toStdString());
                // Ticks left from the previous pass would narrow the query by further criteria, so
                // the six boxes are cleared before one is set.
                for (int i = 0; i < 6; ++i)
                    desk->check7(i)->setChecked(false);
                desk->option1(scope)->setChecked(true);
                // The handler is called directly after the option is checked, so that the criteria
                // boxes are enabled or disabled for this scope before the test reads their state.
                desk->Option1_Click(scope);
                // Text boxes and ticks are numbered differently: text box 0 goes with tick 0, box
                // 2 with tick 2 and box 4 with tick 5.
                QCheckBox *tick = desk->check7(box == 0 ? 0 : box == 2 ? 2 : 5);
                if (!tick->isEnabled()) // the scope has no such criterion
                    continue;
                tick->setChecked(true);
                desk->text25(box)->setText(c.text);
                dialogs.clear();
                desk->Label1_Click(106);
                EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(u'|').toStdString();
                // Row 0 of the grid is the heading, so one found document means Rows() is 2.
                const int rows = desk->grid(DeskList::Query)->Rows() - 1;
                // An exact hit is expected for the title box in scope 1. Other combinations with a
                // findable text are checked for the absence of an error box, while unfindable
                // texts must give zero rows everywhere.
                if (c.findsIt && box == 0 && scope == 1) {
                    EXPECT_EQ(rows, 1);
                    EXPECT_GT(gridRowOf(DeskList::Query, title), 0);
                } else if (!c.findsIt) {
                    EXPECT_EQ(rows, 0);
                }
            }
        }
    }
}

} // namespace

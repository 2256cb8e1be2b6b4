// The desk window driven as a user: first activation, counters, pages,
// openings from the lists, the approval road through the desk's interface,
// sorts, range and font panels, query scopes, closing.
#include "desk_fixture.h"

#include "common/session.h"
#include "documents/desk/desk_window.h"
#include "grid_rows.h"
#include "platform/flexgrid.h"
#include "platform/richtextbox.h"
#include "platform/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>
#include <optional>

using namespace documents;
using namespace documents::desk;

namespace {

// Records what the desk asked of the routing procedures; an approval ends
// the step as the real one does (the row leaves the list, the view closes).
class RecordingActions : public DeskActionsStandIn {
public:
    // Entries stay in call order, each a procedure name plus its arguments, so a test can compare
    // the whole list or clear it between steps.
    QStringList calls;
    // Kept by copy, so the test can still read it after the approval has closed the view and
    // dropped the row.
    OpenDocument lastDocument;
    QString lastOpinion;
    // Set to false, it makes 审批同意 return false before the desk hears of an end, so the row, the
    // counter and the view must be as before.
    bool approve = true;
    bool 审批同意(DeskHost &host, const OpenDocument &doc, const QString &opinion) override
    {
        calls << QStringLiteral("审批同意");
        lastDocument = doc;
        lastOpinion = opinion;
        if (!approve)
            return false;
        // Calls back into the desk while its click handler is still running; the desk must find
        // the row by the kind, index and id it passed in, all captured when the document was
        // opened.
        host.文件审批结束处理(doc.listKind, doc.index, doc.documentId);
        return true;
    }
    // The body text is left out of the record; tests can check which document was saved and in
    // which format, not what was written.
    void 正文修改内容保存(qint64 id, const QString &kind, const QString &) override
    {
        calls << QStringLiteral("正文修改内容保存 %1 %2").arg(id).arg(kind);
    }
    void 关联起草(qint64 id) override { calls << QStringLiteral("关联起草 %1").arg(id); }
    void 转发文件(qint64 id) override { calls << QStringLiteral("转发文件 %1").arg(id); }
    void 重新拟稿(qint64 id) override { calls << QStringLiteral("重新拟稿 %1").arg(id); }
    void 执行文件查询(DeskHost &host, const QueryPanelState &panel) override
    {
        calls << QStringLiteral("执行文件查询");
        // The optional is dereferenced without a check, so the chosen option must map to a scope;
        // the tests use options 0 to 3.
        host.查询文件列表(*queryScopeFromOption(panel.scopeOption), {});
    }
};

} // namespace

class DeskWindowTest : public DeskTest {
protected:
    // Not owned: SetDeskActions takes the object in open(), and this pointer is good just as long
    // as that object stays installed. It is null in a test that does not go through open().
    RecordingActions *actions = nullptr;
    std::unique_ptr<frmXZTavrin> desk;

    // Installs the recorder before the desk exists, so no desk code can run against other actions.
    // May be called again in one test, which replaces both the recorder and the desk.
    void open()
    {
        auto a = std::make_unique<RecordingActions>();
        actions = a.get();
        SetDeskActions(std::move(a));
        desk = std::make_unique<frmXZTavrin>();
        // The unique_ptr owns the window; with delete-on-close left on, a close() would free it
        // and the pointer would free it a second time.
        desk->setAttribute(Qt::WA_DeleteOnClose, false);
        desk->resize(1200, 800);
        desk->show();
        // Called directly, so the first load does not depend on the window system giving the
        // window focus.
        desk->Form_Activate();
    }
    void TearDown() override
    {
        // The desk goes first, while what the base fixture set up for it is still there.
        desk.reset();
        DeskTest::TearDown();
    }
    // The counters are plain labels, addressed by their number; the text carries the unit, as in
    // 2件.
    QString counter(int index) const { return desk->label(index)->text(); }
    // The grid row showing a title.
    int rowOf(DeskList list, const QString &title) const { return testsupport::RowWithText(desk->grid(list), title); }
};

// Fixes the counts of the seeded data that later tests build on: a counter they expect to drop or
// stay is compared with the value given here.
TEST_F(DeskWindowTest, FirstActivationLoadsTheListsAndShowsTheFirstWithRows)
{
    open();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    // The posts come quoted and comma-separated, in the form an SQL IN list takes, and the order
    // is part of the check.
    EXPECT_EQ(desk->approverPostList(), QStringLiteral("'P006','P005'"));
    EXPECT_TRUE(desk->DeskActivated);
    EXPECT_EQ(counter(33), u8("2件"));
    EXPECT_EQ(counter(34), u8("1件"));
    EXPECT_EQ(counter(35), u8("2件"));
    EXPECT_EQ(counter(36), u8("1件"));
    EXPECT_EQ(counter(37), u8("3件"));
    EXPECT_EQ(counter(38), u8("3件"));
    EXPECT_EQ(counter(39), u8("6件"));
    EXPECT_EQ(counter(40), u8("5件"));
    EXPECT_EQ(counter(41), u8("1件"));
    EXPECT_EQ(counter(113), u8("1件"));
    // The notices have two rows and come out in front without any click on a link.
    EXPECT_EQ(desk->frontPanel(), desk->listPanel(DeskList::Notices));
    EXPECT_EQ(desk->label6()->text(), u8("您尚有2个流转完成的文件未查阅"));
    EXPECT_EQ(desk->label(19)->text(), u8("您好 李晓梅"));
    EXPECT_TRUE(desk->label(20)->text().startsWith(u8("今天是：")));
    // The notice grid: paper clip, key column, action links.
    platform::FlexGrid *g = desk->grid(DeskList::Notices);
    // Two notices and the heading row, which counts as row 0 here, so records start at row 1.
    ASSERT_EQ(g->Rows(), 3);
    EXPECT_FALSE(g->cellPicture(1, 1).isNull());
    // Column 10 carries the document's id as text; it has width 0, so the user does not see it but
    // the code can find the document from a row.
    EXPECT_EQ(g->TextMatrix(1, 10).toLongLong(), documentId(u8("关于春节假期值班安排的通知")));
    EXPECT_EQ(g->TextMatrix(2, 9), u8("盖章"));
    EXPECT_EQ(g->cellForeColor(1, 9), QColor(0, 0, 255));
    EXPECT_EQ(g->ColWidth(10), 0);
    EXPECT_EQ(desk->pageLabel(DeskList::Notices)->text(), u8("第 1 页 共 1 页"));
}

// The desk lets the screen draw before its first reading: closed meanwhile,
// it reads nothing and leaves no hourglass.
TEST_F(DeskWindowTest, ADeskClosedAsItFirstShowsReadsNothing)
{
    // open() is not used here, because the timer has to be set between show() and Form_Activate().
    SetDeskActions(std::make_unique<RecordingActions>());
    desk = std::make_unique<frmXZTavrin>();
    desk->setAttribute(Qt::WA_DeleteOnClose, false);
    desk->show();
    // The timer empties desk during the call below, so the call goes through a separate plain
    // pointer.
    frmXZTavrin *shown = desk.get();
    // A zero timer fires when events are next processed. The test does not process any itself, so
    // the window is destroyed inside Form_Activate(), which must not touch its members afterwards.
    QTimer::singleShot(0, [this] { desk.reset(); });
    shown->Form_Activate();
    // Proves that the timer ran during the activation; without this the checks below could pass on
    // a desk that was not closed at all.
    EXPECT_FALSE(desk);
    // An override cursor belongs to the application and outlives the window, so the interrupted
    // activation has to take it back itself.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
}

// Follows one document through the whole road: the click on 同意 reaches the recorder, which calls
// back into the desk, and that call removes the row, lowers the counter and closes the view.
TEST_F(DeskWindowTest, ApprovalRoadOpenAgreeRowGoneViewClosed)
{
    open();
    desk->Label1_Click(24);
    EXPECT_EQ(desk->frontPanel(), desk->listPanel(DeskList::Approvals));
    const int row = rowOf(DeskList::Approvals, u8("关于采购办公设备的请示"));
    // A missing title gives -1 and row 0 is the heading, so a usable row is above 0.
    ASSERT_GT(row, 0);
    desk->gridDoubleClick(DeskList::Approvals, row, 3);
    EXPECT_EQ(desk->frontPanel(), desk->panel(QStringLiteral("Picture1")));
    const qint64 id = documentId(u8("关于采购办公设备的请示"));
    // The tag holds the list kind, the document id and the record's index from zero: a document in
    // grid row 1 ends in |0.
    EXPECT_EQ(desk->picture1Tag(), u8("审批|%1|%2").arg(id).arg(row - 1));
    EXPECT_EQ(desk->label(53)->text(), u8("审批"));
    EXPECT_EQ(desk->label(66)->text(), u8("需要审批"));
    // The marker is eight characters long with its brackets; whatever follows it in the label is
    // not checked.
    EXPECT_EQ(desk->label(73)->text().left(8), u8("【正文允许修改】"));
    // The RTF body is editable for the main addressee; one original attachment with its copy.
    EXPECT_FALSE(desk->rtfBox(DeskView::Main)->Locked());
    EXPECT_TRUE(desk->rtfBox(DeskView::Main)->toPlainText().contains(u8("关于采购办公设备的请示")));
    EXPECT_EQ(desk->label(74)->text(), u8("2件"));
    EXPECT_FALSE(desk->attachmentGrid(DeskView::Main)->TextMatrix(0, 4).isEmpty());

    desk->Label1_Click(53);
    EXPECT_TRUE(desk->panel(QStringLiteral("Picture6_3"))->isVisible());
    desk->text1()->setPlainText(u8("同意采购"));
    desk->Label1_Click(79);
    EXPECT_EQ(actions->lastOpinion, u8("同意采购"));
    EXPECT_EQ(actions->lastDocument.documentId, id);
    // Tested with contains because the approval is logged in the same list; the body must be saved
    // as part of agreeing, without a separate click.
    EXPECT_TRUE(actions->calls.contains(u8("正文修改内容保存 %1 RTF").arg(id)));
    // Two documents waited when the desk opened; the callback from the recorder lowers the count.
    EXPECT_EQ(counter(35), u8("1件"));
    EXPECT_EQ(rowOf(DeskList::Approvals, u8("关于采购办公设备的请示")), -1);
    EXPECT_FALSE(desk->panel(QStringLiteral("Picture1"))->isVisible());
    EXPECT_EQ(desk->frontPanel(), desk->listPanel(DeskList::Approvals));
}

// Covers the two ways 同意 can come to nothing: the procedure refuses, or the desk itself stops
// before asking it.
TEST_F(DeskWindowTest, AFailedApprovalShowsTheViewAgain)
{
    open();
    desk->Label1_Click(24);
    desk->gridDoubleClick(DeskList::Approvals, 1, 3);
    // Set after opening the document, so just the agreement fails and the loading is as usual.
    actions->approve = false;
    desk->Label1_Click(79);
    EXPECT_TRUE(desk->panel(QStringLiteral("Picture1"))->isVisible());
    EXPECT_TRUE(desk->label(79)->isEnabled());
    // Unchanged from the opening, since the recorder returned before reporting an end to the desk.
    EXPECT_EQ(counter(35), u8("2件"));
    // While a revision copy waits, 同意 only says so.
    desk->label(75)->show();
    // The refused attempt above is already in the log and would hide whether the second click got
    // through.
    actions->calls.clear();
    desk->Label1_Click(79);
    EXPECT_TRUE(actions->calls.isEmpty());
    EXPECT_EQ(dialogs.lastText(), u8("修订附件尚未更新"));
}

TEST_F(DeskWindowTest, OpeningANoticeMarksItReadWithTheJobNumber)
{
    open();
    desk->gridDoubleClick(DeskList::Notices, 1, 3);
    EXPECT_EQ(desk->label(53)->text(), u8("回复"));
    // Reading state is kept per document and post, so the row is picked by both; the user holds
    // P005 as well as P006.
    const auto row = db().queryOne(u8("SELECT 是否查阅, 查阅人, 查阅人工号 FROM XZ文件流转情况 WHERE 文件ID = ? AND 岗位 = 'P006'"),
                                   {documentId(u8("关于春节假期值班安排的通知"))});
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->flag(u8("是否查阅")));
    // Both columns receive the job number, the one for the reader included; a name here would be a
    // change in the stored data.
    EXPECT_EQ(row->str(u8("查阅人")), QStringLiteral("1012"));
    EXPECT_EQ(row->str(u8("查阅人工号")), QStringLiteral("1012"));
    // The seal step of the other notice.
    desk->Label1_Click(6);
    // Here a single click on the link column opens the document, where the first notice was opened
    // by a double click on its title.
    desk->gridClick(DeskList::Notices, 2, 9);
    EXPECT_EQ(desk->label(53)->text(), u8("盖章"));
    EXPECT_EQ(desk->label(66)->text(), u8("盖章审批"));
    EXPECT_FALSE(desk->label(82)->isVisible());
}

TEST_F(DeskWindowTest, ADocumentDeletedSinceTheLoadIsNotShown)
{
    open();
    const qint64 id = documentId(u8("关于加强小区消防安全管理的函"));
    // Deleted behind the desk's back: the grid still shows the row, so the double click has to
    // find out from the database that the document is gone.
    db().exec(u8("DELETE FROM XZ文件记录 WHERE UniqueID = ?"), {id});
    desk->gridDoubleClick(DeskList::Circulation, 1, 3);
    EXPECT_EQ(dialogs.lastText(), u8("该文件已不存在，请刷新列表！"));
    EXPECT_FALSE(desk->panel(QStringLiteral("Picture1"))->isVisible());
}

// The unread number is tied to 查阅日期: the first opening fills it and takes one off the number, a
// second opening of the same document must leave both alone.
TEST_F(DeskWindowTest, FinishedDocumentsLowerTheUnreadCountOnlyAtTheFirstLook)
{
    open();
    desk->Label1_Click(27);
    const int row = rowOf(DeskList::Finished, u8("办公用品年度采购申请"));
    ASSERT_GT(row, 0);
    desk->gridDoubleClick(DeskList::Finished, row, 4);
    EXPECT_EQ(desk->frontPanel(), desk->panel(QStringLiteral("Picture11")));
    EXPECT_EQ(desk->label(144)->text(), u8("审批文件"));
    EXPECT_EQ(desk->header(DeskView::Processed, 3)->text(), u8("行政人事部"));
    // Two were unread when the desk opened.
    EXPECT_EQ(desk->label6()->text(), u8("您尚有1个流转完成的文件未查阅"));
    desk->Label1_Click(152);
    desk->gridDoubleClick(DeskList::Finished, row, 4);
    // Still 1: counting down on each opening would give 0 here.
    EXPECT_EQ(desk->label6()->text(), u8("您尚有1个流转完成的文件未查阅"));
    EXPECT_FALSE(db().queryOne(u8("SELECT 查阅日期 FROM XZ文件记录 WHERE UniqueID = ?"),
                               {documentId(u8("办公用品年度采购申请"))})->isNull(u8("查阅日期")));

    // Links: 转(下)发, 关联起草, 重新起草; a withdrawn document's empty cells do nothing.
    desk->gridClick(DeskList::Finished, row, 8);
    desk->gridClick(DeskList::Finished, row, 9);
    desk->gridClick(DeskList::Finished, row, 10);
    const qint64 id = documentId(u8("办公用品年度采购申请"));
    // The whole list is compared, so each link must make exactly one call, in the order of the
    // clicks on columns 8, 9 and 10.
    EXPECT_EQ(actions->calls, (QStringList{u8("转发文件 %1").arg(id), u8("关联起草 %1").arg(id), u8("重新拟稿 %1").arg(id)}));
    const int withdrawn = rowOf(DeskList::Finished, u8("关于借用会议室的函（已撤回）"));
    ASSERT_GT(withdrawn, 0);
    EXPECT_EQ(desk->grid(DeskList::Finished)->TextMatrix(withdrawn, 2), u8("文件撤销"));
    EXPECT_EQ(desk->grid(DeskList::Finished)->cellForeColor(withdrawn, 2), QColor(255, 0, 0));
    // Without this the three calls above would still be in the list and the check for no calls
    // would fail.
    actions->calls.clear();
    desk->gridClick(DeskList::Finished, withdrawn, 8);
    desk->gridClick(DeskList::Finished, withdrawn, 9);
    EXPECT_TRUE(actions->calls.isEmpty());
}

TEST_F(DeskWindowTest, InFlowOffersWithdrawalByTheSetting)
{
    open();
    EXPECT_FALSE(desk->WithdrawalAllowed); // the stand-in answers false
    desk->Label1_Click(28);
    const int row = rowOf(DeskList::InFlow, u8("二〇二五年第一季度行政工作简报"));
    ASSERT_GT(row, 0);
    EXPECT_EQ(desk->grid(DeskList::InFlow)->TextMatrix(row, 8), u8("岗位无人"));
    // With withdrawal not allowed, a click on column 9 shows the document and leaves it in the
    // flow.
    desk->gridClick(DeskList::InFlow, row, 9);
    EXPECT_EQ(desk->frontPanel(), desk->panel(QStringLiteral("Picture11")));
    // Just the start of the tag is compared; it begins with the document id.
    EXPECT_TRUE(desk->picture11Tag().startsWith(QString::number(documentId(u8("二〇二五年第一季度行政工作简报")))));
}

// A click on a cell picks the sort column and shows the picture; the click on the picture then
// reloads the list in that order. The clause lives for one reload, whether it succeeds or fails.
TEST_F(DeskWindowTest, SortPictureOrdersByTheTableAndEmptiesTheClause)
{
    open();
    desk->Label1_Click(29);
    platform::FlexGrid *g = desk->grid(DeskList::Sent);
    desk->gridClick(DeskList::Sent, 1, 4); // 标题
    // isVisibleTo asks whether the picture would show if the desk were shown, so the result does
    // not hang on the state of the window on screen.
    ASSERT_TRUE(desk->sortPicture(DeskList::Sent)->isVisibleTo(desk.get()));
    desk->sortPicture(DeskList::Sent)->click();
    EXPECT_TRUE(desk->SortOrderClause.isEmpty());
    // Six records and the heading: sorting must neither lose nor double a row.
    EXPECT_EQ(g->Rows(), 7);
    EXPECT_EQ(desk->frontPanel(), desk->listPanel(DeskList::Sent));
    // A link column hides the picture.
    desk->gridClick(DeskList::Sent, 1, 8);
    EXPECT_FALSE(desk->sortPicture(DeskList::Sent)->isVisibleTo(desk.get()));

    // A failing refresh keeps the shown list and says so once; the clause is emptied.
    db().exec(QStringLiteral("ALTER TABLE XZ文件名称 RENAME TO XZ文件名称_x"));
    // Chooses a new sort column after the table has been renamed, so the failure falls on the
    // reload that the picture starts.
    desk->gridClick(DeskList::Sent, 1, 3);
    // Cleared after the cell click, so the count of one below belongs to the reload alone.
    dialogs.clear();
    desk->sortPicture(DeskList::Sent)->click();
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.lastText().startsWith(u8("错误号：")));
    EXPECT_TRUE(desk->SortOrderClause.isEmpty());
    // The records and the grid must stay together: row clicks look up records, so a list emptied
    // under a full grid would break them.
    EXPECT_EQ(desk->records(DeskList::Sent).size(), 6);
    EXPECT_EQ(g->Rows(), 7);
    // Put back so that whatever runs later in this test's database finds the table under its usual
    // name.
    db().exec(QStringLiteral("ALTER TABLE XZ文件名称_x RENAME TO XZ文件名称"));
}

TEST_F(DeskWindowTest, RangePanelRefusesBadDayCountsAndSavesTheDefault)
{
    open();
    desk->Label1_Click(89);
    desk->option3(1)->setChecked(true);
    // An empty text and an eight-digit number: neither may be taken as a range, and each must give
    // one message, not a series.
    for (const char *bad : {"", "99999999"}) {
        desk->text4()->setText(QString::fromUtf8(bad));
        dialogs.clear();
        desk->Label1_Click(91);
        EXPECT_EQ(dialogs.messages.size(), 1) << bad;
    }
    desk->text4()->setText(QStringLiteral("5"));
    desk->Label1_Click(89);
    // The check box is found by its caption. If the caption changed, nothing would be ticked and
    // the check on the saved file below would fail.
    for (QCheckBox *c : desk->findChildren<QCheckBox *>())
        if (c->text() == u8("保存为默认范围"))
            c->setChecked(true);
    dialogs.clear();
    desk->Label1_Click(91);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // Five reviewed documents were listed at the opening; two of them lie within five days.
    EXPECT_EQ(counter(40), u8("2件"));
    EXPECT_EQ(desk->label(89)->text(), u8("5 天以内（默认范围）"));
    QFile f(QDir(folder.path()).filePath(QStringLiteral("DateTime.Ini")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared byte for byte: the bare number and a CR LF, with no heading or key.
    EXPECT_EQ(f.readAll(), QByteArray("5\r\n"));
    EXPECT_EQ(desk->frontPanel(), desk->listPanel(DeskList::Reviewed));
}

TEST_F(DeskWindowTest, FontPanelChoosesSavesAndApplies)
{
    open();
    desk->Label1_Click(92);
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPointSize(12);
    f.setBold(true);
    // Queues the answer for the font dialog, so Command35_Click gets this font without a dialog on
    // screen.
    dialogs.fonts << f;
    desk->Command35_Click();
    // The choice is described at once, before Command36_Click saves and applies it.
    EXPECT_EQ(desk->label3(3)->text(), u8("DejaVu Serif 12号 粗体"));
    desk->Command36_Click();
    EXPECT_FALSE(desk->panel(QStringLiteral("Picture7"))->isVisible());
    EXPECT_TRUE(desk->text1()->font().bold());
    EXPECT_EQ(desk->text9()->font().family(), QStringLiteral("DejaVu Serif"));
    // The next opening reads it back.
    desk.reset();
    open();
    // The new window can know this font just from what the earlier one saved.
    EXPECT_EQ(desk->text24()->text(), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(desk->text1()->font().bold());
}

TEST_F(DeskWindowTest, QueryScopesAndPages)
{
    open();
    desk->Label1_Click(93);
    desk->option1(1)->setChecked(true);
    desk->Option1_Click(1);
    // Runs the query through the recorder, which turns the chosen option into a scope and hands it
    // back to the desk.
    desk->Label1_Click(106);
    EXPECT_EQ(desk->records(DeskList::Query).size(), 6);
    EXPECT_EQ(desk->queryScopeTag(), u8("发件箱"));
    platform::FlexGrid *g = desk->grid(DeskList::Query);
    EXPECT_EQ(g->Cols(), 13);
    const int withdrawn = rowOf(DeskList::Query, u8("关于借用会议室的函（已撤回）"));
    ASSERT_GT(withdrawn, 0);
    // The state is in column 3 here, one further right than in the list of finished documents,
    // where it is in column 2.
    EXPECT_EQ(g->TextMatrix(withdrawn, 3), u8("文件撤销"));
    // A withdrawn document leaves this link cell empty but keeps 重新起草 in column 11.
    EXPECT_EQ(g->TextMatrix(withdrawn, 9), QString());
    EXPECT_EQ(g->TextMatrix(withdrawn, 11), u8("重新起草"));
    // A scope change clears the result and the pager.
    desk->Option1_Click(2);
    EXPECT_TRUE(desk->records(DeskList::Query).isEmpty());
    EXPECT_EQ(desk->pageLabel(DeskList::Query)->text(), u8("第 0 页 共 0 页"));
    // By the rule 4 * list + button that the later tests spell out, 38 is button 2 of list number
    // 9. Turning a page with no result must leave the heading row alone.
    desk->Image2_Click(38);
    EXPECT_EQ(g->Rows(), 1);
}

// The query lists learn attachments for the rows of the page they show: in
// every scope, and on a later page, a row has the paper clip exactly when
// its document has an attachment.
TEST_F(DeskWindowTest, QueryPagesClipTheDocumentsWithAttachments)
{
    open();
    desk->Label1_Click(93);
    platform::FlexGrid *g = desk->grid(DeskList::Query);
    // Count both kinds of row, so the test cannot pass on data where every document, or none, has
    // an attachment.
    int clipped = 0, plain = 0;
    auto check = [&](const char *when) {
        SCOPED_TRACE(when);
        ASSERT_GT(g->Rows(), 1);
        // The key is in the last column; the number of columns is asked of the grid because the
        // scope may change the layout.
        const int key = g->Cols() - 1;
        for (int r = 1; r < g->Rows(); ++r) {
            const qint64 id = g->TextMatrix(r, key).toLongLong();
            // Asked of the database row by row, independently of what the desk loaded for the
            // page.
            const bool attached = db().scalar(u8("SELECT COUNT(*) FROM XZ文件附件 WHERE 行政文件ID = ?"), {id}).toInt() > 0;
            EXPECT_EQ(!g->cellPicture(r, 1).isNull(), attached) << "row " << r << " document " << id;
            // The conditional yields one of the two variables itself, so the increment lands in
            // that counter.
            ++(attached ? clipped : plain);
        }
    };
    const struct {
        int option;
        const char *scope;
    } cases[] = {{0, "桌面"}, {1, "发件箱"}, {2, "文件柜"}, {3, "草稿箱"}};
    for (const auto &c : cases) {
        desk->option1(c.option)->setChecked(true);
        desk->Option1_Click(c.option);
        desk->Label1_Click(106);
        EXPECT_EQ(desk->queryScopeTag(), u8(c.scope));
        // An empty scope is passed over, since check demands at least one record row.
        if (desk->records(DeskList::Query).isEmpty())
            continue;
        check(c.scope);
    }
    // A second page of drafts: sixty more, every third with an attachment.
    for (int i = 0; i < 60; ++i) {
        const qint64 id = db().insert(u8("INSERT INTO XZ文件记录 (文件类型, 文件标题, 模板类型, 部门, 岗位, 拟稿人, 拟稿日期)"
                                         " VALUES ('XZ01', ?, 'HTML', '1001', 'P006', '1012', ?)"),
                                      {u8("草稿%1").arg(i), QDateTime(QDate(2025, 3, 1), QTime(8, 0))}, QStringLiteral("UniqueID"));
        // True for i = 0, 3, ... 57: twenty drafts with an attachment and forty without, so a page
        // is likely to mix the two.
        if (i % 3 == 0)
            db().exec(u8("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名) VALUES (?, '附件', '.docx')"), {id});
    }
    desk->option1(3)->setChecked(true);
    desk->Option1_Click(3);
    desk->Label1_Click(106);
    // The test needs a second page; on failure the record count and the grid tag show whether the
    // data or the page size is to blame.
    ASSERT_GT(desk->pager(DeskList::Query).count, 1) << desk->records(DeskList::Query).size() << " " << desk->gridTag(DeskList::Query);
    // A pager button is numbered 4 * list + button: 0 goes to the first page, 2 to the next and 3
    // to the last.
    desk->Image2_Click(4 * int(DeskList::Query) + 2);
    EXPECT_EQ(desk->pager(DeskList::Query).page, 2);
    check("second page");
    EXPECT_GT(clipped, 0);
    EXPECT_GT(plain, 0);
}

TEST_F(DeskWindowTest, PagesOfASmallGrid)
{
    open();
    // A window shrunk until no row fits still pages one record at a time.
    desk->resize(400, 200);
    desk->Label1_Click(29);
    // The page count depends on the grid height, so the list is reloaded after the window has
    // shrunk and before the count is read.
    desk->发件箱刷新();
    EXPECT_GE(desk->pager(DeskList::Sent).count, 1);
    const int pages = desk->pager(DeskList::Sent).count;
    desk->Image2_Click(4 * int(DeskList::Sent) + 3);
    EXPECT_EQ(desk->pager(DeskList::Sent).page, pages);
    // The next button on the last page must stay there and not run past the end.
    desk->Image2_Click(4 * int(DeskList::Sent) + 2);
    EXPECT_EQ(desk->pager(DeskList::Sent).page, pages);
    desk->Image2_Click(4 * int(DeskList::Sent) + 0);
    EXPECT_EQ(desk->pager(DeskList::Sent).page, 1);
    EXPECT_EQ(desk->grid(DeskList::Sent)->TextMatrix(1, 0), QStringLiteral("1"));
}

// Every paged list shows its page as the records say: the number, the texts
// and the key of each record, links blue and underlined, every second row
// tinted up to the links, the paper clip where the document has attachments,
// a withdrawn document's state in red; the first row becomes current.
TEST_F(DeskWindowTest, EveryPagedListShowsItsPageWithItsFormats)
{
    open();
    const QColor tint(231, 252, 254), link(0, 0, 255), red(255, 0, 0);
    // The query list is left out: its columns depend on the scope, and it has its own tests.
    const DeskList lists[] = {DeskList::Notices, DeskList::Announcements, DeskList::Approvals, DeskList::Circulation,
                              DeskList::Finished,  DeskList::InFlow,        DeskList::Sent,      DeskList::Reviewed,
                              DeskList::Drafts,    DeskList::LookBack};
    // Tallies over all checks, so that the format rules are known to have met real cases and did
    // not pass for want of rows.
    int rowsSeen = 0, tinted = 0, clipped = 0, withdrawn = 0;
    auto check = [&](DeskList list) {
        SCOPED_TRACE(int(list));
        platform::FlexGrid *g = desk->grid(list);
        const DeskFileList &records = desk->records(list);
        const PagerState &pager = desk->pager(list);
        const ListLayout layout = LayoutOf(list);
        // The tag of the grid, not its pixel height, decides the page size, which is what lets the
        // second half of the test force small pages.
        const int size = PageSize(desk->gridTag(list));
        const int start = PageStart(pager.page, size);
        // Page 0 stands for an empty list. Otherwise the last page may be short: with six records,
        // a size of 2 and a start of 4, min(2, 6 - 4) gives two rows, numbered 5 and 6.
        const int shown = pager.page == 0 ? 0 : std::min(size, int(records.size()) - start);
        ASSERT_EQ(g->Rows(), 1 + shown);
        if (shown > 0) {
            EXPECT_EQ(g->Row(), 1);
        }
        const bool marksWithdrawn = list == DeskList::Sent || list == DeskList::Finished || list == DeskList::Reviewed;
        for (int r = 1; r <= shown; ++r) {
            const DeskFileRecord &rec = records[start + r - 1];
            EXPECT_EQ(g->TextMatrix(r, 0), QString::number(start + r));
            const QStringList texts = RowTexts(list, rec);
            // Texts start at grid column 1, because column 0 holds the running number.
            for (int c = 0; c < texts.size(); ++c)
                EXPECT_EQ(g->TextMatrix(r, c + 1), texts[c]) << "row " << r << " column " << c + 1;
            EXPECT_EQ(g->TextMatrix(r, layout.keyColumn()), QString::number(rec.UniqueID));
            // The link columns run from firstAction up to, but not including, the hidden key
            // column.
            for (int c = layout.firstAction; c < layout.keyColumn(); ++c) {
                EXPECT_EQ(g->cellForeColor(r, c), link) << "row " << r << " column " << c;
                EXPECT_TRUE(g->cellFont(r, c).underline()) << "row " << r << " column " << c;
            }
            // Comparing the two conditions tests both directions: even rows must have the tint and
            // odd rows must not.
            for (int c = 1; c < layout.firstAction; ++c)
                EXPECT_EQ(g->cellBackColor(r, c) == tint, r % 2 == 0) << "row " << r << " column " << c;
            EXPECT_NE(g->cellBackColor(r, layout.firstAction), tint);
            EXPECT_EQ(!g->cellPicture(r, 1).isNull(), layout.clip && rec.FJSL) << "row " << r;
            if (marksWithdrawn) {
                // A two-way check again: red for a withdrawn document, and no red for any other.
                EXPECT_EQ(g->cellForeColor(r, 2) == red, rec.撤销 != 0) << "row " << r;
            }
            ++rowsSeen;
            tinted += r % 2 == 0;
            clipped += layout.clip && rec.FJSL;
            withdrawn += marksWithdrawn && rec.撤销;
        }
    };
    for (DeskList l : lists)
        check(l);
    EXPECT_GT(tinted, 0);
    EXPECT_GT(clipped, 0);
    EXPECT_GT(withdrawn, 0);

    // Grids of three rows (pages of two): a refresh while a later row is
    // current, then a turn to the last page.
    for (DeskList l : lists) {
        // Written straight into the tag, which holds until the grid is next measured; no resize
        // happens in this test.
        desk->grid(l)->setProperty("Tag", 3);
        // Leaves the last row current, so the check that row 1 is current after the refresh means
        // something.
        desk->grid(l)->setRow(desk->grid(l)->Rows() - 1);
    }
    desk->桌面刷新();
    desk->发件箱刷新();
    desk->已审阅文件刷新();
    desk->回看文件刷新();
    desk->草稿箱刷新();
    for (DeskList l : lists)
        check(l);
    // The turn to the last page proves nothing unless there is more than one.
    ASSERT_GT(desk->pager(DeskList::Sent).count, 1);
    desk->Image2_Click(4 * int(DeskList::Sent) + 3);
    check(DeskList::Sent);
    EXPECT_GT(rowsSeen, 20);
}

TEST_F(DeskWindowTest, AUserWithoutPostsGetsNoErrorBox)
{
    // Done before the desk opens, so the list of posts is empty from the first query on; a
    // condition built from it must still be valid SQL.
    db().exec(u8("UPDATE 岗位信息new SET 工号 = NULL WHERE 工号 = '1012'"));
    open();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(counter(33), u8("0件"));
    EXPECT_EQ(counter(40), u8("0件"));
    // One fewer than with posts. This count and the next do not drop to zero, so they do not rest
    // on holding a post alone.
    EXPECT_EQ(counter(39), u8("5件"));
    EXPECT_EQ(counter(41), u8("1件"));
}

TEST_F(DeskWindowTest, ClosingEmptiesTheWorkingFolders)
{
    open();
    desk->Label1_Click(22);
    // Opening writes the page and its picture into the working folder; these are the files the
    // closing has to remove.
    desk->gridDoubleClick(DeskList::Notices, 1, 3); // an HTML body with its picture
    const QDir root(folder.path());
    EXPECT_TRUE(root.exists(QStringLiteral("HTMLTemplate/NR.Html")));
    EXPECT_TRUE(root.exists(QStringLiteral("HTMLTemplate/fileimg/desk_demo_logo.png")));
    QFile page(root.filePath(QStringLiteral("HTMLTemplate/NR.Html")));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(page.readAll()).contains(u8("关于春节假期值班安排的通知")));
    // Closed before the desk removes the file, as Windows refuses to delete a file that is open.
    page.close();
    root.mkpath(QStringLiteral("Temp"));
    QFile tmp(root.filePath(QStringLiteral("Temp/x.doc")));
    ASSERT_TRUE(tmp.open(QIODevice::WriteOnly));
    tmp.close();
    // close(), not a reset of the pointer: the cleaning belongs to the closing, and the window
    // object lives on until TearDown.
    desk->close();
    EXPECT_FALSE(root.exists(QStringLiteral("HTMLTemplate/NR.Html")));
    EXPECT_FALSE(root.exists(QStringLiteral("HTMLTemplate/fileimg/desk_demo_logo.png")));
    EXPECT_FALSE(root.exists(QStringLiteral("Temp/x.doc")));
    // The folder itself stays; just its contents are removed.
    EXPECT_TRUE(root.exists(QStringLiteral("HTMLTemplate/fileimg")));
}

namespace {
// A point of a container that no child covers.
std::optional<QPoint> bareSpot(QWidget *w)
{
    // Tries every second pixel from (1, 1), so a gap one pixel wide can be missed. childAt passes
    // over hidden children, and a container fully covered or without size gives nullopt.
    for (int y = 1; y < w->height(); y += 2)
        for (int x = 1; x < w->width(); x += 2)
            if (!w->childAt(x, y))
                return QPoint(x, y);
    return std::nullopt;
}
// Sends the event straight to one widget and returns when it has been handled; no real pointer is
// involved, so nothing else is entered or left on the way.
void mouseMove(QWidget *w, const QPoint &at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}
// Delivers the enter event by which a link records itself as the hovered one.
void hover(QWidget *label)
{
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(label->mapToGlobal(QPoint(1, 1))));
    QApplication::sendEvent(label, &enter);
}
} // namespace

TEST_F(DeskWindowTest, MovingOnOverAContainerRestoresTheHoveredLinkAndForgetsIt)
{
    open();
    const QColor window = QApplication::palette().color(QPalette::Base);
    // A marker colour unlike the two colours a reset may give, so a label that was restored can be
    // told from one left alone.
    const QColor greyed(160, 160, 160);
    // One hovered label, the container the pointer moves on to, and the expected result: whether
    // the hover is forgotten and what colour the label has then.
    struct Case {
        int label;
        const char *container;
        bool resets;
        QColor after;
    };
    const Case cases[] = {
        {22, "Picture8_1", true, window},                // a navigation link on the summary bar
        {112, "Picture8_0", true, window},               // a toolbar link
        {89, "Picture8_1", true, QColor(0, 0, 255)},     // the range link stays blue
        {133, "Picture24", true, greyed},                // the close mark keeps its colour
        {22, "Picture9", false, greyed},                 // a list panel does not reset
    };
    desk->panel(QStringLiteral("Picture24"))->show();
    // The pointer stays off the window: only the events below reach it.
    QCursor::setPos(desk->mapToGlobal(QPoint(-400, -400)));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.container);
        DeskLabel *l = desk->label(c.label);
        ASSERT_TRUE(l);
        l->setTextColor(greyed);
        // Each case starts with nothing hovered, so the index checked next can come from this
        // hover alone.
        desk->HoverLabelIndex = -1;
        hover(l);
        EXPECT_EQ(desk->HoverLabelIndex, c.label);
        QWidget *container = desk->panel(QString::fromLatin1(c.container));
        ASSERT_TRUE(container);
        const auto spot = bareSpot(container);
        ASSERT_TRUE(spot);
        // A move over the link itself is the link's.
        mouseMove(l, QPoint(2, 2));
        EXPECT_EQ(desk->HoverLabelIndex, c.label);
        mouseMove(container, *spot);
        EXPECT_EQ(desk->HoverLabelIndex, c.resets ? -1 : c.label);
        EXPECT_EQ(l->textColor(), c.after);
        // Cleared here too for the case that does not reset, so that the second move finds nothing
        // hovered in every case.
        desk->HoverLabelIndex = -1;
        // A second move after the reset changes nothing.
        l->setTextColor(greyed);
        mouseMove(container, *spot);
        EXPECT_EQ(l->textColor(), greyed);
    }
    // A label that is no link records nothing.
    desk->HoverLabelIndex = -1;
    hover(desk->label(33));
    EXPECT_EQ(desk->HoverLabelIndex, -1);
}

TEST_F(DeskWindowTest, PanelsFollowTheDesignGeometry)
{
    open();
    using namespace platform;
    // The content panels share one rectangle that starts at (2520, 480).
    EXPECT_EQ(desk->contentRect().topLeft(), QPoint(TwipsToPixelsX(2520), TwipsToPixelsY(480)));
    for (DeskList l : {DeskList::Notices, DeskList::Sent, DeskList::Query})
        EXPECT_EQ(desk->listPanel(l)->geometry(), desk->listPanel(DeskList::Reviewed)->geometry());
    auto check = [&](const char *when) {
        SCOPED_TRACE(when);
        for (int i = 0; i < kDeskListCount; ++i) {
            const auto l = DeskList(i);
            QWidget *panel = desk->listPanel(l);
            QFrame *frame = desk->frame(l);
            FlexGrid *g = desk->grid(l);
            // QRect::right() is left + width - 1, hence the extra -1. With a panel 1000 wide and a
            // frame at 3 that is 994 wide, right() is 996 and the gap 3, which is 45 twips at 96
            // dpi.
            EXPECT_NEAR(panel->width() - frame->geometry().right() - 1, TwipsToPixelsX(45), 1) << i;
            EXPECT_NEAR(panel->height() - frame->geometry().bottom() - 1, TwipsToPixelsY(30), 1) << i;
            EXPECT_NEAR(g->x() - frame->x(), TwipsToPixelsX(30), 1) << i;
            // Both sides use right(), so its one-pixel offset cancels out.
            EXPECT_NEAR(frame->geometry().right() - g->geometry().right(), TwipsToPixelsX(30), 1) << i;
            EXPECT_EQ(desk->gridTag(l), GridTagForHeight(PixelsToTwipsY(g->height()))) << i;
            // The query grid is measured like the others, but its column widths are not checked
            // here.
            if (l == DeskList::Query)
                continue;
            EXPECT_EQ(g->ColWidth(g->Cols() - 1), 0) << i;
            const int title = TitleColumn(LayoutOf(l).headers);
            // Sums all widths but the title's; the loop stops before the last column, the hidden
            // key.
            int others = 0;
            for (int c = 0; c <= g->Cols() - 2; ++c)
                others += c == title ? 0 : g->ColWidth(c);
            // What the others leave, never below a readable title (the list scrolls then).
            EXPECT_EQ(g->ColWidth(title), std::max(TitleColumnWidth(PixelsToTwipsX(g->width()), others), kReadableTitleTwips)) << i;
        }
    };
    check("opened");
    desk->resize(1500, 900);
    // Lets the pending resize and layout events run before anything is measured.
    QApplication::processEvents();
    check("enlarged");
    // Made very small: frames and grids keep their sizes, the tags follow
    // the grids, nothing is said.
    const QSize frameBefore = desk->frame(DeskList::Sent)->size();
    desk->resize(120, 90);
    QApplication::processEvents();
    // The window may refuse to become this small, so the frame is held to its old height just when
    // the computed height really is zero or less.
    if (FrameSize({PixelsToTwipsX(desk->listPanel(DeskList::Sent)->width()),
                   PixelsToTwipsY(desk->listPanel(DeskList::Sent)->height())}).height() <= 0) {
        EXPECT_EQ(desk->frame(DeskList::Sent)->height(), frameBefore.height());
    }
    EXPECT_EQ(desk->gridTag(DeskList::Sent), GridTagForHeight(PixelsToTwipsY(desk->grid(DeskList::Sent)->height())));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // The views centre their 12675-wide content panels.
    desk->resize(1500, 900);
    QApplication::processEvents();
    // Each pair is a view and the content panel inside it; at 96 dpi the content is 845 pixels
    // wide, half the remaining width lies to its left, and its height is that of the view.
    for (auto [view, content] : {std::pair{"Picture1", "Picture2"}, std::pair{"Picture11", "Picture12"}, std::pair{"Picture25", "Picture26"}}) {
        QWidget *v = desk->panel(QString::fromLatin1(view));
        QWidget *c = desk->panel(QString::fromLatin1(content));
        EXPECT_NEAR(c->width(), TwipsToPixelsX(12675), 1) << content;
        EXPECT_NEAR(c->x(), (v->width() - c->width()) / 2, 1) << content;
        EXPECT_EQ(c->height(), v->height()) << content;
    }
}

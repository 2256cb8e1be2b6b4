// The desk's page fillers called by their names: each fills its own list's
// grid and no other (the pager and the refreshers go through them).
#include "desk_fixture.h"

#include "documents/desk/desk_window.h"
#include "platform/flexgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace documents::desk;

namespace {

class DeskPageFillers : public DeskTest {};

struct FillerCase {
    DeskList list;
    void (frmXZTavrin::*fill)(int);
    const char *name;
};

TEST_F(DeskPageFillers, EachListFillsTheAskedPageOfItsOwnRows)
{
    login(QStringLiteral("1012"));
    auto desk = std::make_unique<frmXZTavrin>();
    desk->setAttribute(Qt::WA_DeleteOnClose, false);
    desk->resize(1200, 800);
    desk->show();
    desk->Form_Activate();
    desk->发件箱刷新();
    desk->已审阅文件刷新();
    desk->回看文件刷新();
    desk->草稿箱刷新();
    const FillerCase cases[] = {
        {DeskList::Notices, &frmXZTavrin::通知列表, "通知列表"},
        {DeskList::Announcements, &frmXZTavrin::公告列表, "公告列表"},
        {DeskList::Approvals, &frmXZTavrin::审批列表, "审批列表"},
        {DeskList::Circulation, &frmXZTavrin::传阅列表, "传阅列表"},
        {DeskList::Finished, &frmXZTavrin::审批完成文件列表, "审批完成文件列表"},
        {DeskList::InFlow, &frmXZTavrin::审批中文件列表, "审批中文件列表"},
        {DeskList::Sent, &frmXZTavrin::已发文件列表, "已发文件列表"},
        {DeskList::Reviewed, &frmXZTavrin::已审阅文件列表, "已审阅文件列表"},
        {DeskList::Drafts, &frmXZTavrin::草稿箱列表, "草稿箱列表"},
        {DeskList::LookBack, &frmXZTavrin::回看文件列表, "回看文件列表"},
    };
    int filled = 0;
    for (const FillerCase &c : cases) {
        platform::FlexGrid *g = desk->grid(c.list);
        const int rows = g->Rows();
        if (rows < 2 || g->TextMatrix(1, 0).isEmpty())
            continue; // an empty list: nothing to tell apart
        ++filled;
        const QString first = g->TextMatrix(1, 1);
        // Every grid emptied; the filler refills its own list's grid only.
        for (const FillerCase &o : cases)
            desk->grid(o.list)->setRows(1);
        ((*desk).*c.fill)(1);
        EXPECT_EQ(g->Rows(), rows) << c.name;
        EXPECT_EQ(g->TextMatrix(1, 0), QStringLiteral("1")) << c.name;
        EXPECT_EQ(g->TextMatrix(1, 1), first) << c.name;
        for (const FillerCase &o : cases) {
            if (o.list != c.list) {
                EXPECT_EQ(desk->grid(o.list)->Rows(), 1) << c.name << " filled " << o.name;
            }
        }
        for (const FillerCase &o : cases) // back as they were for the next case
            ((*desk).*o.fill)(1);
    }
    EXPECT_GE(filled, 5) << "the demo user has rows in most lists";
}

// The window itself losing the input focus stops the automatic refresh; the
// check box keeps its tick (a click on it starts the timer again).
TEST_F(DeskPageFillers, LosingTheFocusStopsTheAutomaticRefreshAndKeepsTheTick)
{
    login(QStringLiteral("1012"));
    auto desk = std::make_unique<frmXZTavrin>();
    desk->setAttribute(Qt::WA_DeleteOnClose, false);
    desk->show();
    desk->check10()->setChecked(true);
    desk->Check10_Click();
    ASSERT_TRUE(desk->timer()->isActive());
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(desk.get(), &out);
    EXPECT_FALSE(desk->timer()->isActive());
    EXPECT_TRUE(desk->check10()->isChecked());
}

// The day-count box takes the digits and Backspace; every other key is
// dropped, also when typed into the box.
TEST_F(DeskPageFillers, TheDayCountBoxTakesDigitsAndBackspaceOnly)
{
    const struct {
        int key;
        int after;
    } cases[] = {{'0', '0'}, {'9', '9'}, {8, 8}, {'/', 0}, {':', 0}, {'.', 0}, {'a', 0}, {' ', 0}, {0x4E00, 0}};
    for (const auto &c : cases) {
        int key = c.key;
        frmXZTavrin::Text4_KeyPress(key);
        EXPECT_EQ(key, c.after) << c.key;
    }
    login(QStringLiteral("1012"));
    auto desk = std::make_unique<frmXZTavrin>();
    desk->setAttribute(Qt::WA_DeleteOnClose, false);
    desk->show();
    desk->text4()->clear();
    QTest::keyClicks(desk->text4(), QStringLiteral("1a2.3 "));
    EXPECT_EQ(desk->text4()->text(), QStringLiteral("123"));
    QTest::keyClick(desk->text4(), Qt::Key_Backspace);
    EXPECT_EQ(desk->text4()->text(), QStringLiteral("12"));
}

} // namespace

namespace {

// The processing view's review-status grid: a double-click on an opinion cell
// shows the whole opinion in Text6 over that cell; a double-click elsewhere
// does nothing; a scroll empties the box and leaves it shown; a click hides it.
TEST_F(DeskPageFillers, TheReviewGridShowsAWholeOpinionOverItsCell)
{
    login(QStringLiteral("1012"));
    auto desk = std::make_unique<frmXZTavrin>();
    desk->setAttribute(Qt::WA_DeleteOnClose, false);
    desk->resize(1200, 800);
    desk->show();
    QWidget *review = desk->panel(QStringLiteral("Picture6_6"));
    ASSERT_NE(review, nullptr);
    for (QWidget *w = review; w && w != desk.get(); w = w->parentWidget())
        w->show();
    platform::FlexGrid *g = desk->viewParts(documents::DeskView::Main).reviewStatus;
    ASSERT_NE(g, nullptr);
    QPlainTextEdit *box = desk->text6();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isVisible());
    QApplication::processEvents();

    const auto dblClick = [&](int row, int col) {
        const QRect cell = g->cellRectPixels(row, col);
        const QPoint at = g->viewport()->mapFrom(g, cell.center());
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    };
    // Only the header row: nothing.
    g->setRows(1);
    dblClick(0, 2);
    EXPECT_FALSE(box->isVisible());

    const QString opinion = QStringLiteral("同意。") + QString(300, QChar(u'长'));
    g->setRows(3);
    g->setTextMatrix(1, 1, QStringLiteral("张三"));
    g->setTextMatrix(1, 2, QStringLiteral("短意见"));
    g->setTextMatrix(2, 1, QStringLiteral("李四"));
    g->setTextMatrix(2, 2, opinion);
    QApplication::processEvents();
    dblClick(2, 1); // the reader's column: nothing
    EXPECT_FALSE(box->isVisible());
    dblClick(2, 2);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->toPlainText(), opinion);
    const QRect cell = g->cellRectPixels(2, 2);
    EXPECT_EQ(box->geometry(), QRect(g->geometry().topLeft() + cell.topLeft(), cell.size()));
    dblClick(1, 2);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("短意见"));

    // A scroll empties the box; it stays where it is.
    const QRect where = box->geometry();
    desk->MSFlexGrid2_Scroll();
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->toPlainText().isEmpty());
    EXPECT_EQ(box->geometry(), where);

    // A click on the grid hides it.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->viewport()->mapFrom(g, g->cellRectPixels(1, 1).center()));
    EXPECT_FALSE(box->isVisible());
}

} // namespace

// The month view as a service-centre manager meets it: menu 员工排班及出勤情况.
#include "attendance_screen_fixture.h"

#include "attendance/ui/attendance_ui.h"
#include "attendance/ui/monthview_window.h"
#include "common/depttree.h"
#include "platform/flexgrid.h"
#include "platform/twips.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

using attendance::gui::frm员工排班及出勤情况;

TEST_F(AttendanceScreenTest, TheMonthViewColoursTheCentresRosterAndMarksPunchDays)
{
    ASSERT_TRUE(session.login("1010"));
    auto *w = dynamic_cast<frm员工排班及出勤情况 *>(session.open("员工排班及出勤情况"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "员工排班及出勤情况");
    EXPECT_EQ(w->GridBuilds, 1); // start-up builds the grid once
    EXPECT_EQ(w->Text1[0]->text(), today.toString("yyyy"));
    EXPECT_EQ(w->Text1[1]->text(), today.toString("MM"));
    EXPECT_EQ(w->List1->count(), 21);
    EXPECT_EQ(w->List1->item(10)->text(), today.toString("yyyy"));
    EXPECT_EQ(common::NodeKey(w->TreeView1->currentItem()), "$100801");
    EXPECT_FALSE(common::FindNodeByKey(w->TreeView1, "$1007"));

    const int days = today.daysInMonth();
    ASSERT_EQ(w->MSFlexGrid1->Cols(), 6 + days);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(0, 6), "1");
    ASSERT_EQ(w->MSFlexGrid1->Rows(), 5);
    const QStringList centre = {"1010", "1021", "1022", "1023"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(centre[i].toStdString());
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(i + 1, 3), centre[i]);
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(i + 1, 5), "查看");
        EXPECT_EQ(w->RowRecords[i + 1].JobNo, centre[i]);
        for (int day = 1; day <= days; ++day) {
            const int kind = (day + i) % 4;
            const QColor expected = kind == 3 ? frm员工排班及出勤情况::RestColour()
                                    : kind == 2 ? frm员工排班及出勤情况::NightColour()
                                                : frm员工排班及出勤情况::DayColour();
            EXPECT_EQ(w->MSFlexGrid1->cellBackColor(i + 1, 5 + day), expected) << day;
        }
    }
    // Today: 唐明 (1022) punched on a working day; a dot marks it.
    const int kind = (today.day() + 2) % 4;
    EXPECT_EQ(w->MSFlexGrid1->cellPicture(3, 5 + today.day()).isNull(), kind == 3);
    EXPECT_EQ(w->RowRecords[3].DayTimes[today.day()].isEmpty(), kind == 3);

    // A leap February has 29 columns, a century February 28.
    // Each choice builds the grid once; choosing what is shown builds nothing.
    w->chooseYear(2024);
    EXPECT_EQ(w->GridBuilds, 2);
    w->chooseMonth(2);
    EXPECT_EQ(w->GridBuilds, 3);
    w->chooseMonth(2);
    EXPECT_EQ(w->GridBuilds, 3);
    EXPECT_EQ(w->MSFlexGrid1->Cols(), 6 + 29);
    w->Text1[0]->setText("2100");
    w->monthChange();
    EXPECT_EQ(w->MSFlexGrid1->Cols(), 6 + 28);

    // Another department is not the manager's to open.
    ASSERT_TRUE(w->clickDepartment("1002"));
    EXPECT_EQ(dialogs.lastText(), "不属于您的部门，无法显示相关人员信息");
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 1);
    EXPECT_EQ(w->获取班次颜色("B"), 255 + 256 * 200 + 65536 * 150);
    EXPECT_EQ(w->获取班次颜色("?"), 12779458);
    EXPECT_EQ(w->AttendanceItems.size(), 8);
}

// At the main window's opening size the window lies inside the MDI area and
// its grid shows at least a week of days; the tree opens above the user's
// department (展开节点) and the punch marks of a row are set by
// 员工考勤记录.
TEST_F(AttendanceScreenTest, TheMonthViewOpensShowingAWeekAndMarksARowsPunches)
{
    ASSERT_TRUE(session.login("1010"));
    auto *w = dynamic_cast<frm员工排班及出勤情况 *>(session.open("员工排班及出勤情况"));
    ASSERT_TRUE(w);
    QApplication::processEvents();
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_TRUE(sub);
    EXPECT_TRUE(QRect(QPoint(0, 0), session.mdi()->viewport()->size()).contains(sub->geometry()))
        << sub->geometry().width() << "x" << sub->geometry().height() << " in " << session.mdi()->viewport()->width() << "x"
        << session.mdi()->viewport()->height();
    platform::FlexGrid *g = w->MSFlexGrid1;
    int fixed = 0;
    for (int c = 0; c < 6; ++c)
        fixed += g->ColWidth(c);
    EXPECT_GE(platform::PixelsToTwipsX(g->viewport()->width()), fixed + 7 * 360)
        << "days shown: " << (platform::PixelsToTwipsX(g->viewport()->width()) - fixed) / 360;
    EXPECT_GE(g->viewport()->height(), platform::TwipsToPixelsY(g->RowHeight(0)) + 4 * 20);

    QTreeWidgetItem *own = w->TreeView1->currentItem();
    ASSERT_TRUE(own);
    w->TreeView1->collapseAll();
    w->展开节点(attendance::gui::NodeIndex(w->TreeView1, own));
    for (QTreeWidgetItem *p = own->parent(); p; p = p->parent())
        EXPECT_TRUE(p->isExpanded()) << common::NodeKey(p).toStdString();

    // A row's marks: each punched day gets its picture again.
    int row = -1, col = -1;
    for (int r = 1; r < g->Rows() && row < 0; ++r)
        for (int c = 6; c < g->Cols(); ++c)
            if (!g->cellPicture(r, c).isNull()) {
                row = r;
                col = c;
                break;
            }
    ASSERT_GT(row, 0) << "the demo has punches this month";
    const QImage mark = g->cellPicture(row, col).toImage();
    for (int c = 6; c < g->Cols(); ++c)
        g->setCellPicture(row, c, QPixmap());
    w->员工考勤记录(row);
    EXPECT_EQ(g->cellPicture(row, col).toImage(), mark);
    for (int c = 6; c < g->Cols(); ++c)
        EXPECT_EQ(!g->cellPicture(row, c).isNull(), w->RowRecords[row].PunchDays.contains(c - 5)) << c;
}

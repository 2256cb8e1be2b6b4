// The day attendance view as users meet it: menu 员工考勤情况查看, the tree by
// right, the coloured staff cells, the punches on the axis and the notes.
#include "attendance_screen_fixture.h"

#include "attendance/dayview.h"
#include "attendance/ui/attendance_ui.h"
#include "attendance/ui/dayview_window.h"
#include "common/depttree.h"
#include "platform/flexgrid.h"
#include "platform/twips.h"

#include <QDateEdit>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeWidget>

using attendance::gui::frm员工考勤情况;

namespace {

// The second Wednesday of the month: a working day in the demo's calendar.
QDate workingDay(const QDate &inMonth)
{
    QDate d(inMonth.year(), inMonth.month(), 8);
    while (d.dayOfWeek() != 3)
        d = d.addDays(1);
    return d;
}

QColor cellColour(frm员工考勤情况 *w, int n)
{
    const auto [r, c] = w->cellOf(n);
    return w->MSFlexGrid1->cellBackColor(r, c);
}

QStringList cellJobs(frm员工考勤情况 *w)
{
    QStringList out;
    for (int r = 0; r < w->MSFlexGrid1->Rows(); ++r)
        for (int c = 0; c < w->MSFlexGrid1->Cols(); ++c)
            if (!w->MSFlexGrid1->TextMatrix(r, c).isEmpty())
                out << w->MSFlexGrid1->TextMatrix(r, c).section("\r\n", 0, 0);
    return out;
}

const QColor kGreen(181, 255, 181);

} // namespace

TEST_F(AttendanceScreenTest, AnHrClerkSeesWhoIsScheduledAndTheirPunches)
{
    ASSERT_TRUE(session.login("1012"));
    auto *w = dynamic_cast<frm员工考勤情况 *>(session.open("员工考勤情况查看"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "员工考勤情况");
    EXPECT_EQ(w->RightLevel, 1);
    ASSERT_TRUE(w->TreeView1->currentItem());
    EXPECT_EQ(common::NodeKey(w->TreeView1->currentItem()), "$1002");
    // 审计监察室 is non-daily: hidden without the right.
    EXPECT_FALSE(common::FindNodeByKey(w->TreeView1, "$1007"));
    EXPECT_FALSE(w->Command2->isEnabled());

    // The regular day-shift staff of 行政人事部: green on a working day,
    // white on a Saturday.
    const QDate wednesday = workingDay(today);
    w->DTPicker1->setDate(wednesday);
    ASSERT_TRUE(w->clickDepartment("1002"));
    EXPECT_EQ(cellJobs(w), QStringList({"1005", "1012", "1013"}));
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(0, 1), "1012\r\n\r\n李晓梅");
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(cellColour(w, n), kGreen) << n;
    QDate saturday = wednesday.addDays(3);
    w->DTPicker1->setDate(saturday);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(cellColour(w, n), QColor(Qt::white)) << n;

    // The service centre: its roster decides; a rest day or a row without
    // times stays white.
    d.exec("UPDATE 员工工作时间表 SET 上班时间 = NULL WHERE 工号 = '1023' AND 日期 = ?", {wednesday.toString("yyyyMMdd")});
    w->DTPicker1->setDate(wednesday);
    ASSERT_TRUE(w->clickDepartment("100801"));
    const QStringList centre = {"1010", "1021", "1022", "1023"};
    EXPECT_EQ(cellJobs(w), centre);
    for (int i = 0; i < 4; ++i) {
        const bool working = (wednesday.day() + i) % 4 != 3 && centre[i] != "1023";
        EXPECT_EQ(cellColour(w, i), working ? kGreen : QColor(Qt::white)) << centre[i].toStdString();
    }

    // Punches of one employee on the day: one per minute and clock; a retired
    // clock and a missing clock keep their punch; a clock installed twice
    // gives its punch once.
    d.exec("DELETE FROM 考勤机数据 WHERE CodeNo = '1021'");
    d.exec("INSERT INTO 考勤机对应部门设置 (考勤机编号, 安装地点) VALUES ('04', '北门')");
    d.exec("INSERT INTO 考勤机对应部门设置 (考勤机编号, 安装地点) VALUES ('04', '南门')");
    for (const auto &[time, clock] : QList<std::pair<QTime, QVariant>>{{QTime(8, 0, 10), "01"},
                                                                     {QTime(8, 0, 50), "01"},
                                                                     {QTime(10, 0), "04"},
                                                                     {QTime(12, 0), QVariant()},
                                                                     {QTime(23, 59), "03"}})
        d.exec("INSERT INTO 考勤机数据 (CodeNo, 时间, 考勤机编号) VALUES ('1021', ?, ?)", {QDateTime(wednesday, time), clock});
    w->clickStaff(1);
    EXPECT_EQ(w->Label1_3->text(), "工号 1021 姓名 谢文 当天考勤记录 4 条");
    ASSERT_EQ(w->Axis->punches().size(), 4);
    w->choosePunch(1);
    EXPECT_EQ(w->Label1_4->text(), "考勤地点 北门 考勤机编号 04# 考勤时间 10:00");
    w->choosePunch(2);
    EXPECT_EQ(w->Label1_4->text(), "考勤地点  考勤机编号 # 考勤时间 12:00");
    w->choosePunch(3);
    EXPECT_EQ(w->Label1_4->text(), "考勤地点  考勤机编号 03# 考勤时间 23:59");
    EXPECT_EQ(w->Axis->front(), 3);
    // The tag of 23:59 stands over its time on the axis.
    const int centreTwips = w->Axis->tickX(23) + 59 * w->Axis->HourWidth() / 60;
    EXPECT_NEAR(w->Axis->tagRect(3).center().x(), platform::TwipsToPixelsX(centreTwips), 1);
    // A click on a tab chooses its punch.
    QTest::mouseClick(w->Axis, Qt::LeftButton, {}, w->Axis->tabRect(0).center());
    EXPECT_TRUE(w->Label1_4->text().endsWith("考勤时间 08:00"));

    // The out-of-office notes of the day.
    d.exec("INSERT INTO 留言板 (工号, 日期, 开始时间, 结束时间, 事由, 标志, 留言) VALUES ('1021', ?, '09:00', NULL, '业委会', 0, 1)",
           {wednesday});
    w->clickStaff(1);
    EXPECT_TRUE(w->Command2->isEnabled());
    w->Command2->click();
    EXPECT_TRUE(w->Picture4->isVisible());
    ASSERT_EQ(w->MSFlexGrid2->Rows(), 3);
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 0), "09:00\r\n\r\n公出");
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 1), "业委会");
    EXPECT_EQ(w->Label1_5->text(), "谢文 " + wednesday.toString("yyyy-MM-dd") + " 的外出留言");
    w->Command3->click();
    EXPECT_FALSE(w->Picture4->isVisible());

    // Another month: the staff are read again and the employee stays chosen.
    w->DTPicker1->setDate(wednesday.addMonths(-1));
    EXPECT_EQ(w->ListMonth, wednesday.addMonths(-1).toString("yyyyMM"));
    EXPECT_TRUE(w->Label1_3->text().startsWith("工号 1021 姓名 谢文"));

    // A narrower window keeps every cell.
    session.mdi()->activeSubWindow()->showNormal();
    session.mdi()->activeSubWindow()->resize(420, 600);
    QApplication::processEvents();
    EXPECT_EQ(cellJobs(w), centre);
    EXPECT_GE(w->GridColumns, 1);
}

TEST_F(AttendanceScreenTest, WithoutThePersonnelRightOnlyTheOwnDepartmentOpens)
{
    ASSERT_TRUE(session.login("1022"));
    auto *w = dynamic_cast<frm员工考勤情况 *>(session.open("员工考勤情况查看"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->RightLevel, 0);
    ASSERT_TRUE(w->clickDepartment("1002"));
    EXPECT_EQ(dialogs.lastText(), "不属于您的部门，无法显示相关人员信息");
    EXPECT_TRUE(cellJobs(w).isEmpty());
    ASSERT_TRUE(w->clickDepartment("100801"));
    EXPECT_EQ(cellJobs(w).size(), 4);
    // An employee on two posts of the department has two cells, both coloured.
    d.exec("INSERT INTO 岗位员工new (岗位代号, 员工代号, 入岗日期, 主要岗位) VALUES ('P025', '1022', ?, 0)", {QDate(2020, 1, 1)});
    const QDate wednesday = workingDay(today);
    w->DTPicker1->setDate(wednesday);
    w->clickDepartment("100801");
    const QStringList jobs = cellJobs(w);
    ASSERT_EQ(jobs.count("1022"), 2);
    const bool working = (wednesday.day() + 2) % 4 != 3;
    for (int n = 0; n < jobs.size(); ++n)
        if (jobs[n] == "1022") {
            EXPECT_EQ(cellColour(w, n), working ? kGreen : QColor(Qt::white));
        }
    session.end();

    // The general manager holds the non-daily right: 审计监察室 is there.
    ASSERT_TRUE(session.login("1001"));
    auto *gm = dynamic_cast<frm员工考勤情况 *>(session.open("员工考勤情况查看"));
    ASSERT_TRUE(gm);
    EXPECT_TRUE(common::FindNodeByKey(gm->TreeView1, "$1007"));
}

TEST(DayViewRules, RightLevelsAndHourWidths)
{
    testsupport::TestDatabase tdb;
    db::Db d = db::main();
    d.exec("CREATE TABLE 专项审核权限表 (ID INTEGER, 类型 VARCHAR(50), 部门代号 VARCHAR(20), 岗位代号 VARCHAR(20))");
    d.exec("INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('人事', 'D1', NULL)");
    d.exec("INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('人事', 'D1', 'P9')");
    d.exec("INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('人事', 'D2', 'P2')");
    d.exec("INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('Tavrin', 'D3', NULL)");
    EXPECT_EQ(attendance::PersonnelRightLevel(d, "D1", "P1"), 1);
    EXPECT_EQ(attendance::PersonnelRightLevel(d, "D1", "P9"), 2);
    EXPECT_EQ(attendance::PersonnelRightLevel(d, "D2", "P1"), 0);
    EXPECT_EQ(attendance::PersonnelRightLevel(d, "D3", "P1"), 0);
    // Halves go to the even number.
    EXPECT_EQ(attendance::HourWidthOf(24 * 100 + 12), 100);
    EXPECT_EQ(attendance::HourWidthOf(24 * 101 + 12), 102);
    EXPECT_EQ(attendance::HourWidthOf(24 * 100 + 13), 101);
}

// The window opens with the user's department chosen, its ancestors open and
// its staff listed; tags of close punches stand apart, each over its time.
TEST_F(AttendanceScreenTest, TheDayViewOpensFilledAndKeepsClosePunchesApart)
{
    d.exec("DELETE FROM 考勤机数据 WHERE CodeNo = '1022'");
    for (const QTime &t : {QTime(8, 30), QTime(12, 0), QTime(12, 40)})
        d.exec("INSERT INTO 考勤机数据 (CodeNo, 时间, 考勤机编号) VALUES ('1022', ?, NULL)", {QDateTime(today, t)});
    ASSERT_TRUE(session.login("1022"));
    auto *w = dynamic_cast<frm员工考勤情况 *>(session.open("员工考勤情况查看"));
    ASSERT_TRUE(w);
    QApplication::processEvents();
    QTreeWidgetItem *own = w->TreeView1->currentItem();
    ASSERT_TRUE(own);
    EXPECT_EQ(common::NodeKey(own), "$100801");
    for (QTreeWidgetItem *p = own->parent(); p; p = p->parent())
        EXPECT_TRUE(p->isExpanded()) << common::NodeKey(p).toStdString();
    EXPECT_EQ(cellJobs(w), QStringList({"1010", "1021", "1022", "1023"}));

    // 展开节点 opens the nodes above the node of an index, counted from 1 in
    // the tree's order.
    w->TreeView1->collapseAll();
    w->展开节点(attendance::gui::NodeIndex(w->TreeView1, own));
    for (QTreeWidgetItem *p = own->parent(); p; p = p->parent())
        EXPECT_TRUE(p->isExpanded()) << common::NodeKey(p).toStdString();
    EXPECT_EQ(attendance::gui::NodeAtIndex(w->TreeView1, 1), w->TreeView1->topLevelItem(0));

    // 12:00 and 12:40 are too close for one row of tags.
    w->clickStaff(2);
    ASSERT_EQ(w->Axis->punches().size(), 3);
    for (int a = 0; a < 3; ++a) {
        const QStringList hm = w->Axis->punches()[a].time.split(':');
        const int centre = w->Axis->tickX(hm[0].toInt()) + hm[1].toInt() * w->Axis->HourWidth() / 60;
        EXPECT_NEAR(w->Axis->tagRect(a).center().x(), platform::TwipsToPixelsX(centre), 1) << a;
        EXPECT_GE(w->Axis->tagRect(a).top(), 0) << a;
        for (int b = a + 1; b < 3; ++b)
            EXPECT_FALSE(w->Axis->tagRect(a).intersects(w->Axis->tagRect(b))) << a << " and " << b;
    }
    // A click on each of the two close tags chooses its own punch.
    QTest::mouseClick(w->Axis, Qt::LeftButton, {}, w->Axis->tagRect(1).center());
    EXPECT_TRUE(w->Label1_4->text().endsWith("考勤时间 12:00"));
    QTest::mouseClick(w->Axis, Qt::LeftButton, {}, w->Axis->tagRect(2).center());
    EXPECT_TRUE(w->Label1_4->text().endsWith("考勤时间 12:40"));
}

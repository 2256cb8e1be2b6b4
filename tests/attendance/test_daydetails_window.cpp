// The month view's day panel and month punch list, as a manager clicks them.
#include "attendance_screen_fixture.h"

#include "attendance/ui/monthview_window.h"
#include "platform/flexgrid.h"
#include "platform/twips.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>

using attendance::gui::frm员工排班及出勤情况;

TEST_F(AttendanceScreenTest, ADayCellOpensItsPlanMatchingAndPunches)
{
    const QDate first(today.year(), today.month(), 1);
    const QDate second = first.addDays(1), third = first.addDays(2);
    d.exec("DELETE FROM 考勤机数据 WHERE CodeNo = '1021' AND 时间 >= ? AND 时间 < ?", {first, first.addDays(3)});
    d.exec("DELETE FROM 考勤机数据匹配信息 WHERE 工号 = '1021'");
    for (const QDateTime &t : {QDateTime(first, QTime(19, 50)), QDateTime(second, QTime(8, 3)), QDateTime(second, QTime(8, 4))})
        d.exec("INSERT INTO 考勤机数据 (CodeNo, 时间, 考勤机编号) VALUES ('1021', ?, '01')", {t});
    for (int m = 0; m < 6; ++m)
        d.exec("INSERT INTO 考勤机数据 (CodeNo, 时间, 考勤机编号) VALUES ('1021', ?, '01')", {QDateTime(third, QTime(9, m))});
    const qint64 id = d.insert("INSERT INTO 考勤机数据匹配信息 (工号, 考勤日期, 实际上班, 实际下班, 匹配情况) VALUES ('1021', ?, ?, ?, ?)",
                               {first, QDateTime(first, QTime(19, 55)), QDateTime(second, QTime(8, 5)), "第一行\n第二行"}, "id");
    d.exec("INSERT INTO 考勤机数据匹配信息详细 (匹配ID, 考勤项目代号, 数量, 情况说明) VALUES (?, '101', '10', '晚到')", {id});
    d.exec("INSERT INTO 考勤机数据匹配信息详细 (匹配ID, 考勤项目代号, 数量, 情况说明) VALUES (?, 'ZZ', NULL, NULL)", {id});

    // A Chinese desktop's font, whose spaces are narrow beside its digits.
    const QFont desktopFont = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), desktopFont.pointSize()));
    const auto restoreFont = qScopeGuard([&] { QApplication::setFont(desktopFont); });
    ASSERT_TRUE(session.login("1010"));
    auto *w = dynamic_cast<frm员工排班及出勤情况 *>(session.open("员工排班及出勤情况"));
    ASSERT_TRUE(w);
    ASSERT_EQ(w->MSFlexGrid1->TextMatrix(2, 3), "1021");
    const QString ym = first.toString("yyyyMM");

    // Day 1 of 谢文 (1021): a night shift, matched.
    w->clickCell(2, 6);
    ASSERT_TRUE(w->Picture5->isVisible());
    EXPECT_TRUE(w->Picture3->isVisible());
    EXPECT_FALSE(w->Picture2->isVisible());
    EXPECT_EQ(w->Label1_10->text(), QString("%1年 %2月 01日   【1021 谢文】").arg(w->Text1[0]->text(), w->Text1[1]->text()));
    EXPECT_EQ(w->Label2[0]->text(), ym + "01 20:00");
    EXPECT_EQ(w->Label2[1]->text(), first.addDays(1).toString("yyyyMMdd") + " 08:00");
    EXPECT_EQ(w->Label2[2]->text(), ym + "01 19:55");
    EXPECT_EQ(w->Label2[3]->text(), second.toString("yyyyMMdd") + " 08:05");
    EXPECT_EQ(w->Text2->toPlainText(), "第一行\n第二行");
    ASSERT_EQ(w->MSFlexGrid5->Rows(), 3);
    EXPECT_EQ(w->MSFlexGrid5->TextMatrix(1, 1), "迟到");
    EXPECT_EQ(w->MSFlexGrid5->TextMatrix(1, 2), "10");
    EXPECT_EQ(w->MSFlexGrid5->TextMatrix(2, 1), "");
    // The punches of both dates of the night shift.
    ASSERT_EQ(w->MSFlexGrid4->Cols(), 3);
    EXPECT_EQ(w->MSFlexGrid4->TextMatrix(0, 0), "考勤1");
    EXPECT_EQ(w->MSFlexGrid4->TextMatrix(1, 2), second.toString("yyyy-MM-dd") + " 08:04");
    EXPECT_EQ(w->MSFlexGrid1->Col(), 0);

    // A day without matching, then scrolling closes the panels.
    w->clickCell(2, 8);
    EXPECT_TRUE(w->Label1_10->text().endsWith("  尚未进行匹配处理"));
    EXPECT_EQ(w->Label2[2]->text(), "无");
    Q_EMIT w->MSFlexGrid1->Scroll();
    EXPECT_FALSE(w->Picture5->isVisible());
    EXPECT_FALSE(w->Picture3->isVisible());

    // The name opens the month punch list.
    w->clickCell(2, 4);
    ASSERT_TRUE(w->Picture2->isVisible());
    EXPECT_FALSE(w->Picture5->isVisible());
    EXPECT_EQ(w->Label1_8->text(), "工号 1021  姓名 谢文");
    ASSERT_EQ(w->MSFlexGrid2->Rows(), first.daysInMonth() + 1);
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 0), "01");
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 1), ym + "01 20:00 - " + second.toString("yyyyMMdd") + " 08:00");
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 2), "19:50");
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(2, 3), "08:04");
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(3, 5), "09:03");
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(3, 6), "更多");
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(2, 6), "");
    // At the opening size 上下班时间 shows its times whole, and the list
    // still shows every column without scrolling sideways.
    QApplication::processEvents();
    // (the text and the cell's margins on both sides, as format widths allow)
    EXPECT_GE(w->MSFlexGrid2->ColWidth(1), w->MSFlexGrid2->widestText(1, 1) + platform::PixelsToTwipsX(2 * 4))
        << "上下班时间 not cut";
    int columns = 0;
    for (int c = 0; c < w->MSFlexGrid2->Cols(); ++c)
        columns += platform::TwipsToPixelsX(w->MSFlexGrid2->ColWidth(c));
    EXPECT_LE(columns, w->MSFlexGrid2->viewport()->width()) << "every column in view";
    w->clickPunchList(3, 6);
    ASSERT_TRUE(w->Picture4->isVisible());
    ASSERT_EQ(w->MSFlexGrid3->Rows(), 7);
    EXPECT_EQ(w->MSFlexGrid3->TextMatrix(6, 1), "09:05");
    // Another column, or a day without more punches, leaves it hidden.
    w->clickPunchList(3, 2);
    EXPECT_FALSE(w->Picture4->isVisible());
    w->clickPunchList(2, 6);
    EXPECT_FALSE(w->Picture4->isVisible());
}

// frm考核统计, opened by its registry name on the demo database as the demo
// service-centre user does, driven by its controls.
#include "../window_fixture.h"

#include "common/frmtoexcel.h"
#include "common/lookups.h"
#include "signreports/statistics/fee_statistics.h"
#include "signreports/statistics/ui/fee_statistics_window.h"
#include "signreports/statistics/ui/statistics_screens.h"

#include <QFontMetrics>
#include <QTabWidget>

#include "platform/twips.h"

using signreports::gui::frm考核统计;

namespace {

class FeeStatisticsWindowTest : public SignReportWindowTest {
protected:
    QString dept;
    qint64 household = 0;

    void SetUp() override
    {
        SignReportWindowTest::SetUp();
        signreports::RegisterSignReportStatisticsScreens();
        // The inner joins leave only households with a room, a building, a management office and a
        // department that has no end date. Ordering by ZH_ID before LIMIT 1 makes each run pick
        // the same household.
        const auto rows = d.query(QStringLiteral(
            "SELECT 业主表.ZH_ID, 设置管理处.对应部门代号 FROM 业主表 JOIN 室表 ON 业主表.S_ID = 室表.S_ID"
            " JOIN 楼表 ON 室表.L_ID = 楼表.L_ID JOIN 设置管理处 ON 楼表.管理处 = 设置管理处.GYD_DH"
            " JOIN 职能部门new ON 职能部门new.职能部门编号 = 设置管理处.对应部门代号 WHERE 职能部门new.终止日期 IS NULL"
            " ORDER BY 业主表.ZH_ID LIMIT 1"));
        // A fatal failure here leaves SetUp() before rows[0] is read, and the test body is then
        // not run.
        ASSERT_FALSE(rows.isEmpty());
        household = rows[0].toLong(QStringLiteral("ZH_ID"));
        dept = rows[0].str(QStringLiteral("对应部门代号"));
        // Two lines in a year the demo ledger does not reach: received in
        // March 2030 for August 2030, and on 31 December 2030 for 2031.
        ledger(QStringLiteral("203008"), QStringLiteral("123.45"), QDateTime(QDate(2030, 3, 5), QTime(9, 0)));
        // The afternoon of the last day of the year checks that the whole of 31 December counts
        // for December's row.
        ledger(QStringLiteral("203101"), QStringLiteral("10"), QDateTime(QDate(2030, 12, 31), QTime(14, 30)));
    }

    // Needs household to be set first, and an amount that Money::parse accepts, because its result
    // is dereferenced unchecked. The amount travels as text so that 123.45 stays exact.
    void ledger(const QString &month, const QString &amount, const QDateTime &received)
    {
        d.exec(QStringLiteral("INSERT INTO WYZJ (ZH_ID, ZJ_CNY, ZJ_LX, ZJ_JE, ZJ_SKRQ) VALUES (?, ?, ?, ?, ?)"),
               {household, month, firstItem(), QVariant::fromValue(*Money::parse(amount)), received});
    }

    QString firstItem() { return d.scalar(QStringLiteral("SELECT MIN(DH) FROM SETUPSFXM")).toString(); }

    frm考核统计 *openWindow()
    {
        // Logging in has to come before opening by name. A failed login and a window of another
        // class both come back as nullptr, so callers assert the result before using it.
        if (!session.login(QString::fromLatin1(signreports::DemoSignReportLogin)))
            return nullptr;
        return dynamic_cast<frm考核统计 *>(session.openByName(signreports::gui::FeeStatisticsScreen));
    }

    static void chooseDept(frm考核统计 *w, const QString &code)
    {
        // The blank after the code keeps "1" from choosing an entry such as "10 ...". Without a
        // match the selection stays as it was, which is why a test checks currentIndex()
        // afterwards.
        for (int i = 0; i < w->Combo1->count(); ++i)
            if (w->Combo1->itemText(i).startsWith(code + QLatin1Char(' ')))
                w->Combo1->setCurrentIndex(i);
    }

    static void typeYearMonth(frm考核统计 *w, const QString &text)
    {
        w->Text1->setFocus();
        // Selecting everything first makes the typed keys replace the old year-month instead of
        // being added to it.
        w->Text1->selectAll();
        QTest::keyClicks(w->Text1, text);
        w->Command1->setFocus(); // leaving the box writes the heads
        QApplication::processEvents();
    }
};

TEST_F(FeeStatisticsWindowTest, OpensWithTheServersMonthAndChecksItsInputsInOrder)
{
    auto *w = openWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
    EXPECT_EQ(w->size(), QSize(platform::TwipsToPixelsX(11235), platform::TwipsToPixelsY(5355))); // the design size
    EXPECT_EQ(w->windowTitle(), U("考核统计"));
    const QString ym = GetServerDate().toString(QStringLiteral("yyyyMM"));
    EXPECT_EQ(w->Text1->text(), ym);
    EXPECT_EQ(w->SSTab1->currentIndex(), 0);
    EXPECT_EQ(w->Combo1->currentIndex(), -1);
    ASSERT_GT(w->Combo2->count(), 0);
    for (int i = 0; i < w->Combo2->count(); ++i)
        EXPECT_EQ(w->Combo2->item(i)->checkState(), Qt::Unchecked);
    // Charge month m is column m and receipt month m is row m + 2, so December is column 12 and
    // row 14. Column 13 takes the later years, column 14 and row 15 the sums, and column 15 has no
    // width.
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 1), ym.left(4) + QStringLiteral("01"));
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(14, 0), ym.left(4) + QStringLiteral("12"));
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 13), U("以后年度"));
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(15, 0), U("合计"));
    EXPECT_EQ(w->MSFlexGrid2->ColWidth(15), 0);
    // One heading spans columns 1 to 14 in the top row, while the corner cell covers both heading
    // rows.
    EXPECT_EQ(w->MSFlexGrid2->mergedRange(0, 1).width(), 14);
    EXPECT_EQ(w->MSFlexGrid2->mergedRange(0, 0).height(), 2);
    EXPECT_EQ(w->Panels[1]->text(), ::SessionDeptName + QLatin1Char(' '));

    // The department first, even with a bad year-month.
    typeYearMonth(w, QStringLiteral("abcdef"));
    w->Command1->click();
    EXPECT_EQ(dialogs.texts(), QStringList{U("请选择考核统计部门！")});
    EXPECT_EQ(dialogs.messages.last().title, QApplication::applicationName());
    // A refused calculation must not leave a wait cursor behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    chooseDept(w, dept);
    ASSERT_GE(w->Combo1->currentIndex(), 0);
    // Each text fails in its own way: month 13, four digits, letters, five digits, and six blanks
    // that have only the length right. The dialogs are cleared on each pass so that the list holds
    // just the message of that click.
    for (const char *bad : {"202413", "2024", "abcdef", "20240", "      "}) {
        dialogs.clear();
        typeYearMonth(w, QString::fromLatin1(bad));
        w->Command1->click();
        EXPECT_EQ(dialogs.texts(), QStringList{U("年月非法")}) << bad;
        // Qt gives a widget focus only in the active window, so a run in which the window was
        // never activated is accepted too.
        EXPECT_TRUE(w->Text1->hasFocus() || !w->isActiveWindow()) << bad;
    }
    // A bare year rewrites the heads on leaving the box.
    typeYearMonth(w, QStringLiteral("2031"));
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 12), QStringLiteral("203112"));

    dialogs.clear();
    typeYearMonth(w, QStringLiteral("203012"));
    w->Command1->click();
    EXPECT_EQ(dialogs.texts(), QStringList{U("请选择收费项目！")});
    // The total cell is still empty, so the refusal came before the grid was filled.
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(15, 14), QString());
    w->SSTab1->setCurrentIndex(1);
    dialogs.clear();
    w->Command1->click();
    EXPECT_EQ(dialogs.texts(), QStringList{U("请选择收费项目！")});
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FeeStatisticsWindowTest, BothTabsFillTheirGridsAndExport)
{
    auto *w = openWindow();
    ASSERT_TRUE(w);
    chooseDept(w, dept);
    w->Check3->click();
    for (int i = 0; i < w->Combo2->count(); ++i)
        EXPECT_EQ(w->Combo2->item(i)->checkState(), Qt::Checked);
    typeYearMonth(w, QStringLiteral("203012"));

    // 预收: March's row holds August, December's row the next year.
    w->Command1->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.lastText().toStdString();
    platform::FlexGrid *g = w->MSFlexGrid2;
    EXPECT_EQ(g->TextMatrix(1, 8), QStringLiteral("203008"));
    // Received in March gives row 3 + 2 = 5, and charged for 203008 gives column 8. The other line
    // was received in December, row 14, for 203101, which lies after 2030 and so falls into column
    // 13.
    EXPECT_EQ(g->TextMatrix(5, 8), QStringLiteral("123.45"));
    EXPECT_EQ(g->TextMatrix(5, 14), QStringLiteral("123.45"));
    EXPECT_EQ(g->TextMatrix(14, 13), QStringLiteral("10.00"));
    EXPECT_EQ(g->TextMatrix(6, 13), QStringLiteral("0.00"));
    // Cells are compared as text, and a zero reads "0.00" in a month cell but ".00" in a sum.
    EXPECT_EQ(g->TextMatrix(6, 14), QStringLiteral(".00"));
    EXPECT_EQ(g->TextMatrix(15, 8), QStringLiteral("123.45"));
    // 123.45 + 10 = 133.45, the sum of both seeded lines.
    EXPECT_EQ(g->TextMatrix(15, 14), QStringLiteral("133.45"));
    EXPECT_EQ(g->TextMatrix(15, 1), QStringLiteral(".00"));
    // Nothing clipped: the row labels and the totals fit their columns.
    const QFontMetrics metrics(g->font());
    // ColWidth() is in twips, so the text width in pixels is converted before the two are
    // compared.
    EXPECT_GE(g->ColWidth(0), platform::PixelsToTwipsX(metrics.horizontalAdvance(U("以前年度"))));
    EXPECT_GE(g->ColWidth(14), platform::PixelsToTwipsX(metrics.horizontalAdvance(g->TextMatrix(15, 14))));
    EXPECT_EQ(g->ColWidth(15), 0);

    w->Command2->click();
    frmToExcel *x = frmToExcel::openInstance();
    ASSERT_TRUE(x);
    EXPECT_EQ(x->Text1[2]->text(), U("预收考核统计"));
    x->close();

    // 实收 at June: only the March receipt counts, for a month after June.
    for (int i = 1; i < w->Combo2->count(); ++i)
        w->Combo2->item(i)->setCheckState(Qt::Unchecked);
    typeYearMonth(w, QStringLiteral("203006"));
    w->SSTab1->setCurrentIndex(1);
    w->Command1->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.lastText().toStdString();
    platform::FlexGrid *a = w->MSFlexGrid1;
    ASSERT_EQ(a->Rows(), 3);
    // The row label is the item's text after its first blank, that is without the code.
    EXPECT_EQ(a->TextMatrix(1, 0), w->Combo2->item(0)->text().section(QLatin1Char(' '), 1));
    EXPECT_EQ(a->TextMatrix(1, 4), QStringLiteral("123.45"));
    EXPECT_EQ(a->TextMatrix(1, 1), QStringLiteral("123.45"));
    EXPECT_EQ(a->TextMatrix(1, 5), QString());
    EXPECT_EQ(a->TextMatrix(2, 0), U("合计"));
    EXPECT_EQ(a->TextMatrix(2, 1), QStringLiteral("123.45"));
    EXPECT_EQ(a->TextMatrix(2, 5), QStringLiteral(".00"));
    w->Command2->click();
    x = frmToExcel::openInstance();
    ASSERT_TRUE(x);
    EXPECT_EQ(x->Text1[2]->text(), U("实收考核统计"));
    EXPECT_EQ(x->Text1[1]->text(), U("实收考核统计"));
    x->close();
}

TEST_F(FeeStatisticsWindowTest, AChargeMonthInAnotherFormIsLeftOutAndTold)
{
    // The line goes in before Command1 is clicked so that the calculation meets it. Its 3 must
    // stay out of the total, which remains 133.45 as with the two seeded lines alone.
    ledger(QStringLiteral("2030-5"), QStringLiteral("3"), QDateTime(QDate(2030, 4, 1), QTime(8, 0)));
    auto *w = openWindow();
    ASSERT_TRUE(w);
    chooseDept(w, dept);
    w->Check3->click();
    typeYearMonth(w, QStringLiteral("203012"));
    w->Command1->click();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("1"))) << dialogs.lastText().toStdString();
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(15, 14), QStringLiteral("133.45"));
}

} // namespace

namespace {

// The demo ledger's amounts are not fixed here, so the grid is checked against itself: the total
// must be above zero and equal the sum of the twelve receipt months.
TEST_F(FeeStatisticsWindowTest, TheDemosAdvancePaymentsShowThisYear)
{
    auto *w = openWindow();
    ASSERT_TRUE(w);
    chooseDept(w, dept);
    w->Check3->click();
    w->Command1->click(); // the server's year-month as the window opened
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.lastText().toStdString();
    const Money total = signreports::statistics::CellValue(w->MSFlexGrid2->TextMatrix(15, 14));
    EXPECT_GT(total, Money());
    // The receipt months' totals add up to the total row's.
    Money rows;
    // Rows 3 to 14 are January to December. Row 15 is left out because it is the total being
    // checked. CellValue() turns each cell's text back into Money, so the sum is exact.
    for (int r = 3; r <= 14; ++r)
        rows += signreports::statistics::CellValue(w->MSFlexGrid2->TextMatrix(r, 14));
    EXPECT_EQ(rows, total);
}

} // namespace

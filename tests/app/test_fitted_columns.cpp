// What the program's grids and totals show as a user opens their screens
// from the menu: a column fitted to its texts shows each of the demo's texts
// whole, without an ellipsis; a claim's total line reads the same opened
// from the list and after it is saved.
#include "shell_fixture.h"
#include "screen_opening.h"

#include "app/areascreens.h"
#include "common/capitals.h"
#include "expenses/ui/claim_label.h"
#include "expenses/ui/claim_window.h"
#include "platform/flexgrid.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QTest>

namespace {

class ScreensAsOpenedTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        app::RegisterAreaScreens();
    }
    testsupport::MenuSession s;

    QWidget *openAs(const QString &job, const QString &screen)
    {
        if (!s.login(job))
            return nullptr;
        openAsAUserDoes(s, screen);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        // The screen the menu showed (the desk the login opened stays beside it).
        return platform::ScreenRegistry::instance().instanceOf(screen);
    }
};

// The grid of `screen` with the column headed `header`, and that column.
std::pair<platform::FlexGrid *, int> columnHeaded(QWidget *screen, const QString &header)
{
    for (auto *g : screen->findChildren<platform::FlexGrid *>())
        for (int c = 0; c < g->Cols(); ++c)
            if (g->FixedRows() > 0 && g->TextMatrix(0, c) == header && g->isVisibleTo(screen))
                return {g, c};
    return {nullptr, -1};
}

// The cells of the column that do not show their text whole: drawn with an
// ellipsis, or with less room than the text needs beside the style's
// margins on either side and the grid line.
QStringList cutTexts(const platform::FlexGrid *g, int col)
{
    QStringList cut;
    const int margins = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1)
                        + (g->showGrid() ? 1 : 0);
    for (int r = g->FixedRows(); r < g->Rows(); ++r) {
        const QString text = g->TextMatrix(r, col);
        if (text.isEmpty() || g->isRowHidden(r))
            continue;
        const int needs = QFontMetrics(g->cellFont(r, col)).horizontalAdvance(text);
        const int room = g->cellRectPixels(r, col).width() - margins;
        if (g->shownText(r, col) != text || needs > room)
            cut << QStringLiteral("row %1 \"%2\" shown \"%3\" (needs %4, room %5)")
                       .arg(r).arg(text, g->shownText(r, col)).arg(needs).arg(room);
    }
    return cut;
}

// The columns the screens fit to their longest text, as the users whose
// data fills them open the screens.
TEST_F(ScreensAsOpenedTest, ColumnsFittedToTheirTextsShowEveryTextWhole)
{
    const struct Case {
        const char *job, *screen, *header;
    } cases[] = {
        {"1003", "frm考评数据输入", "考评对象编号"},
        {"1003", "frm考评数据输入", "考评对象"},
        {"1004", "frm考评数据输入", "考评对象编号"},
        {"1004", "frm考评数据输入", "考评对象"},
        {"1012", "frm考评数据输入", "考评对象"},
        {"1003", "frm客观数据设置", "负责采集部门"},
        {"1003", "frm客观数据设置", "客观数据名称"},
        {"1014", "frm客观数据设置", "负责采集部门"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.job) + " " + c.screen + " " + c.header);
        QWidget *screen = openAs(QString::fromUtf8(c.job), QString::fromUtf8(c.screen));
        ASSERT_TRUE(screen && screen->isVisible());
        const auto [g, col] = columnHeaded(screen, QString::fromUtf8(c.header));
        ASSERT_TRUE(g);
        ASSERT_GT(g->Rows(), g->FixedRows()) << "the demo fills the column";
        EXPECT_EQ(cutTexts(g, col).join(QStringLiteral("; ")).toStdString(), "");
        s.end();
    }
}

// A stored claim of the demo's clerk opened from the list of new claims, as
// the clerk opens it, then saved: its total line reads the same both times,
// the capitals of what its lines add up to.
TEST_F(ScreensAsOpenedTest, ClaimTotalLineTheSameOpenedAndSaved)
{
    auto *w = dynamic_cast<expenses::gui::frm报销单处理 *>(openAs(QStringLiteral("1012"), QStringLiteral("frm报销单处理")));
    ASSERT_TRUE(w);
    platform::FlexGrid *list = w->MSFlexGrid1;
    ASSERT_TRUE(list->isVisible());
    ASSERT_GT(list->Rows(), 1) << "the clerk has new claims";
    const int idCol = list->Cols() - 1;
    for (int r = 1; r < list->Rows(); ++r) {
        const qint64 id = list->TextMatrix(r, idCol).toLongLong();
        if (id == 0)
            continue;
        SCOPED_TRACE("claim " + std::to_string(id));
        const auto sum = d.queryOne(QStringLiteral("SELECT SUM(金额) AS a, SUM(税额) AS t FROM 报销单明细 WHERE 报销单ID = ?"), {id});
        ASSERT_TRUE(sum);
        const Money total = sum->money(QStringLiteral("a")) + sum->money(QStringLiteral("t"));
        const QString line = QStringLiteral("总计：人民币（") + GetAmountInCapitals2(total.format(2)) + QStringLiteral("）");

        // 查看 of the claim's row.
        const QRect cell = list->cellRectPixels(r, 8);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->viewport()->mapFrom(list, cell.center()));
        QApplication::processEvents();
        ASSERT_TRUE(w->Picture1->isVisible()) << "the claim's sheet is shown";
        EXPECT_EQ(w->Label1[53]->text(), line) << "opened";

        dialogs.clear();
        w->Label1[32]->click(); // 保存
        QApplication::processEvents();
        ASSERT_TRUE(w->ClaimSaved) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(w->Label1[53]->text(), line) << "saved";
        return;
    }
    FAIL() << "no stored claim in the list";
}

} // namespace

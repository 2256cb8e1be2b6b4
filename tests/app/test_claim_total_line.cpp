// A claim's total line as the demo's clerk reads it in 报销单填报: a stored
// claim opened by its 查看 gives the capitals of what its lines add up to;
// clicking into its amount and tax cells, moving the focus and selecting
// their text leave the line as it was; typing an amount adds the figure to
// the capitals; 保存 gives the capitals alone again, of what was stored.
#include "shell_fixture.h"
#include "screen_opening.h"

#include "app/areascreens.h"
#include "common/capitals.h"
#include "common/money.h"
#include "expenses/ui/claim_label.h"
#include "expenses/ui/claim_window.h"
#include "platform/flexgrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

enum { ColAmount = 4, ColTax = 5 };

class ClaimTotalLineTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        app::RegisterAreaScreens();
    }
    testsupport::MenuSession s;
};

void clickCell(platform::FlexGrid *g, int row, int col)
{
    const QRect cell = g->cellRectPixels(row, col);
    ASSERT_TRUE(cell.isValid()) << "cell " << row << "," << col;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->viewport()->mapFrom(g, cell.center()));
    QApplication::processEvents();
}

QString capitals(Money total) { return QStringLiteral("总计：人民币（") + GetAmountInCapitals2(total.format(2)) + QStringLiteral("）"); }

TEST_F(ClaimTotalLineTest, TheTotalLineChangesOnlyWhenAnAmountIsTyped)
{
    ASSERT_TRUE(s.login(QStringLiteral("1012")));
    auto *w = dynamic_cast<expenses::gui::frm报销单处理 *>(openAsAUserDoes(s, QStringLiteral("frm报销单处理")));
    ASSERT_TRUE(w);
    QApplication::processEvents();
    platform::FlexGrid *list = w->MSFlexGrid1;
    ASSERT_TRUE(list->isVisible());
    const int idCol = list->Cols() - 1;
    int row = 1;
    while (row < list->Rows() && list->TextMatrix(row, idCol).toLongLong() == 0)
        ++row;
    ASSERT_LT(row, list->Rows()) << "the clerk has a new claim";
    const qint64 id = list->TextMatrix(row, idCol).toLongLong();
    const auto storedTotal = [&] {
        const auto sum = d.queryOne(QStringLiteral("SELECT SUM(金额) AS a, SUM(税额) AS t FROM 报销单明细 WHERE 报销单ID = ?"), {id});
        return sum ? sum->money(QStringLiteral("a")) + sum->money(QStringLiteral("t")) : Money();
    };
    const Money stored = storedTotal();
    ASSERT_GT(stored, Money());

    // 查看 of the claim's row.
    clickCell(list, row, 8);
    ASSERT_TRUE(w->Picture1->isVisible()) << "the claim's sheet is shown";
    platform::FlexGrid *lines = w->MSFlexGrid5;
    ASSERT_GT(lines->Rows(), 1);
    const QString opened = capitals(stored);
    EXPECT_EQ(w->Label1[53]->text(), opened) << "opened";
    const QString amountTotal = w->Label1[54]->text(), taxTotal = w->Label1[13]->text();

    // Clicks, the focus and selections with nothing typed, in every amount
    // and tax cell of the claim's stored lines.
    for (int r = 1; r < lines->Rows(); ++r)
        for (int col : {ColAmount, ColTax}) {
            if (lines->TextMatrix(r, lines->Cols() - 1).isEmpty())
                continue; // the row for a new line
            SCOPED_TRACE("line " + std::to_string(r) + " column " + std::to_string(col));
            clickCell(lines, r, col);
            ASSERT_TRUE(w->Text2->isVisible()) << "the amount editor opens";
            EXPECT_EQ(w->Label1[53]->text(), opened) << "after a click";
            QTest::keyClick(w->Text2, Qt::Key_End);
            QTest::keyClick(w->Text2, Qt::Key_Home, Qt::ShiftModifier);
            w->Text2->setSelection(0, 1);
            EXPECT_EQ(w->Label1[53]->text(), opened) << "after a selection";
            lines->setFocus();
            w->Text2->setFocus();
            QApplication::processEvents();
            EXPECT_EQ(w->Label1[53]->text(), opened) << "after the focus moved";
            EXPECT_EQ(w->Label1[54]->text(), amountTotal);
            EXPECT_EQ(w->Label1[13]->text(), taxTotal);
        }

    // Typing: the first line's amount made 5.
    clickCell(lines, 1, ColAmount);
    ASSERT_TRUE(w->Text2->isVisible());
    const Money before = Money::parse(lines->TextMatrix(1, ColAmount)).value_or(Money());
    w->Text2->selectAll();
    QTest::keyClick(w->Text2, Qt::Key_5);
    EXPECT_EQ(lines->TextMatrix(1, ColAmount), QStringLiteral("5"));
    const Money typed = stored - before + Money::fromYuan(5);
    EXPECT_EQ(w->Label1[53]->text(), QStringLiteral("总计：人民币（") + GetAmountInCapitals2(typed.format(2))
                                         + QStringLiteral("   ￥") + typed.format(2) + QStringLiteral("）"))
        << "after typing";

    // 保存: the capitals alone, of what the claim now stores.
    dialogs.clear();
    w->Label1[32]->click();
    QApplication::processEvents();
    ASSERT_TRUE(w->ClaimSaved) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(storedTotal(), typed);
    EXPECT_EQ(w->Label1[53]->text(), capitals(typed)) << "saved";

    // A click after the save leaves it so.
    clickCell(lines, 1, ColTax);
    EXPECT_EQ(w->Label1[53]->text(), capitals(typed)) << "a click after the save";
    s.end();
}

} // namespace

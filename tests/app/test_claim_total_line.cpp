// A claim's total line as the demo's clerk reads it in 报销单填报: a stored
// claim opened by its 查看 gives the capitals of what its lines add up to;
// clicking into its amount and tax cells, moving the focus and selecting
// their text leave the line as it was; typing an amount adds the figure to
// the capitals; 保存 gives the capitals alone again, of what was stored; a
// digit more than an amount may have is refused as it is typed, in 保存's
// words, and the line counts the amount kept.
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

// The clerk's first new claim, shown by its 查看 as the clerk opens
// 报销单填报 from the menu.
struct ShownClaim {
    expenses::gui::frm报销单处理 *w = nullptr;
    qint64 id = 0;
};

ShownClaim showFirstNewClaim(testsupport::MenuSession &s)
{
    ShownClaim shown;
    if (!s.login(QStringLiteral("1012")))
        return shown;
    auto *w = dynamic_cast<expenses::gui::frm报销单处理 *>(openAsAUserDoes(s, QStringLiteral("frm报销单处理")));
    if (!w)
        return shown;
    QApplication::processEvents();
    platform::FlexGrid *list = w->MSFlexGrid1;
    EXPECT_TRUE(list->isVisible());
    const int idCol = list->Cols() - 1;
    int row = 1;
    while (row < list->Rows() && list->TextMatrix(row, idCol).toLongLong() == 0)
        ++row;
    if (row >= list->Rows())
        return shown; // the clerk has no new claim
    clickCell(list, row, 8);
    shown.w = w;
    shown.id = list->TextMatrix(row, idCol).toLongLong();
    return shown;
}

TEST_F(ClaimTotalLineTest, TheTotalLineChangesOnlyWhenAnAmountIsTyped)
{
    const ShownClaim shown = showFirstNewClaim(s);
    auto *w = shown.w;
    ASSERT_TRUE(w) << "the clerk has a new claim";
    const qint64 id = shown.id;
    const auto storedTotal = [&] {
        const auto sum = d.queryOne(QStringLiteral("SELECT SUM(金额) AS a, SUM(税额) AS t FROM 报销单明细 WHERE 报销单ID = ?"), {id});
        return sum ? sum->money(QStringLiteral("a")) + sum->money(QStringLiteral("t")) : Money();
    };
    const Money stored = storedTotal();
    ASSERT_GT(stored, Money());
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

// 1000000000000 typed into a stored line's 金额 (as the clerk types it,
// key by key): the amount keeps the eleven digits an amount may have
// before its point, each further digit is refused in the words 保存 would
// refuse it with, and the total line counts the amount the editor holds;
// 保存 then stores it.
TEST_F(ClaimTotalLineTest, AnAmountTooLongForTheSaveIsRefusedAsItIsTyped)
{
    const ShownClaim shown = showFirstNewClaim(s);
    auto *w = shown.w;
    ASSERT_TRUE(w) << "the clerk has a new claim";
    ASSERT_TRUE(w->Picture1->isVisible()) << "the claim's sheet is shown";
    platform::FlexGrid *lines = w->MSFlexGrid5;
    const auto sum = d.queryOne(QStringLiteral("SELECT SUM(金额) AS a, SUM(税额) AS t FROM 报销单明细 WHERE 报销单ID = ?"), {shown.id});
    ASSERT_TRUE(sum);
    const Money stored = sum->money(QStringLiteral("a")) + sum->money(QStringLiteral("t"));

    clickCell(lines, 1, ColAmount);
    ASSERT_TRUE(w->Text2->isVisible()) << "the amount editor opens";
    const Money before = Money::parse(lines->TextMatrix(1, ColAmount)).value_or(Money());
    w->Text2->selectAll();
    dialogs.clear();
    QTest::keyClicks(w->Text2, QStringLiteral("1000000000000"));
    EXPECT_EQ(w->Text2->text(), QStringLiteral("10000000000"));
    EXPECT_EQ(lines->TextMatrix(1, ColAmount), QStringLiteral("10000000000"));
    EXPECT_EQ(dialogs.texts(), QStringList(2, QStringLiteral("第 1 行金额不正确！")));
    const Money typed = stored - before + Money::fromYuan(10000000000);
    EXPECT_EQ(w->Label1[53]->text(), QStringLiteral("总计：人民币（") + GetAmountInCapitals2(typed.format(2))
                                         + QStringLiteral("   ￥") + typed.format(2) + QStringLiteral("）"));

    dialogs.clear();
    w->Label1[32]->click(); // 保存
    QApplication::processEvents();
    ASSERT_TRUE(w->ClaimSaved) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    const auto saved = d.queryOne(QStringLiteral("SELECT SUM(金额) AS a, SUM(税额) AS t FROM 报销单明细 WHERE 报销单ID = ?"), {shown.id});
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->money(QStringLiteral("a")) + saved->money(QStringLiteral("t")), typed);
    EXPECT_EQ(w->Label1[53]->text(), capitals(typed)) << "saved";
    s.end();
}

} // namespace

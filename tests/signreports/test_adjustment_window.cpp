// The fee-standard adjustment window frmQVT收费标准调整签报, reached by its
// registry name (its menu item is hidden), as the demo service-centre user.
#include "window_fixture.h"

#include <QLocale>

#include "signreports/drafting/ui/adjustment_window.h"
#include "signreports/drafting/ui/images.h"
#include "platform/twips.h"

using signreports::gui::frmQVT收费标准调整签报;

namespace {

class AdjustmentWindowTest : public SignReportWindowTest {
protected:
    frmQVT收费标准调整签报 *w = nullptr;
    void openWindow()
    {
        ASSERT_TRUE(session.login(QString::fromLatin1(signreports::DemoSignReportLogin)));
        EXPECT_EQ(session.open(U("收费标准调整签报")), nullptr); // the item stays hidden
        w = dynamic_cast<frmQVT收费标准调整签报 *>(session.openByName(U("frmQVT收费标准调整签报")));
        ASSERT_TRUE(w);
    }
    void choose(QComboBox *c, int i)
    {
        c->setCurrentIndex(i);
        Q_EMIT c->activated(i);
    }
};

TEST_F(AdjustmentWindowTest, HouseholdsAreTickedCalculatedSavedShownAndSavedAgain)
{
    openWindow();
    EXPECT_EQ(w->size(), QSize(platform::TwipsToPixelsX(12330), platform::TwipsToPixelsY(9570)));
    EXPECT_EQ(w->Combo2->count(), 3); // the regular charges only
    EXPECT_EQ(w->Combo5->count(), 3);
    EXPECT_EQ(w->Combo3->currentText(), U("元"));
    EXPECT_FALSE(w->Command5->isEnabled());
    EXPECT_FALSE(w->Command14->isEnabled());
    EXPECT_EQ(w->MSFlexGrid1->ColWidth(8), 0);

    choose(w->Combo1, 0);
    EXPECT_TRUE(w->Command5->isEnabled());
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), U("请确定调整的项目"));
    choose(w->Combo2, 0);
    choose(w->Combo5, 0);
    w->Text4->clear();
    QTest::keyClicks(w->Text4, QStringLiteral("2.5"));
    QTest::mouseClick(w->Command5, Qt::LeftButton);
    ASSERT_TRUE(w->Picture3->isVisible());
    // No tick: asked for households, the panel stays.
    dialogs.answers << ui::vbYes;
    QTest::mouseClick(w->Command6, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), U("请选择业户"));
    // Ticking a building ticks its households.
    QTreeWidgetItem *b9 = w->TreeView1->topLevelItem(1);
    b9->setCheckState(0, Qt::Checked);
    for (int i = 0; i < b9->childCount(); ++i)
        EXPECT_EQ(b9->child(i)->checkState(0), Qt::Checked);
    dialogs.answers << ui::vbYes;
    QTest::mouseClick(w->Command6, Qt::LeftButton);
    EXPECT_FALSE(w->Picture3->isVisible());
    // 9栋: rooms 101 and 102 are 住宅 (01); the shops are 商铺.
    ASSERT_EQ(w->MSFlexGrid1->Rows(), 3);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 1), U("翠湖苑9栋101室"));
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 2), U("王建国"));
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 3), QStringLiteral("246.25"));
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 6), QStringLiteral("246")); // 98.5 × 2.5 in 元
    // Each line numbered, with the adjustment date in the workstation's short form.
    for (int row = 1; row < w->MSFlexGrid1->Rows(); ++row) {
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(row, 0), QString::number(row));
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(row, 5), QLocale().toString(w->DTPicker1->date(), QLocale::ShortFormat));
    }

    // Save: reason first, then the lines.
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), U("事由不能为空"));
    w->Text2->setPlainText(U("物业费调价"));
    dialogs.clear();
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    const QString no = w->Text1->text();
    EXPECT_TRUE(no.startsWith(U("调"))) << no.toStdString();
    EXPECT_EQ(w->Placeholder->text(), QString());
    EXPECT_FALSE(w->Command14->isEnabled());
    EXPECT_TRUE(w->Command9->isEnabled());
    EXPECT_FALSE(w->Option1->isEnabled());
    EXPECT_EQ(w->TreeView2->currentItem()->text(0), no + U("(统一调整标准及实收)"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报收费标准情况表 WHERE 签报文号 = ?"), {no}).toInt(), 2);

    // Shown again, a re-save keeps the number and rewrites the header.
    const qint64 id = idOf(no);
    click(w->TreeView2, w->node(QStringLiteral("C%1").arg(id)));
    EXPECT_EQ(w->Text1->text(), no);
    EXPECT_EQ(w->Placeholder->text(), QString());
    EXPECT_EQ(w->Text5->text(), w->Combo2->itemText(0));
    EXPECT_EQ(w->Text4->text(), QStringLiteral("2.5"));
    ASSERT_EQ(w->MSFlexGrid1->Rows(), 3);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 1), U("翠湖苑9栋102室"));
    EXPECT_TRUE(w->Command1->isEnabled());
    EXPECT_FALSE(w->Command14->isEnabled());
    w->Text2->setPlainText(U("物业费调价（修订）"));
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_EQ(w->Text1->text(), no);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报情况表 WHERE 签报类型 = ?"), {U("收费标准调整签报")}).toInt(), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 签报事由 FROM 签报情况表 WHERE ID = ?"), {id}).toString(), U("物业费调价（修订）"));

    // The progress panel has no date column.
    QTest::mouseClick(w->Command11, Qt::LeftButton);
    EXPECT_EQ(w->MSFlexGrid2->Cols(), 4);
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(0, 3), U("同意"));

    // 新签报 lets a new report choose its method again; voiding a shown one.
    QTest::mouseClick(w->Command8, Qt::LeftButton);
    EXPECT_TRUE(w->Option1->isEnabled());
    EXPECT_EQ(w->Placeholder->text(), U("<保存时自动获取>"));
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 1);
    click(w->TreeView2, w->node(QStringLiteral("C%1").arg(id)));
    dialogs.answers << ui::vbYes;
    QTest::mouseClick(w->Command9, Qt::LeftButton);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 作废 FROM 签报情况表 WHERE ID = ?"), {id}).toInt(), 1);
    EXPECT_TRUE(w->VoidMarkLabel->isVisibleTo(w));
}

} // namespace

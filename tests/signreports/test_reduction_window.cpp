// The fee-reduction window frmQVT减免签报, opened from the menu item 减免签报 as
// the demo service-centre user.
#include "window_fixture.h"

#include "signreports/drafting/ui/reduction_window.h"
#include "platform/twips.h"

#include <QFile>
#include <QMdiArea>

using signreports::gui::frmQVT减免签报;

namespace {

class ReductionWindowTest : public SignReportWindowTest {
protected:
    frmQVT减免签报 *w = nullptr;

    void openWindow()
    {
        w = open<frmQVT减免签报>(U("减免签报"));
        ASSERT_TRUE(w) << dialogs.lastText().toStdString();
    }
    QString number(int serial) const
    {
        return U("减") + QString::number(QDate::currentDate().year()) + QLatin1Char('-')
               + QString::number(serial).rightJustified(8, QLatin1Char('0'));
    }
    // Chooses 翠湖苑 in the picker and clicks the household of that text.
    void pickHousehold(const QString &text)
    {
        if (!w->Picture2->isVisible())
            QTest::mouseClick(w->Command8, Qt::LeftButton);
        w->Combo1->setCurrentIndex(0);
        Q_EMIT w->Combo1->activated(0);
        QTreeWidget *t = w->TreeView1;
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            for (int j = 0; j < t->topLevelItem(i)->childCount(); ++j)
                if (t->topLevelItem(i)->child(j)->text(0) == text) {
                    click(t, t->topLevelItem(i)->child(j));
                    return;
                }
        ADD_FAILURE() << "no household " << text.toStdString();
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = programDir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    void chooseRange(const QString &item)
    {
        w->Combo4->setCurrentIndex(w->Combo4->findText(item));
        Q_EMIT w->Combo4->activated(w->Combo4->currentIndex());
    }
};

TEST_F(ReductionWindowTest, OpensFromTheMenuInsideTheMainWindowAtItsFixedSize)
{
    openWindow();
    EXPECT_EQ(w->objectName(), U("frmQVT减免签报"));
    EXPECT_EQ(w->windowTitle(), U("减免签报"));
    EXPECT_TRUE(session.mdi()->isAncestorOf(w));
    EXPECT_EQ(w->size(), QSize(platform::TwipsToPixelsX(11550), platform::TwipsToPixelsY(8985)));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_EQ(w->Text7->text(), U("谢文"));
    EXPECT_EQ(w->Combo4->currentText(), U("今年"));
    EXPECT_FALSE(w->Text14->isEnabled());
    EXPECT_EQ(w->Text14->text(), QDate::currentDate().toString(QStringLiteral("yyyyMM")));
    EXPECT_FALSE(w->Command4->isEnabled());
    EXPECT_FALSE(w->Command9->isEnabled());
    EXPECT_FALSE(w->Command12->isEnabled());
    EXPECT_TRUE(w->Command1->isEnabled());
    EXPECT_TRUE(w->Command8->isEnabled());
    EXPECT_FALSE(w->Picture2->isVisible());
    EXPECT_FALSE(w->Picture3->isVisible());
    EXPECT_EQ(w->Placeholder->text(), U("<保存时自动获取>"));
    EXPECT_EQ(w->StatusBar1->findChild<QLabel *>(QStringLiteral("Panel2"))->text(),
              QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    EXPECT_EQ(w->Combo1->count(), 1); // 翠湖苑, the estate of 谢文's service centre
    EXPECT_EQ(w->Combo1->itemText(0), U("01 翠湖苑"));
    EXPECT_EQ(w->Combo1->currentIndex(), -1);
    EXPECT_EQ(w->Combo5->count(), 3);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();

    // Chosen again, the same window comes back without loading again.
    w->Text1->setPlainText(U("未保存的事由"));
    EXPECT_EQ(session.open(U("减免签报")), w);
    EXPECT_EQ(w->Text1->toPlainText(), U("未保存的事由"));
}

TEST_F(ReductionWindowTest, TheStateTreeListsTheOpenStatesAndReadsTheClosedOnesOnTheirFirstClick)
{
    openWindow();
    QTreeWidget *t = w->TreeView2;
    ASSERT_EQ(t->topLevelItemCount(), 6);
    const QStringList groups{U("未提交的签报"), U("正在审批的签报"), U("未处理的签报"), U("审批未同意的签报"),
                             U("处理结束的签报"), U("作废的签报")};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(t->topLevelItem(i)->text(0), groups[i]);
    EXPECT_EQ(t->topLevelItem(3)->background(0).color(), QColor(255, 216, 176));
    EXPECT_EQ(t->topLevelItem(4)->background(0).color(), QColor(185, 255, 185));
    EXPECT_EQ(t->topLevelItem(5)->background(0).color(), QColor(221, 221, 221));
    EXPECT_EQ(childTexts(w->node(QStringLiteral("CG"))).size(), 1);
    EXPECT_TRUE(childTexts(w->node(QStringLiteral("CG")))[0].startsWith(number(1) + QLatin1Char('(')));
    EXPECT_TRUE(w->node(QStringLiteral("S%1").arg(idOf(number(2)))));
    EXPECT_TRUE(w->node(QStringLiteral("W%1").arg(idOf(number(3)))));
    for (const char *g : {"TG", "JS", "ZF"})
        EXPECT_EQ(w->node(QString::fromLatin1(g))->childCount(), 0) << g;
    // The name-change reports of the same drafter are not listed here.
    EXPECT_FALSE(w->node(QStringLiteral("C%1").arg(idOf(U("更") + number(7).mid(1)))));

    chooseRange(U("全部"));
    click(t, w->node(QStringLiteral("TG")));
    click(t, w->node(QStringLiteral("JS")));
    click(t, w->node(QStringLiteral("ZF")));
    EXPECT_TRUE(w->node(QStringLiteral("T%1").arg(idOf(number(4)))));
    EXPECT_TRUE(w->node(QStringLiteral("J%1").arg(idOf(number(5)))));
    EXPECT_TRUE(w->node(QStringLiteral("Z%1").arg(idOf(number(6)))));

    // A custom month with no report gives the placeholder 无 after 刷新; the
    // second click reads nothing again.
    chooseRange(U("自定义年月"));
    EXPECT_TRUE(w->Text14->isEnabled());
    EXPECT_EQ(w->Text14->selectedText(), w->Text14->text());
    w->Text14->setText(QStringLiteral("200001"));
    QTest::mouseClick(w->Command13, Qt::LeftButton);
    click(t, w->node(QStringLiteral("TG")));
    EXPECT_EQ(childTexts(w->node(QStringLiteral("TG"))), QStringList{U("无")});
    click(t, w->node(QStringLiteral("T0")));
    EXPECT_FALSE(w->Command1->isEnabled());
    EXPECT_FALSE(w->Command4->isEnabled());
    EXPECT_FALSE(w->Command9->isEnabled());
    EXPECT_FALSE(w->Command12->isEnabled());
    w->Text14->setText(QString::number(QDate::currentDate().year() - 100) + QStringLiteral("01"));
    click(t, w->node(QStringLiteral("TG")));
    EXPECT_EQ(childTexts(w->node(QStringLiteral("TG"))), QStringList{U("无")});
}

TEST_F(ReductionWindowTest, AnInvalidCustomMonthIsRefusedAndNothingRead)
{
    openWindow();
    chooseRange(U("自定义年月"));
    for (const char *month : {"2012", "201213", ""}) {
        dialogs.clear();
        w->Text14->setText(QString::fromLatin1(month));
        QTest::mouseClick(w->Command13, Qt::LeftButton);
        click(w->TreeView2, w->node(QStringLiteral("ZF")));
        EXPECT_EQ(dialogs.lastText(), signreports::InvalidMonthMessage()) << month;
        EXPECT_EQ(w->node(QStringLiteral("ZF"))->childCount(), 0) << month;
    }
    // Choosing another item disables the box and keeps its text.
    chooseRange(U("今年"));
    EXPECT_FALSE(w->Text14->isEnabled());
    EXPECT_EQ(w->Text14->text(), QString());
}

TEST_F(ReductionWindowTest, 新签报ShowsThePickerAndAClickedHouseholdFillsTheEntry)
{
    openWindow();
    QTest::mouseClick(w->Command8, Qt::LeftButton);
    EXPECT_TRUE(w->Picture2->isVisible());
    EXPECT_TRUE(w->Command1->isEnabled());
    EXPECT_FALSE(w->Command4->isEnabled());
    pickHousehold(U("101室  [王建国]"));
    EXPECT_FALSE(w->Picture2->isVisible());
    EXPECT_EQ(w->Label2->text(), U("翠湖苑9栋101室  [王建国]"));
    EXPECT_EQ(w->Text13->text(), U("王建国"));
    EXPECT_EQ(w->Text4->text(), U("王建国"));
    EXPECT_GT(w->householdId(), 0);
    EXPECT_EQ(w->Combo3->count(), 2);
    EXPECT_EQ(w->Combo3->itemText(0), U("01 物业管理费"));
    EXPECT_EQ(w->Combo3->currentIndex(), -1);
    EXPECT_EQ(w->Combo2->count(), 2);

    // The tree: the building without address first, then 9栋 before 10栋;
    // a room without a current household is not listed.
    QTreeWidget *t = w->TreeView1;
    ASSERT_EQ(t->topLevelItemCount(), 3);
    EXPECT_EQ(t->topLevelItem(0)->text(0), QString());
    EXPECT_EQ(t->topLevelItem(1)->text(0), U("翠湖苑9栋"));
    EXPECT_EQ(t->topLevelItem(2)->text(0), U("翠湖苑10栋"));
    EXPECT_EQ(childTexts(t->topLevelItem(2)), (QStringList{U("101室  []"), U("201室  [赵磊]")}));
    // A building node changes nothing.
    QTest::mouseClick(w->Command8, Qt::LeftButton);
    click(t, t->topLevelItem(1));
    EXPECT_TRUE(w->Picture2->isVisible());
    EXPECT_EQ(w->Text13->text(), QString());
}

TEST_F(ReductionWindowTest, AttachmentsAreAddedOnceRemovedAfterAskingAndOpenedWhereTheyLie)
{
    openWindow();
    QTest::mouseClick(w->Command8, Qt::LeftButton);
    const QString a = writeFile(U("申请书.txt"), "a");
    const QString b = writeFile(U("证明.pdf"), "b");
    dialogs.files << a << b << a;
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(w->Command3, Qt::LeftButton);
    EXPECT_EQ(w->ListView1->count(), 2);
    EXPECT_EQ(dialogs.lastText(), a + U("已经添加。"));
    EXPECT_EQ(w->ListView1->item(0)->text(), a);

    w->ListView1->setCurrentRow(1);
    dialogs.answers << ui::vbNo;
    QTest::mouseClick(w->Command7, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), U("确认要删除 ") + b + U(" 附件?"));
    EXPECT_EQ(w->ListView1->count(), 2);
    dialogs.answers << ui::vbYes;
    QTest::mouseClick(w->Command7, Qt::LeftButton);
    EXPECT_EQ(w->ListView1->count(), 1);

    const QPoint at = w->ListView1->visualItemRect(w->ListView1->item(0)).center();
    QTest::mouseClick(w->ListView1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w->ListView1->viewport(), Qt::LeftButton, {},
                       w->ListView1->visualItemRect(w->ListView1->item(0)).center());
    EXPECT_EQ(dialogs.shellOpened, QStringList{a});
}

} // namespace

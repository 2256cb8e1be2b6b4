// The parking-fee discount approval window, opened from the main window's
// menu on the demo database by the operations manager (陈志强, 1004, post
// P021) and the general manager (1001, P001), as they use it.
#include "demo_screen_fixture.h"

#include "signreports/parking/parking.h"
#include "parking_rows.h"
#include "signreports/parking/ui/parking_screens.h"
#include "signreports/parking/ui/parking_window.h"

#include "common/session.h"

#include <QFile>
#include <QMdiSubWindow>
#include <QTest>

using signreports::gui::frm停车费优惠签报审批;

namespace {

QString U(const char *s) { return QString::fromUtf8(s); }

class ParkingWindowTest : public testsupport::DemoScreenTest {
protected:
    void registerScreens() override { signreports::RegisterParkingApprovalScreens(); }

    frm停车费优惠签报审批 *openAs(const char *job, const char *post)
    {
        if (!session.login(QString::fromLatin1(job), QStringLiteral("123456"), QString::fromLatin1(post)))
            return nullptr;
        return dynamic_cast<frm停车费优惠签报审批 *>(session.open(U("停车费优惠签报审批")));
    }

    // The demo request of that plate.
    QString requestOf(const char *plate)
    {
        return text(U("SELECT 编号 FROM 停车费优惠签报记录 WHERE 车牌号 = ?"), {U(plate)});
    }

    // The request node of `number`; an estate's requests are listed once it
    // has been opened, so each estate is opened to look and closed again.
    static QTreeWidgetItem *node(QTreeWidget *tree, const QString &number)
    {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *estate = tree->topLevelItem(i);
            const bool open = estate->isExpanded();
            estate->setExpanded(true);
            estate->setExpanded(open);
        }
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
                if (tree->topLevelItem(i)->child(j)->data(0, signreports::gui::ParkingKeyRole).toString()
                    == QStringLiteral("Y|") + number)
                    return tree->topLevelItem(i)->child(j);
        return nullptr;
    }

    static void click(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        ASSERT_TRUE(item);
        for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
            p->setExpanded(true);
        tree->scrollToItem(item);
        QApplication::processEvents();
        // On the node's start: long texts run past the visible width.
        const QRect r = tree->visualItemRect(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 30, r.center().y()));
    }

    static void clickCell(platform::FlexGrid *g, int row, int col)
    {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->cellRectPixels(row, col).center() - g->viewport()->geometry().topLeft());
    }

    QStringList steps(const QString &number) { return ParkingSteps(d, number); }
    QString outcome(const QString &number) { return ParkingOutcome(d, number); }
};

TEST_F(ParkingWindowTest, OpensFromTheMenuAndShowsARequestWithItsAttachments)
{
    auto *w = openAs("1004", "P021");
    ASSERT_TRUE(w);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
    EXPECT_EQ(w->windowTitle(), U("停车费优惠签报审批"));
    EXPECT_FALSE(w->Command3->isEnabled() || w->Command4->isEnabled() || w->Command10->isEnabled());
    EXPECT_FALSE(w->Picture2->isVisible() || w->Picture3->isVisible());
    EXPECT_TRUE(w->Check1[2]->isChecked() && !w->Check1[0]->isChecked() && !w->Check1[1]->isChecked());
    EXPECT_EQ(w->Text6[3]->text(), today.addMonths(-1).toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(w->Text6[4]->text(), today.addMonths(1).toString(QStringLiteral("yyyy-MM-dd")));

    // Two estates; only the first expanded.
    ASSERT_EQ(w->TreeView2->topLevelItemCount(), 2);
    EXPECT_EQ(w->TreeView2->topLevelItem(0)->text(0), U("01 翠湖苑"));
    EXPECT_EQ(w->TreeView2->topLevelItem(1)->text(0), U("02 金桂园"));
    EXPECT_TRUE(w->TreeView2->topLevelItem(0)->isExpanded());
    EXPECT_FALSE(w->TreeView2->topLevelItem(1)->isExpanded());
    const QString fixed = requestOf("沪A12345"), free = requestOf("沪B66K88");
    ASSERT_TRUE(node(w->TreeView2, fixed) && node(w->TreeView2, free));
    EXPECT_EQ(node(w->TreeView2, fixed)->text(0), fixed + U(" 《有关A-018号车位的登记人 王建国 车牌【沪A12345】的停车费优惠签报》"));
    EXPECT_EQ(node(w->TreeView2, free)->text(0), free + U(" 《有关非固定车位的登记人 李秀英 车牌【沪B66K88】的停车费优惠签报》"));

    click(w->TreeView2, node(w->TreeView2, fixed));
    EXPECT_EQ(w->Text3->text(), fixed);
    EXPECT_EQ(w->Label2->text(), U(" 《有关A-018号车位，王建国 车牌【沪A12345】的停车费优惠签报》"));
    const QDate start = QDate(today.year(), today.month(), 1).addMonths(1);
    EXPECT_EQ(w->Text5[0]->text(), start.toString(QStringLiteral("yyyy")) + U("年") + start.toString(QStringLiteral("MM")) + U("月"));
    EXPECT_EQ(w->Text4[0]->text(), U("翠湖苑地下车库"));
    EXPECT_EQ(w->Text4[5]->text(), U("03 停车管理费"));
    // Amounts as stored.
    EXPECT_EQ(w->Text4[6]->text(), QStringLiteral("300"));
    EXPECT_EQ(w->Text4[7]->text(), QStringLiteral("300"));
    EXPECT_EQ(w->Text4[8]->text(), QStringLiteral("240"));
    EXPECT_EQ(w->Text4[9]->text(), QStringLiteral("20")); // the stored rate stays shown
    EXPECT_EQ(w->Text7->text(), U("谢文"));
    EXPECT_TRUE(w->Command3->isEnabled() && w->Command4->isEnabled() && w->Command10->isEnabled());

    // The approver tries another discounted amount: the rate follows, and
    // only digits and one point are taken.
    w->Text4[8]->clear();
    QTest::keyClicks(w->Text4[8], QStringLiteral("7a5.0.5"));
    EXPECT_EQ(w->Text4[8]->text(), QStringLiteral("75.05"));
    EXPECT_EQ(w->Text4[9]->text(), QStringLiteral("74.9833333333333"));

    // The attachments: "浏览" writes the stored bytes out and opens them.
    ASSERT_EQ(w->MSFlexGrid3->Rows(), 3);
    EXPECT_EQ(w->MSFlexGrid3->TextMatrix(1, 1), U("停车位租赁合同.pdf"));
    EXPECT_EQ(w->MSFlexGrid3->TextMatrix(1, 2), U("浏览"));
    clickCell(w->MSFlexGrid3, 2, 1); // selects only
    EXPECT_TRUE(dialogs.shellOpened.isEmpty());
    clickCell(w->MSFlexGrid3, 2, 2);
    ASSERT_EQ(dialogs.shellOpened.size(), 1);
    QFile file(dialogs.shellOpened.last());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(dialogs.shellOpened.last().endsWith(U("/Temp/车位照片.png")));
    EXPECT_EQ(file.readAll(),
              d.scalar(U("SELECT 附件 FROM 停车费优惠签报记录附件 WHERE 编号 = ? AND 附件名称 = ?"), {fixed, U("车位照片.png")}).toByteArray());

    // An estate node empties the display and disables the buttons.
    click(w->TreeView2, w->TreeView2->topLevelItem(0));
    EXPECT_TRUE(w->Text3->text().isEmpty());
    EXPECT_EQ(w->MSFlexGrid3->Rows(), 1);
    EXPECT_FALSE(w->Command3->isEnabled() || w->Command4->isEnabled() || w->Command10->isEnabled());

    // A second use of the menu item only brings the window forward.
    d.exec(U("INSERT INTO 停车费优惠签报审批单 (编号, 部门, 岗位, 序) VALUES (?, '1008', 'P021', 9)"), {requestOf("沪A77301")});
    EXPECT_EQ(session.open(U("停车费优惠签报审批")), w);
    EXPECT_EQ(w->TreeView2->topLevelItem(0)->childCount(), 2);
}

TEST_F(ParkingWindowTest, DecisionsByClicksAdvanceOrEndTheRequestsAndPruneTheTree)
{
    auto *w = openAs("1004", "P021");
    ASSERT_TRUE(w);
    const QString fixed = requestOf("沪A12345"), free = requestOf("沪B66K88"), third = requestOf("沪C20389");

    // Agree with a blank opinion: stored as "同意", the next path step (序 7) waits.
    click(w->TreeView2, node(w->TreeView2, fixed));
    QTest::keyClicks(w->Text2, QStringLiteral("  "));
    QTest::mouseClick(w->Command3, Qt::LeftButton);
    EXPECT_EQ(steps(fixed), QStringList({U("P022:1:1 情况属实，同意优惠。"), U("P021:3:1 同意"), U("P001:7:pending")}));
    EXPECT_EQ(d.scalar(U("SELECT 审批人 FROM 停车费优惠签报审批单 WHERE 编号 = ? AND 序 = 3"), {fixed}).toString(), U("陈志强"));
    EXPECT_EQ(outcome(fixed), QStringLiteral("open"));
    EXPECT_FALSE(node(w->TreeView2, fixed));
    EXPECT_TRUE(w->Text3->text().isEmpty());
    EXPECT_FALSE(w->Command3->isEnabled() || w->Command4->isEnabled() || w->Command10->isEnabled());

    // Disagree: a blank opinion is refused; then the request is rejected and
    // its estate, now empty, leaves the tree.
    click(w->TreeView2, node(w->TreeView2, free));
    QTest::mouseClick(w->Command4, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), U("请输入审批意见"));
    EXPECT_EQ(steps(free).last(), U("P021:3:pending"));
    w->Text2->insertPlainText(U("非固定车位不予优惠。")); // typed through the input method
    QTest::mouseClick(w->Command4, Qt::LeftButton);
    EXPECT_EQ(steps(free).last(), U("P021:3:0 非固定车位不予优惠。"));
    EXPECT_EQ(outcome(free), QStringLiteral("rejected"));
    ASSERT_EQ(w->TreeView2->topLevelItemCount(), 1);
    EXPECT_EQ(w->TreeView2->topLevelItem(0)->text(0), U("02 金桂园"));

    // The last request: the tree and the display are emptied.
    click(w->TreeView2, node(w->TreeView2, third));
    QTest::mouseClick(w->Command3, Qt::LeftButton);
    EXPECT_EQ(steps(third).last(), U("P001:7:pending"));
    EXPECT_EQ(w->TreeView2->topLevelItemCount(), 0);
    EXPECT_FALSE(w->Command3->isEnabled() || w->Command4->isEnabled());

    // The general manager finds the two requests, passes one and reads its panel.
    session.end();
    auto *g = openAs("1001", "P001");
    ASSERT_TRUE(g);
    ASSERT_TRUE(node(g->TreeView2, fixed) && node(g->TreeView2, third));
    click(g->TreeView2, node(g->TreeView2, fixed));
    g->Text2->insertPlainText(U("同意优惠。")); // typed through the input method
    QTest::mouseClick(g->Command3, Qt::LeftButton);
    EXPECT_EQ(outcome(fixed), QStringLiteral("passed"));
    EXPECT_EQ(steps(fixed).last(), U("P001:7:1 同意优惠。"));
}

TEST_F(ParkingWindowTest, AStepDecidedElsewhereIsRefusedAndItsNodeRemoved)
{
    auto *w = openAs("1004", "P021");
    ASSERT_TRUE(w);
    const QString fixed = requestOf("沪A12345");
    click(w->TreeView2, node(w->TreeView2, fixed));
    const qint64 step = d.scalar(U("SELECT ID FROM 停车费优惠签报审批单 WHERE 编号 = ? AND 审批时间 IS NULL"), {fixed}).toLongLong();
    ASSERT_TRUE(signreports::parking::Agree(d, step, U("另一台电脑"), U("陈志强")).done);
    QTest::mouseClick(w->Command4, Qt::LeftButton); // blank: refused before anything is read
    w->Text2->insertPlainText(U("不同意")); // typed through the input method
    QTest::mouseClick(w->Command4, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), signreports::parking::StaleStepMessage());
    EXPECT_EQ(steps(fixed), QStringList({U("P022:1:1 情况属实，同意优惠。"), U("P021:3:1 另一台电脑"), U("P001:7:pending")}));
    EXPECT_EQ(outcome(fixed), QStringLiteral("open"));
    EXPECT_FALSE(node(w->TreeView2, fixed));
}

TEST_F(ParkingWindowTest, DecidedPanelWithFiltersCalendarAndOpinions)
{
    auto *w = openAs("1004", "P021");
    ASSERT_TRUE(w);
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    ASSERT_TRUE(w->Picture2->isVisible());
    const QString passed = requestOf("沪A77301"), rejected = requestOf("沪C11820"), sent = requestOf("沪E90876");
    ASSERT_TRUE(node(w->TreeView1, passed) && node(w->TreeView1, rejected) && node(w->TreeView1, sent));

    click(w->TreeView1, node(w->TreeView1, rejected));
    EXPECT_EQ(w->Text3->text(), rejected);
    EXPECT_EQ(w->Text2->toPlainText(), U("优惠幅度过大，请重新核定。"));
    EXPECT_FALSE(w->Command3->isEnabled() || w->Command4->isEnabled());
    ASSERT_TRUE(w->Command10->isEnabled());
    QTest::mouseClick(w->Command10, Qt::LeftButton);
    ASSERT_TRUE(w->Picture3->isVisible());
    ASSERT_EQ(w->MSFlexGrid2->Rows(), 3);
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 1), U("金桂园服务中心 金桂园服务中心经理 (徐海燕)"));
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 4), U("√"));
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(2, 1), U("物业运营部 物业运营部经理 (陈志强)"));
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(2, 2), U("优惠幅度过大，请重新核定。"));
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(2, 4), U("×"));
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(2, 3).size(), 19);
    QTest::mouseClick(w->Command11, Qt::LeftButton);
    EXPECT_FALSE(w->Picture3->isVisible());

    // The plate filter is compared exactly, never read as SQL.
    w->Check1[1]->setChecked(true);
    QTest::keyClicks(w->Text6[2], QStringLiteral("' OR 1=1 --"));
    QTest::mouseClick(w->Command6, Qt::LeftButton);
    EXPECT_EQ(w->TreeView1->topLevelItemCount(), 0);
    w->Text6[2]->setText(U("沪A77301"));
    QTest::mouseClick(w->Command6, Qt::LeftButton);
    ASSERT_EQ(w->TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(w->TreeView1->topLevelItem(0)->childCount(), 1);
    EXPECT_TRUE(node(w->TreeView1, passed));

    // The calendar opens above its box on the box's date; its button closes it again.
    QTest::mouseClick(w->Command5[2], Qt::LeftButton);
    ASSERT_TRUE(w->MonthView1->isVisible());
    EXPECT_EQ(w->MonthView1->selectedDate(), today.addMonths(-1));
    EXPECT_LT(w->MonthView1->geometry().bottom(), w->Text6[3]->mapTo(w->Picture2, QPoint(0, 0)).y());
    QTest::mouseClick(w->Command5[2], Qt::LeftButton);
    EXPECT_FALSE(w->MonthView1->isVisible());
    QTest::mouseClick(w->Command5[3], Qt::LeftButton);
    Q_EMIT w->MonthView1->clicked(today.addDays(-3));
    EXPECT_FALSE(w->MonthView1->isVisible());
    EXPECT_EQ(w->Text6[4]->text(), today.addDays(-3).toString(QStringLiteral("yyyy-MM-dd")));
    // Decided by the post up to three days ago: only the request it sent on.
    w->Check1[1]->setChecked(false);
    QTest::mouseClick(w->Command6, Qt::LeftButton);
    EXPECT_TRUE(node(w->TreeView1, sent));
    EXPECT_FALSE(node(w->TreeView1, passed) || node(w->TreeView1, rejected));

    QTest::mouseClick(w->Image1, Qt::LeftButton);
    EXPECT_FALSE(w->Picture2->isVisible());
}

} // namespace

// The scorer set-up window as its user meets it: the office director (1003)
// opens 设置考评体系 from the menu, picks a subjective item and presses
// 设置考评数据输入部门; the window opens modally with the item handed over.
#include "hub_fixture.h"
#include "scorer_fixture.h"

#include "evaluation/scorers/scorer_setup.h"
#include "evaluation/scorers/ui/scorer_screens.h"
#include "evaluation/scorers/ui/scorer_window.h"
#include "platform/flexgrid.h"
#include "platform/storedchoice.h"
#include "platform/twips.h"

#include <QFontMetrics>
#include <QLabel>
#include <QSignalBlocker>
#include <QTest>

using namespace evaluation;
using namespace evaluation::scorers;
using evaluation::gui::Frm考评体系设置;
using ScorerWindow = evaluation::scorers::gui::frm考评数据输入部门设置;

namespace {

// Evaluees are written as code, blank, name, so these two must match the codes and names that
// deptScheme inserts. Tests compare them with grid cells and with the stored 对象, where several are
// joined by '|'.
const QString Cuihu = QStringLiteral("100801 翠湖苑服务中心");
const QString Jingui = QStringLiteral("100802 金桂园服务中心");

} // namespace

// Fixture that joins the hub with the scorer tables and drives the window as a user would. The
// helpers set a current row or text first and then press the button or call the click handler,
// since the handlers take their input from the controls.
class ScorerWindowTest : public WithScorers<HubTest> {
protected:
    // Tones counted through the hook set in SetUp. GoogleTest builds a new fixture for each test,
    // so the count starts at 0 every time.
    int beeps = 0;

    void SetUp() override
    {
        WithScorers<HubTest>::SetUp();
        evaluation::scorers::RegisterScorerScreens();
        evaluation::scorers::gui::SetBeepHook([this] { ++beeps; });
    }
    void TearDown() override
    {
        // The hook's lambda holds `this`, so it is removed before the fixture goes; a later tone
        // would otherwise write to a dead object.
        evaluation::scorers::gui::SetBeepHook(nullptr);
        WithScorers<HubTest>::TearDown();
    }

    // Builds a department scheme with an objective item 01 (hub row 1) and a subjective item 02
    // (hub row 2), weights 20 and 80. Returns the scheme's key and hands out the key of item 02,
    // which is why the tests open row 2.
    qint64 deptScheme(qint64 *item)
    {
        const qint64 s = addScheme(QStringLiteral("TX-01"), QStringLiteral("服务中心考核"), DeptSchemeType);
        addItem(s, QStringLiteral("01"), QStringLiteral("及时率"), 20, ScoringMode::ValueRange, QString(), ObjectiveData);
        *item = addItem(s, QStringLiteral("02"), QStringLiteral("服务"), 80, ScoringMode::Direct, QStringLiteral("100"));
        // The order matters: the tests address the centres by grid row, with 100801 in row 1,
        // 100802 in row 2 and 100803 in row 3.
        for (const auto &[code, name] : QList<std::pair<const char *, const char *>>{
                 {"100801", "翠湖苑服务中心"}, {"100802", "金桂园服务中心"}, {"100803", "丽景湾服务中心"}})
            d.exec(QStringLiteral("INSERT INTO 考评对象设置 (体系ID, 对象编号, 对象名称) VALUES (?, ?, ?)"),
                   {s, QString::fromUtf8(code), QString::fromUtf8(name)});
        return s;
    }

    // Opens the hub, loads item row `row` and presses 设置考评数据输入部门; `body`
    // runs on the scorer window while it is shown.
    void openScorers(int row, const std::function<void(ScorerWindow *)> &body)
    {
        Frm考评体系设置 *hub = openHub();
        // A failed ASSERT leaves only this helper. The calling test goes on to the checks behind
        // openScorers, so one missing hub can show up as several failures.
        ASSERT_TRUE(hub);
        clickRow(hub, row);
        // The body runs inside the click, while the test's locals are still alive, so it may
        // capture them by reference. An ASSERT in the body leaves the body alone, not the test.
        whileModal<ScorerWindow>([&] { hub->Command4->click(); }, body);
    }

    // MSFlexGrid1_Click takes no arguments and works on the grid's current cell, so row and column
    // must be set before it is called. Column 1 holds the weight, column 0 the group name.
    static void clickWeight(ScorerWindow *w, int row, int col)
    {
        w->MSFlexGrid1->setRow(row);
        w->MSFlexGrid1->setCol(col);
        w->MSFlexGrid1_Click();
    }
    // 去设置 acts on the current row of the group grid: rows 1 to 5 are 上评, 独评, 互评, 自评 and 下评. Column
    // 0 is clicked so that the group is chosen without asking for its weight.
    static void goTo(ScorerWindow *w, int row)
    {
        clickWeight(w, row, 0);
        w->Command4->click();
    }
    // The list shows the ranges in the order of RangeNames, so the index there is the list row. An
    // unknown range gives -1, which leaves no row chosen. The handler comes in as `click` because
    // the upper and lower panels share one that needs to know its panel.
    static void chooseRange(QListWidget *list, const QString &range, const std::function<void()> &click)
    {
        list->setCurrentRow(int(RangeNames.indexOf(range)));
        click();
    }
    // Entries begin with the post code and a blank. Matching the blank too keeps a short code from
    // hitting a longer one, as P02 would hit P021. With no match the selection stays as it was, so
    // callers check the outcome, and the department must be set first because it fills the list.
    static void choosePost(QComboBox *posts, const QString &code)
    {
        for (int i = 0; i < posts->count(); ++i)
            if (posts->itemText(i).startsWith(code + QLatin1Char(' ')))
                posts->setCurrentIndex(i);
    }
    // Searches all levels for the exact text and returns the first hit, or null when the tree has
    // no such node.
    static QTreeWidgetItem *node(QTreeWidget *tree, const QString &text)
    {
        const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // A column name cannot be a bound parameter, so it is put into the SQL text; pass fixed names
    // only. The item's key is bound.
    QString itemText(qint64 item, const char *column) const
    {
        return text(QStringLiteral("SELECT %1 FROM 考评项目 WHERE 项目ID = ?").arg(QString::fromUtf8(column)), {item});
    }
};

TEST_F(ScorerWindowTest, TheHubHandsTheItemOverAndTheUserSetsWeightsScorersAndAnAreaWithTheirRowsStored)
{
    qint64 item = 0;
    deptScheme(&item);
    openScorers(2, [&](ScorerWindow *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("考评数据输入部门设置"));
        EXPECT_EQ(w->itemId(), item);
        // The heading row and five groups. GroupOrder counts from 0 while the groups start at row
        // 1, hence the r - 1 below.
        ASSERT_EQ(w->MSFlexGrid1->Rows(), 6);
        for (int r = 1; r <= 5; ++r) {
            EXPECT_EQ(w->MSFlexGrid1->TextMatrix(r, 0), GroupOrder[r - 1]);
            EXPECT_EQ(w->MSFlexGrid1->TextMatrix(r, 1), QStringLiteral("0"));
            EXPECT_EQ(w->MSFlexGrid1->TextMatrix(r, 2), QStringLiteral("未设置"));
        }
        // The editor opens on 上评; the right-hand area is empty.
        EXPECT_TRUE(w->Text2->isVisible());
        EXPECT_EQ(w->Panels->currentWidget(), w->Picture8);
        EXPECT_TRUE(w->Command4->isVisible());
        EXPECT_TRUE(w->Command18->isVisible());
        EXPECT_EQ(w->MSFlexGrid6->Rows(), 4); // the three evaluee centres

        // Typing: digits and one point; a letter is refused with a tone, a
        // second point silently.
        w->Text2->selectAll();
        // The old text is selected, so the first digit replaces it instead of being added to it.
        QTest::keyClicks(w->Text2, QStringLiteral("40"));
        QTest::keyClick(w->Text2, Qt::Key_A);
        EXPECT_EQ(beeps, 1);
        QTest::keyClicks(w->Text2, QStringLiteral(".5."));
        EXPECT_EQ(beeps, 1);
        // The grid and the total follow each keystroke, before anything is saved. The other groups
        // are still 0, so the total equals this one weight.
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 1), QStringLiteral("40.5"));
        EXPECT_EQ(w->Text1->text(), QStringLiteral("40.5"));
        // Two steps back turn 40.5 into "40.", with the point still there. Return must store that
        // as the number 40 and close the editor.
        QTest::keyClick(w->Text2, Qt::Key_Backspace);
        QTest::keyClick(w->Text2, Qt::Key_Backspace);
        QTest::keyClick(w->Text2, Qt::Key_Return);
        EXPECT_FALSE(w->Text2->isVisible());
        EXPECT_EQ(itemText(item, "上评").toDouble(), 40);
        // Only 上评 and 下评 open the editor; the others move 去设置 there.
        clickWeight(w, 2, 1);
        EXPECT_FALSE(w->Text2->isVisible());
        clickWeight(w, 5, 1);
        ASSERT_TRUE(w->Text2->isVisible());
        w->Text2->selectAll();
        QTest::keyClicks(w->Text2, QStringLiteral("20"));
        // This weight is saved with the button, where 上评 was saved with Return; both ways must
        // reach the item's row.
        w->Command1->click();
        EXPECT_EQ(itemText(item, "下评").toDouble(), 20);

        // An area of two centres.
        w->Command18->click();
        EXPECT_EQ(w->Panels->currentWidget(), w->Picture9);
        w->Command19->click();
        // The button changes its caption while a new area is being put together, so the same
        // button then cancels.
        EXPECT_EQ(w->Command19->text(), QStringLiteral("取消新增"));
        for (int r : {1, 2}) {
            w->MSFlexGrid6->setRow(r);
            w->MSFlexGrid6_Click();
            // Row marks: 0 is free, 1 is ticked for the area in hand, 2 is taken by another area.
            EXPECT_EQ(ScorerWindow::RowMark(w->MSFlexGrid6, r), 1);
        }
        w->Command20->click();
        ASSERT_EQ(w->Combo6->count(), 1);
        // The area's name is made of the item's name and the area's number. The new area must also
        // turn up in the upper panel's list (Combo8), which is used further down.
        EXPECT_EQ(w->Combo6->currentText(), QStringLiteral("服务 第1区"));
        EXPECT_EQ(w->Combo8->itemText(0), QStringLiteral("服务 第1区"));

        // An upper scorer of all evaluees, picked from the tree.
        goTo(w, 1);
        EXPECT_EQ(w->Panels->currentWidget(), w->Picture3);
        w->Cmd_Add->click();
        w->Command6->click();
        ASSERT_TRUE(w->TreeView1->isVisible());
        // The handler is called directly with the node. It closes the tree and writes the
        // department into Text4, from which the post list is filled.
        w->TreeView1_NodeClick(node(w->TreeView1, QStringLiteral("1008 物业运营部")));
        EXPECT_FALSE(w->TreeView1->isVisible());
        EXPECT_EQ(w->Text4->text(), QStringLiteral("1008 物业运营部"));
        choosePost(w->Combo1, QStringLiteral("P021"));
        // An entry in the post list ends with a part in brackets. The grid's post cell has only
        // code and name, as another test checks with "P021 物业运营部经理".
        EXPECT_TRUE(w->Combo1->currentText().endsWith(QLatin1Char(']')));
        w->Command5->click();
        chooseRange(w->List1, RangeAll, [&] { w->rangeListClick(w->Upper); });
        w->Text6->setText(QStringLiteral("30"));
        // Text3[0] to Text3[2] are the shares of the three ranges and Text3[3] is their sum. Only
        // 70 is typed here; the 30 in Text3[0] comes from saving the scorer, which gives 30 + 0 +
        // 70 = 100 and the stored "30|0|70".
        w->Text3[2]->setText(QStringLiteral("70"));
        w->Cmd_Ok->click();
        ASSERT_EQ(w->MS1->Rows(), 2);
        EXPECT_EQ(w->MS1->TextMatrix(1, 3), RangeAll);
        EXPECT_EQ(w->Text3[0]->text(), QStringLiteral("30"));
        EXPECT_EQ(w->Text3[3]->text(), QStringLiteral("100"));
        EXPECT_EQ(itemText(item, "上评权重组成"), QStringLiteral("30|0|70"));

        // A range C scorer of the area: choosing the area ticks its centres
        // and the weight suggested is what is left of the area's 100.
        w->Cmd_Add->click();
        w->Command6->click();
        w->TreeView1_NodeClick(node(w->TreeView1, QStringLiteral("1005 品质管理部")));
        choosePost(w->Combo1, QStringLiteral("P015"));
        w->Command5->click();
        chooseRange(w->List1, RangeArea, [&] { w->rangeListClick(w->Upper); });
        // Range C needs an area, so choosing the range asks for one before a weight can be
        // suggested.
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择区域对象"));
        w->Combo8->setCurrentIndex(0);
        EXPECT_EQ(ScorerWindow::RowMark(w->MSFlexGrid2, 1), 1);
        EXPECT_EQ(ScorerWindow::RowMark(w->MSFlexGrid2, 3), 0);
        // The area has no scorer yet, so its whole 100 is left. The 30 already given for all
        // evaluees does not count against it.
        EXPECT_EQ(w->Text6->text(), QStringLiteral("100"));
        w->Cmd_Ok->click();
        ASSERT_EQ(w->MS1->Rows(), 3);

        // An independent scorer: its weight becomes the group's, saved.
        goTo(w, 2);
        EXPECT_EQ(w->Panels->currentWidget(), w->Picture4);
        w->Command8->click();
        // The department is typed, not picked, so the text must have the code, blank, name form
        // for the posts to be found.
        w->Text8->setText(QStringLiteral("1002 行政人事部"));
        choosePost(w->Combo2, QStringLiteral("P005"));
        w->Text7->setText(QStringLiteral("15"));
        w->Command9->click();
        EXPECT_EQ(w->MSFlexGrid3->Rows(), 2);
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 1), QStringLiteral("15"));
        // The group's weight is the sum of its scorers, here one of 15. It is stored with the
        // scorer and the weight editor is never opened for it.
        EXPECT_EQ(itemText(item, "独评").toDouble(), 15);

        // Peer and self.
        goTo(w, 3);
        EXPECT_EQ(w->Panels->currentWidget(), w->Picture6);
        EXPECT_FALSE(w->Check2->isEnabled()); // a department scheme
        // Ticking 互评 unlocks the weight box, and the save then insists on a weight: the first
        // press is refused, the second goes through with 10.
        w->Check1->click();
        EXPECT_TRUE(w->Text13->isEnabled());
        w->Command16->click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("请设置互评组的权重"));
        w->Text13->setText(QStringLiteral("10"));
        w->Command16->click();
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(3, 2), QStringLiteral("有互评"));
        goTo(w, 4);
        w->Check3->click();
        w->Text14->setText(QStringLiteral("15"));
        w->Command17->click();
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(4, 2), QStringLiteral("有自评"));
        // 40 + 15 + 10 + 15 + 20 = 100.
        EXPECT_EQ(w->Text1->text(), QStringLiteral("100"));
    });

    // The window is done with by now, so these checks read what was really stored and not what the
    // controls showed.
    const auto r = d.queryOne(QStringLiteral("SELECT 上评, 独评, 互评, 自评, 下评, 有互评, 本部门互评, 有自评 FROM 考评项目 WHERE 项目ID = ?"),
                              {item});
    EXPECT_EQ(r->toDouble(QStringLiteral("上评")), 40);
    EXPECT_EQ(r->toDouble(QStringLiteral("独评")), 15);
    EXPECT_EQ(r->toDouble(QStringLiteral("互评")), 10);
    EXPECT_EQ(r->toDouble(QStringLiteral("自评")), 15);
    EXPECT_EQ(r->toDouble(QStringLiteral("下评")), 20);
    EXPECT_EQ(r->toInt(QStringLiteral("本部门互评")), 0);
    // Ordered by key, that is by the order of saving: the upper scorer of all evaluees, the upper
    // scorer of the area, the independent one.
    const db::Rows rows = d.query(QStringLiteral("SELECT 组别, 考评打分部门代号, 考评打分岗位代号, 对象选择, 对象, 对象组ID, 权重, CzyDH"
                                                 " FROM 项目考评打分部门或岗位 WHERE 项目ID = ? ORDER BY ID"),
                                  {item});
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].str(QStringLiteral("考评打分岗位代号")), QStringLiteral("P021"));
    EXPECT_EQ(rows[0].str(QStringLiteral("CzyDH")), QStringLiteral("1003"));
    EXPECT_EQ(rows[1].str(QStringLiteral("对象选择")), QStringLiteral("C 区域对象"));
    EXPECT_EQ(rows[1].str(QStringLiteral("对象")), Cuihu + QLatin1Char('|') + Jingui);
    // An area scorer keeps both the area's key and a copy of its departments, so the two columns
    // have to agree with the area's own row.
    EXPECT_EQ(rows[1].toLong(QStringLiteral("对象组ID")),
              d.scalar(QStringLiteral("SELECT 对象ID FROM 考评项目区域对象 WHERE 项目ID = ?"), {item}).toLongLong());
    EXPECT_EQ(rows[2].str(QStringLiteral("组别")), IndependentGroup);
    // Independent scorers have no range, and the column is NULL, not an empty text.
    EXPECT_TRUE(rows[2].isNull(QStringLiteral("对象选择")));
    EXPECT_EQ(text(QStringLiteral("SELECT 对象 FROM 考评项目区域对象 WHERE 项目ID = ?"), {item}), Cuihu + QLatin1Char('|') + Jingui);
}

TEST_F(ScorerWindowTest, TheAreaGridsOpenWithEveryDepartmentFreeAndTheirDotsFollowTheMarks)
{
    qint64 item = 0;
    deptScheme(&item);
    openScorers(2, [&](ScorerWindow *w) {
        // QPixmap has no comparison of its own, so the dots are compared as images.
        const auto shows = [](const platform::FlexGrid *g, int row, const QPixmap &dot) {
            return g->cellPicture(row, 0).toImage() == dot.toImage();
        };
        // The grids of the upper panel, the lower panel and the area editor. Each has a heading
        // and the three centres, all free because no area is stored yet.
        for (platform::FlexGrid *g : {w->MSFlexGrid2, w->MSFlexGrid4, w->MSFlexGrid6}) {
            ASSERT_EQ(g->Rows(), 4);
            for (int r = 1; r < g->Rows(); ++r) {
                EXPECT_FALSE(g->TextMatrix(r, 1).isEmpty());
                EXPECT_EQ(g->TextMatrix(r, 2), QString());
                EXPECT_EQ(ScorerWindow::RowMark(g, r), 0);
                EXPECT_TRUE(shows(g, r, w->Image1[0]));
                EXPECT_GE(g->ColWidth(1), g->widestText(1));
            }
        }
        // Marking one department changes its dot alone; unmarking brings the free one back.
        w->Command18->click();
        w->Command19->click();
        w->MSFlexGrid6->setRow(2);
        w->MSFlexGrid6_Click();
        EXPECT_TRUE(shows(w->MSFlexGrid6, 2, w->Image1[1]));
        EXPECT_TRUE(shows(w->MSFlexGrid6, 1, w->Image1[0]));
        EXPECT_TRUE(shows(w->MSFlexGrid6, 3, w->Image1[0]));
        // The same click takes the tick off again, so the mark goes 0, 1, 0. The row is set once
        // more because the handler reads the current row.
        w->MSFlexGrid6->setRow(2);
        w->MSFlexGrid6_Click();
        EXPECT_EQ(ScorerWindow::RowMark(w->MSFlexGrid6, 2), 0);
        EXPECT_TRUE(shows(w->MSFlexGrid6, 2, w->Image1[0]));
        w->close();
    });
}

// One scorer of 60 for the own department is stored beforehand, so the sums below start from 60.
TEST_F(ScorerWindowTest, UpperSavesRefuseWhatIsMissingAndAskAboveOneHundredInTheDepartment)
{
    qint64 item = 0;
    deptScheme(&item);
    addScorer(item, UpperGroup, QStringLiteral("1008"), QStringLiteral("P021"), 60, RangeOwnDept);
    openScorers(2, [&](ScorerWindow *w) {
        goTo(w, 1);
        ASSERT_EQ(w->MS1->Rows(), 2);
        EXPECT_EQ(w->MS1->TextMatrix(1, 2), QStringLiteral("P021 物业运营部经理"));
        w->Cmd_Add->click();
        // One step fills in one more thing and names the message that must then appear.
        struct Step {
            std::function<void()> set;
            const char *message;
        };
        // The steps build on each other: nothing is reset between them, so each message shows the
        // next check in the order department, post, range, weight. A change in that order breaks
        // the test.
        const Step steps[] = {
            {[] {}, "必须指定部门"},
            {[&] { w->Text4->setText(QStringLiteral("1008 物业运营部")); }, "必须指定岗位"},
            {[&] { choosePost(w->Combo1, QStringLiteral("P021")); }, "必须确定对象范围"},
            {[&] { w->Text5->setText(RangeAll); w->Text6->setText(QStringLiteral("50%")); }, "必须设置权重"},
            {[&] { w->Text6->setText(QStringLiteral("5 or 1=1")); }, "必须设置权重"},
            {[&] { w->Text6->setText(QString()); }, "必须设置权重"},
        };
        // The whole text must be a number: "50%" and "5 or 1=1" both begin with digits and still
        // count as no weight, just like an empty box. Clearing the dialogs each time proves that
        // exactly one message appears.
        for (const Step &s : steps) {
            dialogs.clear();
            s.set();
            w->Cmd_Ok->click();
            EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(s.message)}) << s.message;
        }
        // Six refusals later, only the scorer stored beforehand is there.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 项目考评打分部门或岗位 WHERE 项目ID = ?"), {item}), 1);

        // Own department: 60 + 50 asks (No keeps nothing), 60 + 40 does not.
        w->Command5->click();
        chooseRange(w->List1, RangeOwnDept, [&] { w->rangeListClick(w->Upper); });
        EXPECT_EQ(w->Text6->text(), QStringLiteral("40")); // what is left of 100
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("请设置本部门对象的权重"));
        w->Text6->setText(QStringLiteral("50"));
        dialogs.clear();
        // 60 + 50 = 110 is above 100, so the window asks. The answer No must leave the grid at the
        // heading and one row.
        dialogs.answers = {ui::vbNo};
        w->Cmd_Ok->click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("1008 物业运营部 本部门对象的权重合计>100%，请核对\r\n是否继续保存"));
        EXPECT_EQ(w->MS1->Rows(), 2);
        dialogs.clear();
        // A negative weight is accepted: 60 - 5 = 55, so no question is asked.
        w->Text6->setText(QStringLiteral("-5"));
        w->Cmd_Ok->click();
        EXPECT_TRUE(dialogs.texts().isEmpty());
        ASSERT_EQ(w->MS1->Rows(), 3);
        EXPECT_EQ(w->MS1->TextMatrix(2, 4), QStringLiteral("-5"));

        // Editing the first row from 60 to 45: 45 - 5 = 40, no question.
        w->MS1->setRow(1);
        w->rangeGridClick(w->Upper);
        // Clicking a stored row leaves the state of adding: the button reads 新增 again and the
        // department can no longer be picked, only the row's own values are edited.
        EXPECT_EQ(w->Cmd_Add->text(), QStringLiteral("新增"));
        EXPECT_FALSE(w->Command6->isVisible());
        EXPECT_TRUE(w->Combo1->currentText().startsWith(QStringLiteral("P021 ")));
        w->Text6->setText(QStringLiteral("45"));
        dialogs.clear();
        w->Cmd_Ok->click();
        EXPECT_TRUE(dialogs.texts().isEmpty());
        // The condition on the weight leaves out the row of -5, so a single number comes back.
        EXPECT_EQ(number(QStringLiteral("SELECT 权重 FROM 项目考评打分部门或岗位 WHERE 项目ID = ? AND 权重 > 0"), {item}), 45);

        // A row deleted elsewhere: its 确定 says so and writes nothing.
        d.exec(QStringLiteral("DELETE FROM 项目考评打分部门或岗位 WHERE 权重 = 45"));
        dialogs.clear();
        // The form still shows the row that is gone, because nothing has refreshed the window
        // since the delete.
        w->Cmd_Ok->click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("该考评人已经被删除，请重新打开本窗口！"));
    });
}

// A range panel's grid against the module's scorer rows: numbered from 1,
// department and post with their names, range, weight, objects, area and key.
static void ExpectRangeGridRows(const platform::FlexGrid *grid, const QList<ScorerRow> &rows)
{
    // ASSERT, because the loop below reads one grid row for each stored scorer and makes no sense
    // when the counts differ.
    ASSERT_EQ(grid->Rows(), 1 + rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const ScorerRow &s = rows[i];
        // Grid row i + 1 belongs to rows[i], since row 0 is the heading. A scorer without an area
        // has areaId 0, which must show as an empty cell and not as "0".
        const QStringList want = {QString::number(i + 1), s.deptText(), s.postText(), s.range, s.weight, s.objects,
                                  s.areaId ? QString::number(s.areaId) : QString(), QString::number(s.id)};
        for (int c = 0; c < want.size(); ++c)
            EXPECT_EQ(grid->TextMatrix(i + 1, c), want[c]) << "row " << i + 1 << " column " << c;
    }
}

// The grid is compared with what ReadScorerRows returns each time, so order, filtering and text
// form must agree between the two.
TEST_F(ScorerWindowTest, RangePanelsListTheStoredRowsAgainAfterTheyChangeAndKeepThemWhenUnreadable)
{
    qint64 item = 0;
    deptScheme(&item);
    const QString dept = QStringLiteral("1008");
    const qint64 area = addArea(item, 1, Cuihu);
    const qint64 first = addScorer(item, UpperGroup, dept, QStringLiteral("P021"), 60, RangeOwnDept);
    const qint64 half = addScorer(item, UpperGroup, dept, QStringLiteral("P021"), 12.5, RangeAll);
    addScorer(item, UpperGroup, dept, QStringLiteral("P021"), 12.5, RangeAll);
    addScorer(item, UpperGroup, dept, QStringLiteral("P021"), 12.5, RangeArea, area, Cuihu);
    addScorer(item, UpperGroup, dept, QStringLiteral("P999"), 5, RangeAll); // no such post: not listed
    addScorer(item, LowerGroup, dept, QStringLiteral("P021"), 30, RangeAll);
    openScorers(2, [&](ScorerWindow *w) {
        goTo(w, 1);
        // The heading and four rows: two for all evaluees, one for the own department, one for the
        // area. The unknown post and the lower scorer are left out.
        ASSERT_EQ(w->MS1->Rows(), 5);
        EXPECT_EQ(w->MS1->TextMatrix(1, 4), QStringLiteral("12.5"));
        // The scorer of 60 was stored first and yet stands third: the rows are ordered by range
        // before key.
        EXPECT_EQ(w->MS1->TextMatrix(3, 3), RangeOwnDept);
        EXPECT_EQ(w->MS1->TextMatrix(3, 7), QString::number(first));
        ExpectRangeGridRows(w->MS1, ReadScorerRows(d, item, UpperGroup));

        // Rows change elsewhere: fewer, other weights (one emptied, one equal
        // to its neighbour's), another range.
        d.exec(QStringLiteral("DELETE FROM 项目考评打分部门或岗位 WHERE ID = ?"), {first});
        // This is the oldest scorer for all evaluees, so it stays first in the order; its NULL
        // weight must read as an empty text and not as 0.
        d.exec(QStringLiteral("UPDATE 项目考评打分部门或岗位 SET 权重 = NULL WHERE ID = ?"), {half});
        addScorer(item, UpperGroup, dept, QStringLiteral("P021"), 7, RangeAll);
        addScorer(item, UpperGroup, dept, QStringLiteral("P021"), 7.25, RangeArea, area, Cuihu);
        w->上评组信息刷新();
        const QList<ScorerRow> upper = ReadScorerRows(d, item, UpperGroup);
        // Four less the deleted one, plus two new ones, makes five.
        ASSERT_EQ(upper.size(), 5);
        EXPECT_EQ(upper[0].weight, QString());
        ExpectRangeGridRows(w->MS1, upper);
        // The lower panel has not been visited, so its grid is filled by this call.
        w->下评组信息刷新();
        ExpectRangeGridRows(w->MSFlexGrid5, ReadScorerRows(d, item, LowerGroup));

        // The rows cannot be read: the error box, and the list stays.
        d.exec(QStringLiteral("ALTER TABLE 项目考评打分部门或岗位 RENAME TO 项目考评打分部门或岗位_暂"));
        dialogs.clear();
        w->上评组信息刷新();
        // The table gets its name back before the checks. The grid is then held against `upper`,
        // read before the renaming, because those are the rows it has to keep.
        d.exec(QStringLiteral("ALTER TABLE 项目考评打分部门或岗位_暂 RENAME TO 项目考评打分部门或岗位"));
        EXPECT_EQ(dialogs.texts().size(), 1);
        ExpectRangeGridRows(w->MS1, upper);
    });
}

// The upper panel's named procedures: 上评组列表填充 lists the stored upper
// scorers again; 区域部门标记 ticks the chosen area's departments only.
TEST_F(ScorerWindowTest, TheUpperPanelsFillingAndAreaMarkingProcedures)
{
    qint64 item = 0;
    deptScheme(&item);
    const QString dept = QStringLiteral("1008");
    addArea(item, 1, Cuihu);
    addScorer(item, UpperGroup, dept, QStringLiteral("P021"), 60, RangeOwnDept);
    openScorers(2, [&](ScorerWindow *w) {
        goTo(w, 1);
        ASSERT_EQ(w->MS1->Rows(), 2);
        // Stored behind the window's back: the grid still has one scorer and gets the second only
        // from the call that follows.
        addScorer(item, UpperGroup, dept, QStringLiteral("P021"), 40, RangeAll);
        w->上评组列表填充();
        ASSERT_EQ(w->MS1->Rows(), 3);
        ExpectRangeGridRows(w->MS1, ReadScorerRows(d, item, UpperGroup));

        ASSERT_GE(w->Combo8->count(), 1);
        // At least two departments are needed to tell ticking the area's own from ticking them
        // all.
        ASSERT_GT(w->MSFlexGrid2->Rows(), 2);
        {
            // Without the blocker the change of area could set the marks by itself, and the direct
            // call below would prove nothing.
            const QSignalBlocker quiet(w->Combo8);
            w->Combo8->setCurrentIndex(0);
        }
        w->区域部门标记(w->Combo8, w->MSFlexGrid2);
        int ticked = 0;
        for (int r = 1; r < w->MSFlexGrid2->Rows(); ++r) {
            const bool inArea = w->MSFlexGrid2->TextMatrix(r, 1) == Cuihu;
            EXPECT_EQ(ScorerWindow::RowMark(w->MSFlexGrid2, r), inArea ? 1 : 0) << r;
            ticked += inArea;
        }
        // Makes sure that the loop met the area's department at all; with no match it would pass
        // on zeros alone.
        EXPECT_EQ(ticked, 1);
        {
            const QSignalBlocker quiet(w->Combo8);
            // Index -1 means that no area is chosen. The call must then take off the tick left
            // from before.
            w->Combo8->setCurrentIndex(-1);
        }
        w->区域部门标记(w->Combo8, w->MSFlexGrid2);
        for (int r = 1; r < w->MSFlexGrid2->Rows(); ++r)
            EXPECT_EQ(ScorerWindow::RowMark(w->MSFlexGrid2, r), 0) << r;
    });
}

TEST_F(ScorerWindowTest, TheLowerSplitTheIndependentDeleteAndTheAreaDeleteAndApply)
{
    qint64 item = 0;
    const qint64 scheme = deptScheme(&item);
    // Three lower scorers for all evaluees, each with 10, to be overwritten by the split.
    for (const char *post : {"P006", "P007", "P005"})
        addScorer(item, LowerGroup, QStringLiteral("1002"), QString::fromUtf8(post), 10, RangeAll);
    QList<qint64> independent;
    // 33 + 33.5 + 33.5 = 100, so deleting the first leaves 67, a sum that cannot be mistaken for a
    // rounded or refilled 100.
    for (const auto &[post, w] : QList<std::pair<const char *, double>>{{"P019", 33}, {"P020", 33.5}, {"P015", 33.5}})
        independent.append(addScorer(item, IndependentGroup, QStringLiteral("1007"), QString::fromUtf8(post), w));
    // The numbers begin at 3, so that a new area shows whether numbering goes on from the highest
    // or fills the gap at 1.
    addArea(item, 3, Cuihu);
    addArea(item, 4, Jingui);
    openScorers(2, [&](ScorerWindow *w) {
        goTo(w, 5);
        EXPECT_EQ(w->Panels->currentWidget(), w->Picture5);
        EXPECT_EQ(w->Text12[0]->text(), QStringLiteral("0")); // no stored composition
        w->Text12[0]->setText(QStringLiteral("100"));
        // Return spreads the 100 evenly over the three scorers: 100 / 3, shown with three decimals
        // as 33.333.
        QTest::keyClick(w->Text12[0], Qt::Key_Return);
        EXPECT_EQ(w->Text12[0]->text(), QStringLiteral("100"));
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(w->MSFlexGrid5->TextMatrix(r, 4), QStringLiteral("33.333"));
        // The stored third is checked within bounds, since it has no exact decimal form.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 项目考评打分部门或岗位 WHERE 项目ID = ? AND 组别 = '下评' AND 权重 > 33.3"
                                       " AND 权重 < 33.34"),
                        {item}),
                  3);

        // Deleting the 33 scorer shows 67, the plain sum of the other two.
        goTo(w, 2);
        ASSERT_EQ(w->MSFlexGrid3->Rows(), 4);
        w->MSFlexGrid3->setRow(1);
        w->MSFlexGrid3_Click();
        EXPECT_TRUE(w->Combo2->currentText().startsWith(QStringLiteral("P019 ")));
        w->Command10->click();
        EXPECT_EQ(w->MSFlexGrid3->Rows(), 3);
        // The rows are numbered afresh after the delete, so the former second scorer is now 1.
        EXPECT_EQ(w->MSFlexGrid3->TextMatrix(1, 0), QStringLiteral("1"));
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 1), QStringLiteral("67"));
        // A typed department without a blank names no department: no posts.
        w->Command8->click();
        w->Text8->setText(QStringLiteral("1007审计监察室"));
        EXPECT_EQ(w->Combo2->count(), 0);
        dialogs.clear();
        w->Command9->click();
        // The typed text is enough for the department check, so the save stops at the post, which
        // cannot be chosen from an empty list.
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("必须指定岗位")});

        // Areas 3 and 4: a new area takes 5; deleting asks first.
        w->Command18->click();
        ASSERT_EQ(w->Combo6->count(), 2);
        EXPECT_EQ(ScorerWindow::RowMark(w->MSFlexGrid6, 1), 2);
        w->Command19->click();
        w->MSFlexGrid6->setRow(3);
        w->MSFlexGrid6_Click();
        w->MSFlexGrid6->setRow(1); // in another area: stays grey
        w->MSFlexGrid6_Click();
        EXPECT_EQ(ScorerWindow::RowMark(w->MSFlexGrid6, 1), 2);
        w->Command20->click();
        // The highest number, 4, plus 1; the free numbers 1 and 2 are not used.
        EXPECT_EQ(w->Combo6->currentText(), QStringLiteral("服务 第5区"));
        EXPECT_EQ(text(QStringLiteral("SELECT 对象 FROM 考评项目区域对象 WHERE 项目ID = ? AND 流水号 = 5"), {item}),
                  QStringLiteral("100803 丽景湾服务中心"));
        dialogs.clear();
        // One answer is queued, so the first press gets No and keeps all three areas. The second
        // press gets the fixture's default answer, which lets the delete go ahead.
        dialogs.answers = {ui::vbNo};
        w->Command21->click();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评项目区域对象 WHERE 项目ID = ?"), {item}), 3);
        w->Command21->click();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评项目区域对象 WHERE 项目ID = ?"), {item}), 2);
        EXPECT_EQ(w->Combo6->count(), 2);
        EXPECT_EQ(ScorerWindow::RowMark(w->MSFlexGrid6, 3), 0); // free again

        // Saving nothing ticked is refused.
        w->Combo6->setCurrentIndex(0);
        // Area 3 holds only the centre in row 1, so this click unticks its last department and
        // leaves nothing to save.
        w->MSFlexGrid6->setRow(1);
        w->MSFlexGrid6_Click();
        dialogs.clear();
        w->Command20->click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("没有选择任何的对象部门，不能保存\r\n(如果是要取消这个区域，请用删除方法"));

        dialogs.clear();
        w->Command22->click();
        EXPECT_EQ(dialogs.texts().last(), QStringLiteral("应用完成"));
    });
    // The scheme has two items, so this finds the objective one. It had no areas and must now have
    // both of those left on the open item.
    const qint64 other = d.scalar(QStringLiteral("SELECT 项目ID FROM 考评项目 WHERE 标识ID = ? AND 项目ID <> ?"), {scheme, item}).toLongLong();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评项目区域对象 WHERE 项目ID = ?"), {other}), 2);
}

TEST_F(ScorerWindowTest, AScorersPostItsDepartmentNoLongerListsIsShownAndSavedAsStored)
{
    qint64 item = 0;
    deptScheme(&item);
    const qint64 moved = addScorer(item, IndependentGroup, QStringLiteral("1007"), QStringLiteral("P019"), 40);
    addScorer(item, IndependentGroup, QStringLiteral("1007"), QStringLiteral("P020"), 60);
    // P019 has since moved to another department.
    d.exec(QStringLiteral("UPDATE 岗位信息new SET 职能部门代号 = '1002' WHERE 岗位代号 = 'P019'"));
    const QString row = QStringLiteral("SELECT 组别, 考评打分部门代号, 考评打分岗位代号, 权重 FROM 项目考评打分部门或岗位 WHERE ID = ?");
    // Reads the scorer back as texts. A row that is gone gives an empty list, so the comparison
    // fails cleanly.
    auto stored = [&] {
        const auto r = d.queryOne(row, {moved});
        return r ? QStringList{r->str(QStringLiteral("组别")), r->str(QStringLiteral("考评打分部门代号")),
                               r->str(QStringLiteral("考评打分岗位代号")), QString::number(r->toDouble(QStringLiteral("权重")))}
                 : QStringList();
    };
    const QStringList before = stored();
    // The extra brackets are needed: the macro would otherwise split the braced list at its
    // commas.
    ASSERT_EQ(before, (QStringList{IndependentGroup, QStringLiteral("1007"), QStringLiteral("P019"), QStringLiteral("40")}));
    openScorers(2, [&](ScorerWindow *w) {
        goTo(w, 2);
        ASSERT_EQ(w->MSFlexGrid3->Rows(), 3);
        // Two passes, because the post list may be in two states: just opened, or already filled
        // and set to another scorer's post by a click on row 2.
        for (const bool otherFirst : {false, true}) {
            SCOPED_TRACE(otherFirst ? "the other scorer shown first" : "shown first");
            if (otherFirst) {
                w->MSFlexGrid3->setRow(2);
                w->MSFlexGrid3_Click();
                ASSERT_TRUE(w->Combo2->currentText().startsWith(QStringLiteral("P020 ")));
            }
            w->MSFlexGrid3->setRow(1);
            w->MSFlexGrid3_Click();
            EXPECT_TRUE(w->Combo2->currentText().startsWith(QStringLiteral("P019 "))) << w->Combo2->currentText().toStdString();
            dialogs.clear();
            w->Command9->click(); // 确定
            // An unlisted post must still count as chosen, or the save would stop with 必须指定岗位.
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(u'|').toStdString();
            EXPECT_EQ(stored(), before);
            EXPECT_TRUE(w->MSFlexGrid3->TextMatrix(1, 2).startsWith(QStringLiteral("P019 ")));
            // The sign for a value outside the list must not find its way into the grid when the
            // row is saved unchanged.
            EXPECT_FALSE(w->MSFlexGrid3->TextMatrix(1, 2).contains(platform::NotInListMark()));
        }
    });
}

TEST_F(ScorerWindowTest, ASupplierSchemeHasTwoGroupsAndPicksFromItsServingDepartments)
{
    const qint64 s = addScheme(QStringLiteral("GF-09"), QStringLiteral("供方测评"), SupplierSchemeType);
    const qint64 item = addItem(s, QStringLiteral("01"), QStringLiteral("质量"), 100, ScoringMode::Direct, QStringLiteral("10"));
    d.exec(QStringLiteral("INSERT INTO 考评对象设置 (体系ID, 对象编号, 对象名称) VALUES (?, 'GF001', '迅达电梯服务有限公司')"), {s});
    // Values planted in the groups that a supplier scheme does not have. They must neither count
    // in the total, which stays 0, nor be overwritten when the weights are saved.
    d.exec(QStringLiteral("UPDATE 考评项目 SET 互评 = 7, 自评 = 7, 下评 = 7 WHERE 项目ID = ?"), {item});
    openScorers(1, [&](ScorerWindow *w) {
        // The heading, 上评 and 独评.
        EXPECT_EQ(w->MSFlexGrid1->Rows(), 3);
        EXPECT_FALSE(w->Command18->isVisible());
        EXPECT_FALSE(w->Command22->isVisible());
        EXPECT_EQ(w->MSFlexGrid2->TextMatrix(0, 1), QStringLiteral("对应管理部门"));
        EXPECT_EQ(w->Text1->text(), QStringLiteral("0"));
        goTo(w, 1);
        w->Command6->click();
        // For a supplier scheme the same button opens a plain list of the serving departments in
        // place of the tree.
        EXPECT_FALSE(w->TreeView1->isVisible());
        ASSERT_TRUE(w->List3->isVisible());
        ASSERT_EQ(w->List3->count(), 2);
        EXPECT_EQ(w->List3->item(0)->text(), QStringLiteral("1008 物业运营部"));
        w->List3->setCurrentRow(1);
        w->List3_Click();
        EXPECT_EQ(w->Text4->text(), Cuihu);
        EXPECT_FALSE(w->List3->isVisible());
        // 权重保存 writes 上评 and 独评 only.
        clickWeight(w, 1, 1);
        w->Text2->setText(QStringLiteral("70"));
        QTest::keyClick(w->Text2, Qt::Key_Return);
        // Rows 3 and 4 are refused (the grid no longer has them, so 去设置
        // is asked for them directly).
        w->MSFlexGrid1->setRows(6);
        // With the rows put back, row 3 can be current again, and the handler must refuse 互评 by
        // the kind of scheme and not by the size of the grid.
        w->MSFlexGrid1->setRow(3);
        w->Command4_Click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("针对供方测评或合同执行情况考评不能设置互评"));
    });
    EXPECT_EQ(number(QStringLiteral("SELECT 上评 FROM 考评项目 WHERE 项目ID = ?"), {item}), 70);
    // Still the planted 7: saving the weights left this column alone.
    EXPECT_EQ(number(QStringLiteral("SELECT 下评 FROM 考评项目 WHERE 项目ID = ?"), {item}), 7);
}

TEST_F(ScorerWindowTest, TheCopyStripReplacesTheItemsScorersAndKeepsThePanelOnARefusal)
{
    qint64 item = 0;
    const qint64 scheme = deptScheme(&item);
    // The third item of the scheme, so it is entry 2 in the list of items to copy from.
    const qint64 source = addItem(scheme, QStringLiteral("03"), QStringLiteral("源"), 10, ScoringMode::Direct, QStringLiteral("1"));
    d.exec(QStringLiteral("UPDATE 考评项目 SET 上评 = 60, 独评 = 40, 上评权重组成 = '100|0|0' WHERE 项目ID = ?"), {source});
    addScorer(source, UpperGroup, QStringLiteral("1008"), QStringLiteral("P021"), 100, RangeAll);
    // The item's own lower scorer is there to show that copying replaces: it must be gone
    // afterwards, with 下评 back at 未设置.
    addScorer(item, LowerGroup, QStringLiteral("1002"), QStringLiteral("P006"), 100, RangeAll);
    openScorers(2, [&](ScorerWindow *w) {
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(5, 2), QStringLiteral("有设置"));
        w->Command2->click();
        ASSERT_TRUE(w->Picture1->isVisible());
        EXPECT_EQ(w->Combo3->currentData().toLongLong(), scheme);
        // The list offers all three items of the scheme, and none is chosen at first, so that
        // pressing the button at once is refused.
        EXPECT_EQ(w->Combo4->count(), 3);
        EXPECT_EQ(w->Combo4->currentIndex(), -1);
        w->Command3[0]->click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选定复制项目"));
        w->Combo4->setCurrentIndex(2);
        // The No is used up by the next press, which keeps the strip open and the item's one
        // scorer in place. The press after that gets the default answer and copies.
        dialogs.answers = {ui::vbNo};
        w->Command3[0]->click();
        EXPECT_TRUE(w->Picture1->isVisible());
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 项目考评打分部门或岗位 WHERE 项目ID = ?"), {item}), 1);
        dialogs.clear();
        w->Command3[0]->click();
        EXPECT_EQ(dialogs.texts().last(), QStringLiteral("复制完成"));
        EXPECT_FALSE(w->Picture1->isVisible());
        // The group grid is refreshed from the copied values without opening the window again.
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 1), QStringLiteral("60"));
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 2), QStringLiteral("有设置"));
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(5, 2), QStringLiteral("未设置"));
        EXPECT_TRUE(w->Text2->isVisible());
    });
    EXPECT_EQ(text(QStringLiteral("SELECT 考评打分岗位代号 FROM 项目考评打分部门或岗位 WHERE 项目ID = ?"), {item}), QStringLiteral("P021"));
    EXPECT_EQ(text(QStringLiteral("SELECT 上评权重组成 FROM 考评项目 WHERE 项目ID = ?"), {item}), QStringLiteral("100|0|0"));
}

TEST_F(ScorerWindowTest, AnObjectiveItemOrNoItemIsRefusedByTheHubAndNothingOpens)
{
    qint64 item = 0;
    deptScheme(&item);
    Frm考评体系设置 *hub = openHub();
    ASSERT_TRUE(hub);
    clickRow(hub, 1);
    int opened = 0;
    // Stands in for showing a dialog and counts the tries, so the test can prove that no window
    // came up. It refers to a local variable and is therefore taken off again at the end.
    dialogs.onExec = [&](QDialog *) { ++opened; return 0; };
    hub->Command4->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("客观数据不需要部门打分！"));
    EXPECT_EQ(opened, 0);
    dialogs.onExec = nullptr;
}

namespace {

// The demo's scorer set-ups as they are stored.
class ScorerDemoWindowTest : public ScorerWindowTest {
protected:
    // The tests of this class add no scheme of their own; the row they open comes from the demo
    // data that is kept.
    bool keepDemo() const override { return true; }
};

// Checks that each text in the given columns, the heading included, fits its column. The font
// gives pixels and ColWidth is in twips, so the text width is converted before comparing.
void ExpectWholeTexts(platform::FlexGrid *g, std::initializer_list<int> cols)
{
    const QFontMetrics fm(g->font());
    for (int c : cols)
        for (int r = 0; r < g->Rows(); ++r) {
            const QString t = g->TextMatrix(r, c);
            EXPECT_LE(platform::PixelsToTwipsX(fm.horizontalAdvance(t)), g->ColWidth(c)) << c << " " << t.toStdString();
        }
}

} // namespace

TEST_F(ScorerDemoWindowTest, PanelsShowTheirWholeTextsAndTheCopyStripKeepsItsCaptionsClear)
{
    openScorers(1, [&](ScorerWindow *w) {
        // At least one row of data, or the width checks would look at headings only.
        ASSERT_GT(w->MSFlexGrid6->Rows(), 1);
        goTo(w, 1);
        ASSERT_EQ(w->Panels->currentWidget(), w->Picture3);
        ASSERT_GT(w->MS1->Rows(), 1);
        ExpectWholeTexts(w->MS1, {1, 2, 3});
        ExpectWholeTexts(w->MSFlexGrid2, {1});
        goTo(w, 2);
        ExpectWholeTexts(w->MSFlexGrid3, {1, 2});
        goTo(w, 5);
        ExpectWholeTexts(w->MSFlexGrid5, {1, 2, 3});
        ExpectWholeTexts(w->MSFlexGrid4, {1});
        w->Command18->click();
        ExpectWholeTexts(w->MSFlexGrid6, {1});

        // The copy strip: no box runs over a caption.
        w->Command2->click();
        ASSERT_TRUE(w->Picture1->isVisible());
        const auto labels = w->Picture1->findChildren<QLabel *>();
        // One caption for each of the two boxes; a further label has to be taken into account
        // here.
        ASSERT_EQ(labels.size(), 2);
        for (QLabel *l : labels) {
            // The room the words take up, not the label's own width, because a label may be wider
            // than its text and would then report an overlap that nobody sees.
            const QRect text(l->pos(), QSize(l->fontMetrics().horizontalAdvance(l->text()), l->height()));
            for (QWidget *box : {static_cast<QWidget *>(w->Combo3), static_cast<QWidget *>(w->Combo4)})
                EXPECT_FALSE(text.intersects(box->geometry())) << l->text().toStdString();
        }
    });
}

#include "budget_fixture.h"

#include "budgets/ui/adjust_windows.h"
#include "budgets/ui/budget_screens.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "scripted_dialogs.h"

#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

using namespace budgets;
using namespace budgets::gui;

class AdjustWindowTest : public BudgetTest {
protected:
    ScriptedDialogs dialogs;
};

TEST_F(AdjustWindowTest, ApproverWorksOwnAndDelegatedSheets)
{
    d.exec("INSERT INTO 权限委托设置 (岗位, 受委托岗位, 委托类型, 委托开始日期, 委托结束日期) VALUES ('PGM', 'P02H', '预算调整审批', ?, ?)",
           {QDate(2000, 1, 1), QDate(2099, 1, 1)});
    const qint64 own = makeSheet("TZ-1", "YS-1", "TZ-A", 20, "0203", "P02H");
    const qint64 delegated = makeSheet("TZ-2", "YS-1", "", 1, "10", "PGM");
    d.exec("INSERT INTO 预算调整详细 (预算调整ID, 调整单编号, 科目代码, 科目名称, 月份, 原预算金额, 拟调整预算额, 支出项)"
           " VALUES (?, 'TZ-1', '6001', '物业费收入', '三月', NULL, 50, 0)",
           {own});
    d.exec("INSERT INTO 个性化设置 (员工编号, 关联信息) VALUES ('E05', '同意。'), ('E05', NULL), ('E01', '别人的')");
    login(qian);
    frm预算调整单审批 w;
    ASSERT_EQ(w.List1->count(), 2);
    EXPECT_EQ(w.List1->item(0)->text(), "TZ-1(审批中)");
    EXPECT_EQ(w.txtTZD_Number->text(), "TZ-1"); // the first entry is shown
    EXPECT_EQ(w.Label13->text(), "YS-1");
    EXPECT_EQ(w.txtHJ[0]->text(), "200.00");
    EXPECT_EQ(w.txtHJ[1]->text(), "0.00");
    ASSERT_EQ(w.MSFlexGrid1->Rows(), 3);
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(1, 4), "1000.00");
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(1, 8), ".00");
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(2, 4), "0.00"); // NULL
    EXPECT_EQ(w.MSFlexGrid1->cellBackColor(2, 1), QColor(221, 230, 255));
    EXPECT_EQ(w.MSFlexGrid1->cellBackColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(w.MSFlexGrid2->TextMatrix(1, 1), "钱七");
    EXPECT_EQ(w.MSFlexGrid2->TextMatrix(1, 4), ""); // pending
    ASSERT_EQ(w.Combo1->count(), 2);

    // Phrases append; a blank disagreement is refused.
    w.Combo1->setCurrentIndex(0);
    w.Combo1->activated(0);
    w.Combo1->activated(0);
    EXPECT_EQ(w.Text1->toPlainText(), "同意。同意。");
    w.Text1->setPlainText("  ");
    w.Command2->click();
    EXPECT_EQ(dialogs.lastText(), "您的审批意见不能为空!");

    // Opinion save on the own pending step.
    w.Text1->setPlainText("先存\n两行");
    w.Command6->click();
    EXPECT_EQ(dialogs.lastText(), "审批意见已保存!");
    EXPECT_EQ(w.MSFlexGrid2->Cols(), 4);
    EXPECT_EQ(d.scalar("SELECT 审批记录 FROM 预算调整审批 WHERE 预算调整ID = ?", {own}).toString(), "先存\n两行");

    // Agreeing with an empty opinion stores "同意" and creates step 30.
    w.Text1->clear();
    dialogs.answers = {ui::vbYes};
    w.Command1->click();
    EXPECT_EQ(dialogs.lastText(), "审批结束!");
    EXPECT_EQ(d.scalar("SELECT 审批记录 FROM 预算调整审批 WHERE 预算调整ID = ? AND 审批环节序号 = 20", {own}).toString(), "同意");
    EXPECT_EQ(count("SELECT COUNT(*) FROM 预算调整审批 WHERE 预算调整ID = ? AND 审批环节序号 = 30 AND 岗位代号 = 'PGM'", {own}), 1);
    // TZ-1 now waits at PGM, which delegates to P02H: both sheets are listed.
    ASSERT_EQ(w.List1->count(), 2);

    // The delegated sheet TZ-2 (no path): approved with the remark.
    w.List1->setCurrentRow(1);
    w.ShowSheet();
    ASSERT_EQ(w.txtTZD_Number->text(), "TZ-2");
    w.Text1->setPlainText("可以");
    dialogs.answers = {ui::vbYes};
    w.Command1->click();
    EXPECT_EQ(d.scalar("SELECT 状态 FROM 预算调整审批单 WHERE ID = ?", {delegated}).toString(), "已批准");
    EXPECT_EQ(d.scalar("SELECT 备注 FROM 预算调整审批 WHERE 预算调整ID = ?", {delegated}).toString(), "经授权，由钱七代为审批");

    // Disagreeing the last one empties the window.
    w.List1->setCurrentRow(0);
    w.ShowSheet();
    w.Text1->setPlainText("不行");
    dialogs.answers = {ui::vbYes};
    w.Command2->click();
    EXPECT_EQ(d.scalar("SELECT 状态 FROM 预算调整审批单 WHERE ID = ?", {own}).toString(), "未批准");
    EXPECT_EQ(w.List1->count(), 0);
    EXPECT_FALSE(w.Command1->isEnabled());
    EXPECT_EQ(w.MSFlexGrid2->Rows(), 1);
    EXPECT_EQ(w.txtTZD_Number->text(), "");
    dialogs.clear();
    w.Command1_Click();
    EXPECT_EQ(dialogs.lastText(), "请选择预算调整审批单!");
}

// The step grid has its seven columns (two hidden) whether the window opens
// on a sheet, on none, or on a sheet whose lines cannot be read.
TEST_F(AdjustWindowTest, ApprovalOpensWithItsStepGridLaidOut)
{
    struct Case {
        const char *name;
        bool sheet;
        bool linesUnreadable;
        int stepRows;
        int messages;
    };
    const Case cases[] = {{"a pending sheet", true, false, 1, 0},
                          {"nothing pending", false, false, 0, 0},
                          {"unreadable lines", true, true, 0, 1}};
    const QStringList heads{"序", "审批人", "日期", "审批意见", "审批结果", "", ""};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        d.exec("DELETE FROM 预算调整审批");
        d.exec("DELETE FROM 预算调整审批单");
        if (c.sheet)
            makeSheet("TZ-1", "YS-1", "", 20, "0203", "P02H");
        if (c.linesUnreadable)
            d.exec("ALTER TABLE 预算调整详细 RENAME TO 预算调整详细_旧");
        login(qian);
        dialogs.clear();
        {
            frm预算调整单审批 w;
            EXPECT_EQ(int(dialogs.messages.size()), c.messages);
            EXPECT_EQ(w.List1->count(), c.sheet ? 1 : 0);
            ASSERT_EQ(w.MSFlexGrid2->Cols(), 7);
            ASSERT_EQ(w.MSFlexGrid2->Rows(), 1 + c.stepRows);
            QStringList shown;
            for (int col = 0; col < 7; ++col)
                shown << w.MSFlexGrid2->TextMatrix(0, col);
            EXPECT_EQ(shown, heads);
            EXPECT_EQ(w.MSFlexGrid2->ColWidth(5), 0);
            EXPECT_EQ(w.MSFlexGrid2->ColWidth(6), 0);
            EXPECT_GT(w.MSFlexGrid2->ColWidth(3), 0);
            if (c.stepRows > 0) {
                EXPECT_EQ(w.MSFlexGrid2->TextMatrix(1, 1), "钱七");
            }
            EXPECT_FALSE(w.MSFlexGrid1->isHidden());
            EXPECT_FALSE(w.MSFlexGrid2->isHidden());
        }
        if (c.linesUnreadable)
            d.exec("ALTER TABLE 预算调整详细_旧 RENAME TO 预算调整详细");
    }
}

// Showing a sheet empties the opinion box, its undo history with it, in a
// window on screen as in one not shown yet; the grids stay visible.
TEST_F(AdjustWindowTest, ApprovalShowingASheetEmptiesTheOpinion)
{
    makeSheet("TZ-1", "YS-1", "", 20, "0203", "P02H");
    makeSheet("TZ-2", "YS-1", "", 20, "0203", "P02H");
    login(qian);
    for (const bool onScreen : {false, true}) {
        SCOPED_TRACE(onScreen ? "shown" : "not shown");
        frm预算调整单审批 w;
        if (onScreen) {
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        }
        EXPECT_EQ(w.Text1->toPlainText(), "");
        EXPECT_FALSE(w.Text1->document()->isUndoAvailable());

        // Typed text goes.
        w.Text1->insertPlainText("先看看");
        w.List1->setCurrentRow(1);
        w.ShowSheet();
        EXPECT_EQ(w.txtTZD_Number->text(), "TZ-2");
        EXPECT_EQ(w.Text1->toPlainText(), "");
        EXPECT_FALSE(w.Text1->document()->isUndoAvailable());

        // Typed and deleted: the box is empty but could undo; that goes too.
        w.Text1->insertPlainText("x");
        w.Text1->selectAll();
        w.Text1->textCursor().removeSelectedText();
        ASSERT_EQ(w.Text1->toPlainText(), "");
        ASSERT_TRUE(w.Text1->document()->isUndoAvailable());
        w.List1->setCurrentRow(0);
        w.ShowSheet();
        EXPECT_EQ(w.txtTZD_Number->text(), "TZ-1");
        EXPECT_FALSE(w.Text1->document()->isUndoAvailable());
        EXPECT_EQ(w.MSFlexGrid1->Rows(), 2);
        EXPECT_EQ(w.MSFlexGrid2->Rows(), 2);
        EXPECT_EQ(w.MSFlexGrid1->isVisible(), onScreen);
        EXPECT_EQ(w.MSFlexGrid2->isVisible(), onScreen);
        EXPECT_FALSE(w.MSFlexGrid1->isHidden());
        EXPECT_FALSE(w.MSFlexGrid2->isHidden());
    }
}

// The worklist read again (after each decision) lists what the module reads,
// shows the first entry with its lines and steps as stored, and keeps the
// decision buttons for a selected sheet.
TEST_F(AdjustWindowTest, ApprovalReloadShowsWhatTheWorklistReads)
{
    // TZ-3 waits at P02H after 王五 agreed at step 10, with an income line;
    // TZ-1 was submitted at midnight, TZ-3 at 14:05:09, TZ-2 never.
    const qint64 third = makeSheet("TZ-3", "YS-1", "TZ-A", 10, "0101", "P01H");
    ASSERT_TRUE(DecideAdjustment(d, pendingStepOf(third), wang, true, "同意", kNow).done);
    d.exec("INSERT INTO 预算调整详细 (预算调整ID, 调整单编号, 科目代码, 科目名称, 月份, 原预算金额, 拟调整预算额, 收入增减额, 支出项)"
           " VALUES (?, 'TZ-3', '6001', '物业费收入', '四月', 80, NULL, 12.5, 0)",
           {third});
    d.exec("UPDATE 预算调整审批单 SET 提交审批日期 = ? WHERE ID = ?", {QDateTime(QDate(2011, 3, 1), QTime(14, 5, 9)), third});
    makeSheet("TZ-1", "YS-1", "", 20, "0203", "P02H");
    const qint64 second = makeSheet("TZ-2", "YS-1", "", 20, "0203", "P02H");
    d.exec("UPDATE 预算调整审批单 SET 提交审批日期 = NULL WHERE ID = ?", {second});
    login(qian);
    frm预算调整单审批 w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    const struct {
        const char *step; // what happens before the worklist is checked
        QStringList listed;
    } steps[] = {{"opened", {"TZ-1(审批中)", "TZ-2(审批中)", "TZ-3(审批中)"}},
                 {"read again", {"TZ-1(审批中)", "TZ-2(审批中)", "TZ-3(审批中)"}},
                 {"TZ-1 agreed", {"TZ-2(审批中)", "TZ-3(审批中)"}},
                 {"TZ-3 agreed", {"TZ-2(审批中)"}}};
    const QMap<QString, QString> submitted{{"TZ-1", "2011-03-01"}, {"TZ-2", ""}, {"TZ-3", "2011-03-01 14:05:09"}};

    for (const auto &st : steps) {
        SCOPED_TRACE(st.step);
        const QString step = QString::fromUtf8(st.step);
        if (step == "read again") {
            // TZ-3 selected first: its own lines (the income line on its
            // colour) and both steps, the decided one with its time, the
            // pending one with its post's holder.
            w.List1->setCurrentRow(2);
            w.ShowSheet();
            ASSERT_EQ(w.txtTZD_Number->text(), "TZ-3");
            EXPECT_EQ(w.txtZT->text(), "2011-03-01 14:05:09");
            ASSERT_EQ(w.MSFlexGrid1->Rows(), 3);
            EXPECT_EQ(w.MSFlexGrid1->TextMatrix(2, 3), "四月");
            EXPECT_EQ(w.MSFlexGrid1->TextMatrix(2, 6), "0.00");
            EXPECT_EQ(w.MSFlexGrid1->TextMatrix(2, 8), "12.50");
            EXPECT_EQ(w.MSFlexGrid1->cellBackColor(2, 8), QColor(221, 230, 255));
            const QList<QStringList> stepRows{{"1", "王五", "2011-05-20 09:30:00", "同意", "同意", "", "10"},
                                              {"2", "钱七", "", "", "", "", "20"}};
            ASSERT_EQ(w.MSFlexGrid2->Rows(), stepRows.size() + 1);
            for (int r = 1; r <= stepRows.size(); ++r) {
                QStringList shown;
                for (int c = 0; c < 7; ++c)
                    shown << w.MSFlexGrid2->TextMatrix(r, c);
                EXPECT_EQ(shown, stepRows[r - 1]) << r;
            }
            w.LoadPendingSheets();
        } else if (step.endsWith("agreed")) {
            const QList<QListWidgetItem *> found = w.List1->findItems(step.left(4) + "(审批中)", Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            w.List1->setCurrentItem(found.first());
            w.ShowSheet();
            ASSERT_EQ(w.txtTZD_Number->text(), step.left(4));
            dialogs.answers = {ui::vbYes};
            w.Command1->click();
            EXPECT_EQ(dialogs.lastText(), "审批结束!");
        }
        const QList<PendingSheet> read = LoadPendingSheets(d, w.ApproverPosts);
        QStringList listed, expected;
        for (int r = 0; r < w.List1->count(); ++r)
            listed << w.List1->item(r)->text();
        for (const PendingSheet &p : read)
            expected << p.itemText();
        EXPECT_EQ(listed, st.listed);
        EXPECT_EQ(listed, expected);

        // The first entry is current, selected alone and shown.
        ASSERT_FALSE(read.isEmpty());
        const PendingSheet &first = read.first();
        EXPECT_EQ(w.List1->currentRow(), 0);
        ASSERT_EQ(w.List1->selectedItems().size(), 1);
        EXPECT_EQ(w.List1->selectedItems().first(), w.List1->item(0));
        EXPECT_EQ(w.List1->item(0)->data(Qt::UserRole).toLongLong(), first.sheetId);
        EXPECT_TRUE(w.Command1->isEnabled());
        EXPECT_TRUE(w.Command2->isEnabled());
        EXPECT_EQ(w.txtTZD_Number->text(), first.sheetNo);
        EXPECT_EQ(w.txtZT->text(), submitted.value(first.sheetNo));
        EXPECT_EQ(w.Label13->text(), "YS-1");
        EXPECT_EQ(w.txtHJ[0]->text(), "200.00");

        const QList<AdjustLine> lines = SheetLines(d, first.sheetNo);
        ASSERT_EQ(w.MSFlexGrid1->Rows(), lines.size() + 1);
        for (int r = 1; r <= lines.size(); ++r) {
            const AdjustLine &l = lines[r - 1];
            EXPECT_EQ(w.MSFlexGrid1->TextMatrix(r, 1), l.account);
            EXPECT_EQ(w.MSFlexGrid1->TextMatrix(r, 2), l.accountName);
            EXPECT_EQ(w.MSFlexGrid1->TextMatrix(r, 9), QString::number(l.id));
            EXPECT_EQ(w.MSFlexGrid1->cellBackColor(r, 1), l.expense ? QColor(Qt::white) : QColor(221, 230, 255));
        }
        EXPECT_TRUE(w.MSFlexGrid1->isVisible());
        EXPECT_TRUE(w.MSFlexGrid2->isVisible());
        EXPECT_EQ(w.MSFlexGrid2->Row(), w.MSFlexGrid2->Rows() - 1);
    }
}

// The worklist's entries take the places and the sideways scrolling a list
// measuring each entry gives them, on opening, when read again with other
// entries, and after the list's font changes.
TEST_F(AdjustWindowTest, ApprovalWorklistLaysOutItsEntriesAsMeasured)
{
    // Entries of every width: a sheet number far wider than the list, one
    // of Latin letters alone (no state), and narrow ones.
    const QStringList numbers{"TZ-1", "TZ-2011-行政部-办公室搬迁追加预算-第一次调整-补充说明甲乙丙丁", "TZ-3", "TZ-4"};
    QList<qint64> ids;
    for (const QString &no : numbers)
        ids << makeSheet(no, "YS-1", "", 20, "0203", "P02H");
    d.exec("UPDATE 预算调整审批单 SET 状态 = '' WHERE ID = ?", {ids[2]});
    login(qian);
    frm预算调整单审批 w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    // The same texts in a list with the stock delegate, the same size and font.
    auto compare = [&w](const char *when) {
        SCOPED_TRACE(when);
        QStringList texts;
        for (int r = 0; r < w.List1->count(); ++r)
            texts << w.List1->item(r)->text();
        QListWidget plain;
        plain.setFont(w.List1->font());
        plain.resize(w.List1->size());
        plain.addItems(texts);
        plain.setCurrentRow(0);
        plain.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&plain));
        QApplication::processEvents();
        EXPECT_EQ(w.List1->count(), plain.count());
        if (w.List1->count() != plain.count())
            return -1;
        for (int r = 0; r < plain.count(); ++r)
            EXPECT_EQ(w.List1->visualItemRect(w.List1->item(r)), plain.visualItemRect(plain.item(r))) << texts[r].toStdString();
        EXPECT_EQ(w.List1->horizontalScrollBar()->maximum(), plain.horizontalScrollBar()->maximum());
        EXPECT_EQ(w.List1->verticalScrollBar()->maximum(), plain.verticalScrollBar()->maximum());
        return plain.horizontalScrollBar()->maximum();
    };
    QApplication::processEvents();
    // The wide entry makes the list scroll sideways.
    EXPECT_GT(compare("opened"), 0);

    // Read again: the wide entry decided, a new narrower one, and one
    // renamed to a wider text than it had.
    ASSERT_TRUE(DecideAdjustment(d, pendingStepOf(ids[1]), qian, true, "同意", kNow).done);
    makeSheet("TZ-0", "YS-1", "", 20, "0203", "P02H");
    d.exec("UPDATE 预算调整审批单 SET 调整单编号 = 'TZ-4-更名后较长的编号文字' WHERE ID = ?", {ids[3]});
    w.LoadPendingSheets();
    QApplication::processEvents();
    ASSERT_EQ(w.List1->count(), 4);
    compare("read again");

    // A larger font measures every entry afresh.
    QFont larger = w.List1->font();
    larger.setPointSize(larger.pointSize() * 2);
    w.List1->setFont(larger);
    w.LoadPendingSheets();
    QApplication::processEvents();
    EXPECT_GT(compare("larger font"), 0);
}

// In a window on screen a grid holding the focus passes it on while it
// fills, and a grid whose read fails stays hidden until a sheet is shown in
// full again; the other grid stays as it was.
TEST_F(AdjustWindowTest, ApprovalGridsOnScreenAfterFocusAndFailedReads)
{
    makeSheet("TZ-1", "YS-1", "", 20, "0203", "P02H");
    login(qian);
    frm预算调整单审批 w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    const struct {
        const char *name;
        const char *table; // renamed away while the sheet is shown
        bool focusInLines;
        bool linesShown, stepsShown;
        int messages;
    } cases[] = {{"focus in the lines", nullptr, true, true, true, 0},
                 {"lines unreadable", "预算调整详细", false, false, true, 1},
                 {"readable again", nullptr, false, true, true, 0},
                 {"steps unreadable", "员工档案", false, true, false, 1},
                 {"steps unreadable, focus in the lines", "员工档案", true, true, false, 1},
                 {"readable at last", nullptr, false, true, true, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.focusInLines) {
            w.MSFlexGrid1->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), w.MSFlexGrid1);
        } else {
            w.List1->setFocus();
        }
        if (c.table)
            d.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_旧").arg(QString::fromUtf8(c.table)));
        dialogs.clear();
        w.ShowSheet();
        if (c.table)
            d.exec(QStringLiteral("ALTER TABLE %1_旧 RENAME TO %1").arg(QString::fromUtf8(c.table)));
        EXPECT_EQ(int(dialogs.messages.size()), c.messages);
        EXPECT_EQ(w.MSFlexGrid1->isVisible(), c.linesShown);
        EXPECT_EQ(w.MSFlexGrid2->isVisible(), c.stepsShown);
        EXPECT_EQ(w.MSFlexGrid1->Rows(), c.linesShown ? 2 : 1);
        if (c.focusInLines) {
            EXPECT_NE(QApplication::focusWidget(), w.MSFlexGrid1);
            EXPECT_TRUE(w.isAncestorOf(QApplication::focusWidget()));
        } else {
            EXPECT_EQ(QApplication::focusWidget(), w.List1);
        }
        EXPECT_TRUE(w.Command1->isEnabled());
    }
}

TEST_F(AdjustWindowTest, QueryShowsTheSheetsOwnWriterAndChanges)
{
    RegisterBudgetScreens();
    const qint64 id = makeSheet("TZ-9", "YS-1", "", 1, "0101", "P01H", "1000", "1200");
    ASSERT_TRUE(DecideAdjustment(d, pendingStepOf(id), wang, true, "同意\n按计划执行", kNow).done);
    makeSheet("TZ-8", "YS-1", "", 1, "0101", "P01H"); // still pending: not listed
    login(qian);
    auto *w = dynamic_cast<frm预算调整单查询 *>(platform::ShowRegisteredWindow(AdjustQueryScreen, {}));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->List1->count(), 1);
    EXPECT_EQ(w->List1->text(0), "TZ-9(已批准)");
    EXPECT_EQ(w->txtZDR->text(), "张三");
    EXPECT_EQ(w->txtZT->text(), "已批准 (行政部)");
    EXPECT_EQ(w->Label1->text(), "行政部 预算调整单信息");
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 7), "200");
    EXPECT_EQ(w->txtHJ->text(), "200");
    EXPECT_EQ(w->MSFlexGrid1->ColWidth(8), 0);
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 1), "王五");
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 2), "同意\n按计划执行");
    EXPECT_GT(w->MSFlexGrid2->RowHeight(1), w->MSFlexGrid2->RowHeight(0));
    delete w;
}

TEST_F(AdjustWindowTest, QueryRefillsItsGridsForEachSheetShown)
{
    RegisterBudgetScreens();
    // TZ-1: two lines (one without a proposal) and two decided steps; TZ-2:
    // one line and one step.
    const qint64 first = makeSheet("TZ-1", "YS-1", "TZ-A", 10, "0101", "P01H", "1000", "1250.5");
    d.exec("INSERT INTO 预算调整详细 (预算调整ID, 调整单编号, 科目代码, 科目名称, 月份, 原预算金额, 拟调整预算额, 支出项)"
           " VALUES (?, 'TZ-1', '9999', NULL, '四月', 80, NULL, 1)",
           {first});
    ASSERT_TRUE(DecideAdjustment(d, pendingStepOf(first), wang, true, "同意", kNow).done);
    ASSERT_TRUE(DecideAdjustment(d, pendingStepOf(first), qian, true, QString(40, QChar(0x6211)), kNow).done);
    ASSERT_TRUE(DecideAdjustment(d, pendingStepOf(first), sun, true, "好", kNow).done);
    const qint64 second = makeSheet("TZ-2", "YS-1", "", 1, "0101", "P01H", "10", "7");
    ASSERT_TRUE(DecideAdjustment(d, pendingStepOf(second), wang, true, "可", kNow).done);
    login(qian);
    auto *w = dynamic_cast<frm预算调整单查询 *>(platform::ShowRegisteredWindow(AdjustQueryScreen, {}));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->List1->count(), 2);

    const struct {
        int row;
        QList<QStringList> lines; // 序 … 增减额, then the hidden sheet number
        QString total;
        QStringList opinions;
    } shown[] = {
        {0,
         {{"1", "6601", "办公费", "三月", "1000", "400", "1250.5", "250.5", "TZ-1"},
          {"2", "9999", "", "四月", "80", "", "", "", "TZ-1"}},
         "250.5",
         {"同意", QString(40, QChar(0x6211)), "好"}},
        {1, {{"1", "6601", "办公费", "三月", "10", "400", "7", "-3", "TZ-2"}}, "-3", {"可"}},
        {0,
         {{"1", "6601", "办公费", "三月", "1000", "400", "1250.5", "250.5", "TZ-1"},
          {"2", "9999", "", "四月", "80", "", "", "", "TZ-1"}},
         "250.5",
         {"同意", QString(40, QChar(0x6211)), "好"}},
    };
    const QStringList heads{"序", "科目代码", "科目名称", "月  份", "原预算额", "当月累计余额", "调整预算额", "增减额", ""};
    for (const auto &s : shown) {
        w->List1->setCurrentRow(s.row);
        w->ShowSheet();
        const QString what = w->List1->text(s.row);
        ASSERT_EQ(w->MSFlexGrid1->Rows(), s.lines.size() + 1) << what.toStdString();
        ASSERT_EQ(w->MSFlexGrid1->Cols(), 9);
        for (int c = 0; c < 9; ++c)
            EXPECT_EQ(w->MSFlexGrid1->TextMatrix(0, c), heads[c]) << c;
        for (int r = 0; r < s.lines.size(); ++r)
            for (int c = 0; c < 9; ++c)
                EXPECT_EQ(w->MSFlexGrid1->TextMatrix(r + 1, c), s.lines[r][c]) << what.toStdString() << " " << r << "," << c;
        EXPECT_EQ(w->txtHJ->text(), s.total);
        EXPECT_EQ(w->MSFlexGrid1->ColWidth(8), 0);
        EXPECT_EQ(w->MSFlexGrid1->ColWidth(1), 1200);
        EXPECT_EQ(w->MSFlexGrid1->ColWidth(2), 1200);
        // The widest text and the room the grid draws beside it.
        EXPECT_EQ(w->MSFlexGrid1->ColWidth(6),
                  w->MSFlexGrid1->widestText(6, w->font()) + std::max(90, w->MSFlexGrid1->cellPaddingTwips()));

        ASSERT_EQ(w->MSFlexGrid2->Rows(), s.opinions.size() + 1) << what.toStdString();
        for (int r = 0; r < s.opinions.size(); ++r) {
            EXPECT_EQ(w->MSFlexGrid2->TextMatrix(r + 1, 0), QString::number(r + 1));
            EXPECT_EQ(w->MSFlexGrid2->TextMatrix(r + 1, 2), s.opinions[r]);
            // A long opinion's row is taller than the heading row; a short one's is not.
            if (s.opinions[r].size() > 20)
                EXPECT_GT(w->MSFlexGrid2->RowHeight(r + 1), w->MSFlexGrid2->RowHeight(0)) << r;
            else
                EXPECT_EQ(w->MSFlexGrid2->RowHeight(r + 1), w->MSFlexGrid2->RowHeight(0)) << r;
        }
        EXPECT_EQ(w->MSFlexGrid2->ColWidth(3), 0);
    }

    // The list's texts: none past either end, and no editing.
    EXPECT_EQ(w->List1->text(-1), "");
    EXPECT_EQ(w->List1->text(2), "");
    const QModelIndex first0 = w->List1->model()->index(0, 0);
    EXPECT_EQ(w->List1->model()->data(first0, Qt::DisplayRole).toString(), "TZ-1(已批准)");
    EXPECT_EQ(w->List1->model()->data(first0, Qt::EditRole).toString(), "TZ-1(已批准)");
    EXPECT_FALSE(w->List1->model()->data(first0, Qt::ToolTipRole).isValid());
    EXPECT_FALSE(w->List1->model()->flags(first0).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(w->List1->model()->flags(first0).testFlag(Qt::ItemIsSelectable));
    delete w;
}

TEST_F(AdjustWindowTest, QueryListShowsTheClickedSheet)
{
    RegisterBudgetScreens();
    for (const char *no : {"TZ-5", "TZ-3"}) {
        const qint64 id = makeSheet(no, "YS-1", "", 1, "0101", "P01H");
        ASSERT_TRUE(DecideAdjustment(d, pendingStepOf(id), wang, true, "同意", kNow).done);
    }
    login(qian);
    auto *w = dynamic_cast<frm预算调整单查询 *>(platform::ShowRegisteredWindow(AdjustQueryScreen, {}));
    ASSERT_NE(w, nullptr);
    // In sheet-number order; the first is current, selected and shown.
    ASSERT_EQ(w->List1->count(), 2);
    EXPECT_EQ(w->List1->text(0), "TZ-3(已批准)");
    EXPECT_EQ(w->List1->text(1), "TZ-5(已批准)");
    EXPECT_EQ(w->List1->currentRow(), 0);
    EXPECT_EQ(w->List1->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(w->txtTZD_Number->text(), "TZ-3");

    // A click on the second line selects it alone and shows its sheet.
    const QRect second = w->List1->visualRect(w->List1->model()->index(1, 0));
    ASSERT_TRUE(second.isValid());
    QTest::mouseClick(w->List1->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(w->List1->currentRow(), 1);
    const QModelIndexList selected = w->List1->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().row(), 1);
    EXPECT_EQ(w->txtTZD_Number->text(), "TZ-5");

    // A double-click opens no editor over the text.
    QTest::mouseDClick(w->List1->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(w->List1->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(w->List1->isPersistentEditorOpen(w->List1->model()->index(1, 0)));
    EXPECT_EQ(w->List1->text(1), "TZ-5(已批准)");
    EXPECT_EQ(w->txtTZD_Number->text(), "TZ-5");
    delete w;
}

TEST_F(AdjustWindowTest, QueryListReadAgainShowsTheSheetsAsTheyNowAre)
{
    RegisterBudgetScreens();
    for (const char *no : {"TZ-5", "TZ-3"}) {
        const qint64 id = makeSheet(QString::fromUtf8(no), "YS-1", "", 1, "0101", "P01H");
        ASSERT_TRUE(DecideAdjustment(d, pendingStepOf(id), wang, true, "同意", kNow).done);
    }
    login(qian);
    auto *w = dynamic_cast<frm预算调整单查询 *>(platform::ShowRegisteredWindow(AdjustQueryScreen, {}));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->List1->count(), 2);
    w->List1->setCurrentRow(1);
    w->ShowSheet();
    ASSERT_EQ(w->txtTZD_Number->text(), "TZ-5");

    auto listed = [&] {
        QStringList texts;
        for (int r = 0; r < w->List1->count(); ++r)
            texts << w->List1->text(r);
        return texts;
    };
    // Between the two reads: a sheet with a Chinese number approved, one
    // renumbered and another taken back; the list and the sheet shown
    // follow, the first line current again.
    const qint64 third = makeSheet("调整-一", "YS-1", "", 1, "0101", "P01H", "10", "7");
    ASSERT_TRUE(DecideAdjustment(d, pendingStepOf(third), wang, true, "可", kNow).done);
    d.exec("UPDATE 预算调整审批单 SET 调整单编号 = 'TZ-10' WHERE 调整单编号 = 'TZ-5'");
    d.exec("UPDATE 预算调整详细 SET 调整单编号 = 'TZ-10' WHERE 调整单编号 = 'TZ-5'");
    d.exec("UPDATE 预算调整审批单 SET 状态 = '审批中' WHERE 调整单编号 = 'TZ-3'");
    dialogs.clear();
    w->LoadSheetList();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(listed(), (QStringList{"TZ-10(已批准)", "调整-一(已批准)"}));
    EXPECT_EQ(w->List1->currentRow(), 0);
    EXPECT_EQ(w->List1->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(w->txtTZD_Number->text(), "TZ-10");
    ASSERT_EQ(w->MSFlexGrid1->Rows(), 2);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 8), "TZ-10");
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 7), "200");

    // The sheets unreadable: the message is shown over an emptied list and
    // nothing is shown; readable again, the same list comes back.
    d.exec("ALTER TABLE 预算调整审批单 RENAME TO 预算调整审批单_旧");
    dialogs.clear();
    w->LoadSheetList();
    d.exec("ALTER TABLE 预算调整审批单_旧 RENAME TO 预算调整审批单");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.lastText().startsWith("错误号：")) << dialogs.lastText().toStdString();
    EXPECT_EQ(w->List1->count(), 0);
    EXPECT_EQ(w->List1->currentRow(), -1);

    dialogs.clear();
    w->LoadSheetList();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(listed(), (QStringList{"TZ-10(已批准)", "调整-一(已批准)"}));
    EXPECT_EQ(w->txtTZD_Number->text(), "TZ-10");
    delete w;
}

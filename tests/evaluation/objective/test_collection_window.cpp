// The collection window as a user works it: from the menu, choosing an item,
// typing the period, collecting, saving, and showing stored records.
#include "window_fixture.h"

#include "common/typedquery.h"
#include "evaluation/objective/objective_demo.h"
#include "evaluation/objective/objective_items.h"
#include "evaluation/objective/ui/collection_window.h"

#include <QMdiSubWindow>
#include <QHelpEvent>
#include <QToolTip>

using evaluation::objective::gui::frm客观数据采集;

namespace {

// Works the collection window through its own controls and compares what it shows with the
// database. A test opens the window, chooses an item, types a period, collects with Command1 and
// saves with Command2; Command4 opens the panel of stored records. MSFlexGrid1 holds the collected
// rows and MSFlexGrid2 the item's records, each with a header in row 0, so data starts at row 1.
// Messages the window raises go to the fixture's dialogs, which a test clears before a step whose
// silence it wants to check.
class CollectionWindowTest : public ObjectiveWindowTest {
protected:
    // The job decides the session's department, and with it the items that the window offers.
    frm客观数据采集 *open(const QString &job = QStringLiteral("1003"))
    {
        return openFromMenu<frm客观数据采集>(QStringLiteral("客观数据采集"), job);
    }
    // Takes the beginning of an entry. Callers end the number with a blank, so that it cannot
    // match a longer number with the same start.
    static void choose(frm客观数据采集 *w, const QString &entryStart)
    {
        for (int i = 0; i < w->Combo1->count(); ++i)
            if (w->Combo1->itemText(i).startsWith(entryStart)) {
                w->Combo1->setCurrentIndex(i);
                // Qt emits activated for a user's choice and not for setCurrentIndex, so it is
                // sent by hand to make the window react.
                Q_EMIT w->Combo1->activated(i);
                return;
            }
        // Records the failure without stopping the test, which then goes on with the selection
        // unchanged.
        ADD_FAILURE() << "no entry " << entryStart.toStdString();
    }
    // The boxes open filled with today's date, so they are emptied first; otherwise the typed date
    // would be added to it.
    static void setPeriod(frm客观数据采集 *w, const QDate &start, const QDate &end)
    {
        w->Text1->clear();
        w->Text2->clear();
        // Typed key by key, so whatever the box does on key presses takes place as it would for a
        // user.
        QTest::keyClicks(w->Text1, start.toString(QStringLiteral("yyyy-MM-dd")));
        QTest::keyClicks(w->Text2, end.toString(QStringLiteral("yyyy-MM-dd")));
    }
};

TEST_F(CollectionWindowTest, CollectsAnItemForAPeriodAndSavesANumberedRecord)
{
    frm客观数据采集 *w = open();
    ASSERT_TRUE(w);
    // An MDI area wraps the window in a sub-window, and it is that wrapper which carries the
    // maximized state.
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->isMaximized());
    // The items of the session's department only, none chosen; today in both boxes.
    EXPECT_EQ(w->Combo1->count(), count(QStringLiteral("SELECT COUNT(*) FROM KG客观数据设置 WHERE 采集部门 = '1001 总经理办公室' AND 终止日期 IS NULL")));
    // With no item chosen there is nothing to save and no record to list, so both buttons start
    // disabled.
    EXPECT_EQ(w->Combo1->currentIndex(), -1);
    EXPECT_EQ(w->Text1->text(), today.toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_FALSE(w->Command4->isEnabled());
    EXPECT_FALSE(w->Command2->isEnabled());

    choose(w, QStringLiteral("K-000001 "));
    EXPECT_TRUE(w->Command4->isEnabled());
    // Row number, code and name, one column for each of the two raw values, and the computed value
    // last.
    ASSERT_EQ(w->MSFlexGrid1->Cols(), 6);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(0, 3), QStringLiteral("Y-000001 在岗人数"));
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(0, 5), QStringLiteral("客观数据"));
    EXPECT_EQ(w->MSFlexGrid1->ColWidth(5), 2000);
    EXPECT_EQ(w->MSFlexGrid2->Rows(), 3); // the demo's two quarters

    // A period that is no date, or reversed, is refused before anything runs.
    setPeriod(w, QDate(2024, 2, 1), QDate(2024, 1, 31));
    w->Command1->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("采集时段的开始日期不能晚于结束日期。"));
    // A refused collection must not leave the save button usable.
    EXPECT_FALSE(w->Command2->isEnabled());
    w->Text1->setText(QStringLiteral("2008-13-45"));
    w->Command1->click();
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("不是有效的日期")));
    // Forgets the two refusals, so that the check for silence below speaks of the real collection.
    dialogs.clear();

    const auto [start, end] = evaluation::objective::DemoPeriod();
    setPeriod(w, start, end);
    w->Command1->click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    ASSERT_TRUE(w->Command2->isEnabled());
    EXPECT_TRUE(w->MSFlexGrid1->isVisible());
    const int centre = rowOf(w->MSFlexGrid1, 1, QStringLiteral("100801"));
    // Row 0 is the header, so an object that was found has a row above 0.
    ASSERT_GT(centre, 0);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(centre, 2), QStringLiteral("翠湖苑服务中心"));
    const double held = w->MSFlexGrid1->TextMatrix(centre, 3).toDouble();
    const double posts = w->MSFlexGrid1->TextMatrix(centre, 4).toDouble();
    // Checked before the division below, which would otherwise have no usable result to compare.
    ASSERT_GT(posts, 0);
    // The expected value is computed from the two raw cells shown, so the test does not depend on
    // the demo's head counts.
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(centre, 5), QString::number(held / posts, 'f', 2));

    w->Command2->click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_FALSE(w->Command2->isEnabled()); // the same collection is not saved twice
    // The header, the demo's two records and the new one: the list was refreshed by the save, and
    // the new record stands last.
    ASSERT_EQ(w->MSFlexGrid2->Rows(), 4);
    const QString number = w->MSFlexGrid2->TextMatrix(3, 1);
    // The numbers are padded with zeros, so the greatest as text is also the latest.
    EXPECT_EQ(number, text(QStringLiteral("SELECT MAX(客观数据记录编号) FROM KG客观数据记录")));
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(3, 2), start.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" - ") +
                                                    end.toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(text(QStringLiteral("SELECT 采集人 FROM KG客观数据记录 WHERE 客观数据记录编号 = ?"), {number}), QStringLiteral("1003"));
    // One detail row for each row shown; the grid's count includes the header.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KG客观数据明细 WHERE 客观数据记录编号 = ?"), {number}), w->MSFlexGrid1->Rows() - 1);
    EXPECT_EQ(text(QStringLiteral("SELECT 客观数据 FROM KG客观数据明细 WHERE 客观数据记录编号 = ? AND 对象编号 = '100801'"), {number}),
              w->MSFlexGrid1->TextMatrix(centre, 5));
}

TEST_F(CollectionWindowTest, ARowThatTookTheDefaultIsMarkedWithItsReason)
{
    // Posts over posts in office: a department whose only post is vacant divides by zero.
    d.exec(QStringLiteral("UPDATE KG客观数据设置 SET 运算公式 = '[Y-000002]/[Y-000001]', 默认值 = '7' WHERE K编号 = 'K-000001'"));
    // A department of the test's own, so that the vacant post below is its only one.
    d.exec(QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 显示协调位置) VALUES ('1099', '空编部门', 99)"));
    // The insert gives no 工号, so nobody holds the post: one post over zero holders.
    d.exec(QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 起始日期) VALUES ('P099', '空岗', '1099', ?)"),
           {QDate(2020, 1, 1).startOfDay()});
    frm客观数据采集 *w = open();
    ASSERT_TRUE(w);
    choose(w, QStringLiteral("K-000001 "));
    const auto [start, end] = evaluation::objective::DemoPeriod();
    setPeriod(w, start, end);
    w->Command1->click();
    const int vacant = rowOf(w->MSFlexGrid1, 1, QStringLiteral("1099"));
    ASSERT_GT(vacant, 0);
    // The raw cell keeps the 0 that was collected; only the computed cell takes the default.
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(vacant, 3), QStringLiteral("0"));
    // The item's default 7, written in the item's number format.
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(vacant, 5), QStringLiteral("7.00"));
    EXPECT_EQ(w->MSFlexGrid1->cellBackColor(vacant, 5), evaluation::objective::gui::DefaultedTint);
    EXPECT_TRUE(w->defaultReason(vacant).contains(QStringLiteral("除数为0")));
    // Hovering the cell shows it.
    w->MSFlexGrid1->scrollToCell(vacant, 5);
    // Lets the scrolling take effect before the cell's position is read.
    QApplication::processEvents();
    // The cell's rectangle is in the grid's coordinates, while the tooltip event goes to the
    // viewport inside it, so the point has to be converted.
    const QPoint at = w->MSFlexGrid1->viewport()->mapFrom(w->MSFlexGrid1, w->MSFlexGrid1->cellRectPixels(vacant, 5).center());
    QHelpEvent hover(QEvent::ToolTip, at, w->MSFlexGrid1->viewport()->mapToGlobal(at));
    // sendEvent returns after the event has been handled, so the tooltip's text can be read at
    // once.
    QApplication::sendEvent(w->MSFlexGrid1->viewport(), &hover);
    EXPECT_EQ(QToolTip::text(), w->defaultReason(vacant));
    // The other rows computed and are not marked.
    const int centre = rowOf(w->MSFlexGrid1, 1, QStringLiteral("100801"));
    ASSERT_GT(centre, 0);
    // Guards against marking the whole column instead of the one row that failed.
    EXPECT_NE(w->MSFlexGrid1->cellBackColor(centre, 5), evaluation::objective::gui::DefaultedTint);
    EXPECT_TRUE(w->defaultReason(centre).isEmpty());
    // A row on its default does not stop the collection from being saved.
    EXPECT_TRUE(w->Command2->isEnabled());
}

TEST_F(CollectionWindowTest, AStoredRecordIsShownByADoubleClickAndCannotBeSaved)
{
    frm客观数据采集 *w = open();
    ASSERT_TRUE(w);
    choose(w, QStringLiteral("K-000002 "));
    w->Command4->click();
    ASSERT_TRUE(w->Picture2->isVisible());
    // The header and a single record, which is also why the query below can ask for the item's
    // record number without naming one.
    ASSERT_EQ(w->MSFlexGrid2->Rows(), 2);
    // The last argument makes it a double click, the gesture that shows the record and closes the
    // panel.
    clickCell(w->MSFlexGrid2, 1, 1, true);
    EXPECT_FALSE(w->Picture2->isVisible());
    // What is shown is already stored; saving it would make a second record of the same
    // collection.
    EXPECT_FALSE(w->Command2->isEnabled());
    const QString number = text(QStringLiteral("SELECT 客观数据记录编号 FROM KG客观数据记录 WHERE K编号 = 'K-000002'"));
    EXPECT_EQ(w->MSFlexGrid1->Rows() - 1, count(QStringLiteral("SELECT COUNT(*) FROM KG客观数据明细 WHERE 客观数据记录编号 = ?"), {number}));
    // Each row as saved: its number, object, raw values ("a|b|") and value.
    const int last = w->MSFlexGrid1->Cols() - 1;
    // Columns 0 to 2 are number, code and name, so a last column above 3 means there is at least
    // one raw column for the loop below to compare.
    ASSERT_GT(last, 3);
    int r = 0;
    // Ordered by ID, the order in which the details were inserted, which the grid must keep.
    for (const db::Row &saved : d.query(QStringLiteral("SELECT 对象编号, 对象名称, 原始数据, 客观数据 FROM KG客观数据明细"
                                                       " WHERE 客观数据记录编号 = ? ORDER BY ID"),
                                        {number})) {
        ++r;
        SCOPED_TRACE(r);
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(r, 0), QString::number(r));
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(r, 1), saved.str(QStringLiteral("对象编号")));
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(r, 2), saved.str(QStringLiteral("对象名称")));
        // The stored text ends with a bar, so the split has an empty part at its end. value()
        // returns an empty text past the end, which is what a column without a stored value shows.
        const QStringList raw = saved.str(QStringLiteral("原始数据")).split(u'|');
        for (int c = 3; c < last; ++c)
            EXPECT_EQ(w->MSFlexGrid1->TextMatrix(r, c), raw.value(c - 3)) << c;
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(r, last), saved.str(QStringLiteral("客观数据")));
    }
    // With a single row the comparison below would have nothing to compare and would pass for no
    // reason.
    EXPECT_GT(r, 1);
    // A shared item: every department the same value.
    for (int r = 2; r < w->MSFlexGrid1->Rows(); ++r)
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(r, 4), w->MSFlexGrid1->TextMatrix(1, 4));

    // The panel's close picture hides it again.
    w->Command4->click();
    w->Image1->click();
    EXPECT_FALSE(w->Picture2->isVisible());
}

TEST_F(CollectionWindowTest, TheRecordListShowsEachRecordsTextsAndKeepsThemWhenAReadFails)
{
    // Two more records of K-000002 after the demo's: one whole, one without an
    // end date or a collection time.
    d.exec(QStringLiteral("INSERT INTO KG客观数据记录 (客观数据记录编号, K编号, 考评开始日期) VALUES ('ZZ-02', 'K-000002', ?)"),
           {QDate(2023, 1, 1).startOfDay()});
    // Inserted after ZZ-02 and expected above it, so the list has to be sorted by number and not
    // by order of entry.
    d.exec(QStringLiteral("INSERT INTO KG客观数据记录 (客观数据记录编号, K编号, 考评开始日期, 考评结束日期, 采集日期) VALUES ('ZZ-01', 'K-000002', ?, ?, ?)"),
           {QDate(2022, 10, 1).startOfDay(), QDate(2022, 12, 31).startOfDay(), QDateTime(QDate(2023, 1, 5), QTime(9, 30, 15))});
    const int records = count(QStringLiteral("SELECT COUNT(*) FROM KG客观数据记录 WHERE K编号 = 'K-000002'"));
    // The two records above and at least one of the demo's.
    ASSERT_GE(records, 3);
    frm客观数据采集 *w = open();
    ASSERT_TRUE(w);
    choose(w, QStringLiteral("K-000002 "));
    ASSERT_EQ(w->MSFlexGrid2->Rows(), records + 1);
    // Numbered in order, each row's key in its hidden column.
    for (int r = 1; r <= records; ++r) {
        EXPECT_EQ(w->MSFlexGrid2->TextMatrix(r, 0), QString::number(r));
        // The key is looked up by the number in column 1, which ties each hidden key to the record
        // shown in its own row.
        EXPECT_EQ(w->MSFlexGrid2->TextMatrix(r, 4),
                  text(QStringLiteral("SELECT ID FROM KG客观数据记录 WHERE 客观数据记录编号 = ?"),
                       {w->MSFlexGrid2->TextMatrix(r, 1)}));
    }
    const QStringList whole = {QStringLiteral("ZZ-01"), QStringLiteral("2022-10-01 - 2022-12-31"), QStringLiteral("2023-01-05 09:30:15")};
    // A period without an end keeps its dash and the blank after it, and a collection time that
    // was not stored shows as an empty cell.
    const QStringList unfinished = {QStringLiteral("ZZ-02"), QStringLiteral("2023-01-01 - "), QString()};
    for (int c = 0; c < whole.size(); ++c) {
        // The two added records sort after the demo's, so they take the last two rows.
        EXPECT_EQ(w->MSFlexGrid2->TextMatrix(records - 1, c + 1), whole[c]) << c;
        EXPECT_EQ(w->MSFlexGrid2->TextMatrix(records, c + 1), unfinished[c]) << c;
    }

    // The list cannot be read: a message, and the rows shown stay as they were.
    d.exec(QStringLiteral("ALTER TABLE KG客观数据记录 RENAME TO KG客观数据记录_暂"));
    dialogs.clear();
    // Choosing the same item again makes the window read the list while its table goes by another
    // name.
    choose(w, QStringLiteral("K-000002 "));
    // Renamed back before anything is checked, so a failing ASSERT cannot leave the table under
    // the other name.
    d.exec(QStringLiteral("ALTER TABLE KG客观数据记录_暂 RENAME TO KG客观数据记录"));
    EXPECT_FALSE(dialogs.messages.isEmpty());
    ASSERT_EQ(w->MSFlexGrid2->Rows(), records + 1);
    // The old rows still have their texts: the grid was not emptied before the read failed.
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(records - 1, 2), whole[1]);
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(records, 1), unfinished[0]);
}

TEST_F(CollectionWindowTest, AnotherDepartmentSeesOnlyItsOwnItems)
{
    frm客观数据采集 *w = open(QStringLiteral("1002")); // 副总经理: the company, no items
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Combo1->count(), 0);
    // The button can be clicked with no item chosen, so the click itself has to answer with a
    // message.
    w->Command1->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请先选择要采集的客观数据。"));
}

TEST_F(CollectionWindowTest, AQueryPastTheTimeOrRowLimitStopsWithItsMessageAndTheWindowGoesOn)
{
    // Items of the session's department whose typed queries never end: one
    // counts without end (under a limit of 1 s), one gives rows without end
    // (under a time limit far above what a loaded machine takes).
    const QString endless = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c)");
    // The %1 in a message stands for the raw column's number, known once the column has been
    // inserted.
    struct Case { QString select; QString seconds; QString message; };
    // The count has to see all rows before it gives its first, so the row limit cannot end it and
    // the time limit must. The second query gives a row for each number and passes 1000 long
    // before its 600 seconds are up. So each case can reach one limit only.
    const QList<Case> cases = {
        {endless + QStringLiteral(" SELECT '100801' AS 编号, '翠湖苑服务中心' AS 名称, COUNT(*) AS n FROM c"), QStringLiteral("1"),
         QStringLiteral("原始数据 %1 的查询运行超过 1 秒仍未完成，已停止。")},
        {endless + QStringLiteral(" SELECT CAST(x AS TEXT) AS 编号, '翠湖苑服务中心' AS 名称, x AS n FROM c"), QStringLiteral("600"),
         QStringLiteral("原始数据 %1 的查询结果超过 1000 行，已停止。")},
    };
    frm客观数据采集 *w = open();
    ASSERT_TRUE(w);
    const auto [start, end] = evaluation::objective::DemoPeriod();
    // Where the grid and the buttons are, as the window opened.
    QApplication::processEvents();
    // Taken before any collection, as the measure for the checks during and after each refusal.
    const QRect grid = w->MSFlexGrid1->geometry(), buttons = w->Picture1->geometry();
    for (const Case &c : cases) {
        evaluation::objective::ObjectiveItem slow;
        slow.name = QStringLiteral("无尽");
        slow.category = QStringLiteral("部门");
        slow.defaultValue = QStringLiteral("0");
        // The list shows items of the session's department, so with another one the new item could
        // not be chosen.
        slow.department = QStringLiteral("1001 总经理办公室");
        // The returned item carries the number it was given, needed for the raw column and for
        // choosing it in the list.
        slow = evaluation::objective::InsertItem(d, slow);
        evaluation::objective::RawDataRow raw;
        raw.name = QStringLiteral("无尽");
        raw.select = c.select;
        raw.codeField = QStringLiteral("编号");
        raw.nameField = QStringLiteral("名称");
        raw.valueField = QStringLiteral("n");
        raw.defaultValue = QStringLiteral("0");
        raw = evaluation::objective::InsertRawRow(d, slow.number, raw, QStringLiteral("1003"));
        // Written before the collection, which must run under the limits of its own case.
        tdb.writeSettings({{QStringLiteral("DBConfig/QueryTimeout"), c.seconds}, {QStringLiteral("DBConfig/QueryMaxRows"), QStringLiteral("1000")}});
        // The item was added with the window already open, so the list has to be read again before
        // it can be chosen.
        w->获取客观数据设置列表();
        choose(w, slow.number + QLatin1Char(' '));
        setPeriod(w, start, end);
        // The refusal box comes over the window as it stands: the grid in
        // view, the buttons where they were.
        struct Watching : ScriptedDialogs {
            std::function<void()> look;
            // Looks at the window at the moment the message is raised, then answers as the
            // scripted dialogs do.
            int message(const ui::Message &m) override
            {
                look();
                return ScriptedDialogs::message(m);
            }
        };
        // Starts as false, so the check also fails if no message comes and look is not called.
        bool keptWhileSaid = false;
        {
            Watching watching;
            watching.look = [&] {
                // Applies pending layout changes first, so that a grid about to be hidden or moved
                // would show up here.
                QApplication::processEvents();
                keptWhileSaid = w->MSFlexGrid1->isVisible() && w->MSFlexGrid1->geometry() == grid
                                && w->Picture1->geometry() == buttons;
            };
            w->Command1->click();
            // Copied while watching still exists; it ends with this block.
            dialogs.messages = watching.messages;
        }
        // Makes the fixture's dialogs the receiver again, since the window must not send its next
        // message to the object that has just ended.
        ui::setDialogs(&dialogs);
        EXPECT_EQ(dialogs.lastText(), c.message.arg(raw.number));
        // A collection stopped halfway has nothing that may be saved.
        EXPECT_FALSE(w->Command2->isEnabled());
        EXPECT_TRUE(keptWhileSaid);
        // Checked again with the message gone, for changes that arrive afterwards.
        QApplication::processEvents();
        EXPECT_TRUE(w->MSFlexGrid1->isVisible());
        EXPECT_EQ(w->MSFlexGrid1->geometry(), grid);
        EXPECT_EQ(w->Picture1->geometry(), buttons);
        dialogs.clear();
    }

    // The window goes on: another item collects and saves.
    tdb.writeSettings({{QStringLiteral("DBConfig/QueryTimeout"), QStringLiteral("600")}});
    choose(w, QStringLiteral("K-000001 "));
    setPeriod(w, start, end);
    w->Command1->click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    ASSERT_TRUE(w->Command2->isEnabled());
    EXPECT_GT(rowOf(w->MSFlexGrid1, 1, QStringLiteral("100801")), 0);
    w->Command2->click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    // The header, the demo's two records of K-000001 and the one just saved; the stopped
    // collections added none.
    EXPECT_EQ(w->MSFlexGrid2->Rows(), 4);
}

TEST_F(CollectionWindowTest, CollectingTwiceInARowSeesWhatChangedBetweenOnOneKeptIdleSession)
{
    // The sessions there before the window opened.
    const bool pg = testsupport::usingPostgres();
    // A connection of its own, which plays the other workstation and watches the server's
    // sessions. It opens before those are listed, so it is not counted as new.
    db::Db second = tdb.openSecond();
    const QString sessions = QStringLiteral("SELECT pid, state FROM pg_stat_activity WHERE datname = current_database()");
    QList<qint64> before;
    if (pg)
        for (const db::Row &r : second.query(sessions))
            before << r.value(0).toLongLong();
    // Read before the window opens, because the connection counted at the end is opened along with
    // it.
    const quint64 connections = db::TypedQueryConnectionsOpened();
    frm客观数据采集 *w = open();
    ASSERT_TRUE(w);
    const auto [start, end] = evaluation::objective::DemoPeriod();
    choose(w, QStringLiteral("K-000001 "));
    setPeriod(w, start, end);
    // The sessions opened since, each as "pid state".
    auto opened = [&] {
        QStringList found;
        // A session whose pid was not there before came with the window.
        for (const db::Row &r : second.query(sessions))
            if (!before.contains(r.value(0).toLongLong()))
                found << r.str(QStringLiteral("pid")) + QLatin1Char(' ') + r.str(QStringLiteral("state"));
        return found;
    };
    auto collected = [&](int centre, int column) { return w->MSFlexGrid1->TextMatrix(centre, column).toDouble(); };

    w->Command1->click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    int centre = rowOf(w->MSFlexGrid1, 1, QStringLiteral("100801"));
    ASSERT_GT(centre, 0);
    // Kept to compare with the second collection, which should see exactly one more person and one
    // more post.
    const double held = collected(centre, 3), posts = collected(centre, 4);

    // A post filled at the centre, written by another workstation.
    second.exec(QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 起始日期) VALUES ('P-新', '新岗位', '100801', '1003', ?)"),
                {start.startOfDay()});
    QStringList kept;
    if (pg) {
        // The collection read on one session of the runner's own (opened
        // as the window opened), kept for the next with its transaction
        // ended.
        kept = opened();
        // Exactly one, so the collection did not open a further session beside the one it reads
        // on.
        ASSERT_EQ(kept.size(), 1) << kept.join(u',').toStdString();
        // The blank before the word matters: a session left in an open transaction reports "idle
        // in transaction", which does not end this way.
        EXPECT_TRUE(kept.first().endsWith(QStringLiteral(" idle"))) << kept.first().toStdString();
    }

    w->Command1->click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    ASSERT_TRUE(w->Command2->isEnabled());
    // Looked up again, since the second collection fills the grid anew.
    centre = rowOf(w->MSFlexGrid1, 1, QStringLiteral("100801"));
    ASSERT_GT(centre, 0);
    // The new post has a holder, so both counts rise by one; an unchanged number would mean that
    // the kept session still read the old state.
    EXPECT_EQ(collected(centre, 3), held + 1);
    EXPECT_EQ(collected(centre, 4), posts + 1);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(centre, 5), QString::number((held + 1) / (posts + 1), 'f', 2));
    if (pg) {
        // Compares pid and state together: the same session, and idle again after the second run.
        EXPECT_EQ(opened(), kept) << "the second collection read on the same session";
        EXPECT_EQ(db::TypedQueryConnectionsOpened() - connections, 1u) << "the one opened as the window opened";
    }
}

} // namespace

/*
 * Drives the cabinet, document viewer and statistics windows by clicking their buttons and
 * emitting their signals, then checks what the widgets show. Documents are mostly written before a
 * window is built, because the cabinet lists the current week as it opens; rows written later
 * appear after another click on Command1. Message boxes and opened files are recorded in dialogs,
 * so a test counts or clears them around the step it judges. The failure tests rename a table that
 * the window reads and compare the screen before and after. The urgency test at the end needs
 * neither fixture nor window.
 */
#include "archive_fixture.h"

#include "common/lookups.h"
#include "documents/archive/ui/archive_screens.h"
#include "documents/archive/ui/archive_windows.h"
#include "platform/dialogregistry.h"
#include "platform/richtextbox.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

namespace {

using documents::archive::gui::frmXZ已发文件箱;
using documents::archive::gui::frmXZ文件柜;

// Adds the viewer's registration and one fixed date to the Archive fixture. Without the
// registration a double-click in the cabinet would have no viewer screen to open.
class ArchiveWindows : public Archive {
protected:
    void SetUp() override
    {
        // The base fixture goes up first and comes down last, so the registration is made and
        // undone while it still stands.
        Archive::SetUp();
        documents::archive::RegisterArchiveScreens();
        // Read once for each test, so that the documents written and the texts expected are dated
        // from the same day.
        today = GetServerDate();
    }
    void TearDown() override
    {
        // The registration is made through free functions and not held by the fixture, so it has
        // to be taken back by hand before the next test registers again.
        platform::UnregisterDialog(documents::archive::gui::ViewerScreen);
        Archive::TearDown();
    }
    // Writes a document sent at 00:01:00 today (midnight plus 60 seconds), which falls inside the
    // current day, week and month, and returns its key. Documents written this way share one send
    // time, so that time cannot decide their order.
    qint64 sentToday(const QString &number, const QString &title, const QString &kind = QStringLiteral("0101"))
    {
        Doc d{number, title};
        d.kind = kind;
        d.sent = QDateTime(today, QTime(0, 0)).addSecs(60);
        return addDoc(d);
    }
    // Reads the number column from top to bottom, so a comparison with a list checks the order of
    // the rows as well as which rows are there.
    QStringList listed(frmXZ文件柜 &w)
    {
        QStringList out;
        for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i)
            out << w.ListView1->topLevelItem(i)->text(0);
        return out;
    }
    QDate today;
};

TEST_F(ArchiveWindows, CabinetOpensOnTheWeekAndOpensTheViewer)
{
    const qint64 a = sentToday("B-2", "请示一");
    sentToday("B-1", "通知一", "0201");
    Doc old{"B-0", "旧文"};
    // Forty days back is outside the current week and, as no month has more than 31 days, outside
    // the current month too. Both counts below therefore stay at 2.
    old.sent = QDateTime(today.addDays(-40), QTime(9, 0));
    addDoc(old);

    frmXZ文件柜 w;
    EXPECT_TRUE(w.chkDay->isChecked());
    EXPECT_TRUE(w.chkWeek->isChecked());
    EXPECT_EQ(w.TreeView1->topLevelItemCount(), 4);
    EXPECT_EQ(w.TreeView1->topLevelItem(1)->childCount(), 2); // the withdrawn kind has no node
    // B-2 was written first and has the lower kind, 0101 against 0201, so it stands before B-1
    // although its number is higher.
    EXPECT_EQ(listed(w), (QStringList{"B-2", "B-1"}));
    EXPECT_EQ(w.Label3->text(), QStringLiteral("文件数量：2 份"));
    EXPECT_EQ(w.ListView1->topLevelItem(0)->text(3), QStringLiteral("请示"));

    // A kind node and the month period.
    w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(2)->child(0));
    // The chosen node is the kind 0201, which leaves only B-1, the one document sent under it.
    w.Command1->click();
    EXPECT_EQ(listed(w), QStringList{"B-1"});
    // Unticking chkDay widens the period from the week to the month of the chosen date.
    w.chkDay->setChecked(false);
    w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(0));
    w.Command1->click();
    EXPECT_EQ(w.Label3->text(), QStringLiteral("文件数量：2 份"));

    // Header clicks sort, flipping the direction on every click.
    w.ListView1->header()->sectionClicked(0);
    // The direction of the first click is not assumed: whatever order it gives is kept, and the
    // second click must give exactly the reverse. The numbers differ, so no ties can blur the
    // comparison.
    const QStringList first = listed(w);
    w.ListView1->header()->sectionClicked(0);
    QStringList reversed = first;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(listed(w), reversed);

    // No node chosen.
    w.TreeView1->setCurrentItem(nullptr);
    w.Command1->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择文件类型"));

    // A double-click opens the viewer on that document; another reloads it.
    route(a, "10", "P1", 1, QDateTime(today, QTime(10, 0)), "同意，请办理");
    // Attachments go straight into the table, the xlsx before the exe, and are picked below as
    // rows 0 and 1 of the viewer's list. The window is already open, but the viewer reads them
    // only when it loads the document.
    db.exec(QStringLiteral("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名, 附件内容) VALUES (?, '明细', 'xlsx', ?)"),
            {a, QByteArray("xlsx-bytes-that-are-long-enough")});
    db.exec(QStringLiteral("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名, 附件内容) VALUES (?, '工具', 'exe', ?)"),
            {a, QByteArray("MZ-and-more-bytes-here")});
    // The header clicks above may have moved the rows, so the document is looked up by its number
    // and not by a fixed position.
    for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i)
        if (w.ListView1->topLevelItem(i)->text(0) == QStringLiteral("B-2"))
            w.ListView1->setCurrentItem(w.ListView1->topLevelItem(i));
    // Making a row current does not count as a double-click, so the signal is sent by hand.
    Q_EMIT w.ListView1->itemDoubleClicked(w.ListView1->currentItem(), 0);
    // Asking for the registered window with no arguments hands back the viewer the double-click
    // filled, as the FileID check shows. The cast gives null for a window of another type, and the
    // assertion then stops the test before the pointer is used.
    auto *viewer = dynamic_cast<frmXZ已发文件箱 *>(platform::ShowRegisteredWindow(documents::archive::gui::ViewerScreen, {}));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->FileID(), a);
    EXPECT_EQ(viewer->lblTitle->text(), QStringLiteral("行政文件-请示"));
    EXPECT_EQ(viewer->txtTitle->text(), QStringLiteral("请示一"));
    EXPECT_EQ(viewer->lblType->text(), QStringLiteral("多级流转"));
    EXPECT_EQ(viewer->lblFileState->text(), QStringLiteral("流转结束"));
    EXPECT_TRUE(viewer->txtContent->toPlainText().contains(QStringLiteral("正文")));
    ASSERT_EQ(viewer->lstAccessory->count(), 2);
    ASSERT_EQ(viewer->lstSuggest->count(), 1);

    viewer->lstSuggest->setCurrentRow(0);
    // showReply works on the current row of lstSuggest, so the row has to be set first.
    viewer->showReply();
    // Department and post are joined by a hyphen and followed by two spaces, which are part of the
    // expected text.
    EXPECT_EQ(viewer->Label1->text(), QStringLiteral("办公室-主任  "));
    EXPECT_EQ(viewer->Text2->toPlainText(), QStringLiteral("同意，请办理"));

    // Emptied so that the files opened and messages counted below come from the attachments alone.
    dialogs.clear();
    viewer->lstAccessory->setCurrentRow(0);
    viewer->openAttachment();
    ASSERT_EQ(dialogs.shellOpened.size(), 1);
    const QString copy = dialogs.shellOpened[0];
    // The attachment is opened as a copy written into the viewer's own work folder, with the
    // stored extension put back on its name.
    EXPECT_TRUE(copy.startsWith(viewer->WorkFolder()));
    EXPECT_TRUE(copy.endsWith(QStringLiteral(".xlsx")));
    viewer->lstAccessory->setCurrentRow(1);
    viewer->openAttachment();
    EXPECT_EQ(dialogs.shellOpened.size(), 1) << "a program is never started";
    EXPECT_EQ(dialogs.messages.size(), 1);

    // The path is copied before the reload, because afterwards WorkFolder no longer names the old
    // folder and its removal could not be checked.
    const QString folder = viewer->WorkFolder();
    documents::archive::gui::ShowDocumentViewer(a); // the same or another id reloads into a fresh folder
    EXPECT_FALSE(QFileInfo::exists(folder));
    viewer->close();
    // The viewer is read after close, so closing must only drop the work folder and not delete the
    // window object.
    EXPECT_TRUE(viewer->WorkFolder().isEmpty());
}

// A refresh lists its rows in the order last chosen by a header click; a
// read that fails leaves the list empty under its five columns, with the
// error shown and the count as it was.
TEST_F(ArchiveWindows, CabinetRefreshKeepsTheChosenOrderAndEmptiesOnAFailedRead)
{
    // Written in the order 1, 3, 2, so that the order of the keys differs from the order by number
    // and a lost sort would show.
    const qint64 first = sentToday("B-1", "请示一");
    sentToday("B-3", "请示三");
    sentToday("B-2", "请示二");
    frmXZ文件柜 w;
    EXPECT_EQ(w.Label3->text(), QStringLiteral("文件数量：3 份"));
    // Each row's five texts and its key.
    const QString sent = QDateTime(today, QTime(0, 1)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The send time 00:01 matches the 60 seconds added by sentToday; the drafter is the one Doc
    // has when a test sets none.
    const QStringList texts{"B-1", "请示一", "张伟", "请示", sent};
    ASSERT_EQ(w.ListView1->topLevelItemCount(), 3);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(w.ListView1->topLevelItem(0)->text(c), texts[c]) << c;
    EXPECT_EQ(w.ListView1->topLevelItem(0)->data(0, Qt::UserRole).toString(), QStringLiteral("$%1").arg(first));
    w.ListView1->header()->sectionClicked(0); // ascending by number
    // One refresh: the number of a document to write beforehand, or null to write none, and the
    // numbers then expected from top to bottom.
    struct Case {
        const char *added;
        QStringList listed;
    };
    // B-0 is written last and so has the newest key, yet it must come first: the chosen order is
    // applied again to the new rows and not merely left on the old ones.
    const Case cases[] = {{nullptr, {"B-1", "B-2", "B-3"}}, {"B-0", {"B-0", "B-1", "B-2", "B-3"}}};
    for (const Case &c : cases) {
        if (c.added)
            sentToday(QString::fromLatin1(c.added), QStringLiteral("请示零"));
        w.Command1->click();
        // The added number may be null here; gtest prints a null C string as "(null)".
        EXPECT_EQ(listed(w), c.listed) << c.added;
        EXPECT_EQ(w.Label3->text(), QStringLiteral("文件数量：%1 份").arg(c.listed.size()));
    }

    const qsizetype shown = dialogs.messages.size();
    // The cabinet's query needs this table, so the next click fails in the read. The name is not
    // put back, so no later step of this test can expect a successful refresh.
    db.exec(QStringLiteral("ALTER TABLE XZ文件名称 RENAME TO XZ文件名称旧"));
    w.Command1->click();
    EXPECT_EQ(dialogs.messages.size(), shown + 1);
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 0);
    EXPECT_EQ(w.ListView1->columnCount(), 5);
    EXPECT_EQ(w.ListView1->headerItem()->text(4), QStringLiteral("发件日期"));
    // Four is the count from the second case above, the last refresh that succeeded.
    EXPECT_EQ(w.Label3->text(), QStringLiteral("文件数量：4 份"));
}

TEST_F(ArchiveWindows, SearchPanel)
{
    // Both titles contain 预算, but only S-2 is drafted by 1003. A title search must find both, and
    // adding the drafter must leave S-2 alone.
    sentToday("S-1", "关于预算的请示");
    Doc draft{"S-2", "预算草稿"};
    draft.drafter = QStringLiteral("1003");
    draft.finished = false;
    addDoc(draft);
    frmXZ文件柜 w;
    w.Command4->click();
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 0);
    const QString countBefore = w.Label3->text();

    w.Command2->click(); // nothing ticked: nothing changes
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 0);

    w.chkBT->setChecked(true);
    // The titles have no spaces around 预算, so the two hits below depend on the box's text being
    // trimmed.
    w.Text2->setText(QStringLiteral(" 预算 "));
    w.Command2->click();
    EXPECT_EQ(listed(w), (QStringList{"S-1", "S-2"}));
    EXPECT_EQ(w.Label3->text(), QStringLiteral("文件数量：2 份")) << "the count follows the search";
    EXPECT_NE(w.Label3->text(), countBefore);

    w.chkNGPerson->setChecked(true);
    w.Command2->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择拟稿人"));

    // Choosing a department fills the staff box; Enter picks by job number.
    w.Combo2->setCurrentIndex(0); // 10 办公室
    // In Qt activated follows a choice by the user and not setCurrentIndex, so it is emitted here
    // to get the staff box filled.
    Q_EMIT w.Combo2->activated(0);
    ASSERT_EQ(w.Combo1->count(), 2);
    w.Combo1->setEditText(QStringLiteral("9999"));
    Q_EMIT w.Combo1->lineEdit()->returnPressed();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("员工编号不存在"));
    // The spaces around the job number must be ignored; 1003 is the second of the two staff
    // entries, hence index 1.
    w.Combo1->setEditText(QStringLiteral(" 1003 "));
    Q_EMIT w.Combo1->lineEdit()->returnPressed();
    EXPECT_EQ(w.Combo1->currentIndex(), 1);
    // The ticked conditions must all hold: S-1 still matches the title but has another drafter, so
    // it drops out.
    w.Command2->click();
    EXPECT_EQ(listed(w), QStringList{"S-2"});

    w.Combo2->setEditText(QStringLiteral("77 无此部门"));
    Q_EMIT w.Combo2->lineEdit()->returnPressed();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("部门编号不存在"));

    w.Command3->click();
    // isVisibleTo tells whether a panel would show if its window did, so it can be asked without
    // showing the window.
    EXPECT_TRUE(w.browsePanel->isVisibleTo(&w) || !w.searchPanel->isVisibleTo(&w));
    EXPECT_EQ(listed(w), QStringList{"S-2"}) << "the list keeps its rows";
}

// Every row of the list shows its document's number, title, drafter, kind
// and send time to the second ("" for a draft never sent), carries "$" and
// the document's key, and sorts by what it shows.
TEST_F(ArchiveWindows, ListRowsShowTheirDocumentsColumns)
{
    Doc late{"R-1", "预算调整请示"};
    // The 250 milliseconds check that the column cuts the time to whole seconds: 09:05:07.250 is
    // shown as 09:05:07.
    late.sent = QDateTime(today, QTime(9, 5, 7, 250));
    const qint64 lateId = addDoc(late);
    Doc early{"R-2", "预算执行通知"};
    early.kind = QStringLiteral("0201");
    // One second before midnight, so a time rounded or shifted forward would show the wrong day.
    early.sent = QDateTime(today.addDays(-1), QTime(23, 59, 59));
    const qint64 earlyId = addDoc(early);
    Doc draft{"R-3", "预算草稿"};
    draft.drafter = QStringLiteral("1003");
    draft.finished = false;
    const qint64 draftId = addDoc(draft);

    frmXZ文件柜 w;
    w.Command4->click();
    w.chkBT->setChecked(true);
    w.Text2->setText(QStringLiteral("预算"));
    w.Command2->click();
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    const QString dayBefore = today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    // The draft has the newest key but the kind 0101, so it stands before R-2, whose kind is 0201.
    // Within 0101 the lower key, R-1, comes first.
    const struct {
        qint64 id;
        QStringList texts;
    } expected[] = {
        // By kind, then key.
        {lateId, {"R-1", "预算调整请示", "张伟", "请示", day + QStringLiteral(" 09:05:07")}},
        {draftId, {"R-3", "预算草稿", "李强", "请示", ""}},
        {earlyId, {"R-2", "预算执行通知", "张伟", "通知", dayBefore + QStringLiteral(" 23:59:59")}},
    };
    ASSERT_EQ(w.ListView1->topLevelItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QTreeWidgetItem *item = w.ListView1->topLevelItem(i);
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(item->text(c), expected[i].texts[c]) << c;
        EXPECT_EQ(item->data(0, Qt::UserRole).toString(), QStringLiteral("$%1").arg(expected[i].id));
    }
    // By send time, one way then the other: the draft at one end.
    w.ListView1->header()->sectionClicked(4);
    // Either direction is accepted for the first click. An empty send time sorts before any date,
    // so ascending gives R-3 (no time), R-2 (yesterday), R-1 (today).
    const QStringList first = listed(w);
    EXPECT_TRUE(first == (QStringList{"R-3", "R-2", "R-1"}) || first == (QStringList{"R-1", "R-2", "R-3"}))
        << first.join(u',').toStdString();
    w.ListView1->header()->sectionClicked(4);
    QStringList flipped = first;
    std::reverse(flipped.begin(), flipped.end());
    EXPECT_EQ(listed(w), flipped);
}

// Bad text in the number and title boxes: nothing found (or what the text
// says), never a database error box; a NUL finds nothing.
TEST_F(ArchiveWindows, SearchBoxesTakeAnyText)
{
    // The number holds a single quote, and the title holds both kinds of quote as well as % and _,
    // characters with a meaning in SQL text or in LIKE patterns.
    sentToday("Q'1", "达标率100%_甲'乙\"丙");
    sentToday("Q-2", "其他文件");
    frmXZ文件柜 w;
    w.Command4->click();
    struct Case {
        QString text;
        QStringList title, number; // found through the title box, the number box
    };
    // The first two texts each occur in one column only, so a search through the wrong box would
    // show. The text with a NUL after 达标 must find nothing: cut off at the NUL it would match the
    // title 达标率100%.
    const Case cases[] = {
        {QStringLiteral("'乙\""), {"Q'1"}, {}},
        {QStringLiteral("Q'1"), {}, {"Q'1"}},
        {QString(4000, QChar(u'甲')), {}, {}},
        {QStringLiteral("达标") + QChar(0), {}, {}},
        {QString(QChar(0)), {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.left(8).toStdString());
        for (const bool byTitle : {true, false}) {
            // Just one of the two conditions is ticked in each pass, so text left in the other box
            // from an earlier pass plays no part.
            w.chkBT->setChecked(byTitle);
            w.chkBH->setChecked(!byTitle);
            (byTitle ? w.Text2 : w.Text1)->setText(c.text);
            // Cleared in every pass, so an error box is blamed on the search that raised it.
            dialogs.clear();
            w.Command2->click();
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(u'|').toStdString();
            EXPECT_EQ(listed(w), byTitle ? c.title : c.number);
        }
    }
}

} // namespace

#include "common/frmtoexcel.h"
#include "documents/archive/ui/statistics_window.h"
#include "platform/flexgrid.h"

namespace {

using documents::archive::gui::frmXZ文件流转统计;

TEST_F(ArchiveWindows, StatisticsRunDetailAndExport)
{
    // Places department 1001 under 10 from the year 2000 on, which gives the department tree its
    // one branch.
    db.exec(QStringLiteral("INSERT INTO 上级部门new (职能部门编号, 上级部门编号, 起始日期) VALUES ('1001', '10', '2000-01-01 00:00:00')"));
    Doc d{"TJ-1", "经费请示"};
    d.sent = QDateTime(today, QTime(0, 0)).addSecs(60);
    d.drafted = d.sent;
    const qint64 id = addDoc(d);
    // The run lists documents marked as 审批文件. Department 1001 is what the row later shows as 财务部.
    db.exec(QStringLiteral("UPDATE XZ文件记录 SET 审批文件 = 1, 部门 = '1001' WHERE UniqueID = ?"), {id});
    // The first step is answered at the moment of sending; the second has no reply and stays open,
    // so its holder 王芳 appears as the current approver.
    route(id, "10", "P1", 1, d.sent, "同意");
    route(id, "1001", "P2", 2);

    frmXZ文件流转统计 w;
    EXPECT_EQ(w.DTPicker1->date(), QDate(today.year(), today.month(), 1));
    EXPECT_TRUE(w.Option2->isChecked());
    w.Command1->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择部门！"));

    // Ticking the top department ticks its branch.
    ASSERT_GE(w.TreeView1->topLevelItemCount(), 1);
    QTreeWidgetItem *top = w.TreeView1->topLevelItem(0);
    ASSERT_EQ(top->childCount(), 1);
    top->setCheckState(0, Qt::Checked);
    EXPECT_EQ(top->child(0)->checkState(0), Qt::Checked);
    // The ticked numbers come with the parent before its child.
    EXPECT_EQ(w.TickedDepartments(), (QStringList{"10", "1001"}));

    w.Command4->click();
    EXPECT_TRUE(w.Picture3->isVisible() || !w.isVisible());
    w.Command1->click();
    // One header row and one document.
    ASSERT_EQ(w.MSFlexGrid1->Rows(), 2);
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(1, 1), QStringLiteral("TJ-1"));
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(1, 3), QStringLiteral("财务部"));
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(1, 6), QStringLiteral("王芳"));
    EXPECT_TRUE(w.MSFlexGrid1->TextMatrix(1, 7).isEmpty());
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(1, 9), QStringLiteral("0"));
    // The whole row as filled: number, document, sender, send time, the
    // pending step's holder, no reply yet, days, the detail cell.
    const QStringList row{"1", "TJ-1", "经费请示", "财务部", "张伟", d.sent.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                          "王芳", "", "", "0", ""};
    // Asserted before the loop, so that every column has an expected text and none is read beyond
    // the grid.
    ASSERT_EQ(w.MSFlexGrid1->Cols(), row.size());
    for (int c = 0; c < row.size(); ++c)
        EXPECT_EQ(w.MSFlexGrid1->TextMatrix(1, c), row[c]) << c;
    EXPECT_FALSE(w.Picture3->isVisible());

    // The detail button floats over the 详细 cell; the panel shows the steps.
    w.MSFlexGrid1->setRow(1);
    Q_EMIT w.MSFlexGrid1->Click(1, 10);
    // isHidden reads the button's own state, which holds even while the window itself is not
    // shown.
    EXPECT_FALSE(w.Command9->isHidden());
    w.Command9->click();
    EXPECT_EQ(w.txtFileNumber->text(), QStringLiteral("TJ-1"));
    // The header and the two routed steps.
    ASSERT_EQ(w.MSFlexGrid2->Rows(), 3);
    EXPECT_EQ(w.MSFlexGrid2->TextMatrix(1, 6), QStringLiteral("同意"));
    // The first step was answered at the send time itself, so it took 0 days.
    EXPECT_EQ(w.MSFlexGrid2->TextMatrix(1, 5), QStringLiteral("0"));
    // A click in any other column, here 2, has to take the button away again.
    Q_EMIT w.MSFlexGrid1->Click(1, 2);
    EXPECT_TRUE(w.Command9->isHidden());

    // Finished mode finds nothing yet; a reversed period is refused.
    w.Option1->setChecked(true);
    w.Command1->click();
    // The document has an open step and no end date, so only the header is left.
    EXPECT_EQ(w.MSFlexGrid1->Rows(), 1);
    w.DTPicker1->setDate(today.addDays(1));
    w.DTPicker2->setDate(today);
    w.Command1->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择正确的日期时段！"));

    w.Command5->click();
    frmToExcel *excel = frmToExcel::openInstance();
    ASSERT_NE(excel, nullptr);
    EXPECT_EQ(excel->Text1[1]->text(), QStringLiteral("文件流转情况"));
    // DTPicker1 still holds tomorrow from the refused run, and the export's heading takes its
    // start date from there.
    EXPECT_TRUE(excel->Text1[2]->text().startsWith(QStringLiteral("发送日期：") + today.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))));
    excel->close();
}

// Rows go into the grid as they are read: numbered in send order, the days
// until now only for unfinished documents, and a run that fails part way
// leaves the grid as it was.
TEST_F(ArchiveWindows, StatisticsRowsInSendOrderAndKeptWhenARunFails)
{
    db.exec(QStringLiteral("INSERT INTO 上级部门new (职能部门编号, 上级部门编号, 起始日期) VALUES ('1001', '10', '2000-01-01 00:00:00')"));
    const QDateTime start(today, QTime(0, 0));
    // Writes an approval document sent the given number of minutes after midnight. A finished one
    // has one answered step and an end date 60 seconds after sending; an unfinished one has a null
    // end date and a second, unanswered step.
    auto approval = [&](const char *number, int minutes, bool finished) {
        Doc d{QString::fromLatin1(number), QStringLiteral("审批件")};
        d.sent = start.addSecs(60 * minutes);
        d.drafted = d.sent;
        const qint64 id = addDoc(d);
        db.exec(QStringLiteral("UPDATE XZ文件记录 SET 审批文件 = 1, 部门 = '1001', 结束日期 = ? WHERE UniqueID = ?"),
                {finished ? QVariant(d.sent.addSecs(60)) : QVariant(QMetaType(QMetaType::QDateTime)), id});
        // Answered 30 seconds after sending, which is before the end date of a finished document.
        route(id, "10", "P1", 1, d.sent.addSecs(30), "同意");
        if (!finished)
            route(id, "1001", "P2", 2);
        return id;
    };
    // Written out of send order.
    approval("S-3", 3, false);
    approval("S-1", 1, false);
    approval("F-2", 2, true);
    approval("S-2", 2, false);

    frmXZ文件流转统计 w;
    // No department is ticked by hand here; this click gives the run its departments, without
    // which it would only ask for one.
    w.Check1->click();
    w.DTPicker1->setDate(today);
    // Both ends are today and the documents sent from 00:01 to 00:03 are found, so the last day
    // counts in full.
    w.DTPicker2->setDate(today);
    // Reads one column from the live grid, leaving out the header row.
    auto column = [&](int c) {
        QStringList out;
        for (int r = 1; r < w.MSFlexGrid1->Rows(); ++r)
            out << w.MSFlexGrid1->TextMatrix(r, c);
        return out;
    };
    struct Case {
        bool finished;
        QStringList numbers, approvers, routedDays, daysUntilNow;
    };
    // Unfinished documents name the holder of the open step and count the days until now; the
    // finished one names who answered and counts the days it was routed, 0 from 00:02 to 00:03. It
    // runs last, so F-2 is in the grid for the failure below.
    const Case cases[] = {
        {false, {"S-1", "S-2", "S-3"}, {"王芳", "王芳", "王芳"}, {"", "", ""}, {"0", "0", "0"}},
        {true, {"F-2"}, {"张伟"}, {"0"}, {""}},
    };
    for (const Case &c : cases) {
        (c.finished ? w.Option1 : w.Option2)->setChecked(true);
        w.Command1->click();
        // Numbering starts again at 1 in every run: three rows give 1, 2, 3 and the single
        // finished one gives 1.
        EXPECT_EQ(column(0), (QStringList{"1", "2", "3"}.mid(0, c.numbers.size()))) << c.finished;
        EXPECT_EQ(column(1), c.numbers) << c.finished;
        EXPECT_EQ(column(6), c.approvers) << c.finished;
        EXPECT_EQ(column(8), c.routedDays) << c.finished;
        EXPECT_EQ(column(9), c.daysUntilNow) << c.finished;
    }

    // The statement fails (a table it reads is gone): the message shows and
    // the grid keeps the finished document.
    const qsizetype shown = dialogs.messages.size();
    db.exec(QStringLiteral("ALTER TABLE 员工档案 RENAME TO 员工档案旧"));
    // A successful run in this mode would replace F-2 with the three unfinished documents, so F-2
    // staying shows that the grid was not touched.
    w.Option2->setChecked(true);
    w.Command1->click();
    EXPECT_EQ(dialogs.messages.size(), shown + 1);
    EXPECT_EQ(column(1), QStringList{"F-2"});
    EXPECT_EQ(column(9), QStringList{""});
}

} // namespace

TEST(ArchiveViewer, UrgencyWordsOfTheLevels)
{
    struct Case {
        qint16 level;
        const char *word;
    };
    // Levels 1 to 3 have words; 0 and 4 on either side of the range, and the negative -1, give
    // empty text.
    for (const Case &c : {Case{1, "紧急"}, Case{2, "较紧急"}, Case{3, "一般"}, Case{0, ""}, Case{4, ""}, Case{-1, ""}}) {
        EXPECT_EQ(frmXZ已发文件箱::Str紧急程度(c.level), QString::fromUtf8(c.word)) << c.level;
        EXPECT_EQ(documents::archive::UrgencyWord(c.level), QString::fromUtf8(c.word)) << c.level;
    }
}

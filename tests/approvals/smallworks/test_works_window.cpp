// Small-works approval as 陈志强 (物业运营部经理) meets it: menu 工程立项审批,
// the pending and decided lists, the project sheet with its identity and
// files, the history, and the file store and open.
#include "../approval_screen_fixture.h"
#include "approvals/smallworks/ui/works_window.h"
#include "approvals/smallworks/works_projects.h"
#include "common/lookups.h"
#include "platform/flexgrid.h"
#include "platform/storedfile.h"
#include "platform/twips.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTemporaryDir>

using approvals::gui::frm工程立项审批;
namespace sw = approvals::smallworks;

namespace {

// Adds two things to the approval fixture: files on disk to upload, and open(), which logs in and
// opens the window under test. QTemporaryDir removes its folder when the fixture is destroyed, so
// a path from writeFile holds only within one test.
class WorksWindowTest : public ApprovalScreenTest {
protected:
    QTemporaryDir scratch;

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        // Each call gets its own numbered subfolder, so two files can share one name. In the file
        // test 空文件.txt goes into 1, and the two 报价单.xls go into 2 and 3.
        const QString dir = scratch.filePath(QString::number(++m_files));
        QDir().mkpath(dir);
        const QString path = dir + "/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    static QByteArray contents(const QString &path)
    {
        // A file that cannot be opened reads as empty bytes, so compare the result with content
        // that is not empty.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    frm工程立项审批 *open()
    {
        // The result is null when the login fails or the menu entry opens a window of another
        // type. Callers have to assert on it before using it.
        if (!session.login("1004", "123456", "P021"))
            return nullptr;
        auto *w = dynamic_cast<frm工程立项审批 *>(session.open("工程立项审批"));
        QApplication::processEvents();
        return w;
    }

private:
    int m_files = 0;
};

TEST_F(WorksWindowTest, ListsHoldOwnAndDelegatedStepsPendingAndDecidedNewestFirst)
{
    const QDateTime now = common::ServerDateTime(d);
    const QStringList posts = sw::ApproverPosts(d, "1004", now);
    // The comparison covers the order as well: the post used for the login comes first, then the
    // others he may decide for.
    EXPECT_EQ(posts, QStringList({"P021", "P030", "P012"}));
    const auto lists = sw::LoadLists(d, posts, "1004");
    ASSERT_EQ(lists.pending.size(), 3);
    EXPECT_EQ(lists.pending[0].number, "LX-0001");
    EXPECT_EQ(lists.pending[1].number, "LX-0002");
    EXPECT_EQ(lists.pending[1].post, "P012");
    ASSERT_EQ(lists.decided.size(), 2);
    EXPECT_EQ(lists.decided[0].number, "LX-0005");
    EXPECT_EQ(sw::DecidedSheetTitle(lists.decided[0]), "工程立项审批单 [审批未通过]");
    EXPECT_EQ(sw::DecidedSheetTitle(lists.decided[1]), "工程立项审批单 [审批通过]");
    // A user without posts sees only what he decided himself.
    EXPECT_EQ(sw::LoadLists(d, {}, "1004").decided.size(), 2);
    // The posts select the pending steps and the employee number selects the decided ones. With no
    // posts the pending list is empty, while the two decided entries remain.
    EXPECT_TRUE(sw::LoadLists(d, {}, "1004").pending.isEmpty());
    EXPECT_TRUE(sw::LoadLists(d, {}, "9999").decided.isEmpty());

    const auto history = sw::History(d, "LX-0001");
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].result, "同意");
    // A step not yet decided carries 等待审批 where a decided one has its date.
    EXPECT_EQ(history[1].date, "等待审批");
    EXPECT_TRUE(history[1].who.endsWith("陈志强"));
}

// One continuous walk through the window: list, sheet, history, return, delegated step, decided
// sheet. Each part starts from the state the one before it left, so the order of the blocks
// matters.
TEST_F(WorksWindowTest, TheManagerOpensAPendingSheetWithItsFilesAndHistory)
{
    auto *w = open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(session.mdi()->activeSubWindow()->isMaximized());
    EXPECT_EQ(w->Label1(34)->text(), "3");
    EXPECT_EQ(w->Label1(35)->text(), "2");
    EXPECT_FALSE(w->Picture2->isVisible());
    // Label1(n) has to be cast before it can be clicked. static_cast checks nothing at run time,
    // so the index must be one of the labels that really is a LabelButton.
    static_cast<approvals::gui::LabelButton *>(w->Label1(30))->click();
    ASSERT_TRUE(w->Picture2->isVisible());
    auto *g = w->MSFlexGrid1;
    // The header row plus the three pending steps.
    ASSERT_EQ(g->Rows(), 4);
    EXPECT_EQ(g->TextMatrix(1, 1), "金桂园");
    EXPECT_EQ(g->TextMatrix(1, 2), "LX-0001");
    EXPECT_EQ(g->TextMatrix(1, 9), "审批");
    EXPECT_EQ(g->cellForeColor(1, 9), QColor(0, 0, 255));
    EXPECT_EQ(g->cellBackColor(2, 1), QColor(171, 203, 239));
    EXPECT_NE(g->cellBackColor(2, 8), QColor(171, 203, 239));
    // Zero width hides the step ID from the user while its text stays readable through TextMatrix,
    // as the loop below relies on.
    EXPECT_EQ(g->ColWidth(10), 0);
    // Row numbers, the hidden step ID and the application date, as written
    // for the grid's bulk fill.
    for (int r = 1; r < g->Rows(); ++r) {
        // Row 0 is the header, so grid row r shows pending[r - 1].
        const auto &s = w->lists().pending[r - 1];
        EXPECT_EQ(g->TextMatrix(r, 0), QString::number(r));
        EXPECT_EQ(g->TextMatrix(r, 10), QString::number(s.stepId));
        const auto project = d.queryOne("SELECT 申报日期 FROM 零星工程立项记录 WHERE 立项编号 = ?", {s.number});
        ASSERT_TRUE(project);
        EXPECT_EQ(g->TextMatrix(r, 8), project->date("申报日期").toString(Qt::ISODate)) << r;
        // Without this check a missing date would be an empty string on both sides of the
        // comparison above, and the test would pass on a blank column.
        EXPECT_FALSE(g->TextMatrix(r, 8).isEmpty()) << r;
    }

    // A click in 操作 opens the sheet; the own post gives no identity.
    Q_EMIT g->Click(1, 9);
    ASSERT_TRUE(w->Picture3->isVisible());
    EXPECT_EQ(w->Label1(29)->text(), "工程编号【LX-0001】");
    EXPECT_EQ(w->Text1(0)->toPlainText(), "金桂园");
    EXPECT_EQ(w->Text1(5)->toPlainText(), "3号楼外墙渗水修补");
    EXPECT_EQ(w->Label1(22)->text(), "");
    EXPECT_FALSE(w->Label1(21)->isEnabled());
    ASSERT_EQ(w->MSFlexGrid2->Rows(), 3);
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 0), "报价单.pdf");
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(1, 1), "立项申请");

    // The history over the sheet.
    static_cast<approvals::gui::LabelButton *>(w->Label1(4))->click();
    ASSERT_TRUE(w->Picture9->isVisible());
    // The header and the two steps of LX-0001; row 2 is the one still open.
    EXPECT_EQ(w->MSFlexGrid6->Rows(), 3);
    EXPECT_EQ(w->MSFlexGrid6->TextMatrix(2, 2), "等待审批");
    static_cast<approvals::gui::LabelButton *>(w->Label1(39))->click();
    EXPECT_FALSE(w->Picture9->isVisible());

    // 返回 after editing the opinion asks; No keeps nothing.
    w->Text2->setPlainText("请补充预算明细");
    // These two asserts pin the state in which the return button asks. If either failed, the
    // missing question further down would be hard to explain.
    ASSERT_TRUE(w->opinionEdited());
    ASSERT_EQ(w->sheetMode(), "审批");
    // The answer has to be queued before the click, because the question is asked and answered
    // while the click is being handled.
    dialogs.answers = {ui::vbNo};
    static_cast<approvals::gui::LabelButton *>(w->Label1(13))->click();
    EXPECT_EQ(dialogs.lastText(), "审批意见有修改，是否要保存");
    EXPECT_FALSE(w->Picture3->isVisible());

    // The delegated step names the post holder it is decided for.
    w->立项内容(2);
    // The argument is a grid row counted from 1. Row 2 is LX-0002, whose step belongs to post
    // P012, so the sheet must name that post's holder instead of leaving the identity blank as it
    // did for row 1.
    EXPECT_TRUE(w->Label1(22)->text().startsWith("你现在的审批身份："));
    EXPECT_TRUE(w->Label1(22)->text().endsWith("黄晓东"));
    EXPECT_EQ(w->identity().holderNo, "1007");

    // A decided sheet: title with the outcome, no decision buttons.
    static_cast<approvals::gui::LabelButton *>(w->Label1(31))->click();
    ASSERT_TRUE(w->Picture4->isVisible());
    EXPECT_EQ(w->MSFlexGrid3->TextMatrix(1, 9), "查看");
    w->已审批立项内容(1);
    EXPECT_EQ(w->Label1(6)->text(), "工程立项审批单 [审批未通过]");
    // isHidden tells that the button itself was hidden. isVisible would also be false if just a
    // parent were hidden, and so would prove less.
    EXPECT_TRUE(w->Label1(12)->isHidden());
    EXPECT_TRUE(w->Label1(17)->isHidden());
    EXPECT_EQ(w->Label1(22)->text(), "");
}

TEST_F(WorksWindowTest, FilesAreStoredByNameAndOpenFromTheirOwnCopies)
{
    auto *w = open();
    ASSERT_TRUE(w);
    w->立项内容(1);
    // Counted over the whole table, so a row stored under any project by mistake would show up
    // too.
    const int before = count("SELECT COUNT(*) FROM 零星工程附件");

    // Cancelled, empty and missing files store nothing.
    dialogs.files = {QString()};
    static_cast<approvals::gui::LabelButton *>(w->Label1(17))->click();
    dialogs.files = {writeFile("空文件.txt", QByteArray())};
    static_cast<approvals::gui::LabelButton *>(w->Label1(17))->click();
    EXPECT_EQ(dialogs.lastText(), QString(sw::EmptyFileText) + "空文件.txt");
    // Calls the store step directly with a path at which no file was created, which covers a file
    // that is gone by the time it is read.
    w->附件保存(scratch.filePath("不存在.doc"));
    EXPECT_TRUE(dialogs.lastText().startsWith(sw::UnreadableFileText));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 零星工程附件"), before);

    // Two files of one name: each opens with its own content.
    dialogs.files = {writeFile("报价单.xls", "first quote")};
    static_cast<approvals::gui::LabelButton *>(w->Label1(17))->click();
    ASSERT_EQ(w->MSFlexGrid2->Rows(), 4);
    EXPECT_EQ(w->MSFlexGrid2->TextMatrix(3, 0), "报价单.xls");
    // 序 = 2 is the step of LX-0001 that is open on the sheet, so the file is tied to that step and
    // not just to the project.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 零星工程附件 WHERE 编号 = 'LX-0001' AND 附件名称 = '报价单.xls'"
                    " AND 性质 = '审批' AND 序 = 2"),
              1);
    dialogs.files = {writeFile("报价单.xls", "second quote, longer")};
    static_cast<approvals::gui::LabelButton *>(w->Label1(17))->click();
    // A second file of the same name adds a row, from 4 to 5, and does not replace the first.
    ASSERT_EQ(w->MSFlexGrid2->Rows(), 5);

    w->立项内容(1); // listed again: the copies come from the database
    ASSERT_EQ(w->MSFlexGrid2->Rows(), 5);
    // Cleared so that positions match the grid: row r becomes shellOpened[r - 1], and the two
    // uploads in rows 3 and 4 are entries 2 and 3.
    dialogs.shellOpened.clear();
    for (int r = 1; r < w->MSFlexGrid2->Rows(); ++r)
        Q_EMIT w->MSFlexGrid2->DblClick(r, 0);
    ASSERT_EQ(dialogs.shellOpened.size(), 4);
    // With a shared path the second copy would overwrite the first, and both reads below would
    // return the second quote.
    EXPECT_NE(dialogs.shellOpened[2], dialogs.shellOpened[3]);
    EXPECT_EQ(contents(dialogs.shellOpened[2]), "first quote");
    EXPECT_EQ(contents(dialogs.shellOpened[3]), "second quote, longer");
    EXPECT_TRUE(contents(dialogs.shellOpened[0]).startsWith("%PDF"));
    for (const QString &p : dialogs.shellOpened)
        EXPECT_TRUE(p.startsWith(programDir.path() + "/Temp/")) << p.toStdString();

    // Names from the database never lead out of the folder; launchers are
    // never started.
    for (const char *name : {"../../a.sh", "x.desktop"})
        d.exec("INSERT INTO 零星工程附件 (编号, 性质, 附件名称, 附件内容) VALUES ('LX-0001', '立项申请', ?, ?)",
               {QString::fromUtf8(name), QByteArray("[Desktop Entry]\nExec=rm -rf ~\n")});
    // The two rows went straight into the table, so the sheet has to be opened again before the
    // grid lists them.
    w->立项内容(1);
    dialogs.shellOpened.clear();
    dialogs.clear();
    // The rows are found by name, so the test does not depend on where they are listed. Separate
    // loops fix the order of the messages checked below: a.sh first, then x.desktop.
    for (int r = 1; r < w->MSFlexGrid2->Rows(); ++r)
        if (w->MSFlexGrid2->TextMatrix(r, 0) == "../../a.sh")
            Q_EMIT w->MSFlexGrid2->Click(r, 2);
    for (int r = 1; r < w->MSFlexGrid2->Rows(); ++r)
        if (w->MSFlexGrid2->TextMatrix(r, 0) == "x.desktop")
            Q_EMIT w->MSFlexGrid2->Click(r, 2);
    EXPECT_TRUE(dialogs.shellOpened.isEmpty());
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.messages[0].text.contains("a.sh"));
    EXPECT_TRUE(dialogs.messages[1].text.contains("x.desktop"));
    // From a folder one level below Temp, the two steps up in ../../a.sh lead to the program
    // folder, so a stray copy would land here.
    EXPECT_FALSE(QFile::exists(programDir.path() + "/a.sh"));
}

// Where no program takes a file, 查看 names the copy it wrote.
TEST_F(WorksWindowTest, AFileNoProgramTakesIsNamedWithItsPath)
{
    auto *w = open();
    ASSERT_TRUE(w);
    w->立项内容(1);
    ASSERT_GT(w->MSFlexGrid2->Rows(), 1);
    dialogs.clear();
    // The scripted open reports failure but still records the path, which is how the test learns
    // where the copy was written.
    dialogs.shellOpenResult = false;
    Q_EMIT w->MSFlexGrid2->Click(1, 2);
    ASSERT_EQ(dialogs.shellOpened.size(), 1);
    const QString copy = dialogs.shellOpened[0];
    EXPECT_TRUE(QFile::exists(copy));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.lastText(), platform::StoredFileText(copy));
    // Checked on its own because the equality above would hold even if StoredFileText left the
    // path out of its message.
    EXPECT_TRUE(dialogs.lastText().contains(QDir::toNativeSeparators(copy)));
}

} // namespace

namespace {

// Every decision shortens the pending list, so 立项内容(1) means a different project each time:
// LX-0001, then LX-0002, then LX-0003. The asserts on projectNumber() guard this before anything
// is written.
TEST_F(WorksWindowTest, TheManagerAgreesOnHisOwnStepAndRejectsForTheDelegatingPost)
{
    auto *w = open();
    ASSERT_TRUE(w);
    static_cast<approvals::gui::LabelButton *>(w->Label1(30))->click();
    // Own step of a multi-stage project: the next path step appears.
    w->立项内容(1);
    ASSERT_EQ(w->projectNumber(), "LX-0001");
    EXPECT_FALSE(w->获取审批方式(0));
    static_cast<approvals::gui::LabelButton *>(w->Label1(12))->click();
    EXPECT_FALSE(w->Picture3->isVisible());
    // Agreeing creates step 3 for post P002, still undated and therefore open.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 零星工程审批表 WHERE 编号 = 'LX-0001' AND 序 = 3 AND 岗位 = 'P002'"
                    " AND 审批日期 IS NULL AND 决策 = 1"),
              1);
    EXPECT_EQ(d.scalar("SELECT 审批意见 FROM 零星工程审批表 WHERE 编号 = 'LX-0001' AND 序 = 2").toString(), "同意");
    // The counts go from 3 and 2 to 2 and 3. The new step does not count as pending here, since
    // P002 is not among this user's posts.
    EXPECT_EQ(w->Label1(34)->text(), "2");
    EXPECT_EQ(w->Label1(35)->text(), "3");

    // The delegated step of a single-stage project: a disagreement needs an
    // opinion; with decision right it rejects and removes the open step.
    w->立项内容(1);
    ASSERT_EQ(w->projectNumber(), "LX-0002");
    EXPECT_TRUE(w->获取审批方式(0));
    w->Text2->clear();
    static_cast<approvals::gui::LabelButton *>(w->Label1(18))->click();
    EXPECT_EQ(dialogs.lastText(), "请输入审批意见");
    // A refused decision leaves the sheet open, so the opinion can be typed and the same button
    // clicked again.
    EXPECT_TRUE(w->Picture3->isVisible());
    w->Text2->setPlainText("道闸应先报保险");
    static_cast<approvals::gui::LabelButton *>(w->Label1(18))->click();
    EXPECT_TRUE(w->Text2->toPlainText().endsWith("\n由陈志强经授权代为审批"));
    const auto row = d.queryOne("SELECT 审批人, 审批人工号, 同意, 审批意见 FROM 零星工程审批表 WHERE 编号 = 'LX-0002' AND 序 = 2");
    // The row is signed with the post holder's name and number, not those of the user logged in.
    // Who really decided is told by the line appended to the opinion.
    EXPECT_EQ(row->str("审批人"), "黄晓东");
    EXPECT_EQ(row->str("审批人工号"), "1007");
    // The text box separates lines with \n, while the stored opinion has \r\n.
    EXPECT_EQ(row->str("审批意见"), "道闸应先报保险\r\n由陈志强经授权代为审批");
    EXPECT_EQ(count("SELECT COUNT(*) FROM 零星工程立项记录 WHERE 立项编号 = 'LX-0002' AND 审批通过 = 0"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 零星工程审批表 WHERE 编号 = 'LX-0002' AND 审批日期 IS NULL"), 0);
    EXPECT_EQ(w->Label1(34)->text(), "1");

    // An opinion saved on 返回 shows again on reopening.
    w->立项内容(1);
    w->Text2->setPlainText("待现场查看");
    dialogs.answers = {ui::vbYes};
    static_cast<approvals::gui::LabelButton *>(w->Label1(13))->click();
    EXPECT_EQ(d.scalar("SELECT 审批意见 FROM 零星工程审批表 WHERE 编号 = 'LX-0003' AND 序 = 1").toString(), "待现场查看");
    // Emptying the box first ensures that the text found after reopening was loaded again and is
    // not left over from typing.
    w->Text2->clear();
    w->立项内容(1);
    EXPECT_EQ(w->Text2->toPlainText(), "待现场查看");
}

} // namespace

// At the opening size each project's name shows whole in both lists, with
// its cell's margins; 工程地点 takes only what the others leave.
TEST_F(WorksWindowTest, TheListsShowEachProjectsNameWholeAtTheOpeningSize)
{
    auto *w = open();
    ASSERT_TRUE(w);
    for (int list : {30, 31}) {
        static_cast<approvals::gui::LabelButton *>(w->Label1(list))->click();
        // Lets pending layout and resize events run, so that the widths measured are the ones the
        // user sees.
        QApplication::processEvents();
        platform::FlexGrid *g = list == 30 ? w->MSFlexGrid1 : w->MSFlexGrid3;
        // With a header alone the loop below would pass without measuring a single project name.
        ASSERT_GE(g->Rows(), 2) << list;
        ASSERT_EQ(g->TextMatrix(0, 3), "工程名称");
        const QFontMetrics fm(g->font());
        // Column widths are in twips and text widths in pixels, hence the conversion. The 7 pixels
        // are for the cell's margins: a name 100 pixels wide needs a column of at least 107.
        for (int r = 0; r < g->Rows(); ++r)
            EXPECT_GE(platform::TwipsToPixelsX(g->ColWidth(3)), fm.horizontalAdvance(g->TextMatrix(r, 3)) + 7)
                << list << " row " << r << ": " << g->TextMatrix(r, 3).toStdString();
        int used = 0;
        for (int c = 0; c < g->Cols(); ++c)
            used += g->ColWidth(c);
        // The columns together must fit the visible width, so the room given to the names may not
        // come from scrolling sideways.
        EXPECT_LE(used, platform::PixelsToTwipsX(g->viewport()->width())) << list;
    }
}

TEST_F(WorksWindowTest, ListsSheetFieldsAndHistoryShowTheirWholeTexts)
{
    auto *w = open();
    ASSERT_TRUE(w);
    // Compares each text of the given columns, headers included, with the column width in twips.
    // It asks for no margin, unlike the test above.
    auto fits = [](platform::FlexGrid *g, std::initializer_list<int> cols) {
        const QFontMetrics fm(g->font());
        for (int c : cols)
            for (int r = 0; r < g->Rows(); ++r) {
                const QString t = g->TextMatrix(r, c);
                EXPECT_LE(platform::PixelsToTwipsX(fm.horizontalAdvance(t)), g->ColWidth(c)) << c << " " << t.toStdString();
            }
    };
    static_cast<approvals::gui::LabelButton *>(w->Label1(30))->click();
    ASSERT_EQ(w->MSFlexGrid1->Rows(), 4);
    // Column 4 is left out because it takes what remains and may cut its text; column 10 has zero
    // width and could never fit.
    fits(w->MSFlexGrid1, {1, 2, 3, 5, 6, 7, 8});
    // 工程地点 takes the rest of the list's width.
    EXPECT_GE(w->MSFlexGrid1->ColWidth(4), 1200);

    Q_EMIT w->MSFlexGrid1->Click(1, 9);
    ASSERT_TRUE(w->Picture3->isVisible());
    // The one-line fields show their line whole.
    for (int i = 0; i <= 7; ++i) {
        QPlainTextEdit *box = w->Text1(i);
        EXPECT_FALSE(box->toPlainText().isEmpty()) << i;
        // The visible height must hold one line and the document's margin above and below it: a 16
        // pixel line with margins of 4 needs 24.
        EXPECT_GE(box->viewport()->height(),
                  box->fontMetrics().height() + 2 * int(box->document()->documentMargin()))
            << i;
    }
    static_cast<approvals::gui::LabelButton *>(w->Label1(4))->click();
    ASSERT_TRUE(w->Picture9->isVisible());
    ASSERT_EQ(w->MSFlexGrid6->Rows(), 3);
    fits(w->MSFlexGrid6, {1, 2, 3});

    static_cast<approvals::gui::LabelButton *>(w->Label1(31))->click();
    fits(w->MSFlexGrid3, {1, 2, 3, 5, 6, 7, 8});
}

// The desk's files and pages with the routing procedures behind it: the
// post picker, the related-document chain, revision copies of Word
// attachments stored back, attachments kept inside the work folder and
// runnable ones refused, and printing to PDF when no printer is installed.
#include "platform/storedfile.h"
#include "platform/web/webbodyview.h"
#include "views_fixture.h"

#include "common/depttree.h"
#include "documents/routing/routing_revision.h"

#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <zip.h>

using namespace documents;
using namespace documents::desk;
using routingtest::Views;

namespace {

// Drives the desk window the way a user would, with clicks on labels, grids and tree nodes, and
// checks the widgets, the database and the files that result. Test rows are written straight to
// the database, so a list must be refreshed before a new document can be opened from it. Message
// boxes and requests to open a file are recorded in dialogs instead of reaching the desktop, and
// several tests clear that record between steps. Files handed out go to the Temp folder under the
// program folder, printed ones to the documents folder.
TEST_F(Views, PostPickerTakesCodesAndNamesFromTheNodes)
{
    // A department and a post whose names hold blanks; a vacant-named holder;
    // a post of a category that may not receive documents.
    db().exec(u8("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 显示协调位置) VALUES ('T9', '综合 管理部', 0)"));
    db().exec(u8("INSERT INTO 岗位类别 (岗位类别编号, 岗位类别名称, 非阅处对象) VALUES ('TC0', '普通', 0), ('TC1', '外部', 1)"));
    // T902 exists but has a NULL name, which is different from a post without a holder: the picker
    // must still list the post.
    db().exec(u8("INSERT INTO 员工档案 (工号, 姓名, 岗位编号) VALUES ('T901', '王 五', 'T9P1'), ('T902', NULL, 'T9P2'),"
                 " ('T903', '赵六', 'T9P3')"));
    db().exec(u8("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 岗位类别代号) VALUES"
                 " ('T9P1', '行政 文员', 'T9', 'T901', 'TC0'), ('T9P2', '司机', 'T9', 'T902', 'TC0'),"
                 " ('T9P3', '顾问', 'T9', 'T903', 'TC1')"));
    QTreeWidget *tree = nullptr;
    // findChildren searches the whole window, so the parent panel tells this tree from others.
    for (QTreeWidget *t : desk->findChildren<QTreeWidget *>())
        if (t->parentWidget() == desk->panel(QStringLiteral("Picture6_5")))
            tree = t;
    ASSERT_TRUE(tree);
    // The tree is filled again because the rows above were inserted behind its back.
    deskActions().刷新部门岗位树(tree);
    QTreeWidgetItem *dept = common::FindNodeByKey(tree, QStringLiteral("$T9"));
    ASSERT_TRUE(dept);
    // The name itself holds a blank, so cutting this text at blanks would lose part of it. That is
    // why the codes are checked in the item data further down.
    EXPECT_EQ(dept->text(0), u8("T9 综合 管理部"));
    // The button beside the post box opens the tree above it.
    auto *command2 = desk->findChild<QPushButton *>(QStringLiteral("Command2"));
    ASSERT_TRUE(command2);
    command2->click();
    EXPECT_FALSE(tree->isHidden());
    // Calling the signal runs the connected handler at once, without a real mouse event. The first
    // click loads the posts of the department.
    tree->itemClicked(dept, 0);
    tree->itemClicked(dept, 0); // a second click reads nothing again
    QStringList posts;
    for (int i = 0; i < dept->childCount(); ++i)
        posts << dept->child(i)->text(0);
    // T9P3 is left out because its category TC1 is marked 非阅处对象, and the NULL name leaves empty
    // brackets. Two entries after two clicks also show that nothing was loaded twice.
    EXPECT_EQ(posts, (QStringList{u8("T9P1 行政 文员 [王 五]"), u8("T9P2 司机 []")}));
    tree->itemClicked(dept->child(0), 0);
    QLineEdit *box = nullptr;
    // The box is found by its Tag property, which holds both codes separated by a blank, while its
    // text shows only names.
    for (QLineEdit *e : desk->panel(QStringLiteral("Picture6_5"))->findChildren<QLineEdit *>())
        if (e->property("Tag").toString() == u8("T9 T9P1"))
            box = e;
    ASSERT_TRUE(box) << "the post box carries department and post codes";
    EXPECT_EQ(box->text(), u8("综合 管理部 行政 文员 [王 五]"));
    EXPECT_TRUE(tree->isHidden());
    // Post and department nodes carry their bare codes here, so nothing has to be parsed out of
    // the visible text.
    EXPECT_EQ(tree->currentItem()->data(0, Qt::UserRole).toString(), QStringLiteral("T9P1"));
    EXPECT_EQ(dept->data(0, Qt::UserRole).toString(), QStringLiteral("T9"));
}

TEST_F(Views, RelatedChainIsFollowedLinkByLink)
{
    // A names B, B names C; C was never sent (no routing rows) and has no
    // send date.
    const qint64 c = makeDoc(u8("关联链丙"), u8("多级"), false);
    // Both columns are set to NULL to check that a document at the end of a chain opens without
    // them.
    db().exec(u8("UPDATE XZ文件记录 SET 发送日期 = NULL, 模板类型 = NULL WHERE UniqueID = ?"), {c});
    const qint64 b = makeDoc(u8("关联链乙"), u8("多级"), false);
    // The link is stored as text, hence the conversion of the id.
    db().exec(u8("UPDATE XZ文件记录 SET 关联文件ID = ? WHERE UniqueID = ?"), {QString::number(c), b});
    row(b, otherPost, 1, true);
    const qint64 a = makeDoc(u8("关联链甲"), u8("多级"), true);
    db().exec(u8("UPDATE XZ文件记录 SET 关联文件ID = ? WHERE UniqueID = ?"), {QString::number(b), a});
    row(a, otherPost, 1, false);
    // The sent list has to be read again before A can be found in it.
    desk->发件箱刷新();
    open(DeskList::Sent, u8("关联链甲"));
    ASSERT_FALSE(desk->label(135)->isHidden());
    desk->label(135)->click();
    ASSERT_EQ(desk->frontPanel(), desk->panel(QStringLiteral("Picture25")));
    // Boxes are addressed by their order inside the panel and looked up anew on each call, so the
    // text is the one shown at that moment. An index past the end gives an empty string.
    auto header = [&](int box) {
        QList<QLineEdit *> boxes = desk->panel(QStringLiteral("Picture25"))->findChildren<QLineEdit *>();
        return boxes.value(box) ? boxes.value(box)->text() : QString();
    };
    EXPECT_EQ(header(0), u8("关联链乙"));
    // This label leads to the next document of the chain. It is shown for B, which names C, and
    // hidden for C, which names none.
    ASSERT_FALSE(desk->label(155)->isHidden());
    desk->label(155)->click();
    EXPECT_EQ(header(0), u8("关联链丙"));
    // C has no send date, so the field must be empty and not keep a value from B, shown just
    // before.
    EXPECT_EQ(header(2), QString());
    EXPECT_TRUE(desk->label(155)->isHidden());
    desk->label(157)->click();
    EXPECT_EQ(desk->frontPanel(), desk->panel(QStringLiteral("Picture11")));
    // The view underneath still acts on its own document.
    dialogs.answers = {ui::vbYes};
    link(-2)->click();
    EXPECT_EQ(count(u8("SELECT 撤销 FROM XZ文件记录 WHERE UniqueID = ?"), {a}), 1);
    // The column may be NULL for a document that was not withdrawn, so NULL is counted as 0.
    EXPECT_EQ(count(u8("SELECT COALESCE(撤销, 0) FROM XZ文件记录 WHERE UniqueID = ?"), {b}), 0);
}

// Makes a minimal .docx in a temporary folder and returns its bytes; the folder goes away on
// return. The settings part has no tracking element, so tracking found later must have been
// switched on by the desk.
QByteArray docxWith(const QByteArray &text)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.docx"));
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    const QByteArray ns = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    const QByteArray doc = "<w:document " + ns + "><w:body><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:body></w:document>";
    const QByteArray settings = "<w:settings " + ns + "><w:zoom w:percent=\"100\"/></w:settings>";
    zip_file_add(z, "word/document.xml", zip_source_buffer(z, doc.constData(), zip_uint64_t(doc.size()), 0), 0);
    zip_file_add(z, "word/settings.xml", zip_source_buffer(z, settings.constData(), zip_uint64_t(settings.size()), 0), 0);
    // Both buffers are read only now, so they have to be named variables that live up to this
    // call. The file can be read back only after it.
    zip_close(z);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

TEST_F(Views, RevisionCopyOpensWithTrackingAndIsStoredBack)
{
    const QString title = u8("修订附件文件");
    const qint64 doc = makeDoc(title, u8("多级"), false);
    // The open step for myPost is what brings the document into the approvals list.
    row(doc, myPost, 1, false);
    const QByteArray original = docxWith("original");
    const qint64 att = db().insert(u8("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名, 附件内容) VALUES (?, ?, 'docx', ?)"),
                                   {doc, u8("方案"), original}, QStringLiteral("UniqueID"));
    desk->桌面刷新();
    const int r = gridRowOf(DeskList::Approvals, title);
    ASSERT_GT(r, 0);
    desk->gridDoubleClick(DeskList::Approvals, r, 1);
    platform::FlexGrid *grid = desk->viewParts(DeskView::Main).attachments;
    ASSERT_EQ(grid->Rows(), 1);
    // A click in column 2 of the attachment row makes the revision copy and opens it. Column 4
    // then holds the id of the copy, a separate attachment record; empty text there would convert
    // to 0 and stop the test.
    desk->MSFlexGrid7_Click(0, 2);
    const qint64 copy = grid->TextMatrix(0, 4).toLongLong();
    ASSERT_GT(copy, 0) << dialogs.texts().join(u'|').toStdString();
    // The copy is named 修订_ plus the attachment's title and extension, so 方案 with docx becomes
    // 修订_方案.docx.
    const QString path = QDir(desk->programFolder()).filePath(u8("Temp/修订_方案.docx"));
    ASSERT_TRUE(dialogs.shellOpened.contains(path)) << dialogs.shellOpened.join(u'|').toStdString();
    EXPECT_TRUE(routing::IsRevisionTrackingOn(path));

    // The reviser's edit is stored back whole; the original stays.
    const QByteArray edited = docxWith("edited by the reviser");
    {
        // The block ends the life of the QFile, which flushes and closes it before the desk reads
        // the file.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(edited);
    }
    // Stores the edited file back into the record of the copy.
    desk->Label1_Click(75);
    auto stored = [&](qint64 id) { return db().scalar(u8("SELECT 附件内容 FROM XZ文件附件 WHERE UniqueID = ?"), {id}).toByteArray(); };
    EXPECT_EQ(stored(copy), edited);
    EXPECT_EQ(stored(att), original);
    // The row's number is 1 while a copy is out in the folder and returns to 0 once it has been
    // taken back.
    EXPECT_EQ(grid->RowData(0).toInt(), 0);

    // Opened again, then the file deleted before 更新修订: nothing stored.
    desk->MSFlexGrid7_Click(0, 2);
    ASSERT_EQ(grid->RowData(0).toInt(), 1);
    // A copy already out is opened again from the folder, unless it became a program meanwhile.
    dialogs.clear();
    desk->MSFlexGrid7_Click(0, 2);
    // Exactly one file is opened and its path is the same as before, so no second copy was written
    // under another name.
    EXPECT_EQ(dialogs.shellOpened, QStringList{path});
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The name still ends in .docx, so only the content can tell that this is now a script.
        f.write("#!/bin/sh\necho run\n");
    }
    dialogs.clear();
    desk->MSFlexGrid7_Click(0, 2);
    EXPECT_TRUE(dialogs.shellOpened.isEmpty());
    // The refusal is reported with a single message and nothing is handed to the desktop.
    EXPECT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(u'|').toStdString();
    ASSERT_TRUE(QFile::remove(path));
    desk->Label1_Click(75);
    // With the file gone the stored copy keeps the earlier edit; it is not overwritten with empty
    // content. The mark on the row is cleared all the same, so the copy no longer counts as being
    // out.
    EXPECT_EQ(stored(copy), edited);
    EXPECT_EQ(grid->RowData(0).toInt(), 0);
}

TEST_F(Views, AttachmentsThatCouldRunOrLeaveTheFolderAreKeptIn)
{
    const qint64 doc = makeDoc(u8("附件安全文件"), u8("多级"), false);
    struct Case {
        const char *title;
        const char *ext;
        bool opened;
    };
    // The first three are refused for their extension alone, since every case has the same
    // content. The last two have path parts in their titles and must still open, but from the work
    // folder.
    const Case cases[] = {{"setup", "exe", false}, {"run", "sh", false}, {"launcher", "desktop", false},
                          {"../../x", "pdf", true}, {"a/b", "txt", true}};
    const QString temp = QDir(desk->programFolder()).filePath(QStringLiteral("Temp"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const qint64 id = db().insert(u8("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名, 附件内容) VALUES (?, ?, ?, ?)"),
                                      {doc, QString::fromUtf8(c.title), QString::fromUtf8(c.ext), QByteArray("%PDF-1.4 plain test content")},
                                      QStringLiteral("UniqueID"));
        dialogs.clear();
        deskActions().打开附件(*desk, QString::number(id), true);
        EXPECT_EQ(dialogs.shellOpened.size(), c.opened ? 1 : 0) << dialogs.texts().join(u'|').toStdString();
        // The parent folder must be Temp itself: ../../x may not climb out of it and a/b may not
        // create a folder below it. For refused cases the list is empty and the loop does nothing.
        for (const QString &p : dialogs.shellOpened)
            EXPECT_TRUE(QFileInfo(p).absolutePath() == QFileInfo(temp).absoluteFilePath()) << p.toStdString();
        if (!c.opened) {
            EXPECT_FALSE(dialogs.texts().isEmpty());
        }
    }
    // An empty attachment only says so.
    const qint64 empty = db().insert(u8("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名) VALUES (?, 'e', 'pdf')"), {doc},
                                     QStringLiteral("UniqueID"));
    dialogs.clear();
    deskActions().打开附件(*desk, QString::number(empty), false);
    // Exactly one message, so no further error follows the notice.
    EXPECT_EQ(dialogs.texts(), QStringList{u8("附件内容为空")});
    EXPECT_TRUE(dialogs.shellOpened.isEmpty());
}

// The read-only and related views' attachment grids: a double-click on any
// cell of a row opens its attachment, a click only on 浏览 (column 2).
TEST_F(Views, ViewAttachmentGridsOpenOnDoubleClickAndOnBrowse)
{
    const qint64 doc = makeDoc(u8("附件双击文件"), u8("多级"), false);
    const qint64 id = db().insert(u8("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名, 附件内容) VALUES (?, 'plan', 'pdf', ?)"),
                                  {doc, QByteArray("%PDF-1.4 plain test content")}, QStringLiteral("UniqueID"));
    using Handler = void (frmXZTavrin::*)(int, int);
    struct Case {
        documents::DeskView view;
        Handler handler;
        int col;
        bool opened;
        const char *name;
    };
    using documents::DeskView;
    // Each handler is called through a member pointer, so one loop covers both views. Columns 0
    // and 1 separate the two gestures: a double-click there opens the file, a single click does
    // not.
    const Case cases[] = {
        {DeskView::Processed, &frmXZTavrin::MSFlexGrid11_DblClick, 0, true, "MSFlexGrid11_DblClick 0"},
        {DeskView::Processed, &frmXZTavrin::MSFlexGrid11_DblClick, 3, true, "MSFlexGrid11_DblClick 3"},
        {DeskView::Processed, &frmXZTavrin::MSFlexGrid11_Click, 0, false, "MSFlexGrid11_Click 0"},
        {DeskView::Processed, &frmXZTavrin::MSFlexGrid11_Click, 2, true, "MSFlexGrid11_Click 2"},
        {DeskView::Related, &frmXZTavrin::MSFlexGrid17_DblClick, 1, true, "MSFlexGrid17_DblClick 1"},
        {DeskView::Related, &frmXZTavrin::MSFlexGrid17_Click, 1, false, "MSFlexGrid17_Click 1"},
        {DeskView::Related, &frmXZTavrin::MSFlexGrid17_Click, 2, true, "MSFlexGrid17_Click 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::FlexGrid *g = desk->attachmentGrid(c.view);
        // The row is filled by hand, so no document has to be opened in the view first. These
        // grids have no heading row: row 0 is already an attachment, with its id in column 3.
        g->setRows(1);
        g->setTextMatrix(0, 0, QStringLiteral("plan.pdf"));
        g->setTextMatrix(0, 2, u8("浏览"));
        g->setTextMatrix(0, 3, QString::number(id));
        dialogs.clear();
        ((*desk).*c.handler)(0, c.col);
        EXPECT_EQ(dialogs.shellOpened.size(), c.opened ? 1 : 0) << dialogs.texts().join(u'|').toStdString();
        // An empty grid opens nothing.
        g->setRows(0);
        dialogs.clear();
        ((*desk).*c.handler)(0, c.col);
        EXPECT_TRUE(dialogs.shellOpened.isEmpty());
    }
}

// Runs the external pdftotext program, where the final dash sends the text to standard output. If
// the program is missing or exceeds 30 seconds without output, the result is empty and the
// caller's check for a phrase fails.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The review-status grids: 序, 审阅人 (the reader's line) and 审阅意见 (the
// opinion), the remark and reply time hidden, so every approver reads the
// others' opinions.
TEST_F(Views, ReviewGridsShowTheReaderAndTheOpinionUnderTheirHeadings)
{
    const QString title = u8("审阅情况列文件");
    const qint64 doc = makeDoc(title, u8("多级"), false, true);
    const qint64 mine = row(doc, myPost, 1, true);
    // The opinion is written to the row directly, without going through an approval.
    db().exec(u8("UPDATE XZ文件流转情况 SET 回复内容 = ? WHERE UniqueID = ?"), {u8("请财务部核实金额"), mine});
    desk->已审阅文件刷新();
    open(DeskList::Reviewed, title);
    // The document is open in one view only, but the headings and widths are checked in all three,
    // so they have to be in place before a view shows its first document.
    for (DeskView view : {DeskView::Main, DeskView::Processed, DeskView::Related}) {
        const platform::FlexGrid *g = desk->viewParts(view).reviewStatus;
        ASSERT_TRUE(g);
        EXPECT_EQ(g->Cols(), 5);
        EXPECT_EQ(g->TextMatrix(0, 0), u8("序"));
        EXPECT_EQ(g->TextMatrix(0, 1), u8("审阅人"));
        EXPECT_EQ(g->TextMatrix(0, 2), u8("审阅意见"));
        EXPECT_EQ(g->ColWidth(3), 0);
        EXPECT_EQ(g->ColWidth(4), 0);
        EXPECT_GT(g->ColWidth(1), 0);
        EXPECT_GT(g->ColWidth(2), g->ColWidth(1));
        EXPECT_EQ(g->RowHeightMin(), 600);
    }
    const platform::FlexGrid *g = desk->viewParts(DeskView::Processed).reviewStatus;
    ASSERT_GE(g->Rows(), 2);
    bool found = false;
    // Row 0 is the heading. The opinion may stand in any later row, because its position is not
    // what is tested.
    for (int r = 1; r < g->Rows(); ++r)
        found = found || g->TextMatrix(r, 2).contains(u8("请财务部核实金额"));
    EXPECT_TRUE(found);
}

TEST_F(Views, ApprovalResultAndBodyPrintToPdfWithoutAPrinter)
{
    // With a printer present the print button would open a dialog that nobody answers, so the test
    // is skipped.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed: printing goes through the printer dialog";
    // Printed PDFs go to the user's documents folder (a test one here).
    QStandardPaths::setTestModeEnabled(true);
    const QDir documents(platform::DocumentsFolder());
    QDir(documents).removeRecursively();
    QDir().mkpath(documents.path());
    const QString title = u8("打印结果文件");
    const qint64 doc = makeDoc(title, u8("多级"), false, true);
    // The approval flag set to 1 is what the page later words as 审批通过. In the RTF body each
    // character is a decimal code with a question mark as fallback: 27491 is 正 and 25991 is 文, and
    // the single fallback character after each code must not appear in the output.
    db().exec(u8("UPDATE XZ文件记录 SET 是否同意 = 1, 文件内容 = ? WHERE UniqueID = ?"),
              {routing::BodyBytes(QStringLiteral("{\\rtf1\\ansi\\uc1 \\u27491?\\u25991?\\u31532?\\u19968?\\u27573?\\par}")), doc});
    const qint64 mine = row(doc, myPost, 1, true);
    db().exec(u8("UPDATE XZ文件流转情况 SET 回复内容 = ? WHERE UniqueID = ?"), {u8("同意印发，请各部门执行"), mine});
    desk->已审阅文件刷新();
    open(DeskList::Reviewed, title);
    // Writes the result page as an HTML file under the program folder and brings the print panel
    // to the front.
    desk->label(123)->click();
    const QString page = QDir(desk->programFolder()).filePath(QStringLiteral("HTMLTemplate/RTFToHtml.Html"));
    ASSERT_TRUE(QFile::exists(page)) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(desk->frontPanel(), desk->panel(QStringLiteral("Picture38")));
    // The preview shows the page it prints.
    ASSERT_TRUE(desk->printPreview());
    EXPECT_TRUE(desk->printPreview()->isVisible());
    EXPECT_GT(desk->printPreview()->height(), 100);
    EXPECT_TRUE(desk->printPreview()->isLoaded());
    auto *print = desk->findChild<QPushButton *>(QStringLiteral("Command4_0"));
    ASSERT_TRUE(print);
    // Nothing waits after the click, so the PDF must be complete when the handler returns.
    print->click();
    const QString pdf = documents.filePath(u8("审批结果.pdf"));
    ASSERT_TRUE(QFile::exists(pdf)) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(dialogs.shellOpened.contains(pdf));
    // Text taken from a PDF is broken where lines wrap on the page, so blanks and line breaks are
    // removed before looking for the sentence.
    const QString text = pdfText(pdf).remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(u8("同意印发，请各部门执行"))) << text.toStdString();
    EXPECT_TRUE(text.contains(u8("文件审批结果"))) << text.toStdString();
    EXPECT_TRUE(text.contains(u8("审批通过"))) << text.toStdString();

    // The body alone, converted from RTF.
    desk->label(152)->click();
    open(DeskList::Reviewed, title);
    desk->label(153)->click();
    const QString body = documents.filePath(u8("正文.pdf"));
    ASSERT_TRUE(QFile::exists(body));
    // Finding the decoded Chinese text shows that the RTF codes were converted and not printed as
    // they stand.
    EXPECT_TRUE(pdfText(body).contains(u8("正文第一段")));

    // Without a desktop opener, the user is told where the file is.
    dialogs.shellOpenResult = false;
    dialogs.clear();
    desk->label(153)->click();
    // The first 正文.pdf is still in the folder, so the second printing must take a numbered name
    // and leave it alone.
    const QString again = documents.filePath(u8("正文 (2).pdf"));
    ASSERT_TRUE(QFile::exists(again));
    // The expected message comes from the same function that the desk uses, so the check rests on
    // the path and not on a copied wording.
    EXPECT_TRUE(dialogs.texts().contains(platform::WrittenFileText(again))) << dialogs.texts().join(u'|').toStdString();
    QDir(documents).removeRecursively();
    // The mode is a setting of the whole process, so it is switched back for tests that run
    // afterwards.
    QStandardPaths::setTestModeEnabled(false);
}

} // namespace

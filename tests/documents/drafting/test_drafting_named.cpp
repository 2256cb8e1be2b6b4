// The drafting window's public procedures called one by one, as the opening,
// the start-up, the attachment links and the send call them.
#include "drafting_fixture.h"

#include "documents/drafting/drafting_attachments.h"
#include "documents/drafting/drafting_open.h"
#include "documents/drafting/ui/drafting_window.h"

#include "common/lookups.h"
#include "platform/flexgrid.h"
#include "platform/richtextbox.h"
#include "scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QTreeWidgetItemIterator>

using namespace documents::drafting;
using namespace documents::drafting::gui;
using namespace draftingtest;

namespace {

// Calls the drafting window's procedures directly and reads the outcome from the window's public
// fields, its labels and the test database. Tests that open a window put a ScriptedDialogs before
// it and queue a file choice ahead of the call that asks for it. Working fields such as 控件样式, 控件值
// and 文本区各行 hold the result of the latest call, so each check follows its own call. Tests that
// need stored rows choose a kind, fill title, body and due date, and go through 保存草稿 first; the
// picture test works on the tables alone.
class DraftingProcedures : public DraftingDb {
protected:
    QTreeWidgetItem *kindNode(frmXZ文件草稿箱New &w, const QString &code) { return KindTreeNode(w.TreeView2, code); }
};

// Shared by three groups of cases, each of which checks only some columns. The style column is
// compared for inputs alone: the first text area carries a FONT-SIZE and still has an empty style
// here.
struct FieldCase {
    const char *name;
    const char16_t *markup;
    const char16_t *style;   // 控件样式 afterwards
    const char16_t *value;   // 控件值 (input) or the fragment (text area, list)
    QStringList lines;       // 文本区各行 (text area)
};

TEST_F(DraftingProcedures, FormFieldProceduresSetTheWorkingFields)
{
    ScriptedDialogs dialogs;
    frmXZ文件草稿箱New w;
    const FieldCase inputs[] = {
        {"styled input", u"<INPUT style=\"WIDTH: 80px\" value=\"张三\">", u"style=\"WIDTH: 80px\"", u"张三", {}},
        {"no style, single quotes", u"<input value='a b'>", u"", u"a b", {}},
        {"unquoted value", u"<INPUT value=abc>", u"", u"abc", {}},
        {"no value", u"<input type=text>", u"", u"", {}},
    };
    // One window runs through all the cases, so the order matters: "no style" after "styled input"
    // also shows that 控件样式 is emptied and not left at the previous WIDTH, and "no value" does the
    // same for 控件值 after "abc".
    for (const FieldCase &c : inputs) {
        w.获取input信息(QString::fromUtf16(c.markup));
        EXPECT_EQ(w.控件样式, QString::fromUtf16(c.style)) << c.name;
        EXPECT_EQ(w.控件值, QString::fromUtf16(c.value)) << c.name;
    }
    // The string has no closing quote, because the text area's own declarations follow it inside
    // the same style attribute.
    const QString padding = QStringLiteral("style=\"PADDING-BOTTOM: 1.5mm; PADDING-TOP: 1.5mm; BORDER-RIGHT-WIDTH: 0px; "
                                           "PADDING-LEFT: 1.5mm; PADDING-RIGHT: 1.5mm; WIDTH: 100%;");
    const FieldCase areas[] = {
        {"two lines with a blank", u"<TEXTAREA style=\"FONT-SIZE: 12pt\">a b\r\nc<", u"", u"a b\r\nc", {QStringLiteral("a b"), QStringLiteral("c")}},
        {"with its closing tag", u"<textarea>一\n二</textarea>", u"", u"一\n二", {QStringLiteral("一"), QStringLiteral("二")}},
    };
    for (const FieldCase &c : areas) {
        // 获取TEXTAREA rewrites its argument in place, so each case needs a variable of its own. The
        // opening tag and everything from the next "<" go: "<TEXTAREA ...>a b\r\nc<" becomes "a
        // b\r\nc", with the lines "a b" and "c". Both \r\n and \n end a line, and no \r stays on
        // one.
        QString fragment = QString::fromUtf16(c.markup);
        w.获取TEXTAREA(fragment);
        EXPECT_EQ(fragment, QString::fromUtf16(c.value)) << c.name;
        EXPECT_EQ(w.文本区各行, c.lines) << c.name;
    }
    QString styled = QStringLiteral("<TEXTAREA style=\"FONT-SIZE: 12pt\">x<");
    w.获取TEXTAREA(styled);
    EXPECT_TRUE(w.控件样式.startsWith(padding)) << w.控件样式.toStdString();
    // The markup has no semicolon after 12pt; the procedure adds it when it joins the
    // declarations.
    EXPECT_TRUE(w.控件样式.contains(QStringLiteral("FONT-SIZE: 12pt;"))) << w.控件样式.toStdString();

    const FieldCase lists[] = {
        {"second option selected", u"<SELECT name=s1> <OPTION value=1>甲</OPTION> <OPTION value=2 selected>乙</OPTION>", u"",
         u"<SPAN name=s1> 乙</SPAN>", {}},
        {"nothing selected: the first option", u"<select name=\"s\"><option>a</option><option>b</option></select>", u"",
         u"<SPAN name=\"s\"> a</SPAN>", {}},
    };
    for (const FieldCase &c : lists) {
        QString fragment = QString::fromUtf16(c.markup);
        // The list is replaced by a SPAN that keeps the name attribute as it was written, quoted
        // or not, followed by a blank and the text of one option: 乙 where it is marked selected, a
        // where no option is.
        w.获取SELECT(fragment);
        EXPECT_EQ(fragment, QString::fromUtf16(c.value)) << c.name;
    }
}

TEST_F(DraftingProcedures, SendBodyTakesTheHeaderAndRecipientFields)
{
    ScriptedDialogs dialogs;
    frmXZ文件草稿箱New w;
    // The quotes in the title must come out as &quot;, since a placeholder may stand inside
    // value="..." as it does further down, where a raw quote would end the attribute early.
    w.Text2[0]->setText(QStringLiteral("关于\"消防\"的通知"));
    w.Text2[5]->setText(QStringLiteral("2024-05-01"));
    w.Text1[5]->setText(QStringLiteral("吴敏"));
    w.Text1[5]->setProperty("Tag", QStringLiteral("Wu Min"));
    // The placeholders stand side by side, so the expected text is the plain run of values, with
    // 0件 for an empty attachment list. 《发送日期》 comes last because its value cannot be known
    // beforehand; the check therefore compares only the beginning.
    QString body = QStringLiteral("<h2>《标题》</h2><p>《拟稿人》《拟稿人Eng》《到期日期》《附件数量》《审批人》《审批人Eng》《发送日期》</p>"
                                  "<INPUT type=checkbox CHECKED value=on><INPUT value=1>");
    EXPECT_TRUE(w.获取发送网页内容(body));
    EXPECT_TRUE(body.startsWith(QStringLiteral("<h2>关于&quot;消防&quot;的通知</h2><p>李晓梅Li Xiaomei2024-05-010件吴敏Wu Min"))) << body.toStdString();
    EXPECT_FALSE(body.contains(QStringLiteral("《"))) << body.toStdString(); // the send time too, from the server
    QString frozen = body;
    // The procedure changes its argument and returns the same text. The macro holds the second
    // operand by reference, so it is compared as it stands after the call.
    EXPECT_EQ(w.发送网页内容(frozen), frozen);
    EXPECT_TRUE(frozen.endsWith(QStringLiteral("<INPUT type=checkbox CHECKED value=on><SPAN >1</SPAN>"))) << frozen.toStdString();

    // The send hands its moment to the body; an RTF body is left to the save.
    SendInput send;
    w.bodyFormat = QStringLiteral("HTML");
    // Nothing is sent here: the call only collects the values and a callback that the send runs
    // once it knows its moment.
    w.发送文件内容处理(send);
    ASSERT_TRUE(send.fillAndFreeze);
    EXPECT_EQ(send.values.approverEnglish, QStringLiteral("Wu Min"));
    QString filled = QStringLiteral("<p>《发送日期》<input value=\"《标题》\"></p>");
    // One call gives two bodies. The argument is left filled but still with its input field, while
    // the returned text has the field frozen into a SPAN.
    EXPECT_EQ(send.fillAndFreeze(QStringLiteral("2024-05-02 10:00:00"), filled),
              QStringLiteral("<p>2024-05-02 10:00:00<SPAN >关于&quot;消防&quot;的通知</SPAN></p>"));
    EXPECT_EQ(filled, QStringLiteral("<p>2024-05-02 10:00:00<input value=\"关于&quot;消防&quot;的通知\"></p>"));
    SendInput rtf;
    w.bodyFormat = QStringLiteral("RTF");
    w.发送文件内容处理(rtf);
    EXPECT_FALSE(rtf.html);
    EXPECT_FALSE(rtf.fillAndFreeze);
}

TEST_F(DraftingProcedures, StartUpAndOpeningProcedures)
{
    ScriptedDialogs dialogs;
    frmXZ文件草稿箱New w;
    EXPECT_EQ(w.获取英文名(QStringLiteral("1012")), QStringLiteral("Li Xiaomei"));
    // QString() equals any empty string, so this does not tell a null result from an empty one.
    EXPECT_EQ(w.获取英文名(QStringLiteral("no such")), QString());
    // The constructor has filled both already; they are emptied so that the values below can only
    // come from the call.
    w.Combo1->clear();
    w.Text2[6]->clear();
    w.读取紧急程度设置();
    EXPECT_GT(w.Combo1->count(), 0);
    EXPECT_EQ(w.Text2[6]->text(), QStringLiteral("普通"));

    // Values a send filled in go back into their placeholders.
    EXPECT_EQ(w.恢复初始状态(QStringLiteral("<td>请示</td><td>2024-03-01</td><td>2024-03-02 09:30:00</td><td>普通</td>"),
                            QStringLiteral("请示"), QStringLiteral("2024-03-01"), QStringLiteral("2024-03-02 09:30:00"),
                            QString(), QStringLiteral("P006"), QString(), QStringLiteral("普通"), QString(), QStringLiteral("0")),
              QStringLiteral("<td>《标题》</td><td>《拟稿日期》</td><td>《发送日期》</td><td>《紧急程度》</td>"));

    // The stored path of a saved draft comes back into the grid.
    w.选择文件类型(kindNode(w, kApproval));
    w.Text2[0]->setText(QStringLiteral("请示"));
    w.Text3->setText(QStringLiteral("正文"));
    w.Text2[5]->setText(common::ServerDateTime(db()).date().toString(QStringLiteral("yyyy-MM-dd")));
    ASSERT_TRUE(w.保存草稿());
    // Choosing the kind planned this path; it is copied to be compared with what a second window
    // reads from the database.
    const QList<PathStep> planned = w.流转路径环节;
    frmXZ文件草稿箱New other;
    EXPECT_FALSE(other.已设流转路径标志);
    other.获取流转路径(QString::number(w.currentDocumentId));
    // Fatal on a mismatch, because the loop indexes both lists up to the planned size.
    ASSERT_EQ(other.流转路径环节.size(), planned.size());
    for (int i = 0; i < planned.size(); ++i)
        EXPECT_EQ(other.流转路径环节[i].岗位, planned[i].岗位);
    EXPECT_TRUE(other.已设流转路径标志);
    // Loading for an id without a path must clear the earlier steps and the flag, not keep them.
    other.获取流转路径(QStringLiteral("0"));
    EXPECT_TRUE(other.流转路径环节.isEmpty());
    EXPECT_FALSE(other.已设流转路径标志);
}

TEST_F(DraftingProcedures, AttachmentProcedures)
{
    ScriptedDialogs dialogs;
    frmXZ文件草稿箱New w;
    const QString file = scratchFile(QStringLiteral("说明.txt"), QByteArray("TXT"));
    dialogs.files << file;
    // value() gives a null pointer for a missing entry, so the check below stops the test before
    // the click.
    auto *oneFile = dynamic_cast<DraftLink *>(w.Label2.value(14));
    ASSERT_NE(oneFile, nullptr); // Label2(14), kept hidden
    oneFile->onClick();
    ASSERT_EQ(w.attachments.size(), 1);
    EXPECT_EQ(w.attachments[0].file, file);
    EXPECT_EQ(w.Label2[13]->text(), QStringLiteral("1件"));
    dialogs.files << QString(); // cancelled: nothing added
    w.添加单个附件();
    EXPECT_EQ(w.attachments.size(), 1);

    // The replace dialog: the chosen file, or the current one when cancelled.
    dialogs.files << QString();
    EXPECT_EQ(w.更新附件(file), file);
    const QString other = scratchFile(QStringLiteral("说明2.txt"), QByteArray("NEW"));
    dialogs.files << other;
    EXPECT_EQ(w.更新附件(file), other);

    // A stored attachment is written to the work folder; a missing one is not.
    w.选择文件类型(kindNode(w, kApproval));
    w.Text2[0]->setText(QStringLiteral("请示"));
    w.Text3->setText(QStringLiteral("正文"));
    w.Text2[5]->setText(common::ServerDateTime(db()).date().toString(QStringLiteral("yyyy-MM-dd")));
    // Emptied so that index 0 below is the file added next, whatever was listed before.
    w.attachments.clear();
    dialogs.files << file;
    w.添加单个附件();
    ASSERT_TRUE(w.保存草稿());
    const qint64 stored = w.attachments[0].recordId;
    ASSERT_NE(stored, 0);
    const QString target = QDir(DraftWorkFolder()).filePath(QStringLiteral("副本.txt"));
    // A copy left by an earlier run would hide a download that wrote nothing.
    QFile::remove(target);
    EXPECT_TRUE(w.下载附件(QString::number(stored), target, false));
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("TXT"));
    EXPECT_FALSE(w.下载附件(QString::number(stored + 1000), target + QStringLiteral(".x"), false));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".x")));
}

TEST_F(DraftingProcedures, BodyPicturesAreStoredAndForwarded)
{
    const QString html = database.scratchDir();
    QDir(html).mkpath(QStringLiteral("fileimg"));
    scratchFile(QStringLiteral("fileimg/Logo.PNG"), QByteArray("PNG1"));
    // Bare ids are enough, as the picture rows are looked up by FileID alone.
    const qint64 source = 41, target = 42;
    db().transaction([&] {
        保存网页图片(db(), source, QStringLiteral("fileimg/logo.png"), html); // found whatever its letter case
        保存网页图片(db(), source, QStringLiteral("fileimg/gone.png"), html); // kept by name only
    });
    // Keeps two outcomes apart: no row at all, and a row whose Image is NULL because the file was
    // not found.
    const auto image = [&](qint64 file, const QString &name) {
        return db().queryOne(QStringLiteral("SELECT Image FROM XZ文件记录图片 WHERE FileID = ? AND ImageName = ?"), {file, name});
    };
    ASSERT_TRUE(image(source, QStringLiteral("fileimg/logo.png")));
    EXPECT_EQ(image(source, QStringLiteral("fileimg/logo.png"))->bytes(QStringLiteral("Image")), QByteArray("PNG1"));
    ASSERT_TRUE(image(source, QStringLiteral("fileimg/gone.png")));
    EXPECT_TRUE(image(source, QStringLiteral("fileimg/gone.png"))->isNull(QStringLiteral("Image")));

    db().exec(QStringLiteral("INSERT INTO XZ文件记录图片 (FileID, ImageName) VALUES (?, 'old.png')"), {target});
    db().transaction([&] { 保存转发文件图片(db(), target, source); });
    // Two rows are the source's logo.png and gone.png; old.png was removed, not kept beside them.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录图片 WHERE FileID = ?"), {target}).toInt(), 2);
    EXPECT_FALSE(image(target, QStringLiteral("old.png")));
    EXPECT_EQ(image(target, QStringLiteral("fileimg/logo.png"))->bytes(QStringLiteral("Image")), QByteArray("PNG1"));
    db().transaction([&] { 保存转发文件图片(db(), target, target); }); // a document is not its own source
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录图片 WHERE FileID = ?"), {target}).toInt(), 2);
}

} // namespace

// The drafting window driven as a user does: choose a kind, fill the header
// and body, add attachments, save, reopen, send; re-draft and forward.
#include "drafting_fixture.h"

#include "documents/drafting/drafting_body.h"
#include "documents/drafting/drafting_open.h"
#include "documents/drafting/ui/drafting_window.h"

#include "common/lookups.h"
#include "platform/flexgrid.h"
#include "platform/richtextbox.h"
#include "scripted_dialogs.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QTreeWidgetItemIterator>

using namespace documents::drafting;
using namespace documents::drafting::gui;
using namespace draftingtest;

namespace {

// Drives the window through the handlers behind its links and grid cells, then compares what it
// shows with what the tables hold. Where a test uses several windows, each lives in its own block,
// so the next one learns about the document only through its id and the database. The
// ScriptedDialogs outlives them all: file choices and answers are queued before the click that
// uses them, and messages pile up until a test clears them. fill makes a draft complete enough to
// save, and tests then take away or change one thing at a time.
class DraftingWindow : public DraftingDb {
protected:
    QTreeWidgetItem *kindNode(frmXZ文件草稿箱New &w, const QString &code) { return KindTreeNode(w.TreeView2, code); }
    // The kind is chosen first because it brings the path, the body format and any prescribed
    // attachments with it. {文件编号} in the body is a placeholder that the save replaces with the
    // number.
    void fill(frmXZ文件草稿箱New &w, const QString &code)
    {
        w.选择文件类型(kindNode(w, code));
        w.Text2[0]->setText(QStringLiteral("关于办公用品的请示"));
        w.Text3->setText(QStringLiteral("正文 {文件编号}"));
        w.Text2[5]->setText(common::ServerDateTime(db()).date().toString(QStringLiteral("yyyy-MM-dd")));
    }
    int count(const QString &sql, const db::Params &p = {}) { return db().scalar(sql, p).toInt(); }
};

} // namespace

// Every value is set by the constructor; no procedure is called before the checks.
TEST_F(DraftingWindow, StartUpFillsTheHeaderAndLists)
{
    ScriptedDialogs dialogs;
    frmXZ文件草稿箱New w;
    EXPECT_EQ(w.Text2[1]->text(), QStringLiteral("李晓梅"));
    EXPECT_EQ(w.Combo3->count(), 2);
    EXPECT_EQ(w.Combo3->currentText(), QStringLiteral("1002 行政人事部")); // the session's department
    EXPECT_EQ(w.Text2[4]->text(), QStringLiteral("行政专员"));
    EXPECT_EQ(w.Text2[6]->text(), QStringLiteral("普通"));              // lowest 序
    EXPECT_EQ(w.TreeView3->topLevelItemCount(), 2);                    // 无需盖章 and the seal in use
    EXPECT_EQ(w.Label1[39]->text(), QStringLiteral("自定义文件"));
    EXPECT_EQ(w.拟稿人英文名, QStringLiteral("Li Xiaomei"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(DraftingWindow, NewDraftSaveReopenAndSend)
{
    ScriptedDialogs dialogs;
    const QString a = scratchFile(QStringLiteral("预算表.xls"), QByteArray("XLS"));
    dialogs.fileLists << QStringList{a};
    // Both outlive the first window, so the second block can reopen the draft and compare its
    // number.
    qint64 id = 0;
    QString number;
    {
        frmXZ文件草稿箱New w;
        fill(w, kApproval);
        EXPECT_TRUE(w.已设流转路径标志);
        EXPECT_EQ(w.流转路径环节.first().岗位, QStringLiteral("P005")); // the head of 行政人事部
        EXPECT_TRUE(w.Check5->isChecked());
        w.addAttachments->onClick();
        EXPECT_EQ(w.MSFlexGrid1->Rows(), 1);
        EXPECT_EQ(w.Label2[13]->text(), QStringLiteral("1件"));
        w.Label4[1]->onClick(); // 保存草稿
        ASSERT_TRUE(w.numberCaption().startsWith(QStringLiteral("文号：QS行政")));
        id = w.currentDocumentId;
        number = w.numberTag;
        // The number has to agree in three places: the caption, numberTag and the stored row.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT 编号 FROM XZ文件记录 WHERE UniqueID = ?"), {id}).toString(), number);
        // The RTF placeholder got the number.
        EXPECT_TRUE(w.Text3->Text().contains(number));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件附件 WHERE 行政文件ID = ?"), {id}), 1);
    }
    {
        frmXZ文件草稿箱New w;
        w.openHandOver(ModeDraft, id, QStringLiteral("文件起草"));
        EXPECT_EQ(w.Label1[1]->text(), QStringLiteral("文件起草"));
        EXPECT_EQ(w.Text2[0]->text(), QStringLiteral("关于办公用品的请示"));
        EXPECT_EQ(w.numberCaption(), QStringLiteral("文号：") + number);
        // The kind of a saved draft is fixed, so the tree is locked when it is reopened.
        EXPECT_FALSE(w.TreeView2->isEnabled());
        EXPECT_EQ(w.流转路径环节.size(), 3);
        EXPECT_EQ(w.attachments.size(), 1);
        // A reloaded attachment knows only its stored name, while one just added from disk holds
        // the full path.
        EXPECT_EQ(w.attachments[0].file, QStringLiteral("预算表.xls"));
        // An edit after the hand-over is kept (no reload) and saved on the same row.
        w.Text2[0]->setText(QStringLiteral("关于办公用品的请示（修改）"));
        // Cleared so that the success message can only come from the send below.
        dialogs.messages.clear();
        w.Label4[2]->onClick(); // 发送
        EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("发送成功！"))) << dialogs.texts().join('|').toStdString();
    }
    // One document after a save, a reopening and a send: the send updated the draft's row and
    // added none.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 文件标题 FROM XZ文件记录 WHERE UniqueID = ?"), {id}).toString(), QStringLiteral("关于办公用品的请示（修改）"));
    // The send opens the first step of the stored path, with the same post that was planned when
    // the kind was chosen.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ? AND 顺序 = 1 AND 岗位 = 'P005'"), {id}), 1);
}

// Each refusal is cured before the next click, so that the following check is reached: first the
// title, then the department head, then the numbering rule.
TEST_F(DraftingWindow, RefusalsWriteNothing)
{
    ScriptedDialogs dialogs;
    frmXZ文件草稿箱New w;
    fill(w, kApproval);
    w.Text2[0]->clear();
    w.Label4[1]->onClick();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("请填写文件标题！"));
    w.Text2[0]->setText(QStringLiteral("标题"));
    // A department without head: the step stays undetermined; save and send refuse.
    w.Combo3->setCurrentIndex(1);
    // Called with the index just set, so the test does not depend on how the combo box reports a
    // change made from code. This call works out the head step again.
    w.部门选择(1);
    // Z stands in for a post that is not determined; while a step holds it, both save and send
    // refuse.
    EXPECT_EQ(w.流转路径环节.first().岗位, QStringLiteral("Z"));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("未能确定1009 无主管部 的部门主管"));
    w.Label4[1]->onClick();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("请确定部门主管的具体岗位"));
    w.Label4[2]->onClick();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("请确定部门主管的具体岗位"));
    // Back to 行政人事部: the head step follows the department.
    w.Combo3->setCurrentIndex(0);
    w.部门选择(0);
    EXPECT_EQ(w.流转路径环节.first().岗位, QStringLiteral("P005"));
    // A kind without numbering rule is refused with a clear message.
    w.选择文件类型(kindNode(w, kNoRule));
    w.Text2[0]->setText(QStringLiteral("标题"));
    w.Text3->setText(QStringLiteral("正文"));
    dialogs.answers << ui::vbYes; // no path: save anyway
    w.Label4[1]->onClick();
    EXPECT_TRUE(dialogs.texts().last().contains(QStringLiteral("编码规则"))) << dialogs.texts().last().toStdString();
    // The refusal comes after the question about the missing path was answered yes, and still no
    // number is shown as given.
    EXPECT_EQ(w.numberCaption(), QStringLiteral("文号：保存时自动获得"));
    // Covers all four refused clicks at once, three saves and one send.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录")), 0);
}

TEST_F(DraftingWindow, RedraftAndForwardASentDocument)
{
    ScriptedDialogs dialogs;
    qint64 id = 0;
    {
        frmXZ文件草稿箱New w;
        fill(w, kSingle);
        dialogs.fileLists << QStringList{scratchFile(QStringLiteral("名单.txt"), QByteArray("A"))};
        w.addAttachments->onClick();
        w.Label4[2]->onClick();
        ASSERT_TRUE(dialogs.texts().contains(QStringLiteral("发送成功！"))) << dialogs.texts().join('|').toStdString();
        // The sent document is the newest row, so its id is read from the table and not from the
        // window after the send.
        id = db().scalar(QStringLiteral("SELECT MAX(UniqueID) FROM XZ文件记录")).toLongLong();
    }
    {
        // Forwarding: attachments copied, the planned path cleared with the grid.
        frmXZ文件草稿箱New w;
        w.选择文件类型(kindNode(w, kSingle));
        // Without a path set beforehand, the checks after the hand-over would pass even if nothing
        // had been cleared.
        ASSERT_TRUE(w.已设流转路径标志);
        w.openHandOver(ModeForward, id, QStringLiteral("文件转(下)发"));
        EXPECT_FALSE(w.已设流转路径标志);
        EXPECT_TRUE(w.流转路径环节.isEmpty());
        ASSERT_EQ(w.attachments.size(), 1);
        // Zero means not stored yet: the copies belong to no row until the new document is saved.
        EXPECT_EQ(w.attachments[0].recordId, 0);
        dialogs.messages.clear();
        w.Label4[2]->onClick();
        // value(0) gives an empty string when there was no message, so the check fails cleanly
        // instead of reading past the end.
        EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("您没有确定发送对象，请定义流转路径"));
    }
    {
        // Re-drafting: a new number at the next save, the kind's default path.
        frmXZ文件草稿箱New w;
        w.openHandOver(ModeRedraft, id, QStringLiteral("文件重新起草"));
        EXPECT_EQ(w.numberCaption(), QStringLiteral("文号：保存时自动获得"));
        EXPECT_EQ(w.流转路径环节.size(), 3);
        EXPECT_FALSE(w.Check5->isEnabled());
        // The due date is entered again for the new document before it is saved.
        w.Text2[5]->setText(common::ServerDateTime(db()).date().toString(QStringLiteral("yyyy-MM-dd")));
        w.Label4[1]->onClick();
        // The sent document already used a number of this kind, and the refused forward used none,
        // so this is the next one.
        EXPECT_EQ(w.numberCaption(), QStringLiteral("文号：TB-002"));
        EXPECT_NE(w.currentDocumentId, id);
        // The attachment was copied to the new row's id; the sent document keeps its own.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件附件 WHERE 行政文件ID = ?"), {w.currentDocumentId}), 1);
    }
}

TEST_F(DraftingWindow, AttachmentDeletesAndPrescribedRows)
{
    ScriptedDialogs dialogs;
    // Inserted before the kind is chosen, since that choice turns the sample into a prescribed
    // row.
    db().exec(QStringLiteral("INSERT INTO XZ文件附件模板 (文件编号, 模板标题, 模板文件类型, 模板内容) VALUES ('XZ02', '申请表', 'doc', ?)"), {QByteArray("SAMPLE")});
    frmXZ文件草稿箱New w;
    fill(w, kSingle);
    ASSERT_EQ(w.attachments.size(), 1);
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(0, 1), QStringLiteral("请编辑申请表.doc文件"));
    // Only the prescribed row is there, and 删除全部附件 does not touch it, so there is nothing to
    // delete.
    EXPECT_FALSE(w.deleteAllAttachments->isEnabled());
    dialogs.fileLists << QStringList{scratchFile(QStringLiteral("a.txt"), "a"), scratchFile(QStringLiteral("b.txt"), "b")};
    w.addAttachments->onClick();
    // One prescribed row plus a.txt and b.txt.
    EXPECT_EQ(w.Label2[13]->text(), QStringLiteral("3件"));
    EXPECT_TRUE(w.deleteAllAttachments->isEnabled());
    // The second argument is the grid column that was clicked: 2 edits, 3 updates and 4 deletes
    // the attachment in that row.
    w.attachmentClick(0, 4);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("您所选要删除的附件是文件规定要有的附件，不能删除"));
    // The placeholder is named by the save and not stored.
    w.Label4[1]->onClick();
    EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("请编辑申请表.doc文件！")));
    // Three rows in the grid, two stored: the placeholder has no file behind it yet.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件附件 WHERE 行政文件ID = ?"), {w.currentDocumentId}), 2);
    // Editing the prescribed row writes its sample file to the work folder.
    w.attachmentClick(0, 2);
    EXPECT_EQ(dialogs.shellOpened.size(), 1);
    // With its sample written to disk, the row counts as a real file from now on.
    EXPECT_FALSE(w.attachments[0].isPlaceholder());
    w.删除全部附件();
    EXPECT_EQ(w.attachments.size(), 1); // the prescribed row stays
    // Deleting takes the stored rows away at once, without another save, unlike 更新. The prescribed
    // row was edited after the last save, so it has no stored row either.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件附件 WHERE 行政文件ID = ?"), {w.currentDocumentId}), 0);
}

// A prescribed attachment after 编辑 (its sample written to the work folder)
// and after 更新: the row shows the file's name, never a local path; the save
// stores it under that title.
TEST_F(DraftingWindow, APrescribedAttachmentRowShowsTheFilesTitle)
{
    ScriptedDialogs dialogs;
    db().exec(QStringLiteral("INSERT INTO XZ文件附件模板 (文件编号, 模板标题, 模板文件类型, 模板内容) VALUES ('XZ02', '申请表', 'doc', ?)"), {QByteArray("SAMPLE")});
    frmXZ文件草稿箱New w;
    fill(w, kSingle);
    ASSERT_EQ(w.attachments.size(), 1);
    w.attachmentClick(0, 2); // 编辑
    ASSERT_EQ(dialogs.shellOpened.size(), 1);
    // The row changes from the request 请编辑申请表.doc文件 to the bare file name.
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(0, 1), QStringLiteral("申请表.doc"));
    EXPECT_TRUE(QFileInfo(w.attachments[0].file).isAbsolute()) << "the window still knows its work copy";

    w.Label4[1]->onClick(); // 保存草稿
    // The title is stored without its extension: 申请表.doc becomes 申请表.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 附件标题 FROM XZ文件附件 WHERE 行政文件ID = ?"), {w.currentDocumentId}).toString(),
              QStringLiteral("申请表"));
    // The save must not put the work copy's path into the row.
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(0, 1), QStringLiteral("申请表.doc"));

    dialogs.files << scratchFile(QStringLiteral("申请表（修改）.doc"), QByteArray("MINE"));
    w.attachmentClick(0, 3); // 更新
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(0, 1), QStringLiteral("申请表（修改）.doc"));
}

TEST_F(DraftingWindow, HtmlTemplateWithPictureNamedRowAndFrozenSend)
{
    ScriptedDialogs dialogs;
    // A small picture made in memory, so the test needs no image file; its PNG bytes go into the
    // template's picture row below.
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    // Holds one of each thing the send has to treat: a picture whose name differs in case from the
    // stored one, placeholders for title and number, a named table row, an input and a list
    // without a selected option.
    const QString html = QStringLiteral(
        "<html><body><p><IMG src=\"fileimg/Logo.PNG\"></p><h2>《标题》</h2><p>《编号自动生成》</p><table>"
        "<tr name=\"安排\"><td><input name=\"a\" value=\"甲\"></td></tr></table>"
        "<select name=\"s\"><option>一楼</option><option>二楼</option></select></body></html>");
    // insert returns the new row's id, which ties the picture to this template.
    const qint64 t = db().insert(QStringLiteral("INSERT INTO XZ文件模板 (行政文件ID, 文件编号, 模板标题, 模板文件类型, 模板内容) VALUES (?, 'XZ03', ?, 'html', ?)"),
                                 {kindId(kNotice), QStringLiteral("通知.html"), html});
    db().exec(QStringLiteral("INSERT INTO XZ文件模板图片 (TemplatID, ImageName, Image) VALUES (?, 'fileimg/logo.png', ?)"), {t, png});
    frmXZ文件草稿箱New w;
    w.resize(1100, 760);
    w.选择文件类型(kindNode(w, kNotice));
    EXPECT_EQ(w.bodyFormat, QStringLiteral("HTML"));
    EXPECT_EQ(w.Text11->text(), QStringLiteral("行政章"));
    ASSERT_EQ(w.Combo4->count(), 1);
    // The list offers the name attribute of the template's table row.
    EXPECT_EQ(w.Combo4->itemText(0), QStringLiteral("安排"));
    w.Text2[0]->setText(QStringLiteral("关于\"消防演练\"的通知"));
    w.Text2[5]->setText(common::ServerDateTime(db()).date().toString(QStringLiteral("yyyy-MM-dd")));
    w.Text11->clear(); // no seal: the path receives it at once
    dialogs.answers << ui::vbYes; // 你选择加盖印章？
    // Taken only when the variable is set. The window has to be shown and given time to paint
    // before it is grabbed; the checks do not depend on it.
    if (const QByteArray dir = qgetenv("TAVRIN_SCREENSHOT_DIR"); !dir.isEmpty()) {
        w.show();
        QTest::qWait(500);
        w.grab().save(QDir(QString::fromUtf8(dir)).filePath(QStringLiteral("drafting_html.png")));
    }
    w.Label4[2]->onClick();
    ASSERT_TRUE(dialogs.texts().contains(QStringLiteral("发送成功！"))) << dialogs.texts().join('|').toStdString();
    const qint64 id = db().scalar(QStringLiteral("SELECT MAX(UniqueID) FROM XZ文件记录")).toLongLong();
    // The picture named in another letter case was found and stored.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录图片 WHERE FileID = ? AND Image IS NOT NULL"), {id}).toInt(), 1);
    const QString frozen = DecodeBody(db().scalar(QStringLiteral("SELECT 文件内容 FROM XZ文件记录 WHERE UniqueID = ?"), {id}).toByteArray());
    // No option was marked selected, so the first one is frozen, with a blank before its text.
    EXPECT_TRUE(frozen.contains(QStringLiteral("> 一楼</SPAN>"))) << frozen.toStdString();
    // Only the words between the quotes are looked for, because the quotes themselves are stored
    // as &quot;.
    EXPECT_TRUE(frozen.contains(QStringLiteral("消防演练"))) << frozen.toStdString();
    // Compared without regard to case, as the markup may write its tags either way.
    EXPECT_FALSE(frozen.contains(QStringLiteral("<input"), Qt::CaseInsensitive));
    EXPECT_FALSE(frozen.contains(QStringLiteral("《编号自动生成》")));
}

TEST_F(DraftingWindow, UpdatingAnAttachmentKeepsTheStoredRowUntilTheSave)
{
    ScriptedDialogs dialogs;
    dialogs.fileLists << QStringList{scratchFile(QStringLiteral("预算表.xls"), QByteArray("OLD"))};
    qint64 id = 0;
    qint64 stored = 0;
    // Looks the file up by document and not by record id, so it works whether a save updates the
    // row or replaces it. It reads a single value, which is why the number of rows is checked
    // separately.
    const auto content = [&](qint64 docId) {
        return db().scalar(QStringLiteral("SELECT 附件内容 FROM XZ文件附件 WHERE 行政文件ID = ?"), {docId}).toByteArray();
    };
    {
        frmXZ文件草稿箱New w;
        fill(w, kApproval);
        w.addAttachments->onClick();
        w.Label4[1]->onClick(); // 保存草稿
        id = w.currentDocumentId;
        ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件附件 WHERE 行政文件ID = ?"), {id}), 1);
        stored = w.attachments[0].recordId;
        ASSERT_NE(stored, 0);
    }
    {
        // 更新 then leave without saving: the stored file is still there.
        frmXZ文件草稿箱New w;
        w.openHandOver(ModeDraft, id, QStringLiteral("文件起草"));
        ASSERT_EQ(w.attachments.size(), 1);
        dialogs.files << scratchFile(QStringLiteral("预算表2.xls"), QByteArray("NEW"));
        w.attachmentClick(0, 3);
        // The row still names its stored record after 更新; the new file is known to the window
        // only.
        EXPECT_EQ(w.attachments[0].recordId, stored);
        EXPECT_EQ(w.attachments[0].rowData, 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件附件 WHERE 行政文件ID = ?"), {id}), 1);
    }
    // Read after the window is gone, so nothing was written on closing either.
    EXPECT_EQ(content(id), QByteArray("OLD"));
    {
        // 更新 then save: the new file replaces the stored one, one row.
        frmXZ文件草稿箱New w;
        w.openHandOver(ModeDraft, id, QStringLiteral("文件起草"));
        dialogs.files << scratchFile(QStringLiteral("预算表2.xls"), QByteArray("NEW"));
        w.attachmentClick(0, 3);
        w.Label4[1]->onClick();
    }
    // One row with the new bytes: the file was replaced, not added beside the old one.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件附件 WHERE 行政文件ID = ?"), {id}), 1);
    EXPECT_EQ(content(id), QByteArray("NEW"));
}

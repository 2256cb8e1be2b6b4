// The contract attachment window, opened by its registry name as no screen
// opens it: upload, open and delete files of a demo contract.
#include "shell_fixture.h"

#include "contract_dialogs.h"

#include "contracts/contract_attachments.h"
#include "contracts/ui/attachment_window.h"
#include "contracts/ui/contract_screens.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

using namespace contracts::gui;

namespace {

// Works the attachment window against the demo contract HT-2025-001, which starts with one stored
// file. Files are written to a scratch folder, picked and uploaded through the buttons, then
// opened or deleted by the grid's current row. Dialog answers, chosen files and opened paths pass
// through the shared dialogs object, so each test sets them before the click that uses them. The
// stored rows are queried after the window's work is done.
class AttachmentWindowTest : public ShellTest {
protected:
    // The screens have to be registered before open() can find the window by name. The employee
    // number is set directly instead of logging in, and it ends up in the CzyDH column of each
    // uploaded row.
    void SetUp() override
    {
        ShellTest::SetUp();
        contracts::RegisterContractScreens();
        SessionEmployeeNo = QStringLiteral("1004");
    }
    QString file(const QString &name, const QByteArray &bytes) { return contracttest::ScratchFile(tdb.scratchDir(), name, bytes); }
    void open(const std::function<void(frm合同附件处理 *)> &body)
    {
        contracttest::RunDialog<frm合同附件处理>(dialogs, AttachmentWindowName,
                                                 {{QStringLiteral("合同编号"), QStringLiteral("HT-2025-001")},
                                                  {QStringLiteral("合同名称"), QStringLiteral("翠湖苑电梯维保合同")}},
                                                 body);
    }
    // Command5 takes the path from the file picker and fills the name and type fields; Command2
    // then stores the file. The order matters, as Command2 without a path only gives a message.
    void upload(frm合同附件处理 *w, const QString &path)
    {
        dialogs.files = {path};
        w->Command5->click();
        w->Command2->click();
    }
};

TEST_F(AttachmentWindowTest, UploadOpenAndDeleteFiles)
{
    open([&](frm合同附件处理 *w) {
        EXPECT_EQ(w->Label1->text(), QStringLiteral("HT-2025-001 翠湖苑电梯维保合同"));
        ASSERT_EQ(w->MSFlexGrid1->Rows(), 2); // the demo's tender price list
        EXPECT_EQ(w->MSFlexGrid1->ColWidth(4), 0);

        w->Command2->click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("请输入文件路径！"));

        // The name is split at the first dot, giving 报告 and final.doc. Opening the file later has
        // to join the two parts into the same name again.
        upload(w, file(QStringLiteral("报告.final.doc"), QByteArray(5000, 'x')));
        EXPECT_EQ(w->Text2->text(), QStringLiteral("报告"));
        EXPECT_EQ(w->Combo1->currentText(), QStringLiteral("final.doc"));
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("文件上传成功！"));
        // The bar runs in steps rather than bytes: 5000 bytes make three, and a finished upload
        // leaves it at its maximum.
        EXPECT_EQ(w->ProgressBar1->maximum(), 3);
        EXPECT_EQ(w->ProgressBar1->value(), 3);
        upload(w, file(QStringLiteral("七字节.txt"), "1234567"));
        upload(w, file(QStringLiteral("启动.sh"), "#!/bin/sh\necho hi\n"));
        // The header, the demo's file and three uploads.
        ASSERT_EQ(w->MSFlexGrid1->Rows(), 5);
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(4, 0), QStringLiteral("4"));

        // Opening: the file of the current row.
        w->MSFlexGrid1->setRow(2);
        w->MSFlexGrid1_Click();
        EXPECT_TRUE(w->Command1->isEnabled());
        w->Command1->click();
        ASSERT_EQ(dialogs.shellOpened.size(), 1);
        EXPECT_EQ(QFileInfo(dialogs.shellOpened[0]).fileName(), QStringLiteral("报告.final.doc"));
        // The size shows that the copy handed to the shell holds the whole content, not just the
        // right name.
        EXPECT_EQ(QFileInfo(dialogs.shellOpened[0]).size(), 5000);
        // The click handler is skipped here on purpose of the check: Command1 goes by the grid's
        // current row. The seven-byte file brings the no-copy message, and the count of opened
        // files stays at 1.
        w->MSFlexGrid1->setRow(3);
        w->Command1->click();
        EXPECT_EQ(dialogs.lastText(), contracts::NoCopyText());
        w->MSFlexGrid1->setRow(4);
        w->Command1->click();
        EXPECT_EQ(dialogs.shellOpened.size(), 1); // a script is never started

        // Deleting the second of four rows renumbers the rest.
        w->MSFlexGrid1->setRow(2);
        dialogs.answers = {ui::vbYes};
        w->Command3->click();
        ASSERT_EQ(w->MSFlexGrid1->Rows(), 4);
        // The seven-byte file moves up from row 3 to row 2, and its running number in column 0
        // changes with it.
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 2), QStringLiteral("七字节"));
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(2, 0), QStringLiteral("2"));
        EXPECT_TRUE(w->Text2->text().isEmpty());
    });
    // One demo file plus three uploads less one deletion.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 合同附件 WHERE 合同编号 = 'HT-2025-001'")).toInt(), 3);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT CzyDH FROM 合同附件 WHERE 文件名 = '七字节'")).toString(), QStringLiteral("1004"));
}

TEST_F(AttachmentWindowTest, NamesThatWouldLeaveTheWorkFolderAreRefused)
{
    open([&](frm合同附件处理 *w) {
        // Fills the fields by hand, because a picked file would supply its own name and the path
        // in Text2 could not arise.
        w->Text1->setText(file(QStringLiteral("a.txt"), "0123456789"));
        w->Text2->setText(QStringLiteral("../x"));
        w->Combo1->setEditText(QStringLiteral("txt"));
        w->Command2->click();
        EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("文件名和文件类型不能包含路径")));
        EXPECT_EQ(w->MSFlexGrid1->Rows(), 2);
    });
    // Counts the whole table, so a row stored under any contract would show up; the demo's single
    // file is all there is.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 合同附件")).toInt(), 1);
}

// Two attachment windows on one contract: the other deletes the stored file
// this window still lists and uploads its own. This window's delete of the
// gone row is said so and removes nothing else; every stored file keeps its
// bytes.
TEST_F(AttachmentWindowTest, AStaleWindowRemovesOrEmptiesNoOtherFile)
{
    // A size and fill of its own, so that the final comparison would notice a file emptied or
    // swapped.
    const QByteArray theirs(3000, 't');
    open([&](frm合同附件处理 *w) {
        ASSERT_EQ(w->MSFlexGrid1->Rows(), 2);
        // A second live window, built directly because the first one is already running through
        // open(). It gets its contract as properties before show(), so they are in place when it
        // appears.
        frm合同附件处理 other;
        other.setProperty("合同编号", QStringLiteral("HT-2025-001"));
        other.setProperty("合同名称", QStringLiteral("翠湖苑电梯维保合同"));
        other.show();
        QApplication::processEvents();
        ASSERT_EQ(other.MSFlexGrid1->Rows(), 2);
        other.MSFlexGrid1->setRow(1);
        other.MSFlexGrid1_Click();
        dialogs.answers = {ui::vbYes};
        other.Command3->click();
        // Has to follow the deletion and come before the stale one below, which then has a foreign
        // file it could wrongly remove.
        upload(&other, file(QStringLiteral("他们的.txt"), theirs));
        ASSERT_EQ(dialogs.lastText(), QStringLiteral("文件上传成功！"));

        // This grid was filled before the other window acted, so its row 1 still stands for the
        // deleted file.
        w->MSFlexGrid1->setRow(1);
        w->MSFlexGrid1_Click();
        dialogs.answers = {ui::vbYes};
        w->Command3->click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("该文件已被删除。"));
    });
    const auto rows = d.query(QStringLiteral("SELECT 文件名, 附件 FROM 合同附件 WHERE 合同编号 = 'HT-2025-001'"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].str(QStringLiteral("文件名")), QStringLiteral("他们的"));
    // Comparing the bytes, beyond the row count, catches a file that survived as a row but lost
    // its content.
    EXPECT_EQ(rows[0].bytes(QStringLiteral("附件")), theirs);
}

} // namespace

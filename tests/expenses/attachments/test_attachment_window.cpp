// The attachment sheet driven as a user drives it: fields typed, buttons and
// links pressed, the file dialog answered by the script.
#include "claim_fixture.h"

#include "common/session.h"
#include "expenses/attachments/attachment_window.h"
#include "killed_write.h"
#include "platform/dialogregistry.h"
#include "platform/paths.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace expenses;
using namespace expenses::attachments;

namespace {

// SetUp leaves one claim with a single line and no window. A test adds its records first and then
// calls open(), since the sheet reads what is in the database at that point.
class AttachmentWindowTest : public ClaimTest {
protected:
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    qint64 claim = 0, line = 0;
    // Declared last, so it is destroyed before the scripted dialogs and the temporary folder, even
    // if TearDown has not reset it.
    std::unique_ptr<frm报销单附件> w;

    void SetUp() override
    {
        ClaimTest::SetUp();
        // Set before a test can open a window, so the sheet is created with its data folder
        // already pointing into this test's temporary directory.
        qputenv("TAVRIN_DATA_DIR", dir.path().toUtf8());
        common::setSessionValues({QStringLiteral("E01"), QStringLiteral("张三"), QStringLiteral("0101"),
                                  QStringLiteral("行政部"), QStringLiteral("P01A"), QStringLiteral("文员"),
                                  QStringLiteral("A"), QStringLiteral("行政"), QString(), QString()});
        ClaimInput in;
        in.lines = {{QStringLiteral("6601"), QStringLiteral("100"), QStringLiteral("10")}};
        claim = makeClaim(in);
        line = firstLineOf(claim);
    }
    void TearDown() override
    {
        // The window goes first, so it is destroyed while the session values it was opened under
        // are still set.
        w.reset();
        common::clearSession();
    }
    // `allocation`: opened on the claim's allocation sheet, as 报销单审批 opens it.
    void open(const QString &mode = QString(), bool allocation = false)
    {
        // The tags are set before show(), because the sheet fills itself on being shown. An empty
        // mode gives the editable sheet, while 审核 gives a read-only one. Calling open() again
        // replaces the previous window.
        w = std::make_unique<frm报销单附件>();
        w->setProperty("Tag", mode);
        w->setProperty("Command1.Tag", QString::number(line));
        w->setProperty("Picture1.Tag", QString::number(claim));
        if (allocation)
            w->setProperty("Allocation", true);
        w->show();
        QApplication::processEvents();
    }
    // Inserts straight into the table, past the checks the sheet makes when saving. The remark is
    // "r" plus the amount, so record("5", 1) can be recognised on display by the remark "r5".
    qint64 record(const QString &amount, int bills)
    {
        return d.insert(QStringLiteral("INSERT INTO 报销附件 (报销单明细ID, 附件类型, 金额, 附件数量, 备注) VALUES (?, '发票', ?, ?, ?)"),
                        {line, amount, bills, QStringLiteral("r") + amount});
    }
    // Clears the box with a real Backspace, so the sheet's key handling sees the change too. An
    // empty text therefore just empties the box.
    void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        for (QChar ch : text) {
            // Any script, as a keyboard or an input method types it.
            QKeyEvent press(QEvent::KeyPress, ch == QLatin1Char('.') ? Qt::Key_Period : 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(box, &press);
        }
    }
    // The content is JPEG whatever extension the name carries, because the format is passed to
    // save(). The file lies in the test's temporary folder and disappears with it.
    QString picture(const QString &name, QSize size)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(QColor(10, 200, 30));
        const QString path = dir.filePath(name);
        img.save(path, "JPEG");
        return path;
    }
};

// The five buttons under the records stand apart, each wide enough for its
// caption.
TEST_F(AttachmentWindowTest, TheRecordButtonsDoNotTouch)
{
    open(QStringLiteral("审核"));
    const QList<QPushButton *> buttons = {w->Command1, w->Command2, w->Command3, w->Command5, w->Command4};
    for (int i = 0; i < buttons.size(); ++i) {
        EXPECT_GE(buttons[i]->width(), buttons[i]->fontMetrics().horizontalAdvance(buttons[i]->text()) + 8)
            << buttons[i]->text().toStdString();
        // Starting at i + 1 compares each pair once, ten pairs for five buttons. Widening one
        // button by 2 pixels on both sides makes a gap of fewer than two free pixels count as
        // touching.
        for (int j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(buttons[i]->geometry().adjusted(-2, 0, 2, 0).intersects(buttons[j]->geometry()))
                << buttons[i]->text().toStdString() << " touches " << buttons[j]->text().toStdString();
    }
}

TEST_F(AttachmentWindowTest, CounterNavigationAndTheRecordsOwnAmount)
{
    // The bill counts 2, 3 and 1 give the total of 6 in the counter, which differs from the three
    // records, so the two figures cannot be mistaken for each other.
    record(QStringLiteral("100"), 2);
    record(QStringLiteral("20"), 3);
    record(QStringLiteral("5"), 1);
    open(QStringLiteral("审核"));
    EXPECT_EQ(w->labCount->text(), QStringLiteral("第 1 份  共 3 份  票据张数合计：6"));
    // The claim line was made with 100 and 10, so a sheet that added the line's tax would show
    // 110.00 here.
    EXPECT_EQ(w->Text1[0]->text(), QStringLiteral("100.00")) << "the record's own amount, without the line's tax";
    EXPECT_FALSE(w->Command3->isVisible());
    EXPECT_TRUE(w->Text1[0]->isReadOnly());
    EXPECT_FALSE(w->Label1[1]->isVisible());
    // Going back from the first record must stay there, neither wrapping round to the third nor
    // leaving the records.
    w->Command1->click();
    EXPECT_EQ(w->labCount->text(), QStringLiteral("第 1 份  共 3 份  票据张数合计：6"));
    w->Command2->click();
    w->Command2->click();
    EXPECT_EQ(w->Text1[5]->text(), QStringLiteral("r5"));
    w->Command2->click(); // read-only: stays on the last record
    EXPECT_EQ(w->当前附件序号, 3);
    EXPECT_EQ(w->Text1[5]->text(), QStringLiteral("r5"));
    // Moving between records in read-only mode must not ask about saving, so the whole run has to
    // end without a single message.
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// The steps build on one another: the bill count typed early on is still in its box at the first
// successful save, and the record saved there is the one later changed and deleted. Moving a step
// changes what the following ones find.
TEST_F(AttachmentWindowTest, EditModeSavesNewRecordsAndAsksBeforeDroppingChanges)
{
    open();
    EXPECT_EQ(w->labCount->text(), QStringLiteral("您可以输入新的附件内容\r\n第 0 份  共 0 份  票据张数合计：0"));
    EXPECT_TRUE(w->Command3->isVisible());
    // Key filter: a second point and letters are dropped.
    type(w->Text1[0], QStringLiteral("12.5.3"));
    // Dropping the second point does not end the input: the 3 after it is still accepted, which
    // gives 12.53.
    EXPECT_EQ(w->Text1[0]->text(), QStringLiteral("12.53"));
    type(w->Text1[1], QStringLiteral("2"));
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(w->Text1[1], &letter);
    EXPECT_EQ(w->Text1[1]->text(), QStringLiteral("2"));
    // The bill count of 2 stays in its box, so the amount is the one thing missing and the refusal
    // must name it.
    type(w->Text1[0], QString());
    w->Command3->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("必须输入金额！"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 报销附件")), 0);

    type(w->Text1[0], QStringLiteral("35"));
    // The next check compares the complete list of messages, so the earlier complaint about the
    // missing amount has to be gone first.
    dialogs.clear();
    w->Command3->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("请添加票据图片或文件！")});
    // The total of 2 comes from the bill count typed before the refused save. The record is stored
    // before it has a picture, and that is what enables the link for adding one.
    EXPECT_EQ(w->labCount->text(), QStringLiteral("第 1 份  共 1 份  票据张数合计：2"));
    EXPECT_TRUE(w->Label1[1]->isEnabled());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 报销附件 WHERE 报销单明细ID = ?"), {line}), 1);

    // A changed remark: "下一份" asks; Yes with no bill count keeps the sheet on the record.
    type(w->Text1[5], QStringLiteral("改"));
    type(w->Text1[1], QString());
    dialogs.clear();
    // The answer is queued before the click, because the question is asked and answered while
    // click() is still running.
    dialogs.answers = {ui::vbYes};
    w->Command2->click();
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("是否要保存修改后的数据？"), QStringLiteral("必须输入票据张数")}));
    // The refused save must also stop the move, otherwise the changed remark would be lost. The
    // row in the table still has its old remark at this point.
    EXPECT_EQ(w->当前附件序号, 1);
    EXPECT_EQ(w->Text1[5]->text(), QStringLiteral("改"));
    // Yes with a count saves and moves to the new-record position.
    type(w->Text1[1], QStringLiteral("4"));
    dialogs.clear();
    dialogs.answers = {ui::vbYes};
    w->Command2->click();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 备注 FROM 报销附件 WHERE 报销单明细ID = ?"), {line}).toString(), QStringLiteral("改"));
    // The caption stands alone here, while the sheet opened on a line without records also showed
    // the counts beneath it.
    EXPECT_EQ(w->labCount->text(), QStringLiteral("您可以输入新的附件内容"));
    EXPECT_EQ(w->MSFlexGrid3->count(), 0);
    // A picture belongs to a stored record, and there is none at the new-record position, so the
    // link is off and the thumbnail list is empty.
    EXPECT_FALSE(w->Label1[1]->isEnabled());

    // Deleting the only record returns to the new-record position.
    w->Command1->click();
    dialogs.clear();
    dialogs.answers = {ui::vbYes};
    w->Command5->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 报销附件")), 0);
    EXPECT_EQ(w->labCount->text(), QStringLiteral("您可以输入新的附件内容"));
}

TEST_F(AttachmentWindowTest, PicturesAndFilesThroughTheDialogs)
{
    record(QStringLiteral("100"), 2);
    open();
    // The extension is in capitals on purpose: it has to be accepted, and the stored suffix is
    // expected as "Jpg" whatever the case in the file name.
    dialogs.files = {picture(QStringLiteral("bill.JPG"), {2048, 1536})};
    w->Label1[1]->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("附件类型【发票】添加的图片上传成功！"));
    ASSERT_EQ(w->MSFlexGrid3->count(), 1);
    const auto stored = d.queryOne(QStringLiteral("SELECT J图片, J图标, 后缀 FROM 报销附件图片"));
    QImage fitted, thumb;
    ASSERT_TRUE(fitted.loadFromData(stored->bytes(QStringLiteral("J图片")), "JPEG"));
    ASSERT_TRUE(thumb.loadFromData(stored->bytes(QStringLiteral("J图标")), "JPEG"));
    // The picture is halved from 2048 × 1536 to fit 1024 × 768. The thumbnail is 75 wide, and 75 ×
    // 1536 / 2048 = 56.25 gives its height of 56.
    EXPECT_EQ(fitted.size(), QSize(1024, 768));
    EXPECT_EQ(thumb.size(), QSize(75, 56));
    EXPECT_EQ(stored->str(QStringLiteral("后缀")), QStringLiteral("Jpg"));

    // A PDF, then refusals: cancel, a text renamed .jpg, a script.
    QFile pdf(dir.filePath(QStringLiteral("合同.pdf")));
    pdf.open(QIODevice::WriteOnly);
    pdf.write("%PDF-1.4 contract");
    pdf.close();
    dialogs.files = {pdf.fileName()};
    w->Label1[6]->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("附件类型【发票】添加的文件上传成功！"));
    EXPECT_EQ(w->MSFlexGrid3->count(), 2);
    // The click before used up the queued file, so the dialog returns nothing now, which the sheet
    // must treat as a cancelled choice.
    w->Label1[1]->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("您取消了添加图片操作！"));
    // The name passes as a picture but the bytes do not decode, so the refusal has to come from
    // reading the content.
    QFile fake(dir.filePath(QStringLiteral("fake.jpg")));
    fake.open(QIODevice::WriteOnly);
    fake.write("not a picture");
    fake.close();
    dialogs.files = {fake.fileName()};
    w->Label1[1]->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("选择的图片不符合格式要求！"));
    dialogs.files = {dir.filePath(QStringLiteral("run.sh"))};
    w->Label1[6]->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("选择的文件不符合格式要求！"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 报销附件图片")), 2);

    // Opening the PDF hands its copy to the desktop.
    w->MSFlexGrid3->setCurrentRow(1);
    Q_EMIT w->MSFlexGrid3->itemDoubleClicked(w->MSFlexGrid3->item(1));
    ASSERT_EQ(dialogs.shellOpened.size(), 1);
    // The copy is named 附件 plus the stored suffix, not after the chosen 合同.pdf.
    EXPECT_TRUE(dialogs.shellOpened[0].endsWith(QStringLiteral("MyPictureFile/附件.pdf")));

    // Deleting the first thumbnail leaves the file.
    w->MSFlexGrid3->setCurrentRow(0);
    Q_EMIT w->MSFlexGrid3->itemClicked(w->MSFlexGrid3->item(0));
    ASSERT_TRUE(w->Label1[2]->isEnabled());
    dialogs.answers = {ui::vbYes};
    w->Label1[2]->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("所选附件删除成功！"));
    EXPECT_EQ(w->MSFlexGrid3->count(), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 后缀 FROM 报销附件图片")).toString(), QStringLiteral("pdf"));

    // The claim submitted elsewhere meanwhile: the upload is refused.
    d.exec(QStringLiteral("UPDATE 报销单表 SET 报批日期 = ? WHERE 报销单ID = ?"), {kNow, claim});
    dialogs.files = {picture(QStringLiteral("late.jpg"), {100, 80})};
    dialogs.clear();
    w->Label1[1]->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 报销附件图片")), 1);
    EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST_F(AttachmentWindowTest, CameraLinkShowsOnlyWithACameraAndStoresItsShot)
{
    record(QStringLiteral("100"), 2);
    open();
    EXPECT_FALSE(w->Label1[13]->isVisible()) << "no camera here";
    w.reset();
    // The hook is shared by the whole process, so it is put back below for later tests. Up to that
    // point there are EXPECT checks alone, since a failing ASSERT would return before the reset.
    frm报销单附件::cameraAvailable() = [] { return true; };
    // A stand-in camera window hands over a shot.
    const QString shot = picture(QStringLiteral("shot.jpg"), {1280, 720});
    platform::RegisterDialog(CameraWindowName, [] { return new QDialog; });
    dialogs.onExec = [&](QDialog *dlg) {
        // These two properties are how a camera window hands over its result: the tag says a shot
        // was taken and ShotFile gives its path. The sheet reads them after the dialog is
        // accepted.
        dlg->setProperty("Label1(13).Tag", QStringLiteral("高拍图"));
        dlg->setProperty("ShotFile", shot);
        return int(QDialog::Accepted);
    };
    open();
    EXPECT_TRUE(w->Label1[13]->isVisible());
    w->Label1[13]->click();
    platform::UnregisterDialog(CameraWindowName);
    frm报销单附件::cameraAvailable() = [] { return false; };
    EXPECT_EQ(w->MSFlexGrid3->count(), 1);
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(d.scalar(QStringLiteral("SELECT J图片 FROM 报销附件图片")).toByteArray(), "JPEG"));
    // 1280 × 720 is limited by its width: 720 × 1024 / 1280 = 576.
    EXPECT_EQ(stored.size(), QSize(1024, 576));
}

TEST_F(AttachmentWindowTest, AllocationPanelCoversTheRecords)
{
    d.exec(QStringLiteral("INSERT INTO 分摊单表 (分摊单编号, 报销单ID, 分摊方式, 分摊说明, 分摊摘要) VALUES ('FT-1', ?, '按比例分摊', '说明', '摘要')"),
           {claim});
    d.exec(QStringLiteral("INSERT INTO 分摊单明细表 (分摊单编号, 部门编号, 分摊比例, 分摊金额, 分摊税额) VALUES ('FT-1', '0101', 60, 60, 6)"));
    open(QStringLiteral("审批"), true);
    EXPECT_TRUE(w->Frame2->isVisible());
    EXPECT_EQ(w->Text2->text(), QStringLiteral("说明"));
    ASSERT_EQ(w->MSFlexGrid2->rowCount(), 1);
    // The allocation row stores just the number 0101; the sheet has to look up the department's
    // name and put it behind the number.
    EXPECT_EQ(w->MSFlexGrid2->item(0, 1)->text(), QStringLiteral("0101 行政部"));
    EXPECT_EQ(w->MSFlexGrid2->item(0, 3)->text(), QStringLiteral("60.00"));
    w->Command7->click();
    EXPECT_FALSE(w->isVisible());
}

// 查看 on an allocation file writes its copy through the one writer of
// stored files: a write killed on its way leaves the earlier copy whole
// (never an empty or short file), or the new one whole.
TEST_F(AttachmentWindowTest, AKilledAllocationFileWriteLeavesTheEarlierCopyWhole)
{
    // 24 MiB keeps the write going long enough for a kill to land in the middle of it. The
    // repeating alphabet makes the content differ from a block of zeros of the same length.
    QByteArray stored(24 << 20, '\0');
    for (qsizetype i = 0; i < stored.size(); ++i)
        stored[i] = char('a' + i % 26);
    d.exec(QStringLiteral("INSERT INTO 分摊单表 (分摊单编号, 报销单ID, 分摊方式, 分摊说明, 分摊摘要) VALUES ('FT-1', ?, '按比例分摊', '说明', '摘要')"),
           {claim});
    d.exec(QStringLiteral("INSERT INTO 分摊单表附件 (分摊单编号, 附件类型, 附件文件名, 附件, 报销单ID) VALUES ('FT-1', '合同', '分摊依据.pdf', ?, ?)"),
           {stored, claim});
    open(QStringLiteral("审批"), true);
    ASSERT_EQ(w->MSFlexGrid4->rowCount(), 1);
    ASSERT_EQ(w->MSFlexGrid4->item(0, 2)->text(), QStringLiteral("分摊依据.pdf"));
    const QString folder = platform::workFolder(QStringLiteral("附件"));
    const QString copy = QDir(folder).filePath(QStringLiteral("分摊依据.pdf"));
    const QByteArray earlier("the copy an earlier 查看 wrote");
    int earlierKept = 0;
    // When a kill lands is a matter of timing, so there are several attempts. Each starts from the
    // short earlier copy again, since an attempt that got through has left the full 24 MiB there.
    for (int attempt = 0; attempt < 6; ++attempt) {
        SCOPED_TRACE(attempt);
        QFile there(copy);
        ASSERT_TRUE(there.open(QIODevice::WriteOnly | QIODevice::Truncate));
        there.write(earlier);
        there.close();
        const bool killed = testsupport::KillWhileWriting(folder, [&] { Q_EMIT w->MSFlexGrid4->cellClicked(0, 5); });
        ASSERT_TRUE(there.open(QIODevice::ReadOnly));
        const QByteArray now = there.readAll();
        there.close();
        EXPECT_TRUE(now == earlier || now == stored) << now.size() << " bytes: " << (killed ? "killed" : "not killed");
        // Counts just the attempts that were killed and kept the earlier copy. Without the check
        // on this count, a run in which no kill landed in time would pass and prove nothing.
        earlierKept += killed && now == earlier;
    }
    EXPECT_GT(earlierKept, 0) << "no write was killed on its way";
    // Once written whole, the copy is what was stored, and it is opened.
    Q_EMIT w->MSFlexGrid4->cellClicked(0, 5);
    QFile written(copy);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), stored);
    EXPECT_EQ(dialogs.shellOpened.value(0), copy);
}

// 查看 on an allocation file whose name is longer than the disk holds (300
// bytes of UTF-8) says so as every stored file does, and writes and opens
// nothing.
TEST_F(AttachmentWindowTest, AnAllocationFileWhoseNameIsTooLongIsSaid)
{
    d.exec(QStringLiteral("INSERT INTO 分摊单表 (分摊单编号, 报销单ID, 分摊方式, 分摊说明, 分摊摘要) VALUES ('FT-1', ?, '按比例分摊', '说明', '摘要')"),
           {claim});
    // The name has 104 characters but takes 100 × 3 + 4 = 304 bytes, so a limit counted in
    // characters would let it through.
    const QString name = QString(100, QChar(0x5206)) + QStringLiteral(".pdf");
    d.exec(QStringLiteral("INSERT INTO 分摊单表附件 (分摊单编号, 附件类型, 附件文件名, 附件, 报销单ID) VALUES ('FT-1', '合同', ?, ?, ?)"),
           {name, QByteArray("stored"), claim});
    open(QStringLiteral("审批"), true);
    ASSERT_EQ(w->MSFlexGrid4->rowCount(), 1);
    const QDir folder(platform::workFolder(QStringLiteral("附件")));
    // Hidden files are listed as well, so a temporary file left behind by the refused write would
    // show up in the comparison.
    const QStringList before = folder.entryList(QDir::Files | QDir::Hidden);
    dialogs.clear();
    Q_EMIT w->MSFlexGrid4->cellClicked(0, 5);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("文件名过长，本机无法保存该文件。")});
    EXPECT_TRUE(dialogs.shellOpened.isEmpty());
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), before);
}

TEST_F(AttachmentWindowTest, RegisteredUnderItsName)
{
    RegisterAttachmentScreens();
    EXPECT_TRUE(platform::HasDialog(AttachmentSheetName));
    EXPECT_TRUE(platform::HasDialog(QStringLiteral("frm报销财务科目浏览")));
    EXPECT_TRUE(platform::HasDialog(QStringLiteral("frm财务科目浏览")));
    record(QStringLiteral("7"), 1);
    QString counter;
    dialogs.onExec = [&](QDialog *dlg) {
        dlg->show(); // as exec() does
        // Read inside the callback, while the dialog is certain to exist. The cast relies on
        // AttachmentSheetName being registered for this window type.
        counter = static_cast<frm报销单附件 *>(dlg)->labCount->text();
        return int(QDialog::Rejected);
    };
    // No claim number is passed, so the sheet has to find its record through the line's number
    // alone.
    platform::ExecRegisteredDialog(AttachmentSheetName, {{QStringLiteral("Tag"), QStringLiteral("审核")},
                                                         {QStringLiteral("Command1.Tag"), QString::number(line)}});
    EXPECT_EQ(counter, QStringLiteral("第 1 份  共 1 份  票据张数合计：1"));
}

} // namespace

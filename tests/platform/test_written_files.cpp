// Files the program writes for the user (printed PDFs, bank files) go to the
// documents folder and are never handed over silently; message boxes show
// their whole title.
#include "platform/storedfile.h"
#include "platform/ui.h"
#include "scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class WrittenFiles : public ::testing::Test {
protected:
    void SetUp() override { QStandardPaths::setTestModeEnabled(true); }
    void TearDown() override
    {
        QDir(platform::DocumentsFolder()).removeRecursively();
        QStandardPaths::setTestModeEnabled(false);
    }
    ScriptedDialogs dialogs;
};

TEST_F(WrittenFiles, NewFilesGoToTheDocumentsFolderUnderNamesNotTaken)
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(platform::DocumentsFolder(), docs);
    EXPECT_TRUE(QDir(docs).exists());
    const QString first = platform::NewDocumentPath(QStringLiteral("审批结果.pdf"));
    EXPECT_EQ(first, QDir(docs).filePath(QStringLiteral("审批结果.pdf")));
    QFile(first).open(QIODevice::WriteOnly);
    const QString second = platform::NewDocumentPath(QStringLiteral("审批结果.pdf"));
    EXPECT_EQ(second, QDir(docs).filePath(QStringLiteral("审批结果 (2).pdf")));
    // Save dialogs start there; a path with its own folder stays.
    EXPECT_EQ(platform::InDocumentsFolder(QStringLiteral("凭证.pdf")), QDir(docs).filePath(QStringLiteral("凭证.pdf")));
    EXPECT_EQ(platform::InDocumentsFolder(QStringLiteral("/tmp/x.pdf")), QStringLiteral("/tmp/x.pdf"));
}

TEST_F(WrittenFiles, AFileNoOpenerTakesIsNamedInAMessage)
{
    const QString path = platform::NewDocumentPath(QStringLiteral("正文.pdf"));
    dialogs.shellOpenResult = true;
    platform::OpenWrittenFile(path);
    EXPECT_EQ(dialogs.shellOpened, QStringList{path});
    EXPECT_TRUE(dialogs.messages.isEmpty());

    dialogs.shellOpenResult = false;
    platform::OpenWrittenFile(path);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.lastText().contains(QDir::toNativeSeparators(path))) << dialogs.lastText().toStdString();
    EXPECT_EQ(dialogs.lastText(), platform::WrittenFileText(path));
}

TEST(MessageBoxTitle, TheBoxIsWideEnoughForItsTitle)
{
    for (const QString &title : {QStringLiteral("系统提示"), QStringLiteral("Quillam2008版")}) {
        QMessageBox box;
        box.setWindowTitle(title);
        box.setText(QStringLiteral("是"));
        box.addButton(QMessageBox::Ok);
        ui::FitTitle(box);
        box.show();
        QFont bold = box.font();
        bold.setBold(true);
        EXPECT_GE(box.width(), QFontMetrics(bold).horizontalAdvance(title) + 100) << title.toStdString();
    }
}

} // namespace

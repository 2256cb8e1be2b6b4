// Files the program writes for the user (printed PDFs, bank files) go to the
// documents folder and are never handed over silently; message boxes show
// their whole title.
#include "platform/storedfile.h"
#include "platform/ui.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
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

// A stored file (an attachment's copy) that no program takes is named in a
// message, in the caller's words where it has its own.
TEST_F(WrittenFiles, AStoredFileNoProgramTakesIsNamedInAMessage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("报价单.xls"));
    QFile(path).open(QIODevice::WriteOnly);
    dialogs.shellOpenResult = false;
    EXPECT_FALSE(platform::OpenStoredFile(path));
    EXPECT_EQ(dialogs.shellOpened, QStringList{path});
    EXPECT_EQ(dialogs.texts(), QStringList{platform::StoredFileText(path)});
    EXPECT_TRUE(dialogs.lastText().contains(QDir::toNativeSeparators(path)));

    dialogs.clear();
    EXPECT_FALSE(platform::OpenStoredFile(path, QStringLiteral("系统提示"), QStringLiteral("浏览失败！\n") + path));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("浏览失败！\n") + path);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("系统提示"));

    dialogs.clear();
    dialogs.shellOpenResult = true;
    EXPECT_TRUE(platform::OpenStoredFile(path));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The real save dialog of the seam starts in the documents folder when its
// caller names no folder, and proposes a bare name there; the printer
// dialog proposes its "print to file" name there too.
TEST_F(WrittenFiles, TheProgramsSaveAndPrinterDialogsStartInTheDocumentsFolder)
{
    ui::QtDialogs real;
    ui::setDialogs(&real);
    const QString docs = QDir(platform::DocumentsFolder()).canonicalPath();
    QStringList seen;
    const auto answerFileDialog = [&] {
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            seen << (box ? QDir(box->directory()).canonicalPath() : QStringLiteral("no file dialog"));
            if (box)
                box->reject();
        });
    };
    for (const QString &dir : {QString(), QStringLiteral("凭证.pdf")}) {
        answerFileDialog();
        EXPECT_TRUE(real.saveFile(QStringLiteral("保存"), dir, QStringLiteral("PDF (*.pdf)")).isEmpty());
    }
    EXPECT_EQ(seen, (QStringList{docs, docs}));

    const QString working = QDir::currentPath();
    QString proposed;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (auto *file = box ? box->findChild<QLineEdit *>(QStringLiteral("filename")) : nullptr)
            proposed = file->text();
        if (box)
            box->reject();
    });
    QPrinter printer;
    EXPECT_FALSE(real.choosePrinter(&printer));
    EXPECT_TRUE(QDir::cleanPath(proposed).startsWith(docs)) << proposed.toStdString();
    EXPECT_EQ(QDir::currentPath(), working);
    ui::setDialogs(&dialogs);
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

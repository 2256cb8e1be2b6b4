// Files the program writes for the user (printed PDFs, bank files) go to the
// documents folder and are never handed over silently; message boxes show
// their whole title.
#include "platform/programlocale.h"
#include "platform/pdftext.h"
#include "platform/storedfile.h"
#include "platform/ui.h"
#include "body_test_util.h"
#include "file_dialog_probe.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>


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

// The real open, several-files and folder dialogs start in the documents
// folder too, unless the caller names one; every file dialog shows its
// dates in the program's language, whatever the system's LANG.
TEST_F(WrittenFiles, TheProgramsOpenDialogsStartInTheDocumentsFolderAndShowChineseDates)
{
    ui::QtDialogs real;
    ui::setDialogs(&real);
    const QString docs = QDir(platform::DocumentsFolder()).canonicalPath();
    const QString file = QDir(docs).filePath(QStringLiteral("报价单.pdf"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QDateTime modified(QDate(2024, 12, 17), QTime(10, 30));
    ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    f.close();
    const QString shown = platform::ProgramLocale().toString(modified, QLocale::ShortFormat);
    QTemporaryDir own;
    const QString ownFolder = QDir(own.path()).canonicalPath();

    const QList<std::function<void()>> opens = {
        [&] { EXPECT_TRUE(real.openFile(QStringLiteral("打开"), QString(), QStringLiteral("所有文件 (*)")).isEmpty()); },
        [&] { EXPECT_TRUE(real.openFiles(QStringLiteral("打开"), QString(), QStringLiteral("所有文件 (*)")).isEmpty()); },
        [&] { EXPECT_TRUE(real.saveFile(QStringLiteral("保存"), QString(), QStringLiteral("所有文件 (*)")).isEmpty()); },
    };
    for (const auto &open : opens) {
        FileDialogSeen seen;
        ProbeNextFileDialog(seen, QStringLiteral("报价单.pdf"));
        open();
        EXPECT_EQ(seen.folder, docs);
        EXPECT_EQ(seen.date, shown) << "not " << QLocale::c().toString(modified, QLocale::ShortFormat).toStdString();
    }
    FileDialogSeen folder;
    ProbeNextFileDialog(folder);
    EXPECT_TRUE(real.chooseFolder(QStringLiteral("选择文件夹"), QString()).isEmpty());
    EXPECT_EQ(folder.folder, docs);
    FileDialogSeen callersOwn;
    ProbeNextFileDialog(callersOwn);
    EXPECT_TRUE(real.openFile(QStringLiteral("打开"), own.path(), QString()).isEmpty());
    EXPECT_EQ(callersOwn.folder, ownFolder);
    ui::setDialogs(&dialogs);
}

// A file the program writes in a kind of its own is named as that kind: the
// chosen filter entry's extension unless the name ends in one the filter offers.
TEST(KindExtension, ANameTakesTheChosenKindsExtension)
{
    const QString filter = QStringLiteral("WORD Flie (*.docx *.doc);;RTF 文档 (*.rtf);;All flie (*.*)");
    const QString word = filter.section(QStringLiteral(";;"), 0, 0), rtf = filter.section(QStringLiteral(";;"), 1, 1),
                  all = filter.section(QStringLiteral(";;"), 2, 2);
    const struct {
        const char *typed;
        QString entry;
        const char *named;
    } cases[] = {
        {"/d/yijian", word, "/d/yijian.docx"},   {"/d/yijian", rtf, "/d/yijian.rtf"},
        {"/d/yijian", all, "/d/yijian.docx"},    {"/d/yijian.DOCX", rtf, "/d/yijian.DOCX"},
        {"/d/yijian.doc", word, "/d/yijian.doc"}, {"/d/意见.rtf", word, "/d/意见.rtf"},
        {"/d/notes.txt", all, "/d/notes.txt"},   {"/d/v1.2 意见", word, "/d/v1.2 意见.docx"},
        {"/d/yijian.", word, "/d/yijian.docx"},  {"/d/yijian..", rtf, "/d/yijian.rtf"},
        {"/d/yijian.", all, "/d/yijian.docx"},   {"/d/意见.rtf.", word, "/d/意见.rtf"},
        {"", word, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ui::WithKindExtension(QString::fromUtf8(c.typed), c.entry, filter), QString::fromUtf8(c.named))
            << c.typed << " | " << c.entry.toStdString();
    EXPECT_EQ(ui::WithKindExtension(QStringLiteral("/d/凭证"), QStringLiteral("PDF (*.pdf)"), QStringLiteral("PDF (*.pdf)")),
              QStringLiteral("/d/凭证.pdf"));
    EXPECT_EQ(ui::WithKindExtension(QStringLiteral("/d/附件"), QStringLiteral("所有文件 (*)"), QStringLiteral("所有文件 (*)")),
              QStringLiteral("/d/附件"));

    // Through the seam: a dialog that cannot say which entry was chosen
    // counts the first; a cancelled one gives no name.
    ScriptedDialogs dialogs;
    dialogs.files = {QStringLiteral("/d/yijian")};
    EXPECT_EQ(ui::SaveFileOfKind(QString(), QString(), filter), QStringLiteral("/d/yijian.docx"));
    EXPECT_TRUE(ui::SaveFileOfKind(QString(), QString(), filter).isEmpty());
}

// A completed name that is a file already is not replaced unasked: the dialog
// only saw the name as typed. No goes back to the dialog at the completed
// name; a name the dialog saw whole, or one that is free, is not asked about.
TEST(KindExtension, ACompletedNameOfAnExistingFileIsAskedAbout)
{
    QTemporaryDir dir;
    const auto at = [&](const char *name) { return name[0] ? dir.filePath(QString::fromUtf8(name)) : QString(); };
    QFile existing(at("yijian.docx"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    const QString filter = QStringLiteral("WORD Flie (*.docx *.doc);;RTF 文档 (*.rtf)");
    const struct {
        std::vector<const char *> typed; // each dialog's answer
        QList<int> answers;              // to the questions; none: the default button
        ui::ExistingFile existing;
        const char *named;
        int questions;
    } cases[] = {
        {{"yijian"}, {ui::vbYes}, ui::ExistingFile::AskToReplace, "yijian.docx", 1},
        {{"yijian"}, {}, ui::ExistingFile::AskToReplace, "", 1},
        {{"yijian", "yijian2"}, {ui::vbNo}, ui::ExistingFile::AskToReplace, "yijian2.docx", 1},
        {{"yijian."}, {ui::vbNo}, ui::ExistingFile::AskToReplace, "", 1},
        {{"yijian.docx"}, {}, ui::ExistingFile::AskToReplace, "yijian.docx", 0},
        {{"yijian3"}, {}, ui::ExistingFile::AskToReplace, "yijian3.docx", 0},
        {{"yijian"}, {}, ui::ExistingFile::CallerAsks, "yijian.docx", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.front());
        ScriptedDialogs dialogs;
        for (const char *typed : c.typed)
            dialogs.files << at(typed);
        dialogs.answers = c.answers;
        EXPECT_EQ(ui::SaveFileOfKind(QStringLiteral("导出"), dir.path(), filter, c.existing), at(c.named));
        ASSERT_EQ(dialogs.messages.size(), c.questions);
        if (c.questions == 0)
            continue;
        const ui::Message &asked = dialogs.messages[0];
        EXPECT_EQ(asked.text, QStringLiteral("“yijian.docx”已存在。\n要替换它吗？"));
        EXPECT_EQ(asked.title, QStringLiteral("导出"));
        EXPECT_EQ(asked.buttons(), ui::vbYesNo);
        EXPECT_EQ(asked.icon(), ui::Icon::Exclamation);
        EXPECT_TRUE(asked.flags & ui::vbDefaultButton2) << "No is the default";
        // Yes hands the name back; No opens the dialog again at it.
        const QList<QStringList> opened = {{QStringLiteral("导出"), dir.path()}, {QStringLiteral("导出"), at("yijian.docx")}};
        EXPECT_EQ(dialogs.saveDialogs, c.answers.value(0, ui::vbNo) == ui::vbYes ? opened.mid(0, 1) : opened);
    }
}

// The replace question on the program's real message box: No is its
// default, so Enter keeps the file; Yes must be chosen.
TEST_F(WrittenFiles, EnterOnTheRealReplaceQuestionAnswersNo)
{
    ui::QtDialogs real;
    ui::setDialogs(&real);
    const QString path = QStringLiteral("/d/yijian.docx");
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QString asked;
        QTimer::singleShot(0, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                asked = box->text();
                QTest::keyClick(box, Qt::Key(key));
            }
        });
        EXPECT_FALSE(ui::AskToReplace(path, QStringLiteral("下载"))) << key;
        EXPECT_EQ(asked, ui::ReplaceFileQuestion(path)) << key;
    }
    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(ui::AskToReplace(path, QStringLiteral("下载")));
    ui::setDialogs(&dialogs);
}

// A print with no printer goes to the PDF the user names, proposed in the
// documents folder; cancelled, the printer stays as it was.
TEST_F(WrittenFiles, APrintsPdfIsNamedAsAPdf)
{
    QPrinter printer;
    const QString earlier = QDir(platform::DocumentsFolder()).filePath(QStringLiteral("上次.pdf"));
    printer.setOutputFileName(earlier);
    EXPECT_FALSE(ui::AskPdfFile(printer, QStringLiteral("打印到PDF文件"), QStringLiteral("凭证.pdf")));
    EXPECT_EQ(printer.outputFileName(), earlier);
    const QString bare = QDir(platform::DocumentsFolder()).filePath(QStringLiteral("凭证二"));
    dialogs.files = {bare};
    EXPECT_TRUE(ui::AskPdfFile(printer, QStringLiteral("打印到PDF文件"), QStringLiteral("凭证.pdf")));
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), bare + QStringLiteral(".pdf"));
    EXPECT_EQ(dialogs.saveDialogs,
              (QList<QStringList>{{QStringLiteral("打印到PDF文件"), platform::InDocumentsFolder(QStringLiteral("凭证.pdf"))},
                                  {QStringLiteral("打印到PDF文件"), platform::InDocumentsFolder(QStringLiteral("凭证.pdf"))}}));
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

namespace {

bool holdsRadicals(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF; });
}

} // namespace

// A print to a file is handed over, or named where nothing opens it, only
// once it wrote the file: a job that drew nothing wrote none, and nothing
// is said saved.
TEST(PrintedPdfs, OnlyAWrittenFileIsHandedOverOrSaidSaved)
{
    QTemporaryDir dir;
    for (const bool drawn : {false, true}) {
        SCOPED_TRACE(drawn ? "drawn" : "nothing drawn");
        const QString pdf = dir.filePath(drawn ? QStringLiteral("drawn.pdf") : QStringLiteral("empty.pdf"));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        if (drawn) {
            QPainter p(&printer);
            p.drawText(QPointF(100, 200), QStringLiteral("Voucher"));
        }
        ScriptedDialogs dialogs;
        dialogs.shellOpenResult = false;
        platform::OpenPrintedFile(printer);
        EXPECT_EQ(QFile::exists(pdf), drawn);
        EXPECT_EQ(dialogs.shellOpened, drawn ? QStringList{pdf} : QStringList());
        EXPECT_EQ(dialogs.texts(), drawn ? QStringList{platform::WrittenFileText(pdf)} : QStringList());
    }
}

// A printed PDF's text reads as the characters drawn (the CJK face gives
// 行, 日 and 角 the glyphs of their radicals ⾏, ⽇ and ⻆ too): "银行" and
// "报销日期" are found in it once the print is handed over, and mending it
// again changes nothing a reader sees; a PDF without such glyphs is left as
// written.
TEST(PrintedPdfs, ReadAsTheCharactersDrawn)
{
    QTemporaryDir dir;
    const struct Case {
        const char *name, *text;
        bool mended;
    } cases[] = {
        {"ideographs sharing their radicals' glyphs", "银行 报销日期 方式 一 二 高 伍角 人民币 长", true},
        {"letters only", "Voucher", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = dir.filePath(QString::fromLatin1(c.name).replace(u' ', u'_') + QStringLiteral(".pdf"));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        {
            QPainter p(&printer);
            QFont f(QStringLiteral("Noto Sans CJK SC"));
            f.setPointSize(14);
            p.setFont(f);
            p.drawText(QPointF(100, 200), QString::fromUtf8(c.text));
        }
        QFile written(pdf);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray before = written.readAll();
        written.close();
        if (c.mended) {
            ASSERT_TRUE(holdsRadicals(bodytest::pdfText(pdf))) << "the face no longer shares the glyphs: " << bodytest::pdfText(pdf).toStdString();
        }
        ScriptedDialogs dialogs;
        platform::OpenPrintedFile(printer);
        const QString text = bodytest::pdfText(pdf);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.text).section(u' ', 0, 0))) << text.toStdString();
        EXPECT_TRUE(text.simplified().contains(QString::fromUtf8(c.text))) << text.toStdString();
        EXPECT_FALSE(holdsRadicals(text)) << text.toStdString();
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray after = written.readAll();
        written.close();
        EXPECT_TRUE(after.startsWith(before)) << "the bytes written stay";
        EXPECT_EQ(after.size() > before.size(), c.mended);
        // Once more: the text reads the same.
        EXPECT_TRUE(platform::MendPdfText(pdf));
        EXPECT_EQ(bodytest::pdfText(pdf), text);
    }
}

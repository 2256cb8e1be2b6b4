// frm打印控制 as the evaluation-scheme window opens it: a demo user of the
// general manager's office, the demo formats, printing to PDF.
#include "app/demo.h"
#include "app/fullschema.h"
#include "common/db.h"
#include "common/typedquery.h"
#include "lost_session.h"
#include "menu_session.h"
#include "platform/dialogregistry.h"
#include "platform/storedfile.h"
#include "printing/program_printer.h"
#include "printing/ui/print_dialog.h"
#include "printing/ui/printing_screens.h"
#include "scripted_dialogs.h"
#include "prepared.h"
#include "replace_question.h"
#include "testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using printing::frm打印控制;

namespace {

// Drives the print dialog as a user would and checks the PDF files it writes by reading them back
// with pdfinfo and pdftotext. The fixture logs in on the demo data and points the program's shared
// printer at a file in a temporary folder; open then runs a test's body on the shown dialog and
// returns the dialog's result. The shared printer outlives each dialog, so its file name and
// orientation carry over from one open to the next. Tests about the save dialog therefore clear
// the file name that SetUp gave before they print.
int PdfPageCount(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    p.waitForFinished(30000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // The label is six characters long, so "Pages:   3" leaves "   3", which is trimmed and read
    // as 3.
    for (const QString &line : out.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    // Reached when the tool did not run or printed no page line, for instance because the PDF is
    // missing; no expected page count equals -1.
    return -1;
}

// The "-" sends the text to standard output. PDF text can come back with compatibility forms of
// characters, which NFKC folds into the ordinary ones so that contains finds them. The expected
// strings are not folded, so one holding full-width letters or punctuation would not be found.
QString PdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// The printer dialog of the seam, answered by a function that plays the user.
class PrinterDialogs : public ScriptedDialogs {
public:
    // While this is empty, choosePrinter answers with the base class's printerAccepted. A function
    // set here may change the printer in place, as a user would in the real dialog.
    std::function<bool(QPrinter *)> onPrinter;
    bool choosePrinter(QPrinter *printer) override { return onPrinter ? onPrinter(printer) : printerAccepted; }
};

class PrintDialogTest : public ::testing::Test {
protected:
    // Declared before d, so that db::main() is called after the demo database has been set up.
    testsupport::TestDatabase tdb{testsupport::DemoData()};
    db::Db d = db::main();
    PrinterDialogs dialogs;
    testsupport::MenuSession session;
    QTemporaryDir dir;
    QString pdf;

    void SetUp() override
    {
        // open finds the dialog by its registered name, so the screens are registered before a
        // test body runs.
        printing::RegisterPrintingScreens();
        // A failed login ends SetUp here, and gtest then skips the test body but still calls
        // TearDown.
        ASSERT_TRUE(session.login(QStringLiteral("1003")));
        pdf = dir.filePath(QStringLiteral("out.pdf"));
        QPrinter *printer = printing::ProgramPrinter();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        // An earlier test in the same process may have left the shared printer in landscape.
        printer->setPageOrientation(QPageLayout::Portrait);
    }
    void TearDown() override { session.end(); }

    QString schemeNumber(int row = 0)
    {
        // The fixed order makes row 0, 1 and 2 name the same schemes on each call. The row must be
        // below the number of schemes, as the result is indexed directly.
        return d.query(QStringLiteral("SELECT 体系编号 FROM 考评体系标识 ORDER BY 标识ID"))[row].str(QStringLiteral("体系编号"));
    }

    // Opens the dialog as the scheme window does and runs `body` on it.
    int open(const QVariantList &list1, const QVariantList &list2, const std::function<void(frm打印控制 *)> &body,
             const QString &tag = QStringLiteral("Frm考评体系设置"))
    {
        // Guards against a dialog that never ran: the expectations inside body would then be
        // skipped in silence, and the check after the call fails instead.
        bool shown = false;
        // Stands in for the modal loop: the body does its clicking here, and the value returned is
        // taken as the dialog's result.
        dialogs.onExec = [&](QDialog *dlg) {
            auto *w = dynamic_cast<frm打印控制 *>(dlg);
            EXPECT_TRUE(w);
            if (!w)
                return 0;
            shown = true;
            w->show();
            // Lets the show take effect before the body clicks on anything.
            QApplication::processEvents();
            body(w);
            // A dialog the body left open gives 0, which is also the value of QDialog::Rejected. A
            // test that must tell staying open from cancelling has to check isVisible within its
            // body.
            const int result = w->isVisible() ? 0 : w->result();
            w->hide();
            return result;
        };
        const int result = platform::ExecRegisteredDialog(
            QStringLiteral("frm打印控制"),
            {{QStringLiteral("Tag"), tag}, {QStringLiteral("List1"), list1}, {QStringLiteral("List2"), list2}});
        // The hook refers to this call's locals, so it must not stay set after they are gone.
        dialogs.onExec = nullptr;
        EXPECT_TRUE(shown);
        return result;
    }

    static QVariant byNumber(const QString &number)
    {
        // Packs the condition with its bound number into the variant form that List1 takes.
        return printing::ConditionValue({QStringLiteral("编号 = ?"), {number}});
    }

    static QStringList entries(QComboBox *c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }

    static void choose(frm打印控制 *w, const QString &name)
    {
        // The index is set in code and the click handler then called directly, as if the user had
        // picked the entry. A name that is not offered gives index -1, which leaves no format
        // chosen.
        w->Combo1->setCurrentIndex(w->Combo1->findText(name));
        w->Combo1_Click();
    }
};

TEST_F(PrintDialogTest, TheDemoUserPrintsASchemeCardInLandscapeAndTheOrientationStays)
{
    const QString number = schemeNumber();
    const QString name = d.query(QStringLiteral("SELECT 体系名称 FROM 考评体系标识 WHERE 体系编号 = ?"), {number})[0]
                             .str(QStringLiteral("体系名称"));
    // One document with a blank list condition: List1 and List2 each get one entry.
    const int result = open({byNumber(number)}, {QString()}, [&](frm打印控制 *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("打印控制"));
        EXPECT_EQ(w->Text1->text(), pdf);
        EXPECT_TRUE(w->Option1[0]->isChecked());
        // Two formats for this window and department, none chosen yet.
        EXPECT_EQ(entries(w->Combo1), (QStringList{QStringLiteral("考评体系一览"), QStringLiteral("考评体系卡片")}));
        EXPECT_EQ(w->Combo1->currentIndex(), -1);
        choose(w, QStringLiteral("考评体系卡片"));
        EXPECT_FALSE(w->elements().isEmpty());
        // Landscape is ticked after the format is chosen and before printing, so the print itself
        // must carry the orientation to the shared printer, which is checked after the dialog has
        // closed.
        QTest::mouseClick(w->Option1[1], Qt::LeftButton);
        QTest::mouseClick(w->Command2, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(dialogs.shellOpened, QStringList{pdf}) << "the file the printer set-up named is opened";
    EXPECT_EQ(PdfPageCount(pdf), 1);
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(name)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("考评体系卡片")));
    EXPECT_EQ(printing::ProgramPrinter()->pageLayout().orientation(), QPageLayout::Landscape);

    // Reopened later, 横向 is still ticked; 取消 prints nothing.
    QFile::remove(pdf);
    const int cancelled = open({byNumber(number)}, {QString()}, [&](frm打印控制 *w) {
        EXPECT_TRUE(w->Option1[1]->isChecked());
        choose(w, QStringLiteral("考评体系卡片"));
        QTest::mouseClick(w->Command3, Qt::LeftButton);
    });
    EXPECT_EQ(cancelled, QDialog::Rejected);
    // The first run's file was removed before this opening, so a file found here could only come
    // from the cancelled one.
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(printing::ProgramPrinter()->pageLayout().orientation(), QPageLayout::Landscape);
}

// On PostgreSQL the dialog opens the typed-query runner's connection in
// the background as it opens, and the print reads on that one; where the
// query role's settings changed in between, the print opens its own and the
// one opened ahead goes.
TEST_F(PrintDialogTest, TheDialogOpensTheQueryConnectionWhileTheUserChooses)
{
    if (!testsupport::usingPostgres())
        GTEST_SKIP() << "the SQLite runner reads the file it opens as the print begins";
    // A runner connection left from before would be counted as well; the test needs to start with
    // none.
    db::CloseTypedQueryConnection(d.connectionName());
    const QString number = schemeNumber();
    // The server's session list is read over a separate connection, so the probe does not use the
    // one the dialog works on. The count is limited to the current database, which keeps runners
    // on other databases out of it.
    db::Db second = tdb.openSecond();
    auto runnerSessions = [&] {
        return second
            .scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                                   " AND application_name LIKE 'tavrin typed query%'"))
            .toInt();
    };
    // Looks every 20 ms for up to 20 s, then once more, so that a change during the last sleep
    // still counts. It handles no Qt events meanwhile, so the connection must come up without the
    // help of this thread's event loop.
    auto waitFor = [](const std::function<bool()> &done) {
        const QDeadlineTimer patience(20000);
        while (!done() && !patience.hasExpired())
            QThread::msleep(20);
        return done();
    };
    // The round with kept settings goes first, because the password written in the other round is
    // not put back.
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "settings changed" : "settings kept");
        // The counter keeps running over the whole process, so only its growth within the round is
        // compared.
        const quint64 opened = db::TypedQueryConnectionsOpened();
        QFile::remove(pdf);
        const int result = open({byNumber(number)}, {QString()}, [&](frm打印控制 *w) {
            EXPECT_TRUE(waitFor([&] { return runnerSessions() == 1; })) << "opened before 打印 is pressed";
            // Written only after the session was seen, so the connection opened ahead certainly
            // used the earlier settings.
            if (changed)
                tdb.writeSettings({{QStringLiteral("DBConfig/QueryPWD"), QStringLiteral("another")}});
            choose(w, QStringLiteral("考评体系卡片"));
            QTest::mouseClick(w->Command2, Qt::LeftButton);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
        EXPECT_EQ(PdfPageCount(pdf), 1);
        // With kept settings the print uses the connection opened ahead, which makes 1. With
        // changed settings the print opens one more, which makes 2.
        EXPECT_EQ(db::TypedQueryConnectionsOpened() - opened, changed ? 2u : 1u);
        // One session is left in both rounds, since the outdated one is closed. The server may
        // list a closed session a moment longer, hence the wait.
        EXPECT_TRUE(waitFor([&] { return runnerSessions() == 1; })) << runnerSessions();
        // Lets the next round start without a session, as its own wait expects exactly one.
        db::CloseTypedQueryConnection(d.connectionName());
    }
}

// Printing to a file no printer set-up named: the save dialog starts in the
// documents folder, ".pdf" is added to a name typed without it, the file is
// handed to the desktop (named in a message where nothing opens it), and the
// next print asks again.
TEST_F(PrintDialogTest, PrintingToAFileAsksInTheDocumentsFolderAddsPdfAndOpensTheFile)
{
    QStandardPaths::setTestModeEnabled(true);
    QPrinter *printer = printing::ProgramPrinter();
    printer->setOutputFileName(QString());
    // Clearing the file name makes QPrinter fall back to its native format, so PDF has to be
    // chosen after that, not before.
    printer->setOutputFormat(QPrinter::PdfFormat);
    const QString number = schemeNumber();
    const QString typed = dir.filePath(QStringLiteral("体系卡片"));
    const QString second = dir.filePath(QStringLiteral("second.PDF"));
    // The first name has no suffix and gets one. The second ends in .PDF in capitals, which must
    // count as the suffix and not be given another.
    for (const QString &answer : {typed, second}) {
        dialogs.clear();
        // The desktop opens the first file and fails on the second, so the second round must show
        // the message that names the written file.
        dialogs.shellOpenResult = answer == typed;
        dialogs.files = {answer};
        const int result = open({byNumber(number)}, {QString()}, [&](frm打印控制 *w) {
            choose(w, QStringLiteral("考评体系卡片"));
            QTest::mouseClick(w->Command2, Qt::LeftButton);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        // In the second round this also proves that the name chosen in the first was not kept on
        // the printer; otherwise no dialog would be asked for.
        ASSERT_EQ(dialogs.saveDialogs.size(), 1);
        EXPECT_EQ(dialogs.saveDialogs[0], (QStringList{QStringLiteral("打印到文件"), platform::DocumentsFolder()}));
        const QString written = answer == typed ? typed + QStringLiteral(".pdf") : second;
        EXPECT_EQ(PdfPageCount(written), 1) << written.toStdString();
        EXPECT_EQ(dialogs.shellOpened, QStringList{written});
        EXPECT_EQ(dialogs.texts(), dialogs.shellOpenResult ? QStringList() : QStringList{platform::WrittenFileText(written)});
    }
    // The PDF went to the completed name alone; nothing was written under the bare one.
    EXPECT_FALSE(QFile::exists(typed));
    EXPECT_TRUE(printer->outputFileName().isEmpty());
    EXPECT_EQ(printer->outputFormat(), QPrinter::PdfFormat);
    QDir(platform::DocumentsFolder()).removeRecursively();
    QStandardPaths::setTestModeEnabled(false);
}

// Documents whose records are gone, and a format whose layout has no
// element (made outside the program), print nothing: the dialog says so in
// words and stays, no file is written nor said saved, and a format that
// cannot print asks for no file either.
TEST_F(PrintDialogTest, APrintWithNothingToPrintSaysSoAndWritesNothing)
{
    QStandardPaths::setTestModeEnabled(true);
    QPrinter *printer = printing::ProgramPrinter();
    // In the first case the format has elements, so the file is asked for before the missing
    // records are noticed. In the second the format itself cannot print, so the refusal comes
    // before the save dialog.
    const struct Case {
        const char *what;
        const char *layout; // a statement run first
        QString number;
        bool asked;
        QString said;
    } cases[] = {
        {"records gone", "", QStringLiteral("无此编号"), true, QStringLiteral("没有可打印的内容，未打印")},
        {"no layout",
         "DELETE FROM 自定义打印格式详细 WHERE 格式ID IN (SELECT ID FROM 自定义打印格式 WHERE 格式名称 = '考评体系卡片')",
         schemeNumber(), false, QStringLiteral("打印格式“考评体系卡片”没有设置任何打印内容，未打印")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The deletion lasts for the rest of the test, so the case without a layout has to come
        // after the one that still needs the elements.
        if (*c.layout)
            d.exec(QString::fromUtf8(c.layout));
        printer->setOutputFileName(QString());
        printer->setOutputFormat(QPrinter::PdfFormat);
        const QString typed = dir.filePath(QStringLiteral("空.pdf"));
        dialogs.clear();
        dialogs.files = {typed};
        bool stayed = false;
        open({byNumber(c.number)}, {QString()}, [&](frm打印控制 *w) {
            choose(w, QStringLiteral("考评体系卡片"));
            QTest::mouseClick(w->Command2, Qt::LeftButton);
            // Read between the two clicks: the cancel click that follows closes the dialog, and
            // the result of open could not tell the two apart.
            stayed = w->isVisible();
            QTest::mouseClick(w->Command3, Qt::LeftButton);
        });
        EXPECT_TRUE(stayed) << "the dialog stays for another format";
        EXPECT_EQ(dialogs.texts(), QStringList{c.said});
        EXPECT_EQ(dialogs.saveDialogs.size(), c.asked ? 1 : 0);
        // In the first case the user had already named this file, and still none may be left
        // behind.
        EXPECT_FALSE(QFile::exists(typed));
        EXPECT_TRUE(dialogs.shellOpened.isEmpty());
        EXPECT_TRUE(printer->outputFileName().isEmpty()) << "the next print asks again";
    }
    QDir(platform::DocumentsFolder()).removeRecursively();
    QStandardPaths::setTestModeEnabled(false);
}

// The server's clock unread (the database out of reach) stops the print
// before a file is asked for: the box says the lost connection's sentence
// alone, nothing is written or handed to the desktop, and the dialog stays
// for the print once the database is back.
TEST_F(PrintDialogTest, APrintWithoutTheServersClockStopsBeforeAnyFile)
{
    QStandardPaths::setTestModeEnabled(true);
    QPrinter *printer = printing::ProgramPrinter();
    printer->setOutputFileName(QString());
    printer->setOutputFormat(QPrinter::PdfFormat);
    const QString number = schemeNumber();
    const QString typed = dir.filePath(QStringLiteral("体系卡片.pdf"));
    dialogs.files = {typed};
    const int result = open({byNumber(number)}, {QString()}, [&](frm打印控制 *w) {
        choose(w, QStringLiteral("考评体系卡片"));
        // The connection is cut only after the format is chosen, since the choice loads the
        // format's elements.
        testsupport::LostDatabase lost(tdb, testsupport::Lost::Unreachable);
        dialogs.clear();
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        // Comparing the whole list also rules out a second message after the first.
        EXPECT_EQ(dialogs.texts(), QStringList{db::ConnectionLostText()});
        EXPECT_TRUE(dialogs.saveDialogs.isEmpty()) << "no file asked for";
        EXPECT_TRUE(dialogs.shellOpened.isEmpty());
        EXPECT_FALSE(QFile::exists(typed));
        EXPECT_TRUE(w->isVisible());
        // The same dialog then prints without the format being chosen again, which shows that the
        // failed try kept the choice.
        lost.restore();
        dialogs.clear();
        dialogs.files = {typed};
        QTest::mouseClick(w->Command2, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(PdfPageCount(typed), 1);
    QDir(platform::DocumentsFolder()).removeRecursively();
    QStandardPaths::setTestModeEnabled(false);
}

// A bare name whose completed name is a PDF already: the user is asked
// first. No leaves the earlier file and the print dialog stays; Yes prints
// over it and opens it.
TEST_F(PrintDialogTest, PrintingToAFileAsksBeforeReplacingAPdfOfTheCompletedName)
{
    QPrinter *printer = printing::ProgramPrinter();
    printer->setOutputFileName(QString());
    printer->setOutputFormat(QPrinter::PdfFormat);
    const QString number = schemeNumber();
    const int result = open({byNumber(number)}, {QString()}, [&](frm打印控制 *w) {
        choose(w, QStringLiteral("考评体系卡片"));
        // The helper is given the print click as a function to run for its answers. The visibility
        // check in it comes before each click, so a dialog that closed after a No would fail
        // there.
        testsupport::ExpectReplacedOnlyOnYes(dialogs, dir.filePath(QStringLiteral("体系卡片")), QStringLiteral("pdf"), "%PDF", [&] {
            EXPECT_TRUE(w->isVisible());
            QTest::mouseClick(w->Command2, Qt::LeftButton);
        });
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // A page count can only be read from a real PDF, so the file has been printed and not merely
    // kept or emptied.
    EXPECT_EQ(PdfPageCount(dir.filePath(QStringLiteral("体系卡片.pdf"))), 1);
    EXPECT_TRUE(printer->outputFileName().isEmpty());
}

TEST_F(PrintDialogTest, PrinterSetUpShowsTheChosenPrinterAndItsOrientation)
{
    const QString other = dir.filePath(QStringLiteral("other.pdf"));
    // Plays a user who picks another file and landscape and accepts. The pointer check makes sure
    // that the dialog hands over the shared printer itself, so the changes reach the later print.
    dialogs.onPrinter = [&](QPrinter *printer) {
        EXPECT_EQ(printer, printing::ProgramPrinter());
        printer->setOutputFileName(other);
        printer->setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    open({byNumber(schemeNumber())}, {QString()}, [&](frm打印控制 *w) {
        EXPECT_TRUE(w->Option1[0]->isChecked());
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        EXPECT_EQ(w->Text1->text(), other);
        // The orientation buttons must follow what the set-up changed; portrait was ticked when
        // the dialog opened.
        EXPECT_TRUE(w->Option1[1]->isChecked());
        choose(w, QStringLiteral("考评体系卡片"));
        QTest::mouseClick(w->Command2, Qt::LeftButton);
    });
    EXPECT_TRUE(QFile::exists(other));
    // The file named in SetUp must stay unwritten once the set-up names another.
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrintDialogTest, ASoleFormatIsPreselectedAndThreeDocumentsMakeOneJob)
{
    // The demo offers two formats for this window; with one gone, the other is the sole choice.
    d.exec(QStringLiteral("DELETE FROM 自定义打印格式 WHERE 格式名称 = '考评体系一览'"));
    // Formats of another department or another window are not offered.
    d.exec(QStringLiteral("INSERT INTO 自定义打印格式 (格式名称, 使用部门, 窗体名称, Sql) VALUES"
                          " ('别的部门', '1003 财务部', 'Frm考评体系设置', 'SELECT 1 AS x'),"
                          " ('别的窗口', '1001 总经理办公室', '考评体系设置', 'SELECT 1 AS x')"));
    QVariantList docs, lists;
    // The two lists run in step, so each document gets its own blank list condition.
    for (int i = 0; i < 3; ++i) {
        docs << byNumber(schemeNumber(i));
        lists << QString();
    }
    const int result = open(docs, lists, [&](frm打印控制 *w) {
        // The window name 考评体系设置 is a part of the tag Frm考评体系设置, so this also shows that being
        // contained in the tag is not enough for a format to be offered.
        EXPECT_EQ(entries(w->Combo1), QStringList{QStringLiteral("考评体系卡片")});
        // No choose call comes before this: the dialog itself must select the sole format and load
        // its elements.
        EXPECT_EQ(w->Combo1->currentIndex(), 0);
        EXPECT_FALSE(w->elements().isEmpty());
        EXPECT_EQ(w->List1->count(), 3);
        QTest::mouseClick(w->Command2, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // A card takes one page, so three documents in one job give three pages in the same file.
    // Separate jobs would each write to that file name anew.
    EXPECT_EQ(PdfPageCount(pdf), 3);
    const QString text = PdfText(pdf);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(text.contains(schemeNumber(i))) << i;
}

TEST_F(PrintDialogTest, PrintingWithoutAFormatOrWithAWritingQueryIsRefused)
{
    const int result = open({byNumber(schemeNumber())}, {QString()}, [&](frm打印控制 *w) {
        // Two formats are on offer here, so none is preselected and the click finds no choice.
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        EXPECT_TRUE(w->isVisible());
    });
    // The dialog was still open when the body ended, which open reports as 0.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("请选择打印格式")});
    EXPECT_FALSE(QFile::exists(pdf));

    dialogs.clear();
    // Counted beforehand, so that the check after the refused print shows that the stored DELETE
    // removed no one.
    const int users = d.scalar(QStringLiteral("SELECT COUNT(*) FROM 员工档案")).toInt();
    d.exec(QStringLiteral("UPDATE 自定义打印格式 SET Sql = 'DELETE FROM 员工档案' WHERE 格式名称 = '考评体系卡片'"));
    open({byNumber(schemeNumber())}, {QString()}, [&](frm打印控制 *w) {
        choose(w, QStringLiteral("考评体系卡片"));
        QTest::mouseClick(w->Command2, Qt::LeftButton);
    });
    // The refusal comes from the print, as the format can still be chosen with the writing query
    // in it.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("打印格式“考评体系卡片”的查询不能执行：不是查询语句")});
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 员工档案")).toInt(), users);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrintDialogTest, TheListFormatPrintsEverySchemeWithSerials)
{
    const int schemes = d.scalar(QStringLiteral("SELECT COUNT(*) FROM 考评体系标识")).toInt();
    open({byNumber(schemeNumber())}, {QString()}, [&](frm打印控制 *w) {
        choose(w, QStringLiteral("考评体系一览"));
        QTest::mouseClick(w->Command2, Qt::LeftButton);
    });
    const QString text = PdfText(pdf);
    // The count is padded with zeros to three digits: with 12 schemes the text must hold 012, the
    // serial of the last row.
    EXPECT_TRUE(text.contains(QStringLiteral("%1").arg(schemes, 3, 10, QLatin1Char('0')))) << text.toStdString();
    // The document names only the first scheme, yet the list must hold the numbers of all of them.
    for (int i = 0; i < schemes; ++i)
        EXPECT_TRUE(text.contains(schemeNumber(i))) << i;
}

TEST_F(PrintDialogTest, AQueryPastTheTimeOrRowLimitStopsWithItsMessageAndTheDialogPrintsOn)
{
    // Counts 1, 2, 3 and so on without a stopping condition, so only a limit can end a query that
    // reads all of it.
    const QString endless = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c)");
    // A head that counts without end (under a limit of 1 s); a list without
    // end under a head of one row (under a time limit far above what a
    // loaded machine takes).
    struct Case { QString name, sql, listSql, seconds, message; };
    // COUNT(*) has to read everything before its first row, so the first case can only hit the
    // time limit. In the second the head needs just one row and gets it at once, and the list
    // passes 1000 rows long before 600 seconds are over.
    const QList<Case> cases = {
        {QStringLiteral("无尽"), endless + QStringLiteral(" SELECT COUNT(*) AS v FROM c"), QString(), QStringLiteral("1"),
         QStringLiteral("打印格式“无尽”的查询运行超过 1 秒仍未完成，已停止")},
        {QStringLiteral("无尽列表"), endless + QStringLiteral(" SELECT x AS v FROM c"), endless + QStringLiteral(" SELECT x AS w FROM c"),
         QStringLiteral("600"), QStringLiteral("打印格式“无尽列表”的查询结果超过 1000 行，已停止")},
    };
    for (const Case &c : cases) {
        // A case without a list stores NULL as its list query and a list height of 0; the other
        // gets a height of 5.
        const qint64 id = d.insert(QStringLiteral("INSERT INTO 自定义打印格式 (格式名称, 使用部门, 窗体名称, Sql, LSql, 头部, 列表, 底部)"
                                                  " VALUES (?, '1001 总经理办公室', 'Frm考评体系设置', ?, ?, 20, ?, 0)"),
                                   {c.name, c.sql, c.listSql.isEmpty() ? QVariant() : QVariant(c.listSql), c.listSql.isEmpty() ? 0 : 5});
        // The content v is the column that the head queries return; the list element below uses w
        // in the same way, from the list query.
        d.exec(QStringLiteral("INSERT INTO 自定义打印格式详细 (格式ID, 类别, 名称, T, L, W, H, 字体, 字号, 内容)"
                              " VALUES (?, '字段', '数', 10, 10, 50, 0, 'SimSun', '11', 'v')"),
               {id});
        if (!c.listSql.isEmpty())
            d.exec(QStringLiteral("INSERT INTO 自定义打印格式详细 (格式ID, 类别, 名称, T, L, W, H, 字体, 字号, 内容)"
                                  " VALUES (?, '列表字段', '行', 1, 10, 50, 0, 'SimSun', '11', 'w')"),
                   {id});
    }
    const int result = open({QString()}, {QString()}, [&](frm打印控制 *w) {
        for (const Case &c : cases) {
            // The limits are written while the dialog is open, so they must be read for each print
            // and not once at opening.
            tdb.writeSettings({{QStringLiteral("DBConfig/QueryTimeout"), c.seconds}, {QStringLiteral("DBConfig/QueryMaxRows"), QStringLiteral("1000")}});
            choose(w, c.name);
            QTest::mouseClick(w->Command2, Qt::LeftButton);
            EXPECT_EQ(dialogs.lastText(), c.message);
            EXPECT_TRUE(w->isVisible());
            // Each message is cleared after its check, so the empty list at the end speaks for the
            // last print alone.
            dialogs.clear();
        }
        // The dialog goes on: another format prints.
        tdb.writeSettings({{QStringLiteral("DBConfig/QueryTimeout"), QStringLiteral("600")}});
        choose(w, QStringLiteral("考评体系一览"));
        QTest::mouseClick(w->Command2, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(PdfPageCount(pdf), 1);
}

TEST_F(PrintDialogTest, EveryStoredQueryOfTheDemoRuns)
{
    // Each format's head query gives its first row and its list query all
    // its rows, past the server's check of what they call, on either engine.
    const db::Rows formats = d.query(QStringLiteral("SELECT 格式名称, Sql, LSql FROM 自定义打印格式 ORDER BY ID"));
    // Without formats the loop would check nothing and the test would pass.
    ASSERT_FALSE(formats.isEmpty());
    for (const db::Row &f : formats) {
        for (const QString &column : {QStringLiteral("Sql"), QStringLiteral("LSql")}) {
            // A format may have no list query; a blank one is skipped, not run.
            const QString sql = f.str(column);
            if (sql.trimmed().isEmpty())
                continue;
            // An empty text means that the server's check has no objection. No values are bound,
            // so the stored queries must run without a document's condition.
            EXPECT_EQ(db::ServerCheckTypedQuery(d, sql, {}), QString()) << f.str(QStringLiteral("格式名称")).toStdString();
            int rows = 0;
            EXPECT_NO_THROW(db::RunTypedQuery(d, sql, {}, [&](const db::Row &) { ++rows; }, {-1, column == QLatin1String("Sql")}))
                << f.str(QStringLiteral("格式名称")).toStdString() << " " << column.toStdString();
            // A query that runs but finds nothing in the demo data would print an empty form, so
            // at least one row is required.
            EXPECT_GT(rows, 0) << f.str(QStringLiteral("格式名称")).toStdString() << " " << column.toStdString();
        }
    }
}

} // namespace

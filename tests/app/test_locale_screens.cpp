// The program speaks Chinese whatever the system's locale: this test program
// runs under LANG=C.UTF-8 (as a fresh Debian does; CMakeLists.txt sets it) and
// makes the program's default locale as the program does at start. Every
// screen a demo user opens from the menu then shows its dates, calendars and
// lists without a Latin month or weekday name.
#include "shell_fixture.h"

#include "app/areascreens.h"
#include "file_dialog_probe.h"
#include "menu_session.h"
#include "platform/programlocale.h"
#include "platform/storedfile.h"
#include "platform/ui.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLibraryInfo>
#include <QPushButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTextEdit>

namespace {

class LocaleScreensTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        app::RegisterAreaScreens();
    }
};

// The texts a user reads in `root`: captions, boxes, status lines, every
// cell and heading of its lists (dates as the list draws them).
QStringList ShownTexts(QWidget *root)
{
    QStringList out{root->windowTitle()};
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : std::as_const(widgets)) {
        if (auto *l = qobject_cast<QLabel *>(w))
            out << l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            out << b->text();
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            out << e->text();
        else if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
            out << s->text();
        else if (auto *t = qobject_cast<QTextEdit *>(w))
            out << t->toPlainText();
        else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
            out << p->toPlainText();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            out << g->title();
        else if (auto *st = qobject_cast<QStatusBar *>(w))
            out << st->currentMessage();
        else if (auto *tb = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < tb->count(); ++i)
                out << tb->tabText(i);
        if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
        if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->model()) {
            const QAbstractItemModel *m = v->model();
            auto *delegate = qobject_cast<QStyledItemDelegate *>(v->itemDelegate());
            for (int c = 0; c < m->columnCount(); ++c)
                out << m->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < qMin(m->rowCount(), 300); ++r)
                for (int c = 0; c < m->columnCount(); ++c) {
                    const QVariant value = m->index(r, c).data(Qt::DisplayRole);
                    out << (delegate ? delegate->displayText(value, v->locale()) : value.toString());
                }
        }
    }
    return out;
}

QStringList LatinDateNames(const QStringList &texts)
{
    static const QRegularExpression names(QStringLiteral(
        "\\b(January|February|March|April|May|June|July|August|September|October|November|December|"
        "Jan|Feb|Mar|Apr|Jun|Jul|Aug|Sep|Oct|Nov|Dec|"
        "Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday|Mon|Tue|Wed|Thu|Fri|Sat|Sun)\\b"));
    QStringList found;
    for (const QString &t : texts)
        if (names.match(t).hasMatch())
            found << t;
    return found;
}

TEST_F(LocaleScreensTest, EveryMenuScreenShowsDatesAndCalendarsInChineseUnderTheCLocale)
{
    // The system speaks C; the program's default is Chinese (China).
    ASSERT_EQ(QLocale::system().language(), QLocale::C) << "ctest runs this program with LANG=C.UTF-8";
    EXPECT_EQ(QLocale(), platform::ProgramLocale());
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);

    // The posts of the demo between them hold every menu item.
    const QStringList jobs = {"1004", "1021", "1012", "1014", "1003", "1015", "1016", "1005", "1001", "1030"};
    QSet<QString> seen;
    QStringList calendars;
    for (const QString &job : jobs) {
        testsupport::MenuSession s;
        ASSERT_TRUE(s.login(job)) << job.toStdString();
        for (const app::ScreenCommand &c : app::ScreenCommands()) {
            QAction *a = s.item(c.item);
            if (seen.contains(c.screen) || !a || !app::MenuEnabled(a))
                continue;
            seen.insert(c.screen);
            QWidget *screen = s.open(c.item);
            if (!screen)
                continue;
            QApplication::processEvents();
            const QStringList latin = LatinDateNames(ShownTexts(screen));
            EXPECT_TRUE(latin.isEmpty()) << c.item.toStdString() << " (" << job.toStdString()
                                         << "): " << latin.join(QLatin1Char('|')).toStdString();
            for (QCalendarWidget *cal : screen->findChildren<QCalendarWidget *>()) {
                calendars << c.item;
                EXPECT_EQ(cal->locale().language(), QLocale::Chinese) << c.item.toStdString();
            }
        }
        s.end();
    }
    // The menu's screens with calendars were among them (the work-log review).
    EXPECT_TRUE(calendars.contains(QStringLiteral("工作日志阅处"))) << calendars.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("frmQVT减免签报")));
}

// Qt's own texts speak the program's language too: the standard buttons,
// the file dialog's labels, and the sizes and dates of the files it lists.
TEST(QtTexts, QtsOwnDialogTextsAreChineseUnderTheCLocale)
{
    ASSERT_EQ(QLocale::system().language(), QLocale::C) << "ctest runs this program with LANG=C.UTF-8";
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(folder + QStringLiteral("/qtbase_zh_CN.qm")))
        GTEST_SKIP() << "Qt's translations are not installed (qt6-translations-l10n)";
    EXPECT_TRUE(platform::QtTranslationsLoaded());
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));

    // A file of 12 bytes in the documents folder, as the open dialog lists it.
    const QString name = QStringLiteral("十二字节.txt");
    QFile file(QDir(platform::DocumentsFolder()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("twelve bytes");
    file.close();
    ui::QtDialogs real;
    ui::setDialogs(&real);
    FileDialogSeen seen;
    ProbeNextFileDialog(seen, name);
    ui::dialogs().openFile(QStringLiteral("打开"), QString(), QStringLiteral("文本文件 (*.txt)"));
    ui::setDialogs(nullptr);
    file.remove();
    EXPECT_EQ(seen.size, QStringLiteral("12 字节"));
    EXPECT_EQ(seen.size, platform::ProgramLocale().formattedDataSize(12));
    EXPECT_FALSE(seen.date.isEmpty());
    EXPECT_TRUE(LatinDateNames({seen.date}).isEmpty()) << seen.date.toStdString();
}

} // namespace

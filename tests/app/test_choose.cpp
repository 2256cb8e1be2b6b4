// `tavrin --choose NAME [--context KEY=VALUE]…` without a picture: after the
// login (the login window or a launcher's session) the main window opens its
// desk and then the named window inside its MDI area, with the context given,
// working. The README's examples are run as written, each with its demo
// login; an unknown name or a window the post may not open is refused in
// words and the desk stays in front.
#include "shell_fixture.h"

#include "app/areascreens.h"
#include "app/choose.h"
#include "app/login.h"
#include "common/org.h"
#include "contracts/ui/attachment_window.h"
#include "menu_session.h"
#include "platform/dialogregistry.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>

#ifndef TAVRIN_SOURCE_DIR
#error "TAVRIN_SOURCE_DIR names the source tree"
#endif

namespace {

struct Example {
    QString line;
    QString name;
    QVariantMap context;
    QString job;
};

// The examples of the README's block of windows that no menu opens.
QList<Example> ReadmeExamples()
{
    QFile readme(QStringLiteral(TAVRIN_SOURCE_DIR "/README.md"));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype from = text.indexOf(QStringLiteral("The windows that no menu opens"));
    const qsizetype block = text.indexOf(QStringLiteral("```sh"), from);
    const qsizetype end = text.indexOf(QStringLiteral("```"), block + 5);
    if (from < 0 || block < 0 || end < 0)
        return {};
    const QRegularExpression shape(QStringLiteral("^tavrin --choose (\\S+)((?: --context \\S+=\\S+)*)\\s+# demo login (\\d+)$"));
    QList<Example> out;
    for (const QString &line : text.mid(block + 5, end - block - 5).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const auto m = shape.match(line.trimmed());
        Example e{line.trimmed(), m.captured(1), {}, m.captured(3)};
        for (const QString &pair : m.captured(2).split(QStringLiteral(" --context "), Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            e.context.insert(pair.left(eq).trimmed(), pair.mid(eq + 1).trimmed());
        }
        out << e;
    }
    return out;
}

class ChooseTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        app::RegisterAreaScreens();
    }
    void TearDown() override
    {
        app::takeStartChoice();
        ShellTest::TearDown();
    }

    // Logs in through the login window with a window chosen on the command
    // line; the choice runs once the main window's first activation is over.
    void logInChoosing(testsupport::MenuSession &s, const QString &job, const QString &name,
                       const QVariantMap &context = {})
    {
        app::setStartChoice({name, context});
        ASSERT_TRUE(s.login(job));
        QApplication::processEvents();
        QApplication::processEvents();
    }

    static QWidget *desk() { return platform::ScreenRegistry::instance().instanceOf(QStringLiteral("frmXZTavrin")); }
};

// The demo's legacy numbers carry the year they were drafted in.
QString DemoLegacyNumber(const db::Db &d, const QString &readmeNumber)
{
    const QString prefix = readmeNumber.section(QRegularExpression(QStringLiteral("\\d{4}-")), 0, 0);
    const auto rows = d.query(QStringLiteral("SELECT 文号字, 流水号 FROM 签报情况表 WHERE 文号字 LIKE ? ORDER BY 流水号"),
                              {prefix + QStringLiteral("%")});
    return rows.isEmpty() ? readmeNumber : rows[0].str(QStringLiteral("文号字")) + rows[0].str(QStringLiteral("流水号"));
}

TEST_F(ChooseTest, EveryReadmeExampleOpensItsWindowOverTheDeskAfterTheLogin)
{
    const QList<Example> examples = ReadmeExamples();
    QStringList names;
    for (const Example &e : examples) {
        ASSERT_FALSE(e.name.isEmpty()) << "not an example: " << e.line.toStdString();
        names << e.name;
    }
    // Every window that no menu opens has its example.
    EXPECT_EQ(names, (QStringList{QStringLiteral("frmQVT收费标准调整签报"), QStringLiteral("frmQVT产权变更签报"),
                                  QStringLiteral("frmQVT房屋性质变更签报"), QStringLiteral("frmQVT签报附件"),
                                  QStringLiteral("frm考核统计"), QStringLiteral("frmQVT签报信息汇总"),
                                  QStringLiteral("frmQVT签报查阅"), QStringLiteral("frm合同附件处理"),
                                  QStringLiteral("frm合同流转路径修改"), QStringLiteral("frm合同付款处理"),
                                  QStringLiteral("Frm工作日志查看关系设置")}));

    for (Example e : examples) {
        SCOPED_TRACE(e.line.toStdString());
        if (e.context.contains(QStringLiteral("签报文号")))
            e.context[QStringLiteral("签报文号")] = DemoLegacyNumber(d, e.context.value(QStringLiteral("签报文号")).toString());
        dialogs.clear();
        testsupport::MenuSession s;
        logInChoosing(s, e.job, e.name, e.context);
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        QWidget *w = s.activeScreen();
        ASSERT_TRUE(w);
        EXPECT_TRUE(desk()) << "the desk opens first";
        EXPECT_NE(w, desk());
        // Inside the main window's MDI area, in front.
        EXPECT_TRUE(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
        EXPECT_TRUE(w->isVisible());
        if (platform::ScreenRegistry::instance().contains(e.name)) {
            EXPECT_EQ(w, platform::ScreenRegistry::instance().instanceOf(e.name));
        }
        for (auto it = e.context.cbegin(); it != e.context.cend(); ++it)
            EXPECT_EQ(w->property(it.key().toUtf8().constData()).toString(), it.value().toString()) << it.key().toStdString();
        EXPECT_FALSE(app::takeStartChoice()) << "the choice runs once";
        s.end();
    }
}

// The contract's attachment window, opened by name, stores an uploaded file.
TEST_F(ChooseTest, TheChosenAttachmentWindowUploadsAFileForItsContract)
{
    QTemporaryDir files;
    const QString note = files.filePath(QStringLiteral("note.txt"));
    {
        QFile f(note);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("minutes");
    }
    testsupport::MenuSession s;
    logInChoosing(s, QStringLiteral("1021"), QStringLiteral("frm合同附件处理"),
                  {{QStringLiteral("合同编号"), QStringLiteral("HT-2025-001")}});
    auto *w = dynamic_cast<contracts::gui::frm合同附件处理 *>(s.activeScreen());
    ASSERT_TRUE(w);
    QTest::keyClicks(w->Text1, note);
    QTest::keyClicks(w->Text2, QStringLiteral("note"));
    w->Combo1->setEditText(QStringLiteral("txt"));
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("文件上传成功！"));
    const auto rows = d.query(QStringLiteral("SELECT 文件类型, CzyDH FROM 合同附件 WHERE 合同编号 = ? AND 文件名 = ?"),
                              {QStringLiteral("HT-2025-001"), QStringLiteral("note")});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].str(QStringLiteral("文件类型")), QStringLiteral("txt"));
    EXPECT_EQ(rows[0].str(QStringLiteral("CzyDH")), QStringLiteral("1021"));
}

// A launcher's session opens the chosen window too.
TEST_F(ChooseTest, ALaunchersSessionOpensTheChosenWindow)
{
    const auto posts = common::CurrentPostChoices(d, QStringLiteral("1021"));
    ASSERT_FALSE(posts.isEmpty());
    app::setProgramCommandLine(posts[0].sessionValues().join(QLatin1Char(',')));
    app::setStartChoice({QStringLiteral("frm考核统计"), {}});
    auto *login = new app::frmLogin;
    login->setAttribute(Qt::WA_DeleteOnClose);
    ASSERT_TRUE(login->sessionStarted());
    QApplication::processEvents();
    QApplication::processEvents();
    app::MDIForm1 *main = app::MDIForm1::instance();
    ASSERT_TRUE(main);
    QMdiSubWindow *sub = main->mdiArea()->activeSubWindow();
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->widget(), platform::ScreenRegistry::instance().instanceOf(QStringLiteral("frm考核统计")));
    EXPECT_TRUE(desk());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
}

// A name the program does not know, or a window whose menu item the post
// is not granted, is refused in words; the desk stays in front.
TEST_F(ChooseTest, UnknownNamesAndWindowsThePostMayNotOpenAreRefusedAndTheDeskStays)
{
    const struct {
        const char *name;
        QString (*text)(const QString &);
    } cases[] = {
        {"frm没有这个窗口", app::UnknownWindowText},
        {"报销支付确认", app::NotPermittedText},   // a menu item only the cashier has
        {"frm报销支付确认", app::NotPermittedText}, // the screen behind it
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        dialogs.clear();
        testsupport::MenuSession s;
        logInChoosing(s, QStringLiteral("1012"), name);
        ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(dialogs.messages[0].text, c.text(name));
        ASSERT_TRUE(desk());
        EXPECT_EQ(s.activeScreen(), desk());
        EXPECT_EQ(s.mdi()->subWindowList().size(), 1);
        s.end();
    }
}

} // namespace

// The connection the typed-query runner opens ahead as the print dialog or
// the collection window opens, met by the program's end, the window's close
// and a new login at any moment of its opening, against a server that takes
// connections and never answers and against a slow one: the program ends
// at once with status 0, nothing of the runner left to run after the
// application object; and a print or collection that finds the opening
// still logging in waits for that login alone and says its failure once.
#include "common/connection.h"
#include "common/settings.h"
#include "platform/dialogregistry.h"
#include "common/db.h"
#include "common/typedquery.h"
#include "fake_pg_server.h"
#include "evaluation/objective/ui/collection_window.h"
#include "evaluation/objective/ui/objective_screens.h"
#include "menu_session.h"
#include "prepared.h"
#include "printing/print_engine.h"
#include "printing/program_printer.h"
#include "printing/ui/print_dialog.h"
#include "printing/ui/printing_screens.h"
#include "scripted_dialogs.h"
#include "testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <list>
#include <mutex>
#include <netinet/in.h>
#include <ostream>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A stand-in for the server on 127.0.0.1: a login of the user `silentUser`
// is never answered, or, where it `takesLogin`, taken and then never
// answered again (as a pooler whose pool is full does) (its client's SSL
// and GSS requests are declined first, as a server without them does);
// every other connection is carried to the test's server, each piece
// `delayMs` late.
class Proxy {
public:
    Proxy(int serverPort, QByteArray silentUser, int delayMs, bool takesLogin = false)
        : m_serverPort(serverPort), m_silentUser(std::move(silentUser)), m_delayMs(delayMs), m_takesLogin(takesLogin)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&a), size) != 0 || ::listen(m_listener, 64) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&a), &size) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_accepting = std::thread([this] { accept(); });
    }
    ~Proxy()
    {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_accepting.joinable())
            m_accepting.join();
        {
            const std::lock_guard hold(m_lock);
            for (const int s : m_sockets)
                ::shutdown(s, SHUT_RDWR);
        }
        for (std::thread &t : m_carriers)
            t.join();
        for (const int s : m_sockets)
            ::close(s);
        ::close(m_listener);
    }
    Proxy(const Proxy &) = delete;
    Proxy &operator=(const Proxy &) = delete;

    int port() const { return m_port; }
    // Logins of the silent user taken so far, and those whose client has
    // not closed its end yet.
    int silentLogins() const { return m_silentLogins; }
    int silentOpen() const { return m_silentOpen; }

private:
    void accept()
    {
        for (;;) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0 || m_stopping) {
                if (client >= 0)
                    ::close(client);
                return;
            }
            const std::lock_guard hold(m_lock);
            m_sockets.push_back(client);
            m_carriers.emplace_back([this, client] { serve(client); });
        }
    }

    // The client's first packet that is no request for SSL or GSS.
    static QByteArray startup(int client)
    {
        for (;;) {
            char head[4];
            if (!testsupport::RecvAll(client, head, 4))
                return {};
            const quint32 length = ntohl(*reinterpret_cast<quint32 *>(head));
            if (length < 8 || length > 10000)
                return {};
            QByteArray packet(head, 4);
            packet.resize(qsizetype(length));
            if (!testsupport::RecvAll(client, packet.data() + 4, length - 4))
                return {};
            const quint32 code = ntohl(*reinterpret_cast<const quint32 *>(packet.constData() + 4));
            if (code != 80877103 && code != 80877104)
                return packet;
            if (::send(client, "N", 1, MSG_NOSIGNAL) != 1)
                return {};
        }
    }

    static QByteArray userOf(const QByteArray &packet)
    {
        const QList<QByteArray> fields = packet.mid(8).split('\0');
        for (qsizetype i = 0; i + 1 < fields.size(); i += 2)
            if (fields[i] == "user")
                return fields[i + 1];
        return {};
    }

    void serve(int client)
    {
        const QByteArray first = startup(client);
        if (first.isEmpty())
            return;
        if (userOf(first) == m_silentUser) {
            ++m_silentLogins;
            ++m_silentOpen;
            if (m_takesLogin) {
                // Authenticated, the session's parameters, its key, ready.
                static const char taken[] = "R\0\0\0\x08\0\0\0\0"
                                            "S\0\0\0\x18server_version\0" "15.0\0"
                                            "S\0\0\0\x19" "client_encoding\0UTF8\0"
                                            "K\0\0\0\x0c\0\0\0\x01\0\0\0\x01"
                                            "Z\0\0\0\x05I";
                ::send(client, taken, sizeof taken - 1, MSG_NOSIGNAL);
            }
            // Says nothing until the client closes its end.
            char ignored[256];
            while (::recv(client, ignored, sizeof ignored, 0) > 0) {
            }
            --m_silentOpen;
            return;
        }
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        {
            const std::lock_guard hold(m_lock);
            m_sockets.push_back(server);
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(m_serverPort));
        if (::connect(server, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
            || ::send(server, first.constData(), size_t(first.size()), MSG_NOSIGNAL) != first.size())
            return;
        std::thread back([this, server, client] { carry(server, client); });
        carry(client, server);
        back.join();
    }

    // Carries what `from` sends to `to`, each piece late, until either end closes.
    void carry(int from, int to)
    {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            if (m_delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs));
            if (::send(to, buffer, size_t(got), MSG_NOSIGNAL) != got)
                break;
        }
        ::shutdown(to, SHUT_RDWR);
        ::shutdown(from, SHUT_RDWR);
    }

    int m_serverPort;
    QByteArray m_silentUser;
    int m_delayMs;
    bool m_takesLogin;
    int m_listener = -1, m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_silentLogins{0}, m_silentOpen{0};
    std::mutex m_lock;
    std::vector<int> m_sockets;
    std::list<std::thread> m_carriers;
    std::thread m_accepting;
};

// The user the runner logs in as where the server never answers.
const QString SilentRole = QStringLiteral("tavrin_never_answered");

// The child's part: its settings file, the window and how it ends, from its
// environment.
const char *const ChildSettings = "TAVRIN_TYPED_QUIT_SETTINGS";
const char *const ChildPlan = "TAVRIN_TYPED_QUIT_PLAN";

// Runs the event loop for `ms` milliseconds: the moment the user acts at.
void turnEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Opens the print dialog as the scheme window does, then runs `body` while it shows.
void withPrintDialog(ScriptedDialogs &dialogs, const QString &scheme, const std::function<void(printing::frm打印控制 *)> &body)
{
    dialogs.onExec = [&](QDialog *dlg) {
        auto *w = dynamic_cast<printing::frm打印控制 *>(dlg);
        if (!w)
            return 0;
        w->show();
        QApplication::processEvents();
        body(w);
        const int result = w->isVisible() ? 0 : w->result();
        w->hide();
        return result;
    };
    platform::ExecRegisteredDialog(QStringLiteral("frm打印控制"),
                                   {{QStringLiteral("Tag"), QStringLiteral("Frm考评体系设置")},
                                    {QStringLiteral("List1"), QVariantList{printing::ConditionValue({QStringLiteral("编号 = ?"), {scheme}})}},
                                    {QStringLiteral("List2"), QVariantList{QString()}}});
    dialogs.onExec = nullptr;
}

} // namespace

// The child program: logs in with the settings it was given, opens the
// window its plan names ("print" or "collect"), and after the plan's
// milliseconds either quits as the program does or closes the window
// first ("close"), then quits. It says how long the ending took.
TEST(TypedQueryQuitChild, OpensTheWindowAndEnds)
{
    const QString settings = qEnvironmentVariable(ChildSettings);
    const QStringList plan = qEnvironmentVariable(ChildPlan).split(QLatin1Char(':'));
    if (settings.isEmpty() || plan.size() != 3)
        GTEST_SKIP() << "run by TypedQueryQuit as a program of its own";
    common::setSettingsFilePath(settings);
    printing::RegisterPrintingScreens();
    evaluation::objective::RegisterObjectiveScreens();
    ScriptedDialogs dialogs;
    QElapsedTimer ending;
    {
        testsupport::MenuSession session;
        ASSERT_TRUE(session.login(QStringLiteral("1003")));
        const bool close = plan[1] == QLatin1String("close");
        const int ms = plan[2].toInt();
        if (plan[0] == QLatin1String("print")) {
            const QString scheme = db::main().scalar(QStringLiteral("SELECT MIN(体系编号) FROM 考评体系标识")).toString();
            withPrintDialog(dialogs, scheme, [&](printing::frm打印控制 *w) {
                turnEvents(ms);
                ending.start();
                if (close)
                    QTest::mouseClick(w->Command3, Qt::LeftButton);
            });
        } else {
            QWidget *w = session.open(QStringLiteral("客观数据采集"));
            ASSERT_TRUE(dynamic_cast<evaluation::objective::gui::frm客观数据采集 *>(w));
            turnEvents(ms);
            ending.start();
            if (close) {
                ASSERT_TRUE(w->parentWidget()->close());
            }
        }
        // The program's own end: its runner ends before the application
        // object goes (the rest of it goes with the process).
        db::EndTypedQueries();
        std::printf("ended in %lld ms\n", static_cast<long long>(ending.elapsed()));
        std::fflush(stdout);
        session.end();
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
}

namespace {

class TypedQueryQuit : public ::testing::Test {
protected:
    testsupport::TestDatabase tdb{testsupport::DemoData()};
    db::Db d = db::main();
    QTemporaryDir dir;

    // The print and the collection against `proxy`, then a new login.
    void waitedForOnce(const Proxy &proxy);

    // A settings file for a program of its own: the test's database through
    // `proxy` (none: directly), the runner logging in as `queryUser` (none:
    // the program's user).
    QString childSettings(const Proxy *proxy, const QString &queryUser) const
    {
        const QString path = dir.filePath(QStringLiteral("child.ini"));
        QFile::remove(path);
        QFile::copy(tdb.settingsFile(), path);
        QSettings s(path, QSettings::IniFormat);
        if (proxy)
            s.setValue(QStringLiteral("DBConfig/Svr"), QStringLiteral("127.0.0.1:%1").arg(proxy->port()));
        s.setValue(QStringLiteral("DBConfig/QueryUID"), queryUser);
        s.setValue(QStringLiteral("DBConfig/ConnectTimeout"), QStringLiteral("30"));
        s.sync();
        return path;
    }
};

} // namespace

// Every moment of the opening: 0, 10, 100 and 1000 ms after the window
// opened, the program quits with the window open, or the window is closed
// and then the program quits; the server never answers the runner's login,
// or answers every piece late. The child ends with status 0 and no
// sanitizer's report; how long its ending took is written out.
TEST_F(TypedQueryQuit, TheProgramEndsAtAnyMomentOfTheOpeningAhead)
{
    const bool pg = testsupport::usingPostgres();
    struct Server {
        const char *name;
        QByteArray silentUser;
        int delayMs;
        bool takesLogin;
    };
    const QList<Server> servers = pg ? QList<Server>{{"never answers", SilentRole.toUtf8(), 0, false},
                                                     {"takes the login, then never answers", SilentRole.toUtf8(), 0, true},
                                                     {"slow", QByteArray(), 40, false}}
                                     : QList<Server>{{"the file", QByteArray(), 0, false}};
    const QList<int> moments = pg ? QList<int>{0, 10, 100, 1000} : QList<int>{0};
    QStringList figures;
    for (const Server &server : servers) {
        std::unique_ptr<Proxy> proxy;
        if (pg) {
            proxy = std::make_unique<Proxy>(qEnvironmentVariableIntValue("TAVRIN_TEST_PG_PORT"), server.silentUser, server.delayMs,
                                            server.takesLogin);
            ASSERT_NE(proxy->port(), 0);
        }
        const QString settings = childSettings(proxy.get(), server.silentUser.isEmpty() ? QString() : SilentRole);
        for (const char *window : {"print", "collect"})
            for (const char *end : {"quit", "close"})
                for (const int ms : moments) {
                    const QString plan = QStringLiteral("%1:%2:%3").arg(QLatin1String(window), QLatin1String(end)).arg(ms);
                    SCOPED_TRACE(QStringLiteral("%1, %2").arg(QLatin1String(server.name), plan).toStdString());
                    QProcess child;
                    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                    env.insert(QString::fromLatin1(ChildSettings), settings);
                    env.insert(QString::fromLatin1(ChildPlan), plan);
                    child.setProcessEnvironment(env);
                    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=TypedQueryQuitChild.*")});
                    // A guard against a hang, not a speed figure.
                    const bool finished = child.waitForFinished(60000);
                    if (!finished) {
                        child.kill();
                        child.waitForFinished();
                    }
                    const QString out = QString::fromUtf8(child.readAllStandardOutput());
                    const QString errors = QString::fromUtf8(child.readAllStandardError());
                    ASSERT_TRUE(finished) << out.toStdString() << errors.toStdString();
                    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << errors.toStdString();
                    EXPECT_EQ(child.exitCode(), 0) << out.toStdString() << errors.toStdString();
                    EXPECT_FALSE(errors.contains(QStringLiteral("Sanitizer")) || errors.contains(QStringLiteral("runtime error")))
                        << errors.toStdString();
                    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
                    static const QRegularExpression took(QStringLiteral("ended in (\\d+) ms"));
                    figures << QStringLiteral("%1 %2: %3 ms").arg(QLatin1String(server.name), plan, took.match(out).captured(1));
                }
        if (proxy && !server.silentUser.isEmpty()) {
            // Every login the server never answered was given up: its
            // socket closed by the client.
            QDeadlineTimer patience(20000);
            while (proxy->silentOpen() > 0 && !patience.hasExpired())
                QThread::msleep(20);
            EXPECT_EQ(proxy->silentOpen(), 0);
            EXPECT_GT(proxy->silentLogins(), 0) << "the runner never began a login";
        }
    }
    std::printf("%s\n", qPrintable(figures.join(QLatin1Char('\n'))));
}

// The server never answers the runner's login, or takes it and then never
// answers again (a pooler whose pool is full): the first print after the
// dialog opened, and the first collection after the window opened, take
// the login the window began over: one login in all, and its time-out
// (counted from the login's start) said once. A new login meanwhile gives
// that login up at once (its socket closed), without waiting for it.
TEST_F(TypedQueryQuit, AnOpeningThatNeverLogsInIsWaitedForOnceAndAnewLoginGivesItUp)
{
    if (!testsupport::usingPostgres())
        GTEST_SKIP() << "SQLite opens no connection ahead";
    printing::RegisterPrintingScreens();
    evaluation::objective::RegisterObjectiveScreens();
    for (const bool takesLogin : {false, true}) {
        SCOPED_TRACE(takesLogin ? "the login taken, then no answer" : "the login never answered");
        Proxy proxy(qEnvironmentVariableIntValue("TAVRIN_TEST_PG_PORT"), SilentRole.toUtf8(), 0, takesLogin);
        ASSERT_NE(proxy.port(), 0);
        tdb.writeSettings({{QStringLiteral("DBConfig/Svr"), QStringLiteral("127.0.0.1:%1").arg(proxy.port())},
                           {QStringLiteral("DBConfig/QueryUID"), SilentRole},
                           {QStringLiteral("DBConfig/ConnectTimeout"), QStringLiteral("2")}});
        ASSERT_NO_FATAL_FAILURE(waitedForOnce(proxy));
    }
}

void TypedQueryQuit::waitedForOnce(const Proxy &proxy)
{
    ScriptedDialogs dialogs;
    testsupport::MenuSession session;
    ASSERT_TRUE(session.login(QStringLiteral("1003")));
    const QString scheme = db::main().scalar(QStringLiteral("SELECT MIN(体系编号) FROM 考评体系标识")).toString();
    static const QRegularExpression timeOut(QStringLiteral("无法连接数据库服务器“127\\.0\\.0\\.1:\\d+”：2 秒内没有应答"));
    auto saidTimeOut = [&] {
        int n = 0;
        for (const ui::Message &m : dialogs.messages)
            n += int(m.text.count(timeOut));
        return n;
    };
    auto waitClosed = [&] {
        // A guard against a hang: the client closes its end at once.
        QDeadlineTimer patience(20000);
        while (proxy.silentOpen() > 0 && !patience.hasExpired())
            QThread::msleep(10);
        return proxy.silentOpen() == 0;
    };

    // The print.
    QElapsedTimer waited;
    qint64 printed = -1;
    printing::ProgramPrinter()->setOutputFormat(QPrinter::PdfFormat);
    printing::ProgramPrinter()->setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    withPrintDialog(dialogs, scheme, [&](printing::frm打印控制 *w) {
        w->Combo1->setCurrentIndex(w->Combo1->findText(QStringLiteral("考评体系卡片")));
        w->Combo1_Click();
        waited.start();
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        printed = waited.elapsed();
        if (w->isVisible())
            QTest::mouseClick(w->Command3, Qt::LeftButton);
    });
    EXPECT_EQ(saidTimeOut(), 1) << dialogs.lastText().toStdString();
    EXPECT_EQ(proxy.silentLogins(), 1);
    EXPECT_TRUE(waitClosed());

    // The collection.
    dialogs.clear();
    const int before = proxy.silentLogins();
    auto *w = dynamic_cast<evaluation::objective::gui::frm客观数据采集 *>(session.open(QStringLiteral("客观数据采集")));
    ASSERT_TRUE(w);
    for (int i = 0; i < w->Combo1->count(); ++i)
        if (w->Combo1->itemText(i).startsWith(QStringLiteral("K-000001 "))) {
            w->Combo1->setCurrentIndex(i);
            Q_EMIT w->Combo1->activated(i);
        }
    waited.start();
    w->Command1->click();
    const qint64 collected = waited.elapsed();
    EXPECT_EQ(saidTimeOut(), 1) << dialogs.lastText().toStdString();
    // How long each waited (a figure, not a bound).
    std::printf("the print waited %lld ms, the collection %lld ms\n", static_cast<long long>(printed), static_cast<long long>(collected));
    EXPECT_EQ(proxy.silentLogins() - before, 1);
    EXPECT_TRUE(waitClosed());

    // A new login while the dialog's login waits: it is given up.
    dialogs.clear();
    withPrintDialog(dialogs, scheme, [&](printing::frm打印控制 *dialog) {
        QDeadlineTimer patience(20000);
        while (proxy.silentOpen() == 0 && !patience.hasExpired())
            QThread::msleep(10);
        ASSERT_EQ(proxy.silentOpen(), 1) << "the dialog began no login";
        ASSERT_TRUE(common::ReopenConnection());
        EXPECT_TRUE(waitClosed());
        QTest::mouseClick(dialog->Command3, Qt::LeftButton);
    });
    EXPECT_EQ(dialogs.messages.size(), 0) << dialogs.lastText().toStdString();
}

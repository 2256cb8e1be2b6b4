// The HTML body view when the web engine's renderer of its page ends (it
// crashed or was killed): the page is gone, the view says so as a load that
// failed, and its body is not there to be read, at once rather than after a
// wait for an answer that cannot come.
#include "platform/web/webbodyview.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using platform::WebBodyView;

namespace {

// Before the application exists: Chromium as root and offscreen.
const bool kChromiumSetUp = [] {
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}();

// The renderer processes of this program's pages: the engine's zygote
// processes (children of this program) fork them, so they are the children
// of those.
QList<pid_t> renderers()
{
    QHash<pid_t, pid_t> parents;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...: the name may hold blanks, so after ")".
        const QByteArray s = stat.readAll();
        const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.insert(pid, pid_t(fields[1].toInt()));
    }
    const pid_t self = ::getpid();
    QList<pid_t> found;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it)
        if (parents.value(it.value()) == self)
            found << it.key();
    return found;
}

} // namespace

TEST(WebBodyRenderer, APageWhoseRendererEndedIsGoneAtOnce)
{
    ASSERT_TRUE(kChromiumSetUp);
    QTemporaryDir dir;
    WebBodyView view;
    view.resize(600, 400);
    view.show();
    if (!view.hasEngine())
        GTEST_SKIP() << "no web engine on this workstation";
    const QString file = QDir(dir.path()).filePath(QStringLiteral("NR.Html"));
    ASSERT_TRUE(WebBodyView::writeWorkingFile(file, QStringLiteral("<html><body><p>正文</p></body></html>")));
    view.Navigate(file);
    ASSERT_TRUE(view.waitLoaded());
    ASSERT_TRUE(view.BodyHtml().has_value());

    const QList<pid_t> pids = renderers();
    ASSERT_FALSE(pids.isEmpty());
    QSignalSpy ended(&view, &WebBodyView::bodyLoaded);
    for (pid_t pid : pids)
        ::kill(pid, SIGKILL);
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_FALSE(ended.first().first().toBool());
    EXPECT_FALSE(view.isLoaded());
    EXPECT_FALSE(view.isLoading());
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(view.BodyHtml().has_value());
    EXPECT_LT(clock.elapsed(), 1000); // nothing waited for

    // A page loaded again is there again.
    view.Navigate(file);
    ASSERT_TRUE(view.waitLoaded());
    EXPECT_TRUE(view.BodyHtml().has_value());
}

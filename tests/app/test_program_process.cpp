// The built program, started as a separate process the way a user starts it:
// under a real X server (Debian's xvfb-run), with none of the web engine
// switches the other tests set, it shows a document's HTML body and stays
// alive; `--help` lists the options the README lists.
#include "app/demo.h"
#include "app/program.h"
#include "common/db.h"
#include "common/org.h"
#include "platform/programlocale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifndef TAVRIN_PROGRAM
#error "TAVRIN_PROGRAM names the built program"
#endif

namespace {

// A home folder of its own: the demo database and the settings that name it.
struct ProgramHome {
    QTemporaryDir dir;
    QString database;

    ProgramHome()
    {
        QDir(dir.path()).mkpath(QStringLiteral(".config"));
        QDir(dir.path()).mkpath(QStringLiteral(".local/share/Morvessa2011"));
        database = dir.filePath(QStringLiteral(".local/share/Morvessa2011/demo.db"));
        QFile ini(dir.filePath(QStringLiteral(".config/Morvessa2011.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write(("[DBConfig]\nDriver=QSQLITE\nDBname=" + database + "\n").toUtf8());
    }

    // The environment of a user's shell: no test switches, this home.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QTWEBENGINE_DISABLE_SANDBOX", "QTWEBENGINE_CHROMIUM_FLAGS", "QT_QPA_PLATFORM",
                                 "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
                                 "TAVRIN_DATA_DIR", "DISPLAY"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), dir.path());
        // Under the sanitizer pass: the X keyboard library copies names
        // that are counted, not ended, with strndup, which the strict
        // string check reads past; and the program loads the web engine's
        // module, whose library frees with a size of its own (the check that
        // the sanitizer pass switches off for every program that loads it).
        // The program's own code keeps every other check.
        QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        if (!asan.isEmpty()) {
            asan.replace(QStringLiteral("strict_string_checks=1"), QStringLiteral("strict_string_checks=0"));
            if (!asan.contains(QStringLiteral("new_delete_type_mismatch")))
                asan += QStringLiteral(":new_delete_type_mismatch=0");
            env.insert(QStringLiteral("ASAN_OPTIONS"), asan);
        }
        return env;
    }
};

QString run(QProcess &p, const QString &program, const QStringList &args, int timeoutMs)
{
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

TEST(ProgramProcess, ShowsAnHtmlBodyUnderXvfbWithoutTheSandboxSwitches)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed (tools/setup installs it)";
    ProgramHome home;
    ASSERT_TRUE(home.dir.isValid());
    QString error;
    ASSERT_TRUE(app::CreateDemoDatabase(home.database, &error)) << error.toStdString();

    // A finished notice with an HTML body, and a session of office staff.
    qint64 documentId = 0;
    QString session;
    {
        const QString connection = QStringLiteral("program-process");
        {
            QSqlDatabase q = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            q.setDatabaseName(home.database);
            ASSERT_TRUE(q.open());
            db::Db d(connection);
            const auto rows = d.query(QStringLiteral("SELECT UniqueID FROM XZ文件记录 WHERE UPPER(模板类型) = 'HTML'"
                                                     " AND 文件内容 IS NOT NULL ORDER BY UniqueID"));
            ASSERT_FALSE(rows.isEmpty());
            documentId = rows[0].value(QStringLiteral("UniqueID")).toLongLong();
            const auto posts = common::CurrentPostChoices(d, QStringLiteral("1012"));
            ASSERT_FALSE(posts.isEmpty());
            session = posts[0].sessionValues().join(QLatin1Char(','));
        }
        QSqlDatabase::removeDatabase(connection);
    }

    const QString shot = home.dir.filePath(QStringLiteral("shot.png"));
    QProcess p;
    p.setProcessEnvironment(home.environment());
    const QString out = run(p, QStringLiteral("xvfb-run"),
                            {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24"),
                             QStringLiteral(TAVRIN_PROGRAM), QStringLiteral("--screenshot"), shot,
                             QStringLiteral("--choose"), QStringLiteral("frmXZ已发文件箱"), QStringLiteral("--context"),
                             QStringLiteral("文件ID=%1").arg(documentId), QStringLiteral("--"), session},
                            180000);
    const std::string err = QString::fromLocal8Bit(p.readAllStandardError()).toStdString();
    // Alive until it ended itself after the picture: not killed by the web
    // engine, which ends a root process whose sandbox is on.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << err;
    EXPECT_EQ(p.exitCode(), 0) << err;
    EXPECT_TRUE(out.contains(QStringLiteral("tavrin: page loaded"))) << out.toStdString() << err;
    EXPECT_FALSE(out.contains(QStringLiteral("not loaded"))) << out.toStdString();
    // The body is on the screen, not an empty white box.
    EXPECT_TRUE(out.contains(QStringLiteral("tavrin: page drawn"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("tavrin: page blank"))) << out.toStdString();
    EXPECT_GT(QFileInfo(shot).size(), 0) << err;
}

// A window that no menu opens is worked in as a user opens it: `tavrin
// --choose NAME --context KEY=VALUE`, the login window, then the window in the
// main window, where a file is uploaded by keyboard (xdotool) and stored. The
// system speaks the C locale, as a fresh Debian does.
TEST(ProgramProcess, OpensAWindowByNameAfterTheLoginAndSavesInItUnderTheCLocale)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed (tools/setup installs it)";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed (tools/setup installs it)";
    ProgramHome home;
    ASSERT_TRUE(home.dir.isValid());
    QString error;
    ASSERT_TRUE(app::CreateDemoDatabase(home.database, &error)) << error.toStdString();
    const QString note = home.dir.filePath(QStringLiteral("note.txt"));
    {
        QFile f(note);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("minutes of the site meeting\n");
    }

    // The user's keys: the login window's job number and password, then in
    // the chosen window the file's path, its name and type, and 上传; the
    // box that confirms the upload is closed with Enter. A window that goes
    // away while xdotool walks the window tree (the login window closing on a
    // busy machine) ends xdotool with an X error: the search is made again.
    const QString script = QStringLiteral(
        "focus() {\n"
        "  end=$(($(date +%s) + 90))\n"
        "  until timeout 30 xdotool search --sync --onlyvisible --name \"$1\" windowfocus --sync; do\n"
        "    [ \"$(date +%s)\" -lt \"$end\" ] || return 1\n"
        "    sleep 0.2\n"
        "  done\n"
        "}\n"
        "\"$0\" --choose frm合同附件处理 --context 合同编号=HT-2025-001 &\n"
        "pid=$!\n"
        "focus 'Tavrin系统'\n"
        "xdotool type --delay 20 1021; xdotool key Return\n"
        "xdotool type --delay 20 123456; xdotool key Return Return\n"
        "focus '合同附件处理'\n"
        "xdotool key Tab; xdotool type --delay 20 \"$1\"\n"
        "xdotool key Tab Tab; xdotool type --delay 20 note\n"
        "xdotool key Tab; xdotool type --delay 20 txt\n"
        "xdotool key Tab space\n"
        "focus '^Tavrin$'\n"
        "xdotool key Return\n"
        "kill $pid; wait $pid\n");
    QProcessEnvironment env = home.environment();
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    QProcess p;
    p.setProcessEnvironment(env);
    const QString out = run(p, QStringLiteral("xvfb-run"),
                            {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24"),
                             QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral(TAVRIN_PROGRAM), note},
                            180000);
    const std::string err = QString::fromLocal8Bit(p.readAllStandardError()).toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << err;

    const QString connection = QStringLiteral("program-choose");
    {
        QSqlDatabase q = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        q.setDatabaseName(home.database);
        ASSERT_TRUE(q.open());
        db::Db d(connection);
        const auto rows = d.query(QStringLiteral("SELECT 文件类型, CzyDH, 附件 FROM 合同附件 WHERE 合同编号 = ? AND 文件名 = ?"),
                                  {QStringLiteral("HT-2025-001"), QStringLiteral("note")});
        ASSERT_EQ(rows.size(), 1) << out.toStdString() << err;
        EXPECT_EQ(rows[0].str(QStringLiteral("文件类型")), QStringLiteral("txt"));
        EXPECT_EQ(rows[0].str(QStringLiteral("CzyDH")), QStringLiteral("1021"));
        EXPECT_EQ(rows[0].value(QStringLiteral("附件")).toByteArray(), QByteArray("minutes of the site meeting\n"));
    }
    QSqlDatabase::removeDatabase(connection);
}

// A scorer of 考评数据输入 loads a sheet and types a score, clicks another
// application's window and comes back: the score is still there and 确定 saves
// it. The controls are found where they are on the screen through the
// accessibility bus (at-spi2-core), clicked and typed into with xdotool;
// xmessage is the other application (tests/app/scoring_refocus.sh).
TEST(ProgramProcess, ATypedScoreSurvivesAnotherApplicationsWindowAndIsSaved)
{
    for (const char *tool : {"xvfb-run", "xdotool", "xmessage", "dbus-run-session", "gdbus"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (tools/setup installs it)";
    if (!QFileInfo::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")))
        GTEST_SKIP() << "at-spi2-core is not installed (tools/setup installs it)";
    ProgramHome home;
    ASSERT_TRUE(home.dir.isValid());
    QString error;
    ASSERT_TRUE(app::CreateDemoDatabase(home.database, &error)) << error.toStdString();
    const QString connection = QStringLiteral("program-refocus");
    QString session;
    const QString scored = QStringLiteral("SELECT COUNT(*) FROM 考评打分表 s JOIN 考评表索引 i ON i.考评表ID = s.考评索引ID"
                                          " WHERE i.考评对象编号 = '100802' AND s.岗位编号 = 'P006' AND s.项目编号 = '03'"
                                          " AND s.已打分 = 1 AND s.分值 = 7.5");
    {
        QSqlDatabase q = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        q.setDatabaseName(home.database);
        ASSERT_TRUE(q.open());
        db::Db d(connection);
        const auto posts = common::CurrentPostChoices(d, QStringLiteral("1012"));
        ASSERT_EQ(posts.size(), 1);
        session = posts[0].sessionValues().join(QLatin1Char(','));
        ASSERT_EQ(d.scalar(scored).toInt(), 0);
    }
    QSqlDatabase::removeDatabase(connection);

    QProcess p;
    p.setProcessEnvironment(home.environment());
    p.setWorkingDirectory(home.dir.path());
    const QString out = run(p, QStringLiteral("xvfb-run"),
                            {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24"),
                             QStringLiteral("dbus-run-session"), QStringLiteral("--"), QStringLiteral("sh"),
                             QStringLiteral(TAVRIN_SOURCE_DIR "/tests/app/scoring_refocus.sh"), QStringLiteral(TAVRIN_PROGRAM),
                             session, QStringLiteral("7.5")},
                            240000);
    const std::string err = QString::fromLocal8Bit(p.readAllStandardError()).toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << err;
    EXPECT_FALSE(out.contains(QStringLiteral("drive:"))) << out.toStdString() << err;
    {
        QSqlDatabase q = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        q.setDatabaseName(home.database);
        ASSERT_TRUE(q.open());
        db::Db d(connection);
        EXPECT_EQ(d.scalar(scored).toInt(), 1) << out.toStdString() << err;
    }
    QSqlDatabase::removeDatabase(connection);
}

TEST(ProgramProcess, HelpListsEveryOptionTheReadmeLists)
{
    QFile readme(QStringLiteral(TAVRIN_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype from = text.indexOf(QStringLiteral("## Program options"));
    ASSERT_GE(from, 0);
    const qsizetype block = text.indexOf(QStringLiteral("```sh"), from);
    const qsizetype end = text.indexOf(QStringLiteral("```"), block + 5);
    ASSERT_GT(end, block);
    QStringList options;
    const auto matches = QRegularExpression(QStringLiteral("(--[a-z][a-z-]*)")).globalMatch(text.mid(block, end - block));
    for (auto it = matches; it.hasNext();)
        options << it.next().captured(1);
    options.removeDuplicates();
    ASSERT_GE(options.size(), 4);

    ProgramHome home;
    QProcess p;
    p.setProcessEnvironment(home.environment());
    const QString out = run(p, QStringLiteral(TAVRIN_PROGRAM), {QStringLiteral("--help")}, 30000);
    EXPECT_EQ(p.exitCode(), 0);
    for (const QString &o : std::as_const(options))
        EXPECT_TRUE(out.contains(o)) << o.toStdString() << " missing from:\n" << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("--help")));
}

// Up to its login window the program loads only what that window needs: the
// libraries of later screens (web engine, PDF, cameras, QR codes, SQLite's own
// calls, workbooks and zip packages with the cryptography they bring, .doc
// files), the program's modules and, on an X server, the OpenGL driver (which
// only the web engine's pages need) wait until a screen first uses them.
TEST(ProgramProcess, TheLoginWindowShowsWithoutTheLibrariesOfLaterScreens)
{
    const bool xvfb = !QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty();
    const struct {
        const char *where;
        QString program;
        QStringList arguments;
    } starts[] = {
        {"offscreen", QStringLiteral(TAVRIN_PROGRAM), {QStringLiteral("--benchmark-startup")}},
        // Only the program is watched, not the X server that xvfb-run starts.
        {"X server", QStringLiteral("xvfb-run"),
         {QStringLiteral("-a"), QStringLiteral("env"), QStringLiteral("LD_DEBUG=files"), QStringLiteral("QT_QPA_PLATFORM=xcb"),
          QStringLiteral(TAVRIN_PROGRAM), QStringLiteral("--benchmark-startup")}},
    };
    for (const auto &start : starts) {
        SCOPED_TRACE(start.where);
        if (start.program == QLatin1String("xvfb-run") && !xvfb)
            continue;
        ProgramHome home;
        QProcessEnvironment env = home.environment();
        if (start.program != QLatin1String("xvfb-run")) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        }
        QProcess p;
        p.setProcessEnvironment(env);
        const QString out = run(p, start.program, start.arguments, 60000);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        ASSERT_EQ(p.exitCode(), 0) << err.toStdString();
        ASSERT_TRUE(out.startsWith(QStringLiteral("startup "))) << out.toStdString();

        QStringList loaded;
        const auto inits = QRegularExpression(QStringLiteral("calling init: (\\S+)")).globalMatch(err);
        for (auto it = inits; it.hasNext();)
            loaded << QFileInfo(it.next().captured(1)).fileName();
        // The window's own libraries are in the list, so the list is the real one.
        ASSERT_TRUE(loaded.contains(QStringLiteral("libQt6Widgets.so.6"))) << loaded.join(QLatin1Char(' ')).toStdString();
        for (const char *later : {"libQt6WebEngineCore", "libQt6Pdf", "libQt6Multimedia", "libZXing", "libsqlite3",
                                  "libxlsxwriter", "libzip", "libminizip", "libcrypto", "libssl", "libgsf", "libQt6Xml",
                                  "libtavrin_", "libGLX_mesa", "swrast_dri", "libLLVM", "libqxcb-glx-integration"})
            for (const QString &file : std::as_const(loaded))
                EXPECT_FALSE(file.startsWith(QLatin1String(later))) << file.toStdString() << " is loaded before the login window";
    }
}

// Qt's own dialogs speak Chinese once the translations are loaded.
TEST(ProgramProcess, QtsOwnDialogsAreInChinese)
{
    ASSERT_TRUE(platform::QtTranslationsLoaded()) << "qt6-translations-l10n is not installed (tools/setup installs it)";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
}

// Only the superuser has the sandbox turned off.
TEST(ProgramProcess, TheWebSandboxIsTurnedOffForRootOnly)
{
    const QByteArray saved = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    app::TurnOffWebSandboxForRoot(1000);
    EXPECT_FALSE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
    app::TurnOffWebSandboxForRoot(0);
    EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), QByteArray("1"));
    if (saved.isNull())
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    else
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", saved);
}

} // namespace

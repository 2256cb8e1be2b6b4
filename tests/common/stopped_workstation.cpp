// A second workstation as a program of its own, for the test of a
// workstation stopped inside its save (a laptop closed mid-save): it logs in
// to the PostgreSQL database named on its command line (server, port,
// database, user; the password, where there is one, in PGPASSWORD) under
// the settings file named there, as the program opens its own session,
// writes the first of the save's two rows, says "ready" on its output, stops
// itself (SIGSTOP), and once continued writes the second row and commits.
// It ends with 0 when the save was stored, 3 when it was refused in the
// words of a lost connection ("…，本次修改没有保存。"), 2 when refused
// otherwise (the words on its errors) and 1 when it could not log in.
#include "common/connection.h"
#include "common/db.h"
#include "common/settings.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <csignal>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6)
        return 1;
    common::setSettingsFilePath(args[1]);
    const QString name = QStringLiteral("stopped-workstation");
    QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    h.setHostName(args[2]);
    h.setPort(args[3].toInt());
    h.setDatabaseName(args[4]);
    h.setUserName(args[5]);
    h.setPassword(qEnvironmentVariable("PGPASSWORD"));
    common::SetConnectOptions(h);
    if (!h.open() || !common::PrepareSession(h).isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(h.lastError().text()));
        return 1;
    }
    const db::Db mine(name);
    try {
        mine.transaction([&] {
            mine.exec(QStringLiteral("UPDATE 锁测试 SET 名称 = '停下的' WHERE ID = 1"));
            std::printf("ready\n");
            std::fflush(stdout);
            ::raise(SIGSTOP);
            mine.exec(QStringLiteral("UPDATE 锁测试 SET 名称 = '停下的' WHERE ID = 2"));
        });
    } catch (const db::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return e.isConnectionLost() && e.description() == db::ConnectionLostText() + QStringLiteral("，本次修改没有保存。") ? 3 : 2;
    }
    return 0;
}

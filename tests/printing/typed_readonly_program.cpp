// A program that opens the SQLite file named on its command line as the
// program opens its own, as a user who is not the superuser (for whom
// nothing is read-only: it takes the rights of "nobody" first), and says on
// its output, a line each: the boxes shown as it opened and whether it did,
// the rows of 档, what the head, the list and a collection over 档 said,
// and what a save said (empty where it ran).
#include "common/connection.h"
#include "common/db.h"
#include "scripted_dialogs.h"
#include "typed_paths.h"

#include <QApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc < 2)
        return 2;
    if (::geteuid() == 0 && (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0))
        return 3;
    QApplication app(argc, argv);
    const QString file = QString::fromLocal8Bit(argv[1]);
    QStringList said;
    {
        ScriptedDialogs boxes;
        const bool opened = common::OpenDatabase(QString(), QString(), file, QString(), QStringLiteral("QSQLITE"));
        said << boxes.texts().join(u'|') + QStringLiteral("|opened=%1").arg(opened);
        if (opened) {
            const db::Db d = db::main();
            const QString sql = QStringLiteral("SELECT v FROM 档");
            try {
                said << QStringLiteral("rows=%1").arg(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 档")).toInt());
            } catch (const db::Error &e) {
                said << e.description();
            }
            said << testsupport::printTypedHead(d, sql) << testsupport::printTypedList(d, sql) << testsupport::collectTyped(d, sql);
            try {
                d.transaction([&] { d.exec(QStringLiteral("INSERT INTO 档 (v) VALUES (?)"), {QStringLiteral("丁")}); });
                said << QString();
            } catch (const db::Error &e) {
                said << e.description();
            }
            common::CloseProgramDatabase();
        }
    }
    std::fputs(said.join(u'\n').toUtf8().constData(), stdout);
    return 0;
}

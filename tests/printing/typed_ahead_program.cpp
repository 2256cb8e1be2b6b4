// A program that opens the SQLite file named on its command line as the
// program opens its own, says its typed queries are coming (as the print
// dialog does), prints the process id of the worker that starts and waits
// to be killed.
#include "common/connection.h"
#include "common/db.h"
#include "common/typedquery.h"
#include "common/typedquery/parts.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QThread>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("DbConnection"));
    h.setDatabaseName(QString::fromLocal8Bit(argv[1]));
    if (!h.open() || !common::PrepareSession(h).isEmpty())
        return 3;
    db::PrepareTypedQueries(db::main());
    while (db::typed::sqliteWorkerProcess() <= 0)
        QThread::msleep(1);
    std::printf("%lld\n", qlonglong(db::typed::sqliteWorkerProcess()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}

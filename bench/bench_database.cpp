#include "bench_database.h"

#include <benchmark/benchmark.h>

#include "common/connection.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

BenchDatabase::BenchDatabase(const QString &name)
{
    const QByteArray port = qgetenv("TAVRIN_BENCH_PG_PORT");
    if (port.isEmpty()) {
        const QString file = m_dir.filePath(name + QStringLiteral(".db"));
        QFile(file).open(QIODevice::WriteOnly);
        m_ok = common::OpenDatabase(QString(), QString(), file, QString(), QStringLiteral("QSQLITE"));
        return;
    }
    const QString database = QStringLiteral("tavrin_bench_") + name;
    {
        QSqlDatabase admin = QSqlDatabase::contains(QStringLiteral("bench_admin"))
                                 ? QSqlDatabase::database(QStringLiteral("bench_admin"), false)
                                 : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench_admin"));
        admin.setHostName(QStringLiteral("127.0.0.1"));
        admin.setPort(port.toInt());
        admin.setUserName(QStringLiteral("postgres"));
        admin.setDatabaseName(QStringLiteral("postgres"));
        if (admin.open()) {
            QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
            QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(database));
        }
    }
    m_ok = common::OpenDatabase(QStringLiteral("postgres"), QString(), database,
                                QStringLiteral("127.0.0.1:") + QString::fromLatin1(port), QStringLiteral("QPSQL"));
}

void SettleWorld(const db::Db &db)
{
    db.exec(db.engine() == db::Engine::PostgreSQL ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
}

int BareRead(const db::Db &db, const QString &sql, const db::Params &params)
{
    int rows = 0;
    db.read(sql, params, [&](const db::Cursor &r) {
        for (int i = 0; i < r.count(); ++i) {
            if (r.isTemporal(i))
                benchmark::DoNotOptimize(r.dateTime(i));
            else
                benchmark::DoNotOptimize(r.value(i));
        }
        ++rows;
    });
    return rows;
}

int BareRead(const db::Db &db, const QList<db::Statement> &statements)
{
    int rows = 0;
    for (const db::Statement &st : statements)
        rows += BareRead(db, st.sql, st.params);
    return rows;
}

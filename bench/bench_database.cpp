#include "bench_database.h"

#include <benchmark/benchmark.h>

#include "common/connection.h"
#include "common/pgwire.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <optional>
#include <unistd.h>
#include <utility>

namespace {

// The bound the last BenchDatabase's login set, while its world is built
// without it (until SettleWorld).
std::optional<std::chrono::milliseconds> &boundOfTheLogin()
{
    static std::optional<std::chrono::milliseconds> bound;
    return bound;
}

} // namespace

WorldBuilding::WorldBuilding() : m_bound(db::pgwire::SilenceBound())
{
    db::pgwire::SetSilenceBound(std::chrono::milliseconds::zero());
}

WorldBuilding::~WorldBuilding() { db::pgwire::SetSilenceBound(m_bound); }

BenchDatabase::BenchDatabase(const QString &name)
{
    const QByteArray port = qgetenv("TAVRIN_BENCH_PG_PORT");
    if (port.isEmpty()) {
        const QString file = m_dir.filePath(name + QStringLiteral(".db"));
        QFile(file).open(QIODevice::WriteOnly);
        m_ok = common::OpenDatabase(QString(), QString(), file, QString(), QStringLiteral("QSQLITE"));
        return;
    }
    // TAVRIN_BENCH_WORLD tells apart the databases of runs of one program
    // that live at once (its data scales, run side by side).
    QString database = QStringLiteral("tavrin_bench_") + name;
    const QString world = qEnvironmentVariable("TAVRIN_BENCH_WORLD");
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9_]{1,20}$"));
    if (plain.match(world).hasMatch())
        database += QLatin1Char('_') + world;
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
    // The world is built next: without the bound, until SettleWorld.
    boundOfTheLogin() = db::pgwire::SilenceBound();
    db::pgwire::SetSilenceBound(std::chrono::milliseconds::zero());
}

void SettleWorld(const db::Db &db)
{
    const bool pg = db.engine() == db::Engine::PostgreSQL;
    {
        const WorldBuilding building;
        db.exec(pg ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
        // The world's writes are put on disk now: left to the server's next
        // checkpoint and the kernel's writeback (which waits for pages to age),
        // they land minutes later in the middle of some other figure's rounds.
        db.exec(pg ? QStringLiteral("CHECKPOINT") : QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    // The world is built: the figures are timed under the login's bound.
    if (const std::optional<std::chrono::milliseconds> bound = std::exchange(boundOfTheLogin(), std::nullopt))
        db::pgwire::SetSilenceBound(*bound);
    ::sync();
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

bool InstallUnusedExtension(const db::Db &db)
{
    if (db.engine() != db::Engine::PostgreSQL)
        return false;
    try {
        db.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"));
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

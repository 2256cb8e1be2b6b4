// A database of its own for a benchmark: a new SQLite file, or a fresh
// PostgreSQL database when TAVRIN_BENCH_PG_PORT names a server. Opened as the
// program's shared connection.
//
// A world's statements (one INSERT of millions of rows, its VACUUM) may keep
// the server computing, silent, longer than the program's silence bound on a
// loaded machine: from the BenchDatabase's opening until SettleWorld has
// settled the world, statements run without that bound (a signal still ends
// them); SettleWorld then gives back the bound the login set, under which
// the figures are timed as the program runs (a program that never settles a
// world runs all its statements without it). A world built outside that
// span (after a login of its own) runs its statements inside a WorldBuilding.
#pragma once

#include "common/db.h"

#include <QString>
#include <QTemporaryDir>
#include <chrono>

// The bare run of a list's statement, beside which a list screen's figure
// stands: every value read by position through the same driver (dates from
// their digits, as the lists read them), nothing built or drawn. Returns the
// number of rows.
int BareRead(const db::Db &db, const QString &sql, const db::Params &params);
// A window's statements run bare, one after another: their rows together.
int BareRead(const db::Db &db, const QList<db::Statement> &statements);

// A world just written is left as a database in use is found: its
// statistics gathered (ANALYZE) and, on PostgreSQL, vacuumed, so that its
// pages are marked all-visible and the server's own vacuum does not start on
// the new rows while they are timed; and its writes flushed to disk. Called
// once the world is built, outside any transaction.
void SettleWorld(const db::Db &db);

// Installs, on PostgreSQL, an extension the program never uses (pg_trgm):
// a database with one holds types, operator classes and functions made after
// the server's own, which the typed-query runner's check looks at. False on
// SQLite or where it cannot be installed.
bool InstallUnusedExtension(const db::Db &db);

// While one lives, the program's statements run without the silence bound;
// the bound before it is given back as it ends.
class WorldBuilding {
public:
    WorldBuilding();
    ~WorldBuilding();
    WorldBuilding(const WorldBuilding &) = delete;
    WorldBuilding &operator=(const WorldBuilding &) = delete;

private:
    std::chrono::milliseconds m_bound;
};

class BenchDatabase {
public:
    // `name` names the PostgreSQL database (tavrin_bench_<name>, and
    // _<TAVRIN_BENCH_WORLD> when that is set) and the SQLite file.
    explicit BenchDatabase(const QString &name);
    bool ok() const { return m_ok; }
    QString dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

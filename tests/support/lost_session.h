// The program's shared connection loses its database, as a workstation meets
// it when an administrator ends its server session or the server restarts:
//
//   Lost::Session     PostgreSQL: the server ends the connection's session
//                     (pg_terminate_backend from another connection); a new
//                     session can be opened at once. SQLite: the connection
//                     is closed under the program.
//   Lost::Unreachable PostgreSQL: the session is ended and the server takes
//                     no new one; SQLite: the database file is moved away.
//                     Until the guard ends (or restore()).
//
//   WriteCutShort     The session ends while the program writes a table.
//
// Header-only: a test includes it with testdb.h.
#pragma once

#include "platform/ui.h"
#include "testdb.h"

#include <QFile>
#include <QList>
#include <QSqlDatabase>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace testsupport {

enum class Lost { Session, Unreachable };

inline const char *LostName(Lost lost) { return lost == Lost::Session ? "session ended" : "database out of reach"; }

class LostDatabase {
public:
    LostDatabase(TestDatabase &tdb, Lost lost) : m_tdb(tdb), m_lost(lost)
    {
        if (!usingPostgres()) {
            if (lost == Lost::Session) {
                db::main().handle().close();
            } else {
                m_moved = tdb.database() + QStringLiteral(".away");
                m_restored = !QFile::rename(tdb.database(), m_moved);
                EXPECT_FALSE(m_restored) << "the database file could not be moved away";
            }
            return;
        }
        m_admin = QSqlDatabase::contains(kAdmin) ? db::Db(kAdmin) : openAdmin(tdb);
        const qint64 pid = db::main().scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        if (lost == Lost::Unreachable)
            allowConnections(false);
        const bool ended = m_admin.scalar(QStringLiteral("SELECT pg_terminate_backend(CAST(? AS INTEGER), 10000)"), {pid}).toBool();
        EXPECT_TRUE(ended) << "the server session was not ended";
    }
    ~LostDatabase() { restore(); }
    LostDatabase(const LostDatabase &) = delete;
    LostDatabase &operator=(const LostDatabase &) = delete;

    // The database is within reach again (the next statement opens it).
    void restore()
    {
        if (m_restored || m_lost == Lost::Session)
            return;
        m_restored = true;
        if (usingPostgres())
            allowConnections(true);
        else
            EXPECT_TRUE(QFile::rename(m_moved, m_tdb.database())) << "the database file could not be put back";
    }

private:
    static inline const QString kAdmin = QStringLiteral("lost-admin");

    // A connection of the test's to the server's own database: no session
    // may hold the database whose sessions are refused.
    static db::Db openAdmin(TestDatabase &tdb)
    {
        const db::Db admin = tdb.openSecond(kAdmin);
        QSqlDatabase h = admin.handle();
        h.close();
        h.setDatabaseName(QStringLiteral("postgres"));
        EXPECT_TRUE(h.open()) << "no connection to the server's own database";
        return admin;
    }

    // Whether the server takes new sessions into the test's database (its
    // name bound, quoted by the server).
    void allowConnections(bool allow) const
    {
        m_admin.scalar(QStringLiteral("SELECT set_config('tavrin.lost_database', CAST(? AS TEXT), false)"), {m_tdb.database()});
        m_admin.exec(allow ? QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I ALLOW_CONNECTIONS true',"
                                            " current_setting('tavrin.lost_database')); END $$")
                           : QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I ALLOW_CONNECTIONS false',"
                                            " current_setting('tavrin.lost_database')); END $$"));
    }

    TestDatabase &m_tdb;
    Lost m_lost;
    db::Db m_admin;
    QString m_moved;
    bool m_restored = false;
};

// The program's session ends while it writes `table` (PostgreSQL: a trigger
// of the test's, made through `other`, has the server end the writing
// session; SQLite: the database file is moved away), until the guard ends
// (or restore()). The table is the test's own constant.
class WriteCutShort {
public:
    WriteCutShort(TestDatabase &tdb, const db::Db &other, const QString &table) : m_other(other)
    {
        if (!usingPostgres()) {
            m_file = std::make_unique<LostDatabase>(tdb, Lost::Unreachable);
            return;
        }
        m_other.exec(QStringLiteral("CREATE FUNCTION end_own_session() RETURNS trigger AS $$ BEGIN"
                                    " PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$ LANGUAGE plpgsql"));
        m_other.exec(QStringLiteral("CREATE TRIGGER end_own_session AFTER INSERT OR UPDATE OR DELETE ON ") + table
                     + QStringLiteral(" FOR EACH ROW EXECUTE FUNCTION end_own_session()"));
    }
    ~WriteCutShort() { restore(); }
    WriteCutShort(const WriteCutShort &) = delete;
    WriteCutShort &operator=(const WriteCutShort &) = delete;

    void restore()
    {
        if (m_restored)
            return;
        m_restored = true;
        if (m_file)
            m_file->restore();
        else
            m_other.exec(QStringLiteral("DROP FUNCTION end_own_session() CASCADE"));
    }

    // The boxes shown say the lost connection's sentence alone ("，本次修改没有
    // 保存。" after it where the write was cut short; on PostgreSQL one box
    // of that), with the information icon.
    static void expectSaidAlone(const QList<ui::Message> &messages)
    {
        ASSERT_FALSE(messages.isEmpty());
        const QString notSaved = db::ConnectionLostText() + QStringLiteral("，本次修改没有保存。");
        if (usingPostgres()) {
            EXPECT_EQ(messages.size(), 1);
            EXPECT_EQ(messages[0].text, notSaved) << "the write was cut short by the server";
        }
        for (const ui::Message &m : messages) {
            EXPECT_TRUE(m.text == db::ConnectionLostText() || m.text == notSaved) << m.text.toStdString();
            EXPECT_EQ(m.icon(), ui::Icon::Information);
        }
    }

private:
    db::Db m_other;
    std::unique_ptr<LostDatabase> m_file;
    bool m_restored = false;
};

// What keeps an action's writes from going through, as a blocker of the
// tests' sets it up: another workstation whose open transaction `hold`
// makes hold them (a lock on the table, or the SQLite database file), or
// the program's session ended while it writes `table` (WriteCutShort).
class WriteBlocker {
public:
    void block(TestDatabase &tdb, bool endSession, const QString &table, const std::function<void(db::Db &)> &hold)
    {
        m_other = tdb.openSecond();
        if (endSession) {
            m_cutShort = std::make_unique<WriteCutShort>(tdb, m_other, table);
            return;
        }
        ASSERT_TRUE(m_other.handle().transaction());
        hold(m_other);
    }
    // The other workstation is done, or the session is had again.
    void release()
    {
        if (m_cutShort)
            m_cutShort->restore();
        else
            ASSERT_TRUE(m_other.handle().rollback());
    }
    db::Db &other() { return m_other; }

private:
    db::Db m_other;
    std::unique_ptr<WriteCutShort> m_cutShort;
};

} // namespace testsupport

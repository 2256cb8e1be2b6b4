// A fresh database opened as the program's shared connection, on the engine
// the test run selects: SQLite by default, PostgreSQL when
// TAVRIN_TEST_ENGINE=pg (tools/test sets it together with TAVRIN_TEST_PG_HOST,
// TAVRIN_TEST_PG_PORT and TAVRIN_TEST_PG_USER).
//
// A test starts from an empty database, or from a prepared content (the
// whole schema, the demo company: prepared.h; or a fixture's own tables and
// rows) that is built once and handed to each test as a copy: on SQLite a file
// that is copied; on PostgreSQL a database of the test process, made once from
// a template database and put back to the prepared content after each test
// (the tables a test wrote to get their prepared rows again, the sequences
// their values; a test that changed the schema leaves the database to be
// dropped and made again).
#pragma once

#include "common/db.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace testsupport {

bool usingPostgres();

// A database content built once and handed to each test as a copy.
struct Prepared {
    // Names the content (letters, digits and '_').
    QString name;
    // Fills an empty database; runs inside one transaction.
    std::function<void(const db::Db &)> build;
    // Built once per run and shared by the test programs (a build of the
    // program's own libraries: the schema, the demo), or, when set, once in
    // each test program (a fixture's tables and rows, built by that program's
    // code: it is never stale).
    bool perProgram = false;
};

class TestDatabase {
public:
    // Opens an empty database as DbConnection and points the program
    // settings at a settings file that reaches it.
    TestDatabase();
    // The same, with a copy of the prepared content of its own.
    explicit TestDatabase(const Prepared &content);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    db::Db db() const { return db::main(); }
    db::Engine engine() const { return db::main().engine(); }

    // A second connection to the same database, as another workstation.
    db::Db openSecond(const QString &name = QStringLiteral("workstation2"));

    // The settings file written for this database ("DBConfig" keys).
    QString settingsFile() const { return m_settings; }
    // Writes the settings for this database, plus extra keys
    // ("Section/Key" → value), to the settings file; keys written before
    // stay. A typed query's time limit is 600 s until a test sets its own.
    void writeSettings(const QList<QPair<QString, QString>> &extra = {}) const;
    // A scratch folder that lives as long as the database.
    QString scratchDir() const { return m_dir.path(); }

    // Connection parameters of this database.
    QString driver() const;
    QString server() const;
    QString database() const;
    QString user() const;
    QString password() const;

private:
    void open(const Prepared *content);

    QTemporaryDir m_dir;
    QString m_settings;
    QString m_sqliteFile;
    // The PostgreSQL database holding a prepared content: the process's
    // database of that content (m_reused, put back after the test) or one of
    // this test's own, dropped with it. Empty: the process's empty database,
    // emptied for each test.
    QString m_pgDatabase;
    QString m_reused;
    QStringList m_extraConnections;
};

} // namespace testsupport

// A fresh, empty database opened as the program's shared connection, on the
// engine the test run selects: SQLite by default, PostgreSQL when
// TAVRIN_TEST_ENGINE=pg (tools/test sets it together with TAVRIN_TEST_PG_HOST,
// TAVRIN_TEST_PG_PORT and TAVRIN_TEST_PG_USER).
#pragma once

#include "common/db.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

bool usingPostgres();

class TestDatabase {
public:
    // Opens an empty database as DbConnection and points the program
    // settings at a settings file that reaches it.
    TestDatabase();
    ~TestDatabase();

    db::Db db() const { return db::main(); }
    db::Engine engine() const { return db::main().engine(); }

    // A second connection to the same database, as another workstation.
    db::Db openSecond(const QString &name = QStringLiteral("workstation2"));

    // The settings file written for this database ("DBConfig" keys).
    QString settingsFile() const { return m_settings; }
    // Writes the settings for this database, plus extra keys
    // ("Section/Key" → value), to the settings file.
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
    QTemporaryDir m_dir;
    QString m_settings;
    QString m_sqliteFile;
    QStringList m_extraConnections;
};

} // namespace testsupport

// A database with the whole schema and the demo rows, a scratch program
// folder and a session of one demo user.
#pragma once

#include "scripted_dialogs.h"
#include "prepared.h"
#include "testdb.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class DeskTest : public ::testing::Test {
protected:
    testsupport::TestDatabase tdb{testsupport::DemoData()};
    QTemporaryDir folder;
    ScriptedDialogs dialogs;

    void SetUp() override;
    void TearDown() override;
    db::Db db() const { return tdb.db(); }
    // Session values of a demo user (job number).
    void login(const QString &employeeNo);
    qint64 documentId(const QString &title) const;
};

QString u8(const char *s);

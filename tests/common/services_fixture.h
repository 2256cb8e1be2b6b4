// A fresh database with the organisation tables and the special-audit table,
// and the dialog seam scripted, for the shared-service tests.
#pragma once

#include "common/db.h"
#include "common/schema.h"
#include "common/session.h"
#include "expenses/special_audit_schema.h"
#include "scripted_dialogs.h"
#include "testdb.h"

#include <QString>
#include <gtest/gtest.h>
#include <ostream>

// Readable failures for QString comparisons.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

class ServicesTest : public ::testing::Test {
public:
    // The organisation tables and the special-audit table, empty.
    static const testsupport::Prepared &ServiceTables()
    {
        static const testsupport::Prepared p{QStringLiteral("services"), [](const db::Db &d) { FillServiceTables(d); }, true};
        return p;
    }
    static void FillServiceTables(const db::Db &d)
    {
        common::CreateOrgTables(d);
        expenses::CreateSpecialAuditTables(d);
    }

protected:
    ServicesTest() : ServicesTest(ServiceTables()) {}
    // The fixture on a content of a derived fixture's own (a build that
    // starts with FillServiceTables).
    explicit ServicesTest(const testsupport::Prepared &content) : tdb(content) {}

    testsupport::TestDatabase tdb;
    db::Db d = db::main();
    ScriptedDialogs dialogs;

    void SetUp() override
    {
        common::clearSession();
        SpecialAuditFlag = false;
    }
    void TearDown() override
    {
        common::clearSession();
        SpecialAuditFlag = false;
    }
};

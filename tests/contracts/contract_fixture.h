// A fresh database with the organisation, the contract tables and a few
// contracts built by the test itself.
#pragma once

#include "common/db.h"
#include "contracts/countersign.h"
#include "scripted_dialogs.h"
#include "testdb.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

namespace contracttest {

struct PathStep {
    QString dept, post;
    bool right = false;
};

class ContractTest : public ::testing::Test {
public:
    // The organisation and contract tables holding the organisation below
    // and the types T1 (维修合同, 付款合同) and T2 (租赁合同, 收款合同).
    static const testsupport::Prepared &ContractTables();

protected:
    ContractTest() : tdb(ContractTables()) {}

    testsupport::TestDatabase tdb;
    db::Db d = db::main();
    ScriptedDialogs dialogs;
    const QDateTime now = QDateTime(QDate(2024, 5, 6), QTime(10, 30, 0));

    // The tables and rows come with the content.
    void SetUp() override {}

    // Departments D1..D4, posts A..E (A, B in D1; C in D2; D in D3; E in D4),
    // holders 张一..张五.
    static void addOrganisation(const db::Db &d);
    static void addType(const db::Db &d, const QString &code, const QString &name, const QString &category);
    qint64 addContract(const QString &no, const QString &type = QStringLiteral("T1"),
                       const QString &dept = QStringLiteral("D1"));
    // The path; a single-stage path also gets all its routing steps, a
    // multi-stage one its first.
    void addPath(const QString &no, bool single, const QList<PathStep> &steps);
    void addRouting(const QString &no, int stepNo, const PathStep &s);

    static contracts::Actor actor(const QString &dept, const QString &post)
    {
        return contracts::Actor{dept, post, QStringLiteral("审批人") + post};
    }
    // 流转通过 (-1 for NULL).
    int outcomeOf(const QString &no) const;
    int waitingCount(const QString &no) const;
    int stepCount(const QString &no) const;
};

} // namespace contracttest

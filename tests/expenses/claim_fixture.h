// A fresh database with the organisation, claim, allocation and budget
// tables, a small organisation and chart of accounts, for the claim module
// tests. Claims in any state are made directly with makeClaim().
#pragma once

#include "budgets/budget_schema.h"
#include "common/db.h"
#include "common/schema.h"
#include "expenses/claim_schema.h"
#include "expenses/claim_types.h"
#include "testdb.h"

#include <QString>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace expenses {
inline void PrintTo(const Notice &n, std::ostream *os) { *os << "Notice(\"" << n.text.toStdString() << "\")"; }
}

// The moment the save and submission tests act at.
inline const QDateTime kNow(QDate(2011, 5, 20), QTime(9, 30));

// The columns of one claim made for a test; unset dates stay NULL.
struct ClaimInput {
    QString dept = QStringLiteral("0101");
    QString writer = QStringLiteral("E01");
    QString claimType = QStringLiteral("预算");
    QString category = QStringLiteral("办公费");
    QString kind;                 // 报销单类型
    QDate claimDate = QDate(2011, 5, 10);
    QDateTime submitted;          // 报批日期
    QDateTime decided;            // 审批日期
    int approved = -1;            // 审批通过 (-1 NULL)
    QDateTime voided;             // 作废日期
    QDateTime paid;               // 财务支付确认日期
    int refused = 0;              // 出纳退回
    QDateTime refusedOn;          // 出纳退回日期
    QString refilledAs;           // 重填报销单编号
    // Lines: account, amount, tax (text).
    QList<std::tuple<QString, QString, QString>> lines = {{QStringLiteral("6601"), QStringLiteral("100"), QStringLiteral("0")}};
};

class ClaimTest : public ::testing::Test {
public:
    // The organisation, claim, allocation and budget tables holding the
    // organisation, accounts and approval paths described below.
    static const testsupport::Prepared &ClaimTables();
    static void FillClaimTables(const db::Db &d);
    // The tables other areas own that voiding touches, made when they are
    // not there yet (only the columns the release routines use).
    static void EnsureLinkedTables(const db::Db &d);

protected:
    ClaimTest() : ClaimTest(ClaimTables()) {}
    // The fixture on a content of a derived fixture's own (ClaimTables()'s
    // and more: a build that starts with FillClaimTables).
    explicit ClaimTest(const testsupport::Prepared &content) : tdb(content) {}

    testsupport::TestDatabase tdb;
    db::Db d = db::main();

    // E01 张三 writes claims in 0101; E02 李四 is another clerk of 0101;
    // E03 王五 heads 0101 (post P01H); E04 works in 0203.
    expenses::ClaimUser zhang{QStringLiteral("E01"), QStringLiteral("张三"), QStringLiteral("0101"),
                              QStringLiteral("行政部"), QStringLiteral("A")};
    expenses::ClaimUser li{QStringLiteral("E02"), QStringLiteral("李四"), QStringLiteral("0101"),
                           QStringLiteral("行政部"), QStringLiteral("A")};

    // The tables and rows come with the content.
    void SetUp() override {}

    // A claim with its lines, inserted as `input` describes it; returns 报销单ID.
    qint64 makeClaim(const ClaimInput &input);
    // An attachment record of a line with the given amount; returns its ID.
    qint64 addAttachment(qint64 lineId, const QString &amount);
    qint64 firstLineOf(qint64 claimId);
    QString claimNoOf(qint64 claimId);
    int count(const QString &sql, const db::Params &params = {});
    void ensureLinkedTables() { EnsureLinkedTables(d); }
    // PostgreSQL: the server ends this session while the `rows`-th row is
    // written (`event`: INSERT or UPDATE) into `table`, as a dropped network
    // or a restarted server would; removeCutOff takes that away again.
    void cutOffOnRow(const QString &table, const QString &event, int rows);
    void removeCutOff();

private:
    int m_serial = 0;
};

// A fresh database with the organisation, account, claim and budget tables and
// a small organisation: 行政部 0101 (category A) with 张三 E01 (P01A) and its
// head 王五 E03 (P01H); 财务部 0203 with 赵六 E04 (P02A) and its head 钱七
// E05 (P02H); 公司领导 10 with 孙八 E06 (PGM). Schemes: TX-P (parallel: P01H,
// P02H, PGM), TX-S (step by step: 10 P01H, 30 PGM, 20 P02H, entered in that
// order) and TX-Y (step by step under annual control: 10 P02H).
#pragma once

#include "budgets/plan_records.h"
#include "common/db.h"
#include "testdb.h"

#include <QString>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

inline const QDateTime kNow(QDate(2011, 5, 20), QTime(9, 30));

struct LineSpec {
    int order;
    QString account;
    QString annual;            // amount text
    QString perMonth = "0";    // every month
    QString formula{};
    QString remark{};
};

class BudgetTest : public ::testing::Test {
public:
    // The organisation, claim, budget and approval tables holding the
    // organisation, accounts and schemes described above.
    static const testsupport::Prepared &BudgetTables();
    static void FillBudgetTables(const db::Db &d);

protected:
    BudgetTest() : tdb(BudgetTables()) {}

    testsupport::TestDatabase tdb;
    db::Db d = db::main();

    budgets::Approver zhang{"E01", "张三", "0101", "P01A"};
    budgets::Approver wang{"E03", "王五", "0101", "P01H"};
    budgets::Approver qian{"E05", "钱七", "0203", "P02H"};
    budgets::Approver sun{"E06", "孙八", "10", "PGM"};

    // The tables and rows come with the content.
    void SetUp() override {}

    // A plan with its lines (no steps).
    void makePlan(const QString &planNo, const QString &dept, const QString &year, const QString &scheme,
                  const QList<LineSpec> &lines = {});
    // A pending step of a plan.
    qint64 addPlanStep(const QString &planNo, int stepNo, const QString &dept, const QString &post);
    // A parallel plan of 0101 with the three pending steps.
    void makeParallelPlan(const QString &planNo);
    // A step-by-step plan of 0101 with its first step (10, P01H) pending.
    void makeStepPlan(const QString &planNo);

    // An adjustment sheet with one line and its first pending step; returns the
    // sheet ID.
    qint64 makeSheet(const QString &sheetNo, const QString &planNo, const QString &pathNo, int firstStep,
                     const QString &stepDept, const QString &stepPost, const QString &original = "1000",
                     const QString &proposed = "1200", const QString &month = "三月");
    qint64 pendingStepOf(qint64 sheetId);

    int count(const QString &sql, const db::Params &params = {});
    // Sets the session values of an approver.
    static void login(const budgets::Approver &a);
};

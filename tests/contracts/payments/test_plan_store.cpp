// The plan store on both engines: saving a whole plan, the rows it refuses,
// the balance a payment lowered meanwhile, and deletions that keep booked rows.
#include "contracts/contract_schema.h"
#include "contracts/payments/plan_store.h"
#include "testdb.h"

#include <gtest/gtest.h>

using namespace contracts::payments;

namespace {

// Exercises the plan store directly on a fresh contract schema, without a window. Rows are set up
// with plain SQL through addRow() and pay(), then changed through SavePlanRows(), DeletePlanRow()
// and ClearPlan(), and the outcome is read back from the tables. The same calls serve payment and
// receipt plans, the PlanKind choosing table and columns. The tests hold the store to saving a
// plan whole or not at all, and to keeping rows that have booked records.
class PlanStoreTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so the test database exists before the
    // next line asks for the main connection, and it outlives that handle.
    testsupport::TestDatabase tdb;
    db::Db d = db::main();
    void SetUp() override { contracts::CreateContractTables(d); }

    // Inserts behind the store's back, so that a test can start from states such as null dates or
    // a balance already lowered. The returned ID is what a PlanEntry needs to update the row.
    qint64 addRow(PlanKind kind, const QString &no, const QDate &date, const QVariant &amount, const QVariant &balance)
    {
        const PlanTable &t = PlanTableOf(kind);
        return d.insert("INSERT INTO " + t.table + " (合同编号, " + t.dateColumn + ", " + t.amountColumn + ", 余额) VALUES (?, ?, ?, ?)",
                        {no, date.isValid() ? QVariant(date.startOfDay()) : QVariant(QMetaType::fromType<QDateTime>()),
                         amount, balance});
    }
    // Books a payment record without lowering the plan's balance; a test that needs both sets the
    // balance in addRow(). The voided mark may be 0, 1 or NULL, and the amount must be text that
    // Money can parse.
    void pay(qint64 plan, const QString &amount, QVariant voided = 0)
    {
        d.exec("INSERT INTO 合同付款记录 (合同付款计划ID, 付款金额, 凭证编号, 作废) VALUES (?, ?, 'X', ?)",
               {plan, QVariant::fromValue(*Money::parse(amount)), voided});
    }
    // Reads the payment table alone, and the row must exist because the query result is
    // dereferenced unchecked.
    QString balanceOf(qint64 id)
    {
        return d.queryOne("SELECT 余额 FROM 合同付款计划表 WHERE ID = ?", {id})->money("余额").format();
    }
    int count(const QString &table, const QString &no)
    {
        return d.scalar("SELECT COUNT(*) FROM " + table + " WHERE 合同编号 = ?", {no}).toInt();
    }
};

QVariant money(const char *t) { return QVariant::fromValue(*Money::parse(QString::fromUtf8(t))); }

} // namespace

// The quote would end an SQL string literal if the number were pasted into a statement, and the
// second number is a prefix of the first, so loose matching would touch the wrong contract.
TEST_F(PlanStoreTest, ContractNumbersWithBlanksAndQuotesKeepToTheirOwnRows)
{
    const QString odd = "HT 2024'01";
    const QString other = "HT";
    addRow(PlanKind::Payment, other, QDate(2024, 1, 1), money("10"), money("10"));
    // An entry holds the row ID, date, amount, balance, condition and whether the balance was
    // edited. ID 0 marks a row still to be inserted.
    const auto saved = SavePlanRows(d, PlanKind::Payment, odd,
                                    {{0, "2024-02-01", "100", "100", "首付", true}, {0, "2024-03-5", "50.5", "50.5", "", true}});
    ASSERT_TRUE(saved.saved) << saved.refusal.toStdString();
    const auto rows = ReadPlanRows(d, PlanKind::Payment, odd);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].contractNo, odd);
    EXPECT_EQ(rows[1].date, QDate(2024, 3, 5)); // 2024-03-5 is stored as a date
    EXPECT_EQ(rows[1].amount->format(), "50.50");
    EXPECT_TRUE(rows[1].condition.isEmpty());
    // The store writes an empty condition as NULL but reads it back as an empty string, so the
    // column has to be queried directly to see it.
    EXPECT_TRUE(d.queryOne("SELECT 付款条件 FROM 合同付款计划表 WHERE ID = ?", {rows[1].id})->isNull("付款条件"));
    // ClearPlan returns the rows it had to keep; an empty list means that the whole plan was
    // deleted.
    EXPECT_TRUE(ClearPlan(d, PlanKind::Payment, odd).isEmpty());
    EXPECT_EQ(count("合同付款计划表", odd), 0);
    EXPECT_EQ(count("合同付款计划表", other), 1);
}

TEST_F(PlanStoreTest, SavingTwiceUpdatesTheRowsItInserted)
{
    auto first = SavePlanRows(d, PlanKind::Receipt, "R1", {{0, "2024-02-01", "100", "100", "", true}});
    ASSERT_TRUE(first.saved);
    // The save hands back IDs in ids, and passing one in turns the second save into an update.
    // With 0 again there would be two rows.
    auto second = SavePlanRows(d, PlanKind::Receipt, "R1", {{first.ids[0], "2024-02-02", "120", "120", "改", true}});
    ASSERT_TRUE(second.saved);
    EXPECT_EQ(second.ids, first.ids);
    const auto rows = ReadPlanRows(d, PlanKind::Receipt, "R1");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].date, QDate(2024, 2, 2));
    EXPECT_EQ(rows[0].amount->format(), "120.00");
    EXPECT_EQ(rows[0].condition, "改");
}

TEST_F(PlanStoreTest, ASaveWithOneBadRowWritesNothingAndNamesTheRow)
{
    // A stored row with valid changes goes ahead of each bad entry. Were rows written before all
    // had been checked, its balance would become 99 instead of staying 10.
    const qint64 kept = addRow(PlanKind::Payment, "C1", QDate(2024, 1, 1), money("10"), money("10"));
    // The bad entry is second in the list, hence row 2 in each message. The cases cover a day that
    // does not exist, an empty date, letters, a thousands separator, a number with too many
    // digits, and a bad balance beside a good amount.
    for (const auto &[entry, refusal] : QList<QPair<PlanEntry, QString>>{
             {{0, "2024-02-30", "1", "1", "", true}, "第2行的付款日期“2024-02-30”不是正确的日期，计划未保存"},
             {{0, "", "1", "1", "", true}, "第2行的付款日期“”不是正确的日期，计划未保存"},
             {{0, "2024-02-01", "abc", "1", "", true}, "第2行的付款金额“abc”不是正确的金额，计划未保存"},
             {{0, "2024-02-01", "1,000", "1", "", true}, "第2行的付款金额“1,000”不是正确的金额，计划未保存"},
             {{0, "2024-02-01", "12345678901234567", "1", "", true},
              "第2行的付款金额“12345678901234567”不是正确的金额，计划未保存"},
             {{0, "2024-02-01", "1", "-x", "", true}, "第2行的余额“-x”不是正确的金额，计划未保存"}}) {
        const auto r = SavePlanRows(d, PlanKind::Payment, "C1", {{kept, "2024-01-09", "99", "99", "", true}, entry});
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(r.refusal, refusal);
    }
    EXPECT_EQ(count("合同付款计划表", "C1"), 1);
    EXPECT_EQ(balanceOf(kept), "10.00");
    // A row deleted elsewhere refuses the whole save; the new row is not kept.
    d.exec("DELETE FROM 合同付款计划表 WHERE ID = ?", {kept});
    // The new row comes before the missing one, so a save that inserted it and then failed must
    // take it back; the count of 0 shows that.
    const auto r = SavePlanRows(d, PlanKind::Payment, "C1", {{0, "2024-02-01", "1", "1", "", true}, {kept, "2024-01-09", "9", "9", "", true}});
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.refusal, "第2行的计划已被他人删除，计划未保存，请重新打开本窗口");
    EXPECT_EQ(count("合同付款计划表", "C1"), 0);
}

TEST_F(PlanStoreTest, AnUnchangedBalanceLeavesAPaymentBookedMeanwhile)
{
    const qint64 id = addRow(PlanKind::Payment, "C1", QDate(2024, 1, 1), money("100"), money("100"));
    // Another workstation pays 40 after the window read the row.
    d.exec("UPDATE 合同付款计划表 SET 余额 = 余额 - 40 WHERE ID = ?", {id});
    // The flag is false, so the 100.00 the window still holds is not written over the 60 left by
    // the payment. Date, amount and condition are saved all the same.
    ASSERT_TRUE(SavePlanRows(d, PlanKind::Payment, "C1", {{id, "2024-01-02", "100.00", "100.00", "x", false}}).saved);
    EXPECT_EQ(balanceOf(id), "60.00");
    // With the flag true the entered balance wins, and 80 replaces the current 60.
    ASSERT_TRUE(SavePlanRows(d, PlanKind::Payment, "C1", {{id, "2024-01-02", "100.00", "80", "x", true}}).saved);
    EXPECT_EQ(balanceOf(id), "80.00");
}

// Four rows cover the cases: a live record, a voided one, no record at all, and a record whose
// void mark is NULL. The last counts as booked, and so does the first, while the voided record
// protects nothing.
TEST_F(PlanStoreTest, RowsWithBookedRecordsAreNeitherDeletedNorCleared)
{
    const qint64 paid = addRow(PlanKind::Payment, "C1", QDate(2024, 1, 1), money("100"), money("60"));
    const qint64 voided = addRow(PlanKind::Payment, "C1", QDate(2024, 2, 1), money("100"), money("100"));
    const qint64 open = addRow(PlanKind::Payment, "C1", QDate(2024, 3, 1), money("100"), money("100"));
    const qint64 nullVoid = addRow(PlanKind::Payment, "C1", QDate(2024, 4, 1), money("100"), money("100"));
    pay(paid, "40");
    pay(voided, "40", 1);
    pay(nullVoid, "40", QVariant(QMetaType::fromType<int>()));
    // A record tied to no plan. In SQL a NULL in the list makes NOT IN untrue for every unmatched
    // row, so a deletion relying on that would remove nothing; the open row must still go.
    d.exec("INSERT INTO 合同付款记录 (合同付款计划ID, 付款金额, 作废) VALUES (NULL, 1, 0)");
    EXPECT_EQ(DeletePlanRow(d, PlanKind::Payment, "C1", paid), DeleteOutcome::Booked);
    // The ID exists but belongs to C1, so under C2 it is reported as gone and stays in place for
    // the clearing below.
    EXPECT_EQ(DeletePlanRow(d, PlanKind::Payment, "C2", open), DeleteOutcome::Gone); // another contract's row
    EXPECT_EQ(DeletePlanRow(d, PlanKind::Payment, "C1", voided), DeleteOutcome::Deleted);
    // Three rows are left at this point: the open one is deleted, and the two with records that
    // count are returned in date order.
    const auto kept = ClearPlan(d, PlanKind::Payment, "C1");
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].id, paid);
    EXPECT_EQ(kept[1].id, nullVoid);
    EXPECT_EQ(BookedRowsText(PlanKind::Payment, kept),
              "2024-01-01的计划已有付款记录，不能删除\n2024-04-01的计划已有付款记录，不能删除");

    const qint64 received = addRow(PlanKind::Receipt, "R1", QDate(2024, 1, 1), money("100"), money("0"));
    addRow(PlanKind::Receipt, "R1", QDate(2024, 2, 1), money("100"), money("100"));
    // The record is inserted without a void mark, and it still holds its plan row back.
    d.exec("INSERT INTO 合同收款记录 (合同收款计划ID, 收款金额) VALUES (?, 100)", {received});
    EXPECT_EQ(ClearPlan(d, PlanKind::Receipt, "R1").size(), 1);
    EXPECT_EQ(count("合同收款计划表", "R1"), 1);
}

// Missing values must stay distinguishable from zero: the date comes back invalid and the amounts
// as empty optionals. The dateless row is read first.
TEST_F(PlanStoreTest, NullDatesAndAmountsReadAsEmpty)
{
    addRow(PlanKind::Payment, "C1", QDate(), QVariant(QMetaType::fromType<double>()), QVariant(QMetaType::fromType<double>()));
    addRow(PlanKind::Payment, "C1", QDate(2024, 1, 1), money("5"), money("5"));
    const auto rows = ReadPlanRows(d, PlanKind::Payment, "C1");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(rows[0].date.isValid());
    EXPECT_FALSE(rows[0].amount.has_value());
    EXPECT_FALSE(rows[0].balance.has_value());
    EXPECT_EQ(PlanRowDateText(rows[0].date), "");
}

/*
 * Runs the database layer against the engine the test database stands on, PostgreSQL or SQLite,
 * and expects the same results from both. Most tests share a fixture that opens a test database,
 * takes the main connection and creates one table, then write rows with bound values and read them
 * back. Rows fetched whole and read by column name serve as the reference for the reader that
 * walks a cursor by position. Other tests cover rollback, nesting, the retry after a unique
 * violation and saving from two threads. The last one needs no database and works on a row built
 * in memory.
 */
#include "common/db.h"
#include "common/dialect.h"
#include "common/schema.h"
#include "testdb.h"

#include <gtest/gtest.h>

#include <QSqlField>
#include <barrier>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace db;

namespace {

// Tests here count rows from zero and expect exact totals, so they rely on SetUp finding a
// database without 测试表 and leaving the table empty.
class DbTest : public ::testing::Test {
protected:
    // Has to stay above d: members are initialised in the order they are declared, so the test
    // database is set up before db::main() is called, and it is torn down after d.
    testsupport::TestDatabase tdb;
    Db d = db::main();
    void SetUp() override
    {
        // The words in braces stand for column types that differ between the engines. UNIQUE on 名称
        // is what the rollback and retry tests use to make a statement fail; rows without a name
        // do not collide, because both engines let a unique column hold many NULLs.
        common::createTables(d, {QStringLiteral("CREATE TABLE 测试表 (ID {ID}, 名称 VARCHAR(50) UNIQUE, "
                                                "金额 {MONEY}, 日期 {DATETIME}, 标志 {BIT}, 内容 {BLOB})")});
    }
};

// The quote and the DROP TABLE in the name show that values are bound and not pasted into the
// statement: the text has to come back unchanged from a table that still exists.
TEST_F(DbTest, InsertReturnsKeyAndRowsReadByNameInAnyCase)
{
    qint64 a = d.insert(QStringLiteral("INSERT INTO 测试表 (名称, 金额, 日期, 标志) VALUES (?, ?, ?, ?)"),
                        {QStringLiteral("甲'; DROP TABLE 测试表; --"), QVariant::fromValue(*Money::parse(QStringLiteral("12.345"))),
                         QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7)), true});
    qint64 b = d.insert(QStringLiteral("INSERT INTO 测试表 (名称) VALUES (?)"), {QStringLiteral("乙")});
    EXPECT_GT(a, 0);
    // The two inserts follow each other in a new table with no failed insert between them, so the
    // keys are consecutive.
    EXPECT_EQ(b, a + 1);
    Rows rows = d.query(QStringLiteral("SELECT ID, 名称, 金额, 日期, 标志, 内容 FROM 测试表 ORDER BY ID"));
    ASSERT_EQ(rows.size(), 2);
    // Asked for in lower case while the statement selects ID: column names are matched without
    // regard to case.
    EXPECT_EQ(rows[0].toLong(QStringLiteral("id")), a);
    EXPECT_EQ(rows[0].str(QStringLiteral("名称")), QStringLiteral("甲'; DROP TABLE 测试表; --"));
    // format() rounds to two decimals unless told otherwise, so 12.345 shows as 12.35.
    EXPECT_EQ(rows[0].money(QStringLiteral("金额")).format(), QStringLiteral("12.35"));
    EXPECT_EQ(rows[0].dateTime(QStringLiteral("日期")), QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7)));
    EXPECT_TRUE(rows[0].flag(QStringLiteral("标志")));
    // The second row was stored with a name only. A NULL flag reads as false, a NULL amount as
    // zero and a NULL date as an invalid one, so only isNull tells a missing value from a real
    // zero.
    EXPECT_FALSE(rows[1].flag(QStringLiteral("标志")));
    EXPECT_TRUE(rows[1].isNull(QStringLiteral("金额")));
    EXPECT_TRUE(rows[1].money(QStringLiteral("金额")).isZero());
    EXPECT_FALSE(rows[1].date(QStringLiteral("日期")).isValid());
    // A misspelt column name throws instead of passing for a NULL.
    EXPECT_THROW(rows[0].value(QStringLiteral("没有")), std::out_of_range);
}

// Row a is bound as a bare date and row b as a date with a time; the comparisons below hold only
// if both are stored in one comparable form, the bare date as midnight.
TEST_F(DbTest, DatesCompareAndFormatAlikeOnBothEngines)
{
    d.exec(QStringLiteral("INSERT INTO 测试表 (名称, 日期) VALUES (?, ?)"), {QStringLiteral("a"), QDate(2024, 1, 31)});
    d.exec(QStringLiteral("INSERT INTO 测试表 (名称, 日期) VALUES (?, ?)"),
           {QStringLiteral("b"), QDateTime(QDate(2024, 2, 1), QTime(8, 30))});
    const Engine e = d.engine();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT %1 FROM 测试表 WHERE 名称 = 'b'")
                           .arg(sql::dateText(e, QStringLiteral("日期"), sql::DateStyle::YYYYMMDD))).toString(),
              QStringLiteral("20240201"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT %1 FROM 测试表 WHERE 名称 = 'b'")
                           .arg(sql::dateText(e, QStringLiteral("日期"), sql::DateStyle::DateTime120))).toString(),
              QStringLiteral("2024-02-01 08:30:00"));
    // The usual way to ask for one day, with the lower bound included and the upper one not: b at
    // 08:30 on 1 February is inside, a on 31 January is outside.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM 测试表 WHERE 日期 >= ? AND 日期 < ?"),
                       {QDate(2024, 2, 1), QDate(2024, 2, 2)}).toInt(), 1);
    // The bare date of a equals midnight of the same day, so <= finds it; b is later and is left
    // out.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM 测试表 WHERE 日期 <= ?"),
                       {QDateTime(QDate(2024, 1, 31), QTime(0, 0))}).toInt(), 1);
    // Counts from the first argument to the second: 31 January to 29 February 2024 is 29 days, and
    // one more reaches 1 March.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT %1 FROM 测试表 WHERE 名称 = 'a'")
                           .arg(sql::daysBetween(e, QStringLiteral("日期"), QStringLiteral("?"))), {QDate(2024, 3, 1)}).toInt(), 30);
    QDateTime now = d.queryOne(QStringLiteral("SELECT %1 AS t").arg(sql::serverNow(e)))->dateTime(QStringLiteral("t"));
    // Two minutes leave room for a slow run, yet a server time read in the wrong zone, off by an
    // hour or more, still fails.
    EXPECT_LT(std::abs(now.secsTo(QDateTime::currentDateTime())), 120);
}

TEST_F(DbTest, NullsOrderFirstAndConcatAndLimitAgree)
{
    d.exec(QStringLiteral("INSERT INTO 测试表 (名称, 金额) VALUES ('x', 5)"));
    d.exec(QStringLiteral("INSERT INTO 测试表 (名称) VALUES ('y')"));
    // The NULL amount of y sorts before the 5 of x, and the limit keeps that first row only.
    // Without NULLS FIRST the engines disagree: PostgreSQL puts NULLs last in ascending order,
    // SQLite puts them first.
    Rows r = d.query(QStringLiteral("SELECT %1 AS s FROM 测试表 ORDER BY 金额 NULLS FIRST%2")
                         .arg(sql::concat({QStringLiteral("名称"), QStringLiteral("'-'")}), sql::limit(1)));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].str(QStringLiteral("s")), QStringLiteral("y-"));
}

TEST_F(DbTest, TransactionCommitsAllOrNothing)
{
    // The first insert succeeds and the second breaks the unique name. The error has to leave
    // transaction() so the caller hears of it, and the first row has to go with the rollback,
    // hence the count of 0.
    EXPECT_THROW(d.transaction([&] {
        d.exec(QStringLiteral("INSERT INTO 测试表 (名称) VALUES ('一')"));
        d.exec(QStringLiteral("INSERT INTO 测试表 (名称) VALUES ('一')")); // unique violation
    }), db::Error);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM 测试表")).toInt(), 0);
    // A transaction may be opened inside another; both rows are there once the outer one has
    // ended.
    d.transaction([&] {
        d.exec(QStringLiteral("INSERT INTO 测试表 (名称) VALUES ('一')"));
        d.transaction([&] { d.exec(QStringLiteral("INSERT INTO 测试表 (名称) VALUES ('二')")); });
    });
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM 测试表")).toInt(), 2);
    try {
        d.exec(QStringLiteral("INSERT INTO 测试表 (名称) VALUES ('一')"));
        FAIL();
    } catch (const db::Error &e) {
        // Callers tell a duplicate from other failures by this test and not by the message, which
        // differs between the engines.
        EXPECT_TRUE(e.isUniqueViolation());
    }
}

// One statement prepared once and run with each list of values in turn: the
// rows, their values and the count agree with single runs; a failure on the
// way undoes the transaction's rows, and the connection works on.
TEST_F(DbTest, OneStatementRunForEachListOfValues)
{
    // Each run inserts two rows and takes eight values, so two lists make four rows. The lists mix
    // types for the same column on purpose: a Money, a plain 3 and a NULL for the amount, true and
    // 1 for the flag.
    const QString sql = QStringLiteral("INSERT INTO 测试表 (名称, 金额, 日期, 标志) VALUES (?, ?, ?, ?), (?, ?, ?, ?)");
    const QDateTime at(QDate(2024, 2, 29), QTime(13, 5, 7));
    QList<qsizetype> after;
    const int rows = d.execEach(sql,
                                {{QStringLiteral("甲'"), QVariant::fromValue(*Money::parse(QStringLiteral("1.25"))), at, true,
                                  QStringLiteral("乙"), QVariant(), QDate(2024, 3, 1), false},
                                 {QStringLiteral("丙"), 3, QVariant(), 1, QStringLiteral("丁"), 4, at, 0}},
                                [&](qsizetype n) { after.append(n); });
    EXPECT_EQ(rows, 4);
    // The callback is given the number of lists done so far, not the number of rows.
    EXPECT_EQ(after, (QList<qsizetype>{1, 2}));
    const Rows r = d.query(QStringLiteral("SELECT 名称, 金额, 日期, 标志 FROM 测试表 ORDER BY ID"));
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0].str(QStringLiteral("名称")), QStringLiteral("甲'"));
    EXPECT_EQ(r[0].money(QStringLiteral("金额")).format(), QStringLiteral("1.25"));
    EXPECT_EQ(r[0].dateTime(QStringLiteral("日期")), at);
    EXPECT_TRUE(r[0].flag(QStringLiteral("标志")));
    EXPECT_TRUE(r[1].isNull(QStringLiteral("金额")));
    EXPECT_EQ(r[1].date(QStringLiteral("日期")), QDate(2024, 3, 1));
    EXPECT_EQ(r[2].str(QStringLiteral("名称")), QStringLiteral("丙"));
    EXPECT_TRUE(r[2].isNull(QStringLiteral("日期")));
    EXPECT_EQ(r[3].money(QStringLiteral("金额")).format(), QStringLiteral("4.00"));
    // With no lists nothing is run, and the count is 0.
    EXPECT_EQ(d.execEach(sql, {}), 0);

    // The second list repeats a unique name: nothing of the transaction stays.
    EXPECT_THROW(d.transaction([&] {
        d.execEach(QStringLiteral("INSERT INTO 测试表 (名称) VALUES (?)"), {{QStringLiteral("戊")}, {QStringLiteral("甲'")}});
    }),
                 db::Error);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM 测试表")).toInt(), 4);
    // The result adds up the rows each run touched: one for 乙, none for 无, which no row is named.
    EXPECT_EQ(d.execEach(QStringLiteral("UPDATE 测试表 SET 标志 = ? WHERE 名称 = ?"), {{1, QStringLiteral("乙")}, {1, QStringLiteral("无")}}),
              1);
}

TEST_F(DbTest, UniqueRetryTakesTheNextNumberWhenAnotherWorkstationWon)
{
    // On PostgreSQL another connection commits the number in between; SQLite
    // queues writers behind the open transaction, so there the competing row
    // appears inside the first attempt instead.
    Db other = testsupport::usingPostgres() ? tdb.openSecond() : d;
    // Kept outside the action so that it survives the rollback. An action passed to
    // transactionWithUniqueRetry can run more than once, so whatever it works out, such as the
    // next number, has to be read again inside it.
    int attempts = 0;
    d.transactionWithUniqueRetry([&] {
        ++attempts;
        int next = d.scalar(QStringLiteral("SELECT COALESCE(MAX(CAST(名称 AS INTEGER)), 0) + 1 FROM 测试表")).toInt();
        if (attempts == 1) // the other workstation saves the same number first
            other.exec(QStringLiteral("INSERT INTO 测试表 (名称) VALUES (?)"), {QString::number(next)});
        d.exec(QStringLiteral("INSERT INTO 测试表 (名称) VALUES (?)"), {QString::number(next)});
    });
    // On PostgreSQL the first attempt reads 0, takes 1 and collides with the committed 1; the
    // second takes 2, which leaves two rows. On SQLite the competing 1 belongs to the same
    // transaction and is rolled back with it, so the second attempt takes 1 again and one row
    // stays.
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM 测试表")).toInt(), testsupport::usingPostgres() ? 2 : 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT MAX(名称) FROM 测试表")).toString(), testsupport::usingPostgres() ? QStringLiteral("2") : QStringLiteral("1"));
}

TEST_F(DbTest, StorableAmountsReadBackExactlyOnBothEngines)
{
    // The largest amounts have fifteen significant digits, which is as many as a double is sure to
    // keep. A value that passes through floating point on the way can therefore still come back to
    // the exact ten-thousandth.
    const char *amounts[] = {"99999999999.9999", "-99999999999.9999", "12345678901.2345", "0.0001",
                             "-0.0001", "98765432109.8765", "10000000000.0001", "0"};
    for (const char *text : amounts) {
        const Money m = *Money::parse(QString::fromLatin1(text));
        // Exact storage is promised only for amounts isStorable accepts, so a text outside that
        // range would make the checks below meaningless.
        ASSERT_TRUE(m.isStorable()) << text;
        const qint64 id = d.insert(QStringLiteral("INSERT INTO 测试表 (金额) VALUES (?)"), {QVariant::fromValue(m)});
        const auto row = d.queryOne(QStringLiteral("SELECT 金额 FROM 测试表 WHERE ID = ?"), {id});
        EXPECT_EQ(row->money(QStringLiteral("金额")), m) << text;
        // Reading back is not enough: the amount bound as a condition has to equal the stored one
        // inside the engine too, or a search by amount would miss its row.
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM 测试表 WHERE ID = ? AND 金额 = ?"),
                           {id, QVariant::fromValue(m)}).toInt(), 1) << text;
    }
}

TEST_F(DbTest, BinaryColumnsRoundTrip)
{
    QByteArray data;
    // 7 and 256 share no factor, so every 256 bytes run through all byte values, zero included. A
    // path that stops at a NUL or converts the data as text would show, and the length goes past
    // 65535.
    for (int i = 0; i < 70000; ++i)
        data.append(char(i * 7));
    qint64 id = d.insert(QStringLiteral("INSERT INTO 测试表 (名称, 内容) VALUES (?, ?)"), {QStringLiteral("b"), data});
    EXPECT_EQ(d.queryOne(QStringLiteral("SELECT 内容 FROM 测试表 WHERE ID = ?"), {id})->bytes(QStringLiteral("内容")), data);
}

TEST_F(DbTest, OrgTablesCreateOnEmptyDatabase)
{
    common::CreateOrgTables(d);
    EXPECT_TRUE(common::tableExists(d, QStringLiteral("岗位员工new")));
    EXPECT_TRUE(common::tableExists(d, QStringLiteral("GroupPrivilege")));
    // Table names are matched without regard to case but as a whole: one letter more, as in the
    // next check, is another table.
    EXPECT_TRUE(common::tableExists(d, QStringLiteral("groupprivilege")));
    EXPECT_FALSE(common::tableExists(d, QStringLiteral("GroupPrivileges")));
}

} // namespace

namespace {

// One stored row's columns read by name and by position, side by side.
struct ReadCase {
    // Stored as the row's name as well as used to label a failure, so it has to differ from case
    // to case.
    const char *name;
    // Held as QVariant so that a case can leave the value out: an empty QVariant is bound as NULL.
    QVariant money, date;
    int flag;
};

} // namespace

TEST_F(DbTest, PositionalReadAgreesWithTheNamedReadOnBothEngines)
{
    const ReadCase cases[] = {
        {"all set", QVariant::fromValue(*Money::parse(QStringLiteral("1234.5"))),
         QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7)), 1},
        {"midnight date", QVariant::fromValue(*Money::parse(QStringLiteral("0.01"))), QDate(2023, 12, 31), 0},
        {"milliseconds kept", QVariant(), QDateTime(QDate(2024, 7, 1), QTime(23, 59, 59, 250)), 1},
        {"nulls", QVariant(), QVariant(), 0},
    };
    for (const ReadCase &c : cases)
        d.exec(QStringLiteral("INSERT INTO 测试表 (名称, 金额, 日期, 标志) VALUES (?, ?, ?, ?)"),
               {QString::fromUtf8(c.name), c.money, c.date, c.flag});
    const QString sql = QStringLiteral("SELECT ID, 名称, 金额, 日期, 标志 FROM 测试表 ORDER BY ID");
    const Rows named = d.query(sql);
    int i = 0;
    d.read(sql, {}, [&](const Cursor &r) {
        // A failed ASSERT inside the callback returns from the callback only, and the read goes on
        // with the next row. The check also keeps the index into the named rows within bounds.
        ASSERT_LT(i, named.size());
        const Row &n = named[i++];
        SCOPED_TRACE(n.str(QStringLiteral("名称")).toStdString());
        EXPECT_EQ(r.count(), 5);
        // Positions count from 0 in the order of the SELECT list, so the fourth column is 3.
        EXPECT_EQ(r.indexOf(QStringLiteral("日期")), 3);
        EXPECT_EQ(r.toLong(0), n.toLong(QStringLiteral("ID")));
        EXPECT_EQ(r.str(1), n.str(QStringLiteral("名称")));
        EXPECT_EQ(r.money(2).format(), n.money(QStringLiteral("金额")).format());
        EXPECT_EQ(r.isNull(2), n.isNull(QStringLiteral("金额")));
        EXPECT_EQ(r.isNull(3), n.isNull(QStringLiteral("日期")));
        // The same moment and the same wall-clock time, whatever zone form it carries.
        EXPECT_EQ(r.dateTime(3), n.dateTime(QStringLiteral("日期")));
        EXPECT_EQ(r.dateTime(3).date(), n.dateTime(QStringLiteral("日期")).date());
        EXPECT_EQ(r.dateTime(3).time(), n.dateTime(QStringLiteral("日期")).time());
        EXPECT_EQ(r.date(3), n.date(QStringLiteral("日期")));
        // The first 19 characters are the date and the time down to the second; what may follow, a
        // fraction or a zone, can be written differently by the two readers.
        EXPECT_EQ(r.str(3).left(19), n.str(QStringLiteral("日期")).left(19));
        EXPECT_EQ(r.flag(4), n.flag(QStringLiteral("标志")));
    });
    // Without this a read that called back for no row, or for too few, would pass, since the
    // comparisons sit in the callback.
    EXPECT_EQ(i, int(std::size(cases)));
}

// A flag reads alike whatever form it arrives in: stored in a flag column,
// in a whole-number or text column, or as a value the program holds.
TEST_F(DbTest, FlagsReadAlikeInEveryFormTheyArriveIn)
{
    struct Case {
        QVariant value;
        bool expected;
    };
    // Any number but 0 is true, negative ones included. Text is taken without its outer blanks and
    // without regard to case, so " True " counts; an empty text and NULL are false.
    const Case held[] = {
        {QVariant(), false},          {QVariant(true), true},         {QVariant(false), false},
        {QVariant(1), true},          {QVariant(0), false},           {QVariant(-1), true},
        {QVariant(qint64(2)), true},  {QVariant(quint32(0)), false},  {QVariant(short(1)), true},
        {QVariant(QStringLiteral(" True ")), true}, {QVariant(QStringLiteral("t")), true},
        {QVariant(QStringLiteral("false")), false}, {QVariant(QStringLiteral("1")), true},
        {QVariant(QStringLiteral("0")), false},     {QVariant(QStringLiteral("")), false},
    };
    for (const Case &c : held)
        EXPECT_EQ(toFlag(c.value), c.expected) << c.value.toString().toStdString() << " " << c.value.typeName();

    common::createTables(d, {QStringLiteral("CREATE TABLE 标志表 (ID {ID}, 标志 {BIT}, 数 INTEGER, 文字 VARCHAR(10))")});
    // Each row holds one flag in three forms, in a flag, a whole-number and a text column, and all
    // three have to give the one expected value. The third row has -1 in the number column, which
    // is still true.
    const struct {
        QVariant flag, number, text;
        bool expected;
    } stored[] = {{1, 1, QStringLiteral("1"), true},
                  {0, 0, QStringLiteral("0"), false},
                  {1, -1, QStringLiteral("true"), true},
                  {QVariant(), QVariant(), QVariant(), false}};
    for (const auto &c : stored)
        d.exec(QStringLiteral("INSERT INTO 标志表 (标志, 数, 文字) VALUES (?, ?, ?)"), {c.flag, c.number, c.text});
    int i = 0;
    d.read(QStringLiteral("SELECT 标志, 数, 文字 FROM 标志表 ORDER BY ID"), {}, [&](const Cursor &r) {
        ASSERT_LT(i, int(std::size(stored)));
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(r.flag(c), stored[i].expected) << "row " << i << " column " << c;
        ++i;
    });
    EXPECT_EQ(i, int(std::size(stored)));
}

TEST_F(DbTest, PositionalReadTakesEveryRowsDateFromItsOwnRow)
{
    // Many rows, each a day and a minute of its own: every row's date-time is
    // its own wall-clock value, whatever the driver does with the rows it has
    // read. On PostgreSQL the value is taken from the text the server sent,
    // with the zone's offset looked up once per day (a fixed offset), never
    // per value; only on a day the zone changes its offset is each time
    // looked up in the local zone.
    const QDateTime first(QDate(2023, 1, 1), QTime(0, 0));
    const int n = 600;
    // One transaction for all rows, so there is a single commit instead of 600.
    d.transaction([&] {
        for (int i = 0; i < n; ++i)
            d.exec(QStringLiteral("INSERT INTO 测试表 (名称, 日期) VALUES (?, ?)"),
                   {QString::number(i), first.addDays(i).addSecs(60 * i)});
    });
    const QString sql = QStringLiteral("SELECT 日期, 名称 FROM 测试表 ORDER BY ID");
    const Rows named = d.query(sql);
    ASSERT_EQ(named.size(), n);
    int i = 0;
    d.read(sql, {}, [&](const Cursor &r) {
        ASSERT_LT(i, n);
        const QDateTime expected = named[i].dateTime(QStringLiteral("日期"));
        EXPECT_EQ(r.str(1), QString::number(i));
        EXPECT_EQ(r.dateTime(0).date(), expected.date()) << i;
        EXPECT_EQ(r.dateTime(0).time(), expected.time()) << i;
        EXPECT_EQ(r.date(0), expected.date()) << i;
        EXPECT_EQ(r.str(0).left(19), named[i].str(QStringLiteral("日期")).left(19)) << i;
        // Compared with what was written as well, because the two reads could agree with each
        // other and both be wrong.
        const QDateTime stored = first.addDays(i).addSecs(60 * i);
        EXPECT_EQ(expected.date(), stored.date()) << i;
        EXPECT_EQ(expected.time(), stored.time()) << i;
        EXPECT_EQ(r.dateTime(0), expected) << i;
        const QDate day = stored.date();
        // Equal offsets at the first and the last moment mean that the zone does not change on
        // this day. Only then may the value be expected to carry something other than the local
        // zone.
        const bool oneOffset = QDateTime(day, QTime(0, 0)).offsetFromUtc() == QDateTime(day, QTime(23, 59, 59, 999)).offsetFromUtc();
        if (d.engine() == Engine::PostgreSQL && oneOffset) {
            EXPECT_NE(r.dateTime(0).timeSpec(), Qt::LocalTime) << i;
        }
        ++i;
    });
    EXPECT_EQ(i, n);
}

TEST_F(DbTest, PositionalReadRefusesATextWithANulLikeEveryStatement)
{
    // A NUL typed into a search box: refused in words before the statement
    // reaches the server, the typed value not shown.
    const QString typed = QStringLiteral("甲") + QChar(0) + QStringLiteral("乙");
    try {
        // The callback is empty because no row may arrive: the error has to come from read()
        // itself.
        d.read(QStringLiteral("SELECT ID FROM 测试表 WHERE 名称 LIKE ?"), {typed}, [](const Cursor &) {});
        FAIL() << "no error";
    } catch (const Error &e) {
        // The error carries a number and a description as one from the server would, and the
        // number expected is the same on both engines.
        EXPECT_EQ(e.number(), QStringLiteral("22021"));
        EXPECT_TRUE(e.description().contains(QStringLiteral("空字符")));
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QStringLiteral("乙")));
    }
}

// Texts and amounts read by position agree with the named read: texts of
// every kind (empty, NULL, a leading byte-order mark), and amounts of a money
// column (negative, with four decimals, NULL) and of a floating column.
TEST_F(DbTest, PositionalTextsAndAmountsAgreeWithTheNamedRead)
{
    common::createTables(d, {QStringLiteral("CREATE TABLE 金额表 (ID {ID}, 名称 VARCHAR(60), 金额 {MONEY}, 浮点 {FLOAT})")});
    // A QVariant made from a type alone is a NULL that still knows its type; the third row binds
    // one in each column.
    const struct {
        QVariant name, amount, real;
    } rows[] = {
        {QStringLiteral("物业费"), QVariant::fromValue(*Money::parse(QStringLiteral("1234.5678"))), 2.5},
        {QStringLiteral(""), QVariant::fromValue(*Money::parse(QStringLiteral("-0.0001"))), -0.125},
        {QVariant(QMetaType(QMetaType::QString)), QVariant(QMetaType(QMetaType::QString)), QVariant(QMetaType(QMetaType::Double))},
        {QString(QChar(0xFEFF)) + QStringLiteral("标记"), QVariant::fromValue(*Money::parse(QStringLiteral("99999999999.9999"))), 1e6},
        {QStringLiteral("零"), QVariant::fromValue(Money()), 0.0},
    };
    for (const auto &r : rows)
        d.exec(QStringLiteral("INSERT INTO 金额表 (名称, 金额, 浮点) VALUES (?, ?, ?)"), {r.name, r.amount, r.real});
    const QString sql = QStringLiteral("SELECT ID, 名称, 金额, 浮点 FROM 金额表 ORDER BY ID");
    const Rows named = d.query(sql);
    ASSERT_EQ(named.size(), int(std::size(rows)));
    int i = 0;
    d.read(sql, {}, [&](const Cursor &r) {
        ASSERT_LT(i, named.size());
        const Row &n = named[i];
        SCOPED_TRACE(i);
        // The mark at the start of the fourth row's text has to be treated alike by both readers,
        // whether kept or dropped, and so do the empty and the NULL text.
        EXPECT_EQ(r.str(1), n.str(QStringLiteral("名称")));
        EXPECT_EQ(r.isNull(1), n.isNull(QStringLiteral("名称")));
        EXPECT_EQ(r.money(2), n.money(QStringLiteral("金额")));
        EXPECT_EQ(r.isNull(2), n.isNull(QStringLiteral("金额")));
        EXPECT_EQ(r.str(2), n.str(QStringLiteral("金额")));
        // An amount can also be read from a floating column; it is brought to the same
        // ten-thousandths as one from a money column.
        EXPECT_EQ(r.money(3), n.money(QStringLiteral("浮点")));
        ++i;
    });
    EXPECT_EQ(i, named.size());
    // What was stored comes back.
    EXPECT_EQ(named[0].money(QStringLiteral("金额")).units(), 12345678);
    // A unit is a ten-thousandth: -0.0001 is -1 and, in the floating column of the same row,
    // -0.125 is -1250.
    EXPECT_EQ(named[1].money(QStringLiteral("金额")).units(), -1);
    EXPECT_EQ(named[3].money(QStringLiteral("金额")).format(4), QStringLiteral("99999999999.9999"));
    EXPECT_EQ(named[1].money(QStringLiteral("浮点")).units(), -1250);
    // A NULL text reads as an empty string, just like the stored empty text of the row before;
    // isNull is what separates them.
    EXPECT_TRUE(named[2].str(QStringLiteral("名称")).isEmpty());
}

// A column's text appended where a list keeps its texts: the same text the
// named read gives, after what was there, for texts of every kind, whole
// numbers, NULLs and a date the statement writes as text; whole numbers and
// flags read by position agree with the named read too.
TEST_F(DbTest, PositionalTextAppendsWhatTheNamedReadGives)
{
    common::createTables(d, {QStringLiteral("CREATE TABLE 文字表 (ID {ID}, 文字 VARCHAR(60), 定长 CHAR(4), 数 INTEGER, 大数 BIGINT,"
                                            " 标志 {BIT}, 日期 {DATETIME})")});
    // Half an hour before midnight on the last day of a year, so a reading shifted by a zone to
    // the east would change the day, the month and the year at once.
    const QDateTime day(QDate(2025, 12, 31), QTime(23, 30));
    // The numbers sit at the edges of their types or beyond 32 bits, and the texts include a
    // character outside the basic plane. Texts shorter than 定长 are padded with blanks by
    // PostgreSQL but not by SQLite, so that column is compared with the named read and not with
    // the text given here.
    const struct {
        QVariant text, fixed, number, big, flag, date;
    } rows[] = {
        {QStringLiteral("公司章程"), QStringLiteral("AB"), 7, qint64(1) << 40, 1, day},
        {QStringLiteral("😀 表情 and ASCII"), QStringLiteral("甲乙"), -32768, -(qint64(1) << 50), 0, day.addDays(-400)},
        {QString(QChar(0xFEFF)) + QStringLiteral("带字节顺序标记"), QStringLiteral("x"), 0, qint64(0), 1, day.addYears(-30)},
        {QStringLiteral(""), QVariant(QMetaType(QMetaType::QString)), QVariant(QMetaType(QMetaType::Int)),
         QVariant(QMetaType(QMetaType::LongLong)), QVariant(QMetaType(QMetaType::Int)), QVariant(QMetaType(QMetaType::QDateTime))},
        {QVariant(QMetaType(QMetaType::QString)), QStringLiteral("末"), 2147483647, std::numeric_limits<qint64>::max(), 1, day},
    };
    for (const auto &r : rows)
        d.exec(QStringLiteral("INSERT INTO 文字表 (文字, 定长, 数, 大数, 标志, 日期) VALUES (?, ?, ?, ?, ?, ?)"),
               {r.text, r.fixed, r.number, r.big, r.flag, r.date});
    // A text the server writes itself, starting with a byte-order mark.
    d.exec(d.engine() == Engine::PostgreSQL ? QStringLiteral("INSERT INTO 文字表 (文字) VALUES (chr(65279) || '甲')")
                                            : QStringLiteral("INSERT INTO 文字表 (文字) VALUES (char(65279) || '甲')"));
    const QString sql = QStringLiteral("SELECT ID, 文字, 定长, 数, 大数, 标志, ") +
                        sql::dateText(d.engine(), QStringLiteral("日期"), sql::DateStyle::YYYY_MM_DD) +
                        QStringLiteral(" AS 日, 日期 FROM 文字表 ORDER BY ID");
    const Rows named = d.query(sql);
    // One more than the table above: the row whose text the server composed, with its other
    // columns NULL.
    ASSERT_EQ(named.size(), int(std::size(rows)) + 1);
    int i = 0;
    d.read(sql, {}, [&](const Cursor &r) {
        ASSERT_LT(i, named.size());
        const Row &n = named[i];
        SCOPED_TRACE(i);
        for (int c = 0; c < r.count(); ++c) {
            // The text starts out filled, so an appendText that replaced it instead of adding to
            // it would fail.
            QString out = QStringLiteral("前");
            r.appendText(c, out);
            if (c == 7) // a date-time column: its text in the driver's own form
                EXPECT_EQ(out, QStringLiteral("前") + r.str(c)) << c;
            else
                EXPECT_EQ(out, QStringLiteral("前") + n.str(n.columnName(c))) << c;
        }
        EXPECT_EQ(r.toLong(3), n.toLong(QStringLiteral("数")));
        EXPECT_EQ(r.toLong(4), n.toLong(QStringLiteral("大数")));
        EXPECT_EQ(r.flag(5), n.flag(QStringLiteral("标志")));
        // Column 6 is the date the statement wrote as text, and date() has to read it back to the
        // day of the date-time column. Where that is NULL both sides are invalid dates, which
        // compare equal.
        EXPECT_EQ(r.date(6), n.dateTime(QStringLiteral("日期")).date());
        ++i;
    });
    EXPECT_EQ(i, named.size());
    EXPECT_TRUE(named.last().str(QStringLiteral("文字")).endsWith(QStringLiteral("甲")));
    // What was stored comes back: the texts as written, the numbers whole.
    EXPECT_EQ(named[1].str(QStringLiteral("文字")), rows[1].text.toString());
    // The largest 64-bit number has no exact double, so a path through floating point would fail
    // here.
    EXPECT_EQ(named[4].toLong(QStringLiteral("大数")), std::numeric_limits<qint64>::max());
    // Row 1 was stored 400 days before 2025-12-31: 365 days lead to 2024-12-31, and 35 more to
    // 2024-11-26.
    EXPECT_EQ(named[1].str(QStringLiteral("日")), QStringLiteral("2024-11-26"));
}

// Two workstations saving at once, each on a connection of its own thread:
// each save's nesting, its rollback and its rows are its own, however the
// two interleave.
TEST_F(DbTest, TwoThreadsSavingAtOnceKeepTheirOwnTransactions)
{
    constexpr int Saves = 150;
    // Held while a connection is opened or closed, so the two threads do that one at a time; the
    // saves themselves run without it.
    std::mutex open;
    // Lets neither thread save before both have their connection, so that the saves overlap.
    std::barrier start(2);
    // One slot for each thread, so they need no lock; the test reads them after both joins.
    int wrong[2] = {0, 0};
    auto save = [&](int i) {
        const QString name = QStringLiteral("saver%1").arg(i);
        Db mine;
        {
            std::lock_guard lock(open);
            mine = tdb.openSecond(name);
        }
        start.arrive_and_wait();
        for (int n = 0; n < Saves; ++n) {
            // Thread and save number together make the name unique, so a save is never undone by a
            // collision with the other thread.
            const QString key = QStringLiteral("%1-%2").arg(i).arg(n);
            try {
                mine.transaction([&] {
                    mine.exec(QStringLiteral("INSERT INTO 测试表 (名称) VALUES (?)"), {key});
                    // After the inner transaction has opened, the connection has to report that it
                    // is in one. An answer of no counts as wrong.
                    mine.transaction([&] { wrong[i] += mine.inTransaction() ? 0 : 1; });
                    // Every third save is given up after the inner transaction has ended well; the
                    // outer one still has to undo its row, for an exception that does not come
                    // from the database.
                    if (n % 3 == 0)
                        throw std::runtime_error("undone");
                });
            } catch (const std::runtime_error &) {
            }
            // Whether the save was kept or undone, the nesting has to be back at none, or the next
            // save would count as an inner one.
            wrong[i] += mine.inTransaction() ? 1 : 0;
        }
        std::lock_guard lock(open);
        QSqlDatabase::database(name).close();
    };
    std::thread t1(save, 0);
    std::thread t2(save, 1);
    t1.join();
    t2.join();
    EXPECT_EQ(wrong[0] + wrong[1], 0);
    // Saves 0, 3, 6 and so on up to 147 are undone, which is (150 + 2) / 3 = 50 for each thread,
    // so 2 * (150 - 50) = 200 rows stay.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM 测试表")).toInt(), 2 * (Saves - (Saves + 2) / 3));
    EXPECT_FALSE(d.inTransaction());
}

// A row a reader values in place, one value after another: it reads as its
// record does, by position and by name; a copy taken keeps the values it
// had; a read-only field and a position outside the row take no value.
TEST(RowValuedInPlace, ReadsAsItsRecordAndCopiesKeepTheirValues)
{
    for (const bool readOnly : {false, true}) {
        QSqlRecord shape;
        shape.append(QSqlField(QStringLiteral("文字"), QMetaType(QMetaType::QString)));
        shape.append(QSqlField(QStringLiteral("数"), QMetaType(QMetaType::Int)));
        QSqlField fixed(QStringLiteral("定"), QMetaType(QMetaType::Int));
        // Set before the field is made read-only, because a read-only QSqlField ignores setValue.
        fixed.setValue(7);
        fixed.setReadOnly(readOnly);
        shape.append(fixed);
        Row row(shape);
        row.setValue(0, QStringLiteral("甲"));
        row.setValue(1, 1);
        // The row has positions 0 to 2. Setting 3 or -1 has to do nothing, neither fail nor add a
        // column.
        row.setValue(3, 9);
        row.setValue(-1, 9);
        // Taken when the field can be written, ignored when it is read-only; third below is 8 or 7
        // accordingly.
        row.setValue(2, 8);
        // Copied between two rounds of values: the changes that follow must not reach it, even if
        // copies share their data until one is written.
        const Row first = row;
        row.setValue(0, QStringLiteral("乙"));
        row.setValue(1, QVariant(QMetaType(QMetaType::Int)));
        const QVariant third = readOnly ? 7 : 8;
        struct Case {
            const Row &row;
            QVariantList values;
        };
        const Case cases[] = {{first, {QStringLiteral("甲"), 1, third}},
                              {row, {QStringLiteral("乙"), QVariant(QMetaType(QMetaType::Int)), third}}};
        for (const Case &c : cases) {
            ASSERT_EQ(c.row.count(), 3);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(c.row.value(i), c.values[i]) << readOnly << i;
                // Nullness is compared on its own, so that a NULL turned into 0 is caught however
                // QVariant's equality treats nulls.
                EXPECT_EQ(c.row.value(i).isNull(), c.values[i].isNull()) << readOnly << i;
                EXPECT_EQ(c.row.record().value(i), c.values[i]) << readOnly << i;
                EXPECT_EQ(c.row.value(c.row.columnName(i)), c.values[i]) << readOnly << i;
            }
            // A position outside the row reads as an invalid value, whereas an unknown column name
            // throws.
            EXPECT_FALSE(c.row.value(3).isValid()) << readOnly;
            EXPECT_FALSE(c.row.value(-1).isValid()) << readOnly;
        }
        EXPECT_TRUE(row.isNull(QStringLiteral("数"))) << readOnly;
        EXPECT_EQ(first.toInt(QStringLiteral("数")), 1) << readOnly;
    }
}

// Statements that bind a large value (a document body, a stored file): the
// values go apart from the statement text on PostgreSQL, and must come back
// exactly as through an ordinary statement, on both engines.
#include "common/db.h"
#include "common/pgwire.h"
#include "common/schema.h"
#include "testdb.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

// Every kind of character: ASCII, quotes, placeholder look-alikes,
// backslashes, controls, Chinese, a character outside the basic plane, an
// emoji, combining marks.
QString everyKindOfCharacter()
{
    // NUL is the one control character left out on purpose: the failure test further down appends
    // QChar(0) to such a text and expects the statement to throw.
    return QStringLiteral("abc XYZ 019 ' '' \" \\ \\' ? $1 $$ -- /* */ \t\r\n\x01\x1f\x7f 中文公文 𠀀 😀 é ñ ü ß "
                          "€ ¥ ©");
}

// The running number after each repetition makes the pieces differ, so a chunk that is lost,
// doubled or swapped on the way changes the text. The result may overshoot atLeast by up to one
// piece and its number; sizes count UTF-16 units.
QString largeText(qsizetype atLeast)
{
    const QString piece = everyKindOfCharacter();
    QString s;
    s.reserve(atLeast + piece.size());
    for (int i = 0; s.size() < atLeast; ++i)
        s += piece + QString::number(i);
    return s;
}

// Appends whole runs of the byte values 0 to 255, so the size is rounded up to a multiple of 256.
// Zero bytes and bytes that are not valid UTF-8 are in each run, which a route that treats the
// value as text would damage.
QByteArray largeBytes(qsizetype atLeast)
{
    QByteArray b;
    b.reserve(atLeast + 256);
    while (b.size() < atLeast)
        for (int i = 0; i < 256; ++i)
            b.append(char(i));
    return b;
}

class LargeValueTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so the test database exists before
    // db::main() is called for d. Keep tdb first.
    testsupport::TestDatabase tdb;
    Db d = db::main();
    const QString body = largeText(1024 * 1024);
    void SetUp() override
    {
        // The inserts below name only a few columns, so the others must accept null. 名称 stays null
        // in many rows, and the tests rely on its UNIQUE constraint letting several nulls through.
        common::createTables(d, {QStringLiteral("CREATE TABLE 大值表 (ID {ID}, 正文 {TEXT}, 名称 VARCHAR(50) UNIQUE, "
                                                "整数 INTEGER, 长整数 BIGINT, 小数 {FLOAT}, 金额 {MONEY}, 日期 {DATETIME}, "
                                                "标志 {BIT}, 文字 {TEXT}, 内容 {BLOB})")});
    }
};

struct TypeCase {
    const char *column;
    QVariant value;
};

// Stores each value twice, beside a short text and beside the large body, then compares the two
// rows accessor by accessor. Comparing row with row, not with the literal, lets an engine round or
// format a value its own way as long as both routes do the same.
TEST_F(LargeValueTest, EveryParameterTypeReadsBackAsThroughAnOrdinaryStatement)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through floating point
    // would return ...992. The byte array states its length of 6 because its first byte is zero
    // and would otherwise end it. The last four cases are nulls, one without a type and three with
    // one, since a null still has to be bound as something.
    const TypeCase cases[] = {
        {"整数", 42},
        {"整数", -7},
        {"长整数", qint64(9007199254740993LL)},
        {"小数", 0.1},
        {"小数", -12345.678901234},
        {"金额", QVariant::fromValue(*Money::parse(QStringLiteral("-99999999999.9999")))},
        {"日期", QDate(2024, 2, 29)},
        {"日期", QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58, 123))},
        {"日期", QDateTime(QDate(2024, 7, 1), QTime(0, 0))},
        {"标志", true},
        {"标志", false},
        {"文字", QStringLiteral("甲'乙\"丙?丁$1")},
        {"文字", QString(QLatin1String(""))},
        {"内容", QByteArray("\0\x01\xff'\\?", 6)},
        {"整数", QVariant()},
        {"文字", QVariant(QMetaType::fromType<QString>())},
        {"日期", QVariant(QMetaType::fromType<QDateTime>())},
        {"内容", QVariant(QMetaType::fromType<QByteArray>())},
    };
    for (const TypeCase &c : cases) {
        const QString column = QString::fromUtf8(c.column);
        const QString why = column + QLatin1Char(' ') + c.value.toString();
        // The same value through an ordinary statement and through one that
        // carries a large body.
        const qint64 small = d.insert(QStringLiteral("INSERT INTO 大值表 (正文, %1) VALUES (?, ?)").arg(column),
                                      {QStringLiteral("小"), c.value});
        const qint64 large = d.insert(QStringLiteral("INSERT INTO 大值表 (正文, %1) VALUES (?, ?)").arg(column),
                                      {body, c.value});
        // No other insert runs between the two, so consecutive numbers show that the large route
        // returns the ID of its own row.
        ASSERT_EQ(large, small + 1) << why.toStdString();
        // ORDER BY puts the ordinary row first and the large one second; the checks on a and b
        // depend on it.
        const Rows rows = d.query(QStringLiteral("SELECT ID, %1 FROM 大值表 WHERE ID IN (?, ?) ORDER BY ID").arg(column),
                                  {small, large});
        ASSERT_EQ(rows.size(), 2) << why.toStdString();
        const Row &a = rows[0];
        const Row &b = rows[1];
        EXPECT_EQ(a.isNull(column), b.isNull(column)) << why.toStdString();
        // Checked against the input as well, since two rows that both lost their value would still
        // agree with each other.
        EXPECT_EQ(b.isNull(column), c.value.isNull()) << why.toStdString();
        EXPECT_EQ(a.str(column), b.str(column)) << why.toStdString();
        EXPECT_EQ(a.dateTime(column), b.dateTime(column)) << why.toStdString();
        if (column == QStringLiteral("金额")) {
            EXPECT_EQ(a.money(column), b.money(column)) << why.toStdString();
        }
        EXPECT_EQ(a.bytes(column), b.bytes(column)) << why.toStdString();
        if (!c.value.isNull() && c.value.typeId() == QMetaType::QByteArray) {
            EXPECT_EQ(b.bytes(column), c.value.toByteArray());
        }

        // A query that binds the large body reads the row as an ordinary
        // one does.
        const auto viaLarge = d.queryOne(QStringLiteral("SELECT ID, %1 FROM 大值表 WHERE 正文 = ? AND ID = ?").arg(column),
                                         {body, large});
        ASSERT_TRUE(viaLarge.has_value()) << why.toStdString();
        // Selected as ID but read as id: PostgreSQL folds the unquoted name to lower case, so the
        // lookup must not depend on letter case.
        EXPECT_EQ(viaLarge->toLong(QStringLiteral("id")), large);
        EXPECT_EQ(viaLarge->isNull(column), b.isNull(column)) << why.toStdString();
        EXPECT_EQ(viaLarge->str(column), b.str(column)) << why.toStdString();
        EXPECT_EQ(viaLarge->dateTime(column), b.dateTime(column)) << why.toStdString();
        EXPECT_EQ(viaLarge->flag(column), b.flag(column)) << why.toStdString();
        EXPECT_EQ(viaLarge->bytes(column), b.bytes(column)) << why.toStdString();
        // And the value compares equal to itself bound beside a large body.
        if (!c.value.isNull()) {
            // The condition length(?) > 0 holds for any row; it is there to bring the body into
            // the statement, so that the compared value travels beside it. Nulls are skipped
            // because "= NULL" matches no row and the count would be 0.
            EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM 大值表 WHERE ID = ? AND %1 = ? AND length(?) > 0")
                                   .arg(column),
                               {large, c.value, body})
                          .toInt(),
                      1)
                << why.toStdString();
        }
    }
}

TEST_F(LargeValueTest, LargeTextAndBytesRoundTripAndCountAffectedRows)
{
    const QByteArray bytes = largeBytes(3 * 1024 * 1024);
    // The question mark inside 'it''s ?' belongs to the literal, so the statement has two
    // placeholders for two values.
    const qint64 id = d.insert(QStringLiteral("INSERT INTO 大值表 (正文, 名称, 内容) VALUES (?, 'it''s ?', ?)"),
                               {body, bytes});
    const auto row = d.queryOne(QStringLiteral("SELECT 正文, 名称, 内容 FROM 大值表 WHERE ID = ?"), {id});
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->str(QStringLiteral("正文")), body);
    EXPECT_EQ(row->str(QStringLiteral("名称")), QStringLiteral("it's ?"));
    EXPECT_EQ(row->bytes(QStringLiteral("内容")), bytes);

    // A second row, so that the update below has to report 2 and not merely "something changed".
    d.exec(QStringLiteral("INSERT INTO 大值表 (正文) VALUES (?)"), {QStringLiteral("短")});
    // Ends in a character that takes two UTF-16 units, so a value cut short by a single unit at
    // the end would be noticed.
    const QString other = largeText(200 * 1024) + QStringLiteral("尾𠀀");
    // Only the first question mark takes a value; the others stand in a literal, a block comment
    // and a line comment closed by the newline. Neither stored text equals '?', so both rows are
    // updated.
    EXPECT_EQ(d.exec(QStringLiteral("UPDATE 大值表 SET 正文 = ? WHERE \"正文\" <> '?' /* ? */ -- ?\n"), {other}), 2);
    EXPECT_EQ(d.exec(QStringLiteral("UPDATE 大值表 SET 整数 = ? WHERE 正文 = ?"), {5, QStringLiteral("没有")}), 0);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM 大值表 WHERE 正文 = ?"), {other}).toInt(), 2);
    int seen = 0;
    d.forEach(QStringLiteral("SELECT 正文 FROM 大值表 WHERE 正文 = ?"), {other}, [&](const Row &r) {
        EXPECT_EQ(r.str(QStringLiteral("正文")), other);
        ++seen;
    });
    // Without the counter, a forEach that never called back would pass.
    EXPECT_EQ(seen, 2);
}

TEST_F(LargeValueTest, ServerReceivesTheLargeValueApartFromTheStatementText)
{
    if (d.engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "the server's own view of the statement";
    const auto row = d.queryOne(QStringLiteral("SELECT length(current_query()) AS n, length(?) AS body"), {body});
    ASSERT_TRUE(row.has_value());
    // The body repeats two characters outside the basic plane, each one character to length() but
    // two units to size(), so size() would be too large by two for each repetition.
    EXPECT_EQ(row->toLong(QStringLiteral("body")), body.toUcs4().size()); // characters, not UTF-16 units
    EXPECT_LT(row->toLong(QStringLiteral("n")), 200);
}

// The third statement of the transaction repeats the name 已有 and fails, which must also undo the
// two that succeeded before it.
TEST_F(LargeValueTest, FailureInsideTransactionRollsBackAndTheConnectionGoesOn)
{
    d.exec(QStringLiteral("INSERT INTO 大值表 (正文, 名称) VALUES (?, ?)"), {QStringLiteral("x"), QStringLiteral("已有")});
    bool unique = false;
    QString failedSql;
    try {
        d.transaction([&] {
            d.insert(QStringLiteral("INSERT INTO 大值表 (正文, 名称) VALUES (?, ?)"), {body, QStringLiteral("新的")});
            d.exec(QStringLiteral("UPDATE 大值表 SET 整数 = ?"), {1});
            d.insert(QStringLiteral("INSERT INTO 大值表 (正文, 名称) VALUES (?, ?)"), {body, QStringLiteral("已有")});
        });
    } catch (const Error &e) {
        // The findings are kept in variables and checked after the catch, so the test also fails
        // when nothing is thrown and unique stays false.
        unique = e.isUniqueViolation();
        failedSql = e.sql();
        EXPECT_FALSE(e.isConnectionLost());
    }
    EXPECT_TRUE(unique);
    // The statement as written, without the value.
    EXPECT_TRUE(failedSql.startsWith(QStringLiteral("INSERT INTO 大值表 (正文, 名称) VALUES (?, ?)")))
        << failedSql.toStdString();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM 大值表")).toInt(), 1);
    // The update had reached the row that existed before the transaction too, so a null here shows
    // that old rows were restored, not just new ones removed.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM 大值表 WHERE 整数 IS NOT NULL")).toInt(), 0);

    // A failure outside a transaction says so, and the next statement runs.
    EXPECT_THROW(d.exec(QStringLiteral("UPDATE 没有的表 SET 正文 = ?"), {body}), Error);
    // Valid table and column, but the text contains a NUL, so the value itself is what gets
    // refused.
    EXPECT_THROW(d.exec(QStringLiteral("UPDATE 大值表 SET 正文 = ?"), {body + QChar(0)}), Error);
    d.transaction([&] { d.exec(QStringLiteral("UPDATE 大值表 SET 正文 = ?"), {body}); });
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM 大值表 WHERE 正文 = ?"), {body}).toInt(), 1);
}

TEST(PgPlaceholders, QuestionMarksInQuotesAndCommentsStay)
{
    // Numbers are given only to the marks that are replaced: in "SELECT ? -- ?\n, ?" the first
    // becomes $1, the one in the comment stays, and the one after the newline becomes $2. A
    // literal left open runs to the end of the text, as does a line comment without a newline.
    const struct {
        const char *sql;
        const char *numbered;
    } cases[] = {
        {"SELECT ? , ?", "SELECT $1 , $2"},
        {"SELECT '?', ?", "SELECT '?', $1"},
        {"SELECT 'it''s ?', ?", "SELECT 'it''s ?', $1"},
        {"SELECT \"a?\"\"b\" FROM t WHERE x = ?", "SELECT \"a?\"\"b\" FROM t WHERE x = $1"},
        {"SELECT ? -- ?\n, ?", "SELECT $1 -- ?\n, $2"},
        {"SELECT ? /* ? */ , ?", "SELECT $1 /* ? */ , $2"},
        {"SELECT '?", "SELECT '?"},
        {"SELECT 1 -- ?", "SELECT 1 -- ?"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pgwire::numberedPlaceholders(QString::fromUtf8(c.sql)), QString::fromUtf8(c.numbered)) << c.sql;
}

} // namespace

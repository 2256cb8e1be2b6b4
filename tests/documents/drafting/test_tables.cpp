// The document tables: created on both engines, numbers unique, bodies kept
// as their UTF-16LE bytes.
#include "common/schema.h"
#include "documents/core/schema.h"
#include "testdb.h"

#include <gtest/gtest.h>

namespace {

// Every test gets its own database member, with the organisation tables created before the
// document tables.
class DocumentTables : public ::testing::Test {
protected:
    testsupport::TestDatabase database;
    void SetUp() override
    {
        common::CreateOrgTables(database.db());
        documents::CreateDocumentTables(database.db());
    }
};

} // namespace

TEST_F(DocumentTables, EveryTableOfTheDraftingRoadExists)
{
    // A missing table makes its COUNT throw, and the message then names it. A table name cannot be
    // a bound parameter, so it is joined into the statement.
    for (const char *t : {"XZ文件记录", "XZ文件流转路径", "XZ文件附件", "XZ文件记录图片", "文件使用部门设置", "XZ文件模板",
                          "XZ文件模板图片", "XZ文件默认流转路径设置", "XZ文件附件模板", "XZ自定义流转路径设置",
                          "XZ自定义流转路径详细"}) {
        // Each table answers a query (names are this test's constants).
        EXPECT_NO_THROW(database.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromUtf8(t))) << t;
    }
}

TEST_F(DocumentTables, NumbersAreUniqueAndBodiesRoundTrip)
{
    const auto db = database.db();
    const QString text = QStringLiteral("正文 '€𠀀'");
    // size() counts UTF-16 units, not characters, hence the factor two. 𠀀 takes a surrogate pair,
    // so this text has 8 units and 16 bytes, and a store that dropped or converted any of them
    // would fail the comparison below.
    const QByteArray bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    const qint64 id = db.insert(QStringLiteral("INSERT INTO XZ文件记录 (编号, 文件内容, 是否发送) VALUES (?, ?, 0)"),
                                {QStringLiteral("SF办2024-000001"), bytes}, QStringLiteral("UniqueID"));
    EXPECT_GT(id, 0);
    const auto row = db.queryOne(QStringLiteral("SELECT 文件内容 FROM XZ文件记录 WHERE UniqueID = ?"), {id});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->bytes(QStringLiteral("文件内容")), bytes);
    // Written as try and catch because the kind of error matters, not just that one is thrown: it
    // must be recognisable as a unique violation. If the insert succeeds, FAIL ends the test.
    try {
        db.exec(QStringLiteral("INSERT INTO XZ文件记录 (编号) VALUES (?)"), {QStringLiteral("SF办2024-000001")});
        FAIL() << "a second row took the same number";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.isUniqueViolation());
    }
}

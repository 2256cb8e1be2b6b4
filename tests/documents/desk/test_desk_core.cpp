// The desk's shared pieces in src/documents/core: the urgency table, the query
// condition (bound values only) and the stand-in of the routing procedures.
#include "documents/core/desk_actions.h"
#include "documents/core/document_query.h"
#include "documents/core/schema.h"
#include "app/fullschema.h"
#include "platform/flexgrid.h"
#include "scripted_dialogs.h"
#include "prepared.h"
#include "testdb.h"

#include <gtest/gtest.h>

using namespace documents;

// The schema comes without demo rows and gtest builds a new fixture for each test. A test
// therefore sees only the rows it puts in itself, which lets the query test below compare whole id
// lists.
class DeskCoreTest : public ::testing::Test {
protected:
    testsupport::TestDatabase tdb{testsupport::FullSchema()};
};

namespace {

// Runs a condition as the WHERE part of a plain select, with its values passed beside the text
// rather than inside it.
QList<qint64> idsWhere(const db::Db &db, const DocumentQueryCondition &c)
{
    const auto sql = c.sql(db.engine());
    QString text = QStringLiteral("SELECT UniqueID FROM XZ文件记录");
    // An empty condition must drop the word WHERE as well, since WHERE followed directly by ORDER
    // BY is not valid SQL.
    if (!sql.text.isEmpty())
        text += QStringLiteral(" WHERE ") + sql.text;
    text += QStringLiteral(" ORDER BY UniqueID");
    QList<qint64> out;
    for (const auto &r : db.query(text, sql.values))
        out << r.value(QStringLiteral("UniqueID")).toLongLong();
    return out;
}

} // namespace

TEST_F(DeskCoreTest, UrgencyLevelsOfTheDemoAreListedByOrder)
{
    FillDeskDemo(tdb.db());
    const auto rows = tdb.db().query(QStringLiteral("SELECT 紧急程度, 时限 FROM XZ紧急程度 ORDER BY 序"));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].str(QStringLiteral("紧急程度")), QStringLiteral("普通"));
    EXPECT_EQ(rows[2].str(QStringLiteral("紧急程度")), QStringLiteral("特急"));
}

TEST_F(DeskCoreTest, QueryConditionBindsTypedTextAndMatchesItLiterally)
{
    const db::Db db = tdb.db();
    // An ended value of -1 stores NULL and a null sent pointer stores no date, so one helper can
    // make both complete and half-empty documents.
    auto add = [&](const char *title, const char *number, int ended, const char *sent) {
        return db.insert(QStringLiteral("INSERT INTO XZ文件记录 (文件标题, 编号, 部门, 是否结束, 发送日期, 拟稿人)"
                                        " VALUES (?, ?, '1001', ?, ?, '1012')"),
                         {QString::fromUtf8(title), QString::fromUtf8(number), ended == -1 ? QVariant() : QVariant(ended),
                          sent ? QVariant(QDateTime::fromString(QLatin1String(sent), Qt::ISODate)) : QVariant()},
                         QStringLiteral("UniqueID"));
    };
    const qint64 a = add("会议纪要", "办[2024]1号", 1, "2024-03-01T09:00:00");
    // Sent in the last minute of 2 March: an upper bound taken as the start of that day would lose
    // this row, so the two day cases below depend on it.
    const qint64 b = add("O'Brien 100% 报告", "办[2024]2号", 0, "2024-03-02T23:59:00");
    const qint64 c = add("年度_计划", "财[2024]1号", -1, nullptr);

    DocumentQueryCondition none;
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(idsWhere(db, none), (QList<qint64>{a, b, c}));

    struct Case { const char *name; std::function<void(DocumentQueryCondition &)> set; QList<qint64> ids; };
    // Titles are chosen so that a LIKE wildcard read as such would show. "_" as a wildcard matches
    // any title with a character in it, but as plain text it finds only the third. The brackets in
    // the number part matter on engines such as SQL Server, whose LIKE reads them as a character
    // set.
    const QList<Case> cases = {
        {"title", [](auto &q) { q.titleContains = QStringLiteral("会议"); }, {a}},
        {"apostrophe", [](auto &q) { q.titleContains = QStringLiteral("O'Brien"); }, {b}},
        {"percent is literal", [](auto &q) { q.titleContains = QStringLiteral("100%"); }, {b}},
        {"underscore is literal", [](auto &q) { q.titleContains = QStringLiteral("度_计"); }, {c}},
        {"wildcard alone finds nothing else", [](auto &q) { q.titleContains = QStringLiteral("_"); }, {c}},
        {"injection stays text", [](auto &q) { q.titleContains = QStringLiteral("' OR '1'='1"); }, {}},
        {"number part", [](auto &q) { q.numberContains = QStringLiteral("办[2024]1"); }, {a}},
        {"days both included", [](auto &q) { q.sentFrom = QDate(2024, 3, 1); q.sentTo = QDate(2024, 3, 2); }, {a, b}},
        {"last day", [](auto &q) { q.sentFrom = QDate(2024, 3, 2); q.sentTo = QDate(2024, 3, 2); }, {b}},
        {"ended", [](auto &q) { q.ended = true; }, {a}},
        {"not ended counts NULL", [](auto &q) { q.ended = false; }, {b, c}},
        {"two terms", [](auto &q) { q.department = QStringLiteral("1001"); q.ended = false; }, {b, c}},
    };
    for (const Case &k : cases) {
        // A new condition for each case, so no term carries over from the one before.
        DocumentQueryCondition q;
        k.set(q);
        EXPECT_FALSE(q.isEmpty()) << k.name;
        EXPECT_EQ(idsWhere(db, q), k.ids) << k.name;
    }
}

TEST(DeskScopes, WordsAndOptions)
{
    EXPECT_EQ(queryScopeWord(*queryScopeFromOption(0)), QStringLiteral("桌面"));
    EXPECT_EQ(queryScopeWord(*queryScopeFromOption(3)), QStringLiteral("草稿箱"));
    // Option 4 is past the last scope and gives an empty optional, which is why only known options
    // are dereferenced above.
    EXPECT_FALSE(queryScopeFromOption(4));
    EXPECT_EQ(queryScopeFromWord(QStringLiteral("文件柜")), QueryScope::Cabinet);
}

TEST(DeskActionsStandIn, ActionsSayNotOpenFillersEmptyTheirGrids)
{
    ScriptedDialogs dialogs;
    SetDeskActions(nullptr);
    DeskActions &a = deskActions();
    EXPECT_FALSE(a.查询撤销设置());
    platform::FlexGrid grid;
    // Five rows to start with, so that the single row left afterwards is the work of the filler.
    grid.setRows(5);
    a.审批意见列表(&grid, 1, 0, {});
    EXPECT_EQ(grid.Rows(), 1);
    a.关联起草(1);
    // The whole list is compared, so a second message from any of the three calls fails the test.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("该功能尚未开放")});
}

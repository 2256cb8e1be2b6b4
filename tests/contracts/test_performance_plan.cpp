// The performance plan's nodes and checks, without a window.
#include "contract_fixture.h"

#include "contracts/performance_plan.h"

#include <functional>
#include <stdexcept>

using namespace contracts;

namespace {

// Adds nothing to the base fixture; it gives these tests their own suite name and the database d.
class PerformancePlanTest : public contracttest::ContractTest {};

TEST_F(PerformancePlanTest, DueDatesAreReadInEitherFormAndImpossibleDaysAreRefused)
{
    // Dashes and slashes, missing leading zeros and surrounding spaces are accepted. A null date
    // stands for a refusal: 30 February, month 13, words, an empty text, and digits without
    // separators. 29 February passes because 2012 is a leap year.
    const struct {
        const char *typed;
        QDate expected;
    } cases[] = {
        {"2011-05-03", QDate(2011, 5, 3)}, {"2011/5/3", QDate(2011, 5, 3)},  {" 2011-5-3 ", QDate(2011, 5, 3)},
        {"2012-02-29", QDate(2012, 2, 29)}, {"2011-02-30", QDate()},          {"明天", QDate()},
        {"", QDate()},                      {"2011-13-01", QDate()},          {"20110503", QDate()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseDueDate(QString::fromUtf8(c.typed)), c.expected) << c.typed;
}

TEST_F(PerformancePlanTest, EntriesAreCheckedStageFirstThenTheDueDate)
{
    // Both entries are wrong here, and the answer names the stage, so that check comes first. An
    // empty answer means the entry is accepted.
    EXPECT_EQ(CheckNodeEntry(QStringLiteral("   "), QStringLiteral("明天")), QStringLiteral("请输入阶段！"));
    EXPECT_EQ(CheckNodeEntry(QStringLiteral("交接"), QStringLiteral("2011-02-30")), QStringLiteral("请输入时间节点"));
    EXPECT_EQ(CheckNodeEntry(QStringLiteral("交接"), QStringLiteral("2011/5/3")), QString());
    EXPECT_EQ(CheckCheckEntry(QString(), QString()), QStringLiteral("请输入检查检查情况"));
    EXPECT_EQ(CheckCheckEntry(QStringLiteral("完成"), QString()), QStringLiteral("请输入检查人"));
    // Blanks alone pass this check, unlike the stage above, where three spaces are refused.
    EXPECT_EQ(CheckCheckEntry(QStringLiteral(" "), QStringLiteral(" ")), QString());
}

TEST_F(PerformancePlanTest, NodesAreStoredTrimmedWithDateColumnsAndAnEmptyRequirementIsNull)
{
    const PlanNode a = InsertPlanNode(d, QStringLiteral("HT-1"), QStringLiteral("  交接 "), QStringLiteral("  "),
                                      QDate(2011, 5, 3));
    EXPECT_GT(a.id, 0);
    EXPECT_EQ(a.stage, QStringLiteral("交接"));
    EXPECT_EQ(a.due, QDate(2011, 5, 3));
    // The returned node cannot show the difference between NULL and an empty text, so the column
    // itself is read.
    EXPECT_TRUE(d.queryOne(QStringLiteral("SELECT 要求 FROM 合同履行计划表 WHERE ID = ?"), {a.id})->isNull(QStringLiteral("要求")));
    InsertPlanNode(d, QStringLiteral("HT-1"), QStringLiteral("保养"), QStringLiteral("全面"), QDate(2011, 6, 1));
    // Another contract's node, which reading HT-1 must leave out: two nodes come back, not three.
    InsertPlanNode(d, QStringLiteral("HT-2"), QStringLiteral("其他"), QString(), QDate(2011, 6, 1));
    const auto nodes = ReadPlanNodes(d, QStringLiteral("HT-1"));
    ASSERT_EQ(nodes.size(), 2);
    EXPECT_EQ(nodes[1].requirement, QStringLiteral("全面"));

    // An opinion-like text with quotes and line breaks is stored exactly.
    const QString odd = QStringLiteral("它's \"检查\"\n第二行 😀");
    ASSERT_TRUE(SavePlanCheck(d, a.id, odd, QStringLiteral("李四"), QDate(2011, 4, 30)));
    // Read again from the table, so the comparison covers storing and loading the text.
    const auto checked = ReadPlanNode(d, a.id);
    EXPECT_EQ(checked->result, odd);
    EXPECT_EQ(checked->checkDate, QDate(2011, 4, 30)); // before the due date: accepted
}

// Each writer reports a missing row through its result: false, or no value from the update. The
// final count of 0 shows that none of them inserted the node anew.
TEST_F(PerformancePlanTest, ANodeDeletedElsewhereIsNeitherUpdatedNorCheckedNorRecreated)
{
    const PlanNode a = InsertPlanNode(d, QStringLiteral("HT-1"), QStringLiteral("交接"), QString(), QDate(2011, 5, 3));
    ASSERT_TRUE(DeletePlanNode(d, a.id));
    EXPECT_FALSE(DeletePlanNode(d, a.id));
    EXPECT_FALSE(UpdatePlanNode(d, a.id, QStringLiteral("x"), QString(), QDate(2011, 5, 3)).has_value());
    EXPECT_FALSE(SavePlanCheck(d, a.id, QStringLiteral("x"), QStringLiteral("y"), QDate(2011, 5, 3)));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 合同履行计划表")).toInt(), 0);
}

// The writers check the entries themselves: a blank stage, no due date, a
// check without result or checker is refused with the window's words and
// changes nothing.
TEST_F(PerformancePlanTest, EntriesTheChecksRefuseAreNotWrittenWithoutTheWindow)
{
    // An existing node for the update and check cases, so their refusal comes from the entry and
    // not from a missing row.
    const PlanNode a = InsertPlanNode(d, QStringLiteral("HT-1"), QStringLiteral("交接"), QString(), QDate(2011, 5, 3));
    // Turns a refused write into its message and a write that went through into a marker that
    // matches no expected text. Other exceptions are not caught and fail the test.
    auto refusal = [](const std::function<void()> &write) {
        try {
            write();
        } catch (const std::invalid_argument &e) {
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("<written>");
    };
    // The writes are stored as functions and run one by one in the loop below, each with a single
    // entry wrong.
    const struct {
        const char *what;
        std::function<void()> write;
        QString text;
    } cases[] = {
        {"a new node without stage", [&] { InsertPlanNode(d, QStringLiteral("HT-1"), QStringLiteral("  "), QString(), QDate(2011, 6, 1)); },
         QStringLiteral("请输入阶段！")},
        {"a new node without date", [&] { InsertPlanNode(d, QStringLiteral("HT-1"), QStringLiteral("保养"), QString(), QDate()); },
         QStringLiteral("请输入时间节点")},
        {"a node's stage cleared", [&] { UpdatePlanNode(d, a.id, QString(), QString(), QDate(2011, 5, 3)); },
         QStringLiteral("请输入阶段！")},
        {"a node's date cleared", [&] { UpdatePlanNode(d, a.id, QStringLiteral("交接"), QString(), QDate()); },
         QStringLiteral("请输入时间节点")},
        {"a check without result", [&] { SavePlanCheck(d, a.id, QString(), QStringLiteral("李四"), QDate(2011, 5, 3)); },
         QStringLiteral("请输入检查检查情况")},
        {"a check without checker", [&] { SavePlanCheck(d, a.id, QStringLiteral("完成"), QString(), QDate(2011, 5, 3)); },
         QStringLiteral("请输入检查人")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(refusal(c.write), c.text) << c.what;
    // One node means that the two refused inserts added nothing. Its stage, date and empty check
    // fields show that the refused updates and checks did not write part of their values either.
    const auto nodes = ReadPlanNodes(d, QStringLiteral("HT-1"));
    ASSERT_EQ(nodes.size(), 1);
    EXPECT_EQ(nodes[0].stage, QStringLiteral("交接"));
    EXPECT_EQ(nodes[0].due, QDate(2011, 5, 3));
    EXPECT_TRUE(nodes[0].result.isEmpty());
    EXPECT_TRUE(nodes[0].checker.isEmpty());
}

} // namespace

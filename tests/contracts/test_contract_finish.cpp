// A contract's outcome is written once: whichever of the countersign and a
// document naming the contract ends it first, the other changes nothing.
#include "contract_fixture.h"

#include "documents/core/schema.h"
#include "documents/routing/routing_engine.h"

using namespace contracts;
using contracttest::PathStep;

namespace {

// Ends one contract from two sides: documents::routing::ContractFinish for a document that names
// it, and Decide for the countersign. The path has a single step, so one decision settles the
// countersign. The order of the two varies, and the result is read back from the contract's own
// row.
class ContractFinishTest : public contracttest::ContractTest {
protected:
    void SetUp() override
    {
        ContractTest::SetUp();
        documents::CreateDocumentTables(d);
    }
    qint64 endedDocument(const QString &contractNo, bool agreed)
    {
        return d.insert(QStringLiteral("INSERT INTO XZ文件记录 (对应合同编号, 结束日期, 是否同意) VALUES (?, ?, ?)"),
                        {contractNo, now, agreed ? 1 : 0}, QStringLiteral("UniqueID"));
    }
    QString stateOf(const QString &no) const
    {
        return d.scalar(QStringLiteral("SELECT 合同状态 FROM 合同信息 WHERE 合同编号 = ?"), {no}).toString();
    }
};

TEST_F(ContractFinishTest, TheFirstOutcomeWins)
{
    const PathStep a{QStringLiteral("D1"), QStringLiteral("A"), true};
    // The two sides disagree in each row, so an overwritten outcome would show. The state text
    // comes from the document side: when the countersign is first, it stays empty, even after
    // ContractFinish has run.
    const struct {
        bool documentFirst;
        bool documentAgrees;
        bool countersignAgrees;
        int outcome;
        const char *state;
    } cases[] = {
        {true, true, false, 1, "审批通过"},
        {true, false, true, 0, "审批未通过"},
        {false, true, false, 0, ""},
        {false, false, true, 1, ""},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString no = QStringLiteral("HT-F%1").arg(++n);
        addContract(no);
        addPath(no, true, {a});
        const qint64 doc = endedDocument(no, c.documentAgrees);
        if (c.documentFirst)
            documents::routing::ContractFinish(d, doc, now);
        // The decision counts as done even on a contract the document has already ended.
        ASSERT_TRUE(Decide(d, no, actor(a.dept, a.post), c.countersignAgrees, QString(), now.addSecs(60)).done) << n;
        if (!c.documentFirst)
            documents::routing::ContractFinish(d, doc, now.addSecs(120));
        EXPECT_EQ(outcomeOf(no), c.outcome) << n;
        EXPECT_EQ(stateOf(no), QString::fromUtf8(c.state)) << n;
        // The document ends at now or at 120 seconds later, the countersign at 60, so the stored
        // time tells which side wrote it.
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT 流转结束日期 FROM 合同信息 WHERE 合同编号 = ?"), {no}).toDateTime(),
                  c.documentFirst ? now : now.addSecs(60))
            << n;
    }
}

} // namespace

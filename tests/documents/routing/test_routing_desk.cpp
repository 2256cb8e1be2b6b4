// The routing library behind the desk's interface: decisions, list upkeep,
// the drafts grid's links, the query panel and the file-type tree.
#include "routing_fixture.h"

#include "documents/routing/routing_desk.h"
#include "documents/routing/routing_query.h"
#include "platform/flexgrid.h"

#include <QTreeWidget>

using namespace documents;
using namespace documents::routing;
using routingtest::DocFields;

namespace {

// Implements DeskHost without a window. It hands the actions a settable user and draft list, and
// writes the finish call and four of the refreshes as text into calls, in order of arrival, so a
// test can compare the whole sequence. Overrides with an empty body leave no trace.
class FakeHost : public DeskHost {
public:
    DeskUser user;
    QStringList calls;
    DeskFileList drafts;
    platform::FlexGrid steps, review;
    // Stays empty until 查询文件列表 runs, so a test can tell a query that reached the host from one
    // that did not.
    std::optional<QueryScope> queriedScope;
    DocumentQueryCondition queried;

    QWidget *deskWidget() override { return nullptr; }
    DeskUser deskUser() const override { return user; }
    QString programFolder() const override { return QString(); }
    // The row id is dropped from the entry: kind 审批 with index 3 is noted as "结束:审批:3".
    void 文件审批结束处理(const QString &kind, int index, qint64) override { calls << QStringLiteral("结束:%1:%2").arg(kind).arg(index); }
    void 桌面刷新() override { calls << QStringLiteral("桌面刷新"); }
    void 发件箱刷新() override { calls << QStringLiteral("发件箱刷新"); }
    void 草稿箱刷新() override { calls << QStringLiteral("草稿箱刷新"); }
    void 已审阅文件刷新() override { calls << QStringLiteral("已审阅文件刷新"); }
    void 回看文件刷新() override {}
    void Label1_Click(int) override {}
    // The grid argument is ignored, so whichever grid asks is served from drafts. The pointer
    // leads into that list and does not survive a change to it.
    const DeskFileRecord *listRecord(DeskGrid, int index) const override
    {
        return index >= 0 && index < drafts.size() ? &drafts[index] : nullptr;
    }
    // Grid row 1 is record 0. Row 0 becomes -1, which listRecord answers with null.
    int listRecordIndex(DeskGrid, int gridRow) const override { return gridRow - 1; }
    // Whatever the view, the same two grids owned by this object are handed out; the other parts
    // keep the defaults of DeskViewParts.
    DeskViewParts viewParts(DeskView) override
    {
        DeskViewParts p;
        p.steps = &steps;
        p.reviewStatus = &review;
        return p;
    }
    void showView(DeskView, bool) override {}
    void 处理文件显示(qint64, const QString &) override {}
    void 相关处理文件显示(qint64, const QString &) override {}
    void 重新审批处理(const QString &, const QString &) override {}
    void setRelatedLink(DeskView, const QString &) override {}
    platform::WebBodyView *printPreview() override { return nullptr; }
    void showPrintPreview(bool) override {}
    void 查询文件列表(QueryScope scope, const DocumentQueryCondition &c) override
    {
        queriedScope = scope;
        queried = c;
    }
};

class Desk : public routingtest::RoutingFixture {
protected:
    std::unique_ptr<DeskActions> actions = MakeRoutingDeskActions();
    FakeHost host;
};

TEST_F(Desk, ApprovalThroughTheDeskTakesTheEntryOut)
{
    const qint64 doc = makeDocument({});
    addPath(doc, QStringLiteral("P101"), 1);
    addPath(doc, QStringLiteral("P201"), 2);
    // Only step 1 is delivered by hand, so a row for P201 can come only from the approval itself.
    const qint64 row = deliver(doc, QStringLiteral("P101"), 1);
    host.user = {userA.posts, userA.jobNo, userA.name};
    OpenDocument open;
    open.listKind = QStringLiteral("审批");
    open.documentId = doc;
    open.index = 3;
    open.record.流转情况ID = qint32(row);
    open.bodyKind = QStringLiteral("HTML");
    EXPECT_TRUE(actions->审批同意(host, open, QStringLiteral("同意发布")));
    EXPECT_EQ(host.calls, QStringList{"结束:审批:3"});
    // The decided row turns from P to Y and step 2 arrives as pending.
    EXPECT_EQ(rows(doc), (QStringList{"P101:1:Y", "P201:2:P"}));
    // The same entry again (a stale list): told, and the entry goes.
    EXPECT_TRUE(actions->审批不同意(host, open, QStringLiteral("x")));
    // The unchanged rows below show that the late refusal neither overwrites Y nor delivers step 2
    // again.
    EXPECT_EQ(dialogs.lastText(), DecidedMeanwhileText());
    EXPECT_EQ(rows(doc), (QStringList{"P101:1:Y", "P201:2:P"}));
}

TEST_F(Desk, DraftsGridLinksSendAndDelete)
{
    DocFields s;
    const qint64 doc = makeDocument(s);
    // makeDocument leaves a document that counts as sent, so flag and date are both reset to make
    // it a draft.
    db.exec(QStringLiteral("UPDATE XZ文件记录 SET 是否发送 = 0, 发送日期 = NULL WHERE UniqueID = ?"), {doc});
    addPath(doc, QStringLiteral("P101"), 1);
    DeskFileRecord rec;
    rec.UniqueID = qint32(doc);
    host.drafts = {rec};
    // Row 1 leads to drafts[0]. Column 8 is the send link, column 9 the delete link.
    actions->gridClick(host, DeskGrid::DraftFiles, 1, 8);
    EXPECT_EQ(host.calls, (QStringList{"发件箱刷新", "草稿箱刷新"}));
    EXPECT_EQ(rows(doc), QStringList{"P101:1:P"});
    // The host still lists the record although it has just been sent. A Yes is put ready, so the
    // document's survival cannot be put down to a declined question.
    dialogs.answers = {ui::vbYes};
    actions->gridClick(host, DeskGrid::DraftFiles, 1, 9); // sent meanwhile: not deleted
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录 WHERE UniqueID = ?"), {doc}).toInt(), 1);
}

TEST_F(Desk, QueryCriteria)
{
    struct Case { const char *name; QueryPanelState panel; QString refusal; };
    QueryPanelState base;
    base.scopeOption = 2;
    QList<Case> cases;
    {
        // p is extended step by step and copied at each append, so later cases inherit earlier
        // ticks. The second case is used again below as cases[1]; keep the order.
        QueryPanelState p = base;
        p.titleTicked = true;
        cases.append({"empty title", p, QStringLiteral("请输入标题")});
        p.title = QStringLiteral("50%_'会议");
        p.kindTicked = true;
        p.kind = QStringLiteral("XZ01");
        cases.append({"code typed without a blank", p, QString()});
        p.numberTicked = true;
        cases.append({"empty number", p, QStringLiteral("请输入文件编号（可以是编号部分）")});
    }
    for (const Case &c : cases) {
        const BuiltQuery q = BuildQueryCondition(c.panel);
        EXPECT_EQ(q.refusal, c.refusal) << c.name;
    }
    QueryPanelState p = cases[1].panel;
    p.flowStateShown = true;
    // State 0 must arrive at the host as ended being true, and scope option 2 as Cabinet.
    p.flowState = 0;
    actions->执行文件查询(host, p);
    ASSERT_TRUE(host.queriedScope);
    EXPECT_EQ(*host.queriedScope, QueryScope::Cabinet);
    EXPECT_EQ(host.queried.titleContains.value_or(QString()), QStringLiteral("50%_'会议"));
    EXPECT_EQ(host.queried.fileKind.value_or(QString()), QStringLiteral("XZ01"));
    // The fallback is the opposite of the expected value, so a criterion that was never set fails
    // here too.
    EXPECT_EQ(host.queried.ended.value_or(false), true);

    // The typed text matches literally, on both engines.
    const qint64 hit = makeDocument({});
    db.exec(QStringLiteral("UPDATE XZ文件记录 SET 文件标题 = ? WHERE UniqueID = ?"), {QStringLiteral("关于50%_'会议的通知"), hit});
    const qint64 miss = makeDocument({});
    // Read as LIKE wildcards, % and _ would each take one x and this title would match as well.
    // One single hit therefore proves the escaping.
    db.exec(QStringLiteral("UPDATE XZ文件记录 SET 文件标题 = ? WHERE UniqueID = ?"), {QStringLiteral("关于50xx'会议的通知"), miss});
    DocumentQueryCondition only;
    only.titleContains = QStringLiteral("50%_'会议");
    const auto sql = only.sql(db.engine());
    const auto found = db.query(QStringLiteral("SELECT UniqueID FROM XZ文件记录 WHERE ") + sql.text, sql.values);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].toLong(QStringLiteral("UniqueID")), hit);
}

TEST_F(Desk, FileKindTreeWithoutNumberingRuleAndCustomKind)
{
    db.exec(QStringLiteral("INSERT INTO XZ文件类型 (类型编号, 类型名称) VALUES ('01', '行政公文')"));
    db.exec(QStringLiteral("INSERT INTO XZ文件名称 (文件编号, 文件名称, 文件类型, 流程类型) VALUES ('K1', '发文', '01', '多级')"));
    QTreeWidget tree;
    actions->加载文件类型树(&tree);
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    ASSERT_EQ(tree.topLevelItem(0)->childCount(), 1); // no 编码规则 row: still listed
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->text(0), QStringLiteral("发文(多级)"));
    // This is the text straight after loading, before the test picks a node; the trailing blank
    // belongs to it.
    EXPECT_EQ(PickedKindText(&tree), QStringLiteral("自定义文件 "));
    tree.setCurrentItem(tree.topLevelItem(0)->child(0));
    EXPECT_EQ(PickedKindText(&tree), QStringLiteral("K1 发文"));
    db.exec(QStringLiteral("INSERT INTO SystemSetup (Code, Value) VALUES ('自定义文件', '否')"));
    actions->加载文件类型树(&tree);
    // Two nodes became one: the custom kind is gone, and the second load did not add to the first,
    // which would have given three.
    EXPECT_EQ(tree.topLevelItemCount(), 1);
}

} // namespace

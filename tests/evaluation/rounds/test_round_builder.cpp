/*
 * Checks how a round of evaluations is built against a real test database: who can be evaluated
 * under a scheme, which sheets and items a round gets, and which posts score them with which
 * weights. A test enters a set-up through the fixture's add… helpers, packs the round's parameters
 * with input(), runs a RoundBuilder and reads the tables back through rowsOf(), rows(), count()
 * and text(). Several tests run builders one after another on the same rows, so the order of the
 * runs is part of what they check: later expectations count on the sheets and serials left by
 * earlier runs.
 */
#include "evaluation/rounds/organiser.h"
#include "evaluation/rounds/round_builder.h"
#include "rounds_fixture.h"

#include <QSet>
#include <QSqlDatabase>
#include <barrier>
#include <mutex>
#include <thread>

using namespace evaluation::rounds;

namespace {

// The scheme types as text, in the order of the numbers that SchemeEvaluees takes below: 1 for
// Dept, 2 for Post, 3 for Supplier and 4 for Contract. RoundInput carries the text instead of the
// number, so a test that mixes the two must pick the matching pair.
const QString Dept = QStringLiteral("针对部门考核");
const QString Post = QStringLiteral("针对岗位考核");
const QString Supplier = QStringLiteral("针对供方测评");
const QString Contract = QStringLiteral("合同执行情况考评");

} // namespace

// Adds the round's parameters and the table readers to the shared fixture, which supplies the
// database d and the helpers that enter schemes, items and scorers.
class RoundBuilderTest : public RoundsTest {
protected:
    // The period of every round built through input(). The objective values of the two-workstation
    // test are collected for these same dates; moving one without the other would leave the round
    // and the collection on different periods.
    QDate first{2025, 1, 1}, last{2025, 3, 31};

    // Fills in what the builder needs, with a fixed organiser (1001, P003, 1003). The round name
    // has a default, so two calls for one scheme describe the same round and the second build is a
    // rerun; passing another name starts a separate round.
    RoundInput input(qint64 scheme, const QString &number, const QString &type, const QList<Evaluee> &evaluees,
                     const QString &name = QStringLiteral("一季度"))
    {
        RoundInput in;
        in.schemeId = scheme;
        in.schemeNumber = number;
        in.schemeType = type;
        in.name = name;
        in.first = first;
        in.last = last;
        in.evaluees = evaluees;
        in.deptNo = QStringLiteral("1001");
        in.postNo = QStringLiteral("P003");
        in.employeeNo = QStringLiteral("1003");
        return in;
    }

    // "post|group|range" → (权重, 组别权重, 区域权重) of one evaluee's rows of an item.
    QMap<QString, QList<double>> rowsOf(const QString &evaluee, const QString &itemNumber)
    {
        // Keyed by post, group and range, so a second row with the same three would replace the
        // first one here and go unseen. A test that must rule out duplicates therefore has to
        // compare the table's row count as well.
        QMap<QString, QList<double>> out;
        for (const db::Row &r : d.query(QStringLiteral("SELECT 岗位编号, 组别, 对象选择, 权重, 组别权重, 区域权重 FROM 考评打分表"
                                                       " WHERE 考评对象编号 = ? AND 项目编号 = ?"),
                                        {evaluee, itemNumber}))
            out.insert(r.str(QStringLiteral("岗位编号")) + QLatin1Char('|') + r.str(QStringLiteral("组别")) + QLatin1Char('|')
                           + r.str(QStringLiteral("对象选择")),
                       {r.toDouble(QStringLiteral("权重")), r.toDouble(QStringLiteral("组别权重")),
                        r.toDouble(QStringLiteral("区域权重"))});
        return out;
    }

    // The table name is joined into the statement because an identifier cannot be bound as a
    // parameter, so pass fixed table names here and no other text.
    int rows(const QString &table) { return count(QStringLiteral("SELECT COUNT(*) FROM ") + table); }
};

// The evaluee list by scheme type: departments with their head post, post
// holders narrowed by staff category, supplier categories and contract types
// with NULL, "无" and a counterparty.
TEST_F(RoundBuilderTest, EvalueeListsFollowTheSchemeType)
{
    // T1 has the head post TP1 and the ordinary post TP2, whose holder is in the category 工勤人员; T2
    // has a post but no head. The department and post lists below both draw on these three
    // holders.
    addDeptPost(QStringLiteral("T1"), QStringLiteral("TP1"), QStringLiteral("9001"), true);
    addDeptPost(QStringLiteral("T1"), QStringLiteral("TP2"), QStringLiteral("9002"), false, QStringLiteral("工勤人员"));
    addDeptPost(QStringLiteral("T2"), QStringLiteral("TP3"), QStringLiteral("9003"), false);
    // The date comes from the database server, not from the workstation, so that "ends today" and
    // "ended yesterday" in the contract cases do not depend on the two clocks agreeing.
    const QDate today = db::toDateTime(d.scalar("SELECT " + db::sql::serverToday(d.engine()))).date();

    const qint64 dept = addScheme(QStringLiteral("D1"), QStringLiteral("部门"), Dept);
    addEvaluee(dept, QStringLiteral("T1"), QStringLiteral("部门T1"));
    addEvaluee(dept, QStringLiteral("T2"), QStringLiteral("部门T2"));
    addEvaluee(dept, QStringLiteral("T3"), QVariant());
    QList<Evaluee> list = SchemeEvaluees(d, dept, 1, {}, today);
    // Three departments are entered and two listed: T3, with a NULL name and no posts, drops out.
    // T2 stays although it has no head post; its summaryPost is just empty.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].summaryPost, QStringLiteral("TP1"));
    EXPECT_EQ(list[1].summaryPost, QString());

    const qint64 post = addScheme(QStringLiteral("P1"), QStringLiteral("岗位"), Post);
    addEvaluee(post, QStringLiteral("TP1"), QStringLiteral("岗位TP1"));
    addEvaluee(post, QStringLiteral("TP2"), QStringLiteral("岗位TP2"));
    list = SchemeEvaluees(d, post, 2, {}, today);
    ASSERT_EQ(list.size(), 2);
    // A post scheme names posts, but the list holds people: the code joins department, post and
    // employee number with single blanks. Other code splits it again at those blanks, so their
    // number and order matter.
    EXPECT_EQ(list[0].code, QStringLiteral("T1 TP1 9001"));
    EXPECT_EQ(list[0].name, QStringLiteral("部门T1 岗位TP1 员工9001"));
    EXPECT_EQ(list[0].summaryPost, QStringLiteral("TP1"));
    // Categories narrow the list to holders of one of them. The second text contains quotes and is
    // compared as a plain value, so it matches nobody and 工勤人员 alone decides: TP2's holder stays,
    // TP1's goes.
    list = SchemeEvaluees(d, post, 2, {QStringLiteral("工勤人员"), QStringLiteral("x' OR '1'='1")}, today);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].code, QStringLiteral("T1 TP2 9002"));
    // An empty department or holder name leaves its place between the blanks;
    // each row's texts are its own.
    d.exec(QStringLiteral("UPDATE 职能部门new SET 职能部门名称 = NULL WHERE 职能部门编号 = 'T1'"));
    // Together with the department name cleared above, this leaves TP2 with neither outer part:
    // its name becomes blank, 岗位TP2, blank. TP1 still shows its own holder, which proves that
    // nothing is carried over from one row to the next.
    d.exec(QStringLiteral("UPDATE 员工档案 SET 姓名 = NULL WHERE 工号 = '9002'"));
    list = SchemeEvaluees(d, post, 2, {}, today);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].name, QStringLiteral(" 岗位TP1 员工9001"));
    EXPECT_EQ(list[0].summaryPost, QStringLiteral("TP1"));
    EXPECT_EQ(list[1].code, QStringLiteral("T1 TP2 9002"));
    EXPECT_EQ(list[1].name, QStringLiteral(" 岗位TP2 "));
    EXPECT_EQ(list[1].summaryPost, QStringLiteral("TP2"));

    d.exec(QStringLiteral("INSERT INTO 供方信息 (供应商编号, 供应商名称, 类别) VALUES ('S1', '甲', 'C1'), ('S2', '乙', 'C1'), ('S3', '丙', 'C2')"));
    const qint64 sup = addScheme(QStringLiteral("S1"), QStringLiteral("供方"), Supplier);
    // An entry with a NULL name is a supplier category, "number name", and expands to the
    // suppliers in it: C1 gives S1 and S2. An entry with a name is a single supplier, here S3. C9
    // has no suppliers and adds nothing.
    addEvaluee(sup, QStringLiteral("C1 清洁"), QVariant());
    addEvaluee(sup, QStringLiteral("S3"), QStringLiteral("丙"));
    addEvaluee(sup, QStringLiteral("C9 空类"), QVariant());
    list = SchemeEvaluees(d, sup, 3, {}, today);
    QStringList codes;
    for (const Evaluee &e : list)
        codes << e.code;
    EXPECT_EQ(codes, (QStringList{"S1", "S2", "S3"}));

    // Enters one contract. The unsuspended case binds a NULL that still has the date type, so the
    // column gets a typed NULL and not an empty text.
    auto contract = [&](const char *no, const char *type, const char *party, QDate end, bool suspended) {
        d.exec(QStringLiteral("INSERT INTO 合同信息 (合同编号, 合同类型, 对方单位, 合同终止日期, 合同中止日期) VALUES (?, ?, ?, ?, ?)"),
               {QString::fromUtf8(no), QString::fromUtf8(type), QString::fromUtf8(party), end,
                suspended ? QVariant(today) : QVariant(QMetaType(QMetaType::QDate))});
    };
    // Each contract differs in one respect from those that qualify. HT1 ends today and still
    // counts; HT3 ended yesterday, HT4 is suspended and HT5 has another type, so these three never
    // appear in the expected lists.
    contract("HT1", "T9", "甲方", today, false);
    contract("HT2", "T9", "乙方", today.addYears(1), false);
    contract("HT3", "T9", "甲方", today.addDays(-1), false);
    contract("HT4", "T9", "甲方", today.addYears(1), true);
    contract("HT5", "T8", "丙方", today.addYears(1), false);
    // NULL and "无" both mean that the counterparty does not matter, so HT1 and HT2 are listed.
    // Naming 甲方 leaves HT1, as HT2 belongs to 乙方.
    const struct {
        QVariant party;
        QStringList expected;
    } contractCases[] = {
        {QVariant(), {"HT1", "HT2"}},
        {QStringLiteral("无"), {"HT1", "HT2"}},
        {QStringLiteral("甲方"), {"HT1"}},
    };
    for (const auto &c : contractCases) {
        // The scheme number includes the NULL flag, which gives C1, C无0 and C甲方0: a different
        // number for each case, so the schemes do not collide in the shared database.
        const qint64 scheme = addScheme(QStringLiteral("C") + c.party.toString() + QString::number(c.party.isNull()),
                                        QStringLiteral("合同"), Contract);
        addEvaluee(scheme, QStringLiteral("T9 测试合同"), c.party);
        // A type without contracts must add nothing and must not disturb the entries of the type
        // before it.
        addEvaluee(scheme, QStringLiteral("T7 无合同的类型"), QVariant());
        QStringList got;
        for (const Evaluee &e : SchemeEvaluees(d, scheme, 4, {}, today))
            got << e.code;
        EXPECT_EQ(got, c.expected) << c.party.toString().toStdString();
    }
}

// Serials count per scheme over all rounds; a rerun adds nothing; a newly
// ticked evaluee gets the next free serial plus the ticked rows above it.
TEST_F(RoundBuilderTest, SheetSerialsAndRerunsAddOnlyWhatIsMissing)
{
    const qint64 scheme = addScheme(QStringLiteral("RB1"), QStringLiteral("部门考核"), Dept);
    addItem(scheme, QStringLiteral("01"), QStringLiteral("服务"), 60, evaluation::ScoringMode::Direct, QStringLiteral("100"));
    addItem(scheme, QStringLiteral("02"), QStringLiteral("收费"), 40, evaluation::ScoringMode::Direct, QStringLiteral("100"),
            evaluation::ObjectiveData);
    // The fields are code, name, summary post and ticked. D starts unticked: it gets no sheet yet,
    // but keeps its place at the end of the list, which later decides its serial.
    QList<Evaluee> evaluees = {{"A", "甲", "", true}, {"B", "乙", "", true}, {"C", "丙", "", true}, {"D", "丁", "", false}};

    // The blanks around the scheme number are deliberate: the sheet number is expected as
    // RB1-00000000, so the builder must trim it. The later runs pass RB1 and still have to find
    // the same sheets.
    RoundBuilder one(d, input(scheme, QStringLiteral(" RB1 "), Dept, evaluees));
    ASSERT_TRUE(one.run());
    EXPECT_EQ(one.sheetsAdded(), 3);
    // Three sheets with two items each. The serials follow the list from 0, so A has 0, B has 1
    // and C has 2.
    EXPECT_EQ(one.itemsAdded(), 6);
    EXPECT_EQ(text(QStringLiteral("SELECT 考评表编号 FROM 考评表索引 WHERE 考评对象编号 = 'A'")), QStringLiteral("RB1-00000000"));
    EXPECT_EQ(count(QStringLiteral("SELECT 考评结束 FROM 考评表索引 WHERE 考评对象编号 = 'C'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT 流水号 FROM 考评表索引 WHERE 考评对象编号 = 'C'")), 2);

    // The same scheme and round name again. Sheets and items that exist are left alone, but
    // sheets() still reports all three, since it covers the round and not just what was added.
    RoundBuilder again(d, input(scheme, QStringLiteral("RB1"), Dept, evaluees));
    ASSERT_TRUE(again.run());
    EXPECT_EQ(again.sheetsAdded() + again.itemsAdded(), 0);
    EXPECT_EQ(again.sheets().size(), 3);

    evaluees[3].ticked = true;
    RoundBuilder more(d, input(scheme, QStringLiteral("RB1"), Dept, evaluees));
    ASSERT_TRUE(more.run());
    EXPECT_EQ(more.sheetsAdded(), 1);
    // The largest serial is 2, so the next free one is 3; three ticked rows stand above D, which
    // makes 3 + 3 = 6. Serials 3 to 5 stay unused, so a gap in the series is normal and must not
    // be taken for a lost sheet.
    EXPECT_EQ(text(QStringLiteral("SELECT 考评表编号 FROM 考评表索引 WHERE 考评对象编号 = 'D'")), QStringLiteral("RB1-00000006"));

    // Another round name starts new sheets that continue the scheme's series
    // from its largest serial (6).
    evaluees[0].ticked = false;
    RoundBuilder next(d, input(scheme, QStringLiteral("RB1"), Dept, evaluees, QStringLiteral("二季度")));
    ASSERT_TRUE(next.run());
    // With A unticked, B, C and D get sheets. B is the first ticked row, so nothing is added to
    // the next free serial and it takes 7.
    EXPECT_EQ(next.sheetsAdded(), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT MIN(流水号) FROM 考评表索引 WHERE 考评表名称 = '二季度'")), 7);

    // Nothing ticked: no sheet, nothing written.
    for (Evaluee &e : evaluees)
        e.ticked = false;
    RoundBuilder none(d, input(scheme, QStringLiteral("RB1"), Dept, evaluees, QStringLiteral("三季度")));
    // run() answers false when nobody is ticked. The 7 sheets counted next are the 4 of the first
    // round and the 3 of the second.
    EXPECT_FALSE(none.run());
    EXPECT_EQ(rows(QStringLiteral("考评表索引")), 7);
}

// The group rules of a department scheme: upper and lower ranges A, B and C,
// independent, peer and self rows; upper own-department weights rescaled to
// 100, lower ones kept; a rerun writes no second copy.
TEST_F(RoundBuilderTest, ScoringRowsFollowTheGroupRules)
{
    // T1 and T2 have head posts, T3 has none. That decides the peer and self rows below: a
    // department without a head can neither score the others nor itself.
    addDeptPost(QStringLiteral("T1"), QStringLiteral("TH1"), QStringLiteral("9001"), true);
    addDeptPost(QStringLiteral("T1"), QStringLiteral("TS1"), QStringLiteral("9002"), false);
    addDeptPost(QStringLiteral("T2"), QStringLiteral("TH2"), QStringLiteral("9003"), true);
    addDeptPost(QStringLiteral("T3"), QStringLiteral("TS3"), QStringLiteral("9004"), false); // no head post
    const qint64 scheme = addScheme(QStringLiteral("RB2"), QStringLiteral("部门考核"), Dept);
    const qint64 item = addItem(scheme, QStringLiteral("01"), QStringLiteral("服务"), 100, evaluation::ScoringMode::Direct,
                                QStringLiteral("100"));
    // Group weights in the order upper, lower, independent, peer and self: 40, 20, 10, 20, 10. The
    // two texts split the upper and the lower group over the ranges A|B|C, so an upper B scorer
    // carries 30 and a lower one 40 as range weight.
    setGroups(item, 40, 20, 10, 20, 10, QStringLiteral("50|30|20"), QStringLiteral("60|40|0"), true, true);
    addScorer(item, QStringLiteral("上评"), QStringLiteral("Z1"), QStringLiteral("ZA"), 100, QStringLiteral("A 全部对象"));
    // Two upper scorers of T1 with 40 each sum to 80 and not to 100. Their weights are rescaled to
    // 40 / 80 × 100 = 50. The lower pair LB1 and LB2 has the same figures and must keep 40.
    addScorer(item, QStringLiteral("上评"), QStringLiteral("T1"), QStringLiteral("UB1"), 40, QStringLiteral("B 本部门对象"));
    addScorer(item, QStringLiteral("上评"), QStringLiteral("T1"), QStringLiteral("UB2"), 40, QStringLiteral("B 本部门对象"));
    // An area scorer reaches the departments in its list, written as "number name" and separated
    // by "|". T1 is not in it, so UC shows up for T2 and T3 only.
    addScorer(item, QStringLiteral("上评"), QStringLiteral("Z2"), QStringLiteral("UC"), 100, QStringLiteral("C 区域对象"),
              QStringLiteral("T2 部门T2|T3 部门T3"));
    addScorer(item, QStringLiteral("下评"), QStringLiteral("T1"), QStringLiteral("LB1"), 40, QStringLiteral("B 本部门对象"));
    addScorer(item, QStringLiteral("下评"), QStringLiteral("T1"), QStringLiteral("LB2"), 40, QStringLiteral("B 本部门对象"));
    addScorer(item, QStringLiteral("独评"), QStringLiteral("Z3"), QStringLiteral("IND"), 70);
    addScorer(item, QStringLiteral("独评"), QStringLiteral("Z3"), QStringLiteral("IND"), 30); // twice: the first counts

    const QList<Evaluee> evaluees = {{"T1", "部门T1", "TH1", true}, {"T2", "部门T2", "TH2", true}, {"T3", "部门T3", "", true}};
    RoundBuilder b(d, input(scheme, QStringLiteral("RB2"), Dept, evaluees));
    ASSERT_TRUE(b.run());

    using Rows = QMap<QString, QList<double>>;
    // The three figures are the scorer's weight, the group weight and the range weight.
    // Independent, peer and self rows have no range, hence the empty last key part and the 0; peer
    // and self rows use the group weight as their own weight too.
    EXPECT_EQ(rowsOf(QStringLiteral("T1"), QStringLiteral("01")),
              (Rows{{"ZA|上评|A 全部对象", {100, 40, 50}},
                    {"UB1|上评|B 本部门对象", {50, 40, 30}},
                    {"UB2|上评|B 本部门对象", {50, 40, 30}},
                    {"LB1|下评|B 本部门对象", {40, 20, 40}},
                    {"LB2|下评|B 本部门对象", {40, 20, 40}},
                    {"IND|独评|", {70, 10, 0}},
                    {"TH2|互评|", {20, 20, 0}},
                    {"TH1|自评|", {10, 10, 0}}}));
    EXPECT_EQ(rowsOf(QStringLiteral("T2"), QStringLiteral("01")),
              (Rows{{"ZA|上评|A 全部对象", {100, 40, 50}},
                    {"UC|上评|C 区域对象", {100, 40, 20}},
                    {"IND|独评|", {70, 10, 0}},
                    {"TH1|互评|", {20, 20, 0}},
                    {"TH2|自评|", {10, 10, 0}}}));
    // T3 has no head post, so it gets no self row, but the heads of both other departments score
    // it as peers. T1 and T2 have one peer each, because T3 has no head to offer.
    EXPECT_EQ(rowsOf(QStringLiteral("T3"), QStringLiteral("01")),
              (Rows{{"ZA|上评|A 全部对象", {100, 40, 50}},
                    {"UC|上评|C 区域对象", {100, 40, 20}},
                    {"IND|独评|", {70, 10, 0}},
                    {"TH1|互评|", {20, 20, 0}},
                    {"TH2|互评|", {20, 20, 0}}}));
    const int total = rows(QStringLiteral("考评打分表"));
    // 8 rows for T1 and 5 each for T2 and T3. The total also catches a duplicate that rowsOf()
    // would hide, such as a second row for IND, which is set up twice.
    EXPECT_EQ(total, 18);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评打分表 WHERE 已打分 = 0 AND 分值 IS NULL AND 考评表名称 = '一季度'")), total);

    // A scorer added to the set-up reaches the round on a rerun; nothing else is copied twice.
    addScorer(item, QStringLiteral("下评"), QStringLiteral("Z4"), QStringLiteral("LA"), 100, QStringLiteral("A 全部对象"));
    RoundBuilder again(d, input(scheme, QStringLiteral("RB2"), Dept, evaluees));
    ASSERT_TRUE(again.run());
    // The new scorer covers all evaluees, so it adds one row for each of the three. UB1 must still
    // be at 50 afterwards: rescaling 50 and 50 again gives the same figures, so a rerun does not
    // shift weights.
    EXPECT_EQ(again.scoringRowsAdded(), 3);
    EXPECT_EQ(rows(QStringLiteral("考评打分表")), total + 3);
    EXPECT_EQ(rowsOf(QStringLiteral("T1"), QStringLiteral("01")).value(QStringLiteral("UB1|上评|B 本部门对象")),
              (QList<double>{50, 40, 30}));
}

// Post schemes: peers are the other ticked posts (of the evaluee's own
// department with 本部门互评); the self row is the evaluee's own post.
TEST_F(RoundBuilderTest, PostSchemePeersAndSelf)
{
    const qint64 scheme = addScheme(QStringLiteral("RB3"), QStringLiteral("岗位考核"), Post);
    const qint64 item = addItem(scheme, QStringLiteral("01"), QStringLiteral("态度"), 100, evaluation::ScoringMode::Direct,
                                QStringLiteral("100"));
    // The codes have the form "department post employee". P4 is unticked and must therefore be
    // missing both as an evaluee and as a peer of P3, although it belongs to the same department.
    const QList<Evaluee> evaluees = {{"D1 P1 9001", "a", "P1", true}, {"D1 P2 9002", "b", "P2", true},
                                     {"D2 P3 9003", "c", "P3", true}, {"D2 P4 9004", "d", "P4", false}};
    // With ownDept set, P1 and P2 score each other and P3 is left without a peer, because its one
    // colleague P4 is unticked. Without it, each ticked post is scored by the other two.
    const struct {
        bool ownDept;
        QMap<QString, QStringList> peers; // evaluee → peer posts
    } cases[] = {
        {false, {{"D1 P1 9001", {"P2", "P3"}}, {"D1 P2 9002", {"P1", "P3"}}, {"D2 P3 9003", {"P1", "P2"}}}},
        {true, {{"D1 P1 9001", {"P2"}}, {"D1 P2 9002", {"P1"}}, {"D2 P3 9003", {}}}},
    };
    for (const auto &c : cases) {
        // The sheets of the first case stay and the second build is a rerun on them, which adds
        // only missing rows. Without this delete, P3 would remain a peer of P1 from the first case
        // and the narrower rule would seem to fail.
        d.exec(QStringLiteral("DELETE FROM 考评打分表"));
        setGroups(item, 0, 0, 0, 30, 20, QString(), QString(), true, true, c.ownDept);
        RoundBuilder b(d, input(scheme, QStringLiteral("RB3"), Post, evaluees));
        ASSERT_TRUE(b.run());
        for (auto it = c.peers.cbegin(); it != c.peers.cend(); ++it) {
            QStringList got;
            for (const db::Row &r : d.query(QStringLiteral("SELECT 岗位编号 FROM 考评打分表 WHERE 考评对象编号 = ? AND 组别 = '互评'"
                                                           " ORDER BY 岗位编号"),
                                            {it.key()}))
                got << r.str(QStringLiteral("岗位编号"));
            EXPECT_EQ(got, it.value()) << it.key().toStdString() << c.ownDept;
            const auto self = d.queryOne(QStringLiteral("SELECT 部门编号, 岗位编号, 权重, 组别权重 FROM 考评打分表"
                                                        " WHERE 考评对象编号 = ? AND 组别 = '自评'"),
                                         {it.key()});
            ASSERT_TRUE(self);
            // The first two parts of the code are department and post, so "D1 P1 9001" must give a
            // self row for D1 and P1.
            EXPECT_EQ(self->str(QStringLiteral("部门编号")) + QLatin1Char(' ') + self->str(QStringLiteral("岗位编号")),
                      it.key().section(QLatin1Char(' '), 0, 1));
            EXPECT_EQ(self->toDouble(QStringLiteral("权重")), 20);
        }
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评表索引 WHERE 考评对象编号 = 'D2 P4 9004'")), 0);
        // The sheet stores the summary post given with the evaluee; the builder takes it from the
        // list it is handed.
        EXPECT_EQ(text(QStringLiteral("SELECT 考评小结岗位 FROM 考评表索引 WHERE 考评对象编号 = 'D1 P2 9002'")), QStringLiteral("P2"));
    }
}

// Supplier schemes: own-department and area scorers of both groups follow the
// departments that serve the supplier; no peer or self rows.
TEST_F(RoundBuilderTest, SupplierScorersFollowTheServingDepartments)
{
    // S1 is served by T1 and S2 by T2. A supplier has no department of its own, so this table
    // decides what "own department" and "area" mean for it.
    d.exec(QStringLiteral("INSERT INTO 供方对应部门 (供应商编号, 职能部门编号) VALUES ('S1', 'T1'), ('S2', 'T2')"));
    const qint64 scheme = addScheme(QStringLiteral("RB4"), QStringLiteral("供方测评"), Supplier);
    const qint64 item = addItem(scheme, QStringLiteral("01"), QStringLiteral("质量"), 100, evaluation::ScoringMode::Direct,
                                QStringLiteral("100"));
    // Peer and self are switched on with weight 10 each, yet no such rows are expected: a supplier
    // scheme ignores them. The independent group has weight 40 but no scorers, so it gives no rows
    // either.
    setGroups(item, 60, 0, 40, 10, 10, QStringLiteral("0|50|50"), QStringLiteral("0|50|50"), true, true);
    addScorer(item, QStringLiteral("上评"), QStringLiteral("T1"), QStringLiteral("UB1"), 30, QStringLiteral("B 本部门对象"));
    addScorer(item, QStringLiteral("下评"), QStringLiteral("T2"), QStringLiteral("LB2"), 30, QStringLiteral("B 本部门对象"));
    addScorer(item, QStringLiteral("上评"), QStringLiteral("Z"), QStringLiteral("UC"), 100, QStringLiteral("C 区域对象"),
              QStringLiteral("T2 部门T2"));
    RoundBuilder b(d, input(scheme, QStringLiteral("RB4"), Supplier, {{"S1", "甲", "", true}, {"S2", "乙", "", true}}));
    ASSERT_TRUE(b.run());
    using Rows = QMap<QString, QList<double>>;
    // UB1 is the only upper own-department scorer of S1, so its 30 is rescaled to 30 / 30 × 100 =
    // 100.
    EXPECT_EQ(rowsOf(QStringLiteral("S1"), QStringLiteral("01")), (Rows{{"UB1|上评|B 本部门对象", {100, 60, 50}}}));
    // LB2 gets its row although the lower group weighs 0, and keeps its 30 because lower weights
    // are not rescaled. UC reaches S2 through T2, which is in its area list.
    EXPECT_EQ(rowsOf(QStringLiteral("S2"), QStringLiteral("01")),
              (Rows{{"LB2|下评|B 本部门对象", {30, 0, 50}}, {"UC|上评|C 区域对象", {100, 60, 50}}}));
}

// A set-up the builder cannot read is refused before anything is written,
// naming the item; a blank or overlong round name is refused by its check.
TEST_F(RoundBuilderTest, UnreadableSetUpIsRefusedBeforeAnythingIsWritten)
{
    const struct {
        const char *what;
        std::function<void(qint64 scheme, qint64 item)> spoil;
        const char *message;
    } cases[] = {
        {"composition without C",
         [&](qint64, qint64 item) {
             // The composition has parts for A and B only, while the scorer below uses range C.
             // The refusal needs both: the missing part matters because a scorer relies on it.
             setGroups(item, 100, 0, 0, 0, 0, QStringLiteral("50|50"), QString());
             addScorer(item, QStringLiteral("上评"), QStringLiteral("Z"), QStringLiteral("UC"), 100, QStringLiteral("C 区域对象"),
                       QStringLiteral("A1 甲"));
         },
         "考评项目“01 服务”的上评权重组成中没有“C 区域对象”的权重，无法组织考评"},
        {"area entry without a blank",
         [&](qint64, qint64 item) {
             setGroups(item, 100, 0, 0, 0, 0, QStringLiteral("0|0|100"), QString());
             // The entry has no blank, so it cannot be split into a department number and a name.
             // The composition is complete here, which keeps this case apart from the one before.
             addScorer(item, QStringLiteral("上评"), QStringLiteral("Z"), QStringLiteral("UC"), 100, QStringLiteral("C 区域对象"),
                       QStringLiteral("A1"));
         },
         "考评项目“01 服务”的区域对象“A1”不是“部门编号 部门名称”，无法组织考评"},
        {"NULL group weight",
         [&](qint64, qint64 item) { d.exec(QStringLiteral("UPDATE 考评项目 SET 独评 = NULL WHERE 项目ID = ?"), {item}); },
         "考评项目“01 服务”的编号、名称、数据类型、数据名称、权重或组别权重未设置，无法组织考评"},
    };
    for (const auto &c : cases) {
        d.exec(QStringLiteral("DELETE FROM 考评项目"));
        d.exec(QStringLiteral("DELETE FROM 项目考评打分部门或岗位"));
        // The first two letters of the case name keep the scheme numbers apart: RFco, RFar and
        // RFNU.
        const qint64 scheme = addScheme(QStringLiteral("RF") + QString::fromUtf8(c.what).left(2), QStringLiteral("x"), Dept);
        const qint64 item = addItem(scheme, QStringLiteral("01"), QStringLiteral("服务"), 100, evaluation::ScoringMode::Direct,
                                    QStringLiteral("100"));
        c.spoil(scheme, item);
        RoundBuilder b(d, input(scheme, QStringLiteral("RF"), Dept, {{"A1", "甲", "", true}}));
        try {
            // run() has to leave by the exception. Coming back normally, with either result, is a
            // failure, and without the next line a missing refusal would go unnoticed.
            b.run();
            ADD_FAILURE() << c.what;
        } catch (const evaluation::Refused &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.what;
        }
        // An empty sheet index shows that the set-up was read before the first sheet was written.
        EXPECT_EQ(rows(QStringLiteral("考评表索引")), 0) << c.what;
    }

    // The evaluee code has just one part, where a post scheme uses "department post employee", and
    // the scheme has no items. Only the refusal is checked, not its wording.
    RoundBuilder post(d, input(addScheme(QStringLiteral("RF-P"), QStringLiteral("x"), Post), QStringLiteral("RF-P"), Post,
                               {{"D1", "甲", "", true}}));
    EXPECT_THROW(post.run(), evaluation::Refused);

    // An empty answer means that the name is accepted, any other text is the message for the user.
    // Quotes are ordinary characters in a name.
    EXPECT_EQ(CheckRoundName(QStringLiteral("   ")), QStringLiteral("请输入本次考评的名称"));
    EXPECT_FALSE(CheckRoundName(QString(5000, QLatin1Char('x'))).isEmpty());
    EXPECT_TRUE(CheckRoundName(QStringLiteral("O'Brien \"季度\"")).isEmpty());
}

// The period's objective values reach the round's objective items; two
// workstations building one round at once make one set of sheets, numbers,
// items and scoring rows.
TEST_F(RoundBuilderTest, ObjectiveValuesAndTwoWorkstationsBuildingOneRound)
{
    const qint64 scheme = addScheme(QStringLiteral("RB5"), QStringLiteral("部门考核"), Dept);
    const qint64 item = addItem(scheme, QStringLiteral("01"), QStringLiteral("服务"), 60, evaluation::ScoringMode::Direct,
                                QStringLiteral("100"));
    setGroups(item, 100, 0, 0, 0, 0, QStringLiteral("100|0|0"), QString());
    addScorer(item, QStringLiteral("上评"), QStringLiteral("Z1"), QStringLiteral("ZA"), 100, QStringLiteral("A 全部对象"));
    const qint64 objective = addItem(scheme, QStringLiteral("02"), QStringLiteral("收费率"), 40, evaluation::ScoringMode::Direct,
                                     QString(), evaluation::ObjectiveData);
    // Links the item to its collection by the number before the blank, K-000077. The item has no
    // scorers, so its value can come only from the collected data.
    d.exec(QStringLiteral("UPDATE 考评项目 SET 数据名称代号 = 'K-000077 收费率' WHERE 项目ID = ?"), {objective});
    // The value under "@" serves evaluees without one of their own. A has 95.5, so the 30 others
    // are expected to show 80.
    addCollection(QStringLiteral("K-000077"), first, last, {{"A", 95.5}, {"@", 80.0}});
    QList<Evaluee> evaluees;
    // Thirty evaluees, E00 to E29, and A make 31 sheets, which gives the two builds enough work to
    // overlap.
    for (int i = 0; i < 30; ++i)
        evaluees.append({QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("对象"), QString(), true});
    evaluees.append({"A", "甲", "", true});

    // Connections are opened one at a time under the mutex; the barrier then holds both threads
    // until each has a working connection, so that the builds start together.
    std::mutex open;
    std::barrier start(2);
    // Each thread writes its own element. QList<bool> stores whole bools, unlike
    // std::vector<bool>, and no copy of the list exists that would make the access detach. The
    // results are read after both joins.
    QList<bool> built(2);
    auto build = [&](int i) {
        const QString name = QStringLiteral("build%1").arg(i);
        db::Db mine;
        {
            std::lock_guard lock(open);
            mine = tdb.openSecond(name);
            // An empty transaction proves the connection and gets the work of a first transaction
            // out of the way before the barrier.
            mine.transaction([] {});
        }
        start.arrive_and_wait();
        RoundBuilder b(mine, input(scheme, QStringLiteral("RB5"), Dept, evaluees));
        built[i] = b.run();
        // Closed in the thread that opened it, because Qt ties a database connection to its
        // thread.
        QSqlDatabase::database(name).close();
    };
    std::thread t1(build, 0);
    std::thread t2(build, 1);
    t1.join();
    t2.join();
    // Both builds report success: the one that finds the round already there behaves like a rerun.
    EXPECT_TRUE(built[0] && built[1]);
    EXPECT_EQ(rows(QStringLiteral("考评表索引")), 31);
    // 31 different numbers show that the two builds did not hand out one serial twice. The item
    // table holds 31 × 2 = 62 rows, the scoring table 31, since only item 01 has a scorer.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT 考评表编号) FROM 考评表索引")), 31);
    EXPECT_EQ(rows(QStringLiteral("考评表")), 62);
    EXPECT_EQ(rows(QStringLiteral("考评打分表")), 31);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评表 WHERE 数据类型 = '客观数据' AND 分值 = 80")), 30);
    EXPECT_DOUBLE_EQ(d.scalar(QStringLiteral("SELECT t.考评数据 FROM 考评表 t JOIN 考评表索引 s ON s.考评表ID = t.考评表索引ID"
                                             " WHERE s.考评对象编号 = 'A' AND t.项目编号 = '02'"))
                         .toDouble(),
                     95.5);
}

// The single lookups of the steps: next serial, head post, serving
// departments and the upper own-department rescaling of one sheet item.
TEST_F(RoundBuilderTest, SingleStepLookups)
{
    addDeptPost(QStringLiteral("T1"), QStringLiteral("TH9"), QStringLiteral("9001"), true);
    addDeptPost(QStringLiteral("T1"), QStringLiteral("TH1"), QStringLiteral("9002"), true);
    // T1 has two head posts. TH1 is returned although TH9 was entered first, so the order of entry
    // does not decide. An unknown department gives an empty text.
    EXPECT_EQ(DepartmentHeadPost(d, QStringLiteral("T1")), QStringLiteral("TH1"));
    EXPECT_EQ(DepartmentHeadPost(d, QStringLiteral("T0")), QString());
    d.exec(QStringLiteral("INSERT INTO 供方对应部门 (供应商编号, 职能部门编号) VALUES ('S1', 'T2'), ('S1', 'T1')"));
    // The departments come back as entered, T2 before T1, and not sorted.
    EXPECT_EQ(ServingDepartments(d, QStringLiteral("S1")), (QStringList{"T2", "T1"}));

    const qint64 scheme = addScheme(QStringLiteral("RB6"), QStringLiteral("x"), Dept);
    // The series starts at 0 and goes on from the largest serial, not from the number of sheets:
    // one sheet with serial 4 gives 5.
    EXPECT_EQ(NextSheetSerial(d, scheme), 0);
    const qint64 sheet = addSheet(scheme, QStringLiteral("T1"), QStringLiteral("r"), 4);
    EXPECT_EQ(NextSheetSerial(d, scheme), 5);
    const qint64 item = addSheetItem(sheet, QStringLiteral("01"));
    // Two weights of 40 become 50 each and a single 30 becomes 100. A sum of 0 cannot be divided
    // by, so those weights stay 0.
    const struct {
        QList<double> weights;
        QList<double> rescaled;
    } cases[] = {{{40, 40}, {50, 50}}, {{30}, {100}}, {{0, 0}, {0, 0}}, {{1, 1, 1}, {100.0 / 3, 100.0 / 3, 100.0 / 3}}};
    for (const auto &c : cases) {
        d.exec(QStringLiteral("DELETE FROM 考评打分表"));
        QList<qint64> ids;
        int n = 0;
        for (double w : c.weights)
            ids.append(addScoringRow(item, sheet, QStringLiteral("B%1").arg(++n), QStringLiteral("上评"), QVariant(), w, 60, 30,
                                     false, QStringLiteral("B 本部门对象")));
        // A lower row of the same range on the same item. It must still weigh 40 afterwards, which
        // shows that the rescaling picks its rows by group as well as by range.
        const qint64 lower = addScoringRow(item, sheet, QStringLiteral("L"), QStringLiteral("下评"), QVariant(), 40, 60, 30, false,
                                           QStringLiteral("B 本部门对象"));
        RescaleOwnDepartmentWeights(d, item);
        for (int i = 0; i < ids.size(); ++i)
            EXPECT_NEAR(d.scalar(QStringLiteral("SELECT 权重 FROM 考评打分表 WHERE 打分表ID = ?"), {ids[i]}).toDouble(), c.rescaled[i], 1e-9);
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT 权重 FROM 考评打分表 WHERE 打分表ID = ?"), {lower}).toDouble(), 40);
    }
}

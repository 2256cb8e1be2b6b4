// Editing a contract's record path without a window.
#include "contract_fixture.h"

#include "contracts/contract_paths.h"

using namespace contracts;
using contracttest::PathStep;

namespace {

// Changes stored paths through AddPathStep, DeletePathStep and MovePathStep and compares them as
// short texts such as "A@1 C@2". A path row says who is to be asked, a routing row that the step
// has actually been sent out. Many of the rules tested here depend on how the two stand to each
// other.
class PathTest : public contracttest::ContractTest {
protected:
    // "post@step" of the stored path, in step order.
    QStringList path(const QString &no) const
    {
        QStringList out;
        // Single-stage steps share the number 0, so the ID is needed as a second key to keep them
        // in the order they were added.
        d.forEach(QStringLiteral("SELECT 岗位编号, 环节序号 FROM 合同实际流转路径设置 WHERE 合同编号 = ? ORDER BY 环节序号, ID"), {no},
                  [&](const db::Row &r) {
                      out << r.str(QStringLiteral("岗位编号")) + QLatin1Char('@') + r.str(QStringLiteral("环节序号"));
                  });
        return out;
    }
    // The post is enough to find a step, since the paths built here hold no post twice.
    qint64 idOf(const QString &no, const QString &post) const
    {
        return d.scalar(QStringLiteral("SELECT ID FROM 合同实际流转路径设置 WHERE 合同编号 = ? AND 岗位编号 = ?"), {no, post})
            .toLongLong();
    }
    // A multi-stage path of posts A, C, D, E with `routed` leading steps routed.
    void fourSteps(const QString &no, int routed)
    {
        addContract(no);
        const QList<PathStep> steps = {{QStringLiteral("D1"), QStringLiteral("A")},
                                       {QStringLiteral("D2"), QStringLiteral("C")},
                                       {QStringLiteral("D3"), QStringLiteral("D")},
                                       {QStringLiteral("D4"), QStringLiteral("E")}};
        int n = 0;
        for (const PathStep &s : steps) {
            ++n;
            // Written directly instead of through AddPathStep, so that a case can choose freely
            // how many steps are routed. The last zero marks the path as multi-stage, and the
            // steps are numbered from 1.
            d.exec(QStringLiteral("INSERT INTO 合同实际流转路径设置 (合同编号, 环节序号, 部门编号, 岗位编号, 决策权, 单级流转)"
                                  " VALUES (?, ?, ?, ?, 0, 0)"),
                   {no, n, s.dept, s.post});
            // With `routed` at 1 only step 1 gets a routing row. With 0 the path exists but
            // nothing has been sent out.
            if (n <= routed)
                addRouting(no, n, s);
        }
    }
};

TEST_F(PathTest, AddingChecksTheDepartmentAndPostAndNumbersTheNewStepLast)
{
    addContract(QStringLiteral("HT-1"));
    // The inputs have the form of list entries, a code and a name with a blank between them. The
    // post must exist and also belong to the chosen department.
    const struct {
        const char *dept, *post, *message;
    } refused[] = {
        {"", "A 甲岗", "请选择部门！"},
        {"  ", "A", "请选择部门！"},
        {"D1 一部", "", "请选择岗位！"},
        {"D1 一部", "C 丙岗", "请选择岗位！"}, // C belongs to D2
        {"D1 一部", "Z", "请选择岗位！"},
    };
    for (const auto &c : refused)
        EXPECT_EQ(AddPathStep(d, QStringLiteral("HT-1"), QString::fromUtf8(c.dept), QString::fromUtf8(c.post), false, false).message,
                  QString::fromUtf8(c.message))
            << c.dept << c.post;
    // A code typed without a blank is taken whole.
    EXPECT_TRUE(AddPathStep(d, QStringLiteral("HT-1"), QStringLiteral("D1"), QStringLiteral("A"), true, false).done);
    EXPECT_TRUE(AddPathStep(d, QStringLiteral("HT-1"), QStringLiteral("D2 二部"), QStringLiteral("C 丙岗"), false, false).done);
    // The same post was added above as the bare code "A" and comes back as "A 甲岗". It is still
    // recognised, because the code is what counts.
    EXPECT_EQ(AddPathStep(d, QStringLiteral("HT-1"), QStringLiteral("D1 一部"), QStringLiteral("A 甲岗"), false, false).message,
              QStringLiteral("此岗位信息已存在！"));
    // The refused attempts used up no number: the two accepted steps are 1 and 2.
    EXPECT_EQ(path(QStringLiteral("HT-1")), (QStringList{QStringLiteral("A@1"), QStringLiteral("C@2")}));
    EXPECT_EQ(stepCount(QStringLiteral("HT-1")), 0); // multi-stage: no routing step yet
    EXPECT_EQ(DepartmentPostItems(d, QStringLiteral("D1")), (QStringList{QStringLiteral("A 甲岗"), QStringLiteral("B 乙岗")}));
}

TEST_F(PathTest, SingleStageStepsAreRoutedAtOnceAndOnlyPendingOnesDeleted)
{
    addContract(QStringLiteral("HT-1"));
    // C alone is given the decision right, so that its way into the worklist can be followed
    // below.
    for (const auto &[dept, post] : QList<std::pair<QString, QString>>{{QStringLiteral("D1"), QStringLiteral("A")},
                                                                        {QStringLiteral("D2"), QStringLiteral("C")}})
        ASSERT_TRUE(AddPathStep(d, QStringLiteral("HT-1"), dept, post, post == QStringLiteral("C"), true).done);
    // Single-stage steps have no order among themselves and carry the number 0.
    EXPECT_EQ(path(QStringLiteral("HT-1")), (QStringList{QStringLiteral("A@0"), QStringLiteral("C@0")}));
    EXPECT_EQ(waitingCount(QStringLiteral("HT-1")), 2);
    EXPECT_EQ(PendingContracts(d, QStringLiteral("D2"), QStringLiteral("C")).value(0).decisionRight, true);
    ASSERT_TRUE(Decide(d, QStringLiteral("HT-1"), actor(QStringLiteral("D1"), QStringLiteral("A")), true, QString(), now).done);
    // A decided post is kept with its decision; a pending one goes with its step.
    EXPECT_EQ(DeletePathStep(d, QStringLiteral("HT-1"), idOf(QStringLiteral("HT-1"), QStringLiteral("A"))).message,
              QStringLiteral("已经流转不能删除！"));
    EXPECT_TRUE(DeletePathStep(d, QStringLiteral("HT-1"), idOf(QStringLiteral("HT-1"), QStringLiteral("C"))).done);
    EXPECT_EQ(path(QStringLiteral("HT-1")), QStringList{QStringLiteral("A@0")});
    // Deleting C took its routing row along. The row of A remains, and as it is decided, nothing
    // is left waiting.
    EXPECT_EQ(stepCount(QStringLiteral("HT-1")), 1);
    EXPECT_EQ(waitingCount(QStringLiteral("HT-1")), 0);
    EXPECT_FALSE(MovePathStep(d, QStringLiteral("HT-1"), idOf(QStringLiteral("HT-1"), QStringLiteral("A")), true).done);
}

TEST_F(PathTest, DeletingAMultiStageStepRenumbersTheRestUnlessItIsRouted)
{
    fourSteps(QStringLiteral("HT-0"), 0);
    EXPECT_EQ(RoutedCount(d, QStringLiteral("HT-0")), 0);
    // Removing step 2 closes the gap: D goes from 3 to 2 and E from 4 to 3.
    ASSERT_TRUE(DeletePathStep(d, QStringLiteral("HT-0"), idOf(QStringLiteral("HT-0"), QStringLiteral("C"))).done);
    EXPECT_EQ(path(QStringLiteral("HT-0")), (QStringList{QStringLiteral("A@1"), QStringLiteral("D@2"), QStringLiteral("E@3")}));

    fourSteps(QStringLiteral("HT-4"), 4);
    EXPECT_EQ(RoutedCount(d, QStringLiteral("HT-4")), 4);
    // The first and the last step are tried, so a refusal that guards only one end of the path
    // would be noticed.
    for (const QString &post : {QStringLiteral("A"), QStringLiteral("E")})
        EXPECT_EQ(DeletePathStep(d, QStringLiteral("HT-4"), idOf(QStringLiteral("HT-4"), post)).message,
                  QStringLiteral("已经流转不能删除！"));
    EXPECT_EQ(path(QStringLiteral("HT-4")).size(), 4);
    // Deleted elsewhere meanwhile.
    EXPECT_EQ(DeletePathStep(d, QStringLiteral("HT-0"), 999999).message, PathChangedText());
}

TEST_F(PathTest, MovesSwapAdjacentStepsOutsideTheRoutedOnes)
{
    // An empty message means the move counts as done, even when the step stays where it is. The
    // target is the number the step has afterwards: D moved up from 3 gives 2, while A moved up
    // from 1 stays at 1. In the refused rows the target is a filler.
    const struct {
        int routed;
        const char *post;
        bool up;
        const char *message;
        int target;
        const char *after;
    } cases[] = {
        {0, "D", true, "", 2, "A@1 D@2 C@3 E@4"},
        {0, "A", true, "", 1, "A@1 C@2 D@3 E@4"},   // already first: nothing written
        {0, "E", false, "", 4, "A@1 C@2 D@3 E@4"},  // already last
        {0, "C", false, "", 3, "A@1 D@2 C@3 E@4"},
        {1, "C", true, "", 2, "A@1 C@2 D@3 E@4"},   // cannot pass a routed step
        {1, "A", false, "已经流转不能改变环节序号！", 0, "A@1 C@2 D@3 E@4"},
        {4, "E", true, "已经流转不能改变环节序号！", 0, "A@1 C@2 D@3 E@4"},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString no = QStringLiteral("HT-V%1").arg(++n);
        fourSteps(no, c.routed);
        const PathChange r = MovePathStep(d, no, idOf(no, QString::fromUtf8(c.post)), c.up);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << n;
        // A refused move has no target worth comparing, so the number is checked only after
        // success.
        if (r.done) {
            EXPECT_EQ(r.targetStep, c.target) << n;
        }
        EXPECT_EQ(path(no).join(QLatin1Char(' ')), QString::fromUtf8(c.after)) << n;
    }
}

TEST_F(PathTest, AFailureMidChangeWritesNothing)
{
    fourSteps(QStringLiteral("HT-1"), 0);
    addContract(QStringLiteral("HT-2"));
    // The failing statement runs inside the change and raises db::Error there. What the change had
    // already written must then be rolled back.
    SetPathChangeHook([&] { d.exec(QStringLiteral("INSERT INTO no_such_table VALUES (1)")); });
    EXPECT_THROW(MovePathStep(d, QStringLiteral("HT-1"), idOf(QStringLiteral("HT-1"), QStringLiteral("D")), true), db::Error);
    EXPECT_THROW(DeletePathStep(d, QStringLiteral("HT-1"), idOf(QStringLiteral("HT-1"), QStringLiteral("C"))), db::Error);
    // Added as a single-stage step, which would write a path row and a routing row. Both are
    // checked to be absent below.
    EXPECT_THROW(AddPathStep(d, QStringLiteral("HT-2"), QStringLiteral("D1"), QStringLiteral("A"), false, true), db::Error);
    // The hook holds a reference to this fixture and must be cleared before the fixture goes away.
    SetPathChangeHook({});
    EXPECT_EQ(path(QStringLiteral("HT-1")).join(QLatin1Char(' ')), QStringLiteral("A@1 C@2 D@3 E@4"));
    EXPECT_TRUE(path(QStringLiteral("HT-2")).isEmpty());
    EXPECT_EQ(stepCount(QStringLiteral("HT-2")), 0);
}

} // namespace

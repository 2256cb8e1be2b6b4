// The planned path edits and the cards of the path grid, without a window.
#include "paths_fixture.h"

#include "documents/paths/planned_path.h"

using namespace documents::paths;

namespace {

// Builds every text of a step from one short post code, so posts() alone is enough to tell steps
// apart. The 顺序 is left unset here; a step gets its number only from the path edits.
PlannedStep step(const QString &post, const QString &holder = QString())
{
    PlannedStep s;
    s.部门 = QStringLiteral("D") + post;
    s.职能部门名称 = QStringLiteral("部门") + post;
    s.岗位 = post;
    s.岗位名称 = QStringLiteral("岗位") + post;
    s.姓名 = holder;
    return s;
}

// Owns the list and the flag that the functions under test edit. ref() hands both over together,
// and edits made through it show up in steps and has, so a ref must not outlive its Path.
struct Path {
    QList<PlannedStep> steps;
    bool has = false;
    PlannedPathRef ref() { return {steps, has}; }
    explicit Path(int n, bool single = false)
    {
        for (int i = 1; i <= n; ++i)
            steps << step(QString::number(i));
        // Numbers the fresh steps, which step() leaves without one: 1 to n, or "0" for each when
        // single is set.
        Renumber(ref(), single);
    }
    QString posts() const
    {
        QStringList out;
        for (const auto &s : steps)
            out << s.岗位;
        return out.join(u',');
    }
    // Read next to posts(): one shows which step stands where, the other that the numbers were
    // brought back in line after an edit.
    QString numbers() const
    {
        QStringList out;
        for (const auto &s : steps)
            out << s.顺序;
        return out.join(u',');
    }
};

} // namespace

TEST(PlannedPath, DesignatedStepsGoWhereTheirNumberSays)
{
    struct Case {
        int steps;
        qint64 number;
        int position; // -1: appended without a question
        const char *order;
    };
    // The number counts from 1 and the position from 0. Number 2 on three steps gives position 1,
    // so X lands before the old second step: "1,X,2,3". Number 4 lies past the end and gives -1,
    // as does 1000000000000, which fits a qint64 but not a 32-bit int.
    const Case cases[] = {
        {3, 2, 1, "1,X,2,3"}, {3, 1, 0, "X,1,2,3"}, {3, 3, 2, "1,2,X,3"},
        {3, 4, -1, "1,2,3,X"}, {3, 1000000000000, -1, "1,2,3,X"}, {0, 5, -1, "X"},
    };
    for (const Case &c : cases) {
        Path p(c.steps);
        const int pos = InsertPosition(p.ref(), c.number);
        EXPECT_EQ(pos, c.position) << c.steps << " steps, number " << c.number;
        // The position goes in unchecked, so -1 has to mean "append" to InsertStep as well.
        InsertStep(p.ref(), step(QStringLiteral("X")), pos, false);
        EXPECT_EQ(p.posts(), QString::fromUtf8(c.order));
        QStringList expected;
        // After one insertion the numbers must run from 1 to steps + 1 without gap or repeat,
        // wherever X went and however large the typed number was.
        for (int i = 1; i <= c.steps + 1; ++i)
            expected << QString::number(i);
        EXPECT_EQ(p.numbers(), expected.join(u','));
        EXPECT_TRUE(p.has);
    }
    // The proposal follows the path: "4" on three steps, "5" after one more,
    // "1" on an empty path, "0" in parallel routing.
    Path p(3);
    EXPECT_EQ(ProposedStepNumber(p.ref(), false), QStringLiteral("4"));
    InsertStep(p.ref(), step(QStringLiteral("X")), 1, false);
    EXPECT_EQ(ProposedStepNumber(p.ref(), false), QStringLiteral("5"));
    EXPECT_EQ(ProposedStepNumber(p.ref(), true), QStringLiteral("0"));
    Path empty(0);
    EXPECT_EQ(ProposedStepNumber(empty.ref(), false), QStringLiteral("1"));
}

TEST(PlannedPath, StepNumbersAreWholeNumbersFromOne)
{
    const QList<QPair<QString, qint64>> good = {{"1", 1}, {" 3 ", 3}, {"1000000000000", 1000000000000}};
    for (const auto &[text, value] : good)
        EXPECT_EQ(ParseStepNumber(text), std::optional<qint64>(value)) << text.toStdString();
    // The "３" is a full-width digit, which is why the texts go through fromUtf8. The last text has
    // twenty digits and overflows a qint64, whose largest value has nineteen.
    for (const char *bad : {"abc", "0", "-1", "2.5", "", " ", "1e3", "３", "99999999999999999999"})
        EXPECT_FALSE(ParseStepNumber(QString::fromUtf8(bad)).has_value()) << bad;
    EXPECT_EQ(StepRangeRefusal(5), QStringLiteral("流转环节号只能在1 到 5范围内，请核对流转环节号"));
}

TEST(PlannedPath, ChangeMovesTheStepAndKeepsOneRecipient)
{
    struct Case {
        int from, target;
        const char *order;
    };
    // from is an index counted from 0, target a step number counted from 1 in the finished path.
    // {1, 4} takes out step 2 and makes it the fourth: "1,3,4,2,5". {3, 2} moves step 4 up to
    // second place. {2, 3} names the step's own number, so nothing moves.
    const Case cases[] = {{3, 2, "1,4,2,3,5"}, {1, 4, "1,3,4,2,5"}, {0, 5, "2,3,4,5,1"}, {4, 1, "5,1,2,3,4"}, {2, 3, "1,2,3,4,5"}};
    for (const Case &c : cases) {
        Path p(5);
        StepChange ch;
        // ChangeStep replaces the whole post, so a pure move must hand the step's own post back
        // in.
        ch.post = p.steps[c.from];
        ch.needsReply = true;
        ChangeStep(p.ref(), c.from, ch, c.target, false);
        EXPECT_EQ(p.posts(), QString::fromUtf8(c.order)) << c.from << "→" << c.target;
        EXPECT_EQ(p.numbers(), QStringLiteral("1,2,3,4,5"));
    }

    // The change takes the picked post whole and flags; the head flag stays.
    Path p(3);
    p.steps[0].部门主管审批 = 1;
    StepChange ch;
    ch.post = step(QStringLiteral("N"), QStringLiteral("新人"));
    ch.post.英文名 = QStringLiteral("New One");
    ch.showAsRecipient = true;
    // Target 0 is no step number and leaves the step where it is.
    ChangeStep(p.ref(), 0, ch, 0, false);
    EXPECT_EQ(p.steps[0].岗位, QStringLiteral("N"));
    EXPECT_EQ(p.steps[0].姓名, QStringLiteral("新人"));
    EXPECT_EQ(p.steps[0].英文名, QStringLiteral("New One"));
    EXPECT_EQ(p.steps[0].部门主管审批, 1);
    EXPECT_EQ(p.steps[0].是否主送, 0);
    EXPECT_EQ(p.steps[0].显示收件人, 1);
    // Marking a second step takes the mark from the first.
    ch.post = p.steps[2];
    // ch still carries showAsRecipient from the change above; only the post is new.
    ChangeStep(p.ref(), 2, ch, 0, false);
    EXPECT_EQ(p.steps[0].显示收件人, 0);
    EXPECT_EQ(p.steps[2].显示收件人, 1);
    // Clearing it on a step that does not carry it leaves the other alone.
    ch.post = p.steps[1];
    ch.showAsRecipient = false;
    ChangeStep(p.ref(), 1, ch, 0, false);
    EXPECT_EQ(p.steps[2].显示收件人, 1);
}

TEST(PlannedPath, DeletingRenumbersAndTheLastStepEmptiesThePath)
{
    Path p(3);
    RemoveStep(p.ref(), 1, false);
    EXPECT_EQ(p.posts(), QStringLiteral("1,3"));
    EXPECT_EQ(p.numbers(), QStringLiteral("1,2"));
    RemoveStep(p.ref(), 0, false);
    // Indexes close up after each removal: the first call at 0 takes post 1, the second takes post
    // 3.
    RemoveStep(p.ref(), 0, false);
    EXPECT_FALSE(p.has);
    EXPECT_TRUE(p.steps.isEmpty());
    RemoveStep(p.ref(), 0, false); // nothing left: nothing happens
    EXPECT_FALSE(p.has);
}

TEST(PlannedPath, ModeSwitchRenumbersAndCustomPathsAppendOrOverwrite)
{
    Path p(3, true);
    EXPECT_EQ(p.numbers(), QStringLiteral("0,0,0"));
    Renumber(p.ref(), false);
    EXPECT_EQ(p.numbers(), QStringLiteral("1,2,3"));

    const QList<PlannedStep> custom = {step(QStringLiteral("A")), step(QStringLiteral("B"))};
    AddSteps(p.ref(), custom, false, false);
    EXPECT_EQ(p.posts(), QStringLiteral("1,2,3,A,B"));
    EXPECT_EQ(p.numbers(), QStringLiteral("1,2,3,4,5"));
    EXPECT_EQ(p.steps[4].是否主送, 1);
    // The third argument replaces the old steps instead of appending, and numbering starts again
    // from 1.
    AddSteps(p.ref(), custom, true, false);
    EXPECT_EQ(p.posts(), QStringLiteral("A,B"));
    EXPECT_EQ(p.numbers(), QStringLiteral("1,2"));

    SetAllReply(p.ref(), false);
    EXPECT_EQ(p.steps[0].是否主送 + p.steps[1].是否主送, 0);
}

TEST(PlannedPath, FindTakesTheFirstStepMatchingEveryText)
{
    Path p(0);
    // Assigning the list directly bypasses the path edits, so the steps need the Renumber that
    // follows.
    p.steps = {step(QStringLiteral("1"), QStringLiteral("张三")), step(QStringLiteral("2"), QStringLiteral("李四")),
               step(QStringLiteral("3"), QStringLiteral("张四"))};
    Renumber(p.ref(), false);
    // Matching is by part of the text: "四" occurs in 李四 and 张四, and the earlier index wins.
    EXPECT_EQ(FindStep(p.ref(), {}, {}, QStringLiteral("四")), 1);
    EXPECT_EQ(FindStep(p.ref(), {}, {}, QStringLiteral("张")), 0);
    EXPECT_EQ(FindStep(p.ref(), QStringLiteral("部门3"), QStringLiteral("岗位"), {}), 2);
    // 部门3 and 岗位1 both exist, but on different steps; all given texts must match the same one.
    EXPECT_EQ(FindStep(p.ref(), QStringLiteral("部门3"), QStringLiteral("岗位1"), {}), -1);
    // With no text at all the answer is -1, although empty texts are ignored when another one is
    // given.
    EXPECT_EQ(FindStep(p.ref(), {}, {}, {}), -1);
}

TEST(PlannedPath, CardsByModeFlagsAndPlace)
{
    struct Case {
        bool single, last, recipient;
        int picture;
    };
    // The picture adds 1 for the last step and 2 for the recipient. In single mode each step
    // counts as last, so {true, false, true} gives 1 + 2 = 3.
    const Case cases[] = {{false, false, false, 0}, {false, true, false, 1}, {false, false, true, 2},
                          {false, true, true, 3},   {true, false, false, 1}, {true, false, true, 3}};
    for (const Case &c : cases)
        EXPECT_EQ(CardPicture(c.single, c.last, c.recipient), c.picture) << c.single << c.last << c.recipient;

    PlannedStep s = step(QStringLiteral("7"), QStringLiteral("王五"));
    s.是否主送 = 1;
    // The "[ 3 ]" comes from index 2 plus one, as this step never got a 顺序. The number line drops
    // out when the third argument is true, and the last argument chooses between approval and
    // reply wording.
    EXPECT_EQ(CardText(s, 2, false, true),
              QStringLiteral("    [ 3 ]\r\n    部门7\r\n    岗位7\r\n    王五\r\n    审批环节"));
    s.是否主送 = 0;
    EXPECT_EQ(CardText(s, 2, true, false), QStringLiteral("    部门7\r\n    岗位7\r\n    王五\r\n    不需回复"));
    EXPECT_EQ(StepLabel(false, true), QStringLiteral("非审批环节"));
    EXPECT_EQ(StepLabel(true, false), QStringLiteral("需回复"));

    EXPECT_EQ(CardColumns(0), 1);
    EXPECT_EQ(CardColumns(2294), 1);
    // 2295 * 3 + 10 is 6895, room for three whole cards of 2295; the rest is ignored. Widths below
    // one card still give one column, never zero.
    EXPECT_EQ(CardColumns(2295 * 3 + 10), 3);
}

// A post taken as a step keeps names with blanks and "[" whole.
TEST_F(CustomPaths, PostStepKeepsWholeNames)
{
    const auto s = PostStep(db, QStringLiteral("P1"));
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->职能部门名称, QStringLiteral("总经理 办公室"));
    EXPECT_EQ(s->岗位名称, QStringLiteral("主任 [兼]"));
    EXPECT_EQ(s->姓名, QStringLiteral("张伟"));
    EXPECT_EQ(s->英文名, QStringLiteral("Zhang Wei"));
    EXPECT_FALSE(PostStep(db, QStringLiteral("NOPE")).has_value());

    // A custom path's steps become planned steps needing a reply.
    const qint64 id = CreatePath(db, QStringLiteral("1001"), QStringLiteral("p"), true).id;
    // P2 goes in before P1 so that the result shows the order of appending, not that of the post
    // codes.
    AppendStep(db, id, *PostAsStep(db, QStringLiteral("P2")));
    AppendStep(db, id, *PostAsStep(db, QStringLiteral("P1")));
    const QList<PlannedStep> steps = CustomPathSteps(db, id);
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps[0].岗位, QStringLiteral("P2"));
    EXPECT_EQ(steps[1].岗位名称, QStringLiteral("主任 [兼]"));
    EXPECT_EQ(steps[1].是否主送, 1);
}

// The posts a routing tree offers, read for several departments at once.
TEST_F(CustomPaths, RoutingPostsOfSeveralDepartments)
{
    // The order matters: the UPDATE gives C1 to the posts already there and must run before P4 is
    // inserted, or P4 would lose its C9 and be listed. P6 has an offered category and no end date,
    // so only its holder 1003, with a NULL post number, keeps it out.
    db.batch({
        QStringLiteral("INSERT INTO 岗位类别 (岗位类别编号, 岗位类别名称, 非阅处对象) VALUES ('C1', '管理', 0)"),
        QStringLiteral("INSERT INTO 岗位类别 (岗位类别编号, 岗位类别名称, 非阅处对象) VALUES ('C9', '后勤', 1)"),
        QStringLiteral("UPDATE 岗位信息new SET 岗位类别代号 = 'C1'"),
        QStringLiteral("INSERT INTO 员工档案 (工号, 姓名, 英文名, 岗位编号) VALUES ('1003', '赵六', NULL, NULL)"),
        QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 岗位类别代号) VALUES ('P4', '司机', '11', '1001', 'C9')"),
        QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 岗位类别代号, 终止日期) VALUES ('P5', '旧岗', '11', '1001', 'C1', '2020-01-01')"),
        QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 岗位类别代号) VALUES ('P6', '助理', '11', '1003', 'C1')"),
    });
    // Listed: held posts whose holder has a post number. Not listed: the
    // vacant P3, a category never offered (P4), an ended post (P5), a
    // holder without post number (P6).
    QStringList got;
    for (const RoutingPost &p : RoutingPostsOf(db, {QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("99")}))
        got << p.dept + QLatin1Char(':') + p.nodeText() + QLatin1Char(':') + p.english;
    // Department 99 adds no entry. The second entry ends in a colon because 王芳 has no English
    // name.
    EXPECT_EQ(got, QStringList({QStringLiteral("10:P1 主任 [兼] [张伟]:Zhang Wei"), QStringLiteral("11:P2 会计 [王芳]:")}));
    // The post P1 itself stays unended, so the empty result can only come from the department's
    // end date.
    db.exec(QStringLiteral("UPDATE 职能部门new SET 终止日期 = '2021-01-01' WHERE 职能部门编号 = '10'"));
    EXPECT_EQ(RoutingPostsOf(db, {QStringLiteral("10")}).size(), 0) << "an ended department lists nothing";
}

// Sign-report approval without a window: the worklist, the buttons a step
// offers, and the decisions with the path rule.
#include "../signreport_fixture.h"

#include "signreports/approval/approval.h"
#include "signreports/routing.h"

#include <QSqlError>
#include <atomic>

using namespace signreports;
using namespace signreports::approval;

namespace {

// Checks the approval functions against a real database. The fixture adds two estates and two
// approval paths; submitted() and routing() then insert a report and its steps by plain SQL, so a
// test can set up states that the approval code would not produce itself. Tests pass the returned
// step ID to Agree, Disagree or StepButtons, and read the effect back from the tables through
// steps() and outcome() rather than trusting the returned result alone. A report is tied to its
// steps by its number, and to its path by its kind.
class ApprovalTest : public SignReportTest {
protected:
    void SetUp() override
    {
        SignReportTest::SetUp();
        d.exec(QStringLiteral("INSERT INTO 设置管理处 (GYD_DH, GYD_Name) VALUES ('A1', ?), ('B2', ?)"),
               {U("翠湖苑"), U("丽景湾")});
        // A reduction path numbered from 3 (posts P3, then P5), and the
        // fee-standard adjustment path of kind 收费标准调整签报.
        path("JM1", "减免签报", kToday.addYears(-1));
        // The gap between 3 and 5 matters: the following step has to be found as the next one
        // present in the path, not by adding one.
        step("JM1", "D1", "P3", 3);
        step("JM1", "D1", "P5", 5);
        path("TZ1", "收费标准调整签报", kToday.addYears(-1));
        step("TZ1", "D1", "P3", 1);
        // The second step belongs to another department, so the search for a following step must
        // not stay within D1.
        step("TZ1", "D2", "P7", 2);
    }
    void path(const char *code, const char *kind, QDate from, QDate to = {})
    {
        // The kind goes into both the category and the type name. An invalid end date is stored as
        // NULL, which leaves the path open-ended.
        d.exec(QStringLiteral("INSERT INTO 签报流程 (流程代号, 签报类别, 签报类型名称, 部门类别, 设置日期, 终止日期)"
                              " VALUES (?, ?, ?, '03', ?, ?)"),
               {U(code), U(kind), U(kind), from, to.isValid() ? QVariant(to) : QVariant(QMetaType::fromType<QDate>())});
    }
    void step(const char *code, const char *dept, const char *post, int order)
    {
        d.exec(QStringLiteral("INSERT INTO 签报流程设置 (流程代号, 部门编号, 岗位编号, 顺序) VALUES (?, ?, ?, ?)"),
               {U(code), U(dept), U(post), order});
    }
    // A submitted report of estate `estate`.
    QString submitted(const char *number, const char *kind = "减免签报", const char *estate = "A1",
                      const char *title = "标题")
    {
        Report r;
        r.number = U(number);
        // The counter gives every report of a test its own serial.
        r.serial = QString::number(++m_serial);
        r.type = U(kind);
        r.title = U(title);
        r.submitted = kToday;
        report(r);
        // The estate is set by a second statement, after the report row exists. ZZ, which has no
        // row in 设置管理处, is accepted here, and the worklist test uses that.
        d.exec(QStringLiteral("UPDATE 签报情况表 SET 管理处 = ? WHERE 文号字 = ?"), {U(estate), r.number});
        return r.number;
    }
    // A routing step; auxiliary -1 leaves 附加流程 NULL.
    qint64 routing(const QString &number, const char *post, int order, int flowOrder, int auxiliary = 0,
                   QDate decided = {}, int agreed = 1)
    {
        // A step without a decision date gets NULL for both the date and 同意, whatever `agreed`
        // says; that is the pending state. 附加流程 0 and NULL both mark a main step, 1 an auxiliary
        // one. Returns the new row's ID.
        return d.insert(QStringLiteral("INSERT INTO 签报流转情况表 (签报文号, 部门编号, 岗位编号, 顺序, 流程序, 附加流程, 日期, 同意)"
                                       " VALUES (?, 'D1', ?, ?, ?, ?, ?, ?)"),
                        {number, U(post), order, flowOrder,
                         auxiliary < 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(auxiliary),
                         decided.isValid() ? QVariant(decided) : QVariant(QMetaType::fromType<QDate>()),
                         decided.isValid() ? QVariant(agreed) : QVariant(QMetaType::fromType<int>())});
    }
    QString outcome(const QString &number)
    {
        auto r = d.queryOne(QStringLiteral("SELECT 审批日期, 同意修改 FROM 签报情况表 WHERE 文号字 = ?"), {number});
        // The approval date alone tells an open report from a closed one; 同意修改 is read just for
        // closed ones. The number must belong to an existing report.
        if (r->isNull(QStringLiteral("审批日期")))
            return QStringLiteral("open");
        return (r->toInt(QStringLiteral("同意修改")) ? QStringLiteral("approved ") : QStringLiteral("rejected "))
               + r->date(QStringLiteral("审批日期")).toString(Qt::ISODate);
    }
    // The steps of a report: "post:顺序/流程序/附加流程:state" by ID.
    QStringList steps(const QString &number)
    {
        // A NULL 附加流程 comes out as nothing between the slash and the colon, as in "P3:1/3/:agreed
        // 同意". Ordering by ID puts a step inserted by a decision after the one that caused it.
        QStringList out;
        for (const db::Row &r : d.query(QStringLiteral("SELECT 岗位编号, 顺序, 流程序, 附加流程, 日期, 同意, 意见 FROM 签报流转情况表"
                                                       " WHERE 签报文号 = ? ORDER BY ID"),
                                        {number}))
            out << r.str(QStringLiteral("岗位编号")) + QLatin1Char(':') + r.str(QStringLiteral("顺序")) + QLatin1Char('/')
                       + r.str(QStringLiteral("流程序")) + QLatin1Char('/') + r.str(QStringLiteral("附加流程")) + QLatin1Char(':')
                       + (r.isNull(QStringLiteral("日期")) ? QStringLiteral("pending")
                                                          : (r.flag(QStringLiteral("同意")) ? QStringLiteral("agreed ")
                                                                                            : QStringLiteral("disagreed "))
                                                                + r.str(QStringLiteral("意见")));
        return out;
    }
    int m_serial = 0;
};

// 减2 is inserted before 减1 to show that the list is sorted and not in order of insertion. The
// orphan's estate has no row, so its step is expected in neither list.
TEST_F(ApprovalTest, WorklistGroupsThePostsStepsByEstateKindAndNumber)
{
    const QString a = submitted("减2", "减免签报", "A1", "甲");
    const QString b = submitted("更1", "更名签报", "A1", "乙");
    const QString c = submitted("减1", "减免签报", "A1", "丙");
    const QString e = submitted("减3", "减免签报", "B2", "丁");
    const QString orphan = submitted("减4", "减免签报", "ZZ", "戊"); // no estate row
    d.exec(QStringLiteral("UPDATE 签报情况表 SET 签报标题 = NULL WHERE 文号字 = ?"), {c});
    routing(a, "P3", 1, 3);
    routing(b, "P3", 1, 1, -1);
    routing(c, "P3", 2, 3, 1);
    routing(e, "P3", 1, 3);
    routing(orphan, "P3", 1, 3);
    routing(a, "P9", 1, 3); // another post
    // 减3 now has a pending and a decided step of the same post, so it must turn up once in each
    // list, each time through its own row.
    routing(e, "P3", 1, 1, 0, kToday); // decided
    QStringList pending;
    for (const WorkStep &s : Worklist(d, QStringLiteral("P3"), false))
        pending << s.estateName + QLatin1Char('|') + s.nodeText() + QLatin1Char('|') + s.tag();
    // The tag reads 流程序, 附加流程, 顺序: the step of 减1 was made with order 2, flow step 3 and auxiliary
    // 1, hence "3,1,2". For 更1 the NULL 附加流程 becomes 0, and the missing title of 减1 leaves empty
    // brackets.
    EXPECT_EQ(pending, (QStringList{U("翠湖苑|减1 减免签报()|3,1,2"), U("翠湖苑|减2 减免签报(甲)|3,0,1"),
                                    U("翠湖苑|更1 更名签报(乙)|1,0,1"), U("丽景湾|减3 减免签报(丁)|3,0,1")}));
    const auto decided = Worklist(d, QStringLiteral("P3"), true);
    ASSERT_EQ(decided.size(), 1);
    EXPECT_EQ(decided[0].nodeText(), U("减3 减免签报(丁)"));
    EXPECT_EQ(EstateCaption(U("翠湖苑"), 3), U("翠湖苑 (3) "));
}

TEST_F(ApprovalTest, ButtonsFollowTheChosenStepsOwnRow)
{
    const QString n = submitted("减1");
    const qint64 main = routing(n, "P3", 1, 3);
    // Same report, post and 顺序 as the main step, but already decided. Buttons worked out from the
    // post instead of the step's ID would mix the two up.
    const qint64 decidedEarlier = routing(n, "P3", 1, 1, 0, kToday.addDays(-1));
    const qint64 aux = routing(n, "P8", 2, 3, 1);
    const qint64 otherFlowAux = routing(n, "P8", 2, 9, 1);
    // Each digit of `expected` is one flag, in the order named beside it. "00111" thus means that
    // the main step can be neither agreed nor refused while its auxiliary step waits, yet opinions
    // can be read and a further step added.
    struct Case {
        const char *what;
        qint64 step;
        bool header;
        const char *expected; // agree disagree opinions addStep message
    } cases[] = {
        {"no header", main, false, "00000"},
        {"main step with a pending auxiliary step", main, true, "00111"},
        {"the auxiliary step itself", aux, true, "11100"},
        {"a decided step of the same post", decidedEarlier, true, "00100"},
        {"auxiliary step of another flow step", otherFlowAux, true, "11100"},
    };
    for (const Case &c : cases) {
        const Buttons b = StepButtons(d, n, c.header, c.step);
        const QString got = QString::number(b.agree) + QString::number(b.disagree) + QString::number(b.opinions)
                            + QString::number(b.addStep) + QString::number(b.auxiliaryPending);
        EXPECT_EQ(got, QString::fromLatin1(c.expected)) << c.what;
    }
    // Deciding the auxiliary step of flow step 3 frees the main step, although the one of flow
    // step 9 is still pending: the wait covers just the steps sharing its 流程序.
    d.exec(QStringLiteral("UPDATE 签报流转情况表 SET 日期 = ?, 同意 = 1 WHERE ID = ?"), {kToday, aux});
    const Buttons b = StepButtons(d, n, true, main);
    EXPECT_TRUE(b.agree && b.disagree && b.opinions && b.addStep && !b.auxiliaryPending);
}

TEST_F(ApprovalTest, DecisionsAdvanceAlongThePathOrCloseTheReport)
{
    // The fee-standard kind lacks the suffix that its path carries, so it is mapped, while 减免签报
    // stands for itself. The path's own name is not a report kind and gives an empty result.
    EXPECT_EQ(PathKind(U("收费标准调整")), U("收费标准调整签报"));
    EXPECT_EQ(PathKind(U("减免签报")), U("减免签报"));
    EXPECT_EQ(PathKind(U("收费标准调整签报")), QString());

    // Agreeing at the path's step 3 asks P5 at step 5 (both numbers 5).
    const QString n = submitted("减1");
    // NULL in 附加流程 has to count as a main step here; otherwise the agreement would be recorded
    // without moving the report on.
    const qint64 first = routing(n, "P3", 1, 3, -1);
    auto r = Agree(d, first, QString(), kToday);
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_TRUE(r.nextStep);
    // An agreement without text is stored as 同意. The new step takes the path's number 5 for both
    // 顺序 and 流程序, although the 顺序 before it was 1.
    EXPECT_EQ(steps(n), (QStringList{U("P3:1/3/:agreed 同意"), U("P5:5/5/0:pending")}));
    EXPECT_EQ(outcome(n), QStringLiteral("open"));
    // The last step approves.
    const qint64 last = d.scalar(QStringLiteral("SELECT ID FROM 签报流转情况表 WHERE 签报文号 = ? AND 岗位编号 = 'P5'"), {n}).toLongLong();
    r = Agree(d, last, U("可以"), kToday);
    ASSERT_TRUE(r.done);
    // The path has nothing after 5, so this agreement closes the report, dated with the day passed
    // in.
    EXPECT_TRUE(r.closed);
    EXPECT_EQ(outcome(n), QStringLiteral("approved ") + kToday.toString(Qt::ISODate));

    // A fee-standard adjustment follows the 收费标准调整签报 path.
    const QString t = submitted("调1", "收费标准调整");
    r = Agree(d, routing(t, "P3", 1, 1), U("同意调整"), kToday);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(steps(t).last(), U("P7:2/2/0:pending"));

    // A main disagreement rejects; no step is inserted.
    const QString x = submitted("减2");
    r = Disagree(d, routing(x, "P3", 1, 3), U("理由不足"), kToday);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(steps(x), QStringList{U("P3:1/3/0:disagreed 理由不足")});
    EXPECT_EQ(outcome(x), QStringLiteral("rejected ") + kToday.toString(Qt::ISODate));
}

// The start day is included and the end day is not: a path ending today no longer applies today,
// one ending tomorrow still does.
TEST_F(ApprovalTest, PathValidityOnTheDecisionDay)
{
    struct Case {
        const char *what;
        QDate from, to;
        bool nextStep;
    } cases[] = {
        {"valid from today", kToday, {}, true},
        {"ends today", kToday.addYears(-1), kToday, false},
        {"ends tomorrow", kToday.addYears(-1), kToday.addDays(1), true},
        {"starts tomorrow", kToday.addDays(1), {}, false},
    };
    int i = 0;
    for (const Case &c : cases) {
        // Every case uses the code GM1 again, so the rows of the case before must go first or two
        // paths would stand side by side.
        d.exec(QStringLiteral("DELETE FROM 签报流程 WHERE 流程代号 = 'GM1'"));
        d.exec(QStringLiteral("DELETE FROM 签报流程设置 WHERE 流程代号 = 'GM1'"));
        path("GM1", "更名签报", c.from, c.to);
        step("GM1", "D1", "P3", 1);
        step("GM1", "D1", "P4", 2);
        // The temporary byte array lives until the end of this statement, so the pointer stays
        // valid throughout the call.
        const QString n = submitted(QByteArray("更") .append(QByteArray::number(++i)).constData(), "更名签报");
        const auto r = Agree(d, routing(n, "P3", 1, 1), QString(), kToday);
        ASSERT_TRUE(r.done) << c.what;
        EXPECT_EQ(r.nextStep, c.nextStep) << c.what;
        // Agreeing with no valid path is still a completed decision: no step follows, and the
        // report is closed at once.
        EXPECT_EQ(outcome(n) == QStringLiteral("open"), c.nextStep) << c.what;
    }
}

TEST_F(ApprovalTest, AuxiliaryStepsOnlyRecordTheirOpinionAndGateTheMainStep)
{
    const QString n = submitted("减1");
    // The three steps share 流程序 3, which ties the auxiliary ones to the main one; their 顺序 does
    // not.
    const qint64 main = routing(n, "P3", 3, 3);
    const qint64 aux1 = routing(n, "P8", 1, 3, 1);
    const qint64 aux2 = routing(n, "P9", 2, 3, 1);
    auto r = Agree(d, main, QString(), kToday);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, PendingAuxiliaryMessage());
    EXPECT_EQ(steps(n).first(), U("P3:3/3/0:pending"));
    ASSERT_TRUE(Agree(d, aux1, U("同意，请领导定"), kToday).done);
    // An auxiliary disagreement is an opinion and no more: the report stays open, no row is added,
    // and the main step may still be agreed afterwards.
    ASSERT_TRUE(Disagree(d, aux2, U("不同意"), kToday).done);
    EXPECT_EQ(outcome(n), QStringLiteral("open"));
    EXPECT_EQ(steps(n).size(), 3);
    r = Agree(d, main, QString(), kToday);
    ASSERT_TRUE(r.done);
    EXPECT_TRUE(r.nextStep);
}

TEST_F(ApprovalTest, RefusedDecisionsWriteNothing)
{
    const QString n = submitted("减1");
    const qint64 s = routing(n, "P3", 1, 3);
    // Blank disagreement.
    auto r = Disagree(d, s, QString(), kToday);
    EXPECT_EQ(r.message, U("请输入您的意见"));
    // A report of an unknown kind cannot be agreed at a main step, but can be refused.
    const QString odd = submitted("收1", "收费标准调整签报");
    const qint64 oddStep = routing(odd, "P3", 1, 1);
    // PathKind gives nothing for this kind, so Agree has no path to search. Disagree never needs a
    // following step, which is why it goes through below.
    r = Agree(d, oddStep, QString(), kToday);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, NoPathKindMessage(U("收费标准调整签报")));
    EXPECT_EQ(steps(odd), QStringList{U("P3:1/1/0:pending")});
    EXPECT_TRUE(Disagree(d, oddStep, U("不符合"), kToday).done);
    // A step decided elsewhere is never overwritten.
    ASSERT_TRUE(Agree(d, s, U("first"), kToday).done);
    r = Disagree(d, s, U("second"), kToday);
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.stale);
    EXPECT_EQ(steps(n).first(), U("P3:1/3/0:agreed first"));
    // The two rows are the decided step and the P5 step that its agreement added; the refused
    // second decision left both as they were.
    EXPECT_EQ(steps(n).size(), 2);
    // A closed report keeps its outcome.
    const QString c = submitted("减2");
    const qint64 cs = routing(c, "P3", 1, 3);
    // Closes the report directly and leaves its step pending, so the refusal has to come from the
    // report's state and not from the step's.
    d.exec(QStringLiteral("UPDATE 签报情况表 SET 审批日期 = ?, 同意修改 = 0 WHERE 文号字 = ?"), {kToday.addDays(-1), c});
    r = Agree(d, cs, QString(), kToday);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, ClosedReportMessage());
    EXPECT_EQ(steps(c), QStringList{U("P3:1/3/0:pending")});
    EXPECT_EQ(outcome(c), QStringLiteral("rejected ") + kToday.addDays(-1).toString(Qt::ISODate));
    // A step or report gone.
    EXPECT_TRUE(Agree(d, 999999, QString(), kToday).stale);
    // Here the step exists but its report does not, which is answered with a message of its own;
    // the call above names a step that does not exist.
    const qint64 lost = routing(U("无此签报"), "P3", 1, 3);
    r = Agree(d, lost, QString(), kToday);
    EXPECT_EQ(r.message, MissingReportMessage());
}

TEST_F(ApprovalTest, OpinionsAreStoredExactly)
{
    // Quotes and a backslash would show faulty SQL quoting, the emoji needs a surrogate pair in
    // UTF-16, and 5000 characters would show a column that cuts text short.
    const QString texts[] = {U("它's \"引号\" \\ 反斜杠"), U("表情 😀\r\n第二行"), QString(5000, QChar(0x4e00))};
    int i = 0;
    for (const QString &text : texts) {
        const QString n = submitted(QByteArray("减").append(QByteArray::number(++i)).constData());
        const qint64 s = routing(n, "P3", 1, 3);
        // Odd rounds agree and even ones disagree, so both ways of storing an opinion are covered:
        // texts 1 and 3 by Agree, text 2 by Disagree.
        ASSERT_TRUE((i % 2 ? Agree(d, s, text, kToday) : Disagree(d, s, text, kToday)).done);
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT 意见 FROM 签报流转情况表 WHERE ID = ?"), {s}).toString(), text);
    }
}

TEST_F(ApprovalTest, AFailureAfterRecordingLeavesTheStepPending)
{
    const QString n = submitted("减1");
    const qint64 s = routing(n, "P3", 1, 3);
    // Throws once the step is recorded but before the decision is complete. The step must read as
    // pending afterwards, so the recording has to be undone along with the rest.
    SetAfterStepRecordedHook([] { throw db::Error(QSqlError(QString(), QStringLiteral("injected")), QString()); });
    EXPECT_THROW(Agree(d, s, QString(), kToday), db::Error);
    // The hook outlives the call, so it is removed before anything else is decided. EXPECT_THROW
    // lets the test go on to this line even when the check fails.
    SetAfterStepRecordedHook({});
    EXPECT_EQ(steps(n), QStringList{U("P3:1/3/0:pending")});
    EXPECT_EQ(outcome(n), QStringLiteral("open"));
}

TEST_F(ApprovalTest, TwoWorkstationsDecidingOneStepAdvanceItOnce)
{
    const QString n = submitted("减1");
    const qint64 s = routing(n, "P3", 1, 3);
    std::atomic<int> done{0}, refused{0};
    // Contender 0 agrees and the other disagrees, each through the connection handed to it. The
    // counters are atomic because both may update them at once, and an exception counts as a
    // refusal, since the loser may fail with a database error instead of a result.
    Race(tdb, QStringLiteral("approve"), [&](db::Db &mine, int i) {
        try {
            const auto r = i == 0 ? Agree(mine, s, QString(), kToday) : Disagree(mine, s, U("不行"), kToday);
            (r.done ? done : refused)++;
        } catch (...) {
            refused++;
        }
    });
    EXPECT_EQ(done.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    // Either side may win, but the rows must tell one story: an agreement with its P5 step, or a
    // disagreement with none.
    const QStringList all = steps(n);
    EXPECT_TRUE(all == QStringList({U("P3:1/3/0:agreed 同意"), U("P5:5/5/0:pending")})
                || all == QStringList({U("P3:1/3/0:disagreed 不行")}))
        << all.join(QLatin1Char(';')).toStdString();
}

TEST_F(ApprovalTest, HouseholdLinesSortNumbersStoredAsTextByLength)
{
    const QString n = submitted("调1", "收费标准调整");
    // Without a second address part, both it and its suffix are NULL, so the printed address goes
    // straight from building to room. The key column is named because it is L_ID here.
    auto building = [&](const char *a1, const char *a2) {
        return d.insert(QStringLiteral("INSERT INTO 楼表 (管理处, 地址1, 字1, 地址2, 字2) VALUES ('A1', ?, ?, ?, ?)"),
                        {U(a1), U("栋"), a2 ? QVariant(U(a2)) : QVariant(QMetaType::fromType<QString>()),
                         a2 ? QVariant(U("单元")) : QVariant(QMetaType::fromType<QString>())},
                        QStringLiteral("L_ID"));
    };
    auto room = [&](qint64 b, const char *no) {
        return d.insert(QStringLiteral("INSERT INTO 室表 (L_ID, 室, 字) VALUES (?, ?, ?)"), {b, U(no), U("室")}, QStringLiteral("S_ID"));
    };
    // Rows go in against the expected order. As plain text "10" sorts before "2" and "1001" before
    // "201"; comparing length first puts 2 before 10, and 201 before 1001.
    const qint64 b10 = building("10", "1");
    const qint64 b2 = building("2", nullptr);
    const qint64 r1 = room(b10, "101");
    const qint64 r2 = room(b2, "1001");
    const qint64 r3 = room(b2, "201");
    // One room gets an owner, so the brackets must appear on that line and on no other.
    d.exec(QStringLiteral("INSERT INTO 业主表 (S_ID, 姓名) VALUES (?, ?)"), {r3, U("王五")});
    for (qint64 r : {r1, r2, r3})
        d.exec(QStringLiteral("INSERT INTO 日常收费标准调整签报明细 (签报编号, S_ID, 分等标准, 单价, 原金额, 新金额, 差额) VALUES (?, ?, 'A', ?, ?, ?, ?)"),
               {n, r, QVariant::fromValue(Money::fromDouble(1.5)), QVariant::fromValue(Money::fromYuan(100)),
                QVariant::fromValue(Money::fromDouble(112.5)), QVariant::fromValue(Money::fromDouble(12.5))});
    QStringList got;
    for (const HouseholdLine &l : HouseholdLines(d, n))
        got << l.address + QLatin1Char('|') + l.oldAmount + QLatin1Char('|') + l.newAmount + QLatin1Char('|') + l.difference
                   + QLatin1Char('|') + l.unitPrice + QLatin1Char('|') + l.grade;
    EXPECT_EQ(got, (QStringList{U("2栋201室[王五]|100.00|112.50|12.50|1.50|A"), U("2栋1001室|100.00|112.50|12.50|1.50|A"),
                                U("10栋1单元101室|100.00|112.50|12.50|1.50|A")}));
}

TEST_F(ApprovalTest, HouseholdLinesShowMissingAmountsAndOwnersAsBlanks)
{
    const QString n = submitted("调2", "收费标准调整");
    const qint64 b = d.insert(QStringLiteral("INSERT INTO 楼表 (管理处, 地址1, 字1) VALUES ('A1', '3', ?)"), {U("栋")},
                              QStringLiteral("L_ID"));
    const qint64 r = d.insert(QStringLiteral("INSERT INTO 室表 (L_ID, 室, 字) VALUES (?, '502', NULL)"), {b}, QStringLiteral("S_ID"));
    // Of the amounts just the new one is set. The others must come out as empty text, not as 0.00,
    // so that a missing value can be told from a zero.
    const qint64 id = d.insert(QStringLiteral("INSERT INTO 日常收费标准调整签报明细 (签报编号, S_ID, 分等标准, 单价, 原金额, 新金额, 差额)"
                                              " VALUES (?, ?, NULL, NULL, NULL, ?, NULL)"),
                               {n, r, QVariant::fromValue(Money::fromDouble(112.5))});
    const QList<HouseholdLine> lines = HouseholdLines(d, n);
    ASSERT_EQ(lines.size(), 1);
    const HouseholdLine &l = lines[0];
    // With no room suffix the address ends at the number, and with no owner it has no brackets.
    EXPECT_EQ(l.address, U("3栋502"));
    EXPECT_EQ(l.oldAmount, QString());
    EXPECT_EQ(l.newAmount, QStringLiteral("112.50"));
    EXPECT_EQ(l.difference, QString());
    EXPECT_EQ(l.unitPrice, QString());
    EXPECT_EQ(l.grade, QString());
    EXPECT_EQ(l.roomId, QString::number(r));
    EXPECT_EQ(l.lineId, QString::number(id));
}

} // namespace

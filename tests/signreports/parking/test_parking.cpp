// Parking-fee discount approval without a window: the worklists and their
// filters, the request shown, the discount rate, the decisions along the
// record path (with stale steps, a failure and a race), the opinions panel,
// the path choice by rate band and the attachments written out.
#include "../signreport_fixture.h"

#include "signreports/parking/parking.h"
#include "parking_rows.h"

#include "common/blob.h"
#include "scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>

using namespace signreports::parking;

namespace {

// Shared ground for the tests below: SetUp stores departments, staff, posts, estates and a fee
// item. The helpers then write requests, path rows and steps straight into the tables, so a test
// can start from a state the decision functions would not produce by themselves. Results are read
// back with ParkingSteps and ParkingOutcome, which query the tables rather than trust what a
// decision returned.
class ParkingTest : public SignReportTest {
protected:
    void SetUp() override
    {
        // Runs first because the inserts below already go through the inherited d.
        SignReportTest::SetUp();
        d.exec(U("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('D1', '物业运营部'), ('D2', '翠湖苑服务中心'),"
                 " ('D3', '总经理室')"));
        d.exec(U("INSERT INTO 员工档案 (工号, 姓名) VALUES ('E1', '陈志强'), ('E2', '王海'), ('E3', '张总')"));
        // All four posts carry the head flag. P0 shares D2 with P2 but ended in 2010 and has no
        // holder, so a lookup that ignored 终止日期 would find two heads for D2.
        d.exec(U("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 部门主管, 终止日期) VALUES"
                 " ('P1', '物业运营部经理', 'D1', 'E1', 1, NULL), ('P2', '服务中心经理', 'D2', 'E2', 1, NULL),"
                 " ('P3', '总经理', 'D3', 'E3', 1, NULL), ('P0', '服务中心主任', 'D2', NULL, 1, ?)"),
               {QDate(2010, 1, 1)});
        // Estate 02 points at D9, which has neither a department row nor a post; the tests use it
        // for the case where no head can be found.
        d.exec(U("INSERT INTO 设置管理处 (GYD_DH, GYD_Name, 对应部门代号) VALUES ('01', '翠湖苑', 'D2'), ('02', '金桂园', 'D9')"));
        d.exec(U("INSERT INTO SETUPSFXM (DH, XM) VALUES ('03', '停车管理费')"));
    }

    // The defaults agree with each other: 40 charged against a standard of 50 is a discount of (50
    // - 40) / 50 = 20 percent. Tests set the number and change only the fields they are about.
    struct Request {
        QString number;
        QString estate = QStringLiteral("01");
        QString space = QStringLiteral("A-018");
        QString holder = U("王建国");
        QString plate = U("沪A12345");
        QDate start = QDate(2012, 4, 1);
        double standard = 50, charged = 40, rate = 20;
    };
    // Stores an undecided request: 审批时间 and 审批通过 are not in the column list, so ParkingOutcome
    // reports "open" until a decision fills them. The standard is bound twice, for 收费标准 and
    // 当前收费标准, and the address is NULL on purpose, which the display test relies on.
    void request(const Request &r)
    {
        d.exec(U("INSERT INTO 停车费优惠签报记录 (编号, 日期, 事由, 车库, 车位, 车牌号, 登记人, 地址, 收费项目, 收费标准, 当前收费标准,"
                 " 实收金额, 调整幅度, 管理处, 签报人, 调整时间) VALUES (?, ?, '长期租用', '地下车库', ?, ?, ?, NULL, '03', ?, ?, ?, ?, ?, '谢文', ?)"),
               {r.number, QDateTime(kToday, QTime(9, 0)), r.space, r.plate, r.holder, r.standard, r.standard, r.charged,
                r.rate, r.estate, r.start});
    }
    // Writes the request's own route. The department follows from the post (P1 to D1, P2 to D2,
    // anything else to D3), and the order numbers may have gaps, as in 1, 3, 7.
    void path(const QString &number, const QList<std::pair<const char *, int>> &steps)
    {
        for (const auto &[post, order] : steps)
            d.exec(U("INSERT INTO 停车费优惠签报审批路径 (编号, 部门, 岗位, 序) VALUES (?, ?, ?, ?)"),
                   {number, post == QByteArray("P1") ? QStringLiteral("D1") : post == QByteArray("P2") ? QStringLiteral("D2") : QStringLiteral("D3"),
                    U(post), order});
    }
    // Inserts one step and returns its ID, which Agree and Disagree take. Without a valid
    // `decided` time the opinion, time, result and approver are all bound as typed NULLs and the
    // `result` and `opinion` arguments are ignored, which makes the step pending. The department
    // is D1 whatever the post.
    qint64 step(const QString &number, const char *post, int order, const QDateTime &decided = {}, int result = 1,
                const char *opinion = "同意")
    {
        return d.insert(U("INSERT INTO 停车费优惠签报审批单 (编号, 部门, 岗位, 序, 审批意见, 审批时间, 审批结果, 审批人) VALUES (?, 'D1', ?, ?, ?, ?, ?, ?)"),
                        {number, U(post), order, decided.isValid() ? QVariant(U(opinion)) : QVariant(QMetaType::fromType<QString>()),
                         decided.isValid() ? QVariant(decided) : QVariant(QMetaType::fromType<QDateTime>()),
                         decided.isValid() ? QVariant(result) : QVariant(QMetaType::fromType<int>()),
                         decided.isValid() ? QVariant(U("某人")) : QVariant(QMetaType::fromType<QString>())});
    }
    QStringList steps(const QString &number) { return ParkingSteps(d, number); }
    QString outcome(const QString &number) { return ParkingOutcome(d, number); }
    // Keeps the list's order and its repeats, so comparing the result checks sorting and
    // duplicates as well as membership.
    static QStringList numbers(const QList<ParkingStep> &list)
    {
        QStringList out;
        for (const ParkingStep &s : list)
            out << s.number();
        return out;
    }
};

TEST_F(ParkingTest, PendingListGroupsByEstateWithTheNodeTexts)
{
    Request a{U("TC002")};
    Request b{U("TC001")};
    b.space = U("非固定车位");
    b.holder = U("李秀英");
    b.plate = U("沪B66K88");
    Request lost{U("TC000")};
    lost.estate = QStringLiteral("09"); // no 设置管理处 row
    for (const Request &r : {a, b, lost})
        request(r);
    step(a.number, "P1", 3);
    step(b.number, "P1", 1);
    step(lost.number, "P1", 1);
    step(a.number, "P2", 1, QDateTime(kToday, QTime(8, 0))); // another post's decided step
    step(b.number, "P9", 2);                                  // another post

    const auto list = PendingSteps(d, QStringLiteral("P1"));
    // TC000 has the lowest number yet comes last, because its estate 09 sorts after 01. Within
    // estate 01, TC001 precedes TC002 although it was stored later.
    ASSERT_EQ(numbers(list), QStringList({U("TC001"), U("TC002"), U("TC000")}));
    // The space 非固定车位 is used as it is, while a numbered space such as A-018 gets 号车位 appended.
    EXPECT_EQ(list[0].nodeText(), U("TC001 《有关非固定车位的登记人 李秀英 车牌【沪B66K88】的停车费优惠签报》"));
    EXPECT_EQ(list[1].nodeText(), U("TC002 《有关A-018号车位的登记人 王建国 车牌【沪A12345】的停车费优惠签报》"));
    EXPECT_EQ(list[1].key(), U("Y|TC002"));
    EXPECT_EQ(list[1].order, 3);
    EXPECT_EQ(EstateNodeText(list[0]), U("01 翠湖苑"));
    // An estate without a settings row still gets a node, labelled with the bare code and no
    // trailing blank.
    EXPECT_EQ(EstateNodeText(list[2]), U("09"));
    EXPECT_TRUE(PendingSteps(d, QStringLiteral("P3")).isEmpty());
}

TEST_F(ParkingTest, DecidedListFiltersAreBoundWholeDaysAndCombine)
{
    Request a{U("TC001")};
    Request b{U("TC002")};
    b.plate = QStringLiteral(""); // the empty text, not NULL
    b.start = QDate(2012, 5, 1);
    Request c{U("TC003")};
    c.plate = U("沪C1");
    c.start = QDate(2012, 6, 30);
    for (const Request &r : {a, b, c})
        request(r);
    // The four decided times sit on the edges of the range 1 to 10 March: midnight on the first
    // day and the last second of the tenth are inside, 11 March and the last second of 29 February
    // are outside. Comparing with midnight of the end date would lose the step at 23:59:59.
    step(a.number, "P1", 1, QDateTime(QDate(2012, 3, 1), QTime(0, 0)));
    step(a.number, "P1", 5, QDateTime(QDate(2012, 3, 10), QTime(23, 59, 59))); // the same post at two steps
    step(b.number, "P1", 1, QDateTime(QDate(2012, 3, 11), QTime(8, 0)));
    step(c.number, "P1", 1, QDateTime(QDate(2012, 2, 29), QTime(23, 59, 59)));
    step(c.number, "P1", 3); // pending: never in the decided list

    const auto dates = [](QDate a, QDate b) { return std::pair{a, b}; };
    struct Case {
        const char *what;
        DecidedFilter filter;
        QStringList expected;
    };
    DecidedFilter none;
    DecidedFilter start;
    start.byStart = true;
    std::tie(start.startFrom, start.startTo) = dates(QDate(2012, 4, 1), QDate(2012, 5, 1));
    DecidedFilter plate;
    plate.byPlate = true;
    plate.plate = U("沪C1");
    // A copy of `plate`, so byPlate stays set; the same holds for `empty` below. The quoted text
    // must match no plate at all.
    DecidedFilter injected = plate;
    injected.plate = QStringLiteral("' OR 1=1 --");
    // The filter is switched on with a null QString and must find TC002, whose plate is stored as
    // empty text. An empty plate is thus a value to compare with, not a sign that the filter is
    // off.
    DecidedFilter empty = plate;
    empty.plate = QString();
    DecidedFilter decided;
    decided.byDecided = true;
    std::tie(decided.decidedFrom, decided.decidedTo) = dates(QDate(2012, 3, 1), QDate(2012, 3, 10));
    DecidedFilter reversed = decided;
    std::tie(reversed.decidedFrom, reversed.decidedTo) = dates(QDate(2012, 3, 10), QDate(2012, 3, 1));
    // Starts from the decided range and adds the other two filters. TC001 meets all three, with
    // both of its steps decided in range, a start on 1 April and the right plate, so it is listed
    // twice.
    DecidedFilter all = decided;
    all.byStart = true;
    std::tie(all.startFrom, all.startTo) = dates(QDate(2012, 4, 1), QDate(2012, 4, 1));
    all.byPlate = true;
    all.plate = U("沪A12345");
    const Case cases[] = {
        {"no filter", none, {U("TC001"), U("TC001"), U("TC002"), U("TC003")}},
        {"start dates, both ends", start, {U("TC001"), U("TC001"), U("TC002")}},
        {"plate", plate, {U("TC003")}},
        {"plate with quotes", injected, {}},
        {"empty plate", empty, {U("TC002")}},
        {"decided dates, both ends whole days", decided, {U("TC001"), U("TC001")}},
        {"start after end", reversed, {}},
        {"all three", all, {U("TC001"), U("TC001")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(numbers(DecidedSteps(d, QStringLiteral("P1"), c.filter)), c.expected) << c.what;
    const auto list = DecidedSteps(d, QStringLiteral("P1"), none);
    EXPECT_EQ(StepOpinion(d, list[0].stepId), U("同意"));
    // One request decided twice by the same post gives two entries, told apart by stepId and not
    // by number.
    EXPECT_NE(list[0].stepId, list[1].stepId);
}

TEST_F(ParkingTest, TheRequestShownAndItsRate)
{
    Request a{U("TC001")};
    a.space = U("非固定车位");
    request(a);
    const auto r = ReadRequest(d, a.number);
    ASSERT_TRUE(r);
    // Unlike the tree's node text, the title appends 号车位 even to 非固定车位, and it opens with a blank.
    EXPECT_EQ(r->title(), U(" 《有关非固定车位号车位，王建国 车牌【沪A12345】的停车费优惠签报》"));
    EXPECT_EQ(r->startText(), U("2012年04月"));
    EXPECT_EQ(r->standard, QStringLiteral("50"));
    EXPECT_EQ(r->charged, QStringLiteral("40"));
    EXPECT_EQ(r->rate, QStringLiteral("20"));
    EXPECT_EQ(r->address, QString());
    EXPECT_EQ(r->draftedText(), kToday.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 09:00:00"));
    EXPECT_EQ(FeeItemText(d, QStringLiteral("03")), U("03 停车管理费"));
    EXPECT_EQ(FeeItemText(d, QStringLiteral("99")), QString());
    EXPECT_FALSE(ReadRequest(d, U("TC999")));

    // The rate is (standard - charged) / standard * 100, given with up to 15 significant digits.
    // Text is read by its leading number: " 80元" is 80 and "60.5.3" is 60.5, so 19.5 / 80 gives
    // 24.375. An empty charge counts as 0 and gives 100. A standard of zero, or one without a
    // number, has no rate, since it would be the divisor.
    const struct {
        const char *standard, *charged;
        std::optional<QString> rate;
    } rates[] = {
        {"50", "12.5", QStringLiteral("75")},     {"50.00", "40.00", QStringLiteral("20")},
        {"0", "12", std::nullopt},                {"abc", "1", std::nullopt},
        {"30", "", QStringLiteral("100")},        {"30", "10", QStringLiteral("66.6666666666667")},
        {" 80元", "60.5.3", QStringLiteral("24.375")},
    };
    for (const auto &c : rates)
        EXPECT_EQ(DiscountRate(U(c.standard), U(c.charged)), c.rate) << c.standard << " " << c.charged;
    // The exponent would overflow a double, so the result is the 1 in front of it, not infinity.
    EXPECT_EQ(LeadingNumber(QStringLiteral("1e999")), 1);
}

TEST_F(ParkingTest, AgreementFollowsARecordPathNumbered137)
{
    Request a{U("TC001")};
    request(a);
    path(a.number, {{"P2", 1}, {"P1", 3}, {"P3", 7}});
    // Only the first step is stored by hand; the ones at 3 and 7 must come from Agree, which looks
    // up the next higher order on the path, gaps included.
    qint64 s = step(a.number, "P2", 1);
    auto r = Agree(d, s, QStringLiteral("   "), U("王海"));
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_TRUE(r.nextStep);
    EXPECT_EQ(steps(a.number), QStringList({U("P2:1:1 同意"), U("P1:3:pending")}));
    EXPECT_EQ(d.scalar(U("SELECT 审批人 FROM 停车费优惠签报审批单 WHERE ID = ?"), {s}).toString(), U("王海"));
    // Asks for the first path entry above order 3, which is 7. After 7 the same call returns
    // nothing, and that is the condition under which Agree closes the request.
    EXPECT_EQ(继续审批(d, a.number, 3), (PathEntry{7, QStringLiteral("D3"), QStringLiteral("P3")}));

    // Agree does not hand back the ID of the step it inserted, so the next approver's step is
    // fetched from that post's pending list.
    s = PendingSteps(d, QStringLiteral("P1")).value(0).stepId;
    ASSERT_TRUE(Agree(d, s, U("同意，报总经理。"), U("陈志强")).done);
    EXPECT_EQ(outcome(a.number), QStringLiteral("open"));
    s = PendingSteps(d, QStringLiteral("P3")).value(0).stepId;
    r = Agree(d, s, U("同意"), U("张总"));
    ASSERT_TRUE(r.done);
    EXPECT_TRUE(r.closed);
    EXPECT_FALSE(r.nextStep);
    EXPECT_EQ(steps(a.number), QStringList({U("P2:1:1 同意"), U("P1:3:1 同意，报总经理。"), U("P3:7:1 同意")}));
    EXPECT_EQ(outcome(a.number), QStringLiteral("passed"));
    EXPECT_FALSE(继续审批(d, a.number, 7));
}

TEST_F(ParkingTest, SingleStepPathsAndDisagreementsEndTheRouting)
{
    struct Case {
        const char *what;
        QList<std::pair<const char *, int>> path;
        bool agree;
        QStringList steps;
        const char *outcome;
    };
    // A request closes in three ways: agreement at the last path entry, disagreement at any point
    // with the remaining entries never becoming steps, and agreement when the request has no path
    // rows, as nothing can follow.
    const Case cases[] = {
        {"single step, agreed", {{"P1", 1}}, true, {U("P1:1:1 同意")}, "passed"},
        {"first of three, disagreed", {{"P1", 1}, {"P2", 2}, {"P3", 3}}, false, {U("P1:1:0 不同意")}, "rejected"},
        {"no record path at all, agreed", {}, true, {U("P1:1:1 同意")}, "passed"},
    };
    int n = 0;
    for (const Case &c : cases) {
        // A fresh number per case keeps the steps and outcomes of earlier cases out of the
        // comparison.
        const QString number = QStringLiteral("TC%1").arg(++n);
        request(Request{number});
        path(number, c.path);
        const qint64 s = step(number, "P1", 1);
        const auto r = c.agree ? Agree(d, s, QString(), U("陈志强")) : Disagree(d, s, U("不同意"), U("陈志强"));
        EXPECT_TRUE(r.done && r.closed) << c.what;
        EXPECT_EQ(steps(number), c.steps) << c.what;
        EXPECT_EQ(outcome(number), QString::fromLatin1(c.outcome)) << c.what;
    }
}

TEST_F(ParkingTest, RefusedDecisionsWriteNothing)
{
    Request a{U("TC001")};
    request(a);
    path(a.number, {{"P1", 1}, {"P2", 2}});
    const qint64 s = step(a.number, "P1", 1);

    // Blank means whitespace only, line breaks included. Agree replaces such an opinion with 同意,
    // but Disagree refuses it and leaves the step pending.
    auto r = Disagree(d, s, QStringLiteral(" \n "), U("陈志强"));
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, U("请输入审批意见"));
    EXPECT_EQ(steps(a.number), QStringList({U("P1:1:pending")}));

    // Decided elsewhere: refused, nothing inserted a second time.
    ASSERT_TRUE(Agree(d, s, QString(), U("陈志强")).done);
    r = Agree(d, s, QString(), U("陈志强"));
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.stale);
    EXPECT_EQ(r.message, StaleStepMessage());
    EXPECT_EQ(steps(a.number), QStringList({U("P1:1:1 同意"), U("P2:2:pending")}));

    // The request was closed elsewhere while its step still waits.
    const qint64 next = PendingSteps(d, QStringLiteral("P2")).value(0).stepId;
    // Closes the request behind the step's back, so the step alone still looks decidable. The
    // decision has to check the request row as well, or it would add an opinion to a finished
    // request.
    d.exec(U("UPDATE 停车费优惠签报记录 SET 审批时间 = ?, 审批通过 = 0 WHERE 编号 = ?"), {QDateTime(kToday, QTime(10, 0)), a.number});
    r = Disagree(d, next, U("不行"), U("王海"));
    EXPECT_TRUE(r.stale);
    EXPECT_EQ(r.message, ClosedRequestMessage());
    EXPECT_EQ(steps(a.number), QStringList({U("P1:1:1 同意"), U("P2:2:pending")}));
    EXPECT_EQ(outcome(a.number), QStringLiteral("rejected"));

    // The request or the step deleted.
    d.exec(U("DELETE FROM 停车费优惠签报记录 WHERE 编号 = ?"), {a.number});
    r = Agree(d, next, QString(), U("王海"));
    EXPECT_TRUE(r.stale);
    EXPECT_EQ(r.message, MissingRequestMessage());
    // With both rows gone the answer is the stale-step message, so a missing step takes precedence
    // over a missing request.
    d.exec(U("DELETE FROM 停车费优惠签报审批单 WHERE ID = ?"), {next});
    r = Agree(d, next, QString(), U("王海"));
    EXPECT_TRUE(r.stale);
    EXPECT_EQ(r.message, StaleStepMessage());
}

TEST_F(ParkingTest, OpinionsAreStoredExactly)
{
    // The first text mixes both quote kinds, a backslash, a line break and a character outside the
    // 16-bit range; the second is 5000 characters long, 15000 bytes in UTF-8, to show that nothing
    // is cut.
    const QString opinions[] = {U("他说'不行' \"真的\" \\ 😀\n第二行"), QString(5000, QChar(0x6587))};
    int n = 0;
    for (const QString &o : opinions) {
        const QString number = QStringLiteral("TC%1").arg(++n);
        request(Request{number});
        const qint64 s = step(number, "P1", 1);
        ASSERT_TRUE(Disagree(d, s, o, U("陈志强")).done);
        EXPECT_EQ(d.scalar(U("SELECT 审批意见 FROM 停车费优惠签报审批单 WHERE ID = ?"), {s}).toString(), o);
    }
}

TEST_F(ParkingTest, AFailureAfterRecordingLeavesTheStepPending)
{
    Request a{U("TC001")};
    request(a);
    path(a.number, {{"P1", 1}, {"P2", 2}});
    const qint64 s = step(a.number, "P1", 1);
    // The hook runs once the step has been recorded but before the decision is complete. Throwing
    // there must undo the recorded step too, so the path is not left with a decided step and no
    // successor.
    SetAfterStepRecordedHook([] { throw std::runtime_error("disk full"); });
    EXPECT_THROW(Agree(d, s, QString(), U("陈志强")), std::runtime_error);
    EXPECT_THROW(Disagree(d, s, U("不行"), U("陈志强")), std::runtime_error);
    // The hook outlives a call, so it has to be cleared or later decisions would throw as well.
    // The checks above are EXPECT rather than ASSERT, so a failed one does not skip this line.
    SetAfterStepRecordedHook({});
    EXPECT_EQ(steps(a.number), QStringList({U("P1:1:pending")}));
    EXPECT_EQ(outcome(a.number), QStringLiteral("open"));
}

TEST_F(ParkingTest, TwoWorkstationsDecidingOneStepDecideItOnce)
{
    Request a{U("TC001")};
    request(a);
    path(a.number, {{"P1", 1}, {"P2", 2}});
    const qint64 s = step(a.number, "P1", 1);
    std::atomic<int> done{0}, refused{0};
    // Each side decides the same step through its own connection, one agreeing and one
    // disagreeing. The counters are atomic because both sides update them concurrently.
    Race(tdb, QStringLiteral("parking"), [&](db::Db &mine, int i) {
        try {
            const auto r = i == 0 ? Agree(mine, s, QString(), U("陈志强")) : Disagree(mine, s, U("不行"), U("陈志强"));
            (r.done ? done : refused)++;
        } catch (...) {
            // The loser may get an exception from the database instead of a stale result; both
            // count as refused, as long as exactly one decision is done.
            refused++;
        }
    });
    EXPECT_EQ(done.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    const QStringList all = steps(a.number);
    // Either side may win, but the rows must belong wholly to the winner: agreement leaves P2
    // waiting on an open request, disagreement leaves a single step on a rejected one. A mixture
    // would mean both decisions were applied.
    EXPECT_TRUE((all == QStringList({U("P1:1:1 同意"), U("P2:2:pending")}) && outcome(a.number) == QStringLiteral("open"))
                || (all == QStringList({U("P1:1:0 不行")}) && outcome(a.number) == QStringLiteral("rejected")))
        << all.join(QLatin1Char(';')).toStdString();
}

TEST_F(ParkingTest, OpinionsPanelListsStepsWithDecidersOrHolders)
{
    Request a{U("TC001")};
    request(a);
    path(a.number, {{"P1", 1}, {"P2", 2}});
    ASSERT_TRUE(Agree(d, step(a.number, "P1", 1), U("同意。"), U("陈志强")).done);
    d.exec(U("INSERT INTO 停车费优惠签报审批单 (编号, 部门, 岗位, 序) VALUES (?, 'D1', 'PX', 9)"), {a.number}); // unknown post
    const auto rows = Opinions(d, a.number);
    // Three steps are stored, yet two are listed: the one for PX is left out because no post has
    // that code.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].approver, U("物业运营部 物业运营部经理 (陈志强)"));
    EXPECT_EQ(rows[0].opinion, U("同意。"));
    EXPECT_EQ(rows[0].mark(), U("√"));
    EXPECT_EQ(rows[0].dateText().size(), 19);
    // The pending step: department D2 of its path row, the holder's name.
    EXPECT_EQ(rows[1].approver, U("翠湖苑服务中心 服务中心经理 (王海)"));
    EXPECT_EQ(rows[1].dateText(), QString());
    EXPECT_EQ(rows[1].mark(), QString());
}

TEST_F(ParkingTest, PathChoiceByRateBandWithItsFourMessages)
{
    // A band includes its lower bound and excludes its upper one: 19.99 falls in S1, 20 in S2, and
    // 60 in none because S3 ends there.
    d.exec(U("INSERT INTO 停车费优惠签报审批路径设置 (编号, 名称, 大于, 小于, 流水号) VALUES ('S1', '一般', 0, 20, 1), ('S2', '较大', 20, 50, 2),"
             " ('S3', '无步骤', 50, 60, 3)"));
    // The steps of S2 are stored in reverse, so the built path is right only if it is sorted by 序.
    // S3 gets no steps at all.
    d.exec(U("INSERT INTO 停车费优惠签报审批路径设置详细 (编号, 序, 部门, 岗位) VALUES ('S1', 1, 'D1', 'P1'),"
             " ('S2', 2, 'D3', 'P3'), ('S2', 1, 'D1', 'P1')"));
    // The flag says whether the garage needs the department head's approval; if so, the head goes
    // in front with order 0, ahead of the band's steps that start at 1.
    const QList<Garage> garages{{U("地面停车场"), false}, {U("地下车库"), true}};
    const PathEntry head{0, QStringLiteral("D2"), QStringLiteral("P2")};
    const PathEntry p1{1, QStringLiteral("D1"), QStringLiteral("P1")};
    const PathEntry p3{2, QStringLiteral("D3"), QStringLiteral("P3")};
    const QString noSetting = U("适合的审批路径设置，暂时不能提交审批");
    struct Case {
        const char *rate, *garage, *estate;
        QList<PathEntry> path;
        QString message;
    };
    // The rate must be a number as a whole: "" is not taken as 0, nor "1e999" as 1, either of
    // which would land in S1, and the message quotes the text as given. A band without steps, as
    // at 55, is an error only when there is no head entry; the head alone makes a valid path.
    const Case cases[] = {
        {"0", "地面停车场", "01 翠湖苑", {p1}, {}},
        {"19.99", "地面停车场", "01 翠湖苑", {p1}, {}},
        {"20", "地面停车场", "01 翠湖苑", {p1, p3}, {}}, // the boundary takes the upper band
        {"20", "地下车库", "01 翠湖苑", {head, p1, p3}, {}},
        {"-1", "地面停车场", "01 翠湖苑", {}, U("未找到调整幅度-1") + noSetting},
        {"60", "地面停车场", "01 翠湖苑", {}, U("未找到调整幅度60") + noSetting},
        {"abc", "地面停车场", "01 翠湖苑", {}, U("未找到调整幅度abc") + noSetting},
        {"", "地面停车场", "01 翠湖苑", {}, U("未找到调整幅度") + noSetting},
        {"1e999", "地面停车场", "01 翠湖苑", {}, U("未找到调整幅度1e999") + noSetting},
        {"10", "露天车位", "01 翠湖苑", {}, U("车库不存在了，不能再提交审批")},
        {"10", "地下车库", "02 金桂园", {}, U("需要部门主管审批，但部门主管没有设置，暂时不能提交审批")},
        {"55", "地面停车场", "01 翠湖苑", {}, U("没有具体路径设置，请核对。暂时不能提交审批")},
        {"55", "地下车库", "01 翠湖苑", {head}, {}},
    };
    for (const Case &c : cases) {
        // Both outputs start with leftovers, so the checks show that the call replaces them: a
        // failure empties the path and a success empties the message.
        QList<PathEntry> built{p1};
        QString message = QStringLiteral("stale");
        const bool ok = 获取审批路径(d, U(c.rate), U(c.garage), garages, U(c.estate), built, message);
        EXPECT_EQ(ok, c.message.isEmpty()) << c.rate << " " << c.garage;
        EXPECT_EQ(message, c.message) << c.rate << " " << c.garage;
        EXPECT_EQ(built.size(), c.path.size()) << c.rate << " " << c.garage;
        EXPECT_TRUE(built == c.path) << c.rate << " " << c.garage;
    }
}

TEST_F(ParkingTest, DepartmentHeadIsTheLiveHeadPostOfTheEstatesDepartment)
{
    // D2 has a live head P2 and an ended one P0: only the live one is taken.
    EXPECT_EQ(查找部门主管(d, U("01 翠湖苑")), (PathEntry{0, QStringLiteral("D2"), QStringLiteral("P2")}));
    // The code in front is enough; the estate's name after the blank is not needed for the lookup.
    EXPECT_EQ(查找部门主管(d, QStringLiteral("01")), (PathEntry{0, QStringLiteral("D2"), QStringLiteral("P2")}));
    EXPECT_FALSE(查找部门主管(d, U("02 金桂园")));           // department without posts
    EXPECT_FALSE(查找部门主管(d, U("' OR 1=1 -- 翠湖苑"))); // bound, not spliced
    // P2 is still live but no longer a head, and P0 is a head but ended. Both conditions must hold
    // for the same post, so none is found.
    d.exec(U("UPDATE 岗位信息new SET 部门主管 = 0 WHERE 岗位代号 = 'P2'"));
    EXPECT_FALSE(查找部门主管(d, U("01 翠湖苑")));
}

// Adds a temporary data folder and scripted dialogs, so files land in a place the test can
// inspect, and messages and opened files are recorded instead of shown.
class ParkingAttachmentTest : public ParkingTest {
protected:
    QTemporaryDir programDir;
    ScriptedDialogs dialogs;
    void SetUp() override
    {
        ParkingTest::SetUp();
        qputenv("TAVRIN_DATA_DIR", programDir.path().toLocal8Bit());
    }
    // The folder is deleted along with the fixture, so the variable must not go on pointing to it
    // for later tests in the same process.
    void TearDown() override { qunsetenv("TAVRIN_DATA_DIR"); }
    // The attachments hang on the number TC001 alone; no request row is stored for them. `bytes`
    // is a QVariant so that a NULL content can be stored as well as an empty one.
    qint64 attach(const QString &name, const QVariant &bytes)
    {
        return d.insert(U("INSERT INTO 停车费优惠签报记录附件 (编号, 附件名称, 附件) VALUES ('TC001', ?, ?)"), {name, bytes});
    }
    QString temp(const QString &name) const { return programDir.path() + QStringLiteral("/Temp/") + name; }
};

TEST_F(ParkingAttachmentTest, AttachmentsAreWrittenWholeAndNeverLeaveTheWorkFolder)
{
    // Both attachments share one name and therefore one target file. Writing 6 bytes over 5000
    // without truncating would leave a tail of L's behind.
    const QByteArray longer(5000, 'L'), shorter("%PDF-1");
    const qint64 big = attach(QStringLiteral("合同.pdf"), longer);
    const qint64 small = attach(QStringLiteral("合同.pdf"), shorter);
    const auto list = Attachments(d, QStringLiteral("TC001"));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].id, big);

    ASSERT_TRUE(OpenParkingAttachment(d, big));
    ASSERT_TRUE(OpenParkingAttachment(d, small));
    QFile f(temp(U("合同.pdf")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), shorter); // the short file replaced the long one whole
    EXPECT_EQ(dialogs.shellOpened.size(), 2);

    struct Case {
        const char *name;
        QVariant bytes;
    };
    // Refused are names with path parts, an empty name, files the desktop could run, and contents
    // that are NULL or empty. Each must give exactly one message and open nothing.
    const Case refused[] = {
        {"..\\..\\x", QByteArray("x")}, {"/etc/passwd", QByteArray("x")}, {"a/b.pdf", QByteArray("x")},
        {"", QByteArray("x")},          {"run.sh", QByteArray("#!/bin/sh\necho hi\n")},
        {"x.desktop", QByteArray("[Desktop Entry]\n")},
        {"null.pdf", QVariant(QMetaType::fromType<QByteArray>())}, {"empty.pdf", QByteArray("")},
    };
    for (const Case &c : refused) {
        // Cleared per case, so the counts that follow belong to this attachment only.
        dialogs.clear();
        const qint64 id = attach(U(c.name), c.bytes);
        EXPECT_FALSE(OpenParkingAttachment(d, id)) << c.name;
        EXPECT_EQ(dialogs.messages.size(), 1) << c.name;
        EXPECT_TRUE(dialogs.shellOpened.isEmpty()) << c.name;
    }
    // Files belong in Temp below this folder, so an x found here would have been written one level
    // too high.
    EXPECT_FALSE(QFileInfo::exists(programDir.path() + QStringLiteral("/x")));
    dialogs.clear();
    EXPECT_FALSE(OpenParkingAttachment(d, 999999)); // gone
    EXPECT_EQ(dialogs.messages.size(), 1);
}

} // namespace

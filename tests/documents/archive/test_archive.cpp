/*
 * Checks the document archive's queries on the small office of the fixture: the viewer of one
 * document, the cabinet's tree, listings and search, the routing statistics and the routing
 * detail. Tests store documents and routing rows, call one query, and compare the texts and the
 * order it returns. Many rows exist only to be left out, such as voided documents, withdrawn kinds
 * or vacant posts, so a change to the test data can weaken a check without failing it.
 */
#include "archive_fixture.h"

#include "common/lookups.h"
#include "documents/archive/archive.h"
#include "documents/archive/statistics.h"

namespace {

using namespace documents::archive;

// A moment in 2026, at 09:00 unless told otherwise, so tests need only name month and day.
QDateTime at(int m, int d, int h = 9, int min = 0) { return QDateTime(QDate(2026, m, d), QTime(h, min)); }

TEST_F(Archive, ViewerShowsEveryRoutingRowOnceWithItsHolders)
{
    Doc d{"BG-1", "年度报告"};
    d.sent = at(3, 2);
    d.due = at(3, 20);
    const qint64 id = addDoc(d);
    route(id, "10", "P1", 1, at(3, 3), "同意");
    route(id, "1001", "P3", 2, at(3, 4)); // vacant post, reply without text
    route(id, "10", "P4", 3);             // two holders, pending
    const ViewedDocument v = LoadViewedDocument(db, id);
    ASSERT_TRUE(v.found);
    // The code 0101 is resolved to the name of its type followed by the name of the kind.
    EXPECT_EQ(v.titleLine, QStringLiteral("行政文件-请示"));
    EXPECT_EQ(v.sendDate, QStringLiteral("2026年03月02日"));
    EXPECT_EQ(v.dueDate, QStringLiteral("2026年03月20日"));
    EXPECT_EQ(v.department, QStringLiteral("办公室"));
    EXPECT_EQ(v.post, QStringLiteral("主任"));
    EXPECT_FALSE(v.htmlBody);
    EXPECT_EQ(v.body, QStringLiteral("{\\rtf1 正文}"));
    // Positive step numbers make the routing multi-level, and the pending third row keeps it
    // running.
    EXPECT_EQ(v.flowType, QStringLiteral("多级流转"));
    EXPECT_EQ(v.state, QStringLiteral("流转中"));
    // A vacant post keeps its place with empty brackets. The two holders of P4 appear as 1002 and
    // then 1003, although the fixture inserts them the other way round.
    EXPECT_EQ(v.pathText, QStringLiteral("办公室-主任(张伟)\r\n↓\r\n财务部-出纳()\r\n↓\r\n办公室-文员(王芳、李强)\r\n↓\r\n结束"));
    // Only answered rows give a reply entry, so the pending third step is absent. The answer
    // stored without text stays in the list with an empty reply.
    ASSERT_EQ(v.replies.size(), 2);
    EXPECT_EQ(v.replies[0].item, QStringLiteral("办公室-主任  (张伟)  \t2026年03月03日"));
    EXPECT_EQ(v.replies[0].reply, QStringLiteral("同意"));
    EXPECT_EQ(v.replies[1].reply, QString());
}

TEST_F(Archive, FlowTypeAndStateTable)
{
    // One routing row: its step number, whether it has a reply date, and its read flag.
    struct Step { int step; bool replied; int read; };
    struct Case { const char *name; QList<Step> steps; const char *type; const char *state; };
    // In single-level routing, reading is enough to finish: two rows read without a reply give
    // 处理结束. In multi-level routing the reply counts, so two replied rows finish although their
    // read flag is 0. A seal step of -1 does not decide the type; the rows after it do. Without
    // rows, the labels' initial texts remain.
    const Case cases[] = {
        {"single, all read", {{0, false, 1}, {0, false, 1}}, "单级流转", "处理结束"},
        {"single, one unread", {{0, true, 1}, {0, false, 0}}, "单级流转", "尚未全部查阅或回复"},
        {"multi, all replied", {{1, true, 0}, {2, true, 0}}, "多级流转", "流转结束"},
        {"seal step first, then single", {{-1, true, 1}, {0, false, 1}}, "单级流转", "处理结束"},
        {"seal step first, then multi", {{-1, true, 1}, {1, false, 0}}, "多级流转", "流转中"},
        {"no rows", {}, "流转类型", "状态"},
    };
    int n = 0;
    for (const Case &c : cases) {
        // The cases share one database, so each document gets its own number, N-1, N-2 and so on.
        Doc d{QStringLiteral("N-%1").arg(++n), "t"};
        d.sent = at(3, 2);
        const qint64 id = addDoc(d);
        for (const Step &s : c.steps)
            route(id, "10", "P1", s.step, s.replied ? QVariant(at(3, 5)) : QVariant(), QString(), s.read);
        const ViewedDocument v = LoadViewedDocument(db, id);
        EXPECT_EQ(v.flowType, QString::fromUtf8(c.type)) << c.name;
        EXPECT_EQ(v.state, QString::fromUtf8(c.state)) << c.name;
        // The closing word is there even when the document has no routing rows.
        EXPECT_TRUE(v.pathText.endsWith(QStringLiteral("结束"))) << c.name;
    }
}

TEST_F(Archive, ViewerOfAMissingDocumentOrKindKeepsTheDesign)
{
    Doc d{"X-1", "无种类"};
    // No kind has this code, so the document exists but its title data cannot be resolved, and
    // found stays false.
    d.kind = QStringLiteral("9999");
    d.bodyKind = QStringLiteral("html");
    const qint64 id = addDoc(d);
    route(id, "10", "P1", 0, QVariant(), QString(), 1);
    const ViewedDocument v = LoadViewedDocument(db, id);
    EXPECT_FALSE(v.found);
    EXPECT_TRUE(v.titleLine.isEmpty());
    EXPECT_EQ(v.flowType, QStringLiteral("单级流转")); // path and state still load
    // An id that no document has gives the same answer without an error.
    EXPECT_FALSE(LoadViewedDocument(db, 424242).found);

    // Giving the same document a known kind is enough to make it load, which shows that only the
    // kind stood in the way.
    db.exec(QStringLiteral("UPDATE XZ文件记录 SET 文件类型 = '0101' WHERE UniqueID = ?"), {id});
    const ViewedDocument html = LoadViewedDocument(db, id);
    EXPECT_TRUE(html.htmlBody) << "the body kind is read in any letter case";
    // A document without a due date shows 无 instead of an empty field.
    EXPECT_EQ(html.dueDate, QStringLiteral("无"));

    db.exec(QStringLiteral("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名) VALUES (?, '预算表', 'xlsx')"), {id});
    db.exec(QStringLiteral("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名) VALUES (?, '说明', 'docx')"), {id});
    const auto att = ListAttachments(db, id);
    ASSERT_EQ(att.size(), 2);
    // The number is the position in the list, and the file extension is not part of the text.
    EXPECT_EQ(att[0].item, QStringLiteral("附件1.预算表"));
    EXPECT_EQ(att[1].item, QStringLiteral("附件2.说明"));
}

TEST_F(Archive, CabinetTreeListsTypesAndKindsInForce)
{
    QStringList keys;
    for (const TreeNode &n : CabinetTree(db))
        keys << n.key + QStringLiteral(">") + n.parentKey;
    // K is the root, L$ with a type code is a type, and $ with a kind code is a kind below its
    // type. The withdrawn kind 0103 is absent, while type 03 is listed although it has no kinds.
    EXPECT_EQ(keys, (QStringList{"K>", "L$01>", "$0101>L$01", "$0102>L$01", "L$02>", "$0201>L$02", "L$03>"}));
    EXPECT_EQ(CabinetTree(db)[1].text, QStringLiteral("01 行政文件"));
}

TEST_F(Archive, CabinetPeriodsAndNodes)
{
    // Shortens the rows below to number, kind, sent time and the two flags; the title plays no
    // part in this test.
    auto add = [&](const char *number, const char *kind, const QDateTime &sent, bool finished = true, bool voided = false) {
        Doc d{QString::fromLatin1(number), QStringLiteral("t")};
        d.kind = QString::fromLatin1(kind);
        d.sent = sent;
        d.finished = finished;
        d.voided = voided;
        return addDoc(d);
    };
    add("A", "0101", at(3, 15, 9));      // the chosen day, morning
    add("B", "0102", at(3, 9, 0, 0));    // six days before, midnight
    add("C", "0103", at(3, 8, 23, 59));  // seven days before: outside the week; withdrawn kind
    add("D", "0201", at(3, 1, 0, 0));    // first of the month
    add("E", "0101", at(2, 28, 23, 59)); // the month before
    add("F", "0101", at(3, 15, 10), false);       // unfinished
    add("G", "0101", at(3, 15, 11), true, true);  // voided
    add("H", "9999", at(3, 15, 12));     // kind without a row
    Doc unsent{"I", "t"};
    // Counts as finished but has no sent date, so no period may list it.
    addDoc(unsent);

    struct Case { const char *node; Period period; QStringList numbers; };
    const QDate day(2026, 3, 15);
    // The week is the chosen day and the six before it: from 15 March it starts on 9 March at
    // midnight, so B is in and C, one minute earlier, is out. The month starts on the 1st. C shows
    // under K and its type although the tree no longer offers its kind, while H appears nowhere
    // because its kind has no row.
    const Case cases[] = {
        {"K", Period::Day, {"A"}},
        {"K", Period::Week, {"A", "B"}},
        {"L$01", Period::Week, {"A", "B"}},
        {"$0101", Period::Week, {"A"}},
        {"K", Period::Month, {"A", "B", "C", "D"}},
        {"L$01", Period::Month, {"A", "B", "C"}},
        {"L$03", Period::Month, {}},
        {"$0201", Period::Month, {"D"}},
    };
    for (const Case &c : cases) {
        QStringList numbers;
        for (const CabinetRow &r : CabinetList(db, QString::fromLatin1(c.node), c.period, day))
            numbers << r.number;
        // The numbers are compared unsorted, so the order of the listing is checked as well.
        EXPECT_EQ(numbers, c.numbers) << c.node << int(c.period);
    }
    // With the first flag false and the second true the period is the month. With the first true,
    // the second chooses between week and day.
    EXPECT_EQ(PeriodOf(false, true), Period::Month);
    EXPECT_EQ(PeriodOf(true, true), Period::Week);
    EXPECT_EQ(PeriodOf(true, false), Period::Day);
    EXPECT_EQ(CountText(12), QStringLiteral("文件数量：12 份"));
    const auto rows = CabinetList(db, QStringLiteral("$0101"), Period::Day, day);
    ASSERT_EQ(rows.size(), 1);
    // Rows carry the names of drafter and kind, not their codes.
    EXPECT_EQ(rows[0].drafter, QStringLiteral("张伟"));
    EXPECT_EQ(rows[0].kind, QStringLiteral("请示"));
}

TEST_F(Archive, CabinetSearchCriteria)
{
    // The percent sign in the title lets the cases below search for a character that is also a
    // wildcard in SQL.
    Doc a{"BG-001", "关于100%完成年度预算的报告"};
    a.sent = at(3, 10, 15);
    a.drafted = at(3, 9, 8);
    addDoc(a);
    Doc b{"BG-002", "差旅报告"};
    b.drafter = QStringLiteral("1002");
    b.finished = false;
    b.drafted = at(3, 9, 18);
    addDoc(b); // a draft never sent
    Doc c{"BG-003", "作废的报告"};
    // Matches several of the criteria below but must not turn up in any result.
    c.voided = true;
    addDoc(c);
    Doc e{"", "无编号"};
    addDoc(e);

    struct Case { SearchCriteria c; QStringList numbers; };
    // Criteria are given by position: number, title, drafter, day drafted, day sent, department. A
    // nullopt leaves its criterion out, and with none set the search returns nothing instead of
    // everything. Blanks around a number are ignored. The underscore stands for one character:
    // 100_完成 finds the title because it covers the percent sign, but 100_成 would have to cover two
    // characters. A day counts whole, so 9 March finds the drafts of 08:00 and 18:00.
    const Case cases[] = {
        {{}, {}},
        {{QStringLiteral(" BG-001 ")}, {"BG-001"}},
        {{QString()}, {""}},
        {{std::nullopt, QStringLiteral("报告")}, {"BG-001", "BG-002"}},
        {{std::nullopt, QStringLiteral("100%完成")}, {"BG-001"}},
        {{std::nullopt, QStringLiteral("100_完成")}, {"BG-001"}}, // a typed "_" keeps its wildcard meaning
        {{std::nullopt, QStringLiteral("100_成")}, {}},
        {{std::nullopt, QStringLiteral("'; DELETE FROM XZ文件记录; --")}, {}},
        {{std::nullopt, std::nullopt, QStringLiteral("1002")}, {"BG-002"}},
        {{std::nullopt, std::nullopt, std::nullopt, QDate(2026, 3, 9)}, {"BG-001", "BG-002"}},
        {{std::nullopt, std::nullopt, std::nullopt, std::nullopt, QDate(2026, 3, 10)}, {"BG-001"}},
        {{std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("10")}, {"BG-001", "BG-002", ""}},
    };
    for (const Case &c : cases) {
        QStringList numbers;
        for (const CabinetRow &r : CabinetSearch(db, c.c))
            numbers << r.number;
        // Both sides are sorted because this test is about which documents are found, not their
        // order.
        numbers.sort();
        QStringList expected = c.numbers;
        expected.sort();
        EXPECT_EQ(numbers, expected);
    }
    // All four documents are still there, so the search text containing a DELETE was matched as
    // text and not run.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录")).toInt(), 4);
    const auto rows = CabinetSearch(db, SearchCriteria{QStringLiteral("BG-001")});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].kind, QStringLiteral("请示")) << "the kind's name, as the browse listing shows it";

    QStringList depts;
    for (const Choice &ch : SearchDepartments(db))
        depts << ch.text;
    // The closed department 1099 is not offered.
    EXPECT_EQ(depts, (QStringList{"10 办公室", "1001 财务部"}));
    QStringList staff;
    for (const Choice &ch : SearchStaff(db, QStringLiteral("10")))
        staff << ch.key;
    // Staff are found through the holder named in the post's own row. Employee 1002 shares P4 only
    // through 岗位员工new and is not listed, and department 1001 is not drawn in by beginning with 10.
    EXPECT_EQ(staff, (QStringList{"1001", "1003"}));
}

} // namespace

namespace {

using namespace documents::archive;

TEST_F(Archive, RoutingStatisticsListsTheLatestStep)
{
    // Stores an approval document, which addDoc() alone cannot mark as one. The finished argument
    // sets only 结束日期; the flag 是否结束 keeps its default of true for open documents too, so the
    // statistics must tell open from finished by the date.
    auto approval = [&](const char *number, const QDateTime &sent, bool finished) {
        Doc d{QString::fromLatin1(number), QStringLiteral("审批件")};
        d.sent = sent;
        const qint64 id = addDoc(d);
        db.exec(QStringLiteral("UPDATE XZ文件记录 SET 审批文件 = 1, 结束日期 = ? WHERE UniqueID = ?"),
                {finished ? QVariant(sent.addDays(3)) : QVariant(QMetaType(QMetaType::QDateTime)), id});
        return id;
    };
    const QDateTime d1(QDate(2026, 3, 2), QTime(9, 0));
    const qint64 a = approval("A", d1, false);
    route(a, "10", "P1", 1, d1.addDays(2));
    route(a, "1001", "P2", 2);                   // latest row: pending, 王芳 holds P2
    const qint64 b = approval("B", d1.addDays(29).addSecs(3600 * 8), true); // on the end date at 17:00
    route(b, "10", "P1", 1, d1.addDays(31));
    const qint64 c = approval("C", d1, false);
    route(c, "1001", "P3", 1);                   // vacant post: not listed
    approval("D", d1, false);                    // no routing rows: not listed
    Doc other{"E", "非审批件"};
    // Sent and routed like the others, but not marked as an approval document, so it must not be
    // listed.
    other.sent = d1;
    route(addDoc(other), "10", "P1", 1);

    const QDate from(2026, 3, 1), to(2026, 3, 31);
    // The departments are compared with the latest routing row and not with the sender's: A was
    // sent from 10 and now waits in 1001.
    const auto open = RoutingStatistics(db, {"10", "1001"}, from, to, false);
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].number, QStringLiteral("A"));
    EXPECT_EQ(open[0].approver, QStringLiteral("王芳"));
    EXPECT_EQ(open[0].sender, QStringLiteral("张伟"));
    EXPECT_TRUE(open[0].replied.isEmpty());
    EXPECT_EQ(open[0].sent, QStringLiteral("2026-03-02 09:00:00"));
    EXPECT_FALSE(open[0].daysRouted);
    ASSERT_TRUE(open[0].daysUntilNow);
    // The expected number is computed from the server's date, because it grows with the day the
    // test runs.
    EXPECT_EQ(*open[0].daysUntilNow, int(d1.date().daysTo(GetServerDate())));
    const auto done = RoutingStatistics(db, {"10"}, from, to, true);
    ASSERT_EQ(done.size(), 1) << "the end date counts whole";
    EXPECT_EQ(done[0].number, QStringLiteral("B"));
    // Sent on 31 March at 17:00 and answered on 2 April at 09:00, which is less than two full days
    // but two calendar dates apart. The end date stored by approval() is one day later and is not
    // used. The fallback of -99 turns an absent value into a plain mismatch.
    EXPECT_EQ(done[0].daysRouted.value_or(-99), 2);
    EXPECT_EQ(done[0].replied, QStringLiteral("2026-04-02 09:00:00"));
    // Open and finished rows fill opposite fields: days until now for a pending step, days routed
    // for an answered one.
    EXPECT_FALSE(done[0].daysUntilNow);
    EXPECT_TRUE(RoutingStatistics(db, {"1099"}, from, to, false).isEmpty());

    EXPECT_EQ(StatisticsRefusal({}, from, to), QStringLiteral("请选择部门！"));
    EXPECT_EQ(StatisticsRefusal({"10"}, to, from), QStringLiteral("请选择正确的日期时段！"));
    // A period of a single day is allowed; an empty text means that nothing is refused.
    EXPECT_EQ(StatisticsRefusal({"10"}, to, to), QString());
    EXPECT_EQ(StatisticsSheetName(from, to), QStringLiteral("发送日期：2026-03-01至2026-03-31"));
}

TEST(ArchiveText, DateTimeTextOfEitherEngine)
{
    // A stored time may arrive as text or as a date value, and both must give the same form.
    // Fractions of a second are dropped, a T between date and time is accepted, a date alone gets
    // midnight, and null gives an empty text.
    const struct {
        QVariant stored;
        const char *text;
    } cases[] = {
        {QVariant(), ""},
        {QVariant(QMetaType(QMetaType::QDateTime)), ""},
        {QStringLiteral("2026-03-02 09:05:07"), "2026-03-02 09:05:07"},
        {QStringLiteral("2026-03-02 09:05:07.250"), "2026-03-02 09:05:07"},
        {QStringLiteral("2026-03-02T09:05:07"), "2026-03-02 09:05:07"},
        {QStringLiteral("2026-03-02"), "2026-03-02 00:00:00"},
        {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)), "2026-12-31 23:59:58"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DateTimeText(c.stored), QString::fromLatin1(c.text)) << c.stored.toString().toStdString();
}

TEST_F(Archive, RoutingDetailOrdersStepsAndCountsDays)
{
    Doc d{"DX", "明细"};
    d.sent = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
    const qint64 id = addDoc(d);
    const QDateTime t = d.sent;
    // The steps are inserted out of order on purpose. Step 2 stays pending, step 1 is answered one
    // day after sending, step 10 after eleven days and the seal step -1 after twelve.
    for (int step : {10, -1, 2, 1})
        route(id, "10", "P1", step, step == 2 ? QVariant() : QVariant(t.addDays(step == -1 ? 12 : step == 10 ? 11 : 1)),
              QStringLiteral("意见%1").arg(step));
    route(id, "9999", "P1", 3); // a department not in the register: not listed
    db.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 查阅人 = '1001' WHERE 文件ID = ?"), {id});
    // Blanks around the number are ignored.
    const Detail detail = RoutingDetail(db, QStringLiteral("  DX "));
    ASSERT_TRUE(detail.header);
    EXPECT_EQ(detail.header->department, QStringLiteral("办公室"));
    QList<int> steps;
    QList<std::optional<int>> days;
    for (const DetailStep &s : detail.steps) {
        steps << s.step;
        days << s.days;
    }
    // The seal step is not sorted by its value of -1: it comes after steps 1 and 2 but before step
    // 10.
    EXPECT_EQ(steps, (QList<int>{1, 2, -1, 10}));
    // Days run from the previous listed step's reply, or from sending for the first. Step 1 took
    // one day, and step 2 has no reply. The seal step has no earlier reply to count from, so it
    // stays empty as well. Step 10 was answered on day 11, one day before the seal step on day 12,
    // which gives -1.
    EXPECT_EQ(days, (QList<std::optional<int>>{1, std::nullopt, std::nullopt, -1}));
    EXPECT_EQ(detail.steps[0].approver, QStringLiteral("张伟"));
    // An unknown number is reported by the absent header and not by an error.
    EXPECT_FALSE(RoutingDetail(db, QStringLiteral("nope")).header);
}

} // namespace

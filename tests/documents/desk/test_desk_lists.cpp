// The desk's list statements on the demo rows: who sees what, the faults the
// loaders mend (no posts, NULL columns, repeats, sorts).
#include "desk_fixture.h"

#include "common/lookups.h"
#include "documents/desk/desk_lists.h"
#include "documents/desk/desk_order.h"
#include "documents/desk/desk_pages.h"
#include "platform/clock.h"

#include <QMap>

using namespace documents;
using namespace documents::desk;

namespace {
// Keeps the order and the repeats of the list, so comparing its result also checks sorting and
// double rows.
QStringList titles(const DeskFileList &rows)
{
    QStringList out;
    for (const DeskFileRecord &r : rows)
        out << r.文件标题;
    return out;
}
} // namespace

TEST_F(DeskTest, ApproverPostsAreHeldThenDelegated)
{
    // The moment comes from the database server. The demo's delegation must be running at that
    // moment and be over three months later.
    const QDateTime now = common::ServerDateTime(db());
    // The order is part of the result: the user's own post first, then the delegated one.
    EXPECT_EQ(ApproverPosts(db(), QStringLiteral("1012"), now), (QStringList{QStringLiteral("P006"), QStringLiteral("P005")}));
    EXPECT_EQ(PostListText(ApproverPosts(db(), QStringLiteral("1012"), now)), QStringLiteral("'P006','P005'"));
    // The delegation is over after its end.
    EXPECT_EQ(ApproverPosts(db(), QStringLiteral("1012"), now.addMonths(3)), QStringList{QStringLiteral("P006")});
    // An unknown employee number gives an empty list, not an error.
    EXPECT_TRUE(ApproverPosts(db(), QStringLiteral("9999"), now).isEmpty());
}

TEST_F(DeskTest, DeskListsDealRowsToTheirLists)
{
    // A scope is the list of posts followed by the employee number. Here it holds the same two
    // posts that ApproverPosts finds for this user in the test above.
    const DeskScope scope{{QStringLiteral("P006"), QStringLiteral("P005")}, QStringLiteral("1012")};
    const DeskLists l = LoadDeskLists(db(), scope, GetServerDate());
    EXPECT_EQ(titles(l.notices), (QStringList{u8("关于春节假期值班安排的通知"), u8("关于启用新版行政专用章的通知")}));
    EXPECT_EQ(titles(l.announcements), QStringList{u8("2025年度优秀员工评选结果公告")});
    // The delegated post's approval comes with the user's own.
    EXPECT_EQ(titles(l.approvals).size(), 2);
    EXPECT_TRUE(titles(l.approvals).contains(u8("关于行政人事部增设档案柜的请示")));
    EXPECT_EQ(titles(l.circulation), QStringList{u8("关于加强小区消防安全管理的函")});
    const DeskFileRecord &seal = l.notices[1];
    EXPECT_EQ(seal.盖章环节, 1);
    EXPECT_EQ(seal.顺序, -1);
    EXPECT_EQ(l.notices[0].FJSL, 1);
    EXPECT_EQ(l.notices[0].发件部门, u8("行政人事部"));

    // An answered notice stays while valid; a replied circulation row leaves.
    const DeskLists other = LoadDeskLists(db(), {{QStringLiteral("P021"), QStringLiteral("P030")}, QStringLiteral("1004")},
                                          GetServerDate());
    // One title stands twice because the lists hold routing rows, not documents: a notice routed
    // to the user more than once is shown once for each row.
    EXPECT_EQ(titles(other.notices), (QStringList{u8("关于调整物业服务中心作息时间的通知"), u8("关于春节假期值班安排的通知"),
                                                  u8("关于春节假期值班安排的通知")}));
    EXPECT_EQ(LoadNoticeList(db(), {{QStringLiteral("P006")}, QStringLiteral("1012")}, GetServerDate(), false).size(), 2);
}

// The desk reads pending rows and answered notices apart: every row of the
// user's posts that belongs on the desk comes exactly once, the others never.
TEST_F(DeskTest, DeskListsHoldEachRowOfTheUserOnce)
{
    const QDate today = GetServerDate();
    // Expiry is judged by the day. The notice that ends today at 17:00 must be listed even when
    // the test runs in the evening.
    const QDateTime expiresToday(today, QTime(17, 0)), expiredYesterday(today.addDays(-1), QTime(17, 0)),
        expiresTomorrow(today.addDays(1), QTime(9, 0));
    const QVariant none;
    // The new documents borrow department, post and drafter from a demo document, so they carry
    // sender codes that the demo rows already use.
    const auto sender = db().queryOne(u8("SELECT 部门, 岗位, 拟稿人 FROM XZ文件记录 WHERE 文件标题 = ?"),
                                      {u8("关于春节假期值班安排的通知")});
    ASSERT_TRUE(sender);
    struct Row { const char *post; bool answered; };
    struct Case {
        const char *title;
        int notice, announcement, approval;
        QVariant expires;
        QList<Row> rows;
        bool listed; // each of its rows at the user's posts
    };
    // An unanswered row is listed even when its notice has expired. An answered one stays only for
    // a notice or announcement that has no expiry or has not passed its last day, so the answered
    // request and the expired answered notice go. A document that is both notice and announcement
    // belongs to the notices alone.
    const Case cases[] = {
        {"待批请示", 0, 0, 1, none, {{"PX1", false}}, true},
        {"已批请示", 0, 0, 1, none, {{"PX1", true}}, false},
        {"待阅传阅", 0, 0, 0, none, {{"PX2", false}}, true},
        {"待阅通知", 1, 0, 0, expiredYesterday, {{"PX1", false}}, true},
        {"已阅无期通知", 1, 0, 0, none, {{"PX1", true}}, true},
        {"今日到期通知", 1, 0, 0, expiresToday, {{"PX2", true}}, true},
        {"过期通知", 1, 0, 0, expiredYesterday, {{"PX1", true}}, false},
        {"已阅公告", 0, 1, 0, expiresTomorrow, {{"PX1", true}}, true},
        {"通知兼公告", 1, 1, 0, none, {{"PX1", true}}, true},
        {"两岗通知", 1, 0, 0, none, {{"PX1", true}, {"PX2", false}}, true},
        {"他岗通知", 1, 0, 0, none, {{"PY1", false}, {"PY1", true}}, false},
    };
    QList<qint32> expected;
    for (const Case &c : cases) {
        // A missing expiry is bound as a null of the date-time type instead of an untyped
        // QVariant, so the parameter keeps its type.
        const qint64 id = db().insert(
            u8("INSERT INTO XZ文件记录 (文件标题, 是否通知, 是否公告, 审批文件, 到期日期, 部门, 岗位, 拟稿人, 是否发送, 发送日期)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"),
            {u8(c.title), c.notice, c.announcement, c.approval, c.expires.isNull() ? QVariant(QMetaType(QMetaType::QDateTime)) : c.expires,
             sender->str(u8("部门")), sender->str(u8("岗位")), sender->str(u8("拟稿人")), expiredYesterday},
            QStringLiteral("UniqueID"));
        // Steps count from 1 again for each document, so the notice at two posts gets steps 1 and
        // 2.
        int step = 0;
        for (const Row &r : c.rows) {
            const qint64 row = db().insert(u8("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 是否主送, 送达时间, 回复日期)"
                                              " VALUES (?, '1001', ?, ?, 1, ?, ?)"),
                                           {id, QString::fromLatin1(r.post), ++step, expiredYesterday,
                                            r.answered ? QVariant(expiredYesterday) : QVariant(QMetaType(QMetaType::QDateTime))},
                                           QStringLiteral("UniqueID"));
            // Expectations are kept by routing row, not by document: the notice at PX1 and PX2
            // adds two ids here.
            if (c.listed && QByteArray(r.post).startsWith("PX"))
                expected << qint32(row);
        }
    }
    // No demo row may sit at PX1 or PX2, because the lists are compared whole with the rows
    // inserted above.
    const DeskLists l = LoadDeskLists(db(), {{QStringLiteral("PX1"), QStringLiteral("PX2")}, QStringLiteral("1012")}, today);
    QList<qint32> listed;
    QStringList notices;
    // The four lists are poured into one, so a row dealt to two of them turns up twice and breaks
    // the comparison with the expected ids.
    for (const DeskFileList *list : {&l.approvals, &l.circulation, &l.notices, &l.announcements})
        for (const DeskFileRecord &r : *list)
            listed << r.流转情况ID;
    for (const DeskFileRecord &r : l.notices)
        notices << r.文件标题;
    // Each list has an order of its own. Sorting both sides leaves only the question of which rows
    // come and how often.
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(titles(l.approvals), QStringList{u8("待批请示")});
    EXPECT_EQ(titles(l.circulation), QStringList{u8("待阅传阅")});
    EXPECT_EQ(titles(l.announcements), QStringList{u8("已阅公告")});
    notices.sort();
    // The notice at two posts is expected twice, and the one that is also an announcement is
    // expected here rather than among the announcements.
    QStringList expectedNotices{u8("待阅通知"), u8("已阅无期通知"), u8("今日到期通知"), u8("通知兼公告"), u8("两岗通知"), u8("两岗通知")};
    expectedNotices.sort();
    EXPECT_EQ(notices, expectedNotices);
}

// The reviewed list holds each document once, at the highest step the user
// answered (rows alike at one step count once); the outbox holds each sent
// document of the user's posts or drafted by the user once.
TEST_F(DeskTest, ReviewedAndOutboxHoldEachDocumentOnce)
{
    const auto sender = db().queryOne(u8("SELECT 部门 FROM XZ文件记录 WHERE 文件标题 = ?"), {u8("关于春节假期值班安排的通知")});
    ASSERT_TRUE(sender);
    // Answers lie two days back and sending three, so a document is sent before it is answered.
    const QDateTime answered(GetServerDate().addDays(-2), QTime(10, 0));
    const QVariant pending{QMetaType(QMetaType::QDateTime)};
    struct Step { const char *post; int order; bool answered; };
    struct Case {
        const char *title;
        const char *post, *drafter;
        bool sent;
        QList<Step> steps;
        int reviewedAt; // the step listed as reviewed, 0 when not listed
        bool sentListed;
    };
    // The user is T900 at posts PZ1 and PZ2. In the first case both posts answered step 2, which
    // must give one entry at 2. In the third, step 2 is unanswered, so the entry falls back to
    // step 1. That document has a foreign post and drafter and stays out of the outbox, while the
    // second gets in by its drafter alone and the first by its post alone.
    const Case cases[] = {
        {"两岗同步回复", "PZ1", "T901", true, {{"PZ1", 2, true}, {"PZ2", 2, true}, {"PY1", 1, true}}, 2, true},
        {"前后两步", "PY1", "T900", true, {{"PZ1", 1, true}, {"PZ2", 3, true}}, 3, true},
        {"后步未复", "PY1", "T901", true, {{"PZ1", 1, true}, {"PZ2", 2, false}}, 1, false},
        {"他岗回复", "PZ2", "T900", true, {{"PY1", 1, true}}, 0, true},
        {"本人草稿", "PZ1", "T900", false, {}, 0, false},
    };
    for (const Case &c : cases) {
        const qint64 id = db().insert(u8("INSERT INTO XZ文件记录 (文件标题, 审批文件, 部门, 岗位, 拟稿人, 是否发送, 发送日期)"
                                         " VALUES (?, 1, ?, ?, ?, ?, ?)"),
                                      {u8(c.title), sender->str(u8("部门")), QString::fromLatin1(c.post),
                                       QString::fromLatin1(c.drafter), c.sent ? 1 : 0,
                                       c.sent ? QVariant(answered.addDays(-1)) : pending},
                                      QStringLiteral("UniqueID"));
        for (const Step &st : c.steps)
            db().exec(u8("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 是否主送, 送达时间, 回复日期) VALUES (?, '1001', ?, ?, 1, ?, ?)"),
                      {id, QString::fromLatin1(st.post), st.order, answered.addDays(-1), st.answered ? QVariant(answered) : pending});
    }
    const DeskScope scope{{QStringLiteral("PZ1"), QStringLiteral("PZ2")}, QStringLiteral("T900")};
    // Steps are collected in a list for each title, not in a single value: a document listed twice
    // would give {2, 2} where {2} is expected.
    QMap<QString, QList<int>> reviewed;
    for (const DeskFileRecord &r : LoadReviewed(db(), scope, GetServerDate(), std::nullopt))
        reviewed[r.文件标题] << r.顺序;
    QStringList sent = titles(LoadOutbox(db(), scope).sent);
    sent.sort();
    QStringList expectedSent;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // A title that was not listed has no key in the map, and value() then gives the empty list
        // that stands for a reviewedAt of 0.
        EXPECT_EQ(reviewed.value(u8(c.title)), c.reviewedAt ? QList<int>{c.reviewedAt} : QList<int>{});
        if (c.sentListed)
            expectedSent << u8(c.title);
    }
    expectedSent.sort();
    // The whole outbox is compared, so a demo document slipping into this user's scope would fail
    // here too.
    EXPECT_EQ(sent, expectedSent);
}

TEST_F(DeskTest, AUserWithoutPostsSeesWhatTheyDraftedOrDecided)
{
    // With no posts the loaders have nothing to put in a list of posts, and an empty IN () is a
    // syntax error on many engines. Each call below must still run and return.
    const DeskScope none{{}, QStringLiteral("1012")};
    const QDate today = GetServerDate();
    const DeskLists l = LoadDeskLists(db(), none, today);
    EXPECT_TRUE(l.notices.isEmpty() && l.approvals.isEmpty() && l.circulation.isEmpty() && l.announcements.isEmpty());
    EXPECT_TRUE(LoadReviewed(db(), none, today, std::nullopt).isEmpty());
    EXPECT_TRUE(LoadLookBack(db(), none).isEmpty());
    const OutboxLists o = LoadOutbox(db(), none);
    // These come through the drafter, the part of the outbox rule that needs no post. The reviewed
    // and look-back lists go empty without posts.
    EXPECT_EQ(o.sent.size(), 5);
    EXPECT_EQ(LoadDrafts(db(), none).size(), 1);
    // The cabinet query finds the rows the user decided.
    EXPECT_FALSE(QueryDocuments(db(), QueryScope::Cabinet, none, {}).isEmpty());
}

TEST_F(DeskTest, OutboxSplitsFinishedAndInFlowWithTheCurrentStep)
{
    const DeskScope scope{{QStringLiteral("P006"), QStringLiteral("P005")}, QStringLiteral("1012")};
    const OutboxLists o = LoadOutbox(db(), scope);
    EXPECT_EQ(titles(o.finished).size(), 3);
    EXPECT_EQ(o.unreadFinished, 2); // the approved one and the withdrawn one; the rejected one was looked at
    const auto inFlow = titles(o.inFlow);
    // The title has to be present before it is looked up, since indexOf gives -1 for a missing one
    // and that is no valid index.
    ASSERT_TRUE(inFlow.contains(u8("二〇二五年第一季度行政工作简报")));
    const DeskFileRecord &noHolder = o.inFlow[inFlow.indexOf(u8("二〇二五年第一季度行政工作简报"))];
    // When nobody holds the post of the current step, fixed words take the place of the person's
    // name, while the post itself is still named.
    EXPECT_EQ(noHolder.发件人, u8("岗位无人"));
    EXPECT_EQ(noHolder.发件岗位, u8("阳光收费员"));
    const DeskFileRecord &atManager = o.inFlow[inFlow.indexOf(u8("关于翠湖苑电梯维保费用的请示"))];
    EXPECT_EQ(atManager.发件人, u8("陈志强"));

    // NULL 编号, 部门 and 是否结束 read as "" and 0; each document once.
    db().exec(u8("UPDATE XZ文件记录 SET 编号 = NULL, 部门 = NULL, 是否结束 = NULL WHERE 文件标题 = ?"),
              {u8("关于翠湖苑电梯维保费用的请示")});
    db().exec(u8("UPDATE XZ文件记录 SET 编号 = NULL WHERE 文件标题 = ?"), {u8("二〇二五年第一季度行政工作简报")});
    const OutboxLists again = LoadOutbox(db(), scope);
    // The count stays the same although one document has lost its department: the lookup of the
    // department's name must not drop the row.
    EXPECT_EQ(again.sent.size(), o.sent.size());
    // Still in flow, so a NULL end flag is read as not ended.
    EXPECT_TRUE(titles(again.inFlow).contains(u8("关于翠湖苑电梯维保费用的请示")));
}

TEST_F(DeskTest, AnEndedNoticeShowsTheFinishedNoticeStateInEveryOutboxList)
{
    const DeskScope scope{{QStringLiteral("P006"), QStringLiteral("P005")}, QStringLiteral("1012")};
    const OutboxLists before = LoadOutbox(db(), scope);
    ASSERT_FALSE(before.finished.isEmpty());
    QString title;
    // Withdrawn documents are passed over, and the last of the remaining finished ones is used.
    for (const DeskFileRecord &f : before.finished)
        if (!f.撤销)
            title = f.文件标题;
    ASSERT_FALSE(title.isEmpty());
    for (const char *flag : {"是否通知", "是否公告"}) {
        SCOPED_TRACE(flag);
        // The three kind flags are cleared first. Otherwise the second round would still carry the
        // notice flag set in the first, and would not test the announcement flag alone.
        db().exec(u8("UPDATE XZ文件记录 SET 是否通知 = 0, 是否公告 = 0, 审批文件 = 0 WHERE 文件标题 = ?"), {title});
        // A column name cannot be bound as a value, so it is joined into the text. It comes from
        // the two fixed names of the loop.
        db().exec(u8("UPDATE XZ文件记录 SET ") + u8(flag) + u8(" = 1 WHERE 文件标题 = ?"), {title});
        const OutboxLists o = LoadOutbox(db(), scope);
        // Returns a copy. A missing title records a failure and gives a blank record, so the test
        // goes on to the other checks without reading past the list.
        const auto pick = [&](const DeskFileList &list) {
            for (const DeskFileRecord &r : list)
                if (r.文件标题 == title)
                    return r;
            ADD_FAILURE() << "not listed";
            return DeskFileRecord{};
        };
        // Index 1 of the row's texts is the state column. value() gives an empty string if the row
        // has fewer texts, so a short row fails the comparison instead of crashing.
        EXPECT_EQ(RowTexts(DeskList::Sent, pick(o.sent)).value(1), u8("完成流转"));
        EXPECT_EQ(RowTexts(DeskList::Finished, pick(o.finished)).value(1), u8("完成流转"));
    }
}

TEST_F(DeskTest, ReviewedRangeAndLookBack)
{
    const DeskScope scope{{QStringLiteral("P006"), QStringLiteral("P005")}, QStringLiteral("1012")};
    const QDate today = GetServerDate();
    const auto all = LoadReviewed(db(), scope, today, std::nullopt);
    EXPECT_EQ(all.size(), 5);
    // A range of 5 leaves two of the five rows, while the very long one below gives the same count
    // as no range at all.
    EXPECT_EQ(LoadReviewed(db(), scope, today, 5).size(), 2);
    EXPECT_EQ(LoadReviewed(db(), scope, today, 36500).size(), 5);
    const auto back = LoadLookBack(db(), scope);
    // The size is asserted because the single record is read by index right after.
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].文件标题, u8("关于印发《公司考勤管理办法》的通知"));
    // The record must name its routing row; an id of 0 would mean that the statement did not read
    // it.
    EXPECT_NE(back[0].流转情况ID, 0);
}

TEST_F(DeskTest, SortsComeFromTheOrderTablesWithEmptyValuesFirst)
{
    const DeskScope scope{{QStringLiteral("P006"), QStringLiteral("P005")}, QStringLiteral("1012")};
    // One of the two approvals loses its number, so the sort on column 2 has exactly one empty
    // value to place.
    db().exec(u8("UPDATE XZ文件记录 SET 编号 = NULL WHERE 文件标题 = ?"), {u8("关于行政人事部增设档案柜的请示")});
    // Engines differ on where NULL sorts: SQL Server and SQLite put it first in ascending order,
    // PostgreSQL last. The order clause must give one answer, empty first going up and last going
    // down.
    const auto asc = LoadDeskLists(db(), scope, GetServerDate(), SortOrderClause(DeskList::Approvals, 2, true)).approvals;
    ASSERT_EQ(asc.size(), 2);
    EXPECT_EQ(asc[0].编号, QString());
    const auto desc = LoadDeskLists(db(), scope, GetServerDate(), SortOrderClause(DeskList::Approvals, 2, false)).approvals;
    EXPECT_EQ(desc[1].编号, QString());
    // Every table's order runs on its statement.
    for (int c = 1; c <= 9; ++c) {
        // Odd columns sort upwards and even ones downwards here. The rows are not looked at: a
        // sort column that the statement does not know would come out as an exception.
        EXPECT_NO_THROW(LoadOutbox(db(), scope, SortOrderClause(DeskList::InFlow, c, c % 2)));
        EXPECT_NO_THROW(LoadReviewed(db(), scope, GetServerDate(), std::nullopt, SortOrderClause(DeskList::Reviewed, c, true)));
        EXPECT_NO_THROW(LoadLookBack(db(), scope, SortOrderClause(DeskList::LookBack, c, false)));
        EXPECT_NO_THROW(LoadDeskLists(db(), scope, GetServerDate(), SortOrderClause(DeskList::Notices, c, true)));
    }
}

TEST_F(DeskTest, QueryScopes)
{
    const DeskScope scope{{QStringLiteral("P006"), QStringLiteral("P005")}, QStringLiteral("1012")};
    EXPECT_EQ(QueryDocuments(db(), QueryScope::Desk, scope, {}).size(), 6);
    EXPECT_EQ(QueryDocuments(db(), QueryScope::Outbox, scope, {}).size(), 6);
    EXPECT_EQ(QueryDocuments(db(), QueryScope::Drafts, scope, {}).size(), 1);
    DocumentQueryCondition c;
    c.ended = true;
    // Three ended documents among the six of the outbox, as many as its finished list holds in the
    // split test above.
    EXPECT_EQ(QueryDocuments(db(), QueryScope::Outbox, scope, c).size(), 3);
    // Conditions add up, so the variable is emptied before each new search; otherwise the ended
    // term would narrow the title search too.
    c = {};
    // The text must travel as a bound value: it matches no title, and the query after it still
    // finds the table in place.
    c.titleContains = u8("'; DROP TABLE XZ文件记录; --");
    EXPECT_TRUE(QueryDocuments(db(), QueryScope::Cabinet, scope, c).isEmpty());
    c = {};
    c.senderNameContains = u8("赵");
    // Searches by the sender's name, which narrows the six desk rows to three.
    EXPECT_EQ(QueryDocuments(db(), QueryScope::Desk, scope, c).size(), 3);
}

TEST_F(DeskTest, TheCabinetListsEachRoutingRowOfTheUserOnce)
{
    const DeskScope scope{{QStringLiteral("P006"), QStringLiteral("P005")}, QStringLiteral("1012")};
    // An answered row of the user's post that also names the user, and a row
    // at no post that the user decided.
    db().exec(u8("UPDATE XZ文件流转情况 SET 查阅人 = '1012' WHERE UniqueID = (SELECT MIN(UniqueID) FROM XZ文件流转情况"
                 " WHERE 岗位 = 'P006' AND 回复日期 IS NOT NULL)"));
    // NOT IN is not true for a NULL post, so this picks a row that has a foreign post and then
    // takes the post away. It cannot be the row changed above, which sits at P006. Only the
    // decider now ties it to the user.
    db().exec(u8("UPDATE XZ文件流转情况 SET 岗位 = NULL, 查阅人 = '1012' WHERE UniqueID = (SELECT MIN(UniqueID) FROM XZ文件流转情况"
                 " WHERE 岗位 NOT IN ('P006', 'P005') AND 回复日期 IS NOT NULL)"));
    // Every answered row of the user's with its document's title.
    QList<std::pair<qint32, QString>> mine;
    // The expectation is built by one plain statement with both halves in an OR, which cannot
    // repeat a row. The inner joins leave out documents whose sending post or department is not in
    // its table.
    for (const db::Row &r : db().query(u8("SELECT R.UniqueID, D.文件标题 FROM XZ文件流转情况 R INNER JOIN XZ文件记录 D ON D.UniqueID = R.文件ID"
                                          " INNER JOIN 岗位信息new G ON D.岗位 = G.岗位代号"
                                          " INNER JOIN 职能部门new B ON D.部门 = B.职能部门编号"
                                          " WHERE R.回复日期 IS NOT NULL AND (R.岗位 IN ('P006', 'P005') OR R.查阅人 = '1012')"
                                          " ORDER BY R.UniqueID")))
        mine.append({qint32(r.toLong(QStringLiteral("UniqueID"))), r.str(u8("文件标题"))});
    ASSERT_GE(mine.size(), 2);
    // The whole cabinet, and a search by the title of the document whose row
    // the user decided at no post (a search finds the rows another way).
    const auto decidedAtNoPost = db().queryOne(u8("SELECT D.文件标题 FROM XZ文件流转情况 R INNER JOIN XZ文件记录 D ON D.UniqueID = R.文件ID"
                                                  " WHERE R.岗位 IS NULL AND R.查阅人 = '1012'"));
    ASSERT_TRUE(decidedAtNoPost);
    const QString title = decidedAtNoPost->str(u8("文件标题"));
    ASSERT_FALSE(title.isEmpty());
    // The first round has no search text and leaves the condition empty; contains() is true for an
    // empty string, so it expects every row collected in mine.
    for (const QString &search : {QString(), title}) {
        SCOPED_TRACE(search.toStdString());
        DocumentQueryCondition c;
        if (!search.isEmpty())
            c.titleContains = search;
        QList<qint32> expected;
        for (const auto &[row, rowTitle] : mine)
            if (rowTitle.contains(search))
                expected << row;
        ASSERT_GE(expected.size(), 1);
        QList<qint32> listed;
        for (const DeskFileRecord &d : QueryDocuments(db(), QueryScope::Cabinet, scope, c))
            listed << d.流转情况ID;
        // The order of the cabinet is checked by the next test, so only the set of rows and their
        // number count here.
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, expected);
    }
}

// The desk and cabinet queries list by the sending department, then the
// latest sent first (an unsent document before any), then the routing row:
// several departments, documents sent at one moment and one not sent.
TEST_F(DeskTest, TheRoutedQueriesListByDepartmentThenLatestSentFirst)
{
    const DeskScope scope{{QStringLiteral("P006"), QStringLiteral("P005")}, QStringLiteral("1012")};
    // Used both to choose the documents that are changed and to build the expected order, so the
    // two speak of the same rows.
    const QString mine = u8("(R.岗位 IN ('P006', 'P005') OR R.查阅人 = '1012')");
    const QStringList departments = [&] {
        QStringList out;
        for (const db::Row &r : db().query(u8("SELECT 职能部门编号 FROM 职能部门new ORDER BY 职能部门编号")))
            out << r.str(QStringLiteral("职能部门编号"));
        return out;
    }();
    ASSERT_GE(departments.size(), 3);
    // The user's documents: spread over three departments, most sent at one
    // moment, the first unsent.
    QList<qint64> documents;
    // DISTINCT because one document can have several rows at the user's posts, and the loop below
    // should change it once.
    for (const db::Row &r : db().query(u8("SELECT DISTINCT R.文件ID FROM XZ文件流转情况 R WHERE ") + mine + u8(" ORDER BY R.文件ID")))
        documents << r.toLong(QStringLiteral("文件ID"));
    ASSERT_GE(documents.size(), 6);
    const QDateTime moment(QDate(2025, 6, 1), QTime(9, 30));
    for (int i = 0; i < documents.size(); ++i) {
        // Document 0 has no sending date, numbers 3 and 7 go back by 3 and 7 days, and the others
        // share one moment. Only the routing row's id can then decide between rows of the same
        // department and moment.
        const QVariant sent = i == 0 ? QVariant(QMetaType(QMetaType::QDateTime)) : QVariant(i % 4 == 3 ? moment.addDays(-i) : moment);
        db().exec(u8("UPDATE XZ文件记录 SET 部门 = ?, 发送日期 = ? WHERE UniqueID = ?"),
                  {departments[(documents.size() - i) % 3], sent, documents[i]});
    }
    // The desk holds the rows without a reply date and the cabinet those with one. The condition
    // is a fixed piece of SQL, so it goes into the text directly.
    for (const auto &[queryScope, replied] : {std::pair{QueryScope::Desk, "IS NULL"}, std::pair{QueryScope::Cabinet, "IS NOT NULL"}}) {
        SCOPED_TRACE(replied);
        QList<qint32> expected;
        for (const db::Row &r : db().query(u8("SELECT R.UniqueID FROM XZ文件流转情况 R INNER JOIN XZ文件记录 D ON D.UniqueID = R.文件ID"
                                              " INNER JOIN 岗位信息new G ON D.岗位 = G.岗位代号"
                                              " INNER JOIN 职能部门new B ON D.部门 = B.职能部门编号"
                                              " WHERE R.回复日期 ") + QString::fromLatin1(replied) + u8(" AND ") + mine
                                           + u8(" ORDER BY D.部门, D.发送日期 DESC, R.UniqueID")))
            expected << qint32(r.toLong(QStringLiteral("UniqueID")));
        ASSERT_GE(expected.size(), 3);
        QList<qint32> listed;
        for (const DeskFileRecord &d : QueryDocuments(db(), queryScope, scope, {}))
            listed << d.流转情况ID;
        // Compared without sorting, as the order itself is under test.
        EXPECT_EQ(listed, expected);
    }
}

// The query's records read flags and kinds row by row: any non-zero flag is
// set and NULL is not; the kind is its name, else its code, else "" (a row
// without a kind name reads one column more than its neighbours).
TEST_F(DeskTest, QueryRecordsReadFlagsAndKindsOnEveryRow)
{
    // TK1 has a name and TK2 has a NULL one. The cases also use TK9, which is not added here and
    // is expected to show its code.
    db().exec(u8("INSERT INTO XZ文件名称 (文件编号, 文件名称, 文件类型) VALUES ('TK1', '测试类别', 'XZ'), ('TK2', NULL, 'XZ')"));
    const struct {
        const char *title;
        QVariant approval, agreed, withdrawn;
        const char *kind;
        bool approvalSet, agreedSet, withdrawnSet;
        const char *kindShown;
    } cases[] = {
        {"测试草稿1", QVariant(QMetaType(QMetaType::Int)), 0, 1, "TK2", false, false, true, "TK2"},
        {"测试草稿2", 1, QVariant(QMetaType(QMetaType::Int)), 0, "TK1", true, false, false, "测试类别"},
        {"测试草稿3", 2, 1, -1, "TK2", true, true, true, "TK2"},
        {"测试草稿4", 0, -3, QVariant(QMetaType(QMetaType::Int)), nullptr, false, true, false, ""},
        {"测试草稿5", -1, 1, 1, "TK1", true, true, true, "测试类别"},
        {"测试草稿6", 0, 0, 0, "TK9", false, false, false, "TK9"},
    };
    for (const auto &c : cases)
        db().exec(u8("INSERT INTO XZ文件记录 (文件类型, 文件标题, 模板类型, 审批文件, 是否同意, 撤销, 部门, 岗位, 拟稿人, 拟稿日期)"
                     " VALUES (?, ?, 'HTML', ?, ?, ?, '1001', 'P006', '1012', ?)"),
                  {c.kind ? QVariant(u8(c.kind)) : QVariant(QMetaType(QMetaType::QString)), u8(c.title), c.approval, c.agreed,
                   c.withdrawn, QDateTime(QDate(2025, 3, 1), QTime(8, 0))});
    // The title term keeps the demo's own drafts out, so that the count below can equal the number
    // of cases.
    DocumentQueryCondition only;
    only.titleContains = u8("测试草稿");
    const DeskFileList rows =
        QueryDocuments(db(), QueryScope::Drafts, {{QStringLiteral("P006")}, QStringLiteral("1012")}, only);
    ASSERT_EQ(rows.size(), std::size(cases));
    // Records are matched to cases by position. The drafts share one drafting date, so they must
    // come back in the order in which they were inserted.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.title);
        EXPECT_EQ(rows[i].文件标题, u8(c.title));
        EXPECT_EQ(rows[i].审批文件, c.approvalSet ? 1 : 0);
        EXPECT_EQ(rows[i].是否同意, c.agreedSet ? 1 : 0);
        EXPECT_EQ(rows[i].撤销, c.withdrawnSet ? 1 : 0);
        EXPECT_EQ(rows[i].文件类型, u8(c.kindShown));
    }
}

// The desk and the cabinet read their flags row by row, on every read: any
// non-zero value is set and NULL is not, the desk deals its rows by them, and
// a second read after the flags changed shows the new values.
TEST_F(DeskTest, DeskAndQueryRecordsReadRoutingFlagsOnEveryRead)
{
    // The first three are columns of the document, while main and seal belong to its routing row;
    // setFlags therefore needs two statements.
    struct Flags {
        QVariant notice, announcement, approval, main, seal;
    };
    const QVariant null{QMetaType(QMetaType::Int)};
    const char *const titles[] = {"标志测试1", "标志测试2", "标志测试3", "标志测试4"};
    QList<qint64> ids;
    for (const char *t : titles) {
        const qint64 id = db().insert(u8("INSERT INTO XZ文件记录 (文件类型, 文件标题, 模板类型, 部门, 岗位, 拟稿人, 拟稿日期, 是否发送, 发送日期)"
                                         " VALUES ('XZ', ?, 'HTML', '1002', 'P006', '1012', ?, 1, ?)"),
                                      {u8(t), QDateTime(QDate(2025, 3, 1), QTime(8, 0)), QDateTime(QDate(2025, 3, 1), QTime(9, 0))},
                                      QStringLiteral("UniqueID"));
        ids << id;
        db().exec(u8("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 送达时间) VALUES (?, '1002', 'P006', 1, ?)"),
                  {id, QDateTime(QDate(2025, 3, 1), QTime(9, 0, int(ids.size())))});
    }
    const auto setFlags = [&](int i, const Flags &f) {
        db().exec(u8("UPDATE XZ文件记录 SET 是否通知 = ?, 是否公告 = ?, 审批文件 = ? WHERE UniqueID = ?"),
                  {f.notice, f.announcement, f.approval, ids[i]});
        db().exec(u8("UPDATE XZ文件流转情况 SET 是否主送 = ?, 盖章环节 = ? WHERE 文件ID = ?"), {f.main, f.seal, ids[i]});
    };
    // The pointer leads into the list that was passed in and is good only while that list lives; a
    // missing title gives null.
    const auto find = [](const DeskFileList &rows, const char *title) -> const DeskFileRecord * {
        for (const DeskFileRecord &r : rows)
            if (r.文件标题 == u8(title))
                return &r;
        return nullptr;
    };
    // Brings a stored flag to the 0 or 1 that the records should show: -3 becomes 1, and NULL and
    // 0 both become 0.
    const auto set = [](const QVariant &flag) -> qint16 { return flag.isNull() || flag.toInt() == 0 ? 0 : 1; };
    const DeskScope scope{{QStringLiteral("P006")}, QStringLiteral("1012")};
    // Each case: the flags, then the list the row lands on (0 notices,
    // 1 announcements, 2 approvals, 3 circulation) and the routing flags read.
    struct Case {
        Flags flags;
        int list;
        qint16 main, seal;
    };
    // The flags have a rank: notice before announcement before approval, and circulation when none
    // is set. The second row is an announcement and also an approval, and must land on the
    // announcements.
    const Case first[] = {
        {{2, 0, null, null, 0}, 0, 0, 0},
        {{null, -1, 1, 2, null}, 1, 1, 0},
        {{0, null, -3, 1, 3}, 2, 1, 1},
        {{null, null, 0, 0, -1}, 3, 0, 1},
    };
    // Each document changes its list or its routing flags: the lists go from 0, 1, 2, 3 to 3, 2,
    // 1, 0. The last row sets all three kinds at once and belongs to the notices.
    const Case second[] = {
        {{0, 0, 0, -1, 1}, 3, 1, 1},
        {{0, null, 2, null, 0}, 2, 0, 0},
        {{null, 1, 0, 0, null}, 1, 0, 0},
        {{1, 1, 1, 1, 0}, 0, 1, 0},
    };
    // The second round updates the same four documents on the same database, so values kept from
    // the first read would be noticed. The arrays become pointers here and lose their size, hence
    // the fixed 4 in the loops.
    for (const auto *cases : {first, second}) {
        for (int i = 0; i < 4; ++i)
            setFlags(i, cases[i].flags);
        const DeskLists l = LoadDeskLists(db(), scope, GetServerDate());
        // The order must follow the numbers in Case::list, which are used as indexes into this
        // array.
        const DeskFileList *lists[] = {&l.notices, &l.announcements, &l.approvals, &l.circulation};
        const DeskFileList query = QueryDocuments(db(), QueryScope::Desk, scope, {});
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(titles[i]);
            const Case &c = cases[i];
            // Checks the lists where the row must be missing as well as the one where it belongs,
            // so a row dealt twice is caught.
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(find(*lists[k], titles[i]) != nullptr, k == c.list) << "list " << k;
            const DeskFileRecord *onDesk = find(*lists[c.list], titles[i]);
            ASSERT_NE(onDesk, nullptr);
            EXPECT_EQ(onDesk->是否主送, c.main);
            EXPECT_EQ(onDesk->盖章环节, c.seal);
            EXPECT_EQ(onDesk->审批文件, set(c.flags.approval));
            // The same flags are read again through the desk query, which has its own statement.
            // Here the notice and announcement flags are compared as well, not just the list they
            // led to.
            const DeskFileRecord *queried = find(query, titles[i]);
            ASSERT_NE(queried, nullptr);
            EXPECT_EQ(queried->是否主送, c.main);
            EXPECT_EQ(queried->盖章环节, c.seal);
            EXPECT_EQ(queried->是否通知, set(c.flags.notice));
            EXPECT_EQ(queried->是否公告, set(c.flags.announcement));
            EXPECT_EQ(queried->审批文件, set(c.flags.approval));
        }
    }
}

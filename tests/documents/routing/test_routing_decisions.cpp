// Decisions on the desk: approving, rejecting, ending a review, the seal
// step and its stamp, and the end of a document in either routing.
#include "routing_fixture.h"

#include "documents/core/routing_seal.h"
#include "documents/routing/routing_ops.h"
#include "app/demo.h"
#include "common/connection.h"

using namespace documents::routing;
using routingtest::DocFields;

namespace {

// Adds nothing to the fixture; it gives these tests their suite name and access to the users, the
// database and the helpers.
class Decisions : public routingtest::RoutingFixture {};

TEST_F(Decisions, MultiStageApprovalDeliversTheNextStepThenEnds)
{
    // The defaults give a multi-stage approval document without a seal.
    const qint64 doc = makeDocument({});
    addPath(doc, QStringLiteral("P101"), 1);
    addPath(doc, QStringLiteral("P201"), 2);
    addPath(doc, QStringLiteral("P301"), 2); // a second row of step 2 is not delivered
    // The path rows are only the plan. This row puts step 1 before its approver, and later steps
    // get theirs from the decisions.
    deliver(doc, QStringLiteral("P101"), 1);

    // Quotes, a backslash, a character outside the basic plane and 5000 more characters check that
    // the opinion is stored unchanged, neither broken by SQL quoting nor cut short.
    const QString opinion = QStringLiteral("同意 'quoted' \\ back 😀 ") + QString(5000, QChar(u'字'));
    EXPECT_EQ(Approve(db, userA, req(doc, opinion)), Outcome::Done);
    EXPECT_EQ(rows(doc), (QStringList{"P101:1:Y", "P201:2:P"}));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 回复内容 FROM XZ文件流转情况 WHERE 岗位 = 'P101'")).toString(), opinion);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 查阅人 FROM XZ文件流转情况 WHERE 岗位 = 'P101'")).toString(), userA.jobNo);
    EXPECT_FALSE(document(doc).flag(QStringLiteral("是否结束")));

    // An opinion of blanks counts as none when approving, and 同意 is stored in its place.
    EXPECT_EQ(Approve(db, userB, req(doc, QStringLiteral("   "))), Outcome::Done);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 回复内容 FROM XZ文件流转情况 WHERE 岗位 = 'P201'")).toString(), QStringLiteral("同意"));
    const auto d = document(doc);
    // Step 2 is the last step of the path, so this approval ends the document and marks it as
    // agreed.
    EXPECT_EQ(d.toInt(QStringLiteral("是否结束")), 1);
    EXPECT_EQ(d.toInt(QStringLiteral("是否同意")), 1);
    EXPECT_TRUE(d.dateTime(QStringLiteral("结束日期")).isValid());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join('\n').toStdString();
}

// The end of a single-stage document: it ends when only the user's own rows
// were pending, however many there were.
TEST_F(Decisions, SingleStageEndsWhenOnlyOwnRowsWerePending)
{
    // routing is the first member of DocFields, so the single value in braces sets it and the rest
    // keep their defaults.
    const qint64 doc = makeDocument({QStringLiteral("单级")});
    deliver(doc, QStringLiteral("P101"), 0);
    deliver(doc, QStringLiteral("P102"), 0);
    deliver(doc, QStringLiteral("P201"), 0);

    // A's two rows are still pending after B's approval, so the document has to stay open.
    EXPECT_EQ(Approve(db, userB, req(doc)), Outcome::Done);
    EXPECT_EQ(document(doc).toInt(QStringLiteral("是否结束")), 0);
    EXPECT_EQ(Approve(db, userA, req(doc)), Outcome::Done); // both of A's rows at once
    EXPECT_EQ(rows(doc), (QStringList{"P101:0:Y", "P102:0:Y", "P201:0:Y"}));
    EXPECT_EQ(document(doc).toInt(QStringLiteral("是否结束")), 1);
}

TEST_F(Decisions, SealStepFollowsTheLastApprovalAndStampsTheBody)
{
    addSeal(QStringLiteral("YZ9"), QStringLiteral("公章"));
    DocFields s;
    s.seal = QStringLiteral("公章");
    // The body holds the seal placeholder twice, which lets the test see how many of them a stamp
    // replaces.
    s.body = QStringLiteral("<div id=GZimgdiv><img src=\"印章位置.yzwz\"></div><p>x</p><img src=\"印章位置.yzwz\">");
    const qint64 doc = makeDocument(s);
    addPath(doc, QStringLiteral("P101"), 1);
    deliver(doc, QStringLiteral("P101"), 1);

    EXPECT_EQ(Approve(db, userA, req(doc)), Outcome::Done);
    // The path is used up, but the document names a seal. Instead of ending, it gets a pending row
    // with step -1 for P900, the post that addSeal gives the seal by default.
    EXPECT_EQ(rows(doc), (QStringList{"P101:1:Y", "P900:-1:P"}));
    EXPECT_EQ(document(doc).toInt(QStringLiteral("是否结束")), 0);

    // For the keeper, approving means stamping: the same call fills in the body, stores the
    // picture, records 盖章人 and ends the document.
    EXPECT_EQ(Approve(db, keeper, req(doc, QStringLiteral("已盖章"))), Outcome::Done);
    const auto d = document(doc);
    EXPECT_EQ(d.toInt(QStringLiteral("是否结束")), 1);
    EXPECT_EQ(d.toInt(QStringLiteral("是否同意")), 1);
    EXPECT_EQ(d.toInt(QStringLiteral("拒绝盖章")), 0);
    EXPECT_EQ(d.str(QStringLiteral("盖章人")), keeper.jobNo);
    const QString body = BodyText(d.bytes(QStringLiteral("文件内容")));
    EXPECT_EQ(body.count(QStringLiteral("fileimg/YZ9.For")), 1);
    EXPECT_EQ(body.count(QStringLiteral("印章位置.yzwz")), 1); // only the first one is replaced
    const auto pic = db.queryOne(QStringLiteral("SELECT ImageName, Image FROM XZ文件记录图片 WHERE FileID = ?"), {doc});
    ASSERT_TRUE(pic);
    // The body and the picture table spell the name differently: a slash and .For in the body, a
    // backslash and .for in the table. Both are built from the seal's number, YZ9.
    EXPECT_EQ(pic->str(QStringLiteral("ImageName")), QStringLiteral("fileimg\\YZ9.for"));
    EXPECT_EQ(pic->bytes(QStringLiteral("Image")), QByteArray("\x89PNG-seal", 9));
}

TEST_F(Decisions, StampingAnRtfBodyStoresItAsHtml)
{
    addSeal(QStringLiteral("YZ9"), QStringLiteral("公章"));
    DocFields s;
    s.seal = QStringLiteral("公章");
    s.bodyKind = QStringLiteral("RTF");
    s.body = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
                            "{\\colortbl ;}\r\n\\viewkind4\\uc1\\pard\\f0\\fs18 hello\r\n\\par }");
    const qint64 doc = makeDocument(s);
    deliver(doc, QStringLiteral("P900"), -1);
    // deliver does not mark seal steps, so the flag is set here. The keeper's approval then counts
    // as a stamp and not as an ordinary step.
    db.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 盖章环节 = 1 WHERE 文件ID = ?"), {doc});

    EXPECT_EQ(Approve(db, keeper, req(doc)), Outcome::Done);
    const auto d = document(doc);
    // The stored body is now HTML, so its kind has to change with it, or the next reader would
    // take it for RTF.
    EXPECT_EQ(d.str(QStringLiteral("模板类型")), QStringLiteral("HTML"));
    const QString body = BodyText(d.bytes(QStringLiteral("文件内容")));
    EXPECT_TRUE(body.contains(QStringLiteral("hello"))) << body.toStdString();
    EXPECT_EQ(d.toInt(QStringLiteral("是否结束")), 1);
}

TEST_F(Decisions, SealGoneAtStampingKeepsTheBody)
{
    DocFields s;
    // No seal is added in this test, so the name cannot be found when the keeper approves.
    s.seal = QStringLiteral("不存在的章");
    s.body = QStringLiteral("<div id=GZimgdiv><img src=\"印章位置.yzwz\"></div>");
    const qint64 doc = makeDocument(s);
    deliver(doc, QStringLiteral("P900"), -1);
    db.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 盖章环节 = 1 WHERE 文件ID = ?"), {doc});
    DecisionRequest r = req(doc);
    // The page passed in differs from the stored body, so the comparison below shows which of the
    // two is kept.
    r.liveBody = QStringLiteral("<p>the browser's page</p>");
    EXPECT_EQ(Approve(db, keeper, r), Outcome::Done);
    EXPECT_EQ(BodyText(document(doc).bytes(QStringLiteral("文件内容"))), s.body);
    // A missing seal does not hold the document up at this point: it ends with its body unstamped.
    EXPECT_EQ(document(doc).toInt(QStringLiteral("是否结束")), 1);
}

// The missing-seal question: No stores nothing, in both routing kinds.
TEST_F(Decisions, MissingSealAnsweredNoStoresNothing)
{
    for (const QString &routing : {QStringLiteral("单级"), QStringLiteral("多级")}) {
        DocFields s;
        s.routing = routing;
        // The seals table has no such seal, so the last decision on the document has to ask
        // whether to go on without one.
        s.seal = QStringLiteral("旧章");
        const qint64 doc = makeDocument(s);
        addPath(doc, QStringLiteral("P101"), 1);
        deliver(doc, QStringLiteral("P101"), 1);
        // Messages of the round before are dropped, so lastText can only come from this one.
        dialogs.clear();
        dialogs.answers = {ui::vbNo};
        EXPECT_EQ(Approve(db, userA, req(doc)), Outcome::NotDone) << routing.toStdString();
        EXPECT_EQ(dialogs.lastText(), SealWaitText());
        // The row is still pending after No, which is why the same document can be used again for
        // the Yes answer.
        EXPECT_EQ(rows(doc), QStringList{"P101:1:P"});

        dialogs.answers = {ui::vbYes};
        EXPECT_EQ(EndReview(db, userA, req(doc, QStringLiteral("阅"))), Outcome::Done);
        // Ending a review gives no agreement, so 是否同意 stays 0 and rows shows N for the answered
        // row.
        EXPECT_EQ(rows(doc), QStringList{"P101:1:N"}); // replied, no seal row
        EXPECT_EQ(document(doc).toInt(QStringLiteral("是否结束")), 1);
    }
}

TEST_F(Decisions, ReviewEndAnsweredNoKeepsTheReplyAsOpinion)
{
    DocFields s;
    s.seal = QStringLiteral("旧章");
    const qint64 doc = makeDocument(s);
    const qint64 row = deliver(doc, QStringLiteral("P101"), 1);
    dialogs.answers = {ui::vbNo};
    // The question comes up because this is the only pending row and the named seal is missing.
    EXPECT_EQ(EndReview(db, userA, req(doc, QStringLiteral("我的回复"))), Outcome::NotDone);
    const auto r = db.queryOne(QStringLiteral("SELECT 回复内容, 回复日期 FROM XZ文件流转情况 WHERE UniqueID = ?"), {row});
    EXPECT_EQ(r->str(QStringLiteral("回复内容")), QStringLiteral("我的回复"));
    // Without a 回复日期 the row still counts as pending: the text is saved, but the review can be
    // ended again later.
    EXPECT_TRUE(r->isNull(QStringLiteral("回复日期")));
}

TEST_F(Decisions, SealedNoticeReachesItsRecipientsOnceStamped)
{
    addSeal(QStringLiteral("YZ9"), QStringLiteral("公章"));
    for (const QString &routing : {QStringLiteral("单级"), QStringLiteral("多级")}) {
        DocFields s;
        s.routing = routing;
        s.seal = QStringLiteral("公章");
        s.notice = true;
        s.approval = false;
        const qint64 doc = makeDocument(s);
        addPath(doc, QStringLiteral("P101"), 1);
        addPath(doc, QStringLiteral("P201"), 2);
        addPath(doc, QStringLiteral("P301"), 3);
        // Only the seal step is delivered at first. The three recipients exist just as path rows
        // until the stamp is set.
        deliver(doc, QStringLiteral("P900"), -1);
        db.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 盖章环节 = 1 WHERE 文件ID = ?"), {doc});

        EXPECT_EQ(Approve(db, keeper, req(doc)), Outcome::Done);
        // Stamping a notice does not end it, because its recipients have yet to reply.
        EXPECT_EQ(document(doc).toInt(QStringLiteral("是否结束")), 0);
        if (routing == QStringLiteral("单级")) {
            // Single-stage routing delivers the whole path at once, and each row keeps the step
            // number it had in the path.
            EXPECT_EQ(rows(doc), (QStringList{"P900:-1:Y", "P101:1:P", "P201:2:P", "P301:3:P"}));
            continue;
        }
        // Multi-stage routing delivers step 1 alone. The steps for P201 and P301 follow as each
        // review is ended, so the replies below must come in path order.
        EXPECT_EQ(rows(doc), (QStringList{"P900:-1:Y", "P101:1:P"}));
        // The end of a multi-stage notice gets no second seal step.
        EXPECT_EQ(EndReview(db, userA, req(doc, QStringLiteral("阅"))), Outcome::Done);
        EXPECT_EQ(EndReview(db, userB, req(doc, QStringLiteral("阅"))), Outcome::Done);
        EXPECT_EQ(EndReview(db, userC, req(doc, QStringLiteral("阅"))), Outcome::Done);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ? AND 盖章环节 = 1"), {doc}).toInt(), 1);
        EXPECT_EQ(document(doc).toInt(QStringLiteral("是否结束")), 1);
    }
}

TEST_F(Decisions, RejectionEndsTheDocumentAndRemovesEveryPendingRow)
{
    const qint64 doc = makeDocument({QStringLiteral("单级")});
    deliver(doc, QStringLiteral("P101"), 0);
    deliver(doc, QStringLiteral("P201"), 0);
    // The arguments after the post are step 0, main recipient, auxiliary number 1 and the job
    // number of the user who added the reviewer.
    deliver(doc, QStringLiteral("P301"), 0, 1, 1, QStringLiteral("2002")); // B's auxiliary reviewer
    EXPECT_EQ(Reject(db, userA, req(doc, QStringLiteral("  "))), Outcome::Done);
    // One rejection decides for everyone: the pending rows of B and of the auxiliary reviewer are
    // deleted, and only the rejecting user's row remains.
    EXPECT_EQ(rows(doc), QStringList{"P101:0:N"});
    // A rejection keeps its blank text as typed, whereas an approval replaces blanks with 同意. The
    // query can leave out the post because the document has just one row left.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 回复内容 FROM XZ文件流转情况 WHERE 文件ID = ?"), {doc}).toString(), QStringLiteral("  "));
    EXPECT_EQ(document(doc).toInt(QStringLiteral("是否结束")), 1);
    EXPECT_EQ(document(doc).toInt(QStringLiteral("是否同意")), 0);
}

TEST_F(Decisions, RefusingTheSealEndsNotAgreed)
{
    addSeal(QStringLiteral("YZ9"), QStringLiteral("公章"));
    DocFields s;
    s.seal = QStringLiteral("公章");
    const qint64 doc = makeDocument(s);
    deliver(doc, QStringLiteral("P900"), -1);
    db.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 盖章环节 = 1 WHERE 文件ID = ?"), {doc});
    // On a seal step a rejection stores its text in 拒绝原因 and sets 拒绝盖章 on the row as well as on
    // the document, which then ends as not agreed.
    EXPECT_EQ(Reject(db, keeper, req(doc, QStringLiteral("材料不全"))), Outcome::Done);
    const auto r = db.queryOne(QStringLiteral("SELECT 拒绝盖章, 拒绝原因, 是否同意 FROM XZ文件流转情况 WHERE 文件ID = ?"), {doc});
    EXPECT_EQ(r->toInt(QStringLiteral("拒绝盖章")), 1);
    EXPECT_EQ(r->str(QStringLiteral("拒绝原因")), QStringLiteral("材料不全"));
    const auto d = document(doc);
    EXPECT_EQ(d.toInt(QStringLiteral("拒绝盖章")), 1);
    EXPECT_EQ(d.toInt(QStringLiteral("是否同意")), 0);
    EXPECT_EQ(d.toInt(QStringLiteral("是否结束")), 1);
}

TEST_F(Decisions, WithdrawnDocumentRemovesOwnRows)
{
    const qint64 doc = makeDocument({});
    deliver(doc, QStringLiteral("P101"), 1);
    deliver(doc, QStringLiteral("P201"), 1);
    // The withdrawal is written directly into the document, so the delivered rows are still there
    // when A decides.
    db.exec(QStringLiteral("UPDATE XZ文件记录 SET 撤销 = 1, 撤销日期 = ? WHERE UniqueID = ?"), {QDateTime(QDate(2025, 1, 3), QTime(8, 0)), doc});
    // The result is Done although nothing was approved. A is told about the withdrawal and loses
    // the row, while B's row stays until B acts.
    EXPECT_EQ(Approve(db, userA, req(doc)), Outcome::Done);
    EXPECT_EQ(dialogs.lastText(), WithdrawnText());
    EXPECT_EQ(rows(doc), QStringList{"P201:1:P"});
}

TEST_F(Decisions, AddedReviewersHoldTheDecisionBack)
{
    const qint64 doc = makeDocument({});
    const qint64 own = deliver(doc, QStringLiteral("P101"), 1);
    // The last argument makes A the one who added this reviewer, and an unanswered row of that
    // kind blocks A's own decision.
    deliver(doc, QStringLiteral("P301"), 1, 1, 1, userA.jobNo);
    DecisionRequest r = req(doc, QStringLiteral("稍后"));
    r.routingRowId = own;
    EXPECT_EQ(Approve(db, userA, r), Outcome::NotDone);
    // Two messages appear in turn: first the refusal, then the notice that the opinion was saved.
    // The row itself stays pending.
    EXPECT_EQ(dialogs.texts().first(), QStringLiteral("您所添加的审阅人还没有全部回复，您暂时还不能做审批处理！"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("回复意见：已经保存"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 回复内容 FROM XZ文件流转情况 WHERE UniqueID = ?"), {own}).toString(), QStringLiteral("稍后"));
    EXPECT_EQ(rows(doc), (QStringList{"P101:1:P", "P301:1:P"}));
}

TEST_F(Decisions, AnApprovalThatLosesARaceToAWithdrawalSaysTheDocumentWasWithdrawn)
{
    // The drafter withdraws while the approver reads the added-reviewers
    // notice: the opinion cannot be kept, and the approver is told why.
    struct WithdrawOnNotice : ScriptedDialogs {
        // Holds the withdrawal to run in the middle of an approval; while it is empty, messages
        // pass straight through.
        std::function<void()> withdraw;
        int message(const ui::Message &m) override
        {
            // The callback is emptied before it is called, so messages raised by the withdrawal
            // itself cannot start it a second time. It runs before the notice is answered, which
            // puts the withdrawal between the approval's check and its attempt to save the
            // opinion.
            if (withdraw && m.text.startsWith(QStringLiteral("您所添加的审阅人")))
                std::exchange(withdraw, nullptr)();
            return ScriptedDialogs::message(m);
        }
    };
    for (const bool viaSave : {false, true}) {
        SCOPED_TRACE(viaSave);
        // Takes over the dialogs for this pass, so the checks below read racing and not the
        // fixture's own dialogs.
        WithdrawOnNotice racing;
        const qint64 doc = makeDocument({});
        const qint64 own = deliver(doc, QStringLiteral("P101"), 1);
        deliver(doc, QStringLiteral("P301"), 1, 1, 1, userA.jobNo);
        const auto withdraw = [&] {
            // The withdrawal asks for confirmation, and its Yes is put at the front so that it is
            // used before any other answer.
            racing.answers.prepend(ui::vbYes);
            // ASSERT_TRUE returns from the function it stands in, here only the lambda, which
            // therefore must not return a value.
            ASSERT_TRUE(WithdrawDocument(db, doc, QStringLiteral("撤回文件")));
        };
        DecisionRequest r = req(doc, QStringLiteral("同意"));
        r.routingRowId = own;
        if (viaSave) {
            // The view stood open over the withdrawal; the opinion is saved afterwards.
            withdraw();
            EXPECT_FALSE(SaveOpinion(db, userA, doc, own, QStringLiteral("意见")));
        } else {
            racing.withdraw = withdraw;
            EXPECT_EQ(Approve(db, userA, r), Outcome::NotDone);
        }
        // Both ways must give the same explanation: an approval overtaken by the withdrawal, and
        // an opinion saved after it.
        EXPECT_EQ(racing.lastText(), QStringLiteral("对不起，拟稿人已经撤回这个文件，无需再审批这个文件。"));
        EXPECT_FALSE(racing.texts().contains(DecidedMeanwhileText()));
        EXPECT_EQ(document(doc).toInt(QStringLiteral("撤销")), 1);
        // A withdrawal deletes the routing rows, so the saving code finds no row and has to look
        // at the document to learn why.
        EXPECT_TRUE(rows(doc).isEmpty());
    }
    // The dialogs object of the loop no longer exists, so the fixture's own is put back before
    // anything else can show a message.
    ui::setDialogs(&dialogs);
    // A step decided by someone else still says so.
    const qint64 doc = makeDocument({});
    const qint64 own = deliver(doc, QStringLiteral("P101"), 1);
    // Here the row still exists but has a reply date, and the document is not withdrawn. That
    // combination has to give the other message.
    db.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 回复日期 = CURRENT_TIMESTAMP WHERE UniqueID = ?"), {own});
    dialogs.clear();
    EXPECT_FALSE(SaveOpinion(db, userA, doc, own, QStringLiteral("意见")));
    EXPECT_EQ(dialogs.lastText(), DecidedMeanwhileText());
}

TEST_F(Decisions, ReviewEndRepliesAndEndsSingleStageByItsKind)
{
    // A copy recipient's empty reply is "已审阅"; a main one's is refused.
    const qint64 doc = makeDocument({QStringLiteral("单级")});
    // The fifth argument is 是否主送: A's row is a copy with 0, B's a main one with 1. The two are
    // treated differently when the reply is empty.
    deliver(doc, QStringLiteral("P101"), 0, 0);
    deliver(doc, QStringLiteral("P201"), 0, 1);
    EXPECT_EQ(EndReview(db, userA, req(doc, QStringLiteral(" "))), Outcome::Done);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 回复内容 FROM XZ文件流转情况 WHERE 岗位 = 'P101'")).toString(), QStringLiteral("已审阅"));
    EXPECT_EQ(EndReview(db, userB, req(doc, QString())), Outcome::NotDone);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("回复内容不能为空"));
    // B disagreed earlier on another row: the approval document ends not agreed.
    db.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 是否同意 = 0, 是否主送 = 1 WHERE 岗位 = 'P101'"));
    // Two blanks are accepted from a main recipient, where the empty string was refused just
    // before.
    EXPECT_EQ(EndReview(db, userB, req(doc, QStringLiteral("  "))), Outcome::Done);
    EXPECT_EQ(document(doc).toInt(QStringLiteral("是否结束")), 1);
    // The document ends as not agreed because of the disagreement set on P101, even though B's own
    // review raised no objection.
    EXPECT_EQ(document(doc).toInt(QStringLiteral("是否同意")), 0);
}

// Two workstations deciding one document: the second finds its row decided.
TEST_F(Decisions, ConcurrentDecisionsDeliverTheNextStepOnce)
{
    const qint64 doc = makeDocument({});
    addPath(doc, QStringLiteral("P101"), 1);
    addPath(doc, QStringLiteral("P201"), 2);
    const qint64 row = deliver(doc, QStringLiteral("P101"), 1);
    // A second connection to the same database plays the other workstation.
    const db::Db second = tdb.openSecond();
    // A colleague on the same post decided first, on the other workstation.
    DecisionRequest r = req(doc, QStringLiteral("先"));
    // Both decisions name the same row, so the later one can be recognised as coming too late for
    // it.
    r.routingRowId = row;
    EXPECT_EQ(Approve(second, userA, r), Outcome::Done);
    r.opinion = QStringLiteral("后");
    // The late decision also returns Done, so only the message tells the user that it was not
    // stored.
    EXPECT_EQ(Approve(db, userA, r), Outcome::Done);
    EXPECT_EQ(dialogs.lastText(), DecidedMeanwhileText());
    // A single row for P201 shows that the late approval did not deliver step 2 again.
    EXPECT_EQ(rows(doc), (QStringList{"P101:1:Y", "P201:2:P"}));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 回复内容 FROM XZ文件流转情况 WHERE UniqueID = ?"), {row}).toString(), QStringLiteral("先"));
    // An opinion save on the decided row is refused too.
    EXPECT_FALSE(SaveOpinion(db, userA, doc, row, QStringLiteral("改")));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 回复内容 FROM XZ文件流转情况 WHERE UniqueID = ?"), {row}).toString(), QStringLiteral("先"));
}

// The approver before takes the document back (重新审阅) on another
// workstation while the next approver has it open: every way of deciding
// says it was taken back, not that someone else decided it, and writes
// nothing; a step another holder of the post decided still says so.
TEST_F(Decisions, AStepTakenBackByThePreviousApproverSaysSo)
{
    const qint64 doc = makeDocument({});
    addPath(doc, QStringLiteral("P101"), 1);
    addPath(doc, QStringLiteral("P201"), 2);
    deliver(doc, QStringLiteral("P101"), 1);
    ASSERT_EQ(Approve(db, userA, req(doc, QStringLiteral("同意"))), Outcome::Done);
    // The id is read before the recall, because the recall removes this row and the cases below
    // must refer to a row that is gone.
    const qint64 step2 = db.scalar(QStringLiteral("SELECT UniqueID FROM XZ文件流转情况 WHERE 文件ID = ? AND 岗位 = 'P201'"), {doc}).toLongLong();
    ASSERT_NE(step2, 0);

    const db::Db second = tdb.openSecond();
    dialogs.answers << ui::vbYes; // 确认要撤回您原先审批的意见？
    ASSERT_TRUE(RecallOpinion(second, userA, doc, 1, 0, RecallSource::Reviewed));
    // The recall makes step 1 pending again and deletes the row it had delivered to P201.
    ASSERT_EQ(rows(doc), QStringList{"P101:1:P"});

    // Each case carries its own check, because SaveOpinion returns a bool and the other calls an
    // Outcome. what names the failing case in the output.
    struct Case {
        const char *what;
        std::function<void()> decide;
    };
    DecisionRequest r = req(doc, QStringLiteral("乙的意见"));
    r.routingRowId = step2;
    const Case cases[] = {
        {"approve", [&] { EXPECT_EQ(Approve(db, userB, r), Outcome::Done); }},
        {"reject", [&] { EXPECT_EQ(Reject(db, userB, r), Outcome::Done); }},
        {"end review", [&] { EXPECT_EQ(EndReview(db, userB, r), Outcome::Done); }},
        {"save opinion", [&] { EXPECT_FALSE(SaveOpinion(db, userB, doc, step2, r.opinion)); }},
        {"approve from the list (no row id)", [&] { EXPECT_EQ(Approve(db, userB, req(doc)), Outcome::Done); }},
    };
    // The cases can share one document because none of them may write anything; the row check
    // after each one confirms it.
    for (const Case &c : cases) {
        dialogs.clear();
        c.decide();
        EXPECT_EQ(dialogs.lastText(), TakenBackText()) << c.what;
        EXPECT_EQ(rows(doc), QStringList{"P101:1:P"}) << c.what;
    }
    // If the two texts were equal, the checks in this test could not tell a recalled step from one
    // decided by a colleague.
    EXPECT_NE(TakenBackText(), DecidedMeanwhileText());

    // Decided by a colleague on the same post: still "decided meanwhile".
    ASSERT_EQ(Approve(second, userA, req(doc)), Outcome::Done);
    // Approving step 1 again delivered step 2 as a new row, so its id has to be read once more.
    const qint64 again = db.scalar(QStringLiteral("SELECT UniqueID FROM XZ文件流转情况 WHERE 文件ID = ? AND 岗位 = 'P201'"), {doc}).toLongLong();
    DecisionRequest colleague = req(doc);
    colleague.routingRowId = again;
    ASSERT_EQ(Approve(second, userB, colleague), Outcome::Done);
    dialogs.clear();
    EXPECT_EQ(Approve(db, userB, colleague), Outcome::Done);
    EXPECT_EQ(dialogs.lastText(), DecidedMeanwhileText());
}

// Another workstation holds the step's row locked: the decision waits the
// lock time-out, then is refused in words with nothing written; once the
// lock is gone the same decision goes through.
TEST_F(Decisions, ADecisionOnARowLockedElsewhereIsRefusedAfterTheTimeOut)
{
    if (testsupport::usingPostgres()) {
        // The shorter time-out is written to the settings, and the connection is reopened so that
        // it works under them.
        tdb.writeSettings({{QStringLiteral("DBConfig/LockTimeout"), QStringLiteral("1")}});
        ASSERT_TRUE(common::ReopenConnection());
    } else {
        // SQLite: the other workstation keeps the database file busy past
        // the busy time-out (30 s; shortened here).
        db.batch({QStringLiteral("PRAGMA busy_timeout = 200")});
    }
    const qint64 doc = makeDocument({});
    addPath(doc, QStringLiteral("P101"), 1);
    addPath(doc, QStringLiteral("P201"), 2);
    const qint64 row = deliver(doc, QStringLiteral("P101"), 1);

    db::Db other = tdb.openSecond();
    ASSERT_TRUE(other.handle().transaction());
    // Setting the column to its own value changes no data but takes the write lock, which is held
    // until the transaction ends. PostgreSQL locks this row, SQLite the whole database against
    // other writers.
    other.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 岗位 = 岗位 WHERE UniqueID = ?"), {row});
    EXPECT_EQ(Approve(db, userA, req(doc, QStringLiteral("同意"))), Outcome::NotDone);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("其他用户正在修改这些数据，请稍后再试。"))) << dialogs.lastText().toStdString();
    EXPECT_EQ(rows(doc), QStringList{"P101:1:P"});
    // A refused decision must close its transaction, or the retry below would start inside the one
    // left open.
    EXPECT_FALSE(db.inTransaction());

    // Rolling back releases the lock, so the same request can now go through.
    ASSERT_TRUE(other.handle().rollback());
    EXPECT_EQ(Approve(db, userA, req(doc, QStringLiteral("同意"))), Outcome::Done);
    EXPECT_EQ(rows(doc), (QStringList{"P101:1:Y", "P201:2:P"}));
}

// A statement failing mid-way through stamping leaves nothing written.
TEST_F(Decisions, StampFailureWritesNothing)
{
    addSeal(QStringLiteral("YZ9"), QStringLiteral("公章"));
    DocFields s;
    s.seal = QStringLiteral("公章");
    s.body = QStringLiteral("<div id=GZimgdiv><img src=\"印章位置.yzwz\"></div>");
    const qint64 doc = makeDocument(s);
    deliver(doc, QStringLiteral("P900"), -1);
    db.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 盖章环节 = 1 WHERE 文件ID = ?"), {doc});
    // With the picture table renamed, storing the seal picture fails while the other tables
    // involved can still be written.
    db.exec(QStringLiteral("ALTER TABLE XZ文件记录图片 RENAME TO XZ文件记录图片_gone"));
    EXPECT_EQ(Approve(db, keeper, req(doc)), Outcome::NotDone);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("|")));
    // The row is still pending, the document still open and 盖章人 still empty, so the reply, the
    // stamp and the ending are stored together or not at all.
    EXPECT_EQ(rows(doc), QStringList{"P900:-1:P"});
    EXPECT_EQ(document(doc).toInt(QStringLiteral("是否结束")), 0);
    EXPECT_TRUE(document(doc).isNull(QStringLiteral("盖章人")));
}

TEST_F(Decisions, RoutingTestsOfTheDesk)
{
    const qint64 doc = makeDocument({});
    EXPECT_FALSE(IsWithdrawn(db, doc));
    // A document that does not exist counts as withdrawn, so a deleted one is handled in the same
    // way.
    EXPECT_TRUE(IsWithdrawn(db, doc + 1000));
    // Withdrawal is restricted only when the setting is 1; both a missing setting and the value 2
    // leave it unrestricted.
    EXPECT_FALSE(WithdrawalRestricted(db));
    db.exec(QStringLiteral("INSERT INTO 系统设置表 (名称, 值) VALUES ('文件撤回', '2')"));
    EXPECT_FALSE(WithdrawalRestricted(db));
    db.exec(QStringLiteral("UPDATE 系统设置表 SET 值 = '1'"));
    EXPECT_TRUE(WithdrawalRestricted(db));

    const qint64 a = deliver(doc, QStringLiteral("P101"), 1);
    // A delivered row alone is not an answer; only the approval that follows turns this to true.
    EXPECT_FALSE(HasAnswers(db, doc));
    EXPECT_EQ(Approve(db, userA, req(doc)), Outcome::Done); // no path: the document ends
    EXPECT_TRUE(HasAnswers(db, doc));
    (void)a;
    // step, aux → may take back
    EXPECT_TRUE(CanReReview(db, 1, doc, 0));  // the last step, even ended
    EXPECT_FALSE(CanReReview(db, 0, doc, 0)); // step 0 never counts as last
    // From here on step 1 is answered and step 2 pending, which is the state the next three checks
    // refer to.
    deliver(doc, QStringLiteral("P201"), 2);
    EXPECT_TRUE(CanReReview(db, 1, doc, 0));  // step 2 pending
    EXPECT_TRUE(CanReReview(db, 2, doc, 1));  // a row of its own step is pending
    // The document has no row at step 3, so there is nothing pending that would allow taking it
    // back.
    EXPECT_FALSE(CanReReview(db, 3, doc, 1));
    RequestLookBack(db, doc, QDateTime(QDate(2025, 2, 1), QTime(9, 0)));
    // The document has two rows, and the request marks just one of them.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ? AND 要求回看日期 IS NOT NULL"), {doc}).toInt(), 1);
}

// The demo database walks the approval road: 1004 approves and the next
// step reaches the administration head; 1012 stamps a sealed document.
TEST_F(Decisions, DemoApprovalRoad)
{
    app::FillDemoData(db);
    // Looks up a demo document by its number. An unknown number gives 0, which the calls below
    // would take for a document that does not exist.
    auto docId = [&](const char *number) {
        return db.scalar(QStringLiteral("SELECT UniqueID FROM XZ文件记录 WHERE 编号 = ?"), {QString::fromUtf8(number)}).toLongLong();
    };
    const Approver manager{QStringLiteral("1004"), QStringLiteral("陈志强"), {QStringLiteral("P021"), QStringLiteral("P030")}};
    const Approver officer{QStringLiteral("1012"), QStringLiteral("李晓梅"), {QStringLiteral("P006"), QStringLiteral("P005")}};
    const qint64 request = docId("LZ-DEMO-001");
    EXPECT_EQ(Approve(db, manager, req(request, QStringLiteral("同意采购"))), Outcome::Done);
    // The request goes from the manager's post P021 to P005, one of the two posts held by the
    // officer below.
    EXPECT_EQ(rows(request), (QStringList{"P021:1:Y", "P005:2:P"}));
    const qint64 sealed = docId("LZ-DEMO-002");
    EXPECT_EQ(Approve(db, officer, req(sealed, QStringLiteral("已盖章"))), Outcome::Done);
    const auto d = document(sealed);
    EXPECT_EQ(d.toInt(QStringLiteral("是否结束")), 1);
    // The file name in the body contains the number of the stamped seal, YZ002, and exactly one
    // picture is stored for the document.
    EXPECT_TRUE(BodyText(d.bytes(QStringLiteral("文件内容"))).contains(QStringLiteral("fileimg/YZ002.For")));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录图片 WHERE FileID = ?"), {sealed}).toInt(), 1);
}

} // namespace

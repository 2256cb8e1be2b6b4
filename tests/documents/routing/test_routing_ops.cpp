// The desk's other actions: sending and deleting drafts, withdrawal, recall,
// result change, edited bodies and the document's pictures.
#include "routing_fixture.h"

#include "documents/routing/routing_ops.h"

#include <QDir>
#include <QFile>

using namespace documents::routing;
using routingtest::DocFields;

namespace {

class Ops : public routingtest::RoutingFixture {
protected:
    // makeDocument yields a sent document, so the flag and the date are taken back here. Without
    // this, sending and deletion would be refused.
    qint64 draft(const DocFields &s)
    {
        const qint64 doc = makeDocument(s);
        db.exec(QStringLiteral("UPDATE XZ文件记录 SET 是否发送 = 0, 发送日期 = NULL WHERE UniqueID = ?"), {doc});
        return doc;
    }
    db::Row docRow(qint64 doc) { return document(doc); }
};

TEST_F(Ops, DeskSendDeliversFillsAndFreezesOnce)
{
    // These three rows supply the names behind the codes: the drafter's name, and 经理 as the title
    // of post P201.
    db.exec(QStringLiteral("INSERT INTO 员工档案 (工号, 姓名, 英文名) VALUES ('2000', '王拟稿', 'Wang')"));
    db.exec(QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('1001', '总经理办公室')"));
    db.exec(QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES ('P201', '经理', '1001', '2000')"));
    DocFields s;
    // Under 单级 the posts on the path are delivered together, so three pending rows are expected
    // after one send instead of the first step alone.
    s.routing = QStringLiteral("单级");
    // The body mixes placeholders, an apostrophe that has to survive being stored, and an input
    // field whose value must outlive the field.
    s.body = QStringLiteral("<p>《标题》 《拟稿人》 《附件数量》 《到期日期》 《审批岗位》 O'Brien</p><INPUT value=甲 style=\"WIDTH: 80px\">");
    const qint64 doc = draft(s);
    db.exec(QStringLiteral("UPDATE XZ文件记录 SET 到期日期 = ?, 收件岗位 = 'P201' WHERE UniqueID = ?"), {QDate(2025, 5, 1), doc});
    // Two attachment rows make 《附件数量》 come out as 2.
    db.exec(QStringLiteral("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名) VALUES (?, 'a', 'docx')"), {doc});
    db.exec(QStringLiteral("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名) VALUES (?, 'b', 'pdf')"), {doc});
    addPath(doc, QStringLiteral("P101"), 1);
    addPath(doc, QStringLiteral("P201"), 2);
    addPath(doc, QStringLiteral("P301"), 3);

    EXPECT_TRUE(SendDraftFromDesk(db, doc).sent);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("发送成功"));
    EXPECT_EQ(rows(doc), (QStringList{"P101:1:P", "P201:2:P", "P301:3:P"}));
    const auto d = docRow(doc);
    EXPECT_EQ(d.toInt(QStringLiteral("是否发送")), 1);
    // Sending leaves two bodies. This one has its placeholders filled but keeps its input fields.
    const QString edit = d.str(QStringLiteral("文件修改内容"));
    EXPECT_TRUE(edit.startsWith(QStringLiteral("<p>测试文件 王拟稿 2 2025-05-01 经理 O'Brien</p>"))) << edit.toStdString();
    EXPECT_TRUE(edit.contains(QStringLiteral("<INPUT")));
    // The frozen body is stored as bytes and read through BodyText. Its input field has become
    // plain text in a SPAN, so 甲 stays readable but can no longer be edited.
    const QString frozen = BodyText(d.bytes(QStringLiteral("文件内容")));
    EXPECT_FALSE(frozen.contains(QStringLiteral("<INPUT")));
    EXPECT_TRUE(frozen.contains(QStringLiteral(">甲</SPAN>"))) << frozen.toStdString();

    // A stale list sends it again: refused, nothing delivered twice.
    EXPECT_FALSE(SendDraftFromDesk(db, doc).sent);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("这个文件已经发送过了，不能再次发送。"));
    // Still three rows; a second delivery would have made six.
    EXPECT_EQ(rows(doc).size(), 3);
}

TEST_F(Ops, DeskSendOfSealedNoticeGoesToTheKeeperAndNoPathStops)
{
    addSeal(QStringLiteral("YZ9"), QStringLiteral("公章"));
    DocFields s;
    s.notice = true;
    s.seal = QStringLiteral("公章");
    const qint64 doc = draft(s);
    // The missing path is refused even though the notice has a seal and its keeper could be found.
    EXPECT_FALSE(SendDraftFromDesk(db, doc).sent);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("您没有设置流转环节，请选择编辑草稿，设置流转环节"));
    addPath(doc, QStringLiteral("P101"), 1);
    // The refusal's text is cleared first, so the empty list below speaks for the second send
    // alone: here success shows no message, unlike in the test above.
    dialogs.clear();
    EXPECT_TRUE(SendDraftFromDesk(db, doc).sent);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // The keeper's row carries step -1, and P101 has not received anything yet although it is on
    // the path.
    EXPECT_EQ(rows(doc), QStringList{"P900:-1:P"});
}

TEST_F(Ops, DraftDeletionTakesEverythingOfAnUnsentDraftOnly)
{
    const qint64 doc = draft({});
    addPath(doc, QStringLiteral("P101"), 1);
    db.exec(QStringLiteral("INSERT INTO XZ文件附件 (行政文件ID, 附件标题) VALUES (?, 'a')"), {doc});
    db.exec(QStringLiteral("INSERT INTO XZ文件记录图片 (FileID, ImageName) VALUES (?, 'a.png')"), {doc});
    // After a No the draft must still be whole, or the deletion that follows would have nothing to
    // succeed on.
    dialogs.answers = {ui::vbNo};
    EXPECT_FALSE(DeleteDraft(db, doc));
    dialogs.answers = {ui::vbYes};
    EXPECT_TRUE(DeleteDraft(db, doc));
    // The document and its three dependent tables are counted one by one, since a forgotten table
    // would leave rows pointing to a document that is gone.
    for (const char *sql : {"SELECT COUNT(*) FROM XZ文件记录 WHERE UniqueID = ?", "SELECT COUNT(*) FROM XZ文件附件 WHERE 行政文件ID = ?",
                            "SELECT COUNT(*) FROM XZ文件流转路径 WHERE 文件ID = ?", "SELECT COUNT(*) FROM XZ文件记录图片 WHERE FileID = ?"})
        EXPECT_EQ(db.scalar(QString::fromUtf8(sql), {doc}).toInt(), 0) << sql;

    const qint64 sent = makeDocument({});
    // Yes is ready here too, so the refusal comes from the document's sent state and not from the
    // user.
    dialogs.answers = {ui::vbYes};
    EXPECT_FALSE(DeleteDraft(db, sent));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("这个文件已经发送，不能再删除。"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录 WHERE UniqueID = ?"), {sent}).toInt(), 1);
}

TEST_F(Ops, WithdrawalChecksTheSettingAtTheClick)
{
    const qint64 doc = makeDocument({QStringLiteral("单级")});
    deliver(doc, QStringLiteral("P101"), 0);
    deliver(doc, QStringLiteral("P201"), 0);
    // userA answers the row of P101, while P201 stays pending. This half-answered state is what
    // the setting decides about.
    ASSERT_EQ(Approve(db, userA, req(doc)), Outcome::Done);
    // With the value 1, one answer is enough to block withdrawal. The same document is tried again
    // after the value changes, so a value kept from the first call would fail the test.
    db.exec(QStringLiteral("INSERT INTO 系统设置表 (名称, 值) VALUES ('文件撤回', '1')"));
    dialogs.answers = {ui::vbYes};
    EXPECT_FALSE(WithdrawDocument(db, doc, QStringLiteral("测试文件")));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("这个文件已经有人审批过了，不能再撤回。"));
    EXPECT_EQ(rows(doc).size(), 2);
    // With the setting off the answered document may be withdrawn.
    db.exec(QStringLiteral("UPDATE 系统设置表 SET 值 = '0' WHERE 名称 = '文件撤回'"));
    dialogs.answers = {ui::vbYes};
    EXPECT_TRUE(WithdrawDocument(db, doc, QStringLiteral("测试文件")));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("《测试文件》这个文件已撤销"));
    // The answered row stays as a record; only the pending one of P201 is removed.
    EXPECT_EQ(rows(doc), QStringList{"P101:0:Y"});
    // Withdrawal sets two flags, since a withdrawn document also counts as ended.
    EXPECT_EQ(docRow(doc).toInt(QStringLiteral("撤销")), 1);
    EXPECT_EQ(docRow(doc).toInt(QStringLiteral("是否结束")), 1);
    dialogs.answers = {ui::vbYes};
    EXPECT_FALSE(WithdrawDocument(db, doc, QStringLiteral("测试文件"))); // already withdrawn
}

TEST_F(Ops, RecallReopensTheDocument)
{
    // Multi-stage: the later step goes, the document is open again.
    const qint64 doc = makeDocument({});
    addPath(doc, QStringLiteral("P101"), 1);
    addPath(doc, QStringLiteral("P201"), 2);
    deliver(doc, QStringLiteral("P101"), 1);
    ASSERT_EQ(Approve(db, userA, req(doc)), Outcome::Done);
    dialogs.answers = {ui::vbYes};
    EXPECT_TRUE(RecallOpinion(db, userA, doc, 1, 0, RecallSource::Reviewed));
    // The approval had delivered P201 as step 2. The recall removes that row and puts P101 back to
    // pending, so the approval can be repeated below.
    EXPECT_EQ(rows(doc), QStringList{"P101:1:P"});

    // The last step of an ended document: reopened from either list.
    ASSERT_EQ(Approve(db, userA, req(doc)), Outcome::Done);
    // P201 is the last step of the path, so this approval ends the document.
    ASSERT_EQ(Approve(db, userB, req(doc)), Outcome::Done);
    ASSERT_EQ(docRow(doc).toInt(QStringLiteral("是否结束")), 1);
    dialogs.answers = {ui::vbYes};
    EXPECT_TRUE(RecallOpinion(db, userB, doc, 2, 0, RecallSource::Reviewed));
    EXPECT_EQ(docRow(doc).toInt(QStringLiteral("是否结束")), 0);
    // The end date has to go together with the flag; ApprovalStatusText, for one, is tested with
    // the date alone.
    EXPECT_TRUE(docRow(doc).isNull(QStringLiteral("结束日期")));

    // Single-stage: the other approvers' numbered rows stay.
    const qint64 s = makeDocument({QStringLiteral("单级")});
    // The two rows are numbered 1 and 2 although neither waits for the other. A recall that
    // removed rows by higher number, as in the multi-stage case, would wrongly take P201's.
    deliver(s, QStringLiteral("P101"), 1);
    deliver(s, QStringLiteral("P201"), 2);
    ASSERT_EQ(Approve(db, userB, req(s)), Outcome::Done);
    ASSERT_EQ(Approve(db, userA, req(s)), Outcome::Done);
    ASSERT_EQ(docRow(s).toInt(QStringLiteral("是否结束")), 1);
    dialogs.answers = {ui::vbYes};
    EXPECT_FALSE(RecallOpinion(db, userA, s, 1, 0, RecallSource::Query)); // ended single-stage: refused
    // The document is reopened by hand to get past the refusal for ended documents, so that the
    // effect on the rows can be seen.
    db.exec(QStringLiteral("UPDATE XZ文件记录 SET 是否结束 = 0, 结束日期 = NULL WHERE UniqueID = ?"), {s});
    dialogs.answers = {ui::vbYes};
    EXPECT_TRUE(RecallOpinion(db, userA, s, 1, 0, RecallSource::Query));
    EXPECT_EQ(rows(s), (QStringList{"P101:1:P", "P201:2:Y"}));
}

TEST_F(Ops, ResultChangeToDisagreementEndsTheDocument)
{
    const qint64 doc = makeDocument({});
    addPath(doc, QStringLiteral("P101"), 1);
    addPath(doc, QStringLiteral("P201"), 2);
    const qint64 a = deliver(doc, QStringLiteral("P101"), 1);
    ASSERT_EQ(Approve(db, userA, req(doc)), Outcome::Done);
    // Two blanks count as no opinion, and a disagreement needs one. This fails before a
    // confirmation is needed, so no answer is prepared.
    EXPECT_FALSE(ChangeResult(db, userA, a, ResultChange::Disagree, QStringLiteral("  ")));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请输入审阅意见"));
    // Agreement may go without an opinion; the empty text is stored as null and not as an empty
    // string.
    EXPECT_TRUE(ChangeResult(db, userA, a, ResultChange::Agree, QString()));
    EXPECT_TRUE(db.queryOne(QStringLiteral("SELECT 回复内容 FROM XZ文件流转情况 WHERE UniqueID = ?"), {a})->isNull(QStringLiteral("回复内容")));
    dialogs.answers = {ui::vbYes};
    EXPECT_TRUE(ChangeResult(db, userA, a, ResultChange::Disagree, QStringLiteral("改为不同意")));
    // P201 had been given step 2 by the approval. The change to N takes that pending row away, so
    // nobody is asked about a document that has ended.
    EXPECT_EQ(rows(doc), QStringList{"P101:1:N"});
    EXPECT_EQ(docRow(doc).toInt(QStringLiteral("是否同意")), 0);
    EXPECT_EQ(docRow(doc).toInt(QStringLiteral("是否结束")), 1);
    // Not another user's row.
    EXPECT_FALSE(ChangeResult(db, userB, a, ResultChange::Agree, QStringLiteral("x")));
}

// A picture whose name is as long as the disk holds is written, and written
// again over itself, with nothing left beside it.
TEST_F(Ops, APictureOfALongNameIsWrittenTwice)
{
    const qint64 doc = makeDocument({});
    // 250 bytes stay just under the usual limit of 255 for a file name, so a temporary name made
    // by adding a longer suffix would not fit.
    const QString longest = QString(80, QChar(0x56FE)) + QStringLiteral("abcdef.png"); // 80 × 3 + 10 bytes
    ASSERT_EQ(QFile::encodeName(longest).size(), 250);
    const qint64 picture = db.insert(QStringLiteral("INSERT INTO XZ文件记录图片 (FileID, ImageName, Image) VALUES (?, ?, ?)"),
                                     {doc, QStringLiteral("fileimg\\") + longest, QByteArray("first picture")}, QStringLiteral("ID"));
    const QString folder = tdb.scratchDir() + QStringLiteral("/HTMLTemplate");
    const QString written = folder + QStringLiteral("/fileimg/") + longest;
    // The first round creates the file and the second replaces it. Different bytes and lengths
    // show that no old content is left.
    for (const QByteArray &bytes : {QByteArray("first picture"), QByteArray("second picture")}) {
        db.exec(QStringLiteral("UPDATE XZ文件记录图片 SET Image = ? WHERE ID = ?"), {bytes, picture});
        EXPECT_EQ(WriteDocumentPictures(db, doc, folder), 1);
        QFile f(written);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes);
    }
    // Hidden files are listed too, because a leftover temporary file may start with a dot.
    EXPECT_EQ(QDir(folder + QStringLiteral("/fileimg")).entryList(QDir::Files | QDir::Hidden), QStringList{longest});
}

TEST_F(Ops, PicturesStayInsideTheTemplateFolder)
{
    const qint64 doc = makeDocument({});
    const QByteArray png("\x89PNG-picture-bytes", 18);
    // The first and last names are acceptable. The others climb out of the folder, start at the
    // root or lie two folders deep, and are not counted as written.
    for (const char *name : {"fileimg\\YZ9.for", "..\\..\\x", "/tmp/abs.png", "a\\b\\c.png", "plain.png"})
        db.exec(QStringLiteral("INSERT INTO XZ文件记录图片 (FileID, ImageName, Image) VALUES (?, ?, ?)"), {doc, QString::fromUtf8(name), png});
    const QString folder = tdb.scratchDir() + QStringLiteral("/HTMLTemplate");
    // The body spells the name with a capital F. The picture is also written under that spelling,
    // so the reference resolves where case matters; the result is still 2, as it counts pictures
    // and not files.
    EXPECT_EQ(WriteDocumentPictures(db, doc, folder, QStringLiteral("<img src=\"fileimg/YZ9.For\">")), 2);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/fileimg/YZ9.for")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/fileimg/YZ9.For")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/plain.png")));
    EXPECT_FALSE(QFile::exists(tdb.scratchDir() + QStringLiteral("/x")));
    // An unacceptable name is answered with an empty path, which a caller has to check before it
    // opens anything.
    EXPECT_TRUE(PicturePath(folder, QStringLiteral("..\\..\\x")).isEmpty());
    EXPECT_TRUE(PicturePath(folder, QStringLiteral("/etc/passwd")).isEmpty());

    EXPECT_FALSE(SaveEditedBody(db, doc, QString())); // an empty answer of the view is never stored
    EXPECT_TRUE(SaveEditedBody(db, doc, QStringLiteral("<p>改</p>")));
    // One save updates both columns, the editable text and the stored bytes, so the two cannot
    // drift apart.
    EXPECT_EQ(docRow(doc).str(QStringLiteral("文件修改内容")), QStringLiteral("<p>改</p>"));
    EXPECT_EQ(BodyText(docRow(doc).bytes(QStringLiteral("文件内容"))), QStringLiteral("<p>改</p>"));
}

} // namespace

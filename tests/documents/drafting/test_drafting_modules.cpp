// The drafting modules without a window: kind tree, default path, numbering,
// save, send, attachments, pictures, named rows and restoration.
#include "drafting_fixture.h"

#include "documents/core/body.h"
#include "documents/drafting/drafting_attachments.h"
#include "documents/drafting/drafting_body.h"
#include "documents/drafting/drafting_kinds.h"
#include "documents/drafting/drafting_open.h"
#include "documents/drafting/drafting_save.h"
#include "documents/drafting/drafting_send.h"

#include "common/lookups.h"
#include "common/session.h"
#include "scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace documents::drafting;
using namespace draftingtest;

namespace {

// Runs the drafting functions against a test database and checks both their results and the rows
// they leave behind. The kind tree loaded before each test supplies the settings for a complete
// draft, which a test then alters and hands to SaveDraft. The document id that comes back drives
// the later steps: sending, listing attachments, restoring placeholders. Those steps depend on the
// record's state, since a sent document can be neither saved, sent again nor stripped of an
// attachment. The DraftingBody tests need no database and work on plain strings or a temporary
// folder.
KindSettings kindOf(const KindTree &tree, const QString &code)
{
    // Codes are looked up across all types and the first match is returned as a copy, so a test
    // may change the settings without touching the tree.
    for (const TypeNode &t : tree.types)
        for (const KindNode &k : t.kinds)
            if (k.settings.文件编号 == code)
                return k.settings;
    // ADD_FAILURE records the miss and goes on; the fatal ASSERT macros need a function returning
    // void. The caller then works with default settings, so later failures in the same test may
    // only be consequences of this one.
    ADD_FAILURE() << "no kind " << code.toStdString();
    return {};
}

// Fixture holding the kind tree as department 1002 sees it. Several tests count whole tables
// without a WHERE, so they rely on starting with no document records of their own or of other
// tests.
class Drafting : public DraftingDb {
protected:
    // A snapshot from SetUp: rows changed later in the database show up only after LoadKindTree is
    // called again.
    KindTree tree;
    void SetUp() override
    {
        // The base class goes first because the next line already needs db().
        DraftingDb::SetUp();
        tree = LoadKindTree(db(), QStringLiteral("1002"));
    }

    // A complete new RTF draft of `code` by 1012 in 行政人事部 with its default path.
    DraftInput draft(const QString &code)
    {
        // Fills in whatever CheckDraftFields asks for, so a test can spoil one field and know that
        // the refusal comes from that field.
        DraftInput in;
        in.kindChosen = true;
        in.kind = kindOf(tree, code);
        // The apostrophe would break SQL pieced together from text, and 𠀀 lies outside the basic
        // plane, taking two UTF-16 units. The title therefore also tests parameter binding and
        // encoding on each save.
        in.title = QStringLiteral("关于'€𠀀'的请示");
        in.deptEntry = QStringLiteral("1002 行政人事部");
        in.deptCode = QStringLiteral("1002");
        in.deptName = QStringLiteral("行政人事部");
        in.deptShortName = QStringLiteral("行政");
        in.postCode = QStringLiteral("P006");
        in.postName = QStringLiteral("行政专员");
        in.urgency = QStringLiteral("普通");
        // Today by the server's clock is the earliest due date that passes, as yesterday is
        // refused. The checks compare against the same clock, so a workstation with another date
        // does not matter.
        in.dueDate = common::ServerDateTime(db()).date().toString(QStringLiteral("yyyy-MM-dd"));
        in.bodyKind = QStringLiteral("RTF");
        // The body is a function of the number because a new draft has no number until SaveDraft
        // assigns one.
        in.body = [](const QString &number) { return QStringLiteral("{\\rtf1 文号 ") + number + QStringLiteral("}"); };
        // Needs deptEntry set above: the department decides which post fills the head's step.
        const DefaultPath p = LoadDefaultPath(db(), code, in.deptEntry);
        in.path = p.steps;
        in.pathSet = !p.steps.isEmpty();
        in.singleStage = p.singleStage;
        in.approval = p.approval;
        in.htmlFolder = QDir(database.scratchDir()).filePath(QStringLiteral("html"));
        QDir().mkpath(in.htmlFolder);
        return in;
    }
    // Reads the first column of the first row as a number, which suits the COUNT(*) queries below.
    int count(const QString &sql, const db::Params &p = {}) { return db().scalar(sql, p).toInt(); }
};

} // namespace

// Compares the tree of two departments, then the fallback values of the numbering settings, then
// the switch for custom documents.
TEST_F(Drafting, KindTreeListsPublicAndDepartmentKinds)
{
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(tree.types.size(), 2); // the ended type is not listed
    QStringList codes;
    for (const KindNode &k : tree.types[0].kinds)
        codes << k.settings.文件编号;
    // The comparison includes the order of the kinds, which the index 2 below relies on to reach
    // XZ04.
    EXPECT_EQ(codes, (QStringList{"XZ01", "XZ02", "XZ04", "XZ05"}));
    EXPECT_EQ(tree.types[0].kinds[2].text, QStringLiteral("部门函()"));
    EXPECT_TRUE(tree.customListed);
    // Another department does not see the department-only kind.
    const KindTree other = LoadKindTree(db(), QStringLiteral("1001"));
    // Four kinds for department 1002 less the one reserved for it leaves three.
    EXPECT_EQ(other.types[0].kinds.size(), 3);
    // A kind without numbering rule is listed with its flags off and marked.
    const KindSettings noRule = kindOf(tree, kNoRule);
    EXPECT_FALSE(noRule.hasNumberingRule);
    // Six digits is the fallback both for a kind with no rule and for a rule that holds 0.
    EXPECT_EQ(noRule.流水号位数, 6);
    EXPECT_EQ(kindOf(tree, kNotice).流水号位数, 6); // 0 in the rule
    // Without this row the custom kinds are listed, as checked above; the value 否 turns them off.
    // The tree has to be loaded again to see it.
    db().exec(QStringLiteral("INSERT INTO SystemSetup (Code, Value) VALUES ('自定义文件', '否')"));
    EXPECT_FALSE(LoadKindTree(db(), QStringLiteral("1002")).customListed);
}

// The same kind is loaded with a department that has a head, with none chosen and with one lacking
// a head, then a single-stage kind is loaded for contrast.
TEST_F(Drafting, DefaultPathWithDepartmentHeadStep)
{
    const DefaultPath p = LoadDefaultPath(db(), kApproval, QStringLiteral("1002 行政人事部"));
    ASSERT_EQ(p.steps.size(), 3); // the step whose post is gone is left out
    EXPECT_EQ(p.steps[0].岗位, QStringLiteral("P005"));
    EXPECT_EQ(p.steps[0].姓名, QStringLiteral("刘芳"));
    EXPECT_EQ(p.steps[0].部门主管审批, 1);
    EXPECT_EQ(p.steps[1].岗位, QStringLiteral("P003"));
    // Steps are numbered after the one without a post is dropped, so the sequence runs 1, 2, 3
    // without a gap.
    EXPECT_EQ((QStringList{p.steps[0].顺序, p.steps[1].顺序, p.steps[2].顺序}), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(p.approval);
    EXPECT_TRUE(p.editable);
    // No department: undetermined head step; a department without head: "Z" too.
    EXPECT_EQ(LoadDefaultPath(db(), kApproval, QString()).steps[0].岗位, QStringLiteral("Z"));
    // Both cases give the post Z, but headMissing tells a department without a head, and the
    // step's post name then asks the user to settle the post.
    const DefaultPath none = LoadDefaultPath(db(), kApproval, QStringLiteral("1009 无主管部"));
    EXPECT_TRUE(none.headMissing);
    EXPECT_EQ(none.steps[0].岗位名称, QStringLiteral("请确定主管岗位"));
    // Single stage numbers "0"; a NULL 修改路径 locks the path.
    const DefaultPath single = LoadDefaultPath(db(), kSingle, QString());
    EXPECT_TRUE(single.singleStage);
    EXPECT_FALSE(single.editable);
    // In a single-stage path the last step carries 0 like the others, as there is no sequence to
    // follow.
    EXPECT_EQ(single.steps[2].顺序, QStringLiteral("0"));
}

// Checks how prefix and serial join: SF, the short name 办, 2024 and 03 give "SF办202403-", and
// serial 12 in two digits completes it. Parts whose flag is off are left out, while the hyphen
// stays.
TEST_F(Drafting, NumberFormats)
{
    struct Case {
        bool shortName, year, month;
        // The digits are a minimum width: serial 7 in three digits becomes 007, while 1000 is
        // written in full and not cut.
        int digits, serial;
        const char *number;
    } cases[] = {
        {false, false, false, 3, 7, "SF-007"},
        {false, false, false, 3, 1000, "SF-1000"},
        {true, true, false, 6, 7, "SF办2024-000007"},
        {true, true, true, 2, 12, "SF办202403-12"},
    };
    for (const Case &c : cases) {
        KindSettings k;
        k.文头 = QStringLiteral("SF");
        k.是否部门简称 = c.shortName;
        k.是否含年 = c.year;
        k.是否含月 = c.month;
        EXPECT_EQ(FormatDocumentNumber(ComposeNumberPrefix(k, QStringLiteral("办"), QDate(2024, 3, 5)), c.serial, c.digits),
                  QString::fromUtf8(c.number));
    }
}

// Walks one series through a gap, a filled gap and an exhausted range, then tries a kind that
// cannot be numbered at all.
TEST_F(Drafting, SerialIsTheLowestFreeUnderThePrefixAndCapped)
{
    const KindSettings k = kindOf(tree, kSingle); // TB, three digits
    // Leaves 3 free between taken serials, so the lowest free one differs from the highest plus
    // one, which would be 5.
    for (int s : {1, 2, 4})
        db().exec(QStringLiteral("INSERT INTO XZ文件记录 (编号, 文头, 流水号) VALUES (?, 'TB', ?)"), {FormatDocumentNumber("TB-", s, 3), s});
    // This row shares 文头 TB and serial 3 but belongs to the series "TBX-". If the search went by
    // 文头 alone, 3 would count as taken and the result would be TB-005.
    db().exec(QStringLiteral("INSERT INTO XZ文件记录 (编号, 文头, 流水号) VALUES ('TBX-003', 'TB', 3)")); // another prefix
    DocumentNumber n;
    db().transaction([&] { n = NextDocumentNumber(db(), k, QStringLiteral("TB-")); });
    EXPECT_EQ(n.编号, QStringLiteral("TB-003"));
    EXPECT_EQ(n.流水号, 3);

    db().exec(QStringLiteral("INSERT INTO XZ文件记录 (编号, 文头, 流水号) VALUES ('TB-003', 'TB', 3)"));
    // With 3 and 5 added the serials 1 to 5 are all taken, so the next is 6.
    db().exec(QStringLiteral("INSERT INTO XZ文件记录 (编号, 文头, 流水号) VALUES ('TB-005', 'TB', 5)"));
    db().transaction([&] { n = NextDocumentNumber(db(), k, QStringLiteral("TB-")); });
    EXPECT_EQ(n.编号, QStringLiteral("TB-006"));

    // A prefix whose serials 1 to 32767 are all taken refuses, saying why.
    KindSettings full = k;
    full.文头 = QStringLiteral("MAX");
    // The numbers are written unpadded, MAX-1 and not MAX-001, though the kind asks for three
    // digits. The serials must count as taken even where the text differs from what the kind would
    // format.
    db().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 32767)"
                             " INSERT INTO XZ文件记录 (编号, 文头, 流水号) SELECT 'MAX-' || CAST(i AS VARCHAR(10)), 'MAX', i FROM n"));
    EXPECT_THROW(db().transaction([&] { NextDocumentNumber(db(), full, QStringLiteral("MAX-")); }), NumberingError);
    // A kind without numbering rule is refused with a message naming it.
    try {
        db().transaction([&] { NextDocumentNumber(db(), kindOf(tree, kNoRule), QStringLiteral("-")); });
        // Reached only when no exception came. The try block is used in place of EXPECT_THROW
        // because the message has to be read as well.
        FAIL();
    } catch (const NumberingError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("备忘")));
    }
}

// Covers the field checks, then the check of the head's step, then the questions asked about a
// seal.
TEST_F(Drafting, ChecksInTheirOrder)
{
    const QDate today = common::ServerDateTime(db()).date();
    // A case is a change to a complete draft and the message it must bring. Texts are compared
    // whole: the first two differ only in the closing ！, which tells a missing choice from a type
    // chosen in place of a kind.
    struct Case {
        std::function<void(DraftInput &)> change;
        const char *message;
    } cases[] = {
        {[](DraftInput &in) { in.kindChosen = false; }, "请选择文件类型"},
        {[](DraftInput &in) { in.kindIsType = true; }, "请选择文件类型！"},
        {[](DraftInput &in) { in.title = QStringLiteral("  "); }, "请填写文件标题！"},
        {[](DraftInput &in) { in.bodyKind.clear(); in.rtfBodyEmpty = true; }, "请填写文件内容！"},
        {[](DraftInput &in) { in.draftDate = QStringLiteral("2024-02-30"); }, "拟稿日期非法"},
        {[](DraftInput &in) { in.dueDate = QStringLiteral("abc"); }, "到期日期非法"},
        {[today](DraftInput &in) { in.dueDate = today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd")); }, "到期日期不能小于当前日期！"},
        {[](DraftInput &in) { in.dueDate.clear(); in.kind.是否通知 = true; }, "必须输入到期日期"},
        {[](DraftInput &in) { in.deptName.clear(); }, "请选择所属部门！"},
        {[](DraftInput &in) { in.postName.clear(); }, "请选择所属岗位！"},
        {[](DraftInput &in) { in.urgency.clear(); }, "请选择紧急程度"},
    };
    for (const Case &c : cases) {
        // A fresh draft for each case keeps one case's change from reaching the next.
        DraftInput in = draft(kApproval);
        c.change(in);
        // An empty result means no objection. The date is passed in, so the check itself needs no
        // clock or database.
        const auto r = CheckDraftFields(in, today);
        ASSERT_TRUE(r) << c.message;
        EXPECT_EQ(r->text, QString::fromUtf8(c.message));
    }
    DraftInput ok = draft(kApproval);
    EXPECT_FALSE(CheckDraftFields(ok, today));
    ok.dueDate.clear();
    EXPECT_FALSE(CheckDraftFields(ok, today)); // no due date for an ordinary kind

    // A head step still without post is refused whatever its flag.
    DraftInput head = draft(kApproval);
    head.path[1].岗位 = QStringLiteral("Z");
    // With the flag cleared, the post Z alone must be enough for the refusal.
    head.path[1].部门主管审批 = 0;
    EXPECT_EQ(CheckHeadStep(head)->text, QStringLiteral("请确定部门主管的具体岗位"));
    head = draft(kApproval);
    // The path still holds the head of 1002, loaded by draft(), while the draft now belongs to
    // 1001. The two no longer match, which is what the check has to notice.
    head.deptEntry = QStringLiteral("1001 总经理办公室");
    EXPECT_EQ(CheckHeadStep(head)->text, QStringLiteral("流转路径中部门主管审批环节是非本部门的主管，请核对！"));

    DraftInput seal = draft(kNotice);
    seal.seal = QStringLiteral("行政章");
    // The verb passed in ends up in the question: 保存 gives 是否继续保存.
    EXPECT_EQ(SealQuestions(seal, QStringLiteral("保存")),
              QStringList{QStringLiteral("通知或公告如需加盖行政章印章，发送后将先由印章管理人进行审核，同意后才发送到其他人处？\r\n是否继续保存？")});
    seal.seal = QStringLiteral("旧公章");
    EXPECT_EQ(SealQuestions(seal, QStringLiteral("发送")).first(), QStringLiteral("你选择加盖旧公章这个印章？(设置为行政章印章)"));
    // Forwarding asks nothing, even though the seal is still set on the draft.
    seal.mode = ModeForward;
    EXPECT_TRUE(SealQuestions(seal, QStringLiteral("发送")).isEmpty());
}

// Saves a new draft with three kinds of attachment row, then saves it again under its number and
// compares ids and row counts.
TEST_F(Drafting, SaveWritesEverythingOnceAndKeepsTheNumber)
{
    ScriptedDialogs dialogs;
    DraftInput in = draft(kApproval);
    AttachmentRow a;
    // The name has two dots: the split is made at the last one, giving title "a.b" and extension
    // "doc". README has none and keeps its whole name as title.
    a.file = scratchFile(QStringLiteral("a.b.doc"), QByteArray("DOC1"));
    AttachmentRow plain;
    plain.file = scratchFile(QStringLiteral("README"), QByteArray("R"));
    AttachmentRow placeholder;
    placeholder.file = QStringLiteral("请编辑申请表.doc文件");
    // A row with a template mark stands for a form not yet filled in. There is no file behind it,
    // so it is not stored and its id comes back as 0.
    placeholder.templateMark = QStringLiteral("/x|1");
    in.attachments = {a, plain, placeholder};
    const SaveResult first = SaveDraft(db(), in);
    const QString year = QString::number(common::ServerDateTime(db()).date().year());
    // Made of 文头 QS, short name 行政, the year and a four-digit serial.
    EXPECT_EQ(first.number, QStringLiteral("QS行政") + year + QStringLiteral("-0001"));
    const auto rec = db().queryOne(QStringLiteral("SELECT * FROM XZ文件记录 WHERE UniqueID = ?"), {first.documentId});
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->str(QStringLiteral("文件标题")), in.title);
    // The body function was called with the number just assigned, so the stored text and the
    // record agree.
    EXPECT_EQ(DecodeBody(rec->bytes(QStringLiteral("文件内容"))), QStringLiteral("{\\rtf1 文号 ") + first.number + QStringLiteral("}"));
    EXPECT_EQ(rec->str(QStringLiteral("流转类型")), QStringLiteral("多级"));
    EXPECT_EQ(rec->str(QStringLiteral("文头")), QStringLiteral("QS"));
    // An empty 发送日期 is what marks a draft as unsent.
    EXPECT_TRUE(rec->isNull(QStringLiteral("发送日期")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件附件 WHERE 行政文件ID = ?"), {first.documentId}), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 附件标题 || '|' || 扩展名 FROM XZ文件附件 WHERE UniqueID = ?"), {first.attachmentIds[0]}).toString(),
              QStringLiteral("a.b|doc"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 附件标题 FROM XZ文件附件 WHERE UniqueID = ?"), {first.attachmentIds[1]}).toString(),
              QStringLiteral("README"));
    // The ids line up with the rows passed in, so a row that is not stored still holds its place,
    // here with 0.
    EXPECT_EQ(first.attachmentIds[2], 0);
    EXPECT_EQ(db().query(QStringLiteral("SELECT 顺序 FROM XZ文件流转路径 WHERE 文件ID = ? ORDER BY 顺序"), {first.documentId}).size(), 3);

    // The second save rewrites that row: same number, a stored untouched file
    // stays, a file marked changed is stored again, and later saves fill the
    // number placeholder with the stored number.
    in.existingNumber = first.number;
    in.attachments[0].recordId = first.attachmentIds[0];
    // recordId and rowData both name the stored row, which marks the file as untouched.
    in.attachments[0].rowData = first.attachmentIds[0];
    in.attachments[1].recordId = first.attachmentIds[1];
    // A set recordId with rowData 0 marks a changed file: it is stored as a new row and the old
    // one goes, so the count below stays at 2 while the id differs.
    in.attachments[1].rowData = 0;
    in.singleStage = true;
    const SaveResult second = SaveDraft(db(), in);
    EXPECT_EQ(second.documentId, first.documentId);
    EXPECT_EQ(second.number, first.number);
    EXPECT_EQ(second.attachmentIds[0], first.attachmentIds[0]);
    EXPECT_NE(second.attachmentIds[1], first.attachmentIds[1]);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件附件 WHERE 行政文件ID = ?"), {first.documentId}), 2);
    // All three steps now have 顺序 0, so the path was replaced and not added to.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件流转路径 WHERE 文件ID = ? AND 顺序 = 0"), {first.documentId}), 3);
    EXPECT_TRUE(DecodeBody(db().scalar(QStringLiteral("SELECT 文件内容 FROM XZ文件记录 WHERE UniqueID = ?"), {first.documentId}).toByteArray())
                    .contains(first.number));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录")), 1);
}

// Covers an error in the middle of a save, then a record that has been sent or deleted since the
// draft was opened.
TEST_F(Drafting, FailedSaveWritesNothing)
{
    ScriptedDialogs dialogs;
    DraftInput in = draft(kApproval);
    AttachmentRow gone;
    // No file is created under this name, so the save fails when it tries to read it. The counts
    // below show that record, attachments and path are written together or not at all.
    gone.file = QDir(database.scratchDir()).filePath(QStringLiteral("deleted-after-choosing.doc"));
    in.attachments = {gone};
    EXPECT_ANY_THROW(SaveDraft(db(), in));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件附件")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件流转路径")), 0);

    // A draft sent or deleted meanwhile is not saved again.
    in.attachments.clear();
    const SaveResult saved = SaveDraft(db(), in);
    in.existingNumber = saved.number;
    // Marks the record as sent directly in the table, as another workstation's send would look to
    // this one.
    db().exec(QStringLiteral("UPDATE XZ文件记录 SET 发送日期 = ?, 是否发送 = 1 WHERE UniqueID = ?"), {QDateTime(QDate(2024, 1, 1), QTime(8, 0)), saved.documentId});
    // A different title makes a wrongly written record visible in the comparison below.
    in.title = QStringLiteral("改过的标题");
    EXPECT_THROW(SaveDraft(db(), in), SaveError);
    EXPECT_NE(db().scalar(QStringLiteral("SELECT 文件标题 FROM XZ文件记录 WHERE UniqueID = ?"), {saved.documentId}).toString(), in.title);
    db().exec(QStringLiteral("DELETE FROM XZ文件记录 WHERE UniqueID = ?"), {saved.documentId});
    EXPECT_THROW(SaveDraft(db(), in), SaveError);
    // With the record gone, saving under its old number must not quietly insert a new one.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件记录")), 0);
}

// Uses two connections to one database, each saving the same new draft.
TEST_F(Drafting, TwoWorkstationsGetDifferentNumbers)
{
    ScriptedDialogs dialogs;
    const DraftInput in = draft(kSingle);
    db::Db second = database.openSecond();
    // The second workstation saves between this one's number and its insert:
    // the series lock makes it wait (PostgreSQL) or the unique index makes this
    // one retry (SQLite); either way the numbers differ.
    const SaveResult a = SaveDraft(db(), in);
    // The second connection must see the row the first one committed, so its lowest free serial is
    // 2.
    const SaveResult b = SaveDraft(second, in);
    EXPECT_EQ(a.number, QStringLiteral("TB-001"));
    EXPECT_EQ(b.number, QStringLiteral("TB-002"));
    // A row that takes the number the probe would give forces the next free one.
    db().exec(QStringLiteral("INSERT INTO XZ文件记录 (编号, 文头, 流水号) VALUES ('TB-003', 'XX', 9)"));
    // In the row above, 编号 and 流水号 disagree: by its serial, 3 still looks free, yet the number
    // TB-003 is taken. The save has to move on to 4 and not fail.
    EXPECT_EQ(SaveDraft(db(), in).number, QStringLiteral("TB-004"));
}

// Follows four documents through sending and checks which steps receive them, and with what 顺序.
TEST_F(Drafting, SendSingleMultiAndSealed)
{
    ScriptedDialogs dialogs;
    // Single stage: every step at once, 顺序 0.
    DraftInput single = draft(kSingle);
    const SaveResult s = SaveDraft(db(), single);
    // The values go by position: document id, HTML body, notice, seal name, single stage, path and
    // placeholder values. Swapping two of the flags would still compile.
    SendInput send{s.documentId, false, false, QString(), true, single.path, {}};
    const QDateTime at = SendSavedDraft(db(), send);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ? AND 顺序 = 0"), {s.documentId}), 3);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 是否发送 FROM XZ文件记录 WHERE UniqueID = ?"), {s.documentId}).toInt(), 1);
    // The time returned is the one written to the record and to the delivery rows, so the three
    // can be compared exactly.
    EXPECT_EQ(db().queryOne(QStringLiteral("SELECT 发送日期 FROM XZ文件记录 WHERE UniqueID = ?"), {s.documentId})->dateTime(QStringLiteral("发送日期")), at);
    EXPECT_EQ(db().queryOne(QStringLiteral("SELECT MIN(送达时间) AS t FROM XZ文件流转情况 WHERE 文件ID = ?"), {s.documentId})->dateTime(QStringLiteral("t")), at);
    // Sending it again is refused; nothing more written.
    EXPECT_THROW(SendSavedDraft(db(), send), SendError);
    // Counts the whole table: the refused second send added nothing to the three rows.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件流转情况")), 3);

    // Multi stage: the first step only, 顺序 1.
    DraftInput multi = draft(kApproval);
    const SaveResult m = SaveDraft(db(), multi);
    // The full path is passed in, but only its first step is written; later steps wait their turn.
    SendSavedDraft(db(), SendInput{m.documentId, false, false, QString(), false, multi.path, {}});
    const db::Rows rows = db().query(QStringLiteral("SELECT 岗位, 顺序 FROM XZ文件流转情况 WHERE 文件ID = ?"), {m.documentId});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].str(QStringLiteral("岗位")), QStringLiteral("P005"));
    EXPECT_EQ(rows[0].toInt(QStringLiteral("顺序")), 1);

    // A sealed notice: the seal keeper's step alone; a voided seal: nothing.
    DraftInput notice = draft(kNotice);
    notice.seal = QStringLiteral("行政章");
    const SaveResult n = SaveDraft(db(), notice);
    SendSavedDraft(db(), SendInput{n.documentId, false, true, notice.seal, true, notice.path, {}});
    const db::Rows sealRows = db().query(QStringLiteral("SELECT 岗位, 顺序, 盖章环节 FROM XZ文件流转情况 WHERE 文件ID = ?"), {n.documentId});
    ASSERT_EQ(sealRows.size(), 1);
    // 顺序 -1 puts the seal step ahead of the ordinary ones, which start at 0 or 1.
    EXPECT_EQ(sealRows[0].toInt(QStringLiteral("顺序")), -1);
    EXPECT_EQ(sealRows[0].toInt(QStringLiteral("盖章环节")), 1);
    notice.seal = QStringLiteral("旧公章");
    // existingNumber was never set on this draft, so this save makes a new document and leaves the
    // sent notice alone.
    const SaveResult v = SaveDraft(db(), notice);
    try {
        SendSavedDraft(db(), SendInput{v.documentId, false, true, notice.seal, true, notice.path, {}});
        FAIL();
    } catch (const SendError &e) {
        EXPECT_EQ(e.message(), SealNotFoundText(QStringLiteral("旧公章")));
    }
    // The refused send leaves the draft unsent and without delivery rows, so it can be sent again
    // with another seal.
    EXPECT_TRUE(db().queryOne(QStringLiteral("SELECT 发送日期 FROM XZ文件记录 WHERE UniqueID = ?"), {v.documentId})->isNull(QStringLiteral("发送日期")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ?"), {v.documentId}), 0);
}

TEST_F(Drafting, SingleStageSendOfALongPathDeliversEveryStepOnce)
{
    ScriptedDialogs dialogs;
    // More steps than one statement carries: every step once, with its own
    // department, post and reply flag.
    DraftInput single = draft(kSingle);
    // Taken by value: a reference into the path would dangle once it is cleared on the next line.
    const PathStep model = single.path.first();
    single.path.clear();
    for (int i = 0; i < 250; ++i) {
        PathStep step = model;
        // Department and post both carry the index, so a row mixed up with its neighbour shows in
        // the comparison.
        step.部门 = QStringLiteral("D%1").arg(i);
        step.岗位 = QStringLiteral("P%1").arg(i);
        // Sets the flag on steps 0, 3, 6 up to 249, which is 84 of the 250.
        step.是否主送 = i % 3 == 0 ? 1 : 0;
        single.path << step;
    }
    const SaveResult s = SaveDraft(db(), single);
    SendSavedDraft(db(), SendInput{s.documentId, false, false, QString(), true, single.path, {}});
    const db::Rows rows = db().query(QStringLiteral("SELECT 部门, 岗位, 顺序, 是否主送, 是否查阅 FROM XZ文件流转情况 WHERE 文件ID = ?"),
                                     {s.documentId});
    ASSERT_EQ(rows.size(), 250);
    // The map points into rows, which must stay alive and unchanged while it is used.
    QMap<QString, const db::Row *> byDept;
    for (const db::Row &r : rows)
        byDept.insert(r.str(QStringLiteral("部门")), &r);
    // 250 rows and 250 different departments together rule out both a missing and a doubled step.
    ASSERT_EQ(byDept.size(), 250);
    for (int i = 0; i < 250; ++i) {
        const db::Row *r = byDept.value(QStringLiteral("D%1").arg(i));
        ASSERT_TRUE(r) << i;
        EXPECT_EQ(r->str(QStringLiteral("岗位")), QStringLiteral("P%1").arg(i));
        EXPECT_EQ(r->toInt(QStringLiteral("是否主送")), i % 3 == 0 ? 1 : 0);
        EXPECT_EQ(r->toInt(QStringLiteral("顺序")), 0);
        EXPECT_EQ(r->toInt(QStringLiteral("是否查阅")), 0);
    }
}

// Shows when each placeholder is filled: the number during the save, the title and attachment
// count during the send.
TEST_F(Drafting, SendFreezesAnHtmlBodyAndKeepsTheEditableCopy)
{
    ScriptedDialogs dialogs;
    DraftInput in = draft(kSingle);
    in.bodyKind = QStringLiteral("HTML");
    in.body = [](const QString &number) {
        return QStringLiteral("<p>《编号自动生成》</p><p>《标题》</p><input value=\"张三\"><p>《附件数量》</p>").replace(QStringLiteral("《编号自动生成》"), number);
    };
    const SaveResult s = SaveDraft(db(), in);
    SendInput send{s.documentId, true, false, QString(), true, in.path, {}};
    send.values.title = in.title;
    send.values.attachmentCount = QStringLiteral("0件");
    SendSavedDraft(db(), send);
    const auto rec = db().queryOne(QStringLiteral("SELECT 文件内容, 文件修改内容 FROM XZ文件记录 WHERE UniqueID = ?"), {s.documentId});
    // The editable copy is plain text in its own column, while 文件内容 holds encoded bytes and needs
    // DecodeBody.
    const QString editable = rec->str(QStringLiteral("文件修改内容"));
    const QString frozen = DecodeBody(rec->bytes(QStringLiteral("文件内容")));
    EXPECT_EQ(editable, QStringLiteral("<p>TB-001</p><p>关于'€𠀀'的请示</p><input value=\"张三\"><p>0件</p>"));
    // In the frozen copy the input field has become fixed text; apart from that the two bodies are
    // alike.
    EXPECT_EQ(frozen, QStringLiteral("<p>TB-001</p><p>关于'€𠀀'的请示</p><SPAN >张三</SPAN><p>0件</p>"));
}

TEST_F(Drafting, ALargeHtmlBodyIsSentWholeIntoBothCopies)
{
    ScriptedDialogs dialogs;
    // About 1.5 MB of text that compresses poorly, around one form field.
    QString text;
    text.reserve(520 * 1024);
    // A fixed seed gives the same text on each run, so a failure can be repeated.
    quint32 seed = 2026;
    while (text.size() < 512 * 1024) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat in short cycles, so they are shifted out. The
        // result stays between U+4E00 and U+9FA4, which leaves out surrogates and any character
        // that could be read as markup.
        text += QChar(char16_t(0x4E00 + (seed >> 12) % 0x51A5));
        if (seed % 7 == 0)
            text += QLatin1Char('a' + char(seed % 26));
    }
    DraftInput in = draft(kSingle);
    in.bodyKind = QStringLiteral("HTML");
    in.body = [&](const QString &) { return QStringLiteral("<p>") + text + QStringLiteral("</p><input value=\"张三\">"); };
    const SaveResult s = SaveDraft(db(), in);
    SendSavedDraft(db(), SendInput{s.documentId, true, false, QString(), true, in.path, {}});
    const auto rec = db().queryOne(QStringLiteral("SELECT 文件内容, 文件修改内容 FROM XZ文件记录 WHERE UniqueID = ?"), {s.documentId});
    ASSERT_TRUE(rec);
    // EXPECT_TRUE with == keeps a failure from printing the whole text, as EXPECT_EQ would.
    EXPECT_TRUE(rec->str(QStringLiteral("文件修改内容")) == QStringLiteral("<p>") + text + QStringLiteral("</p><input value=\"张三\">"));
    EXPECT_TRUE(DecodeBody(rec->bytes(QStringLiteral("文件内容"))) == QStringLiteral("<p>") + text + QStringLiteral("</p><SPAN >张三</SPAN>"));
}

// Two files with the same name but different contents go through listing, copying and deleting.
TEST_F(Drafting, AttachmentsListCopyAndDelete)
{
    ScriptedDialogs dialogs;
    DraftInput in = draft(kSingle);
    AttachmentRow a, b;
    a.file = scratchFile(QStringLiteral("x.txt"), QByteArray("one"));
    QDir().mkpath(QDir(database.scratchDir()).filePath(QStringLiteral("sub")));
    b.file = scratchFile(QStringLiteral("sub/x.txt"), QByteArray("two"));
    in.attachments = {a, b};
    const SaveResult s = SaveDraft(db(), in);
    const QString work = QDir(database.scratchDir()).filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    // With true the stored rows themselves are listed, by plain name and record id; with false
    // they are copied out as files for a new draft.
    const auto listed = ListAttachments(db(), s.documentId, true, work);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].file, QStringLiteral("x.txt"));
    EXPECT_EQ(listed[0].recordId, s.attachmentIds[0]);
    // Copies with the same name get distinct work files.
    const auto copies = ListAttachments(db(), s.documentId, false, work);
    ASSERT_EQ(copies.size(), 2);
    EXPECT_NE(copies[0].file, copies[1].file);
    QFile f0(copies[0].file), f1(copies[1].file);
    ASSERT_TRUE(f0.open(QIODevice::ReadOnly) && f1.open(QIODevice::ReadOnly));
    // Checks contents and order at once: neither copy has overwritten the other.
    EXPECT_EQ(f0.readAll() + f1.readAll(), QByteArray("onetwo"));
    // A copy belongs to no stored row yet, hence 0.
    EXPECT_EQ(copies[0].recordId, 0);
    // Deleting touches only a row of this unsent draft.
    EXPECT_FALSE(DeleteStoredAttachment(db(), s.documentId + 100, s.attachmentIds[0]));
    EXPECT_TRUE(DeleteStoredAttachment(db(), s.documentId, s.attachmentIds[0]));
    // A null QTime gives midnight. Once the date is set the document counts as sent, and its
    // remaining attachment can no longer be deleted.
    db().exec(QStringLiteral("UPDATE XZ文件记录 SET 发送日期 = ? WHERE UniqueID = ?"), {QDateTime(QDate(2024, 1, 1), QTime()), s.documentId});
    EXPECT_FALSE(DeleteStoredAttachment(db(), s.documentId, s.attachmentIds[1]));
    // The kind's prescribed attachments.
    db().exec(QStringLiteral("INSERT INTO XZ文件附件模板 (文件编号, 模板标题, 模板文件类型, 模板内容) VALUES ('XZ02', '申请表', 'doc', ?)"), {QByteArray("TEMPLATE")});
    const auto templates = LoadAttachmentTemplates(db(), kSingle, work);
    ASSERT_EQ(templates.size(), 1);
    // The row names no real file but a prompt built from title and type, the same form as the
    // placeholder row in the save test.
    EXPECT_EQ(templates[0].file, QStringLiteral("请编辑申请表.doc文件"));
    EXPECT_TRUE(templates[0].templateMark.endsWith(QStringLiteral("|") + db().scalar(QStringLiteral("SELECT ID FROM XZ文件附件模板")).toString()));
}

// Also covers the splitting of attachment names and the encoding of bodies.
TEST(DraftingBody, PictureNamesStayInsideTheFolder)
{
    const QString body = QStringLiteral(
        "<IMG src=\"fileimg/a.jpg\"><img SRC='fileimg/B.png'><img src=\"../../x.png\"><img src=\"/etc/passwd\">"
        "<img src=\"file:///etc/passwd\"><img src=\"http://x/y.png\"><img src=fileimg/a.JPG><img src=\"c.gif\">"
        "<img src=\"fileimg/unclosed.png><p>after</p><img src=\"d.gif\">");
    // Names that climb out of the folder, start at the root or carry a scheme are dropped. The
    // unquoted a.JPG adds no entry, and neither do the picture with the unclosed quote and the one
    // after it.
    EXPECT_EQ(BodyPictureNames(body), (QStringList{"fileimg/a.jpg", "fileimg/B.png", "c.gif"}));
    // The Windows path is removed on any platform and the split is again at the last dot.
    EXPECT_EQ(AttachmentTitleAndExtension(QStringLiteral("C:\\a\\b.c.doc")), qMakePair(QStringLiteral("b.c"), QStringLiteral("doc")));
    // Two bytes for a and four for the surrogate pair make six, so the text is stored as UTF-16
    // without a byte order mark.
    EXPECT_EQ(EncodeBody(QStringLiteral("a𠀀")).size(), 6);
    EXPECT_EQ(DecodeBody(EncodeBody(QStringLiteral("正文'€𠀀"))), QStringLiteral("正文'€𠀀"));
}

// Named rows are taken out of a table and put back in; the row whose name contains > is not
// returned.
TEST(DraftingBody, NamedRowsInAnyLetterCase)
{
    const QString body = QStringLiteral("<table><TR NAME=\"r1\"><td>1</td></TR><tr name=\"r2\" class=x><td>2</td></tr>"
                                        "<tr name=\"bad>\"><td></td></tr></table>");
    const auto rows = NamedRows(body);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].name, QStringLiteral("r1"));
    // The opening tag is rebuilt as a lower-case tr without its name, while other attributes and
    // the closing tag stay as written.
    EXPECT_EQ(rows[0].row, QStringLiteral("<tr><td>1</td></TR>"));
    EXPECT_EQ(rows[1].row, QStringLiteral("<tr class=x><td>2</td></tr>"));
    const QString inserted = InsertNamedRow(body, rows[0]);
    // The new row is added beside the original, which makes two.
    EXPECT_EQ(inserted.count(QStringLiteral("<td>1</td>")), 2);
    NamedRow gone = rows[0];
    // The head locates the place for the new row. When it is not found in the body, the body comes
    // back unchanged.
    gone.head = QStringLiteral("<TR NAME=\"zz\">");
    EXPECT_EQ(InsertNamedRow(body, gone), body);
}

TEST_F(Drafting, RestorationTurnsSentValuesBackIntoPlaceholders)
{
    ScriptedDialogs dialogs;
    DraftInput in = draft(kSingle);
    AttachmentRow a;
    a.file = scratchFile(QStringLiteral("x.txt"), QByteArray("1"));
    // The same row twice gives the count of 2件 that the sent text contains.
    in.attachments = {a, a};
    in.recipientPost = QStringLiteral("P003");
    const SaveResult s = SaveDraft(db(), in);
    // Holds the values as they stood at sending. Department, post and addressee names are not
    // among them and have to be looked up from the document and the post codes.
    RestoreInput r;
    r.title = QStringLiteral("通知 <一>");
    r.drafterName = QStringLiteral("李晓梅");
    r.draftDate = QStringLiteral("2024-03-01");
    r.draftDateValue = QDate(2024, 3, 1);
    r.sentAt = QDateTime(QDate(2024, 3, 2), QTime(9, 30, 0));
    r.drafterEnglish = QStringLiteral("Li Xiaomei");
    r.postCode = QStringLiteral("P006");
    r.urgency = QStringLiteral("普通");
    r.recipientPost = QStringLiteral("P003");
    r.documentId = s.documentId;
    // The title appears escaped, as it does in HTML, and once more with 等 after it. That second
    // cell must stay: a title is replaced only when it fills the cell, while the count is replaced
    // after its label.
    const QString sent = QStringLiteral("<td>通知 &lt;一&gt;</td><td>通知 &lt;一&gt;等</td><td>李晓梅</td><td>2024-03-01</td><td>2024-03-02 09:30:00</td>"
                                        "<td>Li Xiaomei</td><td>行政人事部</td><td>行政专员</td><td>普通</td><td>附件数量：2件</td>"
                                        "<td>总经理办公室</td><td>办公室主任</td><td>吴敏</td><td>Wu Min</td>");
    EXPECT_EQ(RestorePlaceholders(db(), sent, r),
              QStringLiteral("<td>《标题》</td><td>通知 &lt;一&gt;等</td><td>《拟稿人》</td><td>《拟稿日期》</td><td>《发送日期》</td>"
                             "<td>《拟稿人Eng》</td><td>《拟稿部门》</td><td>《拟稿岗位》</td><td>《紧急程度》</td><td>附件数量：《附件数量》</td>"
                             "<td>《审批部门》</td><td>《审批岗位》</td><td>《审批人》</td><td>《审批人Eng》</td>"));
    // Nobody held the addressee post then: no addressee restored.
    r.sentAt = QDateTime(QDate(2000, 1, 1), QTime(8, 0));
    EXPECT_TRUE(RestorePlaceholders(db(), sent, r).contains(QStringLiteral(">吴敏<")));
}

// Writes the same path twice while a reader is halfway through the first copy.
TEST(DraftingBody, AWorkingCopyWrittenAgainLeavesAReaderOfTheOldOneWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString page = dir.filePath(QStringLiteral("RTFToHtml.Html"));
    const QByteArray first(4096, 'a');
    ASSERT_TRUE(documents::WriteWorkingCopy(page, first));
    // A view still reading the first copy while the next opening writes a
    // shorter one reads the first copy to its end.
    QFile reader(page);
    // Unbuffered, as otherwise the first read could fetch the rest of the file in advance and hide
    // a change made beneath the reader.
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    EXPECT_EQ(reader.read(100), first.left(100));
    ASSERT_TRUE(documents::WriteWorkingCopy(page, QByteArray("<p>b</p>")));
    // The reader gets the remaining 3996 bytes. Had the file been overwritten in place, it would
    // be past the end of the eight new bytes.
    EXPECT_EQ(reader.readAll(), first.mid(100));
    // The next reader meets the new copy, and nothing is left beside it.
    QFile again(page);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("<p>b</p>"));
    // Hidden files are included so that a leftover temporary file with a leading dot would show up
    // too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("RTFToHtml.Html")});
    // A folder that is not there: false, not a crash.
    EXPECT_FALSE(documents::WriteWorkingCopy(dir.filePath(QStringLiteral("gone/x.html")), first));
}

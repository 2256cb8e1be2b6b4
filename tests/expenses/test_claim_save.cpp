// Saving a claim sheet: checks, numbering, updates, line deletion.
#include "claim_fixture.h"
#include "expenses/claim_save.h"
#include "expenses/claim_sheet.h"

using namespace expenses;

namespace {


// Drives SaveClaim and DeleteClaimLine against a real database and checks both the answer given to
// the user and the rows left behind. A sheet is first checked, then stored under a newly chosen
// number, or written over its own claim when it carries a claim id. A refusal comes back as a text
// and a database failure as an exception; after either, no part of the attempted save or deletion
// may remain. The tests start from one valid sheet and change what they are about, so a refusal
// can be put down to that change.
class SaveTest : public ClaimTest {
protected:
    // Gives a sheet that saves as it stands: one complete line worth 100.50 plus 6.00 tax, and the
    // empty line that a sheet ends with. It has no claim id, so saving it makes a new claim each
    // time.
    ClaimSheet sheet()
    {
        // The sheet carries the same day that the tests pass as the time of saving, so the date
        // rule lets it through.
        ClaimSheet s = NewClaimSheet(zhang, kNow.date());
        s.category = QStringLiteral("办公费");
        s.categoryTaxAccount = QStringLiteral("2221");
        s.cardBank = QStringLiteral("工行");
        s.cardNo = QStringLiteral("6222");
        s.lines = {line(QStringLiteral("打印纸"), QStringLiteral("6601"), QStringLiteral("100.5"), QStringLiteral("6")),
                   ClaimLine{}};
        return s;
    }
    // The values are texts as typed in the cells. The line gets no id, which marks it as not
    // stored yet.
    static ClaimLine line(const QString &summary, const QString &account, const QString &amount, const QString &tax)
    {
        ClaimLine l;
        l.summary = summary;
        l.accountCode = account;
        l.amount = amount;
        l.tax = tax;
        return l;
    }
};

// ---- A connection cut off while saving -------------------------------------------

TEST_F(SaveTest, AConnectionCutOffMidSaveSavesNothingAndTheNextSaveWorks)
{
    // There must be a server that can end the session, so the test does not run on SQLite.
    if (!testsupport::usingPostgres())
        GTEST_SKIP() << "a server session";
    ClaimSheet s = sheet();
    s.lines.clear();
    for (int i = 1; i <= 20; ++i)
        s.lines << line(QStringLiteral("第%1项").arg(i), QStringLiteral("6601"), QStringLiteral("10.5"), QString());
    s.lines << ClaimLine{};
    // The session ends at the 11th of 20 line inserts, when the header and ten lines have already
    // been sent. That is the point where a save without a transaction would leave half a claim.
    cutOffOnRow(QStringLiteral("报销单明细"), QStringLiteral("INSERT"), 11);
    try {
        SaveClaim(d, s, zhang, kNow);
        FAIL() << "saved on a session the server ended";
    } catch (const db::Error &e) {
        // The error has to be recognisable as a lost connection and to tell the user that the
        // changes were not saved.
        EXPECT_TRUE(e.isConnectionLost());
        EXPECT_TRUE(e.description().contains(QStringLiteral("本次修改没有保存"))) << e.description().toStdString();
    }
    // The next action opens the connection again; nothing of the claim is there.
    removeCutOff();
    // The counts run on the same `d`, so they also show that it connects again by itself after the
    // loss.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销单表")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销单明细")), 0);
    // The same sheet is saved again unchanged. Its 21 lines give 20 rows, because the empty last
    // line is not stored.
    const SaveResult r = SaveClaim(d, s, zhang, kNow);
    ASSERT_TRUE(r.saved) << r.refusal.text.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销单明细 WHERE 报销单ID = ?"), {r.claimId}), 20);
}

// ---- Checks ---------------------------------------------------------------------

struct BadSheet {
    const char *name;
    // Applied to a fresh valid sheet, so a case should spoil just what its message is about.
    std::function<void(ClaimSheet &)> change;
    const char *message;
};

TEST_F(SaveTest, RefusesBadSheetsWithTheirMessageAndWritesNothing)
{
    const QString longText(2001, QChar(u'长'));
    // Line numbers in the messages count from 1. An empty line is passed over at the end of the
    // sheet but refused in front of a filled one, and a last line with just an amount counts as
    // filled. A summary of blanks counts as missing.
    const QList<BadSheet> cases = {
        {"transfer without payee", [](ClaimSheet &s) { s.paymentMethod = texts::BankTransfer; }, "对方单位不能为空！"},
        {"transfer without bank",
         [](ClaimSheet &s) { s.paymentMethod = texts::BankTransfer; s.payee = QStringLiteral("甲"); }, "开户银行不能为空！"},
        {"transfer without account",
         [](ClaimSheet &s) {
             // Payee, bank and account are checked in that order. Each transfer case fills the
             // fields before the one it is about, or the earlier message would come instead.
             s.paymentMethod = texts::BankTransfer;
             s.payee = QStringLiteral("甲");
             s.payeeBank = QStringLiteral("工行");
         },
         "银行帐号不能为空！"},
        {"cheque without payee", [](ClaimSheet &s) { s.paymentMethod = texts::Cheque; }, "对方单位不能为空！"},
        {"no category", [](ClaimSheet &s) { s.category.clear(); }, "请选择费用类别！"},
        {"blank sheet", [](ClaimSheet &s) { s.lines = {ClaimLine{}}; }, "空白报销单，无法保存！"},
        {"no lines at all", [](ClaimSheet &s) { s.lines.clear(); }, "空白报销单，无法保存！"},
        {"second line without account",
         [](ClaimSheet &s) { s.lines.insert(1, line(QStringLiteral("x"), QString(), QStringLiteral("1"), QString())); },
         "请填写完整第 2 行报销信息！"},
        {"last line with only an amount",
         [](ClaimSheet &s) { s.lines.last().amount = QStringLiteral("5"); }, "请填写完整第 2 行报销信息！"},
        {"blank line in the middle",
         [](ClaimSheet &s) { s.lines.insert(0, ClaimLine{}); }, "请填写完整第 1 行报销信息！"},
        {"summary of blanks", [](ClaimSheet &s) { s.lines[0].summary = QStringLiteral("   "); }, "请填写完整第 1 行报销信息！"},
        {"amount with letters", [](ClaimSheet &s) { s.lines[0].amount = QStringLiteral("12a"); }, "第 1 行金额不正确！"},
        {"amount with two dots", [](ClaimSheet &s) { s.lines[0].amount = QStringLiteral("1.2.3"); }, "第 1 行金额不正确！"},
        {"negative amount", [](ClaimSheet &s) { s.lines[0].amount = QStringLiteral("-5"); }, "第 1 行金额不正确！"},
        {"amount of 20 digits",
         [](ClaimSheet &s) { s.lines[0].amount = QStringLiteral("12345678901234567890"); }, "第 1 行金额不正确！"},
        {"tax with a minus", [](ClaimSheet &s) { s.lines[0].tax = QStringLiteral("-1"); }, "第 1 行税额不正确！"},
        {"unknown account", [](ClaimSheet &s) { s.lines[0].accountCode = QStringLiteral("9999"); }, "第 1 行科目代码【9999】不存在！"},
        {"no date", [](ClaimSheet &s) { s.claimDate = QDate(); }, "请输入报销日期！"},
        {"date next year", [](ClaimSheet &s) { s.claimDate = QDate(2012, 1, 3); }, "2012预算还没有开始执行"},
        {"date two years back", [](ClaimSheet &s) { s.claimDate = QDate(2009, 12, 31); }, "2009年度预算已经关闭"},
        {"last year but not December", [](ClaimSheet &s) { s.claimDate = QDate(2010, 11, 30); }, "跨年度报销只能选择12月份"},
        {"no department", [](ClaimSheet &s) { s.deptCode.clear(); }, "请先选择报销部门！"},
    };
    for (const BadSheet &c : cases) {
        ClaimSheet s = sheet();
        c.change(s);
        const SaveResult r = SaveClaim(d, s, zhang, kNow);
        EXPECT_FALSE(r.saved) << c.name;
        EXPECT_EQ(r.refusal.text, QString::fromUtf8(c.message)) << c.name;
    }
    // Counted after all cases together: no refused sheet may have left a header or a line behind.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销单表")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销单明细")), 0);
}

TEST_F(SaveTest, AcceptsLastDecemberAndAQuotedLongSummaryAsTyped)
{
    ClaimSheet s = sheet();
    s.claimDate = QDate(2010, 12, 31);
    // Both kinds of quote and more than 2000 characters: the text must be stored as data and come
    // back whole, neither cut nor altered.
    const QString summary = QStringLiteral("O'Neil \"特急\" ") + QString(2000, QChar(u'长'));
    s.lines[0].summary = summary;
    // Saved in January 2011, so the sheet's date of 31 December 2010 falls in the one month of the
    // past year that is still open.
    const SaveResult r = SaveClaim(d, s, zhang, QDateTime(QDate(2011, 1, 10), QTime(8, 0)));
    ASSERT_TRUE(r.saved) << r.refusal.text.toStdString();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 摘要 FROM 报销单明细 WHERE 报销单ID = ?"), {r.claimId}).toString(), summary);
    // The number takes the year of the save, not of the claim date.
    EXPECT_TRUE(r.claimNo.startsWith(QStringLiteral("2011-0101-")));
}

TEST_F(SaveTest, CashWithoutCardAsksFirst)
{
    ClaimSheet s = sheet();
    // This is a question and not a refusal: the check stands apart from SaveClaim, which stores a
    // cash claim without a card, as the next test shows. It is asked for cash and not for a
    // cheque.
    EXPECT_FALSE(MissingCardQuestion(s));
    s.cardNo.clear();
    EXPECT_EQ(MissingCardQuestion(s).text, QStringLiteral("系统发现，报销人的银行卡未设置\n\n是否确认继续？"));
    s.paymentMethod = texts::Cheque;
    s.payee = QStringLiteral("甲");
    EXPECT_FALSE(MissingCardQuestion(s));
}

// ---- A new claim --------------------------------------------------------------------

TEST_F(SaveTest, NewClaimGetsNumberHeaderAndLines)
{
    ClaimSheet s = sheet();
    s.cardNo.clear();
    // Goes in before the empty last line. Its amount of 0.005 is rounded to 0.01 before it is
    // added to the total.
    s.lines.insert(1, line(QStringLiteral("墨盒"), QStringLiteral("6601"), QStringLiteral("0.005"), QString()));
    const SaveResult r = SaveClaim(d, s, zhang, kNow);
    ASSERT_TRUE(r.saved) << r.refusal.text.toStdString();
    EXPECT_EQ(r.claimNo, QStringLiteral("2011-0101-000001"));
    // There is one id for each line of the sheet, and 0 for the empty one that was not stored. The
    // ids therefore match the sheet's rows by index, and callers can write them back.
    ASSERT_EQ(r.lineIds.size(), 3);
    EXPECT_EQ(r.lineIds[2], 0);
    const db::Row h = *d.queryOne(QStringLiteral("SELECT * FROM 报销单表 WHERE 报销单ID = ?"), {r.claimId});
    EXPECT_EQ(h.toInt(QStringLiteral("流水号")), 1);
    EXPECT_EQ(h.str(QStringLiteral("制单人")), QStringLiteral("张三"));
    EXPECT_EQ(h.str(QStringLiteral("CzyDH")), QStringLiteral("E01"));
    EXPECT_EQ(h.str(QStringLiteral("部门类别编号")), QStringLiteral("A"));
    // Fields left empty on the sheet are stored as NULL, not as empty texts.
    EXPECT_TRUE(h.isNull(QStringLiteral("银行卡号")));
    EXPECT_TRUE(h.isNull(QStringLiteral("对方单位名称")));
    EXPECT_EQ(h.toInt(QStringLiteral("出纳退回")), 0);
    // 100.50 + 6.00 + 0.01 (each taken to two decimals).
    EXPECT_EQ(h.money(QStringLiteral("金额")), Money::fromCents(10651));
    const auto lines = LoadClaimLines(d, r.claimId);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].summary, QStringLiteral("打印纸"));
    // The sheet's tax account belongs to the category as a whole and is copied to the stored line.
    EXPECT_EQ(lines[0].taxAccount, QStringLiteral("2221"));
    EXPECT_EQ(lines[1].tax, Money());
    EXPECT_EQ(lines[0].accountName, QStringLiteral("办公费"));
}

TEST_F(SaveTest, ZeroTotalIsStoredAsNull)
{
    ClaimSheet s = sheet();
    s.lines[0].amount = QStringLiteral("0");
    s.lines[0].tax = QStringLiteral("0.00");
    const SaveResult r = SaveClaim(d, s, zhang, kNow);
    ASSERT_TRUE(r.saved);
    // An amount of 0 is accepted on the line, but the claim's total then becomes NULL and not
    // 0.00.
    EXPECT_TRUE(d.queryOne(QStringLiteral("SELECT 金额 FROM 报销单表"))->isNull(QStringLiteral("金额")));
}

TEST_F(SaveTest, NumberProbesPastATakenNumber)
{
    ClaimInput other;
    makeClaim(other); // 2011-0101-000001, serial 1
    // Now serial 1 and number 000002 are both in use, by the same row. The serial after 1 would be
    // 2, but its number is taken, so the save has to go on to 3 and use it for serial and number
    // alike.
    d.exec(QStringLiteral("UPDATE 报销单表 SET 报销单编号 = '2011-0101-000002'"));
    const SaveResult r = SaveClaim(d, sheet(), zhang, kNow);
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(r.claimNo, QStringLiteral("2011-0101-000003"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 流水号 FROM 报销单表 WHERE 报销单ID = ?"), {r.claimId}).toInt(), 3);
    // The serial is padded to six digits and never cut, so 1234567 keeps all seven.
    EXPECT_EQ(FormatClaimNumber(2011, QStringLiteral("01"), 1234567), QStringLiteral("2011-01-1234567"));
    // A department code may itself contain %1. Filling the number in by chained calls of
    // QString::arg would put the serial into the code, so the parts must be placed without reading
    // them again.
    EXPECT_EQ(FormatClaimNumber(2026, QStringLiteral("A%1"), 5), QStringLiteral("2026-A%1-000005"));
}

TEST_F(SaveTest, TwoWorkstationsSavingAtOnceGetDifferentNumbers)
{
    // Another workstation saves a claim under the number we chose, between
    // our choice and our insert. On PostgreSQL it commits on its own
    // connection; SQLite queues writers behind our open transaction, so there
    // the competing row is written inside our first attempt.
    const bool pg = testsupport::usingPostgres();
    // On SQLite this is the same connection as `d`, so the competing row becomes part of our own
    // transaction.
    db::Db other = pg ? tdb.openSecond() : d;
    int attempts = 0;
    QString taken;
    // The hook runs after a number is chosen and before the claim is inserted, which is the gap in
    // which another save can take that number.
    SetBeforeClaimInsertHook([&](const ClaimNumber &n) {
        // The competitor steps in on the first attempt alone; if it took every number chosen, no
        // attempt could succeed.
        if (++attempts > 1)
            return;
        taken = n.number;
        other.exec(QStringLiteral("INSERT INTO 报销单表 (报销单编号, 流水号, 部门代号) VALUES (?, ?, '0101')"), {n.number, n.serial});
    });
    const SaveResult r = SaveClaim(d, sheet(), zhang, kNow);
    // The hook holds references to this test's local variables and outlives the call, so it must
    // be cleared before they go, and before any other save runs.
    SetBeforeClaimInsertHook({});
    ASSERT_TRUE(r.saved) << r.refusal.text.toStdString();
    // The first insert is refused because the number is taken, and the save then starts over with
    // a fresh choice instead of reporting an error.
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(taken, QStringLiteral("2011-0101-000001"));
    // On PostgreSQL the other claim was committed, so ours moves on to 000002. On SQLite the
    // competing row is rolled back with our first attempt, which frees 000001 again.
    EXPECT_EQ(r.claimNo, pg ? QStringLiteral("2011-0101-000002") : QStringLiteral("2011-0101-000001"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销单表")), pg ? 2 : 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT 报销单编号) FROM 报销单表")), pg ? 2 : 1);
    // The first attempt's lines went with it.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销单明细")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销单明细 WHERE 报销单ID = ?"), {r.claimId}), 1);
}

TEST_F(SaveTest, TheDatabaseRefusesASecondClaimUnderATakenNumberOrSerial)
{
    // Takes number 2011-0101-000001 and serial 1. Each insert below repeats just one of the two,
    // so each must be refused by itself. Choosing a number again after a clash depends on these
    // refusals.
    makeClaim(ClaimInput{});
    EXPECT_THROW(d.exec(QStringLiteral("INSERT INTO 报销单表 (报销单编号, 流水号) VALUES ('2011-0101-000001', 7)")), db::Error);
    EXPECT_THROW(d.exec(QStringLiteral("INSERT INTO 报销单表 (报销单编号, 流水号) VALUES ('other', 1)")), db::Error);
}

// ---- Updating -------------------------------------------------------------------------

TEST_F(SaveTest, ASecondSaveUpdatesTheSheetsOwnClaimOnly)
{
    const SaveResult first = SaveClaim(d, sheet(), zhang, kNow);
    // A second claim from the same sheet, there to show that the update below stays within its own
    // claim.
    const SaveResult another = SaveClaim(d, sheet(), zhang, kNow);
    ASSERT_TRUE(first.saved && another.saved);

    ClaimSheet s = sheet();
    // The claim id turns the save into an update of that claim.
    s.claimId = first.claimId;
    // A line with an id overwrites its stored row, while one without an id is inserted; the update
    // below does both.
    s.lines[0].id = first.lineIds[0];
    s.lines[0].summary = QStringLiteral("改过的");
    s.lines.insert(1, line(QStringLiteral("新增行"), QStringLiteral("6602"), QStringLiteral("20"), QString()));
    // A cheque needs a payee and no card. The save writes the payee and leaves the card number
    // from the earlier cash save in place.
    s.paymentMethod = texts::Cheque;
    s.payee = QStringLiteral("甲公司");
    s.claimant = QStringLiteral("李四");
    const SaveResult r = SaveClaim(d, s, zhang, kNow);
    ASSERT_TRUE(r.saved) << r.refusal.text.toStdString();
    EXPECT_EQ(r.claimId, first.claimId);
    EXPECT_EQ(r.claimNo, first.claimNo);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销单表")), 2);
    const auto lines = LoadClaimLines(d, first.claimId);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].summary, QStringLiteral("改过的"));
    EXPECT_EQ(lines[1].summary, QStringLiteral("新增行"));
    const db::Row h = *d.queryOne(QStringLiteral("SELECT * FROM 报销单表 WHERE 报销单ID = ?"), {first.claimId});
    EXPECT_EQ(h.str(QStringLiteral("对方单位名称")), QStringLiteral("甲公司"));
    EXPECT_EQ(h.str(QStringLiteral("报销人")), QStringLiteral("李四"));
    EXPECT_EQ(h.str(QStringLiteral("银行卡号")), QStringLiteral("6222")); // other method's columns stay
    // The total is worked out again from all lines: 100.50 + 6.00 + 20.00 = 126.50.
    EXPECT_EQ(h.money(QStringLiteral("金额")), Money::fromCents(12650));
    // The other claim is untouched.
    EXPECT_EQ(LoadClaimLines(d, another.claimId)[0].summary, QStringLiteral("打印纸"));
}

TEST_F(SaveTest, AnUpdateIsRefusedWhenTheClaimIsGoneSubmittedOrSomeoneElses)
{
    const SaveResult first = SaveClaim(d, sheet(), zhang, kNow);
    ClaimSheet s = sheet();
    s.claimId = first.claimId;
    s.lines[0].id = first.lineIds[0];

    // Here the claim and its line are intact, so the user is the sole reason for the refusal.
    EXPECT_EQ(SaveClaim(d, s, li, kNow).refusal.text, QStringLiteral("非本人报销单，不能修改！"));

    // Another workstation deleted the line: nothing of the save is kept.
    d.exec(QStringLiteral("DELETE FROM 报销单明细 WHERE ID = ?"), {first.lineIds[0]});
    // This new line is valid and follows the missing one. It must not be stored either, or the
    // claim would be left half updated.
    s.lines.insert(1, line(QStringLiteral("新增行"), QStringLiteral("6602"), QStringLiteral("20"), QString()));
    EXPECT_EQ(SaveClaim(d, s, zhang, kNow).refusal.text, QStringLiteral("第 1 行报销明细已不存在，可能已被其他用户删除！"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销单明细")), 0);

    // The line is still missing, yet the answer is now about the submission: the claim itself is
    // checked before its lines.
    d.exec(QStringLiteral("UPDATE 报销单表 SET 报批日期 = ?"), {QDate(2011, 5, 21)});
    EXPECT_EQ(SaveClaim(d, s, zhang, kNow).refusal.text, QStringLiteral("该报销单已提交审批，不能修改！"));
    // With the claim gone there is no row left to update. The save must say so, and must neither
    // create a new claim nor store lines without one.
    d.exec(QStringLiteral("DELETE FROM 报销单表"));
    EXPECT_EQ(SaveClaim(d, s, zhang, kNow).refusal.text, QStringLiteral("该报销单已不存在，可能已被其他用户删除！"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销单明细")), 0);
}

TEST_F(SaveTest, AClearedStoredLineIsNotSilentlyBlanked)
{
    const SaveResult first = SaveClaim(d, sheet(), zhang, kNow);
    ClaimSheet s = sheet();
    s.claimId = first.claimId;
    s.lines = {line(QStringLiteral("b"), QStringLiteral("6601"), QStringLiteral("1"), QString()), ClaimLine{}};
    // An empty last line is normally passed over, but this one carries the id of a stored row.
    // Passing over it would keep text the user has cleared, and writing it would blank the row, so
    // the save is refused.
    s.lines[1].id = first.lineIds[0];
    EXPECT_EQ(SaveClaim(d, s, zhang, kNow).refusal.text, QStringLiteral("请填写完整第 2 行报销信息！"));
}

// ---- Deleting a line ------------------------------------------------------------------

TEST_F(SaveTest, DeletingALineTakesItsAttachmentsAndPicturesWithIt)
{
    const SaveResult r = SaveClaim(d, sheet(), zhang, kNow);
    const qint64 lineId = r.lineIds[0];
    const qint64 att = addAttachment(lineId, QStringLiteral("106.5"));
    d.exec(QStringLiteral("INSERT INTO 报销附件图片 (附件ID, 后缀) VALUES (?, 'Jpg')"), {att});
    // A second claim with its own attachment and picture; these are the rows that must survive the
    // deletion.
    ClaimInput keep;
    const qint64 otherLine = firstLineOf(makeClaim(keep));
    d.exec(QStringLiteral("INSERT INTO 报销附件图片 (附件ID, 后缀) VALUES (?, 'Jpg')"), {addAttachment(otherLine, QStringLiteral("1"))});

    // Being refused must also leave the line in place, which the count after it confirms.
    EXPECT_EQ(DeleteClaimLine(d, lineId, li).text, QStringLiteral("非本人报销单，不能删除！"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销单明细 WHERE ID = ?"), {lineId}), 1);
    // An empty notice means that the line was deleted.
    EXPECT_FALSE(DeleteClaimLine(d, lineId, zhang));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销单明细 WHERE ID = ?"), {lineId}), 0);
    // The one attachment and one picture left belong to the other claim, so the deletion is tied
    // to the line and does not sweep the whole table.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销附件")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销附件图片")), 1);
    // Deleting the line again gives a message for the user, not an exception, because another
    // workstation may have been faster.
    EXPECT_EQ(DeleteClaimLine(d, lineId, zhang).text, QStringLiteral("该报销明细已不存在，可能已被其他用户删除！"));
}

TEST_F(SaveTest, DeletingALineIsAllOrNothing)
{
    const SaveResult r = SaveClaim(d, sheet(), zhang, kNow);
    const qint64 lineId = r.lineIds[0];
    const qint64 att = addAttachment(lineId, QStringLiteral("1"));
    d.exec(QStringLiteral("INSERT INTO 报销附件图片 (附件ID, 后缀) VALUES (?, 'Jpg')"), {att});
    // The line itself cannot be deleted: its pictures and records stay too.
    if (d.engine() == db::Engine::SQLite)
        d.exec(QStringLiteral("CREATE TRIGGER keep_line BEFORE DELETE ON 报销单明细 BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    else
        d.batch({QStringLiteral("CREATE FUNCTION keep_line() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'kept'; END $$ LANGUAGE plpgsql"),
                 QStringLiteral("CREATE TRIGGER keep_line BEFORE DELETE ON 报销单明细 FOR EACH ROW EXECUTE FUNCTION keep_line()")});
    // The trigger stops the deletion of the line itself. On SQLite its ABORT undoes just the
    // failing statement, so pictures and attachments removed earlier come back only if the whole
    // transaction is rolled back. The failure reaches the caller as an exception, not as a notice.
    EXPECT_THROW(DeleteClaimLine(d, lineId, zhang), db::Error);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销附件图片")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销附件")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销单明细")), 1);
}

TEST_F(SaveTest, NoLineOfASubmittedClaimIsDeleted)
{
    const SaveResult r = SaveClaim(d, sheet(), zhang, kNow);
    // Setting the submission date is enough to close the claim; from then on even its writer is
    // refused.
    d.exec(QStringLiteral("UPDATE 报销单表 SET 报批日期 = ?"), {QDate(2011, 5, 21)});
    EXPECT_EQ(DeleteClaimLine(d, r.lineIds[0], zhang).text, QStringLiteral("该报销单已提交审批，不能删除！"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销单明细")), 1);
}

} // namespace

// The cashier's modules: payable lists, voucher numbers, returns and the
// payment confirmation slip.
#include "approval_fixture.h"
#include "expenses/approval/bank_files.h"
#include "expenses/approval/payment.h"
#include "expenses/claim_internal.h"
#include "platform/codepage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace expenses;
using namespace expenses::approval;

namespace {

// These tests take approved claims through payment: listing them for a panel, numbering vouchers,
// confirming a slip and producing the bank's text files. Claims are made in the database by a
// helper that sets the decision directly, except in the first test, which goes through the
// approval steps. Confirming a slip marks its claims as paid and copies them to slip lines, and
// the bank files are then built from the slip number. Numbering is a separate step that may come
// before or after the slip, or be left out.
class PaymentTest : public ApprovalTest {
protected:
    // The name given here is what the slip's head stores as 确认人.
    Approver cashier{QStringLiteral("E04"), QStringLiteral("赵六"), QStringLiteral("0203"), QStringLiteral("P02A")};

    // An approved claim of 0101 paid by `method`: one line of `amount` with a
    // tax of 1, so the cashier pays `amount` + 1.
    qint64 approved(const QString &method, const QString &amount = QStringLiteral("100"), const QString &kind = QString(),
                    QDate date = QDate(2011, 5, 10))
    {
        // The line is entered without its tax, which is why the sums expected further down are one
        // yuan higher per claim: an amount of 100 is paid as 101.
        ClaimInput s;
        s.kind = kind;
        s.claimDate = date;
        s.submitted = kNow.addDays(-3);
        s.decided = kNow.addDays(-1);
        s.approved = 1;
        s.lines = {{QStringLiteral("6601"), amount, QStringLiteral("1")}};
        // Card details for paying the claimant and bank details for paying another party are both
        // filled in, so the same claim serves every payment method. Tests that need a missing or
        // different value overwrite it afterwards.
        const qint64 id = makeClaim(s);
        d.exec(QStringLiteral("UPDATE 报销单表 SET 付款方式 = ?, 发卡银行 = '工行', 银行卡号 = '6222', 对方单位名称 = '某公司',"
                              " 对方银行 = '建行', 对方帐号 = '4367' WHERE 报销单ID = ?"),
               {method, id});
        return id;
    }
    // Lists the claims of department 0101 up to the cut-off day and keeps just their IDs, in the
    // order the query returned them, so comparisons against this list also check the order.
    QList<qint64> listed(PayPanel panel, QDate cutoff = QDate(2011, 5, 20))
    {
        QList<qint64> out;
        for (const PayableClaim &c : LoadPayableClaims(d, panel, PayFilter{false, QStringLiteral("0101"), cutoff}))
            out << c.claimId;
        return out;
    }
};

TEST_F(PaymentTest, AClaimApprovedOnTheDeskIsPaidOnASlip)
{
    // The contract payment record is tied to the claim by its claim number, and it receives the
    // slip number once the claim is paid.
    const qint64 id = submittedClaim(QStringLiteral("合同付款"));
    d.exec(QStringLiteral("INSERT INTO 合同付款记录 (合同付款计划ID, 付款金额, 凭证编号) VALUES (1, 100, ?)"), {claimNoOf(id)});
    EXPECT_TRUE(listed(PayPanel::Cash).isEmpty());
    // Before this the claim is submitted but still undecided, and the cash list is empty; the last
    // approval makes it payable.
    approveAll(id);
    ASSERT_EQ(listed(PayPanel::Cash), QList<qint64>{id});
    // This filter names no department and sets its first field to true, and the claim is still
    // found.
    const PayableClaim row = LoadPayableClaims(d, PayPanel::Cash, PayFilter{true, {}, QDate(2011, 5, 20)})[0];
    EXPECT_EQ(row.amount, Money::fromYuan(106)); // 100 with its tax of 6
    EXPECT_EQ(row.summary, QStringLiteral("摘要1"));

    const QMap<qint64, QString> numbers = AssignVoucherNumbers(d, {id}, QDate(2011, 5, 20));
    // The number is the letter o, the year and month, and a serial of six digits: May 2011 with
    // serial 1 gives o201105000001.
    EXPECT_EQ(numbers.value(id), QStringLiteral("o201105000001"));
    // The two dates differ on purpose. The first, 21 May, is the payment date stored on the slip's
    // head; the last, 20 May, is the day of confirmation stored on the claim.
    const SlipResult slip = ConfirmPaymentSlip(d, PayPanel::Cash, {id}, QDate(2011, 5, 21), cashier, QDate(2011, 5, 20));
    ASSERT_TRUE(slip.done) << slip.refusal.text.toStdString();
    EXPECT_EQ(slip.slipNo, QStringLiteral("现金-2011-00001"));
    const db::Row c = *d.queryOne(QStringLiteral("SELECT * FROM 报销单表 WHERE 报销单ID = ?"), {id});
    EXPECT_EQ(c.str(QStringLiteral("报销支付单编号")), slip.slipNo);
    EXPECT_EQ(c.date(QStringLiteral("财务支付确认日期")), QDate(2011, 5, 20));
    EXPECT_TRUE(detail::statusOf(c).isIn(ClaimState::Paid));
    const db::Row line = *d.queryOne(QStringLiteral("SELECT * FROM 报销支付确认清单"));
    // The voucher number is copied to the slip line, so it has to be assigned before the slip for
    // it to appear here.
    EXPECT_EQ(line.str(QStringLiteral("凭证编号")), QStringLiteral("o201105000001"));
    EXPECT_EQ(line.str(QStringLiteral("姓名")), QStringLiteral("张三"));
    EXPECT_EQ(line.money(QStringLiteral("金额")), Money::fromYuan(106));
    const db::Row head = *d.queryOne(QStringLiteral("SELECT * FROM 报销支付确认单"));
    EXPECT_EQ(head.date(QStringLiteral("支付日期")), QDate(2011, 5, 21));
    EXPECT_EQ(head.money(QStringLiteral("金额")), Money::fromYuan(106));
    EXPECT_EQ(head.str(QStringLiteral("确认人")), QStringLiteral("赵六"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 支付确认单编号 FROM 合同付款记录")).toString(), slip.slipNo);
    // A paid claim leaves the list, so it cannot be picked for a second slip from there.
    EXPECT_TRUE(listed(PayPanel::Cash).isEmpty());
}

TEST_F(PaymentTest, ListsByMethodCutOffAndState)
{
    // Each claim below differs from a plain payable one in a single respect, such as method, date,
    // kind, return flag, missing lines or decision, so a wrong list points to the rule that
    // failed.
    const qint64 cash = approved(QStringLiteral("现金"));
    const qint64 cashLate = approved(QStringLiteral("现金"), QStringLiteral("5"), {}, QDate(2011, 5, 21));
    const qint64 cashOnDay = approved(QStringLiteral("现金"), QStringLiteral("5"), {}, QDate(2011, 5, 20));
    const qint64 chequeLate = approved(QStringLiteral("支票"), QStringLiteral("5"), {}, QDate(2011, 5, 21));
    const qint64 transfer = approved(QStringLiteral("银行-网上银行"));
    const qint64 internal = approved(QStringLiteral("内部结算"));
    const qint64 generated = approved(QStringLiteral("现金"), QStringLiteral("5"), QStringLiteral("分摊自动生成"));
    const qint64 nullReturn = approved(QStringLiteral("现金"));
    // A return flag of NULL counts as not returned, so this claim must stay on the list, while the
    // one with flag 1 drops out.
    d.exec(QStringLiteral("UPDATE 报销单表 SET 出纳退回 = NULL WHERE 报销单ID = ?"), {nullReturn});
    const qint64 returned = approved(QStringLiteral("现金"));
    d.exec(QStringLiteral("UPDATE 报销单表 SET 出纳退回 = 1 WHERE 报销单ID = ?"), {returned});
    const qint64 noLinesCash = approved(QStringLiteral("现金"));
    d.exec(QStringLiteral("DELETE FROM 报销单明细 WHERE 报销单ID = ?"), {noLinesCash});
    const qint64 noLinesCheque = approved(QStringLiteral("支票"));
    d.exec(QStringLiteral("DELETE FROM 报销单明细 WHERE 报销单ID = ?"), {noLinesCheque});
    const qint64 rejected = approved(QStringLiteral("现金"));
    d.exec(QStringLiteral("UPDATE 报销单表 SET 审批通过 = 0 WHERE 报销单ID = ?"), {rejected});
    (void)generated;

    // Sorted by ID, because the order of the cash list is not what is tested here.
    QList<qint64> cashList = listed(PayPanel::Cash);
    std::sort(cashList.begin(), cashList.end());
    // The cut-off day itself is included: 20 May is listed and 21 May is not. A cash claim without
    // lines stays on the list, whereas the claim generated by allocation, the returned one and the
    // rejected one are left out.
    EXPECT_EQ(cashList, (QList<qint64>{cash, cashOnDay, nullReturn, noLinesCash}));
    // Cheques ignore the cut-off, since the claim of 21 May is listed against a cut-off of 20 May.
    // Unlike cash, a cheque claim without lines is left out.
    EXPECT_EQ(listed(PayPanel::Cheque), QList<qint64>{chequeLate});
    // The transfer panel gathers two payment methods, online banking and internal settlement.
    EXPECT_EQ(listed(PayPanel::Transfer), (QList<qint64>{transfer, internal}));
    EXPECT_FALSE(listed(PayPanel::Cash, QDate(2011, 5, 21)).isEmpty());
    EXPECT_TRUE(listed(PayPanel::Cash, QDate(2011, 5, 21)).contains(cashLate));
    // The claims belong to department 0101, so the filter for 0203 finds none of them.
    EXPECT_TRUE(LoadPayableClaims(d, PayPanel::Cash, PayFilter{false, QStringLiteral("0203"), QDate(2011, 5, 20)}).isEmpty());
}

TEST_F(PaymentTest, VoucherNumbersContinueOneSerialAndSkipTakenNumbers)
{
    const qint64 a = approved(QStringLiteral("支票"));
    const qint64 b = approved(QStringLiteral("支票"));
    const qint64 c = approved(QStringLiteral("支票"));
    const qint64 kept = approved(QStringLiteral("支票"));
    d.exec(QStringLiteral("UPDATE 报销单表 SET 凭证编号 = 'o201105000041', 凭证流水号 = 41 WHERE 报销单ID = ?"), {kept});
    // Someone stored the number the next serial would give, by hand.
    const qint64 other = approved(QStringLiteral("现金"));
    d.exec(QStringLiteral("UPDATE 报销单表 SET 凭证编号 = 'o201203000042' WHERE 报销单ID = ?"), {other});
    // The highest stored serial is 41, so 42 comes next, but o201203000042 is already taken and b
    // gets 43. The claim that has a number keeps it and uses up no serial, so a gets 44. The
    // serial runs on from May 2011 to March 2012 without starting again, and numbers follow the
    // order of the list passed in.
    const QMap<qint64, QString> n = AssignVoucherNumbers(d, {b, kept, a}, QDate(2012, 3, 5));
    EXPECT_EQ(n.value(b), QStringLiteral("o201203000043"));
    EXPECT_EQ(n.value(kept), QStringLiteral("o201105000041"));
    EXPECT_EQ(n.value(a), QStringLiteral("o201203000044"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 凭证流水号 FROM 报销单表 WHERE 报销单ID = ?"), {a}).toInt(), 44);
    // This claim was not in the list passed in, so it stays without a number.
    EXPECT_TRUE(d.scalar(QStringLiteral("SELECT 凭证编号 FROM 报销单表 WHERE 报销单ID = ?"), {c}).isNull());
    // Six digits are a minimum width: a serial of seven digits is written whole rather than cut.
    EXPECT_EQ(FormatVoucherNumber(QDate(2012, 3, 1), 1234567), QStringLiteral("o2012031234567"));
}

TEST_F(PaymentTest, SlipNumbersCountPerMethodAndYearOfThePaymentDate)
{
    const struct {
        PayPanel panel;
        const char *method;
        QDate payDate;
        const char *number;
    } cases[] = {
        {PayPanel::Cash, "现金", QDate(2012, 1, 3), "现金-2012-00001"},
        {PayPanel::Cash, "现金", QDate(2012, 2, 3), "现金-2012-00002"},
        {PayPanel::Cheque, "支票", QDate(2012, 2, 3), "支票-2012-00000001"},
        {PayPanel::Transfer, "银行-网上银行", QDate(2011, 12, 30), "网上银行-2011-00001"},
        {PayPanel::Cash, "现金", QDate(2011, 12, 31), "现金-2011-00001"},
    };
    // The cases share one database and their order matters: the second cash slip of 2012 gets 2
    // because the first was made before it. The last one, dated in 2011, starts at 1 again
    // although the day of confirmation is in 2012, so the year comes from the payment date. Cheque
    // numbers have eight digits, the others five.
    for (const auto &c : cases) {
        const qint64 id = approved(QString::fromUtf8(c.method));
        const SlipResult r = ConfirmPaymentSlip(d, c.panel, {id}, c.payDate, cashier, QDate(2012, 2, 3));
        ASSERT_TRUE(r.done);
        EXPECT_EQ(r.slipNo, QString::fromUtf8(c.number));
        EXPECT_EQ(d.queryOne(QStringLiteral("SELECT 支付日期 FROM 报销支付确认单 WHERE 报销支付单编号 = ?"), {r.slipNo})
                      ->date(QStringLiteral("支付日期")),
                  c.payDate);
    }
    EXPECT_EQ(FormatSlipNumber(PayPanel::Cash, 2012, 123456), QStringLiteral("现金-2012-123456"));
}

TEST_F(PaymentTest, ASlipPaysOnlyClaimsStillPayableAndTotalsItsLines)
{
    const qint64 a = approved(QStringLiteral("支票"), QStringLiteral("12.5"));
    const qint64 b = approved(QStringLiteral("支票"), QStringLiteral("7"));
    // A slip with no claims is refused.
    EXPECT_FALSE(ConfirmPaymentSlip(d, PayPanel::Cheque, {}, QDate(2011, 5, 20), cashier, QDate(2011, 5, 20)).done);
    // b is returned from another workstation after the list was read.
    EXPECT_TRUE(ReturnClaim(d, b, QStringLiteral("发票'不全'"), cashier, QDate(2011, 5, 20)).isEmpty());
    // One claim that is no longer payable refuses the whole slip. The counts below show that a was
    // not paid either and that no slip head was left behind.
    const SlipResult refused = ConfirmPaymentSlip(d, PayPanel::Cheque, {a, b}, QDate(2011, 5, 20), cashier, QDate(2011, 5, 20));
    EXPECT_FALSE(refused.done);
    EXPECT_FALSE(refused.refusal.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销支付确认单")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销单表 WHERE 财务支付确认日期 IS NOT NULL")), 0);
    // A second return is refused too.
    EXPECT_FALSE(ReturnClaim(d, b, QStringLiteral("再退"), cashier, QDate(2011, 5, 20)).isEmpty());
    // The reason of the first return stands, and the quotation marks in it are stored unchanged.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 出纳退回原因 FROM 报销单表 WHERE 报销单ID = ?"), {b}).toString(),
              QStringLiteral("发票'不全'"));
    // A reason of blanks counts as missing. Since this return is refused, a stays payable and can
    // go on the next slip.
    EXPECT_EQ(ReturnClaim(d, a, QStringLiteral("  "), cashier, QDate(2011, 5, 20)).text, QStringLiteral("请输入退回原因"));

    const qint64 c = approved(QStringLiteral("支票"), QStringLiteral("7"));
    const SlipResult r = ConfirmPaymentSlip(d, PayPanel::Cheque, {a, c}, QDate(2011, 5, 20), cashier, QDate(2011, 5, 20));
    ASSERT_TRUE(r.done);
    // 12.50 and 7.00 with a tax of 1.00 each make 13.50 + 8.00 = 21.50, or 2150 cents.
    EXPECT_EQ(r.total, Money::fromCents(2150));
    EXPECT_EQ(Money::fromVariant(d.scalar(QStringLiteral("SELECT 金额 FROM 报销支付确认单"))), Money::fromCents(2150));
    const db::Row line = *d.queryOne(QStringLiteral("SELECT * FROM 报销支付确认清单 ORDER BY ID"));
    // A cheque pays the other party, so its line holds the company and the purpose and leaves the
    // person's name empty. The cash slip in the first test fills in the name instead.
    EXPECT_EQ(line.str(QStringLiteral("单位")), QStringLiteral("某公司"));
    EXPECT_EQ(line.str(QStringLiteral("用途")), QStringLiteral("摘要1"));
    EXPECT_TRUE(line.isNull(QStringLiteral("姓名")));
    // Paying them again is refused.
    EXPECT_FALSE(ConfirmPaymentSlip(d, PayPanel::Cheque, {a}, QDate(2011, 5, 20), cashier, QDate(2011, 5, 20)).done);
}

// The bank files of a slip, line by line as the bank reads them.
TEST_F(PaymentTest, BankFilesOfASlip)
{
    d.exec(QStringLiteral("UPDATE 职能部门new SET 帐号 = '1001-88' WHERE 职能部门编号 = '0101'"));
    // Cash: claims of one card are summed (a claim paid before its voucher
    // was numbered among them); a claim without card number.
    const qint64 a = approved(QStringLiteral("现金"), QStringLiteral("100"));
    const qint64 b = approved(QStringLiteral("现金"), QStringLiteral("1234.5"));
    const qint64 c = approved(QStringLiteral("现金"), QStringLiteral("7.25"));
    // Left out of the numbering below on purpose, yet paid on the same slip, so its amount must
    // still reach the card's sum.
    const qint64 unnumbered = approved(QStringLiteral("现金"), QStringLiteral("3"));
    d.exec(QStringLiteral("UPDATE 报销单表 SET 报销人 = '李四', 银行卡号 = NULL WHERE 报销单ID = ?"), {c});
    AssignVoucherNumbers(d, {a, b, c}, QDate(2011, 5, 20));
    const SlipResult cash =
        ConfirmPaymentSlip(d, PayPanel::Cash, {a, unnumbered, b, c}, QDate(2011, 5, 20), cashier, QDate(2011, 5, 20));
    ASSERT_TRUE(cash.done);
    BankFileSettings settings;
    auto texts = [](const BankFile &f) {
        QStringList out;
        for (const BankFileLine &l : f.lines)
            out << l.text;
        return out;
    };
    // The three claims on card 6222 become one line: 101.00 + 4.00 + 1235.50 = 1340.50. The claim
    // of 李四 is 7.25 + 1.00 = 8.25, and asterisks stand where the card number is missing. Branch
    // and business code come from the default settings.
    EXPECT_EQ(texts(CashBatchFile(d, cash.slipNo, settings)),
              QStringList({QStringLiteral("1340.50|1001-88|6222|张三|浦东支行|GRHH00310"),
                           QStringLiteral("8.25|1001-88|*******************|李四|浦东支行|GRHH00310")}));
    settings.branchName = QStringLiteral("徐汇支行");
    settings.businessCode = QStringLiteral("GRHH00999");
    // The changed settings apply to a slip already confirmed, because the file is built afresh
    // from the slip at each call.
    EXPECT_EQ(CashBatchFile(d, cash.slipNo, settings).lines.value(1).text,
              QStringLiteral("8.25|1001-88|*******************|李四|徐汇支行|GRHH00999"));
    // An unknown slip number gives a file without lines rather than an error.
    EXPECT_TRUE(CashBatchFile(d, QStringLiteral("现金-2011-09999"), settings).lines.isEmpty());

    // Online banking: a department without account, amounts in fen, lines
    // numbered.
    d.exec(QStringLiteral("UPDATE 职能部门new SET 帐号 = NULL WHERE 职能部门编号 = '0101'"));
    const qint64 t1 = approved(QStringLiteral("银行-网上银行"), QStringLiteral("8.75"));
    const qint64 t2 = approved(QStringLiteral("内部结算"), QStringLiteral("1234.5"));
    d.exec(QStringLiteral("UPDATE 报销单表 SET 对方帐号 = '5500', 对方单位名称 = '乙公司' WHERE 报销单ID = ?"), {t2});
    AssignVoucherNumbers(d, {t1, t2}, QDate(2011, 5, 20));
    const SlipResult online = ConfirmPaymentSlip(d, PayPanel::Transfer, {t1, t2}, QDate(2011, 5, 20), cashier, QDate(2011, 5, 20));
    ASSERT_TRUE(online.done);
    settings.bankCode = QStringLiteral("310000001");
    // Amounts are in fen without a decimal point: 8.75 + 1.00 = 9.75 gives 975, and 1234.50 + 1.00
    // gives 123550. Unlike the cash file, each claim has its own line. Asterisks replace the
    // department's missing account.
    EXPECT_EQ(texts(TransferBatchFile(d, online.slipNo, settings)),
              QStringList({QStringLiteral("001|行政部|********************|310000001|4367|某公司||建行|||0|975|01|********"),
                           QStringLiteral("002|行政部|********************|310000001|5500|乙公司||建行|||0|123550|01|********")}));

    // Cheques: fixed positions, a Chinese character taking two; an
    // organisation of 50 positions pushes the purpose onto a line of its own.
    const qint64 q1 = approved(QStringLiteral("支票"), QStringLiteral("1234.5"));
    const qint64 q2 = approved(QStringLiteral("支票"), QStringLiteral("7"));
    const QString longName = QString(25, QChar(u'甲')); // 50 positions
    d.exec(QStringLiteral("UPDATE 报销单表 SET 对方单位名称 = ? WHERE 报销单ID = ?"), {longName, q2});
    const SlipResult cheque = ConfirmPaymentSlip(d, PayPanel::Cheque, {q1, q2}, QDate(2011, 5, 20), cashier, QDate(2011, 5, 20));
    ASSERT_TRUE(cheque.done);
    const QString rule(125, QLatin1Char('-'));
    auto blanks = [](int n) { return QString(n, QLatin1Char(' ')); };
    // The purpose starts after 49 positions: 单位 takes 4 and 45 blanks follow, 某公司 takes 6 and 43
    // follow. The purpose column is 50 wide, and the amount is set right in 20, so 1235.50 has 13
    // blanks before it and 8.00 has 16. A name of 50 positions does not fit, so the next line
    // begins with 49 blanks.
    EXPECT_EQ(texts(ChequeList(d, cheque.slipNo)),
              QStringList({QStringLiteral("支票开票清单"), QString(), blanks(79) + QStringLiteral("编号：") + cheque.slipNo, rule,
                           QStringLiteral("单位") + blanks(45) + QStringLiteral("用途") + blanks(46) + blanks(16)
                               + QStringLiteral("金额") + blanks(5) + QStringLiteral("支票编号"),
                           rule,
                           QStringLiteral("某公司") + blanks(43) + QStringLiteral("摘要1") + blanks(45) + blanks(13)
                               + QStringLiteral("1235.50"),
                           longName, blanks(49) + QStringLiteral("摘要1") + blanks(45) + blanks(16) + QStringLiteral("8.00"),
                           rule}));
}

TEST_F(PaymentTest, BankFilesAreWrittenWholeOrNotAtAll)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Each line carries its claim number beside the text. The number is not written to the file;
    // it lets a refusal name the claim. The last field counts the payments.
    const BankFile file{QStringLiteral("现金_"),
                        {{QStringLiteral("1.00|A|B|张三|浦东支行|GRHH00310"), QStringLiteral("BX-1")},
                         {QStringLiteral("2.00|A|B|李四|浦东支行|GRHH00310"), QStringLiteral("BX-2")}},
                        2};
    const QDate day(2011, 5, 20);
    const QTime at(14, 3, 9);
    // Made as the program's other new files are: 0666 under the umask.
    const mode_t umaskBefore = ::umask(027);
    const BankFileResult first = WriteBankFile(file, folder.path(), day, at);
    ::umask(umaskBefore);
    ASSERT_FALSE(first.path.isEmpty()) << first.refusal.text.toStdString();
    EXPECT_EQ(QFileInfo(first.path).fileName(), QStringLiteral("现金_20110520140309.TXT"));
    QFile in(first.path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // Lines end in CR LF, including the last one, and the text is converted to the bank's code
    // page.
    EXPECT_EQ(in.readAll(), platform::toAnsi(QStringLiteral("1.00|A|B|张三|浦东支行|GRHH00310\r\n2.00|A|B|李四|浦东支行|GRHH00310\r\n")));
    struct stat made = {};
    ASSERT_EQ(::stat(QFile::encodeName(first.path).constData(), &made), 0);
    // 0666 without the bits of umask 027 is 0640. The umask belongs to the whole process, so it is
    // put back right after the write, before any check can end the test.
    EXPECT_EQ(made.st_mode & 0777, mode_t(0640)) << std::oct << (made.st_mode & 0777);
    // The same moment again: a file of its own beside the first.
    const BankFileResult second = WriteBankFile(file, folder.path(), day, at);
    // The name is built from date and time to the second, so two files in one second would
    // collide. The later one gets the suffix _2 and the first is not overwritten.
    EXPECT_EQ(QFileInfo(second.path).fileName(), QStringLiteral("现金_20110520140309_2.TXT"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);

    // A payee name the bank's code page cannot hold: the claim is named and
    // nothing is written; nor into a folder that cannot take files.
    BankFile bad = file;
    bad.lines[1].text = QStringLiteral("2.00|A|B|李四\U0001F600|浦东支行|GRHH00310");
    // The first line could be converted, but it is not written either: the file count at the end
    // is still two.
    const BankFileResult refused = WriteBankFile(bad, folder.path(), day, QTime(15, 0));
    EXPECT_TRUE(refused.path.isEmpty());
    EXPECT_TRUE(refused.refusal.text.contains(QStringLiteral("BX-2"))) << refused.refusal.text.toStdString();
    // The path of an existing file is passed as the folder, so nothing can be created below it.
    const BankFileResult noFolder = WriteBankFile(file, first.path, day, QTime(15, 0));
    EXPECT_TRUE(noFolder.path.isEmpty());
    EXPECT_FALSE(noFolder.refusal.isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);
}

// A slip of claims that have no voucher number yet: every bank file holds
// their lines; an empty file and a payee name outside code page 936 are
// refused with a message and leave no file.
TEST_F(PaymentTest, BankFilesOfClaimsWithoutVoucherNumbers)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDate day(2011, 5, 20);
    BankFileSettings settings;
    const qint64 a = approved(QStringLiteral("现金"), QStringLiteral("10"));
    const qint64 b = approved(QStringLiteral("现金"), QStringLiteral("5"));
    d.exec(QStringLiteral("UPDATE 报销单表 SET 报销人 = '李四', 银行卡号 = '6333' WHERE 报销单ID = ?"), {b});
    // Confirmed without calling AssignVoucherNumbers first, which is the point of this test.
    const SlipResult cash = ConfirmPaymentSlip(d, PayPanel::Cash, {a, b}, day, cashier, day);
    ASSERT_TRUE(cash.done);
    const BankFile cashFile = CashBatchFile(d, cash.slipNo, settings);
    ASSERT_EQ(cashFile.lines.size(), 2);
    // No account was set for the department in this test, so asterisks take its place. The amount
    // is 10 + 1.
    EXPECT_EQ(cashFile.lines[0].text, QStringLiteral("11.00|********************|6222|张三|浦东支行|GRHH00310"));
    EXPECT_EQ(cashFile.lines[0].claimNo, claimNoOf(a));
    EXPECT_EQ(cashFile.lines[1].claimNo, claimNoOf(b));
    const BankFileResult written = WriteBankFile(cashFile, folder.path(), day, QTime(9, 0));
    ASSERT_FALSE(written.path.isEmpty()) << written.refusal.text.toStdString();
    EXPECT_GT(QFileInfo(written.path).size(), 0);
    // Numbering the vouchers afterwards changes nothing.
    AssignVoucherNumbers(d, {a, b}, day);
    // The file is read from the slip again after numbering and must still hold both payees.
    EXPECT_EQ(CashBatchFile(d, cash.slipNo, settings).lines.size(), 2);

    const qint64 t = approved(QStringLiteral("银行-网上银行"), QStringLiteral("8"));
    const SlipResult online = ConfirmPaymentSlip(d, PayPanel::Transfer, {t}, day, cashier, day);
    ASSERT_TRUE(online.done);
    EXPECT_EQ(TransferBatchFile(d, online.slipNo, settings).lines.value(0).claimNo, claimNoOf(t));
    const qint64 q = approved(QStringLiteral("支票"), QStringLiteral("9"));
    const SlipResult cheque = ConfirmPaymentSlip(d, PayPanel::Cheque, {q}, day, cashier, day);
    ASSERT_TRUE(cheque.done);
    // Index 6 is the first payment; title, blank line, slip number, rule, column heads and a
    // second rule come before it.
    EXPECT_EQ(ChequeList(d, cheque.slipNo).lines.value(6).claimNo, claimNoOf(q));

    // A cheque line whose claim is no longer found still pays its payee.
    d.exec(QStringLiteral("UPDATE 报销单表 SET 对方单位名称 = '改名公司' WHERE 报销单ID = ?"), {q});
    // The slip line keeps the payee's name from the time of payment. Renaming the payee on the
    // claim breaks the match, so the claim number is empty but the payment stays in the list.
    const BankFile orphan = ChequeList(d, cheque.slipNo);
    // Counts payments, not text lines; the title, heads and rules are not included.
    EXPECT_EQ(orphan.entries, 1);
    EXPECT_TRUE(orphan.lines.value(6).claimNo.isEmpty());
    EXPECT_FALSE(WriteBankFile(orphan, folder.path(), day, QTime(9, 30)).path.isEmpty());

    // A slip without lines writes no empty file.
    const QStringList before = QDir(folder.path()).entryList(QDir::Files);
    // The folder already holds files from the steps above, so its listing is compared with the one
    // taken just before instead of being expected empty.
    for (const BankFile &empty : {CashBatchFile(d, QStringLiteral("现金-2011-09999"), settings),
                                  TransferBatchFile(d, QStringLiteral("转账-2011-09999"), settings),
                                  ChequeList(d, QStringLiteral("支票-2011-09999"))}) {
        const BankFileResult r = WriteBankFile(empty, folder.path(), day, QTime(10, 0));
        EXPECT_TRUE(r.path.isEmpty());
        EXPECT_EQ(r.refusal.text, QStringLiteral("支付单中没有可写入文件的报销单，未生成文件。"));
    }
    // A payee name outside code page 936 on a slip of unnumbered claims.
    const qint64 e = approved(QStringLiteral("现金"), QStringLiteral("1"));
    d.exec(QStringLiteral("UPDATE 报销单表 SET 报销人 = ? WHERE 报销单ID = ?"), {QStringLiteral("Zoë 😀"), e});
    // The slip itself accepts such a name; the refusal comes when the file is written.
    const SlipResult odd = ConfirmPaymentSlip(d, PayPanel::Cash, {e}, day, cashier, day);
    ASSERT_TRUE(odd.done);
    const BankFileResult refused = WriteBankFile(CashBatchFile(d, odd.slipNo, settings), folder.path(), day, QTime(11, 0));
    EXPECT_TRUE(refused.path.isEmpty());
    EXPECT_TRUE(refused.refusal.text.contains(claimNoOf(e))) << refused.refusal.text.toStdString();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), before);
}

// Two cashiers confirm one claim at once: the other commits its slip while
// ours has read the claims. Ours is refused whole, so the claim is on one
// slip. (SQLite queues writers behind BEGIN IMMEDIATE, so the race exists
// only on PostgreSQL.)
TEST_F(PaymentTest, TwoCashiersConfirmingOneClaimMakeOneSlip)
{
    if (!testsupport::usingPostgres())
        GTEST_SKIP() << "writers queue on SQLite";
    const qint64 a = approved(QStringLiteral("现金"));
    const qint64 b = approved(QStringLiteral("现金"));
    // A second connection has its own transaction, as another workstation would.
    db::Db other = tdb.openSecond();
    SlipResult theirs;
    bool once = true;
    // The hook runs after a confirmation has read its claims. The other cashier's confirmation
    // calls the same function and would trigger the hook again, so the flag is cleared before that
    // call is made; otherwise the calls would nest without end.
    SetSlipReadHook([&] {
        if (std::exchange(once, false))
            theirs = ConfirmPaymentSlip(other, PayPanel::Cash, {a}, QDate(2011, 5, 20), cashier, QDate(2011, 5, 20));
    });
    const SlipResult ours = ConfirmPaymentSlip(d, PayPanel::Cash, {a, b}, QDate(2011, 5, 20), cashier, QDate(2011, 5, 20));
    // The hook refers to local variables of this test, so it must be removed before they go out of
    // scope.
    SetSlipReadHook({});
    EXPECT_TRUE(theirs.done);
    EXPECT_FALSE(ours.done);
    EXPECT_FALSE(ours.refusal.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销支付确认单")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销支付确认清单")), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 报销支付单编号 FROM 报销单表 WHERE 报销单ID = ?"), {a}).toString(), theirs.slipNo);
    // b was not contested, but it stays unpaid because our slip is refused as a whole.
    EXPECT_TRUE(d.scalar(QStringLiteral("SELECT 财务支付确认日期 FROM 报销单表 WHERE 报销单ID = ?"), {b}).isNull());
}

} // namespace

// The voucher: its layout, one claim's values on it per payment method, the
// bill count and approval lines, and the printout as a PDF.
#include "claim_fixture.h"

#include "common/session.h"
#include "expenses/voucher_schema.h"
#include "expenses/vouchers/voucher_window.h"
#include "platform/dialogregistry.h"
#include "scripted_dialogs.h"

#include <algorithm>
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace expenses;
using namespace expenses::vouchers;

namespace {

// The claim tables with the voucher layout of the demo.
const testsupport::Prepared &VoucherTables()
{
    // A function-local static is built on the first call and then shared, so the tests in this
    // process use one prepared set of tables. The steps run in order: the layout tables must exist
    // before the demo fills them.
    static const testsupport::Prepared p{QStringLiteral("claims_vouchers"), [](const db::Db &d) {
                                             ClaimTest::FillClaimTables(d);
                                             CreateVoucherLayoutTables(d);
                                             FillVoucherDemo(d);
                                         },
                                         true};
    return p;
}

// Each test gets a fresh object whose SetUp loads the layout. The usual path is claim(), which
// stores a claim, then fill(), which turns it into a surface, then text(), which reads one placed
// text by its key.
class VoucherTest : public ClaimTest {
protected:
    VoucherTest() : ClaimTest(VoucherTables()) {}
    VoucherLayout layout;
    void SetUp() override
    {
        ClaimTest::SetUp();
        QString message;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // layout that failed to load. The loader's own message is printed with the failure.
        ASSERT_TRUE(LoadVoucherLayout(d, layout, &message)) << message.toStdString();
    }
    // Makes a claim of `lines` equal lines and returns its ID. Each line holds 1234.5 and 10, so
    // one line comes to 1,244.50 and two come to 2,489.00; the expected totals below rest on these
    // numbers.
    qint64 claim(const QVariant &method, int lines = 1)
    {
        ClaimInput in;
        // Lines already in the input would add to the count and the totals, so the list starts
        // empty.
        in.lines.clear();
        for (int i = 0; i < lines; ++i)
            in.lines.append({QStringLiteral("6601"), QStringLiteral("1234.5"), QStringLiteral("10")});
        const qint64 id = makeClaim(in);
        // The payment method, payee, account number and preparer are written straight to the row
        // after the claim is made. The payment method is a bound value, so a test can pass an
        // empty QVariant as well as a text.
        d.exec(QStringLiteral("UPDATE 报销单表 SET 付款方式 = ?, 对方单位名称 = '晨光文具', 银行卡号 = '6222', 制单人 = '张三' WHERE 报销单ID = ?"),
               {method, id});
        return id;
    }
    // EXPECT is used here because the ASSERT macros return without a value and so cannot stand in
    // a function that returns one. After a failure the surface is still returned, and the caller's
    // own checks then run on it.
    VoucherSurface fill(qint64 id, const QString &mode = QStringLiteral("报销单"))
    {
        VoucherSurface s;
        QString message;
        EXPECT_TRUE(FillClaimVoucher(d, layout, id, mode, s, &message)) << message.toStdString();
        return s;
    }
    static QString text(const VoucherSurface &s, const QString &key)
    {
        const PlacedText *t = s.find(key);
        return t ? t->text : QStringLiteral("<none>");
    }
};

TEST_F(VoucherTest, LayoutIsTheChosenFormatsOwn)
{
    // Eight vertical lines are the least a voucher can be filled on, and eleven horizontal lines
    // bound ten bands. The capacity test below relies on both counts.
    EXPECT_EQ(layout.columnEdges.size(), 8);
    EXPECT_EQ(layout.rowEdges.size(), 11);
    // A second format's rows do not mix in; the lowest ID is used.
    d.exec(QStringLiteral("INSERT INTO 凭证自定义格式 (格式代号, 高, 宽) VALUES ('X', 50, 50)"));
    // This text belongs to format 999, not to the chosen one. If the reader ignored the format ID,
    // the text count below would be one higher.
    d.exec(QStringLiteral("INSERT INTO 凭证自定义格式文字 (格式ID, 内容, L, T, 字体, 字号) VALUES (999, '别的格式', 1, 1, '宋体', 9)"));
    VoucherLayout again;
    QString message;
    ASSERT_TRUE(LoadVoucherLayout(d, again, &message));
    EXPECT_EQ(again.width, 210);
    EXPECT_EQ(again.texts.size(), layout.texts.size());

    // An empty table and a missing table are refused with different messages. The empty case has
    // to come first, since nothing can be deleted once the table is dropped.
    d.exec(QStringLiteral("DELETE FROM 凭证自定义格式"));
    EXPECT_FALSE(LoadVoucherLayout(d, again, &message));
    EXPECT_EQ(message, QStringLiteral("您还没有设置凭证自定义格式!\n请先进行凭证自定义格式设置!"));
    d.exec(QStringLiteral("DROP TABLE 凭证自定义格式"));
    EXPECT_FALSE(LoadVoucherLayout(d, again, &message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("数据库中【凭证自定义格式】表没有建立!")));
}

TEST_F(VoucherTest, PaymentMethods)
{
    // Each row gives a stored method and what the voucher must show for it. Of "银行-网上银行" just the
    // part before the dash appears, while "内部结算" and an unset method both fall back to "付款". Cash
    // alone hides the account caption and names a person as payee.
    const struct { QVariant method; const char *pay; bool accountShown; const char *payeeKey; const char *unit; } cases[] = {
        {QStringLiteral("现金"), "现金", false, "lblSKR1", "受 款 人:"},
        {QStringLiteral("银行-网上银行"), "银行", true, "lblDFDW1", "对方单位:"},
        {QStringLiteral("支票"), "支票", true, "lblDFDW1", "对方单位:"},
        {QStringLiteral("内部结算"), "付款", true, "lblDFDW1", "对方单位:"},
        {QVariant(), "付款", true, "lblDFDW1", "对方单位:"},
    };
    for (const auto &c : cases) {
        const VoucherSurface s = fill(claim(c.method));
        const QString m = c.method.toString();
        EXPECT_EQ(text(s, QStringLiteral("付款")), QString::fromUtf8(c.pay)) << m.toStdString();
        EXPECT_EQ(s.find(QStringLiteral("结算账号:")) != nullptr, c.accountShown) << m.toStdString();
        EXPECT_NE(s.find(QString::fromLatin1(c.payeeKey)), nullptr) << m.toStdString();
        EXPECT_EQ(text(s, QStringLiteral("单位(个人)")), QString::fromUtf8(c.unit)) << m.toStdString();
        // Placeholders never reach the voucher.
        for (const QString &p : {QStringLiteral("小写金额"), QStringLiteral("对方单位1"), QStringLiteral("受款人1")})
            for (const auto &t : s.texts)
                EXPECT_NE(t.text, p);
    }
    // Cash hides the "结算账号:" caption, yet the account number that claim() stored still appears, in
    // the payee's second text.
    const VoucherSurface cash = fill(claim(QStringLiteral("现金")));
    EXPECT_EQ(text(cash, QStringLiteral("lblSKR2")), QStringLiteral("6222"));
}

TEST_F(VoucherTest, LinesTotalsAndCapacity)
{
    // Two lines of 1234.5 + 10 give 1,244.50 as the second line's total and 2 × 1,244.50 =
    // 2,489.00 as the grand total, which is also written out in capital numerals.
    const qint64 id = claim(QStringLiteral("现金"), 2);
    const VoucherSurface s = fill(id);
    EXPECT_EQ(text(s, QStringLiteral("借方金额(1)")), QStringLiteral("1,234.50"));
    EXPECT_EQ(text(s, QStringLiteral("合计(2)")), QStringLiteral("1,244.50"));
    EXPECT_EQ(text(s, QStringLiteral("lblXXHJ")), QStringLiteral("2,489.00"));
    EXPECT_EQ(text(s, QStringLiteral("合计(大写)")), QStringLiteral("合计(大写):贰仟肆佰捌拾玖圆整"));
    EXPECT_EQ(text(s, QStringLiteral("凭证编号")), QStringLiteral("凭证编号:"));
    EXPECT_EQ(text(s, QStringLiteral("核算单位")), QStringLiteral("核算单位:行政部"));
    // Line 1 lies in the band under the second horizontal line.
    EXPECT_DOUBLE_EQ(s.find(QStringLiteral("借方金额(1)"))->top, layout.rowEdges[1] + 2.25);
    // Index 3 is the fourth vertical line, and the amount starts 1 mm to its right. The PDF test
    // checks the same distance on paper.
    EXPECT_DOUBLE_EQ(s.find(QStringLiteral("借方金额(1)"))->left, layout.columnEdges[3] + 1);

    // More lines than bands, or under 8 vertical lines: a clear message, nothing filled.
    VoucherSurface out;
    QString message;
    // Eleven lines cannot fit into the ten bands between eleven horizontal lines. The message
    // names the count, and the surface stays empty because the refusal comes before any text is
    // placed.
    EXPECT_FALSE(FillClaimVoucher(d, layout, claim(QStringLiteral("现金"), 11), QStringLiteral("报销单"), out, &message));
    EXPECT_TRUE(message.contains(QStringLiteral("11")));
    EXPECT_TRUE(out.texts.isEmpty());
    VoucherLayout narrow = layout;
    // Works on a copy, so the fixture's layout keeps its eight edges for the next check. Seven is
    // one short of the minimum.
    narrow.columnEdges.resize(7);
    EXPECT_FALSE(FillClaimVoucher(d, narrow, id, QStringLiteral("报销单"), out, &message));
    EXPECT_FALSE(FillClaimVoucher(d, layout, id + 999, QStringLiteral("报销单"), out, &message)) << "a deleted claim";
}

TEST_F(VoucherTest, BillCountOfAllLinesAndEveryApprovalLine)
{
    const qint64 id = claim(QStringLiteral("银行-网上银行"), 2);
    const qint64 first = firstLineOf(id);
    const qint64 second = d.scalar(QStringLiteral("SELECT MAX(ID) FROM 报销单明细 WHERE 报销单ID = ?"), {id}).toLongLong();
    // The second line gets 2 + 3 bills and the first gets 4, so the voucher must show 9. Counting
    // attachment rows would give 3, and reading one line alone would give 5 or 4.
    d.exec(QStringLiteral("INSERT INTO 报销附件 (报销单明细ID, 金额, 附件数量) VALUES (?, 1, 2), (?, 1, 3), (?, 1, 4)"), {second, second, first});
    const VoucherSurface s = fill(id, QStringLiteral("报销支付确认"));
    EXPECT_EQ(text(s, QStringLiteral("附件张数")), QStringLiteral("附件张数:9"));
    EXPECT_TRUE(s.iconShown);
    // The icon leads to the claim's first line, although the second line's attachments were
    // inserted before it.
    EXPECT_EQ(s.attachmentLineId, first);
    EXPECT_FALSE(fill(id).iconShown) << "the claim window's voucher has no icon";

    // Twelve decided steps with long department names: more than three lines, all kept.
    d.exec(QStringLiteral("UPDATE 职能部门new SET 职能部门名称 = ? WHERE 职能部门编号 = '0101'"),
           {QStringLiteral("行政部\r\n综合管理办公室第一分部")});
    for (int i = 1; i <= 12; ++i)
        d.exec(QStringLiteral("INSERT INTO 报销单审批 (报销单ID, 部门代号, 岗位代号, 审批环节序号, 审批日期, 同意) VALUES (?, '0101', 'P01H', ?, ?, 1)"),
               {id, i, kNow});
    const VoucherSurface a = fill(id);
    // Each approval line on the voucher has its own key, "Label3(0)", "Label3(1)" and so on, so
    // counting the keys with this prefix counts the lines.
    int lines = 0;
    for (const auto &t : a.texts)
        if (t.key.startsWith(QStringLiteral("Label3(")))
            ++lines;
    EXPECT_GT(lines, 3) << text(a, QStringLiteral("Label3(0)")).toStdString();
    EXPECT_TRUE(text(a, QStringLiteral("Label3(0)")).startsWith(QStringLiteral("审批:行政部综合管理办公室第一分部 ")));
    EXPECT_EQ(取名称(d, QStringLiteral("0101"), 1, {}), QStringLiteral("行政部综合管理办公室第一分部"));
}

TEST_F(VoucherTest, WindowPagesTheTickedClaimsAndPrintsToPdf)
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    const qint64 a = claim(QStringLiteral("现金")), b = claim(QStringLiteral("支票")), c = claim(QStringLiteral("现金"));
    frm财务凭证打印 w;
    w.setProperty("Tag", QStringLiteral("报销支付确认"));
    w.setProperty("Command1.Tag", QStringLiteral("现金"));
    // The order c, a, b differs from the order of creation, so a window that sorted the IDs would
    // fail. The properties are set before show() and checked after it.
    w.setProperty("ClaimIds", QVariantList{c, a, b});
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.VoucherClaimIds, (QList<qint64>{c, a, b}));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("第 1 张 共 3 张"));
    w.Command4[0]->click(); // "<" on page 1 does nothing
    EXPECT_EQ(w.currentPage(), 1);
    // Three clicks from page 1 of 3 go to 2, to 3, and then stay on 3, where claim b stands.
    w.Command4[1]->click();
    w.Command4[1]->click();
    w.Command4[1]->click();
    EXPECT_EQ(w.Label1->text(), QStringLiteral("第 3 张 共 3 张"));
    EXPECT_EQ(w.surface().claimId, b);
    w.Command4[2]->click();
    EXPECT_EQ(w.surface().claimId, c);

    // The approval row stores a post but no person. This row puts employee E03 in that post, which
    // is how the list can show a name in column 1.
    d.exec(QStringLiteral("INSERT INTO 岗位员工new (岗位代号, 员工代号, 入岗日期) VALUES ('P01H', 'E03', ?)"), {QDate(2000, 1, 1)});
    d.exec(QStringLiteral("INSERT INTO 报销单审批 (报销单ID, 部门代号, 岗位代号, 审批环节序号, 审批日期, 审批意见, 同意) VALUES (?, '0101', 'P01H', 1, ?, '同意', 1)"),
           {c, kNow});
    w.Command5->click();
    // This is an ASSERT because item(0, 1) would be null without a row, and the next lines follow
    // that pointer.
    ASSERT_EQ(w.MSFlexGrid1->rowCount(), 1);
    EXPECT_EQ(w.MSFlexGrid1->item(0, 1)->text(), QStringLiteral("王五"));
    EXPECT_EQ(w.MSFlexGrid1->item(0, 3)->text(), QStringLiteral("同意"));
    w.Command6->click();

    // 打印: the preview first, then the PDF (no printer is installed here).
    const QString pdf = dir.filePath(QStringLiteral("voucher.pdf"));
    // The scripted dialogs answer the file question with this path, and onExec accepts the preview
    // while noting which dialog it was.
    dialogs.files = {pdf};
    QString previewed;
    dialogs.onExec = [&](QDialog *dlg) {
        previewed = dlg->objectName();
        return int(QDialog::Accepted);
    };
    w.Command1->click();
    EXPECT_EQ(previewed, QStringLiteral("凭证打印预览"));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    QProcess p;
    // With -bbox, pdftotext writes each word with its box in points, and "-" sends the result to
    // standard output. The tool must be installed on the test machine; if it cannot start, the
    // wait returns false and the test stops here.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    // The text layer reads as the characters drawn, never their radicals (the
    // CJK face gives 行 and ⾏ one glyph): a search finds the captions.
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString &caption : {QStringLiteral("报销日期"), QStringLiteral("行政部"), QStringLiteral("壹仟贰佰肆拾肆圆伍角")})
        EXPECT_TRUE(html.contains(caption)) << caption.toStdString() << " in " << html.toStdString();
    EXPECT_FALSE(std::any_of(html.begin(), html.end(), [](QChar c) { return c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF; }))
        << "radicals in the text";
    // Each text at its place: 1 mm = 2.835 pt from the page's corner.
    auto wordAt = [&](const QString &word) -> QPointF {
        // Captures the left and top of the first word whose whole text matches. A point is 1/72
        // inch, so × 25.4 / 72 gives millimetres: about 249.4 pt is 88 mm. A word that is not
        // found gives (-1, -1).
        const QRegularExpression re(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>%1<").arg(QRegularExpression::escape(word)));
        const auto m = re.match(html);
        return m.hasMatch() ? QPointF(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72) : QPointF(-1, -1);
    };
    const QPointF cash = wordAt(QStringLiteral("现金"));
    EXPECT_NEAR(cash.x(), 88, 1.0) << html.toStdString();
    EXPECT_NEAR(cash.y(), 8, 1.5);
    const QPointF amount = wordAt(QStringLiteral("1,234.50"));
    EXPECT_NEAR(amount.x(), layout.columnEdges[3] + 1, 1.0);
    EXPECT_FALSE(html.contains(QStringLiteral("结算账号"))) << "hidden on a cash voucher, on paper too";
    EXPECT_FALSE(html.contains(QStringLiteral("小写金额")));
}

// The layout's three readers, each reading its own table of the format anew.
TEST_F(VoucherTest, EachLayoutReaderReadsOnlyItsOwnTableAnew)
{
    const VoucherLayout before = layout;
    const qint64 format = layout.formatId;
    d.exec(QStringLiteral("INSERT INTO 凭证自定义格式线 (格式ID, X1, X2, Y1, Y2, W) VALUES (?, 5, 5, 0, 100, 1)"), {format});
    d.exec(QStringLiteral("INSERT INTO 凭证自定义格式文字 (格式ID, 内容, L, T, 字体, 字号) VALUES (?, '附注', 1, 1, '宋体', 9)"), {format});
    d.exec(QStringLiteral("INSERT INTO 凭证自定义格式内容 (格式ID, 内容, L, T, W, 字体, 字号) VALUES (?, '附注内容', 1, 1, 20, '宋体', 9)"), {format});
    // This line belongs to another format and lies at X = 1, left of the new one at 5. If it
    // leaked in, the leftmost edge checked at the end would be 1.
    d.exec(QStringLiteral("INSERT INTO 凭证自定义格式线 (格式ID, X1, X2, Y1, Y2, W) VALUES (?, 1, 1, 0, 100, 1)"), {format + 1000});

    // One row was added to each of the three tables, so each reader must make its own list one
    // longer and leave the other two as they were.
    const struct {
        const char *name;
        void (*read)(const db::Db &, VoucherLayout &);
        qsizetype lines, texts, fields;
    } cases[] = {
        {"加载格式线", 加载格式线, before.lines.size() + 1, before.texts.size(), before.fields.size()},
        {"加载格式文字", 加载格式文字, before.lines.size(), before.texts.size() + 1, before.fields.size()},
        {"加载格式内容", 加载格式内容, before.lines.size(), before.texts.size(), before.fields.size() + 1},
    };
    for (const auto &c : cases) {
        // Starts from a copy that already holds the old rows, so a reader that appended without
        // clearing first would give too many.
        VoucherLayout l = before;
        c.read(d, l);
        c.read(d, l); // read anew, not added twice
        EXPECT_EQ(l.lines.size(), c.lines) << c.name;
        EXPECT_EQ(l.texts.size(), c.texts) << c.name;
        EXPECT_EQ(l.fields.size(), c.fields) << c.name;
    }
    VoucherLayout l = before;
    加载格式线(d, l);
    // Reading the lines also rebuilds the edges. The added line is vertical, so the column edges
    // grow from 8 to 9 while the row edges stay equal.
    ASSERT_EQ(l.columnEdges.size(), before.columnEdges.size() + 1);
    EXPECT_TRUE(std::is_sorted(l.columnEdges.begin(), l.columnEdges.end()));
    EXPECT_EQ(l.columnEdges.first(), 5) << "the new edge is the leftmost";
    EXPECT_EQ(l.rowEdges, before.rowEdges);
}

} // namespace

// The payment application of a one-matter claim: the values and their forms,
// the approval chain in tier groups, the wrap rule of the long fields, the
// font buttons, the window (filled once, dragged, printed to PDF) and its
// opening from the voucher window.
#include "claim_fixture.h"

#include "common/connection.h"
#include "common/session.h"
#include "expenses/voucher_schema.h"
#include "expenses/vouchers/payment_application_window.h"
#include "expenses/vouchers/voucher_window.h"
#include "platform/dialogregistry.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace expenses;
using namespace expenses::vouchers;

namespace {

// Builds one-matter claims in the test database and checks what is laid out, shown and printed for
// them. The helpers write the rows: one inserts the claim, one adds an approval step to it, and
// one turns the stored claim into a page whose label arrays and rules the tests compare in
// millimetres. Steps must be written before the page is filled, because a filled page is a copy
// that later updates do not reach. The wrap tests need no claim and work on plain text or a blank
// page. The window tests reach the same page through the real buttons, with scripted dialogs
// answering.
class PaymentApplicationTest : public ClaimTest {
protected:
    qint64 oneMatter()
    {
        // The update leaves 报销单编号 and 合同已付金额 NULL on purpose: they are the sources of the bare "№"
        // and of the "0.00" that other tests expect. A test that needs a number or larger amounts
        // updates the row again afterwards.
        const qint64 id = makeClaim({});
        d.exec(QStringLiteral("UPDATE 报销单表 SET 一事一报 = 1, 报销单编号 = NULL, 合同编号 = 'HT-01', 合同名称 = '办公区隔断改造',"
                              " 甲方 = '本公司', 乙方 = '城南装饰', 出票单位 = '城南装饰工程部', 合同总金额 = ?, 合同已付金额 = NULL,"
                              " 预算 = ?, 本次请款金额 = ?, 报批日期 = ?, 制单人 = '张三', 票据编号 = 'FP-0815',"
                              " 申请付款理由 = '工程已验收，支付尾款' WHERE 报销单ID = ?"),
               {1234.5, 1234.5, 1234567.8, QDateTime(QDate(2011, 5, 12), QTime(0, 0)), id});
        return id;
    }
    // Leaving out who and day stores NULLs, which is how a pending step is made, and a null tier
    // gives a step without a tier. 同意 is 0 for every step, dated ones too, so these tests tell
    // pending from done by the date alone.
    void step(qint64 claim, int order, const QString &post, const QVariant &tier, const QVariant &who = {},
              const QVariant &day = {}, const QString &dept = QStringLiteral("0101"))
    {
        d.exec(QStringLiteral("INSERT INTO 报销单审批 (报销单ID, 部门代号, 岗位代号, 审批环节序号, 审批人, 审批日期, 层次, 同意)"
                              " VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
               {claim, dept, post, order, who, day, tier});
    }
    PaymentApplicationPage fill(qint64 id)
    {
        PaymentApplicationPage page;
        QString message;
        // EXPECT rather than ASSERT, because a GoogleTest ASSERT cannot be used in a function that
        // returns a value. After a failure the caller therefore still runs, with whatever the page
        // holds.
        EXPECT_TRUE(FillPaymentApplication(d, id, page, &message)) << message.toStdString();
        return page;
    }
};

TEST_F(PaymentApplicationTest, ValuesInTheirForms)
{
    // CompanyName is shared beyond this test, so it is cleared again below. Only EXPECT checks
    // stand between the two places, so a failed check does not skip the clearing.
    CompanyName = QStringLiteral("翠湖物业管理有限公司");
    const PaymentApplicationPage page = fill(oneMatter());
    EXPECT_EQ(page.Label1[0].text, CompanyName);
    EXPECT_TRUE(page.Label1[0].bold && page.Label1[1].bold) << "the headings are bold, on paper too";
    const struct { int field; QString text; } cases[] = {
        {21, QStringLiteral("№")},                  // no claim number
        {0, QStringLiteral("HT-01")},
        {2, QStringLiteral("办公费")},
        {6, QStringLiteral("2011-05-12")},          // the date alone at midnight
        {7, QStringLiteral("行政部")},
        {8, QStringLiteral("¥1,234.50")},           // currency: symbol and grouping
        {9, QStringLiteral("1234.50")},             // 预算: two decimals, no grouping
        {10, QStringLiteral("0.00")},               // NULL amount
        {12, QStringLiteral("¥1,234,567.80")},
        {17, QStringLiteral("FP-0815")},
        {22, QStringLiteral("张三")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(page.Label2[c.field].text, c.text) << c.field;
    // Both are the designed positions for short content: the invoice text on a single line, and a
    // claim number that is only "№". Longer content moves either one.
    EXPECT_DOUBLE_EQ(page.Label2[kInvoiceField].top, 137.054);
    EXPECT_DOUBLE_EQ(page.Label2[21].left, 174.890);
    CompanyName.clear();

    // A long claim number moves left to stay on the sheet.
    const qint64 numbered = oneMatter();
    d.exec(QStringLiteral("UPDATE 报销单表 SET 报销单编号 = '2026-100201-0000123456' WHERE 报销单ID = ?"), {numbered});
    const PageText no = fill(numbered).Label2[21];
    // The text may end no further right than 5 mm before the sheet's edge; the tiny term only
    // absorbs floating-point rounding. The next check shows that the left edge really moved and
    // that the number did not simply fit.
    EXPECT_LE(no.left + TextWidthMm(no.font(), no.text), kApplicationWidth - 5 + 1e-9);
    EXPECT_LT(no.left, 174.890);

    PaymentApplicationPage none;
    QString message;
    // An id without a row must give false and a message, and leave the contract number's label
    // empty.
    EXPECT_FALSE(FillPaymentApplication(d, 999999, none, &message));
    EXPECT_FALSE(message.isEmpty());
    EXPECT_TRUE(none.Label2[0].text.isEmpty());
}

// Every amount stands inside its cell, between the rules around it, the
// largest ones too; a short one stays at its designed left edge.
TEST_F(PaymentApplicationTest, AmountsStayInsideTheirCells)
{
    const qint64 large = oneMatter();
    // Nine amounts take eight digits before the point, two of them negative, since the minus sign
    // adds width as well.
    d.exec(QStringLiteral("UPDATE 报销单表 SET 合同总金额 = ?, 合同已付金额 = ?, 预算 = ?, 预算余额 = ?, 本次请款金额 = ?,"
                          " 合同累计付款 = ?, 累计余额 = ?, 合同剩余金额 = ?, 剩余预算余额 = ? WHERE 报销单ID = ?"),
           {99999999.99, -99999999.99, 99999999.99, 99999999.99, 99999999.99, 99999999.99, -99999999.99, 99999999.99,
            99999999.99, large});
    const PaymentApplicationPage page = fill(large);
    const struct {
        int field;
        double cellLeft, cellRight; // the rules around it
    } cells[] = {
        {8, 42.333, 104.775},  {9, 132.821, 191.029},  {10, 42.333, 104.775}, {11, 132.821, 191.029},
        {12, 42.333, 191.029}, {13, 42.333, 104.775}, {14, 132.821, 191.029}, {15, 42.333, 104.775},
        {16, 132.821, 191.029},
    };
    for (const auto &c : cells) {
        const PageText &t = page.Label2[c.field];
        SCOPED_TRACE(t.text.toStdString());
        // Guards the two checks below: an empty or short text would pass them without proving
        // anything.
        ASSERT_GE(t.text.size(), 11) << c.field; // "99999999.99" or longer
        EXPECT_GT(t.left, c.cellLeft) << c.field;
        EXPECT_LT(t.left + TextWidthMm(t.font(), t.text), c.cellRight) << c.field;
    }
    // A short amount keeps its place.
    const PaymentApplicationPage usual = fill(oneMatter());
    // Makes sure the short form is what is measured. At 86.783 it lies well inside its cell, which
    // runs from 42.333 to 104.775, so nothing has to move it.
    ASSERT_EQ(usual.Label2[10].text, QStringLiteral("0.00"));
    EXPECT_DOUBLE_EQ(usual.Label2[10].left, 86.783);
}

TEST_F(PaymentApplicationTest, ApprovalChainInTierGroups)
{
    const qint64 id = oneMatter();
    const QDateTime day(QDate(2011, 5, 13), QTime(10, 0));
    // A group is a run of neighbouring steps with the same tier, not all steps of that tier. Steps
    // 1 and 2 form 部门, step 3 forms 财务, and step 4 opens a second 部门 group. Steps 5 and 6 are
    // dropped for their missing post or department, so six rows give three groups and four
    // entries.
    step(id, 1, QStringLiteral("P01H"), QStringLiteral("部门"), QStringLiteral("王五"), day);
    step(id, 2, QStringLiteral("P01A"), QStringLiteral("部门"));               // pending: the holder, no date
    step(id, 3, QStringLiteral("P02H"), QStringLiteral("财务"));               // no holder, pending
    step(id, 4, QStringLiteral("P01B"), QStringLiteral("部门"), QVariant(), day);
    step(id, 5, QStringLiteral("PXX"), QStringLiteral("部门"));                // post missing: left out
    step(id, 6, QStringLiteral("P01B"), QVariant(), QStringLiteral("李四"), day, QStringLiteral("9999")); // dept missing
    const PaymentApplicationPage page = fill(id);
    // G is the distance from one group to the next when each fills a single line: two chain lines.
    const double T0 = kChainTop, G = 2 * kChainLine;
    ASSERT_EQ(page.Label3.size(), 3);
    const QStringList names = {QStringLiteral("部门"), QStringLiteral("财务"), QStringLiteral("部门")};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(page.Label3[k].text, names[k]);
        EXPECT_NEAR(page.Label3[k].top, T0 + G * k, 1e-9);
    }
    ASSERT_EQ(page.Label4.size(), 4);
    EXPECT_EQ(page.Label4[0].text, QStringLiteral("王五 2011/05/13"));
    // An entry is the name, a blank and the date, and the blank stays when the date is missing.
    // With neither name nor date, as in the next entry, only the blank is left.
    EXPECT_EQ(page.Label4[1].text, QStringLiteral("张三 "));
    EXPECT_EQ(page.Label4[2].text, QStringLiteral(" "));
    EXPECT_EQ(page.Label4[3].text, QStringLiteral("李四 2011/05/13")); // the post holder, as no name was written
    EXPECT_NEAR(page.Label4[0].left, 49.212, 1e-9);
    // Entries of one group stand 35 mm apart: 49.212 + 35 = 84.212.
    EXPECT_NEAR(page.Label4[1].left, 84.212, 1e-9);
    EXPECT_NEAR(page.Label4[3].top, T0 + 2 * G, 1e-9);
    // The chain's rules are appended after the designed ones, one between each two groups, so
    // three groups add two. The first lies 1.5 chain lines below the top, between the group at 0
    // and the one at 2.
    ASSERT_EQ(page.Line1.size(), kDesignedRules + 2);
    EXPECT_NEAR(page.Line1[kDesignedRules].y1, T0 + 1.5 * kChainLine, 1e-9);
    EXPECT_NEAR(page.Line1[kDesignedRules].x2, 191.100, 1e-9);
}

TEST_F(PaymentApplicationTest, StepsWithoutTierFormOneGroupThatWrapsAtTheRightRule)
{
    const qint64 id = oneMatter();
    // Null tiers count as equal, so these six steps share one group with an empty heading. The
    // seventh has a tier and must open a new group.
    for (int i = 1; i <= 6; ++i)
        step(id, i, QStringLiteral("P01A"), QVariant());
    step(id, 7, QStringLiteral("P01A"), QStringLiteral("终审"));
    const PaymentApplicationPage page = fill(id);
    ASSERT_EQ(page.Label3.size(), 2);
    EXPECT_EQ(page.Label3[0].text, QString());
    ASSERT_EQ(page.Label4.size(), 7);
    for (const PageText &e : page.Label4)
        EXPECT_LE(e.left + kEntryPitch, kRightRule) << "no entry runs past the right rule";
    // Four on the first line, the fifth and sixth on the group's next line.
    EXPECT_NEAR(page.Label4[3].left, 49.212 + 3 * 35, 1e-9);
    // The fourth entry starts at 154.212 and ends at 189.212. A fifth beside it would end at
    // 224.212, past the right rule, so it returns to 49.212, two chain lines lower.
    EXPECT_NEAR(page.Label4[4].left, 49.212, 1e-9);
    EXPECT_NEAR(page.Label4[4].top, kChainTop + 2 * kChainLine, 1e-9);
    // The next group stands below the wrapped line.
    EXPECT_NEAR(page.Label3[1].top, kChainTop + 4 * kChainLine, 1e-9);
    // Entries start level with their group's heading, so the heading and its first entry must move
    // down together after a wrap.
    EXPECT_NEAR(page.Label4[6].top, page.Label3[1].top, 1e-9);
}

TEST(PaymentApplicationWrap, Rules)
{
    const QFont font = VoucherFont(QStringLiteral("宋体"), 11.25, false);
    // The width is measured, not written as a number, so the cases hold whatever face the machine
    // substitutes. Three letters reach exactly this width, which tests the boundary itself.
    const double w3 = TextWidthMm(font, QStringLiteral("AAA"));
    const struct {
        QString text;
        double width;
        QStringList lines;
    } cases[] = {
        {QStringLiteral("ab\r\ncd"), 500, {QStringLiteral("ab"), QStringLiteral("cd")}},
        // The third character reaches the width: it stays, the fourth goes on.
        {QStringLiteral("AAAAAAA"), w3, {QStringLiteral("AAA"), QStringLiteral("AAA"), QStringLiteral("A")}},
        // A line break right after a full line gives an empty line.
        {QStringLiteral("AAA\r\nB"), w3, {QStringLiteral("AAA"), QString(), QStringLiteral("B")}},
        // A lone line feed inside a line is a character like the others.
        {QStringLiteral("a\nb"), 500, {QStringLiteral("a\nb")}},
        {QString(), 500, {}},
    };
    // In "AAA\r\nB" the third A closes the first line, the break then closes a line that is still
    // empty, and B begins the third. Empty text gives no lines at all, not one empty line.
    for (const auto &c : cases)
        EXPECT_EQ(WrapAtWidth(c.text, font, c.width), c.lines) << c.text.toStdString();
}

TEST(PaymentApplicationWrap, LongFieldsPlacedAndFontButtonsBounded)
{
    PaymentApplicationPage page = BlankPaymentApplication();
    // A reference into the page, so the new top set by PlaceInvoiceNumbers can be read through it
    // after each call.
    PageText &inv = page.Label2[kInvoiceField];
    inv.text = QStringLiteral("FP-1, FP-2");
    PlaceInvoiceNumbers(page);
    EXPECT_DOUBLE_EQ(inv.top, 137.054);
    ASSERT_EQ(LongFieldLines(page, kInvoiceField).size(), 1);
    inv.text = QStringLiteral("FP-1\r\nFP-2"); // a line break: two lines from 135
    PlaceInvoiceNumbers(page);
    EXPECT_DOUBLE_EQ(inv.top, 135);
    const auto lines = LongFieldLines(page, kInvoiceField);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_NEAR(lines[1].top - lines[0].top, 1.2 * TextHeightMm(inv.font()), 1e-9);

    // Enlarging moves a text near 140 mm from one line to two.
    inv.text = QString(40, QLatin1Char('8'));
    // The first loop grows the text past 139 mm and the second trims it to 140 mm at most. It ends
    // just short of the limit whatever the font's digit width, so one more point of size is enough
    // to break it.
    while (TextWidthMm(inv.font(), inv.text) <= 139)
        inv.text += QLatin1Char('8');
    while (TextWidthMm(inv.font(), inv.text) > 140)
        inv.text.chop(1);
    PlaceInvoiceNumbers(page);
    EXPECT_DOUBLE_EQ(inv.top, 137.054);
    // The font step places the invoice numbers again by itself; no separate call to
    // PlaceInvoiceNumbers is needed for the top to change to 135.
    EXPECT_TRUE(StepFieldFont(page, kInvoiceField, +1));
    EXPECT_DOUBLE_EQ(page.Label2[kInvoiceField].top, 135);

    // Sixty steps are more than the range holds, so the size must stop exactly at the bound. A
    // further step then returns false, which tells the caller that nothing changed.
    for (int i = 0; i < 60; ++i)
        StepFieldFont(page, kReasonField, -1);
    EXPECT_EQ(page.Label2[kReasonField].size, kSmallestFieldPoints);
    EXPECT_FALSE(StepFieldFont(page, kReasonField, -1));
    for (int i = 0; i < 60; ++i)
        StepFieldFont(page, kReasonField, +1);
    EXPECT_EQ(page.Label2[kReasonField].size, kLargestFieldPoints);
}

TEST_F(PaymentApplicationTest, WindowFillsOnceDragsAndPrintsToPdf)
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    const qint64 id = oneMatter();
    step(id, 1, QStringLiteral("P01H"), QStringLiteral("一级"), QStringLiteral("王五"), QDateTime(QDate(2011, 5, 13), QTime(9, 0)));
    // Chosen to be wider than its field, for the check on the printed line further down.
    const QString longName = QStringLiteral("城南装饰工程部办公区隔断改造及附属设施维修合同第二期");
    d.exec(QStringLiteral("UPDATE 报销单表 SET 合同名称 = ? WHERE 报销单ID = ?"), {longName, id});
    frm一事一报凭证打印 w;
    // The claim id travels in the Tag property and must be set before the window is shown, because
    // the page is filled on showing and only once.
    w.setProperty("Tag", QString::number(id));
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.PageFilled);
    EXPECT_EQ(w.page().Label2[0].text, QStringLiteral("HT-01"));
    // Later activations keep the first filling.
    d.exec(QStringLiteral("UPDATE 报销单表 SET 合同编号 = 'HT-02' WHERE 报销单ID = ?"), {id});
    w.hide();
    w.show();
    EXPECT_EQ(w.page().Label2[0].text, QStringLiteral("HT-01"));

    // Dragging moves the page by the pointer's offset.
    const QPoint before = w.Picture3->pos();
    QTest::mousePress(w.Picture3, Qt::LeftButton, {}, QPoint(100, 100));
    // Built by hand so that the left button counts as held during the move: a move event has no
    // button of its own, and the held ones go in the next argument. From (100, 100) to (130, 90)
    // the page must shift by (30, -10).
    QMouseEvent move(QEvent::MouseMove, QPointF(130, 90), w.Picture3->mapToGlobal(QPointF(130, 90)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(w.Picture3, &move);
    QTest::mouseRelease(w.Picture3, Qt::LeftButton, {}, QPoint(130, 90));
    EXPECT_EQ(w.Picture3->pos() - before, QPoint(30, -10));

    // The reason's font buttons.
    const double size = w.page().Label2[kReasonField].size;
    // Button 1 enlarges and button 0 reduces by one point: one click up and two down end one point
    // below the start.
    w.Command3[1]->click();
    EXPECT_EQ(w.page().Label2[kReasonField].size, size + 1);
    w.Command3[0]->click();
    w.Command3[0]->click();
    EXPECT_EQ(w.page().Label2[kReasonField].size, size - 1);

    // 打印: the preview, then the PDF (no printer is installed here).
    const QString pdf = dir.filePath(QStringLiteral("application.pdf"));
    // The path answers the file dialog, while the handler below accepts the preview and records
    // its object name.
    dialogs.files = {pdf};
    QString previewed;
    dialogs.onExec = [&](QDialog *dlg) {
        previewed = dlg->objectName();
        return int(QDialog::Accepted);
    };
    w.Command1->click();
    EXPECT_EQ(previewed, QStringLiteral("付款申请书打印预览"));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    QProcess p;
    // With -bbox, pdftotext writes each word with its box in points, and the final "-" sends that
    // to standard output. The test thus measures the finished PDF and not the page model.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    // NFKC folds compatibility characters into their ordinary forms, so that extracted text can
    // match the words searched for.
    const QString html = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // A word by its start (the serif face's digits after a hyphen have no
    // text mapping in the PDF's text layer, though they print).
    auto wordAt = [&](const QString &word) -> QPointF {
        // The word is escaped because amounts contain a dot. Points become millimetres by 25.4 /
        // 72, so 126 pt is 44.45 mm. A word that is not found gives (-1, -1), which fails the
        // position checks below.
        const QRegularExpression re(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>%1[^<]*<").arg(QRegularExpression::escape(word)));
        const auto m = re.match(html);
        return m.hasMatch() ? QPointF(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72) : QPointF(-1, -1);
    };
    const struct { QString word; double x, y; } placed[] = {
        {QStringLiteral("付款申请书"), 91.017, 20.637},
        {QStringLiteral("合同编号"), 16.933, 39.158},
        {QStringLiteral("HT-"), 44.450, 39.158},
        {QStringLiteral("¥1,234.50"), 86.783, 92.340},
        {QStringLiteral("FP-"), 43.392, 137.054},
        {QStringLiteral("一级"), 16.404, kChainTop},
        {QStringLiteral("王五"), 49.212, kChainTop},
    };
    for (const auto &c : placed) {
        const QPointF at = wordAt(c.word);
        EXPECT_NEAR(at.x(), c.x, 1.0) << c.word.toStdString() << "\n" << html.toStdString();
        EXPECT_NEAR(at.y(), c.y, 1.5) << c.word.toStdString();
    }
    // The long contract name runs on one line past its field's right end.
    const QRegularExpression whole(QStringLiteral("xMin=\"([0-9.]+)\"[^>]*xMax=\"([0-9.]+)\"[^>]*>%1<").arg(longName));
    // The pattern wants the whole name inside one word box, so a wrapped or cut name would not
    // match. Its right end must lie beyond 44.450 + 60.060 = 104.510 mm.
    const auto name = whole.match(html);
    ASSERT_TRUE(name.hasMatch());
    EXPECT_NEAR(name.captured(1).toDouble() * 25.4 / 72, 44.450, 1.0);
    EXPECT_GT(name.captured(2).toDouble() * 25.4 / 72, 44.450 + 60.060);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();

    // Cancelling the file dialog prints nothing and says nothing.
    QFile::remove(pdf);
    // An empty file name stands for a cancelled dialog. The preview handler is still set and
    // accepts, so the cancelling happens at the file choice. The earlier PDF was removed first, so
    // that its absence proves something.
    dialogs.files = {QString()};
    w.Command1->click();
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(PaymentApplicationTest, UnknownClaimSaysSoAndPrintsNothing)
{
    ScriptedDialogs dialogs;
    frm一事一报凭证打印 w;
    w.setProperty("Tag", QStringLiteral("424242"));
    w.show();
    QApplication::processEvents();
    // Exactly one message, and a disabled print button, so a page without a claim cannot be sent
    // to print.
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_FALSE(w.Command1->isEnabled());
}

TEST_F(PaymentApplicationTest, VoucherWindowOpensTheApplicationOfAOneMatterClaim)
{
    ScriptedDialogs dialogs;
    CreateVoucherLayoutTables(d);
    FillVoucherDemo(d);
    RegisterVoucherScreens();
    const qint64 plain = makeClaim({});
    const qint64 matter = oneMatter();
    frm财务凭证打印 v;
    v.setProperty("Tag", QStringLiteral("报销支付确认"));
    v.setProperty("Command1.Tag", QStringLiteral("现金"));
    // The ordinary claim comes first, so the window opens on a claim for which the application
    // button must be hidden. Moving to the second claim must bring it out.
    v.setProperty("ClaimIds", QVariantList{plain, matter});
    v.show();
    QApplication::processEvents();
    EXPECT_FALSE(v.Command7->isVisibleTo(&v));
    v.Command4[1]->click();
    ASSERT_TRUE(v.Command7->isVisibleTo(&v));
    v.Command7->click();
    QApplication::processEvents();
    frm一事一报凭证打印 *opened = nullptr;
    // The voucher window creates the application window itself and the test gets no pointer to it,
    // so it is looked up among the visible top-level windows.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *a = dynamic_cast<frm一事一报凭证打印 *>(top); a && a->isVisible())
            opened = a;
    ASSERT_NE(opened, nullptr);
    // The second claim's id shows that the button follows the claim on display, not the first in
    // the list.
    EXPECT_EQ(opened->page().claimId, matter);
    EXPECT_EQ(opened->page().Label2[0].text, QStringLiteral("HT-01"));
    opened->Command2->click();
    QApplication::processEvents();
}

} // namespace

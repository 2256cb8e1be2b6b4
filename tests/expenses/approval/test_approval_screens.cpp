// The approval desk and the cashier's window driven as a user does: a
// claim submitted through the claim modules is approved at every step on
// the desk and paid on the cashier's window.
#include "platform/storedfile.h"
#include "app/demo.h"
#include "app/fullschema.h"
#include "approval_fixture.h"
#include "common/capitals.h"
#include "common/lookups.h"
#include "common/session.h"
#include "expenses/approval/ui/approval_screens.h"
#include "expenses/approval/ui/desk_window.h"
#include "expenses/approval/ui/payment_window.h"
#include "expenses/approval/ui/phrase_book.h"
#include "expenses/approval/ui/query_window.h"
#include "expenses/claim_lists.h"
#include "expenses/claim_scope.h"
#include "platform/dialogregistry.h"
#include "common/depttree.h"
#include "common/settings.h"
#include "platform/codepage.h"
#include "platform/flexgrid.h"
#include "platform/twips.h"
#include "prepared.h"
#include "scripted_dialogs.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace expenses;
using namespace expenses::approval;
using namespace expenses::approval::gui;

namespace {

// The program folder and the settings file of a test: temporary ones.
class ProgramFolder {
public:
    ProgramFolder() : m_old(qgetenv("TAVRIN_DATA_DIR"))
    {
        qputenv("TAVRIN_DATA_DIR", dir.path().toUtf8());
        common::setSettingsFilePath(dir.filePath(QStringLiteral("settings.ini")));
    }
    ~ProgramFolder()
    {
        common::setSettingsFilePath(QString());
        if (m_old.isNull())
            qunsetenv("TAVRIN_DATA_DIR");
        else
            qputenv("TAVRIN_DATA_DIR", m_old);
    }
    // The bank files written there, by name.
    QStringList textFiles() const { return QDir(dir.path()).entryList({QStringLiteral("*.TXT")}, QDir::Files, QDir::Name); }
    // A file's lines, read back from code page 936 with CR LF ends.
    static QStringList linesOf(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("<unreadable>")};
        const QByteArray bytes = f.readAll();
        if (!bytes.endsWith("\r\n"))
            return {QStringLiteral("<no CR LF at the end>")};
        return platform::fromAnsi(bytes.chopped(2)).split(QStringLiteral("\r\n"));
    }
    QTemporaryDir dir;

private:
    QByteArray m_old;
};

class ScreensTest : public ApprovalTest {
protected:
    ScriptedDialogs dialogs;
    ProgramFolder folder;

    void SetUp() override
    {
        ApprovalTest::SetUp();
        RegisterApprovalScreens();
        // The desk reads delegations at the server's present moment.
        const QDateTime serverNow = common::ServerDateTime(d);
        d.exec(QStringLiteral("UPDATE 权限委托设置 SET 委托开始日期 = ?, 委托结束日期 = ?"), {serverNow.addDays(-1), serverNow.addDays(30)});
    }
    void loginAs(const Approver &a, const QString &name, const QString &deptName, const QString &postName)
    {
        SessionEmployeeNo = a.employeeNo;
        SessionEmployeeName = name;
        SessionDeptNo = a.deptNo;
        SessionDeptName = deptName;
        SessionPostNo = a.postNo;
        SessionPostName = postName;
    }
    // Opens the row's claim with the "审批" cell, opens the opinion panel,
    // types the opinion and presses the button; answers Yes.
    void decide(Frm报销审批处理 &w, int row, const QString &opinion, QPushButton *button)
    {
        w.MSFlexGrid2->setRow(row);
        Q_EMIT w.MSFlexGrid2->Click(row, 12);
        ASSERT_TRUE(w.Picture1->isVisibleTo(&w));
        w.clickLink(55);
        ASSERT_TRUE(w.Picture2->isVisibleTo(&w));
        w.Text5->setPlainText(opinion);
        dialogs.answers << ui::vbYes;
        button->click();
    }
    int pendingAt(qint64 claimId, const QString &post)
    {
        return count(QStringLiteral("SELECT count(*) FROM 报销单审批 WHERE 报销单ID = ? AND 岗位代号 = ? AND 审批日期 IS NULL"),
                     {claimId, post});
    }
};

TEST_F(ScreensTest, TheMainRoadFromTheDeskToTheCashier)
{
    const qint64 id = submittedClaim();
    const QString claimNo = claimNoOf(id);

    // 王五, head of 0101, approves the first step.
    loginAs(wang, QStringLiteral("王五"), QStringLiteral("行政部"), QStringLiteral("行政经理"));
    {
        Frm报销审批处理 w;
        w.resize(1200, 800);
        w.activateDesk();
        ASSERT_EQ(w.MSFlexGrid2->Rows(), 2);
        EXPECT_EQ(w.Label1[48]->text(), QStringLiteral("需要您审批的报销单有 1 份"));
        EXPECT_EQ(w.MSFlexGrid2->TextMatrix(1, 1), claimNo);
        EXPECT_EQ(w.MSFlexGrid2->TextMatrix(1, 11), QStringLiteral("106.00"));
        // The number, the submission day, the arrival (the submission while
        // nothing is decided), the link and the step.
        const QStringList cells = {w.MSFlexGrid2->TextMatrix(1, 0), w.MSFlexGrid2->TextMatrix(1, 3),
                                   w.MSFlexGrid2->TextMatrix(1, 10), w.MSFlexGrid2->TextMatrix(1, 12),
                                   w.MSFlexGrid2->TextMatrix(1, 13)};
        EXPECT_EQ(cells, (QStringList{QStringLiteral("1"), QStringLiteral("2011-05-20"), QStringLiteral("2011-05-20"),
                                      QStringLiteral("审批"), QString::number(pendingOf(wang, id).stepNo)}));
        decide(w, 1, QStringLiteral("情况属实"), w.Command3);
        EXPECT_EQ(dialogs.messages.first().text, QStringLiteral("确定通过审批吗？"));
        EXPECT_EQ(w.MSFlexGrid3->Rows(), 2);
        EXPECT_EQ(w.MSFlexGrid2->RowHeight(1), 0);
        EXPECT_FALSE(w.Picture1->isVisibleTo(&w));
        EXPECT_TRUE(w.Picture4->isEnabled());
        EXPECT_EQ(w.Label1[48]->text(), QStringLiteral("需要您审批的报销单有 0 份"));
    }
    EXPECT_EQ(pendingAt(id, QStringLiteral("P02A")), 1);

    // 赵六 decides his own step, then the finance manager's by delegation.
    loginAs(zhao, QStringLiteral("赵六"), QStringLiteral("财务部"), QStringLiteral("会计"));
    {
        Frm报销审批处理 w;
        w.activateDesk();
        ASSERT_EQ(w.MSFlexGrid2->Rows(), 2);
        decide(w, 1, QString(), w.Command3);
        w.clickLink(50); // 审批刷新
        ASSERT_EQ(w.MSFlexGrid2->Rows(), 2);
        EXPECT_EQ(w.entryOfRow(1)->stepPost, QStringLiteral("P02H"));
        decide(w, 1, QStringLiteral("同意支付"), w.Command3);
        EXPECT_EQ(w.Label1[65]->text(), QStringLiteral("你现在的审批身份：财务部 财务经理  "));
    }
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 审批通过 FROM 报销单表 WHERE 报销单ID = ?"), {id}).toInt(), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 审批意见 FROM 报销单审批 WHERE 报销单ID = ? AND 岗位代号 = 'P02H'"), {id}).toString(),
              QStringLiteral("同意支付\r\n由赵六经授权，代审批"));

    // The cashier numbers the voucher and confirms the payment.
    QVariantMap printed;
    platform::RegisterDialog(VoucherPrintDialog, [] { return new QDialog; });
    dialogs.onExec = [&](QDialog *dlg) {
        for (const QByteArray &name : dlg->dynamicPropertyNames())
            printed.insert(QString::fromUtf8(name), dlg->property(name));
        return int(QDialog::Accepted);
    };
    dialogs.clear();
    frm报销支付确认 pay;
    pay.refresh();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择部门"));
    pay.chooseDepartment(QStringLiteral("0101"), QStringLiteral("0101 行政部"));
    pay.refresh();
    auto &cash = pay.panels[0];
    ASSERT_EQ(cash.grid->Rows(), 2);
    // The claim's total with its tax, as the desk showed it.
    EXPECT_EQ(cash.grid->TextMatrix(1, 7), QStringLiteral("106.00"));
    EXPECT_EQ(cash.unpaidTotal->text(), QStringLiteral("合计未支付金额：106.00"));
    pay.gridClick(0, 1, 1);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("凭证未打印，不能做支付处理"));
    EXPECT_EQ(cash.selectedTotal->text(), QStringLiteral("0.00"));
    pay.gridClick(0, 1, 2);
    dialogs.answers << ui::vbYes;
    cash.voucherButton->click();
    const QString voucher = d.scalar(QStringLiteral("SELECT 凭证编号 FROM 报销单表 WHERE 报销单ID = ?"), {id}).toString();
    EXPECT_TRUE(voucher.startsWith(QStringLiteral("o"))) << voucher.toStdString();
    EXPECT_EQ(cash.grid->TextMatrix(1, 3), voucher);
    EXPECT_EQ(printed.value(QStringLiteral("Tag")).toString(), QStringLiteral("报销支付确认"));
    EXPECT_EQ(printed.value(QStringLiteral("Command1.Tag")).toString(), QStringLiteral("现金"));
    EXPECT_EQ(printed.value(QStringLiteral("ClaimIds")).toList(), QVariantList{id});
    pay.gridClick(0, 1, 1);
    EXPECT_EQ(cash.selectedTotal->text(), QStringLiteral("106"));
    cash.confirmButton->click();
    EXPECT_EQ(cash.grid->Rows(), 1);
    EXPECT_EQ(cash.selectedTotal->text(), QStringLiteral("0"));
    EXPECT_TRUE(cash.fileButton->isEnabled());
    const QString slip = cash.confirmButton->property("Tag").toString();
    EXPECT_TRUE(slip.startsWith(QStringLiteral("现金-"))) << slip.toStdString();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 报销支付单编号 FROM 报销单表 WHERE 报销单ID = ?"), {id}).toString(), slip);

    // The cash file of the slip, with the installation's branch name; the
    // other panels have no slip yet and write nothing.
    QFile ini(folder.dir.filePath(QStringLiteral("settings.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[BankFiles]\nBranchName=\xe5\xbe\x90\xe6\xb1\x87\xe6\x94\xaf\xe8\xa1\x8c\n"); // 徐汇支行
    ini.close();
    d.exec(QStringLiteral("UPDATE 职能部门new SET 帐号 = '1001-88' WHERE 职能部门编号 = '0101'"));
    d.exec(QStringLiteral("UPDATE 报销支付确认清单 SET 卡号 = '6222 0001'"));
    pay.WriteChequeList();
    pay.WriteTransferBatchFile();
    EXPECT_TRUE(dialogs.shellOpened.isEmpty());
    EXPECT_TRUE(folder.textFiles().isEmpty());
    cash.fileButton->click();
    ASSERT_EQ(dialogs.shellOpened.size(), 1);
    const QString written = dialogs.shellOpened.first();
    EXPECT_EQ(QFileInfo(written).absolutePath(), QFileInfo(folder.dir.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(written).fileName().startsWith(QStringLiteral("现金_") + cash.payDate->date().toString(QStringLiteral("yyyyMMdd"))))
        << written.toStdString();
    EXPECT_EQ(ProgramFolder::linesOf(written), QStringList{QStringLiteral("106.00|1001-88|6222 0001|张三|徐汇支行|GRHH00310")});
    // Pressed again: a second file, the first kept.
    cash.fileButton->click();
    EXPECT_EQ(folder.textFiles().size(), 2);
    // Where no desktop opener takes the file, the cashier is told where it is.
    dialogs.shellOpenResult = false;
    dialogs.clear();
    cash.fileButton->click();
    ASSERT_EQ(dialogs.shellOpened.size(), 1);
    EXPECT_EQ(dialogs.lastText(), platform::WrittenFileText(dialogs.shellOpened.first()));
    dialogs.shellOpenResult = true;
    platform::UnregisterDialog(VoucherPrintDialog);
}

// The search panel finds claims in the worklist one at a time and lists the
// reviewed claims; the department picker fills its department box.
// The totals of both claim sheets: a bold line in capitals with the figure,
// and the amount and tax sums; the query sheet's total row spans the
// summary and account cells.
TEST_F(ScreensTest, SheetTotalsOnTheDeskAndInTheQuery)
{
    const qint64 id = submittedClaim();
    const qint64 first = firstLineOf(id);
    d.exec(QStringLiteral("UPDATE 报销单明细 SET 金额 = 10, 税额 = 0.6 WHERE ID = ?"), {first});
    d.exec(QStringLiteral("INSERT INTO 报销单明细 (报销单ID, 科目代号, 摘要, 金额, 税额) VALUES (?, '6601', '摘要2', 20.5, 1.23)"), {id});
    const QString capitals = GetAmountInCapitals(QStringLiteral("32.33"));
    ASSERT_FALSE(capitals.isEmpty());

    loginAs(wang, QStringLiteral("王五"), QStringLiteral("行政部"), QStringLiteral("行政经理"));
    {
        Frm报销审批处理 w;
        w.resize(1024, 720);
        w.activateDesk();
        ASSERT_EQ(w.MSFlexGrid2->Rows(), 2);
        w.MSFlexGrid2->setRow(1);
        Q_EMIT w.MSFlexGrid2->Click(1, 12);
        ASSERT_TRUE(w.Picture1->isVisibleTo(&w));
        EXPECT_EQ(w.Label1[53]->text(), QStringLiteral("总计：人民币（") + capitals + QStringLiteral("   ￥32.33）"));
        EXPECT_TRUE(w.Label1[53]->font().bold());
        EXPECT_EQ(w.Label1[54]->text(), QStringLiteral("￥30.50"));
        EXPECT_EQ(w.Label1[66]->text(), QStringLiteral("￥1.83"));
    }
    {
        Frm报销审批查询 w;
        const int total = w.MSFlexGrid2->Rows() - 1;
        EXPECT_EQ(w.MSFlexGrid2->TextMatrix(total, 1), QStringLiteral("总计(大写)："));
        w.Combo1->setCurrentText(QStringLiteral("全部"));
        w.Combo2->setCurrentText(QStringLiteral("全部"));
        w.chooseDepartment(QStringLiteral("0101"), QStringLiteral("0101 行政部"));
        w.showClaim(id);
        const QString line = QStringLiteral("总计(大写)：") + capitals + QStringLiteral(" (￥32.33)");
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(w.MSFlexGrid2->TextMatrix(total, c), line) << c;
        EXPECT_EQ(w.MSFlexGrid2->mergedRange(total, 2), QRect(1, total, 3, 1));
        EXPECT_EQ(w.MSFlexGrid2->TextMatrix(total, 4), QStringLiteral("30.50"));
        EXPECT_EQ(w.MSFlexGrid2->TextMatrix(total, 5), QStringLiteral("1.83"));
        EXPECT_EQ(w.MSFlexGrid2->TextMatrix(2, 4), QStringLiteral("20.50"));
        // A query that finds nothing empties the sheet back to the caption.
        w.chooseDepartment(QStringLiteral("9999"), QStringLiteral("9999 无此部门"));
        ASSERT_EQ(w.ListView1->topLevelItemCount(), 0);
        EXPECT_EQ(w.MSFlexGrid2->TextMatrix(total, 1), QStringLiteral("总计(大写)："));
    }
}

// The query's list: one row per claim of the department with lines, not
// voided, by claim date; each column's text, the headers and widths kept
// across queries, and the current row showing its claim's sheet.
TEST_F(ScreensTest, TheQueryListsEachClaimsTexts)
{
    using namespace Qt::StringLiterals;
    const QDateTime at(QDate(2011, 5, 12), QTime(9, 0));
    const struct {
        QDate day;
        QDateTime submitted, decided, voided;
        int approved;
        QString kind, amount, tax;
    } claims[] = {{{2011, 5, 3}, {}, {}, {}, -1, QString(), QStringLiteral("100"), QStringLiteral("0")},
                  {{2011, 5, 1}, at, {}, {}, -1, QString(), QStringLiteral("20.505"), QStringLiteral("1.125")},
                  {{2011, 5, 2}, at, at, {}, 1, QStringLiteral("合同付款"), QStringLiteral("30"), QStringLiteral("3")},
                  {{2011, 5, 2}, at, at, {}, 0, QString(), QStringLiteral("40"), QStringLiteral("4")},
                  {{2011, 5, 1}, at, {}, at, -1, QString(), QStringLiteral("50"), QStringLiteral("5")}};
    QList<qint64> ids;
    for (const auto &c : claims) {
        ClaimInput in;
        in.claimDate = c.day;
        in.submitted = c.submitted;
        in.decided = c.decided;
        in.voided = c.voided;
        in.approved = c.approved;
        in.kind = c.kind;
        in.lines = {{QStringLiteral("6601"), c.amount, c.tax}};
        ids << makeClaim(in);
    }
    Frm报销审批查询 w;
    w.Combo1->setCurrentText(QStringLiteral("全部"));
    w.Combo2->setCurrentText(QStringLiteral("全部"));
    for (int pass = 0; pass < 2; ++pass) {
        w.chooseDepartment(QStringLiteral("0101"), QStringLiteral("0101 行政部"));
        const QList<QStringList> expected = {
            {u"1"_s, u"2011-05-01"_s, u"行政部"_s, u"20.51"_s, u"1.13"_s, QString(), QString(), u"审核中"_s},
            {u"2"_s, u"2011-05-02"_s, u"行政部"_s, u"30.00"_s, u"3.00"_s, u"合同付款"_s, QString(), u"审核通过"_s},
            {u"3"_s, u"2011-05-02"_s, u"行政部"_s, u"40.00"_s, u"4.00"_s, QString(), QString(), u"审核未通过"_s},
            {u"4"_s, u"2011-05-03"_s, u"行政部"_s, u"100.00"_s, u"0.00"_s, QString(), QString(), u"未审核"_s}};
        ASSERT_EQ(w.ListView1->topLevelItemCount(), expected.size());
        for (int r = 0; r < expected.size(); ++r)
            for (int c = 0; c < 8; ++c) {
                EXPECT_EQ(w.ListView1->topLevelItem(r)->text(c), expected[r][c]) << r << "," << c;
                EXPECT_EQ(w.ListView1->model()->index(r, c).data().toString(), expected[r][c]) << r << "," << c;
            }
        EXPECT_EQ(w.ListView1->claimIdAt(1), ids[2]);
        const QStringList heads = {u"序"_s,   u"报销日期"_s,   u"部门"_s,     u"金额"_s,
                                   u"税额"_s, u"报销单类别"_s, u"合同状态"_s, u"审批状态"_s};
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(w.ListView1->model()->headerData(c, Qt::Horizontal).toString(), heads[c]);
        EXPECT_EQ(w.ListView1->columnWidth(2), platform::TwipsToPixelsX(3400)) << pass;
        // The first claim is current, with its sheet; another row shows its own.
        EXPECT_EQ(w.ListView1->currentIndex().row(), 0);
        EXPECT_EQ(w.Label14->text(), QStringLiteral("报销凭证  ") + claimNoOf(ids[1]));
        w.ListView1->setCurrentIndex(w.ListView1->model()->index(3, 1));
        EXPECT_EQ(w.Label14->text(), QStringLiteral("报销凭证  ") + claimNoOf(ids[0]));
    }
    w.chooseDepartment(QStringLiteral("0203"), QStringLiteral("0203 财务部"));
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 0);
    EXPECT_EQ(w.Label14->text(), QStringLiteral("报销凭证"));
}

// Bad text in the desk's search boxes, in both scopes: a NUL or 4,000
// characters find nothing, quotes, "%" and "_" match themselves; the
// pending scope says when nothing is found, the reviewed scope lists no
// row, and no database error box appears.
TEST_F(ScreensTest, SearchBoxesTakeAnyText)
{
    const qint64 odd = submittedClaim();
    submittedClaim();
    d.exec(QStringLiteral("UPDATE 报销单表 SET 报销人 = '张''三%_' WHERE 报销单ID = ?"), {odd});
    loginAs(wang, QStringLiteral("王五"), QStringLiteral("行政部"), QStringLiteral("行政经理"));
    Frm报销审批处理 w;
    w.resize(1024, 720);
    w.activateDesk();
    struct Case {
        QString text;
        bool findsOdd;
    };
    const Case cases[] = {{QString(QChar(0)), false},         {QStringLiteral("张") + QChar(0), false},
                          {QString(4000, QChar(u'张')), false}, {QStringLiteral("'三"), true},
                          {QStringLiteral("%"), true},          {QStringLiteral("_"), true}};
    const auto search = [&](const Case &c) {
        w.clickLink(51);
        w.Check1->setChecked(false);
        w.Check4->setChecked(false);
        w.Check2->setChecked(true);
        w.Text1[1]->setText(c.text);
        dialogs.clear();
        w.clickLink(61);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.left(4).toStdString());
        search(c);
        if (c.findsOdd) {
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(u'|').toStdString();
            EXPECT_EQ(w.entryOfRow(w.MSFlexGrid2->Row())->claimId, odd);
        } else {
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("未找到符合条件的报销单")});
        }
    }
    approve(wang, odd);
    w.clickLink(51);
    w.Option2[1]->click();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.left(4).toStdString());
        search(c);
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(u'|').toStdString();
        ASSERT_EQ(w.MSFlexGrid5->Rows(), c.findsOdd ? 2 : 1);
        if (c.findsOdd) {
            EXPECT_EQ(w.MSFlexGrid5->TextMatrix(1, 1), claimNoOf(odd));
        }
    }
}

TEST_F(ScreensTest, SearchNextAndTheReviewedClaims)
{
    const qint64 a = submittedClaim();
    const qint64 b = submittedClaim();
    const qint64 c = submittedClaim();
    d.exec(QStringLiteral("UPDATE 报销单表 SET 报销人 = '李四' WHERE 报销单ID = ?"), {b});
    loginAs(wang, QStringLiteral("王五"), QStringLiteral("行政部"), QStringLiteral("行政经理"));
    Frm报销审批处理 w;
    w.resize(1200, 800);
    w.activateDesk();
    ASSERT_EQ(w.MSFlexGrid2->Rows(), 4);
    EXPECT_FALSE(w.Label1[62]->isVisibleTo(&w));

    w.clickLink(51);
    EXPECT_TRUE(w.Picture6->isVisibleTo(&w));
    EXPECT_TRUE(w.Label1[62]->isVisibleTo(&w));
    EXPECT_FALSE(w.Label1[62]->isEnabled());

    // The checks before a search, in their order.
    struct Case {
        const char *name;
        bool dept, claimant, claimNo;
        QString message;
    };
    for (const Case &k : {Case{"nothing ticked", false, false, false, QStringLiteral("请选择和输入查询条件")},
                          Case{"department empty", true, true, false, QStringLiteral("请选择报销部门！")},
                          Case{"claimant empty", false, true, true, QStringLiteral("请输入报销人姓名！")},
                          Case{"number empty", false, false, true, QStringLiteral("请输入报销单编号！")}}) {
        SCOPED_TRACE(k.name);
        w.Check1->setChecked(k.dept);
        w.Check2->setChecked(k.claimant);
        w.Check4->setChecked(k.claimNo);
        dialogs.clear();
        w.clickLink(61);
        EXPECT_EQ(dialogs.texts(), QStringList{k.message});
    }
    w.Check1->setChecked(false);
    w.Check4->setChecked(false);
    w.Check2->setChecked(true);

    // 张三's claims one after the other, then the end.
    w.Text1[1]->setText(QStringLiteral("张"));
    QList<qint64> found;
    dialogs.clear();
    w.clickLink(61);
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_FALSE(w.Picture6->isVisibleTo(&w));
    EXPECT_TRUE(w.Label1[62]->isEnabled());
    EXPECT_EQ(w.resumeRow(), w.MSFlexGrid2->Row() + 1);
    found << w.entryOfRow(w.MSFlexGrid2->Row())->claimId;
    w.clickLink(62);
    ASSERT_TRUE(dialogs.messages.isEmpty());
    found << w.entryOfRow(w.MSFlexGrid2->Row())->claimId;
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (QList<qint64>{a, c}));
    w.clickLink(62);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("未找到符合条件的报销单")});
    EXPECT_FALSE(w.Label1[62]->isVisibleTo(&w));
    // Wildcards typed in the pending scope match only themselves.
    w.Text1[1]->setText(QStringLiteral("%"));
    dialogs.clear();
    w.clickLink(51);
    w.clickLink(61);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("未找到符合条件的报销单")});

    // The reviewed claims: a and b decided here.
    approve(wang, a);
    approve(wang, b, QStringLiteral("同意"));
    w.Option2[1]->click();
    EXPECT_TRUE(w.Check3->isEnabled());
    EXPECT_FALSE(w.Label1[62]->isVisibleTo(&w));
    w.Check2->setChecked(false);
    dialogs.clear();
    w.clickLink(61);
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_TRUE(w.Picture7->isVisibleTo(&w));
    EXPECT_FALSE(w.Picture6->isVisibleTo(&w));
    ASSERT_EQ(w.MSFlexGrid5->Rows(), 3);
    EXPECT_EQ(w.Label1[64]->text(), QStringLiteral("找到 2 份符合条件的报销单"));
    for (int r = 1; r <= 2; ++r) {
        EXPECT_EQ(w.MSFlexGrid5->TextMatrix(r, 11), QStringLiteral("审核中"));
        EXPECT_EQ(w.MSFlexGrid5->TextMatrix(r, 12), QStringLiteral("106.00"));
        EXPECT_EQ(w.MSFlexGrid5->TextMatrix(r, 13), QStringLiteral("查看"));
        EXPECT_EQ(w.MSFlexGrid5->TextMatrix(r, 10), kNow.date().toString(QStringLiteral("yyyy-MM-dd")));
        EXPECT_EQ(w.MSFlexGrid5->TextMatrix(r, 0), QString::number(r));
        EXPECT_EQ(w.MSFlexGrid5->TextMatrix(r, 3), kNow.date().toString(QStringLiteral("yyyy-MM-dd")));
        EXPECT_EQ(w.MSFlexGrid5->TextMatrix(r, 14), QString::number(w.MSFlexGrid5->RowData(r).toLongLong()));
        EXPECT_EQ(w.MSFlexGrid5->cellBackColor(r, 5), r % 2 == 0 ? QColor(191, 199, 253) : w.MSFlexGrid5->BackColor());
        EXPECT_EQ(w.MSFlexGrid5->cellForeColor(r, 13), QColor(0, 0, 255));
    }
    EXPECT_EQ(QSet<QString>({w.MSFlexGrid5->TextMatrix(1, 14), w.MSFlexGrid5->TextMatrix(2, 14)}),
              QSet<QString>({QString::number(a), QString::number(b)}));

    // Filters: texts as typed, blanks refused, a range that ends before it
    // starts lists nothing.
    struct Filter {
        const char *name;
        std::function<void()> set;
        QString message;
        int rows;
    };
    auto reset = [&] {
        for (QCheckBox *box : {w.Check1, w.Check2, w.Check3, w.Check4})
            box->setChecked(false);
        for (QLineEdit *t : w.Text1)
            t->clear();
    };
    const QList<Filter> filters = {
        {"claimant", [&] { w.Check2->setChecked(true); w.Text1[1]->setText(QStringLiteral("李")); }, {}, 1},
        {"department", [&] { w.Check1->setChecked(true); w.Text1[0]->setText(QStringLiteral("行政")); }, {}, 2},
        {"blank claimant", [&] { w.Check2->setChecked(true); w.Text1[1]->setText(QStringLiteral("  ")); },
         QStringLiteral("请输入报销人姓名"), 1},
        {"percent in number", [&] { w.Check4->setChecked(true); w.Text1[2]->setText(QStringLiteral("%")); }, {}, 0},
        {"underscore and quote", [&] { w.Check4->setChecked(true); w.Text1[2]->setText(QStringLiteral("_'")); }, {}, 0},
        {"decision day", [&] { w.Check3->setChecked(true); w.DTPicker1[0]->setDate(kNow.date()); w.DTPicker1[1]->setDate(kNow.date()); }, {}, 2},
        {"range reversed", [&] { w.Check3->setChecked(true); w.DTPicker1[0]->setDate(kNow.date()); w.DTPicker1[1]->setDate(kNow.date().addDays(-1)); }, {}, 0},
    };
    int lastRows = 2;
    for (const Filter &f : filters) {
        SCOPED_TRACE(f.name);
        reset();
        f.set();
        dialogs.clear();
        w.clickLink(51);
        w.clickLink(61);
        if (f.message.isEmpty()) {
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
            lastRows = f.rows;
        } else {
            EXPECT_EQ(dialogs.texts(), QStringList{f.message});
        }
        EXPECT_EQ(w.MSFlexGrid5->Rows() - 1, lastRows);
    }

    // An ordering click runs the query again; "查看" opens the claim
    // read-only, any other cell only highlights the row.
    reset();
    w.Option3[2]->click();
    ASSERT_EQ(w.MSFlexGrid5->Rows(), 3);
    Q_EMIT w.MSFlexGrid5->Click(1, 5);
    EXPECT_FALSE(w.Picture1->isVisibleTo(&w));
    EXPECT_EQ(w.MSFlexGrid5->Row(), 1);
    Q_EMIT w.MSFlexGrid5->Click(2, 13);
    EXPECT_TRUE(w.Picture1->isVisibleTo(&w));
    EXPECT_EQ(w.Label1[1]->text(), w.MSFlexGrid5->TextMatrix(2, 1));
    EXPECT_FALSE(w.Label1[55]->isVisibleTo(&w));
    EXPECT_GE(w.MSFlexGrid1->Rows(), 2); // the routing history

    // The department picker: departments only, code and name; "确定" puts
    // the name into the box.
    w.clickLink(51);
    w.Check1->setChecked(true);
    ASSERT_TRUE(w.Command1->isEnabled());
    w.Command1->click();
    EXPECT_TRUE(w.Picture10->isVisibleTo(&w));
    EXPECT_FALSE(w.Picture6->isEnabled());
    QTreeWidgetItem *finance = common::FindNodeByKey(w.TreeView1, QStringLiteral("$0203"));
    ASSERT_NE(finance, nullptr);
    EXPECT_EQ(finance->text(0), QStringLiteral("0203 财务部"));
    ASSERT_EQ(finance->childCount(), 1);
    EXPECT_EQ(common::NodeKey(finance->child(0)), QStringLiteral("$020301"));
    EXPECT_EQ(common::NodePicture(finance->child(0)), 2);
    EXPECT_EQ(common::FindNodeByKey(w.TreeView1, QStringLiteral("$0300")), nullptr); // ended
    w.Text1[0]->setText(QStringLiteral("原有"));
    w.TreeView1->setCurrentItem(nullptr);
    w.Command5->click();
    EXPECT_EQ(w.Text1[0]->text(), QStringLiteral("原有"));
    w.Command1->click();
    w.TreeView1->setCurrentItem(finance);
    w.Command5->click();
    EXPECT_EQ(w.Text1[0]->text(), QStringLiteral("财务部"));
    EXPECT_FALSE(w.Picture10->isVisibleTo(&w));
    EXPECT_TRUE(w.Picture6->isEnabled());
}

// The cashier's cheque panel: ticks and totals, a return that keeps the
// other rows' ticks, a claim returned elsewhere meanwhile, the slip and its
// cheque list.
TEST_F(ScreensTest, TheChequePanelTicksReturnsAndPrintsTheList)
{
    QList<qint64> ids;
    for (const char *amount : {"12.5", "7", "30"}) {
        ClaimInput s;
        s.submitted = kNow.addDays(-3);
        s.decided = kNow.addDays(-1);
        s.approved = 1;
        s.lines = {{QStringLiteral("6601"), QString::fromUtf8(amount), QStringLiteral("0")}};
        ids << makeClaim(s);
    }
    d.exec(QStringLiteral("UPDATE 报销单表 SET 付款方式 = '支票', 对方单位名称 = '某公司'"));
    loginAs(zhao, QStringLiteral("赵六"), QStringLiteral("财务部"), QStringLiteral("会计"));
    frm报销支付确认 pay;
    pay.resize(1200, 720);
    pay.Check1->setChecked(true);
    pay.refresh();
    auto &cheque = pay.panels[1];
    ASSERT_EQ(cheque.grid->Rows(), 4);
    auto rowOf = [&](qint64 id) {
        for (int r = 1; r < cheque.grid->Rows(); ++r)
            if (cheque.grid->TextMatrix(r, cheque.grid->Cols() - 1).toLongLong() == id)
                return r;
        return 0;
    };
    // Cheques need no voucher number to be ticked.
    pay.gridClick(1, rowOf(ids[0]), 1);
    pay.gridClick(1, rowOf(ids[2]), 1);
    EXPECT_EQ(cheque.grid->TextMatrix(rowOf(ids[0]), 1), QStringLiteral("√"));
    EXPECT_EQ(cheque.selectedTotal->text(), QStringLiteral("42.5"));

    // The unticked claim is returned; the ticks of the others stay.
    pay.gridClick(1, rowOf(ids[1]), 5);
    cheque.returnButton->click();
    ASSERT_TRUE(pay.Picture1->isVisibleTo(&pay));
    pay.Command18->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请输入退回原因"));
    pay.Text4->setPlainText(QStringLiteral("发票\"抬头\"不符"));
    pay.Command18->click();
    ASSERT_EQ(cheque.grid->Rows(), 3);
    EXPECT_EQ(rowOf(ids[1]), 0);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 出纳退回原因 FROM 报销单表 WHERE 报销单ID = ?"), {ids[1]}).toString(),
              QStringLiteral("发票\"抬头\"不符"));
    EXPECT_EQ(cheque.selectedTotal->text(), QStringLiteral("42.5"));

    // Returned from another workstation after the list was read: no slip,
    // the list is read again.
    d.exec(QStringLiteral("UPDATE 报销单表 SET 出纳退回 = 1 WHERE 报销单ID = ?"), {ids[2]});
    dialogs.clear();
    cheque.confirmButton->click();
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 报销支付确认单")), 0);
    ASSERT_EQ(cheque.grid->Rows(), 2);
    EXPECT_EQ(cheque.selectedTotal->text(), QStringLiteral("0.00"));

    pay.gridClick(1, 1, 1);
    cheque.confirmButton->click();
    const QString slip = cheque.confirmButton->property("Tag").toString();
    ASSERT_TRUE(slip.startsWith(QStringLiteral("支票-"))) << slip.toStdString();
    cheque.fileButton->click();
    ASSERT_EQ(dialogs.shellOpened.size(), 1);
    EXPECT_TRUE(QFileInfo(dialogs.shellOpened[0]).fileName().startsWith(QStringLiteral("支票_")));
    const QStringList lines = ProgramFolder::linesOf(dialogs.shellOpened[0]);
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], QStringLiteral("支票开票清单"));
    EXPECT_EQ(lines[2], QString(79, QLatin1Char(' ')) + QStringLiteral("编号：") + slip);
    EXPECT_EQ(lines[6], QStringLiteral("某公司") + QString(43, QLatin1Char(' ')) + QStringLiteral("摘要1")
                            + QString(60, QLatin1Char(' ')) + QStringLiteral("12.50"));
}

// The cashier pays what the claim says: its lines' amounts with their tax (a
// NULL tax counting nothing), in the list, the selected total, the slip and
// the online-banking file (in fen).
TEST_F(ScreensTest, TheCashierPaysTheClaimsTotalWithItsTax)
{
    ClaimInput s;
    s.submitted = kNow.addDays(-3);
    s.decided = kNow.addDays(-1);
    s.approved = 1;
    s.lines = {{QStringLiteral("6601"), QStringLiteral("1236.00"), QStringLiteral("52.80")},
               {QStringLiteral("6601"), QStringLiteral("10"), QString()}};
    const qint64 id = makeClaim(s);
    d.exec(QStringLiteral("UPDATE 报销单表 SET 付款方式 = '银行-网上银行', 对方单位名称 = '乙公司', 对方银行 = '建行',"
                          " 对方帐号 = '5500' WHERE 报销单ID = ?"),
           {id});
    AssignVoucherNumbers(d, {id}, QDate(2011, 5, 20));
    loginAs(zhao, QStringLiteral("赵六"), QStringLiteral("财务部"), QStringLiteral("会计"));
    frm报销支付确认 pay;
    pay.resize(1200, 720);
    pay.Check1->setChecked(true);
    pay.refresh();
    auto &transfer = pay.panels[2];
    ASSERT_EQ(transfer.grid->Rows(), 2);
    EXPECT_EQ(transfer.grid->TextMatrix(1, 7), QStringLiteral("1298.80"));
    EXPECT_EQ(transfer.unpaidTotal->text(), QStringLiteral("合计未支付金额：1298.80"));
    pay.gridClick(2, 1, 1);
    EXPECT_EQ(transfer.selectedTotal->text(), QStringLiteral("1298.8"));
    transfer.confirmButton->click();
    const QString slip = transfer.confirmButton->property("Tag").toString();
    ASSERT_TRUE(slip.startsWith(QStringLiteral("网上银行-"))) << slip.toStdString();
    EXPECT_EQ(Money::fromVariant(d.scalar(QStringLiteral("SELECT 金额 FROM 报销支付确认单 WHERE 报销支付单编号 = ?"), {slip})),
              Money::fromCents(129880));
    EXPECT_EQ(Money::fromVariant(d.scalar(QStringLiteral("SELECT 金额 FROM 报销支付确认清单 WHERE 报销支付单编号 = ?"), {slip})),
              Money::fromCents(129880));
    dialogs.clear();
    transfer.fileButton->click();
    ASSERT_EQ(dialogs.shellOpened.size(), 1) << dialogs.lastText().toStdString();
    const QStringList lines = ProgramFolder::linesOf(dialogs.shellOpened.first());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].split(QLatin1Char('|')).value(11), QStringLiteral("129880")) << lines[0].toStdString();
}

// A payee the bank's code page cannot write: the cashier's list is refused
// with a message naming the claim, and no file is left behind.
TEST_F(ScreensTest, APayeeOutsideTheBanksCodePageWritesNoFile)
{
    ClaimInput s;
    s.submitted = kNow.addDays(-3);
    s.decided = kNow.addDays(-1);
    s.approved = 1;
    s.lines = {{QStringLiteral("6601"), QStringLiteral("9"), QStringLiteral("0")}};
    const qint64 id = makeClaim(s);
    d.exec(QStringLiteral("UPDATE 报销单表 SET 付款方式 = '支票', 对方单位名称 = ? WHERE 报销单ID = ?"),
           {QStringLiteral("Café 😀 Ltd"), id});
    loginAs(zhao, QStringLiteral("赵六"), QStringLiteral("财务部"), QStringLiteral("会计"));
    frm报销支付确认 pay;
    pay.resize(1024, 720);
    pay.Check1->setChecked(true);
    pay.refresh();
    auto &cheque = pay.panels[1];
    ASSERT_EQ(cheque.grid->Rows(), 2);
    pay.gridClick(1, 1, 1);
    cheque.confirmButton->click();
    ASSERT_TRUE(cheque.confirmButton->property("Tag").toString().startsWith(QStringLiteral("支票-")));
    dialogs.clear();
    cheque.fileButton->click();
    EXPECT_TRUE(dialogs.shellOpened.isEmpty());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.lastText().contains(claimNoOf(id))) << dialogs.lastText().toStdString();
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("未生成文件"))) << dialogs.lastText().toStdString();
    EXPECT_TRUE(folder.textFiles().isEmpty());
}

// The phrase book: nothing is overwritten before a phrase is chosen, texts
// are stored as typed, a new phrase can be changed at once, deleting asks;
// the desk's combo lists the user's phrases after the book closes.
TEST_F(ScreensTest, ThePhraseBookAndTheDesksPhrases)
{
    loginAs(zhao, QStringLiteral("赵六"), QStringLiteral("财务部"), QStringLiteral("会计"));
    AddPhrase(d, QStringLiteral("E04"), QStringLiteral("同意"));
    AddPhrase(d, QStringLiteral("E04"), QStringLiteral("请补充发票"));
    AddPhrase(d, QStringLiteral("E03"), QStringLiteral("别人的用语"));
    auto mine = [&] {
        QStringList out;
        for (const Phrase &p : LoadPhrases(d, QStringLiteral("E04")))
            out << p.text;
        return out;
    };
    {
        frm常用审批用语设置 book;
        ASSERT_EQ(book.MSFlexGrid1->Rows(), 3);
        EXPECT_EQ(book.MSFlexGrid1->TextMatrix(2, 1), QStringLiteral("请补充发票"));
        // Straight after opening: "确定" and "删除" act on nothing.
        book.Text1->setPlainText(QStringLiteral("改写"));
        book.Command2->click();
        book.Command3->click();
        EXPECT_TRUE(dialogs.messages.isEmpty());
        EXPECT_EQ(mine(), QStringList({QStringLiteral("同意"), QStringLiteral("请补充发票")}));

        // Choose the first phrase and change it.
        book.MSFlexGrid1->setRow(1);
        Q_EMIT book.MSFlexGrid1->Click(1, 1);
        EXPECT_EQ(book.Text1->toPlainText(), QStringLiteral("同意"));
        const QString typed = QStringLiteral("情况'属实'\n同意 50% 支付");
        book.Text1->setPlainText(typed);
        book.Command2->click();
        EXPECT_EQ(mine().value(0), typed);
        EXPECT_EQ(book.MSFlexGrid1->TextMatrix(1, 1), typed);

        // Add a phrase, then change it before closing.
        book.Command1->click();
        EXPECT_EQ(book.Command1->text(), QStringLiteral("取消"));
        EXPECT_FALSE(book.Command3->isEnabled());
        EXPECT_TRUE(book.Text1->toPlainText().isEmpty());
        book.Text1->setPlainText(QStringLiteral("已核"));
        book.Command2->click();
        EXPECT_EQ(book.Command1->text(), QStringLiteral("新增"));
        ASSERT_EQ(book.MSFlexGrid1->Rows(), 4);
        book.Text1->setPlainText(QStringLiteral("已核对"));
        book.Command2->click();
        EXPECT_EQ(mine(), QStringList({typed, QStringLiteral("请补充发票"), QStringLiteral("已核对")}));

        // Delete the middle phrase: "否" keeps it, "是" removes it and the
        // numbers close up.
        book.MSFlexGrid1->setRow(2);
        Q_EMIT book.MSFlexGrid1->Click(2, 1);
        dialogs.answers << ui::vbNo;
        book.Command3->click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("确认要删除 请补充发票 ?"));
        EXPECT_EQ(mine().size(), 3);
        dialogs.answers << ui::vbYes;
        book.Command3->click();
        EXPECT_EQ(mine(), QStringList({typed, QStringLiteral("已核对")}));
        ASSERT_EQ(book.MSFlexGrid1->Rows(), 3);
        EXPECT_EQ(book.MSFlexGrid1->TextMatrix(2, 0), QStringLiteral("2"));
        EXPECT_EQ(book.MSFlexGrid1->TextMatrix(2, 1), QStringLiteral("已核对"));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 个性化设置 WHERE 员工编号 = 'E03'")), 1);

    // The desk: its "编 辑" link opens the book modally; after it closes the
    // combo holds the user's phrases, and choosing one appends it to the
    // opinion.
    Frm报销审批处理 w;
    EXPECT_EQ(w.Combo1->count(), 2);
    dialogs.onExec = [&](QDialog *dlg) {
        auto *book = dynamic_cast<frm常用审批用语设置 *>(dlg);
        if (!book)
            return int(QDialog::Rejected);
        book->Command1->click();
        book->Text1->setPlainText(QStringLiteral("情况属实"));
        book->Command2->click();
        return int(QDialog::Accepted);
    };
    Q_EMIT w.Label3->linkActivated(QStringLiteral("#"));
    QStringList combo;
    for (int i = 0; i < w.Combo1->count(); ++i)
        combo << w.Combo1->itemText(i);
    EXPECT_EQ(combo, mine());
    ASSERT_EQ(combo.size(), 3);
    w.Text5->setPlainText(QStringLiteral("经核："));
    Q_EMIT w.Combo1->activated(2);
    EXPECT_EQ(w.Text5->toPlainText(), QStringLiteral("经核：情况属实"));
}

} // namespace

namespace {

// The demo database lets the demo logins walk the road: 1004 approves the
// repair, 1016 approves it twice (his post and the delegated one), 1015 pays
// it on the online-banking panel, and 1022, who wrote it, sees it paid;
// 1016 finishes the allocation claim.
TEST(DemoRoad, TheDemoLoginsWalkTheClaimRoad)
{
    // The demo company, as the program's clock dates it.
    testsupport::TestDatabase tdb{testsupport::DemoData()};
    const db::Db d = tdb.db();
    RegisterApprovalScreens();
    ScriptedDialogs dialogs;
    auto login = [](const char *no, const char *name, const char *dept, const char *post) {
        SessionEmployeeNo = QString::fromUtf8(no);
        SessionEmployeeName = QString::fromUtf8(name);
        SessionDeptNo = QString::fromUtf8(dept);
        SessionPostNo = QString::fromUtf8(post);
    };
    auto approveRow = [&](Frm报销审批处理 &w, const QString &summaryPart) {
        int row = 0;
        for (int r = 1; r < w.MSFlexGrid2->Rows(); ++r)
            if (w.MSFlexGrid2->RowHeight(r) > 0 && w.MSFlexGrid2->TextMatrix(r, 9).contains(summaryPart))
                row = r;
        if (row == 0)
            return false;
        w.MSFlexGrid2->setRow(row);
        Q_EMIT w.MSFlexGrid2->Click(row, 12);
        w.clickLink(55);
        dialogs.answers << ui::vbYes;
        w.Command3->click();
        return w.MSFlexGrid2->RowHeight(row) == 0;
    };
    const QString pump = QStringLiteral("消防泵");
    const auto generated = [&] {
        return d.scalar(QStringLiteral("SELECT count(*) FROM 报销单表 WHERE 报销单类型 = '分摊自动生成'")).toInt();
    };
    const int generatedBefore = generated();
    login("1004", "陈志强", "1008", "P021");
    {
        Frm报销审批处理 w;
        w.activateDesk();
        ASSERT_TRUE(approveRow(w, pump));
    }
    login("1016", "马俊", "1003", "P009");
    {
        Frm报销审批处理 w;
        w.activateDesk();
        EXPECT_GE(w.MSFlexGrid2->Rows(), 5); // supplies, one-matter, contract, allocation, repair
        ASSERT_TRUE(approveRow(w, pump));
        w.clickLink(50);
        ASSERT_TRUE(approveRow(w, pump));
        EXPECT_TRUE(w.Label1[65]->text().contains(QStringLiteral("财务部经理")));
        ASSERT_TRUE(approveRow(w, QStringLiteral("办公软件")));
    }
    EXPECT_EQ(generated(), generatedBefore + 3);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 状态 FROM 分摊单表 WHERE 分摊单编号 = 'FT-0001'")).toString(),
              QStringLiteral("审核通过"));

    login("1015", "张婷", "1003", "P011");
    platform::RegisterDialog(VoucherPrintDialog, [] { return new QDialog; });
    dialogs.onExec = [](QDialog *) { return int(QDialog::Accepted); };
    frm报销支付确认 pay;
    pay.Check1->setChecked(true);
    pay.refresh();
    auto &online = pay.panels[2];
    int row = 0;
    for (int r = 1; r < online.grid->Rows(); ++r)
        if (online.grid->TextMatrix(r, 4).contains(pump))
            row = r;
    ASSERT_GT(row, 0);
    const qint64 id = online.grid->TextMatrix(row, online.grid->Cols() - 1).toLongLong();
    pay.gridClick(2, row, 2);
    dialogs.answers << ui::vbYes;
    online.voucherButton->click();
    pay.gridClick(2, row, 1);
    online.confirmButton->click();
    EXPECT_TRUE(online.confirmButton->property("Tag").toString().startsWith(QStringLiteral("网上银行-")));
    EXPECT_FALSE(d.scalar(QStringLiteral("SELECT 财务支付确认日期 FROM 报销单表 WHERE 报销单ID = ?"), {id}).isNull());
    // 报销单填报's 已支付 list then holds it for the service centre's 1022
    // (唐明, who wrote it), with or without the special-audit right, and
    // not for the office clerk 1012, whose widest scope is without it.
    const auto listedPaid = [&](const char *no, const char *dept, bool specialAudit) {
        const QStringList scope = expenses::ClaimDeptScope(d, QString::fromUtf8(dept), QString::fromUtf8(no), specialAudit);
        for (const expenses::ClaimListEntry &e : expenses::ReadStateList(d, expenses::ClaimState::Paid, scope))
            if (e.claimId == id)
                return true;
        return false;
    };
    EXPECT_TRUE(listedPaid("1022", "100801", false));
    EXPECT_TRUE(listedPaid("1022", "100801", true));
    EXPECT_FALSE(listedPaid("1012", "1002", false));
    // The demo cash panel shows the numbered claim and the one dated after
    // today only when the cut-off allows it.
    EXPECT_GE(pay.panels[0].grid->Rows(), 3);
    platform::UnregisterDialog(VoucherPrintDialog);
}

} // namespace

namespace {

// The query window as a finance user (whose department holds the right) and
// as an office clerk (own department only).
TEST(DemoQuery, WithAndWithoutTheRight)
{
    // The demo company, as the program's clock dates it.
    testsupport::TestDatabase tdb{testsupport::DemoData()};
    const db::Db d = tdb.db();
    ScriptedDialogs dialogs;
    SessionEmployeeNo = QStringLiteral("1016");
    SessionDeptNo = QStringLiteral("1003");
    SessionDeptName = QStringLiteral("财务部");
    SessionPostNo = QStringLiteral("P009");
    {
        Frm报销审批查询 w;
        EXPECT_TRUE(w.Command2->isEnabled());
        EXPECT_EQ(w.ListView1->topLevelItemCount(), 0);
        w.Combo1->setCurrentText(QStringLiteral("全部"));
        w.Combo2->setCurrentText(QStringLiteral("全部"));
        w.chooseDepartment(QStringLiteral("1002"), QStringLiteral("1002 行政人事部"));
        ASSERT_GT(w.ListView1->topLevelItemCount(), 5);
        EXPECT_EQ(w.ListView1->topLevelItem(0)->text(2), QStringLiteral("行政人事部"));
        EXPECT_FALSE(w.MSFlexGrid2->TextMatrix(1, 1).isEmpty());
        EXPECT_GE(w.MSFlexGrid1->Rows(), 2);
        QStringList words;
        for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i)
            words << w.ListView1->topLevelItem(i)->text(7);
        for (const char *word : {"未审核", "审核中", "审核通过", "审核未通过"})
            EXPECT_TRUE(words.contains(QString::fromUtf8(word))) << word;
    }
    SessionEmployeeNo = QStringLiteral("1012");
    SessionDeptNo = QStringLiteral("1002");
    SessionDeptName = QStringLiteral("行政人事部");
    SessionPostNo = QStringLiteral("P006");
    {
        Frm报销审批查询 w;
        EXPECT_FALSE(w.Command2->isEnabled());
        EXPECT_EQ(w.Text5->property("Tag").toString(), QStringLiteral("1002"));
        w.Combo1->setCurrentText(QStringLiteral("全部"));
        w.Combo2->setCurrentText(QStringLiteral("全部"));
        w.Command3->click();
        EXPECT_GT(w.ListView1->topLevelItemCount(), 5);
    }
}

} // namespace

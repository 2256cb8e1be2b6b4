// A save pressed after the database went out of reach (PostgreSQL: the
// server takes no session; SQLite: the database file moved away) says
// "数据库连接已断开，本次修改没有保存。" in one box, although what fails first
// is a read before its transaction (the server's clock, the row it checks),
// and writes nothing; once the database is back the same save goes through.
//
// One row a save-like button, its window opened from the menu and brought
// to the record the button writes while the database is within reach. A
// button that reads (a list read again, a window opened from it) says
// "数据库连接已断开" once for its click, and nothing more.
#include "grid_rows.h"
#include "lost_connection_fixture.h"

#include "app/areascreens.h"
#include "platform/dialogregistry.h"
#include "contracts/payments/ui/payment_window.h"
#include "contracts/ui/countersign_window.h"
#include "evaluation/rounds/round_demo.h"
#include "evaluation/rounds/ui/scoring_window.h"
#include "expenses/ui/claim_window.h"
#include "attendance/ui/planner_window.h"
#include "budgets/ui/adjust_windows.h"
#include "budgets/ui/plan_windows.h"
#include "documents/desk/desk_window.h"
#include "evaluation/ui/scheme_hub.h"
#include "expenses/allocation/ui/allocation_window.h"
#include "expenses/approval/ui/desk_window.h"
#include "expenses/approval/ui/payment_window.h"
#include "evaluation/objective/objective_demo.h"
#include "evaluation/objective/ui/collection_window.h"
#include "files/ui/company_file_windows.h"
#include "signreports/approval/ui/approval_window.h"
#include "worklogs/ui/review_window.h"
#include "worklogs/ui/writer_window.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

// Rows of saves() are run one after another by the single test below, against one database that is
// not reset between them. What an early row writes is therefore still there when a later row opens
// its window, which makes the order of the rows part of the test.
class SaveOutOfReach : public testsupport::LostConnectionWindowTest {
protected:
    void registerScreens() override { app::RegisterAreaScreens(); }

    // Filled by position in saves(), so the order of these fields must stay as it is. The last
    // field has a default, and the rows that read are the ones that spell it out as false.
    struct Save {
        const char *name; // window and button
        const char *job;  // the demo user who presses it
        const char *post; // their post, where they hold several ("" the first)
        // Opens the window from the menu and brings it to the record the
        // button writes (within reach); the window.
        std::function<QWidget *()> reach;
        // Presses the button, the questions on the way answered Yes.
        std::function<void(QWidget *)> press;
        // What a user reads once the same save went through (a part of its
        // last box), empty where the save says nothing.
        QString done;
        // It writes (else it reads: nothing is written when it goes through).
        bool writes = true;
    };

    // The result is null both when the menu item opens nothing and when it opens a window of
    // another class. The check here does not stop the caller, so a caller must test the pointer
    // before touching the window; passing the null on makes the test's own assertion end the run.
    template <class W>
    W *fromMenu(const char *item)
    {
        auto *w = dynamic_cast<W *>(session.open(QString::fromUtf8(item)));
        EXPECT_TRUE(w) << item;
        return w;
    }

    QList<Save> saves();

    // The boxes of a press but its questions (asked before anything is read).
    QStringList boxesButQuestions() const
    {
        // A box counts as a question when its buttons are exactly Yes and No. A box with another
        // set of buttons stays in the list, in the order shown, and would fail the comparison with
        // a single sentence.
        QStringList boxes;
        for (const ui::Message &m : dialogs.messages)
            if (m.buttons() != ui::vbYesNo)
                boxes << m.text;
        return boxes;
    }
};

// The functions stored in the rows run after this one has returned, so they hold the local strings
// and helpers by copy. Capturing a local by reference here would leave it dangling.
QList<SaveOutOfReach::Save> SaveOutOfReach::saves()
{
    using documents::desk::DeskList;
    using documents::desk::frmXZTavrin;
    using evaluation::gui::Frm考评体系设置;
    using expenses::allocation::gui::frm费用分摊;
    using expenses::approval::gui::Frm报销审批处理;
    using expenses::approval::gui::frm报销支付确认;
    using worklogs::gui::Frm小区经理日志;
    // Each row's save goes through in the end: a row that decides or takes
    // away a record comes after the rows that save it.
    // The desk at the demo's document waiting for 1012's decision.
    auto deskAtApproval = [this]() -> QWidget * {
        auto *desk = fromMenu<frmXZTavrin>("办公");
        if (!desk)
            return nullptr;
        // The handlers are called directly with a label's index, in the order a user would click:
        // the list first, then the document in it, then the approval page where the opinion is
        // typed.
        desk->Label1_Click(24); // 待审批
        const int row = testsupport::RowWithText(desk->grid(DeskList::Approvals), QStringLiteral("关于采购办公设备的请示"));
        EXPECT_GT(row, 0);
        desk->gridDoubleClick(DeskList::Approvals, row, 3);
        desk->Label1_Click(53); // 审批
        desk->text1()->setPlainText(QStringLiteral("同意采购"));
        return desk;
    };
    // 报销单审批 at the first claim waiting for the finance supervisor.
    auto approvalAtClaim = [this]() -> QWidget * {
        auto *a = fromMenu<Frm报销审批处理>("报销单审批");
        if (!a)
            return nullptr;
        // Takes the claim of the lowest step ID at P009 that has no approval date. The query runs
        // whenever a row reaches the window, not when the table is built, so the second row using
        // it follows whatever the first one left in the database.
        const QString claimNo = d.scalar(QStringLiteral("SELECT b.报销单编号 FROM 报销单审批 s JOIN 报销单表 b ON b.报销单ID = s.报销单ID"
                                                        " WHERE s.ID = (SELECT MIN(ID) FROM 报销单审批 WHERE 岗位代号 = 'P009'"
                                                        " AND 审批日期 IS NULL)")).toString();
        const int row = testsupport::RowWithText(a->MSFlexGrid2, claimNo);
        EXPECT_GT(row, 0) << claimNo.toStdString();
        // Emitting the signal by hand moves nothing in the grid, so the current row is set first
        // for a handler that reads it from the grid.
        a->MSFlexGrid2->setRow(row);
        Q_EMIT a->MSFlexGrid2->Click(row, 12);
        a->clickLink(55); // 审批
        a->Text5->setPlainText(QStringLiteral("同意报销"));
        return a;
    };
    // Read once, while the table is being built and before any button is pressed. The claim must
    // have neither a 报批日期 nor a 作废日期.
    const QString claim = d.scalar(QStringLiteral("SELECT 报销单编号 FROM 报销单表 WHERE CzyDH = '1012' AND 报批日期 IS NULL"
                                                  " AND 作废日期 IS NULL AND 报销费用类别 = '办公费'")).toString();
    const QString round = QString::fromUtf8(evaluation::rounds::DemoRoundName);
    // The budget approvals at the first plan or adjustment their list holds.
    auto planAtFirst = [this]() -> QWidget * {
        auto *b = fromMenu<budgets::gui::frm预算计划审批>("预算计划审批");
        if (!b)
            return nullptr;
        EXPECT_GT(b->List1->count(), 0);
        // The opinion is typed after the plan is selected, so that nothing the selection loads can
        // replace it.
        b->selectPlan(0);
        b->Text1->setPlainText(QStringLiteral("请压缩办公费"));
        return b;
    };
    auto adjustmentAtFirst = [this]() -> QWidget * {
        auto *b = fromMenu<budgets::gui::frm预算调整单审批>("预算调整审批");
        if (!b)
            return nullptr;
        EXPECT_GT(b->List1->count(), 0);
        // An empty list has no item 0, and the signal below would hand a null item to its
        // handlers. The failure is already recorded by the check above, so the window is returned
        // as it is.
        if (b->List1->count() == 0)
            return b;
        // Changing the current row from code does not raise itemClicked, which Qt sends for a
        // mouse click, so the signal is emitted separately.
        b->List1->setCurrentRow(0);
        Q_EMIT b->List1->itemClicked(b->List1->item(0));
        b->Text1->setPlainText(QStringLiteral("调整依据不足"));
        return b;
    };
    // 工作日志阅处 at the first log of its worklist.
    auto reviewAtFirst = [this]() -> QWidget * {
        auto *r = fromMenu<worklogs::gui::Frm经理日志>("工作日志阅处");
        if (!r)
            return nullptr;
        // Row 0 is not a log, so at least two rows are needed before row 1 can be clicked.
        EXPECT_GT(r->RenYuanGrid->Rows(), 1);
        r->clickRow(1);
        r->Text1->setPlainText(QStringLiteral("道闸尽快修复"));
        return r;
    };
    // The opinion is a parameter because the two rows differ in it: the refusal gives a reason,
    // the agreement leaves the box empty. Each row wraps this helper in a lambda that supplies the
    // text.
    auto reportAtP021 = [this](const QString &opinion) -> QWidget * {
        auto *a = fromMenu<signreports::gui::frmQVT签报审批>("签报审批");
        if (!a)
            return nullptr;
        // Looked up anew at each reach. Once a decision has dated the P021 step of one report, the
        // query passes over that step and the next row gets the lowest number still undated.
        const QString number = d.scalar(QStringLiteral("SELECT MIN(r.文号字) FROM 签报情况表 r JOIN 签报流转情况表 s"
                                                       " ON s.签报文号 = r.文号字 WHERE s.岗位编号 = 'P021' AND s.日期 IS NULL")).toString();
        QTreeWidgetItem *node = nullptr;
        // Reports are the second level of the tree. The space added to the number keeps it from
        // matching a longer one: a number ending in 1 is not taken for one ending in 10. Both
        // loops stop as soon as a node is found.
        for (int i = 0; i < a->TreeView1->topLevelItemCount() && !node; ++i)
            for (int j = 0; j < a->TreeView1->topLevelItem(i)->childCount() && !node; ++j)
                if (a->TreeView1->topLevelItem(i)->child(j)->text(0).startsWith(number + QLatin1Char(' ')))
                    node = a->TreeView1->topLevelItem(i)->child(j);
        EXPECT_TRUE(node) << number.toStdString();
        if (!node)
            return nullptr;
        // A real mouse click follows, and it needs a place on the screen. An item under a
        // collapsed parent has no visible rectangle, so the parent is expanded, the item scrolled
        // into view and the pending layout events handled first.
        node->parent()->setExpanded(true);
        a->TreeView1->scrollToItem(node);
        QApplication::processEvents();
        QTest::mouseClick(a->TreeView1->viewport(), Qt::LeftButton, {}, a->TreeView1->visualItemRect(node).center());
        a->Text8->setPlainText(opinion);
        return a;
    };
    auto companyFileAtFirst = [this]() -> QWidget * {
        auto *f = fromMenu<files::gui::Frm公司文件上传>("公司文件上传");
        if (!f)
            return nullptr;
        // The list is queried before a row is chosen, so the row that deletes works on the list as
        // it stands after the row that edits.
        f->comLook->click(); // 查询
        EXPECT_GT(f->MSFlexGrid1->Rows(), 1);
        f->MSFlexGrid1->setRow(1);
        Q_EMIT f->MSFlexGrid1->Click(1, 1);
        return f;
    };
    // The static casts in the press functions rely on the reach function of the same row, which
    // has already checked the window's class. A row that pairs one window's reach with another
    // window's press would be undefined behaviour.
    return {
        {"工作日志, 存盘", "1012", "",
         [this]() -> QWidget * {
             auto *log = fromMenu<Frm小区经理日志>("工作日志");
             if (log)
                 log->Text3->setPlainText(QStringLiteral("巡查完毕，无异常。"));
             return log;
         },
         [](QWidget *w) { static_cast<Frm小区经理日志 *>(w)->Command3->click(); }, QStringLiteral("工作日志已经保存！")},

        {"工作日志阅处, 保存审批意见", "1004", "P021", reviewAtFirst,
         [](QWidget *w) { static_cast<worklogs::gui::Frm经理日志 *>(w)->Command6->click(); },
         QStringLiteral("保存阅处意见完成！")},
        {"工作日志阅处, 同意", "1004", "P021", reviewAtFirst,
         [](QWidget *w) { static_cast<worklogs::gui::Frm经理日志 *>(w)->Command1->click(); }, QString()},

        {"办公, 保存意见", "1012", "", deskAtApproval,
         [](QWidget *w) { static_cast<frmXZTavrin *>(w)->Label1_Click(80); }, QString()},
        {"办公, 同意", "1012", "", deskAtApproval, [](QWidget *w) { static_cast<frmXZTavrin *>(w)->Label1_Click(79); },
         QString()},

        {"报销单审批, 保存审批意见", "1016", "P009", approvalAtClaim,
         [](QWidget *w) { static_cast<Frm报销审批处理 *>(w)->Command2->click(); }, QStringLiteral("数据已保存！")},
        {"报销单审批, 同意", "1016", "P009", approvalAtClaim,
         [](QWidget *w) { static_cast<Frm报销审批处理 *>(w)->Command3->click(); }, QString()},

        {"设置考评体系, 保存考评项目", "1003", "", [this]() -> QWidget * { return hubAtItem(); },
         [](QWidget *w) {
             auto *hub = static_cast<Frm考评体系设置 *>(w);
             // Set as part of the press, not of the reach, so the second press sends the same text
             // whatever the field holds after the first one failed.
             hub->Text1[4]->setText(QStringLiteral("按季度回访统计"));
             hub->Cmd_Save->click();
         },
         QString()},
        {"设置考评体系, 删除考评项目", "1003", "", [this]() -> QWidget * { return hubAtItem(); },
         [](QWidget *w) { static_cast<Frm考评体系设置 *>(w)->Command7->click(); }, QString()},

        {"报销单填报, 保存", "1012", "",
         [this, claim]() -> QWidget * {
             auto *c = fromMenu<expenses::gui::frm报销单处理>("报销单填报");
             if (!c)
                 return nullptr;
             const int row = testsupport::RowWithText(c->MSFlexGrid1, claim);
             EXPECT_GT(row, 0);
             // The claim is opened by a double click on its row, which must come before the save
             // is pressed, since the press itself chooses no claim.
             Q_EMIT c->MSFlexGrid1->DblClick(row, 1);
             return c;
         },
         [](QWidget *w) { static_cast<expenses::gui::frm报销单处理 *>(w)->Label1[32]->click(); },
         QStringLiteral("报销单保存成功！")},

        {"合同会签, 保存审批意见", "1004", "",
         [this]() -> QWidget * {
             auto *c = fromMenu<contracts::gui::Frm合同会签>("合同会签");
             if (!c)
                 return nullptr;
             QTreeWidgetItem *n = c->node(QStringLiteral("HHT-2025-001"));
             EXPECT_TRUE(n);
             if (!n)
                 return nullptr;
             // Making the node current from code is not a click, so the click handler is called as
             // well; the opinion is typed after it.
             c->TreeView1->setCurrentItem(n);
             c->TreeView1_NodeClick(n);
             c->Text1_10->setPlainText(QStringLiteral("请补充维保记录"));
             return c;
         },
         [](QWidget *w) { static_cast<contracts::gui::Frm合同会签 *>(w)->Command3->click(); },
         QStringLiteral("意见保存操作完成！")},

        {"考评数据输入, 保存", "1012", "",
         [this, round]() -> QWidget * {
             auto *s = fromMenu<evaluation::rounds::gui::frm考评数据输入>("考评数据输入");
             if (!s)
                 return nullptr;
             int row = -1;
             // The row must match both the round's name and the code 100802, as either alone could
             // fit several rows. The search starts below row 0, and row stays at -1 when nothing
             // matches, which the check after the loop reports.
             for (int r = 1; r < s->MS1->Rows() && row < 0; ++r)
                 if (s->MS1->TextMatrix(r, 1) == round && s->MS1->TextMatrix(r, 4) == QStringLiteral("100802"))
                     row = r;
             EXPECT_GT(row, 0);
             s->MS1->setRow(row);
             Q_EMIT s->MS1->Click(row, 2);
             // Confirms that the click loaded a sheet while the database was within reach; without
             // one the press would have nothing to save.
             EXPECT_GT(s->loadedSheet(), 0);
             return s;
         },
         [](QWidget *w) { static_cast<evaluation::rounds::gui::frm考评数据输入 *>(w)->Command3->click(); }, QString()},

        {"报销支付确认, 支付确认", "1015", "",
         [this]() -> QWidget * {
             auto *pay = fromMenu<frm报销支付确认>("报销支付确认");
             if (!pay)
                 return nullptr;
             // The department box is ticked before the refresh, so the list that is read covers
             // all departments and can hold the claim looked for next.
             pay->Check1->click();    // 全部部门
             pay->Command12->click(); // 刷新
             const int row = testsupport::RowWithText(pay->panels[0].grid, QStringLiteral("2026-1002-000016"));
             EXPECT_GT(row, 0);
             // Panel 0 is the one searched above and the one whose confirm button is pressed, so
             // the three must change together.
             pay->gridClick(0, row, 1); // 支付 tick
             return pay;
         },
         [](QWidget *w) { static_cast<frm报销支付确认 *>(w)->panels[0].confirmButton->click(); },
         QStringLiteral("支付确认完成")},

        {"费用分摊, 保存", "1014", "",
         [this]() -> QWidget * {
             auto *a = fromMenu<frm费用分摊>("费用分摊");
             if (!a)
                 return nullptr;
             // Picks a sheet that is still 未提交 and not voided. The new text entered below gives
             // the save something to write.
             const QString sheet = d.scalar(QStringLiteral("SELECT 分摊单编号 FROM 分摊单表 WHERE 状态 = '未提交'"
                                                           " AND 作废日期 IS NULL")).toString();
             const int row = testsupport::RowWithText(a->MSFlexGrid5, sheet);
             EXPECT_GT(row, 0);
             a->MSFlexGrid5->setRow(row);
             Q_EMIT a->MSFlexGrid5->DblClick(row, 1);
             a->Text7->setText(QStringLiteral("办公用品分摊"));
             return a;
         },
         [](QWidget *w) { static_cast<frm费用分摊 *>(w)->Command2->click(); }, QStringLiteral("费用分摊单保存成功！")},

        {"预算计划审批, 保存审批意见", "1004", "P021", planAtFirst,
         [](QWidget *w) { static_cast<budgets::gui::frm预算计划审批 *>(w)->Command6->click(); },
         QStringLiteral("数据已保存！")},
        {"预算计划审批, 同意", "1004", "P021", planAtFirst,
         [](QWidget *w) { static_cast<budgets::gui::frm预算计划审批 *>(w)->Command1->click(); }, QString()},

        {"预算调整审批, 保存审批意见", "1004", "P021", adjustmentAtFirst,
         [](QWidget *w) { static_cast<budgets::gui::frm预算调整单审批 *>(w)->Command6->click(); },
         QStringLiteral("审批意见已保存!")},
        {"预算调整审批, 同意", "1004", "P021", adjustmentAtFirst,
         [](QWidget *w) { static_cast<budgets::gui::frm预算调整单审批 *>(w)->Command1->click(); }, QString()},

        {"合同付款处理, 确定", "1021", "",
         []() -> QWidget * {
             // Opened through the screen registry and not from the menu, because the window is
             // given a contract number and a subject code to start from. The class check that
             // fromMenu makes is therefore repeated here.
             auto *p = dynamic_cast<contracts::payments::gui::frm合同付款处理 *>(platform::ShowRegisteredWindow(
                 contracts::payments::gui::PaymentWindowName,
                 {{QStringLiteral("合同编号"), QStringLiteral("HT-2025-001")}, {QStringLiteral("科目代号"), QStringLiteral("660201")}}));
             EXPECT_TRUE(p);
             if (p)
                 p->Text4->setText(QStringLiteral("FP-2026-118")); // the invoice, the due row ticked
             return p;
         },
         [](QWidget *w) { static_cast<contracts::payments::gui::frm合同付款处理 *>(w)->Command1->click(); }, QString()},

        {"客观数据采集, 保存数据", "1003", "",
         [this]() -> QWidget * {
             auto *c = fromMenu<evaluation::objective::gui::frm客观数据采集>("客观数据采集");
             if (!c)
                 return nullptr;
             int item = -1;
             // The entry is found by its code and the space after it, so a longer code that begins
             // the same way does not match.
             for (int i = 0; i < c->Combo1->count() && item < 0; ++i)
                 if (c->Combo1->itemText(i).startsWith(QStringLiteral("K-000001 ")))
                     item = i;
             EXPECT_GE(item, 0);
             c->Combo1->setCurrentIndex(item);
             // Selecting an index from code does not raise activated, which Qt keeps for a user's
             // choice, so it is emitted by hand.
             Q_EMIT c->Combo1->activated(item);
             const auto [start, end] = evaluation::objective::DemoPeriod();
             c->Text1->setText(start.toString(QStringLiteral("yyyy-MM-dd")));
             c->Text2->setText(end.toString(QStringLiteral("yyyy-MM-dd")));
             // Collecting is part of the reach, so its reads are done before the connection goes
             // and the press tests the save alone. The check that follows matters because clicking
             // a disabled button does nothing, and the test would then find no box at all.
             c->Command1->click(); // 开始采集
             EXPECT_TRUE(c->Command2->isEnabled());
             return c;
         },
         [](QWidget *w) { static_cast<evaluation::objective::gui::frm客观数据采集 *>(w)->Command2->click(); }, QString()},

        // 签报审批 at the first report waiting at P021.
        {"签报审批, 不同意", "1004", "P021", [reportAtP021]() -> QWidget * { return reportAtP021(QStringLiteral("请补充减免依据")); },
         [](QWidget *w) { static_cast<signreports::gui::frmQVT签报审批 *>(w)->Command2->click(); }, QString()},
        {"签报审批, 同意", "1004", "P021", [reportAtP021]() -> QWidget * { return reportAtP021(QString()); },
         [](QWidget *w) { static_cast<signreports::gui::frmQVT签报审批 *>(w)->Command1->click(); }, QString()},

        // 公司文件上传 at the first file its list holds.
        {"公司文件上传, 确定", "1003", "", [companyFileAtFirst]() -> QWidget * { return companyFileAtFirst(); },
         [](QWidget *w) {
             auto *f = static_cast<files::gui::Frm公司文件上传 *>(w);
             f->Text1[3]->setText(QStringLiteral("年度修订"));
             f->Command2->click();
         },
         QString()},
        {"公司文件上传, 删除", "1003", "", [companyFileAtFirst]() -> QWidget * { return companyFileAtFirst(); },
         [](QWidget *w) { static_cast<files::gui::Frm公司文件上传 *>(w)->Command3->click(); }, QStringLiteral("删除成功!")},

        // Buttons that read.
        {"留言板, ↻", "1012", "", [this]() -> QWidget * { return fromMenu<attendance::gui::frm留言板>("留言板"); },
         [](QWidget *w) { static_cast<attendance::gui::frm留言板 *>(w)->Picture6->click(); }, QString(), false},
        {"预算计划审批, 调阅已审批过的预算", "1004", "P021",
         [this]() -> QWidget * { return fromMenu<budgets::gui::frm预算计划审批>("预算计划审批"); },
         [](QWidget *w) { static_cast<budgets::gui::frm预算计划审批 *>(w)->Command3->click(); }, QString(), false},
    };
}

// Each row goes through the same cycle: log in, reach the record, fingerprint the tables, press
// with the database gone, press again with it back, and end the session. A failed ASSERT leaves
// the whole test, so the rows after it are not run, while a failed EXPECT lets the cycle continue.
TEST_F(SaveOutOfReach, ASaveWhoseFirstReadFindsTheConnectionLostSaysNothingOfItWasSaved)
{
    const QString notSaved = db::ConnectionLostText() + QStringLiteral("，本次修改没有保存。");
    for (const Save &save : saves()) {
        // A row that reads has nothing to lose, so it expects the bare connection text without the
        // clause about unsaved changes.
        const QString sentence = save.writes ? notSaved : db::ConnectionLostText();
        SCOPED_TRACE(save.name);
        ASSERT_TRUE(session.login(QString::fromUtf8(save.job), QStringLiteral("123456"), QString::fromUtf8(save.post)));
        QApplication::processEvents(); // the desk the login opens shows its lists first
        // A guarded pointer, because a press may close and delete its window. It then turns null,
        // and the assertion before the second press catches that instead of a stale pointer being
        // used.
        QPointer<QWidget> w = save.reach();
        ASSERT_TRUE(w);
        QApplication::processEvents();
        // Taken after the reach, so anything written while logging in or opening the record is not
        // counted against the press.
        const QMap<QString, QByteArray> before = testsupport::TableFingerprint(d);

        // Drops the boxes shown on the way to the record, so the count below belongs to the press.
        dialogs.clear();
        {
            // The database is away for as long as this object lives. The closing brace brings it
            // back, and the fingerprint after the block depends on that because it has to read the
            // tables.
            testsupport::LostDatabase gone(tdb, testsupport::Lost::Unreachable);
            dialogs.answers = {ui::vbYes, ui::vbYes, ui::vbYes};
            save.press(w);
            // Events handled in the first pass can queue further ones. The second pass lets those
            // run too, so a late extra box is seen before the boxes are counted.
            QApplication::processEvents();
            QApplication::processEvents();
            // The whole list is compared, so no box, a second box or extra words in the one box
            // would each fail.
            EXPECT_EQ(boxesButQuestions(), QStringList{sentence}) << "one box, the sentence alone";
            for (const ui::Message &m : dialogs.messages)
                if (m.buttons() != ui::vbYesNo) {
                    EXPECT_EQ(m.icon(), ui::Icon::Information);
                }
        }
        EXPECT_EQ(testsupport::ChangedTables(before, testsupport::TableFingerprint(d)), QStringList());
        // A transaction left open by the failed press would still be there when the save is tried
        // again.
        EXPECT_FALSE(db::main().inTransaction());

        // The database back, the same save goes through.
        ASSERT_TRUE(w);
        dialogs.clear();
        // Assigned afresh, not appended, so answers the first press did not use up cannot pile up.
        dialogs.answers = {ui::vbYes, ui::vbYes, ui::vbYes};
        save.press(w);
        QApplication::processEvents();
        EXPECT_FALSE(dialogs.texts().contains(sentence)) << dialogs.texts().join(u'|').toStdString();
        // Looked for as a part of the joined texts, so other boxes and surrounding words are
        // allowed here, unlike in the first press.
        if (!save.done.isEmpty()) {
            EXPECT_TRUE(dialogs.texts().join(u'|').contains(save.done)) << dialogs.texts().join(u'|').toStdString();
        }
        if (save.writes) {
            // Compared with the same fingerprint as before. The first press was shown to change no
            // table, so a difference here comes from the second one.
            EXPECT_NE(testsupport::ChangedTables(before, testsupport::TableFingerprint(d)), QStringList()) << "saved";
        }
        // The next row may need another user or post, so it starts from a new login.
        session.end();
    }
}

} // namespace

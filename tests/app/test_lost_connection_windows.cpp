// The windows that load lists and choices which their saves write back,
// opened as a user opens them (from the main window's menu, the drafting
// window from the 办公 desk) on the demo database just after the program's
// connection lost its database:
//
//   the session ended (PostgreSQL: the server ended it; SQLite: the
//   connection was closed): the window's first read runs again on a new
//   session, the window loads in full and says nothing; the stored record
//   opened and saved at once is stored as it was;
//   the database out of reach (PostgreSQL: the session ended and the server
//   takes no new one; SQLite: the database file moved away): one box,
//   "数据库连接已断开" alone, and the window does not stay open for editing
//   (closed, or open saying what it could not read), and nothing is written.
//
// Then every window of the menus (and the dialogs reached from them that
// write) opened out of reach, the database given back and its saves
// pressed, through lost_connection_fixture.h: nothing written in any table,
// and the windows that stay open read in full on their 刷新 or activation.
#include "demo_screen_fixture.h"
#include "grid_rows.h"
#include "lost_connection_fixture.h"
#include "lost_session.h"
#include "standin_web_engine.h"

#include "app/areascreens.h"
#include "budgets/ui/adjust_windows.h"
#include "budgets/ui/plan_windows.h"
#include "documents/archive/ui/archive_windows.h"
#include "documents/archive/ui/statistics_window.h"
#include "documents/paths/ui/public_paths_window.h"
#include "expenses/approval/ui/payment_window.h"
#include "expenses/approval/ui/phrase_book.h"
#include "expenses/attachments/attachment_window.h"
#include "expenses/attachments/text_raster.h"
#include "expenses/approval/ui/query_window.h"
#include "files/ui/company_file_windows.h"
#include "contracts/ui/countersign_window.h"
#include "documents/core/body.h"
#include "documents/desk/desk_window.h"
#include "documents/drafting/ui/drafting_window.h"
#include "evaluation/rounds/round_demo.h"
#include "evaluation/rounds/ui/scoring_window.h"
#include "expenses/allocation/ui/allocation_window.h"
#include "expenses/approval/ui/desk_window.h"
#include "expenses/ui/claim_window.h"
#include "signreports/drafting/ui/reduction_window.h"
#include "worklogs/ui/writer_window.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <functional>

namespace {

using testsupport::Lost;

class LostConnectionWindows : public testsupport::DemoScreenTest {
protected:
    void registerScreens() override { app::RegisterAreaScreens(); }

    // One window of the table.
    struct Window {
        const char *name;
        const char *job;  // the demo user who opens it
        const char *post; // their post, where they hold several
        // Stored data the record is given first (an opinion to keep).
        std::function<void()> prepare;
        // The user's way up to the action that opens the window.
        std::function<void()> reach;
        // That action.
        std::function<void()> open;
        // Opens the stored record in the window and presses its save.
        std::function<void(QWidget *)> openRecordAndSave;
        // Whether a widget is this window.
        std::function<bool(const QWidget *)> is;
        // The stored record's rows, as the save would write them.
        QList<db::Statement> stored;
        // The message of a save that went through (empty: none).
        QString saved;
    };

    template <class W>
    static std::function<bool(const QWidget *)> kind()
    {
        return [](const QWidget *w) { return dynamic_cast<const W *>(w) != nullptr; };
    }

    // The menu item's action; the window is found among the main window's
    // (the desk the login opens may come in front of it).
    std::function<void()> fromMenu(const char *item)
    {
        return [this, item] { session.open(QString::fromUtf8(item)); };
    }

    // The open window of the table's row, or nullptr.
    QWidget *shown(const Window &window) const
    {
        for (QMdiSubWindow *sub : session.mdi()->subWindowList())
            if (window.is(sub->widget()) && sub->isVisible())
                return sub->widget();
        return nullptr;
    }

    // A user's click on a grid cell.
    static void clickCell(platform::FlexGrid *grid, int row, int col)
    {
        grid->setTopRow(row);
        const QRect cell = grid->cellRectPixels(row, col);
        ASSERT_FALSE(cell.isNull()) << row << "," << col;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->mapFrom(grid, cell.center()));
    }

    static void clickNode(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        ASSERT_TRUE(item);
        for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
            p->setExpanded(true);
        tree->scrollToItem(item);
        QApplication::processEvents();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }

    // Every row the statements read, each as its values' text.
    QStringList storedRows(const QList<db::Statement> &statements)
    {
        QStringList rows;
        for (const db::Statement &s : statements)
            d.forEach(s.sql, s.params, [&](const db::Row &r) {
                QStringList cells;
                for (int c = 0; c < r.count(); ++c)
                    cells << (r.value(c).isNull() ? QStringLiteral("NULL") : r.str(r.columnName(c)));
                rows << cells.join(QLatin1Char('|'));
            });
        return rows;
    }

    QString text(const QString &sql, const db::Params &params = {}) { return d.scalar(sql, params).toString(); }

    QList<Window> windows();
    // Opens the window after the connection was lost, then its stored record
    // and its save, as the table says.
    void run(const Window &window, Lost lost);

    // The draft 办公 opens in the drafting window, and the body its page
    // gives back.
    const QString draftTitle = QStringLiteral("关于办公区域节能降耗的函（草稿）");
    QPointer<documents::desk::frmXZTavrin> desk;
};

QList<LostConnectionWindows::Window> LostConnectionWindows::windows()
{
    using documents::desk::DeskList;
    const QString sheet = text(QStringLiteral("SELECT 分摊单编号 FROM 分摊单表 WHERE 状态 = '未提交' AND 作废日期 IS NULL"));
    const QString claim = text(QStringLiteral("SELECT 报销单编号 FROM 报销单表 WHERE CzyDH = '1012' AND 报批日期 IS NULL"
                                              " AND 作废日期 IS NULL AND 报销费用类别 = '办公费'"));
    // A step waiting for the finance supervisor.
    const qint64 step = d.scalar(QStringLiteral("SELECT MIN(ID) FROM 报销单审批 WHERE 岗位代号 = 'P009' AND 审批日期 IS NULL"))
                            .toLongLong();
    const QString stepClaim = text(QStringLiteral("SELECT b.报销单编号 FROM 报销单审批 s JOIN 报销单表 b ON b.报销单ID = s.报销单ID"
                                                  " WHERE s.ID = ?"), {step});
    const qint64 reduction = d.scalar(QStringLiteral("SELECT MIN(ID) FROM 签报情况表 WHERE 签报类型 = '减免签报' AND 作废 = 0"
                                                     " AND 提交日期 IS NULL AND 签报性质 IS NOT NULL")).toLongLong();
    const QString reductionNo = text(QStringLiteral("SELECT 文号字 FROM 签报情况表 WHERE ID = ?"), {reduction});
    const QString round = QString::fromUtf8(evaluation::rounds::DemoRoundName);
    const qint64 scoreSheet = d.scalar(QStringLiteral("SELECT 考评表ID FROM 考评表索引 WHERE 考评表名称 = ? AND 考评对象编号 = '100802'"),
                                       {round}).toLongLong();

    return {
        {"费用分摊", "1014", "", {}, {}, fromMenu("费用分摊"),
         [sheet](QWidget *w) {
             auto *a = static_cast<expenses::allocation::gui::frm费用分摊 *>(w);
             const int row = testsupport::RowWithText(a->MSFlexGrid5, sheet);
             ASSERT_GT(row, 0);
             a->MSFlexGrid5->setRow(row);
             Q_EMIT a->MSFlexGrid5->DblClick(row, 1);
             ASSERT_EQ(a->Label3->text(), sheet);
             a->Command2->click(); // 保存
         },
         kind<expenses::allocation::gui::frm费用分摊>(),
         {{QStringLiteral("SELECT 分摊方式, 分摊类型, 分摊费用类别, 付款方式, 对方单位名称, 分摊部门, 报销人, 对应科目, 附件类型, 金额,"
                          " 税额, 分摊说明, 分摊摘要, 应税科目 FROM 分摊单表 WHERE 分摊单编号 = ?"),
           {sheet}},
          {QStringLiteral("SELECT 部门编号, 分摊比例, 分摊金额, 分摊税额 FROM 分摊单明细表 WHERE 分摊单编号 = ? ORDER BY 部门编号"),
           {sheet}}},
         QStringLiteral("费用分摊单保存成功！")},

        {"报销单填报", "1012", "", {}, {}, fromMenu("报销单填报"),
         [claim](QWidget *w) {
             auto *c = static_cast<expenses::gui::frm报销单处理 *>(w);
             const int row = testsupport::RowWithText(c->MSFlexGrid1, claim);
             ASSERT_GT(row, 0);
             Q_EMIT c->MSFlexGrid1->DblClick(row, 1);
             ASSERT_EQ(c->Text5[0]->text(), claim);
             c->Label1[32]->click(); // 保存
         },
         kind<expenses::gui::frm报销单处理>(),
         {{QStringLiteral("SELECT 部门代号, 部门类别编号, 报销类型, 报销费用类别, 付款方式, 发卡银行, 银行卡号, 对方单位名称, 报销人,"
                          " 金额 FROM 报销单表 WHERE 报销单编号 = ?"),
           {claim}},
          {QStringLiteral("SELECT 科目代号, 摘要, 金额, 税额 FROM 报销单明细 WHERE 报销单ID = (SELECT 报销单ID FROM 报销单表"
                          " WHERE 报销单编号 = ?) ORDER BY 科目代号, 摘要"),
           {claim}}},
         QStringLiteral("报销单保存成功！")},

        {"报销单审批", "1016", "P009",
         [this, step] {
             d.exec(QStringLiteral("UPDATE 报销单审批 SET 审批意见 = ? WHERE ID = ?"), {QStringLiteral("请附采购比价单"), step});
         },
         {}, fromMenu("报销单审批"),
         [stepClaim](QWidget *w) {
             auto *a = static_cast<expenses::approval::gui::Frm报销审批处理 *>(w);
             const int row = testsupport::RowWithText(a->MSFlexGrid2, stepClaim);
             ASSERT_GT(row, 0);
             a->MSFlexGrid2->setRow(row);
             Q_EMIT a->MSFlexGrid2->Click(row, 12);
             a->clickLink(55); // 审批
             ASSERT_FALSE(a->Text5->toPlainText().isEmpty()) << "the opinion written before";
             a->Command2->click(); // 保存审批意见
         },
         kind<expenses::approval::gui::Frm报销审批处理>(),
         {{QStringLiteral("SELECT 审批意见, 同意, 审批日期, 审批人 FROM 报销单审批 WHERE ID = ?"), {step}}},
         QStringLiteral("数据已保存！")},

        {"办公 → 草稿箱 → 拟稿", "1012", "",
         [this] {
             // Numbered (a save writes the draft's own row), with a planned path.
             const qint64 id = d.scalar(QStringLiteral("SELECT UniqueID FROM XZ文件记录 WHERE 文件标题 = ?"), {draftTitle}).toLongLong();
             d.exec(QStringLiteral("UPDATE XZ文件记录 SET 编号 = ? WHERE UniqueID = ?"), {QStringLiteral("函行政2025-0099"), id});
             d.exec(QStringLiteral("DELETE FROM XZ文件流转路径 WHERE 文件ID = ?"), {id});
             d.exec(QStringLiteral("INSERT INTO XZ文件流转路径 (文件ID, 部门, 岗位, 顺序, 是否主送, 显示收件人, 部门主管审批)"
                                   " VALUES (?, '1002', 'P005', 1, 1, 0, 0)"),
                    {id});
         },
         [this] {
             desk = dynamic_cast<documents::desk::frmXZTavrin *>(session.open(QStringLiteral("办公")));
             ASSERT_TRUE(desk);
             desk->Label1_Click(32); // 草稿箱
         },
         [this] {
             const int row = desk ? testsupport::RowWithText(desk->grid(DeskList::Drafts), draftTitle) : -1;
             ASSERT_GT(row, 0);
             desk->gridDoubleClick(DeskList::Drafts, row, 3);
         },
         [this](QWidget *w) {
             auto *draft = static_cast<documents::drafting::gui::frmXZ文件草稿箱New *>(w);
             ASSERT_EQ(draft->Text2[0]->text(), draftTitle);
             dialogs.answers = {ui::vbYes, ui::vbYes, ui::vbYes}; // any question on the way
             QTest::mouseClick(draft->Label4[1], Qt::LeftButton); // 保存草稿
         },
         kind<documents::drafting::gui::frmXZ文件草稿箱New>(),
         {{QStringLiteral("SELECT 编号, 文件类型, 审批文件, 文件标题, 模板类型, 部门, 岗位, 拟稿人, 到期日期, 紧急程度, 印章名称, 流转类型,"
                          " 允许修改, 收件岗位, 是否发送 FROM XZ文件记录 WHERE 文件标题 = ?"),
           {draftTitle}},
          {QStringLiteral("SELECT p.部门, p.岗位, p.是否主送 FROM XZ文件流转路径 p JOIN XZ文件记录 r ON r.UniqueID = p.文件ID"
                          " WHERE r.文件标题 = ? ORDER BY p.部门, p.岗位"),
           {draftTitle}}},
         QString()},

        {"减免签报", "1021", "", {}, {}, fromMenu("减免签报"),
         [reduction](QWidget *w) {
             auto *r = static_cast<signreports::gui::frmQVT减免签报 *>(w);
             clickNode(r->TreeView2, r->node(QStringLiteral("C%1").arg(reduction)));
             ASSERT_TRUE(r->Command1->isEnabled());
             QTest::mouseClick(r->Command1, Qt::LeftButton); // 确定
         },
         kind<signreports::gui::frmQVT减免签报>(),
         {{QStringLiteral("SELECT 文号字, 签报标题, 类型详细, 管理处, 签报事由, 签报性质, ZH_ID FROM 签报情况表 WHERE ID = ?"), {reduction}},
          {QStringLiteral("SELECT ZH_ID, 项目代号, 项目名称, 标准金额, OLD应收金额, 应收金额, 减免方式, 减免开始日期, 减免结束日期,"
                          " 减免金额 FROM 签报减免信息 WHERE 文号 = ? ORDER BY ID"),
           {reductionNo}}},
         QString()},

        {"合同会签", "1004", "",
         [this] {
             d.exec(QStringLiteral("UPDATE 合同流转信息表 SET 意见 = ? WHERE 合同编号 = 'HT-2025-001' AND 日期 IS NULL"),
                    {QStringLiteral("请补充维保记录")});
         },
         {}, fromMenu("合同会签"),
         [](QWidget *w) {
             auto *c = static_cast<contracts::gui::Frm合同会签 *>(w);
             QTreeWidgetItem *n = c->node(QStringLiteral("HHT-2025-001"));
             ASSERT_TRUE(n);
             c->TreeView1->setCurrentItem(n);
             c->TreeView1_NodeClick(n);
             ASSERT_EQ(c->Text1_10->toPlainText(), QStringLiteral("请补充维保记录"));
             c->Command3->click(); // 保存意见
         },
         kind<contracts::gui::Frm合同会签>(),
         {{QStringLiteral("SELECT 环节序号, 部门编号, 岗位编号, 意见, 日期, 同意, 审批人 FROM 合同流转信息表 WHERE 合同编号 = 'HT-2025-001'"
                          " ORDER BY 环节序号"),
           {}}},
         QStringLiteral("意见保存操作完成！")},

        {"工作日志", "1012", "", {}, {}, fromMenu("工作日志"),
         [](QWidget *w) {
             auto *log = static_cast<worklogs::gui::Frm小区经理日志 *>(w);
             ASSERT_FALSE(log->Text7->text().isEmpty()) << "today's log shown";
             log->Command3->click(); // 存盘
         },
         kind<worklogs::gui::Frm小区经理日志>(),
         {{QStringLiteral("SELECT 天气, 温度, 自查情况, 自查时间, 整改情况, 复查时间, 复查人, 部门, 岗位 FROM office工作日志"
                          " WHERE 操作员工号 = '1012' ORDER BY 日期"),
           {}}},
         QStringLiteral("工作日志已经保存！")},

        {"考评数据输入", "1012", "",
         [this, scoreSheet] {
             d.exec(QStringLiteral("DELETE FROM 考评意见 WHERE 考评表索引ID = ? AND 岗位编号 = 'P006'"), {scoreSheet});
             d.exec(QStringLiteral("INSERT INTO 考评意见 (考评表索引ID, 部门编号, 岗位编号, 考评意见, 评分人) VALUES (?, '1002', 'P006', ?, ?)"),
                    {scoreSheet, QStringLiteral("工作扎实，服务热情。"), QStringLiteral("李晓梅")});
         },
         {}, fromMenu("考评数据输入"),
         [round, scoreSheet](QWidget *w) {
             auto *s = static_cast<evaluation::rounds::gui::frm考评数据输入 *>(w);
             int row = -1;
             for (int r = 1; r < s->MS1->Rows() && row < 0; ++r)
                 if (s->MS1->TextMatrix(r, 1) == round && s->MS1->TextMatrix(r, 4) == QStringLiteral("100802"))
                     row = r;
             ASSERT_GT(row, 0);
             clickCell(s->MS1, row, 2);
             ASSERT_EQ(s->loadedSheet(), scoreSheet);
             s->Command3->click(); // 保存
         },
         kind<evaluation::rounds::gui::frm考评数据输入>(),
         {{QStringLiteral("SELECT 考评表ID, 岗位编号, 等级, 分值, 已打分, 打分说明 FROM 考评打分表 WHERE 考评索引ID = ? ORDER BY 打分表ID"),
           {scoreSheet}},
          {QStringLiteral("SELECT 部门编号, 岗位编号, 考评意见, 评分人 FROM 考评意见 WHERE 考评表索引ID = ? ORDER BY ID"), {scoreSheet}}},
         QString()},
    };
}

void LostConnectionWindows::run(const Window &window, Lost lost)
{
    if (window.prepare)
        window.prepare();
    ASSERT_TRUE(session.login(QString::fromLatin1(window.job), QStringLiteral("123456"), QString::fromLatin1(window.post)));
    QApplication::processEvents(); // the desk the main window opens at its first activation
    if (window.reach)
        window.reach();
    const QStringList before = storedRows(window.stored);
    ASSERT_FALSE(before.isEmpty());

    dialogs.clear();
    testsupport::LostDatabase gone(tdb, lost);
    window.open();
    QApplication::processEvents();
    QPointer<QWidget> w = shown(window);
    if (lost == Lost::Session) {
        // Read again on a new session: nothing said, all loaded.
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(u'|').toStdString();
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible() && w->isEnabled());
        window.openRecordAndSave(w);
        if (!window.saved.isEmpty())
            EXPECT_EQ(dialogs.texts(), QStringList{window.saved});
        else
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(u'|').toStdString();
    } else {
        // The sentence alone, and no window of that kind open for editing:
        // none open, or one that says it could not read and saves nothing.
        EXPECT_EQ(dialogs.texts(), QStringList{db::ConnectionLostText()});
        if (QWidget *open = shown(window)) {
            EXPECT_TRUE(ui::UnloadedStaysOpen(open));
        }
        gone.restore();
    }
    EXPECT_EQ(storedRows(window.stored), before);
    EXPECT_FALSE(db::main().inTransaction());
}

TEST_F(LostConnectionWindows, AWindowOpenedAfterTheConnectionWasLostLoadsInFullOrDoesNotStayOpen)
{
    // The drafting window's page gives back the body it was given.
    const testsupport::StandInWebEngines engines({true, QVariant(QStringLiteral("<p>节能降耗，人人有责</p>"))});
    for (const Lost lost : {Lost::Session, Lost::Unreachable})
        for (const Window &window : windows()) {
            SCOPED_TRACE(std::string(window.name) + ", " + testsupport::LostName(lost));
            run(window, lost);
            session.end();
        }
}

// ---- Every window of the menus, out of reach ---------------------------------------

class LostConnectionMenuWindows : public testsupport::LostConnectionWindowTest {
protected:
    void registerScreens() override { app::RegisterAreaScreens(); }

    QList<OutOfReach> rows();

    // The rows of a grid holding text.
    static int filledRows(const platform::FlexGrid *grid)
    {
        int n = 0;
        for (int r = grid->FixedRows(); r < grid->Rows(); ++r)
            for (int c = 0; c < grid->Cols(); ++c)
                if (!grid->TextMatrix(r, c).isEmpty()) {
                    ++n;
                    break;
                }
        return n;
    }

    // The desk the login opened closed, so that the menu opens it anew.
    static std::function<void()> closeDesk()
    {
        return [] {
            if (QWidget *open = platform::ScreenRegistry::instance().instanceOf(QStringLiteral("frmXZTavrin")))
                platform::CloseScreen(open);
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        };
    }

    QPointer<documents::desk::frmXZTavrin> desk;
    QPointer<expenses::gui::frm报销单处理> claimWindow;
    QPointer<expenses::approval::gui::Frm报销审批处理> approvalDesk;
};

QList<LostConnectionMenuWindows::OutOfReach> LostConnectionMenuWindows::rows()
{
    using documents::desk::DeskList;
    using documents::desk::frmXZTavrin;
    auto deskShowsItsLists = [](QWidget *w) {
        auto *desk = static_cast<frmXZTavrin *>(w);
        EXPECT_GT(filledRows(desk->grid(DeskList::Approvals)), 0) << "the approvals waiting";
        EXPECT_GT(filledRows(desk->grid(DeskList::Drafts)), 0) << "the drafts";
    };
    const QString claim = text(QStringLiteral("SELECT 报销单编号 FROM 报销单表 WHERE CzyDH = '1012' AND 报批日期 IS NULL"
                                              " AND 作废日期 IS NULL AND 报销费用类别 = '办公费'"));
    auto openClaim = [this, claim] {
        auto *c = dynamic_cast<expenses::gui::frm报销单处理 *>(session.open(QStringLiteral("报销单填报")));
        ASSERT_TRUE(c);
        const int row = testsupport::RowWithText(c->MSFlexGrid1, claim);
        ASSERT_GT(row, 0);
        Q_EMIT c->MSFlexGrid1->DblClick(row, 1);
        ASSERT_EQ(c->Text5[0]->text(), claim);
        claimWindow = c;
    };
    // The demo's older attachment picture kept as text.
    const QString rasterId = text(QStringLiteral("SELECT MIN(ID) FROM 报销附件图片 WHERE 图片 IS NOT NULL"));
    auto openApprovalDesk = [this] {
        approvalDesk = dynamic_cast<expenses::approval::gui::Frm报销审批处理 *>(session.open(QStringLiteral("报销单审批")));
        ASSERT_TRUE(approvalDesk);
    };
    return {
        {"报销单填报 → 明细附件", "1012", "", {}, openClaim,
         [this] {
             ASSERT_TRUE(claimWindow);
             Q_EMIT claimWindow->MSFlexGrid5->Click(1, 6);
         },
         kind<expenses::attachments::frm报销单附件>()},
        {"报销单审批 → 常用审批用语设置", "1016", "P009", {}, openApprovalDesk,
         [this] {
             ASSERT_TRUE(approvalDesk);
             Q_EMIT approvalDesk->Label3->linkActivated(QString());
         },
         kind<expenses::approval::gui::frm常用审批用语设置>()},
        {"办公, 刷新办公桌", "1012", "", {}, closeDesk(), fromMenu("办公"), kind<frmXZTavrin>(), true, {},
         [](QWidget *w) { static_cast<frmXZTavrin *>(w)->Label1_Click(112); }, deskShowsItsLists},
        {"办公, 草稿箱", "1012", "", {}, closeDesk(), fromMenu("办公"), kind<frmXZTavrin>(), true, {},
         [](QWidget *w) { static_cast<frmXZTavrin *>(w)->Label1_Click(32); }, deskShowsItsLists},
        {"办公, activated again", "1012", "", {}, closeDesk(), fromMenu("办公"), kind<frmXZTavrin>(), true, {}, {},
         deskShowsItsLists},
        {"办公 → 文件起草", "1012", "", {},
         [this] { desk = dynamic_cast<frmXZTavrin *>(platform::ScreenRegistry::instance().instanceOf(QStringLiteral("frmXZTavrin"))); },
         [this] {
             ASSERT_TRUE(desk);
             desk->Label1_Click(42);
         },
         kind<documents::drafting::gui::frmXZ文件草稿箱New>()},
        {"文件柜", "1003", "", {}, {}, fromMenu("文件柜"), kind<documents::archive::gui::frmXZ文件柜>(), true, {},
         [](QWidget *w) { static_cast<documents::archive::gui::frmXZ文件柜 *>(w)->Command1->click(); },
         [](QWidget *w) {
             auto *cabinet = static_cast<documents::archive::gui::frmXZ文件柜 *>(w);
             EXPECT_GT(cabinet->TreeView1->topLevelItemCount(), 0);
             EXPECT_FALSE(cabinet->DTPicker1->text().trimmed().isEmpty()) << "the server's date";
         },
         [](QWidget *w) {
             // No made-up date (the band over no caption: every window's).
             auto *cabinet = static_cast<documents::archive::gui::frmXZ文件柜 *>(w);
             EXPECT_EQ(cabinet->DTPicker1->text().trimmed(), QString());
         }},
        // 文件流转情况统计 and 费用分摊 have no 刷新 of their own: the band's
        // reads them, and so does a click into them.
        {"文件流转情况统计", "1003", "", {}, {}, fromMenu("文件流转情况统计"), kind<documents::archive::gui::frmXZ文件流转统计>(),
         true, {}, pressBandRefresh,
         [](QWidget *w) {
             EXPECT_GT(static_cast<documents::archive::gui::frmXZ文件流转统计 *>(w)->TreeView1->topLevelItemCount(), 0);
         }},
        {"公司文件上传", "1003", "", {}, {}, fromMenu("公司文件上传"), kind<files::gui::Frm公司文件上传>(), true,
         {{"确定", [](QWidget *w) { static_cast<files::gui::Frm公司文件上传 *>(w)->Command2->click(); }},
          {"删除", [](QWidget *w) { static_cast<files::gui::Frm公司文件上传 *>(w)->Command3->click(); }}},
         {},
         [](QWidget *w) { EXPECT_GT(static_cast<files::gui::Frm公司文件上传 *>(w)->Combo1->count(), 0); }},
        {"报销附件图片浏览", "1012", "", {}, {},
         [rasterId] {
             auto *viewer = new expenses::attachments::frm报销附件图片浏览;
             viewer->setAttribute(Qt::WA_DeleteOnClose);
             viewer->setProperty("Tag", rasterId);
             viewer->show();
         },
         kind<expenses::attachments::frm报销附件图片浏览>(), true, {}, pressBandRefresh,
         [](QWidget *w) {
             EXPECT_FALSE(static_cast<expenses::attachments::frm报销附件图片浏览 *>(w)->Picture1->pixmap().isNull());
             w->close();
         },
         [](QWidget *w) {
             EXPECT_TRUE(static_cast<expenses::attachments::frm报销附件图片浏览 *>(w)->Picture1->pixmap().isNull());
         }},
        {"公司文件查询", "1003", "", {}, {}, fromMenu("公司文件查询"), kind<files::gui::Frm公司文件查询>()},
        {"公共流转路径设置", "1003", "", {}, {}, fromMenu("公共流转路径设置"), kind<documents::paths::gui::frm公共流转路径设置>()},
        {"费用分摊", "1014", "", {}, {}, fromMenu("费用分摊"), kind<expenses::allocation::gui::frm费用分摊>(), true,
         {{"新增", [](QWidget *w) { static_cast<expenses::allocation::gui::frm费用分摊 *>(w)->Command1->click(); }}},
         pressBandRefresh,
         [](QWidget *w) { EXPECT_GT(static_cast<expenses::allocation::gui::frm费用分摊 *>(w)->Combo4->count(), 0); }},
        {"费用分摊, a click into it", "1014", "", {}, {}, fromMenu("费用分摊"), kind<expenses::allocation::gui::frm费用分摊>(),
         true, {}, clickInto,
         [](QWidget *w) { EXPECT_GT(static_cast<expenses::allocation::gui::frm费用分摊 *>(w)->Combo4->count(), 0); }},
        {"报销单填报", "1012", "", {}, {}, fromMenu("报销单填报"), kind<expenses::gui::frm报销单处理>()},
        {"报销单审批", "1016", "P009", {}, {}, fromMenu("报销单审批"), kind<expenses::approval::gui::Frm报销审批处理>()},
        {"报销审批查询", "1003", "", {}, {}, fromMenu("报销审批查询"), kind<expenses::approval::gui::Frm报销审批查询>()},
        {"报销支付确认", "1015", "", {}, {}, fromMenu("报销支付确认"), kind<expenses::approval::gui::frm报销支付确认>()},
        {"预算调整审批", "1016", "P009", {}, {}, fromMenu("预算调整审批"), kind<budgets::gui::frm预算调整单审批>()},
        {"预算计划审批", "1004", "P021", {}, {}, fromMenu("预算计划审批"), kind<budgets::gui::frm预算计划审批>(), true,
         // 同意, 不同意 and 保存审批意见 wait for a plan chosen in the list.
         {}, {},
         [](QWidget *w) {
             auto *plans = static_cast<budgets::gui::frm预算计划审批 *>(w);
             EXPECT_GT(plans->List1->count(), 0);
             for (QPushButton *b : {plans->Command1, plans->Command2, plans->Command6})
                 EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
         }},
    };
}

TEST_F(LostConnectionMenuWindows, AWindowOpenedOutOfReachSaysItOnceAndWritesNothingOnceTheDatabaseIsBack)
{
    const testsupport::StandInWebEngines engines({true, QVariant(QStringLiteral("<p>节能降耗，人人有责</p>"))});
    for (const OutOfReach &row : rows()) {
        SCOPED_TRACE(row.name);
        runOutOfReach(row);
        session.end();
    }
}

} // namespace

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
#include "attendance/ui/planner_window.h"
#include "budgets/ui/plan_windows.h"
#include "documents/desk/desk_window.h"
#include "evaluation/ui/scheme_hub.h"
#include "expenses/allocation/ui/allocation_window.h"
#include "expenses/approval/ui/desk_window.h"
#include "expenses/approval/ui/payment_window.h"
#include "worklogs/ui/writer_window.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

namespace {

class SaveOutOfReach : public testsupport::LostConnectionWindowTest {
protected:
    void registerScreens() override { app::RegisterAreaScreens(); }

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
        QStringList boxes;
        for (const ui::Message &m : dialogs.messages)
            if (m.buttons() != ui::vbYesNo)
                boxes << m.text;
        return boxes;
    }
};

QList<SaveOutOfReach::Save> SaveOutOfReach::saves()
{
    using documents::desk::DeskList;
    using documents::desk::frmXZTavrin;
    using evaluation::gui::Frm考评体系设置;
    using expenses::allocation::gui::frm费用分摊;
    using expenses::approval::gui::Frm报销审批处理;
    using expenses::approval::gui::frm报销支付确认;
    using worklogs::gui::Frm小区经理日志;
    return {
        {"工作日志, 存盘", "1012", "",
         [this]() -> QWidget * {
             auto *log = fromMenu<Frm小区经理日志>("工作日志");
             if (log)
                 log->Text3->setPlainText(QStringLiteral("巡查完毕，无异常。"));
             return log;
         },
         [](QWidget *w) { static_cast<Frm小区经理日志 *>(w)->Command3->click(); }, QStringLiteral("工作日志已经保存！")},

        {"办公, 同意", "1012", "",
         [this]() -> QWidget * {
             auto *desk = fromMenu<frmXZTavrin>("办公");
             if (!desk)
                 return nullptr;
             desk->Label1_Click(24); // 待审批
             const int row = testsupport::RowWithText(desk->grid(DeskList::Approvals), QStringLiteral("关于采购办公设备的请示"));
             EXPECT_GT(row, 0);
             desk->gridDoubleClick(DeskList::Approvals, row, 3);
             desk->Label1_Click(53); // 审批
             desk->text1()->setPlainText(QStringLiteral("同意采购"));
             return desk;
         },
         [](QWidget *w) { static_cast<frmXZTavrin *>(w)->Label1_Click(79); }, QString()},

        {"报销单审批, 同意", "1016", "P009",
         [this]() -> QWidget * {
             auto *a = fromMenu<Frm报销审批处理>("报销单审批");
             if (!a)
                 return nullptr;
             int row = 1;
             while (row < a->MSFlexGrid2->Rows() && a->MSFlexGrid2->RowHeight(row) == 0)
                 ++row;
             EXPECT_LT(row, a->MSFlexGrid2->Rows());
             a->MSFlexGrid2->setRow(row);
             Q_EMIT a->MSFlexGrid2->Click(row, 12);
             a->clickLink(55); // 审批
             a->Text5->setPlainText(QStringLiteral("同意报销"));
             return a;
         },
         [](QWidget *w) { static_cast<Frm报销审批处理 *>(w)->Command3->click(); }, QString()},

        {"设置考评体系, 删除考评项目", "1003", "",
         [this]() -> QWidget * {
             auto *hub = fromMenu<Frm考评体系设置>("设置考评体系");
             if (!hub)
                 return nullptr;
             for (int i = 0; i < hub->List1->count(); ++i)
                 if (hub->List1->item(i)->text().startsWith(QStringLiteral("BM-01")))
                     hub->List1->setCurrentRow(i);
             const int row = testsupport::RowWithText(hub->MS1, QStringLiteral("业主满意度"));
             EXPECT_GT(row, 0);
             hub->MS1->setRow(row);
             hub->MS1_Click();
             return hub;
         },
         [](QWidget *w) { static_cast<Frm考评体系设置 *>(w)->Command7->click(); }, QString()},

        {"报销支付确认, 支付确认", "1015", "",
         [this]() -> QWidget * {
             auto *pay = fromMenu<frm报销支付确认>("报销支付确认");
             if (!pay)
                 return nullptr;
             pay->Check1->click();    // 全部部门
             pay->Command12->click(); // 刷新
             const int row = testsupport::RowWithText(pay->panels[0].grid, QStringLiteral("2026-1002-000016"));
             EXPECT_GT(row, 0);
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

        // Buttons that read.
        {"留言板, ↻", "1012", "", [this]() -> QWidget * { return fromMenu<attendance::gui::frm留言板>("留言板"); },
         [](QWidget *w) { static_cast<attendance::gui::frm留言板 *>(w)->Picture6->click(); }, QString(), false},
        {"预算计划审批, 调阅已审批过的预算", "1004", "P021",
         [this]() -> QWidget * { return fromMenu<budgets::gui::frm预算计划审批>("预算计划审批"); },
         [](QWidget *w) { static_cast<budgets::gui::frm预算计划审批 *>(w)->Command3->click(); }, QString(), false},
    };
}

TEST_F(SaveOutOfReach, ASaveWhoseFirstReadFindsTheConnectionLostSaysNothingOfItWasSaved)
{
    const QString notSaved = db::ConnectionLostText() + QStringLiteral("，本次修改没有保存。");
    for (const Save &save : saves()) {
        const QString sentence = save.writes ? notSaved : db::ConnectionLostText();
        SCOPED_TRACE(save.name);
        ASSERT_TRUE(session.login(QString::fromUtf8(save.job), QStringLiteral("123456"), QString::fromUtf8(save.post)));
        QApplication::processEvents(); // the desk the login opens shows its lists first
        QPointer<QWidget> w = save.reach();
        ASSERT_TRUE(w);
        QApplication::processEvents();
        const QMap<QString, QByteArray> before = testsupport::TableFingerprint(d);

        dialogs.clear();
        {
            testsupport::LostDatabase gone(tdb, testsupport::Lost::Unreachable);
            dialogs.answers = {ui::vbYes, ui::vbYes, ui::vbYes};
            save.press(w);
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_EQ(boxesButQuestions(), QStringList{sentence}) << "one box, the sentence alone";
            for (const ui::Message &m : dialogs.messages)
                if (m.buttons() != ui::vbYesNo) {
                    EXPECT_EQ(m.icon(), ui::Icon::Information);
                }
        }
        EXPECT_EQ(testsupport::ChangedTables(before, testsupport::TableFingerprint(d)), QStringList());
        EXPECT_FALSE(db::main().inTransaction());

        // The database back, the same save goes through.
        ASSERT_TRUE(w);
        dialogs.clear();
        dialogs.answers = {ui::vbYes, ui::vbYes, ui::vbYes};
        save.press(w);
        QApplication::processEvents();
        EXPECT_FALSE(dialogs.texts().contains(sentence)) << dialogs.texts().join(u'|').toStdString();
        if (!save.done.isEmpty()) {
            EXPECT_TRUE(dialogs.texts().join(u'|').contains(save.done)) << dialogs.texts().join(u'|').toStdString();
        }
        if (save.writes) {
            EXPECT_NE(testsupport::ChangedTables(before, testsupport::TableFingerprint(d)), QStringList()) << "saved";
        }
        session.end();
    }
}

} // namespace

// A record whose stored choice its window's list no longer holds (the entry
// taken out of the table the list is read from), opened from the main
// window's menu on the demo database and saved as it stands, right after the
// window opened and after another record was opened first: the window shows
// the stored value, and the save writes it back as it was, never blank and
// never the other record's, and the box shows it whole with its mark.
#include "demo_screen_fixture.h"
#include "grid_rows.h"
#include "value_widths.h"

#include "app/areascreens.h"
#include "app/choose.h"
#include "documents/desk/desk_window.h"
#include "documents/drafting/ui/drafting_window.h"
#include "evaluation/ui/scheme_hub.h"
#include "expenses/allocation/ui/allocation_window.h"
#include "platform/optionaldate.h"
#include "platform/storedchoice.h"
#include "signreports/drafting/ui/adjustment_window.h"
#include "signreports/drafting/ui/reduction_window.h"
#include "worklogs/ui/writer_window.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <functional>
#include <tuple>

namespace {

class StoredChoices : public testsupport::DemoScreenTest {
protected:
    void registerScreens() override { app::RegisterAreaScreens(); }

    struct Window {
        const char *name;  // window and field
        const char *job;   // the demo user who opens it
        // The menu item, or the name of a window no menu opens (chosen as
        // `--choose` does).
        const char *item;
        // Whether a widget is this window.
        std::function<bool(const QWidget *)> is;
        // Takes the stored value out of the list and gives the other record
        // a value the list holds.
        std::function<void()> prepare;
        // Opens the other record in the window.
        std::function<void(QWidget *)> openOther;
        // Opens the record (nothing, where the window opens with it).
        std::function<void(QWidget *)> openRecord;
        // What the boxes that show the stored values show, and what they
        // are to show.
        std::function<QStringList(QWidget *)> shownIn;
        QStringList shown;
        // Presses the save.
        std::function<void(QWidget *)> save;
        // The record's rows but what a save sets.
        QList<db::Statement> stored;
        // The message of the save (empty: none).
        QString saved;
    };

    template <class W>
    static std::function<bool(const QWidget *)> kind()
    {
        return [](const QWidget *w) { return dynamic_cast<const W *>(w) != nullptr; };
    }

    // The window of the table's row among the main window's (the desk the
    // login opens may come in front of it), or nullptr.
    QWidget *windowOf(const Window &window) const
    {
        for (QMdiSubWindow *sub : session.mdi()->subWindowList())
            if (window.is(sub->widget()) && sub->isVisible())
                return sub->widget();
        return nullptr;
    }

    QStringList storedRows(const QList<db::Statement> &statements)
    {
        QStringList rows;
        for (const db::Statement &s : statements)
            d.forEach(s.sql, s.params, [&](const db::Row &r) {
                QStringList cells;
                for (int c = 0; c < r.count(); ++c)
                    cells << (r.value(c).isNull()                              ? QStringLiteral("NULL")
                              : r.value(c).typeId() == QMetaType::QByteArray ? QString::fromLatin1(r.value(c).toByteArray().toHex())
                                                                             : r.str(r.columnName(c)));
                rows << cells.join(QLatin1Char('|'));
            });
        return rows;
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

    static void clickCell(platform::FlexGrid *grid, int row, int col)
    {
        grid->setTopRow(row);
        const QRect cell = grid->cellRectPixels(row, col);
        ASSERT_FALSE(cell.isNull()) << row << "," << col;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->mapFrom(grid, cell.center()));
    }

    // The drafting window, once a draft was opened from the desk.
    static documents::drafting::gui::frmXZ文件草稿箱New *draftingWindow()
    {
        return dynamic_cast<documents::drafting::gui::frmXZ文件草稿箱New *>(
            platform::ScreenRegistry::instance().instanceOf(documents::drafting::gui::DraftingWindowScreen));
    }

    // Opens the draft of that title from the desk's 草稿箱.
    static void openDraft(QWidget *desk, const QString &title)
    {
        using documents::desk::DeskList;
        auto *k = static_cast<documents::desk::frmXZTavrin *>(desk);
        k->Label1_Click(32); // 草稿箱
        const int row = testsupport::RowWithText(k->grid(DeskList::Drafts), title);
        ASSERT_GT(row, 0) << title.toStdString();
        k->gridDoubleClick(DeskList::Drafts, row, 3);
        QApplication::processEvents();
        auto *w = draftingWindow();
        ASSERT_TRUE(w);
        ASSERT_EQ(w->Text2[0]->text(), title);
    }

    QList<Window> windows();
};

QList<StoredChoices::Window> StoredChoices::windows()
{
    using expenses::allocation::gui::frm费用分摊;
    using signreports::gui::frmQVT减免签报;
    using worklogs::gui::Frm小区经理日志;
    using evaluation::gui::Frm考评体系设置;
    using signreports::gui::frmQVT收费标准调整签报;

    const QString sheet = text(QStringLiteral("SELECT 分摊单编号 FROM 分摊单表 WHERE 状态 = '未提交' AND 作废日期 IS NULL"));
    const QString otherSheet = text(QStringLiteral("SELECT MIN(分摊单编号) FROM 分摊单表 WHERE 分摊单编号 <> ?"), {sheet});
    const qint64 reduction = d.scalar(QStringLiteral("SELECT MIN(ID) FROM 签报情况表 WHERE 签报类型 = '减免签报' AND 作废 = 0"
                                                     " AND 提交日期 IS NULL AND 签报性质 IS NOT NULL")).toLongLong();
    const QString reductionNo = text(QStringLiteral("SELECT 文号字 FROM 签报情况表 WHERE ID = ?"), {reduction});
    const QString nature = text(QStringLiteral("SELECT 签报性质 FROM 签报情况表 WHERE ID = ?"), {reduction});
    const QString estate = text(QStringLiteral("SELECT 管理处 FROM 签报情况表 WHERE ID = ?"), {reduction});
    const qint64 otherReduction = d.scalar(QStringLiteral("SELECT MIN(ID) FROM 签报情况表 WHERE 签报类型 = '减免签报' AND 作废 = 0"
                                                          " AND 提交日期 IS NOT NULL AND 审批日期 IS NULL")).toLongLong();
    const QString rechecker = text(QStringLiteral("SELECT 复查人 FROM office工作日志 WHERE 操作员工号 = '1012' AND 日期 >= ? AND 日期 < ?"),
                                   {today, today.addDays(1)});
    const qint64 item = d.scalar(QStringLiteral("SELECT i.项目ID FROM 考评项目 i JOIN 考评体系标识 s ON s.标识ID = i.标识ID"
                                                " WHERE s.体系编号 = 'BM-01' AND i.项目编号 = '01'")).toLongLong();
    const qint64 otherItem = d.scalar(QStringLiteral("SELECT i.项目ID FROM 考评项目 i JOIN 考评体系标识 s ON s.标识ID = i.标识ID"
                                                     " WHERE s.体系编号 = 'BM-01' AND i.项目编号 = '02'")).toLongLong();
    const QString fullMarks = text(QStringLiteral("SELECT 满分值 FROM 考评项目 WHERE 项目ID = ?"), {item});
    const QString mark = platform::NotInListMark();
    // Two fee-standard adjustment drafts of 1021's: one of estate 02, which
    // his department no longer holds, at a precision the list lacks; one of
    // his estate 01 at 角.
    const QString adjustment = QStringLiteral("调%1-00000801").arg(today.year());
    const QString otherAdjustment = QStringLiteral("调%1-00000802").arg(today.year());

    auto openSheet = [](QWidget *w, const QString &number) {
        auto *a = static_cast<frm费用分摊 *>(w);
        const int row = testsupport::RowWithText(a->MSFlexGrid5, number);
        ASSERT_GT(row, 0) << number.toStdString();
        a->MSFlexGrid5->setRow(row);
        Q_EMIT a->MSFlexGrid5->DblClick(row, 1);
        ASSERT_EQ(a->Label3->text(), number);
    };
    auto openItem = [](QWidget *w, qint64 id) {
        auto *h = static_cast<Frm考评体系设置 *>(w);
        for (int i = 0; i < h->List1->count(); ++i)
            if (h->List1->item(i)->text().startsWith(QStringLiteral("BM-01 ")) && h->List1->currentRow() != i)
                h->List1->setCurrentRow(i);
        int row = -1;
        for (int r = 1; r < h->MS1->Rows() && row < 0; ++r)
            if (h->MS1->TextMatrix(r, evaluation::gui::ColId).toLongLong() == id)
                row = r;
        ASSERT_GT(row, 0) << id;
        clickCell(h->MS1, row, evaluation::gui::ColName);
    };

    // 1012 drafted one draft in 品质管理部 as 品质专员 and has since moved to
    // 行政人事部; the other is his present department's.
    const QString draft = text(QStringLiteral("SELECT 文件标题 FROM XZ文件记录 WHERE UniqueID = 2"));
    const QString otherDraft = text(QStringLiteral("SELECT 文件标题 FROM XZ文件记录 WHERE UniqueID = 1"));

    auto openAdjustment = [this](QWidget *w, const QString &number) {
        auto *a = static_cast<frmQVT收费标准调整签报 *>(w);
        const qint64 id = d.scalar(QStringLiteral("SELECT ID FROM 签报情况表 WHERE 文号字 = ?"), {number}).toLongLong();
        clickNode(a->TreeView2, a->node(QStringLiteral("C%1").arg(id)));
        ASSERT_EQ(a->Text1->text(), number);
        ASSERT_TRUE(a->Command1->isEnabled());
    };

    return {
        {"费用分摊 分摊类别 and 分摊方式", "1014", "费用分摊", kind<frm费用分摊>(),
         [this, sheet, otherSheet] {
             d.exec(QStringLiteral("DELETE FROM 科目类别 WHERE 类别 = '办公费'"));
             d.exec(QStringLiteral("UPDATE 分摊单表 SET 分摊费用类别 = '差旅费', 分摊方式 = '按数量分摊' WHERE 分摊单编号 = ?"),
                    {otherSheet});
             // A method of an older version of the fixed list.
             d.exec(QStringLiteral("UPDATE 分摊单表 SET 分摊方式 = '按面积分摊' WHERE 分摊单编号 = ?"), {sheet});
         },
         [openSheet, otherSheet](QWidget *w) { openSheet(w, otherSheet); },
         [openSheet, sheet](QWidget *w) { openSheet(w, sheet); },
         [](QWidget *w) {
             auto *a = static_cast<frm费用分摊 *>(w);
             return QStringList{a->Combo4->currentText(), a->Combo2->currentText()};
         },
         {QStringLiteral("办公费") + mark, QStringLiteral("按面积分摊") + mark},
         [](QWidget *w) { static_cast<frm费用分摊 *>(w)->Command2->click(); },
         {{QStringLiteral("SELECT 分摊方式, 分摊类型, 分摊费用类别, 付款方式, 对方单位名称, 分摊部门, 报销人, 对应科目, 附件类型, 金额,"
                          " 税额, 分摊说明, 分摊摘要, 应税科目 FROM 分摊单表 WHERE 分摊单编号 = ?"),
           {sheet}},
          {QStringLiteral("SELECT 部门编号, 分摊比例, 分摊金额, 分摊税额 FROM 分摊单明细表 WHERE 分摊单编号 = ? ORDER BY 部门编号"),
           {sheet}}},
         QStringLiteral("费用分摊单保存成功！")},

        {"减免签报 签报性质 and 管理处", "1021", "减免签报", kind<frmQVT减免签报>(),
         [this, nature, otherReduction, estate] {
             d.exec(QStringLiteral("DELETE FROM 系统设置表 WHERE 名称 = '减免性质' AND 值 = ?"), {nature});
             d.exec(QStringLiteral("UPDATE 签报情况表 SET 签报性质 = '空置房减免' WHERE ID = ?"), {otherReduction});
             // A second estate of the drafter's department.
             d.exec(QStringLiteral("UPDATE 设置管理处 SET 对应部门代号 = (SELECT s.对应部门代号 FROM 设置管理处 s WHERE s.GYD_DH = ?)"
                                   " WHERE GYD_DH <> ?"),
                    {estate, estate});
         },
         [otherReduction, estate](QWidget *w) {
             auto *r = static_cast<frmQVT减免签报 *>(w);
             // A new report begun in another estate, then another report.
             QTest::mouseClick(r->NewButton, Qt::LeftButton);
             int other = 0;
             while (other < r->Combo1->count() && r->Combo1->itemText(other).section(QLatin1Char(' '), 0, 0) == estate)
                 ++other;
             ASSERT_LT(other, r->Combo1->count());
             r->Combo1->setCurrentIndex(other);
             Q_EMIT r->Combo1->activated(other);
             clickNode(r->TreeView2, r->node(QStringLiteral("S%1").arg(otherReduction)));
             ASSERT_EQ(r->Combo5->currentText(), QStringLiteral("空置房减免"));
         },
         [reduction](QWidget *w) {
             auto *r = static_cast<frmQVT减免签报 *>(w);
             clickNode(r->TreeView2, r->node(QStringLiteral("C%1").arg(reduction)));
             ASSERT_TRUE(r->Command1->isEnabled());
         },
         [](QWidget *w) { return QStringList{static_cast<frmQVT减免签报 *>(w)->Combo5->currentText()}; }, {nature + mark},
         [](QWidget *w) { QTest::mouseClick(static_cast<frmQVT减免签报 *>(w)->Command1, Qt::LeftButton); }, // 确定
         {{QStringLiteral("SELECT 文号字, 签报标题, 类型详细, 管理处, 签报事由, 签报性质, ZH_ID FROM 签报情况表 WHERE ID = ?"), {reduction}},
          {QStringLiteral("SELECT ZH_ID, 项目代号, 项目名称, 标准金额, OLD应收金额, 应收金额, 减免方式, 减免开始日期, 减免结束日期,"
                          " 减免金额 FROM 签报减免信息 WHERE 文号 = ? ORDER BY ID"),
           {reductionNo}}},
         QString()},

        {"工作日志 复查人 and 复查时间", "1012", "工作日志", kind<Frm小区经理日志>(),
         [this, rechecker] {
             // The rechecker has left and the log has no re-check date; an
             // older log names one who stays, and its date.
             d.exec(QStringLiteral("UPDATE 员工档案 SET 离职日期 = ? WHERE 工号 = ?"), {today.addDays(-1), rechecker});
             d.exec(QStringLiteral("UPDATE office工作日志 SET 复查时间 = NULL WHERE 操作员工号 = '1012' AND 日期 >= ? AND 日期 < ?"),
                    {today, today.addDays(1)});
             d.exec(QStringLiteral("UPDATE office工作日志 SET 复查人 = '1012' WHERE 操作员工号 = '1012' AND 日期 >= ? AND 日期 < ?"),
                    {today.addDays(-3), today.addDays(-2)});
         },
         [this](QWidget *w) {
             auto *log = static_cast<Frm小区经理日志 *>(w);
             log->choosePeriod(QStringLiteral("全部"));
             ASSERT_TRUE(log->clickDay(today.addDays(-3)));
             ASSERT_EQ(log->Combo2->currentText().section(QLatin1Char(' '), 0, 0), QStringLiteral("1012"));
             ASSERT_TRUE(log->DTPicker2->chosenDate().isValid());
         },
         [this](QWidget *w) { ASSERT_TRUE(static_cast<Frm小区经理日志 *>(w)->clickDay(today)); },
         [](QWidget *w) {
             auto *log = static_cast<Frm小区经理日志 *>(w);
             return QStringList{log->Combo2->currentText(), log->DTPicker2->text().trimmed()};
         },
         {rechecker + QLatin1Char(' ') + text(QStringLiteral("SELECT 姓名 FROM 员工档案 WHERE 工号 = ?"), {rechecker}) + mark,
          QString()},
         [](QWidget *w) { static_cast<Frm小区经理日志 *>(w)->Command3->click(); }, // 存盘
         {{QStringLiteral("SELECT 日期, 天气, 温度, 自查情况, 自查时间, 整改情况, 复查时间, 复查人, 部门, 岗位 FROM office工作日志"
                          " WHERE 操作员工号 = '1012' ORDER BY 日期"),
           {}}},
         QStringLiteral("工作日志已经保存！")},

        {"设置考评体系 满分值", "1003", "设置考评体系", kind<Frm考评体系设置>(),
         [this, item, fullMarks] {
             d.exec(QStringLiteral("DELETE FROM 项目考评标准 WHERE 项目ID = ? AND 等级 = ?"), {item, fullMarks});
         },
         [openItem, otherItem](QWidget *w) {
             openItem(w, otherItem);
             ASSERT_EQ(static_cast<Frm考评体系设置 *>(w)->Combo3->currentText(), QStringLiteral("100"));
         },
         [openItem, item](QWidget *w) { openItem(w, item); },
         [](QWidget *w) { return QStringList{static_cast<Frm考评体系设置 *>(w)->Combo3->currentText()}; }, {fullMarks + mark},
         [](QWidget *w) { static_cast<Frm考评体系设置 *>(w)->Cmd_Save->click(); }, // 保存考评项目
         {{QStringLiteral("SELECT 项目编号, 项目名称, 数据类型, 数据名称代号, 标准描述, 权重, 备注, 直接打分, 等级分值, 满分值, 有小结"
                          " FROM 考评项目 WHERE 项目ID = ?"),
           {item}}},
         QString()},
        {"收费标准调整签报 管理处 and 精度", "1021", "frmQVT收费标准调整签报", kind<frmQVT收费标准调整签报>(),
         [this, adjustment, otherAdjustment] {
             // Estate 02 goes to a department of its own (the rows before may
             // have given it to 1021's).
             d.exec(QStringLiteral("UPDATE 设置管理处 SET 对应部门代号 = '100802' WHERE GYD_DH = '02'"));
             for (const auto &[number, estate, precision] :
                  {std::tuple{adjustment, "02", "0.01"}, std::tuple{otherAdjustment, "01", "角"}}) {
                 d.exec(QStringLiteral("INSERT INTO 签报情况表 (文号字, 签报类型, 类型详细, 签报标题, 管理处, 签报事由, 用户代号, 拟稿人,"
                                       " 拟稿日期, 调整日期, 房屋性质, 调整金额, 计算方式, 收费项目, 精度, 结束, 作废)"
                                       " VALUES (?, '收费标准调整签报', '统一调整标准及实收', '统一调整标准及实收', ?, '物业管理费调整',"
                                       " '1021', '谢文', ?, ?, '01 住宅', 2.50, '按单价*建筑面积', '01 物业管理费', ?, 0, 0)"),
                        {number, QString::fromLatin1(estate), today.addDays(-2), today.addMonths(1),
                         QString::fromUtf8(precision)});
                 d.exec(QStringLiteral("INSERT INTO 签报收费标准情况表 (签报文号, S_ID, ZH_ID, 费用项目代号, 费用项目名称, 原标准, 原实收,"
                                       " 标准金额, 实收金额, 调整日期, 地址, 业户) SELECT ?, MIN(s.S_ID), NULL, '01', '物业管理费',"
                                       " 150.00, 150.00, 180.00, 180.00, ?, '1栋101', '王建国' FROM 室表 s JOIN 楼表 b ON b.L_ID = s.L_ID"
                                       " WHERE b.管理处 = ?"),
                        {number, today.addMonths(1), QString::fromLatin1(estate)});
             }
         },
         [openAdjustment, otherAdjustment](QWidget *w) {
             openAdjustment(w, otherAdjustment);
             auto *a = static_cast<frmQVT收费标准调整签报 *>(w);
             ASSERT_EQ(a->Combo1->currentText(), QStringLiteral("01 翠湖苑"));
             ASSERT_EQ(a->Combo3->currentText(), QStringLiteral("角"));
         },
         [openAdjustment, adjustment](QWidget *w) { openAdjustment(w, adjustment); },
         [](QWidget *w) {
             auto *a = static_cast<frmQVT收费标准调整签报 *>(w);
             return QStringList{a->Combo1->currentText(), a->Combo3->currentText()};
         },
         {QStringLiteral("02 金桂园") + mark, QStringLiteral("0.01") + mark},
         [](QWidget *w) { QTest::mouseClick(static_cast<frmQVT收费标准调整签报 *>(w)->Command1, Qt::LeftButton); }, // 确定
         {{QStringLiteral("SELECT 签报类型, 类型详细, 签报标题, 管理处, 签报事由, 用户代号, 拟稿人, 调整日期, 房屋性质, 调整金额, 计算方式,"
                          " 收费项目, 精度, 提交日期, 结束, 作废 FROM 签报情况表 WHERE 文号字 = ?"),
           {adjustment}},
          {QStringLiteral("SELECT S_ID, ZH_ID, 费用项目代号, 费用项目名称, 原标准, 原实收, 标准金额, 实收金额, 调整日期, 地址, 业户"
                          " FROM 签报收费标准情况表 WHERE 签报文号 = ? ORDER BY ID"),
           {adjustment}}},
         QString()},

        {"文件起草 部门 and 岗位", "1012", "办公", kind<documents::desk::frmXZTavrin>(),
         [this, draft] {
             d.exec(QStringLiteral("UPDATE XZ文件记录 SET 部门 = '1005', 岗位 = 'P016' WHERE 文件标题 = ?"), {draft});
         },
         [otherDraft](QWidget *w) {
             openDraft(w, otherDraft);
             ASSERT_EQ(draftingWindow()->Combo3->currentText(), QStringLiteral("1002 行政人事部"));
         },
         [draft](QWidget *w) { openDraft(w, draft); },
         [](QWidget *) {
             auto *k = draftingWindow();
             return QStringList{k->Combo3->currentText(), k->Combo2->currentText(), k->Text2[3]->text(), k->Text2[4]->text()};
         },
         {QStringLiteral("1005 品质管理部") + mark, QStringLiteral("P016 品质专员") + mark, QStringLiteral("品质管理部"),
          QStringLiteral("品质专员")},
         [this](QWidget *) {
             dialogs.answers = {ui::vbYes, ui::vbYes, ui::vbYes}; // any question on the way
             QTest::mouseClick(draftingWindow()->Label4[1], Qt::LeftButton); // 保存草稿
         },
         {{QStringLiteral("SELECT 编号, 文件类型, 审批文件, 文件标题, 模板类型, 部门, 岗位, 拟稿人, 到期日期, 紧急程度, 印章名称,"
                          " 流转类型, 允许修改, 收件岗位, 是否发送, 文件内容 FROM XZ文件记录 WHERE 文件标题 = ?"),
           {draft}},
          {QStringLiteral("SELECT p.部门, p.岗位, p.顺序, p.是否主送, p.显示收件人, p.部门主管审批 FROM XZ文件流转路径 p"
                          " JOIN XZ文件记录 r ON r.UniqueID = p.文件ID WHERE r.文件标题 = ? ORDER BY p.顺序, p.部门, p.岗位"),
           {draft}}},
         QString()},
    };
}

TEST_F(StoredChoices, AStoredValueTheListNoLongerHoldsIsShownAndSavedAsStored)
{
    const QList<Window> table = windows();
    for (const Window &window : table)
        window.prepare();
    for (const Window &window : table) {
        const QStringList before = storedRows(window.stored);
        ASSERT_FALSE(before.isEmpty()) << window.name;
        for (const bool otherFirst : {false, true}) {
            SCOPED_TRACE(std::string(window.name) + (otherFirst ? ", another record opened first" : ""));
            ASSERT_TRUE(session.login(QString::fromLatin1(window.job)));
            const QString item = QString::fromUtf8(window.item);
            if (item.startsWith(QLatin1String("frm")))
                ASSERT_EQ(app::OpenChosenWindow(item, {}), app::ChooseResult::Opened);
            else
                session.open(item);
            QApplication::processEvents();
            QWidget *w = windowOf(window);
            ASSERT_TRUE(w);
            if (otherFirst)
                window.openOther(w);
            window.openRecord(w);
            EXPECT_EQ(window.shownIn(w), window.shown);
            // The choice shows whole, its mark included, whatever the
            // record shown before.
            const QStringList cut = testsupport::CutChoices(w);
            EXPECT_TRUE(cut.isEmpty()) << cut.join(u';').toStdString();
            dialogs.clear();
            window.save(w);
            if (window.saved.isEmpty())
                EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(u'|').toStdString();
            else
                EXPECT_EQ(dialogs.texts(), QStringList{window.saved});
            EXPECT_EQ(storedRows(window.stored), before);
            session.end();
        }
    }
}

// A draft saved under a department its drafter no longer holds is numbered
// with that department's short name and checked against its own head step;
// one whose department is gone altogether is refused in words, never saved
// under another, until the user picks a department; a new document after
// either is the user's own department's.
TEST_F(StoredChoices, ADraftKeepsItsDepartmentForItsNumberAndHeadStepAndOneGoneIsRefused)
{
    const QString numberless = text(QStringLiteral("SELECT 文件标题 FROM XZ文件记录 WHERE UniqueID = 2"));
    const QString gone = text(QStringLiteral("SELECT 文件标题 FROM XZ文件记录 WHERE UniqueID = 1"));
    d.exec(QStringLiteral("UPDATE XZ文件记录 SET 编号 = NULL, 部门 = '1005', 岗位 = 'P016' WHERE UniqueID = 2"));
    d.exec(QStringLiteral("UPDATE XZ文件流转路径 SET 部门 = '1005', 岗位 = 'P015', 部门主管审批 = 1 WHERE 文件ID = 2 AND 岗位 = 'P003'"));
    d.exec(QStringLiteral("UPDATE XZ文件记录 SET 部门 = '1099', 岗位 = 'P016' WHERE UniqueID = 1"));
    const QString record = QStringLiteral("SELECT 编号, 部门, 岗位 FROM XZ文件记录 WHERE 文件标题 = ?");
    auto row = [&](const QString &title) { return storedRows({{record, {title}}}); };

    ASSERT_TRUE(session.login(QStringLiteral("1012")));
    QWidget *desk = session.open(QStringLiteral("办公"));
    ASSERT_TRUE(dynamic_cast<documents::desk::frmXZTavrin *>(desk));
    auto save = [this] {
        dialogs.clear();
        dialogs.answers = {ui::vbYes, ui::vbYes, ui::vbYes};
        QTest::mouseClick(draftingWindow()->Label4[1], Qt::LeftButton); // 保存草稿
    };

    openDraft(desk, numberless);
    save();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(u'|').toStdString();
    const QStringList numbered = row(numberless);
    ASSERT_EQ(numbered.size(), 1);
    EXPECT_TRUE(numbered[0].startsWith(QStringLiteral("函品质"))) << numbered[0].toStdString();
    EXPECT_TRUE(numbered[0].endsWith(QStringLiteral("|1005|P016"))) << numbered[0].toStdString();

    const QStringList before = row(gone);
    openDraft(desk, gone);
    auto *w = draftingWindow();
    EXPECT_EQ(w->Combo3->currentText(), QStringLiteral("1099") + platform::NotInListMark());
    save();
    EXPECT_EQ(dialogs.texts(), QStringList{documents::drafting::DeptGoneText(QStringLiteral("1099"))});
    EXPECT_EQ(row(gone), before);

    // The user's own department picked: saved under it.
    const int own = w->Combo3->findText(QStringLiteral("1002 行政人事部"));
    ASSERT_GE(own, 0);
    w->Combo3->setCurrentIndex(own);
    Q_EMIT w->Combo3->activated(own);
    save(); // its kind's seal asked about, and answered
    const QStringList after = row(gone);
    ASSERT_EQ(after.size(), 1);
    EXPECT_TRUE(after[0].endsWith(QStringLiteral("|1002|P006"))) << after[0].toStdString();

    // A new document after such a draft: the user's own department and post.
    openDraft(desk, numberless);
    ASSERT_TRUE(platform::StoredChoiceIsOutsideList(w->Combo3));
    static_cast<documents::desk::frmXZTavrin *>(desk)->Label1_Click(42); // 起草
    QApplication::processEvents();
    ASSERT_EQ(draftingWindow(), w);
    EXPECT_EQ(w->Combo3->currentText(), QStringLiteral("1002 行政人事部"));
    EXPECT_EQ(w->Combo2->currentText(), QStringLiteral("P006 行政专员"));
    EXPECT_EQ(w->Combo3->count(), 1);
    EXPECT_EQ(w->Text2[3]->property("Tag").toString(), QStringLiteral("1002"));
}

} // namespace

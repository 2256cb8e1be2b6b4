// frmQVT签报信息汇总 and frmQVT签报查阅, opened by their registry names on the
// demo database as the demo service-centre user (谢文, 1021, an operator of
// every estate) and the general manager (1001, an administrator) do, driven
// by their controls.
#include "demo_screen_fixture.h"

#include "../../common/xlsx_reader.h"

#include "common/frmtoexcel.h"
#include "platform/flexgrid.h"
#include "platform/paths.h"
#include "platform/twips.h"
#include "signreports/statistics/report_lists.h"
#include "signreports/statistics/ui/report_lists_window.h"
#include "signreports/statistics/ui/report_lookup_window.h"
#include "signreports/statistics/ui/statistics_screens.h"

#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QTextDocument>

using signreports::gui::frmQVT签报信息汇总;
using signreports::gui::frmQVT签报查阅;

namespace {

QString U(const char *s) { return QString::fromUtf8(s); }

class ReportWindowsTest : public testsupport::DemoScreenTest {
protected:
    void registerScreens() override { signreports::RegisterSignReportStatisticsScreens(); }

    template <typename W>
    W *openAs(const char *job, const QString &name)
    {
        if (!session.login(QString::fromLatin1(job)))
            return nullptr;
        return dynamic_cast<W *>(session.openByName(name));
    }

    static void choose(QComboBox *combo, const QString &prefix)
    {
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemText(i).startsWith(prefix)) {
                combo->setCurrentIndex(i);
                return;
            }
        ADD_FAILURE() << "no entry " << prefix.toStdString();
    }

    static QStringList column(platform::FlexGrid *g, int col)
    {
        QStringList out;
        for (int r = 1; r < g->Rows(); ++r)
            out << g->TextMatrix(r, col);
        return out;
    }
};

TEST_F(ReportWindowsTest, StatisticsChecksItsInputsAndListsEveryType)
{
    // A kind no list knows: the default head, nothing listed.
    d.exec(QStringLiteral("INSERT INTO 签报类型列表 (类型代号, 类型名称) VALUES ('009', ?)"), {U("未知")});
    auto *w = openAs<frmQVT签报信息汇总>("1021", signreports::gui::ReportListsScreen);
    ASSERT_TRUE(w);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
    EXPECT_EQ(w->windowTitle(), U("签报信息汇总"));
    QApplication::processEvents();
    // At its design size, 9555 × 6345 twips, inside the main window.
    EXPECT_EQ(w->size(), QSize(platform::TwipsToPixelsX(9555), platform::TwipsToPixelsY(6345)));
    EXPECT_TRUE(session.mdi()->viewport()->rect().contains(w->parentWidget()->geometry()));
    // Activation: the current month so far, by the server's date.
    EXPECT_EQ(w->DTPicker1->date(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(w->DTPicker2->date(), today);
    ASSERT_EQ(w->Combo1->count(), 5);
    EXPECT_EQ(w->Combo1->itemText(0), U("全部"));
    EXPECT_EQ(w->Combo1->itemText(1), U("01 翠湖苑"));
    ASSERT_EQ(w->Combo2->count(), 10);
    EXPECT_EQ(w->Combo2->itemText(5), U("005 房屋性质变更"));
    EXPECT_EQ(w->Combo1->currentIndex(), -1);

    // The checks, in order.
    w->Command1->click();
    choose(w->Combo1, U("全部"));
    w->Command1->click();
    choose(w->Combo2, U("001 "));
    w->DTPicker1->setDate(today);
    w->DTPicker2->setDate(today.addDays(-1));
    w->Command1->click();
    EXPECT_EQ(dialogs.texts(), (QStringList{U("请选择小区"), U("请选择签报类型"), U("日期范围不合法")}));
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 1);

    // Every type over the demo's half year: the list's own head and a row per
    // report that is not void.
    dialogs.clear();
    w->DTPicker1->setDate(today.addDays(-200));
    w->DTPicker2->setDate(today);
    choose(w->Combo2, U("009 "));
    w->Command1->click();
    EXPECT_EQ(w->MSFlexGrid1->Cols(), 9);
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 1);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(0, 8), U("状态"));
    for (int i = 1; i < w->Combo2->count() - 1; ++i) {
        w->Combo2->setCurrentIndex(i);
        const QString code = w->Combo2->currentText().left(3);
        SCOPED_TRACE(code.toStdString());
        w->Command1->click();
        const auto *list = signreports::statistics::ReportListFor(w->Combo2->currentText().mid(4));
        ASSERT_TRUE(list);
        platform::FlexGrid *g = w->MSFlexGrid1;
        EXPECT_EQ(g->Cols(), list->cells.size());
        EXPECT_EQ(g->Cols(), code == QStringLiteral("005") ? 12 : code == QStringLiteral("003") || code == QStringLiteral("004") ? 10 : 9);
        const int expected = count(QStringLiteral("SELECT COUNT(*) FROM 签报情况表 WHERE 签报类型代号 = ? AND 作废 = 0"), {code});
        EXPECT_GT(expected, 0);
        EXPECT_EQ(g->Rows() - 1, expected);
        EXPECT_EQ(column(g, 0).first(), QStringLiteral("1"));
        for (int c = 0; c < g->Cols(); ++c) // fitted: every column shows its head
            EXPECT_GT(g->ColWidth(c), 0);
    }
    // 房屋性质变更: the natures of the first household line.
    w->Combo2->setCurrentIndex(5);
    w->Command1->click();
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(0, 7), U("原房屋性质"));
    EXPECT_TRUE(column(w->MSFlexGrid1, 7).contains(U("02 商铺")));
    EXPECT_TRUE(column(w->MSFlexGrid1, 4).contains(U("翠湖路9号9室")));

    // All types: ordered by code; with the void listing every status is 作废.
    w->Combo2->setCurrentIndex(0);
    w->Command1->click();
    platform::FlexGrid *g = w->MSFlexGrid1;
    EXPECT_EQ(g->Cols(), 7);
    EXPECT_EQ(g->TextMatrix(0, 4), U("签报类型"));
    EXPECT_EQ(g->Rows() - 1, count(QStringLiteral("SELECT COUNT(*) FROM 签报情况表 WHERE 签报类型代号 IS NOT NULL AND 作废 = 0")));
    EXPECT_EQ(g->TextMatrix(1, 4), U("减免"));
    EXPECT_EQ(g->TextMatrix(g->Rows() - 1, 4), U("新进户"));
    // The grid holds the list's rows, cell for cell.
    {
        signreports::statistics::ReportListInput in;
        in.range = {w->DTPicker1->date(), w->DTPicker2->date()};
        const QVector<QStringList> rows = RunReportList(d, *signreports::statistics::ReportListFor(U("全部")), in);
        ASSERT_EQ(g->Rows() - 1, rows.size());
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < g->Cols(); ++c)
                ASSERT_EQ(g->TextMatrix(r + 1, c), rows[r][c]) << r << ' ' << c;
    }
    w->Check1->setChecked(true);
    w->Combo2->setCurrentIndex(3); // 业户更名
    w->Command1->click();
    ASSERT_EQ(g->Rows(), 2);
    EXPECT_EQ(g->TextMatrix(1, 8), U("作废"));
    w->Check1->setChecked(false);

    // One estate: only its reports.
    choose(w->Combo1, U("03 "));
    w->Combo2->setCurrentIndex(0);
    w->Command1->click();
    EXPECT_EQ(g->Rows() - 1, count(QStringLiteral("SELECT COUNT(*) FROM 签报情况表 WHERE 签报类型代号 IS NOT NULL AND 作废 = 0"
                                                  " AND 管理处 LIKE '03 %'")));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.lastText().toStdString();

    // Export: the grid as it stands, into a workbook.
    choose(w->Combo1, U("全部"));
    w->Command1->click();
    w->Command2->click();
    frmToExcel *x = frmToExcel::openInstance();
    ASSERT_TRUE(x);
    const QString file = programDir.path() + QStringLiteral("/签报.xlsx");
    // Handed over with an empty title and sheet name: the user types them.
    EXPECT_TRUE(x->Text1[1]->text().isEmpty());
    x->Text1[0]->setText(file);
    x->Text1[1]->setText(U("签报信息汇总"));
    x->Text1[2]->setText(QStringLiteral("Sheet1"));
    x->Check1->setChecked(false);
    x->Command2->click();
    QApplication::processEvents();
    const xlsxtest::Workbook wb = xlsxtest::read(file);
    ASSERT_TRUE(wb.ok) << wb.error.toStdString();
    const xlsxtest::Sheet *s = wb.sheet(QStringLiteral("Sheet1"));
    ASSERT_NE(s, nullptr);
    bool found = false;
    for (const auto &cell : s->cells)
        found = found || cell.text == g->TextMatrix(1, 1);
    EXPECT_TRUE(found) << g->TextMatrix(1, 1).toStdString();

    // Coming back to the window resets the date range, not the grid.
    const int rows = g->Rows();
    w->DTPicker1->setDate(today.addDays(-300));
    QWidget *lookup = session.openByName(signreports::gui::ReportLookupScreen);
    ASSERT_TRUE(lookup);
    session.mdi()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
    QApplication::processEvents();
    EXPECT_EQ(w->DTPicker1->date(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(g->Rows(), rows);

    // 退出 closes the window, not the program.
    w->Command3->click();
    QApplication::processEvents();
    EXPECT_EQ(platform::ScreenRegistry::instance().instanceOf(signreports::gui::ReportListsScreen), nullptr);
    EXPECT_TRUE(session.main()->isVisible());
}

TEST_F(ReportWindowsTest, StatisticsShowsAListAgainAsAWindowOpenedAfreshWould)
{
    // The grid as the user sees it: every text, each column's width and
    // alignments, the current cell.
    const auto shown = [](const platform::FlexGrid *g) {
        QStringList out;
        for (int r = 0; r < g->Rows(); ++r)
            for (int c = 0; c < g->Cols(); ++c)
                out << g->TextMatrix(r, c);
        for (int c = 0; c < g->Cols(); ++c)
            out << QStringLiteral("%1/%2/%3").arg(g->ColWidth(c)).arg(g->ColAlignment(c)).arg(g->ColAlignmentFixed(c));
        out << QStringLiteral("%1,%2").arg(g->Row()).arg(g->Col());
        return out;
    };
    const auto open = [&] {
        auto *w = openAs<frmQVT签报信息汇总>("1021", signreports::gui::ReportListsScreen);
        if (w) {
            choose(w->Combo1, U("全部"));
            w->DTPicker1->setDate(today.addDays(-200));
            w->DTPicker2->setDate(today);
        }
        return w;
    };
    auto *w = open();
    ASSERT_TRUE(w);
    // Wider and narrower lists first, each of many rows.
    for (int type : {5, 0, 3}) {
        w->Combo2->setCurrentIndex(type);
        w->Command1->click();
        EXPECT_GT(w->MSFlexGrid1->Rows(), 2) << type;
    }
    // Changed between: long, empty and NULL texts.
    const QString longText = QString(U("很长的事由")).repeated(12);
    const QString first = d.scalar(QStringLiteral("SELECT MIN(ID) FROM 签报情况表 WHERE 签报类型代号 = '003' AND 作废 = 0")).toString();
    d.exec(QStringLiteral("UPDATE 签报情况表 SET 签报事由 = ?, 结果 = NULL WHERE ID = ?"), {longText, first});
    d.exec(QStringLiteral("UPDATE 签报情况表 SET 签报事由 = '', 拟稿人 = NULL WHERE 签报类型代号 = '003' AND ID <> ?"), {first});
    w->Combo2->setCurrentIndex(3);
    w->Command1->click();
    const QStringList again = shown(w->MSFlexGrid1);
    platform::FlexGrid *g = w->MSFlexGrid1;
    signreports::statistics::ReportListInput in;
    in.range = {w->DTPicker1->date(), w->DTPicker2->date()};
    const QVector<QStringList> rows = RunReportList(d, *signreports::statistics::ReportListFor(U("业户更名")), in);
    ASSERT_EQ(g->Rows() - 1, rows.size());
    ASSERT_GE(rows.size(), 2);
    for (int r = 0; r < rows.size(); ++r)
        EXPECT_EQ(QStringList(rows[r].mid(0, g->Cols())), [&] {
            QStringList cells;
            for (int c = 0; c < g->Cols(); ++c)
                cells << g->TextMatrix(r + 1, c);
            return cells;
        }()) << r;
    EXPECT_EQ(g->TextMatrix(1, 9), longText);
    EXPECT_EQ(g->TextMatrix(2, 2), QString());
    EXPECT_EQ(g->TextMatrix(2, 9), QString());

    // The same list in a window opened afresh and filled once.
    w->Command3->click();
    QApplication::processEvents();
    auto *fresh = open();
    ASSERT_TRUE(fresh);
    ASSERT_NE(fresh, w);
    fresh->Combo2->setCurrentIndex(3);
    fresh->Command1->click();
    EXPECT_EQ(shown(fresh->MSFlexGrid1), again);
}

TEST_F(ReportWindowsTest, LookupShowsTheReportsEachUserMaySeeAndOneReportWhole)
{
    // A report of another drafter: the administrator sees it, the operator not.
    d.exec(QStringLiteral("INSERT INTO 签报情况表 (文号字, 流水号, 签报类型代号, 签报类型, 管理处, 用户代号, 拟稿人, 拟稿日期, 发送, 作废, 结束)"
                          " VALUES (?, '0001', '007', ?, ?, '1022', ?, ?, 1, 0, 0)"),
           {U("其他2000-"), U("其他"), U("02 金桂园"), U("唐明"), QDate(2000, 1, 1)});
    const int legacyReports = count(QStringLiteral("SELECT COUNT(*) FROM 签报情况表 WHERE 签报类型代号 IS NOT NULL"));

    auto *w = openAs<frmQVT签报查阅>("1001", signreports::gui::ReportLookupScreen);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), U("全部签报查询"));
    EXPECT_TRUE(session.mdi()->viewport()->rect().contains(w->parentWidget()->geometry()));
    EXPECT_GE(w->height(), w->Frame2->geometry().bottom());
    QTreeWidget *t = w->TreeView1;
    ASSERT_EQ(t->topLevelItemCount(), 1);
    QTreeWidgetItem *root = t->topLevelItem(0);
    EXPECT_EQ(root->text(0), U("总部"));
    ASSERT_EQ(root->childCount(), 4);
    EXPECT_EQ(root->child(0)->text(0), U("翠湖苑"));
    // An estate's reports are built when it is first expanded; until then
    // the estate shows that it can be.
    QTreeWidgetItem *first = root->child(0);
    EXPECT_EQ(first->childCount(), 0);
    EXPECT_EQ(first->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    const QStringList firstReports = [&] {
        QStringList out;
        d.forEach(QStringLiteral("SELECT 文号字 || 流水号, 签报类型 FROM 签报情况表 WHERE 签报类型代号 IS NOT NULL"
                                 " AND 管理处 LIKE '01 %' ORDER BY ID"),
                  {}, [&](const db::Row &r) { out << r.value(0).toString() + QLatin1Char(' ') + r.value(1).toString(); });
        return out;
    }();
    ASSERT_FALSE(firstReports.isEmpty());
    t->expandItem(first);
    QStringList shown;
    for (int i = 0; i < first->childCount(); ++i)
        shown << first->child(i)->text(0);
    EXPECT_EQ(shown, firstReports);
    t->collapseItem(first);
    t->expandItem(first); // built once
    EXPECT_EQ(first->childCount(), firstReports.size());
    int reports = 0;
    for (int i = 0; i < root->childCount(); ++i) {
        root->child(i)->setExpanded(true);
        reports += root->child(i)->childCount();
        if (root->child(i)->childCount() == 0) {
            EXPECT_EQ(root->child(i)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
        }
    }
    EXPECT_EQ(reports, legacyReports);
    EXPECT_FALSE(w->Command1->isEnabled());
    EXPECT_FALSE(w->Command3->isEnabled());
    EXPECT_TRUE(w->Option1->isChecked());

    // The reduction in routing with its two attachments.
    const QString number = text(QStringLiteral("SELECT 签报文号 FROM 签报附件情况表 WHERE 文件名 = ?"), {U("减免申请书.pdf")});
    QTreeWidgetItem *node = w->nodeOf(QLatin1Char('#') + number);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->parent()->text(0), U("翠湖苑"));
    w->TreeView1_NodeClick(node);
    EXPECT_EQ(w->Label1->text(), U("关于减免的签报"));
    EXPECT_EQ(w->Label4->text(), U("翠湖路9号"));
    EXPECT_EQ(w->Text2->text(), U("谢文"));
    EXPECT_EQ(w->Label8->text(), U("流转中"));
    EXPECT_TRUE(w->Text4->toPlainText().startsWith(U("唐明→周志远\n当前位置："))) << w->Text4->toPlainText().toStdString();
    // The routing line and the position: two lines, the line break (CR LF) not shown as a character.
    EXPECT_EQ(w->Text4->document()->blockCount(), 2);
    EXPECT_FALSE(w->Text4->toPlainText().contains(QLatin1Char('\r')));
    ASSERT_EQ(w->List1->count(), 2);
    EXPECT_EQ(w->List1->item(0)->text(), U("减免申请书 减免申请书.pdf"));
    EXPECT_TRUE(w->Command1->isEnabled());
    EXPECT_TRUE(w->Command3->isEnabled());

    // Double-clicking the attachment writes it into the work folder and opens it.
    w->List1->setCurrentRow(0);
    w->List1_DblClick();
    ASSERT_EQ(dialogs.shellOpened.size(), 1);
    EXPECT_EQ(dialogs.shellOpened[0], platform::workFolder(U("附件")) + U("/减免申请书.pdf"));
    QFile pdf(dialogs.shellOpened[0]);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));

    // An ended report: its opinions, a double-click shows one titled with its user.
    // (The demo holds ended reductions of other roads too; this is the one
    // whose first opinion is a sentence of its own.)
    const QString ended = text(QStringLiteral("SELECT s.文号字 || s.流水号 FROM 签报情况表 s WHERE s.签报类型代号 = '001' AND s.结束 = 1"
                                              " AND EXISTS (SELECT 1 FROM 签报流转情况表 f WHERE f.签报文号 = s.文号字 || s.流水号"
                                              " AND f.意见 = ?)"),
                               {U("情况属实，同意报总经理审批。")});
    w->TreeView1_NodeClick(w->nodeOf(QLatin1Char('#') + ended));
    EXPECT_EQ(w->Text4->toPlainText(), U("结束"));
    EXPECT_EQ(w->Label8->text(), U("同意"));
    ASSERT_EQ(w->List3->count(), 2);
    EXPECT_TRUE(w->List3->item(0)->text().startsWith(U("1022 唐明 会签日期:")));
    dialogs.clear();
    w->List3->setCurrentRow(0);
    w->List3_DblClick();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, U("唐明"));
    EXPECT_EQ(dialogs.messages[0].text, U("情况属实，同意报总经理审批。"));

    // The root empties the detail.
    w->TreeView1_NodeClick(root);
    EXPECT_TRUE(w->Label1->text().isEmpty());
    EXPECT_EQ(w->List1->count(), 0);
    EXPECT_FALSE(w->Command1->isEnabled());

    // Search by number: any drafter's report, shown at once.
    dialogs.clear();
    w->Text5->setText(U("其他2000-0001"));
    w->Command4->click();
    ASSERT_EQ(t->topLevelItemCount(), 1);
    EXPECT_EQ(t->topLevelItem(0)->text(0), U("其他2000-0001 其他"));
    EXPECT_EQ(w->Text2->text(), U("唐明"));
    // By address and household: the administrator's own reports only (none).
    w->Option2->setChecked(true);
    w->Text5->setText(U("翠湖路"));
    w->Command4->click();
    EXPECT_EQ(t->topLevelItemCount(), 0);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // Nothing found: said, and the detail emptied.
    w->Option3->setChecked(true);
    w->Text5->setText(U("没有这个人"));
    w->Command4->click();
    EXPECT_EQ(dialogs.texts(), QStringList{U("没有关于该业户的签报")});
    EXPECT_TRUE(w->Text2->text().isEmpty());
    // A report deleted while shown: said, nothing else.
    w->Option1->setChecked(true);
    w->Text5->setText(U("其他2000-0001"));
    w->Command4->click();
    d.exec(QStringLiteral("DELETE FROM 签报情况表 WHERE 文号字 = ?"), {U("其他2000-")});
    dialogs.clear();
    w->TreeView1_NodeClick(t->topLevelItem(0));
    EXPECT_EQ(dialogs.texts(), QStringList{U("没有查询到该签报")});
    EXPECT_TRUE(w->Text2->text().isEmpty());
    EXPECT_FALSE(w->Command1->isEnabled());
    // 刷新 builds the estate tree again.
    w->Command2->click();
    ASSERT_EQ(t->topLevelItemCount(), 1);
    EXPECT_EQ(t->topLevelItem(0)->childCount(), 4);
}

// A stored file whose name is longer than the disk holds: double-clicking it
// says so in words, and nothing is written or opened.
TEST_F(ReportWindowsTest, LookupSaysInWordsThatAnAttachmentsNameIsTooLong)
{
    const QString longName = QString(250, QChar(u'减')) + U(".pdf"); // within the column, beyond the disk
    d.exec(QStringLiteral("UPDATE 签报附件情况表 SET 文件名 = ? WHERE 文件名 = ?"), {longName, U("减免申请书.pdf")});
    const QString number = text(QStringLiteral("SELECT 签报文号 FROM 签报附件情况表 WHERE 文件名 = ?"), {longName});
    auto *w = openAs<frmQVT签报查阅>("1001", signreports::gui::ReportLookupScreen);
    ASSERT_TRUE(w);
    QTreeWidgetItem *node = w->nodeOf(QLatin1Char('#') + number);
    ASSERT_TRUE(node);
    w->TreeView1_NodeClick(node);
    ASSERT_EQ(w->List1->count(), 2);
    int row = -1;
    for (int i = 0; i < w->List1->count(); ++i)
        if (w->List1->item(i)->text().endsWith(longName))
            row = i;
    ASSERT_GE(row, 0);
    dialogs.clear();
    w->List1->setCurrentRow(row);
    w->List1_DblClick();
    EXPECT_TRUE(dialogs.shellOpened.isEmpty());
    EXPECT_EQ(dialogs.texts(), QStringList{U("文件名过长，本机无法保存该文件。")});
    EXPECT_FALSE(QDir(platform::workFolder(U("附件"))).entryList(QDir::Files).contains(longName));
}

TEST_F(ReportWindowsTest, OperatorsSeeTheirOwnReportsAndFindThemByAddressAndHousehold)
{
    d.exec(QStringLiteral("INSERT INTO 签报情况表 (文号字, 流水号, 签报类型代号, 签报类型, 管理处, 用户代号, 拟稿人, 拟稿日期, 发送, 作废, 结束)"
                          " VALUES (?, '0001', '007', ?, ?, '1022', ?, ?, 1, 0, 0)"),
           {U("其他2000-"), U("其他"), U("02 金桂园"), U("唐明"), QDate(2000, 1, 1)});
    auto *w = openAs<frmQVT签报查阅>("1021", signreports::gui::ReportLookupScreen);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->nodeOf(U("#其他2000-0001")), nullptr);
    EXPECT_TRUE(w->nodeOf(U("$01")));
    const int own = count(QStringLiteral("SELECT COUNT(*) FROM 签报情况表 WHERE 签报类型代号 IS NOT NULL AND 用户代号 = '1021'"));
    // A report of an estate not yet expanded is found by its key, built with
    // its estate's other reports.
    const QString mine = text(QStringLiteral("SELECT 文号字 || 流水号 FROM 签报情况表 WHERE 签报类型代号 IS NOT NULL"
                                             " AND 用户代号 = '1021' ORDER BY ID DESC LIMIT 1"));
    QTreeWidgetItem *found = w->nodeOf(QLatin1Char('#') + mine);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->text(0).startsWith(mine + QLatin1Char(' ')));
    ASSERT_TRUE(found->parent() && found->parent()->parent());
    EXPECT_EQ(found->parent()->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    EXPECT_EQ(w->nodeOf(QLatin1Char('#') + mine), found);
    int reports = 0;
    for (int i = 0; i < w->TreeView1->topLevelItem(0)->childCount(); ++i) {
        w->TreeView1->topLevelItem(0)->child(i)->setExpanded(true);
        reports += w->TreeView1->topLevelItem(0)->child(i)->childCount();
    }
    EXPECT_EQ(reports, own);

    w->Option2->setChecked(true);
    w->Text5->setText(U("翠湖路9号"));
    w->Command4->click();
    const int byAddress = w->TreeView1->topLevelItemCount();
    EXPECT_GT(byAddress, 0);
    EXPECT_FALSE(w->Label1->text().isEmpty()); // the first is shown at once
    w->Option3->setChecked(true);
    w->Text5->setText(U("王建国"));
    w->Command4->click();
    ASSERT_EQ(w->TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(w->Label4->text(), U("翠湖路9号101室 王建国"));
    EXPECT_EQ(w->Label8->text(), U("同意"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.lastText().toStdString();
}

} // namespace

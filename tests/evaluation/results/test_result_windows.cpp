// The result windows driven as users open them on the demo database: the
// result view (1003, the schemes' owner), ranking and statistics (1001
// 总经理), the single result and opinions (1003), self-summaries (1012).
#include "demo_screen_fixture.h"

#include "evaluation/objective/objective_demo.h"
#include "evaluation/results/publishing.h"
#include "evaluation/results/result_view.h"
#include "evaluation/results/ui/opinions_window.h"
#include "evaluation/results/ui/ranking_window.h"
#include "evaluation/results/ui/result_viewer.h"
#include "evaluation/results/ui/results_screens.h"
#include "evaluation/results/ui/single_result_window.h"
#include "evaluation/results/ui/stats_window.h"
#include "evaluation/results/ui/summary_window.h"
#include "evaluation/rounds/ui/organiser_window.h"
#include "evaluation/rounds/ui/rounds_screens.h"
#include "common/frmtoexcel.h"
#include "platform/flexgrid.h"
#include "platform/storedfile.h"
#include "platform/twips.h"
#include "platform/vb.h"
#include "replace_question.h"
#include "../../common/xlsx_reader.h"

#include <QFile>
#include <QFontMetrics>
#include <QMdiSubWindow>
#include <QStyleOptionComboBox>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

using namespace evaluation::results;
using namespace evaluation::results::gui;

namespace {

// Prints go to a PDF file.
class PdfDialogs : public ScriptedDialogs {
public:
    // Target path of the next print; a test sets it before it clicks a print button.
    QString pdf;
    // Sets the printer to write a PDF under the given path and returns true, as if the user had
    // confirmed the dialog, so no real printer is needed.
    bool choosePrinter(QPrinter *printer) override
    {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return true;
    }
};

// The save dialog answers with a name and the filter entry the user chose
// (by its place in the filter).
class ChosenKindDialogs : public ScriptedDialogs {
public:
    // Places in the filter to choose, one taken from the front for each save dialog that asks for
    // the filter; when the list is empty the first entry counts as chosen.
    QList<int> entries;
    QString saveFileAs(const QString &caption, const QString &dir, const QString &filter, QString *chosenFilter) override
    {
        // The name itself comes from the scripted list of files, as in any other scripted save.
        const QString path = saveFile(caption, dir, filter);
        // The filter is one string with its entries separated by two semicolons. A caller that
        // passes no pointer does not want the entry, and then none is used up.
        if (chosenFilter)
            *chosenFilter = filter.split(QStringLiteral(";;")).value(entries.isEmpty() ? 0 : entries.takeFirst());
        return path;
    }
};

// Fixture that logs in on the demo database, opens the windows through the session and drives
// their controls. The open and list helpers bring a window to a known state, with the window
// handed back through a pointer reference because ASSERT needs a function that returns void.
class ResultWindowsTest : public testsupport::DemoScreenTest {
protected:
    // The rounds screens are registered too, because some tests start from the organiser's window
    // or bring it to the front.
    void registerScreens() override
    {
        evaluation::RegisterResultScreens();
        evaluation::rounds::RegisterRoundScreens();
    }

    // Composes the entry with the same entryText the round lists are filled from, so the tests
    // keep matching when the demo period moves.
    QString quarterRound(const QString &name = QStringLiteral("季度考核")) const
    {
        const auto [first, last] = evaluation::objective::DemoPeriod();
        return RoundKey{first.startOfDay(), last.startOfDay(), name}.entryText();
    }
    // Picks the first entry that begins with the text. Setting the index in code does not emit
    // activated, so a caller that wants the window to react must call the click handler or emit
    // the signal itself. A failed ASSERT leaves only this helper, not the test.
    static void choose(QComboBox *box, const QString &text)
    {
        const int i = box->findText(text, Qt::MatchStartsWith);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
    }
    // The organiser's result view with BM-01 and its quarter round chosen,
    // the round not listed yet.
    void openViewOnQuarterRound(frm考评结果察看 *&w)
    {
        ASSERT_TRUE(session.login(QStringLiteral("1003")));
        w = dynamic_cast<frm考评结果察看 *>(session.openByName(ViewerScreen));
        ASSERT_NE(w, nullptr);
        choose(w->Combo1, QStringLiteral("BM-01"));
        // Choosing the scheme fills the list of rounds, so it has to come before the round is
        // chosen.
        w->Combo1_Click();
        choose(w->Combo2, quarterRound());
    }
    // The single result window on GW-01's quarter round, as its owner opens
    // it and chooses them.
    void openSingleResultOnQuarterRound(frm考评结果 *&w)
    {
        ASSERT_TRUE(session.login(QStringLiteral("1003")));
        w = dynamic_cast<frm考评结果 *>(session.open(QStringLiteral("考评结果显示")));
        ASSERT_NE(w, nullptr);
        choose(w->Combo1, QStringLiteral("GW-01"));
        // Stands for the user's choice, which setCurrentIndex alone does not signal; it fills
        // Combo3 with the rounds of the scheme.
        Q_EMIT w->Combo1->activated(w->Combo1->currentIndex());
        const auto [first, last] = evaluation::objective::DemoPeriod();
        // This window names a round by its evaluation date, which in the demo is the day after the
        // period ends, and not by the period as quarterRound does.
        choose(w->Combo3, ShortDate(last.addDays(1).startOfDay()) + QStringLiteral(" [季度考核]"));
        Q_EMIT w->Combo3->activated(w->Combo3->currentIndex());
    }
    // The same window showing the round's first published sheet.
    void showFirstSheet(frm考评结果 *&w)
    {
        openSingleResultOnQuarterRound(w);
        // A failed ASSERT inside the called helper returns from that helper only, so the pointer
        // is checked again before it is used.
        ASSERT_NE(w, nullptr);
        ASSERT_GT(w->Combo2->count(), 0);
        w->Combo2->setCurrentIndex(0);
        w->Command1->click();
        // One heading row and three items.
        ASSERT_EQ(w->MS1->Rows(), 4);
    }
    // The opinions window listing GW-01's opinions of the demo period.
    void listOpinions(frm考评意见 *&w)
    {
        ASSERT_TRUE(session.login(QStringLiteral("1003")));
        w = dynamic_cast<frm考评意见 *>(session.open(QStringLiteral("考评意见")));
        ASSERT_NE(w, nullptr);
        const auto [first, last] = evaluation::objective::DemoPeriod();
        choose(w->Combo1[0], ShortDate(first.startOfDay()));
        choose(w->Combo1[1], ShortDate(last.startOfDay()));
        for (int i = 0; i < w->List1->count(); ++i)
            if (w->List1->item(i)->text().startsWith(QStringLiteral("GW-01")))
                w->List1->item(i)->setCheckState(Qt::Checked);
        w->Command3->click();
        // One heading row and the two opinions of the round.
        ASSERT_EQ(w->MSFlexGrid1->Rows(), 3);
    }
    // GW-01's quarter round listed in the ranking window, as the organiser lists it.
    void listQuarterRanking(frm考评结果排序 *w) const
    {
        // The handlers are called directly and nothing here needs the session, so the helper also
        // works on a window that a test has created itself.
        choose(w->Combo1, QStringLiteral("GW-01"));
        w->Combo1_Click();
        choose(w->Combo2, quarterRound());
        w->Combo2_Click();
    }
    // Looks the id up by the scheme's number, since ids are given out by the database and are not
    // fixed.
    qint64 scheme(const char *number) const
    {
        return db::main().scalar(QStringLiteral("SELECT 标识ID FROM 考评体系标识 WHERE 体系编号 = ?"), {QString::fromUtf8(number)}).toLongLong();
    }
    // Finds the first body row whose cell equals the text exactly, or -1. The search starts below
    // the fixed rows, so a heading with the same text is not taken for a hit.
    int rowOf(platform::FlexGrid *g, int col, const QString &text) const
    {
        for (int r = g->FixedRows(); r < g->Rows(); ++r)
            if (g->TextMatrix(r, col) == text)
                return r;
        return -1;
    }
    void clickCell(platform::FlexGrid *g, int row, int col)
    {
        // The current cell is set before the signal, as with a real click, so a handler that asks
        // the grid for its row finds the clicked one.
        g->setRow(row);
        g->setCol(col);
        Q_EMIT g->Click(row, col);
    }
    // The chosen entry's text fits the box's text field.
    static bool showsWhole(QComboBox *box)
    {
        QStyleOptionComboBox opt;
        opt.initFrom(box);
        opt.editable = box->isEditable();
        // Asks the style for the text field alone, without frame and arrow. The width is right
        // only once the window has been laid out, so tests process events first.
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
        return QFontMetrics(box->font()).horizontalAdvance(box->currentText()) <= field.width();
    }
    // Every text of the column fits on one line: its width, the cell's
    // margins and its line.
    static void expectColumnFits(platform::FlexGrid *g, int col)
    {
        // Column widths are kept in twips and text is measured in pixels, hence the conversion
        // before the two are compared.
        const QFontMetrics fm(g->font());
        for (int r = 0; r < g->Rows(); ++r)
            EXPECT_GE(platform::TwipsToPixelsX(g->ColWidth(col)), fm.horizontalAdvance(g->TextMatrix(r, col)) + 7)
                << "row " << r << " column " << col << ": " << g->TextMatrix(r, col).toStdString();
    }
};

TEST_F(ResultWindowsTest, TheOrganisersButtonOpensTheResultView)
{
    ASSERT_TRUE(session.login(QStringLiteral("1003")));
    auto *organiser = dynamic_cast<evaluation::rounds::gui::frm考评 *>(session.open(QStringLiteral("组织考评")));
    ASSERT_NE(organiser, nullptr);
    organiser->Command1->click();
    // Lets the opening and activation of the new window finish before the session is asked for its
    // active screen.
    QApplication::processEvents();
    auto *w = dynamic_cast<frm考评结果察看 *>(session.activeScreen());
    ASSERT_NE(w, nullptr);
    EXPECT_GE(w->Combo1->findText(QStringLiteral("GW-01"), Qt::MatchStartsWith), 0);
    EXPECT_GE(w->Combo1->findText(QStringLiteral("BM-01"), Qt::MatchStartsWith), 0);
    organiser->Command1->click();
    QApplication::processEvents();
    EXPECT_EQ(session.activeScreen(), w) << "one instance, brought to the front";
}

// Checks the list of a round against the database: one checkable, unticked entry per sheet,
// carrying the sheet's id, while the item grid stays empty.
TEST_F(ResultWindowsTest, ResultViewListsARoundsSheetsUntickedWithTheirIdsAndNothingShown)
{
    frm考评结果察看 *w = nullptr;
    // Stops the test if the helper failed, since its own ASSERT would only have ended the helper
    // and left w null.
    ASSERT_NO_FATAL_FAILURE(openViewOnQuarterRound(w));
    // Listed twice: the second list replaces the first.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        w->Combo2_Click();
        const RoundKey *round = w->round();
        ASSERT_NE(round, nullptr);
        // The expected sheets are read with the window's own round key, so names, ids and order
        // can be compared entry by entry.
        const QList<SheetEntry> sheets = RoundSheets(db::main(), scheme("BM-01"), *round);
        ASSERT_EQ(sheets.size(), 4);
        ASSERT_EQ(w->List1->count(), sheets.size());
        for (int i = 0; i < sheets.size(); ++i) {
            const QListWidgetItem *item = w->List1->item(i);
            EXPECT_EQ(item->text(), sheets[i].object);
            EXPECT_EQ(item->data(Qt::UserRole).toLongLong(), sheets[i].id);
            EXPECT_TRUE(item->flags() & Qt::ItemIsUserCheckable);
            EXPECT_TRUE(item->flags() & Qt::ItemIsEnabled);
            EXPECT_EQ(item->checkState(), Qt::Unchecked);
        }
        // No sheet is chosen and none shown.
        EXPECT_EQ(w->List1->currentRow(), -1);
        // The heading row alone: listing a round shows no sheet.
        EXPECT_EQ(w->MSFlexGrid1->Rows(), 1);
        // Ticking a listed sheet leaves the item list as it is.
        w->List1->item(1)->setCheckState(Qt::Checked);
        EXPECT_EQ(w->MSFlexGrid1->Rows(), 1);
    }
}

// Follows an open round through its whole life in the window: listing, looking into gaps,
// refreshing objective data, correcting a score and publishing. The steps build on each other, so
// their order matters.
TEST_F(ResultWindowsTest, ResultViewShowsStatesRefreshesEditsAndPublishes)
{
    ASSERT_TRUE(session.login(QStringLiteral("1003")));
    auto *w = dynamic_cast<frm考评结果察看 *>(session.openByName(ViewerScreen));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->subWindow()->isMaximized());
    // Without a scheme there is no round to list unscored posts for.
    EXPECT_FALSE(w->Command5->isEnabled());
    choose(w->Combo1, QStringLiteral("BM-01"));
    w->Combo1_Click();
    EXPECT_TRUE(w->Command5->isEnabled());
    EXPECT_GE(w->Combo2->currentIndex(), 0) << "the last round is chosen";
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 1);
    choose(w->Combo2, quarterRound());
    w->Combo2_Click();
    ASSERT_EQ(w->List1->count(), 4);
    EXPECT_EQ(w->List1->item(0)->text(), QStringLiteral("翠湖苑服务中心"));

    // Another window in front and back: the choices stay.
    const QString chosen = w->Combo2->currentText();
    ASSERT_NE(session.open(QStringLiteral("组织考评")), nullptr);
    ASSERT_NE(session.activeScreen(), w);
    session.mdi()->setActiveSubWindow(w->subWindow());
    QApplication::processEvents();
    EXPECT_EQ(w->Combo2->currentText(), chosen);
    EXPECT_EQ(w->List1->count(), 4);
    EXPECT_TRUE(w->subWindow()->isMaximized());

    // The last centre: its general manager's rows unscored, objective data missing.
    w->List1->setCurrentRow(3);
    w->List1_Click();
    ASSERT_EQ(w->MSFlexGrid1->Rows(), 4);
    // The row is looked up by its type, so the test does not depend on the order of the items; its
    // number is used again after every reload below.
    const int objective = rowOf(w->MSFlexGrid1, VcType, Objective);
    ASSERT_GT(objective, 0);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(objective, VcState), StateNoData);
    EXPECT_EQ(w->MSFlexGrid1->cellBackColor(objective, 1), QColor(255, 230, 160));
    // Takes one of the first two rows that is not the objective one: row 2 if the objective item
    // is in row 1, otherwise row 1.
    const int subjective = objective == 1 ? 2 : 1;
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(subjective, VcState), StateUnscored);
    EXPECT_FALSE(w->Text2->text().isEmpty());

    // The unscored posts of the whole round; the opinions of the first sheet.
    clickCell(w->MSFlexGrid1, subjective, 1);
    EXPECT_TRUE(w->Command5->isEnabled());
    EXPECT_FALSE(w->Command1->isEnabled()) << "a subjective item has no editor";
    EXPECT_TRUE(w->Command9->isVisible());
    w->Command5->click();
    EXPECT_TRUE(w->Picture1->isVisible());
    EXPECT_GE(w->MSFlexGrid2->Rows(), 2);
    // The gap seen on the chosen item must show up in the list of posts as well, under the post
    // that has yet to score.
    EXPECT_GE(rowOf(w->MSFlexGrid2, 2, QStringLiteral("P001 总经理")), 1);
    w->Command9->click();
    EXPECT_TRUE(w->Picture3->isVisible());
    EXPECT_GE(w->MSFlexGrid4->Rows(), 3);
    w->Command10->click();
    EXPECT_FALSE(w->Picture3->isVisible());
    // First the case without opinions, which gives a message in place of an empty panel; the first
    // sheet below has one opinion.
    w->Command7->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("无考评意见")) << "the last centre has no opinion";
    w->List1->setCurrentRow(0);
    w->List1_Click();
    EXPECT_FALSE(w->Picture1->isVisible()) << "showing an object hides the panels";
    w->Command7->click();
    EXPECT_TRUE(w->Picture2->isVisible());
    EXPECT_EQ(w->MSFlexGrid3->Rows(), 2);

    // The refresh writes the collected value of the quarter into every open sheet.
    dialogs.clear();
    // The refresh works on the whole round and not just the shown sheet, so the check counts the
    // objective rows without a value over all its sheets.
    w->Command12->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("重新获取客观数据完成"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评表 t INNER JOIN 考评表索引 i ON t.考评表索引ID = i.考评表ID"
                                   " WHERE i.标识ID = ? AND i.考评表名称 = '季度考核' AND t.数据类型 = '客观数据' AND t.考评数据 IS NULL"),
                    {scheme("BM-01")}),
              0);
    // The shown sheet is read again after the refresh, and the objective item keeps its row.
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(objective, VcState), StateHasData);

    // The score edit: not a number is refused, a value in a band takes its score.
    clickCell(w->MSFlexGrid1, objective, 1);
    // The editor opens only for an objective item on an unpublished sheet; the two refusals are
    // tested above and at the end.
    ASSERT_TRUE(w->Command1->isEnabled());
    EXPECT_EQ(w->Text1[0]->text(), w->MSFlexGrid1->TextMatrix(objective, VcName));
    w->Text1[1]->setText(QStringLiteral("abc"));
    // The question is answered with Yes, so the refusal that follows comes from the value and not
    // from the user.
    dialogs.answers = {ui::vbYes};
    w->Command1->click();
    EXPECT_EQ(dialogs.lastText(), NotANumberText);
    w->Text1[1]->setText(QStringLiteral("96"));
    dialogs.answers = {ui::vbYes};
    w->Command1->click();
    // 96 is the measured value and not the score: it falls into a band whose score is 100, and
    // that is what the grid shows.
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(objective, VcScore), QStringLiteral("100"));
    EXPECT_FALSE(w->Command1->isEnabled());

    // Publishing: nothing ticked, then every open sheet.
    dialogs.answers = {ui::vbYes};
    w->Command4->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择准备公布考评结果的考评对象"));
    // Ticks every sheet that is still open, which at this point is all four.
    w->Command2->click();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(w->ticked(i));
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 4) << "ticking from code does not reload the grid";
    dialogs.answers = {ui::vbYes};
    w->Command4->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评表索引 WHERE 标识ID = ? AND 考评表名称 = '季度考核' AND 考评结束 = 1"),
                    {scheme("BM-01")}),
              4);
    // Publishing also closes the scoring: no scoring row of the round may be left marked as
    // unscored, including those that were never filled in.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评打分表 d INNER JOIN 考评表索引 i ON d.考评索引ID = i.考评表ID"
                                   " WHERE i.标识ID = ? AND i.考评表名称 = '季度考核' AND d.已打分 = 0"),
                    {scheme("BM-01")}),
              0);
    // The grid is back to its heading, so no sheet shown before publishing can be edited
    // afterwards.
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 1);
    w->Command3->click();
    // The same button that ticked four sheets before publishing finds none to tick now.
    w->Command2->click();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(w->ticked(i)) << "published sheets are not ticked";
    w->List1->setCurrentRow(0);
    w->List1_Click();
    clickCell(w->MSFlexGrid1, objective, 1);
    EXPECT_FALSE(w->Command1->isEnabled()) << "a published sheet's scores are not edited";
}

// Checks that nothing the user has to read is cut off: the chosen scheme and round, the state
// column, and the panel with the unscored posts.
TEST_F(ResultWindowsTest, ResultViewShowsTheRoundTheStatesAndTheUnscoredPostsWhole)
{
    frm考评结果察看 *w = nullptr;
    ASSERT_NO_FATAL_FAILURE(openViewOnQuarterRound(w));
    w->Combo2_Click();
    // Gives the layout a chance to settle, since the widths of the boxes are measured next.
    QApplication::processEvents();
    EXPECT_TRUE(showsWhole(w->Combo1));
    EXPECT_TRUE(showsWhole(w->Combo2)) << w->Combo2->currentText().toStdString();
    w->List1->setCurrentRow(3);
    w->List1_Click();
    // The column must really contain the longer state texts, or the width check would pass on an
    // easier sheet.
    ASSERT_GE(rowOf(w->MSFlexGrid1, VcState, StateNoData), 1);
    expectColumnFits(w->MSFlexGrid1, VcState);
    clickCell(w->MSFlexGrid1, rowOf(w->MSFlexGrid1, VcState, StateUnscored), 1);
    w->Command5->click();
    ASSERT_TRUE(w->Picture1->isVisible());
    ASSERT_GE(w->MSFlexGrid2->Rows(), 2);
    for (int c = 1; c <= 3; ++c)
        expectColumnFits(w->MSFlexGrid2, c);
    // The panel paints its own background over the item grid.
    EXPECT_TRUE(w->Picture1->testAttribute(Qt::WA_StyledBackground));
    EXPECT_TRUE(w->Picture1->styleSheet().contains(QStringLiteral("background")));
}

// Checks that the round's name is fully readable and that the figures of the worst ten are not
// covered by the button next to them.
TEST_F(ResultWindowsTest, RankingShowsTheRoundWholeAndTheBottomFiguresBesideTheirButton)
{
    ASSERT_TRUE(session.login(QStringLiteral("1001")));
    auto *w = dynamic_cast<frm考评结果排序 *>(session.open(QStringLiteral("考评结果排序")));
    ASSERT_NE(w, nullptr);
    listQuarterRanking(w);
    QApplication::processEvents();
    EXPECT_TRUE(showsWhole(w->Combo2)) << w->Combo2->currentText().toStdString();
    w->Command3->click();
    // Asks whether the panel would be visible inside the window, whatever the state of the window
    // itself.
    ASSERT_TRUE(w->Picture4->isVisibleTo(w));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(w->Label11[i]->text().isEmpty());
        // A label may touch the button but not share a pixel with it.
        EXPECT_FALSE(w->Label11[i]->geometry().intersects(w->Command4->geometry())) << i;
    }
}

// The charts draw their bars only: the axis beside the first bar is a thin
// line standing on the baseline, on an empty chart and on a listed one.
TEST_F(ResultWindowsTest, RankingChartsDrawNoBarLeftOfTheFirst)
{
    ASSERT_TRUE(session.login(QStringLiteral("1001")));
    auto *w = dynamic_cast<frm考评结果排序 *>(session.open(QStringLiteral("考评结果排序")));
    ASSERT_NE(w, nullptr);
    // Used twice, before and after a round is listed, because the axis must not change with the
    // bars.
    auto expectThinAxes = [&](const char *when) {
        // Element 10 of each picture array is the axis; elements 0 to 9 are the bars.
        const std::pair<QLabel *, QFrame *> axes[] = {{w->Picture2[10], w->Line2}, {w->Picture3[10], w->Line1}};
        for (const auto &[axis, baseline] : axes) {
            EXPECT_LE(axis->width(), baseline->height()) << when;
            EXPECT_EQ(axis->x(), baseline->x()) << when;
            // QRect::bottom is the last row inside the rectangle, so one more is the row where the
            // baseline has to begin.
            EXPECT_EQ(axis->geometry().bottom() + 1, baseline->y()) << when;
        }
    };
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(w->Picture2[i]->isVisibleTo(w)) << "an empty chart shows no bar " << i;
    expectThinAxes("empty");
    listQuarterRanking(w);
    ASSERT_TRUE(w->Picture2[0]->isVisibleTo(w));
    // A bar is more than ten times as wide as the axis, so the axis cannot be taken for an
    // eleventh bar.
    EXPECT_GT(w->Picture2[0]->width(), 10 * w->Picture2[10]->width());
    EXPECT_LT(w->Picture2[10]->geometry().right(), w->Picture2[0]->x());
    expectThinAxes("listed");
}

// Goes through what the ranking window offers for a listed round: the sorted list, both charts,
// storing the ranks and the export.
TEST_F(ResultWindowsTest, RankingListsChartsStoresAndExports)
{
    ASSERT_TRUE(session.login(QStringLiteral("1001")));
    auto *w = dynamic_cast<frm考评结果排序 *>(session.open(QStringLiteral("考评结果排序")));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->subWindow()->isMaximized());
    choose(w->Combo1, QStringLiteral("GW-01"));
    w->Combo1_Click();
    EXPECT_TRUE(w->Label3[0]->text().startsWith(QStringLiteral("考评满分分值：")));
    choose(w->Combo2, quarterRound());
    w->Combo2_Click();
    // All rows but the heading. At least 20 are required, as the bottom chart is off for fewer.
    const int n = w->MSFlexGrid1->Rows() - 1;
    ASSERT_GE(n, 20);
    // Compares each total with the one above it; equal totals are allowed.
    for (int r = 2; r <= n; ++r)
        EXPECT_GE(vb::Val(w->MSFlexGrid1->TextMatrix(r - 1, 2)), vb::Val(w->MSFlexGrid1->TextMatrix(r, 2)));
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(w->Picture2[i]->isVisibleTo(w)) << i;
        EXPECT_TRUE(w->Label2[i]->text().startsWith(RankPrefix(QStringLiteral("第"), i + 1)));
    }
    EXPECT_TRUE(w->Command3->isEnabled());
    EXPECT_EQ(w->Label6[3]->text(), QStringLiteral("参加考评对象数：%1").arg(n));
    // Switches from the best ten to the worst ten: one panel takes the place of the other.
    w->Command3->click();
    EXPECT_TRUE(w->Picture4->isVisibleTo(w));
    EXPECT_FALSE(w->Picture5->isVisibleTo(w));
    // The bottom chart counts from the end, so its first bar is the last row of the list.
    EXPECT_EQ(w->Label9[0]->text(), RankPrefix(QStringLiteral("后第"), 1) + w->MSFlexGrid1->TextMatrix(n, 1));

    // The demo round is ranked already. Clearing the ranks first makes sure that the values read
    // below were written by the button.
    db::main().exec(QStringLiteral("UPDATE 考评表索引 SET 排序 = NULL WHERE 标识ID = ?"), {scheme("GW-01")});
    w->Command1->click();
    for (int r = 1; r <= n; ++r)
        EXPECT_EQ(db::main().scalar(QStringLiteral("SELECT 排序 FROM 考评表索引 WHERE 考评表ID = ?"),
                                    {w->MSFlexGrid1->TextMatrix(r, 4).toLongLong()})
                      .toInt(),
                  r);
    w->Command2->click();
    ASSERT_NE(frmToExcel::openInstance(), nullptr);
    EXPECT_TRUE(frmToExcel::openInstance()->Text1[1]->text().endsWith(QStringLiteral("考评排序表")));
}

// What the ranking window shows: the list's cells, the statistics texts and,
// per chart position, the name, score and bar (hidden, or text and place).
QStringList RankingShown(frm考评结果排序 *w)
{
    // Everything goes into plain strings, each with its position in the name, so two windows can
    // be compared line by line and a difference names the control.
    QStringList out;
    for (int r = 0; r < w->MSFlexGrid1->Rows(); ++r)
        for (int c = 0; c < w->MSFlexGrid1->Cols(); ++c)
            out.append(QStringLiteral("cell %1,%2 %3").arg(r).arg(c).arg(w->MSFlexGrid1->TextMatrix(r, c)));
    // A hidden score or bar keeps what it last showed; a hidden name is cleared.
    auto label = [&](const QString &name, const QLabel *l, bool clearedWhenHidden) {
        const QRect g = l->geometry();
        if (l->isHidden())
            out.append(name + QStringLiteral(" hidden ") + (clearedWhenHidden ? l->text() : QString()));
        else
            out.append(QStringLiteral("%1 [%2] %3,%4 %5x%6").arg(name, l->text()).arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()));
    };
    // Ten positions per chart: Label2, Label7 and Picture2 belong to the top chart, Label9,
    // Label10 and Picture3 to the bottom one.
    for (int i = 0; i < 10; ++i) {
        label(QStringLiteral("Label2(%1)").arg(i), w->Label2[i], true);
        label(QStringLiteral("Label7(%1)").arg(i), w->Label7[i], false);
        label(QStringLiteral("Picture2(%1)").arg(i), w->Picture2[i], false);
        label(QStringLiteral("Label9(%1)").arg(i), w->Label9[i], true);
        label(QStringLiteral("Label10(%1)").arg(i), w->Label10[i], false);
        label(QStringLiteral("Picture3(%1)").arg(i), w->Picture3[i], false);
    }
    // Starts at 1 because Label3(0) shows the scheme's full marks, which depend on the scheme and
    // not on the round.
    for (int i = 1; i < 4; ++i)
        out.append(w->Label3[i]->text());
    for (int i = 0; i < 4; ++i)
        out.append(w->Label6[i]->text());
    out.append(w->Command3->isEnabled() ? QStringLiteral("后10名 on") : QStringLiteral("后10名 off"));
    return out;
}

// Checks that reading a shrunken round again leaves nothing of the longer list behind, by
// comparing the window with a new one opened on the same data.
TEST_F(ResultWindowsTest, RankingShowsARoundReadAgainAsAWindowOpenedOnIt)
{
    ASSERT_TRUE(session.login(QStringLiteral("1001")));
    auto *w = dynamic_cast<frm考评结果排序 *>(session.open(QStringLiteral("考评结果排序")));
    ASSERT_NE(w, nullptr);
    listQuarterRanking(w);
    ASSERT_GE(w->MSFlexGrid1->Rows() - 1, 20);
    // The last bar of the bottom chart must be showing at first, or its disappearance later would
    // prove nothing.
    ASSERT_FALSE(w->Label9[9]->isHidden());

    // The round shrinks to three published sheets, one of them without a
    // total: read again, every chart position past them is emptied.
    const qint64 gw = scheme("GW-01");
    // The smallest and the largest id, with the next id after the smallest added below, are three
    // different sheets because the round has at least 20.
    const QList<qint64> kept = {
        d.scalar(QStringLiteral("SELECT MIN(考评表ID) FROM 考评表索引 WHERE 标识ID = ? AND 考评结束 = 1"), {gw}).toLongLong(),
        d.scalar(QStringLiteral("SELECT MAX(考评表ID) FROM 考评表索引 WHERE 标识ID = ? AND 考评结束 = 1"), {gw}).toLongLong()};
    const qint64 noTotal = d.scalar(QStringLiteral("SELECT MIN(考评表ID) FROM 考评表索引 WHERE 标识ID = ? AND 考评结束 = 1 AND 考评表ID > ?"),
                                    {gw, kept[0]})
                               .toLongLong();
    d.exec(QStringLiteral("UPDATE 考评表索引 SET 考评结束 = 0 WHERE 标识ID = ? AND 考评表ID NOT IN (?, ?, ?)"), {gw, kept[0], kept[1], noTotal});
    d.exec(QStringLiteral("UPDATE 考评表索引 SET 考评分值 = NULL WHERE 考评表ID = ?"), {noTotal});
    // A total that does not end, 33.33…, shows whether both ways of reading the round turn it into
    // the same text.
    d.exec(QStringLiteral("UPDATE 考评表索引 SET 考评分值 = ? WHERE 考评表ID = ?"), {100.0 / 3, kept[1]});
    w->Combo2_Click();
    ASSERT_EQ(w->MSFlexGrid1->Rows(), 4);
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(3, 4), QString::number(noTotal)) << "a sheet without a total comes last";
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(3, 2), QString());
    // Half of three sheets, rounded down, is one, so only the first bar remains and the second
    // position is hidden and emptied.
    EXPECT_TRUE(w->Label2[1]->isHidden());
    EXPECT_TRUE(w->Label2[1]->text().isEmpty());
    EXPECT_TRUE(w->Label9[0]->isHidden());
    EXPECT_TRUE(w->Label9[0]->text().isEmpty());
    // Three sheets are too few for a bottom ten, so the button that shows them is off.
    EXPECT_FALSE(w->Command3->isEnabled());

    frm考评结果排序 fresh;
    // Bars and labels are placed by the window's size, so the geometries can be compared only when
    // both windows are equally large.
    fresh.resize(w->size());
    listQuarterRanking(&fresh);
    const QStringList again = RankingShown(w), opened = RankingShown(&fresh);
    // Checked before the loop, which indexes both lists with the same number.
    ASSERT_EQ(again.size(), opened.size());
    for (int i = 0; i < again.size(); ++i)
        EXPECT_EQ(again[i], opened[i]);

    // The round cannot be read: the error box, and the list stays as it was.
    d.exec(QStringLiteral("ALTER TABLE 考评表索引 RENAME TO 考评表索引_暂"));
    dialogs.clear();
    w->Combo2_Click();
    d.exec(QStringLiteral("ALTER TABLE 考评表索引_暂 RENAME TO 考评表索引"));
    EXPECT_EQ(dialogs.messages.size(), 1);
    // The list and the charts are replaced only after a successful reading, so a failure must
    // leave every cell, text and bar as they were.
    EXPECT_EQ(RankingShown(w), again);
}

// Checks the statistics window from its refusals through the grid with its merged heads to the
// list under the average and the exported workbook.
TEST_F(ResultWindowsTest, StatisticsGridHeadsRowsAndBelowAverageList)
{
    ASSERT_TRUE(session.login(QStringLiteral("1001")));
    auto *w = dynamic_cast<frm考评平均分统计 *>(session.open(QStringLiteral("考评平均分统计")));
    ASSERT_NE(w, nullptr);
    // The scheme is asked for first and the date second, so each message is provoked by giving one
    // more choice.
    w->Command1->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择考评体系！"));
    choose(w->Combo1, QStringLiteral("GW-01"));
    w->Combo1_Click();
    w->Command1->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择考评时间！"));
    // Names wider than the names column's head widen it to the widest.
    d.exec(QStringLiteral("UPDATE 考评表索引 SET 考评对象 = ? || 考评对象 WHERE 标识ID = ?"),
           {QStringLiteral("财务部、行政部与工程部兼任的考评对象："), scheme("GW-01")});
    const auto [first, last] = evaluation::objective::DemoPeriod();
    // The demo round was evaluated on the day after its period ended; the statistics are chosen by
    // that date.
    choose(w->Combo2, ShortDate(last.addDays(1).startOfDay()));
    w->Command1->click();
    platform::FlexGrid *g = w->MS1;
    const int cols = g->Cols();
    // Three item columns, with two columns before them and two after.
    EXPECT_EQ(cols, 3 + 4) << "three items";
    EXPECT_EQ(g->TextMatrix(0, 2), QStringLiteral("项目名称    "));
    EXPECT_EQ(g->TextMatrix(1, 2), QStringLiteral("工作态度"));
    // The top head spans the three item columns and the item names stand in the second heading
    // row; the other columns use both rows for one head.
    EXPECT_EQ(g->mergedRange(0, 2).width(), 3) << "the item heads merge across";
    EXPECT_EQ(g->mergedRange(0, cols - 1).height(), 2) << "the other heads merge down";
    // Merging is wanted in the heads only. Neighbouring objects may well have equal totals, and
    // these must remain separate cells.
    for (int r = 2; r < g->Rows(); ++r)
        for (int c : {0, 1, cols - 2, cols - 1})
            EXPECT_EQ(g->mergedRange(r, c).height(), 1) << "equal body cells stay apart: row " << r << " column " << c;
    const int lastRow = g->Rows() - 1;
    EXPECT_EQ(g->TextMatrix(lastRow, 1), QStringLiteral("总计"));
    expectColumnFits(g, 0);
    expectColumnFits(g, 1);
    // Two heading rows come before the objects and the averages stand in the last row, so lastRow
    // - 2 is the number of objects.
    EXPECT_GE(lastRow - 2, 20);
    // The second column from the right holds the totals; its last cell is the average that the
    // list below is measured against.
    const double average = vb::Val(g->TextMatrix(lastRow, cols - 2));
    platform::FlexGrid *below = w->MSFlexGrid1;
    ASSERT_GT(below->Rows(), 1);
    for (int r = 1; r < below->Rows(); ++r) {
        EXPECT_EQ(below->TextMatrix(r, 0), QString::number(r));
        // Finds the object again in the main grid by its name, so the comparison uses the total
        // shown there and not a copy.
        const int statsRow = rowOf(g, 1, below->TextMatrix(r, 1));
        ASSERT_GT(statsRow, 1);
        EXPECT_LT(vb::Val(g->TextMatrix(statsRow, cols - 2)), average);
        EXPECT_FALSE(below->TextMatrix(r, 3).isEmpty()) << "the demo round is ranked";
    }
    w->Command2->click();
    frmToExcel *x = frmToExcel::openInstance();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->Text1[2]->text(), QStringLiteral("考评平均分表"));
    // The picker names each item column by its item, every head without
    // the blanks the grid pads it with; so does the sheet.
    const QStringList picked = {x->Grid1->TextMatrix(0, 1), x->Grid1->TextMatrix(0, 2), x->Grid1->TextMatrix(0, 3),
                                x->Grid1->TextMatrix(0, 4)};
    EXPECT_EQ(picked, (QStringList{QStringLiteral("考评对象"), QStringLiteral("工作态度"), g->TextMatrix(1, 3), g->TextMatrix(1, 4)}));
    // Four different names: an item column that took the shared head would appear as the same
    // entry several times.
    EXPECT_EQ(QSet<QString>(picked.begin(), picked.end()).size(), 4);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("平均分.xlsx"));
    x->Text1[0]->setText(file);
    x->Check1->setChecked(false);
    x->Command2->click();
    QApplication::processEvents();
    // The file is read back, so the check covers what was written and not what the window shows.
    const xlsxtest::Workbook wb = xlsxtest::read(file);
    ASSERT_TRUE(wb.ok) << wb.error.toStdString();
    const xlsxtest::Sheet *sheet = wb.sheet(QStringLiteral("考评平均分表"));
    ASSERT_NE(sheet, nullptr);
    // The heads are the rows under the title, the subtitle and the date.
    QStringList heads;
    // The keys are cell names such as B4. Taking the letters away leaves the row number, and rows
    // 4 and 5 are kept as the two heading rows.
    for (auto it = sheet->cells.cbegin(); it != sheet->cells.cend(); ++it)
        if (const QString row = QString(it.key()).remove(QRegularExpression(QStringLiteral("^[A-Z]+")));
            row == u"4" || row == u"5")
            heads << it->text;
    EXPECT_TRUE(heads.contains(QStringLiteral("考评对象"))) << heads.join(u'|').toStdString();
    EXPECT_TRUE(heads.contains(QStringLiteral("项目名称"))) << heads.join(u'|').toStdString();
    EXPECT_TRUE(heads.contains(QStringLiteral("工作态度"))) << heads.join(u'|').toStdString();
    // In the grid the item head ends in blanks; none of them may reach the workbook.
    for (const QString &head : std::as_const(heads))
        EXPECT_EQ(head, head.trimmed());
}

// Checks the single result from an empty choice to a shown sheet with its items, texts and
// opinion, and prints it to a PDF.
TEST_F(ResultWindowsTest, SingleResultShowsAPublishedSheetAndPrints)
{
    QTemporaryDir dir;
    PdfDialogs pdf;
    pdf.pdf = dir.filePath(QStringLiteral("考评表.pdf"));
    frm考评结果 *w = nullptr;
    openSingleResultOnQuarterRound(w);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->subWindow()->isMaximized());
    ASSERT_GE(w->Combo2->count(), 20);
    // Showing without a chosen object must be harmless and leave the grid as it was.
    w->Command1->click();
    EXPECT_EQ(w->MS1->Rows(), 2) << "nothing chosen: the heading and one empty row stay";
    w->Combo2->setCurrentIndex(0);
    w->Command1->click();
    ASSERT_EQ(w->MS1->Rows(), 4);
    // Rows are shaded in turn: the second item has the grey background and the first has not.
    EXPECT_EQ(w->MS1->cellBackColor(2, 1), QColor(224, 224, 224));
    EXPECT_NE(w->MS1->cellBackColor(1, 1), QColor(224, 224, 224));
    // The weighted score is worked out again from the shown weight and score: weight times score
    // divided by 100, with four decimals.
    EXPECT_EQ(w->MS1->TextMatrix(1, 5), FourDecimals(vb::Val(w->MS1->TextMatrix(1, 3)) * vb::Val(w->MS1->TextMatrix(1, 4)) / 100));
    EXPECT_FALSE(w->Text1[0]->text().isEmpty());
    EXPECT_FALSE(w->Text1[1]->text().isEmpty());
    EXPECT_FALSE(w->Text1[2]->text().isEmpty());
    EXPECT_EQ(w->MSFlexGrid1->Rows(), 2) << "the first sheet has the owner's opinion";
    EXPECT_TRUE(w->MSFlexGrid1->TextMatrix(1, 1).startsWith(QStringLiteral("1001 ")));
    w->Command2->click();
    EXPECT_TRUE(QFile::exists(pdf.pdf));
    // A size above 1000 bytes rules out a file that was created but left without content.
    EXPECT_GT(QFile(pdf.pdf).size(), 1000);
}

// Checks that scheme, round and object can be read in full, and that the frame holding them does
// not grow past the item grid.
TEST_F(ResultWindowsTest, SingleResultShowsTheChosenSchemeRoundAndEvalueeWhole)
{
    frm考评结果 *w = nullptr;
    openSingleResultOnQuarterRound(w);
    ASSERT_NE(w, nullptr);
    ASSERT_GT(w->Combo2->count(), 0);
    QApplication::processEvents();
    // Every object is tried and not just the first, because the box has to be wide enough for the
    // longest name.
    for (int i = 0; i < w->Combo2->count(); ++i) {
        w->Combo2->setCurrentIndex(i);
        EXPECT_TRUE(showsWhole(w->Combo2)) << w->Combo2->currentText().toStdString();
    }
    EXPECT_TRUE(showsWhole(w->Combo1)) << w->Combo1->currentText().toStdString();
    EXPECT_TRUE(showsWhole(w->Combo3)) << w->Combo3->currentText().toStdString();
    EXPECT_LE(w->Frame1->geometry().right(), w->MS1->geometry().right()) << "the choices stay beside the opinions";
}

// Checks the opinions window from its refusals through the query to the export, once to a good
// path and once to one that cannot be written.
TEST_F(ResultWindowsTest, OpinionsQueryAndExportAsADocument)
{
    QTemporaryDir dir;
    ASSERT_TRUE(session.login(QStringLiteral("1003")));
    auto *w = dynamic_cast<frm考评意见 *>(session.open(QStringLiteral("考评意见")));
    ASSERT_NE(w, nullptr);
    // The dates are asked for before the schemes, so the first click complains about the date and
    // the second, with dates chosen, about the scheme.
    w->Command3->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择日期！"));
    const auto [first, last] = evaluation::objective::DemoPeriod();
    choose(w->Combo1[0], ShortDate(first.startOfDay()));
    choose(w->Combo1[1], ShortDate(last.startOfDay()));
    w->Command3->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择考评体系！"));
    for (int i = 0; i < w->List1->count(); ++i)
        if (w->List1->item(i)->text().startsWith(QStringLiteral("GW-01")))
            w->List1->item(i)->setCheckState(Qt::Checked);
    w->Command3->click();
    ASSERT_EQ(w->MSFlexGrid1->Rows(), 3) << "two distinct opinions of the published round";
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 1), QStringLiteral("管理岗位季度考核"));

    const QString file = dir.filePath(QStringLiteral("考评意见.docx"));
    dialogs.files = {file};
    w->Command1->click();
    EXPECT_TRUE(QFile::exists(file));
    // A document that was written is handed to the desktop to be opened.
    EXPECT_EQ(dialogs.shellOpened, QStringList{file});
    // The directory does not exist, so writing fails. The user gets a message, and the count of
    // opened files stays at the one from the good export.
    dialogs.files = {dir.filePath(QStringLiteral("没有的目录/意见.docx"))};
    w->Command1->click();
    EXPECT_EQ(dialogs.messages.last().icon(), ui::Icon::Information);
    EXPECT_EQ(dialogs.shellOpened.size(), 1);
}

// The exported document is named as its kind: a bare name takes the chosen
// filter entry's extension and is written in that format; a name that ends
// in a kind the filter offers stays as typed.
TEST_F(ResultWindowsTest, OpinionsExportIsNamedAsTheChosenKind)
{
    QTemporaryDir dir;
    ChosenKindDialogs chosen;
    frm考评意见 *w = nullptr;
    listOpinions(w);
    ASSERT_NE(w, nullptr);
    // Each case gives the typed name, the chosen filter entry, the name expected on disk and the
    // bytes the file must begin with.
    const struct {
        const char *typed;
        int entry; // 0 Word, 1 RTF, 2 all files
        const char *written;
        // The first bytes tell the real format whatever the name says: a .docx is a zip archive
        // and begins with PK, an RTF document begins with {\rtf. A name ending in .doc is written
        // as RTF.
        QByteArray head;
    } cases[] = {
        {"yijian", 0, "yijian.docx", "PK"},      {"yijian", 1, "yijian.rtf", "{\\rtf"},
        {"yijian2", 2, "yijian2.docx", "PK"},    {"意见.doc", 0, "意见.doc", "{\\rtf"},
        {"意见.docx", 1, "意见.docx", "PK"},
    };
    for (const auto &c : cases) {
        // The dialog object serves all cases, so the record of opened files is emptied before each
        // one.
        chosen.shellOpened.clear();
        chosen.files = {dir.filePath(QString::fromUtf8(c.typed))};
        chosen.entries = {c.entry};
        w->Command1->click();
        const QString written = dir.filePath(QString::fromUtf8(c.written));
        EXPECT_EQ(chosen.shellOpened, QStringList{written}) << c.typed;
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.written;
        EXPECT_TRUE(file.read(8).startsWith(c.head)) << c.written;
        // Only a completed name can leave a stray file behind: where nothing was added, the typed
        // name is the document itself.
        if (QString::fromUtf8(c.typed) != QString::fromUtf8(c.written)) {
            EXPECT_FALSE(QFile::exists(dir.filePath(QString::fromUtf8(c.typed)))) << "nothing under the bare name";
        }
    }
}

// 导出到Word under a bare name whose completed name is a document already:
// the user is asked first, and only Yes writes over it.
TEST_F(ResultWindowsTest, OpinionsExportAsksBeforeReplacingADocumentOfTheCompletedName)
{
    QTemporaryDir dir;
    frm考评意见 *w = nullptr;
    listOpinions(w);
    ASSERT_NE(w, nullptr);
    // The helper gets the bare name, the extension that is added to it, the opening bytes of a
    // good document and the click that starts the export.
    testsupport::ExpectReplacedOnlyOnYes(dialogs, dir.filePath(QStringLiteral("yijian")), QStringLiteral("docx"), "PK",
                                         [&] { w->Command1->click(); });
}

// The sheet's and the opinions' grid prints that went to a PDF file are
// handed to the desktop, and named in a message where nothing opens them.
TEST_F(ResultWindowsTest, SingleResultPrintsToAFileAreOpenedOrNamed)
{
    QTemporaryDir dir;
    PdfDialogs pdf;
    frm考评结果 *w = nullptr;
    showFirstSheet(w);
    ASSERT_NE(w, nullptr);
    pdf.pdf = dir.filePath(QStringLiteral("考评表.pdf"));
    w->Command2->click();
    // The file goes to the desktop and, since it could be opened, no message is shown.
    EXPECT_EQ(pdf.shellOpened, QStringList{pdf.pdf});
    EXPECT_TRUE(pdf.messages.isEmpty()) << pdf.lastText().toStdString();

    pdf.shellOpened.clear();
    // From here on the desktop reports that it cannot open the file, so the window has to say
    // where the print was written.
    pdf.shellOpenResult = false;
    pdf.pdf = dir.filePath(QStringLiteral("考评表意见.pdf"));
    // Prints the opinions, under a second name, so the file of the first print cannot satisfy the
    // checks.
    w->Command3->click();
    EXPECT_EQ(pdf.shellOpened, QStringList{pdf.pdf});
    // Exactly one message, and it names the file.
    EXPECT_EQ(pdf.texts(), QStringList{platform::WrittenFileText(pdf.pdf)});
    EXPECT_GT(QFile(pdf.pdf).size(), 1000);
}

// Follows a self-summary from the waiting list through writing, saving and submitting to the
// read-only view. Later steps rely on the texts entered earlier.
TEST_F(ResultWindowsTest, SummariesAreWrittenSavedAndSubmitted)
{
    ASSERT_TRUE(session.login(QStringLiteral("1012")));
    auto *w = dynamic_cast<frm考评小结输入 *>(session.open(QStringLiteral("被考评者小结输入")));
    ASSERT_NE(w, nullptr);
    const int row = rowOf(w->MSFlexGrid1, 3, QStringLiteral("月度考核"));
    ASSERT_GT(row, 0);
    // The number of waiting sheets is remembered, as later steps check whether it stays the same
    // or falls by one.
    const int waiting = w->MSFlexGrid1->Rows() - 1;
    EXPECT_EQ(w->Label1[7]->text(), QStringLiteral("%1 份").arg(waiting));
    EXPECT_GE(rowOf(w->MSFlexGrid3, 3, QStringLiteral("季度考核")), 1);
    EXPECT_FALSE(w->Label1[4]->isEnabled());

    // The links turn red under the mouse and back when it leaves; 返回 has no hover.
    w->hover(2);
    EXPECT_EQ(w->HoverLink, QStringLiteral("2"));
    EXPECT_TRUE(w->Label1[2]->styleSheet().contains(QStringLiteral("red")));
    // Moving straight to another link must reset the one left behind, without a leave event in
    // between.
    w->hover(3);
    EXPECT_FALSE(w->Label1[2]->styleSheet().contains(QStringLiteral("red")));
    EXPECT_EQ(w->Label1[3]->cursor().shape(), Qt::PointingHandCursor);
    w->leaveLinks();
    EXPECT_TRUE(w->HoverLink.isEmpty());
    // Link 9 is left out of the hovering, so no link may be recorded for it.
    w->hover(9);
    EXPECT_TRUE(w->HoverLink.isEmpty());

    // Open the sheet from its 小结 link and write the first summary.
    clickCell(w->MSFlexGrid1, row, 6);
    EXPECT_TRUE(w->Picture4->isVisible());
    EXPECT_EQ(w->Label1[10]->text(), QStringLiteral("共 2 项"));
    EXPECT_TRUE(w->Label1[4]->isEnabled());
    clickCell(w->MSFlexGrid2, 0, 0);
    EXPECT_FALSE(w->Text1->isVisible()) << "a heading row gets no editor";
    // Heading rows and text rows take turns: rows 1 and 3 take the summaries of the two items,
    // rows 0 and 2 are headings.
    clickCell(w->MSFlexGrid2, 1, 0);
    ASSERT_TRUE(w->Text1->isVisible());
    const int before = w->MSFlexGrid2->RowHeight(1);
    // Six lines are enough to need a taller row, and the apostrophe would break a statement that
    // had the text pasted into it.
    w->Text1->setPlainText(QStringLiteral("第一行\n第二行\n第三行\n第四行\n第五行\n它's 引号"));
    EXPECT_GT(w->MSFlexGrid2->RowHeight(1), before) << "the row grows with the text";
    dialogs.clear();
    w->Label1_Click(4);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存完成"));

    // Submitting with a summary missing changes nothing.
    dialogs.answers = {ui::vbYes};
    w->Label1_Click(5);
    EXPECT_EQ(dialogs.lastText(), MissingSummaryText);
    EXPECT_EQ(w->MSFlexGrid1->Rows() - 1, waiting);

    clickCell(w->MSFlexGrid2, 3, 0);
    w->Text1->setPlainText(QStringLiteral("按计划完成。"));
    // With both summaries present the answer alone decides: No leaves the sheet waiting, Yes
    // submits it.
    dialogs.answers = {ui::vbNo};
    w->Label1_Click(5);
    EXPECT_EQ(w->MSFlexGrid1->Rows() - 1, waiting) << "No does nothing";
    dialogs.answers = {ui::vbYes};
    w->Label1_Click(5);
    EXPECT_EQ(w->MSFlexGrid1->Rows() - 1, waiting - 1);
    EXPECT_EQ(w->Label1[7]->text(), QStringLiteral("%1 份").arg(waiting - 1));
    EXPECT_FALSE(w->Picture4->isVisible());
    EXPECT_FALSE(w->Label1[4]->isEnabled());
    // The submitted sheet has moved from the waiting list to the other one.
    const int submitted = rowOf(w->MSFlexGrid3, 3, QStringLiteral("月度考核"));
    ASSERT_GT(submitted, 0);
    const qint64 sheet = w->MSFlexGrid3->TextMatrix(submitted, 8).toLongLong();
    // The editor works with single line feeds and the database keeps carriage return and line
    // feed. Ordered by ID, the value read is the summary of the first item.
    EXPECT_EQ(db::main().scalar(QStringLiteral("SELECT 小结 FROM 考评表 WHERE 考评表索引ID = ? AND 有小结 = 1 ORDER BY ID"), {sheet}).toString(),
              QStringLiteral("第一行\r\n第二行\r\n第三行\r\n第四行\r\n第五行\r\n它's 引号"));

    // The submitted sheet opens read-only.
    clickCell(w->MSFlexGrid3, submitted, 7);
    EXPECT_TRUE(w->Picture4->isVisible());
    clickCell(w->MSFlexGrid2, 1, 0);
    EXPECT_FALSE(w->Text1->isVisible());
    EXPECT_FALSE(w->Label1[4]->isEnabled());
    w->Label1_Click(9);
    EXPECT_FALSE(w->Picture4->isVisible());
}

} // namespace

namespace {

// The summary boxes of a sheet opened from its 小结 link fill the page's
// width at the opening size and again when the window is maximised.
TEST_F(ResultWindowsTest, SummaryBoxesFillTheSheetsWidth)
{
    ASSERT_TRUE(session.login(QStringLiteral("1012")));
    auto *w = dynamic_cast<frm考评小结输入 *>(session.open(QStringLiteral("被考评者小结输入")));
    ASSERT_NE(w, nullptr);
    const int row = rowOf(w->MSFlexGrid1, 3, QStringLiteral("月度考核"));
    ASSERT_GT(row, 0);
    clickCell(w->MSFlexGrid1, row, 6);
    ASSERT_TRUE(w->Picture4->isVisible());
    // Measures the summary column against the visible width of the grid. Events are processed
    // first, since the column is fitted when the resize arrives.
    auto expectFullWidth = [&](const char *when) {
        QApplication::processEvents();
        const int page = w->MSFlexGrid2->viewport()->width();
        const int box = platform::TwipsToPixelsX(w->MSFlexGrid2->ColWidth(0));
        // Makes sure the grid has a real width; with a tiny one the two comparisons below would
        // pass without meaning.
        EXPECT_GT(page, 300) << when;
        // Up to 30 pixels may stay free, but the column must not be wider than the page, or the
        // text would run out of view.
        EXPECT_GE(box, page - 30) << when;
        EXPECT_LE(box, page) << when;
    };
    expectFullWidth("at the opening size");
    const int opening = w->MSFlexGrid2->ColWidth(0);
    // In the MDI area the window's parent is its frame, and that is what has to be maximised.
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->showMaximized();
    expectFullWidth("maximised");
    EXPECT_GE(w->MSFlexGrid2->ColWidth(0), opening);
    // A summary typed into the wide box keeps its rows' height for its lines.
    clickCell(w->MSFlexGrid2, 1, 0);
    ASSERT_TRUE(w->Text1->isVisible());
    // The editor lies over the cell, so it has to be as wide as the column, with two pixels
    // allowed for the edge.
    EXPECT_GE(w->Text1->width(), platform::TwipsToPixelsX(w->MSFlexGrid2->ColWidth(0)) - 2);
}

} // namespace

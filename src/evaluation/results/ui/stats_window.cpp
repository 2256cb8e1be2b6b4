/*
 * Computes the average scores of one scheme at one evaluation date and shows them in two grids.
 * The constructor loads the schemes, and choosing one fills m_dates and Combo2 in step.
 * Command1_Click checks both choices, runs ComputeAverageStats under a wait cursor and hands the
 * result to fill, which rebuilds the upper grid's columns from the item names and then fills both
 * bodies. The export buttons pass on the grids as they stand, so they follow the last computation
 * and not the combos.
 */
#include "stats_window.h"

#include "common/frmtoexcel.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace evaluation::results::gui {

frm考评平均分统计::frm考评平均分统计(QWidget *parent) : ResultWindow(parent)
{
    setObjectName(StatsScreen);
    setWindowTitle(QStringLiteral("考评平均分统计"));
    resize(1000, 640);
    // ResultWindow reads this at activation, the first show included, so it is set here: the
    // window keeps its own size.
    m_maximise = false;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 0);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("考评体系"), this));
    Combo1 = new QComboBox(this);
    Combo1->setMinimumWidth(platform::TwipsToPixelsX(3000));
    bar->addWidget(Combo1);
    bar->addWidget(new QLabel(QStringLiteral("考评日期"), this));
    Combo2 = new QComboBox(this);
    Combo2->setMinimumWidth(platform::TwipsToPixelsX(1600));
    // Stays disabled until a scheme with at least one date is chosen.
    Combo2->setEnabled(false);
    bar->addWidget(Combo2);
    Command1 = new QPushButton(QStringLiteral("开始统计"), this);
    Command2 = new QPushButton(QStringLiteral("平均分导出"), this);
    Command3 = new QPushButton(QStringLiteral("低于平均分导出"), this);
    for (QPushButton *b : {Command1, Command2, Command3})
        bar->addWidget(b);
    bar->addStretch();
    outer->addLayout(bar);

    Frame1 = new QGroupBox(QStringLiteral("平均分"), this);
    auto *f1 = new QVBoxLayout(Frame1);
    MS1 = new platform::FlexGrid(Frame1);
    MS1->setRows(2);
    MS1->setCols(2);
    // Both rows are heads, so the empty grid has no body row before fill adds some.
    MS1->setFixedRows(2);
    MS1->setFixedCols(1);
    MS1->setWordWrap(true);
    f1->addWidget(MS1);
    outer->addWidget(Frame1, 3);

    Frame2 = new QGroupBox(QStringLiteral("考评分低于总平均分的对象"), this);
    auto *f2 = new QVBoxLayout(Frame2);
    MSFlexGrid1 = new platform::FlexGrid(Frame2);
    MSFlexGrid1->setCols(4);
    MSFlexGrid1->setFormatString(QStringLiteral("<序  |<考评对象          |<考评分    |<考评排序  "));
    MSFlexGrid1->setRows(1);
    f2->addWidget(MSFlexGrid1);
    outer->addWidget(Frame2, 2);
    StatusBar1 = new QStatusBar(this);
    outer->addWidget(StatusBar1);

    // A window that could not read its schemes closes.
    ui::LoadWindow(this, [this] { FillSchemeCombo(Combo1, AllSchemes(db::main())); });

    connect(Combo1, qOverload<int>(&QComboBox::activated), this, [this](int) { Combo1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

void frm考评平均分统计::Combo1_Click()
{
    if (Combo1->currentIndex() < 0)
        return;
    Guarded([&] {
        // The entries show just ShortDate's text, so the full QDateTime stays in m_dates under the
        // same index; Command1_Click hands that value to the computation.
        m_dates = EvaluationDates(db::main(), Combo1->currentData().toLongLong());
        Combo2->clear();
        for (const QDateTime &d : m_dates)
            Combo2->addItem(ShortDate(d));
        Combo2->setCurrentIndex(-1);
        Combo2->setEnabled(Combo2->count() > 0);
    });
}

void frm考评平均分统计::Command1_Click()
{
    if (Combo1->currentIndex() < 0) {
        ErrorBox(QStringLiteral("请选择考评体系！"));
        Combo1->setFocus();
        return;
    }
    // The second test keeps the index inside m_dates, which is read with it below.
    if (Combo2->currentIndex() < 0 || Combo2->currentIndex() >= m_dates.size()) {
        ErrorBox(QStringLiteral("请选择考评时间！"));
        Combo2->setFocus();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Guarded turns database and standard exceptions into a box and returns, so the cursor is
    // restored after a failed computation as well.
    Guarded([&] { fill(ComputeAverageStats(db::main(), Combo1->currentData().toLongLong(), m_dates[Combo2->currentIndex()])); });
    MS1->setVisible(true);
    MSFlexGrid1->setVisible(true);
    QApplication::restoreOverrideCursor();
}

void frm考评平均分统计::fill(const AverageStats &s)
{
    MS1->setRedraw(false);
    // Cuts the grid back to its two heads, which drops the rows of the previous run before the
    // column count changes.
    MS1->setRows(2);
    const int items = int(s.items.size());
    // The four extra columns are number, object, item average and score. Five items give cols = 9:
    // the items stand in columns 2 to 6, the average in 7 and the score in 8.
    const int cols = items + 4;
    MS1->setCols(cols);
    // The 38 trailing blanks are padding: the width of column 1 is measured from this text below,
    // so they give the names their room.
    const QString objectHead = QStringLiteral("考评对象") + QString(38, QLatin1Char(' '));
    const QString itemHead = QStringLiteral("项目名称    ");
    for (int r = 0; r < 2; ++r) {
        MS1->setTextMatrix(r, 0, QStringLiteral("序 "));
        MS1->setTextMatrix(r, 1, objectHead);
        // Row 0 repeats one text over all items, so it merges across into a single head; row 1
        // holds the item names. The other columns have the same text in both rows and merge
        // downwards.
        for (int c = 0; c < items; ++c)
            MS1->setTextMatrix(r, 2 + c, r == 0 ? itemHead : s.items[c]);
        MS1->setTextMatrix(r, cols - 2, QStringLiteral("项目平均分"));
        MS1->setTextMatrix(r, cols - 1, QStringLiteral("考评得分"));
    }
    MS1->setColWidth(0, TextWidth(this, MS1->TextMatrix(0, 0)));
    MS1->setColWidth(1, TextWidth(this, objectHead));
    for (int c = 0; c < items; ++c)
        MS1->setColWidth(2 + c, TextWidth(this, itemHead));
    // Heads merge; body cells of the last two columns only where the name
    // column merges (never: its names differ), so equal scores stay apart.
    MS1->setMergeCells(platform::FlexGrid::flexMergeRestrictColumns);
    MS1->setMergeRow(0, true);
    for (int c : {0, 1, cols - 2, cols - 1})
        MS1->setMergeCol(c, true);
    const int lineHeight = LinesHeight(this, 1, QStringLiteral("好"));
    for (int c = 0; c < cols; ++c) {
        MS1->setCellAlignment(0, c, platform::FlexGrid::flexAlignCenterCenter);
        MS1->setCellAlignment(1, c, platform::FlexGrid::flexAlignCenterCenter);
        // Item names may be longer than the common column width, so row 1 grows to hold them
        // wrapped. For w = 2000, a width of 900 and a line height of 240 the quotient is 2.22, and
        // 3.22 lines plus 90 give 863 twips. w is a double to keep the fraction.
        const double w = TextWidth(this, MS1->TextMatrix(1, c)) + 90;
        if (MS1->ColWidth(c) > 0 && w > MS1->ColWidth(c)) {
            const int needed = int((w / MS1->ColWidth(c) + 1) * lineHeight + 90);
            if (needed > MS1->RowHeight(1))
                MS1->setRowHeight(1, needed);
        }
    }
    // Without evaluees there is no 总计 row either. Repainting must be switched on again before this
    // early return, and the lower list is cut to its heading so that it shows no earlier result.
    if (s.rows.isEmpty()) {
        MS1->setRedraw(true);
        MSFlexGrid1->setRows(1);
        return;
    }
    platform::FlexGridRows body(cols);
    body.reserve(int(s.rows.size()) + 1);
    for (int i = 0; i < s.rows.size(); ++i) {
        const StatsRow &row = s.rows[i];
        // The row's data carries the rank, or an empty QVariant where the evaluee has none.
        body.addRow(row.rank ? QVariant(*row.rank) : QVariant());
        body.setText(0, QString::number(i + 1));
        body.setText(1, row.object);
        for (int c = 0; c < items; ++c)
            body.setText(2 + c, row.cells[c]);
        body.setText(cols - 2, row.total);
        body.setText(cols - 1, row.score);
    }
    // The 总计 row takes the next number, 13 after twelve evaluees, and its averages start at the
    // first item column.
    body.addRow();
    body.setText(0, QString::number(s.rows.size() + 1));
    body.setText(1, QStringLiteral("总计"));
    for (int c = 0; c < s.averages.size(); ++c)
        body.setText(2 + c, s.averages[c]);
    MS1->Fill(body);
    // The numbers column as wide as its head and its last number.
    GrowColumn(MS1, 0, 0, this);
    GrowColumn(MS1, MS1->Rows() - 1, 0, this);
    // The loop starts below the two heads and stops before the last row, so 总计 keeps the column's
    // own alignment.
    for (int r = 2; r < MS1->Rows() - 1; ++r)
        MS1->setCellAlignment(r, 1, platform::FlexGrid::flexAlignLeftBottom);
    // The names column as wide as its widest name (the 总计 below them is
    // narrower than the column's head).
    GrowColumnToTexts(MS1, 1, 2, this);
    MS1->setRedraw(true);

    platform::FlexGridRows below(4);
    for (int i = 0; i < s.below.size(); ++i) {
        below.addRow();
        below.setText(0, QString::number(i + 1));
        below.setText(1, s.below[i].object);
        below.setText(2, s.below[i].score);
        below.setText(3, s.below[i].rank);
    }
    MSFlexGrid1->setRedraw(false);
    MSFlexGrid1->Fill(below);
    // Measures from row 1, below the heading; as columns never narrow, they keep at least the
    // width they had.
    for (int c = 1; c <= 3; ++c)
        GrowColumnToTexts(MSFlexGrid1, c, 1, this);
    MSFlexGrid1->setRedraw(true);
}

void frm考评平均分统计::Command2_Click()
{
    frmToExcel::Show(*MS1, QStringLiteral("考评平均分表"), QStringLiteral("考评平均分表"));
}

void frm考评平均分统计::Command3_Click()
{
    frmToExcel::Show(*MSFlexGrid1, QStringLiteral("考评分低于总平均分对象表"), QStringLiteral("考评分低于总平均分对象表"));
}

void RegisterStats()
{
    platform::ScreenInfo info;
    // The window is created without a parent and registered under the name its constructor sets as
    // object name.
    info.create = [] { return new frm考评平均分统计; };
    info.hourglass = true;
    platform::ScreenRegistry::instance().add(StatsScreen, info);
}

} // namespace evaluation::results::gui

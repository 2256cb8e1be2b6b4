// The shared grid filled the way list screens fill it, and a choice box
// refilled.
#include "cold_cache.h"
#include "platform/flexgrid.h"
#include "platform/valueboxes.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLocale>
#include <benchmark/benchmark.h>
#include <malloc.h>

using platform::FlexGrid;

namespace {

constexpr int Rows = 10000, Cols = 12;

// Rows set first, then every cell's text, with Redraw off; on a grid that
// is shown (argument 1) or not yet shown (0).
void BM_FillTextMatrix(benchmark::State &state)
{
    for (auto _ : Runs(state)) {
        FlexGrid g;
        g.resize(800, 600);
        if (state.range(0)) g.show();
        g.setRedraw(false);
        g.setCols(Cols);
        g.setRows(Rows + 1);
        for (int r = 1; r <= Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                g.setTextMatrix(r, c, QString::number(r * 100 + c));
        g.setRedraw(true);
        benchmark::DoNotOptimize(g.TextMatrix(Rows, Cols - 1));
    }
}
BENCHMARK(BM_FillTextMatrix)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A grid made and torn down: empty (argument 0), or given a small list the
// way a window's secondary grid is (argument 1: a format string, 4 columns,
// 5 rows). Windows with two or three grids pay this on every open.
void BM_CreateAndDestroyGrid(benchmark::State &state)
{
    QWidget parent;
    // The style, fonts and metrics a running program has set up already.
    delete new FlexGrid(&parent);
    for (auto _ : Runs(state)) {
        auto *g = new FlexGrid(&parent);
        if (state.range(0)) {
            g->setFormatString(QStringLiteral("<序|<审批人|<审批意见                            |"));
            g->setCols(4);
            g->setRows(6);
            for (int r = 1; r < 6; ++r)
                for (int c = 0; c < 4; ++c)
                    g->setTextMatrix(r, c, QString::number(r * 10 + c));
        }
        benchmark::DoNotOptimize(g->Rows());
        delete g;
    }
}
BENCHMARK(BM_CreateAndDestroyGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One AddItem per row, with Redraw off.
void BM_FillAddItem(benchmark::State &state)
{
    QStringList fields;
    for (int c = 0; c < Cols; ++c) fields << QStringLiteral("field %1").arg(c);
    const QString line = fields.join(u'\t');
    for (auto _ : Runs(state)) {
        FlexGrid g;
        g.setRedraw(false);
        g.setCols(Cols);
        g.setRows(1);
        for (int r = 0; r < Rows; ++r) g.AddItem(line);
        g.setRedraw(true);
        benchmark::DoNotOptimize(g.Rows());
    }
}
BENCHMARK(BM_FillAddItem)->Unit(benchmark::kMillisecond);

// Clear on a full grid (texts and formats go, the shape stays).
void BM_Clear(benchmark::State &state)
{
    FlexGrid g;
    g.setCols(Cols);
    g.setRows(Rows + 1);
    for (auto _ : Runs(state)) {
        state.PauseTiming();
        g.setRedraw(false);
        for (int r = 1; r <= Rows; ++r)
            for (int c = 0; c < Cols; ++c) g.setTextMatrix(r, c, QStringLiteral("x"));
        state.ResumeTiming();
        g.Clear();
        g.setRedraw(true);
    }
}
BENCHMARK(BM_Clear)->Unit(benchmark::kMillisecond);

// A choice box on screen (sized for its entries as every box of the
// program is) refilled with 10,000 names, as 文件柜's 拟稿人 is for a large
// department: from the clear to the box laid out again with its new
// entries (the events the fill leaves turned).
void BM_RefillCombo(benchmark::State &state)
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *box = new QComboBox(&window);
    layout->addWidget(box);
    layout->addStretch();
    platform::SizeComboForEntries(box);
    window.show();
    QStringList names[2];
    for (int i = 0; i < 10000; ++i) {
        names[0] << QStringLiteral("%1 员工%2").arg(100000 + i).arg(i);
        names[1] << QStringLiteral("%1 职员%2").arg(200000 + i).arg(i);
    }
    int fill = 0;
    for (auto _ : Runs(state)) {
        box->clear();
        box->addItems(names[fill ^= 1]);
        QApplication::processEvents();
        benchmark::DoNotOptimize(box->minimumWidth());
    }
    state.counters["entries"] = box->count();
}
BENCHMARK(BM_RefillCombo)->Unit(benchmark::kMillisecond);

// Merging a filled grid: one merged column with runs of five equal texts.
void BM_MergeColumn(benchmark::State &state)
{
    FlexGrid g;
    g.setCols(Cols);
    g.setRows(Rows + 1);
    g.setRedraw(false);
    for (int r = 1; r <= Rows; ++r) {
        g.setTextMatrix(r, 1, QStringLiteral("dept %1").arg(r / 5));
        g.setTextMatrix(r, 2, QString::number(r));
    }
    g.setMergeCells(FlexGrid::flexMergeFree);
    g.setMergeCol(1, true);
    int flip = 0;
    for (auto _ : Runs(state)) {
        g.setTextMatrix(1, 2, QString::number(++flip));   // marks the merges stale
        benchmark::DoNotOptimize(g.mergedRange(Rows, 1));
    }
}
BENCHMARK(BM_MergeColumn)->Unit(benchmark::kMillisecond);

// Rows of `cols` short texts ("r-c" style, 6 to 8 characters), as a list reader gives them.
platform::FlexGridRows shortRows(int rows, int cols)
{
    platform::FlexGridRows out(cols);
    out.reserve(rows, 8);
    QString cell;
    for (int r = 0; r < rows; ++r) {
        out.addRow(r);
        for (int c = 0; c < cols; ++c) {
            cell = QString::number(r * 100 + c);
            out.setText(c, cell);
        }
    }
    return out;
}

// The bulk fill of a shown list grid: 20,000 rows of 15 columns, Redraw off
// around it as the list screens do. Building the rows is the reader's part
// and stays outside the time.
// Fills a shown grid of `cols` columns with `data` (`rows` rows), Redraw off
// around it as the list screens do.
void timeBulkFill(benchmark::State &state, const platform::FlexGridRows &data, int rows, int cols)
{
    FlexGrid g;
    g.setCols(cols);
    g.resize(1000, 700);
    g.show();
    for (auto _ : Runs(state)) {
        g.setRedraw(false);
        g.Fill(data);
        g.setRedraw(true);
        QApplication::processEvents();
        benchmark::DoNotOptimize(g.TextMatrix(rows, cols - 1));
    }
    state.counters["rows"] = rows;
}

void BM_BulkFill(benchmark::State &state)
{
    const int rows = int(state.range(0));
    timeBulkFill(state, shortRows(rows, 15), rows, 15);
}
BENCHMARK(BM_BulkFill)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Rows as a list screen's reader gives them: a number, a title and a
// department of 12 to 30 characters, an amount, a count, a date, a time of
// day and a date with its time.
platform::FlexGridRows mixedRows(int rows)
{
    static const QString titles[] = {
        QStringLiteral("关于二〇二六年度物业服务费调整的请示"),
        QStringLiteral("丽景湾服务中心三号楼二单元水泵更换维修申请"),
        QStringLiteral("行政人事部关于年终考评工作安排的通知"),
        QStringLiteral("办公用品采购"),
    };
    static const QString departments[] = {
        QStringLiteral("行政人事部"), QStringLiteral("丽景湾服务中心"), QStringLiteral("品质管理部"),
        QStringLiteral("深圳市南山区高新技术园物业服务中心"),
    };
    platform::FlexGridRows out(9);
    out.reserve(rows, 12);
    QString cell;
    for (int r = 0; r < rows; ++r) {
        out.addRow(r);
        out.setText(0, QString::number(r + 1));
        out.setText(1, titles[r % 4]);
        out.setText(2, departments[(r / 3) % 4]);
        cell = QLocale::c().toString(double(r % 997) * 1234.5 + 0.25, 'f', 2);
        out.setText(3, cell);
        out.setText(4, QString::number(r % 250));
        const QDate day = QDate(2026, 1, 1).addDays(r % 365);
        out.setText(5, day.toString(Qt::ISODate));
        out.setText(6, QTime(r % 24, r % 60, (r * 7) % 60).toString(QStringLiteral("HH:mm:ss")));
        out.setText(7, QDateTime(day, QTime(r % 24, r % 60)).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        out.setText(8, r % 3 ? QStringLiteral("已审批") : QStringLiteral("审批中"));
    }
    return out;
}

// The bulk fill of a shown list grid with a list screen's mix of columns,
// Redraw off around it.
void BM_MixedFill(benchmark::State &state)
{
    const int rows = int(state.range(0));
    timeBulkFill(state, mixedRows(rows), rows, 9);
}
BENCHMARK(BM_MixedFill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Scrolling a 100,000-row grid by one page and painting it.
void BM_ScrollPage(benchmark::State &state)
{
    const int rows = 100000;
    FlexGrid g;
    g.setCols(15);
    g.resize(1000, 700);
    g.Fill(shortRows(rows, 15));
    g.show();
    QApplication::processEvents();
    const int page = std::max(1, g.viewport()->height() / std::max(1, g.rowHeight(1)));
    int top = 1;
    for (auto _ : Runs(state)) {
        top += page;
        if (top + page >= rows) top = 1;
        g.setTopRow(top);
        g.viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollPage)->Unit(benchmark::kMillisecond);

// Bytes the heap holds in use (small blocks and mapped ones). Resident size
// would not do: memory the figures before freed stays resident and is
// reused, so a grid made after them seemed to take nothing.
size_t heapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Memory a grid of 100,000 × 15 short cells holds, shown (heap growth, MB).
void BM_Memory100000x15(benchmark::State &state)
{
    for (auto _ : Runs(state)) {
        const size_t before = heapBytes();
        auto *g = new FlexGrid;
        g->setCols(15);
        g->Fill(shortRows(100000, 15));
        g->resize(1000, 700);
        g->show();
        QApplication::processEvents();
        state.counters["MB"] = double(heapBytes() - before) / (1024.0 * 1024.0);
        delete g;
    }
}
BENCHMARK(BM_Memory100000x15)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

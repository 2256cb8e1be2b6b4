// The shared grid filled the way list screens fill it.
#include "platform/flexgrid.h"

#include <benchmark/benchmark.h>

using platform::FlexGrid;

namespace {

constexpr int Rows = 10000, Cols = 12;

// Rows set first, then every cell's text, with Redraw off; on a grid that
// is shown (argument 1) or not yet shown (0).
void BM_FillTextMatrix(benchmark::State &state)
{
    for (auto _ : state) {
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

// One AddItem per row, with Redraw off.
void BM_FillAddItem(benchmark::State &state)
{
    QStringList fields;
    for (int c = 0; c < Cols; ++c) fields << QStringLiteral("field %1").arg(c);
    const QString line = fields.join(u'\t');
    for (auto _ : state) {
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
    for (auto _ : state) {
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
    for (auto _ : state) {
        g.setTextMatrix(1, 2, QString::number(++flip));   // marks the merges stale
        benchmark::DoNotOptimize(g.mergedRange(Rows, 1));
    }
}
BENCHMARK(BM_MergeColumn)->Unit(benchmark::kMillisecond);

} // namespace

// Grid output: printing a 10,000-row grid to PDF (pages per second) and
// exporting a 10,000 × 12 grid to a new and to an existing workbook.
#include "cold_cache.h"
#include "common/frmtoexcel.h"
#include "common/gridprint.h"
#include "common/xlsxexport.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"

#include <QFile>
#include <QLineEdit>
#include <QCheckBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times how fast a filled grid leaves the program, printed to an A4 PDF and exported through the
// frmToExcel dialog. Each benchmark builds its grid once before the loop, so filling is not part
// of the figure. Printing overwrites one PDF on each run and counts its pages after the loop,
// while the export resets its target workbook with the timer paused before each run.
void fillGrid(platform::FlexGrid &grid, int rows, int cols)
{
    grid.setRedraw(false);
    grid.setFixedCols(0);
    grid.setCols(cols);
    // One row more than the data for the header: 10,000 gives 10,001 rows, with row 0 fixed and
    // data in rows 1 to 10,000.
    grid.setRows(rows + 1);
    grid.setFixedRows(1);
    for (int c = 0; c < cols; ++c) {
        grid.setTextMatrix(0, c, QStringLiteral("列%1").arg(c + 1));
        grid.setColWidth(c, 900);
        if (c % 3 == 2)
            grid.setColAlignment(c, platform::FlexGrid::flexAlignRightCenter);
    }
    // Every third column holds numbers as text, under the same c % 3 == 2 test that aligned it
    // right: row 1, column 2 gets 1 * 1.25 + 2 = "3.25".
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < cols; ++c)
            grid.setTextMatrix(r, c, c % 3 == 2 ? QString::number(r * 1.25 + c, 'f', 2)
                                                : QStringLiteral("第%1行%2").arg(r).arg(c));
    grid.setRedraw(true);
}

// Takes the count from what pdfinfo prints. The result is 0 when no "Pages:" line was read, for
// example when the tool is not installed.
int pdfPageCount(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(QString::fromUtf8(p.readAllStandardOutput())).captured(1).toInt();
}

void BM_PrintGrid10000Rows(benchmark::State &state)
{
    QTemporaryDir dir;
    platform::FlexGrid grid;
    fillGrid(grid, 10000, 6);
    const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
    for (auto _ : Runs(state)) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10)));
        if (!common::PrintGrid(printer, grid, QStringLiteral("考评表"), QStringLiteral("考评对象：全体"), true, 0))
            state.SkipWithError("print failed");
    }
    const int pages = pdfPageCount(pdf);
    state.counters["pages"] = pages;
    // kIsRate divides the value by the elapsed time, so the pages of one PDF are multiplied by the
    // runs: 200 pages printed twice in 8 s give 50 pages per second.
    state.counters["pages_per_second"] = benchmark::Counter(double(pages) * double(state.iterations()),
                                                            benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrintGrid10000Rows)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The dialog's export of every column of the grid; range(0) = 1 writes into
// an existing workbook holding another sheet.
void BM_ToExcel10000x12(benchmark::State &state)
{
    QTemporaryDir dir;
    platform::FlexGrid grid;
    fillGrid(grid, 10000, 12);
    const QString file = dir.filePath(QStringLiteral("out.xlsx"));
    frmToExcel *dialog = frmToExcel::instance();
    dialog->Config(grid, QStringLiteral("明细"), QStringLiteral("明细表"));
    dialog->Text1[0]->setText(file);
    dialog->Check1->setChecked(false);
    for (auto _ : Runs(state)) {
        state.PauseTiming();
        // Without the removal, the second run would find the workbook written by the first, and
        // Arg(0) would no longer measure a new file.
        QFile::remove(file);
        if (state.range(0) == 1) {
            common::xlsx::SheetContent other;
            other.sheetName = QStringLiteral("其他");
            other.columnWidths = {10};
            other.numericColumns = {false};
            other.rows = {{QStringLiteral("保留")}};
            common::xlsx::writeSheet(file, other, nullptr);
        }
        state.ResumeTiming();
        if (!dialog->To_Execl(grid))
            state.SkipWithError(dialog->lastError().toUtf8().constData());
    }
    dialog->close();
}
BENCHMARK(BM_ToExcel10000x12)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

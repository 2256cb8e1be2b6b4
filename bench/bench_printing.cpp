// Custom prints on a database of 200 print formats and a document of 10,000
// list rows (TAVRIN_BENCH_SCALE scales the rows): the dialog's format list
// beside its own statement read bare by position, preparing the document
// beside its list query read the same way,
// printing it to PDF (pages per second) and decoding a 400 × 300 pixel text.
// SQLite by default; PostgreSQL when TAVRIN_BENCH_PG_PORT names a server.
#include "bench_database.h"
#include "bench_quiet.h"
#include "cold_cache.h"
#include "fresh_runner.h"

#include "common/db.h"
#include "common/typedquery.h"
#include "common/schema.h"
#include "common/session.h"
#include "printing/print_engine.h"
#include "printing/ui/print_dialog.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Seeds print formats and a list table once, then times each stage of a custom print: listing the
// formats, preparing the document, printing it to PDF and decoding pixel text, plus the server's
// check of typed queries. The benchmarks share the World returned by world(), whose `format` is
// the one format that has elements. They are registered together at the end of the file because
// their order matters: those that leave views, an extension or a cast in the database come last.
const QString Dept = QStringLiteral("1001 总经理办公室");
const QString Form = QStringLiteral("Frm考评体系设置");
// Stored as the list query of each format and also read bare as the baseline, so both sides fetch
// the same rows.
const QString ListQuery = QStringLiteral("SELECT 编号, 项目, 金额 FROM 打印样例明细");

// Members are initialised in the order declared: `base` has to open the database before `db` takes
// the main connection.
struct World {
    BenchDatabase base{QStringLiteral("printing")};
    db::Db db = db::main();
    QuietDialogs silent;
    QTemporaryDir dir;
    // ID of the format that gets elements, chosen while seeding.
    qint64 format = 0;
    int rows = 0;

    World()
    {
        // Installed before any program code runs, so no message box can halt an unattended run.
        // The pointer stays valid because `silent` lives as long as the static World.
        ui::setDialogs(&silent);
        SessionDeptNo = QStringLiteral("1001");
        SessionDeptName = QStringLiteral("总经理办公室");
        printing::CreatePrintFormatTables(db);
        common::createTables(db, {QStringLiteral("CREATE TABLE 打印样例明细 (ID {ID}, 编号 VARCHAR(20), 项目 VARCHAR(100), 金额 {FLOAT})")});
        rows = int(10000 * BenchScale());
        // Every tenth format belongs to Dept and every twentieth to Form. Multiples of 20 are also
        // multiples of 10, so of 200 formats 20 are the department's and 10 of those are the
        // form's.
        db.transaction([&] {
            for (int i = 0; i < 200; ++i)
                db.exec(QStringLiteral("INSERT INTO 自定义打印格式 (格式名称, 使用部门, 窗体名称, Sql, LSql, 头部, 列表, 底部)"
                                       " VALUES (?, ?, ?, '', ?, 40, 8, 20)"),
                        {QStringLiteral("格式%1").arg(i, 3, 10, QLatin1Char('0')),
                         i % 10 == 0 ? Dept : QStringLiteral("10%1 部门").arg(i % 10),
                         i % 20 == 0 ? Form : QStringLiteral("Frm其他%1").arg(i), ListQuery});
            // The lowest ID picks one of the form's ten formats. It must be read before the
            // elements are inserted, since they refer to it.
            format = db.scalar(QStringLiteral("SELECT MIN(ID) FROM 自定义打印格式 WHERE 窗体名称 = ?"), {Form}).toLongLong();
            struct E { const char *kind; double T, L, W; const char *content; int align; const char *fmt; };
            const E elements[] = {{"文字", 10, 0, 190, "明细", 2, ""},   {"底部页码", 3, 100, 90, "", 1, "第0页"},
                                  {"序号", 1, 0, 14, "", 2, "000"},      {"列表字段", 1, 16, 60, "项目", 0, ""},
                                  {"列表字段", 1, 80, 40, "金额", 1, "0.00"}, {"列表线段", 8, 0, 190, "", 0, ""}};
            // T is bound twice, as the top and as H. The test for L 0 and T 8 matches only the
            // last element, 列表线段, which gets 0.25 and 1 in the two font columns where the others
            // get SimSun and 10. Another element placed at those coordinates would get them too.
            for (const E &e : elements)
                db.exec(QStringLiteral("INSERT INTO 自定义打印格式详细 (格式ID, 类别, T, L, W, H, 字体, 字号, FormatString, 对齐, 内容)"
                                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {format, QString::fromUtf8(e.kind), e.T, e.L, e.W, e.T,
                         e.L == 0 && e.T == 8 ? QStringLiteral("0.25") : QStringLiteral("SimSun"),
                         e.L == 0 && e.T == 8 ? QStringLiteral("1") : QStringLiteral("10"), QString::fromUtf8(e.fmt), e.align,
                         QString::fromUtf8(e.content)});
            for (int i = 0; i < rows; ++i)
                db.exec(QStringLiteral("INSERT INTO 打印样例明细 (编号, 项目, 金额) VALUES ('A', ?, ?)"),
                        {QStringLiteral("项目%1").arg(i), i * 1.25});
        });
    }

    // Goes through the program's own loader, so the benchmarks work on a format as the application
    // would see it. If the ID is not among those loaded, an empty format comes back.
    printing::PrintFormat theFormat() const
    {
        for (const auto &f : printing::LoadFormats(db, Dept, Form))
            if (f.ID.toLongLong() == format)
                return f;
        return {};
    }
};

World &world()
{
    static World w;
    return w;
}

void BM_FormatList_Raw(benchmark::State &state)
{
    World &w = world();
    int rows = 0;
    // Each pass overwrites `rows`, so the counter shows the rows of one pass rather than a total.
    for (auto _ : Runs(state))
        rows = BareRead(w.db, printing::FormatsQuery(), {Dept});
    state.counters["rows"] = rows;
}

void BM_FormatList(benchmark::State &state)
{
    // Needed only so that the database and session exist before the dialog is constructed; the
    // cast to void below keeps the compiler quiet about it.
    World &w = world();
    printing::frm打印控制 dialog;
    // The dialog learns through this property which form it serves, so it is set before the list
    // is fetched.
    dialog.setProperty("Tag", Form);
    for (auto _ : Runs(state)) {
        dialog.获取自定义打印格式();
        benchmark::DoNotOptimize(dialog.formats().size());
    }
    state.counters["formats"] = double(dialog.formats().size());
    (void)w;
}

void BM_PrepareDocument_Raw(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(BareRead(w.db, ListQuery, {}));
    // The seeded row count, not one measured here; it lets the time be read as a cost per row.
    state.counters["rows"] = w.rows;
}

void BM_PrepareDocument(benchmark::State &state)
{
    World &w = world();
    // The format and its elements are loaded ahead of the loop, which leaves only Prepare in the
    // figure.
    const auto format = w.theFormat();
    const auto elements = printing::LoadElements(w.db, w.format);
    for (auto _ : Runs(state)) {
        auto doc = printing::Prepare(w.db, format, elements, {}, {}, 277);
        benchmark::DoNotOptimize(doc->pageCount);
    }
    state.counters["rows"] = w.rows;
}

// The same on a fresh connection of the typed-query runner's: a new server
// session that reads the catalog cold (fresh_runner.h).
void PrepareOnFreshConnection(benchmark::State &state, FreshRunner how)
{
    World &w = world();
    const auto format = w.theFormat();
    const auto elements = printing::LoadElements(w.db, w.format);
    for (auto _ : Runs(state)) {
        // Comes after the two loads above, so they cannot warm the fresh connection, and is
        // repeated because each pass uses it up.
        MeetFreshRunner(state, w.db, how);
        auto doc = printing::Prepare(w.db, format, elements, {}, {}, 277);
        benchmark::DoNotOptimize(doc->pageCount);
    }
    state.counters["rows"] = w.rows;
}

// The three variants share one body and differ only in how the connection is met.
void BM_PrepareDocument_Cold(benchmark::State &state)
{
    PrepareOnFreshConnection(state, FreshRunner::OpenedAgain);
}

void BM_PrepareDocument_First(benchmark::State &state)
{
    PrepareOnFreshConnection(state, FreshRunner::First);
}

void BM_PrepareDocument_Ahead(benchmark::State &state)
{
    PrepareOnFreshConnection(state, FreshRunner::OpenedAhead);
}

// The two above in a database with an extension the program does not use
// (run after the others: it stays installed).
void BM_PrepareDocument_Extension(benchmark::State &state)
{
    // Done before the loop, so installing is not timed; engines without extensions report false
    // and skip.
    if (!InstallUnusedExtension(world().db)) {
        state.SkipWithError("an extension is PostgreSQL's");
        return;
    }
    BM_PrepareDocument(state);
}

void BM_PrepareDocument_Extension_Cold(benchmark::State &state)
{
    if (!InstallUnusedExtension(world().db)) {
        state.SkipWithError("an extension is PostgreSQL's");
        return;
    }
    BM_PrepareDocument_Cold(state);
}

void BM_PrepareDocument_Extension_Ahead(benchmark::State &state)
{
    if (!InstallUnusedExtension(world().db)) {
        state.SkipWithError("an extension is PostgreSQL's");
        return;
    }
    BM_PrepareDocument_Ahead(state);
}

// Times the server's check of `sql` on the kept connection.
void timeServerCheck(benchmark::State &state, World &w, const QString &sql)
{
    for (auto _ : Runs(state)) {
        // An empty text means the server accepted the query; anything else is the reason, which is
        // reported as the benchmark's error.
        const QString why = db::ServerCheckTypedQuery(w.db, sql, {});
        if (!why.isEmpty())
            state.SkipWithError(why.toUtf8().constData());
    }
}

// The check of a query over a chain of 100 views, each over the one before
// (the first over the list's table), on the kept connection.
void BM_CheckViewChain(benchmark::State &state)
{
    World &w = world();
    if (w.db.engine() != db::Engine::PostgreSQL) {
        state.SkipWithError("the server's check is PostgreSQL's");
        return;
    }
    // The library may call this function again while settling the iteration count, and creating
    // the same views twice would fail.
    static bool made = false;
    if (!made) {
        QStringList views{QStringLiteral("CREATE VIEW 链0 AS SELECT 编号, 项目, 金额 FROM 打印样例明细")};
        // 链1 reads 链0 and so on up to 链99, which reads 链98: 100 views with the first. The seeded
        // amounts run from 0 upwards, so the filter drops no row.
        for (int i = 1; i < 100; ++i)
            views << QStringLiteral("CREATE VIEW 链%1 AS SELECT 编号, 项目, 金额 FROM 链%2 WHERE 金额 >= 0").arg(i).arg(i - 1);
        w.db.batch(views);
        made = true;
    }
    // Only the topmost view is named, so the server has to work down through the whole chain to
    // reach the table.
    timeServerCheck(state, w, QStringLiteral("SELECT 编号, 项目 FROM 链99"));
}

// The check of a query that converts values (texts joined, an amount as
// text) in a database holding a cast made later that the query does not
// use, on the kept connection (run after the others: the cast stays).
void BM_CheckConversionsBesideACast(benchmark::State &state)
{
    World &w = world();
    if (w.db.engine() != db::Engine::PostgreSQL) {
        state.SkipWithError("the server's check is PostgreSQL's");
        return;
    }
    static bool made = false;
    if (!made) {
        // The catalog is asked first because the cast may remain from an earlier run, which the
        // static flag cannot know. AS ASSIGNMENT lets it apply when storing a value but not
        // silently inside expressions. Creating a cast between built-in types needs a superuser.
        w.db.exec(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_cast WHERE castsource = 'text'::regtype AND casttarget = 'numeric'::regtype)"
                                 " THEN CREATE CAST (text AS numeric) WITH INOUT AS ASSIGNMENT; END IF; END $$"));
        made = true;
    }
    timeServerCheck(state, w, QStringLiteral("SELECT 编号 || '-' || 项目 AS v, CAST(金额 AS text) AS t FROM 打印样例明细 LIMIT 1"));
}

void BM_PrintPdf(benchmark::State &state)
{
    World &w = world();
    const auto format = w.theFormat();
    const auto elements = printing::LoadElements(w.db, w.format);
    int pages = 0;
    for (auto _ : Runs(state)) {
        // A new printer for each pass, since a print job ends with its printer. The passes write
        // the same file name, in a temporary directory removed along with the World.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(w.dir.filePath(QStringLiteral("bench.pdf")));
        printing::PrinterSurface surface(&printer);
        // Receives the database and the format rather than a prepared document, unlike the
        // benchmarks that time Prepare alone.
        printing::PrintJob(surface, w.db, format, elements, {printing::JobDocument{}}, QDateTime::currentDateTime());
        pages += surface.pagesBegun();
    }
    // `pages` adds up over the passes and kIsRate divides it by the elapsed time: 200 pages in 4
    // seconds show as 50.
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
}

void BM_DecodePixelText(benchmark::State &state)
{
    QString text;
    // Builds 300 lines of 400 decimal numbers, each followed by a space, and then a blank line.
    // The largest value is 399 × 97 + 299 × 13 = 42,590, so the modulus never takes effect at this
    // size.
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x)
            text += QString::number((x * 97 + y * 13) % 16777216) + QLatin1Char(' ');
        text += QStringLiteral("\r\n");
    }
    text += QStringLiteral("\r\n");
    // The pixel size in millimetres at 96 dots per inch: 400 pixels are about 105.8 and 300 are
    // about 79.4.
    const double w = 400 * 25.4 / 96, h = 300 * 25.4 / 96;
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(printing::DecodePixelText(text, w, h));
}

} // namespace

BENCHMARK(BM_FormatList_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareDocument_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareDocument_Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareDocument_First)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareDocument_Ahead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePixelText)->Unit(benchmark::kMillisecond);
// The views stay in the database as well, so this follows the plain figures. The cast comes last,
// so the extension figures are taken without it.
BENCHMARK(BM_CheckViewChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareDocument_Extension)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareDocument_Extension_Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareDocument_Extension_Ahead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckConversionsBesideACast)->Unit(benchmark::kMillisecond);

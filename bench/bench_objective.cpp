// Objective data on a large database: 500 departments with 2,000 posts,
// 100,000 expense claims in the period, 1,000 items with 2,000 raw-data rows,
// 1,000 collection records of one item (TAVRIN_BENCH_SCALE scales them down).
// Collection (three queries into 500 objects), saving 2,000 detail rows, the
// formula evaluator, and each list of the two windows beside its statements
// run raw. SQLite by default; PostgreSQL when TAVRIN_BENCH_PG_PORT names a server.
#include "cold_cache.h"
#include "evaluation_world.h"
#include "fresh_runner.h"

#include "common/dialect.h"
#include "common/typedquery.h"
#include "common/session.h"
#include "evaluation/objective/collection.h"
#include "evaluation/objective/formula.h"
#include "evaluation/objective/raw_queries.h"
#include "evaluation/objective/ui/collection_window.h"
#include "evaluation/objective/ui/settings_window.h"
#include "platform/flexgrid.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace evaluation::objective;
using namespace evaluation::objective::gui;

// Seeds one large evaluation database and times the objective-data module against it, mostly
// pairing a program path with the bare SQL behind it. A single World, built on the first call to
// world(), holds the connection, the seeded item and its raw-data columns, and the benchmarks
// fetch it before their timed loops so that seeding stays out of the figures. Window benchmarks
// set up a form once and then call its handlers directly. Because the database is shared and
// benchmarks run in the order they are registered, whatever one of them writes is there for the
// later ones.
const QString Start = QStringLiteral("2024-01-01"), End = QStringLiteral("2024-03-31");

// Looks a provided query up by its title and turns it into an unsaved raw-data row, with `value`
// naming the result column that holds the figure. An unknown title gives an empty row rather than
// an error, so the titles passed in must match the provided ones exactly.
RawDataRow provided(const char *title, const char *value)
{
    for (const RawQuery &q : ProvidedRawQueries())
        if (q.title == u(title))
            return {0, {}, u(title), q.select, q.group, q.where, u("部门编号"), u("部门名称"), u(value), u("0"), u("YYYY-MM-DD")};
    return {};
}

// The base class supplies the connection `db`; this adds the seeded sizes and the collection's
// inputs. `item` and `columns` describe K-000001, the one item with three raw-data rows.
struct World : EvaluationWorld {
    int depts = 0, claims = 0, items = 0, records = 0;
    CollectableItem item;
    QList<RawDataRow> columns;
    // Number of the last seeded record, the only one given detail rows during seeding: one per
    // department, which is what the record view reads.
    QString bigRecord;

    // The sizes must be known before build() runs, and the session values are set before any
    // window is made. D1 is also the collecting department of one seeded item in ten.
    World() : EvaluationWorld(QStringLiteral("objective"))
    {
        const double s = BenchScale();
        // The floors keep small scales meaningful: at 0.01, 500 departments would shrink to 5 and
        // are raised to 20, while 100,000 claims become exactly the minimum of 1,000.
        depts = qMax(20, int(500 * s));
        claims = qMax(1000, int(100000 * s));
        items = qMax(20, int(1000 * s));
        records = qMax(20, int(1000 * s));
        build();
        SettleWorld(db);
        SessionDeptNo = QStringLiteral("D1");
        SessionDeptName = QStringLiteral("部门1");
        SessionEmployeeNo = QStringLiteral("E1");
    }

    // Seeds everything in one transaction, which spares a commit for each of the thousands of
    // inserts, then fills `item` and `columns` from the result.
    void build()
    {
        db.transaction([&] {
            seedDepartments(depts, false);
            // Four posts for each department. With 500 departments, n = 499 lands in D500 and n =
            // 500 wraps round to D1. Every third post has no holder.
            db.exec(Series(depts * 4) + u("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 起始日期)"
                                              " SELECT 'P' || n, '岗位' || n, 'D' || (n % ?  + 1), CASE WHEN n % 3 = 0 THEN NULL ELSE 'E' || n END, ?"
                                              " FROM s"),
                    {depts, QDate(2020, 1, 1).startOfDay()});
            // Claims spread over the first quarter of 2024 (and a tenth outside it).
            db.exec(Series(claims) + u("INSERT INTO 报销单表 (部门代号, 报销日期, 金额) SELECT 'D' || (n % ? + 1), ?, n % 1000 + 0.5 FROM s"),
                    {depts, QDate(2024, 2, 15).startOfDay()});
            // 1 May lies after End, so the collection's period has claims to leave out.
            db.exec(u("UPDATE 报销单表 SET 报销日期 = ? WHERE 报销单ID % 10 = 0"), {QDate(2024, 5, 1).startOfDay()});
            // Numbers are padded by prefixing six zeros and keeping the last six characters: n = 7
            // gives '0000007', cut from position 2 to '000007'. This needs no padding function, so
            // one text serves both engines. Every item carries the same formula, though the three
            // rows it names belong to item 1.
            db.exec(Series(items) + u("INSERT INTO KG客观数据设置 (K编号, K名称, 对象类别, 流水号, 运算公式, 默认值, 数据格式, 采集部门, 共用数据)"
                                          " SELECT 'K-' || substr('000000' || n, length('000000' || n) - 5), '客观数据' || n, '部门', n, '[Y-000001]/[Y-000002]*[Y-000003]',"
                                          " '0', '0.00', CASE WHEN n % 10 = 1 THEN 'D1 部门1' ELSE 'D2 部门2' END, 0 FROM s"));
            // The order matters: these become Y-000001, Y-000002 and Y-000003, the operands of
            // item 1's formula. For now `columns` only holds templates, the first two of which are
            // reused for the other items.
            for (const auto &[title, value] : {std::pair{"部门报销金额", "金额"}, std::pair{"部门报销单数", "单数"},
                                               std::pair{"部门在岗人数（截至时段末）", "人数"}}) {
                RawDataRow r = provided(title, value);
                columns << r;
            }
            // Two raw rows per item; item 1 has the three of the collection.
            for (int i = 1; i <= items; ++i)
                for (int c = 0; c < (i == 1 ? 3 : 2); ++c) {
                    const RawDataRow &r = columns[c];
                    // Gives consecutive serials without overlap: item 1 takes 1 to 3, item 2 takes
                    // 4 and 5, item 3 takes 6 and 7, and item 1,000 ends at 2,001.
                    const int serial = i == 1 ? c + 1 : 3 + (i - 2) * 2 + c + 1;
                    db.exec(u("INSERT INTO KG原始数据设置 (Y编号, 流水号, K编号, Y名称, Select语句, Group语句, Where语句, 对象编号字段,"
                              " 对象名称字段, 数据字段, 默认值, 参数数据格式, CzyDH) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'E1')"),
                            {QStringLiteral("Y-%1").arg(serial, 6, 10, QLatin1Char('0')), serial,
                             QStringLiteral("K-%1").arg(i, 6, 10, QLatin1Char('0')), r.name, r.select, r.group, r.where,
                             r.codeField, r.nameField, r.valueField, r.defaultValue, r.paramFormat});
                }
            db.exec(Series(records) + u("INSERT INTO KG客观数据记录 (客观数据记录编号, K编号, 对象类别, 考评开始日期, 考评结束日期, 采集日期, 采集人, 流水号)"
                                            " SELECT 'KG-' || substr('00000000' || n, length('00000000' || n) - 7), 'K-000001', '部门', ?, ?, ?, 'E1', n FROM s"),
                    {QDate(2024, 1, 1), QDate(2024, 3, 31), QDate(2024, 4, 1).startOfDay()});
            // Must be padded to eight digits just as the insert above does it, or the detail rows
            // would hang on a record that does not exist; 1,000 records give KG-00001000.
            bigRecord = QStringLiteral("KG-%1").arg(records, 8, 10, QLatin1Char('0'));
            db.exec(Series(depts) + u("INSERT INTO KG客观数据明细 (客观数据记录编号, 对象编号, 对象名称, 原始数据, 客观数据)"
                                          " SELECT ?, 'D' || n, '部门' || n, '1|2|3|', '1.50' FROM s"),
                    {bigRecord});
        });
        // A hand-written copy of the first item seeded above, so a change to its formula, format
        // or default there has to be repeated here.
        item = {u("K-000001"), u("客观数据1"), u("[Y-000001]/[Y-000002]*[Y-000003]"), u("0.00"), u("0"), u("部门"), false};
        // Replaces the templates with the rows as stored, which carry the Y numbers the formula
        // refers to.
        columns = evaluation::objective::ListRawRows(db, item.number);
    }

    // The three statements of a collection, run raw.
    void rawCollection() const
    {
        // Each stored column is traced back to its provided query by its three SQL texts. The
        // result is dereferenced straight away, so the columns must hold those texts unchanged.
        for (const RawDataRow &c : columns) {
            const RawStatement st = BuildRawStatement(*FindProvidedRawQuery(c.select, c.where, c.group), db.engine(), Start, End);
            raw(st.sql, st.params);
        }
    }
};

// The local static delays seeding until a benchmark asks for it, so a run filtered to
// BM_FormulaEvaluations never builds the database.
World &world()
{
    static World w;
    return w;
}

void BM_Collect(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(Collect(w.db, w.item, w.columns, Start, End).size());
}
BENCHMARK(BM_Collect)->Unit(benchmark::kMillisecond);

// The same on a fresh connection of the typed-query runner's
// (fresh_runner.h).
void CollectOnFreshConnection(benchmark::State &state, FreshRunner how)
{
    World &w = world();
    for (auto _ : Runs(state)) {
        // Has to be repeated inside the loop: after one collection the connection is no longer
        // fresh, and later passes would measure a used one.
        MeetFreshRunner(state, w.db, how);
        benchmark::DoNotOptimize(Collect(w.db, w.item, w.columns, Start, End).size());
    }
}

// This and the next two differ only in the state the runner's connection is put in before each
// collection.
void BM_Collect_Cold(benchmark::State &state)
{
    CollectOnFreshConnection(state, FreshRunner::OpenedAgain);
}
BENCHMARK(BM_Collect_Cold)->Unit(benchmark::kMillisecond);

void BM_Collect_First(benchmark::State &state)
{
    CollectOnFreshConnection(state, FreshRunner::First);
}
BENCHMARK(BM_Collect_First)->Unit(benchmark::kMillisecond);

void BM_Collect_Ahead(benchmark::State &state)
{
    CollectOnFreshConnection(state, FreshRunner::OpenedAhead);
}
BENCHMARK(BM_Collect_Ahead)->Unit(benchmark::kMillisecond);

// Baseline for the collection: the same statements, without merging their results into objects or
// evaluating formulas.
void BM_Collect_Raw(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state))
        w.rawCollection();
}
BENCHMARK(BM_Collect_Raw)->Unit(benchmark::kMillisecond);

// The two above in a database with an extension the program does not use
// (registered after every other figure: it stays installed).
void BM_Collect_Extension(benchmark::State &state)
{
    // The install reports false where extensions do not exist, and the benchmark is then skipped
    // before its loop starts. The library may call this function several times while it settles
    // the iteration count, so the request can be repeated.
    if (!InstallUnusedExtension(world().db)) {
        state.SkipWithError("an extension is PostgreSQL's");
        return;
    }
    BM_Collect(state);
}

void BM_Collect_Extension_Cold(benchmark::State &state)
{
    if (!InstallUnusedExtension(world().db)) {
        state.SkipWithError("an extension is PostgreSQL's");
        return;
    }
    BM_Collect_Cold(state);
}

void BM_Collect_Extension_Ahead(benchmark::State &state)
{
    if (!InstallUnusedExtension(world().db)) {
        state.SkipWithError("an extension is PostgreSQL's");
        return;
    }
    BM_Collect_Ahead(state);
}

// 开始采集 in the window: the three queries, the formulas and the result grid.
void BM_CollectionWindow(benchmark::State &state)
{
    // Called for its effect alone: the database and the session values must exist before the form
    // is constructed.
    world();
    frm客观数据采集 w;
    w.show();
    // Lets the events caused by showing the form run now instead of inside the first timed pass.
    QApplication::processEvents();
    w.Combo1->setCurrentIndex(0);
    w.Combo1_Click();
    w.Text1->setText(Start);
    w.Text2->setText(End);
    for (auto _ : Runs(state)) {
        w.Command1_Click();
        benchmark::DoNotOptimize(w.MSFlexGrid1->Rows());
    }
}
BENCHMARK(BM_CollectionWindow)->Unit(benchmark::kMillisecond);

// The window's raw figure is the collection's: the same three statements.
BENCHMARK(BM_Collect_Raw)->Name("BM_CollectionWindow_Raw")->Unit(benchmark::kMillisecond);

// Saving a collection of 2,000 objects: the record and its detail rows.
void BM_SaveCollection2000(benchmark::State &state)
{
    // The 2,000 objects are made up and do not shrink with the scale, so this figure stays
    // comparable between scaled runs.
    World &w = world();
    QList<CollectedRow> rows;
    for (int i = 0; i < 2000; ++i)
        rows << CollectedRow{QStringLiteral("O%1").arg(i), QStringLiteral("对象%1").arg(i), {u("12"), u("0"), u("7")}, u("1.71"), false, {}};
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(SaveCollection(w.db, w.item, Start, End, rows, u("E1")).id);
}
// The fixed count bounds what is written to the shared database: five passes of 2,000 detail rows
// are 10,000 rows.
BENCHMARK(BM_SaveCollection2000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FormulaEvaluations(benchmark::State &state)
{
    const QString f = u("(1250.5/37)*100 - Round(2.675, 2) + 3 Mod 2");
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(EvaluateFormula(f).value);
    // Each pass evaluates one formula, so this reports evaluations per second beside the time per
    // pass.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormulaEvaluations);

// The settings window's item list (opening the window).
void BM_ItemList(benchmark::State &state)
{
    // The form is built and shown before the loop, so the figure covers filling the list and not
    // constructing the window.
    world();
    frm客观数据设置 w;
    w.show();
    QApplication::processEvents();
    for (auto _ : Runs(state)) {
        w.客观数据列表();
        benchmark::DoNotOptimize(w.MSFlexGrid1->Rows());
    }
}
BENCHMARK(BM_ItemList)->Unit(benchmark::kMillisecond);

void BM_ItemList_Raw(benchmark::State &state)
{
    World &w = world();
    // Taken from the program itself, so the baseline follows any change to the list's query. It is
    // built once, outside the timing.
    const db::Statement st = evaluation::objective::ActiveItemsStatement();
    for (auto _ : Runs(state))
        w.raw(st.sql, st.params);
}
BENCHMARK(BM_ItemList_Raw)->Unit(benchmark::kMillisecond);

// The raw-data rows of an item (修改).
void BM_RawRows(benchmark::State &state)
{
    world();
    frm客观数据设置 w;
    w.show();
    QApplication::processEvents();
    // The list method takes no argument; the item whose rows it should show is placed in this box
    // first.
    w.Text1[0]->setText(u("K-000001"));
    for (auto _ : Runs(state)) {
        w.原始数据列表();
        benchmark::DoNotOptimize(w.MSFlexGrid2->Rows());
    }
}
BENCHMARK(BM_RawRows)->Unit(benchmark::kMillisecond);

void BM_RawRows_Raw(benchmark::State &state)
{
    World &w = world();
    // This SQL is written out here, so a change to the window's own query must be copied by hand
    // to keep the pair comparable.
    for (auto _ : Runs(state))
        w.raw(u("SELECT ID, Y编号, Y名称, Select语句, Group语句, Where语句, 对象编号字段, 对象名称字段, 数据字段, 默认值, 参数数据格式, K编号"
                " FROM KG原始数据设置 WHERE K编号 = ? ORDER BY Y编号"),
              {u("K-000001")});
}
BENCHMARK(BM_RawRows_Raw)->Unit(benchmark::kMillisecond);

// The record list of an item with 1,000 records, and one record's 500 rows.
void BM_RecordList(benchmark::State &state)
{
    world();
    frm客观数据采集 w;
    w.show();
    QApplication::processEvents();
    // The comparison with the raw figure holds as long as the first entry is K-000001, the item
    // that owns all the seeded records.
    w.Combo1->setCurrentIndex(0);
    for (auto _ : Runs(state)) {
        w.客观数据记录列表();
        benchmark::DoNotOptimize(w.MSFlexGrid2->Rows());
    }
}
BENCHMARK(BM_RecordList)->Unit(benchmark::kMillisecond);

void BM_RecordList_Raw(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state))
    {
        // The dates are turned into text by the server in the engine's own dialect, so the
        // baseline bears that cost too. The statement is put together on each pass, which counts
        // in the figure.
        const db::Engine e = w.db.engine();
        w.raw(u("SELECT ID, 客观数据记录编号, ") + db::sql::dateText(e, u("考评开始日期"), db::sql::DateStyle::YYYY_MM_DD) + u(", ") +
                  db::sql::dateText(e, u("考评结束日期"), db::sql::DateStyle::YYYY_MM_DD) + u(", ") +
                  db::sql::dateText(e, u("采集日期"), db::sql::DateStyle::DateTime120) +
                  u(" FROM KG客观数据记录 WHERE K编号 = ? ORDER BY 客观数据记录编号"),
              {u("K-000001")});
    }
}
BENCHMARK(BM_RecordList_Raw)->Unit(benchmark::kMillisecond);

void BM_RecordView(benchmark::State &state)
{
    World &w = world();
    frm客观数据采集 win;
    win.show();
    QApplication::processEvents();
    win.Combo1->setCurrentIndex(0);
    // Selects the item and runs its handler before the loop, leaving only the display of the
    // record to be timed.
    win.Combo1_Click();
    for (auto _ : Runs(state)) {
        win.显示客观数据记录(w.bigRecord);
        benchmark::DoNotOptimize(win.MSFlexGrid1->Rows());
    }
}
BENCHMARK(BM_RecordView)->Unit(benchmark::kMillisecond);

void BM_RecordView_Raw(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state))
        w.raw(u("SELECT 对象编号, 对象名称, 原始数据, 客观数据 FROM KG客观数据明细 WHERE 客观数据记录编号 = ? ORDER BY ID"), {w.bigRecord});
}
BENCHMARK(BM_RecordView_Raw)->Unit(benchmark::kMillisecond);

// Registration order is run order, so it is the place of these three lines that counts, not where
// the functions are defined.
BENCHMARK(BM_Collect_Extension)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Collect_Extension_Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Collect_Extension_Ahead)->Unit(benchmark::kMillisecond);

} // namespace

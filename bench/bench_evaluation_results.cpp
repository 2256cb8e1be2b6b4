// The evaluation results on a large database: 20 rounds × 500 evaluees × 20
// items (10,000 sheets, 200,000 sheet items, 800,000 scoring rows, 10,000
// opinions; TAVRIN_BENCH_SCALE scales the evaluees down). Each list screen
// stands beside its statement run raw; publishing, storing ranks and the
// statistics are timed on one round of 500 sheets. SQLite by default;
// PostgreSQL when TAVRIN_BENCH_PG_PORT names a server.
#include "bench_database.h"
#include "bench_quiet.h"
#include "cold_cache.h"

#include "app/fullschema.h"
#include "common/db.h"
#include "common/session.h"
#include "evaluation/results/average_stats.h"
#include "evaluation/results/publishing.h"
#include "evaluation/results/ranking.h"
#include "evaluation/results/result_view.h"
#include "evaluation/results/summaries.h"
#include "evaluation/results/ui/ranking_window.h"
#include "evaluation/results/ui/result_viewer.h"
#include "evaluation/results/ui/results_screens.h"
#include "evaluation/results/ui/stats_window.h"
#include "evaluation/results/ui/summary_window.h"
#include "platform/flexgrid.h"
#include "user_waits.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace evaluation::results;
using namespace evaluation::results::gui;

QString u(const char *s) { return QString::fromUtf8(s); }

// Items is also written as the literal 20 in the item insert, which makes the last item the
// objective one; changing Items means changing that literal too.
constexpr int Rounds = 20, Items = 20;

// Members are initialised in the order declared, so base stands before db asks db::main() for its
// handle. silent is handed out by address and must outlive the windows, which the static in
// world() provides.
struct World {
    BenchDatabase base{QStringLiteral("evaluation_results")};
    db::Db db = db::main();
    QuietDialogs silent;
    int evaluees = 500;
    // All rounds share this period, so the round's name is what tells their keys apart.
    const QDate start{2025, 1, 1}, end{2025, 3, 31};

    // The quiet dialogs are installed before any window exists, and evaluees is set before build()
    // computes with it. A scale of 0.01 would give 5 evaluees, which the floor raises to 50.
    World()
    {
        ui::setDialogs(&silent);
        app::CreateFullSchema(db);
        evaluees = qMax(50, int(500 * BenchScale()));
        build();
        SettleWorld(db);
        SessionPostNo = QStringLiteral("P1");
        SessionDeptNo = QStringLiteral("D1");
    }

    // The key must be spelled as build() stores it: period bounds at the start of the day, and the
    // name 轮次 plus a number counted from 0.
    RoundKey round(int r) const { return {start.startOfDay(), end.startOfDay(), QStringLiteral("轮次%1").arg(r)}; }

    // Row numbers stand in for ids throughout, so the inserts need empty tables that count from 1.
    // Scoring row 100 shows the links: 99 / 4 + 1 is sheet item 25, 99 / 80 + 1 is sheet 2, and 24
    // % 20 + 1 is item 5 of that sheet, just as the sheet-item insert numbers its row 25.
    void build()
    {
        // %1 is the row count, filled by arg(), while other texts use % as the modulo sign. arg()
        // reads a percent sign directly followed by a digit as a place marker, so the space in n %
        // 50 must stay. In the joined expressions a trailing arg() binds to the second text alone.
        const QString series = QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) ");
        const int sheets = Rounds * evaluees;
        db.transaction([&] {
            db.exec(series.arg(50) + u("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 显示协调位置) SELECT 'D' || n, '部门' || n, n FROM s"));
            db.exec(series.arg(200) + u("INSERT INTO 员工档案 (工号, 姓名) SELECT 'E' || n, '员工' || n FROM s"));
            db.exec(series.arg(200) + u("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) SELECT 'P' || n, '岗位' || n,"
                                        " 'D' || (n % 50 + 1), 'E' || n FROM s"));
            // The scheme gets id 1 as the first row; later inserts and the benchmarks write that 1
            // directly.
            db.exec(u("INSERT INTO 考评体系标识 (体系编号, 体系名称, 类型, 启用日期, 考评负责部门代号, 考评岗位代号)"
                      " VALUES ('TX1', '考核体系', '针对岗位考核', ?, 'D1', 'P1')"),
                    {QDate(2024, 1, 1).startOfDay()});
            db.exec(series.arg(Items) + u("INSERT INTO 考评项目 (标识ID, 项目编号, 项目名称, 数据类型, 数据名称代号, 权重, 直接打分, 等级分值, 满分值)"
                                          " SELECT 1, 'X' || n, '项目' || n, CASE WHEN n = 20 THEN '客观数据' ELSE '主观数据' END,"
                                          " CASE WHEN n = 20 THEN 'K-000001 客观' ELSE '无' END, 5, 1, 0, '100' FROM s"));
            // Four standards per item, with ranges falling in tens: row 6 is item 2, place 2,
            // score 90, from 80 to below 90.
            db.exec(series.arg(Items * 4) + u("INSERT INTO 项目考评标准 (项目ID, 序, 等级, 分值, 大于等于, 小于)"
                                              " SELECT (n - 1) / 4 + 1, (n - 1) % 4 + 1, '等' || n, 100 - (n - 1) % 4 * 10,"
                                              " 100 - (n - 1) % 4 * 10 - 10, 100 - (n - 1) % 4 * 10 FROM s"));
            // Sheets run round by round. With 500 evaluees row 501 is round 1, evaluee 0, score
            // (501 * 37) % 1000 / 10 = 53.7. As 37 shares no factor with 1000, scores do not
            // repeat within a round of 500. Only the last round stays open, which leaves it for
            // publishing. The first trailing arg() fills all the %1 marks, the second fills %2.
            db.exec(series.arg(sheets) + u("INSERT INTO 考评表索引 (标识ID, 体系编号, 考评表编号, 考评对象编号, 考评对象, 考评表名称, 考评日期,"
                                           " 考评起始日期, 考评终止日期, 流水号, 考评结束, 考评分值, 考评小结岗位)"
                                           " SELECT 1, 'TX1', 'TX1-' || n, 'O' || ((n - 1) % %1), '对象' || ((n - 1) % %1),"
                                           " '轮次' || ((n - 1) / %1), ?, ?, ?, n,"
                                           " CASE WHEN (n - 1) / %1 < %2 THEN 1 ELSE 0 END, ((n * 37) % 1000) / 10.0, 'P' || (n % 200) FROM s")
                        .arg(evaluees)
                        .arg(Rounds - 1),
                    {QDate(2025, 4, 1).startOfDay(), start.startOfDay(), end.startOfDay()});
            // Each round has its own evaluation date.
            for (int r = 0; r < Rounds; ++r)
                db.exec(u("UPDATE 考评表索引 SET 考评日期 = ? WHERE 考评表名称 = ?"),
                        {QDate(2025, 4, 1).addDays(r).startOfDay(), QStringLiteral("轮次%1").arg(r)});
            // Row 45 is item 5 of sheet 3. The first two items of a sheet carry a summary and the
            // twentieth is objective. Every seventh row has no data, so null values take part in
            // the reads.
            db.exec(series.arg(sheets * Items) + u("INSERT INTO 考评表 (考评表索引ID, 项目编号, 项目名称, 数据类型, 数据名称代号, 标准描述, 权重, 分值,"
                                                   " 直接打分, 等级分值, 有小结, 考评数据)"
                                                   " SELECT (n - 1) / %1 + 1, 'X' || ((n - 1) % %1 + 1), '项目' || ((n - 1) % %1 + 1),"
                                                   " CASE WHEN (n - 1) % %1 = %1 - 1 THEN '客观数据' ELSE '主观数据' END, 'K-000001 客观',"
                                                   " '标准描述', 5, 80, 1, 0, CASE WHEN (n - 1) % %1 < 2 THEN 1 ELSE 0 END,"
                                                   " CASE WHEN n % 7 = 0 THEN NULL ELSE 80 END FROM s")
                                                    .arg(Items),
                    {});
            // Four groups per subjective item; the last round's upper rows unscored.
            db.exec(series.arg(sheets * Items * 4) + u("INSERT INTO 考评打分表 (考评表ID, 考评索引ID, 项目ID, 项目编号, 部门编号, 岗位编号, 组别,"
                                                       " 权重, 组别权重, 区域权重, 分值, 已打分, 打分说明)"
                                                       " SELECT (n - 1) / 4 + 1, (n - 1) / %1 + 1, ((n - 1) / 4) % %2 + 1,"
                                                       " 'X' || (((n - 1) / 4) % %2 + 1), 'D' || (n % 50 + 1), 'P' || (n % 4 + 1),"
                                                       " CASE n % 4 WHEN 0 THEN '上评' WHEN 1 THEN '下评' WHEN 2 THEN '互评' ELSE '自评' END,"
                                                       " 100, 25, 100, 85, CASE WHEN n % 4 = 0 AND (n - 1) / %1 >= %3 THEN 0 ELSE 1 END,"
                                                       " '说明' FROM s")
                                                        .arg(Items * 4)
                                                        .arg(Items)
                                                        .arg((Rounds - 1) * evaluees),
                    {});
            db.exec(series.arg(sheets) + u("INSERT INTO 考评意见 (考评表索引ID, 部门编号, 岗位编号, 考评意见, 评分人)"
                                           " SELECT n, 'D' || (n % 50 + 1), 'P' || (n % 200), '意见' || (n % 30), '员工' || n FROM s"));
        });
    }

    // This inverts the numbering in build(): round 19, evaluee 0 is 19 * 500 + 0 + 1 = 9,501. It
    // holds only while sheets are inserted in that order.
    qint64 sheetOf(int r, int e) const { return qint64(r) * evaluees + e + 1; }

    // The rounds of the scheme as the windows' round lists hold them.
    QList<RoundKey> windowRounds() const { return SchemeRounds(db, 1); }
};

World &world()
{
    static World w;
    return w;
}

template <class W> W *open()
{
    // The caller owns the window and deletes it after its loop, which keeps destruction out of the
    // measured time. The fixed size gives the same area to lay out and paint in different runs.
    auto *w = new W;
    w->resize(1280, 760);
    w->show();
    QApplication::processEvents();
    return w;
}

// ---- The result view ---------------------------------------------------------

void BM_ShowObject(benchmark::State &state)
{
    World &d = world();
    auto *w = open<frm考评结果察看>();
    // The scheme is chosen first because choosing it fills the round list. Index 3 is the round
    // that the raw counterpart picks with value(3).
    w->Combo1->setCurrentIndex(0);
    w->Combo1_Click();
    w->Combo2->setCurrentIndex(3);
    w->Combo2_Click();
    int i = 0;
    for (auto _ : Runs(state)) {
        // The list must not be empty, or the modulo would divide by zero; a round has at least 50
        // sheets.
        w->List1->setCurrentRow(i++ % w->List1->count());
        w->List1_Click();
        benchmark::DoNotOptimize(w->Text2->text());
    }
    delete w;
    benchmark::DoNotOptimize(d.evaluees);
}
BENCHMARK(BM_ShowObject)->Unit(benchmark::kMillisecond);

// The window's fourth round in its list, its sheets in the list's order.
void BM_ShowObject_Raw(benchmark::State &state)
{
    World &d = world();
    QList<db::Statement> statements;
    for (const SheetEntry &sheet : RoundSheets(d.db, 1, d.windowRounds().value(3)))
        statements.append(SheetItemsStatement(sheet.id));
    int i = 0;
    int rows = 0;
    for (auto _ : Runs(state)) {
        const db::Statement &st = statements[i++ % statements.size()];
        rows = BareRead(d.db, st.sql, st.params);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ShowObject_Raw)->Unit(benchmark::kMillisecond);

void BM_RoundObjects(benchmark::State &state)
{
    World &d = world();
    auto *w = open<frm考评结果察看>();
    w->Combo1->setCurrentIndex(0);
    w->Combo1_Click();
    int i = 0;
    for (auto _ : Runs(state)) {
        w->Combo2->setCurrentIndex(i++ % Rounds);
        w->Combo2_Click();
    }
    delete w;
    benchmark::DoNotOptimize(d.evaluees);
}
BENCHMARK(BM_RoundObjects)->Unit(benchmark::kMillisecond);

void BM_RoundObjects_Raw(benchmark::State &state)
{
    World &d = world();
    QList<db::Statement> statements;
    for (const RoundKey &r : d.windowRounds())
        statements.append(RoundSheetsStatement(1, r));
    int i = 0;
    int rows = 0;
    for (auto _ : Runs(state)) {
        // This needs one statement for each of the 20 rounds, in the order of the window's list.
        const db::Statement &st = statements[i++ % Rounds];
        rows = BareRead(d.db, st.sql, st.params);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_RoundObjects_Raw)->Unit(benchmark::kMillisecond);

void BM_SchemeRounds(benchmark::State &state)
{
    World &d = world();
    auto *w = open<frm考评结果察看>();
    for (auto _ : Runs(state)) {
        // From the second pass on the index is already 0 and Qt reports no change; the direct call
        // to Combo1_Click makes the window read again.
        w->Combo1->setCurrentIndex(0);
        w->Combo1_Click();
    }
    delete w;
    benchmark::DoNotOptimize(d.evaluees);
}
BENCHMARK(BM_SchemeRounds)->Unit(benchmark::kMillisecond);

// The scheme's rounds, its grade bands, then the sheets of the last round
// in the list, which the window chooses.
void BM_SchemeRounds_Raw(benchmark::State &state)
{
    World &d = world();
    // The list is composed before the loop because finding the last round is itself a query and
    // would add to the three statements measured.
    const QList<db::Statement> statements{SchemeRoundsStatement(1), GradeBandsStatement(1),
                                          RoundSheetsStatement(1, d.windowRounds().last())};
    int rows = 0;
    for (auto _ : Runs(state))
        rows = BareRead(d.db, statements);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_SchemeRounds_Raw)->Unit(benchmark::kMillisecond);

// ---- Ranking -------------------------------------------------------------------

void BM_Ranking(benchmark::State &state)
{
    World &d = world();
    auto *w = open<frm考评结果排序>();
    w->Combo1->setCurrentIndex(0);
    w->Combo1_Click();
    int i = 0;
    for (auto _ : Runs(state)) {
        // The index runs from 0 to 18. The seed closes the sheets of 19 of the 20 rounds, and the
        // raw loop uses the same modulus, so both visit equally many.
        w->Combo2->setCurrentIndex(i++ % (Rounds - 1));
        w->Combo2_Click();
    }
    delete w;
    benchmark::DoNotOptimize(d.evaluees);
}
BENCHMARK(BM_Ranking)->Unit(benchmark::kMillisecond);

void BM_Ranking_Raw(benchmark::State &state)
{
    World &d = world();
    QList<db::Statement> statements;
    for (const RoundKey &r : d.windowRounds())
        statements.append(RankRoundStatement(1, r));
    int i = 0;
    int rows = 0;
    for (auto _ : Runs(state)) {
        const db::Statement &st = statements[i++ % (Rounds - 1)];
        rows = BareRead(d.db, st.sql, st.params);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_Ranking_Raw)->Unit(benchmark::kMillisecond);

void BM_StoreRanks500(benchmark::State &state)
{
    World &d = world();
    QList<qint64> ids;
    // Round 0 is closed. Its ids are gathered before the loop in ranking order, so only the
    // storing is measured, and repeating it writes the same ids in the same order.
    for (const RankedSheet &s : RankRound(d.db, 1, d.round(0)))
        ids.append(s.id);
    for (auto _ : Runs(state))
        StoreRanks(d.db, ids);
}
BENCHMARK(BM_StoreRanks500)->Unit(benchmark::kMillisecond);

// ---- Statistics ---------------------------------------------------------------

void BM_Statistics(benchmark::State &state)
{
    World &d = world();
    auto *w = open<frm考评平均分统计>();
    w->Combo1->setCurrentIndex(0);
    w->Combo1_Click();
    // Each round has its own evaluation date, so one date selects one round's sheets; index 0 is
    // the newest, that of round 19.
    w->Combo2->setCurrentIndex(0);
    for (auto _ : Runs(state))
        w->Command1_Click();
    delete w;
    benchmark::DoNotOptimize(d.evaluees);
}
BENCHMARK(BM_Statistics)->Unit(benchmark::kMillisecond);

void BM_Statistics_Raw(benchmark::State &state)
{
    World &d = world();
    // The window's first scheme and its first (newest) evaluation date.
    const QList<db::Statement> statements = AverageStatsStatements(1, EvaluationDates(d.db, 1).first());
    for (auto _ : Runs(state))
        BareRead(d.db, statements);
}
BENCHMARK(BM_Statistics_Raw)->Unit(benchmark::kMillisecond);

// ---- Summaries ----------------------------------------------------------------

void BM_SummaryLists(benchmark::State &state)
{
    World &d = world();
    auto *w = open<frm考评小结输入>();
    for (auto _ : Runs(state)) {
        // The two lists match the false and true of the raw statements. P1 is the summary post of
        // sheets 1, 201, 401 and so on, 50 at full scale.
        w->新小结刷新();
        w->已提交小结刷新();
    }
    delete w;
    benchmark::DoNotOptimize(d.evaluees);
}
BENCHMARK(BM_SummaryLists)->Unit(benchmark::kMillisecond);

void BM_SummaryLists_Raw(benchmark::State &state)
{
    World &d = world();
    const QList<db::Statement> statements{SummarySheetsStatement(QStringLiteral("P1"), false),
                                          SummarySheetsStatement(QStringLiteral("P1"), true)};
    int rows = 0;
    for (auto _ : Runs(state))
        rows = BareRead(d.db, statements);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_SummaryLists_Raw)->Unit(benchmark::kMillisecond);

// ---- Publishing ---------------------------------------------------------------

void BM_Publish500(benchmark::State &state)
{
    World &d = world();
    QList<qint64> sheets;
    for (int e = 0; e < d.evaluees; ++e)
        sheets.append(d.sheetOf(Rounds - 1, e));
    for (auto _ : Runs(state)) {
        const PublishOutcome out = PublishSheets(d.db, 1, sheets);
        // A set failedSheet marks the run as failed in the report, so a broken publication is not
        // taken for a fast one.
        if (out.failedSheet)
            state.SkipWithError(out.error.toStdString().c_str());
    }
}
// One pass only, because the loop hands over the same sheets and nothing reopens them; a second
// pass would start from sheets already published.
BENCHMARK(BM_Publish500)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- What the user waits for (see user_waits.h) ------------------------------

// The window of that name as the menu opens it, in the main window's MDI area.
template <class W> W *opened(const QString &name)
{
    world();
    // The lambda runs once per window type, not once in all, since each instantiation of the
    // template has its own static. Registration therefore has to bear being repeated.
    static const bool registered = [] {
        evaluation::RegisterResultScreens();
        return true;
    }();
    benchmark::DoNotOptimize(registered);
    // A window already open is reused. The cast is not checked, so name must belong to a screen of
    // type W.
    QWidget *w = platform::ScreenRegistry::instance().instanceOf(name);
    return static_cast<W *>(w ? w : WaitsOpen(name));
}

// 统计 clicked in the window the menu opened (the first scheme and its
// newest evaluation date: 500 sheets × 20 items), timed to the table drawn.
void BM_WaitStatistics(benchmark::State &state)
{
    auto *w = opened<frm考评平均分统计>(StatsScreen);
    w->Combo1->setCurrentIndex(0);
    w->Combo1_Click();
    w->Combo2->setCurrentIndex(0);
    for (auto _ : Runs(state)) {
        w->Command1_Click();
        WaitsSettleAndPaint(w);
    }
}
// Wall-clock time counts what processor time leaves out, such as waiting for a database server.
BENCHMARK(BM_WaitStatistics)->Unit(benchmark::kMillisecond)->UseRealTime();

// The statistics' own statements (BM_Statistics_Raw).
void BM_WaitStatistics_Raw(benchmark::State &state) { BM_Statistics_Raw(state); }
BENCHMARK(BM_WaitStatistics_Raw)->Unit(benchmark::kMillisecond)->UseRealTime();

// The result view opened from the menu: its schemes read, the first chosen,
// its rounds and grade bands read and the last round's objects listed.
void BM_WaitResultView(benchmark::State &state)
{
    // Opening and closing once beforehand gets the registration out of the way and lets the timed
    // opening start with no such window present.
    opened<frm考评结果察看>(ViewerScreen);
    WaitsClose(ViewerScreen);
    WaitsTimeOpening(state, ViewerScreen, [](QWidget *screen) {
        auto *w = static_cast<frm考评结果察看 *>(screen);
        w->Combo1->setCurrentIndex(0);
        w->Combo1_Click();
    });
}
BENCHMARK(BM_WaitResultView)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reads once the scheme is chosen (the schemes of the user's post, one
// row, and the server's clock aside).
void BM_WaitResultView_Raw(benchmark::State &state) { BM_SchemeRounds_Raw(state); }
BENCHMARK(BM_WaitResultView_Raw)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The fee-collection statistics on a large ledger: 20,000 households in 20
// estates of 5 departments, 4 fee items, 1,000,000 ledger lines over three
// years (TAVRIN_BENCH_SCALE scales them down). 预收 at December and 实收 are
// each measured in the window (统计 clicked) beside their statement run raw
// (BM_X and BM_X_Raw). SQLite by default; PostgreSQL when
// TAVRIN_BENCH_PG_PORT names a server.
#include "bench_database.h"
#include "bench_quiet.h"
#include "cold_cache.h"

#include "app/fullschema.h"
#include "common/db.h"
#include "signreports/statistics/fee_statistics.h"
#include "signreports/statistics/ui/fee_statistics_window.h"
#include "signreports/statistics/ui/statistics_screens.h"
#include "user_waits.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace signreports;

QString u(const char *s) { return QString::fromUtf8(s); }

struct World {
    QTemporaryDir programFolder;
    BenchDatabase base{QStringLiteral("signreport_statistics")};
    db::Db db = db::main();
    QuietDialogs silent;
    int households = 0, lines = 0;

    World()
    {
        qputenv("TAVRIN_DATA_DIR", programFolder.path().toLocal8Bit());
        ui::setDialogs(&silent);
        app::CreateFullSchema(db);
        const double s = BenchScale();
        households = qMax(200, int(20000 * s));
        lines = qMax(10000, int(1000000 * s));
        build();
        // A ledger in use has been vacuumed by the server: its pages are
        // marked all-visible, so the household index answers alone.
        SettleWorld(db);
    }

    void build()
    {
        const QString series = QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) ");
        db.transaction([&] {
            for (int dept = 0; dept < 5; ++dept)
                db.exec(u("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES (?, ?)"),
                        {QStringLiteral("D%1").arg(dept), u("部门") + QString::number(dept)});
            for (int e = 0; e < 20; ++e) {
                const QString estate = QStringLiteral("E%1").arg(e, 2, 10, QLatin1Char('0'));
                db.exec(u("INSERT INTO 设置管理处 (GYD_DH, GYD_Name, 对应部门代号) VALUES (?, ?, ?)"),
                        {estate, u("小区") + QString::number(e), QStringLiteral("D%1").arg(e % 5)});
                db.exec(u("INSERT INTO 楼表 (管理处, 路, 号) VALUES (?, '路', '1')"), {estate});
            }
            for (const char *item : {"01", "02", "03", "04"})
                db.exec(u("INSERT INTO SETUPSFXM (DH, XM) VALUES (?, ?)"), {QString::fromLatin1(item), u("项目") + QString::fromLatin1(item)});
            // One room and household per number; building n % 20 + 1. The
            // households are numbered in the rooms' order on both engines
            // (SQLite would read the rooms by their building index unasked,
            // and give each building's households consecutive numbers).
            db.exec(series.arg(households) + u("INSERT INTO 室表 (L_ID, 室) SELECT (SELECT MIN(L_ID) FROM 楼表) + n % 20,"
                                                " CAST(n AS VARCHAR(20)) FROM s"));
            db.exec(u("INSERT INTO 业主表 (S_ID, 姓名, 说明) SELECT S_ID, '业主', '新进户' FROM 室表 ORDER BY S_ID"));
            // Lines spread over charge months of 2023 to 2025, received in
            // 2023 or 2024 around their month (earlier, later or never).
            db.exec(series.arg(lines)
                        + u("INSERT INTO WYZJ (ZH_ID, ZJ_CNY, ZJ_LX, ZJ_JE, ZJ_SKRQ)"
                            " SELECT (SELECT MIN(ZH_ID) FROM 业主表) + n % ?,"
                            " CAST(2023 + n % 3 AS VARCHAR(4)) || CASE WHEN n % 12 < 9 THEN '0' ELSE '' END || CAST(n % 12 + 1 AS VARCHAR(2)),"
                            " '0' || CAST(n % 4 + 1 AS VARCHAR(1)), 100 + n % 50,"
                            " ? FROM s"),
                    {households, QDateTime(QDate(2023, 1, 1), QTime(9, 0))});
            // One line in ten not received; the others spread over two years.
            db.exec(u("UPDATE WYZJ SET ZJ_SKRQ = NULL WHERE ZJ_ID % 10 = 0"));
            if (db.engine() == db::Engine::PostgreSQL)
                db.exec(u("UPDATE WYZJ SET ZJ_SKRQ = ZJ_SKRQ + (ZJ_ID % 730) * INTERVAL '1 day' WHERE ZJ_SKRQ IS NOT NULL"));
            else
                db.exec(u("UPDATE WYZJ SET ZJ_SKRQ = datetime(ZJ_SKRQ, '+' || (ZJ_ID % 730) || ' days') WHERE ZJ_SKRQ IS NOT NULL"));
        });
    }
};

World &world()
{
    static World w;
    return w;
}

statistics::FeeStatisticsInput input(int month)
{
    return {QStringLiteral("D1"), {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04")}, 2024, month};
}

void runRaw(benchmark::State &state, const statistics::Statement &st)
{
    World &w = world();
    for (auto _ : Runs(state)) {
        int rows = 0;
        w.db.forEach(st.sql, st.params, [&](const db::Row &r) {
            benchmark::DoNotOptimize(r.str(QStringLiteral("年月")));
            ++rows;
        });
        state.counters["rows"] = rows;
    }
}

// Department D1 chosen, every item ticked, 202412 typed and `tab` showing.
void choose(gui::frm考核统计 *window, int tab)
{
    for (int i = 0; i < window->Combo1->count(); ++i)
        if (window->Combo1->itemText(i).startsWith(QStringLiteral("D1 ")))
            window->Combo1->setCurrentIndex(i);
    window->Check3->setChecked(true);
    window->Check3_Click();
    window->Text1->setText(QStringLiteral("202412"));
    window->SSTab1->setCurrentIndex(tab);
}

// The window with department D1, every item ticked and 202412 typed; `tab` showing.
void runWindow(benchmark::State &state, int tab)
{
    world();
    auto window = std::make_unique<gui::frm考核统计>();
    choose(window.get(), tab);
    for (auto _ : Runs(state)) {
        window->Command1->click();
        benchmark::DoNotOptimize(window->MSFlexGrid2->TextMatrix(15, 14));
    }
    state.counters["total"] = (tab == 0 ? window->MSFlexGrid2->TextMatrix(15, 14)
                                        : window->MSFlexGrid1->TextMatrix(window->MSFlexGrid1->Rows() - 1, 1))
                                  .toDouble();
}

void BM_AdvanceReceipts_Raw(benchmark::State &state) { runRaw(state, statistics::AdvanceReceiptStatement(world().db.engine(), input(12))); }
void BM_AdvanceReceipts(benchmark::State &state) { runWindow(state, 0); }
void BM_ActualReceipts_Raw(benchmark::State &state) { runRaw(state, statistics::ActualReceiptStatement(world().db.engine(), input(12))); }
void BM_ActualReceipts(benchmark::State &state) { runWindow(state, 1); }

// What the user waits for (see user_waits.h): in the window the menu opened,
// department D1, every item ticked and 202412 typed, 统计 clicked on 预收;
// timed to the table drawn.
void BM_WaitAdvanceReceipts(benchmark::State &state)
{
    world();
    static const bool registered = [] {
        RegisterSignReportStatisticsScreens();
        return true;
    }();
    benchmark::DoNotOptimize(registered);
    QWidget *screen = platform::ScreenRegistry::instance().instanceOf(gui::FeeStatisticsScreen);
    if (!screen)
        screen = WaitsOpen(gui::FeeStatisticsScreen);
    auto *window = static_cast<gui::frm考核统计 *>(screen);
    choose(window, 0);
    for (auto _ : Runs(state)) {
        window->Command1->click();
        WaitsSettleAndPaint(window);
    }
    state.counters["total"] = window->MSFlexGrid2->TextMatrix(15, 14).toDouble();
}
// The statement read by position, as the window reads it.
void BM_WaitAdvanceReceipts_Raw(benchmark::State &state)
{
    World &w = world();
    const statistics::Statement st = statistics::AdvanceReceiptStatement(w.db.engine(), input(12));
    int rows = 0;
    for (auto _ : Runs(state))
        rows = BareRead(w.db, st.sql, st.params);
    state.counters["rows"] = rows;
}

} // namespace

BENCHMARK(BM_WaitAdvanceReceipts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WaitAdvanceReceipts_Raw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AdvanceReceipts_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdvanceReceipts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActualReceipts_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActualReceipts)->Unit(benchmark::kMillisecond);

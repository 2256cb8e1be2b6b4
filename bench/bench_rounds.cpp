// Evaluation rounds on a large database: 2,000 departments, 5,000 posts,
// 10,000 sheets (20 rounds × 500 evaluees × 20 items: 200,000 sheet items,
// 800,000 scoring rows; one round open), a post scheme of 1,000 evaluee
// posts with 20 items and their scorer rows (TAVRIN_BENCH_SCALE scales them
// down). The scorer's sheet list and the evaluee list stand beside their
// statements run raw; building and rerunning a 500-evaluee round and a
// scorer's save are timed alone. SQLite by default; PostgreSQL when
// TAVRIN_BENCH_PG_PORT names a server.
#include "bench_database.h"
#include "bench_quiet.h"
#include "cold_cache.h"

#include "app/fullschema.h"
#include "common/db.h"
#include "common/session.h"
#include "evaluation/rounds/organiser.h"
#include "evaluation/rounds/round_builder.h"
#include "evaluation/rounds/scoring.h"
#include "evaluation/rounds/ui/organiser_window.h"
#include "evaluation/rounds/ui/rounds_screens.h"
#include "evaluation/rounds/ui/scoring_window.h"
#include "platform/flexgrid.h"
#include "user_waits.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace evaluation::rounds;
using namespace evaluation::rounds::gui;

QString u(const char *s) { return QString::fromUtf8(s); }

struct World {
    BenchDatabase base{QStringLiteral("rounds")};
    db::Db db = db::main();
    QuietDialogs silent;
    int depts = 0, posts = 0, evaluees = 0, rounds = 0, perRound = 0, items = 20;
    qint64 postScheme = 1, sheetScheme = 2;

    World()
    {
        ui::setDialogs(&silent);
        app::CreateFullSchema(db);
        const double s = BenchScale();
        depts = qMax(50, int(2000 * s));
        posts = qMax(200, int(5000 * s));
        evaluees = qMax(100, int(1000 * s));
        rounds = qMax(2, int(20 * s));
        perRound = qMax(50, int(500 * s));
        build();
        SettleWorld(db);
        SessionDeptNo = QStringLiteral("D1");
        SessionPostNo = QStringLiteral("P1");
        SessionEmployeeNo = QStringLiteral("E1");
        SessionEmployeeName = u("员工1");
    }

    void build()
    {
        const QString series = QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) ");
        const QDate first(2025, 1, 1), last(2025, 3, 31);
        db.transaction([&] {
            db.exec(series.arg(depts) + u("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 显示协调位置) SELECT 'D' || n, '部门' || n, n FROM s"));
            db.exec(u("INSERT INTO 员工类别 (类别码, 类别名称) VALUES ('01', '管理人员')"));
            db.exec(series.arg(posts) + u("INSERT INTO 员工档案 (工号, 姓名, 员工类别) SELECT 'E' || n, '员工' || n, '管理人员' FROM s"));
            db.exec(series.arg(posts) + u("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 部门主管)"
                                          " SELECT 'P' || n, '岗位' || n, 'D' || (n % 50 + 1), 'E' || n, CASE WHEN n <= 50 THEN 1 ELSE 0 END FROM s"));
            // Scheme 1: a post scheme of the user's post; scheme 2 holds the rounds.
            db.exec(u("INSERT INTO 考评体系标识 (体系编号, 体系名称, 类型, 启用日期, 考评负责部门代号, 考评岗位代号)"
                      " VALUES ('GW', '岗位考核', '针对岗位考核', ?, 'D1', 'P1'), ('BM', '部门考核', '针对部门考核', ?, 'D1', 'P1')"),
                    {first, first});
            db.exec(series.arg(2 * items) + u("INSERT INTO 考评项目 (标识ID, 项目编号, 项目名称, 数据类型, 数据名称代号, 标准描述, 权重,"
                                              " 直接打分, 等级分值, 满分值, 有小结, 上评, 下评, 上评权重组成, 下评权重组成)"
                                              " SELECT (n - 1) / 20 + 1, 'X' || ((n - 1) % 20 + 1), '项目' || n, '主观数据', '无', '标准', 5,"
                                              " CASE WHEN n % 2 = 0 THEN 1 ELSE 0 END, CASE WHEN n % 2 = 1 THEN 1 ELSE 0 END,"
                                              " CASE WHEN n % 2 = 0 THEN '100' ELSE '优' END, 0, 60, 40, '100|0|0', '100|0|0' FROM s"));
            db.exec(series.arg(2 * items * 5) + u("INSERT INTO 项目考评标准 (项目ID, 序, 等级, 分值) SELECT (n - 1) / 5 + 1, (n - 1) % 5 + 1,"
                                                  " '等' || ((n - 1) % 5 + 1), 100 - (n - 1) % 5 * 10 FROM s"));
            // Two scorer rows per item of the post scheme (100 with the scale of 1,000 evaluees × 20 items as in the issue).
            db.exec(series.arg(items) + u("INSERT INTO 项目考评打分部门或岗位 (项目ID, 组别, 考评打分部门代号, 考评打分岗位代号, 对象选择, 权重)"
                                          " SELECT n, '上评', 'D3', 'P2', 'A 全部对象', 100 FROM s"));
            db.exec(series.arg(items) + u("INSERT INTO 项目考评打分部门或岗位 (项目ID, 组别, 考评打分部门代号, 考评打分岗位代号, 对象选择, 权重)"
                                          " SELECT n, '下评', 'D4', 'P3', 'A 全部对象', 100 FROM s"));
            db.exec(series.arg(evaluees) + u("INSERT INTO 考评对象设置 (体系ID, 对象编号, 对象名称) SELECT 1, 'P' || (n + 100), '岗位' || (n + 100) FROM s"));

            // The rounds of scheme 2: sheets, items and four scoring rows per item.
            const int sheets = rounds * perRound;
            db.exec(series.arg(sheets) + u("INSERT INTO 考评表索引 (标识ID, 体系编号, 考评表编号, 考评类型, 考评对象编号, 考评对象, 考评表名称,"
                                           " 考评起始日期, 考评终止日期, 流水号, 考评结束) SELECT 2, 'BM', 'BM-' || n, '针对部门考核', 'D' || ((n - 1) % ")
                        + QString::number(perRound) + u(" + 1), '部门' || n, '第' || ((n - 1) / ") + QString::number(perRound)
                        + u(" + 1) || '轮', ?, ?, n, CASE WHEN n <= ") + QString::number(perRound) + u(" THEN 0 ELSE 1 END FROM s"),
                    {first, last});
            db.exec(series.arg(sheets * items) + u("INSERT INTO 考评表 (考评表索引ID, 项目编号, 项目名称, 数据类型, 数据名称代号, 标准描述,"
                                                   " 直接打分, 等级分值, 权重, 满分值) SELECT (n - 1) / 20 + 1, 'X' || ((n - 1) % 20 + 1),"
                                                   " '项目' || ((n - 1) % 20 + 1), '主观数据', '无', '标准', CASE WHEN n % 2 = 0 THEN 1 ELSE 0 END,"
                                                   " CASE WHEN n % 2 = 1 THEN 1 ELSE 0 END, 5, '100' FROM s"));
            const QString rows = u("INSERT INTO 考评打分表 (考评表ID, 考评索引ID, 部门编号, 岗位编号, 考评对象编号, 考评对象, 项目ID, 项目编号, 项目名称,"
                                   " 标准描述, 直接打分, 等级分值, 权重, 组别, 对象选择, 组别权重, 区域权重, 考评表名称)"
                                   " SELECT t.ID, t.考评表索引ID, 'D1', ?, s.考评对象编号, s.考评对象, 20 + (t.ID - 1) % 20 + 1, t.项目编号, t.项目名称,"
                                   " t.标准描述, t.直接打分, t.等级分值, 25, '上评', 'A 全部对象', 60, 100, s.考评表名称"
                                   " FROM 考评表 t JOIN 考评表索引 s ON s.考评表ID = t.考评表索引ID");
            for (const char *post : {"P1", "P5", "P6", "P7"})
                db.exec(rows, {u(post)});
        });
    }
};

World &world()
{
    static World w;
    return w;
}

RoundInput postRound(const QString &name)
{
    World &w = world();
    RoundInput in;
    in.schemeId = w.postScheme;
    in.schemeNumber = QStringLiteral("GW");
    in.schemeType = u("针对岗位考核");
    in.name = name;
    in.first = QDate(2025, 4, 1);
    in.last = QDate(2025, 6, 30);
    in.evaluees = SchemeEvaluees(w.db, w.postScheme, 2, {}, QDate(2025, 7, 1)).mid(0, w.perRound);
    in.deptNo = QStringLiteral("D1");
    in.postNo = QStringLiteral("P1");
    in.employeeNo = QStringLiteral("E1");
    return in;
}

// A round built by a figure taken away again (untimed): its scoring rows,
// sheet items and sheets. A figure that builds rounds so leaves the data as
// it found it, and its next run (and the figures after it) meet the same
// number of open rounds.
void dropRound(const QString &name)
{
    const db::Db db = world().db;
    const QString sheets = QStringLiteral("SELECT 考评表ID FROM 考评表索引 WHERE 标识ID = ? AND 考评表名称 = ?");
    const db::Params params{world().postScheme, name};
    db.transaction([&] {
        db.exec(QStringLiteral("DELETE FROM 考评打分表 WHERE 考评索引ID IN (") + sheets + QLatin1Char(')'), params);
        db.exec(QStringLiteral("DELETE FROM 考评表 WHERE 考评表索引ID IN (") + sheets + QLatin1Char(')'), params);
        db.exec(QStringLiteral("DELETE FROM 考评表索引 WHERE 标识ID = ? AND 考评表名称 = ?"), params);
    });
}

// The scorer's list of open sheets (one round of 500 open among 10,000).
void BM_ScorerSheets(benchmark::State &state)
{
    world();
    frm考评数据输入 window;
    window.MyPosts = {QStringLiteral("P1")};
    for (auto _ : Runs(state)) {
        window.刷新考评对象列表();
        benchmark::DoNotOptimize(window.MS1->Rows());
    }
    state.counters["rows"] = window.MS1->Rows() - 1;
}
BENCHMARK(BM_ScorerSheets)->Unit(benchmark::kMillisecond);

void BM_ScorerSheets_Raw(benchmark::State &state)
{
    World &w = world();
    int rows = 0;
    for (auto _ : Runs(state))
        rows = BareRead(w.db, OpenSheetsSql(w.db.engine(), 1), {QStringLiteral("P1")});
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ScorerSheets_Raw)->Unit(benchmark::kMillisecond);

// Loading a 20-item sheet into the two item grids with its choice lists.
void BM_LoadSheet(benchmark::State &state)
{
    world();
    frm考评数据输入 window;
    window.MyPosts = {QStringLiteral("P1")};
    window.刷新考评对象列表();
    window.MS1->setRow(1);
    for (auto _ : Runs(state)) {
        window.MS1_Click();
        benchmark::DoNotOptimize(window.MS2->Rows());
    }
}
BENCHMARK(BM_LoadSheet)->Unit(benchmark::kMillisecond);

void BM_LoadSheet_Raw(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state)) {
        BareRead(w.db, u("SELECT DISTINCT r.考评表ID, r.项目ID, r.项目名称, r.标准描述, r.直接打分, r.等级分值, r.分值, r.等级,"
                         " r.已打分, r.打分说明, r.改进措施, t.满分值, t.小结 FROM 考评打分表 r JOIN 考评表 t ON t.ID = r.考评表ID"
                         " WHERE r.考评索引ID = ? AND r.部门编号 = ? AND r.岗位编号 = ? ORDER BY r.考评表ID"),
                 {1, QStringLiteral("D1"), QStringLiteral("P1")});
        for (int item = 21; item <= 40; item += 2)
            BareRead(w.db, u("SELECT 等级, 分值, 大于等于, 小于 FROM 项目考评标准 WHERE 项目ID = ? ORDER BY 序, 标准ID"), {item});
        BareRead(w.db, u("SELECT 考评意见 FROM 考评意见 WHERE 考评表索引ID = ? AND 部门编号 = ? AND 岗位编号 = ? ORDER BY ID LIMIT 1"),
                 {1, QStringLiteral("D1"), QStringLiteral("P1")});
    }
}
BENCHMARK(BM_LoadSheet_Raw)->Unit(benchmark::kMillisecond);

// Choosing a post scheme of 1,000 evaluee posts in the organiser.
void BM_ChoosePostScheme(benchmark::State &state)
{
    World &w = world();
    frm考评 window;
    for (auto _ : Runs(state)) {
        window.装载考评对象列表(w.postScheme, 2);
        benchmark::DoNotOptimize(window.MS1->Rows());
    }
    state.counters["rows"] = window.MS1->Rows() - 1;
}
BENCHMARK(BM_ChoosePostScheme)->Unit(benchmark::kMillisecond);

void BM_ChoosePostScheme_Raw(benchmark::State &state)
{
    World &w = world();
    const db::Statement st = SchemeEvalueesStatement(w.postScheme, 2, {});
    for (auto _ : Runs(state))
        BareRead(w.db, st.sql, st.params);
}
BENCHMARK(BM_ChoosePostScheme_Raw)->Unit(benchmark::kMillisecond);

// Building a 500-evaluee × 20-item post round, then rerunning it.
void BM_BuildRound(benchmark::State &state)
{
    World &w = world();
    int n = 0;
    for (auto _ : Runs(state)) {
        const QString name = QStringLiteral("构建%1").arg(++n);
        RoundBuilder b(w.db, postRound(name));
        b.run();
        state.counters["scoring rows"] = b.scoringRowsAdded();
        state.PauseTiming();
        dropRound(name);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildRound)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RerunRound(benchmark::State &state)
{
    World &w = world();
    RoundBuilder(w.db, postRound(QStringLiteral("重跑"))).run();
    for (auto _ : Runs(state)) {
        RoundBuilder b(w.db, postRound(QStringLiteral("重跑")));
        b.run();
        benchmark::DoNotOptimize(b.scoringRowsAdded());
    }
    dropRound(QStringLiteral("重跑"));
}
BENCHMARK(BM_RerunRound)->Unit(benchmark::kMillisecond)->Iterations(3);

// Scorer E1's save of every item of a sheet (grade 等2, score 90) with the
// opinion; `typedGrade` is the grade a typed-in item carries.
ScoreSave scorerSave(const db::Db &db, qint64 sheet, const QString &typedGrade)
{
    ScoreSave save;
    save.sheetId = sheet;
    for (const SheetLine &l : SheetLines(db, sheet, QStringLiteral("D1"), QStringLiteral("P1")))
        (l.typed() ? save.typed : save.grades).append({l.sheetItemId, l.typed() ? typedGrade : u("等2"), QStringLiteral("90"), u("说明")});
    save.opinion = u("意见");
    save.posts = {QStringLiteral("P1")};
    save.deptNo = QStringLiteral("D1");
    save.postNo = QStringLiteral("P1");
    save.employeeNo = QStringLiteral("E1");
    save.employeeName = u("员工1");
    return save;
}

// A scorer's save of 20 items (each counting four rows) with the opinion.
void BM_SaveScores(benchmark::State &state)
{
    World &w = world();
    const ScoreSave save = scorerSave(w.db, 1, u("等2"));
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(SaveScores(w.db, save));
}
BENCHMARK(BM_SaveScores)->Unit(benchmark::kMillisecond);

// ---- What the user waits for (see user_waits.h) ------------------------------
constexpr int kWaitEvaluees = 300;

// 开始 clicked in the 组织考评 window the menu opened: the post scheme chosen
// and its first 300 evaluees ticked; timed to the round built and the
// window drawn (each run a new round, taken away again untimed).
void BM_WaitRoundBuild300(benchmark::State &state)
{
    world();
    static const bool registered = [] {
        evaluation::rounds::RegisterRoundScreens();
        return true;
    }();
    benchmark::DoNotOptimize(registered);
    QWidget *screen = platform::ScreenRegistry::instance().instanceOf(OrganiserScreen);
    auto *w = static_cast<frm考评 *>(screen ? screen : WaitsOpen(OrganiserScreen));
    for (int i = 0; i < w->List1->count(); ++i)
        if (w->List1->item(i)->text().startsWith(QStringLiteral("GW ")))
            w->List1->setCurrentRow(i);
    w->List1_Click();
    w->Check1->setChecked(false);
    w->Check1_Click();
    for (int r = 1; r <= kWaitEvaluees && r < w->MS1->Rows(); ++r) {
        w->MS1->setRow(r);
        w->MS1_Click();
    }
    w->DTP1[0]->setDate(QDate(2025, 4, 1));
    w->DTP1[1]->setDate(QDate(2025, 6, 30));
    // A new name for every build of the process's life: a name built before
    // would only be rerun (nothing missing, nothing written). Each round
    // built goes again before the next run.
    static int n = 0;
    for (auto _ : Runs(state)) {
        state.PauseTiming();
        const QString name = QStringLiteral("等候%1").arg(++n);
        w->Text2->setText(name);
        state.ResumeTiming();
        w->Command2->click();
        WaitsSettleAndPaint(w);
        state.PauseTiming();
        dropRound(name);
        state.ResumeTiming();
    }
    state.counters["evaluees"] = w->考评对象数量();
}
BENCHMARK(BM_WaitRoundBuild300)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same round built without the window (the builder alone): what the
// window adds is its list, its bar and its drawing.
void BM_WaitRoundBuild300_Raw(benchmark::State &state)
{
    World &w = world();
    static int n = 0; // a new round each time, as above
    for (auto _ : Runs(state)) {
        state.PauseTiming();
        RoundInput in = postRound(QStringLiteral("等候构建%1").arg(++n));
        in.evaluees = in.evaluees.mid(0, kWaitEvaluees);
        state.ResumeTiming();
        RoundBuilder b(w.db, in);
        b.run();
        state.counters["scoring rows"] = b.scoringRowsAdded();
        state.PauseTiming();
        dropRound(in.name);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WaitRoundBuild300_Raw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);


// 保存 clicked in 考评数据输入 (the window the menu opened) on an evaluee's
// sheet of the open round: the sheet loaded, each item given a grade or a
// score with its explanation and an opinion typed (untimed); timed from the
// click to the scores saved (each item's score computed) and the window
// drawn.
frm考评数据输入 *scoringWindow()
{
    world();
    static const bool registered = [] {
        evaluation::rounds::RegisterRoundScreens();
        return true;
    }();
    benchmark::DoNotOptimize(registered);
    QWidget *screen = platform::ScreenRegistry::instance().instanceOf(ScoringScreen);
    auto *w = static_cast<frm考评数据输入 *>(screen ? screen : WaitsOpen(ScoringScreen));
    if (w && w->loadedSheet() == 0 && w->MS1->Rows() > 1) {
        w->MS1->setRow(1);
        w->MS1->setCol(2);
        w->MS1_Click();
    }
    return w;
}

void BM_WaitScoreSave(benchmark::State &state)
{
    frm考评数据输入 *w = scoringWindow();
    // The grids' columns: the value (a grade's label or a typed score), the
    // explanation, and a grade's score.
    constexpr int value = 4, explanation = 5, gradeScore = 6;
    WaitsTimeClick(
        state, w,
        [&] {
            for (int r = 1; r < w->MS2->Rows(); ++r) {
                w->MS2->setTextMatrix(r, value, u("等2"));
                w->MS2->setTextMatrix(r, gradeScore, QStringLiteral("90"));
                w->MS2->setTextMatrix(r, explanation, u("说明"));
            }
            for (int r = 1; r < w->MS3->Rows(); ++r) {
                w->MS3->setTextMatrix(r, value, QStringLiteral("90"));
                w->MS3->setTextMatrix(r, explanation, u("说明"));
            }
            w->Text2->setPlainText(u("意见"));
            return w->loadedSheet() != 0 && w->Command3->isEnabled();
        },
        [&] { w->Command3->click(); });
    state.counters["items"] = w->MS2->Rows() + w->MS3->Rows() - 2;
}
BENCHMARK(BM_WaitScoreSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the click runs: the same scores saved on the same sheet.
void BM_WaitScoreSave_Raw(benchmark::State &state)
{
    World &w = world();
    const ScoreSave save = scorerSave(w.db, scoringWindow()->loadedSheet(), QString());
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(SaveScores(w.db, save));
}
BENCHMARK(BM_WaitScoreSave_Raw)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

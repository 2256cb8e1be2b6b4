// The scorer set-up on a large database: 2,000 departments, 5,000 posts,
// 60,000 items, 200,000 scorer rows (200 upper rows on the item opened), 200
// evaluee departments and 20 areas (TAVRIN_BENCH_SCALE scales the bulk down,
// never the item's own rows). The window's figures stand beside their
// statements run raw (the department tree, read when a picker first shows
// it, apart). SQLite by default; PostgreSQL when TAVRIN_BENCH_PG_PORT
// names a server.
#include "cold_cache.h"
#include "evaluation_world.h"

#include "common/session.h"
#include "evaluation/scorers/scorer_setup.h"
#include "evaluation/scorers/ui/scorer_window.h"
#include "platform/flexgrid.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace evaluation;
using namespace evaluation::scorers;
using Window = evaluation::scorers::gui::frm考评数据输入部门设置;

// Adds the scorer rows to the evaluation database and holds the raw statements that the window's
// figures are compared with.
struct World : EvaluationWorld {
    int depts = 0, posts = 0, items = 0, rows = 0;
    // Item 1 (scheme 1, a department scheme) is opened; item 2 receives copies;
    // items 1–60 belong to scheme 1.
    const qint64 item = 1, copyTarget = 2, scheme = 1;
    // Found once the rows are in; BM_UpperSave saves to this row.
    qint64 editedRow = 0;

    World() : EvaluationWorld(QStringLiteral("scorers"))
    {
        const double s = BenchScale();
        // The lower limits keep small scales usable: departments and posts stay above the 200 that
        // the item's own rows name, and 1,000 scorer rows leave 800 to spread. At a scale of 0.01,
        // 20 departments become 300.
        depts = qMax(300, int(2000 * s));
        posts = qMax(500, int(5000 * s));
        items = qMax(100, int(60000 * s));
        rows = qMax(1000, int(200000 * s));
        build();
        SettleWorld(db);
        // E1 is among the seeded employees, holds post P1 and is the operator written on the
        // scorer rows.
        SessionEmployeeNo = QStringLiteral("E1");
    }

    void build()
    {
        // All bulk rows go in under one transaction. Series(n) supplies the numbered rows s that
        // each INSERT selects from, so the codes of one table can be worked out again in the next.
        db.transaction([&] {
            seedDepartments(depts, true);
            db.exec(Series(posts) + u("INSERT INTO 员工档案 (工号, 姓名) SELECT 'E' || n, '员工' || n FROM s"));
            // Posts are dealt out over D1 to D200 only: P1 goes to D2, P199 to D200 and P200 to
            // D1. Post n is held by employee n, so as many employees as posts are needed.
            db.exec(Series(posts) + u("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 岗位类别代号)"
                                          " SELECT 'P' || n, '岗位' || n, 'D' || (n % 200 + 1), 'E' || n, '04' FROM s"));
            db.exec(Series(qMax(1, items / 60)) + u("INSERT INTO 考评体系标识 (体系编号, 体系名称, 类型, 启用日期, 考评负责部门代号, 考评岗位代号)"
                                                        " SELECT 'TX' || n, '考核体系' || n, '针对部门考核', ?, 'D1', 'P1' FROM s"),
                    {QDate(2024, 1, 1).startOfDay()});
            // Integer division puts 60 items in each scheme: n = 60 gives 59 / 60 + 1 = 1 and n =
            // 61 gives 2.
            db.exec(Series(items) + u("INSERT INTO 考评项目 (标识ID, 项目编号, 项目名称, 数据类型, 数据名称代号, 标准描述, 权重)"
                                          " SELECT (n - 1) / 60 + 1, 'X' || n, '考评项目' || n, '主观数据', '无', '标准', 2 FROM s"));
            // Scheme 1 evaluates 200 departments.
            db.exec(Series(200) + u("INSERT INTO 考评对象设置 (体系ID, 对象编号, 对象名称) SELECT 1, 'D' || n, '部门' || n FROM s"));
            // 200 upper rows on item 1 (all three ranges), the rest spread.
            db.exec(Series(200) + u("INSERT INTO 项目考评打分部门或岗位 (项目ID, 组别, 考评打分部门代号, 考评打分岗位代号, 对象选择, 权重, CzyDH)"
                                        " SELECT 1, '上评', 'D' || (n % 200 + 1), 'P' || n,"
                                        " CASE n % 3 WHEN 0 THEN 'A 全部对象' WHEN 1 THEN 'B 本部门对象' ELSE 'C 区域对象' END, 5, 'E1' FROM s"));
            // The remainder plus 3 keeps these rows off items 1 and 2: with 60,000 items, n %
            // 59998 + 3 runs from 3 to 60000. Item 1 thus keeps exactly its 200 rows and item 2
            // starts with none. The bound values follow the order of the question marks, items
            // before posts.
            db.exec(Series(rows - 200) + u("INSERT INTO 项目考评打分部门或岗位 (项目ID, 组别, 考评打分部门代号, 考评打分岗位代号, 对象选择, 权重, CzyDH)"
                                               " SELECT n % (? - 2) + 3, CASE n % 3 WHEN 0 THEN '上评' WHEN 1 THEN '下评' ELSE '独评' END,"
                                               " 'D' || (n % 200 + 1), 'P' || (n % ? + 1), 'A 全部对象', 10, 'E1' FROM s"),
                    {items, posts});
            // Each area joins two departments with a bar: n = 1 names D1 and D10, n = 20 names
            // D191 and D200, so all of them are among the 200 evaluated departments.
            db.exec(Series(20) + u("INSERT INTO 考评项目区域对象 (项目ID, 对象, 流水号) SELECT 1,"
                                       " 'D' || (n * 10 - 9) || ' 部门' || (n * 10 - 9) || '|D' || (n * 10) || ' 部门' || (n * 10), n FROM s"));
        });
        // On item 1 the rows with n = 3, 6 and so on up to 198 have this range; the lowest ID
        // makes the choice the same each time.
        editedRow = db.scalar(u("SELECT MIN(ID) FROM 项目考评打分部门或岗位 WHERE 项目ID = 1 AND 对象选择 = 'A 全部对象'")).toLongLong();
    }


    // The window takes its input from these properties, with the item and scheme IDs as text, so
    // every benchmark sets them before show().
    void openWith(Window &w) const
    {
        w.setProperty("Tag", QString::number(item));
        w.setProperty("MS1.Tag", DeptSchemeType);
        w.setProperty("Combo6.Tag", u("考评项目1"));
        w.setProperty("Picture2.Tag", QString::number(scheme));
        w.setProperty("Picture1.Tag", QStringLiteral("1"));
    }

    // The scorer list the panels read, raw.
    void rawScorers(const QString &group) const
    {
        // The names come from MIN subqueries rather than joins, so a code that occurs twice does
        // not double a scorer row. The EXISTS tests drop scorers whose post or department is no
        // longer there.
        raw(u("SELECT s.ID, s.权重, s.考评打分部门代号, s.考评打分岗位代号, s.对象选择, s.对象组ID, s.对象,"
              " (SELECT MIN(d.职能部门名称) FROM 职能部门new d WHERE d.职能部门编号 = s.考评打分部门代号) AS 部门名称,"
              " (SELECT MIN(p.岗位名称) FROM 岗位信息new p WHERE p.岗位代号 = s.考评打分岗位代号) AS 岗位名称"
              " FROM 项目考评打分部门或岗位 s WHERE s.项目ID = ? AND s.组别 = ?"
              " AND EXISTS (SELECT 1 FROM 岗位信息new p WHERE p.岗位代号 = s.考评打分岗位代号)"
              " AND EXISTS (SELECT 1 FROM 职能部门new d WHERE d.职能部门编号 = s.考评打分部门代号)"
              " ORDER BY s.对象选择, s.考评打分部门代号, s.ID"),
            {item, group});
    }
};

World &world()
{
    // Shared by all benchmarks here. By default they run in the order they are registered, so the
    // three that write, at the end, do not disturb the reads before them.
    static World w;
    return w;
}

void BM_ScorerWindowOpen(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state)) {
        // The window is local to the iteration, so the time covers its construction, loading,
        // first showing and destruction.
        Window dlg;
        w.openWith(dlg);
        dlg.show();
        // Lets the queued show and paint events run inside the timing.
        QApplication::processEvents();
        benchmark::DoNotOptimize(dlg.MSFlexGrid6->Rows());
    }
}
BENCHMARK(BM_ScorerWindowOpen)->Unit(benchmark::kMillisecond);

void BM_ScorerWindowOpen_Raw(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state)) {
        // The head of the item with its three scorer counts in one statement; as seeded, item 1
        // gives 200, 0 and 0. The evaluated departments and the areas follow as separate reads.
        w.raw(u("SELECT 上评, 互评, 下评, 自评, 独评, 有互评, 本部门互评, 有自评,"
                " (SELECT COUNT(*) FROM 项目考评打分部门或岗位 s WHERE s.项目ID = i.项目ID AND s.组别 = '上评'),"
                " (SELECT COUNT(*) FROM 项目考评打分部门或岗位 s WHERE s.项目ID = i.项目ID AND s.组别 = '独评'),"
                " (SELECT COUNT(*) FROM 项目考评打分部门或岗位 s WHERE s.项目ID = i.项目ID AND s.组别 = '下评')"
                " FROM 考评项目 i WHERE i.项目ID = ?"),
              {w.item});
        w.raw(u("SELECT 对象编号, 对象名称 FROM 考评对象设置 WHERE 体系ID = ? ORDER BY ID"), {w.scheme});
        w.raw(u("SELECT 对象ID, 对象, 流水号 FROM 考评项目区域对象 WHERE 项目ID = ? ORDER BY 流水号, 对象ID"), {w.item});
    }
}
BENCHMARK(BM_ScorerWindowOpen_Raw)->Unit(benchmark::kMillisecond);

// The department picker's first showing reads the tree of 2,000 departments.
void BM_DepartmentPicker(benchmark::State &state)
{
    World &w = world();
    // Opened once outside the loop, so only refilling the tree is timed.
    Window dlg;
    w.openWith(dlg);
    dlg.show();
    QApplication::processEvents();
    for (auto _ : Runs(state)) {
        dlg.刷新部门树();
        benchmark::DoNotOptimize(dlg.TreeView1->topLevelItemCount());
    }
}
BENCHMARK(BM_DepartmentPicker)->Unit(benchmark::kMillisecond);

void BM_DepartmentPicker_Raw(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state)) {
        w.rawDepartmentTree();
    }
}
BENCHMARK(BM_DepartmentPicker_Raw)->Unit(benchmark::kMillisecond);

void BM_UpperPanelRefresh(benchmark::State &state)
{
    World &w = world();
    Window dlg;
    w.openWith(dlg);
    dlg.show();
    QApplication::processEvents();
    // The window stays open, and each pass reads and fills the upper panel again.
    for (auto _ : Runs(state)) {
        dlg.上评组信息刷新();
        benchmark::DoNotOptimize(dlg.MS1->Rows());
    }
}
BENCHMARK(BM_UpperPanelRefresh)->Unit(benchmark::kMillisecond);

void BM_UpperPanelRefresh_Raw(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state)) {
        // The panel's two reads: the weight composition of the item, then its upper scorers.
        w.raw(u("SELECT 上评权重组成 FROM 考评项目 WHERE 项目ID = ?"), {w.item});
        w.rawScorers(UpperGroup);
    }
}
BENCHMARK(BM_UpperPanelRefresh_Raw)->Unit(benchmark::kMillisecond);

void BM_UpperSave(benchmark::State &state)
{
    World &w = world();
    RangeScorerSave s;
    s.item = w.item;
    s.group = UpperGroup;
    // Names an existing row. The post and weight below are those seeded for n = 3, and every
    // iteration saves the same values.
    s.rowId = w.editedRow;
    s.postCode = u("P3");
    s.weight = 5;
    s.composition = {0, 30, 30};
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(SaveRangeScorer(w.db, s));
}
BENCHMARK(BM_UpperSave)->Unit(benchmark::kMillisecond);

void BM_CopyScorers(benchmark::State &state)
{
    World &w = world();
    // Item 2 has no scorer rows at first; from the second iteration on, the copy meets what the
    // one before it wrote.
    for (auto _ : Runs(state))
        CopyScorerSettings(w.db, w.item, w.copyTarget, u("E1"));
}
BENCHMARK(BM_CopyScorers)->Unit(benchmark::kMillisecond);

void BM_ApplyAreas(benchmark::State &state)
{
    World &w = world();
    // Scheme 1 holds 60 items, and only item 1 is seeded with areas. Later iterations apply the
    // same areas again.
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(ApplyAreasToAllItems(w.db, w.item, w.scheme));
}
BENCHMARK(BM_ApplyAreas)->Unit(benchmark::kMillisecond);

} // namespace

// The drafting window's path panels at scale: the path grid redrawn with 60
// step cards, and a tick on the root of a 500-department tree with 5,000
// posts in the designated-step tree (every department's posts read on the
// way), beside the post query the tick runs for the branch.
#include "bench_database.h"
#include "cold_cache.h"

#include "documents/core/schema.h"
#include "documents/paths/ui/path_editor.h"

#include "common/db.h"
#include "common/depttree.h"
#include "common/schema.h"
#include "common/session.h"
#include "platform/flexgrid.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidgetItemIterator>
#include <benchmark/benchmark.h>

using namespace documents::paths;
using namespace documents::paths::gui;

namespace {

bool Ready()
{
    static BenchDatabase database(QStringLiteral("paths_panels"));
    static bool ready = false;
    if (ready || !database.ok())
        return ready;
    const db::Db db = db::main();
    common::CreateOrgTables(db);
    documents::CreateDocumentTables(db);
    const QString n = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
    db.transaction([&] {
        db.exec(QStringLiteral("INSERT INTO 岗位类别 (岗位类别编号, 岗位类别名称, 非阅处对象) VALUES ('C1', '管理', 0)"));
        // 500 departments: D1 the root, D2…D21 under it, the rest 24 under each of those.
        db.exec(n.arg(500) + QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 显示协调位置) SELECT 'D' || CAST(i AS VARCHAR(10)), '部门' || CAST(i AS VARCHAR(10)), i FROM n"));
        db.exec(n.arg(499) + QStringLiteral("INSERT INTO 上级部门new (职能部门编号, 上级部门编号, 起始日期) SELECT 'D' || CAST(i + 1 AS VARCHAR(10)),"
                                            " CASE WHEN i <= 20 THEN 'D1' ELSE 'D' || CAST(2 + (i - 21) % 20 AS VARCHAR(10)) END, '2020-01-01' FROM n"));
        db.exec(n.arg(5000) + QStringLiteral("INSERT INTO 员工档案 (工号, 姓名, 英文名, 岗位编号) SELECT 'E' || CAST(i AS VARCHAR(10)), '员工' || CAST(i AS VARCHAR(10)), 'Emp', 'P' FROM n"));
        db.exec(n.arg(5000) + QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 岗位类别代号) SELECT 'P' || CAST(10000 + i AS VARCHAR(10)),"
                                             " '岗位' || CAST(i AS VARCHAR(10)), 'D' || CAST(1 + (i - 1) / 10 AS VARCHAR(10)), 'E' || CAST(i AS VARCHAR(10)), 'C1' FROM n"));
    });
    SessionEmployeeNo = QStringLiteral("E1");
    ready = true;
    return ready;
}

// The drafting window's state and controls the panels work on.
struct Host {
    QWidget window;
    platform::FlexGrid *grid = new platform::FlexGrid(&window);
    QList<documents::drafting::PathStep> steps;
    bool hasSteps = false;
    int approval = 1;
    bool editable = true;
    std::array<QRadioButton *, 2> modes{new QRadioButton(&window), new QRadioButton(&window)};
    std::array<QLineEdit *, 3> recipient{new QLineEdit(&window), new QLineEdit(&window), new QLineEdit(&window)};
    PathEditor *editor = nullptr;
    Host()
    {
        modes[0]->setChecked(true);
        window.resize(1400, 900);
        grid->resize(1380, 400);
        editor = new PathEditor({&window, grid, &steps, &hasSteps, &approval, &editable, modes, recipient}, &window);
        // The department trees and the stored paths, read as the drafting
        // window reads them when it loads.
        editor->load();
    }
};

void BM_PathRedraw60Steps(benchmark::State &state)
{
    if (!Ready()) {
        state.SkipWithError("no database");
        return;
    }
    Host h;
    for (int i = 0; i < 60; ++i) {
        documents::drafting::PathStep s;
        s.部门 = QStringLiteral("D%1").arg(i);
        s.职能部门名称 = QStringLiteral("部门%1").arg(i);
        s.岗位 = QStringLiteral("P%1").arg(i);
        s.岗位名称 = QStringLiteral("岗位%1").arg(i);
        s.姓名 = QStringLiteral("员工%1").arg(i);
        s.是否主送 = i % 2;
        h.steps << s;
    }
    h.hasSteps = true;
    for (auto _ : Runs(state))
        h.editor->刷新Grid2();
    state.counters["cards"] = double(h.grid->Rows() * h.grid->Cols());
}
BENCHMARK(BM_PathRedraw60Steps)->Unit(benchmark::kMillisecond);

void BM_TickRootOfTree(benchmark::State &state)
{
    if (!Ready()) {
        state.SkipWithError("no database");
        return;
    }
    int posts = 0;
    for (auto _ : Runs(state)) {
        state.PauseTiming();
        auto h = std::make_unique<Host>();
        h->modes[1]->setChecked(true); // parallel routing: the tree ticks
        QTreeWidgetItem *root = common::FindNodeByKey(h->editor->TreeView4, QStringLiteral("$D1"));
        state.ResumeTiming();
        if (!root) {
            state.SkipWithError("the department tree has no root D1");
            break;
        }
        root->setCheckState(0, Qt::Checked);
        state.PauseTiming();
        posts = 0;
        for (QTreeWidgetItemIterator it(h->editor->TreeView4); *it; ++it)
            posts += common::IsPostNode(*it) && (*it)->checkState(0) == Qt::Checked;
        h.reset();
        state.ResumeTiming();
    }
    state.counters["ticked_posts"] = posts;
}
BENCHMARK(BM_TickRootOfTree)->Unit(benchmark::kMillisecond)->Iterations(3);

// The post query the tick runs for the branch's 500 departments, alone.
void BM_TickRootRawQueries(benchmark::State &state)
{
    if (!Ready()) {
        state.SkipWithError("no database");
        return;
    }
    const db::Db db = db::main();
    QStringList codes;
    for (int d = 1; d <= 500; ++d)
        codes << QStringLiteral("D%1").arg(d);
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(RoutingPostsOf(db, codes).size());
}
BENCHMARK(BM_TickRootRawQueries)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

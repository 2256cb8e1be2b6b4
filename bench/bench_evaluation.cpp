// The evaluation set-up on a large database: 5,000 posts, 2,000 departments,
// 2,000 schemes (200 of the user's post), 60,000 items, 300,000 standards,
// 100,000 evaluees, 20,000 suppliers, 50,000 contracts and 1,000
// objective-data items (TAVRIN_BENCH_SCALE scales them down). Each list
// screen stands beside its statements run raw. SQLite by default;
// PostgreSQL when TAVRIN_BENCH_PG_PORT names a server.
#include "cold_cache.h"
#include "evaluation_world.h"

#include "common/session.h"
#include "evaluation/evaluee_setup.h"
#include "evaluation/standards.h"
#include "evaluation/ui/bands_window.h"
#include "evaluation/ui/header_editor.h"
#include "evaluation/ui/scheme_hub.h"
#include "evaluation/ui/standards_window.h"
#include "platform/flexgrid.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace evaluation;
using namespace evaluation::gui;

// The world is built once by world() and shared, so rows written by one benchmark are there for
// the next. Schemes and items are addressed by number, which holds only while the tables start
// empty and give ids from 1 in insertion order.
struct World : EvaluationWorld {
    int posts = 0, depts = 0, schemes = 0, items = 0, suppliers = 0, contracts = 0;
    // hubScheme and postScheme are the first two rows of the bulk insert. supplierScheme follows a
    // scaled number of schemes, so build() takes its id from the insert.
    qint64 hubScheme = 1, postScheme = 2, supplierScheme = 0, gradeItem = 0, rangeItem = 0, copySource = 0, copyTarget = 0;

    World() : EvaluationWorld(QStringLiteral("evaluation"))
    {
        // The floors keep small scales usable: at 0.01 posts would be 50 and become 100,
        // departments 20 and become 50. Posts are spread over D1 to D50, so departments must not
        // fall below 50.
        const double s = BenchScale();
        posts = qMax(100, int(5000 * s));
        depts = qMax(50, int(2000 * s));
        schemes = qMax(20, int(2000 * s));
        suppliers = qMax(100, int(20000 * s));
        contracts = qMax(100, int(50000 * s));
        build();
        SettleWorld(db);
        // These match seeded rows: P1 is the post of the hub's schemes, D1 their department in
        // charge and E1 the holder of P1. The raw statements pass P1 literally, so a change here
        // has to be made there too.
        SessionPostNo = QStringLiteral("P1");
        SessionDeptNo = QStringLiteral("D1");
        SessionEmployeeNo = QStringLiteral("E1");
    }

    void build()
    {
        // The bulk inserts share one transaction, so SQLite does not commit after each statement.
        // Schemes come before items and items before standards, since later rows compute the ids
        // of earlier ones.
        db.transaction([&] {
            seedDepartments(depts, true);
            db.exec(u("INSERT INTO 员工类别 (类别码, 类别名称) VALUES ('01', '管理人员'), ('02', '工勤人员')"));
            db.exec(u("INSERT INTO 员工工号编码规则名称 (类别码, 编码类别名称) VALUES ('01', '管理人员'), ('02', '工勤人员')"));
            db.exec(Series(posts) + u("INSERT INTO 员工档案 (工号, 姓名, 员工类别) SELECT 'E' || n, '员工' || n,"
                                          " CASE WHEN n % 5 = 0 THEN '工勤人员' ELSE '管理人员' END FROM s"));
            // Post n goes to department n % 50 + 1. D7 therefore gets posts 6, 56, 106 and so on,
            // 100 of them at full scale. Their holders' numbers leave 1 when divided by 5, so all
            // are in category 01, the one BM_DepartmentPosts asks for.
            db.exec(Series(posts) + u("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 岗位类别代号)"
                                          " SELECT 'P' || n, '岗位' || n, 'D' || (n % 50 + 1), 'E' || n, '04' FROM s"));
            // Schemes 1 (60 items) and 2 (the post scheme) belong to the user's post.
            db.exec(Series(schemes) + u("INSERT INTO 考评体系标识 (体系编号, 体系名称, 类型, 启用日期, 考评负责部门代号, 考评岗位代号,"
                                            " 被考核岗位类别代号) SELECT 'TX' || n, '考核体系' || n,"
                                            " CASE WHEN n % 4 = 2 THEN '针对岗位考核' ELSE '针对部门考核' END, ?, 'D1',"
                                            " CASE WHEN n % 10 = 1 OR n = 2 THEN 'P1' ELSE 'P' || n END, '01' FROM s"),
                    {QDate(2024, 1, 1).startOfDay()});
            // Scheme 1 takes items 1 to 60 and the following ones 30 each: item 61 gives 2 + 0 /
            // 30 = 2, item 91 gives 3. With 2,000 schemes the last item, 60,000, lands in scheme
            // 1,999.
            items = schemes * 30;
            // The remainder of n by 3 sets the scoring mode: item 1 is graded with full mark 优,
            // item 2 has neither flag and serves as a value-range item, item 3 is scored directly
            // out of 10. The line break is spelled char(13) || char(10) only as a marker:
            // replace() turns it into chr() calls on PostgreSQL and into one char(13, 10) call
            // otherwise.
            db.exec(Series(items) + u("INSERT INTO 考评项目 (标识ID, 项目编号, 项目名称, 数据类型, 数据名称代号, 标准描述, 权重,"
                                          " 直接打分, 等级分值, 满分值, 有小结) SELECT CASE WHEN n <= 60 THEN 1 ELSE 2 + (n - 61) / 30 END,"
                                          " 'X' || n, '考评项目' || n, '主观数据', '无', '标准描述第一行' || char(13) || char(10) || '第二行', 2,"
                                          " CASE WHEN n % 3 = 0 THEN 1 ELSE 0 END, CASE WHEN n % 3 = 1 THEN 1 ELSE 0 END,"
                                          " CASE WHEN n % 3 = 1 THEN '优' ELSE '10' END, 0 FROM s")
                        .replace(QStringLiteral("char(13) || char(10)"),
                                 db.engine() == db::Engine::PostgreSQL ? QStringLiteral("chr(13) || chr(10)") : QStringLiteral("char(13, 10)")));
            // Row 7 is item 2, place 2, score 90, range 10 up to but not including 20. Place 1 is
            // named 优, so a graded item's full mark has a matching grade.
            db.exec(Series(items * 5) + u("INSERT INTO 项目考评标准 (项目ID, 序, 等级, 分值, 大于等于, 小于, czydh)"
                                              " SELECT (n - 1) / 5 + 1, (n - 1) % 5 + 1, CASE (n - 1) % 5 WHEN 0 THEN '优' ELSE '等' || n END,"
                                              " 100 - (n - 1) % 5 * 10, (n - 1) % 5 * 10, (n - 1) % 5 * 10 + 10, 'E1' FROM s"));
            // The first 1,000 rows go to scheme 2, and the floor of 1,000 keeps that list at full
            // length at small scales. Later rows spread over schemes 3 to 1,002: row 1,001 gives 3
            // + 1 = 4, row 2,000 gives 3.
            db.exec(Series(qMax(1000, int(100000 * BenchScale()))) +
                    u("INSERT INTO 考评对象设置 (体系ID, 对象编号, 对象名称, 开始日期) SELECT CASE WHEN n <= 1000 THEN 2 ELSE 3 + n % 1000 END,"
                      " 'P' || n, '岗位' || n, ? FROM s"),
                    {QDate(2024, 1, 1).startOfDay()});
            db.exec(u("INSERT INTO 供方类别 (供方类别编号, 类别名称) VALUES ('01', '设备'), ('02', '绿化')"));
            // Category 01 stops at supplier 2,000, so its list is equally long at full scale and
            // at a tenth of it; below that it shrinks with the suppliers.
            db.exec(Series(suppliers) + u("INSERT INTO 供方信息 (供应商编号, 供应商名称, 类别) SELECT 'S' || n, '供应商' || n,"
                                              " CASE WHEN n <= 2000 THEN '01' ELSE '02' END FROM s"));
            db.exec(u("INSERT INTO 合同类型 (合同类型编号, 合同类型) VALUES ('01', '维修'), ('02', '租赁')"));
            db.exec(Series(contracts) + u("INSERT INTO 合同信息 (合同编号, 合同类型, 对方单位) SELECT 'HT' || n,"
                                              " CASE WHEN n <= 5000 THEN '01' ELSE '02' END, '单位' || n FROM s"));
            db.exec(Series(1000) + u("INSERT INTO KG客观数据设置 (K编号, K名称, 对象类别) SELECT 'K-' || n, '客观数据' || n,"
                                         " CASE n % 4 WHEN 0 THEN '部门' WHEN 1 THEN '岗位' WHEN 2 THEN '供方' ELSE '合同' END FROM s"));
        });
        // A supplier scheme of another post evaluating the first 2,000 suppliers
        // (every one of category 01), and 50 result grade bands on the hub's scheme.
        supplierScheme = db.insert(u("INSERT INTO 考评体系标识 (体系编号, 体系名称, 类型, 启用日期, 考评负责部门代号, 考评岗位代号)"
                                     " VALUES ('TX-S', '供方测评', '针对供方测评', ?, 'D1', 'P2')"),
                                   {QDate(2024, 1, 1).startOfDay()}, QStringLiteral("标识ID"));
        // qMin keeps the evaluees within the suppliers that exist: a scale of 0.05 gives 1,000 of
        // both.
        db.exec(Series(qMin(2000, suppliers)) + u("INSERT INTO 考评对象设置 (体系ID, 对象编号, 对象名称, 开始日期)"
                                                  " SELECT ?, 'S' || n, '供应商' || n, ? FROM s"),
                {supplierScheme, QDate(2024, 1, 1).startOfDay()});
        db.exec(Series(50) + u("INSERT INTO 考评结果评判标准 (体系标识ID, 排序, 等级, 大于等于, 小于, 备注)"
                               " SELECT ?, n, '等级' || n, n * 2, n * 2 + 2, '备注' || n FROM s"),
                {hubScheme});
        gradeItem = 1;
        // Item 2 (a value-range item of the hub's scheme) gets 20 more standards.
        rangeItem = 2;
        // Places 1 to 5 come from the bulk insert, so the loop starts at 6 and ends with 25
        // standards. Place 6 gets score 6 and the range 24 to 28.
        for (int i = 6; i <= 25; ++i)
            db.exec(u("INSERT INTO 项目考评标准 (项目ID, 序, 分值, 大于等于, 小于) VALUES (?, ?, ?, ?, ?)"), {rangeItem, i, i, i * 4, i * 4 + 4});
        // Both are graded items of scheme 1 (4 % 3 and 7 % 3 are 1), so source and target hold the
        // same kind of standard.
        copySource = 4;
        copyTarget = 7;
        // The source of the copy gets 20 standards.
        for (int i = 6; i <= 20; ++i)
            db.exec(u("INSERT INTO 项目考评标准 (项目ID, 序, 等级, 分值) VALUES (?, ?, ?, ?)"), {copySource, i, u("等") + QString::number(i), i});
    }
};

// The local static is built on the first call and reused afterwards. Benchmarks call this before
// their loop, because a first call inside it would count the whole seeding as measured time.
World &world()
{
    static World w;
    return w;
}

void BM_HubOpen(benchmark::State &state)
{
    world();
    for (auto _ : Runs(state)) {
        Frm考评体系设置 hub;
        hub.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(hub.MS1->Rows());
    }
}
BENCHMARK(BM_HubOpen)->Unit(benchmark::kMillisecond);

void BM_HubOpen_Raw(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state)) {
        w.raw(u("SELECT 标识ID, 体系编号, 体系名称 FROM 考评体系标识 WHERE 终止日期 IS NULL AND 考评岗位代号 = ? ORDER BY 标识ID"), {u("P1")});
        w.raw(u("SELECT 项目ID, 标识ID, 项目编号, 项目名称, 数据类型, 数据名称代号, 标准描述, 权重, 备注, 直接打分, 等级分值, 满分值, 有小结"
                " FROM 考评项目 WHERE 标识ID = ? ORDER BY 项目ID"), {w.hubScheme});
    }
}
BENCHMARK(BM_HubOpen_Raw)->Unit(benchmark::kMillisecond);

void BM_ChooseScheme(benchmark::State &state)
{
    world();
    Frm考评体系设置 hub;
    hub.show();
    QApplication::processEvents();
    int i = 0;
    for (auto _ : Runs(state)) {
        // i is raised first, so the row goes 1, 0, 1, 0. Qt signals a row change only when the row
        // differs, so choosing the same row twice would report nothing.
        hub.List1->setCurrentRow(++i % 2);
        benchmark::DoNotOptimize(hub.MS1->Rows());
    }
}
BENCHMARK(BM_ChooseScheme)->Unit(benchmark::kMillisecond);

void BM_ChooseScheme_Raw(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state))
        w.raw(u("SELECT 项目ID, 标识ID, 项目编号, 项目名称, 数据类型, 数据名称代号, 标准描述, 权重, 备注, 直接打分, 等级分值, 满分值, 有小结"
                " FROM 考评项目 WHERE 标识ID = ? ORDER BY 项目ID"), {w.hubScheme});
}
BENCHMARK(BM_ChooseScheme_Raw)->Unit(benchmark::kMillisecond);

void BM_SaveItem(benchmark::State &state)
{
    World &w = world();
    // Item 3 is the first directly scored one (3 % 3 = 0), matching the mode and the full mark of
    // 10 in the input below. It must exist, which the floor of 20 schemes ensures with 600 items.
    const ItemRow item = *ReadItem(w.db, 3);
    ItemInput in{item.number, item.name, item.dataType, item.dataCode, item.description, item.weight, item.remark,
                 ScoringMode::Direct, QStringLiteral("10"), false};
    for (auto _ : Runs(state))
        UpdateItem(w.db, item.id, in, QStringLiteral("E1"));
}
BENCHMARK(BM_SaveItem)->Unit(benchmark::kMillisecond);

// The header editor built once, its scheme and evaluee list loaded again.
void headerEditorLoad(benchmark::State &state, qint64 scheme, platform::FlexGrid *Frm考评体系名称设置::*grid)
{
    world();
    Frm考评体系名称设置 editor;
    editor.setProperty("Tag", QString::number(scheme));
    editor.show();
    QApplication::processEvents();
    for (auto _ : Runs(state)) {
        editor.加载体系();
        // The pointer to member picks the grid that holds this kind of evaluee: MSFlexGrid2 for
        // posts, MSFlexGrid3 for suppliers.
        benchmark::DoNotOptimize((editor.*grid)->Rows());
    }
}

// The header editor opened on a scheme: built, shown and closed.
void headerEditorOpen(benchmark::State &state, qint64 scheme, platform::FlexGrid *Frm考评体系名称设置::*grid)
{
    world();
    for (auto _ : Runs(state)) {
        // The editor lives for one pass, so its construction and destruction are measured too;
        // headerEditorLoad leaves both out.
        Frm考评体系名称设置 editor;
        editor.setProperty("Tag", QString::number(scheme));
        editor.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize((editor.*grid)->Rows());
    }
}

// A load's statements bare (the lookups, the header, the frame's evaluees);
// opening adds the server's date and the supplier and contract lookups the
// first showing reads.
void headerEditorRaw(benchmark::State &state, qint64 scheme, int type, bool opening)
{
    World &w = world();
    const QList<db::Statement> load = SchemeLoadStatements(scheme, type);
    for (auto _ : Runs(state)) {
        if (opening) {
            w.rawServerNow();
            for (const db::Statement &st : {SupplierCategoryStatement(), ContractTypeStatement()})
                w.raw(st.sql, st.params);
        }
        benchmark::DoNotOptimize(BareRead(w.db, load));
    }
}

// The value has to agree with the scheme handed over beside it, because it tells
// SchemeLoadStatements which evaluees to read: scheme 2 is a post scheme, supplierScheme a
// supplier one.
constexpr int PostType = 1, SupplierType = 2;

void BM_HeaderEditorPostScheme(benchmark::State &state)
{
    // world() is evaluated as an argument, before the helper's loop, so seeding stays out of the
    // result. Scheme 2 brings 1,000 post evaluees.
    headerEditorOpen(state, world().postScheme, &Frm考评体系名称设置::MSFlexGrid2);
}
BENCHMARK(BM_HeaderEditorPostScheme)->Unit(benchmark::kMillisecond);

void BM_HeaderEditorPostScheme_Raw(benchmark::State &state) { headerEditorRaw(state, world().postScheme, PostType, true); }
BENCHMARK(BM_HeaderEditorPostScheme_Raw)->Unit(benchmark::kMillisecond);

void BM_HeaderEditorSupplierScheme(benchmark::State &state)
{
    headerEditorOpen(state, world().supplierScheme, &Frm考评体系名称设置::MSFlexGrid3);
}
BENCHMARK(BM_HeaderEditorSupplierScheme)->Unit(benchmark::kMillisecond);

void BM_HeaderEditorSupplierScheme_Raw(benchmark::State &state)
{
    headerEditorRaw(state, world().supplierScheme, SupplierType, true);
}
BENCHMARK(BM_HeaderEditorSupplierScheme_Raw)->Unit(benchmark::kMillisecond);

void BM_HeaderEditorPostList(benchmark::State &state)
{
    headerEditorLoad(state, world().postScheme, &Frm考评体系名称设置::MSFlexGrid2);
}
BENCHMARK(BM_HeaderEditorPostList)->Unit(benchmark::kMillisecond);

// false leaves out the server date and the two lookups, which a reload does not repeat.
void BM_HeaderEditorPostList_Raw(benchmark::State &state) { headerEditorRaw(state, world().postScheme, PostType, false); }
BENCHMARK(BM_HeaderEditorPostList_Raw)->Unit(benchmark::kMillisecond);

void BM_HeaderEditorSupplierList(benchmark::State &state)
{
    headerEditorLoad(state, world().supplierScheme, &Frm考评体系名称设置::MSFlexGrid3);
}
BENCHMARK(BM_HeaderEditorSupplierList)->Unit(benchmark::kMillisecond);

void BM_HeaderEditorSupplierList_Raw(benchmark::State &state)
{
    headerEditorRaw(state, world().supplierScheme, SupplierType, false);
}
BENCHMARK(BM_HeaderEditorSupplierList_Raw)->Unit(benchmark::kMillisecond);

// The department picker's tree of 2,000 departments, read when a picker
// first shows it.
void BM_HeaderEditorDepartmentPicker(benchmark::State &state)
{
    world();
    Frm考评体系名称设置 editor;
    editor.setProperty("Tag", QString::number(world().postScheme));
    editor.show();
    QApplication::processEvents();
    for (auto _ : Runs(state)) {
        // The load is called directly rather than through a picker, which would read the tree only
        // on its first showing.
        editor.加载部门树();
        benchmark::DoNotOptimize(editor.TreeView1->topLevelItemCount());
    }
}
BENCHMARK(BM_HeaderEditorDepartmentPicker)->Unit(benchmark::kMillisecond);

void BM_HeaderEditorDepartmentPicker_Raw(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state))
        w.rawDepartmentTree();
}
BENCHMARK(BM_HeaderEditorDepartmentPicker_Raw)->Unit(benchmark::kMillisecond);

void BM_BandsWindowOpen(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state)) {
        frm考评结果评判标准设置 dlg;
        dlg.setProperty("Tag", QString::number(w.hubScheme));
        dlg.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(dlg.MS1->Rows());
    }
}
BENCHMARK(BM_BandsWindowOpen)->Unit(benchmark::kMillisecond);

// NULLS FIRST is spelled out because the engines differ by default: in ascending order SQLite puts
// nulls first and PostgreSQL last. ID settles bands with equal places.
void BM_BandsWindowOpen_Raw(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state))
        w.raw(u("SELECT ID, 小于, 大于等于, 等级, 排序, 备注 FROM 考评结果评判标准 WHERE 体系标识ID = ? ORDER BY 排序 NULLS FIRST, ID"), {w.hubScheme});
}
BENCHMARK(BM_BandsWindowOpen_Raw)->Unit(benchmark::kMillisecond);

void BM_DepartmentPosts(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(DepartmentPostEntries(w.db, u("D7"), {u("01")}));
}
BENCHMARK(BM_DepartmentPosts)->Unit(benchmark::kMillisecond);

// Staff rows keep the category's name, so the inner select first maps the code to it. The
// parameters fill department and category code in that order.
void BM_DepartmentPosts_Raw(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state))
        w.raw(u("SELECT p.岗位代号, p.岗位名称, s.姓名 FROM 岗位信息new p JOIN 员工档案 s ON p.工号 = s.工号 WHERE p.职能部门代号 = ?"
                " AND s.员工类别 IN (SELECT 类别名称 FROM 员工类别 WHERE 类别码 IN (?)) ORDER BY p.岗位代号"),
              {u("D7"), u("01")});
}
BENCHMARK(BM_DepartmentPosts_Raw)->Unit(benchmark::kMillisecond);

void BM_SupplierItems(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(SupplierEntries(w.db, u("01")));
}
BENCHMARK(BM_SupplierItems)->Unit(benchmark::kMillisecond);

void BM_SupplierItems_Raw(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state))
        w.raw(u("SELECT 供应商编号, 供应商名称 FROM 供方信息 WHERE 类别 = ? ORDER BY 供应商编号"), {u("01")});
}
BENCHMARK(BM_SupplierItems_Raw)->Unit(benchmark::kMillisecond);

void BM_ContractItems(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(ContractCounterparties(w.db, u("01")));
}
BENCHMARK(BM_ContractItems)->Unit(benchmark::kMillisecond);

// The seed gives every contract a counterparty, so the null test drops nothing and up to 5,000
// rows come back.
void BM_ContractItems_Raw(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state))
        w.raw(u("SELECT 对方单位 FROM 合同信息 WHERE 合同类型 = ? AND 对方单位 IS NOT NULL ORDER BY 合同编号"), {u("01")});
}
BENCHMARK(BM_ContractItems_Raw)->Unit(benchmark::kMillisecond);

void BM_StandardsEditorOpen(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state)) {
        frm考评标准设置 dlg;
        // The dialog takes three values as properties of its own, dotted names included: the
        // scoring mode, the item and the scheme. The mode has to suit the item, here graded item
        // 1, whose list appears in MS1.
        dlg.setProperty("Tag", u("等级分"));
        dlg.setProperty("Text2.Tag", QString::number(w.gradeItem));
        dlg.setProperty("Picture1.Tag", QString::number(w.hubScheme));
        dlg.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(dlg.MS1->Rows());
    }
}
BENCHMARK(BM_StandardsEditorOpen)->Unit(benchmark::kMillisecond);

void BM_StandardsEditorOpen_Raw(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state)) {
        w.raw(u("SELECT 标准ID, 项目ID, 序, 等级, 大于等于, 小于, 分值, 备注, czydh, Updatedate FROM 项目考评标准 WHERE 项目ID = ?"
                " ORDER BY 序, 标准ID"), {w.gradeItem});
        // The copy panel's schemes; its items are read when the panel is shown.
        const db::Statement schemes = AllSchemesStatement();
        w.raw(schemes.sql, schemes.params);
    }
}
BENCHMARK(BM_StandardsEditorOpen_Raw)->Unit(benchmark::kMillisecond);

// The standards editor built once, its list of a value-range item with 25
// standards loaded again.
void BM_StandardsList(benchmark::State &state)
{
    World &w = world();
    frm考评标准设置 dlg;
    // Value-range mode goes with item 2 and fills MS2 instead of MS1.
    dlg.setProperty("Tag", u("分值分"));
    dlg.setProperty("Text2.Tag", QString::number(w.rangeItem));
    dlg.setProperty("Picture1.Tag", QString::number(w.hubScheme));
    dlg.show();
    QApplication::processEvents();
    for (auto _ : Runs(state)) {
        dlg.加载考评标准();
        benchmark::DoNotOptimize(dlg.MS2->Rows());
    }
}
BENCHMARK(BM_StandardsList)->Unit(benchmark::kMillisecond);

void BM_StandardsList_Raw(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state))
        w.raw(u("SELECT 标准ID, 项目ID, 序, 等级, 大于等于, 小于, 分值, 备注, czydh, Updatedate FROM 项目考评标准 WHERE 项目ID = ?"
                " ORDER BY 序, 标准ID"), {w.rangeItem});
}
BENCHMARK(BM_StandardsList_Raw)->Unit(benchmark::kMillisecond);

void BM_CopyTwentyStandards(benchmark::State &state)
{
    // The copy writes to item 7 in the shared database and nothing undoes it. No other benchmark
    // here reads that item's standards, so their lists do not grow with it.
    World &w = world();
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(CopyStandards(w.db, w.copySource, w.copyTarget, false, u("E1")).size());
}
BENCHMARK(BM_CopyTwentyStandards)->Unit(benchmark::kMillisecond);

} // namespace

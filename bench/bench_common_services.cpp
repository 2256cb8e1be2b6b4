// Shared services: the program's login, amounts in capitals, the department tree of 2,000
// departments beside its statement, grid columns fitted to 20,000 × 15 cells,
// and a ~100 MB file stored into and fetched from a binary column (SQLite;
// PostgreSQL when TAVRIN_BENCH_PG_PORT is set).
#include "bench_database.h"
#include "cold_cache.h"
#include "common/blob.h"
#include "common/capitals.h"
#include "common/connection.h"
#include "common/depttree.h"
#include "common/dialect.h"
#include "common/layout.h"
#include "common/schema.h"
#include "common/session.h"
#include "platform/flexgrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

void BM_GetAmountInCapitals(benchmark::State &state)
{
    const QStringList amounts{QStringLiteral("0.05"), QStringLiteral("101"), QStringLiteral("123456789.12"),
                              QStringLiteral("20000.345"), QStringLiteral("100005000"), QStringLiteral("999999999999999.9999"),
                              QStringLiteral("1234.50"), QStringLiteral("-35")};
    qsizetype i = 0;
    for (auto _ : Runs(state)) {
        benchmark::DoNotOptimize(GetAmountInCapitals(amounts[i]));
        i = (i + 1) % amounts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetAmountInCapitals);


// 2,000 departments: 20 at the top, 180 under them, 1,800 under those; every
// department has an earlier parent row that the latest one overrides; one in
// ten is non-daily.
void fillOrganisation(const db::Db &db)
{
    common::CreateOrgTables(db);
    db.transaction([&] {
        auto code = [](int i) { return QStringLiteral("D%1").arg(i, 4, 10, QLatin1Char('0')); };
        for (int i = 0; i < 2000; ++i) {
            const int parent = i < 20 ? -1 : (i < 200 ? i % 20 : 20 + i % 180);
            db.exec(QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 显示协调位置, 非日常) VALUES (?, ?, ?, ?)"),
                    {code(i), QStringLiteral("部门%1").arg(i), (i * 7) % 50, i % 10 == 9 ? 1 : 0});
            db.exec(QStringLiteral("INSERT INTO 上级部门new (职能部门编号, 上级部门编号, 起始日期) VALUES (?, ?, ?)"),
                    {code(i), code((i + 1) % 2000), QDate(2015, 1, 1)});
            db.exec(QStringLiteral("INSERT INTO 上级部门new (职能部门编号, 上级部门编号, 起始日期) VALUES (?, ?, ?)"),
                    {code(i), parent < 0 ? QVariant(QMetaType::fromType<QString>()) : QVariant(code(parent)), QDate(2020, 1, 1)});
        }
        db.exec(QStringLiteral("INSERT INTO 非日常部门权限 (工号, 权限) VALUES ('E1', 1)"));
    });
}

// One load of the 2,000 departments into a tree, over and over.
void loadDepartmentTree(benchmark::State &state, const common::DepartmentTreeOptions &options)
{
    BenchDatabase bdb(QStringLiteral("services"));
    if (!bdb.ok()) {
        state.SkipWithError("no database");
        return;
    }
    fillOrganisation(db::main());
    SessionEmployeeNo = QStringLiteral("E1");
    QTreeWidget tree;
    common::DepartmentTree dt(&tree, options);
    for (auto _ : Runs(state))
        dt.LoadDepartmentTree();
    QSqlDatabase::database(QStringLiteral("DbConnection")).close();
    state.counters["nodes"] = double(dt.departments().size());
}

// The statements of one load, every value read by position: the active
// departments, their current parents and the non-daily right.
void readDepartmentTreeBare(benchmark::State &state)
{
    BenchDatabase bdb(QStringLiteral("services"));
    if (!bdb.ok()) {
        state.SkipWithError("no database");
        return;
    }
    fillOrganisation(db::main());
    const db::Db db = db::main();
    int rows = 0;
    for (auto _ : Runs(state)) {
        rows = BareRead(db, {common::DepartmentListStatement(), common::CurrentParentDeptsStatement(),
                             common::NonDailyRightStatement(QStringLiteral("E1"))});
    }
    QSqlDatabase::database(QStringLiteral("DbConnection")).close();
    state.counters["rows"] = rows;
}

// Every node made at once.
void BM_DepartmentTree2000(benchmark::State &state) { loadDepartmentTree(state, {}); }
void BM_DepartmentTree2000_Raw(benchmark::State &state) { readDepartmentTreeBare(state); }
BENCHMARK(BM_DepartmentTree2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DepartmentTree2000_Raw)->Unit(benchmark::kMillisecond);

// The top level at once, a department's children when it is first opened
// (the pickers that drop down over their window).
void BM_DepartmentTreeOnExpand2000(benchmark::State &state)
{
    common::DepartmentTreeOptions options;
    options.childrenOnExpand = true;
    loadDepartmentTree(state, options);
}
void BM_DepartmentTreeOnExpand2000_Raw(benchmark::State &state) { readDepartmentTreeBare(state); }
BENCHMARK(BM_DepartmentTreeOnExpand2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DepartmentTreeOnExpand2000_Raw)->Unit(benchmark::kMillisecond);

// The program's login to its database (on PostgreSQL the server's own
// login, the driver's statements and the session's set-up), as a reconnect
// makes it.
void BM_ProgramLogin(benchmark::State &state)
{
    BenchDatabase bench(QStringLiteral("login"));
    if (!bench.ok()) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : Runs(state)) {
        if (!common::ReopenConnection()) {
            state.SkipWithError("the login failed");
            break;
        }
    }
    QSqlDatabase::database(QStringLiteral("DbConnection")).close();
}
BENCHMARK(BM_ProgramLogin)->Unit(benchmark::kMillisecond);

// Every column of a 20,000 × 15 grid (one head row) fitted to its widest
// text: names, dates, amounts, codes.
void BM_AutoFitGridColumns20000x15(benchmark::State &state)
{
    constexpr int kRows = 20000, kCols = 15;
    platform::FlexGrid grid;
    grid.setCols(kCols);
    grid.setRows(1);
    for (int c = 0; c < kCols; ++c) {
        grid.setTextMatrix(0, c, QStringLiteral("栏目%1").arg(c));
        grid.setColAlignmentFixed(c, platform::FlexGrid::flexAlignCenterCenter);
    }
    platform::FlexGridRows rows(kCols);
    rows.reserve(kRows, 10);
    for (int r = 0; r < kRows; ++r) {
        rows.addRow();
        for (int c = 0; c < kCols; ++c) {
            switch (c % 5) {
            case 0: rows.setText(c, QStringLiteral("业户%1号").arg(r * 7 % 9973)); break;
            case 1: rows.setText(c, QDate(2020, 1, 1).addDays(r % 1500).toString(QStringLiteral("yyyy-MM-dd"))); break;
            case 2: rows.setText(c, QString::number(r * 13.37 + c, 'f', 2)); break;
            case 3: rows.setText(c, QStringLiteral("D%1-%2").arg(r % 400).arg(c)); break;
            default: rows.setText(c, QStringLiteral("Room %1, Block %2").arg(r % 300).arg(QChar(u'A' + r % 26))); break;
            }
        }
    }
    grid.Fill(rows);
    QWidget form;
    for (auto _ : Runs(state)) {
        AutoFitGridColumns2(&grid, &form);
        benchmark::DoNotOptimize(grid.ColWidth(kCols - 1));
    }
    state.counters["cells"] = double(kRows + 1) * kCols;
}
BENCHMARK(BM_AutoFitGridColumns20000x15)->Unit(benchmark::kMillisecond);

long maxRssMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// A ~100 MB file stored into a binary column (Store) or fetched from it back
// to disk (Fetch).
void blobBenchmark(benchmark::State &state, bool store)
{
    BenchDatabase bdb(QStringLiteral("services"));
    if (!bdb.ok()) {
        state.SkipWithError("no database");
        return;
    }
    const db::Db db = db::main();
    common::createTables(db, {QStringLiteral("CREATE TABLE 大文件 (ID {ID}, 内容 {BLOB})")});
    const qint64 id = db.insert(QStringLiteral("INSERT INTO 大文件 (内容) VALUES (NULL)"));
    const QString src = QDir(bdb.dir()).filePath(QStringLiteral("src.bin"));
    const QString out = QDir(bdb.dir()).filePath(QStringLiteral("out.bin"));
    constexpr qint64 kSize = 100 * 1000 * 1000;
    {
        QFile f(src);
        f.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, Qt::Uninitialized);
        QRandomGenerator gen(42);
        for (qint64 written = 0; written < kSize; written += block.size()) {
            gen.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
            f.write(block.constData(), std::min<qint64>(block.size(), kSize - written));
        }
    }
    const common::BlobField field{QStringLiteral("大文件"), QStringLiteral("ID"), id, QStringLiteral("内容")};
    if (!store && !AppendFileToField(field, src)) {
        state.SkipWithError("store failed");
        return;
    }
    const long rssBefore = maxRssMiB();
    for (auto _ : Runs(state)) {
        if (!(store ? AppendFileToField(field, src) : WriteFieldToFile(field, out))) {
            state.SkipWithError("transfer failed");
            break;
        }
    }
    if (common::BlobSize(field) != kSize || (!store && QFileInfo(out).size() != kSize))
        state.SkipWithError("wrong size");
    state.SetBytesProcessed(state.iterations() * kSize);
    state.counters["peak_rss_growth_MiB"] = double(maxRssMiB() - rssBefore);
    QSqlDatabase::database(QStringLiteral("DbConnection")).close();
}

void BM_BlobStore100MB(benchmark::State &state) { blobBenchmark(state, true); }
void BM_BlobFetch100MB(benchmark::State &state) { blobBenchmark(state, false); }
BENCHMARK(BM_BlobStore100MB)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_BlobFetch100MB)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

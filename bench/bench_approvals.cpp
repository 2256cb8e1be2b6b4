// Payroll and small-works approvals at scale (TAVRIN_BENCH_SCALE 1): 25,000
// payroll sheets with 50,000 routing steps, 500 of them pending at the
// session post; one sheet of 2,000 employees × 40 items. Small works: 20,000
// projects with 100,000 steps, 500 pending at the approver's post and 10,000
// decided by him. Each list of a window stands beside the statements it runs,
// run bare ("_Raw": every value read by position through the same driver,
// nothing built), on either engine (TAVRIN_BENCH_PG_PORT for PostgreSQL).
#include "bench_database.h"
#include "bench_quiet.h"
#include "cold_cache.h"

#include "approvals/payroll/payroll.h"
#include "approvals/payroll/ui/payroll_window.h"
#include "approvals/smallworks/ui/works_window.h"
#include "approvals/smallworks/works_decisions.h"
#include "approvals/smallworks/works_projects.h"
#include "approvals/smallworks/works_routing.h"
#include "approvals/approval_schema.h"
#include "common/schema.h"
#include "common/session.h"
#include "common/dialect.h"
#include "platform/flexgrid.h"
#include "user_waits.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

int scaled(int n, int least) { return qMax(least, int(n * BenchScale())); }

class ApprovalDatabase {
public:
    static ApprovalDatabase &instance()
    {
        static ApprovalDatabase db;
        return db;
    }
    bool ok() const { return m_ok; }
    QString dir() const { return m_db.dir(); }
    int sheets = 0;

private:
    ApprovalDatabase() : m_db(QStringLiteral("approvals"))
    {
        m_ok = m_db.ok();
        ui::setDialogs(&m_dialogs);
        if (m_ok)
            fill(db::main());
        SessionEmployeeNo = QStringLiteral("E0");
        SessionEmployeeName = QStringLiteral("员0");
        SessionDeptNo = QStringLiteral("D0");
        SessionPostNo = QStringLiteral("P0");
    }

    void fill(const db::Db &db)
    {
        common::CreateOrgTables(db);
        approvals::CreateApprovalTables(db);
        const QString series = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
        auto t = [](const QString &e) { return QStringLiteral("CAST(%1 AS TEXT)").arg(e); };
        const bool pg = db.engine() == db::Engine::PostgreSQL;
        auto when = [pg](const char *day) {
            return (pg ? QStringLiteral("TIMESTAMP '%1 00:00:00'") : QStringLiteral("'%1 00:00:00'")).arg(QLatin1String(day));
        };
        sheets = scaled(25000, 200);
        const int employees = scaled(2000, 50);
        const int items = 40;
        const int projects = scaled(20000, 200);
        db.transaction([&] {
            db.exec(series.arg(49) + QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) SELECT 'D' || %1, '部门' || %1 FROM n").arg(t("i")));
            db.exec(series.arg(employees - 1) + QStringLiteral("INSERT INTO 员工档案 (工号, 姓名) SELECT 'E' || %1, '员' || %1 FROM n").arg(t("i")));
            db.exec(series.arg(employees - 1)
                    + QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) SELECT 'P' || %1, '岗' || %1, 'D' || %2, 'E' || %1 FROM n")
                          .arg(t("i"), t("i % 50")));
            // Payroll: sheets of type 01, two steps each; every 50th sheet
            // waits at D0/P0, the others at their second post, decided first.
            db.exec(QStringLiteral("INSERT INTO 工资单类型 (类型编号, 类型名称) VALUES ('01', '月度工资')"));
            for (int s = 1; s <= 3; ++s)
                db.exec(QStringLiteral("INSERT INTO 工资审批路径 (工资单类别编号, 审批环节序号, 部门代号, 岗位代号) VALUES ('01', ?, 'D0', ?)"),
                        {s, QStringLiteral("P%1").arg(s - 1)});
            db.exec(series.arg(sheets - 1) + QStringLiteral("INSERT INTO 工资单 (工资单编号, 工资单类别编号, 发放日期, 说明) SELECT 'GZ' || %1, '01', 15, '说明' FROM n").arg(t("i")));
            db.exec(series.arg(sheets * 2 - 1)
                    + QStringLiteral("INSERT INTO 工资单审批 (工资单编号, 审批环节, 部门编号, 岗位编号, 审批日期, 审批人, 同意)"
                                     " SELECT 'GZ' || %1, i % 2 + 1, 'D0', CASE WHEN i % 2 = 1 AND (i / 2) % 50 = 0 THEN 'P0' ELSE 'P' || %2 END,"
                                     " CASE WHEN i % 2 = 1 AND (i / 2) % 50 = 0 THEN NULL ELSE %3 END, '员1', 1 FROM n")
                          .arg(t("i / 2"), t("i % 2 + 1"), when("2024-05-01")));
            // Two structures of 40 items; the big sheet GZ0's employees split between them.
            db.exec(series.arg(items - 1) + QStringLiteral("INSERT INTO 工资项目 (项目编号, 项目名称) SELECT 'I' || %1, '项目' || %1 FROM n").arg(t("i + 10")));
            for (int s = 1; s <= 2; ++s) {
                const qint64 id = db.insert(QStringLiteral("INSERT INTO 工资结构 (结构编号, 结构名称, 工资类别编号) VALUES (?, ?, '01')"),
                                            {QStringLiteral("0%1").arg(s), QStringLiteral("结构%1").arg(s)});
                db.exec(series.arg(items - 1)
                            + QStringLiteral("INSERT INTO 工资结构明细 (结构ID, 项目编号, 项目名称, 发放日期, 顺序) SELECT ?, 'I' || %1, '项目' || %1, 15, i FROM n").arg(t("i + 10")),
                        {id});
            }
            db.exec(series.arg(employees - 1)
                    + QStringLiteral("INSERT INTO 工资单明细 (明细ID, 工资单编号, 工资结构, 部门编号, 岗位编号, 员工编号, 卡号) SELECT i + 1, 'GZ0',"
                                     " CASE WHEN i % 2 = 0 THEN '01 结构1' ELSE '02 结构2' END, 'D' || %2, 'P' || %1, 'E' || %1, '6222' FROM n")
                          .arg(t("i"), t("i % 50")));
            db.exec(series.arg(employees * items - 1)
                    + QStringLiteral("INSERT INTO 工资单项目明细 (明细ID, 工资项目编号, 金额, 扣项, 应发项, 参数项) SELECT i / %1 + 1, 'I' || %2, 100 + i % 7,"
                                     " CASE WHEN i % %1 = 5 THEN 1 ELSE 0 END, 1, 0 FROM n")
                          .arg(QString::number(items), t(QStringLiteral("i % %1 + 10").arg(items))));
            // Small works: five steps a project; project k's first step is
            // at P0 (pending for 500 projects, decided by E0 for the rest of
            // the first 10,500), the others at other posts.
            db.exec(QStringLiteral("INSERT INTO 零星工程项目类别 (类别, 平行) VALUES ('维修', 0)"));
            db.exec(series.arg(projects - 1)
                    + QStringLiteral("INSERT INTO 零星工程立项记录 (立项编号, 工程名称, 工程地址, 工程类别, 对应管理处, 工程期限, 工程介绍, 申报人, 申报日期)"
                                     " SELECT 'LX' || %1, '工程' || %1, '地址', '维修', '01', '10天', '情况', '申报人', %2 FROM n")
                          .arg(t("i"), when("2024-05-01")));
            const int pending = qMin(500, projects / 4), decided = qMin(10000, projects / 2);
            db.exec(series.arg(projects * 5 - 1)
                    + QStringLiteral("INSERT INTO 零星工程审批表 (编号, 序, 部门, 岗位, 决策, 审批人, 审批人工号, 审批日期, 同意)"
                                     " SELECT 'LX' || %1, i % 5 + 1, 'D0', CASE WHEN i % 5 = 0 AND i / 5 < %3 THEN 'P0' ELSE 'P' || %2 END, 0,"
                                     " '员', CASE WHEN i % 5 = 0 AND i / 5 < %3 THEN 'E0' ELSE 'E1' END,"
                                     " CASE WHEN i % 5 = 0 AND i / 5 < %4 THEN NULL ELSE %5 END, 1 FROM n")
                          .arg(t("i / 5"), t("i % 5 + 1"), QString::number(pending + decided), QString::number(pending),
                               when("2024-05-02")));
        });
        SettleWorld(db);
    }

    BenchDatabase m_db;
    QuietDialogs m_dialogs;
    bool m_ok = false;
};

bool ready(benchmark::State &state)
{
    if (!ApprovalDatabase::instance().ok()) {
        state.SkipWithError("no database");
        return false;
    }
    return true;
}

// A window's statements run bare, one after another.
void rawRun(benchmark::State &state, const QList<db::Statement> &statements)
{
    if (!ready(state))
        return;
    int rows = 0;
    for (auto _ : Runs(state))
        rows = BareRead(db::main(), statements);
    state.counters["rows"] = rows;
}

void BM_PayrollWorklist_Raw(benchmark::State &state)
{
    rawRun(state, {approvals::payroll::WorklistStatement(QStringLiteral("D0"), QStringLiteral("P0"))});
}
BENCHMARK(BM_PayrollWorklist_Raw)->Unit(benchmark::kMillisecond);

void BM_PayrollWorklist(benchmark::State &state)
{
    if (!ready(state))
        return;
    approvals::gui::frm工资单审批 w;
    for (auto _ : Runs(state))
        w.LoadWorklist();
    state.counters["nodes"] = w.TreeView1->topLevelItemCount();
}
BENCHMARK(BM_PayrollWorklist)->Unit(benchmark::kMillisecond);

void BM_PayrollHistory_Raw(benchmark::State &state)
{
    rawRun(state, {approvals::payroll::HistoryStatement(QStringLiteral("GZ50"))});
}
BENCHMARK(BM_PayrollHistory_Raw)->Unit(benchmark::kMillisecond);

void BM_PayrollHistory(benchmark::State &state)
{
    if (!ready(state))
        return;
    approvals::gui::frm工资单审批 w;
    for (auto _ : Runs(state))
        w.工资单审批情况列表(QStringLiteral("GZ50"));
}
BENCHMARK(BM_PayrollHistory)->Unit(benchmark::kMillisecond);

// A sheet's node: its structures, note, employee amounts and history.
void BM_PayrollSheet_Raw(benchmark::State &state)
{
    using namespace approvals::payroll;
    const QString sheet = QStringLiteral("GZ0");
    rawRun(state, {TemplateStatement(QStringLiteral("01"), 15), NoteStatement(sheet), SheetStatement(sheet),
                   HistoryStatement(sheet)});
}
BENCHMARK(BM_PayrollSheet_Raw)->Unit(benchmark::kMillisecond);

void BM_PayrollSheet(benchmark::State &state)
{
    if (!ready(state))
        return;
    approvals::gui::frm工资单审批 w;
    QTreeWidgetItem node(QStringList{QStringLiteral("GZ0")});
    node.setData(0, Qt::UserRole, QStringLiteral("GGZ0"));
    node.setData(0, Qt::UserRole + 1, QStringLiteral("01(15)"));
    for (auto _ : Runs(state))
        w.ShowNode(&node);
}
BENCHMARK(BM_PayrollSheet)->Unit(benchmark::kMillisecond);

// A sheet's routing as it stands, put back after a decision (untimed): the
// steps the decision delivered removed, the decided steps pending again with
// what they held and the sheet's outcome cleared. Every run so decides the
// same step on the same data, at any scale, and a benchmark leaves the
// routing as it found it for the figures that run after it.
class RoutingSnapshot {
public:
    explicit RoutingSnapshot(const QString &sheet) : m_sheet(sheet)
    {
        const db::Db db = db::main();
        m_lastStep = db.scalar(QStringLiteral("SELECT MAX(ID) FROM 工资单审批 WHERE 工资单编号 = ?"), {sheet}).toLongLong();
        db.forEach(QStringLiteral("SELECT ID, 审批人, 审批意见, 同意 FROM 工资单审批 WHERE 工资单编号 = ? AND 审批日期 IS NULL"), {sheet},
                   [&](const db::Row &r) {
                       m_pending.append({r.toLong(QStringLiteral("ID")), r.value(QStringLiteral("审批人")), r.value(QStringLiteral("审批意见")),
                                         r.isNull(QStringLiteral("同意")) ? QVariant() : QVariant(r.flag(QStringLiteral("同意")) ? 1 : 0)});
                   });
    }

    void restore() const
    {
        const db::Db db = db::main();
        db.transaction([&] {
            db.exec(QStringLiteral("DELETE FROM 工资单审批 WHERE 工资单编号 = ? AND ID > ?"), {m_sheet, m_lastStep});
            for (const Step &s : m_pending)
                db.exec(QStringLiteral("UPDATE 工资单审批 SET 审批日期 = NULL, 审批人 = ?, 审批意见 = ?, 同意 = ? WHERE ID = ?"),
                        {s.who, s.opinion, s.agreed, s.id});
            db.exec(QStringLiteral("UPDATE 工资单 SET 审批日期 = NULL, 审批通过 = NULL WHERE 工资单编号 = ?"), {m_sheet});
        });
    }

private:
    struct Step {
        qint64 id;
        QVariant who, opinion, agreed;
    };
    QString m_sheet;
    qint64 m_lastStep = 0;
    QList<Step> m_pending;
};

// The sheet a decision figure decides: the first pending at D0/P0 but the
// fixture's own; empty, with the figure skipped, when there is none.
QString pendingSheet(benchmark::State &state)
{
    if (!ready(state))
        return {};
    const QString sheet = db::main()
                              .scalar(QStringLiteral("SELECT MIN(工资单编号) FROM 工资单审批"
                                                     " WHERE 部门编号 = 'D0' AND 岗位编号 = 'P0' AND 审批日期 IS NULL AND 工资单编号 <> 'GZ0'"))
                              .toString();
    if (sheet.isEmpty())
        state.SkipWithError("no pending sheet");
    return sheet;
}

void BM_PayrollDecision(benchmark::State &state)
{
    const QString sheet = pendingSheet(state);
    if (sheet.isEmpty())
        return;
    const approvals::payroll::Approver me{QStringLiteral("员0"), QStringLiteral("D0"), QStringLiteral("P0")};
    const RoutingSnapshot before(sheet);
    for (auto _ : Runs(state)) {
        benchmark::DoNotOptimize(approvals::payroll::Decide(db::main(), sheet, me, true, QString(), QDate(2024, 6, 1)));
        state.PauseTiming();
        before.restore();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PayrollDecision)->Unit(benchmark::kMillisecond)->Iterations(20);

QStringList approverPosts() { return {QStringLiteral("P0")}; }

void BM_WorksLists_Raw(benchmark::State &state)
{
    rawRun(state, {approvals::smallworks::ListsStatement(approverPosts(), QStringLiteral("E0"))});
}
BENCHMARK(BM_WorksLists_Raw)->Unit(benchmark::kMillisecond);

void BM_WorksLists(benchmark::State &state)
{
    if (!ready(state))
        return;
    approvals::gui::frm工程立项审批 w;
    for (auto _ : Runs(state))
        w.审批表列表();
    state.counters["pending"] = w.lists().pending.size();
    state.counters["decided"] = w.lists().decided.size();
}
BENCHMARK(BM_WorksLists)->Unit(benchmark::kMillisecond);

// The first pending project's sheet: the approver's identity at the sheet's
// post and its files' list.
void BM_WorksSheet_Raw(benchmark::State &state)
{
    rawRun(state, {approvals::smallworks::IdentityStatement(approverPosts().first()),
                   approvals::smallworks::FilesStatement(QStringLiteral("LX0"))});
}
BENCHMARK(BM_WorksSheet_Raw)->Unit(benchmark::kMillisecond);

void BM_WorksSheet(benchmark::State &state)
{
    if (!ready(state))
        return;
    approvals::gui::frm工程立项审批 w;
    for (auto _ : Runs(state))
        w.立项内容(1);
}
BENCHMARK(BM_WorksSheet)->Unit(benchmark::kMillisecond);

void BM_WorksHistory_Raw(benchmark::State &state)
{
    rawRun(state, {approvals::smallworks::HistoryStatement(QStringLiteral("LX0"))});
}
BENCHMARK(BM_WorksHistory_Raw)->Unit(benchmark::kMillisecond);

void BM_WorksHistory(benchmark::State &state)
{
    if (!ready(state))
        return;
    approvals::gui::frm工程立项审批 w;
    for (auto _ : Runs(state))
        w.审批情况列表(QStringLiteral("LX0"));
    state.counters["rows"] = w.MSFlexGrid6->Rows() - 1;
}
BENCHMARK(BM_WorksHistory)->Unit(benchmark::kMillisecond);

void BM_WorksFileStore(benchmark::State &state)
{
    if (!ready(state))
        return;
    const QString path = ApprovalDatabase::instance().dir() + QStringLiteral("/大文件.bin");
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        const QByteArray block(1 << 20, 'x');
        for (int i = 0; i < 20; ++i)
            f.write(block);
    }
    QString refusal;
    QList<qint64> stored;
    for (auto _ : Runs(state))
        stored << approvals::smallworks::AddFile(db::main(), QStringLiteral("LX1"), 1, path, &refusal);
    state.SetBytesProcessed(state.iterations() * 20 * (1 << 20));
    // The files go again: the figures after this one find the data as it was.
    for (const qint64 id : stored)
        db::main().exec(QStringLiteral("DELETE FROM 零星工程附件 WHERE ID = ?"), {id});
    QFile::remove(path);
}
BENCHMARK(BM_WorksFileStore)->Unit(benchmark::kMillisecond)->Iterations(3);


// ---- What the user waits for (see user_waits.h) ------------------------------
// A pending sheet given 200 of GZ0's employees with their 40 items (the
// window approves only a sheet with employees), outside the timing. Returns
// the largest detail row before, to take them away again.
qint64 giveEmployees(const QString &sheet)
{
    const db::Db db = db::main();
    qint64 offset = 0;
    db.transaction([&] {
        offset = db.scalar(QStringLiteral("SELECT MAX(明细ID) FROM 工资单明细")).toLongLong();
        db.exec(QStringLiteral("INSERT INTO 工资单明细 (明细ID, 工资单编号, 工资结构, 部门编号, 岗位编号, 员工编号, 卡号)"
                               " SELECT 明细ID + ?, ?, 工资结构, 部门编号, 岗位编号, 员工编号, 卡号 FROM 工资单明细"
                               " WHERE 工资单编号 = 'GZ0' AND 明细ID <= 200"),
                {offset, sheet});
        db.exec(QStringLiteral("INSERT INTO 工资单项目明细 (明细ID, 工资项目编号, 金额, 扣项, 应发项, 参数项)"
                               " SELECT 明细ID + ?, 工资项目编号, 金额, 扣项, 应发项, 参数项 FROM 工资单项目明细 WHERE 明细ID <= 200"),
                {offset});
    });
    return offset;
}

// The employees giveEmployees() gave, taken away; on PostgreSQL the two
// tables are then vacuumed as the server's autovacuum would after so many
// rows come and go, so that the figures after this one (the big sheet's)
// meet the tables as they were.
void takeEmployees(qint64 offset)
{
    const db::Db db = db::main();
    db.transaction([&] {
        db.exec(QStringLiteral("DELETE FROM 工资单项目明细 WHERE 明细ID > ?"), {offset});
        db.exec(QStringLiteral("DELETE FROM 工资单明细 WHERE 明细ID > ?"), {offset});
    });
    if (db.engine() == db::Engine::PostgreSQL) {
        db.exec(QStringLiteral("VACUUM ANALYZE 工资单项目明细"));
        db.exec(QStringLiteral("VACUUM ANALYZE 工资单明细"));
    }
}

// 同意 clicked in 工资单审批 on a pending sheet of 200 employees: the last
// sheet of the worklist given its employees, shown and an opinion typed
// (untimed); timed from the click, answered yes, to the sheet decided (its
// next step delivered), its node gone, the sheet cleared and the window
// drawn. Between clicks the sheet's routing is put back and the worklist
// read again (untimed), so every click decides the same sheet; at the end
// the sheet loses its employees again.
void BM_WaitPayrollApproveClick(benchmark::State &state)
{
    if (!ready(state))
        return;
    approvals::gui::frm工资单审批 w;
    w.resize(1200, 800);
    w.show();
    WaitsSettleAndPaint(&w);
    w.LoadWorklist();
    QString sheet;
    for (int i = w.TreeView1->topLevelItemCount() - 1; i >= 0 && sheet.isEmpty(); --i) {
        const QString key = w.TreeView1->topLevelItem(i)->data(0, Qt::UserRole).toString();
        if (key != QStringLiteral("GGZ0")) // the big sheet stays for the sheet's own figure
            sheet = key.mid(1);
    }
    if (sheet.isEmpty()) {
        state.SkipWithError("no pending sheet");
        return;
    }
    const qint64 given = giveEmployees(sheet);
    const RoutingSnapshot before(sheet);
    bool decided = false;
    WaitsTimeClick(
        state, &w,
        [&] {
            if (decided)
                before.restore();
            w.LoadWorklist();
            for (int i = w.TreeView1->topLevelItemCount() - 1; i >= 0; --i) {
                QTreeWidgetItem *node = w.TreeView1->topLevelItem(i);
                if (node->data(0, Qt::UserRole).toString() != QLatin1Char('G') + sheet)
                    continue;
                w.TreeView1->setCurrentItem(node);
                w.ShowNode(node);
                w.Text1->setPlainText(QStringLiteral("同意"));
                decided = true;
                return w.Command1->isEnabled();
            }
            return false;
        },
        [&] { w.Command1->click(); });
    if (decided)
        before.restore();
    takeEmployees(given);
}
BENCHMARK(BM_WaitPayrollApproveClick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// What the click runs: the server's day and the decision (the routing put
// back between runs, untimed, as above).
void BM_WaitPayrollApproveClick_Raw(benchmark::State &state)
{
    const QString sheet = pendingSheet(state);
    if (sheet.isEmpty())
        return;
    const db::Db db = db::main();
    const approvals::payroll::Approver me{SessionEmployeeName, SessionDeptNo, SessionPostNo};
    const RoutingSnapshot before(sheet);
    for (auto _ : Runs(state)) {
        const QDate today = db::toDateTime(db.scalar(QStringLiteral("SELECT ") + db::sql::serverToday(db.engine()))).date();
        benchmark::DoNotOptimize(approvals::payroll::Decide(db, sheet, me, true, QStringLiteral("同意"), today));
        state.PauseTiming();
        before.restore();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WaitPayrollApproveClick_Raw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

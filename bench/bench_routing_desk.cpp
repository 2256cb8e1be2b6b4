// The desk's routing actions on a large database: 100,000 documents,
// 1,000,000 routing rows and 300,000 path rows (TAVRIN_BENCH_SCALE scales
// them down). Measures sending a 20-step draft with a 1 MB HTML body,
// freezing 1 MB (5,000 fields) and 5 MB bodies, the approval-result page of
// a 50-opinion document, the 文件柜 title search (beside its own statement
// run bare) and storing a 20 MB revision copy. SQLite by default;
// PostgreSQL when TAVRIN_BENCH_PG_PORT names a server.
#include "bench_database.h"
#include "bench_quiet.h"
#include "cold_cache.h"
#include "routing_world.h"

#include "app/fullschema.h"
#include "common/db.h"
#include "documents/core/freezing.h"
#include "documents/desk/desk_lists.h"
#include "documents/routing/routing_attachments.h"
#include "documents/routing/routing_engine.h"
#include "documents/routing/routing_grids.h"
#include "documents/routing/routing_ops.h"
#include "documents/routing/routing_print.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

using namespace documents::routing;

// One fixed send time serves the bulk documents and the 50-opinion document, so the data does not
// shift with the day of the run.
const QDateTime kSent(QDate(2025, 3, 1), QTime(8, 0));
// A sent draft is not used again, so this must cover the sends of all runs in one process: with 20
// iterations each, 40 drafts last for two runs.
constexpr int kDrafts = 40;
const QString kSearch = QStringLiteral("安全检查");

// A form body of about `bytes` bytes with `fields` text inputs.
QString formBody(int bytes, int fields)
{
    // The loop goes on while fields remain or the text is too short. Its size test counts each
    // QChar as two bytes, a middle value between one-byte markup and three-byte Chinese in UTF-8,
    // so the result is only near the requested size.
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><div style=\"width:19cm\">"
                                  "<p>《标题》 《拟稿人》 《发送日期》 《附件数量》</p>");
    const QString input = QStringLiteral("<INPUT value=\"值%1\" style=\"WIDTH: 80px\"> ");
    // Decides how much filler follows each field: 1 MB with 300 fields gives 3495 bytes, so 29
    // paragraphs a pass; with 5,000 fields it gives 209, so one. The qMax below keeps at least one
    // paragraph, so that every pass makes the text grow.
    const int perField = fields > 0 ? bytes / fields : bytes;
    for (int i = 0; i < fields || html.size() * 2 < bytes; ++i) {
        if (i < fields)
            html += input.arg(i);
        html += QStringLiteral("<p>物业服务中心安全检查记录，内容按月汇总。</p>").repeated(qMax(1, perField / 120));
        // A limit on the passes in case the size is not reached: with 20 fields the pass with i =
        // 91 would be the last.
        if (i > fields * 4 + 10)
            break;
    }
    return html + QStringLiteral("</div></body></html>");
}

// The data shared by the benchmarks here. Members are built in the order they are declared, so
// base exists before db asks for the main database and is destroyed after it.
struct World {
    BenchDatabase base{QStringLiteral("routing_desk")};
    db::Db db = db::main();
    QList<qint64> drafts;
    // Moves on across runs and is not reset, because the drafts before it have been handed out
    // already.
    int nextDraft = 0;
    qint64 fifty = 0;
    QuietDialogs silent;
    documents::desk::DeskScope scope{{QStringLiteral("P1"), QStringLiteral("P2")}, QStringLiteral("2001")};

    QString ts() const { return TimestampParam(db); }

    // The quiet dialogs and the schema come first, then the bulk rows, then the 40 drafts and the
    // 50-opinion document; SettleWorld runs once all rows are committed.
    World()
    {
        ui::setDialogs(&silent);
        app::CreateFullSchema(db);
        db.exec(QStringLiteral("INSERT INTO 员工档案 (工号, 姓名) VALUES ('2001', '甲')"));
        // One document in 300 carries the searched words in its title.
        FillRoutedDocuments(db, int(100000 * BenchScale()), QStringLiteral("CASE WHEN n % 300 = 0 THEN '关于安全检查的通知' || n ELSE '文件' || n END"), QStringLiteral("2001"), kSent);
        const QByteArray body = BodyBytes(formBody(1 << 20, 300));
        // One transaction for all these inserts, so SQLite commits once instead of after each of
        // the more than 800 path rows.
        db.transaction([&] {
            for (int i = 0; i < kDrafts; ++i) {
                const qint64 id = db.insert(QStringLiteral("INSERT INTO XZ文件记录 (文件类型, 文件标题, 模板类型, 文件内容, 流转类型, 审批文件, 部门, 岗位, 拟稿人, 是否发送)"
                                                           " VALUES ('XZ01', '草稿', 'HTML', ?, '多级', 1, '1001', 'P0', '2001', 0)"),
                                            {body}, QStringLiteral("UniqueID"));
                drafts << id;
                // Steps 1 to 20 go to posts P1 to P20; the remainder by 30 does not wrap here. In
                // the 50 opinions below it does: opinion 30 is on P0 and opinion 31 on P1 again.
                for (int s = 1; s <= 20; ++s)
                    db.exec(QStringLiteral("INSERT INTO XZ文件流转路径 (文件ID, 部门, 岗位, 顺序, 是否主送) VALUES (?, '1001', ?, ?, 1)"),
                            {id, QStringLiteral("P%1").arg(s % 30), s});
            }
            fifty = db.insert(QStringLiteral("INSERT INTO XZ文件记录 (编号, 文件标题, 模板类型, 流转类型, 审批文件, 部门, 拟稿人, 是否发送, 发送日期, 是否结束, 结束日期, 是否同意)"
                                             " VALUES ('F50', '五十意见', 'HTML', '多级', 1, '1001', '2001', 1, ?, 1, ?, 1)"),
                              {kSent, kSent}, QStringLiteral("UniqueID"));
            for (int i = 1; i <= 50; ++i)
                db.exec(QStringLiteral("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 是否主送, 送达时间, 回复日期, 是否同意, 回复内容)"
                                       " VALUES (?, '1001', ?, ?, 1, ?, ?, 1, ?)"),
                        {fifty, QStringLiteral("P%1").arg(i % 30), i, kSent, kSent, QStringLiteral("第%1条意见：同意，请按规定办理。").arg(i)});
        });
        SettleWorld(db);
    }
};

World &world()
{
    // Built on the first call, which each benchmark makes before its timed loop, and then shared,
    // so rows written by one benchmark are still there for the next.
    static World w;
    return w;
}

void BM_SendDraft20Steps1MB(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state)) {
        // Ends the run with an error instead of indexing past the last draft.
        if (w.nextDraft >= w.drafts.size()) {
            state.SkipWithError("no drafts left");
            break;
        }
        const auto r = SendDraftFromDesk(w.db, w.drafts[w.nextDraft++]);
        if (!r.sent)
            state.SkipWithError("not sent");
    }
}

void freeze(benchmark::State &state, int bytes, int fields)
{
    const QString html = formBody(bytes, fields);
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(documents::FreezeFormFields(documents::FillBodyPlaceholders(html, {})));
    // Throughput counts the UTF-8 bytes of the body as built, not the requested size or the
    // QString length.
    state.SetBytesProcessed(state.iterations() * html.toUtf8().size());
    state.counters["fields"] = fields;
}
void BM_FreezeBody1MB5000Fields(benchmark::State &s) { freeze(s, 1 << 20, 5000); }
// Five times the size with five times the fields keeps about 209 bytes a field, so the two
// freezing figures differ in size and not in density.
void BM_FreezeBody5MB(benchmark::State &s) { freeze(s, 5 << 20, 25000); }

void BM_ApprovalResultPage50(benchmark::State &state)
{
    World &w = world();
    platform::FlexGrid grid;
    const RouteViewer viewer{{QStringLiteral("P1")}, QStringLiteral("2001"), QStringLiteral("P1")};
    // The 50-opinion row is inserted without a body, so the page gets this one, built outside the
    // timing.
    const QString body = formBody(64 << 10, 20);
    for (auto _ : Runs(state)) {
        // The grid is filled first because OpinionLines reads the opinions back from it; the same
        // grid is refilled on each iteration.
        FillReviewStatusGrid(&grid, ReviewStatusRows(w.db, w.fifty, ReviewGrid::ReadOnly, viewer, false), false);
        const QString status = ApprovalStatusText(w.db, w.fifty);
        benchmark::DoNotOptimize(BuildResultPage(body, OpinionLines(&grid), PrintMode::ReadOnly, status));
    }
    state.counters["rows"] = grid.Rows() - 1;
}

void BM_CabinetTitleSearch(benchmark::State &state)
{
    World &w = world();
    documents::DocumentQueryCondition c;
    c.titleContains = kSearch;
    qsizetype hits = 0;
    for (auto _ : Runs(state)) {
        // The time covers fetching every match, about 333 titles at full scale before the scope is
        // applied, although only the first 15 rows are used afterwards.
        const auto rows = documents::desk::QueryDocuments(w.db, documents::QueryScope::Cabinet, w.scope, c);
        hits = rows.size();
        benchmark::DoNotOptimize(rows.mid(0, 15));
    }
    state.counters["hits"] = double(hits);
}

// The search's own statement, run bare: its rows read by position through
// the same driver, nothing kept.
void BM_CabinetTitleSearch_Raw(benchmark::State &state)
{
    World &w = world();
    documents::DocumentQueryCondition c;
    c.titleContains = kSearch;
    // Built once before the loop, so the bare figure leaves out making the SQL. Scope and
    // condition equal those of BM_CabinetTitleSearch, which makes the two hit counts comparable.
    const documents::desk::ListStatement st = documents::desk::QueryStatement(w.db.engine(), documents::QueryScope::Cabinet, w.scope, c);
    int hits = 0;
    for (auto _ : Runs(state))
        hits = BareRead(w.db, st.sql, st.values);
    state.counters["hits"] = double(hits);
}

void BM_StoreRevisionCopy20MB(benchmark::State &state)
{
    World &w = world();
    const QString folder = QDir(w.base.dir()).filePath(QStringLiteral("Temp"));
    QDir().mkpath(folder);
    // The row starts with a one-byte content. Its title and extension together give the name of
    // the file written below, and the grid shows that name without the prefix; change them
    // together.
    const qint64 copy = w.db.insert(QStringLiteral("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名, 附件内容) VALUES (?, '修订_大文件', 'docx', ?)"),
                                    {w.fifty, QByteArray("x")}, QStringLiteral("UniqueID"));
    QByteArray bytes(20 << 20, '\0');
    // 131 is odd, so every 256 bytes run through all 256 values (0, 131, 6, 137 and so on) and the
    // content is not one repeated byte.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131) & 0xFF);
    QFile f(QDir(folder).filePath(QStringLiteral("修订_大文件.docx")));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    // Closed before the loop so that all 20 MB have left the buffer before the file is read.
    f.close();
    platform::FlexGrid grid;
    grid.setRows(1);
    grid.setCols(5);
    grid.setTextMatrix(0, 0, QStringLiteral("大文件.docx"));
    grid.setTextMatrix(0, 4, QString::number(copy));
    for (auto _ : Runs(state)) {
        // Set again on each iteration, so every call starts from the same row mark whatever the
        // call before left there.
        grid.setRowData(0, 1);
        if (StoreRevisionCopies(w.db, &grid, folder) != 1)
            state.SkipWithError("not stored");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

// Fixed, because the library would otherwise choose its own count and could use up the drafts.
BENCHMARK(BM_SendDraft20Steps1MB)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreezeBody1MB5000Fields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreezeBody5MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApprovalResultPage50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CabinetTitleSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CabinetTitleSearch_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreRevisionCopy20MB)->Iterations(5)->Unit(benchmark::kMillisecond);

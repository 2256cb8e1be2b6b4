// The drafting road at scale: 100,000 documents (30,000 under one number
// prefix), 300,000 attachments, 400 kinds. Numbering and saving a new 200 KB
// RTF draft with 10 steps; listing a draft's 20 attachments; filling and
// freezing a 1 MB and a 5 MB HTML body; restoring placeholders; sending a
// 50-step draft with a 1 MB HTML body; opening the drafting window (and,
// apart, the web engine's first start). Each beside the raw query it rests on
// where there is one.
//
// Sending the 50-step draft with a 1 MB HTML body (Test build, shared 8-core
// machine under load, ±20 %): SQLite 161 ms; PostgreSQL 398 ms while the SQL
// driver wrote the bound body into the statement text, 297 ms since values
// of over 64 KiB travel apart from it through libpq (saving a new 200 KB RTF
// draft: 37 → 16 ms). About 150 ms of either engine's figure is the
// program's own work on the body (filling, freezing, encoding).
#include "bench_database.h"
#include "bench_quiet.h"
#include "cold_cache.h"

#include "documents/core/freezing.h"
#include "documents/core/schema.h"
#include "documents/drafting/drafting_attachments.h"
#include "documents/drafting/drafting_body.h"
#include "documents/drafting/drafting_kinds.h"
#include "documents/drafting/drafting_open.h"
#include "documents/drafting/drafting_save.h"
#include "documents/drafting/drafting_send.h"
#include "documents/drafting/ui/drafting_window.h"

#include "common/db.h"
#include "common/schema.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/richtextbox.h"
#include "user_waits.h"

#include <QDir>
#include <QTreeWidgetItemIterator>
#include <benchmark/benchmark.h>

using namespace documents::drafting;

namespace {

bool g_ready = false;
qint64 g_draftWithAttachments = 0;

void exec(const db::Db &db, const QString &sql) { db.exec(sql); }

bool Ready()
{
    static BenchDatabase database(QStringLiteral("drafting"));
    if (g_ready || !database.ok())
        return g_ready;
    const db::Db db = db::main();
    common::CreateOrgTables(db);
    documents::CreateDocumentTables(db);
    const QString n = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
    db.transaction([&] {
        exec(db, n.arg(300) + QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 简称, 显示协调位置) SELECT 'D' || CAST(i AS VARCHAR(10)), '部门' || CAST(i AS VARCHAR(10)), '简' || CAST(i AS VARCHAR(10)), i FROM n"));
        exec(db, n.arg(300) + QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 部门主管) SELECT 'P' || CAST(i AS VARCHAR(10)), '岗位' || CAST(i AS VARCHAR(10)), 'D' || CAST(i AS VARCHAR(10)), 'E' || CAST(i AS VARCHAR(10)), 1 FROM n"));
        exec(db, n.arg(300) + QStringLiteral("INSERT INTO 员工档案 (工号, 姓名, 英文名) SELECT 'E' || CAST(i AS VARCHAR(10)), '员工' || CAST(i AS VARCHAR(10)), 'Emp' FROM n"));
        exec(db, n.arg(20) + QStringLiteral("INSERT INTO XZ文件类型 (类型编号, 类型名称) SELECT 'T' || CAST(i AS VARCHAR(10)), '文件类型' || CAST(i AS VARCHAR(10)) FROM n"));
        exec(db, n.arg(400) + QStringLiteral("INSERT INTO XZ文件名称 (文件编号, 文件名称, 文件类型, 流程类型, 公用) SELECT 'K' || CAST(i AS VARCHAR(10)), '类' || CAST(i AS VARCHAR(10)), 'T' || CAST(i % 20 + 1 AS VARCHAR(10)), '单级', 1 FROM n"));
        exec(db, n.arg(400) + QStringLiteral("INSERT INTO 编码规则 (编号, 文头, 是否含年, 流水号位数) SELECT 'K' || CAST(i AS VARCHAR(10)), 'K' || CAST(i AS VARCHAR(10)), 1, 4 FROM n"));
        exec(db, n.arg(5) + QStringLiteral("INSERT INTO XZ紧急程度 (紧急程度, 时限, 序) SELECT '等级' || CAST(i AS VARCHAR(10)), i, i FROM n"));
        exec(db, n.arg(10) + QStringLiteral("INSERT INTO XZ印章设置 (编号, 名称) SELECT 'S' || CAST(i AS VARCHAR(10)), '印章' || CAST(i AS VARCHAR(10)) FROM n"));
        exec(db, n.arg(3) + QStringLiteral("INSERT INTO 岗位员工new (岗位代号, 员工代号) SELECT 'P' || CAST(i AS VARCHAR(10)), 'E1' FROM n"));
        exec(db, n.arg(30000) + QStringLiteral("INSERT INTO XZ文件记录 (编号, 文头, 流水号, 发送日期) SELECT 'TB-' || CAST(100000 + i AS VARCHAR(10)), 'TB', i, NULL FROM n"));
        exec(db, n.arg(70000) + QStringLiteral("INSERT INTO XZ文件记录 (编号, 文头, 流水号, 拟稿人) SELECT 'OT' || CAST(i % 50 AS VARCHAR(10)) || '-' || CAST(i AS VARCHAR(10)), 'OT' || CAST(i % 50 AS VARCHAR(10)), i / 50 + 1, 'E1' FROM n"));
        exec(db, n.arg(300000) + QStringLiteral("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名, 附件内容) SELECT i / 3 + 1, '附件', 'txt', NULL FROM n"));
    });
    // Serial numbers of the 30,000 are 1..30000: align the numbers with them.
    db.exec(QStringLiteral("UPDATE XZ文件记录 SET 编号 = 'TB-' || CAST(流水号 AS VARCHAR(10)) WHERE 文头 = 'TB'"));
    g_draftWithAttachments = db.insert(QStringLiteral("INSERT INTO XZ文件记录 (编号, 文头, 流水号) VALUES ('ATT-1', 'ATT', 1)"), {}, QStringLiteral("UniqueID"));
    for (int i = 0; i < 20; ++i)
        db.exec(QStringLiteral("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名, 附件内容) VALUES (?, ?, 'doc', ?)"),
                {g_draftWithAttachments, QStringLiteral("附件%1").arg(i), QByteArray(200 * 1024, 'x')});
    SessionEmployeeNo = QStringLiteral("E1");
    SessionEmployeeName = QStringLiteral("员工1");
    SessionDeptNo = QStringLiteral("D1");
    // Every box the window raises answered with its default button.
    static QuietDialogs quiet;
    ui::setDialogs(&quiet);
    g_ready = true;
    return g_ready;
}

QList<PathStep> steps(int n)
{
    QList<PathStep> out;
    for (int i = 1; i <= n; ++i) {
        PathStep s;
        s.部门 = QStringLiteral("D%1").arg(i);
        s.岗位 = QStringLiteral("P%1").arg(i);
        s.顺序 = QString::number(i);
        s.是否主送 = 1;
        out << s;
    }
    return out;
}

// An HTML body of about `bytes` characters holding `fields` form fields.
QString htmlBody(qsizetype bytes, int fields)
{
    QString body = QStringLiteral("<html><body><h1>《标题》</h1><p>《拟稿人》 《拟稿日期》 《编号自动生成》</p>");
    const QString filler = QString(200, QChar(u'文'));
    int made = 0;
    while (body.size() < bytes) {
        if (made < fields) {
            switch (made % 3) {
            case 0: body += QStringLiteral("<p><INPUT style=\"WIDTH: 80px\" value=\"张三%1\"></p>").arg(made); break;
            case 1: body += QStringLiteral("<TEXTAREA style=\"FONT-SIZE: 12pt\">第一行 %1\r\n第二行</TEXTAREA>").arg(made); break;
            default: body += QStringLiteral("<SELECT name=s%1> <OPTION>甲</OPTION> <OPTION selected>乙</OPTION></SELECT>").arg(made); break;
            }
            ++made;
        }
        body += QStringLiteral("<p>") + filler + QStringLiteral("</p>");
    }
    return body + QStringLiteral("</body></html>");
}

DraftInput newDraft(const QString &body, const QString &kind, int stepCount)
{
    DraftInput in;
    in.kindChosen = true;
    in.kind.文头 = kind;
    in.kind.文件编号 = QStringLiteral("K1");
    in.kind.流水号位数 = 3;
    in.title = QStringLiteral("性能测试文件");
    in.deptCode = QStringLiteral("D1");
    in.postCode = QStringLiteral("P1");
    in.urgency = QStringLiteral("普通");
    in.bodyKind = QStringLiteral("RTF");
    in.body = [body](const QString &) { return body; };
    in.path = steps(stepCount);
    in.pathSet = true;
    in.singleStage = true;
    return in;
}

void BM_NumberAndSaveNewRtfDraft(benchmark::State &state)
{
    if (!Ready())
        return state.SkipWithError("no database");
    const DraftInput in = newDraft(QString(100 * 1024, QChar(u'字')), QStringLiteral("TB"), 10); // 200 KB as UTF-16
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(SaveDraft(db::main(), in));
    // The run's drafts go again, so that every run numbers above the same
    // 30,000 and the serials stay inside their column however often it runs.
    db::main().exec(QStringLiteral("DELETE FROM XZ文件记录 WHERE 文头 = 'TB' AND 流水号 > 30000"));
}
BENCHMARK(BM_NumberAndSaveNewRtfDraft)->Unit(benchmark::kMillisecond);

void BM_RawLowestFreeSerialQuery(benchmark::State &state)
{
    if (!Ready())
        return state.SkipWithError("no database");
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(db::main().scalar(
            QStringLiteral("SELECT MIN(a.s) FROM (SELECT 0 AS s UNION ALL SELECT 流水号 AS s FROM XZ文件记录 WHERE 文头 = 'TB' AND 编号 LIKE 'TB-%')"
                           " a WHERE NOT EXISTS (SELECT 1 FROM XZ文件记录 b WHERE b.文头 = 'TB' AND b.编号 LIKE 'TB-%' AND b.流水号 = a.s + 1)")));
}
BENCHMARK(BM_RawLowestFreeSerialQuery)->Unit(benchmark::kMillisecond);

void BM_ListTwentyAttachments(benchmark::State &state)
{
    if (!Ready())
        return state.SkipWithError("no database");
    const QString work = QDir::temp().filePath(QStringLiteral("bench_drafting_work"));
    QDir().mkpath(work);
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(ListAttachments(db::main(), g_draftWithAttachments, true, work));
}
BENCHMARK(BM_ListTwentyAttachments)->Unit(benchmark::kMillisecond);

void BM_FillAndFreezeHtml(benchmark::State &state)
{
    const QString body = htmlBody(state.range(0) * 1024 * 1024, int(state.range(0)) * 2000);
    documents::BodyPlaceholderValues v;
    v.title = QStringLiteral("标题");
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(documents::FreezeFormFields(documents::FillBodyPlaceholders(body, v)));
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_FillAndFreezeHtml)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_RestorePlaceholders(benchmark::State &state)
{
    if (!Ready())
        return state.SkipWithError("no database");
    const QString body = htmlBody(state.range(0) * 1024 * 1024, 0);
    RestoreInput r;
    r.title = QStringLiteral("标题");
    r.drafterName = QStringLiteral("员工1");
    r.postCode = QStringLiteral("P1");
    r.documentId = g_draftWithAttachments;
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(RestorePlaceholders(db::main(), body, r));
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_RestorePlaceholders)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_SendFiftyStepHtmlDraft(benchmark::State &state)
{
    if (!Ready())
        return state.SkipWithError("no database");
    DraftInput in = newDraft(htmlBody(1024 * 1024, 2000), QStringLiteral("SEND"), 50);
    in.bodyKind = QStringLiteral("HTML");
    for (auto _ : Runs(state)) {
        state.PauseTiming();
        const SaveResult saved = SaveDraft(db::main(), in);
        SendInput send{saved.documentId, true, false, QString(), true, in.path, {}};
        send.savedBody = saved.body; // as the window sends right after its save
        state.ResumeTiming();
        SendSavedDraft(db::main(), send);
    }
}
BENCHMARK(BM_SendFiftyStepHtmlDraft)->Unit(benchmark::kMillisecond)->Iterations(10);

// Opening the drafting window: kind tree of 400 kinds, departments and
// posts of the user, urgencies, seals, an empty RTF body. The web engine is
// not started (no HTML body is shown).
void BM_OpenDraftingWindow(benchmark::State &state)
{
    if (!Ready())
        return state.SkipWithError("no database");
    for (auto _ : Runs(state)) {
        gui::frmXZ文件草稿箱New w;
        benchmark::DoNotOptimize(w.TreeView2->topLevelItemCount());
    }
}
BENCHMARK(BM_OpenDraftingWindow)->Unit(benchmark::kMillisecond);

// The start-up's queries without the window.
void BM_RawStartUpQueries(benchmark::State &state)
{
    if (!Ready())
        return state.SkipWithError("no database");
    const db::Db db = db::main();
    for (auto _ : Runs(state)) {
        benchmark::DoNotOptimize(LoadKindTree(db, SessionDeptNo));
        benchmark::DoNotOptimize(UserDepartments(db, SessionEmployeeNo));
        benchmark::DoNotOptimize(UserPostsIn(db, SessionEmployeeNo, SessionDeptNo));
        benchmark::DoNotOptimize(UrgencyLevels(db));
        benchmark::DoNotOptimize(SealsInUse(db));
    }
}
BENCHMARK(BM_RawStartUpQueries)->Unit(benchmark::kMillisecond);

// The web engine's first start, once per process: the first HTML body shown.
// Run as root it needs QTWEBENGINE_DISABLE_SANDBOX=1 and
// QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu".
void BM_FirstWebBodyStart(benchmark::State &state)
{
    if (!Ready())
        return state.SkipWithError("no database");
    gui::frmXZ文件草稿箱New w;
    for (auto _ : Runs(state))
        w.showHtmlBody(QStringLiteral("bench.Html"), QStringLiteral("<html><body><p>正文</p></body></html>"));
}
BENCHMARK(BM_FirstWebBodyStart)->Unit(benchmark::kMillisecond)->Iterations(1);


// ---- What the user waits for (see user_waits.h) ------------------------------
// A new draft in the drafting window as the user leaves it before 保存草稿:
// kind K1 chosen (its default path to the department's head), a title, a
// due date and a body of about 20 KB typed.
void fillNewDraft(gui::frmXZ文件草稿箱New &w)
{
    for (QTreeWidgetItemIterator it(w.TreeView2); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() >= 0 && (*it)->data(0, Qt::UserRole + 1).toString() == QStringLiteral("K1")) {
            w.TreeView2->setCurrentItem(*it);
            w.选择文件类型(*it);
            break;
        }
    w.Text2[0]->setText(QStringLiteral("关于物业服务质量检查的通知"));
    w.Text2[5]->setText(common::ServerDateTime(db::main()).date().addDays(7).toString(QStringLiteral("yyyy-MM-dd")));
    w.Text3->setText(QStringLiteral("各服务中心：现就本月服务质量检查安排通知如下。\n").repeated(400));
}

// 保存草稿 clicked on a new draft (a fresh window each time, filled
// untimed): timed from the click, the missing-path question answered, to
// the draft numbered and written and the window drawn.
void BM_WaitDraftSave(benchmark::State &state)
{
    if (!Ready())
        return state.SkipWithError("no database");
    for (auto _ : Runs(state)) {
        state.PauseTiming();
        auto *w = new gui::frmXZ文件草稿箱New;
        w->resize(1200, 800);
        w->show();
        fillNewDraft(*w);
        WaitsSettleAndPaint(w);
        state.ResumeTiming();
        w->Label4[1]->onClick();
        WaitsSettleAndPaint(w);
        state.PauseTiming();
        const bool saved = w->currentDocumentId != 0;
        delete w;
        state.ResumeTiming();
        if (!saved) {
            state.SkipWithError("not saved");
            break;
        }
    }
}
BENCHMARK(BM_WaitDraftSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// What the click runs: the server's clock and the save of the same input.
void BM_WaitDraftSave_Raw(benchmark::State &state)
{
    if (!Ready())
        return state.SkipWithError("no database");
    const DraftInput in = [] {
        gui::frmXZ文件草稿箱New w;
        fillNewDraft(w);
        DraftInput d = w.draftInput();
        // The body as the window hands it over, kept past the window.
        const QString body = d.body(QString());
        d.body = [body](const QString &) { return body; };
        return d;
    }();
    const db::Db db = db::main();
    for (auto _ : Runs(state)) {
        benchmark::DoNotOptimize(common::ServerDateTime(db));
        benchmark::DoNotOptimize(SaveDraft(db, in));
    }
}
BENCHMARK(BM_WaitDraftSave_Raw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

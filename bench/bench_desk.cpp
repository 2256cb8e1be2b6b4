// The office desk on a large database: 100,000 documents, about 600,000
// routing rows and 150,000 attachments (TAVRIN_BENCH_SCALE scales them down).
// The user holds three posts and acts for a fourth by delegation: 500 rows on
// the desk, 3,000 sent documents (800 in flow), 5,000 answered rows. A second
// user's cabinet holds 20,000 answered rows.
//
// Every list is measured three ways: its statement run raw (rows read, no
// records made), the loader that fills the records, and the window's refresh
// (records, counter, pager, first page drawn). Besides: the first activation
// (every list), a page turn, the cabinet query, and the opening of a document
// whose 1 MB HTML body carries 20 pictures. What the user waits for
// (BM_Wait…): the desk opened from the menu, a document opened until its
// body's first frame is drawn, the reviewed list refreshed, each drawn.
// SQLite by default; PostgreSQL when TAVRIN_BENCH_PG_PORT names a server.
// Offscreen by default; on an X display (QT_QPA_PLATFORM=xcb, e.g. under
// xvfb-run -a) the pages are drawn as on a user's screen.
#include "bench_database.h"
#include "bench_quiet.h"
#include "cold_cache.h"

#include "app/fullschema.h"
#include "common/db.h"
#include "common/dialect.h"
#include "common/lookups.h"
#include "common/session.h"
#include "documents/core/body.h"
#include "documents/core/desk_actions.h"
#include "documents/desk/desk_lists.h"
#include "documents/desk/desk_pages.h"
#include "documents/desk/desk_screens.h"
#include "documents/desk/desk_window.h"
#include "documents/routing/routing_desk.h"
#include "platform/ui.h"
#include "platform/web/webbodyview.h"
#include "user_waits.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace documents;
using namespace documents::desk;

QString u(const char *s) { return QString::fromUtf8(s); }

const QDateTime kSent(QDate(2025, 3, 1), QTime(8, 0));
const QDateTime kAnswered(QDate(2025, 3, 2), QTime(9, 0));

struct World {
    QTemporaryDir programFolder;
    BenchDatabase base{QStringLiteral("desk")};
    db::Db db = db::main();
    QuietDialogs silent;
    qint64 bigDocument = 0;
    int docs = 0, sent = 0, inFlow = 0, deskRows = 0, answered = 0, cabinet = 0;
    DeskScope user{{QStringLiteral("M1"), QStringLiteral("M2"), QStringLiteral("M3"), QStringLiteral("M4")},
                   QStringLiteral("9001")};
    DeskScope cabinetUser{{QStringLiteral("Q1")}, QStringLiteral("9002")};

    QString ts() const
    {
        return db.engine() == db::Engine::PostgreSQL ? QStringLiteral("CAST(? AS TIMESTAMP)") : QStringLiteral("?");
    }

    World()
    {
        qputenv("TAVRIN_DATA_DIR", programFolder.path().toLocal8Bit());
        // The document view's browser runs unsandboxed and without a GPU here.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        // Its pages composed as the program's main window has them composed:
        // by Qt Quick's software adaptation, unless chosen otherwise.
        if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
            qputenv("QT_QUICK_BACKEND", "software");
        ui::setDialogs(&silent);
        app::CreateFullSchema(db);
        const double s = BenchScale();
        docs = int(100000 * s);
        sent = qMax(10, int(3000 * s));
        inFlow = qMax(3, int(800 * s));
        deskRows = qMax(10, int(500 * s));
        answered = qMax(10, int(5000 * s));
        cabinet = qMax(10, int(20000 * s));
        buildOrganisation();
        buildDocuments();
        buildBigDocument();
        SettleWorld(db);
    }

    void buildOrganisation()
    {
        db.transaction([&] {
            db.exec(u("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('1001', '办公室'), ('1002', '品质部')"));
            db.exec(u("INSERT INTO 员工档案 (工号, 姓名) VALUES ('9001', '张三'), ('9002', '李四')"));
            for (int i = 1; i <= 3; ++i)
                db.exec(u("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES (?, ?, '1001', '9001')"),
                        {QStringLiteral("M%1").arg(i), u("主管岗") + QString::number(i)});
            db.exec(u("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES ('M4', '代理岗', '1002', NULL)"));
            db.exec(u("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES ('Q1', '档案岗', '1002', '9002')"));
            db.exec(u("INSERT INTO 权限委托设置 (岗位, 受委托岗位, 委托类型, 委托开始日期, 委托结束日期) VALUES ('M4', 'M1', 'Tavrin', ?, ?)"),
                    {QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QDateTime(QDate(2100, 1, 1), QTime(0, 0))});
            for (int i = 0; i < 40; ++i) {
                db.exec(u("INSERT INTO 员工档案 (工号, 姓名) VALUES (?, ?)"), {QStringLiteral("E%1").arg(i), u("员工") + QString::number(i)});
                db.exec(u("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES (?, ?, ?, ?)"),
                        {QStringLiteral("O%1").arg(i), u("岗位") + QString::number(i), i % 2 ? u("1001") : u("1002"),
                         QStringLiteral("E%1").arg(i)});
            }
            for (int i = 0; i < 5; ++i)
                db.exec(u("INSERT INTO XZ文件名称 (文件编号, 文件名称, 文件类型) VALUES (?, ?, 'XZ')"),
                        {QStringLiteral("XZ0%1").arg(i), u("文件类别") + QString::number(i)});
        });
    }

    void buildDocuments()
    {
        const QString series = QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) ");
        const int deskEnd = sent + deskRows, answeredEnd = deskEnd + answered, cabinetEnd = answeredEnd + cabinet;
        db.transaction([&] {
            // Documents 1 … sent are the user's; the next ones reach the
            // desk, then the ones the user answered, then the cabinet
            // user's; the rest are the others'.
            QString documents = series.arg(docs) + u(
                "INSERT INTO XZ文件记录 (编号, 文件类型, 文件标题, 模板类型, 流转类型, 审批文件, 是否通知, 是否公告, 部门, 岗位, 拟稿人,"
                " 拟稿日期, 是否发送, 发送日期, 是否结束, 查阅日期)"
                " SELECT 'B' || n, 'XZ0' || (n % 5), '关于物业服务事项的请示' || n, 'HTML', '多级',"
                " CASE WHEN n % 2 = 0 THEN 1 ELSE 0 END,"
                " CASE WHEN n > %SENT AND n <= %DESK AND n % 10 = 0 THEN 1 ELSE 0 END,"
                " CASE WHEN n > %SENT AND n <= %DESK AND n % 10 = 1 THEN 1 ELSE 0 END,"
                " CASE WHEN n % 2 = 0 THEN '1001' ELSE '1002' END,"
                " CASE WHEN n <= %SENT THEN 'M' || (1 + n % 3) ELSE 'O' || (n % 40) END,"
                " CASE WHEN n <= %SENT THEN '9001' ELSE 'E' || (n % 40) END,"
                " ") + ts() + u(", 1, ") + ts() + u(", CASE WHEN n <= %FLOW THEN 0 ELSE 1 END,"
                " CASE WHEN n <= %SENT AND n % 10 = 0 THEN NULL ELSE ") + ts() + u(" END FROM s");
            documents.replace(u("%SENT"), QString::number(sent))
                .replace(u("%DESK"), QString::number(deskEnd))
                .replace(u("%FLOW"), QString::number(inFlow));
            db.exec(documents, {kSent, kSent, kAnswered});
            const qint64 first = db.scalar(u("SELECT MIN(UniqueID) FROM XZ文件记录")).toLongLong();
            const QString n = QStringLiteral("(d.UniqueID - %1 + 1)").arg(first);
            // Six answered routing rows per document at the others' posts,
            // each by the post's holder (an answer names who gave it).
            db.exec(u("WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 6) "
                      "INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 是否主送, 送达时间, 回复日期, 是否同意, 回复内容, 查阅人)"
                      " SELECT d.UniqueID, '1001', 'O' || ((d.UniqueID + k.n) % 40), k.n, 1, ") + ts() + u(", ") + ts()
                        + u(", 1, '同意', 'E' || ((d.UniqueID + k.n) % 40) FROM XZ文件记录 d CROSS JOIN k"),
                    {kSent, kAnswered});
            // The user's documents in flow: a pending main step elsewhere.
            db.exec(u("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 是否主送, 送达时间)"
                      " SELECT d.UniqueID, '1001', 'O' || (d.UniqueID % 40), 7, 1, ") + ts()
                        + u(" FROM XZ文件记录 d WHERE ") + n + u(" <= ?"),
                    {kSent, inFlow});
            // The desk: pending rows at the user's four posts.
            db.exec(u("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 是否主送, 附加顺序, 送达时间)"
                      " SELECT d.UniqueID, '1001', 'M' || (1 + d.UniqueID % 4), 7, CASE WHEN d.UniqueID % 3 = 0 THEN 0 ELSE 1 END,"
                      " 0, ") + ts() + u(" FROM XZ文件记录 d WHERE ") + n + u(" > ? AND ") + n + u(" <= ?"),
                    {kSent, sent, deskEnd});
            // The user's answers; the first fifty asked to look back.
            db.exec(u("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 是否主送, 送达时间, 回复日期, 回复内容, 查阅人, 要求回看日期)"
                      " SELECT d.UniqueID, '1001', 'M' || (1 + d.UniqueID % 4), 7, 1, ") + ts() + u(", ") + ts()
                        + u(", '同意', '9001', CASE WHEN ") + n + u(" <= ? THEN ") + ts() + u(" ELSE NULL END"
                      " FROM XZ文件记录 d WHERE ") + n + u(" > ? AND ") + n + u(" <= ?"),
                    {kSent, kAnswered, deskEnd + 50, kAnswered, deskEnd, answeredEnd});
            // The cabinet user's answers.
            db.exec(u("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 是否主送, 送达时间, 回复日期, 回复内容, 查阅人)"
                      " SELECT d.UniqueID, '1002', 'Q1', 7, 1, ") + ts() + u(", ") + ts()
                        + u(", '已阅', '9002' FROM XZ文件记录 d WHERE ") + n + u(" > ? AND ") + n + u(" <= ?"),
                    {kSent, kAnswered, answeredEnd, cabinetEnd});
            // About one and a half attachments per document.
            db.exec(u("WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 3) "
                      "INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名)"
                      " SELECT d.UniqueID, '附件' || k.n, '.docx' FROM XZ文件记录 d CROSS JOIN k WHERE (d.UniqueID + k.n) % 2 = 0"));
            // Twenty drafts of the user.
            for (int i = 0; i < 20; ++i)
                db.exec(u("INSERT INTO XZ文件记录 (文件类型, 文件标题, 模板类型, 部门, 岗位, 拟稿人, 拟稿日期) VALUES ('XZ01', ?, 'HTML', '1001', 'M1', '9001', ?)"),
                        {u("草稿") + QString::number(i), kSent});
        });
    }

    // A document with a 1 MB HTML body and twenty pictures, pending at M1,
    // the first of the desk's approval list (its oldest row).
    void buildBigDocument()
    {
        QString html = u("<html><head><meta charset=\"utf-8\"></head><body>");
        for (int i = 0; i < 20; ++i)
            html += QStringLiteral("<p><img src=\"fileimg/p%1.png\"></p>").arg(i);
        const QString para = u("<p>各服务中心：为进一步规范物业服务工作，提高服务质量，现就有关事项通知如下。</p>");
        const qsizetype paraBytes = para.toUtf8().size();
        for (qsizetype bytes = html.toUtf8().size(); bytes < 1024 * 1024; bytes += paraBytes)
            html += para;
        html += u("</body></html>");
        db.transaction([&] {
            bigDocument = db.insert(u("INSERT INTO XZ文件记录 (编号, 文件类型, 文件标题, 模板类型, 文件内容, 流转类型, 审批文件, 部门, 岗位, 拟稿人,"
                                      " 是否发送, 发送日期) VALUES ('BIG1', 'XZ01', '大正文', 'HTML', ?, '多级', 1, '1001', 'O1', 'E1', 1, ?)"),
                                    {EncodeBody(html), kSent}, QStringLiteral("UniqueID"));
            QByteArray picture(30 * 1024, '\0');
            for (int i = 0; i < picture.size(); ++i)
                picture[i] = char(i * 31);
            for (int i = 0; i < 20; ++i)
                db.exec(u("INSERT INTO XZ文件记录图片 (FileID, ImageName, Image) VALUES (?, ?, ?)"),
                        {bigDocument, QStringLiteral("p%1.png").arg(i), picture});
            for (int i = 0; i < 3; ++i)
                db.exec(u("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名) VALUES (?, ?, '.docx')"),
                        {bigDocument, u("附件") + QString::number(i)});
            db.exec(u("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 是否主送, 送达时间) VALUES (?, '1001', 'M1', 1, 1, ?)"),
                    {bigDocument, kSent.addSecs(-3600)});
        });
    }
};

World &world()
{
    static World w;
    return w;
}

// The window of the user, first activation done.
frmXZTavrin &desk()
{
    // Not a static object: a window destroyed at exit, after the application
    // object, crashes the program once its figures are printed. The
    // benchmarks' main deletes it before the application ends.
    static frmXZTavrin *d = [] {
        world();
        SetDeskActions(routing::MakeRoutingDeskActions());
        SessionEmployeeNo = QStringLiteral("9001");
        SessionEmployeeName = u("张三");
        SessionPostNo = QStringLiteral("M1");
        SessionDeptNo = QStringLiteral("1001");
        auto w = std::make_unique<frmXZTavrin>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1280, 860);
        w->show();
        w->Form_Activate();
        return w.release();
    }();
    return *d;
}

void runRaw(benchmark::State &state, const ListStatement &st)
{
    const db::Db &db = world().db;
    int rows = 0;
    for (auto _ : Runs(state)) {
        rows = BareRead(db, st.sql, st.values);
    }
    state.counters["rows"] = rows;
}

QDate today() { return common::ServerDateTime(world().db).date(); }

// ---- The desk (four lists in one statement) ----------------------------------
// The refresh reads the server's day, then the four lists.
void BM_DeskRefresh_Raw(benchmark::State &s)
{
    const World &w = world();
    const ListStatement lists = DeskListsStatement(w.user, today());
    const QList<db::Statement> statements{{QStringLiteral("SELECT %1 AS curDate").arg(db::sql::serverNow(w.db.engine())), {}},
                                          {lists.sql, lists.values}};
    int rows = 0;
    for (auto _ : Runs(s))
        rows = BareRead(w.db, statements);
    s.counters["rows"] = rows;
}
void BM_DeskRefresh_Load(benchmark::State &s)
{
    const World &w = world();
    const QDate day = today();
    for (auto _ : Runs(s))
        benchmark::DoNotOptimize(LoadDeskLists(w.db, w.user, day));
}
void BM_DeskRefresh_Window(benchmark::State &s)
{
    frmXZTavrin &d = desk();
    for (auto _ : Runs(s))
        d.桌面刷新();
    s.counters["rows"] = d.records(DeskList::Approvals).size() + d.records(DeskList::Circulation).size()
                         + d.records(DeskList::Notices).size() + d.records(DeskList::Announcements).size();
}

// ---- The outbox (documents, then the current steps of those in flow) ------
void BM_OutboxRefresh_Raw(benchmark::State &s)
{
    const World &w = world();
    const ListStatement docs = OutboxStatement(w.db.engine(), w.user), steps = OutboxStepsStatement(w.user);
    int rows = 0;
    // Every value read by position, as the loader reads the rows.
    for (auto _ : Runs(s))
        rows = BareRead(w.db, docs.sql, docs.values) + BareRead(w.db, steps.sql, steps.values);
    s.counters["rows"] = rows;
}
void BM_OutboxRefresh_Load(benchmark::State &s)
{
    const World &w = world();
    for (auto _ : Runs(s))
        benchmark::DoNotOptimize(LoadOutbox(w.db, w.user));
}
void BM_OutboxRefresh_Window(benchmark::State &s)
{
    frmXZTavrin &d = desk();
    for (auto _ : Runs(s))
        d.发件箱刷新();
    s.counters["rows"] = d.records(DeskList::Sent).size();
}

// ---- The reviewed list -----------------------------------------------------------
void BM_ReviewedRefresh_Raw(benchmark::State &s) { runRaw(s, ReviewedStatement(world().db.engine(), world().user, today(), std::nullopt)); }
void BM_ReviewedRefresh_Load(benchmark::State &s)
{
    const World &w = world();
    const QDate day = today();
    for (auto _ : Runs(s))
        benchmark::DoNotOptimize(LoadReviewed(w.db, w.user, day, std::nullopt));
}
void BM_ReviewedRefresh_Window(benchmark::State &s)
{
    frmXZTavrin &d = desk();
    for (auto _ : Runs(s))
        d.已审阅文件刷新();
    s.counters["rows"] = d.records(DeskList::Reviewed).size();
}

// ---- Look-back and drafts (window beside loader) ----------------------------
void BM_LookBackRefresh_Load(benchmark::State &s)
{
    const World &w = world();
    for (auto _ : Runs(s))
        benchmark::DoNotOptimize(LoadLookBack(w.db, w.user));
}
void BM_LookBackRefresh_Window(benchmark::State &s)
{
    frmXZTavrin &d = desk();
    for (auto _ : Runs(s))
        d.回看文件刷新();
    s.counters["rows"] = d.records(DeskList::LookBack).size();
}
void BM_DraftsRefresh_Load(benchmark::State &s)
{
    const World &w = world();
    for (auto _ : Runs(s))
        benchmark::DoNotOptimize(LoadDrafts(w.db, w.user));
}
void BM_DraftsRefresh_Window(benchmark::State &s)
{
    frmXZTavrin &d = desk();
    for (auto _ : Runs(s))
        d.草稿箱刷新();
    s.counters["rows"] = d.records(DeskList::Drafts).size();
}

// ---- First activation: every list loaded and drawn --------------------------
void BM_FirstActivation(benchmark::State &s)
{
    frmXZTavrin &d = desk();
    for (auto _ : Runs(s)) {
        d.DeskActivated = false;
        d.Form_Activate();
    }
}

// ---- A page turn of the reviewed list (next, back to the first at the end) --
void BM_PageTurn(benchmark::State &s)
{
    frmXZTavrin &d = desk();
    const int base = 4 * int(DeskList::Reviewed);
    for (auto _ : Runs(s)) {
        const PagerState &p = d.pager(DeskList::Reviewed);
        d.Image2_Click(base + (p.page >= p.count ? 0 : 2));
    }
    s.counters["pages"] = d.pager(DeskList::Reviewed).count;
}

// ---- The cabinet query of the second user (20,000 results) -------------------
// The window runs the query, then asks which documents of its first page
// have attachments: the bare run runs both statements.
void BM_CabinetQuery_Raw(benchmark::State &s)
{
    const World &w = world();
    const ListStatement query = QueryStatement(w.db.engine(), QueryScope::Cabinet, w.cabinetUser, {});
    const DeskFileList found = QueryDocuments(w.db, QueryScope::Cabinet, w.cabinetUser, {});
    QList<qint32> firstPage;
    for (qsizetype i = 0; i < found.size() && i < PageSize(desk().gridTag(DeskList::Query)); ++i)
        firstPage << found[i].UniqueID;
    const ListStatement clips = AttachedDocumentsStatement(firstPage);
    int rows = 0;
    for (auto _ : Runs(s))
        rows = BareRead(w.db, {{query.sql, query.values}, {clips.sql, clips.values}});
    s.counters["rows"] = rows;
}
void BM_CabinetQuery_Load(benchmark::State &s)
{
    const World &w = world();
    for (auto _ : Runs(s))
        benchmark::DoNotOptimize(QueryDocuments(w.db, QueryScope::Cabinet, w.cabinetUser, {}));
}
void BM_CabinetQuery_Window(benchmark::State &s)
{
    frmXZTavrin &d = desk();
    SessionEmployeeNo = QStringLiteral("9002");
    d.初始化(); // the approver posts of the second user
    for (auto _ : Runs(s))
        d.查询文件列表(QueryScope::Cabinet, {});
    s.counters["rows"] = d.records(DeskList::Query).size();
    SessionEmployeeNo = QStringLiteral("9001");
    d.初始化();
}

// ---- Opening a document: 1 MB HTML body, 20 pictures, attachments, steps ----
void BM_OpenDocument(benchmark::State &s)
{
    frmXZTavrin &d = desk();
    for (auto _ : Runs(s))
        d.文件显示(world().bigDocument, 0, QStringLiteral("HTML"), 0, 0, u("审批"), 1);
}

// ---- What the user waits for (see user_waits.h) ------------------------------
// The desk opened from the menu: built, shown in the main window's MDI
// area, its first activation (every list) run and drawn.
void deskScreenRegistered()
{
    desk(); // the world and the session
    static const bool registered = [] {
        RegisterDeskScreens();
        return true;
    }();
    benchmark::DoNotOptimize(registered);
}

void BM_WaitDesk(benchmark::State &s)
{
    deskScreenRegistered();
    WaitsTimeOpening(s, DeskScreen);
}
// Every list the first activation reads: the outbox and its steps, the
// drafts, the server's day and the four desk lists, the look-back rows, the
// server's day and the reviewed list.
void BM_WaitDesk_Raw(benchmark::State &s)
{
    const World &w = world();
    const QDate day = today();
    const QString clock = QStringLiteral("SELECT %1 AS curDate").arg(db::sql::serverNow(w.db.engine()));
    QList<db::Statement> statements;
    for (const ListStatement &st : {OutboxStatement(w.db.engine(), w.user), OutboxStepsStatement(w.user), DraftsStatement(w.user)})
        statements.append({st.sql, st.values});
    statements.append({clock, {}});
    for (const ListStatement &st : {DeskListsStatement(w.user, day), LookBackStatement(w.user)})
        statements.append({st.sql, st.values});
    statements.append({clock, {}});
    const ListStatement reviewed = ReviewedStatement(w.db.engine(), w.user, day, std::nullopt);
    statements.append({reviewed.sql, reviewed.values});
    int rows = 0;
    for (auto _ : Runs(s))
        rows = BareRead(w.db, statements);
    s.counters["rows"] = rows;
}

// The desk the menu opened, its first activation done.
frmXZTavrin &openedDesk()
{
    deskScreenRegistered();
    QWidget *w = platform::ScreenRegistry::instance().instanceOf(DeskScreen);
    if (!w)
        w = WaitsOpen(DeskScreen);
    return *static_cast<frmXZTavrin *>(w);
}

// ---- The body's first frame ---------------------------------------------------
// The view's page is drawn by the web engine after the opening has returned:
// what the user waits for ends with the first frame of the body in the view.
// The view's frame is what it draws on the screen (grab()). An empty page is
// drawn in one colour; the body's frame is one with its text over its
// background: at least 1 % of the pixels (every fourth of every fourth row)
// of another colour than the corner's, which a frame with only the scroll
// bar, or the page drawn at the view's size before its layout, is not.
enum class Frame { Empty, Partial, Body };

Frame frameOf(const QImage &frame)
{
    if (frame.isNull())
        return Frame::Empty;
    const QRgb background = frame.pixel(0, 0);
    qint64 samples = 0, drawn = 0;
    for (int y = 0; y < frame.height(); y += 4)
        for (int x = 0; x < frame.width(); x += 4) {
            ++samples;
            drawn += frame.pixel(x, y) != background ? 1 : 0;
        }
    if (drawn == 0)
        return Frame::Empty;
    return drawn * 100 >= samples ? Frame::Body : Frame::Partial;
}

// Tells when the view or a widget inside it has painted since it was last
// asked: the web engine's frames reach the screen as paint events of its
// widgets.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *view)
    {
        view->installEventFilter(this);
        for (QWidget *w : view->findChildren<QWidget *>())
            w->installEventFilter(this);
    }
    bool painted() { return std::exchange(m_painted, false); }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    bool m_painted = true; // the frame there now is looked at first
};

// Runs the event loop, looking at each frame the view draws, until one is
// `wanted`; false when none came within timeoutMs. A frame is taken (grab())
// after each paint of the view, and every 50 ms besides: taking one paints
// the view anew on the main thread, where the web engine's own work runs as
// well, which a figure must not wait for.
bool WaitForFrame(platform::WebBodyView *view, Frame wanted, int timeoutMs = 10000)
{
    PaintWatch paints(view);
    QTimer tick; // wakes the loop when no event comes
    tick.start(2);
    const QDeadlineTimer deadline(timeoutMs);
    QElapsedTimer sinceLook;
    sinceLook.start();
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!paints.painted() && sinceLook.elapsed() < 50)
            continue;
        sinceLook.restart();
        const QImage frame = view->grab().toImage();
        paints.painted(); // the paint of the grab itself
        if (frameOf(frame) == wanted)
            return true;
    }
    return false;
}

// Shows an empty page in the view and waits until it is drawn; false when
// the view never drew it.
bool ShowEmptyPage(platform::WebBodyView *view)
{
    const QString file = QDir(world().programFolder.path()).filePath(QStringLiteral("empty.Html"));
    if (!platform::WebBodyView::writeWorkingFile(file, QStringLiteral("<html><body></body></html>")))
        return false;
    view->Navigate(file);
    return view->waitLoaded() && WaitForFrame(view, Frame::Empty);
}

// The user's double click on the document's row of the approval list: the
// document opens in the main view.
void OpenBigDocument(frmXZTavrin &d) { d.gridDoubleClick(DeskList::Approvals, 1, 3); }

// A document opened from the desk (1 MB HTML body, 20 pictures), timed from
// the double click to the first frame of its body in the view; the view
// shows an empty page before each run (untimed), as it shows the document
// before when the user opens the next. Counters: `median_ms` and
// `slowest_ms`, the median and the slowest opening of the run (each must be
// short, not only their mean); `first_ms`, the first opening in a desk,
// whose view is made then and starts the web engine (unless a figure before
// it started it; not in the figure), taken again for each desk the figure
// meets (another figure, BM_WaitDesk, closes the desk and the menu opens a
// new one); `call_ms`, the part of each run until the opening has returned
// and the window is drawn, the engine still at the page.
void BM_WaitDocument(benchmark::State &s)
{
    frmXZTavrin &d = openedDesk();
    const DeskFileList &approvals = d.records(DeskList::Approvals);
    if (approvals.isEmpty() || approvals.first().UniqueID != world().bigDocument) {
        s.SkipWithError("the document is not the first of the approval list");
        return;
    }
    QElapsedTimer clock;
    static std::optional<double> firstMs;
    if (!d.webView(DeskView::Main)) {
        // A desk whose view is not made yet: its first opening makes it.
        clock.start();
        OpenBigDocument(d);
        platform::WebBodyView *view = d.webView(DeskView::Main);
        firstMs = view && WaitForFrame(view, Frame::Body) ? std::optional<double>(double(clock.nsecsElapsed()) / 1e6)
                                                          : std::nullopt;
    }
    platform::WebBodyView *view = d.webView(DeskView::Main);
    if (!firstMs || !view) {
        s.SkipWithError("the body was never drawn");
        return;
    }
    double callMs = 0;
    std::vector<double> openings;
    for (auto _ : Runs(s)) {
        s.PauseTiming();
        const bool empty = ShowEmptyPage(view);
        s.ResumeTiming();
        if (!empty) {
            s.SkipWithError("the view never drew the empty page");
            break;
        }
        clock.restart();
        OpenBigDocument(d);
        WaitsSettleAndPaint(&d);
        callMs += double(clock.nsecsElapsed()) / 1e6;
        if (!WaitForFrame(view, Frame::Body)) {
            s.SkipWithError("the body was never drawn");
            break;
        }
        openings.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const size_t runs = openings.size();
    std::sort(openings.begin(), openings.end());
    s.counters["first_ms"] = *firstMs;
    s.counters["call_ms"] = runs ? callMs / double(runs) : 0;
    s.counters["median_ms"] = runs ? (openings[(runs - 1) / 2] + openings[runs / 2]) / 2 : 0;
    s.counters["slowest_ms"] = runs ? openings.back() : 0;
}
// The body with its department and drafter, and the pictures: the reads of
// the opening that carry its bytes (the small lists of attachments, steps
// and opinions aside).
void BM_WaitDocument_Raw(benchmark::State &s)
{
    const World &w = world();
    const QList<db::Statement> statements{
        {u("SELECT XZ文件记录.UniqueID, XZ文件记录.文件修改内容, XZ文件记录.文件内容, 职能部门new.职能部门名称, 员工档案.姓名"
           " FROM XZ文件记录 LEFT JOIN 职能部门new ON XZ文件记录.部门 = 职能部门new.职能部门编号"
           " LEFT JOIN 员工档案 ON XZ文件记录.拟稿人 = 员工档案.工号 WHERE XZ文件记录.UniqueID = ?"),
         {w.bigDocument}},
        {u("SELECT ID, ImageName, Image FROM XZ文件记录图片 WHERE FileID = ?"), {w.bigDocument}}};
    int rows = 0;
    for (auto _ : Runs(s))
        rows = BareRead(w.db, statements);
    s.counters["rows"] = rows;
}

// The reviewed list refreshed in the opened desk, drawn.
void BM_WaitReviewed(benchmark::State &s)
{
    frmXZTavrin &d = openedDesk();
    for (auto _ : Runs(s)) {
        d.已审阅文件刷新();
        WaitsSettleAndPaint(&d);
    }
    s.counters["rows"] = d.records(DeskList::Reviewed).size();
}
void BM_WaitReviewed_Raw(benchmark::State &s)
{
    const World &w = world();
    const ListStatement reviewed = ReviewedStatement(w.db.engine(), w.user, today(), std::nullopt);
    const QList<db::Statement> statements{{QStringLiteral("SELECT %1 AS curDate").arg(db::sql::serverNow(w.db.engine())), {}},
                                          {reviewed.sql, reviewed.values}};
    int rows = 0;
    for (auto _ : Runs(s))
        rows = BareRead(w.db, statements);
    s.counters["rows"] = rows;
}

BENCHMARK(BM_DeskRefresh_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeskRefresh_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeskRefresh_Window)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutboxRefresh_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutboxRefresh_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutboxRefresh_Window)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReviewedRefresh_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReviewedRefresh_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReviewedRefresh_Window)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookBackRefresh_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookBackRefresh_Window)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DraftsRefresh_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DraftsRefresh_Window)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstActivation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageTurn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CabinetQuery_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CabinetQuery_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CabinetQuery_Window)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaitDesk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WaitDesk_Raw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WaitDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WaitDocument_Raw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WaitReviewed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WaitReviewed_Raw)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

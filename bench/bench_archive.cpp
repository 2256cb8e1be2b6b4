// The document archive and company files at scale: 100,000 documents with
// 500,000 routing rows, 20,000 company files. Each list screen's figure is
// reported beside the same query run raw (the ratio of the two is the
// screen's own cost). TAVRIN_BENCH_SCALE scales the documents and files; the
// documents keep spanning the same three years, so a month's list grows with
// the scale. TAVRIN_BENCH_PG_PORT runs it on PostgreSQL.
#include "bench_database.h"
#include "bench_quiet.h"
#include "cold_cache.h"

#include "common/db.h"
#include "common/dialect.h"
#include "common/schema.h"
#include "common/session.h"
#include "documents/archive/archive.h"
#include "documents/archive/statistics.h"
#include "documents/archive/ui/archive_screens.h"
#include "documents/archive/ui/archive_windows.h"
#include "documents/archive/ui/statistics_window.h"
#include "documents/core/schema.h"
#include "documents/paths/custom_paths.h"
#include "documents/routing/routing_engine.h"
#include "files/company_files.h"
#include "files/ui/company_file_windows.h"
#include "platform/pdf/pdfview.h"

#include "platform/flexgrid.h"
#include "user_waits.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTreeWidget>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The floor of 1,000 documents holds at small scales, so a scale of 0.001 still seeds 1,000. The
// spacing below is derived from this count: 10,000 documents lie 9,000 seconds apart, and the
// floor's 1,000 lie 90,000 seconds apart, so the span stays about 1,040 days.
const int kDocs = qMax(1000, int(100000 * BenchScale()));
// The seeding gives each department three posts, hence the 60 posts and 60 employees written as
// kDepts * 3. Department codes are padded to two digits and post codes to three.
constexpr int kDepts = 20;
const int kFiles = qMax(200, int(20000 * BenchScale()));
// Seconds between two documents' sending: one every 15 minutes at full scale.
const qint64 kDocSpacing = qint64(900) * 100000 / kDocs;
// A fixed day instead of the clock: rows are dated back from it and the queries take it as their
// reference, so a run on another day lists the same rows.
const QDate kToday(2026, 6, 30);

// Inserts rows many at a time.
void insertMany(const db::Db &db, const QString &head, int columns, int count,
                const std::function<void(int, db::Params &)> &row)
{
    // Each row binds one parameter per column, so the widest insert here, 17 columns, binds 1,700
    // values in a statement. Database engines cap the parameters of one statement, which limits
    // how far this can be raised.
    const int perStatement = 100;
    QString values = QStringLiteral("(") + QStringList(columns, QStringLiteral("?")).join(u',') + QStringLiteral(")");
    for (int from = 0; from < count; from += perStatement) {
        // The last statement takes what is left: 250 rows go out as 100, 100 and 50. A count of
        // zero runs no statement at all.
        const int n = std::min(perStatement, count - from);
        db::Params params;
        // The callback gets the row's index in the whole set, not in the batch. It must append
        // exactly as many values as there are columns, in the order the head names them, or every
        // later value in the statement shifts.
        for (int i = 0; i < n; ++i)
            row(from + i, params);
        db.exec(head + QStringLiteral(" VALUES ") + QStringList(n, values).join(u','), params);
    }
}

// Builds the shared database on the first call and afterwards only returns the remembered result,
// so a failed opening makes each benchmark skip without another attempt. Benchmarks call it before
// their timed loop to keep the seeding out of the figures. Rows that one benchmark adds stay for
// those that run after it.
bool &ready()
{
    static bool ok = [] {
        static BenchDatabase database(QStringLiteral("archive"));
        if (!database.ok())
            return false;
        const db::Db db = db::main();
        // One transaction around the tables and all rows spares a commit for each of the thousands
        // of insert statements.
        db.transaction([&] {
            common::CreateOrgTables(db);
            documents::CreateDocumentTables(db);
            files::CreateCompanyFileTables(db);
            insertMany(db, QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称)"), 2, kDepts, [](int i, db::Params &p) {
                p << QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0')) << QStringLiteral("部门%1").arg(i);
            });
            insertMany(db, QStringLiteral("INSERT INTO 员工档案 (工号, 姓名)"), 2, kDepts * 3, [](int i, db::Params &p) {
                p << QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0')) << QStringLiteral("员工%1").arg(i);
            });
            // Three consecutive posts share a department, and post and employee carry the same
            // number: row 7 is post P007 in department D02, held by E007.
            insertMany(db, QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号)"), 4, kDepts * 3,
                       [](int i, db::Params &p) {
                           p << QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')) << QStringLiteral("岗位%1").arg(i)
                             << QStringLiteral("D%1").arg(i / 3, 2, 10, QLatin1Char('0'))
                             << QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0'));
                       });
            insertMany(db, QStringLiteral("INSERT INTO 岗位员工new (岗位代号, 员工代号)"), 2, kDepts * 3, [](int i, db::Params &p) {
                p << QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')) << QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0'));
            });
            db.exec(QStringLiteral("INSERT INTO XZ文件类型 (类型编号, 类型名称) VALUES ('01', '行政公文')"));
            // Forty kinds, K00 to K39, all of type 01. The documents below refer to them by i %
            // 40, so this count and that remainder must agree.
            insertMany(db, QStringLiteral("INSERT INTO XZ文件名称 (文件编号, 文件名称, 文件类型)"), 3, 40, [](int i, db::Params &p) {
                p << QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')) << QStringLiteral("种类%1").arg(i) << QStringLiteral("01");
            });
            // Encoded once and bound to every document, so seeding does not repeat the conversion.
            const QByteArray body = documents::routing::BodyBytes(QStringLiteral("{\\rtf1 正文}"));
            // Documents sent over ~three years back from today.
            insertMany(db,
                       QStringLiteral("INSERT INTO XZ文件记录 (编号, 文头, 流水号, 文件类型, 审批文件, 文件标题, 模板类型, 文件内容, 部门, 岗位,"
                                      " 拟稿人, 拟稿日期, 发送日期, 是否发送, 是否结束, 结束日期, 是否作废)"),
                       17, kDocs, [&](int i, db::Params &p) {
                           // Document 0 is the newest, sent at 18:00 on kToday, and higher indexes
                           // go back in time. At full scale document 4 is sent at 17:00, which
                           // makes 96 documents a day.
                           const QDateTime sent = QDateTime(kToday, QTime(18, 0)).addSecs(-qint64(i) * kDocSpacing);
                           const int dept = i % kDepts;
                           // Four documents in five are finished. As departments repeat every 20
                           // documents and this every 5, the unfinished ones all fall to D00, D05,
                           // D10 and D15.
                           const bool finished = i % 5 != 0;
                           // Every 200th title holds the phrase the title search looks for. The
                           // drafter is the first post of the department: department 7 gives P021
                           // and E021. An unfinished document gets a null that still carries the
                           // date-time type, so the column is bound with the same type in every
                           // row.
                           p << QStringLiteral("N%1").arg(i, 6, 10, QLatin1Char('0')) << QStringLiteral("N") << (i % 30000)
                             << QStringLiteral("K%1").arg(i % 40, 2, 10, QLatin1Char('0')) << 1
                             << (i % 200 == 0 ? QStringLiteral("关于年度预算的请示%1").arg(i) : QStringLiteral("文件%1").arg(i))
                             << QStringLiteral("RTF") << body << QStringLiteral("D%1").arg(dept, 2, 10, QLatin1Char('0'))
                             << QStringLiteral("P%1").arg(dept * 3, 3, 10, QLatin1Char('0'))
                             << QStringLiteral("E%1").arg(dept * 3, 3, 10, QLatin1Char('0')) << sent.addSecs(-3600) << sent << 1
                             << (finished ? 1 : 0)
                             << (finished ? QVariant(sent.addDays(2)) : QVariant(QMetaType(QMetaType::QDateTime))) << 0;
                       });
            insertMany(db, QStringLiteral("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 是否查阅, 回复日期, 回复内容)"), 7, kDocs * 5,
                       [](int i, db::Params &p) {
                           // Five rows to a document, with ids counted from 1: row 12 belongs to
                           // document 3. The document insert sets no id itself, so this relies on
                           // the database numbering the documents from 1 in the order they were
                           // inserted.
                           const int doc = i / 5 + 1;
                           const int step = i % 5;
                           // Successive steps go to successive posts, wrapping after 60, so the
                           // five steps of a document reach five different posts. Row 12 is
                           // document 3, step 2, hence post P005 in department D01, stored with
                           // order 3.
                           const int post = (doc + step) % (kDepts * 3);
                           p << doc << QStringLiteral("D%1").arg(post / 3, 2, 10, QLatin1Char('0'))
                             << QStringLiteral("P%1").arg(post, 3, 10, QLatin1Char('0')) << step + 1 << 1
                             << QDateTime(kToday, QTime(12, 0)).addSecs(-qint64(doc) * kDocSpacing + step * 3600) << QStringLiteral("同意");
                       });
            // Small contents keep the seeded table light; the benchmarks that need a large file
            // store their own.
            const QByteArray content(200, 'x');
            insertMany(db, QStringLiteral("INSERT INTO 公司文件信息 (编号, 文件名称, 文件类别, 摘要, 关键字, 文件级别, 上传人工号, 上传日期, 附件后缀, 文件, 文件下载)"),
                       11, kFiles, [&](int i, db::Params &p) {
                           // File levels cycle through 1, 2 and 3, so a user's level has something
                           // to separate. Uploads lie ten minutes apart whatever the scale, so
                           // unlike the documents their time span grows with the number of files.
                           p << QStringLiteral("F%1").arg(i, 6, 10, QLatin1Char('0')) << QStringLiteral("公司文件%1").arg(i)
                             << QStringLiteral("类别%1").arg(i % 4) << QStringLiteral("摘要%1").arg(i) << QVariant(QMetaType(QMetaType::QString))
                             << (1 + i % 3) << QStringLiteral("E000") << QDateTime(kToday, QTime(9, 0)).addSecs(-qint64(i) * 600)
                             << QStringLiteral("pdf") << content << (i % 2);
                       });
            // Group G has file level 2, and the next statement ties post P000 to it. The company
            // file benchmarks search as P000 and depend on both rows.
            db.exec(QStringLiteral("INSERT INTO \"Group\" (GroupID, FileLevel) VALUES ('G', 2)"));
            db.exec(QStringLiteral("INSERT INTO 岗位权限设置 (组代号, 岗位代号, 授权) VALUES ('G', 'P000', 1)"));
        });
        // Comes after the transaction, when the seeded rows are committed.
        if (db.engine() == db::Engine::PostgreSQL)
            SettleWorld(db);
        return true;
    }();
    return ok;
}

// The same rows as the screen's query, read raw into nothing.
int rawCount(const QString &sql, const db::Params &params)
{
    return BareRead(db::main(), sql, params);
}

// Uses the same kind, period and day as the raw and window versions below, so the three figures
// describe one listing. The counter shows the row count of the last pass, which lets a reader
// check that they really match.
void BM_CabinetMonthList(benchmark::State &state)
{
    if (!ready()) {
        state.SkipWithError("no database");
        return;
    }
    int rows = 0;
    for (auto _ : Runs(state))
        rows = documents::archive::CabinetList(db::main(), QStringLiteral("K"), documents::archive::Period::Month, kToday).size();
    state.counters["rows"] = rows;
}
BENCHMARK(BM_CabinetMonthList)->Unit(benchmark::kMillisecond);

void BM_CabinetMonthList_Raw(benchmark::State &state)
{
    if (!ready()) {
        state.SkipWithError("no database");
        return;
    }
    // The statement is built before the loop, so the raw figure holds only its execution and
    // reading.
    const db::Statement st = documents::archive::CabinetListStatement(QStringLiteral("K"), documents::archive::Period::Month, kToday);
    int rows = 0;
    for (auto _ : Runs(state))
        rows = rawCount(st.sql, st.params);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_CabinetMonthList_Raw)->Unit(benchmark::kMillisecond);

// The cabinet window listing the month for all documents (query and list).
void BM_CabinetMonthList_Window(benchmark::State &state)
{
    if (!ready()) {
        state.SkipWithError("no database");
        return;
    }
    // One window serves all passes; its construction is not timed, only the refresh.
    documents::archive::gui::frmXZ文件柜 w;
    w.resize(1200, 800);
    for (auto _ : Runs(state)) {
        // The events are processed inside the timing, so work the refresh leaves queued is charged
        // to the pass that caused it.
        w.文件柜刷新(QStringLiteral("K"), documents::archive::Period::Month, kToday);
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = w.ListView1->topLevelItemCount();
}
BENCHMARK(BM_CabinetMonthList_Window)->Unit(benchmark::kMillisecond);

// What the user waits for (see user_waits.h): 文件柜 opened from the menu
// (its tree of kinds read) and the month of every document listed, drawn.
void BM_WaitCabinet(benchmark::State &state)
{
    if (!ready()) {
        state.SkipWithError("no database");
        return;
    }
    // The library may call a benchmark function several times while it settles the iteration
    // count; the static keeps the screens from being registered again.
    static const bool registered = [] {
        documents::archive::RegisterArchiveScreens();
        return true;
    }();
    benchmark::DoNotOptimize(registered);
    // The cast is unchecked, so CabinetScreen must be the screen that opens this window class.
    WaitsTimeOpening(state, documents::archive::gui::CabinetScreen, [](QWidget *screen) {
        auto *w = static_cast<documents::archive::gui::frmXZ文件柜 *>(screen);
        w->文件柜刷新(QStringLiteral("K"), documents::archive::Period::Month, kToday);
    });
}
BENCHMARK(BM_WaitCabinet)->Unit(benchmark::kMillisecond)->UseRealTime();

// The month's list (the opening's small reads of the tree and the
// departments aside).
void BM_WaitCabinet_Raw(benchmark::State &state) { BM_CabinetMonthList_Raw(state); }
BENCHMARK(BM_WaitCabinet_Raw)->Unit(benchmark::kMillisecond)->UseRealTime();

// The phrase sits in every 200th seeded title: 500 documents at full scale, 5 at the smallest.
void BM_CabinetTitleSearch(benchmark::State &state)
{
    if (!ready()) {
        state.SkipWithError("no database");
        return;
    }
    documents::archive::SearchCriteria c;
    c.title = QStringLiteral("年度预算");
    int rows = 0;
    for (auto _ : Runs(state))
        rows = documents::archive::CabinetSearch(db::main(), c).size();
    state.counters["rows"] = rows;
}
BENCHMARK(BM_CabinetTitleSearch)->Unit(benchmark::kMillisecond);

// The codes must be formatted as in the seeding, two digits padded with zero, or the statistics
// find no department.
QStringList allDepts()
{
    QStringList d;
    for (int i = 0; i < kDepts; ++i)
        d << QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0'));
    return d;
}

void BM_StatisticsThreeMonths(benchmark::State &state)
{
    if (!ready()) {
        state.SkipWithError("no database");
        return;
    }
    const QStringList depts = allDepts();
    int rows = 0;
    for (auto _ : Runs(state))
        rows = documents::archive::RoutingStatistics(db::main(), depts, kToday.addMonths(-3), kToday, true).size();
    state.counters["rows"] = rows;
}
BENCHMARK(BM_StatisticsThreeMonths)->Unit(benchmark::kMillisecond);

// The SQL is built for a number of departments and the parameters from the list itself, so both
// must come from the same list. The period runs from 30 March to 30 June 2026, as in the version
// above.
void BM_StatisticsThreeMonths_Raw(benchmark::State &state)
{
    if (!ready()) {
        state.SkipWithError("no database");
        return;
    }
    const QStringList depts = allDepts();
    const QString sql = documents::archive::RoutingStatisticsSql(db::main().engine(), depts.size(), true);
    const db::Params params = documents::archive::RoutingStatisticsParams(depts, kToday.addMonths(-3), kToday);
    int rows = 0;
    for (auto _ : Runs(state))
        rows = rawCount(sql, params);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_StatisticsThreeMonths_Raw)->Unit(benchmark::kMillisecond);

// The statistics window: every department ticked, "统计" pressed (query and grid).
void BM_StatisticsThreeMonths_Window(benchmark::State &state)
{
    if (!ready()) {
        state.SkipWithError("no database");
        return;
    }
    documents::archive::gui::frmXZ文件流转统计 w;
    w.resize(1200, 800);
    // A click, unlike setChecked, also emits the clicked signal, so a handler attached to it runs
    // as it would for the user.
    w.Check1->click();
    w.DTPicker1->setDate(kToday.addMonths(-3));
    w.DTPicker2->setDate(kToday);
    w.Option1->setChecked(true);
    for (auto _ : Runs(state)) {
        w.Command1->click();
        QCoreApplication::processEvents();
    }
    // The grid's heading row is not counted.
    state.counters["rows"] = w.MSFlexGrid1->Rows() - 1;
}
BENCHMARK(BM_StatisticsThreeMonths_Window)->Unit(benchmark::kMillisecond);

void BM_ViewerLoad200KbBody30Steps(benchmark::State &state)
{
    if (!ready()) {
        state.SkipWithError("no database");
        return;
    }
    const db::Db db = db::main();
    // Static, because the function can be entered several times and each further preparation would
    // add another 25 routing rows. The larger document 7 remains in the database for whatever runs
    // later.
    static const qint64 id = [&] {
        QString rtf = QStringLiteral("{\\rtf1 ");
        // The size counts UTF-16 units, so 100,000 of them come to about 200 KB at two bytes each.
        while (rtf.size() < 100000)
            rtf += QStringLiteral("正文内容的一行，用于测量打开速度。\\par ");
        rtf += u'}';
        db.exec(QStringLiteral("UPDATE XZ文件记录 SET 文件内容 = ? WHERE UniqueID = 7"), {documents::routing::BodyBytes(rtf)});
        // Orders 10 to 34 stay clear of the seeded orders 1 to 5; together they make the 30 steps.
        for (int s = 0; s < 25; ++s)
            db.exec(QStringLiteral("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 回复日期, 回复内容) VALUES (7, 'D01', 'P003', ?, ?, '同意')"),
                    {10 + s, QDateTime(kToday, QTime(10, 0))});
        return qint64(7);
    }();
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(documents::archive::LoadViewedDocument(db, id));
}
BENCHMARK(BM_ViewerLoad200KbBody30Steps)->Unit(benchmark::kMillisecond);

void BM_CompanyFileQuery(benchmark::State &state)
{
    if (!ready()) {
        state.SkipWithError("no database");
        return;
    }
    int rows = 0;
    // The user's level is read again on every pass, so the figure covers both queries.
    for (auto _ : Runs(state))
        rows = files::SearchFiles(db::main(), files::UserFileLevel(db::main(), QStringLiteral("P000")), {}).rows.size();
    state.counters["rows"] = rows;
}
BENCHMARK(BM_CompanyFileQuery)->Unit(benchmark::kMillisecond);

// The window's statements bare: the user's file level, then the search.
void BM_CompanyFileQuery_Raw(benchmark::State &state)
{
    if (!ready()) {
        state.SkipWithError("no database");
        return;
    }
    const db::Db db = db::main();
    // The level is looked up here once, untimed, to build the search. Its statement still stands
    // in the list, so the loop reads both, as the version above does.
    const QList<db::Statement> statements{files::UserFileLevelStatement(QStringLiteral("P000")),
                                          files::SearchFilesStatement(db.engine(), files::UserFileLevel(db, QStringLiteral("P000")), {})};
    int rows = 0;
    for (auto _ : Runs(state))
        rows = BareRead(db, statements);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_CompanyFileQuery_Raw)->Unit(benchmark::kMillisecond);

// The query window's "查询" with no criteria: the search, the list filled and
// its columns widened, and the list painted once as the user then sees it.
void BM_CompanyFileQuery_Window(benchmark::State &state)
{
    if (!ready()) {
        state.SkipWithError("no database");
        return;
    }
    // Global session state, set before the window exists; it names the post whose rights the
    // seeding prepared.
    SessionPostNo = QStringLiteral("P000");
    files::gui::Frm公司文件查询 w;
    w.resize(1200, 800);
    for (auto _ : Runs(state)) {
        // The grab renders the list into a picture even though the window is never shown, which
        // brings the painting into the timing.
        w.comLook->click();
        benchmark::DoNotOptimize(w.MSFlexGrid1->grab());
    }
    state.counters["rows"] = w.MSFlexGrid1->Rows() - 1;
}
BENCHMARK(BM_CompanyFileQuery_Window)->Unit(benchmark::kMillisecond);

// Each pass stores another 50 MB in the table that the company file queries also search, and the
// rows stay there.
void BM_CompanyFileUpload50MB(benchmark::State &state)
{
    if (!ready()) {
        state.SkipWithError("no database");
        return;
    }
    // The directory and its file are deleted when this object goes out of scope, so it has to
    // outlive the loop that uploads from it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    {
        // The inner block closes the file, which flushes the written bytes before the upload reads
        // them, and frees the 50 MB buffer before timing starts.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // Bytes that do not compress, as most uploaded files (PDF, Office, pictures).
        QByteArray bytes(50 * 1024 * 1024, Qt::Uninitialized);
        // A fixed seed gives the same bytes on every run. The generator relies on unsigned
        // wrap-around, and the top byte is taken because the low bits of such a generator repeat
        // after short periods.
        quint32 seed = 2026;
        for (char &c : bytes) {
            seed = seed * 1664525u + 1013904223u;
            c = char(seed >> 24);
        }
        f.write(bytes);
    }
    static int n = 0; // a new number on every run and repetition
    for (auto _ : Runs(state)) {
        files::FileInput in{QStringLiteral("UP%1").arg(n++), QStringLiteral("大文件"), QStringLiteral("测试"), QString(), QString(),
                            QStringLiteral("1"), true, path};
        if (!files::AddFile(db::main(), in, QStringLiteral("E000")).ok)
            state.SkipWithError("upload refused");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 50 * 1024 * 1024);
}
// The fixed count limits the growth to 150 MB a run. Real time is measured because waiting for the
// disk or a database server does not show in this process's CPU time.
BENCHMARK(BM_CompanyFileUpload50MB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A PDF of about 20 MB: one page carrying a large picture of noise (which no
// compression shrinks).
QByteArray bigPdf()
{
    QImage noise(4400, 4400, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < noise.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) {
            // The upper 24 bits of the seed become the colour, under an alpha byte forced to
            // opaque.
            seed = seed * 1664525u + 1013904223u;
            line[x] = 0xff000000u | (seed >> 8);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The block ends the painter first and then the writer, so the PDF is complete in the byte
        // array before it is returned.
        QPdfWriter writer(&buffer);
        // At 300 dots per inch the 2,400-unit square drawn below is 8 inches wide.
        writer.setResolution(300);
        QPainter p(&writer);
        p.drawImage(QRect(0, 0, 2400, 2400), noise);
    }
    return bytes;
}

// The viewer showing a stored PDF of about 20 MB: read, written to its
// working copy, loaded and its first page drawn.
void BM_CompanyFileViewer20MBPdf(benchmark::State &state)
{
    if (!ready()) {
        state.SkipWithError("no database");
        return;
    }
    // The picture and the stored row are made once; entering the function again reuses both.
    static const QByteArray pdf = bigPdf();
    static const qint64 id = db::main().insert(
        QStringLiteral("INSERT INTO 公司文件信息 (编号, 文件名称, 文件类别, 文件级别, 上传日期, 附件后缀, 文件, 文件下载)"
                       " VALUES ('BIG', '大文件', '测试', 1, ?, 'pdf', ?, 0)"),
        {QDateTime(kToday, QTime(9, 0)), pdf});
    // These globals tell the viewer which file to show, so they are set before it loads. The
    // upload window's id is cleared so that only the query window's id names a file.
    files::QueryWindowFileId = id;
    files::UploadWindowFileId = 0;
    files::gui::Frm公司文件浏览 viewer;
    viewer.resize(900, 700);
    for (auto _ : Runs(state)) {
        viewer.LoadChosenFile();
        // A negative status fails the benchmark, so a viewer that shows nothing cannot pass as a
        // fast one.
        if (viewer.ViewerStatus() < 0)
            state.SkipWithError("not shown");
        benchmark::DoNotOptimize(viewer.PDFView1->grab());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * pdf.size());
    state.counters["MB"] = double(pdf.size()) / (1024 * 1024);
}
BENCHMARK(BM_CompanyFileViewer20MBPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PathStepsOf60(benchmark::State &state)
{
    if (!ready()) {
        state.SkipWithError("no database");
        return;
    }
    // The path is built once, and only reading its steps is timed. Post P001 comes from the
    // seeding, and the result is dereferenced unchecked, so that post must exist. The same step is
    // appended 60 times.
    static const qint64 path = [] {
        const auto w = documents::paths::CreatePath(db::main(), documents::paths::kPublicOwner, QStringLiteral("六十步"), true);
        const auto post = documents::paths::PostAsStep(db::main(), QStringLiteral("P001"));
        for (int i = 0; i < 60; ++i)
            documents::paths::AppendStep(db::main(), w.id, *post);
        return w.id;
    }();
    for (auto _ : Runs(state))
        benchmark::DoNotOptimize(documents::paths::ListSteps(db::main(), path));
}
BENCHMARK(BM_PathStepsOf60)->Unit(benchmark::kMillisecond);

} // namespace

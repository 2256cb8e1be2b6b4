// Typed statements on SQLite run where the program can leave them: on a
// thread of the runner's own, on a read-only connection of its own to the
// program's database file, or, where a second connection would not read what
// the program's reads (inside the caller's transaction, an in-memory or
// temporary database), to a read-only copy of the database as the program's
// connection reads it. The engine decides as it prepares the text (one
// statement, reading only, giving rows); the run is under PRAGMA query_only
// and a length limit of the engine's own no larger than the size limit, so no
// one value grows past it. The caller waits for the rows by its own clock,
// its thread's events turning meanwhile (user input left for later): at the
// time limit the statement is interrupted and let go, the caller told at
// once; a call of the engine that does not look at the interruption (one
// long instr(), replace(), LIKE) runs on in the background until it ends,
// and nothing of it reaches anyone (the program keeps its database in WAL
// mode, where such a reader holds nothing the program's writes wait for).
// The thread takes one statement at a time.
#include "parts.h"

#include "../libsqlite.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlField>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <sys/stat.h>

namespace db::typed {

namespace {

QString busyText()
{
    return QStringLiteral("没有运行：上一个查询仍未结束，请稍后再试");
}

// How long a caller waits for its rows before its thread's events turn.
constexpr std::chrono::milliseconds QuietWait{50};
// How many rows the thread gathers before it wakes the caller for them.
constexpr size_t Batch = 256;

sqlite3 *sqliteHandle(const Db &db)
{
    const QVariant v = db.handle().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw std::runtime_error("the SQLite connection gives no handle");
    return *static_cast<sqlite3 *const *>(v.constData());
}

[[noreturn]] void throwEngineError(sqlite3 *c, int rc, int seconds, qint64 maxBytes)
{
    if (rc == SQLITE_TOOBIG)
        throw TypedQueryRefused(sizeLimitText(maxBytes), TypedQueryRefused::TooLarge);
    if (rc == SQLITE_INTERRUPT)
        throw TypedQueryRefused(timeoutText(seconds), TypedQueryRefused::TimedOut);
    const LibSqlite &api = sqlite();
    throw Error(QSqlError(QString(), QString::fromUtf8(c ? api.sqlite3_errmsg(c) : "out of memory"), QSqlError::StatementError,
                          QString::number(rc)),
                QString());
}

// Where the thread reads: the program's database file, or a copy of the
// database as the program's connection reads it.
struct SqliteSource {
    QByteArray file;
    dev_t device = 0;
    ino_t inode = 0;
    unsigned char *image = nullptr; // the library's memory, handed to the copy's connection
    sqlite3_int64 imageSize = 0;

    SqliteSource() = default;
    SqliteSource(const SqliteSource &) = delete;
    SqliteSource &operator=(const SqliteSource &) = delete;
    ~SqliteSource()
    {
        if (image)
            sqlite().sqlite3_free(image);
    }
};

void readSource(sqlite3 *h, SqliteSource &s)
{
    const LibSqlite &api = sqlite();
    const char *file = api.sqlite3_db_filename(h, "main");
    struct stat st {};
    if (file && *file && api.sqlite3_get_autocommit(h) && ::stat(file, &st) == 0) {
        s.file = file;
        s.device = st.st_dev;
        s.inode = st.st_ino;
        return;
    }
    // The caller's transaction's rows, an in-memory or a temporary database:
    // no second connection reads them. The copy is of every page as this
    // connection reads it.
    s.image = api.sqlite3_serialize(h, "main", &s.imageSize, 0);
    if (!s.image)
        throwEngineError(h, SQLITE_NOMEM, 0, 0);
    // A copy in memory keeps no write-ahead log.
    if (s.imageSize > 19 && s.image[18] == 2 && s.image[19] == 2)
        s.image[18] = s.image[19] = 1;
}

// What the caller asked, and what the thread hands back to it.
struct SqliteRun {
    QByteArray sql;
    QVariantList params;
    Limits limits;
    SqliteSource source;
    Qt::HANDLE caller = nullptr;
    bool taken = false;
    // Under SqliteRunner::m:
    std::deque<Row> rows;
    bool ended = false;
    std::exception_ptr failure;
    bool givenUp = false;
};

// Text as UTF-16 code units, counted off its UTF-8 bytes.
qint64 utf16Units(const unsigned char *p, int n)
{
    qint64 units = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        units += (b & 0xC0) != 0x80;
        units += b >= 0xF0;
    }
    return units;
}

// A value bound as the SQL driver binds it.
int bindValue(const LibSqlite &api, sqlite3_stmt *st, int i, const QVariant &v)
{
    if (v.isNull())
        return api.sqlite3_bind_null(st, i);
    auto text = [&](const QString &s) {
        return api.sqlite3_bind_text16(st, i, s.utf16(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    };
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return api.sqlite3_bind_blob64(st, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return api.sqlite3_bind_int64(st, i, v.toLongLong());
    case QMetaType::Double:
        return api.sqlite3_bind_double(st, i, v.toDouble());
    case QMetaType::QDateTime:
        return text(v.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return text(v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    default:
        return text(v.toString());
    }
}

// The record the SQL driver would give for the statement's columns: their
// names, and their types from the declared type or the first row's values.
QSqlRecord shape(const LibSqlite &api, sqlite3_stmt *st, bool row)
{
    QSqlRecord rec;
    for (int c = 0, n = api.sqlite3_column_count(st); c < n; ++c) {
        const QString name = QString::fromUtf8(api.sqlite3_column_name(st, c)).remove(QLatin1Char('"'));
        const QString declared = QString::fromUtf8(api.sqlite3_column_decltype(st, c)).toLower();
        const int stored = row ? api.sqlite3_column_type(st, c) : -1;
        int type = QMetaType::UnknownType;
        if (!declared.isEmpty()) {
            if (declared == QLatin1String("integer") || declared == QLatin1String("int"))
                type = QMetaType::Int;
            else if (declared == QLatin1String("double") || declared == QLatin1String("float") || declared == QLatin1String("real")
                     || declared.startsWith(QLatin1String("numeric")))
                type = QMetaType::Double;
            else if (declared == QLatin1String("blob"))
                type = QMetaType::QByteArray;
            else if (declared == QLatin1String("boolean") || declared == QLatin1String("bool"))
                type = QMetaType::Bool;
            else
                type = QMetaType::QString;
        } else {
            switch (stored) {
            case SQLITE_INTEGER: type = QMetaType::Int; break;
            case SQLITE_FLOAT: type = QMetaType::Double; break;
            case SQLITE_BLOB: type = QMetaType::QByteArray; break;
            case SQLITE_TEXT: type = QMetaType::QString; break;
            default: break;
            }
        }
        QSqlField field(name, QMetaType(type));
        field.setSqlType(stored);
        rec.append(field);
    }
    return rec;
}

// The value of column `c` as the SQL driver reads it.
QVariant columnValue(const LibSqlite &api, sqlite3_stmt *st, int c)
{
    switch (api.sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: return qlonglong(api.sqlite3_column_int64(st, c));
    case SQLITE_FLOAT: return api.sqlite3_column_double(st, c);
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const void *data = api.sqlite3_column_blob(st, c);
        return QByteArray(static_cast<const char *>(data), api.sqlite3_column_bytes(st, c));
    }
    default: {
        const auto *text = reinterpret_cast<const char *>(api.sqlite3_column_text(st, c));
        return QString::fromUtf8(text, api.sqlite3_column_bytes(st, c));
    }
    }
}

struct Prepared {
    sqlite3_stmt *st = nullptr;
    ~Prepared()
    {
        if (st)
            sqlite().sqlite3_finalize(st);
    }
};

class SqliteRunner {
public:
    static SqliteRunner &instance()
    {
        // Never destroyed: its thread may still be ending a statement as the
        // program ends.
        static SqliteRunner *runner = new SqliteRunner;
        return *runner;
    }

    void run(const Db &db, const QString &sql, const Params &params, const Limits &limits,
             const std::function<void(const Row &)> &take);
    void closeKept();
    quint64 opened()
    {
        const std::lock_guard lock(m);
        return openedCount;
    }

private:
    // The caller's side.
    bool waitFor(std::unique_lock<std::mutex> &lock, Clock::time_point deadline, const std::function<bool()> &ready);
    void giveUp(SqliteRun &r);
    void wakeCallers();

    // The thread's side.
    void loop();
    void work(SqliteRun &r);
    sqlite3 *connectionFor(SqliteRun &r, bool &copy);
    sqlite3 *open(const char *file, int flags);
    bool hand(SqliteRun &r, Row &&row);
    static void printfThroughEngine(sqlite3_context *ctx, int argc, sqlite3_value **argv);
    static void zeroblobPerRow(sqlite3_context *ctx, int argc, sqlite3_value **argv);
    sqlite3_stmt *printStatement(int args, bool marked);
    void closeKeptNow();

    std::mutex m;
    std::condition_variable jobs, news;
    // The run on the thread, also one given up and still ending.
    std::shared_ptr<SqliteRun> current;
    // The connection the thread's statement runs on, while it runs.
    sqlite3 *active = nullptr;
    std::vector<QEventLoop *> loops;
    bool started = false;
    bool closeWhenIdle = false;
    quint64 openedCount = 0;

    // The thread's own (or the caller's, under m, while the thread is idle).
    sqlite3 *kept = nullptr;
    QByteArray keptFile;
    dev_t keptDevice = 0;
    ino_t keptInode = 0;
    int engineLength = 0;
    // printf and format run here, as the engine's own, for the typed
    // connections' versions of them: the statements by their number of
    // arguments, of the format as given and of the format after one
    // character.
    sqlite3 *printer = nullptr;
    std::vector<sqlite3_stmt *> printStatements[2];
    int printerLength = 0;
};

void SqliteRunner::run(const Db &db, const QString &sql, const Params &params, const Limits &limits,
                       const std::function<void(const Row &)> &take)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limits.seconds);
    const auto r = std::make_shared<SqliteRun>();
    r->sql = sql.toUtf8();
    for (const QVariant &v : params)
        r->params << bindable(v, Engine::SQLite);
    r->limits = limits;
    r->caller = QThread::currentThreadId();
    readSource(sqliteHandle(db), r->source);

    std::unique_lock lock(m);
    // One statement at a time: one given up may still be ending, and one of
    // this thread's own still running (its events turned) cannot end while
    // this waits.
    if (current && current->caller == r->caller && !current->givenUp)
        throw TypedQueryRefused(busyText(), TypedQueryRefused::TimedOut);
    if (!waitFor(lock, deadline, [&] { return !current; }))
        throw TypedQueryRefused(busyText(), TypedQueryRefused::TimedOut);
    current = r;
    if (!started) {
        std::thread([this] { loop(); }).detach();
        started = true;
    }
    jobs.notify_one();
    for (;;) {
        if (!waitFor(lock, deadline, [&] { return r->ended || !r->rows.empty(); })) {
            giveUp(*r);
            throw TypedQueryRefused(timeoutText(limits.seconds), TypedQueryRefused::TimedOut);
        }
        std::deque<Row> rows;
        rows.swap(r->rows);
        const bool ended = r->ended;
        lock.unlock();
        try {
            for (const Row &row : rows)
                take(row);
        } catch (...) {
            lock.lock();
            giveUp(*r);
            throw;
        }
        if (ended) {
            if (r->failure)
                std::rethrow_exception(r->failure);
            return;
        }
        lock.lock();
    }
}

// Waits for `ready` until `deadline` (false then). A wait past a moment
// turns the thread's events (its windows drawn, its timers run; user input
// waits for the end).
bool SqliteRunner::waitFor(std::unique_lock<std::mutex> &lock, Clock::time_point deadline, const std::function<bool()> &ready)
{
    if (news.wait_until(lock, std::min(deadline, Clock::now() + QuietWait), ready))
        return true;
    const bool events = QCoreApplication::instance() && QAbstractEventDispatcher::instance();
    while (!ready()) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return false;
        if (!events) {
            news.wait_until(lock, deadline, ready);
            continue;
        }
        QEventLoop loop;
        loops.push_back(&loop);
        lock.unlock();
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        QTimer::singleShot(std::min(left, std::chrono::milliseconds(250)), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        lock.lock();
        loops.erase(std::find(loops.begin(), loops.end(), &loop));
    }
    return true;
}

// The caller leaves `r` (under m): its statement is interrupted, nothing more
// of it is handed over.
void SqliteRunner::giveUp(SqliteRun &r)
{
    r.givenUp = true;
    r.rows.clear();
    if (current.get() == &r && active)
        sqlite().sqlite3_interrupt(active);
}

void SqliteRunner::wakeCallers()
{
    news.notify_all();
    for (QEventLoop *l : loops)
        QMetaObject::invokeMethod(l, &QEventLoop::quit, Qt::QueuedConnection);
}

void SqliteRunner::closeKept()
{
    const std::lock_guard lock(m);
    if (current)
        closeWhenIdle = true;
    else
        closeKeptNow();
}

void SqliteRunner::closeKeptNow()
{
    if (kept)
        sqlite().sqlite3_close_v2(kept);
    kept = nullptr;
    keptFile.clear();
}

void SqliteRunner::loop()
{
    for (;;) {
        std::shared_ptr<SqliteRun> r;
        {
            std::unique_lock lock(m);
            jobs.wait(lock, [&] { return current && !current->taken; });
            r = current;
            r->taken = true;
        }
        work(*r);
        const std::lock_guard lock(m);
        r->ended = true;
        active = nullptr;
        current.reset();
        if (closeWhenIdle) {
            closeKeptNow();
            closeWhenIdle = false;
        }
        wakeCallers();
    }
}

sqlite3 *SqliteRunner::open(const char *file, int flags)
{
    const LibSqlite &api = sqlite();
    sqlite3 *c = nullptr;
    const int rc = api.sqlite3_open_v2(file, &c, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(c ? api.sqlite3_errmsg(c) : "out of memory");
        if (c)
            api.sqlite3_close_v2(c);
        throw Error(QSqlError(QString(), why, QSqlError::ConnectionError, QString::number(rc)), QString());
    }
    {
        const std::lock_guard lock(m);
        ++openedCount;
    }
    if (!engineLength)
        engineLength = api.sqlite3_limit(c, SQLITE_LIMIT_LENGTH, -1);
    // Nothing it runs writes; its reads are as quick as the program's.
    api.sqlite3_exec(c, "PRAGMA query_only = 1; PRAGMA cache_size = -65536; PRAGMA mmap_size = 268435456", nullptr, nullptr,
                     nullptr);
    const int fixed = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    api.sqlite3_create_function_v2(c, "printf", -1, fixed, this, printfThroughEngine, nullptr, nullptr, nullptr);
    if (api.sqlite3_libversion_number() >= 3038000)
        api.sqlite3_create_function_v2(c, "format", -1, fixed, this, printfThroughEngine, nullptr, nullptr, nullptr);
    api.sqlite3_create_function_v2(c, "zeroblob", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, zeroblobPerRow, nullptr, nullptr, nullptr);
    return c;
}

// The connection `r` reads on: the kept one to its file, opened anew when the
// file changed, or one to its copy (`copy`: closed after the run).
sqlite3 *SqliteRunner::connectionFor(SqliteRun &r, bool &copy)
{
    const LibSqlite &api = sqlite();
    SqliteSource &s = r.source;
    copy = s.image != nullptr;
    if (!copy) {
        if (kept && (keptFile != s.file || keptDevice != s.device || keptInode != s.inode))
            closeKeptNow();
        if (!kept) {
            kept = open(s.file.constData(), SQLITE_OPEN_READONLY);
            keptFile = s.file;
            keptDevice = s.device;
            keptInode = s.inode;
        }
        return kept;
    }
    sqlite3 *c = open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY);
    unsigned char *image = std::exchange(s.image, nullptr);
    const int rc = api.sqlite3_deserialize(c, "main", image, s.imageSize, s.imageSize,
                                           SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
    if (rc != SQLITE_OK) {
        api.sqlite3_close_v2(c);
        throwEngineError(nullptr, rc, 0, 0);
    }
    return c;
}

void SqliteRunner::work(SqliteRun &r)
{
    const LibSqlite &api = sqlite();
    const Limits &limits = r.limits;
    sqlite3 *c = nullptr;
    bool copy = false;
    try {
        c = connectionFor(r, copy);
        const auto closed = qScopeGuard([&] {
            if (!copy)
                return;
            {
                const std::lock_guard lock(m);
                active = nullptr;
            }
            api.sqlite3_close_v2(c);
        });
        const int length = int(std::min<qint64>({limits.maxBytes, qint64(engineLength), qint64(INT_MAX)}));
        api.sqlite3_limit(c, SQLITE_LIMIT_LENGTH, length);
        // The engine's printf builds a text one byte shorter than its limit
        // (room for a terminating zero); a value may have the limit's length.
        printerLength = length < INT_MAX ? length + 1 : length;
        api.sqlite3_busy_timeout(c, int(std::min<qint64>(qint64(limits.seconds) * 1000, INT_MAX)));
        {
            const std::lock_guard lock(m);
            if (r.givenUp)
                return;
            active = c;
        }
        Prepared st;
        const char *tail = nullptr;
        int rc = api.sqlite3_prepare_v2(c, r.sql.constData(), int(r.sql.size()), &st.st, &tail);
        if (rc != SQLITE_OK)
            throwEngineError(c, rc, limits.seconds, limits.maxBytes);
        if (!st.st)
            throw TypedQueryRefused(QStringLiteral("不是查询语句"));
        if (tail && *tail) {
            Prepared more;
            const int moreRc = api.sqlite3_prepare_v2(c, tail, -1, &more.st, nullptr);
            if (more.st || moreRc != SQLITE_OK)
                throw TypedQueryRefused(QStringLiteral("含有多条语句"));
        }
        if (!api.sqlite3_stmt_readonly(st.st))
            throw TypedQueryRefused(WritesText);
        const int columns = api.sqlite3_column_count(st.st);
        if (columns == 0)
            throw TypedQueryRefused(QStringLiteral("不是查询语句"));
        const int markers = api.sqlite3_bind_parameter_count(st.st);
        if (markers != r.params.size())
            throw TypedQueryRefused(QStringLiteral("参数标记有 %1 个，而给出的值有 %2 个").arg(markers).arg(r.params.size()));
        for (int i = 0; i < markers; ++i)
            if ((rc = bindValue(api, st.st, i + 1, r.params[i])) != SQLITE_OK)
                throwEngineError(c, rc, limits.seconds, limits.maxBytes);
        // Rows are stepped one at a time: the head stops after the first, a
        // list at the row limit or the size limit. A row's bytes are counted
        // off the engine's own values (texts as the caller holds them, in
        // UTF-16) before any of them is read out.
        Taken taken(limits);
        QSqlRecord record;
        bool shaped = false;
        while ((rc = api.sqlite3_step(st.st)) == SQLITE_ROW) {
            qint64 bytes = 0;
            for (int col = 0; col < columns; ++col) {
                bytes += ValueOverhead;
                switch (api.sqlite3_column_type(st.st, col)) {
                case SQLITE_TEXT: {
                    const unsigned char *text = api.sqlite3_column_text(st.st, col);
                    bytes += 2 * utf16Units(text, api.sqlite3_column_bytes(st.st, col));
                    break;
                }
                case SQLITE_BLOB: bytes += api.sqlite3_column_bytes(st.st, col); break;
                default: break;
                }
            }
            taken.add(bytes);
            if (!shaped) {
                record = shape(api, st.st, true);
                shaped = true;
            }
            QSqlRecord values = record;
            for (int col = 0; col < columns; ++col)
                values.setValue(col, columnValue(api, st.st, col));
            if (!hand(r, Row(values)) || limits.firstRowOnly)
                return;
        }
        if (rc != SQLITE_DONE)
            throwEngineError(c, rc, limits.seconds, limits.maxBytes);
    } catch (...) {
        r.failure = std::current_exception();
    }
}

// Hands a row over; false once the caller left.
bool SqliteRunner::hand(SqliteRun &r, Row &&row)
{
    const std::lock_guard lock(m);
    if (r.givenUp)
        return false;
    r.rows.push_back(std::move(row));
    if (r.rows.size() == Batch)
        wakeCallers();
    return true;
}

sqlite3_stmt *SqliteRunner::printStatement(int args, bool marked)
{
    const LibSqlite &api = sqlite();
    if (!printer) {
        if (api.sqlite3_open_v2(":memory:", &printer, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK) {
            api.sqlite3_close_v2(printer);
            printer = nullptr;
            return nullptr;
        }
    }
    // After its one character, a format within the limit still fits.
    api.sqlite3_limit(printer, SQLITE_LIMIT_LENGTH, marked && printerLength < INT_MAX ? printerLength + 1 : printerLength);
    std::vector<sqlite3_stmt *> &made = printStatements[marked ? 1 : 0];
    if (made.size() <= size_t(args))
        made.resize(size_t(args) + 1, nullptr);
    sqlite3_stmt *&st = made[size_t(args)];
    if (!st) {
        QByteArray sql = marked ? "SELECT printf('x' || ?1" : "SELECT printf(?1";
        for (int i = 2; i <= args; ++i)
            sql += ", ?" + QByteArray::number(i);
        sql += ')';
        if (api.sqlite3_prepare_v2(printer, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
            return nullptr;
    }
    return st;
}

// zeroblob as the engine's own, but made anew for each row: the engine
// computes a call it knows to give the same value once, and builds out each
// copy of that value it puts in a row, before the row's bytes are counted.
void SqliteRunner::zeroblobPerRow(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const LibSqlite &api = sqlite();
    if (const int rc = api.sqlite3_result_zeroblob64(ctx, sqlite3_uint64(std::max<sqlite3_int64>(0, api.sqlite3_value_int64(argv[0])))))
        api.sqlite3_result_error_code(ctx, rc);
}

// printf and format as the engine's own, a text as long as the typed
// connection's length limit included, but a text they cannot build within
// it is the engine's too-big error, never NULL. The engine gives NULL for some empty texts too (printf(''), a format
// of '%.0s' only): a NULL is looked at again with a character before the
// format, which fits whenever the text is empty.
void SqliteRunner::printfThroughEngine(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const LibSqlite &api = sqlite();
    if (argc < 1 || api.sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    auto &runner = *static_cast<SqliteRunner *>(api.sqlite3_user_data(ctx));
    // Runs the statement on the arguments; hands the result's bytes (null
    // for NULL) to `use` and gives false when the engine fails.
    const auto print = [&](bool marked, const auto &use) {
        sqlite3_stmt *st = runner.printStatement(argc, marked);
        if (!st) {
            api.sqlite3_result_error_code(ctx, SQLITE_NOMEM);
            return false;
        }
        const auto done = qScopeGuard([&] {
            api.sqlite3_reset(st);
            api.sqlite3_clear_bindings(st);
        });
        for (int i = 0; i < argc; ++i)
            api.sqlite3_bind_value(st, i + 1, argv[i]);
        if (const int rc = api.sqlite3_step(st); rc != SQLITE_ROW) {
            api.sqlite3_result_error_code(ctx, rc == SQLITE_DONE ? SQLITE_ERROR : rc);
            return false;
        }
        const bool null = api.sqlite3_column_type(st, 0) == SQLITE_NULL;
        use(null ? nullptr : reinterpret_cast<const char *>(api.sqlite3_column_text(st, 0)), api.sqlite3_column_bytes(st, 0));
        return true;
    };
    bool null = false;
    if (!print(false, [&](const char *text, int bytes) {
            if (text)
                api.sqlite3_result_text64(ctx, text, sqlite3_uint64(bytes), SQLITE_TRANSIENT, SQLITE_UTF8);
            null = !text;
        }))
        return;
    if (null)
        print(true, [&](const char *text, int bytes) {
            if (!text || bytes != 1)
                api.sqlite3_result_error_toobig(ctx);
        });
}

} // namespace

void runSqlite(const Db &db, const QString &sql, const Params &params, const Limits &limits,
               const std::function<void(const Row &)> &row)
{
    SqliteRunner::instance().run(db, sql, params, limits, row);
}

void closeSqliteConnection()
{
    SqliteRunner::instance().closeKept();
}

quint64 sqliteConnectionsOpened()
{
    return SqliteRunner::instance().opened();
}

} // namespace db::typed

// Typed statements on SQLite run where the program can stop them whole: in a
// worker process of the program's own (tavrin_sqlite_worker, beside the
// program or where the build put it), started as a window that runs typed
// queries opens (or by the first one), kept for the session and started
// again after one is given up; it ends with the program. The
// worker reads on a read-only connection of its own to the program's
// database file, or, where a second connection would not read what the
// program's reads (inside the caller's transaction, an in-memory or
// temporary database), a read-only copy of the database as the program's
// connection reads it, handed to it with the statement. The engine decides
// as it prepares the text (one statement, reading only, giving rows); the
// run is under PRAGMA query_only and a length limit of the engine's own no
// larger than the size limit, so no one value grows past it; the engine's
// heap in the worker is bounded at the size limit and a quarter more (at
// least 64 MB more; less what the rows handed over hold), and so is the worker's data (its address
// space, where no sanitizer reserves its own): whatever a text computes, a
// value, a row of them or a copy of one, the engine's out of memory there is
// the size message. Rows come back in batches over a socket, as plain
// values; a thread of the runner's own talks to the worker and hands each
// batch to the caller under one lock. The caller waits for the rows by its
// own clock, its thread's events turning meanwhile (user input left for
// later): at the time limit the worker is killed, the caller told at once,
// and nothing of the statement runs on or holds memory (the next typed
// query starts a worker anew). The worker takes one statement at a time.
// The worker's start (until it says it runs) and the reading ahead as a
// window opens are the program's own: each is waited for within a bound of
// its own, never counted against the user's time limit nor told as the
// user's query still running.
#include "parts.h"

#include "../libsqlite.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlField>
#include <QStringDecoder>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <exception>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace db::typed {

namespace {

QString busyText()
{
    return QStringLiteral("没有运行：上一个查询仍未结束，请稍后再试");
}

// The worker's own end, in words: its file is named, never the folder the
// build put it in nor the system's text of the failure.
QString workerName(const QByteArray &path)
{
    return QFileInfo(QFile::decodeName(path)).fileName();
}

QString workerMissingText(const QByteArray &path)
{
    return QStringLiteral("找不到运行查询的程序 %1（它应在本程序所在的文件夹中），查询没有运行，请重新安装本程序").arg(workerName(path));
}

QString workerNotExecutableText(const QByteArray &path)
{
    return QStringLiteral("运行查询的程序 %1 不能启动（它不是可以运行的文件），查询没有运行，请重新安装本程序").arg(workerName(path));
}

QString workerNotStartedText(const QByteArray &path)
{
    return QStringLiteral("运行查询的程序 %1 没能启动，查询没有运行，请稍后再试").arg(workerName(path));
}

// The status the worker ends with when it could not get the memory a
// statement needed at a moment it could not say so.
constexpr int OutOfMemoryExit = 3;

// The worker ended while it ran a statement the caller still waits for:
// out of its memory, killed from outside (another program, the system short
// of memory), or crashed.
TypedQueryRefused workerEnded(int status, qint64 maxBytes, const QByteArray &path)
{
    if (WIFEXITED(status) && WEXITSTATUS(status) == OutOfMemoryExit)
        return TypedQueryRefused(sizeLimitText(maxBytes), TypedQueryRefused::TooLarge);
    if (WIFSIGNALED(status)) {
        switch (WTERMSIG(status)) {
        case SIGSEGV:
        case SIGBUS:
        case SIGFPE:
        case SIGILL:
        case SIGABRT:
        case SIGTRAP:
        case SIGSYS: break;
        default:
            return TypedQueryRefused(QStringLiteral("运行查询的程序 %1 被结束了（其他程序结束了它，或系统内存不足），查询没有完成，请再试一次")
                                         .arg(workerName(path)));
        }
    }
    return TypedQueryRefused(QStringLiteral("运行查询的程序 %1 出错退出了，查询没有完成，请再试一次").arg(workerName(path)));
}

// The program closed its database while the statement ran.
Error closedError()
{
    return Error(QSqlError(QString(), ConnectionLostText(), QSqlError::ConnectionError, QString::fromLatin1(ConnectionLostNumber)),
                 QString(), true);
}

// How long a caller waits for its rows before its thread's events turn.
constexpr std::chrono::milliseconds QuietWait{50};
// How long the worker may take to start (until it says it runs), and the
// reading ahead as a window opens to end, on a machine however loaded; the
// caller's own watch on the start allows a little more, so the runner's
// thread is the one that tells it.
constexpr std::chrono::seconds StartBound{60};
constexpr std::chrono::seconds StartWatch = StartBound + std::chrono::seconds(10);
// How many rows the runner's thread gathers before it hands them over.
constexpr size_t Batch = 256;
// How many bytes the worker gathers before it sends them, and how long it
// keeps rows it has before it sends them anyway.
constexpr qsizetype SendBytes = 64 * 1024;
constexpr std::chrono::milliseconds SendWait{20};

sqlite3 *sqliteHandle(const Db &db)
{
    const QVariant v = db.handle().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw std::runtime_error("the SQLite connection gives no handle");
    return *static_cast<sqlite3 *const *>(v.constData());
}

[[noreturn]] void throwEngineError(sqlite3 *c, int rc, int seconds, qint64 maxBytes)
{
    // Within the worker's bounds, an engine out of memory is a text that
    // builds more than the size limit allows.
    if (rc == SQLITE_TOOBIG || rc == SQLITE_NOMEM)
        throw TypedQueryRefused(sizeLimitText(maxBytes), TypedQueryRefused::TooLarge);
    if (rc == SQLITE_INTERRUPT)
        throw TypedQueryRefused(timeoutText(seconds), TypedQueryRefused::TimedOut);
    const LibSqlite &api = sqlite();
    throw Error(QSqlError(QString(), QString::fromUtf8(c ? api.sqlite3_errmsg(c) : "out of memory"), QSqlError::StatementError,
                          QString::number(rc)),
                QString());
}

// ---- The conversation with the worker -----------------------------------------

// Every message is its kind's byte and its fields; a value is its tag's byte
// and its contents (a text in UTF-8, a blob, a number), lengths and numbers
// in the machine's own order (the two ends are one program).
enum Message : char { ReadyMessage = 'H', JobMessage = 'J', OpenedMessage = 'O', ShapeMessage = 'S', RowMessage = 'R', EndMessage = 'E' };
enum ValueTag : char { NullValue, IntegerValue, FloatValue, TextValue, BlobValue };
enum EndKind : char { EndedWell, EndedRefused, EndedFailed };

// The other end went away.
struct StreamEnded {};

class Out {
public:
    explicit Out(int fd) : m_fd(fd), m_buf(new char[Size]) {}
    void byte(char c)
    {
        room(1);
        m_buf[m_used++] = c;
    }
    template <typename T>
    void number(T v)
    {
        room(sizeof v);
        memcpy(m_buf.get() + m_used, &v, sizeof v);
        m_used += sizeof v;
    }
    // A length and its bytes; large ones go from where they are.
    void bytes(const void *p, qint64 n)
    {
        number(quint32(n));
        if (n < 4096) {
            room(size_t(n));
            if (n > 0)
                memcpy(m_buf.get() + m_used, p, size_t(n));
            m_used += size_t(n);
            return;
        }
        raw(p, size_t(n));
    }
    void text(const QByteArray &b) { bytes(b.constData(), b.size()); }
    // Bytes without their length.
    void raw(const void *p, size_t n)
    {
        flush();
        writeAll(static_cast<const char *>(p), n);
    }
    qsizetype pending() const { return qsizetype(m_used); }
    void flush()
    {
        writeAll(m_buf.get(), m_used);
        m_used = 0;
    }

private:
    // Room for SendBytes and the largest value kept with them.
    static constexpr size_t Size = SendBytes + 8192;
    void room(size_t n)
    {
        if (m_used + n > Size)
            flush();
    }
    void writeAll(const char *p, size_t n)
    {
        while (n > 0) {
            const ssize_t w = ::send(m_fd, p, n, MSG_NOSIGNAL);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                throw StreamEnded();
            p += w;
            n -= size_t(w);
        }
    }

    int m_fd;
    std::unique_ptr<char[]> m_buf;
    size_t m_used = 0;
};

class In {
public:
    explicit In(int fd) : m_fd(fd), m_buf(new char[Size]) {}
    char byte()
    {
        if (m_pos == m_end)
            fill();
        return m_buf[m_pos++];
    }
    template <typename T>
    T number()
    {
        T v;
        raw(reinterpret_cast<char *>(&v), sizeof v);
        return v;
    }
    QByteArray bytes()
    {
        const auto n = number<quint32>();
        QByteArray b(qsizetype(n), Qt::Uninitialized);
        raw(b.data(), n);
        return b;
    }
    // A text sent in UTF-8, decoded as it comes (never held twice whole).
    QString text()
    {
        size_t n = number<quint32>();
        if (n <= m_end - m_pos) {
            const QString s = QString::fromUtf8(m_buf.get() + m_pos, qsizetype(n));
            m_pos += n;
            return s;
        }
        QStringDecoder decode(QStringDecoder::Utf8);
        QString s;
        s.reserve(qsizetype(n));
        while (n > 0) {
            if (m_pos == m_end)
                fill();
            const size_t k = std::min(n, m_end - m_pos);
            s += decode(QByteArrayView(m_buf.get() + m_pos, qsizetype(k)));
            m_pos += k;
            n -= k;
        }
        return s;
    }
    void raw(char *to, size_t n)
    {
        while (n > 0) {
            if (m_pos == m_end) {
                if (n >= Size) {
                    // Large contents go straight where they belong.
                    const ssize_t r = receive(to, n);
                    to += r;
                    n -= size_t(r);
                    continue;
                }
                fill();
            }
            const size_t k = std::min(n, m_end - m_pos);
            memcpy(to, m_buf.get() + m_pos, k);
            m_pos += k;
            to += k;
            n -= k;
        }
    }
    // Whether what was received is not all read yet.
    bool buffered() const { return m_pos < m_end; }

private:
    static constexpr size_t Size = 64 * 1024;
    ssize_t receive(char *to, size_t n)
    {
        for (;;) {
            const ssize_t r = ::recv(m_fd, to, n, 0);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                throw StreamEnded();
            return r;
        }
    }
    void fill()
    {
        m_end = size_t(receive(m_buf.get(), Size));
        m_pos = 0;
    }

    int m_fd;
    std::unique_ptr<char[]> m_buf;
    size_t m_pos = 0, m_end = 0;
};

// A value as the SQL driver binds it, on its way to the worker.
void putParam(Out &o, const QVariant &v)
{
    if (v.isNull()) {
        o.byte(NullValue);
        return;
    }
    auto text = [&](const QString &s) {
        o.byte(TextValue);
        o.text(s.toUtf8());
    };
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        o.byte(BlobValue);
        o.bytes(b.constData(), b.size());
        break;
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        o.byte(IntegerValue);
        o.number(qint64(v.toLongLong()));
        break;
    case QMetaType::Double:
        o.byte(FloatValue);
        o.number(v.toDouble());
        break;
    case QMetaType::QDateTime: text(v.toDateTime().toString(Qt::ISODateWithMs)); break;
    case QMetaType::QTime: text(v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"))); break;
    default: text(v.toString()); break;
    }
}

// A value as the worker reads it for binding: its tag and its contents.
struct Param {
    char tag = NullValue;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;
};

Param takeParam(In &in)
{
    Param p;
    p.tag = in.byte();
    switch (p.tag) {
    case IntegerValue: p.integer = in.number<qint64>(); break;
    case FloatValue: p.real = in.number<double>(); break;
    case TextValue:
    case BlobValue: p.bytes = in.bytes(); break;
    default: break;
    }
    return p;
}

int bindParam(const LibSqlite &api, sqlite3_stmt *st, int i, const Param &p)
{
    switch (p.tag) {
    case IntegerValue: return api.sqlite3_bind_int64(st, i, p.integer);
    case FloatValue: return api.sqlite3_bind_double(st, i, p.real);
    case TextValue: return api.sqlite3_bind_text64(st, i, p.bytes.constData(), sqlite3_uint64(p.bytes.size()), SQLITE_STATIC, SQLITE_UTF8);
    case BlobValue: return api.sqlite3_bind_blob64(st, i, p.bytes.constData(), sqlite3_uint64(p.bytes.size()), SQLITE_STATIC);
    default: return api.sqlite3_bind_null(st, i);
    }
}

// A value of a row as the SQL driver reads it.
QVariant takeValue(In &in)
{
    switch (in.byte()) {
    case IntegerValue: return qlonglong(in.number<qint64>());
    case FloatValue: return in.number<double>();
    case TextValue: return in.text();
    case BlobValue: return in.bytes();
    default: return QVariant(QMetaType::fromType<QString>());
    }
}

// Where the statement reads: the program's database file, or a copy of the
// database as the program's connection reads it.
struct SqliteSource {
    QByteArray file;
    dev_t device = 0;
    ino_t inode = 0;
    // The program opened the file as one nothing changes (on a medium it
    // may not write, without a -wal beside it): the worker opens it so too.
    bool immutable = false;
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

// Whether the program's connection `db` reads its file as one nothing
// changes (named by its URI, with immutable=1).
bool openedImmutable(const Db &db)
{
    const QString name = db.handle().databaseName();
    if (!name.startsWith(QLatin1String("file:")))
        return false;
    const QString value = QUrlQuery(QUrl(name)).queryItemValue(QStringLiteral("immutable"));
    return value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
           || value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 || value.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0;
}

void readSource(const Db &db, SqliteSource &s)
{
    const LibSqlite &api = sqlite();
    sqlite3 *h = sqliteHandle(db);
    const char *file = api.sqlite3_db_filename(h, "main");
    struct stat st {};
    if (file && *file && api.sqlite3_get_autocommit(h) && ::stat(file, &st) == 0) {
        s.file = file;
        s.device = st.st_dev;
        s.inode = st.st_ino;
        s.immutable = openedImmutable(db);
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

struct Prepared {
    sqlite3_stmt *st = nullptr;
    ~Prepared()
    {
        if (st)
            sqlite().sqlite3_finalize(st);
    }
};

// A figure of a process's /proc/…/status, in bytes (-1 when it cannot be read).
qint64 statusFigure(const QString &process, const char *key)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray all = status.readAll();
    const QByteArray name = QByteArray(key) + ':';
    const qsizetype at = all.indexOf(name);
    if (at < 0)
        return -1;
    const qsizetype end = all.indexOf('\n', at);
    return all.mid(at + name.size(), end - at - name.size()).replace("kB", "").trimmed().toLongLong() * 1024;
}

// ---- The worker's side ---------------------------------------------------------

// A statement as the worker is given it.
struct SqliteJob {
    QByteArray sql;
    std::vector<Param> params;
    Limits limits;
    SqliteSource source;
};

class SqliteRunner {
public:
    // Takes statements from `fd` and answers on it until the program goes.
    int serve(int fd);

private:
    void readJob(In &in, SqliteJob &job);
    void work(SqliteJob &job, Out &out);
    void bound(const Limits &limits, qint64 handed);
    sqlite3 *connectionFor(SqliteSource &s, bool &copy, Out &out);
    sqlite3 *open(const char *file, int flags, Out &out);
    static void printfThroughEngine(sqlite3_context *ctx, int argc, sqlite3_value **argv);
    static void zeroblobPerRow(sqlite3_context *ctx, int argc, sqlite3_value **argv);
    sqlite3_stmt *printStatement(int args, bool marked);
    void closeKeptNow();

    sqlite3 *kept = nullptr;
    QByteArray keptFile;
    dev_t keptDevice = 0;
    ino_t keptInode = 0;
    bool keptImmutable = false;
    int engineLength = 0;
    // What the engine's heap held as the statement began.
    sqlite3_int64 heapBase = 0;
    // printf and format run here, as the engine's own, for the typed
    // connections' versions of them: the statements by their number of
    // arguments, of the format as given and of the format after one
    // character.
    sqlite3 *printer = nullptr;
    std::vector<sqlite3_stmt *> printStatements[2];
    int printerLength = 0;
};

int SqliteRunner::serve(int fd)
{
    In in(fd);
    Out out(fd);
    try {
        // The program waits for this before it hands over a statement.
        out.byte(ReadyMessage);
        out.flush();
        for (;;) {
            if (in.byte() != JobMessage)
                return 1;
            SqliteJob job;
            readJob(in, job);
            // The peak the program reads back is this statement's own.
            if (QFile refs(QStringLiteral("/proc/self/clear_refs")); refs.open(QIODevice::WriteOnly))
                refs.write("5");
            const qint64 resident = statusFigure(QStringLiteral("self"), "VmRSS");
            work(job, out);
            out.flush();
            // What a statement that held much leaves free goes back to the
            // system (what an ordinary one used stays for the next).
            if (statusFigure(QStringLiteral("self"), "VmRSS") - resident > 64 * 1024 * 1024)
                malloc_trim(0);
        }
    } catch (const StreamEnded &) {
    }
    for (const std::vector<sqlite3_stmt *> &made : printStatements)
        for (sqlite3_stmt *st : made)
            if (st)
                sqlite().sqlite3_finalize(st);
    if (printer)
        sqlite().sqlite3_close_v2(printer);
    closeKeptNow();
    return 0;
}

void SqliteRunner::readJob(In &in, SqliteJob &job)
{
    const LibSqlite &api = sqlite();
    SqliteSource &s = job.source;
    s.file = in.bytes();
    s.device = dev_t(in.number<quint64>());
    s.inode = ino_t(in.number<quint64>());
    s.immutable = in.byte() != 0;
    s.imageSize = in.number<qint64>();
    if (s.imageSize > 0) {
        s.image = static_cast<unsigned char *>(api.sqlite3_malloc64(sqlite3_uint64(s.imageSize)));
        if (!s.image)
            throw std::bad_alloc();
        in.raw(reinterpret_cast<char *>(s.image), size_t(s.imageSize));
    }
    job.sql = in.bytes();
    for (quint32 i = 0, n = in.number<quint32>(); i < n; ++i)
        job.params.push_back(takeParam(in));
    job.limits.seconds = in.number<qint32>();
    job.limits.maxRows = in.number<qint32>();
    job.limits.maxBytes = in.number<qint64>();
    job.limits.firstRowOnly = in.byte() != 0;
}

void SqliteRunner::closeKeptNow()
{
    if (kept)
        sqlite().sqlite3_close_v2(kept);
    kept = nullptr;
    keptFile.clear();
}

sqlite3 *SqliteRunner::open(const char *file, int flags, Out &out)
{
    const LibSqlite &api = sqlite();
    sqlite3 *c = nullptr;
    // The worker has one thread: its connections take no lock of their own
    // on every call.
    const int rc = api.sqlite3_open_v2(file, &c, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(c ? api.sqlite3_errmsg(c) : "out of memory");
        if (c)
            api.sqlite3_close_v2(c);
        throw Error(QSqlError(QString(), why, QSqlError::ConnectionError, QString::number(rc)), QString());
    }
    out.byte(OpenedMessage);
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

// The connection `s` is read on: the kept one to its file, opened anew when
// the file changed, or one to its copy (`copy`: closed after the run).
sqlite3 *SqliteRunner::connectionFor(SqliteSource &s, bool &copy, Out &out)
{
    const LibSqlite &api = sqlite();
    copy = s.image != nullptr;
    if (!copy) {
        if (kept && (keptFile != s.file || keptDevice != s.device || keptInode != s.inode || keptImmutable != s.immutable))
            closeKeptNow();
        if (!kept) {
            if (s.immutable) {
                const QByteArray uri = QUrl::fromLocalFile(QFile::decodeName(s.file)).toEncoded() + "?immutable=1";
                kept = open(uri.constData(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, out);
            } else
                kept = open(s.file.constData(), SQLITE_OPEN_READONLY, out);
            keptFile = s.file;
            keptDevice = s.device;
            keptInode = s.inode;
            keptImmutable = s.immutable;
        }
        return kept;
    }
    sqlite3 *c = open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY, out);
    unsigned char *image = std::exchange(s.image, nullptr);
    const int rc = api.sqlite3_deserialize(c, "main", image, s.imageSize, s.imageSize,
                                           SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
    if (rc != SQLITE_OK) {
        api.sqlite3_close_v2(c);
        throwEngineError(nullptr, rc, 0, 0);
    }
    return c;
}

// What the worker and the program may hold of a statement together.
qint64 budget(const Limits &limits)
{
    return heldBudget(limits.maxBytes);
}

// The most the engine's heap may hold beyond what it held as the statement
// began: the budget, less what the rows handed over hold.
// The worker's data is bounded to the same and a little of its own, where
// no sanitizer reserves address space of its own.
void SqliteRunner::bound(const Limits &limits, qint64 handed)
{
    const qint64 most = budget(limits);
    const qint64 left = std::max<qint64>(most - handed, 4 * 1024 * 1024);
    sqlite().sqlite3_hard_heap_limit64(heapBase + left);
    if (!SanitizedBuild && handed == 0) {
        const qint64 data = statusFigure(QStringLiteral("self"), "VmData");
        if (data > 0) {
            struct rlimit l {};
            getrlimit(RLIMIT_DATA, &l);
            const rlim_t room = rlim_t(data + most + 64 * 1024 * 1024);
            l.rlim_cur = l.rlim_max == RLIM_INFINITY ? room : std::min(room, l.rlim_max);
            setrlimit(RLIMIT_DATA, &l);
        }
    }
}

void SqliteRunner::work(SqliteJob &job, Out &out)
{
    const LibSqlite &api = sqlite();
    const Limits &limits = job.limits;
    sqlite3 *c = nullptr;
    bool copy = false;
    char kind = EndedWell;
    TypedQueryRefused::Reason reason = TypedQueryRefused::NotAllowed;
    QString message, code;
    int errorType = 0;
    try {
        api.sqlite3_hard_heap_limit64(0);
        c = connectionFor(job.source, copy, out);
        const auto closed = qScopeGuard([&] {
            if (copy)
                api.sqlite3_close_v2(c);
        });
        heapBase = api.sqlite3_memory_used();
        bound(limits, 0);
        const int length = int(std::min<qint64>({limits.maxBytes, qint64(engineLength), qint64(INT_MAX)}));
        api.sqlite3_limit(c, SQLITE_LIMIT_LENGTH, length);
        // The engine's printf builds a text one byte shorter than its limit
        // (room for a terminating zero); a value may have the limit's length.
        printerLength = length < INT_MAX ? length + 1 : length;
        api.sqlite3_busy_timeout(c, int(std::min<qint64>(qint64(limits.seconds) * 1000, INT_MAX)));
        Prepared st;
        const char *tail = nullptr;
        int rc = api.sqlite3_prepare_v2(c, job.sql.constData(), int(job.sql.size()), &st.st, &tail);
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
        if (markers != int(job.params.size()))
            throw TypedQueryRefused(QStringLiteral("参数标记有 %1 个，而给出的值有 %2 个").arg(markers).arg(job.params.size()));
        for (int i = 0; i < markers; ++i)
            if ((rc = bindParam(api, st.st, i + 1, job.params[size_t(i)])) != SQLITE_OK)
                throwEngineError(c, rc, limits.seconds, limits.maxBytes);
        // Rows are stepped one at a time: the head stops after the first, a
        // list at the row limit or the size limit. A row's bytes are counted
        // off the engine's own values (texts as the caller holds them, in
        // UTF-16) before any of them is sent.
        Taken taken(limits);
        bool shaped = false;
        qint64 bounded = 0;
        auto sent = Clock::now();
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
            // While it goes over, the row is held twice, the worker's copy
            // and the program's: with the rows handed over, within the
            // budget.
            if (2 * bytes + taken.bytes() > budget(limits))
                throw TypedQueryRefused(sizeLimitText(limits.maxBytes), TypedQueryRefused::TooLarge);
            taken.add(bytes);
            if (!shaped) {
                const QSqlRecord record = shape(api, st.st, true);
                out.byte(ShapeMessage);
                out.number(quint32(columns));
                for (int col = 0; col < columns; ++col) {
                    const QSqlField f = record.field(col);
                    out.text(f.name().toUtf8());
                    out.number(qint32(f.metaType().id()));
                    out.number(qint32(f.typeID()));
                }
                shaped = true;
            }
            out.byte(RowMessage);
            out.number(bytes);
            for (int col = 0; col < columns; ++col) {
                switch (api.sqlite3_column_type(st.st, col)) {
                case SQLITE_INTEGER:
                    out.byte(IntegerValue);
                    out.number(qint64(api.sqlite3_column_int64(st.st, col)));
                    break;
                case SQLITE_FLOAT:
                    out.byte(FloatValue);
                    out.number(api.sqlite3_column_double(st.st, col));
                    break;
                case SQLITE_NULL: out.byte(NullValue); break;
                case SQLITE_BLOB: {
                    const void *data = api.sqlite3_column_blob(st.st, col);
                    out.byte(BlobValue);
                    out.bytes(data, api.sqlite3_column_bytes(st.st, col));
                    break;
                }
                default: {
                    const unsigned char *text = api.sqlite3_column_text(st.st, col);
                    out.byte(TextValue);
                    out.bytes(text, api.sqlite3_column_bytes(st.st, col));
                    break;
                }
                }
            }
            if (limits.firstRowOnly)
                break;
            // What the caller holds now is no longer the engine's to take.
            if (taken.bytes() - bounded >= 1024 * 1024) {
                bounded = taken.bytes();
                bound(limits, bounded);
            }
            if (out.pending() >= SendBytes || (taken.rows() % 64 == 0 && Clock::now() - sent >= SendWait)) {
                out.flush();
                sent = Clock::now();
            }
        }
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            throwEngineError(c, rc, limits.seconds, limits.maxBytes);
    } catch (const TypedQueryRefused &e) {
        kind = EndedRefused;
        reason = e.reason();
        message = e.message();
    } catch (const Error &e) {
        // The engine's words (an Error of the engine's keeps them as the
        // database's text).
        kind = EndedFailed;
        message = e.sqlError().databaseText().isEmpty() ? e.sqlError().driverText() : e.sqlError().databaseText();
        code = e.sqlError().nativeErrorCode();
        errorType = int(e.sqlError().type());
    } catch (const std::bad_alloc &) {
        kind = EndedRefused;
        reason = TypedQueryRefused::TooLarge;
        message = sizeLimitText(limits.maxBytes);
    } catch (const std::exception &e) {
        kind = EndedFailed;
        message = QString::fromUtf8(e.what());
        errorType = int(QSqlError::UnknownError);
    }
    api.sqlite3_hard_heap_limit64(0);
    out.byte(EndMessage);
    out.byte(kind);
    out.number(qint32(reason));
    out.text(message.toUtf8());
    out.number(qint32(errorType));
    out.text(code.toUtf8());
}

// ---- The program's side --------------------------------------------------------

// Rows as the worker sent them: each row's values one after another, and
// what they hold as the worker counted them.
struct RowBatch {
    std::vector<QVariant> values;
    qint64 bytes = 0;
};

// How many bytes of rows the program reads ahead of its caller: a row that
// would pass them is read once the caller has taken the rows before it.
constexpr qint64 ReadAhead = 4 * 1024 * 1024;

// What the caller asked, and what the runner's thread hands back to it.
struct SqliteRun {
    QByteArray sql;
    QVariantList params;
    Limits limits;
    SqliteSource source;
    Qt::HANDLE caller = nullptr;
    // The program's own reading ahead as a window opens, waited for until
    // `aheadBy` by a user's statement that comes meanwhile.
    bool ahead = false;
    Clock::time_point aheadBy;
    bool taken = false;
    // Under SqliteWorker::m:
    // The worker runs and the statement goes to it: the caller's time limit
    // counts from here.
    bool started = false;
    QSqlRecord shape;
    std::deque<RowBatch> batches;
    bool ended = false;
    // The worker sent its end of the statement: it waits for the next one,
    // and a caller that gives up now ends nothing of it.
    bool answered = false;
    std::exception_ptr failure;
    bool givenUp = false;
    // The bytes of the rows read and not yet taken by the caller.
    qint64 pending = 0;
};

// What a statement run ahead reads: the file's schema, which the worker's
// connection then keeps.
const QByteArray AheadStatement = QByteArrayLiteral("SELECT count(*) FROM sqlite_master");

QByteArray workerPath();

// The worker process as the program sees it: started when first needed, and
// its statements handed over and answered on a thread of the runner's own.
class SqliteWorker {
public:
    static SqliteWorker &instance()
    {
        // Never destroyed: its thread may still be answering as the program
        // ends.
        static SqliteWorker *worker = new SqliteWorker;
        return *worker;
    }

    void run(const Db &db, const QString &sql, const Params &params, const Limits &limits,
             const std::function<void(const Row &)> &take);
    void closeKept();
    void endForQuit();
    void prepare(const Db &db);
    quint64 opened()
    {
        const std::lock_guard lock(m);
        return openedCount;
    }
    qint64 peak()
    {
        const std::lock_guard lock(m);
        return lastPeak;
    }
    qint64 process()
    {
        const std::lock_guard lock(m);
        return pid;
    }
    // The next worker is started from `file` (empty: where it is found).
    void setPath(const QByteArray &file)
    {
        const std::lock_guard lock(m);
        path = file.isEmpty() ? workerPath() : file;
    }

private:
    // The caller's side.
    void hand(const std::shared_ptr<SqliteRun> &r);
    bool waitFor(std::unique_lock<std::mutex> &lock, Clock::time_point deadline, const std::function<bool()> &ready);
    void giveUp(SqliteRun &r);
    void wakeCallers();

    // The thread's side.
    void loop();
    void serve(SqliteRun &r);
    void start();
    void awaitReady();
    void send(SqliteRun &r);
    void answer(SqliteRun &r, In &in);
    // Ends the worker (under m).
    void endNow();
    void drop();
    void notePeak();

    std::mutex m;
    // A job for the thread; news for the caller; the caller took rows.
    std::condition_variable jobs, news, taken;
    // The run on the thread, also one given up and still ending.
    std::shared_ptr<SqliteRun> current;
    std::vector<QEventLoop *> loops;
    // The threads whose statement runs or waits to run, one each.
    std::vector<Qt::HANDLE> asking;
    bool started = false;
    // The program is closing its database: no worker is started, and one
    // that ends is not taken for a failure of its own.
    bool closing = false;
    quint64 openedCount = 0;
    QByteArray path;
    // The worker (0: none), the program's end of its socket, what it held
    // as the running statement was sent, and its peak above that.
    pid_t pid = 0;
    int fd = -1;
    // The caller killed the worker as it gave up: it is waited for before
    // the thread takes another statement.
    bool killed = false;
    qint64 residentBefore = 0;
    qint64 lastPeak = -1;
    // The worker that has read the file (device and inode) named, with the
    // schema its connection keeps.
    pid_t readerOf = 0;
    QByteArray readFile;
    dev_t readDevice = 0;
    ino_t readInode = 0;
};

// Where the worker is: beside the program, or where the build put it.
QByteArray workerPath()
{
    const QString name = QStringLiteral("tavrin_sqlite_worker");
    if (QCoreApplication::instance()) {
        const QString app = QCoreApplication::applicationDirPath();
        for (const QString &folder : {app, app + QStringLiteral("/../lib/tavrin")})
            if (const QString beside = folder + QLatin1Char('/') + name; QFileInfo(beside).isExecutable())
                return QFile::encodeName(beside);
    }
#ifdef TAVRIN_SQLITE_WORKER
    return QByteArrayLiteral(TAVRIN_SQLITE_WORKER);
#else
    return QFile::encodeName(name);
#endif
}

void SqliteWorker::run(const Db &db, const QString &sql, const Params &params, const Limits &limits,
                       const std::function<void(const Row &)> &take)
{
    const std::chrono::seconds seconds(limits.seconds);
    const auto r = std::make_shared<SqliteRun>();
    r->sql = sql.toUtf8();
    for (const QVariant &v : params)
        r->params << bindable(v, Engine::SQLite);
    r->limits = limits;
    r->caller = QThread::currentThreadId();
    readSource(db, r->source);

    std::unique_lock lock(m);
    // One statement at a time: one given up may still be ending, and one of
    // this thread's own still running or waiting to run (its events turned)
    // cannot end while this waits.
    if (std::find(asking.begin(), asking.end(), r->caller) != asking.end())
        throw TypedQueryRefused(busyText(), TypedQueryRefused::TimedOut);
    asking.push_back(r->caller);
    const auto done = qScopeGuard([&] {
        if (!lock.owns_lock())
            lock.lock();
        asking.erase(std::find(asking.begin(), asking.end(), r->caller));
    });
    // The worker's start and reading ahead as a window opened are waited
    // for within their own bound; one past it is ended, and this statement
    // starts the worker anew.
    if (const auto ahead = current; ahead && ahead->ahead && !waitFor(lock, ahead->aheadBy, [&] { return current != ahead; }))
        giveUp(*ahead);
    Clock::time_point deadline = Clock::now() + seconds;
    if (!waitFor(lock, deadline, [&] { return !current; }))
        throw TypedQueryRefused(busyText(), TypedQueryRefused::TimedOut);
    hand(r);
    // The worker this statement starts is the program's own too: the time
    // limit counts once it runs.
    if (!waitFor(lock, Clock::now() + StartWatch, [&] { return r->started || r->ended; })) {
        giveUp(*r);
        throw TypedQueryRefused(workerNotStartedText(path));
    }
    deadline = Clock::now() + seconds;
    // One row, its values set in place from each batch: a caller that keeps
    // a row keeps a copy of its own.
    std::optional<Row> row;
    for (;;) {
        if (!waitFor(lock, deadline, [&] { return r->ended || !r->batches.empty(); })) {
            giveUp(*r);
            throw TypedQueryRefused(timeoutText(limits.seconds), TypedQueryRefused::TimedOut);
        }
        std::deque<RowBatch> batches;
        batches.swap(r->batches);
        const bool ended = r->ended;
        if (!row && !batches.empty())
            row.emplace(std::exchange(r->shape, QSqlRecord()));
        lock.unlock();
        qint64 took = 0;
        try {
            const int columns = row ? row->count() : 0;
            for (RowBatch &b : batches) {
                for (size_t at = 0; at + size_t(columns) <= b.values.size(); at += size_t(columns)) {
                    for (int c = 0; c < columns; ++c)
                        row->setValue(c, std::move(b.values[at + size_t(c)]));
                    take(*row);
                }
                took += b.bytes;
                b.values = {};
            }
            if (row)
                for (int c = 0; c < row->count(); ++c)
                    row->setValue(c, QVariant());
        } catch (...) {
            lock.lock();
            giveUp(*r);
            throw;
        }
        if (took > 0) {
            const std::lock_guard held(m);
            r->pending -= took;
            taken.notify_all();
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
bool SqliteWorker::waitFor(std::unique_lock<std::mutex> &lock, Clock::time_point deadline, const std::function<bool()> &ready)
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

// The caller leaves `r` (under m): nothing more of it is handed over, and a
// worker still running it is killed, with everything it computes and holds
// (the runner's thread waits for its end before it takes the next
// statement); one that has sent its end is left as it is.
void SqliteWorker::giveUp(SqliteRun &r)
{
    r.givenUp = true;
    r.batches.clear();
    taken.notify_all();
    if (current.get() == &r && !r.ended && !r.answered && pid > 0) {
        notePeak();
        ::kill(pid, SIGKILL);
        killed = true;
    }
}

void SqliteWorker::wakeCallers()
{
    news.notify_all();
    for (QEventLoop *l : loops)
        QMetaObject::invokeMethod(l, &QEventLoop::quit, Qt::QueuedConnection);
}

// Hands `r` to the runner's thread, started when first needed (under m).
void SqliteWorker::hand(const std::shared_ptr<SqliteRun> &r)
{
    current = r;
    if (!started) {
        if (path.isEmpty())
            path = workerPath();
        std::thread([this] { loop(); }).detach();
        started = true;
    }
    jobs.notify_one();
}

// A window about to run typed queries opens: the worker is started, its
// connection to the program's file opened and the file's schema read, while
// the user chooses, so that the first typed query waits no longer than a
// later one (it waits for this to end). Nothing is said of a failure: the
// first query meets it again and says it. Where the worker would read a
// copy of the database (inside the caller's transaction, a database in
// memory), nothing is done ahead.
void SqliteWorker::prepare(const Db &db)
{
    const LibSqlite &api = sqlite();
    sqlite3 *h = sqliteHandle(db);
    const char *file = api.sqlite3_db_filename(h, "main");
    if (!file || !*file || !api.sqlite3_get_autocommit(h))
        return;
    const auto r = std::make_shared<SqliteRun>();
    readSource(db, r->source);
    if (r->source.image)
        return;
    r->sql = AheadStatement;
    r->limits = {QueryTimeoutSeconds(), 1, QueryMaxBytes(), true};
    r->ahead = true;
    r->aheadBy = Clock::now() + StartBound;
    const std::lock_guard lock(m);
    if (current || closing
        || (pid > 0 && readerOf == pid && readFile == r->source.file && readDevice == r->source.device && readInode == r->source.inode))
        return;
    hand(r);
}

// The worker ends before the program closes its own connection, so that the
// program's close is the last on the file (which checkpoints it and removes
// its -wal): a statement still running, or one given up and still ending,
// ends with it, and its caller is told the connection is gone.
void SqliteWorker::closeKept()
{
    std::unique_lock lock(m);
    closing = true;
    if (current && pid > 0)
        ::kill(pid, SIGKILL);
    news.wait(lock, [&] { return !current; });
    endNow();
    closing = false;
}

// The program ends from inside the wait of a statement of its own (a signal,
// a lost display), whose caller may be this very thread: nothing is waited
// for but the worker's end, so that the program's close is the last on the
// file. The statement still running is told the connection is gone, and no
// worker starts again until the program closes its connection (closeKept).
void SqliteWorker::endForQuit()
{
    // Under m the worker is not reaped, so its id is still its own.
    const std::lock_guard lock(m);
    closing = true;
    if (pid <= 0)
        return;
    ::kill(pid, SIGKILL);
    siginfo_t info;
    while (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
}

// The worker's answer is left unread: it is ended (not under m).
void SqliteWorker::drop()
{
    const std::lock_guard lock(m);
    endNow();
}

void SqliteWorker::endNow()
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGKILL);
    ::close(fd);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid = 0;
    fd = -1;
}

// The worker's peak above what it held as the statement was sent (under m).
void SqliteWorker::notePeak()
{
    const qint64 high = statusFigure(QString::number(pid), "VmHWM");
    lastPeak = high < 0 ? -1 : std::max<qint64>(0, high - residentBefore);
}

void SqliteWorker::loop()
{
    for (;;) {
        std::shared_ptr<SqliteRun> r;
        {
            std::unique_lock lock(m);
            jobs.wait(lock, [&] { return current && !current->taken; });
            r = current;
            r->taken = true;
        }
        serve(*r);
        const std::lock_guard lock(m);
        // A worker its caller killed may have answered whole before it
        // ended: it is gone before the next statement is handed over.
        if (killed) {
            endNow();
            killed = false;
        }
        r->ended = true;
        current.reset();
        wakeCallers();
    }
}

void SqliteWorker::start()
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error("no socket for the typed query's worker");
    char *argv[] = {path.data(), nullptr};
    const pid_t parent = ::getpid();
    // What the child's exec said (it shares this memory until it runs the
    // worker or ends).
    volatile int failed = 0;
    const pid_t started = ::vfork();
    if (started == 0) {
        // Before anything of the worker runs: it ends with this thread,
        // which lives as long as the program; a program that ended in the
        // instant before has left it to another parent.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(ends[1], STDIN_FILENO);
        ::dup2(ends[1], STDOUT_FILENO);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
        ::close_range(STDERR_FILENO + 1, ~0U, 0);
#endif
        ::execve(argv[0], argv, environ);
        failed = errno ? errno : ENOEXEC;
        ::_exit(127);
    }
    const int rc = started < 0 ? errno : failed;
    ::close(ends[1]);
    if (rc != 0) {
        ::close(ends[0]);
        if (started > 0)
            while (::waitpid(started, nullptr, 0) < 0 && errno == EINTR) {
            }
        throw TypedQueryRefused(rc == ENOENT ? workerMissingText(path)
                                : rc == EACCES || rc == ENOEXEC || rc == EPERM || rc == EISDIR ? workerNotExecutableText(path)
                                                                                                 : workerNotStartedText(path));
    }
    {
        const std::lock_guard lock(m);
        pid = started;
        fd = ends[0];
    }
    awaitReady();
}

// Waits within StartBound for the worker to say it runs (not under m): a
// worker that ends meanwhile (killed as its caller gave up or the program
// closes, or failing) is a stream ended; one that never says so is ended and
// told as not started.
void SqliteWorker::awaitReady()
{
    const Clock::time_point by = Clock::now() + StartBound;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(by - Clock::now());
        pollfd p{fd, POLLIN, 0};
        const int n = left.count() > 0 ? ::poll(&p, 1, int(std::min<qint64>(left.count(), INT_MAX))) : 0;
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0) {
            const std::lock_guard lock(m);
            endNow();
            throw TypedQueryRefused(workerNotStartedText(path));
        }
        char said = 0;
        const ssize_t r = n > 0 ? ::recv(fd, &said, 1, 0) : -1;
        if (r < 0 && errno == EINTR)
            continue;
        if (r != 1 || said != ReadyMessage)
            throw StreamEnded();
        return;
    }
}

void SqliteWorker::send(SqliteRun &r)
{
    Out out(fd);
    out.byte(JobMessage);
    const SqliteSource &s = r.source;
    out.text(s.file);
    out.number(quint64(s.device));
    out.number(quint64(s.inode));
    out.byte(s.immutable ? 1 : 0);
    out.number(qint64(s.image ? s.imageSize : 0));
    if (s.image)
        out.raw(s.image, size_t(s.imageSize));
    out.text(r.sql);
    out.number(quint32(r.params.size()));
    for (const QVariant &v : r.params)
        putParam(out, v);
    out.number(qint32(r.limits.seconds));
    out.number(qint32(r.limits.maxRows));
    out.number(qint64(r.limits.maxBytes));
    out.byte(r.limits.firstRowOnly ? 1 : 0);
    out.flush();
}

void SqliteWorker::serve(SqliteRun &r)
{
    try {
        {
            const std::lock_guard lock(m);
            if (r.givenUp)
                return;
            if (closing)
                throw closedError();
            // A worker gone since its last statement is started anew.
            if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == pid) {
                ::close(fd);
                pid = 0;
            }
        }
        if (pid <= 0)
            start();
        {
            const std::lock_guard lock(m);
            residentBefore = statusFigure(QString::number(pid), "VmRSS");
            if (r.givenUp)
                return;
            // The program began to end while the worker started: the
            // statement is not sent (the worker ends with the program's close).
            if (closing)
                throw closedError();
            r.started = true;
            wakeCallers();
        }
        In in(fd);
        send(r);
        answer(r, in);
        if (!r.failure && !r.source.image) {
            const std::lock_guard lock(m);
            readerOf = pid;
            readFile = r.source.file;
            readDevice = r.source.device;
            readInode = r.source.inode;
        }
    } catch (const StreamEnded &) {
        // Killed at the time limit, or ended of itself: its memory is gone
        // with it.
        const std::lock_guard lock(m);
        int status = 0;
        const pid_t ended = pid;
        ::close(fd);
        while (::waitpid(ended, &status, 0) < 0 && errno == EINTR) {
        }
        pid = 0;
        fd = -1;
        if (closing)
            r.failure = std::make_exception_ptr(closedError());
        else if (!r.givenUp)
            r.failure = std::make_exception_ptr(workerEnded(status, r.limits.maxBytes, path));
    } catch (...) {
        r.failure = std::current_exception();
    }
}

// Reads the worker's answer to `r`, handing its rows over a batch at a time.
void SqliteWorker::answer(SqliteRun &r, In &in)
{
    RowBatch batch;
    int columns = 0;
    // The rows counted as the worker announces them, before they are read.
    Taken counted(r.limits);
    const auto hand = [&] {
        if (batch.values.empty())
            return;
        const std::lock_guard lock(m);
        if (!r.givenUp) {
            r.pending += batch.bytes;
            r.batches.push_back(std::move(batch));
        }
        batch.values.clear();
        batch.bytes = 0;
        wakeCallers();
    };
    for (;;) {
        switch (in.byte()) {
        case OpenedMessage: {
            const std::lock_guard lock(m);
            ++openedCount;
            break;
        }
        case ShapeMessage: {
            QSqlRecord rec;
            columns = int(in.number<quint32>());
            for (int c = 0; c < columns; ++c) {
                QSqlField field(in.text());
                field.setMetaType(QMetaType(in.number<qint32>()));
                field.setSqlType(in.number<qint32>());
                rec.append(field);
            }
            batch.values.reserve(Batch * size_t(columns));
            const std::lock_guard lock(m);
            r.shape = rec;
            break;
        }
        case RowMessage: {
            const auto bytes = in.number<qint64>();
            try {
                counted.add(bytes);
            } catch (const TypedQueryRefused &) {
                drop();
                throw;
            }
            {
                // A row that would pass what is read ahead waits for the
                // caller to take the rows before it.
                std::unique_lock lock(m);
                if (r.pending + batch.bytes + bytes > ReadAhead && r.pending + batch.bytes > 0) {
                    lock.unlock();
                    hand();
                    lock.lock();
                    taken.wait(lock, [&] { return r.pending == 0 || r.givenUp; });
                }
            }
            batch.bytes += bytes;
            for (int c = 0; c < columns; ++c)
                batch.values.push_back(takeValue(in));
            if (!in.buffered() || batch.values.size() >= Batch * size_t(columns)) {
                hand();
                batch.values.reserve(Batch * size_t(columns));
            }
            break;
        }
        case EndMessage: {
            // The end is read whole before the last rows are handed over:
            // a caller that gives up on them finds the worker idle.
            const char kind = in.byte();
            const auto reason = TypedQueryRefused::Reason(in.number<qint32>());
            const QString message = in.text();
            const auto type = QSqlError::ErrorType(in.number<qint32>());
            const QString code = in.text();
            {
                const std::lock_guard lock(m);
                r.answered = true;
            }
            hand();
            const std::lock_guard lock(m);
            notePeak();
            if (kind == EndedRefused)
                r.failure = std::make_exception_ptr(TypedQueryRefused(message, reason));
            else if (kind == EndedFailed)
                r.failure = std::make_exception_ptr(Error(QSqlError(QString(), message, type, code), QString()));
            return;
        }
        default: throw StreamEnded();
        }
    }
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
    SqliteWorker::instance().run(db, sql, params, limits, row);
}

void prepareSqlite(const Db &db)
{
    SqliteWorker::instance().prepare(db);
}

void closeSqliteConnection()
{
    SqliteWorker::instance().closeKept();
}

void endSqliteForQuit()
{
    SqliteWorker::instance().endForQuit();
}

quint64 sqliteConnectionsOpened()
{
    return SqliteWorker::instance().opened();
}

qint64 sqliteWorkerPeak()
{
    return SqliteWorker::instance().peak();
}

qint64 sqliteWorkerProcess()
{
    return SqliteWorker::instance().process();
}

void setSqliteWorkerPath(const QByteArray &path)
{
    SqliteWorker::instance().setPath(path);
}

int serveSqliteWorker()
{
    // The worker ends with the program, however the program ends (also set
    // before the program ran it).
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Memory it could not get where nothing could say so ends it with a
    // status of its own, which the program reads as the size message.
    std::set_terminate([] {
        try {
            if (const std::exception_ptr e = std::current_exception())
                std::rethrow_exception(e);
        } catch (const std::bad_alloc &) {
            ::_exit(OutOfMemoryExit);
        } catch (...) {
        }
        std::abort();
    });
    ::signal(SIGPIPE, SIG_IGN);
    // A terminal's interrupt or hang-up reaches every process of its group:
    // the program ends its worker itself once it has closed what it reads,
    // so the worker leaves those signals to the program.
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGHUP, SIG_IGN);
    // The program's socket is its input; what anything prints goes where
    // its errors go, never into the conversation.
    const int link = ::dup(STDIN_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    ::close(STDIN_FILENO);
    SqliteRunner runner;
    return runner.serve(link);
}

} // namespace db::typed

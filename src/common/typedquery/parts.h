// What the parts of the typed-query runner share: the word check, the
// server's check by origin, the conversation with the server under the
// program's own clock, the kept connection and the SQLite run.
#pragma once

#include "../typedquery.h"
#include "../libpq.h"
#include "../pgwire.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace db::typed {

// ---- The word check (words.cpp) ---------------------------------------------

// Both engines' names go on through every character beyond ASCII (a
// full-width bracket, an ideographic space), as through letters and digits.
bool isWordChar(QChar c);

// A text read as the engine's lexer reads it: the words outside quoted
// texts and comments (quoted names count, split into their words), in upper
// case; and where the '?' markers stand.
struct Scan {
    QString why;
    QStringList words;
    QList<qsizetype> markers;
};

Scan scan(const QString &sql, Engine engine, bool markersAllowed);

// `sql` with the marker at `markers[i]` replaced by `replacement(i)`.
QString replaceMarkers(const QString &sql, const QList<qsizetype> &markers, const std::function<QString(qsizetype)> &replacement);

// Why the text may not run, in words; empty when the words allow it.
QString check(const QString &sql, Engine engine, bool markersAllowed, qsizetype typedChars, Scan &s);

QString timeoutText(int seconds);
QString rowLimitText(int most);
QString sizeText(qint64 bytes);
QString sizeLimitText(qint64 most);
extern const QString WritesText;

// ---- Limits ------------------------------------------------------------------

// What a run may take: its time, its rows and their bytes, and whether one
// row is all the caller wants.
struct Limits {
    int seconds = 30;
    int maxRows = 100000;
    qint64 maxBytes = 256 * 1024 * 1024;
    bool firstRowOnly = false;
};

// What the worker and the program may hold of a statement together on
// SQLite: the size limit and a quarter of it, or 64 MB more where that is
// more (room for a printf text and its copy well within the limit, and for
// a value as it goes over and as its text is made).
inline qint64 heldBudget(qint64 maxBytes)
{
    return maxBytes + std::max<qint64>(maxBytes / 4, 64 * 1024 * 1024);
}

// Counts the rows and bytes a run hands over, and stops it at its limits.
class Taken {
public:
    explicit Taken(const Limits &limits) : m_limits(limits) {}
    // Notes one more row of `bytes` bytes, before it is handed over.
    void add(qint64 bytes)
    {
        if (!m_limits.firstRowOnly && ++m_rows > m_limits.maxRows)
            throw TypedQueryRefused(rowLimitText(m_limits.maxRows), TypedQueryRefused::TooManyRows);
        m_bytes += bytes;
        if (m_bytes > m_limits.maxBytes)
            throw TypedQueryRefused(sizeLimitText(m_limits.maxBytes), TypedQueryRefused::TooLarge);
    }

    qint64 rows() const { return m_rows; }
    qint64 bytes() const { return m_bytes; }

private:
    const Limits &m_limits;
    qint64 m_rows = 0, m_bytes = 0;
};

// What a value takes once held: a text two bytes a character (at most its
// UTF-8 bytes), other values their bytes, each a little more.
constexpr qint64 ValueOverhead = 16;

// A statement as asked for: its text with the '?' markers where the word
// check found them, and the values for them.
struct Statement {
    QString sql;
    QList<qsizetype> markers;
    std::vector<pgwire::PgParam> values;

    Statement(const QString &text, const QList<qsizetype> &at, const Params &params);

    // The text the server parses to describe it: the markers numbered $1,
    // $2, …
    QString numbered() const;
};
// An array value as the server reads it from text: "{a,b,…}".
QString arrayText(const QStringList &items);

// ---- What the server's trees name (tree.cpp) --------------------------------

// The first id the server hands out to objects made after its own: those
// below it were made with the database cluster.
constexpr quint32 FirstObjectId = 16384;

// A conversion a query tree makes of a value: through a function the call
// is written or added as a cast with ('f'), through the types' texts ('i'),
// by taking the value as of the other type ('b'), or of whatever kind the
// server finds as it runs ('*', in a body of the server's it reads then);
// from the type `source` (0 where the tree does not say it) to `target`.
// With `array`, what is converted is the array an array subquery makes of
// values of `source` (the type itself where it is an array, else its array
// type, as the catalog says).
struct Coercion {
    char kind;
    quint32 function, source, target;
    bool array = false;
    bool operator==(const Coercion &) const = default;
};
inline size_t qHash(const Coercion &c, size_t seed = 0) { return qHashMulti(seed, c.kind, c.function, c.source, c.target, c.array); }

// The objects a stored query tree names, by kind; `unreadable` says why the
// tree could not be read whole (a node the runner does not know, a field
// that looks like an object's id it does not know, a broken text).
struct TreeIds {
    QSet<quint32> functions, operators, types, relations, families, classes, collations;
    // Forms of the server's own that it cannot stop (XMLTABLE, XMLPARSE, …),
    // by the names a refusal gives them.
    QStringList unstoppable;
    // The types of the values the tree makes out of others (a cast, a
    // literal, a column definition list, a function's result): one that
    // holds xml reads a text as XML.
    QSet<quint32> made;
    // The conversions it makes, which a cast made later may make.
    QSet<Coercion> coercions;
    QString unreadable;
};

// Reads the server's text form of a query tree (a view's query, a policy's,
// an index's or a constraint's expression) into `out`, as the server reads
// it back.
void readTree(QByteArrayView tree, TreeIds &out);

// ---- The conversation with the server (conversation.cpp) --------------------

using Clock = std::chrono::steady_clock;

// How long the server has to answer a cancel, or to end a statement's
// transaction, before its connection is given up.
constexpr std::chrono::seconds Grace{3};

// The first key of the lock a typed statement's transaction holds while it
// runs (the second is the statement's own mark, kept in the record of the
// statements sent): every role sees the server's locks of every session,
// where it sees no start of another role's session.
constexpr int GivenUpMarkClass = 0x54617672;

// A failure the server reported for a typed statement, without the
// statement's text: its message and detail, and its number; the time limit
// and a write in words.
[[noreturn]] void throwServerError(const PGresult *r, PGconn *conn, const QString &connection, int seconds);

// Statements sent on a client connection and their results awaited by the
// program's clock. At the deadline the statement is cancelled (a request
// bounded in time, pgwire::CancelStatement); a connection of the runner's own
// is then closed at once (the server ends the session at its next look at
// the client, which the runner's session sets to every second), the
// program's shared one is waited for Grace and given up when the server does
// not answer (abandoned(): not to be used again). A signal that ends the
// program (platform::EndRequested) ends every wait the same way, the
// connection given up at once: the text reads as given up, and a lost
// connection is thrown, so nothing more is sent.
class Conversation {
public:
    Conversation(PGconn *conn, const QString &connection, Clock::time_point deadline, int seconds, bool ownConnection);
    Conversation(const Conversation &) = delete;
    Conversation &operator=(const Conversation &) = delete;

    bool abandoned() const { return m_abandoned; }
    PGconn *conn() const { return m_conn; }

    // Statements without values, one after another; the last result.
    pgwire::PgResult simple(const QString &sql);
    // One statement with values ($1, $2, …), through the extended protocol
    // (one statement only).
    pgwire::PgResult withValues(const QString &sql, const std::vector<pgwire::PgParam> &params);
    // One statement of the runner's own with values: on a connection whose
    // statements `made` lists (kept from statement to statement), prepared
    // once as `name`, so that the server keeps its plan; without `made`, as
    // withValues.
    pgwire::PgResult prepared(const char *name, const QString &sql, const std::vector<pgwire::PgParam> &params,
                              QSet<QByteArray> *made);
    // Parses `sql` as the unnamed statement, its values of the types of
    // `params`, without running it, and describes it.
    pgwire::PgResult describe(const QString &sql, const std::vector<pgwire::PgParam> &params);
    // Runs `sql` (without values) a row at a time, handing each row's result
    // to `take`; whatever `take` throws stops the statement first. The
    // number of columns of the result (also when it has no row).
    int rows(const QString &sql, const std::function<void(const PGresult *)> &take);
    // Stops what runs (see the class).
    void stop();

private:
    [[noreturn]] void lost();
    void sent(int ok);
    bool ready();
    [[noreturn]] void timeUp();
    void cancel();
    pgwire::PgResult next();
    pgwire::PgResult results();

    PGconn *m_conn;
    QString m_connection;
    Clock::time_point m_deadline;
    int m_seconds;
    bool m_own;
    bool m_abandoned = false;
};

// ---- The server's check by origin (origin.cpp) ------------------------------

// What one connection has found fit: objects of the server's own whose
// catalog entries passed (kind letter and id); which kinds of objects made
// later the database holds, and whether it holds a type or an event trigger
// that lets no typed text be sent, as the catalogs stood at their newest ids
// `newest`; the runner's own statements prepared on it.
struct LaterKinds {
    bool types = false, classes = false, casts = false, methods = false, wrappers = false, textSearch = false;
};
struct Fit {
    QSet<quint64> ids;
    std::optional<LaterKinds> later;
    QString newest, blocked;
    // The running job looked at the newest ids; what the look said of the
    // session (a read-only transaction, a standby, no right to temporary
    // objects), empty when it may check.
    bool looked = false;
    QString session;
    // Statements prepared on the connection (null: none are kept, as on the
    // program's shared connection).
    std::optional<QSet<QByteArray>> prepared;
    // The session's temporary schema was made to outlive the jobs.
    bool temporarySchema = false;
    // The operator families whose members run code made later, as an array
    // text, as the catalogs stood at `newest`.
    QString codeFamilies = QStringLiteral("{}");
    // Qualified names of the types of values, by id.
    QHash<quint32, QString> typeNames;
    // Relations whose column types, access methods, indexes, wrappers and
    // partition keys the running job found fit (their trees are read, and
    // they are locked, in every statement).
    QSet<quint32> relationsFit;
};

// What the check and the run of a statement hold: the statement's column
// names as it gives them (the view's are its own), and its query tree.
struct Checked {
    QStringList columns;
    TreeIds tree;
};

// The statements that begin the frame a statement is checked and run in:
// the time limit, texts read as the word check reads them, and the check's
// own statements resolving every name in the server's catalog.
QString checkSettings(int seconds);

// Why no typed text may be sent on this session: the database holds a type
// whose reading runs code made later, or an event trigger made later that
// fires on a command the runner issues (its view, its session's temporary
// sequence), or the session cannot make the view.
// Looked at once a job (the catalogs' newest ids), asked anew when they
// moved. Sets `fit.later`.
QString blockedBeforeParse(Conversation &talk, Fit &fit);

// Makes the check's view of `st` within the frame that began, and reads its
// query tree and column names into `out`: "" or the refusal. The view holds
// the values, each read from a setting of the transaction.
QString viewTree(Conversation &talk, const Statement &st, Fit &fit, Checked &out);

// The refusal of what `tree` reaches (and the stored trees of the relations
// it reads, in turn, each relation locked before its trees are read), empty
// when it reaches only the server's own code.
QString refusedByOrigin(Conversation &talk, const TreeIds &tree, Fit &fit);

// The five columns of a select list that say whether a session may check
// typed texts, and what they say: the refusal of every typed text on the
// session (a standby, read-only transactions, no right to temporary objects,
// an event trigger that fires on a command the runner issues), empty when it
// may; nothing that could fire a trigger is sent on a session before a look
// that said it may. `first`: the first of the columns in row 0 of `r`.
extern const QString SessionLookColumns;
QString sessionRefusal(const PGresult *r, int first);

// The refusal where the server could not say what a statement reaches (its
// tree unreadable, an object dropped while the check read it).
QString cannotCheckText();

// The name of the check's view, in the session's temporary schema.
extern const QString CheckViewName;

// A new job begins: types, relations and the office's objects are asked
// about again.
void forgetJobFindings(Fit &fit);

// ---- Runs (kept.cpp, sqlite.cpp) --------------------------------------------

void runPostgres(const Db &db, const Statement &st, const Limits &limits, const std::function<void(const Row &)> &row);
// The server's refusal of `st`, empty when it may run.
QString checkPostgres(const Db &db, const Statement &st, int seconds);
void beginJob();
void endJob();
void closeConnectionFor(const QString &connectionName);
void openAhead(const Db &db);
// Gives up this thread's connection being opened ahead, if it is not ready.
void stopOpeningAhead();
// Ends this thread's runner: the opening ahead given up and joined, the kept
// connection closed.
void endRunner();
int connectionsHeldCount();
void forgetKeptFindings();
quint64 connectionsOpenedCount();

void runSqlite(const Db &db, const QString &sql, const Params &params, const Limits &limits,
               const std::function<void(const Row &)> &row);
// Closes the read-only connection the SQLite runner keeps to the program's
// database file, with the worker process that holds it (once its statement
// ends, when one is still ending).
void closeSqliteConnection();
// The program ends from inside a statement's wait: the worker is ended at
// once (only its end waited for) and none is started until
// closeSqliteConnection.
void endSqliteForQuit();
// Starts the worker ahead and has it read `db`'s file (PrepareTypedQueries).
void prepareSqlite(const Db &db);
quint64 sqliteConnectionsOpened();
// The memory the SQLite worker held at its peak during the last typed query,
// above what it held when the query was sent (bytes; -1 unknown), and the
// worker's process id (0 while there is none).
qint64 sqliteWorkerPeak();
qint64 sqliteWorkerProcess();
// The worker the runner starts next is the program `path` (empty: the one
// beside the program, or where the build put it).
void setSqliteWorkerPath(const QByteArray &path);
// The SQLite worker process's own loop (tavrin_sqlite_worker): it takes
// typed statements from the program on its input and answers there.
int serveSqliteWorker();

// Whether the build runs under a sanitizer that reserves address space of
// its own (the worker's data is then bounded by the engine's heap alone).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SanitizedBuild = true;
#else
constexpr bool SanitizedBuild = false;
#endif
#else
constexpr bool SanitizedBuild = false;
#endif

} // namespace db::typed

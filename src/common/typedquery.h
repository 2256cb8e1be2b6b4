// Text a user typed as SQL (the stored queries of print formats, the raw-data
// queries of objective data) runs only here, and only as one read-only
// statement bounded in time, rows and bytes, whose effects end with it:
// - exactly one statement: on PostgreSQL it goes through the extended
//   protocol (the server parses one statement there); on SQLite a prepared
//   statement that leaves more text behind is refused;
// - read-only: PostgreSQL runs it in a READ ONLY transaction that is always
//   rolled back; SQLite prepares it only when it writes nothing and runs it
//   on a read-only connection under PRAGMA query_only;
// - nothing of the database's runs before the check (PostgreSQL): the server
//   runs code as it reads a text, before any tree can be looked at (the
//   input of every value written in it, through arrays, rows and ranges the
//   input of each element and a domain's CHECK constraints; the event
//   triggers fired as the check's view is made). So before any typed text is
//   sent, the runner asks the catalog, with statements of its own, whether
//   the database holds such code made later, and sends none where it does:
//   a domain whose CHECK reaches anything the check below refuses (read as
//   it reads a tree; every array, row type, range and multirange over it
//   reads it), a type or range read by a function made later (input,
//   receive, type modifier, canonical form; but an installed extension's
//   own compiled functions, which read its types alone: a statement using
//   such a type is refused below), or an enabled event trigger that fires on
//   CREATE VIEW. Every typed query is then refused, naming it and saying
//   why. So is every one where the check's view cannot be made: a query role
//   whose transactions are read-only by default (default_transaction_read_only
//   must stay off: the run is made read-only by the runner), one without
//   TEMPORARY on the database, a hot standby. The answer is kept for the
//   database (also when the runner's connection is opened again) and asked
//   again once the catalogs' newest ids move (one small look a job);
// - only the server's own code (PostgreSQL): before anything is planned, the
//   statement's query tree is read from a temporary view of it, made in the
//   transaction the statement then runs in (rolled back at the end; the
//   check writes nothing to the server's log, but a text the server rejects
//   is written there by the server: its error and, under its
//   log_min_error_statement (default error), the statement's whole text;
//   an administrator who wants none there sets, as superuser,
//   ALTER ROLE tavrin_query SET log_min_error_statement = panic). The
//   check's own statements
//   resolve every name in pg_catalog alone, whatever the database's, the
//   role's or the session's search path and whatever the office made in its
//   schemas. The views it reads are read through to their queries, and the
//   relations it reads (with their children and partitions) to their row
//   policies, index expressions and predicates, CHECK constraints, partition
//   keys, expression statistics and generated columns, each relation locked
//   (ACCESS SHARE) before its stored trees are read. Every function,
//   aggregate, operator, type (the row types of tables and views aside),
//   cast between two types it handles, operator class or family (of its
//   indexes, the default ones the server compares and hashes its types
//   with, and every btree or hash family that holds an operator it reaches),
//   access method and foreign-data wrapper that reaches must be one of the
//   server's own, made with the database cluster (an id below the first the
//   server hands out, whatever its catalog entry says), and none that is
//   volatile (but the clock, random numbers and the table sampling methods:
//   AllowedVolatileFunctions) or runs a query or a type of its own
//   (table_to_xml and its kin, query_to_xml, ts_stat, …), nor any the server
//   cannot stop (UnstoppableFunctions, and the XML forms named there); every
//   collation a value, a column or a comparison uses is one of the server's
//   own too (COLLATE "zh-x-icu" among them); where a text
//   search parser or template was made later, no text search function or
//   operator that reads with the default configuration (the one-argument
//   forms, @@ on texts). Anything made later, by the office, an extension or
//   a superuser, is refused, naming it: an office's own functions cannot be
//   called from typed queries. What the planner and executor add to such a
//   query (inlined bodies, negators, estimators, argument defaults, index
//   probes) is then the server's own too, so the plan is not read. A tree
//   that cannot be read whole (a node the runner does not know) is refused.
//   What runs is that view, its values read from settings of the
//   transaction: the tree checked, never a second reading of the text (its
//   names were bound as the view was made); its rows keep the statement's
//   own column names and order. It runs on the session's own search path
//   (the database's or the role's), the check's statements alone resolving
//   in pg_catalog: what it looks up by name while it runs (to_regclass,
//   current_schema(), current_setting('search_path'), has_table_privilege,
//   a regclass's text) gives what the same text gives in psql as that role;
// - bounded: the program keeps its own clock over every statement and every
//   batch: after [DBConfig] QueryTimeout seconds (default 30) the statement
//   is cancelled and the runner's connection closed; its session looks at
//   its client every second (servers from 14 on), so the server ends it then
//   whatever the statement catches, as it does when the program is killed.
//   A few of the server's own calls look at no interrupt while they work (a
//   long translate, btrim with a long set, jsonb's ?| and ?& and arrays' @>
//   and <@ over very long arrays, the distance of two long paths, libxml's
//   parsing): their session runs on past the cancel, the closed connection
//   and pg_terminate_backend until the call is done. So no typed text is
//   sent while a server session given up by any copy of the program of
//   this user on this workstation still runs, whatever role each copy
//   logs in as and across restarts. Before a typed statement is sent, its
//   session (pid and start) and the copy that sends it (its pid and start)
//   are recorded, with the server and database, in a small file of the
//   user's program folder (typed-queries.json, written whole, read and
//   written under a lock the copies share, waited for a second at most:
//   past it the text is not sent, and the refusal says
//   "查询记录 typed-queries.json 被本机另一个程序占用，请稍后再试");
//   the record goes once the
//   statement ended and is marked given up the moment the runner gives it
//   up (at its time, row or size limit); a record whose copy is gone
//   (killed) counts as given up. Before each typed text, a session recorded
//   as given up that is still active on that server (the same pid and
//   start in pg_stat_activity) keeps it from being sent: the refusal says
//   "上一个查询仍在数据库服务器上运行（已运行 N 秒），请稍后再试".
//   Nothing else does: a live statement of another copy, of another user
//   of the same host or of another workstation never refuses a text. The
//   look adds no round trip while nothing is recorded as given up. The
//   runner asks the server to end a session it gave up only where the
//   program's own role
//   may (a superuser; for a query role that is no superuser, a role with its
//   rights or pg_signal_backend's), as the catalog says in the same
//   statement, and never otherwise (no refused request in the server's
//   log).
//   A result of more than [DBConfig] QueryMaxRows rows (default 100,000), or
//   whose rows hold more than [DBConfig] QueryMaxBytes bytes (default
//   256 MB), is refused; on PostgreSQL rows are read through a cursor, a row
//   at a time, in batches that never ask for more than the limits leave (one
//   value the server sends whole is held whole, up to the server's own 1 GB);
//   on SQLite no one value may grow past the size limit (the engine's own
//   length limit), a row's values are counted off the engine's own before
//   any is read out, a text printf or format cannot build within the
//   limit is the size message, never NULL, and whatever the text computes
//   (values, rows of them, copies) the engine's heap in the worker below
//   holds at most the size limit and a quarter (at least 64 MB more), less
//   the rows already handed over, the worker's data as much (where no sanitizer reserves
//   address space): beyond it the size message;
// - contained: on PostgreSQL it runs on a connection of the runner's own,
//   never the program's, so session settings, locks and temporary objects
//   stay off the shared connection; that connection logs in as
//   [DBConfig] QueryUID (QueryPWD) when set, else as the program's user
//   (a role that can only read restrains who writes typed queries), names
//   itself "tavrin typed query", and is kept from job to job (see
//   TypedQueryJob); the program's shared connection never runs it, except
//   inside a transaction the caller holds (the demo database is made in
//   one), where a second connection would not see the caller's rows: there
//   its view is made under a savepoint rolled back, and it runs under one
//   made read-only and rolled back. On SQLite it runs in a worker process
//   of the program's own (tavrin_sqlite_worker, beside the program or where
//   the build put it; kept for the session), on a read-only connection of
//   its own to the database file (inside a transaction the caller holds,
//   and for a database in memory, to a copy of the database as the caller's
//   connection reads it, handed to the worker), under PRAGMA query_only; its
//   rows come back in batches; the caller waits by the program's clock, its
//   thread's events turning (user input left for later). At the time limit
//   the worker is killed: the caller is told at once, and nothing of the
//   statement runs on or holds memory (a call of the engine that does not
//   look at an interruption, a long instr(), replace(), LIKE, ends with it);
//   the next typed query starts a worker anew. The worker takes one
//   statement at a time: a typed query asked while one runs (from a timer
//   of the waiting window) is refused as stopped
//   ("没有运行：上一个查询仍未结束，请稍后再试").
//   A typed statement never keeps a save waiting: the program keeps its file in
//   WAL mode (common::PrepareSession: set with no statement open, read
//   back, a rollback-mode file converted), where a reader holds nothing a
//   writer waits for, so every save of the program and of a second program
//   on the file goes through while it reads; and synchronous=NORMAL, which
//   loses no committed save on a power failure only in WAL mode. The typed
//   connection opens the same file read-only, with its shared memory, and
//   never changes the journal mode. Where the file cannot be in WAL mode (a
//   file system without shared memory, a folder that takes no new files;
//   for now, a rollback-mode file another program holds open), the program
//   says so in one sentence as it opens the database and goes
//   on in the mode the file has, with synchronous=FULL; there a reading
//   statement keeps saves waiting (up to the busy timeout) until it ends or
//   its worker is killed at the time limit. Bounded on
//   SQLite: the typed connection's length limit is QueryMaxBytes, so no one
//   value grows past it; a row's values are counted before any is read out;
//   printf and format, which the connection provides itself (to give the
//   size message for a text they cannot build within the limit, never
//   NULL), give the engine's own result for every text within it.
// What the check covers, on PostgreSQL: a typed text cannot write, cannot
// call the office's own code or any object made after the server's own,
// cannot make anything of the database's run before the check, and never
// keeps the workstation waiting past its limit; while a typed backend given
// up by a copy of the program of a user runs on, no copy of that user sends
// another. What it does not cover: it reads the
// database's definitions as they stand when it begins; a change made with
// the owner's or a superuser's rights during the few milliseconds of a check
// (an index, a statistics object or a partition attached, a domain
// constraint added, an event trigger enabled) is not excluded. Whoever holds
// those rights can run any code directly, and every workstation's settings
// file holds the program's role and password: the check guards against
// mistakes and against texts alone, not against someone holding the
// owner's rights. The stock calls the server cannot stop once they run are
// bounded by the given-up backend of a user's copies, as above.
// A word check before all that refuses, in plain words, what the engine would
// refuse later, the server functions it knows to act outside a transaction,
// and a '?' marker glued to a name, a number or '$' (numbered, it would read
// otherwise than as checked): an early, friendly message; what the server
// says holds. On PostgreSQL a text given no values takes no marker: a '?'
// there is an operator's character (jsonb's ?, ?| and ?&), but where a value
// would stand, which reads as a marker. Every refusal is a TypedQueryRefused
// whose message names what was refused; a server's error is its message and
// detail with its number: the statement text appears in neither.
#pragma once

#include "db.h"

#include <QString>
#include <chrono>
#include <functional>
#include <stdexcept>

namespace db {

class TypedQueryRefused : public std::runtime_error {
public:
    enum Reason { NotAllowed, TimedOut, TooManyRows, TooLarge };
    explicit TypedQueryRefused(const QString &message, Reason reason = NotAllowed)
        : std::runtime_error(message.toStdString()), m_message(message), m_reason(reason)
    {
    }
    const QString &message() const { return m_message; }
    Reason reason() const { return m_reason; }
    // True when the statement ran and was stopped (at the time limit, the
    // row limit or the size limit): the message then reads as what happened to the query
    // ("运行超过 30 秒仍未完成，已停止"), not as why it may not run.
    bool stopped() const { return m_reason != NotAllowed; }

private:
    QString m_message;
    Reason m_reason;
};

// Section "DBConfig", key "QueryTimeout": the seconds a typed query may run
// (default 30; a value that is no whole number above 0 gives the default).
int QueryTimeoutSeconds();

// Section "DBConfig", key "QueryMaxRows": the most rows a list or a
// collection takes from a typed query (default 100,000; a value that is no
// whole number above 0 gives the default).
int QueryMaxRows();

// Section "DBConfig", key "QueryMaxBytes": the most bytes the rows a list or
// a collection takes from a typed query may hold (default 256 MB; a value
// that is no whole number above 0 gives the default).
qint64 QueryMaxBytes();

// The volatile server functions a typed query may call on PostgreSQL: they
// read the clock, make random numbers or sample a table's rows, and change
// nothing.
inline constexpr const char *AllowedVolatileFunctions[] = {"random", "clock_timestamp", "timeofday", "system", "bernoulli"};

// The server functions a typed query may not call on PostgreSQL, beside those
// that run a query of their own, because they do not look at interrupts while
// they work: the server could stop neither them at the time limit nor their
// session, which would run on, busy, long after (for XPath a time that grows
// with the square of the nodes). libxml's XPath and its parsing of a text as
// XML; so are the forms XMLTABLE, XMLPARSE, IS DOCUMENT, XMLSERIALIZE of a
// document, and a text read as an XML value by the type's input (a cast, a
// literal, a column definition list or a row of a type holding xml).
inline constexpr const char *UnstoppableFunctions[] = {"xpath", "xpath_exists", "xmlexists", "xml", "xml_in", "xml_is_well_formed",
                                                       "xml_is_well_formed_document", "xml_is_well_formed_content"};

// The longest text a typed query may be, in characters.
inline constexpr qsizetype TypedQueryMaxChars = 100000;

// The most values a typed query may take (its '?' markers; a raw-data
// query's @参数1 and @参数2): more are refused in words before anything is
// sent (the server reads a long chain of them deeper than it may go).
inline constexpr qsizetype TypedQueryMaxMarkers = 100;

// Why a typed text may not run on `engine` (empty when it may; an empty text
// may, as "no query"). It must be one SELECT (or WITH … SELECT) statement
// without parameter markers (a '?' as above), statement separators, writing
// words or row locks, and call none of the server functions that act outside
// a transaction (signalling sessions, reading or writing server files, large
// objects, advisory locks, sequences, settings, sleeping, running text as SQL).
// `typedChars` as for TypedQueryOptions.
QString CheckTypedQuery(const QString &sql, Engine engine, qsizetype typedChars = -1);

// What a caller wants of a typed query.
struct TypedQueryOptions {
    // How many characters at the start of the text the user typed (the
    // rest is the program's: a condition, line breaks between pieces); -1
    // when the user typed all of it. The length limit counts these.
    qsizetype typedChars = -1;
    // Only the first row is wanted: the statement stops after it, and the
    // row limit does not apply.
    bool firstRowOnly = false;
};

// Runs a typed query on `db`'s database, handing each result row to `row`.
// `sql` may hold '?' markers (outside quotes and comments) the program put
// there, one per value of `params`; everything else is the user's text.
// Throws TypedQueryRefused as above, and db::Error for a statement the
// database refuses (its description, without the statement text).
void RunTypedQuery(const Db &db, const QString &sql, const Params &params, const std::function<void(const Row &)> &row,
                   const TypedQueryOptions &options = {});

// What a caller keeps of a typed query's rows on SQLite, as it keeps it (a
// print's list and head, a collection's rows, as text): counted before each
// copy is made, and past [DBConfig] QueryMaxBytes the query stops with the
// size message (a TypedQueryRefused, TooLarge), as it does when the rows
// handed over pass it; so it does where a value, its copy in the worker and
// its text would pass what the program and the worker may hold together
// (the limit and a quarter, at least 64 MB more). Thrown from the row
// function, it ends the query there. (On PostgreSQL the rows handed over
// alone are counted.)
class TypedQueryKept {
public:
    // How the caller keeps the rows: the first row alone, a text kept as it
    // is (a print's head); rows, a text kept as it is (a collection); rows,
    // each text copied and a copy of it drawn (a print's list).
    enum Way { FirstRow, Rows, DrawnRows };
    TypedQueryKept(const Db &db, Way way);
    // Counts the text of `value` as about to be kept (once for a value
    // whose one text is kept in several places).
    void addText(const QVariant &value);

private:
    qint64 m_most;
    qint64 m_kept = 0;
    Way m_way;
    bool m_counts;
};

// Why the server refuses to let a typed query run, empty when it may: the
// server's own check alone (the word check left out), as RunTypedQuery makes
// it on PostgreSQL before the statement runs. `sql` and `params` as for
// RunTypedQuery. On SQLite the engine decides as the statement is prepared:
// always empty.
QString ServerCheckTypedQuery(const Db &db, const QString &sql, const Params &params);

// One user action that runs typed queries (a print, a collection run) holds
// a job around them. On PostgreSQL the job's statements run on one
// connection of the runner's own (cloned from the connection it was asked to
// run on, logged in as [DBConfig] QueryUID when set), and the next job reads
// on the same connection: a fresh server session would read the catalog
// cold on every print. A statement outside any job is a job of its own.
// Between two statements, of one job or of two, nothing of the first
// reaches the second: each runs in its own READ ONLY transaction, always
// rolled back, after which the session's advisory locks, sequence values and
// any statement prepared from SQL are dropped (the runner's own prepared
// statements stay, with their plans, as does one temporary sequence that keeps
// the session's temporary schema). What the check found of the server's own
// functions, operators and types is not asked about again while the
// catalogs' newest ids stay, also on a connection opened again to the same
// database as the same user in this process; the office's types are asked
// about again in every job, relations (and their locks) in every statement.
// The connection is closed,
// and a fresh one opened for the next statement, when any of that fails (the
// connection was lost, the server ended the session, the time limit closed
// it), when [DBConfig] QueryUID or QueryPWD changed, and with the connection
// it was cloned from (CloseTypedQueryConnection, a new login); a server that
// ended it while idle is no error. A job whose statements ask for another
// database reads there on a connection opened for each statement and closed
// after it. Jobs nest; a job, and the connection kept, belong to the thread
// that made them. On SQLite the runner keeps one read-only connection to the
// database file from statement to statement, jobs or not
// (CloseTypedQueryConnection closes it); there, and for a statement inside a
// transaction the caller holds, a job changes nothing.
class TypedQueryJob {
public:
    TypedQueryJob();
    ~TypedQueryJob();
    TypedQueryJob(const TypedQueryJob &) = delete;
    TypedQueryJob &operator=(const TypedQueryJob &) = delete;
};

// Closes the connection this thread's runner keeps for the connection
// `connectionName`, if any, and the one the SQLite runner keeps (once a
// statement still ending on it ends) (called when that connection is closed
// or opened anew).
void CloseTypedQueryConnection(const QString &connectionName);

// A window about to run typed queries on `db` (the print dialog, the
// collection window) says so as it opens. On PostgreSQL, when this thread's
// runner keeps no connection fit for `db`, one is opened in the background
// while the user chooses: it logs in and reads, with a check of its own,
// what a new server session reads cold. The next job (of this thread) waits
// for it when it is not ready yet, and reads on it. Nothing is said of a
// failure: that job opens a connection of its own, and says why it cannot.
// Nothing is done inside a job. On SQLite the worker is started ahead, and
// its connection opened to the database file, the same way. A job that
// finds the opening still logging in takes it over: it waits for that login
// alone (the server's [DBConfig] ConnectTimeout in all for the login and the
// session's set-up, from the window's opening) and says why it failed, without a login of its own after it. The
// opening can be given up at any moment, its socket closed and its thread
// joined at once: by StopPreparingTypedQueries, CloseTypedQueryConnection (a
// new login) and EndTypedQueries.
void PrepareTypedQueries(const Db &db);

// A window that prepared typed queries closes: a connection this thread's
// runner is still opening ahead is given up (one already open stays for the
// next job).
void StopPreparingTypedQueries();

// The program quits (and before the application object goes): this
// thread's runner ends, its connection being opened ahead given up and its
// thread joined, the connection it keeps closed; nothing of it is left for
// the end of the thread.
void EndTypedQueries();

// The program ends from inside an event loop that a typed query's wait may
// be turning (a signal, a lost display): on SQLite the worker ends at once,
// a statement still running ending with it (its caller told the connection
// is gone), and none starts again until the program closes its connection;
// nothing waits for that statement. (A wait on the server turns no events.)
void EndTypedQueriesForQuit();

// How many connections of its own the runner holds open now, over all
// threads (the tests look).
int TypedQueryConnectionsHeld();

// Forgets what the check found of every database (the benchmarks' first
// print of a program run): the next connection the runner opens asks it all
// again.
void ForgetTypedQueryFindings();

// How many connections of its own the runner has opened in this process (the
// tests count them).
quint64 TypedQueryConnectionsOpened();

} // namespace db

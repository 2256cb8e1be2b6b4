// The query API every screen uses. Statements are parameterised: values are
// bound ('?' placeholders), never spliced into the SQL text. Rows are read by
// column name, case-insensitively, so both engines (which fold unquoted names
// differently) agree.
#pragma once

#include "money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <climits>
#include <functional>
#include <optional>
#include <vector>
#include <stdexcept>

namespace db {

enum class Engine { SQLite, PostgreSQL };

// The error number and text of a connection that is gone (the server ended
// the session, the network or the database file went away) where the driver
// gives none of its own.
inline constexpr const char *ConnectionLostNumber = "08006";
// The error number of a connection given up because its server answered a
// statement with nothing for too long (a lost connection as well).
inline constexpr const char *UnansweredNumber = "08000";
QString ConnectionLostText();
// The start of the words for a statement whose server `server` (host and
// port) stayed connected but sent nothing for `seconds` (the statement was
// given up): what the statement's action then says follows it ("。", or what
// a save did not save).
QString UnansweredText(const QString &server, int seconds);
// The description of a statement that gave up waiting for a lock another
// workstation holds (PostgreSQL's lock time-out, error 55P03; SQLite's busy
// database file) or that the server ended because two workstations waited
// for each other (PostgreSQL's deadlock, error 40P01).
QString LockWaitText();
// The description of a write to an SQLite file the program may only read
// (opened read-only: on a medium or in a folder it may not write).
QString ReadOnlyFileText();
// The text of a failure's box: `numbered` (the window's "错误号…错误描述…"
// text), except for a lock wait, a lost connection and a server that did not
// answer, whose boxes say their sentence alone ("数据库连接已断开", or with
// "，本次修改没有保存。" where a write was refused).
QString ErrorBoxText(const QString &description, const QString &numbered);
// Whether `description` is one of the sentences a box says alone: a lock
// wait's, a lost connection's, or a server's that did not answer.
bool IsSentenceAlone(const QString &description);

// A user's save, for as long as it lives (on the stack of the button's
// handler, before anything it reads): a connection found lost by any of its
// statements, the reads before its transaction too (the server's clock, the
// row it checks), says "，本次修改没有保存。" after ConnectionLostText().
class SaveAction {
public:
    SaveAction();
    ~SaveAction();
    SaveAction(const SaveAction &) = delete;
    SaveAction &operator=(const SaveAction &) = delete;
};

class Error;
// The engine's own reason for refusing a statement, on one line, without the
// error number the driver puts after it (syntax error at or near "Fro").
QString EngineReason(const Error &e);
// Whether the engine refused the statement as it was written (its syntax, a
// name it does not have, a value of the wrong type): not a lost connection, a
// lock wait, a login or a right the session lacks.
bool IsRejectedStatement(const Error &e);

// A failed statement. what() carries the driver's description; the SQL text
// is kept apart (it never holds bound values or secrets).
class Error : public std::runtime_error {
public:
    Error(const QSqlError &err, const QString &sql, bool connectionLost = false);
    const QSqlError &sqlError() const { return m_err; }
    const QString &sql() const { return m_sql; }
    // The driver's description, as shown to users ("错误描述").
    QString description() const;
    // The native error code ("错误号").
    QString number() const;
    // True when the failure is a unique-key violation.
    bool isUniqueViolation() const;
    // True when the connection was lost: the next statement outside a
    // transaction opens it again.
    bool isConnectionLost() const { return m_lost; }
    // True when the connection was given up because the server sent nothing
    // for too long (PostgreSQL): its statement is not run again at once.
    bool isUnanswered() const { return m_lost && m_err.nativeErrorCode() == QLatin1String(UnansweredNumber); }
    // True when the statement gave up waiting for another workstation's lock
    // (PostgreSQL's lock time-out, SQLite's busy or locked database file).
    bool isLockTimeout() const;
    // True when the server ended the transaction to break a deadlock.
    bool isDeadlock() const;

private:
    QSqlError m_err;
    QString m_sql;
    bool m_lost = false;
};

// What a failure says to users: a failed statement's description, any other
// failure's own text.
QString DescriptionOf(const std::exception &e);

// One row of a result, addressed by column name (case-insensitive).
class Row {
public:
    Row() = default;
    explicit Row(const QSqlRecord &rec) : m_rec(rec) {}

    bool has(const QString &column) const { return m_rec.indexOf(column) >= 0; }
    // The raw value; throws std::out_of_range for an unknown column.
    QVariant value(const QString &column) const;
    QVariant value(int index) const
    {
        return index >= 0 && index < m_values.size() ? m_values[index] : m_rec.value(index);
    }
    bool isNull(const QString &column) const;

    QString str(const QString &column) const;      // NULL → ""
    int toInt(const QString &column) const;        // NULL → 0
    qint64 toLong(const QString &column) const;    // NULL → 0
    double toDouble(const QString &column) const;  // NULL → 0
    bool flag(const QString &column) const;        // NULL → false; bit/boolean/int
    Money money(const QString &column) const;      // NULL → 0
    QDateTime dateTime(const QString &column) const; // NULL → invalid
    QDate date(const QString &column) const;         // NULL → invalid
    QByteArray bytes(const QString &column) const;   // NULL → empty

    int count() const { return m_rec.count(); }
    QString columnName(int i) const { return m_rec.fieldName(i); }
    // The columns' names and types with the row's values.
    QSqlRecord record() const;
    // Sets one value in place (a reader filling one row after another).
    void setValue(int index, QVariant value);

private:
    int index(const QString &column) const;
    QSqlRecord m_rec;
    // A row valued in place holds its values here (empty until then), read
    // by position without copying a field; its record keeps the columns'
    // names and types, its values set as the record is asked for.
    QVariantList m_values;
};

using Params = QVariantList;
using Rows = QList<Row>;

// A list's statement with its bound values: what a reader runs, and what the
// benchmarks run bare beside the window that shows it.
struct Statement {
    QString sql;
    Params params;
};

// The current row of a forward-only read (Db::read), addressed by column
// position: no record is built per row. What each column holds is looked at
// once per statement; dates and date-times are read from their text as the
// wall-clock times they are, the workstation's offset from UTC looked up once
// per day the rows hold, never per value.
class Cursor {
public:
    int count() const { return int(m_temporal.size()); }
    // The position of a column by name (case-insensitive), -1 when none:
    // looked up once per statement, then read by position.
    int indexOf(const QString &column) const { return m_record.indexOf(column); }
    bool isNull(int i) const;
    QVariant value(int i) const;
    QString str(int i) const;        // NULL → ""; as Row::str
    // Column i's text as str() gives it, handed to `use` (a const QString &):
    // a text value straight from where the driver holds it, without a string
    // of its own. NULL: `use` is not called.
    template <class Use> void useText(int i, Use &&use) const
    {
        const QVariant v = value(i);
        if (v.isNull())
            return;
        if (v.typeId() == QMetaType::QString)
            use(*static_cast<const QString *>(v.constData()));
        else
            use(str(i));
    }
    // Column i's text as str() gives it, appended to `out`; nothing for a
    // NULL. On PostgreSQL a text or whole-number column is decoded from the
    // server's text straight into `out`, without a value of its own.
    void appendText(int i, QString &out) const;
    int toInt(int i) const { return int(toLong(i)); }
    qint64 toLong(int i) const;      // NULL → 0
    double toDouble(int i) const;    // NULL → 0
    bool flag(int i) const;          // NULL → false
    Money money(int i) const;        // NULL → 0; as Row::money
    QDate date(int i) const;         // NULL → invalid
    QDateTime dateTime(int i) const; // NULL → invalid
    // A date or date-time column the server sends as text (read it with
    // date()/dateTime(), which take it from its digits).
    bool isTemporal(int i) const { return i >= 0 && i < count() && m_temporal[size_t(i)]; }

private:
    friend class Db;
    // Reads the rows of the driver's query (SQLite).
    explicit Cursor(const QSqlQuery &q);
    // Reads the rows of a PostgreSQL result (the client library's
    // PGresult), the row at m_row.
    explicit Cursor(const void *pgResult);
    // The column's text as the server sent it (PostgreSQL date columns);
    // nullptr when there is none to read.
    const char *rawText(int i) const;
    // PostgreSQL, a text or whole-number column: true with the server's text
    // of it in `chars` (nullptr for a NULL); false when it is read as a value.
    bool plainText(int i, const char *&chars) const;
    // PostgreSQL, a whole-number column: true with its value (0 for a NULL).
    bool wholeNumber(int i, qint64 &n) const;
    // What m_plain holds for such a column; kDecimal: a NUMERIC, whose text
    // is handed over as it came.
    static constexpr char kText = 1, kWhole = 2, kDecimal = 3;
    const QSqlQuery *m_q = nullptr;
    const void *m_pg = nullptr;     // PostgreSQL: the statement's result
    int m_row = 0;                  // PostgreSQL: the current row in it
    QSqlRecord m_record;
    std::vector<char> m_temporal;   // per column: a date or date-time the server sends as text
    std::vector<char> m_plain;      // per column: kText, kWhole or kDecimal where PostgreSQL's text of it is what str() gives
    // Seconds ahead of UTC by Julian day in the workstation's zone;
    // kOffsetChanges on a day the zone changes its offset (each time is
    // looked up there). Shared by the statements of this thread, taken on
    // the first date-time read.
    static constexpr int kOffsetChanges = INT_MIN;
    mutable QHash<qint64, int> *m_dayOffsets = nullptr;
    QDateTime wallClock(QDate date, QTime time) const;
    bool digits(int i, QDate &date, QTime &time, QVariant &value) const;
};

// A database connection: the shared one (db::main()) or another opened for a
// second workstation in tests. On PostgreSQL every statement runs through the
// client library on the driver's session (the same transaction), in one
// round trip, its values apart from the statement text; rows, errors and lost
// connections read as the driver gives them.
//
// A lost connection (the server ended the session, the server or the
// database file went away): a read (query, queryOne, scalar, read, forEach
// of a statement that only reads) outside any transaction runs once more on
// a new session before anything is said; it fails only when that cannot be
// opened. A write, or any statement inside a transaction, is never sent
// twice: it fails with ConnectionLostText() (a transaction with
// "，本次修改没有保存。"), and the next action opens the connection again.
class Db {
public:
    explicit Db(const QString &connectionName = QString());

    QSqlDatabase handle() const;
    Engine engine() const;
    bool isOpen() const;

    Rows query(const QString &sql, const Params &params = {}) const;
    std::optional<Row> queryOne(const QString &sql, const Params &params = {}) const;
    // First column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const Params &params = {}) const;
    // INSERT/UPDATE/DELETE/DDL; returns the number of rows affected.
    int exec(const QString &sql, const Params &params = {}) const;
    // An INSERT into a table whose key column is `idColumn` (an identity
    // column); returns the new key. Appends RETURNING to the statement.
    qint64 insert(const QString &sql, const Params &params = {}, const QString &idColumn = QStringLiteral("ID")) const;
    // Runs one statement once for each list of values in `each`, prepared
    // once: SQLite compiles it once, PostgreSQL prepares it once per session
    // on the server and runs it by name, one round trip per list of values
    // (many rows written alike). `after(n)`, when given, is called after the
    // n-th run. Returns the number of rows affected in all.
    int execEach(const QString &sql, const QList<Params> &each,
                 const std::function<void(qsizetype)> &after = {}) const;
    // Several statements without parameters (DDL scripts), one after another.
    void batch(const QStringList &statements) const;
    // Reads the result forward, calling `row` with each row in turn, its
    // values addressed by position: for lists of many rows. The statement
    // runs as every other does (bound values, failures, lost connections).
    void read(const QString &sql, const Params &params, const std::function<void(const Cursor &)> &row) const;
    // Calls `row` for each result row without collecting them.
    void forEach(const QString &sql, const Params &params, const std::function<void(const Row &)> &row) const;

    // Runs fn inside one transaction: commits when it returns, rolls back and
    // rethrows when it throws. Nested calls join the outer transaction. When
    // the connection breaks on the way, the Error says whether the
    // transaction was committed (then it returns normally) or not: on
    // PostgreSQL a COMMIT whose connection broke or whose server did not
    // answer is asked about on a connection of its own within
    // CommitOutcomeBound, else it fails as not known to be saved. A
    // transaction the server ended to break a deadlock runs once more (twice
    // at most), after a short pause. On PostgreSQL the whole call (its runs
    // again included) waits for other workstations' locks LockTimeout seconds
    // in all, however many locks it meets: each statement runs under what is
    // left; then it fails with LockWaitText().
    void transaction(const std::function<void()> &fn) const;
    bool inTransaction() const;
    // Inside a transaction: its statements from here on wait for locks
    // without end (two workstations setting up one server: the second waits
    // for the first however long it takes). Nothing outside one, or on SQLite.
    void waitForLocksWithoutLimit() const;

    // Runs fn in a transaction, retrying (up to `attempts` times) when it fails
    // on a unique-key violation: for numbers handed out as "largest + 1". The
    // runs wait for locks LockTimeout seconds in all, as one transaction.
    void transactionWithUniqueRetry(const std::function<void()> &fn, int attempts = 5) const;

    QString connectionName() const { return m_name; }

private:
    void transactionOnce(const std::function<void()> &fn) const;

    QString m_name;
};

// The shared connection of the program (DbConnection).
Db main();

// Forgets what was noted about the connection `name` (lost, failed
// statements): called when it is opened anew.
void ResetConnectionState(const QString &name);

// Notes that the connection `name` lost its server, found by code that talks
// to the driver's own client library: the next statement outside a
// transaction opens it again.
void NoteConnectionLost(const QString &name);

// How long a save whose COMMIT went unanswered may take to learn, on a
// connection of its own (its login and its answer), whether the server
// committed it.
inline constexpr std::chrono::seconds CommitOutcomeBound{5};

// A date-time as either engine returns it (QDateTime from PostgreSQL, text
// from SQLite); invalid for NULL. Row::dateTime reads columns by name with it;
// lists that read their rows by position use it directly.
QDateTime toDateTime(const QVariant &v);

// A flag column read as a truth value: NULL is false; a bool as it is; "true"/"t"
// in any case; otherwise any non-zero number.
bool toFlag(const QVariant &v);

// Converts a value for binding on the given engine (dates as text on SQLite,
// Money as exact decimal text).
QVariant bindable(const QVariant &v, Engine engine);

} // namespace db

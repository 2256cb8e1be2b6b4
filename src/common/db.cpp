#include "db.h"

#include "connection.h"
#include "pgwire.h"

#include "platform/endsignals.h"
#include "platform/ui.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QMetaType>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlResult>
#include <QStringDecoder>
#include <QTimeZone>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace db {

namespace {

const QString kMainConnection = QStringLiteral("DbConnection");

// A value kept for each connection by its name. Each thread keeps its own
// connections, but the tables are the process's: every look and change
// holds the table's lock for itself alone, and nothing of a table is kept
// by reference past it.
template <typename T>
class ByConnection {
public:
    T value(const QString &name) const
    {
        const std::lock_guard hold(m_lock);
        return m_values.value(name);
    }
    std::optional<T> find(const QString &name) const
    {
        const std::lock_guard hold(m_lock);
        const auto it = m_values.constFind(name);
        return it == m_values.cend() ? std::nullopt : std::optional<T>(*it);
    }
    void set(const QString &name, const T &value)
    {
        const std::lock_guard hold(m_lock);
        m_values.insert(name, value);
    }
    T take(const QString &name)
    {
        const std::lock_guard hold(m_lock);
        return m_values.take(name);
    }
    void remove(const QString &name)
    {
        const std::lock_guard hold(m_lock);
        m_values.remove(name);
    }
    // Changes the value `name` has (a new one when it has none) under the
    // lock; `change` returns whether the value stays.
    template <typename F>
    void change(const QString &name, F change)
    {
        const std::lock_guard hold(m_lock);
        auto it = m_values.find(name);
        if (it == m_values.end())
            it = m_values.insert(name, T{});
        if (!change(*it))
            m_values.erase(it);
    }
    // Changes the value `name` has, when it has one, under the lock.
    template <typename F>
    void changeIfKept(const QString &name, F change)
    {
        const std::lock_guard hold(m_lock);
        if (const auto it = m_values.find(name); it != m_values.end())
            change(*it);
    }

private:
    mutable std::mutex m_lock;
    QHash<QString, T> m_values;
};

// The depth of the transaction each connection is in (0: none).
ByConnection<int> &transactionDepth()
{
    static ByConnection<int> depth;
    return depth;
}

// Connections that lost their server (or file) and are reopened by the next
// statement run outside a transaction.
ByConnection<bool> &lostConnections()
{
    static ByConnection<bool> lost;
    return lost;
}

// PostgreSQL: a save waits for other workstations' locks LockTimeout seconds
// in all, however many it meets. The save (the outermost transaction, with
// the runs again after a deadlock or a taken number) starts its clock; each
// statement in it runs under what is left, set for the transaction alone
// when it has become shorter than the time-out in force.
struct LockBudget {
    QElapsedTimer since;
    qint64 budgetMs = 0;   // 0: waits without end
    qint64 inForceMs = 0;  // the transaction's lock time-out now
    int saves = 0;         // the save and the calls nested in it
    bool unlimited = false;
};

ByConnection<LockBudget> &lockBudgets()
{
    static ByConnection<LockBudget> budgets;
    return budgets;
}

// What a save may still wait is set again only when it has become this much
// shorter than the time-out in force: at most this much more in all, and a
// quick save's statements run without a word more.
constexpr qint64 kLockBudgetSlackMs = 100;

// The save on connection `name` for as long as it lives (nested: the
// outermost's).
class SaveLockBudget {
public:
    SaveLockBudget(const QString &name, Engine engine) : m_name(name)
    {
        const qint64 budgetMs = engine == Engine::PostgreSQL ? qint64(common::LockTimeoutSeconds()) * 1000 : 0;
        lockBudgets().change(name, [&](LockBudget &b) {
            if (b.saves++ == 0) {
                b.since.start();
                b.unlimited = false;
                b.budgetMs = budgetMs;
                b.inForceMs = budgetMs;
            }
            return true;
        });
    }
    ~SaveLockBudget()
    {
        lockBudgets().change(m_name, [](LockBudget &b) { return --b.saves > 0; });
    }
    SaveLockBudget(const SaveLockBudget &) = delete;
    SaveLockBudget &operator=(const SaveLockBudget &) = delete;

private:
    QString m_name;
};

// PostgreSQL: the transaction id of the open transaction, to learn after a
// connection broke during COMMIT whether the transaction was committed.
ByConnection<qint64> &openTransactionIds()
{
    static ByConnection<qint64> ids;
    return ids;
}

QSqlError lostError(const QString &description)
{
    return QSqlError(description, QString(), QSqlError::ConnectionError, QString::fromLatin1(ConnectionLostNumber));
}

// The forms both engines send dates in ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss",
// with a fraction of up to six digits, 'T' or blank between), read digit by
// digit; false for anything else (a zone suffix included).
int charCode(QChar c) { return c.unicode(); }
int charCode(char c) { return static_cast<unsigned char>(c); }

template <class Text>
bool parseIsoDigits(const Text &t, qsizetype n, QDate &date, QTime &time)
{
    auto at = [&](qsizetype i) { return charCode(t[i]); };
    auto number = [&](qsizetype from, int count, int &out) {
        out = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const int c = at(i);
            if (c < '0' || c > '9')
                return false;
            out = out * 10 + (c - '0');
        }
        return true;
    };
    int y, mo, d, h = 0, mi = 0, sec = 0, ms = 0;
    if (n < 10 || at(4) != '-' || at(7) != '-' || !number(0, 4, y) || !number(5, 2, mo) || !number(8, 2, d))
        return false;
    if (n > 10) {
        if (n < 19 || (at(10) != ' ' && at(10) != 'T') || at(13) != ':' || at(16) != ':' || !number(11, 2, h)
            || !number(14, 2, mi) || !number(17, 2, sec))
            return false;
        if (n > 19) {
            if (at(19) != '.' || n < 21 || n > 26)
                return false;
            int frac = 0;
            if (!number(20, int(n - 20), frac))
                return false;
            for (qsizetype k = n - 20; k < 3; ++k) frac *= 10;
            for (qsizetype k = n - 20; k > 3; --k) frac /= 10;
            ms = frac;
        }
    }
    date = QDate(y, mo, d);
    time = QTime(h, mi, sec, ms);
    return date.isValid() && time.isValid();
}

QDateTime parseDateTimeText(const QString &s)
{
    static const char *formats[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
                                    "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-dd", "yyyy/MM/dd HH:mm:ss",
                                    "yyyy/MM/dd", "yyyy-MM-dd HH:mm"};
    const QString t = s.trimmed();
    // The form SQLite stores ("yyyy-MM-dd HH:mm:ss[.zzz]" or "yyyy-MM-dd") is
    // read digit by digit: QDateTime::fromString is slow in long lists.
    QDate date;
    QTime time;
    if (parseIsoDigits(t, t.size(), date, time))
        return QDateTime(date, time);
    for (const char *f : formats) {
        QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    return QDateTime::fromString(t, Qt::ISODateWithMs);
}

// PostgreSQL keeps no NUL in a text, and would cut the statement there;
// refused on both engines alike, without the value.
void refuseNul(const QVariant &v, const QString &sql)
{
    if (v.typeId() == QMetaType::QString && static_cast<const QString *>(v.constData())->contains(QChar(0)))
        throw Error(QSqlError(QStringLiteral("文本中含有不能保存的空字符（NUL）。"), QString(), QSqlError::StatementError,
                              QStringLiteral("22021")),
                    sql);
}

void bindAll(QSqlQuery &q, const Params &params, Engine e, const QString &sql)
{
    for (int i = 0; i < params.size(); ++i) {
        refuseNul(params[i], sql);
        q.bindValue(i, bindable(params[i], e));
    }
}

std::vector<pgwire::PgParam> pgValues(const Params &params, const QString &sql)
{
    std::vector<pgwire::PgParam> values;
    values.reserve(size_t(params.size()));
    for (const QVariant &p : params) {
        refuseNul(p, sql);
        values.push_back(pgwire::pgValue(p));
    }
    return values;
}

} // namespace

// ---- Error -----------------------------------------------------------------

QString ConnectionLostText() { return QStringLiteral("数据库连接已断开"); }

QString UnansweredText(const QString &server, int seconds)
{
    return QStringLiteral("数据库服务器“%1”：%2 秒内没有应答").arg(server).arg(seconds);
}

namespace {

// The words of a statement its server did not answer (UnansweredText), as
// `err` holds them, without what follows them; empty for any other failure.
QString unansweredStart(const QSqlError &err)
{
    static const QRegularExpression start(QStringLiteral("^数据库服务器“.*”：\\d+ 秒内没有应答"));
    if (err.nativeErrorCode() != QLatin1String(UnansweredNumber))
        return QString();
    return start.match(err.databaseText()).captured(0);
}

// A lost connection's failure for a save, a COMMIT, … that the lost
// connection under `e` ended: its words followed by `outcome`
// ("，本次修改没有保存。", …); a server that did not answer keeps saying so.
QSqlError lostAs(const Error &e, const QString &outcome)
{
    if (const QString start = unansweredStart(e.sqlError()); !start.isEmpty())
        return QSqlError(QString(), start + outcome, QSqlError::ConnectionError, QString::fromLatin1(UnansweredNumber));
    return lostError(ConnectionLostText() + outcome);
}

} // namespace

namespace {
// How a window's failed loading reads when the failure is the database's:
// a lock wait's or a lost connection's sentence alone, else its number and
// description.
[[maybe_unused]] const bool g_loadFailureText = [] {
    ui::SetLoadFailureText([](const std::exception &e) {
        if (const auto *dbe = dynamic_cast<const Error *>(&e))
            return ErrorBoxText(dbe->description(), QStringLiteral("错误号：") + dbe->number() + QLatin1Char('\n')
                                                        + QStringLiteral("错误描述：") + dbe->description());
        return QString::fromUtf8(e.what());
    });
    return true;
}();
} // namespace
QString LockWaitText() { return QStringLiteral("其他用户正在修改这些数据，请稍后再试。"); }
QString ReadOnlyFileText()
{
    return QStringLiteral("数据库文件只能读（程序不能写入它或它所在的文件夹），修改不能保存在那里。");
}

bool IsSentenceAlone(const QString &description)
{
    return description == LockWaitText() || description.startsWith(ConnectionLostText())
           || !unansweredStart(QSqlError(QString(), description, QSqlError::ConnectionError, QString::fromLatin1(UnansweredNumber))).isEmpty();
}

QString ErrorBoxText(const QString &description, const QString &numbered)
{
    return IsSentenceAlone(description) ? description : numbered;
}

namespace {
constexpr QLatin1StringView kLockNotAvailable("55P03");
constexpr QLatin1StringView kDeadlock("40P01");

// SQLite: the database file is busy or locked by another connection (the
// busy time-out ran out), primary or extended result codes.
bool isBusyFile(const QSqlError &err)
{
    const QString code = err.nativeErrorCode();
    bool number = false;
    const int n = code.size() < 5 ? code.toInt(&number) : 0;
    return number && ((n & 0xff) == 5 || (n & 0xff) == 6);
}

// SQLite: the file may only be read (a connection opened read-only, a file
// or its folder the program may not write), primary or extended result codes.
bool isReadOnlyFile(const QSqlError &err)
{
    const QString code = err.nativeErrorCode();
    bool number = false;
    const int n = code.size() < 5 ? code.toInt(&number) : 0;
    return number && (n & 0xff) == 8;
}

bool isLockWait(const QSqlError &err)
{
    return err.nativeErrorCode() == kLockNotAvailable || err.nativeErrorCode() == kDeadlock || isBusyFile(err);
}

// A lock time-out (or deadlock, or busy database file) and a lost
// connection say so in words (the client library's English about a broken
// connection is no help to a user); any other failure keeps the driver's
// text.
int &savesUnderWay()
{
    static int saves = 0;
    return saves;
}

QSqlError explained(const QSqlError &err, bool connectionLost)
{
    if (isLockWait(err))
        return QSqlError(QString(), LockWaitText(), err.type(), err.nativeErrorCode());
    if (!connectionLost && isReadOnlyFile(err))
        return QSqlError(QString(), ReadOnlyFileText(), err.type(), err.nativeErrorCode());
    if (!connectionLost)
        return err;
    // A server that did not answer says so, then what the action did not do.
    if (const QString start = unansweredStart(err); !start.isEmpty()) {
        if (err.databaseText() != start && err.databaseText() != start + QStringLiteral("。"))
            return err;
        return QSqlError(QString(), start + (savesUnderWay() > 0 ? QStringLiteral("，本次修改没有保存。") : QStringLiteral("。")),
                         QSqlError::ConnectionError, err.nativeErrorCode());
    }
    const QString said = err.databaseText().trimmed().isEmpty() ? err.driverText() : err.databaseText();
    if (said.startsWith(ConnectionLostText()) && (said != ConnectionLostText() || savesUnderWay() == 0))
        return err;
    // A save says that nothing of it was written.
    return QSqlError(QString(),
                     savesUnderWay() > 0 ? ConnectionLostText() + QStringLiteral("，本次修改没有保存。") : ConnectionLostText(),
                     QSqlError::ConnectionError, err.nativeErrorCode());
}
} // namespace

SaveAction::SaveAction() { ++savesUnderWay(); }
SaveAction::~SaveAction() { --savesUnderWay(); }

Error::Error(const QSqlError &err, const QString &sql, bool connectionLost)
    : std::runtime_error(explained(err, connectionLost).text().toStdString()), m_err(explained(err, connectionLost)),
      m_sql(sql), m_lost(connectionLost)
{
}

QString EngineReason(const Error &e)
{
    QString reason = e.description().simplified();
    const QString code = QLatin1Char('(') + e.number() + QLatin1Char(')');
    if (reason.endsWith(code))
        reason.chop(code.size());
    return reason.trimmed();
}

bool IsRejectedStatement(const Error &e)
{
    return !e.isConnectionLost() && !e.isLockTimeout() && !e.isDeadlock() && e.sqlError().type() == QSqlError::StatementError
           && e.number() != QLatin1String("42501");
}

bool Error::isLockTimeout() const { return m_err.nativeErrorCode() == kLockNotAvailable || isBusyFile(m_err); }

bool Error::isDeadlock() const { return m_err.nativeErrorCode() == kDeadlock; }

QString DescriptionOf(const std::exception &e)
{
    if (const auto *d = dynamic_cast<const Error *>(&e))
        return d->description();
    return QString::fromUtf8(e.what());
}

QString Error::description() const
{
    QString d = m_err.databaseText().trimmed();
    if (d.isEmpty())
        d = m_err.driverText().trimmed();
    if (!d.isEmpty())
        return d;
    // Never an empty box: a failure without a text of the driver's is one of
    // a connection that is not there, but where the engine refused a
    // statement, which is said with its number.
    if (m_lost || m_err.type() != QSqlError::StatementError || m_err.nativeErrorCode().isEmpty())
        return ConnectionLostText();
    return QStringLiteral("数据库没有执行这条语句（错误号 %1）").arg(m_err.nativeErrorCode());
}

QString Error::number() const
{
    const QString n = m_err.nativeErrorCode();
    return n.isEmpty() ? QString::fromLatin1(ConnectionLostNumber) : n;
}

bool Error::isUniqueViolation() const
{
    const QString code = m_err.nativeErrorCode();
    if (code == QLatin1String("23505") || code == QLatin1String("2067") || code == QLatin1String("1555"))
        return true;
    const QString text = m_err.databaseText();
    return text.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive)
           || text.contains(QLatin1String("duplicate key"), Qt::CaseInsensitive);
}

// ---- Row -------------------------------------------------------------------

int Row::index(const QString &column) const
{
    int i = m_rec.indexOf(column);
    if (i < 0)
        throw std::out_of_range("no column " + column.toStdString());
    return i;
}

QVariant Row::value(const QString &column) const { return value(index(column)); }

void Row::setValue(int index, QVariant value)
{
    if (index < 0 || index >= m_rec.count())
        return;
    if (m_values.isEmpty()) {
        // The first value set: the values start as the record's, when every
        // field of it takes one (a read-only field keeps its own).
        QVariantList values;
        values.reserve(m_rec.count());
        for (int i = 0; i < m_rec.count(); ++i) {
            const QSqlField field = m_rec.field(i);
            if (field.isReadOnly()) {
                m_rec.setValue(index, value);
                return;
            }
            values.append(field.value());
        }
        m_values = std::move(values);
    }
    m_values[index] = std::move(value);
}

QSqlRecord Row::record() const
{
    if (m_values.isEmpty())
        return m_rec;
    QSqlRecord rec = m_rec;
    for (int i = 0; i < int(m_values.size()); ++i)
        rec.setValue(i, m_values[i]);
    return rec;
}

bool Row::isNull(const QString &column) const { return value(index(column)).isNull(); }

QString Row::str(const QString &column) const
{
    QVariant v = value(column);
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::Double) {
        // Whole numbers read from a REAL column print without ".0".
        return QString::number(v.toDouble(), 'g', 15);
    }
    return v.toString();
}

int Row::toInt(const QString &column) const { return int(toLong(column)); }

qint64 Row::toLong(const QString &column) const
{
    QVariant v = value(column);
    if (v.isNull())
        return 0;
    bool ok = false;
    qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    return qint64(v.toDouble());
}

double Row::toDouble(const QString &column) const
{
    QVariant v = value(column);
    return v.isNull() ? 0.0 : v.toDouble();
}

bool toFlag(const QVariant &v)
{
    if (v.isNull())
        return false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    // Whole numbers (what the engines hand over for flag columns) are read
    // as they are, without going through their text.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v.toLongLong() != 0;
    default:
        break;
    }
    const QString s = v.toString().trimmed().toLower();
    if (s == QLatin1String("true") || s == QLatin1String("t"))
        return true;
    return v.toLongLong() != 0;
}

bool Row::flag(const QString &column) const { return toFlag(value(column)); }

Money Row::money(const QString &column) const { return Money::fromVariant(value(column)); }

QDateTime Row::dateTime(const QString &column) const { return toDateTime(value(column)); }

QDateTime toDateTime(const QVariant &v)
{
    if (v.isNull())
        return QDateTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return parseDateTimeText(v.toString());
}

QDate Row::date(const QString &column) const { return dateTime(column).date(); }

QByteArray Row::bytes(const QString &column) const
{
    QVariant v = value(column);
    return v.isNull() ? QByteArray() : v.toByteArray();
}

// ---- binding ---------------------------------------------------------------

QVariant bindable(const QVariant &v, Engine e)
{
    if (!v.isValid())
        return QVariant(QMetaType::fromType<QString>());
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toDecimalString();
    if (v.isNull())
        return v;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QDate:
        if (e == Engine::SQLite || v.toDate().year() < 1900)
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
        return v.toDate().startOfDay();
    case QMetaType::QDateTime: {
        QDateTime dt = v.toDateTime();
        // PostgreSQL is handed a date-time as an instant in UTC, which the
        // session (in the workstation's zone) turns back into the same wall
        // clock. Before 1900 the zones kept local mean time, and an instant
        // of the first days of year 1 (the "from the beginning" bound of a
        // list) falls before year 1 in UTC, which the server cannot read: such
        // values go as their wall-clock text, as on SQLite.
        if (e == Engine::SQLite || dt.date().year() < 1900) {
            if (dt.time().msec() != 0)
                return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
            return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        return dt;
    }
    default:
        return v;
    }
}

// ---- Db --------------------------------------------------------------------

Db::Db(const QString &connectionName) : m_name(connectionName.isEmpty() ? kMainConnection : connectionName) {}

Db main() { return Db(); }

void ResetConnectionState(const QString &name)
{
    lostConnections().remove(name);
    openTransactionIds().remove(name);
    transactionDepth().remove(name);
}

void NoteConnectionLost(const QString &name) { lostConnections().set(name, true); }

QSqlDatabase Db::handle() const { return QSqlDatabase::database(m_name, false); }

Engine Db::engine() const
{
    return handle().driverName() == QLatin1String("QPSQL") ? Engine::PostgreSQL : Engine::SQLite;
}

bool Db::isOpen() const { return handle().isOpen(); }

namespace {

bool sqliteFileGone(const QSqlDatabase &h)
{
    if (h.driverName() != QLatin1String("QSQLITE"))
        return false;
    const QString file = h.databaseName();
    return !file.isEmpty() && file != QLatin1String(":memory:") && !file.startsWith(QLatin1String("file:"))
           && !QFileInfo::exists(file);
}

// Whether a failure of `h` means the connection itself is gone.
bool isConnectionLoss(const QSqlDatabase &h, const QSqlError &err)
{
    if (!h.isValid() || !h.isOpen())
        return true;
    if (h.driverName() == QLatin1String("QPSQL")) {
        // Class 08 (connection exception), 57P01..57P03 (the server ended the
        // session or is going down), or no code at all: libpq reports a
        // broken connection without one.
        const QString code = err.nativeErrorCode();
        return code.isEmpty() || code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P0"));
    }
    return sqliteFileGone(h);
}

bool reopen(const Db &db, QString *notAcceptingNow)
{
    if (db.connectionName() == QLatin1String("DbConnection"))
        return common::ReopenConnection(notAcceptingNow);
    QSqlDatabase h = db.handle();
    if (!h.isValid() || sqliteFileGone(h))
        return false;
    h.close();
    return h.open();
}

// Before a statement or transaction outside any transaction: a connection
// that was lost or closed is opened again, once; when that fails, the failure
// says so.
void ensureConnected(const Db &db)
{
    const QString name = db.connectionName();
    QSqlDatabase h = db.handle();
    if (!h.isValid())
        throw Error(lostError(ConnectionLostText()), QString(), true);
    const bool noted = lostConnections().value(name);
    if (!noted) {
        if (h.isOpen() && !sqliteFileGone(h))
            return;
        // Closed, or the file went away under the open connection (writing
        // on would go into a file nobody can open again): this action
        // fails and says so; the next one opens the connection again.
        h.close();
        lostConnections().set(name, true);
        throw Error(lostError(ConnectionLostText()), QString(), true);
    }
    QString now;
    if (!reopen(db, &now)) {
        lostConnections().set(name, true);
        // A server starting, stopping or in recovery says so after the
        // sentence (and after what a save did not save).
        if (!now.isEmpty())
            now = (savesUnderWay() > 0 ? QStringLiteral("，本次修改没有保存。") : QStringLiteral("，")) + now;
        throw Error(lostError(ConnectionLostText() + now), QString(), true);
    }
    lostConnections().remove(name);
}

// A statement that only reads: it begins with SELECT, WITH or VALUES and
// names nothing that writes, takes a lock or a number, or changes the
// session. Only such a statement is run again after its connection was lost.
bool isPlainRead(const QString &sql)
{
    static const QRegularExpression reads(QStringLiteral("^\\s*(SELECT|WITH|VALUES)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression writes(
        QStringLiteral("\\b(INSERT|UPDATE|DELETE|MERGE|INTO|LOCK|NEXTVAL|SETVAL|SET_CONFIG|TXID_CURRENT|LO_\\w+|PG_\\w*LOCK\\w*"
                       "|PG_TERMINATE_BACKEND|PG_CANCEL_BACKEND|PG_RELOAD_CONF)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return reads.match(sql).hasMatch() && !writes.match(sql).hasMatch();
}

[[noreturn]] void fail(const Db &db, QSqlQuery &q, const QString &sql)
{
    const QSqlError err = q.lastError();
    QSqlDatabase h = db.handle();
    const bool lost = isConnectionLoss(h, err);
    if (lost)
        lostConnections().set(db.connectionName(), true);
    throw Error(err, sql, lost);
}

} // namespace

// Runs a statement (`run`) that may be a read outside any transaction: when
// the connection was lost under it, the read runs once more on a new session
// before anything is said. A write, or any statement inside a transaction,
// is never sent twice: its failure is the caller's. A connection already
// known lost is opened again once (a server that does not answer is waited
// for once in an action).
template <class Run>
static auto readAgainOnNewSession(const Db &db, const QString &sql, Run &&run) -> decltype(run())
{
    if (db.inTransaction())
        return run();
    const bool knownLost = lostConnections().value(db.connectionName());
    try {
        return run();
    } catch (const Error &e) {
        // A server that answered nothing for so long is not asked again
        // within the same action.
        if (knownLost || !e.isConnectionLost() || e.isUnanswered() || !isPlainRead(sql))
            throw;
    }
    return run();
}

static QSqlQuery run(const Db &db, const QString &sql, const Params &params, bool forwardOnly = true)
{
    if (!db.inTransaction())
        ensureConnected(db);
    QSqlDatabase h = db.handle();
    QSqlQuery q(h);
    q.setForwardOnly(forwardOnly);
    if (db.engine() == Engine::PostgreSQL)
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (params.isEmpty()) {
        // No values to bind: run as it stands (PostgreSQL cannot prepare DDL).
        if (!q.exec(sql))
            fail(db, q, sql);
        return q;
    }
    if (!q.prepare(sql))
        fail(db, q, sql);
    bindAll(q, params, db.engine(), sql);
    if (!q.exec())
        fail(db, q, sql);
    return q;
}

namespace {

// PostgreSQL: every statement goes through the client library on the
// driver's session (so in the same transaction), in one round trip: with
// values, by the unnamed statement of the extended protocol (the values
// apart from the text, never parsed back out of it); without, as it stands
// (DDL, several statements). The driver would prepare, execute with the
// values spelled into the text, then release: three round trips. Returns
// nullopt on SQLite.
struct PgRun {
    Db db;
    PGconn *conn = nullptr;
};

// The session of `db` for a statement: opened again first when it was lost
// (outside a transaction); a connection that gives no session is a lost one.
std::optional<PgRun> pgSession(const Db &db, const QString &sql)
{
    if (db.engine() != Engine::PostgreSQL)
        return std::nullopt;
    if (!db.inTransaction())
        ensureConnected(db);
    PGconn *conn = pgwire::pgHandle(db);
    if (!conn || !db.isOpen()) {
        lostConnections().set(db.connectionName(), true);
        throw Error(lostError(ConnectionLostText()), sql, true);
    }
    return PgRun{db, conn};
}

// The client session of `s`: a save that waits for other workstations'
// locks without end (waitForLocksWithoutLimit) waits for its server's
// silence without end too.
pgwire::PgSession clientSession(const PgRun &s)
{
    pgwire::PgSession session(s.db, s.conn);
    if (s.db.inTransaction())
        if (const std::optional<LockBudget> budget = lockBudgets().find(s.db.connectionName()); budget && budget->unlimited)
            session.waitWithoutBound();
    return session;
}

// The failure of the statement as the caller wrote it, like the driver's.
[[noreturn]] void rethrowAs(const Error &e, const QString &sql) { throw Error(e.sqlError(), sql, e.isConnectionLost()); }

// Before a statement of a save: its lock time-out is what the save has left
// to wait (a millisecond at least: none would wait without end).
void keepWithinLockBudget(const PgRun &s, const pgwire::PgSession &session, const QString &sql)
{
    if (!s.db.inTransaction())
        return;
    // A transaction a failed statement has aborted takes nothing but its
    // rollback (to a savepoint): no lock is waited on there, and a setting
    // sent first would be refused and keep the rollback from being sent.
    if (db::pq().PQtransactionStatus(s.conn) == PQTRANS_INERROR)
        return;
    const QString name = s.db.connectionName();
    const std::optional<LockBudget> budget = lockBudgets().find(name);
    if (!budget || budget->unlimited || budget->budgetMs <= 0)
        return;
    const qint64 left = std::max<qint64>(1, budget->budgetMs - budget->since.elapsed());
    if (budget->inForceMs - left < kLockBudgetSlackMs)
        return;
    try {
        session.run(QStringLiteral("SELECT pg_catalog.set_config('lock_timeout', $1, true)"),
                    {pgwire::pgValue(QStringLiteral("%1ms").arg(left))});
    } catch (const Error &e) {
        rethrowAs(e, sql);
    }
    lockBudgets().changeIfKept(name, [&](LockBudget &b) { b.inForceMs = left; });
}

std::optional<pgwire::PgResult> runPg(const Db &db, const QString &sql, const Params &params)
{
    const std::optional<PgRun> s = pgSession(db, sql);
    if (!s)
        return std::nullopt;
    const pgwire::PgSession session = clientSession(*s);
    keepWithinLockBudget(*s, session, sql);
    if (params.isEmpty()) {
        try {
            return session.exec(sql);
        } catch (const Error &e) {
            rethrowAs(e, sql);
        }
    }
    const std::vector<pgwire::PgParam> values = pgValues(params, sql);
    try {
        return session.run(pgwire::numberedPlaceholders(sql), values);
    } catch (const Error &e) {
        rethrowAs(e, sql);
    }
}

// A statement whose rows are read (query, queryOne, scalar, read, forEach):
// the whole statement, never a row handed on, runs again on a new session
// when it was a read and the connection was lost under it.
std::optional<pgwire::PgResult> readPg(const Db &db, const QString &sql, const Params &params)
{
    return readAgainOnNewSession(db, sql, [&] { return runPg(db, sql, params); });
}

QSqlQuery readLite(const Db &db, const QString &sql, const Params &params)
{
    return readAgainOnNewSession(db, sql, [&] { return run(db, sql, params); });
}

} // namespace

// ---- Cursor ------------------------------------------------------------------

namespace {
constexpr Oid kNumericType = 1700; // NUMERIC in the server's catalogue

// The workstation zone's offset from UTC by Julian day, kept across
// statements: finding it costs a zone lookup, and a list of dates meets the
// same few days statement after statement. Begun again when the workstation's
// zone is another (checked once per statement that reads a date-time).
struct DayOffsets {
    QByteArray zone;
    QHash<qint64, int> byDay;
};

QHash<qint64, int> &dayOffsetsOfZone()
{
    thread_local DayOffsets cache;
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    constexpr qsizetype kMostDays = 100000;
    if (zone != cache.zone || cache.byDay.size() > kMostDays) {
        cache.zone = zone;
        cache.byDay.clear();
    }
    return cache.byDay;
}
} // namespace

Cursor::Cursor(const QSqlQuery &q) : m_q(&q)
{
    m_record = q.record();   // once per statement: the names and types of the columns
    m_temporal.resize(size_t(m_record.count()), 0);
    m_plain.resize(size_t(m_record.count()), 0);
}

Cursor::Cursor(const void *pgResult) : m_pg(pgResult)
{
    auto *res = static_cast<const PGresult *>(pgResult);
    m_record = pgwire::resultShape(res);
    const int columns = m_record.count();
    m_temporal.resize(size_t(columns), 0);
    m_plain.resize(size_t(columns), 0);
    for (int i = 0; i < columns; ++i) {
        const int t = m_record.field(i).metaType().id();
        m_temporal[size_t(i)] = t == QMetaType::QDate || t == QMetaType::QDateTime;
        // Texts come as UTF-8 and whole numbers as their digits: the value
        // the driver would make of them says the same.
        m_plain[size_t(i)] = t == QMetaType::QString ? kText : t == QMetaType::Int || t == QMetaType::LongLong ? kWhole : 0;
        // A NUMERIC comes as the server's digits (decimals are read at high
        // precision); a floating column is made a double.
        if (t == QMetaType::Double && db::pq().PQftype(res, i) == kNumericType)
            m_plain[size_t(i)] = kDecimal;
    }
}

const char *Cursor::rawText(int i) const
{
    if (!m_pg || i < 0 || i >= count() || !m_temporal[size_t(i)])
        return nullptr;
    auto *res = static_cast<const PGresult *>(m_pg);
    return db::pq().PQgetisnull(res, m_row, i) ? "" : db::pq().PQgetvalue(res, m_row, i);
}

bool Cursor::plainText(int i, const char *&chars) const
{
    if (!m_pg || i < 0 || i >= count() || !m_plain[size_t(i)])
        return false;
    auto *res = static_cast<const PGresult *>(m_pg);
    chars = db::pq().PQgetisnull(res, m_row, i) ? nullptr : db::pq().PQgetvalue(res, m_row, i);
    return true;
}

void Cursor::appendText(int i, QString &out) const
{
    const char *chars = nullptr;
    if (plainText(i, chars)) {
        if (!chars)
            return;
        if (m_plain[size_t(i)] == kWhole) {
            // Digits as the server wrote them; anything else as the driver reads it.
            if (qint64 n; wholeNumber(i, n))
                out.append(QLatin1StringView(chars));
            else
                useText(i, [&out](const QString &text) { out.append(text); });
            return;
        }
        // Decoded in place at the end of `out` as the driver decodes it (a
        // leading byte-order mark dropped, a broken sequence replaced).
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QByteArrayView bytes(chars, qstrlen(chars));
        const qsizetype at = out.size();
        out.resize(at + utf8.requiredSpace(bytes.size()));
        const QChar *end = utf8.appendToBuffer(out.data() + at, bytes);
        out.resize(end - out.constData());
        return;
    }
    useText(i, [&out](const QString &text) { out.append(text); });
}

bool Cursor::isNull(int i) const
{
    if (m_pg)
        return i < 0 || i >= count() || db::pq().PQgetisnull(static_cast<const PGresult *>(m_pg), m_row, i);
    return m_q->isNull(i);
}

QVariant Cursor::value(int i) const
{
    if (m_pg)
        return i < 0 || i >= count() ? QVariant() : pgwire::cellValue(static_cast<const PGresult *>(m_pg), m_row, i);
    return m_q->value(i);
}

QString Cursor::str(int i) const
{
    if (const char *raw = rawText(i)) {
        const qsizetype n = qstrlen(raw);
        return QString::fromLatin1(raw, std::min<qsizetype>(n, 19));
    }
    // A text decoded from the server's UTF-8 as the driver decodes it,
    // without a value made of it first.
    if (const char *chars = nullptr; plainText(i, chars) && m_plain[size_t(i)] == kText)
        return chars ? QString::fromUtf8(chars) : QString();
    const QVariant v = value(i);
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    default: return v.toString();
    }
}

Money Cursor::money(int i) const
{
    // A NUMERIC's digits parsed where they lie, as Money::fromVariant
    // parses the driver's text of them.
    if (const char *chars = nullptr; plainText(i, chars) && m_plain[size_t(i)] == kDecimal) {
        if (!chars)
            return Money();
        if (const std::optional<Money> m = Money::parseAscii(QLatin1StringView(chars)))
            return *m;
    }
    return Money::fromVariant(value(i));
}

bool Cursor::wholeNumber(int i, qint64 &n) const
{
    const char *chars = nullptr;
    if (!plainText(i, chars) || m_plain[size_t(i)] != kWhole)
        return false;
    n = 0;
    if (!chars)
        return true;
    const char *end = chars + qstrlen(chars);
    return std::from_chars(chars, end, n).ptr == end;
}

qint64 Cursor::toLong(int i) const
{
    if (qint64 n; wholeNumber(i, n))
        return n;
    const QVariant v = value(i);
    if (v.isNull())
        return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : qint64(v.toDouble());
}

double Cursor::toDouble(int i) const
{
    const QVariant v = value(i);
    return v.isNull() ? 0.0 : v.toDouble();
}

bool Cursor::flag(int i) const
{
    if (qint64 n; wholeNumber(i, n))
        return n != 0;
    return toFlag(value(i));
}

// Column i's day and time read from its digits: true when they were there.
// Otherwise `value` holds what the driver made of it (invalid for an empty
// text), to be converted the usual way.
bool Cursor::digits(int i, QDate &date, QTime &time, QVariant &value) const
{
    if (const char *raw = rawText(i)) {
        if (*raw == 0)
            return false;
        if (parseIsoDigits(raw, qstrlen(raw), date, time))
            return true;
        value = this->value(i);
        return false;
    }
    // A date written as text by the statement: its digits as the server sent them.
    const char *chars = nullptr;
    if (plainText(i, chars)) {
        if (!chars)
            return false;
        if (parseIsoDigits(chars, qstrlen(chars), date, time))
            return true;
        value = this->value(i);
        return false;
    }
    value = this->value(i);
    if (value.typeId() == QMetaType::QString) {
        // Read where the value holds it: no copy of the text per row.
        const QString &t = *static_cast<const QString *>(value.constData());
        return parseIsoDigits(t, t.size(), date, time);
    }
    return false;
}

QDateTime Cursor::dateTime(int i) const
{
    QDate date;
    QTime time;
    QVariant value;
    if (digits(i, date, time, value))
        return wallClock(date, time);
    return toDateTime(value);
}

QDateTime Cursor::wallClock(QDate date, QTime time) const
{
    const qint64 day = date.toJulianDay();
    if (!m_dayOffsets)
        m_dayOffsets = &dayOffsetsOfZone();
    auto it = m_dayOffsets->constFind(day);
    if (it == m_dayOffsets->cend()) {
        const int first = QDateTime(date, QTime(0, 0)).offsetFromUtc();
        const int last = QDateTime(date, QTime(23, 59, 59, 999)).offsetFromUtc();
        it = m_dayOffsets->insert(day, first == last ? first : kOffsetChanges);
    }
    if (*it == kOffsetChanges)
        return QDateTime(date, time);
    return QDateTime(date, time, Qt::OffsetFromUTC, *it);
}

QDate Cursor::date(int i) const
{
    // The stored day, from its digits: no zone is looked up.
    QDate date;
    QTime time;
    QVariant value;
    if (digits(i, date, time, value))
        return date;
    return toDateTime(value).date();
}

void Db::read(const QString &sql, const Params &params, const std::function<void(const Cursor &)> &row) const
{
    if (auto r = readPg(*this, sql, params)) {
        // The whole result is at hand: each row is read where it lies.
        Cursor cursor(static_cast<const void *>(r->get()));
        const int rows = pq().PQntuples(r->get());
        for (cursor.m_row = 0; cursor.m_row < rows; ++cursor.m_row)
            row(cursor);
        return;
    }
    QSqlQuery q = readLite(*this, sql, params);
    Cursor cursor(q);
    while (q.next())
        row(cursor);
}

Rows Db::query(const QString &sql, const Params &params) const
{
    if (auto r = readPg(*this, sql, params))
        return pgwire::resultRows(r->get());
    QSqlQuery q = readLite(*this, sql, params);
    Rows rows;
    while (q.next())
        rows.append(Row(q.record()));
    return rows;
}

void Db::forEach(const QString &sql, const Params &params, const std::function<void(const Row &)> &fn) const
{
    if (auto r = readPg(*this, sql, params)) {
        for (const Row &row : pgwire::resultRows(r->get()))
            fn(row);
        return;
    }
    QSqlQuery q = readLite(*this, sql, params);
    while (q.next())
        fn(Row(q.record()));
}

std::optional<Row> Db::queryOne(const QString &sql, const Params &params) const
{
    if (auto r = readPg(*this, sql, params)) {
        const Rows rows = pgwire::resultRows(r->get(), 1);
        return rows.isEmpty() ? std::nullopt : std::optional<Row>(rows.first());
    }
    QSqlQuery q = readLite(*this, sql, params);
    if (!q.next())
        return std::nullopt;
    return Row(q.record());
}

QVariant Db::scalar(const QString &sql, const Params &params) const
{
    if (auto r = readPg(*this, sql, params)) {
        if (pq().PQntuples(r->get()) < 1 || pq().PQnfields(r->get()) < 1)
            return QVariant();
        return pgwire::cellValue(r->get(), 0, 0);
    }
    QSqlQuery q = readLite(*this, sql, params);
    if (!q.next())
        return QVariant();
    return q.value(0);
}

int Db::exec(const QString &sql, const Params &params) const
{
    if (auto r = runPg(*this, sql, params))
        return pgwire::rowsAffected(r->get());
    QSqlQuery q = run(*this, sql, params);
    return q.numRowsAffected();
}

int Db::execEach(const QString &sql, const QList<Params> &each, const std::function<void(qsizetype)> &after) const
{
    // Without values there is nothing to prepare: each runs as exec runs it.
    const bool alone = std::any_of(each.begin(), each.end(), [](const Params &p) { return p.isEmpty(); });
    int rows = 0;
    if (alone) {
        for (qsizetype i = 0; i < each.size(); ++i) {
            rows += exec(sql, each[i]);
            if (after)
                after(i + 1);
        }
        return rows;
    }
    if (each.isEmpty())
        return 0;
    if (const std::optional<PgRun> s = pgSession(*this, sql)) {
        // PostgreSQL: prepared once on the session (and kept for the next
        // time), then one round trip per list of values.
        const pgwire::PgSession session = clientSession(*s);
        const QString numbered = pgwire::numberedPlaceholders(sql);
        try {
            const QByteArray name = session.prepared(numbered);
            for (qsizetype i = 0; i < each.size(); ++i) {
                keepWithinLockBudget(*s, session, sql);
                const std::vector<pgwire::PgParam> values = pgValues(each[i], sql);
                const pgwire::PgResult r = name.isEmpty() ? session.run(numbered, values)
                                                          : session.runPrepared(name, numbered, values);
                rows += pgwire::rowsAffected(r.get());
                if (after)
                    after(i + 1);
            }
        } catch (const Error &e) {
            rethrowAs(e, sql);
        }
        return rows;
    }
    if (!inTransaction())
        ensureConnected(*this);
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (engine() == Engine::PostgreSQL)
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql))
        fail(*this, q, sql);
    for (qsizetype i = 0; i < each.size(); ++i) {
        bindAll(q, each[i], engine(), sql);
        if (!q.exec())
            fail(*this, q, sql);
        rows += q.numRowsAffected();
        if (after)
            after(i + 1);
    }
    return rows;
}

qint64 Db::insert(const QString &sql, const Params &params, const QString &idColumn) const
{
    QString full = sql + QStringLiteral(" RETURNING ") + idColumn;
    if (auto r = runPg(*this, full, params)) {
        if (db::pq().PQntuples(r->get()) < 1 || db::pq().PQgetisnull(r->get(), 0, 0))
            throw Error(QSqlError(QStringLiteral("insert returned no key"), QString(), QSqlError::StatementError), sql);
        return QByteArray(db::pq().PQgetvalue(r->get(), 0, 0)).toLongLong();
    }
    QSqlQuery q = run(*this, full, params);
    if (!q.next())
        throw Error(QSqlError(QStringLiteral("insert returned no key"), QString(), QSqlError::StatementError), sql);
    return q.value(0).toLongLong();
}

void Db::batch(const QStringList &statements) const
{
    for (const QString &s : statements) {
        if (s.trimmed().isEmpty())
            continue;
        if (runPg(*this, s, {}))
            continue;
        if (!inTransaction())
            ensureConnected(*this);
        QSqlQuery q(handle());
        if (!q.exec(s))
            fail(*this, q, s);
    }
}

bool Db::inTransaction() const { return transactionDepth().value(m_name) > 0; }

void Db::waitForLocksWithoutLimit() const
{
    if (!inTransaction() || engine() != Engine::PostgreSQL)
        return;
    batch({QStringLiteral("SET LOCAL lock_timeout = 0")});
    lockBudgets().changeIfKept(m_name, [](LockBudget &b) { b.unlimited = true; });
}

namespace {

// What the server says of the transaction `xid` (txid_status: "committed",
// "aborted", …), asked on a new connection made as `conn` was, which has
// CommitOutcomeBound in all for its login and its answer; empty where it cannot
// be learnt by then.
QString transactionStatus(PGconn *conn, qint64 xid)
{
    const LibPq &lib = pq();
    const auto deadline = std::chrono::steady_clock::now() + CommitOutcomeBound;
    PGconn *asking = connectLike(conn, deadline);
    if (!asking)
        return QString();
    QString status;
    const QByteArray id = QByteArray::number(xid);
    const char *values[] = {id.constData()};
    PGresult *r = nullptr;
    if (lib.PQsendQueryParams(asking, "SELECT txid_status(CAST($1 AS bigint))", 1, nullptr, values, nullptr, nullptr, 0)
        && awaitResults(asking, deadline, r) == Answer::Given && lib.PQresultStatus(r) == PGRES_TUPLES_OK && lib.PQntuples(r) == 1)
        status = QString::fromLatin1(lib.PQgetvalue(r, 0, 0));
    lib.PQclear(r);
    lib.PQfinish(asking);
    return status;
}

} // namespace

void Db::transaction(const std::function<void()> &fn) const
{
    if (inTransaction()) {
        fn();
        return;
    }
    const SaveLockBudget budget(m_name, engine());
    // The server rolled the whole action back to let another workstation's go
    // on: it runs once more, now behind that one. The pause lets the other
    // one, woken by the rollback, take the rows first; a busy server may still
    // let the action take them first again, and it is given one more turn.
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        try {
            transactionOnce(fn);
            return;
        } catch (const Error &e) {
            if (!e.isDeadlock() || attempt == kAttempts)
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100 * attempt));
    }
}

void Db::transactionOnce(const std::function<void()> &fn) const
{
    const QString notSaved = QStringLiteral("，本次修改没有保存。");
    const bool lite = engine() == Engine::SQLite;
    const QString name = m_name;
    QSqlDatabase h = handle();
    // On PostgreSQL BEGIN, COMMIT and ROLLBACK go through the client
    // session as every other statement does, so that a server that stops
    // answering them is given up as it is for them (never in the driver's
    // own wait, which has no end).
    auto control = [&](const QString &sql) -> std::optional<pgwire::PgResult> {
        if (!lite)
            return clientSession(PgRun{*this, pgwire::pgHandle(*this)}).exec(sql);
        QSqlQuery q(h);
        if (!q.exec(sql))
            fail(*this, q, sql);
        return std::nullopt;
    };
    // SQLite: take the write lock at the start, so two workstations saving at
    // once queue up instead of failing on a stale snapshot. A connection
    // that is gone before anything was written says so, and that nothing
    // was saved.
    try {
        ensureConnected(*this);
        h = handle();
        if (!lite && !pgwire::pgHandle(*this)) {
            lostConnections().set(name, true);
            throw Error(lostError(ConnectionLostText()), QStringLiteral("BEGIN"), true);
        }
        control(lite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    } catch (const Error &e) {
        if (!e.isConnectionLost())
            throw;
        throw Error(lostAs(e, notSaved), e.sql(), true);
    }
    transactionDepth().set(name, 1);
    // The transaction begins under the session's lock time-out.
    lockBudgets().changeIfKept(name, [](LockBudget &b) { b.inForceMs = b.unlimited ? 0 : b.budgetMs; });
    auto rollback = [&] {
        transactionDepth().set(name, 0);
        if (lite) {
            QSqlQuery(h).exec(QStringLiteral("ROLLBACK"));
            return;
        }
        // A connection that is gone has nothing to roll back: the server
        // has done so.
        try {
            if (pgwire::pgHandle(*this) && pq().PQstatus(pgwire::pgHandle(*this)) != CONNECTION_BAD)
                control(QStringLiteral("ROLLBACK"));
        } catch (const std::exception &) {
        }
    };
    try {
        fn();
        // PostgreSQL: the transaction id (none when nothing was written), to
        // learn the outcome of a COMMIT the connection breaks under.
        if (!lite) {
            const std::optional<pgwire::PgResult> r = control(QStringLiteral("SELECT txid_current_if_assigned()"));
            const PGresult *x = r->get();
            openTransactionIds().set(name, pq().PQntuples(x) > 0 && !pq().PQgetisnull(x, 0, 0)
                                               ? QByteArray(pq().PQgetvalue(x, 0, 0)).toLongLong()
                                               : 0);
        }
    } catch (const Error &e) {
        rollback();
        if (e.isConnectionLost() || lostConnections().value(name))
            throw Error(lostAs(e, notSaved), e.sql(), true);
        throw;
    } catch (...) {
        rollback();
        throw;
    }
    transactionDepth().set(name, 0);
    if (lite) {
        QSqlQuery commit(h);
        if (commit.exec(QStringLiteral("COMMIT")))
            return;
        const QSqlError err = commit.lastError();
        rollback();
        throw Error(err, QStringLiteral("COMMIT"));
    }
    std::optional<Error> commitLost;
    try {
        control(QStringLiteral("COMMIT"));
        return;
    } catch (const Error &e) {
        if (!e.isConnectionLost()) {
            rollback();
            throw;
        }
        commitLost = e;
    }
    // The connection broke under the COMMIT, or its server answered nothing
    // for too long: the server either committed the whole transaction or
    // nothing of it. Asked on a connection of its own, unless the program
    // is ending, within a bound of its own.
    lostConnections().set(name, true);
    const qint64 xid = openTransactionIds().take(name);
    if (xid == 0)
        return; // nothing was written
    const QString status = platform::EndRequested() ? QString() : transactionStatus(pgwire::pgHandle(*this), xid);
    if (status == QLatin1String("committed"))
        return;
    if (status == QLatin1String("aborted"))
        throw Error(lostAs(*commitLost, notSaved), QStringLiteral("COMMIT"), true);
    throw Error(lostAs(*commitLost, QStringLiteral("，无法确认本次修改是否已经保存，请连接恢复后查看。")), QStringLiteral("COMMIT"), true);
}

void Db::transactionWithUniqueRetry(const std::function<void()> &fn, int attempts) const
{
    const SaveLockBudget budget(m_name, engine());
    for (int i = 1;; ++i) {
        try {
            transaction(fn);
            return;
        } catch (const Error &e) {
            if (!e.isUniqueViolation() || i >= attempts || inTransaction())
                throw;
        }
    }
}

} // namespace db

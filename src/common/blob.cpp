#include "blob.h"

#include "libsqlite.h"
#include "pgwire.h"

#include "platform/paths.h"
#include "platform/replacedfile.h"
#include "platform/ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <functional>
#include <memory>
#include <optional>

namespace common {

namespace {

// Stored values travel in reads of this many whole pieces, and files are
// stored in blocks of this size, so neither side holds more than a block.
constexpr qint64 kPiecesPerRead = 512;              // 1 MiB
constexpr qint64 kStoreBlock = 4 * 1024 * 1024;     // 4 MiB

// A value of this many bytes or fewer is no file.
constexpr qint64 kNoFileSize = 7;

void checkIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[\\p{L}\\p{N}_]+$"));
    if (!re.match(name).hasMatch())
        throw std::invalid_argument("not a plain identifier: " + name.toStdString());
}

void checkField(const BlobField &f)
{
    checkIdentifier(f.table);
    checkIdentifier(f.keyColumn);
    checkIdentifier(f.column);
}

// The stored length in bytes of the column: SQLite counts a value stored as
// text in characters, so that one is measured as a blob (a blob's length is
// known without reading it).
QString byteLength(const BlobField &f)
{
    if (f.db.engine() == db::Engine::SQLite)
        return QStringLiteral("CASE typeof(%1) WHEN 'text' THEN length(CAST(%1 AS BLOB)) ELSE length(%1) END").arg(f.column);
    return QStringLiteral("length(%1)").arg(f.column);
}

// SQLite reads and writes a stored value in place (incremental blob I/O),
// without loading it whole for every piece.
sqlite3 *sqliteHandle(const db::Db &db)
{
    if (db.engine() != db::Engine::SQLite)
        return nullptr;
    const QVariant v = db.handle().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

class SqliteBlob {
public:
    SqliteBlob(sqlite3 *h, const BlobField &f, bool write) : m_h(h)
    {
        auto row = f.db.queryOne(QStringLiteral("SELECT rowid AS r FROM %1 WHERE %2 = ?").arg(f.table, f.keyColumn), {f.key});
        if (!row)
            throw std::runtime_error("the row of the stored value was not found");
        check(db::sqlite().sqlite3_blob_open(h, "main", f.table.toUtf8().constData(), f.column.toUtf8().constData(),
                                row->toLong(QStringLiteral("r")), write ? 1 : 0, &m_blob));
    }
    ~SqliteBlob()
    {
        if (m_blob)
            db::sqlite().sqlite3_blob_close(m_blob);
    }
    SqliteBlob(const SqliteBlob &) = delete;
    SqliteBlob &operator=(const SqliteBlob &) = delete;
    qint64 size() const { return db::sqlite().sqlite3_blob_bytes(m_blob); }
    QByteArray read(qint64 offset, qint64 len) const
    {
        QByteArray b(len, Qt::Uninitialized);
        check(db::sqlite().sqlite3_blob_read(m_blob, b.data(), int(len), int(offset)));
        return b;
    }
    void write(qint64 offset, const QByteArray &b) const
    {
        check(db::sqlite().sqlite3_blob_write(m_blob, b.constData(), int(b.size()), int(offset)));
    }

private:
    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            throw std::runtime_error(db::sqlite().sqlite3_errmsg(m_h));
    }
    sqlite3 *m_h;
    sqlite3_blob *m_blob = nullptr;
};

// PostgreSQL: stored values travel through the driver's own client library
// on the same session (so inside the same transaction), as raw bytes.
using db::pgwire::PgParam;
using db::pgwire::PgResult;
using db::pgwire::PgSession;
using db::pgwire::pgText;

QString failureText(const std::exception &e)
{
    if (auto *dbe = dynamic_cast<const db::Error *>(&e))
        return dbe->description();
    return QString::fromUtf8(e.what());
}

bool reportDownloadFailure(const std::exception &e)
{
    ui::MsgBox(failureText(e), ui::vbOKOnly | ui::vbCritical, QStringLiteral("下载文件出错!"));
    return false;
}

// Runs fn so that its writes are all or nothing: its own transaction, or a
// savepoint inside the caller's.
void atomically(const db::Db &db, const std::function<void()> &fn)
{
    if (!db.inTransaction()) {
        db.transaction(fn);
        return;
    }
    db.exec(QStringLiteral("SAVEPOINT blob_store"));
    try {
        fn();
    } catch (...) {
        try {
            db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT blob_store"));
            db.exec(QStringLiteral("RELEASE SAVEPOINT blob_store"));
        } catch (...) {
        }
        throw;
    }
    db.exec(QStringLiteral("RELEASE SAVEPOINT blob_store"));
}

// Reads a stored value of `size` bytes piece by piece, in order: the short
// piece (size mod 2048 bytes) first, then the full pieces; several pieces come
// in one read. `sink` receives consecutive runs of whole pieces.
void readPieces(const BlobField &f, qint64 size, const std::function<void(const QByteArray &)> &sink)
{
    std::optional<SqliteBlob> blob;
    std::optional<PgSession> pg;
    if (sqlite3 *h = sqliteHandle(f.db)) {
        blob.emplace(h, f, false);
        if (blob->size() != size)
            throw std::runtime_error("the stored value changed while it was read");
    } else {
        pg.emplace(f.db);
    }
    const QString sql = QStringLiteral("SELECT substr(%1, $1::integer, $2::integer) FROM %2 WHERE %3 = $3")
                            .arg(f.column, f.table, f.keyColumn);
    const qint64 shortPiece = size % kBlobChunkSize;
    qint64 offset = 0;
    while (offset < size) {
        // The first read ends on a piece boundary after the short piece.
        qint64 len = kPiecesPerRead * kBlobChunkSize;
        if (offset == 0 && shortPiece > 0)
            len = shortPiece + (kPiecesPerRead - 1) * kBlobChunkSize;
        len = std::min(len, size - offset);
        QByteArray piece;
        if (blob) {
            piece = blob->read(offset, len);
        } else {
            const PgResult r = pg->run(sql, {pgText(offset + 1), pgText(len), pgText(f.key)}, true);
            if (db::pq().PQntuples(r.get()) == 1 && !db::pq().PQgetisnull(r.get(), 0, 0))
                piece = QByteArray(db::pq().PQgetvalue(r.get(), 0, 0), db::pq().PQgetlength(r.get(), 0, 0));
        }
        if (piece.size() != len)
            throw std::runtime_error("the stored value changed while it was read");
        sink(piece);
        offset += len;
    }
}

// Runs the reads of one stored value on one snapshot of it.
void onSnapshot(const db::Db &db, const std::function<void()> &fn)
{
    if (db.inTransaction()) {
        fn();
        return;
    }
    db.transaction([&] {
        if (db.engine() == db::Engine::PostgreSQL)
            db.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
        fn();
    });
}

QString cannotWriteText(const QString &path) { return QStringLiteral("无法写入文件：%1").arg(path); }

// A stored file replaced whole through the one writer (platform::ReplacedFile:
// on the disk before it takes the file's name). Failures are said in words
// (FileError); without commit() the earlier file stays.
class ReplacedFile {
public:
    explicit ReplacedFile(const QString &path) : m_path(path), m_file(path)
    {
        if (m_file.nameTooLong())
            throw FileError(FileNameTooLongText().toStdString());
        if (m_file.failed())
            fail();
    }
    void write(const QByteArray &bytes)
    {
        if (!m_file.write(bytes))
            fail();
    }
    void commit()
    {
        if (!m_file.commit())
            fail();
    }

private:
    [[noreturn]] void fail() const { throw FileError(cannotWriteText(m_path).toStdString()); }

    QString m_path;
    platform::ReplacedFile m_file;
};

QByteArray readBlock(QFile &file, qint64 len)
{
    const QByteArray block = file.read(len);
    if (file.error() != QFileDevice::NoError)
        throw FileError(file.errorString().toStdString());
    return block;
}

// SQLite: the value is sized once (zeros) and the file written into it.
void storeInPlace(sqlite3 *h, const BlobField &f, QFile &file, qint64 size)
{
    const int rows = f.db.exec(QStringLiteral("UPDATE %1 SET %2 = zeroblob(?) WHERE %3 = ?").arg(f.table, f.column, f.keyColumn),
                               {size, f.key});
    if (rows != 1)
        throw std::runtime_error("the row to store the file in was not found");
    if (size == 0)
        return;
    SqliteBlob blob(h, f, true);
    for (qint64 offset = 0; offset < size;) {
        const QByteArray block = readBlock(file, std::min(kStoreBlock, size - offset));
        if (block.isEmpty())
            throw FileError("the file changed while it was read");
        blob.write(offset, block);
        offset += block.size();
    }
}

// PostgreSQL: a value up to detail::pgOneStatementLimit travels as one raw
// parameter of one UPDATE, so the server writes it once; a larger one goes
// by blocks.

void storeInOneStatement(const BlobField &f, QFile &file, qint64 size)
{
    QByteArray bytes = readBlock(file, size);
    if (bytes.isNull())
        bytes = QByteArray(""); // an empty file is an empty value, not NULL
    if (bytes.size() != size)
        throw FileError("the file changed while it was read");
    const PgSession pg(f.db);
    const PgResult r = pg.run(QStringLiteral("UPDATE %1 SET %2 = $1 WHERE %3 = $2").arg(f.table, f.column, f.keyColumn),
                              {PgParam{bytes, true}, pgText(f.key)});
    if (QByteArray(db::pq().PQcmdTuples(r.get())) != "1")
        throw std::runtime_error("the row to store the file in was not found");
}

// PostgreSQL, larger values: the blocks go into a temporary table of the
// session and are joined into the column in one statement, so the client
// never holds the whole value and the server writes the column once.
void storeByBlocks(const BlobField &f, QFile &file)
{
    const PgSession pg(f.db);
    pg.run(QStringLiteral("SET LOCAL client_min_messages = warning")); // no notice when the table is there
    pg.run(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS blob_store_blocks (n INTEGER, block BYTEA)"));
    pg.run(QStringLiteral("DELETE FROM blob_store_blocks"));
    const QString insert = QStringLiteral("INSERT INTO blob_store_blocks (n, block) VALUES ($1::integer, $2)");
    for (int n = 0; !file.atEnd(); ++n) {
        const QByteArray block = readBlock(file, kStoreBlock);
        if (block.isEmpty())
            break;
        pg.run(insert, {pgText(n), PgParam{block, true}});
    }
    const PgResult r = pg.run(QStringLiteral("UPDATE %1 SET %2 = (SELECT COALESCE(string_agg(block, ''::bytea ORDER BY n), ''::bytea)"
                                             " FROM blob_store_blocks) WHERE %3 = $1")
                                  .arg(f.table, f.column, f.keyColumn),
                              {pgText(f.key)});
    if (QByteArray(db::pq().PQcmdTuples(r.get())) != "1")
        throw std::runtime_error("the row to store the file in was not found");
    pg.run(QStringLiteral("DELETE FROM blob_store_blocks"));
}

} // namespace

namespace detail {
qint64 pgOneStatementLimit = qint64(256) << 20;
}

QString FileNameTooLongText() { return QStringLiteral("文件名过长，本机无法保存该文件。"); }

QString SafeWorkPath(const QString &folder, const QString &fileNameFromDatabase)
{
    const QString path = platform::safeChildPath(folder, fileNameFromDatabase);
    if (path.isEmpty())
        throw FileError(QStringLiteral("文件名无效：%1").arg(fileNameFromDatabase).toStdString());
    return path;
}

void StoreFileInField(const BlobField &field, const QString &path)
{
    checkField(field);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(file.errorString().toStdString());
    const qint64 size = file.size();
    atomically(field.db, [&] {
        if (sqlite3 *h = sqliteHandle(field.db))
            storeInPlace(h, field, file, size);
        else if (size <= detail::pgOneStatementLimit)
            storeInOneStatement(field, file, size);
        else
            storeByBlocks(field, file);
        if (BlobSize(field) != size)
            throw FileError("the file changed while it was stored");
    });
}

qint64 BlobSize(const BlobField &field)
{
    checkField(field);
    auto row = field.db.queryOne(QStringLiteral("SELECT %1 AS n FROM %2 WHERE %3 = ?")
                                     .arg(byteLength(field), field.table, field.keyColumn),
                                 {field.key});
    if (!row || row->isNull(QStringLiteral("n")))
        return -1;
    return row->toLong(QStringLiteral("n"));
}

} // namespace common

using common::BlobField;

bool IsArrayUnallocated(const QByteArray &bytes) { return bytes.isNull(); }

bool ReadFieldToBytes(const BlobField &field, QByteArray &out)
{
    bool stored = false;
    QByteArray value;
    common::onSnapshot(field.db, [&] {
        const qint64 size = common::BlobSize(field);
        if (size <= 0)
            return;
        value.reserve(size);
        common::readPieces(field, size, [&](const QByteArray &piece) { value.append(piece); });
        stored = true;
    });
    if (stored)
        out = std::move(value);
    return stored;
}

bool AppendFileToField(const BlobField &field, const QString &path)
{
    try {
        if (QFileInfo(path).isFile() && QFileInfo(path).size() == 0)
            return true;
        common::StoreFileInField(field, path);
        return true;
    } catch (const std::exception &e) {
        ui::MsgBox(common::failureText(e), ui::vbOKOnly | ui::vbInformation, QStringLiteral("写图像数据出错!"));
        return false;
    }
}

bool ReadFileToBytes(QByteArray &out, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw common::FileError(file.errorString().toStdString());
    const qint64 size = file.size();
    if (size == 0)
        return true;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw common::FileError(file.errorString().toStdString());
    out = std::move(bytes);
    return true;
}

bool WriteBytesToFile(const QByteArray &bytes, const QString &path)
{
    if (IsArrayUnallocated(bytes))
        return false;
    common::ReplacedFile file(path);
    file.write(bytes);
    file.commit();
    return true;
}

bool WriteFieldToFile(const BlobField &field, const QString &path)
{
    try {
        bool written = false;
        common::onSnapshot(field.db, [&] {
            const qint64 size = common::BlobSize(field);
            if (size <= common::kNoFileSize)
                return;
            common::ReplacedFile file(path);
            common::readPieces(field, size, [&](const QByteArray &piece) { file.write(piece); });
            file.commit();
            written = true;
        });
        return written;
    } catch (const std::exception &e) {
        return common::reportDownloadFailure(e);
    }
}

bool WriteBytesToFile(const QByteArray &bytes, const QString &folder, const QString &fileName)
{
    return WriteBytesToFile(bytes, common::SafeWorkPath(folder, fileName));
}

bool WriteFieldToFile(const BlobField &field, const QString &folder, const QString &fileName)
{
    QString path;
    try {
        path = common::SafeWorkPath(folder, fileName);
    } catch (const std::exception &e) {
        return common::reportDownloadFailure(e);
    }
    return WriteFieldToFile(field, path);
}

QString GetTempFolder() { return QDir(platform::windowsFolder()).filePath(QStringLiteral("文件Temp")); }

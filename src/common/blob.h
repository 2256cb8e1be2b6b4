// Whole files between the disk, byte arrays and binary columns.
//
// A binary column of one row is addressed as a BlobField: table, key column,
// key value and blob column. Table and column names are the program's own
// constants and must be plain identifiers (letters, CJK included, digits,
// underscore); the key value is bound.
//
// Stored values are read in pieces of 2048 bytes (the short piece first) and
// streamed, so values of any size are handled without holding them twice.
// Files are replaced whole through the one writer (platform/replacedfile.h):
// a failed write leaves the previous file, a written one is on the disk
// before it replaces it; a failed store leaves the previous value.
#pragma once

#include "db.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <stdexcept>

namespace common {

struct BlobField {
    QString table;
    QString keyColumn;
    QVariant key;
    QString column;
    db::Db db = db::main();
};

// A file that could not be read or written; what() is the description shown
// to the user.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString description() const { return QString::fromUtf8(what()); }
};

// The description of a file that is not written because its name is longer
// than the disk holds (a name from the database of 300 characters).
QString FileNameTooLongText();

// The path of a file name taken from the database inside a work folder
// (platform::safeChildPath); throws FileError for a name that is empty or
// would lead out of the folder.
QString SafeWorkPath(const QString &folder, const QString &fileNameFromDatabase);

// The piece size of every chunked read.
constexpr qsizetype kBlobChunkSize = 2048;

// Stores the file at `path` in the column of an existing row: afterwards the
// column holds exactly the file's bytes (an empty file gives an empty value).
// On SQLite the file is written into the value in blocks; on PostgreSQL a
// file up to detail::pgOneStatementLimit bytes travels as one value of one
// statement (the server writes it once) and a larger one in blocks, so it is
// never held whole in memory. The store is all or nothing: inside the caller's transaction it joins it (undone on
// its own through a savepoint when it fails), else it runs in its own.
// Failures throw: common::FileError (the file), db::Error (the database),
// std::invalid_argument (names), std::runtime_error (no such row).
void StoreFileInField(const BlobField &field, const QString &path);

namespace detail {
// 256 MiB; tests lower it to reach the block path.
extern qint64 pgOneStatementLimit;
} // namespace detail

// The stored length in bytes; -1 for a NULL value or a missing row.
qint64 BlobSize(const BlobField &field);

} // namespace common

// True when the array holds no storage (a null QByteArray).
bool IsArrayUnallocated(const QByteArray &bytes);

// False for a NULL value (or a value of 0 bytes, or no such row), `out`
// untouched; else `out` becomes exactly the stored bytes and the result is
// true. Failures are thrown (db::Error, std::invalid_argument).
bool ReadFieldToBytes(const common::BlobField &field, QByteArray &out);

// Stores the whole file in the column, replacing what was stored
// (common::StoreFileInField); true on success and for an empty file (the
// column is then left as it was). Any
// failure shows its description titled "写图像数据出错!" and returns false with
// the stored value unchanged. Inside the caller's transaction it is undone on
// its own (a savepoint), so the caller can go on.
bool AppendFileToField(const common::BlobField &field, const QString &path);

// `out` becomes exactly the file's bytes; an empty file leaves it as it was.
// Always true when it returns; failures throw common::FileError.
bool ReadFileToBytes(QByteArray &out, const QString &path);

// False for an unallocated array, no file touched; else the file at `path`
// holds exactly the bytes (any earlier file replaced whole) and the result is
// true. Failures throw common::FileError and leave any earlier file.
bool WriteBytesToFile(const QByteArray &bytes, const QString &path);
// The same into `folder` under a file name from the database (SafeWorkPath).
bool WriteBytesToFile(const QByteArray &bytes, const QString &folder, const QString &fileName);

// False for a NULL value or a stored length of 7 bytes or fewer (no file),
// nothing touched and no message; else the file holds exactly the stored bytes
// and the result is true. Any failure shows its description titled
// "下载文件出错!" and returns false, leaving any earlier file as it was. The
// folder must exist.
bool WriteFieldToFile(const common::BlobField &field, const QString &path);
// The same into `folder` under a file name from the database (SafeWorkPath):
// a name that would lead out of the folder is such a failure.
bool WriteFieldToFile(const common::BlobField &field, const QString &folder, const QString &fileName);

// The company-file viewer's work file: "文件Temp" in the folder that stands
// in for the Windows folder (platform::windowsFolder).
QString GetTempFolder();

// Zip packages (word-processor files, workbooks) built, read and changed in
// one place. The work is done by the module tavrin_xlsx, loaded the first time
// a package is met; when it cannot be loaded every call fails with `error`
// saying why.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace common::zip {

// Parts of a package: name inside the package and bytes, in package order.
using Parts = QList<std::pair<QString, QByteArray>>;

// The package of `parts`, built in memory; empty with `error` set on failure.
QByteArray pack(const Parts &parts, QString *error = nullptr);

// The bytes of the part `name` of the package file at `path`. Nullopt with
// `error` left empty when the file is missing, is no package or lacks the
// part; nullopt with `error` set when the part is there but cannot be read
// (or the module cannot be loaded).
std::optional<QByteArray> readPart(const QString &path, const QString &name, QString *error = nullptr);

// Puts `data` in the package file at `path` as the part `name`, replacing a
// part of that name. The file is rewritten; false with `error` on failure.
bool putPart(const QString &path, const QString &name, const QByteArray &data, QString *error = nullptr);

} // namespace common::zip

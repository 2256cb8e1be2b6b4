// Document numbers: 文头, the department's short name, the year and the month
// as the kind's numbering rule asks, "-", and the serial padded to the rule's
// digits (SF办2024-000007). Each composed prefix takes its lowest free
// serial, found in one query under the series lock; the unique index on 编号
// is the safety net.
#pragma once

#include "drafting_types.h"

#include "common/db.h"

#include <QDate>
#include <QString>
#include <stdexcept>

namespace documents::drafting {

// A number that cannot be given; what() is the message shown.
class NumberingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString message() const { return QString::fromUtf8(what()); }
};

// The largest serial a number may carry.
constexpr int kMaxSerial = 32767;

// The composed prefix, ending in "-".
QString ComposeNumberPrefix(const KindSettings &kind, const QString &deptShortName, const QDate &date);
// prefix + serial padded to `digits` (a longer serial keeps all its digits).
QString FormatDocumentNumber(const QString &prefix, int serial, int digits);

struct DocumentNumber {
    QString 编号;
    int 流水号 = 0;
};

// The lowest free serial under `prefix` and its number. Must run inside the
// caller's transaction (it takes the series lock). Throws NumberingError for
// a kind without numbering rule or past kMaxSerial.
DocumentNumber NextDocumentNumber(const db::Db &db, const KindSettings &kind, const QString &prefix);

} // namespace documents::drafting

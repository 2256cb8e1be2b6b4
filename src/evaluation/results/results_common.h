// What the result windows share: a scheme as a list offers it, a round kept
// with its stored dates and name (never parsed back from its list text), the
// statement fragment that selects a round's sheets, and the number texts the
// reports show.
#pragma once

#include "common/db.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace evaluation::results {

// A scheme as the choice lists show it: "体系编号 体系名称", keyed by 标识ID.
struct SchemeEntry {
    qint64 id = 0;
    QString number;
    QString name;
    QString text() const { return number + QLatin1Char(' ') + name; }
};

// Reads 标识ID, 体系编号, 体系名称 rows into entries, in the order given.
QList<SchemeEntry> ToSchemeEntries(const db::Rows &rows);

// The schemes of 考评体系标识 in 标识ID order, every one of them.
QList<SchemeEntry> AllSchemes(const db::Db &db);

// One round of a scheme: the sheets sharing the scheme, the period and the
// round name; a NULL and an empty name are the same unnamed round.
struct RoundKey {
    QDateTime start;
    QDateTime end;
    QString name;
    // "start~end [name]", dates in the short date form ("[]" when unnamed).
    QString entryText() const;
    bool operator==(const RoundKey &) const = default;
};

// The distinct rounds of a scheme, oldest period first (the last is the
// newest round).
QList<RoundKey> SchemeRounds(const db::Db &db, qint64 scheme);
// The statement SchemeRounds runs.
db::Statement SchemeRoundsStatement(qint64 scheme);

// A WHERE fragment over 考评表索引 (columns unqualified, or qualified with
// `alias` + ".") that selects the sheets of one round, with its values.
struct Condition {
    QString sql;
    db::Params params;
};
Condition RoundCondition(qint64 scheme, const RoundKey &round, const QString &alias = QString());

// The short date form of the lists ("yyyy-MM-dd"); "" for an invalid date.
QString ShortDate(const QDateTime &d);

// A stored number as the lists show it unformatted ("84", "86.5"); "" for NULL.
QString NumberText(const QVariant &v);
// NumberText's text of `v` in `text`, and in `value` the number vb::Val reads
// back from that text (0 for NULL): both from one formatting of the value.
void NumberTextAndValue(const QVariant &v, QString &text, double &value);
// A nullable number column.
std::optional<double> OptionalNumber(const db::Row &row, const QString &column);

// "#.00": two decimals, halves away from zero, no digit before the point
// below 1 (0.5 → ".50", 0 → ".00").
QString HashDotZeroZero(double v);
// "#0.00" / "0.00": at least one integer digit, two decimals, halves away
// from zero.
QString TwoDecimals(double v);
// "0.0000".
QString FourDecimals(double v);

// The average of two-decimal figures, brought to two decimals with halves to
// the even hundredth, computed exactly in hundredths.
double AverageHalfEven(const QList<double> &values);

} // namespace evaluation::results

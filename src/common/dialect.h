// The one place where the two engines' SQL differs. Everything else is
// written in the subset SQLite and PostgreSQL share: '?' parameters,
// length(), substr(), ||, LIMIT n, NULLS FIRST/LAST, CASE, COALESCE.
#pragma once

#include "db.h"

#include <QString>

namespace db::sql {

// CONVERT(char(n), column, style) of the original SQL: the date as text.
enum class DateStyle {
    YYYYMMDD,      // style 112
    YYYYMM,        // char(6), style 112
    YYYY_MM_DD,    // style 23 / char(10) style 120: "YYYY-MM-DD"
    YYYY_dot_MM_DD,// style 102: "YYYY.MM.DD"
    DateTime120,   // style 120: "YYYY-MM-DD HH:MM:SS"
    Time108,       // style 108: "HH:MM:SS"
    YYYY,          // year as four digits
};
QString dateText(Engine e, const QString &column, DateStyle style);

// The server's present date and time, as an SQL expression.
QString serverNow(Engine e);
// The server's present date at midnight.
QString serverToday(Engine e);
// Years and months of a date column as integers.
QString yearOf(Engine e, const QString &column);
QString monthOf(Engine e, const QString &column);
// Whole days from `from` to `to` (to - from).
QString daysBetween(Engine e, const QString &from, const QString &to);
// A column or expression cast to text / to an exact decimal.
QString asText(Engine e, const QString &expr);
QString asDecimal(Engine e, const QString &expr);
// A bound parameter that the engine must see as text ("CAST(? AS TEXT)"):
// needed where PostgreSQL cannot infer a parameter's type.
QString textParam(Engine e);
// The first n rows: appended to a SELECT.
QString limit(int n);
// String concatenation of two or more expressions.
QString concat(const QStringList &parts);
// Case-insensitive LIKE.
QString ilike(Engine e, const QString &expr, const QString &pattern);

// DDL type tokens: {ID} {DATETIME} {MONEY} {BIT} {BLOB} {TEXT} {FLOAT}
// {DECIMAL} become the engine's types. {ID} is an identity primary key.
QString ddl(Engine e, QString statement);

// Engine shorthand for the shared connection.
Engine engine();

} // namespace db::sql

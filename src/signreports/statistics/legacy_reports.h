// What the sign-report statistics and the sign-report lookup share about
// legacy sign-reports: which 签报情况表 rows are legacy reports (a legacy type
// code '001' to '008'), the report's number (文号字 followed by 流水号, a NULL
// part giving nothing), the legacy room and building addresses, the estate
// filter and the status text. Each is written once here and used by every
// list, the lookup tree, its searches and the detail display.
#pragma once

#include "common/db.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace signreports::statistics {

// "s.签报类型代号 IN ('001', …, '008')" for the report table under `alias`.
QString LegacyCondition(const QString &alias = QStringLiteral("s"));

// The legacy sign-report number of the report under `alias`:
// COALESCE(文号字, '') || COALESCE(流水号, ''). An expression index over the
// same text finds a report by its number.
QString NumberExpression(const QString &alias = QStringLiteral("s"));

// The legacy building address of 楼表 `b`: 路, 弄 + "弄" and 支弄 + "支弄"
// unless NULL or '0', 号 + "号"; NULL when 路 or 号 is NULL.
QString BuildingAddressExpression(const QString &b = QStringLiteral("b"));
// The legacy room address: the building address, then 室 of 室表 `r` + "室";
// NULL when 路, 号 or 室 is NULL.
QString RoomAddressExpression(const QString &b = QStringLiteral("b"), const QString &r = QStringLiteral("r"));

// The estate filter: the text of `column` before its first blank equals
// `code`. A value without a blank belongs to no estate; a code holding a
// blank matches nothing. `params` receives the bound values.
QString EstateCondition(const QString &column, const QString &code, db::Params &params);

// The estate part of a 管理处 value: the text before its first blank; empty
// when the value is empty or holds no blank.
QString EstatePart(const QString &management);

// A flag column as stored: NULL stays NULL (it is neither true nor false).
std::optional<bool> FlagValue(const QVariant &v);

// The status of a report from 发送, 作废 and 结束: "未发送" when not sent and
// not void, else "作废" when void, else "流转中" while not ended, else "结束".
// A NULL flag is neither true nor false: a NULL 发送 never gives "未发送",
// a NULL 结束 gives "结束" where the rule reaches it.
QString StatusText(const QVariant &sent, const QVariant &voided, const QVariant &ended);
// The same from the flags as read (nullopt for a NULL).
QString StatusText(std::optional<bool> sent, std::optional<bool> voided, std::optional<bool> ended);

// A column value as text: "" for NULL; dates as yyyy-MM-dd, with the time of
// day when there is one.
QString FieldText(const QVariant &v);
QString DateFieldText(const QVariant &v);
// DateFieldText of column `i` of a row, appended to `out`: the date read from
// its digits where the driver holds them, without a value made of it.
void AppendDateFieldText(const db::Cursor &row, int i, QString &out);

// The half-open range of a date range whose end day counts whole.
struct DraftDateRange {
    QDate from, to;
};
// "<column> >= ? AND <column> < ?" bound to `from` and the day after `to`.
QString DateRangeCondition(const QString &column, const DraftDateRange &range, db::Params &params);

// A LIKE pattern that finds `text` anywhere, "%" and "_" (and the escape
// "\") taken literally; for "LIKE ? ESCAPE '\'".
QString ContainsPattern(const QString &text);

} // namespace signreports::statistics

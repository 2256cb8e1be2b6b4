// Number series handed out as "largest + 1" (claim numbers and serials,
// document numbers, sheet and plan numbers). Every series takes its number
// under a lock of its own that lasts until the transaction ends, so two
// workstations saving into one series at once wait for each other instead of
// failing on the unique index (which stays, as the safety net).
#pragma once

#include "db.h"

#include <QString>

namespace common {

// Takes the lock of number series `series` (any text naming it, e.g.
// "报销单表.流水号" or "XZ文件记录.编号|办公室"). Must be called inside
// db.transaction(); the lock is released when that transaction ends. On
// PostgreSQL it is a transaction-scoped advisory lock keyed by the series;
// on SQLite the writers already queue behind BEGIN IMMEDIATE.
void LockNumberSeries(const db::Db &db, const QString &series);

// Locks `series`, then runs `maxSql` (a SELECT of one value: the largest
// number in use, or NULL when none) with `params` and returns that value
// plus one (1 when none).
qint64 NextInSeries(const db::Db &db, const QString &series, const QString &maxSql, const db::Params &params = {});

} // namespace common

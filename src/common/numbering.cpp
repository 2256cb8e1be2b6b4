/*
 * Turns the largest number in use into the next one inside the caller's transaction.
 */
#include "numbering.h"

#include <stdexcept>

namespace common {

void LockNumberSeries(const db::Db &db, const QString &series)
{
    if (!db.inTransaction())
        throw std::logic_error("LockNumberSeries needs a transaction");
    if (db.engine() == db::Engine::PostgreSQL)
        db.query(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(CAST(? AS TEXT), 0))"), {series});
}

qint64 NextInSeries(const db::Db &db, const QString &series, const QString &maxSql, const db::Params &params)
{
    // Lock before reading, or two callers could both read 41 and both return 42.
    LockNumberSeries(db, series);
    return db.scalar(maxSql, params).toLongLong() + 1;
}

} // namespace common

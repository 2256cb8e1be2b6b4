#include "schema.h"

#include "dialect.h"

namespace common {

void createTables(const db::Db &db, const QStringList &ddlStatements)
{
    QStringList out;
    out.reserve(ddlStatements.size());
    for (const QString &s : ddlStatements)
        out << db::sql::ddl(db.engine(), s);
    db.transaction([&] { db.batch(out); });
}

bool tableExists(const db::Db &db, const QString &table)
{
    if (db.engine() == db::Engine::SQLite)
        return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                         {table}).toInt() > 0;
    return db.scalar(QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                    "WHERE table_schema = current_schema() AND table_name = ?"),
                     {table}).toInt() > 0;
}

} // namespace common

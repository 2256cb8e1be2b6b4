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
    // Unquoted names: SQLite matches ASCII letters in any case, PostgreSQL
    // folds them to lower case (other letters stay as written).
    if (db.engine() == db::Engine::SQLite)
        return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                         {table}).toInt() > 0;
    QString folded = table;
    for (QChar &c : folded)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    // The catalogue names every table, also one the role may not use
    // (information_schema shows only the tables it has rights on).
    return db.scalar(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_class c"
                                    " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
                                    " WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v', 'm', 'f')"
                                    " AND c.relname IN (?, ?)"),
                     {table, folded}).toInt() > 0;
}

} // namespace common

// The raw-data queries of objective data. A raw-data row stores its SQL
// pieces as the user typed them or picked them from the queries the program
// provides; collection runs them as typed, through the read-only runner of
// typed queries (common/typedquery.h), with the period bound as values
// wherever a piece shows '@参数1' or '@参数2' as a placeholder.
#pragma once

#include "common/db.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace evaluation::objective {

struct RawQuery {
    QString title;  // what the statement editor offers
    QString select; // Select语句
    QString where;  // Where语句
    QString group;  // Group语句
};

// Every query the program provides, in the order the editor offers them.
const QList<RawQuery> &ProvidedRawQueries();

// The provided query whose three pieces equal these, or nullptr.
const RawQuery *FindProvidedRawQuery(const QString &select, const QString &where, const QString &group);

// Why the pieces may not run on `engine` (empty when they may), each
// placeholder read as a quoted text (db::CheckTypedQuery); a '?' of the
// pieces' own beside a placeholder is refused.
QString CheckRawQuery(const RawQuery &query, db::Engine engine);

// A query ready to run: the statement with "?" for each placeholder
// and the values bound to them, in order.
struct RawStatement {
    QString sql;
    db::Params params;
};

// The characters the user typed in the pieces (without the line breaks the
// program puts between them).
qsizetype TypedLength(const RawQuery &query);

// The statement of the three pieces with `start` bound for every '@参数1'
// and `end` for every '@参数2' (the period texts already written by the
// row's 参数数据格式), where each stands as a placeholder in the text as
// `engine` reads it: bare, or as a quoted text of its own ('@参数1'), not
// inside a comment, a quoted name or another quoted text.
RawStatement BuildRawStatement(const RawQuery &query, db::Engine engine, const QString &start, const QString &end);

} // namespace evaluation::objective

// One published sheet's result: the schemes in force on the server's today,
// a scheme's rounds by evaluation date and name, the published sheets of a
// round, and a sheet's items, result fields and opinions. Reads only; a NULL
// name, description or weight shows empty.
#pragma once

#include "result_view.h"

namespace evaluation::results {

// Schemes whose 启用日期 is on or before the server's today and whose
// 终止日期 is empty or after it, in 标识ID order.
QList<SchemeEntry> SchemesInForce(const db::Db &db);

// A round as this window offers it: evaluation date and round name.
struct DatedRound {
    QDateTime date;
    QString name;
    QString entryText() const; // "date [name]"
};
QList<DatedRound> DatedRounds(const db::Db &db, qint64 scheme);
// The published sheets of such a round, in 考评表ID order.
QList<SheetEntry> PublishedSheets(const db::Db &db, qint64 scheme, const DatedRound &round);

struct ResultItem {
    QString name, description, scoreText, weightText;
    double weighted = 0; // the leading numbers of score and weight texts × / 100
};
QList<ResultItem> ResultItems(const db::Db &db, qint64 sheet);

struct ResultFields {
    QString total, grade, rank;
};
ResultFields SheetResult(const db::Db &db, qint64 sheet);

} // namespace evaluation::results

// The opinions scorer departments wrote on published sheets of chosen
// schemes within a period, and their export as a document: .docx
// (WordprocessingML) when the name ends in .docx, otherwise RTF, written
// whole or not at all.
#pragma once

#include "results_common.h"

#include <QDate>

namespace evaluation::results {

// The schemes a department is responsible for, in 标识ID order.
QList<SchemeEntry> DepartmentSchemes(const db::Db &db, const QString &dept);

// The distinct periods of the department's sheets, latest start first.
struct Period {
    QDateTime start, end;
};
QList<Period> DepartmentPeriods(const db::Db &db, const QString &dept);

struct OpinionRow {
    QString scheme, department, opinion;
};
// Distinct (scheme name, department name, opinion) of the published sheets
// of the schemes whose period lies within [start, end], in that order.
QList<OpinionRow> QueryOpinions(const db::Db &db, const QList<qint64> &schemes, const QDate &start, const QDate &end);

// The document: the title "考评意见", the period line, then per opinion an
// empty line, the scheme name, the department name and "意见：" + opinion,
// the entries in 10-point type.
struct OpinionDocument {
    QString periodLine;
    QList<OpinionRow> rows;
};
// The document's title for a chosen path: the file name cut at its first ".".
QString DocumentTitle(const QString &path);
// Writes the file; false with `error` set when it could not be written
// (nothing is left half-written).
bool WriteOpinionDocument(const QString &path, const OpinionDocument &doc, QString *error);

} // namespace evaluation::results

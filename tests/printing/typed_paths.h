// The three ways a typed text runs in the program, as a test drives them: a
// print format's head query and its list query (the print engine on a
// recording surface), and an objective-data item's raw-data query
// (collection). Each gives the message the program shows, empty when it ran.
#pragma once

#include "common/db.h"
#include "evaluation/objective/collection.h"
#include "evaluation/objective/objective_items.h"
#include "printing/print_engine.h"

#include <QDateTime>
#include <QString>

namespace testsupport {

// A head field "v" of the format "样式".
inline printing::PrintElement typedHeadField()
{
    printing::PrintElement e;
    e.类别 = QStringLiteral("字段");
    e.名称 = QStringLiteral("v");
    e.内容 = QStringLiteral("v");
    e.W = 50;
    e.H = 5;
    e.字号 = QStringLiteral("10");
    return e;
}

// Prints the format "样式" with `field` over `f`'s queries.
inline QString printTyped(const db::Db &d, printing::PrintFormat f, const printing::PrintElement &field)
{
    f.格式名称 = QStringLiteral("样式");
    printing::RecordingSurface s;
    try {
        printing::PrintJob(s, d, f, {field}, {printing::JobDocument{}}, QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    } catch (const printing::PrintError &err) {
        return err.text();
    } catch (const db::Error &err) {
        return QStringLiteral("db:") + err.description();
    }
    return QString();
}

// The head field "v" over the stored query `sql`, without a condition (as
// the scheme print hands it).
inline QString printTypedHead(const db::Db &d, const QString &sql)
{
    printing::PrintFormat f;
    f.Sql = sql;
    f.头部 = 20;
    return printTyped(d, f, typedHeadField());
}

// One list field "v" over the stored list query `sql`.
inline QString printTypedList(const db::Db &d, const QString &sql)
{
    printing::PrintFormat f;
    f.LSql = sql;
    f.列表 = 5;
    printing::PrintElement listField = typedHeadField();
    listField.类别 = QStringLiteral("列表字段");
    listField.T = 1;
    return printTyped(d, f, listField);
}

// Collection of an item whose one raw-data column is `sql`, its object code,
// name and value all read from "v".
inline QString collectTyped(const db::Db &d, const QString &sql)
{
    evaluation::objective::RawDataRow col;
    col.number = QStringLiteral("Y-000001");
    col.select = sql;
    col.codeField = col.nameField = col.valueField = QStringLiteral("v");
    col.defaultValue = QStringLiteral("0");
    col.paramFormat = QStringLiteral("YYYY-MM-DD");
    const evaluation::objective::CollectableItem item{QStringLiteral("K-000001"), QStringLiteral("样例"), QString(), QString(),
                                                      QStringLiteral("0"), QStringLiteral("部门"), false};
    try {
        evaluation::objective::Collect(d, item, {col}, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
    } catch (const evaluation::objective::Refused &r) {
        return r.message();
    } catch (const db::Error &err) {
        return QStringLiteral("db:") + err.description();
    }
    return QString();
}

} // namespace testsupport

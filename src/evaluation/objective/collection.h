// Collecting an objective-data item for a period: running its raw-data
// queries with the period bound, gathering one row per object, evaluating the
// formula per row, and saving the result as a numbered collection record
// (KG客观数据记录) with one detail row per object (KG客观数据明细).
//
// Guarantees: both period texts must be dates, the start not after the end,
// before anything runs; a record and its detail rows are written in one
// transaction, numbered "KG-" + 流水号 in eight digits under the lock of the
// series (probing past numbers already present); 采集日期 is the server's now.
// A row whose formula cannot be evaluated takes the item's default and is
// marked with the reason.
#pragma once

#include "objective_items.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>
#include <functional>

namespace evaluation::objective {

// An item the collection window offers: entry text K编号 + " " + K名称.
struct CollectableItem {
    QString number, name, formula, format, defaultValue, category;
    bool shared = false;
    QString entryText() const { return number + QLatin1Char(' ') + name; }
};

// The active items collected by the department "code name".
QList<CollectableItem> ListCollectableItems(const db::Db &db, const QString &deptNo, const QString &deptName);

// A period read from the two boxes; Refused with a message when either text
// is no date or the start lies after the end.
struct Period {
    QDateTime start, end; // as typed (a time of day is kept for the placeholders)
};
Period ReadPeriod(const QString &startText, const QString &endText);

// A period text written by a raw-data row's 参数数据格式 (empty: the text
// as typed).
QString FormatPeriodText(const QString &text, const QString &pattern);

struct CollectedRow {
    QString code;      // 对象编号
    QString name;      // 对象名称
    QStringList raw;   // one value per raw-data column, in column order
    QString value;     // 客观数据
    bool defaulted = false; // the formula failed: value is the item's default
    QString reason;    // why it failed
};

// The steps of a collection, as the collection window runs them.
// One row per active department (a shared item's objects), raw cells empty.
QList<CollectedRow> DepartmentRows(const db::Db &db, int rawCount);
// Ordinary item: runs column c's query and puts each record's value into the
// row of its object (the first row with that code), appending a row, with
// every column's default, for an object not met before.
void FillObjectColumn(const db::Db &db, const QList<RawDataRow> &columns, int c, const Period &period,
                      QList<CollectedRow> &rows);
// Shared item: runs column c's query and puts each record's value into every row.
void FillSharedColumn(const db::Db &db, const QList<RawDataRow> &columns, int c, const Period &period,
                      QList<CollectedRow> &rows);

// Runs a collection. `columns` are the item's raw-data rows by Y编号.
// Refused (with the user's message) for a bad period, a query the read-only
// runner refuses or stops at its time limit, a field the result lacks or an
// empty object code.
QList<CollectedRow> Collect(const db::Db &db, const CollectableItem &item, const QList<RawDataRow> &columns,
                            const QString &startText, const QString &endText);

// The "客观数据" of one row from its raw values (the formula with each
// "[Y编号]" replaced by the value of that column).
void ComputeRowValue(const CollectableItem &item, const QStringList &rawNumbers, CollectedRow &row);

struct CollectionRecord {
    qint64 id = 0;
    QString number; // 客观数据记录编号
    QString category;
    QDate start, end;
    QDateTime collectedAt;
    QString collector;
};

// Saves a collection as a new record with its detail rows, in one transaction.
CollectionRecord SaveCollection(const db::Db &db, const CollectableItem &item, const QString &startText,
                                const QString &endText, const QList<CollectedRow> &rows, const QString &employeeNo);

// A line of an item's record list, its dates as text.
struct RecordLine {
    qint64 id = 0;
    QString number;
    QString period;      // "YYYY-MM-DD - YYYY-MM-DD"
    QString collectedAt; // "YYYY-MM-DD HH:MM:SS"
};
// The records of an item by number.
QList<RecordLine> ListRecords(const db::Db &db, const QString &itemNumber);
// Its statement, the dates written as text by the server; the columns by position:
enum RecordListColumn { RecordIdColumn, RecordNumberColumn, RecordStartColumn, RecordEndColumn, RecordCollectedColumn };
db::Statement RecordListStatement(db::Engine engine, const QString &itemNumber);
// The line of a record just saved.
RecordLine LineOf(const CollectionRecord &rec);
// The detail rows of a record as saved; `rawCount` raw values per row (a
// shorter 原始数据 leaves the rest empty).
QList<CollectedRow> ReadRecordDetails(const db::Db &db, const QString &recordNumber, int rawCount);
// The same rows handed to `row` one by one as they are read, as views valid
// during the call (a list of thousands is shown without a copy of each).
struct RecordDetail {
    QStringView code;  // 对象编号
    QStringView name;  // 对象名称
    QVarLengthArray<QStringView, 8> raw; // `rawCount` values
    QStringView value; // 客观数据
};
void ForEachRecordDetail(const db::Db &db, const QString &recordNumber, int rawCount,
                         const std::function<void(const RecordDetail &)> &row);

} // namespace evaluation::objective

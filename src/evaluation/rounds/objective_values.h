// The objective values of a round: the values collected for a scheme's
// objective items over exactly the round's period, and writing them into the
// objective items of the round's sheets. The round organiser and the result
// viewer's own collection both use it.
#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace db { class Db; }

namespace evaluation::rounds {

// One collected value. An object code that begins with "@" is one value for
// every evaluee.
struct ObjectiveValue {
    QString item;       // K编号
    QString objectCode; // 对象编号
    QString objectName; // 对象名称
    QString value;      // 客观数据, as stored
};

// The objective-data item number of an item's 数据名称代号 ("K-000001 名称"):
// the text before the first blank, or the whole text.
QString ObjectiveItemNumber(const QString &dataName);

// 获取客观数据: for every objective item of scheme `schemeId` (in item order),
// the rows of the latest collection run (largest ID) of its objective-data
// item whose period is exactly `first` to `last`, in the order they were
// saved. Runs over other periods are ignored.
QList<ObjectiveValue> LoadObjectiveValues(const db::Db &db, qint64 schemeId, const QDate &first, const QDate &last);

// 采集客观数据: writes into every objective item (考评表, 数据类型 客观数据) of the
// given sheets the first value of its objective-data item whose object code
// begins with "@" or equals the sheet's evaluee code: 考评数据 and 分值 both
// take it. A value that is not a finite number as a whole ("abc", "1,000",
// "1e999", empty) leaves its item unchanged. Items without a value are not
// touched. Returns the number of items written. Runs in the caller's
// transaction when there is one.
int WriteObjectiveValues(const db::Db &db, const QList<qint64> &sheetIds, const QList<ObjectiveValue> &values);

} // namespace evaluation::rounds

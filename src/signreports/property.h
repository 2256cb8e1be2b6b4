// Reads of the property-fee data for the drafting windows: the estates of a
// department, the household picker's tree, a household's fee standards and
// unpaid ledger lines.
#pragma once

#include "common/db.h"
#include "common/money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace signreports {

// "GYD_DH GYD_Name" of the estates whose 对应部门代号 is `deptNo`, by code.
QStringList EstateEntries(const db::Db &db, const QString &deptNo);
// "GYD_DH GYD_Name" of the estate `code`, whatever its department; empty
// when there is no such estate.
QString EstateEntry(const db::Db &db, const QString &code);

enum class PickerKey { Household, Room };
struct PickerHousehold {
    qint64 householdId = 0; // the lowest ZH_ID of the node
    qint64 roomId = 0;
    PickerKey keyedBy = PickerKey::Household;
    // The node's text, kept whole (an estate has thousands of households):
    // the room text (室 followed by 字; empty when 室 is NULL), two spaces and
    // the name in brackets; the room text is its first `roomLength` characters.
    QString shown;
    qsizetype roomLength = 0;
    const QString &text() const { return shown; }
    QString roomText() const { return shown.left(roomLength); }
    // 姓名 ("" when NULL); the names joined by "、" when a room-keyed node
    // stands for several households
    QString name() const
    {
        return roomLength + 4 <= shown.size() ? shown.mid(roomLength + 3, shown.size() - roomLength - 4) : QString();
    }
    // The key's first letter: 'Z' keyed by household, 'S' by room.
    QChar keyLetter() const { return QLatin1Char(keyedBy == PickerKey::Room ? 'S' : 'Z'); }
    // "Z <ZH_ID>" or "S <S_ID>"
    QString key() const
    {
        return keyLetter() + QLatin1Char(' ') + QString::number(keyedBy == PickerKey::Room ? roomId : householdId);
    }
};
struct PickerBuilding {
    qint64 buildingId = 0;
    QString address;
    QString key() const { return QStringLiteral("L") + QString::number(buildingId); }
    QList<PickerHousehold> households;
};
// The buildings of an estate with their rooms that have a current household
// (说明 "新进户"), by the lengths and texts of the address parts, then by
// room. Keyed by household, a room lists each current household; keyed by
// room, a room is one node.
QList<PickerBuilding> PickerTree(const db::Db &db, const QString &estate, PickerKey key);
// The statement PickerTree runs, with the estate and "新进户" bound.
QString PickerTreeSql();
// The order of an estate's buildings by address, over the columns of 楼表
// without a table name: each of the four address parts shorter first, then
// by text (NULL as empty). For an ORDER BY or a window's order.
QString BuildingAddressOrder();

// "DH XM" of each current fee standard of a household (one per row).
QStringList FeeItemEntries(const db::Db &db, qint64 householdId);

struct FeeStandard {
    Money standard; // BZ
    Money charged;  // JE
};
std::optional<FeeStandard> CurrentFeeStandard(const db::Db &db, qint64 householdId, const QString &feeItem);

// The sum of the unpaid ledger lines of a household and fee item over the
// charge months first..last ("YYYYMM", both included).
Money UnpaidAmount(const db::Db &db, qint64 householdId, const QString &feeItem, const QString &firstMonth,
                   const QString &lastMonth);

struct ArrearsLine {
    QString month;
    Money amount;
};
// Every unpaid ledger line of a household and fee item, by month.
QList<ArrearsLine> Arrears(const db::Db &db, qint64 householdId, const QString &feeItem);

} // namespace signreports

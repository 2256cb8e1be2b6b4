#include "property.h"

namespace signreports {

QStringList EstateEntries(const db::Db &db, const QString &deptNo)
{
    QStringList out;
    db.read(QStringLiteral("SELECT GYD_DH, GYD_Name FROM 设置管理处 WHERE 对应部门代号 = ? ORDER BY GYD_DH"), {deptNo},
            [&](const db::Cursor &r) { out << r.str(0) + QLatin1Char(' ') + r.str(1); });
    return out;
}

QString EstateEntry(const db::Db &db, const QString &code)
{
    QString entry;
    db.read(QStringLiteral("SELECT GYD_DH, GYD_Name FROM 设置管理处 WHERE GYD_DH = ?"), {code},
            [&](const db::Cursor &r) { entry = r.str(0) + QLatin1Char(' ') + r.str(1); });
    return entry;
}

QString BuildingAddressOrder()
{
    return QStringLiteral("length(COALESCE(地址1, '')), COALESCE(地址1, ''), length(COALESCE(地址2, '')), COALESCE(地址2, ''),"
                          " length(COALESCE(地址3, '')), COALESCE(地址3, ''), length(COALESCE(地址4, '')), COALESCE(地址4, '')");
}

// The picker's order: the buildings by their four address parts (each
// shorter first, then by text) and ID, then the rooms by number (shorter
// first, then by text) and ID, then the households. The buildings of the
// estate (a hundred or so) are put in order apart, each with its place; the
// rows are then sorted by that place and the room's keys, which lead the
// row. One sort of thousands of rows by all thirteen keys, most of them
// alike within a building, took the server three times as long as the
// reads.
QString PickerTreeSql()
{
    return QStringLiteral("SELECT b.序, length(COALESCE(s.室, '')), COALESCE(s.室, ''), s.S_ID, h.ZH_ID,"
                          " l.L_ID, l.地址1, l.字1, l.地址2, l.字2, l.地址3, l.字3, l.地址4, l.字4, s.室, s.字, h.姓名"
                          " FROM (SELECT L_ID, ROW_NUMBER() OVER (ORDER BY ")
           + BuildingAddressOrder()
           + QStringLiteral(", L_ID) AS 序 FROM 楼表 WHERE 管理处 = ?) b"
                            " JOIN 楼表 l ON l.L_ID = b.L_ID JOIN 室表 s ON s.L_ID = l.L_ID JOIN 业主表 h ON h.S_ID = s.S_ID"
                            " WHERE h.说明 = ? ORDER BY 1, 2, 3, 4, 5");
}

QList<PickerBuilding> PickerTree(const db::Db &db, const QString &estate, PickerKey key)
{
    // The columns read, by position: the first five are the sort keys (the
    // building's place, the room's length and text, the room, the household).
    enum { RoomId = 3, HouseholdId = 4, BuildingId = 5, Address = 6, Room = 14, RoomWord = 15, Name = 16 };
    QList<PickerBuilding> out;
    QString line; // a household's text is put together here, then copied at its size
    db.read(PickerTreeSql(), {estate, QString::fromUtf8("新进户")}, [&](const db::Cursor &r) {
        const qint64 building = r.toLong(BuildingId);
        if (out.isEmpty() || out.last().buildingId != building) {
            QString address; // the eight parts joined, NULL parts empty
            for (int i = Address; i < Address + 8; ++i)
                r.appendText(i, address);
            out.append({building, address, {}});
        }
        PickerBuilding &b = out.last();
        const qint64 room = r.toLong(RoomId);
        if (key == PickerKey::Room && !b.households.isEmpty() && b.households.last().roomId == room) {
            QString &shown = b.households.last().shown;
            shown.chop(1);
            shown += QChar(0x3001); // 、
            r.appendText(Name, shown);
            shown += QLatin1Char(']');
            return;
        }
        PickerHousehold &h = b.households.emplace_back();
        h.householdId = r.toLong(HouseholdId);
        h.roomId = room;
        h.keyedBy = key;
        line.resize(0);
        if (!r.isNull(Room)) {
            r.appendText(Room, line);
            r.appendText(RoomWord, line);
        }
        h.roomLength = line.size();
        line += QLatin1StringView("  [");
        r.appendText(Name, line);
        line += QLatin1Char(']');
        h.shown = QString(line.constData(), line.size());
    });
    return out;
}

QStringList FeeItemEntries(const db::Db &db, qint64 householdId)
{
    QStringList out;
    db.read(QStringLiteral("SELECT x.DH, x.XM FROM WYDJ w JOIN SETUPSFXM x ON x.DH = w.DH"
                           " WHERE w.Histroy = 0 AND w.ZH_ID = ? ORDER BY w.ID"),
            {householdId}, [&](const db::Cursor &r) { out << r.str(0) + QLatin1Char(' ') + r.str(1); });
    return out;
}

std::optional<FeeStandard> CurrentFeeStandard(const db::Db &db, qint64 householdId, const QString &feeItem)
{
    auto r = db.queryOne(QStringLiteral("SELECT BZ, JE FROM WYDJ WHERE Histroy = 0 AND ZH_ID = ? AND DH = ? ORDER BY ID"),
                         {householdId, feeItem});
    if (!r)
        return std::nullopt;
    return FeeStandard{r->money(QStringLiteral("BZ")), r->money(QStringLiteral("JE"))};
}

Money UnpaidAmount(const db::Db &db, qint64 householdId, const QString &feeItem, const QString &firstMonth,
                   const QString &lastMonth)
{
    auto r = db.queryOne(QStringLiteral("SELECT SUM(ZJ_JE) AS s FROM WYZJ WHERE ZH_ID = ? AND ZJ_LX = ?"
                                        " AND ZJ_CNY >= ? AND ZJ_CNY <= ? AND ZJ_SKRQ IS NULL"),
                         {householdId, feeItem, firstMonth, lastMonth});
    return r ? r->money(QStringLiteral("s")) : Money();
}

QList<ArrearsLine> Arrears(const db::Db &db, qint64 householdId, const QString &feeItem)
{
    QList<ArrearsLine> out;
    db.read(QStringLiteral("SELECT ZJ_CNY, ZJ_JE FROM WYZJ WHERE ZH_ID = ? AND ZJ_LX = ? AND ZJ_SKRQ IS NULL"
                           " ORDER BY ZJ_CNY, ZJ_ID"),
            {householdId, feeItem}, [&](const db::Cursor &r) { out.append({r.str(0), r.money(1)}); });
    return out;
}

} // namespace signreports

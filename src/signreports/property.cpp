#include "property.h"

namespace signreports {

QStringList EstateEntries(const db::Db &db, const QString &deptNo)
{
    QStringList out;
    db.read(QStringLiteral("SELECT GYD_DH, GYD_Name FROM 设置管理处 WHERE 对应部门代号 = ? ORDER BY GYD_DH"), {deptNo},
            [&](const db::Cursor &r) { out << r.str(0) + QLatin1Char(' ') + r.str(1); });
    return out;
}

QString PickerTreeSql()
{
    return QStringLiteral("SELECT l.L_ID, l.地址1, l.字1, l.地址2, l.字2, l.地址3, l.字3, l.地址4, l.字4,"
                          " s.S_ID, s.室, s.字, h.ZH_ID, h.姓名"
                          " FROM 楼表 l JOIN 室表 s ON s.L_ID = l.L_ID JOIN 业主表 h ON h.S_ID = s.S_ID"
                          " WHERE l.管理处 = ? AND h.说明 = ?"
                          " ORDER BY length(COALESCE(l.地址1, '')), COALESCE(l.地址1, ''),"
                          " length(COALESCE(l.地址2, '')), COALESCE(l.地址2, ''),"
                          " length(COALESCE(l.地址3, '')), COALESCE(l.地址3, ''),"
                          " length(COALESCE(l.地址4, '')), COALESCE(l.地址4, ''), l.L_ID,"
                          " length(COALESCE(s.室, '')), COALESCE(s.室, ''), s.S_ID, h.ZH_ID");
}

QList<PickerBuilding> PickerTree(const db::Db &db, const QString &estate, PickerKey key)
{
    QList<PickerBuilding> out;
    QString line; // a household's text is put together here, then copied at its size
    db.read(PickerTreeSql(), {estate, QString::fromUtf8("新进户")}, [&](const db::Cursor &r) {
        const qint64 building = r.toLong(0);
        if (out.isEmpty() || out.last().buildingId != building) {
            QString address; // the eight parts joined, NULL parts empty
            for (int i = 1; i <= 8; ++i)
                r.appendText(i, address);
            out.append({building, address, {}});
        }
        PickerBuilding &b = out.last();
        const qint64 room = r.toLong(9);
        if (key == PickerKey::Room && !b.households.isEmpty() && b.households.last().roomId == room) {
            QString &shown = b.households.last().shown;
            shown.chop(1);
            shown += QChar(0x3001); // 、
            r.appendText(13, shown);
            shown += QLatin1Char(']');
            return;
        }
        PickerHousehold &h = b.households.emplace_back();
        h.householdId = r.toLong(12);
        h.roomId = room;
        h.keyedBy = key;
        line.resize(0);
        if (!r.isNull(10)) {
            r.appendText(10, line);
            r.appendText(11, line);
        }
        h.roomLength = line.size();
        line += QLatin1StringView("  [");
        r.appendText(13, line);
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

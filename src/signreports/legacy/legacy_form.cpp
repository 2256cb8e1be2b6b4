/*
 * Turns property and user tables into the texts and lists a drafting window shows, using read-only
 * queries and keeping no state between calls. Most functions map one query straight to a result;
 * the room tree combines two in memory and sorts them itself. The current household is the row of
 * 业主表 marked 新进户 wherever one is needed. Fee items and house natures are shown as code, blank and
 * name, so the code can be cut off again at the first blank.
 */
#include "legacy_form.h"

#include "common/db.h"
#include "common/money.h"
#include "platform/vb.h"

#include <QHash>
#include <algorithm>

namespace signreports::legacy {

namespace {

bool Given(const QString &part)
{
    return !part.isEmpty() && part != QStringLiteral("0");
}

// Order of 弄, 支弄, 号 and 室: by length, then by text (9 before 10).
bool ByLengthThenText(const QString &a, const QString &b)
{
    // Equal texts give false both ways, as std::stable_sort requires of its comparison.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

} // namespace

// The IN condition yields an estate once even if the user is assigned to it twice, and drops
// assignments whose code is not in 设置管理处.
QList<Estate> UserEstates(const db::Db &db, const QString &job)
{
    QList<Estate> out;
    db.read(QStringLiteral("SELECT GYD_DH, GYD_Name FROM 设置管理处 WHERE GYD_DH IN"
                           " (SELECT gyddh FROM 操作员小区对照表 WHERE czyid = ?) ORDER BY GYD_DH"),
            {job}, [&](const db::Cursor &r) { out.append({r.str(0), r.str(1)}); });
    return out;
}

QList<TreeBuilding> RoomTree(const db::Db &db, const QString &estateCode)
{
    // The parts are kept beside the finished address because the joined text would sort 10号 before
    // 9号.
    struct Key { QString road, lane, sublane, number; };
    QList<QPair<Key, TreeBuilding>> buildings;
    QHash<qint64, qsizetype> index;
    db.read(QStringLiteral("SELECT L_ID, 路, 弄, 支弄, 号 FROM 楼表 WHERE SC = 0 AND 管理处 = ?"), {estateCode},
            [&](const db::Cursor &r) {
                Key k{r.str(1), r.str(2), r.str(3), r.str(4)};
                TreeBuilding b;
                b.lId = r.toLong(0);
                // Lane 12, sublane 0 and number 5 give the road followed by 12弄5号.
                b.address = k.road + (Given(k.lane) ? k.lane + QStringLiteral("弄") : QString())
                            + (Given(k.sublane) ? k.sublane + QStringLiteral("支弄") : QString())
                            + (Given(k.number) ? k.number + QStringLiteral("号") : QString());
                buildings.append({k, b});
            });
    std::stable_sort(buildings.begin(), buildings.end(), [](const auto &x, const auto &y) {
        const Key &a = x.first, &b = y.first;
        if (a.road != b.road)
            return a.road < b.road;
        if (a.lane != b.lane)
            return ByLengthThenText(a.lane, b.lane);
        if (a.sublane != b.sublane)
            return ByLengthThenText(a.sublane, b.sublane);
        return ByLengthThenText(a.number, b.number);
    });
    QList<TreeBuilding> out;
    out.reserve(buildings.size());
    for (auto &b : buildings) {
        // Positions are recorded only after sorting, and before the append, so that size() is the
        // place the building is about to take. The list must not be reordered afterwards.
        index.insert(b.second.lId, out.size());
        out.append(std::move(b.second));
    }
    // Each building's rooms, then put in order.
    db.read(QStringLiteral("SELECT s.S_ID, s.L_ID, s.室, yz.姓名 FROM 室表 s JOIN 业主表 yz ON yz.S_ID = s.S_ID"
                           " JOIN 楼表 l ON l.L_ID = s.L_ID"
                           " WHERE yz.说明 = '新进户' AND yz.sc = 0 AND s.sc = 0 AND l.SC = 0 AND l.管理处 = ?"
                           " ORDER BY s.S_ID, yz.ZH_ID"),
            {estateCode}, [&](const db::Cursor &r) {
                // The two queries run one after the other, so a room may name a building the first
                // did not return; such a room is skipped. A room with two matching households
                // appears once for each.
                const auto it = index.constFind(r.toLong(1));
                if (it != index.constEnd())
                    out[*it].rooms.append({r.toLong(0), r.str(2), r.str(3)});
            });
    // Rooms with the same 室 keep the query's order, by S_ID and then ZH_ID.
    for (TreeBuilding &b : out)
        std::stable_sort(b.rooms.begin(), b.rooms.end(),
                         [](const TreeRoom &x, const TreeRoom &y) { return ByLengthThenText(x.number, y.number); });
    return out;
}

// Gives one entry per matching fee line, so an item with two current lines appears twice, ordered
// by key. A room without a current household gives an empty list.
QList<FormerStandard> FormerStandards(const db::Db &db, qint64 sId, const QDate &today)
{
    QList<FormerStandard> out;
    db.read(QStringLiteral("SELECT a.DH AS 代号, a.XM AS 收费项目, b.BZ AS 标准金额, b.JE AS 实收金额, c.开始收费日期"
                           " FROM SETUPSFXM a, WYDJ b, 业主表 c"
                           " WHERE a.DH = b.DH AND b.ZH_ID = c.ZH_ID AND c.说明 = '新进户' AND b.Histroy = 0 AND c.S_ID = ?"
                           " ORDER BY a.DH, b.ID"),
            {sId}, [&](const db::Cursor &r) {
                FormerStandard s;
                s.item = r.str(0) + QLatin1Char(' ') + r.str(1);
                s.standard = r.isNull(2) ? QStringLiteral("0") : vb::CStr(r.money(2).toDouble());
                s.charged = r.isNull(3) ? QStringLiteral("0") : vb::CStr(r.money(3).toDouble());
                const QDate since = r.date(4);
                // The date belongs to the household, not to the fee line, so its items all show
                // the same one.
                s.since = (since.isValid() ? since : today).toString(QStringLiteral("yyyy-MM-dd"));
                out.append(s);
            });
    return out;
}

QStringList FeeItems(const db::Db &db)
{
    QStringList out;
    db.read(QStringLiteral("SELECT DH, XM FROM SETUPSFXM ORDER BY DH"), {},
            [&](const db::Cursor &r) { out << r.str(0) + QLatin1Char(' ') + r.str(1); });
    return out;
}

// Ordered by FWXZ_ID, so the list need not follow the codes.
QStringList HouseNatures(const db::Db &db)
{
    QStringList out;
    db.read(QStringLiteral("SELECT FWXZ_DH, FWXZ_XZ FROM FWXZK ORDER BY FWXZ_ID"), {},
            [&](const db::Cursor &r) { out << r.str(0) + QLatin1Char(' ') + r.str(1); });
    return out;
}

QString RoomNature(const db::Db &db, qint64 sId)
{
    const auto row = db.queryOne(QStringLiteral("SELECT k.FWXZ_DH, k.FWXZ_XZ FROM 室表 s, FWXZK k"
                                                " WHERE s.房屋性质 = k.FWXZ_DH AND s.S_ID = ? ORDER BY k.FWXZ_ID"),
                                 {sId});
    // No row means the room's code is empty or matches no nature; a nature with a null name is
    // shown the same way.
    if (!row || row->isNull(QStringLiteral("FWXZ_XZ")))
        return NoHouseNature;
    return row->str(QStringLiteral("FWXZ_DH")) + QLatin1Char(' ') + row->str(QStringLiteral("FWXZ_XZ"));
}

QString DrafterName(const db::Db &db, const QString &job)
{
    const auto row = db.queryOne(QStringLiteral("SELECT 用户名 FROM 用户 WHERE 用户代号 = ?"), {job});
    return row ? row->str(QStringLiteral("用户名")) : QString();
}

} // namespace signreports::legacy

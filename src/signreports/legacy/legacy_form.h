// What the legacy drafting windows read: the user's estates, the room tree of
// an estate (buildings with the rooms that have a current household), a
// room's current fee standards, the fee items and the drafter's name.
#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace db { class Db; }

namespace signreports::legacy {

struct Estate {
    QString code, name;
    QString item() const { return code + QLatin1Char(' ') + name; }
};
// The estates of 操作员小区对照表 for `job`, by code.
QList<Estate> UserEstates(const db::Db &db, const QString &job);

struct TreeRoom {
    qint64 sId = 0;
    QString number, name; // 室 and the current household's name
    // What the tree shows: 室 + "室" + " " + the household's name.
    QString text() const { return number + QStringLiteral("室 ") + name; }
};
struct TreeBuilding {
    qint64 lId = 0;
    QString address; // 路, then 弄/支弄/号 when given and not '0'
    QList<TreeRoom> rooms;
};
// The buildings in use of an estate (by 路, then 弄, 支弄 and 号 each by
// length and text) with their rooms in use that have a current household
// (by length and text of 室), read in two queries.
QList<TreeBuilding> RoomTree(const db::Db &db, const QString &estateCode);

struct FormerStandard {
    QString item;     // 代号 + " " + 收费项目
    QString standard; // "0" when none
    QString charged;  // "0" when none
    QString since;    // YYYY-MM-DD, `today` when none
};
// The current household's current fee standards of a room, by fee item.
QList<FormerStandard> FormerStandards(const db::Db &db, qint64 sId, const QDate &today);

// DH + " " + XM of every fee item, by code.
QStringList FeeItems(const db::Db &db);

// FWXZ_DH + " " + FWXZ_XZ of every house nature, by key.
QStringList HouseNatures(const db::Db &db);

// What a room's house nature shows: its code, a blank and its name; the text
// NoHouseNature when the room has none or the nature has no name.
inline const QString NoHouseNature = QStringLiteral("无房屋性质");
QString RoomNature(const db::Db &db, qint64 sId);

// The drafter's name of `job` in 用户; empty when none.
QString DrafterName(const db::Db &db, const QString &job);

} // namespace signreports::legacy

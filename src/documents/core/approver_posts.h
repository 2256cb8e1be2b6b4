// The posts a user acts for on documents: one rule for the desk's lists and
// for every routing procedure that asks who the user is.
#pragma once

#include "common/db.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace documents {

// Every post that names the user as its holder (岗位信息new.工号, whatever
// its end date: a post still held counts), in the database's order, then the
// posts delegating "Tavrin" to one of them at `now`. No held post: none.
QStringList ApproverPosts(const db::Db &db, const QString &employeeNo, const QDateTime &now);

} // namespace documents

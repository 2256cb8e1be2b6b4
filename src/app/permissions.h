// Menu permissions: which menu items the session post may use. The post's
// granted permission groups (岗位权限设置, 授权 = 1) list menu item names
// with an enabled state (GroupPrivilege); the permission step disables every
// item and then applies the rows.
#pragma once

#include "common/db.h"
#include "common/org.h"

#include <QList>
#include <QString>

class QAction;

namespace app {

// The most rows one run of the permission step applies; more is an overflow.
constexpr int kMaxPermissionRows = 32766;

// Items the permission step never disables: logging out, ending the program,
// the About box and the contact page. Separators (caption "-") neither.
bool IsAlwaysEnabled(const QAction *menuControl);

// The rows of a post as the step applies them, in order. Throws
// ProgramError 94 for a row whose FormName or Popedom is NULL, 6 for more
// than kMaxPermissionRows rows, db::Error when the query fails.
QList<common::MenuRight> ReadPermissionRows(const db::Db &db, const QString &postNo);

// The disabling pass: every control but the always-enabled ones is disabled.
void DisableRestrictedItems(const QList<QAction *> &menuControls);
// Applies the rows in order: the first control whose name equals a row's
// FormName exactly (case and blanks count) takes the row's state. Rows that
// name nothing change nothing. Visibility is never touched.
void ApplyPermissionRows(const QList<QAction *> &menuControls, const QList<common::MenuRight> &rows);
// Every control enabled (the built-in super user).
void EnableAllItems(const QList<QAction *> &menuControls);

} // namespace app

// The permission step for the session post (SessionPostNo) on the shared
// connection. Any failure shows "错误号：…\n错误描述：…" (titled "提示") and
// ends the step where it failed: a failure before the rows are applied
// leaves only the always-enabled items usable.
void 权限设置(const QList<QAction *> &menuControls);

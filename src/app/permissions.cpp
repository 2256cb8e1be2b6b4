/*
 * Sets which menu actions can be used, from the permission rows of the session post. 权限设置 runs the
 * passes in a fixed order: disable, read, apply. The rows only override the state left by the
 * first pass, so a failed read leaves the restricted items off. An exception from a pass ends in
 * one message box, and nothing already done is undone.
 */
#include "permissions.h"

#include "menus.h"
#include "program.h"

#include "common/session.h"

#include <QAction>
#include <QSet>

namespace app {

bool IsAlwaysEnabled(const QAction *menuControl)
{
    static const QSet<QString> names = {
        QStringLiteral("注销"), QStringLiteral("关于"), QStringLiteral("关于软件"), QStringLiteral("联系我们"),
        QStringLiteral("退出"), QStringLiteral("退出系统"), QStringLiteral("其它模块"),
    };
    return names.contains(menuControl->objectName()) || menuControl->isSeparator();
}

QList<common::MenuRight> ReadPermissionRows(const db::Db &db, const QString &postNo)
{
    QList<common::MenuRight> rows = common::MenuRightsOfPost(db, postNo);
    // The whole list is checked before it is returned, so one row with a null stops all of them
    // from being applied.
    for (const common::MenuRight &r : rows)
        if (r.hasNull)
            throw ProgramError::invalidNull();
    if (rows.size() > kMaxPermissionRows)
        throw ProgramError::overflow();
    return rows;
}

void DisableRestrictedItems(const QList<QAction *> &menuControls)
{
    for (QAction *a : menuControls)
        if (!IsAlwaysEnabled(a))
            SetMenuEnabled(a, false);
}

void ApplyPermissionRows(const QList<QAction *> &menuControls, const QList<common::MenuRight> &rows)
{
    for (const common::MenuRight &r : rows) {
        if (r.formName.isEmpty())
            continue;
        // IsAlwaysEnabled is not asked here: a row naming an item the first pass spared can still
        // disable it.
        if (QAction *a = FindMenuAction(menuControls, r.formName))
            SetMenuEnabled(a, r.enabled);
    }
}

void EnableAllItems(const QList<QAction *> &menuControls)
{
    for (QAction *a : menuControls)
        SetMenuEnabled(a, true);
}

} // namespace app

void 权限设置(const QList<QAction *> &menuControls)
{
    try {
        app::DisableRestrictedItems(menuControls);
        const QList<common::MenuRight> rows = app::ReadPermissionRows(db::main(), SessionPostNo);
        app::ApplyPermissionRows(menuControls, rows);
    } catch (const std::exception &e) {
        app::ShowErrorBox(e);
    }
}

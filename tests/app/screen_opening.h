// Opening a screen or window of the program as a user does.
#pragma once

#include "app/menus.h"
#include "menu_session.h"
#include "platform/dialogregistry.h"
#include "platform/screens.h"

#include <QAction>
#include <QApplication>
#include <QString>

// The menu item that opens a screen, or empty when none does.
inline QString menuItemFor(const QString &screen)
{
    for (const app::ScreenCommand &c : app::ScreenCommands())
        if (c.screen == screen)
            return c.item;
    return QString();
}

// Opens the screen or window `name` as a user does: through its menu item
// (the post's permissions aside), else by its name.
inline QWidget *openAsAUserDoes(testsupport::MenuSession &s, const QString &name)
{
    const QString item = menuItemFor(name);
    if (QAction *a = item.isEmpty() ? nullptr : s.item(item)) {
        app::SetMenuEnabled(a, true);
        return s.open(item);
    }
    if (platform::ScreenRegistry::instance().contains(name))
        return s.openByName(name);
    QWidget *w = platform::ShowRegisteredWindow(name, {});
    QApplication::processEvents();
    return w;
}

// Every registered screen and modeless window, by name.
inline QStringList allScreenNames()
{
    QStringList names = platform::ScreenRegistry::instance().names();
    for (const QString &w : platform::RegisteredWindowNames())
        if (!names.contains(w))
            names << w;
    return names;
}

// The main window's menu tree and the screen behind each item. The tree is
// data: the main window builds its menu bar from it, and tests build the
// same actions without a window.
#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenuBar;
class QWidget;

namespace app {

// One menu control: a top-level menu (level 0) or an item of the menu above
// it (level 1). Separators have the caption "-".
struct MenuEntry {
    QString name;
    QString caption;
    int level = 1;
    bool visible = true;
    bool isSeparator() const { return caption == QLatin1String("-"); }
};

// Every menu control in control order: each top-level menu followed by its
// items.
const QList<MenuEntry> &MenuTree();

// Builds the menus into `bar`. Each control is a QAction whose objectName is
// the control's name (a top-level menu's action is its QMenu's menuAction()).
// Returns the actions in control order.
QList<QAction *> BuildMenuBar(QMenuBar *bar);

// The enabled state of a menu control as the permissions leave it. Qt
// reports a hidden action as disabled whatever was set, so the state is kept
// beside the action; a hidden item stays unreachable either way.
void SetMenuEnabled(QAction *menuControl, bool enabled);
bool MenuEnabled(const QAction *menuControl);

// The first action in `actions` named `name`, or nullptr.
QAction *FindMenuAction(const QList<QAction *> &actions, const QString &name);

// A menu item that shows a screen.
struct ScreenCommand {
    QString item;
    QString screen;
    bool hourglass = false;
    bool bringToFront = true;
};
const QList<ScreenCommand> &ScreenCommands();
const ScreenCommand *ScreenCommandFor(const QString &item);

// Runs an item's screen command: shows the screen's default instance through
// the screen registry (loading it when it is not open) and brings it to the
// front, under the hourglass where the command says so. Returns the screen,
// or nullptr when the item has no screen or its screen is not registered.
QWidget *RunScreenCommand(const ScreenCommand &command);

} // namespace app

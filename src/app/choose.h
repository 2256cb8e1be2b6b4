// Opening a window by its name, as `tavrin --choose NAME [--context
// KEY=VALUE]…` asks: the windows that no menu opens are worked in this way.
// After the login (the login window or a launcher's session) the main window
// opens its desk as always, then the chosen window inside its MDI area with
// the context given, as the menu would open it.
#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace app {

struct StartChoice {
    QString name;
    QVariantMap context;
};

// The window the main window opens once its session has started (after its
// desk); taken once.
void setStartChoice(const StartChoice &choice);
std::optional<StartChoice> takeStartChoice();

enum class ChooseResult { Opened, Unknown, NotPermitted };

// Opens NAME: a menu item is chosen; a screen is shown through the screen
// registry (in the MDI area); a window of the dialog registry is shown with
// its context (modeless in the MDI area where it is registered so, else
// modally). A menu item, or a screen that menu items open, needs one of those
// items enabled for the session's post. Where nothing opens, `say` is told
// why (UnknownWindowText, NotPermittedText) and the desk stays as it is.
ChooseResult OpenChosenWindow(const QString &name, const QVariantMap &context,
                              const std::function<void(const QString &)> &say = {});

QString UnknownWindowText(const QString &name);
QString NotPermittedText(const QString &name);

} // namespace app

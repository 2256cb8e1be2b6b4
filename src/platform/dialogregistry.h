// Windows that another window opens with a context (the old forms took it in
// their Tag properties): each area registers its factory here by the window's
// name; callers open it modally or modelessly without linking the area.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class QDialog;
class QWidget;

namespace platform {

// "该功能尚未开放": what a caller says when the window it opens is not there.
QString NotAvailableText();

// Modal windows (a QDialog run through ui::ExecModal).
void RegisterDialog(const QString &name, std::function<QDialog *()> create);
// Modeless windows: shown as a child of the main window's MDI area when there
// is one, else as a window of their own. A modeless window registered with
// `single` keeps one instance: a second open brings it to the front and hands
// it the new context.
void RegisterWindow(const QString &name, std::function<QWidget *()> create, bool single = true);
void UnregisterDialog(const QString &name);
bool HasDialog(const QString &name);
// The names of the modeless windows, sorted.
QStringList RegisteredWindowNames();

// Opens a registered modal window with its context: each entry of `context`
// is set as a property of the window before it shows ("Tag",
// "Command1.Tag", …). The window is run through ui::ExecModal and deleted
// afterwards. `result` receives the window's dynamic properties after it
// closed (what it hands back, e.g. "AccountCode"). Returns the exec result,
// or -1 after saying NotAvailableText() when no such window is registered,
// or when the window could not read what it shows (its loading said why,
// ui::LoadWindow): it is not run.
int ExecRegisteredDialog(const QString &name, const QVariantMap &context, QVariantMap *result = nullptr);

// Opens a registered modeless window with its context (properties as above)
// and returns it, or nullptr after saying NotAvailableText(). A window that
// wants to react to a new context of its single instance reads its
// properties on the QEvent::DynamicPropertyChange events it receives.
// The window opens in front of the window the user opened it from: inside
// the main window's MDI area when `opener` lies there (or none is given); a
// window of its own, owned by the opener's window (in front of it, taking
// the clicks a modal opener lets through, closed with it), when `opener` is
// a window of its own, or owned by the modal window that is up, if one is
// (the main window takes no clicks then).
QWidget *ShowRegisteredWindow(const QString &name, const QVariantMap &context, QWidget *opener = nullptr);

} // namespace platform

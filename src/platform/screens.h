// Screen registry: each area registers its screens by name; a menu command
// shows the screen's single default instance as an MDI child of the main
// window and brings it to the front.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QMdiArea;

namespace platform {

struct ScreenInfo {
    // Creates the screen's widget (a top-level widget; the registry wraps it
    // in an MDI sub-window unless ownWindow is set).
    std::function<QWidget *()> create;
    // Opens as a window of its own rather than as an MDI child.
    bool ownWindow = false;
    // Shows the hourglass cursor while the screen is created and shown.
    bool hourglass = false;
};

class ScreenRegistry {
public:
    static ScreenRegistry &instance();

    void add(const QString &name, ScreenInfo info);
    bool contains(const QString &name) const;
    // Every registered screen's name, sorted.
    QStringList names() const;
    void remove(const QString &name);

    // The MDI area that child screens open in (set by the main window).
    void setMdiArea(QMdiArea *area);
    QMdiArea *mdiArea() const;

    // Shows the default instance of a screen (creating it when needed) and
    // brings it to the front. Returns the screen's widget, or nullptr when no
    // screen of that name is registered.
    QWidget *show(const QString &name);
    // The default instance if it is open, else nullptr.
    QWidget *instanceOf(const QString &name) const;
    // Closes every open screen (each runs its closing work).
    void closeAll();

private:
    struct Entry;
    ScreenRegistry();
    ~ScreenRegistry();
    struct Impl;
    Impl *d;
};

// Shows a screen by name; a convenience for ScreenRegistry::instance().show().
QWidget *ShowScreen(const QString &name);

// A screen's own 退出: closes its MDI sub-window (or the screen itself when it
// is a window of its own), never the main window around it.
void CloseScreen(QWidget *screen);

// Calls `activate` whenever the MDI sub-window holding `w` becomes the
// active one (the first time too); a window of its own is activated once
// when shown. Call from the window's first showEvent.
void OnMdiActivation(QWidget *w, std::function<void()> activate);

} // namespace platform

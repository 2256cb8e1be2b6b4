// Screen registry: each area registers its screens by name; a menu command
// shows the screen's single default instance as an MDI child of the main
// window and brings it to the front. A screen reads what it shows while it
// is made, through ui::LoadWindow or ui::LoadWindowStaysOpen (ui.h): the
// registry shows it afterwards, and one whose loading failed either closes at
// that show or opens saying what it could not read.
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

    // The MDI area that child screens open in (set by the main window); it
    // also keeps the focus of hidden controls in their sub-windows
    // (KeepFocusInSubWindows).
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

// Focus that leaves a hidden control stays in its own MDI sub-window: when a
// control holding its window's keyboard focus (or a panel around it) is
// hidden inside a sub-window, the focus moves to the next control of that
// sub-window that can take it (else to the sub-window itself), never into
// another child window. So hiding a panel never activates another child,
// also when the main window is not active at that moment (a message box was
// just answered) and Qt hands it its focus back later. Installed once for
// the whole application; ScreenRegistry::setMdiArea installs it.
void KeepFocusInSubWindows();

// When a window's first activation runs, if its MDI sub-window is already
// the active one when the watch starts.
enum class FirstActivation {
    Queued, // on the next turn of the event loop (the default)
    Now,    // at once
    ByCaller, // never from here: the caller runs (or skips) it itself
};

// The one watch on MDI activation every window uses. A window whose loading
// failed runs no activation: one that closes is closing; one that stays open
// (ui::LoadWindowStaysOpen) has its load run again first, quietly, and its
// activation runs only once that succeeded (an activation skipped meanwhile
// runs when a read again succeeds: RunSkippedActivations). Calls `activate` when
// the MDI sub-window holding `w` becomes the active child window of the main
// window: another child was active before, or none has been since the
// window was shown (its first activation, as `first` says). The program
// losing focus to another application and getting it back (the area reports
// no active child, then the same one again) is not activation, nor is a
// message box or another top-level window closing over it. A window of its
// own is activated once when shown (at once with `Now`, else queued).
// Call from the window's first showEvent, or earlier: before the window is
// shown the watch starts at its first show.
void OnMdiActivation(QWidget *w, std::function<void()> activate, FirstActivation first = FirstActivation::Queued);

// How many times OnMdiActivation has run `w`'s activation.
int MdiActivationCount(const QWidget *w);

// Runs the activations of `w` that OnMdiActivation skipped while its
// loading had failed (each watch's once, in the order they were made), now
// that a read again outside an activation succeeded (ui::ReloadWindow, the
// band's 刷新, a click into the window): the window shows what an opening
// shows. An activation that reads again runs its own round instead.
void RunSkippedActivations(QWidget *w);

} // namespace platform

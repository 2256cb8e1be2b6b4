// What a user waits for: a window a menu opens, timed from the menu's call
// (the screen registry showing the screen in the MDI area of a main window)
// to the window on the screen with its lists filled and drawn, and a click,
// timed to its result drawn. Figures named BM_Wait… stand beside the same
// window's statements run bare (BM_Wait…_Raw) and report both the wall and
// the CPU time (UseRealTime). Limits: an opening under 200 ms, a click under
// 100 ms (bench/growth holds them per figure; a decision or save click is
// named BM_Wait…Click or BM_Wait…Save and timed by WaitsTimeClick).
#pragma once

#include "cold_cache.h"
#include "platform/screens.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QString>
#include <benchmark/benchmark.h>

// The main window the screens open in: its MDI area is the registry's.
inline QMdiArea *WaitsMdiArea()
{
    // Not a static object: a window destroyed at exit, after the
    // application object, crashes the program once its figures are printed.
    // The benchmarks' main deletes it, and every window left open, before
    // the application ends.
    static QMdiArea *area = [] {
        auto *main = new QMainWindow;
        auto *mdi = new QMdiArea(main);
        main->setCentralWidget(mdi);
        main->resize(1280, 860);
        main->show();
        platform::ScreenRegistry::instance().setMdiArea(mdi);
        QApplication::processEvents();
        return mdi;
    }();
    return area;
}

// The frame the user sees of a screen: its MDI sub-window, else itself.
inline QWidget *WaitsFrame(QWidget *screen)
{
    if (!screen)
        return nullptr;
    auto *sub = qobject_cast<QMdiSubWindow *>(screen->parentWidget());
    return sub ? static_cast<QWidget *>(sub) : screen;
}

// Runs what the action left queued (activations, timers, layouts), then
// draws the screen whole, as the screen would show it.
inline void WaitsSettleAndPaint(QWidget *screen)
{
    QApplication::processEvents();
    QApplication::processEvents();
    if (QWidget *frame = WaitsFrame(screen))
        benchmark::DoNotOptimize(frame->grab());
}

// The menu's call: the registry shows the screen in the main window's MDI
// area; returns the screen once drawn.
inline QWidget *WaitsOpen(const QString &name)
{
    WaitsMdiArea();
    QWidget *w = platform::ScreenRegistry::instance().show(name);
    WaitsSettleAndPaint(w);
    return w;
}

// Closes the screen's sub-window and lets it go (not timed).
inline void WaitsClose(const QString &name)
{
    if (QWidget *w = platform::ScreenRegistry::instance().instanceOf(name))
        platform::CloseScreen(w);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Times each opening of the screen `name`, `then` (the choices the user
// makes before the list is there, e.g. a year and a department) included;
// the window closes between openings, untimed.
template <class Then> void WaitsTimeOpening(benchmark::State &state, const QString &name, Then then)
{
    WaitsMdiArea();
    WaitsClose(name);
    // A first opening, untimed: what the program pays once in its life
    // (fonts, styles, the web engine) is the start-up's, not each window's.
    if (WaitsOpen(name)) {
        then(platform::ScreenRegistry::instance().instanceOf(name));
        WaitsClose(name);
    }
    for (auto _ : Runs(state)) {
        QWidget *w = WaitsOpen(name);
        if (!w) {
            state.SkipWithError("no such screen");
            break;
        }
        then(w);
        WaitsSettleAndPaint(w);
        state.PauseTiming();
        WaitsClose(name);
        state.ResumeTiming();
    }
}

inline void WaitsTimeOpening(benchmark::State &state, const QString &name)
{
    WaitsTimeOpening(state, name, [](QWidget *) {});
}

// Times a click: `ready` (untimed) brings the window to where the user
// clicks (a row chosen, the controls set, the window drawn) and says whether
// there is anything to click; `click` presses the button. Each is timed from
// the press to its result drawn.
template <class Ready, class Click>
void WaitsTimeClick(benchmark::State &state, QWidget *window, Ready ready, Click click)
{
    for (auto _ : Runs(state)) {
        state.PauseTiming();
        const bool there = ready();
        WaitsSettleAndPaint(window);
        state.ResumeTiming();
        if (!there) {
            state.SkipWithError("nothing to click");
            break;
        }
        click();
        WaitsSettleAndPaint(window);
    }
}

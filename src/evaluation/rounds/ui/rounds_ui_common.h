// What the round windows share.
#pragma once

#include <QGuiApplication>

namespace evaluation::rounds::gui {

// The hourglass pointer for as long as it lives: restored on every way out.
struct Hourglass {
    Hourglass() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QGuiApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;
};

} // namespace evaluation::rounds::gui

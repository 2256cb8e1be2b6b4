// The hand cursor that link-like labels and pictures show while the mouse
// is over them.
#pragma once

#include <QCursor>

namespace platform {

// The hand pointer of the platform's cursor theme. Loaded once, never freed.
inline const QCursor &HandCursor()
{
    static const QCursor cursor(Qt::PointingHandCursor);
    return cursor;
}

// Loads the hand cursor; the main window calls it while it loads.
inline void LoadHandCursor() { (void)HandCursor(); }

} // namespace platform

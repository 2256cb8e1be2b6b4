// What the objective-data windows share: the busy pointer and the failure box
// (the description alone, under the program's default title).
#pragma once

#include "common/db.h"
#include "evaluation/objective/objective_items.h"
#include "platform/ui.h"

#include <QApplication>
#include <exception>
#include <new>

namespace evaluation::objective::gui {

// The hourglass while it lives (or until release()).
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { release(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
    void release()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
        m_on = false;
    }

private:
    bool m_on = true;
};

// A failure's description alone in a plain box (a lost connection's as
// every window says it, an information).
inline void ShowFailure(const std::exception &e)
{
    if (const auto *d = dynamic_cast<const db::Error *>(&e))
        ui::MsgBox(d->description(), d->isConnectionLost() ? ui::vbInformation : ui::vbOKOnly);
    else if (const auto *r = dynamic_cast<const Refused *>(&e))
        ui::MsgBox(r->message());
    else if (dynamic_cast<const std::bad_alloc *>(&e))
        ui::MsgBox(QStringLiteral("内存不足，未能完成。"));
    else
        ui::MsgBox(QString::fromUtf8(e.what()));
}

} // namespace evaluation::objective::gui

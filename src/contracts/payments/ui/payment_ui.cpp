#include "payment_ui.h"

#include "common/lookups.h"
#include "platform/clock.h"

#include <QPushButton>

namespace contracts::payments::gui {

QDate ServerToday()
{
    try {
        const QDate d = common::ServerDateTime(db::main()).date();
        if (d.isValid())
            return d;
    } catch (const db::Error &) {
    }
    return platform::today();
}

void NoDefaultButtons(QWidget *window)
{
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

} // namespace contracts::payments::gui

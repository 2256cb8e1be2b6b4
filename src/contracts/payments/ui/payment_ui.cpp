/*
 * Gives the contract money windows the server's date and strips the default role from buttons
 * already created.
 */
#include "payment_ui.h"

#include "common/lookups.h"

#include <QPushButton>

namespace contracts::payments::gui {

QDate ServerToday() { return GetServerDate(); }

void NoDefaultButtons(QWidget *window)
{
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

} // namespace contracts::payments::gui

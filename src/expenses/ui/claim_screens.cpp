/*
 * Enters the claim window in the screen registry with a factory that builds a new window at each
 * call.
 */
#include "claim_screens.h"

#include "claim_window.h"
#include "platform/screens.h"

namespace expenses {

void RegisterExpenseScreens()
{
    platform::ScreenInfo info;
    info.create = [] { return new gui::frm报销单处理; };
    platform::ScreenRegistry::instance().add(gui::ClaimWindowScreen, info);
}

} // namespace expenses

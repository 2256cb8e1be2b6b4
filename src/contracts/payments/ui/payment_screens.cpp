/*
 * Puts both contract money windows into the dialog registry with a single call.
 */
#include "payment_screens.h"

#include "payment_window.h"
#include "plan_setting_window.h"

namespace contracts::payments {

void RegisterPaymentScreens()
{
    gui::RegisterPlanSettingWindow();
    gui::RegisterPaymentWindow();
}

} // namespace contracts::payments

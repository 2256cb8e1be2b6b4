#include "payment_screens.h"

#include "plan_setting_window.h"

namespace contracts::payments {

void RegisterPaymentScreens()
{
    gui::RegisterPlanSettingWindow();
}

} // namespace contracts::payments

#include "contract_screens.h"

#include "countersign_window.h"
#include "plan_window.h"

namespace contracts {

void RegisterContractScreens()
{
    gui::RegisterCountersignWindow();
    gui::RegisterPlanWindow();
}

} // namespace contracts

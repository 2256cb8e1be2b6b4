#include "contract_screens.h"

#include "plan_window.h"

namespace contracts {

void RegisterContractScreens()
{
    gui::RegisterPlanWindow();
}

} // namespace contracts

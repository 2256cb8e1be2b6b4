#include "areascreens.h"

#include "about.h"

#ifdef TAVRIN_WITH_EXPENSES_UI
#include "expenses/ui/claim_screens.h"
#endif

namespace app {

void RegisterAreaScreens()
{
    RegisterShellScreens();
#ifdef TAVRIN_WITH_EXPENSES_UI
    expenses::RegisterExpenseScreens();
#endif
}

} // namespace app

/*
 * Gathers the registrations of the contract windows behind one call; a window added to them must
 * be registered here too.
 */
#include "contract_screens.h"

#include "attachment_window.h"
#include "countersign_window.h"
#include "path_window.h"
#include "plan_window.h"
#include "viewer_window.h"

namespace contracts {

void RegisterContractScreens()
{
    gui::RegisterCountersignWindow();
    gui::RegisterPlanWindow();
    gui::RegisterViewerWindow();
    gui::RegisterAttachmentWindow();
    gui::RegisterPathWindow();
}

} // namespace contracts

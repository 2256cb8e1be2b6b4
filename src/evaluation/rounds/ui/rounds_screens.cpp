/*
 * Registers both round windows in one call, so that callers need neither class.
 */
#include "rounds_screens.h"

#include "organiser_window.h"
#include "scoring_window.h"

namespace evaluation::rounds {

void RegisterRoundScreens()
{
    gui::RegisterOrganiserWindow();
    gui::RegisterScoringWindow();
}

} // namespace evaluation::rounds

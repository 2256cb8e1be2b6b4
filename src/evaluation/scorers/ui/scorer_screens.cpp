/*
 * Passes the registration call on to the scorer window's own function.
 */
#include "scorer_screens.h"

#include "scorer_window.h"

namespace evaluation::scorers {

void RegisterScorerScreens() { gui::RegisterScorerWindow(); }

} // namespace evaluation::scorers

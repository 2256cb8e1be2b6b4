/*
 * Gathers the registration calls of the six evaluation result windows behind one function, so a
 * caller needs no header of a single window.
 */
#include "results_screens.h"

#include "opinions_window.h"
#include "ranking_window.h"
#include "result_viewer.h"
#include "single_result_window.h"
#include "stats_window.h"
#include "summary_window.h"

namespace evaluation {

void RegisterResultScreens()
{
    results::gui::RegisterViewer();
    results::gui::RegisterRanking();
    results::gui::RegisterStats();
    results::gui::RegisterSingleResult();
    results::gui::RegisterOpinions();
    results::gui::RegisterSummary();
}

} // namespace evaluation

#include "evaluation_screens.h"

#include "scheme_hub.h"

namespace evaluation {

void RegisterEvaluationScreens()
{
    gui::RegisterHub();
}

} // namespace evaluation

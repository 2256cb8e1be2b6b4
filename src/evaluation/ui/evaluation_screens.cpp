#include "evaluation_screens.h"

#include "header_editor.h"
#include "scheme_hub.h"

namespace evaluation {

void RegisterEvaluationScreens()
{
    gui::RegisterHub();
    gui::RegisterHeaderEditor();
}

} // namespace evaluation

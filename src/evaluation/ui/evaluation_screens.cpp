#include "evaluation_screens.h"

#include "bands_window.h"
#include "header_editor.h"
#include "scheme_hub.h"
#include "standards_window.h"

namespace evaluation {

void RegisterEvaluationScreens()
{
    gui::RegisterHub();
    gui::RegisterHeaderEditor();
    gui::RegisterStandardsWindow();
    gui::RegisterBandsWindow();
}

} // namespace evaluation

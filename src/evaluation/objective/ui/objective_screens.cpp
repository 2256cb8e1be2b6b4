/*
 * Registers both objective-data windows through one call, settings first and collection second.
 */
#include "objective_screens.h"

#include "collection_window.h"
#include "settings_window.h"

namespace evaluation::objective {

void RegisterObjectiveScreens()
{
    gui::RegisterSettingsWindow();
    gui::RegisterCollectionWindow();
}

} // namespace evaluation::objective

/*
 * Registers factories rather than windows, so a cabinet, statistics window or viewer is
 * constructed when its factory is called.
 */
#include "archive_screens.h"

#include "archive_windows.h"
#include "statistics_window.h"
#include "platform/dialogregistry.h"
#include "platform/screens.h"

namespace documents::archive {

void RegisterArchiveScreens()
{
    platform::ScreenInfo cabinet;
    cabinet.create = [] { return new gui::frmXZ文件柜; };
    platform::ScreenRegistry::instance().add(gui::CabinetScreen, cabinet);
    platform::ScreenInfo statistics;
    statistics.create = [] { return new gui::frmXZ文件流转统计; };
    statistics.hourglass = true;
    platform::ScreenRegistry::instance().add(gui::StatisticsScreen, statistics);
    // ShowDocumentViewer asks for this window by the same ViewerScreen name, so the two must
    // agree.
    platform::RegisterWindow(gui::ViewerScreen, [] { return new gui::frmXZ已发文件箱; });
}

} // namespace documents::archive

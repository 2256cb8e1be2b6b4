#include "statistics_screens.h"

#include "fee_statistics_window.h"

#include "platform/screens.h"

namespace signreports {

void RegisterSignReportStatisticsScreens()
{
    platform::ScreenInfo fees;
    fees.create = [] { return new gui::frm考核统计; };
    fees.hourglass = true;
    platform::ScreenRegistry::instance().add(gui::FeeStatisticsScreen, fees);
}

} // namespace signreports

/*
 * Gives the platform's screen registry a factory for each of three statistics windows, so
 * registering them builds no window yet.
 */
#include "statistics_screens.h"

#include "fee_statistics_window.h"
#include "report_lists_window.h"
#include "report_lookup_window.h"

#include "platform/screens.h"

namespace signreports {

void RegisterSignReportStatisticsScreens()
{
    platform::ScreenInfo fees;
    fees.create = [] { return new gui::frm考核统计; };
    // Only the fee window sets this flag; the other two entries keep the default of ScreenInfo.
    fees.hourglass = true;
    platform::ScreenRegistry::instance().add(gui::FeeStatisticsScreen, fees);

    platform::ScreenInfo lists;
    lists.create = [] { return new gui::frmQVT签报信息汇总; };
    platform::ScreenRegistry::instance().add(gui::ReportListsScreen, lists);

    platform::ScreenInfo lookup;
    lookup.create = [] { return new gui::frmQVT签报查阅; };
    platform::ScreenRegistry::instance().add(gui::ReportLookupScreen, lookup);
}

} // namespace signreports

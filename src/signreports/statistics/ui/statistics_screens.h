// Registers the statistics windows under their class names. No menu item
// opens them: they are reachable by their registry names.
#pragma once

namespace signreports {

void RegisterSignReportStatisticsScreens();

} // namespace signreports

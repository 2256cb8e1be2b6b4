// The sign-report drafting windows in the screen registry: frmQVT减免签报
// (menu item 减免签报), frm业户更名签报 (业户更名签报) and
// frmQVT收费标准调整签报 (its menu item is hidden: reachable by name only).
#pragma once

namespace signreports {

void RegisterSignReportScreens();

} // namespace signreports

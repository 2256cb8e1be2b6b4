// Registers the sign-report approval windows under their class names.
#pragma once

namespace signreports {

void RegisterSignReportApprovalScreens();

} // namespace signreports

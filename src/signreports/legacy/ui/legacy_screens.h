// Registers the legacy drafting windows by name (no menu opens them).
#pragma once

namespace signreports::legacy {

void RegisterLegacySignReportScreens();

} // namespace signreports::legacy

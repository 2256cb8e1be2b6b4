// The round organiser and the scoring window, registered by name.
#pragma once

namespace evaluation::rounds {

void RegisterRoundScreens();

} // namespace evaluation::rounds

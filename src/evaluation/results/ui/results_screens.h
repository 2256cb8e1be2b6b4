// Registers the evaluation result windows: the result view (opened by the
// round organiser's 察看考评情况), ranking, average statistics, the single
// result, opinions and self-summaries (menu 考评处理).
#pragma once

namespace evaluation {

void RegisterResultScreens();

} // namespace evaluation

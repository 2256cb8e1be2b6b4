// Registers the evaluation set-up windows: the scheme hub (menu 设置考评体系)
// and the dialogs it opens.
#pragma once

namespace evaluation {

void RegisterEvaluationScreens();

} // namespace evaluation

// The scorer set-up's windows: frm考评数据输入部门设置 in the dialog registry.
#pragma once

namespace evaluation::scorers {

void RegisterScorerScreens();

} // namespace evaluation::scorers

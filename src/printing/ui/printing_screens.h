// Registers the printing area's windows: frm打印控制 in the dialog registry.
#pragma once

namespace printing {

void RegisterPrintingScreens();

} // namespace printing

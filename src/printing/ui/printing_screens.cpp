/*
 * Registers a factory that builds a new, parentless print dialog on each call.
 */
#include "printing_screens.h"

#include "print_dialog.h"
#include "platform/dialogregistry.h"

namespace printing {

void RegisterPrintingScreens()
{
    platform::RegisterDialog(QStringLiteral("frm打印控制"), [] { return new frm打印控制; });
}

} // namespace printing

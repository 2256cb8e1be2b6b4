#include "legacy_screens.h"

#include "property_change_window.h"
#include "platform/screens.h"

namespace signreports::legacy {

void RegisterLegacySignReportScreens()
{
    platform::ScreenInfo info;
    info.create = [] { return new gui::frmQVT产权变更签报; };
    platform::ScreenRegistry::instance().add(QStringLiteral("frmQVT产权变更签报"), info);
}

} // namespace signreports::legacy

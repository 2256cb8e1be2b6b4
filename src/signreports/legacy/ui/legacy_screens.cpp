/*
 * Puts factories for the two drafting windows into the screen registry, then registers the
 * attachment window that FileAttachments opens by name; a drafting window is built only when its
 * factory is called.
 */
#include "legacy_screens.h"

#include "attachment_window.h"
#include "nature_change_window.h"
#include "property_change_window.h"
#include "platform/screens.h"

namespace signreports::legacy {

void RegisterLegacySignReportScreens()
{
    platform::ScreenInfo info;
    info.create = [] { return new gui::frmQVT产权变更签报; };
    platform::ScreenRegistry::instance().add(QStringLiteral("frmQVT产权变更签报"), info);
    platform::ScreenInfo nature;
    nature.create = [] { return new gui::frmQVT房屋性质变更签报; };
    platform::ScreenRegistry::instance().add(QStringLiteral("frmQVT房屋性质变更签报"), nature);
    gui::RegisterAttachmentWindow();
}

} // namespace signreports::legacy

/*
 * Registers the drafting window under its screen key and installs the handler that shows it and
 * passes a hand-over on.
 */
#include "drafting_screens.h"

#include "drafting_window.h"

#include "documents/core/handover.h"
#include "platform/screens.h"

namespace documents {

void RegisterDraftingScreens()
{
    using drafting::gui::DraftingWindowScreen;
    using drafting::gui::frmXZ文件草稿箱New;
    platform::ScreenInfo info;
    info.create = [] { return new frmXZ文件草稿箱New; };
    info.hourglass = true;
    platform::ScreenRegistry::instance().add(DraftingWindowScreen, info);
    SetDraftingHandler([](const DraftingHandOver &h) {
        auto *w = dynamic_cast<frmXZ文件草稿箱New *>(platform::ShowScreen(DraftingWindowScreen));
        // Null also when no window came back; false tells the handler's caller that nothing was
        // opened.
        if (!w)
            return false;
        w->openHandOver(h.mode, h.documentId, h.titleLine);
        return true;
    });
}

} // namespace documents

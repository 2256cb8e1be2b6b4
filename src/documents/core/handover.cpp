#include "handover.h"

#include "platform/dialogregistry.h"
#include "platform/ui.h"

namespace documents {

namespace {
DraftingHandler &draftingHandler()
{
    static DraftingHandler handler;
    return handler;
}
} // namespace

void SetDraftingHandler(DraftingHandler handler) { draftingHandler() = std::move(handler); }

bool HasDraftingHandler() { return static_cast<bool>(draftingHandler()); }

bool OpenDraftingWindow(const DraftingHandOver &handOver)
{
    if (!draftingHandler()) {
        ui::MsgBox(platform::NotAvailableText(), ui::vbOKOnly | ui::vbInformation, QStringLiteral("系统提示"));
        return false;
    }
    return draftingHandler()(handOver);
}

} // namespace documents

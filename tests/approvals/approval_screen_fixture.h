// The demo database, the approval screens registered and the dialog seam
// scripted, for driving the windows from the main window's menus.
#pragma once

#include "demo_screen_fixture.h"
#include "approvals/ui/approval_screens.h"

class ApprovalScreenTest : public testsupport::DemoScreenTest {
protected:
    void registerScreens() override { approvals::RegisterApprovalScreens(); }
};

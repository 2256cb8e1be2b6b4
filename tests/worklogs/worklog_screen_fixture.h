// The demo database, the work-log screens registered and the dialog seam
// scripted, for driving the windows from the main window's menus.
#pragma once

#include "demo_screen_fixture.h"
#include "worklogs/ui/worklog_screens.h"

class WorkLogScreenTest : public testsupport::DemoScreenTest {
protected:
    void registerScreens() override { worklogs::RegisterWorkLogScreens(); }
};

// The demo database, the attendance screens registered and the dialog seam
// scripted, for driving the windows from the main window's menus.
#pragma once

#include "demo_screen_fixture.h"
#include "attendance/ui/attendance_screens.h"

class AttendanceScreenTest : public testsupport::DemoScreenTest {
protected:
    void registerScreens() override { attendance::RegisterAttendanceScreens(); }
};

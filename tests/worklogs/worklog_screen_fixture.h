// The demo database, the work-log screens registered and the dialog seam
// scripted, for driving the windows from the main window's menus.
#pragma once

#include "demo_screen_fixture.h"
#include "worklogs/ui/worklog_screens.h"

class WorkLogScreenTest : public testsupport::DemoScreenTest {
protected:
    void registerScreens() override { worklogs::RegisterWorkLogScreens(); }

    // The clerk has written no log yet: the writer opens on a blank sheet.
    void forgetLogsOf(const QString &job)
    {
        d.exec("DELETE FROM 工作日志流转情况 WHERE 日志ID IN (SELECT ID FROM office工作日志 WHERE 操作员工号 = ?)", {job});
        d.exec("DELETE FROM office工作日志 WHERE 操作员工号 = ?", {job});
    }
};

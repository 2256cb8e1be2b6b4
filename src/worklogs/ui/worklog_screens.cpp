/*
 * Enters the three work-log windows in the shared screen registry under their names. Each entry
 * carries a factory that builds a new, parentless window when called, so registering creates no
 * window by itself.
 */
#include "worklog_screens.h"

#include "platform/screens.h"
#include "relations_window.h"
#include "review_window.h"
#include "writer_window.h"

namespace worklogs {

void RegisterWorkLogScreens()
{
    using namespace gui;
    auto &registry = platform::ScreenRegistry::instance();
    auto screen = [&](const QString &name, std::function<QWidget *()> create) {
        platform::ScreenInfo info;
        info.create = std::move(create);
        registry.add(name, info);
    };
    screen(WriterScreen, [] { return new Frm小区经理日志; });
    screen(ReviewScreen, [] { return new Frm经理日志; });
    // Reachable by its registry name only: no menu item opens it.
    screen(RelationsScreen, [] { return new Frm工作日志查看关系设置; });
}

} // namespace worklogs

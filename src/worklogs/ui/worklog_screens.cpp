#include "worklog_screens.h"

#include "platform/screens.h"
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
}

} // namespace worklogs

// The work-log screens in the screen registry: the writer (menu 工作日志),
// the review (工作日志阅处) and the viewing-relationship set-up, which no
// menu opens.
#pragma once

namespace worklogs {

void RegisterWorkLogScreens();

} // namespace worklogs

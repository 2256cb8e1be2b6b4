// The objective-data windows: frm客观数据设置 and frm客观数据采集.
#pragma once

namespace evaluation::objective {

void RegisterObjectiveScreens();

} // namespace evaluation::objective

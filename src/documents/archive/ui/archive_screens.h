// The archive windows in the registries: frmXZ文件柜 (menu item 文件柜) and the
// viewer frmXZ已发文件箱 that it opens.
#pragma once

namespace documents::archive {

void RegisterArchiveScreens();

} // namespace documents::archive

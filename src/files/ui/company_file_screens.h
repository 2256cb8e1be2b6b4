// The company-file windows in the screen registry: Frm公司文件上传 (menu item
// 公司文件上传), Frm公司文件查询 (公司文件查询) and the viewer Frm公司文件浏览.
#pragma once

namespace files {

void RegisterCompanyFileScreens();

} // namespace files

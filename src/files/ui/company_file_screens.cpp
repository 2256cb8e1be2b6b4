/*
 * Registers how the company-file windows are made: the two list windows as screens, the viewer as
 * a registered window, each factory returning a new window without a parent.
 */
#include "company_file_screens.h"

#include "company_file_windows.h"
#include "platform/dialogregistry.h"
#include "platform/screens.h"

namespace files {

void RegisterCompanyFileScreens()
{
    platform::ScreenInfo upload;
    upload.create = [] { return new gui::Frm公司文件上传; };
    platform::ScreenRegistry::instance().add(gui::UploadScreen, upload);
    platform::ScreenInfo query;
    query.create = [] { return new gui::Frm公司文件查询; };
    platform::ScreenRegistry::instance().add(gui::QueryScreen, query);
    platform::RegisterWindow(gui::ViewerScreen, [] { return new gui::Frm公司文件浏览; });
}

} // namespace files

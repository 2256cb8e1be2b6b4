/*
 * Puts the three approval windows and the phrase book dialog into the platform's registries under
 * the names from the header. Each entry is a factory, so registering builds no window; the window
 * is created when its factory is called.
 */
#include "approval_screens.h"

#include "desk_window.h"
#include "payment_window.h"
#include "phrase_book.h"
#include "query_window.h"
#include "platform/dialogregistry.h"
#include "platform/screens.h"

namespace expenses::approval {

void RegisterApprovalScreens()
{
    platform::ScreenInfo desk;
    desk.create = [] { return new gui::Frm报销审批处理; };
    platform::ScreenRegistry::instance().add(DeskScreen, desk);
    platform::ScreenInfo payment;
    payment.create = [] { return new gui::frm报销支付确认; };
    platform::ScreenRegistry::instance().add(PaymentScreen, payment);
    platform::ScreenInfo query;
    query.create = [] { return new gui::Frm报销审批查询; };
    platform::ScreenRegistry::instance().add(QueryScreen, query);
    platform::RegisterDialog(PhraseBookDialog, [] { return new gui::frm常用审批用语设置; });
}

} // namespace expenses::approval

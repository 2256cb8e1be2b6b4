// The screens of claim approval and payment in the screen registry: the
// approval desk (menu item 报销单审批), the query (报销审批查询), the
// cashier's window (报销支付确认)
// and the phrase book, a dialog the desk opens.
#pragma once

#include <QString>

namespace expenses::approval {

inline const QString DeskScreen = QStringLiteral("Frm报销审批处理");
inline const QString PaymentScreen = QStringLiteral("frm报销支付确认");
inline const QString QueryScreen = QStringLiteral("Frm报销审批查询");
inline const QString PhraseBookDialog = QStringLiteral("frm常用审批用语设置");
inline const QString AttachmentDialog = QStringLiteral("frm报销单附件");
inline const QString VoucherPrintDialog = QStringLiteral("frm财务凭证打印");

void RegisterApprovalScreens();

} // namespace expenses::approval

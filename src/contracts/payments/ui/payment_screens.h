// The contract money windows, in the dialog registry: the plan window
// frm合同收付款计划设置 and the contract payment window frm合同付款处理.
#pragma once

namespace contracts::payments {

void RegisterPaymentScreens();

} // namespace contracts::payments

#include "payment_demo.h"

namespace contracts::payments {

void FillPaymentDemo(const db::Db &db)
{
    // The elevator contract HT-2025-001 (翠湖苑服务中心) is paid to its
    // maintenance company by bank; 谢文 (1021) handles it and may also pay in
    // cash through the card she is refunded on.
    db.exec(QStringLiteral("INSERT INTO 银行帐号 (部门编号, 对方单位, 开户银行, 银行帐号)"
                           " VALUES ('100801', '迅达电梯服务有限公司', '中国建设银行翠湖支行', '4405 0110 0099 8877 6655')"));
    db.exec(QStringLiteral("INSERT INTO 银行卡设置 (员工编号, 银行, 卡名, 卡号, 用途)"
                           " VALUES ('1021', '中国工商银行', '牡丹灵通卡', '6222 0210 0121 0021 021', '报销')"));
}

} // namespace contracts::payments

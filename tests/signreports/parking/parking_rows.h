// The routing rows and outcome of a parking-fee discount request, as the
// tests compare them.
#pragma once

#include "common/db.h"

#include <QStringList>

// The steps by 序: "post:序:pending" or "post:序:result opinion".
inline QStringList ParkingSteps(const db::Db &d, const QString &number)
{
    QStringList out;
    for (const db::Row &r : d.query(QString::fromUtf8("SELECT 岗位, 序, 审批时间, 审批结果, 审批意见 FROM 停车费优惠签报审批单"
                                                      " WHERE 编号 = ? ORDER BY 序, ID"),
                                    {number}))
        out << r.str(QStringLiteral("岗位")) + QLatin1Char(':') + r.str(QStringLiteral("序")) + QLatin1Char(':')
                   + (r.isNull(QStringLiteral("审批时间")) ? QStringLiteral("pending")
                                                          : r.str(QStringLiteral("审批结果")) + QLatin1Char(' ') + r.str(QStringLiteral("审批意见")));
    return out;
}

// "open", "passed" or "rejected".
inline QString ParkingOutcome(const db::Db &d, const QString &number)
{
    auto r = d.queryOne(QString::fromUtf8("SELECT 审批时间, 审批通过 FROM 停车费优惠签报记录 WHERE 编号 = ?"), {number});
    if (!r || r->isNull(QStringLiteral("审批时间")))
        return QStringLiteral("open");
    return r->toInt(QStringLiteral("审批通过")) ? QStringLiteral("passed") : QStringLiteral("rejected");
}

#include "legacy_demo.h"

#include "common/db.h"
#include "legacy_records.h"

namespace signreports::legacy {

void FillLegacySignReportDemo(const db::Db &db)
{
    db.exec(QStringLiteral("INSERT INTO 签报文号规则 (流水号位数) VALUES (4)"));
    for (const auto &k : KindCodes)
        db.exec(QStringLiteral("INSERT INTO 签报类型列表 (类型代号, 类型名称) VALUES (?, ?)"),
                {QString::fromUtf8(k[0]), QString::fromUtf8(k[1])});
    // 谢文 drafts; 唐明 and 周志远 decide, in that order.
    const QList<QPair<QString, QString>> users = {{QStringLiteral("1021"), QStringLiteral("谢文")},
                                                  {QStringLiteral("1022"), QStringLiteral("唐明")},
                                                  {QStringLiteral("1001"), QStringLiteral("周志远")}};
    for (const auto &u : users)
        db.exec(QStringLiteral("INSERT INTO 用户 (用户代号, 用户名, 管理员) VALUES (?, ?, ?)"),
                {u.first, u.second, u.first == QStringLiteral("1001") ? 1 : 0});
    db.exec(QStringLiteral("INSERT INTO 操作员小区对照表 (czyid, gyddh) SELECT '1021', GYD_DH FROM 设置管理处"));
    for (const QString &code : {PropertyChangeCode, NatureChangeCode})
        for (int i = 1; i < users.size(); ++i)
            db.exec(QStringLiteral("INSERT INTO 签报流转列表 (签报类型代号, 用户代号, 用户名, 顺序) VALUES (?, ?, ?, ?)"),
                    {code, users[i].first, users[i].second, i});
}

} // namespace signreports::legacy

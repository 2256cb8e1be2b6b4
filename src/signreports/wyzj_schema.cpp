#include "signreport_schema.h"

#include "common/db.h"
#include "common/schema.h"

namespace signreports {

// The monthly fee ledger of the property-fee program, which fills it. The
// expense claims clear the settlement-refund columns of the lines a
// rejected or voided refund claim covered.
void CreateWyzjTable(const db::Db &db)
{
    QStringList ddl{
        QStringLiteral("CREATE TABLE WYZJ ("
                       " ZJ_ID {ID},"
                       " ZH_ID INTEGER,"
                       " ZJ_CNY VARCHAR(6),"
                       " ZJ_LX VARCHAR(20),"
                       " ZJ_JE {MONEY},"
                       " ZJ_SKRQ {DATETIME},"
                       " ZJ_HM VARCHAR(20),"
                       " ZJ_DX {TEXT},"
                       " ZJ_BDRQ {DATETIME},"
                       " zj_bz VARCHAR(50),"
                       " 备注 {TEXT},"
                       " FWXZ_DH VARCHAR(20),"
                       " FWXZ_ID INTEGER,"
                       " updatedate {DATETIME},"
                       " ZJ_Jzrq {DATETIME},"
                       " ZJ_Tzrq {DATETIME},"
                       " ZJ_Tkrq {DATETIME},"
                       " 退款凭证编号 VARCHAR(50),"
                       " ID INTEGER,"
                       " ZL_ID INTEGER,"
                       " interacted {BIT},"
                       " SC {BIT},"
                       " TZ_ID INTEGER,"
                       " GYD {TEXT},"
                       " 代扣单位 {TEXT},"
                       " 类型 VARCHAR(50),"
                       " 计算方式 VARCHAR(50))"),
        QStringLiteral("CREATE INDEX IX_WYZJ_户 ON WYZJ (ZH_ID, ZJ_CNY, ZJ_LX, ZJ_SKRQ, ZJ_JE)"),
        QStringLiteral("CREATE INDEX IX_WYZJ_退款 ON WYZJ (退款凭证编号)"),
    };
    // On SQLite the fee statistics find the few lines whose charge month has
    // another form here instead of reading every line of a department.
    if (db.engine() == db::Engine::SQLite)
        ddl << QStringLiteral("CREATE INDEX IX_WYZJ_异形月 ON WYZJ (ZH_ID, ZJ_CNY, ZJ_LX, ZJ_SKRQ, ZJ_JE) WHERE ")
                   + WyzjChargeMonthOfAnotherForm();
    common::createTables(db, ddl);
}

QString WyzjChargeMonthOfAnotherForm()
{
    return QStringLiteral("(WYZJ.ZJ_CNY IS NULL OR NOT (WYZJ.ZJ_CNY GLOB '[0-9][0-9][0-9][0-9][0-9][0-9]'"
                          " AND CAST(WYZJ.ZJ_CNY AS INTEGER) % 100 BETWEEN 1 AND 12))");
}

} // namespace signreports

/*
 * Creates the four purchase tables and their indexes by handing a list of statements to
 * common::createTables. The tables form a chain: an order line names its order in 采购单ID, a planned
 * payment its line in 采购单清单ID, and a payment its plan in 计划ID and the paying claim in 报销单ID. These
 * are plain INTEGER columns without foreign keys, so the schema itself does not reject a row whose
 * parent is absent.
 */
#include "purchase_schema.h"

#include "common/schema.h"

namespace expenses {

void CreatePurchaseTables(const db::Db &db)
{
    // Each CREATE INDEX stands after the CREATE TABLE it names and must stay there, because an
    // index needs an existing table.
    common::createTables(db, {
        QStringLiteral("CREATE TABLE KC采购单 ("
                       " ID {ID},"
                       " 采购单编号 VARCHAR(50))"),
        QStringLiteral("CREATE INDEX IX_KC采购单_编号 ON KC采购单 (采购单编号)"),
        QStringLiteral("CREATE TABLE KC采购单清单 ("
                       " ID {ID},"
                       " 采购单ID INTEGER,"
                       " 物品编号 VARCHAR(50),"
                       " 名称 VARCHAR(200),"
                       " 单位 VARCHAR(20),"
                       " 采购数量 {DECIMAL},"
                       " 采购单价 {MONEY},"
                       " 金额 {MONEY})"),
        QStringLiteral("CREATE INDEX IX_KC采购单清单_采购单 ON KC采购单清单 (采购单ID)"),
        QStringLiteral("CREATE TABLE KC采购付款计划 ("
                       " ID {ID},"
                       " 采购单清单ID INTEGER,"
                       " 计划日期 {DATETIME},"
                       " 计划金额 {MONEY},"
                       " 已付金额 {MONEY})"),
        QStringLiteral("CREATE INDEX IX_KC采购付款计划_清单 ON KC采购付款计划 (采购单清单ID)"),
        QStringLiteral("CREATE TABLE KC采购付款记录 ("
                       " ID {ID},"
                       " 计划ID INTEGER,"
                       " 报销单ID INTEGER,"
                       " 金额 {MONEY},"
                       " 付款日期 {DATETIME},"
                       " 发票编号 VARCHAR(100),"
                       " 供应商 VARCHAR(200),"
                       " 处理结果 VARCHAR(50))"),
        QStringLiteral("CREATE INDEX IX_KC采购付款记录_报销单 ON KC采购付款记录 (报销单ID)"),
        QStringLiteral("CREATE INDEX IX_KC采购付款记录_计划 ON KC采购付款记录 (计划ID)"),
    });
}

} // namespace expenses

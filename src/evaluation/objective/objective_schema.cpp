#include "objective_schema.h"

#include "common/db.h"
#include "common/schema.h"

namespace evaluation::objective {

void CreateObjectiveTables(const db::Db &db)
{
    common::createTables(db, {
        // The objective-data items that feed objective evaluation items.
        // K编号 = "K-" + 流水号 in six digits; 终止日期 NULL: active.
        QStringLiteral("CREATE TABLE KG客观数据设置 ("
                       " ID {ID},"
                       " K编号 VARCHAR(20) NOT NULL,"
                       " K名称 VARCHAR(200),"
                       " 对象类别 VARCHAR(20),"
                       " 流水号 INTEGER,"
                       " 运算公式 {TEXT},"
                       " 默认值 VARCHAR(50),"
                       " 数据格式 VARCHAR(50),"
                       " 采集部门 VARCHAR(200),"
                       " 开始日期 {DATETIME},"
                       " 终止日期 {DATETIME},"
                       " 共用数据 {BIT} DEFAULT 0)"),
        QStringLiteral("CREATE UNIQUE INDEX UX_KG客观数据设置_编号 ON KG客观数据设置 (K编号)"),
        QStringLiteral("CREATE INDEX IX_KG客观数据设置_类别 ON KG客观数据设置 (对象类别, K编号)"),
        QStringLiteral("CREATE INDEX IX_KG客观数据设置_部门 ON KG客观数据设置 (采集部门, 终止日期)"),

        // The raw-data queries of an item. Y编号 = "Y-" + 流水号 in six digits,
        // one series across all items. The pieces are stored as typed.
        QStringLiteral("CREATE TABLE KG原始数据设置 ("
                       " ID {ID},"
                       " Y编号 VARCHAR(20) NOT NULL,"
                       " 流水号 INTEGER,"
                       " K编号 VARCHAR(20),"
                       " Y名称 VARCHAR(200),"
                       " Select语句 {TEXT},"
                       " Group语句 {TEXT},"
                       " Where语句 {TEXT},"
                       " 对象编号字段 VARCHAR(100),"
                       " 对象名称字段 VARCHAR(100),"
                       " 数据字段 VARCHAR(100),"
                       " 默认值 VARCHAR(50),"
                       " 参数数据格式 VARCHAR(50),"
                       " CzyDH VARCHAR(20),"
                       " updatedate {DATETIME})"),
        QStringLiteral("CREATE UNIQUE INDEX UX_KG原始数据设置_编号 ON KG原始数据设置 (Y编号)"),
        QStringLiteral("CREATE INDEX IX_KG原始数据设置_项目 ON KG原始数据设置 (K编号, Y编号)"),

        // One saved collection of an item for a period. 客观数据记录编号 =
        // "KG-" + 流水号 in eight digits, one series across all items. Readers
        // take the highest ID per item and period.
        QStringLiteral("CREATE TABLE KG客观数据记录 ("
                       " ID {ID},"
                       " 客观数据记录编号 VARCHAR(30) NOT NULL,"
                       " K编号 VARCHAR(20) NOT NULL,"
                       " 对象类别 VARCHAR(20),"
                       " 考评开始日期 {DATETIME},"
                       " 考评结束日期 {DATETIME},"
                       " 采集日期 {DATETIME},"
                       " 采集人 VARCHAR(20),"
                       " 流水号 INTEGER)"),
        QStringLiteral("CREATE UNIQUE INDEX UX_KG客观数据记录_编号 ON KG客观数据记录 (客观数据记录编号)"),
        QStringLiteral("CREATE INDEX IX_KG客观数据记录_项目时段 ON KG客观数据记录 (K编号, 考评开始日期, 考评结束日期, ID)"),

        // One object of a saved collection, in the order it was collected
        // (ID). 原始数据: the raw values, each followed by "|".
        QStringLiteral("CREATE TABLE KG客观数据明细 ("
                       " ID {ID},"
                       " 客观数据记录编号 VARCHAR(30) NOT NULL,"
                       " 对象编号 VARCHAR(200),"
                       " 对象名称 VARCHAR(200),"
                       " 原始数据 {TEXT},"
                       " 客观数据 VARCHAR(100))"),
        QStringLiteral("CREATE INDEX IX_KG客观数据明细_记录 ON KG客观数据明细 (客观数据记录编号, ID)"),
    });
    // The provided raw-data queries of claims compare the claim's day as
    // text (substr(CAST(报销日期 AS TEXT), 1, 10)). PostgreSQL keeps no
    // figures of an expression by itself and would take a period to hold one
    // claim in two hundred: it then sorts the period's claims to group them,
    // on disk once they outgrow its working memory. With the expression's own
    // figures it knows how many claims a period holds and groups them in a
    // hash table.
    if (db.engine() == db::Engine::PostgreSQL && common::tableExists(db, QStringLiteral("报销单表")))
        db.exec(QStringLiteral("CREATE STATISTICS ST_报销单表_报销日 ON (substr(CAST(报销日期 AS TEXT), 1, 10)) FROM 报销单表"));
}

} // namespace evaluation::objective

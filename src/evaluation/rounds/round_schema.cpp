#include "evaluation/rounds/round_schema.h"

#include "common/db.h"
#include "common/schema.h"

namespace evaluation::rounds {

void CreateRoundTables(const db::Db &db)
{
    common::createTables(db, {
        // One evaluation sheet: one evaluee in one round. A round is the set
        // of sheets sharing 标识ID, the period and 考评表名称. 考评结束 0 = open
        // for scoring, 1 = published. 流水号: one series per scheme from 0.
        QStringLiteral("CREATE TABLE 考评表索引 ("
                       " 考评表ID {ID},"
                       " 标识ID INTEGER NOT NULL,"
                       " 体系编号 VARCHAR(50),"
                       " 考评表编号 VARCHAR(80),"
                       " 考评类型 VARCHAR(50),"
                       " 考评对象编号 VARCHAR(200),"
                       " 考评对象 VARCHAR(400),"
                       " 考评表名称 VARCHAR(200),"
                       " 考评日期 {DATETIME},"
                       " 考评起始日期 {DATETIME},"
                       " 考评终止日期 {DATETIME},"
                       " 考评负责部门代号 VARCHAR(20),"
                       " 考评负责岗位代号 VARCHAR(20),"
                       " 考评小结岗位 VARCHAR(20),"
                       " 流水号 INTEGER,"
                       " CzyDH VARCHAR(20),"
                       " updatedate {DATETIME},"
                       " 考评分值 {FLOAT},"
                       " 考评结果 VARCHAR(50),"
                       " 考评结束 {BIT} NOT NULL DEFAULT 0,"
                       " 排序 INTEGER,"
                       " 考评小结提交日期 {DATETIME})"),
        // One sheet per evaluee and round; the reads go by scheme, period and name.
        QStringLiteral("CREATE UNIQUE INDEX UX_考评表索引_轮次 ON 考评表索引"
                       " (标识ID, 考评起始日期, 考评终止日期, 考评表名称, 考评对象编号)"),
        QStringLiteral("CREATE UNIQUE INDEX UX_考评表索引_流水号 ON 考评表索引 (标识ID, 流水号)"),
        QStringLiteral("CREATE INDEX IX_考评表索引_结束 ON 考评表索引 (考评结束, 考评表ID)"),
        QStringLiteral("CREATE INDEX IX_考评表索引_小结岗位 ON 考评表索引 (考评小结岗位)"),
        // A scheme's sheets of one evaluation date, and their first and last key.
        QStringLiteral("CREATE INDEX IX_考评表索引_考评日期 ON 考评表索引 (标识ID, 考评日期, 考评表ID)"),

        // A sheet item: a copy of a scheme item as the sheet got it, with the
        // objective value (考评数据) and the item score (分值).
        QStringLiteral("CREATE TABLE 考评表 ("
                       " ID {ID},"
                       " 考评表索引ID INTEGER NOT NULL,"
                       " 项目编号 VARCHAR(50),"
                       " 项目名称 VARCHAR(200),"
                       " 数据类型 VARCHAR(20),"
                       " 数据名称代号 VARCHAR(200),"
                       " 标准描述 {TEXT},"
                       " 直接打分 {BIT},"
                       " 等级分值 {BIT},"
                       " 权重 {FLOAT},"
                       " 上评 {FLOAT},"
                       " 互评 {FLOAT},"
                       " 下评 {FLOAT},"
                       " 自评 {FLOAT},"
                       " 独评 {FLOAT},"
                       " 满分值 VARCHAR(50),"
                       " 上评权重组成 VARCHAR(50),"
                       " 下评权重组成 VARCHAR(50),"
                       " 有互评 {BIT},"
                       " 本部门互评 {BIT},"
                       " 有自评 {BIT},"
                       " 有小结 {BIT},"
                       " czydh VARCHAR(20),"
                       " updatedate {DATETIME},"
                       " 考评数据 {FLOAT},"
                       " 分值 {FLOAT},"
                       " 等级 VARCHAR(200),"
                       " 备注 {TEXT},"
                       " 小结 {TEXT})"),
        // One row per sheet and item number; sheet items are read by sheet.
        QStringLiteral("CREATE UNIQUE INDEX UX_考评表_项目 ON 考评表 (考评表索引ID, 项目编号)"),

        // A scoring row: one scorer post on one subjective sheet item in one
        // group (upper and lower groups also per object range). 已打分 0 until
        // a score is saved; only rows with 1 count in the item score.
        QStringLiteral("CREATE TABLE 考评打分表 ("
                       " 打分表ID {ID},"
                       " 考评表ID INTEGER NOT NULL,"
                       " 考评索引ID INTEGER NOT NULL,"
                       " 部门编号 VARCHAR(20),"
                       " 岗位编号 VARCHAR(20),"
                       " 考评对象编号 VARCHAR(200),"
                       " 考评对象 VARCHAR(400),"
                       " 项目ID INTEGER,"
                       " 项目编号 VARCHAR(50),"
                       " 项目名称 VARCHAR(200),"
                       " 标准描述 {TEXT},"
                       " 直接打分 {BIT},"
                       " 等级分值 {BIT},"
                       " 权重 {FLOAT},"
                       " 组别 VARCHAR(10),"
                       " 对象选择 VARCHAR(20),"
                       " 组别权重 {FLOAT},"
                       " 区域权重 {FLOAT},"
                       " 考评表名称 VARCHAR(200),"
                       " 等级 VARCHAR(200),"
                       " 分值 {FLOAT},"
                       " 已打分 {BIT} NOT NULL DEFAULT 0,"
                       " 打分说明 {TEXT},"
                       " 改进措施 {TEXT},"
                       " czydh VARCHAR(20),"
                       " Updatedate {DATETIME})"),
        // One row per sheet item, post, group and object range (NULL range on
        // independent, peer and self rows counts as one value).
        QStringLiteral("CREATE UNIQUE INDEX UX_考评打分表_行 ON 考评打分表"
                       " (考评表ID, 岗位编号, 组别, COALESCE(对象选择, ''))"),
        // A scorer's rows by post and sheet; a sheet's rows by sheet and post.
        QStringLiteral("CREATE INDEX IX_考评打分表_岗位 ON 考评打分表 (岗位编号, 考评索引ID)"),
        QStringLiteral("CREATE INDEX IX_考评打分表_考评表 ON 考评打分表 (考评索引ID, 岗位编号)"),

        // A scorer post's opinion on a sheet.
        QStringLiteral("CREATE TABLE 考评意见 ("
                       " ID {ID},"
                       " 考评表索引ID INTEGER NOT NULL,"
                       " 部门编号 VARCHAR(20),"
                       " 岗位编号 VARCHAR(20),"
                       " 考评意见 {TEXT},"
                       " 评分人 VARCHAR(50))"),
        QStringLiteral("CREATE INDEX IX_考评意见_考评表 ON 考评意见 (考评表索引ID, 岗位编号)"),

        // A scorer row of an item's upper, lower or independent group. Nothing
        // keeps rows unique: a post may be entered twice in one group.
        // 对象: range C rows, the area's departments ("code name|code name").
        QStringLiteral("CREATE TABLE 项目考评打分部门或岗位 ("
                       " ID {ID},"
                       " 项目ID INTEGER NOT NULL,"
                       " 组别 VARCHAR(10),"
                       " 考评打分部门代号 VARCHAR(20),"
                       " 考评打分岗位代号 VARCHAR(20),"
                       " 对象选择 VARCHAR(20),"
                       " 对象 {TEXT},"
                       " 对象组ID INTEGER,"
                       " 权重 {FLOAT},"
                       " CzyDH VARCHAR(20),"
                       " updatedate {DATETIME})"),
        QStringLiteral("CREATE INDEX IX_项目考评打分部门或岗位_项目 ON 项目考评打分部门或岗位 (项目ID, 组别)"),

        // An evaluee area of an item: the departments range C scorers score,
        // numbered within the item ("第n区").
        QStringLiteral("CREATE TABLE 考评项目区域对象 ("
                       " 对象ID {ID},"
                       " 项目ID INTEGER NOT NULL,"
                       " 对象 {TEXT},"
                       " 流水号 INTEGER)"),
        QStringLiteral("CREATE UNIQUE INDEX UX_考评项目区域对象_流水号 ON 考评项目区域对象 (项目ID, 流水号)"),
    });
}

} // namespace evaluation::rounds

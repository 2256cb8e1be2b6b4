#include "evaluation_schema.h"

#include "common/db.h"
#include "common/schema.h"
#include "evaluation/rounds/round_schema.h"
#include "evaluation/objective/objective_schema.h"

namespace evaluation {

void CreateEvaluationTables(const db::Db &db)
{
    common::createTables(db, {
        // One evaluation scheme. 终止日期 NULL: active; set once by a void.
        // 被考核岗位类别代号: post schemes' staff-category codes joined by ",".
        QStringLiteral("CREATE TABLE 考评体系标识 ("
                       " 标识ID {ID},"
                       " 体系编号 VARCHAR(50),"
                       " 体系名称 VARCHAR(200),"
                       " 类型 VARCHAR(50),"
                       " 被考核岗位类别代号 VARCHAR(200),"
                       " 启用日期 {DATETIME},"
                       " 终止日期 {DATETIME},"
                       " 考评负责部门代号 VARCHAR(20),"
                       " 考评岗位代号 VARCHAR(20),"
                       " 考评周期要求 {TEXT},"
                       " 备注 {TEXT},"
                       " czydh VARCHAR(20),"
                       " Updatedate {DATETIME})"),
        // A scheme number belongs to one scheme.
        QStringLiteral("CREATE UNIQUE INDEX UX_考评体系标识_编号 ON 考评体系标识 (体系编号)"),
        QStringLiteral("CREATE INDEX IX_考评体系标识_岗位 ON 考评体系标识 (考评岗位代号, 终止日期)"),

        // An item of a scheme. The scorer-group columns (上评 … 本部门互评)
        // belong to the scorer set-up of the rounds; a new item gets 0 weights.
        QStringLiteral("CREATE TABLE 考评项目 ("
                       " 项目ID {ID},"
                       " 标识ID INTEGER NOT NULL,"
                       " 项目编号 VARCHAR(50),"
                       " 项目名称 VARCHAR(200),"
                       " 数据类型 VARCHAR(20),"
                       " 数据名称代号 VARCHAR(200),"
                       " 标准描述 {TEXT},"
                       " 权重 {DECIMAL},"
                       " 备注 {TEXT},"
                       " 直接打分 {BIT} DEFAULT 0,"
                       " 等级分值 {BIT} DEFAULT 0,"
                       " 满分值 VARCHAR(50),"
                       " 有小结 {BIT} DEFAULT 0,"
                       " czydh VARCHAR(20),"
                       " Updatedate {DATETIME},"
                       " 上评 {DECIMAL} DEFAULT 0,"
                       " 下评 {DECIMAL} DEFAULT 0,"
                       " 互评 {DECIMAL} DEFAULT 0,"
                       " 自评 {DECIMAL} DEFAULT 0,"
                       " 独评 {DECIMAL} DEFAULT 0,"
                       " 上评权重组成 VARCHAR(50),"
                       " 下评权重组成 VARCHAR(50),"
                       " 有互评 {BIT},"
                       " 有自评 {BIT},"
                       " 本部门互评 {BIT})"),
        // An item number is used once within its scheme.
        QStringLiteral("CREATE UNIQUE INDEX UX_考评项目_编号 ON 考评项目 (标识ID, 项目编号)"),

        // The scoring standards of an item (grade or value range).
        QStringLiteral("CREATE TABLE 项目考评标准 ("
                       " 标准ID {ID},"
                       " 项目ID INTEGER NOT NULL,"
                       " 序 INTEGER,"
                       " 等级 VARCHAR(50),"
                       " 大于等于 {DECIMAL},"
                       " 小于 {DECIMAL},"
                       " 分值 {DECIMAL},"
                       " 备注 {TEXT},"
                       " czydh VARCHAR(20),"
                       " Updatedate {DATETIME})"),
        QStringLiteral("CREATE INDEX IX_项目考评标准_项目 ON 项目考评标准 (项目ID, 序)"),

        // The result grade bands of a scheme: [大于等于, 小于) → 等级.
        QStringLiteral("CREATE TABLE 考评结果评判标准 ("
                       " ID {ID},"
                       " 体系标识ID INTEGER NOT NULL,"
                       " 排序 INTEGER,"
                       " 等级 VARCHAR(50),"
                       " 大于等于 {DECIMAL},"
                       " 小于 {DECIMAL},"
                       " 备注 {TEXT},"
                       " czydh VARCHAR(20),"
                       " Updatedate {DATETIME})"),
        QStringLiteral("CREATE INDEX IX_考评结果评判标准_体系 ON 考评结果评判标准 (体系标识ID, 排序)"),

        // The evaluees of a scheme; 终止日期 NULL: live.
        QStringLiteral("CREATE TABLE 考评对象设置 ("
                       " ID {ID},"
                       " 体系ID INTEGER NOT NULL,"
                       " 对象编号 VARCHAR(200),"
                       " 对象名称 VARCHAR(200),"
                       " 开始日期 {DATETIME},"
                       " 终止日期 {DATETIME})"),
        QStringLiteral("CREATE INDEX IX_考评对象设置_体系 ON 考评对象设置 (体系ID, 终止日期)"),

        // Staff categories: 员工档案.员工类别 holds a 类别名称.
        QStringLiteral("CREATE TABLE 员工类别 ("
                       " 类别码 VARCHAR(20) NOT NULL PRIMARY KEY,"
                       " 类别名称 VARCHAR(50))"),
        // The staff categories offered to a post scheme.
        QStringLiteral("CREATE TABLE 员工工号编码规则名称 ("
                       " 类别码 VARCHAR(20) NOT NULL PRIMARY KEY,"
                       " 编码类别名称 VARCHAR(50))"),
        // Supplier categories (供方信息.类别).
        QStringLiteral("CREATE TABLE 供方类别 ("
                       " 供方类别编号 VARCHAR(50) NOT NULL PRIMARY KEY,"
                       " 类别名称 VARCHAR(100))"),
    });
    objective::CreateObjectiveTables(db);
    // Rounds, scoring and the items' scorer set-up.
    rounds::CreateRoundTables(db);
}

} // namespace evaluation

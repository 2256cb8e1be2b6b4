/*
 * Creates the table that records which departments each post is granted, plus an index on the post
 * code for lookups by post.
 */
#include "allocation_schema.h"

#include "common/schema.h"

namespace expenses::allocation {

void CreateAllocationSettingTables(const db::Db &db)
{
    common::createTables(db, {
        QStringLiteral("CREATE TABLE 报销部门设置 ("
                       " 岗位编号 VARCHAR(20) NOT NULL,"
                       " 部门编号 VARCHAR(20) NOT NULL)"),
        QStringLiteral("CREATE INDEX IX_报销部门设置_岗位 ON 报销部门设置 (岗位编号)"),
    });
}

} // namespace expenses::allocation

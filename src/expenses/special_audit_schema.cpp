#include "special_audit_schema.h"

#include "common/schema.h"

namespace expenses {

void CreateSpecialAuditTables(const db::Db &db)
{
    common::createTables(db, {
        // 岗位代号 NULL: the right belongs to the whole department.
        QStringLiteral("CREATE TABLE 专项审核权限表 ("
                       " ID {ID},"
                       " 类型 VARCHAR(50),"
                       " 部门代号 VARCHAR(20),"
                       " 岗位代号 VARCHAR(20))"),
        QStringLiteral("CREATE INDEX IX_专项审核权限表_部门 ON 专项审核权限表 (部门代号, 类型)"),
    });
}

} // namespace expenses

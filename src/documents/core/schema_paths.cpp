#include "schema.h"

#include "common/db.h"
#include "common/schema.h"

namespace documents {

void CreatePathTables(const db::Db &db)
{
    common::createTables(db, {
        // The default routing path of a document kind, in 环节序号 order.
        QStringLiteral("CREATE TABLE XZ文件默认流转路径设置 ("
                       " ID {ID},"
                       " 文件编号 VARCHAR(50),"
                       " 部门编号 VARCHAR(20),"
                       " 岗位编号 VARCHAR(20),"
                       " 环节序号 INTEGER,"
                       " 需要回复 {BIT} DEFAULT 0)"),
        QStringLiteral("CREATE INDEX IX_XZ文件默认流转路径设置_文件 ON XZ文件默认流转路径设置 (文件编号, 环节序号)"),

        // Attachments a kind prescribes, with their sample files.
        QStringLiteral("CREATE TABLE XZ文件附件模板 ("
                       " ID {ID},"
                       " 文件编号 VARCHAR(50),"
                       " 模板标题 VARCHAR(255),"
                       " 模板文件类型 VARCHAR(50),"
                       " 模板内容 {BLOB})"),
        QStringLiteral("CREATE INDEX IX_XZ文件附件模板_文件 ON XZ文件附件模板 (文件编号)"),

        // Custom paths: personal ones under the owner's job number, public
        // ones under "00000000"; their steps by LJID in 序号 order.
        QStringLiteral("CREATE TABLE XZ自定义流转路径设置 ("
                       " ID {ID},"
                       " 工号 VARCHAR(20),"
                       " 路径名称 VARCHAR(100),"
                       " 单级 SMALLINT DEFAULT 0)"),
        QStringLiteral("CREATE INDEX IX_XZ自定义流转路径设置_工号 ON XZ自定义流转路径设置 (工号)"),
        QStringLiteral("CREATE TABLE XZ自定义流转路径详细 ("
                       " ID {ID},"
                       " LJID INTEGER,"
                       " 序号 INTEGER,"
                       " 部门编号 VARCHAR(20),"
                       " 部门名称 VARCHAR(100),"
                       " 岗位编号 VARCHAR(20),"
                       " 岗位名称 VARCHAR(100),"
                       " 审批人 VARCHAR(50),"
                       " 审批人Eng VARCHAR(100))"),
        QStringLiteral("CREATE INDEX IX_XZ自定义流转路径详细_路径 ON XZ自定义流转路径详细 (LJID, 序号)"),
    });
}

void FillPathDemo(const db::Db &db)
{
    (void)db;
}

} // namespace documents

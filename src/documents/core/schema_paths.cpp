/*
 * Creates the tables for routing paths and prescribed attachments, and fills part of them with
 * demo rows. Default steps and attachment templates hang on a kind's 文件编号, while custom steps hang
 * on a path through LJID. The demo fill writes default steps and one template, and leaves the
 * custom path tables empty.
 */
#include "schema.h"

#include "common/db.h"
#include "common/schema.h"

namespace documents {

// The links between these tables are plain values without foreign keys, so the database accepts a
// step whose kind or path does not exist, and deleting a path leaves its steps behind.
void CreatePathTables(const db::Db &db)
{
    // Each index statement comes after the one for its table, which must exist first.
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

// Needs the tables of CreatePathTables. The inserts look for no existing rows and no unique index
// stops them, so a second run would double every step.
void FillPathDemo(const db::Db &db)
{
    const auto u = [](const char *s) { return QString::fromUtf8(s); };
    // Default paths: kind, department, post, order, needs a reply.
    struct Step {
        const char *kind, *dept, *post;
        // order restarts at 1 for each kind; reply is 0 or 1 for the {BIT} column.
        int order, reply;
    };
    // The codes match the demo kinds in XZ文件名称; the withdrawn XZ90 gets no path. XZ02, for
    // example, asks for replies at steps 1 and 2 but not at step 3.
    const Step steps[] = {
        {"XZ01", "1001", "P003", 1, 1}, {"XZ01", "10", "P001", 2, 1},
        {"XZ02", "1001", "P003", 1, 1}, {"XZ02", "1003", "P008", 2, 1}, {"XZ02", "1004", "P012", 3, 0},
        {"XZ03", "1002", "P005", 1, 0}, {"XZ03", "1003", "P008", 2, 0}, {"XZ03", "1008", "P021", 3, 0},
        {"XZ04", "1001", "P003", 1, 1}, {"XZ04", "10", "P001", 2, 1},
        {"XZ05", "1003", "P008", 1, 1}, {"XZ05", "10", "P001", 2, 1},
        {"XZ06", "1003", "P008", 1, 1}, {"XZ06", "10", "P002", 2, 1},
        {"XZ07", "1001", "P003", 1, 0},
        {"XZ08", "1004", "P012", 1, 1}, {"XZ08", "1008", "P021", 2, 1},
    };
    // Values bind by position, so their order must follow the column list.
    for (const Step &s : steps)
        db.exec(QStringLiteral("INSERT INTO XZ文件默认流转路径设置 (文件编号, 部门编号, 岗位编号, 环节序号, 需要回复) VALUES (?, ?, ?, ?, ?)"),
                {u(s.kind), u(s.dept), u(s.post), s.order, s.reply});
    // The expense request prescribes a cost sheet.
    db.exec(QStringLiteral("INSERT INTO XZ文件附件模板 (文件编号, 模板标题, 模板文件类型, 模板内容) VALUES (?, ?, ?, ?)"),
            {u("XZ05"), u("费用明细表"), u("csv"), u("项目,金额,说明\n,,\n").toUtf8()});
}

} // namespace documents

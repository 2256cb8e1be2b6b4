#include "schema.h"

#include "common/db.h"
#include "common/schema.h"

namespace documents {

void CreateDocumentRecordTables(const db::Db &db)
{
    common::createTables(db, {
        // The document record: one row per document, draft or sent. The body
        // (文件内容) is the text's UTF-16LE code units; 文件修改内容 is the
        // reviewers' working copy, NULL while the document is a draft.
        QStringLiteral("CREATE TABLE XZ文件记录 ("
                       " UniqueID {ID},"
                       " 编号 VARCHAR(100),"
                       " 文头 VARCHAR(50),"
                       " 年 INTEGER,"
                       " 月 INTEGER,"
                       " 日 INTEGER,"
                       " 流水号 SMALLINT,"
                       " 分隔符 VARCHAR(10),"
                       " 文件类型 VARCHAR(50),"
                       " 审批文件 SMALLINT DEFAULT 0,"
                       " 是否通知 {BIT} DEFAULT 0,"
                       " 是否公告 {BIT} DEFAULT 0,"
                       " 关联文件ID INTEGER,"
                       " 文件标题 {TEXT},"
                       " 模板类型 VARCHAR(10),"
                       " 文件内容 {BLOB},"
                       " 文件修改内容 {TEXT},"
                       " 部门 VARCHAR(20),"
                       " 岗位 VARCHAR(20),"
                       " 拟稿人 VARCHAR(20),"
                       " 拟稿日期 {DATETIME},"
                       " 到期日期 {DATETIME},"
                       " 紧急程度 VARCHAR(50),"
                       " 印章名称 VARCHAR(100),"
                       " 流转类型 VARCHAR(10),"
                       " 允许修改 SMALLINT DEFAULT 0,"
                       " 收件岗位 VARCHAR(20),"
                       " 是否发送 SMALLINT DEFAULT 0,"
                       " 发送日期 {DATETIME},"
                       " 是否回复 SMALLINT DEFAULT 0,"
                       " 是否作废 SMALLINT DEFAULT 0,"
                       " 是否结束 {BIT} DEFAULT 0,"
                       " 结束日期 {DATETIME},"
                       " 是否同意 SMALLINT,"
                       " 撤销 SMALLINT DEFAULT 0,"
                       " 撤销日期 {DATETIME},"
                       " 查阅日期 {DATETIME},"
                       " 拒绝盖章 SMALLINT DEFAULT 0,"
                       " 盖章人 VARCHAR(20),"
                       " 盖章日期 {DATETIME},"
                       " 对应合同编号 VARCHAR(50),"
                       " CzyDH VARCHAR(20),"
                       " updatedate {DATETIME})"),
        // Document numbers are unique: two workstations numbering under one
        // prefix at once collide here instead of sharing a number.
        QStringLiteral("CREATE UNIQUE INDEX UX_XZ文件记录_编号 ON XZ文件记录 (编号)"),
        // The serial search of numbering looks under one prefix.
        QStringLiteral("CREATE INDEX IX_XZ文件记录_文头 ON XZ文件记录 (文头, 流水号)"),
        // The desk's lists: documents of a post, drafts of a drafter.
        QStringLiteral("CREATE INDEX IX_XZ文件记录_岗位 ON XZ文件记录 (岗位, 发送日期)"),
        QStringLiteral("CREATE INDEX IX_XZ文件记录_拟稿人 ON XZ文件记录 (拟稿人, 发送日期)"),
        QStringLiteral("CREATE INDEX IX_XZ文件记录_关联 ON XZ文件记录 (关联文件ID)"),

        // The planned routing path of a document: one row per step.
        QStringLiteral("CREATE TABLE XZ文件流转路径 ("
                       " UniqueID {ID},"
                       " 文件ID INTEGER NOT NULL,"
                       " 部门 VARCHAR(20),"
                       " 岗位 VARCHAR(20),"
                       " 顺序 INTEGER DEFAULT 0,"
                       " 是否主送 SMALLINT DEFAULT 0,"
                       " 显示收件人 SMALLINT DEFAULT 0,"
                       " 部门主管审批 SMALLINT DEFAULT 0,"
                       " 是否查阅 SMALLINT,"
                       " CzyDH VARCHAR(20),"
                       " updatedate {DATETIME})"),
        QStringLiteral("CREATE INDEX IX_XZ文件流转路径_文件 ON XZ文件流转路径 (文件ID, 顺序)"),
        QStringLiteral("CREATE INDEX IX_XZ文件流转路径_岗位 ON XZ文件流转路径 (岗位)"),

        // The attachments of a document, with their files.
        QStringLiteral("CREATE TABLE XZ文件附件 ("
                       " UniqueID {ID},"
                       " 行政文件ID INTEGER NOT NULL,"
                       " 附件标题 {TEXT},"
                       " 扩展名 VARCHAR(50),"
                       " 附件内容 {BLOB},"
                       " 原附件ID INTEGER,"
                       " 修订附件ID INTEGER,"
                       " 模板附件 SMALLINT DEFAULT 0,"
                       " 编辑人 VARCHAR(20),"
                       " CzyDH VARCHAR(20),"
                       " updatedate {DATETIME})"),
        QStringLiteral("CREATE INDEX IX_XZ文件附件_文件 ON XZ文件附件 (行政文件ID)"),

        // The pictures of an HTML body (and stamped seals).
        QStringLiteral("CREATE TABLE XZ文件记录图片 ("
                       " ID {ID},"
                       " FileID INTEGER NOT NULL,"
                       " ImageName VARCHAR(255),"
                       " Image {BLOB})"),
        QStringLiteral("CREATE INDEX IX_XZ文件记录图片_文件 ON XZ文件记录图片 (FileID)"),

        // Which departments may use a kind that is not public.
        QStringLiteral("CREATE TABLE 文件使用部门设置 ("
                       " ID {ID},"
                       " 文件编号 VARCHAR(50),"
                       " 部门 VARCHAR(20))"),
        QStringLiteral("CREATE INDEX IX_文件使用部门设置_部门 ON 文件使用部门设置 (部门, 文件编号)"),

        // The body template of a kind, and the pictures of HTML templates.
        QStringLiteral("CREATE TABLE XZ文件模板 ("
                       " ID {ID},"
                       " 行政文件ID INTEGER,"
                       " 文件编号 VARCHAR(50),"
                       " 模板标题 VARCHAR(255),"
                       " 模板文件类型 VARCHAR(10),"
                       " 模板内容 {TEXT})"),
        QStringLiteral("CREATE INDEX IX_XZ文件模板_类型 ON XZ文件模板 (行政文件ID)"),
        QStringLiteral("CREATE TABLE XZ文件模板图片 ("
                       " ID {ID},"
                       " TemplatID INTEGER,"
                       " ImageName VARCHAR(255),"
                       " Image {BLOB})"),
        QStringLiteral("CREATE INDEX IX_XZ文件模板图片_模板 ON XZ文件模板图片 (TemplatID)"),
    });
}

} // namespace documents

namespace documents {

void FillDraftingDemo(const db::Db &db)
{
    (void)db;
}

} // namespace documents

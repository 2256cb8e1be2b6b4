#include "signreport_schema.h"

#include "common/db.h"
#include "common/schema.h"

namespace signreports {

// Name/value settings, filled outside the program and only read by it: the
// sign-report number prefixes, the reduction natures, the document
// withdrawal switch '文件撤回' and others.
void CreateSystemSettingsTable(const db::Db &db)
{
    common::createTables(db, {
        QStringLiteral("CREATE TABLE 系统设置表 ("
                       " ID {ID},"
                       " 名称 VARCHAR(100),"
                       " 值 {TEXT})"),
        QStringLiteral("CREATE INDEX IX_系统设置表_名称 ON 系统设置表 (名称)"),
    });
}

void FillSystemSettingsDemo(const db::Db &db)
{
    const char *rows[][2] = {
        {"文件撤回", "1"},
        {"减免签报字", "减"},
        {"更名签报字", "更"},
        {"收费标准调整签报字", "调"},
        {"减免性质", "困难业户减免"},
        {"减免性质", "空置房减免"},
        {"减免性质", "开发商承担"},
    };
    for (const auto &r : rows)
        db.exec(QStringLiteral("INSERT INTO 系统设置表 (名称, 值) VALUES (?, ?)"),
                {QString::fromUtf8(r[0]), QString::fromUtf8(r[1])});
}

} // namespace signreports

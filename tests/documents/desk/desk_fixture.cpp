#include "desk_fixture.h"

#include "app/demo.h"
#include "app/fullschema.h"
#include "common/session.h"
#include "documents/core/desk_actions.h"

QString u8(const char *s) { return QString::fromUtf8(s); }

void DeskTest::SetUp()
{
    qputenv("TAVRIN_DATA_DIR", folder.path().toLocal8Bit());
    app::CreateFullSchema(db());
    db().transaction([&] { app::FillDemoData(db()); });
    documents::SetDeskActions(nullptr);
    login(QStringLiteral("1012"));
}

void DeskTest::TearDown() { documents::SetDeskActions(nullptr); }

void DeskTest::login(const QString &employeeNo)
{
    SessionEmployeeNo = employeeNo;
    const auto r = db().queryOne(u8("SELECT 员工档案.姓名, 岗位信息new.岗位代号, 岗位信息new.岗位名称, 职能部门new.职能部门编号,"
                                    " 职能部门new.职能部门名称 FROM 员工档案 LEFT JOIN 岗位信息new ON 岗位信息new.工号 = 员工档案.工号"
                                    " LEFT JOIN 职能部门new ON 职能部门new.职能部门编号 = 岗位信息new.职能部门代号"
                                    " WHERE 员工档案.工号 = ? ORDER BY 岗位信息new.岗位代号"),
                                 {employeeNo});
    SessionEmployeeName = r ? r->str(u8("姓名")) : QString();
    SessionPostNo = r ? r->str(u8("岗位代号")) : QString();
    SessionPostName = r ? r->str(u8("岗位名称")) : QString();
    SessionDeptNo = r ? r->str(u8("职能部门编号")) : QString();
    SessionDeptName = r ? r->str(u8("职能部门名称")) : QString();
}

qint64 DeskTest::documentId(const QString &title) const
{
    return db().scalar(u8("SELECT UniqueID FROM XZ文件记录 WHERE 文件标题 = ?"), {title}).toLongLong();
}

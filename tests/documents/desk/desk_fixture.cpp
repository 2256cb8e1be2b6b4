#include "desk_fixture.h"

#include "app/demo.h"
#include "app/fullschema.h"
#include "common/session.h"
#include "documents/core/desk_actions.h"

QString u8(const char *s) { return QString::fromUtf8(s); }

namespace {
// The desk's own demo documents: the tests count them, so the other areas'
// demo documents are taken out of the fixture.
const char *const kDeskDemoTitles[] = {
    "关于春节假期值班安排的通知",
    "关于调整物业服务中心作息时间的通知",
    "关于启用新版行政专用章的通知",
    "2025年度优秀员工评选结果公告",
    "关于采购办公设备的请示",
    "关于翠湖苑电梯维保费用的请示",
    "关于行政人事部增设档案柜的请示",
    "关于加强小区消防安全管理的函",
    "办公用品年度采购申请",
    "关于更换行政车辆的请示",
    "二〇二五年第一季度行政工作简报",
    "关于借用会议室的函（已撤回）",
    "丽景湾停车场改造方案请示",
    "关于印发《公司考勤管理办法》的通知",
    "关于年度消防演练的函",
    "关于办公区域节能降耗的函（草稿）",
    "关于服务中心人员增补的请示（草稿）",
};

void keepOnlyDeskDocuments(const db::Db &db)
{
    QStringList marks;
    QVariantList values;
    for (const char *t : kDeskDemoTitles) {
        marks << QStringLiteral("?");
        values << QString::fromUtf8(t);
    }
    const QString others = u8("SELECT UniqueID FROM XZ文件记录 WHERE 文件标题 NOT IN (") + marks.join(QLatin1Char(',')) + u8(")");
    db.exec(u8("DELETE FROM XZ文件流转情况 WHERE 文件ID IN (") + others + u8(")"), values);
    db.exec(u8("DELETE FROM XZ文件附件 WHERE 行政文件ID IN (") + others + u8(")"), values);
    db.exec(u8("DELETE FROM XZ文件记录图片 WHERE FileID IN (") + others + u8(")"), values);
    db.exec(u8("DELETE FROM XZ文件流转路径 WHERE 文件ID IN (") + others + u8(")"), values);
    db.exec(u8("DELETE FROM XZ文件记录 WHERE 文件标题 NOT IN (") + marks.join(QLatin1Char(',')) + u8(")"), values);
}
} // namespace

void DeskTest::SetUp()
{
    qputenv("TAVRIN_DATA_DIR", folder.path().toLocal8Bit());
    app::CreateFullSchema(db());
    db().transaction([&] {
        app::FillDemoData(db());
        keepOnlyDeskDocuments(db());
    });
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

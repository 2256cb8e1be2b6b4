#include "attendance_demo.h"

#include "platform/clock.h"

namespace attendance {

namespace {

struct DemoEntry {
    const char *employee;
    int dayOffset;
    const char *start, *end; // end nullptr: none
    int flag;                // 0 important / 公出, 1 normal / 请假
    int outOfOffice;
    const char *text;
};

// 李晓梅 1012 and 陈志强 1004 (the demo logins) and the service centre's staff.
const DemoEntry kEntries[] = {
    {"1012", 0, "09:00", "10:00", 0, 0, "部门例会，准备上周车辆使用统计"},
    {"1012", 0, "14:30", nullptr, 1, 0, "领取第四季度办公用品"},
    {"1012", 0, "16:00", "17:00", 0, 0, "核对本月考勤异常名单"},
    {"1012", 1, "10:00", "11:30", 1, 0, "整理会议室预约记录"},
    {"1012", -1, "09:30", nullptr, 1, 0, "提交差旅报销单"},
    {"1012", 0, "13:30", "15:30", 0, 1, "到税务局办理发票事宜"},
    {"1012", 2, "08:30", "17:30", 1, 1, "年休假一天"},
    {"1004", 0, "08:30", "09:30", 0, 0, "各服务中心经理晨会"},
    {"1004", 0, "15:00", nullptr, 1, 0, "审阅服务中心工作日志"},
    {"1004", 0, "10:00", "12:00", 0, 1, "丽景湾项目现场检查"},
    {"1004", -2, "14:00", "16:00", 0, 1, "参加区物业协会会议"},
    {"1021", 0, "09:00", "11:00", 0, 1, "业委会走访"},
    {"1022", -1, "13:00", "17:30", 1, 1, "病假半天"},
};

} // namespace

void FillAttendanceDemo(const db::Db &db)
{
    const QDate today = platform::today();
    for (const DemoEntry &e : kEntries)
        db.exec(QStringLiteral("INSERT INTO 留言板 (工号, 日期, 开始时间, 结束时间, 标志, 事由, 留言) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {QString::fromUtf8(e.employee), today.addDays(e.dayOffset), QString::fromUtf8(e.start),
                 e.end ? QVariant(QString::fromUtf8(e.end)) : QVariant(), e.flag, QString::fromUtf8(e.text),
                 e.outOfOffice});
}

} // namespace attendance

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


// The attendance data the time-clock and rostering programs would leave:
// clocks, shifts, the roster of 翠湖苑服务中心 for this and last month (day
// shift, night shift, rest), the regular day shift of 行政人事部, this year's
// holidays, punches, and the matching results of the last days with items.
void fillAttendanceData(const db::Db &db, const QDate &today)
{
    auto exec = [&](const char *sql, const db::Params &p) { db.exec(QString::fromUtf8(sql), p); };
    auto u = [](const char *s) { return QString::fromUtf8(s); };
    exec("INSERT INTO 考勤机对应部门设置 (考勤机编号, 安装地点, 终止日期) VALUES ('01', ?, NULL)", {u("翠湖苑东门岗亭")});
    exec("INSERT INTO 考勤机对应部门设置 (考勤机编号, 安装地点, 终止日期) VALUES ('02', ?, NULL)", {u("公司行政楼一楼大堂")});
    exec("INSERT INTO 考勤机对应部门设置 (考勤机编号, 安装地点, 终止日期) VALUES ('03', ?, ?)", {u("翠湖苑旧岗亭"), QDate(2023, 1, 1)});
    const QList<std::tuple<const char *, const char *, const char *, const char *, int>> shifts = {
        {"A", "白班", "08:00", "17:00", 194 + 256 * 255 + 65536 * 194},
        {"B", "夜班", "20:00", "08:00", 255 + 256 * 200 + 65536 * 150},
        {"C", "中班", "12:00", "21:00", 255 + 256 * 255 + 65536 * 160}};
    for (const auto &[code, name, on, off, colour] : shifts)
        exec("INSERT INTO 班次设置 (班次代号, 班次名称, 上班时间, 下班时间, 颜色) VALUES (?, ?, ?, ?, ?)",
             {u(code), u(name), u(on), u(off), colour});
    exec("INSERT INTO 常日班上下班时间设置 (上班时间, 下班时间) VALUES ('08:30', '17:30')", {});
    for (const char *no : {"1005", "1012", "1013"})
        exec("INSERT INTO 员工考勤部门设置 (员工编号, 常日班, 设置日期) VALUES (?, 1, ?)", {u(no), QDate(2020, 1, 1)});

    // This year's weekends and public holidays.
    const QList<std::pair<QDate, const char *>> feasts = {
        {QDate(today.year(), 1, 1), "元旦"}, {QDate(today.year(), 5, 1), "劳动节"}, {QDate(today.year(), 5, 2), "劳动节"},
        {QDate(today.year(), 10, 1), "国庆节"}, {QDate(today.year(), 10, 2), "国庆节"}, {QDate(today.year(), 10, 3), "国庆节"}};
    for (QDate d(today.year(), 1, 1); d.year() == today.year(); d = d.addDays(1)) {
        const char *kind = d.dayOfWeek() >= 6 ? "双休日" : nullptr;
        for (const auto &[f, name] : feasts)
            if (f == d)
                kind = name;
        if (kind)
            exec("INSERT INTO 年度假期设置 (年月, 日期, 类型) VALUES (?, ?, ?)", {d.year() * 100 + d.month(), d.day(), u(kind)});
    }

    // The service centre's roster, last month and this month: two day
    // shifts, a night shift, a rest day, each employee shifted by a day.
    const QStringList centre = {"1010", "1021", "1022", "1023"};
    const QDate from = QDate(today.year(), today.month(), 1).addMonths(-1);
    const QDate to = QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1);
    auto stamp = [](const QDate &d, const char *hm) { return d.toString(QStringLiteral("yyyyMMdd ")) + QString::fromUtf8(hm); };
    for (int i = 0; i < centre.size(); ++i)
        for (QDate d = from; d <= to; d = d.addDays(1)) {
            const int kind = (d.day() + i) % 4;
            const QString day = d.toString(QStringLiteral("yyyyMMdd"));
            if (kind == 3)
                exec("INSERT INTO 员工工作时间表 (工号, 日期, 休假) VALUES (?, ?, 1)", {centre[i], day});
            else if (kind == 2)
                exec("INSERT INTO 员工工作时间表 (工号, 日期, 上班时间, 下班时间, 班次代号, 休假) VALUES (?, ?, ?, ?, 'B', 0)",
                     {centre[i], day, stamp(d, "20:00"), stamp(d.addDays(1), "08:00")});
            else
                exec("INSERT INTO 员工工作时间表 (工号, 日期, 上班时间, 下班时间, 班次代号, 休假) VALUES (?, ?, ?, ?, 'A', 0)",
                     {centre[i], day, stamp(d, "08:00"), stamp(d, "17:00")});
        }

    // Punches of the last six weeks: the centre's staff at the gate clock on
    // their working days, the office's regular staff in the lobby on working
    // days.
    auto punch = [&](const QString &no, const QDateTime &at, const QVariant &clock) {
        exec("INSERT INTO 考勤机数据 (CodeNo, 时间, 考勤机编号) VALUES (?, ?, ?)", {no, at, clock});
    };
    for (QDate d = today.addDays(-42); d <= today; d = d.addDays(1)) {
        for (int i = 0; i < centre.size(); ++i) {
            const int kind = (d.day() + i) % 4;
            if (kind == 3)
                continue;
            const int early = (d.day() * 7 + i * 3) % 11;
            if (kind == 2) {
                // A night shift is left the next morning: its leaving punch
                // is there once that morning is past (yesterday's night
                // shift may still be on).
                punch(centre[i], QDateTime(d, QTime(19, 50 + early % 10)), u("01"));
                if (d.addDays(1) < today)
                    punch(centre[i], QDateTime(d.addDays(1), QTime(8, 2 + early)), u("01"));
            } else {
                punch(centre[i], QDateTime(d, QTime(7, 48 + early)), u("01"));
                if (d < today)
                    punch(centre[i], QDateTime(d, QTime(17, 3 + early)), u("01"));
            }
        }
        if (d.dayOfWeek() < 6)
            for (int i = 0; i < 3; ++i) {
                const QString no = QStringList{"1005", "1012", "1013"}[i];
                punch(no, QDateTime(d, QTime(8, 15 + (d.day() + i * 5) % 20)), u("02"));
                if (d < today)
                    punch(no, QDateTime(d, QTime(17, 31 + (d.day() + i) % 25)), u("02"));
            }
    }
    // A punch at the retired clock and one without a clock.
    punch(u("1012"), QDateTime(today, QTime(12, 5)), u("03"));
    punch(u("1012"), QDateTime(today, QTime(12, 40)), QVariant());

    // Attendance items and the matching of 唐明's last ten days.
    exec("INSERT INTO 考勤类别 (考勤类别编号, 类别) VALUES ('1', ?)", {u("出勤异常")});
    exec("INSERT INTO 考勤类别 (考勤类别编号, 类别) VALUES ('2', ?)", {u("请假")});
    const QList<std::tuple<const char *, const char *, const char *>> items = {
        {"101", "迟到", "1"}, {"102", "早退", "1"}, {"201", "事假", "2"}, {"202", "病假", "2"}};
    for (const auto &[code, name, cat] : items)
        exec("INSERT INTO 考勤项目 (考勤项目编号, 考勤项目, 考勤方式, 考勤类别) VALUES (?, ?, ?, ?)",
             {u(code), u(name), u("自动"), u(cat)});
    for (QDate d = today.addDays(-10); d < today; d = d.addDays(1)) {
        const int kind = (d.day() + 2) % 4;
        if (kind == 3)
            continue;
        const bool night = kind == 2;
        const QDateTime on(d, night ? QTime(19, 55) : QTime(7, 55));
        const QDateTime off(night ? d.addDays(1) : d, night ? QTime(8, 5) : QTime(17, 5));
        const qint64 id = db.insert(QStringLiteral("INSERT INTO 考勤机数据匹配信息 (工号, 考勤日期, 实际上班, 实际下班, 匹配情况)"
                                                   " VALUES ('1022', ?, ?, ?, ?)"),
                                    {d, on, off, u("正常")}, QStringLiteral("id"));
        if (d.day() % 5 == 0)
            exec("INSERT INTO 考勤机数据匹配信息详细 (匹配ID, 考勤项目代号, 数量, 情况说明) VALUES (?, '101', '10', ?)",
                 {id, u("道闸故障排队，迟到10分钟")});
    }
    // The personnel right: 行政人事部 for all its posts.
    exec("INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES (?, '1002', NULL)", {u("人事")});
}

} // namespace

void FillAttendanceDemo(const db::Db &db)
{
    const QDate today = platform::today();
    fillAttendanceData(db, today);
    for (const DemoEntry &e : kEntries)
        db.exec(QStringLiteral("INSERT INTO 留言板 (工号, 日期, 开始时间, 结束时间, 标志, 事由, 留言) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {QString::fromUtf8(e.employee), today.addDays(e.dayOffset), QString::fromUtf8(e.start),
                 e.end ? QVariant(QString::fromUtf8(e.end)) : QVariant(), e.flag, QString::fromUtf8(e.text),
                 e.outOfOffice});
}

} // namespace attendance

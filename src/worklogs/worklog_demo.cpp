/*
 * Fills the approval-path tables and then drives demo logs through the same SaveLog, SubmitLog and
 * Decide calls that carry real ones, so their steps and outcomes come from the routing code rather
 * than from hand-written rows. The paths go in first because SubmitLog looks up the path of the
 * writer's department category and refuses without one. Each log is then saved, optionally
 * submitted, and decided in time order. How many of its steps get a decision determines the state
 * it is left in.
 */
#include "worklog_demo.h"

#include "platform/clock.h"
#include "worklog_records.h"
#include "worklog_routing.h"

namespace worklogs {

namespace {

// The texts are UTF-8 literals; saveDemoLog converts them and derives the dates from daysAgo.
struct DemoLog {
    int daysAgo;
    const char *weather, *temperature, *findings, *timeOfDay, *rectification;
};

// Saves one log as if its writer had pressed save at 17:20 on that day. SaveLog inserts only a log
// for the date of its `now`, so a past log is made by handing it a past moment: with daysAgo 3,
// `now` is 17:20 three days back and the invalid day argument resolves to that same date. Returns
// the log's ID for the later submit and decisions.
qint64 saveDemoLog(const db::Db &db, const Writer &w, const QDate &today, const DemoLog &l, const QString &rechecker)
{
    const QDate day = today.addDays(-l.daysAgo);
    LogSheet s;
    s.weather = QString::fromUtf8(l.weather);
    s.temperature = QString::fromUtf8(l.temperature);
    s.findings = QString::fromUtf8(l.findings);
    s.timeOfDay = QString::fromUtf8(l.timeOfDay);
    s.rectification = QString::fromUtf8(l.rectification);
    s.recheckDate = day.addDays(2);
    s.rechecker = rechecker;
    return SaveLog(db, w, QDate(), s, QDateTime(day, QTime(17, 20, 0))).logId;
}

} // namespace

void FillWorkLogDemo(const db::Db &db)
{
    // Inserts one path and its steps, numbered from 1 in list order. The numbering matters for a
    // multi-stage path: SubmitLog refuses one whose first step is not number 1.
    auto path = [&](const char *category, const char *code, int single, QList<std::pair<const char *, const char *>> steps) {
        const qint64 id = db.insert(QStringLiteral("INSERT INTO 工作日志审批路径 (部门类别代号, 路径代号, 单级流转) VALUES (?, ?, ?)"),
                                    {QString::fromUtf8(category), QString::fromUtf8(code), single});
        int no = 1;
        for (const auto &[dept, post] : steps)
            db.exec(QStringLiteral("INSERT INTO 工作日志审批路径详细 (路径ID, 审批环节序号, 部门代号, 岗位代号) VALUES (?, ?, ?, ?)"),
                    {id, no++, QString::fromUtf8(dept), QString::fromUtf8(post)});
    };
    path("01", "LD01", 1, {{"10", "P001"}});
    path("02", "ZN01", 1, {{"1002", "P005"}, {"1001", "P003"}});
    path("03", "FW01", 0, {{"1008", "P021"}, {"10", "P002"}});

    const QDate today = platform::today();
    // Decision moments fall at ten past the hour, so at(2, 15) is 15:10 two days ago.
    auto at = [&](int daysAgo, int hour) { return QDateTime(today.addDays(-daysAgo), QTime(hour, 10, 0)); };

    // 李晓梅, 行政专员: today's log saved, yesterday's under review, older ones
    // passed and not passed.
    const Writer clerk{QStringLiteral("1012"), QStringLiteral("1002"), QStringLiteral("P006")};
    // Decide finds a step by department and post, so these pairs must equal the steps of path ZN01
    // above; the name is only recorded as the approver.
    const Reviewer hr{QStringLiteral("刘芳"), QStringLiteral("1002"), QStringLiteral("P005")};
    const Reviewer office{QStringLiteral("吴敏"), QStringLiteral("1001"), QStringLiteral("P003")};
    saveDemoLog(db, clerk, today,
                {0, "晴", "26", "办公区巡查：三楼会议室投影仪无法开机，需报修并于明日前修复。", "上午",
                 "已联系工程技术部，维修工下午到场。"},
                QStringLiteral("1013"));
    const qint64 pending = saveDemoLog(db, clerk, today,
                                       {1, "阴", "22", "车辆使用登记不完整，两张派车单缺审批签字，要求本周内补齐。",
                                        "下午", "已补齐一张，另一张待部门经理签字。"},
                                       QStringLiteral("1013"));
    SubmitLog(db, pending, today.addDays(-1));
    // Only one of the two parallel steps is decided; the other stays pending and keeps the log
    // under review.
    Decide(db, pending, office, true, QStringLiteral("已阅，按时补齐。"), at(0, 9));
    const qint64 passed = saveDemoLog(db, clerk, today,
                                      {3, "晴", "25", "办公用品库存盘点，A4纸不足两箱，需补充采购。", "上午", "已提交采购申请。"},
                                      QString());
    SubmitLog(db, passed, today.addDays(-3));
    Decide(db, passed, hr, true, QString(), at(2, 10));
    Decide(db, passed, office, true, QStringLiteral("同意，注意控制费用。"), at(2, 15));
    const qint64 refused = saveDemoLog(db, clerk, today,
                                       {5, "雨", "19", "消防通道堆放纸箱，已要求清理。", "夜间", "次日复查已清理。"},
                                       QStringLiteral("1013"));
    SubmitLog(db, refused, today.addDays(-5));
    // A refusal does not end a single-stage log. It ends with the second decision below, and this
    // one refusal makes it not passed although the other reviewer agrees.
    Decide(db, refused, hr, false, QStringLiteral("整改情况描述不清，请补充照片。"), at(4, 9));
    Decide(db, refused, office, true, QString(), at(4, 11));

    // 唐明, 翠湖苑客服专员 (multi-stage): today's log waits for 物业运营部经理,
    // yesterday's for 副总经理, an older one passed.
    const Writer centre{QStringLiteral("1022"), QStringLiteral("100801"), QStringLiteral("P024")};
    const Reviewer ops{QStringLiteral("陈志强"), QStringLiteral("1008"), QStringLiteral("P021")};
    const Reviewer deputy{QStringLiteral("孙丽华"), QStringLiteral("10"), QStringLiteral("P002")};
    const qint64 todays = saveDemoLog(db, centre, today,
                                      {0, "晴", "27", "小区东门道闸抬杆缓慢，高峰期车辆排队；5栋电梯轿厢照明灯不亮。",
                                       "上午", "道闸已报厂家检修；电梯照明已更换灯管。"},
                                      QStringLiteral("1021"));
    SubmitLog(db, todays, today);
    const qint64 second = saveDemoLog(db, centre, today,
                                      {1, "台风", "24", "台风预警：检查地下车库挡水板、沙袋及排水泵。", "夜间",
                                       "挡水板已安装，排水泵试运行正常。"},
                                      QStringLiteral("1021"));
    SubmitLog(db, second, today.addDays(-1));
    // Agreeing to step 1 makes Decide insert step 2 for the deputy, which is left pending.
    Decide(db, second, ops, true, QStringLiteral("防台准备到位，继续值守。"), at(0, 8));
    const qint64 done = saveDemoLog(db, centre, today,
                                    {4, "阴", "23", "绿化带杂草较多，已安排保洁清理。", "下午", "已清理完毕。"},
                                    QStringLiteral("1021"));
    SubmitLog(db, done, today.addDays(-4));
    // The order of these two calls is fixed: the deputy's step does not exist until the first
    // approval has created it.
    Decide(db, done, ops, true, QString(), at(3, 9));
    Decide(db, done, deputy, true, QStringLiteral("同意。"), at(3, 14));
}

} // namespace worklogs

/*
 * Writes a ready-made demo company into a database: static tables of departments, staff, posts and
 * permission groups become rows, and the other areas then add theirs on top. FillDemoData does the
 * writing and opens no transaction itself; CreateDemoDatabase calls it for a new SQLite file and
 * FillEmptyDatabaseWithDemo for an existing empty database, both inside one transaction with the
 * schema step first. The static tables refer to one another by plain code strings that nothing
 * here checks, so a changed code must be changed wherever it is quoted. Failures travel as
 * exceptions up to those two functions, which turn them into text for *error and a false result.
 */
#include "demo.h"

#include "fullschema.h"
#include "budgets/budget_demo.h"
#include "documents/archive/archive.h"
#include "documents/core/schema.h"
#include "signreports/signreport_schema.h"
#include "files/company_files.h"
#include "expenses/claim_demo.h"
#include "expenses/allocation/allocation_schema.h"
#include "expenses/attachment_demo.h"
#include "expenses/attachments/text_raster.h"
#include "expenses/vouchers/payment_application.h"
#include "expenses/approval/approval_schema.h"
#include "contracts/contract_demo.h"
#include "contracts/payments/payment_demo.h"
#include "common/connection.h"
#include "common/lookups.h"
#include "platform/ui.h"
#include "worklogs/worklog_demo.h"
#include "approvals/approval_demo.h"
#include "attendance/attendance_demo.h"
#include "evaluation/evaluation_demo.h"
#include "evaluation/objective/objective_demo.h"
#include "evaluation/rounds/round_demo.h"
#include "evaluation/results/results_demo.h"
#include "printing/print_demo.h"
#include "signreports/legacy/legacy_demo.h"
#include "signreports/statistics/fee_statistics_demo.h"
#include "signreports/statistics/legacy_statistics_demo.h"
#include "signreports/approval/approval_demo.h"
#include "signreports/parking/parking_demo.h"
#include "common/schema.h"
#include "platform/clock.h"

#include <QAtomicInt>
#include <QDate>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>
#include <QVariant>

namespace app {

namespace {

// The literals are UTF-8, so Chinese text must pass through here; QLatin1String would garble it
// and is used for ASCII dates only.
QString u(const char *utf8) { return QString::fromUtf8(utf8); }
// A text column: nullptr is NULL.
QVariant text(const char *utf8) { return utf8 ? QVariant(u(utf8)) : QVariant(); }
// A date column written "YYYY-MM-DD": nullptr is NULL.
QVariant date(const char *iso) { return iso ? QVariant(QDate::fromString(QLatin1String(iso), Qt::ISODate)) : QVariant(); }

// Inserts rows into one table. Table and column names are this file's own.
void insertRows(const db::Db &db, const QString &table, const QStringList &columns, const QList<QVariantList> &rows)
{
    // One placeholder per column: columns a and b give "INSERT INTO t (a, b) VALUES (?, ?)". Each
    // row must therefore hold exactly as many values as there are columns, in the same order.
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    // Names go into the SQL as they stand, so a caller quotes a reserved one itself, as
    // fillPermissions does for "Group". The three-argument arg() replaces all markers in one pass,
    // so a percent sign inside a name is not expanded again.
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    for (const QVariantList &r : rows)
        db.exec(sql, r);
}

// ---- The company ------------------------------------------------------------

struct Dept {
    // category must be one of the codes fillOrganisation writes to 职能部门类别 (01 to 03).
    const char *code, *name, *shortName, *category;
    int nonDaily; // -1: NULL (counts as daily)
    int position;
    int invoices;
    // Both may be nullptr, which text() and date() turn into NULL; a NULL end date marks a
    // department still open.
    const char *account, *ended;
};

// The codes carry meaning: a service centre's code extends 1008 by two digits, and isServiceCentre
// relies on that to hand out permissions.
const Dept kDepts[] = {
    {"10", "华庭物业管理有限公司", "华庭", "01", 0, 1, 0, "6222 0210 0100 1234 567", nullptr},
    {"1001", "总经理办公室", "总办", "01", 0, 2, 1, nullptr, nullptr},
    {"1002", "行政人事部", "行政", "02", 0, 3, 1, nullptr, nullptr},
    {"1003", "财务部", "财务", "02", 0, 4, 1, "6222 0210 0100 7654 321", nullptr},
    {"1004", "工程技术部", "工程", "02", 0, 5, 1, nullptr, nullptr},
    {"1005", "品质管理部", "品质", "02", -1, 6, 0, nullptr, nullptr},
    {"1006", "市场拓展部", "市场", "02", 0, 7, 0, nullptr, "2021-06-30"},
    {"1007", "审计监察室", "审计", "02", 1, 8, 0, nullptr, nullptr},
    {"1008", "物业运营部", "运营", "02", 0, 9, 1, nullptr, nullptr},
    {"100801", "翠湖苑服务中心", "翠湖", "03", 0, 10, 1, nullptr, nullptr},
    {"100802", "金桂园服务中心", "金桂", "03", 0, 11, 1, nullptr, nullptr},
    {"100803", "丽景湾服务中心", "丽景", "03", 0, 12, 1, nullptr, nullptr},
    {"100804", "阳光商务大厦服务中心", "阳光", "03", 0, 13, 1, nullptr, nullptr},
};

// One row per period under one parent. A nullptr parent is the top of the tree and a nullptr end
// the current period; a department that moved has several rows, and for 100803 the first ends on
// 2021-07-01, the day the second starts.
struct Parent {
    const char *dept, *parent, *start, *end;
};

// 丽景湾 started as a project of 市场拓展部 and moved to 物业运营部 when that
// department closed.
const Parent kParents[] = {
    {"10", nullptr, "2012-01-01", nullptr},
    {"1001", "10", "2012-01-01", nullptr},
    {"1002", "10", "2012-01-01", nullptr},
    {"1003", "10", "2012-01-01", nullptr},
    {"1004", "10", "2012-01-01", nullptr},
    {"1005", "10", "2015-01-01", nullptr},
    {"1006", "10", "2018-03-01", "2021-06-30"},
    {"1007", "10", "2015-01-01", nullptr},
    {"1008", "10", "2012-01-01", nullptr},
    {"100801", "1008", "2012-01-01", nullptr},
    {"100802", "1008", "2014-05-01", nullptr},
    {"100803", "1006", "2019-03-01", "2021-07-01"},
    {"100803", "1008", "2021-07-01", nullptr},
    {"100804", "1008", "2020-09-01", nullptr},
};

// no is the key that Post::holder and Assign::employee quote; it is written both as 工号 and as
// 正式工号.
struct Staff {
    const char *no, *name, *englishName;
    const char *left; // 离职日期
};

const Staff kStaff[] = {
    {"1001", "周志远", "Zhou Zhiyuan", nullptr},  {"1002", "孙丽华", "Sun Lihua", nullptr},
    {"1003", "吴敏", "Wu Min", nullptr},          {"1004", "陈志强", "Chen Zhiqiang", nullptr},
    {"1005", "刘芳", "Liu Fang", nullptr},        {"1006", "杨静", "Yang Jing", nullptr},
    {"1007", "黄晓东", "Huang Xiaodong", nullptr}, {"1008", "郑洁", "Zheng Jie", nullptr},
    {"1009", "何建军", "He Jianjun", nullptr},     {"1010", "林涛", "Lin Tao", nullptr},
    {"1011", "徐海燕", "Xu Haiyan", nullptr},      {"1012", "李晓梅", "Li Xiaomei", nullptr},
    {"1013", "赵鹏", "Zhao Peng", nullptr},        {"1014", "王丽", "Wang Li", nullptr},
    {"1015", "张婷", "Zhang Ting", nullptr},       {"1016", "马俊", "Ma Jun", nullptr},
    {"1017", "高峰", "Gao Feng", nullptr},         {"1018", "罗斌", "Luo Bin", nullptr},
    {"1019", "梁晨", "Liang Chen", nullptr},       {"1020", "宋雨", "Song Yu", nullptr},
    {"1021", "谢文", "Xie Wen", nullptr},          {"1022", "唐明", "Tang Ming", nullptr},
    {"1023", "韩磊", "Han Lei", nullptr},          {"1024", "冯雪", "Feng Xue", nullptr},
    {"1025", "曹阳", "Cao Yang", "2024-03-31"},    {"1026", "彭丽娟", "Peng Lijuan", nullptr},
    {"1027", "邓超", "Deng Chao", nullptr},        {"1028", "许静", "Xu Jing", nullptr},
    {"1029", "蒋伟", "Jiang Wei", nullptr},        {"1030", "沈琳", "Shen Lin", nullptr},
};

// Post categories: 01 公司领导, 02 部门经理, 03 主管, 04 职员, 05 操作岗位
// (not offered as document recipients).
struct Post {
    // holder is a staff number, or nullptr for a vacant post such as P036. category decides the
    // permission groups and whether the holder's staff record names this post.
    const char *code, *name, *dept, *holder, *category;
    // 1 marks the head of the department: it is stored as 部门主管 and also brings group 02 in
    // groupsOf.
    int head;
    // A post with an end is history: it keeps its row in 岗位信息new but gets no permissions, is
    // nobody's main post, and has an assignment only if kExtraAssignments lists one.
    const char *start, *end, *endReason, *duties;
};

// Apart from the posts in isPartTimePost, a person may hold only one open post here, since each
// such post is written as a main assignment. A new part-time post has to be named in
// isPartTimePost and given a row in kExtraAssignments.
const Post kPosts[] = {
    {"P001", "总经理", "10", "1001", "01", 1, "2012-01-01", nullptr, nullptr, "主持公司全面经营管理工作"},
    {"P002", "副总经理", "10", "1002", "01", 0, "2012-01-01", nullptr, nullptr, "协助总经理分管物业运营与品质"},
    {"P003", "办公室主任", "1001", "1003", "02", 1, "2012-01-01", nullptr, nullptr, "公文流转、会议组织与综合协调"},
    {"P004", "秘书", "1001", "1030", "04", 0, "2012-01-01", nullptr, nullptr, "文件收发、会议记录"},
    {"P005", "行政人事部经理", "1002", "1005", "02", 1, "2012-01-01", nullptr, nullptr, "行政后勤与人力资源管理"},
    {"P006", "行政专员", "1002", "1012", "04", 0, "2012-01-01", nullptr, nullptr, "办公用品、车辆与日常行政事务"},
    {"P007", "人事专员", "1002", "1013", "04", 0, "2012-01-01", nullptr, nullptr, "招聘、考勤与社保"},
    {"P008", "财务部经理", "1003", "1006", "02", 1, "2012-01-01", nullptr, nullptr, "财务管理与资金计划"},
    {"P009", "财务主管", "1003", "1016", "03", 0, "2012-01-01", nullptr, nullptr, "报销审核与总账"},
    {"P010", "会计", "1003", "1014", "04", 0, "2012-01-01", nullptr, nullptr, "凭证录入与费用核算"},
    {"P011", "出纳", "1003", "1015", "04", 0, "2012-01-01", nullptr, nullptr, "现金与银行收付"},
    {"P012", "工程技术部经理", "1004", "1007", "02", 1, "2012-01-01", nullptr, nullptr, "设施设备与维修工程管理"},
    {"P013", "维修主管", "1004", "1017", "03", 0, "2012-01-01", nullptr, nullptr, "维修班组调度"},
    {"P014", "维修工", "1004", "1018", "05", 0, "2012-01-01", nullptr, nullptr, "水电与公共设施维修"},
    {"P015", "品质管理部经理", "1005", "1008", "02", 1, "2015-01-01", nullptr, nullptr, "服务品质检查与体系管理"},
    {"P016", "品质专员", "1005", "1019", "04", 0, "2015-01-01", nullptr, nullptr, "品质巡查与整改跟踪"},
    {"P017", "市场拓展部经理", "1006", nullptr, "02", 1, "2018-03-01", "2021-06-30", "部门撤销", "新项目拓展"},
    {"P018", "市场专员", "1006", "1020", "04", 0, "2018-03-01", "2021-06-30", "部门撤销", "项目调研与投标"},
    {"P019", "审计监察室主任", "1007", "1009", "02", 1, "2015-01-01", nullptr, nullptr, "内部审计与监察"},
    {"P020", "审计专员", "1007", "1029", "04", 0, "2015-01-01", nullptr, nullptr, "专项审计"},
    {"P021", "物业运营部经理", "1008", "1004", "02", 1, "2012-01-01", nullptr, nullptr, "各服务中心运营管理"},
    {"P022", "翠湖苑服务中心经理", "100801", "1010", "02", 1, "2012-01-01", nullptr, nullptr, "翠湖苑小区物业服务"},
    {"P023", "翠湖苑客服主管", "100801", "1021", "03", 0, "2012-01-01", nullptr, nullptr, "客户服务与投诉处理"},
    {"P024", "翠湖苑客服专员", "100801", "1022", "04", 0, "2012-01-01", nullptr, nullptr, "前台接待与报修登记"},
    {"P025", "翠湖苑秩序维护员", "100801", "1023", "05", 0, "2012-01-01", nullptr, nullptr, "门岗与巡逻"},
    {"P026", "金桂园服务中心主任", "100802", "1011", "02", 1, "2014-05-01", "2023-01-01", "岗位调整", "金桂园小区物业服务"},
    {"P027", "金桂园服务中心经理", "100802", "1011", "02", 1, "2023-01-01", nullptr, nullptr, "金桂园小区物业服务"},
    {"P028", "金桂园客服主管", "100802", "1024", "03", 0, "2014-05-01", nullptr, nullptr, "客户服务与投诉处理"},
    {"P029", "金桂园收费员", "100802", "1025", "04", 0, "2014-05-01", nullptr, nullptr, "物业费与停车费收取"},
    {"P030", "丽景湾服务中心经理", "100803", "1004", "02", 1, "2019-03-01", nullptr, nullptr, "丽景湾项目物业服务"},
    {"P031", "丽景湾客服主管", "100803", "1020", "03", 0, "2021-07-01", nullptr, nullptr, "客户服务与投诉处理"},
    {"P032", "丽景湾收费员", "100803", "1026", "04", 0, "2019-03-01", nullptr, nullptr, "物业费与停车费收取"},
    {"P033", "丽景湾兼职会计", "100803", "1016", "04", 0, "2021-07-01", nullptr, nullptr, "服务中心账务"},
    {"P034", "阳光商务大厦服务中心经理", "100804", "1027", "02", 1, "2020-09-01", nullptr, nullptr, "写字楼物业服务"},
    {"P035", "阳光客服专员", "100804", "1028", "04", 0, "2020-09-01", nullptr, nullptr, "租户服务"},
    {"P036", "阳光收费员", "100804", nullptr, "04", 0, "2020-09-01", nullptr, nullptr, "物业费收取（空缺）"},
};

struct Assign {
    // A nullptr end means the assignment still runs.
    const char *post, *employee, *start, *end;
    // 1 for a main post, 0 for a part-time one; stored unchanged in 主要岗位.
    int main;
};

// Every holder of a post is assigned to it; these are the exceptions and the
// part-time posts.
const Assign kExtraAssignments[] = {
    {"P018", "1020", "2018-03-01", "2021-06-30", 1}, // 宋雨 moved to 丽景湾
    {"P026", "1011", "2014-05-01", "2023-01-01", 1}, // 徐海燕's post was renamed
    {"P030", "1004", "2021-07-01", nullptr, 0},      // 陈志强 also runs 丽景湾
    {"P033", "1016", "2021-07-01", nullptr, 0},      // 马俊 keeps 丽景湾's books
};

// ---- Permission groups --------------------------------------------------------

struct Right {
    const char *form;
    // Stored unchanged, and a 0 is written as a row too rather than left out: 费用分摊 is 0 in group
    // 01 and 1 in group 03, and a finance post belongs to both.
    int popedom;
};

struct Group {
    const char *id;
    const char *name;
    // A QVariant rather than an int so that a group can have no level: group 04 stores NULL.
    QVariant fileLevel; // the company-file level the group may see
    QList<Right> rights;
};

// The ids are repeated as literals in groupsOf and in the withdrawn grant of fillPermissions, so a
// renumbered group must be changed there as well.
const QList<Group> &groups()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and the loops in fillPermissions see the same list.
    static const QList<Group> g = {
        {"01", "基本办公", 1, // every post but the operating ones
         {{"TavrinC", 1}, {"办公", 1}, {"工作日志", 1}, {"留言板", 1}, {"员工考勤情况查看", 1}, {"公司文件查询", 1},
          {"文件柜", 1}, {"考评处理", 1}, {"被考评者小结输入", 1}, {"考评数据输入", 1}, {"支出报销", 1},
          {"报销单填报", 1}, {"报销审批查询", 1}, {"费用分摊", 0}}},
        {"02", "部门经理", 2, // department heads
         {{"审批和会签", 1}, {"报销单审批", 1}, {"合同会签", 1}, {"预算调整审批", 1}, {"工程立项审批", 1},
          {"签报审批", 1}, // heads answer the auxiliary steps a sign-report's approver adds
          {"工作日志阅处", 1}, {"员工排班及出勤情况", 1}, {"文件流转情况统计", 1}, {"考评结果显示", 1},
          {"考评意见", 1}, {"工资单审批", 0}}},
        {"03", "财务", 2,
         {{"审批和会签", 1}, {"报销单审批", 1}, {"预算计划审批", 1}, {"预算调整审批", 1}, {"工资单审批", 1},
          {"支出报销", 1}, {"报销单填报", 1}, {"报销审批查询", 1}, {"费用分摊", 1}}},
        {"04", "服务中心", QVariant(), // sign-reports about owners' fees
         {{"签报处理", 1}, {"减免签报", 1}, {"业户更名签报", 1}, {"审批和会签", 1}, {"签报审批", 1},
          {"停车费优惠签报审批", 1}}},
        {"05", "公司领导", 3,
         {{"审批和会签", 1}, {"报销单审批", 1}, {"合同会签", 1}, {"签报审批", 1}, {"停车费优惠签报审批", 1},
          {"预算计划审批", 1}, {"预算调整审批", 1}, {"工资单审批", 1}, {"工程立项审批", 1}, {"工作日志阅处", 1},
          {"文件流转情况统计", 1}, {"员工排班及出勤情况", 1}, {"组织考评", 1}, {"考评结果显示", 1},
          {"考评结果排序", 1}, {"考评意见", 1}, {"考评平均分统计", 1}, {"客观数据管理", 1}, {"客观数据查询", 1},
          {"客观数据采集", 1}}},
        {"07", "预算计划", 2, // the operations manager approves the plans of his departments
         {{"预算计划审批", 1}}},
        {"08", "出纳", 1, // the cashier's payment confirmation
         {{"支出报销", 1}, {"报销支付确认", 1}}},
        {"09", "签报审批", 2, // the operations manager approves the service centres' sign-reports
         {{"审批和会签", 1}, {"签报审批", 1}, {"停车费优惠签报审批", 1}}},
        {"06", "系统设置", 3,
         {{"设置考评体系", 1}, {"客观数据管理", 1}, {"客观数据设置", 1}, {"客观数据采集", 1}, {"公司文件上传", 1}, {"公共流转路径设置", 1},
          {"工作日志设置", 1}, {"组织考评", 1}}},
    };
    return g;
}

// 陈志强 and 马俊 hold these posts besides their main ones.
bool isPartTimePost(const Post &p) { return qstrcmp(p.code, "P030") == 0 || qstrcmp(p.code, "P033") == 0; }

// The length test keeps out the operations department itself: "100803" is a service centre, "1008"
// is not.
bool isServiceCentre(const Post &p) { return QByteArray(p.dept).startsWith("1008") && QByteArray(p.dept).size() > 4; }

// The groups of an active post, from its category, department and head flag.
QStringList groupsOf(const Post &p)
{
    // The tests are independent, so the groups add up. P001 (category 01, head) gets 01, 02 and
    // 05; P011 (finance, cashier) gets 01, 03 and 08; P033 gets 01, 03 and 04.
    const QByteArray cat(p.category);
    QStringList out;
    // Operating posts get no basic group, and since P014 and P025 meet none of the later
    // conditions either, they end up with no permission rows at all.
    if (cat != "05")
        out << QStringLiteral("01");
    if (p.head)
        out << QStringLiteral("02");
    // P033 keeps a service centre's books, so its department is 100803 and the department test
    // alone would miss it.
    if (QByteArray(p.dept) == "1003" || QByteArray(p.code) == "P033")
        out << QStringLiteral("03");
    // The category test matters for P025, an operating post inside a service centre.
    if (isServiceCentre(p) && cat != "05")
        out << QStringLiteral("04");
    if (cat == "01")
        out << QStringLiteral("05");
    if (QByteArray(p.code) == "P003")
        out << QStringLiteral("06");
    // P021 sits in department 1008, which isServiceCentre rejects, so it does not receive group
    // 04; its sign-report approvals come from group 09 instead.
    if (QByteArray(p.code) == "P021")
        out << QStringLiteral("07") << QStringLiteral("09");
    if (QByteArray(p.code) == "P011")
        out << QStringLiteral("08");
    return out;
}

// Writes the two category tables first, then departments, their parents, staff, posts and
// assignments, so codes are in place before most of the rows that quote them. Staff are the
// exception: their rows name posts that are inserted after them.
void fillOrganisation(const db::Db &db)
{
    insertRows(db, QStringLiteral("职能部门类别"), {QStringLiteral("部门类别代号"), QStringLiteral("部门类别名称")},
               {{u("01"), u("公司领导")}, {u("02"), u("职能部门")}, {u("03"), u("物业服务中心")}});
    insertRows(db, QStringLiteral("岗位类别"),
               {QStringLiteral("岗位类别编号"), QStringLiteral("岗位类别名称"), QStringLiteral("非阅处对象")},
               {{u("01"), u("公司领导"), 0},
                {u("02"), u("部门经理"), 0},
                {u("03"), u("主管"), 0},
                {u("04"), u("职员"), 0},
                {u("05"), u("操作岗位"), 1}});

    // One list serves all the following tables. It has to be cleared before each refill, or rows
    // of the previous table with another number of columns would be bound to the next INSERT.
    QList<QVariantList> rows;
    // nonDaily has three states: 0 and 1 are stored as they are, and -1 becomes NULL, as for 1005.
    for (const Dept &d : kDepts)
        rows.append({u(d.code), u(d.name), u(d.shortName), u(d.category), d.nonDaily < 0 ? QVariant() : d.nonDaily,
                     d.position, d.invoices, text(d.account), date(d.ended)});
    insertRows(db, QStringLiteral("职能部门new"),
               {QStringLiteral("职能部门编号"), QStringLiteral("职能部门名称"), QStringLiteral("简称"),
                QStringLiteral("职能部门类别代号"), QStringLiteral("非日常"), QStringLiteral("显示协调位置"),
                QStringLiteral("发票领用"), QStringLiteral("帐号"), QStringLiteral("终止日期")},
               rows);

    rows.clear();
    for (const Parent &p : kParents)
        rows.append({u(p.dept), text(p.parent), date(p.start), date(p.end)});
    insertRows(db, QStringLiteral("上级部门new"),
               {QStringLiteral("职能部门编号"), QStringLiteral("上级部门编号"), QStringLiteral("起始日期"),
                QStringLiteral("终止日期")},
               rows);

    // The staff's post number is their main post; operating staff have none
    // (they receive no documents).
    auto mainPostOf = [](const char *staffNo) -> QVariant {
        // Takes the first open, non-operating, non-part-time post of this person. 1004 gives P021
        // because P030 is part-time, 1011 gives P027 because P026 has ended, and 1018 gives NULL
        // because P014 is of category 05.
        for (const Post &p : kPosts)
            if (p.holder && !p.end && qstrcmp(p.holder, staffNo) == 0 && qstrcmp(p.category, "05") != 0
                && !isPartTimePost(p))
                return u(p.code);
        // Also the answer for a person who holds no post at all.
        return QVariant();
    };
    rows.clear();
    for (const Staff &s : kStaff) {
        // These two hold the operating posts P014 and P025. They are named by number, not derived
        // from the category, so another holder of an operating post must be added here to be
        // recorded as 工勤人员.
        const bool worker = qstrcmp(s.no, "1018") == 0 || qstrcmp(s.no, "1023") == 0;
        rows.append({u(s.no), u(s.name), u("123456"), date(s.left), u(s.englishName), mainPostOf(s.no),
                     worker ? u("工勤人员") : u("管理人员"), QVariant(), u(s.no)});
    }
    insertRows(db, QStringLiteral("员工档案"),
               {QStringLiteral("工号"), QStringLiteral("姓名"), QStringLiteral("帐号密码"), QStringLiteral("离职日期"),
                QStringLiteral("英文名"), QStringLiteral("岗位编号"), QStringLiteral("员工类别"),
                QStringLiteral("临时工号"), QStringLiteral("正式工号")},
               rows);

    rows.clear();
    // Every post goes in, ended and vacant ones too; a vacant post has a NULL 工号.
    for (const Post &p : kPosts)
        rows.append({u(p.code), u(p.name), u(p.dept), text(p.holder), u(p.category), p.head, date(p.start),
                     date(p.end), text(p.endReason), u(p.duties)});
    insertRows(db, QStringLiteral("岗位信息new"),
               {QStringLiteral("岗位代号"), QStringLiteral("岗位名称"), QStringLiteral("职能部门代号"),
                QStringLiteral("工号"), QStringLiteral("岗位类别代号"), QStringLiteral("部门主管"),
                QStringLiteral("起始日期"), QStringLiteral("终止日期"), QStringLiteral("终止原因"),
                QStringLiteral("主要职责")},
               rows);

    // Current holders in their main posts (from the post's start, or 2012),
    // then the history and the part-time posts.
    rows.clear();
    for (const Post &p : kPosts) {
        // Posts skipped here get an assignment only through kExtraAssignments. P030 would
        // otherwise appear as a second main post of 1004 from 2019-03-01; the extra row records it
        // as part-time from 2021-07-01. The vacant P036 and the closed P017 have no assignment
        // row.
        if (!p.holder || p.end || isPartTimePost(p))
            continue;
        // The open end and the 1 make this the current main assignment: P021 gives 1004 from
        // 2012-01-01. It agrees with the post number mainPostOf puts into the staff record, except
        // for operating staff, who have an assignment but no post number there.
        rows.append({u(p.code), u(p.holder), date(p.start), QVariant(), 1});
    }
    for (const Assign &a : kExtraAssignments)
        rows.append({u(a.post), u(a.employee), date(a.start), date(a.end), a.main});
    insertRows(db, QStringLiteral("岗位员工new"),
               {QStringLiteral("岗位代号"), QStringLiteral("员工代号"), QStringLiteral("入岗日期"),
                QStringLiteral("离岗日期"), QStringLiteral("主要岗位")},
               rows);
}

// Writes the groups, the forms each may use, and which post belongs to which group. Rights hang on
// posts, not on people: a person has them through the posts held.
void fillPermissions(const db::Db &db)
{
    QList<QVariantList> rows;
    for (const Group &g : groups())
        rows.append({u(g.id), u(g.name), g.fileLevel});
    // GROUP is a reserved word in SQL, so the quotes are part of the table name passed on.
    insertRows(db, QStringLiteral("\"Group\""),
               {QStringLiteral("GroupID"), QStringLiteral("GroupName"), QStringLiteral("FileLevel")}, rows);
    rows.clear();
    for (const Group &g : groups())
        for (const Right &r : g.rights)
            rows.append({u(g.id), u(r.form), r.popedom});
    insertRows(db, QStringLiteral("GroupPrivilege"),
               {QStringLiteral("GroupID"), QStringLiteral("FormName"), QStringLiteral("Popedom")}, rows);

    rows.clear();
    for (const Post &p : kPosts) {
        // An ended post keeps no permissions, so P026 gets none while its successor P027 does.
        if (p.end)
            continue;
        // One row per post and group, with 1 for granted. groupsOf gives P006 only group 01, so
        // the withdrawn row for group 06 added below does not collide with a granted one.
        for (const QString &g : groupsOf(p))
            rows.append({g, u(p.code), 1});
    }
    // The system-settings group once given to 行政专员, since withdrawn.
    rows.append({u("06"), u("P006"), 0});
    insertRows(db, QStringLiteral("岗位权限设置"),
               {QStringLiteral("组代号"), QStringLiteral("岗位代号"), QStringLiteral("授权")}, rows);

    // The non-daily departments (审计监察室) are seen by the general manager
    // and the head of audit; the office head's right has ended.
    insertRows(db, QStringLiteral("非日常部门权限"),
               {QStringLiteral("工号"), QStringLiteral("权限"), QStringLiteral("终止日期")},
               {{u("1001"), 1, QVariant()}, {u("1009"), 1, QVariant()}, {u("1003"), 1, date("2023-12-31")}});

    // The finance manager's claim approvals go to the finance supervisor
    // from a week ago for three months; an expired delegation of documents
    // from the operations manager to the office head.
    const QDate today = platform::today();
    // The day is read once, so both ends of the running delegation are counted from the same date:
    // on 10 March it runs from 3 March to 10 June. The document delegation has fixed dates and so
    // stays expired whenever the demo is made. The columns hold date and time, hence startOfDay().
    insertRows(db, QStringLiteral("权限委托设置"),
               {QStringLiteral("岗位"), QStringLiteral("受委托岗位"), QStringLiteral("委托类型"),
                QStringLiteral("委托开始日期"), QStringLiteral("委托结束日期")},
               {{u("P008"), u("P009"), common::delegation::ExpenseApproval, today.addDays(-7).startOfDay(), today.addMonths(3).startOfDay()},
                {u("P021"), u("P003"), common::delegation::Documents, QDateTime(QDate(2024, 1, 15), QTime(8, 30)),
                 QDate(2024, 1, 29).startOfDay()}});
}

} // namespace

// The organisation comes first because the areas quote its posts and staff. Nothing is caught
// here: an exception from any area leaves the rest unwritten, and it is the caller's transaction
// that undoes the rows already there.
void FillDemoData(const db::Db &db)
{
    fillOrganisation(db);
    fillPermissions(db);

    // ---- Each area's demo rows ------------------------------------------------
    // Areas add one call here to their own Fill…DemoData(db), in the order of
    // CreateFullSchema. They may rely on the organisation above: the demo
    // logins and posts of demo.h, departments 10/1001…1008/100801…100804,
    // posts P001…P036, staff 1001…1030.
    expenses::FillDemoExpenses(db);
    expenses::FillAttachmentVoucherDemo(db);
    expenses::approval::FillApprovalDemo(db);
    expenses::vouchers::FillPaymentApplicationDemo(db);
    expenses::attachments::FillTextRasterDemo(db);
    signreports::FillSystemSettingsDemo(db);
    signreports::FillSignReportDemo(db);
    signreports::FillFeeStatisticsDemo(db);
    signreports::approval::FillApprovalDemo(db);
    signreports::parking::FillParkingDemo(db);
    expenses::allocation::FillDemoAllocation(db);
    documents::FillDemoDocuments(db);
    documents::archive::FillArchiveDemo(db);
    budgets::FillDemoBudgets(db);
    files::FillCompanyFileDemo(db);
    worklogs::FillWorkLogDemo(db);
    approvals::FillApprovalsDemo(db);
    attendance::FillAttendanceDemo(db);
    contracts::FillContractDemo(db);
    contracts::payments::FillPaymentDemo(db);
    evaluation::FillEvaluationDemo(db);
    evaluation::objective::FillObjectiveDemo(db);
    evaluation::results::FillResultsDemo(db);
    evaluation::rounds::FillRoundDemo(db);
    printing::FillPrintFormatDemo(db);
    signreports::legacy::FillLegacySignReportDemo(db);
    signreports::FillLegacyStatisticsDemo(db);

    // ---- end of the areas' demo rows ------------------------------------------
}

namespace {
// A database that already holds data: nothing of the demo is written.
struct HoldsData {
    // The name as the catalogue gives it, unquoted, for the message. The struct is thrown to leave
    // the transaction by an exception, and as it is no std::exception it needs a catch clause of
    // its own.
    QString table;
};
} // namespace

// Checks for emptiness, makes the schema if needed and writes the data inside one transaction, so
// no other step comes between the check and the writing. *madeTables is left untouched on failure.
bool FillEmptyDatabaseWithDemo(const db::Db &db, QString *error, bool *madeTables)
{
    // Always returns false, so that a catch clause can report and leave in one statement; error
    // may be null.
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    try {
        // The demo's areas date their rows by the program's clock: while they
        // write, it runs with the server's.
        const qint64 offset = QDateTime::currentDateTime().secsTo(common::ServerDateTime(db));
        platform::setClock([offset] { return QDateTime::currentDateTime().addSecs(offset); });
        // Restores the clock through its destructor, so it happens on return and on an exception
        // alike; without it the whole program would go on with the shifted time.
        struct RestoreClock {
            ~RestoreClock() { platform::setClock({}); }
        } restore;
        // Set inside the transaction but declared outside, because the caller is told only after
        // the transaction has succeeded.
        bool made = false;
        db.transaction([&] {
            // Two workstations setting up one server at once: the second
            // waits here (however long the first takes) and then finds the
            // first one's data. SQLite's writers already queue at BEGIN.
            if (db.engine() == db::Engine::PostgreSQL) {
                // Has to come before the lock request, which is the statement that may wait for a
                // long time.
                db.waitForLocksWithoutLimit();
                // The lock belongs to the transaction and is released when that commits or rolls
                // back, so no unlock is needed. It works only between callers using the same key,
                // and it must be taken before the tables are examined.
                db.queryOne(QStringLiteral("SELECT pg_advisory_xact_lock(7406119532)"));
            }
            // Every table the database has, named by its own catalogue; one
            // row in any of them and nothing is written.
            const QSqlDatabase h = db.handle();
            // QSql::Tables leaves out views and system tables, whose rows would say nothing about
            // whether the database is in use.
            for (const QString &table : h.tables(QSql::Tables)) {
                // Some names cannot stand in SQL unquoted, "Group" for one.
                const QString name = h.driver()->escapeIdentifier(table, QSqlDriver::TableName);
                // LIMIT 1 makes a large table as cheap to test as a small one. A table the user
                // may not read fails here with a db::Error, which SetUpFailureText puts into words
                // below.
                if (db.queryOne(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(name)))
                    throw HoldsData{table};
            }
            // This one table stands for the whole schema: if it exists, CreateFullSchema is not
            // run.
            made = !common::tableExists(db, QStringLiteral("员工档案"));
            if (made)
                CreateFullSchema(db);
            else
                GrantQueryRole(db);
            FillDemoData(db);
        });
        if (madeTables)
            *madeTables = made;
        return true;
    } catch (const HoldsData &held) {
        return fail(QStringLiteral("数据库中已有数据（表“%1”），演示数据没有写入。").arg(held.table));
    } catch (const db::Error &e) {
        // The transaction has been left by now, which matters because SetUpFailureText sends
        // queries of its own, and PostgreSQL refuses those inside a failed transaction.
        return fail(SetUpFailureText(db, e));
    } catch (const std::exception &e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
}

QString DatabasePlace(const db::Db &db)
{
    const QSqlDatabase h = db.handle();
    if (db.engine() == db::Engine::SQLite)
        return QStringLiteral("数据库文件“%1”").arg(h.databaseName());
    // The port is added only when one is set: host srv with port 5433 gives "srv:5433", without a
    // port just "srv".
    const QString server = h.port() > 0 ? h.hostName() + QLatin1Char(':') + QString::number(h.port()) : h.hostName();
    return QStringLiteral("服务器 %1 的数据库“%2”").arg(server, h.databaseName());
}

// Ends without a full stop because ServerDemoDoneText continues the sentence with a comma.
QString ProgramTablesThereText(const db::Db &db)
{
    return QStringLiteral("%1中已有本程序的数据表，没有建立或改变任何数据表").arg(DatabasePlace(db));
}

// madeTables is the value FillEmptyDatabaseWithDemo puts into *madeTables.
QString ServerDemoDoneText(const db::Db &db, bool madeTables)
{
    if (madeTables)
        return QStringLiteral("已在%1中建立全部数据表并写入演示数据。").arg(DatabasePlace(db));
    return ProgramTablesThereText(db) + QStringLiteral("，已写入演示数据。");
}

// Looks for the cause in order: first rights on existing tables, then the right to create tables
// in the schema, and last the server's own message.
QString SetUpFailureText(const db::Db &db, const db::Error &e)
{
    // 42501 is PostgreSQL's code for insufficient privilege; any other error, and any error on
    // SQLite, is passed on in the engine's words.
    if (db.engine() != db::Engine::PostgreSQL || e.number() != QLatin1String("42501"))
        return e.description();
    const QSqlDatabase h = db.handle();
    try {
        // Tried before the schema right, since owning the database gives no access to tables that
        // belong to someone else. This call may throw, and the handler below swallows that, so
        // that the first error is reported and not the one met while explaining it.
        if (const QString denied = UnwritableTablesText(db); !denied.isEmpty())
            return denied;
        // No right to create tables in the schema: since version 15 the
        // rule for everyone but the database's owner.
        if (!db.scalar(QStringLiteral("SELECT has_schema_privilege(current_schema(), 'CREATE')")).toBool())
            return QStringLiteral("数据库用户“%1”无权在数据库“%2”中建表：设置文件（[DBConfig] UID）中的用户必须是这个数据库的所有者"
                                  "（CREATE DATABASE %2 OWNER %1），没有写入任何数据。")
                .arg(h.userName(), h.databaseName());
    } catch (const db::Error &) {
        // The server gives no answer now: its own words below.
    }
    // Reached when the catalogue shows no missing right, or could not be asked.
    return e.description();
}

QString UnwritableTablesText(const db::Db &db)
{
    // SQLite has no users or table rights, so there is nothing to report.
    if (db.engine() != db::Engine::PostgreSQL)
        return QString();
    // The query below looks at ordinary and partitioned tables in the schemas of the search path,
    // without the implicit system ones. A table counts as denied if any one of the four rights is
    // missing, so one that may be read but not written is listed.
    const QSqlDatabase h = db.handle();
    {
        // Tables already there that the role may not read or write: the
        // cause is their rights, whoever owns the database.
        const db::Rows denied = db.query(QStringLiteral(
            "SELECT c.relname AS name FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
            " WHERE n.nspname = ANY (current_schemas(false)) AND c.relkind IN ('r', 'p')"
            " AND NOT (has_table_privilege(c.oid, 'SELECT') AND has_table_privilege(c.oid, 'INSERT')"
            " AND has_table_privilege(c.oid, 'UPDATE') AND has_table_privilege(c.oid, 'DELETE'))"
            " ORDER BY c.relname"));
        // Rows come sorted by name, so the message is stable: with tables A, B and C denied it
        // names A and the number 3.
        if (!denied.isEmpty())
            return QStringLiteral("数据库用户“%1”无权读写数据库“%2”中已有的表“%3”（共%4张表无权读写），没有写入任何数据："
                                  "请由这些表的所有者授予该用户权限，或在设置文件（[DBConfig] UID）中改用有权的用户。")
                .arg(h.userName(), h.databaseName(), denied.first().str(QStringLiteral("name")))
                .arg(denied.size());
    }
    return QString();
}

// If the connection fails, *madeTables is left as it was and no database is touched.
bool CreateDemoInConfiguredDatabase(QString *error, bool *madeTables)
{
    if (!common::LoadSettingsAndConnect()) {
        if (error)
            *error = QStringLiteral("数据库连接失败，演示数据没有写入。");
        return false;
    }
    // db::main() is used only now, after the settings' connection has been made.
    return FillEmptyDatabaseWithDemo(db::main(), error, madeTables);
}

// Works on a connection of its own, apart from the program's main one, and leaves either a
// complete file or none.
bool CreateDemoDatabase(const QString &sqliteFile, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (sqliteFile.trimmed().isEmpty())
        return fail(QStringLiteral("未指定数据库文件。"));
    // This check also protects the clean-up at the end: a failed run deletes the file at this
    // path, so it must not be one that was there before.
    if (QFileInfo::exists(sqliteFile))
        return fail(QStringLiteral("数据库文件“%1”已存在。").arg(sqliteFile));

    // Numbers the connections demo_create_0, demo_create_1 and so on, because Qt replaces an
    // existing connection when a name is used twice. The counter is atomic so that calls in
    // different threads get different names.
    static QAtomicInt serial;
    const QString conn = QStringLiteral("demo_create_%1").arg(serial.fetchAndAddRelaxed(1));
    bool ok = false;
    // Both outlive the connection's block. failure makes the call fail; notice is a message
    // PrepareSession may leave, shown only if the file was made.
    QString failure, notice;
    {
        // The inner block ends the life of h and d before removeDatabase is called; Qt requires
        // that no copy of the connection is still in use then.
        QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        h.setDatabaseName(sqliteFile);
        // Set up as the program's own connection: the new file is in WAL
        // mode from its first page.
        if (!h.open() || !common::PrepareSession(h, &notice).isEmpty()) {
            // SQLite says only that it could not open the file.
            failure = QStringLiteral("不能建立数据库文件“%1”（请检查文件夹的写入权限和磁盘空间），没有建立演示数据库。")
                          .arg(QDir::toNativeSeparators(sqliteFile));
        } else {
            const db::Db d(conn);
            try {
                // Schema and data share one transaction, so an exception from either skips the
                // line that sets ok.
                d.transaction([&] {
                    CreateFullSchema(d);
                    FillDemoData(d);
                });
                ok = true;
            } catch (const db::Error &e) {
                failure = e.description();
            } catch (const std::exception &e) {
                failure = QString::fromLocal8Bit(e.what());
            }
            // Reached after success and after a caught failure alike. Closing the last connection
            // lets SQLite fold its write-ahead log back into the file, and an open file could not
            // be deleted on Windows.
            h.close();
        }
    }
    // Also closes a connection that was opened but that PrepareSession rejected, so it must come
    // before the file is removed.
    QSqlDatabase::removeDatabase(conn);
    if (ok) {
        if (!notice.isEmpty())
            ui::MsgBox(notice, ui::vbInformation, QStringLiteral("信息文本"));
        return true;
    }
    // If the file was never created, this does nothing and its result is ignored.
    QFile::remove(sqliteFile);
    // The general text stands in when the error came without a description, so the caller does not
    // get an empty reason.
    return fail(failure.isEmpty() ? QStringLiteral("无法创建数据库文件。") : failure);
}

} // namespace app

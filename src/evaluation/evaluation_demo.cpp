/*
 * Inserts a demo data set that starts with lookup rows and objective-data items and goes on to
 * five evaluation schemes. FillEvaluationDemo drives it: addScheme returns the new 标识ID, and that
 * key ties the rows from addItems, addBands and addEvaluees to their scheme. The scorer demo is
 * filled last, once the schemes and items exist. Codes and scheme numbers are fixed and covered by
 * primary keys or a unique index, so a second run on the same tables stops with a database error.
 */
#include "evaluation_demo.h"

#include "scheme_setup.h"
#include "scorers/scorer_demo.h"

#include "common/db.h"
#include "platform/clock.h"

#include <QDate>
#include <tuple>

namespace evaluation {

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

const QString Owner = QStringLiteral("1003");

// Department 1001 and post P003 are fixed in the SQL, so the demo schemes share one responsible
// post. An empty QVariant for categories or voided means no value; a scheme without 终止日期 counts as
// active.
qint64 addScheme(const db::Db &db, const char *number, const char *name, const QString &type, const QVariant &categories,
                 const char *cycle, const QDateTime &start, const QVariant &voided)
{
    return db.insert(QStringLiteral("INSERT INTO 考评体系标识 (体系编号, 体系名称, 类型, 被考核岗位类别代号, 启用日期, 终止日期,"
                                    " 考评负责部门代号, 考评岗位代号, 考评周期要求, 备注, czydh, Updatedate)"
                                    " VALUES (?, ?, ?, ?, ?, ?, '1001', 'P003', ?, NULL, ?, ?)"),
                     {u(number), u(name), type, categories, start, voided, u(cycle), Owner, platform::now()},
                     QStringLiteral("标识ID"));
}

// dataCode is read only for objective items. fullMarks is text because its form follows the mode:
// a grade word such as 优 for Grade, a number such as 100 for the others.
struct DemoItem {
    const char *number, *name;
    bool objective;
    const char *dataCode;
    const char *description;
    double weight;
    ScoringMode mode;
    const char *fullMarks;
    bool summary;
};

// Grade words and their scores, or value ranges [from, below) and scores.
const QList<std::pair<const char *, double>> Grades = {{"优", 100}, {"良", 85}, {"中", 70}, {"差", 50}};
// The ranges adjoin without a gap from 0 up to 101. The top bound is 101 because "below" is
// exclusive: a value of 100 has to fall in the first range and score 100, while 94.9 falls in the
// second and scores 80.
const QList<std::tuple<double, double, double>> Ranges = {{95, 101, 100}, {85, 95, 80}, {0, 85, 50}};

// Stores the items and, depending on the mode, their standards. The weights passed for each scheme
// add up to 100, for example 40 + 30 + 30 for BM-01; keep that sum when changing an item.
void addItems(const db::Db &db, qint64 scheme, const QList<DemoItem> &items)
{
    const QDateTime now = platform::now();
    for (const DemoItem &i : items) {
        // Two flags encode three modes: Direct sets 直接打分, Grade sets 等级分值, and ValueRange leaves
        // both at 0.
        const qint64 id = db.insert(
            QStringLiteral("INSERT INTO 考评项目 (标识ID, 项目编号, 项目名称, 数据类型, 数据名称代号, 标准描述, 权重, 备注,"
                           " 直接打分, 等级分值, 满分值, 有小结, czydh, Updatedate) VALUES (?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?)"),
            {scheme, u(i.number), u(i.name), i.objective ? ObjectiveData : SubjectiveData,
             i.objective ? u(i.dataCode) : NoObjectiveData, u(i.description), i.weight, i.mode == ScoringMode::Direct ? 1 : 0,
             i.mode == ScoringMode::Grade ? 1 : 0, u(i.fullMarks), i.summary ? 1 : 0, Owner, now},
            QStringLiteral("项目ID"));
        // The order number restarts at 1 for each item. A Direct item gets no standard rows, as
        // neither branch below applies.
        int seq = 0;
        if (i.mode == ScoringMode::Grade)
            for (const auto &[grade, score] : Grades)
                db.exec(QStringLiteral("INSERT INTO 项目考评标准 (项目ID, 序, 等级, 分值, 备注, czydh, Updatedate) VALUES (?, ?, ?, ?, '', ?, ?)"),
                        {id, ++seq, u(grade), score, Owner, now});
        // Range rows fill the two bounds and leave 等级 unset; the grade rows above do the reverse.
        if (i.mode == ScoringMode::ValueRange)
            for (const auto &[from, below, score] : Ranges)
                db.exec(QStringLiteral("INSERT INTO 项目考评标准 (项目ID, 序, 大于等于, 小于, 分值, 备注, czydh, Updatedate)"
                                       " VALUES (?, ?, ?, ?, ?, '', ?, ?)"),
                        {id, ++seq, from, below, score, Owner, now});
    }
}

// The bands are half-open like the value ranges: a result of 80 is 良好, 79.5 is 合格, and the top
// bound 101 lets a full 100 count as 优秀.
void addBands(const db::Db &db, qint64 scheme)
{
    int order = 0;
    for (const auto &[grade, from, below] : QList<std::tuple<const char *, int, int>>{
             {"优秀", 90, 101}, {"良好", 80, 90}, {"合格", 60, 80}, {"不合格", 0, 60}})
        db.exec(QStringLiteral("INSERT INTO 考评结果评判标准 (体系标识ID, 排序, 等级, 大于等于, 小于, 备注, czydh, Updatedate)"
                               " VALUES (?, ?, ?, ?, ?, '', ?, ?)"),
                {scheme, ++order, u(grade), from, below, Owner, platform::now()});
}

// The name is a QVariant so that a contract evaluee can be stored without a counterparty. 终止日期 is
// not set, which makes the evaluees live.
void addEvaluees(const db::Db &db, qint64 scheme, const QList<std::pair<QString, QVariant>> &evaluees)
{
    const QDateTime today = platform::today().startOfDay();
    for (const auto &[code, name] : evaluees)
        db.exec(QStringLiteral("INSERT INTO 考评对象设置 (体系ID, 对象编号, 对象名称, 开始日期) VALUES (?, ?, ?, ?)"),
                {scheme, code, name, today});
}

} // namespace

void FillEvaluationDemo(const db::Db &db)
{
    // Staff categories: 员工档案.员工类别 holds the name.
    for (const auto &[code, name] : QList<std::pair<const char *, const char *>>{{"01", "管理人员"}, {"02", "工勤人员"}}) {
        db.exec(QStringLiteral("INSERT INTO 员工类别 (类别码, 类别名称) VALUES (?, ?)"), {u(code), u(name)});
        // Both tables need the same codes: the set-up offers categories from this one, then looks
        // the chosen code up in 员工类别 to get the name that staff records hold.
        db.exec(QStringLiteral("INSERT INTO 员工工号编码规则名称 (类别码, 编码类别名称) VALUES (?, ?)"), {u(code), u(name)});
    }
    for (const auto &[code, name] : QList<std::pair<const char *, const char *>>{{"01", "设备维保类"}, {"02", "绿化保洁类"}})
        db.exec(QStringLiteral("INSERT INTO 供方类别 (供方类别编号, 类别名称) VALUES (?, ?)"), {u(code), u(name)});

    int serial = 0;
    for (const auto &[name, kind] : QList<std::pair<const char *, const char *>>{
             {"投诉处理及时率", "部门"}, {"费用预算执行率", "部门"}, {"出勤率", "岗位"}, {"工单完成数", "岗位"},
             {"维修响应及时率", "供方"}, {"服务合格率", "供方"}, {"付款准时率", "合同"}, {"履约节点完成率", "合同"}}) {
        ++serial;
        // The serial is padded to six digits, so the third entry, 出勤率, becomes K-000003. The
        // scheme items below spell these codes out as text, so reordering the list would make them
        // point at other data.
        db.exec(QStringLiteral("INSERT INTO KG客观数据设置 (K编号, K名称, 对象类别, 流水号, 默认值, 数据格式, 采集部门, 共用数据)"
                               " VALUES (?, ?, ?, ?, '0', '0.00', '1001 总经理办公室', 0)"),
                {QStringLiteral("K-%1").arg(serial, 6, 10, QLatin1Char('0')), u(name), u(kind), serial});
    }

    // Midnight on 1 January of the current year, which keeps the active schemes already started
    // whenever the demo is filled.
    const QDateTime start(QDate(platform::today().year(), 1, 1), QTime(0, 0));

    // Department scheme: the service centres.
    const qint64 dept = addScheme(db, "BM-01", "服务中心年度综合考核", DeptSchemeType, {}, "每年12月考核一次", start, {});
    addItems(db, dept, {{"01", "业主满意度", false, "", "按季度回访结果评定：\r\n优：满意率95%以上\r\n良：满意率85%以上", 40,
                         ScoringMode::Grade, "优", true},
                        {"02", "投诉处理及时率", true, "K-000001 投诉处理及时率", "投诉在24小时内处理完毕的比例", 30,
                         ScoringMode::ValueRange, "100", false},
                        {"03", "安全生产", false, "", "全年无安全责任事故得满分，每发生一起扣5分", 30, ScoringMode::Direct, "10",
                         false}});
    addBands(db, dept);
    addEvaluees(db, dept, {{u("100801"), u("翠湖苑服务中心")}, {u("100802"), u("金桂园服务中心")},
                           {u("100803"), u("丽景湾服务中心")}, {u("100804"), u("阳光商务大厦服务中心")}});

    // Post scheme: the managers of the office and administration.
    const qint64 post = addScheme(db, "GW-01", "管理岗位季度考核", PostSchemeType, u("01"), "每季度末考核", start, {});
    addItems(db, post, {{"01", "工作态度", false, "", "主动性、责任心与协作精神", 30, ScoringMode::Grade, "优", true},
                        {"02", "出勤率", true, "K-000003 出勤率", "按考勤记录计算", 30, ScoringMode::ValueRange, "100", false},
                        {"03", "工作任务完成情况", false, "", "按季度工作计划逐项评分", 40, ScoringMode::Direct, "100", true}});
    addBands(db, post);
    // The post evaluee list uses inner joins, so these codes show up there only if 岗位信息new has the
    // posts and their departments exist.
    addEvaluees(db, post, {{u("P004"), u("秘书")}, {u("P006"), u("行政专员")}, {u("P007"), u("人事专员")}});

    // Supplier scheme.
    const qint64 supplier = addScheme(db, "GF-01", "合格供方年度测评", SupplierSchemeType, {}, "每年评审一次", start, {});
    addItems(db, supplier, {{"01", "服务质量", false, "", "服务过程与结果的质量", 50, ScoringMode::Grade, "优", false},
                            {"02", "维修响应及时率", true, "K-000005 维修响应及时率", "报修后2小时内到场的比例", 50,
                             ScoringMode::ValueRange, "100", false}});
    addBands(db, supplier);
    // The supplier evaluee list joins 供方信息 and 供方类别, so these two appear there only when the
    // suppliers exist with a known category.
    addEvaluees(db, supplier, {{u("GF001"), u("迅达电梯服务有限公司")}, {u("GF002"), u("绿源园林工程公司")}});

    // Contract scheme: one type with a counterparty, one for all of a type.
    const qint64 contract = addScheme(db, "HT-01", "合同履约情况考评", ContractSchemeType, {}, "合同期满前考评", start, {});
    addItems(db, contract, {{"01", "履约节点完成率", true, "K-000008 履约节点完成率", "按合同履行计划检查", 60,
                             ScoringMode::ValueRange, "100", false},
                            {"02", "配合程度", false, "", "对方单位的配合与沟通", 40, ScoringMode::Grade, "优", false}});
    addBands(db, contract);
    // Here the evaluee code is a contract type, written as code, space and name. The second row
    // passes a typed null as the counterparty, which is stored apart from an empty text.
    addEvaluees(db, contract, {{u("02 工程维修合同"), u("迅达电梯服务有限公司")},
                               {u("05 信息服务合同"), QVariant(QMetaType(QMetaType::QString))}});

    // A voided scheme: the results still read it for the days before its void.
    const qint64 old = addScheme(db, "BM-00", "服务中心考核（旧）", DeptSchemeType, {}, "", start.addYears(-2),
                                 start.addMonths(-1));
    // With a start of 1 January 2024, this scheme would run from 1 January 2022 to 1 December
    // 2023. It has one item and no grade bands.
    addItems(db, old, {{"01", "综合评价", false, "", "综合评价", 100, ScoringMode::Direct, "100", false}});
    addEvaluees(db, old, {{u("100801"), u("翠湖苑服务中心")}});

    // Who scores the active schemes' subjective items.
    scorers::FillScorerDemo(db);
}

} // namespace evaluation

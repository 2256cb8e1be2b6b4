/*
 * Writes sample rows into the budget tables through small insert helpers, with FillDemoBudgets
 * deciding the order. Schemes go in first because their generated IDs key the account lists and
 * path rows, while plans refer to a scheme by its code. A plan or sheet is inserted as under
 * approval, then gets its routing steps, and a decided one is closed by a separate UPDATE. Most
 * dates are offsets from one reading of platform::now(), so the rows stay recent whenever the demo
 * is filled. It suits one run per database, since the scheme codes fall under a unique index.
 */
#include "budget_demo.h"

#include "plan_records.h"

#include "common/schema.h"
#include "platform/clock.h"

namespace budgets {

namespace {

// Wraps the amount as Money inside a QVariant, so that literals can stay plain doubles and still
// be bound as a Money parameter.
QVariant yuan(double v) { return QVariant::fromValue(Money::fromDouble(v)); }

// perMonth is repeated for all twelve months. A null formula or remark is stored as SQL NULL, not
// as an empty text.
struct Line {
    const char *account;
    double perMonth;
    const char *formula;
    const char *remark;
};

// Inserts the plan header, with its state fixed to 审核中, and then its lines. Leaving out step binds
// a null QVariant, so 审批环节序号 is NULL, as for the plan approved in parallel. The approval rows are
// not written here; callers add them with step().
void plan(const db::Db &db, const QString &no, const char *dept, int year, const char *scheme, const QList<Line> &lines,
          const QVariant &step = QVariant())
{
    db.exec(QStringLiteral("INSERT INTO 预算计划 (计划编号, 部门代号, 年度, 预算体系编号, 审核状态, 审批环节序号) VALUES (?, ?, ?, ?, '审核中', ?)"),
            {no, QString::fromUtf8(dept), QString::number(year), QString::fromUtf8(scheme), step});
    int order = 0;
    for (const Line &l : lines) {
        // The order of these values must follow the column list below: five leading values, twelve
        // months, then formula and remark, 19 in all. Numbering starts at 1 because order is
        // raised before use. The year total is derived from the month, so 2000 a month gives
        // 24000.
        db::Params values{no, ++order, QString::fromUtf8(l.account), QStringLiteral("支出预算"), yuan(l.perMonth * 12)};
        for (int m = 0; m < 12; ++m)
            values << yuan(l.perMonth);
        // The formula is stored as text and not evaluated; the amounts come from perMonth alone.
        // For 660202 the text [660201]*0.75 agrees with the given figure, as 8000 * 0.75 = 6000.
        values << (l.formula ? QVariant(QString::fromUtf8(l.formula)) : QVariant())
               << (l.remark ? QVariant(QString::fromUtf8(l.remark)) : QVariant());
        // Column names cannot be bound as parameters, so the month names are put into the text
        // through %1. MonthColumns() has to yield twelve names, or the columns and placeholders no
        // longer match.
        db.exec(QStringLiteral("INSERT INTO 预算详细 (计划编号, 序, 科目代码, 数据来源, 年度预算总额, %1, 公式, 备注)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                    .arg(MonthColumns().join(QStringLiteral(", "))),
                values);
    }
}

// Without a decided time the step is pending: 审核日期 is NULL and 是否通过 is 0, even though agreed
// defaults to true. A refusal also stores 0, so only the date tells it from a pending step.
void step(const db::Db &db, const QString &plan, int no, const char *dept, const char *post, const QDateTime &decided = {},
          bool agreed = true, const char *opinion = nullptr)
{
    db.exec(QStringLiteral("INSERT INTO 预算计划审批 (计划编码, 环节序号, 部门代号, 岗位代号, 审批记录, 是否通过, 审核日期)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {plan, no, QString::fromUtf8(dept), QString::fromUtf8(post), opinion ? QVariant(QString::fromUtf8(opinion)) : QVariant(),
             agreed && decided.isValid() ? 1 : 0, decided.isValid() ? QVariant(decided) : QVariant()});
}

struct SheetLine {
    const char *account, *name, *month;
    double original, balance, proposed;
    bool expense;
};

// Inserts a sheet under approval with its lines and returns the new ID, which sheetStep() needs.
// lines must not be empty, because the header takes its account and month from the first one. A
// null path is stored as NULL, meaning the sheet has no approval path.
qint64 sheet(const db::Db &db, const QString &no, const QString &planNo, const char *dept, const char *type, const char *reason,
             const char *writer, const QDate &submitted, const char *path, const QList<SheetLine> &lines)
{
    double spend = 0, income = 0;
    // The expense flag picks which total receives the signed change. For sheet 002 the spending is
    // 6000 - 500 = 5500 and the income 6000, so the profit becomes 860000 + 6000 - 5500 = 860500
    // and its change 500.
    for (const SheetLine &l : lines)
        (l.expense ? spend : income) += l.proposed - l.original;
    const qint64 id = db.insert(QStringLiteral("INSERT INTO 预算调整审批单 (调整单编号, 状态, 预算计划编号, 部门代号, 类型, 事由, 拟调整科目代号,"
                                               " 拟调整月份, 制单人, 提交审批日期, 追加支出金额, 追加收入金额, 年度利润, 年度利润变动额,"
                                               " 审批路径编号, 是否通过) VALUES (?, '审批中', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                                {no, planNo, QString::fromUtf8(dept), QString::fromUtf8(type), QString::fromUtf8(reason),
                                 QString::fromUtf8(lines.first().account), QString::fromUtf8(lines.first().month),
                                 QString::fromUtf8(writer), submitted, yuan(spend), yuan(income), yuan(860000 + income - spend),
                                 yuan(income - spend), path ? QVariant(QString::fromUtf8(path)) : QVariant()});
    for (const SheetLine &l : lines) {
        // The change lands in the spending or the income column and the other gets 0, not NULL. A
        // cut stays negative: 7500 - 8000 = -500. Lines carry both the sheet's ID and its number,
        // as SheetLines looks them up by number.
        const double change = l.proposed - l.original;
        db.exec(QStringLiteral("INSERT INTO 预算调整详细 (预算调整ID, 调整单编号, 科目代码, 科目名称, 月份, 原预算金额, 累计预算余额,"
                               " 拟调整预算额, 支出增减额, 收入增减额, 支出项) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {id, no, QString::fromUtf8(l.account), QString::fromUtf8(l.name), QString::fromUtf8(l.month), yuan(l.original),
                 yuan(l.balance), yuan(l.proposed), yuan(l.expense ? change : 0), yuan(l.expense ? 0 : change), l.expense ? 1 : 0});
    }
    return id;
}

// Follows the same pending rule as step(), but links to the sheet by ID. The approver's name is
// given for decided steps only; a pending one leaves 审批人 NULL, since its name is looked up from
// the post's present holder.
void sheetStep(const db::Db &db, qint64 sheetId, const char *path, int no, const char *dept, const char *post,
               const QDateTime &decided = {}, bool agreed = true, const char *opinion = nullptr, const char *approver = nullptr)
{
    db.exec(QStringLiteral("INSERT INTO 预算调整审批 (预算调整ID, 审批路径编号, 审批环节序号, 部门代号, 岗位代号, 审批记录, 是否通过, 审核日期, 审批人)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {sheetId, path ? QVariant(QString::fromUtf8(path)) : QVariant(), no, QString::fromUtf8(dept), QString::fromUtf8(post),
             opinion ? QVariant(QString::fromUtf8(opinion)) : QVariant(), agreed && decided.isValid() ? 1 : 0,
             decided.isValid() ? QVariant(decided) : QVariant(), approver ? QVariant(QString::fromUtf8(approver)) : QVariant()});
}

} // namespace

void FillDemoBudgets(const db::Db &db)
{
    const QDateTime now = platform::now();
    const int year = now.date().year();
    const QDateTime earlier = now.addDays(-20);
    const QString y = QString::number(year);

    // Schemes: step by step, parallel, and step by step under annual control.
    auto scheme = [&](const char *code, const char *category, int parallel, const char *control) {
        // 终止日期 is not set, so it stays NULL. The returned ID is used by the path rows.
        return db.insert(QStringLiteral("INSERT INTO 预算体系索引 (体系编号, 部门类别代号, 起始日期, 平行审批, 预算控制) VALUES (?, ?, ?, ?, ?)"),
                         {QString::fromUtf8(code), QString::fromUtf8(category), QDate(2020, 1, 1), parallel, QString::fromUtf8(control)});
    };
    const qint64 stepwise = scheme("TX-STEP", "02", 0, "月度控制");
    const qint64 parallel = scheme("TX-PAR", "02", 1, "月度控制");
    const qint64 annual = scheme("TX-YEAR", "02", 0, "年度控制");
    // The account lists of every scheme, the expense demo's ones included.
    const db::Rows schemes = db.query(QStringLiteral("SELECT ID FROM 预算体系索引"));
    // The accounts directly under 6601 and 6602 are copied once per scheme, so 财务科目 must already
    // be filled; otherwise the lists stay empty.
    for (const db::Row &s : schemes)
        db.exec(QStringLiteral("INSERT INTO 预算体系明细表 (体系ID, 明细科目代号, 科目名称)"
                               " SELECT ?, 科目代号, 科目名称 FROM 财务科目 WHERE 上级科目代号 IN ('6601', '6602')"),
                {s.toLong(QStringLiteral("ID"))});
    auto path = [&](qint64 id, int no, const char *dept, const char *post) {
        db.exec(QStringLiteral("INSERT INTO 预算审核路径设置 (体系ID, 环节序号, 部门编号, 岗位编号) VALUES (?, ?, ?, ?)"),
                {id, no, QString::fromUtf8(dept), QString::fromUtf8(post)});
    };
    // The rows go in as 10, 30, 20, so insertion order does not give the path's order; only 环节序号
    // does.
    path(stepwise, 10, "1008", "P021"); // 物业运营部经理 陈志强
    path(stepwise, 30, "10", "P001");   // 总经理
    path(stepwise, 20, "1003", "P008"); // 财务部经理
    // Steps of the parallel scheme share number 1, so none comes before another.
    path(parallel, 1, "1008", "P021");
    path(parallel, 1, "1003", "P008");
    path(parallel, 1, "10", "P001");
    path(annual, 10, "1008", "P021");
    path(annual, 20, "1003", "P008");

    // Plans waiting for 陈志强: step by step, in parallel, and under annual control.
    const QString ops = QStringLiteral("YS%1-1008").arg(y);
    // The final 10 is the plan's current step and matches both the first step of TX-STEP and the
    // pending row added next.
    plan(db, ops, "1008", year, "TX-STEP",
         {{"660101", 2000, nullptr, nullptr}, {"660102", 1500, nullptr, "含项目巡检差旅"}, {"660201", 8000, nullptr, nullptr},
          {"660202", 6000, "[660201]*0.75", "按维修费的75%测算"}},
         10);
    step(db, ops, 10, "1008", "P021");
    const QString works = QStringLiteral("YS%1-1004").arg(y);
    plan(db, works, "1004", year, "TX-PAR",
         {{"660101", 800, nullptr, nullptr}, {"660201", 15000, nullptr, "设备大修集中在二季度"}, {"660104", 300, nullptr, nullptr}});
    // One of the three parallel steps is already decided, which leaves the other two pending side
    // by side.
    step(db, works, 1, "1008", "P021");
    step(db, works, 1, "1003", "P008", earlier, true, "预算测算合理，同意。\n请注意控制二季度大修支出。");
    step(db, works, 1, "10", "P001");
    const QString quality = QStringLiteral("YS%1-1005").arg(y);
    plan(db, quality, "1005", year, "TX-YEAR",
         {{"660101", 600, nullptr, nullptr}, {"660102", 900, nullptr, "含体系认证外审"}, {"660103", 400, "[660101]*0.6", nullptr}},
         10);
    step(db, quality, 10, "1008", "P021");

    // Decided plans for the query: last year's, approved along the path.
    const QString old = QStringLiteral("YS%1-1008").arg(year - 1);
    plan(db, old, "1008", year - 1, "TX-STEP", {{"660101", 1800, nullptr, nullptr}, {"660201", 7000, nullptr, nullptr}}, 30);
    const QDateTime lastYear = now.addYears(-1);
    step(db, old, 10, "1008", "P021", lastYear, true, "同意");
    step(db, old, 20, "1003", "P008", lastYear, true, "同意");
    step(db, old, 30, "10", "P001", lastYear, true, "同意");
    // plan() can only write 审核中, so the approved state, flag and completion date are set
    // afterwards, once the three steps are in.
    db.exec(QStringLiteral("UPDATE 预算计划 SET 审核状态 = '审核通过', 审核通过 = 1, 审核完成日期 = ? WHERE 计划编号 = ?"), {lastYear, old});

    // Adjustment paths and sheets.
    for (const auto &[no, dept, post] : QList<std::tuple<int, const char *, const char *>>{
             {10, "1008", "P021"}, {20, "1003", "P008"}, {30, "10", "P001"}})
        db.exec(QStringLiteral("INSERT INTO 预算调整审批路径 (审批路径编号, 审批序号, 部门编号, 岗位编号) VALUES ('TZLJ-01', ?, ?, ?)"),
                {no, QString::fromUtf8(dept), QString::fromUtf8(post)});
    const QString centrePlan = QStringLiteral("YS%1-100801").arg(y);
    const qint64 pending = sheet(db, QStringLiteral("TZ%1-002").arg(y), centrePlan, "100801", "追加", "3号楼水泵更换及停车场收费增加",
                                 "唐明", now.date().addDays(-3), "TZLJ-01",
                                 {{"660201", "维修费", "五月", 12000, 4200, 18000, true},
                                  {"660202", "清洁绿化费", "五月", 8000, 3100, 7500, true},
                                  {"6001", "物业服务收入", "五月", 50000, 0, 56000, false}});
    // Only the first step is inserted. Agreeing to it makes DecideAdjustment create the next one
    // from the path, here number 20.
    sheetStep(db, pending, "TZLJ-01", 10, "1008", "P021");
    // 翠湖苑服务中心经理 delegates adjustment approval to 物业运营部经理.
    db.exec(QStringLiteral("INSERT INTO 权限委托设置 (岗位, 受委托岗位, 委托类型, 委托开始日期, 委托结束日期) VALUES ('P022', 'P021', '预算调整审批', ?, ?)"),
            {QDate(year, 1, 1), QDate(year + 1, 1, 1)});
    // With no path there is no next step to create, so a single agreement ends this sheet. Its
    // spending change is 6500 - 8000 = -1500, which raises the profit by 1500.
    const qint64 delegated = sheet(db, QStringLiteral("TZ%1-003").arg(y), centrePlan, "100801", "调减", "绿化外包合同降价",
                                   "唐明", now.date().addDays(-2), nullptr, {{"660202", "清洁绿化费", "六月", 8000, 8000, 6500, true}});
    // The step belongs to P022, so P021 sees it only through the delegation inserted above.
    sheetStep(db, delegated, nullptr, 1, "100801", "P022");
    // Decided sheets for the query.
    const qint64 done = db.scalar(QStringLiteral("SELECT ID FROM 预算调整审批单 WHERE 调整单编号 = ?"), {QStringLiteral("TZ%1-001").arg(y)}).toLongLong();
    if (done)
        sheetStep(db, done, nullptr, 1, "1002", "P005", QDateTime(QDate(year, 1, 1), QTime(10, 0)), true, "同意追加。", "刘强");
    const qint64 rejected = sheet(db, QStringLiteral("TZ%1-004").arg(y), centrePlan, "100801", "追加", "增加节日布置费用", "唐明",
                                  now.date().addDays(-30), "TZLJ-01", {{"660101", "办公费", "二月", 1500, 300, 3500, true}});
    // A valid date with agreed false makes this a refusal rather than a pending step.
    sheetStep(db, rejected, "TZLJ-01", 10, "1008", "P021", earlier, false, "节日布置已含在物业服务成本中，不同意追加。", "陈志强");
    // The sheet was inserted as 审批中, so its end is written here. 审批日期 keeps only the day of the
    // decision, at midnight.
    db.exec(QStringLiteral("UPDATE 预算调整审批单 SET 状态 = '未批准', 是否通过 = 0, 审批日期 = ? WHERE ID = ?"),
            {QDateTime(earlier.date(), QTime(0, 0)), rejected});

    // 陈志强's approval phrases, where the phrase table exists.
    if (common::tableExists(db, QStringLiteral("个性化设置")))
        for (const char *p : {"同意。", "请财务部复核后报总经理审批。", "预算依据不足，请补充测算说明。"})
            db.exec(QStringLiteral("INSERT INTO 个性化设置 (员工编号, 关联信息) VALUES ('1004', ?)"), {QString::fromUtf8(p)});
}

} // namespace budgets

/*
 * Fills the payroll tables with sample data showing approval at two stages: one sheet passed with
 * its decisions, two waiting at the first step. Rows go in by dependency: structures list items by
 * number, and addSheet writes a detail row per post holder, whose new key the item amounts then
 * refer to. Dates count back from the server's date, so the sheets stay recent. Existing rows are
 * not looked for, and 岗位信息new must be filled beforehand, as the employees come from it.
 */
#include "payroll_demo.h"

#include "common/dialect.h"
#include "common/money.h"

#include <QDate>

namespace approvals::payroll {

namespace {

// The three flags are 0 or 1 and are copied into 扣项, 应发项 and 参数项 of each amount row; an entry of
// kItems sets exactly one of them.
struct Item {
    const char *no, *name;
    int deduction, gross, parameter;
};

const Item kItems[] = {
    {"01", "基本工资", 0, 1, 0}, {"02", "岗位工资", 0, 1, 0}, {"03", "绩效奖金", 0, 1, 0},
    {"04", "加班费", 0, 1, 0},   {"05", "社保个人", 1, 0, 0}, {"06", "公积金个人", 1, 0, 0},
    {"07", "个人所得税", 1, 0, 0}, {"08", "出勤天数", 0, 0, 1},
};

// Items of the two structures, in column order.
const char *const kManagerItems[] = {"01", "02", "03", "05", "06", "07", "08"};
// Six items against the managers' seven, so a view with both structures is seven item columns
// wide. addSheet must write amounts for the same numbers as these lists.
const char *const kStaffItems[] = {"01", "02", "04", "05", "07", "08"};

} // namespace

void FillPayrollDemo(const db::Db &db)
{
    const QDate today =
        db::toDateTime(db.scalar(QStringLiteral("SELECT ") + db::sql::serverToday(db.engine()))).date();
    db.exec(QStringLiteral("INSERT INTO 工资单类型 (类型编号, 类型名称) VALUES ('01', '月度工资')"));
    db.exec(QStringLiteral("INSERT INTO 工资单类型 (类型编号, 类型名称) VALUES ('02', '年终奖金')"));
    const struct { int step; const char *dept, *post; } path[] = {{1, "1003", "P009"}, {2, "1003", "P008"}, {3, "10", "P001"}};
    for (const auto &p : path)
        db.exec(QStringLiteral("INSERT INTO 工资审批路径 (工资单类别编号, 审批环节序号, 部门代号, 岗位代号, 起始日期)"
                               " VALUES ('01', ?, ?, ?, ?)"),
                {p.step, QString::fromUtf8(p.dept), QString::fromUtf8(p.post), QDate(2012, 1, 1)});
    // A path row no longer in force.
    db.exec(QStringLiteral("INSERT INTO 工资审批路径 (工资单类别编号, 审批环节序号, 部门代号, 岗位代号, 起始日期, 终止日期)"
                           " VALUES ('01', 4, '1001', 'P003', ?, ?)"),
            {QDate(2012, 1, 1), QDate(2020, 1, 1)});

    for (const auto &i : kItems)
        db.exec(QStringLiteral("INSERT INTO 工资项目 (项目编号, 项目名称) VALUES (?, ?)"),
                {QString::fromUtf8(i.no), QString::fromUtf8(i.name)});
    // An unknown number falls back to item 01 and would be booked as such, so callers must pass
    // numbers found in kItems.
    auto itemOf = [](const QString &no) -> const Item & {
        for (const auto &i : kItems)
            if (no == QString::fromUtf8(i.no))
                return i;
        return kItems[0];
    };
    // The pay day 15 must match the one addSheet writes, because templates are loaded by type and
    // pay day. The place in the list, counted from 1, becomes the column order.
    auto addStructure = [&](const char *no, const char *name, const auto &items) {
        const qint64 id = db.insert(QStringLiteral("INSERT INTO 工资结构 (结构编号, 结构名称, 工资类别编号) VALUES (?, ?, '01')"),
                                    {QString::fromUtf8(no), QString::fromUtf8(name)});
        int order = 1;
        for (const char *item : items) {
            const Item &i = itemOf(QString::fromUtf8(item));
            db.exec(QStringLiteral("INSERT INTO 工资结构明细 (结构ID, 项目编号, 项目名称, 发放日期, 顺序, 设置日期)"
                                   " VALUES (?, ?, ?, 15, ?, ?)"),
                    {id, QString::fromUtf8(i.no), QString::fromUtf8(i.name), order++, QDate(2012, 1, 1)});
        }
    };
    addStructure("01", "管理人员", kManagerItems);
    addStructure("02", "服务人员", kStaffItems);

    // Every current post holder, managers on the first structure.
    const auto holders = db.query(QStringLiteral("SELECT 岗位代号, 职能部门代号, 工号, 岗位类别代号 FROM 岗位信息new"
                                                 " WHERE 工号 IS NOT NULL AND 终止日期 IS NULL ORDER BY 岗位代号"));
    // bonus reaches managers only. holders is read once, so an employee keeps the same n, and with
    // it the same base pay, on all three sheets.
    auto addSheet = [&](const QString &no, const QString &note, int bonus) {
        db.exec(QStringLiteral("INSERT INTO 工资单 (工资单编号, 工资单类别编号, 发放日期, 说明) VALUES (?, '01', 15, ?)"),
                {no, note});
        int n = 0;
        for (const auto &h : holders) {
            ++n;
            const bool manager = h.str("岗位类别代号") <= QStringLiteral("02");
            // Must repeat the number, space and name given to addStructure, since
            // SheetTemplate::find looks a structure up by that label.
            const QString structure = manager ? QStringLiteral("01 管理人员") : QStringLiteral("02 服务人员");
            const bool agency = !manager && h.str("岗位类别代号") == QStringLiteral("05");
            // With n = 1 and a bonus of 1000, a manager's gross is 6150 + 2500 + 1020 = 9670 yuan;
            // other staff get 3260 + 800 + 160 = 4220.
            const Money base = Money::fromYuan(manager ? 6000 + 150 * n : 3200 + 60 * n);
            const Money post = Money::fromYuan(manager ? 2500 : 800);
            const Money extra = Money::fromYuan(manager ? bonus + 20 * n : 150 + 10 * (n % 7));
            // units() / 100 serves as cents here, and multiplying before the last division keeps
            // the precision: 3260 yuan gives 326000 * 8 / 100 = 26080 cents, or 260.80 yuan.
            const Money social = Money::fromCents(base.units() / 100 * 8 / 100);
            const Money fund = Money::fromCents(base.units() / 100 * 7 / 100);
            const Money tax = Money::fromCents(manager ? (base + post + extra).units() / 100 * 3 / 100 : 0);
            // fund is subtracted only for managers, the same rows that get an amount for item 06
            // below, so net stays equal to the gross items less the deduction items. For the 4220
            // above, net is 4220 - 260.80 = 3959.20.
            const Money net = base + post + extra - social - (manager ? fund + tax : tax);
            // Net is paid out by one route: to the card, or for agency staff to the other party's
            // account, with the unused route's columns NULL.
            const qint64 detail = db.insert(
                QStringLiteral("INSERT INTO 工资单明细 (工资单编号, 工资结构, 对应ID, 部门编号, 岗位编号, 员工编号, 应发金额,"
                               " 实发金额, 入卡金额, 卡号, 单位名称, 对方账号, 划账金额) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {no, structure, n, h.str("职能部门代号"), h.str("岗位代号"), h.str("工号"),
                 QVariant::fromValue(base + post + extra), QVariant::fromValue(net),
                 agency ? QVariant() : QVariant::fromValue(net),
                 agency ? QVariant() : QVariant(QStringLiteral("6222 0210 0100 %1").arg(4000 + n)),
                 agency ? QVariant(QStringLiteral("鸿达劳务派遣有限公司")) : QVariant(),
                 agency ? QVariant(QStringLiteral("3100 1234 5678 0099")) : QVariant(),
                 agency ? QVariant::fromValue(net) : QVariant()},
                QStringLiteral("明细ID"));
            auto amount = [&](const char *item, const Money &m) {
                const Item &i = itemOf(QString::fromUtf8(item));
                db.exec(QStringLiteral("INSERT INTO 工资单项目明细 (明细ID, 工资项目编号, 金额, 计税项, 显示项, 扣项, 应发项, 参数项)"
                                       " VALUES (?, ?, ?, 1, 1, ?, ?, ?)"),
                        {detail, QString::fromUtf8(i.no), QVariant::fromValue(m), i.deduction, i.gross, i.parameter});
            };
            amount("01", base);
            amount("02", post);
            amount(manager ? "03" : "04", extra);
            amount("05", social);
            if (manager)
                amount("06", fund);
            amount("07", tax);
            // A count of days kept in the amount column; its flags leave it out of both gross and
            // deductions.
            amount("08", Money::fromYuan(22));
        }
    };
    // addMonths shortens the day where needed (31 May gives 30 April), so the three dates fall in
    // different months and the sheet numbers built from them stay distinct.
    const QDate last = today.addMonths(-1);
    const QDate before = today.addMonths(-2);
    const QDate earlier = today.addMonths(-3);
    auto sheetNo = [](const QDate &m) { return QStringLiteral("GZ") + m.toString(QStringLiteral("yyyyMM")); };
    addSheet(sheetNo(earlier), earlier.toString(QStringLiteral("yyyy年M月")) + QStringLiteral("工资，已审批通过。"), 900);
    addSheet(sheetNo(before), before.toString(QStringLiteral("yyyy年M月")) + QStringLiteral("工资，含季度绩效。"), 1800);
    addSheet(sheetNo(last), last.toString(QStringLiteral("yyyy年M月")) + QStringLiteral("工资，请审批。"), 1000);

    // The oldest sheet passed all three steps; the others wait at 财务主管.
    const QString passed = sheetNo(earlier);
    // A nullptr opinion is stored as NULL, as Decide does with an empty one.
    const struct { int step; const char *dept, *post, *who, *opinion; } done[] = {
        {1, "1003", "P009", "马俊", "已核对考勤与社保数据"}, {2, "1003", "P008", "杨静", nullptr}, {3, "10", "P001", "周志远", "同意发放"}};
    for (const auto &s : done)
        db.exec(QStringLiteral("INSERT INTO 工资单审批 (工资单编号, 审批环节, 部门编号, 岗位编号, 审批人, 审批日期, 审批意见, 同意)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, 1)"),
                {passed, s.step, QString::fromUtf8(s.dept), QString::fromUtf8(s.post), QString::fromUtf8(s.who),
                 earlier.addDays(20 + s.step), s.opinion ? QVariant(QString::fromUtf8(s.opinion)) : QVariant()});
    // 23 is 20 + 3, the day of the last step above; change the two together.
    db.exec(QStringLiteral("UPDATE 工资单 SET 审批日期 = ?, 审批通过 = 1 WHERE 工资单编号 = ?"), {earlier.addDays(23), passed});
    // Leaving out the approver, date and result is what makes the step pending. Department and
    // post must equal step 1 of the path.
    for (const QString &pending : {sheetNo(before), sheetNo(last)})
        db.exec(QStringLiteral("INSERT INTO 工资单审批 (工资单编号, 审批环节, 部门编号, 岗位编号) VALUES (?, 1, '1003', 'P009')"),
                {pending});
}

} // namespace approvals::payroll

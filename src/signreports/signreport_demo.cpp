/*
 * Fills the tables with demonstration data: estates with buildings, rooms and households, two
 * years of fees, approval paths, and nine sign-reports that cover the six states. The rows refer
 * to each other by position in the constant arrays, and the database IDs are collected in the same
 * order to turn positions into keys. The order of the inserts matters, since the reduction details
 * are computed in SQL from the fee standards and the ledger written before them. Dates are counted
 * back from today, so the mix of paid and owed months and of report states does not depend on the
 * day it runs.
 */
#include "signreport_schema.h"

#include "record.h"

#include "common/capitals.h"
#include "common/db.h"
#include "common/money.h"
#include "platform/clock.h"

#include <QDate>
#include <QStringList>

namespace signreports {

namespace {

// Turns nullptr into an empty string, which suits joining text; dtext turns it into a typed NULL,
// which suits optional columns.
QString d8(const char *s) { return s ? QString::fromUtf8(s) : QString(); }
QVariant dtext(const char *s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(QMetaType::fromType<QString>()); }

// Rows into one table, many to a statement. Names are this file's own.
void insertMany(const db::Db &db, const QString &table, const QStringList &columns, const QList<QVariantList> &rows)
{
    // One group of placeholders for each row. Every row must hold as many values as there are
    // columns, in the same order, because the rows are flattened into one parameter list.
    const QString marks = QStringLiteral("(") + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    // Blocks of 40 keep the number of bound values in a statement bounded: seven columns make 280.
    // 95 rows go out as 40, 40 and 15, and an empty list sends nothing.
    for (int at = 0; at < rows.size(); at += 40) {
        const int n = qMin(40, int(rows.size()) - at);
        db::Params p;
        for (int i = 0; i < n; ++i)
            p << rows[at + i];
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns.join(QLatin1Char(',')))
                    + QStringList(n, marks).join(QLatin1Char(',')),
                p);
    }
}

// The address parts may be nullptr: they are stored as NULL and simply vanish from a report title.
struct Building {
    const char *estate, *addr1, *word1, *addr2, *word2;
};
struct Room {
    int building; // index into kBuildings
    const char *room, *word;
    double area;  // < 0: NULL
    const char *nature;
};
// The status decides more than the label: only households marked 新进户 get fee standards and ledger
// rows below.
struct Household {
    int room; // index into kRooms
    const char *name; // nullptr: NULL
    const char *status;
};

// Rooms point here by position, as households do to kRooms and reports to kHouseholds. Append new
// entries at the end; one inserted in the middle shifts the references behind it.
const Building kBuildings[] = {
    {"01", "翠湖苑", nullptr, "9", "栋"},   {"01", "翠湖苑", nullptr, "10", "栋"},
    {"01", "翠湖苑", nullptr, "地下车库", nullptr}, {"02", "金桂园", nullptr, "1", "座"},
    {"03", "丽景湾", nullptr, "A", "栋"},   {"04", "阳光商务大厦", nullptr, nullptr, nullptr},
};
const Room kRooms[] = {
    {0, "101", "室", 98.5, "01"}, {0, "102", "室", 120.0, "01"}, {0, "9", "号商铺", 45.0, "02"},
    {0, "10", "号商铺", 60.0, "02"}, {1, "101", "室", 88.0, "01"}, {1, "201", "室", -1, "01"},
    {1, "202", "室", 88.0, "01"}, {2, "1", "号车库", 20.0, "01"}, {3, "301", "室", 110.0, "01"},
    {3, "302", "室", 95.0, "01"}, {4, "1201", "室", 140.0, "01"}, {5, "1501", "室", 300.0, "03"},
};
// Includes the awkward cases: a room that changed hands, two households in one room, one without a
// name, one in a room without an area, and one that moved out with no successor.
const Household kHouseholds[] = {
    {0, "王建国", "新进户"}, {1, "李秀英", "新进户"}, {2, "张伟", "迁出"}, {2, "周敏", "新进户"},
    {3, "刘洋", "新进户"}, {3, "刘洋（共有人）陈红", "新进户"}, {4, nullptr, "新进户"}, {5, "赵磊", "新进户"},
    {6, "孙涛", "迁出"}, // room 202 has no current household
    {7, "钱芳", "新进户"}, {8, "吴刚", "新进户"}, {9, "郑丽", "新进户"}, {10, "冯军", "新进户"},
    {11, "阳光科技有限公司", "新进户"},
};

} // namespace

// Does not look for existing rows and opens no transaction of its own. A second run in the same
// year would build the same report numbers again.
void FillSignReportDemo(const db::Db &db)
{
    // Read once, so that all dates below agree even if midnight passes during the run.
    const QDate today = platform::today();
    // ---- Estates, buildings, rooms, households --------------------------------
    insertMany(db, QStringLiteral("设置管理处"), {QStringLiteral("GYD_DH"), QStringLiteral("GYD_Name"), QStringLiteral("对应部门代号"), QStringLiteral("商用物业")},
               {{d8("01"), d8("翠湖苑"), d8("100801"), 0}, {d8("02"), d8("金桂园"), d8("100802"), 0},
                {d8("03"), d8("丽景湾"), d8("100803"), 0}, {d8("04"), d8("阳光商务大厦"), d8("100804"), 1}});
    // Filled in array order, so position i in a list is the key of entry i in its array. Buildings
    // must come before rooms, and rooms before households, since each needs the keys of the one
    // before.
    QList<qint64> buildingIds, roomIds, householdIds;
    for (const Building &b : kBuildings)
        buildingIds << db.insert(QStringLiteral("INSERT INTO 楼表 (管理处, 地址1, 字1, 地址2, 字2, SC) VALUES (?, ?, ?, ?, ?, 0)"),
                                 {d8(b.estate), dtext(b.addr1), dtext(b.word1), dtext(b.addr2), dtext(b.word2)},
                                 QStringLiteral("L_ID"));
    for (const Room &r : kRooms)
        roomIds << db.insert(QStringLiteral("INSERT INTO 室表 (L_ID, 室, 字, 建筑面积, 房屋性质, sc) VALUES (?, ?, ?, ?, ?, 0)"),
                             {buildingIds[r.building], d8(r.room), dtext(r.word),
                              r.area < 0 ? QVariant(QMetaType::fromType<double>()) : QVariant(r.area), d8(r.nature)},
                             QStringLiteral("S_ID"));
    const QDate moveIn = today.addYears(-5);
    for (const Household &h : kHouseholds)
        householdIds << db.insert(QStringLiteral("INSERT INTO 业主表 (S_ID, 姓名, 说明, sc, 进户日期, 开始收费日期) VALUES (?, ?, ?, 0, ?, ?)"),
                                  {roomIds[h.room], dtext(h.name), d8(h.status), moveIn, moveIn}, QStringLiteral("ZH_ID"));
    // The positions are written by hand and must match kHouseholds: entries 2 and 3 are the old
    // and new occupants of room 2, and entry 8 left room 6.
    insertMany(db, QStringLiteral("业主信息变更"), {QStringLiteral("ZH_ID"), QStringLiteral("S_ID"), QStringLiteral("变更日期"), QStringLiteral("说明"), QStringLiteral("姓名"), QStringLiteral("updatedate")},
               {{householdIds[2], roomIds[2], today.addYears(-1), d8("迁出"), d8("张伟"), today.addYears(-1)},
                {householdIds[3], roomIds[2], today.addYears(-1), d8("新进户"), d8("周敏"), today.addYears(-1)},
                {householdIds[8], roomIds[6], today.addMonths(-6), d8("迁出"), d8("孙涛"), today.addMonths(-6)}});

    // ---- Fee items, natures, standards, ledger, change log ----------------------
    insertMany(db, QStringLiteral("SETUPSFXM"), {QStringLiteral("DH"), QStringLiteral("XM"), QStringLiteral("收费类别")},
               {{d8("01"), d8("物业管理费"), d8("日常收费")}, {d8("02"), d8("公共能耗费"), d8("日常收费")},
                {d8("03"), d8("停车管理费"), d8("日常收费")}, {d8("04"), d8("装修押金"), d8("临时收费")}});
    insertMany(db, QStringLiteral("FWXZK"), {QStringLiteral("FWXZ_DH"), QStringLiteral("FWXZ_XZ")},
               {{d8("01"), d8("住宅")}, {d8("02"), d8("商铺")}, {d8("03"), d8("写字楼")}});
    QList<QVariantList> standards, ledger, changes;
    // Start of a window of 24 months that ends with the current one: in March 2012 it begins with
    // April 2010. Counting from the first of the month keeps addMonths from clamping the day.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-23);
    for (int i = 0; i < int(std::size(kHouseholds)); ++i) {
        const Household &h = kHouseholds[i];
        // Wrapped in QByteArray to compare the text; == on two char pointers would compare
        // addresses.
        if (QByteArray(h.status) != "新进户")
            continue;
        const Room &room = kRooms[h.room];
        // Charges 2.50 yuan per unit of area, in cents, with 0.5 added so that the cast rounds to
        // the nearest cent. An area of 98.5 gives 24625 cents, or 246.25 yuan; an unknown area
        // counts as 80 and gives 200.00.
        const Money fee = Money::fromCents(qint64((room.area < 0 ? 80.0 : room.area) * 250 + 0.5));
        const Money energy = Money::fromYuan(30);
        // The 0 goes into Histroy. The long-term reductions below select their standard by that
        // value and by item 01.
        standards << QVariantList{householdIds[i], d8("01"), QVariant::fromValue(fee), QVariant::fromValue(fee), 0, moveIn}
                  << QVariantList{householdIds[i], d8("02"), QVariant::fromValue(energy), QVariant::fromValue(energy), 0, moveIn};
        changes << QVariantList{roomIds[h.room], d8("01"), QVariant::fromValue(fee), QVariant::fromValue(fee), moveIn, d8("新增")};
        for (int m = 0; m < 24; ++m) {
            // On 15 March 2012, November 2011 counts as paid, since four months on is 1 March.
            // December to March stay owed: four months, the same span the one-time reductions
            // cover.
            const QDate month = first.addMonths(m);
            // Paid up to four months ago; the months since are owed.
            const bool paid = month.addMonths(4) <= today;
            // NULL is what marks a month as owed; the reduction query sums the rows where ZJ_SKRQ
            // IS NULL. Paid months get the 21st of their own month.
            const QVariant paidOn = paid ? QVariant(month.addDays(20)) : QVariant(QMetaType::fromType<QDate>());
            for (const auto &[item, amount] : {std::pair{d8("01"), fee}, std::pair{d8("02"), energy}})
                ledger << QVariantList{householdIds[i], month.toString(QStringLiteral("yyyyMM")), item, QVariant::fromValue(amount),
                                       paidOn, GetAmountInCapitals2(amount), d8(room.nature)};
        }
    }
    insertMany(db, QStringLiteral("WYDJ"), {QStringLiteral("ZH_ID"), QStringLiteral("DH"), QStringLiteral("BZ"), QStringLiteral("JE"), QStringLiteral("Histroy"), QStringLiteral("StDate")}, standards);
    // 12 current households with 24 months and two items make 576 rows, sent in 15 statements.
    insertMany(db, QStringLiteral("WYZJ"), {QStringLiteral("ZH_ID"), QStringLiteral("ZJ_CNY"), QStringLiteral("ZJ_LX"), QStringLiteral("ZJ_JE"), QStringLiteral("ZJ_SKRQ"), QStringLiteral("ZJ_DX"), QStringLiteral("FWXZ_DH")}, ledger);
    insertMany(db, QStringLiteral("WYZJ_TZ"), {QStringLiteral("S_ID"), QStringLiteral("TZ_LX"), QStringLiteral("TZ_je"), QStringLiteral("TZ_sszj"), QStringLiteral("TZ_tzrq"), QStringLiteral("tz_sm")}, changes);

    // ---- Approval paths: category 03 (the service centres), numbered from 1 -----
    const QDate since = today.addYears(-3);
    // JM00 ends on the day JM01 starts. The end day no longer counts in the lookup, so the old
    // path is never picked from that day on. The kind stands in both kind columns because the
    // first and the next step search different ones.
    insertMany(db, QStringLiteral("签报流程"), {QStringLiteral("流程代号"), QStringLiteral("流程名称"), QStringLiteral("签报类别"), QStringLiteral("签报类型名称"), QStringLiteral("部门类别"), QStringLiteral("设置日期"), QStringLiteral("终止日期")},
               {{d8("JM01"), d8("服务中心减免签报审批"), d8("减免签报"), d8("减免签报"), d8("03"), since, QVariant(QMetaType::fromType<QDate>())},
                {d8("GM01"), d8("服务中心业户更名审批"), d8("更名签报"), d8("更名签报"), d8("03"), since, QVariant(QMetaType::fromType<QDate>())},
                {d8("TZ01"), d8("收费标准调整审批"), d8("收费标准调整签报"), d8("收费标准调整签报"), d8("03"), since, QVariant(QMetaType::fromType<QDate>())},
                {d8("JM00"), d8("旧减免签报审批（已停用）"), d8("减免签报"), d8("减免签报"), d8("03"), since.addYears(-2), since}});
    // The steps stored for the demo reports further down repeat these departments, posts and
    // orders by hand; change both together.
    insertMany(db, QStringLiteral("签报流程设置"), {QStringLiteral("流程代号"), QStringLiteral("部门编号"), QStringLiteral("岗位编号"), QStringLiteral("顺序")},
               {{d8("JM01"), d8("1008"), d8("P021"), 1}, {d8("JM01"), d8("10"), d8("P002"), 2},
                {d8("GM01"), d8("1008"), d8("P021"), 1}, {d8("GM01"), d8("10"), d8("P002"), 2},
                {d8("TZ01"), d8("1008"), d8("P021"), 1}, {d8("TZ01"), d8("10"), d8("P001"), 2},
                {d8("JM00"), d8("1001"), d8("P003"), 1}});

    // ---- Sign-reports of 谢文 in every state --------------------------------
    const QString drafter = d8("谢文");
    // The drafter's lists select by 用户代号, so the reports show up only for this login.
    const QString userNo = d8(DemoSignReportLogin);
    struct Report {
        const char *prefix;
        const char *type;
        const char *detail;
        int household; // index into kHouseholds
        const char *reason;
        char state;    // C S W T J Z
        int daysAgo;
    };
    // Reductions cover all six states, name changes C, W and S. Each household used here is a
    // current one, which the reduction details depend on. A nullptr detail is stored as NULL and
    // also leaves 签报性质 NULL.
    const Report reports[] = {
        {"减", "减免签报", "一次性减免", 0, "业主长期出差，房屋空置，申请减免部分物业管理费。", 'C', 3},
        {"减", "减免签报", "长期减免", 1, "业主为低保户，申请长期减免物业管理费。", 'S', 10},
        {"减", "减免签报", "一次性减免", 3, "商铺装修期间停业，申请一次性减免。", 'W', 20},
        {"减", "减免签报", "一次性减免", 4, "业主申请减免，理由不充分。", 'T', 30},
        {"减", "减免签报", "长期减免", 9, "车库长期空置，申请降低收费标准。", 'J', 40},
        {"减", "减免签报", "一次性减免", 7, "重复提交的减免申请。", 'Z', 15},
        {"更", "更名签报", nullptr, 4, "房屋已过户，申请变更业户姓名。", 'C', 2},
        {"更", "更名签报", nullptr, 7, "继承过户，申请变更业户姓名。", 'W', 12},
        {"更", "更名签报", nullptr, 0, "房屋买卖过户。", 'S', 6},
    };
    int serial = 0;
    for (const Report &r : reports) {
        // Both kinds share one series, as in NumberNewReport: the reductions take 1 to 6 and the
        // name changes 7 to 9, so the next report saved gets 10.
        ++serial;
        const Household &h = kHouseholds[r.household];
        const Room &room = kRooms[h.room];
        const Building &b = kBuildings[room.building];
        // d8 rather than dtext, so missing parts add nothing: the first building gives 翠湖苑9栋.
        const QString address = d8(b.addr1) + d8(b.word1) + d8(b.addr2) + d8(b.word2);
        const QString name = h.name ? d8(h.name) : QString();
        const QString title = address + d8(room.room) + d8(room.word) + QStringLiteral("  [") + name + QLatin1Char(']');
        const QString number = d8(r.prefix) + FormatReportNumber(QString(), today.year(), serial);
        const QDate drafted = today.addDays(-r.daysAgo);
        // The letter is translated back into the columns StateLetter reads. The voided report
        // counts as unsubmitted, so it has no dates and no approval steps.
        const bool submitted = r.state != 'C' && r.state != 'Z';
        const bool decided = r.state == 'W' || r.state == 'T' || r.state == 'J';
        const QVariant noDate(QMetaType::fromType<QDate>());
        // Submission, decision and closing follow the draft by 1, 3 and 4 days. The closed report
        // drafted 40 days ago was thus submitted 39, decided 37 and closed 36 days ago. 同意修改 stays
        // NULL until there is a decision.
        db.exec(QStringLiteral("INSERT INTO 签报情况表 (文号字, 流水号, 签报标题, 签报类型, 类型详细, 管理处, 部门编号, 签报事由,"
                               " 拟稿人, 拟稿日期, 用户代号, 签报性质, 提交日期, 审批日期, 同意修改, 结束, 数据修改日期, 处理人, 作废)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {number, QString::number(serial), title, d8(r.type), dtext(r.detail), d8(b.estate), d8("03"), d8(r.reason),
                 drafter, drafted, userNo, r.detail ? QVariant(d8("困难业户减免")) : QVariant(QMetaType::fromType<QString>()),
                 submitted ? QVariant(drafted.addDays(1)) : noDate, decided ? QVariant(drafted.addDays(3)) : noDate,
                 decided ? QVariant(r.state == 'T' ? 0 : 1) : QVariant(QMetaType::fromType<int>()), r.state == 'J' ? 1 : 0,
                 r.state == 'J' ? QVariant(drafted.addDays(4)) : noDate, r.state == 'J' ? QVariant(drafter) : QVariant(QMetaType::fromType<QString>()),
                 r.state == 'Z' ? 1 : 0});
        if (QByteArray(r.type) == "减免签报") {
            const bool oneTime = QByteArray(r.detail) == "一次性减免";
            const QDate firstMonth = QDate(today.year(), today.month(), 1).addMonths(-3);
            // A one-time reduction waives all owed months of item 01: for household 0, four times
            // 246.25, or 985.00, is both the old amount and the reduction, and 0 remains. A
            // long-term one copies the current standard and sets 50 yuan instead, so household 1
            // goes from 300.00 to 50. Without a matching standard, that SELECT would insert no
            // row.
            if (oneTime)
                db.exec(QStringLiteral("INSERT INTO 签报减免信息 (文号, ZH_ID, 项目代号, 项目名称, OLD应收金额, 应收金额, 减免开始日期, 减免结束日期, 减免金额, 减免日期)"
                                       " SELECT ?, ZH_ID, '01', ?, (SELECT SUM(ZJ_JE) FROM WYZJ w WHERE w.ZH_ID = h.ZH_ID AND ZJ_LX = '01' AND ZJ_SKRQ IS NULL),"
                                       " 0, ?, ?, (SELECT SUM(ZJ_JE) FROM WYZJ w WHERE w.ZH_ID = h.ZH_ID AND ZJ_LX = '01' AND ZJ_SKRQ IS NULL), ? FROM 业主表 h WHERE ZH_ID = ?"),
                        {number, d8("物业管理费"), firstMonth, QDate(today.year(), today.month(), 1), drafted, householdIds[r.household]});
            else
                db.exec(QStringLiteral("INSERT INTO 签报减免信息 (文号, ZH_ID, 项目代号, 项目名称, 标准金额, OLD应收金额, 应收金额, 减免方式, 减免日期)"
                                       " SELECT ?, ZH_ID, DH, ?, BZ, JE, ?, ?, ? FROM WYDJ WHERE ZH_ID = ? AND DH = '01' AND Histroy = 0"),
                        {number, d8("物业管理费"), QVariant::fromValue(Money::fromYuan(50)), d8("减免(增加)"), drafted, householdIds[r.household]});
        } else {
            db.exec(QStringLiteral("INSERT INTO 签报更名信息 (文号, S_ID, 原业户姓名, 现业户姓名, 更改日期, Updatedate, czyDH) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {number, roomIds[h.room], name, name + d8("（新）"), drafted, drafted, userNo});
        }
        // A report still under approval gets its first step with opinion, date and agreement NULL,
        // which the progress list shows as pending. No departments or posts are inserted here; the
        // steps appear in that list only if 1008, 10, P021 and P002 exist.
        if (submitted) {
            db.exec(QStringLiteral("INSERT INTO 签报流转情况表 (签报文号, 部门编号, 岗位编号, 顺序, 流程序, 意见, 日期, 同意) VALUES (?, '1008', 'P021', 1, 1, ?, ?, ?)"),
                    {number, decided ? QVariant(d8(r.state == 'T' ? "理由不充分，不同意。" : "同意。")) : QVariant(QMetaType::fromType<QString>()),
                     decided ? QVariant(drafted.addDays(2)) : noDate,
                     decided ? QVariant(r.state == 'T' ? 0 : 1) : QVariant(QMetaType::fromType<int>())});
            // A refusal at the first step ends the route, so only the agreed reports get the
            // second one.
            if (decided && r.state != 'T')
                db.exec(QStringLiteral("INSERT INTO 签报流转情况表 (签报文号, 部门编号, 岗位编号, 顺序, 流程序, 附加流程, 意见, 日期, 同意) VALUES (?, '10', 'P002', 2, 2, 0, ?, ?, 1)"),
                        {number, d8("同意。"), drafted.addDays(3)});
        }
        // The text is turned into UTF-8 bytes, so the content is bound as binary data and not as a
        // string.
        db.exec(QStringLiteral("INSERT INTO 签报附件情况表 (签报文号, 文件名, 内容) VALUES (?, ?, ?)"),
                {number, d8("申请书.txt"), (d8("签报 ") + number + d8(" 的业主申请书。\n")).toUtf8()});
    }
}

} // namespace signreports

/*
 * Inserts the set-up rows of the legacy sign-reports and a set of approved reports that still wait
 * to be applied. The set-up tables are filled first, then each report is built through one helper
 * that holds the database handle and a single date. The number returned by header goes into line,
 * and the row key returned by line goes into former, fresh or formerFromLedger, so the calls must
 * keep that order. Rooms, estates and current fee lines are read from the property tables, which
 * therefore have to be filled beforehand.
 */
#include "legacy_demo.h"

#include "common/db.h"
#include "common/money.h"
#include "legacy_records.h"
#include "platform/clock.h"

#include <QDate>

namespace signreports::legacy {

namespace {

// A null variant that still carries the string type, so an absent text is bound as NULL and not as
// an empty string.
QVariant NoText() { return QVariant(QMetaType::fromType<QString>()); }

// One approved report ready to apply: its header, decided by 唐明 and
// 周志远, and one household line per room; returns the number.
struct ReadyReport {
    // Held by reference: the helper must not outlive the handle it was built with.
    const db::Db &db;
    // Taken once for the whole run, so that dates of different reports agree even when midnight
    // passes in between.
    QDate today;

    // Writes the report as sent, ended with 同意, not void and with 自动修改 = 0, which is the state an
    // apply still accepts, then adds one agreeing decision per decider. An empty detail is stored
    // as NULL.
    QString header(const QString &code, const QString &detail, const QString &estate, const QString &reason)
    {
        const QString kind = KindName(code);
        const QDate drafted = today.addDays(-7);
        // The number takes the year of the draft date, not of today: on 3 January 2024 the draft
        // date is 27 December 2023 and the prefix is asked for 2023. The 4 must match the 流水号位数
        // inserted into 签报文号规则.
        const LegacyNumber number = NextNumber(db, NumberPrefix(kind, drafted.year()), 4);
        db.exec(QStringLiteral("INSERT INTO 签报情况表 (文号字, 流水号, 签报类型代号, 签报类型, 类型详细, 管理处, 签报事由, 用户代号, 拟稿人,"
                               " 拟稿日期, 发送, 作废, 结束, 结果, 自动修改) VALUES (?, ?, ?, ?, ?, ?, ?, '1021', '谢文', ?, 1, 0, 1, '同意', 0)"),
                {number.prefix, number.serial, code, kind, detail.isEmpty() ? NoText() : QVariant(detail), estate, reason, drafted});
        const QList<QPair<QString, QString>> deciders = {{QStringLiteral("1022"), QStringLiteral("唐明")},
                                                         {QStringLiteral("1001"), QStringLiteral("周志远")}};
        // The loop index sets both 顺序 and the day: 1022 decides first, six days before today, and
        // 1001 second, five days before today.
        for (int i = 0; i < deciders.size(); ++i)
            db.exec(QStringLiteral("INSERT INTO 签报流转情况表 (签报文号, 用户代号, 用户名, 顺序, 日期, 意见, 同意) VALUES (?, ?, ?, ?, ?, '同意。', 1)"),
                    {number.whole(), deciders[i].first, deciders[i].second, i + 1, drafted.addDays(i + 1)});
        return number.whole();
    }

    // Adds a household line with whichever columns the kind of report needs; the result serves as
    // 签报业主表ID for the standards. The map keys become part of the SQL text, so pass fixed column
    // names only; the values are bound.
    qint64 line(const QString &number, qint64 room, const QVariantMap &columns)
    {
        QStringList names{QStringLiteral("签报文号"), QStringLiteral("s_ID")};
        db::Params values{number, room};
        // Name and value are appended in the same pass, which keeps them paired although the map
        // iterates in key order, not in the order written by the caller.
        for (auto it = columns.begin(); it != columns.end(); ++it) {
            names << it.key();
            values << it.value();
        }
        // One placeholder per name: a single extra column gives three names and "?,?,?", an empty
        // map just the two fixed ones.
        return db.insert(QStringLiteral("INSERT INTO 签报业主表 (%1) VALUES (%2)")
                             .arg(names.join(QLatin1Char(',')), QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                         values);
    }

    // The former standards of a line: the room's current household's.
    void formerFromLedger(qint64 line, qint64 room)
    {
        // Copies the lines with Histroy = 0 of the household marked 新进户; a room without one gets
        // no rows. 起收日期 is the household's 开始收费日期, so it is the same for all items of that
        // household.
        db.exec(QStringLiteral("INSERT INTO 签报原收费标准情况表 (签报业主表ID, 费用项目代号, 费用项目名称, 标准金额, 实收金额, 起收日期)"
                               " SELECT ?, b.DH, a.XM, b.BZ, b.JE, y.开始收费日期 FROM WYDJ b JOIN SETUPSFXM a ON a.DH = b.DH"
                               " JOIN 业主表 y ON y.ZH_ID = b.ZH_ID"
                               " WHERE y.S_ID = ? AND y.说明 = '新进户' AND b.Histroy = 0 ORDER BY b.DH"),
                {line, room});
    }
    void former(qint64 line, const QString &item, const QString &name, const Money &standard, const Money &charged,
                const QDate &since, const QVariant &remark = QVariant(QMetaType::fromType<QString>()))
    {
        db.exec(QStringLiteral("INSERT INTO 签报原收费标准情况表 (签报业主表ID, 费用项目代号, 费用项目名称, 标准金额, 实收金额, 起收日期, 备注)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {line, item, name, QVariant::fromValue(standard), QVariant::fromValue(charged), since, remark});
    }
    // Unlike former, the date goes into 调整日期 and the text into 说明, with an empty note stored as
    // NULL.
    void fresh(qint64 line, const QString &item, const QString &name, const Money &standard, const Money &charged,
               const QDate &from, const QString &note = QString())
    {
        db.exec(QStringLiteral("INSERT INTO 签报新收费标准情况表 (签报业主表ID, 费用项目代号, 费用项目名称, 标准金额, 实收金额, 调整日期, 说明)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {line, item, name, QVariant::fromValue(standard), QVariant::fromValue(charged), from,
                 note.isEmpty() ? NoText() : QVariant(note)});
    }
    // The amount now charged for an item, taken from JE and not from the standard BZ. Without a
    // matching line it returns a default Money, so the report is still written.
    Money charged(qint64 room, const QString &item)
    {
        const auto r = db.queryOne(QStringLiteral("SELECT b.JE FROM WYDJ b JOIN 业主表 y ON y.ZH_ID = b.ZH_ID"
                                                  " WHERE y.S_ID = ? AND y.说明 = '新进户' AND b.Histroy = 0 AND b.DH = ? ORDER BY b.ID"),
                                   {room, item});
        return r ? r->money(QStringLiteral("JE")) : Money();
    }
};

// Approved legacy reports of every kind that changes the property data,
// waiting to be applied, on the demo rooms the other sign-reports leave
// alone (by their order of keys).
void FillReadyReports(const db::Db &db)
{
    // The reports below pick rooms by position in this list, so the ascending key order decides
    // which room each one gets.
    QList<qint64> rooms;
    db.forEach(QStringLiteral("SELECT S_ID FROM 室表 ORDER BY S_ID"), {}, [&](const db::Row &r) { rooms << r.toLong(QStringLiteral("S_ID")); });
    // The highest position used is 11. With fewer rooms no report is written at all, while the
    // set-up rows stay.
    if (rooms.size() < 12)
        return;
    ReadyReport r{db, platform::today()};
    // The first of the current month, from which the other dates are counted: on 17 May 2024 it is
    // 1 May, addMonths(1) gives 1 June, and one day less gives 31 May.
    const QDate month(r.today.year(), r.today.month(), 1);
    const QString fee = QStringLiteral("物业管理费"), energy = QStringLiteral("公共能耗费");

    // 金桂园1座301 passes from 吴刚 to 陈静.
    QString no = r.header(QStringLiteral("004"), QString(), QStringLiteral("02 金桂园"), QStringLiteral("房屋买卖，产权过户"));
    // The old household leaves on the last day of this month and the new one starts on the first
    // of the next, so no day is left open or counted twice.
    qint64 line = r.line(no, rooms[8], {{QStringLiteral("原业户"), QStringLiteral("吴刚")}, {QStringLiteral("新业户"), QStringLiteral("陈静")},
                                        {QStringLiteral("联系电话"), QStringLiteral("13812345678")},
                                        {QStringLiteral("身份证"), QStringLiteral("31010119850312002X")},
                                        {QStringLiteral("购房日期"), r.today.addDays(-20)}, {QStringLiteral("进户日期"), month.addMonths(1)},
                                        {QStringLiteral("起收日期"), month.addMonths(1)}, {QStringLiteral("迁出日期"), month.addMonths(1).addDays(-1)},
                                        {QStringLiteral("原房屋性质"), QStringLiteral("01 住宅")}});
    r.formerFromLedger(line, rooms[8]);
    // The management fee carries over unchanged: the amount charged now serves as both standard
    // and charge.
    r.fresh(line, QStringLiteral("01"), fee, r.charged(rooms[8], QStringLiteral("01")), r.charged(rooms[8], QStringLiteral("01")), month.addMonths(1));
    r.fresh(line, QStringLiteral("02"), energy, Money::fromYuan(30), Money::fromYuan(30), month.addMonths(1));

    // 阳光商务大厦1501 is vacated.
    no = r.header(QStringLiteral("006"), QString(), QStringLiteral("04 阳光商务大厦"), QStringLiteral("公司迁出，房屋报空"));
    // A move-out has no fee standards, so the returned key is not needed.
    r.line(no, rooms[11], {{QStringLiteral("原业户"), QStringLiteral("阳光科技有限公司")}, {QStringLiteral("迁出日期"), month.addMonths(1).addDays(-1)}});

    // 丽景湾A栋1201 becomes a shop from this month.
    no = r.header(QStringLiteral("005"), QString(), QStringLiteral("03 丽景湾"), QStringLiteral("住宅改为商铺使用"));
    line = r.line(no, rooms[10], {{QStringLiteral("原业户"), QStringLiteral("冯军")}, {QStringLiteral("新业户"), QStringLiteral("冯军")},
                                  {QStringLiteral("原房屋性质"), QStringLiteral("01 住宅")}, {QStringLiteral("新房屋性质"), QStringLiteral("02 商铺")},
                                  {QStringLiteral("变更日期"), month}});
    r.formerFromLedger(line, rooms[10]);
    // All current items were copied as former standards, but only item 01 gets a new one.
    r.fresh(line, QStringLiteral("01"), fee, Money::fromYuan(420), Money::fromYuan(420), month);

    // 金桂园1座302: one reduction over the last three months.
    const Money due = r.charged(rooms[9], QStringLiteral("01"));
    no = r.header(QStringLiteral("001"), QStringLiteral("一次性减免"), QStringLiteral("02 金桂园"), QStringLiteral("房屋漏水维修期间无法居住，申请一次性减免"));
    line = r.line(no, rooms[9], {{QStringLiteral("原业户"), QStringLiteral("郑丽")}});
    // The remark carries the first month of the period as a date text: with month at 1 May 2024 it
    // reads 2024-02-01, three months before 起收日期.
    r.former(line, QStringLiteral("01"), fee, due, due, month, month.addMonths(-3).toString(QStringLiteral("yyyy-MM-dd")));
    r.fresh(line, QStringLiteral("01"), fee, due, due - Money::fromYuan(60), month);

    // 翠湖苑10栋101: a lower fee from this month on.
    const Money standard = r.charged(rooms[4], QStringLiteral("01"));
    no = r.header(QStringLiteral("001"), QStringLiteral("长期减免"), QStringLiteral("01 翠湖苑"), QStringLiteral("业主为低保户，申请长期减免物业管理费"));
    line = r.line(no, rooms[4], {});
    r.former(line, QStringLiteral("01"), fee, standard, standard, month.addYears(-5));
    // The standard stays and only the charged amount drops: a fee of 200 would be written as
    // standard 200, charged 150.
    r.fresh(line, QStringLiteral("01"), fee, standard, standard - Money::fromYuan(50), month, QStringLiteral("低保户长期减免"));

    // The energy fee of two households goes up next month.
    no = r.header(QStringLiteral("002"), QString(), QStringLiteral("01 翠湖苑"), QStringLiteral("公共能耗费标准调整"));
    // One report with two household lines. Both rooms also have a reduction waiting, but that
    // concerns item 01 and this one item 02.
    for (int index : {4, 9}) {
        line = r.line(no, rooms[index], {});
        r.former(line, QStringLiteral("02"), energy, Money::fromYuan(30), Money::fromYuan(30), month.addYears(-5));
        r.fresh(line, QStringLiteral("02"), energy, Money::fromYuan(35), Money::fromYuan(35), month.addMonths(1), QStringLiteral("能耗费调整"));
    }

    // 金桂园1座302's household corrects its name.
    no = r.header(QStringLiteral("003"), QString(), QStringLiteral("02 金桂园"), QStringLiteral("业主身份证姓名更正"));
    r.line(no, rooms[9], {{QStringLiteral("原业户"), QStringLiteral("郑丽")}, {QStringLiteral("新业户"), QStringLiteral("郑丽华")}});

    // 翠湖苑10栋202, empty since 孙涛 left, gets 林晓.
    no = r.header(QStringLiteral("008"), QString(), QStringLiteral("01 翠湖苑"), QStringLiteral("新业户入住10栋202室"));
    // The incoming household is entered under 原业户, with no 新业户, and its fees are written as former
    // standards, not new ones. Move-in is today, while the fees start on the first of next month.
    line = r.line(no, rooms[6], {{QStringLiteral("原业户"), QStringLiteral("林晓")}, {QStringLiteral("联系电话"), QStringLiteral("13988886666")},
                                 {QStringLiteral("进户日期"), r.today}, {QStringLiteral("原房屋性质"), QStringLiteral("01 住宅")},
                                 {QStringLiteral("新房屋性质"), QStringLiteral("01 住宅")}});
    r.former(line, QStringLiteral("01"), fee, Money::fromYuan(220), Money::fromYuan(220), month.addMonths(1));
    r.former(line, QStringLiteral("02"), energy, Money::fromYuan(30), Money::fromYuan(30), month.addMonths(1));
}

} // namespace

void FillLegacySignReportDemo(const db::Db &db)
{
    db.exec(QStringLiteral("INSERT INTO 签报文号规则 (流水号位数) VALUES (4)"));
    for (const auto &k : KindCodes)
        db.exec(QStringLiteral("INSERT INTO 签报类型列表 (类型代号, 类型名称) VALUES (?, ?)"),
                {QString::fromUtf8(k[0]), QString::fromUtf8(k[1])});
    // 谢文 drafts; 唐明 and 周志远 decide, in that order.
    const QList<QPair<QString, QString>> users = {{QStringLiteral("1021"), QStringLiteral("谢文")},
                                                  {QStringLiteral("1022"), QStringLiteral("唐明")},
                                                  {QStringLiteral("1001"), QStringLiteral("周志远")}};
    for (const auto &u : users)
        db.exec(QStringLiteral("INSERT INTO 用户 (用户代号, 用户名, 管理员) VALUES (?, ?, ?)"),
                {u.first, u.second, u.first == QStringLiteral("1001") ? 1 : 0});
    // The drafter gets the estates present in 设置管理处 at this moment; those added later are not
    // included.
    db.exec(QStringLiteral("INSERT INTO 操作员小区对照表 (czyid, gyddh) SELECT '1021', GYD_DH FROM 设置管理处"));
    // Starting at 1 skips the drafter and makes the index the routing order: 1022 is 1 and 1001 is
    // 2, as in the decisions written by header.
    for (const QString &code : {PropertyChangeCode, NatureChangeCode})
        for (int i = 1; i < users.size(); ++i)
            db.exec(QStringLiteral("INSERT INTO 签报流转列表 (签报类型代号, 用户代号, 用户名, 顺序) VALUES (?, ?, ?, ?)"),
                    {code, users[i].first, users[i].second, i});
    FillReadyReports(db);
}

} // namespace signreports::legacy

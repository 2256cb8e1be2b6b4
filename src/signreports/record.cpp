/*
 * Derives the state of a sign-report from five columns of its header row, and lists, numbers,
 * writes, voids and closes reports in 签报情况表. StateLetter decodes the state in C++: stateOf fills
 * its input from a cursor, and the single read, the open list and the header load go through it.
 * The SQL of the closed list and of the updates restates its cases, so a change of one needs the
 * same change in the other. A new report takes its number first and is then inserted, both in the
 * caller's transaction. The updates name the state they expect in their WHERE clause and take a
 * row count other than one as a refusal.
 */
#include "record.h"

#include "common/dialect.h"
#include "common/numbering.h"

namespace signreports {

namespace {
QString u8(const char *s) { return QString::fromUtf8(s); }
} // namespace

// The enum value is the array index, so the rows must stay in the order of Kind; a kind added to
// the enum without a row here would read past the end.
const KindInfo &kindInfo(Kind kind)
{
    static const KindInfo kinds[] = {
        {Kind::Reduction, u8("减免签报"), u8("减免签报字")},
        {Kind::NameChange, u8("更名签报"), u8("更名签报字")},
        {Kind::Adjustment, u8("收费标准调整签报"), u8("收费标准调整签报字")},
    };
    return kinds[static_cast<int>(kind)];
}

// The order of the tests decides, since the flags overlap: a voided report is Z whatever else is
// set, and a refused one is T even when it is also ended.
QChar StateLetter(const HeaderState &s)
{
    if (s.voided)
        return QLatin1Char('Z');
    if (s.decided && s.agreed.has_value() && !*s.agreed)
        return QLatin1Char('T');
    if (s.decided && s.agreed.value_or(false) && s.ended)
        return QLatin1Char('J');
    // J has been taken out above, so this must stay before the C test: an ended report that was
    // never submitted would otherwise show up as an open draft.
    if (s.ended)
        return QChar(); // closed without an agreement: listed nowhere
    if (!s.submitted)
        return QLatin1Char('C');
    if (!s.decided)
        return QLatin1Char('S');
    if (s.agreed.value_or(false))
        return QLatin1Char('W');
    // Reached when 审批日期 is set but 同意修改 is NULL: neither agreed nor refused, so the null letter
    // keeps the report out of the lists.
    return QChar();
}

namespace {

// The state columns 作废, 结束, 提交日期, 审批日期, 同意修改 in this order,
// the first at `at`.
const QString HeaderStateColumns = QStringLiteral("作废, 结束, 提交日期, 审批日期, 同意修改");

HeaderState stateOf(const db::Cursor &r, int at)
{
    HeaderState s;
    s.voided = r.flag(at);
    s.ended = r.flag(at + 1);
    s.submitted = !r.isNull(at + 2);
    s.decided = !r.isNull(at + 3);
    // NULL must stay nullopt here; read as false, a report without a decision value would count as
    // refused.
    if (!r.isNull(at + 4))
        s.agreed = r.flag(at + 4);
    return s;
}

} // namespace

QChar ReadStateLetter(const db::Db &db, qint64 id)
{
    // Stays the null QChar when no row comes back, so a missing report and one listed nowhere look
    // the same to the caller.
    QChar letter;
    db.read(QStringLiteral("SELECT ") + HeaderStateColumns + QStringLiteral(" FROM 签报情况表 WHERE ID = ?"), {id},
            [&](const db::Cursor &r) { letter = StateLetter(stateOf(r, 0)); });
    return letter;
}

// With letters "CW", a report in S is refused, and so is a missing one. This is a plain read that
// takes no lock, so a write that relies on the state must still test it in its own statement, as
// the updates below do.
void RequireState(const db::Db &db, qint64 id, const QString &letters, const QString &message)
{
    const QChar s = ReadStateLetter(db, id);
    if (s.isNull() || !letters.contains(s))
        throw Refusal(message);
}

const QList<StateGroup> &StateGroups()
{
    // The flag at the end splits the groups between the two list functions: C, S and W belong to
    // ListOpenReports, while T, J and Z need a month range and belong to ListClosedReports.
    static const QList<StateGroup> groups = {
        {QStringLiteral("CG"), u8("未提交的签报"), QLatin1Char('C'), 4, false},
        {QStringLiteral("SP"), u8("正在审批的签报"), QLatin1Char('S'), 6, false},
        {QStringLiteral("WCL"), u8("未处理的签报"), QLatin1Char('W'), 8, false},
        {QStringLiteral("TG"), u8("审批未同意的签报"), QLatin1Char('T'), 7, true},
        {QStringLiteral("JS"), u8("处理结束的签报"), QLatin1Char('J'), 9, true},
        {QStringLiteral("ZF"), u8("作废的签报"), QLatin1Char('Z'), 5, true},
    };
    return groups;
}

QList<ReportNode> ListOpenReports(const db::Db &db, const QString &userNo, const QString &kindType)
{
    QList<ReportNode> out;
    db.read(QStringLiteral("SELECT ID, 文号字, 签报标题, ") + HeaderStateColumns
                + QStringLiteral(" FROM 签报情况表 WHERE 作废 = 0 AND 结束 = 0 AND 用户代号 = ? AND 签报类型 = ? ORDER BY ID"),
            {userNo, kindType}, [&](const db::Cursor &r) {
                // Three columns come before the state columns, hence the offset 3. The WHERE
                // clause cannot tell the open states apart: a refused report that is not ended
                // passes it, decodes as T and is dropped here.
                const QChar letter = StateLetter(stateOf(r, 3));
                if (letter != QLatin1Char('C') && letter != QLatin1Char('S') && letter != QLatin1Char('W'))
                    return;
                out.append({r.toLong(0), letter, r.str(1), r.str(2)});
            });
    return out;
}

// ListRangeMonths switches on the position in this list, so reordering or inserting an item means
// renumbering its cases.
QStringList ListRangeItems()
{
    return {u8("今年"), u8("当月"), u8("当年一季"), u8("当年二季"), u8("当年三季"),
            u8("当年四季"), u8("去年"), u8("前年"), u8("全部"), u8("自定义年月")};
}

bool IsValidMonth(const QString &month)
{
    if (month.size() != 6)
        return false;
    // Compares with '0' to '9' instead of using QChar::isDigit, which would also accept digits of
    // other scripts. "201203" passes and "201213" fails on the month; the year is not limited.
    for (QChar c : month)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const int m = month.mid(4).toInt();
    return m >= 1 && m <= 12;
}

QString InvalidMonthMessage() { return u8("自定义年月必须是六位数字的年月（YYYYMM），例如 ") + QStringLiteral("201203"); }

std::optional<MonthPair> ListRangeMonths(const QString &item, const QDate &today, const QString &custom)
{
    const QString y = QString::number(today.year()).rightJustified(4, QLatin1Char('0'));
    const QStringList items = ListRangeItems();
    auto whole = [](int year) {
        const QString yy = QString::number(year).rightJustified(4, QLatin1Char('0'));
        return MonthPair{yy + QStringLiteral("01"), yy + QStringLiteral("12")};
    };
    // An unknown item gives index -1 and ends in the default. On 15 March 2012, 当月 gives 201203 to
    // 201203 and 当年一季 gives 201201 to 201203.
    switch (items.indexOf(item)) {
    case 0: return whole(today.year());
    case 1: {
        const QString m = y + QString::number(today.month()).rightJustified(2, QLatin1Char('0'));
        return MonthPair{m, m};
    }
    case 2: return MonthPair{y + QStringLiteral("01"), y + QStringLiteral("03")};
    case 3: return MonthPair{y + QStringLiteral("04"), y + QStringLiteral("06")};
    case 4: return MonthPair{y + QStringLiteral("07"), y + QStringLiteral("09")};
    case 5: return MonthPair{y + QStringLiteral("10"), y + QStringLiteral("12")};
    case 6: return whole(today.addDays(-365).year());
    case 7: return whole(today.addDays(-730).year());
    case 8: return MonthPair{QStringLiteral("000001"), QStringLiteral("220012")};
    case 9:
        if (!IsValidMonth(custom))
            return std::nullopt;
        return MonthPair{custom, custom};
    default: return std::nullopt;
    }
}

QList<ReportNode> ListClosedReports(const db::Db &db, const QString &userNo, const QString &kindType, QChar letter,
                                    const MonthPair &range)
{
    QString condition;
    // These conditions must select the same rows as StateLetter. T therefore leaves 结束 out, as the
    // letter does. A letter of an open state returns an empty list without a query.
    if (letter == QLatin1Char('T'))
        condition = QStringLiteral("作废 = 0 AND 审批日期 IS NOT NULL AND 同意修改 = 0");
    else if (letter == QLatin1Char('J'))
        condition = QStringLiteral("作废 = 0 AND 审批日期 IS NOT NULL AND 同意修改 = 1 AND 结束 = 1");
    else if (letter == QLatin1Char('Z'))
        condition = QStringLiteral("作废 = 1");
    else
        return {};
    // The months as a half-open range of days, so the index on the drafting
    // date serves; year 0 (the first month of 全部) starts at year 1.
    const QDate from(qMax(1, range.first.left(4).toInt()), qBound(1, range.first.mid(4).toInt(), 12), 1);
    // The first day after the last month: 201201 to 201203 becomes 2012-01-01 up to but excluding
    // 2012-04-01, and December rolls over into the next year. A report without a drafting date
    // matches no range, not even 全部.
    const QDate to = QDate(qMax(1, range.last.left(4).toInt()), qBound(1, range.last.mid(4).toInt(), 12), 1).addMonths(1);
    QList<ReportNode> out;
    // 文号字 sorts as text; the zero padding of FormatReportNumber makes that the numeric order
    // within one prefix and year, as long as the serial has at most eight digits.
    db.read(QStringLiteral("SELECT ID, 文号字, 签报标题 FROM 签报情况表 WHERE ") + condition
                + QStringLiteral(" AND 用户代号 = ? AND 签报类型 = ? AND 拟稿日期 >= ? AND 拟稿日期 < ?"
                                 " ORDER BY 文号字 DESC"),
            {userNo, kindType, from, to},
            [&](const db::Cursor &r) { out.append({r.toLong(0), letter, r.str(1), r.str(2)}); });
    return out;
}

QString ReadPrefix(const db::Db &db, const QString &prefixName)
{
    // When several rows carry the same name, the one with the lowest ID counts.
    auto r = db.queryOne(QStringLiteral("SELECT 值 FROM 系统设置表 WHERE 名称 = ? ORDER BY ID ") + db::sql::limit(1),
                         {prefixName});
    return r ? r->str(QStringLiteral("值")) : QString();
}

// Prefix 减, year 2012 and serial 57 give 减2012-00000057. The padding does not truncate, so a
// ten-digit serial is written in full.
QString FormatReportNumber(const QString &prefix, int year, qint64 serial)
{
    return prefix + QString::number(year).rightJustified(4, QLatin1Char('0')) + QLatin1Char('-')
           + QString::number(serial).rightJustified(8, QLatin1Char('0'));
}

QString SerialOverflowMessage() { return u8("签报流水号已超出允许的最大值（2147483647），无法生成新的签报文号！"); }

ReportNumber NumberNewReport(const db::Db &db, const QString &prefixName, const QDate &today)
{
    // Must come before the maximum is read; otherwise two savers could read the same largest
    // serial and arrive at the same number.
    common::LockNumberSeries(db, QStringLiteral("签报情况表.流水号"));
    // The maximum runs over all kinds and years, so the serial does not restart in January. Values
    // are filtered to pure digits before the cast, and the result is text, so its length can be
    // checked before it becomes an integer.
    const QString maxSql = db.engine() == db::Engine::PostgreSQL
        ? QStringLiteral("SELECT CAST(MAX(CAST(流水号 AS NUMERIC)) AS TEXT) FROM 签报情况表 WHERE 流水号 ~ '^[0-9]+$'")
        : QStringLiteral("SELECT CAST(MAX(CAST(流水号 AS INTEGER)) AS TEXT) FROM 签报情况表"
                         " WHERE 流水号 <> '' AND 流水号 NOT GLOB '*[^0-9]*'");
    const QString largest = db.scalar(maxSql).toString();
    qint64 serial = 1;
    // Empty means that no usable serial is stored, and numbering starts at 1.
    if (!largest.isEmpty()) {
        QString digits = largest;
        while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        // Up to twelve digits fit easily into qint64; longer text is refused before the conversion
        // could overflow. What lies between the real limit and twelve digits is caught in the
        // loop.
        if (digits.size() > 12)
            throw Refusal(SerialOverflowMessage());
        serial = digits.toLongLong() + 1;
    }
    const QString prefix = ReadPrefix(db, prefixName);
    // A 文号字 may be in use although its serial is not the largest, for example when its 流水号 was
    // skipped as not numeric. If 58 is taken, 59 is tried; the limit is tested again on each pass.
    for (;;) {
        if (serial > 2147483647LL)
            throw Refusal(SerialOverflowMessage());
        const QString number = FormatReportNumber(prefix, today.year(), serial);
        if (!db.queryOne(QStringLiteral("SELECT ID FROM 签报情况表 WHERE 文号字 = ?"), {number}))
            return {number, serial};
        ++serial;
    }
}

qint64 InsertHeader(const db::Db &db, const ReportNumber &no, const HeaderValues &v, const QDate &today)
{
    // The values are bound by position and must follow the column list. An invalid detail or
    // nature is bound as a string-typed NULL.
    return db.insert(QStringLiteral("INSERT INTO 签报情况表 (文号字, 流水号, 签报标题, 签报类型, 类型详细, 管理处, 部门编号,"
                                    " 签报事由, 拟稿人, 拟稿日期, 用户代号, 签报性质, 结束, 作废)"
                                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"),
                     {no.number, QString::number(no.serial), v.title, v.kindType,
                      v.detail.isValid() ? v.detail : QVariant(QMetaType(QMetaType::QString)), v.estate, v.deptCategory,
                      v.reason, v.drafter, today, v.userNo,
                      v.nature.isValid() ? v.nature : QVariant(QMetaType(QMetaType::QString))});
}

QString ResaveRefusal() { return u8("该签报已经提交、作废或处理，不能再修改保存！请刷新签报列表。"); }

qint64 UpdateHeader(const db::Db &db, const QString &number, const HeaderValues &v, const QDate &today)
{
    auto row = db.queryOne(QStringLiteral("SELECT ID FROM 签报情况表 WHERE 文号字 = ? AND 签报类型 = ?"),
                           {number, v.kindType});
    if (!row)
        throw Refusal(ResaveRefusal());
    const qint64 id = row->toLong(QStringLiteral("ID"));
    // An invalid nature leaves the stored 签报性质 alone, while an invalid detail overwrites 类型详细 with
    // NULL. The extra placeholder stands before the WHERE clause, so its value must be appended
    // before the ID.
    const QString natureSet = v.nature.isValid() ? QStringLiteral(", 签报性质 = ?") : QString();
    db::Params p{v.title, v.detail.isValid() ? v.detail : QVariant(QMetaType(QMetaType::QString)), v.estate,
                 v.deptCategory, v.reason, v.drafter, today, v.userNo};
    if (v.nature.isValid())
        p << v.nature;
    p << id;
    const int n = db.exec(QStringLiteral("UPDATE 签报情况表 SET 签报标题 = ?, 类型详细 = ?, 管理处 = ?, 部门编号 = ?,"
                                         " 签报事由 = ?, 拟稿人 = ?, 拟稿日期 = ?, 用户代号 = ?")
                              + natureSet
                              + QStringLiteral(" WHERE ID = ? AND 提交日期 IS NULL AND 作废 = 0 AND 结束 = 0"),
                          p);
    // The lookup above does not test the state; a report submitted, voided or closed by now
    // matches no row here and is refused.
    if (n != 1)
        throw Refusal(ResaveRefusal());
    return id;
}

// "01 翠湖苑" gives "01", and NameOf gives "翠湖苑". An entry without a blank is all code and has no
// name; further blanks stay in the name.
QString CodeOf(const QString &entry)
{
    const int i = entry.indexOf(QLatin1Char(' '));
    return i < 0 ? entry : entry.left(i);
}

QString NameOf(const QString &entry)
{
    const int i = entry.indexOf(QLatin1Char(' '));
    return i < 0 ? QString() : entry.mid(i + 1);
}

} // namespace signreports

namespace signreports {

std::optional<HeaderRecord> LoadHeader(const db::Db &db, qint64 id)
{
    std::optional<HeaderRecord> out;
    db.read(QStringLiteral("SELECT 文号字, 签报标题, 签报类型, 类型详细, 管理处, 签报事由, 拟稿日期, 签报性质, ")
                + HeaderStateColumns + QStringLiteral(" FROM 签报情况表 WHERE ID = ?"),
            {id}, [&](const db::Cursor &r) {
                HeaderRecord h;
                h.id = id;
                h.number = r.str(0);
                h.title = r.str(1);
                h.kindType = r.str(2);
                h.detail = r.str(3);
                h.estate = r.str(4);
                h.reason = r.str(5);
                h.draftDate = r.date(6);
                // Kept as a flag of its own, so that a NULL nature need not be inferred from the
                // text.
                h.natureNull = r.isNull(7);
                h.nature = r.str(7);
                // Eight columns come before the state columns; adding one to the SELECT shifts
                // this offset.
                h.state = StateLetter(stateOf(r, 8));
                out = h;
            });
    return out;
}

QString VoidRefusal() { return QString::fromUtf8("该签报已经提交审批、作废或处理，不能作废！请刷新签报列表。"); }

void VoidReport(const db::Db &db, qint64 id, const QString &kindType)
{
    // The conditions admit states C and W. A report under approval, refused, closed or already
    // voided matches no row, so a second call is refused too.
    const int n = db.exec(QStringLiteral("UPDATE 签报情况表 SET 作废 = 1 WHERE ID = ? AND 签报类型 = ? AND 作废 = 0 AND 结束 = 0"
                                         " AND (提交日期 IS NULL OR (审批日期 IS NOT NULL AND 同意修改 = 1))"),
                          {id, kindType});
    if (n != 1)
        throw Refusal(VoidRefusal());
}

QString ProcessRefusal() { return QString::fromUtf8("该签报不是待处理的已批准签报（可能已被处理或作废），不能进行数据处理！请刷新签报列表。"); }

void CloseReport(const db::Db &db, qint64 id, const QString &processedBy, const QDate &today)
{
    // The conditions spell out state W. Once written, the row decodes as J, so a repeated call
    // finds nothing to update and throws, which lets the caller's transaction roll back.
    const int n = db.exec(QStringLiteral("UPDATE 签报情况表 SET 结束 = 1, 数据修改日期 = ?, 处理人 = ? WHERE ID = ?"
                                         " AND 作废 = 0 AND 结束 = 0 AND 提交日期 IS NOT NULL AND 审批日期 IS NOT NULL"
                                         " AND 同意修改 = 1"),
                          {today, processedBy, id});
    if (n != 1)
        throw Refusal(ProcessRefusal());
}

} // namespace signreports

/*
 * Works out new fee standards for ticked rooms, saves them as a report and reads such a report
 * back. The calculation runs one ordered query and turns its rows into lines by column position,
 * so the statement and its reader must change together. The save puts header, lines and
 * attachments into one transaction through RunSave, and tells a first save from a re-save by
 * whether the number is empty. Amounts travel as texts in the lines and become money or NULL only
 * when written.
 */
#include "adjustment.h"

#include "reduction_apply.h"

#include "signreports/property.h"

#include <QHash>

namespace signreports {

namespace {
QString j8(const char *s) { return QString::fromUtf8(s); }
// An empty text is stored as NULL, still typed as a string for the binding.
QVariant textOrNull(const QString &s) { return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s); }

// The texts of amounts, each made once: a few amounts (one fee standard, a
// handful of floor areas) recur over thousands of rooms, and their lines
// share one text of each.
class SharedAmountTexts {
public:
    // Calls make only the first time an amount is seen and ignores it afterwards. One object must
    // therefore serve one format only, which is why the calculation keeps separate ones for old
    // and new amounts.
    template <class Make> QString text(Money amount, Make &&make)
    {
        auto it = m_texts.constFind(amount.units());
        if (it == m_texts.cend())
            it = m_texts.insert(amount.units(), make(amount));
        return *it;
    }

private:
    QHash<qint64, QString> m_texts;
};
} // namespace

QStringList AdjustmentScopes() { return {j8("统一调整标准及实收"), j8("只调整标准金额"), j8("只调整实收金额")}; }
QString UnitPriceMethod() { return j8("按单价*建筑面积"); }
QString FixedAmountMethod() { return j8("按固定金额"); }
// The position in this list is the number of decimals FormatByPrecision expects: 0, 1 and 2.
QStringList Precisions() { return {j8("元"), j8("角"), j8("分")}; }

// A precision outside the list is pulled to its nearest end: -1 writes no decimals, 7 writes two.
QString FormatByPrecision(const Money &value, int precision) { return MoneyText(value, qBound(0, precision, 2)); }

Money LeadingAmount(const QString &text)
{
    QString digits;
    bool dot = false;
    for (QChar c : text.trimmed()) {
        // isDigit() also accepts digits of other scripts, such as full-width ones; the second test
        // keeps to ASCII.
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
        else if (c == QLatin1Char('.') && !dot) {
            dot = true;
            digits += c;
        } else
            break;
    }
    if (digits.isEmpty() || digits == QLatin1String("."))
        return Money();
    if (digits.endsWith(QLatin1Char('.')))
        digits.chop(1);
    // The cut leaves room for the allowed whole digits, the point and four decimals. A number that
    // parse still refuses becomes zero.
    return Money::parse(digits.left(Money::EntryWholeDigits + 5)).value_or(Money());
}

// Stops at the first missing entry, so the user sees one message at a time.
EntryCheck CheckAdjustmentInput(const AdjustmentInput &in)
{
    if (in.estate.isEmpty())
        return {j8("请选择管理项目（小区）"), QString()};
    if (in.feeItem.isEmpty())
        return {j8("请确定调整的项目"), QString()};
    if (in.nature.isEmpty())
        return {j8("请确定房屋性质"), QString()};
    // Refuses more than an empty box: "abc", "0" and "-5" all read as zero.
    if (LeadingAmount(in.amount).isZero())
        return {j8("请输入调整后的收费标准或单价"), QString()};
    return {};
}

// The placeholders stand in the order household mark, estate, house nature.
// CalculateAdjustmentInto reads the columns by index: 0 to 7 are the address, 8 to 13 room and
// household, 14 to 16 the change log. The log is joined from the left, so a room without a log row
// still appears. Ending the order with S_ID and ZH_ID keeps the rows of one room together, which
// the reader relies on.
QString AdjustmentRoomsSql(db::Engine engine)
{
    // Each room's latest change-log row. PostgreSQL would hash the whole log
    // to join it by its key; a lateral lookup takes each room's row by index.
    const QString latest = engine == db::Engine::PostgreSQL
                               ? QStringLiteral(" LEFT JOIN LATERAL (SELECT y.TZ_LX, y.TZ_je, y.TZ_sszj FROM WYZJ_TZ y"
                                                " WHERE y.TZ_ID = (SELECT MAX(x.TZ_ID) FROM WYZJ_TZ x WHERE x.S_ID = s.S_ID)"
                                                " LIMIT 1) t ON TRUE")
                               : QStringLiteral(" LEFT JOIN WYZJ_TZ t ON t.TZ_ID = (SELECT MAX(x.TZ_ID) FROM WYZJ_TZ x"
                                                " WHERE x.S_ID = s.S_ID)");
    // Rooms in the order of their building's address (its four parts, each
    // shorter first), then of the room. The estate's buildings are ranked by
    // their address once, buildings of one address alike, so that the rooms
    // are sorted by that rank instead of comparing the address texts again
    // for every pair of rooms.
    return QStringLiteral("SELECT l.地址1, l.字1, l.地址2, l.字2, l.地址3, l.字3, l.地址4, l.字4,"
                          " s.S_ID, s.室, s.字, s.建筑面积, h.姓名, h.ZH_ID, t.TZ_LX, t.TZ_je, t.TZ_sszj"
                          " FROM 室表 s JOIN 业主表 h ON h.S_ID = s.S_ID AND h.说明 = ?"
                          " JOIN (SELECT L_ID, 地址1, 字1, 地址2, 字2, 地址3, 字3, 地址4, 字4,"
                          " DENSE_RANK() OVER (ORDER BY ")
           + BuildingAddressOrder()
           + QStringLiteral(") AS 楼序 FROM 楼表 WHERE 管理处 = ?) l ON l.L_ID = s.L_ID")
           + latest
           + QStringLiteral(" WHERE s.房屋性质 = ?"
                          " ORDER BY l.楼序, length(COALESCE(s.室, '')), COALESCE(s.室, ''), s.S_ID, h.ZH_ID");
}

QList<AdjustmentLine> CalculateAdjustment(const db::Db &db, const AdjustmentInput &in, const QSet<qint64> &rooms)
{
    // The empty function means no callback; it is tested before each call.
    return CalculateAdjustment(db, in, rooms, {});
}

QList<AdjustmentLine> CalculateAdjustment(const db::Db &db, const AdjustmentInput &in, const QSet<qint64> &rooms,
                                          const std::function<void(const AdjustmentLine &line)> &made)
{
    QList<AdjustmentLine> out;
    CalculateAdjustmentInto(db, in, rooms, out, made);
    return out;
}

// Reuses the lines already in out instead of clearing them, so every field must be set anew for
// each row, or a value from the earlier calculation would show through.
void CalculateAdjustmentInto(const db::Db &db, const AdjustmentInput &in, const QSet<qint64> &rooms, QList<AdjustmentLine> &out,
                             const std::function<void(const AdjustmentLine &line)> &made)
{
    // With nothing ticked no line can result, so the query is spared.
    if (rooms.isEmpty()) {
        out.clear();
        return;
    }
    const Money amount = LeadingAmount(in.amount);
    out.reserve(rooms.size()); // a line per ticked room at most
    qsizetype count = 0; // the lines written so far
    qint64 lastRoom = -1;
    SharedAmountTexts oldTexts, newTexts;
    db.read(AdjustmentRoomsSql(db.engine()), {j8("新进户"), in.estate, in.nature}, [&](const db::Cursor &r) {
        const qint64 room = r.toLong(8);
        // The query returns all rooms of the estate and nature; the ticks are applied here. A room
        // with several matching households comes in neighbouring rows, and only the first, with
        // the lowest ZH_ID, makes a line: households 30 and 41 of one room give a line for 30.
        if (!rooms.contains(room) || room == lastRoom)
            return;
        lastRoom = room;
        // A line the list holds already is written over: its address keeps
        // the room it had.
        if (count == out.size())
            out.emplace_back();
        AdjustmentLine &line = out[count++];
        // The building's address parts, then the room and its word (the word
        // only with a room): appended where the driver holds them.
        line.address.truncate(0);
        line.address.reserve(40);
        const auto append = [&line](const QString &part) { line.address += part; };
        for (int i = 0; i < 8; ++i)
            r.useText(i, append);
        // Set only if the callback runs, so that the word in column 10 is not appended without a
        // room before it.
        bool hasRoom = false;
        r.useText(9, [&](const QString &part) {
            hasRoom = true;
            append(part);
        });
        if (hasRoom)
            r.useText(10, append);
        line.name = r.str(12);
        // Must start false for each row: a room without a log row, or whose latest one is of
        // another fee item, gets "0", while a logged zero reads "0.00".
        bool hasOld = false;
        r.useText(14, [&](const QString &item) { hasOld = item == in.feeItem; });
        const auto moneyText = [](Money m) { return MoneyText(m); };
        line.oldStandard = hasOld ? oldTexts.text(r.money(15), moneyText) : QStringLiteral("0");
        line.oldCharged = hasOld ? oldTexts.text(r.money(16), moneyText) : QStringLiteral("0");
        line.date = in.date;
        if (in.unitPrice) {
            const Money area = r.money(11); // NULL: none
            // amount × area, both in ten-thousandths: exact, then rounded.
            const __int128 units = __int128(amount.units()) * area.units();
            // Division drops the remainder, so half a unit is added first, with the product's
            // sign, to round halves away from zero. 0.3333 × 0.5 is 3333 × 5000 = 16665000; plus
            // 5000 and divided by 10000 that is 1667, or 0.1667.
            const qint64 scaled = qint64((units + (units < 0 ? -Money::Scale / 2 : Money::Scale / 2)) / Money::Scale);
            // Rounds a second time, to the chosen precision: 1.25 × 80.5 = 100.625 is written
            // "101", "100.6" or "100.63" for 0, 1 or 2.
            line.newStandard = newTexts.text(Money::fromUnits(scaled), [&in](Money m) { return FormatByPrecision(m, in.precision); });
        } else {
            // A fixed amount is taken as typed; the precision plays no part.
            line.newStandard = in.amount;
        }
        line.newCharged = line.newStandard;
        line.householdId = r.toLong(13);
        line.roomId = room;
        // The line is complete by now. The callback gets a reference into out, so it should copy
        // what it wants to keep beyond the call.
        if (made)
            made(line);
    });
    // Drops what is left of a longer earlier list: 200 lines held and 150 made leave 150.
    out.resize(count);
}

EntryCheck CheckAdjustmentSave(const QString &reason, int lines)
{
    if (reason.isEmpty())
        return {j8("事由不能为空"), QStringLiteral("Text2")};
    if (lines == 0)
        return {j8("未有调整的业户"), QString()};
    return {};
}

// Replaces the report's lines as a whole instead of comparing them with the saved ones. Any throw
// inside the lambda undoes header, lines and attachments together.
SaveOutcome SaveAdjustment(const db::Db &db, const AdjustmentEntry &e, const QList<AdjustmentLine> &lines,
                           const QString &number, const QList<AttachmentItem> &attachments, const QDate &today)
{
    const KindInfo &kind = kindInfo(Kind::Adjustment);
    // These 13 values follow the column order from 类型详细 to 精度, which the INSERT and the UPDATE
    // share; the scope stands twice because it is also the title. The INSERT puts three values
    // before them, the UPDATE the id after them.
    const db::Params header{e.scope, e.scope, e.estate, e.reason, e.drafter, today, e.userNo, e.date, e.natureText,
                            QVariant::fromValue(LeadingAmount(e.amount)), e.method, e.feeItemText, e.precision};
    return RunSave(db, attachments, [&](SaveOutcome &out) {
        // The number is taken inside the transaction, so a further attempt by RunSave takes a
        // fresh one.
        if (number.isEmpty()) {
            const ReportNumber rn = NumberNewReport(db, kind.prefixName, today);
            out.number = rn.number;
            out.id = db.insert(QStringLiteral("INSERT INTO 签报情况表 (文号字, 流水号, 签报类型, 类型详细, 签报标题, 管理处, 签报事由,"
                                              " 拟稿人, 拟稿日期, 用户代号, 调整日期, 房屋性质, 调整金额, 计算方式, 收费项目, 精度, 结束, 作废)"
                                              " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"),
                               db::Params{rn.number, QString::number(rn.serial), kind.typeValue} + header);
        } else {
            // The type is part of the search, so the number of another kind of report is not found
            // and not overwritten.
            auto row = db.queryOne(QStringLiteral("SELECT ID FROM 签报情况表 WHERE 文号字 = ? AND 签报类型 = ?"),
                                   {number, kind.typeValue});
            if (!row)
                throw Refusal(ResaveRefusal());
            out.id = row->toLong(QStringLiteral("ID"));
            out.number = number;
            const int n = db.exec(QStringLiteral("UPDATE 签报情况表 SET 类型详细 = ?, 签报标题 = ?, 管理处 = ?, 签报事由 = ?, 拟稿人 = ?,"
                                                 " 拟稿日期 = ?, 用户代号 = ?, 调整日期 = ?, 房屋性质 = ?, 调整金额 = ?, 计算方式 = ?,"
                                                 " 收费项目 = ?, 精度 = ? WHERE ID = ? AND 提交日期 IS NULL AND 作废 = 0 AND 结束 = 0"),
                                  header + db::Params{out.id});
            // The UPDATE matches only a report neither submitted, voided nor finished. No row
            // changed means it has left that state, and the throw keeps its lines from being
            // replaced.
            if (n != 1)
                throw Refusal(ResaveRefusal());
        }
        // Uses out.number, which both branches above have set by now.
        db.exec(QStringLiteral("DELETE FROM 签报收费标准情况表 WHERE 签报文号 = ?"), {out.number});
        const QString code = CodeOf(e.feeItemText);
        const QString name = NameOf(e.feeItemText);
        // Many lines to a statement: a report may hold thousands.
        const int perStatement = 50;
        // 120 lines go out as 50, 50 and 20. With 12 values a line, a statement binds at most 600.
        for (int at = 0; at < lines.size(); at += perStatement) {
            const int n = qMin(perStatement, int(lines.size()) - at);
            db::Params p;
            for (int i = at; i < at + n; ++i) {
                const AdjustmentLine &l = lines[i];
                // The values must follow the column list of the INSERT below. An id of 0 means
                // none and is stored as NULL.
                p << out.number << (l.roomId ? QVariant(l.roomId) : QVariant(QMetaType::fromType<qint64>()))
                  << (l.householdId ? QVariant(l.householdId) : QVariant(QMetaType::fromType<qint64>())) << code << name
                  << AmountOrNull(l.oldStandard) << AmountOrNull(l.oldCharged) << AmountOrNull(l.newStandard)
                  << AmountOrNull(l.newCharged)
                  << (l.date.isValid() ? QVariant(l.date) : QVariant(QMetaType::fromType<QDate>())) << textOrNull(l.address)
                  << textOrNull(l.name);
            }
            // Writes one group of placeholders per line of this batch, so the short last batch
            // still matches its values.
            db.exec(QStringLiteral("INSERT INTO 签报收费标准情况表 (签报文号, S_ID, ZH_ID, 费用项目代号, 费用项目名称, 原标准, 原实收,"
                                   " 标准金额, 实收金额, 调整日期, 地址, 业户) VALUES ")
                        + QStringList(n, QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")).join(QLatin1Char(',')),
                    p);
        }
    });
}

// Gives nullopt when no such report exists. Drafter and user number are not filled in.
std::optional<AdjustmentRecord> LoadAdjustment(const db::Db &db, qint64 reportId)
{
    auto h = db.queryOne(QStringLiteral("SELECT * FROM 签报情况表 WHERE ID = ?"), {reportId});
    if (!h)
        return std::nullopt;
    AdjustmentRecord rec;
    AdjustmentEntry &e = rec.entry;
    e.reason = h->str(QStringLiteral("签报事由"));
    e.estate = h->str(QStringLiteral("管理处"));
    e.scope = h->str(QStringLiteral("类型详细"));
    e.date = h->date(QStringLiteral("调整日期"));
    e.natureText = h->str(QStringLiteral("房屋性质"));
    // NULL becomes an empty box, to be told from a saved zero.
    e.amount = h->isNull(QStringLiteral("调整金额")) ? QString() : PlainNumber(h->money(QStringLiteral("调整金额")));
    e.method = h->str(QStringLiteral("计算方式"));
    e.feeItemText = h->str(QStringLiteral("收费项目"));
    e.precision = h->str(QStringLiteral("精度"));
    // Lines hang on the report's number, not its id.
    db.read(QStringLiteral("SELECT 地址, 业户, 原标准, 原实收, 调整日期, 标准金额, 实收金额, ZH_ID, S_ID"
                           " FROM 签报收费标准情况表 WHERE 签报文号 = ? ORDER BY ID"),
            {h->str(QStringLiteral("文号字"))}, [&](const db::Cursor &r) {
                AdjustmentLine l;
                l.address = r.str(0);
                l.name = r.str(1);
                // Amounts come back with two decimals whatever they were saved from: "0" returns
                // as "0.00" and "101" as "101.00". NULL returns as "".
                l.oldStandard = AmountText(r, 2);
                l.oldCharged = AmountText(r, 3);
                l.date = r.date(4);
                l.newStandard = AmountText(r, 5);
                l.newCharged = AmountText(r, 6);
                l.householdId = r.toLong(7);
                l.roomId = r.toLong(8);
                rec.lines.append(l);
            });
    return rec;
}

} // namespace signreports

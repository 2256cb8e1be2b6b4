/*
 * Stores a drafted report. CheckDraft looks at the draft alone and returns the first refusal it
 * meets; SaveDraft does not call it, so the caller has to run it first. SaveDraft then writes
 * everything in one transaction, and a refusal met there is thrown as Refused, so that it leaves
 * the transaction as an exception before it becomes a return value. The whole number ties the
 * household line and routing rows to the report, while the household line's ID ties the former and
 * new standards to that line.
 */
#include "legacy_save.h"

#include "common/db.h"
#include "common/inputfilters.h"
#include "common/money.h"
#include "legacy_records.h"
#include "platform/vb.h"

namespace signreports::legacy {

namespace {

// A refusal found inside the transaction: thrown to roll it back.
struct Refused {
    Refusal refusal;
};

// Binds an empty text as a NULL of string type, so an unfilled phone, employer or identity card is
// stored as NULL and not as ''.
QVariant TextOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

// An amount of a grid cell, as "0.00" formats it; a text that is no number
// goes to the database unchanged.
QVariant AmountValue(const QString &text)
{
    // "12.5" becomes "12.50" first and is then bound as a Money value.
    if (const auto m = Money::parse(vb::Format(QVariant(text), QStringLiteral("0.00"))))
        return QVariant::fromValue(*m);
    return text;
}

// A text that reads as a date is bound as the date alone, without its time; any other text is
// bound unchanged.
QVariant DateValue(const QString &text)
{
    const QDateTime dt = vb::parseDateTime(text);
    return dt.isValid() ? QVariant(dt.date()) : QVariant(text);
}

// Splits at the first blank only: "012 A B" gives "012" and "A B". It throws Refused when there is
// no blank, so it may be called only where SaveDraft catches that.
QStringList ItemParts(const QString &item)
{
    const qsizetype blank = item.indexOf(QLatin1Char(' '));
    if (blank < 0)
        throw Refused{{QStringLiteral("收费项目“%1”没有代号和名称").arg(item)}};
    return {item.left(blank), item.mid(blank + 1)};
}

// Returns the reason a row is refused, or an empty text. A last row without an item passes, unless
// the grid's cursor is on row 1. Amounts are checked for being filled in, not for being numbers.
QString GridCheck(const QStringList &row, bool last, int currentRow)
{
    const QString item = row.value(0);
    if (last && item.isEmpty())
        return currentRow == 1 ? QStringLiteral("收费项目不能为空") : QString();
    if (item.isEmpty())
        return QStringLiteral("收费项目不能为空");
    if (row.value(1).isEmpty())
        return QStringLiteral("标准金额不能为空");
    if (row.value(2).isEmpty())
        return QStringLiteral("实收金额不能为空");
    return QString();
}

} // namespace

QString RoomGoneText() { return QStringLiteral("所选的室已不存在或已删除，请重新选择"); }

// The order of the checks decides which message the user sees, as the first failure returns at
// once.
std::optional<Refusal> CheckDraft(const LegacyDraft &d)
{
    const bool property = d.kindCode == PropertyChangeCode;
    if (d.reason.isEmpty())
        return Refusal{QStringLiteral("事由不能为空"), false, property ? QString() : QStringLiteral("Text10")};
    if (d.oldHousehold.isEmpty())
        return Refusal{property ? QStringLiteral("原住户名称不能为空") : QStringLiteral("住户名称不能为空")};
    if (d.newHousehold.isEmpty())
        return Refusal{property ? QStringLiteral("新住户名称不能为空 ") : QStringLiteral("住户名称不能为空 "), false,
                       property ? QStringLiteral("Text4") : QString()};
    // The identity card is optional: an empty one passes, a filled one must satisfy CheckIdCardNo.
    if (property && !d.idCard.isEmpty() && !CheckIdCardNo(d.idCard))
        return Refusal{QStringLiteral("身份证不符合要求"), true};
    for (qsizetype i = 0; i < d.fresh.size(); ++i) {
        const QString why = GridCheck(d.fresh[i], i == d.fresh.size() - 1, d.currentRow);
        if (!why.isEmpty())
            return Refusal{why};
    }
    return std::nullopt;
}

SaveOutcome SaveDraft(const db::Db &db, const LegacyDraft &d, const QString &operatorNo, int year)
{
    const bool property = d.kindCode == PropertyChangeCode;
    const QString prefix = NumberPrefix(KindName(d.kindCode), year);
    SaveOutcome out;
    try {
        // The body can run again after a clash on the number, so the number and the line ID are
        // made inside it, and each run overwrites out.number.
        db.transactionWithUniqueRetry([&] {
            // The room may have gone since it was chosen.
            if (!db.queryOne(QStringLiteral("SELECT S_ID FROM 室表 WHERE S_ID = ? AND sc = 0"), {d.room}))
                throw Refused{{RoomGoneText(), false, QString()}};
            const auto digits = SerialDigits(db);
            if (!digits)
                throw Refused{{QStringLiteral("请先设置签报文号规则")}};
            LegacyNumber number;
            try {
                number = NextNumber(db, prefix, *digits);
            } catch (const NumberingError &e) {
                // Turned into Refused because the outer catch knows only that type; a
                // NumberingError would otherwise escape to the caller.
                throw Refused{{e.text()}};
            }
            // Set before the remaining steps, so a later refusal comes back together with a
            // number. Callers must test `refused`, not the number.
            out.number = number.whole();
            db.exec(QStringLiteral("INSERT INTO 签报情况表 (文号字, 流水号, 签报类型代号, 签报类型, 管理处, 签报事由, 用户代号,"
                                   " 拟稿人, 拟稿日期) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {number.prefix, number.serial, d.kindCode, KindName(d.kindCode), d.estateItem, d.reason, operatorNo,
                     d.drafter, d.draftDate});
            qint64 line = 0;
            if (property) {
                QString oldNature = QStringLiteral(""); // empty, never NULL
                // A property change takes the old nature from the room itself, not from the draft,
                // as "code name". When no nature matches, the text stays empty.
                if (const auto row = db.queryOne(QStringLiteral("SELECT k.FWXZ_DH, k.FWXZ_XZ FROM 室表 s, FWXZK k"
                                                                " WHERE s.房屋性质 = k.FWXZ_DH AND s.S_ID = ? ORDER BY k.FWXZ_ID"),
                                                 {d.room}))
                    oldNature = row->str(QStringLiteral("FWXZ_DH")) + QLatin1Char(' ') + row->str(QStringLiteral("FWXZ_XZ"));
                line = db.insert(QStringLiteral("INSERT INTO 签报业主表 (签报文号, s_ID, 原业户, 新业户, 联系电话, 工作单位, 身份证,"
                                                " 购房日期, 进户日期, 起收日期, 迁出日期, 原房屋性质)"
                                                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                 {out.number, d.room, d.oldHousehold, d.newHousehold, TextOrNull(d.phone),
                                  TextOrNull(d.employer), TextOrNull(d.idCard), d.purchase, d.moveIn, d.chargeStart,
                                  d.moveOut, oldNature});
            } else {
                // Here both natures come from the draft, and the contact fields and move dates are
                // not written.
                line = db.insert(QStringLiteral("INSERT INTO 签报业主表 (签报文号, s_ID, 原业户, 新业户, 原房屋性质, 新房屋性质, 变更日期)"
                                                " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                 {out.number, d.room, d.oldHousehold, d.newHousehold, d.oldNature, d.newNature, d.changeDate});
            }
            for (const QStringList &row : d.former) {
                const QStringList item = ItemParts(row.value(0));
                db.exec(QStringLiteral("INSERT INTO 签报原收费标准情况表 (签报业主表ID, 费用项目代号, 费用项目名称, 标准金额, 实收金额,"
                                       " 起收日期) VALUES (?, ?, ?, ?, ?, ?)"),
                        {line, item[0], item[1], AmountValue(row.value(1)), AmountValue(row.value(2)), DateValue(row.value(3))});
            }
            for (qsizetype i = 0; i < d.fresh.size(); ++i) {
                const QStringList &row = d.fresh[i];
                // The blank last row that GridCheck lets pass is left out here. A blank row
                // further up would reach ItemParts and refuse the whole save.
                if (i == d.fresh.size() - 1 && row.value(0).isEmpty())
                    break;
                const QStringList item = ItemParts(row.value(0));
                db.exec(QStringLiteral("INSERT INTO 签报新收费标准情况表 (签报业主表ID, 费用项目代号, 费用项目名称, 标准金额, 实收金额,"
                                       " 调整日期) VALUES (?, ?, ?, ?, ?, ?)"),
                        {line, item[0], item[1], AmountValue(row.value(1)), AmountValue(row.value(2)), d.changeDate});
            }
            const db::Rows route = db.query(QStringLiteral("SELECT 用户代号, 用户名, 顺序 FROM 签报流转列表"
                                                           " WHERE 签报类型代号 = ? ORDER BY 顺序, ID"), {d.kindCode});
            // By now the header, household and standards are written; the throw takes them all
            // back, so no report is stored without a route.
            if (route.isEmpty())
                throw Refused{{QStringLiteral("请进行签报流程的设置")}};
            for (const db::Row &step : route)
                db.exec(QStringLiteral("INSERT INTO 签报流转情况表 (签报文号, 用户代号, 用户名, 顺序) VALUES (?, ?, ?, ?)"),
                        {out.number, step.str(QStringLiteral("用户代号")), step.str(QStringLiteral("用户名")),
                         step.toInt(QStringLiteral("顺序"))});
        });
    } catch (const Refused &r) {
        out.refused = r.refusal;
    }
    return out;
}

} // namespace signreports::legacy

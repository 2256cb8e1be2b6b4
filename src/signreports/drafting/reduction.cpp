/*
 * Holds the rules for fee-reduction entries and moves them to and from their row in 签报减免信息.
 * Amounts stay text while they are edited, and ParseAmount is the one gate through which checks,
 * typing hints and the save turn them into Money. One-time and long-term reductions share the same
 * row: the save fills the columns of the chosen kind and nulls those of the other. The row is
 * found by the report number that SaveHeader puts into the outcome, so the header has to be
 * written before it.
 */
#include "reduction.h"


namespace signreports {

namespace {
QString u8(const char *s) { return QString::fromUtf8(s); }


} // namespace

// Empty text is a valid 0 and not an error, so callers that need a typed amount must test for
// emptiness themselves, as CheckReduction does.
std::optional<Money> ParseAmount(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Money();
    // isDigit() also accepts the digits of other scripts, hence the limit to ASCII. A sign fails
    // here too, which keeps the result from being negative.
    for (QChar c : t)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.'))
            return std::nullopt;
    // Counts the digits before the dot, or all of them without one: "123.45" has 3, "123" has 3,
    // ".5" has 0.
    const int dot = t.indexOf(QLatin1Char('.'));
    const int whole = dot < 0 ? t.size() : dot;
    if (whole > Money::EntryWholeDigits || t.count(QLatin1Char('.')) > 1)
        return std::nullopt;
    return Money::parse(t);
}

EntryCheck CheckReduction(const ReductionEntry &e)
{
    // Unreadable text counts as 0 here, so an unreadable 应收金额 ends in the refusal below that
    // nothing can be reduced.
    auto amount = [](const QString &t) { return ParseAmount(t).value_or(Money()); };
    if (e.reason.isEmpty())
        return {u8("事由不能为空"), QStringLiteral("Text1")};
    if (e.longTerm) {
        if (e.householdName.isEmpty())
            return {u8("请选择业户信息"), QString()};
        if (e.feeItem.isEmpty())
            return {u8("请选择需要减免的收费项目"), QStringLiteral("Combo2")};
        if (e.newAmount.isEmpty())
            return {u8("请输入减免后的金额"), QStringLiteral("Text6")};
        if (e.reductionKind.isEmpty())
            return {u8("该业户不进行减免,不必签报"), QString()};
        if (!e.natureChosen)
            return {u8("请选择签报性质!"), QString()};
        if (!ParseAmount(e.newAmount) || !ParseAmount(e.standard) || !ParseAmount(e.charged))
            return {u8("减免后金额不是正确的金额，请重新输入"), QStringLiteral("Text6")};
        return {};
    }
    if (e.householdName.isEmpty())
        return {u8("请选择业户信息"), QString()};
    if (e.feeItem.isEmpty())
        return {u8("请选择需要减免的收费项目"), QStringLiteral("Combo3")};
    // Both dates are moved to the first of their month, so the picked days do not matter: the 20th
    // to the 3rd of the same month passes.
    if (QDate(e.firstMonth.year(), e.firstMonth.month(), 1) > QDate(e.lastMonth.year(), e.lastMonth.month(), 1))
        return {u8("一次性减免的起始年月必须小于等于截止年月"), QStringLiteral("DTPicker5")};
    if (!ParseAmount(e.paid))
        return {u8("实收金额不是正确的金额，请重新输入"), QStringLiteral("Text11")};
    // Something must be left to reduce: 100.00 receivable passes with 80 paid, but not with 100.
    if (amount(e.receivable) <= amount(e.paid) || e.receivable == QLatin1String("0.00"))
        return {u8("不能进行减免"), QString()};
    // An empty 实收金额 was read as 0 above, so it gets this far when there is a receivable, and is
    // asked for here.
    if (e.paid.isEmpty())
        return {u8("请输入实收金额"), QStringLiteral("Text11")};
    return {};
}

// Example with standard 100 and charged 80: typing 120 is rejected and the box is to be cleared,
// 80 is rejected but stays, 70 gives "减免(增加)" and 90 gives "减免(减少)". The kind compares the new
// amount with what is charged now, not with the standard. Unreadable typing returns an empty
// result without a message.
LongTermTyping CheckLongTermTyping(const QString &standard, const QString &charged, const QString &newAmount)
{
    LongTermTyping t;
    const Money s = ParseAmount(standard).value_or(Money());
    const Money c = ParseAmount(charged).value_or(Money());
    const auto n = ParseAmount(newAmount);
    if (!n)
        return t;
    if (*n > s) {
        t.message = u8("减免后金额不能大于标准金额");
        t.clearNewAmount = true;
        return t;
    }
    if (*n == c) {
        t.message = u8("减免后金额不能等于实收金额");
        return t;
    }
    t.reductionKind = c > *n ? u8("减免(增加)") : u8("减免(减少)");
    return t;
}

QString ReductionAmountText(const QString &receivable, const QString &paid)
{
    const auto r = ParseAmount(receivable);
    const auto p = ParseAmount(paid);
    if (!r || !p)
        return QString();
    return (*r - *p).format();
}

SaveOutcome SaveReduction(const db::Db &db, const ReductionEntry &e, const QString &number,
                          const QList<AttachmentItem> &attachments, const QDate &today)
{
    HeaderValues v;
    v.title = e.title;
    v.kindType = kindInfo(Kind::Reduction).typeValue;
    v.detail = e.longTerm ? u8(LongTermDetail) : u8(OneTimeDetail);
    v.estate = e.estate;
    v.deptCategory = e.deptCategory;
    v.reason = e.reason;
    v.drafter = e.drafter;
    v.userNo = e.userNo;
    // No nature chosen is stored as the empty text.
    v.nature = e.nature.isNull() ? QStringLiteral("") : e.nature;
    return RunSave(db, attachments, [&](SaveOutcome &out) {
        SaveHeader(db, Kind::Reduction, number, v, today, out);
        const QString &no = out.number;
        // A re-save finds its row here and keeps it; the fee item is written by the INSERT alone,
        // so the stored one does not change.
        auto existing = db.queryOne(QStringLiteral("SELECT ID FROM 签报减免信息 WHERE 文号 = ? ORDER BY ID"), {no});
        qint64 lineId = 0;
        if (existing) {
            lineId = existing->toLong(QStringLiteral("ID"));
        } else {
            lineId = db.insert(QStringLiteral("INSERT INTO 签报减免信息 (文号, 项目代号, 项目名称) VALUES (?, ?, ?)"),
                               {no, CodeOf(e.feeItem), NameOf(e.feeItem)});
        }
        // Typed nulls for the columns that the other kind of reduction uses, so a row saved again
        // as the other kind keeps no old values.
        const QVariant noDate(QMetaType::fromType<QDate>());
        const QVariant noMoney(QMetaType::fromType<double>());
        if (e.longTerm) {
            db.exec(QStringLiteral("UPDATE 签报减免信息 SET ZH_ID = ?, 标准金额 = ?, OLD应收金额 = ?, 应收金额 = ?,"
                                   " 减免方式 = ?, 减免开始日期 = ?, 减免结束日期 = ?, 减免金额 = ?, 减免日期 = ? WHERE ID = ?"),
                    {e.householdId, AmountOrNull(e.standard), AmountOrNull(e.charged), AmountOrNull(e.newAmount),
                     e.reductionKind, noDate, noDate, noMoney, e.longTermDate, lineId});
        } else {
            // Computed again from the two amounts rather than taken from the window: 120.00
            // receivable and 100.00 paid store 20.00.
            const Money reduced = ParseAmount(e.receivable).value_or(Money()) - ParseAmount(e.paid).value_or(Money());
            db.exec(QStringLiteral("UPDATE 签报减免信息 SET ZH_ID = ?, 标准金额 = ?, OLD应收金额 = ?, 应收金额 = ?,"
                                   " 减免方式 = ?, 减免开始日期 = ?, 减免结束日期 = ?, 减免金额 = ?, 减免日期 = ? WHERE ID = ?"),
                    {e.householdId, noMoney, AmountOrNull(e.receivable), AmountOrNull(e.paid),
                     QVariant(QMetaType::fromType<QString>()), e.firstMonth, e.lastMonth, QVariant::fromValue(reduced),
                     e.oneTimeDate, lineId});
        }
    });
}

std::optional<ReductionRecord> LoadReduction(const db::Db &db, const QString &number)
{
    auto r = db.queryOne(QStringLiteral("SELECT ZH_ID, 项目代号, 项目名称, 标准金额, OLD应收金额, 应收金额, 减免方式,"
                                        " 减免开始日期, 减免结束日期, 减免金额, 减免日期 FROM 签报减免信息 WHERE 文号 = ? ORDER BY ID"),
                         {number});
    if (!r)
        return std::nullopt;
    ReductionRecord rec;
    rec.householdId = r->toLong(QStringLiteral("ZH_ID"));
    // Puts code and name back together as "code name", the form that CodeOf and NameOf take apart
    // when saving.
    rec.feeItem = r->str(QStringLiteral("项目代号")) + QLatin1Char(' ') + r->str(QStringLiteral("项目名称"));
    rec.reductionDate = r->date(QStringLiteral("减免日期"));
    rec.firstMonth = r->date(QStringLiteral("减免开始日期"));
    rec.lastMonth = r->date(QStringLiteral("减免结束日期"));
    rec.standard = AmountText(*r, QStringLiteral("标准金额"));
    rec.oldAmount = AmountText(*r, QStringLiteral("OLD应收金额"));
    rec.newAmount = AmountText(*r, QStringLiteral("应收金额"));
    rec.reduced = AmountText(*r, QStringLiteral("减免金额"));
    rec.reductionKind = r->str(QStringLiteral("减免方式"));
    return rec;
}

QString NameFromTitle(const QString &title)
{
    if (title.isEmpty())
        return QString();
    const int i = title.indexOf(QLatin1Char('['));
    const QString rest = i < 0 ? title : title.mid(i + 1);
    // The last character goes even without a "[": "Room [Ann]" gives "Ann", while "Ann" gives
    // "An".
    return rest.left(rest.size() - 1);
}

} // namespace signreports

/*
 * Holds the rules of the claim sheet between typed text and stored rows: categories with their tax
 * accounts, the claim date, amounts and totals, reading lines back, and deleting one. Amounts stay
 * text in a ClaimLine and go through ParseLineAmount or ParseLineTax whenever a value is needed,
 * so typing checks and totals accept the same forms. Checks answer with a Notice, and an empty one
 * means go on. The edit check in detail is shared by CheckClaimEditable and DeleteClaimLine, which
 * differ only in the verb put into the message.
 */
#include "claim_sheet.h"

#include "claim_internal.h"

#include <QRegularExpression>

namespace expenses {

// ---- Expense categories ---------------------------------------------------------

QList<ExpenseCategory> LoadExpenseCategories(const db::Db &db)
{
    QList<ExpenseCategory> out;
    db.forEach(QStringLiteral("SELECT 类别, 税额科目, 终止 FROM 科目类别 ORDER BY 类别, ID"), {},
               [&](const db::Row &r) {
                   out.append({r.str(QStringLiteral("类别")), r.str(QStringLiteral("税额科目")),
                               r.flag(QStringLiteral("终止"))});
               });
    return out;
}

QStringList CategoryListItems(const QList<ExpenseCategory> &categories)
{
    QStringList items;
    for (const ExpenseCategory &c : categories)
        if (!c.ended)
            items << c.name;
    // Added by code after the table's categories, so it is offered even when 科目类别 is empty.
    items << texts::SettlementRefund;
    return items;
}

QString CategoryTaxAccount(const QList<ExpenseCategory> &categories, const QString &category)
{
    if (category == texts::SettlementRefund)
        return QString();
    // Ended categories are searched too, so an older claim still finds its tax account.
    // LoadExpenseCategories sorts by name, then ID, so of two rows with one name the smaller ID
    // wins, as in TaxAccountText.
    for (const ExpenseCategory &c : categories)
        if (c.name == category)
            return c.taxAccount;
    return QString();
}

QString TaxAccountText(const db::Db &db, const QString &category)
{
    try {
        auto r = db.queryOne(QStringLiteral("SELECT k.税额科目, a.科目名称 FROM 科目类别 k"
                                            " LEFT JOIN 财务科目 a ON a.科目代号 = k.税额科目"
                                            " WHERE k.类别 = ? ORDER BY k.ID"),
                             {category});
        if (!r || r->isNull(QStringLiteral("税额科目")))
            return QString();
        return r->str(QStringLiteral("税额科目")) + QLatin1Char(' ') + r->str(QStringLiteral("科目名称"));
    } catch (const db::Error &) {
        // A failed read gives the same empty text as a category without a tax account; the caller
        // cannot tell them apart.
        return QString();
    }
}

// ---- Claim date -------------------------------------------------------------------

Notice CheckClaimDate(const QDate &date, const QDate &today)
{
    // With today in March 2012, any day of 2012 passes, 2013 is refused as not yet started, 2010
    // as closed, and of 2011 only December passes. Check the date's validity first: an invalid
    // QDate has year 0 and would be reported as a closed budget.
    const int y = date.year();
    const int c = today.year();
    if (y == c)
        return {};
    if (y > c)
        return Notice::plain(QString::number(y) + QStringLiteral("预算还没有开始执行"));
    if (c - y > 1)
        return Notice::plain(QString::number(y) + QStringLiteral("年度预算已经关闭"));
    if (date.month() != 12)
        return Notice::plain(QStringLiteral("跨年度报销只能选择12月份"));
    return {};
}

// ---- Amounts ----------------------------------------------------------------------

std::optional<Money> ParseLineAmount(const QString &text)
{
    // Both parts may be empty so that "12." and ".5" match; the test below refuses "" and ".",
    // where both are. Signs, blanks, a 14th whole digit and a fifth decimal do not match.
    static const QRegularExpression form(QStringLiteral("^([0-9]{0,13})(?:\\.([0-9]{0,4}))?$"));
    const auto m = form.match(text);
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()))
        return std::nullopt;
    // "12." becomes "12.0" before parsing.
    const auto amount = Money::parse(text.endsWith(QLatin1Char('.')) ? text + QLatin1Char('0') : text);
    // Only amounts that both database engines read back exactly.
    if (!amount || !amount->isStorable())
        return std::nullopt;
    return amount;
}

std::optional<Money> ParseLineTax(const QString &text)
{
    // An empty tax means zero, whereas an empty amount is refused by ParseLineAmount.
    if (text.isEmpty())
        return Money();
    return ParseLineAmount(text);
}

bool AmountKeyAccepted(QChar key, const QString &editorText)
{
    // isDigit also accepts digits of other scripts, which ParseLineAmount would refuse; the limit
    // of 128 keeps 0 to 9.
    if (key.isDigit() && key.unicode() < 128)
        return true;
    // Character 8 is backspace, which must pass or typing could not be corrected.
    if (key == QChar(8))
        return true;
    return key == QLatin1Char('.') && !editorText.contains(QLatin1Char('.'));
}

Notice BadLineAmount(int line, bool tax)
{
    return Notice::info((tax ? QStringLiteral("第 %1 行税额不正确！") : QStringLiteral("第 %1 行金额不正确！")).arg(line));
}

Notice ClaimTotalRefusal(const QList<ClaimLine> &lines)
{
    // The header keeps the total: it too must be read back exactly.
    if (const auto total = ClaimTotal(lines); total && !total->isStorable())
        return Notice::info(QStringLiteral("报销金额合计过大！"));
    return {};
}

Notice TypedAmountRefusal(QList<ClaimLine> lines, int index, bool tax, const QString &text)
{
    // Unfinished input passes here, although ParseLineAmount refuses both texts.
    if (text.isEmpty() || text == QLatin1String("."))
        return {};
    if (!(tax ? ParseLineTax(text) : ParseLineAmount(text)))
        return BadLineAmount(index + 1, tax);
    if (index < 0 || index >= lines.size())
        return {};
    (tax ? lines[index].tax : lines[index].amount) = text;
    return ClaimTotalRefusal(lines);
}

std::optional<Money> ClaimTotal(const QList<ClaimLine> &lines)
{
    Money total;
    for (const ClaimLine &l : lines) {
        // A line without a summary does not count, even when it has an amount.
        if (l.summary.isEmpty())
            continue;
        // Rounding comes before adding, so the total equals the sum of the two-decimal figures:
        // 1.004 and 1.004 give 2.00, not 2.01. Text that does not parse counts as zero, so this
        // total is no proof that the lines are valid.
        total += ParseLineAmount(l.amount).value_or(Money()).rounded(2);
        total += ParseLineTax(l.tax).value_or(Money()).rounded(2);
    }
    // A zero total is reported as no total, which ClaimTotalRefusal lets pass.
    if (total.isZero())
        return std::nullopt;
    return total;
}

// ---- Stored lines -----------------------------------------------------------------

QList<StoredLine> LoadClaimLines(const db::Db &db, qint64 claimId)
{
    QList<StoredLine> out;
    // The left join keeps a line whose account is no longer in 财务科目; an inner join would make it
    // vanish from the sheet.
    db.forEach(QStringLiteral("SELECT d.ID, d.科目代号, a.科目名称, d.摘要, d.金额, d.税额, d.应税科目"
                              " FROM 报销单明细 d LEFT JOIN 财务科目 a ON a.科目代号 = d.科目代号"
                              " WHERE d.报销单ID = ? ORDER BY d.ID"),
               {claimId}, [&](const db::Row &r) {
                   out.append({r.toLong(QStringLiteral("ID")), r.str(QStringLiteral("科目代号")),
                               r.str(QStringLiteral("科目名称")), r.str(QStringLiteral("摘要")),
                               r.money(QStringLiteral("金额")), r.money(QStringLiteral("税额")),
                               r.str(QStringLiteral("应税科目"))});
               });
    return out;
}

QList<ClaimLine> ToSheetLines(const QList<StoredLine> &lines)
{
    QList<ClaimLine> out;
    for (const StoredLine &s : lines) {
        ClaimLine l;
        // The ID marks the line as stored, so that a later save updates it instead of inserting a
        // second one.
        l.id = s.id;
        l.summary = s.summary;
        l.accountCode = s.accountCode;
        l.accountName = s.accountName;
        l.amount = s.amount.format(2);
        l.tax = s.tax.format(2);
        out.append(l);
    }
    return out;
}

std::optional<QString> AccountName(const db::Db &db, const QString &accountCode)
{
    auto r = db.queryOne(QStringLiteral("SELECT 科目名称 FROM 财务科目 WHERE 科目代号 = ?"), {accountCode});
    if (!r)
        return std::nullopt;
    return r->str(QStringLiteral("科目名称"));
}

Notice CheckAccountPickerContext(const ClaimSheet &sheet)
{
    if (sheet.deptCode.isEmpty())
        return Notice::info(QStringLiteral("请先选择报销部门！"));
    if (sheet.category.isEmpty())
        return Notice::info(QStringLiteral("请选择费用类别！"));
    if (!sheet.claimDate.isValid())
        return Notice::info(QStringLiteral("请输入报销日期！"));
    return {};
}

// ---- Deleting a line --------------------------------------------------------------

Notice DeleteLineQuestion(const QString &summary)
{
    return Notice{QStringLiteral("确认要删除") + summary + QStringLiteral("这个报销内容"), ui::vbYesNo, QString()};
}

namespace detail {

Notice editRefusal(const db::Db &db, qint64 claimId, const ClaimUser &user, const QString &action)
{
    // The order of the tests picks the message: a claim both submitted and voided is reported as
    // voided. The user is compared with CzyDH, the employee number written at saving, not with the
    // claimant's name.
    auto r = db.queryOne(QStringLiteral("SELECT 报批日期, 作废日期, CzyDH FROM 报销单表 WHERE 报销单ID = ?"), {claimId});
    if (!r)
        return Notice::info(QStringLiteral("该报销单已不存在，可能已被其他用户删除！"));
    if (!r->isNull(QStringLiteral("作废日期")))
        return Notice::info(QStringLiteral("该报销单已作废，不能") + action + QStringLiteral("！"));
    if (!r->isNull(QStringLiteral("报批日期")))
        return Notice::info(QStringLiteral("该报销单已提交审批，不能") + action + QStringLiteral("！"));
    if (r->str(QStringLiteral("CzyDH")) != user.employeeNo)
        return Notice::info(QStringLiteral("非本人报销单，不能") + action + QStringLiteral("！"));
    return {};
}

} // namespace detail

Notice CheckClaimEditable(const db::Db &db, qint64 claimId, const ClaimUser &user)
{
    return detail::editRefusal(db, claimId, user, QStringLiteral("修改"));
}

Notice DeleteClaimLine(const db::Db &db, qint64 lineId, const ClaimUser &user)
{
    Notice refusal;
    // The check and the deletes share one transaction, so a failure part way leaves the line with
    // its attachments. A refusal returns before anything is written.
    db.transaction([&] {
        auto line = db.queryOne(QStringLiteral("SELECT 报销单ID FROM 报销单明细 WHERE ID = ?"), {lineId});
        if (!line) {
            refusal = Notice::info(QStringLiteral("该报销明细已不存在，可能已被其他用户删除！"));
            return;
        }
        refusal = detail::editRefusal(db, line->toLong(QStringLiteral("报销单ID")), user, QStringLiteral("删除"));
        if (refusal)
            return;
        // Pictures go first because they are found through the 报销附件 rows; once those are deleted,
        // this subquery would match nothing and the pictures would stay behind.
        db.exec(QStringLiteral("DELETE FROM 报销附件图片 WHERE 附件ID IN"
                               " (SELECT ID FROM 报销附件 WHERE 报销单明细ID = ?)"),
                {lineId});
        db.exec(QStringLiteral("DELETE FROM 报销附件 WHERE 报销单明细ID = ?"), {lineId});
        db.exec(QStringLiteral("DELETE FROM 报销单明细 WHERE ID = ?"), {lineId});
    });
    return refusal;
}

} // namespace expenses

/*
 * Does the data work of cost-allocation sheets: it parses typed numbers, splits an amount and its
 * tax over departments, checks a sheet, and stores, loads, voids and copies it. Texts from boxes
 * and cells go through IsPlainNumber and MoneyOf into exact Money values, and Fixed2 turns results
 * back into text. CheckSheet has to run before SaveSheet, which does not repeat its checks and
 * reads unparsable text as 0. A sheet may change while neither its void date nor its submission
 * date is set, and the UPDATE statements of SaveSheet and VoidSheet carry that condition
 * themselves.
 */
#include "allocation_sheet.h"

#include "common/lookups.h"
#include "common/dialect.h"
#include "common/numbering.h"
#include "expenses/claim_internal.h"
#include "platform/vb.h"

#include <QRegularExpression>

namespace expenses::allocation {

using detail::Refused;
using detail::textOrNull;

namespace {

// Returned by reference so that SetBeforeSheetInsertHook and SaveSheet work on the same function
// object, which is built on first use and starts empty.
std::function<void(const QString &, qint64)> &insertHook()
{
    static std::function<void(const QString &, qint64)> hook;
    return hook;
}

QString trimmed(const QString &s) { return vb::Trim(s); }

QVariant moneyValue(const Money &m) { return QVariant::fromValue(m); }

// A stored number as plain text ("50", "33.33", "2.5"); "" for NULL.
QString plainNumber(const db::Row &r, const QString &column)
{
    if (r.isNull(column))
        return QString();
    const Money m = r.money(column);
    QString t = m.format(4);
    // Requiring a point in the text protects whole numbers: "50.0000" shrinks to "50." and then to
    // "50", where the loop stops instead of going on to "5".
    while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
        t.chop(1);
    return t;
}

QString dateOnly(const QDateTime &dt) { return dt.isValid() ? dt.date().toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

} // namespace

QStringList KindValues() { return {QStringLiteral("预算"), QStringLiteral("非预算"), QStringLiteral("其他")}; }
QStringList PaymentValues() { return {texts::Cash, texts::Bank, texts::Internal}; }
QStringList BillTypeValues()
{
    // The order matters: CheckSheet tests positions 0 and 1 (发票 and 收据) to decide whether a bill
    // number and bill count are required.
    return {QStringLiteral("发票"), QStringLiteral("收据"), QStringLiteral("合同"), QStringLiteral("分摊"),
            QStringLiteral("内部结算"), QStringLiteral("其他")};
}
QStringList MethodValues() { return {texts::ByQuantity, texts::ByRatio}; }

// ---- Numbers ---------------------------------------------------------------------------

bool IsPlainNumber(const QString &text)
{
    // At most 13 digits before the point; with four decimals that is 17 digits, which fits the
    // 64-bit unit count of Money. "5." and ".5" match, a lone "." does not.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d{1,13}(\\.\\d*)?|\\.\\d+)$"));
    const QString t = text.trimmed();
    return re.match(t).hasMatch() && Money::parse(t).has_value();
}

Money MoneyOf(const QString &text)
{
    if (!IsPlainNumber(text))
        return Money();
    // The check above has already parsed the same trimmed text, so the optional holds a value
    // here.
    return *Money::parse(text.trimmed());
}

QString Fixed2(const Money &m)
{
    detail::TextBuffer buf;
    // toString makes a string of its own from the view, since the buffer ends with this function.
    return detail::moneyText(m, buf).toString();
}

QString ShareRow::deptCode() const { return detail::beforeFirstBlank(dept); }

QString ShareRow::deptName() const
{
    // Splits at the first blank only, so a name that contains blanks stays whole; a text without a
    // blank is all code and has no name.
    const int i = dept.indexOf(QLatin1Char(' '));
    return i < 0 ? QString() : dept.mid(i + 1);
}

// ---- Split ------------------------------------------------------------------------------

namespace {

// a × b / c to the cent, halves away from zero, in exact arithmetic: the
// values carry four decimals, so the product fits in 128 bits.
Money mulDiv(const Money &a, const Money &b, const Money &c)
{
    // c must not be zero. Callers pass the constants 100 or 1, or a total they have tested.
    // Example: 50 × 0.05 / 100 is 500000 × 500 = 250000000 over a scaled divisor of 100000000,
    // giving quotient 2 and remainder 50000000; twice the remainder reaches the divisor, so the
    // result is 3 cents, 0.03.
    const __int128 num = static_cast<__int128>(a.units()) * b.units();
    const __int128 den = static_cast<__int128>(c.units());
    // num / den is in units (1/10000); round to the cent (100 units).
    const __int128 scaledDen = den * 100;
    __int128 q = num / scaledDen;
    const __int128 r = num % scaledDen;
    // The sign comes from the operands, not from q: integer division truncates toward zero, so
    // -0.005 leaves q at 0 and its sign would be lost before the rounding step.
    const bool negative = (num < 0) != (scaledDen < 0);
    const __int128 absR = r < 0 ? -r : r;
    const __int128 absD = scaledDen < 0 ? -scaledDen : scaledDen;
    if (absR * 2 >= absD)
        q += negative ? -1 : 1;
    // q counts cents; times 100 it is back in units of 1/10000.
    return Money::fromUnits(static_cast<int64_t>(q * 100));
}

} // namespace

SplitCells SplitShare(const QString &method, const QString &share, const QString &amount, const QString &tax,
                      const QString &unitPrice)
{
    SplitCells out;
    const Money s = MoneyOf(share);
    const Money total = MoneyOf(amount);
    const Money totalTax = MoneyOf(tax);
    const Money hundred = Money::fromYuan(100);
    // The ratio branch divides by the constant 100, so the tax is worked out without looking at
    // the total: 30 of 200.00 with tax 12.00 gives 60.00 and 3.60. Any other method text falls
    // through to the quantity rule.
    if (method == texts::ByRatio) {
        out.amount = Fixed2(mulDiv(s, total, hundred));
        out.tax = Fixed2(mulDiv(s, totalTax, hundred));
        return out;
    }
    // Dividing by 1 yuan brings the product of two unit counts back to one scale and rounds it to
    // the cent.
    const Money a = mulDiv(s, MoneyOf(unitPrice), Money::fromYuan(1));
    out.amount = Fixed2(a);
    // The tax follows from the rounded amount, the one the cell shows. Quantity 3 at 33.335 is
    // 100.005, shown as 100.01; of a total of 200.02 with tax 12.00 that gives 6.00. Typing 100.01
    // into the amount cell gives the same tax, as both go through TaxOfAmount.
    out.tax = TaxOfAmount(out.amount, amount, tax);
    return out;
}

QString TaxOfAmount(const QString &shareAmount, const QString &amount, const QString &tax)
{
    const Money total = MoneyOf(amount);
    // Keeps the divisor of mulDiv from being zero. An unparsable total counts as 0 and ends here
    // too.
    if (total.isZero())
        return QString();
    return Fixed2(mulDiv(MoneyOf(shareAmount), MoneyOf(tax), total));
}

std::optional<QString> AmountOfQuantity(const QString &quantity, const QString &unitPrice)
{
    // A blank box means there is nothing to compute, which nullopt keeps apart from a real result
    // of "0.00". Text that is not a number is not blank and counts as 0.
    if (trimmed(quantity).isEmpty() || trimmed(unitPrice).isEmpty())
        return std::nullopt;
    return Fixed2(mulDiv(MoneyOf(quantity), MoneyOf(unitPrice), Money::fromYuan(1)));
}

ShareTotals TotalsOf(const QList<ShareRow> &rows)
{
    ShareTotals t;
    // Without rows the defaults of ShareTotals stand, so the shares box reads "0"; with rows it
    // has the two-decimal form.
    if (rows.isEmpty())
        return t;
    Money shares, amounts, taxes;
    for (const ShareRow &r : rows) {
        // Sums the exact values and formats once at the end; blank or unparsable cells add 0.
        shares += MoneyOf(r.share);
        amounts += MoneyOf(r.amount);
        taxes += MoneyOf(r.tax);
    }
    t.shares = Fixed2(shares);
    t.amounts = Fixed2(amounts);
    t.taxes = Fixed2(taxes);
    return t;
}

// ---- States --------------------------------------------------------------------------------

QString StateText(const QDateTime &voided, const QDateTime &submitted, const QDateTime &decided, int passed)
{
    // The order of the tests is the precedence: a void sheet shows as void even if it was
    // submitted, and the decision date counts only once a submission date exists. ReadSheetCells
    // builds the same texts from the same tests, so change both together.
    if (voided.isValid())
        return QStringLiteral("【已作废】");
    if (!submitted.isValid())
        return QStringLiteral("【未提交】");
    if (!decided.isValid())
        return QStringLiteral("【审批中】提交日期：") + dateOnly(submitted);
    if (passed == 1)
        return QStringLiteral("【审批通过】审批日期：") + dateOnly(decided);
    // A decided sheet with any flag other than 1 counts as rejected.
    return QStringLiteral("【审批未通过】审批日期：") + dateOnly(decided);
}

SheetCommands CommandsFor(bool voided, bool submitted, const QString &stateLabel)
{
    SheetCommands c;
    const bool open = !voided && !submitted;
    c.save = c.submit = c.voidIt = c.deleteRow = c.dateButton = open;
    c.upload = c.deleteFile = open;
    c.copy = true;
    // The label can only take commands away. A sheet without dates but with another label, such as
    // 审核中, loses submit, void and the file commands, while save, row deletion and the date button
    // still follow the dates.
    if (stateLabel != texts::NotSubmitted)
        c.submit = c.voidIt = c.upload = c.deleteFile = false;
    return c;
}

ListStatement SheetListStatement(db::Engine e, const QString &deptNo, bool showAll)
{
    // Read by position with the dates as text: a department may hold
    // thousands of sheets.
    const auto day = [e](const char *column) {
        // The date-to-text expression depends on the engine, so it is generated for the connected
        // database.
        return db::sql::dateText(e, QString::fromUtf8(column), db::sql::DateStyle::YYYY_MM_DD);
    };
    // ReadSheetCells reads these columns by position, 0 for 分摊单编号 up to 10 for 报销单ID. A column
    // added, removed or moved here shifts the indexes there.
    QString sql = QStringLiteral("SELECT 分摊单编号, 项目, 分摊摘要, %1, 金额, 税额, %2, %3, %4, 是否通过, 报销单ID"
                                 " FROM 分摊单表 WHERE 分摊部门 = ?")
                      .arg(day("分摊日期"), day("作废日期"), day("提交日期"), day("通过日期"));
    // The brackets are needed: AND binds tighter than OR, so without them the department and void
    // conditions would each apply to just one of the two states. The void date is tested
    // separately because VoidSheet leaves 状态 as it was.
    if (!showAll)
        sql += QStringLiteral(" AND (状态 = '未提交' OR 状态 = '审核中') AND 作废日期 IS NULL");
    // The number breaks ties between sheets of the same day, which keeps the list order stable.
    sql += QStringLiteral(" ORDER BY 分摊日期, 分摊单编号");
    return {sql, {deptNo}};
}

QList<SheetListRow> ListSheets(const db::Db &db, const QString &deptNo, bool showAll)
{
    QList<SheetListRow> out;
    ReadSheetCells(db, deptNo, showAll, [&](const SheetListCells &c) {
        // The cells are views that end with this call, so each one is turned into a string of its
        // own before it is kept.
        out << SheetListRow{c.number.toString(), c.project.toString(), c.summary.toString(), c.date.toString(),
                            c.amount.toString(), c.tax.toString(), c.state.toString(), c.claimId.toString()};
    });
    return out;
}

namespace {

// A value's text, seen where the driver keeps it when it is text; otherwise
// converted into `held`.
QStringView textOf(const QVariant &v, QString &held)
{
    // Returns a view into the QString inside v, so v has to outlive the view; in the other case
    // `held` must. The caller keeps arrays of both for that reason.
    if (v.typeId() == QMetaType::QString)
        return *static_cast<const QString *>(v.constData());
    held = v.toString();
    return held;
}

} // namespace

void ReadSheetCells(const db::Db &db, const QString &deptNo, bool showAll,
                    const std::function<void(const SheetListCells &)> &take)
{
    const ListStatement st = SheetListStatement(db.engine(), deptNo, showAll);
    // On PostgreSQL a row's texts are decoded from the server's text one
    // after another into one buffer kept from row to row, without a value or
    // a string of their own, then seen as views of it; SQLite's driver holds
    // each row's values already made, and their texts are seen where they are.
    const bool serverText = db.engine() == db::Engine::PostgreSQL;
    QString texts;
    std::u16string state; // the state with its day, written anew for each row
    detail::forEachRow(db, st.sql, st.values, [&](const db::Cursor &q) {
        // Positions 4 and 5 (amounts), 9 (pass flag) and 10 (claim ID) are read as numbers further
        // down. In `views` the void, submission and decision days therefore sit at 4, 5 and 6.
        constexpr int kTextColumns[7] = {0, 1, 2, 3, 6, 7, 8}; // number, project, summary, date, the three days
        QStringView views[7];
        // Declared outside the branch because the views taken in it are still read when `take`
        // runs at the end of the row.
        QVariant values[7];
        QString held[7];
        if (serverText) {
            // Empties the text but keeps its storage, so later rows can reuse it.
            texts.resize(0);
            qsizetype ends[7] = {};
            for (int k = 0; k < 7; ++k) {
                q.appendText(kTextColumns[k], texts);
                ends[k] = texts.size();
            }
            // Views are cut in a second pass, after the last append: an append may move the buffer
            // and would leave earlier views pointing at freed memory. With a number of 16
            // characters and a project of 4, the ends are 16 and 20, and the project is the 4
            // characters from 16.
            for (int k = 0; k < 7; ++k) {
                const qsizetype from = k == 0 ? 0 : ends[k - 1];
                views[k] = QStringView(texts).sliced(from, ends[k] - from);
            }
        } else {
            for (int k = 0; k < 7; ++k) {
                values[k] = q.value(kTextColumns[k]);
                views[k] = textOf(values[k], held[k]);
            }
        }
        // One buffer per number, because the amount, tax and claim views of a row are alive at the
        // same time.
        detail::TextBuffer amountText, taxText, claimText;
        const auto money = [&q](int i, detail::TextBuffer &buf) {
            // NULL gives an empty cell, not "0.00".
            return q.isNull(i) ? QStringView() : detail::moneyText(q.money(i), buf);
        };
        SheetListCells c;
        c.number = views[0];
        c.project = views[1];
        c.summary = views[2];
        c.date = views[3];
        c.amount = money(4, amountText);
        c.tax = money(5, taxText);
        // The heading and the day are joined in the shared `state` string. One string is enough
        // since at most one branch below calls this for a row; the view lasts until the next row
        // writes over it.
        const auto stamped = [&](QStringView head, QStringView dayText) {
            state.assign(head.utf16(), size_t(head.size()));
            state.append(dayText.utf16(), size_t(dayText.size()));
            return QStringView(state);
        };
        // Works from the NULL tests and the days already formatted by the server, with the same
        // precedence as StateText. A NULL pass flag on a decided sheet counts as not passed.
        if (!q.isNull(6))
            c.state = u"【已作废】";
        else if (q.isNull(7))
            c.state = u"【未提交】";
        else if (q.isNull(8))
            c.state = stamped(u"【审批中】提交日期：", views[5]);
        else if (!q.isNull(9) && q.toInt(9) == 1)
            c.state = stamped(u"【审批通过】审批日期：", views[6]);
        else
            c.state = stamped(u"【审批未通过】审批日期：", views[6]);
        if (!q.isNull(10))
            c.claimId = detail::numberText(q.toLong(10), claimText);
        // Has to come last, while the buffers behind the views still hold this row.
        take(c);
    });
}

// ---- Checks ----------------------------------------------------------------------------------

SaveCheck CheckSheet(const AllocationSheet &s)
{
    // Builds a plain refusal; `question` stays false, so the window must not offer to save anyway.
    auto fail = [](const QString &text, const QString &focus = QString()) {
        return SaveCheck{Notice::info(text), focus, false};
    };
    const bool cash = s.payment == texts::Cash;
    const bool bank = s.payment == texts::Bank;
    // Cash and bank payments need bill details; internal settlement skips those checks.
    const bool bills = cash || bank;
    // -1 for a type that is not in the list, which then needs neither a bill number nor the count
    // check of types 0 and 1.
    const int billIndex = BillTypeValues().indexOf(s.billType);

    if (trimmed(s.method).isEmpty())
        return fail(QStringLiteral("请选择分摊方式！"), QStringLiteral("Combo2"));
    if (trimmed(s.accountCode).isEmpty())
        return fail(QStringLiteral("请选择对应科目！"));
    if (trimmed(s.project).isEmpty())
        return fail(QStringLiteral("请输入项目名称！"));
    if (bills && s.billType.isEmpty())
        return fail(QStringLiteral("请输入附件类型！"), QStringLiteral("Combo1"));
    if (bills && (billIndex == 0 || billIndex == 1) && trimmed(s.billNo).isEmpty())
        return fail(QStringLiteral("请输入票据编号！"), QStringLiteral("Text11"));
    if (bills && (billIndex == 0 || billIndex == 1) && trimmed(s.billCount).isEmpty())
        return fail(QStringLiteral("请输入票据数量！"), QStringLiteral("Text14"));
    // The bill count is a whole number whatever the payment (the column is).
    const QString count = trimmed(s.billCount);
    // For cash and bank a blank count fails here even for types such as 合同; for internal
    // settlement a blank passes. The point is refused because SaveSheet converts the text with
    // toLongLong, which turns "2.5" into 0.
    if ((bills || !count.isEmpty()) && (!IsPlainNumber(count) || count.contains(QLatin1Char('.'))))
        return fail(QStringLiteral("请输入整数！"), QStringLiteral("Text14"));
    if (trimmed(s.amount).isEmpty())
        return fail(QStringLiteral("请输入金额！"), QStringLiteral("Text15"));
    if (!IsPlainNumber(s.amount))
        return fail(QStringLiteral("请输入数字！"), QStringLiteral("Text15"));
    // These three are optional: blank passes, but any other text must be a number, since MoneyOf
    // would silently read it as 0.
    for (const auto &[text, focus] : {std::pair{s.tax, QStringLiteral("Text23")}, std::pair{s.quantity, QStringLiteral("Text21")},
                                      std::pair{s.unitPrice, QStringLiteral("Text22")}})
        if (!trimmed(text).isEmpty() && !IsPlainNumber(text))
            return fail(QStringLiteral("请输入数字！"), focus);
    if (trimmed(s.description).isEmpty())
        return fail(QStringLiteral("请输入分摊说明！"), QStringLiteral("Text2"));
    if (trimmed(s.summary).isEmpty())
        return SaveCheck{Notice{QStringLiteral("请输入分摊摘要！"), ui::vbInformation, QStringLiteral("系统说明")},
                         QStringLiteral("Text7"), false};
    // Runs before the sums below, which would count a mistyped cell as 0 and report a wrong total
    // instead of the row at fault. The message counts rows from 1.
    for (int i = 0; i < s.shares.size(); ++i) {
        const ShareRow &r = s.shares[i];
        for (const QString &cell : {r.share, r.amount, r.tax})
            if (!trimmed(cell).isEmpty() && !IsPlainNumber(cell))
                return fail(QStringLiteral("第%1行的分摊数据“%2”不是数字，请检查！").arg(i + 1).arg(cell));
    }
    // The sums of the grid, never the boxes: they may lag behind a deleted row.
    Money amounts, taxes;
    for (const ShareRow &r : s.shares) {
        amounts += MoneyOf(r.amount);
        taxes += MoneyOf(r.tax);
    }
    // Compared exactly, with no tolerance: three shares of 33.33 make 99.99 and are refused
    // against 100.00, so one share has to carry the last cent. A sheet without shares fails unless
    // its amount is 0.
    if (amounts != MoneyOf(s.amount))
        return SaveCheck{Notice::plain(QStringLiteral("分摊金额合计与被分摊金额不符，请核对")), QString(), false};
    // A blank tax counts as 0, and then neither the tax account nor the tax sum is checked.
    const Money tax = MoneyOf(s.tax);
    if (tax > Money() && trimmed(s.taxAccount).isEmpty())
        return fail(QStringLiteral("有税额发生，请设置应税科目！"), QStringLiteral("Text24"));
    if (tax > Money() && taxes != tax)
        return fail(QStringLiteral("总税额与分摊税额合计数不一致,请检查!"));
    if (bank && trimmed(s.payee).isEmpty())
        return fail(QStringLiteral("请输入对方单位！"), QStringLiteral("Text8"));
    if (bank && trimmed(s.payeeBank).isEmpty())
        return fail(QStringLiteral("请输入开户银行！"), QStringLiteral("Text9"));
    if (bank && trimmed(s.payeeAccount).isEmpty())
        return fail(QStringLiteral("请输入银行帐号！"), QStringLiteral("Text10"));
    const int ask = ui::vbYesNo | ui::vbQuestion;
    // The card questions come last, so the user is asked to confirm only a sheet that has passed
    // the other checks. A missing bank is asked about first, and then the card number is not asked
    // about separately.
    if (cash && s.cardBank.isEmpty())
        return SaveCheck{Notice{QStringLiteral("未设置报销人的银行卡\n确认不用银行卡报销？"), ask, QStringLiteral("系统提示")},
                         QString(), true};
    if (cash && s.cardNo.isEmpty())
        return SaveCheck{Notice{QStringLiteral("未设置报销人的银行卡帐号\n确认不用银行卡报销？"), ask, QStringLiteral("系统提示")},
                         QString(), true};
    // An empty result means the sheet may be saved.
    return {};
}

// ---- Save ------------------------------------------------------------------------------------

Notice SavedNotice() { return Notice::info(QStringLiteral("费用分摊单保存成功！")); }

// Stays in force for later saves until it is replaced; an empty function switches it off.
void SetBeforeSheetInsertHook(std::function<void(const QString &, qint64)> hook) { insertHook() = std::move(hook); }

QString FormatSheetNumber(int year, const QString &deptNo, qint64 serial)
{
    // Year 2024, department "0101" and serial 57 give "2024-0101-000057". Six digits is a minimum
    // width: a longer serial is written in full.
    return QStringLiteral("%1-%2-%3").arg(year).arg(deptNo).arg(serial, 6, 10, QLatin1Char('0'));
}

Notice ChangeRefusal(const db::Db &db, const QString &number, const QString &action)
{
    // Reads the state but holds nothing back: an empty result may be outdated by the time of a
    // later write, so writers also need the date conditions in their own UPDATE. The void date is
    // tested first and decides the message when both dates are set.
    const auto r = db.queryOne(QStringLiteral("SELECT 作废日期, 提交日期 FROM 分摊单表 WHERE 分摊单编号 = ?"), {number});
    if (!r)
        return Notice::info(QStringLiteral("分摊单【") + number + QStringLiteral("】已不存在，可能已被其他用户删除，不能") + action + QStringLiteral("！"));
    if (!r->isNull(QStringLiteral("作废日期")))
        return Notice::info(QStringLiteral("分摊单【") + number + QStringLiteral("】已作废，不能") + action + QStringLiteral("！"));
    if (!r->isNull(QStringLiteral("提交日期")))
        return Notice::info(QStringLiteral("分摊单【") + number + QStringLiteral("】已提交审批，不能") + action + QStringLiteral("！"));
    return {};
}

SaveResult SaveSheet(const db::Db &db, const AllocationSheet &s, const ClaimUser &user, const QDateTime &now)
{
    SaveResult result;
    const auto opt = [](const QString &t) { return textOrNull(vb::Trim(t)); };
    // Keeps blank apart from zero: a blank quantity, unit price or share is stored as NULL, and
    // LoadSheet shows it as blank again. Amounts and taxes do not go through this and are stored
    // as 0 when blank.
    const auto num = [](const QString &t) { return vb::Trim(t).isEmpty() ? QVariant() : moneyValue(MoneyOf(t)); };
    // The header row stores the whole tax account text, the share rows just its code.
    const QString taxCode = detail::beforeFirstBlank(s.taxAccount);
    try {
        // The body can run again after a unique-key conflict, so it must start afresh: the
        // collected IDs are cleared and the number is taken from the sheet again, not from the
        // failed attempt.
        db.transactionWithUniqueRetry([&] {
            result.shareIds.clear();
            QString number = s.number;
            // One value for each column in `names`, in the same order; INSERT and UPDATE both rely
            // on it, so a new column has to be added at the same place in both. Department and
            // operator come from the session user, not from the sheet, and the state is set back
            // to 未提交.
            const db::Params columns{
                s.method, s.kind, s.category, s.payment, textOrNull(s.cardBank), textOrNull(s.cardName),
                textOrNull(s.cardNo), opt(s.payee), opt(s.payeeBank), opt(s.payeeAccount), user.deptNo, s.preparer,
                s.claimant, s.accountCode, s.billType, opt(s.project), opt(s.issuer), opt(s.signNo), opt(s.sizeModel),
                opt(s.article), num(s.quantity), num(s.unitPrice), vb::Trim(s.billNo),
                vb::Trim(s.billCount).isEmpty() ? QVariant() : QVariant(vb::Trim(s.billCount).toLongLong()),
                moneyValue(MoneyOf(s.amount)), texts::NotSubmitted, vb::Trim(s.description), vb::Trim(s.summary),
                moneyValue(MoneyOf(s.tax)), textOrNull(s.taxAccount), user.employeeNo, now};
            static const QString names = QStringLiteral(
                "分摊方式, 分摊类型, 分摊费用类别, 付款方式, 发卡银行, 银行卡种类, 银行卡号, 对方单位名称, 对方银行, 对方帐号,"
                " 分摊部门, 制单人, 报销人, 对应科目, 附件类型, 项目, 出票单位, 签报号, 规格型号, 品名, 数量, 单价, 票据编号,"
                " 票据数量, 金额, 状态, 分摊说明, 分摊摘要, 税额, 应税科目, CzyDH, updatedate");
            if (number.isEmpty()) {
                qint64 serial = common::NextInSeries(db, QStringLiteral("分摊单表.流水号"),
                                                     QStringLiteral("SELECT MAX(流水号) FROM 分摊单表"));
                // Steps past numbers already in the table. The serial moves along with the number,
                // so the stored 流水号 matches the last part of 分摊单编号.
                for (;;) {
                    number = FormatSheetNumber(now.date().year(), user.deptNo, serial);
                    if (!db.queryOne(QStringLiteral("SELECT 流水号 FROM 分摊单表 WHERE 分摊单编号 = ?"), {number}))
                        break;
                    ++serial;
                }
                // Runs after the number is found free and before the row exists, which lets a test
                // put a competing row in between.
                if (insertHook())
                    insertHook()(number, serial);
                // These three stand before `columns`, as in the column list of the INSERT.
                db::Params values{number, serial, s.date};
                values << columns;
                db.exec(QStringLiteral("INSERT INTO 分摊单表 (分摊单编号, 流水号, 分摊日期, ") + names
                            + QStringLiteral(") VALUES (") + common::Placeholders(int(values.size())) + QStringLiteral(")"),
                        values);
            } else {
                QStringList sets;
                // Turns the shared column list into "column = ?" pieces in the same order, so the
                // list must hold bare column names separated by commas.
                for (const QString &n : names.split(QLatin1Char(',')))
                    sets << n.trimmed() + QStringLiteral(" = ?");
                db::Params values = columns;
                // Last, because the placeholder of the WHERE clause follows those of the SET list.
                values << number;
                const int n = db.exec(QStringLiteral("UPDATE 分摊单表 SET ") + sets.join(QStringLiteral(", "))
                                          + QStringLiteral(" WHERE 分摊单编号 = ? AND 作废日期 IS NULL AND 提交日期 IS NULL"),
                                      values);
                // No row changed means the sheet is gone, void or submitted; ChangeRefusal finds
                // out which. The throw leaves before the share rows are deleted below.
                if (n == 0)
                    throw Refused{ChangeRefusal(db, number, QStringLiteral("保存"))};
            }
            // Shares are replaced as a whole instead of compared, so a row removed in the grid
            // also disappears from the table. The saved rows get new IDs each time, which is why
            // they are returned.
            db.exec(QStringLiteral("DELETE FROM 分摊单明细表 WHERE 分摊单编号 = ?"), {number});
            for (const ShareRow &r : s.shares) {
                // The share's summary carries its department: 房租 for "0101 财务部" becomes 房租(财务部).
                // The IDs are collected in the order of `s.shares`, so the caller can match them
                // by position.
                const qint64 id = db.insert(
                    QStringLiteral("INSERT INTO 分摊单明细表 (分摊单编号, 部门编号, 分摊比例, 分摊金额, 分摊税额, 应税科目,"
                                   " 部门分摊摘要, CzyDH, updatedate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {number, r.deptCode(), num(r.share), moneyValue(MoneyOf(r.amount)), moneyValue(MoneyOf(r.tax)),
                     textOrNull(taxCode), s.summary + QStringLiteral("(") + r.deptName() + QStringLiteral(")"),
                     user.employeeNo, now});
                result.shareIds << id;
            }
            result.number = number;
        });
    } catch (const Refused &r) {
        // Only refusals are turned into a result; database errors pass on to the caller.
        result.refusal = r.notice;
        return result;
    }
    result.saved = true;
    return result;
}

// ---- Load, void, copy ---------------------------------------------------------------------

std::optional<AllocationSheet> LoadSheet(const db::Db &db, const QString &number)
{
    // The left join lets a sheet load even when its account code has no row in 财务科目.
    const auto h = db.queryOne(QStringLiteral("SELECT t.*, k.科目名称 FROM 分摊单表 t LEFT JOIN 财务科目 k ON t.对应科目 = k.科目代号"
                                              " WHERE t.分摊单编号 = ?"),
                               {number});
    if (!h)
        return std::nullopt;
    AllocationSheet s;
    const auto str = [&](const char *c) { return h->str(QString::fromUtf8(c)); };
    s.number = str("分摊单编号");
    s.claimId = h->toLong(QStringLiteral("报销单ID"));
    s.date = h->date(QStringLiteral("分摊日期"));
    s.voided = !h->isNull(QStringLiteral("作废日期"));
    s.submitted = !h->isNull(QStringLiteral("提交日期"));
    // The void date wins over the stored state, because VoidSheet writes the date and leaves 状态
    // unchanged.
    s.stateLabel = s.voided ? texts::Void : str("状态");
    s.method = str("分摊方式");
    s.kind = str("分摊类型");
    s.category = str("分摊费用类别");
    s.payment = str("付款方式");
    s.payee = str("对方单位名称");
    s.payeeBank = str("对方银行");
    s.payeeAccount = str("对方帐号");
    s.accountCode = str("对应科目");
    s.accountName = str("科目名称");
    s.billType = str("附件类型");
    s.issuer = str("出票单位");
    s.project = str("项目");
    s.signNo = str("签报号");
    s.sizeModel = str("规格型号");
    s.article = str("品名");
    // Shown without trailing zeros, as a quantity or percentage is typed, where the amounts below
    // keep two decimals.
    s.quantity = plainNumber(*h, QStringLiteral("数量"));
    s.unitPrice = h->isNull(QStringLiteral("单价")) ? QString() : Fixed2(h->money(QStringLiteral("单价")));
    s.billNo = str("票据编号");
    s.billCount = h->isNull(QStringLiteral("票据数量")) ? QString() : QString::number(h->toLong(QStringLiteral("票据数量")));
    s.amount = Fixed2(h->money(QStringLiteral("金额")));
    s.tax = Fixed2(h->money(QStringLiteral("税额")));
    s.taxAccount = str("应税科目");
    s.description = str("分摊说明");
    s.summary = str("分摊摘要");
    s.preparer = str("制单人");
    s.claimant = str("报销人");
    s.cardBank = str("发卡银行");
    s.cardName = str("银行卡种类");
    s.cardNo = str("银行卡号");
    db.forEach(QStringLiteral("SELECT m.ID, m.部门编号, m.分摊比例, m.分摊金额, m.分摊税额, m.报销单编号, f.职能部门名称"
                              " FROM 分摊单明细表 m INNER JOIN 职能部门new f ON m.部门编号 = f.职能部门编号"
                              " WHERE m.分摊单编号 = ? ORDER BY m.ID"),
               {number}, [&](const db::Row &r) {
                   ShareRow row;
                   // Puts code and name back into the "code, blank, name" form that deptCode and
                   // deptName take apart when the sheet is saved.
                   row.dept = r.str(QStringLiteral("部门编号")) + QLatin1Char(' ') + r.str(QStringLiteral("职能部门名称"));
                   row.share = plainNumber(r, QStringLiteral("分摊比例"));
                   row.amount = Fixed2(r.money(QStringLiteral("分摊金额")));
                   row.tax = r.isNull(QStringLiteral("分摊税额")) ? QString() : Fixed2(r.money(QStringLiteral("分摊税额")));
                   row.claimNo = r.str(QStringLiteral("报销单编号"));
                   row.id = r.toLong(QStringLiteral("ID"));
                   s.shares << row;
               });
    return s;
}

Notice VoidQuestion(const QString &number)
{
    return Notice{QStringLiteral("是否要作废编号为【") + number + QStringLiteral("】的分摊费用单？"), ui::vbYesNo | ui::vbQuestion,
                  QStringLiteral("系统提示")};
}

Notice VoidSheet(const db::Db &db, const QString &number, const QDateTime &now)
{
    Notice refusal;
    db.transaction([&] {
        // The conditions sit in the UPDATE, so a sheet submitted or voided meanwhile by someone
        // else is not touched. Zero changed rows lead to ChangeRefusal for the reason, within the
        // same transaction.
        const int n = db.exec(QStringLiteral("UPDATE 分摊单表 SET 作废日期 = ? WHERE 分摊单编号 = ? AND 作废日期 IS NULL"
                                             " AND 提交日期 IS NULL"),
                              {now, number});
        if (n == 0)
            refusal = ChangeRefusal(db, number, QStringLiteral("作废"));
    });
    return refusal;
}

Notice CopyQuestion()
{
    return Notice{QStringLiteral("复制分摊单：\n将当前显示的费用分摊单复制为一个新的分摊单！\n\n您确定要复制当前显示的分摊单吗？"),
                  ui::vbYesNo | ui::vbQuestion, QStringLiteral("系统提示")};
}

AllocationSheet CopyOf(const AllocationSheet &sheet, const QDate &today)
{
    // Starts from a full copy and clears what belongs to the one expense, so accounts, payee,
    // card, project and summary carry over. A field added to AllocationSheet is copied unless it
    // is reset here.
    AllocationSheet c = sheet;
    // The empty number is what makes SaveSheet insert a new sheet instead of updating the copied
    // one.
    c.number.clear();
    c.claimId = 0;
    c.date = today;
    c.stateLabel = texts::NotSubmitted;
    c.description.clear();
    c.amount.clear();
    c.quantity.clear();
    c.unitPrice.clear();
    c.tax.clear();
    c.taxAccount.clear();
    c.billNo.clear();
    c.billCount.clear();
    // With the label reset above, this opens the commands again in CommandsFor, even for a copy of
    // a void or submitted sheet.
    c.voided = c.submitted = false;
    // The departments stay as the pattern of the split; shares, amounts and links to stored rows
    // and claims go.
    for (ShareRow &r : c.shares) {
        r.share.clear();
        r.amount.clear();
        r.tax.clear();
        r.claimNo.clear();
        r.id = 0;
    }
    return c;
}

Notice CheckSheetDate(const QDate &picked, const QDate &today)
{
    const int y = picked.year();
    const int t = today.year();
    if (y == t)
        return {};
    if (y > t)
        return Notice::plain(QString::number(y) + QStringLiteral("预算还没有开始执行"));
    // With today in 2025, a date in 2023 stops here, one in December 2024 is accepted and one in
    // November 2024 is refused below. Today's month plays no part. An invalid date has year 0 and
    // is refused here too.
    if (t - y > 1)
        return Notice::plain(QString::number(y) + QStringLiteral("年度预算已经关闭"));
    if (picked.month() != 12)
        return Notice::plain(QStringLiteral("跨年度报销只能选择12月份"));
    return {};
}

} // namespace expenses::allocation

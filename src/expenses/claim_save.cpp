/*
 * Checks a claim sheet and stores it as one row of 报销单表 with its lines in 报销单明细, as a new claim or
 * over a stored one. SaveClaim validates first, cuts off a trailing blank line, then runs
 * insertClaim or updateClaim inside one transaction, and both fill the same SaveResult. A refusal
 * met inside the transaction leaves it as a thrown Refused and is returned as a notice; database
 * errors are not caught here. A refill also writes the new number on the source claim and copies
 * its attachments, pairing old and new lines by position.
 */
#include "claim_save.h"
#include "common/numbering.h"

#include "claim_internal.h"
#include "common/lookups.h"
#include "claim_sheet.h"

#include <QSet>

namespace expenses {

using detail::Refused;

using detail::textOrNull;

namespace {

QString accountNotice(int row, const QString &code)
{
    // The two-argument form of arg fills both marks in one pass, so a "%1" inside the code stays
    // as typed.
    return QStringLiteral("第 %1 行科目代码【%2】不存在！").arg(QString::number(row), code);
}

// Statements bind at most this many rows at once (the engines limit the
// number of bound values of one statement).
constexpr int kRowsPerStatement = 100;

// Which of the account codes exist in 财务科目.
QSet<QString> existingAccounts(const db::Db &db, const QStringList &codes)
{
    QSet<QString> known;
    // 250 codes give three queries of 100, 100 and 50; an empty list gives none, so the IN list
    // always has a member.
    for (int from = 0; from < codes.size(); from += kRowsPerStatement) {
        const QStringList part = codes.mid(from, kRowsPerStatement);
        db.forEach(QStringLiteral("SELECT 科目代号 FROM 财务科目 WHERE 科目代号 IN (%1)").arg(common::Placeholders(int(part.size()))),
                   detail::params(part), [&](const db::Row &r) { known.insert(r.str(QStringLiteral("科目代号"))); });
    }
    return known;
}

// The lines the save writes: every line but a blank, unstored last one.
int effectiveLineCount(const QList<ClaimLine> &lines)
{
    int n = lines.size();
    // Only the last line can be dropped, and only with id 0: a blank line further up, or a stored
    // line that was emptied, still counts and goes through validation.
    if (n > 0 && lines.last().isBlank() && lines.last().id == 0)
        --n;
    return n;
}

// One hook for the whole process, returned by reference so that the setter can assign it and
// insertClaim can call it; empty until set.
std::function<void(const ClaimNumber &)> &beforeInsertHook()
{
    static std::function<void(const ClaimNumber &)> hook;
    return hook;
}

bool knownPaymentMethod(const QString &m)
{
    return m == texts::Cash || m == texts::BankTransfer || m == texts::Cheque;
}

} // namespace

// Year 2024, department "03" and serial 57 give "2024-03-000057". The padding is a minimum width,
// so a seven-digit serial keeps all its digits.
QString FormatClaimNumber(int year, const QString &deptCode, qint64 serial)
{
    // The department code is data: joined, never passed through a placeholder.
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')) + QLatin1Char('-') + deptCode + QLatin1Char('-')
           + QStringLiteral("%1").arg(serial, 6, 10, QLatin1Char('0'));
}

ClaimNumber NextClaimNumber(const db::Db &db, const QString &deptCode, int year)
{
    ClaimNumber n;
    n.serial = common::NextInSeries(db, QStringLiteral("报销单表.流水号"), QStringLiteral("SELECT MAX(流水号) FROM 报销单表"));
    // Serial and number move together: if 57 is taken, 58 is tried and both fields come back with
    // it. The check reserves nothing, so insertClaim calls this inside the transaction that stores
    // the number.
    for (;;) {
        n.number = FormatClaimNumber(year, deptCode, n.serial);
        if (!db.queryOne(QStringLiteral("SELECT 报销单ID FROM 报销单表 WHERE 报销单编号 = ?"), {n.number}))
            return n;
        ++n.serial;
    }
}

// An empty Notice means there is nothing to ask. A missing bank counts like a missing card number.
// SaveClaim does not ask this question, so a caller that wants it must do so before saving.
Notice MissingCardQuestion(const ClaimSheet &sheet)
{
    if (sheet.paymentMethod != texts::Cash || (!sheet.cardNo.isEmpty() && !sheet.cardBank.isEmpty()))
        return {};
    return Notice{QStringLiteral("系统发现，报销人的银行卡未设置\n\n是否确认继续？"),
                  ui::vbYesNo | ui::vbQuestion, QStringLiteral("系统提示")};
}

Notice SavedNotice() { return Notice::info(QStringLiteral("报销单保存成功！")); }

// Returns the notice of the first check that fails, so their order decides which message the user
// sees; an empty Notice lets the save go on. The account lookup, the one check given the database,
// comes last.
Notice ValidateClaimSheet(const db::Db &db, const ClaimSheet &sheet, const QDate &today)
{
    if (!knownPaymentMethod(sheet.paymentMethod))
        return Notice::info(QStringLiteral("请选择付款方式！"));
    // A transfer needs payee, bank and account, a cheque only the payee, and cash none of them,
    // matching the payee columns insertClaim fills.
    if (sheet.paymentMethod == texts::BankTransfer) {
        if (sheet.payee.isEmpty())
            return Notice::info(QStringLiteral("对方单位不能为空！"));
        if (sheet.payeeBank.isEmpty())
            return Notice::info(QStringLiteral("开户银行不能为空！"));
        if (sheet.payeeAccount.isEmpty())
            return Notice::info(QStringLiteral("银行帐号不能为空！"));
    } else if (sheet.paymentMethod == texts::Cheque && sheet.payee.isEmpty()) {
        return Notice::info(QStringLiteral("对方单位不能为空！"));
    }
    if (sheet.category.isEmpty())
        return Notice::info(QStringLiteral("请选择费用类别！"));
    const int n = effectiveLineCount(sheet.lines);
    if (n == 0)
        return Notice::info(QStringLiteral("空白报销单，无法保存！"));
    for (int i = 0; i < n; ++i) {
        const ClaimLine &l = sheet.lines[i];
        if (l.summary.trimmed().isEmpty() || l.accountCode.isEmpty() || l.amount.trimmed().isEmpty())
            return Notice::info(QStringLiteral("请填写完整第 %1 行报销信息！").arg(i + 1));
    }
    if (sheet.deptCode.isEmpty())
        return Notice::info(QStringLiteral("请先选择报销部门！"));
    if (!sheet.claimDate.isValid())
        return Notice::info(QStringLiteral("请输入报销日期！"));
    if (Notice d = CheckClaimDate(sheet.claimDate, today))
        return d;
    for (int i = 0; i < n; ++i) {
        const ClaimLine &l = sheet.lines[i];
        if (!ParseLineAmount(l.amount))
            return BadLineAmount(i + 1, false);
        if (!ParseLineTax(l.tax))
            return BadLineAmount(i + 1, true);
    }
    if (Notice total = ClaimTotalRefusal(sheet.lines))
        return total;
    QStringList codes;
    for (int i = 0; i < n; ++i)
        if (!codes.contains(sheet.lines[i].accountCode))
            codes << sheet.lines[i].accountCode;
    const QSet<QString> known = existingAccounts(db, codes);
    for (int i = 0; i < n; ++i) {
        const QString &code = sheet.lines[i].accountCode;
        if (!known.contains(code))
            return Notice::info(accountNotice(i + 1, code));
    }
    return {};
}

namespace detail {

// An empty Notice allows the refill. An earlier refill is tested before the state, so its notice
// can name the claim that replaced this one.
Notice refillRefusal(const db::Db &db, qint64 claimId, const ClaimUser &user)
{
    auto r = db.queryOne(QStringLiteral("SELECT 报批日期, 审批日期, 审批通过, 出纳退回, 重填报销单编号, CzyDH"
                                        " FROM 报销单表 WHERE 报销单ID = ?"),
                         {claimId});
    if (!r)
        return Notice::info(QStringLiteral("该报销单已不存在，可能已被其他用户删除！"));
    if (!r->str(QStringLiteral("重填报销单编号")).isEmpty())
        return Notice::info(QStringLiteral("该报销单已经重新填报为") + r->str(QStringLiteral("重填报销单编号"))
                            + QStringLiteral("，不能再次填报！"));
    const bool decided = !r->isNull(QStringLiteral("报批日期")) && !r->isNull(QStringLiteral("审批日期"));
    // NULL is tested apart, so a decided claim without a value in 审批通过 does not pass as rejected.
    const bool rejected = decided && !r->isNull(QStringLiteral("审批通过")) && !r->flag(QStringLiteral("审批通过"));
    const bool refused = decided && r->flag(QStringLiteral("审批通过")) && r->flag(QStringLiteral("出纳退回"));
    if (rejected)
        return {};
    // A claim the cashier returned can be refilled only by the user who last wrote it; the
    // rejected case above has no such condition.
    if (refused && r->str(QStringLiteral("CzyDH")) == user.employeeNo)
        return {};
    return Notice::info(QStringLiteral("该报销单不能重新填报！"));
}

void copyLineAttachments(const db::Db &db, qint64 sourceClaimId, qint64 fromLineId, qint64 toLineId,
                         const ClaimUser &user, const QDateTime &now)
{
    // The join ties the line to the source claim, so a line id of some other claim copies nothing.
    const db::Rows records = db.query(
        QStringLiteral("SELECT a.* FROM 报销附件 a INNER JOIN 报销单明细 d ON d.ID = a.报销单明细ID"
                       " WHERE a.报销单明细ID = ? AND d.报销单ID = ? ORDER BY a.ID"),
        {fromLineId, sourceClaimId});
    for (const db::Row &a : records) {
        const qint64 newId = db.insert(
            QStringLiteral("INSERT INTO 报销附件 (报销单明细ID, 附件类型, 签报号, 附件数量, 金额, 票据编号, 合同编号,"
                           " 备注, 采购单编号, 采购清单ID, 项目, 品名, 型号, 数量, 单价, 出票单位, CzyDH, updatedate)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {toLineId, a.value(QStringLiteral("附件类型")), a.value(QStringLiteral("签报号")),
             a.value(QStringLiteral("附件数量")), a.value(QStringLiteral("金额")), a.value(QStringLiteral("票据编号")),
             a.value(QStringLiteral("合同编号")), a.value(QStringLiteral("备注")), a.value(QStringLiteral("采购单编号")),
             a.value(QStringLiteral("采购清单ID")), a.value(QStringLiteral("项目")), a.value(QStringLiteral("品名")),
             a.value(QStringLiteral("型号")), a.value(QStringLiteral("数量")), a.value(QStringLiteral("单价")),
             a.value(QStringLiteral("出票单位")), user.employeeNo, now});
        // The copies keep the stored file, thumbnail and extension, which the
        // attachment window reads, as well as the older picture columns.
        db.exec(QStringLiteral("INSERT INTO 报销附件图片 (附件ID, J图片, J图标, 后缀, 图片, 图标)"
                               " SELECT CAST(? AS INTEGER), J图片, J图标, 后缀, 图片, 图标 FROM 报销附件图片"
                               " WHERE 附件ID = ? ORDER BY ID"),
                {newId, a.toLong(QStringLiteral("ID"))});
    }
}

} // namespace detail

// Keeps one entry per line, zeros included, because the ids are later matched to the new lines by
// index.
QList<qint64> 获取附件内容(const QList<ClaimLine> &lines)
{
    QList<qint64> ids;
    ids.reserve(lines.size());
    for (const ClaimLine &l : lines)
        ids << l.sourceLineId;
    return ids;
}

// Sources {12, 0, 15} and new lines {40, 41, 42} copy 12 to 40 and 15 to 42; a 0 marks a line
// without a source. Extra entries of the longer list are ignored.
void 重新填报附件继承(const db::Db &db, qint64 sourceClaimId, const QList<qint64> &refillLineIds,
                      const QList<qint64> &newLineIds, const ClaimUser &user, const QDateTime &now)
{
    const qsizetype n = qMin(refillLineIds.size(), newLineIds.size());
    for (qsizetype i = 0; i < n; ++i)
        if (refillLineIds[i] != 0)
            detail::copyLineAttachments(db, sourceClaimId, refillLineIds[i], newLineIds[i], user, now);
}

namespace {

QVariant lineAmount(const QString &text) { return detail::money(ParseLineAmount(text).value_or(Money())); }
QVariant lineTax(const QString &text) { return detail::money(ParseLineTax(text).value_or(Money())); }

// Serves lines added to a stored claim and returns the new ID; insertClaim writes its lines in
// batches instead. The tax account comes from the sheet's category, so it is the same for each
// line.
qint64 insertLine(const db::Db &db, qint64 claimId, const ClaimLine &l, const ClaimSheet &sheet,
                  const ClaimUser &user, const QDateTime &now)
{
    return db.insert(QStringLiteral("INSERT INTO 报销单明细 (报销单ID, 科目代号, 摘要, 金额, 税额, 应税科目, czydh, updatedate)"
                                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {claimId, l.accountCode, l.summary, lineAmount(l.amount), lineTax(l.tax),
                      textOrNull(sheet.categoryTaxAccount), user.employeeNo, now});
}

// Binds NULL when ClaimTotal yields no value.
QVariant totalValue(const QList<ClaimLine> &lines)
{
    const auto total = ClaimTotal(lines);
    return total ? detail::money(*total) : QVariant();
}

// The header goes in first because its ID is needed by the lines, and the lines' IDs are needed by
// the attachment copies.
void insertClaim(const db::Db &db, const ClaimSheet &sheet, const QList<ClaimLine> &lines, const ClaimUser &user,
                 const QDateTime &now, SaveResult &result)
{
    const ClaimNumber number = NextClaimNumber(db, sheet.deptCode, now.date().year());
    // Runs when the number is chosen but not yet stored, and again with a fresh number if the
    // transaction body is repeated.
    if (beforeInsertHook())
        beforeInsertHook()(number);
    const bool cash = sheet.paymentMethod == texts::Cash;
    const bool transfer = sheet.paymentMethod == texts::BankTransfer;
    // Details the chosen method does not use are stored as NULL, even if the sheet still holds
    // them: a cheque keeps the payee but no account or bank.
    const bool payee = !cash;
    result.claimId = db.insert(
        QStringLiteral("INSERT INTO 报销单表 (报销单编号, 部门类别编号, 部门代号, 流水号, 报销费用类别, 报销类型,"
                       " 报销日期, 付款方式, 发卡银行, 银行卡号, 对方单位名称, 对方帐号, 对方银行, 制单人, 报销人,"
                       " CzyDH, updatedate, 金额, 出纳退回)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
        {number.number, textOrNull(sheet.deptCategory), sheet.deptCode, number.serial, sheet.category,
         sheet.claimType, sheet.claimDate, sheet.paymentMethod, cash ? textOrNull(sheet.cardBank) : QVariant(),
         cash ? textOrNull(sheet.cardNo) : QVariant(), payee ? textOrNull(sheet.payee) : QVariant(),
         transfer ? textOrNull(sheet.payeeAccount) : QVariant(), transfer ? textOrNull(sheet.payeeBank) : QVariant(),
         user.employeeName, sheet.claimant, user.employeeNo, now, totalValue(lines)},
        QStringLiteral("报销单ID"));
    result.claimNo = number.number;

    if (sheet.isRefill()) {
        // Checked inside the transaction, against the source claim as it stands now; the throw
        // abandons the header inserted above.
        if (Notice n = detail::refillRefusal(db, sheet.refillOfClaimId, user))
            throw Refused{n};
        // This mark is what makes refillRefusal turn down a second refill; the IS NULL condition
        // keeps an earlier number from being overwritten.
        db.exec(QStringLiteral("UPDATE 报销单表 SET 重填报销单编号 = ? WHERE 报销单ID = ? AND 重填报销单编号 IS NULL"),
                {number.number, sheet.refillOfClaimId});
    }
    // The refilled lines' sources are kept before the lines are stored.
    const QList<qint64> refillLineIds = sheet.isRefill() ? 获取附件内容(lines) : QList<qint64>();
    // The lines go in a few statements of many rows; a new claim's lines
    // take their IDs in the order they are inserted.
    for (int from = 0; from < lines.size(); from += kRowsPerStatement) {
        const QList<ClaimLine> part = lines.mid(from, kRowsPerStatement);
        QStringList rows;
        db::Params values;
        for (const ClaimLine &l : part) {
            rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?)");
            // Eight values per row in the order of the column list below, so a full batch binds
            // 800.
            values << result.claimId << l.accountCode << l.summary << lineAmount(l.amount) << lineTax(l.tax)
                   << textOrNull(sheet.categoryTaxAccount) << user.employeeNo << now;
        }
        db.exec(QStringLiteral("INSERT INTO 报销单明细 (报销单ID, 科目代号, 摘要, 金额, 税额, 应税科目, czydh, updatedate) VALUES ")
                    + rows.join(QStringLiteral(", ")),
                values);
    }
    // The batches return no IDs, so they are read back in ascending order to make lineIds[i]
    // belong to lines[i].
    db.forEach(QStringLiteral("SELECT ID FROM 报销单明细 WHERE 报销单ID = ? ORDER BY ID"), {result.claimId},
               [&](const db::Row &r) { result.lineIds << r.toLong(QStringLiteral("ID")); });
    // A differing count would pair attachments with the wrong lines. This is a db::Error, not a
    // Refused, so SaveClaim does not turn it into a notice.
    if (result.lineIds.size() != lines.size())
        throw db::Error(QSqlError(QStringLiteral("claim lines were not stored"), QString(), QSqlError::StatementError),
                        QStringLiteral("INSERT INTO 报销单明细"));
    if (sheet.isRefill())
        重新填报附件继承(db, sheet.refillOfClaimId, refillLineIds, result.lineIds, user, now);
}

// The claim's number, department and 制单人 are not rewritten; CzyDH becomes the saving user.
void updateClaim(const db::Db &db, const ClaimSheet &sheet, const QList<ClaimLine> &lines, const ClaimUser &user,
                 const QDateTime &now, SaveResult &result)
{
    if (Notice n = detail::editRefusal(db, sheet.claimId, user, QStringLiteral("修改")))
        throw Refused{n};
    // Only the chosen method's columns are set; the others keep what they held. Each piece of SQL
    // and its values must be added in the same order, since the marks are positional.
    QString payment;
    db::Params values{sheet.category, sheet.claimType, sheet.claimDate, sheet.claimant, sheet.paymentMethod};
    if (sheet.paymentMethod == texts::Cash) {
        payment = QStringLiteral(", 发卡银行 = ?, 银行卡号 = ?");
        values << sheet.cardBank << sheet.cardNo;
    } else if (sheet.paymentMethod == texts::BankTransfer) {
        payment = QStringLiteral(", 对方单位名称 = ?, 对方帐号 = ?, 对方银行 = ?");
        values << sheet.payee << sheet.payeeAccount << sheet.payeeBank;
    } else {
        payment = QStringLiteral(", 对方单位名称 = ?");
        values << sheet.payee;
    }
    values << user.employeeNo << now << totalValue(lines) << sheet.claimId;
    db.exec(QStringLiteral("UPDATE 报销单表 SET 报销费用类别 = ?, 报销类型 = ?, 报销日期 = ?, 报销人 = ?, 付款方式 = ?")
                + payment + QStringLiteral(", CzyDH = ?, updatedate = ?, 金额 = ? WHERE 报销单ID = ?"),
            values);
    result.claimId = sheet.claimId;
    result.claimNo = db.scalar(QStringLiteral("SELECT 报销单编号 FROM 报销单表 WHERE 报销单ID = ?"), {sheet.claimId}).toString();
    for (int i = 0; i < lines.size(); ++i) {
        const ClaimLine &l = lines[i];
        if (l.id != 0) {
            // The claim ID in the condition keeps a line of another claim from being changed; no
            // matching row means the line is gone, and the whole save is refused.
            const int n = db.exec(QStringLiteral("UPDATE 报销单明细 SET 摘要 = ?, 科目代号 = ?, 金额 = ?, 应税科目 = ?, 税额 = ?"
                                                 " WHERE ID = ? AND 报销单ID = ?"),
                                  {l.summary, l.accountCode, lineAmount(l.amount),
                                   textOrNull(sheet.categoryTaxAccount), lineTax(l.tax), l.id, sheet.claimId});
            if (n == 0)
                throw Refused{Notice::info(QStringLiteral("第 %1 行报销明细已不存在，可能已被其他用户删除！").arg(i + 1))};
            result.lineIds << l.id;
        } else {
            result.lineIds << insertLine(db, sheet.claimId, l, sheet, user, now);
        }
    }
}

} // namespace

// Stays in force for later saves until replaced; an empty function switches it off.
void SetBeforeClaimInsertHook(std::function<void(const ClaimNumber &)> hook) { beforeInsertHook() = std::move(hook); }

SaveResult SaveClaim(const db::Db &db, const ClaimSheet &sheet, const ClaimUser &user, const QDateTime &now)
{
    SaveResult result;
    if ((result.refusal = ValidateClaimSheet(db, sheet, now.date())))
        return result;
    const QList<ClaimLine> lines = sheet.lines.mid(0, effectiveLineCount(sheet.lines));
    try {
        db.transactionWithUniqueRetry([&] {
            // Clears what an earlier attempt left, such as line IDs that would otherwise be
            // counted twice.
            result = SaveResult{};
            if (sheet.isStored())
                updateClaim(db, sheet, lines, user, now, result);
            else
                insertClaim(db, sheet, lines, user, now, result);
        });
    } catch (const Refused &r) {
        // Built afresh, because result may already hold IDs from the abandoned attempt.
        return SaveResult{false, r.notice, 0, QString(), {}};
    }
    // Restores the place of the blank line that was cut, so lineIds matches sheet.lines: three
    // lines with the last one blank give {40, 41, 0}. At most one line is cut, so one 0 is enough.
    if (result.lineIds.size() < sheet.lines.size())
        result.lineIds << 0;
    result.saved = true;
    return result;
}

} // namespace expenses

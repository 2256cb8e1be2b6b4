/*
 * Reads and writes staff cards in 银行卡设置 and department payee accounts in 银行帐号, binding the
 * caller's values as SQL parameters. The card lookups differ in their filter and share one
 * conversion from row to struct. A payee list travels from load through the grid to the save,
 * which returns IDs in the same order as the rows it was given. A save sets its refusal before it
 * writes, so the caller looks at that first. Nothing is remembered between calls.
 */
#include "claim_bank.h"

#include "claim_internal.h"

namespace expenses {

namespace {

// An absent row stays nullopt, so a caller can tell "no card" from a card whose fields are blank.
std::optional<BankCard> cardOf(const std::optional<db::Row> &r)
{
    if (!r)
        return std::nullopt;
    return BankCard{r->str(QStringLiteral("银行")), r->str(QStringLiteral("卡名")), r->str(QStringLiteral("卡号"))};
}

} // namespace

std::optional<BankCard> FirstBankCard(const db::Db &db, const QString &employeeNo)
{
    return cardOf(db.queryOne(QStringLiteral("SELECT 银行, 卡名, 卡号 FROM 银行卡设置 WHERE 员工编号 = ?"), {employeeNo}));
}

std::optional<BankCard> ClaimCard(const db::Db &db, const QString &employeeNo)
{
    // The parentheses matter: AND binds tighter than OR, so without them a NULL 用途 would match
    // cards of other employees.
    return cardOf(db.queryOne(QStringLiteral("SELECT 银行, 卡名, 卡号 FROM 银行卡设置 WHERE 员工编号 = ?"
                                             " AND (用途 = '报销' OR 用途 IS NULL)"),
                              {employeeNo}));
}

Notice MissingClaimCardNotice(const QString &claimantItem)
{
    return Notice::plain(QStringLiteral("注意：") + claimantItem + QStringLiteral("的银行卡未设置"));
}

QString CardSummary(const QString &bank, const QString &number)
{
    return QStringLiteral("【发卡银行】") + bank + QLatin1Char(' ') + QStringLiteral("【卡号】") + number;
}

QString PayeeSummary(const QString &payee, const QString &bank, const QString &account)
{
    return QStringLiteral("【单位】: ") + payee + QStringLiteral("【银行】: ") + bank + QStringLiteral("【账号】: ") + account;
}

Notice StoreCardQuestion()
{
    return Notice{QStringLiteral("是否要保存您刚才输入的银行卡信息？"), ui::vbYesNo, QString()};
}

StoreCardResult StoreClaimCard(const db::Db &db, const QString &employeeNo, const QString &bank, const QString &number)
{
    StoreCardResult r;
    // Trimming serves the test only; the values are stored as typed, outer blanks included.
    if (bank.trimmed().isEmpty() || number.trimmed().isEmpty()) {
        r.refusal = Notice::plain(QStringLiteral("银行卡信息不完整，不能保存"));
        return r;
    }
    // Each matching row gets the same bank and number, while 卡名 stays as it was. A count of 0
    // leaves `stored` false without a refusal.
    r.stored = db.exec(QStringLiteral("UPDATE 银行卡设置 SET 银行 = ?, 卡号 = ? WHERE 员工编号 = ?"
                                      " AND (用途 = '报销' OR 用途 IS NULL)"),
                       {bank, number, employeeNo})
               > 0;
    return r;
}

QList<PayeeAccount> LoadPayeeAccounts(const db::Db &db, const QString &deptNo)
{
    QList<PayeeAccount> out;
    db.forEach(QStringLiteral("SELECT ID, 对方单位, 开户银行, 银行帐号 FROM 银行帐号 WHERE 部门编号 = ? ORDER BY ID"), {deptNo},
               [&](const db::Row &r) {
                   // The values follow the member order of PayeeAccount. The final false marks the
                   // row as unchanged, so saving an unedited list writes nothing.
                   out.append({r.toLong(QStringLiteral("ID")), r.str(QStringLiteral("对方单位")),
                               r.str(QStringLiteral("开户银行")), r.str(QStringLiteral("银行帐号")), false});
               });
    return out;
}

PayeeSaveResult SavePayeeAccounts(const db::Db &db, const QString &deptCode, const QList<PayeeAccount> &rows)
{
    PayeeSaveResult result;
    if (deptCode.isEmpty()) {
        result.refusal = Notice::info(QStringLiteral("请先选择报销部门！"));
        return result;
    }
    // The checks run over the whole list before the transaction opens, so a bad last row also
    // prevents the earlier ones from being written.
    for (int i = 0; i < rows.size(); ++i) {
        const PayeeAccount &a = rows[i];
        if (!a.changed || a.id == 0)
            continue;
        const QString *fields[] = {&a.payee, &a.bank, &a.account};
        const char *messages[] = {"对方单位不能为空！", "开户银行名称不能为空！", "银行帐号不能为空！"};
        for (int c = 0; c < 3; ++c) {
            if (fields[c]->isEmpty()) {
                result.refusal = Notice::info(QString::fromUtf8(messages[c]));
                result.failedRow = i;
                // Columns count from 1: an empty bank is c = 1 and reports column 2.
                result.failedColumn = c + 1;
                return result;
            }
        }
    }
    db.transaction([&] {
        // Cleared inside the body, so the list would still hold one entry per row if the body ran
        // again.
        result.ids.clear();
        for (const PayeeAccount &a : rows) {
            qint64 id = a.id;
            if (a.changed && id == 0)
                id = db.insert(QStringLiteral("INSERT INTO 银行帐号 (部门编号, 对方单位, 开户银行, 银行帐号) VALUES (?, ?, ?, ?)"),
                               {deptCode, a.payee, detail::textOrNull(a.bank), detail::textOrNull(a.account)});
            else if (a.changed)
                db.exec(QStringLiteral("UPDATE 银行帐号 SET 对方单位 = ?, 开户银行 = ?, 银行帐号 = ? WHERE ID = ?"),
                        {a.payee, a.bank, a.account, id});
            // Unchanged rows add their ID too, which keeps ids[i] paired with rows[i]. A new row
            // that was not marked changed keeps 0.
            result.ids << id;
        }
    });
    return result;
}

Notice DeletePayeeQuestion(const QString &payee)
{
    return Notice{QStringLiteral("确认删除") + payee + QStringLiteral("的银行账户信息?"), ui::vbYesNo, QString()};
}

void DeletePayeeAccount(const db::Db &db, qint64 id)
{
    // ID 0 means the row was never stored, so there is nothing to delete.
    if (id != 0)
        db.exec(QStringLiteral("DELETE FROM 银行帐号 WHERE ID = ?"), {id});
}

} // namespace expenses

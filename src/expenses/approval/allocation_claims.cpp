/*
 * Turns the outcome of an allocation claim's routing into database rows. A rejection only stamps
 * the sheet. An approval reads the sheet and its shares in one joined query, then writes claim,
 * line and attachment share by share, the claim's new ID going into the line and the line's into
 * the attachment. The sheet is stamped last and everything is one transaction, so a refusal at a
 * later share also undoes the claims of the earlier ones.
 */
#include "allocation_claims.h"

#include "expenses/claim_internal.h"
#include "expenses/claim_save.h"

namespace expenses::approval {

namespace {

const QString Cash = QStringLiteral("现金");

} // namespace

QStringList GenerateClaimsFromAllocation(const db::Db &db, qint64 claimId, bool passed, const Approver &approver,
                                         const QDateTime &now)
{
    QStringList numbers;
    db.transaction([&] {
        if (!passed) {
            db.exec(QStringLiteral("UPDATE 分摊单表 SET 是否通过 = 0, 通过日期 = ?, 状态 = ? WHERE 报销单ID = ?"),
                    {now, QStringLiteral("审核未通过"), claimId});
            return;
        }
        // The department is outer-joined so that a share with an unknown department still comes
        // back, with 已知部门 null, and is refused below; an inner join would silently drop its
        // amount.
        const db::Rows shares = db.query(
            QStringLiteral("SELECT s.*, m.ID AS 分摊单明细ID, m.部门编号, m.分摊金额, d.职能部门编号 AS 已知部门,"
                           " d.职能部门类别代号 AS 部门类别"
                           " FROM 分摊单表 s INNER JOIN 分摊单明细表 m ON m.分摊单编号 = s.分摊单编号"
                           " LEFT OUTER JOIN 职能部门new d ON d.职能部门编号 = m.部门编号"
                           " WHERE s.报销单ID = ? ORDER BY m.ID"),
            {claimId});
        // Without a sheet or without shares the returned list is empty and the sheet's status
        // stays as it was.
        if (shares.isEmpty())
            return;
        for (const db::Row &r : shares) {
            const QString dept = r.str(QStringLiteral("部门编号"));
            const QString category = r.str(QStringLiteral("部门类别"));
            if (r.isNull(QStringLiteral("已知部门")) || category.isEmpty())
                throw detail::Refused{Notice::info(QStringLiteral("分摊部门【%1】没有部门类别，不能生成报销单！").arg(dept))};
            // The year comes from the moment of approval, not from the sheet's 分摊日期.
            const ClaimNumber n = NextClaimNumber(db, dept, now.date().year());
            const bool cash = r.str(QStringLiteral("付款方式")) == Cash;
            // Card columns are filled for cash and payee columns for other payment methods; the
            // group that does not apply gets an empty QVariant, which is stored as NULL. A sheet
            // with 银行-网上银行 therefore passes on its payee and no card data.
            auto onlyIf = [&](bool keep, const QString &column) { return keep ? r.value(column) : QVariant(); };
            // The claim is born closed, with 审批通过 1 and 审批日期 set, so the desk's pending check
            // would turn down a decision on it.
            const qint64 newId = db.insert(
                QStringLiteral("INSERT INTO 报销单表 (报销单编号, 部门类别编号, 部门代号, 流水号, 报销费用类别, 报销类型,"
                               " 报销日期, 付款方式, 发卡银行, 银行卡种类, 银行卡号, 对方单位名称, 对方帐号, 对方银行,"
                               " 报批日期, 审批通过, 审批日期, 制单人, 报销人, 备注, 报销单类型, CzyDH, updatedate)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?)"),
                {n.number, category, dept, n.serial, r.value(QStringLiteral("分摊费用类别")),
                 r.value(QStringLiteral("分摊类型")), r.value(QStringLiteral("分摊日期")), r.value(QStringLiteral("付款方式")),
                 onlyIf(cash, QStringLiteral("发卡银行")), onlyIf(cash, QStringLiteral("银行卡种类")),
                 onlyIf(cash, QStringLiteral("银行卡号")), onlyIf(!cash, QStringLiteral("对方单位名称")),
                 onlyIf(!cash, QStringLiteral("对方帐号")), onlyIf(!cash, QStringLiteral("对方银行")),
                 r.value(QStringLiteral("提交日期")), now, r.value(QStringLiteral("制单人")), r.value(QStringLiteral("报销人")),
                 QStringLiteral("费用分摊"), QStringLiteral("分摊自动生成"), approver.employeeNo, now},
                QStringLiteral("报销单ID"));
            const qint64 lineId = db.insert(
                QStringLiteral("INSERT INTO 报销单明细 (报销单ID, 摘要, 科目代号, 金额, czydh, updatedate)"
                               " VALUES (?, ?, ?, ?, ?, ?)"),
                {newId, r.str(QStringLiteral("项目")) + QStringLiteral("(费用分摊)"), r.value(QStringLiteral("对应科目")),
                 QVariant::fromValue(r.money(QStringLiteral("分摊金额"))), approver.employeeNo, now});
            // Quantity and unit price are the whole sheet's, while 金额 is this share's part. For 30
            // pieces at 150 with a 40% share the record reads 30, 150 and 1800, so the amount
            // cannot be recomputed from the other two.
            db.exec(QStringLiteral("INSERT INTO 报销附件 (报销单明细ID, 附件类型, 项目, 品名, 签报号, 数量, 单价, 票据编号,"
                                   " 出票单位, 型号, 附件数量, 金额, CzyDH, updatedate)"
                                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {lineId, r.value(QStringLiteral("附件类型")), r.value(QStringLiteral("项目")),
                     r.value(QStringLiteral("品名")), r.value(QStringLiteral("签报号")), r.value(QStringLiteral("数量")),
                     r.value(QStringLiteral("单价")), r.value(QStringLiteral("票据编号")),
                     r.value(QStringLiteral("出票单位")), r.value(QStringLiteral("规格型号")),
                     r.value(QStringLiteral("票据数量")), QVariant::fromValue(r.money(QStringLiteral("分摊金额"))),
                     approver.employeeNo, now});
            db.exec(QStringLiteral("UPDATE 分摊单明细表 SET 报销单编号 = ? WHERE ID = ?"),
                    {n.number, r.value(QStringLiteral("分摊单明细ID"))});
            numbers.append(n.number);
        }
        db.exec(QStringLiteral("UPDATE 分摊单表 SET 是否通过 = 1, 通过日期 = ?, 状态 = ? WHERE 报销单ID = ?"),
                {now, QStringLiteral("审核通过"), claimId});
    });
    return numbers;
}

} // namespace expenses::approval

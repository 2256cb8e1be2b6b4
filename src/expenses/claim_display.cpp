/*
 * Reads one stored claim and works out how the claim sheet presents it. LoadClaim builds the
 * record from the claim row, its department and its lines; OffersFor then turns that record, the
 * list it was opened from and the user into flags and texts, taking the payment text from
 * PaymentInfoText. Approval steps, attachment mode and allocation view are fetched by claim ID and
 * need no loaded record.
 */
#include "claim_display.h"

#include "claim_internal.h"
#include "claim_scope.h"

namespace expenses {

using detail::dateText;

std::optional<ClaimRecord> LoadClaim(const db::Db &db, qint64 claimId, const QList<ExpenseCategory> &categories)
{
    auto r = db.queryOne(QStringLiteral("SELECT * FROM 报销单表 WHERE 报销单ID = ?"), {claimId});
    if (!r)
        return std::nullopt;
    auto s = [&](const char *c) { return r->str(QString::fromUtf8(c)); };
    ClaimRecord c;
    ClaimSheet &sheet = c.sheet;
    sheet.claimId = claimId;
    sheet.claimNo = s("报销单编号");
    sheet.deptCode = s("部门代号");
    sheet.deptCategory = s("部门类别编号");
    // The category stored with the claim stands only while its department cannot be found;
    // otherwise the department's present category replaces it, so an old claim follows a later
    // change of its department.
    if (auto dept = FindDept(db, sheet.deptCode)) {
        sheet.deptName = dept->name;
        sheet.deptCategory = dept->category;
    }
    sheet.category = s("报销费用类别");
    sheet.categoryTaxAccount = CategoryTaxAccount(categories, sheet.category);
    sheet.claimDate = r->date(QStringLiteral("报销日期"));
    sheet.claimType = s("报销类型");
    const QString pay = s("付款方式");
    // Any other stored text, an empty one included, becomes the bank transfer, so the sheet holds
    // one of three methods and the stored wording is not kept.
    sheet.paymentMethod = (pay == texts::Cash || pay == texts::Cheque) ? pay : texts::BankTransfer;
    sheet.cardBank = s("发卡银行");
    sheet.cardNo = s("银行卡号");
    sheet.payee = s("对方单位名称");
    sheet.payeeBank = s("对方银行");
    sheet.payeeAccount = s("对方帐号");
    sheet.claimant = s("报销人");
    sheet.lines = ToSheetLines(LoadClaimLines(db, claimId));

    c.claimKind = s("报销单类型");
    c.writer = s("CzyDH");
    c.refilledAs = s("重填报销单编号");
    c.status = detail::statusOf(*r);
    c.refuseDate = dateText(*r, QStringLiteral("出纳退回日期"));
    c.refuseReason = s("出纳退回原因");
    c.paidDate = dateText(*r, QStringLiteral("财务支付确认日期"));
    c.paymentSheetNo = s("报销支付单编号");
    return c;
}

QString PaymentInfoText(const ClaimRecord &claim, ClaimState shownAs)
{
    // Goes by the list the claim was opened from, not by its status: a claim returned by the
    // cashier and paid after all has both texts, and the list decides which one is shown.
    if (shownAs == ClaimState::Refused)
        return claim.refuseDate + QStringLiteral(" 报销单被出纳退回\n   出纳退回原因:\n") + claim.refuseReason;
    if (shownAs == ClaimState::Paid)
        return QStringLiteral("在 ") + claim.paidDate + QStringLiteral(" 支付\n支付单编号 【") + claim.paymentSheetNo
               + QStringLiteral("】");
    return QString();
}

SheetOffers OffersFor(const ClaimRecord &claim, ClaimState shownAs, const ClaimUser &user)
{
    SheetOffers o;
    const bool own = claim.writer == user.employeeNo;
    const bool notRefilled = claim.refilledAs.isEmpty();
    // A kind that merely contains 分摊 loses the budget option too, whereas ShowsAllocationView asks
    // for exactly that kind.
    o.budgetOption = claim.sheet.claimType == texts::Budget && !claim.claimKind.contains(QStringLiteral("分摊"));
    o.writerLabelText = QStringLiteral("非本人报销单  ") + claim.writer;
    o.paymentText = PaymentInfoText(claim, shownAs);
    switch (shownAs) {
    case ClaimState::New:
        // Editable only while it really is an unsubmitted claim of the user.
        o.editable = own && claim.isIn(ClaimState::New);
        o.save = o.submit = o.voidClaim = o.dropDowns = o.editable;
        o.writerLabel = !own;
        // Six lines still get an input row, seven do not. It reads editable, which must be set
        // before.
        o.addInputRow = o.editable && claim.sheet.lines.size() < 7;
        break;
    case ClaimState::InApproval:
    case ClaimState::Paying:
        o.approvalStatus = true;
        break;
    case ClaimState::Rejected:
        o.approvalStatus = true;
        // Unlike a claim returned by the cashier, a rejected one can be refilled by a user who did
        // not write it, so own is not asked here.
        o.refill = notRefilled;
        o.writerLabel = !own;
        break;
    case ClaimState::Refused:
        o.approvalStatus = true;
        o.paymentInfo = true;
        o.refill = own && notRefilled;
        o.writerLabel = !own;
        break;
    case ClaimState::Paid:
        o.approvalStatus = true;
        o.paymentInfo = true;
        break;
    }
    return o;
}

// ---- Approval status --------------------------------------------------------------

QList<ApprovalStepRow> LoadApprovalSteps(const db::Db &db, qint64 claimId)
{
    QList<ApprovalStepRow> out;
    // The inner joins drop a step whose post or department is gone, while the left join keeps a
    // step whose post has no holder.
    db.forEach(QStringLiteral("SELECT a.审批意见, a.同意, a.审批日期, a.审批人, f.职能部门名称, g.岗位名称, e.姓名"
                              " FROM 报销单审批 a"
                              " INNER JOIN 岗位信息new g ON g.岗位代号 = a.岗位代号"
                              " INNER JOIN 职能部门new f ON f.职能部门编号 = a.部门代号"
                              " LEFT JOIN 员工档案 e ON e.工号 = g.工号"
                              " WHERE a.报销单ID = ? ORDER BY a.审批环节序号, a.ID"),
               {claimId}, [&](const db::Row &r) {
                   ApprovalStepRow row;
                   // Counted from the rows kept so far, not taken from 审批环节序号: if the second of
                   // three steps is dropped, the others show 1 and 2.
                   row.number = int(out.size()) + 1;
                   row.dept = r.str(QStringLiteral("职能部门名称")) + QLatin1Char(' ') + r.str(QStringLiteral("岗位名称"));
                   // A name recorded with the step wins over the post's present holder, so a later
                   // change of staff does not alter who is shown as having decided.
                   row.approver = r.isNull(QStringLiteral("审批人")) ? r.str(QStringLiteral("姓名"))
                                                                     : r.str(QStringLiteral("审批人"));
                   row.opinion = r.str(QStringLiteral("审批意见"));
                   const bool pending = r.isNull(QStringLiteral("审批日期"));
                   row.date = pending ? QStringLiteral("在审批中")
                                      : r.dateTime(QStringLiteral("审批日期")).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                   // A zero 同意 means disagreement only once there is a decision date; without one
                   // the mark stays empty.
                   if (r.toInt(QStringLiteral("同意")) != 0)
                       row.agree = QStringLiteral("√");
                   else if (!pending)
                       row.agree = QStringLiteral("×");
                   out.append(row);
               });
    return out;
}

// ---- Attachments and allocation -----------------------------------------------------

QString AttachmentWindowMode(const db::Db &db, qint64 claimId, const ClaimUser &user)
{
    // A true result stands for a refusal here, in spite of the function's name, and so leads to
    // the view-only mode.
    return CheckClaimEditable(db, claimId, user) ? texts::ViewOnlyMode : QString();
}

bool ShowsAllocationView(const QString &claimKind) { return claimKind == QStringLiteral("分摊"); }

namespace {

// A stored decimal as written: no trailing zeros after the point.
QString plainNumber(const QVariant &v)
{
    QString s = Money::fromVariant(v).toDecimalString();
    // Without a point the zeros count, and 100 must not shrink to 1. With one, 12.50 becomes 12.5,
    // and 30.00 loses both zeros and then the bare point, giving 30.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

} // namespace

AllocationView LoadAllocationView(const db::Db &db, qint64 claimId)
{
    AllocationView view;
    bool first = true;
    db.forEach(QStringLiteral("SELECT m.部门编号, m.分摊比例, m.分摊金额, m.分摊税额, t.分摊方式, t.分摊说明, t.分摊摘要,"
                              " f.职能部门名称 FROM 分摊单明细表 m"
                              " INNER JOIN 分摊单表 t ON t.分摊单编号 = m.分摊单编号"
                              " INNER JOIN 职能部门new f ON f.职能部门编号 = m.部门编号"
                              " WHERE t.报销单ID = ? ORDER BY m.ID"),
               {claimId}, [&](const db::Row &r) {
                   const bool byQuantity = r.str(QStringLiteral("分摊方式")) == QStringLiteral("按数量分摊");
                   // The sheet's own fields repeat on the joined rows, so the first row supplies
                   // them. Without shares there is no row, and the texts stay empty and the header
                   // keeps its default.
                   if (first) {
                       view.description = r.str(QStringLiteral("分摊说明"));
                       view.summary = r.str(QStringLiteral("分摊摘要"));
                       view.shareHeader = byQuantity ? QStringLiteral("分摊数量") : QStringLiteral("分摊比例");
                       first = false;
                   }
                   AllocationShare s;
                   s.number = int(view.shares.size()) + 1;
                   s.dept = r.str(QStringLiteral("部门编号")) + QLatin1Char(' ') + r.str(QStringLiteral("职能部门名称"));
                   // A NULL share stays empty instead of showing a lone percent sign. A stored
                   // 12.50 reads 12.5 by quantity and 12.5% otherwise.
                   if (!r.isNull(QStringLiteral("分摊比例"))) {
                       s.share = plainNumber(r.value(QStringLiteral("分摊比例")));
                       if (!byQuantity)
                           s.share += QLatin1Char('%');
                   }
                   s.amount = r.money(QStringLiteral("分摊金额")).format(2);
                   s.tax = r.money(QStringLiteral("分摊税额")).format(2);
                   view.shares.append(s);
               });
    // Selected by claim ID alone, so the files are listed even when the share query finds nothing.
    db.forEach(QStringLiteral("SELECT ID, 附件类型, 附件文件名, 上传日期, 上传人 FROM 分摊单表附件 WHERE 报销单ID = ? ORDER BY ID"),
               {claimId}, [&](const db::Row &r) {
                   AllocationFile f;
                   f.number = int(view.files.size()) + 1;
                   f.id = r.toLong(QStringLiteral("ID"));
                   f.type = r.str(QStringLiteral("附件类型"));
                   f.fileName = r.str(QStringLiteral("附件文件名"));
                   f.uploaded = r.date(QStringLiteral("上传日期")).toString(QStringLiteral("yyyy-MM-dd"));
                   f.uploader = r.str(QStringLiteral("上传人"));
                   view.files.append(f);
               });
    return view;
}

} // namespace expenses

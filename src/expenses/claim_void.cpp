/*
 * Voiding checks and writes inside one transaction, and a refusal leaves the lambda by throwing
 * Refused, whose Notice becomes the result. Other exceptions, such as database errors, pass on to
 * the caller. Preparing a refill only reads: it loads the stored claim and changes a copy of its
 * sheet. No box is shown here; questions, refusals and the done message all go back as Notices.
 */
#include "claim_void.h"

#include "claim_display.h"
#include "claim_internal.h"
#include "claim_linked.h"

namespace expenses {

using detail::Refused;

Notice VoidQuestion(const QString &claimNo)
{
    return Notice{QStringLiteral("确信要作废编号为") + claimNo + QStringLiteral("的报销单吗?"), ui::vbYesNo, QString()};
}

VoidResult VoidClaim(const db::Db &db, qint64 claimId, const ClaimUser &user, const QDate &today)
{
    VoidResult result;
    try {
        db.transaction([&] {
            auto claim = db.queryOne(QStringLiteral("SELECT 报销单编号, 报销单类型, 作废日期 FROM 报销单表 WHERE 报销单ID = ?"),
                                     {claimId});
            if (claim && !claim->isNull(QStringLiteral("作废日期")))
                throw Refused{Notice::info(QStringLiteral("该报销单已经作废！"))};
            if (Notice n = detail::editRefusal(db, claimId, user, QStringLiteral("作废")))
                throw Refused{n};
            // The WHERE clause tests the state again at the moment of writing. A claim voided or
            // submitted since the read matches no row, so n is 0 and the throw below keeps its
            // linked records from being released.
            const int n = db.exec(QStringLiteral("UPDATE 报销单表 SET 作废日期 = ? WHERE 报销单ID = ?"
                                                 " AND 作废日期 IS NULL AND 报批日期 IS NULL"),
                                  {today, claimId});
            if (n == 0)
                throw Refused{Notice::info(QStringLiteral("该报销单已经作废！"))};
            ReleaseLinkedRecords(db, claim->str(QStringLiteral("报销单类型")), claimId,
                                 claim->str(QStringLiteral("报销单编号")), QStringLiteral("作废"), today);
        });
    } catch (const Refused &r) {
        result.notice = r.notice;
        return result;
    }
    result.voided = true;
    result.notice = Notice::infoUntitled(QStringLiteral("报销单作废处理完成!"));
    return result;
}

Notice RefillReadyNotice() { return Notice::info(QStringLiteral("重新填报准备就绪！")); }

RefillResult PrepareRefill(const db::Db &db, qint64 claimId, const ClaimUser &user, const QDate &today,
                           const QList<ExpenseCategory> &categories)
{
    RefillResult result;
    // The assignment inside the condition is meant: the refusal is stored in the result and tested
    // in one step.
    if ((result.refusal = detail::refillRefusal(db, claimId, user)))
        return result;
    const std::optional<ClaimRecord> old = LoadClaim(db, claimId, categories);
    if (!old) {
        result.refusal = Notice::info(QStringLiteral("该报销单已不存在，可能已被其他用户删除！"));
        return result;
    }
    ClaimSheet sheet = old->sheet;
    sheet.refillOfClaimId = claimId;
    // The old number must be copied before claimNo is cleared two lines down, or the link to the
    // replaced claim would lose it.
    sheet.refillOfClaimNo = sheet.claimNo;
    sheet.claimId = 0;
    sheet.claimNo.clear();
    sheet.claimDate = today;
    sheet.claimant = user.employeeName;
    sheet.claimantNo.clear();
    // The same order matters for the lines: one stored with id 57 leaves with sourceLineId 57 and
    // id 0.
    for (ClaimLine &l : sheet.lines) {
        l.sourceLineId = l.id;
        l.id = 0;
    }
    sheet.lines.append(ClaimLine{});
    result.sheet = sheet;
    return result;
}

} // namespace expenses

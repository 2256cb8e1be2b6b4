/*
 * Takes a saved claim through its checks and, when they pass, routes it to the first approval
 * step. SubmitClaim stops at the first refusal, then hands the amount summed from the lines to
 * 审批提交, which picks the path setting, builds the steps in memory and writes them in one
 * transaction. The year check precedes the budget check because it supplies the reference date.
 * One SubmitResult passes through both functions and carries the outcome.
 */
#include "claim_submit.h"

#include "claim_internal.h"
#include "claim_scope.h"
#include "common/org.h"

namespace expenses {

using detail::Refused;

namespace {

struct PathRow {
    int step = 0;
    QString dept;
    QString post;
};

} // namespace

// Within one year, today is the reference date. Otherwise the submission must fall in January or
// February and the claim date in December. A claim dated 2023-12-20 and submitted on 2024-02-10
// gets reference date 2023-12-20 and crossYear; on 2024-03-01 it is refused with the text for
// 2023.
YearCheck CheckSubmissionYear(const QDate &claimDate, const QDate &today)
{
    YearCheck c;
    if (claimDate.year() == today.year()) {
        c.referenceDate = today;
        return c;
    }
    const QString y = QString::number(claimDate.year());
    if (today.month() > 2) {
        c.refusal = Notice::plain(y + QStringLiteral("年度预算已经结束，你不能提交") + y + QStringLiteral("的报销单！"));
        return c;
    }
    if (claimDate.month() != 12) {
        c.refusal = Notice::plain(QStringLiteral("跨年度报销的报销日期必须在12月份内，请重新填写报销日期。"));
        return c;
    }
    c.referenceDate = claimDate;
    c.crossYear = true;
    return c;
}

BudgetCheck 检查科目预算(const db::Db &db, const QString &deptCode, const QString &account, const Money &amount,
                     const QDate &referenceDate)
{
    BudgetCheck check;
    check.account = account;
    check.amount = amount;
    check.figures = BudgetBalanceOn(db, deptCode, account, referenceDate);
    // The limit is inclusive: 500 against a balance of 500 passes, 500.01 does not.
    check.passed = check.amount <= check.figures.balance;
    return check;
}

bool 附件金额合计(const db::Db &db, qint64 lineId, const Money &lineAmount)
{
    const QVariant sum = db.scalar(QStringLiteral("SELECT SUM(金额) FROM 报销附件 WHERE 报销单明细ID = ?"), {lineId});
    // SUM over no rows is NULL, so a line without attachments fails even when its amount is 0.
    if (!sum.isValid() || sum.isNull())
        return false;
    return Money::fromVariant(sum) == lineAmount;
}

Notice SubmittedNotice() { return Notice::plain(QStringLiteral("提交成功")); }

SubmitResult SubmitClaim(const db::Db &db, qint64 claimId, const ClaimUser &user, const QDate &today,
                         const QDateTime &now)
{
    SubmitResult result;
    if ((result.refusal = detail::editRefusal(db, claimId, user, QStringLiteral("提交"))))
        return result;
    const db::Row claim = *db.queryOne(QStringLiteral("SELECT 报销日期, 报销类型, 报销单类型, 报销费用类别, 部门代号"
                                                      " FROM 报销单表 WHERE 报销单ID = ?"),
                                       {claimId});
    const QString deptCode = claim.str(QStringLiteral("部门代号"));
    const QDate claimDate = claim.date(QStringLiteral("报销日期"));

    // 1. The year.
    const YearCheck year = CheckSubmissionYear(claimDate, today);
    if ((result.refusal = year.refusal))
        return result;

    // 2. The budget, per account with tax, for an ordinary budgeted claim.
    const bool budgeted = claim.str(QStringLiteral("报销类型")) == texts::Budget
                          && !claim.str(QStringLiteral("报销单类型")).contains(QStringLiteral("分摊"));
    if (budgeted) {
        // COALESCE keeps a line with a NULL tax in the sum, as 100 + NULL is NULL and SUM would
        // skip it. Grouping joins the lines of one account first, so two lines of 300 are tested
        // as 600.
        const db::Rows groups = db.query(QStringLiteral("SELECT 科目代号, SUM(COALESCE(金额, 0) + COALESCE(税额, 0)) AS 合计"
                                                        " FROM 报销单明细 WHERE 报销单ID = ?"
                                                        " GROUP BY 科目代号 ORDER BY 科目代号"),
                                         {claimId});
        for (const db::Row &g : groups) {
            const BudgetCheck check = 检查科目预算(db, deptCode, g.str(QStringLiteral("科目代号")),
                                                    g.money(QStringLiteral("合计")), year.referenceDate);
            // Recorded before the test, so on a refusal the failing account is the last entry and
            // later accounts are absent.
            result.budgetChecks << check;
            if (!check.passed) {
                result.refusal = Notice::info(QStringLiteral("科目【") + check.account
                                              + QStringLiteral("】所填金额超过预算余额，\n当前余额为【")
                                              + check.figures.text + QStringLiteral("】"));
                return result;
            }
        }
    }

    // 3. The attachments of every line; the claim's amount without tax.
    Money amount;
    // Tax stays out here, unlike in the budget check: a line of 100 with tax 6 is budgeted at 106,
    // but its attachments must total 100 and it adds 100 to the routing amount.
    const db::Rows lines = db.query(QStringLiteral("SELECT ID, 金额 FROM 报销单明细 WHERE 报销单ID = ? ORDER BY ID"), {claimId});
    for (const db::Row &l : lines) {
        const Money lineAmount = l.money(QStringLiteral("金额"));
        if (!AttachmentsMatchLine(db, l.toLong(QStringLiteral("ID")), lineAmount)) {
            result.refusal = Notice::info(QStringLiteral("本报销单中明细金额与附件金额不符，不能提交审批！"));
            return result;
        }
        amount += lineAmount;
    }

    // 4–5. The path, its first step and the header.
    审批提交(db, {claimId, deptCode, claim.str(QStringLiteral("报销费用类别")), amount, claimDate}, year, user, today, now,
             result);
    return result;
}

bool 审批提交(const db::Db &db, const ApprovalSubmission &claim, const YearCheck &year, const ClaimUser &user,
              const QDate &today, const QDateTime &now, SubmitResult &result)
{
    const qint64 claimId = claim.claimId;
    const QString &deptCode = claim.deptCode;
    const QString &category = claim.category;
    const Money &amount = claim.amount;
    const QDate &claimDate = claim.claimDate;
    const std::optional<DeptInfo> dept = FindDept(db, deptCode);

    // 4. The approval path setting of the claim's department category,
    // category and amount.
    auto setting = db.queryOne(QStringLiteral("SELECT ID, 审批路径代号, 本部门主管审批 FROM 报销审批路径设置"
                                              " WHERE 报销部门类别代号 = ? AND 报销类别 = ? AND 金额下限 <= ? AND 金额上限 >= ?"
                                              " ORDER BY ID")
                                   + db::sql::limit(1),
                               {dept ? dept->category : QString(), category, detail::money(amount), detail::money(amount)});
    // Both band limits are inclusive, so where bands 0 to 1000 and 1000 to 5000 both fit an amount
    // of 1000, the setting with the lower ID is taken.
    if (!setting) {
        result.refusal = Notice::info(QStringLiteral("未设置审批路径，不能提交审批！"));
        return false;
    }
    QList<PathRow> path;
    if (setting->flag(QStringLiteral("本部门主管审批"))) {
        const QList<common::PostInfo> heads = common::DeptHeadPostsOn(db, deptCode, today);
        if (heads.isEmpty()) {
            const QString deptText = dept ? dept->text() : deptCode;
            result.refusal = Notice::info(QStringLiteral("未设置【") + deptText
                                          + QStringLiteral("】的主管岗位，请核对！\n\n目前你不能提交审批！"));
            return false;
        }
        path.append({0, deptCode, heads.first().postNo});
    }
    db.forEach(QStringLiteral("SELECT 审批环节序号, 部门代号, 岗位代号 FROM 报销审批路径 WHERE 报销审批ID = ?"
                              " ORDER BY 审批环节序号"),
               {setting->toLong(QStringLiteral("ID"))}, [&](const db::Row &r) {
                   path.append({r.toInt(QStringLiteral("审批环节序号")), r.str(QStringLiteral("部门代号")),
                                r.str(QStringLiteral("岗位代号"))});
               });
    if (path.isEmpty()) {
        result.refusal = Notice::info(QStringLiteral("审批路径未找到，无法提交！"));
        return false;
    }
    // min_element returns the earliest of equal steps, so a head step 0, appended first, wins over
    // a stored row also numbered 0. Without a head, stored steps 1 and 2 give 1.
    const PathRow first = *std::min_element(path.begin(), path.end(),
                                            [](const PathRow &a, const PathRow &b) { return a.step < b.step; });
    // Set before the write, so these can be filled even when the update is refused; only submitted
    // tells whether it happened.
    result.pathCode = setting->str(QStringLiteral("审批路径代号"));
    result.firstStep = first.step;

    // 5. Path, first step and header together, while the claim is still
    // unsubmitted.
    try {
        db.transaction([&] {
            QString extra;
            // The values must follow the order of the placeholders: path code, date, the remark
            // when crossing the year, step, timestamp, claim ID.
            db::Params values{result.pathCode};
            if (year.crossYear) {
                extra = QStringLiteral(", 报批日期 = ?, 备注 = ?");
                values << claimDate << QStringLiteral("实际提交日期为：") + today.toString(QStringLiteral("yyyy/MM/dd"));
            } else {
                extra = QStringLiteral(", 报批日期 = ?");
                values << today;
            }
            values << first.step << now << claimId;
            // The WHERE clause tests the state again at write time. If another submission got in
            // after the earlier check, no row matches and the throw leaves before the path rows
            // are touched.
            const int n = db.exec(QStringLiteral("UPDATE 报销单表 SET 审批路径编号 = ?") + extra
                                      + QStringLiteral(", 审批环节序号 = ?, 审批通过 = 0, updatedate = ?"
                                                       " WHERE 报销单ID = ? AND 报批日期 IS NULL AND 作废日期 IS NULL"),
                                  values);
            if (n == 0)
                throw Refused{detail::editRefusal(db, claimId, user, QStringLiteral("提交"))};
            // Path rows already stored for this claim would otherwise mix with the new ones.
            db.exec(QStringLiteral("DELETE FROM 报销单审批路径 WHERE 报销单ID = ?"), {claimId});
            for (const PathRow &p : path)
                db.exec(QStringLiteral("INSERT INTO 报销单审批路径 (报销单ID, 序号, 部门代号, 岗位代号) VALUES (?, ?, ?, ?)"),
                        {claimId, p.step, p.dept, p.post});
            db.exec(QStringLiteral("INSERT INTO 报销单审批 (报销单ID, 部门代号, 岗位代号, 审批环节序号, 同意, updatedate, Czydh)"
                                   " VALUES (?, ?, ?, ?, 0, ?, ?)"),
                    {claimId, first.dept, first.post, first.step, now, user.employeeNo});
        });
    } catch (const Refused &r) {
        // The second look may find no reason to refuse although the update matched nothing; the
        // fallback text keeps the refusal from being empty. A db::Error is not caught here and
        // reaches the caller.
        result.refusal = r.notice;
        if (!result.refusal)
            result.refusal = Notice::info(QStringLiteral("该报销单已提交审批，不能提交！"));
        return false;
    }
    result.submitted = true;
    return true;
}

} // namespace expenses

/*
 * Turns a stored allocation sheet into an expense claim in two phases. SubmitSheet first reads the
 * sheet, the approval route and the route's steps and returns a refusal at the first check that
 * fails; then it does its writes inside one transaction lambda. A refusal found during the writes
 * is thrown as Refused, which leaves the lambda and is turned back into the same kind of result.
 * The test hook is the one piece of state kept here between calls.
 */
#include "allocation_submit.h"

#include "common/dialect.h"
#include "common/org.h"
#include "expenses/claim_internal.h"
#include "platform/vb.h"

namespace expenses::allocation {

using detail::Refused;
using detail::textOrNull;

namespace {

std::function<void(const ClaimNumber &)> &claimHook()
{
    static std::function<void(const ClaimNumber &)> hook;
    return hook;
}

struct Step {
    int order = 0;
    QString dept;
    QString post;
};

QVariant m(const Money &v) { return QVariant::fromValue(v); }

// NULL for an empty box, else its text trimmed.
QVariant boxOrNull(const QString &s) { return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(vb::Trim(s)); }
// Trims before the empty test, so a box holding only blanks counts as empty here; boxOrNull tests
// first and passes such a box on as empty text.
QVariant trimmedOrNull(const QString &s) { return textOrNull(vb::Trim(s)); }

} // namespace

Notice SubmittedNotice() { return Notice::info(QStringLiteral("审批提交成功!")); }

void SetBeforeAllocationClaimInsertHook(std::function<void(const ClaimNumber &)> hook) { claimHook() = std::move(hook); }

SubmitResult SubmitSheet(const db::Db &db, const QString &number, const ClaimUser &user, const QDate &today,
                         const QDateTime &now)
{
    SubmitResult result;
    if (number.isEmpty()) {
        result.refusal = Notice::info(QStringLiteral("请设置分摊单信息！"));
        return result;
    }
    if ((result.refusal = ChangeRefusal(db, number, QStringLiteral("提交"))))
        return result;
    const std::optional<AllocationSheet> loaded = LoadSheet(db, number);
    if (!loaded) {
        result.refusal = ChangeRefusal(db, number, QStringLiteral("提交"));
        return result;
    }
    const AllocationSheet &s = *loaded;

    // 1. The stored sheet.
    if (s.shares.isEmpty()) {
        result.refusal = Notice::info(QStringLiteral("请设置分摊详细信息！"));
        return result;
    }
    Money amounts, taxes;
    for (const ShareRow &r : s.shares) {
        amounts += MoneyOf(r.amount);
        taxes += MoneyOf(r.tax);
    }
    const Money amount = MoneyOf(s.amount);
    const Money tax = MoneyOf(s.tax);
    // Both sums go through Fixed2 first, so they are compared at that precision. Three shares of
    // 33.33 give 99.99 and are refused against a sheet amount of 100.00.
    if (Fixed2(amounts) != Fixed2(amount)) {
        result.refusal = Notice::info(QStringLiteral("总金额与分摊详细金额不一致，请检查后再提交！"));
        return result;
    }
    if (Fixed2(taxes) != Fixed2(tax)) {
        result.refusal = Notice::info(QStringLiteral("总税额与分摊详细税额不一致，请检查后再提交！"));
        return result;
    }
    // Only a tax above zero needs an account; a zero or negative tax passes with the account
    // blank.
    if (tax > Money() && vb::Trim(s.taxAccount).isEmpty()) {
        result.refusal = Notice::info(QStringLiteral("有税额发生，请设置应税科目！"));
        return result;
    }

    // 2. The route of the user's department category, the category and the
    // amount before tax (both band ends inclusive).
    const auto route = db.queryOne(QStringLiteral("SELECT ID, 审批路径代号, 本部门主管审批 FROM 报销审批路径设置"
                                                  " WHERE 报销部门类别代号 = ? AND 报销类别 = ? AND 金额下限 <= ? AND 金额上限 >= ?"
                                                  " ORDER BY ID")
                                       + db::sql::limit(1),
                                   {user.deptCategory, s.category, m(amounts), m(amounts)});
    // Where several bands fit the amount, the query has taken the route with the lowest ID; no
    // fitting band stops the submission.
    if (!route) {
        result.refusal = Notice::info(QStringLiteral("未设置审批路径,不能提交审批！"));
        return result;
    }
    QList<Step> path;
    if (route->flag(QStringLiteral("本部门主管审批"))) {
        const QList<common::PostInfo> heads = common::DeptHeadPostsOn(db, user.deptNo, today);
        if (heads.isEmpty()) {
            result.refusal = Notice::plain(QStringLiteral("未设置") + user.deptName
                                           + QStringLiteral("的审批岗位，请核对\n\n目前你不能提交审批"));
            return result;
        }
        // Order 0 puts the head before route steps numbered from 1. Heads are looked up as of
        // today, and the first post is used when there are several.
        path.append({0, user.deptNo, heads.first().postNo});
    }
    db.forEach(QStringLiteral("SELECT 审批环节序号, 部门代号, 岗位代号 FROM 报销审批路径 WHERE 报销审批ID = ?"
                              " ORDER BY 审批环节序号"),
               {route->toLong(QStringLiteral("ID"))}, [&](const db::Row &r) {
                   path.append({r.toInt(QStringLiteral("审批环节序号")), r.str(QStringLiteral("部门代号")),
                                r.str(QStringLiteral("岗位代号"))});
               });
    if (path.isEmpty()) {
        result.refusal = Notice::plain(QStringLiteral("审批路径未找到，无法提交"));
        return result;
    }
    // The list is not empty here, which the dereference needs. On equal orders min_element returns
    // the earlier entry, so the head's step, appended first, wins over a route step also numbered
    // 0.
    const Step first = *std::min_element(path.begin(), path.end(), [](const Step &a, const Step &b) { return a.order < b.order; });

    // 3. The dates: a December sheet submitted in the new year keeps its date.
    result.crossYear = s.date.isValid() && s.date.year() < today.year();
    // Any earlier year counts, not just last December: a sheet dated last June is also claimed
    // under its own date, and the remark then carries the real day. A sheet without a valid date
    // takes today.
    const QDate claimDate = result.crossYear ? s.date : today;
    const QString remark = result.crossYear
                               ? QStringLiteral("实际提交日期为：") + today.toString(QStringLiteral("yyyy/MM/dd"))
                               : QStringLiteral("费用分摊");
    const QVariant sheetSubmitted = result.crossYear ? QVariant(QDateTime(s.date, QTime(0, 0))) : QVariant(now);
    // A payment that is neither cash nor bank leaves both flags false, and the card and payee
    // columns are then all NULL.
    const bool cash = s.payment == texts::Cash;
    const bool bank = s.payment == texts::Bank;

    try {
        db.transactionWithUniqueRetry([&] {
            // Chosen inside the lambda, so each run of it picks its number anew. The year is
            // today's even for a cross-year sheet, whose claim date lies in the earlier year.
            const ClaimNumber n = NextClaimNumber(db, user.deptNo, today.year());
            if (claimHook())
                claimHook()(n);
            const qint64 claimId = db.insert(
                QStringLiteral("INSERT INTO 报销单表 (报销单编号, 部门类别编号, 部门代号, 流水号, 报销费用类别, 报销类型, 报销日期,"
                               " 付款方式, 发卡银行, 银行卡种类, 银行卡号, 对方单位名称, 对方帐号, 对方银行, 制单人, 报销人, 备注,"
                               " 报销单类型, 金额, CzyDH, updatedate, 出纳退回)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                {n.number, textOrNull(user.deptCategory), user.deptNo, n.serial, s.category, textOrNull(s.kind), claimDate,
                 s.payment, cash ? textOrNull(s.cardBank) : QVariant(), cash ? textOrNull(s.cardName) : QVariant(),
                 cash ? textOrNull(s.cardNo) : QVariant(), bank ? textOrNull(s.payee) : QVariant(),
                 bank ? textOrNull(s.payeeAccount) : QVariant(), bank ? textOrNull(s.payeeBank) : QVariant(), s.preparer,
                 s.claimant, remark, texts::ClaimKind, m(amount), user.employeeNo, now},
                QStringLiteral("报销单ID"));
            const QString summary = vb::Trim(s.summary).isEmpty() ? QStringLiteral("费用分摊(详细见附件)") : vb::Trim(s.summary);
            // An account text such as "2221 name" is cut to "2221", the form the claim line
            // stores.
            const QString taxCode = detail::beforeFirstBlank(s.taxAccount);
            const qint64 lineId = db.insert(
                QStringLiteral("INSERT INTO 报销单明细 (报销单ID, 摘要, 科目代号, 金额, 税额, 应税科目, czydh, updatedate)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {claimId, summary, s.accountCode, m(amount), m(tax), textOrNull(taxCode), user.employeeNo, now});
            db.exec(QStringLiteral("INSERT INTO 报销附件 (报销单明细ID, 附件类型, 项目, 品名, 型号, 签报号, 单价, 出票单位, 数量, 金额,"
                                   " 票据编号, 附件数量, CzyDH, updatedate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {lineId, boxOrNull(s.billType), boxOrNull(s.project), boxOrNull(s.article), boxOrNull(s.sizeModel),
                     boxOrNull(s.signNo), vb::Trim(s.unitPrice).isEmpty() ? QVariant() : m(MoneyOf(s.unitPrice)),
                     boxOrNull(s.issuer), vb::Trim(s.quantity).isEmpty() ? QVariant() : m(MoneyOf(s.quantity)), m(amount),
                     trimmedOrNull(s.billNo), m(MoneyOf(s.billCount)), user.employeeNo, now});
            // The steps are copied to the claim, so it carries its own path beside the route's
            // setup.
            for (const Step &p : path)
                db.exec(QStringLiteral("INSERT INTO 报销单审批路径 (报销单ID, 序号, 部门代号, 岗位代号) VALUES (?, ?, ?, ?)"),
                        {claimId, p.order, p.dept, p.post});
            db.exec(QStringLiteral("INSERT INTO 报销单审批 (报销单ID, 部门代号, 岗位代号, 审批环节序号, 同意) VALUES (?, ?, ?, ?, 0)"),
                    {claimId, first.dept, first.post, first.order});
            // Uses the same step order as the pending row just inserted; the two must agree on
            // which step is current.
            db.exec(QStringLiteral("UPDATE 报销单表 SET 审批路径编号 = ?, 报批日期 = ?, 审批环节序号 = ?, 审批通过 = 0, updatedate = ?"
                                   " WHERE 报销单ID = ?"),
                    {route->str(QStringLiteral("审批路径代号")), claimDate, first.order, now, claimId});
            // The WHERE clause guards against a second submission: a sheet stamped or voided since
            // the first check matches no row, and the count of 0 leads to the throw below.
            const int stamped = db.exec(QStringLiteral("UPDATE 分摊单表 SET 报销单ID = ?, 状态 = ?, 提交日期 = ?"
                                                       " WHERE 分摊单编号 = ? AND 提交日期 IS NULL AND 作废日期 IS NULL"),
                                        {claimId, texts::InApproval, sheetSubmitted, number});
            if (stamped == 0)
                throw Refused{ChangeRefusal(db, number, QStringLiteral("提交"))};
            db.exec(QStringLiteral("UPDATE 分摊单表附件 SET 报销单ID = ? WHERE 分摊单编号 = ?"), {claimId, number});
            result.claimId = claimId;
            result.claimNo = n.number;
        });
    } catch (const Refused &r) {
        // The claim fields are reset because the lambda also writes them. Exceptions other than
        // Refused are not caught here and reach the caller.
        result.refusal = r.notice;
        result.claimId = 0;
        result.claimNo.clear();
        return result;
    }
    result.submitted = true;
    // Shows the same day that was stored as 提交日期, so the caller can put the text into its list row
    // without reading the sheet again.
    result.stateText = QStringLiteral("【审批中】提交日期：")
                       + (result.crossYear ? s.date : today).toString(QStringLiteral("yyyy-MM-dd"));
    return result;
}

} // namespace expenses::allocation

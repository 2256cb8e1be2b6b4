/*
 * Fills the approval desk with demo data by driving the real claim, decision and payment
 * functions, so that routing steps and closing dates come about as in normal use. The helper
 * submitted creates a claim with its attachments, and decide acts as the holder of the post whose
 * turn it is. FillApprovalDemo chains them and stops at chosen steps to leave claims pending,
 * rejected, approved or paid. Direct SQL adds only details around those calls. A refusal anywhere
 * becomes a runtime_error and ends the fill.
 */
#include "approval_schema.h"

#include "allocation_claims.h"
#include "approval_decisions.h"
#include "payment.h"
#include "expenses/claim_save.h"
#include "expenses/claim_submit.h"
#include "platform/clock.h"

#include <stdexcept>

namespace expenses::approval {

namespace {

// The literals are narrow strings and are read as UTF-8, so the source must be compiled with that
// execution character set.
QString u(const char *utf8) { return QString::fromUtf8(utf8); }
// Wraps a Money in a QVariant so that it can be bound as a statement parameter.
QVariant yuan(double v) { return QVariant::fromValue(Money::fromDouble(v)); }

// Amounts are in yuan, and tax is given apart from amount. The pointers refer to string literals
// and are not owned.
struct Line {
    const char *summary, *account;
    double amount, tax;
};

// Saves and submits a claim through the claim modules, with attachment
// records that add up to each line.
qint64 submitted(const db::Db &db, const ClaimUser &user, const QDateTime &now, const char *category, const QString &type,
                 const QString &payment, int daysBack, const QList<Line> &lines)
{
    // Here now is the moment the claim is submitted, which the callers place in the past; daysBack
    // counts from it, not from the present.
    ClaimSheet s = NewClaimSheet(user, now.date());
    s.category = u(category);
    s.claimType = type;
    s.paymentMethod = payment;
    QDate date = now.date().addDays(-daysBack);
    // Keeps the claim date in the year of submission. Submitted on 3 January with daysBack 6, the
    // date would be 28 December and is moved to 1 January.
    if (date.year() != now.date().year())
        date = QDate(now.date().year(), 1, 1);
    s.claimDate = date;
    // The tax account is set only if the category has a row in 科目类别; otherwise the new sheet's own
    // value stands.
    if (auto tax = db.scalar(QStringLiteral("SELECT 税额科目 FROM 科目类别 WHERE 类别 = ?"), {s.category}); tax.isValid())
        s.categoryTaxAccount = tax.toString();
    // Cash claims carry a bank card and the others a payee with its account, the same division
    // that the generated allocation claims follow.
    if (payment == texts::Cash) {
        s.cardBank = u("中国工商银行");
        s.cardNo = u("6222 0210 0112 3456 789");
    } else {
        s.payee = u("安居水电维修部");
        s.payeeBank = u("中国农业银行翠湖分理处");
        s.payeeAccount = u("6228 4800 9876 5432 100");
    }
    // Drops whatever lines the new sheet starts with, so that the claim holds exactly the given
    // ones.
    s.lines.clear();
    for (const Line &l : lines) {
        ClaimLine line;
        line.summary = u(l.summary);
        line.accountCode = u(l.account);
        line.amount = Money::fromDouble(l.amount).format(2);
        line.tax = Money::fromDouble(l.tax).format(2);
        s.lines << line;
    }
    const SaveResult r = SaveClaim(db, s, user, now);
    if (!r.saved)
        throw std::runtime_error("demo claim refused: " + r.refusal.text.toStdString());
    // Relies on SaveClaim returning one line ID per line in the order given. Each line gets one
    // invoice for its amount without tax, and the invoice number is the line ID padded to eight
    // digits: 42 gives No.00000042. The records are written before the claim is submitted.
    for (int i = 0; i < lines.size(); ++i)
        db.exec(QStringLiteral("INSERT INTO 报销附件 (报销单明细ID, 附件类型, 附件数量, 金额, 票据编号, CzyDH, updatedate)"
                               " VALUES (?, '发票', 1, ?, ?, ?, ?)"),
                {r.lineIds[i], yuan(lines[i].amount), QStringLiteral("No.%1").arg(r.lineIds[i], 8, 10, QLatin1Char('0')),
                 user.employeeNo, now});
    const SubmitResult sr = SubmitClaim(db, r.claimId, user, now.date(), now);
    if (!sr.submitted)
        throw std::runtime_error("demo claim not submitted: " + sr.refusal.text.toStdString());
    return r.claimId;
}

// The holder of a post decides the claim's pending step.
void decide(const db::Db &db, qint64 claimId, bool agree, const QString &opinion, const QDateTime &when)
{
    // Finds the approver from the step itself: whoever holds its post in 岗位信息new. The employee
    // record is outer-joined, so a missing one costs only the name, while a post without a row
    // there ends in the exception below. 报销单类型 is read anew at each call, so a type changed after
    // submission counts from the next decision on.
    const auto step = db.queryOne(QStringLiteral("SELECT a.ID, a.审批环节序号, a.岗位代号, c.报销单编号, c.报销单类型, g.职能部门代号,"
                                                 " g.工号, e.姓名 FROM 报销单审批 a"
                                                 " INNER JOIN 报销单表 c ON c.报销单ID = a.报销单ID"
                                                 " INNER JOIN 岗位信息new g ON g.岗位代号 = a.岗位代号"
                                                 " LEFT OUTER JOIN 员工档案 e ON e.工号 = g.工号"
                                                 " WHERE a.报销单ID = ? AND a.审批日期 IS NULL"),
                                  {claimId});
    if (!step)
        throw std::runtime_error("demo claim has no pending step");
    const Approver a{step->str(QStringLiteral("工号")), step->str(QStringLiteral("姓名")),
                     step->str(QStringLiteral("职能部门代号")), step->str(QStringLiteral("岗位代号"))};
    const DecisionTarget t{claimId, step->str(QStringLiteral("报销单编号")), step->str(QStringLiteral("报销单类型")),
                           step->toInt(QStringLiteral("审批环节序号")), step->toLong(QStringLiteral("ID"))};
    // The identity is left at its defaults, since the approver is the post's own holder.
    const DecisionResult r = agree ? Approve(db, t, opinion, {}, a, when) : Reject(db, t, opinion, {}, a, when);
    if (!r.done)
        throw std::runtime_error("demo decision refused: " + r.refusal.text.toStdString());
}

} // namespace

void FillApprovalDemo(const db::Db &db)
{
    const QDateTime now = platform::now();
    // Most claims are submitted and decided as of two days ago; the allocation and the paid claim
    // go back further.
    const QDateTime earlier = now.addDays(-2);
    // The clerk submits the demo's claims except for the pump repair, which comes from the service
    // centre. The cashier confirms both payment slips.
    const ClaimUser clerk{u("1012"), u("李晓梅"), u("1002"), u("行政人事部"), u("02")};
    const ClaimUser centre{u("1022"), u("唐明"), u("100801"), u("翠湖苑服务中心"), u("03")};
    const Approver cashier{u("1015"), u("张婷"), u("1003"), u("P011")};

    // The claims demo's cash claims whose vouchers were printed: paid today
    // on a slip of their own (below).
    QList<qint64> printed;
    for (const db::Row &r : db.query(QStringLiteral("SELECT 报销单ID FROM 报销单表 WHERE 审批通过 = 1 AND 凭证编号 IS NOT NULL"
                                                    " AND 财务支付确认日期 IS NULL AND 付款方式 = ? ORDER BY 报销单ID"),
                                     {texts::Cash}))
        printed << r.toLong(QStringLiteral("报销单ID"));

    // Phrases of the finance supervisor (1016).
    for (const char *p : {"同意。", "情况属实，同意报销。", "请补充发票后再提交。", "金额与发票不符，请核对。"})
        AddPhrase(db, u("1016"), u(p));

    // At 1004's 物业运营部经理: a service-centre repair passed by its manager.
    const qint64 pump = submitted(db, centre, earlier, "维修费", texts::Budget, texts::BankTransfer, 6,
                                  {{"5号楼消防泵检修", "660201", 2600.00, 338.00}});
    decide(db, pump, true, u("情况属实"), earlier);

    // At 财务主管 (1016): office supplies passed by the department head,
    // with an opinion the supervisor saved; and a one-matter claim.
    const qint64 supplies = submitted(db, clerk, earlier, "办公费", texts::Budget, texts::Cash, 4,
                                      {{"打印机墨盒（4只）", "660101", 680.00, 88.40}, {"订书机及订书钉", "660101", 96.00, 12.48}});
    decide(db, supplies, true, u("同意"), earlier);
    // Written straight into the table because no decision is involved. The condition on 审批日期
    // limits it to the step now pending and leaves the department head's 同意 alone. The line break
    // in the text gives the window a two-line opinion to show.
    db.exec(QStringLiteral("UPDATE 报销单审批 SET 审批意见 = ? WHERE 报销单ID = ? AND 审批日期 IS NULL"),
            {u("墨盒单价偏高，\r\n请与采购比价后说明。"), supplies});
    const qint64 oneMatter = submitted(db, clerk, earlier, "办公费", texts::NonBudget, texts::Cheque, 3,
                                       {{"办公区隔断改造尾款", "660101", 3200.00, 0}});
    // The contract figures agree with each other and with the claim's line: 16000 in total less
    // 12800 paid leaves the 3200 requested, after which 16000 is paid and 0 remains.
    db.exec(QStringLiteral("UPDATE 报销单表 SET 一事一报 = 1, 票据编号 = 'FP2024-0815', 出票单位 = '城南装饰工程部',"
                           " 合同名称 = '办公区隔断改造', 甲方 = '本公司', 乙方 = '城南装饰工程部', 合同总金额 = ?,"
                           " 合同已付金额 = ?, 本次请款金额 = ?, 合同累计付款 = ?, 合同剩余金额 = 0,"
                           " 申请付款理由 = '工程已验收，支付尾款' WHERE 报销单ID = ?"),
            {yuan(16000), yuan(12800), yuan(3200), yuan(16000), oneMatter});
    decide(db, oneMatter, true, u("同意"), earlier);

    // A contract payment with its payment records, at 财务主管.
    db.exec(QStringLiteral("INSERT INTO 合同信息 (合同编号, 合同名称, 合同类型, 对应部门, 合同起始日期, 合同状态, 对方单位, 合同金额)"
                           " VALUES ('HT-2024-007', '办公楼保洁服务合同', '01', '1002', ?, '履行中', '洁美保洁服务公司', ?)"),
            {QDate(now.date().year(), 1, 1), yuan(48000)});
    // One quarter of the 48000 contract, 12000, with nothing left open on the plan. The returned
    // ID links the payment record below to this plan.
    const qint64 plan = db.insert(QStringLiteral("INSERT INTO 合同付款计划表 (合同编号, 付款日期, 付款金额, 余额, 付款条件)"
                                                 " VALUES ('HT-2024-007', ?, ?, ?, '按季度支付')"),
                                  {now.date(), yuan(12000), yuan(0)});
    const qint64 cleaning = submitted(db, clerk, earlier, "办公费", texts::NonBudget, texts::BankTransfer, 2,
                                      {{"办公楼保洁服务费（本季度）", "660101", 12000.00, 0}});
    // The type is changed after submission but before the decision, because decide passes it on as
    // the target's kind.
    db.exec(QStringLiteral("UPDATE 报销单表 SET 报销单类型 = '合同付款', 合同编号 = 'HT-2024-007' WHERE 报销单ID = ?"), {cleaning});
    // 凭证编号 holds the claim's own number, looked up here because submitted returns only the ID.
    db.exec(QStringLiteral("INSERT INTO 合同付款记录 (合同付款计划ID, 付款日期, 付款金额, 凭证编号, 科目代号) VALUES (?, ?, ?, ?, '660101')"),
            {plan, now.date(), yuan(12000),
             db.scalar(QStringLiteral("SELECT 报销单编号 FROM 报销单表 WHERE 报销单ID = ?"), {cleaning})});
    decide(db, cleaning, true, u("同意"), earlier);

    // At 财务部经理 (delegated to 1016): an allocation claim at its last
    // step, three shares, two files.
    const qint64 alloc = submitted(db, clerk, earlier.addDays(-1), "办公费", texts::NonBudget, texts::BankTransfer, 5,
                                   {{"全年办公软件授权费（分摊）", "660101", 4500.00, 270.00}});
    // The type must be 分摊 before the last approval, as only then does Approve generate claims from
    // the sheet. The sheet below is tied to the claim through 报销单ID, the column the generator
    // searches by.
    db.exec(QStringLiteral("UPDATE 报销单表 SET 报销单类型 = '分摊' WHERE 报销单ID = ?"), {alloc});
    // The sheet's figures match its claim: 30 licences at 150 make 4500, with 270 tax.
    db.exec(QStringLiteral("INSERT INTO 分摊单表 (分摊单编号, 流水号, 分摊日期, 分摊方式, 分摊类型, 分摊费用类别, 付款方式,"
                           " 对方单位名称, 对方银行, 对方帐号, 分摊部门, 制单人, 报销人, 对应科目, 附件类型, 项目, 品名, 规格型号,"
                           " 数量, 单价, 票据数量, 票据编号, 出票单位, 金额, 税额, 状态, 分摊说明, 分摊摘要, 报销单ID, 提交日期)"
                           " VALUES ('FT-0001', 1, ?, '按比例分摊', '非预算', '办公费', '银行-网上银行', '软通信息技术公司',"
                           " '中国银行高新支行', '4563 5100 0012 3456', '1002', '李晓梅', '李晓梅', '660101', '发票',"
                           " '办公软件授权', '办公软件', '企业版', 30, 150, 2, 'FP-88231', '软通信息技术公司', ?, ?, '审核中',"
                           " '按各部门使用人数分摊', '全年办公软件授权费', ?, ?)"),
            {now.date().addDays(-6), yuan(4500), yuan(270), alloc, earlier.addDays(-1)});
    // The shares add up to the sheet: 40, 35 and 25 percent give 1800, 1575 and 1125, together
    // 4500, and the taxes 108, 94.5 and 67.5 make 270. A changed share must keep these sums.
    for (const auto &[dept, share, amount, tax] : QList<std::tuple<const char *, double, double, double>>{
             {"1002", 40, 1800, 108}, {"1003", 35, 1575, 94.5}, {"1008", 25, 1125, 67.5}})
        db.exec(QStringLiteral("INSERT INTO 分摊单明细表 (分摊单编号, 部门编号, 分摊比例, 分摊金额, 分摊税额) VALUES ('FT-0001', ?, ?, ?, ?)"),
                {u(dept), share, yuan(amount), yuan(tax)});
    // The stored content is just the bytes "demo", so the files can be listed but hold no real
    // document.
    for (const char *file : {"授权合同.pdf", "人数统计.xlsx"})
        db.exec(QStringLiteral("INSERT INTO 分摊单表附件 (分摊单编号, 附件类型, 附件文件名, 附件, 上传人, 上传日期, 报销单ID)"
                               " VALUES ('FT-0001', '附件', ?, ?, '李晓梅', ?, ?)"),
                {u(file), QByteArray("demo"), earlier.addDays(-1), alloc});
    // Two approvals bring the claim to its final step and stop there. One more would generate
    // three claims and close it.
    decide(db, alloc, true, u("同意"), earlier);
    decide(db, alloc, true, u("同意分摊"), earlier);

    // Decided steps in every state: rejected at 财务主管, approved through.
    const qint64 travel = submitted(db, clerk, earlier, "差旅费", texts::NonBudget, texts::Cash, 8,
                                    {{"外出考察交通费", "660102", 420.00, 0}});
    decide(db, travel, true, u("同意"), earlier);
    // A rejection needs an opinion, and it closes the claim at this step without adding another.
    decide(db, travel, false, u("考察未经审批，\r\n不予报销。"), earlier);

    // Approved unpaid claims on the three panels: cash (one numbered), an
    // online-banking claim, a cheque claim.
    QList<qint64> approved;
    // The order matters, because the first entry is picked by index below to receive a voucher
    // number.
    for (const auto &[category, payment, summary, amount] : QList<std::tuple<const char *, QString, const char *, double>>{
             {"办公费", texts::Cash, "会议茶歇用品", 268.00},
             {"办公费", texts::Cash, "快递费", 86.00},
             {"办公费", texts::BankTransfer, "办公家具维修", 1350.00},
             {"办公费", texts::Cheque, "年度档案装订", 2100.00}}) {
        const qint64 id = submitted(db, clerk, earlier, category, texts::NonBudget, payment, 6, {{summary, "660101", amount, 0}});
        // Approves until no step is pending, whatever the length of the path. The loop ends
        // because each approval decides one step and adds at most one with a higher number, and
        // the last adds none.
        while (db.queryOne(QStringLiteral("SELECT ID FROM 报销单审批 WHERE 报销单ID = ? AND 审批日期 IS NULL"), {id}))
            decide(db, id, true, u("同意"), earlier);
        approved << id;
    }
    // Only the first cash claim is numbered, so the cash claims show both states, with and without
    // a voucher number.
    AssignVoucherNumbers(db, {approved[0]}, now.date());

    // A paid slip: the cash claim paid last week.
    const qint64 paid = submitted(db, clerk, earlier.addDays(-6), "办公费", texts::NonBudget, texts::Cash, 10,
                                  {{"饮用水（20桶）", "660101", 300.00, 0}});
    while (db.queryOne(QStringLiteral("SELECT ID FROM 报销单审批 WHERE 报销单ID = ? AND 审批日期 IS NULL"), {paid}))
        decide(db, paid, true, u("同意"), earlier.addDays(-6));
    AssignVoucherNumbers(db, {paid}, now.date().addDays(-7));
    // The claim has to be approved and numbered by now; a refused slip ends the fill like a
    // refused claim.
    const SlipResult slip = ConfirmPaymentSlip(db, PayPanel::Cash, {paid}, now.date().addDays(-7), cashier, now.date().addDays(-7));
    if (!slip.done)
        throw std::runtime_error("demo slip refused: " + slip.refusal.text.toStdString());
    // Without printed cash claims there is nothing to pay, and no slip is attempted.
    if (!printed.isEmpty()) {
        const SlipResult today = ConfirmPaymentSlip(db, PayPanel::Cash, printed, now.date(), cashier, now.date());
        if (!today.done)
            throw std::runtime_error("demo slip refused: " + today.refusal.text.toStdString());
    }

    // The finance department may follow every claim in the query window.
    db.exec(QStringLiteral("INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('报销单', '1003', NULL)"));
}

} // namespace expenses::approval

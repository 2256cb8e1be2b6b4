/*
 * Fills the database with a connected set of sample expenses: accounts, approval paths, budgets,
 * bank cards and claims in various stages. The master data is inserted with plain SQL, while
 * claims are saved, submitted and voided through the program's own functions, so they pass its
 * checks. Approval, rejection and the cashier's marks are written straight into the tables. Claims
 * come last because saving one reads the categories and cards inserted before it. Dates follow the
 * current day, which keeps the claims inside the year of the sample budget.
 */
#include "claim_demo.h"

#include "claim_save.h"
#include "claim_submit.h"
#include "claim_void.h"
#include "platform/clock.h"

#include <QDate>
#include <QVariant>
#include <stdexcept>

namespace expenses {

namespace {

QString u(const char *utf8) { return QString::fromUtf8(utf8); }
// A null pointer becomes an invalid QVariant, which is bound as SQL NULL. That differs from an
// empty string, which would be stored as text.
QVariant text(const char *utf8) { return utf8 ? QVariant(u(utf8)) : QVariant(); }
// Wraps the amount as Money, so it is bound in the same type as the program's other amounts and
// not as a raw double.
QVariant yuan(double v) { return QVariant::fromValue(Money::fromDouble(v)); }

// Runs one statement once per parameter list; each list must hold as many values as the statement
// has question marks.
void rows(const db::Db &db, const QString &sql, const QList<db::Params> &values)
{
    for (const db::Params &p : values)
        db.exec(sql, p);
}

// ---- Accounts and categories -------------------------------------------------------

struct Account {
    // A null parent marks a top account, and a null category means the account is offered under no
    // category. The four numbers go to 预算, 非预算, 其他 and 支出项 in that order.
    const char *code, *name, *parent;
    int budget, nonBudget, other, expense;
    const char *category;
};

// Parents stand before their children, so the rows go in from the top of the tree down. A category
// may own several accounts: 办公费 covers both 660101 and 660104.
const Account kAccounts[] = {
    {"6601", "管理费用", nullptr, 1, 1, 1, 1, nullptr},
    {"660101", "办公费", "6601", 1, 1, 0, 1, "办公费"},
    {"660102", "差旅费", "6601", 1, 1, 0, 1, "差旅费"},
    {"660103", "业务招待费", "6601", 1, 1, 0, 1, "业务招待费"},
    {"660104", "通讯费", "6601", 1, 1, 0, 1, "办公费"},
    {"6602", "物业服务成本", nullptr, 1, 1, 1, 1, nullptr},
    {"660201", "维修费", "6602", 1, 1, 0, 1, "维修费"},
    {"660202", "清洁绿化费", "6602", 1, 1, 0, 1, "清洁绿化费"},
    {"2221", "应交税费", nullptr, 0, 0, 1, 0, nullptr},
    {"222101", "进项税额", "2221", 0, 0, 1, 0, nullptr},
    {"2241", "其他应付款", nullptr, 0, 0, 1, 0, nullptr},
    {"224101", "业主押金", "2241", 0, 1, 1, 0, "结账退款"},
};

void fillAccounts(const db::Db &db)
{
    for (const Account &a : kAccounts) {
        db.exec(QStringLiteral("INSERT INTO 财务科目 (科目代号, 科目名称, 上级科目代号, 预算, 非预算, 其他, 冲成本, 向公司借款,"
                               " 支出项, 费用类别) VALUES (?, ?, ?, ?, ?, ?, 0, 0, ?, ?)"),
                {u(a.code), u(a.name), text(a.parent), a.budget, a.nonBudget, a.other, a.expense, text(a.category)});
        // The link table repeats the category held in the account row. Accounts without one get no
        // link, so 6601 itself appears in 财务科目 only.
        if (a.category)
            db.exec(QStringLiteral("INSERT INTO 科目类别对应科目 (类别, 科目代号) VALUES (?, ?)"), {u(a.category), u(a.code)});
    }
    // 通讯费 was a category of its own before it moved under 办公费.
    rows(db, QStringLiteral("INSERT INTO 科目类别 (类别, 税额科目, 终止) VALUES (?, ?, ?)"),
         {{u("办公费"), u("222101"), 0},
          {u("差旅费"), QVariant(), 0},
          {u("业务招待费"), QVariant(), 0},
          {u("维修费"), u("222101"), 0},
          {u("清洁绿化费"), u("222101"), QVariant()},
          {u("通讯费"), u("222101"), 1}});
}

// ---- Approval paths ----------------------------------------------------------------

struct Path {
    // One approval rule: it covers claims of one department category and one expense category
    // whose amount lies between from and to. The steps are kept in approval order; head is a
    // separate flag and not one of the steps.
    int id;
    const char *code, *name, *deptCategory, *category;
    double from, to;
    int head;
    QList<std::pair<const char *, const char *>> steps; // department, post
};

// 职能部门 (category 02): the department head, then finance; large office
// expenses also go to the general manager. Service centres (03): the head,
// the operations manager, then finance.
const QList<Path> &paths()
{
    // Built on the first call and then kept, so the returned reference stays valid. The two bands
    // for 办公费 meet without overlapping: 5000.00 falls under path 1 and 5000.01 under path 2.
    static const QList<Path> p = {
        {1, "BX-02-01", "职能部门办公费", "02", "办公费", 0, 5000, 1, {{"1003", "P009"}, {"1003", "P008"}}},
        {2, "BX-02-02", "职能部门大额办公费", "02", "办公费", 5000.01, 99999999, 1,
         {{"1003", "P009"}, {"1003", "P008"}, {"10", "P001"}}},
        {3, "BX-02-03", "职能部门差旅费", "02", "差旅费", 0, 99999999, 1, {{"1003", "P009"}, {"1003", "P008"}}},
        {4, "BX-02-04", "职能部门招待费", "02", "业务招待费", 0, 99999999, 1, {{"1003", "P008"}, {"10", "P002"}}},
        {5, "BX-03-01", "服务中心维修费", "03", "维修费", 0, 99999999, 1,
         {{"1008", "P021"}, {"1003", "P009"}, {"1003", "P008"}}},
        {6, "BX-03-02", "服务中心办公费", "03", "办公费", 0, 99999999, 1, {{"1008", "P021"}, {"1003", "P009"}}},
        {7, "BX-03-03", "服务中心结账退款", "03", "结账退款", 0, 99999999, 0, {{"1003", "P009"}}},
    };
    return p;
}

void fillPaths(const db::Db &db)
{
    for (const Path &p : paths()) {
        db.exec(QStringLiteral("INSERT INTO 报销审批路径设置 (ID, 审批路径代号, 审批路径名称, 报销部门类别代号, 报销类别, 金额下限,"
                               " 金额上限, 本部门主管审批) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {p.id, u(p.code), u(p.name), u(p.deptCategory), u(p.category), yuan(p.from), yuan(p.to), p.head});
        // Numbering starts again at 1 for each path, so the three steps of path 2 are stored as 1,
        // 2 and 3. This number is what fixes the order of approval.
        int step = 0;
        for (const auto &[dept, post] : p.steps)
            db.exec(QStringLiteral("INSERT INTO 报销审批路径 (报销审批ID, 审批环节序号, 部门代号, 岗位代号) VALUES (?, ?, ?, ?)"),
                    {p.id, ++step, u(dept), u(post)});
    }
}

// ---- Budgets -------------------------------------------------------------------------

void planLine(const db::Db &db, const QString &plan, int order, const char *account, double perMonth)
{
    // Column names and values grow in the same loop, so each month stays paired with its amount.
    // Five leading values and twelve months make the 17 question marks below. A monthly 5000 gives
    // a yearly total of 60000.
    QStringList months;
    db::Params values{plan, order, u(account), u("支出预算"), yuan(perMonth * 12)};
    for (const char *m : {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"}) {
        months << u(m);
        values << yuan(perMonth);
    }
    db.exec(QStringLiteral("INSERT INTO 预算详细 (计划编号, 序, 科目代码, 数据来源, 年度预算总额, %1)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(months.join(QStringLiteral(", "))),
            values);
}

void fillBudgets(const db::Db &db, const QDate &today)
{
    const QString year = QString::number(today.year());
    // The approval date is 1 January of the running year. FindBudgetPlan wants both the approved
    // flag and a completion date, so a plan without this date would not be found.
    const QDate approved(today.year(), 1, 1);
    db.exec(QStringLiteral("INSERT INTO 预算体系索引 (体系编号, 部门类别代号, 起始日期, 平行审批, 预算控制) VALUES ('TX-02', '02', ?, 0, '月度控制'),"
                           " ('TX-03', '03', ?, 0, '月度控制')"),
            {QDate(2020, 1, 1), QDate(2020, 1, 1)});
    // The number joins year and department, as in YS2024-1002. The plan lines and the adjustment
    // refer to the plan by this text, so it is built once and reused.
    const QString office = QStringLiteral("YS%1-1002").arg(year);
    const QString centre = QStringLiteral("YS%1-100801").arg(year);
    rows(db, QStringLiteral("INSERT INTO 预算计划 (计划编号, 部门代号, 年度, 预算体系编号, 审核状态, 审核通过, 审核完成日期)"
                            " VALUES (?, ?, ?, ?, '审核通过', 1, ?)"),
         {{office, u("1002"), year, u("TX-02"), approved}, {centre, u("100801"), year, u("TX-03"), approved}});
    // Telephone costs have a plan line of their own although their account belongs to the category
    // 办公费: budgets go by account, not by category.
    planLine(db, office, 1, "660101", 5000);
    planLine(db, office, 2, "660102", 3000);
    planLine(db, office, 3, "660103", 2000);
    planLine(db, office, 4, "660104", 800);
    planLine(db, centre, 1, "660101", 1500);
    planLine(db, centre, 2, "660201", 12000);
    planLine(db, centre, 3, "660202", 8000);
    // An approved adjustment that raises 行政人事部's office expenses in March.
    const qint64 sheet = db.insert(QStringLiteral("INSERT INTO 预算调整审批单 (调整单编号, 状态, 预算计划编号, 部门代号, 类型, 事由,"
                                                  " 制单人, 提交审批日期, 是否通过, 审批日期) VALUES (?, '已批准', ?, '1002', '追加',"
                                                  " '办公区改造增加办公用品', '李晓梅', ?, 1, ?)"),
                                   {QStringLiteral("TZ%1-001").arg(year), office, approved, approved});
    // The month must be spelled as MonthName spells it, or the balance query would not match it.
    // 5000 equals the month's planned amount, so the balance rises by 3000 from March onwards, and
    // January and February stay as planned.
    db.exec(QStringLiteral("INSERT INTO 预算调整详细 (预算调整ID, 调整单编号, 科目代码, 科目名称, 月份, 原预算金额, 拟调整预算额, 支出项)"
                           " VALUES (?, ?, '660101', '办公费', '三月', ?, ?, 1)"),
            {sheet, QStringLiteral("TZ%1-001").arg(year), yuan(5000), yuan(8000)});
}

// ---- Bank cards and payees ------------------------------------------------------------

void fillBank(const db::Db &db)
{
    // The rows cover the cases of the card lookup. Employee 1012 has a reimbursement card and a
    // salary card, which ClaimCard must tell apart; employee 1013 has a card with no purpose,
    // which it accepts as well.
    rows(db, QStringLiteral("INSERT INTO 银行卡设置 (员工编号, 银行, 卡名, 卡号, 用途) VALUES (?, ?, ?, ?, ?)"),
         {{u("1012"), u("中国工商银行"), u("牡丹灵通卡"), u("6222 0210 0112 3456 789"), u("报销")},
          {u("1012"), u("中国建设银行"), u("龙卡"), u("6217 0000 1234 5678 901"), u("工资")},
          {u("1013"), u("中国银行"), u("长城借记卡"), u("6216 6100 0001 2345 678"), QVariant()},
          {u("1005"), u("招商银行"), u("一卡通"), u("6225 8801 2345 6789"), u("报销")},
          {u("1022"), u("中国农业银行"), u("金穗卡"), u("6228 4800 1234 5678 912"), u("报销")}});
    // The third payee has neither bank nor account, the form in which SavePayeeAccounts stores a
    // new row with those fields left empty.
    rows(db, QStringLiteral("INSERT INTO 银行帐号 (部门编号, 对方单位, 开户银行, 银行帐号) VALUES (?, ?, ?, ?)"),
         {{u("1002"), u("晨光文具有限公司"), u("中国工商银行城南支行"), u("1202 0201 0900 1234 567")},
          {u("1002"), u("易达商旅服务有限公司"), u("招商银行高新支行"), u("7559 1234 5610 001")},
          {u("1002"), u("城南印务"), QVariant(), QVariant()},
          {u("100801"), u("安居水电维修部"), u("中国农业银行翠湖分理处"), u("6228 4800 9876 5432 100")}});
    // 李晓梅 also keeps the claims of the general manager's office.
    db.exec(QStringLiteral("INSERT INTO 授权部门 (工号, 部门代号, 部门名称) VALUES ('1012', '1001', '总经理办公室')"));
}

// ---- Claims ----------------------------------------------------------------------------

struct DemoLine {
    // Amounts are plain doubles here for short tables; save() turns them into Money and then text.
    // Tax is given apart from the amount.
    const char *summary, *account;
    double amount, tax;
};

// Makes claims for one user at one fixed moment and moves them through approval. save() returns
// the claim ID that the other methods take. The database is held by reference and must outlive the
// object.
class ClaimMaker {
public:
    ClaimMaker(const db::Db &db, const ClaimUser &user, const QDateTime &now) : m_db(db), m_user(user), m_now(now) {}

    // Saves a claim with attachment records that add up to each line.
    qint64 save(const char *category, const QString &type, const QString &payment, int daysBack,
                const QList<DemoLine> &lines, bool attachments = true)
    {
        ClaimSheet s = NewClaimSheet(m_user, m_now.date());
        s.category = u(category);
        s.claimType = type;
        s.paymentMethod = payment;
        QDate date = m_now.date().addDays(-daysBack);
        // Early in the year, counting back can reach last December, outside the sample budget. On
        // 10 January, 20 days back becomes 1 January; on 25 January it stays 5 January.
        if (date.year() != m_now.date().year())
            date = QDate(m_now.date().year(), 1, 1);
        s.claimDate = date;
        // The tax account is taken over only if the lookup returns a valid value; otherwise the
        // sheet keeps what NewClaimSheet set.
        if (auto tax = m_db.scalar(QStringLiteral("SELECT 税额科目 FROM 科目类别 WHERE 类别 = ?"), {s.category}); tax.isValid())
            s.categoryTaxAccount = tax.toString();
        // Takes purpose '报销' only, which is narrower than ClaimCard: a card with no purpose would
        // leave the fields as they were.
        if (auto card = m_db.queryOne(QStringLiteral("SELECT 银行, 卡号 FROM 银行卡设置 WHERE 员工编号 = ? AND 用途 = '报销'"),
                                      {m_user.employeeNo})) {
            s.cardBank = card->str(QStringLiteral("银行"));
            s.cardNo = card->str(QStringLiteral("卡号"));
        }
        // Claims not paid in cash all name the same payee, one of those that fillBank stores for
        // department 1002.
        if (payment != texts::Cash) {
            s.payee = u("晨光文具有限公司");
            s.payeeBank = u("中国工商银行城南支行");
            s.payeeAccount = u("1202 0201 0900 1234 567");
        }
        // Drops lines the new sheet may start with, so the saved lines match the given ones and
        // the attachments below find the right IDs.
        s.lines.clear();
        for (const DemoLine &l : lines) {
            ClaimLine line;
            line.summary = u(l.summary);
            line.accountCode = u(l.account);
            // The sheet holds amounts as text, as a user would type them: 318.0 becomes "318.00".
            line.amount = Money::fromDouble(l.amount).format(2);
            line.tax = Money::fromDouble(l.tax).format(2);
            s.lines << line;
        }
        const SaveResult r = SaveClaim(m_db, s, m_user, m_now);
        // A refusal means that the sample data breaks a rule of the program. Throwing stops the
        // fill at once and passes on the reason.
        if (!r.saved)
            throw std::runtime_error("demo claim refused: " + r.refusal.text.toStdString());
        // Each line gets one attachment for its full amount, paired by position: lineIds[i]
        // belongs to lines[i]. The bill number pads the line ID to eight digits, so ID 42 gives
        // No.00000042.
        if (attachments)
            for (int i = 0; i < lines.size(); ++i)
                m_db.exec(QStringLiteral("INSERT INTO 报销附件 (报销单明细ID, 附件类型, 签报号, 附件数量, 金额, 票据编号, 备注,"
                                         " CzyDH, updatedate) VALUES (?, '发票', NULL, 1, ?, ?, NULL, ?, ?)"),
                          {r.lineIds[i], yuan(lines[i].amount), QStringLiteral("No.%1").arg(r.lineIds[i], 8, 10, QLatin1Char('0')),
                           m_user.employeeNo, m_now});
        return r.claimId;
    }

    void submit(qint64 claimId)
    {
        // Submits through the regular function with the maker's fixed time. Like save(), it throws
        // if the claim is refused, so later steps do not work on a claim that was never submitted.
        const SubmitResult r = SubmitClaim(m_db, claimId, m_user, m_now.date(), m_now);
        if (!r.submitted)
            throw std::runtime_error("demo claim not submitted: " + r.refusal.text.toStdString());
    }

    // Every step of the claim's path agreed, the claim approved.
    void approve(qint64 claimId)
    {
        // Ends up holding the employee number of the last step's approver, who is then recorded on
        // the claim.
        QString lastApprover;
        // Reads the path stored with this claim, not the general settings, in step order. With no
        // rows the loop does nothing and the claim is still marked approved.
        const db::Rows path = m_db.query(QStringLiteral("SELECT 序号, 部门代号, 岗位代号 FROM 报销单审批路径 WHERE 报销单ID = ?"
                                                        " ORDER BY 序号"),
                                         {claimId});
        for (const db::Row &p : path) {
            const QString post = p.str(QStringLiteral("岗位代号"));
            const auto holder = m_db.queryOne(QStringLiteral("SELECT e.工号, e.姓名 FROM 岗位信息new g INNER JOIN 员工档案 e"
                                                             " ON e.工号 = g.工号 WHERE g.岗位代号 = ?"),
                                              {post});
            // A post without a holder yields an empty name and number; the step is agreed all the
            // same.
            const QString name = holder ? holder->str(QStringLiteral("姓名")) : QString();
            lastApprover = holder ? holder->str(QStringLiteral("工号")) : QString();
            // Agrees the step's open record if there is one. The date condition leaves decided
            // records alone, and the count tells whether a record was updated.
            const int n = m_db.exec(QStringLiteral("UPDATE 报销单审批 SET 同意 = 1, 审批意见 = '同意', 审批日期 = ?, 审批人 = ?"
                                                   " WHERE 报销单ID = ? AND 审批环节序号 = ? AND 审批日期 IS NULL"),
                                    {m_now, name, claimId, p.toInt(QStringLiteral("序号"))});
            // No open record for this step, so one is inserted that is already agreed. This lets
            // the loop complete steps for which no record has been opened yet.
            if (n == 0)
                m_db.exec(QStringLiteral("INSERT INTO 报销单审批 (报销单ID, 部门代号, 岗位代号, 审批环节序号, 同意, 审批意见, 审批日期, 审批人)"
                                         " VALUES (?, ?, ?, ?, 1, '同意', ?, ?)"),
                          {claimId, p.str(QStringLiteral("部门代号")), post, p.toInt(QStringLiteral("序号")), m_now, name});
        }
        m_db.exec(QStringLiteral("UPDATE 报销单表 SET 审批通过 = 1, 审批日期 = ?, updatedate = ?, CzyDH = ? WHERE 报销单ID = ?"),
                  {m_now, m_now, lastApprover, claimId});
    }

    // The pending step disagrees: the claim is rejected.
    void reject(qint64 claimId, const QString &opinion)
    {
        // Closes whatever record is still open, whichever step that is. The approver's name is
        // looked up from the post in the record itself.
        m_db.exec(QStringLiteral("UPDATE 报销单审批 SET 同意 = 0, 审批意见 = ?, 审批日期 = ?,"
                                 " 审批人 = (SELECT e.姓名 FROM 岗位信息new g INNER JOIN 员工档案 e ON e.工号 = g.工号"
                                 " WHERE g.岗位代号 = 报销单审批.岗位代号)"
                                 " WHERE 报销单ID = ? AND 审批日期 IS NULL"),
                  {opinion, m_now, claimId});
        // Must follow the update above, because it finds the person by the disagreement just
        // written. The flag 0 together with a date marks a rejection; 0 without a date would count
        // as still in approval and use up budget.
        m_db.exec(QStringLiteral("UPDATE 报销单表 SET 审批通过 = 0, 审批日期 = ?, updatedate = ?,"
                                 " CzyDH = (SELECT g.工号 FROM 报销单审批 a INNER JOIN 岗位信息new g ON g.岗位代号 = a.岗位代号"
                                 " WHERE a.报销单ID = 报销单表.报销单ID AND a.同意 = 0 AND a.审批日期 IS NOT NULL)"
                                 " WHERE 报销单ID = ?"),
                  {m_now, m_now, claimId});
    }

private:
    const db::Db &m_db;
    ClaimUser m_user;
    QDateTime m_now;
};

void fillClaims(const db::Db &db, const QDateTime &now)
{
    // This user's number and department match the card, payees and budget plan inserted earlier,
    // so the claims find their data.
    const ClaimUser clerk{u("1012"), u("李晓梅"), u("1002"), u("行政人事部"), u("02")};
    ClaimMaker make(db, clerk, now);
    // Becomes part of the voucher number: in March 2024 it reads o202403000001.
    const QString month = now.toString(QStringLiteral("yyyyMM"));

    // 已支付: telephone bills, their voucher printed; the cashier's demo pays
    // them on a payment slip of their own.
    const qint64 paid = make.save("办公费", texts::Budget, texts::Cash, 20,
                                  {{"办公室固定电话费", "660104", 318.00, 0}, {"宽带续费", "660104", 240.00, 14.40}});
    make.submit(paid);
    make.approve(paid);
    db.exec(QStringLiteral("UPDATE 报销单表 SET 凭证编号 = ?, 凭证流水号 = 1, 凭证打印日期 = ? WHERE 报销单ID = ?"),
            {u("o") + month + u("000001"), now, paid});

    // 出纳拒付: the cashier returned it for a wrong card number.
    const qint64 refused = make.save("办公费", texts::Budget, texts::Cash, 15, {{"会议室投影仪灯泡", "660101", 980.00, 127.40}});
    make.submit(refused);
    make.approve(refused);
    // The claim remains approved and gains the cashier's return mark. That mark alone takes it out
    // of the spent amount in the budget balance.
    db.exec(QStringLiteral("UPDATE 报销单表 SET 出纳退回 = 1, 出纳退回原因 = '收款卡号与户名不符，请核对后重新填报',"
                           " 出纳 = '张婷', 出纳退回日期 = ? WHERE 报销单ID = ?"),
            {now.date(), refused});

    // 支付中: a business trip, approved.
    const qint64 paying = make.save("差旅费", texts::NonBudget, texts::BankTransfer, 12,
                                    {{"赴省城参加物业协会培训高铁票", "660102", 356.00, 0}, {"培训期间住宿", "660102", 880.00, 52.80}});
    make.submit(paying);
    make.approve(paying);

    // 未批准: an entertainment bill the head sent back.
    const qint64 rejected = make.save("业务招待费", texts::NonBudget, texts::Cheque, 10, {{"接待业委会代表工作餐", "660103", 1280.00, 0}});
    make.submit(rejected);
    make.reject(rejected, u("超出招待标准，请附招待审批单后重新填报"));

    // 审批中: new office chairs, waiting for the department head.
    const qint64 inApproval = make.save("办公费", texts::Budget, texts::Cash, 5,
                                        {{"办公椅（6把）", "660101", 1500.00, 195.00}, {"文件柜", "660101", 760.00, 98.80}});
    // approve() is left out on purpose, so the claim stays undecided.
    make.submit(inApproval);

    // 新报销单: one ready to submit, one still missing its bills.
    make.save("办公费", texts::Budget, texts::Cash, 2, {{"A4复印纸（20箱）", "660101", 860.00, 111.80}, {"硒鼓", "660101", 420.00, 54.60}});
    // The final false leaves out the attachments; this is the claim without bills.
    make.save("差旅费", texts::NonBudget, texts::BankTransfer, 1, {{"市内交通费", "660102", 126.50, 0}}, false);

    // A claim entered by mistake and voided.
    const qint64 voided = make.save("办公费", texts::Budget, texts::Cash, 3, {{"重复录入的打印纸", "660101", 860.00, 0}});
    // Voided straight after saving, without ever being submitted.
    VoidClaim(db, voided, clerk, now.date());

    // 翠湖苑服务中心: a repair claim in approval at its manager.
    const ClaimUser centre{u("1022"), u("唐明"), u("100801"), u("翠湖苑服务中心"), u("03")};
    // A second maker is needed because the user is fixed per object. This one belongs to
    // department category 03, for which path 5 covers 维修费; the two lines total 4850.00, well
    // inside its range.
    ClaimMaker repairs(db, centre, now);
    const qint64 repair = repairs.save("维修费", texts::Budget, texts::BankTransfer, 4,
                                       {{"3号楼二单元水泵更换", "660201", 4200.00, 546.00}, {"地下车库照明维修", "660201", 650.00, 84.50}});
    repairs.submit(repair);
}

} // namespace

// Nothing is cleared first and the paths carry fixed IDs 1 to 7, so this is meant for a database
// that does not hold these rows yet. An exception from a refused claim passes through to the
// caller.
void FillDemoExpenses(const db::Db &db)
{
    // The clock is read once and handed on, so budgets and claims agree on the year even if the
    // fill runs across midnight.
    const QDateTime now = platform::now();
    fillAccounts(db);
    fillPaths(db);
    fillBudgets(db, now.date());
    fillBank(db);
    fillClaims(db, now);
}

} // namespace expenses

// Demo rows of the allocation area: who may name whom as claimant, the
// finance department's payees, the taxable accounts and one sheet in each
// state, entered by 王丽 (1014, 会计 of 财务部).
#include "allocation_files.h"
#include "allocation_schema.h"
#include "allocation_sheet.h"
#include "allocation_submit.h"
#include "expenses/approval/allocation_claims.h"
#include "platform/clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

namespace expenses::allocation {

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

// Stops the filling with an exception when a step fails, adding the notice's text to the message
// so that the refused step can be told from the error.
void require(bool ok, const char *what, const Notice &n = {})
{
    if (!ok)
        throw std::runtime_error(std::string("demo allocation sheet: ") + what + " " + n.text.toStdString());
}

// Builds a sheet in memory only; save() writes it. Callers give the shares as department text and
// percentage, and each list used below adds up to 100, such as 40 + 35 + 25.
AllocationSheet demoSheet(const ClaimUser &user, const QDate &date, const char *project, const char *summary,
                          const QList<std::pair<const char *, const char *>> &shares, const QString &amount,
                          const QString &tax)
{
    AllocationSheet s;
    s.date = date;
    s.method = texts::ByRatio;
    s.category = u("办公费");
    s.payment = texts::Bank;
    // The payee, bank and account repeat the first 银行帐号 row that FillDemoAllocation inserts, so a
    // change to one belongs in the other too.
    s.payee = u("华信物业设备有限公司");
    s.payeeBank = u("中国建设银行高新支行");
    s.payeeAccount = u("4405 0110 0012 3456 7890");
    s.accountCode = u("660101");
    s.accountName = u("办公费");
    s.billType = u("发票");
    s.issuer = u("华信物业设备有限公司");
    s.project = u(project);
    s.billNo = u("No.20240318");
    s.billCount = QStringLiteral("1");
    s.amount = amount;
    s.tax = tax;
    // The comparison is on text, so a sheet without tax must be given exactly "0.00"; "0" would
    // still get the tax account.
    s.taxAccount = tax == QStringLiteral("0.00") ? QString() : u("222101 进项税额");
    s.description = u("各部门按使用面积分摊");
    s.summary = u(summary);
    s.preparer = user.employeeName;
    s.claimant = user.employeeName;
    for (const auto &[dept, share] : shares) {
        ShareRow r;
        r.dept = u(dept);
        r.share = u(share);
        // Each share is split from the sheet's full amount and tax, not from what earlier shares
        // left over.
        const SplitCells cells = SplitShare(s.method, r.share, amount, tax, QString());
        r.amount = cells.amount;
        r.tax = cells.tax;
        s.shares << r;
    }
    return s;
}

// The head of 财务部 decides the allocation claim's pending step, the claim
// is closed and the approval desk completes the sheet.
void decide(const db::Db &db, qint64 claimId, bool passed, const QDateTime &when)
{
    // The test on 审批日期 limits the update to steps still undecided. It names no step, so if a claim
    // had several open ones, all would get this decision.
    db.exec(QStringLiteral("UPDATE 报销单审批 SET 同意 = ?, 审批意见 = ?, 审批日期 = ?, 审批人 = ? WHERE 报销单ID = ? AND 审批日期 IS NULL"),
            {passed ? 1 : 0, passed ? u("同意") : u("分摊比例不合理，请重新核定"), when, u("杨静"), claimId});
    db.exec(QStringLiteral("UPDATE 报销单表 SET 审批通过 = ?, 审批日期 = ? WHERE 报销单ID = ?"), {passed ? 1 : 0, when, claimId});
    // Runs last, after the step and the claim both carry the decision, and gets the same result
    // and time as they do.
    approval::GenerateClaimsFromAllocation(db, claimId, passed, approval::Approver{u("1006"), u("杨静"), u("1003"), u("P008")}, when);
}

// Returns the number given to the saved sheet; uploading, submitting and voiding below all find
// the sheet by it.
QString save(const db::Db &db, const AllocationSheet &s, const ClaimUser &user, const QDateTime &now)
{
    const SaveResult r = SaveSheet(db, s, user, now);
    require(r.saved, "not saved", r.refusal);
    return r.number;
}

} // namespace

// The settings rows come first, then the sheets, each taken only as far as the state it shows. The
// inserts do not look for existing rows, so this is meant to run once on a database. A refused
// step throws, and no transaction is opened here around the whole.
void FillDemoAllocation(const db::Db &db)
{
    // Read once, so that all the demo rows and the dates derived from them agree even if the
    // filling runs past midnight.
    const QDateTime now = platform::now();
    const QDate today = now.date();
    // The finance posts may name the staff of these departments as claimants.
    for (const char *post : {"P009", "P010"})
        for (const char *dept : {"1002", "1004", "1008", "100801"})
            db.exec(QStringLiteral("INSERT INTO 报销部门设置 (岗位编号, 部门编号) VALUES (?, ?)"), {u(post), u(dept)});
    // Both payees are filed under department 1003, which is also the department of the user below,
    // so ListPayees finds them for that department.
    db.exec(QStringLiteral("INSERT INTO 银行帐号 (部门编号, 对方单位, 开户银行, 银行帐号) VALUES (?, ?, ?, ?), (?, ?, ?, ?)"),
            {u("1003"), u("华信物业设备有限公司"), u("中国建设银行高新支行"), u("4405 0110 0012 3456 7890"), u("1003"),
             u("城投能源有限公司"), u("交通银行城北支行"), u("3310 6600 0018 0001 234")});
    db.exec(QStringLiteral("INSERT INTO 财务科目 (科目代号, 科目名称, 上级科目代号, 预算, 非预算, 其他, 冲成本, 向公司借款, 支出项)"
                           " VALUES ('222102', ?, '2221', 0, 0, 1, 0, 0, 0)"),
            {u("销项税额")});
    db.exec(QStringLiteral("INSERT INTO 银行卡设置 (员工编号, 银行, 卡名, 卡号, 用途) VALUES ('1014', ?, ?, ?, ?)"),
            {u("中国工商银行"), u("牡丹灵通卡"), u("6222 0210 0114 1414 141"), u("报销")});

    const ClaimUser wang{u("1014"), u("王丽"), u("1003"), u("财务部"), u("02")};
    // Goes back 20 days but never past 1 January, so the sheets stay in the current year. On day
    // 74 of the year this is day 54; on day 5 the minimum is 4, which gives day 1.
    const QDate day = today.addDays(-std::min(20, today.dayOfYear() - 1));
    const QList<std::pair<const char *, const char *>> depts = {
        {"1002 行政人事部", "40"}, {"1004 工程技术部", "35"}, {"1008 物业运营部", "25"}};

    // 未提交, with a scanned invoice.
    const QString open = save(db, demoSheet(wang, today, "办公楼一季度电费", "一季度办公楼电费分摊", depts, QStringLiteral("3600.00"),
                                            QStringLiteral("468.00")),
                              wang, now);
    // The folder and its file vanish when the function returns. That does no harm, because
    // UploadFile copies the content into the database before it returns.
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("电费发票.pdf"));
    QFile f(pdf);
    // If the file cannot be created, the sheet simply stays without an attachment; a failed
    // upload, by contrast, ends the filling.
    if (f.open(QIODevice::WriteOnly)) {
        f.write("%PDF-1.4\n% demo invoice\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n");
        // Closing writes the buffered bytes out, which must happen before UploadFile opens the
        // path itself and takes its size.
        f.close();
        const UploadResult up = UploadFile(db, open, u("发票"), pdf, wang, now);
        require(up.id != 0, "file not stored", up.notice);
    }

    // 审核中: waiting for the head of 财务部.
    const QString pending = save(db, demoSheet(wang, day, "公共区域保洁服务", "三月保洁服务费分摊",
                                               {{"1002 行政人事部", "50"}, {"1004 工程技术部", "50"}}, QStringLiteral("2400.00"),
                                               QStringLiteral("0.00")),
                                 wang, now);
    // This sheet is submitted but never passed to decide(), which keeps its approval step open.
    SubmitResult sub = SubmitSheet(db, pending, wang, today, now);
    require(sub.submitted, "not submitted", sub.refusal);

    // 审核通过, with the claims generated for its shares.
    // Its shares go to departments without a budget plan, so the generated
    // claims leave the demo budgets as they are.
    const QString passed = save(db, demoSheet(wang, day, "办公网络专线年费", "网络专线年费分摊",
                                              {{"1004 工程技术部", "60"}, {"1008 物业运营部", "40"}}, QStringLiteral("4800.00"),
                                              QStringLiteral("288.00")),
                                wang, now);
    sub = SubmitSheet(db, passed, wang, today, now);
    require(sub.submitted, "not submitted", sub.refusal);
    // The decision is made on the claim that the submission created, so the claim id comes from
    // its result and not from the sheet number.
    decide(db, sub.claimId, true, now);

    // 审核未通过.
    const QString rejected = save(db, demoSheet(wang, day, "员工体检费", "年度体检费分摊",
                                                {{"1002 行政人事部", "60"}, {"1008 物业运营部", "40"}}, QStringLiteral("1500.00"),
                                                QStringLiteral("0.00")),
                                  wang, now);
    sub = SubmitSheet(db, rejected, wang, today, now);
    require(sub.submitted, "not submitted", sub.refusal);
    // Takes the same path as the approved sheet; only the flag differs, which stores 0 in 同意 and
    // 审批通过 and the refusing opinion.
    decide(db, sub.claimId, false, now);

    // 作废: entered twice by mistake.
    const QString voided = save(db, demoSheet(wang, day, "办公楼一季度电费", "重复录入", depts, QStringLiteral("3600.00"),
                                              QStringLiteral("468.00")),
                                wang, now);
    // The sheet is voided straight after saving, without being submitted; an empty answer from
    // VoidSheet means success.
    require(VoidSheet(db, voided, now).isEmpty(), "not voided");
}

} // namespace expenses::allocation

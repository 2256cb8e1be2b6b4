/*
 * Builds the database content the claim tests run on and gives them helpers to add to it.
 * FillClaimTables creates the tables and then fills in departments, posts, accounts and approval
 * paths; ClaimTables wraps that as a content described once per process. On top of it a test makes
 * claims, finds their lines and hangs attachments on them. cutOffOnRow and removeCutOff belong
 * together, since both use the same fixed function and sequence names.
 */
#include "claim_fixture.h"

namespace {

void rows(const db::Db &d, const QString &sql, const QList<db::Params> &values)
{
    for (const db::Params &p : values)
        d.exec(sql, p);
}

// An invalid date stands for one that is not set and is stored as NULL.
QVariant orNull(const QDateTime &dt) { return dt.isValid() ? QVariant(dt) : QVariant(); }

} // namespace

const testsupport::Prepared &ClaimTest::ClaimTables()
{
    static const testsupport::Prepared p{QStringLiteral("claims"), FillClaimTables, true};
    return p;
}

void ClaimTest::FillClaimTables(const db::Db &d)
{
    common::CreateOrgTables(d);
    expenses::CreateExpenseClaimTables(d);
    expenses::CreateAllocationTables(d);
    budgets::CreateBudgetTables(d);

    // 0300 has an end date and stands for a closed department. The name of 020301 contains a line
    // break, which a one-line display has to cope with.
    rows(d, QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 职能部门类别代号, 终止日期) VALUES (?, ?, ?, ?)"),
         {{QStringLiteral("0101"), QStringLiteral("行政部"), QStringLiteral("A"), QVariant()},
          {QStringLiteral("0203"), QStringLiteral("财务部"), QStringLiteral("B"), QVariant()},
          {QStringLiteral("020301"), QStringLiteral("出纳\r\n室"), QStringLiteral("B"), QVariant()},
          {QStringLiteral("0300"), QStringLiteral("已撤销部"), QStringLiteral("B"), QDate(2010, 1, 1)}});
    rows(d, QStringLiteral("INSERT INTO 上级部门new (职能部门编号, 上级部门编号, 起始日期, 终止日期) VALUES (?, ?, ?, ?)"),
         {{QStringLiteral("020301"), QStringLiteral("0203"), QDate(2000, 1, 1), QVariant()}});
    rows(d, QStringLiteral("INSERT INTO 员工档案 (工号, 姓名) VALUES (?, ?)"),
         {{QStringLiteral("E01"), QStringLiteral("张三")},
          {QStringLiteral("E02"), QStringLiteral("李四")},
          {QStringLiteral("E03"), QStringLiteral("王五")},
          {QStringLiteral("E04"), QStringLiteral("赵六")}});
    // P02H is marked as head of 0203 but nobody holds it, while 0101 has E03 in its head post
    // P01H.
    rows(d, QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 部门主管, 起始日期) VALUES (?, ?, ?, ?, ?, ?)"),
         {{QStringLiteral("P01A"), QStringLiteral("文员"), QStringLiteral("0101"), QStringLiteral("E01"), 0, QDate(2000, 1, 1)},
          {QStringLiteral("P01B"), QStringLiteral("助理"), QStringLiteral("0101"), QStringLiteral("E02"), 0, QDate(2000, 1, 1)},
          {QStringLiteral("P01H"), QStringLiteral("行政经理"), QStringLiteral("0101"), QStringLiteral("E03"), 1, QDate(2000, 1, 1)},
          {QStringLiteral("P02A"), QStringLiteral("会计"), QStringLiteral("0203"), QStringLiteral("E04"), 0, QDate(2000, 1, 1)},
          {QStringLiteral("P02H"), QStringLiteral("财务经理"), QStringLiteral("0203"), QVariant(), 1, QDate(2000, 1, 1)}});

    rows(d, QStringLiteral("INSERT INTO 财务科目 (科目代号, 科目名称, 上级科目代号, 终止日期) VALUES (?, ?, ?, ?)"),
         {{QStringLiteral("6601"), QStringLiteral("办公费"), QVariant(), QVariant()},
          {QStringLiteral("6602"), QStringLiteral("差旅费"), QVariant(), QVariant()},
          {QStringLiteral("2221"), QStringLiteral("应交税费"), QVariant(), QVariant()}});
    // 终止 is NULL for one live category, 0 for the other and 1 for the ended one. A condition 终止 =
    // 0 would drop 办公费, because NULL equals nothing in SQL.
    rows(d, QStringLiteral("INSERT INTO 科目类别 (类别, 税额科目, 终止) VALUES (?, ?, ?)"),
         {{QStringLiteral("办公费"), QStringLiteral("2221"), QVariant()},
          {QStringLiteral("差旅费"), QVariant(), 0},
          {QStringLiteral("旧类别"), QStringLiteral("2221"), 1}});

    // Paths of department category A: 办公费 up to 10000 with the head first,
    // 办公费 above it, 差旅费 without the head.
    rows(d, QStringLiteral("INSERT INTO 报销审批路径设置 (ID, 审批路径代号, 审批路径名称, 报销部门类别代号, 报销类别, 金额下限, 金额上限, 本部门主管审批)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
         {{1, QStringLiteral("PA"), QStringLiteral("办公小额"), QStringLiteral("A"), QStringLiteral("办公费"),
           QVariant::fromValue(Money()), QVariant::fromValue(Money::fromYuan(10000)), 1},
          {2, QStringLiteral("PB"), QStringLiteral("差旅"), QStringLiteral("A"), QStringLiteral("差旅费"),
           QVariant::fromValue(Money()), QVariant::fromValue(Money::fromYuan(100000)), 0},
          {3, QStringLiteral("PC"), QStringLiteral("办公大额"), QStringLiteral("A"), QStringLiteral("办公费"),
           QVariant::fromValue(Money::fromCents(1000001)), QVariant::fromValue(Money::fromYuan(999999)), 0}});
    // The first column refers to the IDs 1 to 3 given explicitly above. Path 1 gets its second
    // step before its first and path 3 begins at step 5, so code that reads a path has to sort by
    // 审批环节序号 and may not expect it to start at 1.
    rows(d, QStringLiteral("INSERT INTO 报销审批路径 (报销审批ID, 审批环节序号, 部门代号, 岗位代号) VALUES (?, ?, ?, ?)"),
         {{1, 2, QStringLiteral("0203"), QStringLiteral("P02H")},
          {1, 1, QStringLiteral("0203"), QStringLiteral("P02A")},
          {2, 1, QStringLiteral("0203"), QStringLiteral("P02A")},
          {3, 5, QStringLiteral("0203"), QStringLiteral("P02H")}});
}

// Writes the claim row and its lines straight into the tables. Each amount, and each tax that is
// not null, must be text that Money::parse accepts, because its result is dereferenced here.
qint64 ClaimTest::makeClaim(const ClaimInput &s)
{
    // Taken from the table and not counted in the fixture, so claims written by other code are
    // allowed for. An empty table gives 0 + 1 = 1.
    m_serial = d.scalar(QStringLiteral("SELECT COALESCE(MAX(流水号), 0) + 1 FROM 报销单表")).toInt();
    // The claim number is a fixed year, the department and the serial padded to six digits:
    // 2011-0101-000001 for the first default claim. An approved below 0 becomes NULL; 0 and 1 are
    // stored as they are.
    const qint64 id = d.insert(
        QStringLiteral("INSERT INTO 报销单表 (报销单编号, 流水号, 部门代号, 报销日期, 报销类型, 报销费用类别, 付款方式, 报销人,"
                       " 制单人, CzyDH, 报批日期, 审批日期, 审批通过, 作废日期, 财务支付确认日期, 出纳退回, 出纳退回日期,"
                       " 报销单类型, 重填报销单编号)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {QStringLiteral("2011-%1-%2").arg(s.dept).arg(m_serial, 6, 10, QLatin1Char('0')), m_serial, s.dept, s.claimDate,
         s.claimType, s.category, QStringLiteral("现金"), QStringLiteral("张三"), QStringLiteral("张三"), s.writer,
         orNull(s.submitted), orNull(s.decided), s.approved < 0 ? QVariant() : QVariant(s.approved), orNull(s.voided),
         orNull(s.paid), s.refused, orNull(s.refusedOn), s.kind.isEmpty() ? QVariant() : QVariant(s.kind),
         s.refilledAs.isEmpty() ? QVariant() : QVariant(s.refilledAs)},
        QStringLiteral("报销单ID"));
    int n = 0;
    // Inserted in list order, so that the first line listed gets the lowest ID, which firstLineOf
    // looks for. A null tax text is stored as NULL, while "0" is stored as zero.
    for (const auto &[account, amount, tax] : s.lines)
        d.exec(QStringLiteral("INSERT INTO 报销单明细 (报销单ID, 科目代号, 摘要, 金额, 税额, czydh) VALUES (?, ?, ?, ?, ?, ?)"),
               {id, account, QStringLiteral("摘要%1").arg(++n), QVariant::fromValue(*Money::parse(amount)),
                tax.isNull() ? QVariant() : QVariant::fromValue(*Money::parse(tax)), s.writer});
    return id;
}

qint64 ClaimTest::addAttachment(qint64 lineId, const QString &amount)
{
    return d.insert(QStringLiteral("INSERT INTO 报销附件 (报销单明细ID, 附件类型, 金额, 附件数量) VALUES (?, ?, ?, 1)"),
                    {lineId, QStringLiteral("发票"), QVariant::fromValue(*Money::parse(amount))});
}

qint64 ClaimTest::firstLineOf(qint64 claimId)
{
    return d.scalar(QStringLiteral("SELECT MIN(ID) FROM 报销单明细 WHERE 报销单ID = ?"), {claimId}).toLongLong();
}

QString ClaimTest::claimNoOf(qint64 claimId)
{
    return d.scalar(QStringLiteral("SELECT 报销单编号 FROM 报销单表 WHERE 报销单ID = ?"), {claimId}).toString();
}

int ClaimTest::count(const QString &sql, const db::Params &params) { return d.scalar(sql, params).toInt(); }

void ClaimTest::cutOffOnRow(const QString &table, const QString &event, int rows)
{
    // Table and event are the test's own constants; the count is a number.
    d.exec(QStringLiteral("CREATE SEQUENCE cut_off_rows"));
    // nextval is not undone by a rollback, so the count survives the cut. With rows = 3 two rows
    // go through, the third ends the session, and >= makes each later row end its session as well
    // until the trigger is removed.
    d.exec(QStringLiteral("CREATE FUNCTION cut_off() RETURNS trigger AS $$ BEGIN"
                          " IF nextval('cut_off_rows') >= %1 THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF;"
                          " RETURN NEW; END $$ LANGUAGE plpgsql")
               .arg(rows));
    d.exec(QStringLiteral("CREATE TRIGGER cut_off AFTER ") + event + QStringLiteral(" ON ") + table
           + QStringLiteral(" FOR EACH ROW EXECUTE FUNCTION cut_off()"));
}

void ClaimTest::removeCutOff()
{
    // CASCADE also drops the trigger that uses the function, which is why the table need not be
    // named. The sequence appears only in the function's text, so it has to be dropped separately;
    // left behind, it would make the next CREATE SEQUENCE fail.
    d.exec(QStringLiteral("DROP FUNCTION cut_off() CASCADE"));
    d.exec(QStringLiteral("DROP SEQUENCE cut_off_rows"));
}

void ClaimTest::EnsureLinkedTables(const db::Db &d)
{
    const QList<QPair<QString, QString>> tables = {
        {QStringLiteral("合同付款计划表"), QStringLiteral("CREATE TABLE 合同付款计划表 (ID {ID}, 余额 {MONEY})")},
        {QStringLiteral("合同付款记录"),
         QStringLiteral("CREATE TABLE 合同付款记录 (ID {ID}, 合同付款计划ID INTEGER, 付款金额 {MONEY}, 凭证编号 VARCHAR(50), 作废 {BIT} DEFAULT 0)")},
        {QStringLiteral("WYZJ"),
         QStringLiteral("CREATE TABLE WYZJ (ID {ID}, 退款凭证编号 VARCHAR(50), ZJ_Jzrq {DATETIME}, ZJ_Tzrq {DATETIME},"
                        " ZJ_Tkrq {DATETIME}, updatedate {DATETIME})")},
        {QStringLiteral("KC采购付款计划"), QStringLiteral("CREATE TABLE KC采购付款计划 (ID {ID}, 已付金额 {MONEY})")},
        {QStringLiteral("KC采购付款记录"),
         QStringLiteral("CREATE TABLE KC采购付款记录 (计划ID INTEGER, 金额 {MONEY}, 报销单ID INTEGER, 处理结果 VARCHAR(50))")},
    };
    // PostgreSQL folds unquoted names to lower case, so WYZJ may be listed as wyzj; both spellings
    // are looked up before creating. A table that is there is left as it is, even with other
    // columns.
    for (const auto &[name, ddl] : tables)
        if (!common::tableExists(d, name) && !common::tableExists(d, name.toLower()))
            common::createTables(d, {ddl});
}

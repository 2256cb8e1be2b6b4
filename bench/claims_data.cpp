// The expense-claim benchmarks' database (see claims_data.h).
#include "claims_data.h"

#include "bench_database.h"
#include "bench_quiet.h"

#include "budgets/budget_schema.h"
#include "common/schema.h"
#include "expenses/claim_schema.h"


namespace claims_bench {

namespace {

// Fills one expense-claim database and hands out its readiness, its size and a set of departments
// for the benchmarks to share. ClaimsDatabaseReady() has to be called before any query, since its
// first call opens and fills the database; later calls only report the result. Nearly all rows are
// computed in SQL from a running number i, so a claim's department, state, dates and steps follow
// from its ID.
constexpr int kLinesPerClaim = 4;
// The SQL below repeats this number as the literal 20, so the two have to change together.
constexpr int kDepts = 20;

// Pads to two digits, so 7 gives D07. The claim insert builds the same codes with a CASE, and the
// two must agree for claims to find their department.
QString dept(int i) { return QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0')); }

// The benchmark database, filled once for the whole program.
class ClaimsDatabase {
public:
    static ClaimsDatabase &instance()
    {
        static ClaimsDatabase db;
        return db;
    }
    bool ok() const { return m_ok; }

private:
    ClaimsDatabase()
        : m_db(QStringLiteral("claims"))
    {
        m_ok = m_db.ok();
        if (m_ok)
            fill(db::main());
    }

    // Claims are generated inside the database (100,000 times the scale): claim i belongs to
    // department i mod 20 and is in one state by i mod 20 (2 new, 3 in
    // approval, 4 waiting for payment, 2 rejected, 1 returned by the cashier,
    // 8 paid); every claim in approval has a pending step, one in three of
    // them two.
    static void fill(const db::Db &db)
    {
        common::CreateOrgTables(db);
        expenses::CreateExpenseClaimTables(db);
        budgets::CreateBudgetTables(db);
        const bool lite = db.engine() == db::Engine::SQLite;
        // Gives the SQL for 2011-01-01 plus a number of days in the engine's own dialect. The
        // parentheses around the offset matter: in SQLite || binds tighter than % and +, so "i %
        // 300 + 3" would otherwise be torn apart.
        auto day = [&](const QString &offset) {
            return lite ? QStringLiteral("datetime('2011-01-01', '+' || (%1) || ' days')").arg(offset)
                        : QStringLiteral("(TIMESTAMP '2011-01-01' + (%1) * INTERVAL '1 day')").arg(offset);
        };
        const QString series = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
        // The space after the modulo sign keeps QString::arg from taking it for a place marker;
        // the other SQL here needs it too.
        const QString state = QStringLiteral("(i % 20)");
        const int claims = Claims();
        db.transaction([&] {
            for (int i = 0; i < kDepts; ++i) {
                db.exec(QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 职能部门类别代号) VALUES (?, ?, 'A')"),
                        {dept(i), QStringLiteral("部门%1").arg(i)});
                // Post codes are not padded: P7 leads D07 and is held by E7. The approval steps
                // build their post codes the same way.
                db.exec(QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 部门主管) VALUES (?, ?, ?, ?, 1)"),
                        {QStringLiteral("P%1").arg(i), QStringLiteral("经理%1").arg(i), dept(i), QStringLiteral("E%1").arg(i)});
                db.exec(QStringLiteral("INSERT INTO 员工档案 (工号, 姓名) VALUES (?, ?)"),
                        {QStringLiteral("E%1").arg(i), QStringLiteral("员工%1").arg(i)});
            }
            for (int a = 0; a < 50; ++a)
                db.exec(QStringLiteral("INSERT INTO 财务科目 (科目代号, 科目名称) VALUES (?, ?)"),
                        {QStringLiteral("66%1").arg(a, 2, 10, QLatin1Char('0')), QStringLiteral("科目%1").arg(a)});
            // Department and state both come from i % 20, so all claims of one department share
            // one state. Claim i = 11 (ID 12, D11) is dated 2011-01-12, submitted on the 13th,
            // approved on the 15th and returned by the cashier on the 18th. In the approval CASE,
            // the rejected states 9 and 10 must be caught before the final ELSE, which approves.
            db.exec(series.arg(claims - 1)
                    + QStringLiteral(
                          "INSERT INTO 报销单表 (报销单ID, 报销单编号, 流水号, 部门代号, 部门类别编号, 报销日期, 报销类型, 报销费用类别,"
                          " 付款方式, 报销人, 制单人, CzyDH, updatedate, 出纳退回, 报批日期, 审批日期, 审批通过, 财务支付确认日期,"
                          " 出纳退回日期)"
                          " SELECT i + 1, '2011-D' || CAST(i % 20 AS TEXT) || '-' || CAST(i + 1 AS TEXT), i + 1,"
                          " CASE WHEN i % 20 < 10 THEN 'D0' ELSE 'D' END || CAST(i % 20 AS TEXT), 'A', %1, '预算', '办公费', '现金', '张三', '张三',"
                          " 'E' || CAST(i % 7 AS TEXT), %1,"
                          " CASE WHEN %2 = 11 THEN 1 ELSE 0 END,"
                          " CASE WHEN %2 < 2 THEN NULL ELSE %3 END,"
                          " CASE WHEN %2 < 5 THEN NULL ELSE %4 END,"
                          " CASE WHEN %2 < 2 THEN NULL WHEN %2 IN (9, 10) THEN 0 WHEN %2 < 5 THEN 0 ELSE 1 END,"
                          " CASE WHEN %2 >= 12 THEN %5 ELSE NULL END,"
                          " CASE WHEN %2 = 11 THEN %5 ELSE NULL END FROM n")
                          .arg(day(QStringLiteral("i % 300")), state, day(QStringLiteral("i % 300 + 1")),
                               day(QStringLiteral("i % 300 + 3")), day(QStringLiteral("i % 300 + 6"))));
            // The divisor 4 is kLinesPerClaim written out. Line i = 7 belongs to claim 2, with
            // account 6607 and amount 7.5; accounts run from 6600 to 6649, as inserted above.
            db.exec(series.arg(claims * kLinesPerClaim - 1)
                    + QStringLiteral("INSERT INTO 报销单明细 (报销单ID, 科目代号, 摘要, 金额, 税额, 应税科目, czydh, updatedate)"
                                     " SELECT i / 4 + 1, CASE WHEN i % 50 < 10 THEN '660' ELSE '66' END || CAST(i % 50 AS TEXT),"
                                     " '摘要' || CAST(i % 997 AS TEXT), (i % 1000) + 0.5, i % 7, NULL, 'E1', %1 FROM n")
                          .arg(day(QStringLiteral("i % 300"))));
            // Pending steps of the claims in approval (states 2-4); one in
            // three has a second one.
            db.exec(QStringLiteral("INSERT INTO 报销单审批 (报销单ID, 部门代号, 岗位代号, 审批环节序号, 同意)"
                                   " SELECT 报销单ID, 部门代号, 'P' || CAST((报销单ID - 1) % 20 AS TEXT), 1, 0 FROM 报销单表"
                                   " WHERE 报批日期 IS NOT NULL AND 审批日期 IS NULL"));
            // The second step goes to P0 at stage 2. Claim 3, for example, waits at P2, its own
            // department's post, and at P0.
            db.exec(QStringLiteral("INSERT INTO 报销单审批 (报销单ID, 部门代号, 岗位代号, 审批环节序号, 同意)"
                                   " SELECT 报销单ID, 部门代号, 'P0', 2, 0 FROM 报销单表"
                                   " WHERE 报批日期 IS NOT NULL AND 审批日期 IS NULL AND 报销单ID % 3 = 0"));
            // Decided steps of every decided claim.
            db.exec(QStringLiteral("INSERT INTO 报销单审批 (报销单ID, 部门代号, 岗位代号, 审批环节序号, 同意, 审批日期, 审批人)"
                                   " SELECT 报销单ID, 部门代号, 'P1', 1, 审批通过, 审批日期, '经理' FROM 报销单表"
                                   " WHERE 审批日期 IS NOT NULL"));
            // Claims carry explicit IDs, which leave the PostgreSQL sequence untouched. Moving it
            // to 200000 puts new claims beyond the 100,000 of scale 1.
            if (!lite)
                db.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('报销单表', '报销单id'), 200000)"));
        });
        SettleWorld(db);
    }

    BenchDatabase m_db;
    bool m_ok = false;
};

} // namespace

bool ClaimsDatabaseReady() { return ClaimsDatabase::instance().ok(); }

// The floor of 2,000 leaves 100 claims for each of the 20 values of i % 20, so every state is
// present at any scale.
int Claims() { return qMax(2000, int(100000 * BenchScale())); }

// Three of the 20 departments, 15 claims in 100. As a department has a single state, they bring
// new claims (D00), claims waiting for payment (D07) and paid ones (D13), but none in approval.
const QStringList &Scope()
{
    static const QStringList scope{QStringLiteral("D00"), QStringLiteral("D07"), QStringLiteral("D13")};
    return scope;
}

} // namespace claims_bench

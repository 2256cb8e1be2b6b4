/*
 * Gives contract tests a database that already holds an organisation and two contract types, then
 * lets a test add contracts, paths and routing rows and read the outcome back. The shared content
 * is written through the connection handed to the static helpers, while per-test rows and queries
 * use the fixture's own d. Rows are tied together by plain codes, so a test passes the same
 * contract number to addContract, addPath and the query helpers.
 */
#include "contract_fixture.h"

#include "common/schema.h"
#include "contracts/contract_schema.h"

namespace contracttest {

const testsupport::Prepared &ContractTest::ContractTables()
{
    // Built on the first call and shared by later ones, so nothing specific to one test belongs in
    // it. The tables must come before the rows that go into them.
    static const testsupport::Prepared p{QStringLiteral("contracts"), [](const db::Db &d) {
        common::CreateOrgTables(d);
        contracts::CreateContractTables(d);
        addOrganisation(d);
        addType(d, QStringLiteral("T1"), QStringLiteral("维修合同"), QStringLiteral("付款合同"));
        addType(d, QStringLiteral("T2"), QStringLiteral("租赁合同"), QStringLiteral("收款合同"));
    }, true};
    return p;
}

// Takes the connection as a parameter because ContractTables calls it without a fixture object,
// and so without the member d.
void ContractTest::addOrganisation(const db::Db &d)
{
    for (const auto &[code, name] : QList<std::pair<QString, QString>>{
             {QStringLiteral("D1"), QStringLiteral("一部")}, {QStringLiteral("D2"), QStringLiteral("二部")},
             {QStringLiteral("D3"), QStringLiteral("三部")}, {QStringLiteral("D4"), QStringLiteral("四部")}})
        d.exec(QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 显示协调位置) VALUES (?, ?, 1)"), {code, name});
    const QList<std::tuple<QString, QString, QString, QString>> posts = {
        {QStringLiteral("A"), QStringLiteral("甲岗"), QStringLiteral("D1"), QStringLiteral("E1")},
        {QStringLiteral("B"), QStringLiteral("乙岗"), QStringLiteral("D1"), QStringLiteral("E2")},
        {QStringLiteral("C"), QStringLiteral("丙岗"), QStringLiteral("D2"), QStringLiteral("E3")},
        {QStringLiteral("D"), QStringLiteral("丁岗"), QStringLiteral("D3"), QStringLiteral("E4")},
        {QStringLiteral("E"), QStringLiteral("戊岗"), QStringLiteral("D4"), QStringLiteral("E5")}};
    const QStringList names = {QStringLiteral("张一"), QStringLiteral("张二"), QStringLiteral("张三"), QStringLiteral("张四"),
                               QStringLiteral("张五")};
    // Walks names in step with posts: post A with holder E1 gets 张一, post E with E5 gets 张五. A
    // sixth post needs a sixth name, or the index runs past the list.
    int i = 0;
    for (const auto &[code, name, dept, holder] : posts) {
        d.exec(QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES (?, ?, ?, ?)"),
               {code, name, dept, holder});
        d.exec(QStringLiteral("INSERT INTO 员工档案 (工号, 姓名) VALUES (?, ?)"), {holder, names[i++]});
    }
}

void ContractTest::addType(const db::Db &d, const QString &code, const QString &name, const QString &category)
{
    d.exec(QStringLiteral("INSERT INTO 合同类型 (合同类型编号, 合同类型, 合同类别) VALUES (?, ?, ?)"), {code, name, category});
}

qint64 ContractTest::addContract(const QString &no, const QString &type, const QString &dept)
{
    return d.insert(QStringLiteral("INSERT INTO 合同信息 (合同编号, 合同名称, 合同类型, 对应部门, 合同起始日期, 合同终止日期, 合同金额)"
                                   " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {no, QStringLiteral("合同") + no, type, dept, QDate(2011, 1, 1).startOfDay(),
                     QDate(2011, 12, 31).startOfDay(), QVariant::fromValue(Money::fromYuan(1000))});
}

// Three steps with single false give path rows numbered 1, 2, 3 and one routing row numbered 1.
// With single true they give three path rows and three routing rows, all numbered 0.
void ContractTest::addPath(const QString &no, bool single, const QList<PathStep> &steps)
{
    int n = 0;
    for (const PathStep &s : steps) {
        ++n;
        d.exec(QStringLiteral("INSERT INTO 合同实际流转路径设置 (合同编号, 环节序号, 部门编号, 岗位编号, 决策权, 单级流转)"
                              " VALUES (?, ?, ?, ?, ?, ?)"),
               {no, single ? 0 : n, s.dept, s.post, s.right ? 1 : 0, single ? 1 : 0});
        if (single || n == 1)
            addRouting(no, single ? 0 : 1, s);
    }
}

// Leaves 日期 out of the insert; waitingCount looks for rows where that column is NULL.
void ContractTest::addRouting(const QString &no, int stepNo, const PathStep &s)
{
    d.exec(QStringLiteral("INSERT INTO 合同流转信息表 (合同编号, 环节序号, 部门编号, 岗位编号, 决策权) VALUES (?, ?, ?, ?, ?)"),
           {no, stepNo, s.dept, s.post, s.right ? 1 : 0});
}

// An unknown contract number also gives -1, so -1 alone does not prove that the contract exists.
int ContractTest::outcomeOf(const QString &no) const
{
    const auto r = d.queryOne(QStringLiteral("SELECT 流转通过 FROM 合同信息 WHERE 合同编号 = ?"), {no});
    return !r || r->isNull(QStringLiteral("流转通过")) ? -1 : (r->flag(QStringLiteral("流转通过")) ? 1 : 0);
}

int ContractTest::waitingCount(const QString &no) const
{
    return d.scalar(QStringLiteral("SELECT COUNT(*) FROM 合同流转信息表 WHERE 合同编号 = ? AND 日期 IS NULL"), {no}).toInt();
}

// Counts dated and undated rows alike, so stepCount minus waitingCount is the number of steps with
// a date.
int ContractTest::stepCount(const QString &no) const
{
    return d.scalar(QStringLiteral("SELECT COUNT(*) FROM 合同流转信息表 WHERE 合同编号 = ?"), {no}).toInt();
}

} // namespace contracttest

/*
 * Builds the database that the drafting tests run on and supplies helpers they share. The prepared
 * set-up creates the organisation and document tables, adds the neighbouring tables still absent,
 * and then inserts the sample rows, which need all of those tables to be there. SetUp then fills
 * the global session values with an employee from those rows and points the data directory into
 * the test's scratch folder; TearDown clears the session again. The other helpers let a test find
 * a kind's id or tree node by its code and put a file on disk.
 */
#include "drafting_fixture.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "common/schema.h"
#include "common/session.h"
#include "documents/core/schema.h"

#include <QDir>
#include <QFile>

namespace draftingtest {

namespace {

// Probes by running a COUNT and reading a thrown db::Error as "no such table", so it needs no
// catalogue query. An empty table still counts as present, because its count of 0 is a normal
// result. The name is joined into the SQL because a table name can't be bound as a parameter.
bool hasTable(const db::Db &db, const QString &table)
{
    try {
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        return true;
    } catch (const db::Error &) {
        return false;
    }
}

} // namespace

// Each table is looked up by name first, so a table that is already there is kept as it is, even
// if its columns differ from the list here, and a second call creates nothing.
void EnsureNeighbourTables(const db::Db &db)
{
    // The first string of each pair must match the table named in its statement, since only that
    // string is probed. The column types in braces, such as {ID}, are placeholders and not SQL
    // types; the statements are handed to common::createTables rather than run directly.
    const QList<QPair<QString, QString>> tables = {
        {QStringLiteral("XZ文件类型"), QStringLiteral("CREATE TABLE XZ文件类型 (ID {ID}, 类型编号 VARCHAR(50), 类型名称 VARCHAR(100), 终止日期 {DATETIME})")},
        {QStringLiteral("XZ文件名称"),
         QStringLiteral("CREATE TABLE XZ文件名称 (ID {ID}, 文件编号 VARCHAR(50), 文件名称 VARCHAR(100), 文件类型 VARCHAR(50), 流程类型 VARCHAR(10),"
                        " 是否公告 {BIT} DEFAULT 0, 是否通知 {BIT} DEFAULT 0, 审批文件 {BIT} DEFAULT 0, 印章名称 VARCHAR(100), 公用 {BIT} DEFAULT 0,"
                        " 修改路径 {BIT}, 部门主管审批 {BIT} DEFAULT 0)")},
        {QStringLiteral("编码规则"),
         QStringLiteral("CREATE TABLE 编码规则 (ID {ID}, 编号 VARCHAR(50), 文头 VARCHAR(50), 是否部门简称 {BIT} DEFAULT 0, 是否含年 {BIT} DEFAULT 0,"
                        " 是否含月 {BIT} DEFAULT 0, 流水号位数 INTEGER)")},
        {QStringLiteral("SystemSetup"), QStringLiteral("CREATE TABLE SystemSetup (ID {ID}, Code VARCHAR(50), Value VARCHAR(200))")},
        {QStringLiteral("XZ印章设置"),
         QStringLiteral("CREATE TABLE XZ印章设置 (ID {ID}, 编号 VARCHAR(50), 名称 VARCHAR(100), 文件 {BLOB}, 宽度 INTEGER, 高度 INTEGER, 部门 VARCHAR(20),"
                        " 岗位 VARCHAR(20), 作废日期 {DATETIME}, 作废原因 VARCHAR(200), 已销毁 {BIT}, 销毁日期 {DATETIME}, 销毁人 VARCHAR(20))")},
        {QStringLiteral("XZ文件流转情况"),
         QStringLiteral("CREATE TABLE XZ文件流转情况 (UniqueID {ID}, 文件ID INTEGER, 部门 VARCHAR(20), 岗位 VARCHAR(20), 顺序 INTEGER, 附加顺序 INTEGER,"
                        " 是否主送 SMALLINT, 是否查阅 SMALLINT, 查阅人 VARCHAR(50), 查阅人工号 VARCHAR(20), 盖章环节 SMALLINT DEFAULT 0,"
                        " 送达时间 {DATETIME}, 回复内容 {TEXT}, 回复日期 {DATETIME}, 公开 SMALLINT, 统一回复 SMALLINT, CzyDH VARCHAR(20), updatedate {DATETIME})")},
        {QStringLiteral("XZ紧急程度"),
         QStringLiteral("CREATE TABLE XZ紧急程度 (ID {ID}, 紧急程度 VARCHAR(50), 时限 INTEGER, 岗位 VARCHAR(100), 岗位编号 VARCHAR(20), 序 INTEGER)")},
    };
    for (const auto &[name, ddl] : tables)
        if (!hasTable(db, name))
            common::createTables(db, {ddl});
}

// The rows refer to each other by code and not by generated id, so a changed code must be changed
// in each table that uses it. Post P006, for example, names department 1002 and employee 1012, and
// 岗位员工new repeats that pairing of post and employee.
void FillFixture(const db::Db &db)
{
    // Several rows are there for their edge cases. Department 1009 has no head post and no short
    // name, and 1012 holds two posts, P006 and P009. Type T9 and seal Y2 carry an end date in
    // 2020. XZ05 gets no row in 编码规则, and the default path of XZ01 ends at post PGONE, which has
    // no row in 岗位信息new. The urgencies are inserted against their 序 values (2, then 1), so reading
    // them in insertion order gives a different list from sorting by 序.
    const QStringList sql = {
        "INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 简称, 显示协调位置) VALUES ('1001', '总经理办公室', '总办', 1)",
        "INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 简称, 显示协调位置) VALUES ('1002', '行政人事部', '行政', 2)",
        "INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 简称, 显示协调位置) VALUES ('1009', '无主管部', NULL, 3)",
        "INSERT INTO 员工档案 (工号, 姓名, 英文名) VALUES ('1003', '吴敏', 'Wu Min')",
        "INSERT INTO 员工档案 (工号, 姓名, 英文名) VALUES ('1005', '刘芳', 'Liu Fang')",
        "INSERT INTO 员工档案 (工号, 姓名, 英文名) VALUES ('1012', '李晓梅', 'Li Xiaomei')",
        "INSERT INTO 员工档案 (工号, 姓名, 英文名) VALUES ('1030', '沈琳', NULL)",
        "INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 部门主管) VALUES ('P003', '办公室主任', '1001', '1003', 1)",
        "INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 部门主管) VALUES ('P004', '秘书', '1001', '1030', 0)",
        "INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 部门主管) VALUES ('P005', '行政人事部经理', '1002', '1005', 1)",
        "INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 部门主管) VALUES ('P006', '行政专员', '1002', '1012', 0)",
        "INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 部门主管) VALUES ('P009', '无主管部专员', '1009', '1012', 0)",
        "INSERT INTO 岗位员工new (岗位代号, 员工代号, 入岗日期) VALUES ('P003', '1003', '2012-01-01')",
        "INSERT INTO 岗位员工new (岗位代号, 员工代号, 入岗日期) VALUES ('P004', '1030', '2012-01-01')",
        "INSERT INTO 岗位员工new (岗位代号, 员工代号, 入岗日期) VALUES ('P005', '1005', '2012-01-01')",
        "INSERT INTO 岗位员工new (岗位代号, 员工代号, 入岗日期) VALUES ('P006', '1012', '2012-01-01')",
        "INSERT INTO 岗位员工new (岗位代号, 员工代号, 入岗日期) VALUES ('P009', '1012', '2012-01-01')",
        "INSERT INTO XZ文件类型 (类型编号, 类型名称) VALUES ('T1', '行政公文')",
        "INSERT INTO XZ文件类型 (类型编号, 类型名称) VALUES ('T2', '通知公告')",
        "INSERT INTO XZ文件类型 (类型编号, 类型名称, 终止日期) VALUES ('T9', '停用类型', '2020-01-01')",
        "INSERT INTO XZ文件名称 (文件编号, 文件名称, 文件类型, 流程类型, 审批文件, 公用, 修改路径, 部门主管审批) VALUES ('XZ01', '请示', 'T1', '多级', 1, 1, 1, 1)",
        "INSERT INTO XZ文件名称 (文件编号, 文件名称, 文件类型, 流程类型, 审批文件, 公用, 修改路径, 部门主管审批) VALUES ('XZ02', '通报', 'T1', '单级', 0, 1, NULL, 0)",
        "INSERT INTO XZ文件名称 (文件编号, 文件名称, 文件类型, 流程类型, 是否通知, 印章名称, 公用, 修改路径) VALUES ('XZ03', '通知', 'T2', '单级', 1, '行政章', 1, 1)",
        "INSERT INTO XZ文件名称 (文件编号, 文件名称, 文件类型, 流程类型, 公用, 修改路径) VALUES ('XZ04', '部门函', 'T1', NULL, 0, 1)",
        "INSERT INTO XZ文件名称 (文件编号, 文件名称, 文件类型, 流程类型, 公用, 修改路径) VALUES ('XZ05', '备忘', 'T1', '多级', 1, 1)",
        "INSERT INTO 文件使用部门设置 (文件编号, 部门) VALUES ('XZ04', '1002')",
        "INSERT INTO 编码规则 (编号, 文头, 是否部门简称, 是否含年, 是否含月, 流水号位数) VALUES ('XZ01', 'QS', 1, 1, 0, 4)",
        "INSERT INTO 编码规则 (编号, 文头, 是否部门简称, 是否含年, 是否含月, 流水号位数) VALUES ('XZ02', 'TB', 0, 0, 0, 3)",
        "INSERT INTO 编码规则 (编号, 文头, 是否部门简称, 是否含年, 是否含月, 流水号位数) VALUES ('XZ03', 'TZ', 1, 1, 1, 0)",
        "INSERT INTO 编码规则 (编号, 文头, 是否部门简称, 是否含年, 是否含月, 流水号位数) VALUES ('XZ04', 'BH', 1, 0, 0, 3)",
        "INSERT INTO XZ文件默认流转路径设置 (文件编号, 部门编号, 岗位编号, 环节序号, 需要回复) VALUES ('XZ01', '1001', 'P003', 1, 1)",
        "INSERT INTO XZ文件默认流转路径设置 (文件编号, 部门编号, 岗位编号, 环节序号, 需要回复) VALUES ('XZ01', '1001', 'P004', 2, 0)",
        "INSERT INTO XZ文件默认流转路径设置 (文件编号, 部门编号, 岗位编号, 环节序号, 需要回复) VALUES ('XZ01', '1001', 'PGONE', 3, 0)",
        "INSERT INTO XZ文件默认流转路径设置 (文件编号, 部门编号, 岗位编号, 环节序号, 需要回复) VALUES ('XZ02', '1001', 'P003', 1, 1)",
        "INSERT INTO XZ文件默认流转路径设置 (文件编号, 部门编号, 岗位编号, 环节序号, 需要回复) VALUES ('XZ02', '1001', 'P004', 2, 0)",
        "INSERT INTO XZ文件默认流转路径设置 (文件编号, 部门编号, 岗位编号, 环节序号, 需要回复) VALUES ('XZ02', '1002', 'P005', 3, 1)",
        "INSERT INTO XZ文件默认流转路径设置 (文件编号, 部门编号, 岗位编号, 环节序号, 需要回复) VALUES ('XZ03', '1001', 'P004', 1, 0)",
        "INSERT INTO XZ紧急程度 (紧急程度, 时限, 序) VALUES ('特急', 1, 2)",
        "INSERT INTO XZ紧急程度 (紧急程度, 时限, 序) VALUES ('普通', 5, 1)",
        "INSERT INTO XZ印章设置 (编号, 名称, 部门, 岗位) VALUES ('Y1', '行政章', '1001', 'P003')",
        "INSERT INTO XZ印章设置 (编号, 名称, 部门, 岗位, 作废日期) VALUES ('Y2', '旧公章', '1001', 'P003', '2020-01-01')",
    };
    // Nothing is deleted first, so a second run on the same database would try to insert the same
    // rows again.
    for (const QString &s : sql)
        db.exec(s);
}

// The static local is built on the first call and lives until the program ends, so the returned
// reference stays valid and each DraftingDb starts from the same description.
const testsupport::Prepared &DraftingDb::DraftingTables()
{
    static const testsupport::Prepared p{QStringLiteral("drafting"), [](const db::Db &d) {
        common::CreateOrgTables(d);
        documents::CreateDocumentTables(d);
        EnsureNeighbourTables(d);
        FillFixture(d);
    }, true};
    return p;
}

// These values must agree with the rows of FillFixture: 1012 sits in department 1002 on post P006,
// which is not a head post. The employee's second post, P009 in 1009, is not the one in the
// session.
void DraftingDb::SetUp()
{
    SessionEmployeeNo = QStringLiteral("1012");
    SessionEmployeeName = QStringLiteral("李晓梅");
    SessionDeptNo = QStringLiteral("1002");
    SessionDeptName = QStringLiteral("行政人事部");
    SessionPostNo = QStringLiteral("P006");
    SessionPostName = QStringLiteral("行政专员");
    // The environment belongs to the whole process, so each SetUp sets it anew to a path inside
    // the current test's own scratch folder.
    qputenv("TAVRIN_DATA_DIR", QDir(database.scratchDir()).filePath(QStringLiteral("program")).toUtf8());
}

void DraftingDb::TearDown()
{
    // The session values are globals that outlive the fixture object; left alone, they would carry
    // 1012 over into the next test.
    common::clearSession();
}

// The inserts leave the ID column to the database, so tests look the id up by code instead of
// relying on a fixed number.
qint64 DraftingDb::kindId(const QString &code) const
{
    return db().scalar(QStringLiteral("SELECT ID FROM XZ文件名称 WHERE 文件编号 = ?"), {code}).toLongLong();
}

// The QFile closes when the function returns, so the bytes are flushed before the caller opens the
// path.
QString DraftingDb::scratchFile(const QString &name, const QByteArray &bytes) const
{
    const QString path = QDir(database.scratchDir()).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Walks the nodes of the tree at all levels. A node with a negative number under UserRole is
// passed over even if its code matches. ADD_FAILURE marks the test as failed but does not stop it,
// so the caller still gets nullptr and must not use it unchecked.
QTreeWidgetItem *KindTreeNode(QTreeWidget *kinds, const QString &code)
{
    for (QTreeWidgetItemIterator it(kinds); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() >= 0 && (*it)->data(0, Qt::UserRole + 1).toString() == code)
            return *it;
    ADD_FAILURE() << "no node " << code.toStdString();
    return nullptr;
}

} // namespace draftingtest

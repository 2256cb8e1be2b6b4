/*
 * Answers questions about staff, posts, departments and rights by building SQL text, binding the
 * caller's values and copying the rows into plain structs. Assignment reads share one query
 * builder that takes a date or month condition, post reads share one select list, and single-name
 * reads go through one helper that yields "" when nothing is found. "Current" is decided per
 * question: an open end date, a half-open date range, a whole month or the latest start. No state
 * is kept between calls, so each call sees what the database holds at that moment.
 */
#include "org.h"

#include "dialect.h"

namespace common {

namespace {

// First column of the first row as text; "" when there is no row or it is NULL.
QString firstText(const db::Db &db, const QString &sql, const db::Params &params)
{
    const auto row = db.queryOne(sql, params);
    // Rows are read by column name, so column 0's name is asked for first; the query may then call
    // its column anything.
    return row ? row->str(row->columnName(0)) : QString();
}

// The names read here must stay in the select list of assignments().
Assignment assignmentFrom(const db::Row &r)
{
    Assignment a;
    a.postNo = r.str(QStringLiteral("岗位代号"));
    a.employeeNo = r.str(QStringLiteral("员工代号"));
    a.employeeName = r.str(QStringLiteral("姓名"));
    a.start = r.date(QStringLiteral("入岗日期"));
    a.end = r.date(QStringLiteral("离岗日期"));
    a.mainPost = r.flag(QStringLiteral("主要岗位"));
    return a;
}

// Assignments selected by `keyColumn` = key and one of the held conditions
// (which binds its value twice).
QList<Assignment> assignments(const db::Db &db, const QString &keyColumn, const QString &key,
                              const QString &heldCondition, const QVariant &when, const QString &orderBy)
{
    // Column, condition and order are spliced in as SQL, so they must come from code, not from
    // input. The left join keeps an assignment whose job number has no staff row.
    const QString sql = QStringLiteral(
                            "SELECT 岗位员工new.岗位代号, 岗位员工new.员工代号, 员工档案.姓名, 岗位员工new.入岗日期,"
                            " 岗位员工new.离岗日期, 岗位员工new.主要岗位"
                            " FROM 岗位员工new LEFT JOIN 员工档案 ON 岗位员工new.员工代号 = 员工档案.工号"
                            " WHERE 岗位员工new.%1 = ? AND %2 ORDER BY %3")
                            .arg(keyColumn, heldCondition, orderBy);
    QList<Assignment> out;
    // Binding follows the text: the key first, then the date or month twice. A held condition with
    // another number of placeholders would not fit.
    db.forEach(sql, {key, when, when}, [&](const db::Row &r) { out << assignmentFrom(r); });
    return out;
}

// The CASE ranks the main post 0 and both 0 and NULL flags 1, so NULLs sort alike on both engines.
const QString kByEmployeeOrder = QStringLiteral(
    "CASE WHEN 岗位员工new.主要岗位 = 1 THEN 0 ELSE 1 END, 岗位员工new.入岗日期, 岗位员工new.岗位代号");
// ID settles the order of holders who started at the same time.
const QString kByPostOrder = QStringLiteral("岗位员工new.入岗日期, 岗位员工new.ID");

// 工号 exists in both tables, so columns are written with their table name; conditions added by
// callers must do the same.
const QString kPostSelect = QStringLiteral(
    "SELECT 岗位信息new.岗位代号, 岗位信息new.岗位名称, 岗位信息new.职能部门代号, 岗位信息new.工号,"
    " 员工档案.姓名, 员工档案.英文名, 岗位信息new.岗位类别代号, 岗位信息new.部门主管, 岗位信息new.起始日期,"
    " 岗位信息new.终止日期, 岗位信息new.终止原因"
    " FROM 岗位信息new LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号");

PostInfo postFrom(const db::Row &r)
{
    PostInfo p;
    p.postNo = r.str(QStringLiteral("岗位代号"));
    p.postName = r.str(QStringLiteral("岗位名称"));
    p.deptNo = r.str(QStringLiteral("职能部门代号"));
    p.holderNo = r.str(QStringLiteral("工号"));
    p.holderName = r.str(QStringLiteral("姓名"));
    p.holderEnglishName = r.str(QStringLiteral("英文名"));
    p.postCategoryNo = r.str(QStringLiteral("岗位类别代号"));
    p.deptHead = r.flag(QStringLiteral("部门主管"));
    p.start = r.date(QStringLiteral("起始日期"));
    p.end = r.date(QStringLiteral("终止日期"));
    p.endReason = r.str(QStringLiteral("终止原因"));
    return p;
}

// `where` is spliced in as SQL and its placeholders take `params` in order.
QList<PostInfo> posts(const db::Db &db, const QString &where, const db::Params &params)
{
    QList<PostInfo> out;
    db.forEach(kPostSelect + QStringLiteral(" WHERE ") + where + QStringLiteral(" ORDER BY 岗位信息new.岗位代号"),
               params, [&](const db::Row &r) { out << postFrom(r); });
    return out;
}

// 上级部门new rows that are current in a reading (alias p).
QString currentParentRows(ParentReading reading)
{
    if (reading == ParentReading::OpenRow)
        return QStringLiteral("p.终止日期 IS NULL");
    // The end date plays no part here. With an open row from 2020 and a closed one from 2023, this
    // reading picks the 2023 row and OpenRow the 2020 one. A row without a start date never
    // matches, because NULL equals nothing.
    return QStringLiteral("p.起始日期 = (SELECT max(q.起始日期) FROM 上级部门new q"
                          " WHERE q.职能部门编号 = p.职能部门编号)");
}

} // namespace

// ---- Post assignments ----------------------------------------------------------

QStringList PostChoice::sessionValues() const
{
    // The list is positional: adding or moving a value shifts the meaning of those after it.
    return {employeeNo,       employeeName,     deptNo,         deptName,        postNo,
            postName,         deptCategoryCode, deptCategoryName, postCategoryNo, postCategoryName};
}

QString PostChoice::listText() const
{
    return deptName + QLatin1Char(' ') + postName + QLatin1Char('(')
           + (mainPost ? QStringLiteral("主要") : QStringLiteral("兼职")) + QLatin1Char(')');
}

QList<PostChoice> CurrentPostChoices(const db::Db &db, const QString &employeeNo)
{
    // Each inner join is also a filter: an assignment whose post, department or either category
    // has no matching row is left out of the choices.
    static const QString sql = QStringLiteral(
        "SELECT 员工档案.姓名, 职能部门类别.部门类别代号, 职能部门类别.部门类别名称, 岗位类别.岗位类别编号,"
        " 岗位类别.岗位类别名称, 职能部门new.职能部门编号, 职能部门new.职能部门名称, 岗位信息new.岗位代号,"
        " 岗位信息new.岗位名称, 岗位员工new.主要岗位"
        " FROM 岗位员工new"
        " INNER JOIN 岗位信息new ON 岗位员工new.岗位代号 = 岗位信息new.岗位代号"
        " INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号"
        " INNER JOIN 岗位类别 ON 岗位信息new.岗位类别代号 = 岗位类别.岗位类别编号"
        " INNER JOIN 职能部门类别 ON 职能部门new.职能部门类别代号 = 职能部门类别.部门类别代号"
        " INNER JOIN 员工档案 ON 岗位员工new.员工代号 = 员工档案.工号"
        " WHERE 岗位员工new.员工代号 = ? AND 员工档案.离职日期 IS NULL AND 岗位员工new.离岗日期 IS NULL");
    QList<PostChoice> out;
    db.forEach(sql, {employeeNo}, [&](const db::Row &r) {
        PostChoice c;
        c.employeeNo = employeeNo;
        c.employeeName = r.str(QStringLiteral("姓名"));
        c.deptNo = r.str(QStringLiteral("职能部门编号"));
        c.deptName = r.str(QStringLiteral("职能部门名称"));
        c.postNo = r.str(QStringLiteral("岗位代号"));
        c.postName = r.str(QStringLiteral("岗位名称"));
        c.deptCategoryCode = r.str(QStringLiteral("部门类别代号"));
        c.deptCategoryName = r.str(QStringLiteral("部门类别名称"));
        c.postCategoryNo = r.str(QStringLiteral("岗位类别编号"));
        c.postCategoryName = r.str(QStringLiteral("岗位类别名称"));
        c.mainPost = r.flag(QStringLiteral("主要岗位"));
        out << c;
    });
    return out;
}

QString heldOnDateCondition(const QString &alias)
{
    // The end date is the first day no longer held. An assignment from 1 March to 15 March counts
    // on the 14th but not on the 15th, so a successor starting on the 15th does not overlap. A
    // NULL start date never matches.
    return QStringLiteral("(%1.入岗日期 <= ? AND (%1.离岗日期 IS NULL OR %1.离岗日期 > ?))").arg(alias);
}

QString heldInMonthCondition(db::Engine engine, const QString &alias)
{
    using db::sql::DateStyle;
    // Months are compared as six-digit text, which sorts like time: 202312 comes before 202401.
    const QString startMonth = db::sql::dateText(engine, alias + QStringLiteral(".入岗日期"), DateStyle::YYYYMM);
    const QString endMonth = db::sql::dateText(engine, alias + QStringLiteral(".离岗日期"), DateStyle::YYYYMM);
    // The end month counts in full, unlike the day rule: an assignment that ended on 15 March 2024
    // is held in 202403 but not in 202404. The three parts go in with one arg() call, so percent
    // signs inside a date expression are not taken for placeholders.
    return QStringLiteral("(%1 <= ? AND (%2.离岗日期 IS NULL OR %3 >= ?))").arg(startMonth, alias, endMonth);
}

QList<Assignment> PostsHeldOn(const db::Db &db, const QString &employeeNo, const QDate &d)
{
    return assignments(db, QStringLiteral("员工代号"), employeeNo, heldOnDateCondition(), d, kByEmployeeOrder);
}

QList<Assignment> PostsHeldInMonth(const db::Db &db, const QString &employeeNo, const QString &yyyymm)
{
    // The engine is passed on because the month expression is written in its dialect. `yyyymm`
    // must have no separator, or the text comparison goes wrong.
    return assignments(db, QStringLiteral("员工代号"), employeeNo, heldInMonthCondition(db.engine()), yyyymm,
                       kByEmployeeOrder);
}

QList<Assignment> PostHoldersOn(const db::Db &db, const QString &postNo, const QDate &d)
{
    // Assignments may overlap, so a post can have several holders on one day.
    return assignments(db, QStringLiteral("岗位代号"), postNo, heldOnDateCondition(), d, kByPostOrder);
}

QList<Assignment> PostHoldersInMonth(const db::Db &db, const QString &postNo, const QString &yyyymm)
{
    return assignments(db, QStringLiteral("岗位代号"), postNo, heldInMonthCondition(db.engine()), yyyymm,
                       kByPostOrder);
}

// ---- Posts ---------------------------------------------------------------------

std::optional<PostInfo> FindPost(const db::Db &db, const QString &postNo)
{
    // 岗位代号 is the primary key, so at most one row comes back.
    const QList<PostInfo> found = posts(db, QStringLiteral("岗位信息new.岗位代号 = ?"), {postNo});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<PostInfo> DeptHeadPostsOn(const db::Db &db, const QString &deptNo, const QDate &d)
{
    // Uses the same half-open rule as assignments: a post that ends on d is no longer counted on
    // d. The date is therefore bound twice, after the department.
    return posts(db,
                 QStringLiteral("岗位信息new.职能部门代号 = ? AND 岗位信息new.部门主管 = 1"
                                " AND 岗位信息new.起始日期 <= ?"
                                " AND (岗位信息new.终止日期 IS NULL OR 岗位信息new.终止日期 > ?)"),
                 {deptNo, d, d});
}

QList<PostInfo> PresentDeptHeadPosts(const db::Db &db, const QString &deptNo)
{
    // The start date is not tested, so a post that begins later is included here, while
    // DeptHeadPostsOn for today leaves it out.
    return posts(db,
                 QStringLiteral("岗位信息new.职能部门代号 = ? AND 岗位信息new.部门主管 = 1"
                                " AND 岗位信息new.终止日期 IS NULL"),
                 {deptNo});
}

// ---- Departments -----------------------------------------------------------------

QString CurrentParentDept(const db::Db &db, const QString &deptNo, ParentReading reading)
{
    // Should two rows qualify (two rows with the same latest start, or two
    // open rows), the earliest entered one decides.
    return firstText(db,
                     QStringLiteral("SELECT p.上级部门编号 FROM 上级部门new p WHERE p.职能部门编号 = ? AND %1"
                                    " ORDER BY p.ID")
                         .arg(currentParentRows(reading)) + db::sql::limit(1),
                     {deptNo});
}

db::Statement CurrentParentDeptsStatement(ParentReading reading)
{
    // The order by ID is part of the contract: a reader that keeps the first row per department
    // gets the same parent as CurrentParentDept.
    return {QStringLiteral("SELECT p.职能部门编号, p.上级部门编号 FROM 上级部门new p WHERE %1 ORDER BY p.ID")
                .arg(currentParentRows(reading)),
            {}};
}

QHash<QString, QString> CurrentParentDepts(const db::Db &db, ParentReading reading)
{
    QHash<QString, QString> out;
    const db::Statement st = CurrentParentDeptsStatement(reading);
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        const QString dept = r.str(0);
        // insert() would replace an earlier value, so later rows are skipped. If rows 5 and 9 give
        // one department the parents A and B, A stays.
        if (!out.contains(dept))
            out.insert(dept, r.str(1));
    });
    return out;
}

// ---- Permissions ------------------------------------------------------------------

QList<MenuRight> MenuRightsOfPost(const db::Db &db, const QString &postNo)
{
    // ID is selected so that DISTINCT keeps two grants of one group apart, and because PostgreSQL
    // requires the sort columns of a DISTINCT query in its select list. Rows with Popedom 0 come
    // before those with 1, so the granting row is applied last.
    static const QString sql = QStringLiteral(
        "SELECT DISTINCT 岗位权限设置.ID, 岗位权限设置.组代号, 岗位权限设置.岗位代号, 岗位权限设置.授权,"
        " GroupPrivilege.FormName, GroupPrivilege.Popedom"
        " FROM 岗位权限设置 INNER JOIN GroupPrivilege ON 岗位权限设置.组代号 = GroupPrivilege.GroupID"
        " WHERE 岗位权限设置.授权 = 1 AND 岗位权限设置.岗位代号 = ?"
        " ORDER BY GroupPrivilege.Popedom, 岗位权限设置.ID, GroupPrivilege.FormName");
    QList<MenuRight> out;
    db.forEach(sql, {postNo}, [&](const db::Row &r) {
        MenuRight m;
        m.groupId = r.str(QStringLiteral("组代号"));
        m.formName = r.str(QStringLiteral("FormName"));
        m.enabled = r.flag(QStringLiteral("Popedom"));
        // Recorded separately because a plain text and a bool cannot show that the column was
        // NULL. NULL Popedom rows come first on SQLite and last on PostgreSQL, so their place says
        // nothing.
        m.hasNull = r.isNull(QStringLiteral("FormName")) || r.isNull(QStringLiteral("Popedom"));
        out << m;
    });
    return out;
}

db::Statement NonDailyRightStatement(const QString &employeeNo)
{
    // The constant 1 is enough, since the caller only tests whether a row exists.
    return {QStringLiteral("SELECT 1 AS x FROM 非日常部门权限 WHERE 终止日期 IS NULL AND 工号 = ? AND 权限 = 1")
                + db::sql::limit(1),
            {employeeNo}};
}

bool HoldsNonDailyRight(const db::Db &db, const QString &employeeNo)
{
    const db::Statement st = NonDailyRightStatement(employeeNo);
    return db.queryOne(st.sql, st.params).has_value();
}

// ---- Name lookups ----------------------------------------------------------------

QString PostHolderName(const db::Db &db, const QString &postNo)
{
    // The holder comes from the post's own 工号, not from the assignments, so it can differ from
    // what PostHoldersOn returns.
    return firstText(db,
                     QStringLiteral("SELECT 员工档案.姓名 FROM 岗位信息new LEFT JOIN 员工档案"
                                    " ON 岗位信息new.工号 = 员工档案.工号 WHERE 岗位信息new.岗位代号 = ?"),
                     {postNo});
}

QString EmployeeName(const db::Db &db, const QString &employeeNo)
{
    // Leaving dates are not tested, so former staff still get their name.
    return firstText(db, QStringLiteral("SELECT 姓名 FROM 员工档案 WHERE 工号 = ?"), {employeeNo});
}

QString DeptName(const db::Db &db, const QString &deptNo)
{
    // Ended departments are found too, which keeps names available for old records.
    return firstText(db, QStringLiteral("SELECT 职能部门名称 FROM 职能部门new WHERE 职能部门编号 = ?"), {deptNo});
}

QString PostName(const db::Db &db, const QString &postNo)
{
    // Ended posts are found as well.
    return firstText(db, QStringLiteral("SELECT 岗位名称 FROM 岗位信息new WHERE 岗位代号 = ?"), {postNo});
}

} // namespace common

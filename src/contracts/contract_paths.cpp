/*
 * Edits the routing path of a contract in one pattern: a transaction locks the contract's routing,
 * checks the current rows and then writes. A failed check throws PathRefused, which undoes the
 * transaction and reaches the caller as the message of a PathChange; other exceptions pass
 * through. Multi-stage deletes and moves count the routed steps anew, because those must keep
 * their place. The read functions take no lock themselves.
 */
#include "contract_paths.h"

#include "countersign.h"

namespace contracts {

namespace {

std::function<void()> &changeHook()
{
    static std::function<void()> hook;
    return hook;
}

void afterFirstWrite()
{
    if (changeHook())
        changeHook()();
}

struct PathRefused {
    QString text;
};

// The lock is taken before the body reads anything, so its checks and its writes belong together.
PathChange runChange(const db::Db &db, const QString &contractNo, const std::function<void(PathChange &)> &body)
{
    PathChange change;
    try {
        db.transaction([&] {
            LockContractRouting(db, contractNo);
            body(change);
        });
        // Reached only after the transaction call has returned, so an exception from it never
        // reports success.
        change.done = true;
    } catch (const PathRefused &r) {
        // Drops an ID or step number the body had already filled in, since its writes were undone.
        change = PathChange{};
        change.message = r.text;
    }
    return change;
}

// Asks for the contract number as well, so an ID that belongs to another contract counts as
// missing.
std::optional<db::Row> pathRow(const db::Db &db, const QString &contractNo, qint64 id)
{
    return db.queryOne(QStringLiteral("SELECT ID, 环节序号, 部门编号, 岗位编号, 单级流转 FROM 合同实际流转路径设置"
                                      " WHERE ID = ? AND 合同编号 = ?"),
                       {id, contractNo});
}

} // namespace

void SetPathChangeHook(std::function<void()> hook) { changeHook() = std::move(hook); }

QString PathChangedText() { return QStringLiteral("流转路径已被他人修改，请重新打开路径！"); }

// ReadPath takes these columns by position, so the two must change together.
db::Statement ReadPathStatement(const QString &contractNo)
{
    return {QStringLiteral("SELECT p.ID, p.环节序号, p.部门编号, p.岗位编号, p.决策权, p.单级流转,"
                           " 职能部门new.职能部门名称, 岗位信息new.岗位名称"
                           " FROM 合同实际流转路径设置 p"
                           " INNER JOIN 职能部门new ON p.部门编号 = 职能部门new.职能部门编号"
                           " INNER JOIN 岗位信息new ON p.岗位编号 = 岗位信息new.岗位代号"
                           " WHERE p.合同编号 = ? ORDER BY p.环节序号, p.ID"),
            {contractNo}};
}

QList<PathRow> ReadPath(const db::Db &db, const QString &contractNo)
{
    QList<PathRow> out;
    const db::Statement st = ReadPathStatement(contractNo);
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
                   PathRow p;
                   p.id = r.toLong(0);
                   p.stepNo = r.toInt(1);
                   p.deptCode = r.str(2);
                   p.postCode = r.str(3);
                   p.decisionRight = r.flag(4);
                   p.singleStage = r.flag(5);
                   p.deptName = r.str(6);
                   p.postName = r.str(7);
                   out.append(p);
               });
    return out;
}

// Matches by department and post, not by step number, so renumbering a path does not alter which
// of its steps have a routing row.
db::Statement RoutedCountStatement(const QString &contractNo)
{
    return {QStringLiteral("SELECT p.ID, CASE WHEN EXISTS (SELECT 1 FROM 合同流转信息表 s WHERE s.合同编号 = p.合同编号"
                           " AND s.部门编号 = p.部门编号 AND s.岗位编号 = p.岗位编号) THEN 1 ELSE 0 END AS 已流转"
                           " FROM 合同实际流转路径设置 p WHERE p.合同编号 = ? ORDER BY p.环节序号, p.ID"),
            {contractNo}};
}

int RoutedCount(const db::Db &db, const QString &contractNo)
{
    int routed = 0;
    bool open = true;
    const db::Statement st = RoutedCountStatement(contractNo);
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
                   // Flags 1, 1, 0, 1 give 2: the first gap closes the count for good, whatever
                   // follows.
                   if (open && r.toInt(1) == 1)
                       ++routed;
                   else
                       open = false;
               });
    return routed;
}

QStringList DepartmentPostItems(const db::Db &db, const QString &deptCode)
{
    QStringList out;
    db.read(QStringLiteral("SELECT DISTINCT 岗位信息new.岗位代号, 岗位信息new.岗位名称 FROM 岗位信息new"
                              " INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号"
                              " WHERE 职能部门new.职能部门编号 = ? AND 岗位信息new.终止日期 IS NULL"
                              " ORDER BY 岗位信息new.岗位代号"),
               {deptCode}, [&](const db::Cursor &r) { out << r.str(0) + QLatin1Char(' ') + r.str(1); });
    return out;
}

QString CodeOf(const QString &text)
{
    // "P021 经理" gives P021. A blank text gives an empty code, which AddPathStep turns away before
    // it opens a transaction.
    const QString t = text.trimmed();
    const int blank = t.indexOf(QLatin1Char(' '));
    return blank < 0 ? t : t.left(blank);
}

PathChange AddPathStep(const db::Db &db, const QString &contractNo, const QString &deptText, const QString &postText,
                       bool decisionRight, bool singleStage)
{
    const QString dept = CodeOf(deptText);
    const QString post = CodeOf(postText);
    if (dept.isEmpty())
        return PathChange{false, QStringLiteral("请选择部门！")};
    if (post.isEmpty())
        return PathChange{false, QStringLiteral("请选择岗位！")};
    return runChange(db, contractNo, [&](PathChange &c) {
        const bool live = db.queryOne(QStringLiteral("SELECT 1 FROM 岗位信息new WHERE 岗位代号 = ? AND 职能部门代号 = ?"
                                                     " AND 终止日期 IS NULL"),
                                      {post, dept})
                              .has_value();
        if (!live)
            throw PathRefused{QStringLiteral("请选择岗位！")};
        // Looks at the post alone, whatever its department; DeletePathStep relies on this when it
        // finds a single-stage step's routing row by post.
        if (db.queryOne(QStringLiteral("SELECT 1 FROM 合同实际流转路径设置 WHERE 合同编号 = ? AND 岗位编号 = ?"), {contractNo, post}))
            throw PathRefused{QStringLiteral("此岗位信息已存在！")};
        // The addition belongs to the second branch only: single-stage gives 0, an empty path
        // starts at 1, and one ending in 3 continues with 4.
        const int stepNo = singleStage ? 0
                                       : db.scalar(QStringLiteral("SELECT COALESCE(MAX(环节序号), 0) FROM 合同实际流转路径设置"
                                                                  " WHERE 合同编号 = ?"),
                                                   {contractNo})
                                                 .toInt()
                + 1;
        c.id = db.insert(QStringLiteral("INSERT INTO 合同实际流转路径设置 (合同编号, 部门编号, 岗位编号, 决策权, 环节序号, 单级流转)"
                                        " VALUES (?, ?, ?, ?, ?, ?)"),
                         {contractNo, dept, post, decisionRight ? 1 : 0, stepNo, singleStage ? 1 : 0});
        afterFirstWrite();
        // Single-stage posts are asked at once, so the routing row is created here, without a
        // date; a multi-stage step gets none from this function.
        if (singleStage)
            db.exec(QStringLiteral("INSERT INTO 合同流转信息表 (合同编号, 环节序号, 部门编号, 岗位编号, 决策权) VALUES (?, 0, ?, ?, ?)"),
                    {contractNo, dept, post, decisionRight ? 1 : 0});
        c.targetStep = stepNo;
    });
}

PathChange DeletePathStep(const db::Db &db, const QString &contractNo, qint64 id)
{
    return runChange(db, contractNo, [&](PathChange &) {
        const auto row = pathRow(db, contractNo, id);
        if (!row)
            throw PathRefused{PathChangedText()};
        const QString post = row->str(QStringLiteral("岗位编号"));
        const int n = row->toInt(QStringLiteral("环节序号"));
        if (row->flag(QStringLiteral("单级流转"))) {
            // A date marks a decision already made.
            if (db.queryOne(QStringLiteral("SELECT 1 FROM 合同流转信息表 WHERE 合同编号 = ? AND 岗位编号 = ? AND 日期 IS NOT NULL"),
                            {contractNo, post}))
                throw PathRefused{QStringLiteral("已经流转不能删除！")};
            db.exec(QStringLiteral("DELETE FROM 合同实际流转路径设置 WHERE ID = ?"), {id});
            afterFirstWrite();
            db.exec(QStringLiteral("DELETE FROM 合同流转信息表 WHERE 合同编号 = ? AND 岗位编号 = ? AND 日期 IS NULL"),
                    {contractNo, post});
            // Single-stage steps share number 0, so nothing needs renumbering.
            return;
        }
        // Routed steps are the leading ones, so comparing numbers is enough. With two routed, step
        // 2 is refused, while step 3 can go and step 4 then becomes 3.
        if (n <= RoutedCount(db, contractNo))
            throw PathRefused{QStringLiteral("已经流转不能删除！")};
        db.exec(QStringLiteral("DELETE FROM 合同实际流转路径设置 WHERE ID = ?"), {id});
        afterFirstWrite();
        db.exec(QStringLiteral("UPDATE 合同实际流转路径设置 SET 环节序号 = 环节序号 - 1 WHERE 合同编号 = ? AND 环节序号 > ?"),
                {contractNo, n});
    });
}

PathChange MovePathStep(const db::Db &db, const QString &contractNo, qint64 id, bool up)
{
    return runChange(db, contractNo, [&](PathChange &c) {
        const auto row = pathRow(db, contractNo, id);
        if (!row)
            throw PathRefused{PathChangedText()};
        if (row->flag(QStringLiteral("单级流转")))
            throw PathRefused{PathChangedText()};
        const int n = row->toInt(QStringLiteral("环节序号"));
        const int routed = RoutedCount(db, contractNo);
        if (n <= routed)
            throw PathRefused{QStringLiteral("已经流转不能改变环节序号！")};
        const int steps = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 合同实际流转路径设置 WHERE 合同编号 = ?"), {contractNo}).toInt();
        const int target = up ? n - 1 : n + 1;
        // At the edge nothing is written, yet the change ends as done. With one step routed, step
        // 2 cannot go up and keeps 2 as its target; the last step going down keeps its own number.
        if ((up && routed + 1 >= n) || (!up && n >= steps)) {
            c.targetStep = up ? routed + 1 : n;
            return;
        }
        // The swap needs a neighbour with exactly the next number, so a gap in the numbering is
        // refused as a changed path.
        const auto other = db.queryOne(QStringLiteral("SELECT ID FROM 合同实际流转路径设置 WHERE 合同编号 = ? AND 环节序号 = ?"
                                                      " AND ID <> ? ORDER BY ID LIMIT 1"),
                                       {contractNo, target, id});
        if (!other)
            throw PathRefused{PathChangedText()};
        // Requiring the old number makes the update hit no row if it has changed. Between the two
        // updates both steps carry the same number, so the table must not demand unique step
        // numbers within a contract.
        const bool first = db.exec(QStringLiteral("UPDATE 合同实际流转路径设置 SET 环节序号 = ? WHERE ID = ? AND 环节序号 = ?"),
                                   {target, id, n})
            == 1;
        afterFirstWrite();
        const bool moved = first
            && db.exec(QStringLiteral("UPDATE 合同实际流转路径设置 SET 环节序号 = ? WHERE ID = ? AND 环节序号 = ?"),
                       {n, other->toLong(QStringLiteral("ID")), target})
                == 1;
        // Throwing here also takes back the first of the two updates.
        if (!moved)
            throw PathRefused{PathChangedText()};
        c.targetStep = target;
    });
}

} // namespace contracts

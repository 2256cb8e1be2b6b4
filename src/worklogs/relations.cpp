/*
 * Reads and replaces the rows that say whose work logs a viewer may read. Two builders pair an SQL
 * text with its bound values, and the matching readers run it and fill a struct from each record
 * by column position. The viewer's job number passes through storedJobNo() on reading and on
 * saving alike, so a vacant viewer post finds its own rows again.
 */
#include "relations.h"

#include <QSet>

namespace worklogs {

namespace {

// A vacant post's job number: empty text, never NULL.
QString storedJobNo(const QString &no) { return no.isNull() ? QStringLiteral("") : no; }

} // namespace

QString RelationPost::text() const { return name + QStringLiteral(" [") + jobNo + QStringLiteral("] ") + holder; }

ListStatement RelationPostsStatement(const QString &deptCode)
{
    // The column order must stay that of RelationPost's fields, which are filled by position. The
    // left join keeps a post that has no holder.
    return {QStringLiteral("SELECT P.岗位代号, P.岗位名称, E.工号, E.姓名 FROM 职能部门new D"
                           " JOIN 岗位信息new P ON D.职能部门编号 = P.职能部门代号"
                           " JOIN 职能部门类别 C ON D.职能部门类别代号 = C.部门类别代号"
                           " JOIN 岗位类别 T ON P.岗位类别代号 = T.岗位类别编号"
                           " LEFT JOIN 员工档案 E ON E.工号 = P.工号"
                           " WHERE D.职能部门编号 = ? AND D.终止日期 IS NULL AND P.终止日期 IS NULL"
                           " ORDER BY P.岗位代号"),
            {deptCode}};
}

QList<RelationPost> RelationPosts(const db::Db &db, const QString &deptCode)
{
    const ListStatement st = RelationPostsStatement(deptCode);
    QList<RelationPost> out;
    db.read(st.sql, st.values, [&](const db::Cursor &r) { out.append({r.str(0), r.str(1), r.str(2), r.str(3)}); });
    return out;
}

ListStatement ViewedPostsStatement(const Viewer &viewer)
{
    return {QStringLiteral("SELECT D.职能部门名称, P.岗位名称, E.姓名 FROM 工作日志查看关系 R"
                           " JOIN 岗位信息new P ON R.被查看人岗位代号 = P.岗位代号"
                           " JOIN 职能部门new D ON D.职能部门编号 = P.职能部门代号"
                           " JOIN 员工档案 E ON R.被查看人工号 = E.工号"
                           " WHERE R.查看人岗位代号 = ? AND R.查看人工号 = ?"
                           " ORDER BY D.职能部门编号, P.岗位代号"),
            {viewer.postCode, storedJobNo(viewer.jobNo)}};
}

QList<ViewedRow> ViewedPosts(const db::Db &db, const Viewer &viewer)
{
    const ListStatement st = ViewedPostsStatement(viewer);
    QList<ViewedRow> out;
    db.read(st.sql, st.values, [&](const db::Cursor &r) { out.append({r.str(0), r.str(1), r.str(2)}); });
    return out;
}

bool SaveRelations(const db::Db &db, const Viewer &viewer, const QList<Viewer> &viewed)
{
    if (viewer.postCode.isEmpty())
        return false;
    db.transaction([&] {
        // Deleting first, inside the same transaction, makes the save a replacement; an empty
        // viewed list simply clears the viewer's rows.
        db.exec(QStringLiteral("DELETE FROM 工作日志查看关系 WHERE 查看人岗位代号 = ? AND 查看人工号 = ?"),
                {viewer.postCode, storedJobNo(viewer.jobNo)});
        QSet<QString> seen;
        for (const Viewer &v : viewed) {
            // The separator keeps different pairs apart: without it, post "A1" with "23" and post
            // "A12" with "3" would both give "A123".
            const QString key = v.postCode + QLatin1Char('\x1f') + v.jobNo;
            if (seen.contains(key))
                continue;
            seen.insert(key);
            db.exec(QStringLiteral("INSERT INTO 工作日志查看关系 (查看人岗位代号, 查看人工号, 被查看人岗位代号, 被查看人工号)"
                                   " VALUES (?, ?, ?, ?)"),
                    {viewer.postCode, storedJobNo(viewer.jobNo), v.postCode, storedJobNo(v.jobNo)});
        }
    });
    return true;
}

} // namespace worklogs

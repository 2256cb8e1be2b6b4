#include "relations.h"

#include <QSet>

namespace worklogs {

QString RelationPost::text() const { return name + QStringLiteral(" [") + jobNo + QStringLiteral("] ") + holder; }

QList<RelationPost> RelationPosts(const db::Db &db, const QString &deptCode)
{
    QList<RelationPost> out;
    db.forEach(QStringLiteral("SELECT P.岗位代号, P.岗位名称, E.工号, E.姓名 FROM 职能部门new D"
                              " JOIN 岗位信息new P ON D.职能部门编号 = P.职能部门代号"
                              " JOIN 职能部门类别 C ON D.职能部门类别代号 = C.部门类别代号"
                              " JOIN 岗位类别 T ON P.岗位类别代号 = T.岗位类别编号"
                              " LEFT JOIN 员工档案 E ON E.工号 = P.工号"
                              " WHERE D.职能部门编号 = ? AND D.终止日期 IS NULL AND P.终止日期 IS NULL"
                              " ORDER BY P.岗位代号"),
               {deptCode}, [&](const db::Row &r) {
                   out.append({r.str(QStringLiteral("岗位代号")), r.str(QStringLiteral("岗位名称")),
                               r.str(QStringLiteral("工号")), r.str(QStringLiteral("姓名"))});
               });
    return out;
}

QList<ViewedRow> ViewedPosts(const db::Db &db, const Viewer &viewer)
{
    QList<ViewedRow> out;
    db.forEach(QStringLiteral("SELECT D.职能部门名称, P.岗位名称, E.姓名 FROM 工作日志查看关系 R"
                              " JOIN 岗位信息new P ON R.被查看人岗位代号 = P.岗位代号"
                              " JOIN 职能部门new D ON D.职能部门编号 = P.职能部门代号"
                              " JOIN 员工档案 E ON R.被查看人工号 = E.工号"
                              " WHERE R.查看人岗位代号 = ? AND R.查看人工号 = ?"
                              " ORDER BY D.职能部门编号, P.岗位代号"),
               {viewer.postCode, viewer.jobNo}, [&](const db::Row &r) {
                   out.append({r.str(QStringLiteral("职能部门名称")), r.str(QStringLiteral("岗位名称")),
                               r.str(QStringLiteral("姓名"))});
               });
    return out;
}

bool SaveRelations(const db::Db &db, const Viewer &viewer, const QList<Viewer> &viewed)
{
    if (viewer.postCode.isEmpty())
        return false;
    db.transaction([&] {
        db.exec(QStringLiteral("DELETE FROM 工作日志查看关系 WHERE 查看人岗位代号 = ? AND 查看人工号 = ?"),
                {viewer.postCode, viewer.jobNo});
        QSet<QString> seen;
        for (const Viewer &v : viewed) {
            const QString key = v.postCode + QLatin1Char('\x1f') + v.jobNo;
            if (seen.contains(key))
                continue;
            seen.insert(key);
            db.exec(QStringLiteral("INSERT INTO 工作日志查看关系 (查看人岗位代号, 查看人工号, 被查看人岗位代号, 被查看人工号)"
                                   " VALUES (?, ?, ?, ?)"),
                    {viewer.postCode, viewer.jobNo, v.postCode, v.jobNo});
        }
    });
    return true;
}

} // namespace worklogs

/*
 * Works out what the round organiser can list: the schemes a department and post own, and the
 * evaluees of one scheme. SchemeEvalueesStatement picks the SQL for the type code,
 * ReadSchemeEvaluees runs it and hands each evaluee to a callback as text views, and
 * SchemeEvaluees copies those views into a list. For types 3 and 4 a stored row can stand for a
 * whole group, which CategoryMembers widens with a further query. Nothing is kept between calls.
 */
#include "evaluation/rounds/organiser.h"

#include "common/db.h"
#include "common/lookups.h"
#include "evaluation/evaluee_setup.h"
#include "evaluation/scheme_setup.h"

namespace evaluation::rounds {

QList<OrganiserScheme> OrganiserSchemes(const db::Db &db, const QString &deptNo, const QString &postNo)
{
    QList<OrganiserScheme> out;
    db.forEach(QStringLiteral("SELECT 标识ID, 体系编号, 体系名称 FROM 考评体系标识"
                              " WHERE 考评负责部门代号 = ? AND 考评岗位代号 = ? AND 终止日期 IS NULL ORDER BY 标识ID"),
               {deptNo, postNo}, [&](const db::Row &r) {
                   out.append({r.toLong(QStringLiteral("标识ID")),
                               r.str(QStringLiteral("体系编号")) + QLatin1Char(' ') + r.str(QStringLiteral("体系名称"))});
               });
    return out;
}

// The result can serve as `categoryNames` of SchemeEvalueesStatement, where an empty list means no
// filter, so a scheme without stored codes keeps all its post holders.
QStringList StaffCategoryFilter(const db::Db &db, const QVariant &storedCodes)
{
    return StaffCategoryNames(db, SplitCategoryCodes(storedCodes));
}

QList<Evaluee> CategoryMembers(const db::Db &db, int typeCode, const QString &categoryRowCode,
                               const QVariant &counterparty, const QDate &today)
{
    QList<Evaluee> out;
    const QString code = CodeOf(categoryRowCode);
    auto add = [&](const db::Row &r) {
        out.append({r.str(QStringLiteral("对象编号")), r.str(QStringLiteral("对象名称")), QString(), true});
    };
    // Suppliers are matched by category alone; `counterparty` and `today` count only for the
    // contract queries below.
    if (typeCode == 3) {
        db.forEach(QStringLiteral("SELECT 供应商编号 AS 对象编号, 供应商名称 AS 对象名称 FROM 供方信息"
                                  " WHERE 类别 = ? ORDER BY 供应商编号"),
                   {code}, add);
        return out;
    }
    // NULL, an empty text and "无" all mean that no counterparty was chosen.
    const QString party = counterparty.isNull() ? QString() : counterparty.toString();
    if (party.isEmpty() || party == QStringLiteral("无"))
        db.forEach(QStringLiteral("SELECT 合同编号 AS 对象编号, 对方单位 AS 对象名称 FROM 合同信息"
                                  " WHERE 合同类型 = ? AND 合同中止日期 IS NULL AND 合同终止日期 >= ? ORDER BY 合同编号"),
                   {code, today}, add);
    else
        db.forEach(QStringLiteral("SELECT 合同编号 AS 对象编号, 对方单位 AS 对象名称 FROM 合同信息"
                                  " WHERE 合同类型 = ? AND 对方单位 = ? AND 合同中止日期 IS NULL AND 合同终止日期 >= ?"
                                  " ORDER BY 合同编号"),
                   {code, party, today}, add);
    return out;
}

db::Statement SchemeEvalueesStatement(qint64 schemeId, int typeCode, const QStringList &categoryNames)
{
    // The subquery yields one head post per department, so a department with two head posts is
    // still listed once; the LEFT JOIN keeps departments without one. ReadSchemeEvaluees reads the
    // columns by position, so their order must stay in step with it.
    if (typeCode == 1)
        return {QStringLiteral("SELECT s.对象编号, s.对象名称, zg.岗位代号 FROM 考评对象设置 s"
                               " LEFT JOIN (SELECT MIN(岗位代号) AS 岗位代号, 职能部门代号 FROM 岗位信息new"
                               "            WHERE 部门主管 = 1 GROUP BY 职能部门代号) zg"
                               "   ON zg.职能部门代号 = s.对象编号"
                               " WHERE s.终止日期 IS NULL AND s.体系ID = ? AND s.对象名称 IS NOT NULL"
                               " ORDER BY s.ID"),
                {schemeId}};
    if (typeCode == 2) {
        // Each holder of the post gives a row of its own, and because the joins are inner, a post
        // whose 工号 is not in 员工档案 gives none.
        QString sql = QStringLiteral("SELECT g.职能部门代号, s.对象编号, e.工号, d.职能部门名称, s.对象名称, e.姓名"
                                     " FROM 考评对象设置 s"
                                     " JOIN 岗位信息new g ON g.岗位代号 = s.对象编号"
                                     " JOIN 员工档案 e ON e.工号 = g.工号"
                                     " JOIN 职能部门new d ON d.职能部门编号 = g.职能部门代号"
                                     " WHERE s.终止日期 IS NULL AND s.体系ID = ? AND s.对象名称 IS NOT NULL");
        db::Params params{schemeId};
        if (!categoryNames.isEmpty()) {
            // The scheme id is bound first and the names follow, as the placeholders stand in the
            // text.
            sql += QStringLiteral(" AND e.员工类别 IN (%1)").arg(common::Placeholders(int(categoryNames.size())));
            for (const QString &n : categoryNames)
                params.append(n);
        }
        sql += QStringLiteral(" ORDER BY s.ID, e.工号");
        return {sql, params};
    }
    // Rows without a name are kept here, unlike above, because for suppliers a missing name stands
    // for the whole category.
    return {QStringLiteral("SELECT 对象编号, 对象名称 FROM 考评对象设置 WHERE 终止日期 IS NULL AND 体系ID = ? ORDER BY ID"),
            {schemeId}};
}

void ReadSchemeEvaluees(const db::Db &db, qint64 schemeId, int typeCode, const QStringList &categoryNames,
                        const QDate &today, const std::function<void(const EvalueeText &)> &row)
{
    // Any other type code would fall through to the category statement, so it ends here with no
    // query and no callback.
    if (typeCode < 1 || typeCode > 4)
        return;
    const db::Statement st = SchemeEvalueesStatement(schemeId, typeCode, categoryNames);
    if (typeCode == 1) {
        db.read(st.sql, st.params, [&](const db::Cursor &c) {
            // The callback gets views only, so these strings must stay alive until it returns.
            const QString code = c.str(0), name = c.str(1), head = c.str(2);
            row({code, name, head});
        });
    } else if (typeCode == 2) {
        // Read by position: 职能部门代号, 对象编号, 工号, 职能部门名称, 对象名称, 姓名; the
        // joined texts are written into buffers that keep their room from row to row.
        const QLatin1Char blank(' ');
        // Both buffers are overwritten by the next row, so a callback that keeps a text has to
        // copy it.
        QString code, name;
        // Each text is appended from where the driver holds it (a NULL adds
        // nothing, as its empty text would).
        db.read(st.sql, st.params, [&](const db::Cursor &c) {
            code.resize(0);
            c.appendText(0, code);
            code.append(blank);
            // Marks where the post code lies within the joined code: in "D01 P05 1234" it starts
            // at 4 and is 3 long.
            const qsizetype postAt = code.size();
            c.appendText(1, code);
            const qsizetype postLength = code.size() - postAt;
            code.append(blank);
            c.appendText(2, code);
            name.resize(0);
            c.appendText(3, name);
            name.append(blank);
            c.appendText(4, name);
            name.append(blank);
            c.appendText(5, name);
            // The post view is taken after the last append, since an append may move the buffer
            // and leave an earlier view dangling.
            row({code, name, QStringView(code).mid(postAt, postLength)});
        });
    } else {
        // All rows are fetched before the loop, so the member queries do not run inside this one's
        // read.
        const db::Rows rows = db.query(st.sql, st.params);
        for (const db::Row &r : rows) {
            // A contract row always stands for its type's current contracts.
            if (typeCode == 4 || r.isNull(QStringLiteral("对象名称"))) {
                // For contracts the stored name is the counterparty to narrow by. A member covered
                // by two stored rows is reported twice.
                for (const Evaluee &e : CategoryMembers(db, typeCode, r.str(QStringLiteral("对象编号")),
                                                        r.value(QStringLiteral("对象名称")), today))
                    row({e.code, e.name, e.summaryPost});
            } else {
                const QString code = r.str(QStringLiteral("对象编号")), name = r.str(QStringLiteral("对象名称"));
                row({code, name, {}});
            }
        }
    }
}

QList<Evaluee> SchemeEvaluees(const db::Db &db, qint64 schemeId, int typeCode, const QStringList &categoryNames,
                              const QDate &today)
{
    QList<Evaluee> out;
    ReadSchemeEvaluees(db, schemeId, typeCode, categoryNames, today, [&](const EvalueeText &e) {
        // The copies are made inside the callback because the views do not outlast it.
        out.append({e.code.toString(), e.name.toString(), e.summaryPost.toString(), true});
    });
    return out;
}

} // namespace evaluation::rounds

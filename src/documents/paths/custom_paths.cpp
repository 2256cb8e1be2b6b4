/*
 * Stores named routing paths and their steps in two tables, the step rows pointing to their path
 * through LJID. Creating and renaming a path check the name and write it in one transaction, after
 * locking a series keyed by the owner; the functions that number steps use a series keyed by the
 * path ID instead. Deleting or moving a step reads the ordered step IDs, changes that order and
 * rewrites 序号 from it. PostAsStep reads the registers and yields a PathStep, which AppendStep or
 * ReplaceStepPost can then store.
 */
#include "custom_paths.h"

#include "common/numbering.h"

namespace documents::paths {

namespace {

// Binds an empty text as a typed NULL, so a step without a holder is stored with NULL and not with
// an empty string.
QVariant textOrNull(const QString &s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }

// `except` is the row that may keep the name: RenamePath passes the path's own ID, CreatePath
// passes 0 because its row does not exist yet. Both call this after taking the owner's lock, so
// the answer still holds when they write.
bool nameTaken(const db::Db &db, const QString &owner, const QString &name, qint64 except)
{
    return db.queryOne(QStringLiteral("SELECT ID FROM XZ自定义流转路径设置 WHERE 工号 = ? AND 路径名称 = ? AND ID <> ?"),
                       {owner, name, except})
        .has_value();
}

// Writes 序号 1…n in the given order.
void renumber(const db::Db &db, const QList<qint64> &ids)
{
    // Rows that already carry the right number are skipped. The IS NULL test is needed because in
    // SQL NULL <> 1 is not true, so an unnumbered step would otherwise stay unnumbered. Stored
    // numbers 1, 3, 4 cause two updates, to 2 and 3.
    for (int i = 0; i < ids.size(); ++i)
        db.exec(QStringLiteral("UPDATE XZ自定义流转路径详细 SET 序号 = ? WHERE ID = ? AND (序号 IS NULL OR 序号 <> ?)"),
                {i + 1, ids[i], i + 1});
}

QList<qint64> stepIds(const db::Db &db, qint64 pathId)
{
    QList<qint64> ids;
    // The ID breaks ties between equal numbers. ListSteps sorts the same way, so the order shown
    // to the user is the order that MoveStep works on.
    db.forEach(QStringLiteral("SELECT ID FROM XZ自定义流转路径详细 WHERE LJID = ? ORDER BY 序号, ID"), {pathId},
               [&](const db::Row &r) { ids << r.toLong(QStringLiteral("ID")); });
    return ids;
}

// The lock key for one path's step numbers. AppendStep, DeleteStep and MoveStep must build it
// identically, or they would no longer wait for each other.
QString pathSeries(qint64 pathId) { return QStringLiteral("XZ自定义流转路径详细|") + QString::number(pathId); }

} // namespace

QString ModeText(bool parallel) { return parallel ? QStringLiteral("平行流转") : QStringLiteral("逐级流转"); }

QList<CustomPath> ListPaths(const db::Db &db, const QString &owner, bool withPublic)
{
    QList<CustomPath> out;
    const QString sql = withPublic
                            ? QStringLiteral("SELECT ID, 工号, 路径名称, 单级 FROM XZ自定义流转路径设置 WHERE 工号 = ? OR 工号 = ? ORDER BY ID")
                            : QStringLiteral("SELECT ID, 工号, 路径名称, 单级 FROM XZ自定义流转路径设置 WHERE 工号 = ? ORDER BY ID");
    // The parameter count has to follow the SQL chosen above: two placeholders with the public
    // paths, one without.
    const db::Params params = withPublic ? db::Params{owner, kPublicOwner} : db::Params{owner};
    db.forEach(sql, params, [&](const db::Row &r) {
        out << CustomPath{r.toLong(QStringLiteral("ID")), r.str(QStringLiteral("工号")), r.str(QStringLiteral("路径名称")),
                          r.toInt(QStringLiteral("单级")) != 0};
    });
    return out;
}

QString DuplicateNameMessage(const QString &name) { return name + QStringLiteral("已经存在，请输入其他的名称"); }

PathWrite CreatePath(const db::Db &db, const QString &owner, const QString &name, bool stepByStep)
{
    PathWrite w;
    db.transaction([&] {
        // Taken before the name check; otherwise two sessions could both find the name free and
        // both insert it.
        common::LockNumberSeries(db, QStringLiteral("XZ自定义流转路径设置|") + owner);
        if (nameTaken(db, owner, name, 0)) {
            w.refusal = DuplicateNameMessage(name);
            // Leaves the lambda only: nothing has been written, `ok` stays false and the caller
            // finds the reason in `refusal`.
            return;
        }
        // 单级 is the inverse of the argument: step by step is stored as 0, parallel as 1, which
        // ListPaths reads back as `parallel`.
        w.id = db.insert(QStringLiteral("INSERT INTO XZ自定义流转路径设置 (工号, 路径名称, 单级) VALUES (?, ?, ?)"),
                         {owner, name, stepByStep ? 0 : 1});
        w.ok = true;
    });
    return w;
}

PathWrite RenamePath(const db::Db &db, qint64 id, const QString &owner, const QString &name, bool stepByStep)
{
    PathWrite w;
    w.id = id;
    db.transaction([&] {
        common::LockNumberSeries(db, QStringLiteral("XZ自定义流转路径设置|") + owner);
        if (nameTaken(db, owner, name, id)) {
            w.refusal = DuplicateNameMessage(name);
            return;
        }
        // The owner is part of the condition, so an ID that belongs to another job number changes
        // no row and gets the same refusal as a deleted path.
        if (db.exec(QStringLiteral("UPDATE XZ自定义流转路径设置 SET 路径名称 = ?, 单级 = ? WHERE ID = ? AND 工号 = ?"),
                    {name, stepByStep ? 0 : 1, id, owner}) == 0) {
            w.refusal = QStringLiteral("该流转环节设置已被删除，请刷新列表！");
            return;
        }
        w.ok = true;
    });
    return w;
}

bool DeletePath(const db::Db &db, qint64 id)
{
    bool deleted = false;
    db.transaction([&] {
        // The steps go first, so no step row is left pointing to a missing path. The result comes
        // from the second statement alone: a path without steps still counts as deleted.
        db.exec(QStringLiteral("DELETE FROM XZ自定义流转路径详细 WHERE LJID = ?"), {id});
        deleted = db.exec(QStringLiteral("DELETE FROM XZ自定义流转路径设置 WHERE ID = ?"), {id}) > 0;
    });
    return deleted;
}

QList<PathStep> ListSteps(const db::Db &db, qint64 pathId)
{
    QList<PathStep> out;
    db.forEach(QStringLiteral("SELECT ID, 序号, 部门编号, 部门名称, 岗位编号, 岗位名称, 审批人, 审批人Eng"
                              " FROM XZ自定义流转路径详细 WHERE LJID = ? ORDER BY 序号, ID"),
               {pathId}, [&](const db::Row &r) {
                   out << PathStep{r.toLong(QStringLiteral("ID")),          r.toInt(QStringLiteral("序号")),
                                   r.str(QStringLiteral("部门编号")),       r.str(QStringLiteral("部门名称")),
                                   r.str(QStringLiteral("岗位编号")),       r.str(QStringLiteral("岗位名称")),
                                   r.str(QStringLiteral("审批人")),         r.str(QStringLiteral("审批人Eng"))};
               });
    return out;
}

std::optional<PathStep> PostAsStep(const db::Db &db, const QString &postCode)
{
    // The left joins keep a post whose department or holder has no matching row, so a vacant post
    // still gives a step.
    const auto r = db.queryOne(QStringLiteral("SELECT p.岗位代号, p.岗位名称, p.职能部门代号, d.职能部门名称, e.姓名, e.英文名"
                                              " FROM 岗位信息new p"
                                              " LEFT JOIN 职能部门new d ON d.职能部门编号 = p.职能部门代号"
                                              " LEFT JOIN 员工档案 e ON e.工号 = p.工号"
                                              " WHERE p.岗位代号 = ?"),
                               {postCode});
    if (!r)
        return std::nullopt;
    // `id` and `number` keep their 0, since the step is not stored yet; AppendStep assigns both in
    // the database.
    PathStep s;
    s.postCode = r->str(QStringLiteral("岗位代号"));
    s.postName = r->str(QStringLiteral("岗位名称"));
    s.deptCode = r->str(QStringLiteral("职能部门代号"));
    s.deptName = r->str(QStringLiteral("职能部门名称"));
    s.holder = r->str(QStringLiteral("姓名"));
    s.holderEnglish = r->str(QStringLiteral("英文名"));
    return s;
}

qint64 AppendStep(const db::Db &db, qint64 pathId, const PathStep &step)
{
    qint64 id = 0;
    db.transaction([&] {
        // Looked up before a number is taken. A missing path is reported by an exception, not by a
        // returned 0.
        if (!db.queryOne(QStringLiteral("SELECT ID FROM XZ自定义流转路径设置 WHERE ID = ?"), {pathId}))
            throw std::runtime_error("该流转环节设置已被删除，请刷新列表！");
        // With steps 1, 2, 3 stored, the new one gets 4. The highest number counts, not the row
        // count, so a gap is not filled here.
        const qint64 number = common::NextInSeries(db, pathSeries(pathId),
                                                   QStringLiteral("SELECT MAX(序号) FROM XZ自定义流转路径详细 WHERE LJID = ?"), {pathId});
        id = db.insert(QStringLiteral("INSERT INTO XZ自定义流转路径详细 (LJID, 序号, 部门编号, 部门名称, 岗位编号, 岗位名称, 审批人, 审批人Eng)"
                                      " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                       {pathId, number, step.deptCode, step.deptName, step.postCode, step.postName, textOrNull(step.holder),
                        textOrNull(step.holderEnglish)});
    });
    return id;
}

bool ReplaceStepPost(const db::Db &db, qint64 stepId, const PathStep &post)
{
    // 序号 is not touched, so neither the path's lock nor a renumbering is needed.
    return db.exec(QStringLiteral("UPDATE XZ自定义流转路径详细 SET 部门编号 = ?, 部门名称 = ?, 岗位编号 = ?, 岗位名称 = ?,"
                                  " 审批人 = ?, 审批人Eng = ? WHERE ID = ?"),
                   {post.deptCode, post.deptName, post.postCode, post.postName, textOrNull(post.holder),
                    textOrNull(post.holderEnglish), stepId}) > 0;
}

void DeleteStep(const db::Db &db, qint64 pathId, qint64 stepId)
{
    db.transaction([&] {
        common::LockNumberSeries(db, pathSeries(pathId));
        // The path ID in the condition protects a step of another path. The renumbering runs even
        // if no row was deleted, and so also closes older gaps: deleting 2 of 1, 2, 3 turns 3 into
        // 2.
        db.exec(QStringLiteral("DELETE FROM XZ自定义流转路径详细 WHERE ID = ? AND LJID = ?"), {stepId, pathId});
        renumber(db, stepIds(db, pathId));
    });
}

bool MoveStep(const db::Db &db, qint64 pathId, qint64 stepId, int direction)
{
    bool moved = false;
    db.transaction([&] {
        common::LockNumberSeries(db, pathSeries(pathId));
        QList<qint64> ids = stepIds(db, pathId);
        const int at = ids.indexOf(stepId);
        // A direction of 0 counts as down. The check of `at` below is needed on its own: for a
        // missing step `at` is -1, and moving down gives `to` = 0, which looks like a valid
        // position.
        const int to = at + (direction < 0 ? -1 : 1);
        if (at < 0 || to < 0 || to >= ids.size())
            return;
        ids.swapItemsAt(at, to);
        // Until here the new order exists only in the list. With IDs 11, 12, 13, moving 13 up
        // gives 11, 13, 12, and two rows are updated.
        renumber(db, ids);
        moved = true;
    });
    return moved;
}

} // namespace documents::paths

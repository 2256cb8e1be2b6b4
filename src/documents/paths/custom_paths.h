// Custom routing paths: named sequences of routing steps (department, post,
// holder) that a user appends to a draft's path in one go. A personal path
// belongs to one job number; a public path has the owner "00000000" and is
// shared by everybody. Step numbers (序号) run 1…n within a path.
#pragma once

#include "common/db.h"

#include <QList>
#include <QString>
#include <optional>

namespace documents::paths {

inline const QString kPublicOwner = QStringLiteral("00000000");

struct CustomPath {
    qint64 id = 0;
    QString owner, name;
    bool parallel = true; // 单级 = 1: "平行流转"; 0: "逐级流转"
};

// "平行流转" or "逐级流转".
QString ModeText(bool parallel);

// The paths of `owner` and, with `withPublic`, the public ones, by key.
QList<CustomPath> ListPaths(const db::Db &db, const QString &owner, bool withPublic);

// "<name>已经存在，请输入其他的名称" when another path of the owner has the name.
QString DuplicateNameMessage(const QString &name);

struct PathWrite {
    bool ok = false;
    QString refusal; // the duplicate-name message
    qint64 id = 0;
};
// Creates a path of `owner` (an empty name is accepted). The name check and
// the insert run in one transaction under the owner's lock.
PathWrite CreatePath(const db::Db &db, const QString &owner, const QString &name, bool stepByStep);
// Renames path `id` of `owner` and sets its mode; its own name is allowed.
// A path deleted meanwhile is reported.
PathWrite RenamePath(const db::Db &db, qint64 id, const QString &owner, const QString &name, bool stepByStep);
// Deletes a path with its steps, in one transaction. False when it was gone.
bool DeletePath(const db::Db &db, qint64 id);

struct PathStep {
    qint64 id = 0;
    int number = 0; // 序号
    QString deptCode, deptName, postCode, postName, holder, holderEnglish;
};
// The steps of a path in 序号 order.
QList<PathStep> ListSteps(const db::Db &db, qint64 pathId);

// A post as a step takes it: read from the registers by its code, so names
// with blanks or "[" are kept whole. nullopt when no such post exists.
std::optional<PathStep> PostAsStep(const db::Db &db, const QString &postCode);

// Appends a step after the last one stored (序号 n + 1); returns its id.
// Fails (db::Error) when the path is gone.
qint64 AppendStep(const db::Db &db, qint64 pathId, const PathStep &step);
// Gives step `stepId` another post; its 序号 stays. False when it was gone.
bool ReplaceStepPost(const db::Db &db, qint64 stepId, const PathStep &post);
// Deletes a step and numbers the path's remaining steps 1…n, in one
// transaction (whatever another workstation left stored).
void DeleteStep(const db::Db &db, qint64 pathId, qint64 stepId);
// Moves a step one place up (-1) or down (+1) and numbers the steps 1…n, in
// one transaction. False when it cannot move (first up, last down, gone).
bool MoveStep(const db::Db &db, qint64 pathId, qint64 stepId, int direction);

} // namespace documents::paths

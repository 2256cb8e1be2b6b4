// Editing the rest of a document's route from the desk: adding a post (or
// all posts of one of the user's custom paths) as auxiliary steps at the
// user's own step or as inserted steps after it, and deleting a step the user
// added that nobody has answered. Each change runs in one transaction that
// first checks the user still holds a pending main step of the document.
#pragma once

#include "routing_engine.h"
#include "routing_grids.h"

#include <QList>
#include <QPair>
#include <QString>

namespace documents::routing {

// A post to add: department code and post code.
struct StepPost {
    QString dept;
    QString post;
};

struct AddStepsInput {
    qint64 documentId = 0;
    QList<StepPost> posts;   // one post, or the steps of a custom path
    bool auxiliary = false;  // 添加为辅审环节
    bool mustReply = false;  // 审批或需回复环节 (inserted steps)
    bool publicReview = false; // 辅审流程公开
    bool unifiedReply = false; // 辅审流程作为统一回复流程
    QString positionText;    // the position typed (multi-stage inserted steps)
    bool customPath = false; // the custom-path panel (its own messages, room for n + 1)
};

// 序号赋值: "0" for a single-stage document, else the last step number of
// the route plus one ("1" for an empty route).
QString DefaultStepPosition(const db::Db &db, qint64 documentId);

// 添加审阅环节 / 添加自定义路径. Asks the question for inserted steps; refuses
// a missing post, a position that is not a whole number in range (the
// position message) and a user without a pending main step. True when added.
bool AddSteps(const db::Db &db, const Approver &user, const AddStepsInput &in);

// 删除审阅环节 on the selected grid row: only a step the user added and
// nobody answered, after the question; deleted from the table the row came
// from. True when deleted.
bool DeleteStep(const db::Db &db, const Approver &user, qint64 documentId, const RouteStepRow &row);

// The user's own custom paths (名称, ID), for the path list.
QList<QPair<QString, qint64>> OwnCustomPaths(const db::Db &db, const QString &jobNo);
// The steps of a custom path, in 序号 order.
QList<StepPost> CustomPathSteps(const db::Db &db, qint64 pathId);

// 添加自定义路径: "请确定自定义流程" without a path, "你没有设置具体的流转环节"
// for a path without steps; otherwise AddSteps with the path's posts.
bool InsertCustomPath(const db::Db &db, const Approver &user, AddStepsInput in, qint64 pathId);

} // namespace documents::routing

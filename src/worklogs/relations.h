// The viewing relationships of work logs: for a viewer (a post with its
// holder's job number) the posts whose logs the viewer may read. A viewer's
// rows are replaced as a whole in one transaction; every value is bound.
#pragma once

#include "common/db.h"
#include "worklogs/worklog_lists.h"

#include <QList>
#include <QString>

namespace worklogs {

// One active post of an active department offered in the trees: its code,
// name and holder (job number and name, "" for a vacant post). Posts whose
// department category or post category is missing are not offered.
struct RelationPost {
    QString code;
    QString name;
    QString jobNo;
    QString holder;
    // 岗位名称 + " [" + 工号 + "] " + 姓名
    QString text() const;
};
QList<RelationPost> RelationPosts(const db::Db &db, const QString &deptCode);
ListStatement RelationPostsStatement(const QString &deptCode);

struct Viewer {
    QString postCode;
    QString jobNo;
};

// The viewer's stored relationships whose viewed post, its department and the
// viewed employee still exist: department name, post name, name.
struct ViewedRow {
    QString deptName, postName, name;
};
QList<ViewedRow> ViewedPosts(const db::Db &db, const Viewer &viewer);
ListStatement ViewedPostsStatement(const Viewer &viewer);

inline const char *NoViewerText = "请先在“查阅人选择”中点击一个岗位，再保存被查阅人！";

// Replaces the viewer's rows by the viewed (post code, job number) pairs, each
// pair once; a vacant post's job number is stored as "" (never NULL), and is
// read back so. False (nothing written) when no viewer post is given.
bool SaveRelations(const db::Db &db, const Viewer &viewer, const QList<Viewer> &viewed);

} // namespace worklogs

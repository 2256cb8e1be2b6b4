// The background every routing benchmark stands on: one department with 30
// posts and `docs` sent, finished documents, each with 10 answered routing
// rows and 3 path rows spread over the posts. Each post is held by one
// person (job number 3000 + the post's number), who answered its rows.
#pragma once

#include "common/db.h"

#include <QDateTime>
#include <QString>

// A bound time stamp as each engine compares it with a timestamp column.
inline QString TimestampParam(const db::Db &db)
{
    return db.engine() == db::Engine::PostgreSQL ? QStringLiteral("CAST(? AS TIMESTAMP)") : QStringLiteral("?");
}

// `titleSql` is the SQL of a document's title over its serial n (a constant
// of the benchmark, never outside text).
inline void FillRoutedDocuments(const db::Db &db, int docs, const QString &titleSql, const QString &drafter,
                                const QDateTime &sent)
{
    db.exec(QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('1001', '办公室')"));
    for (int i = 0; i < 30; ++i)
        db.exec(QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号) VALUES (?, ?, '1001')"),
                {QStringLiteral("P%1").arg(i), QStringLiteral("岗%1").arg(i)});
    const QString ts = TimestampParam(db);
    db.transaction([&] {
        db.exec(QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < ?) "
                               "INSERT INTO XZ文件记录 (编号, 文件类型, 文件标题, 模板类型, 流转类型, 审批文件, 部门, 岗位, 拟稿人, 是否发送, 发送日期, 是否结束)"
                               " SELECT 'B' || n, 'XZ01', ") + titleSql
                    + QStringLiteral(", 'HTML', '多级', 1, '1001', 'P0', ?, 1, ") + ts + QStringLiteral(", 1 FROM s"),
                {docs, drafter, sent});
        db.exec(QStringLiteral("WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 10) "
                               "INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 是否主送, 送达时间, 回复日期, 查阅人, 是否同意, 回复内容)"
                               " SELECT d.UniqueID, '1001', 'P' || ((d.UniqueID + k.n) % 30), k.n, 1, ") + ts + QStringLiteral(", ") + ts
                    + QStringLiteral(", CAST(3000 + (d.UniqueID + k.n) % 30 AS VARCHAR(20)), 1, '同意' FROM XZ文件记录 d CROSS JOIN k"),
                {sent, sent});
        db.exec(QStringLiteral("WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 3) "
                               "INSERT INTO XZ文件流转路径 (文件ID, 部门, 岗位, 顺序, 是否主送)"
                               " SELECT d.UniqueID, '1001', 'P' || ((d.UniqueID + k.n) % 30), k.n, 1 FROM XZ文件记录 d CROSS JOIN k"));
    });
}

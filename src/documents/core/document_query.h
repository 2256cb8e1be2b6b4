// The document query of the desk: the scope and the structured condition that
// the query panel hands the query (查询文件列表). The condition never carries
// SQL text typed by the user: sql() gives predicates with placeholders and the
// values to bind, in order.
#pragma once

#include "common/db.h"
#include "common/searchtext.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <optional>

namespace documents {

enum class QueryScope { Desk, Outbox, Cabinet, Drafts };

// "桌面", "发件箱", "文件柜", "草稿箱" (the scope words of the query).
QString queryScopeWord(QueryScope scope);
std::optional<QueryScope> queryScopeFromWord(const QString &word);
// Option1 index 0..3 (办公桌, 发件箱, 文件柜, 草稿箱).
std::optional<QueryScope> queryScopeFromOption(int index);

struct DocumentQueryCondition {
    std::optional<QString> titleContains;      // 文件标题 contains
    std::optional<QString> department;         // XZ文件记录.部门 equals (code)
    std::optional<QString> senderNameContains; // drafter whose 姓名 contains
    std::optional<QDate> sentFrom, sentTo;     // 发送日期 within these days (both included)
    std::optional<QString> fileKind;           // XZ文件记录.文件类型 equals (code)
    std::optional<QString> numberContains;     // 编号 contains
    std::optional<bool> ended;                 // true: 是否结束 non-zero; false: zero or NULL

    bool isEmpty() const;
    // A typed text holds a NUL: the query finds nothing.
    bool findsNothing() const { return common::AnyHasNul(titleContains, department, senderNameContains, fileKind, numberContains); }

    struct Sql {
        QString text;        // predicates joined by " AND " ("" when empty)
        QVariantList values; // bound in order of the placeholders
    };
    // Text fragments are matched literally: '%', '_' and '\' typed by the
    // user are escaped for LIKE.
    Sql sql(db::Engine engine) const;
};

// Escapes LIKE wildcards of a typed text and wraps it in '%…%' (use with
// "LIKE ? ESCAPE '\'").
QString likeContains(const QString &text);

} // namespace documents

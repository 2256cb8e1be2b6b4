// Server time and the small shared lookups: delegation, department category
// and the session's special-audit flag. All read through the shared
// connection and write nothing.
#pragma once

#include "db.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The server's present date (time of day midnight). On failure shows
// "错误号：…\n错误描述：…" titled "提示" (a lost connection or a lock wait:
// its sentence alone) and returns an invalid date: the caller stops there.
[[nodiscard]] QDate GetServerDate();
// The server's present date and time to the second. On failure shows
// "number description" titled with the program's name (a lost connection or
// a lock wait: its sentence alone) and returns an invalid date-time: the
// caller stops there, and never goes on with an empty time. Code that runs
// inside a transaction, or whose failures a caller boxes, reads
// common::ServerDateTime instead, which throws.
[[nodiscard]] QDateTime GetServerDateTime();

// The posts whose authority of `kind` (权限委托设置.委托类型) is delegated,
// at the server's present moment (start inclusive, end exclusive), to one of
// the posts of `postList`. Post lists are written 'A','B' (quoted codes
// joined by commas), in and out; "" when there is none. The codes are bound,
// never spliced into the statement. Database errors are thrown (db::Error).
QString GetDelegatingPosts(const QString &kind, const QString &postList);

// 职能部门new.职能部门类别代号 of a department; "" when no department has that
// code or its category is NULL. Database errors are thrown.
QString GetDeptCategory(const QString &deptCode);

// Sets SpecialAuditFlag (session.h): whether the session department and post
// (SessionDeptNo, SessionPostNo) hold the special-audit right "Tavrin" in
// 专项审核权限表; the post must match (a row with NULL post does not).
// Database errors are thrown and leave the flag as it was.
void LoadSpecialAuditFlag();

namespace common {

// The delegation kinds in use (权限委托设置.委托类型).
namespace delegation {
inline const QString Documents = QStringLiteral("Tavrin");
inline const QString ExpenseApproval = QStringLiteral("报销单审批");
inline const QString BudgetAdjustment = QStringLiteral("预算调整审批");
inline const QString WorksProject = QStringLiteral("工程立项审批");
} // namespace delegation

// The server's present moment to the second; throws db::Error.
QDateTime ServerDateTime(const db::Db &db);

// The delegating posts as GetDelegatingPosts, at a given moment.
QStringList DelegatingPostsAt(const db::Db &db, const QString &kind, const QStringList &posts,
                              const QDateTime &moment);

// Post lists in their text form 'A','B': the codes in order. Quotes inside a
// code are doubled (O''Brien); an N prefix and blanks around the items are
// accepted; an unquoted item is taken trimmed; empty items are dropped.
QStringList ParsePostList(const QString &postList);
// The codes as a post list ('A','B'); "" for none.
QString FormatPostList(const QStringList &codes);
// "?,?,…" with n placeholders, for IN lists of bound values (n >= 1).
QString Placeholders(int n);

// Whether a department holds a special-audit right of `kind` in 专项审核权限表:
// with `postCode`, only a row of exactly that post counts; without it, any
// row of the department (whatever its post) counts.
bool HoldsSpecialAuditRight(const db::Db &db, const QString &kind, const QString &deptCode,
                            const std::optional<QString> &postCode = std::nullopt);

} // namespace common

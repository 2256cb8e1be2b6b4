// The statements of the desk's lists and the filling of their records. Every
// loader reads its whole result into a fresh list and hands it back: the
// caller replaces its array only when the load succeeded, so a failed load
// leaves the shown list untouched. Posts and job numbers are bound; an empty
// post list matches no routing row (the outbox, drafts and query still show
// what the user drafted or decided). Orders come only from the order tables
// (desk_order.h).
#pragma once

#include "documents/core/approver_posts.h"
#include "documents/core/desk_record.h"
#include "documents/core/document_query.h"

#include "common/db.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace documents::desk {

// Whom the lists are for.
struct DeskScope {
    QStringList posts;  // approver posts: held posts, then the delegated ones
    QString employeeNo; // the user's job number
};

// The approver posts of a user (the one rule of src/documents/core).
using documents::ApproverPosts;

// The text form 'A','B' of the approver post list.
QString PostListText(const QStringList &posts);

// A list's statement with its bound values: the loaders below run these
// (and the benchmarks run them raw, beside the loaders).
struct ListStatement {
    QString sql;
    QVariantList values;
};
ListStatement DeskListsStatement(const DeskScope &scope, const QDate &today, const QString &order = {});
ListStatement OutboxStatement(db::Engine engine, const DeskScope &scope, const QString &order = {});
// The pending main steps of the user's in-flow documents.
ListStatement OutboxStepsStatement(const DeskScope &scope);
// `documentId` > 0: that document's rows alone, in the same order.
ListStatement ReviewedStatement(db::Engine engine, const DeskScope &scope, const QDate &today,
                                std::optional<int> days, const QString &order = {}, qint64 documentId = 0);
ListStatement QueryStatement(db::Engine engine, QueryScope queryScope, const DeskScope &scope,
                             const DocumentQueryCondition &condition);
ListStatement LookBackStatement(const DeskScope &scope, const QString &order = {});
ListStatement DraftsStatement(const DeskScope &scope);

// The four desk lists (one statement over the user's routing rows).
struct DeskLists {
    DeskFileList notices, announcements, approvals, circulation;
};
DeskLists LoadDeskLists(const db::Db &db, const DeskScope &scope, const QDate &today,
                        const QString &order = {});

// The notice (announcements = false) or announcement list alone.
DeskFileList LoadNoticeList(const db::Db &db, const DeskScope &scope, const QDate &today, bool announcements);

// The three outbox lists and the number of finished documents not yet opened.
struct OutboxLists {
    DeskFileList finished, inFlow, sent;
    int unreadFinished = 0;
};
OutboxLists LoadOutbox(const db::Db &db, const DeskScope &scope, const QString &order = {});

// The reviewed list: documents answered by one of the user's posts (within
// `days` days before `today` when given).
// `documentId` > 0: that document's rows alone.
DeskFileList LoadReviewed(const db::Db &db, const DeskScope &scope, const QDate &today,
                          std::optional<int> days, const QString &order = {}, qint64 documentId = 0);
// Whether `a` comes before `b` in the reviewed list's own order (the order
// of LoadReviewed without an order of the user's).
bool ReviewedBefore(const DeskFileRecord &a, const DeskFileRecord &b);
// Brings a reviewed list in its own order up to date with one document's
// rows read anew (LoadReviewed with `documentId`): its old rows go, the new
// ones take their places in the order. False, with the list left in any
// state, when the list is not in that order or a row is another document's:
// the list is then to be read whole.
bool MergeReviewed(DeskFileList &list, qint64 documentId, const DeskFileList &rows);
// Routing rows whose drafter asks the user to look back.
DeskFileList LoadLookBack(const db::Db &db, const DeskScope &scope, const QString &order = {});
// Unsent drafts of the user's posts or by the user, oldest first.
DeskFileList LoadDrafts(const db::Db &db, const DeskScope &scope);

// The document query of one scope with its condition. Its records leave
// FJSL at 0: a query may list the whole cabinet, and the window learns the
// attachments of the rows it shows (AttachedDocuments).
DeskFileList QueryDocuments(const db::Db &db, QueryScope queryScope, const DeskScope &scope,
                            const DocumentQueryCondition &condition);

// Which of the documents `ids` have attachments (none for an empty list).
ListStatement AttachedDocumentsStatement(const QList<qint32> &ids);
QSet<qint32> AttachedDocuments(const db::Db &db, const QList<qint32> &ids);

// "yyyy-MM-dd HH:mm:ss" of a date column, "" for NULL.
QString dateTimeText(const db::Row &row, const QString &column);

} // namespace documents::desk

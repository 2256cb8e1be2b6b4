// Opening documents from the outbox's all-files list, the reviewed list, the
// query list and the look-back list into the desk's read-only view, and the
// rules that decide which of its two links (文件撤回, 重新审阅) a document
// gets. The rules are plain functions over a list entry so that tests and
// the result-change panel ask them without a window.
#pragma once

#include "routing_engine.h"

#include "documents/core/desk_actions.h"

namespace documents::routing {

// The kind caption of the read-only view (Label1 144).
QString ReadOnlyKindCaption(const DeskFileRecord &entry, bool lookBack);

// Where a document is opened from.
enum class OpenSource { AllFiles, Reviewed, QueryOutbox, QueryCabinet, LookBack };

// The links a document opened from `source` gets (entry at `position` of its
// list). `restricted` is the '文件撤回' setting.
ReadOnlyLinks OfferedLinks(const db::Db &db, OpenSource source, const DeskFileRecord &entry, int position,
                           bool restricted);

// The link columns of a list: what a click on a column does.
enum class ListLink { None, Open, Forward, RelatedDraft, Redraft, SendDraft, DeleteDraft };
ListLink LinkOfColumn(DeskGrid grid, std::optional<QueryScope> scope, int col);

// Records the drafter's first look (查阅日期, only when still empty) and a
// look-back (回看日期 of the routing row), at the server's time.
void RecordDrafterLook(const db::Db &db, qint64 documentId);
void RecordLookBack(const db::Db &db, qint64 routingRowId);

// 相关关联文件显示: the related document's header columns (a document
// without routing rows is shown as well); nullopt when it does not exist.
std::optional<DeskFileRecord> ReadRelatedDocument(const db::Db &db, qint64 documentId);

// The user's answered routing row of a document for the result-change
// panel: the latest answered row of the user's posts, main steps first.
struct AnsweredRow {
    qint64 id = 0;
    qint64 documentId = 0;
    int step = 0;
    QString opinion;
    QString flowKind; // 流转类型 of the document
    bool opinionRequired = false; // the document asks an opinion for "已阅" (审批文件)
};
std::optional<AnsweredRow> UserAnsweredRow(const db::Db &db, qint64 documentId, const QStringList &posts);

} // namespace documents::routing

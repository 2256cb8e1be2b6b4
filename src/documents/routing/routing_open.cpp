/*
 * Settles what a desk list offers for a document: the caption of the read-only view, the
 * withdrawal and re-review links, and the action behind a clicked column. The link rules work on
 * the list's record and query the database only where the record cannot answer. The remaining
 * functions stamp look dates on the document or routing row and read back a related document or
 * the user's own answered row, giving nullopt when there is none.
 */
#include "routing_open.h"

#include "common/lookups.h"
#include "common/numbering.h"

namespace documents::routing {

// The first flag set wins, in the order notice, announcement, approval; a record with none of them
// is a circulated document.
QString ReadOnlyKindCaption(const DeskFileRecord &e, bool lookBack)
{
    const QString kind = e.是否通知   ? QStringLiteral("通知")
                         : e.是否公告 ? QStringLiteral("公告")
                         : e.审批文件 ? QStringLiteral("审批文件")
                                      : QStringLiteral("传阅文件");
    return lookBack ? kind + QStringLiteral(" (回看文件)") : kind;
}

namespace {

// The re-review link: never for notices and announcements; a single-stage
// document in flow always, an ended one never; a multi-stage document when
// the user may still take the opinion back.
void offerReReview(const db::Db &db, ReadOnlyLinks &links, const QString &source, const DeskFileRecord &e, int position)
{
    if (e.是否通知 || e.是否公告)
        return;
    // Tags read source|auxiliary number|document id|list position, for instance "已审阅文件信息|0|57|3"
    // for document 57 at position 3. Whatever takes a tag apart depends on this order.
    const QString tail = QString::number(e.UniqueID) + QLatin1Char('|') + QString::number(position);
    // Single-stage documents need no query: the ended flag alone decides, and 0 fills the
    // auxiliary slot of the tag.
    if (e.流转类型.trimmed() == QStringLiteral("单级")) {
        if (e.是否结束)
            return;
        links.reReviewShown = true;
        links.reReviewTag = source + QStringLiteral("|0|") + tail;
        return;
    }
    if (CanReReview(db, e.顺序, e.UniqueID, e.附加顺序)) {
        links.reReviewShown = true;
        links.reReviewTag = source + QLatin1Char('|') + QString::number(e.附加顺序) + QLatin1Char('|') + tail;
    }
}

// The withdrawal link of the outbox (the all-files list and the query
// list's outbox scope): a document in flow; with the restriction set, only
// while no step has answered.
bool withdrawable(const db::Db &db, const DeskFileRecord &e, bool restricted)
{
    // The order of the tests saves work: HasAnswers runs its check only for a document still in
    // flow while the restriction is set.
    return !e.是否结束 && !e.撤销 && (!restricted || !HasAnswers(db, e.UniqueID));
}

} // namespace

// Links not set here keep the defaults of ReadOnlyLinks, and a document opened from the look-back
// list is offered neither link.
ReadOnlyLinks OfferedLinks(const db::Db &db, OpenSource source, const DeskFileRecord &e, int position, bool restricted)
{
    ReadOnlyLinks links;
    switch (source) {
    case OpenSource::AllFiles:
        links.withdrawShown = withdrawable(db, e, restricted);
        break;
    case OpenSource::Reviewed:
        offerReReview(db, links, QStringLiteral("已审阅文件信息"), e, position);
        break;
    case OpenSource::QueryOutbox:
        // The tag is set whether or not the link is shown, so withdrawShown is the value to test.
        links.withdrawTag = QStringLiteral("查询");
        links.withdrawShown = withdrawable(db, e, restricted); // the outbox's rule
        break;
    case OpenSource::QueryCabinet:
        offerReReview(db, links, QStringLiteral("文件查询信息"), e, position);
        break;
    case OpenSource::LookBack:
        break;
    }
    return links;
}

ListLink LinkOfColumn(DeskGrid grid, std::optional<QueryScope> scope, int col)
{
    switch (grid) {
    case DeskGrid::SentFiles:
        switch (col) {
        case 7: return ListLink::Open;
        case 8: return ListLink::Forward;
        case 9: return ListLink::RelatedDraft;
        case 10: return ListLink::Redraft;
        default: return ListLink::None;
        }
    case DeskGrid::ReviewedFiles:
    case DeskGrid::LookBackFiles:
        switch (col) {
        case 8: return ListLink::Open;
        case 9: return ListLink::Forward;
        case 10: return ListLink::RelatedDraft;
        default: return ListLink::None;
        }
    case DeskGrid::DraftFiles:
        switch (col) {
        case 7: return ListLink::Open;
        case 8: return ListLink::SendDraft;
        case 9: return ListLink::DeleteDraft;
        default: return ListLink::None;
        }
    case DeskGrid::QueryFiles:
        // The query grid changes its columns with the scope, so without a scope no column can be
        // given a meaning.
        if (!scope)
            return ListLink::None;
        switch (*scope) {
        case QueryScope::Desk: return col == 10 ? ListLink::Open : ListLink::None;
        // Column 8 here becomes 7 there and opens the document; column 11 becomes 10, the redraft.
        // The call goes one level deep, since the grid passed on is not QueryFiles.
        case QueryScope::Outbox:
            // The all-files columns, one further right.
            return LinkOfColumn(DeskGrid::SentFiles, std::nullopt, col - 1);
        case QueryScope::Cabinet:
            return col == 11 ? ListLink::Open : col == 12 ? ListLink::RelatedDraft : ListLink::None;
        case QueryScope::Drafts: return LinkOfColumn(DeskGrid::DraftFiles, std::nullopt, col);
        }
    }
    return ListLink::None;
}

void RecordDrafterLook(const db::Db &db, qint64 documentId)
{
    // The IS NULL test keeps the first look: later calls match no row and leave the date alone.
    db.exec(QStringLiteral("UPDATE XZ文件记录 SET 查阅日期 = ? WHERE UniqueID = ? AND 查阅日期 IS NULL"),
            {common::ServerDateTime(db), documentId});
}

void RecordLookBack(const db::Db &db, qint64 routingRowId)
{
    // Unlike the drafter's look, this overwrites an earlier date, so the row holds the latest look
    // back.
    db.exec(QStringLiteral("UPDATE XZ文件流转情况 SET 回看日期 = ? WHERE UniqueID = ?"), {common::ServerDateTime(db), routingRowId});
}

// Fills just the columns selected here. The flags that OfferedLinks goes by, such as 是否结束 and 撤销,
// are not read, so the result is no basis for offering links.
std::optional<DeskFileRecord> ReadRelatedDocument(const db::Db &db, qint64 documentId)
{
    const auto r = db.queryOne(QStringLiteral("SELECT UniqueID, 编号, 关联文件ID, 文件标题, 发送日期, 紧急程度, 流转类型, 模板类型"
                                              " FROM XZ文件记录 WHERE UniqueID = ?"),
                               {documentId});
    if (!r)
        return std::nullopt;
    DeskFileRecord d;
    d.UniqueID = qint32(r->toLong(QStringLiteral("UniqueID")));
    d.编号 = r->str(QStringLiteral("编号"));
    d.关联文件ID = r->str(QStringLiteral("关联文件ID")).trimmed();
    // A stored "0" means no related document and becomes an empty string, so callers have one case
    // to test.
    if (d.关联文件ID == QStringLiteral("0"))
        d.关联文件ID.clear();
    d.文件标题 = r->str(QStringLiteral("文件标题"));
    const QVariant sent = r->value(QStringLiteral("发送日期"));
    d.发送日期 = sent.isNull() ? QString() : sent.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    d.紧急程度 = r->str(QStringLiteral("紧急程度"));
    d.流转类型 = r->str(QStringLiteral("流转类型"));
    // A null template type is read as RTF.
    d.模板类型 = r->isNull(QStringLiteral("模板类型")) ? QStringLiteral("RTF") : r->str(QStringLiteral("模板类型"));
    return d;
}

std::optional<AnsweredRow> UserAnsweredRow(const db::Db &db, qint64 documentId, const QStringList &posts)
{
    // Without posts the IN list below would have no values, and no row could belong to the user
    // anyway.
    if (posts.isEmpty())
        return std::nullopt;
    // Parameters bind by position: the document id first, then one value for each placeholder
    // generated from the size of posts.
    db::Params params{documentId};
    for (const QString &p : posts)
        params << p;
    // A main row (null counted as 0) goes before auxiliary ones, even when an auxiliary answer is
    // newer. Among equal numbers the latest reply wins, and the higher UniqueID settles a tie.
    const auto r = db.queryOne(QStringLiteral("SELECT f.UniqueID, f.顺序, f.回复内容, f.是否主送, d.流转类型, d.审批文件"
                                              " FROM XZ文件流转情况 f JOIN XZ文件记录 d ON d.UniqueID = f.文件ID"
                                              " WHERE f.文件ID = ? AND f.回复日期 IS NOT NULL AND f.岗位 IN (%1)"
                                              " ORDER BY COALESCE(f.附加顺序, 0), f.回复日期 DESC, f.UniqueID DESC LIMIT 1")
                                   .arg(common::Placeholders(int(posts.size()))),
                               params);
    if (!r)
        return std::nullopt;
    AnsweredRow a;
    a.id = r->toLong(QStringLiteral("UniqueID"));
    a.documentId = documentId;
    a.step = r->toInt(QStringLiteral("顺序"));
    a.opinion = r->str(QStringLiteral("回复内容"));
    a.flowKind = r->str(QStringLiteral("流转类型")).trimmed();
    // Both must hold: a main recipient of a document that is not for approval, or an auxiliary
    // reader of one that is, may leave the opinion empty.
    a.opinionRequired = r->toInt(QStringLiteral("是否主送")) != 0 && r->toInt(QStringLiteral("审批文件")) != 0;
    return a;
}

} // namespace documents::routing

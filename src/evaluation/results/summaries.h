// Evaluees' self-summaries: the sheets whose summary post is the session
// post and that have an item taking a summary, awaiting or submitted; a
// sheet's summary items; saving them (all or nothing, only while the sheet
// is not submitted; blanks-only texts stored as NULL); and submitting a
// sheet (the completeness check and the stamp with the server's present
// moment in one transaction, only once).
#pragma once

#include "results_common.h"

namespace evaluation::results {

struct SummarySheet {
    qint64 id = 0;
    QString number;     // 考评表编号
    QString scheme;     // 体系名称
    QString round;      // 考评表名称
    QDateTime start, end;
    QString object;     // 考评对象
    QDateTime submitted;
    // "start - end", dates in the short date form.
    QString period() const;
};
// Awaiting (submitted = false) or submitted sheets of a summary post, in
// 考评表ID order.
QList<SummarySheet> SummarySheets(const db::Db &db, const QString &post, bool submitted);
// The statement SummarySheets runs.
db::Statement SummarySheetsStatement(const QString &post, bool submitted);

struct SummaryItem {
    qint64 id = 0;
    QString name;
    QString text; // "" for NULL
};
QList<SummaryItem> SheetSummaryItems(const db::Db &db, qint64 sheet);

inline const QString SheetSubmittedText = QStringLiteral("该考评表的小结已提交，不能再修改");
inline const QString MissingSummaryText = QStringLiteral("还有项目的小结没有输入，请输入");

// Writes the texts (item id → text). Throws db::Error on a database failure
// and std::runtime_error (SheetSubmittedText) when an item is not a summary
// item of a sheet still awaiting submission; nothing is written then.
void SaveSummaries(const db::Db &db, const QList<std::pair<qint64, QString>> &texts);

enum class SubmitOutcome { Submitted, Missing, AlreadySubmitted };
// Stamps 考评小结提交日期 with the server's present moment when every
// summary item of the sheet has a summary.
SubmitOutcome SubmitSheet(const db::Db &db, qint64 sheet);

} // namespace evaluation::results

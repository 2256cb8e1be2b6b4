/*
 * Lists the sheets whose summaries a post writes, reads and saves the item texts, and submits a
 * sheet. The state they share is 考评小结提交日期: NULL means awaiting, a date means submitted and closed
 * to changes. Both writers test it inside their own UPDATE and judge by the number of rows
 * changed. SubmitSheet checks the stored texts, so edits must go through SaveSummaries first.
 */
#include "summaries.h"

#include "common/dialect.h"

#include <stdexcept>

namespace evaluation::results {

QString SummarySheet::period() const { return ShortDate(start) + QStringLiteral(" - ") + ShortDate(end); }

// Only the fixed word "NOT " is spliced into the text; the post is bound. EXISTS instead of a join
// keeps a sheet with three summary items to one row.
db::Statement SummarySheetsStatement(const QString &post, bool submitted)
{
    return {QStringLiteral("SELECT i.考评表ID, i.考评表名称, k.体系名称, i.考评起始日期, i.考评终止日期,"
                           " i.考评小结提交日期, i.考评表编号, i.考评对象"
                           " FROM 考评表索引 i INNER JOIN 考评体系标识 k ON i.标识ID = k.标识ID"
                           " WHERE i.考评小结岗位 = ? AND i.考评小结提交日期 IS %1NULL"
                           " AND EXISTS (SELECT 1 FROM 考评表 t WHERE t.考评表索引ID = i.考评表ID AND t.有小结 = 1)"
                           " ORDER BY i.考评表ID")
                .arg(submitted ? QStringLiteral("NOT ") : QString()),
            {post}};
}

QList<SummarySheet> SummarySheets(const db::Db &db, const QString &post, bool submitted)
{
    QList<SummarySheet> out;
    const db::Statement st = SummarySheetsStatement(post, submitted);
    db.forEach(st.sql, st.params, [&](const db::Row &r) {
        SummarySheet s;
        s.id = r.toLong(QStringLiteral("考评表ID"));
        s.number = r.str(QStringLiteral("考评表编号"));
        s.scheme = r.str(QStringLiteral("体系名称"));
        s.round = r.str(QStringLiteral("考评表名称"));
        s.start = r.dateTime(QStringLiteral("考评起始日期"));
        s.end = r.dateTime(QStringLiteral("考评终止日期"));
        s.object = r.str(QStringLiteral("考评对象"));
        s.submitted = r.dateTime(QStringLiteral("考评小结提交日期"));
        out.append(s);
    });
    return out;
}

QList<SummaryItem> SheetSummaryItems(const db::Db &db, qint64 sheet)
{
    QList<SummaryItem> out;
    db.forEach(QStringLiteral("SELECT ID, 项目名称, 小结 FROM 考评表 WHERE 有小结 = 1 AND 考评表索引ID = ? ORDER BY ID"), {sheet},
               [&](const db::Row &r) {
                   out.append({r.toLong(QStringLiteral("ID")), r.str(QStringLiteral("项目名称")), r.str(QStringLiteral("小结"))});
               });
    return out;
}

// The texts are written one by one within a single transaction. An id listed twice keeps its later
// text.
void SaveSummaries(const db::Db &db, const QList<std::pair<qint64, QString>> &texts)
{
    db.transaction([&] {
        for (const auto &[id, text] : texts) {
            // A typed null QString is bound as NULL. Other text is stored as typed, with its outer
            // blanks.
            const QVariant value = text.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
            const int changed = db.exec(QStringLiteral("UPDATE 考评表 SET 小结 = ? WHERE ID = ? AND 有小结 = 1 AND 考评表索引ID IN"
                                                       " (SELECT 考评表ID FROM 考评表索引 WHERE 考评小结提交日期 IS NULL)"),
                                        {value, id});
            // No row changes when the item takes no summary or its sheet was submitted in the
            // meantime. The exception leaves the transaction, so texts written earlier in the loop
            // are not kept either.
            if (changed != 1)
                throw std::runtime_error(SheetSubmittedText.toStdString());
        }
    });
}

// The outcome is set inside the lambda and returned after the transaction ends. A sheet without
// summary items has nothing missing and is stamped.
SubmitOutcome SubmitSheet(const db::Db &db, qint64 sheet)
{
    SubmitOutcome outcome = SubmitOutcome::Submitted;
    db.transaction([&] {
        const int missing = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 考评表 WHERE 有小结 = 1 AND 考评表索引ID = ?"
                                                     " AND (小结 IS NULL OR TRIM(小结) = '')"),
                                      {sheet})
                                .toInt();
        // Returning here leaves only the lambda, before the stamp is written.
        if (missing > 0) {
            outcome = SubmitOutcome::Missing;
            return;
        }
        const int changed = db.exec(QStringLiteral("UPDATE 考评表索引 SET 考评小结提交日期 = %1"
                                                   " WHERE 考评表ID = ? AND 考评小结提交日期 IS NULL")
                                        .arg(db::sql::serverNow(db.engine())),
                                    {sheet});
        // The IS NULL condition lets just one of two submissions stamp the sheet; the other
        // changes no row. An unknown sheet id also ends here.
        if (changed != 1)
            outcome = SubmitOutcome::AlreadySubmitted;
    });
    return outcome;
}

} // namespace evaluation::results

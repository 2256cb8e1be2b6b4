/*
 * Reads what the single-result window shows, from the scheme down to one sheet's figures. A
 * scheme's id leads to its rounds, a round's date and name to its published sheets, and a sheet's
 * id to its items and result fields. The functions keep no state between calls; each takes the key
 * an earlier one returned.
 */
#include "single_result.h"

#include "common/dialect.h"
#include "platform/vb.h"

namespace evaluation::results {

// serverToday yields SQL text, so it is spliced in through arg, which fills both %1 marks, and not
// bound as a parameter. A date equal to today counts for the start but not for the end.
QList<SchemeEntry> SchemesInForce(const db::Db &db)
{
    const QString today = db::sql::serverToday(db.engine());
    return ToSchemeEntries(db.query(QStringLiteral("SELECT 标识ID, 体系编号, 体系名称 FROM 考评体系标识"
                                                   " WHERE 启用日期 <= %1 AND (终止日期 IS NULL OR 终止日期 > %1)"
                                                   " ORDER BY 标识ID")
                                        .arg(today)));
}

QString DatedRound::entryText() const { return ShortDate(date) + QStringLiteral(" [") + name + QLatin1Char(']'); }

// DISTINCT folds a round's many sheets into one entry, and COALESCE makes a NULL name and an empty
// one the same round.
QList<DatedRound> DatedRounds(const db::Db &db, qint64 scheme)
{
    QList<DatedRound> out;
    db.forEach(QStringLiteral("SELECT DISTINCT 考评日期, COALESCE(考评表名称, '') AS 名称 FROM 考评表索引 WHERE 标识ID = ?"
                              " ORDER BY 考评日期 NULLS FIRST, 名称"),
               {scheme}, [&](const db::Row &r) {
                   out.append({r.dateTime(QStringLiteral("考评日期")), r.str(QStringLiteral("名称"))});
               });
    return out;
}

QList<SheetEntry> PublishedSheets(const db::Db &db, qint64 scheme, const DatedRound &round)
{
    QString sql = QStringLiteral("SELECT 考评表ID, 考评对象, 考评对象编号, 考评起始日期, 考评终止日期 FROM 考评表索引"
                                 " WHERE 标识ID = ? AND 考评日期 = ? AND 考评结束 = 1");
    db::Params params{scheme, round.date};
    // An empty name stands for NULL as well as '' after DatedRounds, and "= ?" would never match
    // NULL, so both are asked for by name. Otherwise the name is appended as the third parameter,
    // in the order of the question marks.
    if (round.name.isEmpty()) {
        sql += QStringLiteral(" AND (考评表名称 IS NULL OR 考评表名称 = '')");
    } else {
        sql += QStringLiteral(" AND 考评表名称 = ?");
        params << round.name;
    }
    QList<SheetEntry> out;
    db.forEach(sql + QStringLiteral(" ORDER BY 考评表ID"), params, [&](const db::Row &r) {
        out.append({r.toLong(QStringLiteral("考评表ID")), r.str(QStringLiteral("考评对象")), r.str(QStringLiteral("考评对象编号")),
                    true, r.dateTime(QStringLiteral("考评起始日期")), r.dateTime(QStringLiteral("考评终止日期"))});
    });
    return out;
}

QList<ResultItem> ResultItems(const db::Db &db, qint64 sheet)
{
    QList<ResultItem> out;
    db.forEach(QStringLiteral("SELECT 项目名称, 标准描述, 分值, 权重 FROM 考评表 WHERE 考评表索引ID = ? ORDER BY ID"), {sheet},
               [&](const db::Row &r) {
                   ResultItem i;
                   i.name = r.str(QStringLiteral("项目名称"));
                   i.description = r.str(QStringLiteral("标准描述"));
                   i.scoreText = NumberText(r.value(QStringLiteral("分值")));
                   i.weightText = NumberText(r.value(QStringLiteral("权重")));
                   // Worked from the two texts and not the raw columns, so it agrees with the
                   // numbers on show: a score of 85 with a weight of 20 gives 85 × 20 / 100 = 17.
                   i.weighted = vb::Val(i.scoreText) * vb::Val(i.weightText) / 100;
                   out.append(i);
               });
    return out;
}

ResultFields SheetResult(const db::Db &db, qint64 sheet)
{
    const auto r = db.queryOne(QStringLiteral("SELECT 考评分值, 考评结果, 排序 FROM 考评表索引 WHERE 考评表ID = ?"), {sheet});
    // An id without a sheet gives three empty texts, not an error.
    if (!r)
        return {};
    return {NumberText(r->value(QStringLiteral("考评分值"))), r->str(QStringLiteral("考评结果")),
            NumberText(r->value(QStringLiteral("排序")))};
}

} // namespace evaluation::results

/*
 * Ranks the published sheets of a round and turns the ranking into chart bars and caption texts.
 * RankRound returns the sheets best first, StoreRanks saves their positions, and
 * ComputeRankingFigures builds the display values from the same list without touching the
 * database. Both later steps trust the list order and do not sort again. SchemeFullMarks gives the
 * scheme's highest reachable total, in the form the figures take to scale their bars.
 */
#include "ranking.h"

#include "platform/vb.h"

#include <cmath>

namespace evaluation::results {

double ItemTopScore(const db::Db &db, qint64 item)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT MAX(分值) AS MF FROM 项目考评标准 WHERE 项目ID = ?"), {item});
    return v.isValid() && !v.isNull() ? v.toDouble() : 0;
}

// Adds weight × top mark / 100 per item. An item of weight 60 with 满分值 "100" adds 60, and a graded
// item of weight 40 whose best standard gives 5 adds 2. The sum is kept in single precision, so
// each addition rounds to float.
double SchemeFullMarks(const db::Db &db, qint64 scheme)
{
    float total = 0;
    db.forEach(QStringLiteral("SELECT x.权重, x.满分值, x.直接打分, x.等级分值,"
                              " (SELECT MAX(s.分值) FROM 项目考评标准 s WHERE s.项目ID = x.项目ID) AS MF"
                              " FROM 考评项目 x WHERE x.标识ID = ? ORDER BY x.项目ID"),
               {scheme}, [&](const db::Row &r) {
                   const bool directNull = r.isNull(QStringLiteral("直接打分"));
                   const bool gradeNull = r.isNull(QStringLiteral("等级分值"));
                   const bool direct = r.flag(QStringLiteral("直接打分"));
                   const bool grade = r.flag(QStringLiteral("等级分值"));
                   double marks = 0;
                   // 直接打分 wins when both flags are set. With both flags present and false, the
                   // item's 满分值 is used as well. When neither is set and at least one is NULL, the
                   // item adds nothing, which is why NULL is tested apart from false.
                   if (direct || (!directNull && !gradeNull && !direct && !grade))
                       marks = vb::Val(r.str(QStringLiteral("满分值")));
                   else if (grade)
                       marks = r.toDouble(QStringLiteral("MF"));
                   else
                       return;
                   total += float(r.toDouble(QStringLiteral("权重")) * marks / 100);
               });
    return total;
}

// Unscored sheets go last whatever the database's own NULL order is, and equal scores are ordered
// by 考评表ID, so the ranking is the same on each run. RankRound reads these columns by position, so
// their order must not change alone.
db::Statement RankRoundStatement(qint64 scheme, const RoundKey &round)
{
    const Condition c = RoundCondition(scheme, round);
    return {QStringLiteral("SELECT 考评表ID, 考评对象, 考评分值, 考评结果 FROM 考评表索引 WHERE ") + c.sql
                + QStringLiteral(" AND 考评结束 = 1"
                                 " ORDER BY CASE WHEN 考评分值 IS NULL THEN 1 ELSE 0 END, 考评分值 DESC, 考评表ID"),
            c.params};
}

QList<RankedSheet> RankRound(const db::Db &db, qint64 scheme, const RoundKey &round)
{
    const db::Statement st = RankRoundStatement(scheme, round);
    QList<RankedSheet> out;
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        RankedSheet s;
        s.id = r.toLong(0);
        s.object = r.str(1);
        NumberTextAndValue(r.value(2), s.scoreText, s.value);
        s.grade = r.str(3);
        out.append(std::move(s));
    });
    return out;
}

// The rank is the place in the list, counted from 1, so two sheets with equal scores get different
// ranks. One transaction covers the list, so a failure leaves the earlier ranks in place.
void StoreRanks(const db::Db &db, const QList<qint64> &sheetsInOrder)
{
    if (sheetsInOrder.isEmpty())
        return;
    db.transaction([&] {
        int rank = 0;
        for (qint64 id : sheetsInOrder)
            db.exec(QStringLiteral("UPDATE 考评表索引 SET 排序 = ? WHERE 考评表ID = ?"), {++rank, id});
    });
}

// Pads the label with spaces and cuts it to seven characters, so the names after it start at the
// same character position: "第1名" gets four spaces and "后第10名" gets two.
QString RankPrefix(const QString &head, int n)
{
    return (head + QString::number(n) + QStringLiteral("名      ")).left(7);
}

RankingFigures ComputeRankingFigures(const QList<RankedSheet> &list, double fullMarks)
{
    RankingFigures f;
    const int n = list.size();
    if (n == 0)
        return f;
    // A total equal to the full marks gives a top bar of 1920 and a bottom bar of 1260. With full
    // marks 100, a score of 85 gives 19.2 × 85 = 1632. Full marks of 0 are treated as 100 to avoid
    // dividing by zero.
    const float topScale = fullMarks == 0 ? 1920.0f / 100 : float(1920 / fullMarks);
    const float bottomScale = fullMarks == 0 ? 1260.0f / 100 : float(1260 / fullMarks);
    // Takes a rank counted from 1, while the list index starts at 0.
    auto value = [&](int r) { return list[r - 1].value; };
    auto bar = [](float scale, double v) { return v > 0 ? int(std::lround(scale * v)) : 0; };
    auto F = [](double v) { return TwoDecimals(v); };

    float overall = 0;
    for (const RankedSheet &s : list)
        overall += float(s.value);

    // Size of the leading group: 0 for one sheet, 1 for two or three, half rounded down up to 19,
    // then 10. So 7 sheets give 3 and 19 give 9. From 20 on, the first ten and last ten cannot
    // overlap.
    const int g = n == 1 ? 0 : (n < 4 ? 1 : (n >= 20 ? 10 : n / 2));
    f.group = g;
    float best = 0;
    if (n == 1) {
        f.top.append({list[0].object, list[0].scoreText, bar(topScale, value(1))});
    } else {
        for (int i = 0; i < g; ++i) {
            f.top.append({RankPrefix(QStringLiteral("第"), i + 1) + list[i].object, list[i].scoreText,
                          bar(topScale, value(i + 1))});
            best += float(value(i + 1));
        }
    }
    float worst = 0;
    // A group of 10 occurs only with 20 or more sheets. The loop runs from the last rank upwards:
    // with 25 sheets "后第1名" is rank 25 and "后第10名" is rank 16.
    if (g == 10) {
        for (int j = 0; j < 10; ++j) {
            const int r = n - j;
            f.bottom.append({RankPrefix(QStringLiteral("后第"), j + 1) + list[r - 1].object, list[r - 1].scoreText,
                             bar(bottomScale, value(r))});
            worst += float(value(r));
        }
        f.bottomEnabled = true;
    }

    // A single sheet needs its own branch because its group size is 0 and best / g would divide by
    // zero.
    if (n == 1) {
        f.bestHighest = QStringLiteral("最高分：") + F(value(1));
        f.bestLowest = QStringLiteral("最低分：") + F(value(1));
        f.bestAverage = QStringLiteral("平均分：") + F(value(1));
    } else if (n < 20) {
        f.bestHighest = QStringLiteral("最高分：") + F(value(1));
        // The lowest score of the leading group, not of the whole list: with 7 sheets it is rank
        // 3.
        f.bestLowest = QStringLiteral("最低分：") + F(value(g));
        f.bestAverage = QStringLiteral("平均分：") + F(best / g);
    } else {
        const QString head = QStringLiteral("前%1名").arg(g);
        f.bestHighest = head + QStringLiteral("最高分：") + F(value(1));
        f.bestLowest = head + QStringLiteral("最低分：") + F(value(g));
        f.bestAverage = head + QStringLiteral("平均分：") + F(best / g);
        const QString tail = QStringLiteral("后%1名").arg(g);
        f.worstAverage = tail + QStringLiteral("平均分：") + F(worst / g);
        // The best of the last ten: with 25 sheets this is rank 25 - 10 + 1 = 16.
        f.worstHighest = tail + QStringLiteral("最高分：") + F(value(n - g + 1));
        f.worstLowest = tail + QStringLiteral("最低分：") + F(value(n));
    }
    // These captions cover the whole list, so the first and last ranks are its highest and lowest
    // scores as long as the list is sorted best first.
    f.highest = QStringLiteral("最高分：") + F(value(1));
    f.lowest = QStringLiteral("最低分：") + F(value(n));
    f.average = QStringLiteral("平均分：") + F(overall / n);
    f.count = QStringLiteral("参加考评对象数：") + QString::number(n);
    return f;
}

} // namespace evaluation::results

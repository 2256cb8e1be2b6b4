/*
 * Fills the database with sample rounds: a published and ranked post round, a department round
 * with some scores outstanding, and a current month's post round. A RoundWriter is made per round;
 * it loads the scheme's items, creates a sheet per evaluee with copies of those items, and adds
 * the scoring rows. The round functions derive scores from the evaluee's and item's positions, so
 * the same data gives the same results on each run. Publishing and ranking go through the
 * program's own functions once the sheets are filled.
 */
#include "results_demo.h"

#include "publishing.h"
#include "ranking.h"

#include "evaluation/objective/objective_demo.h"
#include "platform/clock.h"

#include <QDate>

namespace evaluation::results {

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

const QString Owner = QStringLiteral("1003");
// Grades and GradeScores are parallel: score() picks from both with the same index, so they must
// keep equal length and order.
const QStringList Grades = {u("优"), u("良"), u("中"), u("差")};
const QList<double> GradeScores = {100, 85, 70, 50};

struct Evaluee {
    QString code, name, post;
    // The department a self-score row is kept under: the code's first part
    // (a post's "dept post employee", or a department's own code).
    QString department() const { return code.section(QLatin1Char(' '), 0, 0); }
};

struct Item {
    qint64 id;
    QString number, name, dataType, dataCode, description, fullMarks;
    double weight;
    bool direct, grade, summary;
};

// The order by 项目编号 fixes each item's position, which the callers use both to find the copied row
// and to vary the scores.
QList<Item> SchemeItems(const db::Db &db, qint64 scheme)
{
    QList<Item> out;
    db.forEach(QStringLiteral("SELECT 项目ID, 项目编号, 项目名称, 数据类型, 数据名称代号, 标准描述, 满分值, 权重, 直接打分, 等级分值, 有小结"
                              " FROM 考评项目 WHERE 标识ID = ? ORDER BY 项目编号"),
               {scheme}, [&](const db::Row &r) {
                   out.append({r.toLong(QStringLiteral("项目ID")), r.str(QStringLiteral("项目编号")), r.str(QStringLiteral("项目名称")),
                               r.str(QStringLiteral("数据类型")), r.str(QStringLiteral("数据名称代号")),
                               r.str(QStringLiteral("标准描述")), r.str(QStringLiteral("满分值")),
                               r.toDouble(QStringLiteral("权重")), r.flag(QStringLiteral("直接打分")),
                               r.flag(QStringLiteral("等级分值")), r.flag(QStringLiteral("有小结"))});
               });
    return out;
}

// Writes the sheets of one round. It keeps a reference to the database, which must outlive it, and
// reads the items once, so later changes to the scheme do not reach its sheets.
class RoundWriter {
public:
    RoundWriter(const db::Db &db, qint64 scheme, const QString &number, const QString &name, const QDate &first,
                const QDate &last, const QDate &evaluated)
        : m_db(db), m_scheme(scheme), m_number(number), m_name(name), m_first(first), m_last(last), m_evaluated(evaluated)
    {
        m_items = SchemeItems(db, scheme);
        // Numbering continues after the scheme's highest serial, or starts from 0 in an empty
        // scheme. The value is read only here, so two writers for one scheme must work one after
        // the other, as they do for the post scheme.
        m_serial = db.scalar(QStringLiteral("SELECT COALESCE(MAX(流水号), 0) FROM 考评表索引 WHERE 标识ID = ?"), {scheme}).toInt();
    }

    const QList<Item> &items() const { return m_items; }

    // A sheet with copies of the scheme's items; returns the sheet and its
    // items' ids in item order.
    std::pair<qint64, QList<qint64>> sheet(const Evaluee &e, const QString &summaryPost)
    {
        // Raised before use, so the first sheet of an empty scheme gets serial 1 and, for GW-01,
        // the number "GW-01-000001". The serial is padded to six digits.
        ++m_serial;
        const qint64 sheet = m_db.insert(
            QStringLiteral("INSERT INTO 考评表索引 (标识ID, 体系编号, 考评表编号, 考评对象编号, 考评对象, 考评表名称, 考评日期,"
                           " 考评起始日期, 考评终止日期, 考评负责部门代号, 考评负责岗位代号, 考评小结岗位, 流水号, CzyDH, updatedate)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '1001', 'P003', ?, ?, ?, ?)"),
            {m_scheme, m_number, QStringLiteral("%1-%2").arg(m_number).arg(m_serial, 6, 10, QLatin1Char('0')), e.code, e.name,
             m_name, m_evaluated, m_first, m_last, summaryPost, m_serial, Owner, platform::now()},
            QStringLiteral("考评表ID"));
        // Filled in the order of m_items, so ids[k] is the copy of items()[k]; the round functions
        // depend on that pairing.
        QList<qint64> ids;
        for (const Item &i : m_items)
            ids.append(m_db.insert(QStringLiteral("INSERT INTO 考评表 (考评表索引ID, 项目编号, 项目名称, 数据类型, 数据名称代号, 标准描述,"
                                                  " 直接打分, 等级分值, 权重, 满分值, 有小结, czydh, updatedate)"
                                                  " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                   {sheet, i.number, i.name, i.dataType, i.dataCode, i.description, i.direct ? 1 : 0,
                                    i.grade ? 1 : 0, i.weight, i.fullMarks, i.summary ? 1 : 0, Owner, platform::now()}));
        return {sheet, ids};
    }

    // A scoring row of `e`'s sheet, naming its evaluee as the round's own
    // rows do; `score` < 0 leaves it unscored.
    void score(qint64 sheetItem, qint64 sheet, const Evaluee &e, const Item &item, const QString &dept, const QString &post,
               const QString &group, double weight, double groupWeight, int step)
    {
        // Typed nulls: a row left unscored stores NULL for grade and score, and an item scored
        // directly keeps a NULL grade.
        QVariant grade{QMetaType(QMetaType::QString)};
        QVariant value{QMetaType(QMetaType::Double)};
        // A negative step marks the row as unscored; otherwise step selects the result. For a
        // grade item, step 5 gives index 5 % 4 = 1, which is 良 with 85.
        if (step >= 0) {
            if (item.grade) {
                grade = Grades[step % Grades.size()];
                value = GradeScores[step % GradeScores.size()];
            } else {
                const double full = item.fullMarks.toDouble();
                // Takes off a twentieth of the full marks per step, over five levels: with 100,
                // steps 0 to 4 give 100, 95, 90, 85 and 80, and step 6 gives 95 again.
                value = full - (step % 5) * full / 20;
            }
        }
        // The first two values are the item row's id and the sheet's id, in that order; SheetItems
        // counts unscored rows through the first and UnscoredPosts finds the round through the
        // second. 已打分 follows the same step test as the score, so the flag and the value cannot
        // disagree. An improvement text is added only for scored rows whose step is divisible by
        // 3.
        m_db.exec(QStringLiteral("INSERT INTO 考评打分表 (考评表ID, 考评索引ID, 部门编号, 岗位编号, 考评对象编号, 考评对象, 项目ID, 项目编号,"
                                 " 项目名称, 直接打分, 等级分值, 权重, 组别, 对象选择, 组别权重, 区域权重, 考评表名称, 等级, 分值, 已打分,"
                                 " 打分说明, 改进措施)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 100, ?, ?, ?, ?, ?, ?)"),
                  {sheetItem, sheet, dept, post, e.code, e.name, item.id, item.number, item.name, item.direct ? 1 : 0, item.grade ? 1 : 0, weight,
                   group, group == u("上评") ? QVariant(u("A 全部对象")) : QVariant(QMetaType(QMetaType::QString)), groupWeight,
                   m_name, grade, value, step >= 0 ? 1 : 0,
                   step >= 0 ? QVariant(u("按季度工作记录评定")) : QVariant(QMetaType(QMetaType::QString)),
                   step >= 0 && step % 3 == 0 ? QVariant(u("加强计划性，按时反馈进度")) : QVariant(QMetaType(QMetaType::QString))});
    }

private:
    const db::Db &m_db;
    qint64 m_scheme;
    QString m_number, m_name;
    QDate m_first, m_last, m_evaluated;
    QList<Item> m_items;
    int m_serial = 0;
};

qint64 SchemeOf(const db::Db &db, const char *number)
{
    // Without a matching scheme the scalar is invalid and the result is 0, which FillResultsDemo
    // takes as the sign to leave out that scheme's rounds.
    const QVariant v = db.scalar(QStringLiteral("SELECT 标识ID FROM 考评体系标识 WHERE 体系编号 = ?"), {u(number)});
    return v.isValid() ? v.toLongLong() : 0;
}

// The posts in office with a holder, but the leaders' and the owner's.
QList<Evaluee> PostEvaluees(const db::Db &db)
{
    QList<Evaluee> out;
    db.forEach(QStringLiteral("SELECT p.职能部门代号, p.岗位代号, p.岗位名称, p.工号, e.姓名 FROM 岗位信息new p"
                              " INNER JOIN 员工档案 e ON p.工号 = e.工号"
                              " WHERE p.终止日期 IS NULL AND p.岗位代号 NOT IN ('P001', 'P002', 'P003') ORDER BY p.岗位代号"),
               {}, [&](const db::Row &r) {
                   // The code joins department, post and employee number with spaces;
                   // Evaluee::department() cuts at the first space, so the department has to stay
                   // in front.
                   out.append({r.str(QStringLiteral("职能部门代号")) + QLatin1Char(' ') + r.str(QStringLiteral("岗位代号")) + QLatin1Char(' ')
                                   + r.str(QStringLiteral("工号")),
                               r.str(QStringLiteral("岗位名称")) + QStringLiteral("[") + r.str(QStringLiteral("姓名")) + QStringLiteral("]"),
                               r.str(QStringLiteral("岗位代号"))});
               });
    return out;
}

// Builds a finished round in a fixed order: sheets and scores first, then publishing, then
// ranking, because RankRound lists published sheets only.
void PublishedPostRound(const db::Db &db, qint64 scheme, const QDate &first, const QDate &last)
{
    RoundWriter w(db, scheme, QStringLiteral("GW-01"), u("季度考核"), first, last, last.addDays(1));
    QList<qint64> sheets;
    int n = 0;
    for (const Evaluee &e : PostEvaluees(db)) {
        const auto [sheet, ids] = w.sheet(e, e.post);
        sheets.append(sheet);
        for (int k = 0; k < w.items().size(); ++k) {
            const Item &item = w.items()[k];
            if (item.dataType == u("客观数据")) {
                // Spreads the figures over 84 to 100. For n = 0, k = 3 the value is 87 and scores
                // 80; for n = 2, k = 3 it is 84 + 17 % 17 = 84, just under the 85 limit, and
                // scores 50.
                const double value = 84 + (n * 7 + k) % 17;
                db.exec(QStringLiteral("UPDATE 考评表 SET 考评数据 = ?, 分值 = ? WHERE ID = ?"),
                        {value, value >= 95 ? 100 : (value >= 85 ? 80 : 50), ids[k]});
                // Objective items have their score written straight into the item row and get no
                // scoring rows.
                continue;
            }
            // Both steps come from a remainder of non-negative numbers, so no row of this round
            // stays unscored. The factor 3 makes the superior's scores vary differently from the
            // self-scores below.
            w.score(ids[k], sheet, e, item, QStringLiteral("1001"), QStringLiteral("P003"), u("上评"), 100, 70, (n * 3 + k) % 7);
            w.score(ids[k], sheet, e, item, e.department(), e.post, u("自评"), 30, 30, (n + k) % 3);
            if (item.summary)
                db.exec(QStringLiteral("UPDATE 考评表 SET 小结 = ? WHERE ID = ?"),
                        {u("本季度按计划完成了%1方面的各项工作，并对存在的不足制定了改进措施。").arg(item.name), ids[k]});
        }
        // Only the first three evaluees get an opinion, so the list can also be seen empty.
        if (n < 3)
            db.exec(QStringLiteral("INSERT INTO 考评意见 (考评表索引ID, 部门编号, 岗位编号, 考评意见, 评分人) VALUES (?, '1001', 'P003', ?, ?)"),
                    {sheet, n == 1 ? u("工作主动，文件处理及时准确。") : u("本季度完成情况良好，建议加强跨部门沟通。"), u("吴敏")});
        ++n;
    }
    PublishSheets(db, scheme, sheets);
    QDateTime submitted(last.addDays(3), QTime(9, 30));
    db.exec(QStringLiteral("UPDATE 考评表索引 SET 考评小结提交日期 = ? WHERE 标识ID = ? AND 考评表名称 = ? AND 考评起始日期 = ?"),
            {submitted, scheme, u("季度考核"), first});
    // RoundKey holds date-times, so the period is given as the start of each day. Dates and name
    // must be those handed to the RoundWriter above, or the key would name another round.
    RoundKey key{first.startOfDay(), last.startOfDay(), u("季度考核")};
    QList<qint64> ranked;
    // The ids are collected in list order because StoreRanks takes the position in the list as the
    // rank, with 1 for the first.
    for (const RankedSheet &s : RankRound(db, scheme, key))
        ranked.append(s.id);
    StoreRanks(db, ranked);
}

void OpenDepartmentRound(const db::Db &db, qint64 scheme, const QDate &first, const QDate &last)
{
    RoundWriter w(db, scheme, QStringLiteral("BM-01"), u("季度考核"), first, last, last.addDays(1));
    // Each entry is code, name and head's post. A centre's code contains no space, so department()
    // returns all of it and the self-score is filed under the centre itself.
    const QList<std::tuple<const char *, const char *, const char *>> centres = {
        {"100801", "翠湖苑服务中心", "P022"}, {"100802", "金桂园服务中心", "P027"},
        {"100803", "丽景湾服务中心", "P030"}, {"100804", "阳光商务大厦服务中心", "P034"}};
    int n = 0;
    for (const auto &[code, name, head] : centres) {
        const Evaluee centre{u(code), u(name), u(head)};
        const auto [sheet, ids] = w.sheet(centre, u(head));
        for (int k = 0; k < w.items().size(); ++k) {
            const Item &item = w.items()[k];
            if (item.dataType == u("客观数据"))
                continue; // fetched by 重新获取客观数据
            // The operations manager scores every centre; the general
            // manager has not scored the last two yet.
            w.score(ids[k], sheet, centre, item, QStringLiteral("1008"), QStringLiteral("P021"), u("上评"), 60, 80, (n + k) % 4);
            // For the last two centres, step -1 still writes the row, with 已打分 = 0. That keeps the
            // general manager's post in UnscoredPosts and these items in the unfinished state.
            w.score(ids[k], sheet, centre, item, QStringLiteral("10"), QStringLiteral("P001"), u("上评"), 40, 80, n < 2 ? (n + 2 * k) % 4 : -1);
            // The fourth centre's self-score is open as well, so each of its scored items has just
            // one finished row out of three.
            w.score(ids[k], sheet, centre, item, centre.department(), u(head), u("自评"), 20, 20, n == 3 ? -1 : 1);
        }
        if (n < 2)
            db.exec(QStringLiteral("INSERT INTO 考评意见 (考评表索引ID, 部门编号, 岗位编号, 考评意见, 评分人) VALUES (?, '1008', 'P021', ?, ?)"),
                    {sheet, n == 0 ? u("客户回访及时，投诉处理规范，建议加强夜间秩序巡查。") : u("收费率稳步提升，绿化养护仍需加强。"),
                     u("陈志强")});
        ++n;
    }
}

void OpenMonthRound(const db::Db &db, qint64 scheme, const QDate &today)
{
    const QDate first(today.year(), today.month(), 1);
    // Adding a month to the first and going back one day gives the month's last day whatever its
    // length, such as 29 February in a leap year. The evaluation date is today.
    RoundWriter w(db, scheme, QStringLiteral("GW-01"), u("月度考核"), first, first.addMonths(1).addDays(-1), today);
    int n = 0;
    for (const Evaluee &e : PostEvaluees(db)) {
        // Skipped posts do not raise n, so n counts the sheets written and n == 1 below means the
        // second of them.
        if (e.post != QStringLiteral("P004") && e.post != QStringLiteral("P006") && e.post != QStringLiteral("P007"))
            continue;
        const auto [sheet, ids] = w.sheet(e, e.post);
        for (int k = 0; k < w.items().size(); ++k) {
            const Item &item = w.items()[k];
            if (item.dataType == u("客观数据"))
                continue;
            // The second sheet gets no superior score at all, while the others use the item's
            // position as the step. Every self-score stays open, so no subjective item of this
            // round is complete.
            w.score(ids[k], sheet, e, item, QStringLiteral("1001"), QStringLiteral("P003"), u("上评"), 100, 70, n == 1 ? -1 : k);
            w.score(ids[k], sheet, e, item, e.department(), e.post, u("自评"), 30, 30, -1);
        }
        ++n;
    }
}

} // namespace

// Looks up both schemes first and fills only those that exist. The post scheme's two rounds are
// written one after the other, so the month round's serials follow those of the published round.
void FillResultsDemo(const db::Db &db)
{
    const qint64 post = SchemeOf(db, "GW-01");
    const qint64 dept = SchemeOf(db, "BM-01");
    const auto [first, last] = objective::DemoPeriod();
    if (post != 0) {
        PublishedPostRound(db, post, first, last);
        OpenMonthRound(db, post, platform::today());
    }
    if (dept != 0)
        OpenDepartmentRound(db, dept, first, last);
}

} // namespace evaluation::results

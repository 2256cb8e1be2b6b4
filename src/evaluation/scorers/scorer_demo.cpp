/*
 * Fills a demo database with scorer settings for a fixed list of items, writing the tables
 * directly. Each set-up is a table of literals that addSetUp turns into rows: the areas go in
 * first, because range C scorer rows carry an area's id and text, then the scorers, and last the
 * item's weights, flags and composition texts, which are partly worked out from those scorers. An
 * item that is not found is passed over.
 */
#include "scorer_demo.h"

#include "scorer_setup.h"

#include "common/db.h"
#include "platform/clock.h"

namespace evaluation::scorers {

namespace {

QString t(const char *s) { return QString::fromUtf8(s); }

const QString DemoMaintainer = QStringLiteral("1003");

// Ranges are written as the panels show them; StoredRange puts the letter in front when the row is
// stored.
struct DemoScorer {
    const char *group, *dept, *post;
    double weight;
    const char *range; // "" for independent rows
    int area;          // range C: the area's number
};

struct DemoSetUp {
    const char *scheme, *item;
    // The group weights, adding up to 100 in each set-up below. The independent rows add up to
    // `independent`, such as 12 + 8 = 20, the sum that SaveIndependentScorer would store.
    double upper, independent, peer, self, lower;
    bool peerOwnDept;
    QList<QStringList> areas; // the departments of areas 1, 2, …
    QList<DemoScorer> scorers;
    // Has to equal the number of lower range A rows in `scorers`, since each of them is given one
    // share of the split.
    int lowerSplitRows; // lower range A rows that share 100 evenly (0: none)
};

// Gives 0 when no subjective item has these numbers, which addSetUp takes as nothing to do.
qint64 itemOf(const db::Db &db, const char *scheme, const char *item)
{
    return db.scalar(QStringLiteral("SELECT i.项目ID FROM 考评项目 i JOIN 考评体系标识 s ON s.标识ID = i.标识ID"
                                    " WHERE s.体系编号 = ? AND i.项目编号 = ? AND i.数据类型 = ?"),
                     {t(scheme), t(item), SubjectiveData})
        .toLongLong();
}

QString deptEntry(const db::Db &db, const QString &code)
{
    return code + QLatin1Char(' ')
        + db.scalar(QStringLiteral("SELECT 职能部门名称 FROM 职能部门new WHERE 职能部门编号 = ?"), {code}).toString();
}

// Adds rows without looking for earlier ones, so the item is expected to have no areas or scorers
// yet.
void addSetUp(const db::Db &db, const DemoSetUp &s)
{
    const qint64 item = itemOf(db, s.scheme, s.item);
    if (!item)
        return;
    const QDateTime now = platform::now();
    QList<qint64> areaIds;
    QStringList areaTexts;
    int number = 0;
    for (const QStringList &codes : s.areas) {
        QStringList entries;
        for (const QString &c : codes)
            entries.append(deptEntry(db, c));
        // The same joined text goes into the area row and into 对象 of the range C scorers pointing
        // at that area.
        areaTexts.append(entries.join(QLatin1Char('|')));
        areaIds.append(db.insert(QStringLiteral("INSERT INTO 考评项目区域对象 (项目ID, 对象, 流水号) VALUES (?, ?, ?)"),
                                 {item, areaTexts.last(), ++number}, QStringLiteral("对象ID")));
    }
    // The lower group's range A rows share 100 as the automatic split gives it.
    const auto split = SplitEvenly(100, s.lowerSplitRows);
    std::array<double, 3> upper{}, lower{};
    // Typed NULLs: text for 对象选择 and 对象, integer for 对象组ID.
    const QVariant noText{QMetaType(QMetaType::QString)};
    const QVariant noId{QMetaType(QMetaType::LongLong)};
    for (const DemoScorer &r : s.scorers) {
        const QString group = t(r.group);
        const QString range = t(r.range);
        const bool area = range == RangeArea;
        const bool lowerAll = group == LowerGroup && range == RangeAll && split;
        // The split's share replaces the table's 0: three rows get 33.333 each.
        const double weight = lowerAll ? split->each : r.weight;
        db.exec(QStringLiteral("INSERT INTO 项目考评打分部门或岗位 (项目ID, 组别, 考评打分部门代号, 考评打分岗位代号, 对象选择, 对象,"
                               " 对象组ID, 权重, CzyDH, updatedate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {item, group, t(r.dept), t(r.post), range.isEmpty() ? noText : QVariant(StoredRange(range)),
                 area ? QVariant(areaTexts.value(r.area - 1)) : noText, area ? QVariant(areaIds.value(r.area - 1)) : noId,
                 weight, DemoMaintainer, now});
        if (group == UpperGroup && range == RangeAll)
            upper[0] += weight;
        // With a split the total is set, not added up, so three rows of 33.333 give 100 and not
        // 99.999.
        if (group == LowerGroup && range == RangeAll)
            lower[0] = split ? split->total : lower[0] + weight;
    }
    // Parts b and c as the maintainer typed them: what is left of the group.
    auto rest = [](std::array<double, 3> &parts, bool own, bool areas) {
        // A range A sum of 60 with areas but no own-department rows gives 60, 0, 40; a sum of 40
        // with both gives 40, 30, 30.
        const double left = 100 - parts[0];
        parts[1] = own ? (areas ? left / 2 : left) : 0;
        parts[2] = areas ? left - parts[1] : 0;
    };
    auto has = [&](const char *group, const QString &range) {
        for (const DemoScorer &r : s.scorers)
            if (t(r.group) == t(group) && t(r.range) == range)
                return true;
        return false;
    };
    rest(upper, has("上评", RangeOwnDept), has("上评", RangeArea));
    rest(lower, has("下评", RangeOwnDept), has("下评", RangeArea));
    // The peer and self flags follow from their weights being above 0. An item without a lower
    // weight keeps NULL as its lower composition.
    db.exec(QStringLiteral("UPDATE 考评项目 SET 上评 = ?, 独评 = ?, 互评 = ?, 自评 = ?, 下评 = ?, 有互评 = ?, 本部门互评 = ?, 有自评 = ?,"
                           " 上评权重组成 = ?, 下评权重组成 = ? WHERE 项目ID = ?"),
            {s.upper, s.independent, s.peer, s.self, s.lower, s.peer > 0 ? 1 : 0, s.peerOwnDept ? 1 : 0, s.self > 0 ? 1 : 0,
             CompositionText(upper), s.lower > 0 ? QVariant(CompositionText(lower)) : noText, item});
}

} // namespace

void FillScorerDemo(const db::Db &db)
{
    const QList<QStringList> centreAreas = {{QStringLiteral("100801"), QStringLiteral("100802")},
                                            {QStringLiteral("100803"), QStringLiteral("100804")}};
    const QList<DemoScorer> centreScorers = {
        {"上评", "10", "P001", 30, "全部对象", 0},        {"上评", "10", "P002", 30, "全部对象", 0},
        {"上评", "1008", "P021", 100, "区域对象", 1},     {"上评", "1005", "P015", 100, "区域对象", 2},
        {"下评", "1002", "P006", 0, "全部对象", 0},       {"下评", "1003", "P010", 0, "全部对象", 0},
        {"下评", "1005", "P016", 0, "全部对象", 0},       {"独评", "1007", "P019", 12, "", 0},
        {"独评", "1007", "P020", 8, "", 0},
    };
    for (const char *item : {"01", "03"})
        addSetUp(db, {"BM-01", item, 40, 20, 15, 10, 15, false, centreAreas, centreScorers, 3});

    const QList<DemoScorer> postScorers = {
        {"上评", "10", "P002", 40, "全部对象", 0},        {"上评", "1001", "P003", 100, "本部门对象", 0},
        {"上评", "1002", "P005", 100, "本部门对象", 0},   {"上评", "10", "P001", 100, "区域对象", 1},
        {"上评", "10", "P001", 100, "区域对象", 2},       {"下评", "1001", "P004", 0, "全部对象", 0},
        {"下评", "1002", "P007", 0, "全部对象", 0},       {"独评", "1007", "P019", 10, "", 0},
    };
    const QList<QStringList> officeAreas = {{QStringLiteral("1001")}, {QStringLiteral("1002")}};
    for (const char *item : {"01", "03"})
        addSetUp(db, {"GW-01", item, 50, 10, 20, 10, 10, true, officeAreas, postScorers, 2});

    // The supplier and contract items have just the upper and independent groups, hence no areas,
    // no split and zero for the other weights.
    addSetUp(db, {"GF-01", "01", 70, 30, 0, 0, 0, false, {},
                  {{"上评", "1008", "P021", 100, "全部对象", 0}, {"独评", "1005", "P015", 30, "", 0}}, 0});
    addSetUp(db, {"HT-01", "02", 60, 40, 0, 0, 0, false, {},
                  {{"上评", "1008", "P021", 100, "全部对象", 0}, {"独评", "1003", "P008", 40, "", 0}}, 0});
}

} // namespace evaluation::scorers

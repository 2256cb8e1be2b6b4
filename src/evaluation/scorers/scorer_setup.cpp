/*
 * Reads and writes who scores an evaluation item and with what weight: the five group weights, the
 * scorer rows of each group, the split of a group's weight over its ranges, and the areas that
 * range C scorers point to. Each write runs in one transaction and throws Refused when the row it
 * needs is gone, so a stale window cannot leave half a change. Saving or deleting a scorer also
 * recalculates, inside the same transaction, the sums that depend on the rows, and these are
 * handed back to the caller. Areas are numbered per item but locked per scheme.
 */
#include "scorer_setup.h"

#include "common/dialect.h"
#include "common/lookups.h"
#include "common/numbering.h"
#include "platform/vb.h"

#include <cmath>

namespace evaluation::scorers {

namespace {

const QString ItemGone = QStringLiteral("该考评项目已经不存在！");
const QString ScorerGone = QStringLiteral("该考评人已经被删除，请重新打开本窗口！");
const QString AreaGone = QStringLiteral("该区域已经被删除，请重新打开本窗口！");

// The scorer rows of an item that the panels list: their post and department
// still exist (a post with two holders counts once).
const QString ListedScorerRows = QStringLiteral(
    " FROM 项目考评打分部门或岗位 s"
    " WHERE s.项目ID = ? AND s.组别 = ?"
    " AND EXISTS (SELECT 1 FROM 岗位信息new p WHERE p.岗位代号 = s.考评打分岗位代号)"
    " AND EXISTS (SELECT 1 FROM 职能部门new d WHERE d.职能部门编号 = s.考评打分部门代号)");

// For writes that start with an insert or a scorer row and would not notice by themselves that the
// item is gone. Call it inside the write's own transaction.
void requireItem(const db::Db &db, qint64 item)
{
    if (!db.queryOne(QStringLiteral("SELECT 项目ID FROM 考评项目 WHERE 项目ID = ?"), {item}))
        throw Refused(ItemGone);
}

// A column name cannot be a bound parameter, so it is put into the SQL from two fixed literals.
// Any group other than the lower one writes the upper column.
void writeComposition(const db::Db &db, qint64 item, const QString &group, const std::array<double, 3> &parts)
{
    const QString column = group == LowerGroup ? QStringLiteral("下评权重组成") : QStringLiteral("上评权重组成");
    if (db.exec(QStringLiteral("UPDATE 考评项目 SET %1 = ? WHERE 项目ID = ?").arg(column), {CompositionText(parts), item}) != 1)
        throw Refused(ItemGone);
}

// Cells come in the order upper, independent, peer, self, lower, and a missing cell counts as 0. A
// two-group scheme writes the first two and leaves the other three columns as stored.
void writeGroupWeights(const db::Db &db, qint64 item, bool twoGroup, const QStringList &cells)
{
    auto cell = [&](int i) { return i < cells.size() ? CellNumber(cells[i]) : 0.0; };
    const int changed = twoGroup
        ? db.exec(QStringLiteral("UPDATE 考评项目 SET 上评 = ?, 独评 = ? WHERE 项目ID = ?"), {cell(0), cell(1), item})
        : db.exec(QStringLiteral("UPDATE 考评项目 SET 上评 = ?, 独评 = ?, 互评 = ?, 自评 = ?, 下评 = ? WHERE 项目ID = ?"),
                  {cell(0), cell(1), cell(2), cell(3), cell(4), item});
    if (changed != 1)
        throw Refused(ItemGone);
}

// Area numbers are handed out under their scheme's lock, which applying a
// scheme's areas also takes.
QString areaSeries(qint64 scheme) { return QStringLiteral("考评项目区域对象|%1").arg(scheme); }

} // namespace

// The letter is the name's place in RangeNames: the first gets A, the second B, the third C, each
// followed by a blank. A text not in the list is stored unchanged.
QString StoredRange(const QString &shown)
{
    const int i = RangeNames.indexOf(shown);
    return i < 0 ? shown : QString(QChar(u'A' + i)) + QLatin1Char(' ') + shown;
}

// Undoes StoredRange by dropping everything up to the first blank. Independent scorers have NULL
// here and give an empty text.
QString ShownRange(const QVariant &stored)
{
    if (stored.isNull() || !stored.isValid())
        return QString();
    return NameOf(stored.toString());
}

// Codes 3 (supplier) and 4 (contract) have just the upper and independent groups; 1 and 2 have all
// five.
bool IsTwoGroupScheme(const QString &typeCode) { return vb::Val(typeCode) > 2; }

// The lenient reading, for weight cells: there is no failure to report, and a result that is not
// finite counts as 0. WholeNumber is the strict one.
double CellNumber(const QString &text)
{
    const double v = vb::Val(text);
    return std::isfinite(v) ? v : 0;
}

std::optional<double> WholeNumber(const QString &text)
{
    QString t = text.trimmed();
    // The typographic minus sign U+2212 is accepted as an ordinary minus, so a pasted −5 reads as
    // -5.
    if (t.startsWith(QChar(0x2212)))
        t[0] = QLatin1Char('-');
    // In VB a leading & marks a hex or octal number such as &H1F; such texts are refused before
    // CDbl sees them.
    if (t.startsWith(QLatin1String("&")))
        return std::nullopt;
    bool ok = false;
    const double v = vb::CDbl(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 comes out as 0.3. Negative zero
// also equals 0 and so gets no sign.
QString PlainNumber(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    return QString::number(value, 'g', 15);
}

// ---- Group weights ---------------------------------------------------------------

QStringList GroupWeights::states() const
{
    // The order is that of the weight cells: upper, independent, peer, self, lower. Peer and self
    // have no scorer rows to count, so their flags decide.
    const QString set = QStringLiteral("有设置"), unset = QStringLiteral("未设置");
    return {upperRows > 0 ? set : unset, independentRows > 0 ? set : unset, hasPeer ? QStringLiteral("有互评") : unset,
            hasSelf ? QStringLiteral("有自评") : unset, lowerRows > 0 ? set : unset};
}

std::optional<GroupWeights> ReadGroupWeights(const db::Db &db, qint64 item)
{
    // The three group names are bound in the order of the subselects, then the item. The counts
    // take all rows of a group, also those the panels leave out because their post or department
    // no longer exists.
    const auto r = db.queryOne(QStringLiteral("SELECT 上评, 互评, 下评, 自评, 独评, 有互评, 本部门互评, 有自评,"
                                              " (SELECT COUNT(*) FROM 项目考评打分部门或岗位 s WHERE s.项目ID = i.项目ID AND s.组别 = ?) AS 上评数,"
                                              " (SELECT COUNT(*) FROM 项目考评打分部门或岗位 s WHERE s.项目ID = i.项目ID AND s.组别 = ?) AS 独评数,"
                                              " (SELECT COUNT(*) FROM 项目考评打分部门或岗位 s WHERE s.项目ID = i.项目ID AND s.组别 = ?) AS 下评数"
                                              " FROM 考评项目 i WHERE i.项目ID = ?"),
                               {UpperGroup, IndependentGroup, LowerGroup, item});
    if (!r)
        return std::nullopt;
    GroupWeights g;
    for (int i = 0; i < 5; ++i)
        g.weight[i] = r->toDouble(GroupOrder[i]);
    g.hasPeer = r->flag(QStringLiteral("有互评"));
    g.hasSelf = r->flag(QStringLiteral("有自评"));
    g.peerOwnDept = r->flag(QStringLiteral("本部门互评"));
    g.upperRows = r->toInt(QStringLiteral("上评数"));
    g.independentRows = r->toInt(QStringLiteral("独评数"));
    g.lowerRows = r->toInt(QStringLiteral("下评数"));
    return g;
}

int ScorerRowCount(const db::Db &db, qint64 item, const QString &group)
{
    return db.scalar(QStringLiteral("SELECT COUNT(ID) AS Count FROM 项目考评打分部门或岗位 WHERE 项目ID = ? AND 组别 = ?"),
                     {item, group})
        .toInt();
}

void SaveGroupWeights(const db::Db &db, qint64 item, bool twoGroup, const QStringList &cells)
{
    db.transaction([&] { writeGroupWeights(db, item, twoGroup, cells); });
}

// Reads the cells as the save does, so the total shown agrees with what would be stored.
double GroupWeightTotal(const QStringList &cells)
{
    double sum = 0;
    for (const QString &c : cells)
        sum += CellNumber(c);
    return sum;
}

// ---- Scorer rows -------------------------------------------------------------------

db::Statement ScorerRowsStatement(qint64 item, const QString &group)
{
    // The names come from MIN subselects and not from joins, because a post with two holders has
    // two rows and a join would list its scorer twice. ReadScorerRows picks the columns by the Sc
    // indexes, so a change of column order has to be made there too. Sorting by 对象选择 groups the
    // rows by range letter.
    return {QStringLiteral("SELECT s.ID, s.权重, s.考评打分部门代号, s.考评打分岗位代号, s.对象选择, s.对象组ID, s.对象,"
                           " (SELECT MIN(d.职能部门名称) FROM 职能部门new d WHERE d.职能部门编号 = s.考评打分部门代号) AS 部门名称,"
                           " (SELECT MIN(p.岗位名称) FROM 岗位信息new p WHERE p.岗位代号 = s.考评打分岗位代号) AS 岗位名称")
                + ListedScorerRows + QStringLiteral(" ORDER BY s.对象选择, s.考评打分部门代号, s.ID"),
            {item, group}};
}

QList<ScorerRow> ReadScorerRows(const db::Db &db, qint64 item, const QString &group)
{
    QList<ScorerRow> out;
    const db::Statement st = ScorerRowsStatement(item, group);
    db.read(st.sql, st.params, [&](const db::Cursor &c) {
        ScorerRow s;
        s.id = c.toLong(ScId);
        s.weight = NumberText(c.value(ScWeight));
        s.deptCode = c.str(ScDeptCode);
        s.postCode = c.str(ScPostCode);
        s.range = ShownRange(c.value(ScRange));
        s.areaId = c.toLong(ScAreaId);
        s.objects = c.str(ScObjects);
        s.deptName = c.str(ScDeptName);
        s.postName = c.str(ScPostName);
        out.append(s);
    });
    return out;
}

QStringList DepartmentPostItems(const db::Db &db, const QString &deptCode)
{
    QStringList out;
    // The LEFT JOIN keeps posts that have no matching employee; a post with two holders gives one
    // entry for each.
    db.read(QStringLiteral("SELECT DISTINCT p.岗位名称, p.岗位代号, e.姓名 FROM 岗位信息new p"
                           " LEFT JOIN 员工档案 e ON p.工号 = e.工号 WHERE p.职能部门代号 = ?"
                           " ORDER BY p.岗位代号, e.姓名"),
            {deptCode}, [&](const db::Cursor &c) {
                // The statement selects name, code, holder, but the entry starts with the code, so
                // that it can be cut off again at the first blank.
                out.append(c.str(1) + QLatin1Char(' ') + c.str(0) + QLatin1Char('[') + c.str(2) + QLatin1Char(']'));
            });
    return out;
}

double RangeAllWeight(const db::Db &db, qint64 item, const QString &group)
{
    // ListedScorerRows ends inside its WHERE clause, which is why another AND can follow. The sum
    // covers just the rows the panel lists, and COALESCE turns no rows into 0.
    return db.scalar(QStringLiteral("SELECT COALESCE(SUM(s.权重), 0)") + ListedScorerRows + QStringLiteral(" AND s.对象选择 = ?"),
                     {item, group, StoredRange(RangeAll)})
        .toDouble();
}

// The parts are range A, own department and areas: 60, 0 and 40 become 60|0|40. ReadComposition
// splits this text again.
QString CompositionText(const std::array<double, 3> &parts)
{
    return PlainNumber(parts[0]) + QLatin1Char('|') + PlainNumber(parts[1]) + QLatin1Char('|') + PlainNumber(parts[2]);
}

std::optional<QStringList> ReadComposition(const db::Db &db, qint64 item, const QString &group)
{
    const QString column = group == LowerGroup ? QStringLiteral("下评权重组成") : QStringLiteral("上评权重组成");
    const auto r = db.queryOne(QStringLiteral("SELECT %1 AS c FROM 考评项目 WHERE 项目ID = ?").arg(column), {item});
    // A missing item and a composition never stored both give nullopt; the caller cannot tell them
    // apart.
    if (!r || r->isNull(QStringLiteral("c")))
        return std::nullopt;
    const QStringList parts = r->str(QStringLiteral("c")).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i < 3; ++i) {
        // A part that is missing or not a number becomes 0, so 60|x reads as 60, 0, 0. A good part
        // keeps its typed form, and parts after the third are ignored.
        const QString p = i < parts.size() ? parts[i].trimmed() : QString();
        out.append(WholeNumber(p) ? p : QStringLiteral("0"));
    }
    return out;
}

// Updates the row when rowId is set, otherwise inserts one. The steps depend on their order: the
// scorer row is written first, then the range A sum is taken from the rows, then the composition
// is stored, and last the area's text is spread to its scorers.
RangeScorerSaved SaveRangeScorer(const db::Db &db, const RangeScorerSave &s)
{
    RangeScorerSaved saved;
    // Used by the insert alone; for an existing row the stored range decides, not the one passed
    // in.
    const bool area = (s.rowId ? QString() : s.range) == RangeArea;
    db.transaction([&] {
        requireItem(db, s.item);
        QString range = s.range;
        if (s.rowId) {
            const auto row = db.queryOne(QStringLiteral("SELECT 对象选择 FROM 项目考评打分部门或岗位 WHERE ID = ?"), {s.rowId});
            if (!row)
                throw Refused(ScorerGone);
            // A save cannot move a scorer to another range or department: the range is read back
            // from the row, and neither update touches those columns.
            range = ShownRange(row->value(QStringLiteral("对象选择")));
            if (range == RangeArea)
                db.exec(QStringLiteral("UPDATE 项目考评打分部门或岗位 SET 考评打分岗位代号 = ?, 权重 = ?, 对象组ID = ?, 对象 = ? WHERE ID = ?"),
                        {s.postCode, s.weight, s.areaId, s.areaObjects, s.rowId});
            else
                db.exec(QStringLiteral("UPDATE 项目考评打分部门或岗位 SET 考评打分岗位代号 = ?, 权重 = ? WHERE ID = ?"),
                        {s.postCode, s.weight, s.rowId});
            saved.rowId = s.rowId;
        } else {
            const QVariant noText{QMetaType(QMetaType::QString)};
            const QVariant noId{QMetaType(QMetaType::LongLong)};
            // 对象 and 对象组ID are filled for range C and stay NULL for the other ranges.
            saved.rowId = db.insert(
                QStringLiteral("INSERT INTO 项目考评打分部门或岗位 (组别, 考评打分部门代号, 考评打分岗位代号, 对象选择, 对象, 对象组ID,"
                               " 项目ID, 权重, CzyDH, updatedate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {s.group, s.deptCode, s.postCode, StoredRange(s.range), area ? QVariant(s.tickedObjects) : noText,
                 area ? QVariant(s.areaId) : noId, s.item, s.weight, s.employeeNo, common::ServerDateTime(db)});
        }
        saved.composition = s.composition;
        // Runs after the row is written, so the sum includes it: rows of 30 and 30 give 60. For
        // other ranges the caller's first part is stored as passed, and the second and third parts
        // are always the caller's.
        if (range == RangeAll)
            saved.composition[0] = RangeAllWeight(db, s.item, s.group);
        writeComposition(db, s.item, s.group, saved.composition);
        // All scorers of one area hold a copy of its objects text. This brings the copies into
        // line, including the row just inserted, whose ticked objects are replaced by the area's
        // text.
        if (range == RangeArea)
            db.exec(QStringLiteral("UPDATE 项目考评打分部门或岗位 SET 对象 = ? WHERE 项目ID = ? AND 组别 = ?"
                                   " AND 对象选择 = ? AND 对象组ID = ?"),
                    {s.areaObjects, s.item, s.group, StoredRange(RangeArea), s.areaId});
    });
    return saved;
}

std::array<double, 3> DeleteRangeScorer(const db::Db &db, qint64 item, const QString &group, qint64 rowId,
                                        const std::array<double, 3> &composition)
{
    std::array<double, 3> parts = composition;
    db.transaction([&] {
        // The range has to be read before the delete, as it decides afterwards whether the range A
        // sum changes.
        const auto row = db.queryOne(QStringLiteral("SELECT 对象选择 FROM 项目考评打分部门或岗位 WHERE ID = ?"), {rowId});
        if (!row || db.exec(QStringLiteral("DELETE FROM 项目考评打分部门或岗位 WHERE ID = ?"), {rowId}) != 1)
            throw Refused(ScorerGone);
        // Summed after the delete, so the removed row no longer counts; with no range A row left
        // the part becomes 0.
        if (ShownRange(row->value(QStringLiteral("对象选择"))) == RangeAll)
            parts[0] = RangeAllWeight(db, item, group);
        writeComposition(db, item, group, parts);
    });
    return parts;
}

std::optional<AutoSplit> SplitEvenly(double total, int rows)
{
    if (rows <= 0)
        return std::nullopt;
    AutoSplit s;
    // 100 over 3 rows gives 33.333 each.
    s.each = vb::RoundHalfUp(total / rows, 3);
    // The total is what the rounded shares really add up to, at two decimals: 3 × 33.333 = 99.999
    // gives 100, but 30 rows of 3.333 give 99.99.
    s.total = vb::RoundHalfUp(rows * s.each, 2);
    return s;
}

// Writes the row weights and leaves the composition alone. One missing row refuses the whole
// batch, so a split is not stored for just some of the rows.
void StoreSplitWeights(const db::Db &db, const QList<qint64> &rowIds, double each)
{
    if (rowIds.isEmpty())
        return;
    db.transaction([&] {
        for (qint64 id : rowIds)
            if (db.exec(QStringLiteral("UPDATE 项目考评打分部门或岗位 SET 权重 = ? WHERE ID = ?"), {each, id}) != 1)
                throw Refused(ScorerGone);
    });
}

// An independent scorer's weight is also part of the group weight, so both are saved together:
// after the row is written, the group weight becomes the sum of the listed rows, such as 12 + 8 =
// 20. The other cells are stored as the caller passes them. The department of an existing row
// stays.
IndependentSaved SaveIndependentScorer(const db::Db &db, qint64 item, qint64 rowId, const QString &deptCode,
                                       const QString &postCode, double weight, const QString &employeeNo, bool twoGroup,
                                       const QStringList &cells)
{
    IndependentSaved saved;
    db.transaction([&] {
        requireItem(db, item);
        if (rowId) {
            if (db.exec(QStringLiteral("UPDATE 项目考评打分部门或岗位 SET 考评打分岗位代号 = ?, 权重 = ? WHERE ID = ?"),
                        {postCode, weight, rowId})
                != 1)
                throw Refused(ScorerGone);
            saved.rowId = rowId;
        } else {
            saved.rowId = db.insert(QStringLiteral("INSERT INTO 项目考评打分部门或岗位 (组别, 考评打分部门代号, 考评打分岗位代号,"
                                                   " 项目ID, 权重, CzyDH, updatedate) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                    {IndependentGroup, deptCode, postCode, item, weight, employeeNo, common::ServerDateTime(db)});
        }
        saved.groupWeight = db.scalar(QStringLiteral("SELECT COALESCE(SUM(s.权重), 0)") + ListedScorerRows,
                                      {item, IndependentGroup})
                                .toDouble();
        QStringList all = cells;
        // Padding makes sure that cell 1 exists before it is replaced by the new sum.
        while (all.size() < 5)
            all.append(QStringLiteral("0"));
        all[1] = PlainNumber(saved.groupWeight);
        writeGroupWeights(db, item, twoGroup, all);
    });
    return saved;
}

// Removes the row alone: unlike DeleteRangeScorer it recalculates no composition, and it leaves
// the group weights as stored.
void DeleteScorerRow(const db::Db &db, qint64 rowId)
{
    db.transaction([&] {
        if (db.exec(QStringLiteral("DELETE FROM 项目考评打分部门或岗位 WHERE ID = ?"), {rowId}) != 1)
            throw Refused(ScorerGone);
    });
}

// Switching the group off stores its weight as 0, whatever was passed. The own-department flag is
// kept for post schemes and is 0 for the others.
void SavePeerGroup(const db::Db &db, qint64 item, bool on, double weight, bool ownDept, bool postScheme)
{
    db.transaction([&] {
        if (db.exec(QStringLiteral("UPDATE 考评项目 SET 有互评 = ?, 互评 = ?, 本部门互评 = ? WHERE 项目ID = ?"),
                    {on ? 1 : 0, on ? weight : 0.0, postScheme && ownDept ? 1 : 0, item})
            != 1)
            throw Refused(ItemGone);
    });
}

// As for the peer group, a group switched off stores 0 as its weight.
void SaveSelfGroup(const db::Db &db, qint64 item, bool on, double weight)
{
    db.transaction([&] {
        if (db.exec(QStringLiteral("UPDATE 考评项目 SET 有自评 = ?, 自评 = ? WHERE 项目ID = ?"), {on ? 1 : 0, on ? weight : 0.0, item})
            != 1)
            throw Refused(ItemGone);
    });
}

// ---- Areas ---------------------------------------------------------------------

QString AreaLabel(const QString &itemName, int number)
{
    return itemName + QStringLiteral(" 第") + QString::number(number) + QStringLiteral("区");
}

QList<Area> ReadAreas(const db::Db &db, qint64 item)
{
    QList<Area> out;
    // Sorted by number, with the id settling ties. The columns come as id, objects, number and are
    // put into Area as id, number, objects.
    db.read(QStringLiteral("SELECT 对象ID, 对象, 流水号 FROM 考评项目区域对象 WHERE 项目ID = ? ORDER BY 流水号, 对象ID"), {item},
            [&](const db::Cursor &c) { out.append({c.toLong(0), c.toInt(2), c.str(1)}); });
    return out;
}

// The evaluees differ by scheme type: departments are listed directly, posts lead to their
// department, and suppliers go through 供方对应部门. DISTINCT is needed for the last two, where several
// evaluees can share a department. Each statement selects code then name, which ReadEntries joins
// with a blank. Contract and unknown types give an empty list.
QStringList EvalueeDepartments(const db::Db &db, qint64 scheme, const QString &schemeType)
{
    QString sql;
    if (schemeType == DeptSchemeType)
        sql = QStringLiteral("SELECT 对象编号 AS 部门编号, 对象名称 AS 部门名称 FROM 考评对象设置 WHERE 体系ID = ? ORDER BY ID");
    else if (schemeType == PostSchemeType)
        sql = QStringLiteral("SELECT DISTINCT d.职能部门编号 AS 部门编号, d.职能部门名称 AS 部门名称 FROM 考评对象设置 o"
                             " INNER JOIN 岗位信息new p ON o.对象编号 = p.岗位代号"
                             " INNER JOIN 职能部门new d ON p.职能部门代号 = d.职能部门编号"
                             " WHERE o.体系ID = ? ORDER BY d.职能部门编号");
    else if (schemeType == SupplierSchemeType)
        sql = QStringLiteral("SELECT DISTINCT f.职能部门编号 AS 部门编号, d.职能部门名称 AS 部门名称 FROM 考评对象设置 o"
                             " INNER JOIN 供方对应部门 f ON o.对象编号 = f.供应商编号"
                             " INNER JOIN 职能部门new d ON f.职能部门编号 = d.职能部门编号"
                             " WHERE o.体系ID = ? ORDER BY f.职能部门编号");
    else
        return {};
    return ReadEntries(db, sql, {scheme});
}

Area InsertArea(const db::Db &db, qint64 item, const QString &objects)
{
    Area a;
    a.objects = objects;
    db.transaction([&] {
        // Finds the scheme whose lock is needed and at the same time shows whether the item still
        // exists.
        const QVariant scheme = db.scalar(QStringLiteral("SELECT 标识ID FROM 考评项目 WHERE 项目ID = ?"), {item});
        if (!scheme.isValid())
            throw Refused(ItemGone);
        // The number follows the highest one of this item, but the lock is the scheme's, so an
        // insert cannot run in between the delete and the copy of ApplyAreasToAllItems.
        a.number = int(common::NextInSeries(db, areaSeries(scheme.toLongLong()),
                                            QStringLiteral("SELECT MAX(流水号) FROM 考评项目区域对象 WHERE 项目ID = ?"), {item}));
        a.id = db.insert(QStringLiteral("INSERT INTO 考评项目区域对象 (项目ID, 对象, 流水号) VALUES (?, ?, ?)"),
                         {item, objects, a.number}, QStringLiteral("对象ID"));
    });
    return a;
}

// Writes the area row alone; the copies of the text in the scorer rows are refreshed by
// SaveRangeScorer.
void UpdateArea(const db::Db &db, qint64 areaId, const QString &objects)
{
    db.transaction([&] {
        if (db.exec(QStringLiteral("UPDATE 考评项目区域对象 SET 对象 = ? WHERE 对象ID = ?"), {objects, areaId}) != 1)
            throw Refused(AreaGone);
    });
}

void DeleteArea(const db::Db &db, qint64 areaId)
{
    db.transaction([&] {
        if (db.exec(QStringLiteral("DELETE FROM 考评项目区域对象 WHERE 对象ID = ?"), {areaId}) != 1)
            throw Refused(AreaGone);
    });
}

// Replaces the areas of the scheme's other items with copies of this item's and returns how many
// other items there are. Two areas and three other items give 6 rows and the result 3. When this
// item has no areas, the others end up with none.
int ApplyAreasToAllItems(const db::Db &db, qint64 item, qint64 scheme)
{
    int changed = 0;
    db.transaction([&] {
        // Taken before anything is read or deleted, so that no area can be numbered in these items
        // meanwhile.
        common::LockNumberSeries(db, areaSeries(scheme));
        changed = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 考评项目 WHERE 标识ID = ? AND 项目ID <> ?"), {scheme, item}).toInt();
        // The item itself is left out here and in the insert, so its areas keep their ids and
        // remain as the source of the copy.
        db.exec(QStringLiteral("DELETE FROM 考评项目区域对象 WHERE 项目ID IN (SELECT 项目ID FROM 考评项目 WHERE 标识ID = ? AND 项目ID <> ?)"),
                {scheme, item});
        db.exec(QStringLiteral("INSERT INTO 考评项目区域对象 (项目ID, 对象, 流水号)"
                               " SELECT i.项目ID, a.对象, a.流水号 FROM 考评项目 i CROSS JOIN 考评项目区域对象 a"
                               " WHERE i.标识ID = ? AND i.项目ID <> ? AND a.项目ID = ? ORDER BY i.项目ID, a.流水号"),
                {scheme, item, item});
    });
    return changed;
}

// ---- Copying -------------------------------------------------------------------

QList<SchemeLine> SchemeItemLines(const db::Db &db, qint64 scheme)
{
    return ReadLines(db, QStringLiteral("SELECT 项目ID, 项目编号, 项目名称 FROM 考评项目 WHERE 标识ID = ? ORDER BY 项目ID"), {scheme});
}

// Makes the target's weights, flags, compositions and scorer rows equal to the source's, replacing
// what the target had. 对象组ID is not among the copied columns, because area ids belong to the
// source item's own areas.
void CopyScorerSettings(const db::Db &db, qint64 source, qint64 target, const QString &employeeNo)
{
    static const QStringList columns = {QStringLiteral("上评"), QStringLiteral("互评"), QStringLiteral("下评"),
                                        QStringLiteral("自评"), QStringLiteral("独评"), QStringLiteral("上评权重组成"),
                                        QStringLiteral("下评权重组成"), QStringLiteral("有互评"), QStringLiteral("本部门互评"),
                                        QStringLiteral("有自评")};
    db.transaction([&] {
        requireItem(db, source);
        requireItem(db, target);
        // Leaves before the delete below, which would otherwise remove the very rows to be copied.
        // It comes after the checks, so an item that is gone is still refused.
        if (source == target)
            return;
        QStringList sets;
        db::Params params;
        for (const QString &c : columns) {
            // Each column has its own subselect with one placeholder for the source, so the
            // parameters are the source once per column and then the target for the WHERE.
            sets.append(QStringLiteral("%1 = (SELECT s.%1 FROM 考评项目 s WHERE s.项目ID = ?)").arg(c));
            params.append(source);
        }
        params.append(target);
        db.exec(QStringLiteral("UPDATE 考评项目 SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE 项目ID = ?"), params);
        // Clears the target's scorers of all groups, so the copied rows replace them and are not
        // added to them.
        db.exec(QStringLiteral("DELETE FROM 项目考评打分部门或岗位 WHERE 项目ID = ?"), {target});
        // The source's rows, stamped with the copier and the server's now.
        db.exec(QStringLiteral("INSERT INTO 项目考评打分部门或岗位 (项目ID, 权重, 组别, 对象选择, 对象, 考评打分部门代号,"
                               " 考评打分岗位代号, CzyDH, updatedate)"
                               " SELECT CAST(? AS INTEGER), 权重, 组别, 对象选择, 对象, 考评打分部门代号, 考评打分岗位代号, %1, %2"
                               " FROM 项目考评打分部门或岗位 WHERE 项目ID = ? ORDER BY ID")
                    .arg(db::sql::textParam(db.engine()), db::sql::serverNow(db.engine())),
                {target, employeeNo, source});
    });
}

} // namespace evaluation::scorers

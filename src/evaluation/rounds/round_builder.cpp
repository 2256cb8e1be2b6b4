/*
 * Builds one evaluation round of a scheme within a single transaction. RoundBuilder::run loads
 * objective values, scorers and items into members, then writes the sheets, their items, the
 * objective values and the scoring rows, each stage relying on what the earlier ones left in the
 * members or the tables. A round is known by its scheme, dates and name, and sheets, items and
 * scoring rows it already has are skipped, so a repeated build adds what is absent. Every stage
 * calls lock first, so they share one number series lock and one time stamp.
 */
#include "evaluation/rounds/round_builder.h"

#include "common/db.h"
#include "common/lookups.h"
#include "common/numbering.h"
#include "evaluation/scheme_setup.h"
#include "platform/vb.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <optional>

namespace evaluation::rounds {

namespace {

// The longest round name 考评表索引.考评表名称 holds.
constexpr int RoundNameLength = 200;

// A null value that still carries the text type, bound where a column should hold NULL and not an
// empty text.
QVariant nullText() { return QVariant(QMetaType::fromType<QString>()); }

// The second blank-separated part of an evaluee code ("" when it has none).
QString secondPart(const QString &code)
{
    // Empty parts are kept: "D01 P05 1234" gives "P05", but two blanks after "D01" give "", which
    // checkSetUp refuses for a ticked post holder.
    const QStringList parts = code.split(QLatin1Char(' '));
    return parts.size() > 1 ? parts[1] : QString();
}

// The three range weights of a composition "A|B|C"; a missing or
// non-numeric part is empty.
std::array<std::optional<double>, 3> compositionParts(const QString &composition)
{
    // "60|40" gives 60 and 40 and leaves the third empty. Empty is kept apart from 0 because
    // checkSetUp refuses the one and accepts the other.
    std::array<std::optional<double>, 3> out;
    const QStringList parts = composition.split(QLatin1Char('|'));
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        const double v = vb::CDbl(parts[i], &ok);
        if (ok)
            out[size_t(i)] = v;
    }
    return out;
}

// Gives the position of a range's weight in a composition "A|B|C", or -1 for a text that is none
// of the three; callers must test for -1 before indexing.
int rangeIndex(const QString &range)
{
    if (range == RangeAll)
        return 0;
    if (range == RangeOwnDept)
        return 1;
    if (range == RangeArea)
        return 2;
    return -1;
}

// The department codes of an area's entries ("code name|code name").
QStringList areaDepartments(const QString &area)
{
    QStringList out;
    for (const QString &entry : area.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        out.append(CodeOf(entry));
    return out;
}

// Inserts rows of the same columns, as many to a statement as the engines'
// parameter limits allow: the full batches through one statement prepared
// once, the rows left over through one more. `written(n)`, when given, is
// told after each statement that the first n rows are in.
void insertRoundRows(const db::Db &db, const QString &table, const QStringList &columns, const QList<db::Params> &rows,
                     const std::function<void(qsizetype)> &written = {})
{
    const qsizetype width = columns.size();
    // With 18 columns this makes 50 rows to a statement, with 23 columns 39. The lower bound of 1
    // keeps the division below valid for very wide tables.
    const qsizetype per = qMax<qsizetype>(1, 900 / width);
    const QString one = QLatin1Char('(') + common::Placeholders(int(width)) + QLatin1Char(')');
    auto statement = [&](qsizetype n) {
        QString values;
        values.reserve(n * (one.size() + 2));
        for (qsizetype i = 0; i < n; ++i) {
            if (i > 0)
                values += QStringLiteral(", ");
            values += one;
        }
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(table, columns.join(QStringLiteral(", ")), values);
    };
    auto batch = [&](qsizetype from, qsizetype n) {
        // The rows are laid end to end, so each must hold exactly `width` values in the order of
        // `columns`; one value too few would shift all that follow.
        db::Params params;
        params.reserve(n * width);
        for (qsizetype i = from; i < from + n; ++i)
            params.append(rows[i]);
        return params;
    };
    // For 120 rows at 50 to a statement there are 2 full batches and 20 rows left over. With no
    // rows neither branch runs, and `written` is not called.
    const qsizetype full = rows.size() / per;
    if (full > 0) {
        QList<db::Params> batches;
        batches.reserve(full);
        for (qsizetype b = 0; b < full; ++b)
            batches.append(batch(b * per, per));
        db.execEach(statement(per), batches, [&](qsizetype done) {
            if (written)
                written(done * per);
        });
    }
    if (const qsizetype rest = rows.size() - full * per; rest > 0) {
        db.exec(statement(rest), batch(full * per, rest));
        if (written)
            written(rows.size());
    }
}

} // namespace

// The key carries the scheme id because serials are counted per scheme, as NextSheetSerial does.
QString SheetSeries(qint64 schemeId) { return QStringLiteral("考评表索引.流水号|%1").arg(schemeId); }

qint64 NextSheetSerial(const db::Db &db, qint64 schemeId)
{
    // MAX over no rows is NULL, so a scheme's first sheet gets 0; a highest serial of 7 gives 8.
    // Call this with the SheetSeries lock held, as buildSheets does, or two builders could get the
    // same number.
    const QVariant max = db.scalar(QStringLiteral("SELECT MAX(流水号) FROM 考评表索引 WHERE 标识ID = ?"), {schemeId});
    return max.isNull() || !max.isValid() ? 0 : max.toLongLong() + 1;
}

QString DepartmentHeadPost(const db::Db &db, const QString &deptCode)
{
    // MIN gives NULL for a department without a head post, which becomes an empty text.
    return db.scalar(QStringLiteral("SELECT MIN(岗位代号) FROM 岗位信息new WHERE 职能部门代号 = ? AND 部门主管 = 1"), {deptCode})
        .toString();
}

// Looks up one supplier; buildScoringRows reads the same table whole, in the same order, to avoid
// a query for each sheet.
QStringList ServingDepartments(const db::Db &db, const QString &supplierCode)
{
    QStringList out;
    db.forEach(QStringLiteral("SELECT 职能部门编号 FROM 供方对应部门 WHERE 供应商编号 = ? ORDER BY ID"), {supplierCode},
               [&](const db::Row &r) { out.append(r.str(QStringLiteral("职能部门编号"))); });
    return out;
}

// Rescales the upper own-department weights of one sheet item to total 100: weights 30 and 20 sum
// to 50 and become 60 and 40. The end of buildScoringRows applies the same rule to a whole round,
// so a change to one belongs in the other.
void RescaleOwnDepartmentWeights(const db::Db &db, qint64 sheetItemId)
{
    const db::Rows rows = db.query(QStringLiteral("SELECT 打分表ID, 权重 FROM 考评打分表"
                                                  " WHERE 考评表ID = ? AND 组别 = '上评' AND 对象选择 = 'B 本部门对象' ORDER BY 打分表ID"),
                                   {sheetItemId});
    double sum = 0;
    for (const db::Row &r : rows)
        sum += r.toDouble(QStringLiteral("权重"));
    // Covers both no rows and weights that cancel out or are all 0, where the division below has
    // no meaning.
    if (sum == 0)
        return;
    for (const db::Row &r : rows) {
        const double weight = r.toDouble(QStringLiteral("权重"));
        const double scaled = weight * (100 / sum);
        // Weights that already total 100 are left alone; the tolerance absorbs rounding in the
        // factor.
        if (qAbs(scaled - weight) > 1e-9)
            db.exec(QStringLiteral("UPDATE 考评打分表 SET 权重 = ? WHERE 打分表ID = ?"), {scaled, r.toLong(QStringLiteral("打分表ID"))});
    }
}

// Returns the message to show, or an empty text when the name can be used. The length is that of
// the name as given, outer blanks included.
QString CheckRoundName(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("请输入本次考评的名称");
    if (name.size() > RoundNameLength)
        return QStringLiteral("考评名称不能超过%1个字").arg(RoundNameLength);
    return QString();
}

// The type code is read from m_in because `input` has been moved from by then. This needs m_in to
// be declared before m_typeCode, as members are initialised in declaration order.
RoundBuilder::RoundBuilder(const db::Db &db, RoundInput input)
    : m_db(db), m_in(std::move(input)), m_typeCode(SchemeTypeCode(m_in.schemeType))
{
}

// Can be called by any stage in any order: the first call takes the lock and the server time,
// later ones return at once, so all rows of a run carry the same m_now. The time is read after the
// lock is held, so waiting for it does not make the stamp stale.
void RoundBuilder::lock()
{
    if (m_locked)
        return;
    common::LockNumberSeries(m_db, SheetSeries(m_in.schemeId));
    m_now = common::ServerDateTime(m_db);
    m_locked = true;
}

// Expects 考评表索引 under the alias s in the query it is added to. Its four placeholders are bound by
// roundParams in this order, so the two must be changed together.
QString RoundBuilder::roundFilter() const
{
    return QStringLiteral("s.标识ID = ? AND s.考评起始日期 = ? AND s.考评终止日期 = ? AND s.考评表名称 = ?");
}

db::Params RoundBuilder::roundParams() const { return {m_in.schemeId, m_in.first, m_in.last, m_in.name}; }

void RoundBuilder::loadObjectiveValues()
{
    lock();
    // Held in m_values until writeObjectiveValues, which needs the sheets to exist.
    m_values = LoadObjectiveValues(m_db, m_in.schemeId, m_in.first, m_in.last);
}

void RoundBuilder::loadScorers()
{
    lock();
    m_scorers.clear();
    // The order matters later: when two entries for an item share post, group and range,
    // buildScoringRows keeps the one read first.
    m_db.forEach(QStringLiteral("SELECT i.项目ID, i.项目编号, s.考评打分部门代号, s.考评打分岗位代号, s.组别, s.对象选择, s.对象, s.权重"
                                " FROM 项目考评打分部门或岗位 s JOIN 考评项目 i ON i.项目ID = s.项目ID"
                                " WHERE i.标识ID = ? AND i.数据类型 = '主观数据'"
                                " ORDER BY s.对象选择, s.考评打分部门代号, s.ID"),
                 {m_in.schemeId}, [&](const db::Row &r) {
                     ScorerEntry e;
                     e.itemId = r.toLong(QStringLiteral("项目ID"));
                     e.itemNumber = r.str(QStringLiteral("项目编号"));
                     e.dept = r.str(QStringLiteral("考评打分部门代号"));
                     e.post = r.str(QStringLiteral("考评打分岗位代号"));
                     e.group = r.str(QStringLiteral("组别"));
                     e.range = r.str(QStringLiteral("对象选择"));
                     e.area = r.str(QStringLiteral("对象"));
                     e.weight = r.toDouble(QStringLiteral("权重"));
                     m_scorers.append(e);
                 });
    // The list is derived from the items and is filled again by loadItems, so loadItems has to
    // come after this method.
    m_peerSelfItems.clear();
}

void RoundBuilder::loadItems()
{
    lock();
    m_items.clear();
    // Items are kept in 项目ID order, which is also the order buildSheetItems inserts them in for
    // each sheet.
    m_db.forEach(QStringLiteral("SELECT * FROM 考评项目 WHERE 标识ID = ? ORDER BY 项目ID"), {m_in.schemeId},
                 [&](const db::Row &r) {
                     SchemeItem it;
                     it.id = r.toLong(QStringLiteral("项目ID"));
                     it.number = r.str(QStringLiteral("项目编号"));
                     it.name = r.str(QStringLiteral("项目名称"));
                     it.dataType = r.str(QStringLiteral("数据类型"));
                     it.dataName = r.str(QStringLiteral("数据名称代号"));
                     it.description = r.str(QStringLiteral("标准描述"));
                     it.fullMarks = r.str(QStringLiteral("满分值"));
                     it.upperComposition = r.str(QStringLiteral("上评权重组成"));
                     it.lowerComposition = r.str(QStringLiteral("下评权重组成"));
                     it.direct = r.flag(QStringLiteral("直接打分"));
                     it.grade = r.flag(QStringLiteral("等级分值"));
                     it.peer = r.flag(QStringLiteral("有互评"));
                     it.ownDeptPeer = r.flag(QStringLiteral("本部门互评"));
                     it.self = r.flag(QStringLiteral("有自评"));
                     it.summary = r.flag(QStringLiteral("有小结"));
                     it.weight = r.toDouble(QStringLiteral("权重"));
                     it.upper = r.toDouble(QStringLiteral("上评"));
                     it.lower = r.toDouble(QStringLiteral("下评"));
                     it.peerWeight = r.toDouble(QStringLiteral("互评"));
                     it.selfWeight = r.toDouble(QStringLiteral("自评"));
                     it.independent = r.toDouble(QStringLiteral("独评"));
                     m_items.append(it);
                 });
    m_peerSelfItems.clear();
    for (const SchemeItem &it : m_items)
        if (it.peer || it.self)
            m_peerSelfItems.append(it);
}

// Runs before the round's first insert and throws Refused with a message naming the item or
// evaluee concerned. It needs m_scorers and m_items loaded: a scorer whose item is not found skips
// the weight and area checks.
void RoundBuilder::checkSetUp() const
{
    auto itemText = [](const QString &number, const QString &name) {
        return QStringLiteral("考评项目“%1 %2”").arg(number, name);
    };
    // Item columns that a round copies and needs.
    const db::Rows nulls = m_db.query(
        QStringLiteral("SELECT 项目ID, 项目编号, 项目名称 FROM 考评项目 WHERE 标识ID = ? AND (项目编号 IS NULL OR 项目名称 IS NULL"
                       " OR 数据类型 IS NULL OR 数据名称代号 IS NULL OR 权重 IS NULL OR 上评 IS NULL OR 下评 IS NULL"
                       " OR 互评 IS NULL OR 自评 IS NULL OR 独评 IS NULL) ORDER BY 项目ID"),
        {m_in.schemeId});
    // The query tests for NULL, so a weight of 0 passes. Only the first item found, by 项目ID, is
    // named.
    if (!nulls.isEmpty()) {
        const db::Row &r = nulls.first();
        throw Refused(QStringLiteral("%1的编号、名称、数据类型、数据名称、权重或组别权重未设置，无法组织考评")
                          .arg(itemText(r.str(QStringLiteral("项目编号")), r.str(QStringLiteral("项目名称")))));
    }
    // The map points into m_items, which must not change while it is in use.
    QHash<QString, const SchemeItem *> byNumber;
    for (const SchemeItem &it : m_items)
        byNumber.insert(it.number, &it);
    for (const ScorerEntry &e : m_scorers) {
        const SchemeItem *it = byNumber.value(e.itemNumber);
        const QString what = it ? itemText(it->number, it->name) : itemText(e.itemNumber, QString());
        if (e.dept.isEmpty() || e.post.isEmpty() || e.group.isEmpty())
            throw Refused(QStringLiteral("%1有打分人的部门、岗位或组别未设置，无法组织考评").arg(what));
        // The remaining checks concern ranges, and independent scorers have none; for them
        // department, post and group are enough.
        if (e.group != UpperGroup && e.group != LowerGroup)
            continue;
        const int range = rangeIndex(e.range);
        // An unknown range is passed over here, and buildScoringRows makes no row from it either.
        if (range < 0 || !it)
            continue;
        const QString composition = e.group == UpperGroup ? it->upperComposition : it->lowerComposition;
        // With "60|40" an area scorer is refused, while "60|40|0" is accepted as a deliberate 0.
        // Without this check rangeRow would quietly use 0 for the missing weight.
        if (!compositionParts(composition)[size_t(range)])
            throw Refused(QStringLiteral("%1的%2权重组成中没有“%3”的权重，无法组织考评").arg(what, e.group, e.range));
        // areaDepartments takes the code from "code name" entries, so each entry has to have the
        // blank that parts the two.
        if (range == 2)
            for (const QString &entry : e.area.split(QLatin1Char('|'), Qt::SkipEmptyParts))
                if (!entry.contains(QLatin1Char(' ')))
                    throw Refused(QStringLiteral("%1的区域对象“%2”不是“部门编号 部门名称”，无法组织考评").arg(what, entry));
    }
    // The post in the code becomes the scoring post of the peer and self rows, so a ticked evaluee
    // cannot do without it. Unticked ones get no sheet and are not checked.
    if (m_typeCode == 2)
        for (const Evaluee &e : m_in.evaluees)
            if (e.ticked && secondPart(e.code).isEmpty())
                throw Refused(QStringLiteral("考评对象“%1”的编号中没有岗位，无法组织考评").arg(e.code));
}

// Adds a sheet for each ticked evaluee the round does not have yet, then loads the sheets the
// later stages work on. Returns false when there are none, and run stops there.
bool RoundBuilder::buildSheets()
{
    lock();
    checkSetUp();

    // Whether a code's sheet is taken: the first grid row with the code decides.
    QHash<QString, bool> taken;
    for (const Evaluee &e : m_in.evaluees)
        if (!taken.contains(e.code))
            taken.insert(e.code, e.ticked);

    // Codes that already have a sheet in this round, from an earlier build or, further down, from
    // this one.
    QSet<QString> existing;
    m_db.forEach(QStringLiteral("SELECT s.考评对象编号 FROM 考评表索引 s WHERE ") + roundFilter(), roundParams(),
                 [&](const db::Row &r) { existing.insert(r.str(QStringLiteral("考评对象编号"))); });

    qint64 serial = NextSheetSerial(m_db, m_in.schemeId);
    const QString number = m_in.schemeNumber.trimmed();
    QList<db::Params> rows;
    for (const Evaluee &e : m_in.evaluees) {
        if (!e.ticked)
            continue;
        // Every ticked row uses up a serial, even when it is then skipped. If the next serial is 5
        // and the second of three ticked rows has a sheet already, the new sheets get 5 and 7.
        const qint64 s = serial++;
        // A ticked row is also skipped when an earlier grid row with the same code was unticked,
        // since the first one decides.
        if (!taken.value(e.code) || existing.contains(e.code))
            continue;
        // Serial 7 of scheme number "KP01" gives the sheet number "KP01-00000007". The values must
        // stay in the order of the column list below.
        rows.append({m_in.schemeId, number, number + QLatin1Char('-') + QStringLiteral("%1").arg(s, 8, 10, QLatin1Char('0')),
                     m_in.schemeType, e.code, e.name, m_in.name, m_now.date(), m_in.first, m_in.last, m_in.deptNo,
                     m_in.postNo, e.summaryPost.isEmpty() ? nullText() : QVariant(e.summaryPost), s, m_in.employeeNo, m_now});
        // Keeps a later ticked row with the same code from getting a second sheet.
        existing.insert(e.code);
    }
    insertRoundRows(m_db, QStringLiteral("考评表索引"),
                    {QStringLiteral("标识ID"), QStringLiteral("体系编号"), QStringLiteral("考评表编号"), QStringLiteral("考评类型"),
                     QStringLiteral("考评对象编号"), QStringLiteral("考评对象"), QStringLiteral("考评表名称"), QStringLiteral("考评日期"),
                     QStringLiteral("考评起始日期"), QStringLiteral("考评终止日期"), QStringLiteral("考评负责部门代号"),
                     QStringLiteral("考评负责岗位代号"), QStringLiteral("考评小结岗位"), QStringLiteral("流水号"), QStringLiteral("CzyDH"),
                     QStringLiteral("updatedate")},
                    rows);
    m_sheetsAdded += int(rows.size());

    // The sheets are read back because the inserts do not hand over their ids, and to take in
    // sheets from an earlier build. Sheets whose evaluee is unticked or absent from the grid stay
    // in the table but out of m_sheets, so the later stages add no items or scoring rows to them.
    m_sheets.clear();
    m_db.forEach(QStringLiteral("SELECT s.考评表ID, s.考评表编号, s.考评对象编号, s.考评对象 FROM 考评表索引 s WHERE ")
                     + roundFilter() + QStringLiteral(" ORDER BY s.考评表ID"),
                 roundParams(), [&](const db::Row &r) {
                     const QString code = r.str(QStringLiteral("考评对象编号"));
                     if (taken.value(code))
                         m_sheets.append({r.toLong(QStringLiteral("考评表ID")), r.str(QStringLiteral("考评表编号")), code,
                                          r.str(QStringLiteral("考评对象"))});
                 });
    return !m_sheets.isEmpty();
}

// Copies every scheme item onto every sheet in m_sheets, with its texts, flags and weights, so
// buildSheets and loadItems have to come first.
void RoundBuilder::buildSheetItems()
{
    lock();
    QSet<QString> existing;
    m_db.forEach(QStringLiteral("SELECT t.考评表索引ID, t.项目编号 FROM 考评表 t JOIN 考评表索引 s ON s.考评表ID = t.考评表索引ID WHERE ")
                     + roundFilter(),
                 roundParams(), [&](const db::Row &r) {
                     existing.insert(QString::number(r.toLong(QStringLiteral("考评表索引ID"))) + QLatin1Char('|')
                                     + r.str(QStringLiteral("项目编号")));
                 });
    QList<db::Params> rows;
    for (const RoundSheet &sheet : m_sheets)
        for (const SchemeItem &it : m_items) {
            // The id is all digits, so the first "|" ends it and two different pairs cannot give
            // the same key, whatever the item number holds.
            const QString key = QString::number(sheet.id) + QLatin1Char('|') + it.number;
            if (existing.contains(key))
                continue;
            existing.insert(key);
            // The weights follow the column list, not the order of the SchemeItem fields: the peer
            // weight stands between upper and lower.
            rows.append({sheet.id, it.number, it.name, it.dataType, it.dataName, it.description, it.direct ? 1 : 0,
                         it.grade ? 1 : 0, it.weight, it.upper, it.peerWeight, it.lower, it.selfWeight, it.independent,
                         it.fullMarks, it.upperComposition, it.lowerComposition, it.peer ? 1 : 0, it.ownDeptPeer ? 1 : 0,
                         it.self ? 1 : 0, it.summary ? 1 : 0, m_in.employeeNo, m_now});
        }
    insertRoundRows(m_db, QStringLiteral("考评表"),
                    {QStringLiteral("考评表索引ID"), QStringLiteral("项目编号"), QStringLiteral("项目名称"), QStringLiteral("数据类型"),
                     QStringLiteral("数据名称代号"), QStringLiteral("标准描述"), QStringLiteral("直接打分"), QStringLiteral("等级分值"),
                     QStringLiteral("权重"), QStringLiteral("上评"), QStringLiteral("互评"), QStringLiteral("下评"),
                     QStringLiteral("自评"), QStringLiteral("独评"), QStringLiteral("满分值"), QStringLiteral("上评权重组成"),
                     QStringLiteral("下评权重组成"), QStringLiteral("有互评"), QStringLiteral("本部门互评"), QStringLiteral("有自评"),
                     QStringLiteral("有小结"), QStringLiteral("czydh"), QStringLiteral("updatedate")},
                    rows);
    m_itemsAdded += int(rows.size());
}

void RoundBuilder::writeObjectiveValues()
{
    lock();
    QList<qint64> ids;
    for (const RoundSheet &s : m_sheets)
        ids.append(s.id);
    // The ids cover sheets from an earlier build as well as new ones. The result replaces
    // m_objectiveWritten, whereas the counts of added rows add up.
    m_objectiveWritten = WriteObjectiveValues(m_db, ids, m_values);
}

// Lays out one row of 考评打分表 for all five groups, in the order of the column list in
// buildScoringRows; the two must be changed together. `weight` is the scorer's own, `groupWeight`
// that of the group within the item and `regionWeight` that of the range within the group. An
// empty range is stored as NULL.
db::Params RoundBuilder::scoringRow(const ScoringTarget &t, const QString &dept, const QString &post, double weight,
                                    const QString &group, const QString &range, double groupWeight,
                                    double regionWeight) const
{
    const SchemeItem &item = t.item;
    return {t.sheetItemId, t.sheet.id, dept, post, t.sheet.evalueeCode, t.sheet.evalueeName, item.id,
            item.number, item.name, item.description, item.direct ? 1 : 0, item.grade ? 1 : 0,
            weight, group, range.isEmpty() ? nullText() : QVariant(range), groupWeight, regionWeight,
            m_in.name};
}

// Upper and lower rows differ only in the composition and group weight they take from the item.
// With the composition "60|30|10" an own-department scorer, at position 1, gets the region weight
// 30.
db::Params RoundBuilder::rangeRow(const ScorerEntry &scorer, const ScoringTarget &t, bool upper) const
{
    const int range = rangeIndex(scorer.range);
    const double regionWeight =
        range < 0 ? 0
                  : compositionParts(upper ? t.item.upperComposition : t.item.lowerComposition)[size_t(range)].value_or(0);
    return scoringRow(t, scorer.dept, scorer.post, scorer.weight, upper ? UpperGroup : LowerGroup, scorer.range,
                      upper ? t.item.upper : t.item.lower, regionWeight);
}

// Like the other methods ending in Sql, this returns the values of one row for insertRoundRows,
// not a statement. Independent scorers have no range, so the region weight is 0.
db::Params RoundBuilder::独评组Sql(const ScorerEntry &scorer, const ScoringTarget &t) const
{
    return scoringRow(t, scorer.dept, scorer.post, scorer.weight, IndependentGroup, QString(), t.item.independent, 0);
}

db::Params RoundBuilder::上评组Sql(const ScorerEntry &scorer, const ScoringTarget &t) const { return rangeRow(scorer, t, true); }

db::Params RoundBuilder::下评组Sql(const ScorerEntry &scorer, const ScoringTarget &t) const { return rangeRow(scorer, t, false); }

// Peers come from the round's evaluees and not from a scorer entry, so there is no weight of their
// own: the item's peer weight fills both the row weight and the group weight.
db::Params RoundBuilder::互评组Sql(const QString &dept, const QString &post, const ScoringTarget &t) const
{
    return scoringRow(t, dept, post, t.item.peerWeight, PeerGroup, QString(), t.item.peerWeight, 0);
}

// The department form, where `post` is the head post of the other department; the row is laid out
// the same way.
db::Params RoundBuilder::互评组Sql_A(const QString &dept, const QString &post, const ScoringTarget &t) const
{
    return 互评组Sql(dept, post, t);
}

// As with peers, the item's own weight for the group serves as both row weight and group weight.
db::Params RoundBuilder::自评组Sql(const QString &dept, const QString &post, const ScoringTarget &t) const
{
    return scoringRow(t, dept, post, t.item.selfWeight, SelfGroup, QString(), t.item.selfWeight, 0);
}

// Works out who scores what: lookups are read into hashes once, the rows for each sheet and item
// are collected in memory, then inserted in batches, and last the own-department weights are
// rescaled. It needs the rows of buildSheetItems in the table, because each scoring row refers to
// the id of its sheet item.
void RoundBuilder::buildScoringRows()
{
    lock();
    // Head post of each department (the lowest post code among its head posts).
    QHash<QString, QString> headPost;
    // Reading in post order makes the first post seen for a department its lowest, the one
    // DepartmentHeadPost would give.
    m_db.forEach(QStringLiteral("SELECT 职能部门代号, 岗位代号 FROM 岗位信息new WHERE 部门主管 = 1 ORDER BY 岗位代号"), {},
                 [&](const db::Row &r) {
                     const QString dept = r.str(QStringLiteral("职能部门代号"));
                     if (!headPost.contains(dept))
                         headPost.insert(dept, r.str(QStringLiteral("岗位代号")));
                 });
    // Serving departments of suppliers (and of contracts, by contract number).
    const bool served = m_typeCode == 3 || m_typeCode == 4;
    QHash<QString, QStringList> serving;
    if (served)
        m_db.forEach(QStringLiteral("SELECT 供应商编号, 职能部门编号 FROM 供方对应部门 ORDER BY ID"), {}, [&](const db::Row &r) {
            serving[r.str(QStringLiteral("供应商编号"))].append(r.str(QStringLiteral("职能部门编号")));
        });

    // This map and the next point into m_items and m_scorers, so neither list may change until the
    // rows are collected.
    QHash<QString, const SchemeItem *> itemByNumber;
    for (const SchemeItem &it : m_items)
        itemByNumber.insert(it.number, &it);
    // Each item's entries keep the order of loadScorers, on which the choice between duplicates
    // rests.
    QHash<QString, QList<const ScorerEntry *>> scorersByItem;
    for (const ScorerEntry &e : m_scorers)
        scorersByItem[e.itemNumber].append(&e);

    // The round's subjective sheet items, by sheet.
    QHash<qint64, QList<QPair<qint64, QString>>> sheetItems;
    m_db.forEach(QStringLiteral("SELECT t.ID, t.考评表索引ID, t.项目编号 FROM 考评表 t JOIN 考评表索引 s ON s.考评表ID = t.考评表索引ID"
                                " WHERE t.数据类型 = '主观数据' AND ")
                     + roundFilter() + QStringLiteral(" ORDER BY t.ID"),
                 roundParams(), [&](const db::Row &r) {
                     sheetItems[r.toLong(QStringLiteral("考评表索引ID"))].append(
                         {r.toLong(QStringLiteral("ID")), r.str(QStringLiteral("项目编号"))});
                 });

    QSet<QString> existing;
    // The department is not part of the key, so a post scores a sheet item once for each group and
    // range. The 0x1f separator keeps neighbouring parts from running together, as "1" and "23"
    // would with "12" and "3".
    auto keyOf = [](qint64 sheetItem, const QString &post, const QString &group, const QString &range) {
        return QString::number(sheetItem) + QChar(0x1f) + post + QChar(0x1f) + group + QChar(0x1f) + range;
    };
    m_db.forEach(QStringLiteral("SELECT r.考评表ID, r.岗位编号, r.组别, r.对象选择 FROM 考评打分表 r"
                                " JOIN 考评表索引 s ON s.考评表ID = r.考评索引ID WHERE ")
                     + roundFilter(),
                 roundParams(), [&](const db::Row &r) {
                     existing.insert(keyOf(r.toLong(QStringLiteral("考评表ID")), r.str(QStringLiteral("岗位编号")),
                                           r.str(QStringLiteral("组别")), r.str(QStringLiteral("对象选择"))));
                 });

    QList<db::Params> rows;
    // The number of rows written up to the end of each sheet's.
    QList<qsizetype> sheetEnds;
    sheetEnds.reserve(m_sheets.size());
    for (const RoundSheet &sheet : m_sheets) {
        // For the post holder "D01 P05 1234" these are "D01" and "P05". The second part is used
        // for post holders only.
        const QString first = CodeOf(sheet.evalueeCode);
        const QString second = secondPart(sheet.evalueeCode);
        // The departments whose own-department and area scorers score this evaluee.
        const QStringList ownDepts = served ? serving.value(sheet.evalueeCode) : QStringList{first};

        // A supplier or contract without serving departments has an empty ownDepts, so only
        // independent scorers and those of the range for all evaluees score it.
        for (const auto &entry : sheetItems.value(sheet.id)) {
            // Plain names: the lambda below captures them, which clang does
            // not allow for structured bindings.
            const qint64 sheetItemId = entry.first;
            const QString &itemNumber = entry.second;
            // A sheet from an earlier build may carry an item the scheme no longer has; it gets no
            // new scoring rows.
            const SchemeItem *item = itemByNumber.value(itemNumber);
            if (!item)
                continue;
            const ScoringTarget target{sheetItemId, sheet, *item};
            // Drops a row whose key was stored earlier or collected in this pass, so the first of
            // several equal entries wins and a repeated build does not double the rows.
            auto add = [&](const QString &post, const QString &group, const QString &range, db::Params row) {
                const QString key = keyOf(sheetItemId, post, group, range);
                if (existing.contains(key))
                    return;
                existing.insert(key);
                rows.append(std::move(row));
            };

            for (const ScorerEntry *e : scorersByItem.value(itemNumber)) {
                // Independent scorers score every evaluee, whatever range their entry holds, and
                // their key has an empty range to match the NULL stored.
                if (e->group == IndependentGroup) {
                    add(e->post, IndependentGroup, QString(), 独评组Sql(*e, target));
                    continue;
                }
                if (e->group != UpperGroup && e->group != LowerGroup)
                    continue;
                const int range = rangeIndex(e->range);
                if (range < 0)
                    continue;
                const bool upper = e->group == UpperGroup;
                bool scores = false;
                if (range == 0)
                    scores = true;
                else if (range == 1)
                    scores = ownDepts.contains(e->dept);
                else {
                    // One shared department is enough: with the area "D01 x|D03 y" a supplier
                    // served by D02 and D03 is scored.
                    const QStringList area = areaDepartments(e->area);
                    for (const QString &d : ownDepts)
                        if (area.contains(d)) {
                            scores = true;
                            break;
                        }
                }
                if (scores)
                    add(e->post, e->group, e->range, upper ? 上评组Sql(*e, target) : 下评组Sql(*e, target));
            }

            // Suppliers and contracts have no posts that could score, so only departments and post
            // holders get peer and self rows.
            if ((!item->peer && !item->self) || (m_typeCode != 1 && m_typeCode != 2))
                continue;
            if (item->peer) {
                // Peers are the evaluees of m_sheets, earlier sheets included, so an evaluee added
                // in a repeated build also becomes a scorer on the sheets that were there before.
                for (const RoundSheet &other : m_sheets) {
                    if (m_typeCode == 2) {
                        // Posts are compared, not whole codes, so two holders of one post do not
                        // score each other. Elsewhere `add` lets such a shared post through once
                        // for each sheet item.
                        if (secondPart(other.evalueeCode) == second)
                            continue;
                        // Limits peers to the evaluee's own department when the item asks for it;
                        // this applies to post holders only.
                        if (item->ownDeptPeer && CodeOf(other.evalueeCode) != first)
                            continue;
                        add(secondPart(other.evalueeCode), PeerGroup, QString(),
                            互评组Sql(CodeOf(other.evalueeCode), secondPart(other.evalueeCode), target));
                    } else {
                        if (other.evalueeCode == sheet.evalueeCode)
                            continue;
                        // A department scores through its head post, so one without a head post
                        // gives no peer row.
                        const QString head = headPost.value(other.evalueeCode);
                        if (!head.isEmpty())
                            add(head, PeerGroup, QString(), 互评组Sql_A(other.evalueeCode, head, target));
                    }
                }
            }
            if (item->self) {
                // A post holder's self row goes to the holder's own post, a department's to its
                // head post; without a head post there is no self row.
                if (m_typeCode == 2)
                    add(second, SelfGroup, QString(), 自评组Sql(first, second, target));
                else if (const QString head = headPost.value(sheet.evalueeCode); !head.isEmpty())
                    add(head, SelfGroup, QString(), 自评组Sql(sheet.evalueeCode, head, target));
            }
        }
        // Running totals: a sheet that gained no rows repeats the total of the one before it.
        sheetEnds.append(rows.size());
    }
    int sheetsDone = 0;
    auto written = [&](qsizetype n) {
        // Counts the sheets whose last row is in. With ends 30, 60, 60 and 90, 50 written rows
        // make 1 sheet done and 60 make 3, the one without rows included.
        const int done = int(std::upper_bound(sheetEnds.cbegin(), sheetEnds.cend(), n) - sheetEnds.cbegin());
        // Progress is reported only when another sheet is complete, not for every batch of a large
        // sheet.
        if (done != sheetsDone && m_progress)
            m_progress(done);
        sheetsDone = done;
    };
    insertRoundRows(m_db, QStringLiteral("考评打分表"),
                    {QStringLiteral("考评表ID"), QStringLiteral("考评索引ID"), QStringLiteral("部门编号"), QStringLiteral("岗位编号"),
                     QStringLiteral("考评对象编号"), QStringLiteral("考评对象"), QStringLiteral("项目ID"), QStringLiteral("项目编号"),
                     QStringLiteral("项目名称"), QStringLiteral("标准描述"), QStringLiteral("直接打分"), QStringLiteral("等级分值"),
                     QStringLiteral("权重"), QStringLiteral("组别"), QStringLiteral("对象选择"), QStringLiteral("组别权重"),
                     QStringLiteral("区域权重"), QStringLiteral("考评表名称")},
                    rows, written);
    // With no rows to insert `written` is not called at all, so the full count is reported here.
    if (m_progress && sheetsDone < m_sheets.size())
        m_progress(int(m_sheets.size()));
    m_rowsAdded += int(rows.size());

    // 上评组B权重处理: the upper own-department weights of each sheet item are
    // rescaled to total 100 (a total of 0 stays).
    struct Weighted {
        qint64 id;
        double weight;
    };
    // Read after the insert because the total needs all the rows of an item, old and new. The
    // query covers the whole round, including sheets left out of m_sheets.
    QHash<qint64, QList<Weighted>> ownDeptRows;
    m_db.forEach(QStringLiteral("SELECT r.打分表ID, r.考评表ID, r.权重 FROM 考评打分表 r JOIN 考评表索引 s ON s.考评表ID = r.考评索引ID"
                                " WHERE r.组别 = '上评' AND r.对象选择 = 'B 本部门对象' AND ")
                     + roundFilter() + QStringLiteral(" ORDER BY r.打分表ID"),
                 roundParams(), [&](const db::Row &r) {
                     ownDeptRows[r.toLong(QStringLiteral("考评表ID"))].append(
                         {r.toLong(QStringLiteral("打分表ID")), r.toDouble(QStringLiteral("权重"))});
                 });
    for (auto it = ownDeptRows.cbegin(); it != ownDeptRows.cend(); ++it) {
        double sum = 0;
        for (const Weighted &w : it.value())
            sum += w.weight;
        // Scaling to 100 would divide by zero here.
        if (sum == 0)
            continue;
        for (const Weighted &w : it.value()) {
            // Weights 40 and 40 sum to 80, so the factor is 1.25 and both become 50.
            const double scaled = w.weight * (100 / sum);
            if (qAbs(scaled - w.weight) > 1e-9)
                m_db.exec(QStringLiteral("UPDATE 考评打分表 SET 权重 = ? WHERE 打分表ID = ?"), {scaled, w.id});
        }
    }
}

// Returns true when the round was built, and false when no evaluee has a sheet, in which case the
// steps end after 3. `afterStep` gets the numbers 1 to 7 from inside the transaction, so a slow
// callback keeps the lock held longer.
bool RoundBuilder::run(const std::function<void(int)> &afterStep)
{
    bool built = false;
    auto step = [&](int n) {
        if (afterStep)
            afterStep(n);
    };
    // The order is fixed: buildSheets checks the scorers and items loaded before it, the item rows
    // need the sheet ids, and the scoring rows need the ids of the item rows.
    m_db.transaction([&] {
        loadObjectiveValues();
        step(1);
        loadScorers();
        step(2);
        loadItems();
        step(3);
        // Leaving here loses nothing: had a sheet been inserted, m_sheets would hold it and the
        // result would be true.
        if (!buildSheets())
            return;
        step(4);
        buildSheetItems();
        step(5);
        writeObjectiveValues();
        step(6);
        buildScoringRows();
        step(7);
        built = true;
    });
    // The lock and time stamp belong to the transaction just ended, so another run on this object
    // has to take both again.
    m_locked = false;
    return built;
}

} // namespace evaluation::rounds

/*
 * Reads and writes 考评体系标识 schemes and their 考评项目 items, and turns stored values into the texts,
 * choice entries, totals and line counts that a form shows. Item input passes two separate stages:
 * CheckItemInput tests the typed texts without touching the database, while InsertItem and
 * UpdateItem convert and store them without repeating those tests, so the check has to come first.
 * Both writers take the same number lock before they look for a duplicate 项目编号. Expected refusals
 * leave as Refused with a message, and other database errors pass through.
 */
#include "scheme_setup.h"

#include "common/lookups.h"
#include "common/numbering.h"
#include "platform/vb.h"

#include <QHash>
#include <cmath>

namespace evaluation {

// Gives the 1-based position in SchemeTypes, with 0 for a type not in the list.
// ObjectiveDataEntries uses the code minus 1 as an index, so 0 must be handled before that.
int SchemeTypeCode(const QString &type)
{
    const int i = SchemeTypes.indexOf(type);
    return i < 0 ? 0 : i + 1;
}

QString NumberText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    // For a blank text CDbl is not called and ok stays false, so blank input, like any non-numeric
    // text, comes back unchanged instead of as "0".
    bool ok = false;
    const double d = value.toString().trimmed().isEmpty() ? 0 : vb::CDbl(value, &ok);
    if (!ok)
        return value.toString();
    return QString::number(d, 'g', 15);
}

// Entries are a code, one blank and a name, as ReadLines and ReadEntries build them. The cut is at
// the first blank: "01 A B" gives "01" here and "A B" from NameOf. A code must therefore hold no
// blank itself. Without a blank the whole entry is the code and the name is empty.
QString CodeOf(const QString &entry)
{
    const int blank = entry.indexOf(QLatin1Char(' '));
    return blank < 0 ? entry : entry.left(blank);
}

QString NameOf(const QString &entry) { return NameOf(QStringView(entry)).toString(); }

// The result points into the caller's characters and must not outlive them; the QString overload
// copies for that reason.
QStringView NameOf(QStringView entry)
{
    const qsizetype blank = entry.indexOf(QLatin1Char(' '));
    return blank < 0 ? QStringView() : entry.mid(blank + 1);
}

// ---- Schemes -------------------------------------------------------------------

QList<SchemeLine> ReadLines(const db::Db &db, const QString &sql, const db::Params &params)
{
    // The query must select the id, the code and the name in this order, because the columns are
    // taken by position.
    QList<SchemeLine> out;
    db.read(sql, params, [&](const db::Cursor &c) { out.append({c.toLong(0), c.str(1) + QLatin1Char(' ') + c.str(2)}); });
    return out;
}

QStringList ReadEntries(const db::Db &db, const QString &sql, const db::Params &params)
{
    QStringList out;
    db.read(sql, params, [&](const db::Cursor &c) { out << c.str(0) + QLatin1Char(' ') + c.str(1); });
    return out;
}

// A scheme counts as in use while 终止日期 is null; ReadScheme derives active from the same test.
QList<SchemeLine> ReadOwnedSchemes(const db::Db &db, const QString &postNo)
{
    return ReadLines(db,
                     QStringLiteral("SELECT 标识ID, 体系编号, 体系名称 FROM 考评体系标识"
                                    " WHERE 终止日期 IS NULL AND 考评岗位代号 = ? ORDER BY 标识ID"),
                     {postNo});
}

db::Statement SchemeHeaderStatement(qint64 id)
{
    return {QStringLiteral("SELECT 标识ID, 体系编号, 体系名称, 类型, 考评周期要求, 备注,"
                           " 被考核岗位类别代号, 启用日期, 终止日期 FROM 考评体系标识 WHERE 标识ID = ?"),
            {id}};
}

std::optional<SchemeHeader> ReadScheme(const db::Db &db, qint64 id)
{
    const db::Statement st = SchemeHeaderStatement(id);
    const auto r = db.queryOne(st.sql, st.params);
    if (!r)
        return std::nullopt;
    SchemeHeader h;
    h.id = id;
    h.number = r->str(QStringLiteral("体系编号"));
    h.name = r->str(QStringLiteral("体系名称"));
    h.type = r->str(QStringLiteral("类型"));
    h.cycle = r->str(QStringLiteral("考评周期要求"));
    h.remark = r->str(QStringLiteral("备注"));
    // Keeps a null category apart from an empty text, which str alone would not show to the
    // caller.
    h.categoryCodes = r->isNull(QStringLiteral("被考核岗位类别代号")) ? QVariant()
                                                                : QVariant(r->str(QStringLiteral("被考核岗位类别代号")));
    h.start = r->dateTime(QStringLiteral("启用日期"));
    h.active = r->isNull(QStringLiteral("终止日期"));
    return h;
}

// The 终止日期 IS NULL condition makes voiding a one-time step: a second call, or an unknown id,
// changes no row, returns false and leaves the first end date and employee as they were.
bool VoidScheme(const db::Db &db, qint64 id, const QString &employeeNo)
{
    bool voided = false;
    db.transaction([&] {
        const QDateTime now = common::ServerDateTime(db);
        voided = db.exec(QStringLiteral("UPDATE 考评体系标识 SET 终止日期 = ?, czydh = ?, Updatedate = ?"
                                        " WHERE 标识ID = ? AND 终止日期 IS NULL"),
                         {now, employeeNo, now, id})
                 == 1;
    });
    return voided;
}

// ---- Items ---------------------------------------------------------------------

namespace {

// itemOf reads these columns by index, so a column added, removed or moved here needs the same
// change there.
const QString ItemColumns = QStringLiteral("项目ID, 标识ID, 项目编号, 项目名称, 数据类型, 数据名称代号, 标准描述, 权重, 备注,"
                                           " 直接打分, 等级分值, 满分值, 有小结");

// An item from a row of ItemColumns, by position.
ItemRow itemOf(const db::Cursor &c)
{
    ItemRow i;
    i.id = c.toLong(0);
    i.schemeId = c.toLong(1);
    i.number = c.str(2);
    i.name = c.str(3);
    i.dataType = c.str(4);
    i.dataCode = c.str(5);
    i.description = c.str(6);
    i.weight = NumberText(c.value(7));
    i.remark = c.str(8);
    i.direct = c.flag(9);
    i.grade = c.flag(10);
    i.fullMarks = c.str(11);
    i.summary = c.flag(12);
    return i;
}

// The stored values of an input: 数据名称代号 only for an objective item.
QString dataCodeOf(const ItemInput &in)
{
    return in.dataType.trimmed() == ObjectiveData ? in.dataCode.trimmed() : NoObjectiveData;
}

// A grade is stored exactly as chosen because ComputeTotals finds its marks by equality with 等级;
// trimming could break that match. Only a directly typed number is trimmed. An empty value becomes
// a null of string type rather than an empty text.
QVariant fullMarksOf(const ItemInput &in)
{
    const QString v = in.mode == ScoringMode::Direct ? in.fullMarks.trimmed() : in.fullMarks;
    return v.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v);
}

// Refuses a 项目编号 another item of the scheme has; the caller holds the lock.
void refuseTakenNumber(const db::Db &db, qint64 schemeId, const QString &number, qint64 exceptItem)
{
    if (db.queryOne(QStringLiteral("SELECT 项目ID FROM 考评项目 WHERE 标识ID = ? AND 项目编号 = ? AND 项目ID <> ?"),
                    {schemeId, number, exceptItem}))
        throw Refused(QStringLiteral("项目编号已经存在！"));
}

// Wraps the whole transaction, so a unique violation raised anywhere inside it, the commit
// included, reaches the user as the same message as the explicit number check. Other database
// errors are rethrown unchanged.
template <typename Fn> void withNumberNet(Fn fn, const QString &message)
{
    try {
        fn();
    } catch (const db::Error &e) {
        if (e.isUniqueViolation())
            throw Refused(message);
        throw;
    }
}

} // namespace

QList<ItemRow> ReadItems(const db::Db &db, qint64 schemeId)
{
    QList<ItemRow> out;
    db.read(QStringLiteral("SELECT %1 FROM 考评项目 WHERE 标识ID = ? ORDER BY 项目ID").arg(ItemColumns), {schemeId},
            [&](const db::Cursor &c) { out.append(itemOf(c)); });
    return out;
}

std::optional<ItemRow> ReadItem(const db::Db &db, qint64 itemId)
{
    std::optional<ItemRow> item;
    db.read(QStringLiteral("SELECT %1 FROM 考评项目 WHERE 项目ID = ?").arg(ItemColumns), {itemId},
            [&](const db::Cursor &c) { item = itemOf(c); });
    return item;
}

// Returns the first fault only, in the order of the tests, together with the field it belongs to;
// nullopt means the input passed.
std::optional<ItemFault> CheckItemInput(const ItemInput &in, bool pickerHasEntries, bool pickerHasChoice)
{
    const QList<std::pair<QString, ItemField>> required = {{in.number, ItemField::Number},
                                                           {in.name, ItemField::Name},
                                                           {in.description, ItemField::Description},
                                                           {in.weight, ItemField::Weight}};
    for (const auto &[text, field] : required)
        if (text.trimmed().isEmpty())
            return ItemFault{QStringLiteral("请输入完整！"), field};
    // IsNumeric runs first, so CDbl only sees numeric text. A weight of 0 is accepted, a negative
    // one refused.
    if (!vb::IsNumeric(in.weight.trimmed()) || vb::CDbl(in.weight.trimmed()) < 0)
        return ItemFault{QStringLiteral("请输入正确的权重分值！"), ItemField::Weight};
    const QString kind = in.dataType.trimmed();
    if (kind.isEmpty() || (kind != SubjectiveData && kind != ObjectiveData))
        return ItemFault{QStringLiteral("请选择数据类型！"), ItemField::DataType};
    // Required for a subjective item too, although dataCodeOf then stores NoObjectiveData in its
    // place.
    if (in.dataCode.trimmed().isEmpty())
        return ItemFault{QStringLiteral("请选择数据类型！"), ItemField::DataCode};
    // Direct scoring needs a numeric full mark. In the other modes a choice is demanded only if
    // the picker has entries, so an item whose standards are not yet entered can still be saved
    // without one.
    if (in.mode == ScoringMode::Direct) {
        if (!vb::IsNumeric(in.fullMarks.trimmed()))
            return ItemFault{QStringLiteral("请输入满分值"), ItemField::FullMarks, true};
    } else if (pickerHasEntries && !pickerHasChoice) {
        return ItemFault{QStringLiteral("请选择满分值"), ItemField::FullMarks, true};
    }
    return std::nullopt;
}

qint64 InsertItem(const db::Db &db, qint64 schemeId, const ItemInput &in, const QString &employeeNo)
{
    qint64 id = 0;
    withNumberNet(
        [&] {
            db.transaction([&] {
                // The lock must precede the duplicate check; otherwise two sessions could both
                // find the number free and then both insert it.
                common::LockNumberSeries(db, SchemeNumberSeries);
                const QString number = in.number.trimmed();
                // A new item has no id yet, so 0 is passed to exclude none of the existing items.
                refuseTakenNumber(db, schemeId, number, 0);
                id = db.insert(
                    QStringLiteral("INSERT INTO 考评项目 (标识ID, 项目编号, 项目名称, 数据类型, 数据名称代号, 标准描述, 权重,"
                                   " 备注, 直接打分, 等级分值, 满分值, 有小结, czydh, Updatedate)"
                                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {schemeId, number, in.name.trimmed(), in.dataType.trimmed(), dataCodeOf(in), in.description,
                     vb::CDbl(in.weight.trimmed()), in.remark.trimmed(), in.mode == ScoringMode::Direct ? 1 : 0,
                     in.mode == ScoringMode::Grade ? 1 : 0, fullMarksOf(in), in.summary ? 1 : 0, employeeNo,
                     common::ServerDateTime(db)},
                    QStringLiteral("项目ID"));
            });
        },
        QStringLiteral("项目编号已经存在！"));
    return id;
}

void UpdateItem(const db::Db &db, qint64 itemId, const ItemInput &in, const QString &employeeNo)
{
    withNumberNet(
        [&] {
            db.transaction([&] {
                common::LockNumberSeries(db, SchemeNumberSeries);
                // The scheme comes from the stored row, not from the caller, and the lookup also
                // shows whether the item was deleted in the meantime.
                const QVariant scheme = db.scalar(QStringLiteral("SELECT 标识ID FROM 考评项目 WHERE 项目ID = ?"), {itemId});
                if (!scheme.isValid())
                    throw Refused(QStringLiteral("该考评项目已经不存在！"));
                const QString number = in.number.trimmed();
                // The item's own id is excluded, so saving it with its number unchanged is not
                // refused as a duplicate.
                refuseTakenNumber(db, scheme.toLongLong(), number, itemId);
                db.exec(QStringLiteral("UPDATE 考评项目 SET 项目编号 = ?, 项目名称 = ?, 数据类型 = ?, 数据名称代号 = ?,"
                                       " 标准描述 = ?, 权重 = ?, 备注 = ?, 直接打分 = ?, 等级分值 = ?, 满分值 = ?, 有小结 = ?,"
                                       " czydh = ?, Updatedate = ? WHERE 项目ID = ?"),
                        {number, in.name.trimmed(), in.dataType.trimmed(), dataCodeOf(in), in.description.trimmed(),
                         vb::CDbl(in.weight.trimmed()), in.remark.trimmed(), in.mode == ScoringMode::Direct ? 1 : 0,
                         in.mode == ScoringMode::Grade ? 1 : 0, fullMarksOf(in), in.summary ? 1 : 0, employeeNo,
                         common::ServerDateTime(db), itemId});
            });
        },
        QStringLiteral("项目编号已经存在！"));
}

void DeleteItem(const db::Db &db, qint64 itemId)
{
    db.exec(QStringLiteral("DELETE FROM 考评项目 WHERE 项目ID = ?"), {itemId});
}

// If a grade occurs more than once, the first row by 序 and 标准ID counts; ComputeTotals orders its
// subquery the same way so that both give the same marks. An unknown grade or a null 分值 gives 0.
double GradeFullMarks(const db::Db &db, qint64 itemId, const QString &grade)
{
    const QVariant v = db.scalar(
        QStringLiteral("SELECT 分值 FROM 项目考评标准 WHERE 项目ID = ? AND 等级 = ? ORDER BY 序, 标准ID LIMIT 1"),
        {itemId, grade});
    return v.isValid() && !v.isNull() ? vb::CDbl(v) : 0;
}

// Adds up the weights and the weighted full marks. A direct item of weight 30 with full marks 100
// adds 30, and a grade item of weight 20 whose grade is worth 90 adds 18, giving 50 and 48. An
// item that is neither adds only its weight.
Totals ComputeTotals(const db::Db &db, const QList<ItemRow> &items)
{
    // The full marks of every grade item of the schemes shown, in one read.
    QHash<qint64, double> gradeMarks;
    QList<qint64> schemes;
    for (const ItemRow &i : items)
        if (i.grade && !i.direct && !schemes.contains(i.schemeId))
            schemes << i.schemeId;
    // One query per distinct scheme replaces a GradeFullMarks call per item. Its conditions mirror
    // the test above: direct wins over grade, and a null 直接打分 counts as not direct. The grade is
    // taken from the stored 满分值, not from the rows passed in.
    for (qint64 scheme : schemes)
        db.read(QStringLiteral("SELECT i.项目ID, (SELECT s.分值 FROM 项目考评标准 s WHERE s.项目ID = i.项目ID AND s.等级 = i.满分值"
                                  " ORDER BY s.序, s.标准ID LIMIT 1) AS 满分 FROM 考评项目 i"
                                  " WHERE i.标识ID = ? AND i.等级分值 <> 0 AND COALESCE(i.直接打分, 0) = 0"),
                {scheme}, [&](const db::Cursor &c) { gradeMarks.insert(c.toLong(0), c.toDouble(1)); });
    Totals t;
    for (const ItemRow &i : items) {
        const double weight = vb::Val(i.weight);
        t.weight += weight;
        if (i.direct)
            t.fullMarks += weight * vb::Val(i.fullMarks) / 100;
        else if (i.grade)
            t.fullMarks += weight * gradeMarks.value(i.id) / 100;
    }
    return t;
}

// Ten significant digits hide the binary remainder of the summed products, so 0.1 + 0.2 shows as
// 0.3.
QString TotalText(double value)
{
    return QString::number(value, 'g', 10);
}

QStringList ObjectiveDataEntries(const db::Db &db, const QString &schemeType)
{
    // Indexed by SchemeTypeCode minus 1, so the order and length must match SchemeTypes.
    static const QStringList categories = {QStringLiteral("部门"), QStringLiteral("岗位"), QStringLiteral("供方"),
                                           QStringLiteral("合同")};
    const int code = SchemeTypeCode(schemeType);
    QStringList out{NoObjectiveEntry};
    // A type outside SchemeTypes gets the entries of every category; a known one only those of its
    // own. NoObjectiveEntry comes first in both cases.
    if (code == 0)
        out << ReadEntries(db, QStringLiteral("SELECT K编号, K名称 FROM KG客观数据设置 ORDER BY K编号"), {});
    else
        out << ReadEntries(db, QStringLiteral("SELECT K编号, K名称 FROM KG客观数据设置 WHERE 对象类别 = ? ORDER BY K编号"),
                           {categories[code - 1]});
    return out;
}

QStringList FullMarksChoices(const db::Db &db, qint64 itemId, bool grade)
{
    QStringList out;
    db.read(QStringLiteral("SELECT 等级, 分值 FROM 项目考评标准 WHERE 项目ID = ? ORDER BY 序, 标准ID"), {itemId},
            [&](const db::Cursor &c) { out << (grade ? c.str(0) : NumberText(c.value(1))); });
    return out;
}

// Estimates the lines a text takes in a column, wrapping included. The width callback and
// columnWidth must use the same unit.
int DescriptionLineCount(const QString &text, int columnWidth, const std::function<int(const QString &)> &width)
{
    if (columnWidth <= 0)
        return 1;
    int lines = 0;
    QString plain = text;
    // Removed so that a CRLF text splits cleanly and no carriage return is measured as part of a
    // line.
    plain.remove(QLatin1Char('\r'));
    for (const QString &line : plain.split(QLatin1Char('\n'))) {
        const int w = width(line) + 90;
        // Rounds up: in a column of 1000, a line measuring 2000 becomes 2090 and takes 3 lines,
        // while one measuring 910 just fits in 1. An empty line still counts as one.
        if (w > columnWidth)
            lines += w / columnWidth + (w % columnWidth ? 1 : 0);
        else
            ++lines;
    }
    return qMax(1, lines);
}

} // namespace evaluation

/*
 * Carries collected values into sheet items in two steps. LoadObjectiveValues gathers them for a
 * scheme and period, and WriteObjectiveValues matches them to the items of the given sheets and
 * updates those. Both derive the item key through ObjectiveItemNumber, so the keys agree. The
 * order of the list passed between them is significant, since the earliest matching value wins.
 */
#include "evaluation/rounds/objective_values.h"

#include "common/db.h"
#include "platform/vb.h"

#include <QHash>
#include <cmath>
#include <optional>

namespace evaluation::rounds {

namespace {

// A collected value as a number, or nothing when it is not a finite number.
std::optional<double> objectiveNumber(const QString &text)
{
    bool ok = false;
    const double v = vb::CDbl(text, &ok);
    // An infinity or NaN would otherwise end up in both 考评数据 and 分值.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

QString ObjectiveItemNumber(const QString &dataName)
{
    // A name that starts with a blank gives an empty number, as the cut is then at position 0.
    const int blank = dataName.indexOf(QLatin1Char(' '));
    return blank < 0 ? dataName : dataName.left(blank);
}

QList<ObjectiveValue> LoadObjectiveValues(const db::Db &db, qint64 schemeId, const QDate &first, const QDate &last)
{
    QList<ObjectiveValue> values;
    const db::Rows items = db.query(QStringLiteral("SELECT 数据名称代号 FROM 考评项目"
                                                   " WHERE 数据类型 = '客观数据' AND 标识ID = ? ORDER BY 项目ID"),
                                    {schemeId});
    QStringList done;
    for (const db::Row &item : items) {
        const QString k = ObjectiveItemNumber(item.str(QStringLiteral("数据名称代号")));
        // Two items of one objective-data item read the same rows; the first
        // of them decides, so reading them once gives the same matches.
        if (done.contains(k))
            continue;
        done.append(k);
        // With no run for the period, MAX(ID) is NULL, the comparison matches nothing and the item
        // adds no values. A latest run without detail rows also adds none; earlier runs are not
        // consulted.
        db.forEach(QStringLiteral("SELECT d.对象编号, d.对象名称, d.客观数据"
                                  " FROM KG客观数据明细 d"
                                  " JOIN KG客观数据记录 r ON r.客观数据记录编号 = d.客观数据记录编号"
                                  " WHERE r.ID = (SELECT MAX(ID) FROM KG客观数据记录"
                                  "               WHERE K编号 = ? AND 考评开始日期 = ? AND 考评结束日期 = ?)"
                                  " ORDER BY d.ID"),
                   {k, first, last}, [&](const db::Row &row) {
                       values.append({k, row.str(QStringLiteral("对象编号")), row.str(QStringLiteral("对象名称")),
                                      row.str(QStringLiteral("客观数据"))});
                   });
    }
    return values;
}

int WriteObjectiveValues(const db::Db &db, const QList<qint64> &sheetIds, const QList<ObjectiveValue> &values)
{
    // Without sheets the IN list below would have no placeholders.
    if (sheetIds.isEmpty() || values.isEmpty())
        return 0;

    // Per objective-data item: the position of its first shared ("@") value
    // and of the first value of each object code.
    struct Lookup {
        qsizetype shared = -1;
        QHash<QString, qsizetype> byCode;
    };
    QHash<QString, Lookup> lookup;
    for (qsizetype i = 0; i < values.size(); ++i) {
        // Creates the entry on first sight of an item, with shared at -1 meaning no "@" value yet.
        Lookup &l = lookup[values[i].item];
        if (values[i].objectCode.startsWith(QLatin1Char('@'))) {
            if (l.shared < 0)
                l.shared = i;
        } else if (!l.byCode.contains(values[i].objectCode)) {
            // Later values for the same code are ignored, so the stored position is that of the
            // first.
            l.byCode.insert(values[i].objectCode, i);
        }
    }

    int written = 0;
    // Limits the bound parameters per query: 1200 sheets are read as 500, 500 and 200.
    constexpr qsizetype chunk = 500;
    for (qsizetype from = 0; from < sheetIds.size(); from += chunk) {
        const QList<qint64> part = sheetIds.mid(from, chunk);
        QStringList marks;
        db::Params params;
        for (qint64 id : part) {
            marks.append(QStringLiteral("?"));
            params.append(id);
        }
        const db::Rows rows = db.query(QStringLiteral("SELECT s.考评对象编号, t.数据名称代号, t.ID"
                                                      " FROM 考评表索引 s JOIN 考评表 t ON t.考评表索引ID = s.考评表ID"
                                                      " WHERE t.数据类型 = '客观数据' AND s.考评表ID IN (%1)"
                                                      " ORDER BY t.ID")
                                           .arg(marks.join(QLatin1Char(','))),
                                       params);
        for (const db::Row &row : rows) {
            const auto l = lookup.constFind(ObjectiveItemNumber(row.str(QStringLiteral("数据名称代号"))));
            if (l == lookup.constEnd())
                continue;
            // The earlier of the shared and the own value wins, whichever kind it is. With A01 at
            // position 0, "@" at 1 and A02 at 2, sheet A01 takes position 0, but A02 takes 1
            // because its own value comes later.
            qsizetype at = l->shared;
            const auto own = l->byCode.constFind(row.str(QStringLiteral("考评对象编号")));
            if (own != l->byCode.constEnd() && (at < 0 || *own < at))
                at = *own;
            if (at < 0)
                continue;
            // The position is already settled here, so an unusable value skips the item without
            // trying a later match.
            const std::optional<double> v = objectiveNumber(values[at].value);
            if (!v)
                continue;
            db.exec(QStringLiteral("UPDATE 考评表 SET 考评数据 = ?, 分值 = ? WHERE ID = ?"),
                    {*v, *v, row.toLong(QStringLiteral("ID"))});
            // Counts updates issued, including those that store the value the item already had.
            ++written;
        }
    }
    return written;
}

} // namespace evaluation::rounds

/*
 * Supplies the built-in custom kind, splits list entries of the form "code name", and writes rows
 * in batches of multi-row INSERT statements. The functions share no state.
 */
#include "drafting_types.h"

#include "common/db.h"

namespace documents::drafting {

KindSettings CustomKind()
{
    KindSettings k;
    k.文件名称 = QStringLiteral("自定义文件");
    k.文头 = QStringLiteral("(自)");
    k.是否部门简称 = true;
    k.是否含年 = true;
    k.是否含月 = true;
    k.流水号位数 = 6;
    k.文件编号 = QStringLiteral("自定义文件");
    return k;
}

QString CodeOfEntry(const QString &entry)
{
    const qsizetype sp = entry.indexOf(QLatin1Char(' '));
    return sp < 0 ? entry : entry.left(sp);
}

// For "D01 Sales North" this gives "Sales". An entry without a blank gives an empty name, whereas
// CodeOfEntry returns its whole text.
QString NameOfEntry(const QString &entry)
{
    const qsizetype sp = entry.indexOf(QLatin1Char(' '));
    if (sp < 0)
        return {};
    const QString rest = entry.mid(sp + 1);
    const qsizetype sp2 = rest.indexOf(QLatin1Char(' '));
    return sp2 < 0 ? rest : rest.left(sp2);
}

void InsertRows(const db::Db &db, const QString &table, const QString &columns, const QList<QVariantList> &rows)
{
    constexpr qsizetype rowsPerStatement = 100;
    // 250 rows become three statements, for rows 0-99, 100-199 and 200-249. No transaction is
    // opened here, so undoing the earlier batches when a later one fails is up to the caller's.
    for (qsizetype first = 0; first < rows.size(); first += rowsPerStatement) {
        const qsizetype last = std::min(rows.size(), first + rowsPerStatement);
        QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns + QStringLiteral(") VALUES ");
        db::Params params;
        for (qsizetype i = first; i < last; ++i) {
            QString marks;
            for (qsizetype v = 0; v < rows[i].size(); ++v)
                marks += v == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
            sql += (i > first ? QStringLiteral(", (") : QStringLiteral("(")) + marks + QLatin1Char(')');
            params += rows[i];
        }
        db.exec(sql, params);
    }
}

} // namespace documents::drafting

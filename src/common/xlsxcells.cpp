// The sheet-name check and the reading of numeric cells: used by the program
// and by the workbook writer in the module tavrin_xlsx, which builds this file
// in as well.
#include "xlsxexport.h"

#include <cmath>

namespace common::xlsx {

QString checkSheetName(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("工作表名称不能为空");
    if (name.size() > 31)
        return QStringLiteral("工作表名称“%1”超过31个字符").arg(name);
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    for (QChar ch : name)
        if (forbidden.contains(ch))
            return QStringLiteral("工作表名称“%1”不能包含以下字符：[ ] : * ? / \\").arg(name);
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return QStringLiteral("工作表名称“%1”不能以单引号开头或结尾").arg(name);
    return QString();
}

std::optional<double> cellNumber(const QString &text)
{
    const QString t = text.trimmed();
    const qsizetype n = t.size();
    qsizetype i = 0;
    auto digit = [&](qsizetype k) { return k < n && t[k] >= QLatin1Char('0') && t[k] <= QLatin1Char('9'); };
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    // Whole part: digits, or groups of three after a first group of one to
    // three digits.
    int mantissaDigits = 0;
    qsizetype group = 0;
    bool grouped = false;
    while (digit(i) || (i < n && t[i] == QLatin1Char(','))) {
        if (t[i] == QLatin1Char(',')) {
            if (group == 0 || group > 3 || (grouped && group != 3))
                return std::nullopt;
            grouped = true;
            group = 0;
        } else {
            ++group;
            ++mantissaDigits;
        }
        ++i;
    }
    if (grouped && group != 3)
        return std::nullopt;
    if (i < n && t[i] == QLatin1Char('.')) {
        ++i;
        while (digit(i)) {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            ++i;
        if (!digit(i))
            return std::nullopt;
        while (digit(i))
            ++i;
    }
    if (i != n)
        return std::nullopt;
    bool ok = false;
    const double v = grouped ? QString(t).remove(QLatin1Char(',')).toDouble(&ok) : t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace common::xlsx

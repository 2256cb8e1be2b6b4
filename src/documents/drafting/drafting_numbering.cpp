#include "drafting_numbering.h"

#include "common/numbering.h"

namespace documents::drafting {

namespace {

QString likePattern(const QString &prefix)
{
    QString p = prefix;
    p.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    p.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    p.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return p + QLatin1Char('%');
}

} // namespace

QString ComposeNumberPrefix(const KindSettings &kind, const QString &deptShortName, const QDate &date)
{
    QString prefix = kind.文头;
    if (kind.是否部门简称)
        prefix += deptShortName;
    if (kind.是否含年)
        prefix += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    if (kind.是否含月)
        prefix += QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
    return prefix + QLatin1Char('-');
}

QString FormatDocumentNumber(const QString &prefix, int serial, int digits)
{
    return prefix + QStringLiteral("%1").arg(serial, qMax(1, digits), 10, QLatin1Char('0'));
}

DocumentNumber NextDocumentNumber(const db::Db &db, const KindSettings &kind, const QString &prefix)
{
    if (!kind.hasNumberingRule)
        throw NumberingError(QStringLiteral("文件类型“%1”没有设置编码规则，无法生成文号，请与管理员联系")
                                 .arg(kind.文件名称.isEmpty() ? kind.文件编号 : kind.文件名称)
                                 .toStdString());
    common::LockNumberSeries(db, QStringLiteral("XZ文件记录.编号|") + prefix);
    const QString like = likePattern(prefix);
    // The lowest serial s + 1 (s = 0 or a serial in use) whose successor is
    // not taken under this prefix. When the serials in use are 1..n without
    // a gap (the usual case) that is n + 1, read from the index alone; the
    // gap search runs only when there is a gap.
    const QVariant lowest = db.scalar(
        QStringLiteral("SELECT CASE WHEN COUNT(*) = COALESCE(MAX(流水号), 0) THEN COALESCE(MAX(流水号), 0) ELSE ("
                       " SELECT MIN(a.s) FROM ("
                       " SELECT 0 AS s"
                       " UNION ALL SELECT 流水号 AS s FROM XZ文件记录 WHERE 文头 = ? AND 编号 LIKE ? ESCAPE '\\'"
                       ") a WHERE NOT EXISTS (SELECT 1 FROM XZ文件记录 b"
                       " WHERE b.文头 = ? AND b.编号 LIKE ? ESCAPE '\\' AND b.流水号 = a.s + 1)) END"
                       " FROM XZ文件记录 WHERE 文头 = ? AND 编号 LIKE ? ESCAPE '\\'"),
        {kind.文头, like, kind.文头, like, kind.文头, like});
    int serial = lowest.toInt() + 1;
    // Rows written elsewhere may carry a number under this prefix with another
    // 文头 or serial column: probe until the number is free.
    for (;;) {
        if (serial > kMaxSerial)
            throw NumberingError(QStringLiteral("文号“%1”的流水号已超过%2，无法生成新的文号，请与管理员联系")
                                     .arg(prefix)
                                     .arg(kMaxSerial)
                                     .toStdString());
        DocumentNumber n{FormatDocumentNumber(prefix, serial, kind.流水号位数), serial};
        if (!db.queryOne(QStringLiteral("SELECT UniqueID FROM XZ文件记录 WHERE 编号 = ?"), {n.编号}))
            return n;
        ++serial;
    }
}

} // namespace documents::drafting

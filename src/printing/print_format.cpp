/*
 * Creates the two tables that hold stored print layouts and reads them back into PrintFormat and
 * PrintElement values. Formats are found first, by a department key and a piece of a form name;
 * the elements of one of them are then read by its numeric ID. Both loaders fill fields by column
 * position, so a SELECT list and the indexes that read it must change together. Conditions travel
 * separately, packed into a QVariant and unpacked again, and touch no table.
 */
#include "print_format.h"

#include "common/db.h"
#include "common/schema.h"

namespace printing {

void CreatePrintFormatTables(const db::Db &db)
{
    // The words in braces are not SQL types; they are left in the text for common::createTables to
    // deal with. Each index starts with the column a loader filters by and goes on with its sort
    // column, 格式名称 or ID.
    common::createTables(db, {
        QStringLiteral("CREATE TABLE 自定义打印格式 ("
                       " ID {ID},"
                       " 格式名称 VARCHAR(100) NOT NULL,"
                       " 使用部门 VARCHAR(200),"
                       " 窗体名称 VARCHAR(400),"
                       " Sql {TEXT},"
                       " LSql {TEXT},"
                       " LOrder {TEXT},"
                       " 预览条件 {TEXT},"
                       " 说明 {TEXT},"
                       " PaperHeight {FLOAT} DEFAULT 0 NOT NULL,"
                       " PaperWidth {FLOAT} DEFAULT 0 NOT NULL,"
                       " 头部 {FLOAT} DEFAULT 0 NOT NULL,"
                       " 列表 {FLOAT} DEFAULT 0 NOT NULL,"
                       " 底部 {FLOAT} DEFAULT 0 NOT NULL)"),
        QStringLiteral("CREATE INDEX IX_自定义打印格式_部门 ON 自定义打印格式 (使用部门, 格式名称)"),
        QStringLiteral("CREATE TABLE 自定义打印格式详细 ("
                       " ID {ID},"
                       " 格式ID INTEGER NOT NULL,"
                       " 类别 VARCHAR(20) DEFAULT '' NOT NULL,"
                       " 名称 VARCHAR(100) DEFAULT '' NOT NULL,"
                       " T {FLOAT} DEFAULT 0 NOT NULL,"
                       " L {FLOAT} DEFAULT 0 NOT NULL,"
                       " W {FLOAT} DEFAULT 0 NOT NULL,"
                       " H {FLOAT} DEFAULT 0 NOT NULL,"
                       " 字体 VARCHAR(50) DEFAULT '' NOT NULL,"
                       " 字号 VARCHAR(20) DEFAULT '' NOT NULL,"
                       " 粗体 {BIT} DEFAULT 0 NOT NULL,"
                       " 斜体 {BIT} DEFAULT 0 NOT NULL,"
                       " 下划线 {BIT} DEFAULT 0 NOT NULL,"
                       " 删除线 {BIT} DEFAULT 0 NOT NULL,"
                       " 换行 {BIT} DEFAULT 0 NOT NULL,"
                       " 行间距 {FLOAT} DEFAULT 1 NOT NULL,"
                       " FormatString VARCHAR(100),"
                       " 对齐 SMALLINT DEFAULT 0 NOT NULL,"
                       " 内容 {TEXT})"),
        QStringLiteral("CREATE INDEX IX_自定义打印格式详细_格式 ON 自定义打印格式详细 (格式ID, ID)"),
    });
}

QVariant ConditionValue(const Condition &condition)
{
    // Without values the result is the bare text: {"a = 1", {}} travels as "a = 1", while {"a =
    // ?", {5}} needs the map to keep 5 with its marker.
    if (condition.values.isEmpty())
        return condition.text;
    return QVariantMap{{QStringLiteral("text"), condition.text}, {QStringLiteral("values"), condition.values}};
}

Condition ConditionFromValue(const QVariant &value)
{
    // The stored type tells the two shapes apart. A key missing from the map gives an empty text
    // or an empty list.
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = value.toMap();
        return Condition{m.value(QStringLiteral("text")).toString(), m.value(QStringLiteral("values")).toList()};
    }
    // An invalid QVariant ends up here too and gives an empty text, which Condition::isEmpty takes
    // as no condition.
    return Condition{value.toString(), {}};
}

QString DepartmentKey(const QString &deptNo, const QString &deptName)
{
    // The key is compared whole with 使用部门, so the single space matters: "12" and "Sales" give "12
    // Sales", and an empty number still leaves the leading space.
    return deptNo + QLatin1Char(' ') + deptName;
}

QString FormatsQuery()
{
    // LoadFormats reads these columns by position, from 0 for ID to 13 for 底部. ID breaks ties, so
    // formats of the same name keep a steady order.
    return QStringLiteral("SELECT ID, 格式名称, 使用部门, 窗体名称, Sql, LSql, LOrder, 预览条件, 说明, PaperHeight, PaperWidth,"
                          " 头部, 列表, 底部 FROM 自定义打印格式 WHERE 使用部门 = ? ORDER BY 格式名称, ID");
}

QList<PrintFormat> LoadFormats(const db::Db &db, const QString &deptKey, const QString &formName)
{
    // The form name is matched here rather than in SQL: a literal piece of
    // text (no LIKE wildcards) without regard to letter case on both engines.
    QList<PrintFormat> out;
    db.read(FormatsQuery(), {deptKey}, [&](const db::Cursor &r) {
        QString forms = r.str(3);
        // Returning from the callback skips just this row. An empty formName is contained in any
        // text, so it filters nothing out; "form1" also keeps a row holding "Form10".
        if (!forms.contains(formName, Qt::CaseInsensitive))
            return;
        PrintFormat f;
        // Kept as decimal text, while LoadElements takes a number, so a caller has to convert it
        // back.
        f.ID = QString::number(r.toLong(0));
        f.格式名称 = r.str(1);
        f.使用部门 = r.str(2);
        f.窗体名称 = std::move(forms);
        f.Sql = r.str(4);
        f.LSql = r.str(5);
        f.LOrder = r.str(6);
        f.预览条件 = r.str(7);
        f.说明 = r.str(8);
        f.PaperHeight = r.toDouble(9);
        f.PaperWidth = r.toDouble(10);
        f.头部 = r.toDouble(11);
        f.列表 = r.toDouble(12);
        f.底部 = r.toDouble(13);
        out.append(std::move(f));
    });
    return out;
}

QList<PrintElement> LoadElements(const db::Db &db, qint64 formatId)
{
    QList<PrintElement> out;
    // 内容 is column 3 here although it comes last in the table: the indexes below follow this list,
    // not the CREATE TABLE order.
    db.read(QStringLiteral("SELECT ID, 类别, 名称, 内容, T, L, W, H, 字体, 字号, 粗体, 斜体, 下划线, 删除线, 换行, 行间距,"
                           " FormatString, 对齐 FROM 自定义打印格式详细 WHERE 格式ID = ? ORDER BY ID"),
            {formatId}, [&](const db::Cursor &r) {
                PrintElement e;
                e.ID = QString::number(r.toLong(0));
                e.类别 = r.str(1);
                e.名称 = r.str(2);
                e.内容 = r.str(3);
                e.T = r.toDouble(4);
                e.L = r.toDouble(5);
                e.W = r.toDouble(6);
                e.H = r.toDouble(7);
                e.字体 = r.str(8);
                e.字号 = r.str(9);
                e.粗体 = r.flag(10);
                e.斜体 = r.flag(11);
                e.下划线 = r.flag(12);
                e.删除线 = r.flag(13);
                e.换行 = r.flag(14);
                e.行间距 = r.toDouble(15);
                e.FormatString = r.str(16);
                e.对齐 = r.toInt(17);
                out.append(std::move(e));
            });
    return out;
}

} // namespace printing

#include "print_format.h"

#include "common/db.h"
#include "common/schema.h"

namespace printing {

void CreatePrintFormatTables(const db::Db &db)
{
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
    if (condition.values.isEmpty())
        return condition.text;
    return QVariantMap{{QStringLiteral("text"), condition.text}, {QStringLiteral("values"), condition.values}};
}

Condition ConditionFromValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = value.toMap();
        return Condition{m.value(QStringLiteral("text")).toString(), m.value(QStringLiteral("values")).toList()};
    }
    return Condition{value.toString(), {}};
}

QString DepartmentKey(const QString &deptNo, const QString &deptName)
{
    return deptNo + QLatin1Char(' ') + deptName;
}

QList<PrintFormat> LoadFormats(const db::Db &db, const QString &deptKey, const QString &formName)
{
    // The form name is matched here rather than in SQL: a literal piece of
    // text (no LIKE wildcards) without regard to letter case on both engines.
    const db::Rows rows = db.query(QStringLiteral(
        "SELECT ID, 格式名称, 使用部门, 窗体名称, Sql, LSql, LOrder, 预览条件, 说明, PaperHeight, PaperWidth, 头部, 列表, 底部"
        " FROM 自定义打印格式 WHERE 使用部门 = ? ORDER BY 格式名称, ID"), {deptKey});
    QList<PrintFormat> out;
    out.reserve(rows.size());
    for (const db::Row &r : rows) {
        const QString forms = r.str(QStringLiteral("窗体名称"));
        if (!forms.contains(formName, Qt::CaseInsensitive))
            continue;
        PrintFormat f;
        f.ID = QString::number(r.toLong(QStringLiteral("ID")));
        f.格式名称 = r.str(QStringLiteral("格式名称"));
        f.使用部门 = r.str(QStringLiteral("使用部门"));
        f.窗体名称 = forms;
        f.Sql = r.str(QStringLiteral("Sql"));
        f.LSql = r.str(QStringLiteral("LSql"));
        f.LOrder = r.str(QStringLiteral("LOrder"));
        f.预览条件 = r.str(QStringLiteral("预览条件"));
        f.说明 = r.str(QStringLiteral("说明"));
        f.PaperHeight = r.toDouble(QStringLiteral("PaperHeight"));
        f.PaperWidth = r.toDouble(QStringLiteral("PaperWidth"));
        f.头部 = r.toDouble(QStringLiteral("头部"));
        f.列表 = r.toDouble(QStringLiteral("列表"));
        f.底部 = r.toDouble(QStringLiteral("底部"));
        out.append(f);
    }
    return out;
}

QList<PrintElement> LoadElements(const db::Db &db, qint64 formatId)
{
    const db::Rows rows = db.query(QStringLiteral(
        "SELECT ID, 格式ID, 类别, 名称, T, L, W, H, 字体, 字号, 粗体, 斜体, 下划线, 删除线, 换行, 行间距, FormatString, 对齐, 内容"
        " FROM 自定义打印格式详细 WHERE 格式ID = ? ORDER BY ID"), {formatId});
    QList<PrintElement> out;
    out.reserve(rows.size());
    for (const db::Row &r : rows) {
        PrintElement e;
        e.ID = QString::number(r.toLong(QStringLiteral("ID")));
        e.类别 = r.str(QStringLiteral("类别"));
        e.名称 = r.str(QStringLiteral("名称"));
        e.内容 = r.str(QStringLiteral("内容"));
        e.T = r.toDouble(QStringLiteral("T"));
        e.L = r.toDouble(QStringLiteral("L"));
        e.W = r.toDouble(QStringLiteral("W"));
        e.H = r.toDouble(QStringLiteral("H"));
        e.字体 = r.str(QStringLiteral("字体"));
        e.字号 = r.str(QStringLiteral("字号"));
        e.粗体 = r.flag(QStringLiteral("粗体"));
        e.斜体 = r.flag(QStringLiteral("斜体"));
        e.下划线 = r.flag(QStringLiteral("下划线"));
        e.删除线 = r.flag(QStringLiteral("删除线"));
        e.换行 = r.flag(QStringLiteral("换行"));
        e.行间距 = r.toDouble(QStringLiteral("行间距"));
        e.FormatString = r.str(QStringLiteral("FormatString"));
        e.对齐 = r.toInt(QStringLiteral("对齐"));
        out.append(e);
    }
    return out;
}

} // namespace printing

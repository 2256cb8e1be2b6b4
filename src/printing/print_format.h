// Print formats: a page layout stored in 自定义打印格式 (one row per format)
// and 自定义打印格式详细 (one row per print element). Another program writes
// both tables; this program only reads them. Positions and sizes are in
// millimetres from the top-left corner of the printable area.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace db { class Db; }

namespace printing {

struct PrintFormat {
    QString ID;
    QString 格式名称;
    QString 使用部门;
    QString 窗体名称;
    QString Sql;
    QString LSql;
    QString LOrder;
    QString 预览条件;
    QString 说明;
    double 头部 = 0;
    double 列表 = 0;
    double 底部 = 0;
    double PaperHeight = 0;
    double PaperWidth = 0;
};

struct PrintElement {
    QString ID;
    QString 类别;
    QString 名称;
    QString 内容;
    double T = 0, L = 0, W = 0, H = 0;
    QString 字体;
    QString 字号;
    bool 粗体 = false, 斜体 = false, 下划线 = false, 删除线 = false;
    bool 换行 = false;
    double 行间距 = 0;
    QString FormatString;
    int 对齐 = 0;
};

// One document's condition: a text with "?" markers that follows " Where "
// in a stored query, and the values bound to its markers. Empty: none.
struct Condition {
    QString text;
    QVariantList values;
    bool isEmpty() const { return text.trimmed().isEmpty(); }
};

// A condition handed over in a window's context: a text, or a map with
// "text" and "values" (the values bound to its "?" markers).
QVariant ConditionValue(const Condition &condition);
Condition ConditionFromValue(const QVariant &value);

// Creates 自定义打印格式 and 自定义打印格式详细.
void CreatePrintFormatTables(const db::Db &db);

// The value of 使用部门 a format must hold to serve a department.
QString DepartmentKey(const QString &deptNo, const QString &deptName);

// The statement of the formats of a department (bound: its 使用部门 value).
QString FormatsQuery();

// The formats of the department `deptKey` whose 窗体名称 holds `formName`
// (a literal piece of text, letter case aside), ordered by 格式名称.
QList<PrintFormat> LoadFormats(const db::Db &db, const QString &deptKey, const QString &formName);

// The elements of one format, lowest ID first (their drawing order).
QList<PrintElement> LoadElements(const db::Db &db, qint64 formatId);

} // namespace printing

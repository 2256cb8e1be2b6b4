// Objective-data items (KG客观数据设置) and their raw-data queries
// (KG原始数据设置): listing, numbering, saving, ending and deleting, and the
// text helpers of their editors (the field list of a select text, the
// keyword check of a statement piece, formula tokens).
//
// Numbers: K- and Y- numbers are "largest 流水号 + 1" in six digits, taken
// under the lock of their series, raised while a row already holds the
// number (K-000004 present gives K-000005); the unique indexes are the net.
// Every write is one transaction.
#pragma once

#include "common/db.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <utility>

namespace evaluation::objective {

// A request the rules refuse; what() is the message for the user.
class Refused : public std::runtime_error {
public:
    explicit Refused(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Boxes and cells are stored as text: an empty one as empty text, never NULL.
inline QString StoredText(const QString &s)
{
    return s.isNull() ? QString(QLatin1String("")) : s;
}

inline const QString UnsavedItemNumber = QStringLiteral("<保存时自动生成>");
inline const QString UnsavedRawNumber = QStringLiteral("<自动>");
// The object categories, in the order the list offers them.
inline const QStringList ObjectCategories = {QStringLiteral("部门"), QStringLiteral("岗位"), QStringLiteral("员工"),
                                             QStringLiteral("供方"), QStringLiteral("合同")};
// The formats a raw-data row may put the period's dates in.
inline const QStringList ParameterFormats = {
    QStringLiteral("YYYY-MM-DD HH:MM:SS"), QStringLiteral("YYYY-MM-DD"), QStringLiteral("YYYY-MM"), QStringLiteral("M"),
    QStringLiteral("D"), QStringLiteral("MM"), QStringLiteral("DD"), QStringLiteral("YYYY"), QStringLiteral("YYYYMM"),
    QStringLiteral("YYYYMMDD"), QStringLiteral("HH:MM:SS"), QStringLiteral("HH:MM"), QStringLiteral("HH"),
    QStringLiteral("HHMM"), QStringLiteral("HHMMSS")};

struct ObjectiveItem {
    qint64 id = 0;
    QString number; // K编号
    QString name;   // K名称
    QString category;
    QString formula; // empty: none (stored as NULL)
    QString defaultValue;
    QString format; // 数据格式
    QString department; // 采集部门: code, blank, name
    bool shared = false;
    qint64 serial = 0;
};

struct RawDataRow {
    qint64 id = 0;
    QString number; // Y编号
    QString name;   // Y名称
    QString select, group, where;
    QString codeField, nameField, valueField;
    QString defaultValue;
    QString paramFormat;
};

// The active items (终止日期 NULL) by K编号.
QList<ObjectiveItem> ListActiveItems(const db::Db &db);
// Its statement; the columns by position:
enum ItemColumn { ItemIdColumn, ItemNumberColumn, ItemNameColumn, ItemCategoryColumn, ItemSerialColumn, ItemFormulaColumn,
                  ItemDefaultColumn, ItemFormatColumn, ItemDeptColumn, ItemSharedColumn };
db::Statement ActiveItemsStatement();

// Numbers and inserts a new item; returns it with id, number and serial.
ObjectiveItem InsertItem(const db::Db &db, ObjectiveItem item);
// Writes name, category, default, formula, department, format and the shared
// flag of the item with that number; refused when it no longer exists.
void UpdateItem(const db::Db &db, const ObjectiveItem &item);
// Ends an active item on the server's today; refused when it is not active.
void EndItem(const db::Db &db, const QString &number);
// Deletes an item and its raw-data rows; refused while a collection record or
// an evaluation item names it.
void DeleteItem(const db::Db &db, const QString &number);

// The raw-data rows of an item by Y编号.
QList<RawDataRow> ListRawRows(const db::Db &db, const QString &itemNumber);
// Numbers and inserts a raw-data row of a saved item (refused for an item
// not yet saved); returns it with id and number.
RawDataRow InsertRawRow(const db::Db &db, const QString &itemNumber, RawDataRow row, const QString &employeeNo);
// Writes the nine text columns of a saved row back to its record.
void UpdateRawRow(const db::Db &db, const RawDataRow &row, const QString &employeeNo);
void DeleteRawRow(const db::Db &db, qint64 id);

// ---- Editor helpers (no database) --------------------------------------------

// The result-column names of a select text, upper-cased, as the field list
// offers them: the part before the first FROM split at commas; "x AS y" gives
// Y, "a.b" gives B, the first piece loses its SELECT.
QStringList FieldList(const QString &selectText);

enum class StatementPiece { Select, Group, Where, Other };
// The keyword check of a statement piece: empty when it passes, else the
// message to show.
QString CheckStatement(StatementPiece piece, const QString &text);

// The token around a caret position of a formula: a "[" nearer to the left of
// the caret than any "]" and a "]" after it. Start and length of the token.
std::optional<std::pair<int, int>> TokenAt(const QString &formula, int caret);
// The tokens "[…]" of a formula whose number is not among `rawNumbers`, in
// order of first appearance.
QStringList UnknownTokens(const QString &formula, const QStringList &rawNumbers);

} // namespace evaluation::objective

/*
 * Reads and writes the objective-data items and the raw-data rows that belong to them, and helps
 * an editor with query and formula texts. Items are keyed by K编号 and raw-data rows refer to them
 * by it; both get their numbers from nextNumber inside the inserting transaction. Writes that find
 * their target gone throw Refused with a message for the user, except DeleteRawRow. The helpers at
 * the end work on text alone and never touch the database.
 */
#include "objective_items.h"

#include "common/dialect.h"
#include "common/numbering.h"

#include <QRegularExpression>
#include <QSet>

namespace evaluation::objective {

namespace {

// The order is a contract: itemFrom reads these columns through the Item…Column positions, so a
// column inserted in the middle shifts the ones after it.
const QString ItemColumns = QStringLiteral(
    "ID, K编号, K名称, 对象类别, 流水号, 运算公式, 默认值, 数据格式, 采集部门, 共用数据");
// rawFrom reads positions 0 to 10 of this list by plain number, so the two must be changed
// together.
const QString RawColumns = QStringLiteral(
    "ID, Y编号, Y名称, Select语句, Group语句, Where语句, 对象编号字段, 对象名称字段, 数据字段, 默认值, 参数数据格式, K编号");

// A row of ItemColumns, read by position.
ObjectiveItem itemFrom(const db::Cursor &r)
{
    ObjectiveItem i;
    i.id = r.toLong(ItemIdColumn);
    i.number = r.str(ItemNumberColumn);
    i.name = r.str(ItemNameColumn);
    i.category = r.str(ItemCategoryColumn);
    i.serial = r.toLong(ItemSerialColumn);
    i.formula = r.str(ItemFormulaColumn);
    i.defaultValue = r.str(ItemDefaultColumn);
    i.format = r.str(ItemFormatColumn);
    i.department = r.str(ItemDeptColumn);
    i.shared = r.flag(ItemSharedColumn);
    return i;
}

// A row of RawColumns, read by position.
RawDataRow rawFrom(const db::Cursor &r)
{
    RawDataRow w;
    w.id = r.toLong(0);
    w.number = r.str(1);
    w.name = r.str(2);
    w.select = r.str(3);
    w.group = r.str(4);
    w.where = r.str(5);
    w.codeField = r.str(6);
    w.nameField = r.str(7);
    w.valueField = r.str(8);
    w.defaultValue = r.str(9);
    w.paramFormat = r.str(10);
    return w;
}

// An empty formula becomes a null value of string type, so an item without a formula is kept apart
// from one with a text.
QVariant formulaValue(const QString &formula)
{
    return formula.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(formula);
}

// Probed serial numbering under the series lock: largest 流水号 + 1, raised
// while the number is taken. Must run inside a transaction.
std::pair<qint64, QString> nextNumber(const db::Db &db, const QString &table, const QString &column, const QString &prefix)
{
    // Table and column names are joined into the SQL text, so they must be fixed names from the
    // code, as both callers pass them; only the number itself is bound.
    qint64 serial = common::NextInSeries(db, table + QLatin1Char('.') + column,
                                         QStringLiteral("SELECT MAX(流水号) FROM ") + table);
    for (;;) {
        // Six digits is a minimum width: serial 42 gives K-000042. If that number is already
        // present, 43 is tried next, and the serial returned is the one that was free, so number
        // and 流水号 stay in step.
        const QString number = prefix + QStringLiteral("%1").arg(serial, 6, 10, QLatin1Char('0'));
        if (!db.queryOne(QStringLiteral("SELECT ID FROM ") + table + QStringLiteral(" WHERE ") + column + QStringLiteral(" = ?"),
                         {number}))
            return {serial, number};
        ++serial;
    }
}

// The nine values follow the column order of both the INSERT in InsertRawRow and the UPDATE in
// UpdateRawRow; a change here has to be made in both statements.
QVariantList rawValues(const RawDataRow &row)
{
    return {StoredText(row.name), StoredText(row.select), StoredText(row.group), StoredText(row.where), StoredText(row.codeField), StoredText(row.nameField),
            StoredText(row.valueField), StoredText(row.defaultValue), StoredText(row.paramFormat)};
}

} // namespace

// An item is active while its 终止日期 is null. EndItem fills that date, which takes the item off this
// list but keeps its row.
db::Statement ActiveItemsStatement()
{
    return {QStringLiteral("SELECT ") + ItemColumns + QStringLiteral(" FROM KG客观数据设置 WHERE 终止日期 IS NULL ORDER BY K编号"), {}};
}

QList<ObjectiveItem> ListActiveItems(const db::Db &db)
{
    QList<ObjectiveItem> items;
    const db::Statement st = ActiveItemsStatement();
    db.read(st.sql, st.params, [&](const db::Cursor &r) { items << itemFrom(r); });
    return items;
}

// Takes the item by value and returns it with number, serial and ID filled in. All three are
// assigned inside the transaction body, so if the body runs again they are those of the last
// attempt.
ObjectiveItem InsertItem(const db::Db &db, ObjectiveItem item)
{
    db.transactionWithUniqueRetry([&] {
        const auto [serial, number] = nextNumber(db, QStringLiteral("KG客观数据设置"), QStringLiteral("K编号"), QStringLiteral("K-"));
        item.serial = serial;
        item.number = number;
        item.id = db.insert(QStringLiteral("INSERT INTO KG客观数据设置 (K编号, 流水号, K名称, 对象类别, 默认值, 运算公式, 采集部门, 数据格式, 共用数据)"
                                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            {number, serial, StoredText(item.name), StoredText(item.category), StoredText(item.defaultValue),
                             formulaValue(item.formula), StoredText(item.department), StoredText(item.format), item.shared ? 1 : 0});
    });
    return item;
}

// Finds the item by its number; the number and 流水号 themselves are not changed.
void UpdateItem(const db::Db &db, const ObjectiveItem &item)
{
    const int n = db.exec(QStringLiteral("UPDATE KG客观数据设置 SET K名称 = ?, 对象类别 = ?, 默认值 = ?, 运算公式 = ?, 采集部门 = ?,"
                                         " 数据格式 = ?, 共用数据 = ? WHERE K编号 = ?"),
                          {StoredText(item.name), StoredText(item.category), StoredText(item.defaultValue), formulaValue(item.formula),
                           StoredText(item.department), StoredText(item.format), item.shared ? 1 : 0, item.number});
    if (n != 1)
        throw Refused(QStringLiteral("客观数据 %1 已不存在，不能保存。").arg(item.number));
}

void EndItem(const db::Db &db, const QString &number)
{
    // The test for a null 终止日期 keeps the first end date: ending an item a second time matches no
    // row and is refused.
    const int n = db.exec(QStringLiteral("UPDATE KG客观数据设置 SET 终止日期 = ") + db::sql::serverToday(db.engine()) +
                              QStringLiteral(" WHERE K编号 = ? AND 终止日期 IS NULL"),
                          {number});
    if (n != 1)
        throw Refused(QStringLiteral("客观数据 %1 已终止或已不存在。").arg(number));
}

// Refuses while a collection record or an assessment item still refers to the number. The checks
// and both deletions share one transaction, and the raw-data rows go before the item they refer
// to.
void DeleteItem(const db::Db &db, const QString &number)
{
    db.transaction([&] {
        const bool collected = db.queryOne(QStringLiteral("SELECT ID FROM KG客观数据记录 WHERE K编号 = ?" ) + db::sql::limit(1),
                                           {number}).has_value();
        // 数据名称代号 may hold the bare number or the number, a blank and more text. The blank before %
        // keeps K-000042 from also matching a longer number such as K-0000421.
        const bool named = db.queryOne(QStringLiteral("SELECT 项目ID FROM 考评项目 WHERE 数据名称代号 = ? OR 数据名称代号 LIKE ?") +
                                           db::sql::limit(1),
                                       {number, number + QStringLiteral(" %")}).has_value();
        if (collected || named)
            throw Refused(QStringLiteral("客观数据 %1 已经采集过或已被考评项目使用，不能删除。").arg(number));
        db.exec(QStringLiteral("DELETE FROM KG原始数据设置 WHERE K编号 = ?"), {number});
        if (db.exec(QStringLiteral("DELETE FROM KG客观数据设置 WHERE K编号 = ?"), {number}) != 1)
            throw Refused(QStringLiteral("客观数据 %1 已不存在。").arg(number));
    });
}

// Sorted by Y编号, the order in which Collect expects its columns and in which the raw values of a
// row are kept.
QList<RawDataRow> ListRawRows(const db::Db &db, const QString &itemNumber)
{
    QList<RawDataRow> rows;
    db.read(QStringLiteral("SELECT ") + RawColumns + QStringLiteral(" FROM KG原始数据设置 WHERE K编号 = ? ORDER BY Y编号"),
            {itemNumber}, [&](const db::Cursor &r) { rows << rawFrom(r); });
    return rows;
}

RawDataRow InsertRawRow(const db::Db &db, const QString &itemNumber, RawDataRow row, const QString &employeeNo)
{
    db.transactionWithUniqueRetry([&] {
        // The item is looked up inside the transaction, so a row is not stored for an item that
        // was never saved or has been deleted meanwhile.
        if (itemNumber.isEmpty() || itemNumber == UnsavedItemNumber ||
            !db.queryOne(QStringLiteral("SELECT ID FROM KG客观数据设置 WHERE K编号 = ?"), {itemNumber}))
            throw Refused(QStringLiteral("请先保存客观数据设置，再保存它的原始数据。"));
        const auto [serial, number] = nextNumber(db, QStringLiteral("KG原始数据设置"), QStringLiteral("Y编号"), QStringLiteral("Y-"));
        row.number = number;
        // Four values first, then the nine of rawValues, matching the 13 placeholders; updatedate
        // is written by the server's own expression. The list is built inside the body, so a
        // repeated run binds the new number.
        QVariantList values = {number, serial, itemNumber, employeeNo};
        values += rawValues(row);
        row.id = db.insert(QStringLiteral("INSERT INTO KG原始数据设置 (Y编号, 流水号, K编号, CzyDH, Y名称, Select语句, Group语句,"
                                          " Where语句, 对象编号字段, 对象名称字段, 数据字段, 默认值, 参数数据格式, updatedate)"
                                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ") +
                               db::sql::serverNow(db.engine()) + QLatin1Char(')'),
                           values);
    });
    return row;
}

void UpdateRawRow(const db::Db &db, const RawDataRow &row, const QString &employeeNo)
{
    // The placeholders are bound by position: the nine values, then CzyDH, then the ID of the
    // WHERE clause. The row's Y编号 and its item stay as they are.
    QVariantList values = rawValues(row);
    values << employeeNo << row.id;
    if (db.exec(QStringLiteral("UPDATE KG原始数据设置 SET Y名称 = ?, Select语句 = ?, Group语句 = ?, Where语句 = ?, 对象编号字段 = ?,"
                               " 对象名称字段 = ?, 数据字段 = ?, 默认值 = ?, 参数数据格式 = ?, CzyDH = ?, updatedate = ") +
                    db::sql::serverNow(db.engine()) + QStringLiteral(" WHERE ID = ?"),
                values) != 1)
        throw Refused(QStringLiteral("原始数据 %1 已不存在，不能保存。").arg(row.number));
}

// An ID that is no longer there is not an error: the wanted state is already reached.
void DeleteRawRow(const db::Db &db, qint64 id)
{
    db.exec(QStringLiteral("DELETE FROM KG原始数据设置 WHERE ID = ?"), {id});
}

// ---- Editor helpers ----------------------------------------------------------

QStringList FieldList(const QString &selectText)
{
    QStringList names;
    if (selectText.isEmpty())
        return names;
    QString text = selectText.toUpper();
    const qsizetype from = text.indexOf(QLatin1String("FROM"));
    if (from >= 0)
        text.truncate(from);
    const QStringList pieces = text.split(QLatin1Char(','));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString &piece = pieces[i];
        QString name;
        const qsizetype as = piece.indexOf(QLatin1String(" AS "));
        if (as >= 0) {
            name = piece.mid(as + 4);
            const qsizetype second = name.indexOf(QLatin1String(" AS "));
            if (second >= 0)
                name.truncate(second);
        } else if (!piece.contains(QLatin1Char('.'))) {
            // The first piece still begins with SELECT, whose six letters are cut off; the blank
            // after it goes in the trimming below.
            name = i == 0 ? piece.mid(6) : piece;
        } else {
            const qsizetype dot = piece.indexOf(QLatin1Char('.'));
            const qsizetype next = piece.indexOf(QLatin1Char('.'), dot + 1);
            name = piece.mid(dot + 1, next < 0 ? -1 : next - dot - 1);
        }
        qsizetype a = 0, b = name.size();
        while (a < b && name[a] == QLatin1Char(' '))
            ++a;
        while (b > a && name[b - 1] == QLatin1Char(' '))
            --b;
        names << name.mid(a, b - a).remove(QStringLiteral("\r\n"));
    }
    return names;
}

// Returns the message to show, or an empty text when the piece is accepted. Only the presence of
// the keywords is tested, in any case and each followed by a blank, not whether the statement
// would run.
QString CheckStatement(StatementPiece piece, const QString &text)
{
    const QString t = text.toUpper();
    switch (piece) {
    case StatementPiece::Select:
        if (!t.contains(QLatin1String("SELECT ")) || !t.contains(QLatin1String("FROM ")))
            return QStringLiteral("Select语句中缺少“Select” 或“From”关键字，请核对!");
        return {};
    case StatementPiece::Group:
        if (!t.contains(QLatin1String("GROUP BY ")))
            return QStringLiteral("Select语句中缺少“Group By” 关键字，请核对!");
        return {};
    case StatementPiece::Where:
        if (!t.contains(QLatin1String("WHERE ")))
            return QStringLiteral("Select语句中缺少“Where” 关键字，请核对!");
        return {};
    case StatementPiece::Other:
        return {};
    }
    return {};
}

// Finds the bracketed token around the caret as start and length, so that it can be handled as a
// whole. The search goes left from the character before the caret: in "[Y-000001]/2" a caret at 3
// reaches the bracket at 0 and gives start 0, length 10. A caret at 10, just after the "]", meets
// that first and gives nothing, as does a caret at 0.
std::optional<std::pair<int, int>> TokenAt(const QString &formula, int caret)
{
    for (int i = std::min<int>(caret, formula.size()) - 1; i >= 0; --i) {
        if (formula[i] == QLatin1Char(']'))
            return std::nullopt;
        if (formula[i] == QLatin1Char('[')) {
            const qsizetype close = formula.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                return std::nullopt;
            return std::make_pair(i, int(close - i + 1));
        }
    }
    return std::nullopt;
}

// Lists the tokens whose number is not among rawNumbers, with their brackets, once each and in
// order of first appearance: "[Y-000001]+[X]+[X]" with Y-000001 known gives just "[X]". A bracket
// that is never closed is no token here and is not listed.
QStringList UnknownTokens(const QString &formula, const QStringList &rawNumbers)
{
    static const QRegularExpression token(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    const QSet<QString> known(rawNumbers.begin(), rawNumbers.end());
    QStringList unknown;
    for (auto it = token.globalMatch(formula); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!known.contains(m.captured(1)) && !unknown.contains(m.captured(0)))
            unknown << m.captured(0);
    }
    return unknown;
}

} // namespace evaluation::objective

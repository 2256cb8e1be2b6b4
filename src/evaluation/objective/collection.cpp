/*
 * Turns the results of typed raw-data queries into one figure per evaluated object or department,
 * and stores and lists the records made of them. Collect checks the period, runs the columns one
 * after another into a shared list of rows and then works out each row's formula; it writes
 * nothing to the record tables. SaveCollection takes such rows as they are given and writes a
 * record with its details in one transaction. Throughout, a row's raw values stand in the order of
 * the columns, so the position in the list is what ties a value to its column. The readers at the
 * end split the stored text back into those positions.
 */
#include "collection.h"

#include "formula.h"
#include "raw_queries.h"

#include "common/dialect.h"
#include "common/typedquery.h"
#include "common/numbering.h"
#include "platform/vb.h"

#include <QHash>
#include <new>
#include <optional>

namespace evaluation::objective {

namespace {

// Closes each raw value in the stored 原始数据 text. SaveCollection writes it and ForEachRecordDetail
// splits on it, so stored records stay readable only while both use the same character.
const QString Separator = QStringLiteral("|");

// NULL is turned into an empty text here and does not reach vb::CStr, so callers can test for a
// missing value with isEmpty().
QString cellText(const QVariant &v)
{
    return v.isNull() ? QString() : vb::CStr(v);
}

// Runs one raw-data column's query for the period through the read-only
// runner of typed queries; calls `record` for each result row in the order
// returned. The period goes in as bound values wherever the pieces show
// '@参数1' or '@参数2'.
void runColumn(const db::Db &db, const RawDataRow &col, const Period &period,
               const std::function<void(const db::Row &)> &record)
{
    // Both ends are first written in one fixed form and then reshaped by the column's own
    // paramFormat, so each query receives the period in the form its column asks for.
    const QString start = FormatPeriodText(period.start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), col.paramFormat);
    const QString end = FormatPeriodText(period.end.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), col.paramFormat);
    const RawQuery typed{QString(), col.select, col.where, col.group};
    // The check comes before the statement is built, so a query it objects to is refused with the
    // column's number and nothing of it is run.
    const QString why = CheckRawQuery(typed, db.engine());
    if (!why.isEmpty())
        throw Refused(QStringLiteral("原始数据 %1 的查询不能执行：%2。").arg(col.number, why));
    const RawStatement st = BuildRawStatement(typed, db.engine(), start, end);
    try {
        // The length limit counts the pieces as typed, not the line breaks
        // between them nor the values bound for the placeholders.
        db::RunTypedQuery(db, st.sql, st.params, record, {TypedLength(typed)});
    } catch (const std::bad_alloc &) {
        throw Refused(QStringLiteral("原始数据 %1 的查询结果太大，内存不足，未能采集。").arg(col.number));
    } catch (const db::TypedQueryRefused &r) {
        // A query that was stopped gets its reason alone, without the words that it cannot be
        // executed.
        if (r.stopped())
            throw Refused(QStringLiteral("原始数据 %1 的查询%2。").arg(col.number, r.message()));
        throw Refused(QStringLiteral("原始数据 %1 的查询不能执行：%2。").arg(col.number, r.message()));
    } catch (const db::Error &e) {
        // The engine refused the statement as typed (its syntax, a name it
        // does not have): said as the other refusals are. A lost connection
        // or a lock wait keeps its sentence, a refused login or read its words.
        if (!db::IsRejectedStatement(e))
            throw;
        throw Refused(QStringLiteral("原始数据 %1 的查询不能执行：%2。").arg(col.number, db::EngineReason(e)));
    }
}

// A named field of a raw-data column's result: its position is looked up the
// first time a row needs it (a result without it is refused then), and every
// row is read by that position.
class Field {
public:
    // Keeps a reference to the column, so the column must outlive the field. The position found is
    // never looked up again, so each query needs Field objects of its own.
    Field(const RawDataRow &col, const QString &name) : m_col(col), m_name(name) {}
    QVariant operator()(const db::Row &c)
    {
        if (m_pos < 0) {
            // An empty name skips the lookup and is refused like a name the result does not have.
            m_pos = m_name.isEmpty() ? -1 : c.record().indexOf(m_name);
            if (m_pos < 0)
                throw Refused(QStringLiteral("原始数据 %1 的查询结果中没有字段“%2”。").arg(m_col.number, m_name));
        }
        return c.value(m_pos);
    }
    // The column it reads (-1 before the first row).
    int position() const { return m_pos; }

private:
    const RawDataRow &m_col;
    const QString m_name;
    int m_pos = -1;
};

// NULL and empty text both count as no value and give way to the column's default.
QString valueOrDefault(const QVariant &v, const RawDataRow &col)
{
    const QString t = cellText(v);
    return t.isEmpty() ? col.defaultValue : t;
}

} // namespace

// 采集部门 is matched as one text, number, blank and name, so both parts must equal what is stored:
// "01" and "Sales" look for "01 Sales". Items with an end date are left out.
QList<CollectableItem> ListCollectableItems(const db::Db &db, const QString &deptNo, const QString &deptName)
{
    QList<CollectableItem> items;
    db.read(QStringLiteral("SELECT K编号, K名称, 对象类别, 运算公式, 默认值, 数据格式, 共用数据 FROM KG客观数据设置"
                           " WHERE 采集部门 = ? AND 终止日期 IS NULL ORDER BY ID"),
            {deptNo + QLatin1Char(' ') + deptName}, [&](const db::Cursor &c) {
                CollectableItem i;
                i.number = c.str(0);
                i.name = c.str(1);
                i.category = c.str(2);
                i.formula = c.str(3);
                i.defaultValue = c.str(4);
                i.format = c.str(5);
                i.shared = c.flag(6);
                items << i;
            });
    return items;
}

// Refuses text that does not parse, quoting it as typed. The order test looks at the dates alone,
// so a period within a single day passes whatever its times.
Period ReadPeriod(const QString &startText, const QString &endText)
{
    Period p{vb::parseDateTime(startText.trimmed()), vb::parseDateTime(endText.trimmed())};
    if (!p.start.isValid())
        throw Refused(QStringLiteral("采集时段的开始日期“%1”不是有效的日期。").arg(startText));
    if (!p.end.isValid())
        throw Refused(QStringLiteral("采集时段的结束日期“%1”不是有效的日期。").arg(endText));
    if (p.start.date() > p.end.date())
        throw Refused(QStringLiteral("采集时段的开始日期不能晚于结束日期。"));
    return p;
}

// Text that is no date comes back unchanged, as does any text when the pattern is empty.
QString FormatPeriodText(const QString &text, const QString &pattern)
{
    if (pattern.isEmpty())
        return text;
    const QDateTime dt = vb::parseDateTime(text.trimmed());
    return dt.isValid() ? vb::Format(dt, pattern) : text;
}

// Replaces each "[number]" in the formula with the raw text at the same position, then evaluates
// the result: "[A]/[B]" with raw values "30" and "40" becomes "30/40". An item without a formula
// gets an empty value and does not count as defaulted.
void ComputeRowValue(const CollectableItem &item, const QStringList &rawNumbers, CollectedRow &row)
{
    row.defaulted = false;
    row.reason.clear();
    if (item.formula.isEmpty()) {
        row.value.clear();
        return;
    }
    QString expr = item.formula;
    // Bounded by both lists, so a row with fewer raw values than there are columns is not read
    // past its end; a placeholder left over stays in the expression as it is.
    for (int i = 0; i < rawNumbers.size() && i < row.raw.size(); ++i)
        expr.replace(QLatin1Char('[') + rawNumbers[i] + QLatin1Char(']'), row.raw[i]);
    const FormulaResult r = EvaluateFormula(expr);
    if (r.ok) {
        row.value = vb::Format(r.value, item.format);
        return;
    }
    // The default passes through the same format as a computed result; the flag and the reason are
    // what tell the two apart.
    row.defaulted = true;
    row.reason = FormulaFaultText(r.fault);
    row.value = vb::Format(QVariant(item.defaultValue), item.format);
}

// The rows of a shared item exist before any query runs, one for each department without an end
// date. Their raw values start as empty texts so that FillSharedColumn can assign by position.
QList<CollectedRow> DepartmentRows(const db::Db &db, int rawCount)
{
    QList<CollectedRow> rows;
    db.read(QStringLiteral("SELECT 职能部门编号, 职能部门名称 FROM 职能部门new WHERE 终止日期 IS NULL ORDER BY 职能部门编号"), {},
            [&](const db::Cursor &c) {
                CollectedRow row;
                row.code = c.str(0);
                row.name = c.str(1);
                for (int i = 0; i < rawCount; ++i)
                    row.raw << QString();
                rows << row;
            });
    return rows;
}

// Merges one column's result into the rows by object code, adding a row for a code not seen
// before. Each row already present must have a raw value for every column, since raw[c] is
// assigned directly. A column without a select part leaves the rows untouched.
void FillObjectColumn(const db::Db &db, const QList<RawDataRow> &columns, int c, const Period &period,
                      QList<CollectedRow> &rows)
{
    const RawDataRow &col = columns[c];
    if (col.select.isEmpty())
        return;
    // Filled from the last row to the first because insert overwrites: if rows 0 and 3 share a
    // code, the index ends at 0 and the first of them receives the values.
    QHash<QString, int> byCode;
    for (int i = int(rows.size()) - 1; i >= 0; --i)
        byCode.insert(rows[i].code, i);
    Field codeField(col, col.codeField), nameField(col, col.nameField), valueField(col, col.valueField);
    db::TypedQueryKept kept(db, db::TypedQueryKept::Rows);
    runColumn(db, col, period, [&](const db::Row &r) {
        const QVariant code = codeField(r);
        if (code.isNull())
            throw Refused(QStringLiteral("原始数据 %1 的查询结果中有空的对象编号。").arg(col.number));
        // Each value is kept as text of its own, made once for a column read
        // by more than one field: all are counted before any is made.
        const QVariant name = nameField(r), value = valueField(r);
        // The positions can be compared only now, because a field learns its position when it
        // reads its first row.
        const bool nameIsCode = nameField.position() == codeField.position();
        const bool valueIsCode = valueField.position() == codeField.position();
        const bool valueIsName = valueField.position() == nameField.position();
        kept.addText(code);
        if (!nameIsCode)
            kept.addText(name);
        if (!valueIsCode && !valueIsName)
            kept.addText(value);
        const QString key = cellText(code);
        std::optional<QString> nameText;
        // Makes the name text at most once per result row, and only if the row still lacks a name
        // or the value comes from the same column.
        const auto nameOf = [&] {
            if (!nameText)
                nameText = nameIsCode ? key : cellText(name);
            return *nameText;
        };
        auto it = byCode.find(key);
        // A new object starts with the default of every column, including those already run. With
        // defaults "0" and "5", a code first met in the second column starts as "0", "5"; then
        // only the second value is replaced.
        if (it == byCode.end()) {
            CollectedRow row;
            for (const RawDataRow &d : columns)
                row.raw << d.defaultValue;
            rows << row;
            it = byCode.insert(key, int(rows.size()) - 1);
        }
        // Taken after the append above, which may move the list's storage. The hash holds indexes
        // and not pointers for the same reason.
        CollectedRow &row = rows[*it];
        if (row.code.isEmpty())
            row.code = key;
        // The first non-empty name stays; later columns and later result rows do not rename the
        // object.
        if (row.name.isEmpty())
            row.name = nameOf();
        const QString valueText = valueIsCode ? key : valueIsName ? nameOf() : cellText(value);
        // When a query returns the same code more than once, the last row wins; values are not
        // added up.
        row.raw[c] = valueText.isEmpty() ? col.defaultValue : valueText;
    });
}

// The query's value applies to all departments alike. Each result row overwrites the one before,
// so the last one counts, and a query returning no row leaves the raw values as they were.
void FillSharedColumn(const db::Db &db, const QList<RawDataRow> &columns, int c, const Period &period,
                      QList<CollectedRow> &rows)
{
    const RawDataRow &col = columns[c];
    if (col.select.isEmpty())
        return;
    Field valueField(col, col.valueField);
    db::TypedQueryKept kept(db, db::TypedQueryKept::Rows);
    runColumn(db, col, period, [&](const db::Row &r) {
        const QVariant value = valueField(r);
        kept.addText(value);
        const QString v = valueOrDefault(value, col);
        for (CollectedRow &row : rows)
            row.raw[c] = v;
    });
}

// The period is checked before any query runs, so a bad one costs nothing.
QList<CollectedRow> Collect(const db::Db &db, const CollectableItem &item, const QList<RawDataRow> &columns,
                            const QString &startText, const QString &endText)
{
    const Period period = ReadPeriod(startText, endText);
    // The columns' queries share one connection of the runner's own.
    const db::TypedQueryJob typedQueries;
    const int n = int(columns.size());
    // Shared items start from the department list; others start empty and get their rows from the
    // codes the queries return.
    QList<CollectedRow> rows = item.shared ? DepartmentRows(db, n) : QList<CollectedRow>();
    for (int c = 0; c < n; ++c) {
        if (item.shared)
            FillSharedColumn(db, columns, c, period, rows);
        else
            FillObjectColumn(db, columns, c, period, rows);
    }
    QStringList numbers;
    for (const RawDataRow &c : columns)
        numbers << c.number;
    // Runs after the last column because a formula may refer to any of them, and because later
    // columns can still add rows.
    for (CollectedRow &row : rows)
        ComputeRowValue(item, numbers, row);
    return rows;
}

// The period is read again from its texts and refused before the transaction opens, so a bad one
// writes nothing.
CollectionRecord SaveCollection(const db::Db &db, const CollectableItem &item, const QString &startText,
                                const QString &endText, const QList<CollectedRow> &rows, const QString &employeeNo)
{
    const Period period = ReadPeriod(startText, endText);
    CollectionRecord rec;
    // The number is drawn and rec is filled inside the lambda, so if it runs again it starts with
    // a fresh number and overwrites what the earlier attempt left in rec.
    db.transactionWithUniqueRetry([&] {
        qint64 serial = common::NextInSeries(db, QStringLiteral("KG客观数据记录.流水号"),
                                             QStringLiteral("SELECT MAX(流水号) FROM KG客观数据记录"));
        QString number;
        for (;;) {
            // The serial is padded to eight digits: 42 gives "KG-00000042". If a record already
            // has that number the next serial is tried, and the serial finally used is the one
            // stored in 流水号.
            number = QStringLiteral("KG-%1").arg(serial, 8, 10, QLatin1Char('0'));
            if (!db.queryOne(QStringLiteral("SELECT ID FROM KG客观数据记录 WHERE 客观数据记录编号 = ?"), {number}))
                break;
            ++serial;
        }
        const qint64 id = db.insert(
            QStringLiteral("INSERT INTO KG客观数据记录 (客观数据记录编号, K编号, 对象类别, 考评开始日期, 考评结束日期, 采集人, 流水号, 采集日期)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ") + db::sql::serverNow(db.engine()) + QLatin1Char(')'),
            {number, item.number, item.category, period.start.date(), period.end.date(), employeeNo, serial});
        // The detail rows in grid order, a hundred to a statement.
        constexpr int Batch = 100;
        // 250 rows go in as 100, 100 and 50. With five values to a row, a statement binds at most
        // 500 parameters. No rows means a record without details.
        for (qsizetype from = 0; from < rows.size(); from += Batch) {
            const qsizetype to = std::min<qsizetype>(rows.size(), from + Batch);
            QString sql = QStringLiteral("INSERT INTO KG客观数据明细 (客观数据记录编号, 对象编号, 对象名称, 原始数据, 客观数据) VALUES ");
            db::Params params;
            params.reserve(int(to - from) * 5);
            for (qsizetype i = from; i < to; ++i) {
                const CollectedRow &row = rows[i];
                sql += i == from ? QStringLiteral("(?, ?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?, ?)");
                // Every value is followed by the separator, the last one too, so "a" and an empty
                // value are stored as "a||" and the empty one keeps its place. A row without raw
                // values stores an empty text, not NULL.
                params << number << StoredText(row.code) << StoredText(row.name)
                       << (row.raw.isEmpty() ? QString(QLatin1String("")) : row.raw.join(Separator) + Separator) << StoredText(row.value);
            }
            db.exec(sql, params);
        }
        // Read back inside the same transaction, so the caller gets the collection time the server
        // wrote. The result is dereferenced unchecked because the row was inserted just above.
        const db::Row r = *db.queryOne(QStringLiteral("SELECT ID, 客观数据记录编号, 对象类别, 考评开始日期, 考评结束日期, 采集日期, 采集人"
                                                      " FROM KG客观数据记录 WHERE ID = ?"),
                                       {id});
        rec.id = id;
        rec.number = r.str(QStringLiteral("客观数据记录编号"));
        rec.category = r.str(QStringLiteral("对象类别"));
        rec.start = r.date(QStringLiteral("考评开始日期"));
        rec.end = r.date(QStringLiteral("考评结束日期"));
        rec.collectedAt = r.dateTime(QStringLiteral("采集日期"));
        rec.collector = r.str(QStringLiteral("采集人"));
    });
    return rec;
}

// ListRecords reads this result by position, so the order of the selected columns must stay in
// step with the Record…Column constants.
db::Statement RecordListStatement(db::Engine e, const QString &itemNumber)
{
    // The server writes the dates as text: a long list parses none.
    return {QStringLiteral("SELECT ID, 客观数据记录编号, ") + db::sql::dateText(e, QStringLiteral("考评开始日期"), db::sql::DateStyle::YYYY_MM_DD) +
                QStringLiteral(", ") + db::sql::dateText(e, QStringLiteral("考评结束日期"), db::sql::DateStyle::YYYY_MM_DD) +
                QStringLiteral(", ") + db::sql::dateText(e, QStringLiteral("采集日期"), db::sql::DateStyle::DateTime120) +
                QStringLiteral(" FROM KG客观数据记录 WHERE K编号 = ? ORDER BY 客观数据记录编号"),
            {itemNumber}};
}

QList<RecordLine> ListRecords(const db::Db &db, const QString &itemNumber)
{
    QList<RecordLine> list;
    const db::Statement st = RecordListStatement(db.engine(), itemNumber);
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        list << RecordLine{r.toLong(RecordIdColumn), r.str(RecordNumberColumn),
                           r.str(RecordStartColumn) + QStringLiteral(" - ") + r.str(RecordEndColumn), r.str(RecordCollectedColumn)};
    });
    return list;
}

// Builds the line from a record in memory in the same shape as ListRecords, with the period as
// "2024-01-01 - 2024-01-31", so a record just saved can be shown without reading the list again.
RecordLine LineOf(const CollectionRecord &rec)
{
    return {rec.id, rec.number, rec.start.toString(Qt::ISODate) + QStringLiteral(" - ") + rec.end.toString(Qt::ISODate),
            rec.collectedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
}

// The detail handed to the callback holds views into buffers that the next row overwrites, so
// whatever must outlast the call has to be copied, as ReadRecordDetails does.
void ForEachRecordDetail(const db::Db &db, const QString &recordNumber, int rawCount,
                         const std::function<void(const RecordDetail &)> &row)
{
    // Each row's texts are decoded into the same four buffers.
    QString code, name, raw, value;
    RecordDetail detail;
    db.read(QStringLiteral("SELECT 对象编号, 对象名称, 原始数据, 客观数据 FROM KG客观数据明细 WHERE 客观数据记录编号 = ? ORDER BY ID"),
            {recordNumber}, [&](const db::Cursor &r) {
                // appendText adds to what is there, so without this each row would carry the texts
                // of the rows before it.
                for (QString *text : {&code, &name, &raw, &value})
                    text->resize(0);
                r.appendText(0, code);
                r.appendText(1, name);
                r.appendText(2, raw);
                r.appendText(3, value);
                // The views are set after all texts are in, since appending may move a buffer and
                // leave an earlier view dangling.
                detail.code = code;
                detail.name = name;
                detail.value = value;
                // One value per column: the stored values in turn ("a|b|c|"),
                // then empty ones for columns the record has no value for.
                detail.raw.clear();
                if (!r.isNull(2))
                    for (QStringView part : QStringView(raw).tokenize(Separator)) {
                        // The closing separator yields one empty part more: "a|b|" splits into
                        // "a", "b" and "". With rawCount 2 that third part is dropped here; with
                        // rawCount 4 it is kept and one more empty value is added below.
                        if (detail.raw.size() == rawCount)
                            break;
                        detail.raw.append(part);
                    }
                while (detail.raw.size() < rawCount)
                    detail.raw.append(QStringView());
                row(detail);
            });
}

// Copies each view into a text of its own, so the rows stay valid after the read. Whether a value
// was defaulted, and why, is not stored with the details, so those fields keep their initial
// state.
QList<CollectedRow> ReadRecordDetails(const db::Db &db, const QString &recordNumber, int rawCount)
{
    QList<CollectedRow> rows;
    ForEachRecordDetail(db, recordNumber, rawCount, [&](const RecordDetail &d) {
        CollectedRow row;
        row.code = d.code.toString();
        row.name = d.name.toString();
        row.value = d.value.toString();
        row.raw.reserve(rawCount);
        for (QStringView v : d.raw)
            row.raw.append(v.toString());
        rows.append(std::move(row));
    });
    return rows;
}

} // namespace evaluation::objective

// Evaluation schemes and their items as the set-up hub edits them.
//
// What it guarantees: every write is one transaction that acts only on rows
// still there (a void only on a scheme still active, so the first void date
// stays; an item update only on the item loaded), and refuses, writing
// nothing, what would give two schemes one 体系编号 or one scheme two items of
// one 项目编号; those checks run under the scheme table's numbering lock, so
// two workstations cannot both pass them. "Now" is the server's.
#pragma once

#include "common/db.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <stdexcept>

namespace evaluation {

// The four scheme types (考评体系标识.类型).
inline const QString DeptSchemeType = QStringLiteral("针对部门考核");
inline const QString PostSchemeType = QStringLiteral("针对岗位考核");
inline const QString SupplierSchemeType = QStringLiteral("针对供方测评");
inline const QString ContractSchemeType = QStringLiteral("合同执行情况考评");
inline const QStringList SchemeTypes = {DeptSchemeType, PostSchemeType, SupplierSchemeType, ContractSchemeType};

// The item data kinds (考评项目.数据类型).
inline const QString SubjectiveData = QStringLiteral("主观数据");
inline const QString ObjectiveData = QStringLiteral("客观数据");
// The first entry of the objective-data list, and what a subjective item stores.
inline const QString NoObjectiveEntry = QStringLiteral("00 无");
inline const QString NoObjectiveData = QStringLiteral("无");

// The lock series of scheme and item numbers.
inline const QString SchemeNumberSeries = QStringLiteral("考评体系标识");

// A save the rules refuse: the message to show, nothing written.
class Refused : public std::runtime_error {
public:
    explicit Refused(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// 1 department, 2 post, 3 supplier, 4 contract, 0 anything else.
int SchemeTypeCode(const QString &type);

// A stored number in its shortest form ("10", "12.5"); "" for NULL; a text
// that is not a number as it is.
QString NumberText(const QVariant &value);

// The text before the first blank (the whole text when it has none).
QString CodeOf(const QString &entry);
// The text after the first blank ("" when it has none).
QString NameOf(const QString &entry);
QStringView NameOf(QStringView entry);

// ---- Schemes -------------------------------------------------------------------

struct SchemeLine {
    qint64 id = 0;
    QString text; // 体系编号 + " " + 体系名称 (a NULL part as "")
};

// The lines of a statement whose first three columns are a key, a code and a
// name (code + " " + name), in the statement's order.
QList<SchemeLine> ReadLines(const db::Db &db, const QString &sql, const db::Params &params);
// Entry lists of two-column statements: the columns' texts joined by a blank.
QStringList ReadEntries(const db::Db &db, const QString &sql, const db::Params &params);

// The active schemes owned by a post, by 标识ID.
QList<SchemeLine> ReadOwnedSchemes(const db::Db &db, const QString &postNo);

struct SchemeHeader {
    qint64 id = 0;
    QString number, name, type, cycle, remark;
    QVariant categoryCodes; // 被考核岗位类别代号, NULL when none
    QDateTime start;        // 启用日期, invalid when NULL
    bool active = true;
};

std::optional<SchemeHeader> ReadScheme(const db::Db &db, qint64 id);
db::Statement SchemeHeaderStatement(qint64 id);

// Voids an active scheme (终止日期 and Updatedate = the server's now, czydh);
// false when it was voided already or is gone, and then nothing is written.
bool VoidScheme(const db::Db &db, qint64 id, const QString &employeeNo);

// ---- Items ---------------------------------------------------------------------

enum class ScoringMode { ValueRange, Grade, Direct };

struct ItemRow {
    qint64 id = 0;
    qint64 schemeId = 0;
    QString number, name, dataType, dataCode, description, weight, remark;
    bool direct = false, grade = false, summary = false;
    QString fullMarks; // "" when NULL
    ScoringMode mode() const
    {
        return direct ? ScoringMode::Direct : grade ? ScoringMode::Grade : ScoringMode::ValueRange;
    }
};

// A scheme's items in the order they were added (项目ID).
QList<ItemRow> ReadItems(const db::Db &db, qint64 schemeId);
std::optional<ItemRow> ReadItem(const db::Db &db, qint64 itemId);

// What the item editor saves.
struct ItemInput {
    QString number, name, dataType, dataCode, description, weight, remark;
    ScoringMode mode = ScoringMode::ValueRange;
    QString fullMarks; // "" → NULL
    bool summary = false;
};

// The editor's fields in check order.
enum class ItemField { Number, Name, Description, Weight, DataType, DataCode, FullMarks };

struct ItemFault {
    QString message;
    ItemField field;
    bool plain = false; // a plain box (no icon)
};

// The save checks of the editor, in order; nullopt when the input passes.
// `pickerHasEntries`/`pickerHasChoice`: the full-marks picker of a grade or
// value-range item.
std::optional<ItemFault> CheckItemInput(const ItemInput &in, bool pickerHasEntries, bool pickerHasChoice);

// Inserts an item (the texts trimmed, the description as typed); returns its
// 项目ID. Refused("项目编号已经存在！") when the scheme has that number.
qint64 InsertItem(const db::Db &db, qint64 schemeId, const ItemInput &in, const QString &employeeNo);
// Updates an item (every text trimmed); the scorer-group columns stay.
// Refused when the item is gone or another item of its scheme has the number.
void UpdateItem(const db::Db &db, qint64 itemId, const ItemInput &in, const QString &employeeNo);
// Deletes the item row only (its standards and scorer rows stay).
void DeleteItem(const db::Db &db, qint64 itemId);

// 计算满分值: the 分值 of the item's first standard with that 等级, 0 when none.
double GradeFullMarks(const db::Db &db, qint64 itemId, const QString &grade);

// The scheme's totals: the weights, and the full marks of the direct and
// grade items weighted by 权重 / 100 (value-range items add nothing).
struct Totals {
    double weight = 0;
    double fullMarks = 0;
};
Totals ComputeTotals(const db::Db &db, const QList<ItemRow> &items);
// A total as the hub shows it.
QString TotalText(double value);

// The objective-data list for a scheme type: "00 无", then K编号 + " " + K名称
// of the items of the type's object category (every item for another type).
QStringList ObjectiveDataEntries(const db::Db &db, const QString &schemeType);

// The full-marks picker of an item: its standards' 等级 (grade) or 分值,
// in 序 order.
QStringList FullMarksChoices(const db::Db &db, qint64 itemId, bool grade);

// How many text lines a description takes in a column `columnWidth` twips
// wide, `width` giving a line's width in twips: each CR LF line counts 1, or
// (width + 90) / columnWidth rounded up when it does not fit.
int DescriptionLineCount(const QString &text, int columnWidth, const std::function<int(const QString &)> &width);

} // namespace evaluation

// Who scores one subjective evaluation item: the five group weights, the
// upper, lower and independent scorer posts with their weights and object
// ranges, the peer and self settings, the evaluee areas, and copying another
// item's settings.
//
// What it guarantees: every save the set-up window makes is one transaction
// that writes all of its rows or none (a scorer row with the group's weight
// composition and its area's department list; an independent scorer with the
// group weights; a copy; an area applied to the scheme's items). A change or
// delete acts only on a row still there, else it is refused with a message
// and nothing is written. A new area takes the largest number of its item
// plus one under the item's series lock. Every value is bound; "now" is the
// server's.
#pragma once

#include "evaluation/scheme_setup.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

namespace evaluation::scorers {

// The five scorer groups, as shown and as stored in 组别.
inline const QString UpperGroup = QStringLiteral("上评");
inline const QString IndependentGroup = QStringLiteral("独评");
inline const QString PeerGroup = QStringLiteral("互评");
inline const QString SelfGroup = QStringLiteral("自评");
inline const QString LowerGroup = QStringLiteral("下评");
// The rows of the group weights grid, in order (row 1 … row 5).
inline const QStringList GroupOrder = {UpperGroup, IndependentGroup, PeerGroup, SelfGroup, LowerGroup};

// The object ranges as the range lists show them; stored with "A ", "B ",
// "C " before them.
inline const QString RangeAll = QStringLiteral("全部对象");
inline const QString RangeOwnDept = QStringLiteral("本部门对象");
inline const QString RangeArea = QStringLiteral("区域对象");
inline const QStringList RangeNames = {RangeAll, RangeOwnDept, RangeArea};
// "全部对象" → "A 全部对象"; another text as it is.
QString StoredRange(const QString &shown);
// "A 全部对象" → "全部对象" (the text after the blank); "" for NULL.
QString ShownRange(const QVariant &stored);

// Supplier and contract schemes (type code 3 or 4) have only the upper and
// independent groups.
bool IsTwoGroupScheme(const QString &typeCode);

// The number a weight cell or box stands for, as the totals read it: its
// leading number, 0 when it has none ("", ".", "50%" → 50).
double CellNumber(const QString &text);
// A scorer weight typed as one number as a whole ("-5", "12.5", a leading
// "−" read as "-"); nullopt for "", "50%", "5 or 1=1" or anything else.
std::optional<double> WholeNumber(const QString &text);
// A number as plain decimal text: 0, 30, 12.5, 33.333.
QString PlainNumber(double value);

// ---- Group weights ---------------------------------------------------------------

struct GroupWeights {
    // In the grid's order: 上评, 独评, 互评, 自评, 下评 (NULL read as 0).
    std::array<double, 5> weight{};
    bool hasPeer = false, hasSelf = false, peerOwnDept = false;
    // Scorer rows of 上评, 独评 and 下评.
    int upperRows = 0, independentRows = 0, lowerRows = 0;
    // The texts of the state column, in the grid's order.
    QStringList states() const;
};

// 获取组别权重: nullopt when the item is gone.
std::optional<GroupWeights> ReadGroupWeights(const db::Db &db, qint64 item);
// 获取评分部门设置情况: the item's scorer rows of one group.
int ScorerRowCount(const db::Db &db, qint64 item, const QString &group);
// 权重保存: the five cells in the grid's order, each read as CellNumber; a
// two-group scheme writes only 上评 and 独评. Refused when the item is gone.
void SaveGroupWeights(const db::Db &db, qint64 item, bool twoGroup, const QStringList &cells);
// The sum of the cells' numbers (组别权重合计).
double GroupWeightTotal(const QStringList &cells);

// ---- Scorer rows -------------------------------------------------------------------

struct ScorerRow {
    qint64 id = 0;
    QString deptCode, deptName, postCode, postName;
    QString range;   // as shown ("全部对象"), "" on independent rows
    QString weight;  // plain number, "" when NULL
    QString objects; // 对象, "" when NULL
    qint64 areaId = 0; // 对象组ID, 0 when NULL
    QString deptText() const { return deptCode + QLatin1Char(' ') + deptName; }
    QString postText() const { return postCode + QLatin1Char(' ') + postName; }
};

// The item's scorer rows of one group whose post and department exist, by
// range, department code and key.
QList<ScorerRow> ReadScorerRows(const db::Db &db, qint64 item, const QString &group);
// The statement ReadScorerRows runs, for a list that reads its rows by
// position: its columns are these, in this order (对象选择 as stored).
enum ScorerColumn { ScId, ScWeight, ScDeptCode, ScPostCode, ScRange, ScAreaId, ScObjects, ScDeptName, ScPostName };
db::Statement ScorerRowsStatement(qint64 item, const QString &group);

// The posts of a department as the post lists offer them, by post code:
// 岗位代号 + " " + 岗位名称 + "[" + 姓名 + "]" ("[]" without a holder), ended
// posts too.
QStringList DepartmentPostItems(const db::Db &db, const QString &deptCode);

// One 确定 of the upper or lower panel.
struct RangeScorerSave {
    qint64 item = 0;
    QString group;     // 上评 or 下评
    qint64 rowId = 0;  // 0: a new row
    QString deptCode;  // new rows only
    QString postCode;
    QString range;     // as shown; new rows only (an edit keeps the stored one)
    double weight = 0;
    qint64 areaId = 0;       // range C
    QString areaObjects;     // range C: the area's department list
    QString tickedObjects;   // range C, new rows: what the area grid's ticks join to
    // The composition boxes as shown (a, b, c); a range A save replaces a by
    // the sum of the group's range A rows.
    std::array<double, 3> composition{};
    QString employeeNo;
};
struct RangeScorerSaved {
    qint64 rowId = 0;
    std::array<double, 3> composition{};
};

// Inserts or updates the scorer row, stores the group's composition and, for
// range C, writes the area's department list into every range C row of the
// group and area; one transaction. Refused when an edited row is gone.
RangeScorerSaved SaveRangeScorer(const db::Db &db, const RangeScorerSave &save);

// Deletes an upper or lower scorer row and stores the composition then shown
// (part a the remaining range A rows' sum when the row was range A); one
// transaction. Refused when the row is gone. Returns the stored composition.
std::array<double, 3> DeleteRangeScorer(const db::Db &db, qint64 item, const QString &group, qint64 rowId,
                                        const std::array<double, 3> &composition);

// The sum of the weights of the group's range A rows (as listed).
double RangeAllWeight(const db::Db &db, qint64 item, const QString &group);

// The composition as stored: "a|b|c".
QString CompositionText(const std::array<double, 3> &parts);
// A stored composition split into its three parts; a missing or unreadable
// part is "0"; nullopt for NULL.
std::optional<QStringList> ReadComposition(const db::Db &db, qint64 item, const QString &group);

// The automatic split of range A: w = T ÷ n to three places each, the box
// n × w to two places. nullopt when n is 0.
struct AutoSplit {
    double each = 0;
    double total = 0;
};
std::optional<AutoSplit> SplitEvenly(double total, int rows);
// Writes w into the given rows; one transaction.
void StoreSplitWeights(const db::Db &db, const QList<qint64> &rowIds, double each);

// One 确定 of the independent panel: inserts or updates the row, then stores
// the group weights with 独评 = the sum of the item's independent rows; one
// transaction. `cells` are the grid's five cells (its 独评 cell is replaced).
struct IndependentSaved {
    qint64 rowId = 0;
    double groupWeight = 0;
};
IndependentSaved SaveIndependentScorer(const db::Db &db, qint64 item, qint64 rowId, const QString &deptCode,
                                       const QString &postCode, double weight, const QString &employeeNo,
                                       bool twoGroup, const QStringList &cells);

// Deletes one scorer row; Refused when it is gone.
void DeleteScorerRow(const db::Db &db, qint64 rowId);

// The peer and self panels' 确定 (the weight 0 when the group is off;
// 本部门互评 only for a post scheme, else 0). Refused when the item is gone.
void SavePeerGroup(const db::Db &db, qint64 item, bool on, double weight, bool ownDept, bool postScheme);
void SaveSelfGroup(const db::Db &db, qint64 item, bool on, double weight);

// ---- Areas ---------------------------------------------------------------------

struct Area {
    qint64 id = 0;
    int number = 0;   // 流水号
    QString objects;  // department entries joined by "|"
};

// The area label: the item name + " 第" + number + "区".
QString AreaLabel(const QString &itemName, int number);
// The item's areas by number.
QList<Area> ReadAreas(const db::Db &db, qint64 item);
// The evaluee departments of a scheme ("code name"): a department scheme's
// evaluees, a post scheme's posts' departments, a supplier scheme's serving
// departments; none for a contract scheme. Every evaluee counts, ended ones too.
QStringList EvalueeDepartments(const db::Db &db, qint64 scheme, const QString &schemeType);
// A new area with the largest number of the item plus one.
Area InsertArea(const db::Db &db, qint64 item, const QString &objects);
// Refused when the area is gone.
void UpdateArea(const db::Db &db, qint64 areaId, const QString &objects);
void DeleteArea(const db::Db &db, qint64 areaId);
// Replaces the areas of every other item of the item's scheme by copies of
// this item's; one transaction. Returns the number of items changed.
int ApplyAreasToAllItems(const db::Db &db, qint64 item, qint64 scheme);

// ---- Copying -------------------------------------------------------------------

// The items of a scheme as the copy panel lists them: 项目编号 + " " +
// 项目名称, by key.
QList<SchemeLine> SchemeItemLines(const db::Db &db, qint64 scheme);
// 复制标准's statements: the source's ten scorer-group columns into the
// target, the target's scorer rows replaced by copies of the source's
// (对象组ID left empty, stamped with the copier and the server's now); one
// transaction. The source itself as target changes nothing. Refused when
// either item is gone.
void CopyScorerSettings(const db::Db &db, qint64 source, qint64 target, const QString &employeeNo);

} // namespace evaluation::scorers

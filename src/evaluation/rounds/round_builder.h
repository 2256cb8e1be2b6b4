// Building a round: one evaluation sheet per ticked evaluee, the scheme's
// items copied into every sheet, the period's objective values written into
// them and one scoring row per scorer post, subjective sheet item and group.
//
// What it guarantees: a run is one transaction that holds the lock of the
// scheme's sheet series from its first read, so two workstations building one
// round at once wait for each other and make no duplicate sheet, number,
// item or scoring row; a failure leaves nothing of the run. Running a round
// again (same scheme, period and name) adds only what is missing. A set-up
// the builder cannot read is refused before anything is written, naming the
// item (Refused).
#pragma once

#include "common/db.h"
#include "evaluation/rounds/objective_values.h"
#include "evaluation/rounds/organiser.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

namespace evaluation::rounds {

inline const QString UpperGroup = QStringLiteral("上评");
inline const QString LowerGroup = QStringLiteral("下评");
inline const QString IndependentGroup = QStringLiteral("独评");
inline const QString PeerGroup = QStringLiteral("互评");
inline const QString SelfGroup = QStringLiteral("自评");
inline const QString RangeAll = QStringLiteral("A 全部对象");
inline const QString RangeOwnDept = QStringLiteral("B 本部门对象");
inline const QString RangeArea = QStringLiteral("C 区域对象");

// The round being organised and who organises it.
struct RoundInput {
    qint64 schemeId = 0;
    QString schemeNumber; // 体系编号 (trimmed for the sheet numbers)
    QString schemeType;   // 类型 text
    QString name;         // 考评表名称
    QDate first, last;    // the period
    QList<Evaluee> evaluees; // every grid row, ticked or not, in grid order
    QString deptNo, postNo, employeeNo;
};

// One sheet of the round (the round sheet list).
struct RoundSheet {
    qint64 id = 0;
    QString number;       // 考评表编号
    QString evalueeCode;  // 考评对象编号
    QString evalueeName;  // 考评对象
};

// One item of the scheme as the round copies it.
struct SchemeItem {
    qint64 id = 0;
    QString number, name, dataType, dataName, description, fullMarks, upperComposition, lowerComposition;
    bool direct = false, grade = false, peer = false, ownDeptPeer = false, self = false, summary = false;
    double weight = 0, upper = 0, lower = 0, peerWeight = 0, selfWeight = 0, independent = 0;
};

// One scorer row of an item's upper, lower or independent group.
struct ScorerEntry {
    qint64 itemId = 0;
    QString itemNumber;
    QString dept, post, group, range, area;
    double weight = 0;
};

// The text of the round name when it cannot be used ("" when it can): blank
// names and names longer than the column.
QString CheckRoundName(const QString &name);

// The sheet item a scoring row is written for: the item's row, its sheet and
// the scheme item it copies.
struct ScoringTarget {
    qint64 sheetItemId = 0;
    const RoundSheet &sheet;
    const SchemeItem &item;
};

class RoundBuilder {
public:
    RoundBuilder(const db::Db &db, RoundInput input);

    // The seven steps, in this order, inside one transaction (Run does it).
    void loadObjectiveValues(); // 获取客观数据
    void loadScorers();         // 获取打分人信息
    void loadItems();           // 获取项目
    bool buildSheets();         // 建立考评表: false when no ticked evaluee has a sheet
    void buildSheetItems();     // 建立考评表项目
    void writeObjectiveValues(); // 采集客观数据
    void buildScoringRows();    // 建立打分表

    // The scoring row of one scorer for one sheet item, as the values of the
    // insert 建立打分表 makes (its columns in that order), for each group: the
    // independent, upper and lower groups from a scorer row of the item's
    // set-up, the peer group (互评组Sql for post schemes, 互评组Sql_A for
    // department schemes; the same row) and the self group from the scoring
    // department and post the round derives.
    db::Params 独评组Sql(const ScorerEntry &scorer, const ScoringTarget &t) const;
    db::Params 上评组Sql(const ScorerEntry &scorer, const ScoringTarget &t) const;
    db::Params 下评组Sql(const ScorerEntry &scorer, const ScoringTarget &t) const;
    db::Params 互评组Sql(const QString &dept, const QString &post, const ScoringTarget &t) const;
    db::Params 互评组Sql_A(const QString &dept, const QString &post, const ScoringTarget &t) const;
    db::Params 自评组Sql(const QString &dept, const QString &post, const ScoringTarget &t) const;

    // Refuses (Refused) a set-up the builder cannot read, naming the item.
    // Called by buildSheets before it writes.
    void checkSetUp() const;

    const QList<RoundSheet> &sheets() const { return m_sheets; }
    int sheetsAdded() const { return m_sheetsAdded; }
    int itemsAdded() const { return m_itemsAdded; }
    int scoringRowsAdded() const { return m_rowsAdded; }
    int objectiveValuesWritten() const { return m_objectiveWritten; }

    // Told, while 建立打分表 writes, how many of the round's sheets have all
    // their scoring rows written (up to sheets().size()).
    void setProgress(std::function<void(int sheetsDone)> progress) { m_progress = std::move(progress); }

    // The whole run in one transaction; `afterStep(n)` is called after step n
    // (1 to 7). Returns false (nothing written) when no ticked evaluee has a
    // sheet.
    bool run(const std::function<void(int)> &afterStep = {});

private:
    db::Params scoringRow(const ScoringTarget &t, const QString &dept, const QString &post, double weight,
                          const QString &group, const QString &range, double groupWeight, double regionWeight) const;
    db::Params rangeRow(const ScorerEntry &scorer, const ScoringTarget &t, bool upper) const;
    void lock();
    QString roundFilter() const;
    db::Params roundParams() const;

    db::Db m_db; // its own handle: callers may hand over a temporary (db::main())
    RoundInput m_in;
    int m_typeCode = 0;
    bool m_locked = false;
    QDateTime m_now;
    QList<ObjectiveValue> m_values;
    QList<ScorerEntry> m_scorers;
    QList<SchemeItem> m_peerSelfItems;
    QList<SchemeItem> m_items;
    QList<RoundSheet> m_sheets;
    int m_sheetsAdded = 0, m_itemsAdded = 0, m_rowsAdded = 0, m_objectiveWritten = 0;
    std::function<void(int)> m_progress;
};

// The sheet series' lock name of a scheme.
QString SheetSeries(qint64 schemeId);

// 获取考评表流水号: the next sheet serial of a scheme (0 for its first sheet).
qint64 NextSheetSerial(const db::Db &db, qint64 schemeId);
// 获取部门主管: the head post of a department (the lowest post code among its
// head posts, ended ones included); "" when it has none.
QString DepartmentHeadPost(const db::Db &db, const QString &deptCode);
// 获取服务部门: the departments that serve a supplier (or a contract, by its
// number), as saved.
QStringList ServingDepartments(const db::Db &db, const QString &supplierCode);
// 上评组B权重处理: rescales the upper own-department weights of one sheet item
// so that they total 100 (a total of 0 stays). The round builder does the
// same for all the round's sheet items at once.
void RescaleOwnDepartmentWeights(const db::Db &db, qint64 sheetItemId);

} // namespace evaluation::rounds

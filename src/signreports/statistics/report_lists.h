// The lists of the sign-report statistics: the legacy sign-reports drafted in
// a date range (the end day whole), void or not, of one estate or all, of one
// legacy type or all types. Every list is one row of a table of definitions
// (type name, fixed type code, head, and what fills each column); one
// statement reads the reports with all their household lines and addresses,
// and one routine turns it into grid rows. Reports come in key order (the
// all-types listing by type code first); the first household line is the one
// with the lowest id. NULL values show as empty text.
#pragma once

#include <functional>

#include "legacy_reports.h"

#include "common/db.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace signreports::statistics {

// What fills a column of a statistic row.
enum class ListCell {
    RowNumber,          // 序号: 1 for the first report
    Number,             // 签报文号
    Drafter,            // 拟稿人
    DraftDate,          // 拟稿日期
    KindName,           // 签报类型
    TypeDetail,         // 类型详细
    Reason,             // 签报事由
    Result,             // 结果
    Status,             // StatusText
    RoomAddress,        // the room address of the first household line
    FormerHousehold,    // 原业户 of the first household line
    NewHousehold,       // 新业户 of the first household line
    FormerNature,       // 原房屋性质 of the first household line
    NewNature,          // 新房屋性质 of the first household line
    BuildingList,       // '002': one line: its room address; else each line's
                        // building address followed by ";", repeats in a row once
    SoleLineHousehold,  // '002': 原业户 when the report has exactly one line
};

struct ReportListDefinition {
    QString typeName;        // the type entry's name that chooses the list
    QString code;            // the fixed 签报类型代号; empty: every legacy type
    QString head;            // the grid's format string
    QVector<ListCell> cells; // one per column
};

// The nine type lists and the all-types listing ("全部").
const QVector<ReportListDefinition> &ReportListDefinitions();
// The list a type name chooses, or nullptr for a name that is none of them.
const ReportListDefinition *ReportListFor(const QString &typeName);

// The grid head set before the branch, cut to its first nine columns.
QString DefaultListHead();
inline constexpr int DefaultListColumns = 9;

struct ReportListInput {
    QString estateCode;        // empty with "全部"
    bool estateChosen = false; // false: every estate, any 管理处
    bool voidOnly = false;     // true: 作废 = 1; false: 作废 = 0
    DraftDateRange range;
};

struct ListStatement {
    QString sql;
    db::Params params;
};
// The one statement of a list: a row per report and household line.
ListStatement ReportListStatement(const ReportListDefinition &list, const ReportListInput &in);

// The rows of a list, each with one text per column of the definition.
QVector<QStringList> RunReportList(const db::Db &db, const ReportListDefinition &list, const ReportListInput &in);
// The same rows handed over one by one as they are made (`cells` is reused
// from row to row, so a list of thousands of rows is never held twice);
// returns the number of rows.
int ReadReportList(const db::Db &db, const ReportListDefinition &list, const ReportListInput &in,
                   const std::function<void(const QStringList &cells)> &take);

// The building list of the adjustment list from the building addresses of a
// report's lines in order: nullopt for a line whose room or building is not
// found (it changes nothing), an empty text for a NULL address (it adds
// nothing and ends a run of equal addresses).
QString BuildingList(const QVector<std::optional<QString>> &buildingAddresses);

} // namespace signreports::statistics

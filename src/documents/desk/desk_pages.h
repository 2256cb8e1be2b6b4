// Page arithmetic, column layouts and the action and state texts of the
// desk's paged lists. No database, no widgets.
#pragma once

#include "documents/core/desk_record.h"

#include <QString>
#include <QStringList>

namespace documents::desk {

// The lists of the desk, in the order of their pager images (list n owns the
// images 4n … 4n+3).
enum class DeskList {
    Notices = 0,       // MSFlexGrid3
    Announcements = 1, // MSFlexGrid4
    Approvals = 2,     // MSFlexGrid5
    Circulation = 3,   // MSFlexGrid6
    Finished = 4,      // MSFlexGrid8
    InFlow = 5,        // MSFlexGrid9
    Sent = 6,          // MSFlexGrid10
    Reviewed = 7,      // MSFlexGrid13
    Drafts = 8,        // MSFlexGrid14
    Query = 9,         // MSFlexGrid15
    LookBack = 10,     // MSFlexGrid16
};
constexpr int kDeskListCount = 11;

// Rows of 345 twips: the grid's tag is the rows that fit, header included.
constexpr int kRowTwips = 345;
int GridTagForHeight(int heightTwips);
// The page size of a grid tag: tag − 1, at least 1.
int PageSize(int gridTag);
// Whole pages for n records (0 for none).
int PageCount(int records, int pageSize);
// The first record of page p (p from 1).
int PageStart(int page, int pageSize);
// The record shown in data row r (from 1) of page p; -1 when none.
int RecordIndex(int page, int pageSize, int gridRow, int records);

// The pager of one list: the current page and page count (both 0 when empty).
struct PagerState {
    int page = 0;
    int count = 0;
    QString label() const; // "第 p 页 共 n 页"
    // After a load of n records: page 1 (or kept, clamped, when keepPage).
    void reset(int records, int pageSize, bool keepPage = false);
    // A click on image 0 first, 1 previous, 2 next, 3 last; false when the
    // list is empty (nothing to draw).
    bool turn(int image);
};

// Columns of a list's grid: headers (column 0 "序", the last the hidden key),
// the first action column and the tinted range.
struct ListLayout {
    QStringList headers;
    int firstAction = 0;  // columns from here up to the key are links
    int keyColumn() const { return int(headers.size()) - 1; }
    bool clip = false;    // column 1 shows the paper clip
};
ListLayout LayoutOf(DeskList list);

// The cell texts of one record in a list (without column 0 and the key).
QStringList RowTexts(DeskList list, const DeskFileRecord &r);

// The action of the approval list: "盖章", "审批" or "阅处".
QString ApprovalAction(const DeskFileRecord &r);
// The action of the circulation list: "盖章" or "阅处".
QString CirculationAction(const DeskFileRecord &r);
// The action of the notice and announcement lists: "盖章" or "查看".
QString NoticeAction(const DeskFileRecord &r);

// The review state text: withdrawal test and end test as the list asks.
QString ReviewStateText(const DeskFileRecord &r, bool withdrawalTest, bool endTest);

// "yyyy-MM-dd HH:mm:ss" / "yyyy-MM-dd" of a stored date text ("" when none).
QString FormatDateTime(const QString &text);
QString FormatDate(const QString &text);

// The date caption: "今天是：" + yyyy-MM-dd + weekday.
QString DateCaption(const QDate &today);

// The sortable columns of a list (cell clicks place its sort picture there):
// {first, last}, or {1, 0} when the list has no header sort.
struct ColumnRange { int first = 1, last = 0; bool contains(int c) const { return c >= first && c <= last; } };
ColumnRange SortableColumns(DeskList list);

} // namespace documents::desk

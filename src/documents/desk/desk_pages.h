// Page arithmetic, column layouts and the action and state texts of the
// desk's paged lists. No database, no widgets.
#pragma once

#include "documents/core/desk_record.h"

#include <QRect>
#include <QSize>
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
// The title column of a list's headers: the column headed 标题, 文件标题,
// 通知标题 or 公告标题 (-1 when none).
int TitleColumn(const QStringList &headers);
// The title column's width in a grid `gridWidthTwips` wide whose other
// visible columns are `othersTwips` wide together: what is left after them
// and 270 more when that is over 1200, else 1200.
int TitleColumnWidth(int gridWidthTwips, int othersTwips);
// A list read at the main window's first size: when the title would get less
// than kReadableTitleTwips, the columns in `shrinkable` give up width in
// proportion (none below kNarrowestColumnTwips), so that the title stays
// readable and the link columns at the right stay in view. Returns the
// widths (the title's left as it was; TitleColumnWidth sets it).
constexpr int kReadableTitleTwips = 3300;
constexpr int kNarrowestColumnTwips = 900;
// `floors` (by column, when given) raises a column's own floor above
// kNarrowestColumnTwips: such a column is never narrowed below it.
QList<int> FitColumnsBesideTitle(QList<int> widths, const QList<int> &shrinkable, int gridWidthTwips, int title,
                                 const QList<int> &floors = {});

// The design of a list panel (twips): the frame's left and top; the frame
// ends 45 before the panel's right edge and 30 above its bottom, the grid
// lies 30 inside the frame on every side.
constexpr int kFrameLeft = 120;
constexpr int kFrameTop = 480;
constexpr int kFrameRightGap = 45;
constexpr int kFrameBottomGap = 30;
constexpr int kGridInset = 30;
// The frame's size in a panel (a size of 0 or less is not applied: the
// frame keeps its size), and the grid's size in a frame.
QSize FrameSize(const QSize &panelTwips, int frameLeft = kFrameLeft, int frameTop = kFrameTop);
QSize GridSize(const QSize &frameTwips);

// The window: the content panels (all in the notice panel's rectangle)
// start at (2520, 480), below the top bar and beside the summary bar.
constexpr int kSummaryWidth = 2520;
constexpr int kContentTop = 480;

// The document views: the content panel keeps its design width and the
// view's height and is centred across the view (a view narrower than the
// panel cuts it equally on both sides: a negative left).
constexpr int kViewContentWidth = 12675;
QRect ViewContentRect(const QSize &viewTwips, int contentWidth = kViewContentWidth);

// The print preview: the browser from its top to 90 above the buttons, the
// buttons (打印, 关闭; 1395 wide) 120 above the bottom, at the middle + 1763
// and + 3323.
struct PreviewGeometry {
    QRect browser, print, close;
};
PreviewGeometry PrintPreviewLayout(const QSize &panelTwips, int browserTop, int buttonHeight);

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

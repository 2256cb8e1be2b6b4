/*
 * Computes the geometry, paging and cell texts of the desk's lists from plain values and records.
 * A grid's height gives its tag, the tag gives the page size, and PagerState and RecordIndex use
 * that size to move between pages and to find the record behind a row. LayoutOf, RowTexts and
 * SortableColumns describe the same columns by position, so a change to one list's columns has to
 * be made in all three. Dates pass through FormatDateTime on their way into the cells.
 */
#include "desk_util.h"
#include "desk_pages.h"

#include <QDate>
#include <QDateTime>

namespace documents::desk {

namespace {
} // namespace

// Division drops a partly visible row: 3600 twips give 3600 / 345 = 10 rows. PageSize then takes
// off the header and leaves 9 records.
int GridTagForHeight(int heightTwips) { return heightTwips <= 0 ? 0 : heightTwips / kRowTwips; }

int TitleColumn(const QStringList &headers)
{
    // indexOf compares whole header texts, so 标题 does not match 文件标题 and each form has to be
    // listed.
    for (const char *t : {"标题", "文件标题", "通知标题", "公告标题"}) {
        const int i = int(headers.indexOf(QString::fromUtf8(t)));
        if (i >= 0)
            return i;
    }
    return -1;
}

// With a grid of 10000 and other columns of 6000 the title gets 3730. With others of 9000 only 730
// would remain, so it gets 1200 and the columns together become wider than the grid.
int TitleColumnWidth(int gridWidthTwips, int othersTwips)
{
    const int rest = gridWidthTwips - (othersTwips + 270);
    return rest > 1200 ? rest : 1200;
}

// Example: a grid of 9970, fixed columns of 500 and 2500, shrinkable ones of 3000 and 2000. The
// others sum to 8000, so the excess is 8000 + 270 + 3300 - 9970 = 1600. The width above the 900
// floors is 2100 + 1100 = 3200, so half of it is kept and the columns become 1950 and 1450. That
// leaves the title exactly 3300.
QList<int> FitColumnsBesideTitle(QList<int> widths, const QList<int> &shrinkable, int gridWidthTwips, int title,
                                 const QList<int> &floors)
{
    const auto floorOf = [&](int c) { return qMax(kNarrowestColumnTwips, floors.value(c, 0)); };
    // Narrow in proportion; a column that reaches its floor stays there and
    // the others give up the rest.
    for (int round = 0; round < 8; ++round) {
        int others = 0, flexible = 0;
        for (int c = 0; c < widths.size(); ++c) {
            if (c == title)
                continue;
            others += widths[c];
            // Only the width above the floor counts as flexible; a column already at or below its
            // floor is neither counted nor changed.
            if (shrinkable.contains(c) && widths[c] > floorOf(c))
                flexible += widths[c] - floorOf(c);
        }
        const int excess = others + 270 + kReadableTitleTwips - gridWidthTwips;
        // Stopping at zero flexible width also keeps the division below from dividing by zero.
        if (excess <= 0 || flexible <= 0)
            break;
        // When the excess is larger than all the flexible width, the factor is held at 0 and the
        // columns go to their floors, not below them.
        const double keep = qMax(0.0, double(flexible - excess) / flexible);
        for (int c : shrinkable)
            if (c != title && c >= 0 && c < widths.size() && widths[c] > floorOf(c))
                widths[c] = floorOf(c) + int((widths[c] - floorOf(c)) * keep);
    }
    return widths;
}

// Nothing is clamped here, so a small panel can give a zero or negative size that the caller has
// to check for. A panel of 10000 by 6000 with the default origin gives a frame of 9835 by 5490,
// and GridSize makes that 9775 by 5430.
QSize FrameSize(const QSize &panelTwips, int frameLeft, int frameTop)
{
    return {panelTwips.width() - frameLeft - kFrameRightGap, panelTwips.height() - frameTop - kFrameBottomGap};
}

QSize GridSize(const QSize &frameTwips)
{
    return {frameTwips.width() - 2 * kGridInset, frameTwips.height() - 2 * kGridInset};
}

// A view 10675 wide with content 12675 wide gives a left of -1000, which cuts 1000 from each side.
QRect ViewContentRect(const QSize &viewTwips, int contentWidth)
{
    return {(viewTwips.width() - contentWidth) / 2, 0, contentWidth, viewTwips.height()};
}

// The button row is placed first and the browser takes the height left above it. With a panel
// height of 8000, buttons 400 high and a browser top of 500, the buttons start at 7480 and the
// browser is 6890 high.
PreviewGeometry PrintPreviewLayout(const QSize &panelTwips, int browserTop, int buttonHeight)
{
    constexpr int buttonWidth = 1395;
    PreviewGeometry g;
    const int top = panelTwips.height() - buttonHeight - 120;
    g.print = QRect(panelTwips.width() / 2 + 1763, top, buttonWidth, buttonHeight);
    g.close = QRect(panelTwips.width() / 2 + 3323, top, buttonWidth, buttonHeight);
    g.browser = QRect(0, browserTop, panelTwips.width(), top - browserTop - 90);
    return g;
}

int PageSize(int gridTag) { return qMax(1, gridTag - 1); }

// 21 records at 10 a page give 2 full pages and 1 for the remainder, so 3.
int PageCount(int records, int pageSize)
{
    if (records <= 0)
        return 0;
    pageSize = qMax(1, pageSize);
    return records / pageSize + (records % pageSize ? 1 : 0);
}

// The index counts from 0: page 3 at 10 a page starts at 20. Page 0, the state of an empty list,
// also gives 0.
int PageStart(int page, int pageSize) { return qMax(0, page - 1) * qMax(1, pageSize); }

// Row 0 is the header and gives -1, as do rows past the page and blank rows on the last page. With
// 21 records at 10 a page, row 1 of page 3 is record 20, and row 2 gives -1.
int RecordIndex(int page, int pageSize, int gridRow, int records)
{
    if (page < 1 || gridRow < 1 || gridRow > qMax(1, pageSize))
        return -1;
    const int i = PageStart(page, pageSize) + gridRow - 1;
    return i < records ? i : -1;
}

QString PagerState::label() const
{
    return u("第 ") + QString::number(page) + u(" 页 共 ") + QString::number(count) + u(" 页");
}

// An empty list sets page 0, and the first load that finds records again goes to page 1 even with
// keepPage. A kept page past the end moves to the last one: page 5 with 31 records at 10 a page
// becomes page 4.
void PagerState::reset(int records, int pageSize, bool keepPage)
{
    count = PageCount(records, pageSize);
    if (count == 0)
        page = 0;
    else if (!keepPage || page < 1)
        page = 1;
    else if (page > count)
        page = count;
}

// True means that the list has pages, not that the page changed: previous on page 1 and next on
// the last page also return true.
bool PagerState::turn(int image)
{
    if (page == 0)
        return false;
    switch (image) {
    case 0: page = 1; break;
    case 1: if (page > 1) --page; break;
    case 2: if (count > page) ++page; break;
    case 3: page = count; break;
    default: break;
    }
    return true;
}

// The texts from RowTexts start at column 1, so its item i belongs under header i + 1. firstAction
// has to be the position of the first 操作 header, since the columns from there up to the key are
// treated as links.
ListLayout LayoutOf(DeskList list)
{
    ListLayout l;
    const QString op = u("操作");
    switch (list) {
    case DeskList::Notices:
        l.headers = {u("序"), QString(), u("编号"), u("通知标题"), u("发出时间"), u("发出部门"), u("发出岗位"), u("发出人"),
                     u("有效日期"), op, QString()};
        l.firstAction = 9;
        l.clip = true;
        break;
    case DeskList::Announcements:
        l.headers = {u("序"), QString(), u("编号"), u("公告标题"), u("发布时间"), u("发布部门"), u("发布岗位"), u("发布人"),
                     u("有效日期"), op, QString()};
        l.firstAction = 9;
        l.clip = true;
        break;
    case DeskList::Approvals:
    case DeskList::Circulation:
        l.headers = {u("序"), QString(), u("编号"), u("文件标题"), u("紧急程度"), u("发件时间"), u("发件部门"), u("发件岗位"),
                     u("发件人"), u("送达时间"), op, QString()};
        l.firstAction = 10;
        l.clip = true;
        break;
    case DeskList::InFlow:
        l.headers = {u("序"), u("类型"), u("编号"), u("文件标题"), u("紧急程度"), u("发送时间"), u("审批部门"), u("审批岗位"),
                     u("审批人"), op, QString()};
        l.firstAction = 9;
        break;
    case DeskList::Sent:
    case DeskList::Finished:
        l.headers = {u("序"), u("类别"), u("审阅状态"), u("编号"), u("标题"), u("发送时间"), u("审阅结束时间"), op, op, op, op,
                     QString()};
        l.firstAction = 7;
        break;
    case DeskList::Reviewed:
        l.headers = {u("序"), u("类别"), u("审阅状态"), u("编号"), u("标题"), u("发送部门"), u("发送时间"), u("审阅结束时间"),
                     op, op, op, QString()};
        l.firstAction = 8;
        break;
    case DeskList::LookBack:
        l.headers = {u("序"), u("类别"), u("审阅状态"), u("编号"), u("标题"), u("发送部门"), u("发送时间"), u("审阅结束时间"),
                     op, op, op, QString()};
        l.firstAction = 8;
        break;
    case DeskList::Drafts:
        l.headers = {u("序"), u("类别"), u("编号"), u("标题"), u("拟稿时间"), u("紧急程度"), u("流转形式"), op, op, op, QString()};
        l.firstAction = 7;
        break;
    case DeskList::Query:
        break; // by scope (desk_query_layout)
    }
    return l;
}

namespace {
// "yyyy-MM-dd HH:mm:ss" with a real day and time.
bool isDateTimeText(const QString &t)
{
    // The fixed length also keeps every index used below inside the text.
    if (t.size() != 19)
        return false;
    int v[6] = {};
    static const int starts[6] = {0, 5, 8, 11, 14, 17}, lengths[6] = {4, 2, 2, 2, 2, 2};
    static const char separators[5] = {'-', '-', ' ', ':', ':'};
    for (int f = 0; f < 6; ++f) {
        for (int i = starts[f]; i < starts[f] + lengths[f]; ++i) {
            const char16_t c = t[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            v[f] = v[f] * 10 + (c - u'0');
        }
        if (f < 5 && t[starts[f] + lengths[f]] != QLatin1Char(separators[f]))
            return false;
    }
    // Digits in the right places are not enough: "2024-02-30 10:00:00" passes the loop and fails
    // here.
    return QDate::isValid(v[0], v[1], v[2]) && QTime::isValid(v[3], v[4], v[5]);
}
} // namespace

// "2024-05-01T08:30:00" fails the quick test at the T, is read as an ISO date and comes back with
// a space instead. Text that no form can read is returned unchanged, so the user still sees what
// is stored.
QString FormatDateTime(const QString &text)
{
    if (text.isEmpty())
        return {};
    // The lists hold their dates in this form already: shown as they are
    // (a page shows hundreds of them, and parsing each costs a zone lookup).
    if (isDateTimeText(text))
        return text;
    QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : text;
}

QString FormatDate(const QString &text)
{
    const QString full = FormatDateTime(text);
    return full.size() >= 10 ? full.left(10) : full;
}

// A seal step wins over the other tests. 审批 needs a main recipient and no added step, so 是否主送 with
// 附加顺序 1 gives 阅处.
QString ApprovalAction(const DeskFileRecord &r)
{
    if (r.盖章环节)
        return u("盖章");
    return (r.是否主送 && r.附加顺序 < 1) ? u("审批") : u("阅处");
}

QString CirculationAction(const DeskFileRecord &r) { return r.盖章环节 ? u("盖章") : u("阅处"); }

QString NoticeAction(const DeskFileRecord &r)
{
    // Once a reply date is stored, a seal step offers 查看 like the other rows.
    return (r.盖章环节 && r.回复日期.isEmpty()) ? u("盖章") : u("查看");
}

// The order decides mixed cases: a document both withdrawn and unfinished reads 文件撤销 when both
// tests are on, and 流转中 when only the end test is. With the end test off, an unfinished document
// gets the finished text of its kind.
QString ReviewStateText(const DeskFileRecord &r, bool withdrawalTest, bool endTest)
{
    if (withdrawalTest && r.撤销)
        return u("文件撤销");
    if (endTest && r.是否结束 == 0)
        return u("流转中");
    if (r.是否通知 || r.是否公告)
        return u("完成流转");
    if (r.审批文件)
        return u("审批结束 ") + (r.是否同意 ? u("审批同意") : u("审批不同意"));
    return u("审阅结束");
}

// An action that does not apply is returned as an empty text and not left out, so the later texts
// stay under their own headers.
QStringList RowTexts(DeskList list, const DeskFileRecord &r)
{
    const bool ended = r.是否结束 != 0;
    const bool withdrawn = r.撤销 != 0;
    switch (list) {
    case DeskList::Notices:
    case DeskList::Announcements:
        return {QString(), r.编号, r.文件标题, FormatDateTime(r.发送日期), r.发件部门, r.发件岗位, r.发件人,
                FormatDate(r.到期日期), NoticeAction(r)};
    case DeskList::Approvals:
    case DeskList::Circulation:
        return {QString(), r.编号, r.文件标题, r.紧急程度, FormatDateTime(r.发送日期), r.发件部门, r.发件岗位, r.发件人,
                FormatDateTime(r.送达时间), list == DeskList::Approvals ? ApprovalAction(r) : CirculationAction(r)};
    case DeskList::InFlow:
        return {r.文件类型, r.编号, r.文件标题, r.紧急程度, FormatDateTime(r.发送日期), r.发件部门, r.发件岗位, r.发件人,
                u("查看")};
    case DeskList::Sent:
        // A withdrawn document offers only 查看 and 重新起草.
        return {r.文件类型, ReviewStateText(r, true, true), r.编号, r.文件标题, FormatDateTime(r.发送日期),
                FormatDateTime(r.结束日期), u("查看"), (ended && !withdrawn) ? u("转(下)发") : QString(),
                (ended && !withdrawn) ? u("关联起草") : QString(), (ended || withdrawn) ? u("重新起草") : QString()};
    // 是否结束 is not tested for this list; only a withdrawal removes the forward and linked draft
    // actions.
    case DeskList::Finished:
        return {r.文件类型, ReviewStateText(r, true, false), r.编号, r.文件标题, FormatDateTime(r.发送日期),
                FormatDateTime(r.结束日期), u("查看"), withdrawn ? QString() : u("转(下)发"),
                withdrawn ? QString() : u("关联起草"), u("重新起草")};
    case DeskList::Reviewed:
        // In the cabinet a withdrawn document offers only 查看.
        return {r.文件类型, ReviewStateText(r, true, true), r.编号, r.文件标题, r.发件部门, FormatDateTime(r.发送日期),
                FormatDateTime(r.结束日期), u("查看"), (ended && !withdrawn) ? u("转(下)发") : QString(),
                (ended && !withdrawn) ? u("关联起草") : QString()};
    case DeskList::LookBack:
        return {r.文件类型, ReviewStateText(r, false, true), r.编号, r.文件标题, r.发件部门, FormatDateTime(r.要求回看日期),
                FormatDateTime(r.结束日期), u("回看"), ended ? u("转(下)发") : QString(), ended ? u("关联起草") : QString()};
    case DeskList::Drafts:
        return {r.文件类型, r.编号, r.文件标题, FormatDate(r.拟稿日期), r.紧急程度, r.流转类型, u("编辑"), u("发送"), u("删除")};
    case DeskList::Query:
        break;
    }
    return {};
}

// QDate counts Monday as 1 and Sunday as 7, hence the - 1. The date must be valid, because an
// invalid one reports day 0 and has no entry in the table.
QString DateCaption(const QDate &today)
{
    static const char *const days[] = {" 星期一", " 星期二", " 星期三", " 星期四", " 星期五", " 星期六", " 星期日"};
    return u("今天是：") + today.toString(QStringLiteral("yyyy-MM-dd")) + u(days[today.dayOfWeek() - 1]);
}

// The clip lists start at 2 because column 1 holds the paper clip and has no value to sort by. The
// {1, 0} of the default is an empty range, so contains is false for every column.
ColumnRange SortableColumns(DeskList list)
{
    switch (list) {
    case DeskList::Notices:
    case DeskList::Announcements: return {2, 8};
    case DeskList::Approvals:
    case DeskList::Circulation: return {2, 9};
    case DeskList::InFlow: return {1, 8};
    case DeskList::Finished: return {1, 6};
    case DeskList::Sent:
    case DeskList::Reviewed: return {1, 7};
    case DeskList::LookBack: return {1, 8};
    default: return {1, 0};
    }
}

} // namespace documents::desk

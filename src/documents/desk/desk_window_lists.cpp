// The desk's lists: refreshers, counters, page fillers, pager, header sort,
// list upkeep, range panel.
#include "desk_util.h"
#include "desk_window.h"
#include "desk_order.h"

#include "common/lookups.h"
#include "common/session.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace documents::desk {

QPixmap deskArrow(bool up);
QPixmap paperClip();

namespace {

// The counter label and the summary entry of each list.
int counterOf(DeskList l)
{
    switch (l) {
    case DeskList::Notices: return 33;
    case DeskList::Announcements: return 34;
    case DeskList::Approvals: return 35;
    case DeskList::Circulation: return 36;
    case DeskList::Finished: return 37;
    case DeskList::InFlow: return 38;
    case DeskList::Sent: return 39;
    case DeskList::Reviewed: return 40;
    case DeskList::Drafts: return 41;
    case DeskList::LookBack: return 113;
    // The query list has no counter label. The -1 makes setCounter skip it, so applyList can serve
    // every list without a special case.
    case DeskList::Query: return -1;
    }
    return -1;
}
// Gives the number that navigate takes to open a list. The numbers have gaps (25 to 27, 30 to 32),
// so they cannot be computed from the enum value.
int summaryEntryOf(DeskList l)
{
    switch (l) {
    case DeskList::Notices: return 22;
    case DeskList::Announcements: return 23;
    case DeskList::Approvals: return 24;
    case DeskList::Circulation: return 25;
    case DeskList::Finished: return 27;
    case DeskList::InFlow: return 28;
    case DeskList::Sent: return 29;
    case DeskList::Reviewed: return 30;
    case DeskList::Drafts: return 32;
    case DeskList::LookBack: return 114;
    case DeskList::Query: return 93;
    }
    return -1;
}
} // namespace

DeskScope scopeOf(const QStringList &posts) { return {posts, SessionEmployeeNo}; }

void frmXZTavrin::setCounter(DeskList list, int n)
{
    const int c = counterOf(list);
    if (c >= 0 && m_labels.contains(c))
        m_labels[c]->setText(QString::number(n) + u("件"));
}

// The common last step of the refreshers. The rows are stored first because the counter and the
// pager take their size from m_lists, and fillPage reads the page's rows from there.
void frmXZTavrin::applyList(DeskList list, DeskFileList rows, bool keepPage)
{
    const int i = int(list);
    m_lists[i] = std::move(rows);
    setCounter(list, int(m_lists[i].size()));
    m_pagers[i].reset(int(m_lists[i].size()), pageSizeOf(list), keepPage);
    m_pageLabels[i]->setText(m_pagers[i].label());
    // Page 0 means there is no page to show, so the grid is cut back to its header row.
    if (m_pagers[i].page == 0)
        m_grids[i]->setRows(1);
    else
        showListPage(list, m_pagers[i].page);
}

void frmXZTavrin::桌面刷新()
{
    // Loaded whole first: a failure leaves every list as it was.
    DeskLists lists = LoadDeskLists(database(), scopeOf(m_posts), common::ServerDateTime(database()).date(), SortOrderClause);
    applyList(DeskList::Notices, std::move(lists.notices));
    applyList(DeskList::Announcements, std::move(lists.announcements));
    applyList(DeskList::Approvals, std::move(lists.approvals));
    applyList(DeskList::Circulation, std::move(lists.circulation));
    // Opens the first list that has rows, in this order. Circulation ends the loop even when
    // empty, and then the choice falls back to Notices. With only Approvals filled, entry 24
    // opens; with all four empty, entry 22.
    for (DeskList l : {DeskList::Notices, DeskList::Announcements, DeskList::Approvals, DeskList::Circulation}) {
        if (!m_lists[int(l)].isEmpty() || l == DeskList::Circulation) {
            navigate(summaryEntryOf(m_lists[int(l)].isEmpty() ? DeskList::Notices : l));
            break;
        }
    }
}

// Reloads this one list, asks the pager to keep its page and opens no other entry, unlike 桌面刷新,
// which replaces four lists and navigates.
void frmXZTavrin::通知刷新()
{
    applyList(DeskList::Notices, LoadNoticeList(database(), scopeOf(m_posts), common::ServerDateTime(database()).date(), false), true);
}

void frmXZTavrin::公告刷新()
{
    applyList(DeskList::Announcements, LoadNoticeList(database(), scopeOf(m_posts), common::ServerDateTime(database()).date(), true), true);
}

// The index counts from zero through the whole stored list, not through the visible page.
// Approvals and circulation lose the row in memory without a new read; an index out of range
// removes nothing.
void frmXZTavrin::文件审批结束处理(const QString &listKind, int index, qint64 documentId)
{
    auto removeAt = [&](DeskList list) {
        DeskFileList rows = m_lists[int(list)];
        if (index >= 0 && index < rows.size())
            rows.removeAt(index);
        applyList(list, std::move(rows), true);
    };
    if (listKind == u("通知"))
        通知刷新();
    else if (listKind == u("公告"))
        公告刷新();
    else if (listKind == u("审批"))
        removeAt(DeskList::Approvals);
    else if (listKind == u("传阅"))
        removeAt(DeskList::Circulation);
    else if (listKind == u("查询"))
        deskActions().执行文件查询(*this, queryPanelState());
    // Runs for every kind of list, since the decision may also change the document's rows among
    // the reviewed files.
    已审阅文件更新(documentId);
    hidePanel(m_panels[QStringLiteral("Picture1")]);
}

void frmXZTavrin::发件箱刷新()
{
    OutboxLists o = LoadOutbox(database(), scopeOf(m_posts), SortOrderClause);
    applyList(DeskList::Finished, std::move(o.finished));
    applyList(DeskList::InFlow, std::move(o.inFlow));
    applyList(DeskList::Sent, std::move(o.sent));
    m_unreadFinished = o.unreadFinished;
    m_label6->setText(u("您尚有") + QString::number(m_unreadFinished) + u("个流转完成的文件未查阅"));
}

std::optional<int> frmXZTavrin::reviewedDays() const
{
    const DayRange range{m_option3[1]->isChecked(), m_text4->text()};
    // A range that cannot be applied reads as 全部.
    return range.specified ? range.dayCount() : std::nullopt;
}

void frmXZTavrin::已审阅文件刷新()
{
    const std::optional<int> days = reviewedDays();
    const QDate today = common::ServerDateTime(database()).date();
    // Forgotten before the load: if the load throws, no stale record remains and the next 已审阅文件更新
    // reads the whole list.
    m_reviewedRead.reset();
    applyList(DeskList::Reviewed, LoadReviewed(database(), scopeOf(m_posts), today, days, SortOrderClause));
    m_reviewedRead = ReviewedRead{SortOrderClause.isEmpty(), days, today, m_posts};
}

void frmXZTavrin::已审阅文件更新(qint64 documentId)
{
    // A decision changes the rows of its own document only: those are read
    // by the document's key, the others stay as read. Whatever the list was
    // read with (an order of the user's, the range, the day, the posts) and
    // the list now would be read with must agree; else it is read whole.
    const std::optional<int> days = reviewedDays();
    // m_reviewedRead is tested before it is dereferenced. The server's date is asked for only when
    // a day range is set; without one, a change of day does not force a full read.
    const bool same = documentId > 0 && m_reviewedRead && m_reviewedRead->ownOrder && m_reviewedRead->days == days
                      && m_reviewedRead->posts == m_posts && SortOrderClause.isEmpty()
                      && (!days || common::ServerDateTime(database()).date() == m_reviewedRead->today);
    if (!same) {
        已审阅文件刷新();
        return;
    }
    // Works on a copy, so a merge that fails leaves the shown list untouched before the full read.
    DeskFileList rows = m_lists[int(DeskList::Reviewed)];
    // Uses the recorded day and no order clause, the same terms as the rows it is merged into.
    const DeskFileList mine = LoadReviewed(database(), scopeOf(m_posts), m_reviewedRead->today, days, {}, documentId);
    if (!MergeReviewed(rows, documentId, mine)) {
        已审阅文件刷新();
        return;
    }
    applyList(DeskList::Reviewed, std::move(rows));
}

void frmXZTavrin::回看文件刷新()
{
    applyList(DeskList::LookBack, LoadLookBack(database(), scopeOf(m_posts), SortOrderClause));
}

void frmXZTavrin::草稿箱刷新()
{
    applyList(DeskList::Drafts, LoadDrafts(database(), scopeOf(m_posts)));
}

void frmXZTavrin::fillPage(DeskList list, int page)
{
    if (list == DeskList::Query) {
        查询列表(page);
        return;
    }
    platform::FlexGrid *g = m_grids[int(list)];
    const DeskFileList &rows = m_lists[int(list)];
    const ListLayout layout = LayoutOf(list);
    const int size = pageSizeOf(list);
    // Painting stays off until the texts, pictures, colours and column widths are all set.
    g->setRedraw(false);
    // Emptied first, so the current cell comes back as on a list filled row
    // by row; then the page's texts in one fill.
    g->setRows(1);
    const int start = PageStart(page, size);
    // The last page may be short: with 45 rows and a size of 20, a start of 20 ends at 40, and a
    // start of 40 ends at 45. The sum is made in qsizetype so that it cannot overflow an int.
    const int end = int(std::min<qsizetype>(rows.size(), qsizetype(start) + size));
    platform::FlexGridRows texts(g->Cols());
    texts.reserve(std::max(end - start, 0), 12);
    for (int j = start; j < end; ++j) {
        texts.addRow();
        // Numbers run through the whole list, so a second page does not begin again at 1.
        texts.setText(0, QString::number(j + 1));
        const QStringList cells = RowTexts(list, rows[j]);
        for (int c = 0; c < cells.size(); ++c)
            texts.setText(c + 1, cells[c]);
        texts.setText(layout.keyColumn(), QString::number(rows[j].UniqueID));
    }
    g->Fill(texts);
    static const QPixmap clip = paperClip();
    const QColor tint(231, 252, 254), link(0, 0, 255), withdrawn(255, 0, 0);
    QFont underlined = g->font();
    underlined.setUnderline(true);
    const bool marksWithdrawn = list == DeskList::Sent || list == DeskList::Finished || list == DeskList::Reviewed;
    for (int j = start; j < end; ++j) {
        const DeskFileRecord &r = rows[j];
        // Grid row 0 is the header, so the page's first record lands in row 1.
        const int row = j - start + 1;
        if (layout.clip && r.FJSL)
            g->setCellPicture(row, 1, clip);
        for (int c = layout.firstAction; c < layout.keyColumn(); ++c) {
            g->setCellForeColor(row, c, link);
            g->setCellFont(row, c, underlined);
        }
        // Stripes follow the grid row, so each page starts untinted. The number column and the
        // action columns keep their own background.
        if (row % 2 == 0)
            for (int c = 1; c < layout.firstAction; ++c)
                g->setCellBackColor(row, c, tint);
        if (marksWithdrawn && r.撤销)
            g->setCellForeColor(row, 2, withdrawn);
    }
    // The columns that keep their texts whole follow the page's texts.
    fitListColumns(list);
    g->setVisible(true);
    g->setRedraw(true);
}

void frmXZTavrin::Image2_Click(int index)
{
    // Four pager buttons belong to each list: index 9 is button 1 of the list at position 2.
    if (index < 0 || index >= 4 * kDeskListCount)
        return;
    const auto list = DeskList(index / 4);
    PagerState &p = m_pagers[index / 4];
    if (!p.turn(index % 4))
        return;
    showListPage(list, p.page);
    m_pageLabels[index / 4]->setText(p.label());
}

void frmXZTavrin::sortPictureClick(DeskList list)
{
    DeskImage *pic = m_sortPictures[int(list)];
    // The first click orders descending, the next ascending, by turns.
    const bool ascending = m_sortClicked[int(list)] && !m_sortAscending[int(list)];
    m_sortClicked[int(list)] = true;
    m_sortAscending[int(list)] = ascending;
    pic->setPixmap(deskArrow(ascending));
    // The qualified name is needed because the member of the same name hides the function. The
    // refreshers called below read the member.
    SortOrderClause = documents::desk::SortOrderClause(list, pic->tag.toInt(), ascending);
    const bool ok = guarded([&] {
        switch (list) {
        case DeskList::Notices:
        case DeskList::Announcements:
        case DeskList::Approvals:
        // These four lists are loaded together, so a sort on one reloads them all with the same
        // clause.
        case DeskList::Circulation: 桌面刷新(); break;
        case DeskList::Finished:
        case DeskList::InFlow:
        case DeskList::Sent: 发件箱刷新(); break;
        case DeskList::Reviewed: 已审阅文件刷新(); break;
        case DeskList::LookBack: 回看文件刷新(); break;
        default: break;
        }
    });
    // Cleared whether or not the refresh succeeded, so the order holds for this one read. 已审阅文件更新
    // also needs it empty to merge single documents.
    SortOrderClause.clear();
    // 桌面刷新 may have opened another list, so this returns to the one whose header was clicked.
    if (ok)
        navigate(summaryEntryOf(list));
}

// ---- Range panel ----------------------------------------------------------------

void frmXZTavrin::读取时间范围()
{
    const DayRange r = ReadDayRange(m_programFolder);
    if (r.specified) {
        m_option3[1]->setChecked(true);
        m_text4->setText(r.days);
    } else {
        m_option3[0]->setChecked(true);
    }
    m_labels[89]->setText(DayRangeCaption(r, true));
}

void frmXZTavrin::保存时间范围()
{
    // The text is stored as typed, even when the range is switched off.
    WriteDayRange(m_programFolder, {m_option3[1]->isChecked(), m_text4->text()});
}

} // namespace documents::desk

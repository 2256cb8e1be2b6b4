// The claim window's list panel: a state's list page by page, the pager and
// the row actions (open, submit, void), and the voucher print hand-over.
#include "claim_screens.h"
#include "platform/dialogregistry.h"
#include "claim_window.h"

#include "common/db.h"
#include "common/session.h"
#include "expenses/claim_void.h"
#include "platform/flexgrid.h"
#include "platform/twips.h"

#include <QFontMetrics>

namespace expenses::gui {

using platform::FlexGrid;

namespace {
// ShowPage paints this behind even grid rows (r % 2 == 0), so rows 2, 4 and 6 are tinted and row 1
// stays plain.
const QColor kShade(215, 255, 235);
const QColor kActionBlue(0, 0, 255);
} // namespace

// Rebuilds the panel for one state. The number of claims comes from the tag of that state's count
// label, not from the size of the list, so the tag has to be current before this is called.
void frm报销单处理::报销单列表(ClaimState state)
{
    // Must precede showListPage, which picks the page filler by m_listState. Because listPage then
    // finds the state equal, it goes straight to ShowPage instead of calling back into this
    // method.
    m_listState = state;
    MSFlexGrid1->setRedraw(false);
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setFormatString(ListLayout(state));
    const int n = countLabel(state)->tag().toInt();
    // Page 0 marks an empty list: onPager returns on it. With m_pageRows cleared, a click on any
    // row also falls outside the range the click handlers accept.
    if (n <= 0) {
        MSFlexGrid1->setRows(1);
        m_pages = 0;
        m_page = 0;
        Label1[14]->setText(FirstPageLabel(0));
        m_pageRows.clear();
    } else {
        m_pages = PageCount(n, pageSize());
        Label1[14]->setText(FirstPageLabel(m_pages));
        showListPage(1);
    }
    Label1[0]->setText(StateName(state));
    // The last column holds the claim id. Zero width hides it from the user while
    // currentEntryIndex and selectClaimRow can still read it.
    const int last = MSFlexGrid1->Cols() - 1;
    MSFlexGrid1->setColWidth(last, 0);
    for (int c = 0; c < last; ++c)
        MSFlexGrid1->setColAlignmentFixed(c, FlexGrid::flexAlignCenterCenter);
    // Needed here as well as in ShowPage, which refits only for states other than New and is not
    // reached for an empty list.
    fitSummaryColumn();
    MSFlexGrid1->setRedraw(true);
}

// Fills the grid with one page of the current state. m_pageRows[i] goes to grid row i + 1, below
// the header, and the click handlers rely on that offset to get from a row back to its claim.
void frm报销单处理::ShowPage(int page)
{
    // The earlier flag is put back at the end rather than forced to true, so a call from inside
    // 报销单列表 does not turn painting on before that method has finished its columns.
    const bool redraw = MSFlexGrid1->Redraw();
    MSFlexGrid1->setRedraw(false);
    m_page = page;
    m_pageRows = PageRows(lists[m_listState], m_listState, page, pageSize(), SessionEmployeeNo);
    // Shrinking to the header drops the previous page first. The grid then gets at least one body
    // row even for an empty page, and grows in the loop if the page is longer than m_gridRows
    // allows.
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setRows(std::max(2, m_gridRows));
    const bool isNew = m_listState == ClaimState::New;
    const int idCol = MSFlexGrid1->Cols() - 1;
    const int lastShaded = isNew ? 7 : 8;
    for (int i = 0; i < m_pageRows.size(); ++i) {
        const ClaimListRow &row = m_pageRows[i];
        const int r = i + 1;
        if (r >= MSFlexGrid1->Rows())
            MSFlexGrid1->setRows(r + 1);
        MSFlexGrid1->setTextMatrix(r, 0, QString::number(row.position));
        for (int c = 0; c < row.cells.size(); ++c)
            MSFlexGrid1->setTextMatrix(r, c + 1, row.cells[c]);
        // A new claim has its actions from column 8 on. Other states put stateColumn in 8 and
        // start the actions at 9, which is why shading ends at 7 or 8, just before them.
        int actionCol = 8;
        if (!isNew) {
            MSFlexGrid1->setTextMatrix(r, 8, row.stateColumn);
            actionCol = 9;
        }
        for (int a = 0; a < row.actions.size(); ++a)
            MSFlexGrid1->setTextMatrix(r, actionCol + a, row.actions[a]);
        MSFlexGrid1->setTextMatrix(r, idCol, QString::number(row.claimId));
        if (r % 2 == 0)
            for (int c = 1; c <= lastShaded; ++c)
                MSFlexGrid1->setCellBackColor(r, c, kShade);
        for (int c = actionCol; c < idCol; ++c)
            MSFlexGrid1->setCellForeColor(r, c, kActionBlue);
    }
    // Widening column 8 takes room from the summary, so the summary is fitted again afterwards.
    // For New, column 8 is an action and keeps its width.
    if (!isNew) {
        widenToText(MSFlexGrid1, 8);
        fitSummaryColumn();
    }
    MSFlexGrid1->setRedraw(redraw);
}

void frm报销单处理::widenToText(FlexGrid *grid, int col)
{
    // A state column (approver, dates) is widened to its longest text, never narrowed.
    const int twips = grid->widestText(col) + platform::PixelsToTwipsX(12);
    if (twips > grid->ColWidth(col))
        grid->setColWidth(col, twips);
}

// Gives column 3 the width the other visible columns leave, in twips and never below 1000. With
// 12000 available and 7000 used by the others it gets 12000 - 7000 - 290 = 4710.
void frm报销单处理::fitSummaryColumn()
{
    if (!MSFlexGrid1 || MSFlexGrid1->Cols() < 5)
        return;
    // On a narrow screen the wide text columns (number, category, payment)
    // give up their blank padding first, so that the summary stays readable.
    const int available = platform::PixelsToTwipsX(MSFlexGrid1->viewport()->width());
    // Sums the widths afresh on each call, so every cap applied below counts in the next test.
    auto others = [this] {
        int sum = 0;
        for (int c = 0; c < MSFlexGrid1->Cols() - 1; ++c)
            if (c != 3)
                sum += MSFlexGrid1->ColWidth(c);
        return sum;
    };
    // Tried in this order until column 3 would get 4000. With 10000 available, 7000 used and
    // column 1 at 3200, column 3 would get 2710; cutting column 1 to 2600 raises that to 3310, so
    // column 5 is tried next.
    const std::array<std::pair<int, int>, 3> caps{{{1, 2600}, {5, 2000}, {6, 1900}}};
    for (const auto &[col, cap] : caps)
        if (available - others() - 290 < 4000 && MSFlexGrid1->ColWidth(col) > cap)
            MSFlexGrid1->setColWidth(col, cap);
    const int width = available - others() - 290;
    MSFlexGrid1->setColWidth(3, std::max(width, 1000));
}

// Index 0 is first, 1 previous, 2 next and 3 last. Stepping stops at page 1 and at m_pages, and an
// unknown index just shows the current page again.
void frm报销单处理::onPager(int index)
{
    if (m_page == 0)
        return;
    switch (index) {
    case 0: m_page = 1; break;
    case 1: if (m_page > 1) --m_page; break;
    case 2: if (m_pages > m_page) ++m_page; break;
    case 3: m_page = m_pages; break;
    default: break;
    }
    showListPage(m_page);
    Label1[14]->setText(PageLabel(m_page, m_pages));
}

// Maps the current grid row to an index in the state's whole list through the 1-based position in
// column 0: text 21 gives index 20. An empty id cell means a blank filler row and gives -1.
int frm报销单处理::currentEntryIndex() const
{
    const int r = MSFlexGrid1->Row();
    if (r < 1 || r >= MSFlexGrid1->Rows() || MSFlexGrid1->TextMatrix(r, MSFlexGrid1->Cols() - 1).isEmpty())
        return -1;
    const int index = MSFlexGrid1->TextMatrix(r, 0).toInt() - 1;
    return index >= 0 && index < lists[m_listState].size() ? index : -1;
}

// The pointer leads into lists[m_listState] and does not survive a change to that list; copy what
// is needed before rereading.
const ClaimListEntry *frm报销单处理::currentEntry() const
{
    const int index = currentEntryIndex();
    return index < 0 ? nullptr : &lists[m_listState][index];
}

// Searches the rows of the page on display only; a claim on another page leaves the selection as
// it was.
void frm报销单处理::selectClaimRow(qint64 claimId)
{
    const int idCol = MSFlexGrid1->Cols() - 1;
    for (int r = 1; r < MSFlexGrid1->Rows(); ++r) {
        if (MSFlexGrid1->TextMatrix(r, idCol) == QString::number(claimId)) {
            MSFlexGrid1->setRow(r);
            MSFlexGrid1->setCol(0);
            MSFlexGrid1->setColSel(std::min(7, idCol - 1));
            return;
        }
    }
}

void frm报销单处理::onListClick(int row, int col)
{
    if (row < 1 || row > m_pageRows.size())
        return; // the header, or a blank row of a short page
    // A copy, because Submit and Void can refill m_pageRows before this handler returns, which
    // would leave a reference dangling.
    const ClaimListRow listRow = m_pageRows[row - 1];
    List1->hide();
    MSFlexGrid1->setRow(row);
    switch (ActionOfCell(m_listState, listRow, col)) {
    case RowAction::Open:
        onListDblClick(row, col);
        break;
    case RowAction::Submit:
        if (提交报销单(listRow.claimId))
            报销单列表(ClaimState::New);
        break;
    case RowAction::Void:
        // Takes no id: with no sheet visible it acts on the grid's current row, so setRow above
        // has to come before the switch.
        作废报销单();
        break;
    case RowAction::None:
        break;
    }
    if (m_listState == ClaimState::New)
        Command10[4]->show();
    // The action may have shortened the grid or moved the current row, so the highlight is
    // extended only if the clicked row is still current. Cols() - 2 leaves out the hidden id
    // column.
    if (row < MSFlexGrid1->Rows() && MSFlexGrid1->Row() == row) {
        MSFlexGrid1->setCol(0);
        MSFlexGrid1->setColSel(MSFlexGrid1->Cols() - 2);
    }
}

void frm报销单处理::onListDblClick(int row, int)
{
    if (row < 1 || row > m_pageRows.size())
        return;
    MSFlexGrid1->setRow(row);
    MSFlexGrid1->setCol(0);
    MSFlexGrid1->setColSel(m_listState == ClaimState::New ? 7 : 9);
    报销单显示(m_pageRows[row - 1].claimId);
    Frame2->hide();
}

// ---- Voiding and refilling ----------------------------------------------------------------

bool frm报销单处理::作废报销单()
{
    // The claim on the sheet, or else the one of the list's current row.
    qint64 claimId = Picture1->isVisible() ? m_sheetClaimId : 0;
    QString claimNo = Picture1->isVisible() ? Text5[0]->text() : QString();
    if (!claimId) {
        // The entry lives in the list that 读取新报销单 rereads below, so its id and number are copied
        // out here.
        const ClaimListEntry *e = currentEntry();
        if (!e)
            return false;
        claimId = e->claimId;
        claimNo = e->claimNo;
    }
    if (ask(VoidQuestion(claimNo)) != ui::vbYes)
        return false;
    const QDate day = today();
    if (!day.isValid())
        return false;
    VoidResult r;
    try {
        r = VoidClaim(db::main(), claimId, ClaimUser::fromSession(), day);
    } catch (const std::exception &e) {
        showError(e);
        return false;
    }
    // The notice is told whether or not the claim was voided; r.voided alone decides about the
    // refresh.
    tell(r.notice);
    if (!r.voided)
        return false;
    // Reread first, then draw: the panel takes its count and rows from what was last read.
    读取新报销单();
    报销单列表(ClaimState::New);
    return true;
}

void frm报销单处理::重新填报()
{
    const QDate day = today();
    if (!day.isValid())
        return;
    RefillResult r;
    try {
        // No control or member changes until this call has passed, so a refusal or an exception
        // leaves the sheet as it was.
        r = PrepareRefill(db::main(), m_sheetClaimId, ClaimUser::fromSession(), day, ExpenseCategories);
    } catch (const std::exception &e) {
        showError(e);
        return;
    }
    if (tell(r.refusal))
        return;
    // The old id and number are taken before sheetToControls and the reset to 0 can replace them.
    const qint64 oldId = m_sheetClaimId;
    RefillClaimNo = Text5[0]->text();
    sheetToControls(r.sheet);
    m_sheetMode = QStringLiteral("重新填报");
    m_sheetClaimId = 0;
    // A link already carried by the prepared sheet wins. With old id 57, a link of 0 gives 57 and
    // a link of 40 gives 40.
    m_refillOfClaimId = r.sheet.refillOfClaimId ? r.sheet.refillOfClaimId : oldId;
    m_sheetOwn = true;
    m_sheetKind.clear();
    hideLineEditors();
    for (int i : {37, 38, 39})
        setLinkShown(i, false);
    setLinkShown(32, true, true);
    setLinkShown(33, true, false);
    setLinkShown(34, true, false);
    Label1[41]->hide();
    MonthView1->hide();
    MonthView1->setSelectedDate(day);
    for (int i : {0, 1, 2})
        Command10[size_t(i)]->show();
    Command10[4]->hide();
    List1->hide();
    List3->hide();
    Picture3->setEnabled(true);
    Picture10->setEnabled(true);
    Text5[2]->setReadOnly(false);
    Text5[4]->setReadOnly(false);
    Picture7->hide();
    setListEnabled(false);
    tell(RefillReadyNotice());
}

// ---- Voucher ---------------------------------------------------------------------------

void frm报销单处理::凭证打印()
{
    // A visible sheet is the only source while it is shown: if its id is 0, nothing is printed and
    // the list's row is not used instead.
    const qint64 claimId = Picture1->isVisible() ? m_sheetClaimId : (currentEntry() ? currentEntry()->claimId : 0);
    if (!claimId)
        return;
    platform::ExecRegisteredDialog(VoucherPrintScreen, {{QStringLiteral("Tag"), QStringLiteral("报销单")},
                                              {QStringLiteral("Command1.Tag"), QString()},
                                              {QStringLiteral("Command4(1).Tag"), QString::number(claimId)}});
}

} // namespace expenses::gui

// The desk's dispatcher, grid clicks, openings and views.
#include "desk_util.h"
#include "desk_window.h"
#include "desk_opening.h"

#include "common/lookups.h"
#include "common/session.h"
#include "documents/core/body.h"
#include "documents/core/handover.h"
#include "platform/flexgrid.h"
#include "platform/richtextbox.h"
#include "platform/screens.h"
#include "platform/storedfile.h"
#include "platform/ui.h"
#include "platform/web/webbodyview.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace documents::desk {

// Turns clicks on the desk window's labels and grids into panel changes, document openings and
// calls to the DeskActions object. Labels arrive in Label1_Click by index; grid clicks arrive in
// gridClick and gridDoubleClick, which turn a row into a record through the list's pager. Desk
// lists open in the Main view and fill m_open, which the later decisions, opinions and body saves
// act on, so it must match what that view shows. Finished and in-flow files open read-only in the
// Processed view, tracked by m_picture11Tag. Label 75 doubles as the flag for unsaved attachment
// revisions, checked before a decision or another Main opening.
DeskScope scopeOf(const QStringList &posts);

namespace {

// Holds the wait cursor for a scope and gives it back on every way out, exceptions included. Qt
// stacks override cursors, so nested instances are fine as long as each restores its own.
struct Hourglass {
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};

// The summary entries: image index and list panel.
struct Entry { int index; int image; DeskList list; };
// Label indexes and image numbers both have gaps (27 goes with image 4, 114 with image 10), so
// navigate and Label1_Click search this table instead of computing a position.
const Entry kEntries[] = {{22, 0, DeskList::Notices},   {23, 1, DeskList::Announcements}, {24, 2, DeskList::Approvals},
                          {25, 3, DeskList::Circulation}, {27, 4, DeskList::Finished}, {28, 5, DeskList::InFlow},
                          {29, 6, DeskList::Sent},      {30, 7, DeskList::Reviewed},      {32, 8, DeskList::Drafts},
                          {114, 10, DeskList::LookBack}};

// These words also serve as keys: m_open.listKind is compared with them to find the list again.
// Only the first four are distinct; the remaining lists share 查询, so searches by kind must stay
// within the first four.
QString listKindOf(DeskList l)
{
    switch (l) {
    case DeskList::Notices: return u("通知");
    case DeskList::Announcements: return u("公告");
    case DeskList::Approvals: return u("审批");
    case DeskList::Circulation: return u("传阅");
    default: return u("查询");
    }
}
} // namespace

// Packs the open document as kind, id and list index, for example 通知|123|4. It is empty while no
// document is open, which is recognised by id 0.
QString frmXZTavrin::picture1Tag() const
{
    if (m_open.documentId == 0)
        return {};
    return m_open.listKind + QLatin1Char('|') + QString::number(m_open.documentId) + QLatin1Char('|')
           + QString::number(m_open.index);
}

// Moves the marker onto the entry's image and brings up its list panel: index 24 gives image 2 and
// the Approvals panel. An index outside kEntries changes nothing, and an entry without an image
// still switches the panel.
void frmXZTavrin::navigate(int summaryIndex)
{
    for (const Entry &e : kEntries) {
        if (e.index != summaryIndex)
            continue;
        if (QLabel *img = m_summaryImages.value(e.image)) {
            m_marker->move(img->pos());
            m_marker->raise();
            m_marker->show();
        }
        showPanel(m_listPanels[int(e.list)]);
        return;
    }
}

// Label 75 itself is the state: MSFlexGrid7_Click shows it, and saving, askStoreRevisions and 文件显示
// hide it. isHidden reads the label's own setting, so the answer holds even while the panel around
// it is not on screen.
bool frmXZTavrin::revisionPending() const { return !m_labels[75]->isHidden(); }

void frmXZTavrin::fitBody()
{
    // The body takes what the visible sub-panels leave (layouts do the rest).
    m_panels[QStringLiteral("Picture2")]->updateGeometry();
}

void frmXZTavrin::showReviewStatus()
{
    showPanel(m_panels[QStringLiteral("Picture6_6")]);
}

// Writes the body back only when 文件显示 marked it as editable; otherwise nothing is saved. It reads
// the text from the Main view, so that view must still show the document of m_open.
void frmXZTavrin::bodySaveCheck()
{
    if (m_open.editableCopy)
        deskActions().正文修改内容保存(m_open.documentId, m_open.bodyKind, bodyFromMainView());
}

QString frmXZTavrin::bodyFromMainView()
{
    // 文件显示 stores only RTF or HTML as the kind, so whatever is not RTF is read from the web page.
    if (m_open.bodyKind == u("RTF"))
        return m_rtf[int(DeskView::Main)]->TextRTF();
    return 获取网页内容();
}

// Handles an index in a fixed order: the reload check, the summary entries, the caption labels 54
// to 63, then the switch. An index claimed by an earlier stage never reaches the switch, so a new
// case must not reuse one. Index 18 skips the reload check so that the window can still be closed
// when its data cannot be read.
void frmXZTavrin::Label1_Click(int index)
{
    // A desk that could not read reads again first (its box says why when
    // it still cannot), its lists with it (its activation, skipped until then).
    if (index != 18 && ui::LoadFailed(this) && !ui::ReloadWindow(this))
        return;
    auto P = [this](const char *name) { return m_panels.value(QString::fromUtf8(name)); };
    for (const Entry &e : kEntries)
        if (e.index == index) {
            navigate(index);
            return;
        }
    // These labels append their own caption to the end of the text in m_text9.
    if (index >= 54 && index <= 63) {
        m_text9->setPlainText(m_text9->toPlainText() + m_labels[index]->text());
        return;
    }
    // Returns true when the action has to stop. Unlike askStoreRevisions it only tells the user
    // and offers no save, so the revisions must be stored through label 75 before a decision can
    // go on.
    auto revisionGuard = [this] {
        if (!revisionPending())
            return false;
        ui::MsgBox(u("修订附件尚未更新"), ui::vbOKOnly | ui::vbInformation, u("提示"));
        return true;
    };
    DeskActions &a = deskActions();
    switch (index) {
    case 6:
        hidePanel(P("Picture1"));
        m_treeView2->hide();
        m_list1->hide();
        break;
    case 11: guarded([&] { a.生成审批结果页面(*this, 0); }); break;
    case 14:
        for (const char *n : {"Picture6_2", "Picture6_3", "Picture6_4", "Picture6_6"})
            hidePanel(P(n));
        附件区处理(false);
        showPanel(P("Picture6_1"));
        break;
    case 17: hidePanel(P("Picture6_6")); break;
    case 18: platform::CloseScreen(this); break;
    case 42: {
        Hourglass h;
        documents::OpenDraftingWindow({QString(), 0, QString()});
        break;
    }
    case 51: guarded([&] { a.打印正文(*this, true); }); break;
    case 52:
        hidePanel(P("Picture6_4"));
        附件区处理(true);
        break;
    case 53: {
        // Label 53's caption, set when the document was opened, decides which panel appears: 阅处 or
        // 回复 gives Picture6_2, while 审批, 盖章 or 查看回复 gives Picture6_3. Another caption opens
        // neither. Changing a caption in openFromDesk therefore also means changing this test.
        hidePanel(P("Picture6_4"));
        const QString c = m_labels[53]->text();
        if (c == u("阅处") || c == u("回复"))
            showPanel(P("Picture6_2"));
        else if (c == u("审批") || c == u("盖章") || c == u("查看回复"))
            showPanel(P("Picture6_3"));
        fitBody();
        // Goes through the dispatcher again so that the review status panel opens as if label 77
        // had been clicked.
        Label1_Click(77);
        break;
    }
    case 64: {
        if (revisionGuard())
            break;
        // Disabled before the call so that a second click cannot end the review twice. It is
        // enabled again below if the action did not finish; after success it stays disabled until
        // openFromDesk opens a document.
        m_labels[64]->setEnabled(false);
        // The look-back choice goes into a copy, so m_open itself does not carry the checkbox
        // state.
        OpenDocument doc = m_open;
        doc.askLookBack = m_checks[QStringLiteral("Check4")]->isChecked();
        bool done = false;
        guarded([&] { done = a.审阅结束处理(*this, doc, m_text9->toPlainText()); });
        if (!done)
            m_labels[64]->setEnabled(true);
        guarded([&] { bodySaveCheck(); });
        break;
    }
    case 65:
        hidePanel(P("Picture6_2"));
        hidePanel(P("Picture6_6"));
        fitBody();
        break;
    case 70:
    case 135:
    case 155:
        // The value is the related document's id put there by setRelatedLink; without one the
        // click does nothing.
        if (!m_labels[index]->value.isEmpty())
            guarded([&] { a.相关关联文件显示(*this, m_labels[index]->value); });
        break;
    case 75:
        guarded([&] { a.保存修订附件(*this, m_attachments[int(DeskView::Main)]); });
        m_labels[75]->hide();
        break;
    case 76: showPanel(P("Picture6_4")); break;
    case 77: showReviewStatus(); break;
    case 78: {
        if (revisionGuard())
            break;
        Hourglass h;
        OpenDocument doc = m_open;
        doc.askLookBack = m_checks[QStringLiteral("Check3")]->isChecked();
        bool ok = false;
        // Lives until the end of the case, so it spans both the refusal and the body save after
        // it.
        const db::SaveAction saving;
        guarded([&] { ok = a.审批不同意(*this, doc, m_text1->toPlainText()); });
        if (ok)
            guarded([&] { bodySaveCheck(); });
        break;
    }
    // Approves the document with its view already closed. Everything needed afterwards is
    // therefore collected first: the edited body, and a copy of m_open with the look-back choice.
    case 79: {
        if (revisionGuard())
            break;
        // The edited body is read before the view closes.
        const QString body = m_open.editableCopy ? bodyFromMainView() : QString();
        const OpenDocument doc = [&] {
            OpenDocument d = m_open;
            d.askLookBack = m_checks[QStringLiteral("Check3")]->isChecked();
            return d;
        }();
        hidePanel(P("Picture1"));
        m_labels[79]->setEnabled(false);
        bool ok = false;
        {
            Hourglass h;
            // The decision's reads before its transaction are part of it.
            const db::SaveAction saving;
            guarded([&] { ok = a.审批同意(*this, doc, m_text1->toPlainText()); });
            // Uses the copied id and kind together with the body read earlier, so the save still
            // concerns the approved document even if m_open has changed during the approval.
            if (ok && doc.editableCopy)
                guarded([&] { a.正文修改内容保存(doc.documentId, doc.bodyKind, body); });
        }
        // An approval that was refused or failed brings the view back with its button enabled, so
        // the user can go on from where they were.
        if (!ok) {
            showPanel(P("Picture1"));
            m_labels[79]->setEnabled(true);
        }
        break;
    }
    case 80:
    case 87: {
        // Both labels save an opinion and differ only in the text box: 80 takes m_text1, 87 takes
        // m_text9. Label 9's caption, chosen for the step at opening, is passed along.
        QPlainTextEdit *box = index == 80 ? m_text1 : m_text9;
        bool ok = false;
        const db::SaveAction saving;
        guarded([&] { ok = a.保存意见(*this, m_open, box->toPlainText(), m_labels[9]->text()); });
        // The list record is updated so that reopening the document shows the new text without a
        // refresh. A document opened from the query has the kind 查询, which matches none of the
        // four lists, so its index, which counts in the query list, is never applied to one of
        // them.
        if (ok) {
            // The opinion stays with the opened record.
            for (DeskList l : {DeskList::Notices, DeskList::Announcements, DeskList::Approvals, DeskList::Circulation})
                if (listKindOf(l) == m_open.listKind && m_open.index >= 0 && m_open.index < m_lists[int(l)].size())
                    m_lists[int(l)][m_open.index].回复内容 = box->toPlainText();
            guarded([&] { bodySaveCheck(); });
        }
        break;
    }
    case 81: hidePanel(P("Picture6_4")); break;
    case 82: showPanel(P("Picture22")); break;
    case 83: guarded([&] { a.删除审阅环节(*this, m_open, m_steps); }); break;
    case 84: {
        AddStepRequest step;
        step.stepNumberText = m_text10[0]->text();
        step.auxiliary = m_checks[QStringLiteral("Check8")]->isChecked();
        // The selected tree item supplies the post and its parent the department. A top-level item
        // leaves the department empty, and without a selection neither field is set here.
        if (auto *item = m_treeView2->currentItem()) {
            step.post = item->data(0, Qt::UserRole).toString();
            step.department = item->parent() ? item->parent()->data(0, Qt::UserRole).toString() : QString();
        }
        guarded([&] { a.添加审阅环节(*this, m_open, step); });
        break;
    }
    case 85:
        hidePanel(P("Picture6_5"));
        m_treeView2->hide();
        break;
    case 86:
        hidePanel(P("Picture6_3"));
        hidePanel(P("Picture6_6"));
        fitBody();
        break;
    case 89:
        // Starts unticked, so a range is used for this session only unless the user ticks the box
        // before confirming with label 91.
        m_check11->setChecked(false);
        // Under the range link, as wide as the summary bar allows.
        P("Picture24")->resize(m_summary->width() - 4, P("Picture24")->sizeHint().height());
        P("Picture24")->move(2, m_labels[89]->y() + m_labels[89]->height());
        showPanel(P("Picture24"));
        break;
    // Applies the day range in steps that can each stop the rest: an invalid range is reported and
    // a failed refresh breaks off, and in both cases the panel stays open with the old caption.
    // Only then is the reviewed list shown (30 is its summary index) and the caption changed.
    case 91: {
        const DayRange range{m_option3[1]->isChecked(), m_text4->text()};
        const QString refusal = DayRangeRefusal(range);
        if (!refusal.isEmpty()) {
            ui::MsgBox(refusal, ui::vbOKOnly | ui::vbExclamation, u("提示"));
            break;
        }
        if (!guarded([&] { 已审阅文件刷新(); }))
            break;
        navigate(30);
        // The range is stored only when the box is ticked; the caption is told which of the two
        // cases applies.
        if (m_check11->isChecked()) {
            保存时间范围();
            m_labels[89]->setText(DayRangeCaption(range, true));
        } else {
            m_labels[89]->setText(DayRangeCaption(range, false));
        }
        hidePanel(P("Picture24"));
        break;
    }
    case 92: showPanel(P("Picture7")); break;
    case 93: showPanel(P("Picture15")); break;
    case 105: hidePanel(P("Picture15")); break;
    case 106: guarded([&] { a.执行文件查询(*this, queryPanelState()); }); break;
    case 108:
        // Sized to its criteria once they are polished.
        P("Picture16")->resize(P("Picture16")->sizeHint().expandedTo(P("Picture16")->size()));
        showPanel(P("Picture16"));
        break;
    case 111: hidePanel(P("Picture16")); break;
    case 112: guarded([&] { 桌面刷新(); }); break;
    // Puts a step number worked out from the flow kind and the current steps into the box, where
    // the user can change it. Case 84 reads it back from box 0. Case 119 does the same with box 3,
    // which case 127 reads.
    case 118:
        m_text10[0]->setText(a.序号赋值(m_open.flowKind, m_steps));
        showPanel(P("Picture6_5"));
        hidePanel(P("Picture22"));
        break;
    case 119:
        m_text10[3]->setText(a.序号赋值(m_open.flowKind, m_steps));
        showPanel(P("Picture6_7"));
        hidePanel(P("Picture22"));
        break;
    case 122: hidePanel(P("Picture6_11")); break;
    case 123: guarded([&] { a.生成审批结果页面(*this, m_checks[QStringLiteral("Check14")]->isChecked() ? 4 : 1); }); break;
    case 125: hidePanel(P("Picture22")); break;
    case 126:
        hidePanel(P("Picture6_7"));
        m_list1->hide();
        break;
    case 127: {
        // Without a selection the path id passed on is 0.
        const qint64 pathId = m_list1->currentItem() ? m_list1->currentItem()->data(Qt::UserRole).toLongLong() : 0;
        guarded([&] { a.添加自定义路径(*this, m_open, pathId, m_text10[3]->text()); });
        m_list1->hide();
        break;
    }
    case 133: hidePanel(P("Picture24")); break;
    // Reads the stored range back and ticks the box, so confirming with label 91 stores the range
    // again.
    case 134:
        guarded([&] { 读取时间范围(); });
        m_check11->setChecked(true);
        break;
    case 136: showPanel(P("Picture6_11")); break;
    case 141: showPanel(P("Picture6_10")); break;
    case 142: hidePanel(P("Picture6_10")); showPanel(P("Picture6_9")); break;
    case 152: hidePanel(P("Picture11")); break;
    case 153: guarded([&] { a.打印正文(*this, false); }); break;
    case 154: hidePanel(P("Picture6_12")); break;
    case 157: hidePanel(P("Picture25")); break;
    case 167: hidePanel(P("Picture6_8")); showPanel(P("Picture6_13")); break;
    case 168: showPanel(P("Picture6_8")); break;
    case 169: showPanel(P("Picture6_12")); break;
    case 170: guarded([&] { a.生成审批结果页面(*this, 2); }); break;
    default: break; // captions, counters, page labels
    }
}

// Shows or hides the attachment area and then has the layout recalculated, because the body takes
// the space this area leaves.
void frmXZTavrin::附件区处理(bool show)
{
    QWidget *att = m_panels[QStringLiteral("Picture6_0")];
    if (show)
        showPanel(att);
    else
        hidePanel(att);
    fitBody();
}

// ---- Grid clicks ------------------------------------------------------------

DeskList frmXZTavrin::listOfGrid(DeskGrid g) const
{
    switch (g) {
    case DeskGrid::SentFiles: return DeskList::Sent;
    case DeskGrid::ReviewedFiles: return DeskList::Reviewed;
    case DeskGrid::DraftFiles: return DeskList::Drafts;
    case DeskGrid::QueryFiles: return DeskList::Query;
    case DeskGrid::LookBackFiles: return DeskList::LookBack;
    }
    // Reached only by a value outside the enumerators; every named grid returns from the switch.
    return DeskList::Query;
}

// Takes an index into the whole list, not a grid row; listRecordIndex does that conversion. The
// result is null when the index is out of range. It points into m_lists, so it must not be kept
// across a refresh of that list.
const DeskFileRecord *frmXZTavrin::listRecord(DeskGrid grid, int index) const
{
    const DeskFileList &rows = m_lists[int(listOfGrid(grid))];
    return index >= 0 && index < rows.size() ? &rows[index] : nullptr;
}

// Combines the list's current page, page size and row count to turn a visible row into an index in
// the whole list. A negative result means that the row has no record, and callers have to test for
// it.
int frmXZTavrin::listRecordIndex(DeskGrid grid, int gridRow) const
{
    const DeskList l = listOfGrid(grid);
    return RecordIndex(m_pagers[int(l)].page, pageSizeOf(l), gridRow, int(m_lists[int(l)].size()));
}

// A click first moves the sort picture and then follows the link in the clicked column, if there
// is one. Row 0 is the header, so a grid with one row has no records and is ignored.
void frmXZTavrin::gridClick(DeskList list, int row, int col)
{
    platform::FlexGrid *g = m_grids[int(list)];
    if (g->Rows() <= 1 || row < 1)
        return;
    // The sort picture goes to the clicked column's header when it may stand there.
    if (DeskImage *pic = m_sortPictures[int(list)]) {
        pic->hide();
        if (SortableColumns(list).contains(col)) {
            const QRect cell = g->cellRectPixels(0, col);
            // Right-aligns the picture in the header cell. QRect::right() is the last pixel inside
            // the cell, hence the + 1: with right 199 and a width of 16 the picture starts at 184
            // and ends at 199. Vertically it is centred, and qMax keeps a picture taller than the
            // cell from starting above the grid.
            pic->move(cell.right() - pic->width() + 1, qMax(0, cell.top() + (cell.height() - pic->height()) / 2));
            pic->tag = QString::number(col);
            pic->show();
            pic->raise();
        }
    }
    const int cols = g->Cols();
    switch (list) {
    case DeskList::Notices:
    case DeskList::Announcements:
    case DeskList::Approvals:
    case DeskList::Circulation:
        // In these lists the link is the second last column, column 7 of 9 for example. A single
        // click there opens the document; elsewhere a double-click is needed.
        if (col == cols - 2)
            gridDoubleClick(list, row, col);
        break;
    case DeskList::InFlow:
        if (col == cols - 2)
            gridDoubleClick(list, row, col);
        break;
    case DeskList::Finished: {
        const int i = RecordIndex(m_pagers[int(list)].page, pageSizeOf(list), row, int(m_lists[int(list)].size()));
        if (i < 0)
            break;
        // An empty link cell does nothing.
        if (g->TextMatrix(row, col).isEmpty())
            break;
        // Columns 7 to 10 hold the links of a finished file: open, 转发文件, 关联起草 and 重新拟稿. The last
        // three need only the document's id.
        const qint64 id = m_lists[int(list)][i].UniqueID;
        if (col == 7)
            gridDoubleClick(list, row, col);
        else if (col == 8)
            guarded([&] { deskActions().转发文件(id); });
        else if (col == 9)
            guarded([&] { deskActions().关联起草(id); });
        else if (col == 10)
            guarded([&] { deskActions().重新拟稿(id); });
        break;
    }
    case DeskList::Sent:
    case DeskList::Reviewed:
    case DeskList::Drafts:
    case DeskList::Query:
    case DeskList::LookBack: {
        // Stops at empty link cells from the first action column up to the second last one. With
        // firstAction 6 and 10 columns that means 6 to 8. The query list is exempt, so its empty
        // cells still reach the action.
        if (col > 0 && col < cols - 1 && g->TextMatrix(row, col).isEmpty() && col >= LayoutOf(list).firstAction
            && list != DeskList::Query)
            break; // an empty link cell does nothing
        // The reverse of listOfGrid. A new grid has to be added in both places, since the final
        // branch takes whatever is left as the look-back grid.
        const DeskGrid dg = list == DeskList::Sent       ? DeskGrid::SentFiles
                            : list == DeskList::Reviewed ? DeskGrid::ReviewedFiles
                            : list == DeskList::Drafts   ? DeskGrid::DraftFiles
                            : list == DeskList::Query    ? DeskGrid::QueryFiles
                                                         : DeskGrid::LookBackFiles;
        guarded([&] { deskActions().gridClick(*this, dg, row, col); });
        break;
    }
    }
}

// Chooses how a row opens: desk lists in the Main view, finished and in-flow files through
// openFromOutbox, the rest through DeskActions.
void frmXZTavrin::gridDoubleClick(DeskList list, int row, int col)
{
    platform::FlexGrid *g = m_grids[int(list)];
    switch (list) {
    case DeskList::Notices:
    case DeskList::Announcements:
    case DeskList::Approvals:
    case DeskList::Circulation:
        if (g->Rows() > 1 && row >= 1)
            guarded([&] { openFromDesk(list, row); });
        break;
    case DeskList::Finished:
    case DeskList::InFlow:
        // No row check is needed here, because openFromOutbox itself rejects an empty grid and a
        // row without a record.
        guarded([&] { openFromOutbox(list, row); });
        break;
    case DeskList::Query:
        if (g->Rows() > 1 && row >= 1) {
            // Results of a query over the desk open in the Main view like the desk lists; other
            // scopes are left to DeskActions.
            if (m_queryScopeTag == u("桌面"))
                guarded([&] { openFromQuery(row); });
            else
                guarded([&] { deskActions().gridDoubleClick(*this, DeskGrid::QueryFiles, row, col); });
        }
        break;
    case DeskList::Sent:
        guarded([&] { deskActions().gridDoubleClick(*this, DeskGrid::SentFiles, row, col); });
        break;
    case DeskList::Reviewed:
        guarded([&] { deskActions().gridDoubleClick(*this, DeskGrid::ReviewedFiles, row, col); });
        break;
    case DeskList::Drafts:
        guarded([&] { deskActions().gridDoubleClick(*this, DeskGrid::DraftFiles, row, col); });
        break;
    case DeskList::LookBack:
        guarded([&] { deskActions().gridDoubleClick(*this, DeskGrid::LookBackFiles, row, col); });
        break;
    }
}

// The lists are read once and can be out of date, so the database is asked before an opening
// changes anything on screen. A missing document is reported here, and callers only need to stop.
bool frmXZTavrin::documentExists(qint64 id)
{
    if (database().queryOne(u("SELECT UniqueID FROM XZ文件记录 WHERE UniqueID = ?"), {id}))
        return true;
    ui::MsgBox(u("该文件已不存在，请刷新列表！"), ui::vbOKOnly | ui::vbInformation, u("提示"));
    return false;
}

// Returns false only when the user cancels, and then the opening must stop. No drops the pending
// state without saving. If the save throws, the line hiding label 75 is not reached and the
// revisions stay pending.
bool frmXZTavrin::askStoreRevisions()
{
    if (!revisionPending())
        return true;
    const int answer = ui::MsgBox(u("修订附件尚未更新，是否先保存修订附件？"), ui::vbYesNoCancel | ui::vbQuestion, u("提示"));
    if (answer == ui::vbCancel)
        return false;
    if (answer == ui::vbYes)
        deskActions().保存修订附件(*this, m_attachments[int(DeskView::Main)]);
    m_labels[75]->hide();
    return true;
}

// Opens a desk record in the Main view. The order matters: existence and pending revisions are
// checked before anything changes, m_open is filled before 文件显示 completes it, and the notice rules
// come last because they undo part of what 文件显示 shows.
void frmXZTavrin::openFromDesk(DeskList list, int row)
{
    const int i = RecordIndex(m_pagers[int(list)].page, pageSizeOf(list), row, int(m_lists[int(list)].size()));
    if (i < 0)
        return;
    // A copy, so the record stays valid whatever happens to the list during the opening.
    const DeskFileRecord r = m_lists[int(list)][i];
    if (!documentExists(r.UniqueID) || !askStoreRevisions())
        return;
    const bool notice = list == DeskList::Notices || list == DeskList::Announcements;
    m_checks[QStringLiteral("Check3")]->setChecked(false);
    m_checks[QStringLiteral("Check4")]->setChecked(false);
    // Hidden by default; 文件显示 shows both again only for a main recipient at a step that is neither
    // sealing nor auxiliary.
    m_checks[QStringLiteral("Check3")]->hide();
    m_checks[QStringLiteral("Check4")]->hide();
    // Every opening offers the approval buttons its list allows.
    m_labels[78]->setVisible(list != DeskList::Circulation || r.盖章环节);
    m_labels[79]->setVisible(list != DeskList::Circulation || r.盖章环节);
    m_labels[80]->setVisible(notice);
    // A decision on the previous document may have left labels 79 and 64 disabled, so each opening
    // enables them.
    m_labels[79]->setEnabled(true);
    m_labels[64]->setEnabled(true);

    // Starting from an empty value keeps flags of the previous document, such as editableCopy,
    // from carrying over. 文件显示 fills in bodyKind and editableCopy later.
    m_open = OpenDocument{};
    m_open.listKind = listKindOf(list);
    m_open.documentId = r.UniqueID;
    m_open.index = i;
    m_open.record = r;
    m_open.currentStep = r.顺序;
    m_open.flowKind = r.流转类型;

    auto &h = m_headers[int(DeskView::Main)];
    h[0]->setText(r.文件标题);
    h[1]->setText(r.编号);
    h[2]->setText(r.发送日期);
    h[3]->setText(r.发件部门);
    h[4]->setText(r.发件人);
    h[5]->setText(r.紧急程度);
    h[6]->setText(r.流转类型);
    // Indexed by the list's enum value, so the four desk lists must keep the values 0 to 3 in this
    // order, and no other list may be opened here.
    static const char *const captions[] = {"通知", "公告", "审批文件", "传阅文件"};
    m_labels[4]->setText(u(captions[int(list)]));
    // Both boxes start with the stored reply, because either Picture6_2 or Picture6_3 may be used
    // to answer.
    m_text9->setPlainText(r.回复内容);
    m_text1->setPlainText(r.回复内容);
    const StepList stepList = list == DeskList::Notices         ? StepList::Notice
                              : list == DeskList::Announcements ? StepList::Announcement
                              : list == DeskList::Approvals     ? StepList::Approval
                                                                : StepList::Circulation;
    const StepCaptions c = CaptionsForStep(stepList, r);
    m_labels[66]->setText(c.task);
    m_labels[73]->setText(c.bodyLine);
    // This caption is more than text: label 53's click reads it to choose the panel to open.
    m_labels[53]->setText(c.action);
    m_labels[9]->setText(c.opinion);
    m_labels[76]->setVisible(c.tabs);
    m_labels[77]->setVisible(c.tabs);
    m_open.auxiliaryStep = c.auxiliary;
    for (const char *n : {"Picture6_2", "Picture6_3", "Picture6_4", "Picture6_6"})
        hidePanel(m_panels[QString::fromUtf8(n)]);
    setRelatedLink(DeskView::Main, r.关联文件ID);
    附件区处理(false);
    文件显示(r.UniqueID, r.允许修改, r.模板类型, r.盖章环节, r.附加顺序, m_open.listKind, r.是否主送);
    if (notice) {
        // A notice that has been read and answered opens only for viewing: the decision and step
        // labels go, and 查看回复 makes label 53 lead to Picture6_3. This has to follow 文件显示, which
        // shows labels 82 and 83 and Check3 again.
        if (!r.回复日期.isEmpty() && r.是否查阅) {
            for (int k : {78, 79, 80, 82, 83})
                m_labels[k]->hide();
            m_checks[QStringLiteral("Check3")]->hide();
            m_labels[53]->setText(u("查看回复"));
        }
        // Comes after the test above, which needs the read state from before this opening. The
        // list record is then set as well, so the desk agrees with the database without a new
        // read.
        MarkRead(database(), r.流转情况ID, SessionEmployeeNo, SessionEmployeeName);
        m_lists[int(list)][i].是否查阅 = 1;
    }
    // Shown last, so an error thrown while the contents are being loaded does not bring up a
    // half-filled view.
    showPanel(m_panels[QStringLiteral("Picture1")]);
}

// Opens a finished or in-flow file read-only in the Processed view. The links and the result panel
// of the previous file are hidden first, before any early return.
void frmXZTavrin::openFromOutbox(DeskList list, int row)
{
    m_label2->hide();
    m_label4->hide();
    hidePanel(m_panels[QStringLiteral("Picture37")]);
    if (list == DeskList::InFlow)
        m_label2->setProperty("Tag", QString());
    const int i = RecordIndex(m_pagers[int(list)].page, pageSizeOf(list), row, int(m_lists[int(list)].size()));
    if (m_grids[int(list)]->Rows() <= 1 || i < 0)
        return;
    const DeskFileRecord r = m_lists[int(list)][i];
    if (!documentExists(r.UniqueID))
        return;
    // Holds id and list index, for example 123|4. viewParts takes the document id from the part
    // before the bar.
    m_picture11Tag = QString::number(r.UniqueID) + QLatin1Char('|') + QString::number(i);
    auto &h = m_headers[int(DeskView::Processed)];
    // Boxes 3 and 4, department and drafter, are left out here because 处理文件显示 fills them from the
    // document itself.
    h[0]->setText(r.文件标题);
    h[1]->setText(r.编号);
    h[2]->setText(r.发送日期);
    h[5]->setText(r.紧急程度);
    h[6]->setText(r.流转类型);
    m_labels[144]->setText(KindCaption(r));
    hidePanel(m_panels[QStringLiteral("Picture6_11")]);
    hidePanel(m_panels[QStringLiteral("Picture6_10")]);
    setRelatedLink(DeskView::Processed, r.关联文件ID);
    if (list == DeskList::InFlow && !r.撤销) {
        const bool show = !WithdrawalAllowed || !deskActions().查询是否已经审批(r.UniqueID);
        m_label2->setVisible(show);
    }
    处理文件显示(r.UniqueID, r.模板类型);
    showPanel(m_panels[QStringLiteral("Picture11")]);
    // Evaluated for the finished list only. The counter drops by one when RecordFirstLook returns
    // true and never goes below 0, so 1 becomes 0 and 0 stays 0.
    if (list == DeskList::Finished && RecordFirstLook(database(), r.UniqueID)) {
        m_unreadFinished = qMax(0, m_unreadFinished - 1);
        m_label6->setText(u("您尚有") + QString::number(m_unreadFinished) + u("个流转完成的文件未查阅"));
    }
}

// Opens a query result through openFromDesk by making it look like the only row of the desk list
// it belongs to.
void frmXZTavrin::openFromQuery(int row)
{
    const DeskList list = DeskList::Query;
    const int i = RecordIndex(m_pagers[int(list)].page, pageSizeOf(list), row, int(m_lists[int(list)].size()));
    if (i < 0)
        return;
    const DeskFileRecord r = m_lists[int(list)][i];
    // Pending revisions are settled here. Label 75 is hidden afterwards, so the same check inside
    // openFromDesk does not ask again.
    if (!documentExists(r.UniqueID) || !askStoreRevisions())
        return;
    // A document of the desk scope opens like one of its desk list.
    DeskList as = r.是否通知 ? DeskList::Notices : r.是否公告 ? DeskList::Announcements
                : r.审批文件 ? DeskList::Approvals : DeskList::Circulation;
    // The real list and pager are set aside and replaced by a single record on page 1 of 1, so
    // that grid row 1 leads to r. Both are put back right after guarded returns, whether or not
    // the opening worked.
    DeskFileList saved = m_lists[int(as)];
    PagerState pager = m_pagers[int(as)];
    m_lists[int(as)] = {r};
    m_pagers[int(as)] = {1, 1};
    const bool ok = guarded([&] { openFromDesk(as, 1); });
    m_lists[int(as)] = saved;
    m_pagers[int(as)] = pager;
    // The kind and index are changed to the query's, so a later opinion save does not write into
    // an unrelated record of the desk list.
    if (ok) {
        m_open.listKind = u("查询");
        m_open.index = i;
    }
}

// ---- Views --------------------------------------------------------------------

void frmXZTavrin::showBody(DeskView view, qint64 id, const QString &bodyKind, const QString &html, const QString &rtf,
                           bool editable)
{
    // Shows a body either in the web view or in the RTF box and hides the other one. Only the RTF
    // box takes the editable flag into account.
    platform::RichTextBox *box = m_rtf[int(view)];
    // One field for all views: it holds the kind of the body shown last, and viewParts reports it
    // for views other than Main.
    m_currentBodyKind = bodyKind;
    if (bodyKind != u("RTF")) {
        const QString folder = QDir(m_programFolder).filePath(QStringLiteral("HTMLTemplate"));
        QDir().mkpath(folder);
        const QString page = QDir(folder).filePath(QStringLiteral("NR.Html"));
        // The pictures go into the page's folder before the page is shown, so that it finds them
        // when it loads.
        WriteBodyPictures(database(), id, folder);
        deskActions().下载文件图片(id, folder);
        box->hide();
        platform::WebBodyView *w = webView(view, true);
        w->show();
        w->showBody(page, SafeBodyHtml(html));
    } else {
        // Asked without the second argument, webView may return null, so there is something to
        // hide only if the view exists.
        if (platform::WebBodyView *w = webView(view))
            w->hide();
        box->clear();
        box->setTextRTF(rtf);
        box->setLocked(!editable);
        box->show();
    }
}

// Fills the attachment grid of one view. In each view column 3 holds the attachment id that the
// click handlers read. The Main grid also keeps the revision's id in column 4, empty while there
// is none, and sets the row data to 0, meaning that the revision has not been opened yet.
void frmXZTavrin::fillAttachments(DeskView view, qint64 id)
{
    platform::FlexGrid *g = m_attachments[int(view)];
    const bool main = view == DeskView::Main;
    const auto rows = ReadAttachments(database(), id, main);
    g->setRows(0);
    for (const AttachmentRow &a : rows) {
        const int r = g->Rows();
        g->setRows(r + 1);
        g->setTextMatrix(r, 0, a.fileName());
        if (main) {
            g->setTextMatrix(r, 1, u("浏览原件"));
            g->setTextMatrix(r, 2, u("修订\\查看"));
            g->setTextMatrix(r, 3, QString::number(a.id));
            g->setTextMatrix(r, 4, a.revisionId ? QString::number(*a.revisionId) : QString());
            g->setRowData(r, 0);
        } else {
            g->setTextMatrix(r, 1, a.originalId ? u("修订附件") : u("原始附件"));
            g->setTextMatrix(r, 2, u("浏览"));
            g->setCellForeColor(r, 2, QColor(0, 0, 255));
            QFont f = g->cellFont(r, 2);
            f.setUnderline(true);
            g->setCellFont(r, 2, f);
            g->setTextMatrix(r, 3, QString::number(a.id));
        }
    }
    const int count = int(rows.size());
    // Each view has its own count label and its own label for opening the attachments; the latter
    // is disabled when there are none.
    const int countLabel = main ? 74 : view == DeskView::Processed ? 120 : 138;
    const int button = main ? 52 : view == DeskView::Processed ? 141 : 168;
    m_labels[countLabel]->setText(QString::number(count) + u("件"));
    m_labels[button]->setEnabled(count > 0);
}

// Loads a document into the Main view and sets the step controls for the user's role. It also
// fills m_open.bodyKind and editableCopy, which the later body saves rely on. A missing body
// throws, so callers run it under guarded.
void frmXZTavrin::文件显示(qint64 id, int editAllowed, const QString &bodyKind, int sealStep, int auxOrder,
                           const QString &listKind, int mainRecipient)
{
    (void)listKind;
    Hourglass h;
    m_text6->hide();
    // This clears the pending revision state, so askStoreRevisions must have run before.
    m_labels[75]->hide();
    hidePanel(m_panels[QStringLiteral("Picture22")]);
    const auto body = ReadDocumentBody(database(), id);
    if (!body)
        throw db::Error(QSqlError(u("该文件已不存在，请刷新列表！"), QString(), QSqlError::StatementError), QString());
    // Both are needed: the user is a main recipient, and the record allows changes.
    const bool editable = mainRecipient == 1 && editAllowed != 0;
    m_open.bodyKind = bodyKind == u("RTF") ? u("RTF") : u("HTML");
    // Whatever is not RTF is treated as HTML. An editable document shows its edited copy if there
    // is one and the original content otherwise, so earlier changes are seen again.
    if (m_open.bodyKind == u("HTML")) {
        m_open.editableCopy = editable;
        showBody(DeskView::Main, id, m_open.bodyKind, editable && body->hasEditableCopy ? body->editableCopy : body->content,
                 QString(), false);
    } else {
        m_open.editableCopy = editable;
        showBody(DeskView::Main, id, m_open.bodyKind, QString(), body->content, editable);
    }
    m_labels[4]->setProperty("Tag", m_open.bodyKind);
    m_labels[73]->setProperty("Tag", m_open.editableCopy ? u("1") : u("0"));
    fillAttachments(DeskView::Main, id);
    // The step list is kept because deleting a step and proposing a step number both work from it.
    deskActions().流转环节列表(m_steps, id);
    m_labels[82]->hide();
    m_labels[83]->hide();
    QCheckBox *c8 = m_checks[QStringLiteral("Check8")], *c2 = m_checks[QStringLiteral("Check2")];
    for (QCheckBox *c : {c8, c2}) {
        c->setEnabled(true);
        c->setChecked(false);
    }
    // Steps can be added or removed only at a step that is neither sealing nor auxiliary.
    if (sealStep == 0 && auxOrder == 0) {
        m_labels[82]->show();
        m_labels[83]->show();
        if (mainRecipient == 1) {
            m_checks[QStringLiteral("Check3")]->show();
            m_checks[QStringLiteral("Check4")]->show();
        } else {
            // Someone who is not a main recipient gets both boxes ticked and locked. Case 84 reads
            // Check8 as the auxiliary flag, so the steps this user adds are always auxiliary.
            for (QCheckBox *c : {c8, c2}) {
                c->setChecked(true);
                c->setEnabled(false);
            }
        }
    }
    deskActions().审批意见列表(m_reviewGrids[int(DeskView::Main)], id, sealStep, deskUser());
}

// Loads a document read-only into the Processed view. The content is passed as both HTML and RTF,
// and showBody uses the one that fits the kind. It throws if the document is gone.
void frmXZTavrin::处理文件显示(qint64 documentId, const QString &bodyKind)
{
    Hourglass h;
    const auto body = ReadDocumentBody(database(), documentId);
    if (!body)
        throw db::Error(QSqlError(u("该文件已不存在，请刷新列表！"), QString(), QSqlError::StatementError), QString());
    m_headers[int(DeskView::Processed)][3]->setText(body->departmentName);
    m_headers[int(DeskView::Processed)][4]->setText(body->drafterName);
    const QString kind = bodyKind == u("RTF") ? u("RTF") : u("HTML");
    showBody(DeskView::Processed, documentId, kind, body->content, body->content, false);
    // Returns to Picture6_9 in case the previous document was left on the attachments in
    // Picture6_10.
    hidePanel(m_panels[QStringLiteral("Picture6_10")]);
    showPanel(m_panels[QStringLiteral("Picture6_9")]);
    fillAttachments(DeskView::Processed, documentId);
    deskActions().处理审批意见列表(m_reviewGrids[int(DeskView::Processed)], documentId, deskUser());
}

// Does the same for the Related view, with its own headers, grids and opinion list, but does not
// bring up the view's panel itself.
void frmXZTavrin::相关处理文件显示(qint64 documentId, const QString &bodyKind)
{
    Hourglass h;
    const auto body = ReadDocumentBody(database(), documentId);
    if (!body)
        throw db::Error(QSqlError(u("该文件已不存在，请刷新列表！"), QString(), QSqlError::StatementError), QString());
    m_headers[int(DeskView::Related)][3]->setText(body->departmentName);
    m_headers[int(DeskView::Related)][4]->setText(body->drafterName);
    const QString kind = bodyKind == u("RTF") ? u("RTF") : u("HTML");
    showBody(DeskView::Related, documentId, kind, body->content, body->content, false);
    fillAttachments(DeskView::Related, documentId);
    deskActions().相关处理审批意见列表(m_reviewGrids[int(DeskView::Related)], documentId, deskUser());
}

// Makes a revision copy of the attachment in this row and notes its id in column 4. A result of 0
// leaves the column empty, which the caller takes as a sign to stop.
void frmXZTavrin::生成修订附件(int gridRow)
{
    platform::FlexGrid *g = m_attachments[int(DeskView::Main)];
    const qint64 copy = MakeRevisionCopy(database(), g->TextMatrix(gridRow, 3).toLongLong(), SessionEmployeeNo);
    if (copy)
        g->setTextMatrix(gridRow, 4, QString::number(copy));
}

void frmXZTavrin::MSFlexGrid7_Click(int row, int col)
{
    platform::FlexGrid *g = m_attachments[int(DeskView::Main)];
    if (g->Rows() == 0 || row < 0)
        return;
    guarded([&] {
        // The first two columns open the original attachment, and column 2 opens the user's
        // revision.
        if (col == 0 || col == 1) {
            deskActions().打开附件(*this, g->TextMatrix(row, 3), false);
        } else if (col == 2) {
            if (g->TextMatrix(row, 4).isEmpty())
                生成修订附件(row);
            // The second test is needed because creating the copy can fail; without an id there is
            // nothing to open and no revision to mark as pending.
            if (g->TextMatrix(row, 4).isEmpty())
                return;
            m_labels[75]->show();
            // Row data 1 means that the revision was already opened since the grid was filled. The
            // file in the Temp folder, such as 修订_a.doc for a.doc, is then opened directly instead
            // of through 打开附件 again.
            if (g->RowData(row).toInt() == 1) {
                const QString path = QDir(m_programFolder).filePath(u("Temp/修订_") + g->TextMatrix(row, 0));
                platform::OpenStoredFile(path, QString(),
                                         u("没有能够打开所选附件文件，可能您的电脑上没有安装相应的软件") + u("\n\n附件已保存为：") + path);
            } else {
                g->setRowData(row, 1);
                deskActions().打开附件(*this, g->TextMatrix(row, 4), true);
            }
        }
    });
}

void frmXZTavrin::attachmentGridClick(DeskView view, int row, int col)
{
    // A click on 浏览 opens the attachment as a double-click does.
    if (col == 2)
        attachmentGridDoubleClick(view, row);
}

void frmXZTavrin::attachmentGridDoubleClick(DeskView view, int row)
{
    platform::FlexGrid *g = m_attachments[int(view)];
    if (g->Rows() == 0 || row < 0)
        return;
    guarded([&] { deskActions().打开附件(*this, g->TextMatrix(row, 3), false); });
}

// ---- DeskHost ------------------------------------------------------------------

DeskViewParts frmXZTavrin::viewParts(DeskView view)
{
    DeskViewParts p;
    const int v = int(view);
    p.web = m_web[v];
    p.rtf = m_rtf[v];
    p.attachments = m_attachments[v];
    p.reviewStatus = m_reviewGrids[v];
    p.title = m_headers[v][0]->text();
    if (view == DeskView::Main) {
        p.documentId = m_open.documentId;
        p.bodyKind = m_open.bodyKind;
        p.steps = m_steps;
    } else {
        // The part before the bar is the id: 123|4 gives 123, and an empty tag gives 0.
        p.documentId = m_picture11Tag.section(QLatin1Char('|'), 0, 0).toLongLong();
        p.bodyKind = m_currentBodyKind;
    }
    return p;
}

// A box number outside the header row is ignored.
void frmXZTavrin::setViewHeader(DeskView view, int box, const QString &text)
{
    if (box >= 0 && box < int(m_headers[int(view)].size()))
        m_headers[int(view)][box]->setText(text);
}

// Opens a record supplied by the caller in the Processed view, much as openFromOutbox does. There
// is no existence check or guarded here, so the error that 处理文件显示 throws for a missing document
// reaches the caller.
void frmXZTavrin::openReadOnlyView(const ReadOnlyOpening &o)
{
    const DeskFileRecord &r = o.record;
    // Clears the links of the previous document, so a caller that wants links has to set them
    // after this call.
    setReadOnlyLinks({});
    hidePanel(m_panels[QStringLiteral("Picture37")]);
    m_picture11Tag = QString::number(r.UniqueID) + QLatin1Char('|') + QString::number(o.index);
    auto &h = m_headers[int(DeskView::Processed)];
    h[0]->setText(r.文件标题);
    h[1]->setText(r.编号);
    h[2]->setText(r.发送日期);
    h[5]->setText(r.紧急程度);
    h[6]->setText(r.流转类型);
    m_labels[144]->setText(o.kindCaption);
    hidePanel(m_panels[QStringLiteral("Picture6_11")]);
    hidePanel(m_panels[QStringLiteral("Picture6_10")]);
    setRelatedLink(DeskView::Processed, r.关联文件ID);
    处理文件显示(r.UniqueID, r.模板类型);
    showPanel(m_panels[QStringLiteral("Picture11")]);
}

// Reads the labels' own hidden state, so the result is right even while the panel is closed. The
// value can be handed back to setReadOnlyLinks to restore both links.
ReadOnlyLinks frmXZTavrin::readOnlyLinks() const
{
    return {!m_label2->isHidden(), m_label2->property("Tag").toString(), !m_label4->isHidden(),
            m_label4->property("Tag").toString()};
}

void frmXZTavrin::setReadOnlyLinks(const ReadOnlyLinks &links)
{
    m_label2->setProperty("Tag", links.withdrawTag);
    m_label2->setVisible(links.withdrawShown);
    m_label4->setProperty("Tag", links.reReviewTag);
    m_label4->setVisible(links.reReviewShown);
}

void frmXZTavrin::showResultChangePanel(bool show)
{
    if (show)
        showPanel(m_panels[QStringLiteral("Picture37")]);
    else
        hidePanel(m_panels[QStringLiteral("Picture37")]);
}

void frmXZTavrin::showView(DeskView view, bool show)
{
    // Indexed by the view's enum value, so the order of the names must follow DeskView.
    static const char *const names[] = {"Picture1", "Picture11", "Picture25"};
    QWidget *w = m_panels[QString::fromUtf8(names[int(view)])];
    if (show)
        showPanel(w);
    else
        hidePanel(w);
}

// The id is kept in the label's value, where clicks on labels 70, 135 and 155 find it. An empty id
// hides the link and also clears the one from the previous document.
void frmXZTavrin::setRelatedLink(DeskView view, const QString &relatedId)
{
    const int index = view == DeskView::Main ? 70 : view == DeskView::Processed ? 135 : 155;
    m_labels[index]->value = relatedId;
    m_labels[index]->setVisible(!relatedId.isEmpty());
}

// Finds a document again by list kind and id and reopens it in the Main view. Nothing happens if
// the kind is not one of the four desk lists or the document is no longer in the list.
void frmXZTavrin::重新审批处理(const QString &listKind, const QString &documentId)
{
    for (DeskList l : {DeskList::Notices, DeskList::Announcements, DeskList::Approvals, DeskList::Circulation}) {
        if (listKindOf(l) != listKind)
            continue;
        const DeskFileList &rows = m_lists[int(l)];
        for (int i = 0; i < rows.size(); ++i) {
            if (QString::number(rows[i].UniqueID) != documentId)
                continue;
            const int size = pageSizeOf(l);
            // Turns the index into a page and a row: with 10 rows per page, index 23 is page 3,
            // row 4. The pager has to be set before openFromDesk, which uses it to get from the
            // row back to the record.
            m_pagers[int(l)].page = i / size + 1;
            showListPage(l, m_pagers[int(l)].page);
            m_pageLabels[int(l)]->setText(m_pagers[int(l)].label());
            openFromDesk(l, i % size + 1);
            return;
        }
    }
}

} // namespace documents::desk

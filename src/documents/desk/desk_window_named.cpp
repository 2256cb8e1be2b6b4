// The desk's page fillers under the names of their lists, and its event
// handlers under the names of their controls.
#include "desk_window.h"

#include "platform/flexgrid.h"
#include "platform/handcursor.h"

#include <QPlainTextEdit>

namespace documents::desk {

// These ten fillers bind a list's name to its DeskList value and pass the page number to fillPage
// untouched, so a change to how pages are loaded belongs in fillPage. The query list has no
// wrapper in this block, because showListPage sends it to 查询列表 instead.
void frmXZTavrin::通知列表(int page) { fillPage(DeskList::Notices, page); }
void frmXZTavrin::公告列表(int page) { fillPage(DeskList::Announcements, page); }
void frmXZTavrin::审批列表(int page) { fillPage(DeskList::Approvals, page); }
void frmXZTavrin::传阅列表(int page) { fillPage(DeskList::Circulation, page); }
void frmXZTavrin::审批完成文件列表(int page) { fillPage(DeskList::Finished, page); }
void frmXZTavrin::审批中文件列表(int page) { fillPage(DeskList::InFlow, page); }
void frmXZTavrin::已发文件列表(int page) { fillPage(DeskList::Sent, page); }
void frmXZTavrin::已审阅文件列表(int page) { fillPage(DeskList::Reviewed, page); }
void frmXZTavrin::草稿箱列表(int page) { fillPage(DeskList::Drafts, page); }
void frmXZTavrin::回看文件列表(int page) { fillPage(DeskList::LookBack, page); }

// Turns a DeskList value into the named filler, so a caller holding the list as data need not know
// the names. The switch has no default: a value outside these cases does nothing, and a compiler
// that checks enum switches can point out a newly added list that has no case here.
void frmXZTavrin::showListPage(DeskList list, int page)
{
    switch (list) {
    case DeskList::Notices: 通知列表(page); break;
    case DeskList::Announcements: 公告列表(page); break;
    case DeskList::Approvals: 审批列表(page); break;
    case DeskList::Circulation: 传阅列表(page); break;
    case DeskList::Finished: 审批完成文件列表(page); break;
    case DeskList::InFlow: 审批中文件列表(page); break;
    case DeskList::Sent: 已发文件列表(page); break;
    case DeskList::Reviewed: 已审阅文件列表(page); break;
    case DeskList::Drafts: 草稿箱列表(page); break;
    case DeskList::Query: 查询列表(page); break;
    case DeskList::LookBack: 回看文件列表(page); break;
    }
}

// ---- Grids ------------------------------------------------------------------------

void frmXZTavrin::MSFlexGrid2_Click() { m_text6->hide(); }

// Lays the editor m_text6 exactly over the double-clicked opinion cell so that a long opinion can
// be read in full. The signal is connected through a lambda without arguments, so row and column
// come from the grid's current cell.
void frmXZTavrin::MSFlexGrid2_DblClick()
{
    platform::FlexGrid *g = m_reviewGrids[int(DeskView::Main)];
    // One row means the heading alone, as reviewGridFor leaves it, so there is no opinion to show.
    // Column 2 is 审阅意见; a double-click in another column is ignored.
    if (g->Rows() <= 1 || g->Col() != 2)
        return;
    // The cell's rectangle is relative to the grid, while m_text6 is a sibling of the grid, so the
    // grid's own position is added. With the grid at (9, 40) and the cell at (300, 30), the box
    // goes to (309, 70) with the cell's size.
    const QRect cell = g->cellRectPixels(g->Row(), g->Col());
    m_text6->setGeometry(QRect(g->geometry().topLeft() + cell.topLeft(), cell.size()));
    m_text6->show();
    m_text6->setPlainText(g->TextMatrix(g->Row(), g->Col()));
    // Both widgets share one parent, so without this the grid could cover the box.
    m_text6->raise();
}

// Empties the box without changing its visibility; the next double-click on an opinion sets
// position and text afresh.
void frmXZTavrin::MSFlexGrid2_Scroll() { m_text6->clear(); }

// From here each grid pairs with one list, and the handlers add just that list to the row and
// column. The grid numbers follow no pattern that could be computed, so the pairing exists in
// these lines alone. A wrong constant would open rows of another list without a compile error.
void frmXZTavrin::MSFlexGrid3_Click(int row, int col) { gridClick(DeskList::Notices, row, col); }
void frmXZTavrin::MSFlexGrid3_DblClick(int row, int col) { gridDoubleClick(DeskList::Notices, row, col); }
void frmXZTavrin::MSFlexGrid4_Click(int row, int col) { gridClick(DeskList::Announcements, row, col); }
void frmXZTavrin::MSFlexGrid4_DblClick(int row, int col) { gridDoubleClick(DeskList::Announcements, row, col); }
void frmXZTavrin::MSFlexGrid5_Click(int row, int col) { gridClick(DeskList::Approvals, row, col); }
void frmXZTavrin::MSFlexGrid5_DblClick(int row, int col) { gridDoubleClick(DeskList::Approvals, row, col); }
void frmXZTavrin::MSFlexGrid6_Click(int row, int col) { gridClick(DeskList::Circulation, row, col); }
void frmXZTavrin::MSFlexGrid6_DblClick(int row, int col) { gridDoubleClick(DeskList::Circulation, row, col); }
void frmXZTavrin::MSFlexGrid8_Click(int row, int col) { gridClick(DeskList::Finished, row, col); }
void frmXZTavrin::MSFlexGrid8_DblClick(int row, int col) { gridDoubleClick(DeskList::Finished, row, col); }
void frmXZTavrin::MSFlexGrid9_Click(int row, int col) { gridClick(DeskList::InFlow, row, col); }
void frmXZTavrin::MSFlexGrid9_DblClick(int row, int col) { gridDoubleClick(DeskList::InFlow, row, col); }
void frmXZTavrin::MSFlexGrid10_Click(int row, int col) { gridClick(DeskList::Sent, row, col); }
void frmXZTavrin::MSFlexGrid10_DblClick(int row, int col) { gridDoubleClick(DeskList::Sent, row, col); }
void frmXZTavrin::MSFlexGrid13_Click(int row, int col) { gridClick(DeskList::Reviewed, row, col); }
void frmXZTavrin::MSFlexGrid13_DblClick(int row, int col) { gridDoubleClick(DeskList::Reviewed, row, col); }
void frmXZTavrin::MSFlexGrid14_Click(int row, int col) { gridClick(DeskList::Drafts, row, col); }
void frmXZTavrin::MSFlexGrid14_DblClick(int row, int col) { gridDoubleClick(DeskList::Drafts, row, col); }
void frmXZTavrin::MSFlexGrid15_Click(int row, int col) { gridClick(DeskList::Query, row, col); }
void frmXZTavrin::MSFlexGrid15_DblClick(int row, int col) { gridDoubleClick(DeskList::Query, row, col); }
void frmXZTavrin::MSFlexGrid16_Click(int row, int col) { gridClick(DeskList::LookBack, row, col); }
void frmXZTavrin::MSFlexGrid16_DblClick(int row, int col) { gridDoubleClick(DeskList::LookBack, row, col); }

// The attachment grids are told apart by view, not by list. The double-click handlers leave out
// the column because the row alone selects the attachment, yet they still accept it to match the
// grid's signal.
void frmXZTavrin::MSFlexGrid11_Click(int row, int col) { attachmentGridClick(DeskView::Processed, row, col); }
void frmXZTavrin::MSFlexGrid11_DblClick(int row, int) { attachmentGridDoubleClick(DeskView::Processed, row); }
void frmXZTavrin::MSFlexGrid17_Click(int row, int col) { attachmentGridClick(DeskView::Related, row, col); }
void frmXZTavrin::MSFlexGrid17_DblClick(int row, int) { attachmentGridDoubleClick(DeskView::Related, row); }

// ---- Sort pictures ----------------------------------------------------------------

void frmXZTavrin::Picture28_Click() { sortPictureClick(DeskList::Circulation); }
// The picture numbers do not run in list order: 29 is Approvals but 31 is Notices. Drafts and
// Query have no handler in this group, and buildQueryPanel stores a null sort picture for Query
// accordingly.
void frmXZTavrin::Picture29_Click() { sortPictureClick(DeskList::Approvals); }
void frmXZTavrin::Picture30_Click() { sortPictureClick(DeskList::Announcements); }
void frmXZTavrin::Picture31_Click() { sortPictureClick(DeskList::Notices); }
void frmXZTavrin::Picture32_Click() { sortPictureClick(DeskList::Finished); }
void frmXZTavrin::Picture33_Click() { sortPictureClick(DeskList::InFlow); }
void frmXZTavrin::Picture34_Click() { sortPictureClick(DeskList::Sent); }
void frmXZTavrin::Picture35_Click() { sortPictureClick(DeskList::LookBack); }
void frmXZTavrin::Picture36_Click() { sortPictureClick(DeskList::Reviewed); }

// ---- Labels and keys ----------------------------------------------------------------

void frmXZTavrin::Label1_MouseDown(int Index)
{
    // value() yields null for an index without a label, so a stray index is skipped and no empty
    // entry is added to m_labels.
    if (DeskLabel *l = m_labels.value(Index))
        l->setPressed(true);
}

void frmXZTavrin::Label1_MouseUp(int Index)
{
    if (DeskLabel *l = m_labels.value(Index))
        l->setPressed(false);
}

// Gives a link the hand cursor and notes its index in HoverLabelIndex. Plain captions return
// early, so moving over one leaves the noted index as it was.
void frmXZTavrin::Label1_MouseMove(int Index)
{
    DeskLabel *l = m_labels.value(Index);
    if (!l || !l->isLink())
        return;
    l->setCursor(platform::HandCursor());
    HoverLabelIndex = Index;
}

void frmXZTavrin::Label2_Click()
{
    guarded([&] { deskActions().文件撤回(*this); });
}

// The cast is unchecked: it relies on buildProcessedView having stored a DeskLabel in m_label2.
// These two handlers are called from that label's own press and release callbacks, so the pointer
// is set by then.
void frmXZTavrin::Label2_MouseDown() { static_cast<DeskLabel *>(m_label2)->setPressed(true); }
void frmXZTavrin::Label2_MouseUp() { static_cast<DeskLabel *>(m_label2)->setPressed(false); }

void frmXZTavrin::Label4_Click()
{
    guarded([&] { deskActions().重新审阅(*this); });
}

// Index packs list and image into one number, four images to a list. Index 38 gives list 38 / 4 =
// 9 and image 38 % 4 = 2, the third picture of that pager.
void frmXZTavrin::Image2_MouseMove(int Index)
{
    const int list = Index / 4, i = Index % 4;
    // The list number is used as an array index just below, so it has to be checked first.
    if (list < 0 || list >= kDeskListCount)
        return;
    // The pager's images are the children of the list's head in order.
    if (QWidget *head = m_pageLabels[list] ? m_pageLabels[list]->parentWidget() : nullptr) {
        // The images are found by position, not by name, so their creation order in the head must
        // match the index. Another DeskImage created directly in the head before them would shift
        // the numbering.
        const QList<DeskImage *> images = head->findChildren<DeskImage *>(Qt::FindDirectChildrenOnly);
        // A head with fewer images than the index asks for is left alone.
        if (i < images.size())
            images[i]->setCursor(platform::HandCursor());
    }
}

// Filters one typed character through the reference: digits (48 to 57) and backspace (8) stay,
// anything else becomes 0. So '5' (53) passes and 'a' (97) comes back as 0. Backspace must be let
// through, or a typed digit could not be deleted.
void frmXZTavrin::Text4_KeyPress(int &KeyAscii)
{
    if (!((KeyAscii >= 48 && KeyAscii <= 57) || KeyAscii == 8))
        KeyAscii = 0;
}

// ---- Layout -----------------------------------------------------------------------

void frmXZTavrin::Picture8_Resize(int) { layoutContent(); }
// The handlers down to Picture21 map a panel to the list it holds and leave the geometry to
// layoutListPanel. The three document views go through layoutView, and the print preview has its
// own routine.
void frmXZTavrin::Picture9_Resize() { layoutListPanel(DeskList::Notices); }
void frmXZTavrin::Picture10_Resize() { layoutListPanel(DeskList::Announcements); }
void frmXZTavrin::Picture18_Resize() { layoutListPanel(DeskList::Approvals); }
void frmXZTavrin::Picture19_Resize() { layoutListPanel(DeskList::Circulation); }
void frmXZTavrin::Picture3_Resize() { layoutListPanel(DeskList::Finished); }
void frmXZTavrin::Picture4_Resize() { layoutListPanel(DeskList::InFlow); }
void frmXZTavrin::Picture5_Resize() { layoutListPanel(DeskList::Sent); }
void frmXZTavrin::Picture13_Resize() { layoutListPanel(DeskList::Reviewed); }
void frmXZTavrin::Picture14_Resize() { layoutListPanel(DeskList::Drafts); }
void frmXZTavrin::Picture15_Resize() { layoutListPanel(DeskList::Query); }
void frmXZTavrin::Picture21_Resize() { layoutListPanel(DeskList::LookBack); }
// value() looks the panel up without adding an entry, unlike operator[], which would leave a null
// panel under that name.
void frmXZTavrin::Picture1_Resize() { layoutView(m_panels.value(QStringLiteral("Picture1"))); }
void frmXZTavrin::Picture25_Resize() { layoutView(m_panels.value(QStringLiteral("Picture25"))); }
void frmXZTavrin::Picture11_Resize() { layoutView(m_panels.value(QStringLiteral("Picture11"))); }
void frmXZTavrin::Picture38_Resize() { layoutPrintPreview(); }

// Finds the panel's name by a reverse search of m_panels and calls the resize handler registered
// for it. A new panel needs both a subPanel name and an entry in this table to be laid out on
// resize.
void frmXZTavrin::panelResize(QWidget *panel)
{
    using Handler = void (frmXZTavrin::*)();
    // Static, so the table is built on the first call and shared afterwards. It can hold handlers
    // without parameters only, which is why Picture8_Resize, taking an int, is not in it.
    static const QHash<QString, Handler> handlers = {
        {QStringLiteral("Picture9"), &frmXZTavrin::Picture9_Resize},   {QStringLiteral("Picture10"), &frmXZTavrin::Picture10_Resize},
        {QStringLiteral("Picture18"), &frmXZTavrin::Picture18_Resize}, {QStringLiteral("Picture19"), &frmXZTavrin::Picture19_Resize},
        {QStringLiteral("Picture3"), &frmXZTavrin::Picture3_Resize},   {QStringLiteral("Picture4"), &frmXZTavrin::Picture4_Resize},
        {QStringLiteral("Picture5"), &frmXZTavrin::Picture5_Resize},   {QStringLiteral("Picture13"), &frmXZTavrin::Picture13_Resize},
        {QStringLiteral("Picture14"), &frmXZTavrin::Picture14_Resize}, {QStringLiteral("Picture15"), &frmXZTavrin::Picture15_Resize},
        {QStringLiteral("Picture21"), &frmXZTavrin::Picture21_Resize}, {QStringLiteral("Picture1"), &frmXZTavrin::Picture1_Resize},
        {QStringLiteral("Picture25"), &frmXZTavrin::Picture25_Resize}, {QStringLiteral("Picture11"), &frmXZTavrin::Picture11_Resize},
        {QStringLiteral("Picture38"), &frmXZTavrin::Picture38_Resize},
    };
    // A widget missing from m_panels, or a panel without an entry such as Picture6_0, yields a
    // null member pointer, and the call is skipped.
    if (const Handler h = handlers.value(m_panels.key(panel)))
        (this->*h)();
}

// ---- Hover ------------------------------------------------------------------------

void frmXZTavrin::Picture2_MouseMove() { hoverReset(); }
// The index is accepted because these panels come in numbered sets, but the hover reset is the
// same for the whole set.
void frmXZTavrin::Picture6_MouseMove(int) { hoverReset(); }
void frmXZTavrin::Picture8_MouseMove(int) { hoverReset(); }
void frmXZTavrin::Picture12_MouseMove() { hoverReset(); }
void frmXZTavrin::Picture22_MouseMove() { hoverReset(); }
void frmXZTavrin::Picture24_MouseMove() { hoverReset(); }
void frmXZTavrin::Picture26_MouseMove() { hoverReset(); }

// Routes a mouse move over a container's own ground to the handler of its name. Containers without
// a branch here, and widgets not in m_panels, fall through and leave the hover state as it is.
void frmXZTavrin::containerMouseMove(QWidget *container)
{
    const QString key = m_panels.key(container);
    // Keys of numbered panels are the name, an underscore and the index: "Picture6_10" splits into
    // "Picture6" and 10. A key without an underscore, such as "Picture12", gives index 0, which
    // its handler does not take.
    const QString name = key.section(QLatin1Char('_'), 0, 0);
    const int index = key.section(QLatin1Char('_'), 1, 1).toInt();
    if (name == QStringLiteral("Picture2"))
        Picture2_MouseMove();
    else if (name == QStringLiteral("Picture6"))
        Picture6_MouseMove(index);
    else if (name == QStringLiteral("Picture8"))
        Picture8_MouseMove(index);
    else if (name == QStringLiteral("Picture12"))
        Picture12_MouseMove();
    else if (name == QStringLiteral("Picture22"))
        Picture22_MouseMove();
    else if (name == QStringLiteral("Picture24"))
        Picture24_MouseMove();
    else if (name == QStringLiteral("Picture26"))
        Picture26_MouseMove();
}

} // namespace documents::desk

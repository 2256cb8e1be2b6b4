// The claim window: construction of its panels, loading, activation, the
// links' dispatcher and the layout.
#include "claim_window.h"

#include "claim_screens.h"
#include "common/db.h"
#include "common/lookups.h"
#include "common/session.h"
#include "expenses/claim_save.h"
#include "expenses/claim_submit.h"
#include "platform/elidedlabel.h"
#include "platform/flexgrid.h"
#include "platform/panels.h"
#include "platform/screens.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace expenses::gui {

using platform::FlexGrid;
using platform::TwipsToPixelsX;
using platform::TwipsToPixelsY;

namespace {

const QColor kPanelBack(236, 244, 244);
const QColor kSheetBack(246, 250, 250);

void paintBackground(QWidget *w, const QColor &c)
{
    // A plain child widget shows its parent's background unless it fills its own, so the palette
    // colour needs this flag.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

QFrame *panel(QWidget *parent, const QString &name, const QColor &back)
{
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    paintBackground(f, back);
    return f;
}

} // namespace

// Each build method creates the panel that the following line adds to a layout, so the pairs must
// stay in order. load() comes last because it writes into controls of several panels.
frm报销单处理::frm报销单处理(QWidget *parent) : QWidget(parent)
{
    setObjectName(ClaimWindowScreen);
    setWindowTitle(QStringLiteral("报销单处理"));
    resize(1180, 720);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    buildTopBar();
    outer->addWidget(Picture11[0]);
    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    buildNavigation();
    middle->addWidget(Picture11[1]);
    m_content = new QWidget(this);
    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    buildListPanel();
    contentLayout->addWidget(Picture8);
    middle->addWidget(m_content, 1);
    outer->addLayout(middle, 1);
    Picture11[2] = new QFrame(this);
    Picture11[2]->setObjectName(QStringLiteral("Picture11_2"));
    Picture11[2]->setFixedHeight(TwipsToPixelsY(45));
    outer->addWidget(Picture11[2]);
    buildStatusBar();
    outer->addWidget(StatusBar1);

    buildSheet();
    buildBankCardPanel();
    buildPayeePanels();
    buildApprovalPanel();
    buildPaymentPanel();
    buildBudgetFrame();
    buildFloatingPickers();

    // The content area gets its final size from the layout, after the window's own resizeEvent may
    // have run. Watching its resize lets layoutPanels work with the real area.
    m_content->installEventFilter(this);
    load();
}

frm报销单处理::~frm报销单处理() = default;

ClaimLabel *frm报销单处理::label(int index, const QString &text, QWidget *parent)
{
    // Every label made here reports to onLabelClick and is found again through Label1. An index
    // must be used once only: QMap::insert replaces the earlier entry, leaving the older label on
    // screen but out of reach of code that looks it up.
    auto *l = new ClaimLabel(index, text, parent);
    l->onClick = [this](int i) { onLabelClick(i); };
    Label1.insert(index, l);
    return l;
}

ClaimLabel *frm报销单处理::link(int index, const QString &text, QWidget *parent, bool red)
{
    ClaimLabel *l = label(index, text, parent);
    l->makeLink(red ? LinkRed() : LinkTeal());
    l->setMinimumWidth(TwipsToPixelsX(900));
    return l;
}

void frm报销单处理::buildTopBar()
{
    Picture11[0] = panel(this, QStringLiteral("Picture11_0"), QColor(220, 236, 236));
    Picture11[0]->setFixedHeight(TwipsToPixelsY(435));
    auto *h = new QHBoxLayout(Picture11[0]);
    h->setContentsMargins(6, 3, 6, 3);
    h->addWidget(link(31, QStringLiteral("新报销单"), Picture11[0]));
    h->addWidget(link(51, QStringLiteral("刷新"), Picture11[0]));
    h->addSpacing(20);
    h->addWidget(label(55, QString(), Picture11[0]));
    // The greeting with the user's name as long as it is: cut with an
    // ellipsis, the whole on hover.
    platform::ElideWhereCut(Label1[55]);
    h->addStretch(1);
    h->addWidget(link(35, QStringLiteral("退出"), Picture11[0]));
}

void frm报销单处理::buildNavigation()
{
    Picture11[1] = panel(this, QStringLiteral("Picture11_1"), kPanelBack);
    Picture11[1]->setFixedWidth(TwipsToPixelsX(2400));
    auto *grid = new QGridLayout(Picture11[1]);
    grid->setContentsMargins(4, 12, 4, 4);
    grid->setVerticalSpacing(10);
    const QStyle *st = style();
    const std::array<QStyle::StandardPixmap, 6> icons{
        QStyle::SP_FileIcon, QStyle::SP_BrowserReload, QStyle::SP_DialogApplyButton,
        QStyle::SP_DialogCancelButton, QStyle::SP_MessageBoxWarning, QStyle::SP_DialogSaveButton};
    // Maps a state's number to its slot in Image1. Slot 5 belongs to the marker, so state 5 uses
    // slot 6. moveMarker holds the same table, and the two must agree.
    const std::array<int, 6> images{0, 1, 2, 3, 4, 6};
    Image1[5] = new QLabel(QStringLiteral("▶"), Picture11[1]);
    Image1[5]->setObjectName(QStringLiteral("Image1_5"));
    int row = 0;
    for (ClaimState s : AllClaimStates()) {
        const int i = int(s);
        auto *icon = new QLabel(Picture11[1]);
        icon->setObjectName(QStringLiteral("Image1_%1").arg(images[i]));
        icon->setPixmap(st->standardIcon(icons[i]).pixmap(16, 16));
        Image1[images[i]] = icon;
        // State i gets link 19 + 2i and count label 20 + 2i, so state 2 has 23 and 24.
        // onLabelClick turns the link index back into a state and countLabel uses the count
        // formula, so a change to the numbering has to be made in all three places.
        ClaimLabel *l = link(19 + 2 * i, StateName(s), Picture11[1]);
        l->setMinimumWidth(TwipsToPixelsX(1000));
        ClaimLabel *count = label(20 + 2 * i, CountLabel(0), Picture11[1]);
        count->setTag(QStringLiteral("0"));
        grid->addWidget(icon, row, 1);
        grid->addWidget(l, row, 2);
        grid->addWidget(count, row, 3);
        ++row;
    }
    grid->addWidget(Image1[5], 0, 0);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);
}

void frm报销单处理::buildListPanel()
{
    Picture8 = panel(m_content, QStringLiteral("Picture8"), kPanelBack);
    auto *v = new QVBoxLayout(Picture8);
    v->setContentsMargins(6, 6, 6, 6);
    ClaimLabel *title = label(0, StateName(ClaimState::New), Picture8);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setBold(true);
    title->setFont(f);
    v->addWidget(title);
    MSFlexGrid1 = new FlexGrid(Picture8);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setRowHeightMin(315);
    MSFlexGrid1->setSelectionModeFlex(FlexGrid::flexSelectionByRow);
    v->addWidget(MSFlexGrid1, 1);
    auto *pager = new QHBoxLayout;
    pager->addStretch(1);
    const std::array<QString, 4> arrows{QStringLiteral("|◀"), QStringLiteral("◀"), QStringLiteral("▶"),
                                        QStringLiteral("▶|")};
    const std::array<QString, 4> tips{QStringLiteral("第一页"), QStringLiteral("上一页"), QStringLiteral("下一页"),
                                      QStringLiteral("最后一页")};
    for (int i = 0; i < 4; ++i) {
        // The pager arrows are made directly and not through label(), so they are absent from
        // Label1 and their clicks go to onPager with 0 to 3 instead of to the dispatcher. The
        // index 100 + i is not used by the callback.
        auto *img = new ClaimLabel(100 + i, arrows[size_t(i)], Picture8);
        img->setObjectName(QStringLiteral("Image2_%1").arg(i));
        img->setToolTip(tips[size_t(i)]);
        img->makeLink(LinkTeal());
        // makeLink has just set the tag to "1"; the arrows are to look like links without carrying
        // that tag.
        img->setTag(QString());
        img->setMinimumWidth(28);
        img->onClick = [this, i](int) { onPager(i); };
        Image2[size_t(i)] = img;
        pager->addWidget(img);
    }
    pager->addSpacing(10);
    pager->addWidget(label(14, QStringLiteral("第 0 页 共 0 页"), Picture8));
    v->addLayout(pager);
    QObject::connect(MSFlexGrid1, &FlexGrid::Click, this, [this](int r, int c) { onListClick(r, c); });
    QObject::connect(MSFlexGrid1, &FlexGrid::DblClick, this, [this](int r, int c) { onListDblClick(r, c); });
    // A new grid height changes how many claims fit on a page, so the grid's resize also leads to
    // layoutPanels.
    MSFlexGrid1->installEventFilter(this);
}

void frm报销单处理::buildStatusBar()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Panel names count from 1 while this list counts from 0: the entry at index 1 becomes Panel2.
    // load() fills Panel2, Panel4 and Panel6, and the clock takes Panel8 and Panel9. Panel7, at
    // index 6, gets the stretch and so pushes the clock to the right edge.
    const QStringList texts{QStringLiteral("操作员"), QString(), QStringLiteral("部门"), QString(),
                            QStringLiteral("岗位"), QString(), QString(), QString(), QString()};
    for (int i = 0; i < texts.size(); ++i) {
        auto *p = new QLabel(texts[i], StatusBar1);
        p->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        p->setContentsMargins(4, 0, 4, 0);
        StatusBar1->addWidget(p, i == 6 ? 1 : 0);
        // The user's name, department and post as long as they are: cut
        // with an ellipsis, the whole on hover.
        if (i == 1 || i == 3 || i == 5)
            platform::ElideWhereCut(p);
    }
    // The server's date and time, blank until the activation reads it.
    m_clock = new common::ServerClock(StatusBar1->findChild<QLabel *>(QStringLiteral("Panel8"), Qt::FindDirectChildrenOnly),
                                      StatusBar1->findChild<QLabel *>(QStringLiteral("Panel9"), Qt::FindDirectChildrenOnly),
                                      QStringLiteral("HH:mm"), 30000, this);
}

// ---- Loading ---------------------------------------------------------------------------

void frm报销单处理::load()
{
    FirstActivationDone = false;
    auto statusPanel = [this](int n) { return StatusBar1->findChild<QLabel *>(QStringLiteral("Panel%1").arg(n)); };
    statusPanel(2)->setText(SessionEmployeeName);
    statusPanel(4)->setText(SessionDeptName);
    statusPanel(6)->setText(SessionPostName);
    Label1[55]->setText(QStringLiteral("你好 ") + SessionEmployeeName);

    // Every list and choice a save writes back, or none: a window that did
    // not load says why and closes.
    const bool loaded = ui::LoadWindow(this, [this] {
        加载授权部门();
        加载部门树();
        科目类别列表();
        loadPaymentData();
        报销人列表();
    }, [this](const std::exception &e) { showError(e); });
    Picture5->hide();
    Text5[0]->setReadOnly(true);
    Text5[1]->setReadOnly(true);
    if (!loaded)
        return;

    // Handles waiting events, such as painting, before the list queries block the window.
    QApplication::processEvents();
    // Override cursors are stacked, so each set needs its restore. ReadStateLists catches database
    // errors itself, so the restore below is still reached when a query fails.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ReadStateLists();
    QGuiApplication::restoreOverrideCursor();
}

QDate frm报销单处理::today() const { return m_serverDate.isValid() ? m_serverDate : GetServerDate(); }

void frm报销单处理::ReadStateLists()
{
    try {
        lists = LoadStateLists(db::main(), ClaimDeptScope);
    } catch (const db::Error &e) {
        // Every list and count stays as it was.
        ui::MsgBox(db::ErrorBoxText(e.description(), e.number() + QStringLiteral("|") + e.description()));
        return;
    }
    updateCountLabels();
}

// value() gives null for an index that is not in the map, where operator[] on a non-const map
// would insert an empty entry. updateCountLabels uses the pointer unchecked, so buildNavigation
// must have run first.
ClaimLabel *frm报销单处理::countLabel(ClaimState s) const { return Label1.value(20 + 2 * int(s)); }

void frm报销单处理::rereadLists(std::initializer_list<ClaimState> states)
{
    try {
        for (ClaimState state : states)
            lists[state] = ReadStateList(db::main(), state, ClaimDeptScope);
        updateCountLabels();
    } catch (const std::exception &e) {
        showError(e);
    }
}

void frm报销单处理::updateCountLabels()
{
    // The text is the count as CountLabel formats it, while the tag keeps the bare number.
    for (ClaimState s : AllClaimStates()) {
        ClaimLabel *l = countLabel(s);
        l->setText(CountLabel(lists.count(s)));
        l->setTag(QString::number(lists.count(s)));
    }
}

void frm报销单处理::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A window gets further show events when it is hidden and shown again; the flag makes sure the
    // activation hook is installed once.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    // The parent is examined here and not in the constructor because an MDI area wraps the widget
    // in its subwindow only after the widget has been built.
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    if (sub && area) {
        m_subWindow = sub;
        platform::OnMdiActivation(this, [this] { Form_Activate(); });
    } else {
        // A window of its own (no main window): its showing is its activation.
        platform::OnMdiActivation(this, [this] { Form_Activate(); }, platform::FirstActivation::Now);
    }
}

void frm报销单处理::Form_Activate()
{
    if (!FirstActivationDone) {
        报销单列表(ClaimState::New);
        FirstActivationDone = true;
    }
    // The business date is the server's; the workstation's clock is left
    // alone. A server that does not answer is said by GetServerDate.
    const QDate serverDate = m_clock->read() ? m_clock->now().date() : GetServerDate();
    // An invalid date does not overwrite one read at an earlier activation, and today() goes on
    // returning that one. Only while no valid date has been stored does today() ask the server
    // itself.
    if (serverDate.isValid())
        m_serverDate = serverDate;
    // m_subWindow is null for a window of its own, and as a QPointer it also becomes null when the
    // subwindow is destroyed, so neither case is maximised.
    if (m_subWindow && !m_subWindow->isMaximized())
        m_subWindow->showMaximized();
}

// ---- Layout ----------------------------------------------------------------------------

void frm报销单处理::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layoutPanels();
}

bool frm报销单处理::eventFilter(QObject *watched, QEvent *event)
{
    // Resizes are only observed: control runs on to the base class, which lets the event reach its
    // widget. The key branches below instead return their handler's answer, where true swallows
    // the key.
    if ((watched == m_content || watched == MSFlexGrid1) && event->type() == QEvent::Resize)
        layoutPanels();
    if (watched == Text2 && event->type() == QEvent::KeyPress)
        return filterAmountKey(static_cast<QKeyEvent *>(event));
    if (watched == Text1 && event->type() == QEvent::KeyPress)
        return summaryKey(static_cast<QKeyEvent *>(event));
    if (watched == Text12 && event->type() == QEvent::KeyPress)
        return payeeEditorKey(static_cast<QKeyEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

void frm报销单处理::layoutPanels()
{
    // The page size follows the list grid's height: one grid row per 315 twips.
    const int rowHeight = TwipsToPixelsY(315);
    // If a row is 21 pixels high and the grid 424, (424 - 4) / 21 gives 20 rows, and pageSize()
    // takes off the header to leave 19 claims. The lower limit of 2 keeps one claim on a page
    // however small the window. While the viewport has no height the former row count stays.
    if (MSFlexGrid1 && MSFlexGrid1->viewport()->height() > 0)
        m_gridRows = std::max(2, (MSFlexGrid1->height() - 4) / std::max(rowHeight, 1));
    fitSummaryColumn();
    placeSheet();
}

void frm报销单处理::placeSheet()
{
    // Resize events can arrive while the constructor is still building the panels, when these
    // pointers are null.
    if (!Picture1 || !m_content)
        return;
    const QRect area = m_content->rect();
    // The sheet wants at least 980 by 600 but never gets more than the content area. In an area of
    // 1000 by 580, with a smaller size hint, it becomes 980 by 580 at left 10 and top 0.
    const QSize want = Picture1->sizeHint().expandedTo(QSize(980, 600));
    const int w = std::min(want.width(), area.width());
    const int h = std::min(want.height(), area.height());
    const int left = area.left() + std::max(0, (area.width() - w) / 2);
    const int top = area.top() + std::max(0, (area.height() - h) / 2);
    Picture1->setGeometry(left, top, w, h);
}

void frm报销单处理::setListEnabled(bool enabled)
{
    // Disabling a panel disables its children, so the list, pager and state links stop answering
    // together. The top bar is left alone, and its links work while a sheet is open.
    Picture8->setEnabled(enabled);
    Picture11[1]->setEnabled(enabled);
}

void frm报销单处理::setSheetOpen(bool open)
{
    // The sheet is positioned before it is shown and raised so that it lies over the list panel.
    // The list and navigation are locked for as long as it is open.
    if (open) {
        placeSheet();
        Picture1->show();
        Picture1->raise();
    } else {
        Picture1->hide();
    }
    setListEnabled(!open);
}

void frm报销单处理::moveMarker(ClaimState state)
{
    const std::array<int, 6> images{0, 1, 2, 3, 4, 6};
    QLabel *icon = Image1[size_t(images[size_t(int(state))])];
    if (auto *grid = qobject_cast<QGridLayout *>(Picture11[1]->layout())) {
        // The marker is taken out of the grid first so that it does not end up with two layout
        // entries. Removing an item can shift the indexes of others, which is why indexOf(icon) is
        // asked afterwards. The row comes from the icon's real position, so it holds whatever
        // order the states were added in.
        grid->removeWidget(Image1[5]);
        int row = 0, col = 0, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(icon), &row, &col, &rs, &cs);
        grid->addWidget(Image1[5], row, 0);
    }
}

// ---- The links -------------------------------------------------------------------------

void frm报销单处理::onLabelClick(int index)
{
    // These two lines run for every label, captions without a case included: a click closes the
    // department tree and enables link 45. Case 31 then disables that link again for a new claim.
    Label1[45]->setEnabled(true);
    TreeView1->hide();
    switch (index) {
    case 9: onCardSet(); break;
    case 19: case 21: case 23: case 25: case 27: case 29: {
        // Reverses the numbering of buildNavigation: link 27 gives (27 - 19) / 2 = 4.
        const auto state = ClaimState((index - 19) / 2);
        moveMarker(state);
        报销单列表(state);
        break;
    }
    case 31:
        Label1[45]->setEnabled(false);
        Command2->setEnabled(true);
        新建报销单();
        break;
    case 32:
        // The save returns nothing; its outcome is read from ClaimSaved.
        保存报销单();
        if (ClaimSaved)
            tell(SavedNotice());
        break;
    case 33:
        // Submitting needs a stored claim, so the save comes first and m_sheetClaimId is read
        // after it. If the save or the submission fails, the display does not switch to the list
        // of new claims.
        保存报销单();
        // The submission says it went through ("提交成功"): one box for the click.
        if (ClaimSaved && 提交报销单(m_sheetClaimId))
            报销单列表(ClaimState::New);
        break;
    case 34:
        // When the void does not go through, the sheet stays open with its claim.
        if (作废报销单())
            setSheetOpen(false);
        break;
    case 35: platform::CloseScreen(this); break;
    case 36:
        // The panels around the sheet are put away before the sheet closes, and
        // setSheetOpen(false) then makes the list and navigation usable again.
        hideSheetPanels();
        Picture7->hide();
        setSheetOpen(false);
        break;
    case 37: 重新填报(); break;
    case 38:
        // Asks for a place 20 pixels in from the sheet's left and bottom edges: for a sheet 600
        // high and a panel 200 high, 380 below the sheet's top. A panel too tall for that starts
        // level with the sheet's top.
        platform::ShowPanelInside(
            Picture9, QPoint(Picture1->x() + 20, Picture1->y() + std::max(0, Picture1->height() - Picture9->height() - 20)));
        break;
    case 39:
        // Covers the upper two thirds of the sheet: with a height of 600 the bottom edge moves up
        // by 200.
        Picture7->setGeometry(Picture1->geometry().adjusted(0, 0, 0, -Picture1->height() / 3));
        Picture7->show();
        Picture7->raise();
        break;
    case 42: Frame2->hide(); break;
    case 44: onPayeeConfirm(); break;
    case 45: 凭证打印(); break;
    case 48: Picture2->hide(); break;
    case 49: Picture7->hide(); break;
    case 50: Picture9->hide(); break;
    case 51:
        // Reads all the states again, then redraws the one on display from the new data. After a
        // database error the redraw uses the lists already held.
        ReadStateLists();
        报销单列表(m_listState);
        break;
    default: break;
    }
}

// ---- Messages ------------------------------------------------------------------------------

bool frm报销单处理::tell(const Notice &n)
{
    // An empty Notice means there is nothing to say. The return value tells whether a box was
    // shown, so a caller can report a refusal and test for it in one call.
    if (n.isEmpty())
        return false;
    ui::MsgBox(n.text, n.flags, n.title);
    return true;
}

// Returns the button the user chose, as MsgBox gives it; the Notice's flags decide which buttons
// are offered.
int frm报销单处理::ask(const Notice &n) { return ui::MsgBox(n.text, n.flags, n.title); }

void frm报销单处理::showError(const std::exception &e)
{
    // Casting the address yields null for other exception types instead of throwing. Database
    // errors get the wording of ErrorNotice, and the rest show their what() text, read as UTF-8.
    if (auto *dbe = dynamic_cast<const db::Error *>(&e)) {
        tell(ErrorNotice(*dbe));
        return;
    }
    ui::MsgBox(QStringLiteral("错误描述：") + QString::fromUtf8(e.what()), ui::vbOKOnly | ui::vbInformation,
               QStringLiteral("提示"));
}

QLineEdit *box(QWidget *parent, const QString &name)
{
    // The parent owns the box and deletes it, so callers keep the pointer without freeing it.
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

} // namespace expenses::gui

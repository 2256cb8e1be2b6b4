// The claim window's sheet: header fields, the lines grid with its overlay
// editors, the drop-downs, and the sheet's actions (new, save, submit, show).
#include "claim_screens.h"
#include "platform/dialogregistry.h"
#include "claim_window.h"

#include "expenses/claim_display.h"
#include "common/db.h"
#include "common/lookups.h"
#include "common/session.h"
#include "expenses/claim_budget.h"
#include "expenses/claim_save.h"
#include "expenses/claim_submit.h"
#include "platform/clock.h"
#include "platform/flexgrid.h"
#include "platform/panels.h"
#include "platform/twips.h"
#include "platform/vb.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace expenses::gui {

using platform::FlexGrid;

namespace {

// Column positions of the lines grid; the order must match the fields of kLinesLayout, because
// both go by position. ColId is given zero width in buildLinesGrid and holds the stored line's id
// as text, empty while the line is unsaved.
enum LineCol { ColNo = 0, ColSummary = 1, ColAccount = 2, ColAccountName = 3, ColAmount = 4, ColTax = 5,
               ColAttach = 6, ColBudget = 7, ColId = 8 };

// The bars separate columns, and the leading ^, < or > centres the column or aligns it left or
// right. The closing bar opens a ninth, untitled field, which is ColId; without it the grid would
// end at ColBudget.
const QString kLinesLayout = QStringLiteral(
    "^序  |<摘  要                                                    |<科目代码          |<科目名称"
    "                          |>金额              |>税额          |^附件 |^余额 |");

// Takes no focus, so pressing the button leaves the keyboard focus where it was.
QPushButton *dropButton(QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(QStringLiteral("▼"), parent);
    b->setObjectName(name);
    b->setFixedWidth(24);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// A property that was never set reads as an empty string, so a missing tag and an empty one mean
// the same to callers: nothing was chosen.
QString Tag(const QObject *o) { return o->property("Tag").toString(); }
void SetTag(QObject *o, const QString &tag) { o->setProperty("Tag", tag); }

QPixmap AttachmentIcon(const QStyle *style) { return style->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16); }
QPixmap BudgetIcon(const QStyle *style) { return style->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(16, 16); }

// ---- Construction ---------------------------------------------------------------------

void frm报销单处理::buildSheet()
{
    Picture1 = new QFrame(m_content);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Picture1->setAutoFillBackground(true);
    QPalette p = Picture1->palette();
    p.setColor(QPalette::Window, QColor(246, 250, 250));
    Picture1->setPalette(p);
    // This layout has to exist before the header and the grid are built: both cast the host's
    // layout to QVBoxLayout and append themselves to it, so the order of the calls below is also
    // the order on screen.
    auto *v = new QVBoxLayout(Picture1);
    v->setContentsMargins(12, 8, 12, 8);
    auto *links = new QHBoxLayout;
    // The number given to each link is the one setLinkShown takes later: 32 is save, 33 submit, 34
    // void, and so on.
    links->addWidget(link(32, QStringLiteral("保存"), Picture1));
    links->addWidget(link(33, QStringLiteral("提交审批"), Picture1));
    links->addWidget(link(34, QStringLiteral("作废"), Picture1, true));
    links->addWidget(link(37, QStringLiteral("重新填报"), Picture1));
    links->addWidget(link(38, QStringLiteral("支付情况"), Picture1));
    links->addWidget(link(39, QStringLiteral("审批情况"), Picture1));
    links->addWidget(link(45, QStringLiteral("凭证打印"), Picture1));
    links->addStretch(1);
    links->addWidget(link(36, QStringLiteral("返回"), Picture1, true));
    v->addLayout(links);
    auto *title = new QLabel(QStringLiteral("报 销 单"), Picture1);
    QFont tf = title->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.6);
    tf.setBold(true);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);
    buildSheetHeader(Picture1);
    buildLinesGrid(Picture1);
    auto *totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("金额合计："), Picture1));
    // Labels 54, 13 and 53 are rewritten by showTotals; the texts here are only what an empty
    // sheet starts with.
    totals->addWidget(label(54, QStringLiteral("￥0"), Picture1));
    totals->addSpacing(24);
    totals->addWidget(new QLabel(QStringLiteral("税额合计："), Picture1));
    totals->addWidget(label(13, QStringLiteral("￥0"), Picture1));
    totals->addSpacing(24);
    totals->addWidget(label(53, QStringLiteral("总计：人民币（零圆）"), Picture1), 1);
    v->addLayout(totals);
    Picture1->hide();
}

// Creates the header's editors and drop-down buttons and lays them out in two caption-and-field
// columns. Text5 by index: 0 claim number, 1 category, 2 date, 3 payment, 4 claimant, 5 tax
// account, 6 department. buildLinesGrid has to run afterwards, as it takes over Command10[3].
void frm报销单处理::buildSheetHeader(QWidget *host)
{
    auto *g = new QGridLayout;
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(6);
    for (int i = 0; i < 7; ++i)
        Text5[size_t(i)] = box(host, QStringLiteral("Text5_%1").arg(i));
    for (int i = 0; i < 5; ++i)
        Command10[size_t(i)] = dropButton(host, QStringLiteral("Command10_%1").arg(i));
    // Until buildLinesGrid adopts it the button has no parent, and showing it in that state would
    // open it as a window of its own.
    Command10[3]->setParent(nullptr); // the account button lives on the lines grid
    Command2 = dropButton(host, QStringLiteral("Command2"));
    // Joins an editor and its button without a gap, so they read as one control; a null button
    // gives a plain field.
    auto field = [host](QLineEdit *e, QPushButton *b) {
        auto *w = new QWidget(host);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        h->addWidget(e, 1);
        if (b) {
            b->setParent(w);
            h->addWidget(b);
        }
        return w;
    };
    auto caption = [host](const QString &t) {
        auto *l = new QLabel(t, host);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    g->addWidget(caption(QStringLiteral("报销单编号")), 0, 0);
    g->addWidget(field(Text5[0], nullptr), 0, 1);
    auto *label2 = caption(QStringLiteral("报销部门"));
    label2->setObjectName(QStringLiteral("Label2"));
    g->addWidget(label2, 0, 2);
    g->addWidget(field(Text5[6], Command2), 0, 3);
    g->addWidget(caption(QStringLiteral("费用类别")), 1, 0);
    g->addWidget(field(Text5[1], Command10[0]), 1, 1);
    g->addWidget(caption(QStringLiteral("报销日期")), 1, 2);
    g->addWidget(field(Text5[2], Command10[1]), 1, 3);

    // A row of option buttons named <name>_0, <name>_1, ... on a frame
    // named `frame`, the first one chosen.
    auto optionRow = [host](const QString &frame, const QString &name, auto &options, const QStringList &captions) {
        auto *row = new QWidget(host);
        row->setObjectName(frame);
        auto *box = new QHBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
        for (size_t i = 0; i < options.size(); ++i) {
            // Radio buttons exclude one another within the same parent. Each row has its own
            // widget, so choosing a payment method does not clear the claim type.
            options[i] = new QRadioButton(captions[int(i)], row);
            options[i]->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
            box->addWidget(options[i]);
        }
        box->addStretch(1);
        options[0]->setChecked(true);
        return row;
    };
    g->addWidget(caption(QStringLiteral("报销类型")), 2, 0);
    Picture10 = optionRow(QStringLiteral("Picture10"), QStringLiteral("Option2"), Option2,
                          {texts::Budget, texts::NonBudget});
    // clicked comes from the user's action and not from setChecked, so loading a claim into the
    // sheet does not run onBudgetTypeClicked and wipe the accounts just loaded.
    for (QRadioButton *o : Option2)
        QObject::connect(o, &QRadioButton::clicked, this, [this] { onBudgetTypeClicked(); });
    g->addWidget(Picture10, 2, 1);
    g->addWidget(caption(QStringLiteral("付款方式")), 2, 2);
    Picture3 = optionRow(QStringLiteral("Picture3"), QStringLiteral("Option3"), Option3,
                         {texts::Cash, texts::BankTransfer, texts::Cheque});
    g->addWidget(Picture3, 2, 3);

    ClaimLabel *claimantCaption = label(40, QStringLiteral("报销人"), host);
    claimantCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(claimantCaption, 3, 0);
    g->addWidget(field(Text5[4], Command10[4]), 3, 1);
    ClaimLabel *paymentCaption = label(52, QStringLiteral("付款信息"), host);
    paymentCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(paymentCaption, 3, 2);
    g->addWidget(field(Text5[3], Command10[2]), 3, 3);
    ClaimLabel *taxCaption = label(56, QStringLiteral("应税科目"), host);
    taxCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(taxCaption, 4, 0);
    g->addWidget(field(Text5[5], nullptr), 4, 1);
    ClaimLabel *writer = label(41, QString(), host);
    writer->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
    g->addWidget(writer, 4, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    static_cast<QVBoxLayout *>(host->layout())->addLayout(g);

    // These three are filled by code, not by typing. For the department this also protects the
    // "code name" form that sheetFromControls splits at the first blank.
    Text5[3]->setReadOnly(true);
    Text5[5]->setReadOnly(true);
    Text5[6]->setReadOnly(true);
    QObject::connect(Command10[0], &QPushButton::clicked, this, [this] { toggleBelow(List3, Text5[1], false); });
    QObject::connect(Command10[1], &QPushButton::clicked, this, [this] {
        // When the calendar is already open this click only closes it, so its selected day is left
        // alone.
        if (!MonthView1->isVisible()) {
            // The picker opens on the sheet's date, else on the server's
            // today, never on the workstation's.
            const QDate typed = QDate::fromString(Text5[2]->text(), QStringLiteral("yyyy-MM-dd"));
            const QDate day = typed.isValid() ? typed : today();
            // Without a valid day from either source the calendar stays closed.
            if (!day.isValid())
                return;
            MonthView1->setSelectedDate(day);
        }
        toggleBelow(MonthView1, Command10[1], true);
    });
    QObject::connect(Command10[2], &QPushButton::clicked, this, [this] {
        // Cash opens one payment panel; bank transfer and cheque share the other.
        toggleBelow(Option3[0]->isChecked() ? static_cast<QWidget *>(Picture2) : Picture5, Command10[2], true);
    });
    QObject::connect(Command10[4], &QPushButton::clicked, this, [this] { toggleBelow(List1, Text5[4], false); });
    QObject::connect(Command2, &QPushButton::clicked, this, [this] { toggleBelow(TreeView1, Text5[6], false); });
}

// Builds the lines grid and the controls laid over it: one editor for the summary, one shared by
// amount and tax, the account button, and the delete button beside the grid. They start hidden,
// and onLinesClick places them on the clicked row.
void frm报销单处理::buildLinesGrid(QWidget *host)
{
    auto *row = new QHBoxLayout;
    MSFlexGrid5 = new FlexGrid(host);
    MSFlexGrid5->setObjectName(QStringLiteral("MSFlexGrid5"));
    MSFlexGrid5->setFormatString(kLinesLayout);
    MSFlexGrid5->setRowHeight(0, 315);
    // Keeps the id in the row without showing it.
    MSFlexGrid5->setColWidth(ColId, 0);
    for (int c = 0; c < MSFlexGrid5->Cols(); ++c)
        MSFlexGrid5->setColAlignmentFixed(c, FlexGrid::flexAlignCenterCenter);
    // The header row and one empty line, the fewest rows the sheet works with.
    MSFlexGrid5->setRows(2);
    row->addWidget(MSFlexGrid5, 1);
    // Room for the delete button, which onLinesClick puts 3 pixels right of the grid: 3 plus its
    // width of 24 makes 27, inside these 30.
    row->addSpacing(30);
    static_cast<QVBoxLayout *>(host->layout())->addLayout(row, 1);

    // The editors are children of the grid, so a rectangle from cellRectPixels can be used as
    // their geometry without mapping.
    Text1 = box(MSFlexGrid5, QStringLiteral("Text1"));
    Text2 = box(MSFlexGrid5, QStringLiteral("Text2"));
    Text2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Amounts come from typed keys only: no pasting from a menu, no input method.
    Text2->setContextMenuPolicy(Qt::NoContextMenu);
    Text2->setAttribute(Qt::WA_InputMethodEnabled, false);
    Command10[3]->setParent(MSFlexGrid5);
    Command10[3]->setText(QStringLiteral("…"));
    // The casts give the braced list one element type; pointers to different widget classes would
    // not form a list the loop can run over.
    for (QWidget *w : {static_cast<QWidget *>(Text1), static_cast<QWidget *>(Text2),
                       static_cast<QWidget *>(Command10[3])})
        w->hide();
    // A child of the host and not of the grid, because it stands outside the grid's right edge,
    // where the grid would clip it.
    auto *del = new QPushButton(QStringLiteral("✕"), host);
    del->setObjectName(QStringLiteral("Picture4"));
    del->setToolTip(QStringLiteral("删除这一行"));
    del->setFixedSize(24, 22);
    del->setStyleSheet(QStringLiteral("color: rgb(192,0,0); font-weight: bold;"));
    del->hide();
    Picture4 = del;

    QObject::connect(MSFlexGrid5, &FlexGrid::Click, this, [this](int r, int c) { onLinesClick(r, c); });
    // An editor laid over a cell would stand over another one once the grid scrolls.
    QObject::connect(MSFlexGrid5, &FlexGrid::Scroll, this, [this] { hideLineEditors(); });
    // textChanged fires for setText as well as for typing, so both handlers have to tell the two
    // apart; see their first checks.
    QObject::connect(Text1, &QLineEdit::textChanged, this, [this](const QString &t) { onSummaryChanged(t); });
    QObject::connect(Text2, &QLineEdit::textChanged, this, [this](const QString &t) { onAmountChanged(t); });
    QObject::connect(Command10[3], &QPushButton::clicked, this, [this] { 选择报销科目(); });
    QObject::connect(del, &QPushButton::clicked, this, [this] { deleteCurrentLine(); });
    // Lets this window see the editors' key events first. summaryKey and filterAmountKey answer
    // true for a key that must not reach the editor.
    Text1->installEventFilter(this);
    Text2->installEventFilter(this);
}

// Creates the drop-downs as children of the window instead of the sheet, so they can lie over any
// part of it; toggleBelow therefore maps its anchor into window coordinates.
void frm报销单处理::buildFloatingPickers()
{
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->resize(320, 300);
    TreeView1->hide();
    QObject::connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *i) { onTreeNodeClick(i); });
    // The first click of a double click has already reported the node, so the second one only has
    // to close the tree.
    QObject::connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { TreeView1->hide(); });

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->resize(220, 220);
    List1->hide();
    QObject::connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem *i) { onClaimantClick(i); });

    List3 = new QListWidget(this);
    List3->setObjectName(QStringLiteral("List3"));
    List3->resize(240, 240);
    List3->hide();
    // Passes the row and not the text, since chooseCategory keeps the position as the field's tag.
    QObject::connect(List3, &QListWidget::itemClicked, this, [this](QListWidgetItem *i) { chooseCategory(List3->row(i)); });

    MonthView1 = new QCalendarWidget(this);
    MonthView1->setObjectName(QStringLiteral("MonthView1"));
    MonthView1->setAutoFillBackground(true);
    MonthView1->adjustSize();
    MonthView1->hide();
    QObject::connect(MonthView1, &QCalendarWidget::clicked, this, [this](const QDate &d) { onDateClicked(d); });
}

// Builds the small box that 显示科目预算 fills and places beside a line's budget cell; its balance can
// be read but not edited.
void frm报销单处理::buildBudgetFrame()
{
    Frame2 = new QGroupBox(QStringLiteral("对应科目预算金额"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setAutoFillBackground(true);
    auto *h = new QHBoxLayout(Frame2);
    h->addWidget(label(43, QStringLiteral("当前余额"), Frame2));
    txtMoney = box(Frame2, QStringLiteral("txtMoney"));
    txtMoney->setReadOnly(true);
    txtMoney->setMinimumWidth(160);
    h->addWidget(txtMoney);
    ClaimLabel *close = link(42, QStringLiteral("×"), Frame2, true);
    close->setMinimumWidth(20);
    h->addWidget(close);
    Frame2->adjustSize();
    Frame2->hide();
}

// ---- Drop-downs ------------------------------------------------------------------------

void frm报销单处理::toggleBelow(QWidget *panel, QWidget *anchor, bool alignRight)
{
    // One button both opens and closes its panel: a click while the panel shows hides it and does
    // nothing else.
    if (panel->isVisible()) {
        panel->hide();
        return;
    }
    const QPoint bottomLeft = anchor->mapTo(this, QPoint(0, anchor->height()));
    // With alignRight the panel's right edge meets the anchor's: an anchor ending at x 500 and a
    // panel 320 wide give a left of 180. A wide panel near the left edge would come out negative,
    // which the call below raises to 0.
    int left = alignRight ? anchor->mapTo(this, QPoint(anchor->width(), 0)).x() - panel->width() : bottomLeft.x();
    // Below the anchor where the window holds it, else within the window.
    platform::ShowPanelInside(panel, QPoint(std::max(0, left), bottomLeft.y() + platform::TwipsToPixelsY(30)));
}

void frm报销单处理::hideSheetPanels()
{
    for (QWidget *w : {static_cast<QWidget *>(Text1), static_cast<QWidget *>(Text2),
                       static_cast<QWidget *>(Command10[3]), static_cast<QWidget *>(Picture2),
                       static_cast<QWidget *>(Picture5), static_cast<QWidget *>(Picture6),
                       static_cast<QWidget *>(List3), static_cast<QWidget *>(MonthView1),
                       static_cast<QWidget *>(List1), static_cast<QWidget *>(Frame2)})
        w->hide();
}

// ---- Lines -------------------------------------------------------------------------------

bool frm报销单处理::linesEditable() const
{
    // The mode is compared as text: it is either one of the two literals or the name of the list
    // state the claim was opened from. A suitable mode is not enough, since the sheet must also
    // belong to the user.
    const bool editableMode = m_sheetMode == QStringLiteral("新增") || m_sheetMode == QStringLiteral("重新填报")
                              || m_sheetMode == StateName(ClaimState::New);
    return editableMode && m_sheetOwn;
}

// Loses no input: each change in an editor is written to its cell as it happens, so there is
// nothing to commit here.
void frm报销单处理::hideLineEditors()
{
    Text1->hide();
    Text2->hide();
    Command10[3]->hide();
    Picture4->hide();
}

// Lays an editor over a cell. The caller must have made that cell current, because the change
// handlers write to the grid's Row and Col and not to the row and column given here.
void frm报销单处理::placeEditor(QLineEdit *editor, int row, int col, const QString &text)
{
    editor->setGeometry(MSFlexGrid5->cellRectPixels(row, col));
    // Set while the editor is still hidden: the textChanged this raises is then ignored by
    // onAmountChanged. Showing the editor first would make opening a cell count as an edit.
    editor->setText(text);
    editor->selectAll();
    editor->show();
    editor->raise();
    editor->setFocus();
}

// Opens whatever the clicked cell offers. The Enter keys of the editors come here too, so moving
// on by keyboard behaves just like a mouse click on the next cell.
void frm报销单处理::onLinesClick(int row, int col)
{
    hideLineEditors();
    // Row 0 is the header and has nothing to edit.
    if (row < 1 || row >= MSFlexGrid5->Rows())
        return;
    // Has to precede the editors: what they write goes to the current cell.
    MSFlexGrid5->setRow(row);
    MSFlexGrid5->setCol(col);
    const bool editable = linesEditable();
    switch (col) {
    case ColSummary:
        if (editable) {
            // The flag stops onSummaryChanged from taking the text put in here for typing, which
            // would write the cell again and might add an input row.
            PlacingSummaryEditor = true;
            placeEditor(Text1, row, col, MSFlexGrid5->TextMatrix(row, col));
            PlacingSummaryEditor = false;
        }
        break;
    case ColAccount:
    case ColAccountName:
        if (editable) {
            // A click on the code or on the name ends in the same place, the name cell, where the
            // button is shown.
            MSFlexGrid5->setCol(ColAccountName);
            const QRect cell = MSFlexGrid5->cellRectPixels(row, ColAccountName);
            // right() is the last pixel inside the cell, hence the plus one: with a right of 199
            // the button starts at 176 and covers 176 to 199, exactly 24 pixels.
            Command10[3]->setGeometry(cell.right() - 24 + 1, cell.top(), 24, cell.height());
            Command10[3]->show();
            Command10[3]->raise();
        }
        break;
    case ColAmount:
        if (editable) {
            placeEditor(Text2, row, col, MSFlexGrid5->TextMatrix(row, col));
            // The opened editor's text goes back into its cell; the total
            // line changes only when an amount does.
            writeAmountCell(Text2->text());
        }
        break;
    case ColTax:
        if (editable) {
            const QString tax = MSFlexGrid5->TextMatrix(row, col);
            // An empty tax opens as 0, and the next line stores that 0 in the cell at once. As the
            // text is not empty, doing this in the last row can also add an input row.
            placeEditor(Text2, row, col, tax.trimmed().isEmpty() ? QStringLiteral("0") : tax);
            writeAmountCell(Text2->text());
        }
        break;
    case ColAttach:
        // Attachments are opened by the stored line's id, so a line without one must be saved
        // first. While refilling, the save is asked for even if the row carries an id.
        if (MSFlexGrid5->TextMatrix(row, ColId).isEmpty())
            tell(Notice::plain(QStringLiteral("请先保存报销单")));
        else if (m_sheetMode == QStringLiteral("重新填报"))
            tell(Notice::info(QStringLiteral("请先保存报销单")));
        else
            显示明细附件(row);
        break;
    // Open to readers as well: the balance can be looked up whether or not the lines are editable.
    case ColBudget: 显示科目预算(row); break;
    default: break;
    }
    // Checked after the switch, on the cells as they now stand. Tax does not count: a row holding
    // just the 0 written by opening its tax cell gets no delete button.
    if (editable
        && !(MSFlexGrid5->TextMatrix(row, ColAmount).isEmpty() && MSFlexGrid5->TextMatrix(row, ColAccount).isEmpty()
             && MSFlexGrid5->TextMatrix(row, ColSummary).isEmpty())) {
        const QRect cell = MSFlexGrid5->cellRectPixels(row, ColSummary);
        // The height comes from the row and the x from the grid's right edge, both mapped into
        // Picture1, the button's parent.
        const QPoint at = MSFlexGrid5->mapTo(Picture1, QPoint(MSFlexGrid5->width() + 3, cell.top()));
        Picture4->move(at);
        Picture4->show();
        Picture4->raise();
    }
}

// Enter on the main keys or the keypad goes on to the account cell of the same row, which closes
// the summary editor and shows the account button. True means the key is used up.
bool frm报销单处理::summaryKey(QKeyEvent *e)
{
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    onLinesClick(MSFlexGrid5->Row(), ColAccountName);
    return true;
}

// Decides whether a key may reach the amount editor: true swallows it, false lets the editor
// handle it. The checks run in order: Enter, paste, keys that type nothing, single characters, and
// last the amount as it would become.
bool frm报销单处理::filterAmountKey(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Text2 serves both columns, so the current column tells them apart: Enter goes from
        // amount to tax, and from tax it closes the editor.
        if (MSFlexGrid5->Col() == ColAmount)
            onLinesClick(MSFlexGrid5->Row(), ColTax);
        else
            Text2->hide();
        return true;
    }
    // Has to stand before the test for Ctrl below, which would let Ctrl+V through as a shortcut.
    if (e->matches(QKeySequence::Paste))
        return true; // only typed digits reach an amount
    const QString typed = e->text();
    // Arrow keys and the like carry no text; codes below 0x20 and 0x7f are control characters such
    // as the one Delete sends.
    if (typed.isEmpty() || e->key() == Qt::Key_Backspace || (e->modifiers() & Qt::ControlModifier)
        || (typed.size() == 1 && (typed[0].unicode() < 0x20 || typed[0].unicode() == 0x7f)))
        return false; // navigation, editing and shortcut keys
    for (QChar c : typed)
        if (!AmountKeyAccepted(c, Text2->text()))
            return true;
    // A key that would make the amount one 保存 refuses is refused here,
    // in 保存's words: the editor, its cell and the total line keep the
    // amount as it was, which they all count.
    QString after = Text2->text();
    // Works out the text the key would produce. placeEditor selects everything, so typing 5 over a
    // selected 120 gives 5 and not 1205; with no selection and the cursor behind 12, it gives 125.
    if (Text2->hasSelectedText())
        after.replace(Text2->selectionStart(), Text2->selectedText().size(), typed);
    else
        after.insert(Text2->cursorPosition(), typed);
    // gridLines starts at grid row 1, so the index is one less than the row: row 3 is entry 2.
    if (const Notice refusal = TypedAmountRefusal(gridLines(), MSFlexGrid5->Row() - 1, MSFlexGrid5->Col() == ColTax, after)) {
        tell(refusal);
        return true;
    }
    return false;
}

void frm报销单处理::onSummaryChanged(const QString &text)
{
    // Skips text put in by placeEditor or set while the editor is hidden; only typing in the open
    // editor is a change to the line.
    if (PlacingSummaryEditor || !Text1->isVisible())
        return;
    MSFlexGrid5->setTextMatrix(MSFlexGrid5->Row(), ColSummary, text);
    // Clearing a summary never adds a row.
    if (!text.isEmpty())
        growLines();
}

void frm报销单处理::onAmountChanged(const QString &text)
{
    if (!Text2->isVisible())
        return;
    // The cell comes first: recomputeTotals reads the grid and not the editor, so the other order
    // would show the totals from before this key.
    writeAmountCell(text);
    recomputeTotals();
}

// The current column decides whether the text lands in amount or tax, so setCol must have run for
// the cell the editor covers.
void frm报销单处理::writeAmountCell(const QString &text)
{
    MSFlexGrid5->setTextMatrix(MSFlexGrid5->Row(), MSFlexGrid5->Col(), text);
    if (!text.isEmpty())
        growLines();
}

void frm报销单处理::growLines()
{
    // Typing into the last row adds an input row, up to seven lines.
    const int row = MSFlexGrid5->Row();
    // Rows counts the header, so in row 6 of 7 rows an eighth is added, the seventh line; in row 7
    // nothing is. Only the last row grows the grid, which keeps a single spare row at the end
    // while typing.
    if (row == MSFlexGrid5->Rows() - 1 && row < 7) {
        MSFlexGrid5->setRows(MSFlexGrid5->Rows() + 1);
        // The row data carries the line's sourceLineId; 0 stands for none.
        MSFlexGrid5->setRowData(MSFlexGrid5->Rows() - 1, 0);
    }
}

// Takes every row under the header, blank ones included. Skipping blanks here would break
// filterAmountKey, which finds its line by row number.
QList<ClaimLine> frm报销单处理::gridLines() const
{
    QList<ClaimLine> lines;
    for (int r = 1; r < MSFlexGrid5->Rows(); ++r) {
        ClaimLine l;
        // An empty id cell converts to 0, the value used for a line that is not stored.
        l.id = MSFlexGrid5->TextMatrix(r, ColId).toLongLong();
        l.sourceLineId = MSFlexGrid5->RowData(r).toLongLong();
        l.summary = MSFlexGrid5->TextMatrix(r, ColSummary);
        l.accountCode = MSFlexGrid5->TextMatrix(r, ColAccount);
        l.accountName = MSFlexGrid5->TextMatrix(r, ColAccountName);
        l.amount = MSFlexGrid5->TextMatrix(r, ColAmount);
        l.tax = MSFlexGrid5->TextMatrix(r, ColTax);
        lines.append(l);
    }
    return lines;
}

// The edit case: unlike the places that show stored lines, it passes true to ComputeTotals.
void frm报销单处理::recomputeTotals() { showTotals(ComputeTotals(gridLines(), true)); }

void frm报销单处理::showTotals(const SheetTotals &t)
{
    Label1[54]->setText(t.amountLabel);
    Label1[13]->setText(t.taxLabel);
    Label1[53]->setText(t.capitalsLabel);
}

// Replaces all line rows with the given ones; input rows vanish too, so callers that want one call
// addInputRow afterwards.
void frm报销单处理::fillLines(const QList<ClaimLine> &lines)
{
    MSFlexGrid5->setRedraw(false);
    // Drops everything but the header, so the first line added below takes row 1 and the number
    // column simply repeats the row.
    MSFlexGrid5->setRows(1);
    const QPixmap attach = AttachmentIcon(style());
    const QPixmap budget = BudgetIcon(style());
    for (const ClaimLine &l : lines) {
        const int r = MSFlexGrid5->Rows();
        MSFlexGrid5->setRows(r + 1);
        MSFlexGrid5->setRow(r);
        MSFlexGrid5->setTextMatrix(r, ColNo, QString::number(r));
        MSFlexGrid5->setTextMatrix(r, ColSummary, l.summary);
        MSFlexGrid5->setTextMatrix(r, ColAccount, l.accountCode);
        MSFlexGrid5->setTextMatrix(r, ColAccountName, l.accountName);
        MSFlexGrid5->setTextMatrix(r, ColAmount, l.amount);
        MSFlexGrid5->setTextMatrix(r, ColTax, l.tax);
        // Id 0 is written as empty text, because onLinesClick recognises an unsaved line by an
        // empty cell.
        MSFlexGrid5->setTextMatrix(r, ColId, l.id ? QString::number(l.id) : QString());
        MSFlexGrid5->setRowData(r, l.sourceLineId);
        MSFlexGrid5->setCellPicture(r, ColAttach, attach);
        MSFlexGrid5->setCellAlignment(r, ColAttach, FlexGrid::flexAlignCenterCenter);
        MSFlexGrid5->setCellPicture(r, ColBudget, budget);
        MSFlexGrid5->setCellAlignment(r, ColBudget, FlexGrid::flexAlignCenterCenter);
    }
    MSFlexGrid5->setRedraw(true);
}

void frm报销单处理::刷新报销单详细(qint64 claimId)
{
    try {
        // Loading ends before the grid is touched, so if it throws, the lines on screen stay as
        // they were and the error is shown.
        const QList<ClaimLine> lines = ToSheetLines(LoadClaimLines(db::main(), claimId));
        fillLines(lines);
        // The stored lines read, on opening a claim as after a save: the
        // total line gives the capitals alone (an edit adds the figure).
        showTotals(ComputeTotals(lines, false));
    } catch (const std::exception &e) {
        showError(e);
    }
}

// Adds a blank row whatever the current row is, unlike growLines. Eight rows are the header and
// seven lines: a claim with three lines goes from 4 rows to 5, one with seven gets none.
void frm报销单处理::addInputRow()
{
    if (MSFlexGrid5->Rows() < 8) {
        MSFlexGrid5->setRows(MSFlexGrid5->Rows() + 1);
        MSFlexGrid5->setRowData(MSFlexGrid5->Rows() - 1, 0);
    }
}

// Empties code and name only; summaries, amounts and taxes stay. Used when a change of category or
// claim type means the accounts must be picked again.
void frm报销单处理::clearLineAccounts()
{
    for (int r = 1; r < MSFlexGrid5->Rows(); ++r) {
        MSFlexGrid5->setTextMatrix(r, ColAccount, QString());
        MSFlexGrid5->setTextMatrix(r, ColAccountName, QString());
    }
}

// Makes the entry at this position the claim's category and stores the position as the field's
// tag, which is what marks a category as chosen. A position outside the list is ignored.
void frm报销单处理::chooseCategory(int position)
{
    QListWidgetItem *item = List3->item(position);
    if (!item)
        return;
    const QString previous = Tag(Text5[1]);
    // Choosing the same entry again keeps the accounts. With nothing chosen before there is
    // nothing to clear, while the tag -1 of an unlisted category differs from every list position
    // and so does clear them.
    if (!previous.isEmpty() && previous.toInt() != position) {
        clearLineAccounts();
        tell(Notice::plain(QStringLiteral("请重新确定报销明细科目")));
    }
    Text5[1]->setText(item->text());
    SetTag(Text5[1], QString::number(position));
    // The qualifier is needed: inside the class the plain name means the member being assigned,
    // not the function.
    CategoryTaxAccount = expenses::CategoryTaxAccount(ExpenseCategories, item->text());
    try {
        // If the lookup throws, the tax account is left blank without a message and the category
        // still stands.
        Text5[5]->setText(获取税额科目(item->text()));
    } catch (const std::exception &) {
        Text5[5]->clear();
    }
    List3->hide();
}

void frm报销单处理::onBudgetTypeClicked()
{
    // The account picker is opened for a claim type, so accounts picked under the other type are
    // dropped. Without a chosen category the lines are left alone.
    if (!Tag(Text5[1]).isEmpty())
        clearLineAccounts();
    List3->hide();
}

void frm报销单处理::onDateClicked(const QDate &date)
{
    const QDate day = today();
    // On a refusal the calendar stays open so that another day can be picked; the field changes
    // only for an accepted date.
    if (!day.isValid() || tell(CheckClaimDate(date, day)))
        return;
    Text5[2]->setText(date.toString(QStringLiteral("yyyy-MM-dd")));
    MonthView1->hide();
}

// Runs the account picker for the current line, using the sheet's department, year, claim type and
// category, and writes the chosen code and name into the row.
void frm报销单处理::选择报销科目()
{
    const ClaimSheet sheet = sheetFromControls();
    const Notice refusal = CheckAccountPickerContext(sheet);
    if (tell(refusal)) {
        // The field to focus is found from the wording of the refusal: 部门 leads to the department,
        // 类别 to the category, anything else to the date. Changing those messages changes where the
        // focus goes.
        if (refusal.text.contains(QStringLiteral("部门")))
            Text5[6]->setFocus();
        else if (refusal.text.contains(QStringLiteral("类别")))
            Text5[1]->setFocus();
        else
            Text5[2]->setFocus();
        return;
    }
    // Taken once before the dialog runs, so the result goes into the row it was opened for.
    const int row = MSFlexGrid5->Row();
    QVariantMap result;
    const int rc = platform::ExecRegisteredDialog(AccountPickerScreen,
                                        {{QStringLiteral("Tag"), sheet.deptCode},
                                         {QStringLiteral("Command2.Tag"), sheet.claimDate.toString(QStringLiteral("yyyy"))},
                                         {QStringLiteral("Text1(0).Tag"), sheet.claimType},
                                         {QStringLiteral("Text1(1).Tag"), sheet.category},
                                         {QStringLiteral("Preselect"), MSFlexGrid5->TextMatrix(row, ColAccount)}},
                                        &result);
    // Cancelling, or a result without a code, leaves the line's account as it was.
    if (rc == QDialog::Accepted && result.contains(QStringLiteral("AccountCode"))) {
        MSFlexGrid5->setTextMatrix(row, ColAccount, result.value(QStringLiteral("AccountCode")).toString());
        MSFlexGrid5->setTextMatrix(row, ColAccountName, result.value(QStringLiteral("AccountName")).toString());
        if (!MSFlexGrid5->TextMatrix(row, ColAccount).isEmpty())
            growLines();
    }
    // Rejected is 0 and Accepted 1, so the budget icon is set after a cancel as well. Rows added
    // by typing have no icon until this point.
    if (rc >= 0) {
        MSFlexGrid5->setCellPicture(row, ColBudget, BudgetIcon(style()));
        MSFlexGrid5->setCellAlignment(row, ColBudget, FlexGrid::flexAlignCenterCenter);
    }
    MSFlexGrid5->setCol(ColAccountName);
}

// Deletes in a fixed order: the user's consent, then the database, then the grid. A refusal or an
// error from the database ends it early, so the row disappears only once its stored line is gone.
void frm报销单处理::deleteCurrentLine()
{
    const int row = MSFlexGrid5->Row();
    if (row < 1 || row >= MSFlexGrid5->Rows())
        return;
    if (ask(DeleteLineQuestion(MSFlexGrid5->TextMatrix(row, ColSummary))) != ui::vbYes)
        return;
    const qint64 lineId = MSFlexGrid5->TextMatrix(row, ColId).toLongLong();
    // An id of 0 means the line was never stored, and only the grid has to change.
    if (lineId) {
        try {
            if (tell(DeleteClaimLine(db::main(), lineId, ClaimUser::fromSession())))
                return;
        } catch (const std::exception &e) {
            showError(e);
            return;
        }
    }
    // More than two rows means at least one line remains besides this one.
    if (MSFlexGrid5->Rows() > 2) {
        MSFlexGrid5->RemoveItem(row);
    } else {
        // The grid keeps one line row: it is emptied instead.
        for (int c = 0; c < MSFlexGrid5->Cols(); ++c)
            MSFlexGrid5->setTextMatrix(row, c, QString());
        MSFlexGrid5->setCellPicture(row, ColAttach, QPixmap());
        MSFlexGrid5->setCellPicture(row, ColBudget, QPixmap());
        MSFlexGrid5->setRowData(row, 0);
    }
    hideLineEditors();
}

// Opens the attachment window for one stored line; onLinesClick has made sure that the row has an
// id.
void frm报销单处理::显示明细附件(int row)
{
    QString mode = texts::ViewOnlyMode;
    try {
        // The mode is worked out from the claim and the user each time. If that fails the window
        // does not open at all.
        mode = AttachmentWindowMode(db::main(), m_sheetClaimId, ClaimUser::fromSession());
    } catch (const std::exception &e) {
        showError(e);
        return;
    }
    QVariantMap context{{QStringLiteral("Tag"), mode},
                        {QStringLiteral("Command1.Tag"), MSFlexGrid5->TextMatrix(row, ColId)},
                        {QStringLiteral("Picture1.Tag"), QString::number(m_sheetClaimId)},
                        {QStringLiteral("Allocation"), ShowsAllocationView(m_sheetKind)}};
    platform::ExecRegisteredDialog(AttachmentWindowScreen, context);
}

// Shows the balance of the line's account for the sheet's department and date. The box is moved
// and shown only after the balance was read, so an error leaves it as it was.
void frm报销单处理::显示科目预算(int row)
{
    const ClaimSheet sheet = sheetFromControls();
    const QString account = MSFlexGrid5->TextMatrix(row, ColAccount);
    if (tell(CheckBudgetBoxContext(account, sheet.claimDate)))
        return;
    try {
        txtMoney->setText(BudgetBoxText(BudgetBalanceOn(db::main(), sheet.deptCode, account, sheet.claimDate)));
    } catch (const std::exception &e) {
        showError(e);
        return;
    }
    const QRect cell = MSFlexGrid5->cellRectPixels(row, ColBudget);
    const QPoint topRight = MSFlexGrid5->mapTo(this, cell.topRight());
    // The box ends at the cell's right edge: a right edge at 900 and a box 260 wide give a left of
    // 640, and never less than 0.
    platform::ShowPanelInside(Frame2, QPoint(std::max(0, topRight.x() - Frame2->width()), topRight.y()));
}

// ---- The sheet as data -----------------------------------------------------------------

ClaimSheet frm报销单处理::sheetFromControls() const
{
    // Gathers the controls into the one record that saving, the account picker and the budget box
    // work from; sheetToControls is its counterpart. It checks nothing itself, leaving that to
    // whoever receives the sheet.
    ClaimSheet s;
    s.claimId = m_sheetClaimId;
    // The placeholder shown for an unsaved claim is not a number and must not be passed on as one.
    s.claimNo = Text5[0]->text() == texts::NumberPlaceholder ? QString() : Text5[0]->text();
    s.refillOfClaimId = m_refillOfClaimId;
    s.refillOfClaimNo = RefillClaimNo;
    const QString dept = Text5[6]->text();
    // Only the first blank splits the text: "12 Sales East" gives code 12 and name "Sales East".
    // Without a blank the whole text is the code and the name is empty.
    const int blank = dept.indexOf(QLatin1Char(' '));
    s.deptCode = blank < 0 ? dept : dept.left(blank);
    s.deptName = blank < 0 ? QString() : dept.mid(blank + 1);
    s.deptCategory = Tag(Text5[6]);
    // Text without a tag was not chosen from the list and counts as no category.
    s.category = Tag(Text5[1]).isEmpty() ? QString() : Text5[1]->text();
    s.categoryTaxAccount = CategoryTaxAccount;
    s.claimDate = vb::parseDateTime(Text5[2]->text().trimmed()).date();
    s.claimType = Option2[0]->isChecked() ? texts::Budget : texts::NonBudget;
    // Bank transfer is what remains when neither cash nor cheque is checked.
    s.paymentMethod = Option3[0]->isChecked() ? texts::Cash : Option3[2]->isChecked() ? texts::Cheque : texts::BankTransfer;
    s.cardNo = Text6[0]->text();
    s.cardBank = Text6[1]->text();
    s.payee = Text8->text();
    s.payeeBank = Text9->text();
    s.payeeAccount = Text10->text();
    s.claimant = Text5[4]->text();
    s.claimantNo = Tag(Text5[4]);
    s.lines = gridLines();
    return s;
}

// ---- New claim -----------------------------------------------------------------------------

void frm报销单处理::新建报销单()
{
    // Asked for first, so that without a valid day the sheet on screen stays untouched.
    const QDate day = today();
    if (!day.isValid())
        return;
    // Going down to the header and up again discards the old line; setting 2 directly would keep
    // its contents in row 1.
    MSFlexGrid5->setRows(1);
    MSFlexGrid5->setRows(2);
    MSFlexGrid5->setRowData(1, 0);
    List1->hide();
    List3->hide();
    MonthView1->hide();
    MonthView1->setSelectedDate(day);
    Command10[4]->show();
    for (QLineEdit *t : Text5) {
        t->clear();
        // The tags must go with the texts: a category tag left behind would make the next choice
        // look like a change.
        SetTag(t, QString());
    }
    // Code, one blank, name: the form sheetFromControls takes apart again.
    Text5[6]->setText(SessionDeptNo + QLatin1Char(' ') + SessionDeptName);
    SetTag(Text5[6], SessionDeptCategoryCode);
    Text5[0]->setText(texts::NumberPlaceholder);
    Text5[2]->setText(day.toString(QStringLiteral("yyyy-MM-dd")));
    Text5[4]->setText(SessionEmployeeName);
    // The tags of the card fields keep the values a new claim starts with. Showing a stored claim
    // replaces the texts but not the tags, so they can be restored here.
    Text6[0]->setText(Tag(Text6[0]));
    Text6[1]->setText(Tag(Text6[1]));
    for (int i : {0, 1, 2})
        Command10[size_t(i)]->show();
    setLinkShown(32, true, true);
    // Submit and void are visible but disabled; 保存报销单 enables them once the claim is stored.
    setLinkShown(33, true, false);
    setLinkShown(34, true, false);
    for (int i : {37, 38, 39})
        setLinkShown(i, false);
    Label1[41]->hide();
    Picture3->setEnabled(true);
    Picture10->setEnabled(true);
    // Undoes the read-only state that showing a claim the user may not edit leaves behind.
    Text5[2]->setReadOnly(false);
    Text5[4]->setReadOnly(false);
    hideLineEditors();
    m_sheetKind.clear();
    // This mode together with m_sheetOwn makes linesEditable true, and a claim id of 0 marks the
    // sheet as not stored yet.
    m_sheetMode = QStringLiteral("新增");
    m_sheetClaimId = 0;
    m_refillOfClaimId = 0;
    m_sheetOwn = true;
    RefillClaimNo.clear();
    MSFlexGrid5->setEnabled(true);
    setSheetOpen(true);
}

// The index must belong to an existing label, because the pointer found is used without a check.
void frm报销单处理::setLinkShown(int index, bool shown, bool enabled)
{
    ClaimLabel *l = Label1.value(index);
    l->setVisible(shown);
    l->setEnabled(enabled);
}

// ---- Save --------------------------------------------------------------------------------

// The server's clock; a failure to read it stops the action (its caller
// boxes it), never goes on with the workstation's.
QDateTime frm报销单处理::serverNow() const { return common::ServerDateTime(db::main()); }

void frm报销单处理::保存报销单()
{
    const db::SaveAction saving;
    // Set to true only on the last line, so every early return below reports that nothing was
    // saved.
    ClaimSaved = false;
    hideLineEditors();
    const ClaimSheet sheet = sheetFromControls();
    const Notice question = MissingCardQuestion(sheet);
    // Any answer other than yes stops before the database is touched.
    if (!question.isEmpty() && ask(question) != ui::vbYes)
        return;
    SaveResult r;
    try {
        // serverNow is called inside the try, so a failure to read the clock is shown like a
        // failed save.
        r = SaveClaim(db::main(), sheet, ClaimUser::fromSession(), serverNow());
    } catch (const std::exception &e) {
        showError(e);
        return;
    }
    if (!r.saved) {
        tell(r.refusal);
        return;
    }
    // The sheet now stands for a stored claim, so the next save passes this id. The refill
    // reference is dropped, or that save would present the claim as a refill again.
    m_sheetClaimId = r.claimId;
    m_refillOfClaimId = 0;
    RefillClaimNo.clear();
    m_sheetOwn = true;
    Text5[0]->setText(r.claimNo);
    // Reading the lines back gives each row its id, which attachments and deletion depend on. It
    // also removes blank rows, hence the new input row right after.
    刷新报销单详细(r.claimId);
    addInputRow();
    hideSheetPanels();
    // The new claims are read again and the saved one is selected in its page.
    读取新报销单();
    报销单列表(ClaimState::New);
    const int index = IndexOfClaim(lists[ClaimState::New], r.claimId);
    // If the saved claim is not in the list, the page and selection are left as they are; the save
    // itself still counts.
    if (index >= 0) {
        列表新报销单(PageOfIndex(index, pageSize()));
        Label1[14]->setText(QStringLiteral("第 %1 张 共 %2 张").arg(m_page).arg(m_pages));
        selectClaimRow(r.claimId);
    }
    // From refill or new to the state's name: the lines stay editable, and attachments are no
    // longer held back by the refill mode.
    m_sheetMode = StateName(ClaimState::New);
    setLinkShown(33, true, true);
    setLinkShown(34, true, true);
    moveMarker(ClaimState::New);
    ClaimSaved = true;
}

// ---- Submit -----------------------------------------------------------------------------

bool frm报销单处理::提交报销单(qint64 claimId)
{
    const db::SaveAction saving;
    // Id 0 is a claim that was never saved. As with the later failures, the answer is false and
    // the sheet stays open.
    if (!claimId)
        return false;
    const QDate day = today();
    if (!day.isValid())
        return false;
    SubmitResult r;
    try {
        r = SubmitClaim(db::main(), claimId, ClaimUser::fromSession(), day, serverNow());
    } catch (const std::exception &e) {
        showError(e);
        return false;
    }
    if (!r.submitted) {
        tell(r.refusal);
        return false;
    }
    // The claim moves from one list to the other, so both are read again.
    读取新报销单();
    读取审批中报销单();
    hideSheetPanels();
    Picture7->hide();
    setSheetOpen(false);
    tell(SubmittedNotice());
    return true;
}

// ---- Display ------------------------------------------------------------------------------

void frm报销单处理::sheetToControls(const ClaimSheet &sheet)
{
    // Puts a stored claim into the controls, with the tags sheetFromControls relies on, so that
    // reading the sheet back gives the same category, department and claimant number.
    Text5[0]->setText(sheet.claimNo.isEmpty() ? texts::NumberPlaceholder : sheet.claimNo);
    获取报销单部门(sheet);
    Text5[1]->setText(sheet.category);
    // The category's position in the list, as choosing it there gives; a
    // category that is no longer listed still counts as chosen.
    const auto items = List3->findItems(sheet.category, Qt::MatchExactly);
    // Three cases: no category gives an empty tag, a listed one its row, an unlisted one -1. The
    // -1 is not empty, so sheetFromControls still returns that category.
    SetTag(Text5[1], items.isEmpty() ? (sheet.category.isEmpty() ? QString() : QStringLiteral("-1"))
                                     : QString::number(List3->row(items.first())));
    CategoryTaxAccount = sheet.categoryTaxAccount;
    try {
        Text5[5]->setText(获取税额科目(sheet.category));
    } catch (const std::exception &) {
        Text5[5]->clear();
    }
    Text5[2]->setText(sheet.claimDate.toString(QStringLiteral("yyyy-MM-dd")));
    Text5[3]->clear();
    (sheet.claimType == texts::Budget ? Option2[0] : Option2[1])->setChecked(true);
    (sheet.paymentMethod == texts::Cash     ? Option3[0]
     : sheet.paymentMethod == texts::Cheque ? Option3[2]
                                            : Option3[1])->setChecked(true);
    Text6[0]->setText(sheet.cardNo);
    Text6[1]->setText(sheet.cardBank);
    Text8->setText(sheet.payee);
    Text9->setText(sheet.payeeBank);
    Text10->setText(sheet.payeeAccount);
    Text5[4]->setText(sheet.claimant);
    SetTag(Text5[4], sheet.claimantNo);
    fillLines(sheet.lines);
    showTotals(ComputeTotals(sheet.lines, false));
}

// Shows the department stored with the claim, not that of the session, in the same "code name"
// form a new claim uses.
void frm报销单处理::获取报销单部门(const ClaimSheet &stored)
{
    Text5[6]->setText(stored.deptCode + QLatin1Char(' ') + stored.deptName);
    SetTag(Text5[6], stored.deptCategory);
}

void frm报销单处理::报销单显示(qint64 claimId)
{
    std::optional<ClaimRecord> claim;
    try {
        // Loaded before anything on screen changes: on an error, or when the claim is gone, the
        // sheet shown so far stays as it is.
        claim = LoadClaim(db::main(), claimId, ExpenseCategories);
    } catch (const std::exception &e) {
        showError(e);
        return;
    }
    if (!claim) {
        tell(Notice::info(QStringLiteral("该报销单已不存在，请刷新列表！")));
        return;
    }
    const ClaimUser user = ClaimUser::fromSession();
    // The state is that of the list being viewed, and together with the user it decides what
    // OffersFor allows on this sheet.
    const ClaimState state = m_listState;
    const SheetOffers offers = OffersFor(*claim, state, user);
    hideSheetPanels();
    Picture9->hide();
    Picture7->hide();
    m_sheetClaimId = claimId;
    m_sheetKind = claim->claimKind;
    m_refillOfClaimId = 0;
    RefillClaimNo.clear();
    m_sheetOwn = offers.editable;
    m_sheetMode = StateName(state);
    // Must come before the next line, which sets the budget option from the offers and overrides
    // what the claim type selected here.
    sheetToControls(claim->sheet);
    (offers.budgetOption ? Option2[0] : Option2[1])->setChecked(true);
    Command2->setEnabled(false);
    // After sheetToControls, because filling the lines removes any input row.
    if (offers.addInputRow)
        addInputRow();
    setLinkShown(32, offers.save);
    setLinkShown(33, offers.submit);
    setLinkShown(34, offers.voidClaim);
    setLinkShown(37, offers.refill);
    setLinkShown(38, offers.paymentInfo);
    setLinkShown(39, offers.approvalStatus);
    Label1[41]->setVisible(offers.writerLabel);
    Label1[41]->setText(offers.writerLabelText);
    for (int i : {0, 1, 2})
        Command10[size_t(i)]->setVisible(offers.dropDowns);
    Command10[4]->setVisible(offers.dropDowns);
    Picture3->setEnabled(offers.editable);
    Picture10->setEnabled(offers.editable);
    // The fields follow the same offer as m_sheetOwn, so the header and the lines open or close
    // for editing together.
    Text5[2]->setReadOnly(!offers.editable);
    Text5[4]->setReadOnly(!offers.editable);
    Text13->setPlainText(offers.paymentText);
    审批情况列表();
    setSheetOpen(true);
    Frame2->hide();
}

} // namespace expenses::gui

// The claim window's floating panels: department tree, claimants, bank card,
// payee and payee accounts, approval status and payment information.
#include "claim_window.h"

#include "common/db.h"
#include "common/depttree.h"
#include "common/session.h"
#include "expenses/claim_bank.h"
#include "expenses/claim_display.h"
#include "platform/celledit.h"
#include "platform/flexgrid.h"
#include "platform/panels.h"
#include "platform/twips.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace expenses::gui {

using platform::FlexGrid;

// These keep a value beside a widget's visible text: the claimant's employee number on Text5[4],
// the department's category on Text5[6], and on Text6 the card as last read.
QString Tag(const QObject *o);
void SetTag(QObject *o, const QString &tag);

namespace {

// The panel starts hidden and belongs to its parent. Without autoFillBackground a child widget
// lets the parent show through, and the palette colour would have no effect.
QFrame *floatingPanel(QWidget *parent, const QString &name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameStyle(QFrame::Box | QFrame::Plain);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, QColor(236, 246, 246));
    f->setPalette(p);
    f->hide();
    return f;
}

// The order has to match the columns in MSFlexGrid3's format string, and the handlers compare
// against it: below PColName is not editable, PColAccount ends an entry. PColId is hidden and
// empty for a row not yet stored; PColNo holds the row number, or "*" once the row was edited.
enum PayeeCol { PColNo = 0, PColName = 1, PColBank = 2, PColAccount = 3, PColId = 4 };

// The payee box's text into its cell, the row marked changed ("*"): Enter,
// and 保存 for an entry typed without Enter.
void takePayeeCell(FlexGrid *grid, const QLineEdit *box)
{
    // The target is the grid's current cell, so call this before moving the row or column away
    // from the cell being edited.
    const int r = grid->Row();
    grid->setTextMatrix(r, grid->Col(), box->text());
    grid->setTextMatrix(r, PColNo, QStringLiteral("*"));
}

} // namespace

// ---- Construction ---------------------------------------------------------------------

void frm报销单处理::buildBankCardPanel()
{
    Picture2 = floatingPanel(this, QStringLiteral("Picture2"));
    auto *g = new QGridLayout(Picture2);
    g->addWidget(label(47, QStringLiteral("报销银行卡信息设置"), Picture2), 0, 0, 1, 2);
    // Text6[0] is the card number and Text6[1] the bank, the reverse of their order on screen.
    // onCardSet and the card loaders rely on this.
    Text6[0] = box(Picture2, QStringLiteral("Text6_0"));
    Text6[1] = box(Picture2, QStringLiteral("Text6_1"));
    g->addWidget(label(6, QStringLiteral("发卡银行"), Picture2), 1, 0);
    g->addWidget(Text6[1], 1, 1);
    g->addWidget(label(8, QStringLiteral("卡号"), Picture2), 2, 0);
    g->addWidget(Text6[0], 2, 1);
    auto *links = new QHBoxLayout;
    links->addStretch(1);
    links->addWidget(link(9, QStringLiteral("设置"), Picture2));
    links->addWidget(link(48, QStringLiteral("确定"), Picture2));
    g->addLayout(links, 3, 0, 1, 2);
    // Gives the natural size that the 320 floor below is compared with: 280 becomes 320, while 350
    // stays 350.
    Picture2->adjustSize();
    // At least this wide where the window holds it, narrower where it does not.
    Picture2->resize(std::max(320, Picture2->width()), Picture2->height());
}

// Builds two panels that work together: Picture5 holds the payee being entered, Picture6 the grid
// of stored accounts to pick from. onPayeeChoose copies a grid row into Picture5's boxes, and
// onPayeeConfirm turns the boxes into the text of Text5[3].
void frm报销单处理::buildPayeePanels()
{
    Picture5 = floatingPanel(this, QStringLiteral("Picture5"));
    auto *g = new QGridLayout(Picture5);
    Text8 = box(Picture5, QStringLiteral("Text8"));
    Text9 = box(Picture5, QStringLiteral("Text9"));
    Text10 = box(Picture5, QStringLiteral("Text10"));
    g->addWidget(label(10, QStringLiteral("对方单位"), Picture5), 0, 0);
    g->addWidget(Text8, 0, 1);
    Command11 = new QPushButton(QStringLiteral("…"), Picture5);
    Command11->setObjectName(QStringLiteral("Command11"));
    Command11->setFixedWidth(28);
    g->addWidget(Command11, 0, 2);
    g->addWidget(label(11, QStringLiteral("开户银行"), Picture5), 1, 0);
    g->addWidget(Text9, 1, 1, 1, 2);
    g->addWidget(label(12, QStringLiteral("银行帐号"), Picture5), 2, 0);
    g->addWidget(Text10, 2, 1, 1, 2);
    ClaimLabel *hint = label(16, QStringLiteral("如果采用支票支付，请在开户银行及银行帐号中输入“*”"), Picture5);
    hint->setStyleSheet(QStringLiteral("color: rgb(0, 0, 160);"));
    g->addWidget(hint, 3, 0, 1, 3);
    auto *links = new QHBoxLayout;
    links->addStretch(1);
    links->addWidget(link(44, QStringLiteral("确定"), Picture5));
    g->addLayout(links, 4, 0, 1, 3);
    Picture5->adjustSize();
    // At least this wide where the window holds it, narrower where it does not.
    Picture5->resize(std::max(420, Picture5->width()), Picture5->height());
    QObject::connect(Command11, &QPushButton::clicked, this, [this] {
        Text12->hide();
        // Picture6 is a child of the window, not of Picture5, so the button's lower edge is
        // converted to window coordinates before the panel is placed under it. Picture6 is built
        // further down; the lambda reads the member only when clicked.
        const QPoint below = Command11->mapTo(this, QPoint(0, Command11->height()));
        platform::ShowPanelInside(Picture6, QPoint(Picture5->x(), below.y() + platform::TwipsToPixelsY(30)));
    });

    Picture6 = floatingPanel(this, QStringLiteral("Picture6"));
    auto *v = new QVBoxLayout(Picture6);
    MSFlexGrid3 = new FlexGrid(Picture6);
    MSFlexGrid3->setObjectName(QStringLiteral("MSFlexGrid3"));
    // The blanks after each heading give the column its width, and the closing bar adds the fifth
    // column, which carries the account id.
    MSFlexGrid3->setFormatString(QStringLiteral("<序   |<对方单位                                    |<开户银行                            "
                                                "|<银行帐号                                 |"));
    MSFlexGrid3->setRows(1);
    MSFlexGrid3->setColWidth(PColId, 0);
    for (int c = 0; c < MSFlexGrid3->Cols(); ++c)
        MSFlexGrid3->setColAlignmentFixed(c, FlexGrid::flexAlignCenterCenter);
    v->addWidget(MSFlexGrid3, 1);
    // The editor is a child of the grid, so placePayeeEditor can lay it over a cell using the
    // grid's own cell rectangle.
    Text12 = box(MSFlexGrid3, QStringLiteral("Text12"));
    Text12->hide();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(label(17, QStringLiteral("***双击序号列选定***"), Picture6));
    buttons->addStretch(1);
    // The first parameter is a reference to the member pointer, so one call both creates the
    // button and stores it in its CommandN member.
    auto button = [&](QPushButton *&b, const QString &name, const QString &text) {
        b = new QPushButton(text, Picture6);
        b->setObjectName(name);
        buttons->addWidget(b);
    };
    button(Command1, QStringLiteral("Command1"), QStringLiteral("选择"));
    button(Command12, QStringLiteral("Command12"), QStringLiteral("新增"));
    button(Command13, QStringLiteral("Command13"), QStringLiteral("保存"));
    button(Command14, QStringLiteral("Command14"), QStringLiteral("删除"));
    button(Command15, QStringLiteral("Command15"), QStringLiteral("退出"));
    v->addLayout(buttons);
    Picture6->resize(720, 260);
    QObject::connect(MSFlexGrid3, &FlexGrid::Click, this, [this](int r, int) { if (r >= 1) onPayeeGridClick(); });
    // No row is passed on: onPayeeChoose works from the grid's current row and ignores the header
    // itself.
    QObject::connect(MSFlexGrid3, &FlexGrid::DblClick, this, [this] { onPayeeChoose(); });
    // When the text outgrows its cell, the column is widened and the editor moved onto the new
    // rectangle. The text is measured in pixels with 12 to spare, column widths are in twips,
    // hence the conversions; the column does not shrink again when text is deleted.
    QObject::connect(Text12, &QLineEdit::textChanged, this, [this] {
        const int needed = Text12->fontMetrics().horizontalAdvance(Text12->text()) + 12;
        const int col = MSFlexGrid3->Col();
        if (platform::TwipsToPixelsX(MSFlexGrid3->ColWidth(col)) < needed) {
            MSFlexGrid3->setColWidth(col, platform::PixelsToTwipsX(needed));
            placePayeeEditor();
        }
    });
    // Lets the window see the box's events before the box handles them.
    Text12->installEventFilter(this);
    QObject::connect(Command1, &QPushButton::clicked, this, [this] { onPayeeChoose(); });
    QObject::connect(Command12, &QPushButton::clicked, this, [this] { onPayeeNew(); });
    QObject::connect(Command13, &QPushButton::clicked, this, [this] { onPayeeSave(); });
    QObject::connect(Command14, &QPushButton::clicked, this, [this] { onPayeeDelete(); });
    QObject::connect(Command15, &QPushButton::clicked, this, [this] {
        Picture6->hide();
        Text12->hide();
    });
}

void frm报销单处理::buildApprovalPanel()
{
    // The parent is m_content, unlike the card and payee panels, so this panel's position is
    // relative to that widget and moves with it.
    Picture7 = floatingPanel(m_content, QStringLiteral("Picture7"));
    auto *v = new QVBoxLayout(Picture7);
    auto *top = new QHBoxLayout;
    ClaimLabel *title = label(46, QStringLiteral("审批情况"), Picture7);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    top->addWidget(title);
    top->addStretch(1);
    top->addWidget(link(49, QStringLiteral("返回"), Picture7, true));
    v->addLayout(top);
    MSFlexGrid2 = new FlexGrid(Picture7);
    MSFlexGrid2->setObjectName(QStringLiteral("MSFlexGrid2"));
    // The 51 and 60 blanks widen the department and opinion columns. The opinion width matters
    // later: 审批情况列表 reads it to work out how many lines an opinion wraps to.
    MSFlexGrid2->setFormatString(QStringLiteral("<序  |<部门") + QString(51, QLatin1Char(' ')) + QStringLiteral("|<审批人    |<审批意见")
                                 + QString(60, QLatin1Char(' ')) + QStringLiteral("|<审批日期          |^同意 "));
    MSFlexGrid2->setRows(1);
    MSFlexGrid2->setRowHeight(0, 315);
    for (int c = 0; c < MSFlexGrid2->Cols(); ++c)
        MSFlexGrid2->setColAlignmentFixed(c, FlexGrid::flexAlignCenterCenter);
    v->addWidget(MSFlexGrid2, 1);
    // A click on a body row highlights it across all columns; clicks on the header are ignored.
    QObject::connect(MSFlexGrid2, &FlexGrid::Click, this, [this](int r, int) {
        if (r < 1)
            return;
        MSFlexGrid2->setCol(0);
        MSFlexGrid2->setColSel(MSFlexGrid2->Cols() - 1);
    });
}

void frm报销单处理::buildPaymentPanel()
{
    Picture9 = floatingPanel(m_content, QStringLiteral("Picture9"));
    auto *v = new QVBoxLayout(Picture9);
    Text13 = new QPlainTextEdit(Picture9);
    Text13->setObjectName(QStringLiteral("Text13"));
    // Read-only still lets the user select and copy the text, which a disabled box would not.
    Text13->setReadOnly(true);
    v->addWidget(Text13, 1);
    auto *links = new QHBoxLayout;
    links->addStretch(1);
    links->addWidget(link(50, QStringLiteral("关闭"), Picture9, true));
    v->addLayout(links);
    Picture9->resize(460, 150);
}

// ---- Department tree and claimants ---------------------------------------------------------

void frm报销单处理::加载部门树()
{
    TreeView1->clear();
    // ClaimDeptScope has to be filled by 加载授权部门 beforehand. The tree is already cleared at this
    // point, so an exception from the query leaves it empty.
    const QList<DeptNode> roots
        = BuildDeptTree(LoadDeptTreeRows(db::main(), ClaimDeptScope, SpecialAuditFlag), SpecialAuditFlag);
    // A std::function, because the lambda calls itself and an auto variable cannot be used in its
    // own initializer. Roots are added with picture 1 and every level below with picture 2.
    std::function<void(QTreeWidgetItem *, const DeptNode &, int)> add = [&](QTreeWidgetItem *parent,
                                                                            const DeptNode &node, int picture) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
        item->setText(0, node.text());
        // The node key is "$" plus the department code; onTreeNodeClick gets the code back through
        // common::NodeCode.
        item->setData(0, common::NodeKeyRole, QStringLiteral("$") + node.code);
        item->setData(0, common::NodePictureRole, picture);
        item->setIcon(0, common::DeptTreeIcon(picture));
        for (const DeptNode &child : node.children)
            add(item, child, 2);
    };
    for (const DeptNode &root : roots)
        add(nullptr, root, 1);
    int nodes = 0;
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        ++nodes;
    // A single node has nothing to unfold, so the first root is opened only when the tree holds
    // more.
    if (nodes > 1 && TreeView1->topLevelItemCount() > 0)
        TreeView1->topLevelItem(0)->setExpanded(true);
}

// Puts the node's text into Text5[6], from which onPayeeSave later cuts the department code.
void frm报销单处理::onTreeNodeClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    Text5[6]->setText(item->text(0));
    // Cleared before the lookup, so that an unknown department or a failed query does not leave
    // the previous department's category behind.
    SetTag(Text5[6], QString());
    try {
        if (const auto dept = FindDept(db::main(), common::NodeCode(item)))
            SetTag(Text5[6], dept->category);
    } catch (const std::exception &e) {
        showError(e);
    }
    // The highlight is a background brush, not the tree's selection, so every node is reset before
    // the clicked one is coloured.
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        (*it)->setBackground(0, QBrush());
    item->setBackground(0, QColor(0, 192, 192));
}

// Each item carries the employee number and the bare name in two data roles beside its display
// text, so onClaimantClick need not take the text apart.
void frm报销单处理::报销人列表()
{
    List1->clear();
    for (const Claimant &c : LoadClaimants(db::main(), SessionDeptNo)) {
        auto *item = new QListWidgetItem(c.itemText(), List1);
        item->setData(Qt::UserRole, c.employeeNo);
        item->setData(Qt::UserRole + 1, c.name);
    }
}

void frm报销单处理::onClaimantClick(QListWidgetItem *item)
{
    if (!item)
        return;
    const QString no = item->data(Qt::UserRole).toString();
    Text5[4]->setText(item->data(Qt::UserRole + 1).toString());
    // This tag decides who owns the card: onCardSet stores under it, and under the session's user
    // when it is empty.
    SetTag(Text5[4], no);
    // Emptied before the lookup, so a claimant without a card, or a failed read, does not show the
    // previous claimant's card.
    Text6[0]->clear();
    Text6[1]->clear();
    try {
        if (const auto card = ClaimCard(db::main(), no)) {
            Text6[1]->setText(card->bank);
            // The tags remember the card as read. onCardSet compares the boxes with them and
            // offers to store only when something was changed.
            SetTag(Text6[1], card->bank);
            Text6[0]->setText(card->number);
            SetTag(Text6[0], card->number);
        } else {
            tell(MissingClaimCardNotice(item->text()));
        }
    } catch (const std::exception &e) {
        showError(e);
    }
    List1->hide();
}

// ---- Bank card ---------------------------------------------------------------------------

void frm报销单处理::loadPaymentData()
{
    if (const auto card = FirstBankCard(db::main(), SessionEmployeeNo)) {
        // The user's own first card becomes the baseline that onCardSet compares the boxes with.
        SetTag(Text6[1], card->bank);
        SetTag(Text6[0], card->number);
    }
    MSFlexGrid3->setRows(1);
    MSFlexGrid3->setColWidth(PColId, 0);
    const QList<PayeeAccount> accounts = LoadPayeeAccounts(db::main(), SessionDeptNo);
    for (const PayeeAccount &a : accounts) {
        // Row 0 is the header, so the row count before growing is both the new row's index and its
        // displayed number: with the header alone, the first account gets row 1 and number 1.
        const int r = MSFlexGrid3->Rows();
        MSFlexGrid3->setRows(r + 1);
        MSFlexGrid3->setTextMatrix(r, PColNo, QString::number(r));
        MSFlexGrid3->setTextMatrix(r, PColName, a.payee);
        MSFlexGrid3->setTextMatrix(r, PColBank, a.bank);
        MSFlexGrid3->setTextMatrix(r, PColAccount, a.account);
        MSFlexGrid3->setTextMatrix(r, PColId, QString::number(a.id));
    }
}

void frm报销单处理::onCardSet()
{
    const QString bank = Text6[1]->text();
    const QString number = Text6[0]->text();
    // The sheet text is set whatever happens next; storing the card is a separate, optional step.
    // Answering no still closes the panel, while a refusal or an exception leaves it open for
    // correction.
    Text5[3]->setText(CardSummary(bank, number));
    if (bank != Tag(Text6[1]) || number != Tag(Text6[0])) {
        if (ask(StoreCardQuestion()) == ui::vbYes) {
            // The card belongs to the claimant it was read for: the one chosen
            // from the list, else the user.
            const QString owner = Tag(Text5[4]).isEmpty() ? SessionEmployeeNo : Tag(Text5[4]);
            try {
                if (tell(StoreClaimCard(db::main(), owner, bank, number).refusal))
                    return; // the panel stays open
            } catch (const std::exception &e) {
                showError(e);
                return;
            }
        }
    }
    Picture2->hide();
}

// ---- Payee ---------------------------------------------------------------------------------

void frm报销单处理::onPayeeConfirm()
{
    // Built from the boxes, not from the grid, so a payee typed by hand works without a stored
    // account. onCardSet writes to the same Text5[3], so the later confirmation replaces the
    // earlier one.
    Text5[3]->setText(PayeeSummary(Text8->text(), Text9->text(), Text10->text()));
    Picture5->hide();
    Picture6->hide();
}

// Has to be called again whenever the current cell or its column width changes, since the editor
// does not follow the grid by itself.
void frm报销单处理::placePayeeEditor()
{
    Text12->setGeometry(MSFlexGrid3->cellRectPixels(MSFlexGrid3->Row(), MSFlexGrid3->Col()));
}

void frm报销单处理::onPayeeGridClick()
{
    const int r = MSFlexGrid3->Row();
    if (r < 1)
        return;
    // The number column is not edited; a click there starts at the payee's name instead.
    if (MSFlexGrid3->Col() < PColName)
        MSFlexGrid3->setCol(PColName);
    // An empty id means an unsaved row, so the button offers to cancel it. The caption is also the
    // state: onPayeeNew reads it to decide between adding and cancelling.
    Command12->setText(MSFlexGrid3->TextMatrix(r, PColId).isEmpty() ? QStringLiteral("取消") : QStringLiteral("新增"));
    openPayeeEditor();
}

void frm报销单处理::openPayeeEditor()
{
    // The editor is placed for the current cell first; setText may then fire textChanged, which
    // widens the column and places it once more.
    placePayeeEditor();
    Text12->setText(MSFlexGrid3->Text());
    Text12->selectAll();
    Text12->show();
    Text12->raise();
    Text12->setFocus();
}

// Enter stores the cell and moves from name to bank to account; on the account it saves the whole
// grid. Returns true only when it has used the key, so other keys remain ordinary typing.
bool frm报销单处理::payeeEditorKey(QKeyEvent *e)
{
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    takePayeeCell(MSFlexGrid3, Text12);
    if (MSFlexGrid3->Col() >= PColAccount) {
        onPayeeSave();
    } else {
        MSFlexGrid3->setCol(MSFlexGrid3->Col() + 1);
        openPayeeEditor();
    }
    return true;
}

void frm报销单处理::onPayeeNew()
{
    const int rows = MSFlexGrid3->Rows();
    if (Command12->text() == QStringLiteral("取消")) {
        if (rows > 2) {
            // An unsaved row is added at the end of the grid, so cancelling cuts off the last row.
            MSFlexGrid3->setRows(rows - 1);
            Command12->setText(QStringLiteral("新增"));
        }
        Text12->hide();
        return;
    }
    // Keeps at most one unsaved row at the end: a row is added only if there is none yet or the
    // last one has an id. With 3 rows and an id in row 2, the grid grows to 4 and row 3 is edited;
    // if row 2 has no id, it is used again.
    if (rows == 1 || !MSFlexGrid3->TextMatrix(rows - 1, PColId).isEmpty())
        MSFlexGrid3->setRows(rows + 1);
    const int last = MSFlexGrid3->Rows() - 1;
    MSFlexGrid3->setRow(last);
    MSFlexGrid3->setCol(PColName);
    MSFlexGrid3->scrollToCell(last, PColName);
    // Going through the click handler also switches the button's caption to cancel, because the
    // new row has no id.
    onPayeeGridClick();
}

// Grid row r becomes list index r - 1, and onPayeeSave depends on that to place ids and errors. An
// empty id cell converts to 0, and "*" becomes the row's changed flag.
QList<PayeeAccount> frm报销单处理::payeeRows() const
{
    QList<PayeeAccount> rows;
    for (int r = 1; r < MSFlexGrid3->Rows(); ++r)
        rows.append(PayeeAccount{MSFlexGrid3->TextMatrix(r, PColId).toLongLong(), MSFlexGrid3->TextMatrix(r, PColName),
                                 MSFlexGrid3->TextMatrix(r, PColBank), MSFlexGrid3->TextMatrix(r, PColAccount),
                                 MSFlexGrid3->TextMatrix(r, PColNo) == QLatin1String("*")});
    return rows;
}

void frm报销单处理::onPayeeSave()
{
    // An entry typed without Enter is taken as Enter takes it.
    if (const int r = MSFlexGrid3->Row(); r >= 1 && r < MSFlexGrid3->Rows())
        platform::TakeOpenCellEdit(Text12, Text12->text(), MSFlexGrid3->TextMatrix(r, MSFlexGrid3->Col()), [this] {
            takePayeeCell(MSFlexGrid3, Text12);
            return true;
        });
    const QString dept = Text5[6]->text();
    // The code is the part before the first blank, so "0102 Sales" gives "0102". An empty box
    // gives an empty code.
    const QString deptCode = dept.section(QLatin1Char(' '), 0, 0);
    // An empty grid leaves nothing to save. Without a department the call goes on, so that a
    // refusal can be told and the focus sent to Text5[6].
    if (MSFlexGrid3->Rows() < 2 && !deptCode.isEmpty())
        return;
    PayeeSaveResult r;
    try {
        r = SavePayeeAccounts(db::main(), deptCode, payeeRows());
    } catch (const std::exception &e) {
        showError(e);
        return;
    }
    if (tell(r.refusal)) {
        if (deptCode.isEmpty()) {
            // failedRow counts from 0 over the data rows, so 1 is added for the header: failedRow
            // 2 opens the editor in grid row 3. A negative value names no row, and then only the
            // message is shown.
            Text5[6]->setFocus();
        } else if (r.failedRow >= 0) {
            MSFlexGrid3->setRow(r.failedRow + 1);
            MSFlexGrid3->setCol(r.failedColumn);
            openPayeeEditor();
        }
        return;
    }
    // Ids come back in the order payeeRows sent them. Writing them marks new rows as stored, and
    // putting numbers over "*" clears the change marks, so the next save does not report these
    // rows as changed.
    for (int i = 0; i < r.ids.size() && i + 1 < MSFlexGrid3->Rows(); ++i) {
        MSFlexGrid3->setTextMatrix(i + 1, PColId, QString::number(r.ids[i]));
        MSFlexGrid3->setTextMatrix(i + 1, PColNo, QString::number(i + 1));
    }
    Text12->hide();
}

void frm报销单处理::onPayeeDelete()
{
    const int r = MSFlexGrid3->Row();
    if (MSFlexGrid3->Rows() < 2 || r < 1)
        return;
    if (ask(DeletePayeeQuestion(MSFlexGrid3->TextMatrix(r, PColName))) != ui::vbYes)
        return;
    // An empty id converts to 0: such a row was never stored and is only taken out of the grid.
    // For a stored row the database comes first, so a failed delete leaves the grid unchanged.
    const qint64 id = MSFlexGrid3->TextMatrix(r, PColId).toLongLong();
    try {
        if (id)
            DeletePayeeAccount(db::main(), id);
    } catch (const std::exception &e) {
        showError(e);
        return;
    }
    if (MSFlexGrid3->Rows() == 2)
        MSFlexGrid3->setRows(1);
    else
        MSFlexGrid3->RemoveItem(r);
    for (int i = 1; i < MSFlexGrid3->Rows(); ++i)
        MSFlexGrid3->setTextMatrix(i, PColNo, QString::number(i));
    Text12->hide();
}

void frm报销单处理::onPayeeChoose()
{
    const int r = MSFlexGrid3->Row();
    if (MSFlexGrid3->Rows() < 2 || r < 1)
        return;
    // Fills Picture5's boxes only; the sheet's text does not change until onPayeeConfirm.
    Text8->setText(MSFlexGrid3->TextMatrix(r, PColName));
    Text9->setText(MSFlexGrid3->TextMatrix(r, PColBank));
    Text10->setText(MSFlexGrid3->TextMatrix(r, PColAccount));
    Picture6->hide();
    Text12->hide();
}

// ---- Approval status ---------------------------------------------------------------------

void frm报销单处理::审批情况列表()
{
    QList<ApprovalStepRow> steps;
    try {
        // Read before the grid is touched, so a failed query leaves the steps already on display.
        steps = LoadApprovalSteps(db::main(), m_sheetClaimId);
    } catch (const std::exception &e) {
        showError(e);
        return;
    }
    MSFlexGrid2->setRedraw(false);
    MSFlexGrid2->setRows(1);
    const QFontMetrics fm(MSFlexGrid2->font());
    const int opinionWidth = MSFlexGrid2->ColWidth(3);
    for (const ApprovalStepRow &s : steps) {
        const int r = MSFlexGrid2->Rows();
        MSFlexGrid2->setRows(r + 1);
        MSFlexGrid2->setTextMatrix(r, 0, QString::number(s.number));
        MSFlexGrid2->setTextMatrix(r, 1, s.dept);
        MSFlexGrid2->setTextMatrix(r, 2, s.approver);
        MSFlexGrid2->setTextMatrix(r, 3, s.opinion);
        MSFlexGrid2->setTextMatrix(r, 4, s.date);
        MSFlexGrid2->setTextMatrix(r, 5, s.agree);
        // The row is as high as the opinion's lines, long lines wrapping.
        const QStringList lines = s.opinion.split(QStringLiteral("\r\n"));
        int n = int(lines.size());
        // n starts with one line per "\r\n" part, and each part too wide for the column adds its
        // wrapped lines. At a column width of 3000, a part measuring 7000 adds 7000 / 3000 = 2,
        // making 3 lines in all. A width of 0 adds nothing and is kept out of the division.
        for (const QString &l : lines) {
            const int w = platform::PixelsToTwipsX(fm.horizontalAdvance(l)) + 90;
            if (w > opinionWidth && opinionWidth > 0)
                n += w / opinionWidth;
        }
        const int height = n * platform::PixelsToTwipsY(fm.height());
        // Rows are only made higher, so a short or empty opinion keeps the grid's default height.
        if (height > MSFlexGrid2->RowHeight(r))
            MSFlexGrid2->setRowHeight(r, height);
    }
    MSFlexGrid2->setRedraw(true);
}

} // namespace expenses::gui

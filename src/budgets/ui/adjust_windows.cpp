/*
 * Runs two windows on budget adjustment sheets: one where an approver works through the waiting
 * sheets, the other where approved sheets are looked up, printed and exported. In both, a list is
 * loaded first, its first entry is selected in code, and ShowSheet fills the boxes and grids for
 * the selected entry. The approval window keeps PendingSheets in step with the rows of its list,
 * and each decision reads both again, which ends the life of any pointer taken from selected().
 * The query window keeps just the texts of its list, reads a sheet by the number cut from its
 * text, and hands the sheet's ID to the step grid through a hidden label.
 */
#include "adjust_windows.h"

#include "common/digits.h"
#include "common/frmtoexcel.h"
#include "common/gridprint.h"
#include "common/layout.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "platform/valueboxes.h"
#include "platform/ui.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QVBoxLayout>

using platform::FlexGrid;

namespace budgets::gui {

namespace {

// Shared by the legend and the grid rows of the approval window, so the two cannot drift apart.
const QColor kIncomeRow(221, 230, 255);

// Read only rather than disabled, so the user can still select and copy the value. The parent owns
// the box.
QLineEdit *box(QWidget *parent)
{
    auto *b = new QLineEdit(parent);
    b->setReadOnly(true);
    return b;
}

// Covers the columns that exist at the call, so it has to come after setCols.
void centreHeads(FlexGrid *g)
{
    for (int c = 0; c < g->Cols(); ++c)
        g->setColAlignmentFixed(c, FlexGrid::flexAlignCenterCenter);
}

// A missing amount shows as "0.00", while a stored zero goes through HashDot00 and shows as ".00";
// the two can be told apart in the grid.
QString amountCell(const std::optional<Money> &m) { return m ? HashDot00(*m) : QStringLiteral("0.00"); }

// Gives a row room for an opinion wider than its column.
void fitOpinionRow(FlexGrid *g, int row, int col, const QString &opinion, const QWidget *form)
{
    const int w = textWidthTwips(form, opinion) + 90;
    const int lines = int(opinion.count(QLatin1Char('\n'))) + 1;
    // A hidden column has width 0; the lower bound of 1 keeps the division below from dividing by
    // zero.
    const int colWidth = qMax(1, g->ColWidth(col));
    // Takes the larger of the lines the width calls for and the lines the text already breaks
    // into. A width of 2500 in a column of 1000 gives 2500 / 1000 + 1 = 3; with four typed lines
    // the result is 4. A text just as wide as the column stays at 1.
    const int need = qMax(w > colWidth ? w / colWidth + 1 : 1, lines);
    // The heading row serves as the height of one line. A row that needs one line keeps the height
    // it has; nothing here shrinks a row.
    if (need > 1)
        g->setRowHeight(row, need * g->RowHeight(0));
}

// The size of each worklist entry as the list's own delegate measures it,
// kept by the entry's text. The worklist is read again after every decision,
// mostly with the entries it held, and measuring a text (shaping it) is most
// of what the list does to lay itself out. An entry with anything beyond its
// text (a font, an icon, a check box, a size of its own), a wrapping list, and
// a change of the list's font, style or item options are measured afresh.
class WorklistEntrySizes : public QStyledItemDelegate {
public:
    // The view is the parent and so deletes the delegate. The filter on the view is what lets
    // eventFilter hear of style and font changes.
    explicit WorklistEntrySizes(QAbstractItemView *view) : QStyledItemDelegate(view) { view->installEventFilter(this); }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QVariant text = index.data(Qt::DisplayRole);
        // The cache is keyed by text alone, so an entry whose size depends on anything else must
        // go to the base class. The type test also has to pass before the text is read through a
        // QString pointer further down.
        if (text.typeId() != QMetaType::QString || option.features.testFlag(QStyleOptionViewItem::WrapText)
            || index.data(Qt::SizeHintRole).isValid() || index.data(Qt::FontRole).isValid()
            || index.data(Qt::DecorationRole).isValid() || index.data(Qt::CheckStateRole).isValid())
            return QStyledItemDelegate::sizeHint(option, index);
        const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        // The stored sizes hold for one set of list options. When one of these differs, the whole
        // cache goes and the new set is remembered; keeping old sizes would lay entries out with
        // the measure of another font or style.
        if (style != m_style || option.font != m_font || option.features != m_features
            || option.decorationSize != m_decorationSize || option.decorationPosition != m_decorationPosition) {
            m_sizes.clear();
            m_style = style;
            m_font = option.font;
            m_features = option.features;
            m_decorationSize = option.decorationSize;
            m_decorationPosition = option.decorationPosition;
        }
        // Refers to the string inside the variant without copying it, so `text` must stay alive as
        // long as `key` is used.
        const QString &key = *static_cast<const QString *>(text.constData());
        const auto known = m_sizes.constFind(key);
        if (known != m_sizes.cend())
            return *known;
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Bounds the memory: on reaching 4096 texts the cache is emptied and starts again with the
        // present entry, which avoids tracking which texts are old.
        if (m_sizes.size() >= kKept)
            m_sizes.clear();
        m_sizes.insert(key, size);
        return size;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A style sheet can change the measure under the same style object.
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
            m_sizes.clear();
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    static constexpr qsizetype kKept = 4096;
    // Mutable because sizeHint is const in the base class yet has to fill the cache.
    mutable QHash<QString, QSize> m_sizes;
    // Compared by address only and not dereferenced here, so the delegate does not depend on the
    // lifetime of the style.
    mutable const QStyle *m_style = nullptr;
    mutable QFont m_font;
    mutable QStyleOptionViewItem::ViewItemFeatures m_features;
    mutable QSize m_decorationSize;
    mutable QStyleOptionViewItem::Position m_decorationPosition = QStyleOptionViewItem::Left;
};

// Whether the focus is in `w` (the widget itself or one inside it).
bool holdsFocus(const QWidget *w)
{
    // Null when no widget of the application has the focus, for instance while another program is
    // in front.
    const QWidget *f = QApplication::focusWidget();
    return f && (f == w || w->isAncestorOf(f));
}

} // namespace

// ==== frm预算调整单审批 ================================================================

frm预算调整单审批::frm预算调整单审批(QWidget *parent) : QWidget(parent)
{
    setObjectName(AdjustApprovalScreen);
    setWindowTitle(QStringLiteral("预算调整单审批"));
    applyWindowFont(this);
    resize(1240, 720);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 0);
    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("需要您审批的预算调整"), this));
    List1 = new QListWidget(this);
    List1->setItemDelegate(new WorklistEntrySizes(List1));
    List1->setFixedWidth(230);
    left->addWidget(List1, 1);
    body->addLayout(left);

    auto *right = new QVBoxLayout;
    Frame2 = new QGroupBox(QStringLiteral("预算调整单"), this);
    auto *f2 = new QVBoxLayout(Frame2);
    auto *head = new QGridLayout;
    txtTZD_Number = box(Frame2);
    Label13 = new QLabel(Frame2);
    // A label paints its Window colour only with this switched on; without it the white text would
    // stand on the form's own background.
    Label13->setAutoFillBackground(true);
    QPalette pal = Label13->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Highlight));
    pal.setColor(QPalette::WindowText, Qt::white);
    Label13->setPalette(pal);
    Label13->setMinimumWidth(140);
    Text4 = box(Frame2);
    txtZT = box(Frame2);
    txtTZD_SY = box(Frame2);
    // The sheet's numbers on one row, its kind and date on the next beside
    // its reason: each box as wide as its value within a 1024-wide screen.
    platform::KeepValueWhole(txtZT, platform::WidestDate());
    head->addWidget(new QLabel(QStringLiteral("预算调整单编号"), Frame2), 0, 0);
    head->addWidget(txtTZD_Number, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("预算计划编号"), Frame2), 0, 2);
    head->addWidget(Label13, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("调整类型"), Frame2), 0, 4);
    head->addWidget(Text4, 0, 5);
    head->addWidget(new QLabel(QStringLiteral("提交审批日期"), Frame2), 1, 4);
    head->addWidget(txtZT, 1, 5);
    head->addWidget(new QLabel(QStringLiteral("调整事由"), Frame2), 1, 0);
    head->addWidget(txtTZD_SY, 1, 1, 1, 3);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, 1);
    f2->addLayout(head);
    auto *legend = new QHBoxLayout;
    legend->addWidget(new QLabel(QStringLiteral("调整方案"), Frame2));
    legend->addStretch(1);
    // Uses the same two colours that ShowSheet gives the rows, income first and then expense.
    for (const auto &[text, colour] : {std::pair{QStringLiteral("此颜色的行表示收入项"), kIncomeRow},
                                       std::pair{QStringLiteral("此颜色的行表示支出项"), QColor(Qt::white)}}) {
        auto *l = new QLabel(text, Frame2);
        l->setAutoFillBackground(true);
        QPalette lp = l->palette();
        lp.setColor(QPalette::Window, colour);
        l->setPalette(lp);
        l->setFrameStyle(QFrame::Box);
        legend->addWidget(l);
    }
    f2->addLayout(legend);
    MSFlexGrid1 = new FlexGrid(Frame2);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    // The text after the last bar makes a tenth, untitled column, number 9. It carries the line's
    // ID and is set to width 0 further down.
    MSFlexGrid1->setFormatString(QStringLiteral(" |<科目代码      |<科目名称                |<月  份|>原预算额|>当月累计余额|>调整预算额|"
                                                ">支出增减额|>收入增减额|"));
    MSFlexGrid1->setCols(10);
    MSFlexGrid1->setRows(1);
    f2->addWidget(MSFlexGrid1, 1);
    // The drafter and the two totals on one row, the profit figures on the
    // next, each caption before its box.
    auto *totals = new QGridLayout;
    txtZDR = box(Frame2);
    txtHJ[0] = box(Frame2);
    txtHJ[1] = box(Frame2);
    Text3 = box(Frame2);
    Text2 = box(Frame2);
    for (QLineEdit *figure : {txtHJ[0], txtHJ[1], Text3, Text2})
        platform::KeepValueWhole(figure, platform::WidestAmount());
    platform::KeepValueWhole(txtZDR, QString());
    int at = 0;
    for (const auto &[label, b] : {std::pair{QStringLiteral("制单人"), txtZDR}, std::pair{QStringLiteral("支出增减额合计"), txtHJ[0]},
                                   std::pair{QStringLiteral("收入增减额合计"), txtHJ[1]},
                                   std::pair{QStringLiteral("调整后年度利润"), Text3}, std::pair{QStringLiteral("利润变动额"), Text2}}) {
        // Three pairs of caption and box to a row: entry 2 lands in row 0, columns 4 and 5, and
        // entry 3 starts row 1 in columns 0 and 1.
        totals->addWidget(new QLabel(label, Frame2), at / 3, 2 * (at % 3));
        totals->addWidget(b, at / 3, 2 * (at % 3) + 1);
        ++at;
    }
    for (int c : {1, 3, 5})
        totals->setColumnStretch(c, 1);
    f2->addLayout(totals);
    right->addWidget(Frame2, 3);

    Frame1 = new QGroupBox(QStringLiteral("请您审批"), this);
    auto *f1 = new QHBoxLayout(Frame1);
    auto *opinion = new QVBoxLayout;
    auto *phrases = new QHBoxLayout;
    phrases->addWidget(new QLabel(QStringLiteral("常用审批用语"), Frame1));
    Combo1 = new QComboBox(Frame1);
    phrases->addWidget(Combo1, 1);
    opinion->addLayout(phrases);
    opinion->addWidget(new QLabel(QStringLiteral("您的审批意见"), Frame1));
    Text1 = new QPlainTextEdit(Frame1);
    opinion->addWidget(Text1, 1);
    auto *buttons = new QHBoxLayout;
    Command3 = new QPushButton(QStringLiteral("调阅已审批过的预算调整"), Frame1);
    Command6 = new QPushButton(QStringLiteral("保存审批意见"), Frame1);
    Command1 = new QPushButton(QStringLiteral("同意"), Frame1);
    Command2 = new QPushButton(QStringLiteral("不同意"), Frame1);
    for (QPushButton *b : {Command3, Command6, Command1, Command2})
        buttons->addWidget(b);
    opinion->addLayout(buttons);
    f1->addLayout(opinion, 1);
    auto *steps = new QVBoxLayout;
    steps->addWidget(new QLabel(QStringLiteral("其他审批人审批情况"), Frame1));
    MSFlexGrid2 = new FlexGrid(Frame1);
    MSFlexGrid2->setObjectName(QStringLiteral("MSFlexGrid2"));
    steps->addWidget(MSFlexGrid2, 1);
    f1->addLayout(steps, 2);
    right->addWidget(Frame1, 2);
    body->addLayout(right, 1);

    StatusBar1 = makeStatusBar(this, false);
    outer->addWidget(StatusBar1);

    // Loading.
    CenterFormInMdi(this);
    centreHeads(MSFlexGrid1);
    MSFlexGrid1->setColWidth(9, 0);
    // The posts whose sheets are decided here and the sheets waiting, or
    // nothing: a screen that could not read them says why once and closes.
    ui::LoadWindow(this, [this] {
        // One server time serves both the status clock and the choice of posts, so the screen
        // shows the moment its posts were worked out for.
        const QDateTime server = common::ServerDateTime(db::main());
        readStatusClock(StatusBar1, server);
        // Must come before the worklist is read, which asks for the sheets of these posts.
        ApproverPosts = AdjustmentApproverPosts(db::main(), SessionPostNo, server);
        SetSheetFieldsMode(2);
        // The throwing version is called on purpose: LoadPendingSheets would catch the error
        // itself, and LoadWindow would take the load as a success.
        读取待审批调整单();
        // Showing the first sheet laid the step grid out; without one it is
        // laid out empty here.
        if (!m_stepGridLaidOut)
            layoutStepGrid();
    }, [](const std::exception &e) { showNumbered(e); });
    Combo1->clear();
    // Phrases are a convenience, so their failure is swallowed apart from the main load and leaves
    // the window open. After a failed load they are not read at all.
    if (!ui::LoadFailed(this))
        try {
            for (const QString &p : ApprovalPhrases(db::main(), SessionEmployeeNo))
                Combo1->addItem(p);
        } catch (const std::exception &) {
            // Without a phrase table the list stays empty.
        }
    // Starts with no phrase chosen, though adding items to an empty combo box selects the first
    // one.
    Combo1->setCurrentIndex(-1);
    statusPanel(StatusBar1, 2)->setText(QLatin1Char(' ') + SessionDeptName);
    statusPanel(StatusBar1, 4)->setText(QLatin1Char(' ') + SessionPostName);

    // itemClicked comes from the mouse, not from setCurrentRow, so code that selects a row has to
    // call ShowSheet itself.
    QObject::connect(List1, &QListWidget::itemClicked, this, [this] { ShowSheet(); });
    // `activated` fires when the user picks an entry, also the same one again, so each pick adds
    // the phrase to the end of what is already written.
    QObject::connect(Combo1, &QComboBox::activated, this, [this](int) {
        Text1->setPlainText(Text1->toPlainText() + Combo1->currentText());
    });
    QObject::connect(Command3, &QPushButton::clicked, this, [] { platform::ShowRegisteredWindow(AdjustQueryScreen, {}); });
    QObject::connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    QObject::connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    QObject::connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
}

// Lays out seven columns, the last two hidden, with just the heading row left. ShowSheet calls it
// for each sheet because FillApproverOpinions may have turned the same grid into one of four
// columns.
void frm预算调整单审批::layoutStepGrid()
{
    MSFlexGrid2->Clear();
    MSFlexGrid2->setFormatString(QStringLiteral("<序 |<审批人 |<日期                |<审批意见                                        |审批结果||"));
    MSFlexGrid2->setCols(7);
    MSFlexGrid2->setRows(1);
    centreHeads(MSFlexGrid2);
    MSFlexGrid2->setColWidth(5, 0);
    MSFlexGrid2->setColWidth(6, 0);
    // Stays false when reading the first sheet's lines fails, since ShowSheet then leaves before
    // this call; the constructor tests it and lays the grid out itself.
    m_stepGridLaidOut = true;
}

// The result points into PendingSheets and dies when the worklist is read again. A row that is
// current but not selected counts as no choice, so a decision needs a visibly marked sheet.
const PendingSheet *frm预算调整单审批::selected() const
{
    const int row = List1->currentRow();
    if (row < 0 || row >= PendingSheets.size() || !List1->currentItem() || !List1->currentItem()->isSelected())
        return nullptr;
    return &PendingSheets[row];
}

// For reloads after the window is open: a failure is shown and the window stays, with the list
// empty.
void frm预算调整单审批::LoadPendingSheets()
{
    try {
        读取待审批调整单();
    } catch (const std::exception &e) {
        showNumbered(e);
    }
}

void frm预算调整单审批::读取待审批调整单()
{
    // Both the list and the records are emptied before the read, so if it throws they are still in
    // step and no old sheet can be decided.
    List1->clear();
    PendingSheets.clear();
    // The qualification is needed: inside the class the plain name means the member function,
    // which would call back into this one.
    PendingSheets = budgets::LoadPendingSheets(db::main(), ApproverPosts);
    // Each entry gets its sheet ID before it joins the list.
    for (const PendingSheet &p : PendingSheets) {
        auto *item = new QListWidgetItem(p.itemText());
        item->setData(Qt::UserRole, p.sheetId);
        List1->addItem(item);
    }
    // An empty list does not reach ShowSheet, so the decision buttons keep the state they had;
    // after the last decision that is disabled.
    if (List1->count() > 0) {
        List1->setCurrentRow(0);
        ShowSheet();
    }
}

// Mode 1 empties the boxes and mode 2 locks them against typing; other values do nothing.
void frm预算调整单审批::SetSheetFieldsMode(int mode)
{
    if (mode != 1 && mode != 2)
        return;
    for (QLineEdit *b : {txtTZD_Number, txtTZD_SY, txtHJ[0], txtHJ[1], txtZT, txtZDR}) {
        if (mode == 1)
            b->clear();
        else
            b->setReadOnly(true);
    }
}

QString frm预算调整单审批::GetHolderNameByPost(const QString &deptCode, const QString &postCode)
{
    return HolderNameByPost(db::main(), deptCode, postCode);
}

// clear() also drops the undo history. The history is tested as well as the text, because an
// emptied box could otherwise bring back the opinion typed for the previous sheet through undo.
void frm预算调整单审批::clearOpinion()
{
    const QTextDocument *doc = Text1->document();
    if (!doc->isEmpty() || doc->isUndoAvailable() || doc->isRedoAvailable())
        Text1->clear();
}

// Used when no sheet is left after a decision. One row remains in the grid because the heading is
// row 0.
void frm预算调整单审批::ClearSheetDisplay()
{
    SetSheetFieldsMode(1);
    Text1->clear();
    MSFlexGrid1->setRows(1);
}

void frm预算调整单审批::ShowSheet()
{
    // Drops the previous sheet's steps first, so they do not stay beside a new sheet when a later
    // read fails or nothing is selected.
    MSFlexGrid2->setRows(1);
    // The decision buttons serve a selected sheet only.
    const PendingSheet *s = selected();
    Command1->setEnabled(s != nullptr);
    Command2->setEnabled(s != nullptr);
    if (!s) {
        ui::MsgBox(QStringLiteral("没有可以审批的调整审批表!"), ui::vbInformation);
        return;
    }
    // Every box of the sheet is written below; the opinion box is emptied
    // (an untouched one is empty already).
    clearOpinion();
    // These values came with the worklist, so the boxes need no read of their own and are filled
    // even if the grids fail below.
    Label13->setText(s->planNo);
    Text4->setText(s->type);
    txtTZD_Number->setText(s->sheetNo);
    txtTZD_SY->setText(s->reason);
    txtZDR->setText(s->writer);
    txtZT->setText(s->submitted);
    txtHJ[0]->setText(s->spend.format(2));
    txtHJ[1]->setText(s->income.format(2));
    Text3->setText(s->profit.format(2));
    Text2->setText(s->profitChange.format(2));

    // A grid on screen that holds the focus is hidden while it fills, which
    // passes the focus on; a grid whose read fails is left hidden (until a
    // sheet is shown in full). Hiding and showing the others would only lay
    // the window out again: nothing is drawn while they fill.
    const bool shown = isVisible();
    // Names the grid being filled at the moment; the handler at the end uses it to hide the
    // half-filled one.
    FlexGrid *filling = nullptr;
    auto beginFill = [&](FlexGrid *g) {
        filling = g;
        if (shown && holdsFocus(g))
            g->hide();
    };
    auto endFill = [&](FlexGrid *g) {
        filling = nullptr;
        // Also brings back a grid that a failed read for an earlier sheet left hidden.
        if (shown && g->isHidden())
            g->show();
    };
    try {
        beginFill(MSFlexGrid1);
        MSFlexGrid1->setRows(1);
        const QList<AdjustLine> lines = SheetLines(db::main(), s->sheetNo);
        // Takes its width from the grid, so the grid must have its columns before the row buffer
        // is made. The same holds for the step rows, which is why layoutStepGrid comes first.
        platform::FlexGridRows rows(MSFlexGrid1->Cols());
        rows.reserve(int(lines.size()));
        for (const AdjustLine &l : lines) {
            rows.addRow(l.expense ? 1 : 0);
            rows.setText(1, l.account);
            rows.setText(2, l.accountName);
            rows.setText(3, l.month);
            rows.setText(4, amountCell(l.original));
            rows.setText(5, amountCell(l.balance));
            rows.setText(6, amountCell(l.proposed));
            rows.setText(7, amountCell(l.spendChange));
            rows.setText(8, amountCell(l.incomeChange));
            rows.setText(9, QString::number(l.id));
        }
        // The rows go in at once and are coloured afterwards, as colours are set on cells that
        // must exist by then. Grid row r belongs to lines[r - 1] because row 0 is the heading.
        MSFlexGrid1->Fill(rows);
        // Income lines on their colour, expense lines on white.
        for (int r = 1; r <= lines.size(); ++r)
            for (int c = 1; c <= 8; ++c)
                MSFlexGrid1->setCellBackColor(r, c, lines[r - 1].expense ? QColor(Qt::white) : kIncomeRow);
        for (int c = 1; c <= 8; ++c)
            widenColumnToRows(MSFlexGrid1, c, this);
        endFill(MSFlexGrid1);

        layoutStepGrid();
        beginFill(MSFlexGrid2);
        const QList<AdjustStep> steps = SheetSteps(db::main(), s->sheetId);
        platform::FlexGridRows stepRows(MSFlexGrid2->Cols());
        // One string is reused for the dates of all steps. The helper appends, so without the
        // reset to length 0 the second step would show the first step's date as well.
        QString decided;
        int n = 0;
        for (const AdjustStep &step : steps) {
            stepRows.addRow();
            // The visible number counts the steps as read, 1, 2, 3. The stored step number goes to
            // hidden column 6 and stays blank where there is none.
            stepRows.setText(0, QString::number(++n));
            stepRows.setText(1, step.name);
            decided.resize(0);
            common::AppendIsoDateTime(decided, step.decidedAt);
            stepRows.setText(2, decided);
            stepRows.setText(3, step.opinion);
            stepRows.setText(4, step.resultText());
            stepRows.setText(6, step.stepNo ? QString::number(*step.stepNo) : QString());
        }
        MSFlexGrid2->Fill(stepRows);
        for (int c = 0; c <= 2; ++c)
            widenColumnToRows(MSFlexGrid2, c, this);
        // The opinion column is left out of the widening above, so a long opinion gets a taller
        // row instead of pushing the grid wider.
        for (int r = 1; r <= steps.size(); ++r)
            fitOpinionRow(MSFlexGrid2, r, 3, steps[r - 1].opinion, this);
        // The last step is the current row.
        if (!steps.isEmpty())
            MSFlexGrid2->setRow(int(steps.size()));
        endFill(MSFlexGrid2);
    } catch (const std::exception &e) {
        // During construction the window is not yet shown, so the grid is left as it is and just
        // the message appears.
        if (shown && filling)
            filling->hide();
        showNumbered(e);
    }
}

// Shows the steps again after an opinion was saved, in a four-column layout without dates and
// results. The name is looked up for each step's department and post rather than taken from the
// step. The next ShowSheet restores the wider layout.
void frm预算调整单审批::FillApproverOpinions()
{
    const PendingSheet *s = selected();
    if (!s)
        return;
    try {
        MSFlexGrid2->Clear();
        MSFlexGrid2->setFormatString(QStringLiteral("<序|<审批人|<审批意见                            |"));
        MSFlexGrid2->setCols(4);
        MSFlexGrid2->setRows(1);
        int n = 0;
        for (const AdjustStep &step : SheetSteps(db::main(), s->sheetId)) {
            const int r = MSFlexGrid2->Rows();
            MSFlexGrid2->setRows(r + 1);
            MSFlexGrid2->setTextMatrix(r, 0, QString::number(++n));
            MSFlexGrid2->setTextMatrix(r, 1, GetHolderNameByPost(step.deptCode, step.postCode));
            MSFlexGrid2->setTextMatrix(r, 2, step.opinion);
            MSFlexGrid2->setTextMatrix(r, 3, QString::number(step.id));
        }
        AutoFitGridColumns(MSFlexGrid2, this);
        // Hidden after the fit, so that fitting the columns cannot give the ID column a width
        // again.
        MSFlexGrid2->setColWidth(3, 0);
    } catch (const std::exception &e) {
        showNumbered(e);
    }
}

// Common path of both decision buttons: check, confirm, lock the buttons, take the server's time,
// write, then reload the worklist. The server's time is used so that the stored moment does not
// depend on the clock of this computer.
void frm预算调整单审批::decide(bool agree)
{
    const db::SaveAction saving;
    const PendingSheet *s = selected();
    if (!s) {
        ui::MsgBox(QStringLiteral("请选择预算调整审批单!"), ui::vbInformation);
        return;
    }
    // A refusal needs a reason; an approval may be left blank and gets a default text below.
    if (!agree && Text1->toPlainText().trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("您的审批意见不能为空!"), ui::vbInformation);
        return;
    }
    if (ui::MsgBox(agree ? QStringLiteral("确定要通过审批吗?") : QStringLiteral("确定要不通过审批吗?"), ui::vbYesNo,
                   QStringLiteral("提示框"))
        != ui::vbYes)
        return;
    // Filled in after the confirmation, so answering no leaves the box as the user had it. The
    // text written to the database is then read from the box.
    if (agree && Text1->toPlainText().trimmed().isEmpty())
        Text1->setPlainText(QStringLiteral("同意"));
    // Locked before the first server call, so a second click cannot send the same decision again.
    // They come back through `undecided` on failure, or through ShowSheet when the next sheet is
    // shown.
    Command1->setEnabled(false);
    Command2->setEnabled(false);
    // A decision that wrote nothing can be made again.
    const auto undecided = [this] {
        Command1->setEnabled(true);
        Command2->setEnabled(true);
    };
    const QDateTime now = GetServerDateTime();
    if (!now.isValid()) {
        undecided();
        return;
    }
    // Copied out while the record is alive; `s` must not be used after LoadPendingSheets below,
    // which empties the list it points into.
    const qint64 stepId = s->stepId;
    try {
        const AdjustActionResult r = DecideAdjustment(db::main(), stepId, Approver::fromSession(), agree, Text1->toPlainText(), now);
        // A decision that was not carried out comes back as a result with a message, not as an
        // exception, and the worklist is read again all the same.
        if (!r.done)
            ui::MsgBox(r.message, ui::vbInformation);
    } catch (const std::exception &e) {
        showNumbered(e);
        undecided();
        return;
    }
    LoadPendingSheets();
    // Zero rows can mean that the last sheet was decided or that the reload failed; in both cases
    // the old sheet must not stay on screen.
    if (List1->count() == 0) {
        MSFlexGrid2->setRows(1);
        ClearSheetDisplay();
    }
    ui::MsgBox(QStringLiteral("审批结束!"), ui::vbInformation);
}

void frm预算调整单审批::Command1_Click() { decide(true); }
void frm预算调整单审批::Command2_Click() { decide(false); }

// Stores the opinion and leaves the step undecided. The worklist is not read again, so the same
// sheet stays selected and can be decided next.
void frm预算调整单审批::Command6_Click()
{
    const db::SaveAction saving;
    if (List1->count() == 0) {
        ui::MsgBox(QStringLiteral("没有可以审批的调整单!"), ui::vbInformation);
        return;
    }
    if (Text1->toPlainText().trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("您的审批意见不能为空!"), ui::vbInformation);
        return;
    }
    const PendingSheet *s = selected();
    if (!s) {
        ui::MsgBox(QStringLiteral("请选择预算调整审批单!"), ui::vbInformation);
        return;
    }
    const QDateTime now = GetServerDateTime();
    if (!now.isValid())
        return;
    try {
        // False means the step has been decided in the meantime; the opinion then stays in the box
        // and the grid is not refreshed.
        if (!SaveAdjustmentOpinion(db::main(), s->stepId, Text1->toPlainText(), now)) {
            ui::MsgBox(AdjustStepDecidedText, ui::vbInformation);
            return;
        }
    } catch (const std::exception &e) {
        showNumbered(e);
        return;
    }
    FillApproverOpinions();
    ui::MsgBox(QStringLiteral("审批意见已保存!"), ui::vbInformation);
}

// ==== TextList ==========================================================================

// The texts of a TextList, one row each, read only for the rows asked for.
class PackedTextModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The reset tells the view that its indexes are void, which also clears the selection, so a
    // row has to be selected after the texts are set and not before.
    void setTexts(PackedTexts texts)
    {
        beginResetModel();
        m_texts = std::move(texts);
        endResetModel();
    }
    const PackedTexts &texts() const { return m_texts; }

    // The list is flat: a valid parent is one of its rows, and a row has no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_texts.size(); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Texts are produced when the view asks for a row; other roles such as font or icon get an
        // empty value, which leaves the view's defaults.
        if (!index.isValid() || index.row() >= m_texts.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return m_texts.at(index.row());
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
    }

private:
    PackedTexts m_texts;
};

// The model is a child of the list and is deleted with it.
TextList::TextList(QWidget *parent) : QListView(parent), m_model(new PackedTextModel(this))
{
    setModel(m_model);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
}

void TextList::setTexts(PackedTexts texts) { m_model->setTexts(std::move(texts)); }

int TextList::count() const { return m_model->texts().size(); }

// A row out of range, such as the -1 of an empty selection, gives an empty text instead of reading
// past the end.
QString TextList::text(int row) const { return row >= 0 && row < count() ? m_model->texts().at(row) : QString(); }

// Gives -1 when nothing is current, because an invalid index has row -1.
int TextList::currentRow() const { return currentIndex().row(); }

// Makes the row both current and selected, replacing an earlier selection. It does not emit
// clicked, so the caller shows the sheet itself.
void TextList::setCurrentRow(int row)
{
    selectionModel()->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

// ==== frm预算调整单查询 ================================================================

frm预算调整单查询::frm预算调整单查询(QWidget *parent) : QWidget(parent)
{
    setObjectName(AdjustQueryScreen);
    setWindowTitle(QStringLiteral("预算调整单查询"));
    applyWindowFont(this);
    resize(1200, 700);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 0);
    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("已经审批的预算调整单"), this));
    List1 = new TextList(this);
    // Thousands of one-line items: laid out without measuring each.
    List1->setUniformItemSizes(true);
    List1->setFixedWidth(230);
    left->addWidget(List1, 1);
    body->addLayout(left);

    auto *right = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("预算调整单信息"), this);
    QFont tf = Label1->font();
    tf.setBold(true);
    Label1->setFont(tf);
    labID = new QLabel(this);
    // Serves as storage, not display: it holds the ID of the sheet on screen as text, and empty
    // means that no sheet was found.
    labID->hide();
    Command1 = new QPushButton(QStringLiteral("输出至Excel"), this);
    Command2 = new QPushButton(QStringLiteral("打印"), this);
    top->addWidget(Label1, 1);
    top->addWidget(Command1);
    top->addWidget(Command2);
    right->addLayout(top);

    auto *form = new QGridLayout;
    cobYS_Number = box(this);
    txtTZD_Number = box(this);
    cobYS_LX = box(this);
    txtTZD_SY = box(this);
    cobTZ_KM = box(this);
    cobTZ_YF = box(this);
    txtTZD_BZ = box(this);
    txtHJ = box(this);
    txtZDR = box(this);
    txtZT = box(this);
    platform::KeepValueWhole(txtHJ, platform::WidestAmount());
    // The stored sheet's numbers, kinds, writer and state whole.
    for (QLineEdit *stored : {cobYS_Number, txtTZD_Number, cobYS_LX, cobTZ_KM, cobTZ_YF, txtZDR, txtZT})
        platform::KeepValueWhole(stored, QString());
    const QList<std::pair<QString, QLineEdit *>> fields{
        {QStringLiteral("预算计划编号"), cobYS_Number}, {QStringLiteral("预算调整单编号"), txtTZD_Number},
        {QStringLiteral("预算调整类型"), cobYS_LX},     {QStringLiteral("拟调整科目"), cobTZ_KM},
        {QStringLiteral("调整月份"), cobTZ_YF},         {QStringLiteral("制单人"), txtZDR},
        {QStringLiteral("状态"), txtZT},                {QStringLiteral("增减额合计"), txtHJ}};
    // Four pairs to a row: entry 5, 制单人, goes to row 1, columns 2 and 3. The eight entries fill
    // rows 0 and 1 exactly; a ninth would land on the reason, which is fixed in row 2.
    for (int i = 0; i < fields.size(); ++i) {
        form->addWidget(new QLabel(fields[i].first, this), i / 4, (i % 4) * 2);
        form->addWidget(fields[i].second, i / 4, (i % 4) * 2 + 1);
    }
    form->addWidget(new QLabel(QStringLiteral("调整事由"), this), 2, 0);
    form->addWidget(txtTZD_SY, 2, 1, 1, 7);
    form->addWidget(new QLabel(QStringLiteral("备    注"), this), 3, 0);
    form->addWidget(txtTZD_BZ, 3, 1, 1, 7);
    right->addLayout(form);
    right->addWidget(new QLabel(QStringLiteral("调整清单"), this));
    MSFlexGrid1 = new FlexGrid(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setRows(1);
    right->addWidget(MSFlexGrid1, 2);
    auto *frame = new QGroupBox(QStringLiteral("已审批过的预算调整流转情况"), this);
    auto *fl = new QVBoxLayout(frame);
    MSFlexGrid2 = new FlexGrid(frame);
    MSFlexGrid2->setObjectName(QStringLiteral("MSFlexGrid2"));
    MSFlexGrid2->setRows(1);
    fl->addWidget(MSFlexGrid2);
    right->addWidget(frame, 1);
    body->addLayout(right, 1);

    StatusBar1 = makeStatusBar(this, false);
    outer->addWidget(StatusBar1);

    CenterFormInMdi(this);
    // Comes after all the widgets and the status bar are made, because it writes to the clock and,
    // with a sheet to show, fills the boxes and both grids.
    LoadSheetList();
    SetSheetFieldsMode(2);
    statusPanel(StatusBar1, 2)->setText(QLatin1Char(' ') + SessionDeptName);
    statusPanel(StatusBar1, 4)->setText(QLatin1Char(' ') + SessionPostName);

    QObject::connect(List1, &QListView::clicked, this, [this] { ShowSheet(); });
    QObject::connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    QObject::connect(Command2, &QPushButton::clicked, this, [this] {
        // Reads caption and number from the widgets at the moment of the click, so the printout is
        // headed by what the window then shows.
        common::PrintGrid(*MSFlexGrid1, 1, Label1->text(), txtTZD_Number->text(), false, 1);
    });
}

// The boxes that SetSheetFieldsMode clears and locks. A box missing from this list would keep the
// previous sheet's value when the next one is not found.
QList<QLineEdit *> frm预算调整单查询::boxes() const
{
    return {cobYS_Number, txtTZD_Number, cobYS_LX, cobTZ_KM, cobTZ_YF, txtTZD_SY, txtTZD_BZ, txtZDR, txtZT, txtHJ};
}

void frm预算调整单查询::LoadSheetList()
{
    List1->clear();
    // The sheets or nothing: a window that could not read them says why
    // once and closes.
    if (!ui::LoadWindow(this, [this] {
            readStatusClock(StatusBar1);
            // The texts go into the list's model in one piece.
            List1->setTexts(ApprovedSheetTexts(db::main()));
        }, [](const std::exception &e) { showNumbered(e); }))
        return;
    // Reached after a successful load only; an empty list is left without a message here, while
    // ShowSheet would show one.
    if (List1->count() > 0) {
        List1->setCurrentRow(0);
        ShowSheet();
    }
}

void frm预算调整单查询::ShowSheet()
{
    if (List1->count() == 0 || List1->currentRow() < 0) {
        ui::MsgBox(QStringLiteral("没有可以查询的信息!"), ui::vbInformation);
        return;
    }
    // Cleared before the read, so if the sheet is missing or the read fails, the step grid below
    // does not show the steps of the sheet before.
    labID->clear();
    SetSheetFieldsMode(1);
    // The list keeps texts and no keys, so the number is cut from the text: "T5(X)" is looked up
    // as "T5".
    const QString sheetNo = PlanNoOfItem(List1->text(List1->currentRow()));
    try {
        // Without a match the boxes stay empty and so does labID, but the lines are still asked
        // for by number.
        if (const auto h = SheetByNo(db::main(), sheetNo)) {
            // Stored before the department lookups below, which read the database and may throw;
            // the steps can then still be shown.
            labID->setText(QString::number(h->id));
            cobYS_Number->setText(h->planNo);
            cobYS_LX->setText(h->type);
            cobTZ_KM->setText(h->account);
            cobTZ_YF->setText(h->month);
            txtTZD_Number->setText(h->sheetNo);
            txtTZD_SY->setText(h->reason);
            txtZDR->setText(h->writer);
            txtZT->setText(h->state + QStringLiteral(" (") + GetLastStepDeptName(h->id) + QLatin1Char(')'));
            txtTZD_BZ->setText(h->remark);
            Label1->setText(GetDeptName(h->deptCode) + QStringLiteral(" 预算调整单信息"));
        }
        MSFlexGrid1->clear();
        MSFlexGrid1->setFormatString(QStringLiteral("<序|<科目代码|<科目名称|<月  份|>原预算额|>当月累计余额|>调整预算额|>增减额|"));
        MSFlexGrid1->setCols(9);
        MSFlexGrid1->setRows(1);
        const QList<QueryLine> lines = SheetQueryLines(db::main(), sheetNo);
        platform::FlexGridRows rows(MSFlexGrid1->Cols());
        rows.reserve(int(lines.size()));
        Money total;
        int n = 0;
        for (const QueryLine &l : lines) {
            rows.addRow();
            rows.setText(0, QString::number(++n));
            rows.setText(1, l.account);
            rows.setText(2, l.accountName);
            rows.setText(3, l.month);
            rows.setText(4, l.original);
            rows.setText(5, l.balance);
            rows.setText(6, l.proposed);
            // A line without a change leaves its cell blank and adds nothing: changes of 100, none
            // and -30 give a total of 70.
            if (l.change) {
                rows.setText(7, PlainNumber(*l.change));
                total += *l.change;
            }
            rows.setText(8, l.sheetNo);
        }
        MSFlexGrid1->Fill(rows);
        txtHJ->setText(PlainNumber(total));
        AutoFitGridColumns(MSFlexGrid1, this);
        // These widths follow the fit so that they have the last word: the sheet number in column
        // 8 is hidden, and code and name get a fixed width whatever their texts need.
        MSFlexGrid1->setColWidth(8, 0);
        MSFlexGrid1->setColWidth(1, 1200);
        MSFlexGrid1->setColWidth(2, 1200);
    } catch (const std::exception &e) {
        showNumbered(e);
    }
    // Stands outside the try block, so the steps are brought up to date even when the lines could
    // not be read.
    FillApproverOpinions();
}

void frm预算调整单查询::SetSheetFieldsMode(int mode)
{
    if (mode != 1 && mode != 2)
        return;
    for (QLineEdit *b : boxes()) {
        if (mode == 1)
            b->clear();
        else
            b->setReadOnly(true);
    }
}

QString frm预算调整单查询::GetDeptName(const QString &deptNo) { return DeptName(db::main(), deptNo); }

QString frm预算调整单查询::GetLastStepDeptName(qint64 sheetId) { return LastStepDeptName(db::main(), sheetId); }

void frm预算调整单查询::FillApproverOpinions()
{
    // The grid is emptied and headed before the ID is tested, so a sheet that was not found shows
    // headings and no steps.
    MSFlexGrid2->Clear();
    MSFlexGrid2->setFormatString(QStringLiteral("<序|<审批人|<审批意见                            |"));
    MSFlexGrid2->setCols(4);
    MSFlexGrid2->setRows(1);
    if (labID->text().isEmpty())
        return;
    try {
        // The ID comes back from the label's text, where ShowSheet wrote it as a number; ShowSheet
        // therefore has to run first.
        const QList<AdjustStep> steps = SheetSteps(db::main(), labID->text().toLongLong());
        platform::FlexGridRows rows(MSFlexGrid2->Cols());
        rows.reserve(int(steps.size()));
        int n = 0;
        for (const AdjustStep &step : steps) {
            rows.addRow();
            rows.setText(0, QString::number(++n));
            rows.setText(1, step.name);
            rows.setText(2, step.opinion);
            rows.setText(3, QString::number(step.id));
        }
        MSFlexGrid2->Fill(rows);
        // A long opinion's row grows by the column's width as its heading
        // sets it, before the columns are fitted to their texts.
        for (int r = 1; r <= steps.size(); ++r)
            fitOpinionRow(MSFlexGrid2, r, 2, steps[r - 1].opinion, this);
        AutoFitGridColumns(MSFlexGrid2, this);
        MSFlexGrid2->setColWidth(3, 0);
    } catch (const std::exception &e) {
        showNumbered(e);
    }
}

void frm预算调整单查询::Command1_Click()
{
    // Exports the grid as it stands with two lines of text built from the boxes, so the result
    // matches the sheet last shown and nothing is read again here.
    frmToExcel::Show(*MSFlexGrid1,
                     QStringLiteral("调整类型：") + cobYS_LX->text() + QStringLiteral(" 调整科目：") + cobTZ_KM->text()
                         + QStringLiteral(" 调整月份：") + cobTZ_YF->text(),
                     QStringLiteral("制单人：") + txtZDR->text() + QStringLiteral(" 状态：") + txtZT->text()
                         + QStringLiteral(" 事由：") + txtTZD_SY->text());
}

} // namespace budgets::gui

/*
 * Builds and runs the window in which appraisal results are looked through, corrected and
 * published. Control passes down a chain: a scheme loads its rounds and picks the last, a round
 * fills the sheet list, and a sheet fills the item grid, whose cells then feed the total and the
 * editor. SheetPublished, SheetStartDates and SheetEndDates follow the row order of List1, and
 * Combo2_Click refills them together with it. SelectingAll is raised while code changes ticks, so
 * that the list's signals do not reload the grid. Three floating panels show details for the
 * current round, sheet or item.
 */
#include "result_viewer.h"

#include "common/lookups.h"
#include "common/session.h"
#include "platform/elidedlabel.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/twips.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace evaluation::results::gui {

namespace {

// Laid by 状态 over the cells of an item whose needsAttention() holds.
const QColor Attention(255, 230, 160);

// Removes CR LF pairs and puts nothing in their place, so "A\r\nB" becomes "AB"; a lone line feed
// stays.
QString OneLine(QString s) { return s.remove(QStringLiteral("\r\n")); }

QString itemGridFormat()
{
    // The fields stand in the order of ViewerColumn: nine visible headings, then four empty ones
    // for VcNumber to VcId, which the constructor narrows to width 0. A column added to the enum
    // needs its field here at the same position.
    return QStringLiteral("序  |<项目名称            |<数据类型  |<考核标准                              |<考评数据  |<权重  |"
                          "<考评分值  |^状态        |^查看说明  ||||");
}

platform::FlexGrid *panelGrid(QWidget *panel, const QString &format, int fixedCols)
{
    auto *g = new platform::FlexGrid(panel);
    // The column count comes from the format: three bars separate four fields, so "a|b|c|d" gives
    // 4.
    g->setCols(format.count(QLatin1Char('|')) + 1);
    g->setFormatString(format);
    // Row 0 holds the headings; the fill methods append their data from row 1.
    g->setRows(1);
    g->setFixedCols(fixedCols);
    g->setSelectionModeFlex(platform::FlexGrid::flexSelectionByRow);
    for (int c = 0; c < g->Cols(); ++c)
        g->setColAlignmentFixed(c, platform::FlexGrid::flexAlignCenterCenter);
    return g;
}

// A panel: a title bar, its grid and its close button.
QWidget *makePanel(QWidget *parent, const QString &title, bool highlightTitle, platform::FlexGrid *&grid,
                   const QString &format, int fixedCols, QPushButton *&close, const QString &closeText)
{
    auto *panel = new QWidget(parent);
    // Painted by its style sheet, so nothing of the window behind shows through.
    panel->setAttribute(Qt::WA_StyledBackground);
    // The #panel selector keeps the border on the panel itself. A plain QWidget rule would also
    // reach the label, grid and button inside. The object name set next has to match it.
    panel->setStyleSheet(QStringLiteral("QWidget#panel { border: 1px solid gray; background: palette(window); }"));
    panel->setObjectName(QStringLiteral("panel"));
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(4, 4, 4, 4);
    auto *caption = new QLabel(title, panel);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    caption->setAutoFillBackground(true);
    caption->setStyleSheet(highlightTitle ? QStringLiteral("background: palette(highlight); color: white; padding: 2px;")
                                          : QStringLiteral("color: blue; padding: 2px;"));
    v->addWidget(caption);
    // The grid, like the close button below, goes back to the caller through a reference to its
    // pointer. The panel is the Qt parent of both and deletes them with itself.
    grid = panelGrid(panel, format, fixedCols);
    v->addWidget(grid, 1);
    close = new QPushButton(closeText, panel);
    auto *h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(close);
    v->addLayout(h);
    panel->hide();
    return panel;
}

} // namespace

// Works in a fixed order: the laid-out widgets first, then the first reads from the database, then
// the floating panels, and the signal connections last, when the widgets they name exist.
frm考评结果察看::frm考评结果察看(QWidget *parent) : ResultWindow(parent)
{
    setObjectName(ViewerScreen);
    setWindowTitle(QStringLiteral("考评结果察看"));
    setFont(QFont(QStringLiteral("微软雅黑"), 9));
    resize(1000, 640);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 0);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("选择考评体系"), this));
    Combo1 = new QComboBox(this);
    Combo1->setMinimumWidth(platform::TwipsToPixelsX(3300));
    top->addWidget(Combo1);
    top->addWidget(new QLabel(QStringLiteral("选择考评日期"), this));
    Combo2 = new QComboBox(this);
    Combo2->setMinimumWidth(platform::TwipsToPixelsX(3300));
    // A round's entry (its dates and name) shows whole.
    Combo2->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    top->addWidget(Combo2);
    Command7 = new QPushButton(QStringLiteral("考评意见浏览"), this);
    Command5 = new QPushButton(QStringLiteral("未打分部门查询"), this);
    // Both queries stay off until Combo1_Click has loaded a scheme.
    Command7->setEnabled(false);
    Command5->setEnabled(false);
    top->addWidget(Command7);
    top->addWidget(Command5);
    top->addStretch();
    outer->addLayout(top);

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("选择考评对象"), this));
    List1 = new QListWidget(this);
    List1->setFixedWidth(platform::TwipsToPixelsX(2600));
    left->addWidget(List1, 1);
    auto *ticks = new QHBoxLayout;
    Command2 = new QPushButton(QStringLiteral("选择全部"), this);
    Command3 = new QPushButton(QStringLiteral("取消选择"), this);
    ticks->addWidget(Command2);
    ticks->addWidget(Command3);
    left->addLayout(ticks);
    body->addLayout(left);

    auto *right = new QVBoxLayout;
    MSFlexGrid1 = new platform::FlexGrid(this);
    MSFlexGrid1->setCols(ViewerColumns);
    MSFlexGrid1->setFormatString(itemGridFormat());
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setSelectionModeFlex(platform::FlexGrid::flexSelectionByRow);
    right->addWidget(MSFlexGrid1, 1);

    Frame1 = new QGroupBox(this);
    Frame1->setFont(QFont(QStringLiteral("宋体"), 9));
    auto *f1 = new QHBoxLayout(Frame1);
    Frame2 = new QGroupBox(QStringLiteral("客观数据修改"), Frame1);
    auto *f2 = new QGridLayout(Frame2);
    f2->addWidget(new QLabel(QStringLiteral("项目名称"), Frame2), 0, 0);
    Text1[0] = new QLineEdit(Frame2);
    Text1[0]->setReadOnly(true);
    f2->addWidget(Text1[0], 0, 1);
    f2->addWidget(new QLabel(QStringLiteral("考评数据"), Frame2), 1, 0);
    // The text box and the grade list share one place in the grid layout; MSFlexGrid1_Click turns
    // to the page that suits the clicked item.
    ValueStack = new QStackedWidget(Frame2);
    Text1[1] = new QLineEdit(ValueStack);
    Combo3 = new QComboBox(ValueStack);
    ValueStack->addWidget(Text1[1]);
    ValueStack->addWidget(Combo3);
    ValueStack->setFixedHeight(Combo3->sizeHint().height());
    f2->addWidget(ValueStack, 1, 1);
    Command1 = new QPushButton(QStringLiteral("确定"), Frame2);
    // Enabled by MSFlexGrid1_Click when an objective item of an unpublished sheet is clicked.
    Command1->setEnabled(false);
    f2->addWidget(Command1, 0, 2, 2, 1);
    f1->addWidget(Frame2, 2);
    auto *score = new QLabel(QStringLiteral("当前考评得分"), Frame1);
    QFont bold = score->font();
    bold.setBold(true);
    score->setFont(bold);
    f1->addWidget(score);
    Text2 = new QLineEdit(Frame1);
    Text2->setReadOnly(true);
    Text2->setAlignment(Qt::AlignCenter);
    Text2->setFont(bold);
    Text2->setStyleSheet(QStringLiteral("color: blue;"));
    Text2->setMaximumWidth(platform::TwipsToPixelsX(1500));
    f1->addWidget(Text2);
    Command12 = new QPushButton(QStringLiteral("重新获取客观数据"), Frame1);
    Command4 = new QPushButton(QStringLiteral("考评结果\n确认公布"), Frame1);
    Command11 = new QPushButton(QStringLiteral("退出"), Frame1);
    for (QPushButton *b : {Command12, Command4})
        b->setMinimumHeight(platform::TwipsToPixelsY(600));
    f1->addWidget(Command12);
    f1->addWidget(Command4);
    f1->addStretch();
    f1->addWidget(Command11);
    right->addWidget(Frame1);
    body->addLayout(right, 1);
    outer->addLayout(body, 1);

    StatusBar1 = new QStatusBar(this);
    // The server's time and the schemes the session's post owns: a window
    // that could not read them closes.
    QDateTime now;
    ui::LoadWindow(this, [&] {
        now = common::ServerDateTime(db::main());
        FillSchemeCombo(Combo1, OwnedActiveSchemes(db::main(), SessionDeptNo, SessionPostNo));
        // Comes last, so it is set only when both reads went through. While it is false,
        // onActivate tries the scheme list again.
        SchemesLoaded = true;
    }, [](const std::exception &e) {
        ErrorBox(db::DescriptionOf(e));
    });
    // The loop below picks positions 1 and 3 for eliding, so a text inserted earlier shifts those
    // indexes. If the time was not read, now is a null QDateTime and its two texts are empty.
    const QStringList panels = {QStringLiteral("部门"), SessionDeptName, QStringLiteral("岗位"), SessionPostName,
                                QString(), now.date().toString(QStringLiteral("yyyy-MM-dd")),
                                now.time().toString(QStringLiteral("HH:mm"))};
    for (int i = 0; i < panels.size(); ++i) {
        auto *panel = new QLabel(panels[i], StatusBar1);
        StatusBar1->addWidget(panel);
        // The user's department and post as long as they are: cut with an
        // ellipsis, the whole on hover.
        if (i == 1 || i == 3)
            platform::ElideWhereCut(panel);
    }
    outer->addWidget(StatusBar1);

    // A child of the viewport, not of the window, because MSFlexGrid1_Click gives it the rectangle
    // of a grid cell as its geometry.
    Command9 = new QPushButton(QStringLiteral("查看"), MSFlexGrid1->viewport());
    Command9->hide();

    // The three panels belong to no layout: they float over the window and layoutPanels places
    // them. Being created after the other widgets, they also start above them.
    Picture1 = makePanel(this, QStringLiteral("未打分部门查询"), true, MSFlexGrid2,
                         QStringLiteral("序  |<部门                    |<岗位                    |<打分人          "), 1, Command6,
                         QStringLiteral("确定"));
    Picture2 = makePanel(this, QStringLiteral("考评意见浏览"), true, MSFlexGrid3,
                         QStringLiteral("序  |<部门                    |<评分        |<考评意见                                        "), 1,
                         Command8, QStringLiteral("确定"));
    Picture3 = makePanel(this, QStringLiteral("打分说明"), false, MSFlexGrid4,
                         QStringLiteral("<部门                    |<打分人                    |<说明             |<改进措施           |<分值     "),
                         2, Command10, QStringLiteral("退出"));
    MSFlexGrid4->setWordWrap(true);

    // Loading: the hidden columns, centred headings.
    for (int c = VcNumber; c < ViewerColumns; ++c)
        MSFlexGrid1->setColWidth(c, 0);
    for (int c = 0; c < ViewerColumns; ++c)
        MSFlexGrid1->setColAlignmentFixed(c, platform::FlexGrid::flexAlignCenterCenter);
    MSFlexGrid1->setWordWrap(true);

    // activated is emitted for a user's choice and not for setCurrentIndex. Code that changes a
    // combo box must therefore call the handler itself, as Combo1_Click does for the round.
    connect(Combo1, qOverload<int>(&QComboBox::activated), this, [this](int) { Combo1_Click(); });
    connect(Combo2, qOverload<int>(&QComboBox::activated), this, [this](int) { Combo2_Click(); });
    connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem *) { List1_Click(); });
    // Ticking the current entry reloads its sheet, while ticking another one leaves the grid
    // alone. Without the SelectingAll test, ticking all entries would reload the current sheet
    // from the database.
    connect(List1, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!SelectingAll && item == List1->currentItem())
            List1_Click();
    });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(MSFlexGrid1, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command12, &QPushButton::clicked, this, [this] { Command12_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, Picture1, &QWidget::hide);
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command8, &QPushButton::clicked, Picture2, &QWidget::hide);
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Command10, &QPushButton::clicked, Picture3, &QWidget::hide);
    connect(Command11, &QPushButton::clicked, this, [this] { platform::CloseScreen(this); });
    // The button keeps its place in the viewport while the rows move beneath it, so after a scroll
    // it would lie over the wrong row. The next click on a row brings it back.
    connect(MSFlexGrid1, &platform::FlexGrid::Scroll, Command9, &QWidget::hide);
}

// Gives 0 when no scheme is chosen; Command12_Click tests for that.
qint64 frm考评结果察看::schemeId() const { return Combo1->currentIndex() < 0 ? 0 : Combo1->currentData().toLongLong(); }

// Relies on Combo2 listing the rounds in the order of m_rounds. The pointer leads into that list
// and is good until Combo1_Click replaces it, so fetch it anew in each handler and do not keep it.
const RoundKey *frm考评结果察看::round() const
{
    const int i = Combo2->currentIndex();
    return i >= 0 && i < m_rounds.size() ? &m_rounds[i] : nullptr;
}

// The id that Combo2_Click stored in the entry, or 0 when no entry is current.
qint64 frm考评结果察看::currentSheet() const
{
    const QListWidgetItem *item = List1->currentItem();
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

bool frm考评结果察看::ticked(int index) const
{
    // QListWidget::item gives null for an index out of range, so such an index counts as not
    // ticked.
    const QListWidgetItem *item = List1->item(index);
    return item && item->checkState() == Qt::Checked;
}

void frm考评结果察看::setTicked(int index, bool on)
{
    if (QListWidgetItem *item = List1->item(index)) {
        // Must come before the tick: the itemChanged handler reacts only to the current entry, and
        // so the sheet is loaded as after a click. If the sheet is already published, List1_Click
        // takes the tick off again.
        List1->setCurrentItem(item);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

// ---- Activation and layout ---------------------------------------------------

void frm考评结果察看::onActivate()
{
    // Activation can happen many times; once the schemes are in, the combo box and its selection
    // are left alone.
    if (SchemesLoaded)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = Guarded([&] {
        FillSchemeCombo(Combo1, OwnedActiveSchemes(db::main(), SessionDeptNo, SessionPostNo));
    });
    QApplication::restoreOverrideCursor();
    // After a failed read the flag stays false, and the next activation tries again.
    SchemesLoaded = ok;
}

void frm考评结果察看::resizeEvent(QResizeEvent *e)
{
    ResultWindow::resizeEvent(e);
    layoutPanels();
}

// Places the floating panels; called on each resize and again by Command9_Click once its panel is
// visible. Cutting with rect() keeps the first two inside a small window.
void frm考评结果察看::layoutPanels()
{
    const QRect grid = MSFlexGrid1->geometry();
    Picture1->setGeometry(QRect(grid.topLeft(), QSize(platform::TwipsToPixelsX(7035), platform::TwipsToPixelsY(5985)))
                              .intersected(rect()));
    Picture2->setGeometry(QRect(platform::TwipsToPixelsX(6000), platform::TwipsToPixelsY(1500), platform::TwipsToPixelsX(10155),
                                platform::TwipsToPixelsY(7215))
                              .intersected(rect()));
    // The explanations cover the item grid and the edit group below it together.
    Picture3->setGeometry(grid.united(Frame1->geometry()));
    // The explanations' two text columns share what the others leave.
    const int rest = platform::PixelsToTwipsX(MSFlexGrid4->viewport()->width()) - MSFlexGrid4->ColWidth(0)
                     - MSFlexGrid4->ColWidth(1) - MSFlexGrid4->ColWidth(4) - 320;
    // Widths here are in twips. With a viewport of 9000 and 2000, 2000 and 1000 taken by columns
    // 0, 1 and 4, rest is 9000 - 5000 - 320 = 3680 and each text column gets 1840. With nothing
    // left, they keep the width they have.
    if (rest > 0) {
        MSFlexGrid4->setColWidth(2, rest / 2);
        MSFlexGrid4->setColWidth(3, rest / 2);
    }
}

// ---- The selection chain -----------------------------------------------------

void frm考评结果察看::clearItemGrid()
{
    // Keeps the heading row. The 查看 button has to go too, since the row it lay over no longer
    // exists.
    MSFlexGrid1->setRows(1);
    Command9->hide();
}

// Reloads all that hangs on the scheme. m_rounds is replaced before the combo box is filled and
// before Combo2_Click runs, because round() uses the combo box index to look into it.
void frm考评结果察看::Combo1_Click()
{
    if (Combo1->currentIndex() < 0)
        return;
    Guarded([&] {
        m_rounds = SchemeRounds(db::main(), schemeId());
        FillRoundCombo(Combo2, m_rounds);
        GradeBands = LoadGradeBands(db::main(), schemeId());
        List1->clear();
        clearItemGrid();
        Command5->setEnabled(true);
        Command7->setEnabled(true);
        // Opens the last round listed: of three rounds, index 2. A scheme without rounds leaves
        // the sheet list and the grid empty.
        if (Combo2->count() > 0) {
            Combo2->setCurrentIndex(Combo2->count() - 1);
            Combo2_Click();
        }
    });
}

void frm考评结果察看::Combo2_Click()
{
    const RoundKey *r = round();
    if (!r)
        return;
    Guarded([&] {
        // Read before anything is cleared, so a failed query leaves the old list and its parallel
        // lists in place.
        const QList<SheetEntry> sheets = RoundSheets(db::main(), schemeId(), *r);
        SelectingAll = true;
        List1->setUpdatesEnabled(false);
        List1->clear();
        SheetPublished.clear();
        SheetStartDates.clear();
        SheetEndDates.clear();
        for (const SheetEntry &s : sheets) {
            // Made whole before it goes into the list: the list hears of it once.
            auto *item = new QListWidgetItem(s.object);
            item->setData(Qt::UserRole, s.id);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            List1->addItem(item);
            SheetPublished.append(s.published);
            SheetStartDates.append(s.start);
            SheetEndDates.append(s.end);
        }
        // No sheet is current after a round is loaded, so the item grid stays empty until the user
        // picks one.
        List1->setCurrentRow(-1);
        List1->setUpdatesEnabled(true);
        SelectingAll = false;
        clearItemGrid();
    });
    // Repeated outside the guarded block: an exception after the flag was raised would skip the
    // reset inside, and from then on List1_Click would return without loading anything.
    SelectingAll = false;
}

// Ticks the entries that are still unpublished and leaves the published ones as they are. The flag
// keeps the current sheet from being reloaded by its own tick.
void frm考评结果察看::Command2_Click()
{
    SelectingAll = true;
    for (int i = 0; i < List1->count(); ++i)
        if (!SheetPublished.value(i))
            List1->item(i)->setCheckState(Qt::Checked);
    SelectingAll = false;
}

void frm考评结果察看::Command3_Click()
{
    SelectingAll = true;
    for (int i = 0; i < List1->count(); ++i)
        List1->item(i)->setCheckState(Qt::Unchecked);
    SelectingAll = false;
}

// Tints columns 1 to Cols() - 2, which is 1 to 11 of the 13, and returns the state's text. The row
// must already be in the grid; List1_Click has written the text itself and calls this for the
// tint.
QString frm考评结果察看::状态(const SheetItem &item, int row)
{
    if (item.needsAttention())
        for (int c = 1; c < MSFlexGrid1->Cols() - 1; ++c)
            MSFlexGrid1->setCellBackColor(row, c, Attention);
    return item.state();
}

// Loads the current sheet into the grid. It also serves as the refresh after Command12_Click, and
// does no more than hide the panels when no entry is current.
void frm考评结果察看::List1_Click()
{
    Picture1->hide();
    Picture2->hide();
    Picture3->hide();
    const int index = List1->currentRow();
    if (index < 0 || SelectingAll)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    clearItemGrid();
    Guarded([&] {
        const QList<SheetItem> items = SheetItems(db::main(), currentSheet());
        platform::FlexGridRows rows(ViewerColumns);
        rows.reserve(int(items.size()), 12);
        for (int k = 0; k < items.size(); ++k) {
            const SheetItem &i = items[k];
            rows.addRow();
            // The order must match ViewerColumn. The last four go to hidden columns, from which
            // the click handlers later read the item's number, its two flags as "1" or "0", and
            // its id.
            const QStringList texts = {QString::number(k + 1), i.name, i.dataType, i.description, NumberText(i.data),
                                       NumberText(i.weight), NumberText(i.score), i.state(), QString(), i.number,
                                       i.direct ? QStringLiteral("1") : QStringLiteral("0"),
                                       i.byGrade ? QStringLiteral("1") : QStringLiteral("0"), QString::number(i.id)};
            for (int c = 0; c < texts.size(); ++c)
                rows.setText(c, texts[c]);
        }
        // Painting is held back until all rows are filled, tinted and sized.
        MSFlexGrid1->setRedraw(false);
        MSFlexGrid1->Fill(rows);
        const int lineHeight = LinesHeight(this, 1, QStringLiteral("中"));
        for (int k = 0; k < items.size(); ++k) {
            const SheetItem &i = items[k];
            const int row = k + 1;
            状态(i, row);
            // Adds up the columns other than VcStandard, which then takes the remainder. With a
            // viewport of 12000 twips and a sum of 8000, it gets 12000 - 8000 - 360 = 3640. This
            // is repeated for each row, since a later row can widen the other columns.
            int sum = MSFlexGrid1->ColWidth(VcExplain);
            for (int c : {0, 1, 2, 4, 5, 6, 7})
                sum += GrowColumn(MSFlexGrid1, row, c, this);
            const int rest = platform::PixelsToTwipsX(MSFlexGrid1->viewport()->width()) - sum - 360;
            if (rest > 0)
                MSFlexGrid1->setColWidth(VcStandard, rest);
            // Counts the line breaks written in the text, not the wrapped lines: "a\r\nb\r\nc"
            // gives 3, and an empty text gives 1. The height is only ever raised, never cut.
            const int lines = int(i.description.split(QStringLiteral("\r\n")).size());
            const int height = lines * lineHeight + 60;
            if (height > MSFlexGrid1->RowHeight(row))
                MSFlexGrid1->setRowHeight(row, height);
        }
        MSFlexGrid1->setRedraw(true);
        // Reads the cells of the grid, so it has to follow Fill.
        计算考评分();
        // A published sheet cannot stay ticked for publishing. The flag stops the itemChanged
        // handler from calling this method again while the tick is removed.
        if (SheetPublished.value(index)) {
            SelectingAll = true;
            List1->item(index)->setCheckState(Qt::Unchecked);
            SelectingAll = false;
        }
    });
    // The editor still belongs to a row of the former sheet; it opens again with a click on an
    // item.
    Command1->setEnabled(false);
    Picture2->hide();
    Picture1->hide();
    Command9->hide();
    QApplication::restoreOverrideCursor();
}

// Takes weights and scores from the grid's text instead of the database, so a score just changed
// in its cell counts at once. Row 0 is skipped as the heading.
void frm考评结果察看::计算考评分()
{
    QList<std::pair<QString, QString>> rows;
    for (int r = 1; r < MSFlexGrid1->Rows(); ++r)
        rows.append({MSFlexGrid1->TextMatrix(r, VcWeight), MSFlexGrid1->TextMatrix(r, VcScore)});
    Text2->setText(FourDecimals(WeightedTotal(rows)));
}

// Prepares the editor for the clicked item and moves the 查看 button to its row. m_editMode records
// which kind of edit Command1_Click is to carry out.
void frm考评结果察看::MSFlexGrid1_Click()
{
    if (MSFlexGrid1->Rows() <= 1)
        return;
    const int row = MSFlexGrid1->Row();
    const int index = List1->currentRow();
    if (index >= 0 && !SheetPublished.value(index)) {
        // Only objective items can be edited here. Mode 0 makes Command1_Click return without
        // writing.
        if (MSFlexGrid1->TextMatrix(row, VcType) != Objective) {
            Text1[0]->clear();
            Text1[1]->clear();
            Command1->setEnabled(false);
            m_editMode = 0;
        } else {
            // The direct flag is tested first, so an item with both flags set is edited as direct.
            // One with neither falls through to mode 3.
            if (vb::Val(MSFlexGrid1->TextMatrix(row, VcDirect)) != 0) {
                ValueStack->setCurrentWidget(Text1[1]);
                Text1[1]->setText(MSFlexGrid1->TextMatrix(row, VcScore));
                m_editMode = 1;
            } else if (vb::Val(MSFlexGrid1->TextMatrix(row, VcGrade)) != 0) {
                ValueStack->setCurrentWidget(Combo3);
                Combo3->clear();
                GradeScores.clear();
                Guarded([&] {
                    // Grades hang on the scheme's item, which is looked up by its number. The id
                    // in VcId is that of the sheet's item and would not serve here.
                    const qint64 item = SchemeItemId(db::main(), schemeId(), MSFlexGrid1->TextMatrix(row, VcNumber));
                    // GradeScores follows the order of Combo3's entries; Command1_Click uses the
                    // chosen index to find the score.
                    for (const GradeChoice &g : GradeChoices(db::main(), item)) {
                        Combo3->addItem(g.grade);
                        GradeScores.append(g.score);
                    }
                });
                // Adding the first entry to an empty QComboBox selects it. This clears the
                // selection, so that a grade counts only when the user has picked one.
                Combo3->setCurrentIndex(-1);
                m_editMode = 2;
            } else {
                // The same text box as in mode 1; the mode alone tells EditObjectiveScore how to
                // treat the number typed.
                ValueStack->setCurrentWidget(Text1[1]);
                Text1[1]->setText(MSFlexGrid1->TextMatrix(row, VcScore));
                m_editMode = 3;
            }
            Text1[0]->setText(MSFlexGrid1->TextMatrix(row, VcName));
            Command1->setEnabled(true);
        }
    }
    // From here on the query for missing scorers depends on the row: it is available on one whose
    // state is StateUnscored.
    Command5->setEnabled(MSFlexGrid1->TextMatrix(row, VcState) == StateUnscored);
    const QRect cell = MSFlexGrid1->cellRectPixels(row, VcExplain);
    Command9->setGeometry(cell);
    Command9->show();
    Command9->raise();
}

// ---- Writes ------------------------------------------------------------------

void frm考评结果察看::Command1_Click()
{
    if (!AskYesNo(QStringLiteral("确认要修改考评分值？")))
        return;
    const int row = MSFlexGrid1->Row();
    // Tested after the question, against the grid as it is now. Row 0 is the heading, and mode 0
    // means no editable item was clicked.
    if (row < 1 || row >= MSFlexGrid1->Rows() || m_editMode == 0)
        return;
    // Stays empty in modes 1 and 3, and in mode 2 when no grade is chosen; EditObjectiveScore is
    // told so by the empty optional.
    std::optional<double> gradeScore;
    if (m_editMode == 2 && Combo3->currentIndex() >= 0)
        gradeScore = GradeScores.value(Combo3->currentIndex());
    Guarded([&] {
        const qint64 item = SchemeItemId(db::main(), schemeId(), MSFlexGrid1->TextMatrix(row, VcNumber));
        const ScoreEdit e = EditObjectiveScore(db::main(), MSFlexGrid1->TextMatrix(row, VcId).toLongLong(), item,
                                               EditMode(m_editMode), Text1[1]->text(), gradeScore);
        // No score means the edit was not accepted: the message is shown, and the cell and the
        // total keep their values.
        if (!e.score) {
            PlainBox(e.message);
            return;
        }
        // The cell is changed before the total is worked out, because 计算考评分 reads it from there.
        // The button then goes off, so another edit starts with a new click on an item.
        MSFlexGrid1->setTextMatrix(row, VcScore, vb::CStr(*e.score));
        计算考评分();
        Command1->setEnabled(false);
    });
}

// The qualifier is needed: inside the class, the plain name ItemFullMarks finds the member and not
// the function. 处理未打分 hands this member on, so it has to be loaded for the current scheme
// beforehand.
void frm考评结果察看::获取满分值() { ItemFullMarks = results::ItemFullMarks(db::main(), schemeId()); }

double frm考评结果察看::获取等级满分值(qint64 item, const QString &grade) { return GradeFullMark(db::main(), item, grade); }

void frm考评结果察看::处理未打分(qint64 sheet) { FillUnscored(db::main(), sheet, ItemFullMarks); }

double frm考评结果察看::计算考评分值(qint64 sheet) { return ComputeSheetScores(db::main(), sheet); }

// Publishes the ticked sheets in list order and then marks in SheetPublished those that went
// through.
void frm考评结果察看::Command4_Click()
{
    if (!AskYesNo(QStringLiteral("确认公布？\n\n请检查你所选需要公布考评结果的对象是否已经完成所有考评数据的采集")))
        return;
    QList<qint64> sheets;
    QList<int> indexes;
    for (int i = 0; i < List1->count(); ++i)
        if (ticked(i)) {
            // The two lists run side by side: the id for the database, and the row in List1 for
            // marking and naming the sheet afterwards.
            sheets.append(List1->item(i)->data(Qt::UserRole).toLongLong());
            indexes.append(i);
        }
    if (sheets.isEmpty()) {
        PlainBox(QStringLiteral("请选择准备公布考评结果的考评对象"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PublishOutcome out;
    Guarded([&] {
        获取满分值();
        out = PublishSheets(db::main(), schemeId(), sheets);
    });
    // Counts from the front of indexes, so it relies on sheets being published in the order given.
    // With rows 2, 5 and 7 ticked and two published, rows 2 and 5 are marked.
    for (int k = 0; k < out.published.size(); ++k)
        SheetPublished[indexes[k]] = true;
    // The rows on show date from before publishing; choosing a sheet loads them anew.
    clearItemGrid();
    QApplication::restoreOverrideCursor();
    // 0 stands for no failure. Otherwise the sheet's position in the id list leads back to its row
    // and so to the name in the message.
    if (out.failedSheet != 0) {
        const int at = int(sheets.indexOf(out.failedSheet));
        ErrorBox(QStringLiteral("“%1”的考评结果未能公布：%2").arg(List1->item(indexes[at])->text(), out.error));
    }
}

// Takes the dates of the first sheet for the whole round, as the list holds the sheets of one
// round. Without sheets the values stay empty and the count is 0.
void frm考评结果察看::获取客观数据()
{
    ObjectiveValues.clear();
    if (!SheetStartDates.isEmpty())
        ObjectiveValues = rounds::LoadObjectiveValues(db::main(), schemeId(), SheetStartDates[0].date(), SheetEndDates[0].date());
    ObjectiveValueCount = int(ObjectiveValues.size());
}

// Writes the values last loaded by 获取客观数据, which therefore has to run first. Published sheets are
// left out, so their figures do not change.
void frm考评结果察看::采集客观数据()
{
    QList<qint64> open;
    for (int i = 0; i < List1->count(); ++i)
        if (!SheetPublished.value(i))
            open.append(List1->item(i)->data(Qt::UserRole).toLongLong());
    WriteRoundObjectiveValues(db::main(), open, ObjectiveValues);
}

void frm考评结果察看::Command12_Click()
{
    if (schemeId() == 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Both steps share one guard: if loading throws, nothing is written.
    const bool ok = Guarded([&] {
        获取客观数据();
        采集客观数据();
    });
    QApplication::restoreOverrideCursor();
    // After a failure neither the reload nor the message of completion follows.
    if (!ok)
        return;
    // Shows the current sheet with its new values.
    List1_Click();
    PlainBox(QStringLiteral("重新获取客观数据完成"));
}

// ---- The detail panels -------------------------------------------------------

void frm考评结果察看::Command5_Click()
{
    const RoundKey *r = round();
    if (List1->count() == 0 || !r)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Guarded([&] {
        const QList<UnscoredPost> posts = UnscoredPosts(db::main(), schemeId(), *r);
        // Cleared only after the query has returned, so a failure keeps the former rows.
        MSFlexGrid2->setRows(1);
        for (const UnscoredPost &p : posts) {
            const int row = MSFlexGrid2->Rows();
            MSFlexGrid2->setRows(row + 1);
            // With the heading in row 0, the row index is also the running number, starting at 1.
            MSFlexGrid2->setTextMatrix(row, 0, QString::number(row));
            MSFlexGrid2->setTextMatrix(row, 1, p.deptNo + QLatin1Char(' ') + p.deptName);
            MSFlexGrid2->setTextMatrix(row, 2, p.postNo + QLatin1Char(' ') + p.postName);
            MSFlexGrid2->setTextMatrix(row, 3, p.jobNo + QLatin1Char(' ') + p.holder);
            for (int c = 1; c <= 3; ++c)
                GrowColumn(MSFlexGrid2, row, c, this);
        }
    });
    // The panel opens even when no post is listed, showing just the headings. The opinions, in
    // contrast, open only when there are some.
    Picture1->show();
    Picture1->raise();
    Picture2->hide();
    QApplication::restoreOverrideCursor();
}

void frm考评结果察看::Command7_Click()
{
    // Opinions belong to one sheet, so an entry must be current; ticks play no part.
    if (List1->currentRow() < 0)
        return;
    Guarded([&] {
        const QList<SheetOpinion> opinions = SheetOpinions(db::main(), currentSheet());
        MSFlexGrid3->setRows(1);
        for (const SheetOpinion &o : opinions) {
            const int row = MSFlexGrid3->Rows();
            MSFlexGrid3->setRows(row + 1);
            MSFlexGrid3->setTextMatrix(row, 0, QString::number(row));
            MSFlexGrid3->setTextMatrix(row, 1, OneLine(o.deptNo + QLatin1Char(' ') + o.deptName));
            MSFlexGrid3->setTextMatrix(row, 2, o.author);
            MSFlexGrid3->setTextMatrix(row, 3, o.text);
            for (int c = 1; c <= 3; ++c)
                GrowColumn(MSFlexGrid3, row, c, this);
        }
        if (opinions.isEmpty()) {
            PlainBox(QStringLiteral("无考评意见"));
        } else {
            Picture2->show();
            Picture2->raise();
        }
    });
    // Keeps the two query panels from standing open over each other.
    Picture1->hide();
}

// Shows what each scorer wrote about the item in the current row, which it finds by its number
// within the current sheet.
void frm考评结果察看::Command9_Click()
{
    const int row = MSFlexGrid1->Row();
    if (row < 1 || row >= MSFlexGrid1->Rows())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Shown and placed before the rows are filled, because the column widths and row heights below
    // are measured from the width of its viewport.
    Picture3->show();
    Picture3->raise();
    layoutPanels();
    Guarded([&] {
        const QList<ScorerExplanation> rows = ItemExplanations(db::main(), currentSheet(), MSFlexGrid1->TextMatrix(row, VcNumber));
        MSFlexGrid4->setRedraw(false);
        MSFlexGrid4->setRows(1);
        const int lineHeight = LinesHeight(this, 1, QStringLiteral("看"));
        for (const ScorerExplanation &e : rows) {
            const int r = MSFlexGrid4->Rows();
            MSFlexGrid4->setRows(r + 1);
            MSFlexGrid4->setTextMatrix(r, 0, OneLine(e.deptNo + QLatin1Char(' ') + e.deptName));
            MSFlexGrid4->setTextMatrix(r, 1, e.postNo + QLatin1Char(' ') + e.postName + QStringLiteral("【") + e.holder
                                                 + QStringLiteral("】"));
            MSFlexGrid4->setTextMatrix(r, 2, e.explanation);
            MSFlexGrid4->setTextMatrix(r, 3, e.improvement);
            MSFlexGrid4->setTextMatrix(r, 4, e.scoreText);
            for (int c : {0, 1, 4})
                GrowColumn(MSFlexGrid4, r, c, this);
            // The same division as in layoutPanels, worked out again for each row because columns
            // 0, 1 and 4 may just have grown.
            const int share = (platform::PixelsToTwipsX(MSFlexGrid4->viewport()->width()) - MSFlexGrid4->ColWidth(0)
                               - MSFlexGrid4->ColWidth(1) - MSFlexGrid4->ColWidth(4) - 320)
                              / 2;
            int height = MSFlexGrid4->RowHeight(r);
            for (int c : {2, 3}) {
                if (share > 0)
                    MSFlexGrid4->setColWidth(c, share);
                // Estimates the wrapping from the width of the text on one line. A text of 5000
                // twips in a column of 1840 gives 5000 / 1840 = 2 extra lines. The extra lines of
                // both columns are added to the row's height, and the test for a width above 0
                // guards the division.
                const int w = TextWidth(this, MSFlexGrid4->TextMatrix(r, c)) + 90;
                if (MSFlexGrid4->ColWidth(c) > 0 && w > MSFlexGrid4->ColWidth(c))
                    height += w / MSFlexGrid4->ColWidth(c) * lineHeight;
            }
            MSFlexGrid4->setRowHeight(r, height);
        }
        MSFlexGrid4->setRedraw(true);
    });
    QApplication::restoreOverrideCursor();
}

// Has to run before the window can be opened by the name in ViewerScreen. It stores the function
// that creates the window and builds nothing itself.
void RegisterViewer()
{
    platform::ScreenInfo info;
    info.create = [] { return new frm考评结果察看; };
    info.hourglass = true;
    platform::ScreenRegistry::instance().add(ViewerScreen, info);
}

} // namespace evaluation::results::gui

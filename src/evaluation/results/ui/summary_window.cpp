/*
 * Lists the summary sheets of the session's post, open ones and submitted ones, and shows a chosen
 * sheet as a page of alternating head and text rows. One text editor floats over the clicked text
 * cell and writes changes straight into the grid, so 保存 collects its texts from the grid.
 * m_openSheet and m_editable tell the top-bar labels which sheet they act on and whether they may.
 * The labels work as links: eventFilter turns mouse moves and releases on them into hover and
 * Label1_Click. 提交 saves the open sheet first, then submits it and refreshes both lists.
 */
#include "summary_window.h"

#include "common/session.h"
#include "platform/columnroom.h"
#include "platform/flexgrid.h"
#include "platform/handcursor.h"
#include "platform/screens.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <stdexcept>

namespace evaluation::results::gui {

namespace {

const QColor Teal(49, 150, 155);
const QColor Blue(0, 0, 255);
// The least height of a text row in twips, so an empty summary still offers a field to click and
// write in.
constexpr int SummaryRowMin = 900;
// The widest the page gets, in twips; in a wider window the grey of Picture4 shows beside it.
constexpr int PageWidth = 11000;

// Nine columns for both lists: column 6 is the submission date or a second 操作, and the bar at the
// end opens a ninth, untitled column for the sheet's id.
QString ListFormat(bool submitted)
{
    return QStringLiteral("^序  |<考评表编号            |<考评名称          |<考评性质      |<考评日期范围                    |<考评对象              |%1|^操作  |")
        .arg(submitted ? QStringLiteral("<提交日期            ") : QStringLiteral("^操作  "));
}

platform::FlexGrid *ListGrid(QWidget *parent, bool submitted)
{
    auto *g = new platform::FlexGrid(parent);
    g->setCols(9);
    g->setFormatString(ListFormat(submitted));
    g->setRows(1);
    g->setSelectionModeFlex(platform::FlexGrid::flexSelectionByRow);
    for (int c = 0; c < 9; ++c)
        g->setColAlignmentFixed(c, platform::FlexGrid::flexAlignCenterCenter);
    // Hides the id column by zero width. Its text stays readable, and the click handlers take the
    // sheet's id from it.
    g->setColWidth(8, 0);
    return g;
}

QWidget *ListPanel(QWidget *parent, const QString &title, platform::FlexGrid *grid)
{
    auto *panel = new QWidget(parent);
    // The list panels lie on top of each other, so each paints its own background; otherwise the
    // one beneath would show through.
    panel->setAutoFillBackground(true);
    auto *v = new QVBoxLayout(panel);
    auto *caption = new QLabel(title, panel);
    QFont f = caption->font();
    f.setBold(true);
    f.setPointSize(12);
    caption->setFont(f);
    v->addWidget(caption);
    grid->setParent(panel);
    v->addWidget(grid, 1);
    return panel;
}

} // namespace

frm考评小结输入::frm考评小结输入(QWidget *parent) : ResultWindow(parent)
{
    setObjectName(SummaryScreen);
    setWindowTitle(QStringLiteral("考评小结输入"));
    setFont(QFont(QStringLiteral("微软雅黑"), 9));
    resize(1000, 640);
    m_maximise = false;
    // Created ahead of the layouts because the bars, the tabs and the page pick their labels by
    // index; Label1_Click and eventFilter use the same indices.
    for (int i = 0; i < 14; ++i)
        Label1[i] = new QLabel(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Top bar.
    Picture1[0] = new QWidget(this);
    Picture1[0]->setAutoFillBackground(true);
    QPalette teal = Picture1[0]->palette();
    teal.setColor(QPalette::Window, Teal);
    Picture1[0]->setPalette(teal);
    // Lets moves without a pressed button reach eventFilter, which ends the red highlight once the
    // mouse is on the bar beside the links.
    Picture1[0]->setMouseTracking(true);
    auto *top = new QHBoxLayout(Picture1[0]);
    Label1[1]->setText(QStringLiteral("考评小结"));
    QFont titleFont = font();
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    Label1[1]->setFont(titleFont);
    Label1[1]->setStyleSheet(QStringLiteral("color: white;"));
    top->addWidget(Label1[1]);
    top->addStretch();
    Label1[4]->setText(QStringLiteral("保存"));
    Label1[5]->setText(QStringLiteral("提交"));
    Label1[0]->setText(QStringLiteral("退出"));
    for (int i : {4, 5, 0})
        top->addWidget(Label1[i]);
    top->addSpacing(platform::TwipsToPixelsX(450));
    outer->addWidget(Picture1[0]);

    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    // Left bar with the two tabs.
    Picture1[1] = new QWidget(this);
    Picture1[1]->setAutoFillBackground(true);
    Picture1[1]->setFixedWidth(platform::TwipsToPixelsX(2000));
    auto *left = new QVBoxLayout(Picture1[1]);
    Label1[2]->setText(QStringLiteral("新小结"));
    Label1[3]->setText(QStringLiteral("已提交小结"));
    Label1[7]->setText(QStringLiteral("0 份"));
    Label1[13]->setText(QStringLiteral("0 份"));
    // Per tab the link label and its count label: 2 with 7 for the new summaries, 3 with 13 for
    // the submitted ones.
    const int tabLinks[2][2] = {{2, 7}, {3, 13}};
    for (int t = 0; t < 2; ++t) {
        Picture2[t] = new QWidget(Picture1[1]);
        Picture2[t]->setAutoFillBackground(true);
        Picture2[t]->setPalette(teal);
        auto *h = new QHBoxLayout(Picture2[t]);
        h->addWidget(Label1[tabLinks[t][0]]);
        h->addStretch();
        Label1[tabLinks[t][1]]->setStyleSheet(QStringLiteral("color: white;"));
        h->addWidget(Label1[tabLinks[t][1]]);
        left->addWidget(Picture2[t]);
    }
    left->addStretch();
    middle->addWidget(Picture1[1]);

    // The three panels share one rectangle.
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("panelArea"));
    // The area has no layout; eventFilter gives the panels their geometry whenever it is resized.
    area->installEventFilter(this);
    MSFlexGrid1 = ListGrid(area, false);
    // Records the widths the format string gave, before any fitting changes them. fitNameColumn
    // uses them as the lower limit for both lists.
    for (int c = 0; c < MSFlexGrid1->Cols(); ++c)
        m_listWidths << MSFlexGrid1->ColWidth(c);
    Picture3 = ListPanel(area, QStringLiteral("新考评小结"), MSFlexGrid1);
    MSFlexGrid3 = ListGrid(area, true);
    Picture6 = ListPanel(area, QStringLiteral("已提交的考评小结"), MSFlexGrid3);
    Picture4 = new QWidget(area);
    Picture4->setAutoFillBackground(true);
    QPalette grey = Picture4->palette();
    grey.setColor(QPalette::Window, QColor(200, 200, 200));
    Picture4->setPalette(grey);
    // Picture5 is not in a layout either: eventFilter centres it when Picture4 is resized.
    Picture4->installEventFilter(this);
    Picture5 = new QWidget(Picture4);
    Picture5->setAutoFillBackground(true);
    QPalette white = Picture5->palette();
    white.setColor(QPalette::Window, Qt::white);
    Picture5->setPalette(white);
    auto *shadow = new QGraphicsDropShadowEffect(Picture5);
    shadow->setBlurRadius(12);
    shadow->setOffset(6, 6);
    Picture5->setGraphicsEffect(shadow);
    auto *page = new QVBoxLayout(Picture5);
    Label1[8]->setFont(titleFont);
    Label1[8]->setAlignment(Qt::AlignCenter);
    page->addWidget(Label1[8]);
    auto *line = new QHBoxLayout;
    Label1[11]->setText(QStringLiteral("考评对象："));
    line->addWidget(Label1[11]);
    line->addStretch();
    line->addWidget(Label1[10]);
    Label1[9]->setText(QStringLiteral("返回"));
    Label1[9]->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    line->addWidget(Label1[9]);
    page->addLayout(line);
    MSFlexGrid2 = new platform::FlexGrid(Picture5);
    // The sheet has no fixed heads: 小结显示 puts a head on each even row and the text on the odd row
    // after it.
    MSFlexGrid2->setFixedRows(0);
    MSFlexGrid2->setFixedCols(0);
    MSFlexGrid2->setCols(1);
    MSFlexGrid2->setRows(0);
    MSFlexGrid2->setWordWrap(true);
    page->addWidget(MSFlexGrid2, 1);
    // The writing boxes follow the sheet's width, whenever it is known.
    MSFlexGrid2->viewport()->installEventFilter(this);
    // A child of the viewport, so a cell's rectangle can be used as its geometry without
    // conversion and the editor is clipped with the cells.
    Text1 = new QPlainTextEdit(MSFlexGrid2->viewport());
    Text1->hide();
    Picture4->hide();
    Picture6->hide();
    middle->addWidget(area, 1);
    outer->addLayout(middle, 1);

    Picture1[2] = new QWidget(this);
    auto *bottom = new QHBoxLayout(Picture1[2]);
    bottom->setContentsMargins(0, 0, 0, 0);
    StatusBar1 = new QStatusBar(Picture1[2]);
    bottom->addWidget(StatusBar1);
    outer->addWidget(Picture1[2]);

    // The link labels: white on teal, red under the mouse.
    for (int i : {0, 2, 3, 4, 5}) {
        // The tag marks the labels hover may recolour. Label 9 has none and keeps its blue
        // underlined look.
        Label1[i]->setProperty("Tag", QStringLiteral("1"));
        Label1[i]->setStyleSheet(QStringLiteral("color: white;"));
        Label1[i]->setMouseTracking(true);
    }
    for (QLabel *l : Label1)
        l->installEventFilter(this);
    Picture1[0]->installEventFilter(this);
    Picture1[1]->setMouseTracking(true);
    Picture1[1]->installEventFilter(this);
    setSaveSubmitEnabled(false);

    // Measured after the window's font was set at the top, since neededHeight multiplies this by
    // lines counted in that font.
    m_lineHeight = LinesHeight(this, 1, QStringLiteral("毫"));
    connect(MSFlexGrid1, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid1_Click(); });
    connect(MSFlexGrid1, &platform::FlexGrid::DblClick, this, [this](int, int) { MSFlexGrid1_DblClick(); });
    connect(MSFlexGrid3, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid3_Click(); });
    connect(MSFlexGrid3, &platform::FlexGrid::DblClick, this, [this](int, int) { MSFlexGrid3_DblClick(); });
    connect(MSFlexGrid2, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid2_Click(); });
    // The editor does not move with the cells, so scrolling hides it. Nothing is lost, as
    // Text1_Change has already put the text into the grid.
    connect(MSFlexGrid2, &platform::FlexGrid::Scroll, Text1, &QWidget::hide);
    connect(Text1, &QPlainTextEdit::textChanged, this, [this] { Text1_Change(); });

    // The evaluees' summaries to write and those handed in: a window that
    // could not read them closes.
    ui::LoadWindow(this, [this] {
        新小结刷新();
        已提交小结刷新();
    });
}

QSize frm考评小结输入::sizeHint() const { return QSize(1000, 640); }

// Serves five kinds of watched widgets: the panel area, the sheet's viewport, the page background,
// the labels and the two coloured bars. The resize branches fall through to the base class at the
// end.
bool frm考评小结输入::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->objectName() == QStringLiteral("panelArea") && event->type() == QEvent::Resize) {
        auto *area = static_cast<QWidget *>(watched);
        for (QWidget *w : {Picture3, Picture6, Picture4})
            w->setGeometry(area->rect());
        // Posted instead of called: the grids inside the panels get their new width when the
        // panels' layouts run, and event() fits the columns after that.
        QApplication::postEvent(this, new QEvent(QEvent::User));
    }
    // The area's filter is installed before the sheet grid exists, so events can arrive here while
    // MSFlexGrid2 is still null.
    if (MSFlexGrid2 && watched == MSFlexGrid2->viewport() && event->type() == QEvent::Resize)
        fitSheetColumn();
    if (watched == Picture4 && event->type() == QEvent::Resize) {
        // Centres the page, less 315 twips. At 15 twips per pixel and a Picture4 of 1200 pixels,
        // the width is min(733, 1180) = 733 and the left edge (1200 - 733 - 21) / 2 = 223.
        // Narrower windows get a page 20 pixels smaller than themselves.
        const int width = std::min(platform::TwipsToPixelsX(PageWidth), Picture4->width() - 20);
        Picture5->setGeometry(std::max(0, (Picture4->width() - width - platform::TwipsToPixelsX(315)) / 2), 0, width,
                              std::max(0, Picture4->height() - platform::TwipsToPixelsY(60)));
    }
    if (event->type() == QEvent::MouseMove) {
        for (int i = 0; i < 14; ++i)
            if (watched == Label1[i]) {
                hover(i);
                // Returning false lets the label handle the move too, and skips the bar test
                // below.
                return false;
            }
        if (watched == Picture1[0] || watched == Picture1[1])
            leaveLinks();
    }
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        for (int i = 0; i < 14; ++i)
            if (watched == Label1[i] && Label1[i]->isEnabled()) {
                Label1_Click(i);
                return true;
            }
    return ResultWindow::eventFilter(watched, event);
}

void frm考评小结输入::hover(int index)
{
    if (Label1[index]->property("Tag").toString() != QStringLiteral("1"))
        return;
    Label1[index]->setStyleSheet(QStringLiteral("color: red;"));
    // The mouse can pass from one link to the next without a move on the bar between, so the
    // former link is turned white here. HoverLink holds an index as text and is empty when no link
    // is lit.
    if (!HoverLink.isEmpty() && HoverLink.toInt() != index)
        Label1[HoverLink.toInt()]->setStyleSheet(QStringLiteral("color: white;"));
    Label1[index]->setCursor(platform::HandCursor());
    HoverLink = QString::number(index);
}

void frm考评小结输入::leaveLinks()
{
    if (!HoverLink.isEmpty())
        Label1[HoverLink.toInt()]->setStyleSheet(QStringLiteral("color: white;"));
    HoverLink.clear();
}

void frm考评小结输入::setSaveSubmitEnabled(bool on)
{
    Label1[4]->setEnabled(on);
    Label1[5]->setEnabled(on);
}

// ---- Lists -------------------------------------------------------------------

void frm考评小结输入::fillList(platform::FlexGrid *grid, const QList<SummarySheet> &sheets, bool submitted)
{
    platform::FlexGridRows rows(9);
    rows.reserve(int(sheets.size()));
    // Builds the rows apart from the grid and hands them over in one Fill. Columns 6 and 7 depend
    // on the list; column 8 carries the id.
    for (int k = 0; k < sheets.size(); ++k) {
        const SummarySheet &s = sheets[k];
        rows.addRow();
        rows.setText(0, QString::number(k + 1));
        rows.setText(1, s.number);
        rows.setText(2, s.scheme);
        rows.setText(3, s.round);
        rows.setText(4, s.period());
        rows.setText(5, s.object);
        rows.setText(6, submitted ? s.submitted.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("小结"));
        rows.setText(7, submitted ? QStringLiteral("查看") : QStringLiteral("提交"));
        rows.setText(8, QString::number(s.id));
    }
    grid->setRedraw(false);
    grid->Fill(rows);
    // Blue marks the cells a single click acts on: 6 and 7 in the new list, 7 in the submitted
    // one.
    for (int r = 1; r < grid->Rows(); ++r) {
        if (!submitted)
            grid->setCellForeColor(r, 6, Blue);
        grid->setCellForeColor(r, 7, Blue);
    }
    grid->setRedraw(true);
    fitNameColumn(grid);
}

// Starts from the recorded design widths and the present texts, not from the current widths, so
// columns widened by an earlier fit can become narrower again.
void frm考评小结输入::fitNameColumn(platform::FlexGrid *grid)
{
    // The sheet's number, its round and its evaluee are as wide as their
    // texts where those pass the design's width (which the fonts make
    // narrower or wider); column 2 takes what the others leave, at least
    // 450 twips, and where long texts would squeeze it past reading they
    // give way, each cut text whole on hover.
    for (int c : {1, 3, 5})
        grid->setColWidth(c, std::max(m_listWidths.value(c), grid->fittedTextWidth(c)));
    platform::GiveRoomTo(grid, 2, {1, 3, 5}, platform::PixelsToTwipsX(grid->viewport()->width()) - 270, 450);
}

bool frm考评小结输入::event(QEvent *e)
{
    // The event posted by eventFilter after a resize; both lists are fitted, whichever is in
    // front.
    if (e->type() == QEvent::User) {
        fitNameColumn(MSFlexGrid1);
        fitNameColumn(MSFlexGrid3);
        return true;
    }
    return ResultWindow::event(e);
}

// Catches nothing itself: a failing query goes to the caller, which is LoadWindow during
// construction and Guarded after a submission.
void frm考评小结输入::新小结刷新()
{
    const QList<SummarySheet> sheets = SummarySheets(db::main(), SessionPostNo, false);
    fillList(MSFlexGrid1, sheets, false);
    Label1[7]->setText(QStringLiteral("%1 份").arg(sheets.size()));
}

void frm考评小结输入::已提交小结刷新()
{
    const QList<SummarySheet> sheets = SummarySheets(db::main(), SessionPostNo, true);
    fillList(MSFlexGrid3, sheets, true);
    // The tab's count is taken from the same read that filled the list, so the two agree.
    Label1[13]->setText(QStringLiteral("%1 份").arg(sheets.size()));
}

void frm考评小结输入::MSFlexGrid1_Click()
{
    // With just the heading left there is no sheet, and the current row would be no use as a
    // source for an id.
    if (MSFlexGrid1->Rows() <= 1)
        return;
    const int row = MSFlexGrid1->Row();
    if (MSFlexGrid1->Col() == 6)
        MSFlexGrid1_DblClick();
    else if (MSFlexGrid1->Col() == 7)
        提交(MSFlexGrid1->TextMatrix(row, 8).toLongLong());
}

void frm考评小结输入::MSFlexGrid1_DblClick()
{
    if (MSFlexGrid1->Rows() <= 1)
        return;
    const int row = MSFlexGrid1->Row();
    Label1[8]->setText(MSFlexGrid1->TextMatrix(row, 2) + QStringLiteral(" (") + MSFlexGrid1->TextMatrix(row, 3) + QLatin1Char(')'));
    Label1[11]->setText(QStringLiteral("考评对象：") + MSFlexGrid1->TextMatrix(row, 5));
    // true opens the sheet for writing; the submitted list calls the same function with false.
    Guarded([&] { 小结显示(MSFlexGrid1->TextMatrix(row, 8).toLongLong(), true); });
    Picture4->show();
    Picture4->raise();
}

void frm考评小结输入::MSFlexGrid3_Click()
{
    if (MSFlexGrid3->Rows() <= 1)
        return;
    // Column 7 is 查看 here; column 6 holds the submission date and does nothing on a click.
    if (MSFlexGrid3->Col() == 7)
        MSFlexGrid3_DblClick();
}

void frm考评小结输入::MSFlexGrid3_DblClick()
{
    if (MSFlexGrid3->Rows() <= 1)
        return;
    const int row = MSFlexGrid3->Row();
    Label1[8]->setText(MSFlexGrid3->TextMatrix(row, 2) + QStringLiteral(" (") + MSFlexGrid3->TextMatrix(row, 3) + QLatin1Char(')'));
    Label1[11]->setText(QStringLiteral("考评对象：") + MSFlexGrid3->TextMatrix(row, 5));
    Guarded([&] { 小结显示(MSFlexGrid3->TextMatrix(row, 8).toLongLong(), false); });
    Picture4->show();
    Picture4->raise();
}

// ---- The sheet page ----------------------------------------------------------

int frm考评小结输入::neededHeight(const QString &text) const
{
    const int width = std::max(1, MSFlexGrid2->ColWidth(0));
    int lines = 0;
    // Each explicit line counts once, plus the whole times its width goes into the column. With a
    // column of 5000 and a piece of 12000 twips that is 1 + 2 = 3 lines, or 720 twips at a line
    // height of 240. The minimum width of 1 above prevents a division by zero while the column has
    // no width.
    for (const QString &piece : text.split(QStringLiteral("\r\n"))) {
        ++lines;
        const int w = TextWidth(this, piece) + 90;
        if (w > width)
            lines += w / width;
    }
    return lines * m_lineHeight;
}

int frm考评小结输入::sheetColumnWidth() const
{
    // A viewport narrower than the 290 twips kept free gives 0, not a negative width.
    return std::max(0, platform::PixelsToTwipsX(MSFlexGrid2->viewport()->width()) - 290);
}

void frm考评小结输入::fitSheetColumn()
{
    // The page may get its size after the sheet was filled (it is laid out
    // when first shown) and changes it with the window: the column takes the
    // page's width again and each summary row the height its text needs.
    const int width = sheetColumnWidth();
    if (width == MSFlexGrid2->ColWidth(0))
        return;
    MSFlexGrid2->setRedraw(false);
    MSFlexGrid2->setColWidth(0, width);
    // Odd rows hold the texts. The height is set afresh, so a row can shrink when the column
    // widens, while Text1_Change just lets it grow.
    for (int r = 1; r < MSFlexGrid2->Rows(); r += 2)
        MSFlexGrid2->setRowHeight(r, std::max(SummaryRowMin, neededHeight(MSFlexGrid2->TextMatrix(r, 0))));
    MSFlexGrid2->setRedraw(true);
    // The cell under the editor has changed its size or place, so an open editor is moved along.
    if (Text1->isVisible())
        placeEditor();
}

void frm考评小结输入::小结显示(qint64 sheet, bool editable)
{
    // Read before anything is touched: if the query throws, the grid, m_openSheet and m_editable
    // keep their former state.
    const QList<SummaryItem> items = SheetSummaryItems(db::main(), sheet);
    Text1->hide();
    // The page is laid out before the column takes its width.
    Picture5->layout()->activate();
    MSFlexGrid2->setRedraw(false);
    MSFlexGrid2->setRows(0);
    MSFlexGrid2->setColWidth(0, sheetColumnWidth());
    MSFlexGrid2->setColAlignment(0, platform::FlexGrid::flexAlignLeftCenter);
    // MSFlexGrid2_Click reads this tag and opens no editor unless it is True.
    MSFlexGrid2->setProperty("Tag", editable ? QStringLiteral("True") : QStringLiteral("False"));
    QFont bold = font();
    bold.setBold(true);
    for (const SummaryItem &i : items) {
        // Items take two rows each: the first 0 and 1, the second 2 and 3. fitSheetColumn and 保存
        // step through the odd rows and depend on this pairing.
        const int head = MSFlexGrid2->Rows();
        MSFlexGrid2->setRows(head + 2);
        MSFlexGrid2->setTextMatrix(head, 0, i.name);
        MSFlexGrid2->setCellFont(head, 0, bold);
        MSFlexGrid2->setCellForeColor(head, 0, QColor(0, 64, 64));
        MSFlexGrid2->setCellBackColor(head, 0, QColor(255, 255, 0));
        // Row data 0 marks a head, which cannot be edited; the text row carries the item's id, the
        // key 保存 stores the text under.
        MSFlexGrid2->setRowData(head, 0);
        const int row = head + 1;
        MSFlexGrid2->setRowHeight(row, SummaryRowMin);
        MSFlexGrid2->setTextMatrix(row, 0, i.text);
        const int needed = neededHeight(i.text);
        if (needed > MSFlexGrid2->RowHeight(row))
            MSFlexGrid2->setRowHeight(row, needed);
        MSFlexGrid2->setRowData(row, i.id);
    }
    MSFlexGrid2->setRedraw(true);
    // Two rows per item, so six rows read as 共 3 项.
    Label1[10]->setText(QStringLiteral("共 %1 项").arg(MSFlexGrid2->Rows() / 2));
    m_openSheet = sheet;
    m_editable = editable;
    // The top-bar 保存 and 提交 act on this sheet, only while it is editable.
    setSaveSubmitEnabled(editable);
    Text1->setReadOnly(!editable);
}

void frm考评小结输入::placeEditor()
{
    // Takes the grid's current row, so it has to run again whenever that row's height or the
    // column's width changes.
    const QRect cell = MSFlexGrid2->cellRectPixels(MSFlexGrid2->Row(), 0);
    Text1->setGeometry(cell);
}

void frm考评小结输入::MSFlexGrid2_Click()
{
    Text1->hide();
    if (MSFlexGrid2->property("Tag").toString() != QStringLiteral("True"))
        return;
    const int row = MSFlexGrid2->Row();
    // Refuses a row outside the grid and the head rows, whose data is 0.
    if (row < 0 || row >= MSFlexGrid2->Rows() || MSFlexGrid2->RowData(row).toLongLong() == 0)
        return;
    // Without the blocker setPlainText would run Text1_Change and write the text just loaded back
    // into the grid.
    const QSignalBlocker block(Text1);
    // The grid keeps line breaks as \r\n while the editor works with \n; Text1_Change converts
    // them back.
    Text1->setPlainText(QString(MSFlexGrid2->TextMatrix(row, 0)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    placeEditor();
    Text1->show();
    Text1->raise();
    Text1->moveCursor(QTextCursor::End);
    Text1->setFocus();
}

void frm考评小结输入::Text1_Change()
{
    const int row = MSFlexGrid2->Row();
    if (row < 0 || row >= MSFlexGrid2->Rows() || MSFlexGrid2->RowData(row).toLongLong() == 0)
        return;
    const QString text = Text1->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    MSFlexGrid2->setTextMatrix(row, 0, text);
    const int needed = neededHeight(text);
    // While typing the row only grows, so deleting text does not make the page jump; the editor is
    // then laid over the taller cell.
    if (needed > MSFlexGrid2->RowHeight(row))
        MSFlexGrid2->setRowHeight(row, needed);
    placeEditor();
}

bool frm考评小结输入::保存()
{
    QList<std::pair<qint64, QString>> texts;
    // Walks the text rows, which hold the latest typing already, and pairs each text with its
    // item's id.
    for (int r = 1; r < MSFlexGrid2->Rows(); r += 2)
        texts.append({MSFlexGrid2->RowData(r).toLongLong(), MSFlexGrid2->TextMatrix(r, 0)});
    try {
        SaveSummaries(db::main(), texts);
        return true;
    } catch (const db::Error &e) {
        ui::MsgBox(db::ErrorBoxText(e.description(), e.number() + QStringLiteral(" | ") + e.description()));
    } catch (const std::exception &e) {
        ui::MsgBox(QString::fromUtf8(e.what()));
    }
    // False after the message box, which makes 提交 stop before it submits a sheet whose texts were
    // not stored.
    return false;
}

void frm考评小结输入::提交(qint64 sheet)
{
    // An id cell that is empty or not a number converts to 0, and so does the case of no sheet.
    if (sheet == 0)
        return;
    if (ui::MsgBox(QStringLiteral("是否要提交小结？"), ui::vbYesNo) != ui::vbYes)
        return;
    // The id may come from the list while another sheet, or none, is open. Texts are saved first
    // just when this very sheet is open for writing, so that the submission sees what was typed
    // last.
    if (sheet == m_openSheet && m_editable && !保存()) {
        ui::MsgBox(QStringLiteral("未能提交"));
        return;
    }
    Guarded([&] {
        const SubmitOutcome out = SubmitSheet(db::main(), sheet);
        // Leaves early with the page and the lists unchanged, so the user can fill in what is
        // missing and submit again.
        if (out == SubmitOutcome::Missing) {
            ui::MsgBox(MissingSummaryText);
            return;
        }
        // The sheet moves from one list to the other, so both are read again. After that the page
        // is closed and 保存 and 提交 are disabled, as the sheet may no longer be written.
        新小结刷新();
        已提交小结刷新();
        Picture4->hide();
        m_editable = false;
        setSaveSubmitEnabled(false);
    });
}

void frm考评小结输入::Label1_Click(int index)
{
    switch (index) {
    case 0:
        platform::CloseScreen(this);
        break;
    case 2:
        Picture3->show();
        // The panels fill the same rectangle, so raising one is what brings it into view; show
        // alone would leave it covered.
        Picture3->raise();
        break;
    case 3:
        Picture6->show();
        Picture6->raise();
        break;
    case 4:
        if (m_editable && 保存())
            ui::MsgBox(QStringLiteral("保存完成"));
        break;
    case 5:
        if (m_editable)
            提交(m_openSheet);
        break;
    case 9:
        // Going back does not save: typing since the last 保存 stays in the grid and is replaced
        // when a sheet is opened again. m_openSheet keeps its id, and clearing m_editable is what
        // stops the save and submit branches.
        Picture4->hide();
        Text1->hide();
        m_editable = false;
        setSaveSubmitEnabled(false);
        break;
    default:
        break;
    }
}

void RegisterSummary()
{
    platform::ScreenInfo info;
    // Registered under the same name the constructor sets as object name; the factory gives the
    // window no parent.
    info.create = [] { return new frm考评小结输入; };
    info.hourglass = true;
    platform::ScreenRegistry::instance().add(SummaryScreen, info);
}

} // namespace evaluation::results::gui

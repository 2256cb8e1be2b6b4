/*
 * Lets a scorer pick an open sheet, fill in its items and save them. Each activation reads the
 * posts and the sheet list again and unloads the sheet; a click on the list loads one, its
 * directly scored items into MS3 and the others into MS2. The grids hold the working values:
 * editors laid over the current cell write into them, and saving collects the rows from them.
 * m_sheet names the loaded sheet, and 0 blocks saving. It is set only once the sheet has been read
 * completely.
 */
#include "scoring_window.h"
#include "rounds_ui_common.h"

#include "common/db.h"
#include "common/session.h"
#include "evaluation/rounds/item_score.h"
#include "evaluation/rounds/scoring.h"
#include "evaluation/ui/ui_common.h"
#include "platform/celledit.h"
#include "platform/elidedlabel.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/ui.h"
#include "platform/twips.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>
#include <cmath>

namespace evaluation::rounds::gui {

using evaluation::gui::HighlightRow;
using evaluation::gui::InfoBox;
using evaluation::gui::PlainBox;

namespace {

// Grade grid MS2 and score grid MS3 columns.
constexpr int ColItem = 1, ColStandard = 2, ColSummary = 3, ColValue = 4, ColExplanation = 5;
// The columns from 6 on have width 0 and carry data: the score behind the chosen label, the choice
// list and the keys. In both grids the sheet item stands in the last column but one, 13 of 15 and
// 9 of 11, and 计算分值 finds it by that position.
constexpr int Ms2Score = 6, Ms2Choices = 11, Ms2SheetItem = 13, Ms2Cols = 15;
constexpr int Ms3FullMarks = 8, Ms3SheetItem = 9, Ms3Cols = 11;


// The column count also tells the two grids apart: it decides whether column 4 is headed 等级 or 分值,
// and the score grid's values are aligned to the right.
void setUpItemGrid(platform::FlexGrid *grid, int cols)
{
    grid->setCols(cols);
    grid->setRows(1);
    grid->setFixedRows(1);
    grid->setFixedCols(1);
    const QStringList headers = {QStringLiteral("序"), QStringLiteral("项目"), QStringLiteral("标准"), QStringLiteral("考评小结"),
                                 cols == Ms2Cols ? QStringLiteral("等级") : QStringLiteral("分值"), QStringLiteral("说明")};
    const int widths[] = {450, 1800, 2400, 1800, 1000, 2400};
    for (int c = 0; c < cols; ++c) {
        grid->setTextMatrix(0, c, c < headers.size() ? headers[c] : QString());
        // Only the first six columns have a width in the table, so the test must come before the
        // lookup; the others are hidden with 0.
        grid->setColWidth(c, c < 6 ? widths[c] : 0);
        grid->setColAlignment(c, platform::FlexGrid::flexAlignLeftCenter);
        grid->setColAlignmentFixed(c, platform::FlexGrid::flexAlignCenterCenter);
    }
    if (cols == Ms3Cols)
        grid->setColAlignment(ColValue, platform::FlexGrid::flexAlignRightCenter);
}

// A typed score: a finite number as a whole.
bool typedNumber(const QString &text, double *value)
{
    bool ok = false;
    const double v = vb::CDbl(text.trimmed(), &ok);
    // Infinity and NaN are refused here. A NaN would otherwise pass the full-marks test in
    // takeTypedScore, because comparing it with > gives false. On failure the caller's value is
    // left as it was.
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

} // namespace

frm考评数据输入::frm考评数据输入(QWidget *parent) : QWidget(parent)
{
    setObjectName(ScoringScreen);
    setWindowTitle(QStringLiteral("考评数据输入"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QHBoxLayout;
    body->setSpacing(3);
    outer->addLayout(body, 1);

    // The toggle strip and the evaluee panel.
    Picture2 = new QFrame(this);
    Picture2->setFrameShape(QFrame::Panel);
    Picture2->setFixedWidth(platform::TwipsToPixelsX(330));
    auto *strip = new QVBoxLayout(Picture2);
    strip->setContentsMargins(2, 6, 2, 6);
    Label6 = new QLabel(QStringLiteral("隐藏选择条件"), Picture2);
    Label6->setWordWrap(true);
    Label6->setCursor(Qt::PointingHandCursor);
    Label6->setStyleSheet(QStringLiteral("color: blue;"));
    strip->addWidget(Label6);
    strip->addStretch();
    body->addWidget(Picture2);

    Picture3 = new QFrame(this);
    auto *p3 = new QVBoxLayout(Picture3);
    p3->setContentsMargins(0, 0, 0, 4);
    auto *frame1 = new QGroupBox(QStringLiteral("考评对象列表"), Picture3);
    auto *f1 = new QVBoxLayout(frame1);
    MS1 = new platform::FlexGrid(frame1);
    MS1->setCols(6);
    MS1->setRows(1);
    MS1->setFixedRows(1);
    MS1->setFixedCols(1);
    // The sixth column has no heading and width 0: it holds the sheet's key, which MS1_Click reads
    // back.
    const QStringList heads = {QStringLiteral("序"), QStringLiteral("考评名称"), QStringLiteral("考评对象"),
                               QStringLiteral("考评日期范围"), QStringLiteral("考评对象编号"), QString()};
    const int widths[] = {450, 1200, 1500, 2400, 1200, 0};
    for (int c = 0; c < 6; ++c) {
        MS1->setTextMatrix(0, c, heads[c]);
        MS1->setColWidth(c, widths[c]);
        MS1->setColAlignmentFixed(c, platform::FlexGrid::flexAlignCenterCenter);
        if (c > 0)
            MS1->setColAlignment(c, platform::FlexGrid::flexAlignLeftCenter);
    }
    MS1->setSelectionModeFlex(platform::FlexGrid::flexSelectionByRow);
    MS1->setStyleSheet(QStringLiteral("QTableView { selection-background-color: rgb(192, 192, 255); selection-color: black; }"));
    f1->addWidget(MS1);
    p3->addWidget(frame1);
    Picture3->setFixedWidth(platform::TwipsToPixelsX(5200));
    body->addWidget(Picture3);

    // The right-hand area.
    auto *frame3 = new QGroupBox(QStringLiteral("请您输入考评分值"), this);
    auto *f3 = new QVBoxLayout(frame3);
    Label2 = new QLabel(frame3);
    Label2->setStyleSheet(QStringLiteral("font-weight: bold;"));
    f3->addWidget(Label2);
    TabStrip1 = new QTabBar(frame3);
    TabStrip1->addTab(QStringLiteral("分值输入"));
    TabStrip1->addTab(QStringLiteral("等级选择"));
    TabStrip1->setExpanding(false);
    f3->addWidget(TabStrip1);
    panels = new QStackedWidget(frame3);
    Picture5 = new QWidget(panels);
    auto *p5 = new QVBoxLayout(Picture5);
    p5->setContentsMargins(0, 0, 0, 0);
    MS3 = new platform::FlexGrid(Picture5);
    setUpItemGrid(MS3, Ms3Cols);
    p5->addWidget(MS3);
    // The editors are children of their grids, because placeOver sets their geometry in the grid's
    // own cell coordinates.
    Text1 = new QLineEdit(MS3);
    Text4 = new QPlainTextEdit(MS3);
    Picture4 = new QWidget(panels);
    auto *p4 = new QVBoxLayout(Picture4);
    p4->setContentsMargins(0, 0, 0, 0);
    MS2 = new platform::FlexGrid(Picture4);
    setUpItemGrid(MS2, Ms2Cols);
    p4->addWidget(MS2);
    com1 = new QComboBox(MS2);
    Text3 = new QPlainTextEdit(MS2);
    Text3->setFixedHeight(platform::TwipsToPixelsY(1200));
    // TabStrip1_Click shows Picture5 for tab 0 and Picture4 for tab 1, matching the order in which
    // the tabs were added.
    panels->addWidget(Picture5);
    panels->addWidget(Picture4);
    f3->addWidget(panels, 1);

    Picture1 = new QFrame(frame3);
    auto *p1 = new QGridLayout(Picture1);
    p1->setContentsMargins(0, 4, 0, 0);
    Label1 = new QLabel(QStringLiteral("请输入考评意见：  （允许不输入）"), Picture1);
    p1->addWidget(Label1, 0, 0);
    Text2 = new QPlainTextEdit(Picture1);
    Text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text2->setFixedHeight(platform::TwipsToPixelsY(1100));
    p1->addWidget(Text2, 1, 0, 2, 1);
    Command3 = new QPushButton(QStringLiteral("确定"), Picture1);
    Command2 = new QPushButton(QStringLiteral("退出"), Picture1);
    p1->addWidget(Command3, 1, 1);
    p1->addWidget(Command2, 2, 1);
    p1->setColumnStretch(0, 1);
    f3->addWidget(Picture1);
    body->addWidget(frame3, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    const QStringList panelTexts = {QStringLiteral("部门"), SessionDeptName + QLatin1Char(' '), QStringLiteral("岗位"),
                                    SessionPostName + QLatin1Char(' '), QString()};
    for (int i = 0; i < panelTexts.size(); ++i) {
        auto *l = new QLabel(panelTexts[i], StatusBar1);
        l->setFrameShape(QFrame::StyledPanel);
        StatusBar1->addWidget(l, i == 4 ? 1 : 0);
        // The user's department and post as long as they are: cut with an
        // ellipsis, the whole on hover.
        if (i == 1 || i == 3)
            platform::ElideWhereCut(l);
    }
    outer->addWidget(StatusBar1);

    for (QWidget *w : std::initializer_list<QWidget *>{com1, Text1, Text3, Text4})
        w->hide();
    // The filter catches the click on the label, Enter in the text editors and size changes of the
    // grids; none of these widgets is subclassed for it.
    for (QObject *o : std::initializer_list<QObject *>{Label6, Text1, Text3, Text4, MS2, MS3})
        o->installEventFilter(this);

    connect(MS1, &platform::FlexGrid::Click, this, [this](int, int) { MS1_Click(); });
    connect(MS2, &platform::FlexGrid::Click, this, [this](int, int) { MS2_Click(); });
    connect(MS3, &platform::FlexGrid::Click, this, [this](int, int) { MS3_Click(); });
    // An editor does not move with the rows, so after a scroll it would cover a cell other than
    // the one it writes to.
    connect(MS2, &platform::FlexGrid::Scroll, this, [this] {
        com1->hide();
        Text3->hide();
    });
    connect(MS3, &platform::FlexGrid::Scroll, this, [this] {
        Text1->hide();
        Text4->hide();
    });
    // activated comes only when the user picks an entry. Setting the index in code does not send
    // it, so MS2_Click calls com1_Click itself.
    connect(com1, qOverload<int>(&QComboBox::activated), this, [this](int) { com1_Click(); });
    // tabBarClicked is sent before the bar has changed its current tab, so the index is set first;
    // TabStrip1_Click reads it to choose the panel.
    connect(TabStrip1, &QTabBar::tabBarClicked, this, [this](int i) {
        TabStrip1->setCurrentIndex(i);
        TabStrip1_Click();
    });
    // Each keystroke goes straight into the grid, so hiding the editor loses nothing. The
    // visibility test keeps out the change made by MS2_Click, which fills the editor before
    // showing it.
    connect(Text3, &QPlainTextEdit::textChanged, this, [this] {
        if (Text3->isVisible() && MS2->Rows() > 1)
            MS2->setTextMatrix(MS2->Row(), ColExplanation, Text3->toPlainText());
    });
    connect(Text4, &QPlainTextEdit::textChanged, this, [this] {
        if (Text4->isVisible() && MS3->Rows() > 1)
            MS3->setTextMatrix(MS3->Row(), ColExplanation, Text4->toPlainText());
    });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { platform::CloseScreen(this); });
}

frm考评数据输入::~frm考评数据输入() = default;

// ---- Activation ------------------------------------------------------------------

void frm考评数据输入::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    // Kept only for a sub-window that sits in an MDI area; without one the window is not maximised
    // by this code.
    if (sub && sub->mdiArea())
        m_sub = sub;
    // Later activations run Form_Activate. The first loading is done below instead, so that a
    // failure can leave the window open to try again.
    platform::OnMdiActivation(this, [this] { Form_Activate(); }, platform::FirstActivation::ByCaller);
    if (m_sub && !m_sub->isMaximized())
        m_sub->showMaximized();
    // The window's loading: one that could not list its sheets stays open
    // saying so, and lists them when the user comes back to it.
    ui::LoadWindowStaysOpen(this, QStringLiteral("考评表列表"), [this] {
        try {
            readSheets();
        } catch (...) {
            // Redrawing is turned on again before the exception goes on to the loader, so the list
            // is not left frozen behind the message.
            MS1->setRedraw(true);
            throw;
        }
    }, [](const std::exception &e) {
        InfoBox(db::DescriptionOf(e));
    });
    clearSheet();
}

void frm考评数据输入::readSheets()
{
    // The posts must come first, since the list is queried with them. Reading both each time lets
    // a changed post or a newly opened sheet show up.
    MyPosts = 获取我的岗位信息();
    刷新考评对象列表();
}

// Runs on each return to the window and after a save refused because the sheet was closed. The
// loaded sheet is let go even when the list cannot be read, so a sheet has to be chosen again
// afterwards.
void frm考评数据输入::Form_Activate()
{
    if (m_sub && !m_sub->isMaximized())
        m_sub->showMaximized();
    try {
        readSheets();
    } catch (const db::Error &e) {
        MS1->setRedraw(true);
        InfoBox(e.description());
    }
    clearSheet();
}

void frm考评数据输入::clearSheet()
{
    // The item grids, the caption and the opinion belong to the loaded sheet.
    clearItemGrids();
    Label2->clear();
    Text2->clear();
    // With 0 here Command3_Click refuses to save, so the emptied grids can never be written to the
    // sheet loaded before.
    m_sheet = 0;
}

QStringList frm考评数据输入::获取我的岗位信息() { return EmployeePosts(db::main(), SessionEmployeeNo); }

void frm考评数据输入::刷新考评对象列表()
{
    platform::FlexGridRows rows(MS1->Cols());
    // Without posts no query is run, and the empty rows still go to Fill below, which clears what
    // the list showed before.
    if (!MyPosts.isEmpty()) {
        db::Params params;
        // One parameter for each post, matching the count OpenSheetsSql is given to build its
        // placeholders.
        for (const QString &p : MyPosts)
            params.append(p);
        const QString to = QStringLiteral(" 至 ");
        char16_t number[24];
        QString period; // keeps its room from row to row
        // Columns of OpenSheetsSql: 考评对象, 考评对象编号, 考评索引ID, 考评起始日期, 考评终止日期, 考评表名称.
        db::main().read(OpenSheetsSql(db::main().engine(), int(MyPosts.size())), params, [&](const db::Cursor &c) {
            rows.addRow();
            rows.setText(0, common::WholeNumberText(rows.rows(), number));
            SetCursorText(rows, 1, c, 5);
            rows.setText(2, c.str(0).remove(QStringLiteral("\r\n")));
            // Emptied but not released, then built up anew for this row, for example as 2024-03-01
            // 至 2024-03-31.
            period.resize(0);
            common::AppendIsoDate(period, c.date(3));
            period.append(to);
            common::AppendIsoDate(period, c.date(4));
            rows.setText(3, period);
            SetCursorText(rows, 4, c, 1);
            rows.setText(5, common::WholeNumberText(c.toLong(2), number));
        });
    }
    MS1->Fill(rows);
    // Columns only widen.
    for (int col = 0; col <= 4; ++col) {
        const int width = MS1->fittedTextWidth(col, 1);
        if (MS1->Rows() > 1 && width > MS1->ColWidth(col))
            MS1->setColWidth(col, width);
    }
    // The last sheet becomes the current row, but nothing of it is loaded until it is clicked.
    if (MS1->Rows() > 1)
        MS1->setRow(MS1->Rows() - 1);
}

void frm考评数据输入::clearItemGrids()
{
    // The editors go first: one left open would stand over a row that no longer exists.
    hideEditors();
    MS2->setRows(1);
    MS3->setRows(1);
}

void frm考评数据输入::hideEditors()
{
    for (QWidget *w : std::initializer_list<QWidget *>{com1, Text1, Text3, Text4})
        w->hide();
}

// ---- Layout ----------------------------------------------------------------------

void frm考评数据输入::Label6_Click()
{
    Picture3->setVisible(!Picture3->isVisible());
    // Read after the switch, so the label names what the next click will do.
    Label6->setText(Picture3->isVisible() ? QStringLiteral("隐藏选择条件") : QStringLiteral("显示选择条件"));
    shareColumns(MS2);
    shareColumns(MS3);
}

void frm考评数据输入::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    shareColumns(MS2);
    shareColumns(MS3);
}

void frm考评数据输入::shareColumns(platform::FlexGrid *grid)
{
    // The free width goes to 考评小结, 标准 and 说明 in the ratio 3 : 2 : 2.
    const int free = platform::PixelsToTwipsX(grid->width()) - grid->ColWidth(0) - grid->ColWidth(ColItem)
        - grid->ColWidth(ColValue) - 390;
    // In a very narrow window nothing is left to share, and the columns keep their widths rather
    // than get negative ones.
    if (free <= 0)
        return;
    // Widths are in twips. With 7000 free, 考评小结 gets 3000 and the other two 2000 each.
    const int summary = int(std::lround(free * 3.0 / 7.0));
    grid->setColWidth(ColSummary, summary);
    grid->setColWidth(ColStandard, int(std::lround(summary * 2.0 / 3.0)));
    grid->setColWidth(ColExplanation, int(std::lround(summary * 2.0 / 3.0)));
}

int frm考评数据输入::lineWidthTwips(const QString &line)
{
    // Measured widths hold for one font only, so a new font empties the cache; so does passing
    // 4096 entries, which limits its size. The zero height makes the very first call measure the
    // line height too.
    if (m_lineHeight == 0 || font() != m_measuredFont || m_lineWidths.size() > 4096) {
        m_lineWidths.clear();
        m_measuredFont = font();
        const QFontMetrics fm(m_measuredFont);
        m_lineHeight = platform::PixelsToTwipsY(fm.boundingRect(QStringLiteral("中")).height());
    }
    auto it = m_lineWidths.constFind(line);
    if (it == m_lineWidths.constEnd())
        it = m_lineWidths.insert(line, platform::PixelsToTwipsX(QFontMetrics(m_measuredFont).horizontalAdvance(line)));
    return *it;
}

void frm考评数据输入::fitRowHeight(platform::FlexGrid *grid, int row)
{
    // Starts from the present height, so a row can only grow.
    int needed = grid->RowHeight(row);
    for (int c = ColItem; c <= ColExplanation; ++c) {
        const int width = grid->ColWidth(c);
        const QString text = grid->TextMatrix(row, c);
        if (text.isEmpty() || width <= 0)
            continue;
        int lines = 0;
        // Every hard line counts once, plus the times it overflows the column. In a column 2400
        // wide, a line measuring 5000 becomes 5090 with its margin and counts as 1 + 5090 / 2400 =
        // 3 lines. This estimates the wrapping by width and does not look at word breaks.
        for (const QString &line : text.split(QStringLiteral("\r\n"))) {
            ++lines;
            const int w = lineWidthTwips(line) + 90;
            if (w > width)
                lines += w / width;
        }
        // m_lineHeight is set by lineWidthTwips, which has run by now, since a text that is not
        // empty has at least one line.
        needed = qMax(needed, m_lineHeight * lines + 60);
    }
    if (needed > grid->RowHeight(row))
        grid->setRowHeight(row, needed);
}

// ---- Loading a sheet -------------------------------------------------------------------

void frm考评数据输入::MS1_Click()
{
    const int row = MS1->Row();
    if (MS1->Rows() < 2 || row < 1)
        return;
    hideEditors();
    try {
        // The hidden last column holds the sheet's key; the round name would not do, since several
        // evaluees can share it.
        const qint64 sheet = MS1->TextMatrix(row, MS1->Cols() - 1).toLongLong();
        const QList<SheetLine> lines = SheetLines(db::main(), sheet, SessionDeptNo, SessionPostNo);
        MS2->setRedraw(false);
        MS3->setRedraw(false);
        Label2->setText(MS1->TextMatrix(row, 1) + QStringLiteral("  [") + MS1->TextMatrix(row, 2) + QStringLiteral("] 考评日期范围：")
                        + MS1->TextMatrix(row, 3));
        // Each grid's rows in one fill; then the bold values and the heights.
        platform::FlexGridRows grades(MS2->Cols()), typed(MS3->Cols());
        for (const SheetLine &l : lines) {
            platform::FlexGridRows &out = l.typed() ? typed : grades;
            out.addRow();
            out.setText(0, QString::number(out.rows()));
            out.setText(ColItem, l.itemName);
            out.setText(ColStandard, l.description);
            out.setText(ColSummary, l.summary);
            out.setText(ColExplanation, l.explanation);
            // An item without a score stays blank and does not become 0: a blank row is skipped on
            // saving, while a 0 would demand an explanation.
            const QString score = l.score.isValid() ? vb::CStr(l.score.toDouble()) : QString();
            if (&out == &grades) {
                out.setText(ColValue, l.grade);
                out.setText(Ms2Score, score);
                // The choices are fetched with the sheet and kept in the row, so opening the list
                // on a cell later needs no query.
                out.setText(Ms2Choices, 等级列表(l.itemId, l.graded));
                out.setText(Ms2SheetItem, QString::number(l.sheetItemId));
            } else {
                out.setText(ColValue, score);
                out.setText(Ms3FullMarks, l.fullMarks);
                out.setText(Ms3SheetItem, QString::number(l.sheetItemId));
            }
        }
        // The same finishing for both grids. Row heights come after Fill because they are worked
        // out from the texts in the cells.
        for (auto [grid, rows] : {std::pair{MS2, &grades}, std::pair{MS3, &typed}}) {
            grid->Fill(*rows);
            for (int r = 1; r < grid->Rows(); ++r) {
                QFont bold = grid->cellFont(r, ColValue);
                bold.setBold(true);
                grid->setCellFont(r, ColValue, bold);
                fitRowHeight(grid, r);
            }
            if (grid->Rows() > 1)
                grid->setRow(grid->Rows() - 1);
        }
        Text2->setPlainText(SheetOpinion(db::main(), sheet, SessionDeptNo, SessionPostNo));
        // Set only after the last query has succeeded, so a sheet that failed on the way cannot be
        // saved.
        m_sheet = sheet;
        MS2->setRedraw(true);
        MS3->setRedraw(true);
        // The score tab opens when it has rows, otherwise the grade tab if that has some; with
        // both empty the score tab is shown.
        TabStrip1->setCurrentIndex(MS3->Rows() > 1 ? 0 : MS2->Rows() > 1 ? 1 : 0);
        TabStrip1_Click();
        // Marks the clicked sheet again across columns 0 to 4, the visible ones.
        MS1->setRow(row);
        MS1->setCol(0);
        MS1->setColSel(4);
    } catch (const db::Error &e) {
        // A sheet read in part is no sheet: nothing of it is saved.
        m_sheet = 0;
        // The rows already filled are removed before redrawing is turned on, so no part of the
        // failed sheet appears.
        MS2->setRows(1);
        MS3->setRows(1);
        MS2->setRedraw(true);
        MS3->setRedraw(true);
        InfoBox(e.description());
    }
}

QString frm考评数据输入::等级列表(qint64 itemId, bool graded) { return ChoiceList(db::main(), itemId, graded); }

void frm考评数据输入::TabStrip1_Click()
{
    // An open editor belongs to the panel being left, so it is closed before the switch.
    hideEditors();
    panels->setCurrentWidget(TabStrip1->currentIndex() == 0 ? Picture5 : Picture4);
    // The free width is shared again for both grids, so that the panel now shown fits its present
    // size.
    shareColumns(MS2);
    shareColumns(MS3);
}

// ---- Editors -------------------------------------------------------------------------

void frm考评数据输入::placeOver(QWidget *editor, platform::FlexGrid *grid, bool ownHeight)
{
    const QRect cell = grid->cellRectPixels(grid->Row(), grid->Col());
    QRect r(cell.left(), cell.top(), cell.width(), ownHeight ? editor->height() : cell.height());
    // An editor taller than its cell would run past the lower edge in the last rows. It is then
    // aligned with the bottom of the cell and extends upwards.
    if (ownHeight && r.bottom() > grid->height())
        r.moveBottom(cell.bottom());
    editor->setGeometry(r);
    editor->show();
    editor->raise();
    editor->setFocus();
}

void frm考评数据输入::MS2_Click()
{
    com1->hide();
    Text3->hide();
    const int row = MS2->Row();
    if (MS2->Rows() < 2 || row < 1)
        return;
    if (MS2->Col() == ColValue) {
        com1->clear();
        GradeScores.clear();
        const QString choices = MS2->TextMatrix(row, Ms2Choices);
        if (!choices.isEmpty())
            for (const QString &line : choices.split(QStringLiteral("\r\n"))) {
                // Each line is label%score: 优%95 puts 优 in the box and 95 at the same position in
                // GradeScores. A line without the sign counts as a label with score 0.
                const int at = line.indexOf(QLatin1Char('%'));
                com1->addItem(at < 0 ? line : line.left(at));
                GradeScores.append(at < 0 ? 0 : vb::Val(line.mid(at + 1)));
            }
        // A stored label that is no longer among the choices gives -1: the box opens with nothing
        // selected, and the row keeps its label and score.
        const int match = com1->findText(MS2->TextMatrix(row, ColValue), Qt::MatchExactly);
        com1->setCurrentIndex(match);
        // Takes the score of the matching choice into the row again, in case the stored one
        // differs. com1_Click hides the box at its end, so placeOver has to come after it.
        if (match >= 0)
            com1_Click();
        com1->setFixedHeight(com1->sizeHint().height());
        placeOver(com1, MS2, true);
    } else if (MS2->Col() == ColExplanation) {
        Text3->setPlainText(MS2->TextMatrix(row, ColExplanation));
        placeOver(Text3, MS2, true);
    }
}

void frm考评数据输入::com1_Click()
{
    const int row = MS2->Row();
    // No choice is -1, and nothing is written then.
    const int i = com1->currentIndex();
    if (row < 1 || i < 0)
        return;
    MS2->setTextMatrix(row, ColValue, com1->currentText());
    // GradeScores runs parallel to the entries of com1, so the index of the label finds its score.
    // Label and score must change together, because both are saved.
    MS2->setTextMatrix(row, Ms2Score, vb::CStr(GradeScores.value(i)));
    QFont bold = MS2->cellFont(row, ColValue);
    bold.setBold(true);
    MS2->setCellFont(row, ColValue, bold);
    MS2->setCellAlignment(row, ColValue, platform::FlexGrid::flexAlignCenterCenter);
    com1->hide();
}

void frm考评数据输入::MS3_Click()
{
    Text1->hide();
    Text4->hide();
    const int row = MS3->Row();
    if (MS3->Rows() < 2 || row < 1)
        return;
    if (MS3->Col() == ColValue) {
        // Filled from the cell each time, so the editor never shows the value of a row edited
        // earlier.
        Text1->setText(MS3->TextMatrix(row, ColValue));
        placeOver(Text1, MS3, false);
        Text1->selectAll();
    } else if (MS3->Col() == ColExplanation) {
        Text4->setPlainText(MS3->TextMatrix(row, ColExplanation));
        placeOver(Text4, MS3, false);
    }
}

void frm考评数据输入::Text1_Enter() { takeTypedScore(); }

bool frm考评数据输入::takeTypedScore()
{
    // On either refusal the editor stays open with its text and the cell keeps its old value; the
    // false result also stops a save under way.
    double value = 0;
    if (!typedNumber(Text1->text(), &value)) {
        ui::MsgBox(QStringLiteral("请输入数字！"), ui::vbInformation);
        Text1->selectAll();
        Text1->setFocus();
        return false;
    }
    // Full marks themselves are allowed: with 20, a score of 20 passes and 20.5 is refused.
    if (value > vb::Val(MS3->TextMatrix(MS3->Row(), Ms3FullMarks))) {
        ui::MsgBox(QStringLiteral("您输入的分值不能大于满分值！"), ui::vbOKOnly);
        return false;
    }
    // The text is stored as typed, only trimmed, and is not written back in another number format.
    MS3->setTextMatrix(MS3->Row(), ColValue, Text1->text().trimmed());
    Text1->hide();
    return true;
}

bool frm考评数据输入::takeOpenScore()
{
    // Without a score row there is nothing to take over, so the save may go on.
    const int row = MS3->Row();
    if (row < 1 || row >= MS3->Rows())
        return true;
    return platform::TakeOpenCellEdit(Text1, Text1->text(), MS3->TextMatrix(row, ColValue), [this] { return takeTypedScore(); });
}

bool frm考评数据输入::eventFilter(QObject *watched, QEvent *event)
{
    // A grid that changes size shares its free width again.
    if ((watched == MS2 || watched == MS3) && event->type() == QEvent::Resize) {
        shareColumns(static_cast<platform::FlexGrid *>(watched));
        // False lets the grid handle its own resize as well.
        return false;
    }
    if (watched == Label6 && event->type() == QEvent::MouseButtonRelease) {
        Label6_Click();
        return true;
    }
    // Enter ends the editing. Only Text1 needs its value checked and taken; the explanations are
    // already in the grid through textChanged, so hiding is enough. Returning true keeps the
    // editor from adding a line break.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Text1) {
                Text1_Enter();
                return true;
            }
            if (watched == Text3 || watched == Text4) {
                static_cast<QWidget *>(watched)->hide();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Saving ----------------------------------------------------------------------------

void frm考评数据输入::计算分值(platform::FlexGrid *grid, int row)
{
    // The last column but one holds the sheet item in both grids, so this works for either without
    // being told which it is.
    RecomputeItemScore(db::main(), grid->TextMatrix(row, grid->Cols() - 2).toLongLong());
}

void frm考评数据输入::Command3_Click()
{
    if (ui::RefuseUnloaded(this))
        return;
    // A score typed without Enter is taken as Enter takes it, or the save stops
    // with the check's message.
    if (!takeOpenScore())
        return;
    ScoreSave save;
    save.sheetId = m_sheet;
    // Row 0 is the heading. The values follow the order of ChosenScore's fields: sheet item,
    // label, score, explanation; the score comes from the hidden column, not from the label.
    for (int r = 1; r < MS2->Rows(); ++r)
        save.grades.append({MS2->TextMatrix(r, Ms2SheetItem).toLongLong(), MS2->TextMatrix(r, ColValue),
                            MS2->TextMatrix(r, Ms2Score), MS2->TextMatrix(r, ColExplanation)});
    // Scored rows have no label, and the visible value itself is the score.
    for (int r = 1; r < MS3->Rows(); ++r)
        save.typed.append({MS3->TextMatrix(r, Ms3SheetItem).toLongLong(), QString(), MS3->TextMatrix(r, ColValue),
                           MS3->TextMatrix(r, ColExplanation)});
    save.opinion = Text2->toPlainText();
    save.posts = MyPosts;
    save.deptNo = SessionDeptNo;
    save.postNo = SessionPostNo;
    save.employeeNo = SessionEmployeeNo;
    save.employeeName = SessionEmployeeName;
    // Stops before the database is asked when no sheet is loaded or the employee holds no post.
    if (m_sheet == 0 || MyPosts.isEmpty()) {
        PlainBox(SaveMessage(SaveResult::NoSheet));
        return;
    }
    // Any index from 0 up is a row at fault and -1 means none, so a fault in the very first row
    // counts too.
    if (ZeroScoreWithoutExplanation(save) >= 0) {
        ui::MsgBox(SaveMessage(SaveResult::ZeroWithoutExplanation), ui::vbOKOnly);
        return;
    }
    SaveResult result = SaveResult::Saved;
    try {
        // Declared inside the try block, so the pointer is back to normal before the handler opens
        // its message.
        Hourglass hourglass;
        result = SaveScores(db::main(), save);
    } catch (const db::Error &e) {
        InfoBox(e.description());
        return;
    }
    // The sheet was published in the meantime. Refreshing takes it off the list and unloads it;
    // after an ordinary save the sheet stays loaded and no message appears.
    if (result == SaveResult::SheetClosed) {
        PlainBox(SaveMessage(result));
        Form_Activate();
    }
}

void RegisterScoringWindow()
{
    platform::ScreenInfo info;
    // A new window is made each time the registry calls this, and it loads its data when first
    // shown, not here.
    info.create = [] { return new frm考评数据输入; };
    info.hourglass = true;
    platform::ScreenRegistry::instance().add(ScoringScreen, info);
}

} // namespace evaluation::rounds::gui

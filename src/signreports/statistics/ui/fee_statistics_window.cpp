/*
 * Shows fee statistics for one department, a set of ticked fee items and a year-month, as advance
 * receipts on the first tab and actual receipts on the second. The constructor lays out the
 * controls and then loads the server's month, the departments and the items; the heads are written
 * only if that succeeds. Command1_Click checks the input, collects the ticked items and hands them
 * to runAdvance or runActual by the tab in front, and these query and fill their own grid.
 * Exceptions from the queries come back to Command1_Click, which shows them. Layout figures are
 * twips and are converted to pixels where Qt needs them.
 */
#include "fee_statistics_window.h"
#include "statistics_ui.h"

#include "signreports/statistics/fee_statistics.h"

#include "common/db.h"
#include "common/frmtoexcel.h"
#include "common/layout.h"
#include "common/lookups.h"
#include "common/session.h"
#include "common/serverclock.h"
#include "platform/elidedlabel.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QApplication>
#include <QEvent>

namespace signreports::gui {

namespace {

QString u8(const char *s) { return QString::fromUtf8(s); }

// twX and twY turn pixels into twips, pxX and pxY turn twips into pixels. Mixing the two units in
// one sum gives wrong sizes, so resizeEvent converts each Qt size before it calculates.
int twX(int px) { return platform::PixelsToTwipsX(px); }
int twY(int px) { return platform::PixelsToTwipsY(px); }
int pxX(int tw) { return platform::TwipsToPixelsX(tw); }
int pxY(int tw) { return platform::TwipsToPixelsY(tw); }

// The hourglass for the length of a scope, back to normal on every way out.
struct Hourglass {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; a copy of this
    // struct would restore once too often.
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};

void inform(const QString &text) { ui::MsgBox(text, ui::vbOKOnly | ui::vbInformation, QApplication::applicationName()); }

// The text before the first blank of a list entry (its code).
QString codeOf(const QString &entry) { return entry.section(QLatin1Char(' '), 0, 0); }

} // namespace

frm考核统计::frm考核统计(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(u8("考核统计"));
    // The window is still hidden, so Qt holds the resize event back until it is shown. By then the
    // controls that resizeEvent reads exist.
    resize(sizeHint());

    Label1 = new QLabel(u8("考核统计部门"), this);
    PlaceTwips(Label1, 90, 135, 1140, 240);
    Combo1 = new QComboBox(this);
    PlaceTwips(Combo1, 1245, 75, 4140, 300);

    SSTab1 = new QTabWidget(this);
    PlaceTwips(SSTab1, 75, 480, 8040, 4500);
    auto *tab0 = new QWidget;
    auto *tab1 = new QWidget;
    SSTab1->addTab(tab0, u8("预收"));
    SSTab1->addTab(tab1, u8("实收"));
    // The numbers run crosswise: MSFlexGrid2 lies on tab 0 (预收) and MSFlexGrid1 on tab 1 (实收). The
    // click handlers choose by tab index, so the order of the two addTab calls must not change.
    MSFlexGrid2 = new platform::FlexGrid(tab0);
    MSFlexGrid1 = new platform::FlexGrid(tab1);
    PlaceTwips(MSFlexGrid2, 30, 30, 7845, 3945);
    PlaceTwips(MSFlexGrid1, 30, 30, 7845, 3945);

    MSFlexGrid1->setRows(2);
    // One column for the item name and five for amounts, which runActual fills from cells 1 to 5.
    MSFlexGrid1->setCols(6);
    MSFlexGrid1->setFixedRows(1);
    MSFlexGrid1->setFixedCols(1);
    MSFlexGrid1->setFormatString(u8("^收费类别             |>合计                  |>以前年度             |>年初至当前月          "
                                    "|>当前次月至年末         |>以后年度            "));

    // The 16 rows are two head rows, the earlier years, twelve months and the total (2 + 1 + 12 +
    // 1). The columns are the row head, twelve months, the later years and the total, which makes
    // 15, and a hidden one at index 15.
    MSFlexGrid2->setRows(16);
    MSFlexGrid2->setCols(16);
    MSFlexGrid2->setFixedRows(2);
    MSFlexGrid2->setFixedCols(1);
    MSFlexGrid2->setMergeCells(platform::FlexGrid::flexMergeFree);
    // One entry, fourteen more from the loop and an empty one behind the closing "|" give the 16
    // columns set above.
    QString format = u8("^业户");
    for (int c = 1; c <= 14; ++c)
        format += u8("|^预收月份");
    MSFlexGrid2->setFormatString(format + QStringLiteral("|"));

    Frame1[1] = new QGroupBox(u8("收费项目"), this);
    PlaceTwips(Frame1[1], 8145, 480, 3045, 3120);
    Check3 = new QCheckBox(u8("全选"), Frame1[1]);
    PlaceTwips(Check3, 2295, 0, 700, 240);
    Combo2 = new QListWidget(Frame1[1]);
    PlaceTwips(Combo2, 75, 255, 2880, 2790);

    Picture1 = new QFrame(this);
    PlaceTwips(Picture1, 8145, 3630, 3045, 1350);
    Frame1[0] = new QGroupBox(u8("统计年月范围"), Picture1);
    PlaceTwips(Frame1[0], 105, 90, 2820, 675);
    Text1 = new QLineEdit(Frame1[0]);
    PlaceTwips(Text1, 105, 225, 2625, 315);
    Command1 = new QPushButton(u8("统计"), Picture1);
    PlaceTwips(Command1, 630, 855, 1125, 315);
    Command2 = new QPushButton(u8("输出Excel"), Picture1);
    PlaceTwips(Command2, 1800, 855, 1125, 315);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    const QString texts[7] = {u8("部门"), ::SessionDeptName + QLatin1Char(' '), u8("岗位"), ::SessionPostName + QLatin1Char(' '),
                              QString(), QString(), QString()};
    // Panel 4 is empty and the only one that stretches, so it takes the spare width and pushes the
    // date and time panels to the right.
    for (int i = 0; i < 7; ++i) {
        Panels[i] = new QLabel(texts[i], StatusBar1);
        StatusBar1->addWidget(Panels[i], i == 4 ? 1 : 0);
    }
    // The department and the post as long as the user's are: cut with an
    // ellipsis, the whole on hover.
    platform::ElideWhereCut(Panels[1]);
    platform::ElideWhereCut(Panels[3]);
    // The server's date and time, shown once the loading has read them.
    auto *clock = new common::ServerClock(Panels[5], Panels[6], QStringLiteral("HH:mm:ss"), 1000, this);

    // `clicked` comes from the user's action, not from a state set in code.
    connect(Check3, &QCheckBox::clicked, this, [this] { Check3_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    Text1->installEventFilter(this);

    // Loading: the year-month from the server's date, tab 预收, the lists, the heads.
    CenterFormInMdi(this);
    SSTab1->setCurrentIndex(0);
    // The server's month, the departments and the fee items: a window that
    // could not read them closes.
    const bool loaded = ui::LoadWindow(this, [this, clock] {
        // The handler below receives what is thrown here or in loadLists; the clock is set only
        // once the server's time has been read.
        const QDateTime server = common::ServerDateTime(db::main());
        clock->set(server);
        Text1->setText(server.toString(QStringLiteral("yyyyMM")));
        loadLists();
    }, [](const std::exception &e) { inform(ui::LoadFailureText(e)); });
    // The year comes from the text just loaded: "202405" gives "2024".
    if (loaded)
        WriteAdvanceHeads(Text1->text().left(4));
}

QSize frm考核统计::sizeHint() const { return {pxX(11235), pxY(5355)}; }

// Each entry is the code, a blank and the name. codeOf later cuts at the first blank to get the
// code back, so a code must not contain one.
void frm考核统计::loadLists()
{
    Combo1->clear();
    db::main().forEach(QStringLiteral("SELECT 职能部门编号, 职能部门名称 FROM 职能部门new WHERE 终止日期 IS NULL"
                                      " ORDER BY 职能部门编号"),
                       {}, [&](const db::Row &r) {
                           Combo1->addItem(r.str(QStringLiteral("职能部门编号")) + QLatin1Char(' ')
                                           + r.str(QStringLiteral("职能部门名称")));
                       });
    // Qt selects the first entry by itself when an empty combo box is filled. Clearing that makes
    // the user choose, which Command1_Click checks.
    Combo1->setCurrentIndex(-1);
    Combo2->clear();
    db::main().forEach(QStringLiteral("SELECT DH, XM FROM SETUPSFXM ORDER BY DH"), {}, [&](const db::Row &r) {
        auto *item = new QListWidgetItem(r.str(QStringLiteral("DH")) + QLatin1Char(' ') + r.str(QStringLiteral("XM")), Combo2);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An item shows its check box only once it has a check state, so this is needed even for
        // the unticked start.
        item->setCheckState(Qt::Unchecked);
    });
}

// Only texts from the given row and column on are emptied. With (2, 1) the two head rows and the
// row heads of the advance grid stay.
void frm考核统计::ClearGridCells(platform::FlexGrid *grid, int firstRow, int firstCol)
{
    grid->setRedraw(false);
    for (int r = firstRow; r < grid->Rows(); ++r)
        for (int c = firstCol; c < grid->Cols(); ++c)
            grid->setTextMatrix(r, c, QString());
    grid->setRedraw(true);
}

void frm考核统计::WriteAdvanceHeads(const QString &year)
{
    platform::FlexGrid *g = MSFlexGrid2;
    g->setRedraw(false);
    g->setTextMatrix(0, 0, u8("业户"));
    g->setTextMatrix(1, 0, u8("业户"));
    for (int c = 1; c <= 14; ++c)
        g->setTextMatrix(0, c, u8("预收月份"));
    // Month k heads column k and row k + 2, since row 2 belongs to the earlier years: for 2024 and
    // k = 3, "202403" stands in column 3 and row 5.
    for (int k = 1; k <= 12; ++k) {
        const QString key = year + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
        g->setTextMatrix(1, k, key);
        g->setTextMatrix(k + 2, 0, key);
    }
    g->setTextMatrix(1, 13, u8("以后年度"));
    g->setTextMatrix(1, 14, u8("合计"));
    g->setTextMatrix(2, 0, u8("以前年度"));
    g->setTextMatrix(15, 0, u8("合计"));
    // Free merging joins neighbouring cells of equal text. That is why 业户 is written into both
    // head rows and 预收月份 into all of columns 1 to 14: each shows as one large head.
    g->setMergeRow(0, true);
    g->setMergeCol(0, true);
    fitAdvanceColumns();
    g->setRedraw(true);
}

void frm考核统计::fitAdvanceColumns()
{
    // Every column as wide as its widest text, so that nothing is clipped;
    // the last column stays hidden.
    AutoFitGridColumns(MSFlexGrid2, this);
    // Must follow the fit, so that no width given there brings the spare column into view.
    MSFlexGrid2->setColWidth(15, 0);
}

void frm考核统计::Check3_Click()
{
    // The state goes one way, from the box to the items; ticking a single item later does not
    // change the box.
    const Qt::CheckState state = Check3->checkState() == Qt::Checked ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < Combo2->count(); ++i)
        Combo2->item(i)->setCheckState(state);
}

void frm考核统计::Text1_LostFocus() { WriteAdvanceHeads(Text1->text().trimmed().left(4)); }

bool frm考核统计::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == Text1 && e->type() == QEvent::FocusOut)
        Text1_LostFocus();
    // The event is passed on, not consumed, because the line edit must still handle the loss of
    // focus itself.
    return QWidget::eventFilter(watched, e);
}

void frm考核统计::Command1_Click()
{
    Hourglass hourglass;
    // An exception must not leave a Qt slot, so whatever the statistics throw ends as a message
    // here. The hourglass stands outside the block and goes away on each return.
    try {
        if (Combo1->currentIndex() < 0) {
            inform(u8("请选择考核统计部门！"));
            return;
        }
        if (!statistics::IsValidYearMonth(Text1->text())) {
            inform(u8("年月非法"));
            Text1->setFocus();
            return;
        }
        QStringList codes, names;
        for (int i = 0; i < Combo2->count(); ++i)
            if (Combo2->item(i)->checkState() == Qt::Checked) {
                // The entry "03 物业 费" gives the code "03" and the name "物业 费", as the name is
                // everything after the first blank. Both lists grow together, so an index means
                // the same item in each.
                const QString entry = Combo2->item(i)->text();
                codes << codeOf(entry);
                names << entry.section(QLatin1Char(' '), 1);
            }
        // "202405" splits into the year "2024" and the month 5. Blanks around the text are cut
        // first, as left and right would count them.
        const QString ym = Text1->text().trimmed();
        if (SSTab1->currentIndex() == 1)
            runActual(codes, names, ym.left(4), ym.right(2).toInt());
        else
            runAdvance(codes, ym.left(4), ym.right(2).toInt());
    } catch (const std::exception &e) {
        inform(QString::fromUtf8(e.what()));
    }
}

void frm考核统计::runAdvance(const QStringList &codes, const QString &year, int month)
{
    // Cleared before the items are checked, so that figures of an earlier run do not stay behind
    // the message or a failed query.
    ClearGridCells(MSFlexGrid2, 2, 1);
    if (codes.isEmpty()) {
        inform(u8("请选择收费项目！"));
        return;
    }
    WriteAdvanceHeads(year);
    const statistics::AdvanceReceipts result = statistics::AdvanceReceiptStatistic(
        db::main(), {codeOf(Combo1->currentText()), codes, year.toInt(), month});
    // The body rows in one fill, each behind its row head; the widths after.
    platform::FlexGrid *g = MSFlexGrid2;
    // The result is 14 by 14 without heads, so cells[r][c] goes to grid row r + 2 and column c +
    // 1; cells[0][0] is the earlier years in the first month. The fill brings whole rows, so each
    // row head is read back from the grid, which is why WriteAdvanceHeads has to run first.
    platform::FlexGridRows rows(g->Cols());
    rows.reserve(14);
    for (int r = 0; r < 14; ++r) {
        rows.addRow();
        rows.setText(0, g->TextMatrix(r + 2, 0));
        for (int c = 0; c < 14; ++c)
            rows.setText(c + 1, result.cells[r][c]);
    }
    g->setRedraw(false);
    g->Fill(rows);
    fitAdvanceColumns();
    g->setRedraw(true);
    tellSkipped(result.skippedLines);
}

void frm考核统计::runActual(const QStringList &codes, const QStringList &names, const QString &year, int month)
{
    platform::FlexGrid *g = MSFlexGrid1;
    // Leaves the head row alone, so an early return or a failed query shows no old amounts.
    g->setRows(1);
    if (codes.isEmpty()) {
        inform(u8("请选择收费项目！"));
        return;
    }
    // One row per item and the total row, filled at once; the name column
    // widens to the widest name, never narrows. A failing read leaves the
    // names with their amounts empty.
    auto fill = [&](const statistics::ActualReceipts *result) {
        platform::FlexGridRows rows(g->Cols());
        rows.reserve(int(names.size()) + 1);
        // One pass more than there are names: the last one makes the total row.
        for (qsizetype i = 0; i <= names.size(); ++i) {
            rows.addRow();
            rows.setText(0, i < names.size() ? names[i] : u8("合计"));
            if (!result)
                continue;
            // `cells` is null when the result has fewer rows than there are names; that row then
            // keeps its name and empty amounts. The index equals the grid column, so cell 0 is not
            // read.
            const QString *cells = i < names.size() ? (i < result->rows.size() ? result->rows[i].cells : nullptr) : result->total;
            for (int c = 1; cells && c <= 5; ++c)
                rows.setText(c, cells[c]);
        }
        g->setRedraw(false);
        g->Fill(rows);
        const int width = g->fittedTextWidth(0, font(), 1);
        if (width > g->ColWidth(0))
            g->setColWidth(0, width);
        g->setRow(g->Rows() - 1);
        g->setRedraw(true);
    };
    statistics::ActualReceipts result;
    try {
        result = statistics::ActualReceiptStatistic(db::main(), {codeOf(Combo1->currentText()), codes, year.toInt(), month});
    } catch (...) {
        // The names are shown first, then the exception goes on to Command1_Click for the message.
        fill(nullptr);
        throw;
    }
    fill(&result);
    tellSkipped(result.skippedLines);
}

// Called after the grid is filled, so the note appears over the figures it is about; a count of
// zero says nothing.
void frm考核统计::tellSkipped(int lines)
{
    if (lines > 0)
        inform(u8("有 %1 条收费记录的收费年月不是六位年月，未计入统计。").arg(lines));
}

void frm考核统计::Command2_Click()
{
    // The grid of the tab in front is handed over as it stands, without a new query.
    if (SSTab1->currentIndex() == 0)
        frmToExcel::Show(*MSFlexGrid2, u8("预收考核统计"), u8("预收考核统计"));
    else
        frmToExcel::Show(*MSFlexGrid1, u8("实收考核统计"), u8("实收考核统计"));
}

void frm考核统计::resizeEvent(QResizeEvent *e)
{
    // The steps build on each other and must keep their order: the tabs are sized first, the item
    // frame is placed at their right edge and takes its height from them, the button panel goes
    // below the frame, and the grids fill the tabs last. A skipped step leaves the old size, and
    // the later ones go on from that.
    QWidget::resizeEvent(e);
    // Each step on its own; a step that would give a negative size is skipped.
    const int width = twX(this->width()), height = twY(this->height());
    auto ok = [](int v) { return v >= 0; };
    const int statusH = twY(StatusBar1->sizeHint().height());
    StatusBar1->setGeometry(0, this->height() - StatusBar1->sizeHint().height(), this->width(),
                            StatusBar1->sizeHint().height());
    // At the starting width of 11235 twips, with the frame's 3045, this leaves 7890 for the tabs.
    const int tabW = width - twX(Frame1[1]->width()) - 300;
    if (ok(tabW))
        SSTab1->resize(pxX(tabW), SSTab1->height());
    const int tabH = height - twY(Combo1->height()) - statusH - 700;
    if (ok(tabH))
        SSTab1->resize(SSTab1->width(), pxY(tabH));
    Frame1[1]->move(SSTab1->x() + SSTab1->width() + pxX(40), Frame1[1]->y());
    const int frameH = twY(SSTab1->height()) - twY(Picture1->height()) - 40;
    if (ok(frameH))
        Frame1[1]->resize(Frame1[1]->width(), pxY(frameH));
    Picture1->move(Frame1[1]->x(), Frame1[1]->y() + Frame1[1]->height() + pxY(40));
    const int gridW = twX(SSTab1->width()) - 200, gridH = twY(SSTab1->height()) - 560;
    if (ok(gridW) && ok(gridH)) {
        MSFlexGrid2->resize(pxX(gridW), pxY(gridH));
        // Both grids get the same size, so the one on the hidden tab already fits when its tab is
        // opened.
        MSFlexGrid1->resize(MSFlexGrid2->size());
    }
}

} // namespace signreports::gui

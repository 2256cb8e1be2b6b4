/*
 * Lets the user choose which columns of a grid go into a workbook, then writes them. Show reuses
 * or builds the single dialog, and Config copies the source grid's heads into Grid1, where row 0
 * holds the heads and row 1 the ticks. Command2_Click checks the inputs and hands the remembered
 * source to To_Execl, which reads ticks and text boxes, gathers the cells into a SheetContent and
 * passes it to the sheet writer. Cells are read when the export runs, not in Config, so the grid
 * has to live until then. m_lastError and m_notReplaced carry the outcome back.
 */
#include "frmtoexcel.h"

#include "layout.h"
#include "xlsxexport.h"

#include "platform/clock.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/storedfile.h"
#include "platform/ui.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A guarded pointer: it turns null by itself when the closed dialog is deleted, and that is how
// instance() knows to build a new one.
QPointer<frmToExcel> g_dialog;

// To_Execl tests only whether the cell under a head is empty, so this mark is for the eye and
// another non-empty text would select the column as well.
const QString kTick = QStringLiteral("√");

} // namespace

frmToExcel *frmToExcel::openInstance() { return g_dialog.data(); }

// Returns the same dialog until it has been deleted; after that the typed path, the Tag and the
// column choice start afresh with the new one.
frmToExcel *frmToExcel::instance()
{
    if (!g_dialog) {
        // A window of its own, closed with the main window.
        QMdiArea *mdi = platform::ScreenRegistry::instance().mdiArea();
        g_dialog = new frmToExcel(mdi ? mdi->window() : nullptr);
    }
    return g_dialog.data();
}

frmToExcel *frmToExcel::Show(platform::FlexGrid &grid, const QString &sheetName, const QString &title)
{
    frmToExcel *dialog = instance();
    dialog->Config(grid, sheetName, title);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

frmToExcel::frmToExcel(QWidget *parent) : QWidget(parent, Qt::Dialog)
{
    // Closing destroys the dialog, which empties g_dialog. The deletion is deferred to the event
    // loop, so a handler that calls close() can still return through its own members.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("输出到Excel"));

    for (int i = 0; i < 3; ++i) {
        Label1[i] = new QLabel(this);
        Text1[i] = new QLineEdit(this);
    }
    Label1[0]->setText(QStringLiteral("Excel文件路径和名称"));
    Label1[1]->setText(QStringLiteral("文档标题"));
    Label1[2]->setText(QStringLiteral("工作表名称"));
    Command1 = new QToolButton(this);
    Command1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    Check1 = new QCheckBox(QStringLiteral("输出后打开工作簿"), this);
    Check1->setChecked(true);
    Shape1 = new QFrame(this);
    Shape1->setFrameShape(QFrame::Box);
    Grid1 = new platform::FlexGrid(Shape1);
    // Two rows and no fixed column: the fixed row 0 takes the heads, row 1 the ticks. The columns
    // come later, from Config.
    Grid1->setFixedCols(0);
    Grid1->setRows(2);
    Grid1->setFixedRows(1);
    Grid1->setCols(0);
    Command2 = new QPushButton(QStringLiteral("确定"), this);
    Command3 = new QPushButton(QStringLiteral("退出"), this);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->showMessage(QStringLiteral("提示: 打“√”表示要输出的列，双击可取消选择。"));

    auto *frame = new QVBoxLayout(Shape1);
    frame->setContentsMargins(2, 2, 2, 2);
    frame->addWidget(Grid1);
    auto *form = new QGridLayout;
    form->addWidget(Label1[0], 0, 0, 1, 3);
    form->addWidget(Text1[0], 1, 0, 1, 2);
    form->addWidget(Command1, 1, 2);
    form->addWidget(Label1[1], 2, 0);
    form->addWidget(Text1[1], 2, 1, 1, 2);
    form->addWidget(Label1[2], 3, 0);
    form->addWidget(Text1[2], 3, 1, 1, 2);
    form->addWidget(Check1, 4, 0, 1, 3);
    form->addWidget(Shape1, 5, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    form->addLayout(buttons, 6, 0, 1, 3);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(StatusBar1);
    form->setColumnStretch(1, 1);
    Grid1->setMinimumWidth(480);
    // Room for exactly the two rows, the horizontal scroll bar, the frame and 4 pixels to spare,
    // so a wide grid scrolls sideways without hiding the tick row.
    Grid1->setFixedHeight(Grid1->horizontalScrollBar()->sizeHint().height()
                          + 2 * Grid1->verticalHeader()->defaultSectionSize() + 2 * Grid1->frameWidth() + 4);
    setFixedSize(sizeHint().expandedTo(QSize(520, 0)));

    connect(Command1, &QToolButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { close(); });
    connect(Grid1, &platform::FlexGrid::Click, this, [this](int row, int col) { Grid1_Click(row, col); });
    connect(Grid1, &platform::FlexGrid::DblClick, this, [this](int row, int col) { Grid1_DblClick(row, col); });

    CenterFormInMdi(this);
}

void frmToExcel::Config(platform::FlexGrid &grid, const QString &sheetName, const QString &title)
{
    // Held as a QPointer, so a source grid destroyed while the dialog is still open reads as null
    // in Command2_Click instead of dangling.
    m_source = &grid;
    const int cols = grid.Cols();
    Grid1->setCols(cols);
    // Each column is named by its own head: the lower row of a two-row head
    // (the upper one is shared by the columns under it), the upper where the
    // lower is empty; without the blanks a grid pads its heads with.
    const int headRow = grid.FixedRows() == 2 ? 1 : 0;
    for (int i = 0; i < cols; ++i) {
        QString head = grid.TextMatrix(headRow, i).trimmed();
        // With a one-row head this reads row 0 a second time and stays empty; such columns are
        // dropped further down.
        if (head.isEmpty())
            head = grid.TextMatrix(0, i).trimmed();
        Grid1->setTextMatrix(0, i, head);
        Grid1->setColAlignmentFixed(i, grid.ColAlignmentFixed(i));
        Grid1->setTextMatrix(1, i, kTick);
        Grid1->setColWidth(i, grid.ColWidth(i));
    }
    // Fitting comes before the loop that hides columns, so the zero widths set there are the ones
    // that stay.
    AutoFitGridColumns(Grid1, this);
    // A column without a head cannot be seen or ticked.
    for (int i = 0; i < cols; ++i)
        if (Grid1->TextMatrix(0, i).isEmpty()) {
            // Width 0 hides the column and the empty tick makes To_Execl pass over it; both are
            // needed, since To_Execl does not look at widths.
            Grid1->setColWidth(i, 0);
            Grid1->setTextMatrix(1, i, QString());
        }
    Text1[1]->setText(title);
    Text1[2]->setText(sheetName);
}

// A click anywhere in a column ticks it, whichever row was hit. It sets the mark and does not
// toggle it; only Grid1_DblClick clears it.
void frmToExcel::Grid1_Click(int /*row*/, int col)
{
    if (col < 0 || col >= Grid1->Cols())
        return;
    Grid1->setTextMatrix(1, col, kTick);
    Grid1->setColAlignment(col, platform::FlexGrid::flexAlignCenterCenter);
}

void frmToExcel::Grid1_DblClick(int /*row*/, int col)
{
    if (col < 0 || col >= Grid1->Cols())
        return;
    Grid1->setTextMatrix(1, col, QString());
}

void frmToExcel::Command1_Click()
{
    // The chooser starts in the folder of the path typed, else in the
    // documents folder (where a bare name is written too).
    const QString typed = Text1[0]->text().trimmed();
    // Worked out before the test for an empty text; in that case the next test replaces the result
    // with the documents folder.
    QString dir = QFileInfo(platform::InDocumentsFolder(typed)).absolutePath();
    if (typed.isEmpty() || !QDir(dir).exists())
        dir = platform::DocumentsFolder();
    // A cancelled chooser gives an empty name, which leaves the typed path as it was.
    const QString file = ui::SaveFileOfKind(QStringLiteral("Excel文件路径和名称"), dir,
                                            QStringLiteral("Excel工作簿 (*.xlsx);;所有文件 (*)"));
    if (!file.isEmpty())
        Text1[0]->setText(QDir::toNativeSeparators(file));
}

void frmToExcel::Command2_Click()
{
    // Only the title and the sheet name are checked here; the path is checked in To_Execl.
    if (Text1[1]->text().isEmpty() || Text1[2]->text().isEmpty()) {
        ui::MsgBox(QStringLiteral("请输入标题内容"));
        return;
    }
    bool written = false;
    if (m_source) {
        written = To_Execl(*m_source);
    } else {
        m_lastError = QStringLiteral("要输出的表格已经关闭");
    }
    if (written)
        close();
    else if (!m_notReplaced)
        ui::MsgBox(QStringLiteral("输出到Execl失败: ") + m_lastError, ui::vbInformation);
}

bool frmToExcel::To_Execl(platform::FlexGrid &grid)
{
    // Both results of an earlier run are reset first, because Command2_Click reads them after this
    // returns.
    m_lastError.clear();
    m_notReplaced = false;
    QString path = Text1[0]->text().trimmed();
    if (path.isEmpty()) {
        ui::MsgBox(QStringLiteral("请确定输出的文件名"), ui::vbOKOnly, ui::applicationTitle());
        return false;
    }
    // A bare name is written in the documents folder, never in the program's
    // working folder; a name typed without an extension becomes a workbook
    // file name.
    if (QFileInfo(path).isRelative()) {
        // The full path goes back into the box, so the user sees where the file will land.
        path = QDir::toNativeSeparators(platform::InDocumentsFolder(path));
        Text1[0]->setText(path);
    }
    // Only a name with no suffix at all is completed: "report" becomes "report.xlsx", while
    // "report.v2" already counts "v2" as its suffix and stays.
    if (QFileInfo(path).suffix().isEmpty()) {
        // A name typed without its extension is not written over another
        // file's unasked; No writes nothing (and says nothing more).
        path += QStringLiteral(".xlsx");
        Text1[0]->setText(path);
        if (QFileInfo::exists(path) && !ui::AskToReplace(path, ui::applicationTitle())) {
            m_notReplaced = true;
            return false;
        }
    }
    if (grid.Rows() < 1 || grid.Cols() < 1) {
        m_lastError = QStringLiteral("表格中没有可输出的内容");
        return false;
    }

    QList<int> columns;
    // The source may have gained or lost columns since Config filled Grid1. With 8 columns listed
    // and 6 left in the source, only 0 to 5 are looked at, so neither grid is read out of range.
    const int cols = std::min(grid.Cols(), Grid1->Cols());
    for (int i = 0; i < cols; ++i)
        if (!Grid1->TextMatrix(1, i).isEmpty())
            columns << i;
    if (columns.isEmpty()) {
        m_lastError = QStringLiteral("没有选择要输出的列，请在列名下打“√”");
        return false;
    }

    common::xlsx::SheetContent sheet;
    sheet.sheetName = Text1[2]->text();
    sheet.title = Text1[1]->text();
    sheet.subtitle = Tag;
    sheet.dateLine = QStringLiteral("打印日期：") + platform::today().toString(QStringLiteral("yyyy年MM月dd日"));
    // Never more head rows than the grid has rows.
    sheet.headRows = std::min(grid.FixedRows(), grid.Rows());
    // Widths, number flags and the texts of each row all follow the order of `columns`, so entry k
    // means the same sheet column in all three. With columns 0, 2 and 5 ticked, entry 1 is grid
    // column 2.
    for (int c : columns) {
        // A grid width of 1500 becomes 15.0.
        sheet.columnWidths << grid.ColWidth(c) / 100.0;
        // Right-aligned and general columns hold numbers.
        sheet.numericColumns << (grid.ColAlignment(c) >= platform::FlexGrid::flexAlignRightTop);
    }
    const int rows = grid.Rows();
    sheet.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList texts;
        texts.reserve(columns.size());
        // A head's cells without the blanks the grid pads them with.
        for (int c : columns)
            texts << (r < sheet.headRows ? grid.TextMatrix(r, c).trimmed() : grid.TextMatrix(r, c));
        sheet.rows << texts;
    }

    if (!common::xlsx::writeSheet(QDir::fromNativeSeparators(path), sheet, &m_lastError))
        return false;
    // A workbook that will not open still counts as written: the user gets a message and the
    // result stays true, so Command2_Click closes the dialog.
    if (Check1->isChecked() && !ui::dialogs().shellOpen(QDir::fromNativeSeparators(path)))
        ui::MsgBox(QStringLiteral("工作簿已经输出，但没能打开它：") + path, ui::vbInformation);
    return true;
}

QString frmToExcel::RangeNom(int col, int row)
{
    // 156 is 26 one-letter names plus 5 × 26 two-letter ones, so the last name given is EZ for
    // column 155.
    if (col < 0 || col >= 156)
        return QString();
    const QChar letter(u'A' + col % 26);
    // The first letter counts full groups of 26, less one because the one-letter names take the
    // first group. Column 26 gives 26 / 26 - 1 = 0 and 26 % 26 = 0, hence "AA"; column 52 gives 1
    // and 0, hence "BA".
    const QString letters = col < 26 ? QString(letter) : QString(QChar(u'A' + col / 26 - 1)) + letter;
    return letters + QString::number(row);
}

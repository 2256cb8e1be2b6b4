/*
 * Lets the user choose an estate, a report type, a date range and whether to list void reports,
 * and fills a grid with the rows read for them. The constructor builds the controls and has the
 * two combos loaded; Form_Activate sets the dates. Command1_Click checks the choices, turns the
 * combo texts back into an estate code and a type name, and finds by that name the definition that
 * gives the grid its head and columns. Combo entries are written as code, blank, name, and the
 * parsing depends on that form. The grid is also what the Excel export takes, so it exports the
 * list last shown.
 */
#include "report_lists_window.h"

#include "statistics_ui.h"

#include "signreports/statistics/report_lists.h"

#include "common/db.h"
#include "common/frmtoexcel.h"
#include "common/layout.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/screens.h"
#include "platform/ui.h"

#include <QApplication>

namespace signreports::gui {

using namespace signreports::statistics;

namespace {

// The design size and the 统计 button's design place, in twips.
constexpr int kFormWidth = 9555, kFormHeight = 6345;
constexpr int kButtonTop = 5520, kButtonHeight = 375;

void errorBox(const std::exception &e)
{
    ui::MsgBox(ErrorBoxText(e), ui::vbOKOnly | ui::vbInformation, QApplication::applicationName());
}

QDateEdit *datePicker(QWidget *parent)
{
    auto *p = new QDateEdit(parent);
    p->setCalendarPopup(true);
    p->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return p;
}

} // namespace

frmQVT签报信息汇总::frmQVT签报信息汇总(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("签报信息汇总"));
    Label1 = new QLabel(QStringLiteral("小区"), this);
    PlaceTwips(Label1, 120, 165, 500, 255);
    Combo1 = new QComboBox(this);
    PlaceTwips(Combo1, 640, 105, 2700, 315);
    Label4 = new QLabel(QStringLiteral("签报类型"), this);
    PlaceTwips(Label4, 3540, 165, 900, 255);
    Combo2 = new QComboBox(this);
    PlaceTwips(Combo2, 4440, 105, 2160, 315);
    Check1 = new QCheckBox(QStringLiteral("只显示作废签报"), this);
    PlaceTwips(Check1, 6840, 135, 2400, 285);
    Label2 = new QLabel(QStringLiteral("统计日期范围"), this);
    PlaceTwips(Label2, 120, 600, 1260, 255);
    DTPicker1 = datePicker(this);
    PlaceTwips(DTPicker1, 1400, 540, 1700, 315);
    Label3 = new QLabel(QStringLiteral("至"), this);
    PlaceTwips(Label3, 3240, 600, 300, 255);
    DTPicker2 = datePicker(this);
    PlaceTwips(DTPicker2, 3540, 540, 1700, 315);
    MSFlexGrid1 = new platform::FlexGrid(this);
    PlaceTwips(MSFlexGrid1, 120, 1005, kFormWidth - 300, kFormHeight - 2000);
    Command1 = new QPushButton(QStringLiteral("统计"), this);
    PlaceTwips(Command1, 4560, kButtonTop, 1215, kButtonHeight);
    Command2 = new QPushButton(QStringLiteral("输出到Excel"), this);
    PlaceTwips(Command2, 5940, kButtonTop, 1575, kButtonHeight);
    Command3 = new QPushButton(QStringLiteral("退出"), this);
    PlaceTwips(Command3, 7680, kButtonTop, 1215, kButtonHeight);
    // The same empty state, one head row with the default columns, is what Command1_Click returns
    // the grid to before each read.
    MSFlexGrid1->setFormatString(DefaultListHead());
    MSFlexGrid1->setCols(DefaultListColumns);
    MSFlexGrid1->setRows(1);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });

    // Load.
    m_buttonOffset = kFormHeight - kButtonTop - kButtonHeight + 300;
    // resizeEvent places the buttons from m_buttonOffset, so the offset is set before the window
    // takes its size; with 0 they would land at the bottom edge, out of sight.
    resize(platform::TwipsToPixelsX(kFormWidth), platform::TwipsToPixelsY(kFormHeight));
    CenterFormInMdi(this);
    // The estates and the kinds of report: a window that could not read
    // them closes.
    ui::LoadWindow(this, [this] { loadCombos(); }, [](const std::exception &e) { errorBox(e); });
}

void frmQVT签报信息汇总::loadCombos()
{
    // This entry must stay at index 0: Command1_Click takes index 0 of either combo to mean no
    // restriction and any higher index to mean a real code.
    Combo1->addItem(QStringLiteral("全部"));
    db::main().forEach(QStringLiteral("SELECT GYD_DH, GYD_Name FROM 设置管理处 WHERE GYD_DH IN"
                                      " (SELECT gyddh FROM 操作员小区对照表 WHERE czyid = ?) ORDER BY GYD_DH"),
                       {::SessionEmployeeNo}, [&](const db::Row &r) {
                           // The blank is the separator Command1_Click splits at, so the code must
                           // not contain one; the name may.
                           Combo1->addItem(r.str(QStringLiteral("GYD_DH")) + QLatin1Char(' ')
                                           + r.str(QStringLiteral("GYD_Name")));
                       });
    Combo2->addItem(QStringLiteral("全部"));
    db::main().forEach(QStringLiteral("SELECT 类型代号, 类型名称 FROM 签报类型列表 ORDER BY 类型代号"), {},
                       [&](const db::Row &r) {
                           Combo2->addItem(r.str(QStringLiteral("类型代号")) + QLatin1Char(' ')
                                           + r.str(QStringLiteral("类型名称")));
                       });
    // Adding to an empty combo selects its first entry. Going back to -1 makes the user choose,
    // and Command1_Click refuses to run while either combo is at -1.
    Combo1->setCurrentIndex(-1);
    Combo2->setCurrentIndex(-1);
}

QSize frmQVT签报信息汇总::sizeHint() const
{
    return {platform::TwipsToPixelsX(kFormWidth), platform::TwipsToPixelsY(kFormHeight)};
}

void frmQVT签报信息汇总::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A window can be shown again after being hidden; the flag keeps the centring and the
    // activation hook to the first show.
    if (m_shown)
        return;
    m_shown = true;
    CenterFormInMdi(this);
    OnMdiActivation(this, [this] { Form_Activate(); });
}

// Overwrites both dates: a server date of 2024-03-15 gives 2024-03-01 to 2024-03-15. Without a
// valid server date the pickers keep what they hold.
void frmQVT签报信息汇总::Form_Activate()
{
    // The current month so far, by the server's date.
    const QDate today = GetServerDate();
    if (!today.isValid())
        return;
    DTPicker1->setDate(QDate(today.year(), today.month(), 1));
    DTPicker2->setDate(today);
}

// Every check returns before the grid is touched, so a refused run leaves the previous list in
// place.
void frmQVT签报信息汇总::Command1_Click()
{
    if (Combo1->currentIndex() < 0) {
        ui::MsgBox(QStringLiteral("请选择小区"));
        Combo1->setFocus();
        return;
    }
    if (Combo2->currentIndex() < 0) {
        ui::MsgBox(QStringLiteral("请选择签报类型"));
        Combo2->setFocus();
        return;
    }
    // Equal dates pass, which makes a one-day range possible.
    if (DTPicker2->date() < DTPicker1->date()) {
        ui::MsgBox(QStringLiteral("日期范围不合法"));
        DTPicker2->setFocus();
        return;
    }
    // The type name follows the first blank of the entry; the estate code
    // comes before it.
    const QString typeEntry = Combo2->currentText();
    const int blank = typeEntry.indexOf(QLatin1Char(' '));
    // An entry "03 A B" has its first blank at 2, so mid(3) gives "A B" and blanks inside the name
    // survive. An entry without a blank is used whole.
    const QString typeName = Combo2->currentIndex() == 0 ? QStringLiteral("全部") : blank < 0 ? typeEntry : typeEntry.mid(blank + 1);
    ReportListInput in;
    in.estateChosen = Combo1->currentIndex() > 0;
    // From "12 East" this takes "12". For index 0 the code stays empty and estateChosen is false.
    in.estateCode = in.estateChosen ? Combo1->currentText().section(QLatin1Char(' '), 0, 0) : QString();
    in.voidOnly = Check1->isChecked();
    in.range = {DTPicker1->date(), DTPicker2->date()};

    platform::FlexGrid *g = MSFlexGrid1;
    // Painting is off while the grid is rebuilt; both ways out of the try block below must turn it
    // on again.
    g->setRedraw(false);
    // The rows go first: the head's columns are then set on the head row
    // alone, not on every row of the list before.
    g->setRows(1);
    g->setFormatString(DefaultListHead());
    g->setCols(DefaultListColumns);
    try {
        // A name without a definition gives null: the grid then keeps the default head set above
        // and no rows.
        if (const ReportListDefinition *list = ReportListFor(typeName)) {
            // The rows go into the grid's fill as they are made.
            platform::FlexGridRows fill(int(list->cells.size()));
            // The rows collect in fill, not in the grid, so a read that throws halfway leaves the
            // grid with the bare default head and no partial list.
            const int rows = ReadReportList(db::main(), *list, in, [&](const QStringList &cells) {
                fill.addRow();
                for (int c = 0; c < cells.size(); ++c)
                    fill.setText(c, cells[c]);
            });
            // The head of the type replaces the default one only after the read has succeeded, and
            // before the rows go in.
            g->setFormatString(list->head);
            g->Fill(std::move(fill));
            // The last row becomes the current one; with no rows read the current row is left
            // alone.
            if (rows > 0)
                g->setRow(g->Rows() - 1);
        }
        // Every column as wide as its widest text, head included, plus 90
        // twips (the grid measures each character once).
        for (int c = 0; c < g->Cols(); ++c)
            g->fitColumnWidth(c, 90);
    } catch (const std::exception &e) {
        // Painting comes back before the message box, so that the grid behind it can be drawn
        // while the box is open.
        g->setRedraw(true);
        errorBox(e);
        return;
    }
    g->setRedraw(true);
}

void frmQVT签报信息汇总::Command2_Click()
{
    try {
        frmToExcel::Show(*MSFlexGrid1, QString(), QString());
    } catch (const std::exception &e) {
        errorBox(e);
    }
}

void frmQVT签报信息汇总::Command3_Click() { platform::CloseScreen(this); }

// Keeps the buttons at a fixed distance from the bottom edge and lets the grid take up the change
// in size. The sums are in twips, the design unit, and are converted to pixels only when a widget
// is moved or resized.
void frmQVT签报信息汇总::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    const int width = platform::PixelsToTwipsX(this->width()), height = platform::PixelsToTwipsY(this->height());
    // The offset is 6345 - 5520 - 375 + 300 = 750, so at the design height the buttons sit at
    // 5595. The grid ends at 1005 + 6345 - 2000 = 5350, which leaves a gap of 245 twips that stays
    // the same as the window grows.
    const int top = platform::TwipsToPixelsY(height - m_buttonOffset);
    for (QPushButton *b : {Command1, Command2, Command3})
        b->move(b->x(), top);
    // A window made smaller than the grid's margins keeps the grid's size.
    if (width - 300 > 0 && height - 2000 > 0)
        MSFlexGrid1->resize(platform::TwipsToPixelsX(width - 300), platform::TwipsToPixelsY(height - 2000));
}

} // namespace signreports::gui

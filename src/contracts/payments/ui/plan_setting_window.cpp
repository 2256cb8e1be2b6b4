/*
 * Edits the payment or receipt plan of one contract in a grid. The first showing reads the
 * contract from the window's dynamic properties, picks the plan kind and loads the stored rows.
 * After that the grid is the working copy: the edit frame and the generator panel change only the
 * grid, and 计划保存 writes its rows back. Deleting a stored row and clearing the plan go to the
 * database at once. A hidden grid column carries the database id that tells stored rows from new
 * ones, and the caption of one button holds whether the edit frame adds a row or changes the
 * current one.
 */
#include "plan_setting_window.h"
#include "payment_ui.h"

#include "common/lookups.h"
#include "contracts/performance_plan.h"
#include "contracts/ui/ui_common.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace contracts::payments::gui {

using contracts::gui::ErrorBox;
using contracts::gui::place;

namespace {

// These two captions are also the values of the adding mode: adding() compares the button's text
// with CancelAddCaption, so that text must not be set from elsewhere.
const QString AddCaption = QStringLiteral("新增计划");
const QString CancelAddCaption = QStringLiteral("取消新增");
const QString ReceiptCaption = QStringLiteral("合同收款计划设置");
// The trailing bar opens a seventh column without a heading, index 6, which is PlanIdCol. Both
// formats must keep the same column order, since the code addresses the cells by number for either
// kind of plan.
const QString PaymentFormat = QStringLiteral("^序|<合同编号    |<付款日期   |>付款金额    |>余额        |<付款条件                      |");
const QString ReceiptFormat = QStringLiteral("^序|<合同编号    |<收款日期   |>收款金额    |>余额        |<收款条件                      |");
constexpr int PlanIdCol = 6;

QDateEdit *dateBox(QWidget *parent)
{
    auto *d = new QDateEdit(parent);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

QLabel *label(const QString &text, QWidget *parent, int l, int t, int w, int h = 300)
{
    auto *lb = new QLabel(text, parent);
    place(lb, l, t, w, h);
    return lb;
}


// An amount that is not set gives an empty text, which keeps it apart from a stored zero.
QString moneyText(const std::optional<Money> &m) { return m ? m->format() : QString(); }

} // namespace

// Builds the controls with the payment texts only. The contract and the kind of plan are not known
// yet, because the registered factories take no arguments; activate() fills them in and relabels
// for a receipt plan.
frm合同收付款计划设置::frm合同收付款计划设置(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("合同付款计划设置"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(contracts::gui::tx(9600), contracts::gui::ty(6250));

    Label1 = label(QString(), this, 120, 120, 6000);
    Label13[0] = label(QStringLiteral("合同金额："), this, 6300, 120, 1000);
    Label13[1] = label(QString(), this, 7300, 120, 2000);
    Label13[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    MSFlexGrid1 = new platform::FlexGrid(this);
    place(MSFlexGrid1, 120, 480, 9300, 3000);
    MSFlexGrid1->setCols(7);
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setFormatString(PaymentFormat);
    MSFlexGrid1->setSelectionModeFlex(platform::FlexGrid::flexSelectionByRow);

    Frame1 = new QGroupBox(QStringLiteral("计划编辑"), this);
    place(Frame1, 120, 3600, 9300, 1900);
    Label2 = label(QStringLiteral("付款日期"), Frame1, 150, 330, 1000);
    DTPicker1 = dateBox(Frame1);
    place(DTPicker1, 1200, 300, 1800, 330);
    Label3 = label(QStringLiteral("付款金额"), Frame1, 3200, 330, 1000);
    Text1 = new QLineEdit(Frame1);
    place(Text1, 4200, 300, 1800, 330);
    Label4 = label(QStringLiteral("余额"), Frame1, 6200, 330, 700);
    Text2 = new QLineEdit(Frame1);
    place(Text2, 7000, 300, 2100, 330);
    Label5 = label(QStringLiteral("付款条件"), Frame1, 150, 780, 1000);
    Text3 = new QPlainTextEdit(Frame1);
    place(Text3, 1200, 750, 7900, 1000);

    const QStringList captions{QStringLiteral("自动生成计划"), AddCaption, QStringLiteral("计划确定"), QStringLiteral("计划删除"),
                               QStringLiteral("计划保存"), QStringLiteral("清空计划"), QStringLiteral("关闭")};
    // Runs parallel to captions: entry i gets caption i and the i-th place from the left. The last
    // button starts at 120 + 6 * 1330 = 8100 and ends at 9350, inside the window width of 9600. A
    // further button needs an entry in both lists and a new loop bound.
    QPushButton **buttons[] = {&Command5, &Command2, &Command1, &Command3, &Command8, &Command9, &Command4};
    for (int i = 0; i < 7; ++i) {
        *buttons[i] = new QPushButton(captions[i], this);
        place(*buttons[i], 120 + i * 1330, 5650, 1250, 420);
    }
    setTabOrder(DTPicker1, Text1);
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Command2);
    setTabOrder(Command2, Command1);
    setTabOrder(Command1, Command3);
    setTabOrder(Command3, Command4);
    setTabOrder(Command4, MSFlexGrid1);

    // The generator panel, over the grid and the edit frame.
    Picture1 = new QFrame(this);
    Picture1->setFrameShape(QFrame::Panel);
    Picture1->setAutoFillBackground(true);
    // The panel spans 480 to 5500 from the top, so the button row at 5650 stays reachable while it
    // is open. That is why Command5_Click can toggle the panel.
    place(Picture1, 120, 480, 9300, 5020);
    Label12 = label(QStringLiteral("总金额"), Picture1, 120, 150, 800);
    Text8 = new QLineEdit(QStringLiteral("0"), Picture1);
    Text8->setReadOnly(true);
    place(Text8, 950, 120, 1800, 330);
    Label7[0] = label(QStringLiteral("起始"), Picture1, 3000, 150, 500);
    DTPicker2 = dateBox(Picture1);
    place(DTPicker2, 3500, 120, 1700, 330);
    Label7[1] = label(QStringLiteral("终止"), Picture1, 5400, 150, 500);
    DTPicker3 = dateBox(Picture1);
    place(DTPicker3, 5900, 120, 1700, 330);
    // These dates only stand until activate() puts in the contract's own start and end; one that
    // is not handed over as a valid date leaves its picker at this value.
    DTPicker2->setDate(QDate(2009, 5, 23));
    DTPicker3->setDate(QDate(2009, 5, 23));

    Frame3 = new QGroupBox(QStringLiteral("收/付款方式"), Picture1);
    place(Frame3, 120, 520, 9060, 3900);
    const QStringList modes{QStringLiteral("每次相同金额"), QStringLiteral("按比例确定每次金额"), QStringLiteral("按周期计算次数和金额"),
                            QStringLiteral("长期合同")};
    const int modeLeft[] = {150, 1900, 4100, 6500};
    for (int i = 0; i < 4; ++i) {
        Option4[i] = new QRadioButton(modes[i], Frame3);
        place(Option4[i], modeLeft[i], 280, 2300, 300);
        connect(Option4[i], &QRadioButton::clicked, this, [this, i] { Option4_Click(i); });
    }
    // setChecked does not emit clicked, so this alone does not switch the frames. The call of
    // Option4_Click(1) at the end of the panel's setup does that.
    Option4[1]->setChecked(true);
    Label6[0] = label(QStringLiteral("计划次数"), Frame3, 150, 700, 850);
    Text4 = new QLineEdit(QStringLiteral("1"), Frame3);
    place(Text4, 1000, 670, 600, 330);
    Label6[4] = label(QStringLiteral("付款日期"), Frame3, 1750, 700, 850);
    Text10 = new QLineEdit(QStringLiteral("25"), Frame3);
    place(Text10, 2600, 670, 500, 330);
    Check2 = new QCheckBox(QStringLiteral("先做后付"), Frame3);
    place(Check2, 3250, 690, 1150, 300);
    Combo1 = new QComboBox(Frame3);
    Combo1->addItems({QStringLiteral("元"), QStringLiteral("角"), QStringLiteral("分")});
    place(Combo1, 4450, 670, 800, 330);
    Check1 = new QCheckBox(QStringLiteral("最后一次收/付款补差"), Frame3);
    place(Check1, 5400, 690, 3000, 300);

    frame4 = new QGroupBox(QStringLiteral("比例设置"), Frame3);
    place(frame4, 150, 1060, 8760, 1100);
    Text7 = new QLineEdit(frame4);
    place(Text7, 120, 240, 8500, 330);
    Label11[0] = label(QStringLiteral("示例：如果采用09年1月8日为30%，09年4月10日为40%和09年12月18日为30%的方式支付，"
                                      "则输入30[20090108]/40[20090408]/30[20091218]"),
                       frame4, 120, 590, 8500, 480);
    Label11[0]->setWordWrap(true);

    Frame2 = new QGroupBox(QStringLiteral("周期"), Frame3);
    place(Frame2, 150, 2180, 4400, 1690);
    const QStringList periods{QStringLiteral("按月"), QStringLiteral("按季度"), QStringLiteral("按年"), QStringLiteral("控制节点")};
    const int periodLeft[] = {120, 950, 1850, 2600};
    for (int i = 0; i < 4; ++i) {
        Option1[i] = new QRadioButton(periods[i], Frame2);
        place(Option1[i], periodLeft[i], 260, 1100, 300);
    }
    Option1[0]->setChecked(true);
    Label11[1] = label(QStringLiteral("请输入所选节点的收付比例"), Frame2, 120, 620, 2400);
    Text9 = new QLineEdit(Frame2);
    place(Text9, 120, 920, 2200, 330);
    Label11[2] = label(QStringLiteral("20/70/10表示三次付款比例为20%、70%和10%"), Frame2, 120, 1240, 2350, 420);
    Label11[2]->setWordWrap(true);
    List1 = new QListWidget(Frame2);
    List1->setSelectionMode(QAbstractItemView::MultiSelection);
    place(List1, 2500, 600, 1800, 1030);

    Frame5 = new QGroupBox(QStringLiteral("计划设置"), Frame3);
    place(Frame5, 4650, 2180, 4260, 1690);
    // The indexes of the long-term periods run backwards: 7 is monthly, 6 quarterly, 5 yearly.
    // panelInput() depends on this assignment.
    Option1[7] = new QRadioButton(QStringLiteral("按月"), Frame5);
    place(Option1[7], 120, 260, 900, 300);
    Option1[6] = new QRadioButton(QStringLiteral("按季度"), Frame5);
    place(Option1[6], 1000, 260, 1000, 300);
    Option1[5] = new QRadioButton(QStringLiteral("按年"), Frame5);
    place(Option1[5], 2000, 260, 900, 300);
    Option1[7]->setChecked(true);
    Label11[4] = label(QStringLiteral("起始日期"), Frame5, 120, 650, 850);
    DTPicker4 = dateBox(Frame5);
    place(DTPicker4, 1000, 620, 1700, 330);
    Label6[1] = label(QStringLiteral("计划次数"), Frame5, 120, 1050, 850);
    Text6 = new QLineEdit(QStringLiteral("1"), Frame5);
    place(Text6, 1000, 1020, 600, 330);
    Label6[2] = label(QStringLiteral("计划每次金额"), Frame5, 1700, 1050, 1150);
    Text5 = new QLineEdit(Frame5);
    place(Text5, 2850, 1020, 900, 330);
    Label6[3] = label(QStringLiteral("（元）"), Frame5, 3750, 1050, 500);
    // Index 4 is left out because no Option1[4] is created here; connecting it would use a null
    // button.
    for (int i : {0, 1, 2, 3, 5, 6, 7})
        connect(Option1[i], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });

    Command6 = new QPushButton(QStringLiteral("生成计划"), Picture1);
    place(Command6, 5800, 4500, 1400, 400);
    Command7 = new QPushButton(QStringLiteral("取消"), Picture1);
    place(Command7, 7400, 4500, 1400, 400);
    // Each set of options is one group of its own: a choice in one set
    // never clears the choice of a set inside the same frame.
    auto *modeGroup = new QButtonGroup(this);
    for (QRadioButton *o : Option4)
        modeGroup->addButton(o);
    auto *periodGroup = new QButtonGroup(this);
    for (int i : {0, 1, 2, 3})
        periodGroup->addButton(Option1[i]);
    auto *longTermGroup = new QButtonGroup(this);
    for (int i : {5, 6, 7})
        longTermGroup->addButton(Option1[i]);
    Picture1->hide();
    Option4_Click(1);

    NoDefaultButtons(this);

    // The balance follows the amount on every change of Text1, typed or set by code. Code that
    // shows a row must therefore set Text1 first and Text2 after it, or the row's own balance is
    // lost.
    connect(Text1, &QLineEdit::textChanged, this, [this](const QString &t) { Text2->setText(t); });
    // The signal's row and column are dropped; the handler asks the grid for its current row
    // instead.
    connect(MSFlexGrid1, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    // Cancelling only hides the panel, so what was entered in it is still there at the next
    // opening.
    connect(Command7, &QPushButton::clicked, this, [this] { Picture1->hide(); });
    connect(Command4, &QPushButton::clicked, this, [this] { platform::CloseScreen(this); });
}

// There is no separate flag for the mode; the button caption is the state.
bool frm合同收付款计划设置::adding() const { return Command2->text() == CancelAddCaption; }

void frm合同收付款计划设置::setAdding(bool on) { Command2->setText(on ? CancelAddCaption : AddCaption); }

void frm合同收付款计划设置::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The work of the activation runs once: a message box that returns the
    // focus here never reloads the grid.
    if (m_activated)
        return;
    // Set before the load, so that a show event arriving while activate() is still running does
    // not start it again.
    m_activated = true;
    activate();
}

// Turns the opener's dynamic properties into the window's state. The contract number and the kind
// must be set before the load, because the plan is read by both.
void frm合同收付款计划设置::activate()
{
    m_contractNo = property("合同编号").toString().trimmed();
    Label1->setText(m_contractNo + QLatin1Char(' ') + property("合同名称").toString().trimmed());
    // Command5_Click reads this label back as the contract total, so it must hold the plain amount
    // without a unit or other text.
    Label13[1]->setText(property("合同金额").toString());
    if (property("起始日期").toDate().isValid())
        DTPicker2->setDate(property("起始日期").toDate());
    if (property("终止日期").toDate().isValid())
        DTPicker3->setDate(property("终止日期").toDate());
    // Only the exact text 收款 selects a receipt plan; a missing or different value gives a payment
    // plan.
    m_kind = property("计划类别").toString() == QStringLiteral("收款") ? PlanKind::Receipt : PlanKind::Payment;
    const bool receipt = m_kind == PlanKind::Receipt;
    setWindowTitle(receipt ? ReceiptCaption : QStringLiteral("合同付款计划设置"));
    const PlanTable &t = PlanTableOf(m_kind);
    Frame1->setTitle(receipt ? QStringLiteral("收款信息") : QStringLiteral("付款信息"));
    Label2->setText(t.dateColumn);
    Label3->setText(t.amountColumn);
    Label4->setText(QStringLiteral("余额"));
    Label5->setText(t.conditionColumn);
    MSFlexGrid1->setFormatString(receipt ? ReceiptFormat : PaymentFormat);
    // The plan's rows are what 计划保存 writes back, the dates of the edit
    // frame and the long-term plan the server's today: a window that could
    // not read them, or the contract's stages, closes.
    const bool loaded = ui::LoadWindow(this, [this] {
        const QDate today = common::ServerDateTime(db::main()).date();
        DTPicker1->setDate(today);
        DTPicker4->setDate(today);
        加载计划列表();
        加载控制节点();
    });
    if (!loaded)
        return;
    // Hides the plan id from the user. 计划保存 and 计划删除 still read it from this column.
    MSFlexGrid1->setColWidth(PlanIdCol, 0);
    Combo1->setCurrentIndex(0);
}

// Fits columns 0 to 5 only, so the hidden id column is not widened.
void frm合同收付款计划设置::fitRow(int row) { contracts::gui::FitRow(MSFlexGrid1, row, 0, 5, font(), false); }

// Rows() counts the heading, so the old count is the index of the new row and also its running
// number: with the heading alone it is 1, and the new row is row 1. The new row becomes current.
// Its id cell stays empty, which later reads as id 0, a row not stored yet.
int frm合同收付款计划设置::appendRow()
{
    const int row = MSFlexGrid1->Rows();
    MSFlexGrid1->setRows(row + 1);
    MSFlexGrid1->setRow(row);
    MSFlexGrid1->setTextMatrix(row, 0, QString::number(row));
    MSFlexGrid1->setTextMatrix(row, 1, m_contractNo);
    return row;
}

// Fills the grid from the database and shows the last row in the edit frame. The read comes before
// the first change to the grid, so a read that throws leaves the old rows standing.
void frm合同收付款计划设置::加载计划列表()
{
    const QList<StoredPlanRow> rows = ReadPlanRows(db::main(), m_kind, m_contractNo);
    MSFlexGrid1->setRedraw(false);
    platform::FlexGridRows list(MSFlexGrid1->Cols());
    list.reserve(int(rows.size()), 10);
    int row = 0;
    for (const StoredPlanRow &r : rows) {
        // The balance as loaded: the save writes 余额 only when it changed.
        const QString balance = moneyText(r.balance);
        list.addRow(balance);
        list.setText(0, QString::number(++row));
        list.setText(1, r.contractNo);
        list.setText(2, PlanRowDateText(r.date));
        list.setText(3, moneyText(r.amount));
        list.setText(4, balance);
        list.setText(5, r.condition);
        list.setText(PlanIdCol, QString::number(r.id));
    }
    MSFlexGrid1->Fill(list);
    contracts::gui::FitColumns(MSFlexGrid1, 0, 5);
    // With an empty plan this selects row 0, the heading. The handlers treat a current row below 1
    // as no row.
    MSFlexGrid1->setRow(MSFlexGrid1->Rows() - 1);
    MSFlexGrid1->setRedraw(true);
    // Nothing to show, so the add button's handler takes over. At the first load the mode is still
    // off, and the window therefore opens ready for a new row.
    if (rows.isEmpty()) {
        Command2_Click();
        return;
    }
    // The last row stays current, and the edit frame shows it with its own
    // date.
    const StoredPlanRow &last = rows.last();
    // A stored row without a date shows the server's today; if that cannot be had either, the
    // picker keeps its date.
    if (const QDate shown = last.date.isValid() ? last.date : ServerToday(); shown.isValid())
        DTPicker1->setDate(shown);
    // Amount before balance: setting Text1 copies its text into Text2, and the next line then puts
    // in the stored balance.
    Text1->setText(last.amount ? vb::Format(last.amount->toDouble(), QStringLiteral("#.00")) : QString());
    Text2->setText(moneyText(last.balance));
    Text3->setPlainText(last.condition);
}

// Fills the stage list for the periodic mode. List1 and m_nodeDates run parallel, item i belonging
// to date i, so they must be cleared and filled together. A contract without stages has the stage
// option switched off.
void frm合同收付款计划设置::加载控制节点()
{
    List1->clear();
    m_nodeDates.clear();
    const QList<contracts::PlanNode> nodes = contracts::ReadPlanNodes(db::main(), m_contractNo);
    if (nodes.isEmpty()) {
        List1->setEnabled(false);
        Option1[3]->setEnabled(false);
        return;
    }
    for (const contracts::PlanNode &n : nodes) {
        List1->addItem(n.stage);
        m_nodeDates << n.due;
    }
    Option1[3]->setEnabled(true);
}

// Resets the edit frame without touching the grid or the mode. When the server's date cannot be
// had, the picker keeps its old date.
void frm合同收付款计划设置::清空计划编辑()
{
    if (const QDate today = ServerToday(); today.isValid())
        DTPicker1->setDate(today);
    Text1->clear();
    Text2->clear();
    Text3->clear();
}

// Copies a grid row into the edit frame. The caller must pass a data row, 1 or higher. A date cell
// that cannot be read leaves the picker unchanged.
void frm合同收付款计划设置::takeRow(int row)
{
    const QDate d = ReadPlanDate(MSFlexGrid1->TextMatrix(row, 2));
    if (d.isValid())
        DTPicker1->setDate(d);
    // Must come before Text2: for an amount of 100 with a balance of 40, the change of Text1 first
    // puts 100 into Text2, and the next line corrects it to 40. The other way round the balance
    // would end as 100.
    Text1->setText(MSFlexGrid1->TextMatrix(row, 3));
    Text2->setText(MSFlexGrid1->TextMatrix(row, 4));
    Text3->setPlainText(MSFlexGrid1->TextMatrix(row, 5));
}

void frm合同收付款计划设置::MSFlexGrid1_Click()
{
    if (MSFlexGrid1->Rows() < 2 || MSFlexGrid1->Row() < 1)
        return;
    const int row = MSFlexGrid1->Row();
    takeRow(row);
    // Column 0 up to the last column selects the whole width of the row.
    MSFlexGrid1->setCol(0);
    MSFlexGrid1->setColSel(MSFlexGrid1->Cols() - 1);
    DTPicker1->setFocus();
    // Picking a row ends the adding mode, so the next 计划确定 changes this row instead of appending
    // one.
    setAdding(false);
}

// Writes the edit frame into the grid, as a new row or over the current one, without going to the
// database. Only an empty amount is refused here; other text goes into the cell as typed. The mode
// is not changed, so while adding is on, each accepted click appends a further row.
void frm合同收付款计划设置::Command1_Click()
{
    if (Text1->text().trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("请输入") + Label3->text() + QStringLiteral("！"), ui::vbInformation);
        Text1->setFocus();
        return;
    }
    int row;
    if (adding()) {
        row = appendRow();
    } else {
        if (MSFlexGrid1->Rows() < 2 || MSFlexGrid1->Row() < 1)
            return;
        row = MSFlexGrid1->Row();
    }
    MSFlexGrid1->setTextMatrix(row, 2, DTPicker1->date().toString(QStringLiteral("yyyy-MM-dd")));
    MSFlexGrid1->setTextMatrix(row, 3, Text1->text());
    MSFlexGrid1->setTextMatrix(row, 4, Text2->text());
    MSFlexGrid1->setTextMatrix(row, 5, Text3->toPlainText());
    fitRow(row);
}

// Toggles the adding mode. Switching it on empties the edit frame for a new row; switching it off
// puts the current row back into the frame, or leaves the frame empty when the grid has no data
// row.
void frm合同收付款计划设置::Command2_Click()
{
    清空计划编辑();
    if (!adding()) {
        DTPicker1->setFocus();
        setAdding(true);
        return;
    }
    if (MSFlexGrid1->Rows() > 1 && MSFlexGrid1->Row() >= 1) {
        takeRow(MSFlexGrid1->Row());
        DTPicker1->setFocus();
    }
    setAdding(false);
}

// Makes column 0 match the row index again from the given row down. Row 0 is skipped because it is
// the heading.
void frm合同收付款计划设置::renumber(int from)
{
    for (int r = qMax(1, from); r < MSFlexGrid1->Rows(); ++r)
        MSFlexGrid1->setTextMatrix(r, 0, QString::number(r));
}

// Deletes the current row after a question. A stored row goes from the database first and leaves
// the grid only when that worked; a booked row or a database error keeps it in both.
void frm合同收付款计划设置::Command3_Click()
{
    if (MSFlexGrid1->Rows() < 2 || MSFlexGrid1->Row() < 1)
        return;
    const int row = MSFlexGrid1->Row();
    if (ui::MsgBox(QStringLiteral("确定要删除") + MSFlexGrid1->TextMatrix(row, 2) + QStringLiteral("的收/付款计划吗？"),
                   ui::vbYesNo | ui::vbExclamation)
        != ui::vbYes)
        return;
    // An empty id cell converts to 0, which marks a row that was never saved; it is removed from
    // the grid alone.
    const qint64 id = MSFlexGrid1->TextMatrix(row, PlanIdCol).toLongLong();
    if (id != 0) {
        try {
            if (DeletePlanRow(db::main(), m_kind, m_contractNo, id) == DeleteOutcome::Booked) {
                // Only the date is filled in, as a stand-alone row made for the message about
                // booked rows.
                StoredPlanRow kept;
                kept.date = ReadPlanDate(MSFlexGrid1->TextMatrix(row, 2));
                ui::MsgBox(BookedRowsText(m_kind, {kept}), ui::vbInformation);
                return;
            }
        } catch (const db::Error &e) {
            ErrorBox(e.description());
            return;
        }
    }
    // Two rows are the heading and the last data row. The grid is cut back to its heading, and
    // with no neighbour left to show, the add button's handler clears the frame and flips the
    // mode.
    if (MSFlexGrid1->Rows() == 2) {
        MSFlexGrid1->setRows(1);
        Command2_Click();
        return;
    }
    MSFlexGrid1->RemoveItem(row);
    // The rows below moved up by one, so numbering restarts at the deleted index. Deleting row 2
    // of 4 renumbers rows 2 and 3 and leaves row 2 current; deleting row 4 renumbers nothing, and
    // min(4, 3) makes row 3 current.
    renumber(row);
    MSFlexGrid1->setRow(qMin(row, MSFlexGrid1->Rows() - 1));
    MSFlexGrid1_Click();
}

// Hands over all data rows of the grid, changed or not, in one call. A refusal or an error leaves
// the grid as it is, so the user can correct it and save again.
void frm合同收付款计划设置::Command8_Click()
{
    const db::SaveAction saving;
    if (MSFlexGrid1->Rows() < 2)
        return;
    QList<PlanEntry> entries;
    for (int r = 1; r < MSFlexGrid1->Rows(); ++r) {
        PlanEntry e;
        e.id = MSFlexGrid1->TextMatrix(r, PlanIdCol).toLongLong();
        e.dateText = MSFlexGrid1->TextMatrix(r, 2);
        e.amountText = MSFlexGrid1->TextMatrix(r, 3);
        e.balanceText = MSFlexGrid1->TextMatrix(r, 4);
        e.condition = MSFlexGrid1->TextMatrix(r, 5);
        const QVariant loaded = MSFlexGrid1->RowData(r);
        // A balance counts as edited for a new row, for a row without a remembered balance, or
        // when the cell differs from the text remembered at loading. The comparison is by text, so
        // the same amount written differently also counts as edited.
        e.balanceEdited = e.id == 0 || !loaded.isValid() || loaded.toString() != e.balanceText;
        entries << e;
    }
    PlanSaveResult saved;
    try {
        saved = SavePlanRows(db::main(), m_kind, m_contractNo, entries);
    } catch (const db::Error &e) {
        ErrorBox(e.description());
        return;
    }
    if (!saved.saved) {
        ui::MsgBox(saved.refusal, ui::vbInformation);
        return;
    }
    // Entry r - 1 belongs to grid row r, as collected above, and the returned ids are read in that
    // same order. Putting them into the grid makes the next save treat the new rows as stored
    // ones, and the remembered balance moves to the value just saved.
    for (int r = 1; r < MSFlexGrid1->Rows(); ++r) {
        MSFlexGrid1->setTextMatrix(r, PlanIdCol, QString::number(saved.ids[r - 1]));
        if (entries[r - 1].balanceEdited)
            MSFlexGrid1->setRowData(r, entries[r - 1].balanceText);
    }
    ui::MsgBox(QStringLiteral("计划保存完成"));
}

// Clears the stored plan at once, after a question. ClearPlan returns the rows it had to keep as
// booked; if there are any, the grid is reloaded, which also drops rows not yet saved. Otherwise
// the grid is cut to its heading.
void frm合同收付款计划设置::Command9_Click()
{
    if (MSFlexGrid1->Rows() < 2)
        return;
    if (ui::MsgBox(QStringLiteral("确定要删除吗？"), ui::vbYesNo | ui::vbExclamation) != ui::vbYes)
        return;
    QList<StoredPlanRow> kept;
    try {
        kept = ClearPlan(db::main(), m_kind, m_contractNo);
    } catch (const db::Error &e) {
        ErrorBox(e.description());
        return;
    }
    if (!kept.isEmpty()) {
        ui::MsgBox(BookedRowsText(m_kind, kept), ui::vbInformation);
        // The rows 计划保存 writes back: a window that could not read them
        // again closes, as at its opening.
        if (!ui::LoadWindow(this, [this] { 加载计划列表(); }))
            return;
        setAdding(false);
        return;
    }
    MSFlexGrid1->setRows(1);
    清空计划编辑();
    setAdding(false);
}

// ---- The generator panel ------------------------------------------------------------

void frm合同收付款计划设置::Option4_Click(int index)
{
    Label6[0]->setEnabled(index == 0);
    Text4->setEnabled(index == 0);
    Text10->setEnabled(index == 0);
    Check1->setEnabled(index == 0);
    frame4->setEnabled(index == 1);
    Frame2->setEnabled(index == 2);
    Frame5->setEnabled(index == 3);
}

void frm合同收付款计划设置::Option1_Click(int index)
{
    const bool nodes = index >= 3;
    // Without stages the list stays disabled whichever option is chosen.
    List1->setEnabled(nodes && !m_nodeDates.isEmpty());
    Text9->setEnabled(nodes);
}

// Leaves the long-term mode as the only choice. Since setChecked does not emit clicked, the frames
// have to be switched by the explicit call.
void frm合同收付款计划设置::longTermOnly()
{
    for (int i = 0; i < 3; ++i)
        Option4[i]->setEnabled(false);
    Option4[3]->setEnabled(true);
    Option4[3]->setChecked(true);
    Option4_Click(3);
}

// Opens or closes the generator panel. With an empty grid, a numeric contract total is carried
// into the panel and opens all modes, while a total that is not a number leaves only the long-term
// mode, which has its own amount per payment. With rows present, the user must first confirm a
// long-term contract.
void frm合同收付款计划设置::Command5_Click()
{
    if (MSFlexGrid1->Rows() < 2) {
        if (vb::IsNumeric(Label13[1]->text())) {
            Text8->setText(Label13[1]->text());
            for (QRadioButton *o : Option4)
                o->setEnabled(true);
        } else {
            longTermOnly();
        }
        Picture1->setVisible(!Picture1->isVisible());
        Picture1->raise();
        return;
    }
    if (ui::MsgBox(QStringLiteral("本合同是否是长期合同"), ui::vbYesNo) != ui::vbYes) {
        ui::MsgBox(QStringLiteral("你已经设置了至少一条计划，如采用自动生成计划的功能可能会出现数据冲突。\n"
                                  "你可以先清除计划再生成新的计划"));
        return;
    }
    longTermOnly();
    Picture1->setVisible(!Picture1->isVisible());
    Picture1->raise();
}

// Collects the panel as it stands, including the inputs of modes not chosen; texts are passed on
// unparsed.
GeneratorInput frm合同收付款计划设置::panelInput() const
{
    GeneratorInput in;
    in.totalText = Text8->text();
    in.start = DTPicker2->date();
    in.end = DTPicker3->date();
    in.countText = Text4->text();
    in.payDayText = Text10->text();
    // The list index is the number of decimals: 元 gives 0, 角 1, 分 2. No selection is -1 and is
    // raised to 0.
    in.decimals = qMax(0, Combo1->currentIndex());
    in.payAfter = Check2->isChecked();
    in.lastTakesDifference = Check1->isChecked();
    in.ratioText = Text7->text();
    in.byNodes = Option1[3]->isChecked();
    // Quarterly gives 3 months and yearly 12; monthly gives 1, and so does the stage option, for
    // which byNodes is set.
    in.periodMonths = Option1[1]->isChecked() ? 3 : Option1[2]->isChecked() ? 12 : 1;
    // The dates are collected in list order, not in the order of clicking: with the first and
    // third stage selected, the list holds dates 0 and 2. The ratios typed in Text9 go along as a
    // separate text.
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->isSelected() && i < m_nodeDates.size())
            in.nodeDates << m_nodeDates[i];
    in.nodeRatioText = Text9->text();
    in.longStart = DTPicker4->date();
    in.longPeriodMonths = Option1[6]->isChecked() ? 3 : Option1[5]->isChecked() ? 12 : 1;
    in.longCountText = Text6->text();
    in.longAmountText = Text5->text();
    return in;
}

// Puts a generator result into the grid, or shows its message and moves to the box it blames.
// Returns false on a refusal, which keeps the panel open for Command6_Click. The rows are not
// stored until 计划保存.
bool frm合同收付款计划设置::apply(const GeneratorResult &result, bool widen)
{
    MSFlexGrid1->setRows(1);
    if (!result.ok) {
        ui::MsgBox(result.message, result.information ? ui::vbInformation : ui::vbOKOnly);
        // A refusal that concerns none of these three boxes gives a null pointer and leaves the
        // focus where it is.
        QLineEdit *box = result.focus == GeneratorField::Count        ? Text4
                         : result.focus == GeneratorField::LongAmount ? Text5
                         : result.focus == GeneratorField::LongCount  ? Text6
                                                                      : nullptr;
        if (box) {
            box->setFocus();
            box->selectAll();
        }
        return false;
    }
    MSFlexGrid1->setRedraw(false);
    platform::FlexGridRows list(MSFlexGrid1->Cols());
    list.reserve(int(result.rows.size()), 10);
    int row = 0;
    for (const GeneratedRow &g : result.rows) {
        const QString amount = g.amount.format();
        list.addRow();
        list.setText(0, QString::number(++row));
        list.setText(1, m_contractNo);
        list.setText(2, g.dateText);
        list.setText(3, amount);
        // A generated payment starts with its full amount as balance. Condition and id stay empty,
        // so the save sees the row as new.
        list.setText(4, amount);
    }
    MSFlexGrid1->Fill(list);
    if (widen)
        contracts::gui::FitColumns(MSFlexGrid1, 0, 5);
    MSFlexGrid1->setRow(MSFlexGrid1->Rows() - 1);
    MSFlexGrid1->setRedraw(true);
    return true;
}

// The payments:: prefix is needed: inside the class the bare name would find this member instead
// of the generator function. Command6_Click does not go through these five but through
// GeneratePlan.
bool frm合同收付款计划设置::每次相同金额() { return apply(payments::每次相同金额(panelInput()), true); }
bool frm合同收付款计划设置::按比例生成计划() { return apply(payments::按比例生成计划(panelInput()), true); }
bool frm合同收付款计划设置::按节点生成计划() { return apply(payments::按节点生成计划(panelInput()), true); }
bool frm合同收付款计划设置::按周期生成计划() { return apply(payments::按周期生成计划(panelInput()), true); }
bool frm合同收付款计划设置::按长期合同() { return apply(payments::按长期合同(panelInput()), false); }

void frm合同收付款计划设置::Command6_Click()
{
    // Ratios is the starting value and so covers Option4[1], which has no test of its own below.
    GeneratorMode mode = GeneratorMode::Ratios;
    if (Option4[0]->isChecked())
        mode = GeneratorMode::EqualAmounts;
    else if (Option4[2]->isChecked())
        mode = GeneratorMode::ByPeriod;
    else if (Option4[3]->isChecked())
        mode = GeneratorMode::LongTerm;
    // Long-term plans keep the present column widths; the other modes fit them to the new rows.
    // The panel closes only when the rows were taken over.
    if (apply(GeneratePlan(mode, panelInput()), mode != GeneratorMode::LongTerm))
        Picture1->hide();
}

void RegisterPlanSettingWindow()
{
    // The factories pass no contract. The opener has to set it as dynamic properties before the
    // window is first shown, because activate() reads them once.
    platform::RegisterDialog(PlanSettingWindowName, [] { return new frm合同收付款计划设置; });
    // Also as a window of its own in the main window (opened by name).
    platform::RegisterWindow(PlanSettingWindowName, [] { return new frm合同收付款计划设置; }, true);
}

} // namespace contracts::payments::gui

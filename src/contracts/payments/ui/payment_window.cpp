/*
 * Runs the dialog that pays a contract: the constructor builds the controls, the first show loads
 * the contract with its plan rows, and the user divides an amount over those rows before
 * submitting. The plan grid MSFlexGrid1 and the detail grid MSFlexGrid4 hold the working state as
 * cell text. collect() turns both into one ContractPayment, which CheckPayment judges and
 * SubmitPayment then takes. Each grid has one floating editor, whose text must be back in its cell
 * before collect() runs.
 */
#include "payment_window.h"
#include "payment_ui.h"

#include "contracts/payments/payment_budget.h"
#include "contracts/payments/payment_data.h"
#include "contracts/payments/payment_history.h"
#include "contracts/ui/ui_common.h"

#include "common/connection.h"
#include "common/gridprint.h"
#include "common/inputfilters.h"
#include "common/layout.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/celledit.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

namespace contracts::payments::gui {

using contracts::gui::ErrorBox;
using contracts::gui::place;

namespace {

// The plan grid's amount paid now. Its neighbours are used below as bare numbers: 2 is the plan
// date, 3 the planned amount, 4 the paid amount, 5 the open balance and 7 the account code. Moving
// a column in the format string means changing those numbers too.
constexpr int PayCol = 6;
// Hidden column with the plan row's id. A blank cell marks a row that 分摊 added, which is how
// Command4_Click() finds the rows to drop before it spreads again.
constexpr int PlanRowIdCol = 8;
const QString AccountPicker = QStringLiteral("frm财务科目浏览");
const QColor Red(255, 0, 0);
const QColor Green(0, 128, 0);

// Coordinates here and in box() are in the units tx() and ty() convert, counted from the parent's
// corner and not from the window's.
QLabel *caption(const QString &text, QWidget *parent, int l, int t, int w)
{
    auto *lb = new QLabel(text, parent);
    place(lb, l, t, w, 300);
    return lb;
}

QLineEdit *box(QWidget *parent, int l, int t, int w, bool right = false)
{
    auto *b = new QLineEdit(parent);
    place(b, l, t, w, 315);
    if (right)
        b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return b;
}

QString amount(const Money &m) { return m.format(); }
// Text without a leading amount counts as zero, so a blank cell adds nothing to a sum. A caller
// cannot tell a blank from a typed 0 through this.
Money valueOf(const QString &text) { return LeadingMoney(text).value_or(Money()); }


// The palette is copied, changed and set back, because Qt hands it out read-only; the label's
// other colour roles stay as they were.
void colour(QLabel *l, const QColor &c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

} // namespace

// Builds the controls, then reads the categories, and connects the signals last, so that filling
// the boxes runs none of the handlers. Creation order counts: Qt takes the tab order from it and
// stacks later siblings above earlier ones. The contract itself is read in activate(), because the
// opener's values are properties and can only be set once the object exists.
frm合同付款处理::frm合同付款处理(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("合同付款处理"));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint
                   & ~Qt::WindowMinMaxButtonsHint);
    setFixedSize(contracts::gui::tx(9660), contracts::gui::ty(7785));

    // The tick of the 选择 column: a check mark of 8 × 14 pixels.
    m_tick = QPixmap(8, 14);
    // A new pixmap has undefined content, so it is cleared before drawing. The block that follows
    // ends the painter before the pixmap is used elsewhere.
    m_tick.fill(Qt::transparent);
    {
        QPainter p(&m_tick);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QPointF(1, 8), QPointF(3.5, 12));
        p.drawLine(QPointF(3.5, 12), QPointF(7, 2));
    }

    Frame1 = new QGroupBox(QStringLiteral("合同信息"), this);
    place(Frame1, 60, 75, 9495, 1080);
    Label1[0] = caption(QStringLiteral("合同编号"), Frame1, 120, 300, 900);
    Text3[0] = box(Frame1, 1020, 270, 2000);
    Label1[1] = caption(QStringLiteral("合同名称"), Frame1, 3200, 300, 900);
    Text3[1] = box(Frame1, 4100, 270, 5250);
    Label1[18] = caption(QStringLiteral("合同总金额"), Frame1, 120, 680, 1000);
    Text3[2] = box(Frame1, 1120, 650, 1900, true);
    Label1[19] = caption(QStringLiteral("合同已付金额"), Frame1, 3200, 680, 1200);
    Text3[3] = box(Frame1, 4400, 650, 1700, true);
    Label1[20] = caption(QStringLiteral("合同应付余额"), Frame1, 6250, 680, 1200);
    Text3[4] = box(Frame1, 7450, 650, 1900, true);
    // collect() passes the contract number, name, total and paid amount on from these boxes, and
    // 分摊 reads the open balance from the last one, so none of them may be typed over.
    for (QLineEdit *t : Text3)
        t->setReadOnly(true);

    Frame2 = new QGroupBox(QStringLiteral("付款计划表"), this);
    place(Frame2, 60, 1200, 9495, 3330);
    MSFlexGrid1 = new platform::FlexGrid(Frame2);
    place(MSFlexGrid1, 75, 225, 9345, 3030);
    MSFlexGrid1->setCols(9);
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setFormatString(QStringLiteral("^序|^选择|<计划付款日期|>计划付款金额|>已付金额|>余额   |>本次付款金额|<科目代号|"));
    Text2 = new QLineEdit(Frame2);
    Text2->hide();
    common::InstallNumberKeyFilter(Text2, common::NumberKeys::Signed);

    Frame3 = new QGroupBox(QStringLiteral("本次付款信息"), this);
    place(Frame3, 60, 4560, 9495, 2475);
    const int l1 = 100, b1 = 1000, l2 = 3300, b2 = 4200, l3 = 6400, b3 = 7300;
    Label1[2] = caption(QStringLiteral("付款金额"), Frame3, l1, 263, 900);
    Text1 = box(Frame3, b1, 233, 1400, true);
    Text1->setText(QStringLiteral("0"));
    common::InstallNumberKeyFilter(Text1, common::NumberKeys::Signed);
    Command4 = new QPushButton(QStringLiteral("分摊"), Frame3);
    place(Command4, 2450, 233, 700, 315);
    Label1[3] = caption(QStringLiteral("付款方式"), Frame3, l2 + 100, 263, 800);
    Combo1 = new QComboBox(Frame3);
    Combo1->addItems({QStringLiteral("银行-网上银行"), QStringLiteral("现金")});
    // No choice is preset here or in the next two boxes. activate() chooses only when the
    // account's defaults are found, and collect() hands over empty text for a box left unchosen.
    Combo1->setCurrentIndex(-1);
    place(Combo1, b2, 233, 1650, 315);
    // 性质 is as wide as "非预算" needs whole, and its captions no wider
    // than their two characters: the box never runs over 类别.
    Label1[4] = caption(QStringLiteral("性质"), Frame3, 5880, 263, 400);
    Combo2 = new QComboBox(Frame3);
    Combo2->addItems({QStringLiteral("预算"), QStringLiteral("非预算"), QStringLiteral("其他")});
    Combo2->setCurrentIndex(-1);
    place(Combo2, 6280, 233, 1030, 315);
    Label1[5] = caption(QStringLiteral("类别"), Frame3, 7350, 263, 420);
    Combo3 = new QComboBox(Frame3);
    place(Combo3, 7780, 233, 1620, 315);

    Label1[6] = caption(QStringLiteral("科目名称"), Frame3, l1, 630, 900);
    Text9 = box(Frame3, b1, 600, 3000);
    Label1[7] = caption(QStringLiteral("科目代号"), Frame3, l2 + 1000, 630, 900);
    Text10 = box(Frame3, b2 + 1000, 600, 2000);
    Command5 = new QPushButton(QStringLiteral("…"), Frame3);
    // The button sits on the right end of Text10: that box ends at 5200 + 2000 = 7200, so a width
    // of 255 starts at 6945.
    place(Command5, b2 + 1000 + 2000 - 255, 630, 255, 255);
    // The reason panel takes the place of the account row: it spans 580 to 895, while the account
    // boxes begin at 600. Check1_Click() shows or hides it, and its button opens the detail panel.
    Picture2 = new QFrame(Frame3);
    Picture2->setAutoFillBackground(true);
    place(Picture2, 60, 580, 9375, 315);
    caption(QStringLiteral("支付理由"), Picture2, 40, 20, 900);
    Text11 = new QPlainTextEdit(Picture2);
    Text11->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    place(Text11, 940, 0, 7300, 315);
    Command8 = new QPushButton(QStringLiteral("详细"), Picture2);
    place(Command8, 8350, 0, 1000, 315);
    Picture2->hide();

    Label1[8] = caption(QStringLiteral("经办部门"), Frame3, l1, 990, 900);
    Text8 = box(Frame3, b1, 960, 3000);
    Text8->setReadOnly(true);
    Label1[9] = caption(QStringLiteral("经办人"), Frame3, l2 + 1000, 990, 900);
    Combo4 = new QComboBox(Frame3);
    place(Combo4, b2 + 1000, 960, 2500, 315);
    Label1[10] = caption(QStringLiteral("发票编号"), Frame3, l1, 1350, 900);
    Text4 = box(Frame3, b1, 1320, 3000);
    Label1[11] = caption(QStringLiteral("对方单位"), Frame3, l2 + 1000, 1350, 900);
    Text5 = box(Frame3, b2 + 1000, 1320, 4150);
    Label1[12] = caption(QStringLiteral("对方开户银行"), Frame3, l1, 1710, 1150);
    Text6 = box(Frame3, b1 + 250, 1680, 2750);
    Label1[13] = caption(QStringLiteral("对方银行帐号"), Frame3, l2 + 900, 1710, 1200);
    Text7 = box(Frame3, b2 + 1200, 1680, 3950);
    Label1[14] = caption(QStringLiteral("付款日期"), Frame3, l1, 2070, 900);
    DTPicker1 = new QDateEdit(Frame3);
    DTPicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DTPicker1->setCalendarPopup(true);
    place(DTPicker1, b1, 2040, 1800, 315);
    Check1 = new QCheckBox(QStringLiteral("采用一事一报格式"), Frame3);
    place(Check1, l3 - 1000, 2060, 2500, 300);
    Q_UNUSED(b3);

    Command1 = new QPushButton(QStringLiteral("确定"), this);
    place(Command1, 5400, 7230, 1300, 420);
    Command3 = new QPushButton(QStringLiteral("支付情况察看"), this);
    place(Command3, 6800, 7230, 1500, 420);
    Command2 = new QPushButton(QStringLiteral("关闭"), this);
    place(Command2, 8400, 7230, 1100, 420);
    Label2 = new QLabel(this);
    place(Label2, 120, 7290, 5200, 300);

    // The history panel, over the frames.
    Picture1 = new QFrame(this);
    Picture1->setFrameShape(QFrame::Panel);
    Picture1->setAutoFillBackground(true);
    place(Picture1, 60, 75, 9525, 6915);
    MSFlexGrid2 = new platform::FlexGrid(Picture1);
    place(MSFlexGrid2, 60, 60, 9400, 6200);
    MSFlexGrid2->setCols(5);
    MSFlexGrid2->setRows(1);
    MSFlexGrid2->setFormatString(QStringLiteral("序 |付款日期   |付款金额|报销单编号         |支付确认单编号    "));
    Label1[15] = caption(QStringLiteral("合计支付："), Picture1, 120, 6420, 5500);
    Command7 = new QPushButton(QStringLiteral("打印清单"), Picture1);
    place(Command7, 6300, 6360, 1400, 420);
    Command6 = new QPushButton(QStringLiteral("关闭"), Picture1);
    place(Command6, 7900, 6360, 1400, 420);
    Picture1->hide();

    // The detail panel, its bottom on the history panel's.
    Picture9 = new QFrame(this);
    Picture9->setFrameShape(QFrame::Panel);
    Picture9->setAutoFillBackground(true);
    // The history panel ends at 75 + 6915 = 6990, so a height of 5595 puts the top of this one at
    // 1395.
    place(Picture9, 60, 75 + 6915 - 5595, 9495, 5595);
    MSFlexGrid4 = new platform::FlexGrid(Picture9);
    place(MSFlexGrid4, 60, 60, 9370, 4700);
    MSFlexGrid4->setCols(10);
    MSFlexGrid4->setRows(1);
    MSFlexGrid4->setFormatString(QStringLiteral(
        "<序|<科目代号  |<科目名称       |<摘要              |>金额    |>预算金额  |>使用预算  |>累计使用  |>剩余金额  |"));
    MSFlexGrid4->setColWidth(9, 0);
    Text15 = new QLineEdit(Picture9);
    Text15->hide();
    // One editor serves the free text of column 3 and the amount of column 4. Its keys are
    // therefore judged in eventFilter(), where the column is known, and not by a fixed number
    // filter as for Text2.
    Text15->installEventFilter(this);
    Command23 = new QPushButton(QStringLiteral("…"), Picture9);
    Command23->hide();
    Command21 = new QPushButton(QStringLiteral("…"), Picture9);
    Command21->hide();
    Label1[21] = caption(QStringLiteral("付款金额："), Picture9, 120, 4900, 1000);
    Label1[22] = caption(QStringLiteral("0.00"), Picture9, 1120, 4900, 1500);
    Label1[23] = caption(QStringLiteral("详细合计："), Picture9, 2800, 4900, 1000);
    Label1[24] = caption(QStringLiteral("0.00"), Picture9, 3800, 4900, 1500);
    for (int i : {22, 24}) {
        QFont f = Label1[i]->font();
        f.setBold(true);
        Label1[i]->setFont(f);
        colour(Label1[i], Red);
    }
    Command24 = new QPushButton(QStringLiteral("添加"), Picture9);
    place(Command24, 5600, 4860, 1100, 400);
    Command25 = new QPushButton(QStringLiteral("删除"), Picture9);
    place(Command25, 6800, 4860, 1100, 400);
    Command26 = new QPushButton(QStringLiteral("关闭"), Picture9);
    place(Command26, 8000, 4860, 1100, 400);
    Picture9->hide();

    // Has to follow the creation of the last button, since it changes only the buttons it finds at
    // the call.
    NoDefaultButtons(this);
    // Loading.
    CenterFormInMdi(this);
    ui::LoadWindow(this, [this] {
        for (const ExpenseCategory &c : ReadExpenseCategories(db::main()))
            Combo3->addItem(c.name, c.id);
    });
    // Adding the first item to an empty box makes it current, so the choice is cleared after the
    // fill. Otherwise the first category would be submitted without anyone having picked it.
    Combo3->setCurrentIndex(-1);
    MSFlexGrid1->setColWidth(PlanRowIdCol, 0);

    connect(MSFlexGrid1, &platform::FlexGrid::Click, this, [this](int r, int c) { MSFlexGrid1_Click(r, c); });
    // Text2 lies over its cell by pixel position and would cover another row after scrolling. It
    // is hidden without takePayment(), so the cell keeps the amount it had.
    connect(MSFlexGrid1, &platform::FlexGrid::Scroll, this, [this] { Text2->hide(); });
    connect(Text2, &QLineEdit::returnPressed, this, [this] { Text2_Enter(); });
    connect(Text1, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { platform::CloseScreen(this); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Picture1->hide(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command26, &QPushButton::clicked, this, [this] { Picture9->hide(); });
    connect(MSFlexGrid4, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid4_Click(); });
    connect(Command24, &QPushButton::clicked, this, [this] { Command24_Click(); });
    connect(Command25, &QPushButton::clicked, this, [this] { Command25_Click(); });
    connect(Command21, &QPushButton::clicked, this, [this] { Command21_Click(); });
    connect(Command23, &QPushButton::clicked, this, [this] { Command23_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
}

// The first show starts the loading, when the opener's properties are in place. The flag is set
// before activate() runs, so a further show event during the message boxes there cannot start a
// second load.
void frm合同付款处理::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_activated)
        return; // a dialog closing over the window changes nothing
    m_activated = true;
    // A window whose categories could not be read is closing: it reads no more.
    if (!ui::LoadFailed(this))
        activate();
}

// The row data is the tick that counts; the picture in column 1 only displays it.
bool frm合同付款处理::isTicked(int row) const { return MSFlexGrid1->RowData(row).toBool(); }

// Changes the row data and the picture together, so what the user sees and what collect() sends
// agree. An empty pixmap takes the tick away.
void frm合同付款处理::setTicked(int row, bool on)
{
    MSFlexGrid1->setRowData(row, on);
    MSFlexGrid1->setCellPicture(row, 1, on ? m_tick : QPixmap());
    MSFlexGrid1->setCellAlignment(row, 1, platform::FlexGrid::flexAlignCenterCenter);
}

// Fills the window from the opener's properties and the database, with the frames hidden
// meanwhile. The order inside matters: the contract amount and the account code must be in their
// boxes before loadPlanRows(), which computes the open balance from the one and copies the other
// into each row. The department code must be known before the budget warnings, the handlers and
// the department category are read.
void frm合同付款处理::activate()
{
    db::Db db = db::main();
    const QString no = property("合同编号").toString().trimmed();
    Text3[0]->setText(no);
    Frame1->hide();
    Frame2->hide();
    Frame3->hide();
    // The contract, its plan rows, the account's defaults and the handlers
    // are what 确定 writes from: a window that could not read them closes.
    ui::LoadWindow(this, [&] {
        // What the opener did not hand over comes from the contract.
        const auto contract = db.queryOne(QStringLiteral("SELECT c.合同名称, c.合同金额, c.对方单位, c.对应部门, d.职能部门名称"
                                                         " FROM 合同信息 c LEFT JOIN 职能部门new d ON d.职能部门编号 = c.对应部门"
                                                         " WHERE c.合同编号 = ?"),
                                          {no});
        // A property counts as soon as it is set, even to an empty string; only an unset one falls
        // back to the contract. With no contract row found, the fallback is empty text.
        auto given = [&](const char *name, const QString &fallback) {
            const QVariant v = property(name);
            return v.isValid() ? v.toString() : fallback;
        };
        Text3[1]->setText(given("合同名称", contract ? contract->str(QStringLiteral("合同名称")) : QString()));
        // A null amount leaves the box empty. loadPlanRows() reads that as zero, so the open
        // balance cannot rise above zero unless the paid total is negative, and 确定 stays off until
        // 分摊.
        Text3[2]->setText(given("合同金额", contract && !contract->isNull(QStringLiteral("合同金额"))
                                                ? contract->money(QStringLiteral("合同金额")).format()
                                                : QString()));
        Text5->setText(given("对方单位", contract ? contract->str(QStringLiteral("对方单位")) : QString()));
        m_deptCode = given("经办部门编号", contract ? contract->str(QStringLiteral("对应部门")) : QString());
        Text8->setText(given("经办部门", contract ? contract->str(QStringLiteral("职能部门名称")) : QString()));
        Text8->setProperty("Tag", m_deptCode);
        Text10->setText(given("科目代号", QString()));
        const QDate today = common::ServerDateTime(db).date();
        DTPicker1->setDate(today);
        loadPlanRows();
        const QString account = Text10->text();
        // The account has no fallback in the contract. When the opener gives none, method, nature
        // and category stay unchosen and no budget warning is looked up.
        if (!account.isEmpty()) {
            const AccountDefaults a = ReadAccountDefaults(db, account);
            if (a.found) {
                Combo1->setCurrentIndex(0);
                const int nature = Combo2->findText(a.nature);
                // findText() gives -1 for a name that is not in the list, and the box then stays
                // unchosen; the category below works the same way.
                if (nature >= 0)
                    Combo2->setCurrentIndex(nature);
                const int category = Combo3->findText(a.category);
                if (category >= 0)
                    Combo3->setCurrentIndex(category);
                Text9->setText(a.name);
            }
            for (const QString &w : BudgetLineWarnings(db, m_deptCode, today.year(), account))
                ui::MsgBox(w, ui::vbOKOnly, BudgetWarningTitle);
        }
        const CounterpartyBank bank = ReadCounterpartyBank(db, Text5->text());
        if (bank.found) {
            Text6->setText(bank.bank);
            Text7->setText(bank.account);
        }
        Combo4->clear();
        for (const QString &h : ReadHandlers(db, m_deptCode)) {
            Combo4->addItem(h);
            // An item starts with the employee number, followed by a space. For an item "1001 A"
            // the first section is "1001", and that is compared with the number of the session.
            if (h.section(QLatin1Char(' '), 0, 0) == SessionEmployeeNo)
                Combo4->setCurrentIndex(Combo4->count() - 1);
        }
        // The first item added became current by itself, so when the session's employee is not
        // among the handlers the box would show someone else. Clearing it makes the user choose.
        if (Combo4->currentText().section(QLatin1Char(' '), 0, 0) != SessionEmployeeNo)
            Combo4->setCurrentIndex(-1);
        m_deptCategory = GetDeptCategory(m_deptCode);
        DTPicker1->setProperty("Tag", m_deptCategory);
    });
    Frame1->show();
    Frame2->show();
    Frame3->show();
}

// Fills the plan grid and derives the paid and open amounts of the contract. Without a server date
// it returns before touching the grid, because whether a row is due cannot be decided.
void frm合同付款处理::loadPlanRows()
{
    const QList<PaymentPlanRow> rows = ReadPaymentPlanRows(db::main(), Text3[0]->text());
    const QDate today = ServerToday();
    if (!today.isValid())
        return;
    Text1->setText(QStringLiteral("0"));
    MSFlexGrid1->setRedraw(false);
    // One fill; a due row is ticked (RowData true, the tick shown) and pays its balance.
    const QString account = Text10->text();
    platform::FlexGridRows list(MSFlexGrid1->Cols());
    list.reserve(int(rows.size()), 10);
    QList<int> ticked;
    Money due;
    bool anyDue = false;
    int row = 0;
    for (const PaymentPlanRow &r : rows) {
        ++row;
        const bool isDue = IsDue(r, today);
        const QString balance = amount(r.balance.value_or(Money()));
        list.addRow(isDue);
        list.setText(0, QString::number(row));
        list.setText(2, r.date.isValid() ? r.date.toString(QStringLiteral("yyyy-MM-dd")) : QString());
        list.setText(3, r.amount ? amount(*r.amount) : QString());
        list.setText(4, amount(r.paid));
        list.setText(5, balance);
        // With balances of 300 on a due row and 500 on one not yet due, the first gets 300 in the
        // payment column, the second stays blank, and Text1 ends at 300.
        if (isDue) {
            list.setText(PayCol, balance);
            ticked << row;
            // The balance is read from its optional without a test, so this relies on IsDue()
            // holding only for a row that has one.
            due += *r.balance;
            anyDue = true;
        }
        list.setText(7, account);
        list.setText(PlanRowIdCol, QString::number(r.id));
    }
    MSFlexGrid1->Fill(list);
    // The fill brings the text and the row data; the pictures are set afterwards, when the rows
    // exist. Row numbers start at 1 because row 0 is the heading.
    for (int r : std::as_const(ticked))
        setTicked(r, true);
    contracts::gui::FitColumns(MSFlexGrid1, 2, 7);
    if (anyDue)
        Text1->setText(amount(due));
    const Money paid = PaidTotal(rows);
    Text3[3]->setText(amount(paid));
    // With a total of 10000 and 4000 paid, 6000 is open and 确定 is on. Paid in full, or beyond the
    // total, the result is zero or negative and the button goes off.
    const Money open = valueOf(Text3[2]->text()) - paid;
    Text3[4]->setText(amount(open));
    // Nothing left to pay on the contract: 确定 waits for 分摊.
    Command1->setEnabled(open > Money());
    MSFlexGrid1->setRedraw(true);
}

// Adds up the payment column over every row without looking at the ticks; an unticked row adds
// nothing because the click that unticks it blanks its cell. The result replaces whatever was
// typed in Text1.
void frm合同付款处理::sumPayments()
{
    Money sum;
    for (int r = 1; r < MSFlexGrid1->Rows(); ++r)
        sum += valueOf(MSFlexGrid1->TextMatrix(r, PayCol));
    Text1->setText(amount(sum));
}

// Puts a widget over the grid's current cell, so the caller sets row and column first. The cell's
// corner is mapped into the widget's parent, which must be an ancestor of the grid. With rightEdge
// only a small button at the end of the cell is placed: for a cell at x 40, 100 wide, and a button
// of 17, it starts at 40 + 100 - 17 = 123.
void frm合同付款处理::placeOver(QWidget *w, platform::FlexGrid *grid, bool rightEdge)
{
    const QRect cell = grid->cellRectPixels(grid->Row(), grid->Col());
    const QPoint origin = grid->mapTo(w->parentWidget(), cell.topLeft());
    if (rightEdge) {
        const int size = contracts::gui::tx(255);
        w->setGeometry(origin.x() + cell.width() - size, origin.y(), size, qMin(size, cell.height()));
    } else {
        w->setGeometry(QRect(origin, cell.size()));
    }
    w->raise();
}

// Column 1 toggles the tick: ticking a row with a balance of 500 pays 500, and unticking blanks
// the payment. A click on another column of a ticked row opens the editor, and it always lies over
// the payment column, whichever column was hit.
void frm合同付款处理::MSFlexGrid1_Click(int row, int col)
{
    if (row < 1 || row >= MSFlexGrid1->Rows())
        return;
    if (col == 1) {
        if (isTicked(row)) {
            setTicked(row, false);
            MSFlexGrid1->setTextMatrix(row, PayCol, QString());
        } else {
            setTicked(row, true);
            MSFlexGrid1->setTextMatrix(row, PayCol, MSFlexGrid1->TextMatrix(row, 5));
        }
        sumPayments();
        Text2->hide();
        return;
    }
    if (!isTicked(row))
        return; // an unticked row opens no editor
    MSFlexGrid1->setRow(row);
    MSFlexGrid1->setCol(PayCol);
    Text2->setText(MSFlexGrid1->TextMatrix(row, PayCol));
    placeOver(Text2, MSFlexGrid1, false);
    Text2->show();
    // Comes after placeOver(), which needs the current column on the payment cell. The selection
    // then runs from column 1 to the last, while the current row stays, and takePayment() finds
    // its row by it.
    MSFlexGrid1->setCol(1);
    MSFlexGrid1->setColSel(MSFlexGrid1->Cols() - 1);
    Text2->setFocus();
    Text2->selectAll();
}

void frm合同付款处理::Text2_Enter() { takePayment(); }

// Takes the editor's text into the current row. With a balance of 500, an entry of 500 is
// accepted, 500.01 is refused, and a blank counts as zero and is accepted. The cell gets the text
// as typed, not reformatted. False means refused, with the editor still open for correction; true
// also covers the case that no row is current and nothing is taken.
bool frm合同付款处理::takePayment()
{
    const int row = MSFlexGrid1->Row();
    if (row < 1 || row >= MSFlexGrid1->Rows())
        return true;
    // The amount paid on a row is never negative nor above what is open on it.
    const Money typed = valueOf(Text2->text());
    if (typed < Money() || typed > valueOf(MSFlexGrid1->TextMatrix(row, 5))) {
        ui::MsgBox(QStringLiteral("本次付款金额不能小于0，也不能大于该计划的余额") + MSFlexGrid1->TextMatrix(row, 5),
                   ui::vbInformation);
        Text2->setFocus();
        Text2->selectAll();
        return false;
    }
    MSFlexGrid1->setTextMatrix(row, PayCol, Text2->text());
    Text2->hide();
    sumPayments();
    return true;
}

// Brings both floating editors back into their grids before a submit. Only the payment can be
// refused, and false then stops the caller. The detail cell goes through takeDetailCell() and not
// Text15_Enter(), which would move on from column 3 and open another editor. The test on
// m_detailCol requires that MSFlexGrid4_Click() has opened a text cell before.
bool frm合同付款处理::takeOpenEdits()
{
    const int row = MSFlexGrid1->Row();
    if (row >= 1 && row < MSFlexGrid1->Rows()
        && !platform::TakeOpenCellEdit(Text2, Text2->text(), MSFlexGrid1->TextMatrix(row, PayCol), [this] { return takePayment(); }))
        return false;
    const int line = MSFlexGrid4->Row();
    if (line >= 1 && line < MSFlexGrid4->Rows() && m_detailCol > 0)
        platform::TakeOpenCellEdit(Text15, Text15->text(), MSFlexGrid4->TextMatrix(line, m_detailCol), [this] {
            takeDetailCell();
            return true;
        });
    return true;
}

// ---- 确定 ---------------------------------------------------------------------------

ContractPayment frm合同付款处理::collect() const
{
    // Reads the cells and not the editors, hence takeOpenEdits() first. Amounts go over as the
    // text on screen, and the four budget totals are the ones sumDetailTotals() last stored.
    ContractPayment p;
    p.contractNo = Text3[0]->text();
    p.contractName = Text3[1]->text();
    p.totalText = Text3[2]->text();
    p.paidText = Text3[3]->text();
    p.accountCode = Text10->text();
    p.deptCode = m_deptCode;
    p.deptCategory = m_deptCategory;
    p.payDate = DTPicker1->date();
    p.handler = Combo4->currentIndex() >= 0 ? Combo4->currentText() : QString();
    p.method = Combo1->currentText();
    p.nature = Combo2->currentIndex() >= 0 ? Combo2->currentText() : QString();
    p.category = Combo3->currentIndex() >= 0 ? Combo3->currentText() : QString();
    p.invoiceNo = Text4->text();
    p.counterparty = Text5->text();
    p.bank = Text6->text();
    p.bankAccount = Text7->text();
    p.oneMatter = Check1->isChecked();
    // The edit box returns a bare line feed for each line break, even where rebuildReason() set a
    // carriage return with it, so the pair is restored here.
    p.reason = Text11->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    p.amountText = Text1->text();
    p.budgetTotal = budgetTotal;
    p.usedTotal = usedTotal;
    p.cumulativeTotal = cumulativeTotal;
    p.remainingTotal = remainingTotal;
    // Every row goes over in grid order, ticked or not, and Command1_Click() matches the returned
    // ids by that order. The blank id of an added row converts to 0.
    for (int r = 1; r < MSFlexGrid1->Rows(); ++r)
        p.plan << PaymentPlanLine{MSFlexGrid1->TextMatrix(r, PlanRowIdCol).toLongLong(), isTicked(r), MSFlexGrid1->TextMatrix(r, 2),
                                  MSFlexGrid1->TextMatrix(r, 3), MSFlexGrid1->TextMatrix(r, 5),
                                  MSFlexGrid1->TextMatrix(r, PayCol)};
    // The account name in column 2 is not handed over; the code in column 1 stands for the line.
    for (int r = 1; r < MSFlexGrid4->Rows(); ++r)
        p.details << PaymentDetailLine{MSFlexGrid4->TextMatrix(r, 1), MSFlexGrid4->TextMatrix(r, 3),
                                       MSFlexGrid4->TextMatrix(r, 4), MSFlexGrid4->TextMatrix(r, 5),
                                       MSFlexGrid4->TextMatrix(r, 6), MSFlexGrid4->TextMatrix(r, 7),
                                       MSFlexGrid4->TextMatrix(r, 8)};
    return p;
}

// Goes from open edits to snapshot, check and submit, and stops at the first step that fails. The
// values are collected once, so what was checked is exactly what is submitted. The year for the
// check is that of the server's date, not of the chosen payment date.
void frm合同付款处理::Command1_Click()
{
    const db::SaveAction saving;
    // An amount or detail typed without Enter is taken as Enter takes it, or
    // nothing is submitted.
    if (!takeOpenEdits())
        return;
    const ContractPayment p = collect();
    const QDate today = ServerToday();
    if (!today.isValid())
        return;
    const int year = today.year();
    PaymentCheck check;
    try {
        check = CheckPayment(db::main(), p, year, false);
        if (check.pastAmount) {
            Label2->setText(CheckingStatus);
            // Lets the label repaint before the work goes on. Clicks and keys are held back until
            // later, so a second press cannot enter this handler in the middle.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        if (check.kind == PaymentCheck::AskInvoice) {
            if (ui::MsgBox(check.text, check.flags) != ui::vbYes) {
                Text4->setFocus();
                return;
            }
            // After a yes the check runs again with its last argument true. This second result
            // replaces the first, so it can still refuse the payment below.
            check = CheckPayment(db::main(), p, year, true);
        }
    } catch (const db::Error &e) {
        ui::MsgBox(e.description());
        return;
    }
    if (check.kind == PaymentCheck::Silent)
        return;
    // A refusal names the control to correct. For the details this is the whole panel, which is
    // opened and raised above the frames.
    if (check.kind == PaymentCheck::Refuse) {
        ui::MsgBox(check.text, check.flags, check.title);
        switch (check.focus) {
        case PaymentCheck::Category: Combo3->setFocus(); break;
        case PaymentCheck::Nature: Combo2->setFocus(); break;
        case PaymentCheck::Details: Picture9->show(); Picture9->raise(); break;
        default: break;
        }
        return;
    }
    // Off before the write begins, and on again only when the submit throws or is refused. After a
    // success it stays off, so the same payment is not sent twice by another click;
    // Command4_Click() turns it on again.
    Command1->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Label2->setText(ClaimStatus);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    PaymentResult result;
    try {
        result = SubmitPayment(db::main(), p, SessionEmployeeNo, CompanyName, common::ServerDateTime(db::main()));
    } catch (const db::Error &e) {
        // Qt stacks override cursors, so each way out of the submit takes off exactly the one set
        // above. It goes before the message box, which would otherwise show the wait cursor.
        QApplication::restoreOverrideCursor();
        Command1->setEnabled(true);
        ui::MsgBox(e.description());
        return;
    }
    QApplication::restoreOverrideCursor();
    if (!result.submitted) {
        Command1->setEnabled(true);
        ui::MsgBox(result.refusal, ui::vbInformation);
        return;
    }
    // In the loop below, planIds[0] belongs to grid row 1, as collect() sent the rows from 1
    // upward. Once an added row has its id here, a later 分摊 no longer removes it.
    Label2->setText(RecordStatus);
    // The rows 分摊 added are plan rows now.
    for (int r = 1; r < MSFlexGrid1->Rows() && r - 1 < result.planIds.size(); ++r)
        MSFlexGrid1->setTextMatrix(r, PlanRowIdCol, QString::number(result.planIds[r - 1]));
    Label2->setText(DoneStatus);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Swaps the account row for the reason panel and renames the category caption. No input is
// cleared: collect() hands over the account code and the reason text in either state, together
// with the tick.
void frm合同付款处理::Check1_Click()
{
    if (Check1->isChecked()) {
        Label1[5]->setText(QStringLiteral("项目"));
        Picture2->show();
        Picture2->raise();
        Command5->hide();
    } else {
        Picture2->hide();
        Label1[5]->setText(QStringLiteral("类别"));
        Command5->show();
    }
}

// ---- History, print, 分摊 ----------------------------------------------------------------

void frm合同付款处理::Command3_Click()
{
    // The read comes before any change to the grid, so a failure leaves the list and the panel as
    // they were.
    QList<PaymentRecordRow> rows;
    try {
        rows = ReadPaymentHistory(db::main(), Text3[0]->text());
    } catch (const db::Error &e) {
        ErrorBox(e.description());
        return;
    }
    MSFlexGrid2->setRedraw(false);
    platform::FlexGridRows list(MSFlexGrid2->Cols());
    list.reserve(int(rows.size()), 10);
    int row = 0;
    for (const PaymentRecordRow &r : rows) {
        list.addRow();
        list.setText(0, QString::number(++row));
        list.setText(1, r.date.toString(QStringLiteral("yyyy-MM-dd")));
        // A voided payment stays in the list with its amount and a mark behind it.
        list.setText(2, r.voided ? amount(r.amount) + QStringLiteral("（作废）") : amount(r.amount));
        list.setText(3, r.claimNo);
        list.setText(4, r.slipNo);
    }
    MSFlexGrid2->Fill(list);
    contracts::gui::FitColumns(MSFlexGrid2, 0, 4);
    for (int c : {1, 3, 4})
        MSFlexGrid2->setColAlignment(c, platform::FlexGrid::flexAlignLeftBottom);
    MSFlexGrid2->setRedraw(true);
    // The totals line is made from the records and not from the cells, where the mark for voided
    // payments is part of the text.
    Label1[15]->setText(HistoryTotalsText(rows));
    Picture1->show();
    Picture1->raise();
}

// Prints the list as Command3_Click() last filled it, without reading again; the date in the
// heading is the server's date at printing.
void frm合同付款处理::Command7_Click()
{
    const QDate today = ServerToday();
    if (!today.isValid())
        return;
    common::PrintGrid(*MSFlexGrid2, 1, QStringLiteral("合同付款清单"),
                      QStringLiteral("合同编号") + Text3[0]->text() + QStringLiteral(" 截至日期")
                          + today.toString(QStringLiteral("yyyy-MM-dd")),
                      true, 0);
}

// Divides the amount in Text1 over the rows. Spread() gets each row's id, tick, balance and
// present payment, along with the contract's open balance. A refusal shows its message and changes
// nothing. Otherwise 确定 is turned on at the end, also when loadPlanRows() had turned it off.
void frm合同付款处理::Command4_Click()
{
    QList<SpreadLine> lines;
    for (int r = 1; r < MSFlexGrid1->Rows(); ++r)
        lines << SpreadLine{MSFlexGrid1->TextMatrix(r, PlanRowIdCol).toLongLong(), isTicked(r),
                            valueOf(MSFlexGrid1->TextMatrix(r, 5)), MSFlexGrid1->TextMatrix(r, PayCol)};
    const SpreadResult s = Spread(lines, Text1->text(), Text3[4]->text());
    if (s.refused) {
        ui::MsgBox(s.message);
        return;
    }
    if (s.spread) {
        // The rows an earlier 分摊 added go; the plan rows take their share.
        for (int r = MSFlexGrid1->Rows() - 1; r >= 1; --r)
            if (MSFlexGrid1->TextMatrix(r, PlanRowIdCol).isEmpty())
                MSFlexGrid1->RemoveItem(r);
        const int planRows = MSFlexGrid1->Rows() - 1;
        for (int i = 0; i < s.lines.size(); ++i) {
            const SpreadLine &l = s.lines[i];
            int row = i + 1;
            if (i >= planRows) {
                row = MSFlexGrid1->Rows();
                MSFlexGrid1->setRows(row + 1);
                // The new row gets no id in its hidden column, and that blank marks it as added.
                // Its balance equals its planned amount, so takePayment() accepts up to that much
                // on it.
                MSFlexGrid1->setTextMatrix(row, 0, QString::number(row));
                MSFlexGrid1->setTextMatrix(row, 2, DTPicker1->date().toString(QStringLiteral("yyyy-MM-dd")));
                MSFlexGrid1->setTextMatrix(row, 3, amount(l.balance));
                MSFlexGrid1->setTextMatrix(row, 4, amount(Money()));
                MSFlexGrid1->setTextMatrix(row, 5, amount(l.balance));
                MSFlexGrid1->setTextMatrix(row, 7, Text10->text());
            }
            MSFlexGrid1->setTextMatrix(row, PayCol, l.payText);
            setTicked(row, l.ticked);
        }
    }
    Command1->setEnabled(true);
}

// ---- The detail panel ------------------------------------------------------------------

void frm合同付款处理::Command8_Click()
{
    // The panel works with a copy of the payment amount taken when it opens. detailTotal()
    // compares with this copy, so a later change in Text1 counts only after the panel is opened
    // again.
    Label1[22]->setText(amount(valueOf(Text1->text())));
    Picture9->show();
    Picture9->raise();
}

void frm合同付款处理::hideDetailTools()
{
    Command23->hide();
    Command21->hide();
    Text15->hide();
}

// Opens the tool that belongs to the current column: up to 2 the account button, 3 and 4 the text
// editor, beyond that the budget button. It is also called from code after setting row and column,
// so it reads the grid's position and takes no arguments. The column is set before placeOver(),
// which uses it, and m_detailCol remembers where the editor's text has to go.
void frm合同付款处理::MSFlexGrid4_Click()
{
    hideDetailTools();
    if (MSFlexGrid4->Rows() < 2 || MSFlexGrid4->Row() < 1)
        return;
    const int col = MSFlexGrid4->Col();
    if (col <= 2) {
        MSFlexGrid4->setCol(2);
        placeOver(Command23, MSFlexGrid4, true);
        Command23->show();
    } else if (col <= 4) {
        m_detailCol = col;
        placeOver(Text15, MSFlexGrid4, false);
        Text15->setText(MSFlexGrid4->TextMatrix(MSFlexGrid4->Row(), col));
        Text15->show();
        Text15->setFocus();
        Text15->selectAll();
    } else {
        MSFlexGrid4->setCol(5);
        placeOver(Command21, MSFlexGrid4, true);
        Command21->show();
    }
}

bool frm合同付款处理::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Text15 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int code = common::KeyAsciiOf(key);
        // Enter is taken here and goes no further. In column 4 a key that the number filter turns
        // to 0 is swallowed as well, while column 3 accepts free text.
        if (code == 13) {
            Text15_Enter();
            return true;
        }
        if (m_detailCol == 4 && code != 0 && FilterSignedNumberKey(code, Text15) == 0)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Enter in the summary column goes on to the amount of the same line and opens the editor there;
// Enter in the amount column ends the editing.
void frm合同付款处理::Text15_Enter()
{
    const int row = MSFlexGrid4->Row();
    if (row < 1 || row >= MSFlexGrid4->Rows())
        return;
    takeDetailCell();
    if (m_detailCol == 3) {
        MSFlexGrid4->setCol(4);
        MSFlexGrid4_Click();
    }
}

// Needs a valid current row, which both callers check. Column 3 returns early because it changes
// neither the reason text nor the total; the editor then stays up, and Text15_Enter() moves it.
void frm合同付款处理::takeDetailCell()
{
    MSFlexGrid4->setTextMatrix(MSFlexGrid4->Row(), m_detailCol, Text15->text());
    if (m_detailCol == 3)
        return;
    Text15->hide();
    rebuildReason();
    detailTotal();
}

// Writes one line for each detail row from its account name and amount: a row with 办公费 and 200
// gives "办公费 支付200". The whole text is replaced, including anything typed into the box by hand.
void frm合同付款处理::rebuildReason()
{
    QStringList lines;
    for (int r = 1; r < MSFlexGrid4->Rows(); ++r)
        lines << MSFlexGrid4->TextMatrix(r, 2) + QStringLiteral(" 支付") + MSFlexGrid4->TextMatrix(r, 4);
    Text11->setPlainText(lines.join(QStringLiteral("\r\n")));
}

// Both labels turn green when the details add up to the payment amount and red otherwise. Details
// of 200 and 300 match a payment of 500; with 299 in the second they do not. The amounts are
// compared as displayed, read back from the labels.
void frm合同付款处理::detailTotal()
{
    Money sum;
    for (int r = 1; r < MSFlexGrid4->Rows(); ++r)
        sum += valueOf(MSFlexGrid4->TextMatrix(r, 4));
    Label1[24]->setText(amount(sum));
    const QColor c = valueOf(Label1[24]->text()) == valueOf(Label1[22]->text()) ? Green : Red;
    colour(Label1[22], c);
    colour(Label1[24], c);
}

// Row 0 is the heading, so the old row count is the number of the new row: a grid with only its
// heading has 1 row and the first line becomes row 1. The line opens on its account button.
void frm合同付款处理::Command24_Click()
{
    const int row = MSFlexGrid4->Rows();
    MSFlexGrid4->setRows(row + 1);
    MSFlexGrid4->setRow(row);
    MSFlexGrid4->setTextMatrix(row, 0, QString::number(row));
    MSFlexGrid4->setCol(2);
    MSFlexGrid4_Click();
}

// Columns 5 to 8 go into the four totals that collect() hands over. These are stored values, so
// this must run after any change to those columns and after a line is removed; a blank cell counts
// as zero.
void frm合同付款处理::sumDetailTotals()
{
    Money sums[4];
    for (int r = 1; r < MSFlexGrid4->Rows(); ++r)
        for (int c = 0; c < 4; ++c)
            sums[c] += valueOf(MSFlexGrid4->TextMatrix(r, 5 + c));
    budgetTotal = sums[0];
    usedTotal = sums[1];
    cumulativeTotal = sums[2];
    remainingTotal = sums[3];
}

void frm合同付款处理::Command25_Click()
{
    const int row = MSFlexGrid4->Row();
    if (MSFlexGrid4->Rows() < 2 || row < 1)
        return;
    if (ui::MsgBox(QStringLiteral("是否要删除") + MSFlexGrid4->TextMatrix(row, 1) + MSFlexGrid4->TextMatrix(row, 2)
                       + QStringLiteral("的支付内容?"),
                   ui::vbYesNo)
        != ui::vbYes)
        return;
    // The payment amount stays as it is.
    Text11->clear();
    // Two rows mean the heading and one line, so the grid is cut back to its heading; the reason
    // text was already cleared. With more lines, the rest are renumbered from 1, and reason and
    // sum are built anew.
    if (MSFlexGrid4->Rows() < 3) {
        MSFlexGrid4->setRows(1);
        Label1[24]->setText(amount(Money()));
    } else {
        MSFlexGrid4->RemoveItem(row);
        for (int r = 1; r < MSFlexGrid4->Rows(); ++r)
            MSFlexGrid4->setTextMatrix(r, 0, QString::number(r));
        rebuildReason();
        Money sum;
        for (int r = 1; r < MSFlexGrid4->Rows(); ++r)
            sum += valueOf(MSFlexGrid4->TextMatrix(r, 4));
        Label1[24]->setText(amount(sum));
    }
    // The stored totals still contain the removed line until this runs. The tools are hidden
    // because they were placed over a cell that may now belong to another line or to none.
    sumDetailTotals();
    hideDetailTools();
}

bool frm合同付款处理::填写预算情况数据(int row)
{
    try {
        // The namespace has to be written out: this method has the same name, and an unqualified
        // call would find the method and not the function.
        const LineBudget b = payments::填写预算情况数据(db::main(), SessionDeptNo, ServerToday(),
                                                        MSFlexGrid4->TextMatrix(row, 1),
                                                        valueOf(MSFlexGrid4->TextMatrix(row, 4)));
        MSFlexGrid4->setTextMatrix(row, 5, amount(b.budget));
        MSFlexGrid4->setTextMatrix(row, 6, amount(b.used));
        MSFlexGrid4->setTextMatrix(row, 7, amount(b.cumulative));
        MSFlexGrid4->setTextMatrix(row, 8, amount(b.remaining));
        contracts::gui::FitRow(MSFlexGrid4, row, 5, 8, font(), false);
        return true;
    } catch (const db::Error &e) {
        // A budget not found reads as none; this is the database failing.
        // The line keeps no figures read before for another account or
        // amount: what is saved of it is only what was read for it.
        for (int c = 5; c <= 8; ++c)
            MSFlexGrid4->setTextMatrix(row, c, QString());
        sumDetailTotals();
        ErrorBox(e.description());
        return false;
    }
}

// Reads the budget figures for the current line. The totals are renewed and the button hidden only
// on success; after a database error the method called has already blanked the line and renewed
// the totals, and the button stays for another try.
void frm合同付款处理::Command21_Click()
{
    const int row = MSFlexGrid4->Row();
    if (row < 1 || row >= MSFlexGrid4->Rows()) {
        ui::MsgBox(QStringLiteral("没有找到对应的预算"));
        return;
    }
    if (!ServerToday().isValid() || !填写预算情况数据(row))
        return;
    sumDetailTotals();
    Command21->hide();
}

// Lets the user pick an account in the registered dialog and returns true only when a code came
// back. Otherwise newCode and newName are left untouched, so a caller must not use them after
// false. A category is required first, because its text is handed to the dialog.
bool frm合同付款处理::pickAccount(const QString &kind, const QString &code, const QString &name, QString *newCode,
                                  QString *newName)
{
    if (Combo3->currentIndex() < 0) {
        ui::MsgBox(QStringLiteral("请选择预算项目"));
        // The category box lies at 4560 + 233 = 4793, under the detail panel that reaches from
        // 1395 to 6990, so the panel has to go before a category can be chosen.
        Picture9->hide();
        return false;
    }
    QVariantMap result;
    platform::ExecRegisteredDialog(AccountPicker,
                                   {{QStringLiteral("Tag"), SessionDeptNo},
                                    {QStringLiteral("Command2.Tag"), QStringLiteral("yusuan")},
                                    {QStringLiteral("Command1.Tag"), QStringLiteral("合同付款")},
                                    {QStringLiteral("Text1(0).Tag"), kind},
                                    {QStringLiteral("Text1(1).Tag"), Combo3->currentText()},
                                    {QStringLiteral("Text1(0)"), code},
                                    {QStringLiteral("Text1(1)"), name}},
                                   &result);
    if (result.value(QStringLiteral("AccountCode")).toString().isEmpty())
        return false;
    *newCode = result.value(QStringLiteral("AccountCode")).toString();
    *newName = result.value(QStringLiteral("AccountName")).toString();
    return true;
}

// Detail lines always ask for the kind 预算, whatever nature is chosen in Combo2. The reason text
// contains the account name, so it is rebuilt after the change.
void frm合同付款处理::Command23_Click()
{
    const int row = MSFlexGrid4->Row();
    if (row < 1 || row >= MSFlexGrid4->Rows())
        return;
    QString code, name;
    if (!pickAccount(QStringLiteral("预算"), MSFlexGrid4->TextMatrix(row, 1), MSFlexGrid4->TextMatrix(row, 2), &code, &name))
        return;
    MSFlexGrid4->setTextMatrix(row, 1, code);
    MSFlexGrid4->setTextMatrix(row, 2, name);
    contracts::gui::FitRow(MSFlexGrid4, row, 1, 2, font(), false);
    rebuildReason();
    Command23->hide();
}

void frm合同付款处理::Command5_Click()
{
    QString code, name;
    if (!pickAccount(Combo2->currentText(), Text10->text(), Text9->text(), &code, &name))
        return;
    Text10->setText(code);
    Text9->setText(name);
    // Keeps the account column of the plan rows in step with Text10; rows that 分摊 adds later take
    // the code from the same box.
    for (int r = 1; r < MSFlexGrid1->Rows(); ++r)
        MSFlexGrid1->setTextMatrix(r, 7, code);
}

// Both factories build the window without parent or data; activate() takes what the opener has set
// as properties.
void RegisterPaymentWindow()
{
    platform::RegisterDialog(PaymentWindowName, [] { return new frm合同付款处理; });
    // Also as a window of its own in the main window (opened by name).
    platform::RegisterWindow(PaymentWindowName, [] { return new frm合同付款处理; }, true);
}

} // namespace contracts::payments::gui

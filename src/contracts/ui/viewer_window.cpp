/*
 * Shows one contract in a tabbed dialog: its basic data, its payment plan lines and its
 * performance nodes. Showing the dialog takes the contract number from the "Text1" property, fills
 * the drop-down lists and then reads the contract. That order matters, since the supplier list
 * depends on the number and the contract's type and supplier are selected among entries already
 * listed. Edits stay in the widgets, as no method here stores them.
 */
#include "viewer_window.h"

#include "ui_common.h"
#include "common/digits.h"
#include "common/inputfilters.h"
#include "contracts/contract_viewer.h"
#include "contracts/performance_plan.h"
#include "platform/clock.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace contracts::gui {

namespace {

// Stands for "no date", because a QDateEdit cannot be empty. An unset date therefore appears as
// 1000-01-01.
const QDate Earliest(1000, 1, 1);

// Maps an invalid date to Earliest. Passing it on directly would not work: QDateEdit ignores an
// invalid date, and the previous one would stay visible.
void setPicker(QDateEdit *picker, const QDate &d) { picker->setDate(d.isValid() ? d : Earliest); }

// Double-clicking a picker empties it (shows the earliest date).
class PickerReset : public QObject {
public:
    using QObject::QObject;

protected:
    // The double click usually lands on a child of the picker, such as its line edit, so the
    // search climbs the parents until it meets the QDateEdit.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonDblClick)
            for (QObject *p = o; p; p = p->parent())
                if (auto *picker = qobject_cast<QDateEdit *>(p)) {
                    picker->setDate(Earliest);
                    break;
                }
        // The event is not consumed, so the widget still handles the double click itself.
        return false;
    }
};

} // namespace

// Builds the three tabs and connects the handlers without reading the database; that waits for
// showEvent, when the contract number is known.
frm合同信息浏览::frm合同信息浏览(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("合同信息浏览"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(820, 600);
    auto *outer = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    outer->addWidget(SSTab1, 1);
    Command4 = new QPushButton(QStringLiteral("关闭"), this);
    outer->addWidget(Command4, 0, Qt::AlignRight);
    connect(Command4, &QPushButton::clicked, this, [this] { reject(); });

    // 基本信息.
    auto *basic = new QWidget(SSTab1);
    auto *g = new QGridLayout(basic);
    // Takes the member pointer by reference, so one call creates the box, stores it in the member
    // and hands it on for placing.
    auto text = [&](QLineEdit *&box) {
        box = new QLineEdit(basic);
        return box;
    };
    // One logical column spans two grid columns, caption then field: col 1 puts the caption in
    // grid column 2 and the field in column 3. Direct addWidget calls on this grid use the real
    // column numbers.
    auto add = [&](int row, int col, const QString &caption, QWidget *w, int span = 1) {
        g->addWidget(new QLabel(caption, basic), row, col * 2);
        g->addWidget(w, row, col * 2 + 1, 1, span);
    };
    add(0, 0, QStringLiteral("合同编号"), text(Text1));
    add(0, 1, QStringLiteral("合同名称"), text(Text2));
    Combo1 = new QComboBox(basic);
    add(1, 0, QStringLiteral("合同类别"), Combo1);
    const QStringList pickerCaptions = {QStringLiteral("合同签订日期"), QStringLiteral("合同生效日期"),
                                        QStringLiteral("合同终止日期"), QStringLiteral("合同中止日期")};
    auto *reset = new PickerReset(this);
    for (int i = 0; i < 4; ++i) {
        DTPicker[i] = new QDateEdit(basic);
        DTPicker[i]->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // Must come before setDate(Earliest): the default minimum of a QDateEdit lies in 1752, so
        // the year 1000 would be refused without the wider range.
        DTPicker[i]->setDateRange(Earliest, QDate(9999, 12, 31));
        DTPicker[i]->setCalendarPopup(true);
        DTPicker[i]->setDate(Earliest);
        DTPicker[i]->installEventFilter(reset);
        // The filter goes on the child widgets too, since a mouse event is delivered to the child
        // under the pointer and not first to the picker.
        for (QObject *child : DTPicker[i]->children())
            if (child->isWidgetType())
                child->installEventFilter(reset);
    }
    add(1, 1, pickerCaptions[0], DTPicker[0]);
    add(2, 0, pickerCaptions[1], DTPicker[1]);
    auto *term = new QWidget(basic);
    auto *th = new QHBoxLayout(term);
    th->setContentsMargins(0, 0, 0, 0);
    th->addWidget(text(Text3), 1);
    Combo2 = new QComboBox(term);
    // Has to be editable, because the loaded unit is set with setEditText, which does nothing on a
    // fixed list.
    Combo2->setEditable(true);
    Combo2->addItems({QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")});
    th->addWidget(Combo2);
    add(2, 1, QStringLiteral("合同期限"), term);
    add(3, 0, pickerCaptions[2], DTPicker[2]);
    add(3, 1, pickerCaptions[3], DTPicker[3]);
    Combo3 = new QComboBox(basic);
    Combo3->addItems({QStringLiteral("签约中"), QStringLiteral("履行中"), QStringLiteral("中止"), QStringLiteral("履行完成")});
    add(4, 0, QStringLiteral("合同状态"), Combo3);
    Check1 = new QCheckBox(QStringLiteral("合格供方"), basic);
    g->addWidget(Check1, 4, 2);
    Combo4 = new QComboBox(basic);
    Combo4->setEditable(true);
    g->addWidget(new QLabel(QStringLiteral("合格供方名称"), basic), 5, 0);
    g->addWidget(Combo4, 5, 1, 1, 3);
    add(6, 0, QStringLiteral("对方单位"), text(Text4));
    add(6, 1, QStringLiteral("对方开户行"), text(Text5));
    add(7, 0, QStringLiteral("对方帐号"), text(Text6));
    add(7, 1, QStringLiteral("对应部门"), text(Text7));
    add(8, 0, QStringLiteral("本方签约人"), text(Text8));
    add(8, 1, QStringLiteral("对方签约人"), text(Text9));
    add(9, 0, QStringLiteral("合同金额"), text(Text10));
    add(9, 1, QStringLiteral("对应续约合同编号"), text(Text12));
    auto *rate = new QWidget(basic);
    auto *rh = new QHBoxLayout(rate);
    rh->setContentsMargins(0, 0, 0, 0);
    rh->addWidget(text(Text13), 1);
    rh->addWidget(new QLabel(QStringLiteral("%"), rate));
    add(10, 0, QStringLiteral("约定税率"), rate);
    add(10, 1, QStringLiteral("是否含税"), text(Text14));
    add(11, 0, QStringLiteral("闭口开口"), text(Text15));
    Text11 = new QPlainTextEdit(basic);
    Text11->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    g->addWidget(new QLabel(QStringLiteral("主要条款"), basic), 12, 0, Qt::AlignTop);
    g->addWidget(Text11, 12, 1, 1, 3);
    g->setRowStretch(12, 1);
    SSTab1->addTab(basic, QStringLiteral("基本信息"));

    // 付款计划及支付情况.
    auto *plan = new QWidget(SSTab1);
    auto *pv = new QVBoxLayout(plan);
    MSFlexGrid1 = new platform::FlexGrid(plan);
    MSFlexGrid1->setRows(1);
    // A starting header only. Loading replaces it to suit the contract's kind, and with
    // PlanKind::None this one remains.
    MSFlexGrid1->setFormatString(PlanFormatString(PlanKind::Payment));
    pv->addWidget(MSFlexGrid1, 1);
    Label20 = new QLabel(QStringLiteral("合计"), plan);
    pv->addWidget(Label20);
    SSTab1->addTab(plan, QStringLiteral("付款计划及支付情况"));

    // 节点控制计划.
    auto *nodes = new QWidget(SSTab1);
    auto *nv = new QVBoxLayout(nodes);
    MSFlexGrid2 = new platform::FlexGrid(nodes);
    MSFlexGrid2->setRows(1);
    MSFlexGrid2->setFormatString(QStringLiteral(
        "<序|<阶段      |<要求                     |<时间节点   |完成情况             |检查人     |检查日期|"));
    nv->addWidget(MSFlexGrid2, 1);
    SSTab1->addTab(nodes, QStringLiteral("节点控制计划"));

    // The activated signal comes from a user's choice and not from code, so loading a contract
    // does not recalculate its end date.
    connect(Combo2, qOverload<int>(&QComboBox::activated), this, [this](int) { Combo2_Click(); });
    connect(Check1, &QCheckBox::toggled, this, [this](bool on) { Combo4->setEnabled(on); });
    for (QLineEdit *box : {Text1, Text2, Text3, Text4, Text5, Text6, Text7, Text8, Text9, Text10, Text12})
        box->installEventFilter(this);
    Text11->installEventFilter(this);
    common::InstallNumberKeyFilter(Text3, common::NumberKeys::Signed);
    common::InstallNumberKeyFilter(Text10, common::NumberKeys::Signed);
}

// Enter is consumed here so that it does not reach QDialog, where it would press the default
// button.
bool frm合同信息浏览::eventFilter(QObject *watched, QEvent *e)
{
    // Enter moves the focus on.
    if (e->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(e);
        // Text11 is left out because Enter has to start a new line in the multi-line terms.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && watched != Text11) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Puts the contract number into Text1 first, as both loading steps use it as their key.
void frm合同信息浏览::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (property("Text1").isValid())
        Text1->setText(property("Text1").toString());
    Text1->setReadOnly(true);
    // A window whose loading failed is closing: it reads no more. Otherwise
    // the lists and the contract load within one box; one that could not read
    // them closes.
    if (ui::LoadFailed(this))
        return;
    ui::LoadWindow(this, [this] {
        加载下拉列表();
        加载合同信息();
    }, [this](const std::exception &e) {
        // Either grid may have been frozen when the load threw, so redrawing is turned on again
        // for both before the message appears.
        MSFlexGrid1->setRedraw(true);
        MSFlexGrid2->setRedraw(true);
        ErrorBox(db::DescriptionOf(e));
    });
}

// Fills the type and supplier lists; it has to run before 加载合同信息, which only selects among the
// entries found here.
void frm合同信息浏览::加载下拉列表()
{
    Combo1->clear();
    Combo1->addItems(ContractTypeItems(db::main()));
    // The suppliers of the contract's own department.
    Combo4->clear();
    // "无" takes index 0 and means no supplier, so the real suppliers start at index 1.
    Combo4->addItem(QStringLiteral("无"));
    Combo4->addItems(ContractSupplierItems(db::main(), Text1->text()));
}

// Reads the contract with its plan lines and nodes, then fills the tabs. If the contract is not
// found, a message is shown and the widgets keep what they had.
void frm合同信息浏览::加载合同信息()
{
    const auto c = ReadViewerContract(db::main(), Text1->text());
    if (!c) {
        ui::MsgBox(ContractNotFoundText(Text1->text()));
        return;
    }
    const db::Row &r = *c;
    // Everything is read before anything is shown.
    const PlanKind kind = PlanKindOf(r.str(QStringLiteral("合同类别")));
    const QList<PlanLine> lines = ReadPlanLines(db::main(), Text1->text(), kind);
    const QList<PlanNode> nodes = ReadPlanNodes(db::main(), Text1->text().trimmed());
    Text2->setText(r.str(QStringLiteral("合同名称")));
    // Clears the choice first, so a missing or unlisted type shows as blank.
    Combo1->setCurrentIndex(-1);
    // List entries start with a code followed by a space, and only that code is compared: an entry
    // "01 x" matches the stored value "01".
    if (!r.isNull(QStringLiteral("合同类型")))
        for (int i = 0; i < Combo1->count(); ++i)
            if (Combo1->itemText(i).section(QLatin1Char(' '), 0, 0) == r.str(QStringLiteral("合同类型"))) {
                Combo1->setCurrentIndex(i);
                break;
            }
    setPicker(DTPicker[0], r.date(QStringLiteral("合同签订日期")));
    setPicker(DTPicker[1], r.date(QStringLiteral("合同生效日期")));
    // A missing term gives an empty box, which differs from a stored 0. Whole numbers lose their
    // decimals, so 3.0 is shown as "3".
    Text3->setText(r.isNull(QStringLiteral("合同期限")) ? QString()
                                                        : QString::number(r.toDouble(QStringLiteral("合同期限"))));
    Combo2->setEditText(r.str(QStringLiteral("字")));
    setPicker(DTPicker[2], r.date(QStringLiteral("合同终止日期")));
    setPicker(DTPicker[3], r.date(QStringLiteral("合同中止日期")));
    // findText returns -1 for a status not in the list, which leaves the box without a choice.
    Combo3->setCurrentIndex(Combo3->findText(r.str(QStringLiteral("合同状态")), Qt::MatchExactly));
    Check1->setChecked(r.flag(QStringLiteral("是否是合格供方")));
    // Falls back to "无" unless the contract is flagged and its supplier code is found; the search
    // begins at 1 to skip that entry.
    Combo4->setCurrentIndex(0);
    if (Check1->isChecked() && !r.isNull(QStringLiteral("合格供方代码")))
        for (int i = 1; i < Combo4->count(); ++i)
            if (Combo4->itemText(i).section(QLatin1Char(' '), 0, 0) == r.str(QStringLiteral("合格供方代码"))) {
                Combo4->setCurrentIndex(i);
                break;
            }
    Text4->setText(r.str(QStringLiteral("对方单位")));
    Text5->setText(r.str(QStringLiteral("对方开户行")));
    Text6->setText(r.str(QStringLiteral("对方帐号")));
    Text8->setText(r.str(QStringLiteral("签约人")));
    Text9->setText(r.str(QStringLiteral("对方签约人")));
    // A missing amount is shown as "0.00", whereas a missing tax rate further down leaves its box
    // empty.
    Text10->setText(r.isNull(QStringLiteral("合同金额")) ? QStringLiteral("0.00")
                                                         : ViewerAmountText(r.money(QStringLiteral("合同金额"))));
    Text11->setPlainText(r.str(QStringLiteral("主要条款")));
    Text13->setText(r.isNull(QStringLiteral("约定税率"))
                        ? QString()
                        : Money::fromVariant(r.value(QStringLiteral("约定税率"))).format(2));
    Text14->setText(r.flag(QStringLiteral("是否含税")) ? QStringLiteral("含税合同") : QStringLiteral("不含税合同"));
    Text15->setText(r.flag(QStringLiteral("开口合同")) ? QStringLiteral("开口合同") : QStringLiteral("闭口合同"));

    // The plan lines.
    if (kind != PlanKind::None) {
        // The header must be set before Cols() is read below, because the row buffer is sized by
        // it.
        MSFlexGrid1->setFormatString(PlanFormatString(kind));
        // Lateness is judged by the server's date that came with the contract; the platform clock
        // is used only if that date is invalid.
        QDate today = r.date(QStringLiteral("服务器日期"));
        if (!today.isValid())
            today = platform::today();
        MSFlexGrid1->setRedraw(false);
        platform::FlexGridRows list(MSFlexGrid1->Cols());
        list.reserve(int(lines.size()), 10);
        // Collects the grid rows to be coloured, since the cells can be painted only after Fill
        // has created them. The running number serves as the row index because the header is row
        // 0.
        QList<int> pastDue;
        int row = 0;
        for (const PlanLine &l : lines) {
            list.addRow();
            list.setText(0, QString::number(++row));
            list.setText(1, common::IsoDateText(l.date));
            list.setText(2, l.amount.format(2));
            list.setText(3, l.done().format(2));
            // A line without a balance is shown as zero.
            list.setText(4, l.balance.value_or(Money()).format(2));
            list.setText(5, l.accounts);
            list.setText(6, QString::number(l.id));
            if (l.pastDue(today))
                pastDue << row;
        }
        MSFlexGrid1->Fill(list);
        const QColor buttonFace = QApplication::palette().color(QPalette::Button);
        // This loop variable hides the contract row of the same name, which is not needed inside
        // the loop.
        for (int r : std::as_const(pastDue))
            MSFlexGrid1->setCellBackColor(r, 1, buttonFace);
        // Fits columns 1 to 5 in width only; column 6 carries the line ID and is hidden just
        // below.
        FitRows(MSFlexGrid1, 1, 1, 5, font(), false);
        MSFlexGrid1->setColAlignment(1, platform::FlexGrid::flexAlignLeftBottom);
        MSFlexGrid1->setColWidth(6, 0);
        MSFlexGrid1->setRedraw(true);
        Label20->setText(PlanTotalsText(kind, lines));
    }

    // The performance nodes.
    MSFlexGrid2->setRedraw(false);
    // Column 7 holds the node ID. The fit below ends at column 6, as including this one would
    // widen it into view.
    MSFlexGrid2->setColWidth(7, 0);
    platform::FlexGridRows list(MSFlexGrid2->Cols());
    list.reserve(int(nodes.size()), 10);
    int row = 0;
    for (const PlanNode &n : nodes) {
        // The order of the cells must follow the grid's header, ending with the ID in column 7.
        const QString cells[] = {QString::number(++row), n.stage,   n.requirement,             PlanDateText(n.due),
                                 n.result,               n.checker, PlanDateText(n.checkDate), QString::number(n.id)};
        list.addRow();
        for (int c = 0; c < int(std::size(cells)); ++c)
            list.setText(c, cells[c]);
    }
    MSFlexGrid2->Fill(list);
    // Row heights are fitted as well here, so requirements or results of several lines show in
    // full.
    FitRows(MSFlexGrid2, 1, 0, 6, font(), true);
    for (int c = 1; c <= 6; ++c)
        MSFlexGrid2->setColAlignment(c, platform::FlexGrid::flexAlignLeftCenter);
    MSFlexGrid2->setRedraw(true);
}

// Recalculates the end date from the effective date, the term and the chosen unit.
void frm合同信息浏览::Combo2_Click()
{
    bool outOfRange = false;
    // There are three outcomes: a date goes into the end date picker, a result out of range brings
    // a message, and with neither the picker stays unchanged without notice.
    const auto end = RecomputeEndDate(DTPicker[1]->date(), Text3->text(), Combo2->currentText(), &outOfRange);
    if (end)
        DTPicker[2]->setDate(*end);
    else if (outOfRange)
        ui::MsgBox(EndDateOutOfRangeText(), ui::vbInformation);
}

void RegisterViewerWindow()
{
    // Each request by name gets a newly built window, so no contract data carries over from an
    // earlier one.
    platform::RegisterDialog(ViewerWindowName, [] { return new frm合同信息浏览; });
}

} // namespace contracts::gui

/*
 * Runs the window in which adjustments of fee standards are drafted and saved. The user picks
 * estate, fee item, house nature and amount, ticks households in a panel, and calculate() turns
 * them into adjustment lines. These lines live in m_lines, which is what save() stores; the grid
 * is just their picture and is rebuilt whenever they change. showKindDetails() fills the same
 * controls from a stored report, and resetKindFields() empties them again. While code sets ticks
 * in the tree, m_checking keeps the tree's own change handler quiet.
 */
#include "adjustment_window.h"

#include "common/digits.h"
#include "common/inputfilters.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/flexgrid.h"
#include "platform/storedchoice.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace signreports::gui {

namespace {

QString k8(const char *s) { return QString::fromUtf8(s); }

// Describes the window to SignReportFrame, including the object names of its controls. It is a
// free function because its result is an argument of the base constructor, before the window
// itself is ready for member calls.
FrameConfig adjustmentConfig()
{
    FrameConfig c;
    c.kind = Kind::Adjustment;
    c.objectName = AdjustmentWindowScreen;
    c.caption = k8("收费标准调整签报");
    // Twips are 1/1440 inch, so at 96 dpi this is 822 by 638 pixels.
    c.clientTwips = QSize(12330, 9570);
    c.statusBar = true;
    c.saveDisabledByClick = true;
    c.progress = ProgressLayout::NoDate;
    c.newButton = QStringLiteral("Command8");
    c.saveButton = QStringLiteral("Command1");
    c.voidButton = QStringLiteral("Command9");
    c.submitButton = QStringLiteral("Command14");
    c.processButton = QStringLiteral("Command10");
    c.closeButton = QStringLiteral("Command2");
    c.showProgressButton = QStringLiteral("Command11");
    c.closeProgressButton = QStringLiteral("Command12");
    c.addAttachmentButton = QStringLiteral("Command3");
    c.deleteAttachmentButton = QStringLiteral("Command4");
    c.numberBox = QStringLiteral("Text1");
    c.placeholderLabel = QStringLiteral("Label1_0");
    c.reasonBox = QStringLiteral("Text2");
    c.drafterBox = QStringLiteral("Text3");
    c.draftDatePicker = QStringLiteral("DTPicker2");
    c.titleStripLabel = QStringLiteral("Label9");
    c.titleStripDefault = k8("收费标准调整 ");
    c.voidMarkLabel = QStringLiteral("Label1_11");
    c.progressPanel = QStringLiteral("Picture4");
    c.rangeLabel = QStringLiteral("Label1_8");
    c.customMonthLabel = QStringLiteral("Label1_9");
    return c;
}

// The grid's rows of adjustment lines, added one by one: a calculation adds
// each line as it is read, while it is at hand.
class GridLines {
public:
    GridLines(int cols, int expected) : m_rows(cols) { m_rows.reserve(expected, 8); }
    // Appends one grid row in the column order of the headings that the constructor sets. The
    // running number is taken after addRow(), so it counts the new row too.
    void add(const AdjustmentLine &l)
    {
        // The lines of a calculation share their date: written once.
        if (l.date != m_shownDate) {
            m_shownDate = l.date;
            m_dateText = m_locale.toString(m_shownDate, QLocale::ShortFormat);
        }
        m_rows.addRow();
        m_rows.setText(0, common::WholeNumberText(m_rows.rows(), m_digits));
        m_rows.setText(1, l.address);
        m_rows.setText(2, l.name);
        m_rows.setText(3, l.oldStandard);
        m_rows.setText(4, l.oldCharged);
        m_rows.setText(5, m_dateText);
        m_rows.setText(6, l.newStandard);
        m_rows.setText(7, l.newCharged);
        // An id of 0 means there is none, and its cell stays empty instead of showing "0". These
        // two columns have no heading and a width of 0.
        if (l.householdId)
            m_rows.setText(8, common::WholeNumberText(l.householdId, m_digits));
        if (l.roomId)
            m_rows.setText(9, common::WholeNumberText(l.roomId, m_digits));
    }
    // Returned by reference so that the caller can move the finished rows into the grid; nothing
    // is to be added after that.
    platform::FlexGridRows &rows() { return m_rows; }

private:
    platform::FlexGridRows m_rows;
    // Must stay declared before m_dateText, whose initial value is made with it.
    const QLocale m_locale;
    QDate m_shownDate;
    // Starts as the text of a null date, to match the null m_shownDate: a first line without a
    // date finds the right text without a conversion.
    QString m_dateText = m_locale.toString(QDate(), QLocale::ShortFormat);
    // Room for any 64-bit number, which needs at most 19 digits and a sign.
    char16_t m_digits[24];
};

} // namespace

// Lays out the entry area, the grid and the household panel, then connects the signals and leaves
// the database lists to finishLoading(). Combo1, TreeView1, Frame2 and SaveButton are not made
// here: the base constructor has to have made them already.
frmQVT收费标准调整签报::frmQVT收费标准调整签报(QWidget *parent) : SignReportFrame(adjustmentConfig(), parent)
{
    QWidget *body = entryBody();
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    auto *g = new QGridLayout;
    Combo2 = new QComboBox(body);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Text5 = new QLineEdit(body);
    Text5->setObjectName(QStringLiteral("Text5"));
    Text5->setReadOnly(true);
    Combo5 = new QComboBox(body);
    Combo5->setObjectName(QStringLiteral("Combo5"));
    Text6 = new QLineEdit(body);
    Text6->setObjectName(QStringLiteral("Text6"));
    Text6->setReadOnly(true);
    Text4 = new QLineEdit(QStringLiteral("0"), body);
    Text4->setObjectName(QStringLiteral("Text4"));
    DTPicker1 = new QDateEdit(body);
    DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
    DTPicker1->setCalendarPopup(true);
    DTPicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Combo3 = new QComboBox(body);
    Combo3->setObjectName(QStringLiteral("Combo3"));
    // The order of the entries matters: calculate() passes the index on as the precision, and
    // index 0 is the default.
    Combo3->addItems(Precisions());
    Option1 = new QRadioButton(UnitPriceMethod(), body);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(FixedAmountMethod(), body);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option1->setChecked(true);
    auto *methods = new QWidget(body);
    auto *mh = new QHBoxLayout(methods);
    mh->setContentsMargins(0, 0, 0, 0);
    mh->addWidget(Option1);
    mh->addWidget(Option2);
    // Radio buttons exclude one another within the same parent, so the methods and the scopes each
    // have a container of their own. Under a common parent, choosing a scope would uncheck the
    // method.
    auto *scopes = new QWidget(body);
    auto *sh = new QHBoxLayout(scopes);
    sh->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        Option3[i] = new QRadioButton(AdjustmentScopes()[i], scopes);
        Option3[i]->setObjectName(QStringLiteral("Option3_%1").arg(i));
        sh->addWidget(Option3[i]);
    }
    Option3[0]->setChecked(true);
    Command5 = new QPushButton(k8("选择调整业户"), body);
    Command5->setObjectName(QStringLiteral("Command5"));
    // Stays off until an estate is picked or the tree has been filled, since there is no household
    // to choose before that.
    Command5->setEnabled(false);
    g->addWidget(new QLabel(k8("管理项目（小区）"), body), 0, 0);
    g->addWidget(Combo1, 0, 1);
    g->addWidget(new QLabel(k8("费用项目"), body), 0, 2);
    g->addWidget(Combo2, 0, 3);
    // Text5 lies in the same cell as Combo2, and Text6 in that of Combo5. One of each pair is
    // shown at a time: the combo while drafting, the read-only text once the report is saved.
    g->addWidget(Text5, 0, 3);
    g->addWidget(new QLabel(k8("房屋性质"), body), 1, 0);
    g->addWidget(Combo5, 1, 1);
    g->addWidget(Text6, 1, 1);
    g->addWidget(new QLabel(k8("调整后金额"), body), 1, 2);
    g->addWidget(Text4, 1, 3);
    g->addWidget(new QLabel(k8("调整日期"), body), 2, 0);
    g->addWidget(DTPicker1, 2, 1);
    g->addWidget(new QLabel(k8("金额精度"), body), 2, 2);
    g->addWidget(Combo3, 2, 3);
    g->addWidget(methods, 3, 0, 1, 3);
    g->addWidget(Command5, 3, 3);
    g->addWidget(scopes, 4, 0, 1, 4);
    v->addLayout(g);
    Text5->hide();
    Text6->hide();

    MSFlexGrid1 = new platform::FlexGrid(body);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    v->addWidget(MSFlexGrid1, 1);
    // The number of headings sets the number of columns, and the loop below reads widths and align
    // by the same index, so the three lists must stay equally long. The last two columns carry the
    // household and room ids.
    const QStringList heads{k8("序"), k8("地址"), k8("姓名"), k8("原标准"), k8("原实收"), k8("调整日期"), k8("新标准"), k8("新实收"),
                            QString(), QString()};
    MSFlexGrid1->setCols(heads.size());
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setFixedRows(1);
    MSFlexGrid1->setFixedCols(1);
    const int widths[] = {500, 2400, 1000, 900, 900, 1100, 900, 900, 0, 0};
    const int align[] = {platform::FlexGrid::flexAlignCenterCenter, platform::FlexGrid::flexAlignLeftCenter,
                         platform::FlexGrid::flexAlignLeftCenter,   platform::FlexGrid::flexAlignRightCenter,
                         platform::FlexGrid::flexAlignRightCenter,  platform::FlexGrid::flexAlignLeftCenter,
                         platform::FlexGrid::flexAlignRightCenter,  platform::FlexGrid::flexAlignRightCenter,
                         platform::FlexGrid::flexAlignLeftCenter,   platform::FlexGrid::flexAlignLeftCenter};
    for (int c = 0; c < heads.size(); ++c) {
        MSFlexGrid1->setTextMatrix(0, c, heads[c]);
        MSFlexGrid1->setColWidth(c, widths[c]);
        MSFlexGrid1->setColAlignment(c, align[c]);
    }

    // The household panel over the entry area.
    Picture3 = new QFrame(this);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setFrameShape(QFrame::Panel);
    Picture3->setFrameShadow(QFrame::Raised);
    Picture3->setAutoFillBackground(true);
    // Leaves the left third of Frame2 uncovered: at a width of 600 the panel starts 200 further
    // right and is 400 wide.
    Picture3->setGeometry(Frame2->geometry().adjusted(Frame2->width() / 3, 0, 0, 0));
    auto *pv = new QVBoxLayout(Picture3);
    pv->addWidget(new QLabel(k8("业户选择"), Picture3));
    // Adding the tree to this layout also makes it a child of Picture3, so it shows and hides with
    // the panel.
    pv->addWidget(TreeView1, 1);
    Check1 = new QCheckBox(k8("全部"), Picture3);
    Check1->setObjectName(QStringLiteral("Check1"));
    Command6 = new QPushButton(k8("确定"), Picture3);
    Command6->setObjectName(QStringLiteral("Command6"));
    Command7 = new QPushButton(k8("取消"), Picture3);
    Command7->setObjectName(QStringLiteral("Command7"));
    auto *ph = new QHBoxLayout;
    ph->addWidget(Check1);
    ph->addStretch();
    ph->addWidget(Command6);
    ph->addWidget(Command7);
    pv->addLayout(ph);
    Picture3->hide();

    common::InstallNumberKeyFilter(Text4);
    connect(Combo1, &QComboBox::activated, this, [this](int) { Command5->setEnabled(true); });
    // Lines calculated for one fee item must not be saved under another, so a new choice empties
    // them, as does a new house nature below. The signal is sent for the user's choices and not
    // for setCurrentIndex(), so showing a stored report does not lose its lines.
    connect(Combo2, &QComboBox::activated, this, [this](int) { m_lines.clear(); fillGrid(); });
    connect(Combo5, &QComboBox::activated, this, [this](int) { m_lines.clear(); fillGrid(); });
    connect(Command5, &QPushButton::clicked, this, [this] { chooseHouseholds(); });
    connect(Command6, &QPushButton::clicked, this, [this] { calculate(); });
    connect(Command7, &QPushButton::clicked, Picture3, &QWidget::hide);
    // Reacts to clicks alone, so the setChecked(false) in chooseHouseholds() does not run this.
    // The ticks are set on the second level of the tree, with the change handler held off.
    connect(Check1, &QCheckBox::clicked, this, [this](bool on) {
        m_checking = true;
        for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
            for (int j = 0; j < TreeView1->topLevelItem(i)->childCount(); ++j)
                TreeView1->topLevelItem(i)->child(j)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        m_checking = false;
    });
    // The signal also comes when code changes a tick. Without the test, the ticks that
    // CheckSunItem sets would start it again for the nodes below.
    connect(TreeView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) {
        if (!m_checking)
            CheckSunItem(item, item->checkState(0) == Qt::Checked);
    });
    connect(SaveButton, &QPushButton::clicked, this, [this] { save(); });

    Combo3->setCurrentIndex(0);
    // The fee items and house natures load with the rest of the window.
    finishLoading([this] {
        收费项目列表();
        房屋性质列表();
    });
}

// Offers the items of the category 日常收费 as "code name", from which CodeOf later takes the code.
void frmQVT收费标准调整签报::收费项目列表()
{
    Combo2->clear();
    db::main().read(QStringLiteral("SELECT DH, XM FROM SETUPSFXM WHERE 收费类别 = ? ORDER BY DH"), {k8("日常收费")},
                    [this](const db::Cursor &r) { Combo2->addItem(r.str(0) + QLatin1Char(' ') + r.str(1)); });
    // A combo box selects its first entry when it is filled from empty. Going back to -1 leaves
    // the choice open, so the input check can ask for one.
    Combo2->setCurrentIndex(-1);
}

void frmQVT收费标准调整签报::房屋性质列表()
{
    db::main().read(QStringLiteral("SELECT FWXZ_DH, FWXZ_XZ FROM FWXZK ORDER BY FWXZ_DH"), {},
                    [this](const db::Cursor &r) { Combo5->addItem(r.str(0) + QLatin1Char(' ') + r.str(1)); });
    Combo5->setCurrentIndex(-1);
}

// Gives all nodes below `node` the same tick, but does not touch `node` itself or its parents. It
// walks with a list of open nodes and not by recursion, so the depth of the tree does not matter.
// It leaves m_checking false at the end, so it must not be called from within a stretch that still
// needs the flag set.
void frmQVT收费标准调整签报::CheckSunItem(QTreeWidgetItem *node, bool checked)
{
    if (!node)
        return;
    m_checking = true;
    QList<QTreeWidgetItem *> todo;
    for (int i = 0; i < node->childCount(); ++i)
        todo << node->child(i);
    while (!todo.isEmpty()) {
        QTreeWidgetItem *n = todo.takeLast();
        n->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        for (int i = 0; i < n->childCount(); ++i)
            todo << n->child(i);
    }
    m_checking = false;
}

// Gives the two levels of the freshly filled tree their check boxes, all unticked. Changing flags
// or ticks sends itemChanged, hence m_checking around the loops.
void frmQVT收费标准调整签报::pickerFilled()
{
    m_checking = true;
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *b = TreeView1->topLevelItem(i);
        b->setFlags(b->flags() | Qt::ItemIsUserCheckable);
        b->setCheckState(0, Qt::Unchecked);
        for (int j = 0; j < b->childCount(); ++j) {
            b->child(j)->setFlags(b->child(j)->flags() | Qt::ItemIsUserCheckable);
            b->child(j)->setCheckState(0, Qt::Unchecked);
        }
    }
    m_checking = false;
    Command5->setEnabled(true);
}

// Checks the input before it opens the panel, because calculate() takes the fee item and nature
// from the combos without testing that one is chosen.
void frmQVT收费标准调整签报::chooseHouseholds()
{
    if (ui::RefuseUnloaded(this))
        return;
    AdjustmentInput in;
    in.estate = platform::StoredChoice(Combo1, CodeOf);
    // Without a selection the code is left empty, which tells the check that nothing was chosen.
    in.feeItem = Combo2->currentIndex() >= 0 ? CodeOf(Combo2->currentText()) : QString();
    in.nature = Combo5->currentIndex() >= 0 ? CodeOf(Combo5->currentText()) : QString();
    in.amount = Text4->text();
    // The result counts as true when there is something to complain about, so this branch is the
    // failing one.
    if (const EntryCheck c = CheckAdjustmentInput(in)) {
        ui::MsgBox(c.message);
        return;
    }
    // Starts from an empty selection each time, so households ticked for an earlier calculation do
    // not slip into this one.
    m_checking = true;
    QList<QTreeWidgetItem *> todo;
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        todo << TreeView1->topLevelItem(i);
    while (!todo.isEmpty()) {
        QTreeWidgetItem *n = todo.takeLast();
        n->setCheckState(0, Qt::Unchecked);
        for (int i = 0; i < n->childCount(); ++i)
            todo << n->child(i);
    }
    m_checking = false;
    Check1->setChecked(false);
    Picture3->show();
    Picture3->raise();
}

// Turns the ticked rooms into lines. The current lines and the grid are replaced at the very end,
// so leaving early, with no room ticked or after a database error, keeps both as they were and the
// panel open for another try.
void frmQVT收费标准调整签报::calculate()
{
    if (ui::RefuseUnloaded(this))
        return;
    QRadioButton *chosen = Option1->isChecked() ? Option1 : Option2;
    // Answering No does not cancel: it switches to the other method and goes on with that. The
    // method is therefore read into the input further down, after this question.
    if (ui::MsgBox(k8("请确认采用") + chosen->text() + k8("方式调整?"), ui::vbYesNo) != ui::vbYes)
        (chosen == Option1 ? Option2 : Option1)->setChecked(true);
    const QSet<qint64> rooms = checkedPickerRooms();
    if (rooms.isEmpty()) {
        ui::MsgBox(k8("请选择业户"));
        return;
    }
    AdjustmentInput in;
    in.estate = platform::StoredChoice(Combo1, CodeOf);
    in.feeItem = CodeOf(Combo2->currentText());
    in.nature = CodeOf(Combo5->currentText());
    in.unitPrice = Option1->isChecked();
    in.amount = Text4->text();
    // A stored precision the list lacks rounds to 分, the finest: nothing
    // of an amount is lost.
    in.precision = platform::StoredChoiceIsOutsideList(Combo3) ? 2 : qMax(0, Combo3->currentIndex());
    in.date = DTPicker1->date();
    // The grid's rows are made as the lines are read, and shown once the
    // calculation has succeeded.
    GridLines rows(MSFlexGrid1->Cols(), int(rooms.size()));
    try {
        // One pass serves both results: the lines collect in m_spareLines while the callback
        // builds their grid rows.
        CalculateAdjustmentInto(db::main(), in, rooms, m_spareLines, [&rows](const AdjustmentLine &l) { rows.add(l); });
    } catch (const db::Error &e) {
        ui::MsgBox(DatabaseErrorText(e));
        return;
    }
    // Reached on success only. The former lines move to m_spareLines, whose list is handed to the
    // next calculation.
    m_lines.swap(m_spareLines);
    Picture3->hide();
    showRows(std::move(rows.rows()));
}

// Builds the rows anew from m_lines, so it has to follow any change to them made outside
// calculate(). With no lines the grid is filled with no rows.
void frmQVT收费标准调整签报::fillGrid()
{
    GridLines rows(MSFlexGrid1->Cols(), int(m_lines.size()));
    for (const AdjustmentLine &l : m_lines)
        rows.add(l);
    showRows(std::move(rows.rows()));
}

// Takes over the finished rows, from a calculation or from fillGrid(). Redrawing is off while the
// rows and the column width change, so the grid is painted once with both in place.
void frmQVT收费标准调整签报::showRows(platform::FlexGridRows &&rows)
{
    auto *g = MSFlexGrid1;
    g->setRedraw(false);
    g->Fill(std::move(rows));
    // The address column grows to its widest address, never shrinks.
    g->fitColumnWidth(1, 90, g->ColWidth(1), 1);
    g->setRedraw(true);
}

void frmQVT收费标准调整签报::resetKindFields(const QDate &today)
{
    // The grid is the last made of this window's controls used below, so once it exists the others
    // do too.
    if (!MSFlexGrid1)
        return;
    Placeholder->setText(k8("<保存时自动获取>"));
    DTPicker1->setDate(today);
    // The choices stay, but not a shown report's estate or precision that
    // the lists lack.
    platform::DropStoredChoice(Combo1);
    platform::DropStoredChoice(Combo3);
    // Dropping a precision the list lacks can leave nothing selected, and the first entry then
    // takes its place.
    if (Combo3->currentIndex() < 0)
        Combo3->setCurrentIndex(0);
    m_lines.clear();
    fillGrid();
    // Undoes the swap that save() and showKindDetails() make, so the item and nature can be chosen
    // again.
    Text5->hide();
    Text6->hide();
    Combo2->show();
    Combo5->show();
}

void frmQVT收费标准调整签报::newKindReport()
{
    // A new report may choose its method and scope again.
    Option1->setEnabled(true);
    // save() locks methods and scopes, showKindDetails() the methods; both groups are opened here
    // whichever of them ran before.
    Option2->setEnabled(true);
    for (QRadioButton *o : Option3)
        o->setEnabled(true);
}

// Collects the entry from the controls, stores it with m_lines and then locks what a saved report
// may no longer change. A failed check or save returns before the locking, so the user can correct
// the entry and try again.
void frmQVT收费标准调整签报::save()
{
    if (ui::RefuseUnloaded(this))
        return;
    if (const EntryCheck c = CheckAdjustmentSave(Text2->toPlainText(), int(m_lines.size()))) {
        ui::MsgBox(c.message);
        if (!c.focus.isEmpty())
            Text2->setFocus();
        return;
    }
    AdjustmentEntry e;
    e.reason = Text2->toPlainText();
    e.estate = estateCode();
    e.drafter = Text3->text();
    e.userNo = SessionEmployeeNo;
    for (QRadioButton *o : Option3)
        if (o->isChecked())
            e.scope = o->text();
    e.date = DTPicker1->date();
    // Once the report is saved, the read-only text holds the nature and the combo is hidden; the
    // fee item below works the same way. isHidden() tells which of the two was put away, even if
    // the window itself is not on screen.
    e.natureText = Text6->isHidden() ? Combo5->currentText() : Text6->text();
    e.amount = Text4->text();
    e.method = Option1->isChecked() ? Option1->text() : Option2->text();
    e.feeItemText = Text5->isHidden() ? Combo2->currentText() : Text5->text();
    e.precision = platform::StoredChoice(Combo3);
    // The number box is empty until the report has a number, and an empty number makes
    // SaveAdjustment start a new report.
    const bool firstSave = Text1->text().isEmpty();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SaveOutcome r = SaveAdjustment(db::main(), e, m_lines, firstSave ? QString() : Text1->text(), attachments(),
                                         GetServerDate());
    // Restored before any message appears, so the user does not answer it under a wait cursor.
    QApplication::restoreOverrideCursor();
    if (!r.saved) {
        ui::MsgBox(r.message, r.icon, r.title);
        return;
    }
    saved(r.id, r.number, e.scope, firstSave, r.attachments);
    SubmitButton->setEnabled(false); // adjustments are drafted and saved only
    for (QRadioButton *o : Option3)
        o->setEnabled(false);
    Option1->setEnabled(false);
    Option2->setEnabled(false);
    // From here on the texts stand in for the combos. A later save reads the fee item and nature
    // from them and so stores the same values again.
    Text5->setText(e.feeItemText);
    Text6->setText(e.natureText);
    Text5->show();
    Text6->show();
    Combo2->hide();
    Combo5->hide();
}

// Shows the stored adjustment of the report and returns false when it has none. Submitting,
// processing and the choice of method are locked before the load, so they stay locked in that case
// too.
bool frmQVT收费标准调整签报::showKindDetails(const HeaderRecord &header)
{
    SubmitButton->setEnabled(false);
    ProcessButton->setEnabled(false);
    Option1->setEnabled(false);
    Option2->setEnabled(false);
    const auto rec = LoadAdjustment(db::main(), header.id);
    if (!rec)
        return false;
    const AdjustmentEntry &e = rec->entry;
    // The scope is stored as the button's text. If no button carries it, the selection stays as it
    // was.
    for (QRadioButton *o : Option3)
        if (o->text() == e.scope) {
            o->setChecked(true);
            break;
        }
    (e.method == Option1->text() ? Option1 : Option2)->setChecked(true);
    // The report's own estate and precision, listed or not.
    {
        // Changing Combo1 would set off whatever listens to it; the tree is filled by the explicit
        // fillPicker() call after this block instead.
        const QSignalBlocker b(Combo1);
        platform::ShowStoredChoice(Combo1, e.estate, CodeOf, EstateEntry(db::main(), e.estate));
    }
    fillPicker(false);
    Text5->setText(e.feeItemText);
    // The hidden combo is set as well because chooseHouseholds() and calculate() read it and not
    // the text. An item no longer in the list gives -1, so Text5 still shows it but a new
    // calculation asks for a choice.
    Combo2->setCurrentIndex(Combo2->findText(e.feeItemText));
    Text6->setText(e.natureText);
    Combo5->setCurrentIndex(Combo5->findText(e.natureText));
    Text5->show();
    Text6->show();
    Combo2->hide();
    Combo5->hide();
    // A report without a stored date leaves the picker as it is.
    if (e.date.isValid())
        DTPicker1->setDate(e.date);
    platform::ShowStoredChoice(Combo3, e.precision);
    Text4->setText(e.amount);
    // The stored lines become the current ones before the grid is built from them, so saving again
    // without a new calculation writes the same lines.
    m_lines = rec->lines;
    fillGrid();
    return true;
}

} // namespace signreports::gui

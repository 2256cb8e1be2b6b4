/*
 * Runs the form that reduces one fee item of one household, either once over a range of months or
 * as a lasting new amount. The two modes have their own group boxes in the same place, and Option2
 * decides which mode save() stores. A click in the household tree sets m_householdId and fills the
 * fee lists; picking an item then queries its amounts for that household, so the click has to come
 * first. save() collects the fields for CheckReduction() and SaveReduction(), showKindDetails()
 * brings a stored report back, and process() applies one by its id. For a stored report a
 * read-only box replaces the fee list, and save() reads the item from whichever of the two is in
 * use.
 */
#include "reduction_window.h"

#include "images.h"

#include "signreports/drafting/reduction.h"
#include "signreports/drafting/reduction_apply.h"

#include "common/inputfilters.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/flexgrid.h"
#include "platform/storedchoice.h"
#include "platform/ui.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace signreports::gui {

namespace {

QString t8(const char *s) { return QString::fromUtf8(s); }

// The numbering belongs to this form and differs from the name-change form: here Command1 saves,
// Text1 is the reason and Text3 the report number, while Command5 and Command6 serve the arrears
// panel. save() finds the box to focus by object name, so these names matter beyond this function.
FrameConfig reductionConfig()
{
    FrameConfig c;
    c.kind = Kind::Reduction;
    c.objectName = ReductionWindowScreen;
    c.caption = t8("减免签报");
    c.clientTwips = QSize(11550, 8985);
    c.titleLabel = true;
    c.statusBar = true;
    c.saveDisabledByClick = true;
    c.progress = ProgressLayout::OpinionThenDate;
    c.newButton = QStringLiteral("Command8");
    c.saveButton = QStringLiteral("Command1");
    c.voidButton = QStringLiteral("Command9");
    c.submitButton = QStringLiteral("Command4");
    c.processButton = QStringLiteral("Command12");
    c.closeButton = QStringLiteral("Command2");
    c.showProgressButton = QStringLiteral("Command10");
    c.closeProgressButton = QStringLiteral("Command11");
    c.addAttachmentButton = QStringLiteral("Command3");
    c.deleteAttachmentButton = QStringLiteral("Command7");
    c.numberBox = QStringLiteral("Text3");
    c.placeholderLabel = QStringLiteral("Label1_12");
    c.reasonBox = QStringLiteral("Text1");
    c.drafterBox = QStringLiteral("Text7");
    c.draftDatePicker = QStringLiteral("DTPicker1");
    c.titleStripLabel = QStringLiteral("Label2");
    c.voidMarkLabel = QStringLiteral("Label1_18");
    c.progressPanel = QStringLiteral("Picture3");
    c.rangeLabel = QStringLiteral("Label1_14");
    c.customMonthLabel = QStringLiteral("Label1_15");
    c.pickerPanel = QStringLiteral("Picture2");
    c.pickerEstateCaption = t8("管理项目");
    c.pickerTreeCaption = t8("请选择业户：");
    return c;
}

QLineEdit *box(QWidget *parent, const QString &name, bool readOnly)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(name);
    b->setReadOnly(readOnly);
    return b;
}

// monthOnly changes the display alone. The picker still holds a full date, so 2024-03-15 shows as
// 2024-03 and a reader has to drop the day itself, as Combo3_Click() does.
QDateEdit *monthPicker(QWidget *parent, const QString &name, bool monthOnly)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(monthOnly ? QStringLiteral("yyyy-MM") : QStringLiteral("yyyy-MM-dd"));
    return d;
}

QString errorBox(const db::Error &e)
{
    return db::ErrorBoxText(e.description(), t8("错误号：") + e.number() + QLatin1Char('\n') + t8("错误描述：") + e.description());
}

} // namespace

frmQVT减免签报::frmQVT减免签报(QWidget *parent) : SignReportFrame(reductionConfig(), parent)
{
    // Has to precede finishLoading(), whose callback loadNatures() fills Combo5.
    buildFields();
    connect(SaveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(ProcessButton, &QPushButton::clicked, this, [this] { process(); });
    // The reduction natures are loaded with the frame's lists: a re-save
    // writes the nature chosen among them.
    finishLoading([this] { loadNatures(); });
    // A report is begun with 新签报, which shows the household picker: until
    // then (or a report of the tree is shown) there is nothing to save.
    SaveButton->setEnabled(false);
    // Centred in the main window's client area by the MDI sub-window.
}

void frmQVT减免签报::buildFields()
{
    QWidget *body = entryBody();
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    Combo5 = new QComboBox(body);
    Combo5->setObjectName(QStringLiteral("Combo5"));
    Option1 = new QRadioButton(t8("一次性减免"), body);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(t8("长时减免"), body);
    Option2->setObjectName(QStringLiteral("Option2"));
    // Radio buttons under one parent exclude each other, so checking either one unchecks its
    // partner. Both therefore need to stay children of the same widget.
    Option1->setChecked(true);
    top->addWidget(new QLabel(t8("签报性质"), body));
    top->addWidget(Combo5, 1);
    top->addWidget(Option1);
    top->addWidget(Option2);
    v->addLayout(top);

    auto *areas = new QGridLayout;
    // One-time area.
    Frame4 = new QGroupBox(t8("一次性减免"), body);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    auto *g4 = new QGridLayout(Frame4);
    Text13 = box(Frame4, QStringLiteral("Text13"), true);
    Combo3 = new QComboBox(Frame4);
    Combo3->setObjectName(QStringLiteral("Combo3"));
    Text15 = box(Frame4, QStringLiteral("Text15"), true);
    DTPicker5 = monthPicker(Frame4, QStringLiteral("DTPicker5"), true);
    DTPicker4 = monthPicker(Frame4, QStringLiteral("DTPicker4"), true);
    Text12 = box(Frame4, QStringLiteral("Text12"), true);
    Text11 = box(Frame4, QStringLiteral("Text11"), false);
    Text10 = box(Frame4, QStringLiteral("Text10"), true);
    DTPicker3 = monthPicker(Frame4, QStringLiteral("DTPicker3"), false);
    Command5 = new QPushButton(t8("欠费查询"), Frame4);
    Command5->setObjectName(QStringLiteral("Command5"));
    g4->addWidget(new QLabel(t8("业户姓名"), Frame4), 0, 0);
    g4->addWidget(Text13, 0, 1);
    g4->addWidget(new QLabel(t8("费用项目"), Frame4), 0, 2);
    g4->addWidget(Combo3, 0, 3);
    // Text15 shares the grid cell of Combo3, as Text16 does with Combo2 below. One of the pair is
    // hidden whenever the other is shown.
    g4->addWidget(Text15, 0, 3);
    g4->addWidget(new QLabel(t8("起始年月"), Frame4), 1, 0);
    g4->addWidget(DTPicker5, 1, 1);
    g4->addWidget(new QLabel(t8("截止年月"), Frame4), 1, 2);
    g4->addWidget(DTPicker4, 1, 3);
    g4->addWidget(new QLabel(t8("应收金额"), Frame4), 2, 0);
    g4->addWidget(Text12, 2, 1);
    g4->addWidget(new QLabel(t8("实收金额"), Frame4), 2, 2);
    g4->addWidget(Text11, 2, 3);
    g4->addWidget(new QLabel(t8("减免金额"), Frame4), 3, 0);
    g4->addWidget(Text10, 3, 1);
    g4->addWidget(new QLabel(t8("减免日期"), Frame4), 3, 2);
    g4->addWidget(DTPicker3, 3, 3);
    g4->addWidget(Command5, 4, 3);
    // Long-term area.
    Frame3 = new QGroupBox(t8("长期减免"), body);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    auto *g3 = new QGridLayout(Frame3);
    Text4 = box(Frame3, QStringLiteral("Text4"), true);
    Combo2 = new QComboBox(Frame3);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Text16 = box(Frame3, QStringLiteral("Text16"), true);
    Text2 = box(Frame3, QStringLiteral("Text2"), true);
    Text5 = box(Frame3, QStringLiteral("Text5"), true);
    Text6 = box(Frame3, QStringLiteral("Text6"), false);
    Text8 = box(Frame3, QStringLiteral("Text8"), true);
    DTPicker2 = monthPicker(Frame3, QStringLiteral("DTPicker2"), false);
    g3->addWidget(new QLabel(t8("业户姓名"), Frame3), 0, 0);
    g3->addWidget(Text4, 0, 1);
    g3->addWidget(new QLabel(t8("费用项目"), Frame3), 0, 2);
    g3->addWidget(Combo2, 0, 3);
    g3->addWidget(Text16, 0, 3);
    g3->addWidget(new QLabel(t8("标准金额"), Frame3), 1, 0);
    g3->addWidget(Text2, 1, 1);
    g3->addWidget(new QLabel(t8("实收金额"), Frame3), 1, 2);
    g3->addWidget(Text5, 1, 3);
    g3->addWidget(new QLabel(t8("减免后金额"), Frame3), 2, 0);
    g3->addWidget(Text6, 2, 1);
    g3->addWidget(new QLabel(t8("减免类型"), Frame3), 2, 2);
    g3->addWidget(Text8, 2, 3);
    g3->addWidget(new QLabel(t8("减免日期"), Frame3), 3, 0);
    g3->addWidget(DTPicker2, 3, 1);
    // Both areas occupy the same cell, and setMode() shows one and hides the other. The starting
    // state set below agrees with Option1 being checked.
    areas->addWidget(Frame4, 0, 0);
    areas->addWidget(Frame3, 0, 0);
    v->addLayout(areas, 1);
    Text15->hide();
    Text16->hide();
    Frame3->hide();

    // The arrears panel over the entry area.
    Frame1 = new QGroupBox(t8("欠交情况查询表"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setAutoFillBackground(true);
    // The panel is in no layout, so it is placed by hand over the right three quarters of Frame2:
    // with Frame2 at x 10 and 400 wide, the left edge moves by 100, giving x 110 and a width of
    // 300.
    Frame1->setGeometry(Frame2->geometry().adjusted(Frame2->width() / 4, 0, 0, 0));
    auto *a = new QVBoxLayout(Frame1);
    MSFlexGrid1 = new platform::FlexGrid(Frame1);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setCols(4);
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setFixedRows(1);
    MSFlexGrid1->setFixedCols(0);
    const QStringList heads{t8("序"), t8("年月"), t8("金额"), t8("累计")};
    for (int c = 0; c < 4; ++c) {
        MSFlexGrid1->setTextMatrix(0, c, heads[c]);
        MSFlexGrid1->setColAlignment(c, c < 2 ? platform::FlexGrid::flexAlignLeftCenter
                                              : platform::FlexGrid::flexAlignRightCenter);
    }
    a->addWidget(MSFlexGrid1, 1);
    auto *ab = new QHBoxLayout;
    ArrearsTotal = box(Frame1, QStringLiteral("Text9"), true);
    ArrearsTotal->setText(QStringLiteral("0"));
    Command6 = new QPushButton(t8("关闭"), Frame1);
    Command6->setObjectName(QStringLiteral("Command6"));
    ab->addWidget(new QLabel(t8("合计金额"), Frame1));
    ab->addWidget(ArrearsTotal);
    ab->addStretch();
    ab->addWidget(Command6);
    a->addLayout(ab);
    Frame1->hide();

    // Text11 and Text6 are the two line edits of the areas that accept typing; the others are
    // read-only and filled by code.
    common::InstallNumberKeyFilter(Text11);
    common::InstallNumberKeyFilter(Text6);
    // clicked is emitted for the user's action but not for setChecked(), so setMode() can set the
    // buttons without calling itself again.
    connect(Option1, &QRadioButton::clicked, this, [this] { setMode(false); });
    connect(Option2, &QRadioButton::clicked, this, [this] { setMode(true); });
    // activated reports the user's choice only. Filling a list or setting its index in code
    // therefore starts no query.
    connect(Combo2, &QComboBox::activated, this, [this](int) { Combo2_Click(); });
    connect(Combo3, &QComboBox::activated, this, [this](int) { Combo3_Click(); });
    // Unlike activated, dateChanged also fires when code calls setDate(). Code that loads or
    // resets these two pickers has to block their signals, as resetKindFields() and
    // showKindDetails() do.
    connect(DTPicker4, &QDateEdit::dateChanged, this, [this](QDate) { Combo3_Click(); });
    connect(DTPicker5, &QDateEdit::dateChanged, this, [this](QDate) { Combo3_Click(); });
    // textChanged follows setText() too, so the reduction is refreshed both when Combo3_Click()
    // puts in a queried amount and when the user types the paid one.
    auto recompute = [this] { Text10->setText(ReductionAmountText(Text12->text(), Text11->text())); };
    connect(Text11, &QLineEdit::textChanged, this, recompute);
    connect(Text12, &QLineEdit::textChanged, this, recompute);
    // textEdited, not textChanged: clearing the box or loading a stored amount must not run the
    // typing check.
    connect(Text6, &QLineEdit::textEdited, this, [this](const QString &) { Text6_Typed(); });
    connect(Command5, &QPushButton::clicked, this, [this] { arrears(); });
    connect(Command6, &QPushButton::clicked, Frame1, &QWidget::hide);

}

void frmQVT减免签报::loadNatures()
{
    Combo5->clear();
    db::main().read(QStringLiteral("SELECT 值 FROM 系统设置表 WHERE 名称 = ? ORDER BY ID"), {t8("减免性质")},
                    [this](const db::Cursor &r) { Combo5->addItem(r.str(0)); });
    // Adding the first item to an empty combo box selects it; -1 undoes this, so that no nature
    // counts as chosen until the user picks one.
    Combo5->setCurrentIndex(-1);
}

// Also sets the radio button, because showKindDetails() calls this without a click and save()
// reads the mode from Option2. The values in the area being hidden are left as they are.
void frmQVT减免签报::setMode(bool longTerm)
{
    Frame3->setVisible(longTerm);
    Frame4->setVisible(!longTerm);
    (longTerm ? Option2 : Option1)->setChecked(true);
}

void frmQVT减免签报::activated()
{
    // Coming back to the window keeps the dates entered or shown.
    Text1->setFocus();
}

void frmQVT减免签报::resetKindFields(const QDate &today)
{
    if (!Text13)
        return;
    // Keeps the setDate() calls below from running Combo3_Click() through the month pickers. The
    // block lasts until the function returns.
    const QSignalBlocker b4(DTPicker4), b5(DTPicker5);
    // Clearing Text12 and Text11 triggers the recalculation of Text10, so Text10 stands after them
    // in the list and ends up empty.
    for (QLineEdit *e : {Text13, Text4, Text12, Text11, Text10, Text2, Text5, Text6, Text8})
        e->clear();
    Combo2->setCurrentIndex(-1);
    Combo3->setCurrentIndex(-1);
    platform::ClearStoredChoice(Combo5);
    for (QDateEdit *d : {DTPicker2, DTPicker3, DTPicker4, DTPicker5})
        d->setDate(today);
    Text15->hide();
    Text16->hide();
    Combo2->show();
    Combo3->show();
}

// Undoes the lock that save() and showKindDetails() put on the mode: it can be chosen for a new
// report but not altered by the user for a stored one.
void frmQVT减免签报::newKindReport()
{
    Option1->setEnabled(true);
    Option2->setEnabled(true);
}

void frmQVT减免签报::householdClicked(QTreeWidgetItem *node)
{
    // This picker reacts to keys beginning with 'Z' and takes the id from Qt::UserRole + 3,
    // whereas the name-change window uses 'S' and Qt::UserRole + 2. Other nodes, and null, change
    // nothing.
    const QString key = node ? node->data(0, Qt::UserRole).toString() : QString();
    if (!key.startsWith(QLatin1Char('Z')))
        return;
    try {
        Label2->setText((node->parent() ? node->parent()->text(0) : QString()) + node->text(0));
        const QString name = node->data(0, Qt::UserRole + 1).toString();
        // Both modes get the name, so switching between them after the pick keeps the household.
        Text4->setText(name);
        Text13->setText(name);
        m_householdId = node->data(0, Qt::UserRole + 3).toLongLong();
        for (QLineEdit *e : {Text10, Text11, Text12, Text2, Text5, Text6, Text8})
            e->clear();
        Combo2->clear();
        Combo3->clear();
        // The entries depend on the household, so both lists are rebuilt at each pick. If this
        // query throws, the picker is not hidden and another node can be clicked.
        const QStringList items = FeeItemEntries(db::main(), m_householdId);
        Combo2->addItems(items);
        Combo3->addItems(items);
        // addItems() on an empty list selects the first entry; without this reset a fee item would
        // seem chosen although its amounts were not queried.
        Combo2->setCurrentIndex(-1);
        Combo3->setCurrentIndex(-1);
        Picture2->hide();
        Text1->setFocus();
    } catch (const db::Error &e) {
        ui::MsgBox(errorBox(e));
    }
}

// Fetches the standard and the charged amount of the picked item. Text6_Typed() judges the new
// amount against these two boxes, so they have to be filled before it is typed.
void frmQVT减免签报::Combo2_Click()
{
    if (Combo2->currentIndex() < 0)
        return;
    try {
        const auto s = CurrentFeeStandard(db::main(), m_householdId, CodeOf(Combo2->currentText()));
        if (s) {
            Text2->setText(s->standard.format());
            Text5->setText(s->charged.format());
        }
    } catch (const db::Error &e) {
        ui::MsgBox(errorBox(e), ui::vbInformation, QApplication::applicationName());
    }
}

void frmQVT减免签报::Combo3_Click()
{
    // Changing a month also leads here, possibly before an item is picked; there is then nothing
    // to query.
    if (Combo3->currentIndex() < 0)
        return;
    try {
        // The range runs from DTPicker5 to DTPicker4 and is passed as year and month without the
        // day: 2024-03-15 becomes "202403".
        const Money m = UnpaidAmount(db::main(), m_householdId, CodeOf(Combo3->currentText()),
                                     DTPicker5->date().toString(QStringLiteral("yyyyMM")),
                                     DTPicker4->date().toString(QStringLiteral("yyyyMM")));
        Text12->setText(m.format());
    } catch (const db::Error &e) {
        ui::MsgBox(errorBox(e), ui::vbInformation, QApplication::applicationName());
    }
}

void frmQVT减免签报::Text6_Typed()
{
    // Emptied before the check, so that the kind worked out for the previous amount is not still
    // showing behind a message box.
    Text8->clear();
    const LongTermTyping t = CheckLongTermTyping(Text2->text(), Text5->text(), Text6->text());
    if (!t.message.isEmpty())
        ui::MsgBox(t.message, ui::vbInformation);
    // clear() emits no textEdited, so this does not start the check again.
    if (t.clearNewAmount)
        Text6->clear();
    Text8->setText(t.reductionKind);
}

void frmQVT减免签报::arrears()
{
    if (ui::RefuseUnloaded(this))
        return;
    // The arrears query uses the list of the one-time area, where its button sits; the long-term
    // list plays no part.
    if (Combo3->currentIndex() < 0) {
        ui::MsgBox(t8("请选择减免的项目"));
        return;
    }
    QList<ArrearsLine> lines;
    // The lines are read completely before the grid is touched, so a failed query leaves the panel
    // as it was.
    try {
        lines = Arrears(db::main(), m_householdId, CodeOf(Combo3->currentText()));
    } catch (const db::Error &e) {
        ui::MsgBox(e.description());
        return;
    }
    auto *g = MSFlexGrid1;
    g->setRedraw(false);
    // Each month with the total of the months before it, then the total row.
    platform::FlexGridRows rows(g->Cols());
    // One row more than there are months, for the closing total.
    rows.reserve(int(lines.size()) + 1, 8);
    Money total;
    for (int i = 0; i < lines.size(); ++i) {
        rows.addRow();
        rows.setText(0, QString::number(i + 1));
        rows.setText(1, lines[i].month);
        rows.setText(2, lines[i].amount.format());
        // Written before the month's own amount is added: amounts of 10, 20 and 30 give 0, 10 and
        // 30 here, and 60 in the total row.
        rows.setText(3, total.format());
        total += lines[i].amount;
    }
    rows.addRow();
    rows.setText(2, t8("合计"));
    rows.setText(3, total.format());
    g->Fill(rows);
    g->setRedraw(true);
    ArrearsTotal->setText(total.format());
    Frame1->show();
    // The panel overlaps the entry area, so it also has to be brought above its sibling widgets.
    Frame1->raise();
}

void frmQVT减免签报::save()
{
    if (ui::RefuseUnloaded(this))
        return;
    const db::SaveAction saving;
    ReductionEntry e;
    e.longTerm = Option2->isChecked();
    e.reason = Text1->toPlainText();
    e.title = Label2->text();
    e.estate = estateCode();
    e.drafter = Text7->text();
    e.userNo = SessionEmployeeNo;
    e.deptCategory = SessionDeptCategoryCode;
    e.nature = platform::StoredChoice(Combo5);
    e.natureChosen = !e.nature.isEmpty();
    e.householdId = m_householdId;
    e.householdName = e.longTerm ? Text4->text() : Text13->text();
    // The chosen mode selects a matching pair, the fixed box and the list. The same two pointers
    // are used again after the save to swap them.
    QLineEdit *overlay = e.longTerm ? Text16 : Text15;
    QComboBox *items = e.longTerm ? Combo2 : Combo3;
    // Three cases: a box not hidden holds the stored item, otherwise the list's choice counts,
    // otherwise the item is empty. isHidden() tells whether the box itself was hidden, whereas
    // isVisible() would also be false when a parent is not showing.
    e.feeItem = !overlay->isHidden() ? overlay->text() : items->currentIndex() >= 0 ? items->currentText() : QString();
    // The fields of both modes are copied regardless of the choice; e.longTerm tells the receiving
    // functions which mode applies.
    e.firstMonth = DTPicker5->date();
    e.lastMonth = DTPicker4->date();
    e.oneTimeDate = DTPicker3->date();
    e.receivable = Text12->text();
    e.paid = Text11->text();
    e.longTermDate = DTPicker2->date();
    e.standard = Text2->text();
    e.charged = Text5->text();
    e.newAmount = Text6->text();
    e.reductionKind = Text8->text();
    if (const EntryCheck c = CheckReduction(e)) {
        ui::MsgBox(c.message);
        // With an empty name findChild() could return some unrelated child, hence the second
        // condition before the focus is moved.
        if (QWidget *w = findChild<QWidget *>(c.focus); w && !c.focus.isEmpty())
            w->setFocus();
        return;
    }
    // A disabled SubmitButton means the report has not been stored yet, so an empty number is
    // passed in place of the one in Text3.
    const bool firstSave = !SubmitButton->isEnabled();
    // Without a valid server date the save ends here, before SaveReduction() is called.
    const QDate today = GetServerDate();
    if (!today.isValid())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SaveOutcome r = SaveReduction(db::main(), e, firstSave ? QString() : Text3->text(), attachments(), today);
    QApplication::restoreOverrideCursor();
    if (!r.saved) {
        ui::MsgBox(r.message, r.icon, r.title);
        return;
    }
    saved(r.id, r.number, e.title, firstSave, r.attachments);
    // From now on the item is fixed text. A further save takes it from this box because the box is
    // no longer hidden.
    overlay->setText(e.feeItem);
    overlay->show();
    items->hide();
    Option1->setEnabled(false);
    Option2->setEnabled(false);
}

bool frmQVT减免签报::showKindDetails(const HeaderRecord &header)
{
    Option1->setEnabled(false);
    Option2->setEnabled(false);
    // Any detail other than the one-time text is shown as long-term.
    const bool oneTime = header.detail == QString::fromUtf8(OneTimeDetail);
    setMode(!oneTime);
    // The stored nature is shown in both modes, so a re-save keeps it.
    platform::ShowStoredChoice(Combo5, header.natureNull ? QString() : header.nature);
    // The name is derived from the title, not from the detail record, so it appears even if that
    // record is not found below.
    if (!header.title.isEmpty())
        (oneTime ? Text13 : Text4)->setText(NameFromTitle(header.title));
    QLineEdit *overlay = oneTime ? Text15 : Text16;
    overlay->show();
    (oneTime ? Combo3 : Combo2)->hide();
    const auto rec = LoadReduction(db::main(), header.number);
    if (!rec) {
        // Drops the id of the household shown before, so that it is not taken for that of this
        // report. Unlike in the name-change window, a missing record is answered with false.
        m_householdId = 0;
        return false;
    }
    // Loading the stored months must not start an unpaid-amount query through Combo3_Click().
    const QSignalBlocker b4(DTPicker4), b5(DTPicker5);
    m_householdId = rec->householdId;
    overlay->setText(rec->feeItem);
    if (oneTime) {
        // A date missing from the record leaves its picker unchanged; the same holds for the other
        // dates below.
        if (rec->reductionDate.isValid())
            DTPicker3->setDate(rec->reductionDate);
        if (rec->firstMonth.isValid())
            DTPicker5->setDate(rec->firstMonth);
        if (rec->lastMonth.isValid())
            DTPicker4->setDate(rec->lastMonth);
        // The order matters: setting Text12 and Text11 recalculates Text10, so the stored
        // reduction is written last and stands. oldAmount is the receivable here but the charged
        // amount in long-term mode.
        Text12->setText(rec->oldAmount);
        Text11->setText(rec->newAmount);
        Text10->setText(rec->reduced);
    } else {
        if (rec->reductionDate.isValid())
            DTPicker2->setDate(rec->reductionDate);
        Text2->setText(rec->standard);
        Text5->setText(rec->oldAmount);
        // Set from code, so no textEdited is emitted and Text6_Typed() neither judges the stored
        // amount nor replaces the kind set next.
        Text6->setText(rec->newAmount);
        Text8->setText(rec->reductionKind);
    }
    return true;
}

void frmQVT减免签报::process()
{
    if (ui::RefuseUnloaded(this))
        return;
    const db::SaveAction saving;
    QTreeWidgetItem *from = TreeView2->currentItem();
    const qint64 id = shownId();
    // Needs a selected tree node, to be moved afterwards, and a positive report id. The contents
    // of the entry boxes are not consulted.
    if (!from || id <= 0)
        return;
    const QDate today = GetServerDate();
    if (!today.isValid())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ProcessOutcome r = ApplyReduction(db::main(), id, SessionEmployeeName, today);
    QApplication::restoreOverrideCursor();
    // A failure shows its message and leaves the node, the buttons and the entry alone. Success is
    // silent, unlike in the name-change window, and the moved node is the one selected when
    // processing began.
    if (!r.done) {
        ui::MsgBox(r.message);
        return;
    }
    moveNode(from, QStringLiteral("JS"), QLatin1Char('J'), false);
    setStateButtons(false, false, false, false);
    VoidMarkLabel->hide();
    resetEntry();
}

} // namespace signreports::gui

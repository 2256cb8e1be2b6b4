// The department, supplier and contract frames of the header editor.
#include "header_editor.h"

#include "ui_common.h"

#include "platform/flexgrid.h"
#include "platform/ui.h"

#include <QLineEdit>

namespace evaluation::gui {

namespace {

// Appends an empty row and makes it current.
void appendBlankRow(platform::FlexGrid *grid)
{
    grid->setRows(grid->Rows() + 1);
    grid->setRow(grid->Rows() - 1);
}

} // namespace

// ---- Departments ------------------------------------------------------------------------

void Frm考评体系名称设置::connectDepartmentFrame()
{
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(MSFlexGrid1, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid1_Click(); });
}

bool Frm考评体系名称设置::deptAdding() const { return Command3->text() == CancelAddEvalueeCaption; }

void Frm考评体系名称设置::Command3_Click()
{
    Command5->setEnabled(false);
    if (deptAdding()) {
        if (MSFlexGrid1->Rows() == 2)
            return;
        MSFlexGrid1->RemoveItem(MSFlexGrid1->Rows() - 1);
        Command6->hide();
        Command3->setText(AddEvalueeCaption);
        Command4->setEnabled(false);
        return;
    }
    Command3->setText(CancelAddEvalueeCaption);
    appendBlankRow(MSFlexGrid1);
    MSFlexGrid1->setCol(2);
    PlaceCellButton(MSFlexGrid1, Command6);
    Command4->setEnabled(true);
}

void Frm考评体系名称设置::MSFlexGrid1_Click()
{
    const int row = MSFlexGrid1->Row();
    if (row < 1)
        return;
    if (row != MSFlexGrid1->Rows() - 1) {
        if (deptAdding()) {
            Command3->setText(AddEvalueeCaption);
            MSFlexGrid1->RemoveItem(MSFlexGrid1->Rows() - 1);
            MSFlexGrid1->setRow(row);
        }
        Command5->setEnabled(true);
    } else {
        Command5->setEnabled(!deptAdding());
    }
    MSFlexGrid1->setCol(2);
    PlaceCellButton(MSFlexGrid1, Command6);
    Command4->setEnabled(true);
}

void Frm考评体系名称设置::Command4_Click()
{
    if (deptAdding()) {
        Command3->setText(AddEvalueeCaption);
        MSFlexGrid1->RemoveItem(MSFlexGrid1->Rows() - 1);
    }
    Command6->hide();
    if (TreeView1)
        TreeView1->hide();
    QList<EvalueeEdit> rows;
    for (int r = 1; r < MSFlexGrid1->Rows(); ++r)
        if (!MSFlexGrid1->TextMatrix(r, 1).isEmpty())
            rows.append({RowId(MSFlexGrid1, r), MSFlexGrid1->TextMatrix(r, 1), MSFlexGrid1->TextMatrix(r, 2)});
    if (rows.isEmpty())
        return;
    try {
        SaveEvaluees(db::main(), schemeId(), rows);
        fillEvalueeGrid(MSFlexGrid1, EvalueeList::Plain);
    } catch (const db::Error &e) {
        InfoBox(e.description());
    }
}

void Frm考评体系名称设置::Command5_Click()
{
    const int row = MSFlexGrid1->Row();
    if (row < 1 || row >= MSFlexGrid1->Rows())
        return;
    if (ui::MsgBox(QStringLiteral("确认要删除考评对象") + MSFlexGrid1->TextMatrix(row, 2) + QStringLiteral("部门?"), ui::vbYesNo)
        != ui::vbYes)
        return;
    try {
        if (const qint64 id = RowId(MSFlexGrid1, row))
            DeleteEvaluee(db::main(), id);
    } catch (const db::Error &e) {
        InfoBox(e.description());
        return;
    }
    if (MSFlexGrid1->Rows() < 3) {
        startAddingDepartments();
        return;
    }
    MSFlexGrid1->RemoveItem(row);
    RenumberRows(MSFlexGrid1);
}

// ---- Suppliers and contracts ---------------------------------------------------------------

namespace {

struct PartyControls {
    platform::FlexGrid *grid;
    QComboBox *category, *item;
    QPushButton *add, *ok, *del;
};

} // namespace

static PartyControls partyOf(const Frm考评体系名称设置 *w, bool supplier)
{
    return supplier ? PartyControls{w->MSFlexGrid3, w->Combo6, w->Combo4, w->Command14, w->Command13, w->Command12}
                    : PartyControls{w->MSFlexGrid4, w->Combo8, w->Combo10, w->Command15, w->Command16, w->Command17};
}

void Frm考评体系名称设置::connectPartyCombos()
{
    // A category chosen in code refills the items as a click does; only the
    // user's choice writes into the grid (connected with the frame).
    for (bool supplier : {true, false})
        connect(partyOf(this, supplier).category, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this, supplier](int) { refillPartyItems(supplier); });
}

void Frm考评体系名称设置::connectPartyFrame(bool supplier)
{
    const PartyControls f = partyOf(this, supplier);
    connect(f.add, &QPushButton::clicked, this, [this, supplier] { partyAddClick(supplier); });
    connect(f.ok, &QPushButton::clicked, this, [this, supplier] { partyConfirm(supplier); });
    connect(f.del, &QPushButton::clicked, this, [this, supplier] { partyDelete(supplier); });
    connect(f.grid, &platform::FlexGrid::Click, this, [this, supplier](int, int) { partyGridClick(supplier); });
    connect(f.category, qOverload<int>(&QComboBox::activated), this, [this, supplier](int) { partyCategoryChosen(supplier); });
    connect(f.item, qOverload<int>(&QComboBox::activated), this, [this, supplier](int) { partyItemChosen(supplier); });
}

void Frm考评体系名称设置::floatPartyCategory(bool supplier)
{
    // The supplier category takes typing: its edit box is made the first
    // time the combo floats.
    if (supplier && !Combo6->isEditable()) {
        Combo6->setEditable(true);
        connect(Combo6->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
            if (MSFlexGrid3->Row() >= 1)
                MSFlexGrid3->setTextMatrix(MSFlexGrid3->Row(), 1, text);
        });
    }
    const PartyControls f = partyOf(this, supplier);
    FloatCombo(f.grid, f.category);
}

bool Frm考评体系名称设置::partyAdding(bool supplier) const
{
    return (supplier ? Command14 : Command15)->text() == CancelAddEvalueeCaption;
}

void Frm考评体系名称设置::refillPartyItems(bool supplier)
{
    const PartyControls f = partyOf(this, supplier);
    const QSignalBlocker b(f.item);
    f.item->clear();
    if (f.category->currentIndex() < 0)
        return;
    const QString code = CodeOf(f.category->currentText());
    try {
        f.item->addItems(supplier ? SupplierEntries(db::main(), code) : ContractCounterparties(db::main(), code));
    } catch (const db::Error &e) {
        InfoBox(e.description());
    }
    f.item->setCurrentIndex(-1);
}

void Frm考评体系名称设置::partyAddClick(bool supplier)
{
    const PartyControls f = partyOf(this, supplier);
    f.category->hide();
    f.item->hide();
    f.del->setEnabled(false);
    if (partyAdding(supplier)) {
        if (f.grid->Rows() == 2)
            return;
        f.grid->RemoveItem(f.grid->Rows() - 1);
        f.add->setText(AddEvalueeCaption);
        f.ok->setEnabled(false);
        return;
    }
    f.add->setText(CancelAddEvalueeCaption);
    appendBlankRow(f.grid);
    f.grid->setCol(1);
    floatPartyCategory(supplier);
    f.ok->setEnabled(true);
}

void Frm考评体系名称设置::partyCategoryChosen(bool supplier)
{
    const PartyControls f = partyOf(this, supplier);
    if (f.category->currentIndex() < 0 || f.grid->Row() < 1)
        return;
    f.grid->setTextMatrix(f.grid->Row(), 1, f.category->currentText());
}

void Frm考评体系名称设置::partyItemChosen(bool supplier)
{
    const PartyControls f = partyOf(this, supplier);
    if (f.item->currentIndex() < 0 || f.grid->Row() < 1)
        return;
    f.grid->setTextMatrix(f.grid->Row(), 2, f.item->currentText());
    if (!partyAdding(supplier))
        return;
    const QString category = f.category->currentText();
    appendBlankRow(f.grid);
    f.grid->setCol(1);
    f.grid->setTextMatrix(f.grid->Row(), 1, category);
    partyGridClick(supplier);
}

void Frm考评体系名称设置::partyGridClick(bool supplier)
{
    const PartyControls f = partyOf(this, supplier);
    f.category->hide();
    f.item->hide();
    f.del->setEnabled(false);
    int row = f.grid->Row();
    if (row < 1)
        return;
    const int col = f.grid->Col();
    if (row != f.grid->Rows() - 1) {
        if (partyAdding(supplier)) {
            f.add->setText(AddEvalueeCaption);
            f.grid->RemoveItem(f.grid->Rows() - 1);
            f.grid->setRow(row);
            f.grid->setCol(col);
        }
        f.del->setEnabled(true);
    } else {
        f.del->setEnabled(!partyAdding(supplier));
    }
    const QString category = f.grid->TextMatrix(row, 1);
    if (col == 1) {
        if (!category.isEmpty()) {
            f.category->setCurrentIndex(-1);
            f.category->setCurrentIndex(f.category->findText(category, Qt::MatchExactly));
        }
        floatPartyCategory(supplier);
    } else if (col == 2) {
        if (category.isEmpty()) {
            PlainBox(QStringLiteral("请先选择供应商类别"));
            f.grid->setCol(1);
            partyGridClick(supplier);
            return;
        }
        const int index = f.category->findText(category, Qt::MatchExactly);
        if (index != f.category->currentIndex())
            f.category->setCurrentIndex(index);
        f.item->setCurrentIndex(-1);
        const QString item = f.grid->TextMatrix(row, 2);
        if (!item.isEmpty())
            f.item->setCurrentIndex(f.item->findText(item, Qt::MatchExactly));
        FloatCombo(f.grid, f.item);
    }
    f.ok->setEnabled(true);
}

void Frm考评体系名称设置::partyConfirm(bool supplier)
{
    const PartyControls f = partyOf(this, supplier);
    if (partyAdding(supplier)) {
        f.add->setText(AddEvalueeCaption);
        f.grid->RemoveItem(f.grid->Rows() - 1);
    }
    f.category->hide();
    f.item->hide();
    QList<EvalueeEdit> rows;
    for (int r = 1; r < f.grid->Rows(); ++r) {
        const qint64 id = RowId(f.grid, r);
        const QString c1 = f.grid->TextMatrix(r, 1), c2 = f.grid->TextMatrix(r, 2);
        if (supplier) {
            if (!c2.isEmpty())
                rows.append(SupplierEvaluee(id, c2));
        } else if (!c1.isEmpty()) {
            rows.append({id, c1, c2.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(c2)});
        }
    }
    try {
        if (!rows.isEmpty()) {
            SaveEvaluees(db::main(), schemeId(), rows);
            fillEvalueeGrid(f.grid, supplier ? EvalueeList::Supplier : EvalueeList::Plain);
        } else if (f.grid->Rows() <= 1) {
            startAddingParties(f.grid);
        } else {
            f.ok->setEnabled(false);
            f.del->setEnabled(false);
        }
    } catch (const db::Error &e) {
        InfoBox(e.description());
    }
}

void Frm考评体系名称设置::partyDelete(bool supplier)
{
    const PartyControls f = partyOf(this, supplier);
    const int row = f.grid->Row();
    if (row < 1 || row >= f.grid->Rows())
        return;
    if (ui::MsgBox(QStringLiteral("确认要删除考评对象") + f.grid->TextMatrix(row, 2)
                       + (supplier ? QStringLiteral("供方?") : QStringLiteral("合同?")),
                   ui::vbYesNo)
        != ui::vbYes)
        return;
    try {
        if (const qint64 id = RowId(f.grid, row))
            DeleteEvaluee(db::main(), id);
    } catch (const db::Error &e) {
        InfoBox(e.description());
        return;
    }
    if (f.grid->Rows() < 3) {
        startAddingParties(f.grid);
        return;
    }
    f.grid->RemoveItem(row);
    RenumberRows(f.grid);
}

} // namespace evaluation::gui

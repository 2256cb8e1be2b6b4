/*
 * Drafts a house-nature change report from one window: the constructor lays out and connects the
 * widgets, then load() fills them from the database. A click on a room stores its household name
 * in Text3 and its id in that field's "Tag" property, which chosenRoom() reads back later. 确定
 * gathers the fields and both fee grids into a LegacyDraft and hands it to SaveFromWindow;
 * attachments and closing follow only after a successful save. The cell editing of the
 * new-standards grid is left to a StandardsEditor, and m_filed carries the attachment rows filed
 * so far to 取消.
 */
#include "nature_change_window.h"

#include "legacy_widgets.h"

#include "common/db.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/flexgrid.h"
#include "platform/twips.h"
#include "platform/valueboxes.h"
#include "platform/ui.h"
#include "signreports/legacy/legacy_form.h"
#include "signreports/legacy/legacy_records.h"
#include "signreports/legacy/legacy_save.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace signreports::legacy::gui {

frmQVT房屋性质变更签报::frmQVT房屋性质变更签报(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("房屋性质变更（公房出售）签报"));
    setFixedSize(platform::TwipsToPixelsX(10365), platform::TwipsToPixelsY(6615));

    auto *outer = new QHBoxLayout(this);
    AddRoomPicker(this, outer, Combo1, TreeView1);

    // Left column: before the change; right column: after it.
    auto *frame = new QGroupBox(this);
    auto *g = new QGridLayout(frame);
    // Each grid row shares one value of `row`, and the last addWidget of that row advances it with
    // `row++`. Text1 goes to row 0, then Label2 is placed in row 0 and leaves `row` at 1 for the
    // reason. A widget added to a row has to come before the one that increments.
    int row = 0;
    g->addWidget(Caption(QStringLiteral("签报文号"), frame), row, 0);
    Text1 = new QLineEdit(frame);
    Text1->setReadOnly(true);
    g->addWidget(Text1, row, 1);
    Label2 = new QLabel(frame);
    g->addWidget(Label2, row++, 2, 1, 2);
    g->addWidget(Caption(QStringLiteral("事由"), frame), row, 0);
    Text10 = new QPlainTextEdit(frame);
    Text10->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text10->setFixedHeight(platform::TwipsToPixelsY(700));
    g->addWidget(Text10, row++, 1, 1, 3);
    g->addWidget(Caption(QStringLiteral("住户名称"), frame), row, 0);
    Text3 = new QLineEdit(frame);
    Text3->setReadOnly(true);
    g->addWidget(Text3, row, 1);
    g->addWidget(Caption(QStringLiteral("住户名称"), frame), row, 2);
    Text6 = new QLineEdit(frame);
    Text6->setReadOnly(true);
    g->addWidget(Text6, row++, 3);
    g->addWidget(Caption(QStringLiteral("原房屋性质"), frame), row, 0);
    Text4 = new QLineEdit(frame);
    Text4->setReadOnly(true);
    g->addWidget(Text4, row, 1);
    g->addWidget(Caption(QStringLiteral("新房屋性质"), frame), row, 2);
    Combo2 = new QComboBox(frame);
    g->addWidget(Combo2, row++, 3);
    // The stored report's number, names and kinds whole.
    for (QLineEdit *stored : {Text1, Text3, Text6, Text4})
        platform::KeepValueWhole(stored, QString());
    MSFlexGrid1 = new platform::FlexGrid(frame);
    MSFlexGrid1->setFixedHeight(platform::TwipsToPixelsY(2000));
    g->addWidget(MSFlexGrid1, row, 0, 1, 2);
    MSFlexGrid2 = new platform::FlexGrid(frame);
    MSFlexGrid2->setFixedHeight(platform::TwipsToPixelsY(2000));
    g->addWidget(MSFlexGrid2, row++, 2, 1, 2);
    g->addWidget(Caption(QStringLiteral("附件清单"), frame), row, 0);
    Check1 = new QCheckBox(QStringLiteral("签报附件"), frame);
    g->addWidget(Check1, row, 1);
    g->addWidget(Caption(QStringLiteral("调整日期"), frame, "red"), row, 2);
    DTPicker2 = DatePicker(frame);
    g->addWidget(DTPicker2, row++, 3);
    Command3 = new QPushButton(QStringLiteral("添加附件"), frame);
    Command3->hide();
    g->addWidget(Caption(QStringLiteral("拟稿人"), frame), row, 0);
    Text7 = new QLineEdit(frame);
    Text7->setReadOnly(true);
    g->addWidget(Text7, row, 1);
    g->addWidget(Caption(QStringLiteral("拟稿日期"), frame), row, 2);
    DTPicker1 = DatePicker(frame);
    g->addWidget(DTPicker1, row++, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Command1 = new QPushButton(QStringLiteral("确定"), frame);
    Command2 = new QPushButton(QStringLiteral("取消"), frame);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    g->addLayout(buttons, row++, 0, 1, 4);
    outer->addWidget(frame, 5);

    // Bars separate the columns, and < or > aligns a column left or right. 序号 is column 0, so the
    // fee item is column 1 and the amounts are columns 2 and 3; Command1_Click relies on this
    // order when it reads the grids.
    MSFlexGrid1->setFormatString(QStringLiteral("<序号|<收费项目|>标准金额|>实收金额|>起收日期"));
    MSFlexGrid1->setRows(2);
    MSFlexGrid2->setFormatString(QStringLiteral("<序号|<收费项目  |>标准金额  |>实收金额  "));
    MSFlexGrid2->setRows(2);

    // The cell keeps the amount as typed; Enter formats it.
    m_editor = new StandardsEditor(MSFlexGrid2, [this] { return !Text3->text().isEmpty(); }, false, true);
    // The editor creates both floating controls; these members only point at the same widgets.
    Combo5 = m_editor->Combo5;
    Text2 = m_editor->Text2;

    // `activated` fires on a choice by the user and not when code changes the index, so filling
    // the list in load() does not start a tree load.
    connect(Combo1, &QComboBox::activated, this, [this](int) { Combo1_Click(); });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int) { TreeView1_NodeClick(item); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });

    // Comes last because load() writes into the widgets and the editor's grid window built above.
    load();
}

// One reading of the server's date feeds the opening number and both date fields, so they agree
// with each other even if the workstation's clock differs.
void frmQVT房屋性质变更签报::load()
{
    // The estates, the opening number, the dates and the drafter: a window
    // that could not read them closes.
    ui::LoadWindow(this, [this] {
        const db::Db d = db::main();
        FillEstates(Combo1, TreeView1);
        const QDate today = common::ServerDateTime(d).date();
        Text1->setText(OpeningNumber(NatureChangeCode, today));
        DTPicker1->setDate(today);
        DTPicker2->setDate(today);
        Text7->setText(DrafterName(d, SessionEmployeeNo));
        Combo2->clear();
        Combo2->addItems(HouseNatures(d));
        // Without this the first nature would be preselected after addItems. With index -1
        // currentText() is empty, so a draft carries an empty newNature until the user picks one.
        Combo2->setCurrentIndex(-1);
    }, [](const std::exception &e) {
        // Database errors get the shared error box; other exceptions go to the general load
        // message.
        if (const auto *dbe = dynamic_cast<const db::Error *>(&e))
            ErrorBox(*dbe);
        else
            ui::SayLoadFailure(e);
    });
}

// A window can be shown more than once, but the activation watch must be set up a single time. The
// flag is set before the call because that call runs Form_Activate at once.
void frmQVT房屋性质变更签报::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_centred)
        return;
    m_centred = true;
    CentreAndWatchActivation(this, [this] { Form_Activate(); });
}

void frmQVT房屋性质变更签报::Form_Activate()
{
    // The first activation sets both dates to today; later ones keep what the
    // user picked.
    if (!m_activated) {
        // Set before the query, so a failed read is not tried again on a later activation, where
        // it could overwrite dates the user has picked by then.
        m_activated = true;
        try {
            const QDate today = common::ServerDateTime(db::main()).date();
            DTPicker1->setDate(today);
            DTPicker2->setDate(today);
        } catch (const db::Error &) {
            // The dates keep what loading put there.
        }
    }
    Text10->setFocus();
}

// Gives 0 until a room has been clicked, because a missing "Tag" property converts to 0.
qint64 frmQVT房屋性质变更签报::chosenRoom() const
{
    return Text3->property("Tag").toLongLong();
}

void frmQVT房屋性质变更签报::Combo1_Click()
{
    FillRoomTree(Combo1, TreeView1);
}

// Clicking a building node changes nothing, so the room chosen before stays. For a room, the
// database reads come first and the fields are written after them: if a read throws, the label,
// household, nature and "Tag" still belong together and describe the earlier room.
void frmQVT房屋性质变更签报::TreeView1_NodeClick(QTreeWidgetItem *node)
{
    const qint64 room = RoomOfNode(node);
    if (!room)
        return;
    try {
        const db::Db d = db::main();
        const QString nature = RoomNature(d, room);
        FillFormerGrid(MSFlexGrid1, this, room, common::ServerDateTime(d).date(), true);
        Label2->setText((node->parent() ? node->parent()->text(0) : QString()) + node->text(0));
        // The household is what follows the first space of the node text: "301 A B" gives "A B",
        // and a text without a space gives an empty name. An empty Text3 also counts as no room
        // chosen for the grid editor.
        Text3->setText(node->text(0).section(QLatin1Char(' '), 1));
        Text3->setProperty("Tag", room);
        Text4->setText(nature);
        // The household does not change with the house nature, so the read-only field on the right
        // repeats the one on the left.
        Text6->setText(Text3->text());
    } catch (const db::Error &e) {
        ErrorBox(e);
    }
}

// These five pass straight on to the StandardsEditor, which the property change window uses too; a
// change of editing behaviour made there reaches both windows.
void frmQVT房屋性质变更签报::MSFlexGrid2_Click() { m_editor->gridClick(); }
void frmQVT房屋性质变更签报::Combo5_Click() { m_editor->comboClick(); }
void frmQVT房屋性质变更签报::Combo5_KeyDown(int key) { m_editor->comboKeyDown(key); }
void frmQVT房屋性质变更签报::Text2_Change() { m_editor->amountChange(); }
void frmQVT房屋性质变更签报::Text2_KeyDown(int key) { m_editor->amountKeyDown(key); }

void frmQVT房屋性质变更签报::Command1_Click()
{
    // Has to run before GridRows reads the grid, or a value typed without Enter would be missing
    // from the draft.
    m_editor->takeOpenEntry();
    LegacyDraft draft;
    draft.kindCode = NatureChangeCode;
    draft.reason = Text10->toPlainText();
    draft.oldHousehold = Text3->text();
    draft.room = chosenRoom();
    draft.newHousehold = Text6->text();
    draft.estateItem = Combo1->currentText();
    draft.drafter = Text7->text();
    draft.draftDate = DTPicker1->date();
    draft.changeDate = DTPicker2->date();
    draft.oldNature = Text4->text();
    draft.newNature = Combo2->currentText();
    // Four columns take in fee item, standard amount, amount charged and charge start; the new
    // grid has no date column, so three are enough there.
    draft.former = GridRows(MSFlexGrid1, 4);
    draft.fresh = GridRows(MSFlexGrid2, 3);
    draft.currentRow = MSFlexGrid2->Row();
    // On a refusal the window stays open with its entries. The callback receives the name of the
    // control to focus; names other than Text10 leave the focus alone here.
    if (!SaveFromWindow(draft, Text1, [this](const QString &control) {
            if (control == QStringLiteral("Text10"))
                Text10->setFocus();
        }))
        return;
    // Attachments come after the save because Text1 then shows the saved number, which they are
    // filed under.
    if (Check1->isChecked())
        Command3_Click();
    CloseWindow(this);
}

void frmQVT房屋性质变更签报::Command2_Click()
{
    CancelDraft(this, Text1->text(), m_filed);
}

// The number is read from Text1 at the time of the call, and the rows filed are added to m_filed,
// so repeated calls accumulate there.
void frmQVT房屋性质变更签报::Command3_Click()
{
    FileAttachments(Text1->text(), NatureChangeCode, m_filed);
}

} // namespace signreports::legacy::gui

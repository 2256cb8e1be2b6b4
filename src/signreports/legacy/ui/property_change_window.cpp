/*
 * Drafts a property change report, in which a room passes from its former household to a new one.
 * Choosing an estate fills the room tree, and clicking a room fills the former household and its
 * fee standards; the user enters the new household, five dates and the new standards. The room's
 * id travels in the "Tag" property of Text3 from the click to the save. 确定 first closes any open
 * cell entry, then copies the fields into a LegacyDraft for SaveFromWindow, and files attachments
 * and closes only when that succeeds. 取消 works from the displayed number and the attachment rows
 * collected in m_filed.
 */
#include "property_change_window.h"

#include "legacy_widgets.h"

#include "common/db.h"
#include "common/inputfilters.h"
#include "common/layout.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/twips.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "signreports/legacy/legacy_form.h"
#include "signreports/legacy/legacy_records.h"
#include "signreports/legacy/legacy_save.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace signreports::legacy::gui {

frmQVT产权变更签报::frmQVT产权变更签报(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("产权变更签报"));
    setFixedSize(platform::TwipsToPixelsX(10170), platform::TwipsToPixelsY(8250));

    auto *outer = new QHBoxLayout(this);
    AddRoomPicker(this, outer, Combo1, TreeView1);

    auto *frame = new QGroupBox(this);
    auto *g = new QGridLayout(frame);
    // The last widget of each line advances `row`, while the grids take a line of their own across
    // the six columns. For instance 购房日期 and 进户日期 use `row` unchanged, and DTPicker4 in column 5
    // ends that line with `row++`.
    int row = 0;
    g->addWidget(Caption(QStringLiteral("签报文号"), frame), row, 0);
    Text5 = new QLineEdit(frame);
    Text5->setReadOnly(true);
    g->addWidget(Text5, row, 1, 1, 2);
    Label4 = new QLabel(frame);
    g->addWidget(Label4, row++, 3, 1, 3);
    g->addWidget(Caption(QStringLiteral("事由"), frame), row, 0);
    Text1 = new QPlainTextEdit(frame);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setFixedHeight(platform::TwipsToPixelsY(700));
    g->addWidget(Text1, row++, 1, 1, 5);
    g->addWidget(Caption(QStringLiteral("原业户名称"), frame), row, 0);
    Text3 = new QLineEdit(frame);
    Text3->setReadOnly(true);
    g->addWidget(Text3, row, 1, 1, 2);
    g->addWidget(Caption(QStringLiteral("迁出日期"), frame, "red"), row, 3);
    DTPicker3 = DatePicker(frame);
    g->addWidget(DTPicker3, row++, 4, 1, 2);
    MSFlexGrid3 = new platform::FlexGrid(frame);
    MSFlexGrid3->setFixedHeight(platform::TwipsToPixelsY(1300));
    g->addWidget(MSFlexGrid3, row++, 0, 1, 6);
    g->addWidget(Caption(QStringLiteral("新业户姓名"), frame), row, 0);
    Text4 = new QLineEdit(frame);
    g->addWidget(Text4, row, 1, 1, 2);
    g->addWidget(Caption(QStringLiteral("工作单位"), frame), row, 3);
    Text9 = new QLineEdit(frame);
    g->addWidget(Text9, row++, 4, 1, 2);
    g->addWidget(Caption(QStringLiteral("联系电话"), frame), row, 0);
    Text8 = new QLineEdit(frame);
    g->addWidget(Text8, row, 1, 1, 2);
    g->addWidget(Caption(QStringLiteral("身 份 证"), frame), row, 3);
    Text7 = new QLineEdit(frame);
    g->addWidget(Text7, row++, 4, 1, 2);
    g->addWidget(Caption(QStringLiteral("购房日期"), frame), row, 0);
    DTPicker5 = DatePicker(frame);
    g->addWidget(DTPicker5, row, 1);
    g->addWidget(Caption(QStringLiteral("进户日期"), frame), row, 2);
    DTPicker2 = DatePicker(frame);
    g->addWidget(DTPicker2, row, 3);
    g->addWidget(Caption(QStringLiteral("起收日期"), frame, "red"), row, 4);
    DTPicker4 = DatePicker(frame);
    g->addWidget(DTPicker4, row++, 5);
    MSFlexGrid1 = new platform::FlexGrid(frame);
    MSFlexGrid1->setFixedHeight(platform::TwipsToPixelsY(1500));
    g->addWidget(MSFlexGrid1, row++, 0, 1, 6);
    g->addWidget(Caption(QStringLiteral("附件清单"), frame), row, 0);
    Check1 = new QCheckBox(QStringLiteral("签报附件"), frame);
    g->addWidget(Check1, row, 1);
    Command3 = new QPushButton(QStringLiteral("添加附件"), frame);
    // A hidden widget takes no room in the layout, so the cell beside the tick box looks empty.
    Command3->hide();
    g->addWidget(Command3, row++, 2);
    g->addWidget(Caption(QStringLiteral("拟稿人"), frame), row, 0);
    Text6 = new QLineEdit(frame);
    Text6->setReadOnly(true);
    g->addWidget(Text6, row, 1);
    g->addWidget(Caption(QStringLiteral("拟稿日期"), frame), row, 2);
    DTPicker1 = DatePicker(frame);
    g->addWidget(DTPicker1, row, 3);
    Command1 = new QPushButton(QStringLiteral("确定"), frame);
    Command2 = new QPushButton(QStringLiteral("取消"), frame);
    g->addWidget(Command1, row, 4);
    g->addWidget(Command2, row, 5);
    outer->addWidget(frame, 5);

    // Column 0 is 序号, which the save skips; the columns after it must keep this order, since
    // GridRows hands them over by position. The former grid has a fifth column for the charge
    // start, which the new grid lacks.
    MSFlexGrid3->setFormatString(QStringLiteral("<序号|<收费项目|>标准金额|>实收金额|>起收日期"));
    MSFlexGrid3->setRows(2);
    MSFlexGrid1->setFormatString(QStringLiteral("<序号|<收费项目       |>标准金额       |>实收金额       "));
    MSFlexGrid1->setRows(2);

    // The floating cell editors of the new-standards grid.
    m_editor = new StandardsEditor(MSFlexGrid1, [this] { return !Text3->text().isEmpty(); }, true, false);
    // Both controls belong to the editor's work and are only referred to here. In this window
    // amounts are written to the cell as "0.00" while typing, and a fee item can be chosen but not
    // typed.
    Combo5 = m_editor->Combo5;
    Text2 = m_editor->Text2;

    // Only a choice made by the user emits `activated`, so load() can fill and reset the list
    // without a room tree being read.
    connect(Combo1, &QComboBox::activated, this, [this](int) { Combo1_Click(); });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int) { TreeView1_NodeClick(item); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });

    // Runs after the widgets exist and are connected, because it fills several of them.
    load();
}

// The server's date is read once and used for the opening number and the date fields, so the
// workstation's clock plays no part.
void frmQVT产权变更签报::load()
{
    // The estates, the opening number, the dates and the drafter: a window
    // that could not read them closes.
    ui::LoadWindow(this, [this] {
        FillEstates(Combo1, TreeView1);
        const QDate today = common::ServerDateTime(db::main()).date();
        Text5->setText(OpeningNumber(PropertyChangeCode, today));
        // The five pickers start on the same day. A picker the user leaves alone therefore puts
        // today's date into the draft, not an empty one.
        for (QDateEdit *p : {DTPicker1, DTPicker2, DTPicker3, DTPicker4, DTPicker5})
            p->setDate(today);
        Text6->setText(DrafterName(db::main(), SessionEmployeeNo));
    }, [](const std::exception &e) {
        // The box shown depends on the exception's real type: a database error has its own box,
        // anything else the general load message.
        if (const auto *dbe = dynamic_cast<const db::Error *>(&e))
            ErrorBox(*dbe);
        else
            ui::SayLoadFailure(e);
    });
}

// Later shows skip the set-up, since a second call would register the activation watch twice. From
// the first show on, each activation puts the focus on the reason; the dates are left as load() or
// the user set them.
void frmQVT产权变更签报::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_centred)
        return;
    m_centred = true;
    CentreAndWatchActivation(this, [this] { Text1->setFocus(); });
}

// Returns 0 as long as no room was clicked, since the property is not set before then.
qint64 frmQVT产权变更签报::chosenRoom() const
{
    return Text3->property("Tag").toLongLong();
}

void frmQVT产权变更签报::Combo1_Click()
{
    FillRoomTree(Combo1, TreeView1);
}

// A building node yields room 0 and leaves the current choice untouched. The query runs before the
// label, name and "Tag" are written, so after a database error these three still describe the room
// chosen earlier and a save cannot mix two rooms in them.
void frmQVT产权变更签报::TreeView1_NodeClick(QTreeWidgetItem *node)
{
    const qint64 room = RoomOfNode(node);
    if (!room)
        return;
    try {
        FillFormerGrid(MSFlexGrid3, this, room, common::ServerDateTime(db::main()).date(), false);
        // Building and room texts are joined without a separator: under the node "3幢" the room
        // "301 A" is shown as "3幢301 A".
        Label4->setText((node->parent() ? node->parent()->text(0) : QString()) + node->text(0));
        // Drops the room part up to the first space, so "301 A B" leaves "A B". With no space in
        // the text the name is empty, and the grid editor then treats the window as having no
        // room.
        Text3->setText(node->text(0).section(QLatin1Char(' '), 1));
        Text3->setProperty("Tag", room);
    } catch (const db::Error &e) {
        ErrorBox(e);
    }
}

// Plain forwards to the StandardsEditor, which holds the rules for moving between cells; the
// window keeps no cell position of its own.
void frmQVT产权变更签报::MSFlexGrid1_Click() { m_editor->gridClick(); }
void frmQVT产权变更签报::Combo5_Click() { m_editor->comboClick(); }
void frmQVT产权变更签报::Combo5_KeyDown(int key) { m_editor->comboKeyDown(key); }
void frmQVT产权变更签报::Text2_Change() { m_editor->amountChange(); }
void frmQVT产权变更签报::Text2_KeyDown(int key) { m_editor->amountKeyDown(key); }

void frmQVT产权变更签报::Command1_Click()
{
    // Puts a value still standing in the open editor into its cell; reading the grid first would
    // save the row without it.
    m_editor->takeOpenEntry();
    LegacyDraft draft;
    draft.kindCode = PropertyChangeCode;
    draft.reason = Text1->toPlainText();
    draft.oldHousehold = Text3->text();
    draft.room = chosenRoom();
    // Taken from the field the user types, unlike the former household, which comes from the room
    // tree through a read-only field.
    draft.newHousehold = Text4->text();
    draft.phone = Text8->text();
    draft.employer = Text9->text();
    draft.idCard = Text7->text();
    draft.estateItem = Combo1->currentText();
    draft.drafter = Text6->text();
    draft.draftDate = DTPicker1->date();
    draft.purchase = DTPicker5->date();
    draft.moveIn = DTPicker2->date();
    draft.chargeStart = DTPicker4->date();
    draft.moveOut = DTPicker3->date();
    // The change date has no picker of its own: it is the charge start again. With 起收日期 on 1
    // March, chargeStart and changeDate are both 1 March, whatever the move-out date says.
    draft.changeDate = DTPicker4->date();
    // Four cells per former row, up to the charge start, and three per new row, up to the amount
    // charged.
    draft.former = GridRows(MSFlexGrid3, 4);
    draft.fresh = GridRows(MSFlexGrid1, 3);
    draft.currentRow = MSFlexGrid1->Row();
    // A false result covers a refusal and a database error alike, and the window then stays open
    // for correction. Of the control names passed back, only Text4 moves the focus.
    if (!SaveFromWindow(draft, Text5, [this](const QString &control) {
            if (control == QStringLiteral("Text4"))
                Text4->setFocus();
        }))
        return;
    // Must follow the save: the number field may have changed from the opening number to the saved
    // one, and the attachments have to carry the latter. Closing waits until the attachment call
    // returns.
    if (Check1->isChecked())
        Command3_Click();
    CloseWindow(this);
}

// Passes on the rows filed from this window only, so the removal is limited to what m_filed lists.
void frmQVT产权变更签报::Command2_Click()
{
    CancelDraft(this, Text5->text(), m_filed);
}

// Also called directly by Command1_Click when 签报附件 is ticked; the filed rows are appended to
// m_filed.
void frmQVT产权变更签报::Command3_Click()
{
    FileAttachments(Text5->text(), PropertyChangeCode, m_filed);
}

} // namespace signreports::legacy::gui

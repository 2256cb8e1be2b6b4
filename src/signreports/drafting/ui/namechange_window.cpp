/*
 * Runs the form that drafts a new name for the household of one room. A click in the household
 * tree sets the title strip, the old name and m_roomId; save() gathers them with the frame's
 * shared boxes, has CheckNameChange() judge them and passes them to SaveNameChange().
 * showKindDetails() refills the same boxes from a stored report, and process() applies a stored
 * report by its id. m_roomId links these steps: 0 means no room, and process() then does nothing.
 */
#include "namechange_window.h"

#include "signreports/drafting/namechange.h"

#include "common/lookups.h"
#include "common/session.h"
#include "platform/ui.h"

#include <QApplication>
#include <QGridLayout>

namespace signreports::gui {

namespace {

QString c8(const char *s) { return QString::fromUtf8(s); }

// The header's reference aliases pair these same control names with the frame's members (Command5
// with SaveButton, Text4 with ReasonBox), so a name changed here has to change there too.
FrameConfig nameChangeConfig()
{
    FrameConfig c;
    c.kind = Kind::NameChange;
    c.objectName = NameChangeWindowScreen;
    c.caption = c8("业户更名签报");
    c.clientTwips = QSize(12540, 8985);
    c.saveDisabledByClick = false;
    c.progress = ProgressLayout::DateThenOpinion;
    c.newButton = QStringLiteral("Command1");
    c.saveButton = QStringLiteral("Command5");
    c.voidButton = QStringLiteral("Command9");
    c.submitButton = QStringLiteral("Command7");
    c.processButton = QStringLiteral("Command12");
    c.closeButton = QStringLiteral("Command6");
    c.showProgressButton = QStringLiteral("Command10");
    c.closeProgressButton = QStringLiteral("Command11");
    c.addAttachmentButton = QStringLiteral("Command3");
    c.deleteAttachmentButton = QStringLiteral("Command4");
    c.numberBox = QStringLiteral("Text1");
    c.placeholderLabel = QStringLiteral("Label1_12");
    c.reasonBox = QStringLiteral("Text4");
    c.drafterBox = QStringLiteral("Text5");
    c.draftDatePicker = QStringLiteral("DTPicker2");
    c.titleStripLabel = QStringLiteral("Label6");
    c.voidMarkLabel = QStringLiteral("Label1_18");
    c.progressPanel = QStringLiteral("Picture3");
    c.rangeLabel = QStringLiteral("Label1_14");
    c.customMonthLabel = QStringLiteral("Label1_15");
    c.pickerPanel = QStringLiteral("Picture2");
    c.pickerEstateCaption = c8("管理项目");
    c.pickerTreeCaption = c8("选择业户");
    return c;
}

} // namespace

frm业户更名签报::frm业户更名签报(QWidget *parent) : SignReportFrame(nameChangeConfig(), parent)
{
    auto *g = new QGridLayout(entryBody());
    Text2 = new QLineEdit(entryBody());
    // Read-only, because the old name comes from the picked tree node or the stored record, not
    // from typing.
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setReadOnly(true);
    Text3 = new QLineEdit(entryBody());
    Text3->setObjectName(QStringLiteral("Text3"));
    g->addWidget(new QLabel(c8("原业户姓名"), entryBody()), 0, 0);
    g->addWidget(Text2, 0, 1);
    g->addWidget(new QLabel(c8("新业户姓名"), entryBody()), 1, 0);
    g->addWidget(Text3, 1, 1);
    g->setRowStretch(2, 1);
    connect(SaveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(ProcessButton, &QPushButton::clicked, this, [this] { process(); });
    finishLoading();
}

void frm业户更名签报::resetKindFields(const QDate &)
{
    // Text2 is null until the constructor body creates it; a reset arriving before that has
    // nothing to clear.
    if (!Text2)
        return;
    Text2->clear();
    Text3->clear();
    m_roomId = 0;
}

void frm业户更名签报::householdClicked(QTreeWidgetItem *node)
{
    // A null node gives an empty key, which fails the 'S' test just as other kinds of node do, so
    // such clicks leave the entry unchanged.
    const QString key = node ? node->data(0, Qt::UserRole).toString() : QString();
    if (!key.startsWith(QLatin1Char('S')))
        return;
    // The title joins the parent's text and the node's own: "A" over "101" gives "A101". A
    // top-level node gives its own text alone.
    Label6->setText((node->parent() ? node->parent()->text(0) : QString()) + node->text(0));
    Text2->setText(node->data(0, Qt::UserRole + 1).toString());
    m_roomId = node->data(0, Qt::UserRole + 2).toLongLong();
    // A new name typed for the household picked before must not carry over to this one.
    Text3->clear();
    Picture2->hide();
}

void frm业户更名签报::save()
{
    if (ui::RefuseUnloaded(this))
        return;
    NameChangeEntry e;
    e.reason = Text4->toPlainText();
    e.title = Label6->text();
    e.estate = estateCode();
    e.drafter = Text5->text();
    e.userNo = SessionEmployeeNo;
    e.deptCategory = SessionDeptCategoryCode;
    e.roomId = m_roomId;
    e.oldName = Text2->text();
    e.newName = Text3->text();
    e.changeDate = DTPicker2->dateTime();
    // The check converts to true when there is something to report. The cursor moves only if the
    // reason box is named; otherwise the focus stays where it is.
    if (const EntryCheck c = CheckNameChange(e)) {
        ui::MsgBox(c.message);
        if (c.focus == QLatin1String("Text4"))
            Text4->setFocus();
        return;
    }
    // A disabled SubmitButton marks a report not yet stored: it is saved with an empty number, a
    // stored one under the number in Text1.
    const bool firstSave = !SubmitButton->isEnabled();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SaveOutcome r = SaveNameChange(db::main(), e, firstSave ? QString() : Text1->text(), attachments(),
                                         GetServerDate());
    // Restored before the outcome is examined, so that a message box does not appear under the
    // wait cursor.
    QApplication::restoreOverrideCursor();
    if (!r.saved) {
        ui::MsgBox(r.message, r.icon, r.title);
        return;
    }
    saved(r.id, r.number, e.title, firstSave, r.attachments);
}

bool frm业户更名签报::showKindDetails(const HeaderRecord &header)
{
    const auto rec = LoadNameChange(db::main(), header.number);
    if (!rec)
        return true; // the boxes stay empty; the buttons follow the state
    Text2->setText(rec->oldName);
    Text3->setText(rec->newName);
    // Taking over the stored room lets process() pass its room test and a re-save keep the same
    // room.
    m_roomId = rec->roomId;
    return true;
}

void frm业户更名签报::process()
{
    if (ui::RefuseUnloaded(this))
        return;
    QTreeWidgetItem *from = TreeView2->currentItem();
    const qint64 id = shownId();
    // m_roomId is only tested here; what gets processed is chosen by the report id.
    if (m_roomId == 0 || !from || id <= 0)
        return;
    // The stored, approved rows are written, whatever the boxes hold now.
    const ProcessOutcome r = ProcessNameChange(db::main(), id, SessionEmployeeName, GetServerDate());
    // Three outcomes: not done and no message ends silently, not done with a message shows it and
    // stops, done shows the message and goes on to move the node.
    if (!r.done && r.message.isEmpty())
        return;
    ui::MsgBox(r.message);
    if (!r.done)
        return;
    moveNode(from, QStringLiteral("JS"), QLatin1Char('J'), false);
    setStateButtons(false, false, false, false);
    VoidMarkLabel->hide();
    resetEntry();
}

} // namespace signreports::gui

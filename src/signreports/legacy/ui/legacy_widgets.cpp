/*
 * Holds the parts the legacy drafting windows share: the estate and room picker, the editors laid
 * over the standards grid, and the save, attach and cancel steps. The chosen estate fills the room
 * tree, a room node's key yields the room ID, and that ID fetches the former standards. GridRows
 * turns a grid into the rows of a draft, which SaveFromWindow checks and stores. FillEstates,
 * FillFormerGrid and OpeningNumber let database errors through to their caller; FillRoomTree,
 * SaveFromWindow and CancelDraft report them in a box.
 */
#include "legacy_widgets.h"

#include "attachment_window.h"
#include "common/db.h"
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
#include "signreports/legacy/legacy_records.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <algorithm>

namespace signreports::legacy::gui {

namespace {

// Calls `onEnter` for Enter (and Return) pressed in the watched widget and
// swallows the key.
class LegacyEnterKeys : public QObject {
public:
    // The watched widget becomes the parent and deletes the filter with itself, so callers can
    // create one with a bare new.
    LegacyEnterKeys(QObject *watched, std::function<void()> onEnter) : QObject(watched), m_onEnter(std::move(onEnter))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onEnter();
                // Returning true keeps the key from the widget, which would otherwise handle Enter
                // a second time in its own way.
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> m_onEnter;
};

// A node of the room tree: its text and its key ("L" or "S" and the id) are
// made from members when asked for, not stored role by role (an estate has
// thousands of rooms). A building holds its rooms until it is first opened
// (or a room of it is looked for) and shows its arrow meanwhile.
class LegacyRoomNode : public QTreeWidgetItem {
public:
    LegacyRoomNode(QChar kind, qint64 id, const QString &text) : m_kind(kind), m_id(id), m_text(text) {}
    // Moves the address and rooms out of the building, so the caller's TreeBuilding must not be
    // read afterwards.
    explicit LegacyRoomNode(TreeBuilding &&b) : m_kind(QLatin1Char('L')), m_id(b.lId), m_text(std::move(b.address)),
        m_rooms(std::move(b.rooms))
    {
        // The room nodes do not exist yet, so Qt would draw no arrow and the user could not open
        // the building.
        if (!m_rooms.isEmpty())
            setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    QVariant data(int column, int role) const override
    {
        if (column == 0) {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole: return m_text;
            // Building 12 answers "L12" and room 345 answers "S345", unless another key has been
            // set.
            case Qt::UserRole: return m_key.isValid() ? m_key : QVariant(m_kind + QString::number(m_id));
            default: break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }
    // Display and edit role share one text. The base class is not called for the text and key, so
    // the change has to be announced here or views would go on showing the old value.
    void setData(int column, int role, const QVariant &value) override
    {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            m_text = value.toString();
            emitDataChanged();
        } else if (column == 0 && role == Qt::UserRole) {
            m_key = value;
            emitDataChanged();
        } else {
            QTreeWidgetItem::setData(column, role, value);
        }
    }
    // Makes the room nodes of a building not opened yet.
    void buildRooms()
    {
        // True for room nodes and for buildings already opened, so repeated calls do nothing.
        if (m_rooms.isEmpty())
            return;
        QList<QTreeWidgetItem *> rooms;
        rooms.reserve(m_rooms.size());
        for (const TreeRoom &r : std::as_const(m_rooms))
            rooms << new LegacyRoomNode(QLatin1Char('S'), r.sId, r.text());
        // Emptied so the rooms are built once; from here on holdsRoom answers false and the child
        // nodes are the place to look.
        m_rooms = {};
        // Hands the arrow back to Qt's rule: shown while there are children.
        setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
        addChildren(rooms);
    }
    bool holdsRoom(qint64 sId) const
    {
        return std::any_of(m_rooms.cbegin(), m_rooms.cend(), [sId](const TreeRoom &r) { return r.sId == sId; });
    }

private:
    QChar m_kind;
    qint64 m_id;
    QString m_text;
    QVariant m_key; // set once changed
    QList<TreeRoom> m_rooms; // a building's rooms until it is opened
};

// Builds the rooms of a building node when it is first opened; watched once per tree.
void BuildRoomsOnExpansion(QTreeWidget *tree)
{
    static const char *const Watched = "legacyRoomsOnExpansion";
    // FillRoomTree comes here at each filling of the same tree; without the mark the connections
    // would pile up.
    if (tree->property(Watched).toBool())
        return;
    tree->setProperty(Watched, true);
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, [](QTreeWidgetItem *node) {
        if (auto *building = dynamic_cast<LegacyRoomNode *>(node))
            building->buildRooms();
    });
}

} // namespace

// `information` selects both the icon and the title: the program's name with it, an empty title
// without.
void ErrorBox(const db::Error &e, bool information)
{
    ui::MsgBox(db::ErrorBoxText(e.description(),
                                QStringLiteral("错误号：") + e.number() + QStringLiteral("\r\n错误描述：") + e.description()),
               information ? ui::vbInformation : ui::vbOKOnly,
               information ? QCoreApplication::applicationName() : QString());
}

QDateEdit *DatePicker(QWidget *parent)
{
    auto *d = new QDateEdit(parent);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

QLabel *Caption(const QString &text, QWidget *parent, const char *colour)
{
    auto *l = new QLabel(text, parent);
    if (colour)
        l->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(colour)));
    return l;
}

// Gives text for a grid cell, not a number: "12.5" becomes "12.50".
QString Amount(const QString &text)
{
    return vb::Format(QVariant(text), QStringLiteral("0.00"));
}

// Creates the two widgets and hands them back through the reference parameters; filling them is
// left to FillEstates and FillRoomTree.
void AddRoomPicker(QWidget *window, QBoxLayout *outer, QComboBox *&estates, QTreeWidget *&tree)
{
    auto *left = new QVBoxLayout;
    auto *estateRow = new QHBoxLayout;
    estateRow->addWidget(Caption(QStringLiteral("小区"), window, "blue"));
    estates = new QComboBox(window);
    estateRow->addWidget(estates, 1);
    left->addLayout(estateRow);
    auto *roomFrame = new QGroupBox(QStringLiteral("室选择"), window);
    roomFrame->setStyleSheet(QStringLiteral("QGroupBox { color: blue; }"));
    auto *roomLayout = new QVBoxLayout(roomFrame);
    tree = new QTreeWidget(roomFrame);
    tree->setHeaderHidden(true);
    roomLayout->addWidget(tree);
    left->addWidget(roomFrame, 1);
    outer->addLayout(left, 2);
}

void CloseWindow(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        sub->close();
    else
        window->close();
}

// The watch leaves the first activation to its caller, hence the direct call at the end. Whatever
// onActivate uses must be ready before this is called.
void CentreAndWatchActivation(QWidget *window, const std::function<void()> &onActivate)
{
    ::CenterFormInMdi(window);
    platform::OnMdiActivation(window, onActivate, platform::FirstActivation::ByCaller);
    onActivate();
}

// ---- The overlay editors -----------------------------------------------------

StandardsEditor::StandardsEditor(platform::FlexGrid *grid, std::function<bool()> roomChosen, bool formatWhileTyping,
                                 bool editableItem)
    : QObject(grid), m_grid(grid), m_roomChosen(std::move(roomChosen)), m_formatWhileTyping(formatWhileTyping)
{
    // Both editors are children of the viewport, so the cell rectangles from visualRect fit them
    // without conversion.
    Combo5 = new QComboBox(grid->viewport());
    Combo5->setEditable(editableItem);
    Combo5->hide();
    Text2 = new QLineEdit(grid->viewport());
    Text2->setStyleSheet(QStringLiteral("background-color: #FFFFC0"));
    Text2->hide();
    common::InstallNumberKeyFilter(Text2);
    // Return and Enter both arrive as key 13, the one code the two handlers act on.
    new LegacyEnterKeys(Combo5, [this] { comboKeyDown(13); });
    new LegacyEnterKeys(Text2, [this] { amountKeyDown(13); });
    connect(grid, &platform::FlexGrid::Click, this, [this](int, int) { gridClick(); });
    // `activated` comes only from a choice by the user, so filling the list in showFeeItems does
    // not write into the grid.
    connect(Combo5, &QComboBox::activated, this, [this](int) { comboClick(); });
    // textChanged also fires when code sets the text. The grid's current cell must therefore be
    // the right one before setText is called on a visible Text2.
    connect(Text2, &QLineEdit::textChanged, this, [this] { amountChange(); });
}

void StandardsEditor::place(QWidget *editor, int row, int col)
{
    const QRect cell = m_grid->visualRect(m_grid->model()->index(row, col));
    // The amount box fills the cell exactly, while the combo box keeps its natural height and may
    // overlap the row below.
    editor->setGeometry(cell.x(), cell.y(), cell.width(), editor == Text2 ? cell.height() : editor->sizeHint().height());
    editor->show();
    editor->raise();
}

void StandardsEditor::showFeeItems(int row)
{
    // comboClick writes to the grid's current column, so this must be the item column before a
    // choice can be made.
    m_grid->setCol(1);
    m_grid->setTextMatrix(row, 0, QString::number(row));
    Combo5->clear();
    place(Combo5, row, 1);
    // Read from the database at each opening; an error goes up to gridClick or amountKeyDown,
    // which show it.
    Combo5->addItems(FeeItems(db::main()));
    const QString current = m_grid->TextMatrix(row, 1);
    // An empty cell, or an item not in the list, selects nothing (-1).
    Combo5->setCurrentIndex(current.isEmpty() ? -1 : Combo5->findText(current));
    // A typed item that is not in the list shows as it stands.
    if (Combo5->isEditable())
        Combo5->setEditText(current);
    Combo5->setFocus();
}

void StandardsEditor::gridClick()
{
    Combo5->hide();
    Text2->hide();
    // Without a room there is nobody the standards could belong to, so no editor opens.
    if (!m_roomChosen()) {
        ui::MsgBox(QStringLiteral("请选择需要调整的业主"));
        return;
    }
    try {
        const int row = m_grid->Row(), col = m_grid->Col();
        // Row 0 is the heading.
        if (row < 1)
            return;
        m_grid->setTextMatrix(row, 0, QString::number(row));
        if (col == 1) {
            showFeeItems(row);
        } else if (col == 2 || col == 3) {
            // Placed and shown first, so that setText passes through amountChange and the
            // formatted amount also lands in the cell.
            place(Text2, row, col);
            Text2->setText(Amount(m_grid->TextMatrix(row, col)));
            Text2->selectAll();
            Text2->setFocus();
        }
    } catch (const db::Error &e) {
        ErrorBox(e);
    }
}

void StandardsEditor::comboClick()
{
    m_grid->setTextMatrix(m_grid->Row(), m_grid->Col(), Combo5->currentText());
}

void StandardsEditor::comboKeyDown(int key)
{
    if (key != 13)
        return;
    const int row = m_grid->Row();
    Combo5->hide();
    m_grid->setTextMatrix(row, 1, Combo5->currentText());
    // Moved before Text2 is filled; otherwise amountChange would write the amount over the item in
    // column 1.
    m_grid->setCol(2);
    place(Text2, row, 2);
    Text2->setText(m_grid->TextMatrix(row, 2));
    Text2->selectAll();
    Text2->setFocus();
}

void StandardsEditor::amountChange()
{
    // A hidden box has no cell of its own, so a text set meanwhile must not reach the grid.
    if (!Text2->isVisible())
        return;
    // With formatting on, typing "12" puts "12.00" in the cell while the box keeps "12", so the
    // typing is not disturbed.
    m_grid->setTextMatrix(m_grid->Row(), m_grid->Col(), m_formatWhileTyping ? Amount(Text2->text()) : Text2->text());
}

// Enter walks through the row: standard, charged, then the item of the next row.
void StandardsEditor::amountKeyDown(int key)
{
    if (key != 13)
        return;
    try {
        int row = m_grid->Row();
        const int col = m_grid->Col();
        m_grid->setTextMatrix(row, col, Amount(Text2->text()));
        if (col == 2) {
            m_grid->setCol(3);
            place(Text2, row, 3);
            Text2->setText(Amount(m_grid->TextMatrix(row, 3)));
            Text2->selectAll();
            Text2->setFocus();
        } else if (col == 3) {
            Text2->hide();
            // With a heading and two rows, Enter in row 2 raises Rows() from 3 to 4 and goes on in
            // row 3. This leaves a blank last row, which the checks and the save allow for.
            if (row == m_grid->Rows() - 1)
                m_grid->setRows(m_grid->Rows() + 1);
            ++row;
            m_grid->setRow(row);
            showFeeItems(row);
        }
    } catch (const db::Error &e) {
        ErrorBox(e);
    }
}

// Brings an entry still open in an editor into its cell, for use before the grid is read. Text2
// serves both amount columns, so the current column tells which cell its text belongs to.
void StandardsEditor::takeOpenEntry()
{
    const int row = m_grid->Row(), col = m_grid->Col();
    if (row < 1 || row >= m_grid->Rows())
        return;
    auto take = [&](const QWidget *box, int cell, const QString &text) {
        platform::TakeOpenCellEdit(box, text, m_grid->TextMatrix(row, cell), [&] {
            m_grid->setTextMatrix(row, cell, text);
            return true;
        });
    };
    // A chosen item is in its cell already; a typed one only after Enter.
    if (Combo5->isEditable())
        take(Combo5, 1, Combo5->currentText());
    if (col == 2 || col == 3)
        take(Text2, col, Amount(Text2->text()));
}

// ---- Estates, rooms and former standards -----------------------------------

void FillEstates(QComboBox *estates, QTreeWidget *tree)
{
    // The rooms belong to an estate that is no longer chosen, so the tree is emptied too.
    tree->clear();
    estates->clear();
    for (const Estate &e : UserEstates(db::main(), SessionEmployeeNo))
        estates->addItem(e.item());
    // Adding to an empty combo box selects its first entry; this undoes it, so the user has to
    // choose an estate.
    estates->setCurrentIndex(-1);
}

// The code is the text before the first blank: "A01 X" gives "A01". With no estate chosen it is
// empty.
QString EstateCode(const QComboBox *estates)
{
    return estates->currentText().section(QLatin1Char(' '), 0, 0);
}

void FillRoomTree(QComboBox *estates, QTreeWidget *tree)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Read before the tree is cleared, so a failed query leaves the old rooms standing.
        QList<TreeBuilding> buildings = RoomTree(db::main(), EstateCode(estates));
        tree->clear();
        BuildRoomsOnExpansion(tree);
        QList<QTreeWidgetItem *> tops;
        tops.reserve(buildings.size());
        for (TreeBuilding &b : buildings)
            tops << new LegacyRoomNode(std::move(b));
        // Added in one call, so the view handles one insertion and not one per building.
        tree->addTopLevelItems(tops);
    } catch (const db::Error &e) {
        QApplication::restoreOverrideCursor();
        ErrorBox(e);
        return;
    }
    QApplication::restoreOverrideCursor();
}

QTreeWidgetItem *RoomNode(QTreeWidget *tree, qint64 sId)
{
    for (int b = 0; b < tree->topLevelItemCount(); ++b) {
        QTreeWidgetItem *building = tree->topLevelItem(b);
        // Only the building that holds the room gets its nodes made; the others stay unopened.
        if (auto *node = dynamic_cast<LegacyRoomNode *>(building); node && node->holdsRoom(sId))
            node->buildRooms();
        for (int r = 0; r < building->childCount(); ++r)
            if (RoomOfNode(building->child(r)) == sId)
                return building->child(r);
    }
    return nullptr;
}

// Returns 0 for no node and for a building, so 0 means "no room": "S345" gives 345, "L12" gives 0.
qint64 RoomOfNode(const QTreeWidgetItem *node)
{
    if (!node)
        return 0;
    const QString key = node->data(0, Qt::UserRole).toString();
    return key.startsWith(QLatin1Char('S')) ? key.mid(1).toLongLong() : 0;
}

// Writes five cells per standard, row number first, so the grid needs at least five columns. The
// cursor ends on the last row when there is one below the heading.
void FillFormerGrid(platform::FlexGrid *grid, QWidget *window, qint64 room, const QDate &today, bool formatAmounts)
{
    const QList<FormerStandard> standards = FormerStandards(db::main(), room, today);
    platform::FlexGridRows rows(grid->Cols());
    rows.reserve(int(standards.size()), 8);
    for (qsizetype i = 0; i < standards.size(); ++i) {
        const FormerStandard &s = standards[i];
        const QString cells[] = {QString::number(i + 1), s.item, formatAmounts ? Amount(s.standard) : s.standard,
                                 formatAmounts ? Amount(s.charged) : s.charged, s.since};
        rows.addRow();
        for (int c = 0; c < 5; ++c)
            rows.setText(c, cells[c]);
    }
    grid->Fill(rows);
    if (grid->Rows() > 1)
        grid->setRow(grid->Rows() - 1);
    ::AutoFitGridColumns2(grid, window);
}

// A preview of the number. No transaction is opened here, so nothing reserves it and two windows
// may show the same one; SaveDraft draws the number that counts. Without a numbering rule the
// result is empty and no message appears, while a full series is reported.
QString OpeningNumber(const QString &kindCode, const QDate &today)
{
    const db::Db d = db::main();
    const auto digits = SerialDigits(d);
    if (!digits)
        return QString();
    try {
        return NextNumber(d, NumberPrefix(KindName(kindCode), today.year()), *digits).whole();
    } catch (const NumberingError &e) {
        ui::MsgBox(e.text());
    }
    return QString();
}

QList<QStringList> GridRows(const platform::FlexGrid *grid, int columns)
{
    QList<QStringList> out;
    // Leaves out the heading row and the row-number column, so cell 0 of each result is the item,
    // as GridCheck and SaveDraft expect.
    for (int r = 1; r < grid->Rows(); ++r) {
        QStringList cells;
        for (int c = 1; c <= columns; ++c)
            cells << grid->TextMatrix(r, c);
        out << cells;
    }
    return out;
}

// ---- Save, attachments, cancel ---------------------------------------------

bool SaveFromWindow(LegacyDraft &draft, QLineEdit *numberField, const std::function<void(const QString &)> &focus)
{
    if (const auto refusal = CheckDraft(draft)) {
        if (refusal->information)
            ui::MsgBox(refusal->text, ui::vbInformation, QStringLiteral("提示"));
        else
            ui::MsgBox(refusal->text);
        if (!refusal->focus.isEmpty())
            focus(refusal->focus);
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SaveOutcome outcome;
    try {
        const db::Db d = db::main();
        // The year in the number comes from the server's date, so a wrong clock on the workstation
        // cannot change it.
        outcome = SaveDraft(d, draft, SessionEmployeeNo, common::ServerDateTime(d).date().year());
    } catch (const db::Error &e) {
        QApplication::restoreOverrideCursor();
        ErrorBox(e);
        return false;
    }
    QApplication::restoreOverrideCursor();
    // The number is empty when the save was refused before numbering; the field then keeps what it
    // showed.
    if (!outcome.number.isEmpty())
        numberField->setText(outcome.number);
    if (outcome.refused) {
        ui::MsgBox(outcome.refused->text);
        return false;
    }
    ui::MsgBox(QStringLiteral("已成功拟定签报"));
    return true;
}

// Leaves `filed` as it was unless the dialog was accepted. The dialog can be opened repeatedly and
// return the same rows, so known IDs are not added twice.
void FileAttachments(const QString &number, const QString &kindCode, QList<qint64> &filed)
{
    QVariantMap result;
    if (platform::ExecRegisteredDialog(AttachmentWindowName,
                                       {{QStringLiteral("签报文号"), number}, {QStringLiteral("签报类型代号"), kindCode}},
                                       &result)
        != QDialog::Accepted)
        return;
    for (const QVariant &id : result.value(QStringLiteral("FiledIds")).toList())
        if (!filed.contains(id.toLongLong()))
            filed << id.toLongLong();
}

// Removes the attachments filed from this window and then closes it; the report's other tables are
// not touched. After a database error the window stays open and `filed` still names the rows, so
// the user can cancel again.
void CancelDraft(QWidget *window, const QString &number, const QList<qint64> &filed)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const db::Db d = db::main();
        // One transaction for all IDs, so a failure halfway leaves every attachment in place.
        d.transaction([&] {
            for (qint64 id : filed)
                d.exec(QStringLiteral("DELETE FROM 签报附件情况表 WHERE ID = ? AND 签报文号 = ?"), {id, number});
        });
    } catch (const db::Error &e) {
        QApplication::restoreOverrideCursor();
        ErrorBox(e, true);
        return;
    }
    QApplication::restoreOverrideCursor();
    CloseWindow(window);
}

} // namespace signreports::legacy::gui

// The post frame of the header editor: staff categories, the department's
// posts offered, the post evaluees and their re-synchronisation.
#include "header_editor.h"

#include "ui_common.h"

#include "platform/flexgrid.h"
#include "platform/storedchoice.h"
#include "platform/ui.h"

#include <QApplication>

namespace evaluation::gui {

namespace {

// The post name of a grid cell: the text without its holder "[…]" at the end.
QString postNameOf(const QString &cell)
{
    // The last bracket is the cut, so "出纳[A][张三]" gives "出纳[A]"; text without a bracket comes back
    // whole.
    const int bracket = cell.lastIndexOf(QLatin1Char('['));
    return bracket < 0 ? cell : cell.left(bracket);
}

} // namespace

void Frm考评体系名称设置::connectPostFrame()
{
    // textChanged also fires when code sets the text, so MSFlexGrid2_Click refills the post list
    // just by writing the row's department here.
    connect(Text2, &QLineEdit::textChanged, this, [this] { 列出部门岗位(); });
    // activated reports only the user's picks, so filling the combo from code starts no query.
    connect(Combo1, qOverload<int>(&QComboBox::activated), this, [this](int) { Combo1_Click(); });
    connect(List2, &QListWidget::itemChanged, this, [this] { List2_ItemChanged(); });
    connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });
    connect(Command11, &QToolButton::clicked, this, [this] { Command11_Click(); });
    connect(MSFlexGrid2, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid2_Click(); });
    // The button and the list float over the grid and do not move with its cells, so scrolling
    // hides both.
    connect(MSFlexGrid2, &platform::FlexGrid::Scroll, this, [this] {
        Command11->hide();
        hidePostList();
    });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
    connect(Command18, &QPushButton::clicked, this, [this] { Command18_Click(); });
}

// The button's caption is the only record of adding mode. While it holds, the grid's last row is
// the blank one being filled, so caption and row must change together.
bool Frm考评体系名称设置::postAdding() const { return Command8->text() == CancelAddEvalueeCaption; }

QStringList Frm考评体系名称设置::tickedCategoryCodes() const
{
    return platform::StoredChecks(List2, [](const QString &entry) { return CodeOf(entry); });
}

void Frm考评体系名称设置::placePostPicker()
{
    // PlaceCellButton works on the current cell, so callers set the row first and the column is
    // set here.
    MSFlexGrid2->setCol(3);
    PlaceCellButton(MSFlexGrid2, Command11);
}

void Frm考评体系名称设置::ensurePostList()
{
    if (List1)
        return;
    // Made hidden when first filled or shown, in the tab order after the
    // frame's buttons, as the frame's layout has it.
    List1 = new QListWidget(Frame1[1]);
    // An explicit hide keeps the list from appearing along with its parent the next time the frame
    // is shown.
    List1->hide();
    setTabOrder(Command18, List1);
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
}

void Frm考评体系名称设置::hidePostList()
{
    if (List1)
        List1->hide();
}

void Frm考评体系名称设置::列出部门岗位()
{
    // The old posts go before anything can return or fail, so an empty department or a failed
    // query leaves an empty list, not another department's posts.
    hidePostList();
    if (List1)
        List1->clear();
    if (Text2->text().isEmpty())
        return;
    ensurePostList();
    // Both index 0 and no selection (-1) give an empty category code.
    const QString category = Combo1->currentIndex() > 0 ? CodeOf(Combo1->currentText()) : QString();
    // A department text without its code part lists nothing.
    const QString dept = Text2->text().contains(QLatin1Char(' ')) ? CodeOf(Text2->text()) : QString();
    try {
        List1->addItems(DepartmentPostEntries(db::main(), dept, tickedCategoryCodes(), category));
    } catch (const db::Error &e) {
        InfoBox(e.description());
    }
}

QStringList Frm考评体系名称设置::确定员工类别选择(const QStringList &codes) { return StaffCategoryNames(db::main(), codes); }

QString Frm考评体系名称设置::添加新的考评对象(int index) const { return CodeOf(m_refreshDepts.value(index)); }

bool Frm考评体系名称设置::新对象(const QString &postCode) const
{
    for (int r = 1; r < MSFlexGrid2->Rows(); ++r)
        if (MSFlexGrid2->TextMatrix(r, 2) == postCode)
            return false;
    return true;
}

// Compares the whole text of column 4, not just its code, with the departments Command18_Click has
// gathered so far.
bool Frm考评体系名称设置::新部门(int row) const { return !m_refreshDepts.contains(MSFlexGrid2->TextMatrix(row, 4)); }

bool Frm考评体系名称设置::核对不重复(int row) const
{
    const QString code = MSFlexGrid2->TextMatrix(row, 2);
    for (int r = 1; r < MSFlexGrid2->Rows(); ++r)
        if (r != row && MSFlexGrid2->TextMatrix(r, 2) == code)
            return false;
    return true;
}

void Frm考评体系名称设置::Check1_Click()
{
    {
        // Without the blocker every changed tick would run List2_ItemChanged, with its own store
        // and query; the single call below does the work once.
        const QSignalBlocker b(List2);
        for (int i = 0; i < List2->count(); ++i)
            List2->item(i)->setCheckState(Check1->isChecked() ? Qt::Checked : Qt::Unchecked);
    }
    List2_ItemChanged();
}

void Frm考评体系名称设置::Combo1_Click() { 列出部门岗位(); }

void Frm考评体系名称设置::List2_ItemChanged()
{
    // A new scheme has no id to store the ticks under; they are read from the list when needed.
    if (!schemeId())
        return;
    try {
        StoreStaffCategories(db::main(), schemeId(), tickedCategoryCodes());
    } catch (const db::Error &e) {
        InfoBox(e.description());
        return;
    }
    列出部门岗位();
}

void Frm考评体系名称设置::Command11_Click()
{
    ensurePostList();
    QWidget *frame = Frame1[1];
    // The list is a child of the frame, so button and grid positions are both converted to frame
    // coordinates.
    const QPoint button = Command11->mapTo(frame, QPoint(0, 0));
    const QPoint grid = MSFlexGrid2->mapTo(frame, QPoint(0, 0));
    // Eight rows high but at least 120: 20-pixel rows give 160, while an empty list, whose size
    // hint is -1, gives 120.
    const int height = qMax(List1->sizeHintForRow(0) * 8, 120);
    List1->resize(MSFlexGrid2->width(), height);
    const int below = button.y() + Command11->height();
    // Opens downwards if it fits, otherwise above the button. With the button at y 300 and 20
    // high, a 160-high list would end at 480; in a 400-high frame it goes to 140 instead.
    List1->move(grid.x(), below + height <= frame->height() ? below : button.y() - height);
    List1->setVisible(!List1->isVisible());
    List1->raise();
}

void Frm考评体系名称设置::List1_Click()
{
    QListWidgetItem *item = List1 ? List1->currentItem() : nullptr;
    if (!item)
        return;
    const QString line = item->text();
    const QString code = CodeOf(line);
    // The check covers the current row too, so picking the post it already holds only shows the
    // message.
    for (int r = 1; r < MSFlexGrid2->Rows(); ++r)
        if (MSFlexGrid2->TextMatrix(r, 2) == code) {
            PlainBox(line + QStringLiteral("已经存在"));
            return;
        }
    const int row = MSFlexGrid2->Row();
    MSFlexGrid2->setTextMatrix(row, 1, Text2->text());
    MSFlexGrid2->setTextMatrix(row, 2, code);
    MSFlexGrid2->setTextMatrix(row, 3, NameOf(line));
    // A fresh blank row follows each pick, so several posts can be added in a row and the last row
    // stays the blank one that Command8_Click and Command9_Click remove.
    if (postAdding()) {
        MSFlexGrid2->setRows(MSFlexGrid2->Rows() + 1);
        MSFlexGrid2->setRow(MSFlexGrid2->Rows() - 1);
        MSFlexGrid2->setTextMatrix(MSFlexGrid2->Row(), 0, QString::number(MSFlexGrid2->Row()));
        MSFlexGrid2->setCol(2);
        PlaceCellButton(MSFlexGrid2, Command11);
    }
    hidePostList();
}

void Frm考评体系名称设置::MSFlexGrid2_Click()
{
    const int row = MSFlexGrid2->Row();
    const bool last = row == MSFlexGrid2->Rows() - 1;
    // Clicking the blank row goes on adding. Clicking another row ends adding and drops the blank
    // row; as that row is last, the clicked row's index stays valid.
    if (!(last && postAdding())) {
        if (!last && postAdding()) {
            Command8->setText(AddEvalueeCaption);
            MSFlexGrid2->RemoveItem(MSFlexGrid2->Rows() - 1);
        }
        Command10->setEnabled(true);
        Text2->setText(MSFlexGrid2->TextMatrix(row, 4));
    }
    MSFlexGrid2->setRow(row);
    placePostPicker();
    Command9->setEnabled(true);
    HighlightRow(MSFlexGrid2, row);
}

void Frm考评体系名称设置::Command8_Click()
{
    Command10->setEnabled(false);
    if (postAdding()) {
        // With only the heading and the blank row left, cancelling is refused, so the grid keeps a
        // row to fill.
        if (MSFlexGrid2->Rows() <= 2)
            return;
        MSFlexGrid2->RemoveItem(MSFlexGrid2->Rows() - 1);
        Command11->hide();
        Command8->setText(AddEvalueeCaption);
        Command9->setEnabled(false);
        return;
    }
    Command8->setText(CancelAddEvalueeCaption);
    MSFlexGrid2->setRows(MSFlexGrid2->Rows() + 1);
    MSFlexGrid2->setRow(MSFlexGrid2->Rows() - 1);
    MSFlexGrid2->setTextMatrix(MSFlexGrid2->Row(), 0, QString::number(MSFlexGrid2->Row()));
    placePostPicker();
    Command9->setEnabled(true);
}

void Frm考评体系名称设置::Command9_Click()
{
    // The trailing blank row goes before the rows are collected; adding mode is over even if the
    // save then fails.
    if (postAdding()) {
        Command8->setText(AddEvalueeCaption);
        MSFlexGrid2->RemoveItem(MSFlexGrid2->Rows() - 1);
    }
    Command11->hide();
    hidePostList();
    QList<EvalueeEdit> rows;
    for (int r = 1; r < MSFlexGrid2->Rows(); ++r) {
        const QString code = MSFlexGrid2->TextMatrix(r, 2);
        if (code.isEmpty())
            continue;
        rows.append({RowId(MSFlexGrid2, r), code, postNameOf(MSFlexGrid2->TextMatrix(r, 3))});
    }
    try {
        SavePostEvaluees(db::main(), schemeId(), rows, tickedCategoryCodes());
        岗位考评列表();
    } catch (const db::Error &e) {
        InfoBox(e.description());
    }
}

void Frm考评体系名称设置::Command10_Click()
{
    const int row = MSFlexGrid2->Row();
    if (row < 1 || row >= MSFlexGrid2->Rows())
        return;
    if (!AskYesNo(QStringLiteral("确认要删除考评对象 ") + MSFlexGrid2->TextMatrix(row, 3) + QStringLiteral(" 岗位?"), 0))
        return;
    Command10->setEnabled(false);
    try {
        // A row with id 0 has no stored evaluee to delete and leaves the grid only.
        if (const qint64 id = RowId(MSFlexGrid2, row))
            DeleteEvaluee(db::main(), id);
    } catch (const db::Error &e) {
        InfoBox(e.description());
        return;
    }
    // The last evaluee's row is blanked, not removed, and becomes the blank row of adding mode,
    // hence the caption.
    if (MSFlexGrid2->Rows() <= 2) {
        ResetToBlankRow(MSFlexGrid2, 2);
        Command8->setText(CancelAddEvalueeCaption);
        PlaceCellButton(MSFlexGrid2, Command11);
        return;
    }
    MSFlexGrid2->RemoveItem(row);
    RenumberRows(MSFlexGrid2);
}

void Frm考评体系名称设置::Command18_Click()
{
    const QStringList codes = tickedCategoryCodes();
    if (codes.isEmpty()) {
        PlainBox(QStringLiteral("请选择员工类别"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_refreshDepts.clear();
    QList<qint64> noHolder;
    for (int r = 1; r < MSFlexGrid2->Rows(); ++r) {
        // Each department is gathered once: rows "01 甲", "01 甲" and "02 乙" end up as the codes 01
        // and 02.
        if (!MSFlexGrid2->TextMatrix(r, 4).isEmpty() && 新部门(r))
            m_refreshDepts << MSFlexGrid2->TextMatrix(r, 4);
        if (MSFlexGrid2->TextMatrix(r, 3).endsWith(QStringLiteral("[无]")))
            if (const qint64 id = RowId(MSFlexGrid2, r))
                noHolder << id;
    }
    QStringList depts;
    for (int i = 0; i < m_refreshDepts.size(); ++i)
        depts << 添加新的考评对象(i);
    const QString category = Combo1->currentIndex() > 0 ? CodeOf(Combo1->currentText()) : QString();
    try {
        ResyncPostEvaluees(db::main(), schemeId(), codes, depts, noHolder, category);
        岗位考评列表();
        if (MSFlexGrid2->Rows() > 1) {
            MSFlexGrid2->setCol(3);
            // The button is placed again for the reloaded grid, but its visibility is put back as
            // it was.
            const bool shown = Command11->isVisible();
            PlaceCellButton(MSFlexGrid2, Command11);
            Command11->setVisible(shown);
        }
    } catch (const Refused &r) {
        PlainBox(r.message());
    } catch (const db::Error &e) {
        InfoBox(e.description());
    }
    hidePostList();
    // Qt stacks override cursors, so each set needs one restore. Both handlers fall through to
    // here; a return added after the cursor is set would leave the wait cursor on.
    QApplication::restoreOverrideCursor();
}

} // namespace evaluation::gui

// The evaluee areas panel, the evaluee department list and applying an
// item's areas to the scheme's other items.
#include "scorer_window.h"

#include "scorer_ui_common.h"

#include "platform/flexgrid.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace evaluation::scorers::gui {

namespace {

// The mark kept on a grid row says who holds its department: free means no area, red the area
// being edited or added, grey an area that is not being edited. The values also index Image1, so
// their order must match the pictures there.
enum AreaMark { MarkFree = 0, MarkRed = 1, MarkGrey = 2 };

// The button's caption is the only record that an addition is under way. Each setText on Command19
// therefore switches the mode, and the caption tested here must stay the same as the one
// Command19_Click sets.
bool addingArea(const QPushButton *b) { return b->text() == QStringLiteral("取消新增"); }

} // namespace

void frm考评数据输入部门设置::buildAreasPanel()
{
    Picture9 = new QWidget(Panels);
    Panels->addWidget(Picture9);
    Picture9->hide();
    auto *l = new QVBoxLayout(Picture9);
    l->addWidget(new QLabel(QStringLiteral("考评对象区域设置"), Picture9));
    auto *note = new QLabel(QStringLiteral("考评对象区域是指因业务或行政隶属关系，而设置的由不同的部门或岗位对不同隶属关系的考评对象进行划分的对象组成。"
                                           "所以只有要对这个考评项目设置区域考评的话，才需要设置。\n"
                                           "注意：一旦设置区域，所有对象均应该在某个区域内，并且一个对象不能同时出现在几个区域内。"),
                            Picture9);
    note->setWordWrap(true);
    l->addWidget(note);
    auto *choose = new QHBoxLayout;
    choose->addWidget(new QLabel(QStringLiteral("区域"), Picture9));
    Combo6 = new QComboBox(Picture9);
    Combo6->setMinimumWidth(220);
    choose->addWidget(Combo6);
    choose->addStretch();
    l->addLayout(choose);
    MSFlexGrid6 = new platform::FlexGrid(Picture9);
    MSFlexGrid6->setCols(3);
    MSFlexGrid6->setFixedCols(0);
    MSFlexGrid6->setFormatString(QStringLiteral("^选  |^对象所属部门                          |"));
    MSFlexGrid6->setRows(1);
    // Column 2 has no width but is not spare: it holds the label of the area a row belongs to, and
    // the handlers find an area's rows by comparing that text.
    MSFlexGrid6->setColWidth(2, 0);
    l->addWidget(MSFlexGrid6, 1);
    Command19 = new QPushButton(QStringLiteral("新增"), Picture9);
    Command20 = new QPushButton(QStringLiteral("保存"), Picture9);
    Command21 = new QPushButton(QStringLiteral("删除"), Picture9);
    Command20->setEnabled(false);
    Command21->setEnabled(false);
    l->addLayout(ButtonRow({Command19, Command20, Command21}));

    // Index -1 means no area is chosen, so a cleared list does not run the handler.
    connect(Combo6, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (i >= 0)
            Combo6_Click();
    });
    connect(MSFlexGrid6, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid6_Click(); });
    connect(Command19, &QPushButton::clicked, this, [this] { Command19_Click(); });
    connect(Command20, &QPushButton::clicked, this, [this] { Command20_Click(); });
    connect(Command21, &QPushButton::clicked, this, [this] { Command21_Click(); });
}

// Rebuilds the department rows with every mark free, so a call drops the area marks and ticks of
// all three grids. 获取区域组设置 finds its rows by the text in column 1 and so needs these rows to be in
// place first.
void frm考评数据输入部门设置::获取对象部门()
{
    const QStringList depts = EvalueeDepartments(db::main(), schemeId(), schemeType());
    for (platform::FlexGrid *g : {MSFlexGrid2, MSFlexGrid4, MSFlexGrid6}) {
        // Every department free: its mark as row data, the free picture in
        // column 0 (centred by the column's alignment).
        platform::FlexGridRows rows(g->Cols());
        rows.reserve(int(depts.size()));
        for (const QString &d : depts) {
            rows.addRow(int(MarkFree));
            rows.setText(1, d);
        }
        rows.setColumnPicture(0, Image1[MarkFree]);
        g->setRedraw(false);
        g->Fill(rows);
        WidenToText(g, {1});
        g->setRedraw(true);
    }
    List3->clear();
    List3->addItems(depts);
}

// Reloads the areas from the database and marks their departments grey, discarding unsaved ticks
// and ending an addition. AreaObjects, AreaNumbers and the items of the three boxes are filled in
// the same loop, so one index means the same area in all of them.
void frm考评数据输入部门设置::获取区域组设置()
{
    AreaObjects.clear();
    AreaNumbers.clear();
    MSFlexGrid6->setRedraw(false);
    for (int r = 1; r < MSFlexGrid6->Rows(); ++r) {
        setRowMark(MSFlexGrid6, r, MarkFree);
        MSFlexGrid6->setTextMatrix(r, 2, QString());
    }
    const QList<Area> areas = ReadAreas(db::main(), itemId());
    {
        // Qt selects the first item added to an empty box and signals it. Unblocked, that would
        // run Combo6_Click while the marks are only half built.
        const QSignalBlocker b6(Combo6), b7(Combo7), b8(Combo8);
        for (QComboBox *c : {Combo6, Combo7, Combo8})
            c->clear();
        for (const Area &a : areas) {
            const QString label = AreaLabel(itemName(), a.number);
            for (QComboBox *c : {Combo6, Combo7, Combo8})
                c->addItem(label, a.id);
            AreaObjects.append(a.objects);
            AreaNumbers.append(a.number);
            // The stored list is matched entry by entry on the whole text: "01 A|02 B" marks the
            // rows reading "01 A" and "02 B". An entry that is no longer among the evaluee
            // departments matches no row and is passed over.
            for (const QString &part : a.objects.split(QLatin1Char('|'))) {
                for (int r = 1; r < MSFlexGrid6->Rows(); ++r)
                    if (MSFlexGrid6->TextMatrix(r, 1) == part) {
                        setRowMark(MSFlexGrid6, r, MarkGrey);
                        MSFlexGrid6->setTextMatrix(r, 2, label);
                        break;
                    }
            }
        }
        // Undoes the selection Qt made on the first addItem, so that no area is chosen, which
        // agrees with the save and delete buttons being disabled below.
        for (QComboBox *c : {Combo6, Combo7, Combo8})
            c->setCurrentIndex(-1);
    }
    MSFlexGrid6->setRedraw(true);
    Command19->setText(QStringLiteral("新增"));
    Command20->setEnabled(false);
    Command21->setEnabled(false);
}

void frm考评数据输入部门设置::Command18_Click()
{
    Attempt([&] { 获取区域组设置(); });
    bringForward(Picture9);
}

// Makes the chosen area the one being edited: its rows turn red, the rows of other areas grey, and
// free rows stay free. Save later collects the red rows, so exactly one area may be red at a time.
void frm考评数据输入部门设置::Combo6_Click()
{
    if (Combo6->currentIndex() < 0)
        return;
    // Choosing an area ends an addition that is under way: its ticks go.
    if (addingArea(Command19)) {
        取消新增区域选择();
        Command19->setText(QStringLiteral("新增"));
    }
    const QString label = Combo6->currentText();
    MSFlexGrid6->setRedraw(false);
    for (int r = 1; r < MSFlexGrid6->Rows(); ++r) {
        if (MSFlexGrid6->TextMatrix(r, 2) == label)
            setRowMark(MSFlexGrid6, r, MarkRed);
        else if (RowMark(MSFlexGrid6, r) != MarkFree)
            setRowMark(MSFlexGrid6, r, MarkGrey);
    }
    MSFlexGrid6->setRedraw(true);
    Command20->setEnabled(true);
    Command21->setEnabled(true);
}

// Toggles the current row for the area being added or, failing that, the chosen one; with neither,
// a click does nothing. Grey rows fall through both branches, which keeps a department from being
// taken into a second area.
void frm考评数据输入部门设置::MSFlexGrid6_Click()
{
    const int row = MSFlexGrid6->Row();
    if (MSFlexGrid6->Rows() <= 1 || row < 1)
        return;
    QString label;
    if (addingArea(Command19))
        label = NewAreaLabel;
    else if (Combo6->currentIndex() >= 0)
        label = Combo6->currentText();
    else
        return;
    const int mark = RowMark(MSFlexGrid6, row);
    if (mark == MarkRed && MSFlexGrid6->TextMatrix(row, 2) == label) {
        setRowMark(MSFlexGrid6, row, MarkFree);
        MSFlexGrid6->setTextMatrix(row, 2, QString());
    } else if (mark == MarkFree) {
        setRowMark(MSFlexGrid6, row, MarkRed);
        MSFlexGrid6->setTextMatrix(row, 2, label);
    }
}

// Returns true when at least one department is in no area, and on the way prepares an addition:
// red rows turn grey, so that ticks made afterwards belong to the new area alone, and the
// provisional number and label are set.
bool frm考评数据输入部门设置::区域未覆盖()
{
    bool free = false;
    for (int r = 1; r < MSFlexGrid6->Rows(); ++r) {
        if (RowMark(MSFlexGrid6, r) == MarkFree)
            free = true;
        else
            setRowMark(MSFlexGrid6, r, MarkGrey);
    }
    // Gaps are not refilled: areas 1, 2 and 5 give 6, and with no areas the first number is 1.
    // InsertArea decides the final number when saving.
    int largest = 0;
    for (int n : AreaNumbers)
        largest = qMax(largest, n);
    NewAreaNumber = largest + 1;
    NewAreaLabel = AreaLabel(itemName(), NewAreaNumber);
    return free;
}

// Frees only the red rows that carry the provisional label, so departments of existing areas keep
// their marks. It must run while NewAreaLabel still holds the text the ticks were given.
void frm考评数据输入部门设置::取消新增区域选择()
{
    for (int r = 1; r < MSFlexGrid6->Rows(); ++r)
        if (MSFlexGrid6->TextMatrix(r, 2) == NewAreaLabel && RowMark(MSFlexGrid6, r) == MarkRed) {
            setRowMark(MSFlexGrid6, r, MarkFree);
            MSFlexGrid6->setTextMatrix(r, 2, QString());
        }
}

// Starts an addition, or cancels the one under way. It does not start when every department
// already has an area, since nothing would be left to tick.
void frm考评数据输入部门设置::Command19_Click()
{
    if (addingArea(Command19)) {
        取消新增区域选择();
        Command19->setText(QStringLiteral("新增"));
        Command20->setEnabled(false);
        return;
    }
    if (!区域未覆盖())
        return;
    {
        // Blocked because only the box is to change here. With no index selected, choosing any
        // area afterwards counts as a change and reaches Combo6_Click, which ends the addition.
        const QSignalBlocker b(Combo6);
        Combo6->setCurrentIndex(-1);
    }
    Command19->setText(QStringLiteral("取消新增"));
    Command21->setEnabled(false);
    Command20->setEnabled(true);
}

// The red rows become the area's whole new list, joined by "|", and replace what was stored
// instead of adding to it. An empty list is turned away, so an area goes only through delete.
void frm考评数据输入部门设置::Command20_Click()
{
    QStringList ticked;
    for (int r = 1; r < MSFlexGrid6->Rows(); ++r)
        if (RowMark(MSFlexGrid6, r) == MarkRed)
            ticked.append(MSFlexGrid6->TextMatrix(r, 1));
    if (ticked.isEmpty()) {
        PlainBox(QStringLiteral("没有选择任何的对象部门，不能保存\r\n(如果是要取消这个区域，请用删除方法"));
        return;
    }
    const QString objects = ticked.join(QLatin1Char('|'));
    Attempt([&] {
        if (addingArea(Command19))
            新区域保存(objects);
        else if (Combo6->currentIndex() >= 0)
            区域保存(objects);
    });
}

void frm考评数据输入部门设置::新区域保存(const QString &objects)
{
    const Area a = InsertArea(db::main(), itemId(), objects);
    const QString label = AreaLabel(itemName(), a.number);
    // The number is assigned at insertion and may differ from the provisional one. If the ticks
    // were labelled 3 but another user has since added area 3, the insert returns 4 and the rows
    // are relabelled to match the new box item.
    for (int r = 1; r < MSFlexGrid6->Rows(); ++r)
        if (MSFlexGrid6->TextMatrix(r, 2) == NewAreaLabel)
            MSFlexGrid6->setTextMatrix(r, 2, label);
    NewAreaLabel = label;
    {
        // Adding to an empty list must not choose the new area in the group panels.
        const QSignalBlocker b6(Combo6), b7(Combo7), b8(Combo8);
        for (QComboBox *c : {Combo6, Combo7, Combo8}) {
            const int chosen = c->currentIndex();
            c->addItem(label, a.id);
            c->setCurrentIndex(chosen);
        }
    }
    AreaObjects.append(objects);
    AreaNumbers.append(a.number);
    // The caption has to change before the new area is selected. Otherwise Combo6_Click would
    // still see an addition and, as NewAreaLabel now equals the saved label, free the rows just
    // stored.
    Command19->setText(QStringLiteral("新增"));
    Combo6->setCurrentIndex(Combo6->count() - 1);
}

// UpdateArea throws when the area is gone, so the copy in AreaObjects changes only after the
// database has accepted the list.
void frm考评数据输入部门设置::区域保存(const QString &objects)
{
    const int i = Combo6->currentIndex();
    UpdateArea(db::main(), Combo6->currentData().toLongLong(), objects);
    if (i >= 0 && i < AreaObjects.size())
        AreaObjects[i] = objects;
}

void frm考评数据输入部门设置::Command21_Click()
{
    if (Combo6->currentIndex() < 0)
        return;
    if (!AskYesNo(QStringLiteral("确认要删除 ") + Combo6->currentText() + QStringLiteral(" 吗？")))
        return;
    // A refusal (deleted elsewhere) still reloads the areas.
    Attempt([&] { DeleteArea(db::main(), Combo6->currentData().toLongLong()); });
    // Run as a separate attempt, so it does not depend on the deletion's outcome. The reload also
    // clears the selection in all three area boxes.
    Attempt([&] { 获取区域组设置(); });
}

// Only the item and scheme keys are passed, so what gets copied is the areas as stored; ticks not
// yet saved are left out. This item's own areas do not change, hence no reload.
void frm考评数据输入部门设置::Command22_Click()
{
    if (!AskYesNo(QStringLiteral("确认要把本项目的区域设置应用到本考评体系的全部项目吗？")))
        return;
    if (!Attempt([&] { ApplyAreasToAllItems(db::main(), itemId(), schemeId()); }))
        return;
    PlainBox(QStringLiteral("应用完成"));
}

} // namespace evaluation::scorers::gui

// The upper and lower group panels: scorer rows with their object ranges,
// areas and weights, and the group's weight composition.
#include "scorer_window.h"

#include "scorer_ui_common.h"

#include "common/session.h"
#include "platform/flexgrid.h"
#include "platform/vb.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <bit>

namespace evaluation::scorers::gui {

namespace {

// Scorer grid columns.
enum RangeColumn { RcNo = 0, RcDept, RcPost, RcRange, RcWeight, RcObjects, RcAreaId, RcId, RangeColumns };

// The add button's caption is itself the record of the add mode. rangeAddClick writes this text on
// the way in; a second click, a click on a grid row and a completed save put 新增 back. The literal
// here and the one in rangeAddClick must stay the same.
bool adding(const RangePanel &p) { return p.add->text() == QStringLiteral("取消新增"); }

} // namespace

// Creates one panel's widgets, stores them in p and connects them to the handlers that both panels
// share. p.composition must already point at an array of four boxes, because the boxes are written
// into it here. The connections hold p by reference, so p has to live as long as the window's
// widgets do.
void frm考评数据输入部门设置::buildRangePanel(RangePanel &p, const QString &caption)
{
    // The panel is told apart by its address, so a copy of Upper passed in would be built as the
    // lower one.
    const bool upper = &p == &Upper;
    p.picture = new QWidget(Panels);
    Panels->addWidget(p.picture);
    p.picture->hide();
    auto *l = new QGridLayout(p.picture);
    l->addWidget(new QLabel(caption, p.picture), 0, 0, 1, 6);

    p.grid = new platform::FlexGrid(p.picture);
    p.grid->setCols(RangeColumns);
    p.grid->setFixedCols(0);
    p.grid->setFormatString(QStringLiteral("^序  |^部门名称              |^岗位名称                  |^对象选择    |^权重    |||"));
    p.grid->setRows(1);
    // The columns from RcObjects on carry the department list, the area id and the row id for the
    // handlers. Zero width hides them, while TextMatrix still reads them.
    for (int c = RcObjects; c < RangeColumns; ++c)
        p.grid->setColWidth(c, 0);
    for (int c = 0; c < RangeColumns; ++c)
        p.grid->setColAlignment(c, platform::FlexGrid::flexAlignCenterCenter);
    p.grid->setSelectionModeFlex(platform::FlexGrid::flexSelectionByRow);
    l->addWidget(p.grid, 1, 0, 1, 6);

    l->addWidget(new QLabel(QStringLiteral("区域选择"), p.picture), 2, 0);
    p.areas = new QComboBox(p.picture);
    l->addWidget(p.areas, 2, 1, 1, 2);
    p.areaGrid = new platform::FlexGrid(p.picture);
    p.areaGrid->setCols(3);
    p.areaGrid->setFixedCols(0);
    p.areaGrid->setFormatString(QStringLiteral("^选  |^对象所属部门                    |"));
    p.areaGrid->setRows(1);
    // The hidden third column keeps the code of the department for which a row was ticked; see
    // MSFlexGrid4_Click.
    p.areaGrid->setColWidth(2, 0);
    p.areaGrid->setColAlignment(0, platform::FlexGrid::flexAlignCenterCenter);
    l->addWidget(p.areaGrid, 3, 0, 5, 3);

    p.dept = new QLineEdit(p.picture);
    p.dept->setReadOnly(true);
    p.deptButton = new QPushButton(QStringLiteral("…"), p.picture);
    p.deptButton->setFixedWidth(28);
    p.posts = new QComboBox(p.picture);
    p.range = new QLineEdit(p.picture);
    p.range->setReadOnly(true);
    p.rangeButton = new QPushButton(QStringLiteral("…"), p.picture);
    p.rangeButton->setFixedWidth(28);
    p.weight = new QLineEdit(QStringLiteral("100"), p.picture);
    l->addWidget(new QLabel(QStringLiteral("打分部门"), p.picture), 3, 3);
    l->addWidget(p.dept, 3, 4);
    l->addWidget(p.deptButton, 3, 5);
    l->addWidget(new QLabel(QStringLiteral("打分岗位"), p.picture), 4, 3);
    l->addWidget(p.posts, 4, 4, 1, 2);
    l->addWidget(new QLabel(QStringLiteral("对象选择"), p.picture), 5, 3);
    l->addWidget(p.range, 5, 4);
    l->addWidget(p.rangeButton, 5, 5);
    l->addWidget(new QLabel(QStringLiteral("权重"), p.picture), 6, 3);
    l->addWidget(p.weight, 6, 4);

    auto *comp = new QHBoxLayout;
    const QStringList labels = {QStringLiteral("全部"), QStringLiteral("本部门"), QStringLiteral("区域"), QStringLiteral("权重合计")};
    for (int i = 0; i < 4; ++i) {
        // Boxes 0 to 2 are the parts for the whole group, the own department and the area; box 3
        // is their total.
        p.composition[i] = new QLineEdit(QStringLiteral("0"), p.picture);
        p.composition[i]->setAlignment(Qt::AlignRight);
        comp->addWidget(new QLabel(labels[i], p.picture));
        comp->addWidget(p.composition[i]);
    }
    p.composition[3]->setReadOnly(true);
    l->addLayout(comp, 8, 0, 1, 6);

    p.add = new QPushButton(QStringLiteral("新增"), p.picture);
    p.ok = new QPushButton(QStringLiteral("确定"), p.picture);
    p.del = new QPushButton(QStringLiteral("删除"), p.picture);
    p.ok->setEnabled(false);
    p.del->setEnabled(false);
    l->addLayout(ButtonRow({p.add, p.ok, p.del}), 9, 0, 1, 6);
    l->setRowStretch(1, 3);
    l->setRowStretch(7, 1);

    // The range list belongs to no layout, so it floats over the other widgets and gets its place
    // when its button is clicked.
    p.rangeList = new QListWidget(p.picture);
    p.rangeList->addItems(RangeNames);
    p.rangeList->hide();

    connect(p.grid, &platform::FlexGrid::Click, this, [this, &p](int, int) { rangeGridClick(p); });
    connect(p.areas, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, &p](int) { areaComboClick(p); });
    // Any change of the department's text refills the posts, whether it comes from a picker, a row
    // click or a clear. A post must therefore be chosen after the department is set, or the choice
    // is lost.
    connect(p.dept, &QLineEdit::textChanged, this, [this, &p] { fillPosts(p.dept, p.posts); });
    connect(p.deptButton, &QPushButton::clicked, this, [this, &p] { pickerClick(p.group); });
    connect(p.rangeButton, &QPushButton::clicked, this, [this, &p] {
        const QRect box = p.range->geometry();
        // The place is worked out at each click, since the layout moves the box with the window.
        // With the box's bottom at 200 and rows 18 high, the list starts at 201 and is 3 * 18 + 6
        // = 60 high.
        p.rangeList->setGeometry(box.left(), box.bottom() + 1, box.width(), 3 * p.rangeList->sizeHintForRow(0) + 6);
        toggleFloating(p.rangeList);
    });
    connect(p.rangeList, &QListWidget::itemClicked, this, [this, &p](QListWidgetItem *) { rangeListClick(p); });
    // The total in box 3 is left out, because recomputeSum writes it.
    for (int i = 0; i < 3; ++i)
        connect(p.composition[i], &QLineEdit::textChanged, this, [this, &p] { recomputeSum(p); });
    connect(p.add, &QPushButton::clicked, this, [this, &p] { rangeAddClick(p); });
    connect(p.ok, &QPushButton::clicked, this, [this, &p] { rangeOkClick(p); });
    connect(p.del, &QPushButton::clicked, this, [this, &p] { rangeDelClick(p); });

    // The window's own member names point at the same widgets, so its other methods can reach them
    // without going through p.
    if (upper) {
        Picture3 = p.picture;
        MS1 = p.grid;
        MSFlexGrid2 = p.areaGrid;
        Combo8 = p.areas;
        Text4 = p.dept;
        Command6 = p.deptButton;
        Combo1 = p.posts;
        Text5 = p.range;
        Command5 = p.rangeButton;
        List1 = p.rangeList;
        Text6 = p.weight;
        Cmd_Add = p.add;
        Cmd_Ok = p.ok;
        Cmd_Del = p.del;
    } else {
        Picture5 = p.picture;
        MSFlexGrid5 = p.grid;
        MSFlexGrid4 = p.areaGrid;
        Combo7 = p.areas;
        Text10 = p.dept;
        Command11 = p.deptButton;
        Combo5 = p.posts;
        Text11 = p.range;
        Command12 = p.rangeButton;
        List2 = p.rangeList;
        Text9 = p.weight;
        Command13 = p.add;
        Command14 = p.ok;
        Command15 = p.del;
        // Only the lower panel's area grid takes ticks by click; in the upper one the marks follow
        // the area combo.
        connect(MSFlexGrid4, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid4_Click(); });
        // The filter turns Return in the lower group's first part into Text12_Enter.
        Text12[0]->installEventFilter(this);
    }
}

// ---- Refreshing -------------------------------------------------------------------------

void frm考评数据输入部门设置::fillRangeGrid(RangePanel &p)
{
    // The rows go straight from the reader into the grid's texts; the grid
    // changes only once the whole list is read.
    const db::Statement st = ScorerRowsStatement(itemId(), p.group);
    platform::FlexGridRows rows(RangeColumns);
    char16_t digits[24];
    int n = 0;
    QVariant lastWeight;
    QString lastWeightText;
    db::main().read(st.sql, st.params, [&](const db::Cursor &c) {
        rows.addRow();
        rows.setText(RcNo, common::WholeNumberText(++n, digits));
        AppendCursorText(rows, RcDept, c, ScDeptCode);
        rows.appendText(RcDept, u" ");
        AppendCursorText(rows, RcDept, c, ScDeptName);
        AppendCursorText(rows, RcPost, c, ScPostCode);
        rows.appendText(RcPost, u" ");
        AppendCursorText(rows, RcPost, c, ScPostName);
        // The range's name after its letter, as ShownRange gives it.
        c.useText(ScRange, [&](const QString &stored) { rows.setText(RcRange, NameOf(QStringView(stored))); });
        // Weights repeat down the list: a weight equal to the row before's
        // (same type, same value to the bit) takes its text again.
        const QVariant weight = c.value(ScWeight);
        // For weights 20, 20, 30 the second row reuses the text and the third makes a new one. The
        // test n > 1 keeps the first row from matching the still empty lastWeight, and comparing
        // bits keeps 0.0 and -0.0 apart, which == would take as equal.
        const bool again = n > 1 && weight.typeId() == lastWeight.typeId() && weight.isNull() == lastWeight.isNull()
                           && (weight.typeId() == QMetaType::Double
                                   ? std::bit_cast<quint64>(weight.toDouble()) == std::bit_cast<quint64>(lastWeight.toDouble())
                                   : weight == lastWeight);
        if (!again) {
            lastWeightText = NumberText(weight);
            lastWeight = weight;
        }
        rows.setText(RcWeight, lastWeightText);
        SetCursorText(rows, RcObjects, c, ScObjects);
        // Id 0 leaves the cell empty, and rangeGridClick then looks the area up by its department
        // list instead.
        if (const qint64 area = c.toLong(ScAreaId))
            rows.setText(RcAreaId, common::WholeNumberText(area, digits));
        rows.setText(RcId, common::WholeNumberText(c.toLong(ScId), digits));
    });
    // Drawing stays off until the columns are widened too, so the grid is not painted half done.
    p.grid->setRedraw(false);
    p.grid->Fill(std::move(rows));
    WidenToText(p.grid, {RcDept, RcPost, RcRange});
    p.grid->setRedraw(true);
}

namespace {

// Puts a panel back to its resting state for the current item: empty entry fields, weight 100, the
// stored composition and no ticks. The list of rows is left to fillRangeGrid, which both callers
// run afterwards.
void refreshRangePanel(frm考评数据输入部门设置 *w, RangePanel &p, bool lower)
{
    p.dept->clear();
    p.posts->setCurrentIndex(-1);
    p.range->clear();
    p.weight->setText(QStringLiteral("100"));
    // The lower group's first part starts from 0, so that is what it shows when no composition is
    // stored.
    if (lower)
        p.composition[0]->setText(QStringLiteral("0"));
    // Each setText that changes a box also runs recomputeSum, so the total follows without being
    // written here.
    if (const auto parts = ReadComposition(db::main(), w->itemId(), p.group))
        for (int i = 0; i < 3; ++i)
            p.composition[i]->setText(parts->at(i));
    p.areaGrid->setRedraw(false);
    // Row 0 is the heading. The tick and the code in column 2 belong together, so both are
    // cleared.
    for (int r = 1; r < p.areaGrid->Rows(); ++r) {
        w->setRowMark(p.areaGrid, r, 0);
        p.areaGrid->setTextMatrix(r, 2, QString());
    }
    p.areaGrid->setRedraw(true);
}

} // namespace

void frm考评数据输入部门设置::上评组列表填充() { fillRangeGrid(Upper); }

// A database failure while the list is read is shown here and goes no further, so Command4_Click
// still brings the panel forward. A failure in refreshRangePanel does reach the caller.
void frm考评数据输入部门设置::上评组信息刷新()
{
    refreshRangePanel(this, Upper, false);
    try {
        上评组列表填充();
    } catch (const db::Error &e) {
        ErrorBox(e.description());
    }
}

// Database errors are left to the caller; Command4_Click shows them and then does not open the
// panel.
void frm考评数据输入部门设置::下评组信息刷新()
{
    refreshRangePanel(this, Lower, true);
    fillRangeGrid(Lower);
}

// ---- Weights of the grid rows ------------------------------------------------------------

QString frm考评数据输入部门设置::区域对象(const platform::FlexGrid *areaGrid) const
{
    // Collects the department texts of the rows with mark 1 and joins them with "|", the same form
    // that 区域部门标记 splits. Other marks are passed over, and no ticks at all give an empty string.
    QStringList ticked;
    for (int r = 1; r < areaGrid->Rows(); ++r)
        if (RowMark(areaGrid, r) == 1)
            ticked.append(areaGrid->TextMatrix(r, 1));
    return ticked.join(QLatin1Char('|'));
}

// Adds up what the grid already gives to one department within its own range, or to one area.
// Callers take the result from 100 to propose the rest, or check it against 100 before a save.
double frm考评数据输入部门设置::部门区域权重(const QString &dept, const QString &range, const platform::FlexGrid *grid,
                                             qint64 areaId) const
{
    double sum = 0;
    for (int r = 1; r < grid->Rows(); ++r) {
        if (grid->TextMatrix(r, RcRange) != range)
            continue;
        // For an area the department plays no part: rows of different departments under the same
        // area id count together. areaId is ignored for the own department range.
        const bool match = range == RangeOwnDept ? grid->TextMatrix(r, RcDept) == dept
                                                 : qint64(vb::Val(grid->TextMatrix(r, RcAreaId))) == areaId;
        if (match)
            sum += CellNumber(grid->TextMatrix(r, RcWeight));
    }
    return sum;
}

// Unlike 部门区域权重 this looks at the range alone, so rows of all departments count together.
double frm考评数据输入部门设置::全部对象权重(const platform::FlexGrid *grid) const
{
    double sum = 0;
    for (int r = 1; r < grid->Rows(); ++r)
        if (grid->TextMatrix(r, RcRange) == RangeAll)
            sum += CellNumber(grid->TextMatrix(r, RcWeight));
    return sum;
}

// Shares the amount in the box equally among the rows whose range is the whole group, stores the
// shares and then shows them. The box ends up with the total that SplitEvenly returns, which takes
// the place of what was typed.
void frm考评数据输入部门设置::自动计算全部对象权重(platform::FlexGrid *grid, QLineEdit *box)
{
    // Two lists in step: the grid rows to rewrite and the database ids of the same scorers.
    QList<int> rows;
    QList<qint64> ids;
    for (int r = 1; r < grid->Rows(); ++r)
        if (grid->TextMatrix(r, RcRange) == RangeAll) {
            rows.append(r);
            ids.append(grid->TextMatrix(r, RcId).toLongLong());
        }
    // Without a split nothing is stored and the screen stays as it was.
    const auto split = SplitEvenly(CellNumber(box->text()), int(rows.size()));
    if (!split)
        return;
    // The database is written first. If that fails, the grid and the box keep their old values and
    // so do not show weights that were not stored.
    if (!Attempt([&] { StoreSplitWeights(db::main(), ids, split->each); }))
        return;
    box->setText(PlainNumber(split->total));
    for (int r : rows)
        grid->setTextMatrix(r, RcWeight, PlainNumber(split->each));
}

// Runs from eventFilter on Return in the lower group's first part; a No leaves the scorers'
// weights alone.
void frm考评数据输入部门设置::Text12_Enter()
{
    if (AskYesNo(QStringLiteral("是否自动计算每个下评组考评人的权重？")))
        自动计算全部对象权重(MSFlexGrid5, Text12[0]);
}

// ---- Areas of the panels ------------------------------------------------------------------

qint64 frm考评数据输入部门设置::chosenAreaId(const QComboBox *areas) const
{
    // No choice gives 0, the same id that rangeOkClick uses for ranges without an area.
    return areas->currentIndex() < 0 ? 0 : areas->currentData().toLongLong();
}

QString frm考评数据输入部门设置::chosenAreaObjects(const QComboBox *areas) const
{
    // The combo's index is used directly in AreaObjects, so both must list the areas in the same
    // order.
    return areas->currentIndex() < 0 ? QString() : AreaObjects.value(areas->currentIndex());
}

void frm考评数据输入部门设置::区域部门标记(const QComboBox *areas, platform::FlexGrid *areaGrid)
{
    // With no area chosen the list is empty and every mark is cleared. Whole entries are compared,
    // so a department whose text merely begins like another's is not ticked.
    const QStringList entries = areas->currentIndex() < 0 ? QStringList() : chosenAreaObjects(areas).split(QLatin1Char('|'));
    areaGrid->setRedraw(false);
    for (int r = 1; r < areaGrid->Rows(); ++r)
        setRowMark(areaGrid, r, entries.contains(areaGrid->TextMatrix(r, 1)) ? 1 : 0);
    areaGrid->setRedraw(true);
}

// Runs on clicks and on changes made by code. While a scorer is being added it proposes what is
// left of the area's 100: with 60 already given, the weight becomes 40. Outside the add mode the
// weight is not touched, which rangeGridClick relies on.
void frm考评数据输入部门设置::areaComboClick(RangePanel &p)
{
    区域部门标记(p.areas, p.areaGrid);
    if (adding(p) && p.areas->currentIndex() >= 0)
        p.weight->setText(PlainNumber(100 - 部门区域权重(p.dept->text(), p.range->text(), p.grid, chosenAreaId(p.areas))));
}

// Ticks or unticks a department for the lower group. Column 2 remembers the code of the scoring
// department that made the tick, and only the same department can take it back: a tick made under
// code 01 stays when the row is clicked while Text10 shows code 02.
void frm考评数据输入部门设置::MSFlexGrid4_Click()
{
    if (Text10->text().isEmpty() || MSFlexGrid4->Rows() <= 1)
        return;
    const int row = MSFlexGrid4->Row();
    if (row < 1)
        return;
    const QString code = CodeOf(Text10->text());
    if (RowMark(MSFlexGrid4, row) == 1) {
        if (MSFlexGrid4->TextMatrix(row, 2) == code) {
            setRowMark(MSFlexGrid4, row, 0);
            MSFlexGrid4->setTextMatrix(row, 2, QString());
        }
    } else {
        setRowMark(MSFlexGrid4, row, 1);
        MSFlexGrid4->setTextMatrix(row, 2, code);
    }
}

// ---- Editing ---------------------------------------------------------------------------

void frm考评数据输入部门设置::recomputeSum(RangePanel &p)
{
    // With parts 50, 30 and 20 the total shows 100. This runs at every change of a part, so it
    // also sees half-typed numbers.
    double sum = 0;
    for (int i = 0; i < 3; ++i)
        sum += CellNumber(p.composition[i]->text());
    p.composition[3]->setText(PlainNumber(sum));
}

// The order whole group, own department, area is the one that saving, deleting and showComposition
// share.
std::array<double, 3> frm考评数据输入部门设置::compositionShown(const RangePanel &p) const
{
    return {CellNumber(p.composition[0]->text()), CellNumber(p.composition[1]->text()), CellNumber(p.composition[2]->text())};
}

// The total is not written here, because each changed box brings it up to date through
// recomputeSum.
void frm考评数据输入部门设置::showComposition(RangePanel &p, const std::array<double, 3> &parts)
{
    for (int i = 0; i < 3; ++i)
        p.composition[i]->setText(PlainNumber(parts[i]));
}

// The same button starts and cancels an addition. Cancelling only restores the caption and
// disables the other two buttons; the entered values stay in their fields.
void frm考评数据输入部门设置::rangeAddClick(RangePanel &p)
{
    if (!adding(p)) {
        p.add->setText(QStringLiteral("取消新增"));
        p.ok->setEnabled(true);
        p.del->setEnabled(false);
        p.dept->clear();
        p.range->clear();
        p.weight->setText(QStringLiteral("100"));
        p.posts->setCurrentIndex(-1);
        // A click on a row hides both pickers and may lock the area combo, so a new entry has to
        // open them again.
        p.deptButton->show();
        p.rangeButton->show();
        p.areas->setEnabled(true);
    } else {
        p.add->setText(QStringLiteral("新增"));
        p.ok->setEnabled(false);
        p.del->setEnabled(false);
    }
}

// Takes the range picked from the floating list and, during an addition, proposes a weight for it.
// The whole-group range gets no proposal, and neither does a row being edited.
void frm考评数据输入部门设置::rangeListClick(RangePanel &p)
{
    if (!p.rangeList->currentItem())
        return;
    p.range->setText(p.rangeList->currentItem()->text());
    p.rangeList->hide();
    const QString range = p.range->text();
    if (range == RangeAll || !adding(p))
        return;
    if (range == RangeOwnDept) {
        // The message is only a reminder: the weight is still proposed afterwards, even though the
        // group's part for this range is 0.
        if (CellNumber(p.composition[1]->text()) == 0) {
            PlainBox(QStringLiteral("请设置本部门对象的权重"));
            p.composition[1]->setFocus();
        }
        // If the department already has rows of 30 and 20 in its own range, 50 is proposed.
        p.weight->setText(PlainNumber(100 - 部门区域权重(p.dept->text(), range, p.grid, 0)));
        return;
    }
    if (CellNumber(p.composition[2]->text()) == 0) {
        PlainBox(QStringLiteral("请设置区域对象的权重"));
        p.composition[2]->setFocus();
    }
    // Without an area there is no sum to work from. Choosing one later runs areaComboClick, which
    // makes the proposal then.
    if (p.areas->currentIndex() < 0)
        PlainBox(QStringLiteral("请选择区域对象"));
    else
        p.weight->setText(PlainNumber(100 - 部门区域权重(p.dept->text(), range, p.grid, chosenAreaId(p.areas))));
}

// Loads the clicked row into the entry fields, so that rangeOkClick changes that row and
// rangeDelClick removes it.
void frm考评数据输入部门设置::rangeGridClick(RangePanel &p)
{
    Hourglass busy;
    // The add mode must end before the area is chosen below; otherwise areaComboClick would
    // overwrite the row's weight with a proposal.
    p.add->setText(QStringLiteral("新增"));
    const int row = p.grid->Row();
    if (p.grid->Rows() <= 1 || row < 1)
        return;
    try {
        p.ok->setEnabled(true);
        p.del->setEnabled(true);
        // The department and range of a stored row are fixed, so their pickers disappear.
        p.deptButton->hide();
        p.rangeButton->hide();
        // The department comes first: its change refills the post list, which would drop a post
        // already selected.
        p.dept->setText(p.grid->TextMatrix(row, RcDept));
        SelectPostOf(p.posts, p.grid->TextMatrix(row, RcPost));
        p.range->setText(p.grid->TextMatrix(row, RcRange));
        p.weight->setText(p.grid->TextMatrix(row, RcWeight));
        if (p.range->text() == RangeArea) {
            // Going through -1 makes the next setCurrentIndex a real change even when the same
            // area was shown before, so the department marks are drawn anew.
            p.areas->setCurrentIndex(-1);
            const QString areaId = p.grid->TextMatrix(row, RcAreaId);
            const QString objects = p.grid->TextMatrix(row, RcObjects);
            int found = -1;
            // The id decides when the row has one. Only without it is the area found by its
            // department list, whose position in AreaObjects is also the combo's index. With both
            // cells empty the area counts as not found.
            if (!areaId.isEmpty())
                found = p.areas->findData(qint64(vb::Val(areaId)));
            else if (!objects.isEmpty())
                found = int(AreaObjects.indexOf(objects));
            if (found >= 0) {
                p.areas->setCurrentIndex(found);
                p.areas->setEnabled(false);
            } else {
                p.areas->setEnabled(true);
                PlainBox(QStringLiteral("没有选择区域对象"));
            }
        }
        // The selection runs from column 0 to the last one, so the whole row is highlighted and
        // stays the current row for the ok and delete buttons.
        p.grid->setRow(row);
        p.grid->setCol(0);
        p.grid->setColSel(p.grid->Cols() - 1);
    } catch (const db::Error &e) {
        ErrorBox(e.description());
    }
}

// Saves a new scorer or the selected row. The fields are checked first, then the weight total,
// then the database is written; the grid changes only once SaveRangeScorer has returned, so a
// refusal or failure leaves the rows as they were.
void frm考评数据输入部门设置::rangeOkClick(RangePanel &p)
{
    const QString dept = p.dept->text();
    const QString range = p.range->text();
    if (dept.isEmpty()) {
        PlainBox(QStringLiteral("必须指定部门"));
        return;
    }
    if (p.posts->currentIndex() < 0) {
        PlainBox(QStringLiteral("必须指定岗位"));
        return;
    }
    if (range.isEmpty()) {
        PlainBox(QStringLiteral("必须确定对象范围"));
        return;
    }
    const bool add = adding(p);
    const int row = p.grid->Row();
    // Id 0 stands for a new row. When editing, a heading row or a row without an id has nothing to
    // update, so the handler stops.
    const qint64 rowId = add ? 0 : p.grid->TextMatrix(row, RcId).toLongLong();
    if (!add && (row < 1 || !rowId))
        return;
    // An area may still be chosen in the combo from earlier; for the other ranges its id is not
    // passed on.
    const qint64 areaId = range == RangeArea ? chosenAreaId(p.areas) : 0;
    if (range != RangeAll) {
        if (range != RangeOwnDept && p.areas->currentIndex() < 0) {
            PlainBox(QStringLiteral("请选择区域"));
            return;
        }
        const double s = 部门区域权重(dept, range, p.grid, areaId);
        const double typed = CellNumber(p.weight->text());
        // When editing, the row's old weight is taken out before the new one goes in. With rows of
        // 40 and 30, changing the 30 to 50 gives 70 - 30 + 50 = 90 and passes, while adding
        // another 40 gives 110 and asks. Exactly 100 passes.
        const double total = add ? s + typed : s - CellNumber(p.grid->TextMatrix(row, RcWeight)) + typed;
        if (total > 100) {
            const QString who = range == RangeArea ? p.areas->currentText() + QStringLiteral("区域的权重合计>100%，请核对")
                                                   : dept + QLatin1Char(' ') + range + QStringLiteral("的权重合计>100%，请核对");
            // Going over 100 is allowed if the user says Yes.
            if (!AskYesNo(who + QStringLiteral("\r\n是否继续保存")))
                return;
        }
    }
    const auto weight = WholeNumber(p.weight->text());
    if (!weight || *weight == 0) {
        PlainBox(QStringLiteral("必须设置权重"));
        return;
    }
    RangeScorerSave save;
    save.item = itemId();
    save.group = p.group;
    save.rowId = rowId;
    save.deptCode = CodeOf(dept);
    save.postCode = CodeOf(PostOf(p.posts));
    save.range = range;
    save.weight = *weight;
    save.areaId = areaId;
    save.areaObjects = chosenAreaObjects(p.areas);
    save.tickedObjects = 区域对象(p.areaGrid);
    // The parts go along as they stand in the boxes, including ones typed since the panel was
    // loaded; the save returns the composition to show.
    save.composition = compositionShown(p);
    save.employeeNo = SessionEmployeeNo;
    try {
        const RangeScorerSaved saved = SaveRangeScorer(db::main(), save);
        int r = row;
        if (add) {
            // Rows counts the heading, so it is both the new row's index and its running number: a
            // heading and three rows give 4.
            r = p.grid->Rows();
            p.grid->setRows(r + 1);
            p.grid->setTextMatrix(r, RcNo, QString::number(r));
            p.grid->setTextMatrix(r, RcDept, dept);
            p.grid->setTextMatrix(r, RcRange, range);
            p.grid->setTextMatrix(r, RcId, QString::number(saved.rowId));
        }
        // Post and weight are written for new and edited rows alike; an edited row keeps its
        // department and range cells.
        p.grid->setTextMatrix(r, RcPost, PostOf(p.posts));
        p.grid->setTextMatrix(r, RcWeight, PlainNumber(*weight));
        if (p.grid->TextMatrix(r, RcRange) == RangeArea) {
            p.grid->setTextMatrix(r, RcObjects, save.areaObjects);
            p.grid->setTextMatrix(r, RcAreaId, QString::number(areaId));
            // Every range C row of the area now carries its department list.
            for (int o = 1; o < p.grid->Rows(); ++o)
                if (p.grid->TextMatrix(o, RcRange) == RangeArea && qint64(vb::Val(p.grid->TextMatrix(o, RcAreaId))) == areaId)
                    p.grid->setTextMatrix(o, RcObjects, save.areaObjects);
        }
        // The saved row becomes the current one and the add mode ends below, so pressing ok again
        // updates this row and does not add a second.
        p.grid->setRow(r);
        showComposition(p, saved.composition);
        p.del->setEnabled(true);
        p.add->setText(QStringLiteral("新增"));
        p.deptButton->hide();
    } catch (const Refused &e) {
        PlainBox(e.message());
    } catch (const db::Error &e) {
        ErrorBox(e.description());
    }
}

// Deletes the selected scorer after a question, then closes the gap in the grid and shows the
// composition that the deletion returns.
void frm考评数据输入部门设置::rangeDelClick(RangePanel &p)
{
    const int row = p.grid->Row();
    if (row < 1 || row >= p.grid->Rows())
        return;
    const qint64 id = p.grid->TextMatrix(row, RcId).toLongLong();
    if (!id)
        return;
    if (!AskYesNo(QStringLiteral("确认要删除 ") + PostOf(p.posts) + QLatin1Char(' ') + p.range->text()
                  + QStringLiteral(" 的考评人?")))
        return;
    // The parts go in as shown and are replaced only if the deletion succeeds; on a failure the
    // handler leaves with the screen unchanged.
    std::array<double, 3> shown = compositionShown(p);
    if (!Attempt([&] { shown = DeleteRangeScorer(db::main(), itemId(), p.group, id, shown); }))
        return;
    // After row 2 of 3 is removed, the former row 3 stands at 2 and is numbered 2. The last
    // remaining row is not removed singly: the grid is cut back to its heading.
    if (p.grid->Rows() > 2) {
        p.grid->RemoveItem(row);
        for (int r = row; r < p.grid->Rows(); ++r)
            p.grid->setTextMatrix(r, RcNo, QString::number(r));
    } else {
        p.grid->setRows(1);
    }
    showComposition(p, shown);
    // No row is loaded any more, so the buttons stay off until a row is clicked or an addition
    // starts.
    p.del->setEnabled(false);
    p.ok->setEnabled(false);
    p.deptButton->hide();
    p.rangeButton->hide();
    p.dept->clear();
    p.range->clear();
    p.posts->setCurrentIndex(-1);
}

} // namespace evaluation::scorers::gui

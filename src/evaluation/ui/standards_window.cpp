/*
 * Edits the scoring standards of one evaluation item, either grades with a score or score ranges,
 * and copies standards from another item. The opener sets dynamic properties before showing the
 * dialog: Tag chooses the kind, Text2.Tag gives the item id and Picture1.Tag the scheme
 * preselected for copying. Showing it builds the frame needed, and the first show loads the
 * standards and the scheme list. In the grids row 0 is the header, the row index serves as
 * sequence number and the hidden last column holds the record id. The add button's caption is the
 * only record of whether OK inserts or updates.
 */
#include "standards_window.h"

#include "scheme_hub.h"
#include "ui_common.h"

#include "common/layout.h"
#include "common/packedtexts.h"
#include "common/session.h"
#include "evaluation/standards.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"
#include "platform/valueboxes.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace evaluation::gui {

namespace {

// Tag is compared with these exact texts. Any other value counts as neither kind: both frames are
// built and no standards are loaded.
const QString RangeMode = QStringLiteral("分值分");
const QString GradeMode = QStringLiteral("等级分");

// The cells in grid order, starting at column 1. A range puts its upper bound (below) before its
// lower bound (from), the reverse of the order in which the insert and update calls take them.
QStringList standardCells(const Standard &s, bool grade)
{
    return grade ? QStringList{s.grade, s.score, s.remark} : QStringList{s.below, s.from, s.score, s.remark};
}

// A frame's grid of standards, across the top of its layout, a row selected whole.
platform::FlexGrid *standardsGrid(QGroupBox *frame, QGridLayout *layout, int cols, const QString &format)
{
    auto *grid = new platform::FlexGrid(frame);
    grid->setCols(cols);
    grid->setFormatString(format);
    // Only the header remains, so Rows() == 1 means no standards, and Rows() is at the same time
    // the sequence number of the next one.
    grid->setRows(1);
    grid->setSelectionModeFlex(platform::FlexGrid::flexSelectionByRow);
    layout->addWidget(grid, 0, 0, 1, 6);
    return grid;
}

// A frame's four buttons (新增, 确定, 删除, 退出), right-aligned under its boxes.
void frameButtons(QGroupBox *frame, QGridLayout *layout, QPushButton *&add, QPushButton *&ok, QPushButton *&del,
                  QPushButton *&quit)
{
    auto *row = new QHBoxLayout;
    add = new QPushButton(AddNewCaption, frame);
    ok = new QPushButton(QStringLiteral("确定"), frame);
    del = new QPushButton(QStringLiteral("删除"), frame);
    quit = new QPushButton(QStringLiteral("退出"), frame);
    row->addStretch();
    for (QPushButton *b : {add, ok, del, quit})
        row->addWidget(b);
    layout->addLayout(row, 3, 0, 1, 6);
}

// The copy panel's schemes: 体系编号 + " " + 体系名称 shown, 标识ID the item's data.
class SchemeChoiceModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The cursor's row: 标识ID, 体系编号, 体系名称 (a NULL part as "").
    void add(const db::Cursor &c)
    {
        // Each cursor row adds exactly one id and one text item, so the same index reads both.
        m_ids.push_back(c.toLong(0));
        const auto add = [this](const QString &text) { m_texts.add(text); };
        // Opens one item to which the three following pieces are appended: number 01 and name A
        // become "01 A". A NULL part adds nothing visible, but the blank stays.
        m_texts.startItem();
        c.useText(1, add);
        m_texts.add(QLatin1Char(' '));
        c.useText(2, add);
    }

    // A flat list: a valid parent is an entry, and entries have no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_texts.size(); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_texts.size())
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return m_texts.at(index.row());
        // The id under UserRole is what the combo's findData and currentData work with.
        case Qt::UserRole: return m_ids[size_t(index.row())];
        default: return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
    }

private:
    std::vector<qint64> m_ids;
    common::PackedTexts m_texts;
};

} // namespace

// Creates only what both kinds share. MS1, MS2 and the frame buttons stay null until buildFrames,
// and the copy panel until it is first opened, which is why the other methods test these pointers
// before use.
frm考评标准设置::frm考评标准设置(QWidget *parent) : QDialog(parent)
{
    setObjectName(StandardsDialog);
    setWindowTitle(QStringLiteral("考评标准设置"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(640, 460);
    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("考评项目"), this));
    Text2 = new QLineEdit(this);
    Text2->setReadOnly(true);
    top->addWidget(Text2, 1);
    Command2 = new QPushButton(QStringLiteral("复制考评标准"), this);
    top->addWidget(Command2);
    outer->addLayout(top);

    // The copy panel goes here, under the top line, when first shown.

    // The two frames; each makes its grid and buttons when the window first
    // shows it (see buildFrames). The boxes are made here, in their tab order.
    Frame1 = new QGroupBox(QStringLiteral("按等级分考评"), this);
    outer->addWidget(Frame1, 1);
    Frame2 = new QGroupBox(QStringLiteral("按分值范围考评"), this);
    outer->addWidget(Frame2, 1);
    // The index is not the screen order. Grades use 0 for the grade, 1 for the score and 6 for the
    // remark; ranges use 3 for the upper bound, 2 for the lower, 4 for the score and 5 for the
    // remark. The checks report a faulty field by this same index.
    for (int i = 0; i < 7; ++i)
        Text1[i] = new QLineEdit(i == 0 || i == 1 || i == 6 ? Frame1 : Frame2);
    for (int i : {1, 2, 3, 4})
        InstallDigitFilter(Text1[i]);

    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

// The frames are built before the base class shows the dialog, because the show event already
// fills their grids. exec() comes through here too.
void frm考评标准设置::setVisible(bool visible)
{
    if (visible)
        buildFrames();
    QDialog::setVisible(visible);
}

void frm考评标准设置::buildFrames()
{
    // The frame of the window's kind of standards (both when Tag names neither).
    const QString mode = property("Tag").toString();
    // The grid pointer marks a frame as built, so repeated calls add only what the present Tag
    // still lacks.
    if (!MS1 && mode != RangeMode)
        buildGradeFrame();
    if (!MS2 && mode != GradeMode)
        buildRangeFrame();
}

void frm考评标准设置::buildGradeFrame()
{
    auto *f1 = new QGridLayout(Frame1);
    // Six columns: the number, three shown texts, and two at the end that Form_Activate sets to
    // width 0. The last one holds the id.
    MS1 = standardsGrid(Frame1, f1, 6, QStringLiteral("序|<等级           |<分值     |<备注              ||"));
    f1->addWidget(new QLabel(QStringLiteral("等级"), Frame1), 1, 0);
    f1->addWidget(Text1[0], 1, 1);
    f1->addWidget(new QLabel(QStringLiteral("分值"), Frame1), 1, 2);
    f1->addWidget(Text1[1], 1, 3);
    f1->addWidget(new QLabel(QStringLiteral("备注"), Frame1), 2, 0);
    f1->addWidget(Text1[6], 2, 1, 1, 5);
    frameButtons(Frame1, f1, Cmd_Add, CMD_SAVE, Cmd_Del, CMD_canel2);
    // Must follow frameButtons, since connectFrame uses the grid and button pointers just set.
    connectFrame(true, [this] { CMD_SAVE_Click(); });
}

void frm考评标准设置::buildRangeFrame()
{
    auto *f2 = new QGridLayout(Frame2);
    // Seven columns: the number, four shown texts and again two hidden ones, with the id in the
    // last.
    MS2 = standardsGrid(Frame2, f2, 7, QStringLiteral("序 |<小于     |<大于等于  |<考评分值|<备注                   ||"));
    f2->addWidget(new QLabel(QStringLiteral("小于"), Frame2), 1, 0);
    // The upper bound in Text1[3] stands to the left of the lower bound in Text1[2], matching the
    // grid's columns.
    f2->addWidget(Text1[3], 1, 1);
    f2->addWidget(new QLabel(QStringLiteral("大于等于"), Frame2), 1, 2);
    f2->addWidget(Text1[2], 1, 3);
    f2->addWidget(new QLabel(QStringLiteral("考评分值"), Frame2), 1, 4);
    f2->addWidget(Text1[4], 1, 5);
    f2->addWidget(new QLabel(QStringLiteral("备注"), Frame2), 2, 0);
    f2->addWidget(Text1[5], 2, 1, 1, 5);
    frameButtons(Frame2, f2, Cmd_Add2, Cmd_Ok, Cmd_Del2, Command1);
    connectFrame(false, [this] { Cmd_Ok_Click(); });
}

// Wires one frame; the flag picks its widgets. The save handler is passed in because the two kinds
// have separate ones. Quitting rejects the dialog but takes nothing back: additions, changes and
// deletions go to the database as they are made.
void frm考评标准设置::connectFrame(bool grade, const std::function<void()> &ok)
{
    platform::FlexGrid *grid = grade ? MS1 : MS2;
    connect(grid, &platform::FlexGrid::Click, this, [this, grid](int, int) { rowSelect(grid); });
    connect(grade ? Cmd_Add : Cmd_Add2, &QPushButton::clicked, this, [this, grade] { addClick(grade); });
    connect(grade ? CMD_SAVE : Cmd_Ok, &QPushButton::clicked, this, ok);
    connect(grade ? Cmd_Del : Cmd_Del2, &QPushButton::clicked, this, [this, grade] { deleteClick(grade); });
    connect(grade ? CMD_canel2 : Command1, &QPushButton::clicked, this, [this] { reject(); });
}

void frm考评标准设置::buildCopyPanel()
{
    if (Picture1)
        return;
    Picture1 = new QWidget(this);
    Picture1->hide();
    auto *p = new QHBoxLayout(Picture1);
    p->setContentsMargins(0, 0, 0, 0);
    p->addWidget(new QLabel(QStringLiteral("考评体系"), Picture1));
    Combo2 = new QComboBox(Picture1);
    p->addWidget(Combo2, 1);
    p->addWidget(new QLabel(QStringLiteral("考评项目"), Picture1));
    Combo1 = new QComboBox(Picture1);
    p->addWidget(Combo1, 1);
    Command3[0] = new QPushButton(QStringLiteral("复制确定"), Picture1);
    Command3[1] = new QPushButton(QStringLiteral("退出"), Picture1);
    p->addWidget(Command3[0]);
    p->addWidget(Command3[1]);
    // Index 1 is the place right below the top line. The cast holds because the constructor gives
    // the dialog a QVBoxLayout.
    static_cast<QBoxLayout *>(layout())->insertWidget(1, Picture1);
    // In the tab order straight after the copy button, as the top line's last part.
    QWidget *prev = Command2;
    for (QWidget *w : {static_cast<QWidget *>(Combo2), static_cast<QWidget *>(Combo1), static_cast<QWidget *>(Command3[0]),
                       static_cast<QWidget *>(Command3[1])}) {
        setTabOrder(prev, w);
        prev = w;
    }
    // activated fires only on a user's choice, so preselecting a scheme in code does not load its
    // items; Command2_Click does that explicitly.
    connect(Combo2, qOverload<int>(&QComboBox::activated), this, [this](int) { Combo2_Click(); });
    // The panel closes only after a completed copy and stays open when the copy is refused or
    // fails.
    connect(Command3[0], &QPushButton::clicked, this, [this] {
        if (复制标准())
            Picture1->hide();
    });
    connect(Command3[1], &QPushButton::clicked, this, [this] { Picture1->hide(); });
    // The scheme list was normally read before the panel existed, so it is handed to Combo2 here.
    offerSchemes();
}

bool frm考评标准设置::rangeMode() const { return property("Tag").toString() == RangeMode; }

// A missing or non-numeric property gives 0.
qint64 frm考评标准设置::itemId() const { return property("Text2.Tag").toString().toLongLong(); }

// The state lives in the button's caption alone, so whatever changes that caption also changes
// what OK does. A frame not yet built counts as not adding.
bool frm考评标准设置::adding(bool grade) const
{
    const QPushButton *add = grade ? Cmd_Add : Cmd_Add2;
    return add && add->text() == CancelNewCaption;
}

void frm考评标准设置::setAdding(bool grade, bool on)
{
    if (QPushButton *add = grade ? Cmd_Add : Cmd_Add2)
        add->setText(on ? CancelNewCaption : AddNewCaption);
}

// Only the first show loads. Showing the same dialog again keeps its rows, texts and state.
void frm考评标准设置::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    Form_Activate();
}

void frm考评标准设置::Form_Activate()
{
    CenterFormInMdi(this);
    Text2->setText(property("Text2.Text").toString());
    for (platform::FlexGrid *g : {MS1, MS2}) {
        if (!g)
            continue;
        // Back to the header alone, with the two last columns hidden; the id remains readable
        // there through the grid's text.
        g->setRows(1);
        g->setColWidth(g->Cols() - 1, 0);
        g->setColWidth(g->Cols() - 2, 0);
    }
    const QString mode = property("Tag").toString();
    if (mode == RangeMode) {
        Frame1->hide();
        Frame2->show();
    } else if (mode == GradeMode) {
        Frame1->show();
        Frame2->hide();
    }
    for (int i : {0, 1, 6})
        Text1[i]->clear();
    // The standards listed number the one added next: a dialog that could
    // not read them closes.
    ui::LoadWindow(this, [&] {
        // Neither call catches a database error, so a failure of either reaches LoadWindow.
        加载考评标准();
        ShouSystem();
    });
}

// Writes the number, the cells from column 1 and the id into the last column. A range has four
// cells, so columns 1 to 4 are filled, column 5 is left alone and the id goes to column 6. The row
// must already exist.
void frm考评标准设置::writeRow(platform::FlexGrid *grid, int row, const QStringList &cells, qint64 id)
{
    grid->setTextMatrix(row, 0, QString::number(row));
    for (int c = 0; c < cells.size(); ++c)
        grid->setTextMatrix(row, c + 1, cells[c]);
    grid->setTextMatrix(row, grid->Cols() - 1, QString::number(id));
    FitColumns(grid, row, 1, int(cells.size()), this);
}

void frm考评标准设置::加载考评标准()
{
    const QString mode = property("Tag").toString();
    if (mode != RangeMode && mode != GradeMode)
        return;
    const bool grade = mode == GradeMode;
    // Makes sure the grid for the present Tag exists before it is used below, even if Tag changed
    // after the window was shown.
    buildFrames();
    platform::FlexGrid *grid = grade ? MS1 : MS2;
    const QList<Standard> standards = ReadStandards(db::main(), itemId());
    const int last = grid->Cols() - 1;
    // Here r counts standards from 0 while the number shown counts from 1. The columns have to be
    // laid out as in writeRow, because later edits rewrite single rows through that method.
    FillBody(grid, int(standards.size()), [&](platform::FlexGridRows &rows, int r) {
        const QStringList cells = standardCells(standards[r], grade);
        rows.setText(0, QString::number(r + 1));
        for (int c = 0; c < cells.size(); ++c)
            rows.setText(c + 1, cells[c]);
        rows.setText(last, QString::number(standards[r].id));
    });
    // The shown columns, as wide as their texts.
    if (grade)
        WidenToBody(grid, {1, 2, 3}, font());
    else
        WidenToBody(grid, {1, 2, 3, 4}, font());
    if (grid->Rows() > 1) {
        // The last standard is selected, which also puts its texts in the boxes ready for a
        // change.
        grid->setRow(grid->Rows() - 1);
        rowSelect(grid);
    }
}

// Loads a row into the boxes and ends adding. The insert handlers rely on this: selecting the new
// row is what returns their button to its normal caption. A row without an id, such as the header,
// changes nothing.
void frm考评标准设置::rowSelect(platform::FlexGrid *grid)
{
    if (!grid)
        return;
    const int row = grid->Row();
    if (!RowId(grid, row))
        return;
    if (grid == MS1) {
        Text1[0]->setText(grid->TextMatrix(row, 1));
        Text1[1]->setText(grid->TextMatrix(row, 2));
        Text1[6]->setText(grid->TextMatrix(row, 3));
    } else {
        // Column 1 holds the upper bound and goes to box 3; column 2, the lower bound, goes to box
        // 2.
        Text1[3]->setText(grid->TextMatrix(row, 1).trimmed());
        Text1[2]->setText(grid->TextMatrix(row, 2).trimmed());
        Text1[4]->setText(grid->TextMatrix(row, 3).trimmed());
        Text1[5]->setText(grid->TextMatrix(row, 4).trimmed());
    }
    HighlightRow(grid, row);
    setAdding(grid == MS1, false);
}

// A toggle: the same button starts and cancels an addition, and the boxes are emptied either way.
void frm考评标准设置::addClick(bool grade)
{
    if (!(grade ? MS1 : MS2))
        return;
    for (int i : grade ? QList<int>{0, 1, 6} : QList<int>{2, 3, 4, 5})
        Text1[i]->clear();
    if (!adding(grade)) {
        setAdding(grade, true);
        Text1[grade ? 0 : 3]->setFocus();
    } else {
        setAdding(grade, false);
    }
}

// OK inserts while adding and otherwise changes the selected row. When not adding, an empty grid
// has nothing to change and the click does nothing.
void frm考评标准设置::CMD_SAVE_Click()
{
    if (!MS1)
        return;
    if (!adding(true)) {
        if (MS1->Rows() > 1)
            修改等级标准();
        return;
    }
    if (const auto fault = CheckGradeStandard(Text1[0]->text(), Text1[1]->text())) {
        InfoBox(fault->message);
        // The fault's field is an index into Text1, so the cursor lands in the box to correct.
        Text1[fault->field]->setFocus();
        return;
    }
    try {
        // Rows() includes the header: with three standards it is 4, both the new sequence number
        // and the new grid row.
        const int seq = MS1->Rows();
        // The database comes first. If the insert throws, the grid gains no row, the texts stay in
        // the boxes and the window is still adding, so OK can be pressed again.
        const qint64 id = InsertGradeStandard(db::main(), itemId(), seq, Text1[0]->text(), Text1[1]->text(), Text1[6]->text(),
                                              SessionEmployeeNo);
        MS1->setRows(seq + 1);
        writeRow(MS1, seq, {Text1[0]->text().trimmed(), NumberText(Text1[1]->text().trimmed()), Text1[6]->text().trimmed()}, id);
        MS1->setRow(seq);
        rowSelect(MS1);
    } catch (const db::Error &e) {
        InfoBox(e.description());
    }
}

void frm考评标准设置::修改等级标准()
{
    if (!MS1)
        return;
    const int row = MS1->Row();
    const qint64 id = RowId(MS1, row);
    if (adding(true) || !id)
        return;
    if (const auto fault = CheckGradeStandard(Text1[0]->text(), Text1[1]->text())) {
        InfoBox(fault->message);
        Text1[fault->field]->setFocus();
        return;
    }
    try {
        // The grid row is passed along as the sequence number, so the numbering on screen has to
        // match the row index. The row is rewritten only after the update succeeded.
        UpdateGradeStandard(db::main(), id, row, Text1[0]->text(), Text1[1]->text(), Text1[6]->text(), SessionEmployeeNo);
        writeRow(MS1, row, {Text1[0]->text().trimmed(), NumberText(Text1[1]->text().trimmed()), Text1[6]->text().trimmed()}, id);
    } catch (const Refused &r) {
        InfoBox(r.message());
    } catch (const db::Error &e) {
        InfoBox(e.description());
    }
}

// Shared by insert and update. On a fault it has already shown the message and moved the focus, so
// callers just return.
bool frm考评标准设置::检查分值范围标准()
{
    if (const auto fault = CheckRangeStandard(Text1[2]->text(), Text1[3]->text(), Text1[4]->text())) {
        InfoBox(fault->message);
        Text1[fault->field]->setFocus();
        return false;
    }
    return true;
}

void frm考评标准设置::Cmd_Ok_Click()
{
    if (!MS2)
        return;
    if (!adding(false)) {
        if (MS2->Rows() > 1)
            修改分值范围标准();
        return;
    }
    if (!检查分值范围标准())
        return;
    try {
        const int seq = MS2->Rows();
        // The insert takes the lower bound (box 2) before the upper (box 3), while the row written
        // below starts with the upper. Swapping either pair would turn the range around.
        const qint64 id = InsertRangeStandard(db::main(), itemId(), seq, Text1[2]->text(), Text1[3]->text(), Text1[4]->text(),
                                              Text1[5]->text(), SessionEmployeeNo);
        MS2->setRows(seq + 1);
        writeRow(MS2, seq, {NumberText(Text1[3]->text().trimmed()), NumberText(Text1[2]->text().trimmed()),
                            NumberText(Text1[4]->text().trimmed()), Text1[5]->text().trimmed()}, id);
        MS2->setRow(seq);
        rowSelect(MS2);
    } catch (const db::Error &e) {
        InfoBox(e.description());
    }
}

void frm考评标准设置::修改分值范围标准()
{
    if (!MS2)
        return;
    if (!检查分值范围标准())
        return;
    const int row = MS2->Row();
    const qint64 id = RowId(MS2, row);
    if (!id)
        return;
    try {
        // Lower bound first, as in the insert; the grid row again serves as the sequence number.
        UpdateRangeStandard(db::main(), id, row, Text1[2]->text(), Text1[3]->text(), Text1[4]->text(), Text1[5]->text(),
                            SessionEmployeeNo);
        writeRow(MS2, row, {NumberText(Text1[3]->text().trimmed()), NumberText(Text1[2]->text().trimmed()),
                            NumberText(Text1[4]->text().trimmed()), Text1[5]->text().trimmed()}, id);
    } catch (const Refused &r) {
        InfoBox(r.message());
    } catch (const db::Error &e) {
        InfoBox(e.description());
    }
}

// Asks first, deletes the record and only then touches the grid, so a failed delete leaves the row
// in place.
void frm考评标准设置::deleteClick(bool grade)
{
    platform::FlexGrid *grid = grade ? MS1 : MS2;
    if (!grid)
        return;
    const int row = grid->Row();
    const qint64 id = RowId(grid, row);
    if (!id)
        return;
    if (!AskYesNo(QStringLiteral("你确定要删除序号为") + grid->TextMatrix(row, 0) + QStringLiteral("的标准吗？"), ui::vbExclamation))
        return;
    try {
        DeleteStandard(db::main(), id);
    } catch (const db::Error &e) {
        InfoBox(e.description());
        return;
    }
    // Two rows are the header and the last standard; the grid is then cut back to the header
    // instead of removing an item.
    if (grid->Rows() <= 2)
        grid->setRows(1);
    else
        grid->RemoveItem(row);
    // Closes the gap in column 0: after deleting 2 of 3 standards' numbers, the former 3 reads 2,
    // and the next addition, numbered by Rows(), becomes 3.
    RenumberRows(grid);
    // With nothing left to select, the window goes straight into adding, the cursor in the first
    // box. Otherwise the last row is selected.
    if (grid->Rows() == 1) {
        for (int i : grade ? QList<int>{0, 1, 6} : QList<int>{2, 3, 4, 5})
            Text1[i]->clear();
        setAdding(grade, true);
        Text1[grade ? 0 : 3]->setFocus();
    } else {
        grid->setRow(grid->Rows() - 1);
        rowSelect(grid);
    }
}

// ---- The copy panel --------------------------------------------------------------------

void frm考评标准设置::ShouSystem()
{
    // Read now, shown by the copy panel: the texts side by side in one buffer.
    auto schemes = std::make_unique<SchemeChoiceModel>();
    const db::Statement st = AllSchemesStatement();
    // If the read throws, the unfinished model is freed by its unique_ptr and m_schemes keeps the
    // former list.
    db::main().read(st.sql, st.params, [&](const db::Cursor &c) { schemes->add(c); });
    schemes->setParent(this);
    // The list shown goes only once the new one is in its place.
    const std::unique_ptr<QAbstractItemModel> old(std::exchange(m_schemes, schemes.release()));
    if (Combo2)
        offerSchemes();
}

void frm考评标准设置::offerSchemes()
{
    if (!m_schemes)
        return;
    // Keeps the change of model and index from sending Combo2's signals.
    const QSignalBlocker b(Combo2);
    Combo2->setModel(m_schemes);
    // The item's own scheme when it is there, otherwise the first.
    const QVariant own(property("Picture1.Tag").toString().toLongLong());
    const int at = Combo2->findData(own);
    Combo2->setCurrentIndex(at >= 0 ? at : (Combo2->count() > 0 ? 0 : -1));
    // Sized for the entries of the list it was given.
    platform::SizeComboForEntries(Combo2);
}

// Refills the source items for the chosen scheme, limited by the kind of standards edited here. If
// the query fails the list stays empty, and because the error is caught the wait cursor is still
// restored.
void frm考评标准设置::Combo2_Click()
{
    if (!Combo1)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Combo1->clear();
    try {
        if (Combo2->currentIndex() >= 0)
            for (const SchemeLine &i : CopySourceItems(db::main(), Combo2->currentData().toLongLong(), !rangeMode()))
                Combo1->addItem(i.text, i.id);
    } catch (const db::Error &e) {
        InfoBox(e.description());
    }
    // Adding the first entry to an empty combo selects it. Resetting to -1 makes the user pick an
    // item, which 复制标准 checks for.
    Combo1->setCurrentIndex(-1);
    QApplication::restoreOverrideCursor();
}

void frm考评标准设置::Command2_Click()
{
    // The panel has to be built first, since Combo2_Click returns at once without Combo1. The
    // items are read anew at each opening.
    buildCopyPanel();
    Combo2_Click();
    Picture1->show();
}

// Copies the chosen item's standards to this item. True means the copy was carried out; a missing
// choice, a refusal or a database error gives false.
bool frm考评标准设置::复制标准()
{
    if (!Combo1)
        return false;
    if (Combo1->currentIndex() < 0) {
        PlainBox(QStringLiteral("请选定复制项目"));
        Combo1->setFocus();
        return false;
    }
    if (ui::MsgBox(QStringLiteral("确认要复制你所选定的考评标准吗？"), ui::vbYesNo) != ui::vbYes)
        return false;
    const bool grade = !rangeMode();
    platform::FlexGrid *grid = grade ? MS1 : MS2;
    if (!grid)
        return false;
    // Stays true without a question when the grid is empty, as there is nothing to replace.
    bool keep = true;
    if (grid->Rows() > 1)
        keep = ui::MsgBox(QStringLiteral("你已经设置了考评标准，是否要保留这些考评标准？\r\n选择[是]保留考评标准"), ui::vbYesNo)
               == ui::vbYes;
    try {
        const QList<Standard> copies = CopyStandards(db::main(), Combo1->currentData().toLongLong(), itemId(), keep,
                                                     SessionEmployeeNo);
        // The old rows leave the grid only after CopyStandards has returned, so an error keeps
        // them on screen.
        if (!keep)
            grid->setRows(1);
        for (const Standard &s : copies) {
            // Copies are appended: with two standards kept, the first copy becomes row 3. Without
            // keeping, it becomes row 1.
            const int row = grid->Rows();
            grid->setRows(row + 1);
            writeRow(grid, row, standardCells(s, grade), s.id);
        }
        if (grid->Rows() > 1) {
            grid->setRow(grid->Rows() - 1);
            rowSelect(grid);
        }
    } catch (const db::Error &e) {
        InfoBox(e.description());
        return false;
    }
    return true;
}

// Openers reach the dialog by its registered name. Each call of the factory makes a fresh
// instance, so its first show loads the data again.
void RegisterStandardsWindow()
{
    platform::RegisterDialog(StandardsDialog, [] { return new frm考评标准设置; });
}

} // namespace evaluation::gui

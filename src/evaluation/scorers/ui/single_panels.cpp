// The independent, peer and self group panels.
#include "scorer_window.h"

#include "scorer_ui_common.h"

#include "common/inputfilters.h"
#include "common/session.h"
#include "platform/flexgrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace evaluation::scorers::gui {

namespace {

// Independent grid columns.
enum IndependentColumn { IcNo = 0, IcDept, IcPost, IcWeight, IcId, IndependentColumns };

QLabel *noteLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // Some notes are a full sentence; unwrapped, a label asks for its whole text as minimum width
    // and would push the shared area wider.
    l->setWordWrap(true);
    return l;
}

} // namespace

// Builds the independent panel hidden and wires its controls. 确定 and 删除 start disabled because no
// row is chosen yet; a click on a grid row enables both, and 新增 enables 确定 alone. The caption of
// Command8 doubles as the mode of the panel, so it must start as 新增.
void frm考评数据输入部门设置::buildIndependentPanel()
{
    Picture4 = new QWidget(Panels);
    Panels->addWidget(Picture4);
    Picture4->hide();
    auto *l = new QGridLayout(Picture4);
    l->addWidget(new QLabel(QStringLiteral("独立考评组评分部门及岗位设置"), Picture4), 0, 0, 1, 4);
    MSFlexGrid3 = new platform::FlexGrid(Picture4);
    MSFlexGrid3->setCols(IndependentColumns);
    MSFlexGrid3->setFixedCols(0);
    MSFlexGrid3->setFormatString(QStringLiteral("^序  |^部门名称                  |^岗位名称                        |>权重      |"));
    MSFlexGrid3->setRows(1);
    // The ID column has no width but holds the database key of its row, which Command9_Click and
    // Command10_Click read back to know what to change or delete.
    MSFlexGrid3->setColWidth(IcId, 0);
    for (int c = 0; c < IndependentColumns; ++c)
        MSFlexGrid3->setColAlignment(c, c == IcWeight ? platform::FlexGrid::flexAlignRightCenter
                                                      : platform::FlexGrid::flexAlignCenterCenter);
    MSFlexGrid3->setSelectionModeFlex(platform::FlexGrid::flexSelectionByRow);
    l->addWidget(MSFlexGrid3, 1, 0, 1, 4);
    Text8 = new QLineEdit(Picture4);
    Command7 = new QPushButton(QStringLiteral("…"), Picture4);
    Command7->setFixedWidth(28);
    Combo2 = new QComboBox(Picture4);
    Text7 = new QLineEdit(QStringLiteral("100"), Picture4);
    l->addWidget(new QLabel(QStringLiteral("打分部门"), Picture4), 2, 0);
    l->addWidget(Text8, 2, 1, 1, 2);
    l->addWidget(Command7, 2, 3);
    l->addWidget(new QLabel(QStringLiteral("打分岗位"), Picture4), 3, 0);
    l->addWidget(Combo2, 3, 1, 1, 3);
    l->addWidget(new QLabel(QStringLiteral("权重"), Picture4), 4, 0);
    l->addWidget(Text7, 4, 1);
    Command8 = new QPushButton(QStringLiteral("新增"), Picture4);
    Command9 = new QPushButton(QStringLiteral("确定"), Picture4);
    Command10 = new QPushButton(QStringLiteral("删除"), Picture4);
    Command9->setEnabled(false);
    Command10->setEnabled(false);
    l->addLayout(ButtonRow({Command8, Command9, Command10}), 5, 0, 1, 4);
    l->setRowStretch(1, 1);

    connect(MSFlexGrid3, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid3_Click(); });
    // textChanged, unlike textEdited, also fires for setText and clear, so fillPosts has already
    // run on Combo2 when such a call returns. The handlers below count on that and set the
    // department before the post.
    connect(Text8, &QLineEdit::textChanged, this, [this] { fillPosts(Text8, Combo2); });
    connect(Command7, &QPushButton::clicked, this, [this] { pickerClick(IndependentGroup); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
}

// The two panels share one layout, made by the lambda. It takes the member pointers by reference,
// so each call fills in the check box, weight box and button of its own panel.
void frm考评数据输入部门设置::buildPeerSelfPanels()
{
    // A panel of a check box, the group weight box and 确定, with the notes below.
    auto panel = [this](const QString &title, const QString &check, const QString &weightLabel, QCheckBox *&box,
                        QLineEdit *&weight, QPushButton *&ok) {
        auto *page = new QWidget(Panels);
        Panels->addWidget(page);
        page->hide();
        auto *l = new QVBoxLayout(page);
        l->addWidget(new QLabel(title, page));
        box = new QCheckBox(check, page);
        l->addWidget(box);
        auto *w = new QHBoxLayout;
        weight = new QLineEdit(page);
        w->addWidget(new QLabel(weightLabel, page));
        w->addWidget(weight);
        w->addWidget(new QLabel(QStringLiteral("%"), page));
        w->addStretch();
        l->addLayout(w);
        ok = new QPushButton(QStringLiteral("确定"), page);
        l->addWidget(ok, 0, Qt::AlignLeft);
        return page;
    };
    Picture6 = panel(QStringLiteral("互评组评分设置"), QStringLiteral("有互评"), QStringLiteral("互评组权重"), Check1, Text13, Command16);
    Check2 = new QCheckBox(QStringLiteral("本部门范围内互评"), Picture6);
    // The cast holds because the lambda gives each page a QVBoxLayout; another layout type there
    // would make it undefined behaviour.
    auto *peer = static_cast<QVBoxLayout *>(Picture6->layout());
    // The layout holds the title at 0, the check box at 1, the weight row at 2 and 确定 at 3, so
    // index 2 places this box between 有互评 and the weight.
    peer->insertWidget(2, Check2);
    peer->addWidget(noteLabel(QStringLiteral("如果是针对岗位考评，每个互评的打分人应该确定互评的范围，只在本部门范围内互评还是所有对象之间互评"),
                              Picture6));
    peer->addWidget(noteLabel(QStringLiteral("如果是针对部门考评，互评的打分人由系统默认确定评分人是各部门的主管"), Picture6));
    peer->addStretch();
    common::InstallNumberKeyFilter(Text13, common::NumberKeys::Signed);

    Picture7 = panel(QStringLiteral("自评组评分设置"), QStringLiteral("有自评"), QStringLiteral("自评组权重"), Check3, Text14, Command17);
    auto *self = static_cast<QVBoxLayout *>(Picture7->layout());
    self->addWidget(noteLabel(QStringLiteral("如果是针对部门考评，自评的打分人由系统默认确定评分人是各部门的主管"), Picture7));
    self->addStretch();

    // toggled fires only when the tick really changes, so the refresh of this panel also sets the
    // enabled state itself.
    connect(Check1, &QCheckBox::toggled, this, [this](bool on) { Text13->setEnabled(on); });
    connect(Command16, &QPushButton::clicked, this, [this] { Command16_Click(); });
    connect(Command17, &QPushButton::clicked, this, [this] { Command17_Click(); });
}

// ---- Independent group -----------------------------------------------------------------

void frm考评数据输入部门设置::独评组信息刷新()
{
    try {
        const QList<ScorerRow> rows = ReadScorerRows(db::main(), itemId(), IndependentGroup);
        MSFlexGrid3->setRedraw(false);
        // Row 0 is the header, so item i lands in row i + 1 and its 序 equals its row number.
        // Adding and deleting below keep that match.
        FillBody(MSFlexGrid3, int(rows.size()), [&](platform::FlexGridRows &out, int i) {
            out.setText(IcNo, QString::number(i + 1));
            out.setText(IcDept, rows[i].deptText());
            out.setText(IcPost, rows[i].postText());
            out.setText(IcWeight, rows[i].weight);
            out.setText(IcId, QString::number(rows[i].id));
        });
        WidenToText(MSFlexGrid3, {IcDept, IcPost});
        MSFlexGrid3->setRedraw(true);
    } catch (const db::Error &e) {
        // The error may come after redraw was switched off; without this the grid would stay
        // frozen behind the message.
        MSFlexGrid3->setRedraw(true);
        ErrorBox(e.description());
    }
}

// Loads the clicked scorer into the editors and leaves add mode, so that the next 确定 changes this
// row. A click with only the header present, or on the header itself, leaves editors and buttons
// as they were.
void frm考评数据输入部门设置::MSFlexGrid3_Click()
{
    Hourglass busy;
    const int row = MSFlexGrid3->Row();
    if (MSFlexGrid3->Rows() <= 1 || row < 1)
        return;
    Command9->setEnabled(true);
    Command10->setEnabled(true);
    Command7->hide();
    // The department goes first: its textChanged runs fillPosts, and SelectPostOf must search the
    // posts that belong to this row, not those of the row shown before.
    Text8->setText(MSFlexGrid3->TextMatrix(row, IcDept));
    SelectPostOf(Combo2, MSFlexGrid3->TextMatrix(row, IcPost));
    Text7->setText(MSFlexGrid3->TextMatrix(row, IcWeight));
    // Dropping back to this caption also abandons an add that was under way, since Command9_Click
    // tells add from change by it.
    Command8->setText(QStringLiteral("新增"));
}

// Switches add mode on and off. The caption is the sole record of the mode: 取消新增 means an add is
// in progress, and Command9_Click compares against the same text, so both places must change
// together.
void frm考评数据输入部门设置::Command8_Click()
{
    if (Command8->text() == QStringLiteral("新增")) {
        Command8->setText(QStringLiteral("取消新增"));
        Command9->setEnabled(true);
        Command10->setEnabled(false);
        Text8->clear();
        Text7->setText(QStringLiteral("100"));
        Command7->show();
    } else {
        // Cancelling leaves the typed values in the editors, but 确定 and 删除 stay off until a row is
        // clicked or a new add starts.
        Command8->setText(QStringLiteral("新增"));
        Command9->setEnabled(false);
        Command10->setEnabled(false);
    }
}

void frm考评数据输入部门设置::refreshIndependentWeightCell(double sum)
{
    // Row 2 of the weights grid belongs to the independent group, as rows 3 and 4 do to peer and
    // self. A grid without that row is left alone, while the total is still refreshed.
    if (MSFlexGrid1->Rows() > 2)
        MSFlexGrid1->setTextMatrix(2, 1, PlainNumber(sum));
    Text1->setText(PlainNumber(组别权重合计()));
}

// Saves the editors as a new scorer or as a change to the current row, then patches the grid in
// place instead of reading it again. The save runs before the grid is touched, so after a refusal
// or database error the grid, the caption and the input are as before and the user can try again.
void frm考评数据输入部门设置::Command9_Click()
{
    if (Text8->text().trimmed().isEmpty()) {
        PlainBox(QStringLiteral("必须指定部门"));
        return;
    }
    if (Combo2->currentIndex() < 0) {
        PlainBox(QStringLiteral("必须指定岗位"));
        return;
    }
    const auto weight = WholeNumber(Text7->text());
    // A missing result from WholeNumber and a plain 0 get the same message.
    if (!weight || *weight == 0) {
        PlainBox(QStringLiteral("必须设置权重"));
        return;
    }
    const bool add = Command8->text() == QStringLiteral("取消新增");
    const int row = MSFlexGrid3->Row();
    // 0 stands for a new row. For a change the key comes from the hidden column, and toLongLong
    // also yields 0 for an empty or non-numeric cell, which the next test stops.
    const qint64 rowId = add ? 0 : MSFlexGrid3->TextMatrix(row, IcId).toLongLong();
    if (!add && (row < 1 || !rowId))
        return;
    try {
        const IndependentSaved saved = SaveIndependentScorer(db::main(), itemId(), rowId, CodeOf(Text8->text()),
                                                             CodeOf(PostOf(Combo2)), *weight, SessionEmployeeNo,
                                                             twoGroup(), weightCells());
        int r = row;
        if (add) {
            // Rows() counts the header, so it is the index of the row about to be added: with two
            // scorers it is 3, the grid grows to 4 rows, and the new row 3 gets 序 3.
            r = MSFlexGrid3->Rows();
            MSFlexGrid3->setRows(r + 1);
            MSFlexGrid3->setTextMatrix(r, IcNo, QString::number(r));
            MSFlexGrid3->setTextMatrix(r, IcDept, Text8->text());
            MSFlexGrid3->setTextMatrix(r, IcId, QString::number(saved.rowId));
            // Later clicks on 确定 and 删除 take their target from Row(), so the new scorer has to
            // become the current row.
            MSFlexGrid3->setRow(r);
        }
        MSFlexGrid3->setTextMatrix(r, IcPost, PostOf(Combo2));
        MSFlexGrid3->setTextMatrix(r, IcWeight, PlainNumber(*weight));
        // Here the group weight is the one the save returned; after a delete it is summed from the
        // grid instead.
        refreshIndependentWeightCell(saved.groupWeight);
        // The saved row is now current with its key in place, so a further 确定 is a change and not
        // a second insert.
        Command8->setText(QStringLiteral("新增"));
        Command9->setEnabled(true);
        Command10->setEnabled(true);
        // A saved scorer keeps its department: a change writes post and weight.
        Command7->hide();
    } catch (const Refused &e) {
        PlainBox(e.message());
    } catch (const db::Error &e) {
        PlainBox(e.description());
    }
}

// Deletes the current scorer by its key after a confirmation, then brings grid, group weight and
// editors into line. If the delete fails, Attempt returns false and nothing on screen changes.
void frm考评数据输入部门设置::Command10_Click()
{
    const int row = MSFlexGrid3->Row();
    if (row < 1 || row >= MSFlexGrid3->Rows())
        return;
    const qint64 id = MSFlexGrid3->TextMatrix(row, IcId).toLongLong();
    if (!id)
        return;
    if (!AskYesNo(QStringLiteral("确认要删除 ") + PostOf(Combo2) + QStringLiteral(" 的独立考评人?")))
        return;
    if (!Attempt([&] { DeleteScorerRow(db::main(), id); }))
        return;
    // Rows() is 2 when a single scorer is left; the grid is then cut back to its header rather
    // than having its last body row removed.
    if (MSFlexGrid3->Rows() > 2) {
        MSFlexGrid3->RemoveItem(row);
        // Rows below the deleted one have moved up: deleting row 2 of 4 puts the old rows 3 and 4
        // at 2 and 3, and they are renumbered to match.
        for (int r = row; r < MSFlexGrid3->Rows(); ++r)
            MSFlexGrid3->setTextMatrix(r, IcNo, QString::number(r));
    } else {
        MSFlexGrid3->setRows(1);
    }
    // The independent weight shown is the plain sum of the rows left; it is
    // stored with the next 权重保存.
    double sum = 0;
    // With weights 40, 35 and 25 and the 35 deleted, the sum is 65.
    for (int r = 1; r < MSFlexGrid3->Rows(); ++r)
        sum += CellNumber(MSFlexGrid3->TextMatrix(r, IcWeight));
    refreshIndependentWeightCell(sum);
    // Another row may now sit at the deleted position, so both buttons go off until the user picks
    // a row; a second click on 删除 cannot take that one as well.
    Command9->setEnabled(false);
    Command10->setEnabled(false);
    Text8->clear();
    // Clearing Text8 has just run fillPosts, so the choice is reset after it, whatever that call
    // selected.
    Combo2->setCurrentIndex(-1);
}

// ---- Peer and self groups -----------------------------------------------------------------

void frm考评数据输入部门设置::互评组信息刷新()
{
    // Both start disabled; the department limit is enabled again only for a post scheme, the
    // weight only when the group is in use.
    Check2->setEnabled(false);
    Text13->setEnabled(false);
    const auto g = ReadGroupWeights(db::main(), itemId());
    const bool on = g && g->hasPeer;
    Check1->setChecked(on);
    // If the box was already ticked, setChecked emits nothing, and the weight box would keep the
    // disabled state set above.
    Text13->setEnabled(on);
    // The weight array counts from 0, the grid rows from 1: peer is weight[2] and row 3, self is
    // weight[3] and row 4. Without a stored record the panel shows no peer group and 0.
    Text13->setText(on ? PlainNumber(g->weight[2]) : QStringLiteral("0"));
    if (schemeType() == PostSchemeType) {
        Check2->setChecked(g && g->peerOwnDept);
        Check2->setEnabled(true);
    }
}

void frm考评数据输入部门设置::自评组信息刷新()
{
    const auto g = ReadGroupWeights(db::main(), itemId());
    const bool on = g && g->hasSelf;
    Check3->setChecked(on);
    Text14->setText(on ? PlainNumber(g->weight[3]) : QStringLiteral("0"));
}

namespace {

// Writes a peer or self panel's result into its row of the weights grid.
void showGroupState(platform::FlexGrid *grid, int row, bool on, const QString &weight, const QString &onState,
                    const QString &offState)
{
    // The weights grid may not have this row yet; the saved state is then simply not mirrored.
    if (row >= grid->Rows())
        return;
    // A group switched off shows 0 even if its weight box still holds a number.
    grid->setTextMatrix(row, 1, on ? weight : QStringLiteral("0"));
    grid->setTextMatrix(row, 2, on ? onState : offState);
}

} // namespace

// Saves the peer group and mirrors it in row 3 of the weights grid. A weight of 0 is refused only
// while the group is on, so it can be switched off with any weight in the box.
void frm考评数据输入部门设置::Command16_Click()
{
    const bool on = Check1->isChecked();
    const double weight = CellNumber(Text13->text());
    if (on && weight == 0) {
        PlainBox(QStringLiteral("请设置互评组的权重"));
        return;
    }
    // The tick of Check2 is passed even when that box is disabled, so the last argument tells the
    // save whether this is a post scheme.
    if (!Attempt([&] { SavePeerGroup(db::main(), itemId(), on, weight, Check2->isChecked(), schemeType() == PostSchemeType); }))
        return;
    showGroupState(MSFlexGrid1, 3, on, Text13->text(), QStringLiteral("有互评"), QStringLiteral("无互评"));
    Text1->setText(PlainNumber(组别权重合计()));
}

// Same steps as the peer group, for row 4 and without a department limit: check, save, mirror the
// row, then refresh the total.
void frm考评数据输入部门设置::Command17_Click()
{
    const bool on = Check3->isChecked();
    const double weight = CellNumber(Text14->text());
    if (on && weight == 0) {
        PlainBox(QStringLiteral("请设置自评组的权重"));
        return;
    }
    if (!Attempt([&] { SaveSelfGroup(db::main(), itemId(), on, weight); }))
        return;
    showGroupState(MSFlexGrid1, 4, on, Text14->text(), QStringLiteral("有自评"), QStringLiteral("无自评"));
    Text1->setText(PlainNumber(组别权重合计()));
}

} // namespace evaluation::scorers::gui

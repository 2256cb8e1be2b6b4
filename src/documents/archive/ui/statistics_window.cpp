/*
 * Lets the user choose departments, a date range and finished or unfinished, lists the routing
 * statistics that match, and shows one document's approval steps on request. The criteria panel
 * feeds 统计, which fills the result grid; a click in that grid's last column places the "…" button,
 * and the button opens the detail panel for the grid's current row. The detail is looked up by the
 * text in column 1, so the column tables, the fill and the click test must agree on positions.
 * While m_ticking is set, check marks changed by code are not taken for the user's.
 */
#include "statistics_window.h"

#include "common/depttree.h"
#include "common/frmtoexcel.h"
#include "common/lookups.h"
#include "platform/flexgrid.h"
#include "platform/panels.h"
#include "platform/twips.h"
#include "platform/screens.h"
#include "platform/ui.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace documents::archive::gui {

using platform::FlexGrid;

namespace {

// One grid column: its UTF-8 heading, a FlexGrid alignment value, and its width counted in digits
// of the grid's font.
struct Col {
    const char *head;
    int align;
    int chars;
};

// The positions matter elsewhere: 统计 fills columns 0 to 9 in this order, 显示文件流转详细 reads column 1
// as its key, and gridClick expects 详细 at 10. Moving a column means changing those too.
const Col kResultCols[] = {
    {"序", FlexGrid::flexAlignCenterCenter, 4},        {"文件编号", FlexGrid::flexAlignLeftCenter, 30},
    {"文件标题", FlexGrid::flexAlignLeftCenter, 45},   {"发送部门", FlexGrid::flexAlignLeftCenter, 22},
    {"发送人", FlexGrid::flexAlignLeftCenter, 7},      {"发送日期", FlexGrid::flexAlignRightCenter, 20},
    {"审批人", FlexGrid::flexAlignLeftCenter, 8},      {"审批日期", FlexGrid::flexAlignRightCenter, 19},
    {"已流转耗费天数", FlexGrid::flexAlignRightCenter, 14}, {"截止现在耗费天数", FlexGrid::flexAlignRightCenter, 16},
    {"详细", FlexGrid::flexAlignLeftCenter, 4},
};
// 显示文件流转详细 joins its eight texts in this same order.
const Col kDetailCols[] = {
    {"序", FlexGrid::flexAlignCenterCenter, 4},      {"审批部门", FlexGrid::flexAlignLeftCenter, 23},
    {"审批岗位", FlexGrid::flexAlignLeftCenter, 16}, {"审批人", FlexGrid::flexAlignLeftCenter, 8},
    {"审批日期", FlexGrid::flexAlignRightCenter, 20}, {"耗时", FlexGrid::flexAlignRightCenter, 7},
    {"审批意见", FlexGrid::flexAlignLeftCenter, 37}, {"顺序", FlexGrid::flexAlignRightCenter, 4},
};

// N comes from the table itself, so the column count follows when an entry is added. The grid is
// left with its heading row and one blank row.
template <size_t N>
void resetGrid(FlexGrid *g, const Col (&cols)[N])
{
    g->Clear();
    g->setCols(int(N));
    g->setRows(2);
    g->setFixedRows(1);
    g->setFixedCols(1);
    // The 10 twips of slack are added per character, not per column. If a 0 is 7 pixels wide at 15
    // twips a pixel, a cell is 115 twips and a 30-character column 3450.
    const int cell = platform::PixelsToTwipsX(QFontMetrics(g->font()).horizontalAdvance(u'0')) + 10;
    for (size_t c = 0; c < N; ++c) {
        g->setTextMatrix(0, int(c), QString::fromUtf8(cols[c].head));
        g->setColAlignment(int(c), cols[c].align);
        g->setColWidth(int(c), cols[c].chars * cell);
    }
}

// A step without a valid reply time shows as blank.
QString when(const QDateTime &dt) { return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString(); }
// A missing count stays blank, which keeps it apart from a real 0.
QString number(const std::optional<int> &n) { return n ? QString::number(*n) : QString(); }

// The frame and the minimum width keep the field visible while it has no text.
QLabel *detailField(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(120);
    return l;
}

} // namespace

// Builds the grid, the two floating panels and their signals first and reads the database last,
// because the load fills the date pickers and the tree made here.
frmXZ文件流转统计::frmXZ文件流转统计(QWidget *parent) : QWidget(parent)
{
    setObjectName(StatisticsScreen);
    setWindowTitle(QStringLiteral("文件流转统计"));
    resize(1100, 700);
    auto *root = new QVBoxLayout(this);
    Label5 = new QLabel(QStringLiteral("文件流转情况统计"), this);
    QFont hf = Label5->font();
    hf.setPointSize(hf.pointSize() + 6);
    hf.setBold(true);
    Label5->setFont(hf);
    Label5->setAlignment(Qt::AlignCenter);
    root->addWidget(Label5);
    MSFlexGrid1 = new FlexGrid(this);
    root->addWidget(MSFlexGrid1, 1);
    auto *bar = new QHBoxLayout;
    Command4 = new QPushButton(QStringLiteral("统计条件"), this);
    Command5 = new QPushButton(QStringLiteral("输出EXCEL"), this);
    Command6 = new QPushButton(QStringLiteral("退出"), this);
    bar->addStretch(1);
    for (QPushButton *b : {Command4, Command5, Command6})
        bar->addWidget(b);
    root->addLayout(bar);
    resetGrid(MSFlexGrid1, kResultCols);

    // The criteria panel floats over the grid.
    Picture3 = new QFrame(this);
    // The member is declared as a plain QWidget, so the frame call needs the cast; it holds
    // because the object was just made as a QFrame.
    static_cast<QFrame *>(Picture3)->setFrameShape(QFrame::Panel);
    // A child widget paints no background of its own by default, and the grid beneath would show
    // through.
    Picture3->setAutoFillBackground(true);
    Picture3->resize(420, 520);
    auto *c = new QGridLayout(Picture3);
    c->addWidget(new QLabel(QStringLiteral("选择发送部门"), Picture3), 0, 0, 1, 4);
    TreeView1 = new QTreeWidget(Picture3);
    TreeView1->setHeaderHidden(true);
    c->addWidget(TreeView1, 1, 0, 1, 4);
    Check1 = new QCheckBox(QStringLiteral("全选"), Picture3);
    c->addWidget(Check1, 2, 0);
    // One date a row, the buttons in a row of their own: the panel holds
    // its controls whole in a window made as small as 300×260.
    c->addWidget(new QLabel(QStringLiteral("发送日期  从"), Picture3), 3, 0);
    DTPicker1 = new QDateEdit(Picture3);
    c->addWidget(DTPicker1, 3, 1, 1, 3, Qt::AlignLeft);
    c->addWidget(new QLabel(QStringLiteral("至"), Picture3), 4, 0, Qt::AlignRight);
    DTPicker2 = new QDateEdit(Picture3);
    c->addWidget(DTPicker2, 4, 1, 1, 3, Qt::AlignLeft);
    for (QDateEdit *d : {DTPicker1, DTPicker2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    Option1 = new QRadioButton(QStringLiteral("已完成"), Picture3);
    Option2 = new QRadioButton(QStringLiteral("未完成"), Picture3);
    // The two radio buttons share a parent, so Qt keeps them exclusive; 统计 therefore asks only
    // Option1.
    Option2->setChecked(true);
    c->addWidget(Option1, 5, 0);
    c->addWidget(Option2, 5, 1);
    Command1 = new QPushButton(QStringLiteral("统计"), Picture3);
    Command3 = new QPushButton(QStringLiteral("关闭"), Picture3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);
    c->addLayout(buttons, 6, 0, 1, 4);
    Picture3->hide();

    // A child of the viewport, not of the window, because gridClick uses the cell's rectangle as
    // its geometry unchanged.
    Command9 = new QPushButton(QStringLiteral("…"), MSFlexGrid1->viewport());
    Command9->hide();

    Picture2 = new QFrame(this);
    static_cast<QFrame *>(Picture2)->setFrameShape(QFrame::Panel);
    Picture2->setAutoFillBackground(true);
    auto *dl = new QVBoxLayout(Picture2);
    auto *hg = new QGridLayout;
    txtFileNumber = detailField(Picture2);
    txtTitle = detailField(Picture2);
    txtWriter = detailField(Picture2);
    txtWriteDate = detailField(Picture2);
    txtSendDate = detailField(Picture2);
    txtDepartment = detailField(Picture2);
    txtStation = detailField(Picture2);
    txtEndDate = detailField(Picture2);
    // Each caption and field pair takes two layout columns: col 2 puts the caption in column 4 and
    // the field in 5. A span of 5 stretches a field over columns 1 to 5, the full width of three
    // pairs.
    auto put = [&](const char *caption, QLabel *f, int r, int col, int span = 1) {
        hg->addWidget(new QLabel(QString::fromUtf8(caption), Picture2), r, col * 2);
        hg->addWidget(f, r, col * 2 + 1, 1, span);
    };
    put("文件编号", txtFileNumber, 0, 0, 5);
    put("文件标题", txtTitle, 1, 0, 5);
    put("拟 稿 人", txtWriter, 2, 0);
    put("拟稿日期", txtWriteDate, 2, 1);
    put("发送日期", txtSendDate, 2, 2);
    put("所属部门", txtDepartment, 3, 0);
    put("所属岗位", txtStation, 3, 1);
    put("到期日期", txtEndDate, 3, 2);
    dl->addLayout(hg);
    MSFlexGrid2 = new FlexGrid(Picture2);
    dl->addWidget(MSFlexGrid2, 1);
    Label14 = new QPushButton(QStringLiteral("关闭"), Picture2);
    Label14->setFlat(true);
    Label14->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline"));
    dl->addWidget(Label14, 0, Qt::AlignHCenter);
    resetGrid(MSFlexGrid2, kDetailCols);
    Picture2->hide();

    QObject::connect(Command4, &QPushButton::clicked, this, [this] {
        if (Picture3->isVisible()) {
            Picture3->hide();
            return;
        }
        platform::ShowPanelInside(Picture3);
    });
    QObject::connect(Command3, &QPushButton::clicked, Picture3, &QWidget::hide);
    QObject::connect(Command1, &QPushButton::clicked, this, [this] { 统计(); });
    QObject::connect(Command5, &QPushButton::clicked, this, [this] {
        frmToExcel::Show(*MSFlexGrid1, StatisticsSheetName(DTPicker1->date(), DTPicker2->date()),
                         QStringLiteral("文件流转情况"));
    });
    QObject::connect(Command6, &QPushButton::clicked, this, [this] { platform::CloseScreen(this); });
    // The loop visits every item itself, so tickBranch is held off; otherwise each change would
    // walk its branch again.
    QObject::connect(Check1, &QCheckBox::clicked, this, [this](bool on) {
        m_ticking = true;
        for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
            (*it)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        m_ticking = false;
    });
    // Qt sends itemChanged for changes made by code as well as by the user, which is why the code
    // that sets marks raises m_ticking first.
    QObject::connect(TreeView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) { tickBranch(item); });
    QObject::connect(MSFlexGrid1, &FlexGrid::Click, this, [this](int r, int col) { gridClick(r, col); });
    // The panel is sized here because resizeEvent skips it while hidden. It is shown before the
    // read, so a failed read leaves the earlier contents on view.
    QObject::connect(Command9, &QPushButton::clicked, this, [this] {
        Picture2->setGeometry(0, 0, width() - 10, height());
        Picture2->show();
        Picture2->raise();
        显示文件流转详细();
    });
    QObject::connect(Label14, &QPushButton::clicked, Picture2, &QWidget::hide);

    // The screen opens even when it cannot read; its 统计 reads it again, as
    // does its activation once the database is back.
    ui::LoadWindowStaysOpen(this, QStringLiteral("部门和统计日期"), [this] {
        // The range starts from the server's date, not this computer's: on 2024-05-17 it runs from
        // 2024-05-01 to 2024-05-17.
        const QDate today = common::ServerDateTime(db::main()).date();
        DTPicker1->setDate(QDate(today.year(), today.month(), 1));
        DTPicker2->setDate(today);
        加载部门树();
    }, [](const std::exception &e) {
        // The handler receives any standard exception; only a database error carries the number
        // and description this box needs.
        if (const auto *d = dynamic_cast<const db::Error *>(&e))
            ui::MsgBox(db::ErrorBoxText(d->description(), d->number() + QStringLiteral(" ") + d->description()),
                       ui::vbOKOnly | ui::vbInformation);
        else
            ui::SayLoadFailure(e);
    });
}

// Every item ends up unticked, so a reload drops the user's earlier choice.
void frmXZ文件流转统计::加载部门树()
{
    common::DepartmentTree tree(TreeView1);
    tree.LoadDepartmentTree();
    // Setting flags and check states sends itemChanged for each item, which tickBranch must ignore
    // here.
    m_ticking = true;
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
        (*it)->setFlags((*it)->flags() | Qt::ItemIsUserCheckable);
        (*it)->setCheckState(0, Qt::Unchecked);
    }
    TreeView1->collapseAll();
    m_ticking = false;
}

// A ticked or cleared department takes its whole branch with it.
void frmXZ文件流转统计::tickBranch(QTreeWidgetItem *item)
{
    // The setCheckState calls below send itemChanged again and would re-enter this method for each
    // descendant.
    if (m_ticking)
        return;
    m_ticking = true;
    const Qt::CheckState state = item->checkState(0);
    // An explicit stack walks the branch to any depth. Ticking a department with two children of
    // three each changes eight items; its parent is not touched, so clearing one child leaves the
    // parent ticked.
    QList<QTreeWidgetItem *> stack{item};
    while (!stack.isEmpty()) {
        QTreeWidgetItem *n = stack.takeLast();
        for (int i = 0; i < n->childCount(); ++i) {
            n->child(i)->setCheckState(0, state);
            stack << n->child(i);
        }
    }
    m_ticking = false;
}

// Returns the codes in tree order. A ticked parent and its ticked children each add their own
// code.
QStringList frmXZ文件流转统计::TickedDepartments() const
{
    QStringList codes;
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if ((*it)->checkState(0) == Qt::Checked)
            codes << (*it)->data(0, common::NodeKeyRole).toString().mid(1);
    return codes;
}

// Checks the criteria, reads the rows into a buffer and only then touches the grid and closes the
// criteria panel.
void frmXZ文件流转统计::统计()
{
    if (!ui::ReloadWindow(this))
        return;
    // Read after the reload, since loading the tree again clears the ticks.
    const QStringList codes = TickedDepartments();
    const QString refusal = StatisticsRefusal(codes, DTPicker1->date(), DTPicker2->date());
    // An empty text means the criteria are accepted; otherwise it is the message to show, and the
    // panel stays open for a correction.
    if (!refusal.isEmpty()) {
        ui::MsgBox(refusal, ui::vbOKOnly | ui::vbInformation, codes.isEmpty() ? QStringLiteral("提示！") : QString());
        return;
    }
    // Each row's number, its texts and its day counts go straight into one
    // fill as they are read; the grid changes only when the whole run
    // succeeded.
    platform::FlexGridRows grid(MSFlexGrid1->Cols());
    try {
        int i = 0;
        ForEachRoutingStatistic(db::main(), codes, DTPicker1->date(), DTPicker2->date(), Option1->isChecked(),
                                [&](const StatisticsRow &s) {
                                    grid.addRow();
                                    // Ten texts for columns 0 to 9, starting with a running number
                                    // from 1. Column 10 gets none, as the "…" button is laid over
                                    // it.
                                    const QString texts[] = {QString::number(++i), s.number,   s.title,
                                                             s.department,         s.sender,   s.sent,
                                                             s.approver,           s.replied,  number(s.daysRouted),
                                                             number(s.daysUntilNow)};
                                    for (int c = 0; c < int(std::size(texts)); ++c)
                                        grid.setText(c, texts[c]);
                                });
    } catch (const db::Error &e) {
        // Leaving here drops the partly filled buffer; the grid keeps its previous result and the
        // criteria panel stays as it was.
        ui::MsgBox(db::ErrorBoxText(e.description(), e.number() + QStringLiteral(" ") + e.description()),
                   ui::vbOKOnly | ui::vbInformation);
        return;
    }
    MSFlexGrid1->Fill(grid);
    Picture3->hide();
}

// A click on the heading row changes nothing, and one in another column hides the button. The
// button does not remember a row: its handler uses the grid's current one.
void frmXZ文件流转统计::gridClick(int row, int col)
{
    if (MSFlexGrid1->Rows() <= 1 || row < 1)
        return;
    if (col != 10) {
        Command9->hide();
        return;
    }
    Command9->setGeometry(MSFlexGrid1->cellRectPixels(row, col));
    Command9->show();
    Command9->raise();
}

void frmXZ文件流转统计::显示文件流转详细()
{
    if (MSFlexGrid1->Rows() <= 1)
        return;
    try {
        // Column 1 of the current row holds the document number the detail is read by. When no
        // header comes back, the fields keep their former texts.
        const Detail d = RoutingDetail(db::main(), MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), 1));
        if (!d.header)
            return;
        txtFileNumber->setText(d.header->number);
        txtTitle->setText(d.header->title);
        txtWriter->setText(d.header->drafter);
        txtWriteDate->setText(d.header->draftDate);
        txtSendDate->setText(d.header->sendDate);
        txtDepartment->setText(d.header->department);
        txtStation->setText(d.header->post);
        txtEndDate->setText(d.header->dueDate);
        // Cuts the grid down to its heading, so the previous document's steps go and AddItem
        // appends from row 1.
        MSFlexGrid2->setRows(1);
        for (int i = 0; i < d.steps.size(); ++i) {
            const DetailStep &s = d.steps[i];
            // AddItem takes one tab-separated row. The first text counts the rows shown, while the
            // last is the step's own number, and the two can differ.
            MSFlexGrid2->AddItem(QStringList{QString::number(i + 1), s.department, s.post, s.approver, when(s.replied),
                                             number(s.days), s.reply, QString::number(s.step)}
                                     .join(u'\t'));
        }
    } catch (const db::Error &) {
        // The detail keeps what it showed; the list stays usable.
    }
}

// The detail panel belongs to no layout and must follow the window by hand: a window 1100 wide
// gives it 1090.
void frmXZ文件流转统计::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (Picture2->isVisible())
        Picture2->setGeometry(0, 0, width() - 10, height());
}

} // namespace documents::archive::gui

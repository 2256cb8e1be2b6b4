#include "header_editor.h"

#include "scheme_hub.h"
#include "ui_common.h"

#include "common/depttree.h"
#include "common/layout.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/storedchoice.h"
#include "platform/twips.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace evaluation::gui {

namespace {


QToolButton *pickerButton(QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setArrowType(Qt::DownArrow);
    b->setFixedSize(platform::TwipsToPixelsX(255), platform::TwipsToPixelsY(285));
    b->hide();
    return b;
}

platform::FlexGrid *evalueeGrid(QWidget *parent, const QString &format, int cols)
{
    auto *g = new platform::FlexGrid(parent);
    g->setCols(cols);
    g->setFormatString(format);
    g->setRows(2);
    g->setSelectionModeFlex(platform::FlexGrid::flexSelectionFree);
    return g;
}

} // namespace

void PlaceCellButton(platform::FlexGrid *grid, QWidget *button)
{
    const QRect cell = grid->cellRectPixels(grid->Row(), grid->Col());
    if (button->parentWidget() != grid)
        button->setParent(grid);
    button->move(cell.right() + 1 - button->width(), cell.top());
    button->show();
    button->raise();
}

void FloatCombo(platform::FlexGrid *grid, QComboBox *combo)
{
    const QRect cell = grid->cellRectPixels(grid->Row(), grid->Col());
    if (combo->parentWidget() != grid)
        combo->setParent(grid);
    combo->setGeometry(cell.left(), cell.top(), cell.width(), combo->sizeHint().height());
    combo->show();
    combo->raise();
}

Frm考评体系名称设置::Frm考评体系名称设置(QWidget *parent) : QDialog(parent)
{
    setObjectName(HeaderEditorWindow);
    setWindowTitle(QStringLiteral("考评体系名称设置"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(platform::TwipsToPixelsX(7980), platform::TwipsToPixelsY(8250));

    auto *outer = new QVBoxLayout(this);
    auto *head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("体系编号"), this), 0, 0);
    Text1[0] = new QLineEdit(this);
    head->addWidget(Text1[0], 0, 1);
    head->addWidget(new QLabel(QStringLiteral("体系名称"), this), 1, 0);
    Text1[1] = new QLineEdit(this);
    head->addWidget(Text1[1], 1, 1);
    outer->addLayout(head);
    auto *types = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        Option1[i] = new QRadioButton(SchemeTypes[i], this);
        types->addWidget(Option1[i]);
        connect(Option1[i], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
    }
    outer->addLayout(types);

    auto *frames = new QGridLayout;
    const QStringList captions = {QStringLiteral("考评部门"), QStringLiteral("考评岗位"), QStringLiteral("供方"),
                                  QStringLiteral("合同")};
    for (int i = 0; i < 4; ++i) {
        Frame1[i] = new QGroupBox(captions[i], this);
        frames->addWidget(Frame1[i], 0, 0);
    }
    // The supplier and contract combo boxes hold their lookups from the first
    // showing; they float over their frame's grid once it is built.
    for (QComboBox **c : {&Combo6, &Combo4, &Combo8, &Combo10}) {
        *c = new QComboBox(this);
        (*c)->hide();
    }
    connectPartyCombos();
    outer->addLayout(frames, 1);

    auto *foot = new QGridLayout;
    foot->addWidget(new QLabel(QStringLiteral("考评周期"), this), 0, 0);
    Text4 = new QPlainTextEdit(this);
    Text4->setFixedHeight(platform::TwipsToPixelsY(660));
    foot->addWidget(Text4, 0, 1, 1, 4);
    foot->addWidget(new QLabel(QStringLiteral("备注"), this), 1, 0);
    Text1Remark = new QPlainTextEdit(this);
    Text1Remark->setFixedHeight(platform::TwipsToPixelsY(720));
    foot->addWidget(Text1Remark, 1, 1, 1, 4);
    foot->addWidget(new QLabel(QStringLiteral("启用日期"), this), 2, 0);
    DTP1 = new QDateEdit(this);
    DTP1->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    DTP1->setCalendarPopup(true);
    foot->addWidget(DTP1, 2, 1);
    Command1 = new QPushButton(QStringLiteral("确定"), this);
    Command2 = new QPushButton(QStringLiteral("退出"), this);
    foot->setColumnStretch(2, 1);
    foot->addWidget(Command1, 2, 3);
    foot->addWidget(Command2, 2, 4);
    outer->addLayout(foot);

    for (int i = 1; i < 4; ++i)
        Frame1[i]->hide();
    Option1[0]->setChecked(true);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { platform::CloseScreen(this); });

    // Loading: the lookups come with the first showing, a frame's widgets when
    // the frame is first shown, the department tree (widget and nodes) when a
    // picker first shows it.
    CenterFormInMdi(this);
}

Frm考评体系名称设置::~Frm考评体系名称设置() = default;

void Frm考评体系名称设置::ensureFrame(int index)
{
    if (m_frameBuilt[index])
        return;
    m_frameBuilt[index] = true;
    // Built out of view, then shown with everything in it.
    QGroupBox *frame = Frame1[index];
    const bool shown = !frame->isHidden();
    if (shown)
        frame->hide();
    switch (index) {
    case 0:
        buildDepartmentFrame(frame);
        connectDepartmentFrame();
        MSFlexGrid1->setColWidth(MSFlexGrid1->Cols() - 1, 0);
        break;
    case 1:
        buildPostFrame(frame);
        connectPostFrame();
        MSFlexGrid2->setColWidth(MSFlexGrid2->Cols() - 1, 0);
        MSFlexGrid2->setColWidth(MSFlexGrid2->Cols() - 2, 0);
        fillPostLists();
        break;
    case 2:
        buildPartyFrame(frame, MSFlexGrid3, Combo6, Combo4, Command14, Command13, Command12);
        connectPartyFrame(true);
        MSFlexGrid3->setColWidth(MSFlexGrid3->Cols() - 1, 0);
        break;
    default:
        buildPartyFrame(frame, MSFlexGrid4, Combo8, Combo10, Command15, Command16, Command17);
        connectPartyFrame(false);
        MSFlexGrid4->setColWidth(MSFlexGrid4->Cols() - 1, 0);
        break;
    }
    // New widgets join the end of the tab order: the footer follows them again,
    // as it follows the frames in the window's layout.
    QWidget *prev = previousInFocusChain();
    while (prev != this && prev->focusPolicy() == Qt::NoFocus)
        prev = prev->previousInFocusChain();
    for (QWidget *w : std::initializer_list<QWidget *>{Text4, Text1Remark, DTP1, Command1, Command2, TreeView1}) {
        if (!w)
            continue;
        setTabOrder(prev, w);
        prev = w;
    }
    if (shown)
        frame->show();
}

void Frm考评体系名称设置::buildDepartmentFrame(QGroupBox *frame)
{
    auto *l = new QVBoxLayout(frame);
    MSFlexGrid1 = evalueeGrid(frame, QStringLiteral("序|<部门编号      |<部门名称                                  |"), 4);
    l->addWidget(MSFlexGrid1, 1);
    auto *b = new QHBoxLayout;
    Command3 = new QPushButton(AddEvalueeCaption, frame);
    Command4 = new QPushButton(QStringLiteral("确定"), frame);
    Command5 = new QPushButton(QStringLiteral("删除"), frame);
    b->addStretch();
    for (QPushButton *p : {Command3, Command4, Command5})
        b->addWidget(p);
    l->addLayout(b);
    Command6 = pickerButton(MSFlexGrid1);
    connect(Command6, &QToolButton::clicked, this, [this] { Command6_Click(); });
}

void Frm考评体系名称设置::buildPostFrame(QGroupBox *frame)
{
    auto *l = new QGridLayout(frame);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("员工类别"), frame));
    List2 = new QListWidget(frame);
    left->addWidget(List2, 1);
    Check1 = new QCheckBox(QStringLiteral("全选"), frame);
    left->addWidget(Check1);
    left->addWidget(new QLabel(QStringLiteral("岗位类别"), frame));
    Combo1 = new QComboBox(frame);
    left->addWidget(Combo1);
    l->addLayout(left, 0, 0, 2, 1);
    auto *dept = new QHBoxLayout;
    dept->addWidget(new QLabel(QStringLiteral("部门名称"), frame));
    Text2 = new QLineEdit(frame);
    dept->addWidget(Text2, 1);
    Command7 = new QPushButton(QStringLiteral("…"), frame);
    Command7->setFixedWidth(platform::TwipsToPixelsX(375));
    dept->addWidget(Command7);
    l->addLayout(dept, 0, 1);
    MSFlexGrid2 = evalueeGrid(frame, QStringLiteral("序|<部门          |<岗位编号  |<岗位名称[姓名]            ||"), 6);
    l->addWidget(MSFlexGrid2, 1, 1);
    auto *b = new QHBoxLayout;
    Command8 = new QPushButton(AddEvalueeCaption, frame);
    Command9 = new QPushButton(QStringLiteral("确定"), frame);
    Command10 = new QPushButton(QStringLiteral("删除"), frame);
    Command18 = new QPushButton(QStringLiteral("更新全部对象"), frame);
    Command9->setEnabled(false);
    Command10->setEnabled(false);
    b->addStretch();
    for (QPushButton *p : {Command8, Command9, Command10, Command18})
        b->addWidget(p);
    l->addLayout(b, 2, 0, 1, 2);
    l->setColumnStretch(1, 3);
    l->setColumnStretch(0, 1);
    Command11 = pickerButton(MSFlexGrid2);
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
}

void Frm考评体系名称设置::buildPartyFrame(QGroupBox *frame, platform::FlexGrid *&grid, QComboBox *category,
                                       QComboBox *item, QPushButton *&add, QPushButton *&ok, QPushButton *&del)
{
    auto *l = new QVBoxLayout(frame);
    grid = evalueeGrid(frame, QStringLiteral("序|<供方类别              |<供方名称                            |"), 4);
    l->addWidget(grid, 1);
    auto *b = new QHBoxLayout;
    add = new QPushButton(AddEvalueeCaption, frame);
    ok = new QPushButton(QStringLiteral("确定"), frame);
    del = new QPushButton(QStringLiteral("删除"), frame);
    ok->setEnabled(false);
    del->setEnabled(false);
    b->addStretch();
    for (QPushButton *p : {add, ok, del})
        b->addWidget(p);
    l->addLayout(b);
    category->setParent(grid);
    category->hide();
    item->setParent(grid);
    item->hide();
}

qint64 Frm考评体系名称设置::schemeId() const { return property("Tag").toString().toLongLong(); }

// ---- Activation and loading ----------------------------------------------------------

void Frm考评体系名称设置::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    Form_Activate();
    // A scheme of no known type leaves the first frame in view.
    for (int i = 0; i < 4; ++i)
        if (!Frame1[i]->isHidden())
            ensureFrame(i);
}

void Frm考评体系名称设置::Form_Activate()
{
    // The server's date starts a new scheme and the lists give its choices:
    // a window that could not read them closes.
    ui::LoadWindow(this, [&] {
        DTP1->setDate(common::ServerDateTime(db::main()).date());
        加载供方类别和合同类型();
        if (schemeId()) {
            加载体系();
            for (QRadioButton *o : Option1)
                o->setEnabled(false);
            setFramesEnabled(true);
        } else {
            for (QRadioButton *o : Option1)
                o->setEnabled(true);
            setFramesEnabled(false);
            清空输入框();
        }
    });
}

void Frm考评体系名称设置::setFramesEnabled(bool on)
{
    for (QGroupBox *f : Frame1)
        f->setEnabled(on);
}

void Frm考评体系名称设置::ensureTreeView()
{
    if (TreeView1)
        return;
    // Made hidden, after every other widget: last in the tab order, as the
    // window's layout has it.
    TreeView1 = new QTreeWidget(this);
    TreeView1->hide();
    TreeView1->setHeaderHidden(true);
    TreeView1->setGeometry(platform::TwipsToPixelsX(30), platform::TwipsToPixelsY(720), platform::TwipsToPixelsX(4545),
                           platform::TwipsToPixelsY(7185));
    setTabOrder(Command2, TreeView1);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *n) { TreeView1_NodeClick(n); });
}

void Frm考评体系名称设置::加载部门树()
{
    ensureTreeView();
    // The picker opens on the top level: deeper departments are made as the
    // user opens their parents.
    common::DepartmentTreeOptions options;
    options.childrenOnExpand = true;
    m_tree = std::make_unique<common::DepartmentTree>(TreeView1, options);
    m_tree->LoadDepartmentTree(db::main());
}

void Frm考评体系名称设置::ensureDepartmentTree()
{
    ensureTreeView();
    if (m_tree)
        return;
    try {
        加载部门树();
    } catch (const db::Error &e) {
        m_tree.reset();
        InfoBox(e.description());
    }
}

void Frm考评体系名称设置::加载供方类别和合同类型()
{
    const QStringList categories = SupplierCategoryEntries(db::main());
    const QStringList types = ContractTypeEntries(db::main());
    const QSignalBlocker b6(Combo6), b8(Combo8);
    Combo6->clear();
    Combo6->addItems(categories);
    Combo6->setCurrentIndex(-1);
    Combo8->clear();
    Combo8->addItems(types);
    Combo8->setCurrentIndex(-1);
}

void Frm考评体系名称设置::清空输入框()
{
    for (QLineEdit *t : {Text1[0], Text1[1], Text2})
        if (t)
            t->clear();
    Text4->clear();
    Text1Remark->clear();
    for (QComboBox *c : {Combo1, Combo4, Combo6, Combo8, Combo10}) {
        if (!c)
            continue;
        const QSignalBlocker b(c);
        if (c->isEditable())
            c->setEditText(QString());
        else
            c->setCurrentIndex(-1);
    }
}

void Frm考评体系名称设置::加载体系()
{
    const db::Db db = db::main();
    m_staffCategories = StaffCategoryEntries(db);
    m_postCategories = PostCategoryEntries(db);
    m_postListsRead = true;
    m_tickedCodes.clear();
    fillPostLists();
    const std::optional<SchemeHeader> h = ReadScheme(db, schemeId());
    if (!h) {
        InfoBox(QStringLiteral("该考评体系已经不存在！"));
        return;
    }
    DTP1->setDate(h->start.isValid() ? h->start.date() : common::ServerDateTime(db).date());
    Text1[0]->setText(h->number);
    Text1[1]->setText(h->name);
    Text4->setPlainText(h->cycle);
    Text1Remark->setPlainText(h->remark);
    m_tickedCodes = SplitCategoryCodes(h->categoryCodes);
    tickStaffCategories();
    const int type = SchemeTypes.indexOf(h->type);
    if (type < 0) {
        for (QRadioButton *o : Option1) {
            o->setAutoExclusive(false);
            o->setChecked(false);
            o->setAutoExclusive(true);
        }
        return;
    }
    Option1[type]->setChecked(true);
    Option1_Click(type);
    switch (type) {
    case 0: fillEvalueeGrid(MSFlexGrid1, EvalueeList::Plain); break;
    case 1: 岗位考评列表(); break;
    case 2: fillEvalueeGrid(MSFlexGrid3, EvalueeList::Supplier); break;
    case 3: fillEvalueeGrid(MSFlexGrid4, EvalueeList::Plain); break;
    }
}

void Frm考评体系名称设置::fillPostLists()
{
    if (!List2 || !m_postListsRead)
        return;
    {
        const QSignalBlocker b(List2);
        List2->clear();
        for (const QString &line : std::as_const(m_staffCategories)) {
            auto *item = new QListWidgetItem(line, List2);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    tickStaffCategories();
    const QSignalBlocker b(Combo1);
    Combo1->clear();
    Combo1->addItem(NoObjectiveData);
    Combo1->addItems(m_postCategories);
    Combo1->setCurrentIndex(0);
}

void Frm考评体系名称设置::tickStaffCategories()
{
    if (!List2)
        return;
    const QSignalBlocker b(List2);
    platform::ShowStoredChecks(List2, m_tickedCodes, [](const QString &entry) { return CodeOf(entry); });
}

void Frm考评体系名称设置::fillEvalueeGrid(platform::FlexGrid *grid, EvalueeList list)
{
    platform::FlexGridRows rows(grid->Cols());
    const bool empty = ReadEvalueeRows(db::main(), schemeId(), list, rows) == 0;
    grid->Fill(std::move(rows));
    if (grid == MSFlexGrid1) {
        if (empty) {
            startAddingDepartments();
        } else {
            Command4->setEnabled(false);
            Command5->setEnabled(false);
        }
        return;
    }
    QPushButton *ok = grid == MSFlexGrid3 ? Command13 : Command16;
    QPushButton *del = grid == MSFlexGrid3 ? Command12 : Command17;
    if (empty) {
        startAddingParties(grid);
    } else {
        ok->setEnabled(false);
        del->setEnabled(false);
    }
}

void Frm考评体系名称设置::startAddingDepartments()
{
    ResetToBlankRow(MSFlexGrid1, 2);
    PlaceCellButton(MSFlexGrid1, Command6);
    Command3->setText(CancelAddEvalueeCaption);
    Command5->setEnabled(false);
}

void Frm考评体系名称设置::startAddingParties(platform::FlexGrid *grid)
{
    const bool supplier = grid == MSFlexGrid3;
    ResetToBlankRow(grid, 1);
    floatPartyCategory(supplier);
    (supplier ? Command14 : Command15)->setText(CancelAddEvalueeCaption);
    (supplier ? Command12 : Command17)->setEnabled(false);
    (supplier ? Command13 : Command16)->setEnabled(true);
}

void Frm考评体系名称设置::岗位考评列表()
{
    platform::FlexGridRows rows(MSFlexGrid2->Cols());
    const bool empty = ReadEvalueeRows(db::main(), schemeId(), EvalueeList::Post, rows) == 0;
    MSFlexGrid2->Fill(std::move(rows));
    if (empty) {
        ResetToBlankRow(MSFlexGrid2, 2);
        PlaceCellButton(MSFlexGrid2, Command11);
        Command8->setText(CancelAddEvalueeCaption);
        Command9->setEnabled(true);
        Command10->setEnabled(false);
    } else {
        Command8->setText(AddEvalueeCaption);
        Command11->hide();
        Command9->setEnabled(false);
        Command10->setEnabled(false);
    }
}

// ---- Type switch, tree ----------------------------------------------------------------

void Frm考评体系名称设置::Option1_Click(int index)
{
    ensureFrame(index);
    // The frames share one place: the frame coming into view takes the place
    // of the one leaving it before it shows, so its contents are laid out
    // once, at the size they keep.
    QGroupBox *coming = Frame1[index];
    for (QGroupBox *f : Frame1)
        if (f != coming && !f->isHidden() && coming->isHidden())
            coming->setGeometry(f->geometry());
    for (int i = 0; i < 4; ++i)
        Frame1[i]->setVisible(i == index);
}

void Frm考评体系名称设置::Command6_Click()
{
    ensureDepartmentTree();
    const QPoint buttonLeft = Command6->mapTo(this, QPoint(0, 0));
    TreeView1->resize(qMax(40, buttonLeft.x() - TreeView1->x()), TreeView1->height());
    TreeView1->setVisible(!TreeView1->isVisible());
    TreeView1->raise();
    TreeView1->setProperty("Tag", QStringLiteral("BM"));
}

void Frm考评体系名称设置::Command7_Click()
{
    ensureDepartmentTree();
    const QPoint frameLeft = Frame1[1]->mapTo(this, QPoint(0, 0));
    const QPoint buttonLeft = Command7->mapTo(this, QPoint(0, 0));
    TreeView1->setGeometry(frameLeft.x(), TreeView1->y(), qMax(40, buttonLeft.x() - frameLeft.x()), TreeView1->height());
    TreeView1->setVisible(!TreeView1->isVisible());
    TreeView1->raise();
    TreeView1->setProperty("Tag", QStringLiteral("GW"));
}

void Frm考评体系名称设置::TreeView1_NodeClick(QTreeWidgetItem *node)
{
    if (!node || !TreeView1)
        return;
    const QString mode = TreeView1->property("Tag").toString();
    const QString text = node->text(0);
    if (mode == QStringLiteral("BM")) {
        const QString code = CodeOf(text);
        for (int r = 1; r < MSFlexGrid1->Rows(); ++r)
            if (MSFlexGrid1->TextMatrix(r, 1) == code) {
                PlainBox(text + QStringLiteral("已经在列表中"));
                return;
            }
        const int row = MSFlexGrid1->Row();
        MSFlexGrid1->setTextMatrix(row, 0, QString::number(row));
        MSFlexGrid1->setTextMatrix(row, 1, code);
        MSFlexGrid1->setTextMatrix(row, 2, NameOf(text));
        if (Command3->text() == CancelAddEvalueeCaption) {
            MSFlexGrid1->setRows(MSFlexGrid1->Rows() + 1);
            MSFlexGrid1->setRow(MSFlexGrid1->Rows() - 1);
            MSFlexGrid1->setCol(2);
            PlaceCellButton(MSFlexGrid1, Command6);
        }
        TreeView1->hide();
    } else if (mode == QStringLiteral("GW") && Text2) {
        Text2->clear();
        Text2->setText(text);
        TreeView1->hide();
    }
}

// ---- Saving ------------------------------------------------------------------------------

SchemeHeaderInput Frm考评体系名称设置::headerInput() const
{
    SchemeHeaderInput in;
    in.number = Text1[0]->text();
    in.name = Text1[1]->text();
    for (int i = 0; i < 4; ++i)
        if (Option1[i]->isChecked()) {
            in.type = SchemeTypes[i];
            break;
        }
    in.cycle = Text4->toPlainText();
    in.remark = Text1Remark->toPlainText();
    in.start = DTP1->date();
    return in;
}

QString Frm考评体系名称设置::lineText() const
{
    return Text1[0]->text().trimmed() + QLatin1Char(' ') + Text1[1]->text().trimmed();
}

void Frm考评体系名称设置::Command1_Click()
{
    if (const auto fault = CheckSchemeHeader(headerInput())) {
        InfoBox(fault->message);
        Text1[fault->field]->setFocus();
        return;
    }
    if (schemeId()) {
        保存体系修改();
        return;
    }
    保存新体系();
}

void Frm考评体系名称设置::保存新体系()
{
    qint64 id = 0;
    try {
        id = InsertScheme(db::main(), headerInput(), SessionDeptNo, SessionPostNo, SessionEmployeeNo);
    } catch (const Refused &r) {
        InfoBox(r.message());
        Text1[0]->setFocus();
        return;
    } catch (const db::Error &e) {
        InfoBox(e.description());
        return;
    }
    setProperty("Tag", QString::number(id));
    // The hub may have been closed meanwhile: then there is no line to add.
    if (auto *hub = dynamic_cast<Frm考评体系设置 *>(platform::ScreenRegistry::instance().instanceOf(HubScreen))) {
        hub->addSchemeLine(id, lineText());
        setProperty("Text1(0).Tag", QString::number(hub->List1->count() - 1));
    }
    for (QRadioButton *o : Option1)
        o->setEnabled(false);
    setFramesEnabled(true);
    try {
        加载体系();
    } catch (const db::Error &e) {
        InfoBox(e.description());
    }
    raise();
}

void Frm考评体系名称设置::保存体系修改()
{
    try {
        UpdateScheme(db::main(), schemeId(), headerInput(), SessionEmployeeNo);
    } catch (const Refused &r) {
        InfoBox(r.message());
        Text1[0]->setFocus();
        return;
    } catch (const db::Error &e) {
        InfoBox(e.description());
        return;
    }
    if (auto *hub = dynamic_cast<Frm考评体系设置 *>(platform::ScreenRegistry::instance().instanceOf(HubScreen))) {
        bool ok = false;
        const int index = property("Text1(0).Tag").toString().toInt(&ok);
        if (ok && hub->List1->item(index) && hub->List1->item(index)->data(Qt::UserRole).toLongLong() == schemeId())
            hub->setSchemeLine(index, lineText());
    }
    raise();
}

void RegisterHeaderEditor()
{
    platform::RegisterDialog(HeaderEditorWindow, [] { return new Frm考评体系名称设置; });
    platform::RegisterWindow(HeaderEditorWindow, [] { return new Frm考评体系名称设置; });
}

} // namespace evaluation::gui

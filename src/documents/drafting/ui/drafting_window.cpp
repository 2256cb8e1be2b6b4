/*
 * Runs the window in which a document is drafted, saved, sent and printed. Choosing a kind in the
 * tree sets the routing path, body template, attachments and seal; opening a stored document fills
 * the same places from its record. Both routes meet in shared members (Tag, numberTag,
 * currentDocumentId, bodyFormat, the path steps and the attachments), which draftInput gathers for
 * the checks and the save. A send saves first and then delivers what that save wrote. The body
 * lives in a rich-text box or in a web page that loads on its own time, so work on an HTML body
 * goes through limited waits.
 */
#include "drafting_window.h"

#include "documents/core/routing_batch.h"
#include "documents/drafting/drafting_attachments.h"
#include "documents/drafting/drafting_body.h"
#include "documents/drafting/drafting_open.h"
#include "documents/drafting/drafting_send.h"
#include "documents/paths/ui/format_bar.h"
#include "documents/paths/ui/path_editor.h"

#include "common/db.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/elidedlabel.h"
#include "platform/flexgrid.h"
#include "platform/handcursor.h"
#include "platform/paths.h"
#include "platform/richtextbox.h"
#include "platform/screens.h"
#include "platform/storedchoice.h"
#include "platform/storedfile.h"
#include "platform/ui.h"
#include "platform/valueboxes.h"
#include "platform/web/webbodyview.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace documents::drafting::gui {

namespace {

const QString kNoNumber = QStringLiteral("文号：保存时自动获得");
const QColor kEvenRowColour(167, 228, 252);
const QColor kTemplateRowColour(192, 192, 255);

QString exeTitle()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? ui::applicationTitle() : name;
}

void info(const QString &text)
{
    ui::MsgBox(text, ui::vbInformation, exeTitle());
}

// Restores the pointer when it goes out of scope.
struct Hourglass {
    // Qt keeps override cursors on a stack, so nested instances, such as the one in waitForPage
    // inside the one in 选择文件类型, each take back just their own.
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// ---- Link labels ---------------------------------------------------------------

DraftLink::DraftLink(const QString &text, QWidget *parent, std::function<void()> click)
    : QLabel(text, parent), onClick(std::move(click))
{
    setProperty("Tag", QStringLiteral("1"));
    setCursor(platform::HandCursor());
}

void DraftLink::mousePressEvent(QMouseEvent *e)
{
    QLabel::mousePressEvent(e);
    // The action runs on the press, not on the release, and comes last because it may close the
    // window that owns this label.
    if (isEnabled() && onClick)
        onClick();
}

void DraftLink::enterEvent(QEnterEvent *e)
{
    QLabel::enterEvent(e);
    setStyleSheet(QStringLiteral("color: red;"));
}

void DraftLink::leaveEvent(QEvent *e)
{
    QLabel::leaveEvent(e);
    // The hover colour is the label's whole style sheet, so leaving clears the sheet; any other
    // style set on a link would be lost here too.
    setStyleSheet(QString());
}

// ---- Construction --------------------------------------------------------------

frmXZ文件草稿箱New::frmXZ文件草稿箱New(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("新建文件"));
    // load() fills widgets that buildUi creates, so the order is fixed. A failed load is reported
    // there and noticed later by openHandOver through ui::LoadFailed.
    buildUi();
    load();
}

frmXZ文件草稿箱New::~frmXZ文件草稿箱New() = default;

// Builds and connects the widgets once, while the lists behind them are still empty. The handlers
// therefore check their index or selection themselves, and load() supplies the data afterwards.
void frmXZ文件草稿箱New::buildUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);

    // Command bar and title line.
    auto *bar = new QHBoxLayout;
    Label1[1] = new QLabel(QStringLiteral("新文件起草"), this);
    QFont big = Label1[1]->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    Label1[1]->setFont(big);
    bar->addWidget(Label1[1]);
    bar->addSpacing(24);
    Label24 = new QLabel(QStringLiteral("模板格式："), this);
    bar->addWidget(Label24);
    bar->addStretch();
    const char *commands[] = {"新草稿", "保存草稿", "发送", "打印", "退出"};
    for (int i = 0; i < 5; ++i) {
        // New, save and send go through runGuarded, which drops a command that arrives while
        // another is still running. The index is captured by value, so each link keeps its own.
        Label4[i] = new DraftLink(QString::fromUtf8(commands[i]), this, [this, i] {
            switch (i) {
            case 0: runGuarded([this] { 新建草稿(); return true; }); break;
            // runGuarded returns even when the save throws a std::exception, so the link is
            // enabled again after a failure as well.
            case 1: Label4[1]->setEnabled(false); runGuarded([this] { return 保存草稿(); }); Label4[1]->setEnabled(true); break;
            case 2: runGuarded([this] { return 发送文件(); }); break;
            case 3: 打印正文(); break;
            case 4: platform::CloseScreen(this); break;
            }
        });
        Label4[i]->setObjectName(QStringLiteral("Label4_%1").arg(i));
        bar->addSpacing(12);
        bar->addWidget(Label4[i]);
    }
    outer->addLayout(bar);

    auto *split = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(split, 1);

    // Left: the kind tree.
    auto *left = new QWidget(split);
    auto *leftLay = new QVBoxLayout(left);
    leftLay->setContentsMargins(0, 0, 0, 0);
    leftLay->addWidget(new QLabel(QStringLiteral("文件类型"), left));
    TreeView2 = new QTreeWidget(left);
    TreeView2->setHeaderHidden(true);
    leftLay->addWidget(TreeView2, 1);
    // Only real clicks are wanted. The setCurrentItem calls in 加载文件类型树 and selectKindByCode must
    // not run 选择文件类型, which would put the kind's default path over the one read from a stored
    // draft.
    connect(TreeView2, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { 选择文件类型(item); });

    // Right: header, path, attachments, body, in a column that scrolls when
    // the window is too low for all of them (the body keeps its height).
    auto *rightScroll = new QScrollArea(split);
    rightScroll->setObjectName(QStringLiteral("rightColumn"));
    rightScroll->setWidgetResizable(true);
    rightScroll->setFrameShape(QFrame::NoFrame);
    rightScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *right = new QWidget;
    rightScroll->setWidget(right);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    auto *head = new QGridLayout;
    rl->addLayout(head);
    Label1[39] = new QLabel(QStringLiteral("请选择文件类型"), right);
    Label13[0] = new QLabel(QStringLiteral("文件编号："), right);
    Label13[1] = new QLabel(kNoNumber, right);
    Label13[1]->setObjectName(QStringLiteral("Label13_1"));
    head->addWidget(Label1[39], 0, 0, 1, 2);
    head->addWidget(Label13[0], 0, 2);
    head->addWidget(Label13[1], 0, 3, 1, 3);

    const char *captions[] = {"文件标题", "拟稿人", "拟稿日期", "所属部门", "所属岗位", "到期日期", "紧急程度"};
    for (int i = 0; i < 7; ++i) {
        Text2[i] = new QLineEdit(right);
        Text2[i]->setObjectName(QStringLiteral("Text2_%1").arg(i));
    }
    Text2[1]->setReadOnly(true);
    // The three lists feed text fields that are hidden below. Text2[3] and Text2[4] hold the name
    // of the department and the post as text and the code in their Tag property, Text2[6] holds
    // the urgency, and draftInput reads these fields for the save.
    Combo3 = new QComboBox(right);
    Combo2 = new QComboBox(right);
    Combo1 = new QComboBox(right);
    connect(Combo3, &QComboBox::activated, this, [this](int i) { 部门选择(i); });
    connect(Combo2, &QComboBox::activated, this, [this](int i) { 岗位选择(i); });
    connect(Combo1, &QComboBox::activated, this, [this](int i) { Text2[6]->setText(Combo1->itemText(i)); });
    // The department, post and urgency fields show their lists' choices.
    for (int i : {3, 4, 6})
        Text2[i]->setVisible(false);
    auto addField = [&](int row, int col, const char *caption, QWidget *w) {
        head->addWidget(new QLabel(QString::fromUtf8(caption), right), row, col);
        head->addWidget(w, row, col + 1);
    };
    head->addWidget(new QLabel(QString::fromUtf8(captions[0]), right), 1, 0);
    head->addWidget(Text2[0], 1, 1, 1, 5);
    addField(2, 0, captions[1], Text2[1]);
    addField(2, 2, captions[3], Combo3);
    addField(2, 4, captions[4], Combo2);
    // One calendar popup serves both date fields. Its Tag property says which button opened it:
    // "2" sends the picked day to the draft date in Text2[2], anything else to the due date in
    // Text2[5].
    MonthView1 = new QCalendarWidget(this);
    MonthView1->setWindowFlags(Qt::Popup);
    MonthView1->hide();
    connect(MonthView1, &QCalendarWidget::clicked, this, [this](QDate d) {
        Text2[MonthView1->property("Tag").toString() == QLatin1String("2") ? 2 : 5]->setText(d.toString(QStringLiteral("yyyy-MM-dd")));
        MonthView1->hide();
    });
    auto dateField = [&](int idx) {
        platform::KeepValueWhole(Text2[idx], platform::WidestDate());
        auto *w = new QWidget(right);
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(Text2[idx]);
        auto *b = new QToolButton(w);
        b->setText(QStringLiteral("▼"));
        l->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, idx, b] {
            MonthView1->setProperty("Tag", QString::number(idx));
            MonthView1->move(b->mapToGlobal(QPoint(0, b->height())));
            MonthView1->show();
        });
        return w;
    };
    addField(3, 0, captions[2], dateField(2));
    addField(3, 2, captions[5], dateField(5));
    addField(3, 4, captions[6], Combo1);

    // Routing settings, seal and addressee.
    auto *opts = new QHBoxLayout;
    Check5 = new QCheckBox(QStringLiteral("审批文件"), right);
    Check8 = new QCheckBox(QStringLiteral("允许审批（回复）人修改正文"), right);
    Option3[0] = new QRadioButton(QStringLiteral("逐级流转"), right);
    Option3[1] = new QRadioButton(QStringLiteral("平行流转"), right);
    Option3[0]->setChecked(true);
    for (int i = 0; i < 2; ++i)
        connect(Option3[i], &QRadioButton::clicked, this, [this] {
            // The signal is clicked, which setChecked does not emit, so a stored or default path
            // keeps its own 顺序 when code sets the mode. A choice by the user renumbers the steps
            // in place before they are drawn again.
            NumberSteps(流转路径环节, Option3[1]->isChecked());
            刷新Grid2();
        });
    lockedPathLabel = new QLabel(QStringLiteral("（流转路径不能修改）"), right);
    lockedPathLabel->hide();
    Text11 = new QLineEdit(right);
    Text11->setReadOnly(true);
    Text11->setPlaceholderText(QStringLiteral("无需盖章"));
    auto *sealLink = new DraftLink(QStringLiteral("印章"), right, [this] {
        Picture1->setVisible(!Picture1->isVisible());
        Picture1->raise();
    });
    opts->addWidget(Check5);
    opts->addWidget(Check8);
    opts->addWidget(Option3[0]);
    opts->addWidget(Option3[1]);
    opts->addWidget(lockedPathLabel);
    opts->addStretch();
    opts->addWidget(sealLink);
    opts->addWidget(Text11);
    rl->addLayout(opts);

    Picture1 = new QFrame(right);
    Picture1->setFrameShape(QFrame::Box);
    auto *sealLay = new QHBoxLayout(Picture1);
    TreeView3 = new QTreeWidget(Picture1);
    TreeView3->setHeaderHidden(true);
    TreeView3->setMaximumHeight(110);
    sealLay->addWidget(TreeView3);
    auto *sealOk = new QPushButton(QStringLiteral("确定"), Picture1);
    sealLay->addWidget(sealOk);
    connect(sealOk, &QPushButton::clicked, Picture1, &QWidget::hide);
    connect(TreeView3, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        // "W" marks the 无需盖章 node made in load(). Picking it empties the field, and an empty field
        // is what 发送文件 takes as no seal.
        Text11->setText(item->data(0, Qt::UserRole).toString() == QLatin1String("W") ? QString() : item->text(0));
    });
    Picture1->hide();
    rl->addWidget(Picture1);

    auto *addr = new QHBoxLayout;
    addr->addWidget(new QLabel(QStringLiteral("收件人"), right));
    for (int i = 3; i <= 5; ++i) {
        Text1[i] = new QLineEdit(right);
        Text1[i]->setReadOnly(true);
        addr->addWidget(Text1[i]);
    }
    rl->addLayout(addr);

    // The planned path.
    MSFlexGrid2 = new platform::FlexGrid(right);
    MSFlexGrid2->setFixedRows(0);
    MSFlexGrid2->setFixedCols(0);
    MSFlexGrid2->setRows(0);
    MSFlexGrid2->setCols(3);
    MSFlexGrid2->setMaximumHeight(90);
    // The editor receives the addresses of this window's path list and flags, so its edits and the
    // window's own changes act on the same data. After changing them here, 刷新Grid2 must be called
    // for the editor to show it.
    pathEditor = new documents::paths::gui::PathEditor({this, MSFlexGrid2, &流转路径环节, &已设流转路径标志, &审批文件标志, &pathEditable,
                                                        Option3, {Text1[3], Text1[4], Text1[5]}}, right);
    rl->addWidget(pathEditor);
    rl->addWidget(MSFlexGrid2);

    // Attachments.
    auto *att = new QHBoxLayout;
    Label2[12] = new QLabel(QStringLiteral("附件"), right);
    Label2[13] = new QLabel(QStringLiteral("0件"), right);
    Label2[13]->setObjectName(QStringLiteral("Label2_13"));
    addAttachments = new DraftLink(QStringLiteral("+  添加附件"), right, [this] { 批添加附件(); });
    deleteAllAttachments = new DraftLink(QStringLiteral("× 删除全部附件"), right, [this] { 删除全部附件(); });
    deleteAllAttachments->setEnabled(false);
    // Label2(14), the one-file add, is kept hidden: the list link adds several.
    Label2[14] = new DraftLink(QStringLiteral("+ 添加附件"), right, [this] { 添加单个附件(); });
    Label2[14]->hide();
    att->addWidget(Label2[12]);
    att->addWidget(Label2[13]);
    att->addStretch();
    att->addWidget(addAttachments);
    att->addWidget(deleteAllAttachments);
    rl->addLayout(att);
    MSFlexGrid1 = new platform::FlexGrid(right);
    MSFlexGrid1->setFixedRows(0);
    MSFlexGrid1->setFixedCols(0);
    // Column 1 shows the file, columns 2 to 4 are the cells that attachmentClick answers, and
    // columns 5 and 6 carry the template mark and the record id at zero width.
    MSFlexGrid1->setCols(7);
    MSFlexGrid1->setRows(0);
    MSFlexGrid1->setMaximumHeight(100);
    connect(MSFlexGrid1, &platform::FlexGrid::Click, this, [this](int r, int c) { attachmentClick(r, c); });
    rl->addWidget(MSFlexGrid1);

    // The body: rich text with its formatting bar, or an HTML page.
    buildBodyPanels(right, rl);

    split->setStretchFactor(1, 1);
    split->setSizes({200, 800});
    platform::KeepColumnWhole(rightScroll);
    StatusBar1 = new QStatusBar(this);
    // The user's name, department and post as long as they are: cut with
    // an ellipsis, the whole on hover.
    StatusText = new QLabel(StatusBar1);
    StatusBar1->addWidget(StatusText, 1);
    platform::ElideWhereCut(StatusText);
    outer->addWidget(StatusBar1);
}

// ---- Start-up --------------------------------------------------------------------

void frmXZ文件草稿箱New::load()
{
    const db::Db db = db::main();
    StatusText->setText(SessionEmployeeName + QStringLiteral("    ") + SessionDeptName + QStringLiteral("    ") + SessionPostName);
    // The kinds, departments, urgencies and seals a save chooses among, or
    // none: a window that did not load says why and closes.
    ui::LoadWindow(this, [&] {
        pathEditor->load();
        加载文件类型树();
        拟稿人英文名 = 获取英文名(SessionEmployeeNo);
        for (auto *t : Text2)
            t->clear();
        流转路径环节.clear();
        已设流转路径标志 = false;
        Text2[1]->setText(SessionEmployeeName);
        Text2[2]->setText(common::ServerDateTime(db).date().toString(QStringLiteral("yyyy-MM-dd")));
        Combo3->clear();
        部门简称列表.clear();
        int chosen = -1;
        // The session's department is preselected when the user has it, otherwise the first one in
        // the list. 部门简称列表 grows in step with the combo, because draftInput uses the combo's index
        // to find the short name.
        for (const DeptEntry &d : UserDepartments(db, SessionEmployeeNo)) {
            Combo3->addItem(d.entry);
            部门简称列表 << d.shortName;
            if (chosen < 0 && CodeOfEntry(d.entry) == SessionDeptNo)
                chosen = Combo3->count() - 1;
        }
        if (chosen < 0 && Combo3->count() > 0)
            chosen = 0;
        if (chosen >= 0) {
            Combo3->setCurrentIndex(chosen);
            // setCurrentIndex does not emit activated, so the handler is called by hand to fill
            // the name, the code and the posts.
            部门选择(chosen);
        }
        读取紧急程度设置();
        TreeView3->clear();
        auto *none = new QTreeWidgetItem(TreeView3, {QStringLiteral("无需盖章")});
        none->setData(0, Qt::UserRole, QStringLiteral("W"));
        for (const SealEntry &s : SealsInUse(db)) {
            auto *n = new QTreeWidgetItem(TreeView3, {s.name});
            n->setData(0, Qt::UserRole, QStringLiteral("Z") + QString::number(s.id));
        }
    }, [](const std::exception &e) { info(QString::fromUtf8(e.what())); });
    MSFlexGrid1->setColWidth(0, 165);
    MSFlexGrid1->setColWidth(1, 5000);
    for (int c : {2, 3, 4}) {
        MSFlexGrid1->setColWidth(c, 600);
        MSFlexGrid1->setColAlignment(c, 4);
    }
    MSFlexGrid1->setColWidth(5, 0);
    MSFlexGrid1->setColWidth(6, 0);
    for (int c = 0; c < MSFlexGrid2->Cols(); ++c)
        MSFlexGrid2->setColWidth(c, 4300);
    bodyFormat.clear();
    Picture6->hide();
    // The commands stay off even when the custom kind is already selected. openHandOver brings
    // them on later, through 新建草稿 and 选择文件类型 or from the opened record.
    setCommandsEnabled(false);
    Label4[4]->setEnabled(true);
}

// Covers new, save, send and print, indexes 0 to 3. The exit link at index 4 is left out so that
// it keeps working when no kind is chosen.
void frmXZ文件草稿箱New::setCommandsEnabled(bool on)
{
    for (int i = 0; i < 4; ++i)
        Label4[i]->setEnabled(on);
}

// Each node's UserRole holds an index into m_kinds for a kind and -1 for a type, which is how
// selectedKind tells them apart. The index is the list's size before the append, so the first kind
// gets 0 and a custom kind after three others gets 3. Tree and list have to be rebuilt together,
// or a node would lead to another kind's settings.
void frmXZ文件草稿箱New::加载文件类型树()
{
    TreeView2->clear();
    m_kinds.clear();
    const KindTree tree = LoadKindTree(db::main(), SessionDeptNo);
    for (const TypeNode &t : tree.types) {
        auto *type = new QTreeWidgetItem(TreeView2, {t.name});
        type->setData(0, Qt::UserRole, -1);
        type->setData(0, Qt::UserRole + 1, t.code);
        for (const KindNode &k : t.kinds) {
            auto *kind = new QTreeWidgetItem(type, {k.text});
            kind->setData(0, Qt::UserRole, int(m_kinds.size()));
            kind->setData(0, Qt::UserRole + 1, k.settings.文件编号);
            m_kinds << k.settings;
        }
    }
    // The custom kind goes in last; selectKindByCode takes the last node of the tree for it.
    if (tree.customListed) {
        auto *type = new QTreeWidgetItem(TreeView2, {QStringLiteral("自定义")});
        type->setData(0, Qt::UserRole, -1);
        auto *kind = new QTreeWidgetItem(type, {QStringLiteral("自定义文件")});
        kind->setData(0, Qt::UserRole, int(m_kinds.size()));
        kind->setData(0, Qt::UserRole + 1, QStringLiteral("自定义文件"));
        m_kinds << CustomKind();
        type->setExpanded(true);
        TreeView2->setCurrentItem(kind);
        Label1[39]->setText(QStringLiteral("自定义文件"));
    }
    TreeView2->expandAll();
}

// Null when nothing is selected or the node is a type. The pointer leads into m_kinds and holds
// until 加载文件类型树 fills that list again.
const KindSettings *frmXZ文件草稿箱New::selectedKind() const
{
    const QTreeWidgetItem *item = TreeView2->currentItem();
    if (!item)
        return nullptr;
    const int i = item->data(0, Qt::UserRole).toInt();
    return i >= 0 && i < m_kinds.size() ? &m_kinds[i] : nullptr;
}

// ---- Choosing a kind --------------------------------------------------------------

void frmXZ文件草稿箱New::选择文件类型(QTreeWidgetItem *node)
{
    if (!node)
        return;
    try {
        // Tag and 关联起草标志 decide how much a click replaces. For a new or a linked draft the kind
        // also brings its body template, attachments, seal and approval setting. Otherwise the
        // opened document's body and attachments stay, while the path is loaded anew and the seal
        // field is cleared.
        已设流转路径标志 = false;
        Label1[39]->setText(node->text(0));
        Label13[1]->setText(kNoNumber);
        numberTag.clear();
        TreeView2->setCurrentItem(node);
        const KindSettings *kind = selectedKind();
        // A type node has no settings to draft with: the commands go off, and neither the
        // rich-text panel (Picture6) nor the web panel (Picture9) is shown.
        if (!kind) {
            setCommandsEnabled(false);
            Picture6->hide();
            Picture9->hide();
            return;
        }
        setCommandsEnabled(true);
        const KindSettings k = *kind;
        // A kind with a 流程类型 fixes the routing mode: "多级" checks button 0, other text button 1.
        // 加载默认流转路径 has to come after this, because it may check the other button and lock both.
        const bool fixedMode = !k.流程类型.isEmpty();
        Option3[0]->setEnabled(!fixedMode);
        Option3[1]->setEnabled(!fixedMode);
        if (fixedMode)
            Option3[k.流程类型 == QStringLiteral("多级") ? 0 : 1]->setChecked(true);
        加载默认流转路径();
        if (Tag.isEmpty() || 关联起草标志) {
            Hourglass wait;
            std::optional<BodyTemplate> t;
            if (!k.isCustom())
                t = LoadBodyTemplate(db::main(), k.kindId);
            // The custom kind is not looked up at all, and a kind without a template ends up here
            // too; both start with an empty rich-text body.
            if (!t) {
                showRtfBody(QString(), QStringLiteral("模板格式：(默认格式)RTF格式"));
                bodyFormat = QStringLiteral("RTF");
            } else if (t->isHtml()) {
                下载模板图片(t->id);
                showHtmlBody(SafeFileName(t->title.isEmpty() ? QStringLiteral("模板.html") : t->title), t->content);
            } else {
                showRtfBody(t->content, QStringLiteral("模板格式：RTF格式"));
                // An empty bodyFormat still counts as rich text, since the tests in this window
                // ask only whether it is "HTML". draftInput hands the value on as bodyKind.
                bodyFormat.clear();
            }
        }
        Check5->setEnabled(k.isCustom());
        if (k.isCustom()) {
            // The custom kind starts without a path, so whatever 加载默认流转路径 just loaded is dropped.
            // 发送文件 refuses while 已设流转路径标志 is false.
            流转路径环节.clear();
            已设流转路径标志 = false;
            MSFlexGrid2->setRows(0);
        }
        Text11->clear();
        Check5->setChecked(审批文件标志 == 1);
        if (Tag.isEmpty() || 关联起草标志) {
            加载附件模板();
            Text11->setText(k.印章名称);
            Check5->setChecked(k.审批文件);
        }
    } catch (const std::exception &e) {
        info(QString::fromUtf8(e.what()));
    }
}

// Looks up the default path by the kind's code and the department shown in Combo3. The old steps
// are cleared before anything can fail, so after an error, or with no kind selected, the window
// has no path rather than one that belongs to another kind.
void frmXZ文件草稿箱New::加载默认流转路径()
{
    const KindSettings *kind = selectedKind();
    流转路径环节.clear();
    已设流转路径标志 = false;
    MSFlexGrid2->setRows(0);
    if (!kind)
        return;
    try {
        const DefaultPath p = LoadDefaultPath(db::main(), kind->文件编号, Combo3->currentText());
        if (!p.kindFound) {
            pathEditable = true;
            审批文件标志 = 0;
            Check5->setChecked(false);
            Check5->setEnabled(true);
        } else {
            审批文件标志 = p.approval ? 1 : 0;
            Check5->setChecked(p.approval);
            Option3[p.singleStage ? 1 : 0]->setChecked(true);
            pathEditable = p.editable;
            lockedPathLabel->setVisible(!p.editable);
            if (!p.editable) {
                // The buttons are only ever locked here; 选择文件类型 enables them again when a kind
                // without a fixed mode is clicked.
                Option3[0]->setEnabled(false);
                Option3[1]->setEnabled(false);
            }
            if (p.headMissing)
                ui::MsgBox(HeadNotFoundText(Combo3->currentText()));
        }
        流转路径环节 = p.steps;
        已设流转路径标志 = !流转路径环节.isEmpty();
        刷新Grid2();
    } catch (const std::exception &e) {
        info(QString::fromUtf8(e.what()));
    }
}

// Once buildUi has made the path editor, it does the drawing. Without it the steps are written
// straight into the grid, from left to right and then down.
void frmXZ文件草稿箱New::刷新Grid2()
{
    if (pathEditor) { // the cards, selection and edits of the path panels
        pathEditor->刷新Grid2();
        return;
    }
    MSFlexGrid2->setRows(0);
    if (!已设流转路径标志)
        return;
    const int cols = MSFlexGrid2->Cols();
    const bool single = Option3[1]->isChecked();
    // Rounds up to whole rows: 7 steps in 3 columns need (7 + 2) / 3 = 3 rows. Step index 4 then
    // lands in row 4 / 3 = 1, column 4 % 3 = 1.
    MSFlexGrid2->setRows(int((流转路径环节.size() + cols - 1) / cols));
    for (int i = 0; i < 流转路径环节.size(); ++i) {
        const PathStep &s = 流转路径环节[i];
        const QString mark = 审批文件标志 == 1 ? (s.是否主送 ? QStringLiteral("审批环节") : QStringLiteral("非审批环节"))
                                               : (s.是否主送 ? QStringLiteral("需回复") : QStringLiteral("不需回复"));
        // Parallel steps have no sequence to show, so the "[ n ]" prefix appears in step-by-step
        // mode alone.
        const QString text = (single ? QString() : QStringLiteral("[ ") + s.顺序 + QStringLiteral(" ] ")) + s.职能部门名称 + QLatin1Char(' ') +
                             s.岗位名称 + (s.姓名.isEmpty() ? QString() : QLatin1Char(' ') + s.姓名) + QStringLiteral(" (") + mark + QLatin1Char(')');
        MSFlexGrid2->setTextMatrix(i / cols, i % cols, text);
    }
}

// ---- Department, post, addressee ------------------------------------------------

void frmXZ文件草稿箱New::部门选择(int index)
{
    if (index < 0 || index >= Combo3->count())
        return;
    try {
        // A reopened draft may name a department outside the user's own list, shown as an extra
        // entry. It is restored through showDraftPlace so that the draft's post comes back with
        // it. The two do not call each other endlessly, because showDraftPlace calls this method
        // only for a choice inside the list.
        if (platform::StoredChoiceIsOutsideList(Combo3)) { // the draft's own, picked again
            showDraftPlace(m_draftPlace.dept, m_draftPlace.post);
            return;
        }
        const QString entry = Combo3->itemText(index);
        const QString code = CodeOfEntry(entry);
        Text2[3]->setText(NameOfEntry(entry));
        Text2[3]->setProperty("Tag", code);
        Combo2->clear();
        Combo2->addItems(UserPostsIn(db::main(), SessionEmployeeNo, code));
        if (Combo2->count() > 0) {
            Combo2->setCurrentIndex(0);
            岗位选择(0);
        } else {
            Text2[4]->clear();
            Text2[4]->setProperty("Tag", QString());
        }
        // A first step that goes to the department's head has to follow the chosen department, so
        // its head is looked up again when the code differs. Other first steps, and a head step
        // already in this department, stay as planned.
        if (已设流转路径标志 && !流转路径环节.isEmpty() && 流转路径环节[0].部门主管审批 == 1 && 流转路径环节[0].部门 != code) {
            bool missing = false;
            const QString order = 流转路径环节[0].顺序;
            流转路径环节[0] = HeadStepFor(db::main(), entry, &missing);
            // The step is replaced as a whole, so its old 顺序 is put back to keep its place in the
            // path.
            流转路径环节[0].顺序 = order;
            if (missing)
                ui::MsgBox(HeadNotFoundText(entry));
            刷新Grid2();
        }
    } catch (const std::exception &e) {
        info(QString::fromUtf8(e.what()));
    }
}

void frmXZ文件草稿箱New::岗位选择(int index)
{
    if (index < 0 || index >= Combo2->count())
        return;
    // The code comes from m_draftPlace here, not from the list text. When no entry was found for
    // the post, its code is shown in place of a name.
    if (platform::StoredChoiceIsOutsideList(Combo2)) { // the draft's own post
        Text2[4]->setText(m_draftPlace.postEntry.isEmpty() ? m_draftPlace.post : NameOfEntry(m_draftPlace.postEntry));
        Text2[4]->setProperty("Tag", m_draftPlace.post);
        return;
    }
    const QString entry = Combo2->itemText(index);
    Text2[4]->setText(NameOfEntry(entry));
    Text2[4]->setProperty("Tag", CodeOfEntry(entry));
}

// Shows the department and post that a draft was stored with, even when the user's lists do not
// have them. m_draftPlace has to be set first, because 部门选择 and 岗位选择 read it for choices outside
// the lists.
void frmXZ文件草稿箱New::showDraftPlace(const QString &dept, const QString &post)
{
    const db::Db db = db::main();
    m_draftPlace = {dept, post, dept.isEmpty() ? std::nullopt : DepartmentEntry(db, dept),
                    post.isEmpty() ? QString() : PostEntry(db, post)};
    platform::ShowStoredChoice(Combo3, dept, CodeOfEntry, m_draftPlace.deptEntry ? m_draftPlace.deptEntry->entry : QString());
    if (Combo3->currentIndex() >= 0 && !platform::StoredChoiceIsOutsideList(Combo3)) {
        部门选择(Combo3->currentIndex()); // its name and the user's posts there
    } else {
        Text2[3]->setText(m_draftPlace.deptEntry ? NameOfEntry(m_draftPlace.deptEntry->entry) : QString());
        Text2[3]->setProperty("Tag", dept);
        Combo2->clear();
        if (!dept.isEmpty())
            Combo2->addItems(UserPostsIn(db, SessionEmployeeNo, dept));
    }
    // Has to follow the filling of Combo2: 部门选择 selects the user's first post in the department,
    // and this puts the draft's own post in its place.
    platform::ShowStoredChoice(Combo2, post, CodeOfEntry, m_draftPlace.postEntry);
    if (Combo2->currentIndex() >= 0) {
        岗位选择(Combo2->currentIndex());
    } else {
        Text2[4]->clear();
        Text2[4]->setProperty("Tag", QString());
    }
}

// Undoes showDraftPlace before another document is opened. Entries outside the user's lists are
// dropped, an outside department gives way to the session's one or else the first in the list, and
// 部门选择 fills the posts again. When both choices are inside the lists, nothing changes.
void frmXZ文件草稿箱New::leaveDraftPlace()
{
    if (!platform::StoredChoiceIsOutsideList(Combo3) && !platform::StoredChoiceIsOutsideList(Combo2))
        return;
    platform::DropStoredChoice(Combo2);
    if (platform::StoredChoiceIsOutsideList(Combo3)) {
        platform::DropStoredChoice(Combo3);
        int chosen = Combo3->count() > 0 ? 0 : -1;
        for (int i = 0; i < Combo3->count(); ++i)
            if (CodeOfEntry(Combo3->itemText(i)) == SessionDeptNo) {
                chosen = i;
                break;
            }
        Combo3->setCurrentIndex(chosen);
    }
    if (Combo3->currentIndex() >= 0)
        部门选择(Combo3->currentIndex());
}

// An unknown post leaves the three fields as they are, so the opening clears them before it calls
// this. The code goes into the Tag property of Text1[4], where draftInput picks it up as
// recipientPost.
void frmXZ文件草稿箱New::获取收件岗位(const QString &postCode)
{
    const auto r = LoadRecipient(db::main(), postCode);
    if (!r)
        return;
    Text1[3]->setText(r->deptName);
    Text1[4]->setText(r->postName);
    Text1[4]->setProperty("Tag", postCode);
    Text1[5]->setText(r->holder);
    Text1[5]->setProperty("Tag", r->english);
}

// ---- Bodies ------------------------------------------------------------------------

QString frmXZ文件草稿箱New::HtmlFolder() const
{
    return platform::workFolder(QStringLiteral("HTMLTemplate"));
}

// Pass stored as true only for a body read from a record: its exact text is then kept, and
// currentBodyText can write it back unchanged. The modified flag is reset after the text is set so
// that loading does not count as an edit. bodyFormat is left to the caller.
void frmXZ文件草稿箱New::showRtfBody(const QString &rtf, const QString &caption, bool stored)
{
    Text3->setTextRTF(rtf);
    Text3->document()->setModified(false);
    m_storedRtf = stored ? std::optional<QString>(rtf) : std::nullopt;
    Label24->setText(caption);
    Picture9->hide();
    Picture6->show();
    Combo4->clear();
    Command2->setEnabled(false);
}

// Writes the page into HtmlFolder under fileName, loads it from there and waits a limited time for
// it. A name that cannot be used or a file that cannot be written throws before the panels are
// switched, and the caller reports it.
void frmXZ文件草稿箱New::showHtmlBody(const QString &fileName, const QString &html)
{
    m_storedRtf.reset();
    const QString folder = HtmlFolder();
    const QString path = platform::safeChildPath(folder, fileName);
    if (path.isEmpty())
        throw std::runtime_error(QStringLiteral("模板文件名“%1”不能使用").arg(fileName).toStdString());
    // Pictures are looked up without regard to letter case: a picture stored
    // as fileimg/a.png answers a body that asks for fileimg/A.PNG.
    for (const QString &name : BodyPictureNames(html)) {
        const QString exact = QDir(folder).filePath(name);
        if (QFileInfo::exists(exact))
            continue;
        const QString found = FindInFolderIgnoringCase(folder, name);
        if (!found.isEmpty() && QFileInfo::exists(found))
            QFile::copy(found, exact);
    }
    if (!platform::WebBodyView::writeWorkingFile(path, html))
        throw std::runtime_error(QStringLiteral("无法写入文件 %1").arg(path).toStdString());
    // The view is created for the first HTML body and kept for later ones. Connecting inside this
    // branch ties each signal once; doing it at every opening would run the handlers several times
    // for one page.
    if (!WebBrowser1) {
        WebBrowser1 = new platform::WebBodyView(webPageArea);
        connect(HScroll2, &QScrollBar::valueChanged, this, [this] { HScroll2_Change(); });
        connect(WebBrowser1, &platform::WebBodyView::bodyLoaded, this, [this](bool ok) { bodyPageLoaded(ok); });
    }
    Label24->setText(QStringLiteral("模板格式：HTML格式"));
    bodyFormat = QStringLiteral("HTML");
    Picture6->hide();
    Picture9->show();
    网页布局(false);
    Combo4->clear();
    可插入行.clear();
    Command2->setEnabled(false);
    if (pageNote)
        pageNote->hide();
    WebBrowser1->Navigate(path);
    // The page is there in a moment; one that is not within the wait is said
    // to be missing, and the opening goes on without it (a page that loads
    // later is taken then).
    m_pageWaiting = true;
    waitForPage(BodyPageLoadingText(), [this] { WebBrowser1->waitLoaded(kBodyPageWaitMs); });
    m_pageWaiting = false;
    if (WebBrowser1->isLoaded())
        插入行列表();
}

// Runs a wait under the hourglass and shows `what` over the page once it has lasted
// kPageWaitWordsAfterMs. The timer fires only if the wait processes events. Capturing `what` by
// reference works because the timer is local and ends with this call.
void frmXZ文件草稿箱New::waitForPage(const QString &what, const std::function<void()> &wait)
{
    Hourglass busy;
    QTimer later;
    later.setSingleShot(true);
    connect(&later, &QTimer::timeout, this, [this, &what] { showPageNote(what); });
    later.start(kPageWaitWordsAfterMs);
    wait();
    later.stop();
    // The words over the page say what it is now.
    if (WebBrowser1 && WebBrowser1->isLoaded()) {
        if (pageNote)
            pageNote->hide();
    } else {
        // The note goes by the state of the page, not by how the wait ended. The wording differs
        // between a page that did not load and a view that is absent or has no engine.
        showPageNote(BodyPageNotShownText(WebBrowser1 && WebBrowser1->hasEngine()));
    }
}

// A page may arrive after showHtmlBody has stopped waiting, and its rows are then listed from
// here. During that wait the listing is skipped, because showHtmlBody does it afterwards and a
// second wait would otherwise start inside the first.
void frmXZ文件草稿箱New::bodyPageLoaded(bool ok)
{
    if (!ok) {
        showPageNote(BodyPageNotShownText(true));
        return;
    }
    if (pageNote)
        pageNote->hide();
    if (!m_pageWaiting) // a page that came after the opening's wait
        插入行列表();
}

// The note is made when it is first needed. It shares the parent webPageArea with the web view, so
// it has to be raised to lie above the page. The text is set before placing, because the height
// depends on it.
void frmXZ文件草稿箱New::showPageNote(const QString &text)
{
    if (!pageNote) {
        pageNote = new QLabel(webPageArea);
        pageNote->setObjectName(QStringLiteral("pageNote"));
        pageNote->setWordWrap(true);
        pageNote->setMargin(8);
        pageNote->setFrameShape(QFrame::Box);
        pageNote->setAutoFillBackground(true);
        QPalette p = pageNote->palette();
        p.setColor(QPalette::Window, QColor(255, 255, 225));
        pageNote->setPalette(p);
    }
    pageNote->setText(text);
    placePageNote();
    pageNote->show();
    pageNote->raise();
}

void frmXZ文件草稿箱New::placePageNote()
{
    if (!pageNote)
        return;
    // In a page area 400 wide the note is 384 wide, 8 in from the left; in areas narrower than 136
    // it stays at 120. The height follows from wrapping the text at that width.
    const int width = std::max(120, webPageArea->width() - 16);
    pageNote->setGeometry(8, 8, width, pageNote->heightForWidth(width));
}

// Reads the named rows from the page as it stands now, not from the stored body. Combo4 and 可插入行
// are filled in the same order, so insertNamedRow can use the combo's index directly. A page that
// gives no answer in time is treated as having an empty body.
void frmXZ文件草稿箱New::插入行列表()
{
    Combo4->clear();
    可插入行.clear();
    if (!WebBrowser1 || !WebBrowser1->isLoaded())
        return;
    waitForPage(BodyPageReadingText(), [this] { 可插入行 = NamedRows(WebBrowser1->BodyHtml(kBodyPageWaitMs).value_or(QString())); });
    for (const NamedRow &r : 可插入行)
        Combo4->addItem(r.name);
    Command2->setEnabled(false);
}

// Takes the whole body out of the page, inserts the row into that text and puts the result back.
// The chosen row comes from the list read by 插入行列表.
void frmXZ文件草稿箱New::insertNamedRow()
{
    const int i = Combo4->currentIndex();
    if (!WebBrowser1 || i < 0 || i >= 可插入行.size())
        return;
    bool replaced = false;
    waitForPage(BodyPageReadingText(), [&] {
        if (const std::optional<QString> body = WebBrowser1->BodyHtml(kBodyPageWaitMs)) {
            const QString changed = InsertNamedRow(*body, 可插入行[i]);
            // A text that did not change counts as done and is not written back. The flag stays
            // false when the reading gives nothing or the writing fails, and the user is then told
            // that no row was inserted.
            replaced = changed == *body || WebBrowser1->setBodyHtml(changed, kBodyPageWaitMs);
        }
    });
    if (!replaced) // nothing read or replaced: the body stays as it was
        info(QStringLiteral("无法读取正文网页的内容（网页没有打开或没有响应），没有插入行。"));
}

// Gives the body as it is to be stored under this number. For rich text the placeholders are
// filled in the box itself, not in a copy, so saveDraft has to restore the box before a second
// call and after a failed save.
QString frmXZ文件草稿箱New::currentBodyText(const QString &number)
{
    if (bodyFormat == QLatin1String("HTML"))
        return 获取网页内容(number);
    // The RTF placeholders, each first occurrence, centred.
    const QList<QPair<QString, QString>> fills = {
        {QStringLiteral("{文件编号}"), number},
        {QStringLiteral("{所属部门}"), Text2[3]->text()},
        {QStringLiteral("{紧急程度}"), Text2[6]->text()},
        {QStringLiteral("{主题}"), Text2[0]->text()},
    };
    for (const auto &[placeholder, value] : fills) {
        if (Text3->Find(placeholder, 0) >= 0) {
            Text3->setSelText(value);
            // The caret stands behind the inserted value, so the selection is moved back over it
            // before it is aligned: a value of 6 characters ending at 26 is selected from 20 with
            // length 6.
            Text3->setSelStart(Text3->SelStart() - int(value.size()));
            Text3->setSelLength(int(value.size()));
            Text3->setSelAlignment(2);
        }
    }
    // A stored body the user has not touched (nor a placeholder filled) is
    // written back as it was read.
    if (m_storedRtf && !Text3->document()->isModified())
        return *m_storedRtf;
    return Text3->TextRTF();
}

// ---- Attachments ---------------------------------------------------------------------

void frmXZ文件草稿箱New::fillAttachmentGrid()
{
    // Grid row r shows attachments[r]. attachmentClick uses the clicked row as an index into the
    // list, so the two have to be kept in step by filling the grid again after a change.
    MSFlexGrid1->setRows(int(attachments.size()));
    for (int r = 0; r < attachments.size(); ++r) {
        const AttachmentRow &a = attachments[r];
        // A prescribed attachment opened for editing is named by its file,
        // never by the work copy's place on this workstation.
        MSFlexGrid1->setTextMatrix(r, 1, a.isPrescribed() && !a.isPlaceholder() ? QFileInfo(a.file).fileName() : a.file);
        MSFlexGrid1->setTextMatrix(r, 2, a.link.isEmpty() ? QStringLiteral("浏览") : a.link);
        MSFlexGrid1->setTextMatrix(r, 3, QStringLiteral("更新"));
        MSFlexGrid1->setTextMatrix(r, 4, QStringLiteral("删除"));
        MSFlexGrid1->setTextMatrix(r, 5, a.templateMark);
        // A record id of 0 belongs to a file that has not been stored yet and is shown as an empty
        // cell.
        MSFlexGrid1->setTextMatrix(r, 6, a.recordId ? QString::number(a.recordId) : QString());
        MSFlexGrid1->setRowData(r, a.rowData);
        MSFlexGrid1->setCellBackColor(r, 1, r % 2 == 0 ? (a.isPlaceholder() ? kTemplateRowColour : kEvenRowColour) : MSFlexGrid1->BackColor());
        for (int c : {2, 3, 4})
            MSFlexGrid1->setCellForeColor(r, c, QColor(0, 0, 255));
    }
    Label2[13]->setText(AttachmentCountText(attachments.size()));
    // The delete-all link follows the deletable rows.
    bool deletable = false;
    for (const AttachmentRow &a : attachments)
        deletable = deletable || !a.isPrescribed();
    deleteAllAttachments->setEnabled(deletable);
}

// Replaces the whole list with the kind's prescribed files, so files added by hand leave the list
// when a new draft changes its kind. Without a kind the list becomes empty.
void frmXZ文件草稿箱New::加载附件模板()
{
    const KindSettings *kind = selectedKind();
    Label13[0]->setText(QStringLiteral("文件编号：") + (kind ? kind->文件编号 : QString()));
    try {
        attachments = kind ? LoadAttachmentTemplates(db::main(), kind->文件编号, DraftWorkFolder()) : QList<AttachmentRow>();
        fillAttachmentGrid();
    } catch (const std::exception &e) {
        info(QString::fromUtf8(e.what()));
    }
}

// Lets a database error through to the caller, unlike 加载附件模板, so that a failed opening switches
// the commands off. listOnly is true for a reopened draft and false for a redraft or a forward.
void frmXZ文件草稿箱New::文件附件列表(qint64 documentId, bool listOnly)
{
    attachments = ListAttachments(db::main(), documentId, listOnly, DraftWorkFolder());
    fillAttachmentGrid();
}

// Only the chosen paths enter the list. They reach SaveDraft through draftInput, so nothing is
// stored before the next save. A file chosen twice is listed twice.
void frmXZ文件草稿箱New::批添加附件()
{
    const QStringList files = ui::dialogs().openFiles(QString(), QString(), DraftAttachmentFilter);
    for (const QString &f : files) {
        AttachmentRow a;
        a.file = f;
        a.link = QStringLiteral("浏览");
        attachments << a;
    }
    fillAttachmentGrid();
}

void frmXZ文件草稿箱New::删除附件(int row)
{
    if (row < 0 || row >= attachments.size())
        return;
    if (attachments[row].isPrescribed()) {
        ui::MsgBox(PrescribedNotDeletableText);
        return;
    }
    try {
        // A stored attachment is deleted from the database at once, not at the next save. That
        // comes before the removal from the list, so a failed delete leaves the row on screen.
        if (attachments[row].recordId)
            DeleteStoredAttachment(db::main(), currentDocumentId, attachments[row].recordId);
        attachments.removeAt(row);
        fillAttachmentGrid();
    } catch (const std::exception &e) {
        info(QString::fromUtf8(e.what()));
    }
}

void frmXZ文件草稿箱New::删除全部附件()
{
    try {
        // The index moves on only past a prescribed row, because after a removal the next row
        // slides into the same place. With one prescribed row and two others, r goes 0, 1, 1 and
        // the loop ends at a size of 1.
        for (int r = 0; r < attachments.size();) {
            if (attachments[r].isPrescribed()) {
                ++r;
                continue;
            }
            if (attachments[r].recordId)
                DeleteStoredAttachment(db::main(), currentDocumentId, attachments[r].recordId);
            attachments.removeAt(r);
        }
        fillAttachmentGrid();
    } catch (const std::exception &e) {
        info(QString::fromUtf8(e.what()));
    }
}

void frmXZ文件草稿箱New::attachmentClick(int row, int col)
{
    if (row < 0 || row >= attachments.size())
        return;
    // This refers to the element inside the list. 删除附件 removes that element, so nothing may use
    // `a` after that call.
    AttachmentRow &a = attachments[row];
    try {
        if (col == 2) {
            QString path = a.file;
            if (a.isPlaceholder()) {
                // The mark holds the target path and an id, split at the last bar: "work/a.doc|12"
                // gives the path "work/a.doc" and the id "12". A mark without a bar does nothing.
                const qsizetype bar = a.templateMark.lastIndexOf(QLatin1Char('|'));
                if (bar < 0)
                    return;
                path = a.templateMark.left(bar);
                if (!下载附件(a.templateMark.mid(bar + 1), path, true)) {
                    ui::MsgBox(QStringLiteral("范文内容为空，无法编辑，请选择更新文件"));
                    return;
                }
                a.file = path;
                a.templateMark = path;
            } else if (a.rowData != 0) {
                // Row data other than 0 means the stored file has not been fetched yet. The first
                // opening downloads it and sets 0, so a later click opens the local copy with its
                // edits rather than fetching over it.
                path = a.isPrescribed() ? a.templateMark : QDir(DraftWorkFolder()).filePath(SafeFileName(a.file));
                if (!下载附件(QString::number(a.recordId), path, false))
                    return;
                a.file = path;
                a.rowData = 0;
            }
            fillAttachmentGrid();
            platform::OpenStoredFile(path);
        } else if (col == 3) {
            const QString chosen = 更新附件(a.file);
            if (chosen == a.file)
                return;
            // The stored row stays until the next save replaces it (its id is
            // kept, its row data cleared), so leaving unsaved loses nothing.
            a.rowData = 0;
            a.file = chosen;
            if (a.isPrescribed())
                a.templateMark = chosen;
            fillAttachmentGrid();
        } else if (col == 4) {
            删除附件(row);
        }
    } catch (const std::exception &e) {
        info(QString::fromUtf8(e.what()));
    }
}

// ---- New draft, save, send, print ------------------------------------------------------

void frmXZ文件草稿箱New::新建草稿()
{
    // Tag has to be empty before 选择文件类型 runs, since that is what makes it load the kind's
    // template, attachments and seal. numberTag is emptied so that the next save does not go to
    // the previous document's number.
    Tag.clear();
    关联起草标志 = false;
    if (QTreeWidgetItem *node = TreeView2->currentItem())
        选择文件类型(node);
    TreeView2->setEnabled(true);
    for (int i = 3; i <= 5; ++i) {
        Text1[i]->clear();
        Text1[i]->setProperty("Tag", QString());
    }
    Label13[1]->setText(kNoNumber);
    numberTag.clear();
    Label1[1]->setText(QStringLiteral("新文件起草"));
}

// Takes a snapshot of the window for the checks and the save. The body is passed as a function,
// not as text, because the number that goes into it becomes known only during the save. The
// function captures this window and must not be called after it is gone.
DraftInput frmXZ文件草稿箱New::draftInput()
{
    DraftInput in;
    QString mode;
    qint64 id = 0;
    if (SplitOpeningTag(Tag, &mode, &id))
        in.mode = mode;
    in.linked = 关联起草标志;
    in.linkedId = 关联起草文件ID;
    in.pictureSourceId = bodyPictureSource;
    const QTreeWidgetItem *node = TreeView2->currentItem();
    in.kindChosen = node != nullptr;
    const KindSettings *kind = selectedKind();
    // Keeps "nothing chosen" apart from "a type chosen", so that the checks can answer the two
    // differently.
    in.kindIsType = node && !kind;
    if (kind)
        in.kind = *kind;
    in.title = Text2[0]->text();
    in.draftDate = Text2[2]->text();
    in.deptEntry = Combo3->currentText();
    in.deptCode = Text2[3]->property("Tag").toString();
    in.deptName = Text2[3]->text();
    in.deptShortName = Combo3->currentIndex() >= 0 && Combo3->currentIndex() < 部门简称列表.size() ? 部门简称列表[Combo3->currentIndex()] : QString();
    // Such a choice has no partner in 部门简称列表, so the entry and the short name come from
    // m_draftPlace. deptGone reports that no entry was found for the department at all.
    if (platform::StoredChoiceIsOutsideList(Combo3)) { // a reopened draft's own department
        const std::optional<DeptEntry> &d = m_draftPlace.deptEntry;
        in.deptEntry = d ? d->entry : QString();
        in.deptShortName = d ? d->shortName : QString();
        in.deptGone = !d;
    }
    in.postCode = Text2[4]->property("Tag").toString();
    in.postName = Text2[4]->text();
    in.dueDate = Text2[5]->text();
    in.urgency = Text2[6]->text();
    in.seal = Text11->text();
    in.approval = Check5->isChecked();
    in.allowEdit = Check8->isChecked();
    in.singleStage = Option3[1]->isChecked();
    in.recipientPost = Text1[4]->property("Tag").toString();
    in.bodyKind = bodyFormat;
    in.rtfBodyEmpty = Text3->Text().trimmed().isEmpty();
    in.body = [this](const QString &number) { return currentBodyText(number); };
    in.attachments = attachments;
    in.pathSet = 已设流转路径标志;
    in.path = 流转路径环节;
    in.existingNumber = numberTag;
    // Only a reopened draft without a number passes its record id; one that has a number is named
    // by existingNumber.
    if (in.mode == ModeDraft && numberTag.isEmpty())
        in.numberlessDraftId = currentDocumentId;
    in.htmlFolder = HtmlFolder();
    return in;
}

// Runs one command and turns its exceptions into a message, so a failure and a refusal both return
// false. The busy flag matters because a page wait processes events, and another click can arrive
// in the middle of a save.
bool frmXZ文件草稿箱New::runGuarded(const std::function<bool()> &fn)
{
    if (m_busy) // one command at a time
        return false;
    m_busy = true;
    bool ok = false;
    try {
        ok = fn();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
    m_busy = false;
    return ok;
}

void frmXZ文件草稿箱New::showError(const QString &text)
{
    info(text);
}

bool frmXZ文件草稿箱New::保存草稿()
{
    return saveDraft(false);
}

// True when the body can be read: at once for rich text, and for HTML when the page is loaded or
// finishes within the wait. It does not load a page again that failed earlier. `verb` names the
// refused command in the message.
bool frmXZ文件草稿箱New::bodyPageReady(const QString &verb)
{
    if (bodyFormat != QLatin1String("HTML"))
        return true;
    if (WebBrowser1 && WebBrowser1->isLoading())
        waitForPage(BodyPageLoadingText(), [this] { WebBrowser1->waitLoaded(kBodyPageWaitMs); });
    if (WebBrowser1 && WebBrowser1->isLoaded())
        return true;
    info(BodyNotReadText(verb));
    return false;
}

// Gives nothing when there is no view or the page does not answer in time. saveDraft stops on
// that, whereas a page that answers with an empty body is still a result.
std::optional<QString> frmXZ文件草稿箱New::readBodyPage()
{
    if (!WebBrowser1)
        return std::nullopt;
    std::optional<QString> body;
    waitForPage(BodyPageReadingText(), [&] { body = WebBrowser1->BodyHtml(kBodyPageWaitMs); });
    return body;
}

// Checks the fields, asks the questions, reads the body and only then writes; true means that
// SaveDraft went through. With forSend the page check, the placeholder notices and the questions
// are left out, because 发送文件 has done its own. The field and head-step checks run in both cases.
bool frmXZ文件草稿箱New::saveDraft(bool forSend)
{
    const db::Db db = db::main();
    // The body is read from its page inside the save; a page that is not
    // there stops the save before any question (a send has asked already).
    if (!forSend && !bodyPageReady(QStringLiteral("保存")))
        return false;
    DraftInput in = draftInput();
    // The day comes from the server, so the date checks do not depend on this workstation's clock.
    const QDate today = common::ServerDateTime(db).date();
    if (const auto r = CheckDraftFields(in, today)) {
        if (r->plain)
            ui::MsgBox(r->text);
        else
            info(r->text);
        if (r->focus == QLatin1String("title"))
            Text2[0]->setFocus();
        else if (r->focus == QLatin1String("body"))
            Text3->setFocus();
        return false;
    }
    if (!forSend) {
        // An unfilled placeholder does not stop a save and is only announced; 发送文件 stops at the
        // first one.
        for (const AttachmentRow &a : in.attachments)
            if (a.isPlaceholder())
                ui::MsgBox(a.file + QStringLiteral("！"));
    }
    if (const auto r = CheckHeadStep(in)) {
        ui::MsgBox(r->text);
        return false;
    }
    if (!forSend) { // the send asked its own questions just before
        if (!in.pathSet && ui::MsgBox(QStringLiteral("没有设置文件流转路径，是否继续保存？"), ui::vbYesNo) != ui::vbYes)
            return false;
        for (const QString &q : SealQuestions(in, QStringLiteral("保存")))
            if (ui::MsgBox(q, ui::vbYesNo) != ui::vbYes)
                return false;
    }

    // An HTML body is read from its page before anything is written, so
    // that the save's transaction never waits for a page; a page that gives
    // nothing stops the save.
    const bool html = bodyFormat == QLatin1String("HTML");
    std::optional<QString> page;
    if (html) {
        page = readBodyPage();
        if (!page) {
            info(BodyNotReadText(forSend ? QStringLiteral("发送") : QStringLiteral("保存")));
            return false;
        }
    }
    Hourglass wait;
    // The rich-text box is filled while the body is taken; keep its text so
    // that a failed save leaves the draft as it was on screen, and that a
    // save tried again under another number fills the placeholders anew.
    const QString rtfBefore = html ? QString() : Text3->TextRTF();
    const bool touchedBefore = Text3->document()->isModified();
    // rtfBefore stays empty for an HTML body, and then there is nothing to put back. The modified
    // flag is set after the text, because setting the text may change it and currentBodyText
    // relies on it.
    const auto restoreBox = [this, rtfBefore, touchedBefore] {
        if (rtfBefore.isEmpty())
            return;
        Text3->setTextRTF(rtfBefore);
        Text3->document()->setModified(touchedBefore);
    };
    // The save may ask for the body again when it has to try another number. The first call fills,
    // say, number 5 into the box; the second restores the placeholders and then fills 6. `taken`
    // remembers the first call, which is why the lambda is mutable. HTML starts from the page text
    // read above each time and needs no restoring.
    in.body = [this, page, restoreBox, taken = false](const QString &number) mutable {
        if (page)
            return numberedPageBody(*page, number);
        if (std::exchange(taken, true))
            restoreBox();
        return currentBodyText(number);
    };
    SaveResult result;
    try {
        result = SaveDraft(db, in);
    } catch (const SaveError &e) {
        // Each handler puts the box back before it reports, so the next try finds the placeholders
        // again. An error whose shown() is true is not announced a second time.
        restoreBox();
        if (!e.shown())
            info(e.message());
        return false;
    } catch (const NumberingError &e) {
        restoreBox();
        info(e.message());
        return false;
    } catch (const std::exception &e) {
        restoreBox();
        info(QString::fromUtf8(e.what()));
        return false;
    }
    // From here on the window works on the saved record: the number returns to the next save as
    // existingNumber, and the body is handed to a send that follows. The box keeps the filled
    // placeholders, since they are now part of the stored text.
    currentDocumentId = result.documentId;
    numberTag = result.number;
    m_savedBody = result.body;
    Label13[1]->setText(QStringLiteral("文号：") + result.number);
    // The ids are matched to the rows by position. With its id, a new file becomes a stored row,
    // so that deleting it later also removes it from the database.
    for (int r = 0; r < attachments.size() && r < result.attachmentIds.size(); ++r)
        attachments[r].recordId = result.attachmentIds[r];
    fillAttachmentGrid();
    return true;
}

// Refusals and questions come before the save, so that a "no" leaves nothing written. The order is
// page, path, head step, fields, placeholders and seal questions, then the save, and the delivery
// last.
bool frmXZ文件草稿箱New::发送文件()
{
    if (!bodyPageReady(QStringLiteral("发送")))
        return false;
    DraftInput in = draftInput();
    if (!已设流转路径标志) {
        ui::MsgBox(QStringLiteral("您没有确定发送对象，请定义流转路径"));
        return false;
    }
    if (const auto r = CheckHeadStep(in)) {
        ui::MsgBox(r->text);
        return false;
    }
    in.pathSet = true;
    const QDate today = common::ServerDateTime(db::main()).date();
    if (const auto r = CheckDraftFields(in, today)) {
        if (r->plain)
            ui::MsgBox(r->text);
        else
            info(r->text);
        return false;
    }
    for (const AttachmentRow &a : in.attachments)
        if (a.isPlaceholder()) {
            ui::MsgBox(a.file);
            return false;
        }
    for (const QString &q : SealQuestions(in, QStringLiteral("发送")))
        if (ui::MsgBox(q, ui::vbYesNo) != ui::vbYes)
            return false;
    // Save and delivery are separate steps. When the delivery below fails, the draft stays saved
    // under its number and can be sent again from the same window.
    if (!saveDraft(true))
        return false; // a refused or failed save stops the send
    const KindSettings kind = selectedKind() ? *selectedKind() : KindSettings{};
    SendInput send;
    send.documentId = currentDocumentId;
    send.savedBody = m_savedBody; // written by the save just now
    send.html = bodyFormat == QLatin1String("HTML");
    send.seal = Text11->text();
    // A seal alone does not add the step: an ordinary sealed document goes straight along its
    // path. Without a selected kind both flags are false, so there is no such step either.
    send.sealStep = !send.seal.isEmpty() && (kind.是否通知 || kind.是否公告);
    send.singleStage = Option3[1]->isChecked();
    send.path = 流转路径环节;
    发送文件内容处理(send);
    Hourglass wait;
    try {
        SendSavedDraft(db::main(), send);
    } catch (const SendError &e) {
        ui::MsgBox(e.message());
        ui::MsgBox(QStringLiteral("发送失败！"));
        return false;
    } catch (const db::Error &e) {
        ShowRoutingFailure(BatchFailureText(e));
        return false;
    }
    ui::MsgBox(QStringLiteral("发送成功！"));
    // Closes the window as the exit link would, without the link's enabled check. runGuarded still
    // writes m_busy after this method returns, so closing must not delete the window on the spot.
    Label4[4]->onClick();
    return true;
}

void frmXZ文件草稿箱New::打印正文()
{
    if (bodyFormat == QLatin1String("HTML")) {
        if (WebBrowser1)
            WebBrowser1->Print(true);
        return;
    }
    // An RTF body goes to the default printer at once, without a dialog.
    QPrinter &printer = rtfPrinter();
    // Output to a PDF file needs no printer, so the test for a default printer is skipped in that
    // case.
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    if (!toFile && QPrinterInfo::defaultPrinter().isNull()) {
        info(QStringLiteral("没有找到默认打印机，无法打印正文"));
        return;
    }
    Text3->SelPrint(&printer);
}

// ---- Opening a stored document ------------------------------------------------------------

void frmXZ文件草稿箱New::openHandOver(const QString &mode, qint64 id, const QString &titleLine)
{
    if (ui::LoadFailed(this))
        return; // said by the loading; the window is closing
    // The window is a single instance and may still hold an earlier document. Tag is replaced and
    // that draft's own department and post are dropped before the new document fills the fields;
    // 关联起草标志 is cleared too and set again only where the opening calls for it.
    Tag = mode.isEmpty() ? QString() : MakeOpeningTag(mode, id);
    leaveDraftPlace();
    if (!titleLine.isEmpty())
        Label1[1]->setText(titleLine);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->showMaximized();
    关联起草标志 = false;
    if (!Tag.isEmpty())
        关联文件内容显示();
    else
        新建草稿();
}

// The first kind with this code wins; type nodes carry codes in the same role and are skipped by
// their -1. A code that is not found leaves the selection as it was.
void frmXZ文件草稿箱New::selectKindByCode(const QString &code)
{
    QTreeWidgetItem *match = nullptr;
    QTreeWidgetItemIterator it(TreeView2);
    QTreeWidgetItem *last = nullptr;
    for (; *it; ++it) {
        last = *it;
        if (!match && (*it)->data(0, Qt::UserRole).toInt() >= 0 && (*it)->data(0, Qt::UserRole + 1).toString() == code)
            match = *it;
    }
    if (code == QStringLiteral("自定义文件"))
        match = last;
    if (match) {
        TreeView2->setCurrentItem(match);
        TreeView2->scrollToItem(match);
        Label1[39]->setText(match->text(0));
    }
}

// Fills the window by opening mode. ModeDraft goes on with the record itself and keeps its number,
// department, dates and planned path. ModeRedraft takes the content over with today's date, no
// number and the kind's default path. ModeForward takes body and attachments without number or
// path. ModeLinked takes no content and only remembers the id as the related document.
void frmXZ文件草稿箱New::关联文件内容显示()
{
    QString mode;
    qint64 id = 0;
    if (!SplitOpeningTag(Tag, &mode, &id))
        return;
    currentDocumentId = id;
    const db::Db db = db::main();
    try {
        const auto doc = LoadOpenedDocument(db, id);
        if (!doc)
            return;
        if (mode != ModeLinked) {
            if (doc->html) {
                QString body = doc->body;
                if (mode == ModeRedraft) {
                    // Without the test an empty number would spoil the body: QString::replace with
                    // an empty search text inserts the replacement around every character.
                    if (!doc->编号.isEmpty())
                        body.replace(doc->编号, QStringLiteral("《编号自动生成》"));
                    body = 恢复初始状态(body, doc->文件标题, doc->拟稿日期.toString(QStringLiteral("yyyy-MM-dd")),
                                       doc->发送日期.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), doc->部门, doc->岗位,
                                       doc->到期日期.isValid() ? doc->到期日期.toString(QStringLiteral("yyyy-MM-dd")) : QString(),
                                       doc->紧急程度, doc->收件岗位, QString::number(id));
                }
                // The pictures have to be in the folder before showHtmlBody, which looks there for
                // names that differ in letter case and then loads the page.
                WriteDocumentPictures(db, id, HtmlFolder());
                showHtmlBody(QStringLiteral("关联拟稿.Html"), body);
                // draftInput passes this on as pictureSourceId, naming the record whose pictures
                // the body shows.
                bodyPictureSource = id;
            } else {
                showRtfBody(doc->body, QStringLiteral("模板格式：RTF格式"), true);
                bodyFormat = QStringLiteral("RTF");
            }
            关联起草标志 = false;
            if (mode != ModeDraft && doc->关联文件ID != 0 &&
                ui::MsgBox(QStringLiteral("原文件是关联起草的文件，是否还要继续做关联起草处理？"), ui::vbYesNo) == ui::vbYes) {
                关联起草标志 = true;
                // The link goes to the earlier document, not to the one opened here: redrafting
                // document 20, itself linked to 7, gives 7.
                关联起草文件ID = doc->关联文件ID;
            }
        } else {
            // No body is shown for a linked draft yet. With the flag set, 选择文件类型 loads the clicked
            // kind's template although Tag is not empty.
            关联起草标志 = true;
            关联起草文件ID = id;
            Label13[1]->setText(kNoNumber);
            numberTag.clear();
        }

        if (mode == ModeDraft || mode == ModeRedraft) {
            if (mode == ModeDraft)
                showDraftPlace(doc->部门, doc->岗位);
            Check5->setChecked(doc->审批文件);
            审批文件标志 = doc->审批文件 ? 1 : 0;
            if (mode == ModeRedraft)
                Check5->setEnabled(false);
            Option3[doc->流转类型 == QStringLiteral("单级") ? 1 : 0]->setChecked(true);
            Check8->setChecked(doc->允许修改);
            Text11->setText(doc->印章名称);
            const QDate today = common::ServerDateTime(db).date();
            if (mode == ModeDraft) {
                Text2[2]->setText((doc->拟稿日期.isValid() ? doc->拟稿日期 : today).toString(QStringLiteral("yyyy-MM-dd")));
                Text2[5]->setText(doc->到期日期.isValid() ? doc->到期日期.toString(QStringLiteral("yyyy-MM-dd")) : QString());
            } else {
                Text2[2]->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
            }
            // The text field carries the stored urgency into the next save even when Combo1 has no
            // such entry to select.
            Text2[6]->setText(doc->紧急程度);
            const int u = Combo1->findText(doc->紧急程度);
            if (u >= 0)
                Combo1->setCurrentIndex(u);
            Text2[0]->setText(doc->文件标题);
            // The kind has to be selected before the path is loaded, because 加载默认流转路径 reads
            // selectedKind. Selecting it this way does not run 选择文件类型, so the body and seal set
            // above stay.
            selectKindByCode(doc->文件类型);
            const KindSettings *kind = selectedKind();
            Label13[0]->setText(QStringLiteral("文件编号：") + (kind ? kind->文件编号 : QString()));
            if (kind)
                setCommandsEnabled(true);
            for (int i = 3; i <= 5; ++i) {
                Text1[i]->clear();
                Text1[i]->setProperty("Tag", QString());
            }
            if (!doc->收件岗位.isEmpty())
                获取收件岗位(doc->收件岗位);
            if (mode == ModeDraft) {
                // The kind of a stored draft is fixed, so the tree is locked until 新建草稿 or a
                // redraft enables it.
                TreeView2->setEnabled(false);
                // A draft stored without a number takes one at its next save,
                // on its own row.
                Label13[1]->setText(doc->编号.isEmpty() ? kNoNumber : QStringLiteral("文号：") + doc->编号);
                numberTag = doc->编号;
                文件附件列表(id, true);
                获取流转路径(QString::number(id));
            } else {
                TreeView2->setEnabled(true);
                Label13[1]->setText(kNoNumber);
                numberTag.clear();
                文件附件列表(id, false);
                加载默认流转路径();
            }
        } else if (mode == ModeForward) {
            Label13[1]->setText(kNoNumber);
            numberTag.clear();
            // A forward does not select a kind from the record. The commands work at once only if
            // a kind is already current; otherwise they wait for a click in the tree.
            setCommandsEnabled(selectedKind() != nullptr);
            文件附件列表(id, false);
            // The planned path goes with the grid: nothing hidden is sent.
            流转路径环节.clear();
            已设流转路径标志 = false;
            MSFlexGrid2->setRows(0);
        }
    } catch (const std::exception &e) {
        // A document opened in part is neither saved nor sent over the stored one.
        setCommandsEnabled(false);
        info(QString::fromUtf8(e.what()));
    }
}

void frmXZ文件草稿箱New::closeEvent(QCloseEvent *e)
{
    QWidget::closeEvent(e);
}

} // namespace documents::drafting::gui

/*
 * Builds the countersigning screen: a tree of the contracts waiting for the user's department and
 * post beside a sheet for the one clicked. Activation rebuilds the tree, a click empties the sheet
 * and loads the contract with its files and opinions, and a decision takes its node out. The
 * decision and plan handlers read the contract number from Text1[1], so the decision buttons come
 * on only after the sheet is loaded. Sizes are written in twips and converted by tx, ty and place.
 * Resizing runs from the window to its areas and through the event filter to the sheet.
 */
#include "countersign_window.h"

#include "ui_common.h"

#include "common/lookups.h"
#include "common/session.h"
#include "platform/dialogregistry.h"
#include "platform/elidedlabel.h"
#include "platform/flexgrid.h"
#include "platform/itemtips.h"
#include "platform/panels.h"
#include "platform/paths.h"
#include "platform/screens.h"
#include "platform/storedfile.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace contracts::gui {

namespace {

QLabel *label(QWidget *parent, const QString &text, int left, int top, int width = 900)
{
    auto *l = new QLabel(text, parent);
    // The 45 twips centre a caption on an edit box with the same top: a box at 660, 375 high, and
    // a label at 705, 285 high, both have their middle at 847.5.
    place(l, left, top + 45, width, 285);
    return l;
}

// In twips. The window's size hint, the centring of the sheet and the width of the opinions panel
// follow from it, while the fields on the sheet have fixed places that must fit inside.
const int SheetWidth = 9705;
const QColor PanelColour(197, 201, 250);
const QColor TileText(Qt::white);
const QColor TileBack(17, 145, 238);

void tileColours(QLabel *tile, const QColor &fore, const QColor &back)
{
    // The whole style is set anew each time, so the border is repeated here to stay when only the
    // colours change.
    tile->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid #404040; }")
                            .arg(fore.name(), back.name()));
}


} // namespace

void FileItem::mousePressEvent(QMouseEvent *e)
{
    // newItem gives picture items no callbacks, and the test for an empty one lets clicks on them
    // pass without effect.
    QLabel::mousePressEvent(e);
    if (e->button() == Qt::LeftButton && clicked)
        clicked();
}

void FileItem::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Qt delivers the press of the first click before this event, so fileTileClick has already
    // marked the tile when it opens.
    QLabel::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton && doubleClicked)
        doubleClicked();
}

Frm合同会签::Frm合同会签(QWidget *parent) : QWidget(parent)
{
    setObjectName(CountersignScreen);
    setWindowTitle(QStringLiteral("合同会签"));
    resize(sizeHint());

    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    // Long contract names scroll rather than being cut off.
    TreeView1->setTextElideMode(Qt::ElideNone);
    // Sized to its contents and not stretched, the column can grow wider than the view, which is
    // what brings up the horizontal scroll bar.
    TreeView1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    TreeView1->header()->setStretchLastSection(false);
    TreeView1->setUniformRowHeights(true);
    Picture2 = new QWidget(this);
    Picture3 = new QFrame(Picture2);
    Picture3->setFrameShape(QFrame::Box);
    Picture3->setAutoFillBackground(true);
    // The sheet's labels and boxes keep their design sizes in a 9-point font.
    QFont sheetFont = font();
    sheetFont.setPointSize(9);
    Picture3->setFont(sheetFont);

    // The contract sheet.
    for (int i = 0; i < 12; ++i) {
        // Slots 7 and 10 get no line edit at all, as Text1_7 and Text1_10 take their place, and 8
        // and 9 are made further down. A loop over Text1 has to test for null.
        if (i == 7 || i == 8 || i == 9 || i == 10)
            continue; // several lines high, or on the signatories row
        Text1[i] = new QLineEdit(Picture3);
        Text1[i]->setReadOnly(true);
    }
    Text1_7 = new QPlainTextEdit(Picture3);
    Text1_7->setReadOnly(true);
    Text1_7->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1[0]->setAlignment(Qt::AlignCenter);
    Text1[0]->setPlaceholderText(QStringLiteral("<请输入合同名称>"));
    QFont title = Text1[0]->font();
    // 1.4 times the sheet's 9 points gives a title of 12.6 points.
    title.setPointSizeF(title.pointSizeF() * 1.4);
    title.setBold(true);
    Text1[0]->setFont(title);
    Text1[0]->setFrame(false);
    place(Text1[0], 300, 90, SheetWidth - 600, 450);

    label(Picture3, QStringLiteral("合同编号"), 150, 660);
    place(Text1[1], 1100, 660, 3100, 375);
    label(Picture3, QStringLiteral("对方单位"), 4400, 660);
    place(Text1[2], 5300, 660, 4200, 375);
    label(Picture3, QStringLiteral("合同类型"), 150, 1110);
    place(Text1[3], 1100, 1110, 3100, 375);
    Label1_16 = label(Picture3, QStringLiteral("对方单位是合格供方"), 5300, 1110, 4200);
    Label1_16->setStyleSheet(QStringLiteral("color: #b00000"));
    // Hidden until 显示合同信息 loads a contract with the supplier flag set.
    Label1_16->hide();
    label(Picture3, QStringLiteral("合同金额"), 150, 1560);
    place(Text1[4], 1100, 1560, 2700, 375);
    Text1[4]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label(Picture3, QStringLiteral("元"), 3850, 1560, 300);
    Label1_9 = label(Picture3, QStringLiteral("含税金额"), 4400, 1560, 1200);
    label(Picture3, QStringLiteral("约定税率"), 6100, 1560);
    place(Text1[11], 7000, 1560, 900, 375);
    Text1[11]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label(Picture3, QStringLiteral("%"), 7950, 1560, 300);
    label(Picture3, QStringLiteral("合同期    从"), 150, 2010);
    place(Text1[5], 1100, 2010, 2000, 375);
    label(Picture3, QStringLiteral("至"), 3200, 2010, 300);
    place(Text1[6], 3500, 2010, 2000, 375);
    Label1_17 = label(Picture3, QString(), 5700, 2010, 2400);
    label(Picture3, QStringLiteral("主要条款"), 150, 2460);

    // The label serves as a container, so layOutSheet can move the signatories row as one piece.
    // The top of -45 cancels the 45 that label() adds and puts the captions at 0.
    Label1_29 = new QLabel(Picture3);
    label(Label1_29, QStringLiteral("对方签字人"), 0, -45);
    Text1[8] = new QLineEdit(Label1_29);
    Text1[8]->setReadOnly(true);
    place(Text1[8], 950, 0, 2500, 375);
    label(Label1_29, QStringLiteral("本方经办人"), 3600, -45);
    Text1[9] = new QLineEdit(Label1_29);
    Text1[9]->setReadOnly(true);
    place(Text1[9], 4550, 0, 1900, 375);
    Command16 = new QPushButton(QStringLiteral("履行计划"), Picture3);
    Command7 = new QPushButton(QStringLiteral("收付款计划"), Picture3);

    // The files panel.
    Frame3 = new QGroupBox(QStringLiteral("合同资料或附件"), Picture3);
    Picture4 = new QWidget(Frame3);
    place(Picture4, 60, 330, 9405, 825);
    Picture4->setAutoFillBackground(true);
    Picture4->setBackgroundRole(QPalette::Base);
    // Picture7 grows to the height of all file rows and is moved up by VScroll1, while its parent
    // Picture4 keeps its size and clips it.
    Picture7 = new QWidget(Picture4);
    place(Picture7, 0, 0, PanelWidth, PanelRowHeight);
    Picture7->setAutoFillBackground(true);
    QPalette pp = Picture7->palette();
    pp.setColor(QPalette::Window, PanelColour);
    Picture7->setPalette(pp);
    VScroll1 = new QScrollBar(Qt::Vertical, Picture4);
    place(VScroll1, PanelWidth, 0, 285, 795);
    VScroll1->setRange(0, 0);
    VScroll1->setEnabled(false);
    // One picture and one tile exist from the start. 附件列表 uses them for the first file of each
    // kind and 清空附件 deletes only those after them, so first() can be taken without a test.
    Image1.append(newItem(true));
    Label3.append(newItem(false));

    Frame1 = new QGroupBox(QStringLiteral("您的审批意见"), Picture3);
    auto *f1 = new QVBoxLayout(Frame1);
    Text1_10 = new QPlainTextEdit(Frame1);
    f1->addWidget(Text1_10);

    // The opinions panel: over the sheet's lower part, a child of the window
    // so that it stays whole when the sheet is wider than the window.
    Picture10 = new QWidget(this);
    Picture10->setFont(sheetFont);
    Picture10->setAutoFillBackground(true);
    auto *p10 = new QVBoxLayout(Picture10);
    MSFlexGrid1 = new platform::FlexGrid(Picture10);
    MSFlexGrid1->setCols(6);
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setFixedCols(1);
    MSFlexGrid1->setFormatString(QStringLiteral("<序|<部门                       |<审批人  |<日期                     |"
                                                "<意见                                           |<同意"));
    p10->addWidget(MSFlexGrid1);
    Command27 = new QPushButton(QStringLiteral("关闭"), Picture10);
    p10->addWidget(Command27, 0, Qt::AlignRight);
    place(Picture10, 30, 0, SheetWidth - 90, 3300);
    Picture10->hide();

    // The bottom bar and the status bar.
    Picture1 = new QWidget(this);
    Picture5 = new QWidget(Picture1);
    auto *p5 = new QHBoxLayout(Picture5);
    p5->setContentsMargins(0, 0, 0, 0);
    Command2 = new QPushButton(QStringLiteral("同意"), Picture5);
    Command3 = new QPushButton(QStringLiteral("保存审批意见"), Picture5);
    Command1 = new QPushButton(QStringLiteral("不同意"), Picture5);
    Command9 = new QPushButton(QStringLiteral("他人审批情况"), Picture5);
    for (QPushButton *b : {Command2, Command3, Command1, Command9})
        p5->addWidget(b);
    Command6 = new QPushButton(QStringLiteral("退出"), Picture1);
    StatusBar1 = new QStatusBar(this);
    // The user's department and post, and the server's date and time (read
    // by the loading).
    // The names as long as the user's are: cut with an ellipsis, the whole
    // on hover.
    for (const auto &[caption, name] : {std::pair{QStringLiteral("部门"), SessionDeptName},
                                         std::pair{QStringLiteral("岗位"), SessionPostName}}) {
        StatusBar1->addWidget(new QLabel(caption, StatusBar1));
        auto *panel = new QLabel(name, StatusBar1);
        // Plain text keeps a name with markup characters from being shown as rich text.
        panel->setTextFormat(Qt::PlainText);
        StatusBar1->addWidget(panel);
        platform::ElideWhereCut(panel);
    }
    auto *serverDate = new QLabel(StatusBar1);
    auto *serverTime = new QLabel(StatusBar1);
    StatusBar1->addWidget(serverDate);
    StatusBar1->addWidget(serverTime);

    // The contents of these three have no layout on them; eventFilter places them on each resize,
    // and without the filters they would not follow the window.
    Picture1->installEventFilter(this);
    Picture2->installEventFilter(this);
    Picture3->installEventFilter(this);

    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *n) { TreeView1_NodeClick(n); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] {
        // Worked out at each opening, since the sheet moves and grows with the window. The panel's
        // lower edge ends 45 twips above the bottom of the sheet's contents.
        platform::ShowPanelInside(Picture10, Picture3->mapTo(this, QPoint(tx(30), Picture3->contentsRect().height()
                                                                                       - Picture10->height() - ty(45))));
    });
    connect(Command27, &QPushButton::clicked, this, [this] { Picture10->hide(); });
    connect(Command6, &QPushButton::clicked, this, [this] {
        // In the main window it is the frame that has to close; a screen standing alone closes
        // itself.
        if (m_subWindow)
            m_subWindow->close();
        else
            close();
    });
    connect(Command16, &QPushButton::clicked, this, [this] { Command16_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(VScroll1, &QScrollBar::valueChanged, this, [this](int v) { VScroll1_Change(v); });
    // Either end of the term brings the day count up to date. A pair of texts that gives no count
    // leaves the label as it was, so clearing the boxes does not by itself empty it.
    for (int i : {5, 6})
        connect(Text1[i], &QLineEdit::textChanged, this, [this] {
            if (const auto days = DayCountText(Text1[5]->text(), Text1[6]->text()))
                Label1_17->setText(*days);
        });

    // Form_Load: a server that does not answer is said, and the window
    // closes.
    setDecisionButtons(false);
    m_workFolder = platform::workFolder(QStringLiteral("Temp"));
    ui::LoadWindow(this, [&] {
        // The two labels are filled once, so they keep showing the time at which the window was
        // opened.
        const QDateTime now = common::ServerDateTime(db::main());
        serverDate->setText(now.date().toString(QStringLiteral("yyyy-MM-dd")));
        serverTime->setText(now.time().toString(QStringLiteral("HH:mm")));
    }, [](const std::exception &e) {
        // A database error has a number to show beside its description; any other exception has
        // only its text, taken as UTF-8.
        const auto *dbe = dynamic_cast<const db::Error *>(&e);
        ErrorBox(dbe ? db::ErrorBoxText(dbe->description(), dbe->number() + QLatin1Char(' ') + dbe->description())
                     : QString::fromUtf8(e.what()));
    });
}

FileItem *Frm合同会签::newItem(bool picture)
{
    // As a child of Picture7 the item scrolls with the panel and is deleted with it. It stays
    // hidden until 附件列表 has given it a place.
    auto *item = new FileItem(Picture7);
    item->resize(tx(ItemWidth), ty(ItemHeight));
    item->hide();
    if (picture) {
        // The picture is stretched to the fixed size of the item, whatever its own size.
        item->setScaledContents(true);
    } else {
        // The stored file name, as it is stored, whatever markup it looks like.
        item->setTextFormat(Qt::PlainText);
        item->setAlignment(Qt::AlignCenter);
        item->setWordWrap(true);
        QFont f(QStringLiteral("微软雅黑"));
        f.setPointSizeF(7.5);
        item->setFont(f);
        // Every listing shows its tiles in the design colours.
        tileColours(item, TileText, TileBack);
        // The index is the place the tile is about to take, as the callers append it at once. The
        // callbacks keep that number, so tiles may be added and removed only at the end of Label3.
        const int index = Label3.size();
        item->clicked = [this, index] { fileTileClick(index); };
        item->doubleClicked = [this, index] { fileTileDblClick(index); };
    }
    return item;
}

void Frm合同会签::setDecisionButtons(bool on)
{
    // The button for other people's opinions goes with the decision buttons, as it too needs a
    // contract on the sheet.
    for (QPushButton *b : {Command1, Command2, Command3, Command9})
        b->setEnabled(on);
}

void Frm合同会签::enableDecisions(bool on) { setDecisionButtons(on); }

// Tree 5265, sheet 9705 and 200 to spare make 15170 by 9600 twips.
QSize Frm合同会签::sizeHint() const { return QSize(tx(5265 + SheetWidth + 200), ty(9600)); }

void Frm合同会签::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    // The frame is looked up at the first showing because the constructor may run before the
    // screen is put into one. Outside a main window the cast gives null, and the screen is left at
    // its own size.
    m_subWindow = qobject_cast<QMdiSubWindow *>(parentWidget());
    // The worklist and the sheet side by side fill the main window.
    if (m_subWindow && !m_subWindow->isMaximized())
        m_subWindow->showMaximized();
    // Hooked up under the first-show flag, so that later showings do not add a second call.
    platform::OnMdiActivation(this, [this] { Form_Activate(); });
}

void Frm合同会签::Form_Activate() { 刷新待审合同(); }

// ---- Layout ------------------------------------------------------------------

void Frm合同会签::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    const int barHeight = ty(600);
    const int statusHeight = StatusBar1->sizeHint().height();
    const int top = ty(30);
    // Tree and sheet share the height that the button bar and the status bar leave; a window too
    // low for the bars gives 0 instead of a negative height.
    const int treeHeight = qMax(0, height() - barHeight - statusHeight - top);
    TreeView1->setGeometry(0, top, tx(5265), treeHeight);
    const int left = tx(5265) + tx(30);
    Picture2->setGeometry(left, top, qMax(0, width() - left - tx(30)), treeHeight);
    Picture1->setGeometry(0, top + treeHeight, width(), barHeight);
    StatusBar1->setGeometry(0, height() - statusHeight, width(), statusHeight);
}

bool Frm合同会签::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::Resize) {
        if (watched == Picture1) {
            Picture5->adjustSize();
            Picture5->move((Picture1->width() - Picture5->width()) / 2, (Picture1->height() - Picture5->height()) / 2);
            Command6->adjustSize();
            Command6->move(Picture1->width() - Command6->width() - tx(300), (Picture1->height() - Command6->height()) / 2);
        } else if (watched == Picture2) {
            // The sheet keeps its width, centred; it fills the height.
            const int w = tx(SheetWidth);
            // In a window narrower than the sheet the left edge stays at 0, so the right side is
            // cut off and not the captions. The new size sends Picture3 a resize of its own, which
            // comes back to this filter and calls layOutSheet.
            Picture3->setGeometry(qMax(0, (Picture2->width() - w) / 2), ty(30), w,
                                  qMax(0, Picture2->height() - ty(60)));
        } else if (watched == Picture3) {
            layOutSheet();
        }
    }
    // The event is not swallowed here, so the watched widgets still handle their own resize.
    return QWidget::eventFilter(watched, e);
}

void Frm合同会签::layOutSheet()
{
    // Placed from the bottom upwards: opinion box, files panel, signatories row, and the clauses
    // get what is left. With 9000 twips the opinion box starts at 7755, the files at 6195 and the
    // row at 5730, which leaves 5730 - 120 - 2460 = 3150 for the clauses. On a low sheet the
    // clauses keep at least 375.
    const int h = Picture3->contentsRect().height();
    const int frame1Height = ty(1200);
    Frame1->setGeometry(tx(90), h - ty(45) - frame1Height, tx(9525), frame1Height);
    Frame3->setGeometry(tx(90), Frame1->y() - ty(45) - ty(1515), tx(9525), ty(1515));
    const int rowTop = Frame3->y() - ty(90) - ty(375);
    Label1_29->setGeometry(tx(150), rowTop, tx(6500), ty(375));
    Command16->setGeometry(tx(6750), rowTop, tx(1250), ty(375));
    Command7->setGeometry(tx(8100), rowTop, tx(1400), ty(375));
    const int clausesTop = ty(2460);
    Text1_7->setGeometry(tx(1100), clausesTop, tx(8400), qMax(ty(375), rowTop - ty(120) - clausesTop));
}

// ---- Worklist ----------------------------------------------------------------

QTreeWidgetItem *Frm合同会签::node(const QString &key) const
{
    // Searches both levels, departments and their contracts. The keys start with B or H, so a
    // department code equal to a contract number cannot be taken for it; no match gives null.
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *dept = TreeView1->topLevelItem(i);
        if (dept->data(0, Qt::UserRole).toString() == key)
            return dept;
        for (int j = 0; j < dept->childCount(); ++j)
            if (dept->child(j)->data(0, Qt::UserRole).toString() == key)
                return dept->child(j);
    }
    return nullptr;
}

void Frm合同会签::刷新待审合同()
{
    // Kept as text because clear() deletes the items; the number finds the new node of the same
    // contract after the rebuild.
    const QString shown = Text1[1]->text();
    TreeView1->clear();
    TreeView1->hide();
    try {
        const QList<WorkItem> items = PendingContracts(db::main(), SessionDeptNo, SessionPostNo);
        static const QIcon deptIcon = style()->standardIcon(QStyle::SP_DirIcon);
        static const QIcon contractIcon = style()->standardIcon(QStyle::SP_FileIcon);
        // The nodes are made apart from the tree and added in one step.
        QList<QTreeWidgetItem *> departments;
        QTreeWidgetItem *dept = nullptr;
        QString deptCode;
        int count = 0;
        for (const WorkItem &w : items) {
            // A new department starts wherever the code differs from the row before, so this
            // relies on the items coming grouped by department; a code that came back later would
            // get a second node.
            if (!dept || w.deptCode != deptCode) {
                dept = new QTreeWidgetItem({DepartmentNodeText(w.deptCode, w.deptName, 1, true)});
                dept->setData(0, Qt::UserRole, QStringLiteral("B") + w.deptCode);
                // Code and name are kept without the count, so that decide can write the heading
                // again with a new one.
                dept->setData(0, Qt::UserRole + 1, w.deptCode + QLatin1Char(' ') + w.deptName);
                dept->setIcon(0, deptIcon);
                departments.append(dept);
                deptCode = w.deptCode;
                count = 1;
            }
            auto *c = new QTreeWidgetItem(dept, {w.contractNo + QLatin1Char(' ') + w.contractName});
            c->setData(0, Qt::UserRole, QStringLiteral("H") + w.contractNo);
            c->setData(0, Qt::UserRole + 2, w.decisionRight ? 1 : 0);
            c->setIcon(0, contractIcon);
            // The heading is rewritten for each contract with the count so far: three contracts
            // write 1, 2 and 3, and the last one stands.
            dept->setText(0, DepartmentNodeText(w.deptCode, w.deptName, count, false));
            ++count;
        }
        TreeView1->addTopLevelItems(departments);
        TreeView1->expandAll();
        // Making the node current sends no itemClicked, so the sheet is not loaded again and an
        // opinion being typed is kept.
        if (!shown.isEmpty())
            if (QTreeWidgetItem *n = node(QStringLiteral("H") + shown))
                TreeView1->setCurrentItem(n);
    } catch (const db::Error &e) {
        ErrorBox(e.description());
    }
    // A failed build shows the tree again too.
    TreeView1->show();
}

void Frm合同会签::TreeView1_NodeClick(QTreeWidgetItem *n)
{
    // Emptied before anything is loaded, so a click on a department, or on a contract that is not
    // found, does not leave the previous contract on show.
    清空合同显示();
    清空附件();
    if (!n)
        return;
    const QString key = n->data(0, Qt::UserRole).toString();
    // Only contract keys load a sheet; mid(1) drops the H, so "H2011-05" asks for "2011-05".
    if (key.startsWith(QLatin1Char('H')))
        显示合同信息(key.mid(1));
    else
        setDecisionButtons(false);
}

// ---- The sheet -----------------------------------------------------------------

void Frm合同会签::清空合同显示()
{
    for (QLineEdit *t : Text1)
        if (t)
            t->clear();
    Text1_7->clear();
    Text1_10->clear();
    Text1[1]->setProperty("Tag", QString());
    // After the date boxes, because clearing them runs the textChanged handler, which may write
    // this label.
    Label1_17->clear();
    Label1_16->hide();
    setDecisionButtons(false);
}

void Frm合同会签::显示合同信息(const QString &contractNo)
{
    try {
        const auto s = ReadContractSheet(db::main(), contractNo);
        // A contract that is not found ends without a message, and the decision buttons stay as
        // the click left them, off.
        if (!s)
            return;
        Text1[0]->setText(s->name);
        Text1[1]->setText(s->contractNo);
        Text1[1]->setProperty("Tag", s->id.isNull() ? QString() : s->id.toString());
        Text1[2]->setText(s->counterpart);
        Label1_16->setVisible(s->qualifiedSupplier);
        Text1[3]->setText(s->typeName);
        Text1[4]->setText(SheetAmountText(s->amount));
        Text1[5]->setText(SheetDateText(s->start));
        Text1[6]->setText(SheetDateText(s->end));
        Text1_7->setPlainText(s->clauses);
        Text1[8]->setText(s->theirSigner);
        Text1[9]->setText(s->ourSigner);
        Label1_9->setText(TaxLabelText(s->taxIncluded));
        Text1[11]->setText(SheetRateText(s->rate));
        // The caption is data as well: Command7_Click compares it with 收款计划 to choose the plan's
        // category.
        Command7->setText(PlanButtonCaption(s->category));
        Frame1->setEnabled(true);
        Text1_10->setFocus();
        // The files go by the record ID, the opinions by the contract number. A null ID is
        // converted to 0.
        附件列表(s->id.toLongLong());
        审批列表(s->contractNo);
        // Comes last, so a database error while reading the files or the opinions leaves the
        // decisions off, although the fields above are already filled.
        setDecisionButtons(true);
    } catch (const db::Error &e) {
        ErrorBox(db::ErrorBoxText(e.description(), e.number() + QLatin1Char(' ') + e.description()));
    }
}

void Frm合同会签::审批列表(const QString &contractNo)
{
    // Read before drawing is stopped, so a failed read does not leave the grid frozen.
    const QList<OpinionRow> rows = ReadOpinions(db::main(), contractNo);
    MSFlexGrid1->setRedraw(false);
    platform::FlexGridRows list(MSFlexGrid1->Cols());
    list.reserve(int(rows.size()), 12);
    int r = 0;
    for (const OpinionRow &o : rows) {
        list.addRow();
        list.setText(0, QString::number(++r));
        list.setText(1, o.place);
        list.setText(2, o.decider);
        list.setText(3, o.dateText);
        list.setText(4, o.opinion);
        list.setText(5, o.agreedText);
        // The opinion of the user's own department and post goes into the edit box as well, to be
        // carried on from there. If several rows match, the last one stays.
        if (o.deptCode == SessionDeptNo && o.postCode == SessionPostNo)
            Text1_10->setPlainText(o.opinion);
    }
    MSFlexGrid1->Fill(list);
    FitRows(MSFlexGrid1, 1, 1, 5, MSFlexGrid1->font(), false);
    MSFlexGrid1->setColAlignment(3, platform::FlexGrid::flexAlignLeftCenter);
    MSFlexGrid1->setRedraw(true);
}

// ---- Files -------------------------------------------------------------------------

void Frm合同会签::清空附件()
{
    // Qt takes a deleted child out of its parent, so Picture7 needs no separate step for the
    // removed items.
    while (Label3.size() > 1)
        delete Label3.takeLast();
    while (Image1.size() > 1)
        delete Image1.takeLast();
    for (FileItem *first : {Label3.first(), Image1.first()}) {
        first->hide();
        first->clear();
        first->setProperty("Tag", QString());
        first->setToolTip(QString());
    }
    tileColours(Label3.first(), TileText, TileBack);
    VScroll1->setEnabled(false);
    m_fileRows = 0;
    // Back to the top and to one row's height, so that a panel scrolled for one contract does not
    // start the next one halfway down.
    place(Picture7, 0, 0, PanelWidth, PanelRowHeight);
}

void Frm合同会签::附件列表(qint64 contractId)
{
    清空附件();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor puts the cursor back on each way out, also when a read below throws through
    // to 显示合同信息.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    const QList<ContractFile> files = ReadContractFiles(db::main(), contractId);
    int pictures = 0, tiles = 0;
    for (const ContractFile &f : files) {
        // The copy is made while listing: a picture is decoded from it here, and a double-click on
        // a tile only has to open it. An empty path means there is no copy.
        const QString path = CopyContractFile(db::main(), f, m_workFolder);
        QImage image;
        if (f.picture && !path.isEmpty()) {
            QImageReader reader(path);
            image = reader.read();
        }
        // A picture without a readable copy is listed as a tile, so its
        // name still shows.
        const bool asPicture = f.picture && !image.isNull();
        FileItem *item = nullptr;
        if (asPicture) {
            // The first picture uses the item made by the constructor and later ones are appended,
            // so the list ends up exactly as long as the number of pictures. The tiles below do
            // the same.
            item = pictures == 0 ? Image1.first() : (Image1.append(newItem(true)), Image1.last());
            item->setPixmap(QPixmap::fromImage(image));
            ++pictures;
        } else {
            item = tiles == 0 ? Label3.first() : (Label3.append(newItem(false)), Label3.last());
            item->setText(f.name);
            ++tiles;
        }
        item->setToolTip(platform::PlainTextTip(f.name));
        // Without a copy the tag still names the place in the work folder, so the path alone does
        // not tell; HasCopy is what fileTileDblClick goes by.
        item->setProperty("Tag", path.isEmpty() ? platform::safeChildPath(m_workFolder, f.name) : path);
        item->setProperty("HasCopy", !path.isEmpty());
    }
    // Laid out after the loop, because a picture that cannot be read counts as a tile and both
    // numbers are final only now.
    const PanelLayout layout = LayOutFiles(pictures, tiles);
    for (int i = 0; i < pictures; ++i) {
        Image1[i]->move(tx(layout.pictures[i].x()), ty(layout.pictures[i].y()));
        Image1[i]->show();
        Image1[i]->raise();
    }
    for (int i = 0; i < tiles; ++i) {
        Label3[i]->move(tx(layout.tiles[i].x()), ty(layout.tiles[i].y()));
        Label3[i]->show();
        Label3[i]->raise();
    }
    m_fileRows = layout.lastRow;
    // Rows count from 0, so 0 means that one row holds everything and there is nothing to scroll.
    // A last row of 2 gives the scroll positions 0, 1 and 2.
    if (layout.lastRow > 0) {
        VScroll1->setRange(0, layout.lastRow);
        VScroll1->setValue(0);
        VScroll1->setEnabled(true);
        place(Picture7, 0, 0, PanelWidth, layout.panelHeight());
    } else {
        VScroll1->setEnabled(false);
        place(Picture7, 0, 0, PanelWidth, PanelRowHeight);
    }
}

// One step is one row: value 2 puts the panel's top two row heights above the visible area.
void Frm合同会签::VScroll1_Change(int value) { Picture7->move(0, -ty(PanelRowHeight) * value); }

void Frm合同会签::fileTileClick(int index)
{
    // The first click changes all tiles from the design colours to the system palette. The design
    // colours come back with the next listing, through 清空附件 for the first tile and newItem for the
    // others.
    const QPalette pal = QGuiApplication::palette();
    for (FileItem *t : std::as_const(Label3))
        tileColours(t, pal.color(QPalette::WindowText), pal.color(QPalette::Window));
    if (index >= 0 && index < Label3.size())
        tileColours(Label3[index], pal.color(QPalette::Base), pal.color(QPalette::Highlight));
}

void Frm合同会签::fileTileDblClick(int index)
{
    if (index < 0 || index >= Label3.size())
        return;
    const QString path = Label3[index]->property("Tag").toString();
    // The file is looked for again at opening, since the copy may have gone from the work folder
    // after the listing.
    if (!Label3[index]->property("HasCopy").toBool() || path.isEmpty() || !QFile::exists(path)) {
        ui::MsgBox(QStringLiteral("文件“") + Label3[index]->text() + QStringLiteral("”没有内容，无法打开。"), ui::vbInformation);
        return;
    }
    platform::OpenStoredFile(path);
}

// ---- Plans ---------------------------------------------------------------------------

void Frm合同会签::Command16_Click()
{
    // The dialog is found by its registered name and gets the contract from the sheet, not from
    // the node selected in the tree.
    platform::ExecRegisteredDialog(QStringLiteral("frm合同履行计划"), {{QStringLiteral("合同编号"), Text1[1]->text()},
                                                                   {QStringLiteral("合同名称"), Text1[0]->text()},
                                                                   {QStringLiteral("Tag"), QString()}});
}

void Frm合同会签::Command7_Click()
{
    // The category comes from the button's own caption: 收款计划 gives 收款, and any other caption gives
    // 付款.
    QVariantMap context{{QStringLiteral("合同编号"), Text1[1]->text().trimmed()},
                        {QStringLiteral("合同名称"), Text1[0]->text().trimmed()},
                        {QStringLiteral("合同金额"), Text1[4]->text()},
                        {QStringLiteral("计划类别"), Command7->text() == QStringLiteral("收款计划") ? QStringLiteral("收款")
                                                                                                : QStringLiteral("付款")}};
    const QDate start = ReadDateText(Text1[5]->text());
    const QDate end = ReadDateText(Text1[6]->text());
    // A date that is empty or cannot be read is left out of the context instead of being passed as
    // an invalid one.
    if (start.isValid())
        context.insert(QStringLiteral("起始日期"), start);
    if (end.isValid())
        context.insert(QStringLiteral("终止日期"), end);
    platform::ExecRegisteredDialog(PaymentPlanDialog, context);
}

// ---- Decisions -----------------------------------------------------------------------

void Frm合同会签::Command2_Click() { decide(true); }

void Frm合同会签::Command1_Click() { decide(false); }

void Frm合同会签::decide(bool agree)
{
    const db::SaveAction saving;
    const QString no = Text1[1]->text().trimmed();
    // An empty sheet has no number, and then nothing is asked of the server or written.
    if (no.isEmpty())
        return;
    const QDateTime now = GetServerDateTime();
    if (!now.isValid())
        return;
    try {
        // The window changes only after this call returns; on a database error the sheet, the node
        // and the typed opinion stay, so the user can try again.
        m_lastDecision = Decide(db::main(), no, Actor{SessionDeptNo, SessionPostNo, SessionEmployeeName}, agree,
                                Text1_10->toPlainText(), now);
    } catch (const db::Error &e) {
        ErrorBox(e.description());
        return;
    }
    // A refusal is an answer and not an error: its reason is shown, the tree is read again, and
    // sheet and files are emptied.
    if (!m_lastDecision.done) {
        ui::MsgBox(m_lastDecision.refusal, ui::vbInformation);
        刷新待审合同();
        清空合同显示();
        清空附件();
        return;
    }
    // The decided contract leaves the tree with its sheet and its files; its
    // department shows the rest.
    if (QTreeWidgetItem *c = node(QStringLiteral("H") + no)) {
        // The parent is fetched before the delete, as the node cannot be asked afterwards.
        // Deleting an item takes it out of the tree, so childCount already gives the rest: a
        // department of 3 then ends in (共2份), and one with none left is deleted too.
        QTreeWidgetItem *dept = c->parent();
        delete c;
        if (dept && dept->childCount() == 0)
            delete dept;
        else if (dept)
            dept->setText(0, dept->data(0, Qt::UserRole + 1).toString() + QStringLiteral(" (共")
                                 + QString::number(dept->childCount()) + QStringLiteral("份)"));
    }
    清空合同显示();
    清空附件();
}

void Frm合同会签::Command3_Click()
{
    const QString no = Text1[1]->text().trimmed();
    try {
        // Saves the opinion without deciding, so the node and the sheet stay. The message is the
        // text SaveOpinion returns.
        const QString text = SaveOpinion(db::main(), no, Actor{SessionDeptNo, SessionPostNo, SessionEmployeeName},
                                         Text1_10->toPlainText());
        ui::MsgBox(text);
    } catch (const db::Error &e) {
        ErrorBox(e.description());
    }
}

void Frm合同会签::单级流转处理()
{
    const QString no = Text1[1]->text().trimmed();
    try {
        // The lock is the first step of the transaction and the settling runs inside it too. A
        // database error leaves the block and is shown by the handler below.
        db::main().transaction([&] {
            LockContractRouting(db::main(), no);
            SettleSingleStage(db::main(), no, common::ServerDateTime(db::main()));
        });
    } catch (const db::Error &e) {
        ErrorBox(e.description());
    }
}

void Frm合同会签::多级流转处理()
{
    const QString no = Text1[1]->text().trimmed();
    try {
        db::main().transaction([&] {
            LockContractRouting(db::main(), no);
            // A negative step means there is nothing to advance from, and the transaction ends
            // without the call. Step 0 is a valid one, hence the test for >= 0.
            const int decided = LastDecidedStep(db::main(), no, Actor{SessionDeptNo, SessionPostNo, SessionEmployeeName});
            if (decided >= 0)
                AdvanceMultiStage(db::main(), no, decided, common::ServerDateTime(db::main()));
        });
    } catch (const db::Error &e) {
        ErrorBox(e.description());
    }
}

void RegisterCountersignWindow()
{
    platform::ScreenInfo info;
    // Each call makes a new screen without a parent. It is registered under the same constant that
    // the constructor uses as its object name.
    info.create = [] { return new Frm合同会签; };
    platform::ScreenRegistry::instance().add(CountersignScreen, info);
}

} // namespace contracts::gui

/*
 * Shows the steps of a file's circulation path as cards in the host window's grid and edits them
 * through floating panels. Most buttons are link labels whose index leads through Label1_Click to
 * a panel or an edit. An edit changes the path through helpers such as InsertStep or ChangeStep
 * and then calls 刷新Grid2, which renumbers the steps, redraws the cards and drops the selection.
 * m_selected is the step that the change and delete actions work on, while m_designated and
 * m_panelPost hold a post picked in a tree until it is confirmed. The constructor builds the
 * widgets, and load() must follow to fill the trees and the list of custom paths.
 */
#include "path_editor.h"

#include "documents/paths/ui/public_paths_window.h"

#include "common/depttree.h"
#include "common/session.h"
#include "platform/flexgrid.h"
#include "platform/itemtips.h"
#include "platform/panels.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QSet>
#include <QSignalBlocker>
#include <QStyle>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>

namespace documents::paths::gui {

using platform::FlexGrid;

namespace {

constexpr int kCardW = 151, kCardH = 93; // pixels, as the card bitmaps
constexpr int kCardButtonH = 20;
// The tree reports every data change of a node, not only ticks; comparing the check state with
// this copy tells a real tick from the rest.
constexpr int kTickRole = Qt::UserRole + 20; // the tick last seen on a node

QString exeTitle()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? ui::applicationTitle() : name;
}

void showFailure(const std::exception &e) { ui::MsgBox(QString::fromUtf8(e.what()), ui::vbInformation, exeTitle()); }

// Draws a card picture with the cell's text lines over it; a line the card
// cannot hold shows its start and an ellipsis, the whole card's text where
// the pointer rests on it.
class CardDelegate : public QStyledItemDelegate, public platform::DrawsItemsCut {
public:
    explicit CardDelegate(FlexGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        // The base class paint is not called, so the view's own selection look does not appear;
        // the chosen card is told by the red text colour that GridClick sets.
        p->fillRect(option.rect, m_grid->BackColor());
        const QVariant deco = index.data(Qt::DecorationRole);
        if (deco.typeId() == QMetaType::QPixmap)
            p->drawPixmap(option.rect.topLeft() + QPoint(1, 2), qvariant_cast<QPixmap>(deco));
        const Lines lines = linesOf(option, index);
        if (!lines.texts.isEmpty()) {
            const QVariant fg = index.data(Qt::ForegroundRole);
            p->setPen(fg.isValid() ? qvariant_cast<QBrush>(fg).color() : m_grid->ForeColor());
            p->setFont(lines.font);
            const QFontMetrics fm(lines.font);
            for (int i = 0; i < lines.texts.size(); ++i)
                p->drawText(lines.rect(i), Qt::AlignLeft | Qt::AlignVCenter,
                            fm.elidedText(lines.texts[i], Qt::ElideRight, lines.room.width()));
        }
        p->restore();
    }
    // The card plus the margins around it, 153 by 97 pixels; paint places the picture 1 pixel
    // right and 2 down.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {kCardW + 2, kCardH + 4}; }

    // A card is cut where a line is elided, or its lines are squeezed below
    // the font's height to fit the card.
    bool itemTextCut(const QStyleOptionViewItem &option, const QModelIndex &index, QString *whole) const override
    {
        // Uses the same line layout as paint, so the tip is offered for just those cards whose
        // text was drawn short.
        const Lines lines = linesOf(option, index);
        if (lines.texts.isEmpty())
            return false;
        const QFontMetrics fm(lines.font);
        const bool cut = lines.height < fm.height()
                         || std::any_of(lines.texts.begin(), lines.texts.end(), [&](const QString &line) {
                                return fm.elidedText(line, Qt::ElideRight, lines.room.width()) != line;
                            });
        // The caller's string is written only when the text is cut; otherwise it keeps what it
        // held.
        if (cut)
            *whole = lines.texts.join(QLatin1Char('\n'));
        return cut;
    }

private:
    // The text lines of a card, the font and room they are drawn in, and
    // the height each line is given.
    struct Lines {
        QStringList texts;
        QFont font;
        QRect room;
        int height = 1;
        QRect rect(int i) const { return QRect(room.left(), room.top() + i * height, room.width(), height); }
    };
    static Lines linesOf(const QStyleOptionViewItem &option, const QModelIndex &index)
    {
        Lines l;
        const QString text = index.data(Qt::DisplayRole).toString();
        // Cells behind the last step have no text and give no lines, so paint and itemTextCut stop
        // early for them.
        if (text.isEmpty())
            return l;
        l.texts = text.split(QStringLiteral("\r\n"));
        l.font = option.font;
        l.font.setPointSizeF(std::min(l.font.pointSizeF(), 8.5));
        l.room = option.rect.adjusted(6, 4, -16, -2);
        // Shares the room among the lines but never gives a line more than the font's height. Five
        // lines in a room 90 pixels high get at most 18 each: a font 15 high keeps 15, while one
        // 20 high is squeezed to 18, and itemTextCut then reports the card as cut. The lower bound
        // of 1 keeps the line rectangles from collapsing.
        l.height = std::max(1, std::min(QFontMetrics(l.font).height(), l.room.height() / std::max<int>(1, l.texts.size())));
        return l;
    }

    FlexGrid *m_grid;
};

// The frame starts hidden and fills its own background, so that what lies under it in the window
// does not show through when it floats there.
QFrame *panelFrame(QWidget *parent, const QString &name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::Box);
    f->setAutoFillBackground(true);
    f->hide();
    return f;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The text of a post node before its first "[" (code, blank, name, blank).
QString postNodeHead(const QTreeWidgetItem *node) { return node->text(0).section(u'[', 0, 0); }

} // namespace

QPixmap PathEditor::CardPixmap(int picture)
{
    // Made once and kept for the run (never destroyed after the application).
    static auto *cache = new std::array<QPixmap, 4>;
    // A number outside 0 to 3 takes the nearest picture, which keeps the cache index in range.
    picture = std::clamp(picture, 0, 3);
    // A null pixmap marks a picture that has not been drawn yet.
    if (!(*cache)[picture].isNull())
        return (*cache)[picture];
    QPixmap pm(kCardW, kCardH);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Pictures 0 and 1 have a green edge, 2 and 3 a blue one. The even ones end in an arrow, so
    // their box stops at 137 of the 151 pixels, while the odd ones run on to 149.
    const bool blue = picture >= 2;
    const bool arrow = picture == 0 || picture == 2;
    const QColor edge = blue ? QColor(30, 90, 220) : QColor(20, 150, 60);
    const int right = arrow ? kCardW - 14 : kCardW - 2;
    p.setPen(QColor(170, 170, 170));
    p.setBrush(Qt::white);
    p.drawRect(QRect(0, 0, right, kCardH - 1));
    p.fillRect(QRect(0, 0, 7, kCardH), edge);
    if (arrow) {
        QPainterPath a;
        a.moveTo(right + 1, kCardH / 2 - 9);
        a.lineTo(kCardW - 1, kCardH / 2);
        a.lineTo(right + 1, kCardH / 2 + 9);
        a.closeSubpath();
        p.fillPath(a, edge);
    }
    (*cache)[picture] = pm;
    return pm;
}

PathEditor::PathEditor(const PathHost &host, QWidget *parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("Picture3"));
    auto *bar = new QHBoxLayout(this);
    bar->setContentsMargins(0, 2, 0, 2);
    Label9_0 = new QLabel(QStringLiteral("文件流转路径"), this);
    bar->addWidget(Label9_0);
    bar->addStretch();
    // The number given to add is the case that Label1_Click runs for this caption, so the two must
    // be changed together. Labels inside the panels are added to the same array and share its
    // numbering.
    bar->addWidget(Label1.add(10, QStringLiteral("查找"), this));
    bar->addWidget(Label1.add(21, QStringLiteral("添加流转环节"), this));
    bar->addWidget(Label1.add(46, AllOnCaption(false), this, LinkArray::lightBlue()));
    bar->addWidget(Label1.add(47, AllOffCaption(false), this, LinkArray::lightBlue()));
    bar->addWidget(Label1.add(48, QStringLiteral("收件人设置"), this));
    Label1.watchBackground(this);
    Label1.onClick = [this](int i) { Label1_Click(i); };

    // The grid draws cards; its columns follow its width.
    FlexGrid *g = m_host.grid;
    // The delegate has the grid as its parent and is deleted along with it.
    g->setItemDelegate(new CardDelegate(g));
    g->setFixedRows(0);
    g->setFixedCols(0);
    // Each row holds a card and, under it, the 修改 / 删除 buttons of the
    // chosen card, so they never cover its lines.
    g->setRowHeightMin(platform::PixelsToTwipsY(kCardH + 4 + kCardButtonH + 4));
    // Lifts any height limit set on the grid earlier, so that it can grow with the window.
    g->setMaximumHeight(QWIDGETSIZE_MAX);
    g->setMinimumHeight(kCardH + 30 + kCardButtonH);
    // The editor watches the grid's resizes to fit the number of columns to the new width.
    g->installEventFilter(this);
    QObject::connect(g, &FlexGrid::Click, this, [this](int r, int c) { GridClick(r, c); });
    // Both buttons are children of the grid, because GridClick places them from the chosen cell's
    // rectangle.
    Picture17_0 = new QPushButton(QStringLiteral("修改"), g);
    Picture17_1 = new QPushButton(QStringLiteral("删除"), g);
    for (QPushButton *b : {Picture17_0, Picture17_1}) {
        b->setFixedSize(40, kCardButtonH);
        b->hide();
    }
    QObject::connect(Picture17_0, &QPushButton::clicked, this, [this] { 修改按钮(); });
    QObject::connect(Picture17_1, &QPushButton::clicked, this, [this] { 删除流转环节(); });

    // Must come before the department tree and applyRoutingMode below, which use the trees and
    // boxes made here.
    buildPanels();
    // The host may leave a mode button null. A switch toggles two buttons, one off and one on, and
    // only the one turned on applies the new mode.
    for (QRadioButton *r : m_host.modes)
        if (r)
            QObject::connect(r, &QRadioButton::toggled, this, [this](bool on) {
                if (on)
                    applyRoutingMode();
            });

    // The order of the targets matters: loadPosts names TreeView4, TreeView5 and TreeView6 by
    // their positions 0, 1 and 2 in this list.
    m_trees = std::make_unique<common::DepartmentTree>(
        QList<common::DeptTreeTarget>{{TreeView4}, {TreeView5}, {TreeView6}});
    applyRoutingMode();
    layoutGrid();
}

// Fills the department trees first, then the list of custom paths, then the embedded path editor.
// Nothing is caught here, so an exception from one of these reads reaches the caller and the later
// ones do not run.
void PathEditor::load()
{
    m_trees->LoadDepartmentTree();
    读取自定义流转路径();
    Picture14->load();
}

PathEditor::~PathEditor() = default;

// The panels are children of the host window rather than of this bar, which lets them float over
// the grid and the rest of the window. They belong to no layout there, so each gets a fixed size
// here and a position each time it is shown.
void PathEditor::buildPanels()
{
    QWidget *w = m_host.window;

    // The add-step panel and its two pages.
    Picture13 = panelFrame(w, QStringLiteral("Picture13"));
    auto *p13 = new QVBoxLayout(Picture13);
    auto *top = new QHBoxLayout;
    top->addWidget(heading(QStringLiteral("添加流转环节"), Picture13));
    top->addStretch();
    top->addWidget(Label1.add(28, QStringLiteral("添加自定义的环节"), Picture13));
    top->addWidget(Label1.add(29, QStringLiteral("添加指定流转环节"), Picture13));
    top->addWidget(Label1.add(26, QStringLiteral("关闭"), Picture13));
    p13->addLayout(top);
    Picture18 = new QStackedWidget(Picture13);
    p13->addWidget(Picture18, 1);

    Picture18_0 = new QWidget(Picture18);
    auto *cp = new QGridLayout(Picture18_0);
    cp->addWidget(heading(QStringLiteral("添加自定义的环节"), Picture18_0), 0, 0, 1, 3);
    cp->addWidget(new QLabel(QStringLiteral("自定义流转环节"), Picture18_0), 1, 0);
    Text4 = new QLineEdit(Picture18_0);
    // The box cannot be typed in, because its Tag carries the id of the path chosen in List1 and
    // the text must stay in step with it.
    Text4->setReadOnly(true);
    cp->addWidget(Text4, 1, 1);
    Picture8_5 = new QPushButton(QStringLiteral("▼"), Picture18_0);
    Picture8_5->setFixedWidth(28);
    cp->addWidget(Picture8_5, 1, 2);
    cp->addWidget(Label1.add(9, QStringLiteral("编辑"), Picture18_0, LinkArray::lightBlue()), 1, 3);
    Label1_36 = new QLabel(QStringLiteral("流转方式："), Picture18_0);
    cp->addWidget(Label1_36, 2, 1);
    Check7 = new QCheckBox(QStringLiteral("采用覆盖方式添加"), Picture18_0);
    cp->addWidget(Check7, 3, 1);
    auto *remind = new QLabel(QStringLiteral("【提醒】如采用覆盖方式添加，将会覆盖已经设置的流转环节，否则将添加在已经设置的流转环节之后。"),
                              Picture18_0);
    remind->setWordWrap(true);
    cp->addWidget(remind, 4, 0, 1, 4);
    cp->addWidget(Label1.add(27, QStringLiteral("确定"), Picture18_0), 5, 3);
    cp->setRowStretch(6, 1);
    // List1 is left out of the page's layout, so it can drop down over the fields below the box.
    List1 = new QListWidget(Picture18_0);
    List1->hide();
    QObject::connect(Picture8_5, &QPushButton::clicked, this, [this] {
        if (List1->isVisible()) {
            List1->hide();
            return;
        }
        // Under the path's box, as wide as it, inside its panel.
        List1->resize(Text4->width(), 120);
        platform::ShowPanelInside(List1, Text4->mapTo(Picture18_0, QPoint(0, Text4->height())));
    });
    // The row number serves as the index into m_allPaths, so the list must stay in the order in
    // which it was filled.
    QObject::connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem *i) { ChooseCustomPath(List1->row(i)); });
    Picture18->addWidget(Picture18_0);

    Picture18_1 = new QWidget(Picture18);
    auto *dp = new QGridLayout(Picture18_1);
    dp->addWidget(heading(QStringLiteral("指定流转环节"), Picture18_1), 0, 0, 1, 2);
    const char *caps[] = {"部门", "岗位", "环节"};
    for (int i = 0; i < 3; ++i) {
        Text12[i] = new QLineEdit(Picture18_1);
        Text12[i]->setObjectName(QStringLiteral("Text12_%1").arg(i));
        dp->addWidget(new QLabel(QString::fromUtf8(caps[i]), Picture18_1), i + 1, 0);
        dp->addWidget(Text12[i], i + 1, 1);
    }
    Text12[0]->setReadOnly(true);
    Text12[1]->setReadOnly(true);
    Text12[2]->setText(QStringLiteral("0"));
    Check6 = new QCheckBox(QStringLiteral("需回复或需审批"), Picture18_1);
    dp->addWidget(Check6, 4, 1);
    TreeView4 = new QTreeWidget(Picture18_1);
    TreeView4->setHeaderHidden(true);
    TreeView4->setMinimumHeight(150);
    dp->addWidget(TreeView4, 5, 0, 1, 2);
    dp->addWidget(Label1.add(30, QStringLiteral("确定"), Picture18_1), 6, 1, Qt::AlignRight);
    QObject::connect(TreeView4, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *n) { TreeView4Click(n); });
    // Handles ticks made by the user. Changes made by the code while m_cascading is set are passed
    // over, and so are nodes without a tick box.
    QObject::connect(TreeView4, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *n, int) {
        if (m_cascading || !n->data(0, Qt::CheckStateRole).isValid())
            return;
        const int now = int(n->checkState(0));
        // Unchecked is 0, the same number a missing copy reads as; the isValid test keeps a node
        // with no copy from passing as unchanged.
        if (n->data(0, kTickRole).toInt() == now && n->data(0, kTickRole).isValid())
            return;
        // Stored before the cascade starts: this call raises itemChanged again, and the nested run
        // then finds copy and state equal and returns.
        n->setData(0, kTickRole, now);
        添加下级节点岗位(n, 4);
    });
    Picture18->addWidget(Picture18_1);
    Picture13->resize(420, 420);

    // The step panel with its post picker.
    Picture2 = panelFrame(w, QStringLiteral("Picture2"));
    auto *sp = new QGridLayout(Picture2);
    sp->addWidget(heading(QStringLiteral("流转环节信息"), Picture2), 0, 0, 1, 3);
    const char *scaps[] = {"部门", "岗位", "环节"};
    for (int i = 0; i < 3; ++i) {
        Text1[i] = new QLineEdit(Picture2);
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        sp->addWidget(new QLabel(QString::fromUtf8(scaps[i]), Picture2), i + 1, 0);
        sp->addWidget(Text1[i], i + 1, 1);
    }
    Text1[0]->setReadOnly(true);
    Text1[1]->setReadOnly(true);
    Picture8_8 = new QPushButton(QStringLiteral("▼"), Picture2);
    Picture8_8->setFixedWidth(28);
    sp->addWidget(Picture8_8, 1, 2);
    Check1 = new QCheckBox(QStringLiteral("需回复或需审批"), Picture2);
    Check9 = new QCheckBox(QStringLiteral("显示为收件人"), Picture2);
    sp->addWidget(Check1, 4, 1);
    sp->addWidget(Check9, 5, 1);
    auto *sb = new QHBoxLayout;
    sb->addWidget(Label1.add(23, QStringLiteral("删除"), Picture2));
    sb->addWidget(Label1.add(24, QStringLiteral("确定"), Picture2));
    sb->addWidget(Label1.add(25, QStringLiteral("返回"), Picture2));
    sp->addLayout(sb, 6, 0, 1, 3);
    Picture2->resize(330, 210);
    // The tree belongs to the window, not to Picture2: at 240 pixels it is taller than the panel's
    // 210 and would be clipped inside it.
    TreeView5 = new QTreeWidget(w);
    TreeView5->setObjectName(QStringLiteral("TreeView5"));
    TreeView5->setHeaderHidden(true);
    TreeView5->resize(300, 240);
    TreeView5->hide();
    QObject::connect(Picture8_8, &QPushButton::clicked, this, [this] {
        if (TreeView5->isVisible()) {
            TreeView5->hide();
            return;
        }
        platform::ShowPanelInside(TreeView5, Text1[0]->mapTo(m_host.window, QPoint(0, Text1[0]->height())));
    });
    QObject::connect(TreeView5, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *n) { TreeView5Click(n); });

    // The find panel.
    Picture19 = panelFrame(w, QStringLiteral("Picture19"));
    auto *fp = new QGridLayout(Picture19);
    const char *fcaps[] = {"部门", "岗位", "审批人"};
    for (int i = 0; i < 3; ++i) {
        Text7[i] = new QLineEdit(Picture19);
        fp->addWidget(new QLabel(QString::fromUtf8(fcaps[i]), Picture19), i, 0);
        fp->addWidget(Text7[i], i, 1);
    }
    auto *fb = new QHBoxLayout;
    fb->addStretch();
    fb->addWidget(Label1.add(44, QStringLiteral("确定"), Picture19));
    fb->addWidget(Label1.add(45, QStringLiteral("返回"), Picture19));
    fp->addLayout(fb, 3, 0, 1, 2);
    Picture19->resize(260, 130);

    // The personal custom path editor.
    PathEditorOptions opts;
    // The embedded editor works on the paths of the same employee number that ListPaths gets for
    // List1, so a change made there can show up in the list here.
    opts.owner = SessionEmployeeNo;
    opts.embedded = true;
    Picture14 = new frm公共流转路径设置(w, opts);
    Picture14->hide();
    Picture14->resize(600, 440);
    // Calls the variant that catches exceptions, so a failed read shows a box instead of throwing
    // into the embedded editor.
    Picture14->pathsChanged = [this] { 刷新自定义流转路径(); };

    // The recipients panel and its post picker.
    Picture21 = panelFrame(w, QStringLiteral("Picture21"));
    auto *rp = new QGridLayout(Picture21);
    rp->addWidget(heading(QStringLiteral("收件人设置"), Picture21), 0, 0, 1, 3);
    rp->addWidget(new QLabel(QStringLiteral("选择收件岗位"), Picture21), 1, 0);
    Picture8_9 = new QPushButton(QStringLiteral("▼"), Picture21);
    Picture8_9->setFixedWidth(28);
    rp->addWidget(Picture8_9, 1, 1);
    auto *rb = new QHBoxLayout;
    rb->addWidget(Label1.add(52, QStringLiteral("确定"), Picture21));
    rb->addWidget(Label1.add(53, QStringLiteral("返回"), Picture21));
    rb->addWidget(Label1.add(54, QStringLiteral("清除"), Picture21));
    rp->addLayout(rb, 2, 0, 1, 3);
    Picture21->resize(240, 90);
    TreeView6 = new QTreeWidget(w);
    TreeView6->setObjectName(QStringLiteral("TreeView6"));
    TreeView6->setHeaderHidden(true);
    // The height of 260 is used again as a plain number in the click handler below, which places
    // the tree above Picture21; change both together.
    TreeView6->resize(320, 260);
    TreeView6->hide();
    QObject::connect(Picture8_9, &QPushButton::clicked, this, [this] {
        if (TreeView6->isVisible()) {
            TreeView6->hide();
            return;
        }
        // Above the recipients panel, where the window holds it there.
        platform::ShowPanelInside(TreeView6, QPoint(Picture21->x(), std::max(0, Picture21->y() - 260)));
    });
    QObject::connect(TreeView6, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *n) { TreeView6Click(n); });

    // Leaving a label for the bare background of one of these panels brings back the colour of the
    // label hovered last, as on the bar itself.
    for (QWidget *p : {static_cast<QWidget *>(Picture13), static_cast<QWidget *>(Picture2), static_cast<QWidget *>(Picture19),
                       static_cast<QWidget *>(Picture21)})
        Label1.watchBackground(p);
}

// The second mode button alone decides; when the host gives none, the path counts as step by step.
bool PathEditor::singleStage() const { return m_host.modes[1] && m_host.modes[1]->isChecked(); }

bool PathEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Step i sits in row i / columns, so a new column count moves the cards and calls for a full
    // redraw, which also drops the selection. A resize that keeps the count leaves cards and
    // selection alone.
    if (watched == m_host.grid && event->type() == QEvent::Resize) {
        const int before = m_host.grid->Cols();
        layoutGrid();
        if (m_host.grid->Cols() != before)
            刷新Grid2();
    }
    return QWidget::eventFilter(watched, event);
}

void PathEditor::layoutGrid()
{
    FlexGrid *g = m_host.grid;
    // The grid's own width less its frame and vertical scroll bar (the
    // viewport follows only after the resize has been handled).
    const int inner = g->width() - 2 * g->frameWidth() - g->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 2;
    // A grid not yet laid out can be narrower than its frame and scroll bar; the bound keeps the
    // width positive.
    const int width = platform::PixelsToTwipsX(std::max(1, inner));
    const int cols = CardColumns(width);
    if (g->Cols() != cols)
        g->setCols(cols);
    for (int c = 0; c < cols; ++c)
        g->setColWidth(c, kCardWidthTwips);
}

// Opens the panel right under `near` with their left edges in line, and shifts it where the window
// would cut it off. In a window 800 wide, a panel 420 wide under a widget at x 500 opens at x 380.
// If the bottom would stick out, the panel goes above `near` instead, but not higher than the
// window's top.
void PathEditor::showPanel(QWidget *panel, QWidget *near)
{
    QWidget *w = m_host.window;
    QPoint at = near->mapTo(w, QPoint(0, near->height()));
    // The inner max keeps the upper bound from falling below 0 when the panel is wider than the
    // window, which std::clamp does not allow.
    at.setX(std::clamp(at.x(), 0, std::max(0, w->width() - panel->width())));
    if (at.y() + panel->height() > w->height())
        at.setY(std::max(0, near->mapTo(w, QPoint(0, 0)).y() - panel->height()));
    platform::ShowPanelInside(panel, at);
}


// These four belong to the chosen card, so they go away whenever the selection changes or the grid
// is redrawn.
void PathEditor::hideStepButtons()
{
    Picture2->hide();
    TreeView5->hide();
    Picture17_0->hide();
    Picture17_1->hide();
}

// ---- The dispatcher ---------------------------------------------------------------

void PathEditor::Label1_Click(int index)
{
    // Exceptions from the edits and their database reads end here as a message box, because they
    // must not travel out through Qt's event handling.
    try {
        switch (index) {
        case 9:
            Picture14->OpenEmpty();
            showPanel(Picture14, this);
            break;
        case 10:
            showPanel(Picture19, this);
            break;
        case 21:
            Picture2->hide();
            // Worked out afresh each time the panel opens, since the path may have grown or shrunk
            // since the last time.
            Text12[2]->setText(ProposedStepNumber(path(), singleStage()));
            showPanel(Picture13, this);
            break;
        case 23:
            删除流转环节();
            break;
        case 24:
            修改流转环节();
            break;
        case 25:
            Picture2->hide();
            TreeView5->hide();
            break;
        case 26:
            Picture13->hide();
            // The path editor is opened from the 编辑 button inside Picture13, so closing that panel
            // closes it too.
            Picture14->hide();
            break;
        case 27:
            向流转路径中添加自定义环节();
            break;
        case 28:
            Picture18->setCurrentWidget(Picture18_0);
            break;
        case 29:
            Picture18->setCurrentWidget(Picture18_1);
            Text12[2]->setText(ProposedStepNumber(path(), singleStage()));
            break;
        case 30:
            向流转路径中添加环节();
            break;
        case 44:
            查找流转环节();
            break;
        case 45:
            Picture19->hide();
            break;
        case 46:
        case 47:
            // Label 46 turns the reply flag on for all steps and 47 turns it off; without steps
            // neither does anything.
            if (*m_host.hasSteps) {
                SetAllReply(path(), index == 46);
                刷新Grid2();
            }
            break;
        case 48:
            showPanel(Picture21, Label1[48]);
            break;
        case 52:
            // There is nothing left to store, because TreeView6Click writes the recipient into the
            // host's boxes as soon as a post is picked.
            Picture21->hide();
            break;
        case 53:
            Picture21->hide();
            TreeView6->hide();
            break;
        case 54:
            for (QLineEdit *e : m_host.recipient) {
                e->clear();
                // The tags hold the codes behind the shown names, so they are emptied together
                // with the text.
                e->setProperty("Tag", QString());
            }
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        showFailure(e);
    }
}

// ---- The grid ------------------------------------------------------------------------

void PathEditor::刷新Grid2()
{
    // Rebuilds the cards from the current steps. The selection is dropped first, because after an
    // edit the old index may name another step or none.
    hideStepButtons();
    m_selected = -1;
    FlexGrid *g = m_host.grid;
    const bool single = singleStage();
    const bool approval = approvalFile();
    Label1[21]->setVisible(editable());
    Label1[46]->setText(AllOnCaption(approval));
    Label1[47]->setText(AllOffCaption(approval));
    // Without steps the grid is emptied and the step list is not touched.
    if (!*m_host.hasSteps) {
        g->setRows(0);
        return;
    }
    // Numbers the steps anew before the cards are made from them, so an insertion or removal
    // leaves no old numbers on the cards.
    Renumber(path(), single);
    const QList<PlannedStep> &steps = *m_host.steps;
    // The column count has to be settled before it is read below, because the row count and each
    // card's cell are derived from it.
    layoutGrid();
    const int c = g->Cols();
    g->setRedraw(false);
    g->setRows(0);
    // Rounds up to whole rows: 7 steps in 3 columns give (7 + 2) / 3 = 3 rows. An empty list still
    // gets one row.
    g->setRows(std::max<int>(1, int((steps.size() + c - 1) / c)));
    for (int i = 0; i < steps.size(); ++i) {
        // Cards run from left to right and then down: with 3 columns, step index 4 lands in row 1,
        // column 1.
        const int r = i / c, k = i % c;
        g->setTextMatrix(r, k, CardText(steps[i], i, single, approval));
        g->setCellPicture(r, k, CardPixmap(CardPicture(single, i == steps.size() - 1, steps[i].显示收件人 == 1)));
        g->setCellForeColor(r, k, g->ForeColor());
    }
    g->setRedraw(true);
}

// Selects a step by its index as if its card had been clicked. An index whose row the grid does
// not have is ignored.
void PathEditor::指定Grid2(int index)
{
    FlexGrid *g = m_host.grid;
    // Keeps the divisor from being 0 while the grid has no columns.
    const int c = std::max(1, g->Cols());
    if (index / c >= g->Rows())
        return;
    g->setRow(index / c);
    g->setCol(index % c);
    GridClick(index / c, index % c);
}

void PathEditor::GridClick(int row, int col)
{
    try {
        hideStepButtons();
        // The find panel also closes after a successful search, since 指定Grid2 ends in this method.
        Picture19->hide();
        m_selected = -1;
        FlexGrid *g = m_host.grid;
        if (g->Rows() == 0 || !*m_host.hasSteps)
            return;
        const int c = g->Cols();
        // Takes the red from whichever card had it before, as the earlier selection is no longer
        // known here.
        for (int r = 0; r < g->Rows(); ++r)
            for (int k = 0; k < c; ++k)
                g->setCellForeColor(r, k, g->ForeColor());
        // The reverse of the layout in 刷新Grid2. With 7 steps in 3 columns, row 2, column 2 gives
        // 8, which is past the last step, so a click on that blank cell leaves nothing selected.
        const int i = row * c + col;
        if (i < 0 || i >= m_host.steps->size())
            return;
        m_selected = i;
        g->setCellForeColor(row, col, QColor(255, 0, 0));
        // Shown again each time, because an earlier click may have hidden it for an undetermined
        // first step.
        Label1[23]->show();
        // A first step that still carries the unresolved head post may be changed even when the
        // path as a whole is not editable, so that a real post can be put in.
        const bool undeterminedHead = i == 0 && m_host.steps->at(0).岗位 == drafting::UnresolvedHeadPost;
        if (editable() || undeterminedHead) {
            const QRect cell = g->cellRectPixels(row, col);
            // Under the card, at its right.
            Picture17_0->move(cell.right() - Picture17_0->width() - 18, cell.top() + 2 + kCardH + 2);
            Picture17_0->setProperty("Tag", QString::number(row) + QLatin1Char('|') + QString::number(col));
            Picture17_0->show();
            Picture17_0->raise();
            if (editable()) {
                Picture17_1->move(Picture17_0->x() - Picture17_1->width() - 2, Picture17_0->y());
                Picture17_1->show();
                Picture17_1->raise();
            }
            if (undeterminedHead)
                Label1[23]->hide(); // the step panel changes it but does not delete it
        }
    } catch (const std::exception &e) {
        showFailure(e);
    }
}

// ---- Step edits -------------------------------------------------------------------------

void PathEditor::修改按钮()
{
    // Opens the step panel filled from the chosen step. Without a valid selection nothing happens.
    if (m_selected < 0 || m_selected >= m_host.steps->size())
        return;
    const PlannedStep &s = m_host.steps->at(m_selected);
    Text1[0]->setText(s.部门 + QLatin1Char(' ') + s.职能部门名称);
    Text1[1]->setText(s.岗位 + QLatin1Char(' ') + s.岗位名称 + QStringLiteral(" [") + s.姓名 + QLatin1Char(']'));
    Text1[1]->setProperty("Tag", s.英文名);
    Check1->setChecked(s.是否主送 == 1);
    Check9->setChecked(s.显示收件人 == 1);
    // The user sees positions counted from 1, so index 3 shows as 4; in single-stage mode the
    // field just shows 0.
    Text1[2]->setText(singleStage() ? QStringLiteral("0") : QString::number(m_selected + 1));
    // The step itself stands as the picked post until another is chosen in TreeView5, so
    // confirming without a new choice keeps the post.
    m_panelPost = s;
    // Below the card, kept inside the window.
    QWidget *w = m_host.window;
    const int c = std::max(1, m_host.grid->Cols());
    const QRect cell = m_host.grid->cellRectPixels(m_selected / c, m_selected % c);
    QPoint at = m_host.grid->mapTo(w, QPoint(cell.left(), cell.bottom() + 2));
    at.setX(std::clamp(at.x(), 0, std::max(0, w->width() - Picture2->width())));
    // When the panel would run past the window's bottom it opens above the card instead.
    if (at.y() + Picture2->height() > w->height())
        at.setY(std::max(0, m_host.grid->mapTo(w, cell.topLeft()).y() - Picture2->height()));
    platform::ShowPanelInside(Picture2, at);
}

void PathEditor::删除流转环节()
{
    if (m_selected < 0 || m_selected >= m_host.steps->size())
        return;
    // This refers into the step list, so it may be used for the question but not after RemoveStep
    // has changed the list.
    const PlannedStep &s = m_host.steps->at(m_selected);
    if (ui::MsgBox(QStringLiteral("确定要删除") + s.职能部门名称 + QLatin1Char(' ') + s.岗位名称 + QStringLiteral(" 这个流转环节？"),
                   ui::vbYesNo) != ui::vbYes)
        return;
    RemoveStep(path(), m_selected, singleStage());
    刷新Grid2();
}

// Applies the step panel to the chosen step: the post held in m_panelPost, the two check boxes
// and, outside single-stage mode, the new position.
void PathEditor::修改流转环节()
{
    if (m_selected < 0 || m_selected >= m_host.steps->size() || !m_panelPost)
        return;
    const int n = int(m_host.steps->size());
    int target = 0;
    if (!singleStage()) {
        const auto d = ParseStepNumber(Text1[2]->text());
        // Refuses text that gives no number and numbers beyond the end: with five steps, 6 is
        // turned down. The panel stays open, so the entry can be corrected.
        if (!d || *d > n) {
            ui::MsgBox(StepRangeRefusal(n));
            return;
        }
        target = int(*d);
    }
    StepChange change;
    change.post = *m_panelPost;
    change.needsReply = Check1->isChecked();
    change.showAsRecipient = Check9->isChecked();
    ChangeStep(path(), m_selected, change, target, singleStage());
    // The redraw also closes the step panel, through hideStepButtons.
    刷新Grid2();
}

// Adds steps in one of two ways. In single-stage mode every ticked post of TreeView4 is added;
// otherwise only the one post picked by a click is added, at the number typed in.
void PathEditor::向流转路径中添加环节()
{
    const bool single = singleStage();
    if (single) {
        bool added = false;
        for (QTreeWidgetItemIterator it(TreeView4); *it; ++it) {
            QTreeWidgetItem *n = *it;
            // A department's tick only serves to pass the tick on to the nodes below it; steps are
            // made from posts alone.
            if (!common::IsPostNode(n) || n->checkState(0) != Qt::Checked)
                continue;
            auto step = PostStep(db::main(), common::NodeCode(n));
            // A post for which no step can be read is left out, and the other ticked posts are
            // still added.
            if (!step)
                continue;
            step->是否主送 = Check6->isChecked() ? 1 : 0;
            InsertStep(path(), *step, -1, true);
            added = true;
        }
        if (added)
            刷新Grid2();
        return;
    }
    // m_designated is set by a click on a post in TreeView4, so this refuses to go on until one
    // has been picked.
    if (Text12[0]->text().isEmpty() || !m_designated) {
        ui::MsgBox(QStringLiteral("请确定流转环节的信息"));
        return;
    }
    const auto d = ParseStepNumber(Text12[2]->text());
    if (!d) {
        ui::MsgBox(DesignatedNumberRefusal());
        return;
    }
    const int position = InsertPosition(path(), *d);
    // Only an insertion at a place within the path asks first; with a negative position the
    // question is skipped.
    if (position >= 0 && ui::MsgBox(InsertQuestion(Text12[2]->text()), ui::vbYesNo) != ui::vbYes)
        return;
    PlannedStep step = *m_designated;
    step.是否主送 = Check6->isChecked() ? 1 : 0;
    // Clears two flags that the picked post's record may carry, so that the new step starts
    // without them.
    step.部门主管审批 = 0;
    step.显示收件人 = 0;
    InsertStep(path(), step, position, false);
    刷新Grid2();
    // Forgets the post once it is added; pressing the button again then asks for a new choice
    // instead of adding the same step twice.
    Text12[0]->clear();
    Text12[0]->setProperty("Tag", QString());
    Text12[1]->clear();
    Text12[1]->setProperty("Tag", QString());
    m_designated.reset();
    // Offers the number after the last step: a path that now has five steps shows 6.
    Text12[2]->setText(QString::number(m_host.steps->size() + 1));
}

void PathEditor::向流转路径中添加自定义环节()
{
    // The id was put in the Tag by ChooseCustomPath; an emptied Tag reads as 0, which counts as
    // nothing chosen.
    const qint64 id = Text4->property("Tag").toLongLong();
    if (id == 0 || List1->currentRow() < 0) {
        ui::MsgBox(QStringLiteral("请确定你自定义的流转环节"));
        return;
    }
    const QList<PlannedStep> steps = CustomPathSteps(db::main(), id);
    // An empty result has two possible causes, a path without steps or one that is gone. Listing
    // the paths again tells them apart, and only in the second case is the list reloaded.
    if (steps.isEmpty()) {
        bool exists = false;
        for (const CustomPath &p : ListPaths(db::main(), SessionEmployeeNo, true))
            exists = exists || p.id == id;
        if (!exists) { // deleted at another workstation meanwhile
            ui::MsgBox(QStringLiteral("该流转环节设置已被删除，请重新选择！"));
            刷新自定义流转路径();
            return;
        }
        ui::MsgBox(QStringLiteral("你没有设置具体的流转环节"));
        return;
    }
    // The check box decides whether the custom steps take the place of the current ones or go in
    // behind them.
    AddSteps(path(), steps, Check7->isChecked(), singleStage());
    刷新Grid2();
    Picture13->hide();
}

void PathEditor::查找流转环节()
{
    const QString a = Text7[0]->text(), b = Text7[1]->text(), c = Text7[2]->text();
    // At least one of the three fields must hold text before the search runs.
    if (a.isEmpty() && b.isEmpty() && c.isEmpty()) {
        ui::MsgBox(QStringLiteral("请输入查询条件"));
        return;
    }
    const int i = FindStep(path(), a, b, c);
    if (i < 0) {
        ui::MsgBox(QStringLiteral("匹配环节未找到"));
        return;
    }
    // The step found is selected as by a click, which turns its card red and brings it under the
    // change and delete actions.
    指定Grid2(i);
}

// ---- Custom paths -----------------------------------------------------------------------

void PathEditor::刷新自定义流转路径()
{
    // The catching wrapper for use after start-up; load() calls the inner method directly and lets
    // exceptions pass.
    try {
        读取自定义流转路径();
    } catch (const std::exception &e) {
        showFailure(e);
    }
}

void PathEditor::读取自定义流转路径()
{
    List1->clear();
    // Emptied together with List1 before the read, so that both are empty and still agree if
    // ListPaths throws.
    m_allPaths.clear();
    m_allPaths = ListPaths(db::main(), SessionEmployeeNo, true);
    for (const CustomPath &p : m_allPaths) {
        auto *item = new QListWidgetItem(p.name, List1);
        item->setData(Qt::UserRole, p.id);
    }
    // No path stays chosen after a reload, because the one picked before may be gone. The box, its
    // id and the mode caption are reset for the same reason.
    List1->setCurrentRow(-1);
    Text4->clear();
    Text4->setProperty("Tag", QString());
    Label1_36->setText(QStringLiteral("流转方式："));
}

// Takes over a row of the drop-down list: the name goes into the box, the id into its Tag for the
// later adding, and the caption shows the path's mode. Rows outside the list are ignored.
void PathEditor::ChooseCustomPath(int listRow)
{
    if (listRow < 0 || listRow >= m_allPaths.size())
        return;
    const CustomPath &p = m_allPaths[listRow];
    List1->setCurrentRow(listRow);
    Text4->setText(p.name);
    Text4->setProperty("Tag", QString::number(p.id));
    List1->hide();
    Label1_36->setText(QStringLiteral("流转方式：") + ModeText(p.parallel));
}

// ---- Post trees -----------------------------------------------------------------------------

void PathEditor::loadPosts(QTreeWidget *tree, QTreeWidgetItem *node)
{
    // The positions match the order of the targets given to the department tree in the
    // constructor.
    const int index = tree == TreeView4 ? 0 : tree == TreeView5 ? 1 : 2;
    try {
        m_trees->添加岗位信息(common::NodeKey(node), index, common::PostNodes::DraftRecipients);
    } catch (const std::exception &e) {
        showFailure(e); // the department stays unloaded: a later click reads it again
        return;
    }
    // setTickBoxes ran before these posts were in the tree, so they get their boxes here. They
    // start unticked, whatever the state of their department.
    if (tree == TreeView4 && singleStage()) {
        // The old value is put back afterwards rather than false, so a caller that is already in a
        // cascade stays in it.
        const bool was = m_cascading;
        m_cascading = true;
        for (int i = 0; i < node->childCount(); ++i) {
            QTreeWidgetItem *ch = node->child(i);
            if (!ch->data(0, Qt::CheckStateRole).isValid()) {
                ch->setCheckState(0, Qt::Unchecked);
                ch->setData(0, kTickRole, int(Qt::Unchecked));
            }
        }
        m_cascading = was;
    }
    node->setExpanded(true);
}

// Shared first half of the three tree clicks. A department has its posts loaded on its first click
// and yields nothing; a post yields the step read for it. Other nodes, a null node and a failed
// read also yield nothing, so callers only need to test the result.
std::optional<PlannedStep> PathEditor::clickedPost(QTreeWidget *tree, QTreeWidgetItem *node)
{
    if (!node)
        return std::nullopt;
    if (common::IsDepartmentNode(node)) {
        // An empty tag means that the department's posts have not been read yet.
        if (common::NodeTag(node).isEmpty())
            loadPosts(tree, node);
        return std::nullopt;
    }
    if (!common::IsPostNode(node))
        return std::nullopt;
    try {
        return PostStep(db::main(), common::NodeCode(node));
    } catch (const std::exception &e) {
        showFailure(e);
        return std::nullopt;
    }
}

void PathEditor::TreeView4Click(QTreeWidgetItem *node)
{
    // In single-stage mode posts are chosen by their ticks, so a plain click picks none. Clicks on
    // departments still go on, to load their posts.
    if (node && common::IsPostNode(node) && singleStage())
        return;
    const auto post = clickedPost(TreeView4, node);
    if (!post)
        return;
    m_designated = post;
    // The department is taken from the parent node's text; a post at the top level has no parent,
    // and the text is then put together from the step.
    Text12[0]->setText(node->parent() ? node->parent()->text(0) : m_designated->部门 + QLatin1Char(' ') + m_designated->职能部门名称);
    Text12[0]->setProperty("Tag", m_designated->英文名);
    Text12[1]->setText(postNodeHead(node));
    Text12[1]->setProperty("Tag", m_designated->姓名);
}

void PathEditor::TreeView5Click(QTreeWidgetItem *node)
{
    const auto post = clickedPost(TreeView5, node);
    if (!post)
        return;
    // Replaces the post that 修改按钮 had put there. The path itself stays as it is until 修改流转环节 runs.
    m_panelPost = *post;
    Text1[0]->setText(node->parent() ? node->parent()->text(0) : m_panelPost->部门 + QLatin1Char(' ') + m_panelPost->职能部门名称);
    Text1[1]->setText(node->text(0));
    Text1[1]->setProperty("Tag", common::NodeTag(node));
    TreeView5->hide();
}

// Writes the picked post straight into the host's recipient boxes. The names are shown, while the
// post's code and 英文名 go into the tags of the second and third box.
void PathEditor::TreeView6Click(QTreeWidgetItem *node)
{
    const auto post = clickedPost(TreeView6, node);
    if (!post)
        return;
    m_host.recipient[0]->setText(post->职能部门名称);
    m_host.recipient[1]->setText(post->岗位名称);
    m_host.recipient[1]->setProperty("Tag", post->岗位);
    m_host.recipient[2]->setText(post->姓名);
    m_host.recipient[2]->setProperty("Tag", post->英文名);
    TreeView6->hide();
}

void PathEditor::setTickBoxes(bool on)
{
    // Keeps the itemChanged handler from taking these changes for ticks by the user and starting
    // cascades.
    m_cascading = true;
    for (QTreeWidgetItemIterator it(TreeView4); *it; ++it) {
        // Turning on gives a box only to nodes without one, so existing ticks survive. Turning off
        // removes the check state altogether, because merely unticking would leave the box
        // visible.
        if (on) {
            if (!(*it)->data(0, Qt::CheckStateRole).isValid()) {
                (*it)->setCheckState(0, Qt::Unchecked);
                (*it)->setData(0, kTickRole, int(Qt::Unchecked));
            }
        } else {
            (*it)->setData(0, Qt::CheckStateRole, QVariant());
            (*it)->setData(0, kTickRole, QVariant());
        }
    }
    m_cascading = false;
}

// Fits the add panel to the routing mode. The constructor calls it once, and later each mode
// button does so when it is turned on.
void PathEditor::applyRoutingMode()
{
    const bool single = singleStage();
    setTickBoxes(single);
    // Single-stage adding goes by ticks, so a post picked by a click is forgotten and its boxes
    // are emptied.
    if (single) {
        Text12[0]->clear();
        Text12[1]->clear();
        m_designated.reset();
    }
    Text12[0]->setEnabled(!single);
    Text12[1]->setEnabled(!single);
    Text12[2]->setEnabled(!single);
    Text12[2]->setText(ProposedStepNumber(path(), single));
}

void PathEditor::添加下级节点岗位(QTreeWidgetItem *node, int treeNo)
{
    if (treeNo == 4) // the only tree with ticks
        TickCascade(node);
}

// Passes a department's tick on to everything below it, including posts that were not in the tree
// yet. It first reads the missing posts of the whole branch and then sets the state downwards.
void PathEditor::TickCascade(QTreeWidgetItem *node)
{
    if (!node || !common::IsDepartmentNode(node))
        return; // a post's tick is its own
    const Qt::CheckState state = node->checkState(0);
    const bool was = m_cascading;
    m_cascading = true;
    // Silences the tree's own signals, so that itemChanged does not run for every node touched
    // below; the viewport is repainted at the end.
    const QSignalBlocker quiet(TreeView4);
    try {
        // The departments of the branch whose posts are not read yet, read
        // in one go and hung under their nodes (each post once in the tree).
        QList<QTreeWidgetItem *> unloaded;
        // Departments already loaded are searched too, since an unloaded one may lie beneath them.
        std::function<void(QTreeWidgetItem *)> collect = [&](QTreeWidgetItem *dept) {
            if (common::NodeTag(dept).isEmpty())
                unloaded << dept;
            for (int i = 0; i < dept->childCount(); ++i)
                if (common::IsDepartmentNode(dept->child(i)))
                    collect(dept->child(i));
        };
        collect(node);
        if (!unloaded.isEmpty()) {
            QStringList codes;
            QHash<QString, QTreeWidgetItem *> byCode;
            for (QTreeWidgetItem *d : unloaded) {
                codes << common::NodeCode(d);
                byCode.insert(common::NodeCode(d), d);
            }
            const QList<RoutingPost> posts = RoutingPostsOf(db::main(), codes);
            // Starts with the posts already in the tree and grows with each one added, so a post
            // that the read returns twice is hung only once.
            QSet<QString> present;
            for (QTreeWidgetItemIterator it(TreeView4); *it; ++it)
                if (common::IsPostNode(*it))
                    present.insert(common::NodeKey(*it));
            const QIcon icon = common::DeptTreeIcon(2);
            // New posts are gathered by department first, so that each department takes its
            // children in a single call.
            QHash<QTreeWidgetItem *, QList<QTreeWidgetItem *>> adding;
            for (const RoutingPost &p : posts) {
                const QString key = QLatin1Char('G') + p.code;
                if (present.contains(key))
                    continue;
                present.insert(key);
                auto *item = new QTreeWidgetItem(QStringList{p.nodeText()});
                item->setData(0, common::NodeKeyRole, key);
                item->setData(0, common::NodePictureRole, 2);
                item->setData(0, common::NodeTagRole, p.english);
                item->setIcon(0, icon);
                adding[byCode.value(p.dept)] << item;
            }
            for (QTreeWidgetItem *d : unloaded) {
                d->addChildren(adding.value(d));
                // Also set for a department that turned out to have no posts, so that it is not
                // read again on every click.
                d->setData(0, common::NodeTagRole, QStringLiteral("OK"));
            }
        }
    } catch (const std::exception &e) {
        showFailure(e); // the departments stay unloaded: a later click reads them again
    }
    // Runs even after a failed read, so the nodes that are in the tree still follow the tick.
    // Every child takes the state, which overrides ticks set one by one before, and its copy is
    // updated so that later changes compare correctly.
    std::function<void(QTreeWidgetItem *)> give = [&](QTreeWidgetItem *dept) {
        for (int i = 0; i < dept->childCount(); ++i) {
            QTreeWidgetItem *ch = dept->child(i);
            ch->setCheckState(0, state);
            ch->setData(0, kTickRole, int(state));
            if (common::IsDepartmentNode(ch))
                give(ch);
        }
    };
    give(node);
    m_cascading = was;
    TreeView4->viewport()->update();
}

} // namespace documents::paths::gui

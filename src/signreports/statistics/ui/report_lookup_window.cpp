/*
 * Shows reports in a tree on the left and the details of the chosen one on the right. readTree
 * loads the whole list into m_tree but makes items only for the root, the estates and the root's
 * own reports; buildChildren makes an estate's reports when it is first expanded. A search
 * replaces the tree with a flat list of hits, and the refresh button brings the tree back. Both
 * ways end in items that carry a report number, which TreeView1_NodeClick uses to read the
 * details. m_nodes and m_unbuilt hold pointers to the tree's items, so they must be emptied
 * whenever the tree is.
 */
#include "report_lookup_window.h"

#include "statistics_ui.h"

#include "signreports/statistics/report_lookup.h"

#include "common/db.h"
#include "common/layout.h"
#include "common/session.h"
#include "platform/ui.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTreeWidgetItemIterator>
#include <QVarLengthArray>

#include <algorithm>

namespace signreports::gui {

using namespace signreports::statistics;

namespace {

// The first two roles belong to tree items, the third to the items of List1 and List3. KeyRole and
// IdRole have the same value, which is harmless as they are never set on the same item.
constexpr int KeyRole = Qt::UserRole;
constexpr int NumberRole = Qt::UserRole + 1;
constexpr int IdRole = Qt::UserRole;

// Tree and search errors come without a title or icon; errors from reading a report, an attachment
// or an opinion carry the application's name and the information icon.
void lookupErrorBox(const std::exception &e, bool titled)
{
    ui::MsgBox(ErrorBoxText(e), ui::vbOKOnly | (titled ? ui::vbInformation : 0),
               titled ? QApplication::applicationName() : QString());
}

// The tree's two pictures: 1 a house (the root and the estates), 2 a pen cup
// (the reports); drawn once.
QIcon drawTreePicture(int picture)
{
    QPixmap pm(16, 16);
    // A new pixmap has undefined content, so it is cleared before the shapes are drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (picture == 1) {
        QPainterPath roof;
        roof.moveTo(1, 8);
        roof.lineTo(8, 1);
        roof.lineTo(15, 8);
        roof.closeSubpath();
        p.fillPath(roof, QColor(178, 34, 34));
        p.fillRect(3, 8, 10, 7, QColor(222, 184, 135));
        p.fillRect(7, 10, 3, 5, QColor(101, 67, 33));
    } else {
        p.setPen(QPen(QColor(30, 60, 140), 1.5));
        p.drawLine(5, 7, 3, 1);
        p.setPen(QPen(QColor(200, 120, 20), 1.5));
        p.drawLine(8, 7, 8, 0);
        p.setPen(QPen(QColor(20, 120, 40), 1.5));
        p.drawLine(11, 7, 13, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 110, 170));
        p.drawRoundedRect(3, 7, 10, 8, 1.5, 1.5);
    }
    return QIcon(pm);
}

const QIcon &treePicture(int picture)
{
    // Made on the first call, not at program start, because a QPixmap needs the application object
    // to exist. All items share these two icons.
    static const QIcon house = drawTreePicture(1), penCup = drawTreePicture(2);
    return picture == 1 ? house : penCup;
}

QFont titleFont()
{
    // The families are tried in order: the Chinese name, its Latin name, then the Noto fonts where
    // neither is installed.
    QFont f;
    f.setFamilies({QStringLiteral("隶书"), QStringLiteral("LiSu"), QStringLiteral("Noto Serif CJK SC"),
                   QStringLiteral("Noto Sans CJK SC")});
    f.setPointSizeF(15.75);
    return f;
}

QFont resultFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                   QStringLiteral("Noto Sans CJK SC")});
    f.setPointSizeF(12);
    f.setBold(true);
    return f;
}

} // namespace

frmQVT签报查阅::frmQVT签报查阅(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("全部签报查询"));
    resize(sizeHint());

    Frame1 = new QGroupBox(QStringLiteral("签报列表"), this);
    // Places inside a group box count from the box's own corner, not from the window's.
    PlaceTwips(Frame1, 120, 60, 3960, 7560);
    TreeView1 = new QTreeWidget(Frame1);
    TreeView1->setHeaderHidden(true);
    TreeView1->setUniformRowHeights(true);
    PlaceTwips(TreeView1, 100, 300, 3760, 4980);
    Label10 = new QLabel(QStringLiteral("查询信息"), Frame1);
    PlaceTwips(Label10, 100, 5400, 1200, 255);
    Text5 = new QLineEdit(Frame1);
    PlaceTwips(Text5, 100, 5700, 3760, 315);
    Option1 = new QRadioButton(QStringLiteral("按签报文号查询"), Frame1);
    PlaceTwips(Option1, 100, 6100, 1900, 285);
    Option2 = new QRadioButton(QStringLiteral("按地址查询"), Frame1);
    PlaceTwips(Option2, 2040, 6100, 1800, 285);
    Option3 = new QRadioButton(QStringLiteral("按业户查询"), Frame1);
    PlaceTwips(Option3, 100, 6450, 1900, 285);
    // The three buttons exclude one another because they share the parent Frame1. One is checked
    // from the start, so a search has a kind even if the user never picks one.
    Option1->setChecked(true);
    Command4 = new QPushButton(QStringLiteral("查询"), Frame1);
    PlaceTwips(Command4, 1080, 6960, 1215, 375);
    Command2 = new QPushButton(QStringLiteral("刷新"), Frame1);
    PlaceTwips(Command2, 2500, 6960, 1215, 375);

    Frame2 = new QGroupBox(QStringLiteral("签报内容"), this);
    PlaceTwips(Frame2, 4200, 60, 7680, 7560);
    Label1 = new QLabel(Frame2);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(titleFont());
    PlaceTwips(Label1, 120, 300, 7440, 500);
    Label4 = new QLabel(Frame2);
    Label4->setAlignment(Qt::AlignCenter);
    PlaceTwips(Label4, 120, 840, 7440, 285);
    Label5 = new QLabel(QStringLiteral("拟稿人"), Frame2);
    PlaceTwips(Label5, 120, 1260, 720, 255);
    Text2 = new QLineEdit(Frame2);
    PlaceTwips(Text2, 840, 1200, 2400, 315);
    Label6 = new QLabel(QStringLiteral("拟稿日期"), Frame2);
    PlaceTwips(Label6, 3480, 1260, 900, 255);
    Text3 = new QLineEdit(Frame2);
    PlaceTwips(Text3, 4380, 1200, 2400, 315);
    Label7 = new QLabel(QStringLiteral("事由"), Frame2);
    PlaceTwips(Label7, 120, 1620, 720, 255);
    Text1 = new QPlainTextEdit(Frame2);
    PlaceTwips(Text1, 840, 1620, 6720, 1200);
    Label2 = new QLabel(QStringLiteral("附件清单"), Frame2);
    PlaceTwips(Label2, 120, 2940, 1200, 255);
    List1 = new QListWidget(Frame2);
    List1->setToolTip(QStringLiteral("双击显示附件内容"));
    PlaceTwips(List1, 120, 3240, 3660, 1500);
    Label3 = new QLabel(QStringLiteral("意见"), Frame2);
    PlaceTwips(Label3, 3900, 2940, 1200, 255);
    List3 = new QListWidget(Frame2);
    List3->setToolTip(QStringLiteral("双击显示会签人员意见"));
    PlaceTwips(List3, 3900, 3240, 3660, 1500);
    Frame3 = new QGroupBox(QStringLiteral("流转节点"), Frame2);
    PlaceTwips(Frame3, 120, 4860, 4980, 1920);
    Text4 = new QPlainTextEdit(Frame3);
    PlaceTwips(Text4, 100, 280, 4780, 1540);
    Frame4 = new QGroupBox(QStringLiteral("结果"), Frame2);
    PlaceTwips(Frame4, 5220, 4860, 2340, 1920);
    Label8 = new QLabel(Frame4);
    Label8->setAlignment(Qt::AlignCenter);
    Label8->setWordWrap(true);
    Label8->setFont(resultFont());
    PlaceTwips(Label8, 100, 280, 2140, 1540);
    Command1 = new QPushButton(QStringLiteral("详细信息"), Frame2);
    PlaceTwips(Command1, 4680, 6960, 1215, 375);
    Command3 = new QPushButton(QStringLiteral("打印"), Frame2);
    PlaceTwips(Command3, 6060, 6960, 1215, 375);

    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { TreeView1_NodeClick(node); });
    // Expanding an item is what triggers the building of its reports; for an item already built
    // the call does nothing.
    connect(TreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) { buildChildren(node); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });
    connect(List3, &QListWidget::itemDoubleClicked, this, [this] { List3_DblClick(); });

    // The tree of the reports the user may see, or nothing: a window that
    // could not read it says why once and closes.
    ui::LoadWindow(this, [this] { readTree(); }, [](const std::exception &e) { lookupErrorBox(e, false); });
}

QSize frmQVT签报查阅::sizeHint() const
{
    return {platform::TwipsToPixelsX(12000), platform::TwipsToPixelsY(7800)};
}

void frmQVT签报查阅::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_shown)
        CenterFormInMdi(this);
    m_shown = true;
}

// Leaves Command1 and Command3 as they are; their state is set where a report is chosen or the
// tree is read.
void frmQVT签报查阅::清空签报内容()
{
    Text1->clear();
    Text2->clear();
    Text3->clear();
    Text4->clear();
    List1->clear();
    List3->clear();
    Label1->clear();
    Label8->clear();
    Label4->clear();
}

// Returns an item that no tree owns yet; the caller must add it to the tree or to a parent.
// Picture 1 also registers the item in m_nodes, and picture 2 stores the number whose presence
// marks an item as a report.
QTreeWidgetItem *frmQVT签报查阅::makeNode(const QString &key, const QString &text, const QString &number, int picture)
{
    auto *item = new QTreeWidgetItem(QStringList{text});
    item->setIcon(0, treePicture(picture));
    if (picture == 1) {
        // The root and the estates are looked up by key; a report keeps its number.
        item->setData(0, KeyRole, key);
        m_nodes.insert(key, item);
    } else {
        item->setData(0, NumberRole, number);
    }
    return item;
}

QTreeWidgetItem *frmQVT签报查阅::nodeOf(const QString &key)
{
    // Report keys are "#" followed by the number, and any other key is a root or estate key held
    // in m_nodes. After a search m_nodes is empty, so such keys give nullptr.
    if (!key.startsWith(QLatin1Char('#')))
        return m_nodes.value(key);
    // Items already built are tried first: the key "#1024" matches the item whose number is
    // "1024". This also finds the hits of a search, which are not in m_tree.
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if (QLatin1Char('#') + (*it)->data(0, NumberRole).toString() == key)
            return *it;
    // A report not built yet: built with its parent's others.
    for (const TreeNode &n : std::as_const(m_tree.reports)) {
        if (n.key != key)
            continue;
        QTreeWidgetItem *parent = m_nodes.value(n.parentKey);
        // A parent no longer in m_unbuilt has had its reports made, and the walk above would have
        // found this one, so there is nothing left to build.
        if (!parent || !m_unbuilt.contains(parent))
            return nullptr;
        // Changes m_unbuilt and the tree but not m_tree, so the loop's reference n stays valid for
        // the comparison below.
        buildChildren(parent);
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i)->data(0, NumberRole).toString() == n.number)
                return parent->child(i);
        return nullptr;
    }
    return nullptr;
}

void frmQVT签报查阅::buildChildren(QTreeWidgetItem *parent)
{
    // The entry in m_unbuilt is the permission to build. It is removed on the first call, so
    // expanding an item again cannot add its reports twice.
    const auto unbuilt = m_unbuilt.find(parent);
    if (unbuilt == m_unbuilt.end())
        return;
    // Copied before the erase, which invalidates the iterator.
    const QString key = unbuilt.value();
    m_unbuilt.erase(unbuilt);
    QList<QTreeWidgetItem *> items;
    // Goes through all loaded reports once for each parent opened, and keeps their loaded order.
    for (const TreeNode &n : std::as_const(m_tree.reports))
        if (n.parentKey == key)
            items << makeNode(n.key, n.text, n.number, 2);
    // Undoes the forced expansion arrow set by readTree; from here on the arrow depends on real
    // children.
    parent->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // Added in one call instead of one by one, which spares the view an update for each report.
    parent->addChildren(items);
}

void frmQVT签报查阅::clearTree()
{
    // Deletes the items, so the pointers in both hashes are dead from here on and must go in the
    // same step.
    TreeView1->clear();
    m_nodes.clear();
    m_unbuilt.clear();
    m_tree = {};
}

// The refresh path: reports the error and leaves the window open, whereas the constructor calls
// readTree through LoadWindow, which has its own error handler.
void frmQVT签报查阅::loadTree()
{
    try {
        readTree();
    } catch (const std::exception &e) {
        lookupErrorBox(e, false);
    }
}

void frmQVT签报查阅::readTree()
{
    CenterFormInMdi(this);
    清空签报内容();
    // Comes before the load, so if that throws, the tree is empty and does not show items whose
    // data is gone.
    clearTree();
    m_tree = LoadReportTree(db::main(), ::SessionEmployeeNo);
    // The root and the estates must be made before the reports are gone through, since their
    // parents are looked up in m_nodes.
    QTreeWidgetItem *root = makeNode(TreeRootKey, TreeRootText, QString(), 1);
    TreeView1->addTopLevelItem(root);
    QList<QTreeWidgetItem *> estates;
    for (const TreeNode &n : std::as_const(m_tree.estates))
        estates << makeNode(n.key, n.text, QString(), 1);
    root->addChildren(estates);
    // The parents that have reports; each builds them when first
    // expanded, the root at once. An estate's reports share one key
    // string, so a key seen before is known by its text's address (the
    // first few addresses kept; any other key is looked up).
    QVarLengthArray<const QChar *, 64> seen;
    for (const TreeNode &n : std::as_const(m_tree.reports)) {
        // Equal addresses mean equal text here, as m_tree keeps the strings alive. With 10,000
        // reports in 20 estates, sharing their key strings, the hash is asked 20 times instead of
        // 10,000. Different addresses prove nothing, so those keys go on to the lookup, and the
        // contains test below stops a second entry.
        if (std::find(seen.cbegin(), seen.cend(), n.parentKey.constData()) != seen.cend())
            continue;
        if (seen.size() < 64)
            seen.append(n.parentKey.constData());
        // A report whose parent key has no item is passed over and does not appear in the tree.
        QTreeWidgetItem *parent = m_nodes.value(n.parentKey);
        if (parent && !m_unbuilt.contains(parent)) {
            m_unbuilt.insert(parent, n.parentKey);
            // An estate without children would show no arrow and could not be opened by the user.
            // The root needs none forced, as it is built just below.
            if (parent != root)
                parent->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
    }
    // Runs before the root is expanded, so the expansion signal finds nothing left to build. The
    // root's own reports come after the estates.
    buildChildren(root);
    root->setExpanded(true);
    // No report is chosen after a load, so both buttons wait for TreeView1_NodeClick.
    Command3->setEnabled(false);
    Command1->setEnabled(false);
}

void frmQVT签报查阅::Command2_Click() { loadTree(); }

void frmQVT签报查阅::Command4_Click()
{
    // Drops m_tree as well, so the hits are complete items at the top level with nothing left to
    // build on expansion.
    clearTree();
    // Number is the fallback when neither of the other two buttons is checked.
    const SearchKind kind = Option2->isChecked()   ? SearchKind::Address
                            : Option3->isChecked() ? SearchKind::Household
                                                   : SearchKind::Number;
    try {
        const SearchResult found = SearchReports(db::main(), kind, Text5->text(), ::SessionEmployeeNo);
        if (!found.anyMatch) {
            ui::MsgBox(NothingFoundMessage(kind));
            清空签报内容();
            return;
        }
        QList<QTreeWidgetItem *> nodes;
        for (const TreeNode &n : found.reports)
            nodes << makeNode(n.key, n.text, n.number, 2);
        TreeView1->addTopLevelItems(nodes);
    } catch (const std::exception &e) {
        lookupErrorBox(e, false);
        return;
    }
    if (TreeView1->topLevelItemCount() > 0) {
        // Making an item current does not emit itemClicked, so the handler is called directly to
        // show the first hit.
        TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
        TreeView1_NodeClick(TreeView1->topLevelItem(0));
    }
}

void frmQVT签报查阅::TreeView1_NodeClick(QTreeWidgetItem *node)
{
    清空签报内容();
    // The root and the estates never get a NumberRole value, so an invalid one means there is no
    // report to show. The old details are already cleared by then.
    if (!node || !node->data(0, NumberRole).isValid()) {
        Command1->setEnabled(false);
        Command3->setEnabled(false);
        return;
    }
    try {
        const auto detail = LoadReportDetail(db::main(), node->data(0, NumberRole).toString());
        // The report may have gone from the database since the tree was read; the details then
        // stay empty and the buttons go off.
        if (!detail) {
            ui::MsgBox(NothingFoundMessage(SearchKind::Number));
            Command1->setEnabled(false);
            Command3->setEnabled(false);
            return;
        }
        Label4->setText(detail->address);
        Text2->setText(detail->drafter);
        Text3->setText(detail->draftDate);
        Label1->setText(detail->title);
        Text1->setPlainText(detail->reason);
        for (const DetailEntry &a : detail->attachments) {
            // Constructing the item with the list as parent appends it and makes the list its
            // owner; clearing the list deletes it. The id is kept for the double-click handlers.
            auto *item = new QListWidgetItem(a.text, List1);
            item->setData(IdRole, a.id);
        }
        for (const DetailEntry &o : detail->opinions) {
            auto *item = new QListWidgetItem(o.text, List3);
            item->setData(IdRole, o.id);
        }
        Text4->setPlainText(detail->routing);
        Label8->setText(detail->result);
    } catch (const std::exception &e) {
        lookupErrorBox(e, true);
        return;
    }
    // Reached only when the whole report has been read and shown.
    Command1->setEnabled(true);
    Command3->setEnabled(true);
}

void frmQVT签报查阅::List1_DblClick()
{
    QListWidgetItem *item = List1->currentItem();
    if (!item)
        return;
    try {
        OpenReportAttachment(db::main(), item->data(IdRole).toLongLong());
    } catch (const std::exception &e) {
        lookupErrorBox(e, true);
    }
}

void frmQVT签报查阅::List3_DblClick()
{
    QListWidgetItem *item = List3->currentItem();
    if (!item)
        return;
    try {
        // The full opinion is read at the double click, not with the report, so the record may be
        // gone by then; that gets its own message. The box carries the signer's name as its title.
        const auto opinion = LoadOpinion(db::main(), item->data(IdRole).toLongLong());
        if (!opinion) {
            ui::MsgBox(QStringLiteral("该会签记录已不存在"));
            return;
        }
        ui::MsgBox(opinion->text, ui::vbOKOnly, opinion->userName);
    } catch (const std::exception &e) {
        lookupErrorBox(e, true);
    }
}

} // namespace signreports::gui

/*
 * Sets up whose work logs a viewer may read: the viewer is clicked in TreeView2, the viewed posts
 * are ticked in TreeView1, and a grid shows what is stored. In both trees nodeClick() adds a
 * department's posts on its first click. A click on a post in TreeView2 also sets ViewerPost and
 * ViewerJobNo, without which nothing can be saved. Saving passes the viewer and the ticked pairs
 * to SaveRelations.
 */
#include "relations_window.h"

#include "worklog_ui.h"

#include "common/db.h"
#include "common/depttree.h"
#include "common/layout.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/ui.h"
#include "worklogs/relations.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace worklogs::gui {

namespace {

// Each post node keeps its post code in its key and its holder's job number
// here, so a name with "[" cannot mislead the save.
const int JobNoRole = Qt::UserRole + 20;

QString jobNoOf(const QTreeWidgetItem *n) { return n->data(0, JobNoRole).toString(); }

// A tree item shows a check box only once it has a check state, so the flag alone would not be
// enough.
void setCheckable(QTreeWidgetItem *n)
{
    n->setFlags(n->flags() | Qt::ItemIsUserCheckable);
    n->setCheckState(0, Qt::Unchecked);
}

} // namespace

Frm工作日志查看关系设置::Frm工作日志查看关系设置(QWidget *parent) : QWidget(parent)
{
    setObjectName(RelationsScreen);
    setWindowTitle(QStringLiteral("工作日志查看关系设置"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("查阅人选择"), this), 0, 0);
    TreeView2 = new QTreeWidget(this);
    TreeView2->setHeaderHidden(true);
    grid->addWidget(TreeView2, 1, 0, 4, 1);
    auto *legend = new QHBoxLayout;
    auto *deptIcon = new QLabel(this);
    deptIcon->setPixmap(common::DeptTreeIcon(1).pixmap(16, 16));
    auto *postIcon = new QLabel(this);
    postIcon->setPixmap(common::DeptTreeIcon(2).pixmap(16, 16));
    legend->addWidget(deptIcon);
    legend->addWidget(new QLabel(QStringLiteral("表示部门"), this));
    legend->addSpacing(16);
    legend->addWidget(postIcon);
    legend->addWidget(new QLabel(QStringLiteral("表示岗位"), this));
    legend->addStretch(1);
    Command2 = new QPushButton(QStringLiteral("保存"), this);
    Command1 = new QPushButton(QStringLiteral("退出"), this);
    legend->addWidget(Command2);
    legend->addWidget(Command1);
    grid->addLayout(legend, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("选择被查阅人"), this), 1, 1);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    grid->addWidget(TreeView1, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("对应被查阅人列表"), this), 3, 1);
    MSFlexGrid1 = new platform::FlexGrid(this);
    MSFlexGrid1->setCols(4);
    MSFlexGrid1->setRows(2);
    MSFlexGrid1->setFormatString(QStringLiteral("^序|<部门名称") + QString(21, QLatin1Char(' ')) + QStringLiteral("|<岗位名称")
                                 + QString(10, QLatin1Char(' ')) + QStringLiteral("|<姓  名    "));
    grid->addWidget(MSFlexGrid1, 4, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    grid->setRowStretch(2, 3);
    grid->setRowStretch(4, 2);
    setFixedSize(900, 600);

    QObject::connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *n) { nodeClick(TreeView1, n); });
    QObject::connect(TreeView2, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *n) { nodeClick(TreeView2, n); });
    QObject::connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    QObject::connect(Command1, &QPushButton::clicked, this, [this] { platform::CloseScreen(this); });

    // The two department trees: a window that could not read them closes.
    ui::LoadWindow(this, [this] { 初始化选择树(); });
}

// Defined here rather than in the header, where DepartmentTree is only declared: unique_ptr needs
// the complete type to delete it.
Frm工作日志查看关系设置::~Frm工作日志查看关系设置() = default;

void Frm工作日志查看关系设置::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Show events come again after the window was hidden; centring just once keeps the place the
    // user moved it to.
    if (m_centred)
        return;
    m_centred = true;
    // Inside an MDI area the frame around this widget has to move, not the widget itself.
    QWidget *form = SubWindowOf(this) ? static_cast<QWidget *>(SubWindowOf(this)) : this;
    CenterFormInMdi(form);
}

void Frm工作日志查看关系设置::初始化选择树()
{
    common::DepartmentTreeOptions options;
    options.order = common::DeptTreeOrder::CodeOnly;
    m_tree = std::make_unique<common::DepartmentTree>(QList<common::DeptTreeTarget>{{TreeView1}, {TreeView2}}, options);
    m_tree->LoadDepartmentTree();
    // The nodes exist only after the load, so the check boxes come second. Posts added later get
    // theirs in addPosts(). TreeView2 has none, since its viewer is chosen by a click.
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        setCheckable(*it);
    // Making a node current does not emit itemClicked, so no posts are loaded and no viewer is set
    // until the user clicks.
    if (TreeView1->topLevelItemCount() > 0)
        TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
    if (TreeView2->topLevelItemCount() > 0)
        TreeView2->setCurrentItem(TreeView2->topLevelItem(0));
}

QTreeWidgetItem *Frm工作日志查看关系设置::node(QTreeWidget *tree, const QString &key) const
{
    return common::FindNodeByKey(tree, key);
}

// Appends a department's posts below its node and then tags the node as loaded. An unknown key
// changes nothing.
void Frm工作日志查看关系设置::addPosts(QTreeWidget *tree, const QString &deptKey)
{
    QTreeWidgetItem *dept = node(tree, deptKey);
    if (!dept)
        return;
    QList<RelationPost> posts;
    try {
        // mid(1) drops the key's one-character prefix and leaves the department code. If the read
        // fails, the node stays untagged, so the next click tries again.
        posts = RelationPosts(db::main(), deptKey.mid(1));
    } catch (const db::Error &e) {
        ui::MsgBox(ErrorText(e.number(), e.description()), ui::vbInformation, ProgramFileTitle());
        return;
    }
    QList<QTreeWidgetItem *> items;
    for (const RelationPost &p : posts) {
        auto *item = new QTreeWidgetItem(QStringList{p.text()});
        // Post keys carry the prefix "G", so a post with code "0102" gets the key "G0102".
        item->setData(0, common::NodeKeyRole, QStringLiteral("G") + p.code);
        item->setData(0, common::NodePictureRole, 2);
        item->setData(0, JobNoRole, p.jobNo);
        item->setIcon(0, common::DeptTreeIcon(2));
        if (tree == TreeView1)
            setCheckable(item);
        items.append(item);
    }
    dept->addChildren(items);
    // The tag is set even when the department has no posts; nodeClick() then skips the query on
    // later clicks, which would otherwise add the same posts twice.
    dept->setData(0, common::NodeTagRole, QStringLiteral("OK"));
}

void Frm工作日志查看关系设置::添加岗位信息(const QString &deptKey) { addPosts(TreeView2, deptKey); }

void Frm工作日志查看关系设置::添加岗位信息1(const QString &deptKey) { addPosts(TreeView1, deptKey); }

// Handles clicks in both trees: a department not yet loaded gets its posts, and a post in
// TreeView2 becomes the viewer. Other clicks, such as one on a post in TreeView1, change nothing
// here.
void Frm工作日志查看关系设置::nodeClick(QTreeWidget *tree, QTreeWidgetItem *n)
{
    if (!n)
        return;
    if (common::NodeTag(n).isEmpty() && common::NodePicture(n) == 1 && common::IsDepartmentNode(n)) {
        // A click on the check box arrives here too, so the tick it set on the department is taken
        // back.
        if (tree == TreeView1)
            n->setCheckState(0, Qt::Unchecked);
        if (tree == TreeView1)
            添加岗位信息1(common::NodeKey(n));
        else
            添加岗位信息(common::NodeKey(n));
        return;
    }
    if (tree == TreeView2 && common::IsPostNode(n)) {
        // Both values are taken from the node together, because stored rows are found by post code
        // and job number. Clicking a department later leaves this viewer in force.
        ViewerPost = common::NodeCode(n);
        ViewerJobNo = jobNoOf(n);
        DispBCYR(ViewerPost, ViewerJobNo);
    }
}

// Lists the stored rows in the grid only; the ticks in TreeView1 are not changed. After a failed
// read the grid keeps its former rows.
void Frm工作日志查看关系设置::DispBCYR(const QString &postCode, const QString &jobNo)
{
    QList<ViewedRow> rows;
    try {
        rows = ViewedPosts(db::main(), Viewer{postCode, jobNo});
    } catch (const db::Error &e) {
        ui::MsgBox(ErrorText(e.number(), e.description()), ui::vbInformation, ProgramFileTitle());
        return;
    }
    FillNumbered(MSFlexGrid1, rows, [](const ViewedRow &r) {
        return std::array<QString, 3>{r.deptName, r.postName, r.name};
    });
}

void Frm工作日志查看关系设置::Command2_Click()
{
    const db::SaveAction saving;
    if (!TreeView2->currentItem())
        return;
    if (ViewerPost.isEmpty()) {
        ui::MsgBox(QString::fromUtf8(NoViewerText), ui::vbInformation, QStringLiteral("保存提示"));
        return;
    }
    if (ui::MsgBox(QStringLiteral("确定要保存所选择的被查阅人吗？"), ui::vbInformation | ui::vbYesNo, QStringLiteral("保存提示"))
        != ui::vbYes)
        return;
    QList<Viewer> viewed;
    // Only post nodes count, so a ticked department does not stand for its posts. No tick at all
    // gives an empty list, and saving it removes the viewer's stored rows.
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if (common::IsPostNode(*it) && (*it)->checkState(0) == Qt::Checked)
            viewed.append(Viewer{common::NodeCode(*it), jobNoOf(*it)});
    try {
        SaveRelations(db::main(), Viewer{ViewerPost, ViewerJobNo}, viewed);
    } catch (const db::Error &e) {
        ui::MsgBox(ErrorText(e.number(), e.description()), ui::vbInformation, ProgramFileTitle());
        return;
    }
    // Replaying the click reads the list back from the database when the current node is a post.
    nodeClick(TreeView2, TreeView2->currentItem());
}

} // namespace worklogs::gui

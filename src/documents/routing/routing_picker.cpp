/*
 * Lets the user pick a post from a department tree and puts it into a line edit. FillPostPicker
 * must run first: it attaches the PickerState on which clicks depend and loads the departments.
 * TogglePostPicker then notes the box to fill and shows the tree, and PostPickerClick either loads
 * a department's posts or takes the clicked post, fills the box and hides the tree. The state
 * hangs on the tree itself, so each tree has its own loader and box.
 */
#include "routing_picker.h"

#include "routing_engine.h"

#include "documents/core/routing_batch.h"

#include "common/depttree.h"
#include "platform/ui.h"

#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>

namespace documents::routing {

namespace {

// The loader a picker tree keeps (a child object of the tree) and the post
// box it fills.
class PickerState : public QObject {
public:
    // The tree is the parent, so the state is destroyed with it. The object name is what stateOf
    // searches for; both places must use the same text.
    explicit PickerState(QTreeWidget *tree)
        : QObject(tree), loader(tree, options())
    {
        setObjectName(QStringLiteral("PostPickerState"));
    }
    static common::DepartmentTreeOptions options()
    {
        common::DepartmentTreeOptions o;
        o.topPicture = 6;
        o.childPicture = 6;
        return o;
    }
    common::DepartmentTree loader;
    // Becomes null by itself when the box is destroyed, so a later click does not write to a dead
    // widget.
    QPointer<QLineEdit> postBox;
};

PickerState *stateOf(QTreeWidget *tree)
{
    return tree ? tree->findChild<PickerState *>(QStringLiteral("PostPickerState"), Qt::FindDirectChildrenOnly) : nullptr;
}

// The desk's add-step handler reads the codes from Qt::UserRole.
void markCodes(QTreeWidgetItem *item)
{
    item->setData(0, Qt::UserRole, common::NodeCode(item));
    for (int i = 0; i < item->childCount(); ++i)
        markCodes(item->child(i));
}

} // namespace

QString PickedPost::text() const
{
    // Parts are joined by one blank each. A holder taken from the tree still has its brackets, as
    // in "Dept Clerk [X]".
    return deptName + QLatin1Char(' ') + postName + QLatin1Char(' ') + holder;
}

QString PickedPost::tag() const { return deptCode + QLatin1Char(' ') + postCode; }

void FillPostPicker(const db::Db &db, QTreeWidget *tree)
{
    if (!tree)
        return;
    PickerState *state = stateOf(tree);
    if (!state) {
        state = new PickerState(tree);
        // Connected only when the state is created, so filling the tree again does not make one
        // click run twice. Exceptions are caught here because they must not pass through Qt's
        // event loop.
        QObject::connect(tree, &QTreeWidget::itemClicked, state, [tree](QTreeWidgetItem *item, int) {
            try {
                PostPickerClick(db::main(), tree, item);
            } catch (const std::exception &e) {
                ShowRoutingFailure(RoutingErrorText(e));
            }
        });
    }
    tree->clear();
    tree->setHeaderHidden(true);
    state->loader.LoadDepartmentTree(db);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        markCodes(tree->topLevelItem(i));
    if (tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
}

std::optional<PickedPost> PostPickerClick(const db::Db &db, QTreeWidget *tree, QTreeWidgetItem *item)
{
    PickerState *state = stateOf(tree);
    if (!state || !item)
        return std::nullopt;
    if (common::IsDepartmentNode(item)) {
        // Posts are fetched only while the department's tag is empty. The new children have no
        // codes in Qt::UserRole yet, so the branch is marked again.
        if (common::NodeTag(item).isEmpty()) {
            state->loader.添加岗位信息(common::NodeKey(item), 0, common::PostNodes::DocumentRecipients, db);
            markCodes(item);
        }
        return std::nullopt;
    }
    if (!common::IsPostNode(item) || !item->parent())
        return std::nullopt;
    PickedPost p;
    p.deptCode = common::NodeCode(item->parent());
    p.deptName = common::NodeDeptName(item->parent());
    p.postCode = common::NodeCode(item);
    // The post text is code, blank, name, " [", holder, "]".
    QString rest = item->text(0).mid(p.postCode.size() + 1);
    // "P01 Clerk [X]" with code "P01" leaves "Clerk [X]", giving the name "Clerk" and the holder
    // "[X]". Searching from the end keeps a name that itself contains " [" whole.
    const int bracket = rest.lastIndexOf(QStringLiteral(" ["));
    p.postName = bracket < 0 ? rest : rest.left(bracket);
    p.holder = bracket < 0 ? QString() : rest.mid(bracket + 1);
    tree->setCurrentItem(item);
    if (state->postBox) {
        state->postBox->setText(p.text());
        state->postBox->setProperty("Tag", p.tag());
    }
    tree->hide();
    return p;
}

void TogglePostPicker(QTreeWidget *tree, QLineEdit *postBox)
{
    if (!tree)
        return;
    // Noted before the visibility check, so the box is current even when this call only hides the
    // tree.
    if (PickerState *state = stateOf(tree))
        state->postBox = postBox;
    if (tree->isVisible()) {
        tree->hide();
        return;
    }
    // The tree stands in the window, above the post box, as wide as it can.
    QWidget *window = postBox ? postBox->window() : tree->window();
    // setParent also hides the tree, and the positions below are in the window's coordinates, so
    // it has to come before setGeometry and show.
    if (postBox && tree->parentWidget() != window)
        tree->setParent(window);
    const int height = 260;
    const int width = 360;
    if (postBox) {
        // Upwards from the box; downwards when the window has no room above.
        const QPoint at = postBox->mapTo(window, QPoint(0, 0));
        // In a window 800 wide a box at x 600 puts the tree at 440, so its right edge stays
        // inside; a window narrower than 360 gives 0.
        const int x = qMax(0, qMin(at.x(), window->width() - width));
        // A box at y 300 puts the tree's top at 40. At y 100, with a box 24 high in a window of
        // 300, it goes below with a height of 176; the height never falls under 80.
        if (at.y() >= height)
            tree->setGeometry(x, at.y() - height, width, height);
        else
            tree->setGeometry(x, at.y() + postBox->height(), width, qMax(80, qMin(height, window->height() - at.y() - postBox->height())));
    }
    tree->show();
    tree->raise();
}

} // namespace documents::routing

/*
 * Shows accounts as a tree in a dialog and hands the chosen leaf back through dynamic properties.
 * One class serves both pickers: m_claim decides which builder supplies the nodes and how an
 * account code becomes a node key. The caller must set the context properties before the first
 * show, because that show reads them, fills the tree and then tries the preselection. After that a
 * click copies the current node into the two text boxes, and confirming takes the choice from
 * those boxes.
 */
#include "picker_windows.h"

#include "platform/dialogregistry.h"
#include "platform/ui.h"

#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace expenses::attachments {

AccountPickerWindow::AccountPickerWindow(bool claimPicker, QWidget *parent)
    : QDialog(parent)
    , m_claim(claimPicker)
{
    setObjectName(claimPicker ? ClaimAccountPickerName : GeneralAccountPickerName);
    setWindowTitle(QStringLiteral("财务科目浏览"));
    resize(420, 520);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    TreeView1->setFont(QFont(QStringLiteral("微软雅黑"), 9));
    TreeView1->setGeometry(8, 8, 404, 420);
    auto *l0 = new QLabel(QStringLiteral("代码"), this);
    l0->move(10, 442);
    auto *l1 = new QLabel(QStringLiteral("名称"), this);
    l1->move(10, 478);
    for (int i = 0; i < 2; ++i) {
        Text1[i] = new QLineEdit(this);
        // The boxes stand at y 438 and 474, beside their labels and buttons. No layout is used, so
        // a new control needs its own coordinates.
        Text1[i]->setGeometry(48, 438 + 36 * i, 240, 26);
        Text1[i]->setReadOnly(true);
    }
    Command1 = new QPushButton(QStringLiteral("选择"), this);
    Command1->setGeometry(300, 438, 110, 28);
    Command2 = new QPushButton(QStringLiteral("退出"), this);
    Command2->setGeometry(300, 474, 110, 28);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { nodeClicked(); });
    // The boxes are filled first because 选择 takes the code from them and does nothing while the
    // code box is empty.
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { nodeClicked(); 选择(); });
    connect(Command1, &QPushButton::clicked, this, [this] { 选择(); });
    connect(Command2, &QPushButton::clicked, this, [this] { reject(); });
}

void AccountPickerWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_built)
        return;
    // Set before the load, so a second show neither rebuilds the tree nor overwrites what the user
    // picked.
    m_built = true;
    Text1[0]->setText(property("Text1(0)").toString());
    Text1[1]->setText(property("Text1(1)").toString());
    // The accounts or nothing: a picker that could not read them says why
    // once and closes.
    if (!ui::LoadWindow(this, [this] { 刷新科目列表(); },
                        [](const std::exception &e) {
                            ui::MsgBox(QString::fromUtf8(e.what()), ui::vbInformation, QStringLiteral("系统提示"));
                        }))
        return;
    const QString code = property("Preselect").toString().trimmed();
    // A context word in Command1.Tag turns the preselection off. When no account matches, the
    // boxes keep the caller's text.
    if (property("Command1.Tag").toString().isEmpty() && !code.isEmpty())
        selectAccount(code);
}

void AccountPickerWindow::刷新科目列表()
{
    TreeView1->clear();
    const QString dept = property("Tag").toString();
    const QString typeWord = property("Text1(0).Tag").toString();
    const QString category = property("Text1(1).Tag").toString();
    const QList<PickerNode> nodes =
        m_claim ? BuildClaimPickerTree(db::main(), dept, property("Command2.Tag").toString(), typeWord, category)
                : BuildGeneralPickerTree(db::main(), dept, property("Command2.Tag").toString(), typeWord, category);
    QHash<QString, QTreeWidgetItem *> items;
    const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    for (const PickerNode &n : nodes) {
        // A parent has to come before its children in the list: a key not yet in the hash yields a
        // null pointer, and the node lands at the top level.
        QTreeWidgetItem *parent = items.value(n.parentKey);
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
        item->setText(0, n.text);
        item->setData(0, Qt::UserRole, n.key);
        item->setIcon(0, icon);
        items.insert(n.key, item);
    }
    if (m_claim && TreeView1->topLevelItemCount() > 0)
        TreeView1->topLevelItem(0)->setExpanded(true);
}

QTreeWidgetItem *AccountPickerWindow::itemOfKey(const QString &key) const
{
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == key)
            return *it;
    return nullptr;
}

bool AccountPickerWindow::selectAccount(const QString &code)
{
    // The two trees build their keys in opposite order: code 6602 is looked up as "K 6602" in the
    // claim tree and as "6602 K" in the general one.
    QTreeWidgetItem *found = itemOfKey(m_claim ? QStringLiteral("K ") + code : code + QStringLiteral(" K"));
    if (!found && m_claim) {
        // The budget tree keys its leaves by line number: the first leaf of
        // the account is taken.
        for (QTreeWidgetItemIterator it(TreeView1); *it && !found; ++it)
            if ((*it)->childCount() == 0 && SplitNodeText((*it)->text(0)).first == code)
                found = *it;
    }
    if (!found)
        return false;
    TreeView1->setCurrentItem(found);
    TreeView1->scrollToItem(found);
    // setCurrentItem emits no itemClicked, so the boxes are filled by this call, which reads the
    // current item set above.
    nodeClicked();
    return true;
}

void AccountPickerWindow::nodeClicked()
{
    QTreeWidgetItem *item = TreeView1->currentItem();
    if (!item)
        return;
    if (item->childCount() > 0) {
        Text1[0]->clear();
        Text1[1]->clear();
        return;
    }
    const auto [code, name] = SplitNodeText(item->text(0));
    Text1[0]->setText(code);
    Text1[1]->setText(name);
}

void AccountPickerWindow::选择()
{
    QTreeWidgetItem *item = TreeView1->currentItem();
    // Only a leaf is a choice: a parent account or no node writes nothing.
    if (!item || item->childCount() > 0 || Text1[0]->text().isEmpty())
        return;
    const QString mode = property("Command2.Tag").toString();
    // The general picker in another mode still accepts, but leaves both properties as they were.
    if (m_claim || mode == QStringLiteral("yusuan") || mode == QStringLiteral("分摊单")) {
        setProperty("AccountCode", Text1[0]->text());
        setProperty("AccountName", Text1[1]->text());
    }
    accept();
}

void RegisterAccountPickers()
{
    platform::RegisterDialog(ClaimAccountPickerName, [] { return new AccountPickerWindow(true); });
    platform::RegisterDialog(GeneralAccountPickerName, [] { return new AccountPickerWindow(false); });
}

} // namespace expenses::attachments

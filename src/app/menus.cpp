/*
 * Turns a fixed table of menu entries into the menu bar's actions and a second table into the
 * screens those actions open. The two tables are joined only by the item's name: it becomes the
 * action's objectName, the main window passes it back when the action is triggered, and the
 * command lookup compares it with the rows here. Both tables are built on first use and stay
 * unchanged afterwards, so references and pointers into them remain valid. The permission state
 * travels separately, as a property on each action.
 */
#include "menus.h"

#include "platform/screens.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>

namespace app {

namespace {

// Without a caption the name doubles as the text: 审批和会签 shows its own name, while TavrinC shows
// Tavrin. 其它模块 passes an empty caption only to reach the visible flag.
MenuEntry top(const QString &name, const QString &caption = QString(), bool visible = true)
{
    return MenuEntry{name, caption.isEmpty() ? name : caption, 0, visible};
}
MenuEntry item(const QString &name, bool visible = true) { return MenuEntry{name, name, 1, visible}; }
// The caption "-" is what isSeparator() tests, so an ordinary item must never use it. The name is
// not shown but still becomes the action's objectName.
MenuEntry separator(const QString &name, bool visible = true)
{
    return MenuEntry{name, QStringLiteral("-"), 1, visible};
}

} // namespace

const QList<MenuEntry> &MenuTree()
{
    // Row order is structure: an item belongs to the nearest top() row above it, so moving a row
    // can move it to another menu. The first row must be a top() row, because BuildMenuBar has no
    // menu to add to before it. The separator HG4050 is hidden together with 签报查询 below it, which
    // avoids a stray line at the end of that menu.
    static const QList<MenuEntry> tree = {
        top(QStringLiteral("TavrinC"), QStringLiteral("Tavrin")),
        item(QStringLiteral("办公")),
        item(QStringLiteral("工作日志")),
        item(QStringLiteral("工作日志阅处")),
        item(QStringLiteral("留言板")),
        separator(QStringLiteral("H21")),
        item(QStringLiteral("员工考勤情况查看")),
        item(QStringLiteral("员工排班及出勤情况")),
        separator(QStringLiteral("H20130922")),
        item(QStringLiteral("公司文件上传")),
        item(QStringLiteral("公司文件查询")),
        separator(QStringLiteral("H222")),
        item(QStringLiteral("文件柜")),
        item(QStringLiteral("文件流转情况统计")),
        item(QStringLiteral("工作日志设置")),
        separator(QStringLiteral("H20150419")),
        item(QStringLiteral("公共流转路径设置")),

        top(QStringLiteral("审批和会签")),
        item(QStringLiteral("报销单审批")),
        item(QStringLiteral("合同会签")),
        item(QStringLiteral("签报审批")),
        item(QStringLiteral("停车费优惠签报审批")),
        item(QStringLiteral("预算计划审批")),
        item(QStringLiteral("预算调整审批")),
        separator(QStringLiteral("H20120424")),
        item(QStringLiteral("工资单审批")),
        separator(QStringLiteral("H20150922")),
        item(QStringLiteral("工程立项审批")),

        top(QStringLiteral("签报处理")),
        item(QStringLiteral("减免签报")),
        item(QStringLiteral("收费标准调整签报"), false),
        item(QStringLiteral("业户更名签报")),
        separator(QStringLiteral("HG4050"), false),
        item(QStringLiteral("签报查询"), false),

        top(QStringLiteral("考评处理"), QStringLiteral("考评")),
        item(QStringLiteral("组织考评")),
        item(QStringLiteral("被考评者小结输入")),
        item(QStringLiteral("考评数据输入")),
        separator(QStringLiteral("H3005")),
        item(QStringLiteral("考评结果显示")),
        item(QStringLiteral("考评结果排序")),
        item(QStringLiteral("考评结果综合排序"), false),
        item(QStringLiteral("考评意见")),
        item(QStringLiteral("考评平均分统计")),
        item(QStringLiteral("考评结果比较"), false),
        separator(QStringLiteral("H30004")),
        item(QStringLiteral("设置考评体系")),

        top(QStringLiteral("客观数据管理")),
        item(QStringLiteral("客观数据查询")),
        separator(QStringLiteral("H2014051001")),
        item(QStringLiteral("客观数据采集")),
        separator(QStringLiteral("H20140510")),
        item(QStringLiteral("客观数据设置")),

        top(QStringLiteral("支出报销")),
        item(QStringLiteral("报销单填报")),
        item(QStringLiteral("报销审批查询")),
        item(QStringLiteral("报销支付确认")),
        separator(QStringLiteral("M120111000")),
        item(QStringLiteral("费用分摊")),

        top(QStringLiteral("其它模块"), QString(), false),

        top(QStringLiteral("退出系统")),
        item(QStringLiteral("退出")),
        item(QStringLiteral("注销")),

        top(QStringLiteral("关于")),
        item(QStringLiteral("关于软件")),
        item(QStringLiteral("联系我们")),
    };
    return tree;
}

// Makes one pass over MenuTree(), with `menu` remembering the last top-level menu so that level 1
// entries land in it. The bar and its menus own what is created; the returned list only borrows
// the pointers and must not be used after the bar is gone.
QList<QAction *> BuildMenuBar(QMenuBar *bar)
{
    QList<QAction *> actions;
    QMenu *menu = nullptr;
    for (const MenuEntry &e : MenuTree()) {
        QAction *a = nullptr;
        if (e.level == 0) {
            menu = bar->addMenu(e.caption);
            // The QMenu and its menuAction() are separate objects, so the name is set on both,
            // here and after the branches.
            menu->setObjectName(e.name);
            a = menu->menuAction();
        } else if (e.isSeparator()) {
            // A line: a separator with a text would show the text ("-").
            a = menu->addSeparator();
        } else {
            a = menu->addAction(e.caption);
        }
        a->setObjectName(e.name);
        a->setVisible(e.visible);
        // Records the state for hidden controls too. For the hidden 签报查询, isEnabled() gives false
        // afterwards, while MenuEnabled() gives true.
        SetMenuEnabled(a, true);
        actions << a;
    }
    return actions;
}

namespace {
// Key of the dynamic property shared by the setter and the getter below; both must use the same
// text, or the getter falls back to Qt's own state.
const char *const kEnabledProperty = "menuEnabled";
}

void SetMenuEnabled(QAction *menuControl, bool enabled)
{
    menuControl->setProperty(kEnabledProperty, enabled);
    menuControl->setEnabled(enabled);
}

// An action that never went through SetMenuEnabled has no such property, which reads as an invalid
// QVariant; Qt's own enabled state then decides.
bool MenuEnabled(const QAction *menuControl)
{
    const QVariant v = menuControl->property(kEnabledProperty);
    return v.isValid() ? v.toBool() : menuControl->isEnabled();
}

// Compares whole names, case-sensitively, in list order, so a second control with the same name
// could not be reached through here. Separators and top-level menus are found as well as items.
QAction *FindMenuAction(const QList<QAction *> &actions, const QString &name)
{
    for (QAction *a : actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

const QList<ScreenCommand> &ScreenCommands()
{
    // Each `item` must match its MenuTree() name exactly. The third value turns on the hourglass;
    // the fourth, left out in all rows but 收费标准调整签报, defaults to bringing the screen to the front.
    // The row for 办公 has to stay, since the main window's first activation dereferences its lookup
    // without a null test.
    static const QList<ScreenCommand> commands = {
        {QStringLiteral("办公"), QStringLiteral("frmXZTavrin"), true},
        {QStringLiteral("工作日志"), QStringLiteral("Frm小区经理日志"), false},
        {QStringLiteral("工作日志阅处"), QStringLiteral("Frm经理日志"), false},
        {QStringLiteral("留言板"), QStringLiteral("frm留言板"), false},
        {QStringLiteral("员工考勤情况查看"), QStringLiteral("frm员工考勤情况"), false},
        {QStringLiteral("员工排班及出勤情况"), QStringLiteral("frm员工排班及出勤情况"), false},
        {QStringLiteral("公司文件上传"), QStringLiteral("Frm公司文件上传"), false},
        {QStringLiteral("公司文件查询"), QStringLiteral("Frm公司文件查询"), false},
        {QStringLiteral("文件柜"), QStringLiteral("frmXZ文件柜"), false},
        {QStringLiteral("文件流转情况统计"), QStringLiteral("frmXZ文件流转统计"), true},
        {QStringLiteral("公共流转路径设置"), QStringLiteral("frm公共流转路径设置"), false},
        {QStringLiteral("报销单审批"), QStringLiteral("Frm报销审批处理"), false},
        {QStringLiteral("合同会签"), QStringLiteral("Frm合同会签"), false},
        {QStringLiteral("签报审批"), QStringLiteral("frmQVT签报审批"), true},
        {QStringLiteral("停车费优惠签报审批"), QStringLiteral("frm停车费优惠签报审批"), true},
        {QStringLiteral("预算计划审批"), QStringLiteral("frm预算计划审批"), false},
        {QStringLiteral("预算调整审批"), QStringLiteral("frm预算调整单审批"), false},
        {QStringLiteral("工资单审批"), QStringLiteral("frm工资单审批"), true},
        {QStringLiteral("工程立项审批"), QStringLiteral("frm工程立项审批"), false},
        {QStringLiteral("减免签报"), QStringLiteral("frmQVT减免签报"), true},
        {QStringLiteral("收费标准调整签报"), QStringLiteral("frmQVT收费标准调整签报"), true, false},
        {QStringLiteral("业户更名签报"), QStringLiteral("frm业户更名签报"), true},
        {QStringLiteral("组织考评"), QStringLiteral("frm考评"), true},
        {QStringLiteral("被考评者小结输入"), QStringLiteral("frm考评小结输入"), true},
        {QStringLiteral("考评数据输入"), QStringLiteral("frm考评数据输入"), true},
        {QStringLiteral("考评结果显示"), QStringLiteral("frm考评结果"), true},
        {QStringLiteral("考评结果排序"), QStringLiteral("frm考评结果排序"), true},
        {QStringLiteral("考评意见"), QStringLiteral("frm考评意见"), true},
        {QStringLiteral("考评平均分统计"), QStringLiteral("frm考评平均分统计"), true},
        {QStringLiteral("设置考评体系"), QStringLiteral("Frm考评体系设置"), true},
        {QStringLiteral("客观数据采集"), QStringLiteral("frm客观数据采集"), false},
        {QStringLiteral("客观数据设置"), QStringLiteral("frm客观数据设置"), false},
        {QStringLiteral("报销单填报"), QStringLiteral("frm报销单处理"), false},
        {QStringLiteral("报销审批查询"), QStringLiteral("Frm报销审批查询"), false},
        {QStringLiteral("报销支付确认"), QStringLiteral("frm报销支付确认"), false},
        {QStringLiteral("费用分摊"), QStringLiteral("frm费用分摊"), true},
        {QStringLiteral("关于软件"), QStringLiteral("frmAbout"), false},
    };
    return commands;
}

// Returns a pointer into the static table, so callers may keep it but must not delete it. Names
// without a row give nullptr: 退出, 注销 and 联系我们 are handled by runMenuCommand before it asks here,
// and for other names it then does nothing.
const ScreenCommand *ScreenCommandFor(const QString &item)
{
    for (const ScreenCommand &c : ScreenCommands())
        if (c.item == item)
            return &c;
    return nullptr;
}

// Exceptions from loading a screen pass through to the caller; runMenuCommand and formActivate
// both catch them and show a message.
QWidget *RunScreenCommand(const ScreenCommand &command)
{
    platform::ScreenRegistry &registry = platform::ScreenRegistry::instance();
    // Tested before the cursor is touched, so an unregistered screen leaves no trace.
    if (!registry.contains(command.screen))
        return nullptr;
    // A screen that is not brought to the front is only loaded when it is
    // not open yet; an open one stays where it is.
    if (!command.bringToFront) {
        // On the first run nothing is open and control falls through to show(); on a later run the
        // open window is returned at once, without an hourglass.
        if (QWidget *open = registry.instanceOf(command.screen))
            return open;
    }
    // The hourglass, when the command shows one, lasts until the screen is
    // shown or its load failed.
    struct Hourglass {
        // Qt stacks override cursors, so each set needs exactly one restore. The flag lets the
        // destructor undo only what the constructor did, also when show() throws.
        bool on;
        explicit Hourglass(bool show) : on(show)
        {
            if (on)
                QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        }
        ~Hourglass()
        {
            if (on)
                QGuiApplication::restoreOverrideCursor();
        }
    } hourglass(command.hourglass);
    // The hourglass is destroyed after show() has produced the return value, so the cursor covers
    // the whole load.
    return registry.show(command.screen);
}

} // namespace app

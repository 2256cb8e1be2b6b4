/*
 * Opens a window by name, asking three sources in a fixed order: the main window's menu items, the
 * screen registry, then the dialog registry. The first that knows the name decides, so a disabled
 * menu item ends in a refusal even if a screen bears the same name. A single slot holds the start
 * choice until it is taken.
 */
#include "choose.h"

#include "mainwindow.h"
#include "menus.h"
#include "program.h"

#include "platform/dialogregistry.h"
#include "platform/screens.h"
#include "platform/ui.h"

#include <QAction>

namespace app {

namespace {

std::optional<StartChoice> &pendingChoice()
{
    static std::optional<StartChoice> choice;
    return choice;
}

// True when no menu item opens the screen, or one that does is enabled.
bool ScreenPermitted(const MDIForm1 *w, const QString &screen)
{
    // One enabled item is enough: of two items for a screen, one disabled, the screen is
    // permitted. Without a main window no item counts as enabled, so a screen that has items is
    // refused.
    bool anyItem = false;
    for (const ScreenCommand &c : ScreenCommands()) {
        if (c.screen != screen)
            continue;
        anyItem = true;
        const QAction *a = w ? w->menuItem(c.item) : nullptr;
        if (a && MenuEnabled(a))
            return true;
    }
    return !anyItem;
}

} // namespace

void setStartChoice(const StartChoice &choice) { pendingChoice() = choice; }

std::optional<StartChoice> takeStartChoice()
{
    std::optional<StartChoice> choice;
    // The swap leaves the slot empty, so a second call returns nullopt.
    choice.swap(pendingChoice());
    return choice;
}

QString UnknownWindowText(const QString &name)
{
    return QStringLiteral("没有名为“") + name + QStringLiteral("”的菜单项或窗口。");
}

QString NotPermittedText(const QString &name)
{
    return QStringLiteral("您当前的岗位无权打开“") + name + QStringLiteral("”。");
}

ChooseResult OpenChosenWindow(const QString &name, const QVariantMap &context,
                              const std::function<void(const QString &)> &say)
{
    // `say` is empty by default, and calling an empty std::function throws; the message box stands
    // in.
    const auto tell = [&](const QString &text) {
        if (say)
            say(text);
        else
            ui::MsgBox(text, ui::vbOKOnly | ui::vbInformation);
    };
    MDIForm1 *w = MDIForm1::instance();
    if (QAction *a = w ? w->menuItem(name) : nullptr) {
        if (!MenuEnabled(a)) {
            tell(NotPermittedText(name));
            return ChooseResult::NotPermitted;
        }
        // The context is not used here or for a screen; only the dialog registry receives it.
        w->runMenuCommand(name);
        return ChooseResult::Opened;
    }
    if (platform::ScreenRegistry::instance().contains(name)) {
        if (!ScreenPermitted(w, name)) {
            tell(NotPermittedText(name));
            return ChooseResult::NotPermitted;
        }
        try {
            platform::ShowScreen(name);
        } catch (const std::exception &e) {
            ShowErrorBox(e);
        }
        return ChooseResult::Opened;
    }
    if (platform::HasDialog(name)) {
        if (platform::RegisteredWindowNames().contains(name))
            platform::ShowRegisteredWindow(name, context);
        else
            platform::ExecRegisteredDialog(name, context); // a modal window runs its own loop
        return ChooseResult::Opened;
    }
    tell(UnknownWindowText(name));
    return ChooseResult::Unknown;
}

} // namespace app

#include "dialogregistry.h"

#include "screens.h"
#include "ui.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <memory>

namespace platform {

namespace {
struct DialogEntry {
    std::function<QDialog *()> modal;
    std::function<QWidget *()> modeless;
    bool single = true;
    QPointer<QWidget> open;
};

QHash<QString, DialogEntry> &registeredDialogs()
{
    static QHash<QString, DialogEntry> dialogs;
    return dialogs;
}

void applyContext(QObject *window, const QVariantMap &context)
{
    for (auto it = context.constBegin(); it != context.constEnd(); ++it)
        window->setProperty(it.key().toUtf8().constData(), it.value());
}

void sayNotAvailable()
{
    ui::MsgBox(NotAvailableText(), ui::vbOKOnly | ui::vbInformation, QStringLiteral("系统提示"));
}

// The window of its own that a window opened from `opener` belongs to, or
// nullptr when it belongs in the main window's MDI area: the opener's window
// when that is not the main window, else a modal window that is up (the main
// window takes no clicks while it is).
QWidget *owningWindow(QWidget *opener, const QMdiArea *area)
{
    QWidget *main = area ? area->window() : nullptr;
    QWidget *owner = opener ? opener->window() : nullptr;
    if (!owner || owner == main)
        owner = QApplication::activeModalWidget();
    return owner == main ? nullptr : owner;
}

void bringToFront(QWidget *window)
{
    window->raise();
    window->activateWindow();
}
} // namespace

QString NotAvailableText() { return QStringLiteral("该功能尚未开放"); }

void RegisterDialog(const QString &name, std::function<QDialog *()> create)
{
    // A window may be registered both modal and modeless under one name.
    registeredDialogs()[name].modal = std::move(create);
}

void RegisterWindow(const QString &name, std::function<QWidget *()> create, bool single)
{
    DialogEntry &e = registeredDialogs()[name];
    e.modeless = std::move(create);
    e.single = single;
}

void UnregisterDialog(const QString &name) { registeredDialogs().remove(name); }

bool HasDialog(const QString &name) { return registeredDialogs().contains(name); }

QStringList RegisteredWindowNames()
{
    QStringList names;
    for (auto it = registeredDialogs().cbegin(); it != registeredDialogs().cend(); ++it)
        if (it->modeless)
            names << it.key();
    names.sort();
    return names;
}

int ExecRegisteredDialog(const QString &name, const QVariantMap &context, QVariantMap *result)
{
    const auto it = registeredDialogs().constFind(name);
    std::unique_ptr<QDialog> dialog(it != registeredDialogs().constEnd() && it->modal ? it->modal() : nullptr);
    if (!dialog) {
        sayNotAvailable();
        return -1;
    }
    applyContext(dialog.get(), context);
    // A dialog that could not read what it shows said why; it is not run.
    if (ui::LoadFailed(dialog.get()) && !ui::UnloadedStaysOpen(dialog.get()))
        return -1;
    const int rc = ui::ExecModal(dialog.get());
    if (result) {
        result->clear();
        for (const QByteArray &prop : dialog->dynamicPropertyNames())
            result->insert(QString::fromUtf8(prop), dialog->property(prop.constData()));
    }
    return rc;
}

QWidget *ShowRegisteredWindow(const QString &name, const QVariantMap &context, QWidget *opener)
{
    auto it = registeredDialogs().find(name);
    if (it == registeredDialogs().end() || !it->modeless) {
        sayNotAvailable();
        return nullptr;
    }
    QMdiArea *area = ScreenRegistry::instance().mdiArea();
    QWidget *owner = owningWindow(opener, area);
    QWidget *window = it->single ? it->open.data() : nullptr;
    if (!window) {
        window = it->modeless();
        if (!window) {
            sayNotAvailable();
            return nullptr;
        }
        window->setAttribute(Qt::WA_DeleteOnClose);
        it->open = window;
        applyContext(window, context);
        if (owner) {
            window->setParent(owner, window->windowFlags() | Qt::Window);
            window->show();
            bringToFront(window);
            return window;
        }
        if (area) {
            QMdiSubWindow *sub = area->addSubWindow(window);
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->show();
            area->setActiveSubWindow(sub);
            return window;
        }
        window->show();
        return window;
    }
    applyContext(window, context);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        sub->showNormal();
        // Opened from a window of its own: the main window comes forward.
        if (owner)
            bringToFront(sub->window());
    } else {
        // Back from the task bar when minimised, maximised if it was.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        bringToFront(window);
    }
    return window;
}

} // namespace platform

#include "claim_screens.h"

#include "claim_window.h"
#include "platform/screens.h"
#include "platform/ui.h"

#include <QDialog>
#include <QHash>
#include <memory>

namespace expenses {

void RegisterExpenseScreens()
{
    platform::ScreenInfo info;
    info.create = [] { return new gui::frm报销单处理; };
    platform::ScreenRegistry::instance().add(gui::ClaimWindowScreen, info);
}

} // namespace expenses

namespace expenses::gui {

namespace {
QHash<QString, std::function<QDialog *()>> &claimDialogs()
{
    static QHash<QString, std::function<QDialog *()>> dialogs;
    return dialogs;
}
} // namespace

QString NotAvailableText() { return QStringLiteral("该功能尚未开放"); }

void RegisterClaimDialog(const QString &name, std::function<QDialog *()> create)
{
    claimDialogs().insert(name, std::move(create));
}

void UnregisterClaimDialog(const QString &name) { claimDialogs().remove(name); }

bool HasClaimDialog(const QString &name) { return claimDialogs().contains(name); }

int ExecRegisteredDialog(const QString &screen, const QVariantMap &context, QVariantMap *result)
{
    const auto factory = claimDialogs().value(screen);
    std::unique_ptr<QDialog> dialog(factory ? factory() : nullptr);
    if (!dialog) {
        ui::MsgBox(NotAvailableText(), ui::vbOKOnly | ui::vbInformation, QStringLiteral("系统提示"));
        return -1;
    }
    for (auto it = context.constBegin(); it != context.constEnd(); ++it)
        dialog->setProperty(it.key().toUtf8().constData(), it.value());
    const int rc = ui::ExecModal(dialog.get());
    if (result) {
        result->clear();
        for (const QByteArray &name : dialog->dynamicPropertyNames())
            result->insert(QString::fromUtf8(name), dialog->property(name.constData()));
    }
    return rc;
}

} // namespace expenses::gui

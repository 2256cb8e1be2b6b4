// The expense screens in the screen registry, and the hand-over to the
// windows the claim window opens (attachments, account picker, voucher
// print), which other areas register under their names.
#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

class QDialog;

namespace expenses {

// Registers the claim window (frm报销单处理, menu item 报销单填报).
void RegisterExpenseScreens();

} // namespace expenses

namespace expenses::gui {

// "该功能尚未开放": what the window says when a window it opens is not there.
QString NotAvailableText();

// The modal windows of the expense road that the claim window opens, by
// name (frm报销单附件, frm报销财务科目浏览, frm财务凭证打印): the area that
// builds one registers its factory here.
void RegisterClaimDialog(const QString &name, std::function<QDialog *()> create);
void UnregisterClaimDialog(const QString &name);
bool HasClaimDialog(const QString &name);

// Opens a registered dialog window modally with its context: each entry of
// `context` is set as a property of the window before it shows (the way the
// old windows took their context in tags: "Tag", "Command1.Tag", …). The
// window is run through ui::ExecModal and deleted afterwards. `result` receives the window's properties after it
// closed (what it hands back, e.g. "AccountCode"). Returns the exec result,
// or -1 after saying NotAvailableText() when no such window is registered.
int ExecRegisteredDialog(const QString &screen, const QVariantMap &context, QVariantMap *result = nullptr);

} // namespace expenses::gui

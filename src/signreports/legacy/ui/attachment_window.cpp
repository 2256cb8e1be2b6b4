/*
 * Edits the attachment list of one report in memory and writes it back in one go. The first show
 * loads m_items for the number held in the window's properties, so these must be set before the
 * window is shown. Adding and deleting change m_items alone; Command3_Click replaces the stored
 * attachments and then hands the row IDs back. refresh() rebuilds the visible list in the order of
 * m_items, and deletion relies on both having the same row numbers.
 */
#include "attachment_window.h"

#include "common/blob.h"
#include "common/db.h"
#include "platform/dialogregistry.h"
#include "platform/ui.h"
#include "signreports/legacy/legacy_records.h"
#include "signreports/record.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace signreports::legacy::gui {

frmQVT签报附件::frmQVT签报附件(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("签报附件"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("附件清单"), this));
    List1 = new QListWidget(this);
    layout->addWidget(List1, 1);
    auto *buttons = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("添加"), this);
    Command2 = new QPushButton(QStringLiteral("删除"), this);
    Command3 = new QPushButton(QStringLiteral("确定"), this);
    Command4 = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addStretch(1);
    buttons->addWidget(Command3);
    buttons->addWidget(Command4);
    layout->addLayout(buttons);
    resize(420, 300);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { finish(false); });
}

// Read from the property at each call, for loading as well as filing, so the property must keep
// its value while the window is open.
QString frmQVT签报附件::number() const
{
    return property("签报文号").toString();
}

// Loading waits for the first show because the factories build the window without a number.
void frmQVT签报附件::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once, for instance after being minimized; loading again
    // would throw away changes not yet filed.
    if (m_loaded)
        return;
    m_loaded = true;
    const QString kind = KindName(property("签报类型代号").toString());
    setWindowTitle(QStringLiteral("签报附件 ") + number() + (kind.isEmpty() ? QString() : QStringLiteral("（") + kind + QStringLiteral("）")));
    // The attachments listed are what the window changes: one that could not
    // read them closes.
    const bool loaded = ui::LoadWindow(this, [this] { m_items = LoadAttachments(db::main(), number()); },
                                       [](const std::exception &e) {
        // Only a database error has a number to show; other exceptions go to the general load
        // message.
        const auto *dbe = dynamic_cast<const db::Error *>(&e);
        if (!dbe) {
            ui::SayLoadFailure(e);
            return;
        }
        ui::MsgBox(db::ErrorBoxText(dbe->description(), QStringLiteral("错误号：") + dbe->number()
                                                            + QStringLiteral("\r\n错误描述：") + dbe->description()),
                   ui::vbInformation, QCoreApplication::applicationName());
    });
    if (loaded)
        refresh();
}

// Clearing the list also loses the current row, so a caller that wants one selected has to set it
// afterwards.
void frmQVT签报附件::refresh()
{
    List1->clear();
    for (const AttachmentItem &item : std::as_const(m_items))
        List1->addItem(AttachmentFileName(item.text));
}

void frmQVT签报附件::Command1_Click()
{
    const QString path = ui::dialogs().openFile(QStringLiteral("添加附件"), QString(), QStringLiteral("所有文件 (*.*)"));
    if (path.isEmpty())
        return;
    const QString duplicate = DuplicateAttachmentMessage(m_items, path);
    if (!duplicate.isEmpty()) {
        ui::MsgBox(duplicate);
        return;
    }
    // A new entry carries the full path and row ID 0, as it has no stored row yet.
    m_items.append({path, 0});
    refresh();
    List1->setCurrentRow(List1->count() - 1);
}

void frmQVT签报附件::Command2_Click()
{
    const int row = List1->currentRow();
    // The current row is -1 when nothing is selected.
    if (row < 0 || row >= m_items.size())
        return;
    // The stored row stays in the database until the list is filed, so cancelling keeps it.
    m_items.removeAt(row);
    refresh();
}

void frmQVT签报附件::Command3_Click()
{
    // Works on a copy, so after a failure m_items is as it was and the user can correct the list
    // and try again.
    QList<AttachmentItem> items = m_items;
    try {
        // Checked before the transaction begins, so an unusable file is reported without any row
        // having been touched.
        CheckAttachmentFiles(items);
        const db::Db d = db::main();
        d.transaction([&] { ReplaceAttachments(d, number(), items); });
    } catch (const common::FileError &e) {
        ui::MsgBox(e.description());
        return;
    } catch (const signreports::Refusal &r) {
        ui::MsgBox(r.text, ui::vbInformation, QCoreApplication::applicationName());
        return;
    } catch (const db::Error &e) {
        ui::MsgBox(db::ErrorBoxText(e.description(),
                                    QStringLiteral("错误号：") + e.number() + QStringLiteral("\r\n错误描述：") + e.description()),
                   ui::vbInformation, QCoreApplication::applicationName());
        return;
    }
    m_items = items;
    // The IDs are collected after ReplaceAttachments has run on these items.
    QVariantList ids;
    for (const AttachmentItem &item : std::as_const(items))
        ids << item.rowId;
    // Must be set before finish(), which ends a modal call and lets the caller read the result.
    setProperty("FiledIds", ids);
    finish(true);
}

void frmQVT签报附件::finish(bool filed)
{
    // Opened by name inside the main window, its frame closes with it.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else if (filed)
        accept();
    else
        reject();
}

void RegisterAttachmentWindow()
{
    // This registration serves ExecRegisteredDialog, through which FileAttachments opens the
    // window modally.
    platform::RegisterDialog(AttachmentWindowName, [] { return new frmQVT签报附件; });
    // Also as a window of its own in the main window (opened by name).
    platform::RegisterWindow(AttachmentWindowName, [] { return new frmQVT签报附件; }, true);
}

} // namespace signreports::legacy::gui

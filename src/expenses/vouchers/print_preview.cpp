/*
 * Runs a modal preview whose pages are drawn by the caller's function on the caller's printer, and
 * reports whether the user accepted; the printing itself is left to the caller.
 */
#include "print_preview.h"

#include "platform/ui.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QVBoxLayout>

namespace expenses::vouchers {

bool ExecPrintPreview(QWidget *parent, QPrinter &printer, const QString &objectName, const QSize &size,
                      const std::function<void(QPrinter *)> &paint)
{
    QDialog preview(parent);
    preview.setObjectName(objectName);
    preview.setWindowTitle(QStringLiteral("打印预览"));
    preview.resize(size);
    auto *v = new QVBoxLayout(&preview);
    auto *view = new QPrintPreviewWidget(&printer, &preview);
    // Holding paint by reference works because the dialog lives only within this call. It may run
    // several times, as the widget requests a drawing whenever it rebuilds its preview.
    QObject::connect(view, &QPrintPreviewWidget::paintRequested, &preview, [&paint](QPrinter *pr) { paint(pr); });
    v->addWidget(view);
    auto *buttons = new QDialogButtonBox(&preview);
    buttons->addButton(QStringLiteral("打印"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &preview, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &preview, &QDialog::reject);
    v->addWidget(buttons);
    return ui::ExecModal(&preview) == QDialog::Accepted;
}

} // namespace expenses::vouchers

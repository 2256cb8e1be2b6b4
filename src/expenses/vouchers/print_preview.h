// The preview a voucher-style page shows before printing: the page drawn by its
// own printing routine, with 打印 and 取消.
#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QSize;
class QWidget;

namespace expenses::vouchers {

// Shows the preview (named `objectName`, of `size`) modally through the dialog
// seam; true when the user chose 打印.
bool ExecPrintPreview(QWidget *parent, QPrinter &printer, const QString &objectName, const QSize &size,
                      const std::function<void(QPrinter *)> &paint);

} // namespace expenses::vouchers

// The purchase payment details Frm物资采购报销详细信息 of a material-purchase
// claim: the claim's payments against purchase plans with a total row, the
// payment plan of a chosen purchase line with its open balance, and the
// export of the payments to an .xlsx workbook. Reads only.
//
// Context: "Label1.Tag" (the claim's 报销单ID; empty: none), "LineId" (the
// claim line the opening sheet shows: the claim is found from it when no
// claim id is handed over).
#pragma once

#include "common/db.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;
class QFrame;

namespace expenses::attachments {

inline const QString PurchaseWindowName = QStringLiteral("Frm物资采购报销详细信息");

struct PurchasePayments {
    QList<QStringList> rows; // 14 cells each (see the grid), the total row last
    QList<qint64> lineIds;   // purchase line of each row (0 for the total row)
};
PurchasePayments LoadPurchasePayments(const db::Db &db, qint64 claimId);

struct PaymentPlan {
    QList<QStringList> rows; // 7 cells each
    QList<qint64> planIds;   // the planned payment of each row
    QString balance;         // sum of the balances, each planned payment once, "0.00"
};
PaymentPlan LoadPaymentPlan(const db::Db &db, qint64 purchaseLineId);

// The workbook the export writes for the name chosen in the save dialog: the
// name without its extension (the file name's last "." and what follows),
// then ".xlsx".
QString PurchaseWorkbookPath(const QString &chosen);

// Writes the payments as the "采购报销表" sheet; false with `error` set when
// nothing (or not the whole workbook) could be written.
bool ExportPurchasePayments(const PurchasePayments &payments, const QString &path, const QDate &today, QString *error);

class Frm物资采购报销详细信息 : public QDialog {
public:
    explicit Frm物资采购报销详细信息(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QTableWidget *MSFlexGrid1 = nullptr;
    QPushButton *Command2 = nullptr; // 查看支付计划
    QPushButton *Command4 = nullptr; // 导出Excel
    QPushButton *Command1 = nullptr; // 关闭
    QFrame *Picture1 = nullptr;      // payment plan
    QTableWidget *MSFlexGrid2 = nullptr;
    QLabel *Label2_1 = nullptr;      // 余额合计
    QPushButton *Command3 = nullptr; // 关闭 (plan)

    void Form_Activate();
    // The layout after a resize: the payment plan closes and stands just
    // above the buttons when it is opened again.
    void Form_Resize();
    void 查看支付计划();
    void 导出Excel();
    // Writes the listed payments to the workbook and says whether it worked.
    void 导出采购报销表(const QString &target, const QDate &today);

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    PurchasePayments m_payments;
    bool m_loaded = false;
};

} // namespace expenses::attachments

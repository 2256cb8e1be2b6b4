// The claim approval query Frm报销审批查询 (menu item 报销审批查询): the
// claims of the user's department (or, with the "报销单" special-audit
// right, of any department) by state and period; the selected claim's sheet
// with its first seven lines and the total of all, and its routing steps.
// Nothing here writes to the database.
#pragma once

#include "expenses/approval/claim_query.h"
#include "query_list.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QWidget>

namespace platform { class FlexGrid; }

namespace expenses::approval::gui {

class Frm报销审批查询 : public QWidget {
public:
    explicit Frm报销审批查询(QWidget *parent = nullptr);

    QLineEdit *Text5 = nullptr;       // department (code in property "Tag")
    QPushButton *Command2 = nullptr;  // department tree
    QTreeWidget *TreeView1 = nullptr;
    QueriedClaimsList *ListView1 = nullptr; // the claims
    QComboBox *Combo1 = nullptr;      // state
    QComboBox *Combo2 = nullptr;      // period
    QDateEdit *DTPicker1 = nullptr;
    QDateEdit *DTPicker2 = nullptr;
    QPushButton *Command3 = nullptr;  // 查询
    QPushButton *Command4 = nullptr;  // 退出
    QLabel *Label14 = nullptr;        // sheet title
    platform::FlexGrid *MSFlexGrid2 = nullptr; // the sheet's seven lines and the total row
    platform::FlexGrid *MSFlexGrid1 = nullptr; // routing steps
    QStatusBar *StatusBar2 = nullptr;

    void runQuery();
    // The list read for the chosen department (throws).
    void readQuery();
    static void sayReadFailure(const std::exception &e);
    void showDepartment(const QString &code, const QString &text);
    void chooseDepartment(const QString &code, const QString &text);
    void showClaim(qint64 claimId);
    // A click in a sheet line's cell: the account cells open the account
    // picker, the last cell the line's attachments.
    void sheetClick(int row, int col);
    // Empties the sheet: the lines, the total row and the title.
    void 清空报销凭证();
    // The routing steps of the shown claim into MSFlexGrid1.
    void 审批环节显示();

protected:
    void showEvent(QShowEvent *e) override;

private:
    // The total row's text across the summary and account cells.
    void setTotalRowText(const QString &text);

    qint64 m_claimId = 0;
    std::optional<SheetView> m_sheet;
};

} // namespace expenses::approval::gui

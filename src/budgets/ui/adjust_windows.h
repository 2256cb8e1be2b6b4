// The budget adjustment windows: frm预算调整单审批, where an approver decides
// the adjustment sheets pending at their post or at a post delegating its
// adjustment approval to it, and frm预算调整单查询, which browses approved
// sheets with their lines and routing. Thin shells over src/budgets.
#pragma once

#include "budget_ui.h"
#include "budgets/adjustments.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QWidget>
#include <array>

namespace platform {
class FlexGrid;
}

namespace budgets::gui {

class PackedTextModel;

// A list of one-line texts held in one buffer (no item object, nor a string,
// per line): the approved sheets run to thousands. Clicks, the current row
// and the selection work as on a list widget.
class TextList : public QListView {
public:
    explicit TextList(QWidget *parent = nullptr);
    // Replaces the texts; no row is current afterwards.
    void setTexts(PackedTexts texts);
    void clear() { setTexts({}); }
    int count() const;
    QString text(int row) const;
    // The current row, or -1; setting it selects that row alone.
    int currentRow() const;
    void setCurrentRow(int row);

private:
    PackedTextModel *m_model;
};

class frm预算调整单审批 : public QWidget {
public:
    explicit frm预算调整单审批(QWidget *parent = nullptr);

    QListWidget *List1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QGroupBox *Frame2 = nullptr;
    QLineEdit *txtTZD_Number = nullptr;
    QLabel *Label13 = nullptr; // 预算计划编号
    QLineEdit *Text4 = nullptr; // 调整类型
    QLineEdit *txtZT = nullptr;
    QLineEdit *txtTZD_SY = nullptr;
    QLineEdit *txtZDR = nullptr;
    std::array<QLineEdit *, 2> txtHJ{};
    QLineEdit *Text3 = nullptr;
    QLineEdit *Text2 = nullptr;
    platform::FlexGrid *MSFlexGrid1 = nullptr; // lines
    platform::FlexGrid *MSFlexGrid2 = nullptr; // routing steps
    QComboBox *Combo1 = nullptr;               // approval phrases
    QPlainTextEdit *Text1 = nullptr;
    QPushButton *Command1 = nullptr; // 同意
    QPushButton *Command2 = nullptr; // 不同意
    QPushButton *Command3 = nullptr; // 调阅已审批过的预算调整
    QPushButton *Command6 = nullptr; // 保存审批意见
    QStatusBar *StatusBar1 = nullptr;

    QStringList ApproverPosts;
    QList<PendingSheet> PendingSheets;

    void LoadPendingSheets();
    void 读取待审批调整单();
    void ShowSheet(); // the sheet display of the selected entry
    void FillApproverOpinions();
    void ClearSheetDisplay();
    void Command1_Click();
    void Command2_Click();
    void Command6_Click();
    // A present holder's name of the post in the department, or empty.
    QString GetHolderNameByPost(const QString &deptCode, const QString &postCode);
    // 1 empties, 2 locks the six sheet boxes; any other mode does nothing.
    void SetSheetFieldsMode(int mode);

private:
    void decide(bool agree);
    const PendingSheet *selected() const;
    void layoutStepGrid();
    void clearOpinion();
    bool m_stepGridLaidOut = false;
};

class frm预算调整单查询 : public QWidget {
public:
    explicit frm预算调整单查询(QWidget *parent = nullptr);

    TextList *List1 = nullptr;
    QLabel *Label1 = nullptr; // 预算调整单信息
    QLabel *labID = nullptr;
    QLineEdit *cobYS_Number = nullptr;
    QLineEdit *txtTZD_Number = nullptr;
    QLineEdit *cobYS_LX = nullptr;
    QLineEdit *txtTZD_SY = nullptr;
    QLineEdit *cobTZ_KM = nullptr;
    QLineEdit *cobTZ_YF = nullptr;
    QLineEdit *txtTZD_BZ = nullptr;
    QLineEdit *txtHJ = nullptr;
    QLineEdit *txtZDR = nullptr;
    QLineEdit *txtZT = nullptr;
    platform::FlexGrid *MSFlexGrid1 = nullptr;
    platform::FlexGrid *MSFlexGrid2 = nullptr;
    QPushButton *Command1 = nullptr; // 输出至Excel
    QPushButton *Command2 = nullptr; // 打印
    QStatusBar *StatusBar1 = nullptr;

    void LoadSheetList();
    void ShowSheet();
    void FillApproverOpinions();
    void Command1_Click();
    // 1 empties, 2 locks the ten sheet boxes; any other mode does nothing.
    void SetSheetFieldsMode(int mode);
    QString GetDeptName(const QString &deptNo);
    // The department of the shown sheet's last step (by step number).
    QString GetLastStepDeptName(qint64 sheetId);

private:
    QList<QLineEdit *> boxes() const;
};

} // namespace budgets::gui

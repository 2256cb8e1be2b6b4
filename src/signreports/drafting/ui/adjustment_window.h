// The fee-standard adjustment drafting window frmQVT收费标准调整签报: a new
// fee standard for ticked households of one estate, calculated per room and
// saved as a sign-report. Its menu item is hidden: the window is reached by
// its registry name. Controls keep the names of the form (Label1(0) is
// Label1_0, Option3(1) is Option3[1]).
#pragma once

#include "frame.h"

#include "signreports/drafting/adjustment.h"

#include <QCheckBox>
#include <QRadioButton>
#include <array>

namespace signreports::gui {

inline const QString AdjustmentWindowScreen = QStringLiteral("frmQVT收费标准调整签报");

class frmQVT收费标准调整签报 : public SignReportFrame {
public:
    explicit frmQVT收费标准调整签报(QWidget *parent = nullptr);

    // The frame's controls under the form's names.
    QPushButton *&Command8 = NewButton;
    QPushButton *&Command1 = SaveButton;
    QPushButton *&Command9 = VoidButton;
    QPushButton *&Command14 = SubmitButton;
    QPushButton *&Command10 = ProcessButton;
    QPushButton *&Command2 = CloseButton;
    QPushButton *&Command11 = ShowProgress;
    QPushButton *&Command12 = CloseProgress;
    QPushButton *&Command3 = AddAttachment;
    QPushButton *&Command4 = DeleteAttachment;
    QLineEdit *&Text1 = NumberBox;
    QPlainTextEdit *&Text2 = ReasonBox;
    QLineEdit *&Text3 = DrafterBox;
    QDateTimeEdit *&DTPicker2 = DraftDate;
    QLabel *&Label9 = TitleStrip;
    QFrame *&Picture4 = ProgressPanel;

    QComboBox *Combo2 = nullptr;   // 费用项目
    QLineEdit *Text5 = nullptr;    // the saved fee item over Combo2
    QComboBox *Combo5 = nullptr;   // 房屋性质
    QLineEdit *Text6 = nullptr;    // the saved house nature over Combo5
    QLineEdit *Text4 = nullptr;    // 调整后金额
    QDateEdit *DTPicker1 = nullptr;// 调整日期
    QComboBox *Combo3 = nullptr;   // 金额精度
    QRadioButton *Option1 = nullptr; // 按单价*建筑面积
    QRadioButton *Option2 = nullptr; // 按固定金额
    std::array<QRadioButton *, 3> Option3{}; // the adjustment scope
    QPushButton *Command5 = nullptr; // 选择调整业户
    platform::FlexGrid *MSFlexGrid1 = nullptr; // the adjustment grid
    QFrame *Picture3 = nullptr;    // 业户选择
    QCheckBox *Check1 = nullptr;   // 全部
    QPushButton *Command6 = nullptr; // 确定 of the panel: the calculation
    QPushButton *Command7 = nullptr; // 取消

    // Fill the fee-item and house-nature combos.
    void 收费项目列表();
    void 房屋性质列表();
    // Gives every node below `node` the check state.
    void CheckSunItem(QTreeWidgetItem *node, bool checked);

    void chooseHouseholds(); // 选择调整业户
    void calculate();        // 确定 of the household panel
    void save();             // 确定
    const QList<AdjustmentLine> &lines() const { return m_lines; }

protected:
    void resetKindFields(const QDate &today) override;
    bool showKindDetails(const HeaderRecord &header) override;
    void newKindReport() override;
    void pickerFilled() override;
    PickerKey pickerKey() const override { return PickerKey::Room; }

private:
    // The grid shows m_lines; or the rows made of them (showRows).
    void fillGrid();
    void showRows(platform::FlexGridRows &&rows);
    QList<AdjustmentLine> m_lines;
    // The lines of the calculation before: a calculation writes over them
    // (their texts' room kept) and, once it succeeds, they are m_lines.
    QList<AdjustmentLine> m_spareLines;
    bool m_checking = false;
};

} // namespace signreports::gui

// The fee-reduction drafting window frmQVT减免签报 (menu item 减免签报): a
// reduction of one fee item of one household, one-time (一次性减免, over the
// unpaid months of a range) or long-term (长期减免, a new amount charged).
// Controls keep the names of the form (Label1(12) is Label1_12).
#pragma once

#include "frame.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QRadioButton>

namespace signreports::gui {

inline const QString ReductionWindowScreen = QStringLiteral("frmQVT减免签报");

class frmQVT减免签报 : public SignReportFrame {
public:
    explicit frmQVT减免签报(QWidget *parent = nullptr);

    // The frame's controls under the form's names.
    QPushButton *&Command8 = NewButton;
    QPushButton *&Command1 = SaveButton;
    QPushButton *&Command9 = VoidButton;
    QPushButton *&Command4 = SubmitButton;
    QPushButton *&Command12 = ProcessButton;
    QPushButton *&Command2 = CloseButton;
    QPushButton *&Command10 = ShowProgress;
    QPushButton *&Command11 = CloseProgress;
    QPushButton *&Command3 = AddAttachment;
    QPushButton *&Command7 = DeleteAttachment;
    QLineEdit *&Text3 = NumberBox;
    QPlainTextEdit *&Text1 = ReasonBox;
    QLineEdit *&Text7 = DrafterBox;
    QDateTimeEdit *&DTPicker1 = DraftDate;
    QLabel *&Label2 = TitleStrip;
    QFrame *&Picture2 = PickerPanel;
    QFrame *&Picture3 = ProgressPanel;

    // The kind's fields.
    QComboBox *Combo5 = nullptr;     // 签报性质
    QRadioButton *Option1 = nullptr; // 一次性减免
    QRadioButton *Option2 = nullptr; // 长时减免
    QGroupBox *Frame4 = nullptr;     // one-time area
    QLineEdit *Text13 = nullptr;     // 业户姓名
    QComboBox *Combo3 = nullptr;     // 费用项目
    QLineEdit *Text15 = nullptr;     // the saved fee item over Combo3
    QDateEdit *DTPicker5 = nullptr;  // 起始年月
    QDateEdit *DTPicker4 = nullptr;  // 截止年月
    QLineEdit *Text12 = nullptr;     // 应收金额
    QLineEdit *Text11 = nullptr;     // 实收金额
    QLineEdit *Text10 = nullptr;     // 减免金额
    QDateEdit *DTPicker3 = nullptr;  // 减免日期
    QPushButton *Command5 = nullptr; // 欠费查询
    QGroupBox *Frame3 = nullptr;     // long-term area
    QLineEdit *Text4 = nullptr;      // 业户姓名
    QComboBox *Combo2 = nullptr;     // 费用项目
    QLineEdit *Text16 = nullptr;     // the saved fee item over Combo2
    QLineEdit *Text2 = nullptr;      // 标准金额
    QLineEdit *Text5 = nullptr;      // 实收金额
    QLineEdit *Text6 = nullptr;      // 减免后金额
    QLineEdit *Text8 = nullptr;      // 减免类型
    QDateEdit *DTPicker2 = nullptr;  // 减免日期
    QGroupBox *Frame1 = nullptr;     // 欠交情况查询表
    platform::FlexGrid *MSFlexGrid1 = nullptr;
    QLineEdit *ArrearsTotal = nullptr; // 合计金额
    QPushButton *Command6 = nullptr; // 关闭 of the arrears panel

    // The household the entry is about (the form kept it in Text13's tag).
    qint64 householdId() const { return m_householdId; }

    void save();            // 确定
    void process();         // 数据处理
    void arrears();         // 欠费查询
    void Combo2_Click();
    void Combo3_Click();

protected:
    void resetKindFields(const QDate &today) override;
    bool showKindDetails(const HeaderRecord &header) override;
    void newKindReport() override;
    void activated() override;
    void householdClicked(QTreeWidgetItem *node) override;

private:
    void buildFields();
    void loadNatures();
    void setMode(bool longTerm);
    void Text6_Typed();
    qint64 m_householdId = 0;
};

} // namespace signreports::gui

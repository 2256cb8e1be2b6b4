// The owner-name-change drafting window frm业户更名签报 (menu item
// 业户更名签报): a new name for the current household of one room.
// Controls keep the names of the form (Label1(12) is Label1_12).
#pragma once

#include "frame.h"

namespace signreports::gui {

inline const QString NameChangeWindowScreen = QStringLiteral("frm业户更名签报");

class frm业户更名签报 : public SignReportFrame {
public:
    explicit frm业户更名签报(QWidget *parent = nullptr);

    // The frame's controls under the form's names.
    QPushButton *&Command1 = NewButton;
    QPushButton *&Command5 = SaveButton;
    QPushButton *&Command9 = VoidButton;
    QPushButton *&Command7 = SubmitButton;
    QPushButton *&Command12 = ProcessButton;
    QPushButton *&Command6 = CloseButton;
    QPushButton *&Command10 = ShowProgress;
    QPushButton *&Command11 = CloseProgress;
    QPushButton *&Command3 = AddAttachment;
    QPushButton *&Command4 = DeleteAttachment;
    QLineEdit *&Text1 = NumberBox;
    QPlainTextEdit *&Text4 = ReasonBox;
    QLineEdit *&Text5 = DrafterBox;
    QDateTimeEdit *&DTPicker2 = DraftDate;
    QLabel *&Label6 = TitleStrip;
    QFrame *&Picture2 = PickerPanel;
    QFrame *&Picture3 = ProgressPanel;

    QLineEdit *Text2 = nullptr; // 原业户姓名
    QLineEdit *Text3 = nullptr; // 新业户姓名

    // The room of the shown household (0: none).
    qint64 roomId() const { return m_roomId; }

    void save();    // 确定
    void process(); // 数据处理

protected:
    void resetKindFields(const QDate &today) override;
    bool showKindDetails(const HeaderRecord &header) override;
    void householdClicked(QTreeWidgetItem *node) override;
    PickerKey pickerKey() const override { return PickerKey::Room; }

private:
    qint64 m_roomId = 0;
};

} // namespace signreports::gui

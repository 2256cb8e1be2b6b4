// frmQVT房屋性质变更签报: drafts a house-nature change report (the sale of
// public housing). The user picks an estate and a room with a current
// household, sees its house nature and fee standards, chooses the new house
// nature, types the new standards (Enter walks fee item → standard → amount
// charged → the next row), the reason and the change date. The first
// activation sets both dates to today, later ones keep the user's dates;
// 确定 saves and sends the report, with 签报附件 ticked the attachment window
// then files its attachments.
#pragma once

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform { class FlexGrid; }

namespace signreports::legacy::gui {

class StandardsEditor;

class frmQVT房屋性质变更签报 : public QWidget {
public:
    explicit frmQVT房屋性质变更签报(QWidget *parent = nullptr);

    QComboBox *Combo1 = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    QLineEdit *Text1 = nullptr;      // number
    QLabel *Label2 = nullptr;        // chosen room
    QPlainTextEdit *Text10 = nullptr; // reason
    QLineEdit *Text3 = nullptr;      // household (room in its "Tag")
    QLineEdit *Text6 = nullptr;      // household after the change
    QLineEdit *Text4 = nullptr;      // former house nature
    QComboBox *Combo2 = nullptr;     // new house nature
    platform::FlexGrid *MSFlexGrid1 = nullptr; // former standards
    platform::FlexGrid *MSFlexGrid2 = nullptr; // new standards
    QComboBox *Combo5 = nullptr;
    QLineEdit *Text2 = nullptr;
    QDateEdit *DTPicker2 = nullptr;  // change date
    QCheckBox *Check1 = nullptr;
    QPushButton *Command3 = nullptr;
    QLineEdit *Text7 = nullptr;      // drafter
    QDateEdit *DTPicker1 = nullptr;  // draft date
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;

    void Combo1_Click();
    void TreeView1_NodeClick(QTreeWidgetItem *node);
    void MSFlexGrid2_Click();
    void Combo5_Click();
    void Combo5_KeyDown(int key);
    void Text2_Change();
    void Text2_KeyDown(int key);
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    // Activation: the focus to the reason; the first also sets both dates
    // to today.
    void Form_Activate();

    qint64 chosenRoom() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    StandardsEditor *m_editor = nullptr;
    QList<qint64> m_filed;
    bool m_centred = false;
    bool m_activated = false;
};

} // namespace signreports::legacy::gui

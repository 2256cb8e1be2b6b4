// frmQVT产权变更签报: drafts a property-right change report. The user picks an
// estate and a room with a current household, sees that household's fee
// standards, types the new household and the new standards (Enter walks fee
// item → standard → amount charged → the next row) and the dates. 确定
// saves and sends it; with 签报附件 ticked the attachment window then files
// the report's attachments under the saved number.
#pragma once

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

namespace signreports::legacy::gui { class StandardsEditor; }

namespace signreports::legacy::gui {

class frmQVT产权变更签报 : public QWidget {
public:
    explicit frmQVT产权变更签报(QWidget *parent = nullptr);

    QComboBox *Combo1 = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    QLineEdit *Text5 = nullptr;   // number
    QLabel *Label4 = nullptr;     // chosen room
    QPlainTextEdit *Text1 = nullptr; // reason
    QLineEdit *Text3 = nullptr;   // former household (room in its "Tag")
    QDateEdit *DTPicker3 = nullptr; // move-out
    platform::FlexGrid *MSFlexGrid3 = nullptr; // former standards
    QLineEdit *Text4 = nullptr, *Text9 = nullptr, *Text8 = nullptr, *Text7 = nullptr;
    QDateEdit *DTPicker5 = nullptr, *DTPicker2 = nullptr, *DTPicker4 = nullptr;
    platform::FlexGrid *MSFlexGrid1 = nullptr; // new standards
    QComboBox *Combo5 = nullptr;
    QLineEdit *Text2 = nullptr;
    QCheckBox *Check1 = nullptr;
    QPushButton *Command3 = nullptr;
    QLineEdit *Text6 = nullptr;   // drafter
    QDateEdit *DTPicker1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;

    void Combo1_Click();
    void TreeView1_NodeClick(QTreeWidgetItem *node);
    void MSFlexGrid1_Click();
    void Combo5_Click();
    void Combo5_KeyDown(int key);
    void Text2_Change();
    void Text2_KeyDown(int key);
    void Command1_Click();
    void Command2_Click();
    void Command3_Click(); // the attachments of the saved number

    // The room chosen in the tree (Text3's Tag); 0 when none.
    qint64 chosenRoom() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    StandardsEditor *m_editor = nullptr;
    QList<qint64> m_filed; // attachment rows this window filed
    bool m_centred = false;
};

} // namespace signreports::legacy::gui

// The contract attachment window frm合同附件处理 (caption "合同附件处理"):
// lists, uploads, opens and deletes the files of one contract. No menu or
// screen opens it; it is registered as a dialog taking its contract as the
// context "合同编号" (and "合同名称"), or a contract caption in "Label1".
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace platform { class FlexGrid; }

namespace contracts::gui {

inline const QString AttachmentWindowName = QStringLiteral("frm合同附件处理");

class frm合同附件处理 : public QDialog {
public:
    explicit frm合同附件处理(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;              // contract caption
    platform::FlexGrid *MSFlexGrid1 = nullptr;
    QLineEdit *Text1 = nullptr;            // 文件路径
    QPushButton *Command5 = nullptr;       // …
    QLineEdit *Text2 = nullptr;            // 文件名
    QComboBox *Combo1 = nullptr;           // 文件类型
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *Command2 = nullptr;       // 上传
    QPushButton *Command1 = nullptr;       // 打开
    QPushButton *Command3 = nullptr;       // 删除
    QPushButton *Command4 = nullptr;       // 关闭

    void Form_Activate();
    void MSFlexGrid1_Click();
    void Command5_Click();
    void Command2_Click();
    void Command1_Click();
    void Command3_Click();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fillRow(int row, qint64 id, const QString &no, const QString &name, const QString &type);
    qint64 currentId() const;
    QString m_folder;
};

void RegisterAttachmentWindow();

} // namespace contracts::gui

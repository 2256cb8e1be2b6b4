// frm常用审批用语设置: the user's own approval phrases, listed, added,
// changed and deleted one at a time (each change is written at once).
#pragma once

#include "expenses/approval/approval_desk.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

namespace platform { class FlexGrid; }

namespace expenses::approval::gui {

class frm常用审批用语设置 : public QDialog {
public:
    explicit frm常用审批用语设置(QWidget *parent = nullptr);

    platform::FlexGrid *MSFlexGrid1 = nullptr; // 序 | 常用语 | ID
    QPlainTextEdit *Text1 = nullptr;
    QPushButton *Command1 = nullptr; // 新增 / 取消
    QPushButton *Command2 = nullptr; // 确定
    QPushButton *Command3 = nullptr; // 删除
    QPushButton *Command4 = nullptr; // 退出

    void LoadPhrases();

private:
    qint64 currentId() const;
    void rowChosen();
    void addOrCancel();
    void confirm();
    void remove();

    bool m_adding = false;
    bool m_chosen = false; // a phrase row was chosen since the list was loaded
};

} // namespace expenses::approval::gui

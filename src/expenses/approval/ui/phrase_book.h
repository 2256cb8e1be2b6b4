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
    // A click in the list: the current row's phrase into the box (edit
    // mode), or add mode when the list is empty.
    void listClick();
    bool isAdding() const { return m_adding; }

private:
    qint64 currentId() const;
    void setAdding(bool adding);
    void addOrCancel();
    void confirm();
    void remove();
    void fitRow(int row);

    bool m_adding = false;
    // A phrase row was chosen (clicked or just written) since the list was
    // loaded: only then do "确定" and "删除" act on the current row.
    bool m_chosen = false;
};

} // namespace expenses::approval::gui

// frmQVT签报附件: the attachments of a saved legacy report. Opened modally
// through the dialog registry with the context "签报文号" (the whole legacy
// number) and "签报类型代号" ("004" or "005"), or by name in the main
// window with the same context; 确定 files the listed files under that
// number in one transaction and hands back the stored rows' IDs as
// "FiledIds". 取消 files nothing.
#pragma once

#include "signreports/attachments.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace signreports::legacy::gui {

inline const QString AttachmentWindowName = QStringLiteral("frmQVT签报附件");

class frmQVT签报附件 : public QDialog {
public:
    explicit frmQVT签报附件(QWidget *parent = nullptr);

    QListWidget *List1 = nullptr;
    QPushButton *Command1 = nullptr; // 添加
    QPushButton *Command2 = nullptr; // 删除
    QPushButton *Command3 = nullptr; // 确定
    QPushButton *Command4 = nullptr; // 取消

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

    QString number() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    // Closes the window (its MDI frame when opened by name) after 确定 or 取消.
    void finish(bool filed);
    QList<AttachmentItem> m_items;
    bool m_loaded = false;
};

void RegisterAttachmentWindow();

} // namespace signreports::legacy::gui

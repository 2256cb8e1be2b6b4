// The contract viewer frm合同信息浏览 (caption "合同信息浏览"): one contract,
// read only, with its plan lines and its performance nodes. Opened modally
// with the context "Tag" ("浏览") and "Text1" (the contract number, which it
// locks); it loads when it shows.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace platform { class FlexGrid; }

namespace contracts::gui {

inline const QString ViewerWindowName = QStringLiteral("frm合同信息浏览");

class frm合同信息浏览 : public QDialog {
public:
    explicit frm合同信息浏览(QWidget *parent = nullptr);

    QTabWidget *SSTab1 = nullptr;
    QLineEdit *Text1 = nullptr;   // 合同编号
    QLineEdit *Text2 = nullptr;   // 合同名称
    QComboBox *Combo1 = nullptr;  // 合同类别
    QDateEdit *DTPicker[4] = {};  // 签订, 生效, 终止, 中止 (DTPicker1..4)
    QLineEdit *Text3 = nullptr;   // 合同期限
    QComboBox *Combo2 = nullptr;  // 年 / 月 / 日
    QComboBox *Combo3 = nullptr;  // 合同状态
    QCheckBox *Check1 = nullptr;  // 合格供方
    QComboBox *Combo4 = nullptr;  // 合格供方名称
    QLineEdit *Text4 = nullptr, *Text5 = nullptr, *Text6 = nullptr, *Text7 = nullptr, *Text8 = nullptr,
              *Text9 = nullptr, *Text10 = nullptr, *Text12 = nullptr, *Text13 = nullptr, *Text14 = nullptr,
              *Text15 = nullptr;
    QPlainTextEdit *Text11 = nullptr; // 主要条款
    platform::FlexGrid *MSFlexGrid1 = nullptr; // plan lines
    QLabel *Label20 = nullptr;                 // totals
    platform::FlexGrid *MSFlexGrid2 = nullptr; // performance nodes
    QPushButton *Command4 = nullptr;           // 关闭

    void 加载下拉列表();
    void 加载合同信息();
    void Combo2_Click();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
};

void RegisterViewerWindow();

} // namespace contracts::gui

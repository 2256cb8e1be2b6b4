// The two account picker windows ("财务科目浏览"). The caller sets the
// context as properties (see the registry names below) and runs the picker
// modally; 选择 on a leaf hands the choice back as the properties
// "AccountCode" and "AccountName" and accepts; anything else writes nothing.
//
// Context: "Tag" (department), "Command2.Tag" (claim picker: year; general
// picker: write-back mode "yusuan", "分摊单" or empty), "Command1.Tag"
// (context word), "Text1(0).Tag" (claim type word), "Text1(1).Tag"
// (expense category), "Preselect" (the current line's account code),
// "Text1(0)"/"Text1(1)" (boxes pre-filled by the caller).
#pragma once

#include "account_pickers.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace expenses::attachments {

inline const QString ClaimAccountPickerName = QStringLiteral("frm报销财务科目浏览");
inline const QString GeneralAccountPickerName = QStringLiteral("frm财务科目浏览");

class AccountPickerWindow : public QDialog {
public:
    explicit AccountPickerWindow(bool claimPicker, QWidget *parent = nullptr);

    QTreeWidget *TreeView1 = nullptr;
    std::array<QLineEdit *, 2> Text1{};
    QPushButton *Command1 = nullptr; // 选择
    QPushButton *Command2 = nullptr; // 退出

    void 刷新科目列表(); // throws
    // Selects the node of an account code (preselection); false when absent.
    bool selectAccount(const QString &code);
    QTreeWidgetItem *itemOfKey(const QString &key) const;
    void 选择();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void nodeClicked();
    bool m_claim;
    bool m_built = false;
};

void RegisterAccountPickers();

} // namespace expenses::attachments

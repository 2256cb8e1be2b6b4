// The scoring standards editor frm考评标准设置 (caption "考评标准设置"), modal
// from the hub's 设置考评标准. Context: "Tag" = "分值分" or "等级分",
// "Text2.Text" = the item name, "Text2.Tag" = its 项目ID, "Picture1.Tag" = the
// scheme's 标识ID. With the copy panel that takes another item's standards.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

class QAbstractItemModel;

namespace platform { class FlexGrid; }

namespace evaluation::gui {

class frm考评标准设置 : public QDialog {
public:
    explicit frm考评标准设置(QWidget *parent = nullptr);

    QLineEdit *Text2 = nullptr;      // the item name
    QPushButton *Command2 = nullptr; // 复制考评标准
    // The copy panel, made when 复制考评标准 first shows it (null before).
    QWidget *Picture1 = nullptr;
    QComboBox *Combo1 = nullptr;     // source item
    QComboBox *Combo2 = nullptr;     // scheme
    QPushButton *Command3[2] = {};   // 复制确定, 退出
    // Grade standards. Each frame's grid and buttons are made as the window
    // is first shown, for its kind of standards only (null in the other
    // frame; both frames' when Tag names neither kind).
    QGroupBox *Frame1 = nullptr;
    platform::FlexGrid *MS1 = nullptr;
    QPushButton *Cmd_Add = nullptr, *CMD_SAVE = nullptr, *Cmd_Del = nullptr, *CMD_canel2 = nullptr;
    // Value-range standards.
    QGroupBox *Frame2 = nullptr;
    platform::FlexGrid *MS2 = nullptr;
    QPushButton *Cmd_Add2 = nullptr, *Cmd_Ok = nullptr, *Cmd_Del2 = nullptr, *Command1 = nullptr;
    // 0 等级, 1 分值, 6 备注 (grade); 3 小于, 2 大于等于, 4 考评分值, 5 备注 (range).
    QLineEdit *Text1[7] = {};

    void 加载考评标准();
    void 修改等级标准();
    void 修改分值范围标准();
    bool 检查分值范围标准();
    void ShouSystem();
    bool 复制标准();

    void Form_Activate();
    void rowSelect(platform::FlexGrid *grid);
    void addClick(bool grade);
    void CMD_SAVE_Click();
    void Cmd_Ok_Click();
    void deleteClick(bool grade);
    void Combo2_Click();
    void Command2_Click();

    bool rangeMode() const;
    qint64 itemId() const;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void buildFrames();
    void buildGradeFrame();
    void buildRangeFrame();
    // A frame's grid and buttons to their handlers; `ok` saves.
    void connectFrame(bool grade, const std::function<void()> &ok);
    void buildCopyPanel();
    void offerSchemes();
    void writeRow(platform::FlexGrid *grid, int row, const QStringList &cells, qint64 id);
    void setAdding(bool grade, bool on);
    bool adding(bool grade) const;
    bool m_firstShow = true;
    // The schemes read as the window opens, for the copy panel's list.
    QAbstractItemModel *m_schemes = nullptr;
};

void RegisterStandardsWindow();

} // namespace evaluation::gui

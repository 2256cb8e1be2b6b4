// The result grade band dialog frm考评结果评判标准设置 (caption
// "考评结果评判标准设置"), modal from the hub's 设置考评结果评判标准; context
// "Tag" = the scheme's 标识ID.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace platform { class FlexGrid; }

namespace evaluation::gui {

class frm考评结果评判标准设置 : public QDialog {
public:
    explicit frm考评结果评判标准设置(QWidget *parent = nullptr);

    platform::FlexGrid *MS1 = nullptr;
    QLineEdit *Text1[5] = {}; // 小于, 大于等于, 等级, 排序, 备注
    QPushButton *Cmd_Add = nullptr, *cmd_modf = nullptr, *Cmd_Ok = nullptr, *Cmd_Del = nullptr, *cmd_ref = nullptr,
                *cmd_canel = nullptr;

    void 加载评判标准();
    // The scheme's bands read and listed (throws).
    void readBands();
    bool 检查评判标准输入();
    void Form_Activate();
    void MS1_Click();
    void Cmd_Add_Click();
    void Cmd_Ok_Click();
    void cmd_modf_Click();
    void Cmd_Del_Click();
    void cmd_ref_Click();

    qint64 schemeId() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void writeRow(int row, const QStringList &cells, qint64 id);
    void clearBoxes();
    bool m_firstShow = true;
};

void RegisterBandsWindow();

} // namespace evaluation::gui

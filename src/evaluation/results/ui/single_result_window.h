// The single-object result window frm考评结果 (caption "考评结果"): the
// schemes in force, a scheme's rounds by evaluation date, the round's
// published sheets; the chosen sheet's items with weighted scores (even rows
// grey), total, grade, rank and opinions; both lists print through the grid
// print.
#pragma once

#include "results_ui.h"

#include "evaluation/results/single_result.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

namespace platform { class FlexGrid; }

namespace evaluation::results::gui {

inline const QString SingleResultScreen = QStringLiteral("frm考评结果");

class frm考评结果 : public ResultWindow {
public:
    explicit frm考评结果(QWidget *parent = nullptr);

    QGroupBox *Frame1 = nullptr;
    QComboBox *Combo1 = nullptr;     // schemes in force
    QComboBox *Combo3 = nullptr;     // rounds
    QComboBox *Combo2 = nullptr;     // published sheets
    QPushButton *Command1 = nullptr; // 察看
    QPushButton *Command2 = nullptr; // 打印
    QPushButton *Command3 = nullptr; // 考评意见打印
    platform::FlexGrid *MS1 = nullptr;
    QGroupBox *Frame2 = nullptr;
    QLineEdit *Text1[3] = {};        // 考评得分, 考评结果, 考评排序
    platform::FlexGrid *MSFlexGrid1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

    void 考评体系刷新();
    void 考评日期刷新();
    void 考评对象刷新();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

protected:
    void onActivate() override;

private:
    QList<DatedRound> m_rounds;
    bool m_loadStarted = false; // the first activation ran the window's loading
};

void RegisterSingleResult();

} // namespace evaluation::results::gui

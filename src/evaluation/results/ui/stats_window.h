// The average-score statistics window frm考评平均分统计 (caption
// "考评平均分统计"): a scheme and an evaluation date, the grid of weighted item
// scores with its two merged head rows and the 总计 row, the list of the
// evaluees below the average, and the Excel export of either grid.
#pragma once

#include "results_ui.h"

#include "evaluation/results/average_stats.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QStatusBar>

namespace platform { class FlexGrid; }

namespace evaluation::results::gui {

inline const QString StatsScreen = QStringLiteral("frm考评平均分统计");

class frm考评平均分统计 : public ResultWindow {
public:
    explicit frm考评平均分统计(QWidget *parent = nullptr);

    QComboBox *Combo1 = nullptr;     // schemes
    QComboBox *Combo2 = nullptr;     // evaluation dates
    QPushButton *Command1 = nullptr; // 开始统计
    QPushButton *Command2 = nullptr; // 平均分导出
    QPushButton *Command3 = nullptr; // 低于平均分导出
    QGroupBox *Frame1 = nullptr;     // 平均分
    platform::FlexGrid *MS1 = nullptr;
    QGroupBox *Frame2 = nullptr;     // 考评分低于总平均分的对象
    platform::FlexGrid *MSFlexGrid1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

    void Combo1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

private:
    void fill(const AverageStats &s);
    QList<QDateTime> m_dates;
};

void RegisterStats();

} // namespace evaluation::results::gui

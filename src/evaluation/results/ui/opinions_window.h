// The opinion window frm考评意见 (caption "考评意见"): the department's
// schemes with ticks, the period pair, the opinions on published sheets, and
// their export as a document the desktop then opens.
#pragma once

#include "results_ui.h"

#include "evaluation/results/opinions.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>

namespace platform { class FlexGrid; }

namespace evaluation::results::gui {

inline const QString OpinionsScreen = QStringLiteral("frm考评意见");

class frm考评意见 : public ResultWindow {
public:
    explicit frm考评意见(QWidget *parent = nullptr);

    QLabel *Label1[2] = {};
    QListWidget *List1 = nullptr;    // schemes, ticked
    QComboBox *Combo1[2] = {};       // start and end dates of the periods
    platform::FlexGrid *MSFlexGrid1 = nullptr;
    QPushButton *Command3 = nullptr; // 查询
    QPushButton *Command1 = nullptr; // 导出到Word
    QPushButton *Command2 = nullptr; // 退出
    QStatusBar *StatusBar1 = nullptr;

    void Command3_Click();
    void Command1_Click();

private:
    QList<Period> m_periods;
};

void RegisterOpinions();

} // namespace evaluation::results::gui

// The ranking window frm考评结果排序 (caption "考评结果排序"): a scheme and a
// round, the ranked published sheets, the statistics, the top and bottom
// ten-bar charts (bars painted once with a gradient), storing the ranks and
// the Excel export of the list.
#pragma once

#include "results_ui.h"

#include "evaluation/results/ranking.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

namespace platform { class FlexGrid; }

namespace evaluation::results::gui {

inline const QString RankingScreen = QStringLiteral("frm考评结果排序");

class frm考评结果排序 : public ResultWindow {
public:
    explicit frm考评结果排序(QWidget *parent = nullptr);

    QComboBox *Combo1 = nullptr;     // schemes
    QComboBox *Combo2 = nullptr;     // rounds
    QPushButton *Command1 = nullptr; // 排序结果保存
    QPushButton *Command2 = nullptr; // 导出到Excel中
    QWidget *Picture1 = nullptr;     // the statistics panel
    QLabel *Label5 = nullptr;
    QLabel *Label3[4] = {};
    QLabel *Label6[4] = {};
    platform::FlexGrid *MSFlexGrid1 = nullptr;
    // The top chart.
    QWidget *Picture5 = nullptr;
    QLabel *Picture2[11] = {};  // bars 0–9, axis 10
    QLabel *Label4[10] = {};    // 第一名 …
    QLabel *Label2[10] = {};    // names
    QLabel *Label7[10] = {};    // scores
    QFrame *Line2 = nullptr;
    QPushButton *Command3 = nullptr; // 后10名
    // The bottom chart.
    QWidget *Picture4 = nullptr;
    QLabel *Picture3[11] = {};
    QLabel *Label8[10] = {};
    QLabel *Label9[10] = {};
    QLabel *Label10[10] = {};
    QLabel *Label11[3] = {};
    QFrame *Line1 = nullptr;
    QPushButton *Command4 = nullptr; // 前10名
    QStatusBar *StatusBar1 = nullptr;

    // Twips of bar height per score point.
    float TopScale = 19.2f;
    float BottomScale = 12.6f;

    double 获取满分值(qint64 item);
    void ClearLabel();

    void Combo1_Click();
    void Combo2_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

    qint64 schemeId() const;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void fitNameColumn();
    void placeBar(QLabel *bar, QLabel *score, int height, int baseline, int scoreGap);
    void showBars(const QList<Bar> &shown, QLabel *const names[10], QLabel *const scores[10], QLabel *const bars[11],
                  int baseline, int scoreGap);
    QList<RoundKey> m_rounds;
    double m_fullMarks = 0;
};

void RegisterRanking();

} // namespace evaluation::results::gui

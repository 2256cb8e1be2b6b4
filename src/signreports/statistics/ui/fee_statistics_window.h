// frm考核统计: the fee-collection assessment statistics. For one department
// and the ticked fee items it shows, on tab 预收, what was received in each
// month of the year for later charge months, and on tab 实收, per fee item,
// what was received in the year up to the month by charge-month span; the
// grid of the tab showing goes to the Excel export dialog.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include "platform/flexgrid.h"

namespace signreports::gui {

inline const QString FeeStatisticsScreen = QString::fromUtf8("frm考核统计");

class frm考核统计 : public QWidget {
public:
    explicit frm考核统计(QWidget *parent = nullptr);

    // Empties every cell from (firstRow, firstCol) to the grid's last cell.
    static void ClearGridCells(platform::FlexGrid *grid, int firstRow, int firstCol);
    // Writes MSFlexGrid2's heads for the year text Y.
    void WriteAdvanceHeads(const QString &year);

    void Check3_Click();
    void Command1_Click();
    void Command2_Click();
    void Text1_LostFocus();

    QLabel *Label1;
    QComboBox *Combo1;
    QTabWidget *SSTab1;
    platform::FlexGrid *MSFlexGrid2;
    platform::FlexGrid *MSFlexGrid1;
    QGroupBox *Frame1[2];
    QCheckBox *Check3;
    QListWidget *Combo2;
    QFrame *Picture1;
    QLineEdit *Text1;
    QPushButton *Command1;
    QPushButton *Command2;
    QStatusBar *StatusBar1;
    QLabel *Panels[7];

    // The design size: the MDI sub-window opens at it.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void loadLists();
    void fitAdvanceColumns();
    void runAdvance(const QStringList &codes, const QString &year, int month);
    void runActual(const QStringList &codes, const QStringList &names, const QString &year, int month);
    void tellSkipped(int lines);
};

} // namespace signreports::gui

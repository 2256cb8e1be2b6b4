// frmQVT签报信息汇总: the legacy sign-reports drafted in a date range, of one
// estate or all, of one legacy type or all, void or not; each type with its
// own columns. The list goes to the Excel export dialog.
#pragma once

#include "platform/flexgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace signreports::gui {

inline const QString ReportListsScreen = QStringLiteral("frmQVT签报信息汇总");

class frmQVT签报信息汇总 : public QWidget {
public:
    explicit frmQVT签报信息汇总(QWidget *parent = nullptr);

    void Form_Activate();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

    QLabel *Label1;
    QComboBox *Combo1;
    QLabel *Label4;
    QComboBox *Combo2;
    QCheckBox *Check1;
    QLabel *Label2;
    QDateEdit *DTPicker1;
    QLabel *Label3;
    QDateEdit *DTPicker2;
    platform::FlexGrid *MSFlexGrid1;
    QPushButton *Command1;
    QPushButton *Command2;
    QPushButton *Command3;

    // The design size: the MDI sub-window opens at it.
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void loadCombos();
    int m_buttonOffset = 0; // twips from the bottom to the buttons' top
    bool m_shown = false;
};

} // namespace signreports::gui

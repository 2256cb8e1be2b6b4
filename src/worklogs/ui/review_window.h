// The work-log review (menu 工作日志阅处): the logs of a day waiting for the
// session department and post or decided by them, the sheet of one log, its
// routing history, the opinion save and the decisions.
#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QCalendarWidget;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTimeEdit;

namespace platform {
class FlexGrid;
class OptionalDateEdit;
}

namespace worklogs::gui {

inline const QString ReviewScreen = QStringLiteral("Frm经理日志");

class Frm经理日志 : public QWidget {
public:
    explicit Frm经理日志(QWidget *parent = nullptr);

    QCalendarWidget *MonthView1 = nullptr;
    platform::FlexGrid *RenYuanGrid = nullptr; // the worklist
    QRadioButton *Option4_0 = nullptr;         // 已审阅
    QRadioButton *Option4_1 = nullptr;         // 未审阅
    QLabel *Label14 = nullptr;
    QLineEdit *Text6 = nullptr, *Text7 = nullptr;
    QCheckBox *Check1 = nullptr, *Check2 = nullptr, *Check3 = nullptr, *Check4 = nullptr;
    QPlainTextEdit *Text3 = nullptr, *Text4 = nullptr;
    QRadioButton *Option1 = nullptr, *Option2 = nullptr, *Option3 = nullptr;
    QTimeEdit *DTPicker1 = nullptr;
    platform::OptionalDateEdit *DTPicker2 = nullptr;
    QLineEdit *Text2 = nullptr; // the writer
    QLineEdit *Text8 = nullptr; // the re-checker
    QPlainTextEdit *Text1 = nullptr; // the opinion
    QFrame *Picture7 = nullptr;      // routing panel
    platform::FlexGrid *MSFlexGrid1 = nullptr;
    QPushButton *Command27 = nullptr; // 关闭
    QPushButton *Command1 = nullptr;  // 同意
    QPushButton *Command6 = nullptr;  // 保存审批意见
    QPushButton *Command4 = nullptr;  // 不同意
    QPushButton *Command7 = nullptr;  // 流转信息
    QPushButton *Command5 = nullptr;  // 退出
    QStatusBar *StatusBar1 = nullptr;

    void 阅处日志列表(const QDate &day);
    // The worklist of `day` read (throws) and shown.
    void fillWorklist(const QDate &day);
    void 流转情况列表(const QString &logId);
    void 单级流转处理(const QString &logId);
    void 多级流转处理(const QString &logId);

    void RenYuanGrid_Click();
    void Command1_Click(); // agree
    void Command4_Click(); // disagree
    void Command6_Click(); // opinion save
    void Command7_Click(); // routing history

    // Clicks the worklist row `row` as a user does.
    void clickRow(int row);
    // The ID of the worklist's current row ("" for none).
    QString selectedId() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void showLog();
    void clearSheet();
    void setDecisionButtons(bool on);
    void decide(bool agree);

    QButtonGroup *m_times = nullptr;
    bool m_firstShow = true;
};

} // namespace worklogs::gui

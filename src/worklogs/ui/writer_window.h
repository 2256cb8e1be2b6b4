// The work-log writer (menu 工作日志): the user's own logs of a period, the
// sheet of one log, saving it, submitting it into review and the routing
// panel of a submitted log.
#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace platform {
class OptionalDateEdit;
}
class QStatusBar;
class QStringListModel;
class QTimeEdit;
class QGroupBox;

namespace platform {
class FlexGrid;
}

namespace worklogs::gui {

inline const QString WriterScreen = QStringLiteral("Frm小区经理日志");

class Frm小区经理日志 : public QWidget {
public:
    explicit Frm小区经理日志(QWidget *parent = nullptr);

    QGroupBox *Frame1 = nullptr;     // 日志列表
    QListView *List1 = nullptr;      // the logs of the period, "YYYY-MM-DD"
    QComboBox *Combo3 = nullptr;     // the period
    QLabel *Label14 = nullptr;       // 工 作 日 志
    QLabel *Label1 = nullptr;        // the shown log's date
    QCheckBox *Check1 = nullptr, *Check2 = nullptr, *Check3 = nullptr, *Check4 = nullptr;
    QLineEdit *Text6 = nullptr;      // weather
    QLineEdit *Text7 = nullptr;      // temperature
    QLineEdit *Text1 = nullptr;      // the checker (the user); tag: job number
    QRadioButton *Option1 = nullptr, *Option2 = nullptr, *Option3 = nullptr;
    QTimeEdit *DTPicker1 = nullptr;  // time of the self-check
    QPlainTextEdit *Text3 = nullptr; // findings
    QPlainTextEdit *Text4 = nullptr; // rectification
    QComboBox *Combo2 = nullptr;     // re-checker
    platform::OptionalDateEdit *DTPicker2 = nullptr; // re-check date, blank for none
    QFrame *Picture1 = nullptr;      // routing panel
    platform::FlexGrid *MSFlexGrid1 = nullptr;
    QPushButton *Command27 = nullptr; // 关闭
    QPushButton *Command3 = nullptr;  // 存盘
    QPushButton *Command5 = nullptr;  // 退出
    QPushButton *Command1 = nullptr;  // 提交 / 流转信息
    QStatusBar *StatusBar1 = nullptr;
    QLabel *m_openedAt = nullptr; // the server's date and time at the loading

    // The log last shown from the list ("" until one is shown).
    QString ShownLogId;
    // The caption of the selected time-of-day option, "" when none.
    QString ChosenTimeOfDay;
    // The job number of the checker (Text1's tag).
    QString Text1Tag;

    void Form_Activate();
    void Combo3_Click();
    void List1_Click();
    void Command3_Click();
    void Command1_Click();
    void 流转信息显示(const QString &logId);

    // The entries of List1, top to bottom.
    QStringList listedDays() const;

    // Chooses a period as a user does.
    void choosePeriod(const QString &period);
    // Clicks the list entry of a day; false when it is not listed.
    bool clickDay(const QDate &day);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void load();
    void clearSheet();
    void selectTimeOfDay(const QString &caption);
    void showRoutingPanel();
    QDate serverToday();

    // The day under the list's current entry; invalid when none.
    QDate currentListDay() const;
    // Makes the entry of `day` ("YYYY-MM-DD") current; false when not listed.
    bool selectListDay(const QString &day);

    QButtonGroup *m_times = nullptr;
    // List1's entries, set in one call per period.
    QStringListModel *m_days = nullptr;
    // The day of the log the sheet shows (shown from the list or saved).
    QDate m_sheetDay;
    // The stored log the sheet shows (0: a blank or new sheet): a save never
    // replaces another stored log without asking.
    qint64 m_sheetLogId = 0;
    bool m_firstShow = true;
};

} // namespace worklogs::gui

// The personal day planner (menu 留言板): greeting, today's summary, a month
// calendar, the memos or out-of-office notes of a chosen day, and the entry
// editor laid over the list's cells.
#pragma once

#include <QDate>
#include <QString>
#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QToolButton;

namespace platform {
class FlexGrid;
}

namespace attendance::gui {

inline const QString PlannerScreen = QStringLiteral("frm留言板");

// The month calendar: seven weekday header cells and 42 day cells, painted
// with their colours and today's and the chosen day's marks; a click on a
// cell reports its index (0–6 headers, 7–48 days).
class PlannerCalendar : public QWidget {
public:
    explicit PlannerCalendar(QWidget *parent = nullptr);

    enum class Mark { None, TodayWeekday, TodayWeekend, TodayChosen };
    struct Cell {
        int day = 0;   // 0: outside the month
        QString tag;   // "YYYY-M-D"
        QColor back;
        Mark mark = Mark::None;
    };
    std::array<Cell, 42> cells;
    std::function<void(int)> onCellClicked;

    // The cell index (0–48) at a point, or -1.
    int cellAt(const QPoint &p) const;
    QRect cellRect(int index) const;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
};

class frm留言板 : public QWidget {
public:
    explicit frm留言板(QWidget *parent = nullptr);

    QLabel *Label6 = nullptr;     // greeting
    QLabel *Label3 = nullptr;     // title date
    QString Label3Tag;            // "YYYY-M-D"
    QLabel *Label4 = nullptr;     // 今天: …
    QToolButton *Image1_0 = nullptr, *Image1_1 = nullptr; // month arrows
    PlannerCalendar *Calendar = nullptr;
    QLabel *Label1_7 = nullptr;   // today's summary
    QToolButton *Picture6 = nullptr; // refresh
    platform::FlexGrid *MSFlexGrid2 = nullptr; // today's memos
    QToolButton *Label5_0 = nullptr, *Label5_1 = nullptr; // tabs 外出留言, 备忘录
    QLabel *Label1_14 = nullptr;  // chosen date
    QString Label1_14Tag;         // the chosen date's text
    platform::FlexGrid *MSFlexGrid1 = nullptr; // the list
    QWidget *Picture4 = nullptr;  // time panel
    std::array<QLineEdit *, 4> Text1{}; // start hour, start minute, end hour, end minute
    std::array<QRadioButton *, 2> Option1{};
    QPlainTextEdit *Text2 = nullptr; // content editor
    QPushButton *Command1 = nullptr; // 保存
    QPushButton *Command2 = nullptr; // 删除
    QPushButton *Command3 = nullptr; // 退出
    QStatusBar *StatusBar1 = nullptr;

    bool OutOfOfficeMode = true;

    void 招呼();
    void 获取今日安排();
    // The same reads, their failure thrown (the window's loading).
    void readTodayPlan();
    void readList(const QString &day, bool outOfOffice);
    void 外出留言刷新(const QString &day);
    void 备忘录刷新(const QString &day);
    void 日历表(const QString &year, const QString &month);
    void 日历初始化();

    void Picture3_Click(int index);
    void Label5_Click(int index);
    void Image1_MouseUp(int index);
    void Label4_Click();
    void MSFlexGrid1_Click();
    void Command1_Click();
    void Command2_Click();
    // The Enter key while the time panel is shown.
    void enterPressed();

    // Clicks the list cell (row, col) as a user does.
    void clickListCell(int row, int col);
    // The day cell that shows `day` of the shown month, or -1.
    int cellOfDay(int day) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillList(const QString &day, bool outOfOffice);
    void text1Changed(int box);
    void writeTimeCell();
    void hideEditors();
    void placeOver(QWidget *editor, int row, int col);
    void updateSaveButton();
    QDateTime serverNow() const;
    // The server's time read once for the opening or a day clicked: every
    // part of that action takes it from here.
    QDateTime m_actionNow;

};

// "YYYY-M-D" or "YYYY-MM-DD" as a date.
QDate DateOfTag(const QString &tag);
// A date as "YYYY-M-D".
QString TagOfDate(const QDate &d);

} // namespace attendance::gui

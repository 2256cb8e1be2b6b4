// The scoring window frm考评数据输入 (caption "考评数据输入"): an MDI child
// opened by the menu item 考评数据输入, maximised on every activation. It
// lists the open sheets the employee's posts score; a click loads a sheet's
// items for the session post into the grade grid MS2 (graded and value-band
// items) and the score grid MS3 (directly scored items), with floating
// editors over the cells; 确定 saves scores and the opinion of the loaded
// sheet.
#pragma once

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QWidget>

class QMdiSubWindow;

namespace platform { class FlexGrid; }

namespace evaluation::rounds::gui {

inline const QString ScoringScreen = QStringLiteral("frm考评数据输入");

class frm考评数据输入 : public QWidget {
public:
    explicit frm考评数据输入(QWidget *parent = nullptr);
    ~frm考评数据输入() override;

    QFrame *Picture2 = nullptr, *Picture3 = nullptr, *Picture1 = nullptr;
    QWidget *Picture4 = nullptr, *Picture5 = nullptr;
    QLabel *Label6 = nullptr, *Label2 = nullptr, *Label1 = nullptr;
    platform::FlexGrid *MS1 = nullptr, *MS2 = nullptr, *MS3 = nullptr;
    QTabBar *TabStrip1 = nullptr;
    QStackedWidget *panels = nullptr;
    QComboBox *com1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QPlainTextEdit *Text2 = nullptr, *Text3 = nullptr, *Text4 = nullptr;
    QPushButton *Command3 = nullptr, *Command2 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

    // The employee's posts (MyPosts) and the scores of com1's entries.
    QStringList MyPosts;
    QList<double> GradeScores;

    QStringList 获取我的岗位信息();
    void 刷新考评对象列表();
    QString 等级列表(qint64 itemId, bool graded);
    void 计算分值(platform::FlexGrid *grid, int row);

    void Form_Activate();
    // The posts of the session's employee and the sheets they score (throws).
    void readSheets();
    // No sheet loaded: the item grids, the caption and the opinion emptied.
    void clearSheet();
    void Label6_Click();
    void MS1_Click();
    void com1_Click();
    void TabStrip1_Click();
    void MS2_Click();
    void MS3_Click();
    void Text1_Enter();
    void Command3_Click();

    // The sheet whose items the grids show (0: none).
    qint64 loadedSheet() const { return m_sheet; }

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The score box Text1: its checks and write (true), or the check's
    // message (false, the box left open). takeOpenScore takes a score typed
    // without Enter before a save (true when none is open).
    bool takeTypedScore();
    bool takeOpenScore();
    void hideEditors();
    void clearItemGrids();
    // Grows a row to the lines of its texts in the window's font; widths of
    // texts measured once are kept (the items of a round repeat from sheet to
    // sheet).
    void fitRowHeight(platform::FlexGrid *grid, int row);
    int lineWidthTwips(const QString &line);
    void shareColumns(platform::FlexGrid *grid);
    void placeOver(QWidget *editor, platform::FlexGrid *grid, bool ownHeight);

    qint64 m_sheet = 0;
    bool m_firstShow = true;
    QFont m_measuredFont;
    int m_lineHeight = 0;
    QHash<QString, int> m_lineWidths;
    QPointer<QMdiSubWindow> m_sub;
};

void RegisterScoringWindow();

} // namespace evaluation::rounds::gui

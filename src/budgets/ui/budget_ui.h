// What the budget windows share: names, the status bar, grid widening and the
// error boxes.
#pragma once

#include <QDateTime>
#include <QString>
#include <exception>
#include <functional>

class QLabel;
class QStatusBar;
class QWidget;

namespace platform {
class FlexGrid;
}

namespace budgets::gui {

inline const QString PlanApprovalScreen = QStringLiteral("frm预算计划审批");
inline const QString PlanQueryScreen = QStringLiteral("frm预算计划查询");
inline const QString AdjustApprovalScreen = QStringLiteral("frm预算调整单审批");
inline const QString AdjustQueryScreen = QStringLiteral("frm预算调整单查询");

inline const QString SystemTitle = QStringLiteral("系统提示");

// The window font of the budget screens.
void applyWindowFont(QWidget *w);

// A status bar with panels "部门", the department, "岗位", the post, [a fixed
// text,] the date and the time (Panel1 …).
QStatusBar *makeStatusBar(QWidget *owner, bool fixedPanel);
// Sets the bar's clock from `server`, the server's time the loading read,
// or reads it (throws when the server does not answer): called from the
// window's loading.
void readStatusClock(QStatusBar *bar, const QDateTime &server = QDateTime());
QLabel *statusPanel(QStatusBar *bar, int n);

// Widens a column (never narrows) to the text's width in the form's font plus
// 90 twips.
void widenColumn(platform::FlexGrid *grid, int col, const QString &text, const QWidget *form);
// The same for every text of the column from row `fromRow` on, measured once
// per column: what widenColumn gives row by row.
void widenColumnToRows(platform::FlexGrid *grid, int col, const QWidget *form, int fromRow = 1);
// The width of a text in twips, in the form's font.
int textWidthTwips(const QWidget *form, const QString &text);

// The error's description alone ("系统提示", information icon).
void showDescription(const std::exception &e);
// "错误号：…\n错误描述：…" titled "提示".
void showNumbered(const std::exception &e);

// Makes a window react to its MDI sub-window activation (or, as a window of
// its own, to being shown) by calling `activate`.
void hookActivation(QWidget *w, std::function<void()> activate);

} // namespace budgets::gui

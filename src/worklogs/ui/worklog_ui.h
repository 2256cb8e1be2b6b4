// Small pieces the work-log windows share.
#pragma once

#include "platform/flexgrid.h"
#include "platform/screens.h"

#include <QList>
#include <QString>
#include <functional>
#include <array>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QMdiSubWindow;
class QWidget;

namespace worklogs::gui {

using platform::OnMdiActivation;

// The sub-window holding `w`, or nullptr.
QMdiSubWindow *SubWindowOf(const QWidget *w);


// The weather boxes of a log sheet: ticking one appends its caption to the
// weather text, unticking removes every occurrence of it.
void ConnectWeatherBoxes(QWidget *owner, const QList<QCheckBox *> &boxes, QLineEdit *weather);
// Shows a stored weather: its text, and each box ticked whose caption the
// text holds (the others unticked).
void ShowWeather(const QList<QCheckBox *> &boxes, QLineEdit *weather, const QString &text);

// Selects the time-of-day option whose caption is `caption`; none when no
// caption matches.
void SelectTimeOfDay(QButtonGroup *options, const QString &caption);

// "number description" of a failure, as the windows report it.
QString ErrorText(const QString &number, const QString &description);
// The program's title (ui::applicationTitle), the title of failure messages.
QString ProgramFileTitle();

// Fills the grid's body in one call, a row per item: its serial (1, 2, …)
// in column 0, then the texts `cells(item)` gives (an array), from column 1 on.
template <class T, class Cells>
void FillNumbered(platform::FlexGrid *grid, const QList<T> &items, Cells cells, int charsPerCell = 8)
{
    grid->setRedraw(false);
    platform::FlexGridRows list(grid->Cols());
    list.reserve(int(items.size()), charsPerCell);
    int serial = 0;
    for (const T &item : items) {
        list.addRow();
        list.setText(0, QString::number(++serial));
        int col = 1;
        for (const QString &text : cells(item))
            list.setText(col++, text);
    }
    grid->Fill(list);
    grid->setRedraw(true);
}

// Sets up the six-column routing grid of a log: 序, 部门, 审批人, 日期
// (centred), 意见, 是否同意.
void SetUpRoutingGrid(platform::FlexGrid *grid);
// Fills it with the log's steps (see worklog_routing.h RoutingSteps).
void FillRoutingGrid(platform::FlexGrid *grid, qint64 logId);

} // namespace worklogs::gui

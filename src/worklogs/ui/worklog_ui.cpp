/*
 * Keeps the widgets of a log sheet in step with stored text: weather against tick boxes, a caption
 * against a group of options, routing steps against grid rows. The windows own the widgets and
 * pass them in; nothing is remembered here between calls.
 */
#include "worklog_ui.h"

#include "common/db.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"
#include "worklogs/worklog_records.h"
#include "worklogs/worklog_routing.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace worklogs::gui {

QMdiSubWindow *SubWindowOf(const QWidget *w)
{
    return w ? qobject_cast<QMdiSubWindow *>(w->parentWidget()) : nullptr;
}

void ConnectWeatherBoxes(QWidget *owner, const QList<QCheckBox *> &boxes, QLineEdit *weather)
{
    // Unlike toggled, clicked is not emitted by setChecked, so ShowWeather can tick the boxes
    // without the text being edited in turn.
    for (QCheckBox *c : boxes)
        QObject::connect(c, &QCheckBox::clicked, owner, [c, weather](bool on) {
            weather->setText(ToggleWeather(weather->text(), c->text(), on));
        });
}

void ShowWeather(const QList<QCheckBox *> &boxes, QLineEdit *weather, const QString &text)
{
    weather->setText(text);
    for (QCheckBox *c : boxes)
        c->setChecked(text.contains(c->text()));
}

void SelectTimeOfDay(QButtonGroup *options, const QString &caption)
{
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while the options are set; otherwise the old one would stay on when no caption matches.
    options->setExclusive(false);
    for (QAbstractButton *o : options->buttons())
        o->setChecked(o->text() == caption);
    options->setExclusive(true);
}

QString ErrorText(const QString &number, const QString &description)
{
    return db::ErrorBoxText(description, number + QLatin1Char(' ') + description);
}

QString ProgramFileTitle() { return ui::applicationTitle(); }

void SetUpRoutingGrid(platform::FlexGrid *grid)
{
    grid->setCols(6);
    grid->setRows(1);
    grid->setFixedRows(1);
    grid->setFixedCols(1);
    grid->setFormatString(QStringLiteral("<序|<部门") + QString(39, QLatin1Char(' ')) + QStringLiteral("|<审批人  |^日期")
                          + QString(8, QLatin1Char(' ')) + QStringLiteral("|<意见") + QString(38, QLatin1Char(' '))
                          + QStringLiteral("|<是否同意"));
}

void FillRoutingGrid(platform::FlexGrid *grid, qint64 logId)
{
    // The five texts go to columns 1 to 5, beside the serial in column 0, which fills the six
    // columns of SetUpRoutingGrid.
    FillNumbered(grid, RoutingSteps(db::main(), logId), [](const RouteStepRow &s) {
        return std::array<QString, 5>{s.deptPost, s.approver, s.date, s.opinion, s.agreed};
    }, 12);
}

} // namespace worklogs::gui

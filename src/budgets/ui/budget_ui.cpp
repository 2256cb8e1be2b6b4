/*
 * Gives the budget windows a common font, status bar, column widening and error boxes.
 * makeStatusBar names its labels Panel1, Panel2 and so on and stores its clock as a property of
 * the bar; statusPanel and readStatusClock find them again that way, so they need a bar made here.
 * The widening helpers work in twips and compare with the present width first, so a column grows
 * or stays. Both error boxes get their text from describe, which tells database errors from other
 * exceptions.
 */
#include "budget_ui.h"

#include "common/db.h"
#include "common/serverclock.h"
#include "platform/elidedlabel.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QEvent>
#include <algorithm>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>

namespace budgets::gui {

namespace {
// The property that holds a status bar's clock.
const char *const kStatusClock = "tavrinStatusClock";
} // namespace

void applyWindowFont(QWidget *w)
{
    QFont f = w->font();
    f.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPointSize(9);
    w->setFont(f);
}

QStatusBar *makeStatusBar(QWidget *owner, bool fixedPanel)
{
    auto *bar = new QStatusBar(owner);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    QStringList texts{QStringLiteral("部门"), QString(), QStringLiteral("岗位"), QString()};
    // The fixed text pushes the date and time from panels 5 and 6 to 6 and 7, so their numbers are
    // taken from the count of texts.
    if (fixedPanel)
        texts << QStringLiteral("预算管理");
    texts << QString() << QString();
    for (int i = 0; i < texts.size(); ++i) {
        auto *p = new QLabel(texts[i], bar);
        p->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        p->setContentsMargins(4, 0, 4, 0);
        bar->addWidget(p, i == 3 ? 1 : 0);
        // The user's department and post (set by the window) as long as
        // they are: cut with an ellipsis, the whole on hover.
        if (i == 1 || i == 3)
            platform::ElideWhereCut(p);
    }
    // The server's date and time, blank until the window's loading reads
    // them (readStatusClock).
    const int datePanel = int(texts.size()) - 1;
    // With seven texts datePanel is 6, so the clock gets Panel6 and Panel7; the labels must
    // already exist, as statusPanel looks them up by name.
    auto *clock = new common::ServerClock(statusPanel(bar, datePanel), statusPanel(bar, datePanel + 1), QStringLiteral("HH:mm"),
                                          30000, bar);
    // Stored as a plain QObject pointer, the type readStatusClock takes out before casting back.
    bar->setProperty(kStatusClock, QVariant::fromValue(static_cast<QObject *>(clock)));
    return bar;
}

void readStatusClock(QStatusBar *bar, const QDateTime &server)
{
    auto *clock = static_cast<common::ServerClock *>(bar->property(kStatusClock).value<QObject *>());
    // The database is asked only when the caller passed no valid time.
    clock->set(server.isValid() ? server : common::ServerDateTime(db::main()));
}

// Counts from 1; a number without a panel gives null.
QLabel *statusPanel(QStatusBar *bar, int n) { return bar->findChild<QLabel *>(QStringLiteral("Panel%1").arg(n)); }

int textWidthTwips(const QWidget *form, const QString &text)
{
    // A text of several lines is as wide as its widest line; an empty text gives 0.
    int widest = 0;
    const QFontMetrics fm(form->font());
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, fm.horizontalAdvance(line));
    return platform::PixelsToTwipsX(widest);
}

void widenColumn(platform::FlexGrid *grid, int col, const QString &text, const QWidget *form)
{
    // The result is at least 90, so a column hidden with width 0 comes back into view when widened
    // here.
    const int w = textWidthTwips(form, text) + std::max(90, grid->cellPaddingTwips());
    if (w > grid->ColWidth(col))
        grid->setColWidth(col, w);
}

void widenColumnToRows(platform::FlexGrid *grid, int col, const QWidget *form, int fromRow)
{
    // With no row from fromRow on, the column keeps its width, and a hidden one stays hidden.
    if (fromRow >= grid->Rows())
        return;
    const int w = grid->fittedTextWidth(col, form->font(), fromRow);
    if (w > grid->ColWidth(col))
        grid->setColWidth(col, w);
}

namespace {

struct Described {
    QString number;
    QString description;
};

Described describe(const std::exception &e)
{
    // Anything but a database error has no number of its own and is given -1.
    if (auto *dbe = dynamic_cast<const db::Error *>(&e))
        return {dbe->number(), dbe->description()};
    return {QStringLiteral("-1"), QString::fromUtf8(e.what())};
}

} // namespace

void showDescription(const std::exception &e)
{
    ui::MsgBox(describe(e).description, ui::vbInformation, SystemTitle);
}

void showNumbered(const std::exception &e)
{
    const Described d = describe(e);
    ui::MsgBox(db::ErrorBoxText(d.description,
                                QStringLiteral("错误号：") + d.number + QLatin1Char('\n') + QStringLiteral("错误描述：") + d.description),
               ui::vbInformation, QStringLiteral("提示"));
}

void hookActivation(QWidget *w, std::function<void()> activate) { platform::OnMdiActivation(w, std::move(activate)); }

} // namespace budgets::gui

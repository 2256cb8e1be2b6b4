/*
 * Gives the result windows a common activation path, message boxes, text measuring in twips, combo
 * refilling and an exception barrier. ResultWindow hooks itself to MDI activation at its first
 * show and runs onActivate from there and from later activations. The two Grow functions measure
 * in the form's font and never narrow, so a column filled cell by cell ends at its widest text.
 */
#include "results_ui.h"

#include "common/db.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <exception>

namespace evaluation::results::gui {

void ResultWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    auto activate = [this] {
        if (m_maximise && m_sub && !m_sub->isMaximized())
            m_sub->showMaximized();
        // A window whose loading failed reads nothing more at its first show.
        if (!ui::LoadFailed(this))
            onActivate();
    };
    // Without an MDI parent m_sub stays null: activate then skips the maximising but still runs
    // onActivate.
    if (sub && area)
        m_sub = sub;
    // ByCaller leaves the first run to the call below, which needs m_sub already set.
    platform::OnMdiActivation(this, activate, platform::FirstActivation::ByCaller);
    activate();
}

void ErrorBox(const QString &text) { ui::MsgBox(text, ui::vbInformation); }

void PlainBox(const QString &text) { ui::MsgBox(text, ui::vbOKOnly); }

bool AskYesNo(const QString &text) { return ui::MsgBox(text, ui::vbYesNo) == ui::vbYes; }

int GrowColumn(platform::FlexGrid *grid, int row, int col, const QWidget *form)
{
    // The grid keeps a margin on both sides of a cell's text and draws a
    // line at its right: 120 twips, so a text the width fits is not wrapped.
    const int w = TextWidth(form, grid->TextMatrix(row, col)) + 120;
    if (w > grid->ColWidth(col))
        grid->setColWidth(col, w);
    return grid->ColWidth(col);
}

int GrowColumnToTexts(platform::FlexGrid *grid, int col, int fromRow, const QWidget *form)
{
    const int w = grid->widestText(col, form->font(), fromRow) + 120;
    if (w > grid->ColWidth(col))
        grid->setColWidth(col, w);
    return grid->ColWidth(col);
}

int LinesHeight(const QWidget *form, int lines, const QString &sample)
{
    return lines * platform::PixelsToTwipsY(QFontMetrics(form->font()).boundingRect(sample).height());
}

int TextWidth(const QWidget *form, const QString &text)
{
    return platform::PixelsToTwipsX(QFontMetrics(form->font()).horizontalAdvance(text));
}

void FillSchemeCombo(QComboBox *box, const QList<SchemeEntry> &schemes)
{
    box->clear();
    for (const SchemeEntry &s : schemes)
        box->addItem(s.text(), s.id);
    // Qt selects the first entry added to an empty box by itself, so the choice is cleared after
    // the filling, not before.
    box->setCurrentIndex(-1);
}

void FillRoundCombo(QComboBox *box, const QList<RoundKey> &rounds)
{
    box->clear();
    for (const RoundKey &r : rounds)
        box->addItem(r.entryText());
    box->setCurrentIndex(-1);
}

// Changes fn made before it threw stay in place. Exceptions not derived from std::exception pass
// through.
bool Guarded(const std::function<void()> &fn)
{
    try {
        fn();
        return true;
    } catch (const db::Error &e) {
        ErrorBox(e.description());
    } catch (const std::exception &e) {
        ErrorBox(QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace evaluation::results::gui

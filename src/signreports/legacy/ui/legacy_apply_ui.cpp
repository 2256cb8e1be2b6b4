/*
 * Runs the apply routines on behalf of the user interface. Most entry points hand their routine to
 * RunRoutine, which adds the report number and the session's employee number; Run then handles the
 * hourglass, database errors and refusals. The move-out first asks a question and calls Run
 * itself, because its routine also needs the household found with the question. The result is true
 * only when the report was applied.
 */
#include "legacy_apply_ui.h"

#include "legacy_widgets.h"

#include "common/db.h"
#include "common/session.h"
#include "platform/ui.h"
#include "signreports/legacy/legacy_apply.h"

#include <QApplication>
#include <QCoreApplication>
#include <functional>

namespace signreports::legacy::gui {

namespace {

void Tell(const QString &text)
{
    ui::MsgBox(text, ui::vbInformation, QCoreApplication::applicationName());
}

// Override cursors stack up in Qt, so each path restores exactly once. It does so before a message
// box opens, or the box would show under the hourglass.
bool Run(const std::function<ApplyOutcome(const db::Db &)> &apply)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ApplyOutcome out;
    try {
        out = apply(db::main());
    } catch (const db::Error &e) {
        QApplication::restoreOverrideCursor();
        ErrorBox(e, true);
        return false;
    }
    QApplication::restoreOverrideCursor();
    if (!out.applied)
        Tell(out.refusal);
    return out.applied;
}

using Routine = ApplyOutcome (*)(const db::Db &, const QString &, const QString &);

// Routine fixes the signature (database, number, employee number), so a routine with other
// parameters has to call Run with its own lambda, as the move-out does.
bool RunRoutine(Routine routine, const QString &number)
{
    return Run([&](const db::Db &d) { return routine(d, number, SessionEmployeeNo); });
}

} // namespace

bool ApplyPropertyChangeReport(const QString &number) { return RunRoutine(ApplyPropertyChange, number); }
bool ApplyNatureChangeReport(const QString &number) { return RunRoutine(ApplyNatureChange, number); }
bool ApplyOneTimeReductionReport(const QString &number) { return RunRoutine(ApplyOneTimeReduction, number); }
bool ApplyLongTermReductionReport(const QString &number) { return RunRoutine(ApplyLongTermReduction, number); }
bool ApplyStandardAdjustmentReport(const QString &number) { return RunRoutine(ApplyStandardAdjustment, number); }
bool ApplyNewHouseholdReport(const QString &number) { return RunRoutine(ApplyNewHousehold, number); }
bool ApplyRenameReport(const QString &number) { return RunRoutine(ApplyRename, number); }

bool ApplyMoveOutReport(const QString &number)
{
    MoveOutQuestion q;
    try {
        q = AskMoveOut(db::main(), number);
    } catch (const db::Error &e) {
        ErrorBox(e, true);
        return false;
    }
    // The question and household are used only when there is no refusal.
    if (!q.refusal.isEmpty()) {
        Tell(q.refusal);
        return false;
    }
    // Yes, the default, would settle the account first: nothing is applied.
    if (ui::MsgBox(q.question, ui::vbYesNo | ui::vbExclamation) != ui::vbNo)
        return false;
    return Run([&](const db::Db &d) { return ApplyMoveOut(d, number, q.household, SessionEmployeeNo); });
}

} // namespace signreports::legacy::gui

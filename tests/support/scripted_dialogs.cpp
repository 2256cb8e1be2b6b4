/*
 * Stands in for the user at the program's dialogs: an instance registers itself as the dialog
 * handler, notes what it is asked to show, and replies from lists the test fills beforehand.
 * Replies are used up in call order, so a test queues them before triggering the code that asks.
 * Open, save and folder dialogs draw on one shared list of names.
 */
#include "scripted_dialogs.h"

ScriptedDialogs::ScriptedDialogs() { ui::setDialogs(this); }
// Leaves no handler rather than the previous one, so instances must not be nested.
ScriptedDialogs::~ScriptedDialogs() { ui::setDialogs(nullptr); }

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const ui::Message &m : messages)
        out << m.text;
    return out;
}

// Empties the records only: unused replies, result flags and onExec stay in force for the next
// step.
void ScriptedDialogs::clear()
{
    messages.clear();
    shellOpened.clear();
    programsStarted.clear();
    saveDialogs.clear();
    inputPrompts.clear();
}

int ScriptedDialogs::message(const ui::Message &m)
{
    messages << m;
    if (!answers.isEmpty())
        return answers.takeFirst();
    // The default is a position in the button row: vbYesNo with vbDefaultButton2 gives 1, hence
    // vbNo. A position past the row's end falls back to its first button.
    int def = (m.flags & ui::vbDefaultButton3) ? 2 : (m.flags & ui::vbDefaultButton2) ? 1 : 0;
    static const QList<QList<int>> buttons = {
        {ui::vbOK}, {ui::vbOK, ui::vbCancel}, {ui::vbAbort, ui::vbRetry, ui::vbIgnore},
        {ui::vbYes, ui::vbNo, ui::vbCancel}, {ui::vbYes, ui::vbNo}, {ui::vbRetry, ui::vbCancel}};
    const QList<int> &b = buttons.value(m.buttons(), buttons[0]);
    return b.value(def, b[0]);
}

std::optional<QString> ScriptedDialogs::input(const QString &prompt, const QString &, const QString &)
{
    // A queued nullopt cancels this one prompt and leaves later replies in place.
    inputPrompts << prompt;
    return inputs.isEmpty() ? std::nullopt : inputs.takeFirst();
}

int ScriptedDialogs::exec(QDialog *dialog)
{
    if (onExec)
        return onExec(dialog);
    return QDialog::Rejected;
}

QString ScriptedDialogs::openFile(const QString &, const QString &, const QString &)
{
    return files.isEmpty() ? QString() : files.takeFirst();
}

QStringList ScriptedDialogs::openFiles(const QString &, const QString &, const QString &)
{
    return fileLists.isEmpty() ? QStringList() : fileLists.takeFirst();
}

QString ScriptedDialogs::saveFile(const QString &caption, const QString &dir, const QString &)
{
    // Noted even when cancelled, so a dialog that comes back after a refused overwrite counts
    // twice.
    saveDialogs << QStringList{caption, dir};
    return files.isEmpty() ? QString() : files.takeFirst();
}

QString ScriptedDialogs::chooseFolder(const QString &, const QString &)
{
    return files.isEmpty() ? QString() : files.takeFirst();
}

std::optional<QFont> ScriptedDialogs::chooseFont(const QFont &)
{
    return fonts.isEmpty() ? std::nullopt : fonts.takeFirst();
}

std::optional<QColor> ScriptedDialogs::chooseColor(const QColor &)
{
    return colors.isEmpty() ? std::nullopt : colors.takeFirst();
}

bool ScriptedDialogs::choosePrinter(QPrinter *) { return printerAccepted; }

bool ScriptedDialogs::shellOpen(const QString &pathOrUrl)
{
    shellOpened << pathOrUrl;
    return shellOpenResult;
}

bool ScriptedDialogs::startProgram(const QString &program, const QStringList &args)
{
    programsStarted << (QStringList{program} + args);
    return startProgramResult;
}

// Program-wide pieces of the shell: the command line, the version, ending
// the program and the numbers and descriptions shown in error boxes.
#pragma once

#include "platform/ui.h"

#include <QIcon>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace app {

// The version of the program as built.
int VersionMajor();
int VersionMinor();
int VersionRevision();

// The program's executable name without its extension (the title of some
// error boxes).
QString ExecutableName();

// The program's whole command line as the login window reads it: the
// arguments after the program's own options, joined with one blank each.
QString ProgramCommandLine();
void setProgramCommandLine(const QString &commandLine);
QString JoinArguments(const QStringList &arguments);

// The web engine will not start its sandbox for the superuser and ends the
// program at the first page instead: run as root (effective user 0), the
// program turns the sandbox off itself, before the engine starts. Any other
// user keeps it.
void TurnOffWebSandboxForRoot(unsigned effectiveUser);

// The program's icon (images/icon.png), from its pixels compiled into the
// program: no image file is read, so the login window shows without Qt's
// image readers, which first look through every image-format plugin.
QIcon ProgramIcon();

// What `tavrin --help` prints: the program's options, one a line.
QString UsageText();

// The command line's answers, written to the standard error as
// "tavrin: " + text.
void SayError(const QString &text);
// True for the program's options that take the argument after them.
bool TakesValue(const QString &option);
QString UnknownOptionText(const QString &option);
QString MissingValueText(const QString &option);
// The set-up options (--create-demo FILE, --create-schema,
// --create-server-demo) stand alone on the command line. `words` are the
// arguments after the program's name: `option` is the set-up option among
// the program's own options (empty when there is none), `file` the value of
// --create-demo, and `refusal` the words for a command line that also holds
// something else (naming the first surplus word) or lacks the file.
struct SetUpCommand {
    QString option;
    QString file;
    QString refusal;
};
SetUpCommand FindSetUpCommand(const QStringList &words);
// "多余的参数“word”：…": `word` came with the set-up option `option`.
QString SurplusArgumentText(const QString &option, const QString &word);
// The refusal of a file the program was asked to write (--create-demo,
// --screenshot, before "--"): a name that is not UTF-8 text (the file would
// be made under another name) or a folder that does not exist; empty when
// the names can be used.
QString FileArgumentRefusal(int argc, const char *const *argv);
// The picture could not be saved under `file`.
QString ScreenshotNotWrittenText(const QString &file);

// Ends the program at once with the exit status `status` (0: the user ended
// it; 1: it could not start, such as a failed connection). The default
// leaves the event loops (the main one and any modal one) and main() returns
// the status; tests install their own to stay alive. Callers return straight
// after it.
void EndProgram(int status = 0);
// Installs how the program ends; an empty function restores the default.
void setEndProgram(std::function<void()> end);
// The status of the latest EndProgram call.
int EndProgramStatus();

// A failure of the program's own, numbered like the runtime errors of the
// old client (6 overflow, 94 invalid use of Null).
class ProgramError : public std::runtime_error {
public:
    ProgramError(int number, const QString &description);
    int number() const { return m_number; }
    QString description() const { return m_description; }

    static ProgramError overflow();
    static ProgramError invalidNull();

private:
    int m_number;
    QString m_description;
};

// The number and description of a failure, for the error boxes.
struct ErrorInfo {
    QString number;
    QString description;
};
ErrorInfo DescribeError(const std::exception &e);

// "错误号：" number, a line break, "错误描述：" description.
QString ErrorNumberAndDescription(const ErrorInfo &info);
// The information box "提示" with the number and description of `e`.
void ShowErrorBox(const std::exception &e);

// The "微软雅黑" face the windows are designed in, followed by the faces that
// stand in for it where it is not installed.
QStringList YaHeiFamilies();

// The dialog seam of a run without windows (command-line tools,
// benchmarks): installs itself while it lives; messages are kept and written
// to the standard error, every question is cancelled.
class ConsoleDialogs : public ui::Dialogs {
public:
    ConsoleDialogs();
    ~ConsoleDialogs() override;
    QStringList messages;

    int message(const ui::Message &m) override;
    std::optional<QString> input(const QString &, const QString &, const QString &) override { return std::nullopt; }
    int exec(QDialog *) override { return 0; }
    QString openFile(const QString &, const QString &, const QString &) override { return QString(); }
    QStringList openFiles(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return QString(); }
    QString chooseFolder(const QString &, const QString &) override { return QString(); }
    std::optional<QFont> chooseFont(const QFont &) override { return std::nullopt; }
    std::optional<QColor> chooseColor(const QColor &) override { return std::nullopt; }
    bool choosePrinter(QPrinter *) override { return false; }
    bool shellOpen(const QString &) override { return false; }
    bool startProgram(const QString &, const QStringList &) override { return false; }
};

} // namespace app

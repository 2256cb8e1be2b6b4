// Program-wide pieces of the shell: the command line, the version, ending
// the program and the numbers and descriptions shown in error boxes.
#pragma once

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

// Ends the program at once. The default leaves the event loops (the main
// one and any modal one); tests install their own to stay alive. Callers
// return straight after it.
void EndProgram();
// Installs how the program ends; an empty function restores the default.
void setEndProgram(std::function<void()> end);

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

} // namespace app

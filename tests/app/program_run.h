// Runs the built program as its own process, as a user's shell starts it:
// in a home folder of the test's (its settings file there), without a
// display unless the caller gives it a platform.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

struct ProgramResult {
    int exitCode = -1; // -1: crashed or did not end in time
    QString errors;
    QString output;
};

// The user's environment with `home` as HOME and no display or configuration
// folders of the test's own; `extra` adds NAME=VALUE entries.
inline QProcessEnvironment ProgramEnvironment(const QString &home, const QStringList &extra = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TAVRIN_DATA_DIR"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home);
    for (const QString &entry : extra) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    return env;
}

// The settings file of `home`: a copy of `settingsFile`, or none when empty.
inline void CopySettings(const QString &home, const QString &settingsFile)
{
    QDir(home).mkpath(QStringLiteral(".config"));
    if (!settingsFile.isEmpty())
        QFile::copy(settingsFile, QDir(home).filePath(QStringLiteral(".config/Morvessa2011.ini")));
}

// Waits for a started program and reads what it said.
inline ProgramResult FinishProgram(QProcess &p, int timeoutMs)
{
    ProgramResult r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.errors = QString::fromUtf8(p.readAllStandardError());
    r.output = QString::fromUtf8(p.readAllStandardOutput());
    return r;
}

inline ProgramResult RunProgram(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                                int timeoutMs = 180000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    return FinishProgram(p, timeoutMs);
}

} // namespace testsupport

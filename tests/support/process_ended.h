// Whether a process of the test's has ended, as the system shows it.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace testsupport {

// Whether the process `pid` has ended (gone, or ended and not yet reaped by
// whoever inherited it).
inline bool ProcessEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

} // namespace testsupport

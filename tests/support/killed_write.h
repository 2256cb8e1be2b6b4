// A write killed on its way, as a power cut or a killed program leaves it:
// `write` runs in a child process (a fork of the test, with its windows and
// its connection), which is killed (SIGKILL) as soon as it has begun writing
// into `folder`: a file there changed (truncated, grown, replaced) or a new
// one there holds bytes. The test then reads what the folder holds.
//
//   const bool killed = testsupport::KillWhileWriting(folder, [&] { w->Command1->click(); });
#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QString>
#include <functional>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace killedwrite {
struct Seen {
    off_t size = 0;
    ino_t inode = 0;
    qint64 modifiedNs = 0;
    bool operator==(const Seen &) const = default;
};

inline QHash<QByteArray, Seen> filesIn(const QString &folder)
{
    QHash<QByteArray, Seen> seen;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat st = {};
        if (::stat(path.constData(), &st) == 0)
            seen.insert(path, {st.st_size, st.st_ino, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec});
    }
    return seen;
}

inline bool writeBegun(const QString &folder, const QHash<QByteArray, Seen> &before)
{
    const QHash<QByteArray, Seen> now = filesIn(folder);
    for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
        const auto earlier = before.constFind(it.key());
        if (earlier == before.constEnd() ? it->size > 0 : !(*earlier == *it))
            return true;
    }
    return false;
}
} // namespace killedwrite

// True when the child was killed mid-write; false when it ended on its own
// before any write was seen (or within `timeoutMs`, then killed all the same).
inline bool KillWhileWriting(const QString &folder, const std::function<void()> &write, int timeoutMs = 60000)
{
    const auto before = killedwrite::filesIn(folder);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        write();
        ::_exit(0); // no destructors, no exit handlers of the test's
    }
    if (child < 0)
        return false;
    QElapsedTimer clock;
    clock.start();
    bool killed = false;
    int status = 0;
    for (;;) {
        if (killedwrite::writeBegun(folder, before)) {
            killed = ::kill(child, SIGKILL) == 0;
            break;
        }
        if (::waitpid(child, &status, WNOHANG) == child)
            return false;
        if (clock.hasExpired(timeoutMs)) {
            ::kill(child, SIGKILL);
            break;
        }
    }
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace testsupport

#include "replacedfile.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// ".tavrin-" + six letters or digits + ".part".
const QByteArray kPrefix = QByteArrayLiteral(".tavrin-");
const QByteArray kSuffix = QByteArrayLiteral(".part");
constexpr int kRandomLength = 6;

bool isTemporaryName(const QByteArray &name)
{
    if (name.size() != kPrefix.size() + kRandomLength + kSuffix.size() || !name.startsWith(kPrefix) || !name.endsWith(kSuffix))
        return false;
    for (qsizetype i = kPrefix.size(); i < kPrefix.size() + kRandomLength; ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

QByteArray randomName()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = kPrefix;
    for (int i = 0; i < kRandomLength; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name + kSuffix;
}

// The temporary files this process is writing now. The sweep passes them
// over without touching their locks: where locks are emulated by POSIX record
// locks (NFS), a second descriptor of the same process would neither see the
// lock nor leave it in place when closed.
QMutex g_ownMutex;
QSet<QByteArray> g_own;

bool isOwn(const QByteArray &path)
{
    const QMutexLocker lock(&g_ownMutex);
    return g_own.contains(path);
}

void setOwn(const QByteArray &path, bool own)
{
    const QMutexLocker lock(&g_ownMutex);
    if (own)
        g_own.insert(path);
    else
        g_own.remove(path);
}

// A new temporary file in the folder, made with 0666 so that the umask (and
// the folder's default permissions) apply as to any new file.
int createTemporary(const QByteArray &folder, QByteArray *path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = folder + '/' + randomName();
        const int fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            *path = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// Removes the temporary files that killed writes left in the folder: a file
// of the writer's name whose lock nobody holds and that has not changed for
// kLeftoverSeconds. Failures are passed over: the next write tries again.
void removeLeftovers(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const time_t now = ::time(nullptr);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!isTemporaryName(name))
            continue;
        const QByteArray path = folder + '/' + name;
        if (isOwn(path))
            continue;
        // Read and write where allowed: an emulated lock (NFS) wants it.
        int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat held = {};
        struct stat named = {};
        // Still the same file under that name once the lock is ours.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)
            && now - held.st_mtime >= kLeftoverSeconds && ::lstat(path.constData(), &named) == 0
            && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(path.constData());
        ::close(fd);
    }
    ::closedir(dir);
}

QByteArray folderOf(const QString &path) { return QFile::encodeName(QFileInfo(path).path()); }

} // namespace

ReplacedFile::ReplacedFile(const QString &path, Sync sync) : m_path(path), m_sync(sync)
{
    // A name from the database may be longer than any disk holds.
    if (QFile::encodeName(QFileInfo(path).fileName()).size() > kMaxFileNameBytes) {
        m_nameTooLong = true;
        return;
    }
    m_fd = createTemporary(folderOf(path), &m_temp);
    if (m_fd < 0)
        return;
    setOwn(m_temp, true);
    // Held until the file has its name: no other write takes it for a leftover.
    while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    // A replaced file keeps its permissions.
    struct stat earlier = {};
    if (::stat(QFile::encodeName(path).constData(), &earlier) == 0 && S_ISREG(earlier.st_mode))
        ::fchmod(m_fd, earlier.st_mode & 07777);
}

ReplacedFile::~ReplacedFile() { discard(); }

void ReplacedFile::discard()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    ::unlink(m_temp.constData());
    setOwn(m_temp, false);
}

bool ReplacedFile::write(const QByteArray &bytes)
{
    if (m_fd < 0)
        return false;
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            discard();
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

bool ReplacedFile::commit()
{
    if (m_fd < 0)
        return false;
    // 1. The bytes on the disk before they replace the earlier copy.
    if (m_sync == Sync::ToDisk && ::fsync(m_fd) != 0) {
        discard();
        return false;
    }
    // 2. POSIX rename replaces the earlier file in one step (the lock is
    // still held, so no other write removes the file meanwhile).
    if (::rename(m_temp.constData(), QFile::encodeName(m_path).constData()) != 0) {
        discard();
        return false;
    }
    ::close(m_fd);
    m_fd = -1;
    setOwn(m_temp, false);
    const QByteArray folder = folderOf(m_path);
    // 3. The folder on the disk, so that the new name survives a power loss.
    if (m_sync == Sync::ToDisk) {
        const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    removeLeftovers(folder);
    return true;
}

bool TakeNewFilePermissions(const QString &path)
{
    // A file made as this writer makes its own shows what a new one gets.
    QByteArray probe;
    const int fd = createTemporary(folderOf(path), &probe);
    if (fd < 0)
        return false;
    struct stat made = {};
    const bool seen = ::fstat(fd, &made) == 0;
    ::close(fd);
    ::unlink(probe.constData());
    return seen && ::chmod(QFile::encodeName(path).constData(), made.st_mode & 07777) == 0;
}

} // namespace platform

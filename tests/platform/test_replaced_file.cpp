// The one writer of the files the program keeps: a file is replaced whole,
// new files take the permissions the umask gives, and a temporary file a
// killed write left behind goes with the next write into its folder, while
// one that is being written stays.
#include "platform/replacedfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::ReplacedFile;

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    ReplacedFile file(path);
    return file.write(bytes) && file.commit();
}

// A file last changed `age` seconds ago.
void makeFile(const QString &path, int age)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("half a file");
    ASSERT_TRUE(f.flush());
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
}

mode_t modeOf(const QString &path)
{
    struct stat st = {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mode & 07777;
}

QStringList hiddenFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(ReplacedFile, ALeftTemporaryGoesWithTheNextWriteIntoItsFolderAndOneBeingWrittenStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char *name;
        int age;      // seconds since it last changed
        bool held;    // a writer holds its lock
        bool removed; // by the next write into the folder
    } cases[] = {
        {".tavrin-a1B2c3.part", 120, false, true},   // left by a killed write
        {".tavrin-Fresh1.part", 0, false, false},    // written now where its lock is not seen
        {".tavrin-Held01.part", 120, true, false},   // a writer that stalls holds it
        {".tavrin-abc.part", 120, false, false},     // not the writer's name
        {"notes.tavrin-a1B2c3.part", 120, false, false},
        {"report.part", 120, false, false},
    };
    QList<int> locks;
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        makeFile(path, c.age);
        if (c.held) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            locks << fd;
        }
    }
    // A write of this program under way in the same folder.
    ReplacedFile underWay(dir.filePath(QStringLiteral("b.txt")));
    ASSERT_FALSE(underWay.failed());
    ASSERT_TRUE(underWay.write("first half, "));
    const QStringList before = hiddenFiles(dir.path());
    ASSERT_EQ(before.size(), int(std::size(cases)) + 1);

    ASSERT_TRUE(writeWhole(dir.filePath(QStringLiteral("a.txt")), "a"));
    for (const auto &c : cases)
        EXPECT_EQ(QFileInfo::exists(dir.filePath(QString::fromLatin1(c.name))), !c.removed) << c.name;
    // The write under way goes on to its end.
    ASSERT_TRUE(underWay.write("second half"));
    ASSERT_TRUE(underWay.commit());
    EXPECT_EQ(read(dir.filePath(QStringLiteral("b.txt"))), QByteArray("first half, second half"));

    // Once its writer is gone, the stalled one is a leftover too.
    for (int fd : locks)
        ::close(fd);
    ASSERT_TRUE(writeWhole(dir.filePath(QStringLiteral("a.txt")), "a again"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral(".tavrin-Held01.part"))));
    EXPECT_EQ(hiddenFiles(dir.path()),
              (QStringList{QStringLiteral(".tavrin-Fresh1.part"), QStringLiteral(".tavrin-abc.part"), QStringLiteral("a.txt"),
                           QStringLiteral("b.txt"), QStringLiteral("notes.tavrin-a1B2c3.part"), QStringLiteral("report.part")}));
}

TEST(ReplacedFile, NewFilesTakeTheUmaskAndAReplacedFileKeepsItsPermissions)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const mode_t saved = ::umask(022);
    for (const mode_t mask : {mode_t(022), mode_t(002), mode_t(027), mode_t(077)}) {
        ::umask(mask);
        const QString path = dir.filePath(QStringLiteral("new-%1.txt").arg(mask, 3, 8, QLatin1Char('0')));
        ASSERT_TRUE(writeWhole(path, "new"));
        EXPECT_EQ(modeOf(path), mode_t(0666 & ~mask)) << "umask " << std::oct << mask;
        // A file another writer made for its owner alone takes the same.
        const QString theirs = dir.filePath(QStringLiteral("theirs-%1.pdf").arg(mask, 3, 8, QLatin1Char('0')));
        const int fd = ::open(QFile::encodeName(theirs).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
        ASSERT_TRUE(platform::TakeNewFilePermissions(theirs));
        EXPECT_EQ(modeOf(theirs), mode_t(0666 & ~mask)) << "umask " << std::oct << mask;
    }
    ::umask(022);
    // A replaced file keeps the permissions it had, with the new bytes.
    const QString kept = dir.filePath(QStringLiteral("kept.txt"));
    ASSERT_TRUE(writeWhole(kept, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
    ASSERT_TRUE(writeWhole(kept, "replaced"));
    EXPECT_EQ(modeOf(kept), mode_t(0640));
    EXPECT_EQ(read(kept), QByteArray("replaced"));
    ::umask(saved);
}

TEST(ReplacedFile, AWriteNotCommittedLeavesTheEarlierFileAndNothingBesideIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(writeWhole(path, "earlier"));
    {
        ReplacedFile file(path);
        ASSERT_TRUE(file.write("never committed"));
    }
    EXPECT_EQ(read(path), QByteArray("earlier"));
    EXPECT_EQ(hiddenFiles(dir.path()), QStringList{QStringLiteral("a.txt")});
    // A name the disk cannot hold, a folder that is not there.
    ReplacedFile tooLong(dir.filePath(QString(256, QLatin1Char('x'))));
    EXPECT_TRUE(tooLong.failed());
    EXPECT_TRUE(tooLong.nameTooLong());
    EXPECT_FALSE(tooLong.write("x"));
    EXPECT_FALSE(tooLong.commit());
    ReplacedFile nowhere(dir.filePath(QStringLiteral("gone/a.txt")));
    EXPECT_TRUE(nowhere.failed());
    EXPECT_FALSE(nowhere.nameTooLong());
    EXPECT_EQ(hiddenFiles(dir.path()), QStringList{QStringLiteral("a.txt")});
}

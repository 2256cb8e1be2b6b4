/*
 * Checks where the program's folders and files land on disk and that names leading out of them are
 * refused with an empty string. The place is steered through the environment: DataDir points
 * TAVRIN_DATA_DIR into a temporary folder for one test, while the default is tested with that
 * variable unset and XDG_DATA_HOME moved. The tests change the environment of their process, so
 * they put the variables back, and the folder has to be looked up anew on each call.
 */
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Points the program folder at a fresh temporary folder while it lives.
class DataDir {
public:
    // The old value is taken before qputenv replaces it; a null one means the variable was unset,
    // which the destructor restores by unsetting it again.
    DataDir() : m_old(qgetenv("TAVRIN_DATA_DIR"))
    {
        // Two levels that do not exist yet, one not ASCII: creating the folder has to make its
        // parent too.
        m_path = m_tmp.path() + QStringLiteral("/data/程序");
        qputenv("TAVRIN_DATA_DIR", m_path.toUtf8());
    }
    ~DataDir()
    {
        if (m_old.isNull()) qunsetenv("TAVRIN_DATA_DIR");
        else qputenv("TAVRIN_DATA_DIR", m_old);
    }
    QString path() const { return m_path; }
    QString root() const { return m_tmp.path(); }

private:
    QTemporaryDir m_tmp;
    QByteArray m_old;
    QString m_path;
};

} // namespace

TEST(Paths, FoldersAreCreatedOnDemand)
{
    DataDir dir;
    EXPECT_FALSE(QDir(dir.path()).exists());
    EXPECT_EQ(platform::programFolder(), dir.path());
    EXPECT_TRUE(QDir(dir.path()).exists());
    EXPECT_EQ(platform::windowsFolder(), dir.path() + QStringLiteral("/Windows"));
    EXPECT_TRUE(QDir(dir.path() + QStringLiteral("/Windows")).exists());
    for (const char *name : {"Temp", "MyPictureFile", "附件", "HTMLTemplate"}) {
        const QString folder = platform::workFolder(QString::fromUtf8(name));
        EXPECT_EQ(folder, dir.path() + u'/' + QString::fromUtf8(name));
        EXPECT_TRUE(QDir(folder).exists()) << name;
    }
    // Nothing may be created on the way to refusing a name.
    EXPECT_EQ(platform::workFolder(QStringLiteral("../escape")), QString());
    EXPECT_FALSE(QDir(dir.path() + QStringLiteral("/../escape")).exists());
    EXPECT_EQ(platform::programFile(QStringLiteral("Command.Dll")), dir.path() + QStringLiteral("/Command.Dll"));
    EXPECT_EQ(platform::programFile(QStringLiteral("../Command.Dll")), QString());
}

TEST(Paths, DefaultsToThePerUserDataFolder)
{
    QTemporaryDir home;
    const QByteArray oldData = qgetenv("TAVRIN_DATA_DIR"), oldXdg = qgetenv("XDG_DATA_HOME");
    qunsetenv("TAVRIN_DATA_DIR");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const QString folder = platform::programFolder();
    if (oldXdg.isNull()) qunsetenv("XDG_DATA_HOME"); else qputenv("XDG_DATA_HOME", oldXdg);
    if (!oldData.isNull()) qputenv("TAVRIN_DATA_DIR", oldData);
    EXPECT_EQ(folder, home.path() + QStringLiteral("/Morvessa2011"));
    EXPECT_TRUE(QDir(folder).exists());
}

TEST(Paths, SafeChildPathKeepsNamesInsideTheFolder)
{
    DataDir dir;
    const QString folder = platform::workFolder(QStringLiteral("附件"));
    struct Case { QString name; bool ok; };
    // Dots are refused as the whole names . and .. but not inside a longer one such as ..a, and a
    // backslash is refused though Linux allows it in a name. The explicit length 3 keeps the zero
    // character inside the text, which would otherwise end at a.
    const Case cases[] = {
        {QStringLiteral("a.txt"), true},       {QString::fromUtf8("报销单 1.doc"), true},
        {QStringLiteral("..a"), true},         {QStringLiteral("a.."), true},
        {QStringLiteral(" .."), true},         {QString(), false},
        {QStringLiteral("."), false},          {QStringLiteral(".."), false},
        {QStringLiteral("a/b"), false},        {QStringLiteral("../x"), false},
        {QStringLiteral("..\\x"), false},      {QStringLiteral("c:\\windows\\x"), false},
        {QStringLiteral("/etc/passwd"), false},{QString::fromUtf8("a\0b", 3), false},
        {QStringLiteral("a\nb"), false},
    };
    for (const Case &c : cases) {
        const QString path = platform::safeChildPath(folder, c.name);
        if (c.ok) EXPECT_EQ(path, folder + u'/' + c.name) << c.name.toStdString();
        else EXPECT_EQ(path, QString()) << c.name.toStdString();
    }
    EXPECT_EQ(platform::safeChildPath(QString(), QStringLiteral("a.txt")), QString());

    // A link already in the folder may not lead out of it.
    const QString outside = dir.root() + QStringLiteral("/outside.txt");
    QFile(outside).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/out.lnk")));
    EXPECT_EQ(platform::safeChildPath(folder, QStringLiteral("out.lnk")), QString());
    // The target does not exist, but a write through the link would create it outside the folder,
    // so the link is refused all the same.
    ASSERT_TRUE(QFile::link(dir.root() + QStringLiteral("/missing"), folder + QStringLiteral("/dangling")));
    EXPECT_EQ(platform::safeChildPath(folder, QStringLiteral("dangling")), QString());
    QFile(folder + QStringLiteral("/in.txt")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/in.txt"), folder + QStringLiteral("/in.lnk")));
    // An accepted link comes back under its own name, not its target's.
    EXPECT_EQ(platform::safeChildPath(folder, QStringLiteral("in.lnk")), folder + QStringLiteral("/in.lnk"));
}

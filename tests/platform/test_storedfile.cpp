/*
 * Checks which files count as programs and that opening a stored file turns those away. Files are
 * written to a temporary directory with chosen names, bytes and permissions, then judged directly
 * or passed to the opener, whose effects are read from the scripted dialogs.
 */
#include "platform/storedfile.h"
#include "scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Permissions are set last, once the bytes are written and the file closed. The path is good only
// while the temporary directory lives.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes,
                  QFileDevice::Permissions perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    f.setPermissions(perms);
    return path;
}

TEST(StoredFile, TellsRunnableFilesByNameContentsAndPermissions)
{
    QTemporaryDir dir;
    struct Case { const char *name; QByteArray bytes; bool exec; bool runnable; };
    // One sign is enough: "SETUP.EXE" holds just "xx" and is told by its name, "renamed.pdf" by
    // its first bytes, "plain.txt" by the execute bit. The ELF literal is split because \x7f
    // followed by E would be read as one longer hex escape.
    const Case cases[] = {
        {"报告.pdf", "%PDF-1.4", false, false},
        {"合同.DOCX", "PK\x03\x04", false, false},
        {"图片.jpg", "\xff\xd8\xff", false, false},
        {"setup.exe", "MZ", false, true},
        {"SETUP.EXE", "xx", false, true},
        {"run.sh", "echo", false, true},
        {"launcher.Desktop", "[Desktop Entry]", false, true},
        {"tool.bat", "@echo", false, true},
        {"renamed.pdf", QByteArray("\x7f" "ELF\x02", 5), false, true},
        {"script.txt", "#!/bin/sh\n", false, true},
        {"disguised.doc", "MZ\x90\x00", false, true},
        {"plain.txt", "hello", true, true},
        {"noext", "hello", false, false},
    };
    for (const Case &c : cases) {
        const auto perms = c.exec ? (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
                                  : (QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString path = writeFile(dir, QString::fromUtf8(c.name), c.bytes, perms);
        EXPECT_EQ(platform::IsRunnableFile(path), c.runnable) << c.name;
    }
}

TEST(StoredFile, OpensDocumentsAndRefusesPrograms)
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    const QString doc = writeFile(dir, QStringLiteral("章程.pdf"), "%PDF-1.4");
    EXPECT_TRUE(platform::OpenStoredFile(doc));
    EXPECT_EQ(dialogs.shellOpened, QStringList{doc});
    EXPECT_TRUE(dialogs.texts().isEmpty());

    const QString prog = writeFile(dir, QStringLiteral("a.desktop"), "[Desktop Entry]\nExec=rm -rf ~\n");
    EXPECT_FALSE(platform::OpenStoredFile(prog, QStringLiteral("标题")));
    // Still only the document: the refused program never reached the shell.
    EXPECT_EQ(dialogs.shellOpened, QStringList{doc});
    // Must stop on failure, since first() needs a non-empty list.
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(dialogs.texts().first(), platform::RunnableFileRefusal(QStringLiteral("a.desktop")));
}

} // namespace

// Sign-report attachments: replaced by the list at a save, opened as exact
// copies in the work folder, never leading out of it or run as programs.
#include "signreport_fixture.h"

#include "signreports/attachments.h"

#include "common/blob.h"
#include "scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>

using namespace signreports;

namespace {

// Stores attachments in a test database and checks what the rows, the opened copies and the
// dialogs then hold. Source files are written to one temporary folder, and the program's data
// folder is pointed at another. A list goes through ReplaceAttachments inside the caller's
// transaction, which fills in each item's row id and shown name; the same list then serves for
// reading bytes back, saving again or opening. The scripted dialogs keep the messages and launched
// paths for the checks.
class AttachmentTest : public SignReportTest {
protected:
    QTemporaryDir programDir;
    QTemporaryDir files;
    ScriptedDialogs dialogs;

    void SetUp() override
    {
        SignReportTest::SetUp();
        qputenv("TAVRIN_DATA_DIR", programDir.path().toLocal8Bit());
    }
    // The variable belongs to the whole process and its folder goes away with this fixture, so a
    // later test must not inherit it.
    void TearDown() override { qunsetenv("TAVRIN_DATA_DIR"); }

    // Returns the path only after the QFile has gone out of scope, so the bytes are on disk before
    // a caller uses it. A name used twice in one test overwrites the first file.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // Reads the bytes straight from the table. The checks take a null result as a deleted row,
    // while isEmpty accepts null and empty alike.
    QByteArray stored(qint64 id)
    {
        return d.scalar(QStringLiteral("SELECT 内容 FROM 签报附件情况表 WHERE ID = ?"), {id}).toByteArray();
    }
};

TEST_F(AttachmentTest, ASaveReplacesTheRowsByTheListAndStoredItemsKeepTheirBytes)
{
    QByteArray binary(70000, '\0');
    // Multiplying by 7 runs through all 256 byte values in each stretch of 256: index 37 gives
    // 259, stored as 3. The zero bytes and the length above 65535 would show a text conversion or
    // a cut-off.
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 7);
    QList<AttachmentItem> items{{file(U("申请书.doc"), binary), 0}, {file(U("空.txt"), QByteArray()), 0},
                                {file(U("照片.jpg"), "jpeg"), 0}};
    d.transaction([&] { ReplaceAttachments(d, U("减2012-00000001"), items); });
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items[0].stored());
    EXPECT_EQ(items[0].text, U("申请书.doc"));
    EXPECT_EQ(stored(items[0].rowId), binary);
    EXPECT_TRUE(stored(items[1].rowId).isEmpty());
    // A re-save: the first stored item is removed, the others kept, one added.
    QList<AttachmentItem> again{items[2], items[1], {file(U("补充.txt"), "more"), 0}};
    const QList<AttachmentItem> before = LoadAttachments(d, U("减2012-00000001"));
    d.transaction([&] { ReplaceAttachments(d, U("减2012-00000001"), again); });
    const QList<AttachmentItem> after = LoadAttachments(d, U("减2012-00000001"));
    QStringList names;
    for (const auto &a : after)
        names << a.text;
    EXPECT_EQ(names, (QStringList{U("照片.jpg"), U("空.txt"), U("补充.txt")}));
    EXPECT_EQ(stored(after[0].rowId), QByteArray("jpeg"));
    EXPECT_EQ(stored(after[2].rowId), QByteArray("more"));
    // Even the two kept items must have moved to new rows: a save makes row ids read earlier
    // invalid, and the refusal of a stale list rests on that.
    for (const auto &b : before)
        EXPECT_TRUE(stored(b.rowId).isNull()) << "old row left";
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报附件情况表")).toInt(), 3);
    // Removing every item deletes every row.
    QList<AttachmentItem> none;
    d.transaction([&] { ReplaceAttachments(d, U("减2012-00000001"), none); });
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报附件情况表")).toInt(), 0);
}

// Two workstations re-save one report from lists read before either saved:
// one replaces the rows, the other is refused; the file keeps its bytes.
TEST_F(AttachmentTest, TwoReSavesOfOneStaleListKeepEveryFileWhole)
{
    const QString number = U("减2012-00000001");
    QList<AttachmentItem> shown{{file(U("合同.pdf"), "contract"), 0}};
    d.transaction([&] { ReplaceAttachments(d, number, shown); });
    std::atomic<int> saved{0}, refused{0};
    Race(tdb, QStringLiteral("resave"), [&](const db::Db &conn, int) {
        // Each side works on its own copy of the stale list, because a save writes new row ids
        // into the list it is given.
        QList<AttachmentItem> items = shown;
        try {
            conn.transaction([&] { ReplaceAttachments(conn, number, items); });
            ++saved;
        } catch (const Refusal &r) {
            EXPECT_EQ(r.text, StaleAttachmentsMessage());
            ++refused;
        } catch (const db::Error &) {
            ++refused; // the database's own refusal of the second writer
        }
    });
    EXPECT_EQ(saved.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    const auto rows = d.query(QStringLiteral("SELECT 内容 FROM 签报附件情况表 WHERE 签报文号 = ?"), {number});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].bytes(QStringLiteral("内容")), QByteArray("contract"));
}

TEST_F(AttachmentTest, NamesDuplicatesAndUnreadableFiles)
{
    EXPECT_EQ(AttachmentFileName(U("C:\\我的文档\\a.doc")), U("a.doc"));
    EXPECT_EQ(AttachmentFileName(U("/home/u/b.txt")), U("b.txt"));
    EXPECT_EQ(AttachmentFileName(U("c.txt")), U("c.txt"));
    // Row id 0 marks a file still on disk, any other id a stored row.
    const QList<AttachmentItem> items{{U("/x/a.txt"), 0}, {U("b.txt"), 5}};
    EXPECT_EQ(DuplicateAttachmentMessage(items, U("/x/a.txt")), U("/x/a.txt已经添加。"));
    EXPECT_EQ(DuplicateAttachmentMessage(items, U("/y/a.txt")), QString());
    EXPECT_EQ(DuplicateAttachmentMessage(items, U("/X/a.txt")), QString());
    EXPECT_THROW(CheckAttachmentFiles({{files.filePath(U("不存在.txt")), 0}}), common::FileError);
    EXPECT_THROW(CheckAttachmentFiles({{files.path(), 0}}), common::FileError);
    // The item with id 9 passes though no such file exists: only items not yet stored are looked
    // up on disk.
    EXPECT_NO_THROW(CheckAttachmentFiles({{file(U("有.txt"), "x"), 0}, {U("stored.txt"), 9}}));
}

TEST_F(AttachmentTest, AStoredAttachmentOpensAsAnExactCopyInTheWorkFolder)
{
    QList<AttachmentItem> items{{file(U("申请书.txt"), "abc\r\n\x01"), 0}, {file(U("空.txt"), QByteArray()), 0},
                                {file(U("run.sh"), "#!/bin/sh\necho\n"), 0}};
    d.transaction([&] { ReplaceAttachments(d, U("减1"), items); });
    ASSERT_TRUE(OpenAttachment(d, U("减1"), items[0]));
    ASSERT_EQ(dialogs.shellOpened.size(), 1);
    QFile copy(dialogs.shellOpened[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("abc\r\n\x01"));
    EXPECT_EQ(QFileInfo(dialogs.shellOpened[0]).dir().dirName(), QStringLiteral("Temp"));
    // An empty attachment says so; a script is never started.
    EXPECT_FALSE(OpenAttachment(d, U("减1"), items[1]));
    EXPECT_TRUE(dialogs.lastText().contains(U("没有内容")));
    EXPECT_FALSE(OpenAttachment(d, U("减1"), items[2]));
    EXPECT_EQ(dialogs.shellOpened.size(), 1);
    // Stored names that would lead out of the folder are refused.
    for (const char *name : {"../../x", "a/b"}) {
        // The row is inserted directly because a save would shorten the text to the bare file
        // name, as it does for 申请书.doc.
        const qint64 id = d.insert(QStringLiteral("INSERT INTO 签报附件情况表 (签报文号, 文件名, 内容) VALUES (?, ?, ?)"),
                                   {U("减1"), U(name), QByteArray("evil")});
        // Drops the earlier launch and messages, so the checks below concern this name alone.
        dialogs.clear();
        EXPECT_FALSE(OpenAttachment(d, U("减1"), {U(name), id})) << name;
        EXPECT_FALSE(dialogs.messages.isEmpty()) << name;
        EXPECT_TRUE(dialogs.shellOpened.isEmpty()) << name;
        EXPECT_FALSE(QFile::exists(programDir.filePath(QStringLiteral("x")))) << name;
    }
    // A file not yet saved opens where it lies.
    dialogs.clear();
    const QString local = file(U("本地.txt"), "l");
    // With row id 0 the path itself is launched, no copy is made and no report number is needed.
    EXPECT_TRUE(OpenAttachment(d, QString(), {local, 0}));
    EXPECT_EQ(dialogs.shellOpened, QStringList{local});
}

} // namespace

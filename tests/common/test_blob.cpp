/*
 * Puts files into a BLOB column and fetches them back, checking bytes, sizes, messages and what a
 * failure leaves behind. Failures come in two ways: AppendFileToField and WriteFieldToFile return
 * false and explain themselves in a dialog, while StoreFileInField and the calls between byte
 * arrays and files throw to their caller. A test makes a row with newRow, names its cell with
 * field, and compares the outcome with stored, which reads the column by plain SQL and so does not
 * lean on the calls being tested. Files live in the scratch folder `dir`.
 */
#include "common/blob.h"

#include "services_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

// The service tables and a table of attachments. The check stands in for a
// store the database refuses: a value over 4.5 MB (several blocks) is not
// taken.
const testsupport::Prepared &BlobTables()
{
    static const testsupport::Prepared p{QStringLiteral("services_blobs"), [](const db::Db &d) {
                                             ServicesTest::FillServiceTables(d);
                                             // The limit lies between the sizes the tests use: the
                                             // largest file to be stored has 4 * 1048576 + 7 =
                                             // 4194311 bytes, the one to be refused has 4600000. A
                                             // changed size has to stay on its side of 4500000.
                                             common::createTables(d, {QStringLiteral("CREATE TABLE 附件测试 (ID {ID}, 文件名 VARCHAR(100), 内容 {BLOB}"
                                                                                     " CHECK (内容 IS NULL OR length(内容) <= 4500000))")});
                                         },
                                         true};
    return p;
}

class BlobTest : public ServicesTest {
protected:
    BlobTest() : ServicesTest(BlobTables()) {}
    QString dir;
    void SetUp() override
    {
        ServicesTest::SetUp();
        dir = tdb.scratchDir();
    }
    // Adds a row and returns its ID. Without an argument the content is a NULL of type QByteArray,
    // not an untyped one. A caller may also pass such a typed NULL: it counts as valid, so it is
    // bound as it stands.
    qint64 newRow(const QVariant &content = QVariant())
    {
        return d.insert(QStringLiteral("INSERT INTO 附件测试 (文件名, 内容) VALUES ('x', ?)"),
                        {content.isValid() ? content : QVariant(QMetaType::fromType<QByteArray>())});
    }
    common::BlobField field(qint64 id) const
    {
        return {QStringLiteral("附件测试"), QStringLiteral("ID"), id, QStringLiteral("内容")};
    }
    // Gives the same bytes for the same seed, so a failing size can be repeated. Zero bytes can
    // occur too, which would show up content handled as text.
    static QByteArray pattern(qsizetype size, quint32 seed)
    {
        QByteArray b(size, Qt::Uninitialized);
        QRandomGenerator gen(seed);
        for (qsizetype i = 0; i < size; ++i)
            b[i] = char(gen.generate() & 0xff);
        return b;
    }
    // Returns the path of a file in `dir` holding exactly this content; a longer file of that name
    // is cut. The file is closed on return, so a caller can open the path at once.
    QString file(const QString &name, const QByteArray &content) const
    {
        const QString path = QDir(dir).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    // A file that cannot be opened reads as empty, so a match with empty content would not prove
    // that the file exists.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The row has to exist, as the result of queryOne is dereferenced straight away.
    QByteArray stored(qint64 id) const
    {
        return d.queryOne(QStringLiteral("SELECT 内容 FROM 附件测试 WHERE ID = ?"), {id})->bytes(QStringLiteral("内容"));
    }
};

TEST_F(BlobTest, FilesOfEverySizeComeBackExactly)
{
    // Sizes around the 2048-byte pieces and across several reads and blocks.
    const qsizetype sizes[] = {8, 2047, 2048, 2049, 4097, 1048576, 1048576 + 3, 3 * 1048576 + 2048 + 5};
    quint32 seed = 1;
    // The last size is 3147781 bytes: 1537 whole pieces of 2048 and 5 bytes over. The first, 8, is
    // just long enough for WriteFieldToFile, which refuses 7 bytes in the next test.
    for (qsizetype size : sizes) {
        const QByteArray content = pattern(size, seed++);
        const QString src = file(QStringLiteral("源%1.bin").arg(size), content);
        const qint64 id = newRow();
        ASSERT_TRUE(AppendFileToField(field(id), src)) << size;
        EXPECT_EQ(common::BlobSize(field(id)), size);
        EXPECT_EQ(stored(id), content) << size;

        const QString out = QDir(dir).filePath(QStringLiteral("出%1.bin").arg(size));
        ASSERT_TRUE(WriteFieldToFile(field(id), out)) << size;
        EXPECT_EQ(read(out), content) << size;

        QByteArray bytes;
        ASSERT_TRUE(ReadFieldToBytes(field(id), bytes)) << size;
        EXPECT_EQ(bytes, content) << size;
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
}

TEST_F(BlobTest, NullEmptyAndTinyValuesAreNoFile)
{
    const QString target = file(QStringLiteral("旧.txt"), "earlier file");
    const QByteArray keep("untouched");
    struct Case {
        QVariant value;
        bool readGivesBytes;
    } cases[] = {
        {QVariant(QMetaType::fromType<QByteArray>()), false}, // NULL
        {QByteArray(""), false},                                // 0 bytes
        {QByteArray("1"), true},
        {QByteArray("1234567"), true},
    };
    // Values of 1 and 7 bytes divide the two calls: ReadFieldToBytes hands them over,
    // WriteFieldToFile returns false as it does for NULL. That is no error: no dialog appears, and
    // both the file at the target and an array that gets nothing keep their content.
    for (const Case &c : cases) {
        const qint64 id = newRow(c.value);
        EXPECT_FALSE(WriteFieldToFile(field(id), target));
        EXPECT_EQ(read(target), QByteArray("earlier file"));
        QByteArray out = keep;
        EXPECT_EQ(ReadFieldToBytes(field(id), out), c.readGivesBytes);
        EXPECT_EQ(out, c.readGivesBytes ? c.value.toByteArray() : keep);
    }
    // A missing row is no file either.
    EXPECT_FALSE(WriteFieldToFile(field(999999), target));
    // -1 means there is no value: a missing row gives it, and so does NULL in the next test. A
    // stored empty value has size 0 instead.
    EXPECT_EQ(common::BlobSize(field(999999)), -1);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(dir).filePath(QStringLiteral("新.txt"))));
}

TEST_F(BlobTest, StoringReplacesAndAnEmptyFileLeavesTheValue)
{
    const qint64 id = newRow();
    // An empty file counts as success yet writes nothing, whether the field holds NULL, as here,
    // or a value, as further down.
    ASSERT_TRUE(AppendFileToField(field(id), file(QStringLiteral("空.bin"), QByteArray())));
    EXPECT_EQ(common::BlobSize(field(id)), -1); // still NULL
    ASSERT_TRUE(AppendFileToField(field(id), file(QStringLiteral("长.bin"), pattern(10000, 7))));
    // 11 bytes over 10000: any part of the old value left behind would show in the comparison.
    ASSERT_TRUE(AppendFileToField(field(id), file(QStringLiteral("短.bin"), "short value")));
    EXPECT_EQ(stored(id), QByteArray("short value"));
    ASSERT_TRUE(AppendFileToField(field(id), file(QStringLiteral("空.bin"), QByteArray())));
    EXPECT_EQ(stored(id), QByteArray("short value"));

    // Fetching over a longer file leaves exactly the new content.
    const QString target = file(QStringLiteral("目标.bin"), pattern(50000, 9));
    ASSERT_TRUE(WriteFieldToFile(field(id), target));
    EXPECT_EQ(read(target), QByteArray("short value"));
}

TEST_F(BlobTest, FailedStoreKeepsTheEarlierValueAndSaysWhy)
{
    const qint64 id = newRow(QByteArray("earlier value"));
    const QString big = file(QStringLiteral("大.bin"), pattern(4600000, 3));
    struct Case {
        common::BlobField f;
        QString path;
    } cases[] = {
        {field(id), QDir(dir).filePath(QStringLiteral("没有.bin"))},                        // missing file
        {field(id), big},                                                                     // refused by the database
        {field(424242), file(QStringLiteral("小.bin"), "abc")},                               // no such row
        {{QStringLiteral("附件测试; DROP TABLE 附件测试"), QStringLiteral("ID"), id, QStringLiteral("内容")}, big},
    };
    // Whatever the cause, the outcome is the same: false, one dialog with this title, and the
    // earlier value still in the row.
    for (const Case &c : cases) {
        dialogs.clear();
        EXPECT_FALSE(AppendFileToField(c.f, c.path));
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("写图像数据出错!"));
        EXPECT_EQ(dialogs.messages[0].icon(), ui::Icon::Information);
        EXPECT_FALSE(dialogs.messages[0].text.isEmpty());
        EXPECT_EQ(stored(id), QByteArray("earlier value"));
    }

    // Inside the caller's transaction the failed store is undone on its own
    // and the caller's other writes go on to commit.
    qint64 other = 0;
    d.transaction([&] {
        other = newRow(QByteArray("caller's row"));
        // After an error PostgreSQL rejects further statements in a transaction until it is rolled
        // back, at least to a savepoint. The store must therefore undo its own part, or the next
        // store and the caller's commit would fail.
        EXPECT_FALSE(AppendFileToField(field(id), big));
        EXPECT_TRUE(AppendFileToField(field(other), file(QStringLiteral("小.bin"), "abc")));
    });
    EXPECT_EQ(stored(id), QByteArray("earlier value"));
    EXPECT_EQ(stored(other), QByteArray("abc"));
}

TEST_F(BlobTest, StoreFileInFieldHoldsExactlyTheFileAndJoinsTheCallersTransaction)
{
    // Exactly the file, an empty one included (an empty value, not NULL),
    // in one statement and across the blocks a larger file travels in.
    const qsizetype sizes[] = {0, 1, 4 * 1048576 - 1, 4 * 1048576 + 7};
    quint32 seed = 20;
    // Remembered because the limit is a variable shared by the whole program; it is put back after
    // the loop for the tests that follow.
    const qint64 oneStatement = common::detail::pgOneStatementLimit;
    // With the limit at 1 byte the large files no longer fit in one statement, so the route in
    // blocks is taken as well.
    for (qint64 limit : {oneStatement, qint64(1)}) {
        common::detail::pgOneStatementLimit = limit;
        for (qsizetype size : sizes) {
            const QByteArray content = pattern(size, seed++);
            // The row starts with 13 bytes, so storing the empty file has to replace them and
            // bring the size to 0. AppendFileToField would leave them.
            const qint64 id = newRow(QByteArray("earlier value"));
            common::StoreFileInField(field(id), file(QStringLiteral("存%1-%2.bin").arg(size).arg(limit), content));
            EXPECT_EQ(common::BlobSize(field(id)), size);
            EXPECT_EQ(stored(id), content) << size << " limit " << limit;
        }
    }
    common::detail::pgOneStatementLimit = oneStatement;

    // Inside the caller's transaction: the store is part of it, so the
    // caller's rollback takes it back too.
    const qint64 id = newRow(QByteArray("earlier value"));
    const QString small = file(QStringLiteral("小.bin"), "abc");
    // The exception passes through the transaction to the test. Inside, stored reads on the same
    // connection and sees abc before any commit; after the rollback the old value is back.
    EXPECT_THROW(d.transaction([&] {
                     common::StoreFileInField(field(id), small);
                     EXPECT_EQ(stored(id), QByteArray("abc"));
                     throw std::runtime_error("the caller gives up");
                 }),
                 std::runtime_error);
    EXPECT_EQ(stored(id), QByteArray("earlier value"));

    // Failures throw, leave the value, and the caller's transaction goes on.
    const QString big = file(QStringLiteral("大.bin"), pattern(4600000, 3));
    qint64 other = 0;
    d.transaction([&] {
        other = newRow(QByteArray("caller's row"));
        // The file is missing, then the database refuses the value, then the row does not exist.
        // Each failure has to leave the transaction usable for the store that follows.
        EXPECT_THROW(common::StoreFileInField(field(id), QDir(dir).filePath(QStringLiteral("没有.bin"))), common::FileError);
        EXPECT_THROW(common::StoreFileInField(field(id), big), db::Error);
        EXPECT_THROW(common::StoreFileInField(field(987654), small), std::runtime_error);
        common::StoreFileInField(field(other), small);
    });
    EXPECT_EQ(stored(id), QByteArray("earlier value"));
    EXPECT_EQ(stored(other), QByteArray("abc"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(BlobTest, AStoreCutShortByTheServerIsReportedAndTheNextOneWorks)
{
    if (!testsupport::usingPostgres())
        GTEST_SKIP() << "a server session";
    const qint64 id = newRow(QByteArray("earlier value"));
    const QString src = file(QStringLiteral("新.bin"), pattern(300000, 5));
    db::Db admin = tdb.openSecond(QStringLiteral("admin"));
    try {
        d.transaction([&] {
            const qint64 pid = d.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
            // The 10000 makes the call wait up to ten seconds for the session to end before it
            // answers true, so the store below meets a session that is already gone.
            ASSERT_TRUE(admin.scalar(QStringLiteral("SELECT pg_terminate_backend(CAST(? AS INTEGER), 10000)"), {pid}).toBool());
            common::StoreFileInField(field(id), src);
        });
        FAIL() << "stored on an ended session";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.isConnectionLost());
        EXPECT_TRUE(e.description().contains(QStringLiteral("本次修改没有保存"))) << e.description().toStdString();
    }
    // Asked through `admin`, whose session is still open, as `d` has lost its own.
    EXPECT_EQ(admin.scalar(QStringLiteral("SELECT 内容 FROM 附件测试 WHERE ID = ?"), {id}).toByteArray(),
              QByteArray("earlier value"));
    // The next action opens the connection again and stores.
    common::StoreFileInField(field(id), src);
    EXPECT_EQ(stored(id), read(src));
}

TEST_F(BlobTest, FailedFetchTouchesNothingAndSaysWhy)
{
    const qint64 id = newRow(QByteArray("a stored value"));
    const QString missingFolder = QDir(dir).filePath(QStringLiteral("无此目录/文件.bin"));
    EXPECT_FALSE(WriteFieldToFile(field(id), missingFolder));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("下载文件出错!"));
    EXPECT_EQ(dialogs.messages[0].icon(), ui::Icon::Critical);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("无法写入文件：") + missingFolder);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(missingFolder).path()));

    dialogs.clear();
    // A column name with more than the plain name in it is turned down. WriteFieldToFile says so
    // in a dialog, while ReadFieldToBytes below lets std::invalid_argument through to the caller.
    EXPECT_FALSE(WriteFieldToFile({QStringLiteral("附件测试"), QStringLiteral("ID"), id, QStringLiteral("内容 --")},
                                  QDir(dir).filePath(QStringLiteral("x.bin"))));
    EXPECT_EQ(dialogs.messages.size(), 1);
    QByteArray out;
    EXPECT_THROW(ReadFieldToBytes({QStringLiteral("附件测试"), QStringLiteral("ID) OR (1=1"), id, QStringLiteral("内容")}, out),
                 std::invalid_argument);
}

TEST_F(BlobTest, BytesAndFiles)
{
    // A default QByteArray is null, and that is what counts as unallocated. QByteArray("") is
    // empty but not null, so it does not.
    QByteArray never;
    EXPECT_TRUE(IsArrayUnallocated(never));
    EXPECT_FALSE(IsArrayUnallocated(QByteArray(1, 'x')));
    EXPECT_FALSE(IsArrayUnallocated(QByteArray("")));

    // An empty file leaves the array as it was; a fresh one stays unallocated.
    EXPECT_TRUE(ReadFileToBytes(never, file(QStringLiteral("空.bin"), QByteArray())));
    EXPECT_TRUE(IsArrayUnallocated(never));
    const QString target = QDir(dir).filePath(QStringLiteral("写.bin"));
    // A null array gives false and no file at all, not even an empty one.
    EXPECT_FALSE(WriteBytesToFile(never, target));
    EXPECT_FALSE(QFileInfo::exists(target));

    const QByteArray content = pattern(2048 * 3 + 1, 11);
    QByteArray bytes("old");
    EXPECT_TRUE(ReadFileToBytes(bytes, file(QStringLiteral("读.bin"), content)));
    EXPECT_EQ(bytes, content);
    // Puts 100000 bytes at `target` first, so the write of 6145 bytes has to leave none of them
    // behind.
    file(QStringLiteral("写.bin"), pattern(100000, 12));
    EXPECT_TRUE(WriteBytesToFile(bytes, target));
    EXPECT_EQ(read(target), content);

    // Failures go to the caller and change nothing.
    QByteArray keep("keep");
    EXPECT_THROW(ReadFileToBytes(keep, QDir(dir).filePath(QStringLiteral("没有.bin"))), common::FileError);
    EXPECT_EQ(keep, QByteArray("keep"));
    EXPECT_THROW(WriteBytesToFile(keep, QDir(dir).filePath(QStringLiteral("无此目录/a.bin"))), common::FileError);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(BlobTest, NamesFromTheDatabaseStayInTheirFolder)
{
    const qint64 id = newRow(QByteArray("a stored value"));
    const QString work = QDir(dir).filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    // One name climbs out of the folder, one goes into a subfolder, one is the parent folder
    // itself and one is empty. Both calls refuse each of them.
    const QString names[] = {QStringLiteral("../逃出.bin"), QStringLiteral("a/b.bin"), QStringLiteral(".."), QString()};
    for (const QString &name : names) {
        dialogs.clear();
        EXPECT_FALSE(WriteFieldToFile(field(id), work, name)) << name.toStdString();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("下载文件出错!"));
        EXPECT_THROW(WriteBytesToFile(QByteArray("x"), work, name), common::FileError);
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(dir).filePath(QStringLiteral("逃出.bin"))));
    EXPECT_TRUE(WriteFieldToFile(field(id), work, QStringLiteral("附件 1.txt")));
    EXPECT_EQ(read(QDir(work).filePath(QStringLiteral("附件 1.txt"))), QByteArray("a stored value"));
}

// A name from the database longer than the disk holds is said in words, and
// no file is written; the longest name that fits is written.
TEST_F(BlobTest, ANameTooLongForTheDiskIsSaidInWords)
{
    const qint64 id = newRow(QByteArray("a stored value"));
    const QString work = QDir(dir).filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    // The limit counts bytes, not characters. The first name has 296 + 4 = 300 bytes. The second
    // has just 104 characters, but this one takes three bytes in UTF-8, which gives 100 * 3 + 4 =
    // 304.
    const QString names[] = {QString(296, QLatin1Char('a')) + QStringLiteral(".txt"),
                             QString(100, QChar(0x6587)) + QStringLiteral(".doc")};
    for (const QString &name : names) {
        dialogs.clear();
        EXPECT_FALSE(WriteFieldToFile(field(id), work, name));
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("下载文件出错!"));
        EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("文件名过长，本机无法保存该文件。"));
        try {
            WriteBytesToFile(QByteArray("x"), work, name);
            ADD_FAILURE() << "a file was written under a name of " << name.size() << " characters";
        } catch (const common::FileError &e) {
            EXPECT_EQ(e.description(), QStringLiteral("文件名过长，本机无法保存该文件。"));
        }
    }
    EXPECT_TRUE(QDir(work).isEmpty());
    // 251 + 4 = 255 bytes, the usual upper limit for a single file name.
    const QString longest = QString(251, QLatin1Char('b')) + QStringLiteral(".txt");
    EXPECT_TRUE(WriteFieldToFile(field(id), work, longest));
    EXPECT_EQ(read(QDir(work).filePath(longest)), QByteArray("a stored value"));
    // Written again over it (a temporary name made longer than the file's
    // would not fit beside it); no temporary file is left.
    EXPECT_TRUE(WriteBytesToFile(QByteArray("written again"), work, longest));
    EXPECT_EQ(read(QDir(work).filePath(longest)), QByteArray("written again"));
    EXPECT_TRUE(WriteFieldToFile(field(id), work, longest));
    EXPECT_EQ(read(QDir(work).filePath(longest)), QByteArray("a stored value"));
    // Hidden files are listed as well, so a leftover temporary file with a leading dot would show.
    EXPECT_EQ(QDir(work).entryList(QDir::Files | QDir::Hidden), QStringList{longest});
}

TEST(BlobTempFolder, IsTheWorkFileInTheStandInWindowsFolder)
{
    QTemporaryDir data;
    // Kept so that the process environment can be put back for later tests; an empty value is
    // treated as unset.
    const QByteArray before = qgetenv("TAVRIN_DATA_DIR");
    qputenv("TAVRIN_DATA_DIR", data.path().toLocal8Bit());
    const QString path = GetTempFolder();
    if (before.isEmpty())
        qunsetenv("TAVRIN_DATA_DIR");
    else
        qputenv("TAVRIN_DATA_DIR", before);
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("文件Temp"));
    // The folder of the path has to exist already; the file itself is not asked for.
    EXPECT_TRUE(QFileInfo(QFileInfo(path).path()).isDir());
    EXPECT_TRUE(path.startsWith(data.path()));
}

} // namespace

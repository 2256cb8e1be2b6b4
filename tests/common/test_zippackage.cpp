// Zip packages: built in memory, read part by part, one part put into an
// existing package with the others kept; absences told apart from faults.
#include "common/zippackage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

namespace {

// An unreadable file and an empty one both come back as an empty array, so a caller has to compare
// the result with non-empty bytes to prove that the file is still there.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly truncates a file that already exists. Comparing the written count with
// the size turns a short write into false, and the destructor of f closes the file before the
// caller goes on to open it.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The names of a package's parts in package order, read by libzip itself.
QStringList partNames(const QString &path)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    QStringList names;
    if (!z)
        return names;
    for (zip_int64_t i = 0, n = zip_get_num_entries(z, 0); i < n; ++i)
        names << QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
    // Closes the archive without writing anything back, so looking at the names can't alter the
    // package under test.
    zip_discard(z);
    return names;
}

// The order matters: one test compares it with the order in the archive, and another picks the
// third entry by index. The entries cover non-ASCII content, a non-ASCII name, a long run of one
// byte, and a part with no bytes at all.
const common::zip::Parts kParts = {
    {QStringLiteral("[Content_Types].xml"), QByteArrayLiteral("<Types/>")},
    {QStringLiteral("word/document.xml"), QStringLiteral("<w:t>考评意见</w:t>").toUtf8()},
    {QStringLiteral("附件/说明.txt"), QByteArray(100000, 'x')},
    {QStringLiteral("empty.bin"), QByteArray()},
};

// Packs kParts into a new a.docx before each test, so a test that changes the package can't affect
// the next one. The temporary directory is removed along with the fixture.
class ZipPackage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        const QByteArray bytes = common::zip::pack(kParts, &error);
        ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        EXPECT_TRUE(bytes.startsWith("PK"));
        ASSERT_TRUE(writeBytes(package(), bytes));
    }
    QString package() const { return dir.filePath(QStringLiteral("a.docx")); }

    QTemporaryDir dir;
};

TEST_F(ZipPackage, PackedPartsReadBackInOrderWithTheirBytes)
{
    QStringList names;
    for (const auto &[name, data] : kParts) {
        names << name;
        QString error;
        const std::optional<QByteArray> read = common::zip::readPart(package(), name, &error);
        // Stops here before the dereference below. For empty.bin this also shows that a part
        // without bytes still yields a value, unlike a missing part.
        ASSERT_TRUE(read.has_value()) << name.toStdString();
        EXPECT_EQ(*read, data) << name.toStdString();
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
    EXPECT_EQ(partNames(package()), names);
}

TEST_F(ZipPackage, AbsentPartsFilesAndPackagesAreNoFault)
{
    ASSERT_TRUE(writeBytes(dir.filePath(QStringLiteral("plain.docx")), QByteArrayLiteral("not a package at all")));
    // Each case must give no value and no error. The second one pins down that part names are
    // matched with regard to case.
    const struct {
        const char *what;
        QString path;
        QString part;
    } cases[] = {
        {"part missing", package(), QStringLiteral("word/settings.xml")},
        {"name differs in case", package(), QStringLiteral("WORD/document.xml")},
        {"file missing", dir.filePath(QStringLiteral("none.docx")), QStringLiteral("word/document.xml")},
        {"file is no package", dir.filePath(QStringLiteral("plain.docx")), QStringLiteral("word/document.xml")},
    };
    for (const auto &c : cases) {
        // Filled beforehand so that the check below passes only if readPart clears the text
        // itself.
        QString error = QStringLiteral("stale");
        EXPECT_FALSE(common::zip::readPart(c.path, c.part, &error).has_value()) << c.what;
        EXPECT_TRUE(error.isEmpty()) << c.what << ": " << error.toStdString();
    }
}

TEST_F(ZipPackage, PuttingAPartReplacesOrAddsItAndKeepsTheOthers)
{
    QString error;
    ASSERT_TRUE(common::zip::putPart(package(), QStringLiteral("word/document.xml"), "<w:t>改</w:t>", &error))
        << error.toStdString();
    ASSERT_TRUE(common::zip::putPart(package(), QStringLiteral("word/settings.xml"), "<w:settings/>", &error))
        << error.toStdString();
    // The replaced document part keeps its second place, while the new settings part goes to the
    // end.
    EXPECT_EQ(partNames(package()),
              QStringList({QStringLiteral("[Content_Types].xml"), QStringLiteral("word/document.xml"),
                           QStringLiteral("附件/说明.txt"), QStringLiteral("empty.bin"), QStringLiteral("word/settings.xml")}));
    // An empty optional never equals a byte array, so a missing part fails these comparisons too.
    EXPECT_EQ(common::zip::readPart(package(), QStringLiteral("word/document.xml")), QByteArray("<w:t>改</w:t>"));
    EXPECT_EQ(common::zip::readPart(package(), QStringLiteral("word/settings.xml")), QByteArray("<w:settings/>"));
    EXPECT_EQ(common::zip::readPart(package(), QStringLiteral("附件/说明.txt")), kParts[2].second);
}

TEST_F(ZipPackage, PuttingIntoWhatIsNoPackageFailsAndLeavesTheFile)
{
    const QString plain = dir.filePath(QStringLiteral("plain.docx"));
    ASSERT_TRUE(writeBytes(plain, QByteArrayLiteral("not a package at all")));
    for (const QString &path : {plain, dir.filePath(QStringLiteral("none.docx"))}) {
        QString error;
        EXPECT_FALSE(common::zip::putPart(path, QStringLiteral("word/settings.xml"), "<w:settings/>", &error))
            << path.toStdString();
        EXPECT_FALSE(error.isEmpty()) << path.toStdString();
    }
    EXPECT_EQ(bytesOf(plain), QByteArrayLiteral("not a package at all"));
    // The failed put must not have created the package that was missing.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.docx"))));
}

} // namespace

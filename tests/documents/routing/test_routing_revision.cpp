// Revision tracking switched on in word-processor files, read back from the
// files produced: the .docx settings part and the .doc properties flag, with
// everything else of the file kept.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include "documents/routing/routing_revision.h"

#include <zip.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace documents::routing;

namespace {

// Builds small word-processor files from scratch, runs the tracking functions on them and reads
// the results back through separate helpers, so the code under test is not its own witness. The
// .docx side goes through libzip with writeZip and zipEntry, the .doc side through libgsf with
// writeDoc and docStream. Both readers return an empty array when the file or the entry cannot be
// found, which makes the comparison in the calling test fail. The string-level test of the
// settings part needs no file at all.
const char *const kMain = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// Input and expected text both pass through this wrapper, so the comparisons cover the whole part,
// including the XML declaration and the namespace on the root.
QString settings(const QString &children)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:settings ") + QLatin1String(kMain)
           + QLatin1Char('>') + children + QStringLiteral("</w:settings>");
}

TEST(RevisionTracking, SettingsElementTakesItsPlace)
{
    struct Case {
        const char *children;
        const char *expected;
    };
    // The order of children in w:settings is fixed by the format, so the new element goes after
    // zoom, view and proofState but before defaultTabStop and compat. In the last case the w:zoom
    // nested in w:compat must not count as a child of the root, and the line break and indent in
    // front of w:compat stay where they were, ahead of the inserted element.
    const Case cases[] = {
        {"", "<w:trackRevisions/>"},
        {"<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"420\"/>",
         "<w:zoom w:percent=\"100\"/><w:trackRevisions/><w:defaultTabStop w:val=\"420\"/>"},
        {"<w:defaultTabStop w:val=\"420\"/>", "<w:trackRevisions/><w:defaultTabStop w:val=\"420\"/>"},
        {"<w:zoom w:percent=\"90\"/><w:proofState w:spelling=\"clean\"/>",
         "<w:zoom w:percent=\"90\"/><w:proofState w:spelling=\"clean\"/><w:trackRevisions/>"},
        {"\n  <w:view w:val=\"web\"/>\n  <w:compat><w:zoom/></w:compat>\n",
         "\n  <w:view w:val=\"web\"/>\n  <w:trackRevisions/><w:compat><w:zoom/></w:compat>\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SettingsWithTracking(settings(QString::fromUtf8(c.children))).toStdString(),
                  settings(QString::fromUtf8(c.expected)).toStdString());
    // A root other than w:settings gives an empty string. Null and empty QStrings compare equal,
    // so either satisfies this.
    EXPECT_EQ(SettingsWithTracking(QStringLiteral("<w:document ") + QLatin1String(kMain) + QStringLiteral("/>")), QString());
}

void writeZip(const QString &path, const QList<std::pair<const char *, QByteArray>> &entries)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_TRUE(z);
    for (const auto &[name, bytes] : entries) {
        // With the last argument 0 libzip neither copies nor frees the buffer and reads it only in
        // zip_close, so the bytes in entries must stay alive until then.
        zip_source_t *s = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        ASSERT_GE(zip_file_add(z, name, s, ZIP_FL_ENC_UTF_8), 0);
    }
    // The archive reaches the disk only here. A failed assertion in this helper leaves the helper,
    // not the test that called it.
    ASSERT_EQ(zip_close(z), 0);
}

QByteArray zipEntry(const QString &path, const char *name)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    zip_stat_t st;
    QByteArray out;
    // The uncompressed size from zip_stat sizes the buffer, so one read takes the whole entry; a
    // missing entry leaves out empty.
    if (zip_stat(z, name, 0, &st) == 0) {
        zip_file_t *f = zip_fopen(z, name, 0);
        out.resize(qsizetype(st.size));
        zip_fread(f, out.data(), st.size);
        zip_fclose(f);
    }
    // Closes the archive without writing anything back, so reading cannot alter the file being
    // checked.
    zip_discard(z);
    return out;
}

TEST(RevisionTracking, DocxPackageGetsTrackingAndKeepsItsParts)
{
    QTemporaryDir dir;
    // The upper-case extension and the non-ASCII name are part of the test: neither may keep the
    // file from being recognised or rewritten.
    const QString path = dir.filePath(QStringLiteral("修订_方案.DOCX"));
    const QByteArray body = QByteArray("<w:document ") + kMain + "><w:body><w:p/></w:body></w:document>";
    writeZip(path, {{"[Content_Types].xml", QByteArray("<Types/>")},
                    {"word/document.xml", body},
                    {"word/settings.xml", settings(QStringLiteral("<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"420\"/>")).toUtf8()}});
    EXPECT_FALSE(IsRevisionTrackingOn(path));
    EXPECT_EQ(EnableRevisionTracking(path), TrackingResult::Switched);
    EXPECT_TRUE(IsRevisionTrackingOn(path));
    EXPECT_TRUE(zipEntry(path, "word/settings.xml").contains("<w:zoom w:percent=\"100\"/><w:trackRevisions/><w:defaultTabStop"));
    EXPECT_EQ(zipEntry(path, "word/document.xml"), body);
    // The second call must report that nothing was left to do instead of inserting a second
    // element.
    EXPECT_EQ(EnableRevisionTracking(path), TrackingResult::AlreadyOn);
    // No work file with this suffix may remain beside the document.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tracking")));
}

TEST(RevisionTracking, OtherFilesAreLeftAlone)
{
    QTemporaryDir dir;
    // The first two names promise a supported format that the content does not bear out; the third
    // has a foreign extension as well.
    for (const char *name : {"a.docx", "b.doc", "c.pdf"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a document at all");
        f.close();
        EXPECT_EQ(EnableRevisionTracking(path), TrackingResult::NotADocument) << name;
        QFile g(path);
        ASSERT_TRUE(g.open(QIODevice::ReadOnly));
        EXPECT_EQ(g.readAll(), QByteArray("not a document at all"));
    }
}

// A compound file with a word-document stream whose header points at the
// document properties in the table stream "1Table", plus another stream.
void writeDoc(const QString &path, const QByteArray &table)
{
    gsf_init();
    // Zero-filled header: 154 bytes up to the array of offset and length pairs, then 93 pairs of 8
    // bytes, 898 bytes in all.
    QByteArray fib(154 + 93 * 8, '\0');
    // Values are stored low byte first, so 0xA5EC at offset 0 becomes the bytes EC A5 that the
    // test looks for at the end.
    auto put16 = [&](int at, quint16 v) {
        fib[at] = char(v & 0xFF);
        fib[at + 1] = char(v >> 8);
    };
    auto put32 = [&](int at, quint32 v) {
        put16(at, quint16(v & 0xFFFF));
        put16(at + 2, quint16(v >> 16));
    };
    put16(0, 0xA5EC);
    put16(0x0A, 0x0200);   // the table stream is 1Table
    // The counts must agree with the offsets: 14 two-byte values from 34 end at 62, 22 four-byte
    // values from 64 end at 152, and the pairs start at 154. A reader that walks the header by its
    // counts then lands on the same places.
    put16(32, 14);         // csw
    put16(62, 22);         // cslw
    put16(152, 93);        // cbRgFcLcb
    // Pair 31 lies at 154 + 248 = 402, its length at 406. It places the properties at bytes 16 to
    // 47 of the table stream, so the table passed in needs at least 48 bytes.
    put32(154 + 31 * 8, 16);      // fcDop
    put32(154 + 31 * 8 + 4, 32);  // lcbDop
    GError *error = nullptr;
    GsfOutput *sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), &error);
    ASSERT_TRUE(sink);
    GsfOutfile *ole = gsf_outfile_msole_new(sink);
    // At 5000 bytes the Data stream is above the usual 4096-byte cutoff of compound files and the
    // other two are below it, so both ways of storing a stream occur.
    for (const auto &[name, bytes] : {std::pair<const char *, QByteArray>{"WordDocument", fib},
                                      {"1Table", table},
                                      {"Data", QByteArray(5000, 'd')}}) {
        GsfOutput *child = gsf_outfile_new_child(ole, name, FALSE);
        gsf_output_write(child, size_t(bytes.size()), reinterpret_cast<const guint8 *>(bytes.constData()));
        gsf_output_close(child);
        g_object_unref(child);
    }
    // The container is closed before the sink, because closing it still writes its directory and
    // allocation tables through the sink.
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    gsf_output_close(sink);
    g_object_unref(sink);
}

QByteArray docStream(const QString &path, const char *name)
{
    GError *error = nullptr;
    GsfInput *in = gsf_input_stdio_new(QFile::encodeName(path).constData(), &error);
    if (!in)
        return {};
    GsfInfile *ole = gsf_infile_msole_new(in, &error);
    QByteArray out;
    if (ole) {
        if (GsfInput *s = gsf_infile_child_by_name(ole, name)) {
            out.resize(qsizetype(gsf_input_size(s)));
            gsf_input_read(s, size_t(out.size()), reinterpret_cast<guint8 *>(out.data()));
            g_object_unref(s);
        }
        g_object_unref(ole);
    }
    g_object_unref(in);
    return out;
}

TEST(RevisionTracking, DocPropertiesFlagIsSetInTheTableStream)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("修订_通知.doc"));
    QByteArray table(64, 't');
    // Byte 5 of the properties is byte 21 of the stream. 0x11 has the top bit clear, so tracking
    // starts off.
    table[16 + 5] = char(0x11); // other flags of that byte stay
    writeDoc(path, table);
    EXPECT_FALSE(IsRevisionTrackingOn(path));
    EXPECT_EQ(EnableRevisionTracking(path), TrackingResult::Switched);
    EXPECT_TRUE(IsRevisionTrackingOn(path));
    QByteArray expected = table;
    // Only the bit 0x80 is added: 0x11 | 0x80 = 0x91. Comparing all 64 bytes also catches a write
    // anywhere else or a changed stream length.
    expected[16 + 5] = char(0x91);
    EXPECT_EQ(docStream(path, "1Table"), expected);
    EXPECT_EQ(docStream(path, "Data"), QByteArray(5000, 'd'));
    EXPECT_EQ(docStream(path, "WordDocument").left(2), QByteArray("\xEC\xA5", 2));
    EXPECT_EQ(EnableRevisionTracking(path), TrackingResult::AlreadyOn);
}

} // namespace

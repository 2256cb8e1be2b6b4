// Attachment records and their pictures and files, without a window: the
// writes re-check the claim, pictures keep their brightness at their sizes,
// files are stored byte for byte and only harmless types are handed out.
#include "claim_fixture.h"

#include "expenses/attachments/attachment_records.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace expenses;
using namespace expenses::attachments;

namespace {

// Each test starts from a new claim with one line that zhang may edit. The tests save a record on
// that line, hang pictures and files on the record, and change the claim's row by SQL between
// calls to see whether the writes look at its present state.
class AttachmentRecordsTest : public ClaimTest {
protected:
    // As a member it outlives the test body, so source files and written copies stay readable
    // until the fixture is destroyed.
    QTemporaryDir dir;
    qint64 claim = 0, line = 0;
    void SetUp() override
    {
        ClaimTest::SetUp();
        // Stored files are copied out below the data folder; pointing it at the temporary folder
        // keeps them out of a real one.
        qputenv("TAVRIN_DATA_DIR", dir.path().toUtf8());
        ClaimInput in;
        in.lines = {{QStringLiteral("6601"), QStringLiteral("100"), QStringLiteral("10")}};
        claim = makeClaim(in);
        line = firstLineOf(claim);
    }
    // The QFile closes when the function returns, so the bytes are on disk before the caller reads
    // the path. Empty bytes still create a file, which differs from a path that does not exist.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // The last field is two blanks on purpose: the first test checks that it is stored as an empty
    // text and not as NULL.
    RecordInput input(const QString &amount, const QString &count = QStringLiteral("2"))
    {
        return {QStringLiteral("发票"), amount, count, QStringLiteral("No.1"), QString(), QString(), QStringLiteral("  ")};
    }
};

TEST_F(AttachmentRecordsTest, SaveStoresTheTypedAmountAndRefusesBadOnes)
{
    // "abc", 0 and an empty box are no amount; "12a" reads 12.
    for (const QString &bad : {QStringLiteral("abc"), QStringLiteral("0"), QString()}) {
        const SaveResult r = SaveAttachmentRecord(d, line, 0, input(bad), zhang);
        EXPECT_EQ(r.refusal.text, QStringLiteral("必须输入金额！")) << bad.toStdString();
    }
    // Seventeen digits are a number, yet the amount is still refused; the sentence is left
    // unchecked because it need not be the one for a missing amount.
    EXPECT_TRUE(SaveAttachmentRecord(d, line, 0, input(QStringLiteral("12345678901234567")), zhang).refusal);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 报销附件")), 0);

    // Record id 0 adds a new row, any other id rewrites that row. The empty count box is accepted
    // and stored as zero, unlike an empty amount.
    const SaveResult r = SaveAttachmentRecord(d, line, 0, input(QStringLiteral("12a"), QString()), zhang);
    ASSERT_FALSE(r.refusal) << r.refusal.text.toStdString();
    const auto row = d.queryOne(QStringLiteral("SELECT * FROM 报销附件 WHERE ID = ?"), {r.id});
    EXPECT_EQ(row->money(QStringLiteral("金额")), Money::fromYuan(12));
    EXPECT_EQ(row->money(QStringLiteral("附件数量")), Money());
    EXPECT_EQ(row->str(QStringLiteral("备注")), QString()) << "blanks are written as an empty text";
    EXPECT_FALSE(row->isNull(QStringLiteral("备注")));
    EXPECT_EQ(row->str(QStringLiteral("CzyDH")), QStringLiteral("E01"));

    // Saved again unchanged, the amount stays: the line's tax is never added.
    const QList<AttachmentRecord> list = LoadAttachmentRecords(d, line);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].amount.format(), QStringLiteral("12.00"));
    // The formatted "12.00" goes back in as typed text, as when a user opens a record and saves it
    // untouched.
    ASSERT_FALSE(SaveAttachmentRecord(d, line, r.id, input(list[0].amount.format()), zhang).refusal);
    EXPECT_EQ(LoadAttachmentRecords(d, line)[0].amount, Money::fromYuan(12));
    // The first save stored a count of 0 and the second replaced it with the default 2, so the
    // total is 2.
    EXPECT_EQ(BillCountTotal(LoadAttachmentRecords(d, line)), QStringLiteral("2"));
}

// Each refusal has a single cause: li is tried while the claim is still open, then zhang on the
// submitted claim, and the unknown ids only after the claim is open again.
TEST_F(AttachmentRecordsTest, WritesRecheckTheClaimAndRefusalsWriteNothing)
{
    const qint64 rec = SaveAttachmentRecord(d, line, 0, input(QStringLiteral("50")), zhang).id;
    // Another clerk, a submitted claim, a deleted line: refused, nothing written.
    EXPECT_TRUE(SaveAttachmentRecord(d, line, rec, input(QStringLiteral("60")), li).refusal);
    d.exec(QStringLiteral("UPDATE 报销单表 SET 报批日期 = ? WHERE 报销单ID = ?"), {kNow, claim});
    EXPECT_TRUE(SaveAttachmentRecord(d, line, 0, input(QStringLiteral("60")), zhang).refusal);
    // Deleting returns the refusal itself, so true means that the record was kept.
    EXPECT_TRUE(DeleteAttachmentRecord(d, line, rec, zhang));
    // The picture is encoded before the refusal: its pixels are set, so the
    // encoder reads no uninitialised memory.
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::white);
    EXPECT_TRUE(StorePicture(d, line, rec, picture, zhang).refusal);
    // Without clearing the date, the next two calls would be refused for the submission and would
    // prove nothing about the ids.
    d.exec(QStringLiteral("UPDATE 报销单表 SET 报批日期 = NULL WHERE 报销单ID = ?"), {claim});
    EXPECT_TRUE(SaveAttachmentRecord(d, line + 999, 0, input(QStringLiteral("60")), zhang).refusal);
    EXPECT_TRUE(SaveAttachmentRecord(d, line, rec + 999, input(QStringLiteral("60")), zhang).refusal) << "a record deleted elsewhere";
    // One row still at 50 rules out all three slips at once: an added row, an overwritten amount
    // and a deletion.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 报销附件")), 1);
    EXPECT_EQ(LoadAttachmentRecords(d, line)[0].amount, Money::fromYuan(50));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 报销附件图片")), 0);
}

// Both records hang on the same line, so a deletion that went by line instead of by record would
// also take the other one's picture.
TEST_F(AttachmentRecordsTest, DeletingARecordDeletesItsPicturesAndFiles)
{
    const qint64 rec = SaveAttachmentRecord(d, line, 0, input(QStringLiteral("50")), zhang).id;
    const qint64 other = SaveAttachmentRecord(d, line, 0, input(QStringLiteral("50")), zhang).id;
    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(StorePicture(d, line, rec, img, zhang).ok);
    ASSERT_TRUE(StoreDocumentFile(d, line, rec, file(QStringLiteral("a.PDF"), "%PDF-1.4 x"), zhang).ok);
    ASSERT_TRUE(StorePicture(d, line, other, img, zhang).ok);
    EXPECT_FALSE(DeleteAttachmentRecord(d, line, rec, zhang));
    // Pictures and document files share this table, so the zero covers the PDF as well as the
    // picture.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 报销附件图片 WHERE 附件ID = ?"), {rec}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 报销附件图片 WHERE 附件ID = ?"), {other}), 1);
}

TEST(AttachmentPictures, FittedAndThumbnailSizes)
{
    // The six pictures: a wide one is limited in width, any other in height.
    const struct { QSize in, fitted, thumb; } cases[] = {
        {{2048, 1536}, {1024, 768}, {75, 56}},
        {{1500, 1000}, {1024, 683}, {75, 50}},
        {{2560, 1920}, {1024, 768}, {75, 56}},
        {{1000, 900}, {1000, 900}, {75, 68}},
        {{800, 800}, {768, 768}, {56, 56}}, // square: limited in height
        {{900, 1000}, {691, 768}, {51, 56}},
        {{40, 30}, {40, 30}, {40, 30}},
    };
    for (const auto &c : cases) {
        // A picture wider than high is held to 1024 across and its height just follows: 1500x1000
        // gives 1000 * 1024 / 1500 = 682.7, so 683, while 1000x900 stays as it is although 900 is
        // above 768. Otherwise the height is held to 768: 900x1000 gives 691x768. Small pictures
        // are not enlarged.
        EXPECT_EQ(FittedSize(c.in), c.fitted) << c.in.width() << "x" << c.in.height();
        // The thumbnail is worked out from the fitted size, not from the original: 1024x683 gives
        // 683 * 75 / 1024 = 50.02, so 75x50.
        EXPECT_EQ(ThumbnailSize(c.fitted), c.thumb) << c.in.width() << "x" << c.in.height();
    }
}

// The picture has one colour throughout, so averaging neighbouring pixels must give that colour
// back; the margin of 2 leaves room for rounding only.
TEST(AttachmentPictures, ScalingKeepsBrightness)
{
    for (const QSize size : {QSize(2048, 1536), QSize(1500, 1000), QSize(2560, 1920)}) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(QColor(200, 120, 40));
        const QImage fitted = FitPicture(img);
        const QImage thumb = MakeThumbnail(fitted);
        for (const QImage &out : {fitted, thumb}) {
            const QColor c = out.pixelColor(out.width() / 2, out.height() / 2);
            EXPECT_NEAR(c.red(), 200, 2);
            EXPECT_NEAR(c.green(), 120, 2);
            EXPECT_NEAR(c.blue(), 40, 2);
        }
        // The JPEG round trip keeps them too.
        QImage back;
        ASSERT_TRUE(back.loadFromData(SavePictureAsJpeg(fitted, 64), "JPEG"));
        EXPECT_EQ(back.size(), fitted.size());
        // JPEG is lossy, so the margin is wider here than for scaling alone.
        EXPECT_NEAR(back.pixelColor(10, 10).red(), 200, 6);
    }
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::gray);
    EXPECT_FALSE(SavePictureAsJpeg(small, 150).isEmpty()) << "out of range: the default";
    EXPECT_FALSE(SavePictureAsJpeg(small, 0).isEmpty());
}

TEST_F(AttachmentRecordsTest, FilesAreStoredWholeAndOnlyHarmlessTypesOpen)
{
    const qint64 rec = SaveAttachmentRecord(d, line, 0, input(QStringLiteral("50")), zhang).id;
    // 70000 bytes run past 64 KiB, and since 7 and 256 have no common factor, i * 7 passes through
    // all 256 byte values. A cut at a zero byte or a changed line end would therefore show in the
    // comparison.
    QByteArray bytes(70000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    // The name has two dots: only the part after the last one counts, and its capitals are kept in
    // 后缀.
    const UploadResult r = StoreDocumentFile(d, line, rec, file(QStringLiteral("报告.final.DOCX"), bytes), zhang);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT 后缀 FROM 报销附件图片 WHERE ID = ?"), {r.id}).toString(), QStringLiteral("DOCX"));
    QString message;
    const QString copy = WriteStoredAttachmentCopy(d, r.id, &message);
    ASSERT_FALSE(copy.isEmpty()) << message.toStdString();
    // The copy gets a fixed name plus the stored suffix; nothing of the original file name is
    // used.
    EXPECT_TRUE(copy.endsWith(QStringLiteral("MyPictureFile/附件.DOCX")));
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);

    // Refused: other types, an empty file, a missing file.
    EXPECT_FALSE(StoreDocumentFile(d, line, rec, file(QStringLiteral("run.sh"), "#!/bin/sh"), zhang).ok);
    // The extension is an accepted one, so it is the missing content that gets this file refused.
    EXPECT_FALSE(StoreDocumentFile(d, line, rec, file(QStringLiteral("empty.pdf"), QByteArray()), zhang).ok);
    EXPECT_FALSE(StoreDocumentFile(d, line, rec, dir.filePath(QStringLiteral("none.pdf")), zhang).ok);
    // A claim submitted meanwhile takes no file: nothing is written.
    const int stored = count(QStringLiteral("SELECT COUNT(*) FROM 报销附件图片"));
    d.exec(QStringLiteral("UPDATE 报销单表 SET 报批日期 = ? WHERE 报销单ID = (SELECT 报销单ID FROM 报销单明细 WHERE ID = ?)"), {kNow, line});
    const UploadResult late = StoreDocumentFile(d, line, rec, file(QStringLiteral("late.pdf"), "%PDF-1.4 y"), zhang);
    EXPECT_FALSE(late.ok);
    EXPECT_FALSE(late.refusal.text.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 报销附件图片")), stored);
    d.exec(QStringLiteral("UPDATE 报销单表 SET 报批日期 = NULL WHERE 报销单ID = (SELECT 报销单ID FROM 报销单明细 WHERE ID = ?)"), {line});
    // A text file named .jpg is no picture.
    EXPECT_TRUE(ReadPicture(file(QStringLiteral("fake.jpg"), "hello")).isNull());

    // Rows written elsewhere with a launcher or a path as their type never open.
    for (const QString &suffix : {QStringLiteral("desktop"), QStringLiteral("../x"), QStringLiteral("sh")}) {
        // Inserting directly goes past the type check in StoreDocumentFile, so the copying side
        // has to check the suffix itself. A suffix such as "../x" would otherwise become part of
        // the path being written.
        const qint64 id = d.insert(QStringLiteral("INSERT INTO 报销附件图片 (附件ID, J图片, 后缀) VALUES (?, ?, ?)"),
                                   {rec, QByteArray("[Desktop Entry]"), suffix});
        // Emptied each round, so that a text left from the previous suffix cannot satisfy the
        // check.
        message.clear();
        EXPECT_TRUE(WriteStoredAttachmentCopy(d, id, &message).isEmpty()) << suffix.toStdString();
        EXPECT_FALSE(message.isEmpty());
    }
    EXPECT_TRUE(WriteStoredAttachmentCopy(d, 987654, &message).isEmpty());
    EXPECT_EQ(message, QStringLiteral("【报销附件图片】表中没有报销单附件数据记录！"));

    // A picture row with a broken thumbnail lists without one.
    d.exec(QStringLiteral("INSERT INTO 报销附件图片 (附件ID, J图片, J图标, 后缀) VALUES (?, ?, ?, 'Jpg')"),
           {rec, QByteArray("x"), QByteArray("broken")});
    const auto strip = LoadStoredAttachments(d, rec);
    ASSERT_FALSE(strip.isEmpty());
    // The rows inserted before this one have suffixes that are no picture types, so this also
    // shows that the newest row comes last and that "Jpg" in mixed case counts as a picture.
    EXPECT_TRUE(strip.last().isPicture());
    EXPECT_TRUE(strip.last().thumbnail.isNull());
}

TEST(AttachmentPictures, SuffixAndFilters)
{
    EXPECT_EQ(SuffixOf(QStringLiteral("/票据/报告.final.DOCX")), QStringLiteral("DOCX"));
    // A dot in a folder name is not the start of a suffix.
    EXPECT_EQ(SuffixOf(QStringLiteral("/a.b/noext")), QString());
    EXPECT_TRUE(IsPictureExtension(QStringLiteral("JPG")));
    EXPECT_TRUE(IsPictureExtension(QStringLiteral("Jpeg")));
    EXPECT_FALSE(IsPictureExtension(QStringLiteral("png")));
    EXPECT_TRUE(IsDocumentExtension(QStringLiteral("Pdf")));
    EXPECT_FALSE(IsDocumentExtension(QStringLiteral("desktop")));
    EXPECT_EQ(LeadingNumber(QStringLiteral("12a")), 12);
    EXPECT_EQ(LeadingNumber(QStringLiteral("abc")), 0);
}

// The picture and document filters list each extension once and find files
// whatever the letter case of their extension, as the file dialogs match.
TEST(AttachmentPictures, FiltersListEachExtensionOnceAndMatchAnyCase)
{
    QTemporaryDir dir;
    // Opening for writing is enough to create the files; they stay empty because only their names
    // are matched.
    for (const char *name : {"a.JPG", "b.jpeg", "c.Bmp", "d.png", "e.PDF", "f.Docx"})
        QFile(dir.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    // Pulls the patterns out of a Qt filter such as "Label (*.a *.b);;Label (*.c)". Taking the
    // text after the last opening bracket lets a label have brackets of its own.
    auto patterns = [](const QString &filter) {
        QStringList out;
        for (const QString &part : filter.split(QStringLiteral(";;"))) {
            const QString inner = part.section(QLatin1Char('('), -1).section(QLatin1Char(')'), 0, 0);
            out += inner.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
        return out;
    };
    for (const QString &filter : {PictureFilter(), DocumentFilter()}) {
        const QStringList list = patterns(filter);
        QStringList lower = list;
        for (QString &p : lower)
            p = p.toLower();
        // Folding to lower case first makes "*.JPG" and "*.jpg" count as the same entry, so
        // listing both would shorten this list and fail the comparison.
        lower.removeDuplicates();
        EXPECT_EQ(lower.size(), list.size()) << filter.toStdString();
    }
    // entryList() ignores letter case unless QDir::CaseSensitive is given, so a single pattern
    // finds a.JPG too. d.png appears in neither result, which also rules out a catch-all pattern
    // in either filter.
    const QStringList pictures = QDir(dir.path()).entryList(patterns(PictureFilter()), QDir::Files, QDir::Name);
    EXPECT_EQ(pictures, (QStringList{QStringLiteral("a.JPG"), QStringLiteral("b.jpeg"), QStringLiteral("c.Bmp")}));
    const QStringList documents = QDir(dir.path()).entryList(patterns(DocumentFilter()), QDir::Files, QDir::Name);
    EXPECT_EQ(documents, (QStringList{QStringLiteral("e.PDF"), QStringLiteral("f.Docx")}));
}

} // namespace

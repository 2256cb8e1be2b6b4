// The contract attachment files without a window: pieces, names, uploads.
#include "contract_dialogs.h"
#include "contract_fixture.h"

#include "common/blob.h"
#include "contracts/contract_attachments.h"

#include <QFile>
#include <QRandomGenerator>

using namespace contracts;

namespace {

// Puts files of known content through UploadAttachment and reads them back, either raw from the
// table with stored() or as a file written by WriteAttachmentCopy. The scratch directory holds
// both the sources and the copies. The pure helpers for pieces, names and captions are tested with
// tables of cases and need no row.
class AttachmentTest : public contracttest::ContractTest {
protected:
    QString file(const QString &name, const QByteArray &bytes) { return contracttest::ScratchFile(tdb.scratchDir(), name, bytes); }
    // Fills the array with values from 0 to 255, zero bytes included, so that content cut at a
    // zero byte would fail the comparison. The content differs from run to run.
    static QByteArray randomBytes(int n)
    {
        QByteArray b(n, '\0');
        for (int i = 0; i < n; ++i)
            b[i] = char(QRandomGenerator::global()->bounded(256));
        return b;
    }
    // Returns the variant rather than bytes, because a NULL column and an empty blob would look
    // alike after toByteArray(). The id must belong to an existing row, as the result is
    // dereferenced directly.
    QVariant stored(qint64 id) const
    {
        return d.queryOne(QStringLiteral("SELECT 附件 FROM 合同附件 WHERE ID = ?"), {id})->value(QStringLiteral("附件"));
    }
};

TEST_F(AttachmentTest, FilesAreCutIntoTheRestFirstThenWholePieces)
{
    const struct {
        qint64 size;
        int maximum;
        QList<int> values;
    } cases[] = {{5000, 3, {1, 2, 3}}, {2048, 2, {2}}, {2049, 2, {1, 2}}, {7, 1, {1}}, {0, 0, {}}};
    for (const auto &c : cases) {
        const PieceProgress p = PiecesOf(c.size);
        EXPECT_EQ(p.maximum, c.maximum) << c.size;
        EXPECT_EQ(p.values, c.values) << c.size;
    }
}

TEST_F(AttachmentTest, ChosenNamesSplitAtTheFirstDotAndUnsafeNamesAreRefused)
{
    // The folder is dropped first, with either kind of slash, and the split comes after it.
    // Everything behind the first dot is the type, so "报告.final.doc" gives "final.doc". A name
    // without a dot has no type at all, which differs from an empty one.
    const SplitName a = SplitFileName(QStringLiteral("C:\\文档\\报告.final.doc"));
    EXPECT_EQ(a.name, QStringLiteral("报告"));
    EXPECT_EQ(a.type.value_or(QString()), QStringLiteral("final.doc"));
    const SplitName b = SplitFileName(QStringLiteral("/home/u/说明"));
    EXPECT_EQ(b.name, QStringLiteral("说明"));
    EXPECT_FALSE(b.type.has_value());

    // A refused row has one bad field, so the message tells which check answered. A field of
    // blanks counts as empty, but blanks around a real name are accepted, as the last row shows
    // with its empty message.
    const struct {
        const char *path, *name, *type, *message;
    } cases[] = {
        {"", "x", "doc", "请输入文件路径！"},
        {"/tmp/a", "  ", "doc", "请输入文件名！"},
        {"/tmp/a", "x", " ", "请选择文件类型！"},
        {"/tmp/a", "../x", "doc", "文件名和文件类型不能包含路径（/ \\ ..）！"},
        {"/tmp/a", "a/b", "doc", "文件名和文件类型不能包含路径（/ \\ ..）！"},
        {"/tmp/a", "x", "..", "文件名和文件类型不能包含路径（/ \\ ..）！"},
        {"/tmp/a", " 报告 ", "doc", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CheckUpload(QString::fromUtf8(c.path), QString::fromUtf8(c.name), QString::fromUtf8(c.type)),
                  QString::fromUtf8(c.message))
            << c.name;
    // The copy path applies the same rule to names that climb out of the folder and answers with
    // an empty path.
    EXPECT_TRUE(AttachmentCopyPath(tdb.scratchDir(), QStringLiteral("../x"), QStringLiteral("doc")).isEmpty());
    // The contract number is the part of the caption before the blank. A caption without a blank
    // yields no number.
    EXPECT_EQ(ContractNoOfCaption(QStringLiteral("HT-1 电梯维保")).value_or(QString()), QStringLiteral("HT-1"));
    EXPECT_FALSE(ContractNoOfCaption(QStringLiteral("Label1")).has_value());
}

TEST_F(AttachmentTest, AnUploadStoresTheFilesBytesAndAnEmptyFileStaysNull)
{
    const QByteArray bytes = randomBytes(5000);
    QList<int> values;
    const qint64 id = UploadAttachment(d, QStringLiteral("HT-1"), QStringLiteral(" 报告 "), QStringLiteral("doc"),
                                       file(QStringLiteral("a.bin"), bytes), QStringLiteral("1004"), now,
                                       [&](int maximum, int value) {
                                           EXPECT_EQ(maximum, 3);
                                           values << value;
                                       });
    // The callback is first told 0, then one value for the rest of 904 bytes and one for each of
    // the two whole pieces.
    EXPECT_EQ(values, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(stored(id).toByteArray(), bytes);
    // The blanks around the name are stored as given. The check looks past them but does not alter
    // the name.
    EXPECT_EQ(ReadAttachments(d, QStringLiteral("HT-1"))[0].name, QStringLiteral(" 报告 "));
    const qint64 empty = UploadAttachment(d, QStringLiteral("HT-1"), QStringLiteral("空"), QStringLiteral("txt"),
                                          file(QStringLiteral("e.bin"), QByteArray()), QStringLiteral("1004"), now);
    EXPECT_TRUE(stored(empty).isNull());
    // 0 and 7 bytes leave no copy to open.
    const qint64 seven = UploadAttachment(d, QStringLiteral("HT-1"), QStringLiteral("七"), QStringLiteral("txt"),
                                          file(QStringLiteral("s.bin"), "1234567"), QStringLiteral("1004"), now);
    for (qint64 i : {empty, seven})
        EXPECT_FALSE(WriteAttachmentCopy(d, i, tdb.scratchDir() + QStringLiteral("/copy.txt")));
    EXPECT_TRUE(WriteAttachmentCopy(d, id, tdb.scratchDir() + QStringLiteral("/copy.doc")));
    QFile copy(tdb.scratchDir() + QStringLiteral("/copy.doc"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), bytes);
    EXPECT_TRUE(DeleteAttachment(d, id));
    // The row went with the first call, so the second finds nothing to delete and reports that
    // with false.
    EXPECT_FALSE(DeleteAttachment(d, id));
}

TEST_F(AttachmentTest, AFailureMidUploadWritesNothing)
{
    // 5000 bytes report the values 1 to 3, so throwing at 2 breaks off the upload after the rest
    // was already reported. A source of 2047 bytes or fewer would never reach 2.
    SetUploadPieceHook([](int value) {
        if (value == 2)
            throw common::FileError("磁盘读取失败");
    });
    EXPECT_THROW(UploadAttachment(d, QStringLiteral("HT-1"), QStringLiteral("报告"), QStringLiteral("doc"),
                                  file(QStringLiteral("a.bin"), randomBytes(5000)), QStringLiteral("1004"), now),
                 common::FileError);
    // The hook stays set until it is replaced. Left in place, it could interfere with later
    // uploads, including the next one here, which has to fail for its missing source.
    SetUploadPieceHook({});
    EXPECT_THROW(UploadAttachment(d, QStringLiteral("HT-1"), QStringLiteral("报告"), QStringLiteral("doc"),
                                  tdb.scratchDir() + QStringLiteral("/missing.bin"), QStringLiteral("1004"), now),
                 common::FileError);
    // One count covers both failed uploads: neither the one broken off nor the one without a
    // source may leave a row.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 合同附件")).toInt(), 0);
}

// The upload checks hold without the window: what CheckUpload refuses is not
// stored, and says why.
TEST_F(AttachmentTest, AnUploadTheChecksRefuseWritesNothing)
{
    // The source exists and is readable, so the refusals below come from the checks and not from a
    // failed read.
    const QString source = file(QStringLiteral("a.bin"), randomBytes(100));
    struct Case {
        QString name, type, path, refusal;
    };
    const QList<Case> cases{
        {QStringLiteral("../逃出"), QStringLiteral("doc"), source, QStringLiteral("文件名和文件类型不能包含路径（/ \\ ..）！")},
        {QStringLiteral("报告"), QStringLiteral("a/doc"), source, QStringLiteral("文件名和文件类型不能包含路径（/ \\ ..）！")},
        {QStringLiteral("  "), QStringLiteral("doc"), source, QStringLiteral("请输入文件名！")},
        {QStringLiteral("报告"), QString(), source, QStringLiteral("请选择文件类型！")},
        {QStringLiteral("报告"), QStringLiteral("doc"), QString(), QStringLiteral("请输入文件路径！")},
    };
    for (const Case &c : cases) {
        try {
            UploadAttachment(d, QStringLiteral("HT-1"), c.name, c.type, c.path, QStringLiteral("1004"), now);
            // Reached only when the upload did not throw, which means that a refused name, type or
            // path got through.
            ADD_FAILURE() << c.name.toStdString() << " was stored";
        } catch (const common::FileError &e) {
            EXPECT_EQ(e.description(), c.refusal) << c.name.toStdString();
        }
    }
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 合同附件")).toInt(), 0);
}

} // namespace

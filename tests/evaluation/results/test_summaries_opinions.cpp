// Self-summaries (lists, save, submission) and the opinion query and export.
#include "results_fixture.h"

#include "evaluation/results/opinions.h"
#include "evaluation/results/summaries.h"

#include "common/lookups.h"

#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>
#include <zip.h>

using namespace evaluation;
using namespace evaluation::results;

namespace {

class SummariesTest : public ResultsTest {
protected:
    qint64 scheme = 0;
    const QString post = QStringLiteral("P006");
    void SetUp() override
    {
        ResultsTest::SetUp();
        scheme = addScheme(QStringLiteral("R-01"), QStringLiteral("结果体系"), DeptSchemeType);
    }
    // Summary items come first and the plain ones go on with the same count, so two summary items
    // and the default plain one are numbered S1, S2 and N3. The last argument, true, is what sets
    // a summary item apart.
    qint64 summarySheet(const QString &evaluee, const QString &summaryPost, int summaryItems, int otherItems = 1)
    {
        const qint64 sheet = addSheet(scheme, evaluee, QStringLiteral("第一轮"), {}, false, {}, QDate(2025, 4, 1), summaryPost);
        int n = 0;
        for (int i = 0; i < summaryItems; ++i)
            addSheetItem(sheet, QStringLiteral("S%1").arg(++n), 10, {}, SubjectiveData, QStringLiteral("无"), {}, true);
        for (int i = 0; i < otherItems; ++i)
            addSheetItem(sheet, QStringLiteral("N%1").arg(++n), 10);
        return sheet;
    }
};

TEST_F(SummariesTest, ListsHoldTheSheetsOfTheSummaryPostWithSummaryItems)
{
    const qint64 two = summarySheet(QStringLiteral("甲"), post, 2);
    summarySheet(QStringLiteral("乙"), post, 0);                  // no summary item
    summarySheet(QStringLiteral("丙"), QStringLiteral("P007"), 1); // another post
    summarySheet(QStringLiteral("丁"), QString(), 1);              // no summary post
    const qint64 done = summarySheet(QStringLiteral("戊"), post, 1);
    // The date is set by hand, without SubmitSheet, so this column alone decides which of the two
    // lists holds the sheet.
    d.exec(QStringLiteral("UPDATE 考评表索引 SET 考评小结提交日期 = ? WHERE 考评表ID = ?"), {QDateTime(QDate(2025, 4, 2), QTime(9, 0)), done});
    const QList<SummarySheet> awaiting = SummarySheets(d, post, false);
    ASSERT_EQ(awaiting.size(), 1);
    EXPECT_EQ(awaiting[0].id, two);
    EXPECT_EQ(awaiting[0].scheme, QStringLiteral("结果体系"));
    EXPECT_EQ(awaiting[0].period(), QStringLiteral("2025-01-01 - 2025-03-31"));
    const QList<SummarySheet> submitted = SummarySheets(d, post, true);
    ASSERT_EQ(submitted.size(), 1);
    EXPECT_EQ(submitted[0].id, done);
    EXPECT_EQ(SheetSummaryItems(d, two).size(), 2);
}

TEST_F(SummariesTest, SaveStoresTextsAsTypedAndBlanksAsNull)
{
    const qint64 sheet = summarySheet(QStringLiteral("甲"), post, 3);
    const QList<SummaryItem> items = SheetSummaryItems(d, sheet);
    // Outer blanks, an apostrophe, quotation marks and a CRLF have to come back unchanged, so a
    // save that trims the text or pastes it into the SQL would fail here.
    const QString quoted = QStringLiteral("  它's \"引号\"\r\n第二行  ");
    const QString longText(10000, QChar(0x5b57));
    SaveSummaries(d, {{items[0].id, quoted}, {items[1].id, QStringLiteral("   ")}, {items[2].id, longText}});
    const QList<SummaryItem> back = SheetSummaryItems(d, sheet);
    EXPECT_EQ(back[0].text, quoted);
    // Read from the table itself, since an empty text in a SummaryItem need not tell NULL from
    // stored blanks.
    EXPECT_TRUE(value(QStringLiteral("SELECT 小结 FROM 考评表 WHERE ID = ?"), {items[1].id}).isNull());
    EXPECT_EQ(back[2].text.size(), 10000);

    EXPECT_EQ(SubmitSheet(d, sheet), SubmitOutcome::Missing) << "a blank summary counts as missing";
    EXPECT_TRUE(value(QStringLiteral("SELECT 考评小结提交日期 FROM 考评表索引 WHERE 考评表ID = ?"), {sheet}).isNull());

    // Only the blank item is passed. The submission below succeeds only if the two texts saved
    // earlier are kept, so items left out of a save must not be cleared.
    SaveSummaries(d, {{items[1].id, QStringLiteral("补上")}});
    // The two seconds of slack keep the comparison from failing when the stored time is coarser
    // than the clock reading.
    const QDateTime before = common::ServerDateTime(d).addSecs(-2);
    EXPECT_EQ(SubmitSheet(d, sheet), SubmitOutcome::Submitted);
    const QDateTime stamp = db::toDateTime(value(QStringLiteral("SELECT 考评小结提交日期 FROM 考评表索引 WHERE 考评表ID = ?"), {sheet}));
    EXPECT_GE(stamp, before) << "the server's present moment";
    EXPECT_EQ(SubmitSheet(d, sheet), SubmitOutcome::AlreadySubmitted);

    // A submitted sheet's summaries are no longer written, all or nothing.
    EXPECT_THROW(SaveSummaries(d, {{items[0].id, QStringLiteral("改")}}), std::runtime_error);
    EXPECT_EQ(SheetSummaryItems(d, sheet)[0].text, quoted);
}

class OpinionsTest : public SummariesTest {};

TEST_F(OpinionsTest, QueryTakesPublishedSheetsWhollyInsideThePeriodOnce)
{
    const qint64 other = addScheme(QStringLiteral("R-02"), QStringLiteral("其他体系"), DeptSchemeType);
    // Moving the second scheme to department 1002 keeps it out of the lists for 1001 below, while
    // QueryOpinions can still reach it by its id.
    d.exec(QStringLiteral("UPDATE 考评体系标识 SET 考评负责部门代号 = '1002' WHERE 标识ID = ?"), {other});
    const qint64 a = addSheet(scheme, QStringLiteral("甲"), QStringLiteral("第一轮"), 80, true);
    const qint64 b = addSheet(scheme, QStringLiteral("乙"), QStringLiteral("第一轮"), 80, true);
    const qint64 open = addSheet(scheme, QStringLiteral("丙"), QStringLiteral("第一轮"), {}, false);
    const qint64 o = addSheet(other, QStringLiteral("丁"), QStringLiteral("第一轮"), 80, true);
    addOpinion(a, QStringLiteral("1001"), QStringLiteral("P003"), QStringLiteral("同样的意见"));
    // The same text on two sheets and from two posts gives one row, so neither the evaluee nor the
    // post sets rows apart.
    addOpinion(b, QStringLiteral("1001"), QStringLiteral("P004"), QStringLiteral("同样的意见"));
    addOpinion(b, QStringLiteral("1001"), QStringLiteral("P005"), {});
    addOpinion(open, QStringLiteral("1001"), QStringLiteral("P003"), QStringLiteral("未公布"));
    addOpinion(o, QStringLiteral("1001"), QStringLiteral("P003"), QStringLiteral("别的体系"));

    EXPECT_EQ(DepartmentSchemes(d, QStringLiteral("1001")).size(), 1);
    const QList<Period> periods = DepartmentPeriods(d, QStringLiteral("1001"));
    ASSERT_EQ(periods.size(), 1);
    EXPECT_EQ(periods[0].start.date(), Start);

    // The range equals the sheets' own dates, so both ends are inclusive. The opinion on the
    // unpublished sheet drops out and the two equal ones merge; the one without text is kept as a
    // row and sorts first.
    const QList<OpinionRow> rows = QueryOpinions(d, {scheme}, Start, End);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].opinion, QString());
    EXPECT_EQ(rows[1].opinion, QStringLiteral("同样的意见"));
    EXPECT_EQ(QueryOpinions(d, {scheme, other}, Start, End).size(), 3);
    EXPECT_TRUE(QueryOpinions(d, {scheme}, Start.addDays(1), End).isEmpty()) << "the sheet starts before the range";
    EXPECT_TRUE(QueryOpinions(d, {scheme}, Start, End.addDays(-1)).isEmpty()) << "the sheet ends after the range";
    EXPECT_TRUE(QueryOpinions(d, {scheme}, End, Start).isEmpty()) << "a reversed range finds nothing";
    EXPECT_TRUE(QueryOpinions(d, {}, Start, End).isEmpty());
}

// Returns the unpacked bytes of one entry, or an empty array when the archive does not open or
// lacks the entry, so a missing part fails the caller's text checks. zip_stat comes first because
// the buffer needs the unpacked size before the read.
QByteArray ZipEntry(const QString &path, const char *name)
{
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!za)
        return {};
    QByteArray out;
    zip_stat_t st;
    if (zip_stat(za, name, 0, &st) == 0) {
        zip_file_t *f = zip_fopen(za, name, 0);
        out.resize(qsizetype(st.size));
        zip_fread(f, out.data(), st.size);
        zip_fclose(f);
    }
    zip_close(za);
    return out;
}

TEST_F(OpinionsTest, ExportWritesDocxOrRtfAndNothingWhereItCannot)
{
    QTemporaryDir dir;
    OpinionDocument doc;
    doc.periodLine = QStringLiteral("2025-01-01 至 2025-03-31");
    doc.rows = {{QStringLiteral("体系<甲>"), QStringLiteral("总经理办公室"), QStringLiteral("意见一\r\n第二行 & 引号\"")}};
    // The title ends at the first dot of the file name, not at the suffix, and a name without a
    // dot is taken whole.
    EXPECT_EQ(DocumentTitle(dir.filePath(QStringLiteral("考评.意见.docx"))), QStringLiteral("考评"));
    EXPECT_EQ(DocumentTitle(dir.filePath(QStringLiteral("无点"))), QStringLiteral("无点"));

    const QString docx = dir.filePath(QStringLiteral("考评意见.docx"));
    QString error;
    ASSERT_TRUE(WriteOpinionDocument(docx, doc, &error)) << error.toStdString();
    const QString body = QString::fromUtf8(ZipEntry(docx, "word/document.xml"));
    // The two lines of the opinion are looked for separately, which leaves open how the line break
    // is written. Angle brackets and the ampersand must arrive escaped, or the XML would be
    // malformed.
    const QStringList order = {QStringLiteral("考评意见"), QStringLiteral("2025-01-01 至 2025-03-31"), QStringLiteral("体系&lt;甲&gt;"),
                               QStringLiteral("总经理办公室"), QStringLiteral("意见：意见一"), QStringLiteral("第二行 &amp; 引号")};
    int at = 0;
    for (const QString &t : order) {
        const int found = body.indexOf(t, at);
        EXPECT_GT(found, -1) << t.toStdString();
        // Each search starts at the previous find, which proves the order. A miss gives -1, and
        // qMax then keeps the old position so the remaining texts are still checked.
        at = qMax(at, found);
    }
    // w:sz counts half points, so 20 is 10 pt; the RTF control word fs20 further down uses the
    // same unit.
    EXPECT_TRUE(body.contains(QStringLiteral("<w:sz w:val=\"20\"/>"))) << "entries in 10 pt";
    EXPECT_TRUE(QString::fromUtf8(ZipEntry(docx, "docProps/core.xml")).contains(QStringLiteral("<dc:title>考评意见</dc:title>")));

    const QString rtf = dir.filePath(QStringLiteral("考评意见.rtf"));
    ASSERT_TRUE(WriteOpinionDocument(rtf, doc, &error));
    QFile f(rtf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("{\\rtf1"));
    EXPECT_TRUE(bytes.contains("\\fs20"));

    // The folder does not exist, and the writer must report that instead of creating it.
    const QString nowhere = dir.filePath(QStringLiteral("没有的目录/意见.docx"));
    EXPECT_FALSE(WriteOpinionDocument(nowhere, doc, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(nowhere));
}

} // namespace

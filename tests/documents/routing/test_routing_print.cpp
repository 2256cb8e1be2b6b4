// The approval-result page and its pieces: status texts, the opinion print
// template, the widest div and the built page.
#include "routing_fixture.h"

#include "documents/routing/routing_print.h"

using namespace documents::routing;

namespace {

// Adds what the result page needs beyond the common fixture: a department and a drafter, so that
// codes on the document can be turned into 行政部 and 拟稿甲.
class Print : public routingtest::RoutingFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the inserts below already use its database.
        RoutingFixture::SetUp();
        db.exec(QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('1001', '行政部')"));
        db.exec(QStringLiteral("INSERT INTO 员工档案 (工号, 姓名) VALUES ('2000', '拟稿甲')"));
    }
    // Deletes before inserting, so a code has at most one row. An invalid QVariant leaves no row
    // at all, which is how a test asks for a missing setting.
    void setSetting(const QString &code, const QVariant &value)
    {
        db.exec(QStringLiteral("DELETE FROM SystemSetup WHERE Code = ?"), {code});
        if (value.isValid())
            db.exec(QStringLiteral("INSERT INTO SystemSetup (Code, Value) VALUES (?, ?)"), {code, value});
    }
};

TEST_F(Print, StatusTexts)
{
    struct Case {
        bool approval;
        bool ended;
        bool withdrawn;
        QVariant agreed;
        bool sealPending;
        const char *text;
    };
    // The order of precedence shows in the rows: a circulated document is named as such though
    // ended and agreed, and withdrawal wins over an agreement. An ended approval without a result
    // gives an empty text.
    const Case cases[] = {
        {false, true, false, 1, false, "该文件是传阅件"},
        {true, false, false, QVariant(), true, "审批通过，等待盖章"},
        {true, false, false, QVariant(), false, "审批未结束，正在流转。"},
        {true, true, true, 1, false, "文件已经撤销"},
        {true, true, false, 1, false, "审批通过"},
        {true, true, false, 0, false, "审批未通过"},
        {true, true, false, QVariant(), false, ""},
    };
    for (const Case &c : cases) {
        routingtest::DocFields f;
        f.approval = c.approval;
        const qint64 doc = makeDocument(f);
        // Ended and withdrawn are expressed by their dates alone; the flag columns are left as
        // makeDocument set them.
        db.exec(QStringLiteral("UPDATE XZ文件记录 SET 结束日期 = ?, 撤销日期 = ?, 是否同意 = ? WHERE UniqueID = ?"),
                {c.ended ? QVariant(QDateTime(QDate(2025, 2, 1), QTime(9, 0))) : QVariant(),
                 c.withdrawn ? QVariant(QDateTime(QDate(2025, 2, 1), QTime(9, 0))) : QVariant(), c.agreed, doc});
        // A pending row at step -1 is what turns "still in circulation" into "waiting for the
        // seal".
        if (c.sealPending)
            deliver(doc, QStringLiteral("P900"), -1);
        EXPECT_EQ(ApprovalStatusText(db, doc), QString::fromUtf8(c.text)) << c.text;
    }
}

TEST_F(Print, TemplateIsFilledWithResultWordAndOpinions)
{
    // 《结果》 stands in the template twice, so replacing just the first occurrence would fail.
    const QString templ = QStringLiteral("<h1>《文件标题》</h1>《文件编号》|《部门》|《发文人》|《提交日期》|《结束时间》|《结果》|《审阅意见》|《结果》");
    const QList<OpinionLine> lines = {{QStringLiteral("2025-01-03 10:00:00\r\n行政部 主管 甲"), QStringLiteral("同意\r\n请办理")},
                                      {QStringLiteral("行政部 经理 乙"), QStringLiteral("已阅")}};
    struct Case {
        bool ended;
        QVariant agreed;
        bool notice;
        const char *word;
    };
    // The result word depends on more than the agreement: an open document is 未结束 even with agreed
    // = 1, a notice ends as 结束, and a missing result reads as 不同意.
    const Case cases[] = {{true, 1, false, "同意"}, {true, 0, false, "不同意"}, {true, QVariant(), false, "不同意"},
                          {true, 1, true, "结束"}, {false, 1, false, "未结束"}};
    for (const Case &c : cases) {
        routingtest::DocFields f;
        f.notice = c.notice;
        const qint64 doc = makeDocument(f);
        db.exec(QStringLiteral("UPDATE XZ文件记录 SET 结束日期 = ?, 是否同意 = ? WHERE UniqueID = ?"),
                {c.ended ? QVariant(QDateTime(QDate(2025, 2, 1), QTime(9, 30))) : QVariant(), c.agreed, doc});
        const QString page = FillOpinionTemplate(db, doc, templ, lines, PrintMode::ReadOnly, true, QString());
        const QString number = document(doc).str(QStringLiteral("编号"));
        const QString end = c.ended ? QStringLiteral("2025-02-01 09:30:00") : QString();
        const QString word = QString::fromUtf8(c.word);
        // The rule of 37 dashes stands between two opinions and not after the last one.
        const QString sep = QString(37, QChar(0x2014));
        // In each opinion the text comes before the reviewer's line. Line breaks inside them stay
        // as \r\n here, whereas BuildResultPage turns them into br tags.
        EXPECT_EQ(page, QStringLiteral("<h1>测试文件</h1>") + number + QStringLiteral("|行政部|拟稿甲|2025-01-02 08:00:00|") + end
                            + QLatin1Char('|') + word + QStringLiteral("|<BR>同意\r\n请办理<BR>2025-01-03 10:00:00\r\n行政部 主管 甲<BR><BR>")
                            + sep + QStringLiteral("<BR>已阅<BR>行政部 经理 乙<BR><BR>|") + word)
            << c.word;
    }
    // A document that is not there fills nothing.
    EXPECT_EQ(FillOpinionTemplate(db, 999999, templ, lines, PrintMode::ReadOnly, true, QString()), QString());
}

TEST_F(Print, OwnOpinionsAndReviewerLineSetting)
{
    const qint64 doc = makeDocument({});
    const QList<OpinionLine> lines = {{QStringLiteral("行政部 主管 甲"), QStringLiteral("一")}, {QStringLiteral("行政部 经理 乙"), QStringLiteral("二")}};
    const QString sep = QString(37, QChar(0x2014));
    // Only the opinion of 甲 is kept, and without its reviewer line. The rule and its break still
    // follow, although the opinion after them is left out.
    EXPECT_EQ(FillOpinionTemplate(db, doc, QStringLiteral("《审阅意见》"), lines, PrintMode::OwnOpinions, false, QStringLiteral("甲")),
              QStringLiteral("<BR>一<BR><BR>") + sep + QStringLiteral("<BR>"));
    // Without opinions the placeholder still leaves one break behind.
    EXPECT_EQ(FillOpinionTemplate(db, doc, QStringLiteral("《审阅意见》"), {}, PrintMode::ReadOnly, true, QString()), QStringLiteral("<BR>"));

    struct Case {
        QVariant value;
        bool lines;
    };
    // The setting works in reverse: 1 switches the reviewer lines off. It is compared as a number
    // after trimming, so " 1.0 " counts as 1; a missing row, another number or plain text leaves
    // the lines on.
    const Case cases[] = {{QVariant(), true}, {QStringLiteral("1"), false}, {QStringLiteral(" 1.0 "), false},
                          {QStringLiteral("0"), true}, {QStringLiteral("2"), true}, {QStringLiteral("是"), true}};
    for (const Case &c : cases) {
        setSetting(QStringLiteral("行政回复意见无签名"), c.value);
        EXPECT_EQ(PrintReviewerLines(db), c.lines) << c.value.toString().toStdString();
    }
    setSetting(QStringLiteral("行政回复意见模板"), QVariant());
    EXPECT_EQ(OpinionTemplate(db), QString());
    setSetting(QStringLiteral("行政回复意见模板"), QStringLiteral("<p>《结果》</p>"));
    EXPECT_EQ(OpinionTemplate(db), QStringLiteral("<p>《结果》</p>"));
}

TEST(PrintPage, WidestDivInCentimetres)
{
    struct Case {
        const char *html;
        double width;
        const char *tag;
    };
    // Widths are compared in centimetres: 794px is 794 × 2.54 / 96, about 21.008, and beats 150mm;
    // 8in is 20.32 and beats 19cm. On a tie the first div wins, a width without a unit is taken as
    // it is, and an unclosed tag is returned with its bracket added.
    const Case cases[] = {
        {"<DIV style=\"WIDTH: 21cm\">a</DIV><div style=\"width:15cm\">b</div>", 21, "<DIV style=\"WIDTH: 21cm\">"},
        {"<div style=\"width:15cm\"></div><div style=\"width:15cm;x\"></div>", 15, "<div style=\"width:15cm\">"},
        {"<div style=\"width:794px\"></div><div style=\"width:150mm\"></div>", 794 * 2.54 / 96, "<div style=\"width:794px\">"},
        {"<div style=\"width:8in\"></div><div style=\"width:19cm\"></div>", 20.32, "<div style=\"width:8in\">"},
        {"<div>no width</div><p style=\"width:30cm\"></p>", 0, ""},
        {"<div style=\"width:12\"", 12, "<div style=\"width:12\">"},
    };
    for (const Case &c : cases) {
        QString tag;
        // The tag comes back through the pointer in its original spelling. When no div has a
        // width, the result is 0 with an empty tag.
        EXPECT_NEAR(WidestDiv(QString::fromUtf8(c.html), &tag), c.width, 1e-6) << c.html;
        EXPECT_EQ(tag, QString::fromUtf8(c.tag)) << c.html;
    }
}

TEST(PrintPage, BuiltPageFramesTheOpinions)
{
    const QList<OpinionLine> lines = {{QStringLiteral("甲\r\n行政部"), QStringLiteral("同意\r\n办理")}};
    const QString body = QStringLiteral("<div style=\"width:17cm\"><p>正文</p></div>");
    const QString page = BuildResultPage(body, lines, PrintMode::Processing, QStringLiteral("审批通过"));
    // The body's widest div tag is repeated to open the opinion block, so the table lines up with
    // the text above it; its 17cm also goes into the table's style.
    EXPECT_TRUE(page.startsWith(body + QStringLiteral("<div style=\"width:17cm\">\r\n<table")));
    EXPECT_TRUE(page.contains(QStringLiteral("width:17cm;border-top-style")));
    EXPECT_TRUE(page.contains(QStringLiteral(">甲<br />行政部</p>")));
    EXPECT_TRUE(page.contains(QStringLiteral(">同意<br />办理</p>")));
    EXPECT_TRUE(page.contains(QStringLiteral(">文件审批结果：</p></td>")));
    EXPECT_TRUE(page.contains(QStringLiteral(">审批通过</p></td></tr></table></div>")));
    // The default frame, and no result row for circulation or own opinions.
    const QString plain = BuildResultPage(QStringLiteral("<p>x</p>"), {}, PrintMode::ReadOnly, QStringLiteral("该文件是传阅件"));
    // A body without a sized div gives no width to copy, so a centred frame of 19cm is used.
    EXPECT_TRUE(plain.contains(QStringLiteral("<div style=\"margin-right: auto; margin-left: auto; width:19cm;\">")));
    EXPECT_FALSE(plain.contains(QStringLiteral("文件审批结果")));
    // The status 审批通过 is passed in on purpose: in this mode the result row must be missing even
    // though there is a result to show.
    EXPECT_FALSE(BuildResultPage(QString(), lines, PrintMode::OwnOpinions, QStringLiteral("审批通过")).contains(QStringLiteral("文件审批结果")));
}

} // namespace

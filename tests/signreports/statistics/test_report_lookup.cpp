// The sign-report lookup on a few legacy reports: who sees which estates and
// reports, the three searches, a report's detail in each state, and opening
// an attachment under its stored name.
#include "legacy_fixture.h"

#include "signreports/statistics/report_lookup.h"

#include "scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace signreports::statistics;

namespace {

// Sets up one administrator and two operators with their estates, then calls the lookup functions
// directly and checks what each user gets back. report() stores a report under an estate and a
// drafter, line() ties it to rooms and households, and step() adds its routing. The tree and the
// searches take a user code, because what they return depends on who drafted a report. Details,
// opinions and attachments are read by report number or id alone.
class ReportLookupTest : public LegacyReportTest {
protected:
    void SetUp() override
    {
        LegacyReportTest::SetUp();
        // 1001 is the only administrator. The NULL flag of 1022 is there to show that NULL counts
        // as no.
        d.exec(QStringLiteral("INSERT INTO 用户 (用户代号, 用户名, 管理员) VALUES ('1001', ?, 1), ('1021', ?, 0), ('1022', ?, NULL)"),
               {U("周志远"), U("谢文"), U("唐明")});
        // 1021 is also given ZZ, a code that has no estate of its own, so that a report can be
        // visible without an estate node to hang from.
        d.exec(QStringLiteral("INSERT INTO 操作员小区对照表 (czyid, gyddh) VALUES ('1021', 'A1'), ('1021', 'ZZ'), ('1022', 'B2')"));
    }
    // The prefix is fixed, so reports differ by serial only. Unless told otherwise the drafter is
    // operator 1021 and the type code 004.
    QString report(const QString &serial, const QString &estate, const QString &user = QStringLiteral("1021"),
                   const QString &code = QStringLiteral("004"))
    {
        Legacy r;
        r.prefix = U("产权变更2012-");
        r.serial = serial;
        r.estate = estate;
        r.user = user;
        r.code = code;
        r.kind = U("产权变更");
        return legacy(r);
    }
    // Writes each node as key<parent, so that one comparison covers the order, the keys and the
    // place in the tree.
    static QStringList keys(const QVector<TreeNode> &nodes)
    {
        QStringList out;
        for (const TreeNode &n : nodes)
            out << n.key + QLatin1Char('<') + n.parentKey;
        return out;
    }
};

TEST_F(ReportLookupTest, AdministratorsSeeEveryReportOperatorsTheirOwnInTheirEstates)
{
    // Report keys begin with "#" and estate keys with "$", and the root is "*host". Report 0001
    // under estate A1 thus reads "#产权变更2012-0001<$A1".
    const QString p = U("#产权变更2012-");
    report(QStringLiteral("0001"), U("A1 甲苑"));
    report(QStringLiteral("0002"), U("A10 乙苑"));                 // estate part A10: not the operator's A1
    report(QStringLiteral("0003"), U("B2 丙苑"), QStringLiteral("1022"));
    report(QStringLiteral("0004"), U("A1 甲苑"), QStringLiteral("1022")); // another drafter
    report(QStringLiteral("0005"), U("ZZ 已撤销"));                // the operator's code, no estate row
    report(QStringLiteral("0006"), QString());                     // NULL 管理处
    report(QStringLiteral("0007"), U("A1"));                       // no blank
    report(QStringLiteral("0008"), U("A1 甲苑"), QStringLiteral("1021"), QString()); // not a legacy report
    // 文号字 "产权变更2012-000" + "9" and "产权变更2012-0009" + "" share one number.
    Legacy twin;
    // Two stored reports end up with the same full number, 产权变更2012-0009. The key is built from
    // that number, so the expected trees hold it only once.
    twin.prefix = U("产权变更2012-000");
    twin.serial = QStringLiteral("9");
    twin.code = QStringLiteral("004");
    legacy(twin);
    Legacy twin2 = twin;
    twin2.prefix = U("产权变更2012-0009");
    twin2.serial = QString();
    legacy(twin2);

    EXPECT_TRUE(IsAdministrator(d, QStringLiteral("1001")));
    EXPECT_FALSE(IsAdministrator(d, QStringLiteral("1021")));
    EXPECT_FALSE(IsAdministrator(d, QStringLiteral("1022"))); // NULL
    EXPECT_FALSE(IsAdministrator(d, QStringLiteral("9999"))); // no row

    const ReportTree admin = LoadReportTree(d, QStringLiteral("1001"));
    EXPECT_EQ(keys(admin.estates), (QStringList{U("$A1<*host"), U("$A10<*host"), U("$B2<*host")}));
    // An administrator also gets reports whose estate is unknown, NULL or without a blank. With no
    // estate node to go under, 0005, 0006 and 0007 are attached to the root.
    EXPECT_EQ(keys(admin.reports),
              (QStringList{p + U("0001<$A1"), p + U("0002<$A10"), p + U("0003<$B2"), p + U("0004<$A1"), p + U("0005<*host"),
                           p + U("0006<*host"), p + U("0007<*host"), p + U("0009<$A1")}));
    EXPECT_EQ(admin.reports[0].text, U("产权变更2012-0001 产权变更"));
    EXPECT_EQ(admin.reports[0].number, U("产权变更2012-0001"));

    const ReportTree op = LoadReportTree(d, QStringLiteral("1021"));
    EXPECT_EQ(keys(op.estates), (QStringList{U("$A1<*host")}));
    // An operator needs both to be the drafter and to hold the estate code. That drops 0002 for
    // its estate and 0004 for its drafter, while 0006 and 0007 have no estate code to compare.
    // 0005 stays because ZZ is assigned to 1021.
    EXPECT_EQ(keys(op.reports), (QStringList{p + U("0001<$A1"), p + U("0005<*host"), p + U("0009<$A1")}));

    const ReportTree other = LoadReportTree(d, QStringLiteral("1022"));
    EXPECT_EQ(keys(other.estates), (QStringList{U("$B2<*host")}));
    // 1022 also drafted 0004, but its estate A1 is not among the operator's, so only 0003 remains.
    EXPECT_EQ(keys(other.reports), (QStringList{p + U("0003<$B2")}));
}

TEST_F(ReportLookupTest, SearchesByNumberAddressAndHousehold)
{
    const QString mine = report(QStringLiteral("0001"), U("A1 甲苑"));
    const QString theirs = report(QStringLiteral("0002"), U("A1 甲苑"), QStringLiteral("1022"));
    const QString percent = report(QStringLiteral("0003"), U("A1 甲苑"));
    line(mine, room101, U("王建国"), U("陈静"));
    line(mine, room102, U("王建国"));
    line(theirs, room101, U("王建国"));
    line(percent, room201, U("李%"));
    // This line belongs to a number that has no report, and the household search below must not
    // return it.
    line(U("不存在的文号"), room101, U("王建国"));
    const QString road = d.scalar(QStringLiteral("SELECT 室 FROM 室表 WHERE S_ID = ?"), {room201}).toString();
    // Gives the room a name containing both SQL wildcards, which lets the cases tell a literal
    // match from a pattern match.
    d.exec(QStringLiteral("UPDATE 室表 SET 室 = ? WHERE S_ID = ?"), {QStringLiteral("2_1%"), room201});

    struct Case {
        SearchKind kind;
        const char *text;
        const char *job;
        // Tells whether anything matched at all, before the results are narrowed to the user's own
        // reports. It can therefore be true with no numbers, as when 1001 searches for 湖路9号.
        bool anyMatch;
        QStringList numbers;
    };
    // Number and household have to match in full, so 李 does not find 李%, while an address matches
    // on any part of it. An empty address therefore finds each of the user's reports that has a
    // room. The quote in O'Brien must reach the query as plain text.
    const Case cases[] = {
        {SearchKind::Number, "产权变更2012-0002", "1021", true, {theirs}}, // whoever drafted it
        {SearchKind::Number, "产权变更2012-000", "1021", false, {}},        // the whole number only
        {SearchKind::Number, "产权变更2012-0001 ", "1021", false, {}},      // as typed
        {SearchKind::Address, "湖路9号", "1021", true, {mine}},            // one node per report, own only
        {SearchKind::Address, "湖路9号", "1001", true, {}},                // administrators too: own only
        {SearchKind::Address, "2_1%", "1021", true, {percent}},           // "%" and "_" literally
        {SearchKind::Address, "2X1", "1021", false, {}},
        {SearchKind::Address, "2%1", "1021", false, {}},
        {SearchKind::Address, "", "1021", true, {mine, percent}},
        {SearchKind::Household, "陈静", "1021", true, {mine}},
        {SearchKind::Household, "王建国", "1021", true, {mine}},
        {SearchKind::Household, "王建国", "1022", true, {theirs}},
        {SearchKind::Household, "李%", "1021", true, {percent}},
        {SearchKind::Household, "李", "1021", false, {}},
        {SearchKind::Household, "O'Brien", "1021", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const SearchResult r = SearchReports(d, c.kind, U(c.text), QString::fromLatin1(c.job));
        EXPECT_EQ(r.anyMatch, c.anyMatch);
        QStringList numbers;
        for (const TreeNode &n : r.reports) {
            numbers << n.number;
            // Search results form a flat list, unlike the tree, where each report has a parent.
            EXPECT_TRUE(n.parentKey.isEmpty());
            EXPECT_EQ(n.text, n.number + U(" 产权变更"));
        }
        EXPECT_EQ(numbers, c.numbers);
    }
    // A long text and a NUL find nothing without failing.
    EXPECT_FALSE(SearchReports(d, SearchKind::Address, QString(5000, QLatin1Char('x')), QStringLiteral("1021")).anyMatch);
    EXPECT_FALSE(SearchReports(d, SearchKind::Household, QString(QChar(0)), QStringLiteral("1021")).anyMatch);
    EXPECT_EQ(NothingFoundMessage(SearchKind::Address), U("没有关于该地址的签报"));
    Q_UNUSED(road);
}

TEST_F(ReportLookupTest, DetailShowsAddressRoutingPositionAndResult)
{
    const QDateTime decided(kToday, QTime(10, 15));
    struct Case {
        QVariant sent, voided, ended;
        const char *result;
        QList<int> rooms; // 1 = 101, 3 = 201 (湖路3弄2支弄10号)
        QList<std::pair<int, bool>> steps; // 顺序 and decided
        const char *address, *routing, *label;
    };
    const QVariant T(1), F(0), N(QMetaType::fromType<int>());
    // The current position is the first undecided step in 顺序. If all are decided it falls back to
    // step 1, and to nothing when there is no step 1. An unsent report is with its drafter. Void
    // and ended reports show no route, and an ended one shows its result as the label, or nothing
    // if that is NULL.
    const Case cases[] = {
        {T, F, F, nullptr, {1}, {{1, true}, {2, false}, {3, false}}, "湖路9号101室 王", "唐明→周志远→谢文\r\n当前位置：周志远", "流转中"},
        {T, F, F, nullptr, {3, 1}, {{1, true}, {2, true}}, "湖路3弄2支弄10号", "唐明→周志远\r\n当前位置：唐明", "流转中"},
        {T, F, F, nullptr, {}, {{2, true}}, "", "周志远\r\n当前位置：", "流转中"},       // no pending step, no step 1
        {F, F, F, nullptr, {1}, {}, "湖路9号101室 王", "\r\n当前位置：谢文", "未发送"},
        {N, F, F, nullptr, {}, {{1, false}}, "", "唐明\r\n当前位置：唐明", "流转中"},     // legacy saves leave 发送 NULL
        {T, T, F, "同意", {1}, {{1, true}}, "湖路9号101室 王", "", "作废"},
        {T, F, T, "同意", {1}, {{1, true}}, "湖路9号101室 王", "结束", "同意"},
        {T, F, T, nullptr, {1}, {{1, true}}, "湖路9号101室 王", "结束", ""},
    };
    const QStringList names{U("唐明"), U("周志远"), U("谢文")};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        Legacy r;
        r.serial = QString::number(++n).rightJustified(4, QLatin1Char('0'));
        r.sent = c.sent;
        r.voided = c.voided;
        r.ended = c.ended;
        r.result = c.result ? U(c.result) : QString();
        const QString number = legacy(r);
        // Several lines show only the building of the first one, without a household: rooms 3, 1
        // give 湖路3弄2支弄10号.
        for (int room : c.rooms)
            line(number, room == 1 ? room101 : room201, U("王"));
        // Steps are stored out of order; the line follows 顺序.
        for (int i = int(c.steps.size()) - 1; i >= 0; --i) {
            const auto [order, done] = c.steps[i];
            // Order 1 becomes user 101 with the name at index 0, so the orders in the cases must
            // stay within 1 to 3. An undecided step gets neither a date nor an opinion.
            step(number, order, QStringLiteral("10%1").arg(order), names[order - 1], done ? decided : QDateTime(),
                 done ? U("同意") : QString());
        }
        const auto detail = LoadReportDetail(d, number);
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->title, U("关于减免的签报"));
        EXPECT_EQ(detail->drafter, U("谢文"));
        EXPECT_EQ(detail->draftDate, kToday.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 09:00:00"));
        EXPECT_EQ(detail->reason, U("事由"));
        EXPECT_EQ(detail->address, U(c.address));
        EXPECT_EQ(detail->routing, U(c.routing));
        EXPECT_EQ(detail->result, U(c.label));
        // Only decided steps carry this date, so an undecided step among the opinions would fail
        // here.
        for (const DetailEntry &o : detail->opinions)
            EXPECT_TRUE(o.text.endsWith(U(" 会签日期:") + decided.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    }
    EXPECT_FALSE(LoadReportDetail(d, U("没有这个文号")));
}

TEST_F(ReportLookupTest, DetailListsAttachmentsAndDecidedOpinions)
{
    const QString number = report(QStringLiteral("0001"), U("A1 甲苑"));
    d.exec(QStringLiteral("INSERT INTO 签报附件情况表 (签报文号, 附件名称, 文件名) VALUES (?, ?, 'a.pdf'), (?, NULL, 'b.png')"),
           {number, U("申请书"), number});
    // step() returns the id of the stored step, which the detail has to hand back and
    // LoadOpinion() then uses to find the text.
    const qint64 first = step(number, 1, QStringLiteral("1022"), U("唐明"), QDateTime(kToday, QTime(8, 0)), U("属实"));
    step(number, 2, QStringLiteral("1001"), U("周志远"));
    const auto detail = LoadReportDetail(d, number);
    ASSERT_TRUE(detail);
    ASSERT_EQ(detail->attachments.size(), 2);
    EXPECT_EQ(detail->attachments[0].text, U("申请书 a.pdf"));
    // The separating blank stays even when the attachment name is NULL.
    EXPECT_EQ(detail->attachments[1].text, U(" b.png"));
    // The second step has no decision yet, so it is missing from the opinions.
    ASSERT_EQ(detail->opinions.size(), 1);
    EXPECT_EQ(detail->opinions[0].id, first);
    EXPECT_EQ(detail->opinions[0].text, U("1022 唐明 会签日期:") + kToday.toString(QStringLiteral("yyyy-MM-dd")) + U(" 08:00:00"));
    const auto opinion = LoadOpinion(d, first);
    ASSERT_TRUE(opinion);
    EXPECT_EQ(opinion->userName, U("唐明"));
    EXPECT_EQ(opinion->text, U("属实"));
    EXPECT_FALSE(LoadOpinion(d, 999999));
}

TEST_F(ReportLookupTest, AttachmentsOpenOnlyAsBareNamesWithContent)
{
    QTemporaryDir programDir;
    // Has to be set before the first attachment is opened, because the folder for attachments is
    // looked for under this directory.
    qputenv("TAVRIN_DATA_DIR", programDir.path().toLocal8Bit());
    ScriptedDialogs dialogs;
    const QString folder = programDir.path() + U("/附件");
    QDir().mkpath(folder);
    // An older file of a name whose attachment has no content is never opened.
    QFile older(folder + U("/空.pdf"));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("old");
    older.close();

    struct Case {
        const char *name; // nullptr: NULL
        QByteArray content;
        bool nullContent;
        bool opened;
        const char *message; // the start of the message, "" for none
    };
    // "?" stands for a message that must appear but whose wording is not compared. Names with a
    // path in them, empty names and NULL are refused whatever the content is. run.sh and a.desktop
    // are plain names with content, and are refused as possible programs.
    const Case cases[] = {
        {"申请书.pdf", QByteArray("%PDF-1.4 stored bytes"), false, true, ""},
        {"短.txt", QByteArray("abc"), false, true, ""},      // a short value is copied whole
        {"空.pdf", QByteArray(), true, false, "该附件没有内容"},
        {"零.pdf", QByteArray(""), false, false, "该附件没有内容"},
        {"..\\..\\x.exe", QByteArray("MZ"), false, false, "?"},
        {"/etc/passwd", QByteArray("x"), false, false, "?"},
        {"", QByteArray("x"), false, false, "?"},
        {nullptr, QByteArray("x"), false, false, "?"},
        {"run.sh", QByteArray("#!/bin/sh\necho hi\n"), false, false, "“run.sh”可能是可执行程序"},
        {"a.desktop", QByteArray("[Desktop Entry]\n"), false, false, "“a.desktop”可能是可执行程序"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name ? c.name : "NULL");
        // NULL and empty values are bound differently, so the cases can check that a NULL content
        // and one of zero bytes lead to the same message.
        const qint64 id = d.insert(QStringLiteral("INSERT INTO 签报附件情况表 (签报文号, 文件名, 内容) VALUES ('X', ?, ?)"),
                                   {c.name ? QVariant(U(c.name)) : QVariant(QMetaType::fromType<QString>()),
                                    c.nullContent ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(c.content)});
        dialogs.clear();
        dialogs.shellOpened.clear();
        EXPECT_EQ(OpenReportAttachment(d, id), c.opened);
        if (c.opened) {
            ASSERT_EQ(dialogs.shellOpened.size(), 1);
            // Reads the file at the path that was handed to the shell, so the check covers the
            // bytes on disk and the folder they were written to.
            QFile f(dialogs.shellOpened[0]);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.content);
            EXPECT_EQ(QFileInfo(f).absolutePath(), QFileInfo(folder).absoluteFilePath());
            EXPECT_TRUE(dialogs.messages.isEmpty());
        } else {
            EXPECT_TRUE(dialogs.shellOpened.isEmpty());
            // Each refusal gives exactly one message and hands nothing to the shell.
            ASSERT_EQ(dialogs.messages.size(), 1);
            if (QByteArray(c.message) != "?") {
                EXPECT_TRUE(dialogs.lastText().startsWith(U(c.message))) << dialogs.lastText().toStdString();
            }
        }
    }
    // Nothing was written outside the folder, and the older file is as it was.
    EXPECT_FALSE(QFile::exists(programDir.path() + U("/x.exe")));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), QByteArray("old"));
    // A gone attachment says so.
    dialogs.clear();
    // An id without a row is reported and returns false, just like a refused name.
    EXPECT_FALSE(OpenReportAttachment(d, 999999));
    EXPECT_EQ(dialogs.messages.size(), 1);
    // The shell failing to open is told with the path.
    const qint64 id = d.insert(QStringLiteral("INSERT INTO 签报附件情况表 (签报文号, 文件名, 内容) VALUES ('X', 'c.pdf', ?)"),
                               {QByteArray("content")});
    dialogs.clear();
    // Set only after the loop, since the cases there need opening to succeed. c.pdf has a plain
    // name and some content, so the shell is the only step left that can fail.
    dialogs.shellOpenResult = false;
    EXPECT_FALSE(OpenReportAttachment(d, id));
    EXPECT_TRUE(dialogs.lastText().startsWith(U("浏览失败！\n电子文档名为："))) << dialogs.lastText().toStdString();
    qunsetenv("TAVRIN_DATA_DIR");
}

} // namespace

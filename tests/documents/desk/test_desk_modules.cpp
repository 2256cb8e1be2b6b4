// The desk's modules without a window: page arithmetic, action and state
// texts, order tables, the two files, working folders, step captions.
#include "documents/desk/desk_files.h"
#include "documents/desk/desk_opening.h"
#include "documents/desk/desk_order.h"
#include "documents/desk/desk_pages.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace documents;
using namespace documents::desk;

namespace {
// The case tables hold their texts as const char * in UTF-8 and pass through here at the
// comparison, so Chinese text compares as QString and not as raw bytes.
QString u(const char *s) { return QString::fromUtf8(s); }

// Replaces the whole file, since WriteOnly alone truncates it, and writes the bytes untranslated,
// so "\r\n" and zero bytes arrive as given. The parent folder must exist already. QFile closes and
// flushes when the function returns, so a reader called next sees the full content.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // ASSERT leaves only this helper: a failed open marks the test as failed, but the calling test
    // goes on to its next statement.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

TEST(DeskPages, Arithmetic)
{
    struct Case { int records, size, pages; };
    // The count rounds up: 11 records at 10 a page need 2 pages, and 5 at 2 need 3. Size 0 counts
    // as 1, so 3 records give 3 pages instead of a division by zero.
    for (const Case &c : {Case{0, 10, 0}, Case{10, 10, 1}, Case{11, 10, 2}, Case{5, 2, 3}, Case{4, 2, 2}, Case{3, 0, 3}})
        EXPECT_EQ(PageCount(c.records, c.size), c.pages) << c.records << "/" << c.size;
    // A grid too small for one row still pages one record at a time.
    EXPECT_EQ(PageSize(0), 1);
    EXPECT_EQ(PageSize(1), 1);
    // One less than the argument, but not below 1: 16 gives 15, while 0 and 1 both give 1.
    EXPECT_EQ(PageSize(16), 15);
    // Arguments are page, page size, grid row and record count. Page and row count from 1 and the
    // result from 0: (2 - 1) * 15 + (3 - 1) = 17, which is below 40.
    EXPECT_EQ(RecordIndex(2, 15, 3, 40), 17);
    // (2 - 1) * 10 + 0 = 10, one more than the last index of 10 records.
    EXPECT_EQ(RecordIndex(2, 10, 1, 10), -1); // past the end
    // Page 0 is what the pager holds when there are no records; the plain formula would give -10
    // here.
    EXPECT_EQ(RecordIndex(0, 10, 1, 10), -1); // empty list
    // The height is divided by 345 a row and the remainder dropped: 3895 holds 11 whole rows with
    // 100 left over.
    EXPECT_EQ(GridTagForHeight(345 * 11 + 100), 11);
}

TEST(DeskPages, GridTagsTitleWidthsAndPanelGeometry)
{
    struct Tag { int height, tag; };
    // The edges of that division: 3450 is exactly 10 rows, 344 is one unit short of the first, and
    // a negative height gives 0 and not a negative tag.
    for (const Tag &c : {Tag{3135, 9}, Tag{3450, 10}, Tag{344, 0}, Tag{0, 0}, Tag{-20, 0}})
        EXPECT_EQ(GridTagForHeight(c.height), c.tag) << c.height;
    struct Width { int grid, others, title; };
    // The title takes what the other columns leave, less 270, with a floor of 1200: 7000 - 5000 -
    // 270 = 1730. The floor is met exactly at 6470, and 6471 is the first width above it.
    for (const Width &c : {Width{7000, 5000, 1730}, Width{6470, 5000, 1200}, Width{6471, 5000, 1201}, Width{100, 5000, 1200}})
        EXPECT_EQ(TitleColumnWidth(c.grid, c.others), c.title) << c.grid;
    struct Title { DeskList list; const char *header; };
    for (const Title &c : {Title{DeskList::Notices, "通知标题"}, Title{DeskList::Announcements, "公告标题"},
                           Title{DeskList::Approvals, "文件标题"}, Title{DeskList::Sent, "标题"}}) {
        const QStringList headers = LayoutOf(c.list).headers;
        // Must stop the test here, because the next line would index the list with -1 if no title
        // header were found.
        ASSERT_GE(TitleColumn(headers), 0);
        EXPECT_EQ(headers[TitleColumn(headers)], u(c.header));
    }
    EXPECT_EQ(TitleColumn({u("序"), u("编号")}), -1);
    // The frame ends 45 before the right edge and 30 above the bottom; the
    // grid lies 30 inside it; a panel too small gives no usable size.
    EXPECT_EQ(FrameSize({10000, 6000}, 120, 480), QSize(10000 - 120 - 45, 6000 - 480 - 30));
    // Takes the frame size worked out above, 9835 by 5490, and removes 30 on both sides: 9775 by
    // 5430.
    EXPECT_EQ(GridSize({9835, 5490}), QSize(9775, 5430));
    // 100 - 120 - 45 is -65 and 300 - 480 - 30 is -210, so code using the size has to check that
    // it is positive first.
    EXPECT_LE(FrameSize({100, 300}, 120, 480).width(), 0);
    EXPECT_LE(FrameSize({100, 300}, 120, 480).height(), 0);
}

TEST(DeskPages, ViewsAndPrintPreview)
{
    // Content panels keep 12675 and are centred; a narrow view cuts both sides.
    EXPECT_EQ(ViewContentRect({15675, 8000}), QRect(1500, 0, 12675, 8000));
    // (10675 - 12675) / 2 = -1000: the left edge goes negative so that the width can stay at
    // 12675.
    EXPECT_EQ(ViewContentRect({10675, 8000}), QRect(-1000, 0, 12675, 8000));
    const PreviewGeometry g = PrintPreviewLayout({12000, 9000}, 300, 375);
    // The buttons are placed up from the bottom edge: 9000 - 375 - 120 = 8505.
    EXPECT_EQ(g.print.y(), 9000 - 375 - 120);
    EXPECT_EQ(g.close.y(), g.print.y());
    // QRect::right() is x + width - 1, so one more is taken off to get the real gap.
    EXPECT_EQ(g.close.x() - g.print.right() - 1, 165); // 165 between the buttons
    EXPECT_EQ(g.print.x(), 6000 + 1763);
    // The browser fills the space from 300 down to 90 above the buttons: 8505 - 300 - 90 = 8115
    // high.
    EXPECT_EQ(g.browser, QRect(0, 300, 12000, g.print.y() - 300 - 90));
}

TEST(DeskPages, PagerTurnsAndKeepsItsPage)
{
    PagerState p;
    p.reset(25, 10);
    EXPECT_EQ(p.label(), u("第 1 页 共 3 页"));
    // Turn 2 goes forward and turn 1 back. From page 1 of 3 the third forward turn has nowhere to
    // go: the page stays at 3 and the call still returns true.
    EXPECT_TRUE(p.turn(2));
    EXPECT_TRUE(p.turn(2));
    EXPECT_TRUE(p.turn(2));
    EXPECT_EQ(p.page, 3);
    EXPECT_TRUE(p.turn(1));
    EXPECT_EQ(p.page, 2);
    // A refresh that keeps the page clamps it to the new count.
    p.page = 3;
    // 20 records at 10 make 2 pages, so the kept page 3 drops to 2. Without the third argument,
    // reset starts at page 1, as the first label shows.
    p.reset(20, 10, true);
    EXPECT_EQ(p.label(), u("第 2 页 共 2 页"));
    // With no records the kept page falls to 0, not 1, which is the page RecordIndex answers with
    // -1.
    p.reset(0, 10, true);
    EXPECT_EQ(p.label(), u("第 0 页 共 0 页"));
    EXPECT_FALSE(p.turn(0));
}

TEST(DeskPages, ActionAndStateTexts)
{
    DeskFileRecord r;
    struct Case { const char *name; std::function<void(DeskFileRecord &)> set; const char *approval, *circulation, *notice; };
    // A seal step is looked at first. Otherwise a main step is approved only while 附加顺序 is 0; an
    // added step falls back to 阅处 like a copy. The reply date matters to the notice action alone,
    // which turns from 盖章 to 查看 once it is set.
    const QList<Case> cases = {
        {"main step", [](auto &d) { d.是否主送 = 1; }, "审批", "阅处", "查看"},
        {"copy", [](auto &) {}, "阅处", "阅处", "查看"},
        {"added step", [](auto &d) { d.是否主送 = 1; d.附加顺序 = 1; }, "阅处", "阅处", "查看"},
        {"seal step", [](auto &d) { d.盖章环节 = 1; d.附加顺序 = 2; }, "盖章", "盖章", "盖章"},
        {"replied seal step", [](auto &d) { d.盖章环节 = 1; d.回复日期 = u("2024-01-01 10:00:00"); }, "盖章", "盖章", "查看"},
    };
    for (const Case &c : cases) {
        // A fresh record for each case, so a flag set by one case cannot leak into the next.
        DeskFileRecord d;
        c.set(d);
        EXPECT_EQ(ApprovalAction(d), u(c.approval)) << c.name;
        EXPECT_EQ(CirculationAction(d), u(c.circulation)) << c.name;
        EXPECT_EQ(NoticeAction(d), u(c.notice)) << c.name;
    }

    struct State { const char *name; std::function<void(DeskFileRecord &)> set; const char *sent, *finished, *lookBack; };
    // The first flag lets a withdrawal show; without it the withdrawn record reads as 审阅结束. The
    // second lets an unfinished document read as 流转中; without it that one reads as 审阅结束. Both -1
    // and 1 in 是否结束 count as ended.
    const QList<State> states = {
        {"in flow", [](auto &) {}, "流转中", "审阅结束", "流转中"},
        {"withdrawn", [](auto &d) { d.撤销 = 1; d.是否结束 = -1; }, "文件撤销", "文件撤销", "审阅结束"},
        {"notice", [](auto &d) { d.是否通知 = 1; d.是否结束 = -1; }, "完成流转", "完成流转", "完成流转"},
        {"approved", [](auto &d) { d.审批文件 = 1; d.是否同意 = 1; d.是否结束 = -1; }, "审批结束 审批同意", "审批结束 审批同意", "审批结束 审批同意"},
        {"rejected", [](auto &d) { d.审批文件 = 1; d.是否结束 = 1; }, "审批结束 审批不同意", "审批结束 审批不同意", "审批结束 审批不同意"},
    };
    for (const State &s : states) {
        DeskFileRecord d;
        s.set(d);
        EXPECT_EQ(ReviewStateText(d, true, true), u(s.sent)) << s.name;
        EXPECT_EQ(ReviewStateText(d, true, false), u(s.finished)) << s.name;
        EXPECT_EQ(ReviewStateText(d, false, true), u(s.lookBack)) << s.name;
    }
}

TEST(DeskPages, DateTextsAreShownInOneForm)
{
    struct Case { const char *stored, *shown; };
    const Case cases[] = {
        {"2025-03-01 08:05:09", "2025-03-01 08:05:09"},
        {"2025-03-01T08:05:09", "2025-03-01 08:05:09"},
        {"2025-03-01T08:05:09.250", "2025-03-01 08:05:09"},
        {"2024-02-29 23:59:59", "2024-02-29 23:59:59"},
        {"2025-02-30 10:00:00", "2025-02-30 10:00:00"}, // no such day: kept as stored
        {"2025-03-01 24:00:01", "2025-03-01 24:00:01"},
        {"", ""},
        {"未知", "未知"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(FormatDateTime(u(c.stored)), u(c.shown));
        // The date is the first ten characters of the shown text, also for a stored text that is
        // no valid date; a shorter text such as 未知 comes back whole.
        EXPECT_EQ(FormatDate(u(c.stored)), u(c.shown).left(10));
    }
}

TEST(DeskPages, LinksOfWithdrawnDocuments)
{
    DeskFileRecord d;
    d.撤销 = 1;
    // Sent list: only 查看 and 重新起草, whatever 是否结束 holds.
    for (qint16 ended : {qint16(0), qint16(-1)}) {
        d.是否结束 = ended;
        const QStringList sent = RowTexts(DeskList::Sent, d);
        // The link cells start at index 6. A link that is not offered stays as an empty string, so
        // the ones after it keep their columns.
        EXPECT_EQ(sent.mid(6), (QStringList{u("查看"), QString(), QString(), u("重新起草")}));
        // Cabinet: only 查看.
        const QStringList reviewed = RowTexts(DeskList::Reviewed, d);
        // This list has one more data text before its links, hence 7 and not 6.
        EXPECT_EQ(reviewed.mid(7), (QStringList{u("查看"), QString(), QString()}));
    }
    d.撤销 = 0;
    d.是否结束 = -1;
    EXPECT_EQ(RowTexts(DeskList::Sent, d).mid(6), (QStringList{u("查看"), u("转(下)发"), u("关联起草"), u("重新起草")}));
    // Two of the headers have no text in the row, so a column added to the layout needs its row
    // text too, or this difference changes.
    EXPECT_EQ(RowTexts(DeskList::Approvals, d).size() + 2, LayoutOf(DeskList::Approvals).headers.size());
}

TEST(DeskOrder, TablesNameFixedColumnsOnly)
{
    struct Case { DeskList list; int col; const char *column; };
    const QList<Case> cases = {
        {DeskList::Notices, 2, "XZ文件记录.编号"}, {DeskList::Notices, 8, "XZ文件记录.到期日期"},
        {DeskList::Approvals, 5, "XZ文件记录.发送日期"}, {DeskList::Circulation, 9, "XZ文件流转情况.送达时间"},
        {DeskList::Finished, 6, "XZ文件记录.结束日期"}, {DeskList::Sent, 2, "XZ文件记录.是否同意"},
        {DeskList::InFlow, 7, "岗位信息new.岗位名称"}, {DeskList::Reviewed, 5, "职能部门new.职能部门名称"},
        {DeskList::LookBack, 7, "XZ文件记录.结束日期"},
    };
    for (const Case &c : cases) {
        // Only the start is compared, so the clause may go on with further sort keys. Empty values
        // come first ascending and last descending, which makes the two orders mirror each other.
        EXPECT_TRUE(SortOrderClause(c.list, c.col, true).startsWith(u("ORDER BY ") + u(c.column) + u(" ASC NULLS FIRST")))
            << int(c.list) << " " << c.col;
        EXPECT_TRUE(SortOrderClause(c.list, c.col, false).contains(u(" DESC NULLS LAST")));
    }
    // Outside the tables (link columns, column 0, the drafts list): no order.
    for (auto [list, col] : std::initializer_list<std::pair<DeskList, int>>{
             {DeskList::Sent, 7}, {DeskList::LookBack, 8}, {DeskList::Approvals, 10}, {DeskList::Notices, 0}, {DeskList::Drafts, 2}})
        EXPECT_TRUE(SortOrderClause(list, col, true).isEmpty());
}

TEST(DeskFiles, DayRangeFile)
{
    QTemporaryDir dir;
    EXPECT_FALSE(ReadDayRange(dir.path()).specified); // no file: 全部
    struct Case { QByteArray content; bool specified; const char *days; };
    // Unusable content reads as no range instead of an error: blank, not a number, negative or too
    // large. Quotes are removed and only the first comma field counts, so "15",x gives 15. The
    // explicit length 3 in the last case keeps its zero byte, which conversion from a plain
    // literal would cut off.
    const QList<Case> cases = {
        {"7\r\n", true, "7"}, {"\r\n", false, ""}, {"   \r\n", false, ""}, {"abc\r\n", false, ""},
        {"-3\r\n", false, ""}, {"99999999\r\n", false, ""}, {"\"15\",x\r\n", true, "15"}, {"", false, ""},
        {QByteArray("\xff\xfe\x00", 3), false, ""},
    };
    for (const Case &c : cases) {
        writeFile(QDir(dir.path()).filePath(QStringLiteral("DateTime.Ini")), c.content);
        const DayRange r = ReadDayRange(dir.path());
        EXPECT_EQ(r.specified, c.specified) << c.content.constData();
        if (c.specified) {
            EXPECT_EQ(r.days, u(c.days));
        }
    }
    ASSERT_TRUE(WriteDayRange(dir.path(), {true, QStringLiteral("15")}));
    EXPECT_EQ(ReadDayRange(dir.path()).dayCount(), 15);
    // The switch wins over the number: a day count given with false is not in force when read
    // back.
    ASSERT_TRUE(WriteDayRange(dir.path(), {false, QStringLiteral("15")}));
    EXPECT_FALSE(ReadDayRange(dir.path()).specified);

    EXPECT_TRUE(DayRangeRefusal({true, QString()}).contains(u("天数")));
    // A refusal is the message text and an empty one means accepted. 36500 is the last accepted
    // count. With the range switched off the days are not judged, so abc passes.
    EXPECT_FALSE(DayRangeRefusal({true, QStringLiteral("36501")}).isEmpty());
    EXPECT_TRUE(DayRangeRefusal({true, QStringLiteral("36500")}).isEmpty());
    EXPECT_TRUE(DayRangeRefusal({false, QStringLiteral("abc")}).isEmpty());
    EXPECT_EQ(DayRangeCaption({true, QStringLiteral("7")}, true), u("7 天以内（默认范围）"));
    EXPECT_EQ(DayRangeCaption({false, {}}, false), u("全部"));
}

TEST(DeskFiles, OpinionFontFile)
{
    QTemporaryDir dir;
    EXPECT_FALSE(ReadOpinionFont(dir.path()));
    // Any name round-trips, a comma included.
    const OpinionFont f{u("Noto Sans CJK SC, Bold"), QStringLiteral("10.5"), QStringLiteral("True"), QStringLiteral("False")};
    // Fields are parted by | in the samples below, which is why a comma in the name is harmless.
    // The size stays text, so 10.5 comes back unrounded.
    ASSERT_TRUE(WriteOpinionFont(dir.path(), f));
    const auto back = ReadOpinionFont(dir.path());
    // Stops the test before the empty optional would be dereferenced.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, f.name);
    EXPECT_EQ(back->size, f.size);
    EXPECT_EQ(back->description(), u("Noto Sans CJK SC, Bold 10.5号 粗体"));
    EXPECT_TRUE(back->font().bold());
    // Code page 936 is read too.
    writeFile(QDir(dir.path()).filePath(u("Tavrin字体.ini")), QByteArray("\xba\xda\xcc\xe5|12|False|True\r\n"));
    // These name bytes are not valid UTF-8, so the reader has to fall back to the code page; the
    // ASCII separators and fields read the same in both.
    ASSERT_TRUE(ReadOpinionFont(dir.path()));
    EXPECT_EQ(ReadOpinionFont(dir.path())->name, u("黑体"));
    // Damaged files are ignored.
    for (const QByteArray &bad : {QByteArray(""), QByteArray("junk"), QByteArray("宋体|9|True"), QByteArray("宋体|大|True|False")}) {
        // In turn: empty, no separators, three fields where four are needed, and a size that is
        // not a number. One bad field rejects the whole file.
        writeFile(QDir(dir.path()).filePath(u("Tavrin字体.ini")), bad);
        EXPECT_FALSE(ReadOpinionFont(dir.path())) << bad.constData();
    }
    EXPECT_EQ(StyleWord(true, true), u("粗斜体"));
    EXPECT_EQ(StyleWord(false, true), u("斜体"));
    EXPECT_EQ(StyleWord(false, false), u("常规体"));
}

TEST(DeskFiles, WorkingFoldersAreMadeAndEmptied)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    ASSERT_TRUE(MakeWorkingFolders(dir.path()));
    EXPECT_TRUE(root.exists(QStringLiteral("HTMLTemplate/fileimg")));
    // writeFile makes no folders, so both subfolders must be there before the files are written.
    root.mkpath(u("Temp/草稿箱"));
    root.mkpath(QStringLiteral("Temp/keep"));
    for (const QString &f : {QStringLiteral("HTMLTemplate/NR.Html"), QStringLiteral("HTMLTemplate/fileimg/a.png"),
                             u("Temp/草稿箱/d.rtf"), QStringLiteral("Temp/x.doc"), QStringLiteral("Temp/keep/y.doc")})
        writeFile(root.filePath(f), "x");
    // Four of the five files are deleted, yet the result is 0, so it is not a count of deletions.
    EXPECT_EQ(EmptyWorkingFolders(dir.path()), 0);
    EXPECT_FALSE(root.exists(QStringLiteral("HTMLTemplate/NR.Html")));
    EXPECT_FALSE(root.exists(QStringLiteral("HTMLTemplate/fileimg/a.png")));
    // 草稿箱 is emptied although it is a subfolder of Temp; the other subfolder keeps its file.
    EXPECT_FALSE(root.exists(u("Temp/草稿箱/d.rtf")));
    EXPECT_FALSE(root.exists(QStringLiteral("Temp/x.doc")));
    EXPECT_TRUE(root.exists(QStringLiteral("Temp/keep/y.doc"))); // subfolders stay
    EXPECT_TRUE(root.exists(QStringLiteral("HTMLTemplate/fileimg")));
}

TEST(DeskTexts, WeekdayCaptions)
{
    EXPECT_EQ(DateCaption(QDate(2014, 11, 10)), u("今天是：2014-11-10 星期一"));
    EXPECT_EQ(DateCaption(QDate(2014, 11, 15)), u("今天是：2014-11-15 星期六"));
    // Sunday is 7 in QDate but is written 日, so the caption cannot simply use the numeral for the
    // day number.
    EXPECT_EQ(DateCaption(QDate(2014, 11, 16)), u("今天是：2014-11-16 星期日"));
}

TEST(DeskOpening, StepKinds)
{
    struct Case { const char *name; StepList list; std::function<void(DeskFileRecord &)> set;
                  const char *task, *action, *opinion; bool tabs, aux; };
    // The kind is settled in order: an added step first, then a seal step, then the list together
    // with 是否主送. So the seal case reads 盖章审批 although it is a main step in the circulation list.
    const QList<Case> cases = {
        {"aux unified", StepList::Approval, [](auto &d) { d.附加顺序 = 1; d.统一回复 = 1; }, "回复意见", "阅处", "回复意见：", true, true},
        {"aux adviser", StepList::Notice, [](auto &d) { d.附加顺序 = 2; }, "回复建议", "阅处", "建议：", false, true},
        {"seal main", StepList::Circulation, [](auto &d) { d.盖章环节 = 1; d.是否主送 = 1; }, "盖章审批", "盖章", "审批意见", true, false},
        {"notice main", StepList::Notice, [](auto &d) { d.是否主送 = 1; }, "需要回复", "回复", "回复内容", true, false},
        {"notice copy", StepList::Announcement, [](auto &) {}, "可以不回复", "阅处", "回复内容", true, false},
        {"approval main", StepList::Approval, [](auto &d) { d.是否主送 = 1; }, "需要审批", "审批", "审批意见", true, false},
        {"approval copy", StepList::Approval, [](auto &) {}, "回复意见", "阅处", "回复内容", true, false},
        {"circulation main", StepList::Circulation, [](auto &d) { d.是否主送 = 1; }, "需回复意见", "阅处", "回复内容", true, false},
        {"circulation copy", StepList::Circulation, [](auto &) {}, "可不回复意见", "阅处", "回复内容", true, false},
    };
    for (const Case &c : cases) {
        DeskFileRecord d;
        d.发送日期 = QStringLiteral("2024-03-01 09:00:00");
        // Set for all cases, to show that added and seal steps refuse changes to the body even
        // when the record permits them.
        d.允许修改 = 1;
        c.set(d);
        const StepCaptions s = CaptionsForStep(c.list, d);
        EXPECT_EQ(s.task, u(c.task)) << c.name;
        EXPECT_EQ(s.action, u(c.action)) << c.name;
        EXPECT_EQ(s.opinion, u(c.opinion)) << c.name;
        EXPECT_EQ(s.tabs, c.tabs) << c.name;
        EXPECT_EQ(s.auxiliary, c.aux) << c.name;
        const bool fixed = d.附加顺序 >= 1 || d.盖章环节;
        // The delivery time in this line is the record's 发送日期.
        EXPECT_EQ(s.bodyLine, fixed ? u("【正文不允许修改】 文件送达时间 2024-03-01 09:00:00")
                                    : u("【正文允许修改】 文件送达时间 2024-03-01 09:00:00")) << c.name;
    }
}

TEST(DeskOpening, BodiesDropScripts)
{
    // The element goes together with its content, and upper case, an attribute or a space in the
    // closing tag make no difference; the paragraphs on both sides stay as they were.
    EXPECT_EQ(SafeBodyHtml(u("<p>a</p><SCRIPT type=x>alert(1)</script ><p>b</p>")), u("<p>a</p><p>b</p>"));
}

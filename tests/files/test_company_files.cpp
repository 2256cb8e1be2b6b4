/*
 * Checks the company file store against a test database: which level a post may see, what a search
 * returns, how files are added, changed and deleted, and how a stored file is handed to the
 * desktop shell. Most of the database cases first store rows through the fixture's helpers, then
 * call the files functions and compare the results or the exact refusal text. Search results
 * arrive in a compact row list, which is also tested alone with hand-made rows. Within a test the
 * steps build on each other: later checks rely on rows, ids and dates left by earlier ones, so
 * their order matters.
 */
#include "files_fixture.h"

#include "platform/storedfile.h"

#include <QFileInfo>

namespace {

using files::Criteria;

// The level comes from the groups granted to a post. Without a group it is 1, but that is a
// default and not a minimum: a granted 0.4 rounds to 0 and stays 0.
TEST_F(CompanyFiles, UserFileLevelIsTheHighestGrantedLevel)
{
    EXPECT_EQ(files::UserFileLevel(db, QStringLiteral("P1")), 1) << "no group";
    struct Case { const char *post; QList<QVariant> levels; int expected; };
    const Case cases[] = {
        {"P2", {QVariant()}, 1},                 // a NULL level counts 1
        {"P3", {2.5}, 2},                        // halves to the even neighbour
        {"P4", {3.5}, 4},
        {"P5", {2, 5}, 5},                       // several groups: the highest
        {"P6", {QVariant(), 3}, 3},
        {"P7", {0.4}, 0},
    };
    // Runs on across the cases so that each grant gets a group name of its own, G1 to G8.
    // Restarting it per case would reuse names that earlier posts already hold.
    int g = 0;
    for (const Case &c : cases) {
        for (const QVariant &l : c.levels)
            grant(QStringLiteral("G%1").arg(++g), l, QString::fromLatin1(c.post));
        EXPECT_EQ(files::UserFileLevel(db, QString::fromLatin1(c.post)), c.expected) << c.post;
    }
    // Must come after the table: P7 already holds level 0 there. If the ungranted group counted,
    // its 9 would win as the highest; if it hid the other group, the answer would be 1.
    grant(QStringLiteral("GX"), 9, QStringLiteral("P7"), 0); // not granted
    EXPECT_EQ(files::UserFileLevel(db, QStringLiteral("P7")), 0);
}

TEST_F(CompanyFiles, SearchConditions)
{
    // The number after the content is the row's age in days, so newest first means C-1, B-2, B-1,
    // A-2, A-1. C-1 would head the lists open to its level 1, but it has no content and must stay
    // out of search results.
    addRow("A-1", "公司章程", "章程", 1, true, "pdf", pdf("a"), 5, "组织机构", "章程,组织");
    addRow("A-2", "员工手册", "管理制度", 2, false, "pdf", pdf("b"), 4, "章程的补充", "手册");
    addRow("B-1", "报销办法", "制度", 2, true, "doc", "doc", 3, "财务", "报销");
    addRow("B-2", "100%_完成", "财务制度", 3, true, "txt", "t", 2, "", "");
    addRow("C-1", "无内容", "制度", 1, true, "pdf", QByteArray(), 1);
    const QString ab = QStringLiteral("'; DROP TABLE 公司文件信息; --");

    // The first five texts of Criteria are number, category, name, abstract and level, and an
    // empty one does not filter. The level beside them is the searcher's own, which caps the rows
    // even when no criterion is set.
    struct Case { Criteria c; int level; QStringList numbers; QString refusal; };
    // Name and abstract widen each other instead of narrowing: 手册 with 财务 finds A-2 by its title
    // and B-1 by its abstract. A level above the searcher's own, such as 5 for level 3, is
    // answered with a refusal text, while the unreadable "abc" counts as 0 and just finds nothing.
    const Case cases[] = {
        {{}, 2, {"B-1", "A-2", "A-1"}, {}},                                      // newest first, level ≤ 2, content only
        {{}, 3, {"B-2", "B-1", "A-2", "A-1"}, {}},
        {{"a-", {}, {}, {}, {}, {}}, 3, {"A-2", "A-1"}, {}},                     // number contains, any case
        {{{}, "制度", {}, {}, {}, {}}, 3, {"B-2", "B-1", "A-2"}, {}},            // category contains
        {{{}, "全部", {}, {}, {}, {}}, 2, {"B-1", "A-2", "A-1"}, {}},
        {{{}, {}, "章程", {}, {}, {}}, 3, {"A-2", "A-1"}, {}},                   // name or abstract
        {{{}, {}, {}, "财务", {}, {}}, 3, {"B-1"}, {}},
        {{{}, {}, "手册", "财务", {}, {}}, 3, {"B-1", "A-2"}, {}},               // name A or abstract B
        {{{}, {}, {}, {}, "2", {}}, 3, {"B-1", "A-2"}, {}},                      // level equals
        {{{}, {}, {}, {}, " 2级", {}}, 3, {"B-1", "A-2"}, {}},
        {{{}, {}, {}, {}, "abc", {}}, 3, {}, {}},                                // level 0
        {{{}, {}, {}, {}, "5", {}}, 3, {}, files::LevelRefusal("5")},
        {{{}, {}, {}, {}, {}, "报销"}, 3, {"B-1"}, {}},
        {{{}, {}, "%", {}, {}, {}}, 3, {"B-2", "B-1", "A-2", "A-1"}, {}},        // typed % keeps its meaning
        {{{}, {}, ab, {}, {}, {}}, 3, {}, {}},                                   // bound, not spliced
    };
    // Compares the numbers as an ordered list, so a wrong sort order fails as well as a missing or
    // extra row.
    for (const Case &c : cases) {
        const files::ListResult r = files::SearchFiles(db, c.level, c.c);
        QStringList numbers;
        for (const auto &f : r.rows)
            numbers << f.number;
        EXPECT_EQ(numbers, c.numbers) << c.c.number.toStdString() << c.c.name.toStdString() << c.c.level.toStdString();
        EXPECT_EQ(r.refusal, c.refusal);
    }
    // All five rows, C-1 included, are still there after the search for the DROP TABLE text, so
    // that text was treated as data and not run as SQL.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM 公司文件信息")).toInt(), 5);
    // The upload window's full list also shows a row without content.
    EXPECT_EQ(files::ListAllFiles(db, 1).size(), 2);
    const auto rows = files::ListAllFiles(db, 3);
    // Stops the test here if the list is empty, because last() needs at least one row.
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.last().uploaderName, QStringLiteral("李晓梅"));
    // Five rows but four categories, since 制度 is used by both B-1 and C-1 and counts once.
    EXPECT_EQ(files::Categories(db).size(), 4);
}

// A listed file reads back every field as stored, through the compact list:
// whole rows, single texts and the iteration alike.
TEST_F(CompanyFiles, ListedFilesCarryEveryField)
{
    // Long enough to show that a search returns the abstract whole, not a shortened preview.
    const QString longAbstract(2000, QChar(u'摘'));
    struct Case {
        const char *number, *title, *category;
        int level;
        bool download;
        int daysAgo;
        QString abstract, keywords;
    };
    // The ages 0, 1, 40 and 9000 days rise down the table, so a newest-first search returns the
    // rows in table order and cases[i] can be matched to row i. Keep them rising when adding a
    // case.
    const Case cases[] = {
        {"N-1", "公司章程", "章程", 0, true, 0, QStringLiteral("组织机构"), QStringLiteral("章程,组织")},
        {"N-2", "Employee handbook", "管理制度", 3, false, 1, QString(), QString()}, // NULL abstract and keywords
        {"N-3", "", "制度", 2, true, 40, longAbstract, QStringLiteral("报销")},       // empty title, full abstract
        {"N-4", "十二月", "财务", 32767, false, 9000, QString(), QStringLiteral("k")}, // largest level, an old day
    };
    for (const Case &c : cases)
        addRow(QString::fromUtf8(c.number), QString::fromUtf8(c.title), QString::fromUtf8(c.category), c.level, c.download,
               QStringLiteral("pdf"), pdf(QStringLiteral("x")), c.daysAgo, c.abstract, c.keywords);
    db.exec(QStringLiteral("UPDATE 公司文件信息 SET 上传人工号 = 'nobody' WHERE 编号 = 'N-3'")); // no such employee

    // Searches with the largest level, 32767, so that N-4, which has exactly that level, is
    // included.
    const files::ListResult r = files::SearchFiles(db, 32767, {});
    // Must stop the test on a mismatch, because the loop below uses the row position as an index
    // into cases.
    ASSERT_EQ(r.rows.size(), int(std::size(cases)));
    int i = 0;
    for (const files::ListedFile &f : r.rows) { // newest first: the table's order
        const Case &c = cases[i];
        SCOPED_TRACE(c.number);
        // The same row fetched by position. The inner loop puts it and the iterated one through
        // identical checks, so the two ways of reading cannot drift apart.
        const files::ListedFile whole = r.rows.at(i);
        for (const files::ListedFile &got : {f, whole}) {
            EXPECT_EQ(got.number, QString::fromUtf8(c.number));
            EXPECT_EQ(got.title, QString::fromUtf8(c.title));
            EXPECT_EQ(got.category, QString::fromUtf8(c.category));
            // QString treats a null and an empty text as equal, so a NULL abstract passes whether
            // it is read back as null or as empty.
            EXPECT_EQ(got.abstract, c.abstract);
            EXPECT_EQ(got.keywords, c.keywords);
            EXPECT_EQ(got.level, QString::number(c.level));
            // Row 2 is N-3, whose uploader was changed to an unknown employee: the file is still
            // listed, only with an empty name.
            EXPECT_EQ(got.uploaderName, i == 2 ? QString() : QStringLiteral("李晓梅"));
            // Ages count back from 1 June 2026, so 40 days gives 22 April 2026 and 9000 days gives
            // 10 October 2001.
            EXPECT_EQ(got.uploaded, QDate(2026, 6, 1).addDays(-c.daysAgo));
            EXPECT_EQ(got.downloadable, c.download);
            EXPECT_GT(got.id, 0);
        }
        EXPECT_EQ(r.rows.id(i), f.id);
        EXPECT_EQ(r.rows.text(i, files::FileRows::Title), f.title);
        EXPECT_EQ(r.rows.text(i, files::FileRows::Abstract), f.abstract);
        EXPECT_EQ(r.rows.text(i, files::FileRows::Level), f.level);
        EXPECT_EQ(r.rows.text(i, files::FileRows::UploaderName), f.uploaderName);
        ++i;
    }
    EXPECT_EQ(i, int(std::size(cases)));
    EXPECT_EQ(r.rows.last().number, QStringLiteral("N-4"));
}

// Every field of a listed row, as text, to compare two lists row by row.
QStringList fieldsOf(const files::ListedFile &f)
{
    // An invalid date turns into an empty text, so rows without a date can be compared too. A
    // field added to ListedFile must be added here, or differences in it go unnoticed.
    return {QString::number(f.id), f.number,  f.category,     f.title,
            f.abstract,            f.keywords, f.level,       f.uploaderName,
            f.uploaded.toString(Qt::ISODate),  f.downloadable ? QStringLiteral("1") : QStringLiteral("0")};
}

// A search read into the list of an earlier one holds its own rows only,
// whether the earlier list was longer, shorter or empty; whole levels show
// as their number whatever their size.
TEST_F(CompanyFiles, SearchIntoAnEarlierListHoldsOnlyItsOwnRows)
{
    struct File { const char *number, *title, *category; int level; const char *abstract, *keywords; };
    // Levels 0, 15, 16 and 32767 cover both ends of the range and two neighbours between them, and
    // the texts mix filled and empty ones so that leftovers from an earlier list would show.
    const File stored[] = {
        {"L-1", "零级文件", "甲类", 0, "摘要一", "k1"},
        {"L-2", "十五级", "乙类", 15, "", ""},
        {"L-3", "十六级 sixteen", "甲类", 16, "摘要三", ""},
        {"L-4", "最高级", "丙类", 32767, "", "k4"},
    };
    // Counts down from 10 to 7, making L-4 the newest. Results therefore come in the reverse of
    // the stored order.
    int daysAgo = 10;
    for (const File &f : stored)
        addRow(QString::fromUtf8(f.number), QString::fromUtf8(f.title), QString::fromUtf8(f.category), f.level, f.level % 2 == 0,
               QStringLiteral("pdf"), pdf(QStringLiteral("x")), daysAgo--, QString::fromUtf8(f.abstract), QString::fromUtf8(f.keywords));

    const Criteria all{};
    const Criteria typeA{{}, QStringLiteral("甲类"), {}, {}, {}, {}};
    const Criteria one{{}, {}, {}, {}, QStringLiteral("16"), {}};
    const Criteria none{{}, {}, QStringLiteral("无此文件"), {}, {}, {}};
    // 40000 is above even the highest searcher level, so this search ends in a refusal and must
    // leave no rows behind.
    const Criteria refused{{}, {}, {}, {}, QStringLiteral("40000"), {}};
    struct Case { const char *what; Criteria earlier, search; QStringList numbers; };
    const Case cases[] = {
        {"shorter after longer", all, typeA, {"L-3", "L-1"}},
        {"longer after shorter", typeA, all, {"L-4", "L-3", "L-2", "L-1"}},
        {"one after all", all, one, {"L-3"}},
        {"none after all", all, none, {}},
        {"refused after all", all, refused, {}},
        {"all after none", none, all, {"L-4", "L-3", "L-2", "L-1"}},
        {"the same again", all, all, {"L-4", "L-3", "L-2", "L-1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, because its contents are moved into the second search below
        // and it must not be read after that.
        files::FileRows earlier = files::SearchFiles(db, 32767, c.earlier).rows;
        // The same search without an earlier list serves as the reference for the refusal, the row
        // count and each field.
        const files::ListResult fresh = files::SearchFiles(db, 32767, c.search);
        const files::ListResult reused = files::SearchFiles(db, 32767, c.search, std::move(earlier));
        EXPECT_EQ(reused.refusal, fresh.refusal);
        QStringList numbers;
        for (const files::ListedFile &f : reused.rows)
            numbers << f.number;
        EXPECT_EQ(numbers, c.numbers);
        // Equal sizes are required before the loop, which reads both lists at the same positions.
        ASSERT_EQ(reused.rows.size(), fresh.rows.size());
        for (int i = 0; i < fresh.rows.size(); ++i)
            EXPECT_EQ(fieldsOf(reused.rows.at(i)), fieldsOf(fresh.rows.at(i))) << "row " << i;
    }
    // Each stored level as its number.
    const files::ListResult listed = files::SearchFiles(db, 32767, all);
    // Also protects the index below: it is unsigned, so a fifth row would make it wrap round to a
    // huge value.
    ASSERT_EQ(listed.rows.size(), int(std::size(stored)));
    for (int i = 0; i < listed.rows.size(); ++i) {
        // Walks the stored files backwards to match newest first: row 0 is stored[3], L-4, and row
        // 3 is stored[0], L-1.
        const File &f = stored[std::size(stored) - 1 - size_t(i)];
        EXPECT_EQ(listed.rows.text(i, files::FileRows::Level), QString::number(f.level)) << f.number;
    }
    // The cases only compare the two searches with each other; this pins the refusal text itself.
    EXPECT_EQ(files::SearchFiles(db, 32767, refused).refusal, files::LevelRefusal(QStringLiteral("40000")));
}

// An emptied list takes new rows as a new one would.
TEST(FileRows, ClearedListTakesNewRows)
{
    // The old rows differ in shape on purpose: one with a 300-character title and one with empty
    // texts and no date.
    files::FileRows rows;
    rows.append({7, QStringLiteral("OLD-1"), QStringLiteral("旧类"), QString(300, u'旧'), QStringLiteral("摘"), QString(),
                 QStringLiteral("9"), QStringLiteral("王"), QDate(2020, 1, 1), true});
    rows.append({8, QStringLiteral("OLD-2"), QString(), QString(), QString(), QString(), QString(), QString(), QDate(), false});
    rows.clear();
    EXPECT_TRUE(rows.isEmpty());
    // Its category, abstract and uploader are empty where OLD-1 had texts, and its keywords are
    // filled where OLD-1 had none. Anything surviving clear() would therefore show up in the
    // comparison.
    const files::ListedFile next{9, QStringLiteral("N"), QString(), QStringLiteral("新"), QString(), QStringLiteral("k"),
                                 QStringLiteral("1"), QString(), QDate(2026, 6, 1), false};
    rows.append(next);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(fieldsOf(rows.at(0)), fieldsOf(next));
}

// The compact list gives back what was put in, texts of any length side by
// side, empty ones included.
TEST(FileRows, HoldsWhatWasAppended)
{
    files::FileRows rows;
    // The extremes sit side by side: an id of 2 to the power 40, which does not fit in 32 bits, a
    // character outside the 16-bit range, a date in year 999, and an entirely empty row between
    // two filled ones, which would expose a shifted text boundary.
    const files::ListedFile input[] = {
        {1, QStringLiteral("A"), QStringLiteral("类"), QStringLiteral("标题"), QString(), QString(), QStringLiteral("1"),
         QStringLiteral("李"), QDate(2026, 1, 31), true},
        {2, QString(), QString(), QString(), QString(), QString(), QString(), QString(), QDate(), false},
        {1LL << 40, QString(300, u'长'), QStringLiteral("c"), QStringLiteral("😀表情"), QStringLiteral("摘"),
         QStringLiteral("k1,k2"), QStringLiteral("32767"), QStringLiteral("X"), QDate(999, 12, 31), false},
    };
    for (const auto &f : input)
        rows.append(f);
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < rows.size(); ++i) {
        const files::ListedFile &e = input[i];
        const files::ListedFile got = rows.at(i);
        EXPECT_EQ(got.id, e.id);
        EXPECT_EQ(got.uploaded, e.uploaded);
        EXPECT_EQ(got.downloadable, e.downloadable);
        // Both arrays must follow the order of FileRows::Text, because the loop casts the plain
        // index t to that enum. A text added there needs an entry in each array, or t runs past
        // their end.
        const QString expected[] = {e.number, e.category, e.title, e.abstract, e.keywords, e.level, e.uploaderName};
        const QString actual[] = {got.number, got.category, got.title, got.abstract, got.keywords, got.level, got.uploaderName};
        for (int t = 0; t < files::FileRows::kTexts; ++t) {
            EXPECT_EQ(actual[t], expected[t]) << i << " " << t;
            EXPECT_EQ(rows.text(i, files::FileRows::Text(t)), expected[t]) << i << " " << t;
        }
    }
    EXPECT_TRUE(files::FileRows().isEmpty());
}

TEST_F(CompanyFiles, AddModifyDeleteAndTheirRefusals)
{
    const QByteArray pdfBytes = pdf(QStringLiteral("章程")); // carries its creation time: make it once
    const QString pdfPath = writeFile(QStringLiteral("章程.pdf"), pdfBytes);
    // The upper-case extension is deliberate: it must later be stored as DOC, exactly as the file
    // name has it.
    const QString docPath = writeFile(QStringLiteral("范本.DOC"), "word");
    const QString empty = writeFile(QStringLiteral("空.pdf"), QByteArray());
    files::FileInput in{"N-1", "章程", "制度", "", "", "2", false, pdfPath};

    struct Refusal { files::FileInput in; QString message; };
    // Each entry breaks one rule and is valid otherwise, so the message can only come from that
    // rule. The empty file, for example, is a downloadable PDF, which leaves its size as the sole
    // reason to refuse it.
    const Refusal refusals[] = {
        {{"", "t", "c", "", "", "1", true, docPath}, "文件编号不能为空!"},
        {{"n", "", "c", "", "", "1", true, docPath}, "文件名称不能为空!"},
        {{"n", "t", "c", "", "", "", true, docPath}, "文件级别不能为空!"},
        {{"n", "t", "", "", "", "1", true, docPath}, "文件类别不能为空!"},
        {{"n", "t", "c", "", "", "abc", true, docPath}, "文件级别必须是0到32767之间的整数!"},
        {{"n", "t", "c", "", "", "-1", true, docPath}, "文件级别必须是0到32767之间的整数!"},
        {{"n", "t", "c", "", "", "99999", true, docPath}, "文件级别必须是0到32767之间的整数!"},
        {{"n", "t", "c", "", "", "1", true, ""}, "无文件加载,文件路径不能为空!"},
        {{"n", "t", "c", "", "", "1", true, empty}, "要上传的文件是空文件，不能上传!"},
        {{"n", "t", "c", "", "", "1", false, docPath}, "不允许下载的文件只能是PDF文件!"},
    };
    for (const Refusal &r : refusals) {
        const auto result = files::AddFile(db, r.in, QStringLiteral("1012"));
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, r.message);
    }
    // A refusal must leave no half-written row behind.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM 公司文件信息")).toInt(), 0);

    const auto added = files::AddFile(db, in, QStringLiteral("1012"));
    // The rest of the test works on added.id, so there is no point in going on without it.
    ASSERT_TRUE(added.ok);
    EXPECT_EQ(added.message, QStringLiteral("新增成功!"));
    EXPECT_EQ(files::AddFile(db, in, QStringLiteral("1012")).message, QStringLiteral("文件编号已经存在,不能新增!"));
    // This second row stays in the table and is the other file whose number the modify further
    // down tries to take.
    in.number = QStringLiteral("N-1 "); // a trailing space is another number
    EXPECT_TRUE(files::AddFile(db, in, QStringLiteral("1012")).ok);

    auto stored = files::ReadFile(db, added.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->extension, QStringLiteral("pdf"));
    EXPECT_EQ(stored->bytes, pdfBytes);
    // Taken before the first modify, so that the stored upload time can be compared with it
    // afterwards.
    const QDateTime firstUpload = db.queryOne(QStringLiteral("SELECT 上传日期 FROM 公司文件信息 WHERE ID = ?"), {added.id})->dateTime(QStringLiteral("上传日期"));

    // A modify without a new file keeps the stored one and its upload.
    files::FileInput edit{"N-2", "新章程", "章程", "摘要", "词", "3", true, ""};
    // Employee 1013 makes this change, yet the uploader must stay 1012, since the number and texts
    // change but not the content.
    EXPECT_EQ(files::ModifyFile(db, added.id, edit, QStringLiteral("1013")).message, QStringLiteral("修改成功!"));
    auto row = db.queryOne(QStringLiteral("SELECT * FROM 公司文件信息 WHERE ID = ?"), {added.id});
    EXPECT_EQ(row->str(QStringLiteral("编号")), QStringLiteral("N-2"));
    EXPECT_EQ(row->str(QStringLiteral("上传人工号")), QStringLiteral("1012"));
    EXPECT_EQ(row->dateTime(QStringLiteral("上传日期")), firstUpload);
    EXPECT_EQ(row->toInt(QStringLiteral("文件级别")), 3);
    // With a new file the content, extension and uploader change together.
    edit.path = docPath;
    EXPECT_TRUE(files::ModifyFile(db, added.id, edit, QStringLiteral("1013")).ok);
    row = db.queryOne(QStringLiteral("SELECT * FROM 公司文件信息 WHERE ID = ?"), {added.id});
    EXPECT_EQ(row->str(QStringLiteral("附件后缀")), QStringLiteral("DOC"));
    EXPECT_EQ(row->str(QStringLiteral("上传人工号")), QStringLiteral("1013"));
    EXPECT_EQ(row->bytes(QStringLiteral("文件")), QByteArray("word"));
    // Not downloadable: the stored file must be a PDF.
    edit.path.clear();
    // The path is empty, so the rule is applied to the content already stored, which the previous
    // modify turned into a DOC.
    edit.downloadable = false;
    EXPECT_EQ(files::ModifyFile(db, added.id, edit, QStringLiteral("1013")).message, QStringLiteral("不允许下载的文件只能是PDF文件!"));
    // Another file's number is refused; its own is kept.
    edit.downloadable = true;
    edit.number = QStringLiteral("N-1 ");
    EXPECT_EQ(files::ModifyFile(db, added.id, edit, QStringLiteral("1013")).message, QStringLiteral("文件编号已经存在,不能修改!"));
    // A file deleted meanwhile is reported, not "修改成功!".
    EXPECT_TRUE(files::DeleteFile(db, added.id));
    // N-9 is free, so the answer must come from the missing row and not from the check for a
    // number already in use.
    edit.number = QStringLiteral("N-9");
    const auto gone = files::ModifyFile(db, added.id, edit, QStringLiteral("1013"));
    EXPECT_FALSE(gone.ok);
    EXPECT_EQ(gone.message, QStringLiteral("该文件已被删除，请刷新列表!"));
    // Deleting the same id again reports false instead of passing as a success.
    EXPECT_FALSE(files::DeleteFile(db, added.id));
}

TEST_F(CompanyFiles, TwoWorkstationsAddingOneNumber)
{
    // A second connection to the same database plays the other workstation, so the number must be
    // found through the shared table and not through anything one connection remembers.
    db::Db second = tdb.openSecond();
    const QString path = writeFile(QStringLiteral("a.txt"), "a");
    const files::FileInput in{"SAME", "t", "c", "", "", "1", true, path};
    EXPECT_TRUE(files::AddFile(db, in, QStringLiteral("1012")).ok);
    const auto r = files::AddFile(second, in, QStringLiteral("1013"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("文件编号已经存在,不能新增!"));
    // The database holds the number unique too, for a writer that slips
    // past the check.
    try {
        // Writes straight to the table, past AddFile and its check, so only the database's own
        // constraint can stop it. Without an exception the next line fails the test.
        second.exec(QStringLiteral("INSERT INTO 公司文件信息 (编号, 文件名称, 文件类别, 文件级别) VALUES ('SAME', 'x', 'c', 1)"));
        ADD_FAILURE() << "duplicate number stored";
    } catch (const db::Error &e) {
        // Tells a duplicate number from other database errors, such as a misspelt column, which
        // would also throw.
        EXPECT_TRUE(e.isUniqueViolation());
    }
    // Neither the refused AddFile nor the raw insert left a second row.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM 公司文件信息")).toInt(), 1);
}

TEST_F(CompanyFiles, ShellCopiesStayInTheProgramFolderAndNeverRunPrograms)
{
    // The name is title, underscore, time stamp and extension. Each part of the time is padded to
    // full width: 7 March 2009, 14:05:09 becomes 20090307140509.
    EXPECT_EQ(files::ShellCopyName(QStringLiteral("章程"), QStringLiteral("doc"), QDateTime(QDate(2009, 3, 7), QTime(14, 5, 9))),
              QStringLiteral("章程_20090307140509.doc"));
    files::StoredFile f{1, QStringLiteral("章程"), QStringLiteral("doc"), true, "word"};
    const QString path = files::OpenThroughShell(f, QStringLiteral("章程"));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).dir().absolutePath(), QDir(qEnvironmentVariable("TAVRIN_DATA_DIR")).absolutePath());
    // Compares the whole list, so the shell must have been asked exactly once and for the very
    // path that was returned.
    EXPECT_EQ(dialogs.shellOpened, QStringList{path});

    const QStringList opened = dialogs.shellOpened;
    struct Case { const char *title; const char *ext; };
    // Four entries try to climb out of the folder through ".." as a path step, in the title or in
    // the extension; the last two have extensions the desktop could run. Slashes or dots alone are
    // no ground for refusal: the next test opens "2023/2024 制度汇编" and "a..b".
    const Case refused[] = {{"../章程", "doc"}, {"a\\..\\..\\b", "doc"}, {"..", "doc"}, {"a", "../../doc"},
                            {"启动", "desktop"}, {"x", "sh"}};
    for (const Case &c : refused) {
        // Forgets the earlier dialogs and openings, so the single message and the empty list below
        // belong to this case alone.
        dialogs.clear();
        files::StoredFile bad{2, QString::fromUtf8(c.title), QString::fromUtf8(c.ext), true, "#!/bin/sh\n"};
        EXPECT_TRUE(files::OpenThroughShell(bad, bad.title).isEmpty()) << c.title;
        EXPECT_EQ(dialogs.messages.size(), 1) << c.title;
        EXPECT_TRUE(dialogs.shellOpened.isEmpty()) << c.title;
    }
}

TEST_F(CompanyFiles, TitlesWithSlashesAndLongTitlesOpenUnderAPlainName)
{
    const QDateTime at(QDate(2024, 1, 2), QTime(3, 4, 5));
    // A slash, backslash or colon in the title becomes an underscore, while spaces and Chinese
    // characters stay as they are.
    EXPECT_EQ(files::ShellCopyName(QStringLiteral("2023/2024 制度汇编"), QStringLiteral("pdf"), at),
              QStringLiteral("2023_2024 制度汇编_20240102030405.pdf"));
    EXPECT_EQ(files::ShellCopyName(QStringLiteral("财务\\报表:汇总"), QStringLiteral("xls"), at),
              QStringLiteral("财务_报表_汇总_20240102030405.xls"));
    // 300 characters of three UTF-8 bytes each make 900 bytes, far beyond the 255 bytes common
    // file systems allow for a name. The stamp and extension take 19 of those, leaving room for at
    // most 78 such characters.
    const QString longTitle = QString(300, QChar(u'章'));
    const QString longName = files::ShellCopyName(longTitle, QStringLiteral("doc"), at);
    EXPECT_LE(longName.toUtf8().size(), 255);
    // The shortening must come out of the title: losing the end would drop the time stamp and the
    // extension that tells the shell what to open.
    EXPECT_TRUE(longName.endsWith(QStringLiteral("_20240102030405.doc")));

    const QString folder = QDir(qEnvironmentVariable("TAVRIN_DATA_DIR")).absolutePath();
    for (const QString &title : {QStringLiteral("2023/2024 制度汇编"), QStringLiteral("财务\\报表"), QStringLiteral("a..b"), longTitle}) {
        dialogs.clear();
        files::StoredFile f{1, title, QStringLiteral("pdf"), true, "%PDF-1.4"};
        const QString path = files::OpenThroughShell(f, title);
        ASSERT_FALSE(path.isEmpty()) << dialogs.texts().join(u'|').toStdString();
        // The copy's parent is the data folder itself, so a slash in the title has not been taken
        // as a subfolder.
        EXPECT_EQ(QFileInfo(path).dir().absolutePath(), folder);
        EXPECT_EQ(dialogs.shellOpened, QStringList{path});
        QFile copy(path);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), QByteArray("%PDF-1.4"));
    }
}

TEST_F(CompanyFiles, ViewerChoiceAndPdfExtensions)
{
    struct Case { qint64 u, q, expected; };
    // A single non-zero value is returned as it is. Two at once, 5 and 7, give 0, the same as none
    // at all, instead of one being preferred.
    for (const Case &c : {Case{0, 0, 0}, Case{5, 0, 5}, Case{0, 7, 7}, Case{5, 7, 0}})
        EXPECT_EQ(files::ChooseViewerFile(c.u, c.q), c.expected);
    for (const char *e : {"pdf", "PDF", "Pdf"})
        EXPECT_TRUE(files::IsPdfExtension(QString::fromLatin1(e)));
    // The extension must match as a whole: "pdfx" merely begins with pdf and is rejected, and so
    // is an empty one.
    for (const char *e : {"", "pdfx", "doc"})
        EXPECT_FALSE(files::IsPdfExtension(QString::fromLatin1(e)));
}

} // namespace

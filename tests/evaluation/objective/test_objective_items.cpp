// Objective-data items and raw-data rows: numbering, saving, ending, deleting,
// and the editors' text helpers.
#include "objective_fixture.h"

#include "common/dialect.h"

#include <barrier>
#include <mutex>
#include <thread>

using namespace objtest;

namespace {

using ItemsTest = ObjectiveTest;

// Exercises saving, changing, ending and deleting of items, raw-data rows and collection records
// through the fixture's connection d, then reads the tables back with SQL to see what was really
// stored. An item has to be saved first, because its number is the key that raw rows and records
// hang on. Refusals arrive as the exception Refused and are checked together with the state left
// behind. The ObjectiveEditors tests at the end work on plain text and need no database.
TEST_F(ItemsTest, NumbersStartAtOneAndSkipNumbersAlreadyPresent)
{
    // The table starts empty, so the first serial is 1, padded to six digits in the number.
    const ObjectiveItem first = saveItem(QStringLiteral("甲"));
    EXPECT_EQ(first.number, QStringLiteral("K-000001"));
    EXPECT_EQ(first.serial, 1);
    const RawDataRow y = InsertRawRow(d, first.number, RawFrom(QStringLiteral("部门报销金额"), QStringLiteral("部门编号"),
                                                                QStringLiteral("部门名称"), QStringLiteral("金额")),
                                      QStringLiteral("1003"));
    EXPECT_EQ(y.number, QStringLiteral("Y-000001"));

    // Serials up to 3, then a row numbered K-000004 written by other means.
    saveItem(QStringLiteral("乙"));
    saveItem(QStringLiteral("丙"));
    // This row has a number but a NULL serial. The highest serial is still 3, which would suggest
    // K-000004 next. That number is taken, so the save has to move on to 5, in the number and the
    // serial alike.
    d.exec(QStringLiteral("INSERT INTO KG客观数据设置 (K编号, K名称, 流水号) VALUES ('K-000004', '外来', NULL)"));
    const ObjectiveItem next = saveItem(QStringLiteral("丁"));
    EXPECT_EQ(next.number, QStringLiteral("K-000005"));
    EXPECT_EQ(next.serial, 5);

    // Raw-data numbers run across all items.
    const RawDataRow y2 = InsertRawRow(d, next.number, RawFrom(QStringLiteral("部门报销单数"), QStringLiteral("部门编号"),
                                                                 QStringLiteral("部门名称"), QStringLiteral("单数")),
                                       QStringLiteral("1003"));
    EXPECT_EQ(y2.number, QStringLiteral("Y-000002"));
    // The last argument of InsertRawRow is the operator, stored in CzyDH.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT CzyDH FROM KG原始数据设置 WHERE ID = ?"), {y2.id}).toString(), QStringLiteral("1003"));
}

TEST_F(ItemsTest, TwoWorkstationsSavingAtOnceGetDistinctNumbers)
{
    // Serialises the opening of the two connections, which both go through the shared tdb.
    std::mutex open;
    // Holds each thread until both connections are open, so that the saving loops overlap instead
    // of running one after the other.
    std::barrier start(2);
    QStringList numbers[2];
    QStringList records[2];
    // Each thread appends only to its own slot, picked by which, so the lists need no lock.
    auto work = [&](int which) {
        const QString name = QStringLiteral("ws%1").arg(which);
        // A Qt database connection may only be used in the thread that created it, so each worker
        // opens its own under its own name.
        db::Db mine;
        {
            std::lock_guard lock(open);
            mine = tdb.openSecond(name);
            mine.transaction([] {});
        }
        start.arrive_and_wait();
        for (int i = 0; i < 8; ++i) {
            ObjectiveItem item;
            item.name = QStringLiteral("并发%1-%2").arg(which).arg(i);
            item = InsertItem(mine, item);
            numbers[which] << item.number;
            numbers[which] << InsertRawRow(mine, item.number, RawDataRow{}, name).number;
            records[which] << SaveCollection(mine, {item.number, item.name, {}, {}, {}, {}, false}, QStringLiteral("2024-01-01"),
                                             QStringLiteral("2024-01-31"), {}, name).number;
        }
        // Closed here, in the thread that opened it, before that thread ends.
        QSqlDatabase::database(name).close();
    };
    std::thread t1(work, 0);
    std::thread t2(work, 1);
    // The lists and the tables may be read only after both threads have finished.
    t1.join();
    t2.join();
    QStringList all = numbers[0] + numbers[1] + records[0] + records[1];
    all.removeDuplicates();
    // Two threads, eight rounds and three numbers a round make 2*8*3 = 48. Any number given out
    // twice would have been dropped by removeDuplicates and lower the count.
    EXPECT_EQ(all.size(), 48);
    // Sixteen items with a highest serial of 16 also means that competing saves left no gaps.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT MAX(流水号) FROM KG客观数据设置")).toInt(), 16);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT MAX(流水号) FROM KG客观数据记录")).toInt(), 16);
}

TEST_F(ItemsTest, SavesModifiesEndsAndDeletesAnItem)
{
    ObjectiveItem item = saveItem(QStringLiteral("出勤率"), QString(), true);
    // An empty formula is stored as NULL, not as empty text.
    EXPECT_TRUE(d.queryOne(QStringLiteral("SELECT ID FROM KG客观数据设置 WHERE K编号 = ? AND 运算公式 IS NULL AND 共用数据 = 1"),
                           {item.number}));
    item.name = QStringLiteral("出勤率（修改）");
    item.formula = QStringLiteral("[Y-000001]*100");
    item.shared = false;
    UpdateItem(d, item);
    const QList<ObjectiveItem> listed = ListActiveItems(d);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].name, item.name);
    EXPECT_EQ(listed[0].formula, item.formula);
    EXPECT_FALSE(listed[0].shared);

    // Modifying an item that is gone is refused.
    ObjectiveItem gone = item;
    // Only the number differs from the saved item, so the refusal shows that the number decides
    // which row is updated.
    gone.number = QStringLiteral("K-999999");
    EXPECT_THROW(UpdateItem(d, gone), Refused);

    // Ended on the server's day, then no longer listed; ending twice is refused.
    EndItem(d, item.number);
    // The expected day is asked of the database server, since the workstation's clock may differ
    // from it.
    const QDate today = db::toDateTime(d.scalar(QStringLiteral("SELECT ") + db::sql::serverToday(d.engine()))).date();
    EXPECT_EQ(db::toDateTime(d.scalar(QStringLiteral("SELECT 终止日期 FROM KG客观数据设置 WHERE K编号 = ?"), {item.number})).date(), today);
    EXPECT_TRUE(ListActiveItems(d).isEmpty());
    EXPECT_THROW(EndItem(d, item.number), Refused);
}

TEST_F(ItemsTest, DeleteIsRefusedWhileAnItemIsUsed)
{
    // The three items differ in how they are used: this one has only a raw-data row of its own,
    // which does not count as use, the second has a collection record, and the third is named by
    // an 考评项目 row.
    const ObjectiveItem free = saveItem(QStringLiteral("未使用"));
    const ObjectiveItem collected = saveItem(QStringLiteral("已采集"));
    const ObjectiveItem named = saveItem(QStringLiteral("被引用"));
    InsertRawRow(d, free.number, RawFrom(QStringLiteral("部门报销金额"), QStringLiteral("部门编号"), QStringLiteral("部门名称"),
                                         QStringLiteral("金额")), QStringLiteral("1003"));
    SaveCollection(d, collectable(collected), QStringLiteral("2024-01-01"), QStringLiteral("2024-03-31"), {}, QStringLiteral("1003"));
    // The reference is stored as the number, a space and the name, so the check for use cannot
    // compare the whole column with the number.
    d.exec(QStringLiteral("INSERT INTO 考评项目 (标识ID, 项目编号, 项目名称, 数据类型, 数据名称代号) VALUES (1, '01', 'x', '客观数据', ?)"),
           {named.number + QStringLiteral(" 被引用")});

    EXPECT_THROW(DeleteItem(d, collected.number), Refused);
    EXPECT_THROW(DeleteItem(d, named.number), Refused);
    DeleteItem(d, free.number);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM KG客观数据设置 WHERE K编号 = ?"), {free.number}).toInt(), 0);
    // Deleting an item takes its raw-data rows with it, so none are left without an owner.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM KG原始数据设置 WHERE K编号 = ?"), {free.number}).toInt(), 0);
    EXPECT_EQ(ListActiveItems(d).size(), 2);
}

TEST_F(ItemsTest, RawRowsOfAnUnsavedItemAreRefusedAndSavedRowsUpdate)
{
    const RawDataRow r = RawFrom(QStringLiteral("部门报销金额"), QStringLiteral("部门编号"), QStringLiteral("部门名称"), QStringLiteral("金额"));
    // Three ways to have no owner: the placeholder of an unsaved item, an empty number, and a
    // well-formed number that no item has.
    for (const QString &number : {UnsavedItemNumber, QString(), QStringLiteral("K-000077")})
        EXPECT_THROW(InsertRawRow(d, number, r, QStringLiteral("1003")), Refused) << number.toStdString();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM KG原始数据设置")).toInt(), 0);

    const ObjectiveItem item = saveItem(QStringLiteral("报销"));
    // The returned row carries the ID that the update and the delete below work by.
    RawDataRow saved = InsertRawRow(d, item.number, r, QStringLiteral("1003"));
    saved.name = QStringLiteral("报销金额");
    saved.defaultValue = QString(); // stored as empty text, never NULL
    UpdateRawRow(d, saved, QStringLiteral("1030"));
    const QList<RawDataRow> rows = ListRawRows(d, item.number);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].name, QStringLiteral("报销金额"));
    EXPECT_EQ(rows[0].select, r.select);
    // In SQL a NULL never equals '', so a count of 1 proves that empty text was stored. It also
    // shows that the operator of the last change replaced 1003.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM KG原始数据设置 WHERE 默认值 = '' AND CzyDH = '1030'")).toInt(), 1);
    DeleteRawRow(d, saved.id);
    EXPECT_TRUE(ListRawRows(d, item.number).isEmpty());
}

TEST(ObjectiveEditors, FieldListOfASelectText)
{
    // Names come back in upper case, without the table prefix, and an alias after "as" replaces
    // the field. The split at commas ignores brackets, so "isnull(x,0) as v" gives "ISNULL(X" and
    // "V". With two aliases the first one counts, and of "a.b.c" the middle part remains.
    const std::pair<const char *, QStringList> cases[] = {
        {"select a.部门编号 as 编号, 部门名称, b.金额 from t a, u b", {QStringLiteral("编号"), QStringLiteral("部门名称"), QStringLiteral("金额")}},
        {"Select code, name From t", {QStringLiteral("CODE"), QStringLiteral("NAME")}},
        {"select isnull(x,0) as v from t", {QStringLiteral("ISNULL(X"), QStringLiteral("V")}},
        {"select x as y as z from t", {QStringLiteral("Y")}},
        {"select a.b.c from t", {QStringLiteral("B")}},
        {"", {}},
    };
    for (const auto &[text, names] : cases)
        EXPECT_EQ(FieldList(QString::fromUtf8(text)), names) << text;
}

TEST(ObjectiveEditors, KeywordCheckOfTheStatementPieces)
{
    EXPECT_TRUE(CheckStatement(StatementPiece::Select, QStringLiteral("select a from t")).isEmpty());
    // The text differs from the accepted one only in the line break after "from", so the keyword
    // has to be followed by a blank to be found.
    EXPECT_EQ(CheckStatement(StatementPiece::Select, QStringLiteral("select a from\r\nt")),
              QStringLiteral("Select语句中缺少“Select” 或“From”关键字，请核对!"));
    EXPECT_EQ(CheckStatement(StatementPiece::Group, QString()), QStringLiteral("Select语句中缺少“Group By” 关键字，请核对!"));
    EXPECT_EQ(CheckStatement(StatementPiece::Where, QString()), QStringLiteral("Select语句中缺少“Where” 关键字，请核对!"));
    EXPECT_TRUE(CheckStatement(StatementPiece::Where, QStringLiteral("where x = '@参数1'")).isEmpty());
    EXPECT_TRUE(CheckStatement(StatementPiece::Other, QString()).isEmpty());
}

TEST(ObjectiveEditors, TokenSelectionAndUnknownTokens)
{
    // Each token is 10 characters long: the first covers positions 0 to 9, "/" is at 10 and the
    // second starts at 11. TokenAt takes a caret position and returns start and length, hence (11,
    // 10) for position 13.
    const QString f = QStringLiteral("[Y-000001]/[Y-000002]");
    EXPECT_EQ(TokenAt(f, 3), std::make_optional(std::make_pair(0, 10)));
    EXPECT_EQ(TokenAt(f, 1), std::make_optional(std::make_pair(0, 10)));
    EXPECT_EQ(TokenAt(f, 10), std::nullopt); // just after "]"
    EXPECT_EQ(TokenAt(f, 0), std::nullopt);
    EXPECT_EQ(TokenAt(f, 13), std::make_optional(std::make_pair(11, 10)));
    EXPECT_EQ(TokenAt(QStringLiteral("1+[Y-0"), 4), std::nullopt); // no "]" follows
    // The known numbers are given without brackets, while the result keeps them. [Y-000002] occurs
    // twice but is reported once, in the order of first appearance.
    EXPECT_EQ(UnknownTokens(f + QStringLiteral("+[<自动>]+[Y-000002]"), {QStringLiteral("Y-000001")}),
              (QStringList{QStringLiteral("[Y-000002]"), QStringLiteral("[<自动>]")}));
    EXPECT_TRUE(UnknownTokens(f, {QStringLiteral("Y-000001"), QStringLiteral("Y-000002")}).isEmpty());
}

} // namespace

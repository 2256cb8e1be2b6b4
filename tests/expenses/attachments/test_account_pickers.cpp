// The account pickers' trees (budget formulas, categories, claim types) and
// the picker window's choice.
#include "claim_fixture.h"

#include "expenses/attachments/picker_windows.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace expenses::attachments;

namespace {

// Writes each node as "key<parentKey" in list order, so one comparison checks keys, nesting and
// order together; a root has nothing after the "<".
QStringList describe(const QList<PickerNode> &nodes)
{
    QStringList out;
    for (const auto &n : nodes)
        out << n.key + QStringLiteral("<") + n.parentKey;
    return out;
}

// Replaces the accounts with a small set holding the hard shapes: a three-level branch 66, 6602,
// 660201; 9901 under a parent 99 that has no row; C1 and C2 naming each other as parent. Two names
// have a blank inside, to show whether a name gets cut. Budget lines come only from plan(), which
// a test calls itself.
class PickerTest : public ClaimTest {
protected:
    void SetUp() override
    {
        ClaimTest::SetUp();
        d.exec(QStringLiteral("DELETE FROM 财务科目"));
        const QList<QVariantList> accounts = {
            {"66", "管理费用", QVariant(), 1, 1, 0}, {"6601", "办公 用品", "66", 1, 0, 0}, {"6602", "差旅费", "66", 1, 1, 0},
            {"660201", "市内 交通", "6602", 1, 1, 0}, {"9901", "孤儿", "99", 0, 1, 0}, {"7001", "其他费", QVariant(), 0, 0, 1},
            {"C1", "环一", "C2", 0, 1, 0}, {"C2", "环二", "C1", 0, 1, 0}};
        for (const auto &a : accounts)
            d.exec(QStringLiteral("INSERT INTO 财务科目 (科目代号, 科目名称, 上级科目代号, 预算, 非预算, 其他) VALUES (?, ?, ?, ?, ?, ?)"),
                   db::Params(a.begin(), a.end()));
        // 差旅费 with 660201 is entered twice and 6601 belongs to two categories, so a join over this
        // table returns an account more than once.
        for (const auto &[cat, code] : QList<QPair<QString, QString>>{{"办公费", "6601"}, {"差旅费", "660201"}, {"差旅费", "6601"},
                                                                       {"差旅费", "660201"}, {"差旅费", "9901"}, {"差旅费", "C1"}})
            d.exec(QStringLiteral("INSERT INTO 科目类别对应科目 (类别, 科目代号) VALUES (?, ?)"), {cat, code});
    }
    // The flag and the completion date go together: an unapproved plan gets 0 and NULL. Department
    // 0101 and year 2011 are fixed and must match what the tests ask for.
    void plan(const QString &no, const QList<std::tuple<int, QString, QString>> &lines, bool approved = true)
    {
        d.exec(QStringLiteral("INSERT INTO 预算计划 (计划编号, 部门代号, 年度, 审核通过, 审核完成日期) VALUES (?, '0101', '2011', ?, ?)"),
               {no, approved ? 1 : 0, approved ? QVariant(kNow) : QVariant()});
        for (const auto &[order, code, formula] : lines)
            d.exec(QStringLiteral("INSERT INTO 预算详细 (计划编号, 序, 科目代码, 公式) VALUES (?, ?, ?, ?)"), {no, order, code, formula});
    }
};

TEST(PickerFormula, TakesInWholeLineNumbers)
{
    const struct { const char *formula; int line; bool in; } cases[] = {
        {"R3E+R12E", 3, true}, {"R3E+R12E", 12, true}, {"R3E+R12E", 1, false}, {"R3E+R12E", 2, false},
        {"R13E", 3, false}, {"", 1, false}};
    for (const auto &c : cases)
        EXPECT_EQ(FormulaTakesIn(QString::fromUtf8(c.formula), c.line), c.in) << c.formula << " " << c.line;
}

TEST_F(PickerTest, BudgetTreeNestsByTotalLines)
{
    // Line 1 totals 2 and 5; line 5 totals 3 and 12; line 4 names itself.
    plan(QStringLiteral("P1"), {{1, "66", "R2E+R5E"}, {2, "6601", ""}, {3, "660201", ""}, {4, "6602", "R4E+R3E"},
                                {5, "6602", "R3E+R12E"}, {12, "660201", ""}, {13, "660201", ""}});
    // P9 has the same department and year as P1, so its missing approval alone must keep it out.
    plan(QStringLiteral("P9"), {{2, "6601", ""}}, false); // not approved: not read
    const auto nodes = BuildClaimPickerTree(d, QStringLiteral("0101"), QStringLiteral("2011"), QStringLiteral("预算"),
                                            QStringLiteral("差旅费"));
    // Keys of totals carry the row's list position (two category rows of line
    // 2 and of line 3 come before line 4's total at position 6).
    EXPECT_EQ(describe(nodes), (QStringList{QStringLiteral("X1<"), QStringLiteral("VV2<X1"), QStringLiteral("X6<"),
                                            QStringLiteral("VV3<X6"), QStringLiteral("X7<X1"), QStringLiteral("VV12<X7"),
                                            QStringLiteral("VV13<")}))
        << describe(nodes).join(QLatin1Char(' ')).toStdString();
}

TEST_F(PickerTest, NonBudgetTreeAndCategories)
{
    // 6601 is expected although its 非预算 flag is 0: its category row is enough here. From C1 the
    // climb reaches C2, whose parent is C1 again, so it ends there and C2 becomes the root.
    const auto nodes = BuildClaimPickerTree(d, {}, {}, QStringLiteral("非预算"), QStringLiteral("差旅费"));
    // Ancestors whatever their category; an account under a missing parent,
    // and a parent cycle, stand without stopping the build; a duplicate row adds once.
    EXPECT_EQ(describe(nodes), (QStringList{QStringLiteral("K 66<"), QStringLiteral("K 6601<K 66"), QStringLiteral("K 9901<"),
                                            QStringLiteral("K C2<"), QStringLiteral("K C1<K C2"), QStringLiteral("K 6602<K 66"),
                                            QStringLiteral("K 660201<K 6602")}))
        << describe(nodes).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(BuildClaimPickerTree(d, {}, {}, QStringLiteral("非预算"), QStringLiteral("无此类别")).isEmpty());
    EXPECT_TRUE(BuildClaimPickerTree(d, QStringLiteral("0101"), QStringLiteral("2011"), QStringLiteral("预算"),
                                     QStringLiteral("差旅费")).isEmpty()) << "no approved plan";
}

TEST_F(PickerTest, GeneralTreePerModeAndType)
{
    const QStringList none;
    // Here the flag does filter: 6601 has a 差旅费 row but 非预算 0, so the 审批 case leaves it out. 66
    // and 6602 have no 差旅费 row and come in as ancestors of 660201.
    const struct { const char *mode, *type, *category; QStringList keys; } cases[] = {
        {"分摊单", "预算", "", {"66 K", "6601 K", "6602 K", "660201 K"}},
        {"", "非预算", "", {"66 K", "C2 K", "C1 K", "6602 K", "9901 K", "660201 K"}},
        {"审批", "非预算", "差旅费", {"C2 K", "C1 K", "9901 K", "66 K", "6602 K", "660201 K"}},
        {"", "其他", "", {"7001 K"}},
        {"", "冲成本", "", none},
        {"yusuan", "预算", "", none}, // no budget scheme in force
    };
    for (const auto &c : cases) {
        QStringList keys;
        for (const auto &n : BuildGeneralPickerTree(d, QStringLiteral("0101"), QString::fromUtf8(c.mode), QString::fromUtf8(c.type),
                                                    QString::fromUtf8(c.category)))
            keys << n.key;
        EXPECT_EQ(keys, c.keys) << c.mode << "/" << c.type << "/" << c.category;
    }
}

TEST_F(PickerTest, WindowChoosesOnlyALeafAndTakesTheWholeName)
{
    ScriptedDialogs dialogs;
    AccountPickerWindow w(true);
    // The caller passes type, category and preselected code as dynamic properties, set before
    // show() so that they are there when the window opens.
    w.setProperty("Text1(0).Tag", QStringLiteral("非预算"));
    w.setProperty("Text1(1).Tag", QStringLiteral("差旅费"));
    w.setProperty("Preselect", QStringLiteral("660201"));
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.Text1[0]->text(), QStringLiteral("660201"));
    EXPECT_EQ(w.Text1[1]->text(), QStringLiteral("市内 交通"));
    // A parent node empties the boxes and 选择 writes nothing.
    w.TreeView1->setCurrentItem(w.itemOfKey(QStringLiteral("K 66")));
    // setCurrentItem() does not emit itemClicked, so the click is emitted by hand.
    Q_EMIT w.TreeView1->itemClicked(w.TreeView1->currentItem(), 0);
    EXPECT_TRUE(w.Text1[0]->text().isEmpty());
    w.Command1->click();
    EXPECT_TRUE(w.isVisible());
    // An invalid property, not an empty text, is the sign that nothing was chosen.
    EXPECT_FALSE(w.property("AccountCode").isValid());
    w.TreeView1->setCurrentItem(w.itemOfKey(QStringLiteral("K 6601")));
    Q_EMIT w.TreeView1->itemClicked(w.TreeView1->currentItem(), 0);
    w.Command1->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.property("AccountCode").toString(), QStringLiteral("6601"));
    EXPECT_EQ(w.property("AccountName").toString(), QStringLiteral("办公 用品"));
    // Pressing 选择 on a parent node is ignored without a message box.
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

} // namespace

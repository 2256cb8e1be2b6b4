// The menu tree and the permission step, on menu actions without a window.
#include "shell_fixture.h"

#include "app/menus.h"
#include "app/permissions.h"

#include <QMenuBar>
#include <memory>

namespace {

// These are object names, not captions, because granted() compares them with objectName(). The
// step leaves these entries enabled whatever the post's rows say, even when it ends in an error,
// so granted() filters them out and the tests check them separately.
const QStringList kAlwaysEnabled = {QStringLiteral("退出系统"), QStringLiteral("退出"), QStringLiteral("注销"),
                                    QStringLiteral("关于"), QStringLiteral("关于软件"), QStringLiteral("联系我们"),
                                    QStringLiteral("其它模块")};

// Each test gets a fresh menu tree, writes rows with grant() and right(), runs the step through
// runFor() and then reads the result back from the actions with granted() or item(). Errors show
// up in the fixture's recorded dialogs.
class PermissionTest : public ShellTest {
protected:
    std::unique_ptr<QMenuBar> bar = std::make_unique<QMenuBar>();
    // Must stay declared after bar: members are initialised in declaration order, and this
    // initialiser already uses bar.get().
    QList<QAction *> controls = app::BuildMenuBar(bar.get());

    // Most callers dereference the result at once, so the name has to exist in the tree.
    QAction *item(const QString &name) const { return app::FindMenuAction(controls, name); }

    // The enabled controls that are neither separators nor always enabled.
    QStringList granted() const
    {
        // Names come out in tree order, not in the order the rows were inserted, so expected lists
        // must follow the menu. Visibility is not looked at, so a hidden item can appear here.
        QStringList out;
        for (QAction *a : controls)
            if (app::MenuEnabled(a) && !a->isSeparator() && !kAlwaysEnabled.contains(a->objectName()))
                out << a->objectName();
        return out;
    }

    void grant(const QString &post, const QString &group, int authorised = 1)
    {
        // The group is bound before the post, the reverse of the helper's parameter order.
        d.exec(QStringLiteral("INSERT INTO 岗位权限设置 (组代号, 岗位代号, 授权) VALUES (?, ?, ?)"), {group, post, authorised});
    }
    // Form and popedom are QVariant so that a test can store NULL in either column.
    void right(const QString &group, const QVariant &form, const QVariant &popedom)
    {
        d.exec(QStringLiteral("INSERT INTO GroupPrivilege (GroupID, FormName, Popedom) VALUES (?, ?, ?)"),
               {group, form, popedom});
    }
    void runFor(const QString &post)
    {
        // The step is handed only the controls, so the post must be in the session variable before
        // the call. The tree is not rebuilt, so a second run in one test starts from the state the
        // first one left.
        SessionPostNo = post;
        权限设置(controls);
    }
};

TEST_F(PermissionTest, TheTreeHasEveryControlInOrderWithItsNameAndCaption)
{
    QStringList names, captions;
    for (QAction *a : controls) {
        names << a->objectName();
        captions << a->text();
    }
    // Separators and hidden items count too.
    EXPECT_EQ(names.size(), 66);
    EXPECT_EQ(names.mid(0, 6), (QStringList{"TavrinC", "办公", "工作日志", "工作日志阅处", "留言板", "H21"}));
    EXPECT_EQ(captions.mid(0, 6), (QStringList{"Tavrin", "办公", "工作日志", "工作日志阅处", "留言板", ""}));
    EXPECT_EQ(names.mid(names.size() - 7),
              (QStringList{"其它模块", "退出系统", "退出", "注销", "关于", "关于软件", "联系我们"}));
    EXPECT_EQ(item(QStringLiteral("考评处理"))->text(), QStringLiteral("考评"));
    // Items are looked up by name, so names must be unique. removeDuplicates() edits the list in
    // place, which is why it follows the other checks on names.
    EXPECT_EQ(names.removeDuplicates(), 0);

    QStringList hidden;
    for (QAction *a : controls)
        if (!a->isVisible())
            hidden << a->objectName();
    EXPECT_EQ(hidden, (QStringList{"收费标准调整签报", "HG4050", "签报查询", "考评结果综合排序", "考评结果比较", "其它模块"}));

    // The top-level menus in the bar, in order, each holding its items.
    QStringList tops;
    for (QAction *a : bar->actions())
        tops << a->objectName();
    // 其它模块 is listed although it is hidden, since actions() returns invisible actions as well.
    EXPECT_EQ(tops, (QStringList{"TavrinC", "审批和会签", "签报处理", "考评处理", "客观数据管理", "支出报销", "其它模块",
                                 "退出系统", "关于"}));
    QStringList expenses;
    for (QAction *a : item(QStringLiteral("支出报销"))->menu()->actions())
        expenses << a->objectName();
    EXPECT_EQ(expenses, (QStringList{"报销单填报", "报销审批查询", "报销支付确认", "M120111000", "费用分摊"}));
    EXPECT_TRUE(item(QStringLiteral("M120111000"))->isSeparator());
    for (QAction *a : controls)
        EXPECT_TRUE(a->shortcut().isEmpty() && !a->isCheckable());
}

TEST_F(PermissionTest, DemoPostsGetTheirGroupsItems)
{
    runFor(QStringLiteral("P006"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // 行政专员: the basic office group; the withdrawn settings group counts
    // for nothing, and 费用分摊 is listed with 0.
    EXPECT_EQ(granted(), (QStringList{"TavrinC", "办公", "工作日志", "留言板", "员工考勤情况查看", "公司文件查询", "文件柜",
                                      "考评处理", "被考评者小结输入", "考评数据输入", "支出报销", "报销单填报",
                                      "报销审批查询"}));
    for (const QString &name : kAlwaysEnabled)
        EXPECT_TRUE(app::MenuEnabled(item(name))) << name.toStdString();
    for (QAction *a : controls)
        if (a->isSeparator()) {
            EXPECT_TRUE(app::MenuEnabled(a));
        }

    // The finance group lists 费用分摊 with 1: one granting group is enough.
    runFor(QStringLiteral("P033"));
    EXPECT_TRUE(app::MenuEnabled(item(QStringLiteral("费用分摊"))));
    EXPECT_TRUE(app::MenuEnabled(item(QStringLiteral("减免签报"))));
    EXPECT_FALSE(app::MenuEnabled(item(QStringLiteral("合同会签"))));
}

TEST_F(PermissionTest, APostWithoutGroupsKeepsOnlyTheAlwaysEnabledItems)
{
    // The group does grant 办公, but the post's link to it has 授权 0, so nothing may come through.
    grant(QStringLiteral("P999"), QStringLiteral("07"), 0);
    right(QStringLiteral("07"), QStringLiteral("办公"), 1);
    for (const QString &post : {QStringLiteral("P999"), QStringLiteral("NOPOST"), QString()}) {
        runFor(post);
        EXPECT_TRUE(granted().isEmpty()) << post.toStdString();
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(PermissionTest, RowsAreMatchedExactlyAndTheLargestValueWins)
{
    const QString post = QStringLiteral("T01");
    grant(post, QStringLiteral("A"));
    grant(post, QStringLiteral("B"));
    // The two groups disagree in opposite directions on 办公 (0 and 1) and 工作日志 (1 and 0). Taking
    // the value of just one group would lose one of the two items.
    right(QStringLiteral("A"), QStringLiteral("办公"), 0);
    right(QStringLiteral("B"), QStringLiteral("办公"), 1);
    right(QStringLiteral("A"), QStringLiteral("工作日志"), 1);
    right(QStringLiteral("B"), QStringLiteral("工作日志"), 0);
    right(QStringLiteral("A"), QStringLiteral("文件柜 "), 1);        // trailing blank
    right(QStringLiteral("A"), QStringLiteral("tavrinc"), 1);       // wrong case
    right(QStringLiteral("A"), QStringLiteral("没有这一项"), 1);    // names nothing
    right(QStringLiteral("A"), QStringLiteral("收费标准调整签报"), 1); // hidden item
    right(QStringLiteral("A"), QStringLiteral("H21"), 0);           // a separator
    right(QStringLiteral("A"), QStringLiteral(""), 1);               // empty name
    right(QStringLiteral("B"), QStringLiteral("预算计划审批"), 2);   // any number but 0 is true
    runFor(post);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(granted(), (QStringList{"办公", "工作日志", "预算计划审批", "收费标准调整签报"}));
    EXPECT_FALSE(item(QStringLiteral("收费标准调整签报"))->isVisible());
    // granted() skips separators, so they are checked directly: a row with 0 disables one, while
    // H20130922, which has no row here, stays enabled.
    EXPECT_FALSE(app::MenuEnabled(item(QStringLiteral("H21"))));
    EXPECT_TRUE(app::MenuEnabled(item(QStringLiteral("H20130922"))));
    // A granted 办公 does not enable the TavrinC menu; that needs a row with its exact name.
    EXPECT_FALSE(app::MenuEnabled(item(QStringLiteral("TavrinC"))));
    EXPECT_FALSE(app::MenuEnabled(item(QStringLiteral("文件柜"))));
}

TEST_F(PermissionTest, ANullRowStopsTheStepWithTheErrorBox)
{
    const QString post = QStringLiteral("T02");
    grant(post, QStringLiteral("A"));
    right(QStringLiteral("A"), QStringLiteral("办公"), 1);
    right(QStringLiteral("A"), QStringLiteral("文件柜"), QVariant());
    runFor(post);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("错误号：94\n错误描述：无效使用 Null"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon(), ui::Icon::Information);
    // One null row voids the whole run: 办公 has a valid row with 1 and is still not granted.
    EXPECT_TRUE(granted().isEmpty());
    for (const QString &name : kAlwaysEnabled)
        EXPECT_TRUE(app::MenuEnabled(item(name)));

    // Popedom is set to 1 so that the form name is now the only null.
    d.exec(QStringLiteral("UPDATE GroupPrivilege SET Popedom = 1, FormName = NULL WHERE FormName = '文件柜'"));
    dialogs.clear();
    runFor(post);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("错误号：94\n错误描述：无效使用 Null"));
    EXPECT_TRUE(granted().isEmpty());
}

TEST_F(PermissionTest, AFailingQueryShowsTheErrorBoxAndLeavesTheAlwaysEnabledItems)
{
    // This first run enables the post's items, so the empty result after the failed query shows
    // that earlier grants are withdrawn, not just that none were added.
    runFor(QStringLiteral("P006"));
    d.exec(QStringLiteral("DROP TABLE GroupPrivilege"));
    runFor(QStringLiteral("P006"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("错误号：")));
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("\n错误描述：")));
    EXPECT_TRUE(granted().isEmpty());
}

TEST_F(PermissionTest, TooManyRowsOverflow)
{
    const QString post = QStringLiteral("T03");
    grant(post, QStringLiteral("A"));
    right(QStringLiteral("A"), QStringLiteral("办公"), 1);
    // Rows that differ (the query drops duplicates), none naming an item.
    d.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                          " INSERT INTO GroupPrivilege (GroupID, FormName, Popedom)"
                          " SELECT 'A', 'x' || CAST(i AS VARCHAR(10)), 1 FROM n")
               .arg(app::kMaxPermissionRows));
    // The generated rows alone reach the limit, and the 办公 row makes one more. With a limit of 3
    // that would be x1, x2, x3 and 办公, four rows.
    runFor(post);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("错误号：6\n错误描述：溢出"));
    EXPECT_TRUE(granted().isEmpty());

    // Removing one row leaves exactly the limit, which must still pass.
    d.exec(QStringLiteral("DELETE FROM GroupPrivilege WHERE FormName = 'x1'"));
    dialogs.clear();
    runFor(post);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(granted(), QStringList{QStringLiteral("办公")});
}

TEST_F(PermissionTest, ThePostNumberIsBoundNotSpliced)
{
    grant(QStringLiteral("P006' OR '1'='1"), QStringLiteral("05"));
    // Spliced into the SQL, this text would make the condition true for other posts' rows; as a
    // bound value it matches no post.
    runFor(QStringLiteral("X' OR '1'='1"));
    EXPECT_TRUE(granted().isEmpty());
    runFor(QStringLiteral("P006' OR '1'='1"));
    EXPECT_TRUE(app::MenuEnabled(item(QStringLiteral("组织考评"))));
    // 办公 belongs to the plain P006, so it must stay disabled for the post whose number merely
    // begins with that text.
    EXPECT_FALSE(app::MenuEnabled(item(QStringLiteral("办公"))));
}

} // namespace

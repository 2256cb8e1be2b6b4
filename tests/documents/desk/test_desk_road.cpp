// The approval road through the desk with the real routing procedures
// behind it: open a pending document from the approval list, type an
// opinion, 同意; the step is decided in the database, the next step is
// delivered, the row leaves the list and the view closes onto it.
#include "desk_fixture.h"

#include "common/session.h"
#include "documents/desk/desk_window.h"
#include "documents/routing/routing_desk.h"
#include "platform/flexgrid.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>

using namespace documents;
using namespace documents::desk;

TEST_F(DeskTest, ApprovalRoadWithTheRoutingProcedures)
{
    SetDeskActions(routing::MakeRoutingDeskActions());
    frmXZTavrin desk;
    desk.setAttribute(Qt::WA_DeleteOnClose, false);
    desk.resize(1200, 800);
    desk.show();
    desk.Form_Activate();

    const QString title = u8("关于采购办公设备的请示");
    const qint64 id = documentId(title);
    const auto pendingHere = [&] {
        return db().scalar(u8("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ? AND 岗位 = 'P006' AND 回复日期 IS NULL"), {id}).toInt();
    };
    ASSERT_EQ(pendingHere(), 1);
    const int rowsBefore = db().scalar(u8("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ?"), {id}).toInt();

    desk.Label1_Click(24);
    platform::FlexGrid *list = desk.grid(DeskList::Approvals);
    int row = -1;
    for (int r = 1; r < list->Rows() && row < 0; ++r)
        for (int c = 0; c < list->Cols(); ++c)
            if (list->TextMatrix(r, c) == title)
                row = r;
    ASSERT_GT(row, 0);
    desk.gridDoubleClick(DeskList::Approvals, row, 3);
    ASSERT_EQ(desk.frontPanel(), desk.panel(QStringLiteral("Picture1")));
    desk.Label1_Click(53);
    desk.text1()->setPlainText(u8("同意采购，请按预算执行。"));
    desk.Label1_Click(79);

    EXPECT_EQ(pendingHere(), 0) << dialogs.texts().join(u'|').toStdString();
    const auto decided = db().queryOne(u8("SELECT 回复内容, 是否同意, 查阅人 FROM XZ文件流转情况"
                                          " WHERE 文件ID = ? AND 岗位 = 'P006' AND 回复日期 IS NOT NULL"),
                                       {id});
    ASSERT_TRUE(decided);
    EXPECT_EQ(decided->str(QStringLiteral("回复内容")), u8("同意采购，请按预算执行。"));
    EXPECT_TRUE(decided->flag(QStringLiteral("是否同意")));
    // The next step was delivered, or the document ended with this one.
    const bool ended = db().scalar(u8("SELECT 是否结束 FROM XZ文件记录 WHERE UniqueID = ?"), {id}).toInt() == 1;
    const int rowsAfter = db().scalar(u8("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ?"), {id}).toInt();
    EXPECT_TRUE(ended || rowsAfter > rowsBefore);
    for (int r = 1; r < list->Rows(); ++r)
        for (int c = 0; c < list->Cols(); ++c)
            EXPECT_NE(list->TextMatrix(r, c), title);
    EXPECT_FALSE(desk.panel(QStringLiteral("Picture1"))->isVisible());
    desk.close();
    SetDeskActions(nullptr);
}

namespace {
QTreeWidgetItem *findNode(QTreeWidget *tree, const std::function<bool(const QTreeWidgetItem *)> &match)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (match(*it))
            return *it;
    return nullptr;
}
} // namespace

TEST_F(DeskTest, TheCriteriaPickersFillTheirFieldsAndTheQueryUsesThem)
{
    SetDeskActions(routing::MakeRoutingDeskActions());
    frmXZTavrin desk;
    desk.setAttribute(Qt::WA_DeleteOnClose, false);
    desk.resize(1200, 800);
    desk.show();
    desk.Form_Activate();
    desk.Label1_Click(93);
    desk.Label1_Click(108);
    QWidget *picker = desk.picture17();

    // Picking closes nothing without a node; 取消 closes the picker.
    desk.Command39_Click();
    EXPECT_EQ(desk.pickerMode(), QStringLiteral("B"));
    EXPECT_TRUE(picker->isVisible());
    EXPECT_TRUE(desk.treeView3()->isVisible());
    EXPECT_FALSE(desk.treeView1()->isVisible());
    EXPECT_EQ(picker->x() + picker->width(), desk.command39()->mapTo(picker->parentWidget(), QPoint(0, 0)).x());
    ASSERT_GT(desk.treeView3()->topLevelItemCount(), 0);
    EXPECT_TRUE(desk.treeView3()->topLevelItem(0)->isExpanded());
    desk.treeView3()->setCurrentItem(nullptr);
    desk.Command42_Click();
    EXPECT_TRUE(picker->isVisible());
    EXPECT_TRUE(desk.text25(1)->text().isEmpty());
    desk.Command43_Click();
    EXPECT_FALSE(picker->isVisible());

    // Each picker narrows its scope's result to the picked value.
    struct Case {
        int scope;
        int check;
        const char *column;
    };
    for (const Case &c : {Case{2, 1, "部门"}, Case{1, 4, "文件类型"}}) {
        SCOPED_TRACE(c.column);
        const QString column = QString::fromUtf8(c.column);
        desk.option1(c.scope)->setChecked(true);
        desk.Option1_Click(c.scope);
        desk.Label1_Click(106);
        const DeskFileList all = desk.records(DeskList::Query);
        ASSERT_FALSE(all.isEmpty());
        auto valueOf = [&](qint32 id) {
            return db().scalar(u8("SELECT ") + column + u8(" FROM XZ文件记录 WHERE UniqueID = ?"), {id}).toString();
        };
        const QString wanted = valueOf(all.first().UniqueID);
        int expected = 0;
        for (const DeskFileRecord &r : all)
            expected += valueOf(r.UniqueID) == wanted ? 1 : 0;

        desk.Label1_Click(108);
        QTreeWidgetItem *node = nullptr;
        if (c.check == 1) {
            desk.Command39_Click();
            node = findNode(desk.treeView3(), [&](const QTreeWidgetItem *n) { return n->text(0).section(u' ', 0, 0) == wanted; });
            ASSERT_TRUE(node);
            desk.treeView3()->setCurrentItem(node);
        } else {
            EXPECT_FALSE(desk.command39()->isEnabled()); // no department in the outbox
            desk.Command1_Click();
            EXPECT_EQ(desk.pickerMode(), QStringLiteral("W"));
            node = findNode(desk.treeView1(), [&](const QTreeWidgetItem *n) { return n->data(0, Qt::UserRole).toString() == wanted; });
            ASSERT_TRUE(node);
            desk.treeView1()->setCurrentItem(node);
        }
        desk.Command42_Click();
        EXPECT_FALSE(picker->isVisible());
        const QString field = desk.text25(c.check == 1 ? 1 : 3)->text();
        EXPECT_TRUE(field.startsWith(wanted + u' ')) << field.toStdString();
        if (c.check == 4)
            EXPECT_EQ(field, wanted + u' ' + node->data(0, Qt::UserRole + 1).toString());
        desk.check7(c.check)->setChecked(true);
        desk.Label1_Click(106);
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
        const DeskFileList picked = desk.records(DeskList::Query);
        EXPECT_EQ(picked.size(), expected);
        for (const DeskFileRecord &r : picked)
            EXPECT_EQ(valueOf(r.UniqueID), wanted);
    }
}

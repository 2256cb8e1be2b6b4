// The approval road through the desk with the real routing procedures
// behind it: open a pending document from the approval list, type an
// opinion, 同意; the step is decided in the database, the next step is
// delivered, the row leaves the list and the view closes onto it.
#include "desk_fixture.h"

#include "common/session.h"
#include "documents/desk/desk_window.h"
#include "documents/routing/routing_desk.h"
#include "platform/flexgrid.h"

#include <QPlainTextEdit>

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

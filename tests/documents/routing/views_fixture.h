// The desk with the routing procedures behind it, a user of the demo
// logged in, and helpers that make sent documents and routing rows for that
// user's posts and click the desk's lists and links.
#pragma once

#include "../desk/desk_fixture.h"

#include "common/lookups.h"
#include "common/session.h"
#include "documents/desk/desk_window.h"
#include "documents/routing/routing_desk.h"
#include "documents/routing/routing_engine.h"
#include "platform/flexgrid.h"

namespace routingtest {

using namespace documents;

using documents::desk::DeskLabel;
using documents::desk::DeskList;
using documents::desk::frmXZTavrin;

// Each test gets a shown desk with the routing actions installed. The usual path is makeDoc, then
// row for its steps, then a refresh of the list concerned, then open, and finally link to click.
// The refresh is needed because the helpers write straight to the database and the grids don't
// learn of it.
class Views : public DeskTest {
protected:
    std::unique_ptr<frmXZTavrin> desk;
    QString myPost, otherPost = QStringLiteral("P001");

    void SetUp() override
    {
        DeskTest::SetUp();
        // The actions are installed before the window is built, so the desk has the routing
        // procedures behind it from its first activation.
        SetDeskActions(routing::MakeRoutingDeskActions());
        desk = std::make_unique<frmXZTavrin>();
        desk->resize(1200, 800);
        desk->show();
        desk->Form_Activate();
        // first() on an empty list is undefined, so a user without posts stops the set-up here.
        ASSERT_FALSE(desk->approverPosts().isEmpty());
        myPost = desk->approverPosts().first();
        // otherPost must differ from the user's post, or steps meant for someone else would be the
        // user's own. If myPost is P001, it becomes P002.
        if (otherPost == myPost)
            otherPost = QStringLiteral("P002");
    }
    void TearDown() override
    {
        // The window is destroyed before the base class takes down what the window was built on.
        desk.reset();
        DeskTest::TearDown();
    }

    // A sent document; `byMe` makes the user its drafter.
    qint64 makeDoc(const QString &title, const QString &routing, bool byMe, bool ended = false)
    {
        // Returns the new UniqueID. The document number is the first eight characters of the
        // title, the sending date is yesterday, and the end flag and end date are set together.
        // Without byMe the drafter is employee 9999 at otherPost.
        return db().insert(u8("INSERT INTO XZ文件记录 (编号, 文件类型, 文件标题, 模板类型, 文件内容, 流转类型, 是否通知, 是否公告,"
                              " 审批文件, 部门, 岗位, 拟稿人, 是否发送, 发送日期, 是否结束, 结束日期)"
                              " VALUES (?, 'XZ01', ?, 'RTF', ?, ?, 0, 0, 1, ?, ?, ?, 1, ?, ?, ?)"),
                           {title.left(8), title, routing::BodyBytes(QStringLiteral("{\\rtf1 x}")), routing, SessionDeptNo,
                            byMe ? myPost : otherPost, byMe ? SessionEmployeeNo : QStringLiteral("9999"),
                            common::ServerDateTime(db()).addDays(-1), ended ? 1 : 0,
                            ended ? QVariant(common::ServerDateTime(db())) : QVariant()},
                           QStringLiteral("UniqueID"));
    }
    // An answered step gets its opinion, reply date and agreement together, and a pending one has
    // NULL for the first two. Delivery lies an hour back and the reply a minute back, so the reply
    // follows the delivery. An aux of 0 is stored as NULL.
    qint64 row(qint64 doc, const QString &post, int step, bool answered, int aux = 0)
    {
        const QDateTime now = common::ServerDateTime(db());
        return db().insert(u8("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 附加顺序, 是否主送, 送达时间, 回复内容, 回复日期, 是否同意)"
                              " VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, ?)"),
                           {doc, SessionDeptNo, post, step, aux ? QVariant(aux) : QVariant(), now.addSecs(-3600),
                            answered ? QVariant(u8("原意见")) : QVariant(), answered ? QVariant(now.addSecs(-60)) : QVariant(),
                            answered ? 1 : 0},
                           QStringLiteral("UniqueID"));
    }
    int gridRowOf(DeskList list, const QString &title) const
    {
        platform::FlexGrid *g = desk->grid(list);
        // Row 0 is the heading. Each column is compared because the title stands in different
        // columns from list to list.
        for (int r = 1; r < g->Rows(); ++r)
            for (int c = 0; c < g->Cols(); ++c)
                if (g->TextMatrix(r, c) == title)
                    return r;
        return -1;
    }
    void open(DeskList list, const QString &title)
    {
        const int r = gridRowOf(list, title);
        // A failed ASSERT leaves this helper but not the calling test, which runs on to its own
        // checks.
        ASSERT_GT(r, 0) << title.toStdString();
        desk->gridDoubleClick(list, r, 1);
        ASSERT_EQ(desk->frontPanel(), desk->panel(QStringLiteral("Picture11")));
    }
    DeskLabel *link(int index) const
    {
        for (DeskLabel *l : desk->findChildren<DeskLabel *>())
            if (l->index() == index)
                return l;
        // Callers use the result at once, so the index passed must belong to an existing label.
        return nullptr;
    }
    int count(const QString &sql, const db::Params &p) const { return db().scalar(sql, p).toInt(); }
};

} // namespace routingtest

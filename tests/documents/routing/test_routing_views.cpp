// The read-only view on the desk with the routing procedures behind it:
// documents opened from the outbox, reviewed, query and look-back lists get
// their links by the rules, and 文件撤回, 重新审阅 and the result-change
// panel, clicked as a user clicks them, write the database.
#include "../desk/desk_fixture.h"

#include "common/lookups.h"
#include "common/session.h"
#include "documents/desk/desk_window.h"
#include "documents/routing/routing_desk.h"
#include "documents/routing/routing_open.h"
#include "platform/flexgrid.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include "documents/routing/routing_picker.h"
#include "common/depttree.h"
#include "documents/routing/routing_revision.h"
#include <QDir>
#include <QPrinterInfo>
#include <QProcess>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QFile>
#include <zip.h>

using namespace documents;
using namespace documents::desk;

namespace {

class Views : public DeskTest {
protected:
    std::unique_ptr<frmXZTavrin> desk;
    QString myPost, otherPost = QStringLiteral("P001");

    void SetUp() override
    {
        DeskTest::SetUp();
        SetDeskActions(routing::MakeRoutingDeskActions());
        desk = std::make_unique<frmXZTavrin>();
        desk->resize(1200, 800);
        desk->show();
        desk->Form_Activate();
        ASSERT_FALSE(desk->approverPosts().isEmpty());
        myPost = desk->approverPosts().first();
        if (otherPost == myPost)
            otherPost = QStringLiteral("P002");
    }
    void TearDown() override
    {
        desk.reset();
        DeskTest::TearDown();
    }

    // A sent document; `byMe` makes the user its drafter.
    qint64 makeDoc(const QString &title, const QString &routing, bool byMe, bool ended = false)
    {
        return db().insert(u8("INSERT INTO XZ文件记录 (编号, 文件类型, 文件标题, 模板类型, 文件内容, 流转类型, 是否通知, 是否公告,"
                              " 审批文件, 部门, 岗位, 拟稿人, 是否发送, 发送日期, 是否结束, 结束日期)"
                              " VALUES (?, 'XZ01', ?, 'RTF', ?, ?, 0, 0, 1, ?, ?, ?, 1, ?, ?, ?)"),
                           {title.left(8), title, routing::BodyBytes(QStringLiteral("{\\rtf1 x}")), routing, SessionDeptNo,
                            byMe ? myPost : otherPost, byMe ? SessionEmployeeNo : QStringLiteral("9999"),
                            common::ServerDateTime(db()).addDays(-1), ended ? 1 : 0,
                            ended ? QVariant(common::ServerDateTime(db())) : QVariant()},
                           QStringLiteral("UniqueID"));
    }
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
        for (int r = 1; r < g->Rows(); ++r)
            for (int c = 0; c < g->Cols(); ++c)
                if (g->TextMatrix(r, c) == title)
                    return r;
        return -1;
    }
    void open(DeskList list, const QString &title)
    {
        const int r = gridRowOf(list, title);
        ASSERT_GT(r, 0) << title.toStdString();
        desk->gridDoubleClick(list, r, 1);
        ASSERT_EQ(desk->frontPanel(), desk->panel(QStringLiteral("Picture11")));
    }
    DeskLabel *link(int index) const
    {
        for (DeskLabel *l : desk->findChildren<DeskLabel *>())
            if (l->index() == index)
                return l;
        return nullptr;
    }
    int count(const QString &sql, const db::Params &p) const { return db().scalar(sql, p).toInt(); }
};

TEST_F(Views, WithdrawalLinkFollowsTheSettingAndWithdrawsWhenClicked)
{
    struct Case {
        const char *setting; // '文件撤回' value, nullptr: no row
        bool answered;
        bool linkShown;
    };
    const Case cases[] = {{nullptr, true, true}, {"0", true, true}, {"1", false, true}, {"1", true, false}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        db().exec(u8("DELETE FROM 系统设置表 WHERE 名称 = '文件撤回'"));
        if (c.setting)
            db().exec(u8("INSERT INTO 系统设置表 (名称, 值) VALUES ('文件撤回', ?)"), {QString::fromUtf8(c.setting)});
        const QString title = u8("撤回测试文件") + QString::number(++n);
        const qint64 doc = makeDoc(title, u8("多级"), true);
        const qint64 done = row(doc, otherPost, 1, c.answered);
        row(doc, QStringLiteral("P003"), 2, false);
        desk->发件箱刷新();
        open(DeskList::Sent, title);
        ASSERT_EQ(desk->readOnlyLinks().withdrawShown, c.linkShown);
        EXPECT_FALSE(desk->readOnlyLinks().reReviewShown);
        if (!c.linkShown)
            continue;
        dialogs.clear();
        dialogs.answers = {ui::vbYes};
        link(-2)->click();
        const db::Row d = *db().queryOne(u8("SELECT 撤销, 是否结束, 撤销日期, 结束日期 FROM XZ文件记录 WHERE UniqueID = ?"), {doc});
        EXPECT_EQ(d.toInt(QStringLiteral("撤销")), 1) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(d.toInt(u8("是否结束")), 1);
        EXPECT_FALSE(d.isNull(u8("撤销日期")));
        EXPECT_EQ(count(u8("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ? AND 回复日期 IS NULL"), {doc}), 0);
        // Answered rows stay, pending ones go.
        EXPECT_EQ(count(u8("SELECT COUNT(*) FROM XZ文件流转情况 WHERE UniqueID = ?"), {done}), c.answered ? 1 : 0);
        EXPECT_EQ(dialogs.lastText(), u8("《") + title + u8("》这个文件已撤销"));
        EXPECT_FALSE(desk->panel(QStringLiteral("Picture11"))->isVisible());
    }
}

TEST_F(Views, WithdrawalAnsweredNoOrStaleWritesNothing)
{
    const QString title = u8("撤回取消文件");
    const qint64 doc = makeDoc(title, u8("多级"), true);
    row(doc, otherPost, 1, false);
    desk->发件箱刷新();
    open(DeskList::Sent, title);
    ASSERT_TRUE(desk->readOnlyLinks().withdrawShown);
    dialogs.answers = {ui::vbNo};
    link(-2)->click();
    EXPECT_EQ(count(u8("SELECT COUNT(*) FROM XZ文件记录 WHERE UniqueID = ? AND 撤销日期 IS NULL"), {doc}), 1);
    // The document ended elsewhere while the view stood open.
    db().exec(u8("UPDATE XZ文件记录 SET 是否结束 = 1 WHERE UniqueID = ?"), {doc});
    dialogs.answers = {ui::vbYes};
    link(-2)->click();
    EXPECT_EQ(count(u8("SELECT COUNT(*) FROM XZ文件记录 WHERE UniqueID = ? AND 撤销日期 IS NULL"), {doc}), 1);
    EXPECT_EQ(count(u8("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ? AND 回复日期 IS NULL"), {doc}), 1);
}

TEST_F(Views, QueryOutboxScopeOffersWithdrawalAndRecordsTheFirstLook)
{
    // The restriction is on and a step has answered: the all-files list
    // offers no withdrawal, the query list's outbox scope does.
    db().exec(u8("INSERT INTO 系统设置表 (名称, 值) VALUES ('文件撤回', '1')"));
    const QString title = u8("查询撤回文件");
    const qint64 doc = makeDoc(title, u8("多级"), true);
    row(doc, otherPost, 1, true);
    row(doc, QStringLiteral("P003"), 2, false);
    desk->发件箱刷新();
    open(DeskList::Sent, title);
    EXPECT_FALSE(desk->readOnlyLinks().withdrawShown);

    DocumentQueryCondition c;
    c.titleContains = title;
    desk->查询文件列表(QueryScope::Outbox, c);
    open(DeskList::Query, title);
    ReadOnlyLinks links = desk->readOnlyLinks();
    EXPECT_TRUE(links.withdrawShown);
    EXPECT_EQ(links.withdrawTag, u8("查询"));
    EXPECT_FALSE(links.reReviewShown);
    const QVariant looked = db().scalar(u8("SELECT 查阅日期 FROM XZ文件记录 WHERE UniqueID = ?"), {doc});
    ASSERT_FALSE(looked.isNull());
    open(DeskList::Query, title);
    EXPECT_EQ(db().scalar(u8("SELECT 查阅日期 FROM XZ文件记录 WHERE UniqueID = ?"), {doc}).toDateTime(), looked.toDateTime());

    dialogs.answers = {ui::vbYes};
    link(-2)->click();
    EXPECT_EQ(count(u8("SELECT 撤销 FROM XZ文件记录 WHERE UniqueID = ?"), {doc}), 1) << dialogs.texts().join(u'|').toStdString();
    // The query ran again: the row now shows the document withdrawn.
    desk->查询文件列表(QueryScope::Outbox, c);
    open(DeskList::Query, title);
    EXPECT_FALSE(desk->readOnlyLinks().withdrawShown);
}

TEST_F(Views, ReReviewLinkRules)
{
    struct Case {
        const char *routing;
        bool ended;
        bool nextAnswered;
        bool linkShown;
    };
    const Case cases[] = {
        {"单级", false, false, true},  {"单级", true, false, false},
        {"多级", false, false, true},  {"多级", false, true, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        const QString title = u8("重审规则文件") + QString::number(++n);
        const qint64 doc = makeDoc(title, QString::fromUtf8(c.routing), false, c.ended);
        row(doc, myPost, 1, true);
        row(doc, QStringLiteral("P003"), 2, c.nextAnswered);
        desk->已审阅文件刷新();
        open(DeskList::Reviewed, title);
        const ReadOnlyLinks links = desk->readOnlyLinks();
        EXPECT_EQ(links.reReviewShown, c.linkShown);
        EXPECT_FALSE(links.withdrawShown);
        if (c.linkShown)
            EXPECT_TRUE(links.reReviewTag.startsWith(u8("已审阅文件信息|0|") + QString::number(doc) + u'|'))
                << links.reReviewTag.toStdString();
    }
}

TEST_F(Views, RecallFromTheReviewedListReopensTheStep)
{
    const QString title = u8("重新审阅文件");
    const qint64 doc = makeDoc(title, u8("多级"), false);
    const qint64 mine = row(doc, myPost, 1, true);
    row(doc, QStringLiteral("P003"), 2, false);
    desk->已审阅文件刷新();
    open(DeskList::Reviewed, title);
    ASSERT_TRUE(desk->readOnlyLinks().reReviewShown);
    dialogs.answers = {ui::vbYes, ui::vbNo};
    link(-4)->click();
    const db::Row r = *db().queryOne(u8("SELECT 回复日期, 回复内容 FROM XZ文件流转情况 WHERE UniqueID = ?"), {mine});
    EXPECT_TRUE(r.isNull(u8("回复日期"))) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(r.str(u8("回复内容")), u8("原意见"));
    EXPECT_EQ(count(u8("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ? AND 顺序 > 1"), {doc}), 0);
    EXPECT_EQ(count(u8("SELECT 是否结束 FROM XZ文件记录 WHERE UniqueID = ?"), {doc}), 0);
    EXPECT_TRUE(dialogs.texts().contains(u8("是否要立即重新审阅？")));
    EXPECT_FALSE(desk->panel(QStringLiteral("Picture11"))->isVisible());
    // The step is pending on the desk again: re-reviewing opens it there.
    desk->已审阅文件刷新();
    EXPECT_LT(gridRowOf(DeskList::Reviewed, title), 0);
}

TEST_F(Views, RecallWithYesOpensTheStepForProcessing)
{
    const QString title = u8("立即重审文件");
    const qint64 doc = makeDoc(title, u8("多级"), false);
    row(doc, myPost, 1, true);
    desk->已审阅文件刷新();
    open(DeskList::Reviewed, title);
    dialogs.answers = {ui::vbYes, ui::vbYes};
    link(-4)->click();
    EXPECT_EQ(desk->frontPanel(), desk->panel(QStringLiteral("Picture1"))) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(desk->openDocument().documentId, doc);
}

TEST_F(Views, ResultChangePanel)
{
    struct Case {
        int button; // Label5 index
        const char *opinion;
        bool nextAnswered;
        const char *message; // nullptr: written
    };
    const Case cases[] = {
        {1, "", false, "请输入审阅意见"},
        {1, "不同意这样办", true, "您后面的审批环节已经审批过，您不能修改您的审批结果"},
        {1, "不同意这样办", false, nullptr},
        {0, "", false, nullptr},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        const QString title = u8("修改结果文件") + QString::number(++n);
        const qint64 doc = makeDoc(title, u8("多级"), false);
        const qint64 mine = row(doc, myPost, 1, true);
        const qint64 next = row(doc, QStringLiteral("P003"), 2, c.nextAnswered);
        row(doc, QStringLiteral("P004"), 3, false);
        desk->已审阅文件刷新();
        open(DeskList::Reviewed, title);
        deskActions().修改审批结果(*desk);
        ASSERT_TRUE(desk->panel(QStringLiteral("Picture37"))->isVisible());
        EXPECT_EQ(desk->resultChangeBox()->toPlainText(), u8("原意见"));
        desk->resultChangeBox()->setPlainText(QString::fromUtf8(c.opinion));
        dialogs.clear();
        dialogs.answers = {ui::vbYes};
        link(-10 - c.button)->click();
        const db::Row r = *db().queryOne(u8("SELECT 回复内容, 是否同意 FROM XZ文件流转情况 WHERE UniqueID = ?"), {mine});
        const db::Row d = *db().queryOne(u8("SELECT 是否结束, 是否同意 FROM XZ文件记录 WHERE UniqueID = ?"), {doc});
        if (c.message) {
            EXPECT_EQ(dialogs.lastText(), QString::fromUtf8(c.message));
            EXPECT_EQ(r.str(u8("回复内容")), u8("原意见"));
            EXPECT_EQ(d.toInt(u8("是否结束")), 0);
            EXPECT_EQ(count(u8("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ?"), {doc}), 3);
            continue;
        }
        EXPECT_FALSE(desk->panel(QStringLiteral("Picture37"))->isVisible()) << dialogs.texts().join(u'|').toStdString();
        if (c.button == 0) {
            EXPECT_TRUE(r.isNull(u8("回复内容")));
            EXPECT_EQ(r.toInt(u8("是否同意")), 1);
            EXPECT_EQ(d.toInt(u8("是否结束")), 0);
        } else {
            EXPECT_EQ(r.str(u8("回复内容")), u8("不同意这样办"));
            EXPECT_EQ(r.toInt(u8("是否同意")), 0);
            EXPECT_EQ(d.toInt(u8("是否结束")), 1);
            EXPECT_EQ(d.toInt(u8("是否同意")), 0);
            EXPECT_EQ(count(u8("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ? AND 回复日期 IS NULL"), {doc}), 0);
            EXPECT_EQ(count(u8("SELECT COUNT(*) FROM XZ文件流转情况 WHERE UniqueID = ?"), {next}), 0);
            EXPECT_FALSE(desk->readOnlyLinks().reReviewShown);
        }
    }
}

TEST_F(Views, LookBackOpeningRecordsTheLookAndLeavesTheList)
{
    const QString title = u8("回看文件测试");
    const qint64 doc = makeDoc(title, u8("多级"), false);
    const qint64 mine = row(doc, myPost, 1, true);
    db().exec(u8("UPDATE XZ文件流转情况 SET 要求回看日期 = ? WHERE UniqueID = ?"), {common::ServerDateTime(db()), mine});
    desk->回看文件刷新();
    open(DeskList::LookBack, title);
    EXPECT_EQ(desk->label(144)->text(), u8("审批文件 (回看文件)"));
    EXPECT_FALSE(desk->readOnlyLinks().withdrawShown);
    EXPECT_FALSE(desk->readOnlyLinks().reReviewShown);
    EXPECT_EQ(count(u8("SELECT COUNT(*) FROM XZ文件流转情况 WHERE UniqueID = ? AND 回看日期 IS NOT NULL"), {mine}), 1);
    EXPECT_LT(gridRowOf(DeskList::LookBack, title), 0);
    EXPECT_TRUE(desk->panel(QStringLiteral("Picture11"))->isVisible());
}

TEST_F(Views, PostPickerTakesCodesAndNamesFromTheNodes)
{
    // A department and a post whose names hold blanks; a vacant-named holder;
    // a post of a category that may not receive documents.
    db().exec(u8("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 显示协调位置) VALUES ('T9', '综合 管理部', 0)"));
    db().exec(u8("INSERT INTO 岗位类别 (岗位类别编号, 岗位类别名称, 非阅处对象) VALUES ('TC0', '普通', 0), ('TC1', '外部', 1)"));
    db().exec(u8("INSERT INTO 员工档案 (工号, 姓名, 岗位编号) VALUES ('T901', '王 五', 'T9P1'), ('T902', NULL, 'T9P2'),"
                 " ('T903', '赵六', 'T9P3')"));
    db().exec(u8("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 岗位类别代号) VALUES"
                 " ('T9P1', '行政 文员', 'T9', 'T901', 'TC0'), ('T9P2', '司机', 'T9', 'T902', 'TC0'),"
                 " ('T9P3', '顾问', 'T9', 'T903', 'TC1')"));
    QTreeWidget *tree = nullptr;
    for (QTreeWidget *t : desk->findChildren<QTreeWidget *>())
        if (t->parentWidget() == desk->panel(QStringLiteral("Picture6_5")))
            tree = t;
    ASSERT_TRUE(tree);
    deskActions().刷新部门岗位树(tree);
    QTreeWidgetItem *dept = common::FindNodeByKey(tree, QStringLiteral("$T9"));
    ASSERT_TRUE(dept);
    EXPECT_EQ(dept->text(0), u8("T9 综合 管理部"));
    // The button beside the post box opens the tree above it.
    auto *command2 = desk->findChild<QPushButton *>(QStringLiteral("Command2"));
    ASSERT_TRUE(command2);
    command2->click();
    EXPECT_FALSE(tree->isHidden());
    tree->itemClicked(dept, 0);
    tree->itemClicked(dept, 0); // a second click reads nothing again
    QStringList posts;
    for (int i = 0; i < dept->childCount(); ++i)
        posts << dept->child(i)->text(0);
    EXPECT_EQ(posts, (QStringList{u8("T9P1 行政 文员 [王 五]"), u8("T9P2 司机 []")}));
    tree->itemClicked(dept->child(0), 0);
    QLineEdit *box = nullptr;
    for (QLineEdit *e : desk->panel(QStringLiteral("Picture6_5"))->findChildren<QLineEdit *>())
        if (e->property("Tag").toString() == u8("T9 T9P1"))
            box = e;
    ASSERT_TRUE(box) << "the post box carries department and post codes";
    EXPECT_EQ(box->text(), u8("综合 管理部 行政 文员 [王 五]"));
    EXPECT_TRUE(tree->isHidden());
    EXPECT_EQ(tree->currentItem()->data(0, Qt::UserRole).toString(), QStringLiteral("T9P1"));
    EXPECT_EQ(dept->data(0, Qt::UserRole).toString(), QStringLiteral("T9"));
}

TEST_F(Views, RelatedChainIsFollowedLinkByLink)
{
    // A names B, B names C; C was never sent (no routing rows) and has no
    // send date.
    const qint64 c = makeDoc(u8("关联链丙"), u8("多级"), false);
    db().exec(u8("UPDATE XZ文件记录 SET 发送日期 = NULL, 模板类型 = NULL WHERE UniqueID = ?"), {c});
    const qint64 b = makeDoc(u8("关联链乙"), u8("多级"), false);
    db().exec(u8("UPDATE XZ文件记录 SET 关联文件ID = ? WHERE UniqueID = ?"), {QString::number(c), b});
    row(b, otherPost, 1, true);
    const qint64 a = makeDoc(u8("关联链甲"), u8("多级"), true);
    db().exec(u8("UPDATE XZ文件记录 SET 关联文件ID = ? WHERE UniqueID = ?"), {QString::number(b), a});
    row(a, otherPost, 1, false);
    desk->发件箱刷新();
    open(DeskList::Sent, u8("关联链甲"));
    ASSERT_FALSE(desk->label(135)->isHidden());
    desk->label(135)->click();
    ASSERT_EQ(desk->frontPanel(), desk->panel(QStringLiteral("Picture25")));
    auto header = [&](int box) {
        QList<QLineEdit *> boxes = desk->panel(QStringLiteral("Picture25"))->findChildren<QLineEdit *>();
        return boxes.value(box) ? boxes.value(box)->text() : QString();
    };
    EXPECT_EQ(header(0), u8("关联链乙"));
    ASSERT_FALSE(desk->label(155)->isHidden());
    desk->label(155)->click();
    EXPECT_EQ(header(0), u8("关联链丙"));
    EXPECT_EQ(header(2), QString());
    EXPECT_TRUE(desk->label(155)->isHidden());
    desk->label(157)->click();
    EXPECT_EQ(desk->frontPanel(), desk->panel(QStringLiteral("Picture11")));
    // The view underneath still acts on its own document.
    dialogs.answers = {ui::vbYes};
    link(-2)->click();
    EXPECT_EQ(count(u8("SELECT 撤销 FROM XZ文件记录 WHERE UniqueID = ?"), {a}), 1);
    EXPECT_EQ(count(u8("SELECT COALESCE(撤销, 0) FROM XZ文件记录 WHERE UniqueID = ?"), {b}), 0);
}

QByteArray docxWith(const QByteArray &text)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.docx"));
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    const QByteArray ns = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    const QByteArray doc = "<w:document " + ns + "><w:body><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:body></w:document>";
    const QByteArray settings = "<w:settings " + ns + "><w:zoom w:percent=\"100\"/></w:settings>";
    zip_file_add(z, "word/document.xml", zip_source_buffer(z, doc.constData(), zip_uint64_t(doc.size()), 0), 0);
    zip_file_add(z, "word/settings.xml", zip_source_buffer(z, settings.constData(), zip_uint64_t(settings.size()), 0), 0);
    zip_close(z);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

TEST_F(Views, RevisionCopyOpensWithTrackingAndIsStoredBack)
{
    const QString title = u8("修订附件文件");
    const qint64 doc = makeDoc(title, u8("多级"), false);
    row(doc, myPost, 1, false);
    const QByteArray original = docxWith("original");
    const qint64 att = db().insert(u8("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名, 附件内容) VALUES (?, ?, 'docx', ?)"),
                                   {doc, u8("方案"), original}, QStringLiteral("UniqueID"));
    desk->桌面刷新();
    const int r = gridRowOf(DeskList::Approvals, title);
    ASSERT_GT(r, 0);
    desk->gridDoubleClick(DeskList::Approvals, r, 1);
    platform::FlexGrid *grid = desk->viewParts(DeskView::Main).attachments;
    ASSERT_EQ(grid->Rows(), 1);
    desk->MSFlexGrid7_Click(0, 2);
    const qint64 copy = grid->TextMatrix(0, 4).toLongLong();
    ASSERT_GT(copy, 0) << dialogs.texts().join(u'|').toStdString();
    const QString path = QDir(desk->programFolder()).filePath(u8("Temp/修订_方案.docx"));
    ASSERT_TRUE(dialogs.shellOpened.contains(path)) << dialogs.shellOpened.join(u'|').toStdString();
    EXPECT_TRUE(routing::IsRevisionTrackingOn(path));

    // The reviser's edit is stored back whole; the original stays.
    const QByteArray edited = docxWith("edited by the reviser");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(edited);
    }
    desk->Label1_Click(75);
    auto stored = [&](qint64 id) { return db().scalar(u8("SELECT 附件内容 FROM XZ文件附件 WHERE UniqueID = ?"), {id}).toByteArray(); };
    EXPECT_EQ(stored(copy), edited);
    EXPECT_EQ(stored(att), original);
    EXPECT_EQ(grid->RowData(0).toInt(), 0);

    // Opened again, then the file deleted before 更新修订: nothing stored.
    desk->MSFlexGrid7_Click(0, 2);
    ASSERT_EQ(grid->RowData(0).toInt(), 1);
    ASSERT_TRUE(QFile::remove(path));
    desk->Label1_Click(75);
    EXPECT_EQ(stored(copy), edited);
    EXPECT_EQ(grid->RowData(0).toInt(), 0);
}

TEST_F(Views, AttachmentsThatCouldRunOrLeaveTheFolderAreKeptIn)
{
    const qint64 doc = makeDoc(u8("附件安全文件"), u8("多级"), false);
    struct Case {
        const char *title;
        const char *ext;
        bool opened;
    };
    const Case cases[] = {{"setup", "exe", false}, {"run", "sh", false}, {"launcher", "desktop", false},
                          {"../../x", "pdf", true}, {"a/b", "txt", true}};
    const QString temp = QDir(desk->programFolder()).filePath(QStringLiteral("Temp"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const qint64 id = db().insert(u8("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名, 附件内容) VALUES (?, ?, ?, ?)"),
                                      {doc, QString::fromUtf8(c.title), QString::fromUtf8(c.ext), QByteArray("%PDF-1.4 plain test content")},
                                      QStringLiteral("UniqueID"));
        dialogs.clear();
        deskActions().打开附件(*desk, QString::number(id), true);
        EXPECT_EQ(dialogs.shellOpened.size(), c.opened ? 1 : 0) << dialogs.texts().join(u'|').toStdString();
        for (const QString &p : dialogs.shellOpened)
            EXPECT_TRUE(QFileInfo(p).absolutePath() == QFileInfo(temp).absoluteFilePath()) << p.toStdString();
        if (!c.opened)
            EXPECT_FALSE(dialogs.texts().isEmpty());
    }
    // An empty attachment only says so.
    const qint64 empty = db().insert(u8("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名) VALUES (?, 'e', 'pdf')"), {doc},
                                     QStringLiteral("UniqueID"));
    dialogs.clear();
    deskActions().打开附件(*desk, QString::number(empty), false);
    EXPECT_EQ(dialogs.texts(), QStringList{u8("附件内容为空")});
    EXPECT_TRUE(dialogs.shellOpened.isEmpty());
}

QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(Views, ApprovalResultAndBodyPrintToPdfWithoutAPrinter)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed: printing goes through the printer dialog";
    const QString title = u8("打印结果文件");
    const qint64 doc = makeDoc(title, u8("多级"), false, true);
    db().exec(u8("UPDATE XZ文件记录 SET 是否同意 = 1, 文件内容 = ? WHERE UniqueID = ?"),
              {routing::BodyBytes(QStringLiteral("{\\rtf1\\ansi\\uc1 \\u27491?\\u25991?\\u31532?\\u19968?\\u27573?\\par}")), doc});
    const qint64 mine = row(doc, myPost, 1, true);
    db().exec(u8("UPDATE XZ文件流转情况 SET 回复内容 = ? WHERE UniqueID = ?"), {u8("同意印发，请各部门执行"), mine});
    desk->已审阅文件刷新();
    open(DeskList::Reviewed, title);
    desk->label(123)->click();
    const QString page = QDir(desk->programFolder()).filePath(QStringLiteral("HTMLTemplate/RTFToHtml.Html"));
    ASSERT_TRUE(QFile::exists(page)) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(desk->frontPanel(), desk->panel(QStringLiteral("Picture38")));
    auto *print = desk->findChild<QPushButton *>(QStringLiteral("Command4_0"));
    ASSERT_TRUE(print);
    print->click();
    const QString pdf = QDir(desk->programFolder()).filePath(u8("Temp/审批结果.pdf"));
    ASSERT_TRUE(QFile::exists(pdf)) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(dialogs.shellOpened.contains(pdf));
    const QString text = pdfText(pdf).remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(u8("同意印发，请各部门执行"))) << text.toStdString();
    EXPECT_TRUE(text.contains(u8("文件审批结果"))) << text.toStdString();
    EXPECT_TRUE(text.contains(u8("审批通过"))) << text.toStdString();

    // The body alone, converted from RTF.
    desk->label(152)->click();
    open(DeskList::Reviewed, title);
    desk->label(153)->click();
    const QString body = QDir(desk->programFolder()).filePath(u8("Temp/正文.pdf"));
    ASSERT_TRUE(QFile::exists(body));
    EXPECT_TRUE(pdfText(body).contains(u8("正文第一段")));
}

TEST(ViewRules, LinkColumnsOfEachList)
{
    using routing::ListLink;
    using routing::LinkOfColumn;
    struct Case {
        DeskGrid grid;
        std::optional<QueryScope> scope;
        int col;
        ListLink link;
    };
    const Case cases[] = {
        {DeskGrid::SentFiles, std::nullopt, 7, ListLink::Open},
        {DeskGrid::SentFiles, std::nullopt, 10, ListLink::Redraft},
        {DeskGrid::SentFiles, std::nullopt, 6, ListLink::None},
        {DeskGrid::ReviewedFiles, std::nullopt, 8, ListLink::Open},
        {DeskGrid::ReviewedFiles, std::nullopt, 10, ListLink::RelatedDraft},
        {DeskGrid::LookBackFiles, std::nullopt, 9, ListLink::Forward},
        {DeskGrid::QueryFiles, QueryScope::Desk, 10, ListLink::Open},
        {DeskGrid::QueryFiles, QueryScope::Outbox, 8, ListLink::Open},
        {DeskGrid::QueryFiles, QueryScope::Outbox, 11, ListLink::Redraft},
        {DeskGrid::QueryFiles, QueryScope::Cabinet, 11, ListLink::Open},
        {DeskGrid::QueryFiles, QueryScope::Cabinet, 12, ListLink::RelatedDraft},
        {DeskGrid::QueryFiles, QueryScope::Drafts, 8, ListLink::SendDraft},
        {DeskGrid::QueryFiles, QueryScope::Drafts, 9, ListLink::DeleteDraft},
        {DeskGrid::QueryFiles, std::nullopt, 8, ListLink::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LinkOfColumn(c.grid, c.scope, c.col), c.link) << int(c.grid) << ' ' << c.col;
}

} // namespace

// The approval road through the desk with the real routing procedures
// behind it: open a pending document from the approval list, type an
// opinion, 同意; the step is decided in the database, the next step is
// delivered, the row leaves the list and the view closes onto it.
#include "desk_fixture.h"

#include "common/session.h"
#include "documents/core/body.h"
#include "documents/desk/desk_window.h"
#include "documents/routing/routing_desk.h"
#include "grid_rows.h"
#include "platform/flexgrid.h"
#include "platform/web/webbodyview.h"

#include <QDir>
#include <QFile>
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

namespace {
// The desk shown at a working size and activated, as a user opens it.
void showDesk(frmXZTavrin &desk)
{
    desk.setAttribute(Qt::WA_DeleteOnClose, false);
    desk.resize(1200, 800);
    desk.show();
    desk.Form_Activate();
}
} // namespace

TEST_F(DeskTest, ApprovalRoadWithTheRoutingProcedures)
{
    SetDeskActions(routing::MakeRoutingDeskActions());
    frmXZTavrin desk;
    showDesk(desk);

    const QString title = u8("关于采购办公设备的请示");
    const qint64 id = documentId(title);
    const auto pendingHere = [&] {
        return db().scalar(u8("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ? AND 岗位 = 'P006' AND 回复日期 IS NULL"), {id}).toInt();
    };
    ASSERT_EQ(pendingHere(), 1);
    const int rowsBefore = db().scalar(u8("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ?"), {id}).toInt();

    desk.Label1_Click(24);
    platform::FlexGrid *list = desk.grid(DeskList::Approvals);
    const int row = testsupport::RowWithText(list, title);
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
    EXPECT_EQ(testsupport::RowWithText(list, title), -1);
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
    showDesk(desk);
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
        if (c.check == 4) {
            EXPECT_EQ(field, wanted + u' ' + node->data(0, Qt::UserRole + 1).toString());
        }
        desk.check7(c.check)->setChecked(true);
        desk.Label1_Click(106);
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
        const DeskFileList picked = desk.records(DeskList::Query);
        EXPECT_EQ(picked.size(), expected);
        for (const DeskFileRecord &r : picked)
            EXPECT_EQ(valueOf(r.UniqueID), wanted);
    }
}

// The 发送 link of a drafts-list row: the desk reads the draft's path and
// names the recipient post, and the body's live fields are frozen through the
// desk's own field readers; the routing send writes the steps and the body.
TEST_F(DeskTest, DraftSentFromTheDraftsListThroughTheDesksReaders)
{
    SetDeskActions(routing::MakeRoutingDeskActions());
    frmXZTavrin desk;
    showDesk(desk);
    desk.草稿箱刷新();
    const int index = desk.listRecordIndex(DeskGrid::DraftFiles, 1);
    ASSERT_GE(index, 0) << "the demo user has a draft";
    const qint64 id = desk.records(DeskList::Drafts)[index].UniqueID;

    const QString body = u8("<p>《审批人》|《审批岗位》</p><INPUT style=\"WIDTH: 80px\" value=张三>"
                            "<TEXTAREA style=\"FONT-SIZE: 12pt\">a b\r\nc</TEXTAREA>"
                            "<SELECT name=s1> <OPTION value=1>甲</OPTION> <OPTION value=2 selected>乙</OPTION></SELECT>"
                            "<INPUT value=末项><INPUT type=checkbox CHECKED value=on>");
    db().exec(u8("UPDATE XZ文件记录 SET 模板类型 = 'HTML', 文件内容 = ?, 流转类型 = '单级', 是否通知 = 0, 是否公告 = 0,"
                 " 印章名称 = NULL, 收件岗位 = 'P006', 发送日期 = NULL, 是否发送 = 0 WHERE UniqueID = ?"),
              {EncodeBody(body), id});
    db().exec(u8("DELETE FROM XZ文件流转路径 WHERE 文件ID = ?"), {id});
    db().exec(u8("DELETE FROM XZ文件流转情况 WHERE 文件ID = ?"), {id});
    const auto routed = [&] {
        QStringList out;
        for (const auto &r : db().query(u8("SELECT 岗位, 顺序 FROM XZ文件流转情况 WHERE 文件ID = ? ORDER BY 顺序"), {id}))
            out << r.str(u8("岗位")) + u':' + r.str(u8("顺序"));
        return out;
    };

    // No path: the message, nothing written, the path list as it was.
    desk.DraftPath = {DraftPathStep{u8("D"), u8("Pkept"), 7, 1}};
    desk.gridClick(DeskList::Drafts, 1, 8);
    EXPECT_EQ(dialogs.lastText(), u8("您没有设置流转环节，请选择编辑草稿，设置流转环节"));
    ASSERT_EQ(desk.DraftPath.size(), 1);
    EXPECT_EQ(desk.DraftPath[0].岗位, u8("Pkept"));
    EXPECT_TRUE(routed().isEmpty());
    EXPECT_TRUE(db().queryOne(u8("SELECT 发送日期 FROM XZ文件记录 WHERE UniqueID = ?"), {id})->isNull(u8("发送日期")));

    const QString dept6 = db().scalar(u8("SELECT 职能部门代号 FROM 岗位信息new WHERE 岗位代号 = 'P006'")).toString();
    db().exec(u8("INSERT INTO XZ文件流转路径 (文件ID, 部门, 岗位, 顺序, 是否主送) VALUES (?, ?, 'P006', 2, 0)"), {id, dept6});
    db().exec(u8("INSERT INTO XZ文件流转路径 (文件ID, 部门, 岗位, 顺序, 是否主送) VALUES (?, ?, 'P006', 1, 1)"), {id, dept6});
    desk.gridClick(DeskList::Drafts, 1, 8);
    EXPECT_EQ(dialogs.lastText(), u8("发送成功")) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(routed(), (QStringList{u8("P006:1"), u8("P006:2")}));
    ASSERT_EQ(desk.DraftPath.size(), 2);
    EXPECT_EQ(desk.DraftPath[0].顺序, 1);
    EXPECT_EQ(desk.DraftPath[0].是否主送, 1);
    EXPECT_EQ(desk.DraftPath[1].顺序, 2);

    // The recipient named by the desk; the fields read by its readers (the
    // last input's value, the text area's lines).
    QString dept, post, holder, english;
    desk.获取名称(dept, post, holder, english, u8("P006"));
    EXPECT_FALSE(post.isEmpty());
    EXPECT_EQ(desk.FieldValue, u8("末项"));
    EXPECT_EQ(desk.FieldLines, (QStringList{u8("a b"), u8("c")}));
    const auto rec = db().queryOne(u8("SELECT 文件修改内容, 文件内容, 是否发送 FROM XZ文件记录 WHERE UniqueID = ?"), {id});
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->toInt(u8("是否发送")), 1);
    const QString filled = QString(body).replace(u8("《审批人》|《审批岗位》"), holder + u'|' + post);
    EXPECT_EQ(rec->str(u8("文件修改内容")), filled);
    EXPECT_EQ(DecodeBody(rec->bytes(u8("文件内容"))),
              u8("<p>") + holder + u'|' + post
                  + u8("</p><SPAN style=\"WIDTH: 80px\">张三</SPAN>"
                       "<P style=\"PADDING-BOTTOM: 1.5mm; PADDING-TOP: 1.5mm; BORDER-RIGHT-WIDTH: 0px; PADDING-LEFT: 1.5mm; "
                       "PADDING-RIGHT: 1.5mm; WIDTH: 100%; FONT-SIZE: 12pt;\">a&nbsp;b<br />c<br /></P>"
                       "<SPAN name=s1> 乙</SPAN><SPAN >末项</SPAN><INPUT type=checkbox CHECKED value=on>"));
    for (const DeskFileRecord &r : desk.records(DeskList::Drafts))
        EXPECT_NE(r.UniqueID, id) << "the sent draft left the drafts list";
    desk.close();
    SetDeskActions(nullptr);
}

// A post that is not found leaves the four names as they were.
TEST_F(DeskTest, NamingAnUnknownPostKeepsTheNames)
{
    frmXZTavrin desk;
    desk.setAttribute(Qt::WA_DeleteOnClose, false);
    QString dept = u8("d"), post = u8("p"), holder = u8("h"), english = u8("e");
    desk.获取名称(dept, post, holder, english, u8("没有这个岗位"));
    EXPECT_EQ((QStringList{dept, post, holder, english}), (QStringList{u8("d"), u8("p"), u8("h"), u8("e")}));
    desk.获取名称(dept, post, holder, english, u8("P006"));
    EXPECT_EQ(post, db().scalar(u8("SELECT 岗位名称 FROM 岗位信息new WHERE 岗位代号 = 'P006'")).toString());
    EXPECT_EQ(dept, db().scalar(u8("SELECT d.职能部门名称 FROM 岗位信息new p JOIN 职能部门new d ON d.职能部门编号 = p.职能部门代号"
                                   " WHERE p.岗位代号 = 'P006'")).toString());
}

namespace {
// A reviewed record as the user reads it in the list.
QString reviewedText(const DeskFileRecord &r)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
        .arg(r.UniqueID)
        .arg(r.文件标题)
        .arg(r.顺序)
        .arg(r.回复日期)
        .arg(r.附加顺序)
        .arg(r.统一回复)
        .arg(r.是否结束)
        .arg(r.是否同意)
        .arg(r.结束日期);
}
QStringList reviewedTexts(const DeskFileList &rows)
{
    QStringList out;
    for (const DeskFileRecord &r : rows)
        out << reviewedText(r);
    return out;
}
QStringList gridTexts(platform::FlexGrid *g)
{
    QStringList out;
    for (int r = 1; r < g->Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->Cols(); ++c)
            cells << g->TextMatrix(r, c);
        out << cells.join(u'|');
    }
    return out;
}
} // namespace

// After each decision the reviewed list holds what reading it whole gives,
// row for row and in the same order: a document new to the list, one
// already there at an earlier step, one answered at one step by two of the
// user's posts, one decided twice in a row, rows dated later than the
// decision above it, a list sorted by a header and a day range.
TEST_F(DeskTest, TheReviewedListAfterADecisionIsTheListReadWhole)
{
    const QString sender = db().scalar(u8("SELECT 岗位代号 FROM 岗位信息new WHERE 岗位代号 <> 'P006' AND 职能部门代号 IS NOT NULL"
                                          " ORDER BY 岗位代号")).toString();
    const QString dept = db().scalar(u8("SELECT 职能部门代号 FROM 岗位信息new WHERE 岗位代号 = ?"), {sender}).toString();
    ASSERT_FALSE(sender.isEmpty());
    // A second post of the user's.
    db().exec(u8("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES ('PX2', '副岗', ?, '1012')"), {dept});
    const QDateTime sent(QDate(2025, 1, 1), QTime(9, 0));
    int serial = 0;
    // A sent approval document along `path`; `rows` are its routing rows:
    // post, step, reply date (null: pending), unified reply.
    struct Row {
        QString post;
        int step;
        QDateTime replied;
        int unified;
    };
    const auto addDocument = [&](const QString &title, const QStringList &path, const QList<Row> &rows) {
        const qint64 id = db().insert(u8("INSERT INTO XZ文件记录 (编号, 文件类型, 文件标题, 模板类型, 流转类型, 审批文件, 部门, 岗位, 拟稿人,"
                                         " 是否发送, 发送日期, 是否结束) VALUES (?, 'XZ01', ?, 'HTML', '多级', 1, ?, ?, '1001', 1, ?, 0)"),
                                      {QStringLiteral("REV%1").arg(++serial), title, dept, sender, sent}, QStringLiteral("UniqueID"));
        for (int i = 0; i < path.size(); ++i)
            db().exec(u8("INSERT INTO XZ文件流转路径 (文件ID, 部门, 岗位, 顺序, 是否主送) VALUES (?, ?, ?, ?, 1)"),
                      {id, dept, path[i], i + 1});
        for (const Row &r : rows)
            db().exec(u8("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 是否主送, 是否查阅, 送达时间, 回复日期, 回复内容, 统一回复)"
                         " VALUES (?, ?, ?, ?, 1, 0, ?, ?, ?, ?)"),
                      {id, dept, r.post, r.step, sent, r.replied.isValid() ? QVariant(r.replied) : QVariant(QMetaType(QMetaType::QDateTime)),
                       r.replied.isValid() ? QVariant(u8("同意")) : QVariant(QMetaType(QMetaType::QString)), r.unified});
        return id;
    };
    const QDateTime earlier(QDate(2025, 1, 2), QTime(10, 0));
    const QDateTime later(QDate(2099, 1, 1), QTime(10, 0)); // dated after any decision
    addDocument(u8("新到的请示"), {u8("P006"), sender}, {{u8("P006"), 1, {}, 0}});
    addDocument(u8("回到本岗的请示"), {u8("P006"), sender, u8("P006"), sender},
                {{u8("P006"), 1, earlier, 0}, {sender, 2, earlier.addSecs(60), 0}, {u8("P006"), 3, {}, 0}});
    addDocument(u8("两岗同审的请示"), {u8("P006"), sender}, {{u8("P006"), 1, {}, 0}, {u8("PX2"), 1, {}, 1}});
    addDocument(u8("连审两步的请示"), {u8("P006"), u8("P006"), sender}, {{u8("P006"), 1, {}, 0}});
    addDocument(u8("日后的请示"), {u8("P006"), sender}, {{u8("P006"), 1, later, 0}});
    addDocument(u8("早先的请示"), {u8("PX2"), sender}, {{u8("PX2"), 1, earlier, 1}});

    SetDeskActions(routing::MakeRoutingDeskActions());
    frmXZTavrin desk;
    showDesk(desk);

    const auto approve = [&](const QString &title) {
        const QString answered = u8("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ? AND 回复日期 IS NOT NULL AND 岗位 IN ('P006', 'PX2')");
        const int answeredBefore = db().scalar(answered, {documentId(title)}).toInt();
        desk.Label1_Click(112); // the desk's lists read again
        desk.Label1_Click(24);
        const int row = testsupport::RowWithText(desk.grid(DeskList::Approvals), title);
        ASSERT_GT(row, 0) << title.toStdString();
        desk.gridDoubleClick(DeskList::Approvals, row, 3);
        desk.Label1_Click(53);
        desk.text1()->setPlainText(u8("同意"));
        desk.Label1_Click(79);
        EXPECT_GT(db().scalar(answered, {documentId(title)}).toInt(), answeredBefore)
            << title.toStdString() << ' ' << dialogs.texts().join(u'|').toStdString();
    };
    // The list as the window holds it and shows it, then read whole.
    const auto expectWhole = [&](const char *step) {
        SCOPED_TRACE(step);
        const QStringList held = reviewedTexts(desk.records(DeskList::Reviewed));
        const QStringList shown = gridTexts(desk.grid(DeskList::Reviewed));
        const QString counter = desk.label(40)->text();
        desk.已审阅文件刷新();
        EXPECT_EQ(held, reviewedTexts(desk.records(DeskList::Reviewed)));
        EXPECT_EQ(shown, gridTexts(desk.grid(DeskList::Reviewed)));
        EXPECT_EQ(counter, desk.label(40)->text());
        return held;
    };
    const auto position = [&](const QStringList &rows, const QString &title) {
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].section(u'|', 1, 1) == title)
                return i;
        return -1;
    };

    const QStringList before = expectWhole("opened");
    EXPECT_GE(position(before, u8("回到本岗的请示")), 0);
    EXPECT_EQ(position(before, u8("日后的请示")), 0);

    approve(u8("新到的请示"));
    const QStringList first = expectWhole(u8("新到的请示").toUtf8().constData());
    EXPECT_EQ(position(first, u8("新到的请示")), 1); // below the later-dated row
    EXPECT_EQ(first.size(), before.size() + 1);

    approve(u8("回到本岗的请示"));
    const QStringList back = expectWhole(u8("回到本岗的请示").toUtf8().constData());
    EXPECT_EQ(back.size(), first.size()); // its earlier row gave way to this one
    EXPECT_EQ(back.filter(u8("回到本岗的请示")).size(), 1);
    EXPECT_EQ(back[position(back, u8("回到本岗的请示"))].section(u'|', 2, 2), QStringLiteral("3"));

    approve(u8("两岗同审的请示"));
    const QStringList both = expectWhole(u8("两岗同审的请示").toUtf8().constData());
    EXPECT_EQ(both.filter(u8("两岗同审的请示")).size(), 2);

    approve(u8("连审两步的请示"));
    expectWhole(u8("连审两步的请示 1").toUtf8().constData());
    approve(u8("连审两步的请示"));
    const QStringList twice = expectWhole(u8("连审两步的请示 2").toUtf8().constData());
    EXPECT_EQ(twice.filter(u8("连审两步的请示")).size(), 1);
    EXPECT_EQ(twice[position(twice, u8("连审两步的请示"))].section(u'|', 2, 2), QStringLiteral("2"));

    // Sorted by a header: the next decision leaves the list as read whole.
    addDocument(u8("排序后的请示"), {u8("P006"), sender}, {{u8("P006"), 1, {}, 0}});
    desk.sortPictureClick(DeskList::Reviewed);
    approve(u8("排序后的请示"));
    expectWhole(u8("排序后的请示").toUtf8().constData());

    // Within a day range.
    addDocument(u8("范围内的请示"), {u8("P006"), sender}, {{u8("P006"), 1, {}, 0}});
    desk.option3(1)->setChecked(true);
    desk.text4()->setText(QStringLiteral("30"));
    desk.Label1_Click(91);
    approve(u8("范围内的请示"));
    const QStringList ranged = expectWhole(u8("范围内的请示").toUtf8().constData());
    EXPECT_GE(position(ranged, u8("范围内的请示")), 0);
    EXPECT_LT(position(ranged, u8("早先的请示")), 0);

    desk.close();
    SetDeskActions(nullptr);
}

// A large HTML body the main addressee may change, approved at once after
// the double click: the view draws its first part first (the page written
// for it ends before the last paragraphs), and the body stored with the
// decision is the whole one.
TEST_F(DeskTest, ABodySavedAtOnceAfterItsOpeningIsWhole)
{
    const QString title = u8("关于采购办公设备的请示");
    const qint64 id = documentId(title);
    QString body = u8("<html><head></head><body><div id=\"sheet\"><p>申请人：<input id=\"name\" value=\"甲\"></p>");
    int paragraphs = 0;
    while (body.size() < 6 * platform::WebBodyView::FirstPartChars)
        body += u8("<p>第%1段：为进一步规范物业服务工作，提高服务质量，现就有关事项通知如下。</p>").arg(++paragraphs);
    body += u8("<p id=\"last\">末段</p></div><p id=\"after\">附言</p></body></html>");
    db().exec(u8("UPDATE XZ文件记录 SET 模板类型 = 'HTML', 文件内容 = ?, 文件修改内容 = NULL, 允许修改 = 1 WHERE UniqueID = ?"),
              {EncodeBody(body), id});

    SetDeskActions(routing::MakeRoutingDeskActions());
    frmXZTavrin desk;
    showDesk(desk);
    desk.Label1_Click(24);
    const int row = testsupport::RowWithText(desk.grid(DeskList::Approvals), title);
    ASSERT_GT(row, 0);
    desk.gridDoubleClick(DeskList::Approvals, row, 3);
    desk.Label1_Click(53);
    desk.text1()->setPlainText(u8("同意"));
    desk.Label1_Click(79);

    QFile page(QDir(desk.programFolder()).filePath(QStringLiteral("HTMLTemplate/NR.Html")));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString firstPart = QString::fromUtf8(page.readAll());
    EXPECT_TRUE(firstPart.contains(u8("申请人："))) << firstPart.size();
    EXPECT_FALSE(firstPart.contains(u8("id=\"last\"")));
    const auto stored = db().queryOne(u8("SELECT 文件修改内容, 文件内容 FROM XZ文件记录 WHERE UniqueID = ?"), {id});
    ASSERT_TRUE(stored);
    const QString saved = stored->str(u8("文件修改内容"));
    EXPECT_EQ(saved.count(u8("<p")), paragraphs + 3) << saved.size();
    EXPECT_TRUE(saved.contains(u8("<p id=\"last\">末段</p></div><p id=\"after\">附言</p>"))) << saved.right(200).toStdString();
    EXPECT_TRUE(saved.contains(u8("value=\"甲\"")));
    EXPECT_EQ(DecodeBody(stored->bytes(u8("文件内容"))), saved);
    desk.close();
    SetDeskActions(nullptr);
}

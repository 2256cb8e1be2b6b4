// The path panels of the drafting window driven as a user does: cards of the
// chosen kind's path, designated steps, change, move and delete through the
// step panel, find, a personal custom path made in the editor and added,
// parallel routing with ticked posts, the recipient picked; then the save and
// the send, checked in the path and routing rows.
#include "../drafting/drafting_fixture.h"

#include "documents/drafting/ui/drafting_window.h"
#include "documents/paths/planned_path.h"
#include "documents/paths/ui/format_bar.h"
#include "documents/paths/ui/path_editor.h"
#include "documents/paths/ui/public_paths_window.h"

#include "common/depttree.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/flexgrid.h"
#include "platform/richtextbox.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QTest>
#include <QTreeWidgetItemIterator>

using namespace documents::drafting::gui;
using namespace documents::paths;
using namespace documents::paths::gui;
using namespace draftingtest;

namespace {

class PathPanels : public DraftingDb {
protected:
    void SetUp() override
    {
        DraftingDb::SetUp();
        // Posts offered as routing posts: a category that may receive
        // documents, holders with a post number.
        db().batch({
            QStringLiteral("INSERT INTO 岗位类别 (岗位类别编号, 岗位类别名称, 非阅处对象) VALUES ('C1', '管理', 0)"),
            QStringLiteral("INSERT INTO 岗位类别 (岗位类别编号, 岗位类别名称, 非阅处对象) VALUES ('C9', '后勤', 1)"),
            QStringLiteral("UPDATE 岗位信息new SET 岗位类别代号 = 'C1'"),
            QStringLiteral("UPDATE 员工档案 SET 岗位编号 = 'P'"),
            QStringLiteral("INSERT INTO 员工档案 (工号, 姓名, 英文名, 岗位编号) VALUES ('1040', '周 小[川]', 'Zhou', 'P')"),
            QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 部门主管, 岗位类别代号)"
                           " VALUES ('P007', '档案 管理员', '1001', '1040', 0, 'C1')"),
            QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 部门主管, 岗位类别代号)"
                           " VALUES ('P008', '司机', '1001', '1040', 0, 'C9')"),
        });
    }
    QTreeWidgetItem *kindNode(frmXZ文件草稿箱New &w, const QString &code) { return KindTreeNode(w.TreeView2, code); }
    void fill(frmXZ文件草稿箱New &w, const QString &code)
    {
        w.选择文件类型(kindNode(w, code));
        w.Text2[0]->setText(QStringLiteral("关于档案整理的请示"));
        w.Text3->setText(QStringLiteral("正文"));
        w.Text2[5]->setText(common::ServerDateTime(db()).date().toString(QStringLiteral("yyyy-MM-dd")));
    }
    // Clicks a department node (loading its posts) and then the node `key`.
    static void pick(QTreeWidget *tree, const QString &dept, const QString &key)
    {
        QTreeWidgetItem *d = common::FindNodeByKey(tree, dept);
        ASSERT_NE(d, nullptr) << dept.toStdString();
        Q_EMIT tree->itemClicked(d, 0);
        QTreeWidgetItem *n = common::FindNodeByKey(tree, key);
        ASSERT_NE(n, nullptr) << key.toStdString();
        Q_EMIT tree->itemClicked(n, 0);
    }
    static QString posts(const frmXZ文件草稿箱New &w)
    {
        QStringList out;
        for (const auto &s : w.流转路径环节)
            out << s.岗位;
        return out.join(u',');
    }
    // The cell of step i.
    static QString card(const frmXZ文件草稿箱New &w, int i)
    {
        const int c = w.MSFlexGrid2->Cols();
        return w.MSFlexGrid2->TextMatrix(i / c, i % c);
    }
    static QImage picture(const frmXZ文件草稿箱New &w, int i)
    {
        const int c = w.MSFlexGrid2->Cols();
        return w.MSFlexGrid2->cellPicture(i / c, i % c).toImage();
    }
    static void select(frmXZ文件草稿箱New &w, int i)
    {
        const int c = w.MSFlexGrid2->Cols();
        w.pathEditor->GridClick(i / c, i % c);
    }
    QString rows(qint64 id)
    {
        QStringList out;
        db().forEach(QStringLiteral("SELECT 岗位, 顺序, 是否主送, 显示收件人, 部门主管审批 FROM XZ文件流转路径 WHERE 文件ID = ? ORDER BY 顺序, 岗位"),
                     {id}, [&](const db::Row &r) {
                         out << QStringLiteral("%1:%2:%3:%4:%5")
                                    .arg(r.str(QStringLiteral("岗位")), r.str(QStringLiteral("顺序")))
                                    .arg(r.toInt(QStringLiteral("是否主送")))
                                    .arg(r.toInt(QStringLiteral("显示收件人")))
                                    .arg(r.toInt(QStringLiteral("部门主管审批")));
                     });
        return out.join(u' ');
    }
};

} // namespace

// The chosen card's 修改 and 删除 stand under it, not over its last line.
TEST_F(PathPanels, CardButtonsLeaveTheCardsLinesFree)
{
    ScriptedDialogs dialogs;
    frmXZ文件草稿箱New w;
    w.resize(1024, 720);
    w.show();
    fill(w, kApproval);
    ASSERT_GE(w.流转路径环节.size(), 2);
    select(w, 1);
    PathEditor &e = *w.pathEditor;
    ASSERT_FALSE(e.Picture17_0->isHidden());
    ASSERT_FALSE(e.Picture17_1->isHidden());
    const int c = w.MSFlexGrid2->Cols();
    const QRect cell = w.MSFlexGrid2->cellRectPixels(1 / c, 1 % c);
    const int cardBottom = cell.top() + 2 + PathEditor::CardPixmap(0).height();
    for (QPushButton *b : {e.Picture17_0, e.Picture17_1}) {
        EXPECT_GE(b->y(), cardBottom) << b->text().toStdString();
        EXPECT_LE(b->geometry().bottom(), cell.bottom() + 1) << b->text().toStdString();
    }
}

TEST_F(PathPanels, StepByStepEditsSavedAndSent)
{
    ScriptedDialogs dialogs;
    frmXZ文件草稿箱New w;
    w.resize(1200, 800);
    PathEditor &e = *w.pathEditor;
    fill(w, kApproval);
    // The kind's path: the head step, then two default steps, as cards.
    ASSERT_EQ(posts(w), QStringLiteral("P005,P003,P004"));
    EXPECT_EQ(card(w, 0), CardText(w.流转路径环节[0], 0, false, true));
    EXPECT_TRUE(card(w, 0).contains(QStringLiteral("[ 1 ]")));
    EXPECT_TRUE(card(w, 1).endsWith(QStringLiteral("审批环节")));
    EXPECT_EQ(e.Label1[46]->text(), QStringLiteral("全部为审批环节"));
    EXPECT_FALSE(e.Label1[21]->isHidden());

    // A designated step at number 2: asked, put in front of the former step 2.
    e.Label1_Click(21);
    e.Label1_Click(29);
    EXPECT_EQ(e.Text12[2]->text(), QStringLiteral("4"));
    pick(e.TreeView4, QStringLiteral("$1001"), QStringLiteral("GP007"));
    EXPECT_EQ(e.Text12[0]->text(), QStringLiteral("1001 总经理办公室"));
    EXPECT_EQ(e.Text12[1]->text(), QStringLiteral("P007 档案 管理员 "));
    EXPECT_EQ(common::FindNodeByKey(e.TreeView4, QStringLiteral("GP008")), nullptr) << "a category never offered";
    e.Text12[2]->setText(QStringLiteral("2"));
    e.Check6->setChecked(true);
    dialogs.answers << ui::vbYes;
    e.Label1_Click(30);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("确定指定的流转环节其流转顺序是 2"));
    ASSERT_EQ(posts(w), QStringLiteral("P005,P007,P003,P004"));
    EXPECT_EQ(w.流转路径环节[1].岗位名称, QStringLiteral("档案 管理员")) << "whole names from the post";
    EXPECT_EQ(w.流转路径环节[1].姓名, QStringLiteral("周 小[川]"));
    EXPECT_EQ(e.Text12[2]->text(), QStringLiteral("5"));
    EXPECT_TRUE(e.Text12[0]->text().isEmpty());

    // A number that is no whole number ≥ 1 is refused and nothing changes.
    for (const char *bad : {"abc", "0", "2.5"}) {
        pick(e.TreeView4, QStringLiteral("$1001"), QStringLiteral("GP004"));
        e.Text12[2]->setText(QString::fromUtf8(bad));
        e.Label1_Click(30);
        EXPECT_EQ(dialogs.lastText(), DesignatedNumberRefusal()) << bad;
        EXPECT_EQ(posts(w), QStringLiteral("P005,P007,P003,P004"));
    }

    // Change through the step panel: the step gets a new post, is marked as
    // the recipient and moves from 4 to 2; a number outside 1…n is refused.
    select(w, 3);
    EXPECT_EQ(e.SelectedStep(), 3);
    EXPECT_FALSE(e.Picture17_0->isHidden());
    e.Picture17_0->click();
    EXPECT_EQ(e.Text1[2]->text(), QStringLiteral("4"));
    Q_EMIT e.Picture8_8->clicked();
    pick(e.TreeView5, QStringLiteral("$1002"), QStringLiteral("GP006"));
    EXPECT_TRUE(e.TreeView5->isHidden());
    EXPECT_TRUE(e.Text1[0]->text().startsWith(QStringLiteral("1002 ")));
    e.Check9->setChecked(true);
    e.Text1[2]->setText(QStringLiteral("9"));
    e.Label1_Click(24);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("流转环节号只能在1 到 4范围内，请核对流转环节号"));
    EXPECT_EQ(posts(w), QStringLiteral("P005,P007,P003,P004"));
    e.Text1[2]->setText(QStringLiteral("2"));
    e.Label1_Click(24);
    ASSERT_EQ(posts(w), QStringLiteral("P005,P006,P007,P003"));
    EXPECT_EQ(w.流转路径环节[1].显示收件人, 1);
    EXPECT_EQ(picture(w, 1), PathEditor::CardPixmap(2).toImage()) << "a blue card with an arrow";
    EXPECT_EQ(picture(w, 0), PathEditor::CardPixmap(0).toImage());
    EXPECT_EQ(picture(w, 3), PathEditor::CardPixmap(1).toImage()) << "the last card has no arrow";

    if (const QByteArray dir = qgetenv("TAVRIN_SCREENSHOT_DIR"); !dir.isEmpty()) {
        // Five cards: the head step, a blue recipient card, arrows but on the last.
        pick(e.TreeView4, QStringLiteral("$1001"), QStringLiteral("GP004"));
        e.Text12[2]->setText(QStringLiteral("5"));
        e.Label1_Click(30);
        e.Label1_Click(26);
        w.resize(1280, 860);
        w.show();
        select(w, 2);
        EXPECT_GE(w.MSFlexGrid2->Cols(), 5) << "the columns follow the grid's width";
        w.grab().save(QDir(QString::fromUtf8(dir)).filePath(QStringLiteral("path_cards.png")));
        e.Picture17_0->click();
        w.grab().save(QDir(QString::fromUtf8(dir)).filePath(QStringLiteral("path_step_panel.png")));
        e.Label1_Click(25);
        select(w, 4);
        dialogs.answers << ui::vbYes;
        e.Label1_Click(23);
        w.hide();
    }

    // Find by person selects that card; a miss says so.
    e.Label1_Click(10);
    e.Text7[2]->setText(QStringLiteral("小[川"));
    e.Label1_Click(44);
    EXPECT_EQ(e.SelectedStep(), 2);
    EXPECT_EQ(w.MSFlexGrid2->cellForeColor(2 / w.MSFlexGrid2->Cols(), 2 % w.MSFlexGrid2->Cols()), QColor(255, 0, 0));
    e.Text7[2]->setText(QStringLiteral("没有这人"));
    e.Label1_Click(44);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("匹配环节未找到"));

    // Delete the step of 吴敏 (P003) through the floating button.
    select(w, 3);
    dialogs.answers << ui::vbYes;
    e.Picture17_1->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("确定要删除总经理办公室 办公室主任 这个流转环节？"));
    ASSERT_EQ(posts(w), QStringLiteral("P005,P006,P007"));

    // The recipient from its picker.
    e.Label1_Click(48);
    Q_EMIT e.Picture8_9->clicked();
    pick(e.TreeView6, QStringLiteral("$1001"), QStringLiteral("GP003"));
    EXPECT_EQ(w.Text1[4]->text(), QStringLiteral("办公室主任"));
    EXPECT_EQ(w.Text1[4]->property("Tag").toString(), QStringLiteral("P003"));
    EXPECT_EQ(w.Text1[5]->property("Tag").toString(), QStringLiteral("Wu Min"));
    e.Label1_Click(52);

    w.Label4[1]->onClick(); // 保存草稿
    const qint64 id = w.currentDocumentId;
    ASSERT_NE(id, 0) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(rows(id), QStringLiteral("P005:1:1:0:1 P006:2:0:1:0 P007:3:1:0:0"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 收件岗位 FROM XZ文件记录 WHERE UniqueID = ?"), {id}).toString(), QStringLiteral("P003"));

    // "清除" and a save store no recipient; the send starts at step 1.
    e.Label1_Click(54);
    EXPECT_TRUE(w.Text1[4]->property("Tag").toString().isEmpty());
    dialogs.messages.clear();
    w.Label4[2]->onClick(); // 发送
    EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("发送成功！"))) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT 收件岗位 FROM XZ文件记录 WHERE UniqueID = ?"), {id}).isNull());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 岗位 FROM XZ文件流转情况 WHERE 文件ID = ? AND 顺序 = 1"), {id}).toString(),
              QStringLiteral("P005"));
}

TEST_F(PathPanels, PersonalCustomPathMadeInTheEditorAndAdded)
{
    ScriptedDialogs dialogs;
    SessionEmployeeNo = QStringLiteral("1012");
    CreatePath(db(), kPublicOwner, QStringLiteral("公共会签"), true);
    CreatePath(db(), QStringLiteral("1003"), QStringLiteral("别人的"), true);
    frmXZ文件草稿箱New w;
    PathEditor &e = *w.pathEditor;
    fill(w, kApproval);
    ASSERT_EQ(e.List1->count(), 1) << "the public path only";

    // The editor: a new personal path and two steps from its post tree.
    e.Label1_Click(21);
    e.Label1_Click(28);
    e.Label1_Click(9);
    frm公共流转路径设置 &ed = *e.Picture14;
    EXPECT_FALSE(ed.isHidden());
    EXPECT_EQ(ed.List2->count(), 0);
    ed.Label1_13->click();
    ed.Text6->setText(QStringLiteral("我的 \"路径\" 100%"));
    ed.Label1_19->click();
    ASSERT_EQ(ed.List2->count(), 1);
    QTreeWidgetItem *office = common::FindNodeByKey(ed.TreeView1, QStringLiteral("$1001"));
    ASSERT_NE(office, nullptr);
    Q_EMIT ed.TreeView1->itemClicked(office, 0);
    ed.TreeDoubleClick(common::FindNodeByKey(ed.TreeView1, QStringLiteral("GP007")));
    ed.TreeDoubleClick(common::FindNodeByKey(ed.TreeView1, QStringLiteral("GP003")));
    EXPECT_EQ(ed.MSFlexGrid3->Rows(), 4);
    ASSERT_EQ(e.List1->count(), 2) << "the page's list follows the editor";
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 工号 FROM XZ自定义流转路径设置 WHERE 路径名称 = ?"), {QVariant(ed.Text5->text())}).toString(),
              QStringLiteral("1012"));
    if (const QByteArray dir = qgetenv("TAVRIN_SCREENSHOT_DIR"); !dir.isEmpty()) {
        w.resize(1280, 860);
        w.show();
        e.Label1_Click(21);
        e.Label1_Click(28);
        e.Label1_Click(9);
        ed.ChoosePath(0);
        w.grab().save(QDir(QString::fromUtf8(dir)).filePath(QStringLiteral("path_custom_editor.png")));
        e.Label1_Click(26);
        e.Label1_Click(48);
        Q_EMIT e.Picture8_9->clicked();
        Q_EMIT e.TreeView6->itemClicked(common::FindNodeByKey(e.TreeView6, QStringLiteral("$1001")), 0);
        w.grab().save(QDir(QString::fromUtf8(dir)).filePath(QStringLiteral("path_recipients.png")));
        e.Label1_Click(53);
        w.hide();
    }
    ed.Label1_0->click();
    EXPECT_TRUE(ed.isHidden());

    // Nothing chosen: refused. Appended: after the three steps, numbered on.
    e.Label1_Click(27);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请确定你自定义的流转环节"));
    e.ChooseCustomPath(1);
    EXPECT_EQ(e.Label1_36->text(), QStringLiteral("流转方式：平行流转"));
    e.Label1_Click(27);
    ASSERT_EQ(posts(w), QStringLiteral("P005,P003,P004,P007,P003"));
    EXPECT_EQ(w.流转路径环节[4].顺序, QStringLiteral("5"));
    EXPECT_EQ(w.流转路径环节[3].岗位名称, QStringLiteral("档案 管理员"));
    EXPECT_TRUE(e.Picture13->isHidden());

    // Overwriting drops everything, the head step too.
    e.Label1_Click(21);
    e.ChooseCustomPath(1);
    e.Check7->setChecked(true);
    e.Label1_Click(27);
    ASSERT_EQ(posts(w), QStringLiteral("P007,P003"));
    EXPECT_EQ(w.流转路径环节[1].顺序, QStringLiteral("2"));

    // A public path without steps adds nothing.
    e.Label1_Click(21);
    e.ChooseCustomPath(0);
    e.Label1_Click(27);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("你没有设置具体的流转环节"));
    EXPECT_EQ(posts(w), QStringLiteral("P007,P003"));

    // A path deleted at another workstation meanwhile is reported and leaves the list.
    e.ChooseCustomPath(1);
    DeletePath(db(), e.Text4->property("Tag").toLongLong());
    e.Label1_Click(27);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("该流转环节设置已被删除，请重新选择！"));
    EXPECT_EQ(posts(w), QStringLiteral("P007,P003"));
    EXPECT_EQ(e.List1->count(), 1);

    // Deleting the only steps empties the path and the grid.
    for (int i = 0; i < 2; ++i) {
        select(w, 0);
        dialogs.answers << ui::vbYes;
        e.Label1_Click(23);
    }
    EXPECT_FALSE(w.已设流转路径标志);
    EXPECT_EQ(w.MSFlexGrid2->Rows(), 0);
}

TEST_F(PathPanels, ParallelRoutingAddsTickedPostsAndLockedPathsOfferNoEdits)
{
    ScriptedDialogs dialogs;
    frmXZ文件草稿箱New w;
    PathEditor &e = *w.pathEditor;
    // A locked single-stage kind: no "添加流转环节", no buttons on a card.
    fill(w, kSingle);
    EXPECT_TRUE(e.Label1[21]->isHidden());
    ASSERT_TRUE(w.已设流转路径标志);
    EXPECT_FALSE(card(w, 0).contains(QStringLiteral("[ ")));
    EXPECT_EQ(picture(w, 0), PathEditor::CardPixmap(1).toImage());
    select(w, 0);
    EXPECT_EQ(e.SelectedStep(), 0);
    EXPECT_TRUE(e.Picture17_0->isHidden());
    EXPECT_TRUE(e.Picture17_1->isHidden());

    // An editable kind in parallel routing: the tree ticks; a department's
    // tick reaches every post below it, a post's tick only that post.
    fill(w, kDeptOnly);
    w.Option3[1]->click();
    ASSERT_TRUE(w.Option3[1]->isChecked());
    QTreeWidgetItem *office = common::FindNodeByKey(e.TreeView4, QStringLiteral("$1001"));
    ASSERT_TRUE(office->data(0, Qt::CheckStateRole).isValid());
    office->setCheckState(0, Qt::Checked);
    ASSERT_EQ(office->childCount(), 3) << "posts loaded by the tick";
    for (int i = 0; i < office->childCount(); ++i)
        EXPECT_EQ(office->child(i)->checkState(0), Qt::Checked);
    common::FindNodeByKey(e.TreeView4, QStringLiteral("GP004"))->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(office->checkState(0), Qt::Checked) << "nothing passed upwards";
    e.Label1_Click(21);
    EXPECT_EQ(e.Text12[2]->text(), QStringLiteral("0"));
    e.Label1_Click(30);
    ASSERT_EQ(posts(w), QStringLiteral("P003,P007"));
    EXPECT_EQ(w.流转路径环节[1].顺序, QStringLiteral("0"));
    office->setCheckState(0, Qt::Unchecked);
    for (int i = 0; i < office->childCount(); ++i)
        EXPECT_EQ(office->child(i)->checkState(0), Qt::Unchecked);

    // Back to step by step: numbered, arrows, no tick boxes.
    w.Option3[0]->click();
    EXPECT_EQ(w.流转路径环节[1].顺序, QStringLiteral("2"));
    EXPECT_FALSE(office->data(0, Qt::CheckStateRole).isValid());
    EXPECT_EQ(picture(w, 0), PathEditor::CardPixmap(0).toImage());

    // The bulk flags.
    e.Label1_Click(47);
    EXPECT_TRUE(card(w, 0).endsWith(QStringLiteral("不需回复")));
    e.Label1_Click(46);
    EXPECT_EQ(w.流转路径环节[0].是否主送 + w.流转路径环节[1].是否主送, 2);

    w.Label4[1]->onClick();
    ASSERT_NE(w.currentDocumentId, 0) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(rows(w.currentDocumentId), QStringLiteral("P003:1:1:0:0 P007:2:1:0:0"));

    if (const char *dir = qgetenv("TAVRIN_SCREENSHOT_DIR").isEmpty() ? nullptr : getenv("TAVRIN_SCREENSHOT_DIR")) {
        w.resize(1280, 860);
        w.show();
        e.Label1_Click(21);
        e.Label1_Click(29);
        w.grab().save(QDir(QString::fromUtf8(dir)).filePath(QStringLiteral("path_panels.png")));
    }
}

TEST_F(PathPanels, LinkHoverPaintsOneMemberRed)
{
    frmXZ文件草稿箱New w;
    LinkArray &links = w.pathEditor->Label1;
    links.hover(10);
    EXPECT_EQ(links[10]->textColour(), QColor(Qt::red));
    links.hover(21);
    EXPECT_EQ(links[21]->textColour(), QColor(Qt::red));
    EXPECT_EQ(links[10]->textColour(), LinkArray::windowBackground());
    EXPECT_EQ(links.hovered(), QStringLiteral("21"));
    links.leaveToBackground();
    EXPECT_EQ(links[21]->textColour(), LinkArray::windowBackground());
    EXPECT_TRUE(links.hovered().isEmpty());
    // A member without the link tag never turns red.
    links[46]->setProperty("Tag", QString());
    links.hover(46);
    EXPECT_NE(links[46]->textColour(), QColor(Qt::red));
}

// The back of a label as drawn (its commonest colour) and its text (the
// commonest of the rest).
static std::pair<QColor, QColor> drawnColours(QWidget *label)
{
    const QImage im = label->grab().toImage();
    QHash<QRgb, int> count;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            ++count[im.pixel(x, y) | 0xff000000u];
    QList<std::pair<int, QRgb>> byCount;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        byCount.append({it.value(), it.key()});
    std::sort(byCount.begin(), byCount.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    if (byCount.size() < 2)
        return {};
    return {QColor(byCount[0].second), QColor(byCount[1].second)};
}

// The add-step panel's buttons pressed with the mouse: while held down each
// reads clearly on its back; let go, the one under the mouse is painted red
// again as on hover.
TEST_F(PathPanels, APressedLinkReadsOnItsBack)
{
    ScriptedDialogs dialogs;
    frmXZ文件草稿箱New w;
    w.resize(1024, 720);
    w.show();
    fill(w, kApproval);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    PathEditor &e = *w.pathEditor;
    auto press = [&](int index) {
        SCOPED_TRACE(index);
        LinkLabel *l = e.Label1[index];
        ASSERT_TRUE(l && l->isVisible());
        const QPoint at = l->rect().center();
        // Through the window, as the mouse comes: the label is entered.
        QTest::mouseMove(l->window()->windowHandle(), l->mapTo(l->window(), at));
        QApplication::processEvents();
        EXPECT_EQ(l->textColour(), QColor(Qt::red));
        QTest::mousePress(l, Qt::LeftButton, {}, at);
        QApplication::processEvents();
        if (l->isVisible()) {
            const auto [back, text] = drawnColours(l);
            EXPECT_EQ(back, l->backColour());
            EXPECT_GE(LinkLabel::Contrast(back, text), 4.5) << back.name().toStdString() << " " << text.name().toStdString();
        }
        QTest::mouseRelease(l, Qt::LeftButton, {}, at);
        QApplication::processEvents();
        EXPECT_FALSE(l->isPressed());
        if (l->isVisible()) {
            EXPECT_EQ(l->textColour(), QColor(Qt::red));
            EXPECT_EQ(drawnColours(l).first, l->backColour());
        }
    };
    press(21);
    ASSERT_TRUE(e.Picture13->isVisible());
    press(29);
    EXPECT_EQ(e.Picture18->currentWidget(), e.Picture18_1);
    // Nothing chosen: the click says so while the button is down.
    press(30);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请确定流转环节的信息"));
    press(28);
    EXPECT_EQ(e.Picture18->currentWidget(), e.Picture18_0);
    press(26);
    EXPECT_FALSE(e.Picture13->isVisible());
    press(21);
    press(28);
    press(9); // light blue: the custom path editor opens over the panel
    EXPECT_TRUE(e.Picture14->isVisible());
}

TEST(FormatBar, PaletteColoursTheSelectionAndSelectionsShowTheirAttributes)
{
    ScriptedDialogs dialogs;
    QWidget host;
    platform::RichTextBox body(&host);
    std::array<QCheckBox *, 5> boxes{};
    for (auto &b : boxes)
        b = new QCheckBox(&host);
    FormatBar bar(&body, boxes, &host);
    body.setText(QStringLiteral("abcdef"));

    // A partly bold selection clears "B" and leaves the bold part bold.
    body.setSelStart(0);
    body.setSelLength(3);
    body.setSelBold(true);
    body.setSelAlignment(2);
    bar.SyncFromSelection();
    EXPECT_TRUE(boxes[0]->isChecked());
    EXPECT_TRUE(bar.Option1[2]->isChecked());
    body.setSelStart(0);
    body.setSelLength(6);
    bar.SyncFromSelection();
    EXPECT_FALSE(boxes[0]->isChecked());
    body.setSelStart(0);
    body.setSelLength(2);
    EXPECT_EQ(body.SelBold(), std::optional<bool>(true));

    // Mixed superscript leaves 上标 and 下标 as they were.
    body.setSelStart(4);
    body.setSelLength(1);
    body.setSelCharOffset(60);
    bar.SyncFromSelection();
    EXPECT_TRUE(boxes[3]->isChecked());
    EXPECT_FALSE(boxes[4]->isChecked());
    body.setSelStart(3);
    body.setSelLength(3); // 'd', 'e' raised, 'f'
    boxes[3]->setChecked(true);
    boxes[4]->setChecked(true);
    bar.SyncFromSelection();
    EXPECT_TRUE(boxes[3]->isChecked());
    EXPECT_TRUE(boxes[4]->isChecked());

    // A swatch colours the selection and closes the palette; "默认" is black.
    bar.TogglePalette();
    EXPECT_FALSE(bar.Picture5->isHidden());
    body.setSelStart(0);
    body.setSelLength(2);
    bar.ChooseColour(7);
    EXPECT_TRUE(bar.Picture5->isHidden());
    EXPECT_EQ(body.SelColor(), std::optional<QColor>(QColor(255, 0, 0)));
    EXPECT_EQ(bar.CurrentColour(), QColor(255, 0, 0));
    body.setSelStart(3);
    body.setSelLength(3);
    bar.SyncFromSelection();
    EXPECT_EQ(bar.CurrentColour(), QColor(0, 0, 0));
    body.setSelStart(0);
    body.setSelLength(6); // red and black
    const QColor before = bar.CurrentColour();
    bar.SyncFromSelection();
    EXPECT_FALSE(body.SelColor().has_value());
    EXPECT_EQ(bar.CurrentColour(), before) << "a mixed selection keeps the swatch";
    body.setSelStart(0);
    body.setSelLength(2);
    bar.ChooseColour(30);
    EXPECT_EQ(body.SelColor(), std::optional<QColor>(QColor(0, 0, 0)));
}

TEST_F(PathPanels, UndeterminedHeadStepIsChosenByHandAndSaved)
{
    ScriptedDialogs dialogs;
    frmXZ文件草稿箱New w;
    PathEditor &e = *w.pathEditor;
    fill(w, kApproval);
    w.Combo3->setCurrentIndex(1); // 1009 无主管部: no head post
    w.部门选择(1);
    ASSERT_EQ(w.流转路径环节.first().岗位, QStringLiteral("Z"));
    EXPECT_TRUE(card(w, 0).contains(QStringLiteral("请确定主管岗位")));
    // The first card offers "修改"; the step panel's "删除" is hidden for it.
    select(w, 0);
    EXPECT_FALSE(e.Picture17_0->isHidden());
    EXPECT_TRUE(e.Label1[23]->isHidden());
    e.Picture17_0->click();
    Q_EMIT e.Picture8_8->clicked();
    pick(e.TreeView5, QStringLiteral("$1009"), QStringLiteral("GP009"));
    e.Label1_Click(24);
    ASSERT_EQ(w.流转路径环节.first().岗位, QStringLiteral("P009"));
    EXPECT_EQ(w.流转路径环节.first().部门主管审批, 1) << "the step still follows the department";
    w.Label4[1]->onClick();
    ASSERT_NE(w.currentDocumentId, 0) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(rows(w.currentDocumentId), QStringLiteral("P009:1:1:0:1 P003:2:1:0:0 P004:3:0:0:0"));
    // Another department re-determines it from that department's head.
    w.Combo3->setCurrentIndex(0);
    w.部门选择(0);
    EXPECT_EQ(w.流转路径环节.first().岗位, QStringLiteral("P005"));
}

TEST_F(PathPanels, PersonalPathDeletedInTheEditorWithItsSteps)
{
    ScriptedDialogs dialogs;
    const qint64 id = CreatePath(db(), QStringLiteral("1012"), QStringLiteral("旧路径"), false).id;
    AppendStep(db(), id, *PostAsStep(db(), QStringLiteral("P003")));
    frmXZ文件草稿箱New w;
    PathEditor &e = *w.pathEditor;
    ASSERT_EQ(e.List1->count(), 1);
    e.Label1_Click(9);
    frm公共流转路径设置 &ed = *e.Picture14;
    ed.ChoosePath(0);
    ASSERT_TRUE(ed.Label1_14->isEnabled());
    dialogs.answers << ui::vbYes;
    ed.Label1_14->click();
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("确认要删除旧路径 这个自定义流转环节设置？"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM XZ自定义流转路径设置")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM XZ自定义流转路径详细")).toInt(), 0);
    EXPECT_EQ(e.List1->count(), 0) << "the page's list follows";
}

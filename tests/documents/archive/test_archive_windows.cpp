#include "archive_fixture.h"

#include "common/lookups.h"
#include "documents/archive/ui/archive_screens.h"
#include "documents/archive/ui/archive_windows.h"
#include "platform/dialogregistry.h"
#include "platform/richtextbox.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

namespace {

using documents::archive::gui::frmXZ已发文件箱;
using documents::archive::gui::frmXZ文件柜;

class ArchiveWindows : public Archive {
protected:
    void SetUp() override
    {
        Archive::SetUp();
        documents::archive::RegisterArchiveScreens();
        today = GetServerDate();
    }
    void TearDown() override
    {
        platform::UnregisterDialog(documents::archive::gui::ViewerScreen);
        Archive::TearDown();
    }
    qint64 sentToday(const QString &number, const QString &title, const QString &kind = QStringLiteral("0101"))
    {
        Doc d{number, title};
        d.kind = kind;
        d.sent = QDateTime(today, QTime(0, 0)).addSecs(60);
        return addDoc(d);
    }
    QStringList listed(frmXZ文件柜 &w)
    {
        QStringList out;
        for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i)
            out << w.ListView1->topLevelItem(i)->text(0);
        return out;
    }
    QDate today;
};

TEST_F(ArchiveWindows, CabinetOpensOnTheWeekAndOpensTheViewer)
{
    const qint64 a = sentToday("B-2", "请示一");
    sentToday("B-1", "通知一", "0201");
    Doc old{"B-0", "旧文"};
    old.sent = QDateTime(today.addDays(-40), QTime(9, 0));
    addDoc(old);

    frmXZ文件柜 w;
    EXPECT_TRUE(w.chkDay->isChecked());
    EXPECT_TRUE(w.chkWeek->isChecked());
    EXPECT_EQ(w.TreeView1->topLevelItemCount(), 4);
    EXPECT_EQ(w.TreeView1->topLevelItem(1)->childCount(), 2); // the withdrawn kind has no node
    EXPECT_EQ(listed(w), (QStringList{"B-2", "B-1"}));
    EXPECT_EQ(w.Label3->text(), QStringLiteral("文件数量：2 份"));
    EXPECT_EQ(w.ListView1->topLevelItem(0)->text(3), QStringLiteral("请示"));

    // A kind node and the month period.
    w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(2)->child(0));
    w.Command1->click();
    EXPECT_EQ(listed(w), QStringList{"B-1"});
    w.chkDay->setChecked(false);
    w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(0));
    w.Command1->click();
    EXPECT_EQ(w.Label3->text(), QStringLiteral("文件数量：2 份"));

    // Header clicks sort, flipping the direction on every click.
    w.ListView1->header()->sectionClicked(0);
    const QStringList first = listed(w);
    w.ListView1->header()->sectionClicked(0);
    QStringList reversed = first;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(listed(w), reversed);

    // No node chosen.
    w.TreeView1->setCurrentItem(nullptr);
    w.Command1->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择文件类型"));

    // A double-click opens the viewer on that document; another reloads it.
    route(a, "10", "P1", 1, QDateTime(today, QTime(10, 0)), "同意，请办理");
    db.exec(QStringLiteral("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名, 附件内容) VALUES (?, '明细', 'xlsx', ?)"),
            {a, QByteArray("xlsx-bytes-that-are-long-enough")});
    db.exec(QStringLiteral("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名, 附件内容) VALUES (?, '工具', 'exe', ?)"),
            {a, QByteArray("MZ-and-more-bytes-here")});
    for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i)
        if (w.ListView1->topLevelItem(i)->text(0) == QStringLiteral("B-2"))
            w.ListView1->setCurrentItem(w.ListView1->topLevelItem(i));
    Q_EMIT w.ListView1->itemDoubleClicked(w.ListView1->currentItem(), 0);
    auto *viewer = dynamic_cast<frmXZ已发文件箱 *>(platform::ShowRegisteredWindow(documents::archive::gui::ViewerScreen, {}));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->FileID(), a);
    EXPECT_EQ(viewer->lblTitle->text(), QStringLiteral("行政文件-请示"));
    EXPECT_EQ(viewer->txtTitle->text(), QStringLiteral("请示一"));
    EXPECT_EQ(viewer->lblType->text(), QStringLiteral("多级流转"));
    EXPECT_EQ(viewer->lblFileState->text(), QStringLiteral("流转结束"));
    EXPECT_TRUE(viewer->txtContent->toPlainText().contains(QStringLiteral("正文")));
    ASSERT_EQ(viewer->lstAccessory->count(), 2);
    ASSERT_EQ(viewer->lstSuggest->count(), 1);

    viewer->lstSuggest->setCurrentRow(0);
    viewer->showReply();
    EXPECT_EQ(viewer->Label1->text(), QStringLiteral("办公室-主任  "));
    EXPECT_EQ(viewer->Text2->toPlainText(), QStringLiteral("同意，请办理"));

    dialogs.clear();
    viewer->lstAccessory->setCurrentRow(0);
    viewer->openAttachment();
    ASSERT_EQ(dialogs.shellOpened.size(), 1);
    const QString copy = dialogs.shellOpened[0];
    EXPECT_TRUE(copy.startsWith(viewer->WorkFolder()));
    EXPECT_TRUE(copy.endsWith(QStringLiteral(".xlsx")));
    viewer->lstAccessory->setCurrentRow(1);
    viewer->openAttachment();
    EXPECT_EQ(dialogs.shellOpened.size(), 1) << "a program is never started";
    EXPECT_EQ(dialogs.messages.size(), 1);

    const QString folder = viewer->WorkFolder();
    documents::archive::gui::ShowDocumentViewer(a); // the same or another id reloads into a fresh folder
    EXPECT_FALSE(QFileInfo::exists(folder));
    viewer->close();
    EXPECT_TRUE(viewer->WorkFolder().isEmpty());
}

TEST_F(ArchiveWindows, SearchPanel)
{
    sentToday("S-1", "关于预算的请示");
    Doc draft{"S-2", "预算草稿"};
    draft.drafter = QStringLiteral("1003");
    draft.finished = false;
    addDoc(draft);
    frmXZ文件柜 w;
    w.Command4->click();
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 0);
    const QString countBefore = w.Label3->text();

    w.Command2->click(); // nothing ticked: nothing changes
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 0);

    w.chkBT->setChecked(true);
    w.Text2->setText(QStringLiteral(" 预算 "));
    w.Command2->click();
    EXPECT_EQ(listed(w), (QStringList{"S-1", "S-2"}));
    EXPECT_EQ(w.Label3->text(), QStringLiteral("文件数量：2 份")) << "the count follows the search";
    EXPECT_NE(w.Label3->text(), countBefore);

    w.chkNGPerson->setChecked(true);
    w.Command2->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请选择拟稿人"));

    // Choosing a department fills the staff box; Enter picks by job number.
    w.Combo2->setCurrentIndex(0); // 10 办公室
    Q_EMIT w.Combo2->activated(0);
    ASSERT_EQ(w.Combo1->count(), 2);
    w.Combo1->setEditText(QStringLiteral("9999"));
    Q_EMIT w.Combo1->lineEdit()->returnPressed();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("员工编号不存在"));
    w.Combo1->setEditText(QStringLiteral(" 1003 "));
    Q_EMIT w.Combo1->lineEdit()->returnPressed();
    EXPECT_EQ(w.Combo1->currentIndex(), 1);
    w.Command2->click();
    EXPECT_EQ(listed(w), QStringList{"S-2"});

    w.Combo2->setEditText(QStringLiteral("77 无此部门"));
    Q_EMIT w.Combo2->lineEdit()->returnPressed();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("部门编号不存在"));

    w.Command3->click();
    EXPECT_TRUE(w.browsePanel->isVisibleTo(&w) || !w.searchPanel->isVisibleTo(&w));
    EXPECT_EQ(listed(w), QStringList{"S-2"}) << "the list keeps its rows";
}

} // namespace

// The approval desk as the demo's 物业运营部经理 (1004) opens it from the menu
// 报销单审批: after a decision the rows left are numbered from 1 again and the
// header counts them.
#include "demo_screen_fixture.h"

#include "expenses/approval/ui/approval_screens.h"
#include "expenses/approval/ui/desk_window.h"
#include "platform/flexgrid.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using expenses::approval::gui::Frm报销审批处理;

namespace {

class ApprovalDeskWindowTest : public testsupport::DemoScreenTest {
protected:
    void registerScreens() override { expenses::approval::RegisterApprovalScreens(); }

    // The numbers of the rows shown, top to bottom.
    static QStringList shownNumbers(const platform::FlexGrid *g)
    {
        QStringList numbers;
        for (int r = 1; r < g->Rows(); ++r)
            if (g->RowHeight(r) > 0)
                numbers << g->TextMatrix(r, 0);
        return numbers;
    }
    static QStringList serials(int n)
    {
        QStringList s;
        for (int i = 1; i <= n; ++i)
            s << QString::number(i);
        return s;
    }
};

TEST_F(ApprovalDeskWindowTest, ADecisionNumbersTheRowsLeftFromOneAndCountsThem)
{
    // The finance supervisor's steps wait at 1004's post as well.
    d.exec("UPDATE 报销单审批 SET 岗位代号 = 'P021' WHERE 岗位代号 = 'P009' AND 审批日期 IS NULL");
    ASSERT_TRUE(session.login("1004", "123456", "P021"));
    auto *w = dynamic_cast<Frm报销审批处理 *>(session.open("报销单审批"));
    ASSERT_TRUE(w);
    int listed = w->MSFlexGrid2->Rows() - 1;
    ASSERT_GE(listed, 3);
    EXPECT_EQ(shownNumbers(w->MSFlexGrid2), serials(listed));
    EXPECT_EQ(w->Label1[48]->text(), QStringLiteral("需要您审批的报销单有 %1 份").arg(listed));

    // The first row shown is turned down, then the next one is agreed.
    for (QPushButton *decision : {w->Command4, w->Command3}) {
        int row = 1;
        while (w->MSFlexGrid2->RowHeight(row) == 0)
            ++row;
        w->MSFlexGrid2->setRow(row);
        Q_EMIT w->MSFlexGrid2->Click(row, 12);
        w->clickLink(55);
        w->Text5->setPlainText("请核对");
        dialogs.clear();
        dialogs.answers << ui::vbYes;
        decision->click();
        ASSERT_EQ(w->MSFlexGrid2->RowHeight(row), 0) << dialogs.texts().join('|').toStdString();
        --listed;
        EXPECT_EQ(shownNumbers(w->MSFlexGrid2), serials(listed));
        EXPECT_EQ(w->Label1[48]->text(), QStringLiteral("需要您审批的报销单有 %1 份").arg(listed));
    }
}

} // namespace

// The road across the round and result windows: the organiser's
// 察看考评情况 opens the result viewer; a sheet the results publish leaves
// the scorer's list, and its unscored rows are completed.
#include "evaluation/results/publishing.h"
#include "evaluation/results/ui/results_screens.h"
#include "evaluation/rounds/round_demo.h"
#include "evaluation/rounds/ui/organiser_window.h"
#include "evaluation/rounds/ui/scoring_window.h"
#include "round_screen_fixture.h"

using evaluation::rounds::gui::frm考评;
using evaluation::rounds::gui::frm考评数据输入;

// Registers the result screens on top of the round screens, because the organiser's button opens a
// window that belongs to the results.
class RoundRoadTest : public RoundScreenTest {
protected:
    void registerScreens() override
    {
        RoundScreenTest::registerScreens();
        evaluation::RegisterResultScreens();
    }
};

// Runs as two employees in turn: 1003 opens the viewer as organiser, then a sheet is published
// directly in the database and 1012 looks at the scoring list.
TEST_F(RoundRoadTest, OrganiserOpensTheResultViewerAndPublishedSheetsLeaveTheScorer)
{
    ASSERT_TRUE(session.login(QStringLiteral("1003")));
    auto *organiser = dynamic_cast<frm考评 *>(session.open(QStringLiteral("组织考评")));
    ASSERT_NE(organiser, nullptr);
    organiser->Command1->click();
    // Lets pending events run before the active screen is read, so that the viewer has had its
    // chance to open.
    QApplication::processEvents();
    QWidget *viewer = session.activeScreen();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->objectName(), QStringLiteral("frm考评结果察看"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    session.end();

    // The results publish the demo round's first service centre.
    const QString round = QString::fromUtf8(evaluation::rounds::DemoRoundName);
    const qint64 scheme = d.scalar(QStringLiteral("SELECT 标识ID FROM 考评体系标识 WHERE 体系编号 = 'BM-01'")).toLongLong();
    const qint64 sheet = d.scalar(QStringLiteral("SELECT 考评表ID FROM 考评表索引 WHERE 考评表名称 = ? AND 考评对象编号 = '100801'"),
                                  {round})
                             .toLongLong();
    evaluation::results::PublishSheets(d, scheme, {sheet});
    // Publishing completes the rows nobody has scored, so none is left open on this sheet.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评打分表 WHERE 考评索引ID = ? AND 已打分 = 0"), {sheet}), 0);

    ASSERT_TRUE(session.login(QStringLiteral("1012")));
    auto *scoring = dynamic_cast<frm考评数据输入 *>(session.open(QStringLiteral("考评数据输入")));
    ASSERT_NE(scoring, nullptr);
    // Counts the round's lines that were compared. Without the check after the loop, an empty grid
    // would pass as well.
    int listed = 0;
    // Row 0 holds the headings. Column 1 is the round name and column 4 the evaluee's number.
    for (int r = 1; r < scoring->MS1->Rows(); ++r)
        if (scoring->MS1->TextMatrix(r, 1) == round) {
            ++listed;
            EXPECT_NE(scoring->MS1->TextMatrix(r, 4), QStringLiteral("100801"));
        }
    EXPECT_GT(listed, 0);
}

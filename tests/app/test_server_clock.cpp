// The status bars' clocks show the server's date, never the workstation's:
// every screen with a clock, opened as a user does with the workstation's
// clock years away from the server's.
#include "shell_fixture.h"
#include "screen_opening.h"

#include "app/areascreens.h"
#include "common/lookups.h"
#include "expenses/ui/claim_window.h"
#include "menu_session.h"
#include "platform/clock.h"

#include <QLabel>

namespace {

// Pins the workstation's clock to 2001-02-03 04:05:06, so a label showing that moment betrays a
// screen that read the local clock.
class ServerClockTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        app::RegisterAreaScreens();
        platform::setClock([] { return QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)); });
    }
    void TearDown() override
    {
        // The clock override outlives the fixture object, so it is dropped here, or later tests in
        // the process would still read 2001.
        platform::setClock({});
        ShellTest::TearDown();
    }
};

// The search is recursive and includes hidden labels; trimming lets padded text match a date
// exactly.
QStringList labelTexts(QWidget *w)
{
    QStringList out;
    for (QLabel *l : w->findChildren<QLabel *>())
        out << l->text().trimmed();
    return out;
}

TEST_F(ServerClockTest, EveryStatusBarClockShowsTheServersDate)
{
    const QString server = common::ServerDateTime(d).date().toString(QStringLiteral("yyyy-MM-dd"));
    // Were both dates equal, the checks below could not tell which clock a label used.
    ASSERT_NE(server, QStringLiteral("2001-02-03"));
    for (const char *screen : {"frmXZTavrin", "frm报销单处理", "frm费用分摊", "frm预算计划审批", "frm预算计划查询",
                               "frm预算调整单审批", "frm预算调整单查询", "frm考核统计"}) {
        SCOPED_TRACE(screen);
        // Each screen gets its own session, destroyed at the end of the pass.
        testsupport::MenuSession s;
        ASSERT_TRUE(s.login(QStringLiteral("1003")));
        QWidget *w = openAsAUserDoes(s, QString::fromUtf8(screen));
        ASSERT_NE(w, nullptr);
        QApplication::processEvents();
        const QStringList texts = labelTexts(w);
        EXPECT_TRUE(texts.contains(server)) << texts.join(u'|').toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("2001-02-03"))) << texts.join(u'|').toStdString();
        // The prefix catches the pinned time with or without seconds, such as 04:05 and 04:05:06.
        for (const QString &t : texts)
            EXPECT_FALSE(t.startsWith(QStringLiteral("04:05"))) << t.toStdString();
        dialogs.clear();
    }
}

// The claim's date picker opens on the sheet's date, else on the server's
// today.
TEST_F(ServerClockTest, TheClaimsDatePickerOpensOnTheServersToday)
{
    testsupport::MenuSession s;
    ASSERT_TRUE(s.login(QStringLiteral("1003")));
    auto *w = dynamic_cast<expenses::gui::frm报销单处理 *>(openAsAUserDoes(s, QStringLiteral("frm报销单处理")));
    ASSERT_NE(w, nullptr);
    // A wrong date is selected first, so today's date can only come from the click.
    w->MonthView1->setSelectedDate(QDate(2001, 2, 3));
    w->Text5[2]->clear();
    w->Command10[1]->click();
    EXPECT_TRUE(w->MonthView1->isVisible());
    EXPECT_EQ(w->MonthView1->selectedDate(), common::ServerDateTime(d).date());
    // The button toggles: this click hides the calendar, so the next one opens it again and takes
    // up the typed 2026-11-05.
    w->Command10[1]->click();
    EXPECT_FALSE(w->MonthView1->isVisible());
    w->Text5[2]->setText(QStringLiteral("2026-11-05"));
    w->Command10[1]->click();
    EXPECT_EQ(w->MonthView1->selectedDate(), QDate(2026, 11, 5));
}

} // namespace

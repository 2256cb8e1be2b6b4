// A save pressed after the database went out of reach (PostgreSQL: the
// server takes no session; SQLite: the database file moved away) says
// "数据库连接已断开，本次修改没有保存。" in one box, although what fails first
// is a read before its transaction (the server's clock), and writes nothing.
#include "demo_screen_fixture.h"
#include "lost_session.h"

#include "app/areascreens.h"
#include "worklogs/ui/writer_window.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

class SaveOutOfReach : public testsupport::DemoScreenTest {
protected:
    void registerScreens() override { app::RegisterAreaScreens(); }

    template <class W>
    W *shown() const
    {
        for (QMdiSubWindow *sub : session.mdi()->subWindowList())
            if (auto *w = dynamic_cast<W *>(sub->widget()); w && sub->isVisible())
                return w;
        return nullptr;
    }
    QStringList logs()
    {
        QStringList rows;
        d.forEach(QStringLiteral("SELECT ID, 自查情况 FROM office工作日志 WHERE 操作员工号 = '1012' ORDER BY ID"), {},
                  [&](const db::Row &r) { rows << r.str(QStringLiteral("ID")) + u'|' + r.str(QStringLiteral("自查情况")); });
        return rows;
    }
};

TEST_F(SaveOutOfReach, TheWorkLogsSaveSaysNothingOfItWasSaved)
{
    ASSERT_TRUE(session.login(QStringLiteral("1012")));
    // The desk the login opens is let show its lists first.
    QApplication::processEvents();
    session.open(QStringLiteral("工作日志"));
    auto *log = shown<worklogs::gui::Frm小区经理日志>();
    ASSERT_TRUE(log);
    log->Text3->setPlainText(QStringLiteral("巡查完毕，无异常。"));
    const QStringList before = logs();

    dialogs.clear();
    {
        testsupport::LostDatabase gone(tdb, testsupport::Lost::Unreachable);
        log->Command3->click(); // 存盘
        EXPECT_EQ(dialogs.texts(), QStringList{db::ConnectionLostText() + QStringLiteral("，本次修改没有保存。")});
        for (const ui::Message &m : dialogs.messages)
            EXPECT_EQ(m.icon(), ui::Icon::Information);
    }
    EXPECT_EQ(logs(), before);
    EXPECT_FALSE(db::main().inTransaction());

    // The database back, the same save goes through.
    dialogs.clear();
    log->Command3->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("工作日志已经保存！")});
    session.end();
}

} // namespace

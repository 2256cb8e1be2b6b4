// Every screen of the program and every window registered by name, opened as
// a user opens it while the database is out of reach: at most one box, the
// sentence alone, and a window that said so is either gone or open as one
// that did not read (it saves nothing and reads again).
#include "lost_connection_fixture.h"
#include "screen_opening.h"

#include "app/areascreens.h"
#include "common/db.h"
#include "platform/dialogregistry.h"
#include "platform/screens.h"
#include "platform/ui.h"

#include <QApplication>
#include <QMdiArea>
#include <QPointer>

namespace {

class EveryScreenOutOfReach : public testsupport::LostConnectionWindowTest {
protected:
    void registerScreens() override { app::RegisterAreaScreens(); }
};

void settle()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

TEST_F(EveryScreenOutOfReach, OneBoxAndNoWindowOpenAsIfItHadRead)
{
    QStringList names = platform::ScreenRegistry::instance().names();
    for (const QString &w : platform::RegisteredWindowNames())
        if (!names.contains(w))
            names << w;
    ASSERT_FALSE(names.isEmpty());
    ASSERT_TRUE(session.login(QStringLiteral("1003"), QStringLiteral("123456"), QString()));
    settle(); // the desk the main window opens at its first activation
    QStringList said;
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        session.mdi()->closeAllSubWindows();
        settle();
        dialogs.clear();
        QPointer<QWidget> w;
        {
            testsupport::LostDatabase gone(tdb, testsupport::Lost::Unreachable);
            w = openAsAUserDoes(session, name);
            settle();
            const QStringList boxes = dialogs.texts();
            EXPECT_LE(boxes.size(), 1) << boxes.join(u'|').toStdString();
            if (boxes.contains(db::ConnectionLostText())) {
                said << name;
                EXPECT_TRUE(!w || !w->isVisible() || ui::LoadFailed(w)) << "open as if it had read";
            } else if (!boxes.isEmpty()) {
                // A window another one opens with its context, opened here
                // without it, may refuse in words of its own; a screen says
                // the sentence.
                EXPECT_FALSE(platform::ScreenRegistry::instance().contains(name)) << boxes.first().toStdString();
            }
        }
        if (w && w->isWindow())
            w->close();
        settle();
    }
    // Screens that read when they open said so, the ones that stay open too.
    for (const char *screen : {"frmXZ文件柜", "frmXZTavrin", "frm费用分摊", "frmQVT签报查阅", "frm考评数据输入"})
        EXPECT_TRUE(said.contains(QString::fromUtf8(screen))) << screen;
}

} // namespace

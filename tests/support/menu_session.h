// Opens screens as a user does: a demo user logs in through the login window
// (job number, password, 确定, and the post when several are listed), the main
// window opens at its first size (1024×720) and a menu item is chosen; the
// screen comes back as the widget inside its MDI sub-window.
//
// Header-only: a test that includes it links `shell` and `app_schema` (and the
// screen library it opens), and registers that library's screens first.
//
//   testsupport::MenuSession s;
//   ASSERT_TRUE(s.login("1012"));
//   QWidget *w = s.open("减免签报");            // menu caption
//   QWidget *v = s.openByName("frm合同附件处理"); // a window no menu opens
#pragma once

#include "app/login.h"
#include "app/mainwindow.h"
#include "app/menus.h"
#include "common/pgwire.h"
#include "common/session.h"
#include "platform/screens.h"
#include "pqreuse.h"
#include "testdb.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QString>
#include <QTest>

namespace testsupport {

class MenuSession {
public:
    MenuSession() = default;
    MenuSession(const MenuSession &) = delete;
    MenuSession &operator=(const MenuSession &) = delete;
    ~MenuSession() { end(); }

    // Logs in through the login window. `post` picks the post by its code
    // when the user holds several (empty: the main post). The list is in the
    // order the database returns the user's posts, which follows where the
    // rows lie and the server's plan: its first entry is no post to rely on.
    // True when the main window is open afterwards.
    bool login(const QString &job, const QString &password = QStringLiteral("123456"),
               const QString &post = QString())
    {
        // The login opens the program's shared connection: on PostgreSQL in
        // a wiped session an earlier test left, when there is one.
        const ReusedSessions reuse;
        if (usingPostgres())
            db::pgwire::ForgetPreparedStatements();
        app::frmLogin login;
        login.show();
        QTest::keyClicks(login.TxtUser, job);
        QTest::keyClicks(login.txtPassword, password);
        QTest::mouseClick(login.cmdOK, Qt::LeftButton);
        if (!login.loggedIn() && login.List1 && login.List1->count() > 0) {
            int row = 0;
            const auto &choices = login.postChoices();
            for (int i = 0; i < choices.size(); ++i)
                if (post.isEmpty() ? choices[i].mainPost && !choices[row].mainPost : choices[i].postNo == post)
                    row = i;
            login.List1->setCurrentRow(row);
            login.List1_DblClick();
        }
        m_main = app::MDIForm1::instance();
        return m_main && m_main->isVisible();
    }

    app::MDIForm1 *main() const { return m_main; }
    QMdiArea *mdi() const { return m_main ? m_main->mdiArea() : nullptr; }

    // The menu item of that caption (or object name), or nullptr.
    QAction *item(const QString &caption) const
    {
        if (!m_main)
            return nullptr;
        if (QAction *a = m_main->menuItem(caption))
            return a;
        for (QAction *a : m_main->menuControls())
            if (a->text().remove(QLatin1Char('&')) == caption)
                return a;
        return nullptr;
    }

    // Chooses the menu item and hands back the active screen inside the MDI
    // area (nullptr when the item is missing, disabled or opened nothing).
    QWidget *open(const QString &caption)
    {
        QAction *a = item(caption);
        if (!a || !app::MenuEnabled(a))
            return nullptr;
        a->trigger();
        QApplication::processEvents();
        return activeScreen();
    }

    // A window that no menu opens, shown through the screen registry inside
    // the same MDI area.
    QWidget *openByName(const QString &name)
    {
        QWidget *w = platform::ScreenRegistry::instance().show(name);
        QApplication::processEvents();
        return w;
    }

    QWidget *activeScreen() const
    {
        QMdiSubWindow *sub = mdi() ? mdi()->activeSubWindow() : nullptr;
        return sub ? sub->widget() : nullptr;
    }

    // Closes every screen and the main window, and forgets the session.
    void end()
    {
        platform::ScreenRegistry::instance().closeAll();
        delete app::MDIForm1::instance();
        m_main = nullptr;
        QApplication::processEvents();
        common::clearSession();
    }

private:
    app::MDIForm1 *m_main = nullptr;
};

} // namespace testsupport

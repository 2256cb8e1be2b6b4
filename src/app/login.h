// The login window: the first window of the program. It takes over a
// session handed over on the command line, or logs a user in by job number
// and password and fixes the post the user acts in. The main window's logout
// shows it again, modally, in switch mode.
#pragma once

#include "common/org.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace app {

class frmLogin : public QDialog {
public:
    // The window's load: stores the program's command line in
    // LaunchCommandLine and, when it holds a valid session, connects and
    // opens the main window without showing this one (see sessionStarted()).
    explicit frmLogin(QWidget *parent = nullptr);
    ~frmLogin() override;

    // The window that is loaded now, if any.
    static frmLogin *current();

    // True when the load took over a command-line session: the main window
    // is open and this window unloads without ever showing.
    bool sessionStarted() const { return m_sessionStarted; }

    // Mode: "" at start, "切换" when the logout shows the window.
    QString tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }
    bool isSwitchMode() const;

    // The controls, by their names.
    QLineEdit *TxtUser = nullptr;
    QLineEdit *txtPassword = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QLabel *Label1 = nullptr;
    QListWidget *List1 = nullptr;
    QLabel *Label2 = nullptr;

    // The posts listed by the last OK press, in list order.
    const QList<common::PostChoice> &postChoices() const { return m_postChoices; }

    void cmdOK_Click();
    void cmdCancel_Click();
    // Takes the post selected in List1 (the double-click).
    void List1_DblClick();

    // True once this window has set up a session (command line, super user
    // or a chosen post).
    bool loggedIn() const { return m_loggedIn; }
    // Unloads the window: it closes without ending the program; when it was
    // made with Qt::WA_DeleteOnClose it is deleted afterwards.
    void unload();

    // Esc and the window's closing end the program, as Cancel does.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildControls();
    bool startFromCommandLine();
    void afterLogin();
    void showError(const std::exception &e);

    QString m_tag;
    bool m_sessionStarted = false;
    bool m_unloading = false;
    bool m_loggedIn = false;
    QList<common::PostChoice> m_postChoices;
};

} // namespace app

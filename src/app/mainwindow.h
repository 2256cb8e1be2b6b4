// The main window: the menu bar, the banner, the client area in which the
// screens open as child windows, and the start-up work after a login.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QString>

class QAction;
class QLabel;
class QMdiArea;

namespace app {

// The banner docked along the top of the main window. It is drawn anew at
// every change of its size: the stored banner picture, then either the
// company logo ("企业logo.jpg" in the program folder) drawn out to the right
// end, or the stored picture's middle strip repeated and its right-end piece
// at the right edge.
class BannerPicture : public QWidget {
public:
    explicit BannerPicture(QWidget *parent = nullptr);
    QLabel *Label1 = nullptr;
    // The picture as last drawn.
    const QPixmap &image() const { return m_image; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_stored;
    QPixmap m_image;
};

// The stored design-time banner picture (the program's own resource).
QPixmap StoredBannerPicture();
// Draws the banner of `size` from the stored picture and, when the file
// exists, the logo. Throws ProgramError 481 when the logo cannot be read.
QPixmap RenderBanner(const QPixmap &stored, const QString &logoFile, const QSize &size);
// The background of the client area: "MDI.BMP" of the program folder
// stretched over `size`, else the program's own background picture.
QPixmap RenderBackground(const QString &pictureFile, const QSize &size);

// The contact page that 联系我们 opens: setting [Program] ContactUrl.
QString ContactUrl();

class MDIForm1 : public QMainWindow {
public:
    // The load: menu permissions, the special-audit flag, the GBK table, the
    // hand cursor; then the login window is unloaded.
    MDIForm1();
    ~MDIForm1() override;

    // The main window if it is loaded.
    static MDIForm1 *instance();

    QMdiArea *mdiArea() const { return m_mdi; }
    BannerPicture *Picture1 = nullptr;

    // The menu controls in control order, and one by name.
    const QList<QAction *> &menuControls() const { return m_actions; }
    QAction *menuItem(const QString &name) const;

    // The menu permissions of the session post.
    void 权限设置();
    // Runs the command of a menu item, as choosing it does.
    void runMenuCommand(const QString &item);

    bool activatedOnce() const { return m_activatedOnce; }

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void formActivate();
    // The window active again: the keyboard goes back to the active child
    // window, which stays the active one.
    void focusActiveChild();
    void logout();
    void signalLauncher();
    void switchUser();
    void reloadSpecialAuditFlag();
    void updateBackground();

    QMdiArea *m_mdi = nullptr;
    QList<QAction *> m_actions;
    bool m_activatedOnce = false;
};

// Loads the main window when it is not loaded yet, shows it and brings it to
// the front.
MDIForm1 *ShowMainWindow();

} // namespace app

#include "mainwindow.h"

#include "platform/handcursor.h"
#include "choose.h"
#include "login.h"
#include "menus.h"
#include "permissions.h"
#include "program.h"
#include "sessionstart.h"

#include "common/lookups.h"
#include "common/session.h"
#include "common/settings.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/screens.h"
#include "platform/twips.h"
#include "platform/ui.h"
#include "richtext/gbk.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

MDIForm1 *g_instance = nullptr;

const QString kLauncherTitle = QStringLiteral("Morvessa系统2011版");

// The web engine's view draws through Qt Quick, which by default composes
// through OpenGL; Qt then gives the window holding the first page an OpenGL
// surface by making its native window anew, so that the main window would
// jump from where it stands and change its frame when the first page opens
// (and paint through OpenGL from then on, slowly where OpenGL is drawn in
// software). With Qt Quick's software adaptation the pages are composed
// into the window's ordinary surface: nothing is made anew, and the pages
// need no OpenGL. Set before any page is made (the main window comes first);
// a choice of the user's own (QT_QUICK_BACKEND) is kept.
void composeWebPagesInSoftware()
{
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
}

// Banner measures, in twips of the design.
constexpr int kBannerHeightTwips = 810;
constexpr int kStripLeftTwips = 8850;
constexpr int kStripWidthTwips = 300;
constexpr int kRightPieceTwips = 4000;

} // namespace

// ---- Banner ---------------------------------------------------------------------

QPixmap StoredBannerPicture() { return QPixmap(QStringLiteral(":/app/banner.png")); }

QPixmap RenderBanner(const QPixmap &stored, const QString &logoFile, const QSize &size)
{
    QPixmap out(size);
    out.fill(QColor(0x1f, 0x4e, 0x8c));
    QPainter p(&out);
    p.drawPixmap(0, 0, stored);
    const int w = size.width();
    const int h = size.height();
    if (!logoFile.isEmpty() && QFileInfo(logoFile).isFile()) {
        QImageReader reader(logoFile);
        reader.setDecideFormatFromContent(true);
        const QImage logo = reader.read();
        if (logo.isNull() || logo.height() == 0)
            throw ProgramError(481, QStringLiteral("无效图片"));
        const double ratio = double(logo.width()) / logo.height();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, 0, ratio * h, h), logo);
        const int d = qRound(ratio * h);
        if (w > d && d >= 1) {
            // The logo's right edge drawn out to the banner's right end.
            const QPixmap current = out.copy(d - 1, 0, 1, h);
            p.drawPixmap(QRect(d, 0, w - d, h), current);
        }
        return out;
    }
    const int stripLeft = platform::TwipsToPixelsX(kStripLeftTwips);
    const int strip = platform::TwipsToPixelsX(kStripWidthTwips);
    const int right = platform::TwipsToPixelsX(kRightPieceTwips);
    for (int i = 1; i <= 10000 && w - right > stripLeft + strip * i; ++i)
        p.drawPixmap(QRect(stripLeft + strip * i, 0, strip, h), stored, QRect(stripLeft, 0, strip, stored.height()));
    p.drawPixmap(QRect(w - right, 0, right, h), stored, QRect(stripLeft, 0, right, stored.height()));
    return out;
}

BannerPicture::BannerPicture(QWidget *parent) : QWidget(parent), m_stored(StoredBannerPicture())
{
    setObjectName(QStringLiteral("Picture1"));
    setFixedHeight(platform::TwipsToPixelsY(kBannerHeightTwips));
    Label1 = new QLabel(QStringLiteral("Tavrin KelbrunOsterna"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f;
    f.setFamilies(YaHeiFamilies());
    f.setPointSizeF(10.5);
    Label1->setFont(f);
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    Label1->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0); background: transparent;"));
    Label1->move(platform::TwipsToPixelsX(10605), platform::TwipsToPixelsY(165));
    Label1->adjustSize();
    Label1->setMinimumSize(platform::TwipsToPixelsX(1740), platform::TwipsToPixelsY(300));
}

void BannerPicture::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The drawing starts again from the stored picture.
    m_image = m_stored;
    try {
        m_image = RenderBanner(m_stored, platform::programFile(QStringLiteral("企业logo.jpg")), size());
    } catch (const std::exception &e) {
        const ErrorInfo info = DescribeError(e);
        ui::MsgBox(db::ErrorBoxText(info.description, QStringLiteral("Picture1_Resize ") + info.number + QLatin1Char('\n')
                                                          + QStringLiteral("错误描述：") + info.description),
                   ui::vbInformation, QStringLiteral("提示"));
    }
    update();
}

void BannerPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_image);
}

// ---- Background ---------------------------------------------------------------------

QPixmap RenderBackground(const QString &pictureFile, const QSize &size)
{
    if (size.isEmpty())
        return QPixmap();
    QImage picture;
    if (!pictureFile.isEmpty() && QFileInfo(pictureFile).isFile())
        picture.load(pictureFile);
    if (picture.isNull())
        picture.load(QStringLiteral(":/app/mdi.png"));
    if (picture.isNull())
        return QPixmap();
    return QPixmap::fromImage(picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QString ContactUrl()
{
    return common::GetSetting(QStringLiteral("Program"), QStringLiteral("ContactUrl"),
                              QStringLiteral("https://www.morvessa.com/contact.html"));
}

// ---- Main window ---------------------------------------------------------------------

MDIForm1::MDIForm1()
{
    g_instance = this;
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QStringLiteral("Tavrin"));
    setWindowIcon(QIcon(QStringLiteral(":/app/icon.png")));

    m_actions = BuildMenuBar(menuBar());
    for (QAction *a : std::as_const(m_actions)) {
        if (a->isSeparator() || a->menu())
            continue;
        const QString name = a->objectName();
        connect(a, &QAction::triggered, this, [this, name] { runMenuCommand(name); });
    }

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Picture1 = new BannerPicture(central);
    m_mdi = new QMdiArea(central);
    m_mdi->setObjectName(QStringLiteral("MDIClient"));
    // Closing a child window brings back the one the user was in before it.
    m_mdi->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    m_mdi->viewport()->installEventFilter(this);
    // A child window without an icon of its own shows the program's.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
        if (sub && sub->windowIcon().isNull())
            sub->setWindowIcon(windowIcon());
    });
    // Ctrl+F4 closes the active child window as its 退出 does. Qt's child
    // windows take it themselves only where the desktop's close keys hold
    // it (Windows' do; an X11 desktop's are Ctrl+W alone); elsewhere the
    // main window takes it (both at once would leave it to neither).
    const QKeySequence closeChildKey(Qt::CTRL | Qt::Key_F4);
    if (!QKeySequence::keyBindings(QKeySequence::Close).contains(closeChildKey)) {
        auto *closeChild = new QShortcut(closeChildKey, this);
        connect(closeChild, &QShortcut::activated, this, [this] {
            if (QMdiSubWindow *sub = m_mdi->activeSubWindow(); sub && sub->widget())
                platform::CloseScreen(sub->widget());
        });
    }
    layout->addWidget(Picture1);
    layout->addWidget(m_mdi, 1);
    setCentralWidget(central);
    resize(1024, 720);
    composeWebPagesInSoftware();
    platform::ScreenRegistry::instance().setMdiArea(m_mdi);

    load();
}

MDIForm1::~MDIForm1()
{
    if (g_instance == this)
        g_instance = nullptr;
}

MDIForm1 *MDIForm1::instance() { return g_instance; }

QAction *MDIForm1::menuItem(const QString &name) const { return FindMenuAction(m_actions, name); }

void MDIForm1::权限设置() { ::权限设置(m_actions); }

void MDIForm1::load()
{
    try {
        m_activatedOnce = false;
        // The workstation's clock is left alone: business dates come from the
        // server (GetServerDate) where the screens need them.
        if (!IsSuperUserSession())
            权限设置();
        SpecialAuditFlag = false;
        LoadSpecialAuditFlag();
        richtext::BuildGbkTable();
        platform::LoadHandCursor();
        if (frmLogin *login = frmLogin::current())
            login->unload();
    } catch (const std::exception &e) {
        const ErrorInfo info = DescribeError(e);
        ui::MsgBox(db::ErrorBoxText(info.description, QStringLiteral("Load ") + info.number + QLatin1Char(' ') + info.description));
    }
}

void MDIForm1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        focusActiveChild();
        formActivate();
    }
}

void MDIForm1::focusActiveChild()
{
    // The area has made its current child window active again by now; Qt
    // hands the window's focus out next, and when the window has no focused
    // control (it was hidden while a window of its own was in front) it
    // takes the first control of the whole window, the desk's, which brings
    // the desk forward.
    QMdiSubWindow *sub = m_mdi->activeSubWindow();
    QWidget *focus = focusWidget();
    if (!sub || (focus && focus->isVisible() && sub->isAncestorOf(focus)))
        return;
    QWidget *last = sub->focusWidget();
    if (last && last != sub && last->isVisible() && sub->isAncestorOf(last))
        last->setFocus(Qt::ActiveWindowFocusReason);
    else
        sub->setFocus(Qt::ActiveWindowFocusReason);
}

void MDIForm1::formActivate()
{
    if (m_activatedOnce)
        return;
    try {
        QAction *desk = menuItem(QStringLiteral("办公"));
        if (desk && MenuEnabled(desk))
            RunScreenCommand(*ScreenCommandFor(QStringLiteral("办公")));
        m_activatedOnce = true;
        // The window named on the command line opens over the desk, once the
        // activation that opened the desk is over.
        if (std::optional<StartChoice> choice = takeStartChoice())
            QTimer::singleShot(0, this, [choice = *choice] { OpenChosenWindow(choice.name, choice.context); });
    } catch (const std::exception &e) {
        const ErrorInfo info = DescribeError(e);
        ui::MsgBox(db::ErrorBoxText(info.description, QStringLiteral("Activate ") + info.number + QLatin1Char(' ') + info.description));
    }
}

bool MDIForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mdi->viewport() && event->type() == QEvent::Resize)
        updateBackground();
    return QMainWindow::eventFilter(watched, event);
}

void MDIForm1::updateBackground()
{
    const QPixmap bg = RenderBackground(platform::programFile(QStringLiteral("MDI.BMP")), m_mdi->viewport()->size());
    m_mdi->setBackground(bg.isNull() ? palette().brush(QPalette::Dark) : QBrush(bg));
}

void MDIForm1::closeEvent(QCloseEvent *event)
{
    // Every child window closes first, each running its closing work.
    m_mdi->closeAllSubWindows();
    if (!m_mdi->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    event->accept();
    EndProgram();
}

void MDIForm1::runMenuCommand(const QString &item)
{
    if (item == u"退出") {
        EndProgram();
        return;
    }
    if (item == u"注销") {
        logout();
        return;
    }
    if (item == u"联系我们") {
        ui::dialogs().shellOpen(ContactUrl());
        return;
    }
    const ScreenCommand *command = ScreenCommandFor(item);
    if (!command)
        return;
    // A screen whose load fails outside its own error handling is reported
    // here; the main window runs on.
    try {
        RunScreenCommand(*command);
    } catch (const std::exception &e) {
        ShowErrorBox(e);
    }
}

void MDIForm1::logout()
{
    // Every child window closes, the most recently active first.
    const QList<QMdiSubWindow *> windows = m_mdi->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if (QPointer<QMdiSubWindow> w = *it)
            w->close();
    if (!LaunchCommandLine.isEmpty())
        signalLauncher();
    else
        switchUser();
}

void MDIForm1::signalLauncher()
{
    const QString file = platform::programFile(QStringLiteral("Command.Dll"));
    QSaveFile out(file);
    bool written = out.open(QIODevice::WriteOnly);
    if (written) {
        out.write(platform::toAnsi(QStringLiteral("注销\r\n")));
        written = out.commit();
    }
    if (!written) {
        ui::MsgBox(QStringLiteral("无法写入注销信号文件：") + file, ui::vbInformation, QStringLiteral("提示"));
        return;
    }
    // The launcher's window comes to the front where the desktop lets a
    // program do so.
    const QString wmctrl = QStandardPaths::findExecutable(QStringLiteral("wmctrl"));
    if (!wmctrl.isEmpty())
        ui::dialogs().startProgram(wmctrl, {QStringLiteral("-a"), kLauncherTitle});
}

void MDIForm1::switchUser()
{
    frmLogin login(this);
    login.Label2->hide();
    login.List1->hide();
    login.setTag(QStringLiteral("切换"));
    login.txtPassword->clear();
    const int result = ui::ExecModal(&login);
    if (result != QDialog::Accepted || !login.loggedIn())
        return;
    if (IsSuperUserSession())
        EnableAllItems(m_actions);
    else
        权限设置();
    reloadSpecialAuditFlag();
}

void MDIForm1::reloadSpecialAuditFlag()
{
    // The right belongs to the new session's department and post; a failed
    // read leaves no right behind.
    SpecialAuditFlag = false;
    try {
        LoadSpecialAuditFlag();
    } catch (const std::exception &e) {
        SpecialAuditFlag = false;
        ShowErrorBox(e);
    }
}

MDIForm1 *ShowMainWindow()
{
    MDIForm1 *w = g_instance ? g_instance : new MDIForm1;
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

} // namespace app

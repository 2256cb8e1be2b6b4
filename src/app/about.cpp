/*
 * Builds the About box as a fixed-size widget, finds and starts the machine-information tool, and
 * registers the box as a screen. The constructor places every child by absolute position; the
 * first show then fits the MDI sub-window around the finished box and centres it. The button and
 * the closing keys meet in one click method, which hands the box to platform::CloseScreen.
 */
#include "about.h"

#include "mainwindow.h"
#include "program.h"

#include "common/layout.h"
#include "common/settings.h"
#include "platform/screens.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

namespace app {

QString SysInfoCommand()
{
    // Handed to GetSetting as the default, so that getting it back means "not set". Any other
    // value, even a blank one, is returned trimmed and ends the search before the installed tools
    // are tried.
    static const QString kMissing = QStringLiteral("\x01");
    const QString configured = common::GetSetting(QStringLiteral("Program"), QStringLiteral("SysInfo"), kMissing);
    if (configured != kMissing)
        return configured.trimmed();
    for (const char *tool : {"hardinfo2", "hardinfo", "kinfocenter"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(tool));
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

frmAbout::frmAbout(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于Morvessa系统2011版"));
    const int width = platform::TwipsToPixelsX(8640);
    // Fixed before the children are placed, because the line and the buttons below take their
    // positions from height().
    setFixedSize(width, platform::TwipsToPixelsY(7080) - 30);

    QFont yahei = font();
    yahei.setFamilies(YaHeiFamilies());
    yahei.setPointSize(9);

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    const QPixmap banner = StoredBannerPicture();
    Picture1->setPixmap(banner.copy(0, 0, width, banner.height()));
    Picture1->setGeometry(0, 0, width, banner.height());

    auto *icon = new QLabel(this);
    icon->setPixmap(QPixmap(QStringLiteral(":/app/icon.png")).scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon->setGeometry(40, banner.height() + 36, 48, 48);

    Label7 = new QLabel(this);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setFont(yahei);
    Label7->setText(QStringLiteral("Tavrin管理系统%1.%2.%3").arg(VersionMajor()).arg(VersionMinor()).arg(VersionRevision()));
    Label7->setGeometry(104, banner.height() + 36, width - 144, 24);

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(yahei);
    lblTitle->setText(QStringLiteral("Morvessa系统2011版的一部分"));
    lblTitle->setGeometry(104, banner.height() + 62, width - 144, 24);

    // From here down, positions count up from the bottom edge: the line at 90 pixels, 确定 from 76
    // to 48, 系统信息 from 42 to 14, which leaves 6 pixels between the buttons.
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(20, height() - 90, width - 40, 2);

    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(width - 130, height() - 76, 100, 28);
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("系统信息"), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setGeometry(width - 130, height() - 42, 100, 28);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { cmdSysInfo_Click(); });
    cmdOK->setFocus();
}

void frmAbout::cmdOK_Click()
{
    platform::CloseScreen(this);
}

void frmAbout::cmdSysInfo_Click() { StartSysInfo(); }

void frmAbout::StartSysInfo()
{
    // Splits at blanks outside quotes: "tool -a" gives the program "tool" and the argument "-a".
    // An empty command gives an empty list and falls through to the message, as a failed start
    // does.
    QStringList command = QProcess::splitCommand(SysInfoCommand());
    if (!command.isEmpty()) {
        const QString program = command.takeFirst();
        if (ui::dialogs().startProgram(program, command))
            return;
    }
    ui::MsgBox(QStringLiteral("此时系统信息不可用"), ui::vbOKOnly);
}

// A plain QWidget has none of QDialog's Enter and Escape handling, so keys the focused button
// leaves unhandled are dealt with here.
void frmAbout::keyPressEvent(QKeyEvent *event)
{
    // 确定 is both the default and the cancel button.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        cmdOK_Click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void frmAbout::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    // Set before the frame changes, so that a show event they raise returns early; later shows
    // leave the box where it stands.
    m_placed = true;
    // A fixed dialog frame, centred in the main window's client area.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        // Follows the new flags, since they decide the frame that the size must include.
        sub->adjustSize();
        sub->setFixedSize(sub->size());
    }
    CenterFormInMdi(this);
}

void RegisterShellScreens()
{
    platform::ScreenInfo about;
    about.create = [] { return new frmAbout; };
    platform::ScreenRegistry::instance().add(QStringLiteral("frmAbout"), about);
}

} // namespace app

#include "program.h"

#include "common/db.h"
#include "icon_pixels.h"
#include "richtext/gbk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <cstdio>

#ifndef TAVRIN_VERSION_MAJOR
#define TAVRIN_VERSION_MAJOR 1
#define TAVRIN_VERSION_MINOR 0
#define TAVRIN_VERSION_REVISION 0
#endif

namespace app {

namespace {
QString g_commandLine;
std::function<void()> g_end;
} // namespace

int VersionMajor() { return TAVRIN_VERSION_MAJOR; }
int VersionMinor() { return TAVRIN_VERSION_MINOR; }
int VersionRevision() { return TAVRIN_VERSION_REVISION; }

QString ExecutableName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString ProgramCommandLine() { return g_commandLine; }
void setProgramCommandLine(const QString &commandLine) { g_commandLine = commandLine; }

QString JoinArguments(const QStringList &arguments) { return arguments.join(QLatin1Char(' ')); }

void TurnOffWebSandboxForRoot(unsigned effectiveUser)
{
    if (effectiveUser == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

QIcon ProgramIcon()
{
    const QImage pixels(reinterpret_cast<const uchar *>(kIconPixels), kIconWidth, kIconHeight, kIconWidth * 4,
                        QImage::Format_ARGB32_Premultiplied);
    return QIcon(QPixmap::fromImage(pixels));
}

QString UsageText()
{
    return QStringLiteral(
        "Usage:\n"
        "  tavrin                          the login window\n"
        "  tavrin 1012,李晓梅,1002,…       a launcher's session: ten values joined by \",\"\n"
        "  tavrin --create-schema          every table, in the empty database of the settings\n"
        "  tavrin --create-demo FILE.db    a new SQLite demo database\n"
        "  tavrin --create-server-demo     every table and the demo data, in the empty database\n"
        "                                  of the settings (a PostgreSQL server)\n"
        "  tavrin --choose NAME [--context KEY=VALUE]… [SESSION]\n"
        "                                  after the login, opens the menu item, screen or\n"
        "                                  window NAME in the main window, with the context\n"
        "                                  values given\n"
        "  tavrin --screenshot FILE.png [--choose NAME [--context KEY=VALUE]…] [SESSION]\n"
        "                                  saves the window in front once start-up settled\n"
        "                                  (NAME opened before)\n"
        "  tavrin --benchmark-startup [SESSION]   prints the start-up time once the login window\n"
        "                                  shows, and ends\n"
        "  tavrin --help                   this list\n"
        "  tavrin [OPTIONS] -- SESSION     \"--\" ends the program's own options\n"
        "Settings: ~/.config/Morvessa2011.ini ([DBConfig], [CompanyName], [Program], [BankFiles]).\n");
}

void SayError(const QString &text)
{
    std::fprintf(stderr, "tavrin: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

bool TakesValue(const QString &option)
{
    for (const char *o : {"--create-demo", "--screenshot", "--choose", "--context"})
        if (option == QLatin1String(o))
            return true;
    return false;
}

QString UnknownOptionText(const QString &option)
{
    return QStringLiteral("没有选项“%1”（tavrin --help 列出全部选项）。").arg(option);
}

QString MissingValueText(const QString &option)
{
    if (option == QLatin1String("--context"))
        return QStringLiteral("选项 --context 后面应是“名称=值”（tavrin --help 列出全部选项）。");
    return QStringLiteral("选项 %1 后面缺少它的值（tavrin --help 列出全部选项）。").arg(option);
}

QString FileArgumentRefusal(int argc, const char *const *argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--") == 0)
            break;
        const bool demo = qstrcmp(argv[i], "--create-demo") == 0;
        const bool shot = qstrcmp(argv[i], "--screenshot") == 0;
        if (!demo && !shot) {
            if (TakesValue(QString::fromUtf8(argv[i])))
                ++i;
            continue;
        }
        const QByteArray raw(argv[++i]);
        const QString name = QString::fromUtf8(raw);
        const QString nothingDone = demo ? QStringLiteral("没有建立演示数据库。") : QStringLiteral("没有保存截图。");
        if (name.toUtf8() != raw)
            return QStringLiteral("文件名“%1”不是有效的 UTF-8 文字，这个名字无法使用，%2").arg(name, nothingDone);
        if (name.isEmpty())
            continue;
        const QString folder = QFileInfo(name).absolutePath();
        if (!QFileInfo(folder).isDir())
            return QStringLiteral("文件夹“%1”不存在，%2").arg(QDir::toNativeSeparators(folder), nothingDone);
    }
    return QString();
}

QString ScreenshotNotWrittenText(const QString &file)
{
    return QStringLiteral("截图没有保存到“%1”。").arg(QDir::toNativeSeparators(file));
}

void EndProgram()
{
    if (g_end) {
        g_end();
        return;
    }
    // Leaves every running event loop, the modal ones included; main()
    // then returns.
    QCoreApplication::exit(0);
}

void setEndProgram(std::function<void()> end) { g_end = std::move(end); }

ProgramError::ProgramError(int number, const QString &description)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
{
}

ProgramError ProgramError::overflow() { return ProgramError(6, QStringLiteral("溢出")); }
ProgramError ProgramError::invalidNull() { return ProgramError(94, QStringLiteral("无效使用 Null")); }

ErrorInfo DescribeError(const std::exception &e)
{
    if (auto *p = dynamic_cast<const ProgramError *>(&e))
        return {QString::number(p->number()), p->description()};
    if (auto *d = dynamic_cast<const db::Error *>(&e))
        return {d->number(), d->description()};
    if (auto *g = dynamic_cast<const richtext::GbkDecodeError *>(&e))
        return {QString::number(g->number()), g->description()};
    return {QStringLiteral("0"), QString::fromUtf8(e.what())};
}

QString ErrorNumberAndDescription(const ErrorInfo &info)
{
    return db::ErrorBoxText(info.description, QStringLiteral("错误号：") + info.number + QLatin1Char('\n')
                                                  + QStringLiteral("错误描述：") + info.description);
}

void ShowErrorBox(const std::exception &e)
{
    ui::MsgBox(ErrorNumberAndDescription(DescribeError(e)), ui::vbInformation, QStringLiteral("提示"));
}

ConsoleDialogs::ConsoleDialogs() { ui::setDialogs(this); }
ConsoleDialogs::~ConsoleDialogs() { ui::setDialogs(nullptr); }

int ConsoleDialogs::message(const ui::Message &m)
{
    messages << m.text;
    SayError(m.text);
    return m.buttons() == ui::vbOKOnly ? ui::vbOK : ui::vbCancel;
}

QStringList YaHeiFamilies()
{
    return {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC")};
}

} // namespace app

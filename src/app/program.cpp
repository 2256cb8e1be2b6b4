/*
 * Supplies the shell's shared services: version, icon, checks of the command line, the end of the
 * program and the texts of error boxes. The command-line functions return refusal texts, empty
 * when there is nothing to refuse, and leave showing them to the caller. Ending goes through
 * EndProgram, which records the status and then calls an installed function or leaves the event
 * loops. Exceptions are turned into a number and a description by DescribeError, which
 * ShowErrorBox puts into a message box.
 */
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
// Only the major number is tested, so a build that defines it has to define the minor and revision
// numbers too; with none defined the version is 1.0.0.
#define TAVRIN_VERSION_MAJOR 1
#define TAVRIN_VERSION_MINOR 0
#define TAVRIN_VERSION_REVISION 0
#endif

namespace app {

namespace {
QString g_commandLine;
std::function<void()> g_end;
int g_endStatus = 0;
} // namespace

int VersionMajor() { return TAVRIN_VERSION_MAJOR; }
int VersionMinor() { return TAVRIN_VERSION_MINOR; }
int VersionRevision() { return TAVRIN_VERSION_REVISION; }

QString ExecutableName()
{
    // Cuts only the last suffix: "tavrin.test.exe" gives "tavrin.test".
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
    // The image only refers to the compiled-in array, without copying it; each line is kIconWidth
    // * 4 bytes because the format takes four bytes a pixel. The array must match that size and
    // format.
    const QImage pixels(reinterpret_cast<const uchar *>(kIconPixels), kIconWidth, kIconHeight, kIconWidth * 4,
                        QImage::Format_ARGB32_Premultiplied);
    return QIcon(QPixmap::fromImage(pixels));
}

QString UsageText()
{
    return QStringLiteral(
        "用法：\n"
        "  tavrin                          登录窗口\n"
        "  tavrin 1012,李晓梅,1002,…       启动器交来的会话：以“,”相连的十个值\n"
        "  tavrin --create-schema          在设置文件所指的空数据库中建立全部数据表\n"
        "  tavrin --create-demo FILE.db    建立一个新的 SQLite 演示数据库\n"
        "  tavrin --create-server-demo     在设置文件所指的空数据库（PostgreSQL 服务器）中\n"
        "                                  建立全部数据表并写入演示数据\n"
        "  tavrin --choose NAME [--context KEY=VALUE]… [SESSION]\n"
        "                                  登录后在主窗口中打开名为 NAME 的菜单项、屏幕或\n"
        "                                  窗口，带上所给的上下文值\n"
        "  tavrin --screenshot FILE.png [--choose NAME [--context KEY=VALUE]…] [SESSION]\n"
        "                                  启动完毕后保存最前面的窗口的截图（先打开 NAME）\n"
        "  tavrin --benchmark-startup [SESSION]\n"
        "                                  登录窗口出现时打印启动用时，然后结束\n"
        "  tavrin --help                   列出这些选项\n"
        "  tavrin [OPTIONS] -- SESSION     “--”结束程序自己的选项\n"
        "--create-schema、--create-demo 和 --create-server-demo 只能单独使用。\n"
        "设置文件：~/.config/Morvessa2011.ini（[DBConfig]、[CompanyName]、[Program]、[BankFiles]）。\n");
}

void SayError(const QString &text)
{
    std::fprintf(stderr, "tavrin: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

bool TakesValue(const QString &option)
{
    // FindSetUpCommand and FileArgumentRefusal both skip the word after these options. A new
    // option with a value has to be added here, or its value would be read as an option.
    for (const char *o : {"--create-demo", "--screenshot", "--choose", "--context"})
        if (option == QLatin1String(o))
            return true;
    return false;
}

QString UnknownOptionText(const QString &option)
{
    return QStringLiteral("没有选项“%1”（tavrin --help 列出全部选项）。").arg(option);
}

namespace {

bool isSetUpOption(const QString &word)
{
    for (const char *o : {"--create-demo", "--create-schema", "--create-server-demo"})
        if (word == QLatin1String(o))
            return true;
    return false;
}

} // namespace

// Finds the first set-up option before "--", then looks for a word that does not belong to it. An
// empty `option` in the result means an ordinary start; a filled `refusal` means the command must
// not be carried out.
SetUpCommand FindSetUpCommand(const QStringList &words)
{
    SetUpCommand c;
    qsizetype at = -1;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words[i] == QLatin1String("--"))
            break;
        if (isSetUpOption(words[i])) {
            at = i;
            break;
        }
        // Steps over the value, so in "--choose --create-schema" the second word is a name to open
        // and not a set-up option.
        if (TakesValue(words[i]))
            ++i;
    }
    if (at < 0)
        return c;
    c.option = words[at];
    qsizetype next = at + 1;
    if (c.option == QLatin1String("--create-demo")) {
        if (next >= words.size()) {
            c.refusal = MissingValueText(c.option);
            return c;
        }
        c.file = words[next++];
    }
    // The first word that is not the set-up option's own.
    const qsizetype surplus = at > 0 ? 0 : next;
    // If the option is not the first word, the very first word is the surplus one: "--choose A
    // --create-schema" names "--choose". Otherwise it is the word at `next`: "--create-demo a.db
    // x" names "x", while "--create-demo a.db" leaves `next` at 2, the size of the list, and
    // passes.
    if (surplus < words.size())
        c.refusal = SurplusArgumentText(c.option, words[surplus]);
    return c;
}

QString SurplusArgumentText(const QString &option, const QString &word)
{
    const QString rule = option == QLatin1String("--create-demo")
                             ? QStringLiteral("--create-demo 后面只跟一个文件名，不能再有其他参数")
                             : QStringLiteral("%1 只能单独使用，不能再有其他参数").arg(option);
    return QStringLiteral("多余的参数“%1”：%2（tavrin --help 列出全部选项）。").arg(word, rule);
}

QString MissingValueText(const QString &option)
{
    if (option == QLatin1String("--context"))
        return QStringLiteral("选项 --context 后面应是“名称=值”（tavrin --help 列出全部选项）。");
    return QStringLiteral("选项 %1 后面缺少它的值（tavrin --help 列出全部选项）。").arg(option);
}

QString FileArgumentRefusal(int argc, const char *const *argv)
{
    // Stops one short of the end because an option standing last has no value to check; a missing
    // value is not reported here.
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
        // Decoding replaces invalid bytes with a substitute character, so encoding the name again
        // gives the same bytes only if they were valid UTF-8. This is why the raw arguments are
        // needed here and not a QStringList.
        if (name.toUtf8() != raw)
            return QStringLiteral("文件名“%1”不是有效的 UTF-8 文字，这个名字无法使用，%2").arg(name, nothingDone);
        if (name.isEmpty())
            continue;
        // A bare name such as "shot.png" is resolved against the current folder, so that folder is
        // the one tested.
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

void EndProgram(int status)
{
    // Stored before the installed function runs, so that function can already read it through
    // EndProgramStatus.
    g_endStatus = status;
    if (g_end) {
        g_end();
        return;
    }
    // Leaves every running event loop, the modal ones included; main()
    // then returns the status.
    QCoreApplication::exit(status);
}

void setEndProgram(std::function<void()> end) { g_end = std::move(end); }

int EndProgramStatus() { return g_endStatus; }

// The text is kept twice: as UTF-8 for what(), which matches the decoding in DescribeError's last
// case, and as a QString for description().
ProgramError::ProgramError(int number, const QString &description)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
{
}

ProgramError ProgramError::overflow() { return ProgramError(6, QStringLiteral("溢出")); }
ProgramError ProgramError::invalidNull() { return ProgramError(94, QStringLiteral("无效使用 Null")); }

ErrorInfo DescribeError(const std::exception &e)
{
    // The tests go by the exception's real type, so callers must catch by reference; a copy made
    // as std::exception would fall through to number "0" with the text of what().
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
    // A box with any other button set gets vbCancel, even one that offers no Cancel button, so a
    // caller that tests for its yes answer takes it as a no.
    return m.buttons() == ui::vbOKOnly ? ui::vbOK : ui::vbCancel;
}

QStringList YaHeiFamilies()
{
    return {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC")};
}

} // namespace app

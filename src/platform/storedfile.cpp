#include "storedfile.h"

#include "ui.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace platform {

namespace {
const QSet<QString> &runnableExtensions()
{
    static const QSet<QString> exts = {
        // Windows programs and installers, scripts and shortcuts
        QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("msi"), QStringLiteral("msp"), QStringLiteral("scr"), QStringLiteral("pif"),
        QStringLiteral("cpl"), QStringLiteral("msc"), QStringLiteral("hta"), QStringLiteral("lnk"),
        QStringLiteral("url"), QStringLiteral("reg"), QStringLiteral("vb"), QStringLiteral("vbs"),
        QStringLiteral("vbe"), QStringLiteral("js"), QStringLiteral("jse"), QStringLiteral("wsf"),
        QStringLiteral("wsh"), QStringLiteral("ps1"), QStringLiteral("psm1"), QStringLiteral("jar"),
        QStringLiteral("dll"), QStringLiteral("sys"), QStringLiteral("inf"),
        // Unix programs, scripts, launchers and packages
        QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("csh"), QStringLiteral("ksh"),
        QStringLiteral("zsh"), QStringLiteral("fish"), QStringLiteral("py"), QStringLiteral("pyw"),
        QStringLiteral("pl"), QStringLiteral("rb"), QStringLiteral("php"), QStringLiteral("desktop"),
        QStringLiteral("appimage"), QStringLiteral("run"), QStringLiteral("bin"), QStringLiteral("elf"),
        QStringLiteral("so"), QStringLiteral("deb"), QStringLiteral("rpm"), QStringLiteral("command"),
        QStringLiteral("action"), QStringLiteral("workflow"), QStringLiteral("app"),
    };
    return exts;
}
} // namespace

bool IsRunnableFile(const QString &path)
{
    const QFileInfo info(path);
    if (runnableExtensions().contains(info.suffix().toLower()))
        return true;
    if (info.exists() && (info.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther)))
        return true;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray head = f.read(4);
        if (head.startsWith("\x7f" "ELF") || head.startsWith("MZ") || head.startsWith("#!"))
            return true;
    }
    return false;
}

QString RunnableFileRefusal(const QString &fileName)
{
    return QStringLiteral("“") + fileName + QStringLiteral("”可能是可执行程序或脚本，为安全起见不能直接打开。");
}

bool OpenStoredFile(const QString &path, const QString &title)
{
    if (IsRunnableFile(path)) {
        ui::MsgBox(RunnableFileRefusal(QFileInfo(path).fileName()), ui::vbOKOnly | ui::vbExclamation, title);
        return false;
    }
    return ui::dialogs().shellOpen(path);
}

} // namespace platform

/*
 * Decides whether a file may go to the desktop's opener, settles where new documents are placed,
 * and words the messages for when nothing opens. Stored files pass the runnable test before
 * shellOpen, while files the program has just written go to it directly. Either way a failed open
 * ends in a message box. Relative and proposed names resolve against one documents folder.
 */
#include "storedfile.h"

#include "pdftext.h"
#include "ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QStandardPaths>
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

// The tests go from the name to the permissions to the first bytes, and one hit is enough. A file
// that cannot be opened for reading is judged by the first two alone.
bool IsRunnableFile(const QString &path)
{
    const QFileInfo info(path);
    // Only the last extension counts, so "report.pdf.EXE" gives "exe" and is refused.
    if (runnableExtensions().contains(info.suffix().toLower()))
        return true;
    if (info.exists() && (info.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther)))
        return true;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray head = f.read(4);
        // The literal is split because "\x7fELF" would take the E as a further hex digit of the
        // escape.
        if (head.startsWith("\x7f" "ELF") || head.startsWith("MZ") || head.startsWith("#!"))
            return true;
    }
    return false;
}

QString RunnableFileRefusal(const QString &fileName)
{
    return QStringLiteral("“") + fileName + QStringLiteral("”可能是可执行程序或脚本，为安全起见不能直接打开。");
}

bool OpenStoredFile(const QString &path, const QString &title, const QString &notOpened)
{
    // Has to come before the open: QtDialogs::shellOpen passes whatever path it gets to the
    // desktop.
    if (IsRunnableFile(path)) {
        ui::MsgBox(RunnableFileRefusal(QFileInfo(path).fileName()), ui::vbOKOnly | ui::vbExclamation, title);
        return false;
    }
    if (ui::dialogs().shellOpen(path))
        return true;
    ui::MsgBox(notOpened.isEmpty() ? StoredFileText(path) : notOpened, ui::vbOKOnly | ui::vbInformation, title);
    return false;
}

QString StoredFileText(const QString &path)
{
    return QStringLiteral("没有可以打开此文件的程序。文件在：\n") + QDir::toNativeSeparators(path);
}

QString DocumentsFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QDir().mkpath(folder);
    return folder;
}

// A result is absolute, so a second pass, as when AskPdfFile's name reaches runFileDialog, leaves
// it unchanged. An empty name gives the folder itself, and "a/b.pdf" lands in its subfolder a.
QString InDocumentsFolder(const QString &nameOrPath)
{
    if (nameOrPath.isEmpty() || QFileInfo(nameOrPath).isAbsolute())
        return nameOrPath.isEmpty() ? DocumentsFolder() : nameOrPath;
    return QDir(DocumentsFolder()).filePath(nameOrPath);
}

// Counts up from 2 until a name is free: with "a.b.pdf" taken the next is "a.b (2).pdf", as only
// the last suffix is split off. Nothing is created, so a second call before the file is written
// gives the same path.
QString NewDocumentPath(const QString &fileName)
{
    const QDir folder(DocumentsFolder());
    const QFileInfo name(fileName);
    const QString base = name.completeBaseName();
    const QString suffix = name.suffix().isEmpty() ? QString() : QLatin1Char('.') + name.suffix();
    QString path = folder.filePath(fileName);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
    return path;
}

QString WrittenFileText(const QString &path)
{
    return QStringLiteral("文件已保存到：\n") + QDir::toNativeSeparators(path);
}

void OpenWrittenFile(const QString &path)
{
    if (!ui::dialogs().shellOpen(path))
        ui::MsgBox(WrittenFileText(path), ui::vbOKOnly | ui::vbInformation, QStringLiteral("系统提示"));
}

// Call it once painting on the printer has ended, since it works on the finished file.
void OpenPrintedFile(const QPrinter &printer)
{
    // A job that drew nothing wrote no file: nothing is said saved.
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty()
        || !QFileInfo::exists(printer.outputFileName()))
        return;
    // The print is whole here: its text is made to read as the characters drawn.
    MendPdfText(printer.outputFileName());
    // Comes after the mending, so that the opener gets the mended text.
    OpenWrittenFile(printer.outputFileName());
}

} // namespace platform

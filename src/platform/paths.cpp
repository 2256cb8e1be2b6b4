/*
 * Derives the paths of the program's working files and vets names before they become part of a
 * path. The folder functions and programFile() start from programFolder(), which is resolved anew
 * on each call, so no path is cached. Names go through safeChildPath(), whose empty result passes
 * unchanged through ensureFolder() to the caller.
 */
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

QString ensureFolder(const QString &path)
{
    if (path.isEmpty()) return QString();
    QDir().mkpath(path);
    // mkpath()'s own result is not used: this check also catches a plain file standing under that
    // name.
    return QFileInfo(path).isDir() ? path : QString();
}

} // namespace

QString programFolder()
{
    QString path = qEnvironmentVariable("TAVRIN_DATA_DIR");
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/Morvessa2011");
    path = QDir::cleanPath(QDir(path).absolutePath());
    QDir().mkpath(path);
    return path;
}

QString windowsFolder()
{
    return ensureFolder(safeChildPath(programFolder(), QStringLiteral("Windows")));
}

QString workFolder(const QString &name)
{
    return ensureFolder(safeChildPath(programFolder(), name));
}

QString programFile(const QString &name)
{
    return safeChildPath(programFolder(), name);
}

QString safeChildPath(const QString &folder, const QString &fileNameFromDatabase)
{
    const QString &name = fileNameFromDatabase;
    if (folder.isEmpty() || name.isEmpty() || name == u"." || name == u"..") return QString();
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F) return QString();
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = QDir::cleanPath(base + u'/' + name);
    // The parent of the cleaned path must be the folder itself, neither above it nor deeper.
    if (QFileInfo(path).absolutePath() != base) return QString();
    const QFileInfo info(path);
    if (info.isSymLink()) {
        // A link may stay only when it points into the folder.
        const QString target = QFileInfo(info.symLinkTarget()).canonicalFilePath();
        // The folder may itself be reached through a link, so both sides are compared in canonical
        // form. A dangling link has an empty canonical target and is refused.
        const QString canonicalBase = QFileInfo(base).canonicalFilePath();
        if (target.isEmpty() || canonicalBase.isEmpty()
            || !target.startsWith(canonicalBase + u'/'))
            return QString();
    }
    return path;
}

QString plainFileName(QString title)
{
    // Replaced one for one: "a/b:c" becomes "a_b_c". A title of blanks alone comes out empty,
    // which safeChildPath() refuses.
    static const QString bad = QStringLiteral("/\\:*?\"<>|");
    for (QChar &c : title)
        if (bad.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'_';
    return title.trimmed();
}

} // namespace platform

/*
 * Moves attachment contents between the database and files in a work folder. Opening reads the
 * record and its bytes, writes them under a plain file name and hands the file to the desktop;
 * storing walks the grid's marked rows and puts the edited files back. The two directions share no
 * state but the file name: both build it with AttachmentFileName from the record's title and
 * extension, and the second must be given the same folder as the first.
 */
#include "routing_attachments.h"

#include "routing_engine.h"
#include "routing_revision.h"

#include "common/blob.h"
#include "platform/flexgrid.h"
#include "platform/paths.h"
#include "platform/storedfile.h"
#include "platform/ui.h"

#include <QDir>
#include <QFileInfo>

namespace documents::routing {

namespace {

const QString kNotOpened = QStringLiteral("没有能够打开所选附件文件，可能您的电脑上没有安装相应的软件");

} // namespace

// Title and extension are cleaned separately and then joined. A leading dot is exchanged for "_":
// an empty title with the extension "doc" gives ".doc" and then "_doc". Only a completely empty
// result falls back to "附件".
QString AttachmentFileName(const QString &title, const QString &extension)
{
    QString name = platform::plainFileName(title);
    const QString ext = platform::plainFileName(extension);
    if (!ext.isEmpty())
        name += QLatin1Char('.') + ext;
    while (name.startsWith(QLatin1Char('.')))
        name.replace(0, 1, QLatin1Char('_'));
    return name.isEmpty() ? QStringLiteral("附件") : name;
}

QString OpenAttachment(const db::Db &db, qint64 id, bool revisionCopy, const QString &workFolder, const QDateTime &now)
{
    const auto row = db.queryOne(QStringLiteral("SELECT 附件标题, 扩展名 FROM XZ文件附件 WHERE UniqueID = ?"), {id});
    if (!row)
        return {};
    const common::BlobField field{QStringLiteral("XZ文件附件"), QStringLiteral("UniqueID"), id, QStringLiteral("附件内容"), db};
    QByteArray bytes;
    // Read before the folder or file is made, so empty content leaves nothing on disk.
    if (!ReadFieldToBytes(field, bytes)) {
        ui::MsgBox(QStringLiteral("附件内容为空"), ui::vbOKOnly);
        return {};
    }
    const QString extension = row->str(QStringLiteral("扩展名")).trimmed();
    const QString name = revisionCopy ? AttachmentFileName(row->str(QStringLiteral("附件标题")), extension)
                                      : AttachmentFileName(now.toString(QStringLiteral("yyyyMMddHHmmss")), extension);
    QDir().mkpath(workFolder);
    const QString path = common::SafeWorkPath(workFolder, name);
    WriteBytesToFile(bytes, path);
    if (platform::IsRunnableFile(path)) {
        platform::OpenStoredFile(path);
        QFile::remove(path);
        return {};
    }
    // The substring test takes "doc", "DOC" and "docx" alike. Tracking is switched on before the
    // file is handed over, so that the program opens the changed file.
    if (revisionCopy && extension.toLower().contains(QLatin1String("doc")))
        EnableRevisionTracking(path);
    platform::OpenStoredFile(path, QString(), kNotOpened + QStringLiteral("\r\n\r\n附件已保存为：") + path);
    return path;
}

int StoreRevisionCopies(const db::Db &db, platform::FlexGrid *grid, const QString &workFolder)
{
    if (!grid)
        return 0;
    int stored = 0;
    for (int r = 0; r < grid->Rows(); ++r) {
        if (grid->RowData(r).toInt() != 1)
            continue;
        // Cleared before the checks below, so a row that is skipped there is not tried again on
        // the next call.
        grid->setRowData(r, 0);
        const qint64 copy = grid->TextMatrix(r, 4).toLongLong();
        // The file the copy was opened as (its own title and extension).
        const auto row = db.queryOne(QStringLiteral("SELECT 附件标题, 扩展名 FROM XZ文件附件 WHERE UniqueID = ?"), {copy});
        if (!row)
            continue;
        // Must build the name exactly as OpenAttachment does for a revision copy, trimmed
        // extension included, or the edited file is not found.
        const QString path = platform::safeChildPath(
            workFolder, AttachmentFileName(row->str(QStringLiteral("附件标题")), row->str(QStringLiteral("扩展名")).trimmed()));
        if (path.isEmpty() || !QFileInfo(path).isFile())
            continue;
        // The stored copy is replaced whole: a file that cannot be read keeps it.
        if (AppendFileToField({QStringLiteral("XZ文件附件"), QStringLiteral("UniqueID"), copy, QStringLiteral("附件内容"), db}, path))
            ++stored;
    }
    return stored;
}

} // namespace documents::routing

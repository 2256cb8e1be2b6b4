#include "drafting_attachments.h"

#include "drafting_body.h"

#include "common/blob.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

namespace documents::drafting {

QString DraftWorkFolder()
{
    const QString temp = platform::workFolder(QStringLiteral("Temp"));
    QDir(temp).mkpath(QStringLiteral("草稿箱"));
    return QDir(temp).filePath(QStringLiteral("草稿箱"));
}

namespace {

// A work path for `name` in the folder that no earlier row of this listing took.
QString distinctPath(const QString &folder, const QString &name, QSet<QString> &taken)
{
    const QString safe = SafeFileName(name);
    QString candidate = QDir(folder).filePath(safe);
    const auto [title, ext] = AttachmentTitleAndExtension(safe);
    for (int n = 2; taken.contains(candidate.toLower()); ++n)
        candidate = QDir(folder).filePath(title + QStringLiteral("(%1)").arg(n) + (ext.isEmpty() ? QString() : QLatin1Char('.') + ext));
    taken.insert(candidate.toLower());
    return candidate;
}

QString displayName(const db::Row &r)
{
    const QString ext = r.str(QStringLiteral("扩展名"));
    return r.str(QStringLiteral("附件标题")) + (ext.isEmpty() ? QString() : QLatin1Char('.') + ext);
}

} // namespace

QList<AttachmentRow> ListAttachments(const db::Db &db, qint64 documentId, bool listOnly, const QString &workFolder)
{
    QList<AttachmentRow> rows;
    QSet<QString> taken;
    const db::Rows stored = db.query(QStringLiteral("SELECT UniqueID, 附件标题, 扩展名, 模板附件 FROM XZ文件附件 WHERE 行政文件ID = ? ORDER BY UniqueID"),
                                     {documentId});
    for (const db::Row &r : stored) {
        AttachmentRow a;
        const qint64 id = r.toLong(QStringLiteral("UniqueID"));
        if (listOnly) {
            a.file = displayName(r);
            a.recordId = id;
            a.rowData = id;
            if (r.flag(QStringLiteral("模板附件"))) {
                a.link = QStringLiteral("编辑");
                a.templateMark = QDir(workFolder).filePath(SafeFileName(a.file));
            } else {
                a.link = QStringLiteral("浏览");
            }
        } else {
            a.file = distinctPath(workFolder, displayName(r), taken);
            DownloadAttachment(db, id, a.file, false);
            a.link = QStringLiteral("浏览");
        }
        rows << a;
    }
    return rows;
}

QList<AttachmentRow> LoadAttachmentTemplates(const db::Db &db, const QString &kindCode, const QString &workFolder)
{
    QList<AttachmentRow> rows;
    const db::Rows stored = db.query(QStringLiteral("SELECT ID, 模板标题, 模板文件类型 FROM XZ文件附件模板 WHERE 文件编号 = ? ORDER BY ID"), {kindCode});
    for (const db::Row &r : stored) {
        const QString name = r.str(QStringLiteral("模板标题")) + QLatin1Char('.') + r.str(QStringLiteral("模板文件类型"));
        AttachmentRow a;
        a.file = QStringLiteral("请编辑") + name + QStringLiteral("文件");
        a.link = QStringLiteral("编辑");
        a.templateMark = QDir(workFolder).filePath(SafeFileName(name)) + QLatin1Char('|') + QString::number(r.toLong(QStringLiteral("ID")));
        rows << a;
    }
    return rows;
}

bool DownloadAttachment(const db::Db &db, qint64 id, const QString &path, bool fromTemplate)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const common::BlobField field = fromTemplate
        ? common::BlobField{QStringLiteral("XZ文件附件模板"), QStringLiteral("ID"), id, QStringLiteral("模板内容"), db}
        : common::BlobField{QStringLiteral("XZ文件附件"), QStringLiteral("UniqueID"), id, QStringLiteral("附件内容"), db};
    QByteArray bytes;
    if (!ReadFieldToBytes(field, bytes))
        return false;
    return WriteBytesToFile(bytes, path);
}

bool DeleteStoredAttachment(const db::Db &db, qint64 documentId, qint64 attachmentId)
{
    return db.exec(QStringLiteral("DELETE FROM XZ文件附件 WHERE UniqueID = ? AND 行政文件ID = ?"
                                  " AND 行政文件ID IN (SELECT UniqueID FROM XZ文件记录 WHERE 发送日期 IS NULL)"),
                   {attachmentId, documentId}) > 0;
}

} // namespace documents::drafting

#include "attachments.h"

#include "common/blob.h"
#include "platform/paths.h"
#include "platform/storedfile.h"
#include "platform/ui.h"

#include <QFile>
#include <QFileInfo>

namespace signreports {

QString AttachmentFileName(const QString &text)
{
    const int i = qMax(text.lastIndexOf(QLatin1Char('\\')), text.lastIndexOf(QLatin1Char('/')));
    return i < 0 ? text : text.mid(i + 1);
}

QList<AttachmentItem> LoadAttachments(const db::Db &db, const QString &number)
{
    QList<AttachmentItem> out;
    db.forEach(QStringLiteral("SELECT ID, 文件名 FROM 签报附件情况表 WHERE 签报文号 = ? ORDER BY ID"), {number},
               [&](const db::Row &r) { out.append({r.str(QStringLiteral("文件名")), r.toLong(QStringLiteral("ID"))}); });
    return out;
}

QString DuplicateAttachmentMessage(const QList<AttachmentItem> &items, const QString &path)
{
    for (const AttachmentItem &i : items)
        if (i.text == path)
            return path + QString::fromUtf8("已经添加。");
    return QString();
}

void CheckAttachmentFiles(const QList<AttachmentItem> &items)
{
    for (const AttachmentItem &i : items) {
        if (i.stored())
            continue;
        QFile f(i.text);
        if (!QFileInfo(i.text).isFile() || !f.open(QIODevice::ReadOnly))
            throw common::FileError((i.text + QString::fromUtf8(" 无法读取：") + f.errorString()).toStdString());
    }
}

void ReplaceAttachments(const db::Db &db, const QString &number, QList<AttachmentItem> &items)
{
    QList<qint64> oldRows;
    db.forEach(QStringLiteral("SELECT ID FROM 签报附件情况表 WHERE 签报文号 = ?"), {number},
               [&](const db::Row &r) { oldRows << r.toLong(QStringLiteral("ID")); });
    QList<AttachmentItem> stored;
    for (const AttachmentItem &item : std::as_const(items)) {
        const QString name = AttachmentFileName(item.text);
        qint64 id = 0;
        if (item.stored() && oldRows.contains(item.rowId)) {
            // The bytes move inside the database, never through the window.
            id = db.insert(QStringLiteral("INSERT INTO 签报附件情况表 (签报文号, 文件名, 内容)"
                                          " SELECT ?, ?, 内容 FROM 签报附件情况表 WHERE ID = ?"),
                           {number, name, item.rowId});
        } else {
            id = db.insert(QStringLiteral("INSERT INTO 签报附件情况表 (签报文号, 文件名) VALUES (?, ?)"), {number, name});
            if (!item.stored())
                common::StoreFileInField({QStringLiteral("签报附件情况表"), QStringLiteral("ID"), id,
                                          QStringLiteral("内容"), db},
                                         item.text);
        }
        stored.append({name, id});
    }
    for (qint64 old : std::as_const(oldRows))
        db.exec(QStringLiteral("DELETE FROM 签报附件情况表 WHERE ID = ?"), {old});
    items = stored;
}

bool OpenAttachment(const db::Db &db, const QString &number, const AttachmentItem &item)
{
    try {
        if (!item.stored())
            return platform::OpenStoredFile(item.text);
        auto row = db.queryOne(QStringLiteral("SELECT ID, 文件名 FROM 签报附件情况表 WHERE ID = ? AND 签报文号 = ?"),
                               {item.rowId, number});
        if (!row) {
            ui::MsgBox(QString::fromUtf8("附件不存在，可能已被删除：") + item.text);
            return false;
        }
        const QString folder = platform::workFolder(QStringLiteral("Temp"));
        const QString path = common::SafeWorkPath(folder, row->str(QStringLiteral("文件名")));
        QByteArray bytes;
        if (!ReadFieldToBytes({QStringLiteral("签报附件情况表"), QStringLiteral("ID"), item.rowId,
                               QStringLiteral("内容"), db},
                              bytes)) {
            ui::MsgBox(QString::fromUtf8("附件“") + item.text + QString::fromUtf8("”没有内容，无法打开。"));
            return false;
        }
        WriteBytesToFile(bytes, path);
        return platform::OpenStoredFile(path);
    } catch (const common::FileError &e) {
        ui::MsgBox(e.description());
    } catch (const db::Error &e) {
        ui::MsgBox(e.description());
    } catch (const std::exception &e) {
        ui::MsgBox(QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace signreports

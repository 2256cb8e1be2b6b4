/*
 * Moves attachments between a window's list, the database and the disk. A list is loaded without
 * file contents, edited by the window, checked against the disk and then swapped for the report's
 * rows in the saving transaction, which gives every item a new row id. The saving side reports
 * trouble by throwing, so that the caller can roll back; the opening side catches exceptions and
 * shows them as message boxes.
 */
#include "attachments.h"

#include "record.h"

#include "common/blob.h"
#include "platform/paths.h"
#include "platform/storedfile.h"
#include "platform/ui.h"

#include <QFile>
#include <QFileInfo>

namespace signreports {

// Takes the later of the two separators, so mixed paths work: in "C:\a/b.txt" they stand at 2 and
// 4, and the text from 5 on is "b.txt". With neither, both searches give -1 and the whole text is
// the name.
QString AttachmentFileName(const QString &text)
{
    const int i = qMax(text.lastIndexOf(QLatin1Char('\\')), text.lastIndexOf(QLatin1Char('/')));
    return i < 0 ? text : text.mid(i + 1);
}

QList<AttachmentItem> LoadAttachments(const db::Db &db, const QString &number)
{
    QList<AttachmentItem> out;
    // Only id and name are read; the contents stay in the database until an item is opened.
    db.read(QStringLiteral("SELECT ID, 文件名 FROM 签报附件情况表 WHERE 签报文号 = ? ORDER BY ID"), {number},
            [&](const db::Cursor &r) { out.append({r.str(1), r.toLong(0)}); });
    return out;
}

QString DuplicateAttachmentMessage(const QList<AttachmentItem> &items, const QString &path)
{
    // The texts are compared exactly, so two spellings of one path count as different files.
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
        // isFile() turns away folders and missing paths before the open is tried. The file closes
        // again when f goes out of scope.
        if (!QFileInfo(i.text).isFile() || !f.open(QIODevice::ReadOnly))
            throw common::FileError((i.text + QString::fromUtf8(" 无法读取：") + f.errorString()).toStdString());
    }
}

QString StaleAttachmentsMessage()
{
    return QString::fromUtf8("该签报的附件已被其他窗口修改，请重新打开该签报后再保存！");
}

// Inserts the new rows first and deletes the old ones last, because stored items are copied from
// those old rows. With rows 7 and 8 and a list of item 7 plus a new file, rows such as 12 and 13
// are added, 7 and 8 go, and the items then carry 12 and 13. Item 8, no longer listed, is thereby
// removed.
void ReplaceAttachments(const db::Db &db, const QString &number, QList<AttachmentItem> &items)
{
    // Must be read before the inserts: the new rows bear the same number and would otherwise be
    // deleted with the old.
    QList<qint64> oldRows;
    db.read(QStringLiteral("SELECT ID FROM 签报附件情况表 WHERE 签报文号 = ?"), {number},
            [&](const db::Cursor &r) { oldRows << r.toLong(0); });
    // A stored item whose row another save has replaced since this list was
    // read has no bytes left to keep: the whole save is refused.
    for (const AttachmentItem &item : std::as_const(items))
        if (item.stored() && !oldRows.contains(item.rowId))
            throw Refusal(StaleAttachmentsMessage());
    // Built apart from items, so that a throw halfway leaves the caller's list with its old ids.
    QList<AttachmentItem> stored;
    for (const AttachmentItem &item : std::as_const(items)) {
        const QString name = AttachmentFileName(item.text);
        qint64 id = 0;
        if (item.stored()) {
            // The bytes move inside the database, never through the window.
            id = db.insert(QStringLiteral("INSERT INTO 签报附件情况表 (签报文号, 文件名, 内容)"
                                          " SELECT ?, ?, 内容 FROM 签报附件情况表 WHERE ID = ?"),
                           {number, name, item.rowId});
        } else {
            // The row comes first because its id tells the next call where to put the contents,
            // which are read from the full path, not the short name.
            id = db.insert(QStringLiteral("INSERT INTO 签报附件情况表 (签报文号, 文件名) VALUES (?, ?)"), {number, name});
            common::StoreFileInField({QStringLiteral("签报附件情况表"), QStringLiteral("ID"), id, QStringLiteral("内容"), db},
                                     item.text);
        }
        stored.append({name, id});
    }
    // A row another save removed meanwhile (it waited for that save) is
    // refused the same way, so its copy above is undone.
    for (qint64 old : std::as_const(oldRows))
        if (db.exec(QStringLiteral("DELETE FROM 签报附件情况表 WHERE ID = ?"), {old}) != 1)
            throw Refusal(StaleAttachmentsMessage());
    items = stored;
}

namespace {

// Says what went wrong while a stored file was being opened.
void sayFailure(const std::exception &e)
{
    if (const auto *f = dynamic_cast<const common::FileError *>(&e))
        ui::MsgBox(f->description());
    else if (const auto *d = dynamic_cast<const db::Error *>(&e))
        ui::MsgBox(d->description());
    else
        ui::MsgBox(QString::fromUtf8(e.what()));
}

} // namespace

bool OpenStoredCopy(const common::BlobField &field, const QString &fileName, const QString &shownName)
{
    try {
        // A name refused here ends in the catch below, before anything is read or written.
        const QString path = common::SafeWorkPath(platform::workFolder(QStringLiteral("Temp")), fileName);
        QByteArray bytes;
        if (!ReadFieldToBytes(field, bytes)) {
            ui::MsgBox(QString::fromUtf8("附件“") + shownName + QString::fromUtf8("”没有内容，无法打开。"));
            return false;
        }
        WriteBytesToFile(bytes, path);
        return platform::OpenStoredFile(path);
    } catch (const std::exception &e) {
        sayFailure(e);
    }
    return false;
}

bool OpenAttachment(const db::Db &db, const QString &number, const AttachmentItem &item)
{
    std::optional<db::Row> row;
    try {
        if (!item.stored())
            return platform::OpenStoredFile(item.text);
        // The number is matched as well as the id, so a row that is gone or belongs to another
        // report gives no result and the message below.
        row = db.queryOne(QStringLiteral("SELECT ID, 文件名 FROM 签报附件情况表 WHERE ID = ? AND 签报文号 = ?"),
                          {item.rowId, number});
    } catch (const std::exception &e) {
        sayFailure(e);
        return false;
    }
    if (!row) {
        ui::MsgBox(QString::fromUtf8("附件不存在，可能已被删除：") + item.text);
        return false;
    }
    return OpenStoredCopy({QStringLiteral("签报附件情况表"), QStringLiteral("ID"), item.rowId, QStringLiteral("内容"), db},
                          row->str(QStringLiteral("文件名")), item.text);
}

} // namespace signreports

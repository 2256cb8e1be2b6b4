/*
 * Keeps contract files as rows of one table: lists them, stores them, copies them out and deletes
 * them. An upload is checked, its row inserted without content, and the file then read and written
 * into that row, all inside one transaction, so an exception while reading also takes back the
 * insert. Progress goes to an optional callback as a maximum and a value.
 */
#include "contract_attachments.h"

#include "common/blob.h"
#include "platform/paths.h"

#include <QFile>
#include <QFileInfo>

namespace contracts {

namespace {

std::function<void(int)> &pieceHook()
{
    static std::function<void(int)> hook;
    return hook;
}

// Separators are refused anywhere in the text, but dots only when they are the whole trimmed text:
// " .. " is refused, "a..b" passes.
bool namesAFolder(const QString &text)
{
    return text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\')) || text.contains(QLatin1Char('\0'))
        || text.trimmed() == QStringLiteral(".") || text.trimmed() == QStringLiteral("..");
}

} // namespace

void SetUploadPieceHook(std::function<void(int)> hook) { pieceHook() = std::move(hook); }

QList<AttachmentRow> ReadAttachments(const db::Db &db, const QString &contractNo)
{
    QList<AttachmentRow> out;
    db.read(QStringLiteral("SELECT ID, 合同编号, 文件名, 文件类型 FROM 合同附件 WHERE 合同编号 = ? ORDER BY ID"), {contractNo},
            [&](const db::Cursor &r) { out.append(AttachmentRow{r.toLong(0), r.str(1), r.str(2), r.str(3)}); });
    return out;
}

std::optional<QString> ContractNoOfCaption(const QString &caption)
{
    const int blank = caption.indexOf(QLatin1Char(' '));
    // A caption that starts with a blank yields an empty number, not nullopt.
    if (blank < 0)
        return std::nullopt;
    return caption.left(blank);
}

QString CaptionWithoutNumberText() { return QStringLiteral("没有指定合同，无法读取合同编号！"); }

SplitName SplitFileName(const QString &path)
{
    // Either separator may come last, and lastIndexOf gives -1 for a missing one, so the larger
    // index is the last separator and -1 means a bare file name.
    const int cut = qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    const QString file = cut < 0 ? path : path.mid(cut + 1);
    const int dot = file.indexOf(QLatin1Char('.'));
    // A leading dot gives an empty name (".cfg" becomes "" and "cfg"), and a trailing dot an empty
    // type rather than nullopt.
    if (dot < 0)
        return SplitName{file, std::nullopt};
    return SplitName{file.left(dot), file.mid(dot + 1)};
}

QString CheckUpload(const QString &path, const QString &name, const QString &type)
{
    if (path.trimmed().isEmpty())
        return QStringLiteral("请输入文件路径！");
    if (name.trimmed().isEmpty())
        return QStringLiteral("请输入文件名！");
    if (type.trimmed().isEmpty())
        return QStringLiteral("请选择文件类型！");
    // Both texts are checked because AttachmentCopyPath joins them into one file name.
    if (namesAFolder(name) || namesAFolder(type))
        return QStringLiteral("文件名和文件类型不能包含路径（/ \\ ..）！");
    return QString();
}

PieceProgress PiecesOf(qint64 size)
{
    PieceProgress p;
    if (size <= 0)
        return p;
    const qint64 whole = size / common::kBlobChunkSize;
    const qint64 rest = size % common::kBlobChunkSize;
    // With 2048-byte pieces, 5000 bytes give whole = 2, rest = 904, maximum = 3 and values 1, 2,
    // 3. For 4096 bytes there is no rest, so maximum is still 3 but the values are 2, 3.
    p.maximum = int(whole + 1);
    if (rest > 0)
        p.values << 1;
    for (qint64 i = 1; i <= whole; ++i)
        p.values << int(i + 1);
    return p;
}

void AppendBlobFromFile(const db::Db &db, qint64 id, const QString &path,
                        const std::function<void(int, int)> &progress)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw common::FileError(f.errorString().toStdString());
    const qint64 size = f.size();
    // An empty file ends here without progress or UPDATE; the upload still succeeds and keeps its
    // row.
    if (size == 0)
        return;
    const qint64 whole = size / common::kBlobChunkSize;
    const qint64 rest = size % common::kBlobChunkSize;
    const int maximum = int(whole + 1);
    if (progress)
        progress(maximum, 0);
    QByteArray bytes;
    bytes.reserve(size);
    auto piece = [&](qint64 length, int value) {
        const QByteArray chunk = f.read(length);
        // A short read, for example when the file shrank after its size was taken, must throw, or
        // truncated content would be stored.
        if (chunk.size() != length)
            throw common::FileError(QStringLiteral("读取文件失败：%1").arg(f.errorString()).toStdString());
        bytes.append(chunk);
        if (progress)
            progress(maximum, value);
        // At this point the piece is only in memory, so a throwing hook skips the UPDATE below.
        if (pieceHook())
            pieceHook()(value);
    };
    // Reading is sequential, so the short piece holds the file's first bytes and the stored
    // content keeps the file's order.
    if (rest > 0)
        piece(rest, 1);
    for (qint64 i = 1; i <= whole; ++i)
        piece(common::kBlobChunkSize, int(i + 1));
    db.exec(QStringLiteral("UPDATE 合同附件 SET 附件 = ? WHERE ID = ?"), {bytes, id});
}

qint64 UploadAttachment(const db::Db &db, const QString &contractNo, const QString &name, const QString &type,
                        const QString &path, const QString &employeeNo, const QDateTime &now,
                        const std::function<void(int, int)> &progress)
{
    // The upload checks hold whoever calls: a refused upload writes nothing.
    if (const QString problem = CheckUpload(path, name, type); !problem.isEmpty())
        throw common::FileError(problem.toStdString());
    // Declared outside the lambda so that the new ID outlives the transaction and can be returned.
    qint64 id = 0;
    db.transaction([&] {
        id = db.insert(QStringLiteral("INSERT INTO 合同附件 (合同编号, 文件名, 文件类型, CzyDH, updatedate) VALUES (?, ?, ?, ?, ?)"),
                       {contractNo, name, type, employeeNo, now});
        AppendBlobFromFile(db, id, path, progress);
    });
    return id;
}

QString AttachmentCopyPath(const QString &folder, const QString &name, const QString &type)
{
    // Joining with a dot reverses SplitFileName, even for a type such as "final.doc".
    return platform::safeChildPath(folder, name + QLatin1Char('.') + type);
}

bool WriteAttachmentCopy(const db::Db &db, qint64 id, const QString &path)
{
    // Catches the empty path AttachmentCopyPath gives for a refused name.
    if (path.isEmpty())
        return false;
    return WriteFieldToFile(common::BlobField{QStringLiteral("合同附件"), QStringLiteral("ID"), id, QStringLiteral("附件"), db},
                            path);
}

QString NoCopyText() { return QStringLiteral("该文件没有可打开的内容（文件为空或已损坏），无法打开。"); }

bool DeleteAttachment(const db::Db &db, qint64 id)
{
    return db.exec(QStringLiteral("DELETE FROM 合同附件 WHERE ID = ?"), {id}) == 1;
}

} // namespace contracts

/*
 * Moves attachments between disk files and the 分摊单表附件 table. An upload checks the file first, then
 * inserts the row and appends its bytes in one transaction, so a refusal inside it leaves no row
 * behind. Deleting repeats the permission check inside its own transaction, and opening writes the
 * stored bytes out to a folder. Refusals come back as notices, with ChangeRefusal deciding whether
 * the sheet may still be changed.
 */
#include "allocation_files.h"

#include "allocation_sheet.h"
#include "common/blob.h"
#include "expenses/claim_internal.h"
#include "platform/paths.h"

#include <QFile>
#include <QFileInfo>

namespace expenses::allocation {

using detail::Refused;

QString UploadFilter()
{
    return QStringLiteral("Office 文件 (*.doc *.docx *.xls *.xlsx);;图片文件 (*.jpg *.jpeg *.bmp);;PDF文件 (*.pdf)");
}

bool IsAllowedFileType(const QString &fileName)
{
    static const QStringList kinds = {QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("xls"),
                                      QStringLiteral("xlsx"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("bmp"), QStringLiteral("pdf")};
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Only the text after the last dot counts, in any case: "a.PDF" passes and "a.pdf.txt" does
    // not. A dot at position 0 is no extension, so ".pdf" is refused, as is a name without a dot.
    // The content is not looked at.
    return dot > 0 && kinds.contains(fileName.mid(dot + 1).toLower());
}

QList<FileRow> ListFiles(const db::Db &db, const QString &sheetNo)
{
    QList<FileRow> out;
    db.forEach(QStringLiteral("SELECT ID, 附件类型, 附件文件名, 上传日期, 上传人 FROM 分摊单表附件 WHERE 分摊单编号 = ?"
                              " ORDER BY 附件类型, 上传日期, ID"),
               {sheetNo}, [&](const db::Row &r) {
                   const QDateTime d = r.dateTime(QStringLiteral("上传日期"));
                   // A row without a valid upload date is still listed, with an empty date text.
                   out.append({r.toLong(QStringLiteral("ID")), r.str(QStringLiteral("附件类型")), r.str(QStringLiteral("附件文件名")),
                               d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(), r.str(QStringLiteral("上传人"))});
               });
    return out;
}

UploadResult UploadFile(const db::Db &db, const QString &sheetNo, const QString &billType, const QString &path,
                        const ClaimUser &user, const QDateTime &now)
{
    UploadResult r;
    if (sheetNo.isEmpty()) {
        r.notice = Notice::info(QStringLiteral("请先保存分摊单，再上传附件！"));
        return r;
    }
    // Backslashes are turned round on a copy, so a Windows path yields its bare name on any
    // platform: "C:\a\b.pdf" gives "b.pdf". The file itself is opened by the unchanged path.
    const QString name = QFileInfo(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    if (!IsAllowedFileType(name)) {
        r.notice = Notice::info(QStringLiteral("只能上传Office文件（doc、docx、xls、xlsx）、图片文件（jpg、jpeg、bmp）或PDF文件！"));
        return r;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.notice = Notice::info(QStringLiteral("您取消了附件上传操作！\n或者附件上传错误！\n错误描述：") + f.errorString());
        return r;
    }
    if (f.size() == 0) {
        r.notice = Notice::info(QStringLiteral("读取附件数据出错，请重新操作！"));
        return r;
    }
    // The limit is 52,428,800 bytes, and a file of exactly that size is accepted.
    if (f.size() > kMaxFileBytes) {
        r.notice = Notice::info(QStringLiteral("附件文件不能超过%1MB，请压缩后再上传！").arg(kMaxFileBytes / 1024 / 1024));
        return r;
    }
    f.close();
    // Taken again after closing, as the figure the stored bytes must match below.
    const qint64 size = QFileInfo(path).size();
    try {
        db.transaction([&] {
            // Asked inside the transaction, so that the sheet's state is checked together with the
            // insert; throwing abandons the transaction, where a plain return would let it finish
            // normally.
            if (Notice n = ChangeRefusal(db, sheetNo, QStringLiteral("上传附件")))
                throw Refused{n};
            // The row is inserted without its content because the blob transfer needs the new ID
            // to address the field.
            r.id = db.insert(QStringLiteral("INSERT INTO 分摊单表附件 (分摊单编号, 附件类型, 附件文件名, 上传人, 上传人工号, 上传日期)"
                                            " VALUES (?, ?, ?, ?, ?, ?)"),
                             {sheetNo, billType, name, user.employeeName, user.employeeNo, now});
            // The whole file through the shared blob transfer; the row goes
            // with it when the bytes are not all there.
            const common::BlobField field{QStringLiteral("分摊单表附件"), QStringLiteral("ID"), r.id, QStringLiteral("附件"), db};
            // A successful append is not enough: if 1000 bytes were expected and the field holds
            // 990, the upload is refused too.
            if (!AppendFileToField(field, path) || common::BlobSize(field) != size)
                throw Refused{Notice::info(QStringLiteral("分摊单附件数据没有写入数据库，请重新添加附件！"))};
        });
    } catch (const Refused &x) {
        // The insert may already have set the id, but its row is gone, and callers read a nonzero
        // id as success.
        r.id = 0;
        r.notice = x.notice;
        return r;
    }
    r.notice = Notice::info(QStringLiteral("分摊单编号【") + sheetNo + QStringLiteral("】的附件上传成功！"));
    return r;
}

Notice DeleteFileQuestion(const QString &name)
{
    return Notice{QStringLiteral("您确认要删除\n【") + name + QStringLiteral("】\n这个附件文件吗？"), ui::vbYesNo | ui::vbQuestion,
                  QStringLiteral("系统提示")};
}

Notice DeleteFileRefusal(const db::Db &db, qint64 id, const ClaimUser &user)
{
    const auto r = db.queryOne(QStringLiteral("SELECT 分摊单编号, 上传人, 上传人工号 FROM 分摊单表附件 WHERE ID = ?"), {id});
    if (!r)
        return Notice::info(QStringLiteral("该附件已不存在，可能已被其他用户删除！"));
    const QString byNo = r->str(QStringLiteral("上传人工号"));
    // The job number decides when the row has one, so two employees with the same name cannot
    // delete each other's files.
    const bool own = byNo.isEmpty() ? r->str(QStringLiteral("上传人")) == user.employeeName : byNo == user.employeeNo;
    if (!own)
        return Notice{QStringLiteral("您不能删除他人上传的附件！"), ui::vbCritical, QStringLiteral("系统提示")};
    return ChangeRefusal(db, r->str(QStringLiteral("分摊单编号")), QStringLiteral("删除附件"));
}

Notice DeleteFile(const db::Db &db, qint64 id, const ClaimUser &user)
{
    Notice refusal;
    db.transaction([&] {
        // A plain return is enough here since nothing has been written yet; the refusal reaches
        // the caller through the captured variable.
        if ((refusal = DeleteFileRefusal(db, id, user)))
            return;
        db.exec(QStringLiteral("DELETE FROM 分摊单表附件 WHERE ID = ?"), {id});
    });
    return refusal;
}

OpenResult WriteFileForOpening(const db::Db &db, qint64 id, const QString &folder)
{
    OpenResult o;
    const auto r = db.queryOne(QStringLiteral("SELECT 附件文件名, 附件 FROM 分摊单表附件 WHERE ID = ?"), {id});
    if (!r) {
        o.refusal = Notice::info(QStringLiteral("该附件已不存在，可能已被其他用户删除！"));
        return o;
    }
    const QString name = r->str(QStringLiteral("附件文件名"));
    // The type is tested again on the stored name, so a row that got into the table some other way
    // is held to the same list.
    if (!IsAllowedFileType(name)) {
        o.refusal = Notice::info(QStringLiteral("附件【") + name + QStringLiteral("】不是可以打开的文件类型，系统拒绝打开！"));
        return o;
    }
    // An empty result means that the name cannot be placed inside the folder; nothing has been
    // written at this point.
    const QString target = platform::safeChildPath(folder, name);
    if (target.isEmpty()) {
        o.refusal = Notice::info(QStringLiteral("附件文件名【") + name + QStringLiteral("】不合法，系统拒绝打开！"));
        return o;
    }
    const QByteArray bytes = r->bytes(QStringLiteral("附件"));
    if (bytes.isEmpty()) {
        o.refusal = Notice::info(QStringLiteral("附件【") + name + QStringLiteral("】没有数据，无法打开！"));
        return o;
    }
    try {
        WriteBytesToFile(bytes, target);
    } catch (const common::FileError &e) {
        o.refusal = Notice::info(QStringLiteral("附件【") + name + QStringLiteral("】无法写入：") + e.description());
        return o;
    }
    // Set only after the write succeeded, so a nonempty path stands for a file that is ready to
    // open.
    o.path = target;
    return o;
}

} // namespace expenses::allocation

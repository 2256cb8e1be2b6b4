/*
 * Reads, writes and deletes the attachment records of a claim line and the pictures and files
 * stored under them, and prepares stored copies for opening. The writing functions open a
 * transaction, ask CheckRecordWritable first and touch the tables only when it returns an empty
 * notice. A picture is fitted, encoded and given a thumbnail before its row is inserted, while a
 * document gets its row first and its bytes afterwards in the same transaction. For viewing,
 * WriteStoredAttachmentCopy puts the bytes into a work folder and OpenAttachmentCopy hands that
 * path to the desktop.
 */
#include "attachment_records.h"

#include "common/blob.h"
#include "common/dialect.h"
#include "platform/paths.h"
#include "platform/storedfile.h"
#include "platform/ui.h"
#include "expenses/claim_sheet.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>

namespace expenses::attachments {

namespace {

// A database NULL gives empty text, so a missing number stays distinct from 0. Trailing zeros go,
// then a point left bare: "2.50" becomes "2.5" and "3.00" becomes "3".
QString plainDecimal(const QVariant &v)
{
    if (v.isNull())
        return QString();
    QString s = Money::fromVariant(v).toDecimalString();
    // Zeros are cut only behind a decimal point; without this test "100" would shrink to "1".
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

// The leading number of a text as written ("12.5abc" → "12.5"); empty when
// the text does not start with a number.
QString leadingNumberText(const QString &text)
{
    // Leading blanks, a sign and forms such as "12." and ".5" are taken. An exponent is not: "1e5"
    // yields "1".
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?(\\d+(\\.\\d*)?|\\.\\d+))"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Empty text is bound as a NULL of string type, other text without its surrounding blanks.
QVariant nullIfEmpty(const QString &s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s.trimmed()); }

// The entries are in lower case because IsPictureExtension lowers the suffix before it looks here.
const QStringList &pictureExtensions()
{
    static const QStringList list{QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("jpeg")};
    return list;
}

// DocumentFilter offers the same five types; a type added to one list must be added to the other,
// or the dialog and the check disagree.
const QStringList &documentExtensions()
{
    static const QStringList list{QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("xls"),
                                  QStringLiteral("xlsx"), QStringLiteral("pdf")};
    return list;
}

Notice lineGone() { return Notice::info(QStringLiteral("该报销明细已不存在，可能已被其他用户删除！")); }
Notice recordGone() { return Notice::info(QStringLiteral("该附件记录已不存在，可能已被其他用户删除！")); }

// 209,715,200 bytes. StoreDocumentFile compares the file size with it before any row is inserted.
constexpr qint64 kMaxStoredFile = 200LL * 1024 * 1024;

} // namespace

// The order by ID matters to the sheet, which addresses records by their position in this list.
QList<AttachmentRecord> LoadAttachmentRecords(const db::Db &db, qint64 lineId)
{
    QList<AttachmentRecord> list;
    db.forEach(QStringLiteral("SELECT * FROM 报销附件 WHERE 报销单明细ID = ? ORDER BY ID"), {lineId}, [&](const db::Row &r) {
        AttachmentRecord a;
        a.id = r.toLong(QStringLiteral("ID"));
        a.type = r.str(QStringLiteral("附件类型"));
        a.item = r.str(QStringLiteral("项目"));
        a.product = r.str(QStringLiteral("品名"));
        a.model = r.str(QStringLiteral("型号"));
        a.docNo = r.str(QStringLiteral("签报号"));
        // The numeric columns other than the amount go through plainDecimal, so NULL arrives as
        // empty text and not as a zero.
        a.quantity = plainDecimal(r.value(QStringLiteral("数量")));
        a.unitPrice = plainDecimal(r.value(QStringLiteral("单价")));
        a.amount = Money::fromVariant(r.value(QStringLiteral("金额")));
        a.billCount = plainDecimal(r.value(QStringLiteral("附件数量")));
        a.billNos = r.str(QStringLiteral("票据编号"));
        a.contractNo = r.str(QStringLiteral("合同编号"));
        a.remark = r.str(QStringLiteral("备注"));
        a.issuer = r.str(QStringLiteral("出票单位"));
        a.purchaseNo = r.str(QStringLiteral("采购单编号"));
        a.purchaseLineId = r.isNull(QStringLiteral("采购清单ID")) ? QString() : r.str(QStringLiteral("采购清单ID"));
        list.append(a);
    });
    return list;
}

// Adds as Money, not as double, so decimal counts add up without binary rounding. An empty count
// and one that does not parse both add nothing: "2", "" and "3" give "5".
QString BillCountTotal(const QList<AttachmentRecord> &records)
{
    Money total;
    for (const auto &r : records)
        total = total + Money::parse(r.billCount.isEmpty() ? QStringLiteral("0") : r.billCount).value_or(Money());
    return plainDecimal(QVariant::fromValue(total));
}

double LeadingNumber(const QString &text)
{
    const QString n = leadingNumberText(text);
    return n.isEmpty() ? 0.0 : n.toDouble();
}

// Tests go from the line to its claim to the record, and the first refusal is returned. The claim
// ID is read from the line's row, not taken from the caller. The writers call this inside their
// own transaction, so that the answer and the write belong together.
Notice CheckRecordWritable(const db::Db &db, qint64 lineId, qint64 recordId, const ClaimUser &user)
{
    auto line = db.queryOne(QStringLiteral("SELECT 报销单ID FROM 报销单明细 WHERE ID = ?"), {lineId});
    if (!line)
        return lineGone();
    if (Notice refusal = CheckClaimEditable(db, line->toLong(QStringLiteral("报销单ID")), user))
        return refusal;
    // A recordId of 0 stands for a record not yet inserted, which has no owner to compare.
    if (recordId) {
        const QVariant owner = db.scalar(QStringLiteral("SELECT 报销单明细ID FROM 报销附件 WHERE ID = ?"), {recordId});
        // The scalar is null when no such record exists; a record of another line is answered with
        // the same notice.
        if (owner.isNull() || owner.toLongLong() != lineId)
            return recordGone();
    }
    return {};
}

// The typed numbers are checked before the transaction begins, so bad input costs no database
// work. The rights check, and with it the choice between insert and update, happens inside it.
SaveResult SaveAttachmentRecord(const db::Db &db, qint64 lineId, qint64 recordId, const RecordInput &input,
                                const ClaimUser &user)
{
    SaveResult result;
    const QString amountText = leadingNumberText(input.amount);
    const std::optional<Money> amount = amountText.isEmpty() ? std::nullopt : Money::parse(amountText);
    // "abc", an empty box and "0.00" all end here. A negative amount such as "-50" is not zero and
    // passes.
    if (!amount || amount->isZero()) {
        result.refusal = Notice::info(QStringLiteral("必须输入金额！"));
        return result;
    }
    // The absolute value is compared, so the limit holds for both signs: 9999999999999.99 passes,
    // 10000000000000 does not.
    if (std::abs(LeadingNumber(amountText)) >= 1e13) {
        result.refusal = Notice::info(QStringLiteral("金额超出范围！"));
        return result;
    }
    // The count is optional. An empty box and a text without a leading number both become "0",
    // while "3张" becomes "3".
    QString countText = input.billCount.isEmpty() ? QStringLiteral("0") : leadingNumberText(input.billCount);
    if (countText.isEmpty())
        countText = QStringLiteral("0");
    // 999999999 is accepted and 1000000000 refused, whichever the sign.
    if (std::abs(LeadingNumber(countText)) >= 1e9) {
        result.refusal = Notice::info(QStringLiteral("票据数量超出范围！"));
        return result;
    }
    const QVariant count = QVariant::fromValue(Money::parse(countText).value_or(Money()));
    const auto engine = db.engine();
    // The lambda's return on a refusal leaves only the lambda; the function still returns the
    // result with the refusal in it.
    db.transaction([&] {
        result.refusal = CheckRecordWritable(db, lineId, recordId, user);
        if (result.refusal)
            return;
        const QVariant type = nullIfEmpty(input.type);
        const QVariant money = QVariant::fromValue(*amount);
        if (!recordId) {
            // Only the server-time expression, which depends on the database engine, is put into
            // the SQL text by arg. The values are bound to the question marks by position, so the
            // column list and the value list must keep the same order.
            result.id = db.insert(QStringLiteral("INSERT INTO 报销附件 (报销单明细ID, 附件类型, 签报号, 金额, 附件数量, 票据编号, 合同编号,"
                                                 " 备注, CzyDH, updatedate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, %1)")
                                      .arg(db::sql::serverNow(engine)),
                                  {lineId, type, nullIfEmpty(input.docNo), money, count, nullIfEmpty(input.billNos),
                                   nullIfEmpty(input.contractNo), nullIfEmpty(input.remark), user.employeeNo});
        } else {
            // Columns of AttachmentRecord that the input does not carry, such as 品名 or 采购单编号, are
            // not named and so keep their stored values. ID alone is enough in the WHERE, since
            // the check above has tied the record to the line.
            db.exec(QStringLiteral("UPDATE 报销附件 SET 附件类型 = ?, 签报号 = ?, 金额 = ?, 附件数量 = ?, 票据编号 = ?, 合同编号 = ?,"
                                   " 备注 = ?, CzyDH = ?, updatedate = %1 WHERE ID = ?")
                        .arg(db::sql::serverNow(engine)),
                    {type, nullIfEmpty(input.docNo), money, count, nullIfEmpty(input.billNos), nullIfEmpty(input.contractNo),
                     nullIfEmpty(input.remark), user.employeeNo, recordId});
            result.id = recordId;
        }
    });
    return result;
}

Notice DeleteAttachmentRecord(const db::Db &db, qint64 lineId, qint64 recordId, const ClaimUser &user)
{
    Notice refusal;
    db.transaction([&] {
        refusal = CheckRecordWritable(db, lineId, recordId, user);
        if (refusal)
            return;
        // The pictures go first, while their record still exists; both deletes share the
        // transaction, so neither stands without the other.
        db.exec(QStringLiteral("DELETE FROM 报销附件图片 WHERE 附件ID = ?"), {recordId});
        db.exec(QStringLiteral("DELETE FROM 报销附件 WHERE ID = ?"), {recordId});
    });
    return refusal;
}

// ---- Pictures and files ------------------------------------------------------------------

QList<StoredAttachment> LoadStoredAttachments(const db::Db &db, qint64 recordId)
{
    QList<StoredAttachment> list;
    // J图片 is left out of the column list, so listing the strip does not transfer the full pictures
    // and files.
    db.forEach(QStringLiteral("SELECT ID, J图标, 后缀 FROM 报销附件图片 WHERE 附件ID = ? ORDER BY ID"), {recordId},
               [&](const db::Row &r) {
                   StoredAttachment a;
                   a.id = r.toLong(QStringLiteral("ID"));
                   a.suffix = r.str(QStringLiteral("后缀"));
                   // isPicture compares with "Jpg" exactly, the spelling StorePicture writes.
                   // Other suffixes count as files and their J图标 is not read.
                   if (a.isPicture()) {
                       const QByteArray bytes = r.bytes(QStringLiteral("J图标"));
                       // When the bytes do not decode, the thumbnail stays null and the sheet
                       // shows a file icon instead.
                       if (!bytes.isEmpty())
                           a.thumbnail.loadFromData(bytes, "JPEG");
                   }
                   list.append(a);
               });
    return list;
}

// One side decides the scale and the other follows in proportion: 2048 × 1536 gives r = 2 and 1024
// × 768, and 1536 × 2048 gives r = 2.667 and 576 × 768. A square counts as not wider, so 1000 ×
// 1000 becomes 768 × 768.
QSize FittedSize(QSize s)
{
    if (s.isEmpty())
        return s;
    if (s.width() > s.height()) {
        if (s.width() <= 1024)
            return s;
        const double r = s.width() / 1024.0;
        // Very flat pictures would round to height 0: 5000 × 1 gives 0.2, which is raised to 1.
        return QSize(1024, std::max(1, int(std::lround(s.height() / r))));
    }
    if (s.height() <= 768)
        return s;
    const double r = s.height() / 768.0;
    return QSize(std::max(1, int(std::lround(s.width() / r))), 768);
}

// For 1024 × 768, r is 13.65 and the result 75 × 56. For 576 × 768, r is 13.63 and the result 42 ×
// 56.
QSize ThumbnailSize(QSize s)
{
    // The thumbnail canvas is 1125 × 845 twips: 75 × 56⅓ pixels.
    constexpr double canvasW = 75.0, canvasH = 845.0 / 15.0;
    if (s.isEmpty())
        return s;
    double r = s.width() > s.height() ? s.width() / canvasW : s.height() / canvasH;
    // A 60 × 40 picture would give r = 0.8 and grow; with r held at 1 it keeps its size.
    r = std::max(r, 1.0); // never enlarged
    return QSize(std::max(1, int(std::lround(s.width() / r))), std::max(1, int(std::lround(s.height() / r))));
}

// The conversion to RGB32 comes first, so scaling and encoding work on one pixel format without an
// alpha channel.
QImage 图片压缩(const QImage &source)
{
    const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
    const QSize size = FittedSize(rgb.size());
    // The target size already carries the proportions, so the aspect ratio is ignored here;
    // keeping it could change a rounded side again.
    return size == rgb.size() ? rgb : rgb.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Takes the fitted picture, not the source, so the second reduction has fewer pixels to average.
QImage 图标压缩(const QImage &fitted)
{
    const QSize size = ThumbnailSize(fitted.size());
    return size == fitted.size() ? fitted : fitted.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QByteArray SavePictureAsJpeg(const QImage &picture, int quality)
{
    if (picture.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // 64 is passed on as given; 0 and 101 both become -1, which QImageWriter takes as its default
    // quality.
    writer.setQuality(quality > 0 && quality <= 100 ? quality : -1);
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB32)))
        return {};
    return bytes;
}

QImage ReadPicture(const QString &path, QString *reason)
{
    QImageReader reader(path);
    // Applies the orientation noted in the file, so a photo taken with the camera turned is stored
    // upright.
    reader.setAutoTransform(true);
    // The reader's own allocation limit (256 MB) refuses giant pictures.
    QImage image = reader.read();
    if (image.isNull() && reason)
        *reason = reader.errorString();
    return image;
}

// Each extension once: the file dialogs match names without regard to case.
QString PictureFilter() { return QStringLiteral("图片文件 (*.bmp *.jpg *.jpeg)"); }

// Each ";;" starts a separate entry in the dialog, so the user sees one document type at a time.
QString DocumentFilter()
{
    return QStringLiteral("文档文件(doc) (*.doc);;文档文件(docx) (*.docx);;"
                          "电子表格(xls) (*.xls);;电子表格(xlsx) (*.xlsx);;PDF文档(pdf) (*.pdf)");
}

bool IsPictureExtension(const QString &suffix) { return pictureExtensions().contains(suffix.toLower()); }
bool IsDocumentExtension(const QString &suffix) { return documentExtensions().contains(suffix.toLower()); }

// The folders are removed before the search, so "a.b/report" has no suffix. "x.tar.gz" gives "gz",
// and "name." gives empty text like a name without a point.
QString SuffixOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

namespace {

// Takes bytes that are already encoded. The ok flag depends on the new ID being above 0, and a
// refusal leaves both at their defaults.
UploadResult storeRow(const db::Db &db, qint64 lineId, qint64 recordId, const QByteArray &bytes, const QVariant &thumb,
                      const QString &suffix, const ClaimUser &user)
{
    UploadResult result;
    db.transaction([&] {
        result.refusal = CheckRecordWritable(db, lineId, recordId, user);
        if (result.refusal)
            return;
        result.id = db.insert(QStringLiteral("INSERT INTO 报销附件图片 (附件ID, J图片, J图标, 后缀) VALUES (?, ?, ?, ?)"),
                              {recordId, bytes, thumb, suffix});
        result.ok = result.id > 0;
    });
    return result;
}

} // namespace

// Encoding is finished before storeRow opens its transaction, which keeps the transaction short. A
// null picture, recordId 0 or a failed encoding returns the default result: not ok and no refusal,
// which the sheet reports as a plain failure.
UploadResult StorePicture(const db::Db &db, qint64 lineId, qint64 recordId, const QImage &picture, const ClaimUser &user)
{
    if (picture.isNull() || !recordId)
        return {};
    const QImage fitted = FitPicture(picture);
    const QByteArray jpeg = SavePictureAsJpeg(fitted, 64);
    const QByteArray thumb = SavePictureAsJpeg(MakeThumbnail(fitted), 64);
    if (jpeg.isEmpty() || thumb.isEmpty())
        return {};
    // This spelling is what isPicture looks for; another one would make the stored picture appear
    // as a file.
    return storeRow(db, lineId, recordId, jpeg, thumb, QStringLiteral("Jpg"), user);
}

UploadResult StoreDocumentFile(const db::Db &db, qint64 lineId, qint64 recordId, const QString &path,
                               const ClaimUser &user)
{
    const QString suffix = SuffixOf(path);
    if (!recordId || !IsDocumentExtension(suffix))
        return {};
    const QFileInfo info(path);
    // Folders, empty files and files above the limit stop here, before a row exists.
    if (!info.isFile() || info.size() <= 0 || info.size() > kMaxStoredFile)
        return {};
    // The row and its file in one transaction; the file travels in blocks.
    UploadResult result;
    try {
        db.transaction([&] {
            result.refusal = CheckRecordWritable(db, lineId, recordId, user);
            if (result.refusal)
                return;
            // The row must exist before the bytes, because StoreFileInField finds the field by the
            // row's ID.
            const qint64 id = db.insert(QStringLiteral("INSERT INTO 报销附件图片 (附件ID, J图片, J图标, 后缀) VALUES (?, NULL, NULL, ?)"),
                                        {recordId, suffix});
            common::StoreFileInField({QStringLiteral("报销附件图片"), QStringLiteral("ID"), id, QStringLiteral("J图片"), db}, path);
            // The size test above may be out of date by the time the file is read. The stored
            // length is therefore checked too, and the throw leaves the transaction, so the row
            // just inserted does not remain.
            if (common::BlobSize({QStringLiteral("报销附件图片"), QStringLiteral("ID"), id, QStringLiteral("J图片"), db}) <= 0)
                throw common::FileError("empty file");
            result.id = id;
            result.ok = true;
        });
    } catch (const common::FileError &) {
        return {}; // unreadable, or emptied meanwhile: nothing stored
    }
    return result;
}

Notice DeleteStoredAttachment(const db::Db &db, qint64 lineId, qint64 recordId, qint64 pictureId, const ClaimUser &user)
{
    Notice refusal;
    db.transaction([&] {
        refusal = CheckRecordWritable(db, lineId, recordId, user);
        if (refusal)
            return;
        // The second condition binds the picture to the record that was checked: a pictureId of
        // another record matches no row.
        db.exec(QStringLiteral("DELETE FROM 报销附件图片 WHERE ID = ? AND 附件ID = ?"), {pictureId, recordId});
    });
    return refusal;
}

// The row and its suffix are checked before the bytes are read, so a type that cannot be opened
// costs no transfer. The message pointer is written without a test and must not be null.
QString WriteStoredAttachmentCopy(const db::Db &db, qint64 pictureId, QString *message)
{
    auto row = db.queryOne(QStringLiteral("SELECT 后缀 FROM 报销附件图片 WHERE ID = ?"), {pictureId});
    if (!row) {
        *message = QStringLiteral("【报销附件图片】表中没有报销单附件数据记录！");
        return {};
    }
    const QString suffix = row->str(QStringLiteral("后缀"));
    // The suffix comes from the database and becomes part of a file name, so only the known
    // extensions go further.
    if (!IsPictureExtension(suffix) && !IsDocumentExtension(suffix)) {
        *message = QStringLiteral("附件类型【%1】不能打开！").arg(suffix.left(20));
        return {};
    }
    QByteArray bytes;
    if (!ReadFieldToBytes({QStringLiteral("报销附件图片"), QStringLiteral("ID"), pictureId, QStringLiteral("J图片"), db}, bytes)) {
        *message = QStringLiteral("【报销附件图片】表中没有报销单附件数据（J图片字段为空）！");
        return {};
    }
    // The file name is fixed except for the suffix, so opening a second attachment of the same
    // type writes to the same path. A copy still held by another program can therefore make the
    // write fail.
    const QString folder = platform::workFolder(QStringLiteral("MyPictureFile"));
    const QString path = platform::safeChildPath(folder, QStringLiteral("附件.") + suffix);
    if (folder.isEmpty() || path.isEmpty()) {
        *message = QStringLiteral("附件不能写入本机的工作文件夹！");
        return {};
    }
    try {
        WriteBytesToFile(bytes, path);
    } catch (const common::FileError &) {
        *message = QStringLiteral("附件不能写入本机的工作文件夹，可能仍在其他程序中打开！");
        return {};
    }
    return path;
}

// The extension is tested again because paths arrive from other places too, such as the allocation
// files, whose names come from a table.
bool OpenAttachmentCopy(const QString &path)
{
    const QString suffix = SuffixOf(path);
    if (!IsPictureExtension(suffix) && !IsDocumentExtension(suffix)) {
        ui::MsgBox(QStringLiteral("附件类型【%1】不能打开！").arg(suffix.left(20)), ui::vbInformation, QStringLiteral("系统提示"));
        return false;
    }
    return platform::OpenStoredFile(path, QStringLiteral("系统提示"));
}

} // namespace expenses::attachments

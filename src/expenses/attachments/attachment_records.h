// Attachment records of a claim line (报销附件) and their pictures and files
// (报销附件图片): loading, saving, deleting, storing pictures and files, and
// the copy that is handed to the desktop to open.
//
// Every write re-checks, inside its transaction, that the line still exists
// and that its claim is still the user's own unsubmitted claim; a refusal
// writes nothing and says why.
#pragma once

#include "common/db.h"
#include "common/money.h"
#include "expenses/claim_types.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace expenses::attachments {

struct AttachmentRecord {
    qint64 id = 0;
    QString type;          // 附件类型
    QString item;          // 项目
    QString product;       // 品名
    QString model;         // 型号
    QString docNo;         // 签报号 ("文 件 号")
    QString quantity;      // 数量
    QString unitPrice;     // 单价
    Money amount;          // 金额 as stored
    QString billCount;     // 附件数量 ("票据数量"), as plain decimal text
    QString billNos;       // 票据编号
    QString contractNo;    // 合同编号
    QString remark;        // 备注
    QString issuer;        // 出票单位
    QString purchaseNo;    // 采购单编号
    QString purchaseLineId; // 采购清单ID
};

// The records of a claim line in the database's order (by ID).
QList<AttachmentRecord> LoadAttachmentRecords(const db::Db &db, qint64 lineId);

// The bill-count total of a record list, as plain decimal text.
QString BillCountTotal(const QList<AttachmentRecord> &records);

// What the sheet's fields hold when "保存" is pressed.
struct RecordInput {
    QString type;      // Combo1
    QString amount;    // Text1(0)
    QString billCount; // Text1(1)
    QString billNos;   // Text1(2)
    QString docNo;     // Text1(3)
    QString contractNo; // Text1(4)
    QString remark;    // Text1(5)
};

// The number at the start of a typed text ("12a" → 12; "abc", "" → 0).
double LeadingNumber(const QString &text);

struct SaveResult {
    Notice refusal; // empty: saved
    qint64 id = 0;  // the record's ID
};

// Saves a new record of the line (recordId 0) or over an existing record.
// The amount must be a number other than 0 and below 10^13 ("必须输入金额！");
// the bill count, when given, a number of at most 9 digits before the point.
SaveResult SaveAttachmentRecord(const db::Db &db, qint64 lineId, qint64 recordId, const RecordInput &input,
                                const ClaimUser &user);

// Deletes a record together with its pictures and files.
Notice DeleteAttachmentRecord(const db::Db &db, qint64 lineId, qint64 recordId, const ClaimUser &user);

// Whether the record may be written now: the line exists, the record (when
// given) belongs to it, and the claim is the user's own unsubmitted claim.
Notice CheckRecordWritable(const db::Db &db, qint64 lineId, qint64 recordId, const ClaimUser &user);

// ---- Pictures and files ------------------------------------------------------------------

// One stored picture or file of a record, as the thumbnail strip shows it
// (J图片 is never read here).
struct StoredAttachment {
    qint64 id = 0;
    QString suffix;   // 后缀
    QImage thumbnail; // decoded J图标 of a picture; null for a file or a broken thumbnail
    bool isPicture() const { return suffix == QLatin1String("Jpg"); }
};
QList<StoredAttachment> LoadStoredAttachments(const db::Db &db, qint64 recordId);

// The fitted size of a W × H picture: a wider picture is limited to 1024
// pixels wide, any other to 768 pixels high; smaller pictures keep their size.
QSize FittedSize(QSize source);
// The thumbnail size of a fitted picture: at most 75 wide (wider pictures) or
// 56 high (the others), never enlarged.
QSize ThumbnailSize(QSize fitted);
// The picture scaled to its fitted size by averaging (brightness kept).
QImage 图片压缩(const QImage &source);
inline QImage FitPicture(const QImage &source) { return 图片压缩(source); }
QImage 图标压缩(const QImage &fitted);
inline QImage MakeThumbnail(const QImage &fitted) { return 图标压缩(fitted); }

// The picture encoded as JPEG in memory. Quality 0 to 100; 0 (or a value out
// of range) means the encoder's default. Empty on failure.
QByteArray SavePictureAsJpeg(const QImage &picture, int quality);

// Reads a picture file with its orientation applied and the reader's
// allocation limit kept; a null image and a reason when it does not decode.
QImage ReadPicture(const QString &path, QString *reason = nullptr);

// The picture dialog's and the file dialog's filters, and the extensions
// they take (compared without regard to case).
QString PictureFilter();
QString DocumentFilter();
bool IsPictureExtension(const QString &suffix);
bool IsDocumentExtension(const QString &suffix);
// The extension of a chosen file: the text after the last "." of its name
// (not of its folders), in the case typed; empty when the name has none.
QString SuffixOf(const QString &path);

struct UploadResult {
    Notice refusal; // the claim or record may not be written (nothing stored)
    bool ok = false; // stored
    qint64 id = 0;
};

// Stores a picture (fitted, JPEG 64, with its thumbnail) for the record.
UploadResult StorePicture(const db::Db &db, qint64 lineId, qint64 recordId, const QImage &picture, const ClaimUser &user);
// Stores a document file byte for byte. Refused (ok false, no refusal) for a
// type other than the dialog's, an empty or unreadable file.
UploadResult StoreDocumentFile(const db::Db &db, qint64 lineId, qint64 recordId, const QString &path,
                               const ClaimUser &user);
// Deletes one stored picture or file.
Notice DeleteStoredAttachment(const db::Db &db, qint64 lineId, qint64 recordId, qint64 pictureId, const ClaimUser &user);

// Writes a stored picture or file to <MyPictureFile>/附件.<后缀> and returns the
// path. Empty with `message` set when the row or its bytes are missing, or the
// type may not be opened (only pictures and the document types).
QString WriteStoredAttachmentCopy(const db::Db &db, qint64 pictureId, QString *message);

// Opens a copy written by WriteStoredAttachmentCopy through the desktop:
// only pictures and the document types are handed over; anything else (a
// script, a launcher) is refused with a message. False when not opened.
bool OpenAttachmentCopy(const QString &path);

} // namespace expenses::attachments

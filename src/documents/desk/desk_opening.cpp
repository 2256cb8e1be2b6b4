/*
 * Supplies what a view needs when a document is opened: captions for the user's step, the read
 * marks, the body, its pictures and the attachments. The functions keep no state between calls;
 * each works from the record or the database handle it is given. ReadDocumentBody turns both
 * stored bodies into text through BodyText, and WriteBodyPictures puts the pictures that belong to
 * the body into a folder on disk. MakeRevisionCopy writes the two links that ReadAttachments later
 * reports as originalId and revisionId.
 */
#include "desk_util.h"
#include "desk_opening.h"
#include "documents/core/body.h"

#include "common/dialect.h"
#include "common/lookups.h"
#include "platform/htmltags.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace documents::desk {

namespace {
} // namespace

// The tests run from the most specific step to the most general: an added step (附加顺序 of 1 or more)
// wins over a seal step, and only a record that is neither gets its captions from the list kind.
// Changing the order changes the captions of records that meet several tests.
StepCaptions CaptionsForStep(StepList list, const DeskFileRecord &r)
{
    StepCaptions c;
    const bool main = r.是否主送 != 0;
    // The added and seal steps use this line whatever 允许修改 holds; only the plain list steps show
    // the record's own setting.
    const QString fixedLine = u("【正文不允许修改】 文件送达时间 ") + r.发送日期;
    const QString editLine = u("【正文") + (r.允许修改 ? u("允许修改") : u("不允许修改")) + u("】 文件送达时间 ") + r.发送日期;
    if (r.附加顺序 >= 1 && r.统一回复) {
        c = {u("回复意见"), fixedLine, u("阅处"), u("回复意见："), true, true};
    } else if (r.附加顺序 >= 1) {
        // Without 统一回复 an added step hides the tabs. With 附加顺序 2 and 统一回复 set, the branch above
        // keeps them; both branches set auxiliary.
        c = {u("回复建议"), fixedLine, u("阅处"), u("建议："), false, true};
    } else if (r.盖章环节) {
        c = {u("盖章审批"), fixedLine, u("盖章"), main ? u("审批意见") : u("回复内容"), true, false};
    } else {
        switch (list) {
        case StepList::Notice:
        case StepList::Announcement:
            c = {main ? u("需要回复") : u("可以不回复"), editLine, main ? u("回复") : u("阅处"), u("回复内容"), true, false};
            break;
        case StepList::Approval:
            c = {main ? u("需要审批") : u("回复意见"), editLine, main ? u("审批") : u("阅处"),
                 main ? u("审批意见") : u("回复内容"), true, false};
            break;
        // Here 是否主送 changes only the task caption; the action is 阅处 either way.
        case StepList::Circulation:
            c = {main ? u("需回复意见") : u("可不回复意见"), editLine, u("阅处"), u("回复内容"), true, false};
            break;
        }
    }
    return c;
}

void MarkRead(const db::Db &db, qint32 routingRowId, const QString &employeeNo, const QString &employeeName)
{
    (void)employeeName;
    db.exec(u("UPDATE XZ文件流转情况 SET 是否查阅 = 1, 查阅人 = ?, 查阅人工号 = ? WHERE UniqueID = ?"),
            {employeeNo, employeeNo, routingRowId});
}

// The test for an empty 查阅日期 and the write are one statement, so of two calls for the same
// document only one changes a row and returns true. Later calls keep the first date and return
// false, as does an id that matches no document.
bool RecordFirstLook(const db::Db &db, qint32 documentId)
{
    return db.exec(u("UPDATE XZ文件记录 SET 查阅日期 = ") + db::sql::serverNow(db.engine())
                       + u(" WHERE UniqueID = ? AND 查阅日期 IS NULL"),
                   {documentId})
           > 0;
}

// The flags are tested in a fixed order, so a record with both 是否通知 and 审批文件 set is captioned 通知.
QString KindCaption(const DeskFileRecord &r)
{
    if (r.是否通知)
        return u("通知");
    if (r.是否公告)
        return u("公告");
    if (r.审批文件)
        return u("审批文件");
    return u("传阅文件");
}

QString BodyText(const QVariant &stored)
{
    if (stored.isNull())
        return {};
    if (stored.typeId() == QMetaType::QByteArray)
        return DecodeBody(stored.toByteArray());
    return stored.toString();
}

// The LEFT JOINs keep the document in the result when its department or drafter has no matching
// row; an inner join would make such a document look deleted.
std::optional<DocumentBody> ReadDocumentBody(const db::Db &db, qint64 documentId)
{
    const auto row = db.queryOne(u("SELECT XZ文件记录.UniqueID, XZ文件记录.文件修改内容, XZ文件记录.文件内容,"
                                   " 职能部门new.职能部门名称, 员工档案.姓名 FROM XZ文件记录"
                                   " LEFT JOIN 职能部门new ON XZ文件记录.部门 = 职能部门new.职能部门编号"
                                   " LEFT JOIN 员工档案 ON XZ文件记录.拟稿人 = 员工档案.工号"
                                   " WHERE XZ文件记录.UniqueID = ?"),
                                 {documentId});
    if (!row)
        return std::nullopt;
    DocumentBody b;
    b.content = BodyText(row->value(u("文件内容")));
    // Kept apart from the text because a NULL column and a stored but empty copy both give an
    // empty editableCopy.
    b.hasEditableCopy = !row->isNull(u("文件修改内容"));
    b.editableCopy = BodyText(row->value(u("文件修改内容")));
    b.departmentName = row->str(u("职能部门名称"));
    b.drafterName = row->str(u("姓名"));
    return b;
}

QList<AttachmentRow> ReadAttachments(const db::Db &db, qint64 documentId, bool originalsOnly)
{
    QList<AttachmentRow> out;
    QString sql = u("SELECT UniqueID, 附件标题, 扩展名, 原附件ID, 修订附件ID FROM XZ文件附件 WHERE 行政文件ID = ?");
    // Revision copies carry the id of their original in 原附件ID, so a NULL there marks an original.
    if (originalsOnly)
        sql += u(" AND 原附件ID IS NULL");
    sql += u(" ORDER BY UniqueID");
    for (const db::Row &r : db.query(sql, {documentId})) {
        AttachmentRow a;
        a.id = r.toLong(u("UniqueID"));
        a.title = r.str(u("附件标题"));
        a.extension = r.str(u("扩展名"));
        if (!r.isNull(u("原附件ID")))
            a.originalId = r.toLong(u("原附件ID"));
        if (!r.isNull(u("修订附件ID")))
            a.revisionId = r.toLong(u("修订附件ID"));
        out << a;
    }
    return out;
}

qint64 MakeRevisionCopy(const db::Db &db, qint64 originalId, const QString &employeeNo)
{
    // Stays 0 when either early return below finds no original; those returns leave only the
    // lambda.
    qint64 copy = 0;
    db.transaction([&] {
        // The original row is locked by the link update first, so two
        // workstations making a copy at once wait for each other.
        if (db.exec(u("UPDATE XZ文件附件 SET 修订附件ID = 修订附件ID WHERE UniqueID = ?"), {originalId}) == 0)
            return;
        // Read after the lock is taken: a link read earlier could miss a copy made meanwhile, and
        // a second one would be inserted.
        const auto orig = db.queryOne(u("SELECT 行政文件ID, 附件标题, 扩展名, 修订附件ID FROM XZ文件附件 WHERE UniqueID = ?"),
                                      {originalId});
        if (!orig)
            return;
        if (!orig->isNull(u("修订附件ID"))) {
            const qint64 existing = orig->toLong(u("修订附件ID"));
            // The link may name a row that has since been deleted. Then a new copy is made and the
            // link is overwritten below.
            if (db.queryOne(u("SELECT UniqueID FROM XZ文件附件 WHERE UniqueID = ?"), {existing})) {
                copy = existing;
                return;
            }
        }
        // The content is copied inside the database and never passes through the program. An
        // original titled 报告 gives a copy titled 修订_报告 whose 原附件ID is the original's id.
        copy = db.insert(u("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名, 附件内容, 原附件ID, 编辑人)"
                           " SELECT 行政文件ID, ? || 附件标题, 扩展名, 附件内容, UniqueID, ? FROM XZ文件附件 WHERE UniqueID = ?"),
                         {u("修订_"), employeeNo, originalId}, QStringLiteral("UniqueID"));
        db.exec(u("UPDATE XZ文件附件 SET 修订附件ID = ? WHERE UniqueID = ?"), {copy, originalId});
    });
    return copy;
}

// A return inside the row callback skips that one picture and the others are still tried, so the
// result can be lower than the number of stored rows.
int WriteBodyPictures(const db::Db &db, qint64 documentId, const QString &htmlFolder)
{
    int written = 0;
    db.forEach(u("SELECT ID, ImageName, Image FROM XZ文件记录图片 WHERE FileID = ?"), {documentId}, [&](const db::Row &r) {
        // A stored name may hold one subfolder ("fileimg/x.jpg"); each part is
        // checked on its own.
        const QStringList parts = r.str(u("ImageName")).split(QRegularExpression(QStringLiteral("[/\\\\]")));
        // "fileimg/x.jpg" splits into two parts and is accepted; "a/b/x.jpg" splits into three and
        // is skipped.
        if (parts.isEmpty() || parts.size() > 2)
            return;
        QString folder = htmlFolder;
        if (parts.size() == 2) {
            folder = platform::safeChildPath(htmlFolder, parts[0]);
            // mkpath also succeeds when the folder already exists, so several pictures can share
            // one subfolder.
            if (folder.isEmpty() || !QDir().mkpath(folder))
                return;
        }
        const QString path = platform::safeChildPath(folder, parts.last());
        const QByteArray bytes = r.bytes(u("Image"));
        if (path.isEmpty() || bytes.size() <= 7)
            return;
        if (WriteWorkingCopy(path, bytes))
            ++written;
    });
    return written;
}

QString SafeBodyHtml(const QString &html)
{
    QString out = html;
    // The lazy match ends at the nearest closing tag, so text between two scripts survives. The
    // dot has to match line breaks too, or scripts written over several lines would stay.
    static const QRegularExpression scripts(QStringLiteral("<script\\b[^>]*>.*?</script\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::DotMatchesEverythingOption);
    out.remove(scripts);
    return out;
}

} // namespace documents::desk

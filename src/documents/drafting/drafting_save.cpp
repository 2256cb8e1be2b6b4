/*
 * Checks a draft's fields, asks about its seal and writes it with its pictures, attachments and
 * planned path. The checks and questions only read DraftInput and return texts, leaving the caller
 * to show them and to stop. SaveDraft does not call them, so they must run before it. Inside its
 * transaction it first settles the record's id and number, then builds the body with that number,
 * and last replaces the rows that hang on the id. What the caller needs for its next save, such as
 * the new attachment ids, comes back in SaveResult.
 */
#include "drafting_save.h"

#include "drafting_body.h"

#include "common/blob.h"
#include "common/lookups.h"
#include "common/session.h"

#include <QFileInfo>

namespace documents::drafting {

QPair<QString, QString> AttachmentTitleAndExtension(const QString &path)
{
    QString name = path;
    // Takes the later of both separators, and cuts the folder off before looking for a dot, so a
    // dot in a folder name does no harm: "C:\a.b\plan.v2.pdf" gives "plan.v2" and "pdf".
    const qsizetype slash = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        name = name.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {name, QString()};
    return {name.left(dot), name.mid(dot + 1)};
}

QDate ParseDraftDate(const QString &text)
{
    const QString t = text.trimmed();
    // The first format that fits the whole text wins: "2024/3/1" fails the three before it and is
    // read by "yyyy/M/d". The last format accepts a date with a time and drops the time.
    for (const char *f : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/MM/dd", "yyyy/M/d", "yyyyMMdd", "yyyy-MM-dd HH:mm:ss"}) {
        // Comparing with a QByteArray compares the characters; two bare char pointers would
        // compare addresses.
        const QDate d = f == QByteArray("yyyy-MM-dd HH:mm:ss") ? QDateTime::fromString(t, QString::fromLatin1(f)).date()
                                                               : QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return {};
}

// Returns the first refusal only, so the order of the tests decides which message the user sees.
std::optional<Refusal> CheckDraftFields(const DraftInput &in, const QDate &today)
{
    if (!in.kindChosen)
        return Refusal{QStringLiteral("请选择文件类型"), true};
    if (in.kindIsType)
        return Refusal{QStringLiteral("请选择文件类型！")};
    if (in.title.trimmed().isEmpty())
        return Refusal{QStringLiteral("请填写文件标题！"), false, QStringLiteral("title")};
    if (in.bodyKind.isEmpty() && in.rtfBodyEmpty)
        return Refusal{QStringLiteral("请填写文件内容！"), false, QStringLiteral("body")};
    // The typed date is only checked for form; SaveDraft stores the server's date as 拟稿日期.
    if (!in.draftDate.trimmed().isEmpty() && !ParseDraftDate(in.draftDate).isValid())
        return Refusal{QStringLiteral("拟稿日期非法")};
    if (!in.dueDate.trimmed().isEmpty()) {
        const QDate due = ParseDraftDate(in.dueDate);
        if (!due.isValid())
            return Refusal{QStringLiteral("到期日期非法")};
        // A due date equal to today passes; yesterday is refused.
        if (due < today)
            return Refusal{QStringLiteral("到期日期不能小于当前日期！")};
    } else if (in.kind.是否通知 || in.kind.是否公告) {
        return Refusal{QStringLiteral("必须输入到期日期")};
    }
    // Comes before the name check, so a vanished department is reported with its code and not as a
    // missing choice.
    if (in.deptGone)
        return Refusal{DeptGoneText(in.deptCode)};
    if (in.deptName.isEmpty())
        return Refusal{QStringLiteral("请选择所属部门！")};
    if (in.postName.isEmpty())
        return Refusal{QStringLiteral("请选择所属岗位！")};
    if (in.urgency.isEmpty())
        return Refusal{QStringLiteral("请选择紧急程度")};
    return std::nullopt;
}

QString DeptGoneText(const QString &deptCode)
{
    return QStringLiteral("该草稿所属的部门（%1）已不存在，不能按原部门保存，请重新选择所属部门！").arg(deptCode);
}

// Looks for an unresolved head post in every step, but compares the department of the first step
// only. An unset or empty path passes here.
std::optional<Refusal> CheckHeadStep(const DraftInput &in)
{
    if (!in.pathSet || in.path.isEmpty())
        return std::nullopt;
    // A step still waiting for its head post can never be routed.
    for (const PathStep &s : in.path)
        if (s.岗位 == UnresolvedHeadPost)
            return Refusal{QStringLiteral("请确定部门主管的具体岗位"), true};
    const PathStep &first = in.path.first();
    // deptEntry is the list entry "code name", so the step's code and name are joined with one
    // space to compare; a change in how the list is written would make every head step look
    // foreign.
    if (first.部门主管审批 == 1 && first.部门 + QLatin1Char(' ') + first.职能部门名称 != in.deptEntry)
        return Refusal{QStringLiteral("流转路径中部门主管审批环节是非本部门的主管，请核对！"), true};
    return std::nullopt;
}

// Gives zero, one or two questions, and none for linked, re-drafted or forwarded documents. A
// notice whose seal differs from the kind's setting gets both: one about the choice, one about the
// seal keeper's review before it goes out.
QStringList SealQuestions(const DraftInput &in, const QString &verb)
{
    QStringList q;
    if (!(in.mode.isEmpty() || in.mode.contains(QStringLiteral("草稿"))))
        return q;
    if (in.seal != in.kind.印章名称) {
        if (!in.kind.印章名称.isEmpty())
            q << QStringLiteral("你选择加盖") + in.seal + QStringLiteral("这个印章？(设置为") + in.kind.印章名称 + QStringLiteral("印章)");
        else
            q << QStringLiteral("你选择加盖") + in.seal + QStringLiteral("印章？");
    }
    if (!in.seal.isEmpty() && (in.kind.是否通知 || in.kind.是否公告))
        q << QStringLiteral("通知或公告如需加盖") + in.seal +
                 QStringLiteral("印章，发送后将先由印章管理人进行审核，同意后才发送到其他人处？\r\n是否继续") + verb + QStringLiteral("？");
    return q;
}

namespace {

// Gives a NULL that still carries the string type, so an empty choice is stored as NULL and not as
// ''.
QVariant nullIfEmpty(const QString &s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

// Empty or unreadable text becomes NULL without an error, so CheckDraftFields has to refuse bad
// dates beforehand. A valid date is stored at midnight.
QVariant dateOrNull(const QString &text)
{
    const QDate d = ParseDraftDate(text);
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(QMetaType(QMetaType::QDateTime));
}

// Clears the draft's picture rows first, so saving again does not double them and pictures no
// longer named in the body disappear.
void storePictures(const db::Db &db, qint64 id, const QString &htmlText, const QString &folder)
{
    db.exec(QStringLiteral("DELETE FROM XZ文件记录图片 WHERE FileID = ?"), {id});
    for (const QString &name : BodyPictureNames(htmlText))
        保存网页图片(db, id, name, folder);
}

} // namespace

void 保存网页图片(const db::Db &db, qint64 fileId, const QString &imageName, const QString &folder)
{
    // The row has to exist before the file is written, because the picture is stored into the
    // Image field of the row with this id.
    const qint64 picId = db.insert(QStringLiteral("INSERT INTO XZ文件记录图片 (FileID, ImageName) VALUES (?, ?)"), {fileId, imageName});
    const QString path = FindInFolderIgnoringCase(folder, imageName);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return; // the row keeps its name; the picture is missing on this workstation
    if (!AppendFileToField(common::BlobField{QStringLiteral("XZ文件记录图片"), QStringLiteral("ID"), picId, QStringLiteral("Image"), db}, path))
        throw SaveError(QStringLiteral("写图像数据出错!"), true);
}

void 保存转发文件图片(const db::Db &db, qint64 fileId, qint64 sourceId)
{
    // If source and target were the same, the delete below would remove the very rows to be
    // copied. Without a source the existing pictures stay.
    if (sourceId <= 0 || sourceId == fileId)
        return;
    db.exec(QStringLiteral("DELETE FROM XZ文件记录图片 WHERE FileID = ?"), {fileId});
    db.exec(QStringLiteral("INSERT INTO XZ文件记录图片 (FileID, ImageName, Image)"
                           " SELECT ?, ImageName, Image FROM XZ文件记录图片 WHERE FileID = ? ORDER BY ID"),
            {fileId, sourceId});
}

SaveResult SaveDraft(const db::Db &db, const DraftInput &in)
{
    SaveResult result;
    // The block may run again after a unique-key clash, so everything it builds starts afresh
    // inside it: the result, the id and the number. in.body is then called again with the new
    // number, and must bear being called more than once.
    db.transactionWithUniqueRetry([&] {
        result = SaveResult{};
        // One server time serves the whole save, so the year and month of the number agree with
        // the stored dates whatever the workstation's clock says.
        const QDateTime now = common::ServerDateTime(db);
        result.savedAt = now;
        qint64 id = 0;
        QString number;
        QString existingNumber = in.existingNumber;
        // The window may still believe the draft has no number, so the row is read again; a number
        // found here leads to the branch for numbered drafts below.
        if (existingNumber.isEmpty() && in.numberlessDraftId > 0) {
            const auto row = db.queryOne(QStringLiteral("SELECT 编号, 发送日期 FROM XZ文件记录 WHERE UniqueID = ?"), {in.numberlessDraftId});
            if (!row)
                throw SaveError(QStringLiteral("文件“%1”已被删除，不能再保存").arg(in.title.trimmed()));
            if (!row->isNull(QStringLiteral("发送日期")))
                throw SaveError(QStringLiteral("文件“%1”已经发送，不能再作为草稿保存").arg(in.title.trimmed()));
            // Numbered meanwhile (another save of the same draft): that number.
            existingNumber = row->str(QStringLiteral("编号"));
        }
        if (existingNumber.isEmpty()) {
            const QString prefix = ComposeNumberPrefix(in.kind, in.deptShortName, now.date());
            const DocumentNumber n = NextDocumentNumber(db, in.kind, prefix);
            number = n.编号;
            const db::Params numbering{number, in.kind.文头, now.date().year(), now.date().month(), now.date().day(), n.流水号,
                                       in.kind.文件编号, in.approval ? 1 : 0, in.kind.是否通知 ? 1 : 0, in.kind.是否公告 ? 1 : 0};
            if (in.numberlessDraftId > 0) {
                // The draft takes its number on its own row, as a new one
                // gets it at its first save; its link stays.
                id = in.numberlessDraftId;
                // The condition on an empty 编号 keeps a number given in the meantime from being
                // overwritten. Zero rows changed means that it has one, or that the row is gone;
                // reading 编号 back tells the two apart, as an empty result ends in the error below.
                const int numbered = db.exec(QStringLiteral("UPDATE XZ文件记录 SET 编号 = ?, 文头 = ?, 年 = ?, 月 = ?, 日 = ?, 流水号 = ?,"
                                                            " 文件类型 = ?, 审批文件 = ?, 是否通知 = ?, 是否公告 = ?"
                                                            " WHERE UniqueID = ? AND (编号 IS NULL OR 编号 = '')"),
                                             numbering + db::Params{id});
                if (numbered == 0) // another save of this draft numbered it just now: its number
                    number = db.scalar(QStringLiteral("SELECT 编号 FROM XZ文件记录 WHERE UniqueID = ?"), {id}).toString();
                if (number.isEmpty())
                    throw SaveError(QStringLiteral("文件“%1”已被删除，不能再保存").arg(in.title.trimmed()));
            } else {
                id = db.insert(QStringLiteral("INSERT INTO XZ文件记录 (编号, 文头, 年, 月, 日, 流水号, 文件类型, 审批文件, 是否通知, 是否公告, 关联文件ID,"
                                              " 是否发送, 是否回复, 是否作废, 是否结束)"
                                              " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0)"),
                               numbering + db::Params{in.linked && in.linkedId > 0 ? QVariant(in.linkedId) : QVariant(QMetaType(QMetaType::LongLong))},
                               QStringLiteral("UniqueID"));
            }
        } else {
            // A numbered draft is found by its number, and its id is taken from the row. Once 发送日期
            // is set the save is refused, since it would set 是否发送 back to 0 on a sent document.
            const auto row = db.queryOne(QStringLiteral("SELECT UniqueID, 发送日期 FROM XZ文件记录 WHERE 编号 = ?"), {existingNumber});
            if (!row)
                throw SaveError(QStringLiteral("文件“%1”已被删除，不能再保存").arg(existingNumber));
            if (!row->isNull(QStringLiteral("发送日期")))
                throw SaveError(QStringLiteral("文件“%1”已经发送，不能再作为草稿保存").arg(existingNumber));
            id = row->toLong(QStringLiteral("UniqueID"));
            number = existingNumber;
        }

        // Must follow the numbering, because the body may contain the number. Without a body
        // function an empty text is stored.
        const QString body = in.body ? in.body(number) : QString();
        const bool html = in.bodyKind == QLatin1String("HTML");
        // Runs for new and existing rows alike; the insert above sets only the numbering fields,
        // the link and the state flags. 拟稿日期 moves to the current day at each save, and any kind
        // other than HTML is stored as RTF.
        db.exec(QStringLiteral("UPDATE XZ文件记录 SET 文件标题 = ?, 模板类型 = ?, 文件内容 = ?, 部门 = ?, 岗位 = ?,"
                               " 是否回复 = 0, 是否发送 = 0, 是否作废 = 0, 是否结束 = 0, 拟稿人 = ?, 拟稿日期 = ?,"
                               " 紧急程度 = ?, 到期日期 = ?, 印章名称 = ?, 流转类型 = ?, 允许修改 = ?, 收件岗位 = ?,"
                               " CzyDH = ?, updatedate = ? WHERE UniqueID = ?"),
                {in.title.trimmed(), html ? QStringLiteral("HTML") : QStringLiteral("RTF"), EncodeBody(body),
                 in.deptCode, in.postCode, ::SessionEmployeeNo, QDateTime(now.date(), QTime(0, 0)),
                 in.urgency, dateOrNull(in.dueDate), nullIfEmpty(in.seal),
                 in.singleStage ? QStringLiteral("单级") : QStringLiteral("多级"), in.allowEdit ? 1 : 0,
                 nullIfEmpty(in.recipientPost), ::SessionEmployeeNo, now, id});

        // With the mode "草稿" neither branch runs, and the pictures stored earlier stay as they
        // are.
        if (html) {
            if (in.mode.isEmpty() || in.mode.contains(QStringLiteral("关联起草")) || in.mode == QStringLiteral("重新拟稿"))
                storePictures(db, id, body, in.htmlFolder);
            else if (in.mode.contains(QStringLiteral("转发文件")))
                保存转发文件图片(db, id, in.pictureSourceId);
        }

        for (const AttachmentRow &a : in.attachments) {
            qint64 rid = a.recordId;
            // A grid row without a record is stored unless it is still a placeholder; one with a
            // record is stored again only when rowData is 0. So record 15 with rowData 15 keeps
            // its id, while record 15 with rowData 0 is inserted anew under another id.
            const bool store = rid == 0 ? !a.isPlaceholder() : a.rowData == 0;
            if (store) {
                // For a row that belongs to another document the delete matches nothing: that
                // document keeps its attachment and this draft gets its own copy.
                if (rid != 0) // only a row of this draft
                    db.exec(QStringLiteral("DELETE FROM XZ文件附件 WHERE UniqueID = ? AND 行政文件ID = ?"), {rid, id});
                const auto [title, ext] = AttachmentTitleAndExtension(a.file);
                rid = db.insert(QStringLiteral("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名, 模板附件, 编辑人, CzyDH, updatedate)"
                                               " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                {id, title, ext, a.isPrescribed() ? 1 : 0, ::SessionEmployeeNo, ::SessionEmployeeNo, now},
                                QStringLiteral("UniqueID"));
                if (!AppendFileToField(common::BlobField{QStringLiteral("XZ文件附件"), QStringLiteral("UniqueID"), rid, QStringLiteral("附件内容"), db}, a.file))
                    throw SaveError(QStringLiteral("写图像数据出错!"), true);
            }
            // Added for every grid row, also for placeholders (as 0), so that the list lines up
            // with the grid by position.
            result.attachmentIds << rid;
        }

        // The old path goes even when none is set now, so a draft saved without a path has none
        // stored.
        db.exec(QStringLiteral("DELETE FROM XZ文件流转路径 WHERE 文件ID = ?"), {id});
        if (in.pathSet) {
            QList<QVariantList> rows;
            // Parallel circulation gives all steps 顺序 0; otherwise the step's own order is used,
            // where "2" becomes 2.
            for (const PathStep &s : in.path)
                rows << QVariantList{id, s.部门, s.岗位, in.singleStage ? 0 : s.顺序.toInt(), s.是否主送, s.显示收件人, s.部门主管审批};
            InsertRows(db, QStringLiteral("XZ文件流转路径"), QStringLiteral("文件ID, 部门, 岗位, 顺序, 是否主送, 显示收件人, 部门主管审批"), rows);
        }
        result.documentId = id;
        result.number = number;
        result.body = body;
    });
    return result;
}

} // namespace documents::drafting

/*
 * Turns a stored row of XZ文件记录 into an OpenedDocument, and turns a body already filled with values
 * back into one with placeholders. The opening tag carries the mode word and the record id as one
 * string, and LoadOpenedDocument takes such an id and chooses which column supplies the body.
 * RestorePlaceholders works on HTML text: it passes the caller's values, then names looked up in
 * the database, through one local helper that swaps exact matches. Nothing is written to the
 * database here.
 */
#include "drafting_open.h"

#include "drafting_body.h"
#include "drafting_kinds.h"

#include "platform/htmltags.h"

namespace documents::drafting {

QString MakeOpeningTag(const QString &mode, qint64 id)
{
    return mode + QLatin1Char('|') + QString::number(id);
}

// Cuts at the first bar, so "草稿|12" gives "草稿" and 12. On false neither output has been touched,
// and the caller's old values stand.
bool SplitOpeningTag(const QString &tag, QString *mode, qint64 *id)
{
    const qsizetype bar = tag.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return false;
    bool ok = false;
    // The whole rest must be a number: "草稿|" and "草稿|1|2" are both refused.
    const qint64 n = tag.mid(bar + 1).toLongLong(&ok);
    if (!ok)
        return false;
    *mode = tag.left(bar);
    *id = n;
    return true;
}

std::optional<OpenedDocument> LoadOpenedDocument(const db::Db &db, qint64 id)
{
    const auto r = db.queryOne(QStringLiteral("SELECT 编号, 文件类型, 文件标题, 文件内容, 流转类型, 模板类型, 紧急程度, 审批文件, 文件修改内容, 允许修改,"
                                              " 印章名称, 部门, 岗位, 拟稿日期, 到期日期, 发送日期, UniqueID, 收件岗位, 关联文件ID"
                                              " FROM XZ文件记录 WHERE UniqueID = ?"),
                               {id});
    if (!r)
        return std::nullopt;
    OpenedDocument d;
    d.id = r->toLong(QStringLiteral("UniqueID"));
    d.编号 = r->str(QStringLiteral("编号"));
    d.文件类型 = r->str(QStringLiteral("文件类型"));
    d.文件标题 = r->str(QStringLiteral("文件标题"));
    d.流转类型 = r->str(QStringLiteral("流转类型"));
    d.模板类型 = r->str(QStringLiteral("模板类型"));
    d.紧急程度 = r->str(QStringLiteral("紧急程度"));
    d.印章名称 = r->str(QStringLiteral("印章名称"));
    d.部门 = r->str(QStringLiteral("部门"));
    d.岗位 = r->str(QStringLiteral("岗位"));
    d.收件岗位 = r->str(QStringLiteral("收件岗位"));
    d.审批文件 = r->flag(QStringLiteral("审批文件"));
    d.允许修改 = r->flag(QStringLiteral("允许修改"));
    d.拟稿日期 = r->date(QStringLiteral("拟稿日期"));
    d.到期日期 = r->date(QStringLiteral("到期日期"));
    d.发送日期 = r->dateTime(QStringLiteral("发送日期"));
    d.关联文件ID = r->toLong(QStringLiteral("关联文件ID"));
    // The old rule: NULL or "RTF" is rich text, every other word HTML; the
    // shared rule reads "HTML" in any case as HTML and everything else as RTF.
    d.html = IsHtmlKind(d.模板类型);
    // The two columns differ in form: 文件修改内容 is plain text, while 文件内容 holds encoded bytes that
    // need DecodeBody. After a send of an HTML document the first holds the filled text and the
    // second the frozen form, so reading the first keeps the fields editable. A draft never sent
    // has NULL there and falls to the second.
    if (d.html && !r->isNull(QStringLiteral("文件修改内容")))
        d.body = r->str(QStringLiteral("文件修改内容"));
    else
        d.body = DecodeBody(r->bytes(QStringLiteral("文件内容")));
    return d;
}

namespace {

// Matches a value only when it is the entire text between ">" and "</". With the title "A&B" it
// replaces ">A&amp;B</" first, then the unescaped ">A&B</", as a body may hold either form. A
// value inside a longer sentence stays as it is.
void restore(QString &body, const QString &value, const QString &placeholder)
{
    // An empty value would match "></" and put the placeholder into every empty element.
    if (value.isEmpty())
        return;
    const QString escaped = platform::html::escape(value);
    body.replace(QLatin1Char('>') + escaped + QStringLiteral("</"), QLatin1Char('>') + placeholder + QStringLiteral("</"));
    if (escaped != value)
        body.replace(QLatin1Char('>') + value + QStringLiteral("</"), QLatin1Char('>') + placeholder + QStringLiteral("</"));
}

} // namespace

// The order of the calls decides between equal values: if the title and the drafter's name are the
// same text, each match becomes 《标题》 and none is left for 《拟稿人》. The body is a copy, so the
// caller's text is unchanged.
QString RestorePlaceholders(const db::Db &db, QString body, const RestoreInput &in)
{
    restore(body, in.title, QStringLiteral("《标题》"));
    restore(body, in.drafterName, QStringLiteral("《拟稿人》"));
    restore(body, in.draftDate, QStringLiteral("《拟稿日期》"));
    // The date as shown may be spelled differently from the body, such as 2024/3/1 against
    // 2024-03-01, so the ISO form is tried too.
    if (in.draftDateValue.isValid())
        restore(body, in.draftDateValue.toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("《拟稿日期》"));
    // Must stay the same format as the send time SendSavedDraft fills in, or the text is not
    // found.
    if (in.sentAt.isValid())
        restore(body, in.sentAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QStringLiteral("《发送日期》"));
    restore(body, in.drafterEnglish, QStringLiteral("《拟稿人Eng》"));
    if (const auto post = db.queryOne(QStringLiteral("SELECT 岗位信息new.岗位名称, 职能部门new.职能部门名称 FROM 岗位信息new"
                                                     " INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号"
                                                     " WHERE 岗位信息new.岗位代号 = ?"),
                                      {in.postCode})) {
        restore(body, post->str(QStringLiteral("职能部门名称")), QStringLiteral("《拟稿部门》"));
        restore(body, post->str(QStringLiteral("岗位名称")), QStringLiteral("《拟稿岗位》"));
    }
    restore(body, in.dueDate, QStringLiteral("《到期日期》"));
    restore(body, in.urgency, QStringLiteral("《紧急程度》"));
    // Counts the attachments as they are now; if rows were added or removed since the send, the
    // old number no longer matches and stays in the body.
    const QString count = db.scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件附件 WHERE 行政文件ID = ?"), {in.documentId}).toString();
    if (!count.isEmpty()) {
        // What the send wrote ("2件"), and the bare count after its caption.
        // A count standing alone is not restored: a bare number is too common.
        body.replace(QStringLiteral(">附件数量：") + count + QStringLiteral("</"), QStringLiteral(">附件数量：《附件数量》</"));
        body.replace(QStringLiteral(">附件数量：") + count + QStringLiteral("件</"), QStringLiteral(">附件数量：《附件数量》</"));
    }
    // The approver is looked up as of the moment of sending, so without a post or a send time
    // there is nothing to search for.
    if (in.recipientPost.isEmpty() || !in.sentAt.isValid())
        return body;
    // Finds who held the post at sentAt: joined at or before it, and not yet left or left later.
    // Someone whose 离岗日期 equals sentAt is not counted. Where several match, the lowest ID comes
    // first.
    const auto holder = db.queryOne(QStringLiteral("SELECT 岗位员工new.员工代号, 员工档案.姓名, 岗位信息new.岗位名称, 职能部门new.职能部门名称"
                                                   " FROM 岗位员工new INNER JOIN 员工档案 ON 岗位员工new.员工代号 = 员工档案.工号"
                                                   " INNER JOIN 岗位信息new ON 岗位员工new.岗位代号 = 岗位信息new.岗位代号"
                                                   " INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号"
                                                   " WHERE 岗位员工new.岗位代号 = ? AND 岗位员工new.入岗日期 <= ?"
                                                   " AND (岗位员工new.离岗日期 IS NULL OR 岗位员工new.离岗日期 > ?) ORDER BY 岗位员工new.ID"),
                                    {in.recipientPost, in.sentAt, in.sentAt});
    if (!holder)
        return body;
    restore(body, holder->str(QStringLiteral("职能部门名称")), QStringLiteral("《审批部门》"));
    restore(body, holder->str(QStringLiteral("岗位名称")), QStringLiteral("《审批岗位》"));
    restore(body, holder->str(QStringLiteral("姓名")), QStringLiteral("《审批人》"));
    restore(body, EnglishName(db, holder->str(QStringLiteral("员工代号"))), QStringLiteral("《审批人Eng》"));
    return body;
}

} // namespace documents::drafting

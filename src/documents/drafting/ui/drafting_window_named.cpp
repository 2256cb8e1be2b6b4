// The drafting window's public procedures around opening, start-up,
// attachments and the send's body; each moves values between the controls
// and the drafting modules.
#include "drafting_window.h"

#include "documents/core/freezing.h"
#include "documents/drafting/drafting_attachments.h"
#include "documents/drafting/drafting_open.h"

#include "common/db.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"
#include "platform/web/webbodyview.h"

#include <QDir>
#include <QFileInfo>

namespace documents::drafting::gui {

void frmXZ文件草稿箱New::获取流转路径(const QString &documentId)
{
    // An id that is not a number becomes 0 in toLongLong, without an error. The flag is derived
    // from the loaded steps, and the grid is redrawn last so that it can show both.
    流转路径环节 = LoadStoredPath(db::main(), documentId.toLongLong());
    已设流转路径标志 = !流转路径环节.isEmpty();
    刷新Grid2();
}

void frmXZ文件草稿箱New::下载模板图片(qint64 templateId)
{
    // The pictures go to the same folder in which numberedPageBody writes the working page.
    WriteTemplatePictures(db::main(), templateId, HtmlFolder());
}

void frmXZ文件草稿箱New::读取紧急程度设置()
{
    Combo1->clear();
    Combo1->addItems(UrgencyLevels(db::main()));
    if (Combo1->count() > 0) { // an empty list does not stop the start-up
        Combo1->setCurrentIndex(0);
        // placeholderValues takes the urgency from this text box, not from the list, so the first
        // level must be copied over for a draft whose urgency nobody touches.
        Text2[6]->setText(Combo1->itemText(0));
    }
}

QString frmXZ文件草稿箱New::获取英文名(const QString &jobNo)
{
    return EnglishName(db::main(), jobNo);
}

QString frmXZ文件草稿箱New::恢复初始状态(const QString &text, const QString &BT, const QString &NGRQ,
                                      const QString &FSRQ, const QString & /*NGBM*/, const QString &NGGW,
                                      const QString &DQRQ, const QString &JJCD, const QString &SJGW,
                                      const QString &id)
{
    // The drafter's name and English name come from the session and the window, not from the
    // parameters, so 拟稿人英文名 must be set before the call. The draft date is passed both as text and
    // as a date; only its first ten characters are parsed, which drops a time of day. Text that
    // does not fit the pattern gives an invalid date.
    RestoreInput r;
    r.title = BT;
    r.drafterName = SessionEmployeeName;
    r.draftDate = NGRQ;
    r.draftDateValue = QDate::fromString(NGRQ.left(10), QStringLiteral("yyyy-MM-dd"));
    r.sentAt = QDateTime::fromString(FSRQ, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    r.drafterEnglish = 拟稿人英文名;
    r.postCode = NGGW;
    r.dueDate = DQRQ;
    r.urgency = JJCD;
    r.recipientPost = SJGW;
    r.documentId = id.toLongLong();
    return RestorePlaceholders(db::main(), text, r);
}

void frmXZ文件草稿箱New::SearchTempDirectory()
{
    // mkpath also creates missing parent folders and succeeds when the folder is already there, so
    // it can be called before every download.
    QDir().mkpath(DraftWorkFolder());
}

bool frmXZ文件草稿箱New::下载附件(const QString &id, const QString &path, bool fromTemplate)
{
    SearchTempDirectory();
    return DownloadAttachment(db::main(), id.toLongLong(), path, fromTemplate);
}

QString frmXZ文件草稿箱New::更新附件(const QString &current)
{
    // The chooser offers only files of the same type as the current one: a docx file gives the
    // filter *.docx, a name without a suffix gives *.*.
    const QString suffix = QFileInfo(current).suffix();
    const QString chosen = ui::dialogs().openFile(QString(), current,
                                                  QStringLiteral("指定文件格式 (*.") + (suffix.isEmpty() ? QStringLiteral("*") : suffix) + QLatin1Char(')'));
    // Cancelling returns the current path, so the caller can assign the result without checking
    // it.
    return chosen.isEmpty() ? current : chosen;
}

void frmXZ文件草稿箱New::添加单个附件()
{
    const QString file = ui::dialogs().openFile(QString(), QString(), DraftAttachmentFilter);
    if (file.isEmpty())
        return;
    // The list is what the grid is filled from: the row is added there first and the grid is then
    // rebuilt.
    AttachmentRow a;
    a.file = file;
    a.link = QStringLiteral("浏览");
    attachments << a;
    fillAttachmentGrid();
}

BodyNotReadError::BodyNotReadError() : SaveError(BodyNotReadText(QStringLiteral("保存"))) {}

QString BodyNotReadText(const QString &verb)
{
    // The text holds the marker twice, and a single arg call replaces both.
    return QStringLiteral("无法读取正文网页的内容（网页没有打开或没有响应），文件没有%1，已保存的正文不变。"
                          "请关闭本窗口，重新打开该文件后再%1。")
        .arg(verb);
}

QString BodyPageLoadingText() { return QStringLiteral("正在打开正文网页，请稍候……"); }

QString BodyPageReadingText() { return QStringLiteral("正在读取正文网页的内容，请稍候……"); }

QString BodyPageNotShownText(bool engine)
{
    // With true the engine works but did not show the page, and reopening may help; with false the
    // engine itself cannot be used.
    return engine ? QStringLiteral("正文网页没有打开（网页引擎没有显示它），正文不能编辑，文件不能保存或发送。"
                                   "请关闭本窗口，重新打开该文件。")
                  : QStringLiteral("本机的网页引擎不能使用，HTML格式的正文无法显示，文件不能保存或发送。请与管理员联系。");
}

QString frmXZ文件草稿箱New::获取网页内容(const QString &number)
{
    // The page with its live values and the number filled in. A page that
    // gives no body is never taken for an empty one: the save that asked
    // stops and writes nothing.
    const std::optional<QString> page = readBodyPage();
    // Only a missing value stops the save; a page that was read and is an empty string goes on.
    if (!page)
        throw BodyNotReadError();
    return numberedPageBody(*page, number);
}

QString frmXZ文件草稿箱New::numberedPageBody(const QString &page, const QString &number)
{
    // The filled page is written to the working folder and also returned. The number passes
    // through SafeFileName only for the file name; the page gets it unchanged.
    const QString body = FillNumberPlaceholder(page, number);
    const QString file = QStringLiteral("草稿") + SafeFileName(number) + QStringLiteral(".Html");
    WriteHtmlWorkingFile(HtmlFolder(), file, body);
    return body;
}

// ---- The send's body -------------------------------------------------------------

BodyPlaceholderValues frmXZ文件草稿箱New::placeholderValues() const
{
    // A snapshot of the controls at the moment of the call. The approver's English name is kept in
    // the Tag property of the name box and is empty if that was not set. The sending time is left
    // out here, and 获取发送网页内容 adds it.
    BodyPlaceholderValues v;
    v.title = Text2[0]->text();
    v.drafter = Text2[1]->text();
    v.draftDate = Text2[2]->text();
    v.drafterEnglish = 拟稿人英文名;
    v.deptName = Text2[3]->text();
    v.postName = Text2[4]->text();
    v.dueDate = Text2[5]->text();
    v.urgency = Text2[6]->text();
    v.attachmentCount = Label2[13]->text();
    v.approverDept = Text1[3]->text();
    v.approverPost = Text1[4]->text();
    v.approver = Text1[5]->text();
    v.approverEnglish = Text1[5]->property("Tag").toString();
    return v;
}

void frmXZ文件草稿箱New::发送文件内容处理(SendInput &send)
{
    // The values are supplied for both formats, but the callback is set for HTML only.
    send.html = bodyFormat == QLatin1String("HTML");
    send.values = placeholderValues();
    if (!send.html)
        return; // an RTF body is stored as it was saved
    // The send calls back inside its transaction with the moment of sending.
    send.fillAndFreeze = [this](const QString &sendTime, QString &body) {
        // The member carries the transaction's time into 获取发送网页内容 and is cleared afterwards, so a
        // later call outside a send asks the server again. The body is filled first and frozen
        // second. Freezing changes its argument, hence the copy: the caller gets the filled page
        // in body and the frozen one as the result. The callback holds this window and must not
        // outlive it.
        m_sendTime = sendTime;
        获取发送网页内容(body);
        m_sendTime.clear();
        QString frozen = body;
        return 发送网页内容(frozen);
    };
}

bool frmXZ文件草稿箱New::获取发送网页内容(QString &body)
{
    // Read again from the controls, so edits made after the send was prepared are included.
    BodyPlaceholderValues values = placeholderValues();
    values.sendTime = !m_sendTime.isEmpty() ? m_sendTime
                                            : common::ServerDateTime(db::main()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    body = FillBodyPlaceholders(body, values);
    return true;
}

QString frmXZ文件草稿箱New::发送网页内容(QString &body)
{
    // The argument is overwritten as well as returned; pass a copy to keep the editable page.
    body = FreezeFormFields(body);
    return body;
}

void frmXZ文件草稿箱New::获取input信息(const QString &tag)
{
    // The results are left in two members, which the next call overwrites.
    const InputField f = ReadInputField(tag);
    控件样式 = f.style;
    控件值 = f.value;
}

void frmXZ文件草稿箱New::获取TEXTAREA(QString &fragment)
{
    // The opening tag ends at the first closing bracket. Without one, the whole fragment is read
    // as the tag for its style and the text is empty.
    const qsizetype close = fragment.indexOf(QLatin1Char('>'));
    控件样式 = TextAreaParagraphStyle(close < 0 ? QStringView(fragment) : QStringView(fragment).left(close + 1));
    // The area's text: after the opening tag, up to its closing tag.
    QString text = close < 0 ? QString() : fragment.mid(close + 1);
    // The text ends where the first closing tag begins. A fragment cut off inside that tag may end
    // in a lone opening bracket, which is removed instead.
    const qsizetype end = text.indexOf(QStringLiteral("</"));
    if (end >= 0)
        text.truncate(end);
    else if (text.endsWith(QLatin1Char('<')))
        text.chop(1);
    // The lines are kept in the member, while the caller's fragment is replaced by the bare text
    // without its tags.
    文本区各行 = TextAreaLines(text);
    fragment = text;
}

void frmXZ文件草稿箱New::获取SELECT(QString &fragment)
{
    // A fragment may arrive without its closing tag; it is added, whatever the case of the
    // letters, so that FreezeFormFields gets a complete list.
    QString list = fragment;
    if (!list.contains(QStringLiteral("</select>"), Qt::CaseInsensitive))
        list += QStringLiteral("</SELECT>");
    fragment = FreezeFormFields(list);
}

} // namespace documents::drafting::gui

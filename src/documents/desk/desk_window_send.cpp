// The send of a draft from the desk's drafts and query lists: the desk reads
// the draft's path and names the recipient post, and freezes the body's live
// form fields through its own field readers; the routing send writes it all
// in one transaction.
#include "desk_window.h"

#include "documents/core/freezing.h"
#include "platform/ui.h"
#include "platform/web/webbodyview.h"

namespace documents::desk {

bool frmXZTavrin::发送草稿(DeskActions &actions, qint64 documentId, const QString &, int)
{
    if (!获取草稿文件路径(QString::number(documentId)))
        return false;
    DraftSendInput input;
    input.path = DraftPath;
    input.withRecipient = true;
    input.nameRecipient = [this](const QString &postCode) {
        PostNames n;
        获取名称(n.department, n.post, n.holder, n.holderEnglish, postCode);
        return n;
    };
    input.freeze = [this](const QString &filled) {
        QString body = filled;
        return 发送网页内容(body);
    };
    return actions.发送草稿(*this, documentId, input);
}

bool frmXZTavrin::发送草稿(const QString &documentId, const QString &listName, int index)
{
    const DeskList list = listName == QStringLiteral("草稿箱") ? DeskList::Drafts : DeskList::Query;
    const DeskGrid grid = list == DeskList::Drafts ? DeskGrid::DraftFiles : DeskGrid::QueryFiles;
    bool ok = false;
    const qint64 id = documentId.toLongLong(&ok);
    if (!ok)
        return false;
    if (!发送草稿(deskActions(), id, listName, index))
        return false;
    发件箱刷新();
    草稿箱刷新();
    if (grid == DeskGrid::QueryFiles)
        Label1_Click(106);
    return true;
}

bool frmXZTavrin::获取草稿文件路径(const QString &documentId)
{
    bool ok = false;
    const qint64 id = documentId.toLongLong(&ok);
    db::Rows rows;
    if (ok)
        rows = database().query(QStringLiteral("SELECT 部门, 岗位, 顺序, 是否主送 FROM XZ文件流转路径 WHERE 文件ID = ?"
                                               " ORDER BY 顺序, UniqueID"),
                                {id});
    if (rows.isEmpty()) {
        ui::MsgBox(QStringLiteral("您没有设置流转环节，请选择编辑草稿，设置流转环节"), ui::vbOKOnly);
        return false;
    }
    DraftPath.clear();
    for (const auto &r : rows)
        DraftPath << DraftPathStep{r.str(QStringLiteral("部门")), r.str(QStringLiteral("岗位")), r.toInt(QStringLiteral("顺序")),
                                   r.toInt(QStringLiteral("是否主送"))};
    return true;
}

void frmXZTavrin::获取名称(QString &department, QString &post, QString &holder, QString &holderEnglish, const QString &postCode)
{
    const auto p = database().queryOne(QStringLiteral("SELECT p.岗位名称, d.职能部门名称, e.姓名, e.英文名 FROM 岗位信息new p"
                                                      " JOIN 职能部门new d ON p.职能部门代号 = d.职能部门编号"
                                                      " LEFT JOIN 员工档案 e ON p.工号 = e.工号 WHERE p.岗位代号 = ?"),
                                       {postCode});
    if (!p)
        return;
    department = p->str(QStringLiteral("职能部门名称"));
    post = p->str(QStringLiteral("岗位名称"));
    holder = p->str(QStringLiteral("姓名"));
    holderEnglish = p->str(QStringLiteral("英文名"));
}

QString frmXZTavrin::获取网页内容()
{
    platform::WebBodyView *w = webView(DeskView::Main);
    // Empty when the page gives nothing: an empty body is never stored.
    return w ? w->BodyHtml().value_or(QString()) : QString();
}

QString frmXZTavrin::发送网页内容(QString &html)
{
    FormFieldConverters c;
    c.input = [this](const QString &tag) {
        获取input信息(tag);
        return QStringLiteral("<SPAN ") + FieldStyle + QLatin1Char('>') + FieldValue + QStringLiteral("</SPAN>");
    };
    c.textArea = [this](const QString &fragment) {
        QString area = fragment;
        获取TEXTAREA(area);
        return TextAreaParagraph(FieldStyle, FieldLines);
    };
    c.list = [this](const QString &fragment) {
        QString list = fragment;
        获取SELECT(list);
        return list;
    };
    html = FreezeFormFields(html, c);
    return html;
}

void frmXZTavrin::获取input信息(const QString &tag)
{
    const InputField f = ReadInputField(tag);
    FieldStyle = f.style;
    FieldValue = f.value;
}

void frmXZTavrin::获取TEXTAREA(QString &fragment)
{
    const TextAreaField f = ReadTextAreaField(fragment);
    FieldStyle = f.style;
    FieldLines = f.lines;
    fragment = f.text;
}

void frmXZTavrin::获取SELECT(QString &fragment)
{
    fragment = FrozenListSpan(fragment);
}

} // namespace documents::desk

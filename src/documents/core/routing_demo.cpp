// Demo documents of the approval road: a multi-stage document waiting for the
// operations manager (login 1004) whose next step is the administration
// officer (login 1012), a sealed document whose seal step waits for 1012 (the
// keeper of 行政专用章), a single-stage circulation for both, a document
// 1012 drafted that is still unanswered (withdrawable). The custom paths
// of 1004 come with the path demo. A related chain: the supplement 1012
// answered (re-reviewable from the reviewed list, with a .docx attachment to
// revise) names the purchase request; 1012's follow-up names the supplement.
#include "body.h"
#include "schema.h"

#include "common/db.h"
#include "common/zippackage.h"
#include "platform/clock.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QFile>

namespace documents {

namespace {

QString rd(const char *s) { return QString::fromUtf8(s); }

QByteArray utf16(const QString &s) { return EncodeBody(s); }

QString demoBody(const QString &title, const QString &text)
{
    return rd("<html><head><meta charset=\"utf-8\"></head><body>"
             "<div id=\"GZimgdiv\" style=\"background-image: url('印章位置.yzwz'); width:18cm; background-repeat: no-repeat;"
             " background-position: right bottom; min-height: 6cm;\">"
             "<h2 align=\"center\">") + title + rd("</h2><p>") + text + rd("</p>"
             "<p>审批意见：<INPUT value=\"\" style=\"WIDTH: 200px\"></p>"
             "<p align=\"right\">华庭物业管理有限公司</p></div></body></html>");
}

// A small word-processor document (the parts a reader needs).
QByteArray demoDocx(const QString &text)
{
    const QByteArray ns = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    return common::zip::pack({
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "<Override PartName=\"/word/settings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>"
         "</Types>"},
        {QStringLiteral("_rels/.rels"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
         "</Relationships>"},
        {QStringLiteral("word/_rels/document.xml.rels"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" Target=\"settings.xml\"/>"
         "</Relationships>"},
        {QStringLiteral("word/document.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document " + ns
                                  + "><w:body><w:p><w:r><w:t>" + text.toHtmlEscaped().toUtf8() + "</w:t></w:r></w:p></w:body></w:document>"},
        {QStringLiteral("word/settings.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:settings " + ns
                                  + "><w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"420\"/></w:settings>"},
    });
}

struct DemoStep {
    const char *dept, *post;
    int order;
    int state; // 0 pending, 1 agreed, 2 seal step pending
};

} // namespace

void FillRoutingDemo(const db::Db &db)
{
    const QDateTime now = platform::now();
    struct Doc {
        const char *number, *kind, *title, *routing, *seal;
        int approval;
        const char *drafterDept, *drafterPost, *drafter;
        QList<DemoStep> path;
        QList<DemoStep> delivered;
    };
    const QList<Doc> docs = {
        {"LZ-DEMO-001", "XZ05", "关于采购办公设备的请示", "多级", nullptr, 1, "1002", "P006", "1012",
         {{"1008", "P021", 1, 0}, {"1002", "P005", 2, 0}},
         {{"1008", "P021", 1, 0}}},
        {"LZ-DEMO-002", "XZ01", "关于调整节假日值班安排的决定", "多级", "行政专用章", 1, "1008", "P021", "1004",
         {{"1008", "P021", 1, 1}},
         {{"1008", "P021", 1, 1}, {"1002", "P006", -1, 2}}},
        {"LZ-DEMO-003", "XZ07", "消防安全检查情况通报", "单级", nullptr, 0, "1001", "P003", "1003",
         {{"1008", "P021", 0, 0}, {"1002", "P006", 0, 0}},
         {{"1008", "P021", 0, 0}, {"1002", "P006", 0, 0}}},
        {"LZ-DEMO-004", "XZ02", "关于借用会议室的函", "多级", nullptr, 0, "1002", "P006", "1012",
         {{"1001", "P003", 1, 0}},
         {{"1001", "P003", 1, 0}}},
    };
    QList<qint64> ids;
    for (const Doc &d : docs) {
        const QString title = rd(d.title);
        const QDateTime sent = now.addDays(-1);
        const qint64 id = db.insert(
            QStringLiteral("INSERT INTO XZ文件记录 (编号, 文件类型, 审批文件, 文件标题, 模板类型, 文件内容, 文件修改内容, 部门, 岗位, 拟稿人,"
                           " 拟稿日期, 紧急程度, 印章名称, 流转类型, 允许修改, 是否发送, 发送日期, 是否结束)"
                           " VALUES (?, ?, ?, ?, 'HTML', ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 1, ?, 0)"),
            {rd(d.number), rd(d.kind), d.approval, title, utf16(demoBody(title, rd("请审阅。"))), demoBody(title, rd("请审阅。")),
             rd(d.drafterDept), rd(d.drafterPost), rd(d.drafter), sent.date().startOfDay(), rd("普通"),
             d.seal ? QVariant(rd(d.seal)) : QVariant(), rd(d.routing), sent},
            QStringLiteral("UniqueID"));
        ids << id;
        for (const DemoStep &s : d.path)
            db.exec(QStringLiteral("INSERT INTO XZ文件流转路径 (文件ID, 部门, 岗位, 顺序, 是否主送, 显示收件人, 部门主管审批)"
                                   " VALUES (?, ?, ?, ?, 1, 0, 0)"),
                    {id, rd(s.dept), rd(s.post), s.order});
        for (const DemoStep &s : d.delivered) {
            const bool agreed = s.state == 1;
            db.exec(QStringLiteral("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 是否主送, 是否查阅, 盖章环节, 送达时间,"
                                   " 回复内容, 回复日期, 是否同意, 查阅人) VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?)"),
                    {id, rd(s.dept), rd(s.post), s.order, agreed ? 1 : 0, s.state == 2 ? 1 : 0, sent,
                     agreed ? QVariant(rd("同意")) : QVariant(), agreed ? QVariant(sent.addSecs(3600)) : QVariant(),
                     agreed ? 1 : 0, agreed ? QVariant(rd("1004")) : QVariant()});
        }
    }

    // The related chain.
    const QDateTime sent = now.addDays(-2);
    const auto related = [&](const char *number, const char *title, const char *drafterPost, const char *drafter, qint64 relatedTo) {
        const QString t = rd(title);
        return db.insert(QStringLiteral("INSERT INTO XZ文件记录 (编号, 文件类型, 审批文件, 文件标题, 模板类型, 文件内容, 文件修改内容, 部门, 岗位,"
                                        " 拟稿人, 拟稿日期, 紧急程度, 流转类型, 允许修改, 是否发送, 发送日期, 是否结束, 关联文件ID)"
                                        " VALUES (?, 'XZ05', 1, ?, 'HTML', ?, ?, '1008', ?, ?, ?, ?, '多级', 0, 1, ?, 0, ?)"),
                         {rd(number), t, utf16(demoBody(t, rd("补充说明见附件。"))), demoBody(t, rd("补充说明见附件。")), rd(drafterPost),
                          rd(drafter), sent.date().startOfDay(), rd("普通"), sent, relatedTo},
                         QStringLiteral("UniqueID"));
    };
    const qint64 supplement = related("LZ-DEMO-005", "关于采购办公设备的补充说明", "P021", "1004", ids.value(0));
    db.exec(QStringLiteral("INSERT INTO XZ文件流转路径 (文件ID, 部门, 岗位, 顺序, 是否主送, 显示收件人, 部门主管审批)"
                           " VALUES (?, '1002', 'P006', 1, 1, 0, 0), (?, '1001', 'P003', 2, 1, 0, 0)"),
            {supplement, supplement});
    db.exec(QStringLiteral("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 是否主送, 是否查阅, 送达时间, 回复内容, 回复日期, 是否同意, 查阅人)"
                           " VALUES (?, '1002', 'P006', 1, 1, 1, ?, ?, ?, 1, '1012'), (?, '1001', 'P003', 2, 1, 0, ?, NULL, NULL, 0, NULL)"),
            {supplement, sent, rd("同意，请按清单采购。"), sent.addSecs(3600), supplement, sent.addSecs(3600)});
    const QByteArray docx = demoDocx(rd("办公设备采购清单：打印机两台，碎纸机一台。"));
    if (!docx.isEmpty())
        db.exec(QStringLiteral("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名, 附件内容, 编辑人) VALUES (?, ?, 'docx', ?, '1004')"),
                {supplement, rd("采购清单"), docx});
    const qint64 followUp = related("LZ-DEMO-006", "关于办公设备到货验收的函", "P006", "1012", supplement);
    db.exec(QStringLiteral("INSERT INTO XZ文件流转路径 (文件ID, 部门, 岗位, 顺序, 是否主送, 显示收件人, 部门主管审批)"
                           " VALUES (?, '1008', 'P021', 1, 1, 0, 0)"),
            {followUp});
    db.exec(QStringLiteral("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 是否主送, 是否查阅, 送达时间) VALUES (?, '1008', 'P021', 1, 1, 0, ?)"),
            {followUp, sent});
}

} // namespace documents
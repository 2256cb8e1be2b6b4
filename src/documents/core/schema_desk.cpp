#include "schema.h"
#include "body.h"

#include "common/db.h"
#include "common/lookups.h"
#include "common/schema.h"
#include "platform/clock.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <tuple>

namespace documents {

void CreateDeskTables(const db::Db &db)
{
    // Urgency levels of documents, listed by 序 (the drafting window offers
    // them by name; 紧急程度 of a document stores the name).
    common::createTables(db, {
        QStringLiteral("CREATE TABLE XZ紧急程度 ("
                       " ID {ID},"
                       " 紧急程度 VARCHAR(50),"
                       " 时限 {FLOAT},"
                       " 岗位 VARCHAR(100),"
                       " 岗位编号 VARCHAR(20),"
                       " 序 INTEGER)"),
        // The query's cabinet finds the rows a user decided by the reader.
        QStringLiteral("CREATE INDEX IX_XZ文件流转情况_查阅人 ON XZ文件流转情况 (查阅人)"),
    });
}

namespace {

QString dk(const char *s) { return QString::fromUtf8(s); }

// A stored body: the text's UTF-16 code units.
QByteArray deskStoredBody(const QString &text)
{
    return EncodeBody(text);
}

// RTF of plain paragraphs, non-ASCII characters as \uN? escapes.
QString deskRtfBody(const QStringList &paragraphs)
{
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\n"
                                 "{\\colortbl ;\\red0\\green0\\blue0;}\n");
    for (const QString &p : paragraphs) {
        out += QStringLiteral("\\pard\\f0\\fs24 ");
        for (QChar c : p) {
            if (c.unicode() < 128)
                out += c;
            else
                out += QStringLiteral("\\u%1?").arg(qint16(c.unicode()));
        }
        out += QStringLiteral("\\par\n");
    }
    out += QStringLiteral("}");
    return out;
}

QByteArray deskDemoPicture()
{
    QImage img(160, 48, QImage::Format_ARGB32);
    img.fill(QColor(235, 244, 252));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(30, 90, 170));
    p.setPen(Qt::NoPen);
    p.drawEllipse(8, 8, 32, 32);
    p.setBrush(QColor(120, 170, 220));
    p.drawRect(50, 14, 100, 8);
    p.drawRect(50, 28, 70, 8);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

struct DeskDemoDoc {
    const char *number, *kind, *title, *dept, *post, *drafter;
    int approval, notice, announce;
    const char *routing; // 单级 / 多级
    bool html;
    int sentDaysAgo;     // -1: a draft
    int validDays;       // 到期日期 from today; 0 none
    int endState;        // 0 in flow, 1 approved, 2 rejected, 3 withdrawn
    bool looked;         // 查阅日期 set
    int editable;
};

struct DeskDemoStep {
    const char *dept, *post;
    int order, extra, main, seal;
    int repliedDaysAgo; // -1 pending
    const char *reply, *reader;
    bool lookBack;
    int unified;
};

} // namespace

void FillDeskDemo(const db::Db &db)
{
    const char *const levels[][2] = {{"普通", "0"}, {"急", "3"}, {"特急", "1"}, {"特提", "0.5"}};
    int order = 1;
    for (const auto &l : levels)
        db.exec(QStringLiteral("INSERT INTO XZ紧急程度 (紧急程度, 时限, 序) VALUES (?, ?, ?)"),
                {dk(l[0]), QString::fromLatin1(l[1]).toDouble(), order++});

    const QDateTime now = platform::now();
    const QDate today = now.date();
    // A current delegation of documents: the head of administration (P005)
    // lets the administration officer (P006, login 1012) act for the post.
    db.exec(dk("INSERT INTO 权限委托设置 (岗位, 受委托岗位, 委托类型, 委托开始日期, 委托结束日期) VALUES (?, ?, ?, ?, ?)"),
            {dk("P005"), dk("P006"), common::delegation::Documents, today.addDays(-3).startOfDay(),
             today.addMonths(2).startOfDay()});

    const QByteArray picture = deskDemoPicture();
    auto htmlBody = [](const QString &title, const QString &text) {
        return dk("<html><head><meta charset=\"utf-8\"><title>") + title + dk("</title></head><body>"
               "<p align=\"center\"><img src=\"fileimg/desk_demo_logo.png\"></p>"
               "<h2 align=\"center\">") + title + dk("</h2><p>") + text + dk("</p>"
               "<p align=\"right\">华庭物业管理有限公司</p></body></html>");
    };

    // One document with its routing rows.
    auto add = [&](const DeskDemoDoc &d, const QList<DeskDemoStep> &steps, const QList<std::pair<const char *, const char *>> &attachments = {}) {
        const QDateTime sent = d.sentDaysAgo < 0 ? QDateTime() : now.addDays(-d.sentDaysAgo).addSecs(-3600);
        const QString title = dk(d.title);
        const QString text = dk("各部门：") + title + dk("，请各相关岗位按要求阅处并及时反馈意见。");
        const QString body = d.html ? htmlBody(title, text) : deskRtfBody({title, text, dk("华庭物业管理有限公司")});
        const bool ended = d.endState != 0;
        const qint64 id = db.insert(
            dk("INSERT INTO XZ文件记录 (编号, 文件类型, 审批文件, 是否通知, 是否公告, 文件标题, 模板类型, 文件内容, 文件修改内容,"
              " 部门, 岗位, 拟稿人, 拟稿日期, 到期日期, 紧急程度, 流转类型, 允许修改, 是否发送, 发送日期, 是否结束, 结束日期,"
              " 是否同意, 撤销, 撤销日期, 查阅日期)"
              " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {d.number ? QVariant(dk(d.number)) : QVariant(), dk(d.kind), d.approval, d.notice, d.announce, title,
             d.html ? dk("HTML") : dk("RTF"), deskStoredBody(body), sent.isValid() ? QVariant(body) : QVariant(), dk(d.dept),
             dk(d.post), dk(d.drafter), (sent.isValid() ? sent : now).addDays(-1),
             d.validDays ? QVariant(today.addDays(d.validDays).startOfDay()) : QVariant(), dk("普通"), dk(d.routing),
             d.editable, sent.isValid() ? 1 : 0, sent.isValid() ? QVariant(sent) : QVariant(), ended ? 1 : 0,
             ended ? QVariant(now.addDays(-1)) : QVariant(), d.endState == 1 ? QVariant(1) : d.endState == 2 ? QVariant(0) : QVariant(),
             d.endState == 3 ? 1 : 0, d.endState == 3 ? QVariant(now.addDays(-1)) : QVariant(),
             d.looked ? QVariant(now.addDays(-1)) : QVariant()},
            QStringLiteral("UniqueID"));
        if (d.html)
            db.exec(dk("INSERT INTO XZ文件记录图片 (FileID, ImageName, Image) VALUES (?, ?, ?)"),
                    {id, dk("fileimg/desk_demo_logo.png"), picture});
        for (const DeskDemoStep &s : steps) {
            const QDateTime replied = s.repliedDaysAgo < 0 ? QDateTime() : now.addDays(-s.repliedDaysAgo);
            db.exec(dk("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 附加顺序, 是否主送, 是否查阅, 查阅人, 盖章环节, 送达时间,"
                      " 回复内容, 回复日期, 是否同意, 统一回复, 要求回看日期, CzyDH, updatedate)"
                      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {id, dk(s.dept), dk(s.post), s.order, s.extra, s.main, replied.isValid() ? 1 : 0,
                     s.reader ? QVariant(dk(s.reader)) : QVariant(), s.seal, sent.isValid() ? sent : now,
                     s.reply ? QVariant(dk(s.reply)) : QVariant(), replied.isValid() ? QVariant(replied) : QVariant(),
                     replied.isValid() ? 1 : 0, s.unified, s.lookBack ? QVariant(now.addSecs(-7200)) : QVariant(),
                     dk(d.drafter), sent.isValid() ? sent : now});
        }
        for (const auto &[name, ext] : attachments) {
            const QByteArray content = (dk("附件：") + dk(name) + dk("\r\n")).toUtf8();
            const qint64 a = db.insert(dk("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名, 附件内容, 编辑人) VALUES (?, ?, ?, ?, ?)"),
                                       {id, dk(name), dk(ext), content, dk(d.drafter)}, QStringLiteral("UniqueID"));
            if (QString::fromUtf8(name).contains(dk("清单"))) {
                const qint64 copy = db.insert(
                    dk("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名, 附件内容, 原附件ID, 编辑人) VALUES (?, ?, ?, ?, ?, ?)"),
                    {id, dk("修订_") + dk(name), dk(ext), content, a, dk("1012")}, QStringLiteral("UniqueID"));
                db.exec(dk("UPDATE XZ文件附件 SET 修订附件ID = ? WHERE UniqueID = ?"), {copy, a});
            }
        }
        return id;
    };

    // ---- On the desks of 1012 (P006, acting for P005) and 1004 (P021, P030) ----
    add({"通2025001", "XZ03", "关于春节假期值班安排的通知", "1002", "P005", "1005", 0, 1, 0, "单级", true, 2, 20, 0, false, 0},
        {{"1002", "P006", 0, 0, 1, 0, -1, nullptr, nullptr, false, 0},
         {"1008", "P021", 0, 0, 1, 0, 1, "已阅，按安排执行", "1004", false, 0},
         {"100803", "P030", 0, 0, 0, 0, -1, nullptr, nullptr, false, 0}},
        {{"值班表", "xlsx"}});
    add({"通2025002", "XZ03", "关于调整物业服务中心作息时间的通知", "1001", "P003", "1003", 0, 1, 0, "单级", false, 5, -2, 0, false, 0},
        {{"1002", "P006", 0, 0, 1, 0, 3, "收到", "1012", false, 0}, {"1008", "P021", 0, 0, 1, 0, -1, nullptr, nullptr, false, 0}});
    add({"通2025003", "XZ03", "关于启用新版行政专用章的通知", "1002", "P007", "1013", 0, 1, 0, "单级", true, 1, 30, 0, false, 0},
        {{"1002", "P006", -1, 0, 1, 1, -1, nullptr, nullptr, false, 0}});
    add({"公告2025-001", "XZ04", "2025年度优秀员工评选结果公告", "1001", "P003", "1003", 0, 0, 1, "多级", true, 3, 15, 0, false, 0},
        {{"1002", "P006", 1, 0, 1, 0, -1, nullptr, nullptr, false, 0}, {"1008", "P021", 1, 0, 1, 0, -1, nullptr, nullptr, false, 0}});
    add({"请行政2025-0001", "XZ05", "关于采购办公设备的请示", "1002", "P007", "1013", 1, 0, 0, "多级", false, 1, 0, 0, false, 1},
        {{"1002", "P006", 1, 0, 1, 0, -1, nullptr, nullptr, false, 0}},
        {{"采购清单", "txt"}, {"报价单", "txt"}});
    add({"请运营2025-0001", "XZ05", "关于翠湖苑电梯维保费用的请示", "1002", "P006", "1012", 1, 0, 0, "多级", true, 2, 0, 0, false, 1},
        {{"1008", "P021", 1, 0, 1, 0, -1, nullptr, nullptr, false, 0}}, {{"维保合同", "txt"}});
    add({"请行政2025-0002", "XZ05", "关于行政人事部增设档案柜的请示", "1002", "P007", "1013", 1, 0, 0, "多级", true, 1, 0, 0, false, 0},
        {{"1002", "P005", 1, 0, 1, 0, -1, nullptr, nullptr, false, 0}});
    add({"函品质2025-0001", "XZ02", "关于加强小区消防安全管理的函", "1005", "P015", "1008", 0, 0, 0, "单级", true, 2, 0, 0, false, 0},
        {{"1002", "P006", 0, 0, 0, 0, -1, nullptr, nullptr, false, 0},
         {"1008", "P021", 0, 0, 1, 0, -1, nullptr, nullptr, false, 0},
         {"100803", "P030", 0, 1, 1, 0, -1, nullptr, nullptr, false, 1}});

    // ---- Outboxes -----------------------------------------------------------------
    add({"请行政2025-0003", "XZ05", "办公用品年度采购申请", "1002", "P006", "1012", 1, 0, 0, "多级", true, 8, 0, 1, false, 0},
        {{"1002", "P005", 1, 0, 1, 0, 6, "同意采购", "1005", false, 0}});
    add({"请行政2025-0004", "XZ05", "关于更换行政车辆的请示", "1002", "P006", "1012", 1, 0, 0, "多级", false, 9, 0, 2, true, 0},
        {{"1002", "P005", 1, 0, 1, 0, 7, "暂缓，明年预算再议", "1005", false, 0}});
    add({"阅2025-001", "XZ07", "二〇二五年第一季度行政工作简报", "1002", "P006", "1012", 0, 0, 0, "单级", true, 3, 0, 0, false, 0},
        {{"100804", "P036", 0, 0, 1, 0, -1, nullptr, nullptr, false, 0}});
    add({"函行政2025-0001", "XZ02", "关于借用会议室的函（已撤回）", "1002", "P006", "1012", 0, 0, 0, "单级", true, 4, 0, 3, false, 0},
        {});
    add({"请运营2025-0002", "XZ05", "丽景湾停车场改造方案请示", "1008", "P021", "1004", 1, 0, 0, "多级", true, 10, 0, 1, false, 0},
        {{"1001", "P002", 1, 0, 1, 0, 8, "同意实施", "1002", false, 0}});

    // ---- Cabinets: reviewed and look-back -----------------------------------------
    add({"华庭发2025-001", "XZ01", "关于印发《公司考勤管理办法》的通知", "1001", "P003", "1003", 1, 0, 0, "多级", true, 12, 0, 1, false, 0},
        {{"1002", "P006", 1, 0, 1, 0, 11, "同意", "1012", true, 0},
         {"1008", "P021", 2, 0, 1, 0, 10, "同意，请各服务中心执行", "1004", true, 0}});
    add({"函2025-0005", "XZ02", "关于年度消防演练的函", "1005", "P015", "1008", 0, 0, 0, "单级", false, 6, 0, 0, false, 0},
        {{"1002", "P006", 0, 0, 1, 0, 5, "已安排", "1012", false, 0}, {"1008", "P021", 0, 0, 1, 0, 4, "收到", "1004", false, 0},
         {"100801", "P022", 0, 0, 1, 0, -1, nullptr, nullptr, false, 0}});

    // ---- Drafts ---------------------------------------------------------------
    // Saved drafts, so numbered as the drafting window's first save numbers
    // them (with the numbering columns of that save).
    const qint64 letter = add({"函行政2025-0002", "XZ02", "关于办公区域节能降耗的函（草稿）", "1002", "P006", "1012", 0, 0, 0, "单级", true, -1, 0, 0, false, 0}, {});
    const qint64 request = add({"请运营2025-0003", "XZ05", "关于服务中心人员增补的请示（草稿）", "1008", "P021", "1004", 1, 0, 0, "多级", false, -1, 0, 0, false, 0}, {});
    for (const auto &[id, head, serial] : {std::tuple{letter, "函", 2}, std::tuple{request, "请", 3}})
        db.exec(dk("UPDATE XZ文件记录 SET 文头 = ?, 年 = 2025, 月 = 12, 日 = 15, 流水号 = ? WHERE UniqueID = ?"), {dk(head), serial, id});
}

} // namespace documents

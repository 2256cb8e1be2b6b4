/*
 * Fills a database with sample data for the archive views: sixty finished documents, each with
 * three answered routing rows, one picture, ten attachments and three custom paths. The values
 * come from the loop index, the tables below and one reading of the clock, with nothing random.
 * Employees, posts, departments and kinds are named by code and not inserted here, so they must
 * already be in the database. Each document goes in first, as its routing rows, picture and
 * attachment carry the id that insert returns.
 */
#include "archive.h"

#include "common/dialect.h"
#include "documents/paths/custom_paths.h"
#include "documents/routing/routing_engine.h"

#include <QBuffer>
#include <algorithm>
#include <QHash>
#include <QImage>
#include <QPainter>

namespace documents::archive {

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

// An RTF body with the text written as \u escapes.
QString rtfBody(const QString &text)
{
    QString body = QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\n"
                                  "{\\colortbl ;\\red0\\green0\\blue0;}\n\\pard\\f0\\fs24 ");
    for (const QChar c : text) {
        if (c.unicode() < 128)
            body += c;
        else
            body += QStringLiteral("\\u") + QString::number(qint16(c.unicode())) + QStringLiteral("?");
    }
    return body + QStringLiteral("\\par }");
}

QByteArray demoPicture()
{
    QImage img(240, 80, QImage::Format_RGB32);
    img.fill(QColor(230, 240, 255));
    QPainter p(&img);
    p.setPen(QPen(QColor(30, 90, 180), 4));
    p.drawRect(4, 4, 232, 72);
    p.fillRect(20, 20, 60, 40, QColor(30, 90, 180));
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

struct Drafter {
    const char *employee, *dept, *post;
};
// Drafters and kinds are both picked by i % 5, so each drafter keeps one kind throughout: 1003
// drafts only XZ01.
const Drafter kDrafters[] = {
    {"1003", "1001", "P003"}, {"1005", "1002", "P005"}, {"1006", "1003", "P008"},
    {"1012", "1002", "P006"}, {"1004", "1008", "P021"},
};
struct Kind {
    const char *code;
    bool multi;
};
const Kind kKinds[] = {{"XZ01", true}, {"XZ02", false}, {"XZ05", true}, {"XZ07", false}, {"XZ04", true}};
const char *kTitles[] = {"关于调整保洁服务标准的通知", "关于召开季度经营分析会的函", "关于购置监控设备的请示",
                         "年度消防演练安排",           "关于春节期间值班安排的公告", "关于加强装修管理的通知",
                         "关于外墙清洗费用的请示",     "业主满意度调查结果通报",     "关于电梯年检的联系函",
                         "关于车辆管理办法的通知"};
// The posts a document passes, by step.
const char *kMultiPath[] = {"P003", "P002", "P001"};
const char *kSinglePath[] = {"P003", "P005", "P008"};
const char *kPostDept(const char *post)
{
    // Built once, on the first call; a post not listed gets department 10.
    static const QHash<QString, const char *> depts = {{"P001", "10"}, {"P002", "10"}, {"P003", "1001"},
                                                       {"P005", "1002"}, {"P008", "1003"}};
    return depts.value(QString::fromLatin1(post), "10");
}
const char *kReplies[] = {"同意。", "同意，请按程序办理。", "已阅，按此执行。", "请补充费用明细后再报。"};

} // namespace

void FillArchiveDemo(const db::Db &db)
{
    const db::Engine e = db.engine();
    // Times are measured from the server's clock, which may differ from this machine's; the local
    // clock serves only if the server's answer is no valid date-time.
    QDateTime now = db.scalar(QStringLiteral("SELECT ") + db::sql::serverNow(e)).toDateTime();
    if (!now.isValid())
        now = QDateTime::currentDateTime();
    const QDate today = now.date();
    const QByteArray picture = demoPicture();

    // About sixty finished documents over the last three months, one every
    // day and a half, the newest this week. Each was sent, answered and ended
    // by the server's now, never later.
    for (int i = 0; i < 60; ++i) {
        const Drafter &d = kDrafters[i % 5];
        const Kind &k = kKinds[i % 5];
        // The division drops the fraction: i = 0, 1, 2, 3 go back 0, 1, 3 and 4 days, and i = 59
        // goes back 88. Hours run from 9 to 16. The cap at an hour before now matters for today's
        // document, whose 09:00 may still lie ahead.
        const QDateTime sent = std::min(QDateTime(today.addDays(-(i * 3) / 2), QTime(9 + i % 8, (i * 7) % 60)),
                                        now.addSecs(-3600));
        // Since sent is at least an hour before now, ended falls at least an hour after it, which
        // leaves room for three replies in rising order.
        const QDateTime ended = std::min(sent.addDays(2), now);
        const QDateTime drafted = sent.addSecs(-3600 * 20);
        const QString title = u(kTitles[i % 10]);
        const bool html = i % 3 == 0;
        const QString body = html ? QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><h2 align=\"center\">") +
                                        title + QStringLiteral("</h2><p>各部门：</p><p>") + title +
                                        QStringLiteral("，请遵照执行。</p>") +
                                        (i == 0 ? QStringLiteral("<p><img src=\"fileimg/archive_demo.png\"></p>") : QString()) +
                                        QStringLiteral("<p align=\"right\">华庭物业管理有限公司</p></body></html>")
                                  : rtfBody(title + QStringLiteral("：请各部门遵照执行。"));
        const QString number = QStringLiteral("存档〔") + QString::number(sent.date().year()) + QStringLiteral("〕") +
                               QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')) + QStringLiteral("号");
        // 审批文件 is 1 for multi-level kinds only, and RoutingStatisticsSql lists just those. 是否结束 1
        // and 是否作废 0 are what the cabinet listing asks for. Every fourth document has a due date,
        // the others a typed null.
        const qint64 id = db.insert(
            QStringLiteral("INSERT INTO XZ文件记录 (编号, 文头, 年, 流水号, 分隔符, 文件类型, 审批文件, 文件标题, 模板类型, 文件内容,"
                           " 部门, 岗位, 拟稿人, 拟稿日期, 到期日期, 紧急程度, 流转类型, 是否发送, 发送日期, 是否结束, 结束日期,"
                           " 是否作废, 是否同意)"
                           " VALUES (?, '存档', ?, ?, '〔', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '一般', ?, 1, ?, 1, ?, 0, 1)"),
            {number, sent.date().year(), i + 1, u(k.code), k.multi ? 1 : 0, title, html ? QStringLiteral("HTML") : QStringLiteral("RTF"),
             routing::BodyBytes(body), u(d.dept), u(d.post), u(d.employee), drafted,
             i % 4 == 0 ? QVariant(sent.addDays(10)) : QVariant(QMetaType(QMetaType::QDateTime)),
             k.multi ? QStringLiteral("多级") : QStringLiteral("单级"), sent, ended},
            QStringLiteral("UniqueID"));
        // 顺序 runs 1, 2, 3 for multi-level and stays 0 for single-level, which is how
        // LoadViewedDocument tells them apart.
        for (int s = 0; s < 3; ++s) {
            const char *post = k.multi ? kMultiPath[s] : kSinglePath[s];
            // Replies fall at a quarter, half and three quarters of the way: with two full days,
            // 12, 24 and 36 hours after sending.
            const QDateTime replied = sent.addSecs(sent.secsTo(ended) * (s + 1) / 4);
            // The post's holder read and answered the step.
            db.exec(QStringLiteral("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 是否主送, 是否查阅, 查阅人, 送达时间, 回复内容, 回复日期, 是否同意)"
                                   " VALUES (?, ?, ?, ?, 1, 1, (SELECT 工号 FROM 岗位信息new WHERE 岗位代号 = ?), ?, ?, ?, 1)"),
                    {id, u(kPostDept(post)), u(post), k.multi ? s + 1 : 0, u(post), sent, u(kReplies[(i + s) % 4]), replied});
        }
        // The name must equal the src in the first document's body, which is HTML because 0 % 3 is
        // 0.
        if (i == 0)
            db.exec(QStringLiteral("INSERT INTO XZ文件记录图片 (FileID, ImageName, Image) VALUES (?, 'fileimg/archive_demo.png', ?)"),
                    {id, picture});
        if (i % 6 == 1)
            db.exec(QStringLiteral("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名, 附件内容) VALUES (?, ?, 'txt', ?)"),
                    {id, title + QStringLiteral("说明"), (title + QStringLiteral("\n附件说明：详见正文。\n")).toUtf8()});
    }

    // A personal path of 陈志强 (login 1004) and two public ones.
    struct PathDemo {
        const char *owner, *name;
        bool stepByStep;
        QList<const char *> posts;
    };
    const PathDemo paths[] = {
        {"1004", "工程审批", true, {"P021", "P002", "P001"}},
        {"00000000", "财务审批", true, {"P009", "P008", "P002"}},
        {"00000000", "行政会签", false, {"P005", "P003", "P001"}},
    };
    for (const PathDemo &p : paths) {
        const auto w = paths::CreatePath(db, u(p.owner), u(p.name), p.stepByStep);
        // Steps are appended in the order of the list; a post for which PostAsStep gives nothing
        // is left out and the path is shorter.
        for (const char *post : p.posts)
            if (const auto step = paths::PostAsStep(db, u(post)))
                paths::AppendStep(db, w.id, *step);
    }
}

} // namespace documents::archive

#include "schema.h"

#include "common/db.h"
#include "common/schema.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>

namespace documents {

void CreateDocumentRecordTables(const db::Db &db)
{
    common::createTables(db, {
        // The document record: one row per document, draft or sent. The body
        // (文件内容) is the text's UTF-16LE code units; 文件修改内容 is the
        // reviewers' working copy, NULL while the document is a draft.
        QStringLiteral("CREATE TABLE XZ文件记录 ("
                       " UniqueID {ID},"
                       " 编号 VARCHAR(100),"
                       " 文头 VARCHAR(50),"
                       " 年 INTEGER,"
                       " 月 INTEGER,"
                       " 日 INTEGER,"
                       " 流水号 SMALLINT,"
                       " 分隔符 VARCHAR(10),"
                       " 文件类型 VARCHAR(50),"
                       " 审批文件 SMALLINT DEFAULT 0,"
                       " 是否通知 {BIT} DEFAULT 0,"
                       " 是否公告 {BIT} DEFAULT 0,"
                       " 关联文件ID INTEGER,"
                       " 文件标题 {TEXT},"
                       " 模板类型 VARCHAR(10),"
                       " 文件内容 {BLOB},"
                       " 文件修改内容 {TEXT},"
                       " 部门 VARCHAR(20),"
                       " 岗位 VARCHAR(20),"
                       " 拟稿人 VARCHAR(20),"
                       " 拟稿日期 {DATETIME},"
                       " 到期日期 {DATETIME},"
                       " 紧急程度 VARCHAR(50),"
                       " 印章名称 VARCHAR(100),"
                       " 流转类型 VARCHAR(10),"
                       " 允许修改 SMALLINT DEFAULT 0,"
                       " 收件岗位 VARCHAR(20),"
                       " 是否发送 SMALLINT DEFAULT 0,"
                       " 发送日期 {DATETIME},"
                       " 是否回复 SMALLINT DEFAULT 0,"
                       " 是否作废 SMALLINT DEFAULT 0,"
                       " 是否结束 {BIT} DEFAULT 0,"
                       " 结束日期 {DATETIME},"
                       " 是否同意 SMALLINT,"
                       " 撤销 SMALLINT DEFAULT 0,"
                       " 撤销日期 {DATETIME},"
                       " 查阅日期 {DATETIME},"
                       " 拒绝盖章 SMALLINT DEFAULT 0,"
                       " 盖章人 VARCHAR(20),"
                       " 盖章日期 {DATETIME},"
                       " 对应合同编号 VARCHAR(50),"
                       " CzyDH VARCHAR(20),"
                       " updatedate {DATETIME})"),
        // Document numbers are unique: two workstations numbering under one
        // prefix at once collide here instead of sharing a number.
        QStringLiteral("CREATE UNIQUE INDEX UX_XZ文件记录_编号 ON XZ文件记录 (编号)"),
        // The serial search of numbering looks under one prefix.
        QStringLiteral("CREATE INDEX IX_XZ文件记录_文头 ON XZ文件记录 (文头, 流水号)"),
        // The desk's lists: documents of a post, drafts of a drafter.
        QStringLiteral("CREATE INDEX IX_XZ文件记录_岗位 ON XZ文件记录 (岗位, 发送日期)"),
        QStringLiteral("CREATE INDEX IX_XZ文件记录_拟稿人 ON XZ文件记录 (拟稿人, 发送日期)"),
        QStringLiteral("CREATE INDEX IX_XZ文件记录_关联 ON XZ文件记录 (关联文件ID)"),
        // The cabinet and the routing statistics list a period of sending.
        QStringLiteral("CREATE INDEX IX_XZ文件记录_发送日期 ON XZ文件记录 (发送日期)"),
        // The desk finds the notices and announcements, a few among all
        // documents, without reading the others.
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_XZ文件记录_通知公告 ON XZ文件记录 (UniqueID, 到期日期)"
                       " WHERE 是否通知 = 1 OR 是否公告 = 1"),

        // The planned routing path of a document: one row per step.
        QStringLiteral("CREATE TABLE XZ文件流转路径 ("
                       " UniqueID {ID},"
                       " 文件ID INTEGER NOT NULL,"
                       " 部门 VARCHAR(20),"
                       " 岗位 VARCHAR(20),"
                       " 顺序 INTEGER DEFAULT 0,"
                       " 是否主送 SMALLINT DEFAULT 0,"
                       " 显示收件人 SMALLINT DEFAULT 0,"
                       " 部门主管审批 SMALLINT DEFAULT 0,"
                       " 是否查阅 SMALLINT,"
                       " CzyDH VARCHAR(20),"
                       " updatedate {DATETIME})"),
        QStringLiteral("CREATE INDEX IX_XZ文件流转路径_文件 ON XZ文件流转路径 (文件ID, 顺序)"),
        QStringLiteral("CREATE INDEX IX_XZ文件流转路径_岗位 ON XZ文件流转路径 (岗位)"),

        // The attachments of a document, with their files.
        QStringLiteral("CREATE TABLE XZ文件附件 ("
                       " UniqueID {ID},"
                       " 行政文件ID INTEGER NOT NULL,"
                       " 附件标题 {TEXT},"
                       " 扩展名 VARCHAR(50),"
                       " 附件内容 {BLOB},"
                       " 原附件ID INTEGER,"
                       " 修订附件ID INTEGER,"
                       " 模板附件 SMALLINT DEFAULT 0,"
                       " 编辑人 VARCHAR(20),"
                       " CzyDH VARCHAR(20),"
                       " updatedate {DATETIME})"),
        QStringLiteral("CREATE INDEX IX_XZ文件附件_文件 ON XZ文件附件 (行政文件ID)"),

        // The pictures of an HTML body (and stamped seals).
        QStringLiteral("CREATE TABLE XZ文件记录图片 ("
                       " ID {ID},"
                       " FileID INTEGER NOT NULL,"
                       " ImageName VARCHAR(255),"
                       " Image {BLOB})"),
        QStringLiteral("CREATE INDEX IX_XZ文件记录图片_文件 ON XZ文件记录图片 (FileID)"),

        // Which departments may use a kind that is not public.
        QStringLiteral("CREATE TABLE 文件使用部门设置 ("
                       " ID {ID},"
                       " 文件编号 VARCHAR(50),"
                       " 部门 VARCHAR(20))"),
        QStringLiteral("CREATE INDEX IX_文件使用部门设置_部门 ON 文件使用部门设置 (部门, 文件编号)"),

        // The body template of a kind, and the pictures of HTML templates.
        QStringLiteral("CREATE TABLE XZ文件模板 ("
                       " ID {ID},"
                       " 行政文件ID INTEGER,"
                       " 文件编号 VARCHAR(50),"
                       " 模板标题 VARCHAR(255),"
                       " 模板文件类型 VARCHAR(10),"
                       " 模板内容 {TEXT})"),
        QStringLiteral("CREATE INDEX IX_XZ文件模板_类型 ON XZ文件模板 (行政文件ID)"),
        QStringLiteral("CREATE TABLE XZ文件模板图片 ("
                       " ID {ID},"
                       " TemplatID INTEGER,"
                       " ImageName VARCHAR(255),"
                       " Image {BLOB})"),
        QStringLiteral("CREATE INDEX IX_XZ文件模板图片_模板 ON XZ文件模板图片 (TemplatID)"),
    });
    // A send writes a body of a megabyte or more into both body columns. On a
    // PostgreSQL server that has LZ4 (version 14 and later, built with it)
    // they are compressed with it: the default compression takes several
    // times as long for the same bodies.
    if (db.engine() == db::Engine::PostgreSQL
        && db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_settings"
                                    " WHERE name = 'default_toast_compression' AND 'lz4' = ANY(enumvals)"))
                   .toInt()
               > 0)
        db.exec(QStringLiteral("ALTER TABLE XZ文件记录 ALTER COLUMN 文件内容 SET COMPRESSION lz4,"
                               " ALTER COLUMN 文件修改内容 SET COMPRESSION lz4"));
}

} // namespace documents

namespace documents {

namespace {

QByteArray utf16le(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Plain text as RTF: characters beyond ASCII as \uN? escapes, one paragraph a line.
QString rtfOf(const QStringList &paragraphs)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\r\n"
                                 "{\\colortbl ;\\red0\\green0\\blue0;}\r\n");
    for (const QString &p : paragraphs) {
        QString line = QStringLiteral("\\pard\\f0\\fs24 ");
        for (QChar c : p) {
            if (c.unicode() < 128) {
                if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
                    line += QLatin1Char('\\');
                line += c;
            } else {
                line += QStringLiteral("\\u%1?").arg(qint16(c.unicode()));
            }
        }
        rtf += line + QStringLiteral("\\par\r\n");
    }
    return rtf + QStringLiteral("}\r\n");
}

QByteArray demoPicture()
{
    QImage img(120, 40, QImage::Format_RGB32);
    img.fill(QColor(40, 90, 160));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

} // namespace

void FillDraftingDemo(const db::Db &db)
{
    const auto u = [](const char *s) { return QString::fromUtf8(s); };
    const auto kindId = [&](const char *code) {
        return db.scalar(QStringLiteral("SELECT ID FROM XZ文件名称 WHERE 文件编号 = ?"), {u(code)}).toLongLong();
    };
    // An RTF template with its four placeholders (company documents, expense
    // requests), and an HTML notice with every kind of field, the header
    // placeholders, a row that may be repeated and a picture.
    const QString rtf = rtfOf({u("{文件编号}"), u("{主题}"), u("发文部门：{所属部门}    紧急程度：{紧急程度}"), QString(),
                               u("各部门："), u("    正文内容请在此处填写。"), QString(), u("特此通知。")});
    for (const char *code : {"XZ01", "XZ05"})
        db.exec(QStringLiteral("INSERT INTO XZ文件模板 (行政文件ID, 文件编号, 模板标题, 模板文件类型, 模板内容) VALUES (?, ?, ?, ?, ?)"),
                {kindId(code), u(code), u("公文模板.rtf"), QStringLiteral("RTF"), rtf});
    const QString html = u(
        "<html><head><meta charset=\"utf-8\"><title>内部通知</title></head><body>"
        "<p align=\"center\"><img src=\"fileimg/notice_logo.png\"></p>"
        "<h2 align=\"center\">《标题》</h2><p align=\"center\">《编号自动生成》</p>"
        "<table border=\"1\" cellspacing=\"0\" width=\"100%\">"
        "<tr><td>拟稿部门</td><td>《拟稿部门》</td><td>拟稿人</td><td>《拟稿人》</td></tr>"
        "<tr><td>拟稿日期</td><td>《拟稿日期》</td><td>紧急程度</td><td>《紧急程度》</td></tr>"
        "<tr><td>通知对象</td><td colspan=\"3\"><input name=\"对象\" style=\"WIDTH: 300px\" value=\"全体员工\"></td></tr>"
        "<tr><td>地点</td><td><select name=\"地点\"><option>一楼会议室</option><option>三楼会议室</option></select></td>"
        "<td>需回执</td><td><input type=\"checkbox\" name=\"回执\"></td></tr>"
        "<tr name=\"安排\"><td>安排</td><td colspan=\"3\"><input name=\"安排\" style=\"WIDTH: 300px\" value=\"\"></td></tr>"
        "<tr><td>内容</td><td colspan=\"3\"><textarea name=\"内容\" rows=\"5\" style=\"WIDTH: 100%; FONT-SIZE: 12pt\"></textarea></td></tr>"
        "</table><p>附件数量：《附件数量》</p><p>到期日期：《到期日期》</p><p>发送日期：《发送日期》</p></body></html>");
    const qint64 htmlTemplate = db.insert(QStringLiteral("INSERT INTO XZ文件模板 (行政文件ID, 文件编号, 模板标题, 模板文件类型, 模板内容) VALUES (?, ?, ?, ?, ?)"),
                                          {kindId("XZ03"), u("XZ03"), u("内部通知.html"), QStringLiteral("HTML"), html});
    db.exec(QStringLiteral("INSERT INTO XZ文件模板图片 (TemplatID, ImageName, Image) VALUES (?, ?, ?)"),
            {htmlTemplate, u("fileimg/notice_logo.png"), demoPicture()});
    // 工程联系单 is drafted only by the engineering department.
    db.exec(QStringLiteral("INSERT INTO 文件使用部门设置 (文件编号, 部门) VALUES (?, ?)"), {u("XZ08"), u("1004")});

    // Drafts of 李晓梅 (行政人事部, 行政专员): one to continue, one to send.
    const QDateTime created(QDate(2024, 5, 6), QTime(9, 0));
    struct Draft {
        const char *number, *prefix;
        int serial;
        const char *kind, *title, *flow;
        int approval;
        const char *seal;
    };
    const Draft drafts[] = {
        {"华庭发2024-001", "华庭发", 1, "XZ01", "关于调整办公用品领用流程的请示", "多级", 1, nullptr},
        {"函行政2024-0001", "函", 1, "XZ02", "关于年度消防演练安排的函", "单级", 0, nullptr},
    };
    for (const Draft &d : drafts) {
        const QString body = rtfOf({u(d.number), u(d.title), u("发文部门：行政人事部    紧急程度：普通"), QString(), u("各部门："),
                                    u("    请于本月内完成相关准备工作。")});
        const qint64 id = db.insert(
            QStringLiteral("INSERT INTO XZ文件记录 (编号, 文头, 年, 月, 日, 流水号, 文件类型, 审批文件, 是否通知, 是否公告, 文件标题, 模板类型, 文件内容,"
                           " 部门, 岗位, 拟稿人, 拟稿日期, 紧急程度, 印章名称, 流转类型, 允许修改, 是否发送, 是否回复, 是否作废, 是否结束, CzyDH, updatedate)"
                           " VALUES (?, ?, 2024, 5, 6, ?, ?, ?, 0, 0, ?, 'RTF', ?, '1002', 'P006', '1012', ?, ?, ?, ?, 0, 0, 0, 0, 0, '1012', ?)"),
            {u(d.number), u(d.prefix), d.serial, u(d.kind), d.approval, u(d.title), utf16le(body), created, u("普通"),
             d.seal ? QVariant(u(d.seal)) : QVariant(QMetaType(QMetaType::QString)), u(d.flow), created},
            QStringLiteral("UniqueID"));
        if (QString::fromUtf8(d.kind) == QLatin1String("XZ01")) {
            db.exec(QStringLiteral("INSERT INTO XZ文件流转路径 (文件ID, 部门, 岗位, 顺序, 是否主送, 显示收件人, 部门主管审批) VALUES (?, '1002', 'P005', 1, 1, 0, 1)"), {id});
            db.exec(QStringLiteral("INSERT INTO XZ文件流转路径 (文件ID, 部门, 岗位, 顺序, 是否主送, 显示收件人, 部门主管审批) VALUES (?, '1001', 'P003', 2, 1, 0, 0)"), {id});
            db.exec(QStringLiteral("INSERT INTO XZ文件流转路径 (文件ID, 部门, 岗位, 顺序, 是否主送, 显示收件人, 部门主管审批) VALUES (?, '10', 'P001', 3, 1, 1, 0)"), {id});
        } else {
            for (const char *post : {"P003", "P008", "P012"})
                db.exec(QStringLiteral("INSERT INTO XZ文件流转路径 (文件ID, 部门, 岗位, 顺序, 是否主送, 显示收件人, 部门主管审批)"
                                       " SELECT ?, 职能部门代号, 岗位代号, 0, 1, 0, 0 FROM 岗位信息new WHERE 岗位代号 = ?"),
                        {id, u(post)});
            db.exec(QStringLiteral("INSERT INTO XZ文件附件 (行政文件ID, 附件标题, 扩展名, 附件内容, 模板附件, 编辑人, CzyDH, updatedate)"
                                   " VALUES (?, ?, 'txt', ?, 0, '1012', '1012', ?)"),
                    {id, u("演练分工表"), u("演练分工：\n一楼 行政人事部\n二楼 财务部\n").toUtf8(), created});
        }
    }
}

} // namespace documents

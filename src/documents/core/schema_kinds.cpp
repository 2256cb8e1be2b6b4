// Document kinds and what routes them: document types and kinds, numbering
// rules, the seal register, the SystemSetup settings and the routing rows.
// The catalogues are filled outside the program in production (only read
// here); the routing rows are written by the drafting send and the desk.
#include "schema.h"

#include "common/db.h"
#include "common/schema.h"

#include <QBuffer>
#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace documents {

void CreateDocumentKindTables(const db::Db &db)
{
    common::createTables(db, {
        // Document types: the top level of the file-type trees.
        QStringLiteral("CREATE TABLE XZ文件类型 ("
                       " ID {ID},"
                       " 类型编号 VARCHAR(20) NOT NULL,"
                       " 类型名称 VARCHAR(100),"
                       " 终止日期 {DATETIME})"),
        QStringLiteral("CREATE UNIQUE INDEX UX_XZ文件类型_类型编号 ON XZ文件类型 (类型编号)"),
        // Document kinds within a type.
        QStringLiteral("CREATE TABLE XZ文件名称 ("
                       " ID {ID},"
                       " 文件编号 VARCHAR(20) NOT NULL,"
                       " 文件名称 VARCHAR(100),"
                       " 文件类型 VARCHAR(20),"
                       " 流程类型 VARCHAR(10),"
                       " 是否公告 {BIT} NOT NULL DEFAULT 0,"
                       " 是否通知 {BIT} NOT NULL DEFAULT 0,"
                       " 印章名称 VARCHAR(100),"
                       " 审批文件 {BIT} DEFAULT 0,"
                       " 修改路径 {BIT} DEFAULT 0,"
                       " 部门主管审批 {BIT} DEFAULT 0,"
                       " 公用 {BIT} DEFAULT 0,"
                       " 撤消日期 {DATETIME})"),
        QStringLiteral("CREATE UNIQUE INDEX UX_XZ文件名称_文件编号 ON XZ文件名称 (文件编号)"),
        QStringLiteral("CREATE INDEX IX_XZ文件名称_文件类型 ON XZ文件名称 (文件类型)"),
        // Numbering rule of a kind.
        QStringLiteral("CREATE TABLE 编码规则 ("
                       " ID {ID},"
                       " 编号 VARCHAR(20) NOT NULL,"
                       " 文头 VARCHAR(50),"
                       " 是否部门简称 {BIT} NOT NULL DEFAULT 0,"
                       " 是否含年 {BIT} NOT NULL DEFAULT 0,"
                       " 是否含月 {BIT} NOT NULL DEFAULT 0,"
                       " 流水号位数 SMALLINT NOT NULL DEFAULT 6)"),
        QStringLiteral("CREATE UNIQUE INDEX UX_编码规则_编号 ON 编码规则 (编号)"),
        // Settings by code.
        QStringLiteral("CREATE TABLE SystemSetup ("
                       " Code VARCHAR(100) NOT NULL PRIMARY KEY,"
                       " Value {TEXT})"),
        // The seal register.
        QStringLiteral("CREATE TABLE XZ印章设置 ("
                       " ID {ID},"
                       " 编号 VARCHAR(20) NOT NULL,"
                       " 名称 VARCHAR(100) NOT NULL,"
                       " 文件 {BLOB},"
                       " 宽度 {FLOAT},"
                       " 高度 {FLOAT},"
                       " 部门 VARCHAR(20),"
                       " 岗位 VARCHAR(20),"
                       " 作废日期 {DATETIME},"
                       " 作废原因 VARCHAR(200),"
                       " 已销毁 {BIT} DEFAULT 0,"
                       " 销毁日期 {DATETIME},"
                       " 销毁人 VARCHAR(20))"),
        QStringLiteral("CREATE INDEX IX_XZ印章设置_名称 ON XZ印章设置 (名称)"),
        // Routing rows: one per post a step of a document's routing reached.
        QStringLiteral("CREATE TABLE XZ文件流转情况 ("
                       " UniqueID {ID},"
                       " 文件ID INTEGER NOT NULL,"
                       " 部门 VARCHAR(20),"
                       " 岗位 VARCHAR(20),"
                       " 顺序 INTEGER NOT NULL DEFAULT 0,"
                       " 附加顺序 INTEGER,"
                       " 是否主送 {BIT} DEFAULT 0,"
                       " 是否查阅 {BIT} DEFAULT 0,"
                       " 查阅人 VARCHAR(50),"
                       " 查阅人工号 VARCHAR(20),"
                       " 盖章环节 {BIT} DEFAULT 0,"
                       " 送达时间 {DATETIME},"
                       " 回复内容 {TEXT},"
                       " 回复日期 {DATETIME},"
                       " 是否同意 {BIT} DEFAULT 0,"
                       " 拒绝盖章 {BIT} DEFAULT 0,"
                       " 拒绝原因 {TEXT},"
                       " 公开 {BIT} DEFAULT 0,"
                       " 统一回复 {BIT} DEFAULT 0,"
                       " 要求回看日期 {DATETIME},"
                       " 回看日期 {DATETIME},"
                       " CzyDH VARCHAR(20),"
                       " updatedate {DATETIME},"
                       " 备注 VARCHAR(500))"),
        // The desk lists find the rows of the user's posts (pending ones
        // first), and a search of them tests each row's document from the
        // index before the row is read; the routing reads a document's rows
        // by step.
        QStringLiteral("CREATE INDEX IX_XZ文件流转情况_岗位 ON XZ文件流转情况 (岗位, 回复日期, 文件ID)"),
        QStringLiteral("CREATE INDEX IX_XZ文件流转情况_文件 ON XZ文件流转情况 (文件ID, 顺序)"),
        QStringLiteral("CREATE INDEX IX_XZ文件流转情况_回看 ON XZ文件流转情况 (岗位, 要求回看日期)"),
    });
}

namespace {

QString u(const char *utf8) { return QString::fromUtf8(utf8); }

// A round red seal (ring, inner ring and a five-pointed star) as PNG bytes.
// No text is drawn, so no font is needed where the demo is built.
QByteArray demoSealPicture(QColor colour)
{
    QImage img(160, 160, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour, 7));
        p.drawEllipse(QPointF(80, 80), 72, 72);
        p.setPen(QPen(colour, 2));
        p.drawEllipse(QPointF(80, 80), 60, 60);
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            const double r = (i % 2 == 0) ? 30.0 : 12.0;
            const double a = -M_PI / 2 + i * M_PI / 5;
            const QPointF pt(80 + r * qCos(a), 80 + r * qSin(a));
            if (i == 0)
                star.moveTo(pt);
            else
                star.lineTo(pt);
        }
        star.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(star);
    }
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

} // namespace

void FillDocumentKindDemo(const db::Db &db)
{
    struct Type { const char *code, *name, *ended; };
    const Type types[] = {
        {"01", "行政公文", nullptr},
        {"02", "通知公告", nullptr},
        {"03", "请示审批", nullptr},
        {"09", "历史类型", "2020-12-31"},
    };
    for (const Type &t : types)
        db.exec(QStringLiteral("INSERT INTO XZ文件类型 (类型编号, 类型名称, 终止日期) VALUES (?, ?, ?)"),
                {u(t.code), u(t.name), t.ended ? QVariant(QDate::fromString(QLatin1String(t.ended), Qt::ISODate)) : QVariant()});

    // Kinds: code, name, type, routing kind, announcement, notice, seal,
    // approval document, path may change, department head step, public.
    struct Kind {
        const char *code, *name, *type, *routing;
        int announce, notice;
        const char *seal;
        int approval, pathChange, headStep, common;
        const char *ended;
        // numbering rule: prefix, department short name, year, month, digits
        const char *prefix;
        int dept, year, month, digits;
    };
    const Kind kinds[] = {
        {"XZ01", "公司发文", "01", "多级", 0, 0, "公司公章", 1, 1, 1, 1, nullptr, "华庭发", 0, 1, 0, 3},
        {"XZ02", "部门函件", "01", "单级", 0, 0, nullptr, 0, 1, 0, 1, nullptr, "函", 1, 1, 0, 4},
        {"XZ03", "内部通知", "02", "单级", 0, 1, "行政专用章", 0, 1, 0, 1, nullptr, "通", 0, 1, 1, 3},
        {"XZ04", "公司公告", "02", "多级", 1, 0, "公司公章", 0, 0, 0, 1, nullptr, "公告", 0, 1, 0, 3},
        {"XZ05", "费用请示", "03", "多级", 0, 0, nullptr, 1, 1, 1, 1, nullptr, "请", 1, 1, 0, 4},
        {"XZ06", "合同审批单", "03", "多级", 0, 0, "合同专用章", 1, 0, 1, 1, nullptr, "合", 0, 1, 0, 4},
        {"XZ07", "阅知文件", "01", "单级", 0, 0, nullptr, 0, 1, 0, 1, nullptr, "阅", 0, 0, 0, 0},
        {"XZ08", "工程联系单", "03", "多级", 0, 0, nullptr, 1, 1, 0, 0, nullptr, "工联", 1, 1, 1, 3},
        {"XZ90", "旧版发文", "09", "多级", 0, 0, nullptr, 1, 0, 0, 1, "2020-12-31", "旧", 0, 1, 0, 4},
    };
    for (const Kind &k : kinds) {
        db.exec(QStringLiteral("INSERT INTO XZ文件名称 (文件编号, 文件名称, 文件类型, 流程类型, 是否公告, 是否通知, 印章名称,"
                               " 审批文件, 修改路径, 部门主管审批, 公用, 撤消日期)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {u(k.code), u(k.name), u(k.type), u(k.routing), k.announce, k.notice,
                 k.seal ? QVariant(u(k.seal)) : QVariant(), k.approval, k.pathChange, k.headStep, k.common,
                 k.ended ? QVariant(QDate::fromString(QLatin1String(k.ended), Qt::ISODate)) : QVariant()});
        db.exec(QStringLiteral("INSERT INTO 编码规则 (编号, 文头, 是否部门简称, 是否含年, 是否含月, 流水号位数)"
                               " VALUES (?, ?, ?, ?, ?, ?)"),
                {u(k.code), u(k.prefix), k.dept, k.year, k.month, k.digits});
    }

    // Seals: the company seal (kept by the secretary), the administration
    // seal (kept by the administration officer, login 1012) and a voided
    // contract seal, whose documents must wait or go on without a seal.
    struct Seal { const char *no, *name, *dept, *post, *voided, *reason; QColor colour; };
    const Seal seals[] = {
        {"YZ001", "公司公章", "1001", "P004", nullptr, nullptr, QColor(220, 20, 30)},
        {"YZ002", "行政专用章", "1002", "P006", nullptr, nullptr, QColor(200, 0, 0)},
        {"YZ003", "合同专用章", "1003", "P008", "2024-06-30", "印章更换", QColor(180, 30, 30)},
    };
    for (const Seal &s : seals) {
        db.exec(QStringLiteral("INSERT INTO XZ印章设置 (编号, 名称, 文件, 宽度, 高度, 部门, 岗位, 作废日期, 作废原因, 已销毁)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                {u(s.no), u(s.name), demoSealPicture(s.colour), 4.2, 4.2, u(s.dept), u(s.post),
                 s.voided ? QVariant(QDate::fromString(QLatin1String(s.voided), Qt::ISODate)) : QVariant(),
                 s.reason ? QVariant(u(s.reason)) : QVariant()});
    }

    db.exec(QStringLiteral("INSERT INTO SystemSetup (Code, Value) VALUES (?, ?)"), {u("自定义文件"), u("是")});
    db.exec(QStringLiteral("INSERT INTO SystemSetup (Code, Value) VALUES (?, ?)"), {u("行政回复意见无签名"), u("0")});
}

} // namespace documents

/*
 * Builds the demo library: FillCompanyFileDemo walks the fixed table kFiles, makes the content of
 * each entry and inserts one row of 公司文件信息 per entry that has content. A "pdf" entry gets a page
 * drawn by samplePdf, other extensions get the title and body as UTF-8 text. Without a GUI
 * application samplePdf returns nothing, so the pdf entries drop out and only the doc and txt ones
 * are stored.
 */
#include "company_files.h"

#include <QBuffer>
#include <QDateTime>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace files {

namespace {

// A one-page PDF with the title and a few lines, written by the program.
QByteArray samplePdf(const QString &title, const QString &body)
{
    QByteArray bytes;
    // Drawing text needs the fonts of a QGuiApplication; under a plain QCoreApplication the empty
    // result tells the caller to skip the file.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block matters: the painter ends first and the writer after it, which completes
        // the PDF in `bytes` before it is returned.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(150);
        writer.setTitle(title);
        QPainter p(&writer);
        QFont f(QStringLiteral("Noto Sans CJK SC"));
        f.setPointSize(20);
        p.setFont(f);
        p.drawText(QRect(100, 100, 1000, 120), Qt::AlignLeft, title);
        f.setPointSize(11);
        p.setFont(f);
        p.drawText(QRect(100, 260, 1000, 1200), Qt::AlignLeft | Qt::TextWordWrap, body);
    }
    return bytes;
}

// A null abstract or keywords is stored as NULL.
struct DemoFile {
    const char *number, *title, *category, *abstract, *keywords;
    int level;
    bool downloadable;
    const char *extension; // pdf: a PDF written here; else a small text body
    int daysAgo;
};

const DemoFile kFiles[] = {
    {"ZD-2026-001", "员工手册", "管理制度", "全体员工的行为规范与福利待遇", "手册,制度", 1, true, "pdf", 300},
    {"ZD-2026-002", "考勤管理办法", "管理制度", "上下班、请假与加班的规定", "考勤", 1, false, "pdf", 280},
    {"ZD-2026-003", "财务报销制度", "财务制度", "费用报销的范围、标准与审批流程", "报销,财务", 1, false, "pdf", 260},
    {"ZD-2026-004", "预算管理办法", "财务制度", "年度预算的编制、调整与执行", "预算", 2, false, "pdf", 240},
    {"ZD-2026-005", "合同管理规定", "管理制度", "合同的会签、签订与归档", "合同", 2, true, "pdf", 220},
    {"HT-2026-001", "保洁服务合同范本", "合同范本", "小区保洁外包服务合同", "合同,保洁", 1, true, "doc", 200},
    {"HT-2026-002", "保安服务合同范本", "合同范本", "小区秩序维护外包合同", "合同,保安", 1, true, "doc", 180},
    {"HT-2026-003", "电梯维保合同范本", "合同范本", nullptr, "合同,电梯", 2, true, "txt", 160},
    {"HT-2026-004", "绿化养护合同范本", "合同范本", "园林绿化日常养护合同", nullptr, 1, false, "pdf", 140},
    {"ZC-2026-001", "公司章程", "公司章程", "公司设立、组织机构与经营范围", "章程", 3, false, "pdf", 120},
    {"ZC-2026-002", "董事会议事规则", "公司章程", "董事会的召集、表决与记录", "董事会", 3, false, "pdf", 100},
    {"ZD-2026-006", "安全生产责任制", "管理制度", "各岗位的安全生产职责", "安全", 1, true, "pdf", 80},
    {"ZD-2026-007", "消防应急预案", "管理制度", "火警处置与疏散流程", "消防,应急", 1, false, "pdf", 60},
    {"CW-2026-001", "会计科目表", "财务制度", "公司使用的会计科目及说明", "科目", 2, true, "txt", 40},
    {"CW-2026-002", "资金审批权限表", "财务制度", "各级人员的资金审批限额", "审批,资金", 3, false, "pdf", 20},
};

} // namespace

void FillCompanyFileDemo(const db::Db &db)
{
    // A fixed base keeps the order of uploads equal on every run; the smallest daysAgo, 20, is the
    // newest file.
    const QDateTime base(QDate(2026, 12, 1), QTime(9, 30));
    for (const DemoFile &d : kFiles) {
        const QString title = QString::fromUtf8(d.title);
        const QString body = QString::fromUtf8(d.abstract ? d.abstract : d.title);
        const QString ext = QString::fromLatin1(d.extension);
        // HT-2026-003 has no abstract, so its text body is its title twice, on two lines.
        QByteArray bytes = ext == QStringLiteral("pdf") ? samplePdf(title, body) : (title + u'\n' + body).toUtf8();
        if (bytes.isEmpty())
            continue;
        db.exec(QStringLiteral("INSERT INTO 公司文件信息 (编号, 文件名称, 文件类别, 摘要, 关键字, 文件级别, 上传人工号,"
                               " 上传日期, 附件后缀, 文件, 文件下载) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {QString::fromUtf8(d.number), title, QString::fromUtf8(d.category),
                 d.abstract ? QVariant(QString::fromUtf8(d.abstract)) : QVariant(QMetaType(QMetaType::QString)),
                 d.keywords ? QVariant(QString::fromUtf8(d.keywords)) : QVariant(QMetaType(QMetaType::QString)),
                 d.level, QStringLiteral("1012"), base.addDays(-d.daysAgo), ext, bytes, d.downloadable ? 1 : 0});
    }
}

} // namespace files

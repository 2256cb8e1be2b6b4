/*
 * Fills a database with sample projects in different states of approval. Constant tables describe
 * each project and its steps; one loop turns them into a project record, the full approval path
 * and the steps reached so far, and generated PDF and PNG files are attached at the end. Dates are
 * offsets from the server's today, so the samples keep their relative age whenever they are
 * created. The rows follow the rules that decisions rely on: path and step numbers agree, and
 * undecided steps have no date.
 */
#include "works_demo.h"

#include "common/dialect.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

namespace approvals::smallworks {

namespace {

QByteArray quotePdf(const QString &title, const QStringList &lines)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(96);
    QPainter p(&writer);
    QFont f(QStringLiteral("Noto Serif CJK SC"));
    f.setPointSize(16);
    p.setFont(f);
    p.drawText(60, 80, title);
    f.setPointSize(11);
    p.setFont(f);
    int y = 130;
    for (const QString &line : lines) {
        p.drawText(60, y, line);
        y += 28;
    }
    // Ending the painter completes the PDF in the buffer; bytes returned before this would be an
    // unfinished document.
    p.end();
    return bytes;
}

// Paints a 400 x 300 picture with a grey band over the lowest 100 rows and the caption in the
// centre, and returns it encoded as PNG.
QByteArray sitePhoto(const QString &caption)
{
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(QColor(96, 140, 96));
    QPainter p(&img);
    p.fillRect(0, 200, 400, 100, QColor(150, 150, 150));
    p.setPen(Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter, caption);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// One step of a sample path. The texts are UTF-8 literals; agreed is read only when decider is
// set, so its 0 on a pending step does not mean a disagreement.
struct Step {
    const char *dept, *post;
    int decision;
    const char *decider, *deciderNo; // nullptr: pending
    int agreed;
    const char *opinion;
};

// A multi-stage project in approval has one pending entry in steps and its later ones in rest. The
// single-stage LX-0002 has its open steps side by side in steps and an empty rest.
struct Project {
    const char *no, *name, *address, *category, *office, *dept, *period, *urgent, *applicant;
    const char *intro, *committee;
    int daysAgo;
    QList<Step> steps; // the steps reached (the path holds them all)
    QList<Step> rest;  // path steps not reached yet
    int outcome;       // -1 in approval, 1 passed, 0 rejected
};

} // namespace

// Needs the tables to exist and the sample numbers to be unused, since 立项编号 is a primary key.
void FillSmallWorksDemo(const db::Db &db)
{
    const QDate today =
        db::toDateTime(db.scalar(QStringLiteral("SELECT ") + db::sql::serverToday(db.engine()))).date();
    for (auto [name, parallel] : {std::pair{"公共设施维修", 1}, {"绿化改造", 0}, {"房屋修缮", 0}})
        db.exec(QStringLiteral("INSERT INTO 零星工程项目类别 (类别, 平行) VALUES (?, ?)"), {QString::fromUtf8(name), parallel});
    // 工程技术部经理 hands his small-works approval to 物业运营部经理 for a while.
    db.exec(QStringLiteral("INSERT INTO 权限委托设置 (岗位, 受委托岗位, 委托类型, 委托开始日期, 委托结束日期)"
                           " VALUES ('P012', 'P021', '工程立项审批', ?, ?)"),
            {today.addDays(-10), today.addDays(30)});

    const Project projects[] = {
        {"LX-0001", "3号楼外墙渗水修补", "金桂园3号楼", "房屋修缮", "02", "100802", "15天", "否", "徐海燕",
         "3号楼东侧外墙多处渗水，影响5户业主。", "雨季前完工，施工期间注意安全围挡。", 6,
         {{"100802", "P027", 0, "徐海燕", "1011", 1, "情况属实，请审批"}, {"1008", "P021", 1, nullptr, nullptr, 0, nullptr}},
         {{"10", "P002", 1, nullptr, nullptr, 0, nullptr}}, -1},
        {"LX-0002", "东门道闸更换", "翠湖苑东门", "公共设施维修", "01", "100801", "7天", "是", "林涛",
         "东门道闸电机烧毁，车辆进出需人工抬杆。", "尽快恢复。", 3,
         {{"100801", "P022", 0, "林涛", "1010", 1, "急修"}, {"1004", "P012", 1, nullptr, nullptr, 0, nullptr},
          {"10", "P002", 1, nullptr, nullptr, 0, nullptr}},
         {}, -1},
        {"LX-0003", "中心花园补种草皮", "丽景湾中心花园", "绿化改造", "03", "100803", "20天", "否", "宋雨",
         "中心花园约300平方米草皮枯死。", "选用耐旱草种。", 2,
         {{"100803", "P030", 0, nullptr, nullptr, 0, nullptr}}, {{"1008", "P021", 1, nullptr, nullptr, 0, nullptr}}, -1},
        {"LX-0004", "地下车库照明改造", "翠湖苑地下车库", "房屋修缮", "01", "100801", "30天", "否", "林涛",
         "车库照明老化，改为LED灯。", "", 40,
         {{"100801", "P022", 0, "林涛", "1010", 1, "同意"}, {"1008", "P021", 1, "陈志强", "1004", 1, "同意改造，控制预算"}},
         {}, 1},
        {"LX-0005", "门岗亭翻新", "金桂园南门", "房屋修缮", "02", "100802", "10天", "否", "徐海燕",
         "门岗亭漏雨。", "", 30,
         {{"100802", "P027", 0, "徐海燕", "1011", 1, "同意"}, {"1008", "P021", 0, "陈志强", "1004", 1, "同意"},
          {"10", "P002", 1, "孙丽华", "1002", 0, "今年预算已满，明年再议"}},
         {}, 0},
    };
    for (const Project &p : projects) {
        const QDate applied = today.addDays(-p.daysAgo);
        // Projects in approval keep a NULL date and outcome. The others finish four days after
        // applying: LX-0004, applied for 40 days ago, is finished 36 days ago.
        const QVariant finished = p.outcome < 0 ? QVariant() : QVariant(applied.addDays(4));
        db.exec(QStringLiteral("INSERT INTO 零星工程立项记录 (立项编号, 工程名称, 工程地址, 工程类别, 对应管理处, 对应部门,"
                               " 工程期限, 工程介绍, 业委会要求, 急修项目, 申报人, 申报日期, 提交审批日期, 审批日期, 审批通过)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {QString::fromUtf8(p.no), QString::fromUtf8(p.name), QString::fromUtf8(p.address),
                 QString::fromUtf8(p.category), QString::fromUtf8(p.office), QString::fromUtf8(p.dept),
                 QString::fromUtf8(p.period), QString::fromUtf8(p.intro), QString::fromUtf8(p.committee),
                 QString::fromUtf8(p.urgent), QString::fromUtf8(p.applicant), applied, applied, finished,
                 p.outcome < 0 ? QVariant() : QVariant(p.outcome)});
        int seq = 0;
        // The path takes the reached and the later steps in one numbering, so LX-0001 gets 序 1 and
        // 2 from steps and 3 from rest.
        for (const Step &s : p.steps + p.rest) {
            ++seq;
            db.exec(QStringLiteral("INSERT INTO 零星工程审批路径 (编号, 序, 部门, 岗位, 决策) VALUES (?, ?, ?, ?, ?)"),
                    {QString::fromUtf8(p.no), seq, QString::fromUtf8(s.dept), QString::fromUtf8(s.post), s.decision});
        }
        // Restarting the count gives each step the same 序 as its path row; DecideWorksStep looks
        // for the next path row by that number.
        seq = 0;
        for (const Step &s : p.steps) {
            ++seq;
            const bool decided = s.decider != nullptr;
            db.exec(QStringLiteral("INSERT INTO 零星工程审批表 (编号, 序, 部门, 岗位, 决策, 审批人, 审批人工号, 审批日期, 同意, 审批意见)"
                                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {QString::fromUtf8(p.no), seq, QString::fromUtf8(s.dept), QString::fromUtf8(s.post), s.decision,
                     decided ? QVariant(QString::fromUtf8(s.decider)) : QVariant(),
                     decided ? QVariant(QString::fromUtf8(s.deciderNo)) : QVariant(),
                     decided ? QVariant(QDateTime(applied.addDays(seq), QTime(9 + seq, 30))) : QVariant(),
                     decided ? QVariant(s.agreed) : QVariant(),
                     s.opinion ? QVariant(QString::fromUtf8(s.opinion)) : QVariant()});
        }
    }
    // Stores the bytes directly in the row. 序 stays NULL, which sorts these application files
    // ahead of numbered ones.
    auto file = [&](const char *no, const char *name, const QByteArray &bytes) {
        db.exec(QStringLiteral("INSERT INTO 零星工程附件 (编号, 性质, 附件名称, 序, 附件内容) VALUES (?, '立项申请', ?, NULL, ?)"),
                {QString::fromUtf8(no), QString::fromUtf8(name), bytes});
    };
    file("LX-0001", "报价单.pdf",
         quotePdf(QStringLiteral("金桂园3号楼外墙渗水修补 报价单"),
                  {QStringLiteral("1. 外墙防水涂料 120平方米  9,600.00元"), QStringLiteral("2. 吊篮租赁 5天  3,000.00元"),
                   QStringLiteral("合计：12,600.00元")}));
    file("LX-0001", "现场照片.png", sitePhoto(QStringLiteral("3# east wall")));
    file("LX-0002", "道闸报价.pdf", quotePdf(QStringLiteral("翠湖苑东门道闸更换 报价"), {QStringLiteral("道闸一体机 1套 8,500.00元")}));
}

} // namespace approvals::smallworks

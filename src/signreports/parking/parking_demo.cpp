/*
 * Fills the demo database with parking-fee discount requests at different stages of approval.
 * FillParkingDemo writes the discount bands and their posts, then walks a fixed table of requests;
 * for each it writes routing rows for the steps reached, the whole path, the request record and,
 * for two of them, attachments. Numbers and dates are derived from today's date and the request's
 * place in the table. Approver names are looked up from the post and employee tables, so those
 * have to be filled beforehand.
 */
#include "parking_demo.h"

#include "common/db.h"
#include "common/money.h"
#include "platform/clock.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace signreports::parking {

namespace {

QString d8(const char *s) { return QString::fromUtf8(s); }

// A photograph stand-in: a parking bay seen from above.
QByteArray bayPicture()
{
    QImage image(400, 240, QImage::Format_RGB32);
    image.fill(QColor(90, 90, 96));
    QPainter p(&image);
    p.setPen(QPen(Qt::white, 6));
    // The lines fall at x = 40, 200 and 360 and bound two bays; the red rectangle, from x = 70 to
    // 170, stands in the left one.
    for (int x = 40; x <= 360; x += 160)
        p.drawLine(x, 20, x, 220);
    p.fillRect(70, 70, 100, 60, QColor(200, 40, 40));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A bare PDF text with a catalog and an empty page tree. The request number goes into a trailing %
// line, so the bytes differ between requests.
QByteArray contractPdf(const QString &number)
{
    return QByteArray("%PDF-1.4\n%parking lease\n1 0 obj <</Type /Catalog /Pages 2 0 R>> endobj\n"
                      "2 0 obj <</Type /Pages /Kids [] /Count 0>> endobj\ntrailer <</Root 1 0 R>>\n% ")
           + number.toUtf8() + "\n%%EOF\n";
}

struct Step {
    const char *dept, *post;
    int order;
    int result; // 1 agreed, 0 disagreed, -1 pending
    const char *opinion;
};

struct Request {
    const char *estate, *garage, *space, *holder, *plate, *address, *drafter;
    double standard, charged;
    QList<Step> path; // the record path; steps reached carry their result
    int reached;      // how many path steps have a routing row
};

} // namespace

void FillParkingDemo(const db::Db &db)
{
    const QDate today = platform::today();
    // A null that still carries the date-time type, bound wherever a time is not known yet.
    const QVariant noTime(QMetaType::fromType<QDateTime>());

    // Path settings by discount rate.
    db.exec(d8("INSERT INTO 停车费优惠签报审批路径设置 (编号, 名称, 大于, 小于, 流水号) VALUES"
               " ('TC01', '一般优惠', 0, 20, 1), ('TC02', '较大优惠', 20, 50, 2), ('TC03', '大幅优惠', 50, 100.01, 3)"));
    db.exec(d8("INSERT INTO 停车费优惠签报审批路径设置详细 (编号, 序, 部门, 岗位) VALUES"
               " ('TC01', 1, '1008', 'P021'),"
               " ('TC02', 1, '1008', 'P021'), ('TC02', 2, '10', 'P002'),"
               " ('TC03', 1, '1008', 'P021'), ('TC03', 2, '10', 'P002'), ('TC03', 3, '10', 'P001')"));

    const Step head01{"100801", "P022", 1, 1, "情况属实，同意优惠。"};
    const Step head02{"100802", "P027", 1, 1, "同意。"};
    const Step head04{"100804", "P034", 1, 1, "租户长期租用，建议给予优惠。"};
    const Step ops{"1008", "P021", 3, -1, nullptr};
    const Step general{"10", "P001", 7, -1, nullptr};
    // Takes the step by value, so the shared ops stays pending for the requests that use it
    // unchanged.
    const auto decided = [](Step s, int result, const char *opinion) {
        s.result = result;
        s.opinion = opinion;
        return s;
    };
    const Request requests[] = {
        // Waiting for the operations manager (P021, 1004).
        {"01", "翠湖苑地下车库", "A-018", "王建国", "沪A12345", "翠湖苑9栋101室", "谢文", 300, 240,
         {head01, ops, general}, 2},
        {"01", "翠湖苑地面停车场", "非固定车位", "李秀英", "沪B66K88", "翠湖苑9栋102室", "谢文", 200, 180, {head01, ops}, 2},
        {"02", "金桂园地下车库", "B-105", "钱芳", "沪C20389", "金桂园3栋1单元501室", "冯雪", 350, 175,
         {head02, ops, general}, 2},
        // Waiting for 丽景湾's manager (P030, also held by 1004).
        {"03", "丽景湾车库", "C-003", "郑丽", "沪D55120", "丽景湾2栋802室", "宋雨", 250, 225, {{"100803", "P030", 1, -1, nullptr}, ops}, 1},
        // Waiting for the general manager (P001, 1001).
        {"04", "阳光商务大厦地下二层", "地下二层-12", "阳光科技有限公司", "沪E90876", "阳光商务大厦1201室", "许静", 400, 200,
         {head04, decided(ops, 1, "同意，报总经理审批。"), general}, 3},
        // Passed and rejected by the operations manager.
        {"01", "翠湖苑地下车库", "A-022", "吴刚", "沪A77301", "翠湖苑10栋301室", "谢文", 300, 270,
         {head01, decided(ops, 1, "同意。")}, 2},
        {"02", "金桂园地下车库", "B-033", "冯军", "沪C11820", "金桂园5栋2单元302室", "冯雪", 350, 140,
         {head02, decided(ops, 0, "优惠幅度过大，请重新核定。"), general}, 2},
    };

    int serial = 0;
    for (const Request &r : requests) {
        ++serial;
        // The serial is padded to three digits: the first request of a run in May 2025 is
        // TC202505001.
        const QString number = QStringLiteral("TC") + today.toString(QStringLiteral("yyyyMM"))
                               + QStringLiteral("%1").arg(serial, 3, 10, QLatin1Char('0'));
        // The first request is drafted 9 days ago and the seventh 3 days ago. With one day added
        // per step, the latest decision falls on yesterday.
        const QDate drafted = today.addDays(-10 + serial);
        const Money standard = Money::fromDouble(r.standard), charged = Money::fromDouble(r.charged);
        // Percentage taken off the standard fee, which must not be zero: 300 charged as 240 gives
        // 60 / 300 * 100 = 20.
        const double rate = (r.standard - r.charged) / r.standard * 100;
        // Decided steps: a day apart after drafting; the outcome with the last.
        QDateTime when(drafted, QTime(9, 30));
        QVariant outcomeTime = noTime, outcome;
        // reached indexes the path here, so it must not exceed the path's length.
        for (int i = 0; i < r.reached; ++i) {
            const Step &s = r.path[i];
            const bool done = s.result >= 0;
            when = when.addDays(1);
            db.exec(d8("INSERT INTO 停车费优惠签报审批单 (编号, 部门, 岗位, 序, 审批意见, 审批时间, 审批结果, 审批人) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {number, d8(s.dept), d8(s.post), s.order, done ? QVariant(d8(s.opinion)) : QVariant(QMetaType::fromType<QString>()),
                     done ? QVariant(when) : noTime, done ? QVariant(s.result) : QVariant(QMetaType::fromType<int>()),
                     done ? QVariant(db.scalar(d8("SELECT e.姓名 FROM 岗位信息new p JOIN 员工档案 e ON e.工号 = p.工号 WHERE p.岗位代号 = ?"),
                                               {d8(s.post)}))
                          : QVariant(QMetaType::fromType<QString>())});
            // A disagreement settles the request at once, even with steps left: the last request
            // ends at step 2 of 3. Agreement settles it only at the end of the full path; the
            // fifth request has agreed at step 2 but step 3 is pending, so it gets no outcome.
            if (s.result == 0 || (done && i + 1 == r.reached && r.reached == r.path.size())) {
                outcomeTime = when;
                outcome = s.result;
            }
        }
        for (const Step &s : r.path)
            db.exec(d8("INSERT INTO 停车费优惠签报审批路径 (编号, 部门, 岗位, 序) VALUES (?, ?, ?, ?)"),
                    {number, d8(s.dept), d8(s.post), s.order});
        // The standard is bound twice, as 收费标准 and 当前收费标准. The new fee starts on the first of next
        // month, so a run on 15 May gives 1 June. An undecided request still has an invalid
        // outcome, which is replaced by an integer null.
        db.exec(d8("INSERT INTO 停车费优惠签报记录 (编号, 日期, 事由, 车库, 车位, 车牌号, 登记人, 地址, 收费项目, 收费标准, 当前收费标准,"
                   " 实收金额, 调整幅度, 管理处, 签报人, 调整时间, 提交时间, 审批时间, 审批通过, 流水号)"
                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, '03', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {number, drafted, d8("业主长期租用车位，按物业服务合同约定申请停车管理费优惠。"), d8(r.garage), d8(r.space),
                 d8(r.plate), d8(r.holder), d8(r.address), QVariant::fromValue(standard), QVariant::fromValue(standard),
                 QVariant::fromValue(charged), rate, d8(r.estate), d8(r.drafter),
                 QDate(today.year(), today.month(), 1).addMonths(1), QDateTime(drafted, QTime(16, 0)), outcomeTime,
                 outcome.isValid() ? outcome : QVariant(QMetaType::fromType<int>()), serial});
        if (serial == 1 || serial == 3) {
            db.exec(d8("INSERT INTO 停车费优惠签报记录附件 (编号, 附件名称, 附件) VALUES (?, ?, ?), (?, ?, ?)"),
                    {number, d8("停车位租赁合同.pdf"), contractPdf(number), number, d8("车位照片.png"), bayPicture()});
        }
    }
}

} // namespace signreports::parking

/*
 * Fills a demo database with legacy sign-reports in each state, together with their household
 * lines, routing steps and two attachments. FillLegacyStatisticsDemo first reads the buildings and
 * rooms in key order, because the tables here refer to them by position, and gives the buildings
 * their address parts. It then walks kReports, drawing a number for each report and writing the
 * report row before the rows that refer to that number. Dates are counted back from the platform's
 * today, so the spread of ages stays the same whenever it runs.
 */
#include "legacy_statistics_demo.h"

#include "signreports/legacy/legacy_records.h"

#include "common/db.h"
#include "platform/clock.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QPolygon>
#include <iterator>

namespace signreports {

namespace {

// Stored as three flags: NotSent sets none, InRouting sets 发送, Ended sets 发送 and 结束, Void sets 发送
// and 作废. These are the combinations StatusText tells apart.
enum class State { NotSent, InRouting, Ended, Void };

struct DemoReport {
    const char *code;
    // Positions in the list of rooms read at run time, not S_ID values. The first entry also
    // decides the estate of the report; a position beyond the list is passed over.
    int roomIndex[3]; // rooms of its household lines (-1: none)
    // nullptr is stored as NULL through text(), which differs from an empty name.
    const char *former, *newer;
    const char *detail;
    const char *reason;
    State state;
    // Days from the draft to today; the routing opinions are dated one and two days after the
    // draft.
    int daysAgo;
};

// Rooms by index into the demo's rooms in key order (翠湖苑 9栋 101, 102, …).
const DemoReport kReports[] = {
    {"001", {0, -1, -1}, "王建国", nullptr, nullptr, "业主长期出差，申请减免物业管理费三个月", State::Ended, 40},
    {"001", {1, 4, -1}, "李秀英", nullptr, nullptr, "空置房屋减免公共能耗费", State::InRouting, 3},
    {"002", {0, 1, 4}, nullptr, nullptr, nullptr, "9栋、10栋物业管理费标准调整", State::InRouting, 5},
    {"002", {8, -1, -1}, "吴刚", nullptr, nullptr, "金桂园1座301收费标准按新合同调整", State::Ended, 60},
    {"003", {1, -1, -1}, "李秀英", "李秀英（共有人）王强", nullptr, "增加共有人，业户名称变更", State::InRouting, 2},
    {"003", {9, -1, -1}, "郑丽", "郑丽华", nullptr, "业主身份证姓名更正", State::Void, 12},
    {"004", {10, -1, -1}, "冯军", "陈静", nullptr, "房屋买卖，产权过户", State::InRouting, 1},
    {"004", {4, -1, -1}, nullptr, "马超", nullptr, "继承取得产权", State::NotSent, 0},
    {"005", {2, -1, -1}, "周敏", "周敏", nullptr, "商铺改为住宅使用", State::InRouting, 4},
    {"005", {11, -1, -1}, "阳光科技有限公司", "阳光科技有限公司", nullptr, "写字楼部分改为商铺", State::Ended, 90},
    {"006", {6, -1, -1}, "孙涛", nullptr, nullptr, "业户迁出，房屋报空", State::Ended, 150},
    {"007", {3, -1, -1}, nullptr, nullptr, "车位调换", "业主申请调换车位", State::InRouting, 6},
    {"007", {-1, -1, -1}, nullptr, nullptr, "其他事项", "小区公共区域使用申请", State::NotSent, 0},
    {"008", {6, -1, -1}, "林晓", nullptr, nullptr, "新业户入住10栋202室", State::InRouting, 2},
    {"008", {5, -1, -1}, "赵磊", nullptr, nullptr, "业户办理入住", State::Void, 20},
};

// The legacy address parts of the demo buildings, in key order: 路, 弄, 支弄, 号.
const char *const kBuildingAddress[][4] = {
    {"翠湖路", "0", nullptr, "9"},  {"翠湖路", "0", nullptr, "10"}, {"翠湖路", "0", nullptr, "11"},
    {"金桂路", "12", nullptr, "1"}, {"丽景路", "8", "3", "5"},       {"商务大道", nullptr, nullptr, "88"},
};

// The null variant keeps the string type, so the parameter has a type even without a value.
QVariant text(const char *s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(QMetaType::fromType<QString>()); }

// A one-page PDF and a small picture, for the attachment list.
QByteArray demoPdf()
{
    // Its size is written into the /Length entry below, so the text can change without another
    // edit.
    const QByteArray stream = "BT /F1 18 Tf 72 720 Td (Sign-report attachment) Tj ET";
    // An object's number is its position plus one, and references such as "4 0 R" are written out
    // by hand. Reordering or inserting an entry means renumbering them.
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it is the byte position of its "N 0 obj" line,
        // which the cross-reference table needs.
        offsets << int(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // Also taken before the append: startxref must point at the word "xref" itself.
    const int xref = int(pdf.size());
    // The count includes the free entry 0, so five objects give 6, here and in /Size.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    // /Root names object 1, the catalog, which therefore has to stay first in the list.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QByteArray demoPicture()
{
    QImage image(160, 100, QImage::Format_RGB32);
    image.fill(QColor(235, 242, 250));
    QPainter p(&image);
    p.fillRect(20, 40, 120, 50, QColor(200, 170, 120));
    p.setBrush(QColor(170, 40, 40));
    p.drawPolygon(QPolygon({QPoint(10, 42), QPoint(80, 8), QPoint(150, 42)}));
    // Painting is ended before the image is saved, so the painter no longer holds it.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

void FillLegacyStatisticsDemo(const db::Db &db)
{
    const QDate today = platform::today();
    QList<qint64> buildings, rooms;
    // Key order is what ties position i to row i of kBuildingAddress, and the room positions in
    // kReports to real rooms.
    db.forEach(QStringLiteral("SELECT L_ID FROM 楼表 ORDER BY L_ID"), {}, [&](const db::Row &r) { buildings << r.toLong(QStringLiteral("L_ID")); });
    db.forEach(QStringLiteral("SELECT S_ID FROM 室表 ORDER BY S_ID"), {}, [&](const db::Row &r) { rooms << r.toLong(QStringLiteral("S_ID")); });
    // Stops at the shorter of the two lists. A building that already has a 路 keeps its address,
    // because the update asks for 路 IS NULL.
    for (int i = 0; i < buildings.size() && i < int(std::size(kBuildingAddress)); ++i)
        db.exec(QStringLiteral("UPDATE 楼表 SET 路 = ?, 弄 = ?, 支弄 = ?, 号 = ? WHERE L_ID = ? AND 路 IS NULL"),
                {text(kBuildingAddress[i][0]), text(kBuildingAddress[i][1]), text(kBuildingAddress[i][2]),
                 text(kBuildingAddress[i][3]), buildings[i]});
    // Holds "code name" with one blank between, the form EstateCondition and EstatePart split. The
    // inner joins leave out rooms whose building has no known estate; those get the default text
    // below.
    QMap<qint64, QString> estateOfRoom;
    db.forEach(QStringLiteral("SELECT r.S_ID, e.GYD_DH, e.GYD_Name FROM 室表 r JOIN 楼表 b ON b.L_ID = r.L_ID"
                              " JOIN 设置管理处 e ON e.GYD_DH = b.管理处"),
               {}, [&](const db::Row &r) {
                   estateOfRoom.insert(r.toLong(QStringLiteral("S_ID")),
                                       r.str(QStringLiteral("GYD_DH")) + QLatin1Char(' ') + r.str(QStringLiteral("GYD_Name")));
               });
    const QString drafter = QStringLiteral("谢文");
    int n = 0;
    for (const DemoReport &d : kReports) {
        const QString code = QString::fromLatin1(d.code);
        const QString kind = legacy::KindName(code);
        const QDate drafted = today.addDays(-d.daysAgo);
        // The prefix takes the year of the draft, not of today: a report drafted 150 days ago can
        // belong to the previous year.
        const legacy::LegacyNumber number = legacy::NextNumber(db, legacy::NumberPrefix(kind, drafted.year()), 4);
        // -1 covers both a report without rooms and a position the database has no room for;
        // either way the estate falls back to the default.
        const int firstRoom = d.roomIndex[0] >= 0 && d.roomIndex[0] < rooms.size() ? d.roomIndex[0] : -1;
        const QString estate = firstRoom >= 0 ? estateOfRoom.value(rooms[firstRoom], QStringLiteral("01 翠湖苑"))
                                              : QStringLiteral("01 翠湖苑");
        const bool sent = d.state != State::NotSent;
        // The result is filled for ended reports and stays NULL for the others, the void ones
        // included.
        db.exec(QStringLiteral("INSERT INTO 签报情况表 (文号字, 流水号, 签报类型代号, 签报类型, 类型详细, 管理处, 签报事由, 用户代号,"
                               " 拟稿人, 拟稿日期, 发送, 作废, 结束, 结果) VALUES (?, ?, ?, ?, ?, ?, ?, '1021', ?, ?, ?, ?, ?, ?)"),
                {number.prefix, number.serial, code, kind, text(d.detail), estate, QString::fromUtf8(d.reason), drafter,
                 QDateTime(drafted, QTime(9, 30)), sent ? 1 : 0, d.state == State::Void ? 1 : 0, d.state == State::Ended ? 1 : 0,
                 d.state == State::Ended ? QVariant(QStringLiteral("同意")) : QVariant(QMetaType::fromType<QString>())});
        // The lines carry the whole number as their key. The lists join it to 文号字 followed by 流水号,
        // so whole() has to give that same text.
        for (int room : d.roomIndex)
            if (room >= 0 && room < rooms.size())
                db.exec(QStringLiteral("INSERT INTO 签报业主表 (签报文号, s_ID, 原业户, 新业户, 原房屋性质, 新房屋性质) VALUES (?, ?, ?, ?, ?, ?)"),
                        {number.whole(), rooms[room], text(d.former), text(d.newer),
                         code == QStringLiteral("005") ? QVariant(QStringLiteral("02 商铺")) : text(nullptr),
                         code == QStringLiteral("005") ? QVariant(QStringLiteral("01 住宅")) : text(nullptr)});
        // Routing: 唐明 then 周志远. An ended report has both opinions; one in
        // routing the first; a void one was stopped at the first.
        if (sent) {
            // Among the reports in routing, those at even positions have the first opinion. The
            // one at n = 1 still waits at the first step, with date and opinion both NULL; ended
            // and void reports always have it.
            const bool firstDecided = d.state != State::InRouting || n % 2 == 0;
            db.exec(QStringLiteral("INSERT INTO 签报流转情况表 (签报文号, 用户代号, 用户名, 顺序, 日期, 意见) VALUES (?, '1022', '唐明', 1, ?, ?)"),
                    {number.whole(), firstDecided ? QVariant(QDateTime(drafted.addDays(1), QTime(10, 15))) : QVariant(QMetaType::fromType<QDateTime>()),
                     firstDecided ? QVariant(QStringLiteral("情况属实，同意报总经理审批。")) : QVariant(QMetaType::fromType<QString>())});
            // For a void report this is false, so its second step exists but stays without date
            // and opinion.
            const bool secondDecided = d.state == State::Ended;
            db.exec(QStringLiteral("INSERT INTO 签报流转情况表 (签报文号, 用户代号, 用户名, 顺序, 日期, 意见) VALUES (?, '1001', '周志远', 2, ?, ?)"),
                    {number.whole(), secondDecided ? QVariant(QDateTime(drafted.addDays(2), QTime(16, 40))) : QVariant(QMetaType::fromType<QDateTime>()),
                     secondDecided ? QVariant(QStringLiteral("同意。")) : QVariant(QMetaType::fromType<QString>())});
        }
        // Bound to the position in kReports: inserting an entry before the second one moves the
        // attachments to another report.
        if (n == 1) { // the reduction in routing carries a PDF and a picture
            db.exec(QStringLiteral("INSERT INTO 签报附件情况表 (签报文号, 附件名称, 文件名, 内容) VALUES (?, ?, ?, ?)"),
                    {number.whole(), QStringLiteral("减免申请书"), QStringLiteral("减免申请书.pdf"), demoPdf()});
            db.exec(QStringLiteral("INSERT INTO 签报附件情况表 (签报文号, 附件名称, 文件名, 内容) VALUES (?, ?, ?, ?)"),
                    {number.whole(), QStringLiteral("现场照片"), QStringLiteral("现场照片.png"), demoPicture()});
        }
        // Counts every report, unsent ones too, so n stays equal to the position in kReports.
        ++n;
    }
}

} // namespace signreports

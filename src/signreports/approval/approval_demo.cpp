/*
 * Writes demonstration rows for the approval worklist. FillApprovalDemo inserts two fee-standard
 * adjustment reports straight into the tables, each with its routing steps, household lines and
 * two attachments built in memory by demoPicture and demoPdf. It then calls
 * submitOneTimeReduction, which goes through the drafting functions instead (check, save, submit)
 * and passes its attachment as a file made by writeWordFile. The rows of estate 01 must already be
 * there: without the expected household or its fee standard a runtime_error is thrown, while an
 * estate without rooms just yields reports with no household lines.
 */
#include "approval_demo.h"

#include "signreports/drafting/reduction.h"
#include "signreports/property.h"
#include "signreports/record.h"
#include "signreports/routing.h"
#include "signreports/signreport_schema.h"

#include "common/db.h"
#include "common/money.h"
#include "common/zippackage.h"
#include "platform/clock.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <stdexcept>

namespace signreports::approval {

namespace {

// Draws a small picture in memory and returns it as PNG bytes, ready to be bound as the 内容 of an
// attachment row. No file is involved.
QByteArray demoPicture()
{
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor(230, 240, 250));
    QPainter p(&image);
    p.setPen(Qt::darkBlue);
    p.drawRect(20, 20, 280, 160);
    p.fillRect(60, 60, 200, 80, QColor(120, 160, 210)); // no text: the demo is made without a GUI
    // The painter is ended before the image is saved, so that all drawing is finished when the
    // pixels are read.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes into `bytes` itself, so the array holds the whole PNG once save returns.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Returns the bytes of a minimal PDF with an empty page tree. The report number goes behind a
// percent sign, which starts a comment in PDF, so the files of two reports differ in bytes while
// the document they describe stays the same.
QByteArray demoPdf(const QString &number)
{
    return QByteArray("%PDF-1.4\n1 0 obj <</Type /Catalog /Pages 2 0 R>> endobj\n"
                      "2 0 obj <</Type /Pages /Kids [] /Count 0>> endobj\ntrailer <</Root 1 0 R>>\n%")
           + number.toUtf8() + "\n%%EOF\n";
}

// Writes a word-processor file of one paragraph per line at `path`: the
// three package parts a reader needs.
bool writeWordFile(const QString &path, const QStringList &lines)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
    const QByteArray package = "http://schemas.openxmlformats.org/package/2006/";
    QByteArray paragraphs;
    // Each line is escaped before it goes between the tags: a text with an ampersand or a
    // less-than sign would otherwise make the XML malformed.
    for (const QString &line : lines)
        paragraphs += "<w:p><w:r><w:t>" + line.toHtmlEscaped().toUtf8() + "</w:t></w:r></w:p>";
    // The path word/document.xml appears three times, as the entry's own name, as the Override
    // part name and as the relationship target. A reader goes from the relationship to the part,
    // so a rename has to change all three together.
    const QByteArray bytes = common::zip::pack({
        {QStringLiteral("[Content_Types].xml"),
         head + "<Types xmlns=\"" + package + "content-types\"><Default Extension=\"rels\" ContentType=\""
             "application/vnd.openxmlformats-package.relationships+xml\"/><Override PartName=\"/word/document.xml\" ContentType=\""
             "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
        {QStringLiteral("_rels/.rels"),
         head + "<Relationships xmlns=\"" + package + "relationships\"><Relationship Id=\"rId1\" Type=\""
             "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
             "</Relationships>"},
        {QStringLiteral("word/document.xml"),
         head + "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" + paragraphs
             + "</w:body></w:document>"},
    });
    QFile file(path);
    // The tests run from left to right, so an empty package returns false before the file is
    // opened and truncated. A write shorter than the package counts as failure too.
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A one-time reduction entered by the service centre's drafter (谢文) as the
// reduction window takes it: 赵磊's four unpaid months of the management fee,
// half of it waived, the owner's request added as a word-processor file;
// saved and submitted, so that its first step waits for P021.
void submitOneTimeReduction(const db::Db &db, const QDate &today)
{
    const auto d8 = [](const char *s) { return QString::fromUtf8(s); };
    const QString estate = QStringLiteral("01");
    PickerHousehold household;
    QString address;
    // The loops run on after a hit, so with two households of that name the last one is used.
    // Household and building address are set together and always belong to each other.
    for (const PickerBuilding &b : PickerTree(db, estate, PickerKey::Household))
        for (const PickerHousehold &h : b.households)
            if (h.name() == d8("赵磊")) {
                household = h;
                address = b.address;
            }
    // A householdId of 0 is taken as "nothing found". The demo stops here rather than saving a
    // reduction for no household.
    if (household.householdId == 0)
        throw std::runtime_error("demo one-time reduction: no household");
    const QString feeItem = d8("01 物业管理费");
    const auto standard = CurrentFeeStandard(db, household.householdId, CodeOf(feeItem));
    if (!standard)
        throw std::runtime_error("demo one-time reduction: no fee standard");

    // Months are counted from the first day of the month. A run in May gives February as first and
    // May as last month, both included, which makes the four months the reason speaks of.
    const QDate thisMonth(today.year(), today.month(), 1);
    ReductionEntry e;
    e.reason = d8("业主住院治疗，房屋近四个月无人居住，申请减免该期间物业管理费的一半。");
    e.title = address + household.text();
    e.estate = estate;
    e.drafter = d8("谢文");
    e.userNo = QString::fromLatin1(DemoSignReportLogin);
    e.deptCategory = QStringLiteral("03");
    e.nature = d8("空置房减免");
    e.natureChosen = true;
    e.householdId = household.householdId;
    e.householdName = household.name();
    e.feeItem = feeItem;
    e.firstMonth = thisMonth.addMonths(-3);
    e.lastMonth = thisMonth;
    e.oneTimeDate = today;
    // The receivable is read from the stored fees of those months, not computed from the standard.
    // The bounds go in as year and month without a separator, so a run in May ends its range in
    // 05.
    e.receivable = UnpaidAmount(db, household.householdId, CodeOf(feeItem), e.firstMonth.toString(QStringLiteral("yyyyMM")),
                                e.lastMonth.toString(QStringLiteral("yyyyMM")))
                       .format();
    e.paid = (standard->charged + standard->charged).format(); // two of the four months
    // The check result tests true when there is something to complain about, so this branch is the
    // failure and its message goes into the exception.
    if (const EntryCheck check = CheckReduction(e))
        throw std::runtime_error("demo one-time reduction: " + check.message.toStdString());

    // The directory and the request file in it are deleted when `dir` goes out of scope. It is
    // declared at function level so that the file is still there while SaveReduction takes the
    // attachment by its path.
    QTemporaryDir dir;
    const QString request = dir.filePath(d8("业主减免申请.docx"));
    if (!dir.isValid()
        || !writeWordFile(request, {d8("物业服务中心："),
                                    d8("本人因住院治疗，") + address + household.roomText() + d8("近四个月无人居住，特申请减免该期间物业管理费的一半。"),
                                    d8("申请人：") + household.name()}))
        throw std::runtime_error("demo one-time reduction: no request file");
    const SaveOutcome saved = SaveReduction(db, e, QString(), {AttachmentItem{request}}, today);
    if (!saved.saved)
        throw std::runtime_error("demo one-time reduction not saved: " + saved.message.toStdString());
    // Submitting needs the id that saving returned, so the two calls cannot change places. Each
    // reports a refusal in its result, which is turned into an exception here so that a half-made
    // demo does not pass unnoticed.
    const SubmitResult submitted = SubmitReport(db, saved.id, kindInfo(Kind::Reduction).typeValue, today);
    if (!submitted.submitted)
        throw std::runtime_error("demo one-time reduction not submitted: " + submitted.message.toStdString());
}

} // namespace

// Writes each adjustment report in order of dependence: the report row, its routing steps, its
// household lines, its attachments. All of them are tied together by the same report number, so
// that number is made once per report and reused in each statement.
void FillApprovalDemo(const db::Db &db)
{
    const auto d8 = [](const char *s) { return QString::fromUtf8(s); };
    const QDate today = platform::today();
    // Numbered by the program that makes them, apart from this program's
    // series: they carry no 流水号.
    qint64 serial = 900;
    // A null that still carries the date type, for binding an undecided step's 日期.
    const QVariant noDate(QMetaType::fromType<QDate>());

    // Two fee-standard adjustments of 翠湖苑's management fee: one at the
    // operations manager, one he agreed that waits for the general manager.
    struct Adjustment {
        const char *title;
        const char *post; // the pending post
    } adjustments[] = {{"翠湖苑住宅物业管理费标准调整", "P021"}, {"翠湖苑商铺物业管理费标准调整", "P001"}};
    for (const Adjustment &a : adjustments) {
        // The counter is raised before use, so the two reports get the serials 901 and 902.
        ++serial;
        const QString number = d8("调") + FormatReportNumber(QString(), today.year(), serial);
        // Drafted and submitted five days ago. The step that is already agreed is dated one day
        // later, four days before today, so the dates run in a believable order.
        const QDate drafted = today.addDays(-5);
        const bool atManager = QByteArray(a.post) == "P021";
        // The report is written as open: 结束 and 作废 are 0 and 审批日期 is not among the columns. The
        // adjustment date is the first day of the next month.
        db.exec(QStringLiteral("INSERT INTO 签报情况表 (文号字, 流水号, 签报标题, 签报类型, 管理处, 部门编号, 签报事由, 拟稿人,"
                               " 拟稿日期, 提交日期, 收费项目, 调整日期, 计算方式, 精度, 结束, 作废)"
                               " VALUES (?, NULL, ?, ?, '01', '03', ?, ?, ?, ?, '01', ?, ?, ?, 0, 0)"),
                {number, d8(a.title), d8("收费标准调整"),
                 d8("物价上涨，经业主大会同意，调整物业管理费收费标准。"), d8("谢文"), drafted, drafted,
                 QDate(today.year(), today.month(), 1).addMonths(1), d8("按建筑面积"), d8("0.01")});
        // At the operations manager, who asked the finance manager (P008) first.
        if (atManager)
            db.exec(QStringLiteral("INSERT INTO 签报流转情况表 (签报文号, 部门编号, 岗位编号, 顺序, 流程序, 附加流程)"
                                   " VALUES (?, '1003', 'P008', 1, 1, 1)"),
                    {number});
        // The main step of P021. For the report still waiting there it takes 顺序 2, behind the
        // auxiliary step with 顺序 1, and opinion, date and agreement are bound as nulls. For the
        // other report it takes 顺序 1 and is written as agreed.
        db.exec(QStringLiteral("INSERT INTO 签报流转情况表 (签报文号, 部门编号, 岗位编号, 顺序, 流程序, 意见, 日期, 同意)"
                               " VALUES (?, '1008', 'P021', ?, 1, ?, ?, ?)"),
                {number, atManager ? 2 : 1, atManager ? QVariant(QMetaType::fromType<QString>()) : QVariant(d8("同意调整。")),
                 atManager ? noDate : QVariant(drafted.addDays(1)),
                 atManager ? QVariant(QMetaType::fromType<int>()) : QVariant(1)});
        // The agreed report goes on to P001 as its second main step, 顺序 2 and 流程序 2. Opinion and
        // date are left out, which leaves the step pending.
        if (!atManager)
            db.exec(QStringLiteral("INSERT INTO 签报流转情况表 (签报文号, 部门编号, 岗位编号, 顺序, 流程序, 附加流程)"
                                   " VALUES (?, '10', 'P001', 2, 2, 0)"),
                    {number});
        // Thirty household lines over the estate's rooms.
        const auto rooms = db.query(QStringLiteral("SELECT r.S_ID, r.建筑面积 FROM 室表 r JOIN 楼表 b ON b.L_ID = r.L_ID"
                                                   " WHERE b.管理处 = '01' ORDER BY r.S_ID"));
        // The rooms are used in turn and start over when they run out: with 12 rooms the first six
        // get three lines and the others two. The test for an empty list also keeps the remainder
        // from being taken by zero.
        for (int i = 0; i < 30 && !rooms.isEmpty(); ++i) {
            const db::Row &room = rooms[i % rooms.size()];
            // A room without an area counts as 80. Its old amount is then 80 times 1.5, which is
            // 120.00, its new one 80 times 1.8, which is 144.00, and the difference 24.00.
            const double area = room.isNull(QStringLiteral("建筑面积")) ? 80.0 : room.value(QStringLiteral("建筑面积")).toDouble();
            const Money oldAmount = Money::fromDouble(area * 1.5);
            const Money newAmount = Money::fromDouble(area * 1.8);
            // Every third line, starting with the first, gets the grade 一级, so 10 of 30 lines have
            // it and the grade column shows both values.
            db.exec(QStringLiteral("INSERT INTO 日常收费标准调整签报明细 (签报编号, S_ID, 分等标准, 单价, 原金额, 新金额, 差额)"
                                   " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {number, room.value(QStringLiteral("S_ID")), i % 3 == 0 ? d8("一级") : d8("二级"),
                     QVariant::fromValue(Money::fromDouble(1.8)), QVariant::fromValue(oldAmount),
                     QVariant::fromValue(newAmount), QVariant::fromValue(newAmount - oldAmount)});
        }
        db.exec(QStringLiteral("INSERT INTO 签报附件情况表 (签报文号, 文件名, 内容) VALUES (?, ?, ?), (?, ?, ?)"),
                {number, d8("业主大会决议.pdf"), demoPdf(number), number, d8("公示照片.png"), demoPicture()});
    }

    // Beside the long-term reduction and the name change the property demo
    // leaves pending at P021, a one-time reduction, so that the operations
    // manager has every kind waiting.
    submitOneTimeReduction(db, today);
}

} // namespace signreports::approval

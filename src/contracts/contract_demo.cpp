/*
 * Fills the contract tables with a fixed set of cases whose dates are counted from the current
 * day. FillContractDemo writes types and suppliers, then hands its DemoContract entries to
 * insertContract, which stores the contract, its planned path and as much routing as the entry
 * says has taken place. Only then can it amend individual contracts and look up the elevator
 * contract's ID for the attachments. Plans go in before their records, because the records carry
 * the plan IDs. Approvers' names and the last claim attachment depend on tables filled beforehand.
 */
#include "contract_demo.h"

#include "common/db.h"
#include "common/money.h"
#include "common/xlsxexport.h"
#include "common/zippackage.h"
#include "platform/clock.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace contracts {

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }
QVariant yuan(double v) { return QVariant::fromValue(Money::fromDouble(v)); }
// A null variant that keeps the string type; absent dates and integers are built the same way with
// their own type.
QVariant null() { return QVariant(QMetaType::fromType<QString>()); }

struct Step {
    const char *dept, *post;
    int right;
};

// Entries are brace-initialised by position, so a field moved or inserted between others means
// changing each entry in FillContractDemo.
struct DemoContract {
    const char *no, *name, *type, *dept, *counterpart;
    double amount;
    int monthsAgo, termMonths;
    // True when the posts are asked side by side, which stores step number 0 for each; false
    // numbers them 1, 2, 3 in path order.
    bool single;
    QList<Step> path;
    // How far the routing has come: the leading path steps decided, each
    // agreeing unless listed in `disagree` (indexes into the path).
    int decided;
    // An index not below `decided` has no effect, because a waiting step is stored without an
    // opinion.
    QList<int> disagree;
    // Stated, not computed: nothing here derives it from the opinions, so an entry must keep it in
    // line with `decided` and `disagree`.
    int outcome; // -1 running, 1 passed, 0 failed
};

// Pictures of the demo: a coloured sheet with a caption.
QByteArray picture(const QColor &colour, const QString &caption)
{
    QImage img(320, 240, QImage::Format_RGB32);
    img.fill(colour);
    // Drawing text needs a running QGuiApplication, so a program with only a core application
    // cannot fill this demo.
    QPainter p(&img);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(28);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, caption);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Puts one line in Helvetica on an A4 page. The line is converted to Latin-1, so Chinese
// characters would be lost, and it goes unescaped between the parentheses of a PDF string; the
// callers pass plain English without brackets or backslashes.
QByteArray pdf(const QString &line)
{
    const QByteArray text = line.toLatin1();
    return "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
           "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
           "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]/Contents 4 0 R"
           "/Resources<</Font<</F1 5 0 R>>>>>>endobj\n"
           "4 0 obj<</Length "
        + QByteArray::number(text.size() + 36) + ">>stream\nBT /F1 24 Tf 72 760 Td (" + text
        + ") Tj ET\nendstream endobj\n5 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>endobj\n"
          "trailer<</Root 1 0 R>>\n%%EOF\n";
}

// The sheet writer works on a path, so the workbook goes through a temporary folder and is read
// back as bytes. A failure of the folder, the writing or the opening ends in an empty array.
QByteArray workbook(const QString &title, const QList<QStringList> &rows)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QString path = dir.filePath(QStringLiteral("plan.xlsx"));
    common::xlsx::SheetContent c;
    c.sheetName = QStringLiteral("Sheet1");
    c.title = title;
    c.columnWidths = {14, 30, 14};
    c.numericColumns = {false, false, true};
    c.rows = rows;
    QString error;
    if (!common::xlsx::writeSheet(path, c, &error))
        return {};
    // Declared after `dir`, so the file is closed before the folder is deleted on return; the
    // bytes have been copied out by then.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A word-processor file with one paragraph: the three parts a reader needs.
QByteArray wordFile(const QString &paragraph)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
    const QByteArray package = "http://schemas.openxmlformats.org/package/2006/";
    const QByteArray word = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    // Tells a reader the content type of each part: relationship files by extension, the document
    // by its name, which starts with a slash here but not in the archive.
    const QByteArray types = head + "<Types xmlns=\"" + package + "content-types\"><Default Extension=\"rels\" ContentType=\""
        "application/vnd.openxmlformats-package.relationships+xml\"/><Override PartName=\"/word/document.xml\" ContentType=\""
        "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    // A reader finds the document through this relationship, so the target must equal the name
    // packed below.
    const QByteArray rels = head + "<Relationships xmlns=\"" + package + "relationships\"><Relationship Id=\"rId1\" Type=\""
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
        "</Relationships>";
    // Escaping keeps an ampersand or angle bracket in the paragraph from breaking the XML.
    const QByteArray body = head + "<w:document xmlns:w=\"" + word + "\"><w:body><w:p><w:r><w:t>"
        + paragraph.toHtmlEscaped().toUtf8() + "</w:t></w:r></w:p></w:body></w:document>";
    return common::zip::pack({{QStringLiteral("[Content_Types].xml"), types},
                              {QStringLiteral("_rels/.rels"), rels},
                              {QStringLiteral("word/document.xml"), body}});
}

void insertContract(const db::Db &db, const DemoContract &c, const QDate &today)
{
    // With today at 2025-03-15, monthsAgo 1 and termMonths 12, the term runs from 2025-02-01 to
    // 2026-01-31: the day taken off makes the end the last day of a month. Signing falls ten days
    // before the start, on 2025-01-22.
    const QDate start = QDate(today.year(), today.month(), 1).addMonths(-c.monthsAgo);
    const QDate end = start.addMonths(c.termMonths).addDays(-1);
    db.exec(QStringLiteral("INSERT INTO 合同信息 (合同编号, 合同名称, 合同类型, 对应部门, 合同签订日期, 合同生效日期,"
                           " 合同起始日期, 合同终止日期, 合同期限, 字, 合同状态, 是否是合格供方, 合格供方代码, 对方单位, 对方开户行,"
                           " 对方帐号, 签约人, 对方签约人, 合同金额, 是否含税, 约定税率, 开口合同, 主要条款)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {u(c.no), u(c.name), u(c.type), u(c.dept), start.addDays(-10).startOfDay(), start.startOfDay(),
             start.startOfDay(), end.startOfDay(), c.termMonths, u("月"), u("签约中"), 0, null(), u(c.counterpart),
             u("中国工商银行高新支行"), u("6222 0000 1111 2222"), u("陈志强"), u("王经理"), yuan(c.amount), 1, 6, 0,
             u("一、服务范围及标准按附件执行；\n二、按季度考核并支付费用；\n三、违约责任按国家有关规定执行。")});
    int stepNo = 0;
    for (const Step &s : c.path) {
        ++stepNo;
        db.exec(QStringLiteral("INSERT INTO 合同实际流转路径设置 (合同编号, 环节序号, 部门编号, 岗位编号, 决策权, 单级流转)"
                               " VALUES (?, ?, ?, ?, ?, ?)"),
                {u(c.no), c.single ? 0 : stepNo, u(s.dept), u(s.post), s.right, c.single ? 1 : 0});
    }
    // Routing steps: all of a single-stage path; in a multi-stage path the
    // decided ones and the one that waits (none once the contract ended).
    const int rows = c.single ? int(c.path.size()) : qMin(int(c.path.size()), c.decided + (c.outcome < 0 ? 1 : 0));
    // Decisions are stamped three days back from nine o'clock, one hour per step, so the second
    // one gets 10:00.
    const QDateTime when = today.addDays(-3).startOfDay().addSecs(9 * 3600);
    // HT-2025-001 has three steps, one decided and no outcome, so it gets two rows: step 1 with an
    // opinion and step 2 waiting. HT-2024-013 failed after two of three, so its third step gets no
    // row. The qMin above keeps a fully decided path from being read past its end.
    for (int i = 0; i < rows; ++i) {
        const Step &s = c.path[i];
        const bool decided = i < c.decided;
        const bool agree = !c.disagree.contains(i);
        // A waiting step has opinion, date, consent and approver all null. The approver's name is
        // looked up through the post, so posts and staff must be in the database before the
        // contracts.
        db.exec(QStringLiteral("INSERT INTO 合同流转信息表 (合同编号, 环节序号, 部门编号, 岗位编号, 决策权, 意见, 日期, 同意, 审批人)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {u(c.no), c.single ? 0 : i + 1, u(s.dept), u(s.post), s.right,
                 decided ? QVariant(agree ? u("同意") : u("价格偏高，不同意签订。")) : null(),
                 decided ? QVariant(when.addSecs(i * 3600)) : QVariant(QMetaType::fromType<QDateTime>()),
                 decided ? QVariant(agree ? 1 : 0) : QVariant(QMetaType::fromType<int>()),
                 decided ? db.scalar(QStringLiteral("SELECT 员工档案.姓名 FROM 岗位信息new INNER JOIN 员工档案"
                                                    " ON 岗位信息new.工号 = 员工档案.工号 WHERE 岗位信息new.岗位代号 = ?"),
                                     {u(s.post)})
                         : null()});
    }
    // A running contract keeps the state 签约中 from the insert. Outcome 1 turns it to 履行中, 0 to 中止,
    // and the routing ends one day after the first decision time.
    if (c.outcome >= 0)
        db.exec(QStringLiteral("UPDATE 合同信息 SET 流转通过 = ?, 流转结束日期 = ?, 合同状态 = ? WHERE 合同编号 = ?"),
                {c.outcome, when.addDays(1), c.outcome ? u("履行中") : u("中止"), u(c.no)});
}

} // namespace

void FillContractDemo(const db::Db &db)
{
    // Read once, so the dates relate to the same day even if midnight passes meanwhile.
    const QDate today = platform::today();

    for (const auto &[code, name, category] : QList<std::tuple<const char *, const char *, const char *>>{
             {"01", "保洁服务合同", "付款合同"}, {"02", "工程维修合同", "付款合同"}, {"03", "停车场经营合同", "收款合同"},
             {"04", "广告位租赁合同", "收款合同"}, {"05", "信息服务合同", "付款合同"}})
        db.exec(QStringLiteral("INSERT INTO 合同类型 (合同类型编号, 合同类型, 合同类别) VALUES (?, ?, ?)"),
                {u(code), u(name), u(category)});

    // Suppliers of the operations department and its centres.
    for (const auto &[code, name, ended] : QList<std::tuple<const char *, const char *, bool>>{
             {"GF001", "迅达电梯服务有限公司", false}, {"GF002", "绿源园林工程公司", false},
             {"GF003", "洁美保洁服务公司", false}, {"GF004", "旧城防水材料厂", true}})
        db.exec(QStringLiteral("INSERT INTO 供方信息 (供应商编号, 供应商名称, 类别, 结束日期) VALUES (?, ?, '01', ?)"),
                {u(code), u(name), ended ? QVariant(QDate(2023, 12, 31).startOfDay()) : QVariant(QMetaType::fromType<QDateTime>())});
    for (const auto &[code, dept] : QList<std::pair<const char *, const char *>>{
             {"GF001", "100801"}, {"GF001", "1008"}, {"GF002", "100802"}, {"GF003", "1002"}, {"GF004", "100801"}})
        db.exec(QStringLiteral("INSERT INTO 供方对应部门 (供应商编号, 职能部门编号) VALUES (?, ?)"), {u(code), u(dept)});

    // The variants with Right name the same department and post and differ only in the decision
    // right, so a path picks one of the two.
    const Step ops{"1008", "P021", 0}, opsRight{"1008", "P021", 1};
    const Step fin{"1003", "P008", 0}, finRight{"1003", "P008", 1};
    const Step gm{"10", "P001", 1}, eng{"1004", "P012", 0}, admin{"1002", "P005", 0};
    const Step cuihu{"100801", "P022", 0}, jingui{"100802", "P027", 0}, supervisor{"1003", "P009", 0};
    // In a multi-stage entry the step at index `decided` is the one waiting; in a single-stage
    // entry the undecided ones wait together, as all three posts of HT-2025-002 do. Objections by
    // posts without the right leave the contract running or passed (HT-2025-004, HT-2024-012),
    // while those by finRight go with a failure (HT-2024-011, HT-2024-013).
    const QList<DemoContract> demo = {
        // Waiting for 物业运营部经理 (1004).
        {"HT-2025-001", "翠湖苑电梯维保合同", "02", "100801", "迅达电梯服务有限公司", 86400, 1, 12, false,
         {cuihu, ops, finRight}, 1, {}, -1},
        {"HT-2025-002", "金桂园绿化养护合同", "02", "100802", "绿源园林工程公司", 36000, 0, 12, true,
         {opsRight, fin, eng}, 0, {}, -1},
        {"HT-2025-003", "阳光商务大厦广告位租赁合同", "04", "100804", "星光传媒广告公司", 120000, 0, 24, false,
         {opsRight, gm}, 0, {}, -1},
        {"HT-2025-004", "丽景湾停车场经营合同", "03", "100803", "捷停停车管理公司", 60000, 2, 36, false,
         {jingui, ops, fin}, 1, {0}, -1},
        {"HT-2025-005", "运营部巡查车辆租赁合同", "05", "1008", "安达汽车租赁公司", 24000, 0, 12, true,
         {admin, opsRight}, 1, {}, -1},
        // Waiting for 财务部经理 (1006).
        {"HT-2025-006", "财务软件年度服务合同", "05", "1003", "软通信息技术公司", 18000, 1, 12, false,
         {supervisor, finRight, gm}, 1, {}, -1},
        {"HT-2025-007", "年度审计咨询服务合同", "05", "1003", "正信会计师事务所", 45000, 0, 12, true,
         {fin, gm}, 0, {}, -1},
        {"HT-2025-008", "银行代收物业费协议", "03", "1003", "中国工商银行高新支行", 0, 3, 24, false,
         {fin}, 0, {}, -1},
        {"HT-2025-009", "办公楼消防设施检测合同", "02", "1004", "安消检测技术公司", 15800, 0, 12, false,
         {eng, ops, finRight}, 2, {}, -1},
        {"HT-2025-010", "翠湖苑外墙清洗合同", "01", "100801", "洁美保洁服务公司", 9800, 0, 3, true,
         {cuihu, fin}, 1, {0}, -1},
        // Ended.
        {"HT-2024-010", "翠湖苑秩序维护服务合同", "01", "100801", "盾安保安服务公司", 216000, 8, 12, false,
         {cuihu, ops, finRight}, 3, {}, 1},
        {"HT-2024-011", "办公区装修工程合同", "02", "1002", "城南装饰工程部", 160000, 6, 3, true,
         {admin, finRight, gm}, 3, {1}, 0},
        {"HT-2024-012", "金桂园垃圾清运合同", "01", "100802", "城洁环卫公司", 28800, 5, 12, true,
         {jingui, ops}, 2, {1}, 1},
        {"HT-2024-013", "阳光商务大厦中央空调改造合同", "02", "100804", "海川机电工程公司", 380000, 4, 6, false,
         {ops, finRight, gm}, 2, {1}, 0},
    };
    for (const DemoContract &c : demo)
        insertContract(db, c, today);

    // A contract with a NULL amount and rate and one date only.
    db.exec(QStringLiteral("UPDATE 合同信息 SET 合同金额 = NULL, 约定税率 = NULL, 是否含税 = NULL, 合同终止日期 = NULL"
                           " WHERE 合同编号 = 'HT-2025-008'"));
    // The elevator contractor is a qualified supplier.
    db.exec(QStringLiteral("UPDATE 合同信息 SET 是否是合格供方 = 1, 合格供方代码 = 'GF001' WHERE 合同编号 = 'HT-2025-001'"));

    // Files of the elevator contract: three pictures, a PDF, a document, a
    // workbook.
    const qint64 elevator = db.scalar(QStringLiteral("SELECT ID FROM 合同信息 WHERE 合同编号 = 'HT-2025-001'")).toLongLong();
    // The last value becomes 类别, and ReadContractFiles takes a file for a picture only when it is
    // exactly 图片; the extension in the name does not count.
    const QList<std::tuple<QString, QByteArray, QString>> files = {
        {u("机房照片.png"), picture(QColor(40, 110, 170), u("机房")), u("图片")},
        {u("轿厢照片.png"), picture(QColor(60, 140, 90), u("轿厢")), u("图片")},
        {u("维保资质.png"), picture(QColor(170, 90, 40), u("资质")), u("图片")},
        {u("维保合同正本.pdf"), pdf(QStringLiteral("Elevator maintenance contract HT-2025-001")), u("文件")},
        {u("技术协议.docx"), wordFile(u("电梯维保技术协议：每月保养两次，故障30分钟内到场。")), u("文件")},
        {u("维保计划表.xlsx"),
         workbook(u("维保计划表"), {{u("月份"), u("内容"), u("费用")}, {u("1月"), u("全面检查"), u("7200")}}), u("文件")},
    };
    // This table links by the contract's ID, the one after it by contract number. A workbook that
    // could not be built is still inserted, with empty content.
    for (const auto &[name, bytes, kind] : files)
        db.exec(QStringLiteral("INSERT INTO 合同信息附件 (合同ID, 名称, 附件, 类别) VALUES (?, ?, ?, ?)"),
                {elevator, name, bytes, kind});
    db.exec(QStringLiteral("INSERT INTO 合同附件 (合同编号, 文件名, 文件类型, 附件, CzyDH, updatedate) VALUES (?, ?, ?, ?, ?, ?)"),
            {u("HT-2025-001"), u("投标报价单"), u("pdf"), pdf(QStringLiteral("Tender price list")), u("1004"),
             today.addDays(-20).startOfDay()});

    // Performance nodes, two of them checked.
    for (const auto &[no, stage, req, dueDays, result, checker] :
         QList<std::tuple<const char *, const char *, const char *, int, const char *, const char *>>{
             {"HT-2025-001", "设备交接", "完成电梯设备清点与交接", -20, "已按期交接", "陈志强"},
             {"HT-2025-001", "首次全面保养", "三台电梯全面保养并出具报告", 10, nullptr, nullptr},
             {"HT-2025-001", "季度考核", "按考核标准评分", 75, nullptr, nullptr},
             {"HT-2024-007", "进场保洁", "保洁人员到岗", -60, "人员到岗8人", "孙丽华"},
             {"HT-2025-003", "广告位交付", "交付大堂广告位两处", 15, nullptr, nullptr}})
        db.exec(QStringLiteral("INSERT INTO 合同履行计划表 (合同编号, 阶段, 要求, 时间节点, 完成情况, 检查人, 检查日期)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {u(no), u(stage), u(req), today.addDays(dueDays).startOfDay(), result ? QVariant(u(result)) : null(),
                 checker ? QVariant(u(checker)) : null(),
                 result ? QVariant(today.addDays(dueDays + 1).startOfDay()) : QVariant(QMetaType::fromType<QDateTime>())});

    // The elevator contract's payment plan: a paid quarter (one record
    // voided and paid again), a part-paid quarter past due, two to come.
    QList<qint64> plans;
    // Four quarters of 21600 make up the contract's 86400. The balance is written directly, not
    // worked out from the records, so both lists have to agree: 21600 less the 10000 paid leaves
    // 11600 on the second plan.
    for (const auto &[days, amount, rest] : QList<std::tuple<int, double, double>>{
             {-40, 21600, 0}, {-5, 21600, 11600}, {50, 21600, 21600}, {140, 21600, 21600}})
        plans << db.insert(QStringLiteral("INSERT INTO 合同付款计划表 (合同编号, 付款日期, 付款金额, 余额, 付款条件)"
                                          " VALUES ('HT-2025-001', ?, ?, ?, '按季度支付')"),
                           {today.addDays(days).startOfDay(), yuan(amount), yuan(rest)});
    // The voided 21600 does not count and its repeat settles the first plan, hence the balance of
    // 0. Entries pick their plan by position, so the order of the list above matters.
    for (const auto &[plan, amount, account, voided] : QList<std::tuple<qint64, double, const char *, int>>{
             {plans[0], 21600, "660201", 1}, {plans[0], 21600, "660202", 0}, {plans[1], 10000, "660201", 0}})
        db.exec(QStringLiteral("INSERT INTO 合同付款记录 (合同付款计划ID, 付款日期, 付款金额, 凭证编号, 科目代号, 作废)"
                               " VALUES (?, ?, ?, 'BX-DEMO', ?, ?)"),
                {plan, today.addDays(-30).startOfDay(), yuan(amount), u(account), voided});

    // The advertising contract's receipt plan with one receipt.
    const qint64 receipt = db.insert(QStringLiteral("INSERT INTO 合同收款计划表 (合同编号, 收款日期, 收款金额, 余额, 收款条件)"
                                                    " VALUES ('HT-2025-003', ?, ?, ?, '按半年收取')"),
                                     {today.addDays(-10).startOfDay(), yuan(30000), yuan(10000)});
    db.insert(QStringLiteral("INSERT INTO 合同收款计划表 (合同编号, 收款日期, 收款金额, 余额, 收款条件)"
                             " VALUES ('HT-2025-003', ?, ?, NULL, '按半年收取')"),
              {today.addDays(170).startOfDay(), yuan(30000)});
    // Takes 20000 of the 30000 due, which leaves the 10000 written as the plan's balance.
    db.exec(QStringLiteral("INSERT INTO 合同收款记录 (合同收款计划ID, 收款日期, 收款金额, 科目代号) VALUES (?, ?, ?, '2241')"),
            {receipt, today.addDays(-8).startOfDay(), yuan(20000)});

    // The claim demo's cleaning contract (type 01) gets its attachment record.
    const auto line = db.queryOne(QStringLiteral("SELECT 报销单明细.ID FROM 报销单明细 INNER JOIN 报销单表"
                                                 " ON 报销单明细.报销单ID = 报销单表.报销单ID"
                                                 " WHERE 报销单表.合同编号 = 'HT-2024-007' ORDER BY 报销单明细.ID LIMIT 1"));
    // Without that claim line nothing is added and nothing fails, so the claim demo has to run
    // first for this attachment to exist. Only the line with the lowest ID gets it.
    if (line)
        db.exec(QStringLiteral("INSERT INTO 报销附件 (报销单明细ID, 附件类型, 附件数量, 金额, 合同编号, 备注)"
                               " VALUES (?, '合同', 1, ?, 'HT-2024-007', '保洁服务合同')"),
                {line->toLong(QStringLiteral("ID")), yuan(12000)});
}

} // namespace contracts

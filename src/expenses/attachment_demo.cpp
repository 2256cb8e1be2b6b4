/*
 * Makes demo bills in memory and stores them as binary column values under the attachment records
 * already in the database. Pictures are drawn, encoded as JPEG and saved with a small thumbnail,
 * and one PDF is assembled by hand from text. A purchase order is then tied to the approved claim
 * with the lowest number, its rows chained by the ids that the inserts return. That last part
 * needs an approved claim and is left out without one.
 */
#include "attachment_demo.h"

#include "voucher_schema.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

namespace expenses {

namespace {

// A generated bill: a coloured sheet with its number written on it (the text
// only where fonts can be drawn).
QImage billPicture(int serial, const QString &caption)
{
    QImage img(640, 420, QImage::Format_RGB32);
    const QColor tints[] = {QColor(255, 250, 235), QColor(236, 246, 255), QColor(240, 255, 240)};
    img.fill(tints[serial % 3]);
    QPainter p(&img);
    p.setPen(QPen(QColor(180, 40, 40), 4));
    p.drawRect(20, 20, 600, 380);
    p.drawLine(20, 110, 620, 110);
    // The cast gives null under a plain QCoreApplication, where fonts cannot be used; the bill
    // then has just its tint, frame and rule.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QFont f = p.font();
        f.setPixelSize(34);
        p.setFont(f);
        p.drawText(QRect(20, 30, 600, 70), Qt::AlignCenter, QStringLiteral("发 票"));
        f.setPixelSize(22);
        p.setFont(f);
        p.drawText(QRect(50, 140, 560, 240), Qt::AlignLeft | Qt::TextWordWrap, caption);
    }
    return img;
}

QByteArray jpeg(const QImage &img)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to take it from.
    QImageWriter w(&buf, "jpeg");
    w.setQuality(64);
    w.write(img);
    return bytes;
}

// A one-page PDF holding one line of text.
QByteArray tinyPdf()
{
    const QByteArray body = "BT /F1 18 Tf 60 760 Td (Contract copy) Tj ET";
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    // The offset is noted before the object is appended, and its count becomes the object number.
    // The calls must therefore keep their order: the references such as "2 0 R" and "5 0 R" are
    // fixed text.
    auto obj = [&](const QByteArray &text) {
        offsets << pdf.size();
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + text + "\nendobj\n";
    };
    obj("<< /Type /Catalog /Pages 2 0 R >>");
    obj("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    obj("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>");
    obj("<< /Length " + QByteArray::number(body.size()) + " >>\nstream\n" + body + "\nendstream");
    obj("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int xref = pdf.size();
    // The table has one entry more than there are objects, for the free entry 0: five objects give
    // "0 6" here and /Size 6 below.
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    // A PDF reference entry must be exactly 20 bytes, hence the ten padded digits and the blank
    // before the line end. Object 1 follows the 9-byte header, so its entry starts 0000000009.
    for (int o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

void FillAttachmentVoucherDemo(const db::Db &db)
{
    FillVoucherDemo(db);
    // The inner join passes over attachments without a claim line, since the line's summary is
    // needed for the caption.
    const db::Rows records = db.query(QStringLiteral("SELECT a.ID, a.票据编号, m.摘要 FROM 报销附件 a"
                                                     " INNER JOIN 报销单明细 m ON a.报销单明细ID = m.ID ORDER BY a.ID"));
    int serial = 0;
    for (const db::Row &r : records) {
        const qint64 id = r.toLong(QStringLiteral("ID"));
        // The first record carries three bills and a contract copy, the others one bill.
        const int pictures = serial == 0 ? 3 : 1;
        for (int i = 0; i < pictures; ++i) {
            // Adding i gives the first record's three bills the serials 0, 1 and 2, so each has
            // another tint.
            const QImage bill = billPicture(serial + i, r.str(QStringLiteral("摘要")) + QStringLiteral("\n") +
                                                            r.str(QStringLiteral("票据编号")) + QStringLiteral("-%1").arg(i + 1));
            // 640 by 420 scaled to a width of 75 would be 49.2 high, so ignoring the aspect ratio
            // hardly distorts the bill.
            const QImage thumb = bill.scaled(75, 49, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            db.exec(QStringLiteral("INSERT INTO 报销附件图片 (附件ID, J图片, J图标, 后缀) VALUES (?, ?, ?, 'Jpg')"),
                    {id, jpeg(bill), jpeg(thumb)});
        }
        if (serial == 0)
            db.exec(QStringLiteral("INSERT INTO 报销附件图片 (附件ID, J图片, J图标, 后缀) VALUES (?, ?, NULL, 'pdf')"),
                    {id, tinyPdf()});
        ++serial;
    }

    // A purchase order whose payments an approved claim made: two order
    // lines, their payment plans, and the claim's payments against them; the
    // claim's first bill set names the order.
    const QVariant claim = db.scalar(QStringLiteral("SELECT MIN(报销单ID) FROM 报销单表 WHERE 审批通过 = 1"));
    // MIN over no rows still returns one row, holding null. The pictures stored above remain.
    if (claim.isNull())
        return;
    const qint64 order = db.insert(QStringLiteral("INSERT INTO KC采购单 (采购单编号) VALUES ('CG-000128')"));
    const QDate day = db.scalar(QStringLiteral("SELECT 报销日期 FROM 报销单表 WHERE 报销单ID = ?"), {claim}).toDate();
    struct Item { const char *code, *name, *unit; double qty, price; };
    const Item items[] = {{"WZ-0301", "A4复印纸", "箱", 20, 150}, {"WZ-0417", "硒鼓", "个", 4, 450}};
    for (const Item &it : items) {
        const qint64 line = db.insert(QStringLiteral("INSERT INTO KC采购单清单 (采购单ID, 物品编号, 名称, 单位, 采购数量, 采购单价, 金额)"
                                                     " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                      {order, QString::fromUtf8(it.code), QString::fromUtf8(it.name), QString::fromUtf8(it.unit),
                                       it.qty, it.price, it.qty * it.price});
        // 20 boxes at 150 make 3000: 1500 planned and paid on the claim's date, 1500 still open a
        // month later. The second item makes 1800, split into 900 and 900.
        const double total = it.qty * it.price;
        const qint64 first = db.insert(QStringLiteral("INSERT INTO KC采购付款计划 (采购单清单ID, 计划日期, 计划金额, 已付金额) VALUES (?, ?, ?, ?)"),
                                       {line, day, total / 2, total / 2});
        db.insert(QStringLiteral("INSERT INTO KC采购付款计划 (采购单清单ID, 计划日期, 计划金额, 已付金额) VALUES (?, ?, ?, 0)"),
                  {line, day.addMonths(1), total / 2});
        // The payment hangs on the first plan only, with the amount that plan shows as paid; the
        // line's id at the end keeps the invoice numbers of the two lines apart.
        db.exec(QStringLiteral("INSERT INTO KC采购付款记录 (计划ID, 报销单ID, 金额, 付款日期, 发票编号, 供应商) VALUES (?, ?, ?, ?, ?, ?)"),
                {first, claim, total / 2, day, QStringLiteral("0032817%1").arg(line), QStringLiteral("晨光文具有限公司")});
    }
    db.exec(QStringLiteral("UPDATE 报销单表 SET 报销单类型 = '物资采购' WHERE 报销单ID = ?"), {claim});
    // The number must equal the one inserted for the order above. A claim without attachments
    // gives a null minimum, which matches no row.
    db.exec(QStringLiteral("UPDATE 报销附件 SET 采购单编号 = 'CG-000128' WHERE ID = (SELECT MIN(a.ID) FROM 报销附件 a"
                           " INNER JOIN 报销单明细 m ON a.报销单明细ID = m.ID WHERE m.报销单ID = ?)"),
            {claim});
}

} // namespace expenses

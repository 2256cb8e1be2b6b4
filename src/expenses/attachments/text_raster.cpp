/*
 * Converts pictures between QImage and a comma-separated text form, and shows one stored picture
 * in a dialog. Decoding pulls the fields one by one through FieldReader and gives up at the first
 * bad one, so a caller gets a whole picture or a null image with a reason. Encoding writes the
 * same form and also supplies the demo row. The viewer reads its row on the first show and may
 * read it again on activation if that load failed.
 */
#include "text_raster.h"

#include "platform/ui.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace expenses::attachments {

namespace {

// Reads the comma-separated decimal fields of a raster text one after the
// other; each field may have blanks around it and a leading "+".
class FieldReader {
public:
    // Characters outside Latin-1 turn into "?", which then fails as a number.
    explicit FieldReader(const QString &text)
        : m_bytes(text.toLatin1())
        , m_at(m_bytes.constData())
        , m_end(m_at + m_bytes.size())
    {
    }
    // The next field; false when it is no number (or there is none).
    bool next(double &value)
    {
        if (m_done)
            return false;
        // After a trailing comma the search length is 0 and no comma is found, so the empty last
        // field is reported as no number.
        const char *comma = static_cast<const char *>(std::memchr(m_at, ',', size_t(m_end - m_at)));
        const char *from = m_at, *to = comma ? comma : m_end;
        if (comma)
            m_at = comma + 1;
        else
            m_done = true;
        while (from < to && (*from == ' ' || *from == '\t'))
            ++from;
        while (to > from && (to[-1] == ' ' || to[-1] == '\t' || to[-1] == '\r' || to[-1] == '\n'))
            --to;
        // std::from_chars accepts a minus sign but no plus sign, so the plus is skipped here.
        if (from < to && *from == '+')
            ++from;
        const auto r = std::from_chars(from, to, value);
        // The number must fill the whole field: "12x" stops early and is refused, as are "inf" and
        // "nan".
        return from < to && r.ec == std::errc() && r.ptr == to && std::isfinite(value);
    }
    // How many fields are left.
    qsizetype remaining() const { return m_done ? 0 : std::count(m_at, m_end, ',') + 1; }

private:
    // Must stay declared before the two pointers: members are initialised in this order, and both
    // point into these bytes.
    QByteArray m_bytes;
    const char *m_at;
    const char *m_end;
    bool m_done = false;
};

} // namespace

QImage DecodeTextRaster(const QString &text, QString *reason)
{
    auto fail = [&](const QString &why) {
        if (reason)
            *reason = why;
        return QImage();
    };
    if (text.trimmed().isEmpty())
        return fail(QStringLiteral("该附件没有图片数据！"));
    FieldReader fields(text);
    // The smallest raster is a width, a height and one pixel.
    if (fields.remaining() < 3)
        return fail(QStringLiteral("图片数据不完整！"));
    double w = 0, h = 0;
    if (!fields.next(w) || !fields.next(h) || w < 0 || h < 0)
        return fail(QStringLiteral("图片数据有误！"));
    // The size runs from the first pixel to the last, hence the added one: 945 twips are 945 / 15
    // + 1 = 64 columns.
    const qint64 cols = qint64(std::llround(w)) / 15 + 1, rows = qint64(std::llround(h)) / 15 + 1;
    if (cols > 20000 || rows > 20000)
        return fail(QStringLiteral("图片过大，不能显示！"));
    // Checked before the image is allocated, so a short text cannot claim a large one. Surplus
    // fields at the end are ignored.
    if (fields.remaining() < cols * rows)
        return fail(QStringLiteral("图片数据不完整！"));
    QImage img(int(cols), int(rows), QImage::Format_RGB32);
    if (img.isNull())
        return fail(QStringLiteral("图片过大，不能显示！"));
    for (int y = 0; y < rows; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        double colour = 0;
        for (int x = 0; x < cols; ++x) {
            double v = 0;
            if (!fields.next(v))
                return fail(QStringLiteral("图片数据有误！"));
            // The sum restarts with each row. Fields 255 and 256 give the colours 255 and 511,
            // that is red 255 and then red 255 with green 1.
            colour = x == 0 ? std::round(v) : std::round(colour + v);
            if (colour < 0 || colour > 16777215)
                return fail(QStringLiteral("图片数据有误！"));
            const qint64 c = qint64(colour);
            // Red is the lowest byte here, unlike in QRgb, so the bytes are taken apart: 1973960
            // becomes red 200, green 30, blue 30.
            line[x] = qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        }
    }
    return img;
}

QString EncodeTextRaster(const QImage &picture)
{
    // The reverse of the size rule in DecodeTextRaster: 64 columns are written as 63 × 15 = 945.
    // An image without pixels gives "-15,-15", which decoding refuses.
    QStringList fields{QString::number((picture.width() - 1) * 15), QString::number((picture.height() - 1) * 15)};
    for (int y = 0; y < picture.height(); ++y) {
        qint64 previous = 0;
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            const qint64 c = qRed(p) + 256 * qGreen(p) + 65536 * qint64(qBlue(p));
            fields << QString::number(x == 0 ? c : c - previous);
            previous = c;
        }
    }
    return fields.join(QLatin1Char(','));
}

void FillTextRasterDemo(const db::Db &db)
{
    const QVariant record = db.scalar(QStringLiteral("SELECT MAX(a.ID) FROM 报销附件 a INNER JOIN 报销单明细 m ON a.报销单明细ID = m.ID"
                                                     " INNER JOIN 报销单表 c ON m.报销单ID = c.报销单ID WHERE c.报批日期 IS NOT NULL"));
    // MAX over no rows is null: without a submitted claim that has an attachment, nothing is
    // inserted.
    if (record.isNull())
        return;
    // A small receipt stamp: a red ring on a paper tint, shaded left to right.
    QImage stamp(64, 40, QImage::Format_RGB32);
    for (int y = 0; y < stamp.height(); ++y)
        for (int x = 0; x < stamp.width(); ++x) {
            const double dx = (x - 32) / 24.0, dy = (y - 20) / 15.0;
            const double r = dx * dx + dy * dy;
            // The ring is where r lies between 0.75 and 1: at (54, 20) dx is 22 / 24 and r about
            // 0.84, so the pixel is red.
            stamp.setPixel(x, y, r > 0.75 && r < 1.0 ? qRgb(200, 30, 30) : qRgb(250 - x / 2, 245 - x / 3, 225));
        }
    db.exec(QStringLiteral("INSERT INTO 报销附件图片 (附件ID, 图片, 后缀) VALUES (?, ?, NULL)"), {record, EncodeTextRaster(stamp)});
}

frm报销附件图片浏览::frm报销附件图片浏览(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(TextRasterViewerName);
    setWindowTitle(QStringLiteral("报销附件图片浏览"));
    resize(800, 600);
    auto *v = new QVBoxLayout(this);
    Picture1 = new QLabel(this);
    Picture1->setAlignment(Qt::AlignCenter);
    v->addWidget(Picture1);
}

void frm报销附件图片浏览::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The flag is set even if the load below fails; later attempts go through changeEvent or the
    // window's own reload.
    if (std::exchange(m_loaded, true))
        return;
    // The picture is read when the window shows: one that cannot read it
    // stays open as the other windows do, says so, and reads it again on
    // its band's 刷新, a click into it, or its next activation.
    ui::LoadWindowStaysOpen(this, QStringLiteral("附件图片"), [this] { Form_Activate(); });
}

void frm报销附件图片浏览::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    // The event comes on losing activation too, so the active state is tested. A window that has
    // loaded is left alone.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && ui::UnloadedStaysOpen(this))
        ui::ReloadWindow(this, ui::Say::Quietly);
}

void frm报销附件图片浏览::Form_Activate()
{
    // A failed read throws: the window's loading says it.
    const QVariant text = db::main().scalar(QStringLiteral("SELECT 图片 FROM 报销附件图片 WHERE ID = ?"),
                                            {property("Tag").toString().trimmed().toLongLong()});
    QString reason;
    const QImage img = DecodeTextRaster(text.toString(), &reason);
    // Text that was read but cannot be decoded is reported here and does not throw, so it does not
    // count as a failed load.
    if (img.isNull()) {
        Picture1->clear();
        ui::MsgBox(reason, ui::vbInformation, QStringLiteral("系统提示"));
        return;
    }
    Picture1->setPixmap(QPixmap::fromImage(img));
}

} // namespace expenses::attachments

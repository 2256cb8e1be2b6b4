// Older pictures kept as text: decoding, refusals, and the viewer.
#include "claim_fixture.h"

#include "expenses/attachments/text_raster.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QLabel>

using namespace expenses::attachments;

namespace {

// The first two numbers are the last column and row times 15: 30,15 is 3 x 2 pixels. The rest are
// differences from the pixel to the left, starting from 0 again in each row: 255, 255 - 255 = 0, 0
// + 65280. Red is the low byte, so these are red, black and green.
TEST(TextRaster, DecodesRowsOfDifferences)
{
    QString reason;
    const QImage img = DecodeTextRaster(QStringLiteral("30,15,255,-255,65280,16711680,-16711680,0"), &reason);
    ASSERT_EQ(img.size(), QSize(3, 2)) << reason.toStdString();
    const QRgb expected[2][3] = {{qRgb(255, 0, 0), qRgb(0, 0, 0), qRgb(0, 255, 0)}, {qRgb(0, 0, 255), qRgb(0, 0, 0), qRgb(0, 0, 0)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(img.pixel(x, y), expected[y][x]) << x << "," << y;
    EXPECT_EQ(DecodeTextRaster(QStringLiteral("0,0,16777215"), &reason).pixel(0, 0), qRgb(255, 255, 255));
    // 20 is not a multiple of 15; it still gives 20 / 15 + 1 = 2 columns in whole numbers.
    EXPECT_EQ(DecodeTextRaster(QStringLiteral("20,0,1,1"), &reason).width(), 2);

    QImage round(5, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            round.setPixel(x, y, qRgb(x * 50, y * 60, (x + y) * 20));
    EXPECT_EQ(DecodeTextRaster(EncodeTextRaster(round), &reason), round);
}

TEST(TextRaster, RefusesWhatItCannotDraw)
{
    // In turn: no data, no numbers, too few pixels for 3 x 2, a size too large, a pixel that is no
    // number, a running value below 0, and one above 16777215.
    for (const QString &bad : {QString(), QStringLiteral("abc"), QStringLiteral("30,15,255"), QStringLiteral("99999999,99999999,1"),
                               QStringLiteral("0,0,x"), QStringLiteral("0,0,-5"), QStringLiteral("15,0,0,16777216")}) {
        QString reason;
        EXPECT_TRUE(DecodeTextRaster(bad, &reason).isNull()) << bad.toStdString();
        EXPECT_FALSE(reason.isEmpty());
    }
}

class TextRasterViewer : public ClaimTest {};

TEST_F(TextRasterViewer, ShowsTheRowOfItsTag)
{
    ScriptedDialogs dialogs;
    // The second pixel is 255 + 65280 = 65535, red and green together, which is the yellow
    // expected below.
    const qint64 id = d.insert(QStringLiteral("INSERT INTO 报销附件图片 (附件ID, 图片) VALUES (1, '15,0,255,65280')"));
    frm报销附件图片浏览 w;
    w.setProperty("Tag", QString::number(id));
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.Picture1->pixmap().toImage().pixel(1, 0), qRgb(255, 255, 0));
    frm报销附件图片浏览 missing;
    missing.setProperty("Tag", QStringLiteral("987654"));
    missing.show();
    QApplication::processEvents();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("该附件没有图片数据！"));
}

} // namespace

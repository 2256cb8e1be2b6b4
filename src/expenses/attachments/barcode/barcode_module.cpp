// The QR code reader (ZXing), built as the module tavrin_barcode and loaded
// the first time a picture's code is read, so the program starts without it.
#include <QImage>
#include <QString>

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

// The text of the first QR code in the 8-bit grey picture; false when none
// is read.
extern "C" Q_DECL_EXPORT bool tavrin_barcode_read_qr(const QImage &grey, QString *text)
{
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    const ZXing::Result r = ZXing::ReadBarcode(
        ZXing::ImageView(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine())), hints);
    if (!r.isValid())
        return false;
    *text = QString::fromStdString(r.text());
    return true;
}

// Pictures kept as text in older rows of 报销附件图片 (column 图片): width and
// height in twips, then one field per pixel 15 twips apart, row by row; the
// first pixel of a row holds its colour value (red + 256 × green + 65536 ×
// blue), each further pixel the difference to its left neighbour. The viewer
// frm报销附件图片浏览 draws the picture of the row whose ID is its "Tag".
#pragma once

#include "common/db.h"

#include <QDialog>
#include <QImage>

class QLabel;

namespace expenses::attachments {

inline const QString TextRasterViewerName = QStringLiteral("frm报销附件图片浏览");

// The picture of a text raster; a null image and the reason when the text is
// empty, holds a field that is no number, too few fields, a colour outside
// 0…16777215, or a size beyond 20000 × 20000 pixels.
QImage DecodeTextRaster(const QString &text, QString *reason);
// The text raster of a picture (the form older rows hold).
QString EncodeTextRaster(const QImage &picture);

// Demo: one older row whose picture is kept only as a text raster, on the
// last attachment record of a submitted demo claim.
void FillTextRasterDemo(const db::Db &db);

class frm报销附件图片浏览 : public QDialog {
public:
    explicit frm报销附件图片浏览(QWidget *parent = nullptr);
    QLabel *Picture1 = nullptr;
    void Form_Activate();

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    bool m_loaded = false;
};

} // namespace expenses::attachments

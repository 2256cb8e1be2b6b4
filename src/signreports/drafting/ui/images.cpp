/*
 * Paints small toolbar-style icons in code, so no image files are loaded, and gives a label the
 * look of a red stamp. Picture is the way in to the icons: it calls draw the first time an index
 * is asked for and afterwards serves the icon from its cache. VoidMark stands apart from that
 * path, setting its font and colour once at construction and adding its ring at each repaint.
 */
#include "images.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace signreports::gui {

namespace {

// Coordinates are pixels on a 16 by 16 canvas with y growing downwards. Later shapes cover earlier
// ones, so the order of calls within a case matters. An index outside 1 to 9 gets the list sheet
// rather than an empty picture.
QPixmap draw(int index)
{
    QPixmap pm(16, 16);
    // A new QPixmap holds undefined pixels; without this fill the area around the shapes could
    // show garbage.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case 1: { // a house
        QPolygonF roof({QPointF(1, 8), QPointF(8, 1), QPointF(15, 8)});
        p.setBrush(QColor(200, 60, 40));
        p.setPen(QColor(120, 30, 20));
        p.drawPolygon(roof);
        p.setBrush(QColor(240, 220, 170));
        p.drawRect(QRectF(3, 8, 10, 7));
        p.setBrush(QColor(120, 80, 40));
        p.drawRect(QRectF(7, 10, 3, 5));
        break;
    }
    case 2: // a blue cup
        p.setPen(QColor(20, 60, 160));
        p.setBrush(QColor(60, 120, 230));
        p.drawRoundedRect(QRectF(2, 4, 9, 10), 2, 2);
        // The handle is outline only; with the brush left on it would be a solid blob.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(10, 6, 4, 5));
        break;
    case 3: // a ruled yellow note
        p.setPen(QColor(160, 140, 40));
        p.setBrush(QColor(255, 240, 120));
        p.drawRect(QRectF(2, 1, 12, 14));
        for (int y = 4; y < 14; y += 3)
            p.drawLine(QPointF(4, y), QPointF(12, y));
        break;
    case 4: // a hand writing on paper
        p.setPen(Qt::gray);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1, 3, 10, 12));
        p.setPen(QPen(QColor(40, 40, 160), 2));
        p.drawLine(QPointF(8, 11), QPointF(14, 2));
        p.setPen(QColor(230, 180, 140));
        p.setBrush(QColor(240, 200, 160));
        p.drawEllipse(QRectF(9, 9, 6, 6));
        break;
    case 5: // a recycle bin
        p.setPen(QColor(60, 60, 60));
        p.setBrush(QColor(160, 170, 180));
        p.drawRect(QRectF(3, 4, 10, 11));
        p.drawLine(QPointF(2, 3), QPointF(14, 3));
        p.drawLine(QPointF(6, 6), QPointF(6, 13));
        p.drawLine(QPointF(10, 6), QPointF(10, 13));
        break;
    case 6: // a magnifying glass
        p.setPen(QPen(QColor(60, 60, 60), 2));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QRectF(2, 2, 8, 8));
        p.drawLine(QPointF(9, 9), QPointF(14, 14));
        break;
    case 7: // a red cross
        p.setPen(QPen(QColor(220, 0, 0), 3));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    case 8: // a green tick
        p.setPen(QPen(QColor(0, 160, 0), 3));
        p.drawLine(QPointF(2, 8), QPointF(6, 13));
        p.drawLine(QPointF(6, 13), QPointF(14, 3));
        break;
    case 9: // a smiling face
        p.setPen(QColor(160, 120, 0));
        p.setBrush(QColor(255, 220, 40));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(5, 5, 2, 2));
        p.drawEllipse(QRectF(9, 5, 2, 2));
        p.setBrush(Qt::NoBrush);
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock: the arc
        // runs from 200 to 340 degrees through 270, the bottom, which makes the mouth smile.
        p.drawArc(QRectF(4, 6, 8, 6), 200 * 16, 140 * 16);
        break;
    default: // 10: a list sheet with ticks
        p.setPen(Qt::gray);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2, 1, 12, 14));
        p.setPen(QPen(QColor(0, 150, 0), 1.5));
        // Rows fall at y = 4, 8 and 12; the loop for the grey lines must keep the same steps so
        // that each tick sits beside its line.
        for (int y = 4; y < 14; y += 4) {
            p.drawLine(QPointF(3, y), QPointF(4.5, y + 1.5));
            p.drawLine(QPointF(4.5, y + 1.5), QPointF(7, y - 1.5));
        }
        p.setPen(Qt::darkGray);
        for (int y = 4; y < 14; y += 4)
            p.drawLine(QPointF(8, y), QPointF(13, y));
        break;
    }
    return pm;
}

} // namespace

QIcon Picture(int index)
{
    // Lives until the program ends, with one entry per index asked for. Nothing locks it, and
    // QPixmap belongs to the GUI thread, so call from there.
    static QHash<int, QIcon> cache;
    auto it = cache.find(index);
    if (it == cache.end())
        it = cache.insert(index, QIcon(draw(index)));
    return *it;
}

VoidMark::VoidMark(QWidget *parent) : QLabel(QString::fromUtf8("作 废"), parent)
{
    setAlignment(Qt::AlignCenter);
    QFont f = font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    setFont(f);
    QPalette pal = palette();
    // QLabel draws its text in the WindowText role.
    pal.setColor(QPalette::WindowText, Qt::red);
    setPalette(pal);
}

void VoidMark::paintEvent(QPaintEvent *e)
{
    // The base class draws the text first; the ring then goes over it, unfilled because a new
    // painter has no brush.
    QLabel::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::red, 2));
    // The 2 pixel pen reaches one pixel either side of the outline, so the inset of 2 keeps the
    // ring from being clipped at the edge.
    p.drawEllipse(rect().adjusted(2, 2, -2, -2));
}

} // namespace signreports::gui

// The desk's labels: captions, counters and links of the one label array
// Label1 (and the small arrays beside it). A link shows the hand cursor while
// the mouse is over it and a thin border while it is pressed; a click runs
// the window's dispatcher with the label's index.
#pragma once

#include <QColor>
#include <QLabel>
#include <functional>

namespace documents::desk {

class DeskLabel : public QLabel {
    Q_OBJECT // so that findChildren<DeskLabel *> tells it from other labels
public:
    DeskLabel(int index, const QString &text, QWidget *parent);

    int index() const { return m_index; }
    bool isLink() const { return m_link; }
    void setLink(bool link);
    // The text colour (and, for the bars' button-like links, the ground);
    // a link without colours of its own shows blue underlined text.
    void setColors(const QColor &text, const QColor &ground = QColor());
    void setTextColor(const QColor &text);
    QColor textColor() const { return m_text; }
    // No border while pressed (同意, 打印).
    void setPressBorder(bool on) { m_pressBorder = on; }
    // The related-document id a 关联文件 link keeps (apart from the link mark).
    QString value;

    std::function<void(int)> onClick;
    std::function<void(int)> onHover;
    // Pressing and releasing the left button; without them the label draws
    // and removes its press border itself.
    std::function<void(int)> onPress;
    std::function<void(int)> onRelease;
    // The press border: a thin line while pressed (not for a label without one).
    void setPressed(bool pressed);

    // Clicks the label as the user does.
    void click();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;

    void mouseMoveEvent(QMouseEvent *e) override;

private:
    void applyStyle();
    int m_index;
    bool m_link = false;
    QColor m_text, m_ground;
    bool m_pressBorder = true;
};

// The bars' links: white text (the colour scheme's window colour) on a
// coloured ground. The window colour is also the resting colour the hover
// reset gives a link.
QColor BarLinkText();
QColor BarLinkGround();

// A clickable picture (pager images, sort pictures).
class DeskImage : public QLabel {
public:
    explicit DeskImage(QWidget *parent);
    std::function<void()> onClick;
    // A mouse move over the picture (the pager images show the hand cursor).
    std::function<void()> onMouseMove;
    void click() { if (onClick && isEnabled()) onClick(); }
    QString tag;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
};

} // namespace documents::desk

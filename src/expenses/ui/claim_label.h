// The labels of the claim window: captions, count labels and links. A link
// shows the hand cursor while the mouse is over it and a thin border while it
// is pressed; a click on any of the window's labels runs the window's one
// dispatcher with the label's index.
#pragma once

#include <QLabel>
#include <functional>

namespace expenses::gui {

class ClaimLabel : public QLabel {
public:
    ClaimLabel(int index, const QString &text, QWidget *parent);

    int index() const { return m_index; }
    // A label's tag: "1" on links; the count on the state count labels.
    QString tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }

    bool isLink() const { return m_link; }
    // Makes the label a link: white text on `background`, hand cursor.
    void makeLink(const QColor &background);

    // Runs on every click of the label (link or not).
    std::function<void(int index)> onClick;

    // Clicks the label as the user does (press, release).
    void click();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    int m_index;
    QString m_tag;
    bool m_link = false;
};

// The links' backgrounds: teal, and light red for 作废, 返回 and 关闭.
QColor LinkTeal();
QColor LinkRed();

} // namespace expenses::gui

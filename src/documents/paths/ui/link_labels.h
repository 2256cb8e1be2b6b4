// Link labels: captions that act as buttons (tag "1"), kept as an array with
// one click dispatcher on the member's index. The member under the mouse is
// painted red with the hand cursor; the one painted before it, and the last
// one when the mouse moves onto a panel's background, return to the window
// background colour of the desktop colour scheme. Each array remembers its own
// hovered member. While the mouse button holds a member down it shows a
// single-line border and its text in the colour that reads best on its back
// (the hover red is hardly told from the teal or the light blue).
#pragma once

#include <QColor>
#include <QLabel>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <functional>

namespace documents::paths::gui {

class LinkArray;

class LinkLabel : public QLabel {
public:
    LinkLabel(LinkArray *array, int index, const QString &text, QWidget *parent, const QColor &back);
    int index() const { return m_index; }
    // Paints the text in `colour` (the back colour stays).
    void paintText(const QColor &colour);
    QColor textColour() const { return m_text; }
    // The colour the text is drawn in now (the pressed colour while pressed).
    QColor shownTextColour() const { return m_pressed ? pressedTextColour() : m_text; }
    QColor backColour() const { return m_back; }
    bool isPressed() const { return m_pressed; }
    // The contrast ratio of two colours (1 for the same, 21 for black on white).
    static double Contrast(const QColor &a, const QColor &b);
    // Clicks the label as the mouse does (when enabled).
    void click();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void setPressed(bool on);
    void applyStyle();
    // White or black, whichever stands out more from the back.
    QColor pressedTextColour() const;

    QPointer<LinkArray> m_array; // the labels may outlive their array while a window closes
    int m_index;
    QColor m_back, m_text;
    bool m_pressed = false;
};

class LinkArray : public QObject {
public:
    explicit LinkArray(QObject *parent = nullptr);
    // Teal for most buttons, light blue for a few.
    static QColor teal() { return QColor(0, 128, 128); }
    static QColor lightBlue() { return QColor(128, 128, 255); }
    // The window background colour of the desktop scheme.
    static QColor windowBackground();

    LinkLabel *add(int index, const QString &text, QWidget *parent, const QColor &back = teal());
    LinkLabel *operator[](int index) const { return m_members.value(index); }
    // The dispatcher.
    std::function<void(int)> onClick;

    // The hover of member `index` (Label1_MouseMove).
    void hover(int index);
    // The mouse over a panel's background: the remembered member returns.
    void leaveToBackground();
    // The remembered member's index as text, empty when none (Label1悬停序号).
    QString hovered() const { return m_hovered; }
    // Panels whose background restores the hovered member.
    void watchBackground(QWidget *panel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMap<int, LinkLabel *> m_members;
    QString m_hovered;
};

} // namespace documents::paths::gui

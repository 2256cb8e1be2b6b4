// The colour and paragraph controls of the drafting window's formatting bar:
// the colour swatch Label20 with its palette Picture5 (swatches Label19 0…30,
// the last one "默认"), the font name and size boxes Text8 and Text9 and the
// alignment options Option1 (left, right, centre). A change of the body's
// selection shows the selection's attributes in these controls and in the
// bold / italic / underline / superscript / subscript boxes, without applying
// anything to the text.
#pragma once

#include <QCheckBox>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>
#include <array>

namespace platform {
class RichTextBox;
}

namespace documents::paths::gui {

// The palette's colours, swatch by swatch (30 is "默认", black).
const std::array<QColor, 31> &PaletteColours();

class FormatBar : public QWidget {
public:
    // `toggles` are the body's B, I, U, 上标, 下标 boxes (Check3).
    FormatBar(platform::RichTextBox *body, const std::array<QCheckBox *, 5> &toggles, QWidget *parent = nullptr);

    QLabel *Label20 = nullptr;             // the current colour
    QFrame *Picture5 = nullptr;            // the palette
    std::array<QLabel *, 31> Label19{};    // its swatches
    QLineEdit *Text8 = nullptr;            // font name
    QLineEdit *Text9 = nullptr;            // font size
    std::array<QRadioButton *, 3> Option1{}; // 左, 右, 中

    // Label20's colour.
    QColor CurrentColour() const { return m_colour; }
    // A click on swatch k.
    void ChooseColour(int k);
    // Label20's click: the palette shown or hidden.
    void TogglePalette();
    // The body's selection changed.
    void SyncFromSelection();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setSwatch(const QColor &c);
    platform::RichTextBox *m_body;
    std::array<QCheckBox *, 5> m_toggles;
    QColor m_colour = Qt::black;
};

} // namespace documents::paths::gui

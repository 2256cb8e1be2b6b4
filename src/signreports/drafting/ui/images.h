// The pictures and marks the drafting windows share: the ten 16 × 16
// pictures of their image list and the void mark.
#pragma once

#include <QIcon>
#include <QLabel>

namespace signreports::gui {

// Picture `index` (1 to 10) of the image list: 1 a house, 2 a blue cup, 3 a
// ruled yellow note, 4 a hand writing on paper, 5 a recycle bin, 6 a
// magnifying glass, 7 a red cross, 8 a green tick, 9 a smiling face, 10 a
// list sheet with ticks.
QIcon Picture(int index);

// "作 废" in red inside a red oval.
class VoidMark : public QLabel {
public:
    explicit VoidMark(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *e) override;
};

} // namespace signreports::gui

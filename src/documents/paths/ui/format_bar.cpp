/*
 * Builds the formatting controls for one text box and keeps them in line with its selection. User
 * actions write to the selection of `m_body`, and its SelChange signal runs SyncFromSelection,
 * which carries the attributes back into the controls. Clicks on the colour labels arrive through
 * eventFilter, since a QLabel has no clicked signal, and go on to TogglePalette or ChooseColour.
 * The palette is a child of a widget further up, so it can extend beyond the bar. `m_body` must
 * not be null, while entries of `m_toggles` may be.
 */
#include "format_bar.h"

#include "platform/panels.h"
#include "platform/richtextbox.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace documents::paths::gui {

// The index ties things together: swatch k is painted with entry k and ChooseColour(k) applies it,
// so reordering moves the colours on the palette. The array is built once and the reference stays
// valid.
const std::array<QColor, 31> &PaletteColours()
{
    static const std::array<QColor, 31> colours = {
        QColor(224, 224, 224), QColor(192, 192, 192), QColor(128, 128, 128), QColor(64, 64, 64),   QColor(192, 255, 255),
        QColor(128, 128, 255), QColor(255, 192, 192), QColor(255, 0, 0),     QColor(192, 0, 0),    QColor(128, 0, 0),
        QColor(128, 255, 255), QColor(0, 0, 255),     QColor(255, 224, 192), QColor(255, 192, 128), QColor(255, 128, 0),
        QColor(192, 64, 0),    QColor(0, 255, 255),   QColor(0, 0, 192),     QColor(255, 255, 192), QColor(255, 255, 128),
        QColor(255, 255, 0),   QColor(255, 255, 0),   QColor(0, 192, 192),   QColor(255, 192, 255), QColor(192, 255, 192),
        QColor(128, 255, 128), QColor(0, 255, 0),     QColor(0, 192, 0),     QColor(192, 192, 255), QColor(255, 0, 255),
        QColor(0, 0, 0),
    };
    return colours;
}

namespace {

void paintSwatch(QLabel *l, const QColor &c)
{
    l->setStyleSheet(QStringLiteral("QLabel { background-color: %1; border: 1px solid gray; }").arg(c.name()));
}

} // namespace

FormatBar::FormatBar(platform::RichTextBox *body, const std::array<QCheckBox *, 5> &toggles, QWidget *parent)
    : QWidget(parent), m_body(body), m_toggles(toggles)
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    Label20 = new QLabel(this);
    Label20->setObjectName(QStringLiteral("Label20"));
    Label20->setFixedSize(22, 18);
    Label20->setCursor(Qt::PointingHandCursor);
    Label20->setToolTip(QStringLiteral("文字颜色"));
    Label20->installEventFilter(this);
    setSwatch(Qt::black);
    lay->addWidget(Label20);
    Text8 = new QLineEdit(QStringLiteral("宋体"), this);
    Text8->setFixedWidth(80);
    Text9 = new QLineEdit(QStringLiteral("12"), this);
    Text9->setFixedWidth(36);
    lay->addWidget(Text8);
    lay->addWidget(Text9);
    // The position is the value exchanged with the text box: 0 left, 1 right, 2 centre.
    // SyncFromSelection uses the same numbers to pick the button.
    const char *aligns[] = {"左", "右", "中"};
    for (int i = 0; i < 3; ++i) {
        Option1[i] = new QRadioButton(QString::fromUtf8(aligns[i]), this);
        lay->addWidget(Option1[i]);
        // `clicked` is emitted for user clicks but not for setChecked, so showing the selection's
        // alignment does not write it back to the text.
        connect(Option1[i], &QRadioButton::clicked, this, [this, i] {
            if (m_body->Locked())
                return;
            m_body->setSelAlignment(i);
            m_body->setFocus();
        });
    }
    // Applied on Enter only; the setText calls in SyncFromSelection do not emit this signal.
    connect(Text8, &QLineEdit::returnPressed, this, [this] {
        if (!m_body->Locked() && !Text8->text().trimmed().isEmpty())
            m_body->setSelFontName(Text8->text().trimmed());
    });
    connect(Text9, &QLineEdit::returnPressed, this, [this] {
        bool ok = false;
        const double pt = Text9->text().trimmed().toDouble(&ok);
        // Text that is no number, or a size outside 1 to 1638, changes nothing in the body and
        // stays in the box.
        if (!m_body->Locked() && ok && pt >= 1 && pt <= 1638)
            m_body->setSelFontSize(pt);
    });

    // The palette: five columns of six, filled column by column, and "默认".
    // Over the screen the bar stands in (inside its MDI sub-window).
    QWidget *top = parent ? parent : this;
    // Stops at the widget directly inside the MDI sub-window, or at the window. This is worked out
    // once, so the parent should already be in its final place when the bar is built.
    while (top->parentWidget() && !top->isWindow() && !qobject_cast<QMdiSubWindow *>(top->parentWidget()))
        top = top->parentWidget();
    Picture5 = new QFrame(top);
    Picture5->setObjectName(QStringLiteral("Picture5"));
    Picture5->setFrameShape(QFrame::Box);
    Picture5->setAutoFillBackground(true);
    auto *grid = new QGridLayout(Picture5);
    grid->setSpacing(2);
    for (int k = 0; k < 31; ++k) {
        Label19[k] = new QLabel(Picture5);
        Label19[k]->setCursor(Qt::PointingHandCursor);
        Label19[k]->installEventFilter(this);
        paintSwatch(Label19[k], PaletteColours()[k]);
        if (k < 30) {
            Label19[k]->setFixedSize(18, 14);
            // Swatch 8 lands in row 2, column 1.
            grid->addWidget(Label19[k], k % 6, k / 6);
        } else {
            Label19[k]->setText(QStringLiteral("默认"));
            Label19[k]->setAlignment(Qt::AlignCenter);
            // Replaces the style set by paintSwatch, so that the caption is readable in white on
            // black.
            Label19[k]->setStyleSheet(QStringLiteral("QLabel { background-color: black; color: white; }"));
            grid->addWidget(Label19[k], 6, 0, 1, 5);
        }
    }
    // No layout manages the palette itself, so it has to take its size from its contents here.
    Picture5->adjustSize();
    Picture5->hide();
    connect(m_body, &platform::RichTextBox::SelChange, this, [this] { SyncFromSelection(); });
}

void FormatBar::setSwatch(const QColor &c)
{
    m_colour = c;
    paintSwatch(Label20, c);
}

void FormatBar::TogglePalette()
{
    // isHidden reports the palette's own state, even while a parent is not shown. The mapping
    // below requires the palette's parent to be an ancestor of Label20, which the climb in the
    // constructor ensures.
    if (Picture5->isHidden()) {
        const QPoint at = Label20->mapTo(Picture5->parentWidget(), QPoint(0, Label20->height()));
        platform::ShowPanelInside(Picture5, at);
    } else {
        Picture5->hide();
    }
}

void FormatBar::ChooseColour(int k)
{
    if (k < 0 || k > 30)
        return;
    // Sets `m_colour`, which the last line passes to the text, so this must come first.
    setSwatch(PaletteColours()[k]);
    Picture5->hide();
    m_body->setSelColor(m_colour);
}

void FormatBar::SyncFromSelection()
{
    // Without a single colour the swatch keeps its last one, whereas the font boxes below are
    // emptied when the selection gives no value.
    if (const auto c = m_body->SelColor())
        setSwatch(*c);
    // The range is checked before the value is used as an index into Option1.
    if (const auto a = m_body->SelAlignment(); a && *a >= 0 && *a < 3)
        Option1[*a]->setChecked(true);
    Text8->setText(m_body->SelFontName().value_or(QString()));
    const auto size = m_body->SelFontSize();
    Text9->setText(size ? QString::number(*size) : QString());
    // Same order as the first three toggles: bold, italic, underline. An attribute without a value
    // is shown as unchecked.
    const std::optional<bool> flags[] = {m_body->SelBold(), m_body->SelItalic(), m_body->SelUnderline()};
    for (int i = 0; i < 3; ++i)
        if (m_toggles[i])
            m_toggles[i]->setChecked(flags[i].value_or(false));
    // A raised offset checks superscript, a lowered one subscript, and 0 clears both. Without a
    // value, both boxes stay as they are.
    if (const auto off = m_body->SelCharOffset(); off && m_toggles[3] && m_toggles[4]) {
        m_toggles[3]->setChecked(*off > 0);
        m_toggles[4]->setChecked(*off < 0);
    }
}

bool FormatBar::eventFilter(QObject *watched, QEvent *event)
{
    // Reacts to the press of any mouse button. Returning true consumes the event; everything else
    // goes on to QWidget.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == Label20) {
            TogglePalette();
            return true;
        }
        for (int k = 0; k < 31; ++k)
            if (watched == Label19[k]) {
                ChooseColour(k);
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace documents::paths::gui

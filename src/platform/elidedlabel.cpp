#include "platform/elidedlabel.h"

#include "platform/valueboxes.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

namespace platform {

namespace {

constexpr char kEliding[] = "tavrinElidesWhereCut";

// Where QLabel draws a plain text: its contents less its margin, and on the
// side it is aligned to its indent (half an "x" for a framed label that sets
// none).
QRect textRoom(const QLabel *l)
{
    QRect r = l->contentsRect();
    const int margin = l->margin();
    r.adjust(margin, margin, -margin, -margin);
    int indent = l->indent();
    if (indent < 0 && l->frameWidth())
        indent = l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    if (indent > 0) {
        const Qt::Alignment align = QStyle::visualAlignment(l->layoutDirection(), l->alignment());
        if (align & Qt::AlignLeft)
            r.setLeft(r.left() + indent);
        if (align & Qt::AlignRight)
            r.setRight(r.right() - indent);
    }
    return r;
}

bool isCut(const QLabel *l)
{
    return !l->text().isEmpty() && l->fontMetrics().horizontalAdvance(l->text()) > textRoom(l).width();
}

class CaptionEliding : public QObject {
public:
    explicit CaptionEliding(QLabel *label) : QObject(label), m_label(label) { keepLeast(); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o != m_label)
            return false;
        switch (e->type()) {
        case QEvent::Paint:
            keepLeast();
            if (!isCut(m_label))
                return false;
            drawElided();
            return true;
        case QEvent::ToolTip: {
            if (!isCut(m_label))
                return false;
            const QString whole = m_label->text().trimmed();
            const QString own = m_label->toolTip();
            QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(),
                               own.isEmpty() ? whole : whole + QLatin1Char('\n') + own, m_label);
            return true;
        }
        case QEvent::Show:
        case QEvent::FontChange:
        case QEvent::StyleChange:
            m_measured.clear();
            keepLeast();
            return false;
        default: return false;
        }
    }

private:
    // The least width the label's layout may give it: six characters, or
    // its whole text where that is shorter.
    void keepLeast()
    {
        const QString text = m_label->text();
        if (!m_measured.isNull() && text == m_measured)
            return;
        m_measured = text.isNull() ? QString(QLatin1String("")) : text;
        const QFontMetrics fm = m_label->fontMetrics();
        const int advance = fm.horizontalAdvance(text);
        const int chrome = qMax(0, m_label->sizeHint().width() - advance);
        const int six = fm.horizontalAdvance(QString(6, QChar(0x4e2d)));
        m_label->setMinimumWidth(chrome + qMin(advance, six));
    }

    void drawElided()
    {
        QPainter p(m_label);
        QStyleOptionFrame opt;
        opt.initFrom(m_label);
        opt.frameShape = QFrame::Shape(m_label->frameShape());
        opt.rect = m_label->frameRect();
        opt.lineWidth = m_label->lineWidth();
        opt.midLineWidth = m_label->midLineWidth();
        if (m_label->frameShadow() == QFrame::Sunken)
            opt.state |= QStyle::State_Sunken;
        else if (m_label->frameShadow() == QFrame::Raised)
            opt.state |= QStyle::State_Raised;
        m_label->style()->drawControl(QStyle::CE_ShapedFrame, &opt, &p, m_label);
        const QRect room = textRoom(m_label);
        const Qt::Alignment vertical = m_label->alignment() & Qt::AlignVertical_Mask;
        m_label->style()->drawItemText(&p, room,
                                       int(QStyle::visualAlignment(m_label->layoutDirection(), Qt::AlignLeft))
                                           | int(vertical ? vertical : Qt::AlignVCenter),
                                       m_label->palette(), m_label->isEnabled(),
                                       ElidedValue(m_label, m_label->text(), room.width()), m_label->foregroundRole());
    }

    QLabel *m_label;
    QString m_measured;
};

} // namespace

void ElideWhereCut(QLabel *label)
{
    if (!label || label->property(kEliding).toBool())
        return;
    label->setProperty(kEliding, true);
    label->installEventFilter(new CaptionEliding(label));
}

void AddCaptionedPanels(QStatusBar *bar, const QStringList &texts)
{
    for (int i = 0; i < texts.size(); ++i) {
        auto *panel = new QLabel(texts[i], bar);
        bar->addWidget(panel);
        if (i % 2)
            ElideWhereCut(panel);
    }
}

} // namespace platform

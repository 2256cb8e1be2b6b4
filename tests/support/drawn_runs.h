// The text runs a widget's painting hands to the paint engine:
//
//   DrawnRuns drawn(label);
//   label->render(&drawn);
//   drawn.runs();   // each run's text, where it starts and how wide it is
#pragma once

#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QString>
#include <QTransform>
#include <QWidget>

namespace testsupport {

// The text runs a widget's painting hands to the paint engine, each with
// where it starts (its baseline's left end, in the widget) and its width.
class DrawnRuns : public QPaintDevice {
public:
    struct Run {
        QPointF at;
        qreal width;
        QString text;
    };
    explicit DrawnRuns(const QWidget *like) : m_like(like) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QList<Run> &runs() const { return m_engine.runs; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_like->width();
        case PdmHeight: return m_like->height();
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        case PdmDpiX: case PdmPhysicalDpiX: return m_like->logicalDpiX();
        case PdmDpiY: case PdmPhysicalDpiY: return m_like->logicalDpiY();
        case PdmWidthMM: return m_like->widthMM();
        case PdmHeightMM: return m_like->heightMM();
        default: return 0;
        }
    }

private:
    struct Engine : QPaintEngine {
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &state) override
        {
            if (state.state() & DirtyTransform)
                transform = state.transform();
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            runs.append({transform.map(p), item.width(), item.text()});
        }
        Type type() const override { return User; }
        QTransform transform;
        QList<Run> runs;
    };
    const QWidget *m_like;
    mutable Engine m_engine;
};

} // namespace testsupport

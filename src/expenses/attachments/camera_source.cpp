#include "camera_source.h"

#include <QCamera>
#include <QCameraDevice>
#include <QDir>
#include <QImageReader>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>

namespace expenses::attachments {

namespace {

QString formatTitle(const QCameraFormat &f)
{
    QString pixel;
    switch (f.pixelFormat()) {
    case QVideoFrameFormat::Format_Jpeg: pixel = QStringLiteral("MJPG"); break;
    case QVideoFrameFormat::Format_YUYV: pixel = QStringLiteral("YUY2"); break;
    case QVideoFrameFormat::Format_NV12: pixel = QStringLiteral("NV12"); break;
    default: pixel = QStringLiteral("RGB"); break;
    }
    return QStringLiteral("%1 @ %2 * %3").arg(pixel).arg(f.resolution().width()).arg(f.resolution().height());
}

class QtCameraSource : public CameraSource {
public:
    QStringList devices() const override
    {
        QStringList names;
        for (const QCameraDevice &d : QMediaDevices::videoInputs())
            names << d.description();
        return names;
    }
    QStringList formats(int device) const override
    {
        const auto inputs = QMediaDevices::videoInputs();
        QStringList list;
        if (device >= 0 && device < inputs.size())
            for (const QCameraFormat &f : inputs[device].videoFormats())
                list << formatTitle(f);
        return list;
    }
    bool start(int device, int format) override
    {
        stop();
        const auto inputs = QMediaDevices::videoInputs();
        if (device < 0 || device >= inputs.size())
            return false;
        m_camera = std::make_unique<QCamera>(inputs[device]);
        const auto fmts = inputs[device].videoFormats();
        if (format >= 0 && format < fmts.size())
            m_camera->setCameraFormat(fmts[format]);
        m_sink = std::make_unique<QVideoSink>();
        QObject::connect(m_sink.get(), &QVideoSink::videoFrameChanged, m_sink.get(),
                         [this](const QVideoFrame &f) { m_frame = f.toImage(); });
        QObject::connect(m_camera.get(), &QCamera::errorOccurred, m_camera.get(), [this] { m_frame = QImage(); });
        m_session.setCamera(m_camera.get());
        m_session.setVideoSink(m_sink.get());
        m_camera->start();
        return m_camera->isActive() || m_camera->error() == QCamera::NoError;
    }
    void stop() override
    {
        if (m_camera)
            m_camera->stop();
        m_session.setCamera(nullptr);
        m_camera.reset();
        m_frame = QImage();
    }
    QImage frame() override { return m_frame; }

private:
    QMediaCaptureSession m_session;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QVideoSink> m_sink;
    QImage m_frame;
};

class FileFedSource : public CameraSource {
public:
    explicit FileFedSource(const QString &folder)
    {
        const QDir dir(folder);
        for (const QString &name : dir.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.JPG"), QStringLiteral("*.png"),
                                                  QStringLiteral("*.bmp"), QStringLiteral("*.tif"), QStringLiteral("*.tiff")},
                                                 QDir::Files, QDir::Name))
            m_files << dir.filePath(name);
    }
    QStringList devices() const override { return m_files.isEmpty() ? QStringList() : QStringList{QStringLiteral("文件高拍仪")}; }
    QStringList formats(int device) const override
    {
        if (device != 0 || m_files.isEmpty())
            return {};
        const QSize s = QImageReader(m_files.first()).size();
        return {QStringLiteral("MJPG @ %1 * %2").arg(s.width()).arg(s.height())};
    }
    bool start(int device, int) override
    {
        m_started = device == 0 && !m_files.isEmpty();
        return m_started;
    }
    void stop() override { m_started = false; }
    QImage frame() override
    {
        if (!m_started || m_files.isEmpty())
            return {};
        QImageReader reader(m_files.at(m_next++ % m_files.size()));
        reader.setAutoTransform(true);
        return reader.read();
    }

private:
    QStringList m_files;
    int m_next = 0;
    bool m_started = false;
};

} // namespace

std::unique_ptr<CameraSource> MakeCameraSource()
{
    const QString folder = qEnvironmentVariable("TAVRIN_CAMERA_FOLDER");
    if (!folder.isEmpty())
        return std::make_unique<FileFedSource>(folder);
    return std::make_unique<QtCameraSource>();
}

bool CameraConnected() { return !MakeCameraSource()->devices().isEmpty(); }

QImage RotateShot(const QImage &shot, int quarterTurns)
{
    QTransform t;
    t.rotate(90.0 * (((quarterTurns % 4) + 4) % 4));
    return shot.transformed(t);
}

QImage GreyShot(const QImage &shot) { return shot.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32); }

QImage BlackWhiteShot(const QImage &shot, int threshold)
{
    QImage g = shot.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < g.height(); ++y) {
        uchar *line = g.scanLine(y);
        for (int x = 0; x < g.width(); ++x)
            line[x] = line[x] >= threshold ? 255 : 0;
    }
    return g.convertToFormat(QImage::Format_RGB32);
}

QImage MergeShots(const QList<QImage> &shots)
{
    const QList<QImage> used = shots.mid(0, 4);
    if (used.isEmpty())
        return {};
    int w = 0, h = 0;
    for (const QImage &s : used) {
        w = std::max(w, s.width());
        h = std::max(h, s.height());
    }
    const int cols = used.size() == 1 ? 1 : 2, rows = used.size() > 2 ? 2 : 1;
    QImage out(w * cols, h * rows, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    for (int i = 0; i < used.size(); ++i)
        p.drawImage(QPoint((i % 2) * w, (i / 2) * h), used[i]);
    return out;
}

} // namespace expenses::attachments

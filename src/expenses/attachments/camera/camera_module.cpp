// The system's cameras through Qt Multimedia, built as the module
// tavrin_camera and loaded when the camera window first looks for a device.
#include "expenses/attachments/camera_source.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace expenses::attachments {

namespace {

// Builds the entry shown for one format: a JPEG format of 1920 by 1080 gives "MJPG @ 1920 * 1080".
QString formatTitle(const QCameraFormat &f)
{
    QString pixel;
    switch (f.pixelFormat()) {
    case QVideoFrameFormat::Format_Jpeg: pixel = QStringLiteral("MJPG"); break;
    case QVideoFrameFormat::Format_YUYV: pixel = QStringLiteral("YUY2"); break;
    case QVideoFrameFormat::Format_NV12: pixel = QStringLiteral("NV12"); break;
    // Every remaining pixel format gets this same label, so a title doesn't identify a format;
    // start() goes by the position in the list instead.
    default: pixel = QStringLiteral("RGB"); break;
    }
    return QStringLiteral("%1 @ %2 * %3").arg(pixel).arg(f.resolution().width()).arg(f.resolution().height());
}

// Turns the pushed frames of Qt Multimedia into a picture that can be polled: the sink's callback
// stores the newest frame in m_frame, and frame() hands it out. Exposure goes past Qt, through a
// separate handle on the device file.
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
        // Lets go of a running camera first, so start() can also switch device or format.
        stop();
        // The inputs are listed anew here, so the index counts in the present list, which may
        // differ from the one devices() returned if a camera was plugged in or out.
        const auto inputs = QMediaDevices::videoInputs();
        if (device < 0 || device >= inputs.size())
            return false;
        m_devicePath = QString::fromUtf8(inputs[device].id());
        m_camera = std::make_unique<QCamera>(inputs[device]);
        const auto fmts = inputs[device].videoFormats();
        // An index outside the list, such as -1, leaves the camera on its default format.
        if (format >= 0 && format < fmts.size())
            m_camera->setCameraFormat(fmts[format]);
        m_sink = std::make_unique<QVideoSink>();
        // With the sink as context object, the callback runs in the sink's thread and ends with
        // the sink.
        QObject::connect(m_sink.get(), &QVideoSink::videoFrameChanged, m_sink.get(),
                         [this](const QVideoFrame &f) { m_frame = f.toImage(); });
        // After an error frame() returns a null picture rather than the last one received.
        QObject::connect(m_camera.get(), &QCamera::errorOccurred, m_camera.get(), [this] { m_frame = QImage(); });
        m_session.setCamera(m_camera.get());
        m_session.setVideoSink(m_sink.get());
        m_camera->start();
        // A camera may become active only later, so the absence of an error already counts as
        // success; until the first frame arrives, frame() is null.
        return m_camera->isActive() || m_camera->error() == QCamera::NoError;
    }
    void stop() override
    {
        if (m_camera)
            m_camera->stop();
        // The session holds a plain pointer to the camera, so it is detached before the camera is
        // destroyed.
        m_session.setCamera(nullptr);
        m_camera.reset();
        m_frame = QImage();
    }
    QImage frame() override { return m_frame; }

    // Exposure through the device's V4L2 controls, where the device is one.
    ExposureSettings exposure() const override
    {
        ExposureSettings e;
#ifdef Q_OS_LINUX
        const int fd = openDevice();
        // Without a device file the default settings go back unchanged.
        if (fd < 0)
            return e;
        v4l2_queryctrl q{};
        q.id = V4L2_CID_EXPOSURE_ABSOLUTE;
        if (::ioctl(fd, VIDIOC_QUERYCTRL, &q) == 0 && !(q.flags & V4L2_CTRL_FLAG_DISABLED)) {
            v4l2_control c{};
            c.id = V4L2_CID_EXPOSURE_ABSOLUTE;
            e.available = ::ioctl(fd, VIDIOC_G_CTRL, &c) == 0;
            e.lowest = q.minimum;
            e.highest = q.maximum;
            // A driver may report a step of 0; callers get at least 1.
            e.step = std::max(1, int(q.step));
            e.current = c.value;
            // The same structure is reused for the mode, so the current value has to be taken from
            // it before this query.
            c.id = V4L2_CID_EXPOSURE_AUTO;
            if (::ioctl(fd, VIDIOC_G_CTRL, &c) == 0)
                e.automatic = c.value != V4L2_EXPOSURE_MANUAL;
        }
        ::close(fd);
#endif
        return e;
    }
    void setExposure(int value) override
    {
#ifdef Q_OS_LINUX
        setControl(V4L2_CID_EXPOSURE_ABSOLUTE, value);
#else
        Q_UNUSED(value);
#endif
    }
    void setAutoExposure(bool on) override
    {
#ifdef Q_OS_LINUX
        setControl(V4L2_CID_EXPOSURE_AUTO, on ? V4L2_EXPOSURE_APERTURE_PRIORITY : V4L2_EXPOSURE_MANUAL);
#else
        Q_UNUSED(on);
#endif
    }

private:
    int openDevice() const
    {
#ifdef Q_OS_LINUX
        // Only an id that is a V4L2 device path can be opened; with others the exposure calls do
        // nothing.
        if (!m_devicePath.startsWith(QStringLiteral("/dev/video")))
            return -1;
        return ::open(m_devicePath.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK);
#else
        return -1;
#endif
    }
    void setControl(unsigned id, int value)
    {
#ifdef Q_OS_LINUX
        const int fd = openDevice();
        if (fd < 0 || id == 0)
            return;
        v4l2_control c{};
        c.id = id;
        c.value = value;
        ::ioctl(fd, VIDIOC_S_CTRL, &c);
        ::close(fd);
#else
        Q_UNUSED(id);
        Q_UNUSED(value);
#endif
    }
    QString m_devicePath;
    QMediaCaptureSession m_session;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QVideoSink> m_sink;
    QImage m_frame;
};

} // namespace

} // namespace expenses::attachments

// C linkage keeps the name unmangled, as MakeCameraSource() looks it up by its text. The caller
// owns the returned object.
extern "C" Q_DECL_EXPORT expenses::attachments::CameraSource *tavrin_camera_create()
{
    return new expenses::attachments::QtCameraSource();
}

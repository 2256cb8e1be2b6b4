// Frame sources of the document camera: the connected cameras through Qt
// Multimedia, and a file-fed source (the pictures of a folder, one after the
// other) that stands in for a camera where $TAVRIN_CAMERA_FOLDER names a
// folder (tests and benchmarks).
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace expenses::attachments {

// Exposure as a camera reports it; `available` false when it reports none.
struct ExposureSettings {
    bool available = false;
    bool automatic = false;
    int lowest = 0, highest = 0, step = 1, current = 0;
};

class CameraSource {
public:
    virtual ~CameraSource() = default;
    // Device names, in the order the system lists them.
    virtual QStringList devices() const = 0;
    // Formats of a device, titled "MJPG @ 1280 * 720".
    virtual QStringList formats(int device) const = 0;
    // Starts a device in a format; false when it cannot be started.
    virtual bool start(int device, int format) = 0;
    virtual void stop() = 0;
    // The latest frame (null before the first one or after the device left).
    virtual QImage frame() = 0;
    // Exposure of the started device, and its setters.
    virtual ExposureSettings exposure() const { return {}; }
    virtual void setExposure(int) {}
    virtual void setAutoExposure(bool) {}
    // Shows the device's own settings page; false when the device or the
    // system has none to show.
    virtual bool openPropertyPage() { return false; }
};

// The source the camera window uses: file-fed when $TAVRIN_CAMERA_FOLDER is
// set, else the system's cameras (the module tavrin_camera, loaded on first
// use; no device when it cannot be loaded).
std::unique_ptr<CameraSource> MakeCameraSource();
// Whether a camera (or the file-fed stand-in) is there.
bool CameraConnected();

// Processing of a shot.
QImage RotateShot(const QImage &shot, int quarterTurns);
QImage GreyShot(const QImage &shot);
QImage BlackWhiteShot(const QImage &shot, int threshold = 128);
// Up to four shots side by side in two rows, on white.
QImage MergeShots(const QList<QImage> &shots);
// Two pictures side by side (or one above the other), on white.
QImage MergePair(const QImage &first, const QImage &second, bool vertical);
// The paper's tint lifted to white, the print kept.
QImage RemoveBackground(const QImage &shot);
// Finds the page (the bright sheet on a darker mat), straightens it and
// crops to it; the shot unchanged when no page stands out. `angle`
// receives the skew found, in degrees.
QImage CorrectShot(const QImage &shot, double *angle = nullptr);
// Colour modes of the window: 0 colour, 1 grey, 2 black and white, 3 colour
// with the background removed.
QImage ProcessShot(const QImage &frame, int rotateAngle, int colourMode, bool correct);
// The text of the first QR code in the picture; empty when none is read.
QString ReadQrCode(const QImage &picture);
// One PDF of the pictures, one page each in their order; false when a
// picture cannot be read or the file cannot be written.
bool WriteShotsPdf(const QString &pdfPath, const QStringList &pictureFiles);

} // namespace expenses::attachments

// The camera module's one entry: a source over the system's cameras.
extern "C" {
using TavrinCameraCreate = expenses::attachments::CameraSource *(*)();
}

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
};

// The source the camera window uses: file-fed when $TAVRIN_CAMERA_FOLDER is
// set, else the system's cameras.
std::unique_ptr<CameraSource> MakeCameraSource();
// Whether a camera (or the file-fed stand-in) is there.
bool CameraConnected();

// Processing of a shot.
QImage RotateShot(const QImage &shot, int quarterTurns);
QImage GreyShot(const QImage &shot);
QImage BlackWhiteShot(const QImage &shot, int threshold = 128);
// Up to four shots side by side in two rows, on white.
QImage MergeShots(const QList<QImage> &shots);

} // namespace expenses::attachments

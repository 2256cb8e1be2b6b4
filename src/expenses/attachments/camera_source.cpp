/*
 * Supplies camera pictures and turns them into finished documents. MakeCameraSource() picks where
 * frames come from: a folder of picture files, the loaded camera module, or a source without
 * devices. ProcessShot() then takes a frame through straightening, rotation and colour treatment,
 * in that order. The picture functions share no state and return a new or unchanged picture,
 * leaving their input as it was. Merging, reading a QR code and writing a PDF are separate steps
 * on finished pictures.
 */
#include "camera_source.h"

#include "platform/modules.h"

#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <array>
#include <climits>
#include <QPdfWriter>
#include <QSaveFile>
#include <cmath>


namespace expenses::attachments {

namespace {

// Where the camera module cannot be loaded: no device.
class NoCameras : public CameraSource {
public:
    QStringList devices() const override { return {}; }
    QStringList formats(int) const override { return {}; }
    bool start(int, int) override { return false; }
    void stop() override {}
    QImage frame() override { return {}; }
};

// Plays the pictures of a folder as the frames of a single camera. The folder is read once, in the
// constructor, so files added later are not seen.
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
        // The size is asked of the reader without decoding the picture, and only the first file
        // counts, though later frames may differ in size.
        const QSize s = QImageReader(m_files.first()).size();
        return {QStringLiteral("MJPG @ %1 * %2").arg(s.width()).arg(s.height())};
    }
    bool start(int device, int) override
    {
        m_started = device == 0 && !m_files.isEmpty();
        return m_started;
    }
    void stop() override { m_started = false; }
    // The stand-in reports the exposure range of a common document camera.
    ExposureSettings exposure() const override
    {
        ExposureSettings e;
        // The range is offered only between a successful start() and stop().
        e.available = m_started;
        e.automatic = m_auto;
        e.lowest = -7;
        e.highest = 0;
        e.step = 1;
        e.current = m_exposure;
        return e;
    }
    // The value is kept and reported back, but the frames do not change with it.
    void setExposure(int value) override { m_exposure = value; }
    void setAutoExposure(bool on) override { m_auto = on; }
    QImage frame() override
    {
        if (!m_started || m_files.isEmpty())
            return {};
        // Each call moves on one file and wraps round: with three files the order is 0, 1, 2, 0.
        // stop() does not reset the position, so a restart goes on with the next file. A file that
        // cannot be read gives a null picture.
        QImageReader reader(m_files.at(m_next++ % m_files.size()));
        reader.setAutoTransform(true);
        return reader.read();
    }

private:
    QStringList m_files;
    int m_next = 0;
    bool m_started = false;
    int m_exposure = -4;
    bool m_auto = false;
};

} // namespace

// Never returns null, so callers can use the result unchecked. The environment variable wins over
// real cameras, even when its folder holds no pictures and so offers no device.
std::unique_ptr<CameraSource> MakeCameraSource()
{
    const QString folder = qEnvironmentVariable("TAVRIN_CAMERA_FOLDER");
    if (!folder.isEmpty())
        return std::make_unique<FileFedSource>(folder);
    QString why;
    // The cast drops type checking, so the type has to match the function the module exports. The
    // unique_ptr takes over the object created there.
    if (const auto create = reinterpret_cast<TavrinCameraCreate>(
            platform::ModuleFunction(QStringLiteral("tavrin_camera"), "tavrin_camera_create", &why)))
        return std::unique_ptr<CameraSource>(create());
    qWarning("No cameras: %s", qPrintable(why));
    return std::make_unique<NoCameras>();
}

// Builds and discards a whole source for each question, which may load the camera module.
bool CameraConnected() { return !MakeCameraSource()->devices().isEmpty(); }

QImage RotateShot(const QImage &shot, int quarterTurns)
{
    QTransform t;
    // Brings negative and large counts into 0 to 3: -1 becomes 3, a turn of 270 degrees clockwise,
    // and 5 becomes 1.
    t.rotate(90.0 * (((quarterTurns % 4) + 4) % 4));
    return shot.transformed(t);
}

// The second conversion keeps the grey look but returns the 32-bit format that the other colour
// treatments also deliver.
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
    // Pictures after the fourth are dropped.
    const QList<QImage> used = shots.mid(0, 4);
    if (used.isEmpty())
        return {};
    int w = 0, h = 0;
    for (const QImage &s : used) {
        w = std::max(w, s.width());
        h = std::max(h, s.height());
    }
    // Each cell is as large as the greatest width and height among the pictures, so none is cut or
    // scaled. Two pictures stand side by side; three use a grid of two by two whose last cell
    // stays white.
    const int cols = used.size() == 1 ? 1 : 2, rows = used.size() > 2 ? 2 : 1;
    QImage out(w * cols, h * rows, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    for (int i = 0; i < used.size(); ++i)
        p.drawImage(QPoint((i % 2) * w, (i / 2) * h), used[i]);
    return out;
}

QImage MergePair(const QImage &first, const QImage &second, bool vertical)
{
    // With one picture missing the other is returned as it is; with both missing the result is
    // null.
    if (first.isNull() || second.isNull())
        return first.isNull() ? second : first;
    // Pictures of 800 x 600 and 1000 x 400 give 1000 x 1000 when stacked and 1800 x 600 side by
    // side.
    const QSize size = vertical ? QSize(std::max(first.width(), second.width()), first.height() + second.height())
                                : QSize(first.width() + second.width(), std::max(first.height(), second.height()));
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, first);
    p.drawImage(vertical ? QPoint(0, first.height()) : QPoint(first.width(), 0), second);
    return out;
}

namespace {

// The threshold that best splits a grey picture into dark and bright.
int otsuThreshold(const QImage &grey)
{
    // Otsu's method: for each level t the pixels up to t form the dark class and the rest the
    // bright one, and the level with the greatest variance between the classes wins.
    std::array<qint64, 256> hist{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++hist[line[x]];
    }
    const qint64 total = qint64(grey.width()) * grey.height();
    double sum = 0;
    for (int i = 0; i < 256; ++i)
        sum += double(i) * hist[i];
    double sumB = 0, best = -1;
    qint64 wB = 0;
    // Stays in force for a picture of one single level, where the classes are never both filled.
    int threshold = 128;
    for (int t = 0; t < 256; ++t) {
        wB += hist[t];
        if (wB == 0)
            continue;
        const qint64 wF = total - wB;
        if (wF == 0)
            break;
        sumB += double(t) * hist[t];
        const double mB = sumB / wB, mF = (sum - sumB) / wF;
        const double between = double(wB) * double(wF) * (mB - mF) * (mB - mF);
        // On a tie the lowest level is kept. With half the pixels at 20 and half at 200, levels 20
        // to 199 score the same and 20 is returned, so bright has to mean above the threshold, not
        // equal to it.
        if (between > best) {
            best = between;
            threshold = t;
        }
    }
    return threshold;
}

// The bounds of the rows and columns that are mostly bright.
QRect brightBounds(const QImage &grey, int threshold)
{
    QList<int> rows(grey.height()), cols(grey.width());
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            if (line[x] > threshold) {
                ++rows[y];
                ++cols[x];
            }
    }
    // Needs at least one row and one column, since the maximum of an empty list cannot be read;
    // CorrectShot() keeps its small copy at 1 x 1 or more.
    const int rowMax = *std::max_element(rows.begin(), rows.end()), colMax = *std::max_element(cols.begin(), cols.end());
    // Each edge moves inwards until a line has at least half as many bright pixels as the fullest
    // one: with a maximum of 400, a row of 199 is cut and one of 200 stops the search. Dark lines
    // further in are kept.
    int top = 0, bottom = grey.height() - 1, left = 0, right = grey.width() - 1;
    while (top < bottom && rows[top] < rowMax / 2)
        ++top;
    while (bottom > top && rows[bottom] < rowMax / 2)
        --bottom;
    while (left < right && cols[left] < colMax / 2)
        ++left;
    while (right > left && cols[right] < colMax / 2)
        --right;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

QImage RemoveBackground(const QImage &shot)
{
    if (shot.isNull())
        return shot;
    QImage img = shot.convertToFormat(QImage::Format_RGB32);
    std::array<std::array<qint64, 256>, 3> hist{};
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            ++hist[0][qRed(line[x])];
            ++hist[1][qGreen(line[x])];
            ++hist[2][qBlue(line[x])];
        }
    }
    // The paper's level in each colour: what 90 % of the picture stays
    // under; each colour is stretched so that the paper becomes white.
    const qint64 wanted = qint64(img.width()) * img.height() * 9 / 10;
    std::array<int, 3> level{255, 255, 255};
    for (int c = 0; c < 3; ++c) {
        qint64 seen = 0;
        for (int i = 0; i < 256; ++i) {
            seen += hist[c][i];
            if (seen >= wanted) {
                // The floor of 64 limits the brightening of a dark picture to about four times.
                level[c] = std::max(i, 64);
                break;
            }
        }
    }
    for (int y = 0; y < img.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // At a level of 200, 100 becomes 127 and 200 becomes 255; brighter values are capped
            // at 255.
            auto lift = [](int v, int l) { return std::min(255, v * 255 / l); };
            line[x] = qRgb(lift(qRed(line[x]), level[0]), lift(qGreen(line[x]), level[1]), lift(qBlue(line[x]), level[2]));
        }
    }
    return img;
}

// Finds the page on a darker ground, turns it straight and crops to it. Detection works on a small
// grey copy; the angle and box found there are then applied to the full picture.
QImage CorrectShot(const QImage &shot, double *angleOut)
{
    if (angleOut)
        *angleOut = 0;
    if (shot.isNull())
        return shot;
    // The longer side shrinks to about 480 pixels, 4000 x 3000 to 480 x 360; smaller pictures are
    // not enlarged.
    const double scale = std::min(1.0, 480.0 / std::max(shot.width(), shot.height()));
    const QImage small = shot.scaled(std::max(1, int(shot.width() * scale)), std::max(1, int(shot.height() * scale)),
                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_Grayscale8);
    const int threshold = otsuThreshold(small);
    // The page's corners: the bright pixels nearest the picture's corners.
    QPoint tl, tr, br, bl;
    // x + y is smallest at the top left and largest at the bottom right; x - y is largest at the
    // top right and smallest at the bottom left.
    int minSum = INT_MAX, maxSum = INT_MIN, maxDiff = INT_MIN, minDiff = INT_MAX;
    qint64 bright = 0;
    for (int y = 0; y < small.height(); ++y) {
        const uchar *line = small.constScanLine(y);
        for (int x = 0; x < small.width(); ++x) {
            if (line[x] <= threshold)
                continue;
            ++bright;
            if (x + y < minSum) { minSum = x + y; tl = {x, y}; }
            if (x + y > maxSum) { maxSum = x + y; br = {x, y}; }
            if (x - y > maxDiff) { maxDiff = x - y; tr = {x, y}; }
            if (x - y < minDiff) { minDiff = x - y; bl = {x, y}; }
        }
    }
    const qint64 all = qint64(small.width()) * small.height();
    // Bright pixels must cover from 5 to 98 percent of the copy; otherwise the shot goes back
    // uncropped with the angle still 0.
    if (bright < all / 20 || bright > all * 98 / 100)
        return shot; // no page stands out from a mat
    const double top = std::atan2(double(tr.y() - tl.y()), double(tr.x() - tl.x()));
    const double bottom = std::atan2(double(br.y() - bl.y()), double(br.x() - bl.x()));
    // The mean slope of the top and bottom edges, in degrees. As y grows downwards, a positive
    // angle means the right side hangs lower, hence the turn by its negative.
    double angle = (top + bottom) / 2 * 180 / M_PI;
    // A steeper result is not used for turning, but the crop below still takes place.
    if (std::abs(angle) > 30)
        angle = 0;
    if (angleOut)
        *angleOut = angle;
    QTransform turn;
    turn.rotate(-angle);
    // Turning leaves empty corners. They are painted black here so that brightBounds() counts them
    // as ground and not as page.
    const QImage straightSmall = [&] {
        QImage g = small.convertToFormat(QImage::Format_RGB32).transformed(turn, Qt::SmoothTransformation);
        QImage out(g.size(), QImage::Format_RGB32);
        out.fill(Qt::black);
        QPainter(&out).drawImage(0, 0, g);
        return out.convertToFormat(QImage::Format_Grayscale8);
    }();
    const QRect box = brightBounds(straightSmall, threshold);
    // Below 0.05 degrees the full picture is not resampled, which keeps it sharp.
    const QImage straight = std::abs(angle) < 0.05 ? shot : shot.transformed(turn, Qt::SmoothTransformation);
    const double fx = double(straight.width()) / straightSmall.width(), fy = double(straight.height()) / straightSmall.height();
    // The origin is rounded down and the size up, so that scaling does not shave the page: at a
    // factor of 8.33, left 10 becomes 83 and width 400 becomes 3334. The intersection then keeps
    // the box inside the picture.
    const QRect crop(int(std::floor(box.left() * fx)), int(std::floor(box.top() * fy)), int(std::ceil(box.width() * fx)),
                     int(std::ceil(box.height() * fy)));
    QImage out = straight.copy(crop.intersected(straight.rect()));
    return out.convertToFormat(QImage::Format_RGB32);
}

QImage ProcessShot(const QImage &frame, int rotateAngle, int colourMode, bool correct)
{
    QImage img = correct ? CorrectShot(frame) : frame;
    // Only whole quarter turns count: 450 gives one, while 45 divides to 0 and leaves the picture
    // unturned.
    if (rotateAngle % 360)
        img = RotateShot(img, rotateAngle / 90);
    switch (colourMode) {
    case 1: return GreyShot(img);
    case 2: return BlackWhiteShot(img);
    case 3: return RemoveBackground(img);
    default: return img;
    }
}

QString ReadQrCode(const QImage &picture)
{
    if (picture.isNull())
        return {};
    // The reader (ZXing) is a module loaded on first use.
    using ReadQr = bool (*)(const QImage &, QString *);
    QString why;
    // The type must match the module's exported function, as the cast hides any difference.
    const auto read = reinterpret_cast<ReadQr>(
        platform::ModuleFunction(QStringLiteral("tavrin_barcode"), "tavrin_barcode_read_qr", &why));
    if (!read) {
        qWarning("No QR code reader: %s", qPrintable(why));
        return {};
    }
    QString text;
    // The module reads the buffer as one byte of brightness per pixel, hence the conversion. An
    // empty text can mean a null picture, no reader or no code found; callers cannot tell these
    // apart.
    return read(picture.convertToFormat(QImage::Format_Grayscale8), &text) ? text : QString();
}

bool WriteShotsPdf(const QString &pdfPath, const QStringList &pictureFiles)
{
    if (pictureFiles.isEmpty())
        return false;
    // All pictures are read before the target is opened, so one unreadable file fails the call
    // without touching an existing PDF.
    QList<QImage> pictures;
    for (const QString &f : pictureFiles) {
        QImageReader reader(f);
        reader.setAutoTransform(true);
        const QImage img = reader.read();
        if (img.isNull())
            return false;
        pictures << img;
    }
    // Writes to a temporary file that replaces the target only on commit(); each earlier return
    // discards it.
    QSaveFile file(pdfPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    {
        // The inner block ends the painter and the writer before the commit, since both still work
        // on the file.
        QPdfWriter pdf(&file);
        pdf.setResolution(150);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        QPainter p;
        for (int i = 0; i < pictures.size(); ++i) {
            const QImage &img = pictures.at(i);
            const auto orientation = img.width() > img.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
            // The orientation has to be set before the page begins: ahead of begin() for the first
            // page and ahead of newPage() for the others.
            if (i == 0) {
                pdf.setPageOrientation(orientation);
                if (!p.begin(&pdf))
                    return false;
            } else {
                pdf.setPageOrientation(orientation);
                pdf.newPage();
            }
            const QRect page = p.viewport();
            // Scales up or down to the largest size that fits, then centres it: in an area of 1000
            // x 1400, a picture of 600 x 800 becomes 1000 x 1333 with 33 left above.
            QSize fitted = img.size().scaled(page.size(), Qt::KeepAspectRatio);
            p.drawImage(QRect(QPoint(page.x() + (page.width() - fitted.width()) / 2, page.y() + (page.height() - fitted.height()) / 2),
                              fitted),
                        img);
        }
        if (!p.end())
            return false;
    }
    return file.commit();
}

} // namespace expenses::attachments

// The document-camera window: without a camera (the real backend on this
// machine), fed from files (exposure, shot sets with merges and a PDF, QR
// reading), the page correction on a skewed sheet, and its shot reaching
// the attachment sheet.
#include "claim_fixture.h"

#include "common/session.h"
#include "expenses/attachments/attachment_window.h"
#include "expenses/attachments/camera_window.h"
#include "platform/dialogregistry.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#define ZX_USE_UTF8
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

using namespace expenses;
using namespace expenses::attachments;

namespace {

// A folder of frames standing in for a camera, and a program folder for
// the shots; both forgotten afterwards.
struct FileFedCamera {
    // Create this before the camera window, because the constructor sets the variables that make
    // the folder count as a camera.
    QTemporaryDir frames, data;
    explicit FileFedCamera(const QList<QImage> &pictures)
    {
        // PNG loses nothing, so the frames reach the window with exactly the colours they were
        // painted in, and later differences come from the window's own processing.
        for (int i = 0; i < pictures.size(); ++i)
            pictures[i].save(frames.filePath(QStringLiteral("f%1.png").arg(i)), "PNG");
        qputenv("TAVRIN_CAMERA_FOLDER", frames.path().toUtf8());
        qputenv("TAVRIN_DATA_DIR", data.path().toUtf8());
    }
    // Unsetting the variables keeps a later test from finding a camera that is gone. The body runs
    // before the members are destroyed, so the variables are cleared while the folders still
    // exist.
    ~FileFedCamera()
    {
        qunsetenv("TAVRIN_CAMERA_FOLDER");
        qunsetenv("TAVRIN_DATA_DIR");
    }
};

// With TAVRIN_SCREENSHOTS set, windows are saved there as PNG.
void shoot(QWidget *w, const QString &name)
{
    // An unset or empty variable turns this off. The folder has to exist already, as saving an
    // image does not create it.
    const QString folder = qEnvironmentVariable("TAVRIN_SCREENSHOTS");
    if (!folder.isEmpty())
        w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QImage plain(QSize size, QColor c)
{
    // A new QImage holds undefined pixels until it is filled.
    QImage img(size, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// A sheet lying skewed on a dark mat, with a few printed lines.
QImage pageOnMat(QSize size, double skew)
{
    QImage frame = plain(size, QColor(40, 40, 45));
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the centre before rotating, so the sheet turns about its own middle. A
    // positive skew turns it clockwise.
    p.translate(size.width() / 2, size.height() / 2);
    p.rotate(skew);
    // For a frame of 1280 × 1000 this gives a sheet 800 high and 600 wide. The printed lines are
    // 480, 360 and 240 long in turn and end at about half the height, leaving the lower part
    // blank.
    const double h = size.height() * 0.8, w = h * 0.75;
    p.fillRect(QRectF(-w / 2, -h / 2, w, h), QColor(245, 245, 240));
    for (int i = 0; i < 6; ++i)
        p.fillRect(QRectF(-w / 2 + w * 0.1, -h / 2 + h * (0.1 + i * 0.08), w * (0.8 - (i % 3) * 0.2), h * 0.02), Qt::black);
    return frame;
}

QImage qrPicture(const std::string &text)
{
    // The margin of 4 modules is the quiet zone a QR reader needs around the code.
    const ZXing::BitMatrix m = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(4).encode(text, 400, 400);
    QImage code(m.width(), m.height(), QImage::Format_RGB32);
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x)
            code.setPixel(x, y, m.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    QImage frame = plain(QSize(1280, 720), QColor(235, 235, 230));
    // The temporary painter ends with this statement, so drawing on the frame is finished before
    // it is returned.
    QPainter(&frame).drawImage(400, 160, code);
    return frame;
}

TEST(CameraWindow, WithoutACameraNothingCanBeUploaded)
{
    qunsetenv("TAVRIN_CAMERA_FOLDER");
    // Asks the real backend once the folder variable is gone; a machine with a camera attached
    // cannot show this state, so the test is skipped there.
    if (CameraConnected())
        GTEST_SKIP() << "a camera is connected here";
    ScriptedDialogs dialogs;
    frm扫描仪图片 w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("高拍仪图片(没有连接高拍仪设备)"));
    EXPECT_EQ(w.ComboCamera->count(), 0);
    EXPECT_FALSE(w.Command1->isEnabled());
    EXPECT_EQ(w.CurrentDevice, -1);
    // The timer's handler is called directly, so the test need not wait for a tick. Without a
    // device it must leave the preview empty.
    w.TimerPreview_Timer();
    EXPECT_TRUE(w.PicturePreview->pixmap().isNull());
    w.CommandSave->click();
    w.CommandProperty->click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << "the settings do nothing without a camera";
    QStringList captions;
    // The caption is read before each click, so the list starts with the untouched state. The
    // fourth click wraps from 270° back to 0°, as checked after the loop.
    for (int i = 0; i < 4; ++i) {
        captions << w.CommandRotate->text();
        w.CommandRotate->click();
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("旋转图像( 0°)"), QStringLiteral("旋转图像( 90°)"),
                                     QStringLiteral("旋转图像( 180°)"), QStringLiteral("旋转图像( 270°)")}));
    EXPECT_EQ(w.CommandRotate->text(), QStringLiteral("旋转图像( 0°)"));
    shoot(&w, QStringLiteral("camera_without_device"));
}

TEST(CameraWindow, FormatAndExposureOfTheFileFedCamera)
{
    FileFedCamera camera({pageOnMat(QSize(1280, 720), 8)});
    ScriptedDialogs dialogs;
    frm扫描仪图片 w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("高拍仪图片"));
    ASSERT_EQ(w.ComboPreview->count(), 1);
    EXPECT_EQ(w.ComboPreview->itemText(0), QStringLiteral("MJPG @ 1280 * 720"));
    EXPECT_EQ(w.ComboExposure->count(), 0) << "listed once a format is chosen";
    w.ComboPreview->setCurrentIndex(0);
    // setCurrentIndex signals nothing when the index is unchanged, so the handler that fills the
    // exposure list is called directly.
    w.ComboPreview_Click();
    QStringList values;
    for (int i = 0; i < w.ComboExposure->count(); ++i)
        values << w.ComboExposure->itemText(i);
    EXPECT_EQ(values, (QStringList{"-7", "-6", "-5", "-4", "-3", "-2", "-1", "0"}));
    // Index 3 in the list from -7 to 0 is the value -4.
    EXPECT_EQ(w.ComboExposure->currentIndex(), 3);
    EXPECT_TRUE(w.ComboExposure->isEnabled());
    EXPECT_FALSE(w.CheckAutoExposure->isChecked());
    // The stand-in has no settings page of its own: it says so.
    w.CommandProperty->click();
    EXPECT_EQ(dialogs.messages.size(), 1);
    w.TimerPreview_Timer();
    EXPECT_EQ(w.PicturePreview->pixmap().size(), w.PicturePreview->size());
    shoot(&w, QStringLiteral("camera_file_fed"));
}

TEST(CameraWindow, FourShotSetMergesAndMakesAPdf)
{
    FileFedCamera camera({plain(QSize(640, 480), Qt::red), plain(QSize(640, 480), Qt::green),
                          plain(QSize(640, 480), Qt::blue), plain(QSize(640, 480), Qt::yellow)});
    ScriptedDialogs dialogs;
    frm扫描仪图片 w;
    w.OptionGrid->click();
    w.CheckPDF->setChecked(true);
    QStringList captions;
    for (int i = 0; i < 4; ++i) {
        w.CommandSave->click();
        // Read after the save, so the fourth caption already shows the count back at 0. That last
        // save is also the one that completes the set, with its merged pictures and the PDF.
        captions << w.CommandSave->text();
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("保存( 1 / 4 )"), QStringLiteral("保存( 2 / 4 )"),
                                     QStringLiteral("保存( 3 / 4 )"), QStringLiteral("保存( 0 / 4 )")}));
    const QDir folder(w.saveFolder());
    for (const char *name : {"sample0.jpg", "sample1.jpg", "sample2.jpg", "sample3.jpg", "merge01.jpg", "merge23.jpg", "output.pdf"})
        EXPECT_TRUE(folder.exists(QString::fromLatin1(name))) << name;
    const QImage merged(folder.filePath(QStringLiteral("merge.jpg")));
    // Two shots of 640 × 480 side by side and two rows of them make 1280 × 960.
    ASSERT_EQ(merged.size(), QSize(1280, 960));
    // Two rows of two, in shot order.
    const QPoint centres[] = {{320, 240}, {960, 240}, {320, 720}, {960, 720}};
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    // Samples are taken at the centre of each quarter, away from the seams. The tolerance of 40
    // allows for what JPEG changes in strong colours.
    for (int i = 0; i < 4; ++i) {
        const QColor c = merged.pixelColor(centres[i]);
        EXPECT_NEAR(c.red(), colours[i].red(), 40) << i;
        EXPECT_NEAR(c.green(), colours[i].green(), 40) << i;
        EXPECT_NEAR(c.blue(), colours[i].blue(), 40) << i;
    }
    QProcess info;
    // Needs the pdfinfo program on the machine; if it cannot be started, waitForFinished returns
    // false and the test fails there. One page per shot is expected.
    info.start(QStringLiteral("pdfinfo"), {folder.filePath(QStringLiteral("output.pdf"))});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+4"))));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();

    // Three saves of a new set, then single shots: the count carries over.
    for (int i = 0; i < 3; ++i)
        w.CommandSave->click();
    // The first set left a sample3.jpg and the three new saves do not replace it. It is removed so
    // that finding it later proves that the single shot wrote it.
    QFile::remove(folder.filePath(QStringLiteral("sample3.jpg")));
    w.OptionSingle->click();
    // Switching to single shots keeps the count of 3 and changes just the target, hence 3 / 1. The
    // next save is therefore numbered 3, and having reached the target it sets the count back to
    // 0.
    EXPECT_EQ(w.CommandSave->text(), QStringLiteral("保存( 3 / 1 )"));
    w.CommandSave->click();
    EXPECT_TRUE(folder.exists(QStringLiteral("sample3.jpg")));
    EXPECT_EQ(w.ShotCount, 0);
}

TEST(CameraWindow, QrCodeOfAShotIsShown)
{
    FileFedCamera camera({qrPicture("CLAIM 2024-1002-000128")});
    ScriptedDialogs dialogs;
    frm扫描仪图片 w;
    w.OptionPNG->click();
    w.TextPNGParam->setText(QStringLiteral("9"));
    w.CheckQRCode->setChecked(true);
    w.CommandSave->click();
    EXPECT_TRUE(QFileInfo::exists(QDir(w.saveFolder()).filePath(QStringLiteral("sample0.png"))));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("CLAIM 2024-1002-000128"));
    // No code, no message.
    EXPECT_TRUE(ReadQrCode(plain(QSize(640, 480), Qt::white)).isEmpty());
}

TEST(CameraShots, PageFoundStraightenedAndCropped)
{
    // Skews to both sides check the sign of the reported angle as well as its size. At the
    // corners, paper has a grey value of about 244 and the mat about 40, so the limit of 150
    // separates them clearly.
    for (const double skew : {-12.0, -4.0, 7.0, 15.0}) {
        const QImage frame = pageOnMat(QSize(1280, 1000), skew); // a 600 × 800 sheet
        double angle = 0;
        const QImage page = CorrectShot(frame, &angle);
        EXPECT_NEAR(angle, skew, 1.0);
        EXPECT_NEAR(page.width(), 600, 30) << skew;
        EXPECT_NEAR(page.height(), 800, 30) << skew;
        // Straight and cropped: the corners are paper, not mat.
        for (const QPoint corner : {QPoint(6, 6), QPoint(page.width() - 7, page.height() - 7)})
            EXPECT_GT(qGray(page.pixel(corner)), 150) << skew;
    }
    // A shot without a page on a mat stays as it is.
    const QImage blank = plain(QSize(320, 240), Qt::white);
    EXPECT_EQ(CorrectShot(blank).size(), blank.size());
}

TEST(CameraShots, ColourModesKeepPrintAndLiftPaper)
{
    QImage img = plain(QSize(40, 20), QColor(200, 190, 170));
    // One dark pixel stands for print on tinted paper, so each mode can be checked on both with
    // two pixels.
    img.setPixel(5, 5, qRgb(20, 20, 120));
    const QImage lifted = ProcessShot(img, 0, 3, false);
    EXPECT_EQ(lifted.pixel(0, 0), qRgb(255, 255, 255)) << "paper tint removed";
    EXPECT_LT(qBlue(lifted.pixel(5, 5)), 200) << "print kept";
    const QRgb g = ProcessShot(img, 0, 1, false).pixel(0, 0);
    EXPECT_EQ(qRed(g), qGreen(g));
    // In this mode the dark blue pixel has to come out as pure black, not as a dark grey.
    EXPECT_EQ(ProcessShot(img, 0, 2, false).pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(ProcessShot(img, 90, 0, false).size(), QSize(20, 40));
    // The pair is placed one above the other here, 40 × 40, while four shots form two rows of two,
    // 80 × 40.
    EXPECT_EQ(MergePair(img, img, true).size(), QSize(40, 40));
    EXPECT_EQ(MergeShots({img, img, img, img}).size(), QSize(80, 40));
}

class CameraHandOff : public ClaimTest {};

TEST_F(CameraHandOff, FileFedShotIsStoredForTheRecordOnDisplay)
{
    FileFedCamera camera({plain(QSize(1920, 1080), QColor(240, 240, 230))});
    common::setSessionValues({QStringLiteral("E01"), QStringLiteral("张三"), QStringLiteral("0101"), QStringLiteral("行政部"),
                              QStringLiteral("P01A"), QStringLiteral("文员"), QStringLiteral("A"), QStringLiteral("行政"), QString(), QString()});
    ScriptedDialogs dialogs;
    RegisterAttachmentScreens();
    const qint64 claim = makeClaim({});
    const qint64 line = firstLineOf(claim);
    // Both records have the same amount, so nothing but their IDs can show which one received the
    // shot.
    const qint64 first = addAttachment(line, QStringLiteral("50"));
    const qint64 second = addAttachment(line, QStringLiteral("50"));
    frm报销单附件::cameraAvailable() = [] { return CameraConnected(); };
    // Plays the user inside the camera window: anything but that window is rejected. The turn
    // comes before the upload because Command1 ends the dialog with its shot, and the window's own
    // result is returned as exec() would return it.
    dialogs.onExec = [&](QDialog *dlg) {
        auto *cam = dynamic_cast<frm扫描仪图片 *>(dlg);
        if (!cam)
            return int(QDialog::Rejected);
        cam->CommandRotate->click(); // shots turned a quarter
        cam->Command1->click();
        EXPECT_EQ(cam->TextJPGParam->text(), QStringLiteral("0")) << "the upload leaves the quality alone";
        return cam->result();
    };
    frm报销单附件 w;
    w.setProperty("Command1.Tag", QString::number(line));
    w.setProperty("Picture1.Tag", QString::number(claim));
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.Label1[13]->isVisible());
    // Nothing has been typed, so moving on asks no question and the sheet is on the second record
    // when the camera link is pressed.
    w.Command2->click(); // record 2 on display
    w.Label1[13]->click();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 报销附件图片 WHERE 附件ID = ?"), {second}).toInt(), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 报销附件图片 WHERE 附件ID = ?"), {first}).toInt(), 0);
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(d.scalar(QStringLiteral("SELECT J图片 FROM 报销附件图片")).toByteArray(), "JPEG"));
    // The turned shot is 1080 × 1920 and is limited by its height: 1080 × 768 / 1920 = 432.
    // Without the turn it would be 1024 × 576.
    EXPECT_EQ(stored.size(), QSize(432, 768)) << "the turned shot, fitted";
    frm报销单附件::cameraAvailable() = [] { return false; };
    common::clearSession();
}

} // namespace

// The document-camera window: without a camera (the real backend on this
// machine), and fed from files; its shot reaches the attachment sheet.
#include "claim_fixture.h"

#include "common/session.h"
#include "expenses/attachments/attachment_window.h"
#include "expenses/attachments/camera_window.h"
#include "platform/dialogregistry.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace expenses;
using namespace expenses::attachments;

namespace {

TEST(CameraWindow, WithoutACameraNothingCanBeUploaded)
{
    qunsetenv("TAVRIN_CAMERA_FOLDER");
    if (CameraConnected())
        GTEST_SKIP() << "a camera is connected here";
    frm扫描仪图片 w;
    EXPECT_EQ(w.Label1->text(), QStringLiteral("高拍仪图片(没有连接高拍仪设备)"));
    EXPECT_EQ(w.Combo1->count(), 0);
    EXPECT_EQ(w.List1->count(), 0);
    EXPECT_FALSE(w.Command6->isEnabled());
    EXPECT_FALSE(w.Command1->isEnabled());
}

TEST(CameraShots, RotateGreyBlackWhiteAndMerge)
{
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(QColor(200, 100, 50));
    EXPECT_EQ(RotateShot(img, -1).size(), QSize(20, 40));
    const QRgb g = GreyShot(img).pixel(0, 0);
    EXPECT_EQ(qRed(g), qGreen(g));
    EXPECT_EQ(BlackWhiteShot(img, 100).pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(BlackWhiteShot(img, 200).pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(MergeShots({img, img, img, img}).size(), QSize(80, 40));
    EXPECT_EQ(MergeShots({img, img}).size(), QSize(80, 20));
}

class CameraHandOff : public ClaimTest {};

TEST_F(CameraHandOff, FileFedShotIsStoredForTheRecordOnDisplay)
{
    QTemporaryDir dir, data;
    qputenv("TAVRIN_DATA_DIR", data.path().toUtf8());
    QImage page(1920, 1080, QImage::Format_RGB32);
    page.fill(QColor(240, 240, 230));
    page.save(dir.filePath(QStringLiteral("a.jpg")), "JPEG");
    qputenv("TAVRIN_CAMERA_FOLDER", dir.path().toUtf8());
    common::setSessionValues({QStringLiteral("E01"), QStringLiteral("张三"), QStringLiteral("0101"), QStringLiteral("行政部"),
                              QStringLiteral("P01A"), QStringLiteral("文员"), QStringLiteral("A"), QStringLiteral("行政"), QString(), QString()});
    ScriptedDialogs dialogs;
    RegisterAttachmentScreens();
    const qint64 claim = makeClaim({});
    const qint64 line = firstLineOf(claim);
    const qint64 first = addAttachment(line, QStringLiteral("50"));
    const qint64 second = addAttachment(line, QStringLiteral("50"));
    frm报销单附件::cameraAvailable() = [] { return CameraConnected(); };
    dialogs.onExec = [&](QDialog *dlg) {
        auto *cam = dynamic_cast<frm扫描仪图片 *>(dlg);
        if (!cam)
            return int(QDialog::Rejected);
        EXPECT_EQ(cam->Combo2->currentText(), QStringLiteral("MJPG @ 1920 * 1080"));
        cam->Command1->click();
        cam->Command2->click(); // a turned copy, chosen
        EXPECT_EQ(cam->List1->count(), 2);
        cam->Command6->click();
        return cam->result();
    };
    frm报销单附件 w;
    w.setProperty("Command1.Tag", QString::number(line));
    w.setProperty("Picture1.Tag", QString::number(claim));
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.Label1[13]->isVisible());
    w.Command2->click(); // record 2 on display
    w.Label1[13]->click();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 报销附件图片 WHERE 附件ID = ?"), {second}).toInt(), 1);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM 报销附件图片 WHERE 附件ID = ?"), {first}).toInt(), 0);
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(d.scalar(QStringLiteral("SELECT J图片 FROM 报销附件图片")).toByteArray(), "JPEG"));
    EXPECT_EQ(stored.size(), QSize(432, 768)) << "the turned shot, fitted";
    frm报销单附件::cameraAvailable() = [] { return false; };
    qunsetenv("TAVRIN_CAMERA_FOLDER");
    common::clearSession();
}

} // namespace

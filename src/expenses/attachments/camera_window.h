// The document-camera window frm扫描仪图片: the cameras and their formats,
// the live preview, exposure, rotation, colour mode and page correction;
// "保存" writes shots into the user's camera folder, with QR reading, a PDF
// of each full set and merges of two or four shots; "上传" takes one more
// shot into MyPictureFile and hands it to the attachment sheet (properties
// "Label1(13).Tag" = "高拍图" and "ShotFile" = the shot's path). Without a
// camera the caption says "高拍仪图片(没有连接高拍仪设备)" and "上传" stays
// disabled.
#pragma once

#include "camera_source.h"

#include <QDialog>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace expenses::attachments {

class frm扫描仪图片 : public QDialog {
public:
    explicit frm扫描仪图片(QWidget *parent = nullptr);
    ~frm扫描仪图片() override;

    QComboBox *ComboCamera = nullptr;
    QComboBox *ComboPreview = nullptr;
    QComboBox *ComboExposure = nullptr;
    QCheckBox *CheckAutoExposure = nullptr;
    QPushButton *CommandRotate = nullptr;
    QPushButton *CommandProperty = nullptr;
    QRadioButton *OptionColor = nullptr, *OptionGray = nullptr, *OptionBinary = nullptr, *OptionColorNoBg = nullptr;
    QRadioButton *OptionCrop = nullptr, *OptionNoCrop = nullptr;
    QRadioButton *OptionSingle = nullptr, *OptionMergeH = nullptr, *OptionMergeV = nullptr, *OptionGrid = nullptr;
    QRadioButton *OptionBMP = nullptr, *OptionJPG = nullptr, *OptionTIFF = nullptr, *OptionPNG = nullptr;
    QLineEdit *TextJPGParam = nullptr, *TextPNGParam = nullptr;
    QCheckBox *CheckQRCode = nullptr;
    QCheckBox *CheckPDF = nullptr;
    QPushButton *CommandSave = nullptr;
    QPushButton *Command1 = nullptr; // 上传
    QLabel *PicturePreview = nullptr;
    QTimer *TimerPreview = nullptr;

    int CurrentDevice = -1;
    int DeviceCount = 0;
    int RotateAngle = 0;
    int ShotsPerSet = 1;
    int ShotCount = 0;
    int MergeMode = 0;
    int ColourMode = 0;
    bool Correct = false;
    std::array<QString, 4> ShotFiles;

    // The folder "保存" writes into (the user's camera folder).
    QString saveFolder() const;
    // The latest frame with the window's rotation, colour mode and
    // correction; null when the camera gives none.
    QImage currentShot();

    void ComboCamera_Click();
    void ComboPreview_Click();
    void ComboExposure_Click();     // the chosen exposure, on an open camera
    void CheckAutoExposure_Click(); // automatic exposure on or off
    void CommandProperty_Click();   // the camera's own property page
    void CommandRotate_Click();     // a quarter turn more
    // Colour mode (0 colour, 1 grey, 2 black and white, 3 colour without ground).
    void OptionColor_Click();
    void OptionGray_Click();
    void OptionBinary_Click();
    void OptionColorNoBg_Click();
    // Edge correction on or off.
    void OptionCrop_Click();
    void OptionNoCrop_Click();
    // Shots per set: one, two side by side, two one above the other, four.
    void OptionSingle_Click();
    void OptionMergeH_Click();
    void OptionMergeV_Click();
    void OptionGrid_Click();
    void CommandSave_Click();
    void Command1_Click();
    void TimerPreview_Timer();

private:
    struct ShotType {
        QString extension;
        int parameter = 0;
    };
    ShotType shotType() const;
    // Writes the current shot; false (with a message) when it cannot.
    bool writeShot(const QString &path, const ShotType &type);
    // QR reading, the set count, the PDF and the merges after a shot.
    void afterShot(const QString &path);
    void setShotsPerSet(int perSet, int mode);
    void updateSaveCaption();
    std::unique_ptr<CameraSource> m_source;
};

} // namespace expenses::attachments

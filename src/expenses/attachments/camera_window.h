// The document-camera window frm扫描仪图片: the preview of the chosen camera
// and format, shots taken into a list, rotation, grey and black-white, a
// merge of up to four shots, and "上传", which hands the chosen shot to the
// attachment sheet (properties "Label1(13).Tag" = "高拍图" and "ShotFile").
// Without a camera it says "高拍仪图片(没有连接高拍仪设备)", lists nothing
// and keeps "上传" disabled.
#pragma once

#include "camera_source.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace expenses::attachments {

class frm扫描仪图片 : public QDialog {
public:
    explicit frm扫描仪图片(QWidget *parent = nullptr);
    ~frm扫描仪图片() override;

    QLabel *Label1 = nullptr;        // title
    QComboBox *Combo1 = nullptr;     // devices
    QComboBox *Combo2 = nullptr;     // formats
    QLabel *Picture1 = nullptr;      // preview
    QListWidget *List1 = nullptr;    // shots
    QPushButton *Command1 = nullptr; // 拍照
    QPushButton *Command2 = nullptr; // 左转
    QPushButton *Command3 = nullptr; // 灰度
    QPushButton *Command4 = nullptr; // 黑白
    QPushButton *Command5 = nullptr; // 合并
    QPushButton *Command6 = nullptr; // 上传
    QPushButton *Command7 = nullptr; // 退出
    QTimer *Timer1 = nullptr;

    QList<QImage> shots;
    void 拍照();
    void 上传();
    void previewTick();

private:
    void startDevice();
    void addShot(const QImage &img);
    QImage &currentShot();
    std::unique_ptr<CameraSource> m_source;
    QImage m_none;
};

} // namespace expenses::attachments

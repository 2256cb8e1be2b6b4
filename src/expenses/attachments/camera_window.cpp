#include "camera_window.h"

#include "platform/paths.h"
#include "platform/ui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace expenses::attachments {

frm扫描仪图片::frm扫描仪图片(QWidget *parent)
    : QDialog(parent)
    , m_source(MakeCameraSource())
{
    setObjectName(QStringLiteral("frm扫描仪图片"));
    setWindowTitle(QStringLiteral("高拍仪"));
    resize(960, 640);
    auto *v = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    v->addWidget(Label1);
    auto *top = new QHBoxLayout;
    Combo1 = new QComboBox(this);
    Combo2 = new QComboBox(this);
    top->addWidget(new QLabel(QStringLiteral("设备"), this));
    top->addWidget(Combo1, 1);
    top->addWidget(new QLabel(QStringLiteral("分辨率"), this));
    top->addWidget(Combo2, 1);
    v->addLayout(top);
    auto *mid = new QHBoxLayout;
    Picture1 = new QLabel(this);
    Picture1->setMinimumSize(640, 420);
    Picture1->setAlignment(Qt::AlignCenter);
    Picture1->setStyleSheet(QStringLiteral("background: #303030"));
    List1 = new QListWidget(this);
    List1->setViewMode(QListView::IconMode);
    List1->setIconSize(QSize(120, 90));
    List1->setMaximumWidth(280);
    mid->addWidget(Picture1, 1);
    mid->addWidget(List1);
    v->addLayout(mid, 1);
    auto *bar = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("拍照"), this);
    Command2 = new QPushButton(QStringLiteral("左转"), this);
    Command3 = new QPushButton(QStringLiteral("灰度"), this);
    Command4 = new QPushButton(QStringLiteral("黑白"), this);
    Command5 = new QPushButton(QStringLiteral("合并"), this);
    Command6 = new QPushButton(QStringLiteral("上传"), this);
    Command7 = new QPushButton(QStringLiteral("退出"), this);
    for (auto *b : {Command1, Command2, Command3, Command4, Command5, Command6, Command7})
        bar->addWidget(b);
    v->addLayout(bar);
    Timer1 = new QTimer(this);
    Timer1->setInterval(40);

    const QStringList devices = m_source->devices();
    Combo1->addItems(devices);
    if (devices.isEmpty()) {
        Label1->setText(QStringLiteral("高拍仪图片(没有连接高拍仪设备)"));
        for (auto *b : {Command1, Command2, Command3, Command4, Command5, Command6})
            b->setEnabled(false);
    } else {
        Label1->setText(QStringLiteral("高拍仪图片"));
        Combo2->addItems(m_source->formats(0));
        startDevice();
    }
    Command6->setEnabled(false);

    connect(Combo1, &QComboBox::currentIndexChanged, this, [this](int i) {
        Combo2->clear();
        Combo2->addItems(m_source->formats(i));
        startDevice();
    });
    connect(Combo2, &QComboBox::activated, this, [this] { startDevice(); });
    connect(Timer1, &QTimer::timeout, this, [this] { previewTick(); });
    connect(Command1, &QPushButton::clicked, this, [this] { 拍照(); });
    connect(Command2, &QPushButton::clicked, this, [this] {
        QImage &s = currentShot();
        if (!s.isNull())
            addShot(RotateShot(s, -1));
    });
    connect(Command3, &QPushButton::clicked, this, [this] {
        QImage &s = currentShot();
        if (!s.isNull())
            addShot(GreyShot(s));
    });
    connect(Command4, &QPushButton::clicked, this, [this] {
        QImage &s = currentShot();
        if (!s.isNull())
            addShot(BlackWhiteShot(s));
    });
    connect(Command5, &QPushButton::clicked, this, [this] {
        if (shots.size() >= 2)
            addShot(MergeShots(shots.mid(0, 4)));
    });
    connect(Command6, &QPushButton::clicked, this, [this] { 上传(); });
    connect(Command7, &QPushButton::clicked, this, [this] { reject(); });
}

frm扫描仪图片::~frm扫描仪图片()
{
    Timer1->stop();
    m_source->stop();
}

void frm扫描仪图片::startDevice()
{
    Timer1->stop();
    if (m_source->start(Combo1->currentIndex(), Combo2->currentIndex()))
        Timer1->start();
}

void frm扫描仪图片::previewTick()
{
    const QImage f = m_source->frame();
    if (f.isNull())
        return; // no frame yet, or the camera left: the last picture stays
    Picture1->setPixmap(QPixmap::fromImage(f.scaled(Picture1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

QImage &frm扫描仪图片::currentShot()
{
    const int row = List1->currentRow();
    return row >= 0 && row < shots.size() ? shots[row] : m_none;
}

void frm扫描仪图片::addShot(const QImage &img)
{
    if (img.isNull())
        return;
    shots << img;
    auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(img.scaled(120, 90, Qt::KeepAspectRatio))),
                                     QStringLiteral("图片%1").arg(shots.size()), List1);
    List1->setCurrentItem(item);
    Command6->setEnabled(true);
}

void frm扫描仪图片::拍照()
{
    const QImage f = m_source->frame();
    if (f.isNull()) {
        ui::MsgBox(QStringLiteral("高拍仪没有图像，请检查设备连接！"), ui::vbInformation, QStringLiteral("系统提示"));
        return;
    }
    addShot(f);
}

void frm扫描仪图片::上传()
{
    const QImage &shot = currentShot();
    if (shot.isNull())
        return;
    const QString folder = platform::workFolder(QStringLiteral("MyPictureFile"));
    const QString path = platform::safeChildPath(folder, QStringLiteral("高拍仪图片0.Jpg"));
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    if (path.isEmpty() || !writer.write(shot)) {
        ui::MsgBox(QStringLiteral("高拍仪图片上传失败！"), ui::vbInformation, QStringLiteral("系统提示"));
        return;
    }
    setProperty("Label1(13).Tag", QStringLiteral("高拍图"));
    setProperty("ShotFile", path);
    accept();
}

} // namespace expenses::attachments

/*
 * Builds the document-camera dialog and runs it from preview to saved file. A timer pulls frames
 * from the source and shows them processed; saving or uploading takes a fresh frame, writes it to
 * disk, and then runs the follow-up work on the saved files. CurrentDevice is the shared gate: -1
 * means no camera is open, and the handlers that reach the source test it first. ShotCount is the
 * slot of the next shot within a set and stays within 0 to 3, the size of ShotFiles. A shot's path
 * must be stored in its slot before afterShot advances the count.
 */
#include "camera_window.h"

#include "platform/paths.h"
#include "platform/ui.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace expenses::attachments {

namespace {

const QString kCameraTitle = QStringLiteral("系统提示");
// The exposure list stays short for cameras with fine steps.
constexpr int kMostExposureItems = 200;

// The box must already have a layout, which frame() gives it. The box owns the button, while the
// group makes the options exclude one another.
QRadioButton *option(QGroupBox *box, QButtonGroup *group, const QString &caption)
{
    auto *b = new QRadioButton(caption, box);
    group->addButton(b);
    box->layout()->addWidget(b);
    return b;
}

// A layout constructed with the box as parent installs itself there and belongs to it, so the
// pointer need not be kept; option() reaches it through layout().
QGroupBox *frame(QWidget *parent, const QString &caption)
{
    auto *box = new QGroupBox(caption, parent);
    new QVBoxLayout(box);
    return box;
}

} // namespace

// Widgets come first, then the default choices, then the device list, and the signal connections
// last. Widgets and layouts hang in the dialog's object tree, so Qt deletes them; only the frame
// source is held by a smart pointer.
frm扫描仪图片::frm扫描仪图片(QWidget *parent)
    : QDialog(parent)
    , m_source(MakeCameraSource())
{
    setObjectName(QStringLiteral("frm扫描仪图片"));
    resize(1000, 620);
    auto *h = new QHBoxLayout(this);
    PicturePreview = new QLabel(this);
    PicturePreview->setFixedSize(625, 537);
    PicturePreview->setAlignment(Qt::AlignCenter);
    PicturePreview->setStyleSheet(QStringLiteral("background: #303030"));
    h->addWidget(PicturePreview);

    auto *side = new QVBoxLayout;
    auto *g = new QGridLayout;
    ComboCamera = new QComboBox(this);
    ComboPreview = new QComboBox(this);
    ComboExposure = new QComboBox(this);
    CheckAutoExposure = new QCheckBox(QStringLiteral("自动"), this);
    g->addWidget(new QLabel(QStringLiteral("选择设备："), this), 0, 0);
    g->addWidget(ComboCamera, 0, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("预览格式："), this), 1, 0);
    g->addWidget(ComboPreview, 1, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("曝光调整:"), this), 2, 0);
    g->addWidget(ComboExposure, 2, 1);
    g->addWidget(CheckAutoExposure, 2, 2);
    CommandRotate = new QPushButton(this);
    CommandProperty = new QPushButton(QStringLiteral("打开属性页"), this);
    g->addWidget(CommandRotate, 3, 0, 1, 2);
    g->addWidget(CommandProperty, 3, 2);
    side->addLayout(g);

    auto *colour = frame(this, QStringLiteral("拍摄类型"));
    auto *colourGroup = new QButtonGroup(this);
    OptionColor = option(colour, colourGroup, QStringLiteral("彩色"));
    OptionGray = option(colour, colourGroup, QStringLiteral("灰度"));
    OptionBinary = option(colour, colourGroup, QStringLiteral("黑白"));
    OptionColorNoBg = option(colour, colourGroup, QStringLiteral("彩色去底色"));
    auto *crop = frame(this, QStringLiteral("矫正方式"));
    auto *cropGroup = new QButtonGroup(this);
    OptionCrop = option(crop, cropGroup, QStringLiteral("矫正"));
    OptionNoCrop = option(crop, cropGroup, QStringLiteral("不矫正"));
    auto *merge = frame(this, QStringLiteral("合并拍摄"));
    auto *mergeGroup = new QButtonGroup(this);
    OptionSingle = option(merge, mergeGroup, QStringLiteral("单张拍摄"));
    OptionMergeH = option(merge, mergeGroup, QStringLiteral("左右合并"));
    OptionMergeV = option(merge, mergeGroup, QStringLiteral("上下合并"));
    OptionGrid = option(merge, mergeGroup, QStringLiteral("上下左右合并"));
    auto *type = new QGroupBox(QStringLiteral("保存图片格式"), this);
    auto *tg = new QGridLayout(type);
    auto *typeGroup = new QButtonGroup(this);
    OptionBMP = new QRadioButton(QStringLiteral("BMP"), type);
    OptionJPG = new QRadioButton(QStringLiteral("JPG,质量[0~100]:"), type);
    OptionTIFF = new QRadioButton(QStringLiteral("TIFF"), type);
    OptionPNG = new QRadioButton(QStringLiteral("PNG,压缩[0~10]:"), type);
    TextJPGParam = new QLineEdit(type);
    TextPNGParam = new QLineEdit(type);
    for (auto *b : {OptionBMP, OptionJPG, OptionTIFF, OptionPNG})
        typeGroup->addButton(b);
    tg->addWidget(OptionBMP, 0, 0);
    tg->addWidget(OptionJPG, 1, 0);
    tg->addWidget(TextJPGParam, 1, 1);
    tg->addWidget(OptionTIFF, 2, 0);
    tg->addWidget(OptionPNG, 3, 0);
    tg->addWidget(TextPNGParam, 3, 1);
    auto *frames = new QGridLayout;
    frames->addWidget(colour, 0, 0);
    frames->addWidget(crop, 0, 1);
    frames->addWidget(merge, 1, 0);
    frames->addWidget(type, 1, 1);
    side->addLayout(frames);
    CheckQRCode = new QCheckBox(QStringLiteral("识别二维码"), this);
    CheckPDF = new QCheckBox(QStringLiteral("生成PDF"), this);
    auto *checks = new QHBoxLayout;
    checks->addWidget(CheckQRCode);
    checks->addWidget(CheckPDF);
    side->addLayout(checks);
    CommandSave = new QPushButton(this);
    Command1 = new QPushButton(QStringLiteral("上传"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CommandSave);
    buttons->addWidget(Command1);
    side->addLayout(buttons);
    side->addStretch();
    h->addLayout(side, 1);
    // A tick every 30 ms asks for at most about 33 preview pictures a second.
    TimerPreview = new QTimer(this);
    TimerPreview->setInterval(30);

    // setChecked does not emit clicked, so no option handler runs for these defaults. They have to
    // agree with the initial field values: ColourMode 0, Correct false, ShotsPerSet 1 and
    // MergeMode 0.
    OptionColor->setChecked(true);
    OptionNoCrop->setChecked(true);
    OptionSingle->setChecked(true);
    OptionJPG->setChecked(true);

    // Load.
    CommandRotate->setText(QStringLiteral("旋转图像( 0°)"));
    updateSaveCaption();
    TextJPGParam->setText(QStringLiteral("0"));
    TextPNGParam->setText(QStringLiteral("0"));
    // The names go into ComboCamera in this order, so a list index there is also the device number
    // passed to the source.
    const QStringList devices = m_source->devices();
    DeviceCount = int(devices.size());
    // Exposure controls stay off until ComboPreview_Click has started a format and found a usable
    // exposure range.
    ComboExposure->setEnabled(false);
    CheckAutoExposure->setEnabled(false);
    // Without a device CurrentDevice keeps its -1, so the timer and the buttons that stay enabled
    // do nothing with the source.
    if (DeviceCount < 1) {
        setWindowTitle(QStringLiteral("高拍仪图片(没有连接高拍仪设备)"));
        Command1->setEnabled(false);
    } else {
        ComboCamera->addItems(devices);
        setWindowTitle(QStringLiteral("高拍仪图片"));
        Command1->setEnabled(true);
        ComboCamera->setCurrentIndex(0);
        // Called directly because setting the index in code does not emit activated, which comes
        // only from a user's choice; this opens the first camera.
        ComboCamera_Click();
    }

    connect(ComboCamera, &QComboBox::activated, this, [this] { ComboCamera_Click(); });
    connect(ComboPreview, &QComboBox::activated, this, [this] { ComboPreview_Click(); });
    connect(ComboExposure, &QComboBox::activated, this, [this] { ComboExposure_Click(); });
    connect(CheckAutoExposure, &QCheckBox::clicked, this, [this] { CheckAutoExposure_Click(); });
    connect(CommandProperty, &QPushButton::clicked, this, [this] { CommandProperty_Click(); });
    connect(CommandRotate, &QPushButton::clicked, this, [this] { CommandRotate_Click(); });
    using Handler = void (frm扫描仪图片::*)();
    // The handlers take no arguments, so the checked flag that clicked carries is dropped by the
    // connection.
    const std::pair<QRadioButton *, Handler> options[] = {
        {OptionColor, &frm扫描仪图片::OptionColor_Click},   {OptionGray, &frm扫描仪图片::OptionGray_Click},
        {OptionBinary, &frm扫描仪图片::OptionBinary_Click}, {OptionColorNoBg, &frm扫描仪图片::OptionColorNoBg_Click},
        {OptionCrop, &frm扫描仪图片::OptionCrop_Click},     {OptionNoCrop, &frm扫描仪图片::OptionNoCrop_Click},
        {OptionSingle, &frm扫描仪图片::OptionSingle_Click}, {OptionMergeH, &frm扫描仪图片::OptionMergeH_Click},
        {OptionMergeV, &frm扫描仪图片::OptionMergeV_Click}, {OptionGrid, &frm扫描仪图片::OptionGrid_Click},
    };
    for (const auto &[b, h] : options)
        connect(b, &QRadioButton::clicked, this, h);
    connect(CommandSave, &QPushButton::clicked, this, [this] { CommandSave_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(TimerPreview, &QTimer::timeout, this, [this] { TimerPreview_Timer(); });
    TimerPreview->start();
}

// The source is a member and is destroyed before the timer, a child object that goes with the
// QObject base. Stopping the timer first ensures that no further tick asks for a frame once the
// device is being closed.
frm扫描仪图片::~frm扫描仪图片()
{
    TimerPreview->stop();
    if (CurrentDevice != -1)
        m_source->stop();
}

// The entry's text is the exposure value itself, written by ComboPreview_Click, so it is converted
// back to a number instead of using the list index.
void frm扫描仪图片::ComboExposure_Click()
{
    if (CurrentDevice != -1)
        m_source->setExposure(ComboExposure->currentText().toInt());
}

// By the time clicked arrives the box already holds its new state, so isChecked is the setting the
// user wants.
void frm扫描仪图片::CheckAutoExposure_Click()
{
    if (CurrentDevice != -1)
        m_source->setAutoExposure(CheckAutoExposure->isChecked());
}

void frm扫描仪图片::CommandProperty_Click()
{
    if (CurrentDevice == -1)
        return;
    if (!m_source->openPropertyPage())
        ui::MsgBox(QStringLiteral("这台高拍仪没有可以打开的属性页。"), ui::vbInformation, kCameraTitle);
}

void frm扫描仪图片::CommandRotate_Click()
{
    // The angle cycles through 0, 90, 180 and 270: from 270 the sum 360 wraps to 0. The next
    // preview tick and the next shot pick it up.
    RotateAngle = (RotateAngle + 90) % 360;
    CommandRotate->setText(QStringLiteral("旋转图像( %1°)").arg(RotateAngle));
}

// These handlers only record the choice, in the numbering ProcessShot expects. The colour mode
// shows in the preview from the next tick, whereas Correct affects only the shots taken.
void frm扫描仪图片::OptionColor_Click() { ColourMode = 0; }
void frm扫描仪图片::OptionGray_Click() { ColourMode = 1; }
void frm扫描仪图片::OptionBinary_Click() { ColourMode = 2; }
void frm扫描仪图片::OptionColorNoBg_Click() { ColourMode = 3; }
void frm扫描仪图片::OptionCrop_Click() { Correct = true; }
void frm扫描仪图片::OptionNoCrop_Click() { Correct = false; }
// The second number picks the merge in afterShot. Modes 1 and 2 both need two shots and differ
// only in direction.
void frm扫描仪图片::OptionSingle_Click() { setShotsPerSet(1, 0); }
void frm扫描仪图片::OptionMergeH_Click() { setShotsPerSet(2, 1); }
void frm扫描仪图片::OptionMergeV_Click() { setShotsPerSet(2, 2); }
void frm扫描仪图片::OptionGrid_Click() { setShotsPerSet(4, 3); }

// Switches cameras: the running one is stopped before CurrentDevice changes, then the chosen one
// starts in its first format. The format list is refilled with nothing selected, so exposure is
// not read until the user picks a format.
void frm扫描仪图片::ComboCamera_Click()
{
    if (CurrentDevice != -1)
        m_source->stop();
    CurrentDevice = ComboCamera->currentIndex();
    // An empty list gives index -1, which is kept as the "no camera open" mark.
    if (CurrentDevice < 0) {
        CurrentDevice = -1;
        return;
    }
    m_source->start(CurrentDevice, 0);
    ComboPreview->clear();
    ComboPreview->addItems(m_source->formats(CurrentDevice));
    ComboPreview->setCurrentIndex(-1);
}

// Restarts the open camera in the chosen format and rebuilds the exposure list. The old entries
// are cleared before any early return, so values from the previous format cannot linger. Exposure
// is read only after a successful start, since the source reports it for the started device.
void frm扫描仪图片::ComboPreview_Click()
{
    ComboExposure->clear();
    if (CurrentDevice == -1)
        return;
    m_source->stop();
    if (!m_source->start(CurrentDevice, ComboPreview->currentIndex()))
        return;
    const ExposureSettings e = m_source->exposure();
    if (!e.available || e.highest < e.lowest) {
        ComboExposure->setEnabled(false);
        CheckAutoExposure->setEnabled(false);
        return;
    }
    // Widens the step for large ranges: 0 to 10000 in steps of 1 gives 10000 / 200 = 50, hence 201
    // entries, while -13 to 0 keeps step 1 and gives 14. The 1 in the maximum keeps the loop
    // moving when a camera reports a step of 0.
    const int step = std::max({1, e.step, (e.highest - e.lowest) / kMostExposureItems});
    for (int v = e.lowest; v <= e.highest; v += step) {
        ComboExposure->addItem(QString::number(v));
        if (v == e.current)
            ComboExposure->setCurrentIndex(ComboExposure->count() - 1);
    }
    // Setting the box in code does not emit clicked, so showing the camera's state does not write
    // it back to the camera.
    CheckAutoExposure->setChecked(e.automatic);
    ComboExposure->setEnabled(true);
    CheckAutoExposure->setEnabled(true);
}

void frm扫描仪图片::TimerPreview_Timer()
{
    if (CurrentDevice == -1)
        return;
    const QImage f = m_source->frame();
    if (f.isNull())
        return; // no frame yet, or the camera left: the last picture stays
    // Correction is passed as false whatever the window's setting, so the preview shows the whole
    // frame and a saved shot can be cropped differently from what is seen.
    const QImage shown = ProcessShot(f, RotateAngle, ColourMode, false);
    // The picture is stretched to fill the fixed label without keeping its proportions; the fast
    // scaling suits work repeated on every tick.
    PicturePreview->setPixmap(QPixmap::fromImage(shown.scaled(PicturePreview->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

// Asks the source for a new frame instead of reusing the previewed one. A null image means no open
// camera or no frame, and writeShot turns that into a message.
QImage frm扫描仪图片::currentShot()
{
    if (CurrentDevice == -1)
        return {};
    const QImage f = m_source->frame();
    return f.isNull() ? f : ProcessShot(f, RotateAngle, ColourMode, Correct);
}

QString frm扫描仪图片::saveFolder() const { return platform::workFolder(QStringLiteral("高拍仪")); }

// Pairs the file extension with the raw number typed for it. Text that is no number counts as 0,
// and the range is left to writeShot. PNG needs no test of its own, being the remaining one of
// four exclusive options.
frm扫描仪图片::ShotType frm扫描仪图片::shotType() const
{
    bool ok = false;
    if (OptionBMP->isChecked())
        return {QStringLiteral(".bmp"), 0};
    if (OptionJPG->isChecked()) {
        const int q = TextJPGParam->text().trimmed().toInt(&ok);
        return {QStringLiteral(".jpg"), ok ? q : 0};
    }
    if (OptionTIFF->isChecked())
        return {QStringLiteral(".tiff"), 0};
    const int c = TextPNGParam->text().trimmed().toInt(&ok);
    return {QStringLiteral(".png"), ok ? c : 0};
}

bool frm扫描仪图片::writeShot(const QString &path, const ShotType &type)
{
    const QImage shot = currentShot();
    // The frame is checked before anything is written, so a missing picture leaves an existing
    // file at this path untouched. An empty path ends with the same message.
    if (shot.isNull() || path.isEmpty()) {
        ui::MsgBox(QStringLiteral("高拍仪没有图像，请检查设备连接！"), ui::vbInformation, kCameraTitle);
        return false;
    }
    // No format is named, so the writer takes it from the path's extension.
    QImageWriter writer(path);
    if (type.extension == QLatin1String(".jpg")) {
        // 0 or a value out of 1…100: the encoder's default quality.
        writer.setQuality(type.parameter >= 1 && type.parameter <= 100 ? type.parameter : -1);
    } else if (type.extension == QLatin1String(".png")) {
        // Qt compresses PNG harder at lower quality, so the scale is turned round: 0 becomes 100,
        // 3 becomes 70 and 10 becomes 0. An entry of 25 is clamped to 10 first.
        writer.setQuality(100 - std::clamp(type.parameter, 0, 10) * 10);
    }
    if (!writer.write(shot)) {
        ui::MsgBox(QStringLiteral("保存高拍仪图片失败：%1").arg(writer.errorString()), ui::vbInformation, kCameraTitle);
        return false;
    }
    return true;
}

// Expects the path to be in ShotFiles at the current ShotCount already, because the count is
// raised here and the PDF and merges read the slots below it. Both kinds of shot pass through, so
// an uploaded one can also complete a set.
void frm扫描仪图片::afterShot(const QString &path)
{
    if (CheckQRCode->isChecked()) {
        // The code is looked for in the saved file, so the text shown belongs to the stored
        // picture and not to a later frame.
        QImageReader reader(path);
        const QString text = ReadQrCode(reader.read());
        if (!text.isEmpty())
            ui::MsgBox(text, ui::vbOKOnly, ui::applicationTitle());
    }
    ++ShotCount;
    // The PDF and merged pictures go into this folder even when the shot itself was written to the
    // upload folder.
    const QString folder = saveFolder();
    auto inFolder = [&](const QString &name) { return platform::safeChildPath(folder, name); };
    if (ShotCount == ShotsPerSet && CheckPDF->isChecked()) {
        QStringList files;
        for (int i = 0; i < ShotsPerSet; ++i)
            files << ShotFiles[i];
        if (!WriteShotsPdf(inFolder(QStringLiteral("output.pdf")), files))
            ui::MsgBox(QStringLiteral("生成PDF文件失败！"), ui::vbInformation, kCameraTitle);
    }
    // Merges two pictures read back from disk and writes a JPEG whatever format the shots use. An
    // unreadable input is not tested here; a null result or a failed write brings the message.
    auto mergeFiles = [&](const QString &out, const QString &a, const QString &b, bool vertical) {
        const QImage merged = MergePair(QImage(a), QImage(b), vertical);
        QImageWriter w(inFolder(out), "jpeg");
        if (merged.isNull() || !w.write(merged))
            ui::MsgBox(QStringLiteral("合并图片失败！"), ui::vbInformation, kCameraTitle);
    };
    if ((MergeMode == 1 || MergeMode == 2) && ShotCount == 2) {
        mergeFiles(QStringLiteral("merge.jpg"), ShotFiles[0], ShotFiles[1], MergeMode == 2);
    } else if (MergeMode == 3 && ShotCount == 4) {
        // Four shots merge in two stages: 0 beside 1 and 2 beside 3, then the first row above the
        // second. The last call reads the two row files, so they must be written before it.
        mergeFiles(QStringLiteral("merge01.jpg"), ShotFiles[0], ShotFiles[1], false);
        mergeFiles(QStringLiteral("merge23.jpg"), ShotFiles[2], ShotFiles[3], false);
        mergeFiles(QStringLiteral("merge.jpg"), inFolder(QStringLiteral("merge01.jpg")), inFolder(QStringLiteral("merge23.jpg")), true);
    }
    // Wraps the slot when a set is full: with four per set, 3 stays 3 and 4 becomes 0; with one
    // per set it returns to 0 after each shot.
    ShotCount = ShotCount % ShotsPerSet;
}

void frm扫描仪图片::CommandSave_Click()
{
    if (CurrentDevice == -1)
        return;
    const ShotType type = shotType();
    // The name carries the slot, as in sample0.jpg, so the next set in the same format writes over
    // the files of the last one.
    const QString path = platform::safeChildPath(saveFolder(), QStringLiteral("sample%1%2").arg(ShotCount).arg(type.extension));
    // A failed write returns before the slot is stored or counted, so the next attempt uses the
    // same slot.
    if (!writeShot(path, type))
        return;
    ShotFiles[ShotCount] = path;
    afterShot(path);
    updateSaveCaption();
}

void frm扫描仪图片::Command1_Click()
{
    if (CurrentDevice == -1)
        return;
    const ShotType type = shotType();
    const QString folder = platform::workFolder(QStringLiteral("MyPictureFile"));
    const QString path = platform::safeChildPath(folder, QStringLiteral("高拍仪图片%1%2").arg(ShotCount).arg(type.extension));
    // An older upload under the same name is removed first, so a failed shot cannot leave it there
    // to pass for the new one.
    if (!path.isEmpty())
        QFile::remove(path);
    // On failure the window stays open and neither result property is set, so the user can try
    // again.
    if (!writeShot(path, type))
        return;
    ShotFiles[ShotCount] = path;
    afterShot(path);
    // Both properties are set before accept() closes the dialog, so they are in place when the
    // caller regains control.
    setProperty("Label1(13).Tag", QStringLiteral("高拍图"));
    setProperty("ShotFile", path);
    accept();
}

// The two values belong together: perSet decides when the count wraps and the PDF is made, mode
// which merge runs. The pairs in use are 1/0, 2/1, 2/2 and 4/3.
void frm扫描仪图片::setShotsPerSet(int perSet, int mode)
{
    ShotsPerSet = perSet;
    MergeMode = mode;
    updateSaveCaption();
}

// Shows the shots already in the unfinished set, such as 3 / 4 after the third of four; a
// completed set shows 0 again. It must be called after either number changes while the window
// stays open.
void frm扫描仪图片::updateSaveCaption()
{
    CommandSave->setText(QStringLiteral("保存( %1 / %2 )").arg(ShotCount).arg(ShotsPerSet));
}

} // namespace expenses::attachments

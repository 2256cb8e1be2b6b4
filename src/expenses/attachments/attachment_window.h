// The attachment sheet frm报销单附件 ("附件信息") of one claim line: its
// records one at a time with a counter, navigation, save and delete in edit
// mode, the record's pictures and files as a thumbnail strip, and, for an
// allocation claim, the allocation panel.
//
// Context (set as properties by the opener): "Tag" (empty = edit mode),
// "Command1.Tag" (the line's ID), "Picture1.Tag" (the claim's 报销单ID),
// "Allocation" (true: fill and show the allocation panel of the claim).
#pragma once

#include "attachment_records.h"

#include <QDialog>
#include <QMap>
#include <array>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace expenses::attachments {

inline const QString AttachmentSheetName = QStringLiteral("frm报销单附件");
inline const QString CameraWindowName = QStringLiteral("frm扫描仪图片");

class frm报销单附件 : public QDialog {
public:
    explicit frm报销单附件(QWidget *parent = nullptr);

    // ---- Controls ------------------------------------------------------------------
    QFrame *Frame1 = nullptr; // record panel
    QFrame *Frame2 = nullptr; // allocation panel
    QLabel *labCount = nullptr;
    QComboBox *Combo1 = nullptr;
    std::array<QLineEdit *, 7> Text1{};
    QFrame *Picture1 = nullptr; // purchase order row
    QPushButton *Command1 = nullptr; // 上一份
    QPushButton *Command2 = nullptr; // 下一份
    QPushButton *Command3 = nullptr; // 保存
    QPushButton *Command5 = nullptr; // 删除
    QPushButton *Command4 = nullptr; // 退出
    QPushButton *Command6 = nullptr; // 浏览合同信息
    QPushButton *Command8 = nullptr; // 查看 (purchase order)
    QPushButton *Command7 = nullptr; // 退出 (allocation panel)
    QMap<int, QPushButton *> Label1; // links: 1 添加本地图片, 2 删除附件, 6 添加文件, 13 添加高拍图
    QLabel *Label2 = nullptr;        // upload notice of the camera hand-off
    QListWidget *MSFlexGrid3 = nullptr; // thumbnail strip
    QLineEdit *Text2 = nullptr;      // 分摊说明
    QLineEdit *Text3 = nullptr;      // 分摊摘要
    QTableWidget *MSFlexGrid2 = nullptr; // shares
    QTableWidget *MSFlexGrid4 = nullptr; // allocation files

    // ---- State ---------------------------------------------------------------------
    bool editMode() const { return m_mode.isEmpty(); }
    qint64 lineId() const { return m_lineId; }
    int 当前附件序号 = 1;
    const QList<AttachmentRecord> &records() const { return m_records; }
    QString billCountTotal() const { return m_billTotal; }

    // ---- Procedures ----------------------------------------------------------------
    // Reads the context and (re)loads the line's records, showing record 1.
    void Form_Activate();
    void Text1_LostFocus(int Index); // the amount box formatted "0.00"
    void 加载附件记录();
    void 读取附件记录(); // throws
    void 显示附件记录(int n);
    void 清空附件内容();
    void 显示附件缩略图(qint64 recordId);
    bool 保存(); // Command3; false when refused or failed
    void 删除(); // Command5
    void 上一份();
    void 下一份();
    void 添加本地图片附件();
    void 添加附件文件();
    void 删除选定附件();
    void 打开选定附件();
    void 上传高拍仪图片(); // "添加高拍图": a shot of the document camera
    // Stores one picture (isPicture; `picture` read from `filePath`) or one
    // document file for the shown attachment record.
    UploadResult 上传附件数据(bool isPicture, const QString &filePath, const QImage &picture = QImage());
    // Whether a camera is connected (decides whether "添加高拍图" shows).
    static std::function<bool()> &cameraAvailable();

protected:
    void showEvent(QShowEvent *e) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void setCounter();
    void setLinks(bool on);
    void rememberShown();
    bool changed() const;
    bool unsavedChangeCheck(); // false: stay
    qint64 currentRecordId() const;
    void 读取分摊信息(); // the allocation shown beside the records (throws)
    void applyMode();
    void openAllocationFile(int row);
    void tell(const Notice &n);

    QString m_mode;
    qint64 m_lineId = 0;
    qint64 m_claimId = 0;
    bool m_loaded = false;
    QList<AttachmentRecord> m_records;
    QString m_billTotal = QStringLiteral("0");
    QStringList m_shown; // the change reference: what the fields showed
};

void RegisterAttachmentScreens();

} // namespace expenses::attachments

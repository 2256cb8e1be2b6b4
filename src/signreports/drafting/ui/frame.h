// The frame the three sign-report drafting windows share: the drafter's
// state tree with the list range on the left, the entry area on the right,
// the button row along the bottom, the household picker, the approval
// progress panel and the attachment list. A window configures it from its
// control table and fills in the entry area of its kind.
//
// The frame moves texts between its controls and the modules of
// src/signreports (record, routing, attachments, property): every number,
// state check and write lives there.
#pragma once

#include "common/serverclock.h"
#include "signreports/attachments.h"
#include "signreports/property.h"
#include "signreports/record.h"
#include "signreports/routing.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QPushButton>
#include <QSize>
#include <QStatusBar>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <optional>

class QMdiSubWindow;
class QTimer;

namespace platform {
class FlexGrid;
class FlexGridRows;
}

namespace signreports::gui {

class VoidMark;

// The state tree's nodes by key. A report's node (key: state letter and ID;
// a closed group holds thousands) is held by its letter and ID, so filling a
// group builds and hashes no key texts; the groups by their key texts.
class NodeIndex {
public:
    QTreeWidgetItem *value(const QString &key) const;
    // The place of a report's node: null until one is set.
    QTreeWidgetItem *&report(QChar letter, qint64 id) { return m_reports[{letter.unicode(), id}]; }
    void insert(const QString &key, QTreeWidgetItem *item);
    void remove(const QString &key);
    void reserveReports(qsizetype more) { m_reports.reserve(m_reports.size() + more); }
    void clear();

private:
    using ReportKey = QPair<char16_t, qint64>;
    // A key written as a report's (a letter, then the ID as QString::number
    // writes it).
    static std::optional<ReportKey> reportKey(const QString &key);
    QHash<QString, QTreeWidgetItem *> m_named;
    QHash<ReportKey, QTreeWidgetItem *> m_reports;
};

// Which column holds what in the approval progress grid.
enum class ProgressLayout {
    OpinionThenDate, // 序 审批人 审批意见 审批日期 同意
    DateThenOpinion, // 序 审批人 审批日期 审批意见 同意
    NoDate,          // 序 审批人 审批意见 同意
};

struct FrameConfig {
    Kind kind = Kind::Reduction;
    QString objectName;
    QString caption;
    QSize clientTwips;
    bool titleLabel = false; // Label1(13) "减免签报列表" above the tree
    bool statusBar = false;
    bool saveDisabledByClick = true; // the node click disables 确定 as well
    ProgressLayout progress = ProgressLayout::OpinionThenDate;
    // Control names of the roles.
    QString newButton, saveButton, voidButton, submitButton, processButton, closeButton;
    QString showProgressButton, closeProgressButton, addAttachmentButton, deleteAttachmentButton;
    QString numberBox, placeholderLabel, reasonBox, drafterBox, draftDatePicker, titleStripLabel;
    QString voidMarkLabel, progressPanel, rangeLabel, customMonthLabel;
    QString pickerPanel; // "" when the picker lies elsewhere
    QString pickerEstateCaption, pickerTreeCaption;
    QString titleStripDefault; // the title strip's text before a household is chosen
};

class SignReportFrame : public QWidget {
public:
    explicit SignReportFrame(const FrameConfig &config, QWidget *parent = nullptr);
    ~SignReportFrame() override;

    // ---- Controls (named by their role; each window's header gives the
    // names of its form) --------------------------------------------------------
    QLabel *TitleLabel = nullptr;        // Label1(13), fee reduction only
    QTreeWidget *TreeView2 = nullptr;    // the drafter's state tree
    QFrame *Frame5 = nullptr;            // the list range
    QComboBox *Combo4 = nullptr;         // list range
    QLineEdit *Text14 = nullptr;         // custom month
    QLabel *RangeLabel = nullptr;        // 列表范围
    QLabel *CustomMonthLabel = nullptr;  // 自定义年月
    QPushButton *Command13 = nullptr;    // 刷新
    QFrame *Frame2 = nullptr;            // the entry area
    QFrame *Picture1 = nullptr;          // title strip
    QLabel *TitleStrip = nullptr;        // the household title in the strip
    QLineEdit *NumberBox = nullptr;
    QLabel *Placeholder = nullptr;       // "<保存时自动获取>"
    QPlainTextEdit *ReasonBox = nullptr; // 事由
    QLineEdit *DrafterBox = nullptr;     // 拟稿人
    QDateTimeEdit *DraftDate = nullptr;  // 拟稿日期
    VoidMark *VoidMarkLabel = nullptr;
    QListWidget *ListView1 = nullptr;    // attachments
    QPushButton *AddAttachment = nullptr;
    QPushButton *DeleteAttachment = nullptr;
    QPushButton *ShowProgress = nullptr; // 查看审批情况
    QPushButton *NewButton = nullptr;    // 新签报
    QPushButton *SaveButton = nullptr;   // 确定
    QPushButton *VoidButton = nullptr;   // 作废
    QPushButton *SubmitButton = nullptr; // 提交发送
    QPushButton *ProcessButton = nullptr;// 数据处理
    QPushButton *CloseButton = nullptr;  // 关闭
    QFrame *PickerPanel = nullptr;       // Picture2 (fee reduction, name change)
    QComboBox *Combo1 = nullptr;         // estates
    QTreeWidget *TreeView1 = nullptr;    // households
    QFrame *ProgressPanel = nullptr;     // approval progress
    platform::FlexGrid *MSFlexGrid2 = nullptr;
    QPushButton *CloseProgress = nullptr;// 关闭窗口
    QStatusBar *StatusBar1 = nullptr;

    // ---- Procedures ------------------------------------------------------------
    // Rebuilds the drafter's state tree.
    void 签报列表();
    // Shows report `key` (state letter + ID) and sets the buttons by its state.
    void 显示签报单(const QString &key);
    // The node click of the state tree (also run for a report's new node after
    // submission).
    void TreeView2_NodeClick(QTreeWidgetItem *node);
    // The tree node of a key; nullptr when none.
    QTreeWidgetItem *node(const QString &key) const;
    // The month pair the list range gives on `today` (the server's present
    // date, as the action has read it); nullopt (after a message) for an
    // invalid custom month.
    std::optional<MonthPair> listRange(const QDate &today);

    // Button actions, also called by tests.
    void newReport();        // 新签报
    void submit();           // 提交发送
    void voidReport();       // 作废
    void showProgress();     // 查看审批情况
    void addAttachment();    // 添加附件
    void deleteAttachment(); // 删除附件
    void openAttachment();   // double-click on the attachment list
    void refresh();          // 刷新

    // The attachment items the list shows, and its stored mark ("BC").
    const QList<AttachmentItem> &attachments() const { return m_attachments; }
    QString storedMark() const { return m_storedMark; }

    const FrameConfig &config() const { return m_cfg; }

protected:
    // Loads the window (called by the window's constructor after the frame
    // and the kind's fields are built): the kind's own choices
    // (`kindLookups`, when given) with the frame's lists, all or none.
    void finishLoading(const std::function<void()> &kindLookups = {});
    QWidget *entryBody() const { return m_body; }
    void showEvent(QShowEvent *e) override;

    // The entry-area reset: the frame's fields, then the kind's; the dates
    // become the server's present date (`today`, when the action has already
    // read it).
    void resetEntry();
    void resetEntry(const QDate &today);
    virtual void resetKindFields(const QDate &today) { Q_UNUSED(today); }
    // The kind's details of a shown report; false when they are missing (the
    // state buttons are then disabled).
    virtual bool showKindDetails(const HeaderRecord &header) { return true; }
    // Called by 新签报 after the frame's steps.
    virtual void newKindReport() {}
    // Called each time the window's sub-window becomes active.
    virtual void activated() {}
    // A household node of the picker was clicked.
    virtual void householdClicked(QTreeWidgetItem *node) {}
    // The household tree has been filled for the estate in Combo1.
    virtual void pickerFilled() {}
    // The picker key of the kind's households.
    virtual PickerKey pickerKey() const { return PickerKey::Household; }
    // A report the window shows: its ID and number.
    qint64 shownId() const;
    QString shownNumber() const { return NumberBox->text(); }
    // The estate code for a save: the chosen estate, else the shown report's.
    QString estateCode() const;

    // After a first or re-save: number, attachments, node and buttons.
    void saved(qint64 id, const QString &number, const QString &title, bool firstSave,
               const QList<AttachmentItem> &attachments);
    // Moves the selected report node to group `groupKey` with letter `letter`;
    // returns the new node (not selected when `select` is false).
    QTreeWidgetItem *moveNode(QTreeWidgetItem *from, const QString &groupKey, QChar letter, bool select);
    void setStateButtons(bool submit, bool voidOn, bool save, bool process);
    void showError(const QString &message, const QString &title = QString(), int icon = 0);
    // Fills the household tree for the estate in Combo1.
    void fillPicker(bool reset);
    // The rooms of the ticked household nodes keyed by room ("S <S_ID>").
    QSet<qint64> checkedPickerRooms() const;
    QString m_shownEstate;

private:
    void build();
    void buildEntryCommon();
    void buildPanels();
    void Combo4_Click();
    void fillProgress(const QList<ProgressStep> &steps);
    void fillAttachmentList();
    void hookActivation();
    void addReportNodes(QTreeWidgetItem *group, const QList<ReportNode> &nodes);

    FrameConfig m_cfg;
    QWidget *m_body = nullptr;
    NodeIndex m_nodes;
    QList<AttachmentItem> m_attachments;
    QString m_storedMark;
    QPointer<QMdiSubWindow> m_sub;
    common::ServerClock *m_clock = nullptr;
    bool m_hooked = false;
    bool m_placed = false; // placed in the main window's area once
    bool m_fillingTree = false;
};

} // namespace signreports::gui

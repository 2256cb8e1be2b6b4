// The routing, body, printing, attachment and query procedures that the
// office desk (frmXZTavrin) calls. The desk owns the window and its lists; the
// routing library owns these procedures and installs its implementation with
// SetDeskActions when its screens are registered. Until then a stand-in
// answers: every action says "该功能尚未开放", the grid fillers leave their
// grids empty and 查询撤销设置 answers false.
//
// The procedures keep no window state: each receives what it needs (the open
// document, the acting user, the grid or control to fill) and reaches back
// into the desk through DeskHost (list upkeep, refreshers, views, query).
#pragma once

#include "desk_record.h"
#include "document_query.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTreeWidget;
class QWidget;

namespace platform {
class FlexGrid;
class RichTextBox;
class WebBodyView;
} // namespace platform

namespace documents {

// The user the desk acts for.
struct DeskUser {
    QStringList posts;   // approver posts: held posts, then those delegated now ("Tavrin"); may be empty
    QString employeeNo;  // SessionEmployeeNo
    QString employeeName;
};

// The document open in the main document view (Picture1 and its tag).
struct OpenDocument {
    QString listKind;       // "通知", "公告", "审批", "传阅" or "查询"
    qint64 documentId = 0;  // XZ文件记录.UniqueID
    int index = -1;         // the record's index in the list's array
    DeskFileRecord record;  // that record (for "查询": of the query list)
    QString bodyKind;       // "HTML" or "RTF" (Label1(4).Tag)
    bool editableCopy = false; // the body came from 文件修改内容 (Label1(73).Tag "1")
    int currentStep = 0;       // 当前环节顺序
    bool auxiliaryStep = false; // 辅审环节标志
    QString flowKind;          // 流转类型 of the header (Text3(6))
    bool askLookBack = false;  // Check3 / Check4 "要求回看审阅情况" ticked
};

// The three document views of the desk.
enum class DeskView { Main, Processed, Related };

// What a view shows: its document and its controls.
struct DeskViewParts {
    qint64 documentId = 0;
    QString title;
    QString bodyKind;                       // "HTML" or "RTF"
    platform::WebBodyView *web = nullptr;   // HTML body
    platform::RichTextBox *rtf = nullptr;   // RTF body
    platform::FlexGrid *attachments = nullptr;
    platform::FlexGrid *reviewStatus = nullptr;
    platform::FlexGrid *steps = nullptr;    // main view only
};

// The list grids whose clicks the routing procedures handle.
enum class DeskGrid { SentFiles /*10*/, ReviewedFiles /*13*/, DraftFiles /*14*/, QueryFiles /*15*/, LookBackFiles /*16*/ };

// The query panel as the user set it (Picture16).
struct QueryPanelState {
    int scopeOption = 0;              // Option1 0..3; -1 when none is selected
    bool titleTicked = false;         // Check7(0), Text25(0)
    QString title;
    bool departmentTicked = false;    // Check7(1), Text25(1): "code name"
    QString department;
    bool senderTicked = false;        // Check7(2), Text25(2)
    QString sender;
    bool dateTicked = false;          // Check7(3), DTPicker1(0), (1)
    QDate from, to;
    bool kindTicked = false;          // Check7(4), Text25(3): "code name"
    QString kind;
    bool numberTicked = false;        // Check7(5), Text25(4)
    QString number;
    bool flowStateShown = false;      // Picture20 visible
    int flowState = 2;                // Option2: 0 ended, 1 in flow, 2 all
};

// An added routing step (Picture6(5)).
struct AddStepRequest {
    QString department;      // code
    QString post;            // code
    QString stepNumberText;  // Text10(0)
    bool auxiliary = false;  // 添加为辅审环节
    bool publicReview = false;
    bool unifiedReply = false;
};

// A document opened into the read-only view (Picture11) from one of the
// lists: its entry, the entry's position in its list and the kind caption.
struct ReadOnlyOpening {
    DeskFileRecord record;
    int index = -1;
    QString kindCaption; // Label1(144)
};

// The two links of the read-only view and their tags.
struct ReadOnlyLinks {
    bool withdrawShown = false; // Label2 "文件撤回"
    QString withdrawTag;        // "" (outbox) or "查询"
    bool reReviewShown = false; // Label4 "重新审阅"
    QString reReviewTag;        // source|附加顺序|UniqueID|position
};

// One planned step of a draft's path (XZ文件流转路径), in ascending 顺序.
struct DraftPathStep {
    QString 部门;
    QString 岗位;
    int 顺序 = 0;
    int 是否主送 = 0;
};

// One post named: its department, its own name, its holder and the holder's
// English name (empty text for none).
struct PostNames {
    QString department;
    QString post;
    QString holder;
    QString holderEnglish;
};

class DeskActions;

// What the desk hands to the send of a draft from its lists: the path it
// read, how it names the recipient post and how it freezes the filled body.
// An absent path is read by the send; an empty function uses the send's own
// look-up or freezing.
struct DraftSendInput {
    std::optional<QList<DraftPathStep>> path;
    bool withRecipient = true;
    std::function<PostNames(const QString &post)> nameRecipient;
    std::function<QString(const QString &filledBody)> freeze;
};

// What the routing procedures need of the desk window.
class DeskHost {
public:
    virtual ~DeskHost() = default;
    virtual QWidget *deskWidget() = 0;
    virtual DeskUser deskUser() const = 0;
    virtual QString programFolder() const = 0;   // HTMLTemplate, Temp beneath it

    // List upkeep and refreshers.
    // After a decision on `documentId`, opened from the list `listKind` at
    // `index`.
    virtual void 文件审批结束处理(const QString &listKind, int index, qint64 documentId) = 0;
    virtual void 桌面刷新() = 0;
    virtual void 发件箱刷新() = 0;
    virtual void 草稿箱刷新() = 0;
    virtual void 已审阅文件刷新() = 0;
    virtual void 回看文件刷新() = 0;
    virtual void Label1_Click(int index) = 0;

    // The lists' records (nullptr when the index is out of range).
    virtual const DeskFileRecord *listRecord(DeskGrid grid, int index) const = 0;
    virtual int listRecordIndex(DeskGrid grid, int gridRow) const = 0; // -1 when none

    // Views.
    virtual DeskViewParts viewParts(DeskView view) = 0;
    virtual void showView(DeskView view, bool show) = 0;
    virtual void 处理文件显示(qint64 documentId, const QString &bodyKind) = 0;
    virtual void 相关处理文件显示(qint64 documentId, const QString &bodyKind) = 0;
    virtual void 重新审批处理(const QString &listKind, const QString &documentId) = 0;
    virtual void setRelatedLink(DeskView view, const QString &relatedId) = 0; // "" hides it
    virtual platform::WebBodyView *printPreview() = 0;    // Picture38's browser
    virtual void showPrintPreview(bool show) = 0;

    // The query.
    virtual void 查询文件列表(QueryScope scope, const DocumentQueryCondition &condition) = 0;

    // The read-only view: opening a list entry into it (the re-review panel
    // and both links hidden, header, kind caption, related link, body,
    // attachments and review state filled, the view brought to the front),
    // and its links. The defaults serve hosts without that view.
    // One header box of a view (0 title, 1 number, 2 send date, 3 department,
    // 4 drafter, 5 urgency, 6 routing kind).
    virtual void setViewHeader(DeskView, int /*box*/, const QString &) {}
    virtual void openReadOnlyView(const ReadOnlyOpening &) {}
    virtual ReadOnlyLinks readOnlyLinks() const { return {}; }
    virtual void setReadOnlyLinks(const ReadOnlyLinks &) {}
    // The re-review opinion panel (Picture37) and its box Text7.
    virtual QPlainTextEdit *resultChangeBox() { return nullptr; }
    virtual void showResultChangePanel(bool) {}
    // The scope of the query list's rows (nullopt before the first query).
    virtual std::optional<QueryScope> queryListScope() const { return std::nullopt; }
    // Runs the desk's own double-click of a list row (the processing-view
    // opening of the query list's desk scope).
    virtual void deskDoubleClick(DeskGrid, int /*row*/, int /*col*/) {}
    // The send of a draft from the drafts list ("草稿箱") or the query list:
    // the desk reads what it hands to `actions`. True when sent. The default
    // hands nothing of its own.
    virtual bool 发送草稿(DeskActions &actions, qint64 documentId, const QString &listName, int index);
};

class DeskActions {
public:
    virtual ~DeskActions() = default;

    // Decisions on the document open in the main view. true when decided (the
    // action ran the list upkeep through the host); false leaves the view open.
    virtual bool 审批同意(DeskHost &host, const OpenDocument &doc, const QString &opinion) = 0;
    virtual bool 审批不同意(DeskHost &host, const OpenDocument &doc, const QString &opinion) = 0;
    virtual bool 审阅结束处理(DeskHost &host, const OpenDocument &doc, const QString &reply) = 0;
    // Stores the edited body (HTML of the view or RTF text) into both body columns.
    virtual void 正文修改内容保存(qint64 documentId, const QString &bodyKind, const QString &body) = 0;
    // Keeps the opinion on the user's routing row; the desk copies it into the record.
    virtual bool 保存意见(DeskHost &host, const OpenDocument &doc, const QString &opinion, const QString &heading) = 0;

    // Printing (view: 0 main, 1 processed, 4 processed with own opinions, 2 related).
    virtual void 生成审批结果页面(DeskHost &host, int view) = 0;
    virtual void 打印正文(DeskHost &host, bool mainView) = 0;
    // Command4(0) "打印" of the print panel: prints what its browser holds.
    // The default says "该功能尚未开放".
    virtual void 打印页面(DeskHost &host);

    // Routing steps of the open document.
    virtual QString 序号赋值(const QString &flowKind, platform::FlexGrid *steps) = 0;
    virtual void 添加审阅环节(DeskHost &host, const OpenDocument &doc, const AddStepRequest &step) = 0;
    virtual void 添加自定义路径(DeskHost &host, const OpenDocument &doc, qint64 pathId, const QString &fromNumberText) = 0;
    virtual void 删除审阅环节(DeskHost &host, const OpenDocument &doc, platform::FlexGrid *steps) = 0;
    virtual void 刷新自定义流转路径(QListWidget *paths, const QString &employeeNo) = 0;
    virtual void 刷新部门岗位树(QTreeWidget *tree) = 0;
    // Command2_Click: shows the picker tree above the post box (Text10 1), or
    // hides it; a post picked there fills the box's text and Tag. The
    // default does nothing.
    virtual void 显示部门岗位树(QTreeWidget *, QLineEdit *) {}

    // Settings and look-ups.
    virtual bool 查询撤销设置() = 0;
    virtual bool 查询是否已经审批(qint64 documentId) = 0;

    // Query panel.
    virtual void 加载文件类型树(QTreeWidget *tree) = 0;
    virtual void 执行文件查询(DeskHost &host, const QueryPanelState &panel) = 0;

    // Attachments, pictures, related documents.
    virtual void 保存修订附件(DeskHost &host, platform::FlexGrid *attachments) = 0;
    virtual void 打开附件(DeskHost &host, const QString &attachmentId, bool revisionCopy) = 0;
    virtual void 下载文件图片(qint64 documentId, const QString &htmlTemplateFolder) = 0;
    virtual void 相关关联文件显示(DeskHost &host, const QString &documentId) = 0;

    // Grid fillers.
    virtual void 流转环节列表(platform::FlexGrid *grid, qint64 documentId) = 0;
    virtual void 审批意见列表(platform::FlexGrid *grid, qint64 documentId, int sealStep, const DeskUser &user) = 0;
    virtual void 处理审批意见列表(platform::FlexGrid *grid, qint64 documentId, const DeskUser &user) = 0;
    virtual void 相关处理审批意见列表(platform::FlexGrid *grid, qint64 documentId, const DeskUser &user) = 0;

    // Drafting from a sent document.
    virtual void 关联起草(qint64 documentId) = 0;
    virtual void 重新拟稿(qint64 documentId) = 0;
    virtual void 转发文件(qint64 documentId) = 0;

    // The list grids' own clicks (links of the sent, reviewed, drafts, query
    // and look-back lists) and double-clicks; row and column of the grid.
    virtual void gridClick(DeskHost &host, DeskGrid grid, int row, int col) = 0;
    virtual void gridDoubleClick(DeskHost &host, DeskGrid grid, int row, int col) = 0;
    // Links of the processed-document view: 文件撤回 (Label2), 重新审阅 (Label4),
    // the result-change buttons (Label5, index 0..3).
    virtual void 文件撤回(DeskHost &host) = 0;
    virtual void 重新审阅(DeskHost &host) = 0;
    virtual void Label5_Click(DeskHost &host, int index) = 0;
    // Sends a draft with what the desk read (DeskHost::发送草稿). True when
    // sent. The default says "该功能尚未开放".
    virtual bool 发送草稿(DeskHost &host, qint64 documentId, const DraftSendInput &input);
    // Shows the result-change panel (Picture37) for the user's answered
    // routing row of the document in the read-only view. No control of the
    // desk calls it yet; the default says "该功能尚未开放".
    virtual void 修改审批结果(DeskHost &host);
};

// The stand-in: actions say "该功能尚未开放", fillers leave grids empty,
// 查询撤销设置 and 查询是否已经审批 answer false. Doubles derive from it.
class DeskActionsStandIn : public DeskActions {
public:
    bool 审批同意(DeskHost &, const OpenDocument &, const QString &) override;
    bool 审批不同意(DeskHost &, const OpenDocument &, const QString &) override;
    bool 审阅结束处理(DeskHost &, const OpenDocument &, const QString &) override;
    void 正文修改内容保存(qint64, const QString &, const QString &) override;
    bool 保存意见(DeskHost &, const OpenDocument &, const QString &, const QString &) override;
    void 生成审批结果页面(DeskHost &, int) override;
    void 打印正文(DeskHost &, bool) override;
    QString 序号赋值(const QString &, platform::FlexGrid *) override;
    void 添加审阅环节(DeskHost &, const OpenDocument &, const AddStepRequest &) override;
    void 添加自定义路径(DeskHost &, const OpenDocument &, qint64, const QString &) override;
    void 删除审阅环节(DeskHost &, const OpenDocument &, platform::FlexGrid *) override;
    void 刷新自定义流转路径(QListWidget *, const QString &) override;
    void 刷新部门岗位树(QTreeWidget *) override;
    bool 查询撤销设置() override;
    bool 查询是否已经审批(qint64) override;
    void 加载文件类型树(QTreeWidget *) override;
    void 执行文件查询(DeskHost &, const QueryPanelState &) override;
    void 保存修订附件(DeskHost &, platform::FlexGrid *) override;
    void 打开附件(DeskHost &, const QString &, bool) override;
    void 下载文件图片(qint64, const QString &) override;
    void 相关关联文件显示(DeskHost &, const QString &) override;
    void 流转环节列表(platform::FlexGrid *grid, qint64) override;
    void 审批意见列表(platform::FlexGrid *grid, qint64, int, const DeskUser &) override;
    void 处理审批意见列表(platform::FlexGrid *grid, qint64, const DeskUser &) override;
    void 相关处理审批意见列表(platform::FlexGrid *grid, qint64, const DeskUser &) override;
    void 关联起草(qint64) override;
    void 重新拟稿(qint64) override;
    void 转发文件(qint64) override;
    void gridClick(DeskHost &, DeskGrid, int, int) override;
    void gridDoubleClick(DeskHost &, DeskGrid, int, int) override;
    void 文件撤回(DeskHost &) override;
    void 重新审阅(DeskHost &) override;
    void Label5_Click(DeskHost &, int) override;
};
std::unique_ptr<DeskActions> MakeDeskActionsStandIn();

// Installs the routing library's implementation (nullptr restores the stand-in).
void SetDeskActions(std::unique_ptr<DeskActions> actions);
DeskActions &deskActions();

} // namespace documents

// The office desk frmXZTavrin: the window in which a user works with official
// documents. A thin window over the desk's modules (desk_lists, desk_pages,
// desk_order, desk_opening, desk_files): fifteen content panels stacked in one
// rectangle (show = visible and raised; hiding uncovers what stood behind),
// the desk summary with its counters, the list grids and their pagers, the
// three document views, the query panel, the range and font panels. The
// routing procedures are reached through documents::deskActions().
//
// The procedures keep their names as plain member functions (no Q_OBJECT:
// moc cannot read them); the window is the DeskHost of the routing actions.
#pragma once

#include "desk_files.h"
#include "desk_label.h"
#include "desk_lists.h"
#include "desk_pages.h"
#include "common/serverclock.h"
#include "documents/core/desk_actions.h"

#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>

class QCheckBox;
class QDateEdit;
class QFrame;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace platform {
class FlexGrid;
class RichTextBox;
class WebBodyView;
} // namespace platform

namespace documents::desk {

inline const QString DeskScreen = QStringLiteral("frmXZTavrin");

struct UrgencyLevel {
    QString 紧急程度;
    float 时限 = 0;
};

class frmXZTavrin : public QWidget, public DeskHost {
public:
    explicit frmXZTavrin(QWidget *parent = nullptr);
    ~frmXZTavrin() override;

    // ---- Start-up ----------------------------------------------------------
    void Form_Load();
    void Form_Activate();
    void 初始化();
    QString 日期显示();
    void 读取紧急程度();
    void Check10_Click();
    void Timer1_Timer();

    // ---- Lists -------------------------------------------------------------
    void 桌面刷新() override;
    void 通知刷新();
    void 公告刷新();
    void 文件审批结束处理(const QString &listKind, int index, qint64 documentId) override;
    void 发件箱刷新() override;
    void 已审阅文件刷新() override;
    // The reviewed list after a decision on `documentId`: that document's
    // rows read anew and put in their places, or the list read whole when
    // it was read otherwise (another order, range, day or posts).
    void 已审阅文件更新(qint64 documentId);
    void 回看文件刷新() override;
    void 草稿箱刷新() override;
    void 读取时间范围();
    void 保存时间范围();
    // The page fillers (one for every list) and the pager.
    void fillPage(DeskList list, int page);
    // Each list's page filler under its own name (desk_window_named.cpp);
    // showListPage goes through them.
    void 通知列表(int page);
    void 公告列表(int page);
    void 审批列表(int page);
    void 传阅列表(int page);
    void 审批完成文件列表(int page);
    void 审批中文件列表(int page);
    void 已发文件列表(int page);
    void 已审阅文件列表(int page);
    void 草稿箱列表(int page);
    void 回看文件列表(int page);
    void showListPage(DeskList list, int page);
    void Image2_Click(int index);
    // Header sort: a click on the list's sort picture.
    void sortPictureClick(DeskList list);

    // ---- Dispatcher ----------------------------------------------------------
    void Label1_Click(int index) override;
    DeskLabel *label(int index) const { return m_labels.value(index); }
    // The mouse moved on over a container of link labels: the label last
    // hovered gets its resting text colour and HoverLabelIndex is emptied.
    void hoverReset();
    // The containers whose mouse moves reset the hover (the bars, the range
    // panel, the views' content panels, their sub-panels, the step-kind
    // chooser).
    QList<QWidget *> hoverContainers() const { return m_hoverContainers; }

    // ---- Grid clicks -------------------------------------------------------
    void gridClick(DeskList list, int row, int col);
    void gridDoubleClick(DeskList list, int row, int col);

    // ---- Views ---------------------------------------------------------------
    void 文件显示(qint64 id, int editAllowed, const QString &bodyKind, int sealStep, int auxOrder,
                  const QString &listKind, int mainRecipient);
    void 处理文件显示(qint64 documentId, const QString &bodyKind) override;
    void 相关处理文件显示(qint64 documentId, const QString &bodyKind) override;
    void 附件区处理(bool show);
    void 生成修订附件(int gridRow);
    void MSFlexGrid7_Click(int row, int col);
    void attachmentGridClick(DeskView view, int row, int col); // MSFlexGrid11 / 17

    // ---- Query ---------------------------------------------------------------
    void Option1_Click(int index);
    void 查询列表(int page);
    void 查询文件列表(QueryScope scope, const DocumentQueryCondition &condition) override;
    // The picker of the criteria: kind (Command1), department (Command39),
    // take the pick (Command42), close (Command43).
    void Command1_Click();
    void Command39_Click();
    void Command42_Click();
    void Command43_Click();
    QWidget *picture17() const { return m_picture17; }
    QTreeWidget *treeView1() const { return m_treeView1; }
    QTreeWidget *treeView3() const { return m_treeView3; }
    QPushButton *command39() const { return m_command39; }
    QString pickerMode() const; // the tag of Label1(110): "W" kind, "B" department

    // ---- Event handlers under their names (desk_window_named.cpp) -------------
    // The list grids: cell click and double-click.
    void MSFlexGrid3_Click(int row, int col);
    void MSFlexGrid3_DblClick(int row, int col);
    void MSFlexGrid4_Click(int row, int col);
    void MSFlexGrid4_DblClick(int row, int col);
    void MSFlexGrid5_Click(int row, int col);
    void MSFlexGrid5_DblClick(int row, int col);
    void MSFlexGrid6_Click(int row, int col);
    void MSFlexGrid6_DblClick(int row, int col);
    void MSFlexGrid8_Click(int row, int col);
    void MSFlexGrid8_DblClick(int row, int col);
    void MSFlexGrid9_Click(int row, int col);
    void MSFlexGrid9_DblClick(int row, int col);
    void MSFlexGrid10_Click(int row, int col);
    void MSFlexGrid10_DblClick(int row, int col);
    void MSFlexGrid13_Click(int row, int col);
    void MSFlexGrid13_DblClick(int row, int col);
    void MSFlexGrid14_Click(int row, int col);
    void MSFlexGrid14_DblClick(int row, int col);
    void MSFlexGrid15_Click(int row, int col);
    void MSFlexGrid15_DblClick(int row, int col);
    // The processing view's review-status grid and the box Text6 that shows
    // a whole opinion over its cell: a click hides the box, a double-click on
    // an opinion cell shows it there, a scroll empties it.
    void MSFlexGrid2_Click();
    void MSFlexGrid2_DblClick();
    void MSFlexGrid2_Scroll();
    QPlainTextEdit *text6() const { return m_text6; }
    void MSFlexGrid16_Click(int row, int col);
    void MSFlexGrid16_DblClick(int row, int col);
    // The attachment grids of the processed (11) and related (17) views: a
    // double-click opens the row's attachment, a click on 浏览 does the same.
    void MSFlexGrid11_Click(int row, int col);
    void MSFlexGrid11_DblClick(int row, int col);
    void MSFlexGrid17_Click(int row, int col);
    void MSFlexGrid17_DblClick(int row, int col);
    // The sort pictures of the circulation, approval, announcement, notice,
    // finished, in-flow, all-sent, look-back and reviewed lists.
    void Picture28_Click();
    void Picture29_Click();
    void Picture30_Click();
    void Picture31_Click();
    void Picture32_Click();
    void Picture33_Click();
    void Picture34_Click();
    void Picture35_Click();
    void Picture36_Click();
    // The link labels' press border and hover.
    void Label1_MouseDown(int Index);
    void Label1_MouseUp(int Index);
    void Label1_MouseMove(int Index);
    // 文件撤回 and 重新审阅 of the processed view.
    void Label2_Click();
    void Label2_MouseDown();
    void Label2_MouseUp();
    void Label4_Click();
    // The pager images show the hand cursor.
    void Image2_MouseMove(int Index);
    // The day-count box takes digits and Backspace; any other key becomes 0.
    static void Text4_KeyPress(int &KeyAscii);
    // The window itself loses the input focus: the automatic refresh stops,
    // the check box keeps its tick.
    void Form_LostFocus();
    // Closing: the timer stops and the working folders are emptied.
    void Form_Unload();
    // The layout: the bars (window layout), each list panel, the views and
    // the print preview.
    void Picture8_Resize(int Index);
    void Picture9_Resize();
    void Picture10_Resize();
    void Picture18_Resize();
    void Picture19_Resize();
    void Picture3_Resize();
    void Picture4_Resize();
    void Picture5_Resize();
    void Picture13_Resize();
    void Picture14_Resize();
    void Picture15_Resize();
    void Picture21_Resize();
    void Picture1_Resize();
    void Picture25_Resize();
    void Picture11_Resize();
    void Picture38_Resize();
    // A mouse move over a container of link labels ends the hover.
    void Picture2_MouseMove();
    void Picture6_MouseMove(int Index);
    void Picture8_MouseMove(int Index);
    void Picture12_MouseMove();
    void Picture22_MouseMove();
    void Picture24_MouseMove();
    void Picture26_MouseMove();

    // ---- Sending a draft from the drafts or query list --------------------------
    // Reads the path (获取草稿文件路径; none: its message, nothing sent) and
    // hands it, the recipient's naming (获取名称) and the freezing of the body
    // (发送网页内容) to the routing send. True when sent.
    bool 发送草稿(DeskActions &actions, qint64 documentId, const QString &listName, int index) override;
    bool 发送草稿(const QString &documentId, const QString &listName, int index);
    // Fills DraftPath with the draft's planned steps in ascending 顺序; false
    // (after the message) when the draft has none, DraftPath then as it was.
    bool 获取草稿文件路径(const QString &documentId);
    // Names one post; a post that is not found leaves the four outputs as they were.
    void 获取名称(QString &department, QString &post, QString &holder, QString &holderEnglish, const QString &postCode);
    // The HTML of the main view's browser.
    QString 获取网页内容();
    // Freezes the live form fields of an HTML body (written back and returned);
    // each field is read by the three procedures below.
    QString 发送网页内容(QString &html);
    void 获取input信息(const QString &tag);   // sets FieldStyle, FieldValue
    void 获取TEXTAREA(QString &fragment);     // sets FieldStyle, FieldLines; the fragment becomes the area's text
    void 获取SELECT(QString &fragment);       // the list's markup becomes its frozen span
    QList<DraftPathStep> DraftPath;
    QString FieldStyle;
    QString FieldValue;
    QStringList FieldLines;

    // ---- Font ------------------------------------------------------------------
    void 读取字体设置();
    void 字体设置();
    void Command35_Click();
    void Command36_Click();
    void Command37_Click();

    // ---- DeskHost --------------------------------------------------------------
    QWidget *deskWidget() override { return this; }
    DeskUser deskUser() const override;
    QString programFolder() const override { return m_programFolder; }
    const DeskFileRecord *listRecord(DeskGrid grid, int index) const override;
    int listRecordIndex(DeskGrid grid, int gridRow) const override;
    DeskViewParts viewParts(DeskView view) override;
    void showView(DeskView view, bool show) override;
    void 重新审批处理(const QString &listKind, const QString &documentId) override;
    void setRelatedLink(DeskView view, const QString &relatedId) override;
    platform::WebBodyView *printPreview() override;
    void showPrintPreview(bool show) override;
    void setViewHeader(DeskView view, int box, const QString &text) override;
    void openReadOnlyView(const ReadOnlyOpening &o) override;
    ReadOnlyLinks readOnlyLinks() const override;
    void setReadOnlyLinks(const ReadOnlyLinks &links) override;
    QPlainTextEdit *resultChangeBox() override { return m_text7; }
    void showResultChangePanel(bool show) override;
    std::optional<QueryScope> queryListScope() const override { return queryScopeFromWord(m_queryScopeTag); }
    void deskDoubleClick(DeskGrid grid, int row, int col) override { gridDoubleClick(listOfGrid(grid), row, col); }

    // ---- State read by tests and the routing procedures --------------------
    QStringList approverPosts() const { return m_posts; }
    QString approverPostList() const { return PostListText(m_posts); }
    bool DeskActivated = false;
    bool WithdrawalAllowed = false;
    QString SortOrderClause;
    int HoverLabelIndex = -1;
    QList<UrgencyLevel> UrgencyLevels;
    OpenDocument openDocument() const { return m_open; }
    QString picture1Tag() const;
    QString picture11Tag() const { return m_picture11Tag; }
    const DeskFileList &records(DeskList list) const { return m_lists[int(list)]; }
    const PagerState &pager(DeskList list) const { return m_pagers[int(list)]; }
    platform::FlexGrid *grid(DeskList list) const { return m_grids[int(list)]; }
    // The rows of 345 twips that fit in the grid, header included.
    int gridTag(DeskList list) const;
    QFrame *frame(DeskList list) const { return m_frames[int(list)]; }
    QWidget *listPanel(DeskList list) const { return m_listPanels[int(list)]; }
    QLabel *pageLabel(DeskList list) const { return m_pageLabels[int(list)]; }
    DeskImage *sortPicture(DeskList list) const { return m_sortPictures[int(list)]; }
    QWidget *frontPanel() const;
    // The content panels' shared rectangle in the window.
    QRect contentRect() const;
    QWidget *panel(const QString &name) const { return m_panels.value(name); }
    QLabel *label6() const { return m_label6; }
    int unreadFinished() const { return m_unreadFinished; }
    QTimer *timer() const { return m_timer; }
    QCheckBox *check10() const { return m_check10; }
    QPlainTextEdit *text1() const { return m_text1; }
    QPlainTextEdit *text9() const { return m_text9; }
    QLineEdit *header(DeskView view, int i) const;
    QCheckBox *check(const QString &name) const { return m_checks.value(name); }
    QRadioButton *option1(int i) const { return m_option1[i]; }
    QRadioButton *option3(int i) const { return m_option3[i]; }
    QLineEdit *text4() const { return m_text4; }
    QLineEdit *text25(int i) const { return m_text25[i]; }
    QCheckBox *check7(int i) const { return m_check7[i]; }
    QLineEdit *text24() const { return m_text24; }
    QLineEdit *text16() const { return m_text16; }
    QLabel *label3(int i) const { return m_label3[i]; }
    QString label3Tag(int i) const { return m_label3Tags[i]; }
    platform::RichTextBox *rtfBox(DeskView view) const;
    platform::WebBodyView *webView(DeskView view, bool create = false);
    platform::FlexGrid *attachmentGrid(DeskView view) const;
    QString queryScopeTag() const { return m_queryScopeTag; }
    bool revisionPending() const;

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void buildToolbar();
    void buildSummary();
    void buildListPanel(DeskList list, const QString &name, const QString &title);
    void buildMainView();
    void buildProcessedView();
    void buildRelatedView();
    void buildQueryPanel();
    void buildRangePanel();
    void buildFontPanel();
    void buildPrintPreview();
    DeskLabel *makeLabel(int index, const QString &text, QWidget *parent, bool link = false);
    void layoutContent();
    // Runs the named resize handler of a content panel.
    void panelResize(QWidget *panel);
    // Runs the named mouse-move handler of a container of link labels.
    void containerMouseMove(QWidget *container);
    void attachmentGridDoubleClick(DeskView view, int row);
    void showPanel(QWidget *w);
    void hidePanel(QWidget *w);
    void navigate(int summaryIndex);
    // Applies a freshly loaded list: array, counter, pager, first page.
    void applyList(DeskList list, DeskFileList rows, bool keepPage = false);
    void setCounter(DeskList list, int n);
    int pageSizeOf(DeskList list) const;
    void layoutListPanel(DeskList list);
    // A list's column widths for its grid's width and the texts it shows.
    void fitListColumns(DeskList list);
    void layoutView(QWidget *view);
    void layoutPrintPreview();
    // Runs a user action: an error shows "错误号/错误描述" once.
    bool guarded(const std::function<void()> &fn, bool silent = false);
    void openFromDesk(DeskList list, int row);
    void openFromOutbox(DeskList list, int row);
    void openFromQuery(int row);
    bool documentExists(qint64 id);
    bool askStoreRevisions();
    QString bodyFromMainView();
    void bodySaveCheck();
    void showBody(DeskView view, qint64 id, const QString &bodyKind, const QString &html, const QString &rtf,
                  bool editable);
    void fillAttachments(DeskView view, qint64 id);
    void showReviewStatus();
    void fitBody();
    QueryPanelState queryPanelState() const;
    void setQueryLayout(QueryScope scope);
    DeskList listOfGrid(DeskGrid g) const;
    db::Db database() const;

    QString m_programFolder;
    QStringList m_posts;
    std::array<DeskFileList, kDeskListCount> m_lists;
    // What the reviewed list was last read whole with.
    struct ReviewedRead {
        bool ownOrder = false; // no order of the user's
        std::optional<int> days;
        QDate today;
        QStringList posts;
    };
    std::optional<ReviewedRead> m_reviewedRead;
    std::optional<int> reviewedDays() const;
    std::array<PagerState, kDeskListCount> m_pagers;
    std::array<platform::FlexGrid *, kDeskListCount> m_grids{};
    std::array<QWidget *, kDeskListCount> m_listPanels{};
    std::array<QWidget *, kDeskListCount> m_listHeads{};
    std::array<QFrame *, kDeskListCount> m_frames{};
    std::array<QLabel *, kDeskListCount> m_pageLabels{};
    std::array<DeskImage *, kDeskListCount> m_sortPictures{};
    std::array<bool, kDeskListCount> m_sortAscending{};
    std::array<bool, kDeskListCount> m_sortClicked{};
    QMap<int, DeskLabel *> m_labels;
    QList<QWidget *> m_hoverContainers;
    QMap<QString, QWidget *> m_panels;
    QMap<QString, QCheckBox *> m_checks;
    QList<QWidget *> m_contentPanels;
    QWidget *m_content = nullptr;
    QWidget *m_summary = nullptr;
    QWidget *m_toolbar = nullptr;
    QWidget *m_statusBar = nullptr;
    QList<QLabel *> m_statusPanels;
    common::ServerClock *m_clock = nullptr;
    DeskImage *m_marker = nullptr;
    QMap<int, QLabel *> m_summaryImages;
    QLabel *m_label6 = nullptr;
    int m_unreadFinished = 0;
    QTimer *m_timer = nullptr;
    QCheckBox *m_check10 = nullptr;
    // Views.
    OpenDocument m_open;
    QString m_picture11Tag;
    QString m_currentBodyKind;
    std::array<std::array<QLineEdit *, 7>, 3> m_headers{};
    std::array<platform::RichTextBox *, 3> m_rtf{};
    std::array<platform::WebBodyView *, 3> m_web{};
    std::array<QWidget *, 3> m_bodyPanels{};
    std::array<platform::FlexGrid *, 3> m_attachments{};
    std::array<platform::FlexGrid *, 3> m_reviewGrids{};
    platform::FlexGrid *m_steps = nullptr;
    QPlainTextEdit *m_text1 = nullptr;
    QPlainTextEdit *m_text9 = nullptr;
    QPlainTextEdit *m_text7 = nullptr;
    QPlainTextEdit *m_text6 = nullptr;
    QLineEdit *m_text10[4] = {};
    QTreeWidget *m_treeView2 = nullptr;
    QListWidget *m_list1 = nullptr;
    QWidget *m_label2 = nullptr;
    QWidget *m_label4 = nullptr;
    // Query panel.
    QRadioButton *m_option1[4] = {};
    QRadioButton *m_option2[3] = {};
    QCheckBox *m_check7[6] = {};
    QLineEdit *m_text25[5] = {};
    QDateEdit *m_dtPicker[2] = {};
    QTreeWidget *m_treeView1 = nullptr;
    QTreeWidget *m_treeView3 = nullptr;
    QWidget *m_picture17 = nullptr;
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command39 = nullptr;
    QueryScope m_queryLayout = QueryScope::Desk;
    QString m_queryScopeTag;
    // Range panel.
    QRadioButton *m_option3[2] = {};
    QLineEdit *m_text4 = nullptr;
    QCheckBox *m_check11 = nullptr;
    // Font panel.
    QLineEdit *m_text24 = nullptr;
    QLineEdit *m_text16 = nullptr;
    QLabel *m_label3[4] = {};
    QString m_label3Tags[2];
    // Print preview.
    platform::WebBodyView *m_preview = nullptr;
};

} // namespace documents::desk

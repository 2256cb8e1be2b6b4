// The drafting window frmXZ文件草稿箱New: a new document or a stored one in
// one of four modes (草稿, 关联起草, 重新拟稿, 转发文件) is given a kind,
// header, body, attachments and routing path, saved under an automatic
// number and sent onto its path.
//
// The window is a thin shell over the drafting modules (documents/drafting):
// kinds and templates, numbering and saving, sending, attachments, opening
// and restoration live there; the window moves texts between its controls
// and those modules and shows what they answer. Controls keep the names of
// the form's design (Text2(0) is Text2[0]).
#pragma once

#include "documents/drafting/drafting_body.h"
#include "documents/drafting/drafting_kinds.h"
#include "documents/drafting/drafting_save.h"
#include "documents/drafting/drafting_send.h"
#include "documents/drafting/drafting_types.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QCalendarWidget;
class QPrinter;
class QVBoxLayout;
class QScrollBar;

namespace documents::paths::gui {
class FormatBar;
class PathEditor;
}
namespace platform {
class FlexGrid;
class RichTextBox;
class WebBodyView;
}

namespace documents::drafting::gui {

inline const QString DraftingWindowScreen = QStringLiteral("frmXZ文件草稿箱New");

// A link-like label (tag "1"): red under the mouse with the hand cursor.
class DraftLink : public QLabel {
public:
    DraftLink(const QString &text, QWidget *parent, std::function<void()> onClick);
    std::function<void()> onClick;
protected:
    void mousePressEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
};

// A save or send stopped because the HTML body's page could not be read (not
// loaded, or its script gave no answer): nothing of it is written, and the
// stored body stays as it was.
class BodyNotReadError : public SaveError {
public:
    BodyNotReadError();
};
// Its message for the command the user gave ("保存" or "发送").
QString BodyNotReadText(const QString &verb);

// The longest the window waits for the HTML body's page, under the
// hourglass: for its load when it is shown or its body is asked for, and for
// its answer when its body is read. A page that is not there by then is
// said to be so in words.
constexpr int kBodyPageWaitMs = 5000;
// A wait for the page that lasts this long is said in words over the page.
constexpr int kPageWaitWordsAfterMs = 500;
// The words over the body while the window waits for its page to load or
// to give its body, and when the page is not there (it did not load within
// the wait or failed, or the web engine cannot be used on this workstation).
QString BodyPageLoadingText();
QString BodyPageReadingText();
QString BodyPageNotShownText(bool engine);

// The body panels' least height (pixels): at the main window's first size the
// editor shows with room to write, and the column beside the kinds scrolls.
constexpr int kBodyMinimumHeight = 360;

class frmXZ文件草稿箱New : public QWidget {
public:
    explicit frmXZ文件草稿箱New(QWidget *parent = nullptr);
    ~frmXZ文件草稿箱New() override;

    // ---- Controls ---------------------------------------------------------
    QMap<int, QLabel *> Label1;            // 1 title line, 39 chosen kind
    std::array<DraftLink *, 5> Label4{};   // 新草稿, 保存草稿, 发送, 打印, 退出
    std::array<QLabel *, 4> Label13{};     // kind code, number; 2, 3 captions of the web toolbar
    QLabel *Label24 = nullptr;             // body format; its tag: "HTML", "RTF" or ""
    QMap<int, QLabel *> Label2;            // 12 "附件", 13 count
    DraftLink *addAttachments = nullptr;   // Label2(7) "+  添加附件"
    DraftLink *deleteAllAttachments = nullptr; // Label2(15) "× 删除全部附件"
    QTreeWidget *TreeView2 = nullptr;      // kinds
    QTreeWidget *TreeView3 = nullptr;      // seals
    std::array<QLineEdit *, 7> Text2{};    // title, drafter, date, dept, post, due, urgency
    std::array<QLineEdit *, 6> Text1{};    // 3 addressee dept, 4 post (tag code), 5 person (tag English)
    QLineEdit *Text11 = nullptr;           // seal name
    QComboBox *Combo1 = nullptr;           // urgency levels
    QComboBox *Combo2 = nullptr;           // posts of the department
    QComboBox *Combo3 = nullptr;           // departments of the user
    QComboBox *Combo4 = nullptr;           // named rows of an HTML body
    QPushButton *Command2 = nullptr;       // 插入一行
    QCheckBox *Check5 = nullptr;           // 审批文件
    QCheckBox *Check8 = nullptr;           // 允许审批（回复）人修改正文
    std::array<QRadioButton *, 2> Option3{}; // 逐级流转, 平行流转
    std::array<QCheckBox *, 5> Check3{};   // B I U 上标 下标
    QLabel *lockedPathLabel = nullptr;     // "（流转路径不能修改）"
    platform::FlexGrid *MSFlexGrid1 = nullptr; // attachments
    platform::FlexGrid *MSFlexGrid2 = nullptr; // planned path
    QFrame *Picture6 = nullptr;            // RTF body panel
    QFrame *Picture9 = nullptr;            // HTML body panel
    QFrame *Picture1 = nullptr;            // seal panel
    platform::RichTextBox *Text3 = nullptr;
    platform::WebBodyView *WebBrowser1 = nullptr; // made when an HTML body is first shown
    QLabel *pageNote = nullptr;            // words over the HTML body while its page is not there
    QScrollBar *HScroll2 = nullptr;
    QCalendarWidget *MonthView1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusText = nullptr;          // the user's name, department and post
    documents::paths::gui::PathEditor *pathEditor = nullptr; // the path panels over MSFlexGrid2

    // Formatting bar of the rich-text body (its colour, palette, font boxes
    // and alignment are the shared bar's), the font dialog and paragraph
    // panel, the page-width options of both bodies
    // (drafting_window_format.cpp).
    documents::paths::gui::FormatBar *formatBar = nullptr;
    QLineEdit *Text8 = nullptr;            // font name (the bar's)
    QLineEdit *Text9 = nullptr;            // font size (the bar's)
    QLabel *Label20 = nullptr;             // text colour (the bar's)
    QFrame *Picture5 = nullptr;            // palette (the bar's)
    std::array<QRadioButton *, 3> Option1{}; // alignment (the bar's)
    QPushButton *Command9 = nullptr;       // font dialog
    QPushButton *Command13 = nullptr;      // 格式调整
    QFrame *Picture7 = nullptr;            // paragraph panel
    std::array<QRadioButton *, 3> Option2{}; // 不控制, A4纵向, A4横向
    std::array<QLineEdit *, 2> Text10{};   // left and right margin, "n字符"
    std::array<QPushButton *, 2> Command11{}; // left margin: 0 more, 1 less
    std::array<QPushButton *, 2> Command12{}; // right margin: 0 more, 1 less
    QCheckBox *Check4 = nullptr;           // 首行缩进（2字符）
    QPushButton *Command14 = nullptr;      // 确定
    QPushButton *Command15 = nullptr;      // 取消
    QScrollBar *HScroll1 = nullptr;        // landscape rich-text page
    QWidget *Picture20 = nullptr;          // web body's right-hand toolbar
    std::array<QRadioButton *, 2> Option4{}; // 0 A4纵向, 1 A4横向
    QWidget *rtfPageArea = nullptr;        // holds Text3 and HScroll1
    QWidget *webPageArea = nullptr;        // holds WebBrowser1 and HScroll2
    QString RtfHtml;                       // the last 转换

    // ---- Window state -------------------------------------------------------
    QString Tag;                           // "mode|id"; empty for a new draft
    qint64 currentDocumentId = 0;          // Picture10's tag
    QString numberTag;                     // Label13(1)'s tag: 编号 once numbered
    QString bodyFormat;                    // Label24's tag
    qint64 bodyPictureSource = 0;          // WebBrowser1's tag
    bool 关联起草标志 = false;
    qint64 关联起草文件ID = 0;
    QList<PathStep> 流转路径环节;
    bool 已设流转路径标志 = false;
    int 审批文件标志 = 0;
    bool pathEditable = true;
    QString 拟稿人英文名;
    QList<QString> 部门简称列表;
    QList<AttachmentRow> attachments;      // MSFlexGrid1's rows
    QList<NamedRow> 可插入行;
    bool busy() const { return m_busy; }

    // ---- Procedures -----------------------------------------------------------
    void 加载文件类型树();
    void 选择文件类型(QTreeWidgetItem *node); // TreeView2 node click
    const KindSettings *selectedKind() const; // nullptr for a type node or none
    void 加载默认流转路径();
    void 刷新Grid2();
    void 加载附件模板();
    void 文件附件列表(qint64 documentId, bool listOnly);
    void 批添加附件();
    void 删除附件(int row);
    void 删除全部附件();
    void attachmentClick(int row, int col);
    void 获取收件岗位(const QString &postCode);
    void 部门选择(int index);               // Combo3 click
    void 岗位选择(int index);               // Combo2 click
    // Shows the department and post a reopened draft was saved under; one
    // its drafter no longer holds is shown as stored (an added, marked
    // entry) and saved so.
    void showDraftPlace(const QString &dept, const QString &post);
    void 新建草稿();
    bool 保存草稿();                        // true when the draft was written
    bool 发送文件();                        // true when sent (the window then closes)
    void 打印正文();
    // Opens the hand-over: mode word, document id, title line.
    void openHandOver(const QString &mode, qint64 id, const QString &titleLine);
    void 关联文件内容显示();
    // The number label: "文号：保存时自动获得" or "文号：" + 编号.
    QString numberCaption() const { return Label13[1]->text(); }
    // The input of a save or send as the controls hold it.
    DraftInput draftInput();
    // Shows an RTF or HTML body; `stored` when the RTF is a record's
    // 文件内容, which a save then writes back as read while the user leaves
    // the body alone.
    void showRtfBody(const QString &rtf, const QString &caption, bool stored = false);
    void showHtmlBody(const QString &fileName, const QString &html);
    void 插入行列表();
    void insertNamedRow();
    QString HtmlFolder() const;

    // Public procedures the opening, start-up, attachments and send go
    // through (drafting_window_named.cpp).
    void 获取流转路径(const QString &documentId); // the stored path of a draft
    void 下载模板图片(qint64 templateId);        // pictures of an HTML template
    void 读取紧急程度设置();                     // fills Combo1
    QString 获取英文名(const QString &jobNo);
    // The body with the values a send filled in turned back into their
    // placeholders (re-drafting); dates as shown, NGBM is not used.
    QString 恢复初始状态(const QString &text, const QString &BT, const QString &NGRQ, const QString &FSRQ,
                     const QString &NGBM, const QString &NGGW, const QString &DQRQ, const QString &JJCD,
                     const QString &SJGW, const QString &id);
    void SearchTempDirectory();                  // the draft work folder exists
    // Writes a stored attachment (or, fromTemplate, an attachment template)
    // to path; false when it holds no file.
    bool 下载附件(const QString &id, const QString &path, bool fromTemplate);
    // The replace dialog: the chosen path, or `current` when none is chosen.
    QString 更新附件(const QString &current);
    void 添加单个附件();                         // one file through the open dialog
    // The HTML body as the page holds it, with the number filled in; throws
    // BodyNotReadError when the page could not be read.
    QString 获取网页内容(const QString &number);
    // The send's body: the placeholders filled from the header and the
    // recipient fields, then every form field but check boxes frozen.
    void 发送文件内容处理(documents::drafting::SendInput &send);
    bool 获取发送网页内容(QString &body);
    QString 发送网页内容(QString &body);
    void 获取input信息(const QString &tag);      // sets 控件样式, 控件值
    void 获取TEXTAREA(QString &fragment);        // sets 控件样式, 文本区各行
    void 获取SELECT(QString &fragment);
    QString 控件样式;
    QString 控件值;
    QStringList 文本区各行;

    // Formatting (drafting_window_format.cpp).
    void 格式调整();                        // opens the paragraph panel
    void 段落确定();                        // applies it
    void 段落取消();
    void 调整边距(int box, int index);      // box 0 left, 1 right; index 0 more
    void 字体设置();                        // the font dialog
    void 正文布局();                        // rich-text page width
    void 网页布局(bool pageWidthClicked);  // web page width
    void HScroll2_Change();                // the page's left edge follows the scroll bar
    QString 转换();                         // the RTF body as HTML
    // The width of "字" in the selection's font, in twips.
    int characterWidthTwips(bool withStyle) const;
    // The printer an RTF body goes to (the default printer unless a test
    // points it at a file).
    QPrinter &rtfPrinter();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void buildUi();
    void buildBodyPanels(QWidget *right, QVBoxLayout *rl);
    void placeParagraphPanel();
    bool saveDraft(bool forSend);
    // True when the HTML body's page is there to be read (or the body is
    // RTF); else says so for the command ("保存" or "发送") and is false.
    // A page still loading is waited for (kBodyPageWaitMs at most).
    bool bodyPageReady(const QString &verb);
    // The HTML body as its page holds it, read under the hourglass within
    // kBodyPageWaitMs; nothing when the page could not be read.
    std::optional<QString> readBodyPage();
    // The page's body with the number filled in, kept as a working file.
    QString numberedPageBody(const QString &page, const QString &number);
    // The page's load ended (ok: it is there), or its renderer did.
    void bodyPageLoaded(bool ok);
    // Runs `wait` (a wait for the page) under the hourglass; one that lasts
    // says `what` over the page. Afterwards the words say what the page is.
    void waitForPage(const QString &what, const std::function<void()> &wait);
    void showPageNote(const QString &text);
    void placePageNote();
    void load();
    void fillAttachmentGrid();
    void setCommandsEnabled(bool on);
    void selectKindByCode(const QString &code);
    void applyStepToCombo(QComboBox *combo, const QString &code);
    QString currentBodyText(const QString &number);
    bool runGuarded(const std::function<bool()> &fn);
    void showError(const QString &text);
    BodyPlaceholderValues placeholderValues() const; // from the header and recipient fields

    // Back to the user's own department and post when the lists show a
    // draft's stored ones that the user no longer holds.
    void leaveDraftPlace();

    QList<KindSettings> m_kinds;           // 文件名称设置: one per kind node (item data indexes it)
    // The reopened draft's department and post as stored, and what the
    // tables say of them (no entry: the department is gone).
    struct DraftPlace {
        QString dept, post;
        std::optional<DeptEntry> deptEntry;
        QString postEntry;
    } m_draftPlace;
    bool m_busy = false;
    int m_webPageTwips = 0;                // 0: the stored width
    std::unique_ptr<QPrinter> m_rtfPrinter;
    QString m_savedBody;                   // the body the last save wrote
    // The record's RTF body as read, kept while the box shows it untouched:
    // the box would write the same document in its own words (its code
    // page, its tables, only what it can show).
    std::optional<QString> m_storedRtf;
    QString m_sendTime;                    // the moment of the send under way
    bool m_pageWaiting = false;            // showHtmlBody is waiting for its page
};

} // namespace documents::drafting::gui

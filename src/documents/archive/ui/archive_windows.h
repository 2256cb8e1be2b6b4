// The cabinet frmXZ文件柜 and the read-only viewer frmXZ已发文件箱, thin
// windows over documents/archive/archive.h.
#pragma once

#include "documents/archive/archive.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWidget>
#include <memory>

class QScrollArea;

namespace platform {
class RichTextBox;
class WebBodyView;
} // namespace platform

namespace documents::archive::gui {

inline const QString CabinetScreen = QStringLiteral("frmXZ文件柜");
inline const QString ViewerScreen = QStringLiteral("frmXZ已发文件箱");

class frmXZ已发文件箱 : public QWidget {
public:
    explicit frmXZ已发文件箱(QWidget *parent = nullptr);
    ~frmXZ已发文件箱() override;

    // Shows document `fileId` (a new id reloads the open viewer).
    void LoadDocument(qint64 fileId);
    qint64 FileID() const { return m_fileId; }
    // The urgency word of a level (UrgencyWord).
    static QString Str紧急程度(qint16 level) { return UrgencyWord(level); }
    // The viewer's own working folder (page, pictures, attachment copies).
    QString WorkFolder() const;

    QLabel *lblTitle, *lblFileState, *lblType, *Label1;
    QLabel *txtFileNumber, *txtUgent, *txtTitle, *txtWriter, *txtWriteDate, *txtSendDate, *txtDepartment,
        *txtStation, *txtEndDate;
    platform::RichTextBox *txtContent;
    platform::WebBodyView *WebBrowser1 = nullptr; // made when an HTML body first shows
    QPlainTextEdit *txtPath, *Text2;
    QListWidget *lstAccessory, *lstSuggest;
    QPushButton *cmdExit;

    void openAttachment();
    void showReply();
    // The header, body, routing state, path and replies of FileID(); the
    // attachments list of a document.
    void 文件信息显示();
    void 附件列表(qint64 fileId);

protected:
    void closeEvent(QCloseEvent *e) override;
    // Opened by name with the context value 文件ID, it shows that document.
    bool event(QEvent *e) override;

private:
    // The sheet's width, the page of an ordinary body with the fields
    // around it.
    static constexpr int kSheetWidthTwips = 12195;
    // Makes the page view at least `pagePixels` wide and the sheet as wide
    // as it needs to hold it.
    void holdBodyPage(int pagePixels);

    QWidget *m_sheet;
    QScrollArea *m_scroll;
    std::unique_ptr<QTemporaryDir> m_work;
    qint64 m_fileId = 0;
    QStringList m_replyTexts;
};

// Opens the viewer on a document (shows the single instance, reloading it).
frmXZ已发文件箱 *ShowDocumentViewer(qint64 fileId);

class frmXZ文件柜 : public QWidget {
public:
    explicit frmXZ文件柜(QWidget *parent = nullptr);

    // browse panel
    QWidget *browsePanel;
    QTreeWidget *TreeView1;
    QDateEdit *DTPicker1;
    QCheckBox *chkDay, *chkWeek, *chkMonth, *chkYear;
    QPushButton *Command1, *Command4, *Command5;
    // search panel
    QWidget *searchPanel;
    QCheckBox *chkBH, *chkBT, *chkNGPerson, *chkNGDate, *chkFSDate, *chkNGDepartment;
    QLineEdit *Text1, *Text2;
    QComboBox *Combo1, *Combo2; // staff, department
    QDateEdit *DTPicker2, *DTPicker3;
    QPushButton *Command2, *Command3;
    // the list
    QTreeWidget *ListView1;
    QLabel *Label3;

    void 加载类型树();
    void 文件柜刷新(const QString &nodeKey, Period period, const QDate &date);
    void show_();   // "显示"
    void search();  // "搜索"
    // Lists the documents that meet the criteria; none ticked does nothing.
    void 搜索结果刷新(const SearchCriteria &c);
    void openSelected();
    void staffEnter();
    void departmentEnter();

private:
    // Empties the list and sets its columns; adds items (in the chosen order).
    void resetList();
    void addItems(const QList<QTreeWidgetItem *> &items);
    void fillList(const QList<CabinetRow> &rows);
    void openSearchPanel();
    void refillStaff();
    void headerClicked(int column);
    QStringList m_staffKeys, m_deptKeys;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
};

} // namespace documents::archive::gui

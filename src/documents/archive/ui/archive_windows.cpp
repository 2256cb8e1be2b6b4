/*
 * Builds and drives two windows: a cabinet that lists documents by type and period or by search,
 * and a viewer that shows one document with its body, attachments and replies. Both ways of
 * listing pack the rows they read into a CabinetFill and hand its items to ListView1. A double
 * click takes the id out of the row's key and passes it to ShowDocumentViewer, which opens the
 * viewer and calls LoadDocument. That call creates the private folder before it reads, because the
 * page, its pictures and the attachment copies are written there, and closing the viewer drops the
 * folder.
 */
#include "archive_windows.h"

#include "common/blob.h"
#include "common/layout.h"
#include "common/packedtexts.h"
#include "common/lookups.h"
#include "documents/routing/routing_ops.h"
#include "platform/dialogregistry.h"
#include "platform/richtextbox.h"
#include "platform/storedfile.h"
#include "platform/paths.h"
#include "platform/optionaldate.h"
#include "platform/twips.h"
#include "platform/screens.h"
#include "platform/ui.h"
#ifdef TAVRIN_HAVE_WEB
#include "platform/web/webbodyview.h"
#endif

#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <memory>
#include <vector>

namespace documents::archive::gui {

namespace {

// The texts of one fill of the cabinet's list side by side, five a row in
// column order (number, title, drafter, kind, send time): a list of thousands
// of rows holds one buffer instead of five strings a row, and each text read
// is let go at once.
class CabinetFill {
public:
    // Ids and texts stay in step: one id and five texts go in per row, so the texts of row 3 are
    // numbers 15 to 19.
    void add(const CabinetRow &r)
    {
        m_ids.push_back(r.id);
        // CabinetListItem::data finds a text by its column number, so this order must match the
        // header labels set in resetList.
        for (const QString *t : {&r.number, &r.title, &r.drafter, &r.kind, &r.sent}) {
            m_texts->startItem();
            m_texts->add(*t);
        }
    }
    int size() const { return int(m_ids.size()); }
    QList<QTreeWidgetItem *> items() const;

private:
    // Shared with the items, because the fill is a local of the function that fills the list and
    // is gone while the items still read their texts. The buffer is freed with the last item that
    // holds it.
    std::shared_ptr<common::PackedTexts> m_texts = std::make_shared<common::PackedTexts>();
    std::vector<qint64> m_ids;
};

// A row of the cabinet's list: its texts come from its fill's buffer when the
// list asks, and its key is "$" and the document's number (the view's user
// data of the first column).
class CabinetListItem : public QTreeWidgetItem {
public:
    CabinetListItem(std::shared_ptr<const common::PackedTexts> texts, int first, qint64 id)
        : QTreeWidgetItem(UserType), m_texts(std::move(texts)), m_first(first), m_id(id)
    {
    }
    // The view and its sorting both fetch texts here, so the columns sort as text, "10" before
    // "9". A text set on such an item later would go to the base class and not be shown, since the
    // buffer answers first.
    QVariant data(int column, int role) const override
    {
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            if (column >= 0 && column < 5)
                return m_texts->at(m_first + column);
        } else if (role == Qt::UserRole && column == 0) {
            // The document with id 57 answers "$57"; openSelected drops the first character to get
            // the number back.
            return QString(QStringLiteral("$") + QString::number(m_id));
        }
        // Roles such as icon, colour and alignment, and columns outside 0 to 4, keep the ordinary
        // behaviour of a tree item.
        return QTreeWidgetItem::data(column, role);
    }

private:
    std::shared_ptr<const common::PackedTexts> m_texts;
    // Number of this row's first text in the shared buffer, a multiple of five.
    int m_first;
    qint64 m_id;
};

// The items have no parent yet: they belong to the caller until addItems hands them to the tree. A
// fill without rows gives an empty list.
QList<QTreeWidgetItem *> CabinetFill::items() const
{
    QList<QTreeWidgetItem *> out;
    out.reserve(size());
    for (int i = 0; i < size(); ++i)
        out << new CabinetListItem(m_texts, 5 * i, m_ids[size_t(i)]);
    return out;
}

// For number 5 the composed text is 错误号5, a line break and the description; db::ErrorBoxText gets
// it together with the bare description and decides what is shown.
void errorBox(const QString &number, const QString &description)
{
    ui::MsgBox(db::ErrorBoxText(description, QStringLiteral("错误号") + number + QStringLiteral("\n") + description),
               ui::vbOKOnly | ui::vbInformation,
               QStringLiteral("提示"));
}

// Runs a cabinet or viewer action; a failure shows the error box and ends it.
template <typename Fn>
bool guarded(Fn &&fn)
{
    // Database and file errors end here; an exception of another type passes on to the caller.
    // What fn did before it threw stays done, so callers order their steps with that in mind.
    try {
        fn();
        return true;
    } catch (const db::Error &e) {
        errorBox(e.number(), e.description());
    } catch (const common::FileError &e) {
        errorBox(QStringLiteral("0"), e.description());
    }
    return false;
}

void hint(const QString &text) { ui::MsgBox(text, ui::vbOKOnly | ui::vbInformation, QStringLiteral("提示")); }

// Restores the cursor on every way out of the scope, early returns and exceptions included. Qt
// stacks override cursors, so one wait inside another is fine as long as each is popped once.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// A value box that can be read and copied but not edited: a framed label whose text the mouse can
// select. The minimum height keeps an empty one from shrinking.
QLabel *field(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setFrameShape(QFrame::StyledPanel);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setMinimumHeight(22);
    return l;
}

// Maximises the window whenever its MDI sub-window becomes the active one.
void maximiseOnActivation(QWidget *w)
{
    // Needs the window to be inside its MDI sub-window already, otherwise it does nothing. The
    // property marks a window that has its handler, so showing the same viewer again does not add
    // a second one.
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    if (!sub || !sub->mdiArea() || w->property("maximisedOnActivation").toBool())
        return;
    w->setProperty("maximisedOnActivation", true);
    // Becomes null when the sub-window is deleted, so a late activation finds nothing to maximise
    // instead of a dangling pointer.
    QPointer<QMdiSubWindow> self(sub);
    platform::OnMdiActivation(w, [self] {
        if (self && !self->isMaximized())
            self->showMaximized();
    }, platform::FirstActivation::ByCaller);
}

} // namespace

// ---- the viewer -----------------------------------------------------------------

frmXZ已发文件箱::frmXZ已发文件箱(QWidget *parent) : QWidget(parent)
{
    setObjectName(ViewerScreen);
    setWindowTitle(QStringLiteral("已发文件箱"));
    resize(900, 700);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    outer->addWidget(m_scroll);
    m_sheet = new QWidget;
    // The width is fixed and the scroll area moves over it; holdBodyPage later widens the sheet
    // for a page that needs more.
    m_sheet->setFixedWidth(platform::TwipsToPixelsX(kSheetWidthTwips));
    auto *g = new QGridLayout(m_sheet);
    lblTitle = new QLabel(QStringLiteral("文件名称"), m_sheet);
    QFont tf = lblTitle->font();
    tf.setPointSize(tf.pointSize() + 6);
    tf.setBold(true);
    lblTitle->setFont(tf);
    lblTitle->setAlignment(Qt::AlignCenter);
    g->addWidget(lblTitle, 0, 0, 1, 4);
    txtFileNumber = field(m_sheet);
    txtUgent = field(m_sheet);
    lblFileState = new QLabel(QStringLiteral("状态"), m_sheet);
    lblFileState->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold"));
    txtTitle = field(m_sheet);
    txtWriter = field(m_sheet);
    txtWriteDate = field(m_sheet);
    txtSendDate = field(m_sheet);
    txtDepartment = field(m_sheet);
    txtStation = field(m_sheet);
    txtEndDate = field(m_sheet);
    int row = 1;
    // Puts a caption in column col and its field in the next one. It sees row by reference, so
    // each ++row between the calls moves the following pairs down.
    auto pair = [&](const char *caption, QWidget *w, int col) {
        g->addWidget(new QLabel(QString::fromUtf8(caption), m_sheet), row, col);
        g->addWidget(w, row, col + 1);
    };
    pair("文件编号", txtFileNumber, 0);
    pair("紧急程度", txtUgent, 2);
    ++row;
    g->addWidget(lblFileState, row, 3);
    ++row;
    g->addWidget(new QLabel(QStringLiteral("文件标题"), m_sheet), row, 0);
    g->addWidget(txtTitle, row, 1, 1, 3);
    ++row;
    pair("拟 稿 人", txtWriter, 0);
    pair("拟稿日期", txtWriteDate, 2);
    ++row;
    pair("发送日期", txtSendDate, 0);
    pair("到期日期", txtEndDate, 2);
    ++row;
    pair("所属部门", txtDepartment, 0);
    pair("所属岗位", txtStation, 2);
    ++row;
    txtContent = new platform::RichTextBox(m_sheet);
    txtContent->setLocked(true);
    txtContent->setMinimumHeight(platform::TwipsToPixelsY(6000));
    // The body stands in grid row 7, after number (1), state (2), title (3), drafter (4), dates
    // (5) and department (6). 文件信息显示 puts the page view into the same cell with a literal 7, so a
    // row added above must change that number too.
    g->addWidget(txtContent, row, 0, 1, 4);
    const int bodyRow = row++;
    Q_UNUSED(bodyRow);
    lblType = new QLabel(QStringLiteral("流转类型"), m_sheet);
    auto *pathHead = new QHBoxLayout;
    pathHead->addWidget(new QLabel(QStringLiteral("审批路径"), m_sheet));
    pathHead->addWidget(lblType);
    pathHead->addStretch(1);
    g->addLayout(pathHead, row, 0, 1, 2);
    auto *attHead = new QHBoxLayout;
    attHead->addWidget(new QLabel(QStringLiteral("文件附件"), m_sheet));
    attHead->addWidget(new QLabel(QStringLiteral("双击显示"), m_sheet));
    attHead->addStretch(1);
    g->addLayout(attHead, row, 2, 1, 2);
    ++row;
    txtPath = new QPlainTextEdit(m_sheet);
    txtPath->setReadOnly(true);
    txtPath->setMinimumHeight(platform::TwipsToPixelsY(2400));
    lstAccessory = new QListWidget(m_sheet);
    // The path box spans three rows, 9 to 11, beside the attachment list, the heading of the
    // replies and the reply list on the right.
    g->addWidget(txtPath, row, 0, 3, 2);
    g->addWidget(lstAccessory, row, 2, 1, 2);
    ++row;
    auto *sugHead = new QHBoxLayout;
    sugHead->addWidget(new QLabel(QStringLiteral("审批列表"), m_sheet));
    sugHead->addWidget(new QLabel(QStringLiteral("双击显示"), m_sheet));
    sugHead->addStretch(1);
    g->addLayout(sugHead, row, 2, 1, 2);
    ++row;
    lstSuggest = new QListWidget(m_sheet);
    g->addWidget(lstSuggest, row, 2, 1, 2);
    ++row;
    Label1 = new QLabel(QStringLiteral("审批列表"), m_sheet);
    auto *opHead = new QHBoxLayout;
    opHead->addWidget(new QLabel(QStringLiteral("审批意见"), m_sheet));
    opHead->addWidget(Label1);
    opHead->addStretch(1);
    g->addLayout(opHead, row, 0, 1, 4);
    ++row;
    Text2 = new QPlainTextEdit(m_sheet);
    Text2->setReadOnly(true);
    Text2->setMaximumHeight(platform::TwipsToPixelsY(1200));
    g->addWidget(Text2, row, 0, 1, 4);
    ++row;
    cmdExit = new QPushButton(QStringLiteral("退 出"), m_sheet);
    g->addWidget(cmdExit, row, 3, Qt::AlignRight);
    m_scroll->setWidget(m_sheet);
    // The scroll area leaves the sheet's size alone, so code that changes its content has to call
    // adjustSize itself, as LoadDocument and holdBodyPage do.
    m_scroll->setWidgetResizable(false);
    m_sheet->adjustSize();

    QObject::connect(cmdExit, &QPushButton::clicked, this, [this] {
        platform::CloseScreen(this);
    });
    QObject::connect(lstAccessory, &QListWidget::itemDoubleClicked, this, [this] { openAttachment(); });
    QObject::connect(lstSuggest, &QListWidget::itemDoubleClicked, this, [this] { showReply(); });
}

frmXZ已发文件箱::~frmXZ已发文件箱() = default;

// Empty before the first load and again after the window was closed.
QString frmXZ已发文件箱::WorkFolder() const { return m_work ? m_work->path() : QString(); }

// May be called again on an open viewer. The lists and the opinion box are emptied before anything
// is read, so a load that fails leaves no replies or attachments of the previous document on show.
void frmXZ已发文件箱::LoadDocument(qint64 fileId)
{
    WaitCursor wait;
    m_fileId = fileId;
    // Each load starts a fresh private folder: the page, its pictures and the
    // attachment copies of the document shown before go with the old one.
    m_work = std::make_unique<QTemporaryDir>(platform::workFolder(QStringLiteral("Temp")) + QStringLiteral("/已发文件箱-XXXXXX"));
    // Goes together with the clearing of lstSuggest: showReply finds a reply by its row number in
    // that list, so the two must have the same length and order.
    m_replyTexts.clear();
    lstSuggest->clear();
    lstAccessory->clear();
    Label1->setText(QStringLiteral("审批列表"));
    Text2->clear();
    // The document or nothing: a viewer that could not read it says why
    // once and closes.
    ui::LoadWindow(this, [&] {
        文件信息显示();
        附件列表(fileId);
    }, [](const std::exception &e) {
        // The handler receives the plain base type, so the casts recover the database number and
        // description. File errors carry no number and show "0"; the rest goes to the general
        // message.
        if (const auto *d = dynamic_cast<const db::Error *>(&e))
            errorBox(d->number(), d->description());
        else if (const auto *f = dynamic_cast<const common::FileError *>(&e))
            errorBox(QStringLiteral("0"), f->description());
        else
            ui::SayLoadFailure(e);
    });
    // The new texts and list entries can need another height than those of the document before.
    m_sheet->adjustSize();
}

#ifdef TAVRIN_HAVE_WEB
// The sheet takes the larger of its standard width and the page plus the layout's margins: a page
// of 1000 pixels with margins of 9 on both sides needs 1018. It is computed afresh for each page,
// so a narrower page after a wide one brings the sheet back down.
void frmXZ已发文件箱::holdBodyPage(int pagePixels)
{
    const int margins = m_sheet->layout()->contentsMargins().left() + m_sheet->layout()->contentsMargins().right();
    WebBrowser1->setMinimumWidth(pagePixels);
    m_sheet->setFixedWidth(qMax(platform::TwipsToPixelsX(kSheetWidthTwips), pagePixels + margins));
    m_sheet->adjustSize();
}
#endif

void frmXZ已发文件箱::文件信息显示()
{
    const qint64 fileId = m_fileId;
    [&] {
        // One call reads the document before any widget is touched, so if it throws, the header
        // fields have not been half replaced.
        const ViewedDocument v = LoadViewedDocument(db::main(), fileId);
        if (v.found) {
            lblTitle->setText(v.titleLine);
            txtFileNumber->setText(v.number);
            txtUgent->setText(v.urgency);
            txtTitle->setText(v.title);
            txtWriter->setText(v.drafter);
            txtWriteDate->setText(v.draftDate);
            txtSendDate->setText(v.sendDate);
            txtDepartment->setText(v.department);
            txtStation->setText(v.post);
            txtEndDate->setText(v.dueDate);
            // Stays false for an RTF body, in a build without the web view, when the private
            // folder could not be made, or when the page could not be written. The text box then
            // shows the body.
            bool shownAsPage = false;
#ifdef TAVRIN_HAVE_WEB
            if (v.htmlBody && m_work->isValid()) {
                const QString page = QDir(m_work->path()).filePath(QStringLiteral("CL.Html"));
                // The pictures lie in the same folder as the page and are written first, so they
                // are there when Navigate loads it.
                routing::WriteDocumentPictures(db::main(), fileId, m_work->path(), v.body);
                if (platform::WebBodyView::writeWorkingFile(page, v.body)) {
                    // The web view is created for the first HTML body and reused for later ones; a
                    // viewer that shows RTF bodies alone does without it.
                    if (!WebBrowser1) {
                        WebBrowser1 = new platform::WebBodyView(m_sheet);
                        // Row 7 is the cell of txtContent; the two share it and one of them is
                        // hidden at a time.
                        static_cast<QGridLayout *>(m_sheet->layout())->addWidget(WebBrowser1, 7, 0, 1, 4);
                    }
                    WebBrowser1->setMinimumHeight(txtContent->minimumHeight());
                    // The page drawn whole, its seal at its right edge
                    // included: the sheet grows to hold it and scrolls.
                    holdBodyPage(platform::WebBodyView::pageWidthPixels(v.body));
                    WebBrowser1->Navigate(page);
                    txtContent->hide();
                    WebBrowser1->show();
                    WebBrowser1->raise();
                    shownAsPage = true;
                }
            }
#endif
            if (!shownAsPage) {
                // Still null when no HTML body has been shown in this viewer.
                if (WebBrowser1)
                    WebBrowser1->hide();
                txtContent->show();
                // An HTML body that got no page goes in as plain text, because setTextRTF is for
                // the RTF bodies.
                if (v.htmlBody)
                    txtContent->setPlainText(v.body);
                else
                    txtContent->setTextRTF(v.body);
            }
        }
        lblType->setText(v.flowType);
        lblFileState->setText(v.state);
        txtPath->setPlainText(v.pathText);
        // The document's option is copied and only its alignment changed, so wrapping and tabs
        // stay as they were. Being the default of the whole document, it aligns every line of the
        // path at once: centred for a multi-level path, left otherwise.
        QTextOption opt = txtPath->document()->defaultTextOption();
        opt.setAlignment(v.multiLevel ? Qt::AlignHCenter : Qt::AlignLeft);
        txtPath->document()->setDefaultTextOption(opt);
        for (const ViewedReply &r : v.replies) {
            // Item and reply text are appended in the same pass, so the item in row 2 has its
            // reply at index 2 of m_replyTexts.
            auto *item = new QListWidgetItem(r.item, lstSuggest);
            item->setData(Qt::UserRole, r.routingId);
            m_replyTexts << r.reply;
        }
    }();
}

// Keeps just a label and the id per attachment; openAttachment writes the content to disk when an
// entry is double-clicked. A failure is left to LoadWindow, which runs this as part of the load.
void frmXZ已发文件箱::附件列表(qint64 fileId)
{
    [&] {
        for (const ViewedAttachment &a : ListAttachments(db::main(), fileId)) {
            auto *item = new QListWidgetItem(a.item, lstAccessory);
            item->setData(Qt::UserRole, a.id);
        }
    }();
}

// Goes from the selected entry's id to a file in the private folder and opens that file. Without a
// selection or a usable folder nothing happens.
void frmXZ已发文件箱::openAttachment()
{
    QListWidgetItem *item = lstAccessory->currentItem();
    if (!item || !m_work || !m_work->isValid())
        return;
    WaitCursor wait;
    guarded([&] {
        const qint64 id = item->data(Qt::UserRole).toLongLong();
        // Fetches the extension and tests for content in one go: an attachment that is gone or
        // whose content is NULL gives no row, and the action ends without a message.
        const auto row = db::main().queryOne(
            QStringLiteral("SELECT 扩展名 FROM XZ文件附件 WHERE UniqueID = ? AND 附件内容 IS NOT NULL"), {id});
        if (!row)
            return;
        // Each attachment gets its own copy, named by its place in the list.
        QString name = QStringLiteral("附件") + QString::number(lstAccessory->row(item) + 1);
        const QString ext = row->str(QStringLiteral("扩展名"));
        // The third attachment with the extension "doc" becomes 附件3.doc, and one without an
        // extension stays 附件3 with no trailing dot. The number keeps attachments with equal
        // extensions from overwriting each other.
        if (!ext.isEmpty())
            name += QStringLiteral(".") + ext;
        const common::BlobField field{QStringLiteral("XZ文件附件"), QStringLiteral("UniqueID"), id, QStringLiteral("附件内容")};
        // A false result ends the action quietly, while a thrown database or file error reaches
        // the box in guarded.
        if (!WriteFieldToFile(field, m_work->path(), name))
            return;
        platform::OpenStoredFile(QDir(m_work->path()).filePath(name));
    });
}

// Works from memory: the replies were read with the document, so no query runs here.
void frmXZ已发文件箱::showReply()
{
    QListWidgetItem *item = lstSuggest->currentItem();
    if (!item)
        return;
    const QString text = item->text();
    const int paren = text.indexOf(u'(');
    // The heading is the entry's text up to the first half-width parenthesis, so "审批人(1)" gives
    // "审批人"; a text without one is taken whole.
    Label1->setText(paren < 0 ? text : text.left(paren));
    // value() gives an empty text for a row outside the list, where an index operator would not be
    // allowed.
    Text2->setPlainText(m_replyTexts.value(lstSuggest->row(item)));
}

// The folder goes at closing even if the window object lives on for a while. openAttachment and
// WorkFolder both cope with the null pointer this leaves.
void frmXZ已发文件箱::closeEvent(QCloseEvent *e)
{
    m_work.reset(); // the page, pictures and copies of this viewer only
    QWidget::closeEvent(e);
}

// A second way to load: code that knows the window merely as a QWidget sets the dynamic property
// 文件ID, and the change event starts LoadDocument. Zero, negative values and values that are no
// number (read as 0) are ignored.
bool frmXZ已发文件箱::event(QEvent *e)
{
    const bool handled = QWidget::event(e);
    if (e->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent *>(e)->propertyName() == QByteArrayView("文件ID")) {
        const qint64 id = property("文件ID").toLongLong();
        if (id > 0)
            LoadDocument(id);
    }
    return handled;
}

// The order matters: the window is in its sub-window only once it has been shown, and both
// maximising steps need that parent. Loading comes last because a failed load closes the window.
// Returns null when the registry gives no window or one of another type.
frmXZ已发文件箱 *ShowDocumentViewer(qint64 fileId)
{
    auto *viewer = dynamic_cast<frmXZ已发文件箱 *>(platform::ShowRegisteredWindow(ViewerScreen, {}));
    if (!viewer)
        return nullptr;
    maximiseOnActivation(viewer);
    // The activation handler leaves the first activation to its caller, so the first maximising is
    // done here.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(viewer->parentWidget()))
        sub->showMaximized();
    viewer->LoadDocument(fileId);
    return viewer;
}

// ---- the cabinet ----------------------------------------------------------------

frmXZ文件柜::frmXZ文件柜(QWidget *parent) : QWidget(parent)
{
    setObjectName(CabinetScreen);
    setWindowTitle(QStringLiteral("文件柜"));
    resize(1100, 680);
    auto *root = new QHBoxLayout(this);
    auto *left = new QWidget(this);
    left->setFixedWidth(300);
    // Browsing and searching share one place on the left; Command4 brings up the search panel and
    // Command3 returns to the first.
    auto *stack = new QStackedLayout(left);

    browsePanel = new QWidget(left);
    auto *b = new QVBoxLayout(browsePanel);
    b->addWidget(new QLabel(QStringLiteral("文件类型"), browsePanel));
    TreeView1 = new QTreeWidget(browsePanel);
    TreeView1->setHeaderHidden(true);
    b->addWidget(TreeView1, 1);
    // The dates are blank until the window read the server's date.
    DTPicker1 = new platform::OptionalDateEdit(browsePanel);
    DTPicker1->setCalendarPopup(true);
    DTPicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    b->addWidget(DTPicker1);
    auto *checks = new QHBoxLayout;
    chkDay = new QCheckBox(QStringLiteral("日"), browsePanel);
    chkWeek = new QCheckBox(QStringLiteral("周"), browsePanel);
    chkMonth = new QCheckBox(QStringLiteral("月"), browsePanel);
    chkYear = new QCheckBox(QStringLiteral("年"), browsePanel);
    // The month period is chosen by leaving "日" unticked; no year period exists.
    chkMonth->setEnabled(false);
    chkYear->setEnabled(false);
    for (QCheckBox *c : {chkDay, chkWeek, chkMonth, chkYear})
        checks->addWidget(c);
    b->addLayout(checks);
    auto *buttons = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("显示"), browsePanel);
    Command4 = new QPushButton(QStringLiteral("检索"), browsePanel);
    Command5 = new QPushButton(QStringLiteral("退出"), browsePanel);
    for (QPushButton *p : {Command1, Command4, Command5})
        buttons->addWidget(p);
    b->addLayout(buttons);
    stack->addWidget(browsePanel);

    searchPanel = new QWidget(left);
    auto *s = new QGridLayout(searchPanel);
    chkBH = new QCheckBox(QStringLiteral("文件编号"), searchPanel);
    Text1 = new QLineEdit(searchPanel);
    chkBT = new QCheckBox(QStringLiteral("文件标题"), searchPanel);
    Text2 = new QLineEdit(searchPanel);
    chkNGPerson = new QCheckBox(QStringLiteral("拟 稿 人"), searchPanel);
    Combo1 = new QComboBox(searchPanel);
    chkNGDate = new QCheckBox(QStringLiteral("拟稿日期"), searchPanel);
    DTPicker2 = new platform::OptionalDateEdit(searchPanel);
    chkFSDate = new QCheckBox(QStringLiteral("发送日期"), searchPanel);
    DTPicker3 = new platform::OptionalDateEdit(searchPanel);
    chkNGDepartment = new QCheckBox(QStringLiteral("拟稿部门"), searchPanel);
    Combo2 = new QComboBox(searchPanel);
    for (QComboBox *c : {Combo1, Combo2}) {
        // The boxes can be typed in, but NoInsert keeps typed text from becoming an entry. That
        // holds entry i of Combo1 and Combo2 in line with key i of m_staffKeys and m_deptKeys.
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
    }
    for (QDateEdit *d : {DTPicker2, DTPicker3}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    // The cast relies on all three having been created as OptionalDateEdit above; an invalid QDate
    // is what stands for no date.
    for (QDateEdit *d : {DTPicker1, DTPicker2, DTPicker3})
        static_cast<platform::OptionalDateEdit *>(d)->showDate(QDate());
    // The tick box uses r and its field r++, so both land in one row and the next pair starts
    // below.
    int r = 0;
    s->addWidget(chkBH, r, 0);
    s->addWidget(Text1, r++, 1);
    s->addWidget(chkBT, r, 0);
    s->addWidget(Text2, r++, 1);
    s->addWidget(new QLabel(QStringLiteral("提示：标题可以填写全部或部分"), searchPanel), r++, 0, 1, 2);
    s->addWidget(chkNGDepartment, r, 0);
    s->addWidget(Combo2, r++, 1);
    s->addWidget(chkNGPerson, r, 0);
    s->addWidget(Combo1, r++, 1);
    s->addWidget(chkNGDate, r, 0);
    s->addWidget(DTPicker2, r++, 1);
    s->addWidget(chkFSDate, r, 0);
    s->addWidget(DTPicker3, r++, 1);
    Command2 = new QPushButton(QStringLiteral("搜索"), searchPanel);
    Command3 = new QPushButton(QStringLiteral("关闭"), searchPanel);
    s->addWidget(Command2, r, 0);
    s->addWidget(Command3, r++, 1);
    // The row after the last one takes the spare height, which keeps the fields together at the
    // top.
    s->setRowStretch(r, 1);
    stack->addWidget(searchPanel);
    root->addWidget(left);

    auto *right = new QVBoxLayout;
    ListView1 = new QTreeWidget(this);
    ListView1->setRootIsDecorated(false);
    // Lets the view measure one row instead of all of them, which matters with thousands of rows;
    // it requires every row to be equally high.
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->header()->setSectionsClickable(true);
    right->addWidget(ListView1, 1);
    Label3 = new QLabel(CountText(0), this);
    right->addWidget(Label3, 0, Qt::AlignRight);
    root->addLayout(right, 1);

    QObject::connect(Command1, &QPushButton::clicked, this, [this] { show_(); });
    QObject::connect(Command4, &QPushButton::clicked, this, [this] { openSearchPanel(); });
    QObject::connect(Command5, &QPushButton::clicked, this, [this] { platform::CloseScreen(this); });
    QObject::connect(Command2, &QPushButton::clicked, this, [this] { search(); });
    QObject::connect(Command3, &QPushButton::clicked, this, [this, stack] { stack->setCurrentWidget(browsePanel); });
    // The second connection of this button. Qt runs them in the order made, so openSearchPanel has
    // reset the fields before the panel comes into view.
    QObject::connect(Command4, &QPushButton::clicked, this, [this, stack] { stack->setCurrentWidget(searchPanel); });
    QObject::connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { openSelected(); });
    QObject::connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int c) { headerClicked(c); });
    // activated comes from a choice by the user and not from setCurrentIndex, so departmentEnter
    // has to call refillStaff itself.
    QObject::connect(Combo2, qOverload<int>(&QComboBox::activated), this, [this] { refillStaff(); });
    QObject::connect(Combo1->lineEdit(), &QLineEdit::returnPressed, this, [this] { staffEnter(); });
    QObject::connect(Combo2->lineEdit(), &QLineEdit::returnPressed, this, [this] { departmentEnter(); });
    QObject::connect(TreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *i) {
        i->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
    });
    QObject::connect(TreeView1, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *i) {
        i->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
    });

    // Sets up the columns before any read, so the list has its headings even if the load below
    // fails.
    fillList({});
    // Both boxes must be set before the load, since it passes their state to PeriodOf for the
    // first list.
    chkDay->setChecked(true);
    chkWeek->setChecked(true);
    // The cabinet opens even when it cannot read; its 显示 and 查询 read it
    // again, as does its activation once the database is back.
    ui::LoadWindowStaysOpen(this, QStringLiteral("文件柜的文件类型和文件"), [this] {
        // Read first: when the server cannot be reached, this throws before the tree, the
        // departments or the list are touched.
        const QDate today = common::ServerDateTime(db::main()).date();
        for (QDateEdit *d : {DTPicker1, DTPicker2, DTPicker3})
            d->setDate(today);
        加载类型树();
        // The load can run again through ReloadWindow, so box and keys are emptied together;
        // otherwise the departments would be listed twice.
        Combo2->clear();
        m_deptKeys.clear();
        for (const Choice &c : SearchDepartments(db::main())) {
            Combo2->addItem(c.text);
            m_deptKeys << c.key;
        }
        // Filling an empty combo box selects its first entry by itself; -1 takes that back, so a
        // department counts only once someone has chosen it.
        Combo2->setCurrentIndex(-1);
        // Starts on the first type with its documents listed. An empty tree leaves the list empty
        // as well.
        if (TreeView1->topLevelItemCount() > 0) {
            TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
            WaitCursor wait;
            文件柜刷新(TreeView1->currentItem()->data(0, Qt::UserRole).toString(),
                       PeriodOf(chkDay->isChecked(), chkWeek->isChecked()), DTPicker1->date());
        }
    });
}

// Builds the tree in one pass by looking up each node's parent among those already placed. This
// needs parents to come before their children: a node whose parent key is not yet known becomes a
// top-level entry.
void frmXZ文件柜::加载类型树()
{
    TreeView1->clear();
    QHash<QString, QTreeWidgetItem *> byKey;
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (const TreeNode &n : CabinetTree(db::main())) {
        QTreeWidgetItem *parent = byKey.value(n.parentKey);
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
        item->setText(0, n.text);
        item->setData(0, Qt::UserRole, n.key);
        item->setIcon(0, closed);
        byKey.insert(n.key, item);
    }
}

// Runs before each fill, so column widths dragged by the user go back to the ones below.
void frmXZ文件柜::resetList()
{
    ListView1->clear();
    ListView1->setColumnCount(5);
    ListView1->setHeaderLabels({QStringLiteral("文件编号"), QStringLiteral("主题"), QStringLiteral("发件人"),
                                QStringLiteral("文件类型"), QStringLiteral("发件日期")});
    // Widths in twips, 1440 to the inch: at 96 dots per inch 3000 twips are 200 pixels.
    const int widths[] = {3000, 4000, 2500, 2000, 2000};
    for (int c = 0; c < 5; ++c)
        ListView1->setColumnWidth(c, platform::TwipsToPixelsX(widths[c]));
}

// Adds all rows in one call, which costs the view far less than one insertion per row, and passes
// their ownership to the tree.
void frmXZ文件柜::addItems(const QList<QTreeWidgetItem *> &items)
{
    ListView1->addTopLevelItems(items);
    // A negative column means no header was clicked yet, and the rows keep the order in which they
    // were read. Afterwards each new fill is sorted the way the user last chose.
    if (m_sortColumn >= 0)
        ListView1->sortItems(m_sortColumn, m_sortOrder);
}

// For rows that are already in memory, such as a search result or the empty start; 文件柜刷新 packs its
// rows during the read instead.
void frmXZ文件柜::fillList(const QList<CabinetRow> &rows)
{
    resetList();
    CabinetFill fill;
    for (const CabinetRow &r : rows)
        fill.add(r);
    addItems(fill.items());
}

void frmXZ文件柜::文件柜刷新(const QString &nodeKey, Period period, const QDate &date)
{
    // The list is empty while it is read; each row read goes into the fill's
    // buffer at once (no list of rows kept beside the items).
    resetList();
    CabinetFill fill;
    // Items are made only after the last row has arrived, so a read that throws adds none and
    // leaves the list empty. Callers must catch the error.
    ReadCabinetRows(db::main(), CabinetListStatement(nodeKey, period, date), [&](CabinetRow &&r) { fill.add(r); });
    addItems(fill.items());
    Label3->setText(CountText(fill.size()));
}

void frmXZ文件柜::show_()
{
    // After a failed load there may be no tree to choose from. Reloading runs the whole load
    // again, first list included, so nothing is left to do here.
    if (ui::LoadFailed(this)) {
        ui::ReloadWindow(this);
        return;
    }
    if (TreeView1->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node) {
        hint(QStringLiteral("请选择文件类型"));
        return;
    }
    WaitCursor wait;
    guarded([&] {
        文件柜刷新(node->data(0, Qt::UserRole).toString(), PeriodOf(chkDay->isChecked(), chkWeek->isChecked()),
                   DTPicker1->date());
    });
}

// The direction turns with each click, even when the column changes: from ascending, a click on
// column 0 sorts descending and a following click on column 2 ascending. Both values are kept for
// addItems.
void frmXZ文件柜::headerClicked(int column)
{
    m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_sortColumn = column;
    ListView1->sortItems(column, m_sortOrder);
}

// Needs no guard of its own, because LoadDocument reports a document that cannot be read.
void frmXZ文件柜::openSelected()
{
    QTreeWidgetItem *item = ListView1->currentItem();
    if (!item)
        return;
    const qint64 id = item->data(0, Qt::UserRole).toString().mid(1).toLongLong();
    ShowDocumentViewer(id);
}

void frmXZ文件柜::openSearchPanel()
{
    ListView1->clear();
    Text1->clear();
    Text2->clear();
    // Setting the index to -1 does nothing when it is -1 already, so text typed without a choice
    // has to be cleared separately.
    for (QComboBox *c : {Combo1, Combo2}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    // Without a valid server date the day already shown in DTPicker2 is kept for both fields.
    const QDate today = GetServerDate().isValid() ? GetServerDate() : DTPicker2->date();
    DTPicker2->setDate(today);
    DTPicker3->setDate(today);
    // A field counts in search only when its box is ticked, so the dates filled in above do not
    // narrow anything yet.
    for (QCheckBox *c : {chkBH, chkBT, chkNGPerson, chkNGDate, chkFSDate, chkNGDepartment})
        c->setChecked(false);
}

void frmXZ文件柜::refillStaff()
{
    if (Combo2->currentIndex() < 0)
        return;
    // An entry starts with the department's key and a space: "D01 采购部" gives "D01".
    const QString dept = Combo2->currentText().section(u' ', 0, 0);
    // Entries and keys are emptied before the read, so if it fails neither the staff of the
    // previous department nor their keys remain.
    Combo1->clear();
    m_staffKeys.clear();
    guarded([&] {
        for (const Choice &c : SearchStaff(db::main(), dept)) {
            Combo1->addItem(c.text);
            m_staffKeys << c.key;
        }
    });
    Combo1->setCurrentIndex(-1);
}

// Accepts a staff key exactly as stored, not a name or the full text of an entry. Before a
// department has been chosen there are no keys, so anything typed is refused.
void frmXZ文件柜::staffEnter()
{
    const QString typed = Combo1->currentText().trimmed();
    const int at = m_staffKeys.indexOf(typed);
    if (at < 0) {
        hint(QStringLiteral("员工编号不存在"));
        return;
    }
    Combo1->setCurrentIndex(at);
}

void frmXZ文件柜::departmentEnter()
{
    // Takes the part before the first space, so both "D01" and the full entry "D01 采购部" find the
    // department.
    const QString typed = Combo2->currentText().section(u' ', 0, 0).trimmed();
    const int at = m_deptKeys.indexOf(typed);
    if (at < 0) {
        hint(QStringLiteral("部门编号不存在"));
        return;
    }
    Combo2->setCurrentIndex(at);
    // The staff on offer belong to the chosen department and must be read again after setting the
    // index by code.
    refillStaff();
}

// Collects the ticked fields into the criteria and stops with a hint at the first ticked box that
// lacks a valid choice. Unticked fields keep the defaults of SearchCriteria.
void frmXZ文件柜::search()
{
    if (!ui::ReloadWindow(this))
        return;
    SearchCriteria c;
    if (chkBH->isChecked())
        c.number = Text1->text();
    if (chkBT->isChecked())
        c.title = Text2->text();
    if (chkNGPerson->isChecked()) {
        // The key is taken by index, so free text without a chosen entry (index -1) is refused,
        // and the upper bound protects the lookup in m_staffKeys.
        if (Combo1->currentText().isEmpty() || Combo1->currentIndex() < 0 || Combo1->currentIndex() >= m_staffKeys.size()) {
            hint(QStringLiteral("请选择拟稿人"));
            return;
        }
        c.drafter = m_staffKeys[Combo1->currentIndex()];
    }
    if (chkNGDate->isChecked())
        c.draftDate = DTPicker2->date();
    if (chkFSDate->isChecked())
        c.sendDate = DTPicker3->date();
    if (chkNGDepartment->isChecked()) {
        if (Combo2->currentText().isEmpty() || Combo2->currentIndex() < 0 || Combo2->currentIndex() >= m_deptKeys.size()) {
            hint(QStringLiteral("请选择部门"));
            return;
        }
        c.department = m_deptKeys[Combo2->currentIndex()];
    }
    搜索结果刷新(c);
}

void frmXZ文件柜::搜索结果刷新(const SearchCriteria &c)
{
    // With no criterion set the search does not run, and the list and its count stay as they are.
    if (!c.any())
        return;
    WaitCursor wait;
    guarded([&] {
        // The result is read completely before fillList empties the list, so a failed search
        // leaves the rows shown before in place, unlike 文件柜刷新.
        const QList<CabinetRow> rows = CabinetSearch(db::main(), c);
        fillList(rows);
        Label3->setText(CountText(rows.size()));
    });
}

} // namespace documents::archive::gui

#include "ui.h"

#include "screens.h"
#include "storedfile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLabel>
#include <QMdiSubWindow>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QToolButton>
#include <QUrl>

#include <optional>

namespace ui {

namespace {
QtDialogs g_qtDialogs;
Dialogs *g_dialogs = nullptr;

// True when `window` is `owner` or a window owned by it (opened over it).
bool ownedBy(const QWidget *window, const QWidget *owner)
{
    for (const QWidget *w = window; w; w = w->parentWidget())
        if (w == owner)
            return true;
    return false;
}

// The windows whose actions are under way (DialogsOver), innermost last.
QList<QPointer<QWidget>> g_over;

// The window a message or picker belongs to, which it opens centred over:
// the window of the action under way (DialogsOver) unless the open modal
// window blocks it; else the active window when it is the open modal window
// or one opened over it (a window of its own that the modal window owns,
// which the user is in); else the open modal window, else the active one,
// else (the program not in front, or no window manager) the program's
// visible main window.
QWidget *dialogParent()
{
    QWidget *modal = QApplication::activeModalWidget();
    for (qsizetype i = g_over.size() - 1; i >= 0; --i)
        if (QWidget *over = g_over.at(i); over && over->isVisible()) {
            if (!modal || ownedBy(over, modal))
                return over;
            break;
        }
    QWidget *active = QApplication::activeWindow();
    if (modal)
        return active && ownedBy(active, modal) ? active : modal;
    if (active)
        return active;
    QWidget *found = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->isMinimized() || (w->windowFlags() & Qt::Popup) == Qt::Popup
            || w->windowType() == Qt::ToolTip)
            continue;
        if (!found || w->inherits("QMainWindow"))
            found = w;
    }
    return found;
}

// The file dialogs' size and date columns in the program's language: Qt's
// file model writes sizes and modification times in the system's locale
// ("12 bytes", "17 Dec" under LANG=C.UTF-8), not in the program's default
// locale.
class ProgramLocaleDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && (index.column() == kSizeColumn || index.column() == kDateColumn))
            if (const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel())) {
                const QModelIndex source = mapToSource(index);
                if (index.column() == kDateColumn)
                    return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
                if (!files->isDir(source))
                    return QLocale().formattedDataSize(files->size(source));
            }
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int kSizeColumn = 1; // name, size, type, date modified
    static constexpr int kDateColumn = 3;
};

// Every file and folder dialog of the program: over the window it belongs
// to, starting in the documents folder unless the caller names a folder (or
// a file there) of its own, its dates in the program's locale. The chosen
// files, none when cancelled.
QStringList runFileDialog(QFileDialog::AcceptMode accept, QFileDialog::FileMode mode, const QString &caption,
                          const QString &dir, const QString &filter, QString *chosenFilter = nullptr)
{
    QFileDialog dialog(dialogParent(), caption, platform::InDocumentsFolder(dir), filter);
    dialog.setAcceptMode(accept);
    dialog.setFileMode(mode);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setProxyModel(new ProgramLocaleDates(&dialog));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    if (chosenFilter)
        *chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles();
}

} // namespace

Icon Message::icon() const
{
    switch (flags & 0x70) {
    case vbCritical: return Icon::Critical;
    case vbQuestion: return Icon::Question;
    case vbExclamation: return Icon::Exclamation;
    case vbInformation: return Icon::Information;
    default: return Icon::None;
    }
}

QString applicationTitle()
{
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return name;
}

DialogsOver::DialogsOver(QWidget *window) : m_window(window ? window->window() : nullptr)
{
    g_over.append(m_window);
}

DialogsOver::~DialogsOver()
{
    g_over.removeLast();
    // The dialogs closed, Qt hands the keyboard to the modal window (or the
    // main window) behind: the user is back in the window they acted in.
    QWidget *modal = QApplication::activeModalWidget();
    if (m_window && m_window->isVisible() && QApplication::activeWindow() != m_window
        && (!modal || ownedBy(m_window, modal))) {
        m_window->raise();
        m_window->activateWindow();
    }
}

Dialogs &dialogs() { return g_dialogs ? *g_dialogs : g_qtDialogs; }
void setDialogs(Dialogs *d) { g_dialogs = d; }

int MsgBox(const QString &text, int flags, const QString &title)
{
    Message m{text, title.isEmpty() ? applicationTitle() : title, flags};
    return dialogs().message(m);
}

std::optional<QString> InputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    return dialogs().input(prompt, title.isEmpty() ? applicationTitle() : title, defaultText);
}

int ExecModal(QDialog *dialog)
{
    // A dialog whose loading failed and that does not stay open is not run.
    if (LoadFailed(dialog) && !UnloadedStaysOpen(dialog))
        return QDialog::Rejected;
    return dialogs().exec(dialog);
}

QString Dialogs::saveFileAs(const QString &caption, const QString &dir, const QString &filter, QString *chosenFilter)
{
    const QString path = saveFile(caption, dir, filter);
    if (!path.isEmpty() && chosenFilter)
        *chosenFilter = filter.section(QStringLiteral(";;"), 0, 0);
    return path;
}

namespace {
// The extensions a filter entry names, in its order: "WORD Flie (*.docx *.doc)"
// → docx, doc; none for "所有文件 (*.*)" or "(*)".
QStringList entryExtensions(const QString &entry)
{
    static const QRegularExpression patterns(QStringLiteral("\\(([^)]*)\\)"));
    const QRegularExpressionMatch m = patterns.match(entry);
    QStringList out;
    for (const QString &pattern : (m.hasMatch() ? m.captured(1) : entry).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (pattern.startsWith(QStringLiteral("*.")) && !pattern.mid(2).contains(QLatin1Char('*')))
            out << pattern.mid(2);
    return out;
}
} // namespace

QString WithKindExtension(const QString &path, const QString &entry, const QString &filter)
{
    if (path.isEmpty())
        return path;
    // "name." is a bare name: its dot does not stay before the extension.
    QString name = path;
    while (name.endsWith(QLatin1Char('.')) && !QFileInfo(name.chopped(1)).fileName().isEmpty())
        name.chop(1);
    // A name ending in a kind the filter offers stays as typed.
    const QStringList entries = filter.split(QStringLiteral(";;"));
    for (const QString &offered : entries)
        for (const QString &extension : entryExtensions(offered))
            if (name.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive))
                return name;
    QStringList extensions = entryExtensions(entry);
    if (extensions.isEmpty()) {
        if (!QFileInfo(name).suffix().isEmpty())
            return name;
        extensions = entryExtensions(entries.value(0));
    }
    return extensions.isEmpty() ? path : name + QLatin1Char('.') + extensions.first();
}

QString ReplaceFileQuestion(const QString &path)
{
    return QStringLiteral("“") + QFileInfo(path).fileName() + QStringLiteral("”已存在。\n要替换它吗？");
}

bool AskToReplace(const QString &path, const QString &title)
{
    return MsgBox(ReplaceFileQuestion(path), vbYesNo | vbExclamation | vbDefaultButton2, title) == vbYes;
}

QString SaveFileOfKind(const QString &caption, const QString &dir, const QString &filter, ExistingFile existing)
{
    return SaveFileCompleted(
        caption, dir, filter, [&](const QString &typed, const QString &entry) { return WithKindExtension(typed, entry, filter); },
        existing);
}

QString SaveFileCompleted(const QString &caption, const QString &dir, const QString &filter,
                          const std::function<QString(const QString &typed, const QString &entry)> &complete,
                          ExistingFile existing)
{
    QString start = dir;
    for (;;) {
        QString entry;
        const QString typed = dialogs().saveFileAs(caption, start, filter, &entry);
        if (typed.isEmpty())
            return typed;
        const QString path = complete(typed, entry);
        // The dialog itself asked about the name as it was typed.
        if (existing == ExistingFile::CallerAsks || path == typed || !QFileInfo::exists(path))
            return path;
        if (AskToReplace(path, caption.isEmpty() ? QStringLiteral("另存为") : caption))
            return path;
        start = path; // back to the dialog, at the name it would have replaced
    }
}

bool AskPdfFile(QPrinter &printer, const QString &caption, const QString &proposedName)
{
    const QString path =
        SaveFileOfKind(caption, platform::InDocumentsFolder(proposedName), QStringLiteral("PDF文件 (*.pdf)"));
    if (path.isEmpty())
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return true;
}

void FitTitle(QMessageBox &box)
{
    // The title bar's font is the window manager's (usually bold and a little
    // larger); its buttons and the icon take about 130 pixels.
    QFont titleFont = box.font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 130;
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

int QtDialogs::message(const Message &m)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(m.title);
    box.setText(m.text);
    switch (m.icon()) {
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::None: break;
    }
    struct B { QMessageBox::StandardButton qt; int vb; QString text; };
    QList<B> buttons;
    switch (m.buttons()) {
    case vbOKCancel: buttons = {{QMessageBox::Ok, vbOK, QStringLiteral("确定")}, {QMessageBox::Cancel, vbCancel, QStringLiteral("取消")}}; break;
    case vbAbortRetryIgnore: buttons = {{QMessageBox::Abort, vbAbort, QStringLiteral("终止")}, {QMessageBox::Retry, vbRetry, QStringLiteral("重试")}, {QMessageBox::Ignore, vbIgnore, QStringLiteral("忽略")}}; break;
    case vbYesNoCancel: buttons = {{QMessageBox::Yes, vbYes, QStringLiteral("是")}, {QMessageBox::No, vbNo, QStringLiteral("否")}, {QMessageBox::Cancel, vbCancel, QStringLiteral("取消")}}; break;
    case vbYesNo: buttons = {{QMessageBox::Yes, vbYes, QStringLiteral("是")}, {QMessageBox::No, vbNo, QStringLiteral("否")}}; break;
    case vbRetryCancel: buttons = {{QMessageBox::Retry, vbRetry, QStringLiteral("重试")}, {QMessageBox::Cancel, vbCancel, QStringLiteral("取消")}}; break;
    default: buttons = {{QMessageBox::Ok, vbOK, QStringLiteral("确定")}}; break;
    }
    for (const B &b : buttons) {
        box.addButton(b.qt);
        box.button(b.qt)->setText(b.text);
    }
    int def = (m.flags & vbDefaultButton3) ? 2 : (m.flags & vbDefaultButton2) ? 1 : 0;
    if (def < buttons.size())
        box.setDefaultButton(buttons[def].qt);
    FitTitle(box);
    box.exec();
    auto clicked = box.standardButton(box.clickedButton());
    for (const B &b : buttons)
        if (b.qt == clicked)
            return b.vb;
    // Closed with Esc or the close box: the cancel-like answer.
    if (m.buttons() == vbYesNo)
        return vbNo;
    if (m.buttons() == vbOKOnly)
        return vbOK;
    return vbCancel;
}

std::optional<QString> QtDialogs::input(const QString &prompt, const QString &title, const QString &defaultText)
{
    bool ok = false;
    QString s = QInputDialog::getText(dialogParent(), title, prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return s;
}

int QtDialogs::exec(QDialog *dialog)
{
    // A window without a parent opens over the window it belongs to, unless
    // it placed itself.
    if (!dialog->parentWidget() && !dialog->testAttribute(Qt::WA_Moved))
        if (QWidget *over = dialogParent(); over && over != dialog) {
            const QSize size = dialog->testAttribute(Qt::WA_Resized) ? dialog->size() : dialog->sizeHint();
            dialog->move(over->frameGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
        }
    return dialog->exec();
}

QString QtDialogs::openFile(const QString &caption, const QString &dir, const QString &filter)
{
    return runFileDialog(QFileDialog::AcceptOpen, QFileDialog::ExistingFile, caption, dir, filter).value(0);
}

QStringList QtDialogs::openFiles(const QString &caption, const QString &dir, const QString &filter)
{
    return runFileDialog(QFileDialog::AcceptOpen, QFileDialog::ExistingFiles, caption, dir, filter);
}

QString QtDialogs::saveFile(const QString &caption, const QString &dir, const QString &filter)
{
    return saveFileAs(caption, dir, filter, nullptr);
}

QString QtDialogs::saveFileAs(const QString &caption, const QString &dir, const QString &filter, QString *chosenFilter)
{
    return runFileDialog(QFileDialog::AcceptSave, QFileDialog::AnyFile, caption, dir, filter, chosenFilter).value(0);
}

QString QtDialogs::chooseFolder(const QString &caption, const QString &dir)
{
    return runFileDialog(QFileDialog::AcceptOpen, QFileDialog::Directory, caption, dir, QString()).value(0);
}

std::optional<QFont> QtDialogs::chooseFont(const QFont &initial)
{
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, initial, dialogParent());
    if (!ok)
        return std::nullopt;
    return f;
}

std::optional<QColor> QtDialogs::chooseColor(const QColor &initial)
{
    QColor c = QColorDialog::getColor(initial, dialogParent());
    if (!c.isValid())
        return std::nullopt;
    return c;
}

bool QtDialogs::choosePrinter(QPrinter *printer)
{
    // Qt's dialog proposes its "print to file" name in the working folder
    // (the home folder outside it): the documents folder is made the working
    // folder while the dialog runs, so the proposal lands there.
    const QString working = QDir::currentPath();
    const bool moved = printer->outputFileName().isEmpty() && QDir::setCurrent(platform::DocumentsFolder());
    QPrintDialog dlg(printer, dialogParent());
    const bool accepted = dlg.exec() == QDialog::Accepted;
    if (moved)
        QDir::setCurrent(working);
    return accepted;
}

bool QtDialogs::shellOpen(const QString &pathOrUrl)
{
    QUrl url = QFileInfo::exists(pathOrUrl) ? QUrl::fromLocalFile(pathOrUrl) : QUrl(pathOrUrl);
    return QDesktopServices::openUrl(url);
}

bool QtDialogs::startProgram(const QString &program, const QStringList &args)
{
    return QProcess::startDetached(program, args);
}

// ---- Windows that did not load ----------------------------------------------

namespace {

constexpr const char *kLoadFailed = "tavrinLoadFailed";
constexpr const char *kUnreadLabel = "tavrinUnread";

// How many loads are running (a load inside another's says nothing).
int g_loadDepth = 0;

struct LoadDepth {
    LoadDepth() { ++g_loadDepth; }
    ~LoadDepth() { --g_loadDepth; }
    LoadDepth(const LoadDepth &) = delete;
    LoadDepth &operator=(const LoadDepth &) = delete;
};

std::function<QString(const std::exception &)> &loadFailureText()
{
    static std::function<QString(const std::exception &)> text;
    return text;
}

void closeLater(QWidget *window)
{
    QMetaObject::invokeMethod(
        window, [w = QPointer<QWidget>(window)] {
            if (w)
                platform::CloseScreen(w);
        },
        Qt::QueuedConnection);
}

// Closes the window at its first show (the registry shows a screen after
// making it, and its loading runs while it is made).
class CloseAtShow : public QObject {
public:
    explicit CloseAtShow(QWidget *w) : QObject(w) { w->installEventFilter(this); }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o == parent()) {
            o->removeEventFilter(this);
            closeLater(static_cast<QWidget *>(o));
            deleteLater();
        }
        return false;
    }
};

// A window that stays open when its loading failed: its load, kept to be
// run again, and the band over its top edge while it has not loaded. The
// band says what the window could not read and holds a 刷新; a click on the
// band reads again and says a failure in its box, a click anywhere else
// into the window reads again quietly (a child window that is the only one
// is never activated again) and, when that read succeeded, does nothing
// more: the control under it showed what was never read. While the band
// shows, the window's layout starts below it (a window without one has its
// controls moved down and grows), so that it covers nothing.
class StaysOpenLoad : public QObject {
public:
    StaysOpenLoad(QWidget *w, QString unread, std::function<void()> load,
                  std::function<void(const std::exception &)> report)
        : QObject(w), m_window(w), m_unread(std::move(unread)), m_load(std::move(load)), m_report(std::move(report))
    {
        setObjectName(QStringLiteral("tavrinStaysOpenLoad"));
        w->installEventFilter(this);
    }
    ~StaysOpenLoad() override
    {
        if (qApp)
            qApp->removeEventFilter(this);
    }
    StaysOpenLoad(const StaysOpenLoad &) = delete;
    StaysOpenLoad &operator=(const StaysOpenLoad &) = delete;

    static StaysOpenLoad *of(const QWidget *w)
    {
        return w ? w->findChild<StaysOpenLoad *>(QStringLiteral("tavrinStaysOpenLoad"), Qt::FindDirectChildrenOnly)
                 : nullptr;
    }

    const QString &unread() const { return m_unread; }

    // Runs the load; on failure marks the window and says why (a box, or
    // the words over the window alone).
    bool run(Say say)
    {
        try {
            {
                const LoadDepth depth;
                m_load();
            }
            loaded();
        } catch (const std::exception &e) {
            failed(e, say);
            return false;
        }
        // What the window's activation reads, where it was skipped meanwhile.
        platform::RunSkippedActivations(m_window);
        return true;
    }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_window && (e->type() == QEvent::Resize || e->type() == QEvent::Show) && m_label)
            place();
        if (e->type() == QEvent::MouseButtonPress && m_window->property(kLoadFailed).toBool() && !m_reading) {
            auto *target = qobject_cast<QWidget *>(o);
            // A press a control left goes on to its parents: one read for it.
            const auto *press = static_cast<const QInputEvent *>(e);
            if (target && (target == m_window || m_window->isAncestorOf(target)) && target->window() == m_window->window()
                && press->timestamp() != m_lastPress) {
                m_lastPress = press->timestamp();
                return clickedInto(target);
            }
        }
        return false;
    }

private:
    // A press into the window while it has not read: true when it is taken.
    bool clickedInto(QWidget *target)
    {
        const bool onBand = m_label && (target == m_label || m_label->isAncestorOf(target));
        m_reading = true;
        const bool read = run(onBand ? Say::Box : Say::Quietly);
        m_reading = false;
        return onBand || read;
    }

    void loaded()
    {
        m_window->setProperty(kLoadFailed, false);
        qApp->removeEventFilter(this);
        if (m_label) {
            m_label->hide();
            makeRoom(0);
        }
    }

    void failed(const std::exception &e, Say say)
    {
        m_window->setProperty(kLoadFailed, true);
        // Every press into the window, whichever control takes it.
        qApp->removeEventFilter(this);
        qApp->installEventFilter(this);
        if (say == Say::Box) {
            if (m_report)
                m_report(e);
            else
                SayLoadFailure(e);
        }
        if (!m_label) {
            m_label = new QLabel(m_window);
            m_label->setObjectName(QString::fromLatin1(kUnreadLabel));
            m_label->setWordWrap(true);
            m_label->setAutoFillBackground(true);
            m_label->setCursor(Qt::PointingHandCursor);
            m_label->setStyleSheet(QStringLiteral("QLabel { background: #fff4c2; color: #a00000; padding: 4px;"
                                                  " border-bottom: 1px solid #c0a040; }"));
            // Its press is the band's (eventFilter): it reads, and the
            // button itself does nothing more.
            m_refresh = new QToolButton(m_label);
            m_refresh->setObjectName(QStringLiteral("tavrinUnreadRefresh"));
            m_refresh->setText(QStringLiteral("刷新"));
            m_refresh->setCursor(Qt::PointingHandCursor);
        }
        m_label->setText(UnreadText(m_unread, LoadFailureText(e)));
        m_label->show();
        place();
        m_label->raise();
    }

    void place()
    {
        const int width = m_window->width();
        const int button = m_refresh->sizeHint().width() + 8;
        m_label->setContentsMargins(0, 0, button, 0);
        const int forWidth = m_label->heightForWidth(width);
        const int height = qMax(forWidth > 0 ? forWidth : m_label->sizeHint().height(), m_refresh->sizeHint().height() + 4);
        m_label->setGeometry(0, 0, width, height);
        m_refresh->setGeometry(width - button, (height - m_refresh->sizeHint().height()) / 2, button - 4,
                               m_refresh->sizeHint().height());
        m_label->raise();
        if (m_label->isVisibleTo(m_window))
            makeRoom(height);
    }

    // The window's layout, where it has one, starts `height` below its top;
    // a window without one has its controls moved down by `height`.
    void makeRoom(int height)
    {
        QLayout *layout = m_window->layout();
        if (!layout) {
            moveContents(height);
            return;
        }
        if (!m_topMargin)
            m_topMargin = layout->contentsMargins().top();
        QMargins margins = layout->contentsMargins();
        margins.setTop(*m_topMargin + height);
        if (margins != layout->contentsMargins())
            layout->setContentsMargins(margins);
    }

    // The controls of a window placed without a layout go `height` below
    // its top (back up with 0), and the window (with its MDI frame) grows by
    // as much, so that nothing at its foot is cut.
    void moveContents(int height)
    {
        const int by = height - m_moved;
        if (by == 0)
            return;
        m_moved = height; // before the resize below, whose event places the band again
        const QSize size(m_window->width(), m_window->height() + by);
        if (m_window->minimumSize() == m_window->maximumSize())
            m_window->setFixedSize(size);
        else
            m_window->resize(size);
        if (auto *sub = qobject_cast<QMdiSubWindow *>(m_window->parentWidget()); sub && !sub->isMaximized())
            sub->resize(sub->width(), sub->height() + by);
        for (QWidget *child : m_window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child != m_label && !child->isWindow())
                child->move(child->x(), child->y() + by);
    }

    QWidget *m_window;
    QString m_unread;
    std::function<void()> m_load;
    std::function<void(const std::exception &)> m_report;
    QPointer<QLabel> m_label;
    QToolButton *m_refresh = nullptr;
    std::optional<int> m_topMargin;
    int m_moved = 0; // how far a window without a layout has its controls moved down
    bool m_reading = false;
    quint64 m_lastPress = 0;
};

// The window whose loading `w` is part of: the nearest that loaded through
// LoadWindow, else the window (or MDI child) `w` lies in.
const QWidget *windowOf(const QWidget *w)
{
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (p->property(kLoadFailed).isValid() || p->isWindow() || qobject_cast<const QMdiSubWindow *>(p->parentWidget()))
            return p;
    return w;
}

} // namespace

QString LoadFailureText(const std::exception &e)
{
    if (const auto &text = loadFailureText())
        return text(e);
    return QString::fromUtf8(e.what());
}

void SetLoadFailureText(std::function<QString(const std::exception &)> text) { loadFailureText() = std::move(text); }

void SayLoadFailure(const std::exception &e)
{
    MsgBox(LoadFailureText(e), vbOKOnly | vbInformation, QStringLiteral("系统提示"));
}

bool LoadWindow(QWidget *window, const std::function<void()> &load,
                const std::function<void(const std::exception &)> &report)
{
    if (g_loadDepth > 0) {
        // Inside another window's load: a failure is that load's to say.
        const LoadDepth depth;
        load();
        return true;
    }
    try {
        {
            const LoadDepth depth;
            load();
        }
        return true;
    } catch (const std::exception &e) {
        if (report)
            report(e);
        else
            SayLoadFailure(e);
    }
    CloseUnloadedWindow(window);
    return false;
}

bool LoadWindowStaysOpen(QWidget *window, const QString &unread, const std::function<void()> &load,
                         const std::function<void(const std::exception &)> &report)
{
    if (g_loadDepth > 0)
        return LoadWindow(window, load, report); // the outer load says it
    auto *kept = new StaysOpenLoad(window, unread, load, report);
    const bool loaded = kept->run(Say::Box);
    if (!loaded) {
        // Read again when the user comes back to it (the window's own
        // activation, if it has one, runs after the load).
        platform::OnMdiActivation(window, [] {}, platform::FirstActivation::ByCaller);
    }
    return loaded;
}

bool ReloadWindow(QWidget *window, Say say)
{
    if (!LoadFailed(window))
        return true;
    StaysOpenLoad *kept = StaysOpenLoad::of(window);
    return kept && kept->run(say);
}

bool RefuseUnloaded(QWidget *window)
{
    const QWidget *w = windowOf(window);
    if (!LoadFailed(w))
        return false;
    const StaysOpenLoad *kept = StaysOpenLoad::of(w);
    MsgBox(UnloadedActionText(kept ? kept->unread() : QStringLiteral("本窗口的数据")), vbOKOnly | vbInformation,
           QStringLiteral("系统提示"));
    return true;
}

void ConnectRefusingUnloaded(QAbstractButton *button, QWidget *window, const std::function<void()> &action)
{
    QObject::connect(button, &QAbstractButton::clicked, window, [window, action] {
        if (!RefuseUnloaded(window))
            action();
    });
}

QString UnreadText(const QString &unread, const QString &reason)
{
    return unread + QStringLiteral("没有读出：") + reason + QStringLiteral("。刷新或回到本窗口时再读。");
}

QString UnloadedActionText(const QString &unread)
{
    return unread + QStringLiteral("没有读出，本次操作没有执行。请刷新后再试。");
}

void CloseUnloadedWindow(QWidget *window)
{
    if (!window || LoadFailed(window))
        return;
    window->setProperty(kLoadFailed, true);
    window->setEnabled(false);
    if (window->isVisible())
        closeLater(window);
    else
        new CloseAtShow(window);
}

bool LoadFailed(const QWidget *window)
{
    for (const QWidget *w = window; w; w = w->parentWidget()) {
        if (w->property(kLoadFailed).toBool())
            return true;
        if (w->isWindow() || qobject_cast<const QMdiSubWindow *>(w->parentWidget()))
            break;
    }
    return false;
}

bool UnloadedStaysOpen(const QWidget *window) { return LoadFailed(window) && StaysOpenLoad::of(windowOf(window)); }

} // namespace ui

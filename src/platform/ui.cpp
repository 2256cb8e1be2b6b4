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
#include <QLocale>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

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

int ExecModal(QDialog *dialog) { return dialogs().exec(dialog); }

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

} // namespace

bool LoadWindow(QWidget *window, const std::function<void()> &load,
                const std::function<void(const std::exception &)> &report)
{
    try {
        load();
        return true;
    } catch (const std::exception &e) {
        report(e);
    }
    CloseUnloadedWindow(window);
    return false;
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

bool LoadFailed(const QWidget *window) { return window && window->property(kLoadFailed).toBool(); }

} // namespace ui

// Dialog seam: every message box, input box, modal dialog, file and print
// dialog and shell action of the program goes through ui::dialogs(), so tests
// can replace it with a scripted double that records and answers.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>

class QAbstractButton;
class QDialog;
class QMessageBox;
class QPrinter;
class QWidget;

namespace ui {

// VB-style message box flags: buttons + icon + default button may be or-ed.
enum MsgFlags : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

enum Answer : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

enum class Icon { None, Critical, Question, Exclamation, Information };

struct Message {
    QString text;
    QString title;
    int flags = 0;
    Icon icon() const;
    int buttons() const { return flags & 7; }
};

// The program's title, shown when a message box has no title of its own.
QString applicationTitle();

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual int message(const Message &m) = 0;
    // Returns nullopt when cancelled.
    virtual std::optional<QString> input(const QString &prompt, const QString &title,
                                         const QString &defaultText) = 0;
    // Runs a modal dialog; returns QDialog::exec()'s result.
    virtual int exec(QDialog *dialog) = 0;
    // Empty text when cancelled. File and folder dialogs start in the
    // documents folder unless the caller names a folder (or a file) of its own.
    virtual QString openFile(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QStringList openFiles(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString saveFile(const QString &caption, const QString &dir, const QString &filter) = 0;
    // The save dialog that also tells which entry of the filter was chosen
    // (`chosenFilter`, set when a name comes back). Without a dialog that
    // knows, the filter's first entry counts as chosen.
    virtual QString saveFileAs(const QString &caption, const QString &dir, const QString &filter,
                               QString *chosenFilter);
    virtual QString chooseFolder(const QString &caption, const QString &dir) = 0;
    virtual std::optional<QFont> chooseFont(const QFont &initial) = 0;
    virtual std::optional<QColor> chooseColor(const QColor &initial) = 0;
    // The printer dialog; false when cancelled.
    virtual bool choosePrinter(QPrinter *printer) = 0;
    // The shell's "open" action on a file or address.
    virtual bool shellOpen(const QString &pathOrUrl) = 0;
    // Starts a program detached; false when it could not be started.
    virtual bool startProgram(const QString &program, const QStringList &args) = 0;
};

// While it lives, the program's dialogs, messages and pickers come up over
// `window` (its window), the window whose action is under way, unless a
// modal window that blocks it is up: a window of its own opened over a
// modal one (付款申请书 over 财务凭证打印) keeps its dialogs over itself, not
// over the modal window behind. When it ends, the user is back in that
// window, in front of the modal window that owns it. Nests: the innermost
// counts.
class DialogsOver {
public:
    explicit DialogsOver(QWidget *window);
    ~DialogsOver();
    DialogsOver(const DialogsOver &) = delete;
    DialogsOver &operator=(const DialogsOver &) = delete;

private:
    QPointer<QWidget> m_window;
};

// The active seam (the real Qt dialogs unless a test installed another).
Dialogs &dialogs();
// Installs a seam; nullptr restores the real dialogs. Not owned.
void setDialogs(Dialogs *d);

// VB's MsgBox: text, flags, title (empty title → the program's title).
int MsgBox(const QString &text, int flags = vbOKOnly, const QString &title = QString());
// Widens a message box so that the window manager's title bar shows its whole
// title ("系统提示", not "系…示").
void FitTitle(QMessageBox &box);
std::optional<QString> InputBox(const QString &prompt, const QString &title = QString(),
                                const QString &defaultText = QString());
int ExecModal(QDialog *dialog);

// Who asks before a name SaveFileOfKind completed replaces a file there.
enum class ExistingFile {
    AskToReplace, // SaveFileOfKind, as the save dialog would
    CallerAsks,   // the caller, in words of its own, before it writes
};

// Asks where to save a file the program writes in a kind of its own (a PDF,
// a Word or RTF document). A name ending in an extension the filter offers
// stays as typed; any other gets the first extension of the chosen entry
// ("yijian" with "RTF 文档 (*.rtf)" chosen → "yijian.rtf", "yijian." the
// same). Under an entry naming no extension ("所有文件 (*.*)") a name with an
// extension of its own stays, and a bare name gets the first entry's.
// The dialog asked about the name as typed; where the completed name is
// another file that exists, the user is asked (ReplaceFileQuestion, Yes or
// No, No the default) before it is handed back, and No goes back to the
// dialog at that name. Empty when cancelled.
QString SaveFileOfKind(const QString &caption, const QString &dir, const QString &filter,
                       ExistingFile existing = ExistingFile::AskToReplace);
// The same, where the window completes the chosen name in a way of its own
// (`complete` is given the name as typed and the chosen entry of `filter`):
// the completed name is asked about as above.
QString SaveFileCompleted(const QString &caption, const QString &dir, const QString &filter,
                          const std::function<QString(const QString &typed, const QString &entry)> &complete,
                          ExistingFile existing = ExistingFile::AskToReplace);
// The completion SaveFileOfKind makes: `path` for the chosen `entry` of `filter`.
QString WithKindExtension(const QString &path, const QString &entry, const QString &filter);
// "“yijian.docx”已存在。\n要替换它吗？"
QString ReplaceFileQuestion(const QString &path);
// Asks that question of `path` under `title` (Yes or No, No the default):
// true for Yes.
bool AskToReplace(const QString &path, const QString &title);
// Where a print goes to a PDF file the user names (no printer installed):
// asks through SaveFileOfKind, starting at `proposedName` in the documents
// folder (the folder alone when empty), and makes `printer` write a PDF
// there. False when cancelled: the printer is left as it was.
bool AskPdfFile(QPrinter &printer, const QString &caption, const QString &proposedName = QString());

// ---- Windows that read when they open ------------------------------------
//
// Every window that reads the database when it opens (a menu screen, a
// window or dialog another window opens, a panel inside one) reads through
// LoadWindow, from its construction (the registry makes the window, the
// load runs, then the registry shows it), or at its first show where the
// opener hands it its context after making it. One path whatever opened it:
//
//   - the load succeeds: nothing more;
//   - it fails: one box says why (the window's own `report`, else
//     SayLoadFailure: the lost connection's or lock wait's sentence alone),
//     and the window goes on as it was made to:
//       Unloaded::Closes     its controls are disabled at once and it closes
//                            as soon as it is shown (CloseUnloadedWindow); a
//                            modal dialog is not run at all (ExecModal);
//       Unloaded::StaysOpen  it opens, and says in a band over its top edge
//                            what it could not read (UnreadText), the
//                            window's layout moved down below the band; it
//                            reads again on the band's 刷新 or a click on the
//                            band (a failure boxed), its own 刷新
//                            (ReloadWindow), a click anywhere into it (quietly;
//                            a click whose read succeeded does nothing more),
//                            and when it becomes the active child window again
//                            (OnMdiActivation runs the load before the window's
//                            own activation); a read again that succeeds runs
//                            the activation skipped meanwhile, so the window
//                            shows what an opening shows; until a load
//                            succeeds, its saves write nothing and say why
//                            (RefuseUnloaded);
//   - a load that runs inside another window's load (a panel inside its
//     window, a list the window's load fills through a helper that loads
//     itself) says nothing: its failure is the outer load's, which says it
//     once. So a window never shows more than one box for one opening.
//
// While a window's loading has failed, LoadFailed is true: nothing is saved
// from it.

enum class Unloaded { Closes, StaysOpen };

// The words of a failed loading's box where the window names none of its
// own: the lost connection's or the lock wait's sentence alone, else the
// failure's description. The database layer sets how a failure of its own
// reads (SetLoadFailureText), once at start.
QString LoadFailureText(const std::exception &e);
void SetLoadFailureText(std::function<QString(const std::exception &)> text);
// The box of a failed loading (information icon, "系统提示").
void SayLoadFailure(const std::exception &e);

// A window's loading: the lists and choices it reads when it is made, which
// its saves write back. When `load` throws, `report` says why (the window's
// own box; SayLoadFailure when empty) and the window closes
// (CloseUnloadedWindow). True when the window loaded.
bool LoadWindow(QWidget *window, const std::function<void()> &load,
                const std::function<void(const std::exception &)> &report = {});
// The same for a window that still opens when its loading fails: `unread`
// names in words what it reads ("办公桌的文件列表"), shown with the reason
// over the window's top edge; `load` is kept and run again by ReloadWindow
// and at the window's next activation until it succeeds.
bool LoadWindowStaysOpen(QWidget *window, const QString &unread, const std::function<void()> &load,
                         const std::function<void(const std::exception &)> &report = {});
// How a reload says a failure.
enum class Say { Box, Quietly };
// Reads a window whose loading failed again (LoadWindowStaysOpen): true
// when it is loaded now, or was already. A failure is boxed (Say::Box: the
// user pressed 刷新) or left to the words over the window (Say::Quietly: its
// activation). For a window that closes when its load failed: false.
bool ReloadWindow(QWidget *window, Say say = Say::Box);
// A save-like action of `window` (or of a window inside it): when the
// window's loading failed, says so (UnloadedActionText) and returns true,
// and the action writes nothing.
bool RefuseUnloaded(QWidget *window);
// Connects a click of `button` to `action`, refused as RefuseUnloaded says
// while `window`'s loading has failed.
void ConnectRefusingUnloaded(QAbstractButton *button, QWidget *window, const std::function<void()> &action);
// "<unread>没有读出：<reason>。刷新或回到本窗口时再读。"
QString UnreadText(const QString &unread, const QString &reason);
// "<unread>没有读出，本次操作没有执行。请刷新后再试。"
QString UnloadedActionText(const QString &unread);
// A window whose loading failed (its box has said why): its controls are
// disabled at once, so nothing is typed into it or saved from it, and it
// closes as soon as it is shown (on the next turn of the event loop when it
// is shown already): an MDI child with its sub-window.
void CloseUnloadedWindow(QWidget *window);
// Whether the loading of `window` (or of the window it lies in) failed and
// has not succeeded since: it saves nothing.
bool LoadFailed(const QWidget *window);
// Whether `window` failed to load and stays open (LoadWindowStaysOpen).
bool UnloadedStaysOpen(const QWidget *window);

// The real dialogs (used by the program).
class QtDialogs : public Dialogs {
public:
    int message(const Message &m) override;
    std::optional<QString> input(const QString &prompt, const QString &title,
                                 const QString &defaultText) override;
    int exec(QDialog *dialog) override;
    QString openFile(const QString &caption, const QString &dir, const QString &filter) override;
    QStringList openFiles(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFile(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFileAs(const QString &caption, const QString &dir, const QString &filter,
                       QString *chosenFilter) override;
    QString chooseFolder(const QString &caption, const QString &dir) override;
    std::optional<QFont> chooseFont(const QFont &initial) override;
    std::optional<QColor> chooseColor(const QColor &initial) override;
    bool choosePrinter(QPrinter *printer) override;
    bool shellOpen(const QString &pathOrUrl) override;
    bool startProgram(const QString &program, const QStringList &args) override;
};

} // namespace ui

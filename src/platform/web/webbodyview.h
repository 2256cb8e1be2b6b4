// The view of HTML document bodies (in place of the old web browser
// control), over the web engine of the module tavrin_web, loaded when the
// first view is made. The page's own scripts never run; the view
// runs its own small scripts in an isolated world to read and replace the
// body. Loading is asynchronous: Navigate() returns at once, bodyLoaded()
// and isLoaded() tell when the page is there. The synchronous calls
// (BodyHtml, setBodyHtml, Print, waitLoaded) run the event loop until their
// answer arrives or the time runs out.
#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QPrinter;

namespace platform {

class WebBodyEngine;

class WebBodyView : public QWidget {
    Q_OBJECT
public:
    enum class PageWidth { A4Portrait, A4Landscape };
    // Widths of the view for an A4 page, portrait and landscape.
    static constexpr int A4PortraitWidthTwips = 10200;
    static constexpr int A4LandscapeWidthTwips = 15880;
    static constexpr int DefaultTimeoutMs = 20000;
    // A page that is there answers a script at once: one that gives no
    // answer within this time is taken for dead.
    static constexpr int AnswerTimeoutMs = 5000;

    explicit WebBodyView(QWidget *parent = nullptr);
    ~WebBodyView() override;

    // Writes a working file for the view: UTF-8 with a byte-order mark and
    // the character set declared as utf-8 (see html::withUtf8Charset),
    // through the one writer of files (platform::ReplacedFile, not synced:
    // every opening writes it again). Pictures named relative to it are read
    // from beside it. False when the file cannot be written.
    static bool writeWorkingFile(const QString &path, const QString &html);

    // Loads a local file (its pictures relative to its folder).
    void Navigate(const QString &path);
    // Shows a body: writes its working file at `path` (as writeWorkingFile)
    // and loads it. A large body is drawn in two steps: the file holds its
    // page up to a first screenful (html::cutBody), which the engine lays
    // out and draws at once, and the rest is appended to it once that is
    // drawn. Whatever is read back (BodyHtml, bodyHtml, setBodyHtml, Print)
    // is the whole body: a read first appends what has not arrived yet, and
    // reads nothing when that cannot be done. False when the file cannot be
    // written (nothing is loaded then).
    bool showBody(const QString &path, const QString &html);
    // Markup characters of a body drawn in the first step; a body up to
    // four times as long is drawn whole at once.
    static constexpr qsizetype FirstPartChars = 32 * 1024;
    // Loads the current page again.
    void Refresh();
    // The last load has finished successfully.
    bool isLoaded() const { return loaded_; }
    // A load has started and not finished yet.
    bool isLoading() const { return loading_; }
    // Waits until the page has loaded; false when loading failed or took
    // longer than timeoutMs.
    bool waitLoaded(int timeoutMs = DefaultTimeoutMs);

    // The markup of the body, with the live state of its form fields
    // written into it: typed values as value="...", ticks as checked, the
    // chosen options as selected, text areas with their text. Nothing
    // (std::nullopt) when the body could not be read: no page loaded, no
    // engine, no body in the page, or no answer within timeoutMs (the wait
    // for a page still loading and for its answer together). A body that is
    // there but empty is an empty text.
    std::optional<QString> BodyHtml(int timeoutMs = DefaultTimeoutMs);
    // The same, delivered to `done` when it is there.
    void bodyHtml(std::function<void(const std::optional<QString> &)> done);
    // Replaces the body's markup (its scripts do not run). False when no
    // page is loaded.
    bool setBodyHtml(const QString &html, int timeoutMs = DefaultTimeoutMs);

    // Prints the page once it has loaded: with the print dialog (through the
    // dialog seam; false when cancelled) or straight to `printer` (a default
    // printer when null). False when the page did not load within timeoutMs
    // or printing failed.
    bool Print(bool withDialog, QPrinter *printer = nullptr, int timeoutMs = DefaultTimeoutMs);

    // The page shown (empty before the first load).
    QUrl url() const;
    // Runs a script in a world apart from the page's own scripts and returns
    // its answer; `answered` false when none came within timeoutMs.
    QVariant runScript(const QString &script, int timeoutMs = DefaultTimeoutMs, bool *answered = nullptr);
    // Whether the web engine could be loaded (its reason in the log if not).
    bool hasEngine() const { return engine_ != nullptr; }

    // The engine of every view made afterwards, in place of the web engine
    // module's: tests stand in an engine that fails to load or never answers.
    // An empty function goes back to the module.
    using EngineFactory = std::function<WebBodyEngine *(QWidget *parent)>;
    static void setEngineFactory(EngineFactory factory);

    // Fixes the view's width to the page width.
    void setPageWidth(PageWidth width);
    static int pageWidthTwips(PageWidth width);
    // The width in pixels a view needs to draw a body's page whole: the
    // width its sealed block (the division that carries the seal at its
    // right edge) declares, with the page's margins and the room of a
    // vertical scroll bar; 0 when the body declares none.
    static int pageWidthPixels(const QString &html);

Q_SIGNALS:
    // A load has finished (ok: the page is there). A page whose renderer
    // ended is gone: the view says so as a load that failed.
    void bodyLoaded(bool ok);

private:
    // The script that reads or changes the body, with what completes a body
    // shown in two steps put first.
    QString bodyScript(const QString &script) const;
    void sendRest();

    WebBodyEngine *engine_ = nullptr;
    bool loaded_ = false;
    bool loading_ = false;
    // The page of the body shown in two steps and the rest to append to it
    // (see showBody); empty when the page shown is whole.
    QUrl splitPage_;
    QStringList rest_;
};

} // namespace platform

// The web engine of the HTML body view, built as the module tavrin_web: a
// QWebEngineView with the page's own scripts, windows and plug-ins off.
#include "platform/web/webbodyengine.h"

#include <QPrinter>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// Widget and engine in one object: Qt's load signals go out through the two handlers given to
// setHandlers and are dropped until those are set. Both ways of printing answer through m_printed,
// which holds one callback, so one print may run at a time.
class EngineView final : public QWebEngineView, public platform::WebBodyEngine {
public:
    explicit EngineView(QWidget *parent) : QWebEngineView(parent)
    {
        QWebEngineSettings *s = settings();
        // This switch governs the page's own world; runScript works in another one and is not
        // stopped by it.
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        // A page from a local file can show pictures lying beside it, while the next line keeps it
        // from reaching remote addresses.
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
        s->setDefaultTextEncoding(QStringLiteral("utf-8"));
        connect(this, &QWebEngineView::loadStarted, this, [this] {
            if (m_started)
                m_started();
        });
        connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
            if (m_finished)
                m_finished(ok);
        });
        // A renderer that ended takes its page with it: nothing of it can be
        // read any more, as after a load that failed.
        connect(page(), &QWebEnginePage::renderProcessTerminated, this, [this] {
            if (m_finished)
                m_finished(false);
        });
        connect(this, &QWebEngineView::printFinished, this, [this](bool ok) {
            // The callback is taken out before it is called, so it may start the next print from
            // within.
            if (auto done = std::exchange(m_printed, {}))
                done(ok);
        });
        connect(page(), &QWebEnginePage::pdfPrintingFinished, this, [this](const QString &, bool ok) {
            if (auto done = std::exchange(m_printed, {}))
                done(ok);
        });
    }
    ~EngineView() override
    {
        // The members below are gone before the base view is torn down; a signal sent during that
        // would run a lambda on destroyed handlers.
        disconnect(this, nullptr, this, nullptr);
        disconnect(page(), nullptr, this, nullptr);
    }

    QWidget *widget() override { return this; }
    void setHandlers(std::function<void()> started, std::function<void(bool)> finished) override
    {
        m_started = std::move(started);
        m_finished = std::move(finished);
    }
    void load(const QUrl &url) override { QWebEngineView::load(url); }
    void reload() override { QWebEngineView::reload(); }
    QUrl url() const override { return QWebEngineView::url(); }
    void runScript(const QString &script, std::function<void(const QVariant &)> done) override
    {
        page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, std::move(done));
    }
    void printToPdf(const QString &file, const QPageLayout &layout, const QPageRanges &ranges,
                    std::function<void(bool)> done) override
    {
        m_printed = std::move(done);
        page()->printToPdf(file, layout, ranges);
    }
    void print(QPrinter *printer, std::function<void(bool)> done) override
    {
        // The printer must stay alive until printFinished: this call returns before the printing
        // is done.
        m_printed = std::move(done);
        QWebEngineView::print(printer);
    }

private:
    std::function<void()> m_started;
    std::function<void(bool)> m_finished;
    std::function<void(bool)> m_printed;
};

} // namespace

// C linkage keeps the exported name plain, so that it can be looked up in the loaded module. A
// parent, when given, owns the view.
extern "C" Q_DECL_EXPORT platform::WebBodyEngine *tavrin_web_create(QWidget *parent)
{
    return new EngineView(parent);
}

#include "platform/web/webbodyview.h"

#include "platform/htmltags.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QPrinter>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <memory>

namespace platform {

namespace {

// Writes the live state of the form fields into their markup and returns
// the body's markup. Runs in the view's isolated world, which shares the
// page's DOM but none of its scripts.
const char *kBodyScript = R"JS(
(function () {
  if (!document.body) return null;
  var fields = document.body.querySelectorAll('input, textarea, select');
  for (var i = 0; i < fields.length; i++) {
    var e = fields[i];
    var tag = e.tagName.toLowerCase();
    if (tag === 'input') {
      var type = (e.getAttribute('type') || 'text').toLowerCase();
      if (type === 'checkbox' || type === 'radio') {
        if (e.checked) e.setAttribute('checked', 'checked'); else e.removeAttribute('checked');
      } else if (type !== 'file') {
        e.setAttribute('value', e.value);
      }
    } else if (tag === 'textarea') {
      e.textContent = e.value;
    } else {
      for (var j = 0; j < e.options.length; j++) {
        var o = e.options[j];
        if (o.selected) o.setAttribute('selected', 'selected'); else o.removeAttribute('selected');
      }
    }
  }
  return document.body.innerHTML;
})()
)JS";

// Runs the event loop until `done` is set or the time is up.
struct Wait {
    QEventLoop loop;
    bool done = false;
    bool timedOut = false;
    bool run(int timeoutMs)
    {
        if (done)
            return true;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, [this] {
            timedOut = true;
            loop.quit();
        });
        timer.start(timeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        return done;
    }
    void finish()
    {
        done = true;
        loop.quit();
    }
};

} // namespace

WebBodyView::WebBodyView(QWidget *parent) : QWebEngineView(parent)
{
    QWebEngineSettings *s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    s->setDefaultTextEncoding(QStringLiteral("utf-8"));
    connect(this, &QWebEngineView::loadStarted, this, [this] {
        loaded_ = false;
        loading_ = true;
    });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        loaded_ = ok;
        loading_ = false;
        Q_EMIT bodyLoaded(ok);
    });
}

WebBodyView::~WebBodyView()
{
    // The view below ends its page after this body; a load it cuts short must
    // not reach the handlers above, which write this object's members.
    disconnect(this, nullptr, this, nullptr);
}

bool WebBodyView::writeWorkingFile(const QString &path, const QString &html)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("\xEF\xBB\xBF");
    file.write(html::withUtf8Charset(html).toUtf8());
    return file.commit();
}

void WebBodyView::Navigate(const QString &path)
{
    loaded_ = false;
    loading_ = true;
    load(QUrl::fromLocalFile(path));
}

void WebBodyView::Refresh()
{
    loaded_ = false;
    loading_ = true;
    reload();
}

bool WebBodyView::waitLoaded(int timeoutMs)
{
    if (loaded_ || !loading_)
        return loaded_;
    Wait wait;
    const auto c = connect(this, &WebBodyView::bodyLoaded, &wait.loop, [&wait](bool) { wait.finish(); });
    wait.run(timeoutMs);
    disconnect(c);
    return loaded_;
}

QVariant WebBodyView::runScript(const QString &script, int timeoutMs, bool *answered)
{
    // The answer may come after the time is up: it then goes nowhere.
    struct State {
        QVariant result;
        Wait *wait = nullptr;
    };
    auto state = std::make_shared<State>();
    Wait wait;
    state->wait = &wait;
    page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [state](const QVariant &v) {
        state->result = v;
        if (state->wait)
            state->wait->finish();
    });
    const bool ok = wait.run(timeoutMs);
    state->wait = nullptr;
    if (answered)
        *answered = ok;
    return state->result;
}

QString WebBodyView::BodyHtml(int timeoutMs)
{
    if (!waitLoaded(timeoutMs))
        return QString();
    return runScript(QString::fromLatin1(kBodyScript), timeoutMs, nullptr).toString();
}

void WebBodyView::bodyHtml(std::function<void(const QString &)> done)
{
    if (!loaded_) {
        done(QString());
        return;
    }
    page()->runJavaScript(QString::fromLatin1(kBodyScript), QWebEngineScript::ApplicationWorld,
                          [done = std::move(done)](const QVariant &v) { done(v.toString()); });
}

bool WebBodyView::setBodyHtml(const QString &html, int timeoutMs)
{
    if (!waitLoaded(timeoutMs))
        return false;
    // The markup goes in as a JSON string, so that no character of it can
    // end the script.
    const QByteArray literal = QJsonDocument(QJsonArray{html}).toJson(QJsonDocument::Compact);
    const QString script = QStringLiteral("(function (h) { if (!document.body) return false; "
                                          "document.body.innerHTML = h[0]; return true; })(")
        + QString::fromUtf8(literal) + QStringLiteral(")");
    bool answered = false;
    const QVariant r = runScript(script, timeoutMs, &answered);
    return answered && r.toBool();
}

bool WebBodyView::Print(bool withDialog, QPrinter *printer, int timeoutMs)
{
    if (!waitLoaded(timeoutMs))
        return false;
    std::unique_ptr<QPrinter> own;
    if (!printer) {
        own = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = own.get();
    }
    if (withDialog && !ui::dialogs().choosePrinter(printer))
        return false;
    Wait wait;
    bool success = false;
    QMetaObject::Connection c;
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        // To a PDF file: Chromium writes it itself, text kept as text.
        c = connect(page(), &QWebEnginePage::pdfPrintingFinished, &wait.loop, [&](const QString &, bool ok) {
            success = ok;
            wait.finish();
        });
        page()->printToPdf(printer->outputFileName(), printer->pageLayout(), printer->pageRanges());
    } else {
        c = connect(this, &QWebEngineView::printFinished, &wait.loop, [&](bool ok) {
            success = ok;
            wait.finish();
        });
        print(printer);
    }
    // No time limit here: the page is there, and the view paints on the
    // printer until it reports the end, so the printer must not go away
    // before.
    while (!wait.done)
        wait.run(timeoutMs);
    disconnect(c);
    return success;
}

int WebBodyView::pageWidthTwips(PageWidth width)
{
    return width == PageWidth::A4Landscape ? A4LandscapeWidthTwips : A4PortraitWidthTwips;
}

void WebBodyView::setPageWidth(PageWidth width)
{
    setFixedWidth(TwipsToPixelsX(pageWidthTwips(width)));
}

} // namespace platform

#include "platform/web/webbodyview.h"

#include "platform/bodycut.h"
#include "platform/htmltags.h"
#include "platform/modules.h"
#include "platform/replacedfile.h"
#include "platform/web/webbodyengine.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QOpenGLContext>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

// Qt's own: the context that every OpenGL context made with
// Qt::AA_ShareOpenGLContexts shares with.
void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace platform {

namespace {

QOpenGLContext *g_sharedContext = nullptr;

WebBodyView::EngineFactory &engineFactory()
{
    static WebBodyView::EngineFactory factory;
    return factory;
}

// The body as the script answered it: a text, or nothing (no body, no
// answer).
std::optional<QString> bodyAnswer(const QVariant &answer)
{
    if (answer.typeId() != QMetaType::QString)
        return std::nullopt;
    return answer.toString();
}

// The web engine draws through OpenGL contexts shared with the program's
// (Qt::AA_ShareOpenGLContexts and Qt's global shared context). Qt makes the
// shared context when the application starts with the attribute set, which
// loads the system's OpenGL driver before the login window shows; the
// program sets the attribute once the application is made, and the shared
// context is made here, the first time a page is shown, before the engine is
// loaded. Where the application made one already, that one is used.
void shareOpenGlContexts()
{
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (QOpenGLContext::globalShareContext())
        return;
    g_sharedContext = new QOpenGLContext;
    g_sharedContext->create();
    qt_gl_set_global_share_context(g_sharedContext);
    // Released while the windowing system is still there (Qt calls its post
    // routines first thing when the application ends).
    qAddPostRoutine([] {
        qt_gl_set_global_share_context(nullptr);
        delete g_sharedContext;
        g_sharedContext = nullptr;
    });
}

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

// Takes the rest of a body shown in two steps (WebBodyView::showBody): it
// stays in the isolated world until the first part has been drawn, then goes
// into the page at the start of the frame after (an isolated world's timers
// do not run while the page's scripts are off; its animation frames do). A
// read calls tavrinBodyRest() first: it appends the rest at once if that has
// not happened yet, and says whether the body is whole.
const char *kRestScript = R"JS(
(function (rest) {
  var done = false, whole = false;
  window.tavrinBodyRest = function () {
    if (!done) {
      done = true;
      try {
        var into = [document.body];
        for (var i = 1; i < rest.length; i++)
          into.push(into[i - 1] ? into[i - 1].lastElementChild : null);
        whole = into.every(function (e) { return !!e; });
        for (var j = rest.length - 1; whole && j >= 0; j--)
          if (rest[j]) into[j].insertAdjacentHTML('beforeend', rest[j]);
      } catch (e) {
        whole = false;
      }
      rest = null;
    }
    return whole;
  };
  requestAnimationFrame(function () { requestAnimationFrame(window.tavrinBodyRest); });
  return true;
})
)JS";

// A value as a script literal (a JSON text), so that no character of it can
// end the script.
QString scriptLiteral(const QJsonArray &values)
{
    return QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
}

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

WebBodyView::WebBodyView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (engineFactory()) {
        engine_ = engineFactory()(this);
    } else {
        QString why;
        shareOpenGlContexts();
        const auto create = reinterpret_cast<TavrinWebCreate>(ModuleFunction(QStringLiteral("tavrin_web"), "tavrin_web_create", &why));
        if (!create) {
            qWarning("HTML body view without a web engine: %s", qPrintable(why));
            return;
        }
        engine_ = create(this);
    }
    layout->addWidget(engine_->widget());
    setFocusProxy(engine_->widget());
    engine_->setHandlers(
        [this] {
            loaded_ = false;
            loading_ = true;
        },
        [this](bool ok) {
            if (ok && !rest_.isEmpty() && engine_->url() == splitPage_)
                sendRest();
            loaded_ = ok;
            loading_ = false;
            Q_EMIT bodyLoaded(ok);
        });
}

WebBodyView::~WebBodyView()
{
    // The engine ends its page after this body; a load it cuts short must
    // not reach the handlers above, which write this object's members.
    if (engine_) {
        engine_->setHandlers({}, {});
        delete engine_->widget();
    }
}

QUrl WebBodyView::url() const { return engine_ ? engine_->url() : QUrl(); }

void WebBodyView::setEngineFactory(EngineFactory factory) { engineFactory() = std::move(factory); }

bool WebBodyView::writeWorkingFile(const QString &path, const QString &html)
{
    ReplacedFile file(path, ReplacedFile::Sync::None);
    return file.write("\xEF\xBB\xBF" + html::withUtf8Charset(html).toUtf8()) && file.commit();
}

void WebBodyView::Navigate(const QString &path)
{
    if (!engine_)
        return;
    splitPage_.clear();
    rest_.clear();
    loaded_ = false;
    loading_ = true;
    engine_->load(QUrl::fromLocalFile(path));
}

bool WebBodyView::showBody(const QString &path, const QString &html)
{
    html::BodyCut cut;
    if (html.size() > 4 * FirstPartChars)
        cut = html::cutBody(html, FirstPartChars);
    if (!writeWorkingFile(path, cut.cut() ? cut.first : html))
        return false;
    Navigate(path);
    if (engine_ && cut.cut()) {
        splitPage_ = QUrl::fromLocalFile(path);
        rest_ = cut.rest;
    }
    return true;
}

void WebBodyView::sendRest()
{
    engine_->runScript(QString::fromLatin1(kRestScript) + QLatin1Char('(') + scriptLiteral(QJsonArray::fromStringList(rest_))
                           + QLatin1Char(')'),
                       [](const QVariant &) {});
}

QString WebBodyView::bodyScript(const QString &script) const
{
    if (rest_.isEmpty() || !engine_ || engine_->url() != splitPage_)
        return script;
    return QStringLiteral("(function () { if (typeof window.tavrinBodyRest !== 'function' || !window.tavrinBodyRest())"
                          " return null; return (")
        + script + QStringLiteral("); })()");
}

void WebBodyView::Refresh()
{
    if (!engine_)
        return;
    loaded_ = false;
    loading_ = true;
    engine_->reload();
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
    if (!engine_) {
        if (answered)
            *answered = false;
        return {};
    }
    auto state = std::make_shared<State>();
    Wait wait;
    state->wait = &wait;
    engine_->runScript(script, [state](const QVariant &v) {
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

std::optional<QString> WebBodyView::BodyHtml(int timeoutMs)
{
    // One time limit for the load and the answer.
    const QDeadlineTimer deadline(timeoutMs);
    if (!engine_ || !waitLoaded(timeoutMs))
        return std::nullopt;
    bool answered = false;
    const QVariant answer = runScript(bodyScript(QString::fromLatin1(kBodyScript)),
                                      int(qMax<qint64>(1, deadline.remainingTime())), &answered);
    if (!answered)
        return std::nullopt;
    return bodyAnswer(answer);
}

void WebBodyView::bodyHtml(std::function<void(const std::optional<QString> &)> done)
{
    if (!loaded_ || !engine_) {
        done(std::nullopt);
        return;
    }
    engine_->runScript(bodyScript(QString::fromLatin1(kBodyScript)),
                       [done = std::move(done)](const QVariant &v) { done(bodyAnswer(v)); });
}

bool WebBodyView::setBodyHtml(const QString &html, int timeoutMs)
{
    if (!waitLoaded(timeoutMs))
        return false;
    // The markup goes in as a script literal. A body shown in two steps is
    // whole before it is replaced, so that its rest is not appended to the
    // new one afterwards.
    const QString script = QStringLiteral("(function (h) { if (!document.body) return false; "
                                          "document.body.innerHTML = h[0]; return true; })(")
        + scriptLiteral(QJsonArray{html}) + QStringLiteral(")");
    bool answered = false;
    const QVariant r = runScript(bodyScript(script), timeoutMs, &answered);
    return answered && r.toBool();
}

bool WebBodyView::Print(bool withDialog, QPrinter *printer, int timeoutMs)
{
    if (!engine_ || !waitLoaded(timeoutMs))
        return false;
    // Only a whole body is printed.
    const QString whole = bodyScript(QStringLiteral("true"));
    if (whole != QLatin1String("true")) {
        bool answered = false;
        if (!runScript(whole, timeoutMs, &answered).toBool() || !answered)
            return false;
    }
    std::unique_ptr<QPrinter> own;
    if (!printer) {
        own = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = own.get();
    }
    if (withDialog && !ui::dialogs().choosePrinter(printer))
        return false;
    // The answer may come after this call has given up waiting: it then goes
    // nowhere.
    auto state = std::make_shared<std::pair<Wait *, bool>>(nullptr, false);
    Wait wait;
    state->first = &wait;
    auto done = [state](bool ok) {
        state->second = ok;
        if (state->first)
            state->first->finish();
    };
    const bool toPdf = printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty();
    const bool newPdf = toPdf && !QFileInfo::exists(printer->outputFileName());
    if (toPdf)
        // To a PDF file: the engine writes it itself, text kept as text.
        engine_->printToPdf(printer->outputFileName(), printer->pageLayout(), printer->pageRanges(), done);
    else
        engine_->print(printer, done);
    // No time limit here: the page is there, and the view paints on the
    // printer until it reports the end, so the printer must not go away
    // before.
    while (!wait.done)
        wait.run(timeoutMs);
    state->first = nullptr;
    const bool success = state->second;
    // The engine makes its files for their owner alone; a PDF it made gets
    // the permissions of the program's other new files.
    if (success && newPdf)
        TakeNewFilePermissions(printer->outputFileName());
    return success;
}

int WebBodyView::pageWidthPixels(const QString &html)
{
    // The block's opening tag, and the width its style declares (CSS units:
    // 96 pixels to the inch).
    static const QRegularExpression block(QStringLiteral("<div[^>]*id\\s*=\\s*[\"']?GZimgdiv[^>]*>"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression width(QStringLiteral("(?:^|[;\"'\\s])width\\s*:\\s*([0-9.]+)\\s*(cm|mm|in|pt|px)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch tag = block.match(html);
    if (!tag.hasMatch())
        return 0;
    const QRegularExpressionMatch w = width.match(tag.captured(0));
    if (!w.hasMatch())
        return 0;
    const double value = w.captured(1).toDouble();
    const QString unit = w.captured(2).toLower();
    const double perUnit = unit == u"cm" ? 96 / 2.54 : unit == u"mm" ? 96 / 25.4 : unit == u"in" ? 96.0 : unit == u"pt" ? 96 / 72.0 : 1.0;
    // The page's body margin (8 pixels a side) and a scroll bar.
    constexpr int kMargins = 2 * 8;
    constexpr int kScrollBar = 17;
    return int(std::ceil(value * perUnit)) + kMargins + kScrollBar;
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

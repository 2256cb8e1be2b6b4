// What the HTML body view needs of a web engine. The engine lives in the
// module tavrin_web (over QtWebEngine), which the view loads the first time
// one is made; the rest of the program never links the engine.
#pragma once

#include <QPageLayout>
#include <QPageRanges>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

class QPrinter;
class QWidget;

namespace platform {

class WebBodyEngine {
public:
    virtual ~WebBodyEngine() = default;
    // The engine's view; the body view deletes it.
    virtual QWidget *widget() = 0;
    // Called when a load starts and when it ends (ok: the page is there).
    virtual void setHandlers(std::function<void()> started, std::function<void(bool)> finished) = 0;
    virtual void load(const QUrl &url) = 0;
    virtual void reload() = 0;
    virtual QUrl url() const = 0;
    // Runs a script in a world apart from the page's own scripts; `done`
    // receives its answer.
    virtual void runScript(const QString &script, std::function<void(const QVariant &)> done) = 0;
    // Writes the page to a PDF file (text kept as text) or paints it on a
    // printer; `done` says whether it worked.
    virtual void printToPdf(const QString &file, const QPageLayout &layout, const QPageRanges &ranges,
                            std::function<void(bool)> done) = 0;
    virtual void print(QPrinter *printer, std::function<void(bool)> done) = 0;
};

} // namespace platform

// The module's one entry: a new engine view under `parent`.
extern "C" {
using TavrinWebCreate = platform::WebBodyEngine *(*)(QWidget *parent);
}

// A web engine standing in for the real one behind every HTML body view made
// while a StandInWebEngines lives: its pages load, fail or never end loading
// as the test says, and its scripts answer a given value, or never. With it
// a test shows a window whose page does not load, or loads and never gives
// its body, without the web engine.
//
//   testsupport::StandInWebEngines failing({/*loads*/ false});
//   testsupport::StandInWebEngines silent({true, std::nullopt});
//   testsupport::StandInWebEngines endless({false, std::nullopt, /*ends*/ false});
//
// Header-only: a test that includes it links platform_web.
#pragma once

#include "platform/web/webbodyengine.h"
#include "platform/web/webbodyview.h"

#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <optional>

namespace testsupport {

struct StandInBehaviour {
    bool loads = false;                    // a load ends well (else it fails)
    std::optional<QVariant> answer = {};   // what every script answers; nullopt: never
    bool ends = true;                      // a load ends at all (else it never does)
};

// The engine's view is the engine itself, so the body view's deleting the
// view ends it.
class StandInWebEngine : public QWidget, public platform::WebBodyEngine {
public:
    StandInWebEngine(const StandInBehaviour &behaviour, QWidget *parent) : QWidget(parent), m_behaviour(behaviour) {}

    QWidget *widget() override { return this; }
    void setHandlers(std::function<void()> started, std::function<void(bool)> finished) override
    {
        m_started = std::move(started);
        m_finished = std::move(finished);
    }
    void load(const QUrl &url) override
    {
        m_url = url;
        if (m_started)
            m_started();
        if (!m_behaviour.ends)
            return;
        // As the engine does: the load ends later, from the event loop.
        QTimer::singleShot(0, this, [this] {
            if (m_finished)
                m_finished(m_behaviour.loads);
        });
    }
    void reload() override { load(m_url); }
    QUrl url() const override { return m_url; }
    void runScript(const QString &, std::function<void(const QVariant &)> done) override
    {
        if (!m_behaviour.answer)
            return; // never answers
        QTimer::singleShot(0, this, [done = std::move(done), answer = *m_behaviour.answer] { done(answer); });
    }
    void printToPdf(const QString &, const QPageLayout &, const QPageRanges &, std::function<void(bool)> done) override { done(false); }
    void print(QPrinter *, std::function<void(bool)> done) override { done(false); }

private:
    StandInBehaviour m_behaviour;
    QUrl m_url;
    std::function<void()> m_started;
    std::function<void(bool)> m_finished;
};

// Every body view made while it lives gets a stand-in engine.
class StandInWebEngines {
public:
    explicit StandInWebEngines(const StandInBehaviour &behaviour)
    {
        platform::WebBodyView::setEngineFactory(
            [behaviour](QWidget *parent) -> platform::WebBodyEngine * { return new StandInWebEngine(behaviour, parent); });
    }
    ~StandInWebEngines() { platform::WebBodyView::setEngineFactory({}); }
    StandInWebEngines(const StandInWebEngines &) = delete;
    StandInWebEngines &operator=(const StandInWebEngines &) = delete;
};

} // namespace testsupport

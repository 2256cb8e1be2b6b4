#include "endsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// The pipe's two ends; the handler writes the signal's number as a byte.
int g_pipe[2] = {-1, -1};
std::atomic<int> g_ending{0};
// The signals the handler has seen.
std::atomic<int> g_signals{0};
std::function<void(int)> g_end;

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

void noteSignal(int signal)
{
    // A second signal: the first one's end is not waited for.
    if (g_signals.fetch_add(1) > 0)
        ::_exit(128 + signal);
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // Non-blocking: a pipe already holding bytes has said enough.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void readSignals()
{
    unsigned char bytes[64];
    int first = 0;
    for (ssize_t n; (n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0 || (n < 0 && errno == EINTR);)
        if (n > 0 && first == 0)
            first = bytes[0];
    int none = 0;
    if (first == 0 || !g_ending.compare_exchange_strong(none, first))
        return;
    if (g_end)
        g_end(first);
}

} // namespace

void EndOnSignals(std::function<void(int signal)> end)
{
    if (g_pipe[0] >= 0 || !QCoreApplication::instance())
        return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    g_end = std::move(end);
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { readSignals(); });
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // Calls under way in any thread go on after the handler.
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) {
        // A signal the program was started to ignore (SIGHUP under nohup,
        // SIGINT in a background job) stays ignored.
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

bool EndRequested()
{
    return g_signals.load(std::memory_order_relaxed) > 0;
}

int EndingSignal()
{
    return g_ending.load();
}

} // namespace platform

#include "endsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// The pipe's two ends; the handler writes the signal's number as a byte.
int g_pipe[2] = {-1, -1};
std::atomic<int> g_ending{0};
// The first signal the handler saw (0: none yet), and when it saw it
// (CLOCK_MONOTONIC, in nanoseconds; 0 until noted): the end it began.
std::atomic<int> g_first{0};
std::atomic<long long> g_firstAt{0};
std::function<void(int)> g_end;

// The handler reads and writes these without a lock: they must be free of
// one.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<long long>::is_always_lock_free);

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
// How long the end a signal began may go on before a further signal ends
// the process at once.
constexpr long long kStuckEndNs = 5'000'000'000LL;

// The monotonic clock, never 0 (clock_gettime is safe in a handler).
long long monotonicNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::max(1LL, static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
}

void noteSignal(int signal)
{
    const int saved = errno;
    int first = 0;
    if (!g_first.compare_exchange_strong(first, signal)) {
        // A further signal (a session's end sends SIGTERM and SIGHUP
        // together; Ctrl+C pressed twice) is part of the end the first one
        // began, which goes on: a save under way is stored or refused whole,
        // the file closed. Only an end that has gone on for some seconds,
        // stuck, is ended at once, with the first signal's status.
        const long long began = g_firstAt.load();
        if (began != 0 && monotonicNs() - began >= kStuckEndNs)
            ::_exit(128 + first);
        errno = saved;
        return;
    }
    g_firstAt.store(monotonicNs());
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
    // One handler at a time: signals sent together are noted one after the
    // other, the first to reach the process first.
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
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
    return g_first.load(std::memory_order_relaxed) != 0;
}

int EndingSignal()
{
    return g_ending.load();
}

} // namespace platform

// The main of every benchmark program: a QApplication (offscreen unless a
// platform is chosen), then Google Benchmark, or its paired runs.
#include "platform/allocator.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// The wall and CPU times of the one figure a run of Google Benchmark
// measured, in ms (negative when the figure failed).
class LastFigure : public benchmark::BenchmarkReporter {
public:
    double ms = -1;
    double cpuMs = -1;

    bool ReportContext(const Context &) override { return true; }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            ms = run.error_occurred ? -1 : run.GetAdjustedRealTime() / unit * 1e3;
            cpuMs = run.error_occurred ? -1 : run.GetAdjustedCPUTime() / unit * 1e3;
        }
    }
};

struct Figure {
    double ms = -1, cpuMs = -1;
};

Figure runOne(const QString &name)
{
    LastFigure figure;
    // The filter is an extended regular expression: its special characters
    // are escaped, the rest (a name's "/" and ":" among them) stand as they are.
    QString filter = QStringLiteral("^");
    for (const QChar c : name) {
        if (QStringLiteral(".[]()*+?{}|^$\\").contains(c))
            filter += QLatin1Char('\\');
        filter += c;
    }
    filter += QLatin1Char('$');
    if (benchmark::RunSpecifiedBenchmarks(&figure, filter.toStdString()) != 1)
        return {};
    return {figure.ms, figure.cpuMs};
}

// Turns shared with the same program's runs at its other data scales
// (BENCH_TURN_IN and BENCH_TURN_OUT name the two ends of pipes the caller
// made in a ring): each pair's run waits for a byte on its end, and hands one
// on when it is done, so that the scales' runs alternate pair by pair and
// meet the machine in the same state. Without them a run never waits. Once
// the run before it in the ring has ended (its end of the pipe closed), a run
// neither waits nor hands on: the run after it then waits for it to end, and
// so on round the ring, so a run that fails early hangs none of the others.
class Turns
{
public:
    Turns()
        : m_in(qEnvironmentVariableIntValue("BENCH_TURN_IN", &m_taking)),
          m_out(qEnvironmentVariableIntValue("BENCH_TURN_OUT"))
    {
        if (m_taking)
            std::signal(SIGPIPE, SIG_IGN); // the next run may have ended before this one
    }
    void wait()
    {
        char token;
        ssize_t got;
        while (m_taking && (got = ::read(m_in, &token, 1)) != 1)
            if (got == 0 || errno != EINTR)
                m_taking = false;
    }
    void handOn()
    {
        const char token = 't';
        if (m_taking)
            while (::write(m_out, &token, 1) < 0 && errno == EINTR) {
            }
    }

private:
    bool m_taking = false;
    int m_in = -1, m_out = -1;
};

// Paired runs: BENCH_PAIRS names a file of "window bare" lines. Each of
// BENCH_ROUNDS rounds (20 unless set) runs every pair's two figures back to
// back, window first in even rounds and bare first in odd ones, so that the
// two sides of a pair meet the machine in the same state and their ratio can
// be taken round by round. Each run lasts --benchmark_min_time. Every round's
// times (ms, null where a figure failed; wall, and CPU beside) go to the JSON
// file BENCH_PAIRS_OUT. With Turns, the runs take turns with other processes.
int runPairs()
{
    QFile list(qEnvironmentVariable("BENCH_PAIRS"));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read the pairs file %s\n", qPrintable(list.fileName()));
        return 1;
    }
    QList<QStringList> pairs;
    QTextStream in(&list);
    while (!in.atEnd()) {
        const QStringList two = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (two.size() == 2)
            pairs.append(two);
    }
    const int asked = qEnvironmentVariableIntValue("BENCH_ROUNDS");
    const int rounds = asked > 0 ? asked : 20;
    QList<QJsonArray> windowTimes(pairs.size()), bareTimes(pairs.size());
    QList<QJsonArray> windowCpu(pairs.size()), bareCpu(pairs.size());
    const auto time = [](double ms) { return ms < 0 ? QJsonValue() : QJsonValue(ms); };
    bool failed = false;
    Turns turns;
    for (int round = 0; round < rounds; ++round) {
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            turns.wait();
            Figure window, bare;
            if (round % 2 == 0) {
                window = runOne(pairs[i][0]);
                bare = runOne(pairs[i][1]);
            } else {
                bare = runOne(pairs[i][1]);
                window = runOne(pairs[i][0]);
            }
            turns.handOn();
            failed = failed || window.ms < 0 || bare.ms < 0;
            windowTimes[i].append(time(window.ms));
            bareTimes[i].append(time(bare.ms));
            windowCpu[i].append(time(window.cpuMs));
            bareCpu[i].append(time(bare.cpuMs));
        }
    }
    QJsonArray out;
    for (qsizetype i = 0; i < pairs.size(); ++i)
        out.append(QJsonObject{{QStringLiteral("window"), pairs[i][0]},
                               {QStringLiteral("raw"), pairs[i][1]},
                               {QStringLiteral("window_ms"), windowTimes[i]},
                               {QStringLiteral("raw_ms"), bareTimes[i]},
                               {QStringLiteral("window_cpu_ms"), windowCpu[i]},
                               {QStringLiteral("raw_cpu_ms"), bareCpu[i]}});
    QFile file(qEnvironmentVariable("BENCH_PAIRS_OUT"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(QJsonDocument(QJsonObject{{QStringLiteral("rounds"), rounds},
                                                {QStringLiteral("pairs"), out}})
                          .toJson())
               < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        return 1;
    }
    return failed ? 1 : 0;
}

// Deletes the windows the benchmarks left open (their screens are kept for
// the program's life, as a user's are), while the application is whole: a
// web page among them must go before the web engine releases its profile as
// the application ends, and what a deleted window hands to deleteLater goes
// at a turn of the event loop.
void deleteWindowsLeftOpen()
{
    for (int round = 0; round < 8; ++round) {
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            windows.append(w);
        // A window of another window goes with it.
        for (const QPointer<QWidget> &w : std::as_const(windows))
            delete w.data();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        if (windows.isEmpty())
            break;
    }
}

} // namespace

int main(int argc, char **argv)
{
    platform::KeepFreedMemoryForReuse();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The web engine, loaded later as a module, shares its drawing contexts
    // with the program's: that must be settled before the application starts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrin"));
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    int status = 0;
    if (qEnvironmentVariableIsEmpty("BENCH_PAIRS"))
        ::benchmark::RunSpecifiedBenchmarks();
    else
        status = runPairs();
    ::benchmark::Shutdown();
    deleteWindowsLeftOpen();
    return status;
}

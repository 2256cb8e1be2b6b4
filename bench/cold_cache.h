// Figures timed as a single click meets the machine, with TAVRIN_BENCH_COLD=1:
// the CPU caches then hold other work, not the rows the same statement read a
// moment before. A figure repeated on a small world keeps its whole index in
// the caches from one run to the next (more or less of it, as the machine's
// other work allows) and a large world cannot, so its growth with the data
// mixes the statement's own work with the caches' size; with the caches
// emptied before each run the growth is the statement's alone.
//
// Every figure's loop runs over Runs(state).
#pragma once

#include <benchmark/benchmark.h>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

// Whether each run starts with the caches emptied (TAVRIN_BENCH_COLD=1).
inline bool ColdRuns()
{
    static const bool cold = [] {
        const char *v = std::getenv("TAVRIN_BENCH_COLD");
        return v && std::strcmp(v, "1") == 0;
    }();
    return cold;
}

// Overwrites the CPU caches (a buffer well beyond a server's last-level
// cache, one write per cache line), outside the figure's time.
inline void EvictCpuCaches(benchmark::State &state)
{
    state.PauseTiming();
    static std::vector<unsigned char> buffer(std::size_t(128) << 20);
    static unsigned char round = 0;
    ++round;
    for (std::size_t i = 0; i < buffer.size(); i += 64)
        buffer[i] = round;
    benchmark::ClobberMemory();
    state.ResumeTiming();
}

// A figure's runs: `for (auto _ : Runs(state))`, each run started with the
// caches emptied when ColdRuns().
class Runs
{
public:
    explicit Runs(benchmark::State &state) : m_state(state) {}

    class Iterator
    {
    public:
        Iterator(benchmark::State::StateIterator it, benchmark::State &state) : m_it(it), m_state(&state) {}
        bool operator!=(const Iterator &end)
        {
            if (!(m_it != end.m_it))
                return false;
            if (ColdRuns())
                EvictCpuCaches(*m_state);
            return true;
        }
        Iterator &operator++()
        {
            ++m_it;
            return *this;
        }
        auto operator*() const { return *m_it; }

    private:
        benchmark::State::StateIterator m_it;
        benchmark::State *m_state;
    };

    Iterator begin() { return {m_state.begin(), m_state}; }
    Iterator end() { return {m_state.end(), m_state}; }

private:
    benchmark::State &m_state;
};

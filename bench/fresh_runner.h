// How a typed-query figure meets the runner's connection when it is not the
// kept one: a connection opened again (after a new login, a lost connection
// or a time-out), the first of a program run (which also asks everything the
// check keeps of the database), or that first one opened ahead, as the
// print dialog or the collection window opens it, while the user chooses.
#pragma once

#include "common/db.h"
#include "common/typedquery.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

enum class FreshRunner { OpenedAgain, First, OpenedAhead };

// The time a user takes at the least between a window opening and the click
// that prints or collects.
constexpr std::chrono::milliseconds UserChoosing{300};

// Before a timed run (paused): the runner's connection for `db` as `how`
// says.
inline void MeetFreshRunner(benchmark::State &state, const db::Db &db, FreshRunner how)
{
    state.PauseTiming();
    db::CloseTypedQueryConnection(db.connectionName());
    if (how != FreshRunner::OpenedAgain)
        db::ForgetTypedQueryFindings();
    if (how == FreshRunner::OpenedAhead) {
        db::PrepareTypedQueries(db);
        std::this_thread::sleep_for(UserChoosing);
    }
    state.ResumeTiming();
}

// The signals a desktop, a terminal or a service manager ends a program with
// (SIGTERM, SIGHUP, SIGINT), turned into a call on the application's event
// loop: the handler itself only notes the signal (EndRequested) and writes a
// byte to a pipe, which the loop reads.
#pragma once

#include <functional>

namespace platform {

// From now on SIGTERM, SIGHUP and SIGINT no longer end the process at once:
// at the first of them `end` is called with its number from the event loop
// of the thread that called this (any loop it runs, a modal one included).
// Later ones are part of the same end, which goes on as for one signal;
// only once that end has gone on for 5 s (stuck) does a further signal end
// the process at once, with 128 plus the first signal's number. Called once,
// after the application object is made; the reading ends with that object.
void EndOnSignals(std::function<void(int signal)> end);

// Whether one of the signals has come, from the moment its handler ran (the
// event loop may not have read it yet): a wait on the server that checks it
// gives up, so that a thread that does not turn its loop still reaches the
// end.
bool EndRequested();

// The signal that ended the program, once `end` was called for it (0: none).
int EndingSignal();

} // namespace platform

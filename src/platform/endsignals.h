// The signals a desktop, a terminal or a service manager ends a program with
// (SIGTERM, SIGHUP, SIGINT), turned into a call on the application's event
// loop: the handler itself only writes a byte to a pipe, which the loop reads.
#pragma once

#include <functional>

namespace platform {

// From now on SIGTERM, SIGHUP and SIGINT no longer end the process at once:
// at the first of them `end` is called with its number from the event loop
// of the thread that called this (any loop it runs, a modal one included);
// later ones change nothing. Called once, after the application object is
// made; the reading ends with that object.
void EndOnSignals(std::function<void(int signal)> end);

// The signal that ended the program, once `end` was called for it (0: none).
int EndingSignal();

} // namespace platform
